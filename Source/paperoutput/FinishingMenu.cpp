// The Paper/Output panel's finishing menu: its rows, gated by the printer's
// installed features, and its check marks.
//
// No process-wide state.
#include "paperoutput/FinishingMenu.h"

#include "paperoutput/PaperOutputContext.h"
#include "services/PPDAccess.h"
#include "services/SettingMap.h"

namespace {

// Builds the finishing button's menu from a fixed table of rows and keeps its check marks in step
// with the panel's context. PopulateFinishingMenu walks FinishingMenuRows from the top, asks
// isOffered about each row and reports each item it appends to an Offered record, so that a later
// row can depend on what came before it. MarkFinishingMenu then works out every mark afresh from
// the context's fields. Both it and SetFinishingItemsEnabled find items by command, because an
// item's position shifts with the printer's installed features. The menu has to be filled before
// either of them has anything to act on.
const CFStringRef kOneStapleFeatures[] = {CFSTR("1StapleTL"), CFSTR("1StapleTR"), CFSTR("1StapleBR"),
                                          CFSTR("1StapleBL"), nullptr};
const CFStringRef kTwoStaplesFeatures[] = {CFSTR("2StaplesT"), CFSTR("2StaplesR"), CFSTR("2StaplesB"),
                                           CFSTR("2StaplesL"), nullptr};
const CFStringRef kCenterStapleFeatures[] = {CFSTR("1StapleT"), CFSTR("1StapleR"), CFSTR("1StapleB"),
                                             CFSTR("1StapleL"), nullptr};
// Two rows share this list, one gated bothOf and one exactlyOne, so it has to keep exactly two
// features for the pair of rows to cover every printer that can bind.
const CFStringRef kBindFeatures[] = {CFSTR("BindLeft"), CFSTR("BindRight"), nullptr};
const CFStringRef kTwoHolePunchFeatures[] = {CFSTR("2HolePunchL"), CFSTR("2HolePunchT"), CFSTR("2HolePunchR"),
                                             CFSTR("2HolePunchB"), nullptr};
const CFStringRef kThreeHolePunchFeatures[] = {CFSTR("3HolePunchL"), CFSTR("3HolePunchT"), CFSTR("3HolePunchR"),
                                               CFSTR("3HolePunchB"), nullptr};
const CFStringRef kFourHolePunchFeatures[] = {CFSTR("4HolePunchL"), CFSTR("4HolePunchT"), CFSTR("4HolePunchR"),
                                              CFSTR("4HolePunchB"), nullptr};
// BiFoldMultiple and BiFoldStapleMultiple also stand in kBookletCreationFeatures, so a printer
// with either of them is offered both "Fold..." and "Booklet Creation...".
const CFStringRef kFoldFeatures[] = {CFSTR("BiFoldMultiple"),     CFSTR("BiFoldStapleMultiple"),
                                     CFSTR("BiFoldSingleInside"), CFSTR("BiFoldSingleOutside"),
                                     CFSTR("CFoldSingleInside"),  CFSTR("CFoldSingleOutside"),
                                     CFSTR("ZFoldSingleInside"),  CFSTR("ZFoldSingleOutside"),
                                     nullptr};
const CFStringRef kZFoldFeatures[] = {CFSTR("ZFoldHalfLeft"), CFSTR("ZFoldHalfRight"), nullptr};
const CFStringRef kBookletMakerFeatures[] = {CFSTR("WBL"), nullptr};
const CFStringRef kCustomFeatures[] = {CFSTR("Custom"), nullptr};
const CFStringRef kSlipSheetsFeatures[] = {CFSTR("SlipSheets"), nullptr};
const CFStringRef kOffsetFeatures[] = {CFSTR("Offset"), nullptr};
const CFStringRef kBookletCreationFeatures[] = {CFSTR("BiFoldMultiple"), CFSTR("BiFoldStapleMultiple"), nullptr};

using Gate = FinishingMenuGate;

}  // namespace

// The order is more than layout: the twoKinds row must come after the staple, hole-punch and
// Z-fold rows, because it is judged by what those have already put in the menu. The two Bind rows
// exclude each other: two installed features give "Bind...", one gives "Bind", none gives neither.
// The end is marked by a NULL textKey and not by command 0, which separators also carry.
const FinishingMenuRow FinishingMenuRows[] = {
    {kFinishingPrinterDefaultCommand, CFSTR("Printer Default"), Gate::always, nullptr},
    {kFinishingNoneCommand, CFSTR("None"), Gate::always, nullptr},
    {kFinishingOneStapleCommand, CFSTR("1 Staple..."), Gate::anyOf, kOneStapleFeatures},
    {kFinishingTwoStaplesCommand, CFSTR("2 Staples..."), Gate::anyOf, kTwoStaplesFeatures},
    {kFinishingCenterStapleCommand, CFSTR("Center Staple..."), Gate::anyOf, kCenterStapleFeatures},
    {kFinishingBindCommand, CFSTR("Bind..."), Gate::bothOf, kBindFeatures},
    {kFinishingBindCommand, CFSTR("Bind"), Gate::exactlyOne, kBindFeatures},
    {kFinishingTwoHolePunchCommand, CFSTR("2 Hole Punch..."), Gate::anyOf, kTwoHolePunchFeatures},
    {kFinishingThreeHolePunchCommand, CFSTR("3 Hole Punch..."), Gate::anyOf, kThreeHolePunchFeatures},
    {kFinishingFourHolePunchCommand, CFSTR("4 Hole Punch..."), Gate::anyOf, kFourHolePunchFeatures},
    {kFinishingFoldCommand, CFSTR("Fold..."), Gate::anyOf, kFoldFeatures},
    {kFinishingZFoldCommand, CFSTR("Z Fold Half Sheet..."), Gate::anyOf, kZFoldFeatures},
    {kFinishingMultipleCommand, CFSTR("Multiple Finishing..."), Gate::twoKinds, nullptr},
    {kFinishingBookletMakerCommand, CFSTR("WobraBind"), Gate::anyOf, kBookletMakerFeatures},
    {kFinishingCustomCommand, CFSTR("Custom..."), Gate::anyOf, kCustomFeatures},
    {0, CFSTR("-"), Gate::separator, nullptr},
    {kFinishingSlipSheetsCommand, CFSTR("Slip Sheets"), Gate::anyOf, kSlipSheetsFeatures},
    {kFinishingOffsetCommand, CFSTR("Offset/Subset..."), Gate::anyOf, kOffsetFeatures},
    {kFinishingPadsCommand, CFSTR("PadsMenu"), Gate::always, nullptr},
    {0, CFSTR("-"), Gate::separator, nullptr},
    {kFinishingBookletCreationCommand, CFSTR("Booklet Creation..."), Gate::anyOf, kBookletCreationFeatures},
    {0, nullptr, Gate::always, nullptr}};

namespace {

// Counts the features of a NULL-ended list that the printer has; a NULL list counts as 0.
int installedCount(const CFStringRef* features) {
  int count = 0;
  for (const CFStringRef* f = features; f && *f; ++f)
    if (getInstalledFeature(*f)) ++count;
  return count;
}

// The length of the list without its end mark, against which bothOf compares the installed count.
int featureCount(const CFStringRef* features) {
  int count = 0;
  for (const CFStringRef* f = features; f && *f; ++f) ++count;
  return count;
}

// What has been offered so far, for the multiple-finishing row.
struct Offered {
  bool staple = false;
  bool holePunch = false;
  bool zFold = false;
  // Counts kinds, not items: "1 Staple..." and "2 Staples..." together give 1, and adding "2 Hole
  // Punch..." gives 2, which is enough for the multiple-finishing row.
  int kinds() const { return int(staple) + int(holePunch) + int(zFold); }
  // Called only for items really appended. Commands outside the three kinds, such as Bind and
  // Fold, fall to the default and do not count.
  void note(UInt32 command) {
    switch (command) {
      case kFinishingOneStapleCommand:
      case kFinishingTwoStaplesCommand:
      case kFinishingCenterStapleCommand:
        staple = true;
        break;
      case kFinishingTwoHolePunchCommand:
      case kFinishingThreeHolePunchCommand:
      case kFinishingFourHolePunchCommand:
        holePunch = true;
        break;
      case kFinishingZFoldCommand:
        zFold = true;
        break;
      default:
        break;
    }
  }
};

// The answer for a twoKinds row depends on the rows handled before it; the other gates look only
// at the row itself and the installed features.
bool isOffered(const FinishingMenuRow& row, const Offered& offered) {
  switch (row.gate) {
    case Gate::always:
    case Gate::separator:
      return true;
    case Gate::anyOf:
      return installedCount(row.features) > 0;
    case Gate::bothOf:
      return installedCount(row.features) == featureCount(row.features);
    case Gate::exactlyOne:
      return installedCount(row.features) == 1;
    case Gate::twoKinds:
      return offered.kinds() >= 2;
  }
  return false;
}

// Whether the item of the command stands for the finishing now chosen.
bool isChecked(UInt32 command, const _PaperOutputContext* c) {
  // The finishing option is one number, while slip sheets, offset and pads have fields of their
  // own, so several items can be checked at the same time.
  const SInt32 option = c->FinishingOptions;
  switch (command) {
    case kFinishingPrinterDefaultCommand: return option == 0;
    case kFinishingNoneCommand: return option == 1;
    case kFinishingOneStapleCommand: return option == 4;
    case kFinishingTwoStaplesCommand: return option == 9;
    case kFinishingCenterStapleCommand: return option == 25;
    case kFinishingBindCommand: return option == 14;
    // The three punch items share option 30 and are told apart by the number of holes: option 30
    // with FinishingHolePunchOptions 4 checks "3 Hole Punch..." alone of the three.
    case kFinishingTwoHolePunchCommand: return option == 30 && c->FinishingHolePunchOptions == 3;
    case kFinishingThreeHolePunchCommand: return option == 30 && c->FinishingHolePunchOptions == 4;
    case kFinishingFourHolePunchCommand: return option == 30 && c->FinishingHolePunchOptions == 5;
    // Option 24 counts as a fold only while BookletLayout is 2. The booklet creation item below is
    // checked for option 24 whatever the layout, so in that case both items carry a mark.
    case kFinishingFoldCommand: return option == 40 || (option == 24 && c->BookletLayout == 2);
    case kFinishingZFoldCommand: return option == 36;
    // Options 49 to 52 mark this item only; the single staple, punch and Z-fold items test for
    // other option numbers and stay unchecked.
    case kFinishingMultipleCommand: return option >= 49 && option <= 52;
    case kFinishingBookletMakerCommand: return option == 3;
    case kFinishingCustomCommand: return option == 22;
    case kFinishingCoilPunchCommand: return option == 58;
    case kFinishingSlipSheetsCommand: return c->FinishingSlipSheet == 2;
    // Every value but 1 checks the item, 0 included.
    case kFinishingOffsetCommand: return c->FinishingOffset != 1;
    case kFinishingPadsCommand: return c->padsEnabled;
    case kFinishingBookletCreationCommand: return option == 24 || c->BookletLayout == 1;
    // Separators arrive here with command 0 and stay unchecked.
    default: return false;
  }
}

}  // namespace

// A missing button, bundle or menu is not an error to the caller: the menu is simply left as it
// is.
OSStatus InitializeFinishingMenuButton(ControlRef button, CFBundleRef bundle) {
  if (!button || !bundle) return noErr;
  MenuRef menu = nullptr;
  if (GetBevelButtonMenuHandle(button, &menu) != noErr || !menu) return noErr;
  PopulateFinishingMenu(menu, bundle);
  return noErr;
}

OSStatus FinalizeFinishingMenuButton(ControlRef) { return noErr; }

OSStatus PopulateFinishingMenu(MenuRef menu, CFBundleRef bundle) {
  if (!menu) return paramErr;
  UInt16 count = CountMenuItems(menu);
  // The old items go first, so filling the same menu again does not double its rows. If they
  // cannot be deleted, nothing is appended.
  if (count > 0) {
    OSStatus status = DeleteMenuItems(menu, 1, count);
    if (status != noErr) return status;
  }
  ChangeMenuAttributes(menu, kMenuAttrCondenseSeparators, 0);
  // Starts empty on each call, so the multiple-finishing row reflects this pass and not an earlier
  // one.
  Offered offered;
  for (const FinishingMenuRow* row = FinishingMenuRows; row->textKey; ++row) {
    if (!isOffered(*row, offered)) continue;
    if (row->gate == Gate::separator) {
      // The "-" is passed on as it stands, without a lookup in the localized texts, and the item
      // gets command 0.
      AppendMenuItemTextWithCFString(menu, row->textKey, kMenuItemAttrSeparator, 0, nullptr);
      continue;
    }
    CFStringRef text = CopySettingMapText(bundle, row->textKey);
    AppendMenuItemTextWithCFString(menu, text, 0, row->command, nullptr);
    CFRelease(text);
    // Noted after the append, and so before the loop reaches the twoKinds row further down.
    offered.note(row->command);
  }
  return noErr;
}

MenuRef GetFinishingMenu(const _PaperOutputContext* context) {
  if (!context || !context->finishingMenuButton) return nullptr;
  MenuRef menu = nullptr;
  if (GetBevelButtonMenuHandle(context->finishingMenuButton, &menu) != noErr) return nullptr;
  return menu;
}

void MarkFinishingMenu(_PaperOutputContext* context) {
  MenuRef menu = GetFinishingMenu(context);
  if (!menu) return;
  const UInt16 count = CountMenuItems(menu);
  for (MenuItemIndex i = 1; i <= count; ++i) {
    // Preset to 0, so an item whose command cannot be read is treated like a separator and
    // unchecked.
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, i, &command);
    // Sets or clears the mark on each item, so marks from the previous choice need no separate
    // clearing.
    CheckMenuItem(menu, i, isChecked(command, context));
  }
}

Boolean SetFinishingItemsEnabled(MenuRef menu, UInt32 command, Boolean enabled) {
  if (!menu) return false;
  Boolean found = false;
  const UInt16 count = CountMenuItems(menu);
  for (MenuItemIndex i = 1; i <= count; ++i) {
    MenuCommand itemCommand = 0;
    if (GetMenuItemCommandID(menu, i, &itemCommand) != noErr || itemCommand != command) continue;
    // The loop goes on after a match, so all items that share the command are switched together.
    found = true;
    if (enabled)
      EnableMenuItem(menu, i);
    else
      DisableMenuItem(menu, i);
  }
  return found;
}
