// The custom finishing dialog.
//
// No process-wide state.
#include "paperoutput/finishing/CustomFinishingDialog.h"
#include "paperoutput/finishing/FinishingWindow.h"

#include "paperoutput/PaperOutputContext.h"
#include "services/ImageImportManager.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"

namespace {

// Runs a modal window with one text field and, on OK, hands the typed string to the panel context.
// RunModalCustomFinishingDialog builds the window from the nib and passes the address of a
// _FinishingContext on its own stack to the window and text handlers. Typing goes through the text
// handler, which has updateOK set the OK button from the field's content, and the window handler
// ends the loop through FinishingDialogEnd. The panel context is written only after the loop has
// returned with cancelled false.
#define kCustomWindow CFSTR("Custom")
#define kCustomHelpPage CFSTR("paper_output/finishing/db_custom_finishing_d.htm")
#define kCustomImage CFSTR("ProductionFinishing_Custom.gif")

// The copied text belongs to this function and is released before the button is touched. A null
// copy counts as empty, while a single space has length 1 and enables OK.
void updateOK(const _FinishingContext* c) {
  if (!c->okButton) return;
  CFStringRef text = CopyFieldText(c->customTextField);
  const bool filled = text && CFStringGetLength(text) > 0;
  if (text) CFRelease(text);
  if (filled)
    EnableControl(c->okButton);
  else
    DisableControl(c->okButton);
}

}  // namespace

OSStatus finishingCustomEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c || GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  switch (FinishingEventCommand(event)) {
    case kFinishingOKCommand:
      // Answering noErr marks the command as handled, so it goes no further and the loop keeps
      // running.
      if (c->okButton && !IsControlEnabled(c->okButton)) return noErr;  // nothing typed: Return does nothing
      FinishingDialogEnd(c, true);
      return noErr;
    case kFinishingCancelCommand: FinishingDialogEnd(c, false); return noErr;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kCustomHelpPage); return noErr;
    default: return eventNotHandledErr;
  }
}

OSStatus CustomHandler(EventHandlerCallRef, EventRef event, void*) {
  ControlRef pane = FinishingEventControl(event);
  if (!pane) return eventNotHandledErr;
  DrawImage(kCustomImage, pane, false);
  return noErr;
}

// The rest of the handler chain runs first, because updateOK reads the field itself. Checked
// before the call, the first letter typed into an empty field would still leave OK disabled. The
// chain's status is passed back unchanged.
OSStatus CustomFinishingTextInputEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData) {
  OSStatus status = CallNextEventHandler(nextHandler, event);
  if (auto* c = static_cast<_FinishingContext*>(userData)) updateOK(c);
  return status;
}

OSStatus RunModalCustomFinishingDialog(_PaperOutputContext* p) {
  if (!p) return paramErr;
  _FinishingContext c{};
  c.bundle = p->bundle;
  OSStatus status = CreateFinishingNibWindow(c.bundle, kCustomWindow, &c.window);
  if (status != noErr) return status;

  SetLocalizedWindowTitle(c.bundle, CFSTR("Custom Finishing Title"), c.window);
  c.customImagePane = FinishingControl(c.window, kFinishingSignature, kCustomImagePaneID);
  c.customTextField = FinishingControl(c.window, kFinishingSignature, kCustomTextFieldID);
  ControlRef label = FinishingControl(c.window, kFinishingSignature, kCustomLabelID);
  c.okButton = FinishingControl(c.window, kFinishingSignature, kCustomOKButtonID);
  c.cancelButton = FinishingControl(c.window, kFinishingSignature, kCustomCancelButtonID);
  SetLocalizedStaticText(c.bundle, CFSTR("Finishing Label"), label);
  SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepRight, nullptr, nullptr);
  SetLocalizedControlTitle(c.bundle, CFSTR("OK"), c.okButton);
  SetLocalizedControlTitle(c.bundle, CFSTR("Cancel"), c.cancelButton);
  FitFinishingButtons(c.okButton, c.cancelButton);

  EventHandlerUPP windowUPP = NewEventHandlerUPP(finishingCustomEventHandler);
  EventHandlerUPP paneUPP = NewEventHandlerUPP(CustomHandler);
  EventHandlerUPP textUPP = NewEventHandlerUPP(CustomFinishingTextInputEventHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  static const EventTypeSpec kTextEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
  if (c.customTextField) {
    LimitInputLengthAndCharacters(c.customTextField, 0, kCustomFinishingMaxLength, nullptr);
    // Installed after the limit, so it runs first and hands the key on.
    InstallControlEventHandler(c.customTextField, textUPP, 1, kTextEvents, &c, nullptr);
  }
  // No key has arrived yet, so OK's first state has to be set here from what the field holds.
  updateOK(&c);
  status = InstallWindowEventHandler(c.window, windowUPP, GetEventTypeCount(kWindowEvents), kWindowEvents, &c, nullptr);
  if (status == noErr && c.customImagePane)
    status = InstallControlEventHandler(c.customImagePane, paneUPP, 1, kDrawEvents, &c, nullptr);

  if (status == noErr) {
    ShowWindow(c.window);
    if (c.customTextField) SetKeyboardFocus(c.window, c.customTextField, kControlFocusNextPart);
    // Set before the loop, so that an end by anything other than OK counts as Cancel.
    c.cancelled = true;
    RunAppModalLoopForWindow(c.window);
    if (!c.cancelled) {
      if (CFStringRef text = CopyFieldText(c.customTextField)) {
        // The copied string passes to the panel context, which is why it is not released here, and
        // the string it replaces is. If no text can be copied, both fields keep their old values.
        if (p->FinishingCustom) CFRelease(p->FinishingCustom);
        p->FinishingCustom = text;
        p->FinishingOptions = kFinishingCustom;
      }
    }
  }
  // The window goes first, since its handlers still refer to the UPPs and to c.
  DisposeWindow(c.window);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(paneUPP);
  DisposeEventHandlerUPP(textUPP);
  return status;
}
