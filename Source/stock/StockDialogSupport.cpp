// The stock dialogs' shared pieces.
#include "stock/StockDialogSupport.h"

#include <cstdio>
#include <vector>

#include "services/Help.h"
#include "services/LocalizedText.h"
#include "services/ImageImportManager.h"
#include "services/SpinControl.h"
#include "services/ViewLayout.h"

// Carries a stock dialog from nib to disposal over the Carbon Control, Event and Window Managers.
// A caller makes the window, looks up and binds its controls, then hands the set-up status to
// RunStockDialog, which blocks in the modal loop. During that loop the window's handler reads
// commands through CommandOfEvent and leaves the loop through EndStockDialog, after which
// DisposeStockDialog releases the window and the callbacks. The functions keep no state between
// calls: results go through the caller's pointers, and the spin value lives in the arrows control.
OSStatus CreateStockDialogWindow(CFBundleRef bundle, CFStringRef nibName, CFStringRef windowName, const char* caller,
                                 WindowRef* window) {
  *window = nullptr;
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, nibName, &nib);
  if (status != noErr) {
    std::fprintf(stderr, "%s: CreateNibReferenceWithCFBundle() failed (%d)\n", caller, static_cast<int>(status));
    return status;
  }
  status = CreateWindowFromNib(nib, windowName, window);
  // The window doesn't depend on the nib reference once made, so the reference goes before the
  // status check and both outcomes release it.
  DisposeNibReference(nib);
  if (status != noErr) {
    std::fprintf(stderr, "%s: CreateWindowFromNib() failed (%d)\n", caller, static_cast<int>(status));
    *window = nullptr;
  }
  return status;
}

ControlRef StockDialogControl(WindowRef window, SInt32 id) {
  const ControlID controlID = {kStockDialogSignature, id};
  ControlRef control = nullptr;
  if (GetControlByID(window, &controlID, &control) != noErr) return nullptr;
  return control;
}

ControlRef FindControlInView(ControlRef view, SInt32 id) {
  const HIViewID viewID = {kStockDialogSignature, id};
  HIViewRef found = NULL;
  if (!view || HIViewFindByID(view, viewID, &found) != noErr) return NULL;
  return found;
}

MenuRef PopupMenuOf(ControlRef popup) {
  MenuRef menu = NULL;
  if (!popup ||
      GetControlData(popup, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu, NULL) != noErr)
    return NULL;
  return menu;
}

bool CommandOfEvent(EventRef event, HICommandExtended* command) {
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess) return false;
  *command = HICommandExtended{};
  return GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof *command, NULL, command) ==
         noErr;
}

ControlRef ControlOfEvent(EventRef event) {
  ControlRef control = NULL;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
  return control;
}

// On false *commandID is left as it was, so a caller must test the answer before using it.
bool ReadCommandID(EventRef event, UInt32* commandID) {
  HICommandExtended command;
  if (!CommandOfEvent(event, &command)) return false;
  *commandID = command.commandID;
  return true;
}

void EndStockDialog(WindowRef window, short* result, short value) {
  *result = value;
  QuitAppModalLoopForWindow(window);
}

// OK is not handled here: it returns false like an unknown command, leaving the caller to store
// its edits before it ends the loop.
bool HandleCancelOrHelp(UInt32 command, WindowRef window, short* result, CFBundleRef bundle, CFStringRef helpPage) {
  if (command == kStockDialogCancelCommand) {
    EndStockDialog(window, result, kStockDialogCancel);
    return true;
  }
  if (command == kStockDialogHelpCommand && helpPage) {
    DisplayHelp(bundle, helpPage, nullptr);
    return true;
  }
  return false;
}

// Returns only when a handler quits the loop. After a failed set-up the window is never shown and
// no result is written, so the caller's result keeps its earlier value.
void RunStockDialog(WindowRef window, OSStatus setUpStatus, const char* caller) {
  if (setUpStatus != noErr) {
    std::fprintf(stderr, "%s: the dialog could not be set up (%d)\n", caller, static_cast<int>(setUpStatus));
    return;
  }
  ShowWindow(window);
  RunAppModalLoopForWindow(window);
}

// The window goes first because disposing of it can still send events to the installed handlers,
// whose UPPs must be valid until then.
void DisposeStockDialog(WindowRef window, std::initializer_list<EventHandlerUPP> handlers, ControlActionUPP action) {
  if (window) DisposeWindow(window);
  for (EventHandlerUPP handler : handlers)
    if (handler) DisposeEventHandlerUPP(handler);
  if (action) DisposeControlActionUPP(action);
}

void SetControlEnabled(ControlRef control, bool enabled) {
  if (!control) return;
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
}

void ArrangeOKCancelPair(ControlRef okButton, ControlRef cancelButton) {
  if (!okButton || !cancelButton) return;
  Rect ok{}, cancel{};
  GetControlBounds(okButton, &ok);
  GetControlBounds(cancelButton, &cancel);
  // The gap has to be measured before either button is resized. With OK spanning 300 to 370 and
  // Cancel ending at 288 it is 12. If OK grows to 90 wide its left edge moves to 280, so a Cancel
  // 80 wide ends at 268 and starts at 188.
  const SInt16 spacing = static_cast<SInt16>(ok.left - cancel.right);
  SetControlBestRect(okButton, kBestRectKeepRight | kBestRectKeepTop, nullptr, nullptr);
  GetControlBounds(okButton, &ok);
  SetControlBestRect(cancelButton, kBestRectKeepRight | kBestRectKeepTop, nullptr, nullptr);
  GetControlBounds(cancelButton, &cancel);
  const SInt16 width = static_cast<SInt16>(cancel.right - cancel.left);
  cancel.right = static_cast<SInt16>(ok.left - spacing);
  cancel.left = static_cast<SInt16>(cancel.right - width);
  SetControlBounds(cancelButton, &cancel);
}

void FitLabelsKeepingLeft(std::initializer_list<ControlRef> labels) {
  for (ControlRef label : labels) SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepTop, nullptr, nullptr);
}

OSStatus BindSpinField(ControlRef field, ControlRef arrows, EventHandlerUPP textHandler, ControlActionUPP action,
                       SInt32 minimum, SInt32 maximum, SInt32 value) {
  if (!field || !arrows) return paramErr;
  static const EventTypeSpec kTextInput[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
  // The field itself is the handler's user data. A failed installation doesn't stop the steps
  // below; its status is answered at the end.
  const OSStatus status =
      InstallControlEventHandler(field, textHandler, GetEventTypeCount(kTextInput), kTextInput, field, nullptr);
  SetControlAction(arrows, action);
  // The limits are set before the value, so that the value meets its own range and not the one the
  // arrows had before.
  SetControl32BitMinimum(arrows, minimum);
  SetControl32BitMaximum(arrows, maximum);
  SetSpinControlValue(arrows, value, 0);
  return status;
}

// The arrows hold the value that counts, so text typed in the field is replaced by their number.
void RewriteSpinField(ControlRef arrows) {
  if (arrows) SetSpinControlValue(arrows, GetControl32BitValue(arrows), 0);
}

OSStatus ShowPictureInControl(ControlRef control, CFStringRef fileName) {
  if (!control || !fileName) return paramErr;
  std::vector<UniChar> chars(static_cast<size_t>(CFStringGetLength(fileName)));
  CFStringGetCharacters(fileName, CFRangeMake(0, static_cast<CFIndex>(chars.size())), chars.data());
  // The property holds bare UTF-16 units without a terminator, so its size gives the length: a
  // name of 8 characters takes 16 bytes.
  const OSStatus status = SetControlProperty(control, kImageImportPropertyCreator, kImageImportFileNameTag,
                                             chars.size() * sizeof(UniChar), chars.data());
  if (status != noErr) return status;
  return InitializeIcon(control);
}

void ShowNoPopupItem(ControlRef popup) {
  if (!popup) return;
  // Menu items count from 1, so 0 selects none. The minimum must drop first, as the Control
  // Manager pins a value below it.
  SetControl32BitMinimum(popup, 0);
  SetControl32BitValue(popup, 0);
}

bool RunStockCautionAlert(CFBundleRef bundle, CFStringRef message, CFStringRef defaultKey, CFStringRef cancelKey,
                          const char* caller) {
  CFStringRef defaultText = CopyLocalizedFormattedString(bundle, defaultKey);
  CFStringRef cancelText = cancelKey ? CopyLocalizedFormattedString(bundle, cancelKey) : nullptr;
  AlertStdCFStringAlertParamRec param{};
  GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
  param.movable = true;
  param.defaultText = defaultText;
  param.cancelText = cancelText;
  param.defaultButton = kAlertStdAlertOKButton;
  // With no cancel text the one button serves both roles, so dismissing the alert from the
  // keyboard also answers true.
  param.cancelButton = cancelKey ? kAlertStdAlertCancelButton : kAlertStdAlertOKButton;
  DialogRef alert = nullptr;
  // Starts as Cancel so that an alert that never ran cannot pass for a confirmation.
  DialogItemIndex hit = kAlertStdAlertCancelButton;
  OSStatus status = CreateStandardAlert(kAlertCautionAlert, message, nullptr, &param, &alert);
  if (status == noErr) status = RunStandardAlert(alert, nullptr, &hit);
  if (status != noErr) std::fprintf(stderr, "%s: the alert failed (%d)\n", caller, static_cast<int>(status));
  // The parameter record only borrows these strings, so they are released once the alert has
  // finished.
  for (CFStringRef text : {defaultText, cancelText})
    if (text) CFRelease(text);
  return status == noErr && hit == kAlertStdAlertOKButton;
}

bool ConfirmReplacingNamedPaper(CFBundleRef bundle, CFStringRef name, const char* caller) {
  CFStringRef message = CopyLocalizedFormattedString(bundle, CFSTR("Replace Named Paper Message"), name);
  // If the localized message can't be made, the bare paper name is shown instead. A failed alert
  // counts as a refusal, so nothing is replaced without an answer.
  const bool replace = RunStockCautionAlert(bundle, message ? message : name, CFSTR("Replace"), CFSTR("Cancel"), caller);
  if (message) CFRelease(message);
  return replace;
}
