/*
 * Runs a small app-modal window around one text field and reports which button ended it and what
 * was typed. The run function keeps the dialog's state in a local struct and passes its address to
 * the window handler, which turns commands into a result and length events into the state of the
 * OK button. A command stores its result before it quits the modal loop. The run function then
 * picks up that result and copies the text while the window still exists.
 */
#include "services/CustomValueDialog.h"

#include "services/InputLimits.h"
#include "services/Help.h"

namespace {

// The dialog's context, handed to its handler.
struct CustomValueDialog {
  CFBundleRef bundle = nullptr;
  WindowRef window = nullptr;
  ControlRef okButton = nullptr;
  // Starts as Cancel, so a loop that ends without an OK command counts as cancelled.
  short result = 2;
};

constexpr ControlID kOKButtonID = {'VPDE', 4};

// Help returns without quitting the loop, so the dialog stays open. Unknown commands are reported
// as not handled so that other handlers can have them.
OSStatus handleCommand(CustomValueDialog* dialog, UInt32 commandID) {
  switch (commandID) {
    case kHICommandOK:
      dialog->result = 1;
      QuitAppModalLoopForWindow(dialog->window);
      return noErr;
    case kHICommandCancel:
      dialog->result = 2;
      QuitAppModalLoopForWindow(dialog->window);
      return noErr;
    case kCustomValueHelpCommand:
      DisplayHelp(dialog->bundle, CFSTR("image_options/db_custom_color_d.htm"), nullptr);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

void enableOK(CustomValueDialog* dialog, bool enabled) {
  if (!dialog->okButton) return;
  if (enabled)
    EnableControl(dialog->okButton);
  else
    DisableControl(dialog->okButton);
}

}  // namespace

OSStatus CustomValueEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* dialog = static_cast<CustomValueDialog*>(userData);
  const UInt32 cls = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (cls == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    return handleCommand(dialog, command.commandID);
  }
  // Of the three length events registered, only kEventInputLongEnough enables OK; too short and
  // empty both disable it.
  if (cls == kEventClassInputLimit) {
    enableOK(dialog, kind == kEventInputLongEnough);
    return noErr;
  }
  return eventNotHandledErr;
}

OSStatus RunModalCustomValueDialog(CFBundleRef bundle, long minLength, long maxLength, CFStringRef* value,
                                   short* result) {
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, CFSTR("Utilities"), &nib);
  if (status != noErr) return status;
  CustomValueDialog dialog;
  dialog.bundle = bundle;
  status = CreateWindowFromNib(nib, CFSTR("CustomValue"), &dialog.window);
  // Released before the status check, so the nib reference is freed whether or not the window was
  // made.
  DisposeNibReference(nib);
  if (status != noErr) return status;

  const ControlID fieldID = {kCustomValueFieldSignature, kCustomValueFieldID};
  ControlRef field = nullptr;
  GetControlByID(dialog.window, &fieldID, &field);
  GetControlByID(dialog.window, &kOKButtonID, &dialog.okButton);
  if (field) {
    LimitInputLengthAndCharacters(field, minLength, maxLength, nullptr);
    if (value && *value)
      SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof(CFStringRef), value);
    CFIndex length = 0;
    if (CFStringRef text = CopyFieldText(field)) {
      length = CFStringGetLength(text);
      CFRelease(text);
    }
    // Sets the button by hand because the handler for length events is installed only afterwards.
    // Empty text never enables OK, even with a minimum of 0: that minimum is raised to 1. With a
    // minimum of 3, a preset of "ab" leaves OK disabled and "abc" enables it.
    enableOK(&dialog, length > 0 && length >= (minLength < 1 ? 1 : minLength));
  }

  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                          {kEventClassInputLimit, kEventInputLongEnough},
                                          {kEventClassInputLimit, kEventInputTooShort},
                                          {kEventClassInputLimit, kEventInputEmpty}};
  status = InstallWindowEventHandler(dialog.window, NewEventHandlerUPP(CustomValueEventHandler),
                                     GetEventTypeCount(kEvents), kEvents, &dialog, nullptr);
  if (status == noErr) {
    ShowWindow(dialog.window);
    if (field) SetKeyboardFocus(dialog.window, field, kControlFocusNextPart);
    RunAppModalLoopForWindow(dialog.window);
  }

  // The preset has been used by now. The incoming string is not released here, so a caller that
  // owns it must keep its own reference.
  if (value) *value = nullptr;
  // Has to run before DisposeWindow, which destroys the field along with the window.
  if (status == noErr && dialog.result == 1 && value && field) *value = CopyFieldText(field);
  if (result) *result = status == noErr ? dialog.result : 2;
  DisposeWindow(dialog.window);
  return status;
}
