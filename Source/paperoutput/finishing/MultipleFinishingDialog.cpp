// The multiple finishing dialog: its tables (positions per kind, the
// secondary choices, the popups' items, the mimic's pictures), the state
// machine of the two popups, the result rules and the mimic.
//
// Process-wide state: the six dialog globals below (see the header).
#include "paperoutput/finishing/MultipleFinishingDialog.h"

#include <string>

#include "paperoutput/FinishingMenu.h"
#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/finishing/FinishingWindow.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/ViewLayout.h"
#include "stock/DialogSupport.h"

// Runs the dialog that combines a staple, a hole punch and a Z-fold, and writes the combination
// back to the panel context. setUpFromContext fills the controls; then the window handler passes
// popup choices to HandleMultipleFinishingSelections, moves the radios on clicks and redraws the
// mimic. GetMultipleFinishingResult reads controls and globals together, for the mimic and for
// writeResult. selectedStapleValue and selectedHolePunchValue share one scheme: 1 is none, 2 means
// the primary radios hold the position, 3 means the secondary radios hold it or it follows the
// other's edge.
SInt32 selectedStapleValue = 1;
// Changes together with selectedStapleValue: when both finishings are chosen, one is 2 and the
// other 3. Two values of 2 would make the primary radios stand for two kinds at once.
SInt32 selectedHolePunchValue = 1;
// One-based number of the selected primary radio, counted over the radios and not over the
// positions of a kind. It survives a change of kind, so ShowPrimaryGroup can select the same radio
// again, and goes back to 1 when none is selected.
SInt32 primaryRadioButtonValue = 1;
SInt32 secondaryRadioButtonValue = 1;
Boolean primaryGroupVisible = false;
Boolean secondaryGroupVisible = false;

namespace {

using Context = _FinishingContext;

// ---- Tables -------------------------------------------------------------------

#define kTopLeftTitle CFSTR("Portrait - Top Left or Landscape - Top Right")
#define kBottomLeftTitle CFSTR("Portrait - Bottom Left or Landscape - Top Left")
#define kTopRightTitle CFSTR("Portrait - Top Right or Landscape - Bottom Right")
#define kBottomRightTitle CFSTR("Portrait - Bottom Right or Landscape - Bottom Left")
#define kLeftTitle CFSTR("Portrait - Left or Landscape - Top")
#define kTopTitle CFSTR("Portrait - Top or Landscape - Right")
#define kRightTitle CFSTR("Portrait - Right or Landscape - Bottom")
#define kBottomTitle CFSTR("Portrait - Bottom or Landscape - Left")

// One position a kind offers: its value, the installed features of which
// one must be present (for the hole punch one per count: 2, 3, 4 holes)
// and the radio's title key.
struct PrimaryPosition {
  // Values must differ across all rows, because findPosition searches by value alone and stops at
  // the first match.
  SInt32 value;
  // Unused places are null and are skipped by anyInstalled. For the hole punch the order is fixed
  // at two, three and four holes, since positionInstalled works out the index from the count.
  CFStringRef features[3];
  CFStringRef titleKey;
};
struct PrimaryKindRow {
  SInt32 kind;
  PrimaryPosition positions[4];
};

// Positions offered per kind. For two staples, centre staple and hole punch
// they run left, top, right, bottom, so an index means the same edge in
// all three.
const PrimaryKindRow kPrimaryPositions[] = {
    {kPrimaryKindOneStaple,
     {{kStaple1TopLeft, {CFSTR("1StapleTL")}, kTopLeftTitle},
      {kStaple1BottomLeft, {CFSTR("1StapleBL")}, kBottomLeftTitle},
      {kStaple1TopRight, {CFSTR("1StapleTR")}, kTopRightTitle},
      {kStaple1BottomRight, {CFSTR("1StapleBR")}, kBottomRightTitle}}},
    {kPrimaryKindTwoStaples,
     {{kStaple2Left, {CFSTR("2StaplesL")}, kLeftTitle},
      {kStaple2Top, {CFSTR("2StaplesT")}, kTopTitle},
      {kStaple2Right, {CFSTR("2StaplesR")}, kRightTitle},
      {kStaple2Bottom, {CFSTR("2StaplesB")}, kBottomTitle}}},
    {kPrimaryKindCenterStaple,
     {{kCenterStapleLeft, {CFSTR("1StapleL")}, kLeftTitle},
      {kCenterStapleTop, {CFSTR("1StapleT")}, kTopTitle},
      {kCenterStapleRight, {CFSTR("1StapleR")}, kRightTitle},
      {kCenterStapleBottom, {CFSTR("1StapleB")}, kBottomTitle}}},
    {kPrimaryKindHolePunch,
     {{kHolePunchLeft, {CFSTR("2HolePunchL"), CFSTR("3HolePunchL"), CFSTR("4HolePunchL")}, kLeftTitle},
      {kHolePunchTop, {CFSTR("2HolePunchT"), CFSTR("3HolePunchT"), CFSTR("4HolePunchT")}, kTopTitle},
      {kHolePunchRight, {CFSTR("2HolePunchR"), CFSTR("3HolePunchR"), CFSTR("4HolePunchR")}, kRightTitle},
      {kHolePunchBottom, {CFSTR("2HolePunchB"), CFSTR("3HolePunchB"), CFSTR("4HolePunchB")}, kBottomTitle}}},
};

// Secondary choices by the primary position (index in the primary kind's
// row): one staple beside a primary hole-punch edge, and hole punch beside
// a primary one-staple corner. Titles as in kPrimaryPositions.
struct SecondaryRow {
  // Index 0 means the left edge for a primary punch, which offers the staples top left and bottom
  // left; for a primary staple it means the top left corner, which offers the punch at left and
  // top. Reordering a row of kPrimaryPositions means reordering these rows as well.
  SInt32 oneStaple[2];
  SInt32 holePunch[2];
};
const SecondaryRow kSecondaryChoices[4] = {
    {{kStaple1TopLeft, kStaple1BottomLeft}, {kHolePunchLeft, kHolePunchTop}},
    {{kStaple1TopLeft, kStaple1TopRight}, {kHolePunchLeft, kHolePunchBottom}},
    {{kStaple1TopRight, kStaple1BottomRight}, {kHolePunchTop, kHolePunchRight}},
    {{kStaple1BottomLeft, kStaple1BottomRight}, {kHolePunchRight, kHolePunchBottom}},
};

// An item of a popup the dialog builds: offered when one of its features is
// installed (always when it has none).
struct PopupItem {
  CFStringRef titleKey;
  UInt32 command;
  // The None entries have no features and come first in their tables, so None is item 1 of each
  // popup built from them. The code relies on that wherever it sets a popup to 1 to clear it.
  CFStringRef features[4];
};
const PopupItem kStaplePopupItems[] = {
    {CFSTR("None"), kFinishingNoStapleCommand, {}},
    {CFSTR("1 Staple"),
     kFinishingOneStapleCommand,
     {CFSTR("1StapleTL"), CFSTR("1StapleTR"), CFSTR("1StapleBR"), CFSTR("1StapleBL")}},
    {CFSTR("2 Staples"),
     kFinishingTwoStaplesCommand,
     {CFSTR("2StaplesT"), CFSTR("2StaplesR"), CFSTR("2StaplesB"), CFSTR("2StaplesL")}},
    {CFSTR("Center Staple"),
     kFinishingCenterStapleCommand,
     {CFSTR("1StapleT"), CFSTR("1StapleR"), CFSTR("1StapleB"), CFSTR("1StapleL")}},
};
const PopupItem kHolePunchPopupItems[] = {
    {CFSTR("None"), kMultipleNoPunchCommand, {}},
    {CFSTR("2 Hole Punch"),
     kFinishingTwoHolePunchCommand,
     {CFSTR("2HolePunchL"), CFSTR("2HolePunchT"), CFSTR("2HolePunchR"), CFSTR("2HolePunchB")}},
    {CFSTR("3 Hole Punch"),
     kFinishingThreeHolePunchCommand,
     {CFSTR("3HolePunchL"), CFSTR("3HolePunchT"), CFSTR("3HolePunchR"), CFSTR("3HolePunchB")}},
    {CFSTR("4 Hole Punch"),
     kFinishingFourHolePunchCommand,
     {CFSTR("4HolePunchL"), CFSTR("4HolePunchT"), CFSTR("4HolePunchR"), CFSTR("4HolePunchB")}},
};
const PopupItem kZFoldPopupItems[] = {
    {CFSTR("None"), kMultipleNoZFoldCommand, {}},
    {CFSTR("Z Fold Half Sheet Enabled"), kFinishingZFoldCommand, {}},
};
const CFStringRef kZFoldFeatures[] = {CFSTR("ZFoldHalfLeft"), CFSTR("ZFoldHalfRight")};

// The mimic's pictures.
#define kMimicPaper CFSTR("ProductionFinishing_MultiFin_Mimic_Paper.gif")
#define kMimicZFoldLeft CFSTR("ProductionFinishing_MultiFin_Mimic_ZFoldHalfSheet-LeftBind.gif")
#define kMimicZFoldRight CFSTR("ProductionFinishing_MultiFin_Mimic_ZFoldHalfSheet-RightBind.gif")
// Ties a value to a piece of a picture's file name. CopyMultipleFinishingMimicNames scans these
// tables for the value, and one without an entry adds no picture.
struct MimicMark {
  SInt32 value;
  const char* suffix;
};
const MimicMark kMimicStaples[] = {
    {kStaple1TopLeft, "1St_TLTR"},   {kStaple1BottomLeft, "1St_BLTL"}, {kStaple1TopRight, "1St_TRBR"},
    {kStaple1BottomRight, "1St_BRBL"}, {kStaple2Left, "2St_LT"},        {kStaple2Top, "2St_TR"},
    {kStaple2Bottom, "2St_BL"},       {kStaple2Right, "2St_RB"},        {kCenterStapleLeft, "CtSt_LT"},
    {kCenterStapleTop, "CtSt_TR"},    {kCenterStapleBottom, "CtSt_BL"}, {kCenterStapleRight, "CtSt_RB"},
};
// A punch picture is named from its count and its edge together, so three counts and four edges
// cover twelve pictures without a list of them.
const MimicMark kMimicPunchEdges[] = {
    {kHolePunchLeft, "_LT"}, {kHolePunchTop, "_TR"}, {kHolePunchBottom, "_BL"}, {kHolePunchRight, "_RB"}};
const MimicMark kMimicPunchCounts[] = {
    {kHolePunchTwoHoles, "2Hp"}, {kHolePunchThreeHoles, "3Hp"}, {kHolePunchFourHoles, "4Hp"}};
#define kMimicPrefix "ProductionFinishing_MultiFin_Mimic_"

#define kHelpPage CFSTR("paper_output/finishing/db_multiple_finishing_db_d.htm")

// ---- Helpers --------------------------------------------------------------------

bool anyInstalled(const CFStringRef* features, size_t count) {
  // Stays true while only null entries are met, so a list without features counts as installed.
  // One named feature is enough to turn that round: the answer then depends on finding an
  // installed one.
  bool none = true;
  for (size_t i = 0; i < count; ++i) {
    if (!features[i]) continue;
    none = false;
    if (getInstalledFeature(features[i])) return true;
  }
  return none;
}

const PrimaryKindRow* kindRow(SInt32 kind) {
  for (const PrimaryKindRow& row : kPrimaryPositions)
    if (row.kind == kind) return &row;
  return nullptr;
}

// The row and index of a position value.
bool findPosition(SInt32 value, const PrimaryKindRow** row, int* index) {
  for (const PrimaryKindRow& r : kPrimaryPositions) {
    for (int i = 0; i < 4; ++i) {
      if (r.positions[i].value != value) continue;
      if (row) *row = &r;
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

// Whether the position is installed; for the hole punch, for that count
// (3, 4, 5), else for any.
bool positionInstalled(const PrimaryKindRow& row, int index, SInt32 holes) {
  const PrimaryPosition& p = row.positions[index];
  // The subtraction turns a count into a place in features: 3 gives 0, 4 gives 1 and 5 gives 2.
  // With no count given, a punch position passes when it is installed for at least one number of
  // holes.
  if (row.kind == kPrimaryKindHolePunch && holes >= kHolePunchTwoHoles && holes <= kHolePunchFourHoles)
    return getInstalledFeature(p.features[holes - kHolePunchTwoHoles]);
  return anyInstalled(p.features, std::size(p.features));
}

bool valueInstalled(SInt32 value, SInt32 holes) {
  const PrimaryKindRow* row = nullptr;
  int index = 0;
  // The order of the two tests matters: row is still null unless findPosition has succeeded.
  return findPosition(value, &row, &index) && positionInstalled(*row, index, holes);
}

CFStringRef titleOf(SInt32 value) {
  const PrimaryKindRow* row = nullptr;
  int index = 0;
  return findPosition(value, &row, &index) ? row->positions[index].titleKey : nullptr;
}

bool zFoldInstalled() { return anyInstalled(kZFoldFeatures, std::size(kZFoldFeatures)); }

SInt32 holesOf(UInt32 punchCommand) {
  switch (punchCommand) {
    case kFinishingTwoHolePunchCommand: return kHolePunchTwoHoles;
    case kFinishingThreeHolePunchCommand: return kHolePunchThreeHoles;
    case kFinishingFourHolePunchCommand: return kHolePunchFourHoles;
    // The 0 covers None as well as a command that could not be read; positionInstalled then
    // accepts a position for whatever count is installed.
    default: return 0;
  }
}

UInt32 punchCommandOf(SInt32 holes) {
  switch (holes) {
    case kHolePunchTwoHoles: return kFinishingTwoHolePunchCommand;
    case kHolePunchThreeHoles: return kFinishingThreeHolePunchCommand;
    case kHolePunchFourHoles: return kFinishingFourHolePunchCommand;
    default: return 0;
  }
}

// The primary kind of a staple command (0 for none).
SInt32 stapleKindOf(UInt32 stapleCommand) {
  switch (stapleCommand) {
    case kFinishingOneStapleCommand: return kPrimaryKindOneStaple;
    case kFinishingTwoStaplesCommand: return kPrimaryKindTwoStaples;
    case kFinishingCenterStapleCommand: return kPrimaryKindCenterStaple;
    default: return 0;
  }
}

bool isTopOrBottom(SInt32 value) {
  return value == kStaple2Top || value == kStaple2Bottom || value == kCenterStapleTop ||
         value == kCenterStapleBottom || value == kHolePunchTop || value == kHolePunchBottom;
}

// The popup's value is a one-based item number. Callers work with the command instead, because
// buildPopup leaves out items that are not installed: without the one-staple item, item 2 is two
// staples. The answer is 0 when the menu or the command cannot be read.
UInt32 itemCommand(ControlRef popup) {
  MenuCommand command = 0;
  MenuRef menu = PopupMenuOf(popup);
  if (!menu || GetMenuItemCommandID(menu, static_cast<MenuItemIndex>(GetControl32BitValue(popup)), &command) != noErr)
    return 0;
  return command;
}

// When the command is not in the menu the popup stays as it is. setUpFromContext uses the answer
// to treat a finishing the popup does not offer as not chosen.
bool selectItemWithCommand(ControlRef popup, UInt32 command) {
  MenuRef menu = PopupMenuOf(popup);
  if (!menu) return false;
  for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
    MenuCommand item = 0;
    if (GetMenuItemCommandID(menu, i, &item) == noErr && item == command) {
      SetControl32BitValue(popup, i);
      return true;
    }
  }
  return false;
}

// Empties the popup's menu and appends the offered items.
void buildPopup(ControlRef popup, const PopupItem* items, size_t count, CFBundleRef bundle) {
  MenuRef menu = PopupMenuOf(popup);
  if (!menu) return;
  DeleteMenuItems(menu, 1, CountMenuItems(menu));
  for (size_t i = 0; i < count; ++i) {
    if (!anyInstalled(items[i].features, std::size(items[i].features))) continue;
    CFStringRef title = CopyLocalizedFormattedString(bundle, items[i].titleKey);
    // Without a localized title the key itself is shown, which is readable English in these
    // tables.
    AppendMenuItemTextWithCFString(menu, title ? title : items[i].titleKey, 0, items[i].command, nullptr);
    if (title) CFRelease(title);
  }
  // The maximum has to follow the new number of items, because the popup's value is an item number
  // and selectItemWithCommand may set it to the last one.
  SetControl32BitMaximum(popup, CountMenuItems(menu));
  SetControl32BitValue(popup, 1);
}

ControlRef primaryRadio(CFArrayRef radios, CFIndex i) {
  if (!radios || i < 0 || i >= CFArrayGetCount(radios)) return nullptr;
  return static_cast<ControlRef>(const_cast<void*>(CFArrayGetValueAtIndex(radios, i)));
}
CFIndex radioCount(CFArrayRef radios) { return radios ? CFArrayGetCount(radios) : 0; }

// Answers 0, meaning no position, for a null radio and for one that has no stored value yet.
SInt32 radioValue(ControlRef radio) {
  SInt32 value = 0;
  if (!radio ||
      GetControlProperty(radio, kFinishingValuePropertyCreator, kFinishingValuePropertyTag, sizeof value, nullptr,
                         &value) != noErr)
    return 0;
  return value;
}

// The position is stored on the radio as a property because the radio's number does not fix it:
// SetupPrimaryRadioGroup hands out positions without gaps. radioValue reads it back, so title and
// value have to change together here.
void setRadio(ControlRef radio, SInt32 value, CFBundleRef bundle) {
  if (!radio) return;
  SetLocalizedControlTitle(bundle, titleOf(value), radio);
  SetControlProperty(radio, kFinishingValuePropertyCreator, kFinishingValuePropertyTag, sizeof value, &value);
}

// Hiding a group leaves the control values alone, so a hidden radio may still be on. Testing
// visibility keeps such a leftover from counting as a selection.
bool shownAndOn(ControlRef radio) { return radio && IsControlVisible(radio) && GetControl32BitValue(radio) != 0; }

// The index of the selected (and shown) primary radio, or -1.
CFIndex selectedPrimary(const Context* c) {
  for (CFIndex i = 0; i < radioCount(c->primaryRadios); ++i)
    if (shownAndOn(primaryRadio(c->primaryRadios, i))) return i;
  return -1;
}
SInt32 selectedPrimaryValue(const Context* c) {
  CFIndex i = selectedPrimary(c);
  return i < 0 ? 0 : radioValue(primaryRadio(c->primaryRadios, i));
}

int selectedSecondary(const Context* c) {
  for (int i = 0; i < 2; ++i)
    if (shownAndOn(c->secondaryRadios[i])) return i;
  return -1;
}
SInt32 selectedSecondaryValue(const Context* c) {
  int i = selectedSecondary(c);
  return i < 0 ? 0 : radioValue(c->secondaryRadios[i]);
}

// Selects primary radio i (-1: none) and records its position.
void selectPrimary(Context* c, CFIndex index) {
  // Writes all the radios, not just the new one, so the earlier choice goes off. An index of -1
  // matches none and clears the group.
  for (CFIndex i = 0; i < radioCount(c->primaryRadios); ++i)
    SetControl32BitValue(primaryRadio(c->primaryRadios, i), i == index ? 1 : 0);
  primaryRadioButtonValue = index < 0 ? 1 : static_cast<SInt32>(index + 1);
}

void selectSecondary(Context* c, int index) {
  for (int i = 0; i < 2; ++i) SetControl32BitValue(c->secondaryRadios[i], i == index ? 1 : 0);
  secondaryRadioButtonValue = index < 0 ? 1 : index + 1;
}

CFIndex firstShownPrimary(const Context* c) {
  for (CFIndex i = 0; i < radioCount(c->primaryRadios); ++i)
    if (IsControlVisible(primaryRadio(c->primaryRadios, i))) return i;
  return -1;
}

// Selects the shown primary radio standing for value, else the first shown.
void selectPrimaryValue(Context* c, SInt32 value) {
  // A value of 0 skips the search and leads straight to the first shown radio, so callers may pass
  // on a position they could not determine.
  for (CFIndex i = 0; value && i < radioCount(c->primaryRadios); ++i) {
    ControlRef radio = primaryRadio(c->primaryRadios, i);
    if (IsControlVisible(radio) && radioValue(radio) == value) {
      selectPrimary(c, i);
      return;
    }
  }
  selectPrimary(c, firstShownPrimary(c));
}

// A selection on a radio the kind no longer offers moves to the first one
// offered.
void keepPrimarySelectionShown(Context* c) {
  if (selectedPrimary(c) < 0) selectPrimary(c, firstShownPrimary(c));
}

void setLabel(const Context* c, ControlRef label, CFStringRef key) { SetLocalizedStaticText(c->bundle, key, label); }

void setZFoldRowEnabled(Context* c, bool enabled) {
  SetFinishingControlEnabled(c->zFoldLabel, enabled);
  SetFinishingControlEnabled(c->zFoldPopup, enabled);
  // Switching the row off also puts the popup back to None, so a disabled fold cannot reach the
  // result. Switching it on again does not bring the earlier fold back.
  if (!enabled && c->zFoldPopup) SetControl32BitValue(c->zFoldPopup, 1);
}

// The Z-fold row for the positions chosen: the selected primary radio's,
// and the secondary's when that is a top or bottom edge (a staple corner
// beside it never turns the row back on).
void updateZFoldRow(Context* c) {
  // The primary position is applied first and the secondary may then overrule it. With a staple at
  // top left and the punch beside it at the top, the staple switches the row on, then the punch
  // switches it off and clears the fold.
  CFIndex primary = selectedPrimary(c);
  if (primary >= 0) SetZFoldState(primaryRadio(c->primaryRadios, primary), c);
  int secondary = selectedSecondary(c);
  if (secondary >= 0 && isTopOrBottom(radioValue(c->secondaryRadios[secondary])))
    SetZFoldState(c->secondaryRadios[secondary], c);
}

void hidePrimaryGroup(Context* c) {
  if (c->locationLabel) HideControl(c->locationLabel);
  for (CFIndex i = 0; i < radioCount(c->primaryRadios); ++i) HideControl(primaryRadio(c->primaryRadios, i));
  primaryGroupVisible = false;
  // The next ShowPrimaryGroup then starts from the first radio and not from the place held before
  // the group was hidden.
  primaryRadioButtonValue = 1;
}

void hideSecondaryGroup(Context* c) {
  if (c->secondaryLabel) HideControl(c->secondaryLabel);
  for (ControlRef radio : c->secondaryRadios)
    if (radio) HideControl(radio);
  // currentStaple and currentPunch use this flag to decide between the secondary radio's value and
  // one worked out from the primary edge, so it must change together with the controls.
  secondaryGroupVisible = false;
  secondaryRadioButtonValue = 1;
}

void hideBothGroups(Context* c) {
  hidePrimaryGroup(c);
  hideSecondaryGroup(c);
  setZFoldRowEnabled(c, false);
}

UInt32 stapleCommand(const Context* c) { return itemCommand(c->staplePopup); }
UInt32 punchCommand(const Context* c) { return itemCommand(c->holePunchPopup); }
bool punchChosen(const Context* c) {
  const UInt32 command = punchCommand(c);
  return command != 0 && command != kMultipleNoPunchCommand;
}

// Shows the primary group with the kind's positions. The other kind goes
// on the same edge when the staple is two staples or centre staple beside
// the punch, so only edges both have are offered. With keepValue the radio
// standing for it is selected (else the first offered); without, the
// position stays unless it is no longer offered.
void showPrimaryKind(Context* c, SInt32 kind, SInt32 keepValue = 0) {
  // Count and staple kind come from the popups, which already show the new item when a choice is
  // handled. The two selected values must be set by the caller beforehand, because they decide
  // whether a partner limits the edges.
  const SInt32 holes = holesOf(punchCommand(c));
  const SInt32 stapleKind = stapleKindOf(stapleCommand(c));
  SInt32 partner = 0;
  if (kind == kPrimaryKindHolePunch && selectedStapleValue == 3 && stapleKind != kPrimaryKindOneStaple)
    partner = stapleKind;
  else if ((kind == kPrimaryKindTwoStaples || kind == kPrimaryKindCenterStaple) && selectedHolePunchValue == 3)
    partner = kPrimaryKindHolePunch;
  // The order is fixed: ShowPrimaryGroup shows all the radios, SetupPrimaryRadioGroup hides the
  // spare ones, and only then can a selection be checked against what is shown. Swapped, the first
  // two would bring the spare radios back.
  ShowPrimaryGroup(c);
  SetupPrimaryRadioGroup(c->primaryRadios, kind, c->bundle, holes, partner);
  if (keepValue)
    selectPrimaryValue(c, keepValue);
  else
    keepPrimarySelectionShown(c);
}

// Gives the secondary radios the row's values for the selected primary
// position; those not installed are hidden.
void setSecondaryGroup(Context* c, bool oneStaple) {
  const PrimaryKindRow* row = nullptr;
  int index = 0;
  // Without a selected primary value the number of the last selected radio serves as the index,
  // and the next line keeps it inside the four rows of the table.
  if (!findPosition(selectedPrimaryValue(c), &row, &index)) index = primaryRadioButtonValue - 1;
  if (index < 0 || index > 3) index = 0;
  const SecondaryRow& choices = kSecondaryChoices[index];
  const SInt32 holes = holesOf(punchCommand(c));
  if (c->secondaryLabel) ShowControl(c->secondaryLabel);
  int first = -1;
  for (int i = 0; i < 2; ++i) {
    ControlRef radio = c->secondaryRadios[i];
    const SInt32 value = oneStaple ? choices.oneStaple[i] : choices.holePunch[i];
    setRadio(radio, value, c->bundle);
    // The count matters for punch choices only; a staple corner is tested by its own feature. The
    // first offered radio becomes the selection below, and when neither is offered, first stays -1
    // and both go off.
    const bool offered = valueInstalled(value, holes);
    if (radio) SetControlVisibility(radio, offered, true);
    if (offered && first < 0) first = i;
  }
  selectSecondary(c, first);
  secondaryGroupVisible = true;
  updateZFoldRow(c);
}

// Forward: the edge mappings below.
SInt32 stapleOnPunchEdge(SInt32 punch, UInt32 stapleCommand);
SInt32 punchOnStapleEdge(SInt32 staple);

// The staple's and the punch's positions as the groups hold them now,
// whatever the popups were just changed to: for the value a kind keeps
// when the other kind goes.
SInt32 currentStaple(const Context* c, UInt32 stapleCmd) {
  // P may be a staple or a punch position, depending on who holds the primary radios. With the
  // punch primary at the right and a centre staple following it, selectedStapleValue is 3, the
  // secondary group is hidden, and the answer is kCenterStapleRight.
  const SInt32 P = selectedPrimaryValue(c);
  switch (selectedStapleValue) {
    case 2: return P;
    case 3: return secondaryGroupVisible ? selectedSecondaryValue(c) : stapleOnPunchEdge(P, stapleCmd);
    default: return 0;
  }
}
SInt32 currentPunch(const Context* c) {
  const SInt32 P = selectedPrimaryValue(c);
  switch (selectedHolePunchValue) {
    case 2: return P;
    // Here P is the staple's position when the secondary group is hidden, so two staples at the
    // top give kHolePunchTop. No staple command is needed, because each staple edge value leads to
    // one punch edge.
    case 3: return secondaryGroupVisible ? selectedSecondaryValue(c) : punchOnStapleEdge(P);
    default: return 0;
  }
}

// Selects the shown secondary radio standing for value, when there is one.
void reselectSecondary(Context* c, SInt32 value) {
  // setSecondaryGroup has already selected the first offered radio. This only moves the selection
  // when the wanted value is shown, so an unavailable or zero value leaves that choice standing.
  for (int i = 0; value && i < 2; ++i)
    if (IsControlVisible(c->secondaryRadios[i]) && radioValue(c->secondaryRadios[i]) == value) {
      selectSecondary(c, i);
      updateZFoldRow(c);
      return;
    }
}

void redrawMimic(const Context* c) {
  // Draws at once, and the draw handler works out the result afresh from controls and globals, so
  // this belongs after all the changes of a choice.
  if (c->mimicPane) Draw1Control(c->mimicPane);
}

// The punch's edge for a staple on it, and the staple's for a punch.
SInt32 stapleOnPunchEdge(SInt32 punch, UInt32 stapleCommand) {
  // Whatever is not two staples becomes the centre staple. One staple does not fit here, since a
  // corner belongs to no single edge; its position comes from the secondary radios.
  const bool two = stapleCommand == kFinishingTwoStaplesCommand;
  switch (punch) {
    case kHolePunchLeft: return two ? kStaple2Left : kCenterStapleLeft;
    case kHolePunchTop: return two ? kStaple2Top : kCenterStapleTop;
    case kHolePunchBottom: return two ? kStaple2Bottom : kCenterStapleBottom;
    case kHolePunchRight: return two ? kStaple2Right : kCenterStapleRight;
    default: return 0;
  }
}
SInt32 punchOnStapleEdge(SInt32 staple) {
  switch (staple) {
    case kStaple2Left:
    case kCenterStapleLeft: return kHolePunchLeft;
    case kStaple2Top:
    case kCenterStapleTop: return kHolePunchTop;
    case kStaple2Bottom:
    case kCenterStapleBottom: return kHolePunchBottom;
    case kStaple2Right:
    case kCenterStapleRight: return kHolePunchRight;
    default: return 0;
  }
}

// A corner counts by its side, so top left and bottom left both bind at the left, and either the
// staple or the punch is enough. Callers ask leftBind first, so left wins if both sides were to
// apply.
bool leftBind(const MultipleFinishingResult& r) {
  return r.staple == kStaple1TopLeft || r.staple == kStaple1BottomLeft || r.staple == kStaple2Left ||
         r.staple == kCenterStapleLeft || r.holePunch == kHolePunchLeft;
}
bool rightBind(const MultipleFinishingResult& r) {
  return r.staple == kStaple1TopRight || r.staple == kStaple1BottomRight || r.staple == kStaple2Right ||
         r.staple == kCenterStapleRight || r.holePunch == kHolePunchRight;
}

bool inRange(SInt32 v, SInt32 low, SInt32 high) { return v >= low && v <= high; }

void appendName(CFMutableArrayRef names, const std::string& name) {
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
  if (!s) return;
  // The array made with the CF callbacks takes its own reference, so the one from creation is
  // given up right after.
  CFArrayAppendValue(names, s);
  CFRelease(s);
}

// On OK: the panel context from the controls.
void writeResult(const Context* c, _PaperOutputContext* p) {
  const MultipleFinishingResult r = GetMultipleFinishingResult(c);
  if (!r.zFold)
    p->FinishingZFoldValue = 0;
  else if (leftBind(r))
    p->FinishingZFoldValue = kZFoldLeftBind;
  else if (rightBind(r))
    p->FinishingZFoldValue = kZFoldRightBind;

  // One staple value is sorted into three fields by range, and the fields it does not fit become
  // 0, so an earlier staple kind does not linger. The tests need top left or left to be the lowest
  // and bottom right or right the highest value of each group.
  p->FinishingStaple1Value = inRange(r.staple, kStaple1TopLeft, kStaple1BottomRight) ? r.staple : 0;
  p->FinishingStaple2Value = inRange(r.staple, kStaple2Left, kStaple2Right) ? r.staple : 0;
  p->FinishingStapleCenterValue = inRange(r.staple, kCenterStapleLeft, kCenterStapleRight) ? r.staple : 0;

  if (inRange(r.holePunch, kHolePunchLeft, kHolePunchRight)) {
    p->FinishingHolePunchValue = r.holePunch;
    if (r.holes) p->FinishingHolePunchOptions = r.holes;
  } else {
    p->FinishingHolePunchValue = 0;
  }

  const bool staple = r.stapleCommand != 0 && r.stapleCommand != kFinishingNoStapleCommand;
  const bool punch = r.punchCommand != 0 && r.punchCommand != kMultipleNoPunchCommand;
  SInt32 option = kFinishingPrinterDefault;
  // A punch or a Z-fold takes precedence, because the combined options do not say which staple
  // kind is meant. Two staples and a punch at the left without a fold give
  // kFinishingStapleAndPunch, and the separate fields tell kStaple2Left and kHolePunchLeft. The
  // staple kind decides the option only when the staple stands alone.
  if (!staple) {
    if (punch)
      option = r.zFold ? kFinishingPunchAndZFold : kFinishingHolePunch;
    else if (r.zFold)
      option = kFinishingZFoldHalfSheet;
  } else if (punch) {
    option = r.zFold ? kFinishingStaplePunchAndZFold : kFinishingStapleAndPunch;
  } else if (r.zFold) {
    option = kFinishingStapleAndZFold;
  } else if (p->FinishingStaple1Value) {
    option = kFinishingOneStaple;
  } else if (p->FinishingStaple2Value) {
    option = kFinishingTwoStaples;
  } else if (p->FinishingStapleCenterValue) {
    option = kFinishingCenterStaple;
  }
  p->FinishingOptions = option;
  // OK in this dialog also switches square fold and trim off, although it has no controls for
  // them.
  p->squareFoldEnabled = false;
  p->trimEnabled = false;
}

// Start-up: the popups and groups from the panel context.
void setUpFromContext(Context* c, const _PaperOutputContext* p) {
  // These globals outlive the dialog, so both start at "none" before anything reads them; the
  // steps below branch on them.
  selectedStapleValue = 1;
  selectedHolePunchValue = 1;

  // The staple, first match wins.
  struct StapleField {
    SInt32 value;
    SInt32 low, high;
    SInt32 kind;
    UInt32 command;
  };
  const StapleField staples[] = {
      {p->FinishingStaple1Value, kStaple1TopLeft, kStaple1BottomRight, kPrimaryKindOneStaple,
       kFinishingOneStapleCommand},
      {p->FinishingStaple2Value, kStaple2Left, kStaple2Right, kPrimaryKindTwoStaples, kFinishingTwoStaplesCommand},
      {p->FinishingStapleCenterValue, kCenterStapleLeft, kCenterStapleRight, kPrimaryKindCenterStaple,
       kFinishingCenterStapleCommand},
  };
  for (const StapleField& f : staples) {
    if (!inRange(f.value, f.low, f.high)) continue;
    SetupPrimaryRadioGroup(c->primaryRadios, f.kind, c->bundle);
    // The value becomes 2 only when the popup offers the command. Otherwise the staple stays at
    // "none", and a punch found below can take the primary radios.
    if (selectItemWithCommand(c->staplePopup, f.command)) selectedStapleValue = 2;
    selectPrimaryValue(c, f.value);
    break;
  }

  // The punch.
  if (inRange(p->FinishingHolePunchValue, kHolePunchLeft, kHolePunchRight)) {
    // An unknown number of holes gives command 0, which leaves the punch unselected. When a staple
    // already holds the primary radios the punch gets 3, otherwise 2.
    const UInt32 command = punchCommandOf(p->FinishingHolePunchOptions);
    if (command && selectItemWithCommand(c->holePunchPopup, command))
      selectedHolePunchValue = selectedStapleValue == 2 ? 3 : 2;
    const SInt32 stapleKind = selectedStapleValue == 2 ? stapleKindOf(stapleCommand(c)) : 0;
    if (stapleKind == kPrimaryKindOneStaple) {
      setLabel(c, c->locationLabel, CFSTR("Staple Location:"));
      setLabel(c, c->secondaryLabel, CFSTR("Hole Punch Location:"));
      if (punchChosen(c)) {
        // This selects the first offered edge; the loop after it moves the selection to the
        // context's punch position if that is offered beside the staple's corner. It needs the
        // staple radio selected already, because the choices depend on it.
        setSecondaryGroup(c, false);
        for (int i = 0; i < 2; ++i)
          if (IsControlVisible(c->secondaryRadios[i]) &&
              radioValue(c->secondaryRadios[i]) == p->FinishingHolePunchValue)
            selectSecondary(c, i);
      }
    } else {
      hideSecondaryGroup(c);
      if (selectedStapleValue == 1 && selectedHolePunchValue == 2)
        showPrimaryKind(c, kPrimaryKindHolePunch, p->FinishingHolePunchValue);
      else if (selectedHolePunchValue == 3)
        // Two staples or centre staple with the punch on its edge.
        showPrimaryKind(c, stapleKind, selectedPrimaryValue(c));
    }
  }

  // The Z-fold, only with a Z-fold unit.
  if (zFoldInstalled() && (p->FinishingZFoldValue == kZFoldLeftBind || p->FinishingZFoldValue == kZFoldRightBind))
    SetControl32BitValue(c->zFoldPopup, 2);

  // From here on a Z-fold set just above may be taken back: hideBothGroups clears it, and
  // updateZFoldRow does so for a top or bottom position. That is why the popup is set before these
  // calls.
  if (selectedStapleValue == 1 && selectedHolePunchValue == 1) {
    hideBothGroups(c);
    return;
  }
  primaryGroupVisible = true;
  keepPrimarySelectionShown(c);
  const bool secondaryShown = selectedStapleValue == 2 && punchChosen(c) &&
                              stapleKindOf(stapleCommand(c)) == kPrimaryKindOneStaple;
  if (!secondaryShown) hideSecondaryGroup(c);
  updateZFoldRow(c);
}

// The 'Hpn2'/'Hpn3'/'Hpn4' rules after a possible reset of the staple.
void punchCountChosen(Context* c, bool rebuildAtOnce) {
  const UInt32 staple = stapleCommand(c);
  // One staple needs both groups of radios, because a corner and an edge are chosen separately.
  // The other staples share their edge with the punch and go on below, as does a call made just
  // after the staple was cleared.
  if (!rebuildAtOnce && staple == kFinishingOneStapleCommand) {
    if (selectedStapleValue == 2) {
      setLabel(c, c->locationLabel, CFSTR("Staple Location:"));
      setLabel(c, c->secondaryLabel, CFSTR("Hole Punch Location:"));
      SetSecondaryGroupToHolePunchSelection(c);
      selectedHolePunchValue = 3;
      return;
    }
    if (selectedHolePunchValue == 2) {
      // The punch stays primary: its positions are those of the new count.
      setLabel(c, c->locationLabel, CFSTR("Hole Punch Location:"));
      setLabel(c, c->secondaryLabel, CFSTR("Staple Location:"));
      // Read before the secondary group is rebuilt, since that selects the first offered corner
      // again. reselectSecondary then restores this one if it is still shown.
      const SInt32 stapleBefore = selectedSecondaryValue(c);
      selectedStapleValue = 3;
      showPrimaryKind(c, kPrimaryKindHolePunch, selectedPrimaryValue(c));
      SetSecondaryGroupTo1StapleSelection(c);
      reselectSecondary(c, stapleBefore);
      return;
    }
  }
  hideSecondaryGroup(c);
  // Read before showPrimaryKind gives the radios new values. Changing two staples at the left to
  // three holes arrives here with the staple cleared and before at kStaple2Left, which
  // punchOnStapleEdge turns into kHolePunchLeft.
  const SInt32 before = selectedPrimaryValue(c);
  if (selectedHolePunchValue == 2 || selectedStapleValue == 1) {
    selectedHolePunchValue = 2;
    // The punch keeps the edge it had: its own, or the staple's.
    showPrimaryKind(c, kPrimaryKindHolePunch,
                    inRange(before, kHolePunchLeft, kHolePunchRight) ? before : punchOnStapleEdge(before));
  } else if (selectedStapleValue == 2) {
    // Set before showPrimaryKind, which looks for this 3 to leave out edges where the punch is not
    // installed for the chosen count.
    selectedHolePunchValue = 3;
    showPrimaryKind(c, staple == kFinishingTwoStaplesCommand ? kPrimaryKindTwoStaples : kPrimaryKindCenterStaple,
                    before);
  }
  setLabel(c, c->locationLabel, CFSTR("Location:"));
  updateZFoldRow(c);
}

}  // namespace

// ---- Interface --------------------------------------------------------------------

OSStatus SetupPrimaryRadioGroup(CFArrayRef radios, SInt32 kind, CFBundleRef bundle, SInt32 holes,
                                SInt32 partnerKind) {
  const PrimaryKindRow* row = kindRow(kind);
  // An unknown kind leaves the radios as they were.
  if (!row) return paramErr;
  const PrimaryKindRow* partner = partnerKind ? kindRow(partnerKind) : nullptr;
  // Offered positions fill the radios from the first one without gaps. If one staple lacks top
  // left, the first radio stands for bottom left, the second for top right, the third for bottom
  // right, and the fourth is hidden.
  CFIndex next = 0;
  for (int i = 0; i < 4 && next < radioCount(radios); ++i) {
    if (!positionInstalled(*row, i, holes)) continue;
    // The same index is tested in the partner's row, which works because the kinds that share an
    // edge list their edges in the same order.
    if (partner && partner != row && !positionInstalled(*partner, i, holes)) continue;
    setRadio(primaryRadio(radios, next++), row->positions[i].value, bundle);
  }
  for (; next < radioCount(radios); ++next) HideControl(primaryRadio(radios, next));
  return noErr;
}

void ShowPrimaryGroup(_FinishingContext* c) {
  if (!c) return;
  if (c->locationLabel) ShowControl(c->locationLabel);
  for (CFIndex i = 0; i < radioCount(c->primaryRadios); ++i) ShowControl(primaryRadio(c->primaryRadios, i));
  // Restores the radio by number, before the kind is known here. showPrimaryKind corrects it
  // afterwards if that radio turns out to be hidden.
  selectPrimary(c, primaryRadioButtonValue - 1);
  primaryGroupVisible = true;
}

void SetPrimaryGroupToSecondaryValue(_FinishingContext* c, SInt32 value) {
  if (!c) return;
  selectPrimaryValue(c, value);
  updateZFoldRow(c);
}

void TogglePrimaryRadioButtons(UInt32 command, CFArrayRef radios, _FinishingContext* c) {
  if (!c) return;
  // Relies on the primary commands being numbered one after the other. The subtraction is done on
  // signed values, so a command below the first gives a negative index, which the next line
  // rejects, and not a huge one.
  const CFIndex index = static_cast<CFIndex>(command) - static_cast<CFIndex>(kMultiplePrimary1Command);
  if (index < 0 || index >= radioCount(radios)) return;
  if (IsControlVisible(primaryRadio(radios, index))) selectPrimary(c, index);
  updateZFoldRow(c);
}

void SetSecondaryGroupTo1StapleSelection(_FinishingContext* c) {
  if (c) setSecondaryGroup(c, true);
}

void SetSecondaryGroupToHolePunchSelection(_FinishingContext* c) {
  if (c) setSecondaryGroup(c, false);
}

void SetZFoldState(ControlRef radio, _FinishingContext* c) {
  if (!c) return;
  // Top and bottom edges rule the Z-fold out; left and right edges and all corners allow it. A
  // null radio reads as 0 and therefore leaves the row on.
  setZFoldRowEnabled(c, !isTopOrBottom(radioValue(radio)));
}

OSStatus HandleMultipleFinishingSelections(UInt32 command, _FinishingContext* c) {
  if (!c) return paramErr;
  // The popup already shows the new item at this point, so in the staple cases this is the new
  // choice and in the punch cases the staple that stays.
  const UInt32 staple = stapleCommand(c);
  switch (command) {
    case kMultipleNoPunchCommand: {
      // The staple keeps the place it had, also when the secondary group
      // or the punch's edge held it.
      const SInt32 stapleBefore = currentStaple(c, staple);
      selectedHolePunchValue = 1;
      if (selectedStapleValue == 1) {
        hideBothGroups(c);
      } else {
        // The staple becomes primary whether it was 2 or 3, since no punch is left to hold the
        // radios. The punch went to 1 first, so it no longer limits the edges offered.
        selectedStapleValue = 2;
        showPrimaryKind(c, stapleKindOf(staple));
        SetPrimaryGroupToSecondaryValue(c, stapleBefore);
        setLabel(c, c->locationLabel, CFSTR("Location:"));
        hideSecondaryGroup(c);
        // Runs after the secondary group is hidden: while a secondary radio at the top or bottom
        // still counted, it would keep the Z-fold off.
        updateZFoldRow(c);
      }
      return noErr;
    }
    case kFinishingNoStapleCommand: {
      // The mirror of the case above. For two staples at the top with a punch following, this
      // gives kHolePunchTop, and the punch keeps that edge when it takes over the primary radios.
      const SInt32 punchBefore = currentPunch(c);
      selectedStapleValue = 1;
      if (selectedHolePunchValue == 1) {
        hideBothGroups(c);
      } else {
        selectedHolePunchValue = 2;
        showPrimaryKind(c, kPrimaryKindHolePunch);
        SetPrimaryGroupToSecondaryValue(c, punchBefore);
        setLabel(c, c->locationLabel, CFSTR("Location:"));
        hideSecondaryGroup(c);
        updateZFoldRow(c);
      }
      return noErr;
    }
    case kFinishingOneStapleCommand:
      // Whichever finishing already holds the primary radios keeps them. A primary punch pushes
      // the staple to the secondary radios, while a primary staple keeps the punch there; without
      // a punch there is just the one group.
      if (selectedHolePunchValue == 2) {
        setLabel(c, c->locationLabel, CFSTR("Hole Punch Location:"));
        setLabel(c, c->secondaryLabel, CFSTR("Staple Location:"));
        selectedStapleValue = 3;
        showPrimaryKind(c, kPrimaryKindHolePunch);
        SetSecondaryGroupTo1StapleSelection(c);
      } else if (selectedStapleValue == 2 && selectedHolePunchValue != 1) {
        setLabel(c, c->locationLabel, CFSTR("Staple Location:"));
        setLabel(c, c->secondaryLabel, CFSTR("Hole Punch Location:"));
        showPrimaryKind(c, kPrimaryKindOneStaple);
        SetSecondaryGroupToHolePunchSelection(c);
        selectedHolePunchValue = 3;
      } else {
        setLabel(c, c->locationLabel, CFSTR("Location:"));
        showPrimaryKind(c, kPrimaryKindOneStaple);
        selectedStapleValue = 2;
        updateZFoldRow(c);
      }
      return noErr;
    case kFinishingTwoStaplesCommand:
    case kFinishingCenterStapleCommand:
      // Two staples and three holes exclude each other here. The newer choice wins and the other
      // popup goes back to None; the case for three holes further down clears the staple in the
      // same way.
      if (command == kFinishingTwoStaplesCommand && punchCommand(c) == kFinishingThreeHolePunchCommand) {
        SetControl32BitValue(c->holePunchPopup, 1);
        selectedHolePunchValue = 1;
      }
      // Both finishings share one edge from here on, so one group of radios is enough. A primary
      // punch stays primary and the staple follows it; otherwise the staple is primary and
      // showPrimaryKind limits it to edges a remaining punch has too.
      if (selectedHolePunchValue == 2) {
        selectedStapleValue = 3;
        showPrimaryKind(c, kPrimaryKindHolePunch);
      } else {
        selectedStapleValue = 2;
        showPrimaryKind(c, stapleKindOf(command));
      }
      hideSecondaryGroup(c);
      setLabel(c, c->locationLabel, CFSTR("Location:"));
      updateZFoldRow(c);
      return noErr;
    case kFinishingThreeHolePunchCommand:
      if (staple == kFinishingTwoStaplesCommand) {
        SetControl32BitValue(c->staplePopup, 1);
        // With the staple at "none" first, punchCountChosen takes the path that makes the punch
        // primary, even when it was only following the staple's edge.
        selectedStapleValue = 1;
        punchCountChosen(c, true);
        return noErr;
      }
      punchCountChosen(c, false);
      return noErr;
    case kFinishingTwoHolePunchCommand:
    case kFinishingFourHolePunchCommand:
      punchCountChosen(c, false);
      return noErr;
    default: return eventNotHandledErr;
  }
}

MultipleFinishingResult GetMultipleFinishingResult(const _FinishingContext* c) {
  MultipleFinishingResult r{};
  if (!c) return r;
  r.stapleCommand = stapleCommand(c);
  r.punchCommand = punchCommand(c);
  r.holes = holesOf(r.punchCommand);
  const SInt32 P = selectedPrimaryValue(c);
  const bool oneStaple = r.stapleCommand == kFinishingOneStapleCommand;
  // The secondary value counts only for one staple beside a punch. In the other combinations there
  // is a single edge, and the second position is worked out from P.
  const SInt32 Q = oneStaple && punchChosen(c) ? selectedSecondaryValue(c) : 0;
  switch (selectedStapleValue) {
    case 2: r.staple = P; break;
    // A primary punch at the top with two staples gives P as kHolePunchTop, so the staple becomes
    // kStaple2Top. With one staple the corner comes from the secondary radio.
    case 3: r.staple = oneStaple ? Q : stapleOnPunchEdge(P, r.stapleCommand); break;
    default: r.staple = 0; break;
  }
  switch (selectedHolePunchValue) {
    case 2: r.holePunch = P; break;
    case 3: r.holePunch = oneStaple ? Q : punchOnStapleEdge(P); break;
    default: r.holePunch = 0; break;
  }
  // The test for the unit comes first, because without it the Z-fold popup was hidden and its menu
  // never built from the table.
  r.zFold = zFoldInstalled() && itemCommand(c->zFoldPopup) == kFinishingZFoldCommand;
  return r;
}

// The order of the names is the order of drawing, with the paper or folded sheet at the bottom.
// Two staples and two holes at the left without a fold give the Paper, 2St_LT and 2Hp_LT pictures,
// each with the common prefix. The caller releases the array, which may be null if it could not be
// made.
CFArrayRef CopyMultipleFinishingMimicNames(const _FinishingContext* c) {
  CFMutableArrayRef names = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!c || !names) return names;
  const MultipleFinishingResult r = GetMultipleFinishingResult(c);
  if (!r.zFold)
    CFArrayAppendValue(names, kMimicPaper);
  else if (leftBind(r))
    CFArrayAppendValue(names, kMimicZFoldLeft);
  else if (rightBind(r))
    CFArrayAppendValue(names, kMimicZFoldRight);
  for (const MimicMark& mark : kMimicStaples)
    if (mark.value == r.staple) appendName(names, std::string(kMimicPrefix) + mark.suffix + ".gif");
  for (const MimicMark& count : kMimicPunchCounts) {
    if (count.value != r.holes) continue;
    for (const MimicMark& edge : kMimicPunchEdges)
      if (edge.value == r.holePunch) appendName(names, std::string(kMimicPrefix) + count.suffix + edge.suffix + ".gif");
  }
  return names;
}

OSStatus MultipleFinishingHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  ControlRef pane = FinishingEventControl(event);
  if (!c || !pane || pane != c->mimicPane) return eventNotHandledErr;
  CFArrayRef names = CopyMultipleFinishingMimicNames(c);
  // With a Z-fold on neither edge there is no base, so the first mark
  // erases (and with nothing to draw the pane is only erased).
  if (!names || CFArrayGetCount(names) == 0) DrawImage(nullptr, pane, false);
  // Only the first picture is drawn without the last argument set; the others go on top of it, so
  // the marks do not wipe out the paper.
  for (CFIndex i = 0; names && i < CFArrayGetCount(names); ++i)
    DrawImage(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i)), pane, i > 0);
  if (names) CFRelease(names);
  return noErr;
}

OSStatus finishingMultipleFinishingEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    ControlRef hit = FinishingEventControl(event);
    ControlID id{};
    if (!hit || GetControlID(hit, &id) != noErr || id.signature != kFinishingSignature) return eventNotHandledErr;
    if (id.id == kMultipleStaplePopupID || id.id == kMultipleHolePunchPopupID) {
      // Popup choices are acted on here, through the control hit, and not in the command switch
      // below. A command that is none of the popup items changes nothing, and the mimic is redrawn
      // all the same.
      HandleMultipleFinishingSelections(itemCommand(hit), c);
      redrawMimic(c);
    } else if (id.id == kMultipleZFoldPopupID) {
      redrawMimic(c);
    }
    // Still reported as not handled after the work is done, so the event goes on to other
    // handlers.
    return eventNotHandledErr;
  }
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  const UInt32 command = FinishingEventCommand(event);
  switch (command) {
    case kMultipleSecondary1Command:
    case kMultipleSecondary2Command: {
      const int index = command == kMultipleSecondary1Command ? 0 : 1;
      // Hidden radios are not selected. selectSecondary writes both radios, so the two exclude
      // each other whatever the click itself did.
      if (IsControlVisible(c->secondaryRadios[index])) selectSecondary(c, index);
      updateZFoldRow(c);
      redrawMimic(c);
      return eventNotHandledErr;
    }
    case kMultiplePrimary1Command:
    case kMultiplePrimary2Command:
    case kMultiplePrimary3Command:
    case kMultiplePrimary4Command:
      TogglePrimaryRadioButtons(command, c->primaryRadios, c);
      // With one staple the secondary choices depend on the primary position, so they are rebuilt
      // after a click. Moving a primary punch from left to top changes the corners offered from
      // top left and bottom left to top left and top right.
      if (stapleCommand(c) == kFinishingOneStapleCommand) {
        if (selectedStapleValue == 2 && punchChosen(c))
          SetSecondaryGroupToHolePunchSelection(c);
        else if (selectedStapleValue == 3)
          SetSecondaryGroupTo1StapleSelection(c);
      }
      redrawMimic(c);
      return eventNotHandledErr;
    case kFinishingOKCommand: FinishingDialogEnd(c, true); return noErr;
    case kFinishingCancelCommand: FinishingDialogEnd(c, false); return noErr;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kHelpPage); return noErr;
    default: return eventNotHandledErr;
  }
}

OSStatus RunModalMultipleFinishingDialog(_PaperOutputContext* p) {
  if (!p) return paramErr;
  // The handlers get the address of this local as their user data, so the window has to be gone
  // before the function returns.
  _FinishingContext c{};
  c.bundle = p->bundle;
  WindowRef window = nullptr;
  OSStatus status = CreateFinishingNibWindow(c.bundle, kMultipleFinishingWindow, &window);
  if (status != noErr) return status;
  c.window = window;

  auto control = [&](SInt32 id) { return FinishingControl(window, kFinishingSignature, id); };
  c.staplingLabel = control(kMultipleStaplingLabelID);
  c.staplePopup = control(kMultipleStaplePopupID);
  c.holePunchLabel = control(kMultipleHolePunchLabelID);
  c.holePunchPopup = control(kMultipleHolePunchPopupID);
  c.locationLabel = control(kMultipleLocationLabelID);
  const void* radios[4];
  for (int i = 0; i < 4; ++i) radios[i] = control(kMultipleFirstPrimaryRadioID + i);
  // Made without callbacks, so the array holds plain pointers; the controls belong to the window
  // and only the array is released at the end.
  c.primaryRadios = CFArrayCreate(kCFAllocatorDefault, radios, 4, nullptr);
  c.mimicPane = control(kMultipleMimicPaneID);
  c.secondaryLabel = control(kMultipleSecondaryLabelID);
  c.secondaryRadios[0] = control(kMultipleFirstSecondaryRadioID);
  c.secondaryRadios[1] = control(kMultipleFirstSecondaryRadioID + 1);
  c.zFoldLabel = control(kMultipleZFoldLabelID);
  c.zFoldPopup = control(kMultipleZFoldPopupID);
  ControlRef ok = control(kMultipleOKButtonID);
  ControlRef cancel = control(kMultipleCancelButtonID);

  // Titles and labels.
  SetLocalizedWindowTitle(c.bundle, CFSTR("Multiple Finishing Window Title"), window);
  SetLocalizedControlTitle(c.bundle, CFSTR("OK"), ok);
  SetLocalizedControlTitle(c.bundle, CFSTR("Cancel"), cancel);
  FitFinishingButtons(ok, cancel);
  const std::pair<ControlRef, CFStringRef> labels[] = {
      {c.staplingLabel, CFSTR("Stapling:")},          {c.holePunchLabel, CFSTR("Hole Punch:")},
      {c.locationLabel, CFSTR("Location:")},          {c.secondaryLabel, CFSTR("Hole Punch Location:")},
      {c.zFoldLabel, CFSTR("Z Fold Half Sheet:")}};
  for (const auto& [label, key] : labels) {
    setLabel(&c, label, key);
    SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepRight, nullptr, nullptr);
  }
  // Gives both secondary radios a title and a stored value before setup. setSecondaryGroup
  // replaces them as soon as a corner or an edge is known.
  setRadio(c.secondaryRadios[0], kHolePunchLeft, c.bundle);
  setRadio(c.secondaryRadios[1], kHolePunchTop, c.bundle);

  // The popups.
  buildPopup(c.staplePopup, kStaplePopupItems, std::size(kStaplePopupItems), c.bundle);
  buildPopup(c.holePunchPopup, kHolePunchPopupItems, std::size(kHolePunchPopupItems), c.bundle);
  if (zFoldInstalled()) {
    buildPopup(c.zFoldPopup, kZFoldPopupItems, std::size(kZFoldPopupItems), c.bundle);
  } else {
    // Without a Z-fold unit the row is hidden and its menu left alone, which is why the popup is
    // not read without checking for the unit first.
    if (c.zFoldLabel) HideControl(c.zFoldLabel);
    if (c.zFoldPopup) HideControl(c.zFoldPopup);
  }

  // Needs the popups built, since items are found by command, and runs before the handlers go on,
  // so the setup does not pass through them.
  setUpFromContext(&c, p);

  EventHandlerUPP windowUPP = NewEventHandlerUPP(finishingMultipleFinishingEventHandler);
  EventHandlerUPP mimicUPP = NewEventHandlerUPP(MultipleFinishingHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  status = InstallWindowEventHandler(window, windowUPP, GetEventTypeCount(kWindowEvents), kWindowEvents, &c, nullptr);
  if (status == noErr && c.mimicPane)
    status = InstallControlEventHandler(c.mimicPane, mimicUPP, GetEventTypeCount(kDrawEvents), kDrawEvents, &c,
                                        nullptr);
  // If a handler could not be installed the window is never shown: the clean-up below still runs,
  // and the caller gets the status with the panel context unchanged.
  if (status == noErr) {
    RepositionWindow(window, p->window, kWindowCenterOnParentWindow);
    ShowWindow(window);
    // Starts as cancelled, so the panel context is written only if the flag has been cleared by
    // the time the loop ends.
    c.cancelled = true;
    RunAppModalLoopForWindow(window);
    if (!c.cancelled) writeResult(&c, p);
  }
  // The window goes first, because its handlers use the two UPPs and the context until then. The
  // radio array follows last, as it only points to controls of that window.
  DisposeWindow(window);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(mimicUPP);
  CFRelease(c.primaryRadios);
  return status;
}
