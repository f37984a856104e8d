// The pad printing dialog.
//
// Process-wide state: padPrintCtrl (below).
#include "paperoutput/PadPrintDialog.h"

#include <algorithm>
#include <climits>

#include "paperoutput/PadPrintMenu.h"
#include "paperoutput/PaperOutputContext.h"
#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"
#include "stock/StockDialogSupport.h"

// Runs a modal dialog that edits a working copy of the caller's pad record and writes it back only
// on OK. RunModalPadPrintDialog makes the copy and the window, InitializePadPrintDialog finds the
// controls, installs the handlers and shows the values, and the handlers then change the copy
// until OK or Cancel ends the modal loop. Typed counts stay in their fields until ReadUIValues
// checks them on OK. The back cover's stock is edited in place, so a saved duplicate undoes it on
// Cancel. The handlers reach the count controls through this shared table, which is filled on
// opening and cleared on closing, so only one such dialog can be open at a time.
_PadPrintControl padPrintCtrl[4] = {{nullptr, {kPadSignature, kPadCountArrowsID}},
                                    {nullptr, {kPadSignature, kPadPagesArrowsID}},
                                    {nullptr, {kPadSignature, kPadCountFieldID}},
                                    {nullptr, {kPadSignature, kPadPagesFieldID}}};

namespace {

using Context = _PadPrintDialogContext;

#define kPadPrintNib CFSTR("PadPrint")
#define kPadPrintWindow CFSTR("PadPrint")
#define kPadHelpPage CFSTR("paper_output/finishing/db_pads_d.htm")
#define kPadLogoPicture CFSTR("PadPrint_Logo.png")

// Indices into padPrintCtrl; their order must match its rows.
enum { kCountArrows = 0, kPagesArrows = 1, kCountField = 2, kPagesField = 3 };

// The pads popup's items: text key, command, reference constant.
struct PopupItem {
  CFStringRef key;
  UInt32 command;
  SInt32 refCon;
};
const PopupItem kPadsItems[] = {{CFSTR("Disabled"), kPadDisableCommand, 1}, {CFSTR("Enabled"), kPadEnableCommand, 2}};
// Positions in the menu counted from 1, which is how the popup's value counts; they must follow
// the order of kPadsItems.
enum { kPadsItemDisabled = 1, kPadsItemEnabled = 2 };
// The back-cover popup's items, in padBackCoverIndex order.
const PopupItem kBackCoverItems[] = {{CFSTR("PrinterDefault"), kPadPrinterDefaultCoverCommand, 0},
                                     {CFSTR("No Back Cover"), kPadNoBackCoverCommand, 0},
                                     {CFSTR("Blank Back Cover"), kPadBlankBackCoverCommand, 0}};

// One count's check: its field, check box, bound and alert texts.
struct CountRule {
  // An index into padPrintCtrl, not a control ID.
  int field;
  SInt32 checkBoxID;
  // The largest number accepted; the smallest is 1 for both counts.
  SInt32 maximum;
  CFStringRef tooLarge, tooLargeDetail, missing, missingDetail;
};
const CountRule kNumberOfPadsRule = {kCountField, kPadCountDefaultID, kMaximumNumberOfPads,
                                     CFSTR("InvalidPadNumber"), CFSTR("InvalidPadNumberDetailedError"),
                                     CFSTR("NumberOfPadErrorString"), CFSTR("PadDetailedErrorString")};
const CountRule kPagesPerPadRule = {kPagesField, kPadPagesDefaultID, kMaximumPagesPerPad,
                                    CFSTR("InvaldPagesPerPad"), CFSTR("InvaldPagesPerPadDetailedError"),
                                    CFSTR("PagesPerPadErrorString"), CFSTR("PadDetailedErrorString")};

// Answers NULL when the window has no such control, so a nib that lacks one leaves that part of
// the dialog without effect where the callers test for it.
ControlRef find(WindowRef window, OSType signature, SInt32 id) {
  ControlRef control = nullptr;
  const HIViewID viewID{signature, id};
  return HIViewFindByID(HIViewGetRoot(window), viewID, &control) == noErr ? control : nullptr;
}
ControlRef find(const Context* c, SInt32 id) { return find(c->window, kPadSignature, id); }

void setEnabled(ControlRef control, bool enabled) { SetControlEnabled(control, enabled); }

void setFieldText(ControlRef field, CFStringRef text) {
  if (!field || !text) return;
  // The tag takes the address of the string reference, and so the size of a reference and not of
  // the text.
  SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text);
  // Setting the data does not redraw the field by itself.
  Draw1Control(field);
}

void setFieldNumber(ControlRef field, SInt32 value) {
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%d"), static_cast<int>(value));
  setFieldText(field, text);
  if (text) CFRelease(text);
}

// The record owns one reference to its text: the old one is given up here and the new one
// retained, so callers keep whatever they own.
void setBackCoverText(_PadPrintCreationParam* p, CFStringRef text) {
  if (p->backCoverText) CFRelease(p->backCoverText);
  p->backCoverText = text;
  if (text) CFRetain(text);
}

// A caution alert with the two localized texts (the explanation may be
// NULL), waited for.
void cautionAlert(CFStringRef error, CFStringRef explanation) {
  DialogRef alert = nullptr;
  if (!error || CreateStandardAlert(kAlertCautionAlert, error, explanation, nullptr, &alert) != noErr || !alert) return;
  DialogItemIndex hit = 0;
  // RunStandardAlert disposes of the alert itself when it succeeds, so only a failed run leaves it
  // to be disposed of here.
  if (RunStandardAlert(alert, nullptr, &hit) != noErr) DisposeDialog(alert);
}

void localizedAlert(CFBundleRef bundle, CFStringRef errorKey, CFStringRef explanationKey) {
  CFStringRef error = CopyLocalizedFormattedString(bundle, errorKey);
  CFStringRef explanation = CopyLocalizedFormattedString(bundle, explanationKey);
  // Without a localized error text the key itself is shown, so a refusal is not silent.
  cautionAlert(error ? error : errorKey, explanation);
  if (error) CFRelease(error);
  if (explanation) CFRelease(explanation);
}

void fillPopup(CFBundleRef bundle, ControlRef popup, const PopupItem* items, size_t count) {
  MenuRef menu = nullptr;
  if (!popup || GetControlData(popup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu,
                               nullptr) != noErr ||
      !menu)
    return;
  // Removes the items the menu already has, so the positions of the new ones start at 1.
  if (const UInt16 n = CountMenuItems(menu)) DeleteMenuItems(menu, 1, n);
  for (size_t i = 0; i < count; ++i) {
    CFStringRef text = CopyLocalizedFormattedString(bundle, items[i].key);
    MenuItemIndex item = 0;
    // The new item's position comes back in item and is needed to attach the reference constant.
    AppendMenuItemTextWithCFString(menu, text ? text : items[i].key, 0, items[i].command, &item);
    SetMenuItemRefCon(menu, item, static_cast<URefCon>(static_cast<intptr_t>(items[i].refCon)));
    if (text) CFRelease(text);
  }
  // A popup's value is the position of the chosen item, so its range has to match the items just
  // added, 1 to count, or the control would hold the value to its old limits.
  SetControl32BitMinimum(popup, 1);
  SetControl32BitMaximum(popup, static_cast<SInt32>(count));
}

void SetupPadsComboBoxItems(Context* c) {
  fillPopup(c->params->bundle, find(c, kPadPadsPopupID), kPadsItems, sizeof kPadsItems / sizeof *kPadsItems);
}
void SetupBackCobverComboBoxItems(Context* c) {
  fillPopup(c->params->bundle, find(c, kPadBackCoverPopupID), kBackCoverItems,
            sizeof kBackCoverItems / sizeof *kBackCoverItems);
}

// A check box's click: checked leaves the count to the printer ("1" in
// the field, the pair disabled); cleared gives the pair back.
void followCheckBox(ControlRef box, ControlRef field, ControlRef arrows) {
  // Read after the click has toggled the box, so this is the new state. On clearing, the field
  // keeps the "1" written while the box was checked; an earlier number does not come back.
  const bool checked = GetControl32BitValue(box) != 0;
  if (checked) setFieldText(field, CFSTR("1"));
  setEnabled(field, !checked);
  setEnabled(arrows, !checked);
}

// Reads one count. Answers false after the alert when it is refused.
bool readCount(Context* c, const CountRule& rule, Boolean* isDefault, SInt32* value) {
  // A checked box settles the count as 1 without looking at the field. A missing box counts as
  // cleared, and the field then decides.
  if (ControlRef box = find(c, rule.checkBoxID); box && GetControl32BitValue(box)) {
    *isDefault = true;
    *value = 1;
    return true;
  }
  CFStringRef text = CopyFieldText(padPrintCtrl[rule.field].control);
  const SInt32 typed = ParsePadCount(text);
  if (text) CFRelease(text);
  // Tested first; a number too long for 32 bits arrives as INT32_MAX and so gets the too-large
  // alert as well.
  if (typed > rule.maximum) {
    localizedAlert(c->params->bundle, rule.tooLarge, rule.tooLargeDetail);
    return false;
  }
  // Covers 0, an empty field (also 0) and text with anything but digits (-1). As with the refusal
  // above, the outputs are left untouched.
  if (typed <= 0) {
    localizedAlert(c->params->bundle, rule.missing, rule.missingDetail);
    return false;
  }
  *isDefault = false;
  *value = typed;
  return true;
}

void installOn(ControlRef control, EventHandlerUPP upp, UInt32 eventClass, UInt32 kind, void* userData) {
  if (!control || !upp) return;
  // The list can be a local because the event manager copies it during the install call.
  const EventTypeSpec types[] = {{eventClass, kind}};
  InstallControlEventHandler(control, upp, 1, types, userData, nullptr);
}

}  // namespace

// Turns decimal digits into a number: "12" goes from 1 to 1 x 10 + 2. NULL and empty text give 0.
// Any character but 0 to 9 gives -1, which also rules out signs and spaces.
SInt32 ParsePadCount(CFStringRef text) {
  if (!text) return 0;
  const CFIndex length = CFStringGetLength(text);
  // Held in 64 bits so that ten times INT32_MAX plus a digit still fits before it is cut back.
  SInt64 value = 0;
  for (CFIndex i = 0; i < length; ++i) {
    const UniChar ch = CFStringGetCharacterAtIndex(text, i);
    if (ch < '0' || ch > '9') return -1;
    value = value * 10 + (ch - '0');
    if (value > INT32_MAX) value = INT32_MAX;  // saturates: the rest can only make it larger
  }
  return static_cast<SInt32>(value);
}

// Off disables the count controls, their check boxes, the back-cover popup and the summary. On
// gives them back, except for a count that the record leaves to the printer. Any other mode
// touches only the stock button.
void ToggleAllPadUIControls(_PadPrintDialogContext* c, SInt32 mode) {
  const _PadPrintCreationParam& p = *c->params;
  const bool on = mode == kPadControlsOn;
  if (mode == kPadControlsOff) {
    for (const _PadPrintControl& row : padPrintCtrl) setEnabled(row.control, false);
  } else if (on) {
    setEnabled(padPrintCtrl[kCountField].control, !p.padsCountDefault);
    setEnabled(padPrintCtrl[kCountArrows].control, !p.padsCountDefault);
    setEnabled(padPrintCtrl[kPagesField].control, !p.pagesPerPadDefault);
    setEnabled(padPrintCtrl[kPagesArrows].control, !p.pagesPerPadDefault);
  }
  if (mode == kPadControlsOn || mode == kPadControlsOff)
    for (SInt32 id : {kPadCountDefaultID, kPadPagesDefaultID, kPadBackCoverPopupID, kPadSummaryID})
      setEnabled(find(c, id), on);
  // Disabled in each mode, On included. SetValuesToUI and the blank back cover command are what
  // enable it.
  setEnabled(c->stockMenuButton, false);
}

// Copies the record into the controls. It can disable the count controls but does not enable them,
// so a state set by ToggleAllPadUIControls beforehand survives.
void SetValuesToUI(_PadPrintDialogContext* c) {
  const _PadPrintCreationParam& p = *c->params;
  struct Pair {
    Boolean isDefault;
    SInt32 value;
    SInt32 box;
    int field, arrows;
    SInt32 maximum;
  };
  const Pair pairs[] = {{p.padsCountDefault, p.numberOfPads, kPadCountDefaultID, kCountField, kCountArrows,
                         kMaximumNumberOfPads},
                        {p.pagesPerPadDefault, p.pagesPerPad, kPadPagesDefaultID, kPagesField, kPagesArrows,
                         kMaximumPagesPerPad}};
  for (const Pair& pair : pairs) {
    ControlRef field = padPrintCtrl[pair.field].control;
    ControlRef arrows = padPrintCtrl[pair.arrows].control;
    if (ControlRef box = find(c, pair.box)) SetControl32BitValue(box, pair.isDefault ? 1 : 0);
    // The same look that followCheckBox gives after a click: "1" in the field and both controls
    // disabled.
    if (pair.isDefault) {
      setFieldText(field, CFSTR("1"));
      setEnabled(arrows, false);
      setEnabled(field, false);
    } else {
      setFieldNumber(field, pair.value);
    }
    // The arrows keep a value of their own and step from it, so it has to start at the number
    // shown in the field.
    if (arrows) SetControl32BitValue(arrows, pair.isDefault ? 1 : pair.value);
  }
  if (ControlRef pads = find(c, kPadPadsPopupID))
    SetControl32BitValue(pads, p.padsEnabled ? kPadsItemEnabled : kPadsItemDisabled);
  // The index is stored as the popup's own value, so it counts from 1 in the order of
  // kBackCoverItems.
  if (ControlRef cover = find(c, kPadBackCoverPopupID)) SetControl32BitValue(cover, p.padBackCoverIndex);
  // The stock button serves a blank back cover of pads that are on.
  setEnabled(c->stockMenuButton, p.padsEnabled && p.padBackCoverIndex == kPadBackCoverBlank);
}

Boolean ReadUIValues(_PadPrintDialogContext* c) {
  _PadPrintCreationParam& p = *c->params;
  // With pads off nothing is read, so whatever stands in the disabled fields cannot keep OK from
  // closing the dialog.
  if (!p.padsEnabled) return true;
  // Both counts are collected here and stored only when both are accepted; a refusal of the second
  // leaves the record as it was.
  Boolean countDefault = false, pagesDefault = false;
  SInt32 count = 0, pages = 0;
  if (!readCount(c, kNumberOfPadsRule, &countDefault, &count)) return false;
  if (!readCount(c, kPagesPerPadRule, &pagesDefault, &pages)) return false;
  p.padsCountDefault = countDefault;
  p.numberOfPads = count;
  p.pagesPerPadDefault = pagesDefault;
  p.pagesPerPad = pages;
  // No back-cover command was chosen and the record came without a text, so it gets the printer
  // default's.
  if (!p.backCoverText) setBackCoverText(&p, kPadBackCoverPrinterDefaultText);
  if (ControlRef cover = find(c, kPadBackCoverPopupID)) p.padBackCoverIndex = GetControl32BitValue(cover);
  // At most 500 x 65500: within 32 bits.
  const int total = static_cast<int>(p.pagesPerPad) * static_cast<int>(p.numberOfPads);
  // Tells the user the total number of pages: 10 pads of 50 pages give 500. The alert offers no
  // way back, and true is answered after it.
  CFStringRef message = CopyLocalizedFormattedString(p.bundle, CFSTR("PadEnabledAlert"), total);
  cautionAlert(message, nullptr);
  if (message) CFRelease(message);
  return true;
}

// Prepares the window for the modal loop. On an error it returns at once and undoes nothing:
// RunModalPadPrintDialog disposes of whatever the context holds by then.
OSStatus InitializePadPrintDialog(_PadPrintDialogContext* c) {
  if (!c || !c->params || !c->window) return paramErr;
  _PadPrintCreationParam& p = *c->params;
  CFBundleRef bundle = p.bundle;
  // Comes before the rest because the steps below and the handlers find the count controls in this
  // table.
  for (_PadPrintControl& row : padPrintCtrl) row.control = find(c->window, row.id.signature, row.id.id);

  // 1. The arrows step their value and write it into their field.
  c->arrowsAction = NewControlActionUPP(LittleArrowsControlAction);
  c->arrowsHandler = NewEventHandlerUPP(Handle_PostLittleArrowsClick);
  for (int i : {kCountArrows, kPagesArrows}) {
    ControlRef arrows = padPrintCtrl[i].control;
    if (!arrows) continue;
    // The action runs while the button is held and changes the arrows' value; the value-changed
    // event installed next then copies that value into the field.
    SetControlAction(arrows, c->arrowsAction);
    installOn(arrows, c->arrowsHandler, kEventClassControl, kEventControlValueFieldChanged, c);
  }
  // 2. Digits only, at least one; no more characters than the bound.
  CFCharacterSetRef digits = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, CFSTR("0123456789"));
  LimitInputLengthAndCharacters(padPrintCtrl[kCountField].control, 1, kMaximumNumberOfPads, digits);
  LimitInputLengthAndCharacters(padPrintCtrl[kPagesField].control, 1, kMaximumPagesPerPad, digits);
  if (digits) CFRelease(digits);

  // 3. The logo and the texts.
  if (ControlRef logo = find(c, kPadLogoID)) {
    c->logoHandler = NewEventHandlerUPP(HIImageViewHandler);
    // Only the draw event is taken over; the control is otherwise left to its standard behaviour.
    installOn(logo, c->logoHandler, kEventClassControl, kEventControlDraw, c);
  }
  const struct {
    SInt32 id;
    CFStringRef key;
  } texts[] = {{kPadPadsLabelID, CFSTR("Pads")},
               {kPadCountLabelID, CFSTR("Number of Pads")},
               {kPadPagesLabelID, CFSTR("Pages Per Pad")},
               {kPadBackCoverLabelID, CFSTR("Back Cover")}};
  for (const auto& text : texts) SetLocalizedStaticText(bundle, text.key, find(c, text.id));
  SetLocalizedControlTitle(bundle, CFSTR("PrinterDefault"), find(c, kPadCountDefaultID));
  SetLocalizedControlTitle(bundle, CFSTR("PrinterDefault"), find(c, kPadPagesDefaultID));
  // OK and Cancel carry signatures of their own, so the shorter find, which assumes kPadSignature,
  // would miss them.
  ControlRef ok = find(c->window, kPadOKSignature, kPadOKID);
  ControlRef cancel = find(c->window, kPadCancelSignature, kPadCancelID);
  SetLocalizedControlTitle(bundle, CFSTR("OK"), ok);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel"), cancel);
  ArrangeOKCancelPair(ok, cancel);
  SetLocalizedWindowTitle(bundle, CFSTR("Pad Printing"), c->window);

  // 4. The popups.
  SetupPadsComboBoxItems(c);
  SetupBackCobverComboBoxItems(c);

  // 5. The back cover's summary and stock menu.
  ControlRef summary = find(c, kPadSummaryID);
  if (summary) SetupTextViewControl(summary, 10);
  c->stockMenuButton = find(c, kPadStockButtonID);
  // The menu data sits in the dialog's context, which lives on the stack of RunModalPadPrintDialog
  // until the menu has been finalized.
  c->stockMenuData.bundle = bundle;
  c->stockMenuData.stock = p.padBackCoverStock;
  c->stockMenuData.dialogMode = kDialogModeEdit;
  c->stockMenuData.jobContext = 4;
  c->stockMenuData.summaryView = summary;
  OSStatus status = InitializePadPrintMenuButton(c->stockMenuButton, &c->stockMenuData);
  // Set before the status is tested, so a failed set-up of the menu is finalized as well.
  c->stockMenuInitialized = true;
  if (status != noErr) return status;
  ShowPadPrintSummary(bundle, summary, p.padBackCoverStock, 0);

  // 6. The check boxes and the window's commands. The boxes follow the
  // click after it has toggled them.
  c->countDefaultHandler = NewEventHandlerUPP(checkNoPadCheckBoxHitTestHandler);
  c->pagesDefaultHandler = NewEventHandlerUPP(checkPagesPadCheckBoxHitTestHandler);
  installOn(find(c, kPadCountDefaultID), c->countDefaultHandler, kEventClassControl, kEventControlHit, c);
  installOn(find(c, kPadPagesDefaultID), c->pagesDefaultHandler, kEventClassControl, kEventControlHit, c);
  c->windowHandler = NewEventHandlerUPP(PadPrintWindowEventHandlerUPP);
  static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
  // One handler receives the commands of both buttons and both popups, since their command events
  // pass up to the window.
  status = InstallWindowEventHandler(c->window, c->windowHandler, 1, kCommands, c, nullptr);
  if (status != noErr) return status;

  // 7, 8.
  if (!p.padsEnabled) ToggleAllPadUIControls(c, kPadControlsOff);
  SetValuesToUI(c);
  return noErr;
}

// Applies popup choices to the working copy as they are made, but leaves the counts and the
// cover's index to ReadUIValues. Each path answers eventNotHandledErr, so standard handling goes
// on after the command has been acted on.
OSStatus PadPrintWindowEventHandlerUPP(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<Context*>(userData);
  UInt32 command = 0;
  if (!c || !ReadCommandID(event, &command)) return eventNotHandledErr;
  _PadPrintCreationParam& p = *c->params;
  switch (command) {
    case kPadHelpCommand:
      DisplayHelp(p.bundle, kPadHelpPage, nullptr);
      break;
    case kPadPrinterDefaultCoverCommand:
      // Only the text changes here; the cover's index is read from the popup on OK.
      setBackCoverText(&p, kPadBackCoverPrinterDefaultText);
      setEnabled(c->stockMenuButton, false);
      break;
    case kPadNoBackCoverCommand:
      setBackCoverText(&p, kPadBackCoverNoneText);
      setEnabled(c->stockMenuButton, false);
      break;
    case kPadBlankBackCoverCommand:
      setBackCoverText(&p, kPadBackCoverBlankText);
      // The one cover choice that needs a stock, hence the one that enables the stock button.
      setEnabled(c->stockMenuButton, true);
      break;
    case kPadDisableCommand:
      p.padsEnabled = false;
      p.padPopupState = kPadPopupDisabled;
      ToggleAllPadUIControls(c, kPadControlsOff);
      break;
    case kPadEnableCommand:
      p.padsEnabled = true;
      p.padPopupState = kPadPopupEnabled;
      ToggleAllPadUIControls(c, kPadControlsOn);
      break;
    case kPadOKCommand:
      // A refused count has already shown its alert, and the dialog stays open for another try.
      if (ReadUIValues(c)) {
        // Set before the loop is told to end, because the run function tells OK from Cancel by
        // this flag alone.
        c->confirmed = true;
        QuitAppModalLoopForWindow(c->window);
      }
      break;
    case kPadCancelCommand:
      // The run function gives the record back as it was handed in.
      QuitAppModalLoopForWindow(c->window);
      break;
    default:
      break;
  }
  return eventNotHandledErr;
}

OSStatus checkNoPadCheckBoxHitTestHandler(EventHandlerCallRef, EventRef event, void*) {
  ControlRef box = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof box, nullptr, &box);
  if (box) followCheckBox(box, padPrintCtrl[kCountField].control, padPrintCtrl[kCountArrows].control);
  // Reported as not handled so that the click goes on to any other handler, the window's included.
  return eventNotHandledErr;
}

OSStatus checkPagesPadCheckBoxHitTestHandler(EventHandlerCallRef, EventRef event, void*) {
  ControlRef box = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof box, nullptr, &box);
  if (box) followCheckBox(box, padPrintCtrl[kPagesField].control, padPrintCtrl[kPagesArrows].control);
  return eventNotHandledErr;
}

// Changes only the control's value; writing the number into the field is left to
// Handle_PostLittleArrowsClick.
void LittleArrowsControlAction(ControlRef arrows, ControlPartCode part) {
  if (!arrows) return;
  SInt32 step = 1;
  if (GetControlData(arrows, kControlEntireControl, kControlLittleArrowsIncrementValueTag, sizeof step, &step,
                     nullptr) != noErr)
    step = 1;
  // Widened to 64 bits so that a step from INT32_MAX is held there and does not overflow; stepping
  // down is held at INT32_MIN in the same way.
  const SInt64 value = GetControl32BitValue(arrows);
  if (part == kControlUpButtonPart)
    SetControl32BitValue(arrows, static_cast<SInt32>(std::min<SInt64>(value + step, INT32_MAX)));
  else if (part == kControlDownButtonPart)
    SetControl32BitValue(arrows, static_cast<SInt32>(std::max<SInt64>(value - step, INT32_MIN)));
}

OSStatus Handle_PostLittleArrowsClick(EventHandlerCallRef, EventRef event, void*) {
  ControlRef arrows = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof arrows, nullptr, &arrows);
  if (!arrows) return eventNotHandledErr;
  // Arrows that are in neither row give a NULL field, which setFieldNumber passes over.
  ControlRef field = arrows == padPrintCtrl[kCountArrows].control   ? padPrintCtrl[kCountField].control
                     : arrows == padPrintCtrl[kPagesArrows].control ? padPrintCtrl[kPagesField].control
                                                                    : nullptr;
  setFieldNumber(field, GetControl32BitValue(arrows));
  return eventNotHandledErr;
}

OSStatus HIImageViewHandler(EventHandlerCallRef, EventRef event, void*) {
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  if (!control || GetEventKind(event) != kEventControlDraw) return eventNotHandledErr;
  DrawImage(kPadLogoPicture, control, false);
  // Answering noErr ends the event here, so the control's own drawing does not paint over the
  // picture.
  return noErr;
}

// The result tells whether the dialog could be opened, not which button ended it: Cancel answers
// noErr too, and leaves the caller's record as it was.
OSStatus RunModalPadPrintDialog(_PadPrintCreationParam* params) {
  if (!params) return paramErr;
  WindowRef window = nullptr;
  OSStatus status = CreateStockDialogWindow(params->bundle, kPadPrintNib, kPadPrintWindow, "RunModalPadPrintDialog",
                                            &window);
  if (status != noErr) return status;

  // The dialog works on a copy; the stock menu edits the stock in place,
  // so the stock as it was is kept for Cancel.
  _PadPrintCreationParam working = *params;
  // Copying the record copies only the pointer, so the working copy takes a reference of its own,
  // which setBackCoverText may release without touching the caller's.
  if (working.backCoverText) CFRetain(working.backCoverText);
  // A full duplicate, because the working copy still points to the caller's stock object.
  Stock* savedStock = params->padBackCoverStock ? new Stock(*params->padBackCoverStock) : nullptr;

  // Zero-filled, so after an early failure the clean-up can tell what was created from what was
  // not.
  Context c{};
  c.params = &working;
  c.window = window;
  status = InitializePadPrintDialog(&c);
  if (status == noErr) {
    RepositionWindow(window, nullptr, kWindowCenterOnMainScreen);
    ShowWindow(window);
    RunAppModalLoopForWindow(window);
  }
  const bool confirmed = status == noErr && c.confirmed;
  // The window goes before the UPPs, since its handlers would otherwise still refer to them.
  DisposeWindow(window);
  if (c.stockMenuInitialized) FinalizeStockMenuButton(c.stockMenuButton, &c.stockMenuData);
  for (EventHandlerUPP upp : {c.windowHandler, c.countDefaultHandler, c.pagesDefaultHandler, c.arrowsHandler,
                              c.logoHandler})
    if (upp) DisposeEventHandlerUPP(upp);
  if (c.arrowsAction) DisposeControlActionUPP(c.arrowsAction);
  // The controls went with the window, so the shared table must not keep references to them.
  for (_PadPrintControl& row : padPrintCtrl) row.control = nullptr;

  if (confirmed) {
    // The caller's old text is released and the working copy's reference moves into the record
    // with the assignment, so no retain is needed.
    if (params->backCoverText) CFRelease(params->backCoverText);
    *params = working;
  } else {
    if (working.backCoverText) CFRelease(working.backCoverText);
    // The old contents are copied back into the same object, so pointers to the stock held
    // elsewhere stay valid.
    if (savedStock && params->padBackCoverStock) *params->padBackCoverStock = *savedStock;
  }
  delete savedStock;
  return status;
}
