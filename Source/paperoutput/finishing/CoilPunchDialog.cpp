// The coil punch dialog.
//
// No process-wide state.
#include "paperoutput/finishing/CoilPunchDialog.h"

#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/finishing/FinishingWindow.h"
#include "paperoutput/finishing/PaperSizeSupport.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"

namespace {

// Asks for the edge to be coil punched, once the current paper has been accepted. The run function
// refuses other papers with an alert before it opens a window, then restores an earlier choice and
// runs a modal loop. Its two handlers share a finishing context on its stack: one keeps the two
// radios exclusive and OK in step with them, the other draws the edge pictures. The panel's
// context is written only after the loop, when the run was confirmed and an edge is on.
#define kCoilPunchWindow CFSTR("CoilPunch")
#define kCoilPunchHelpPage CFSTR("paper_output/finishing/db_coil_punch_d.htm")
#define kCoilPunchSizes CFSTR("A4 and Letter.")

// The edge's radio button that is on, or NULL.
ControlRef chosenRadio(const _FinishingContext* c) {
  // The radios are tried in index order, so the left or top one would win if both were on.
  for (ControlRef radio : c->coilRadios)
    if (radio && GetControl32BitValue(radio)) return radio;
  return nullptr;
}

// OK is enabled only while an edge is chosen. It has to be called after each change to the radios,
// and once before the window is shown.
void updateOK(const _FinishingContext* c) {
  if (!c->okButton) return;
  if (chosenRadio(c))
    EnableControl(c->okButton);
  else
    DisableControl(c->okButton);
}

// The caution alert of a refused paper; waits for it to be dismissed.
void refusePaper(CFBundleRef bundle) {
  ShowFinishingPaperSizeAlert(bundle, CFSTR("CoilPunchPaperSizeError"), CFSTR("CoilPunchPaperSizeErrorDetailedError"),
                              kCoilPunchSizes);
}

}  // namespace

OSStatus finishingCoilEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    ControlRef hit = FinishingEventControl(event);
    // The radios are separate controls, so a hit on one clears the other here. Both have to be
    // settled before updateOK reads them.
    if (hit == c->coilRadios[0] && c->coilRadios[1]) SetControl32BitValue(c->coilRadios[1], 0);
    if (hit == c->coilRadios[1] && c->coilRadios[0]) SetControl32BitValue(c->coilRadios[0], 0);
    updateOK(c);
    return eventNotHandledErr;
  }
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  switch (FinishingEventCommand(event)) {
    case kFinishingOKCommand:
      // The command can arrive from the keyboard too, so the edge is checked here as well as
      // through the button's state. Answering noErr ends the command and leaves the dialog open.
      if (!chosenRadio(c)) return noErr;  // no edge yet: Return does nothing either
      FinishingDialogEnd(c, true);
      return noErr;
    case kFinishingCancelCommand: FinishingDialogEnd(c, false); return noErr;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kCoilPunchHelpPage); return noErr;
    default: return eventNotHandledErr;
  }
}

// Draws one of the two edge panes, told apart by comparing control references. A hidden pane or
// another control is passed on undrawn.
OSStatus CoilPunchFinisherHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  ControlRef pane = FinishingEventControl(event);
  if (!c || !pane || !IsControlVisible(pane)) return eventNotHandledErr;
  CFStringRef coil = pane == c->coilImagePanes[0]   ? CFSTR("CoilPunch_LT.gif")
                     : pane == c->coilImagePanes[1] ? CFSTR("CoilPunch_RB.gif")
                                                    : nullptr;
  if (!coil) return eventNotHandledErr;
  // The base picture goes first and the coil over it; in the other order the base would be drawn
  // on top of the coil.
  DrawImage(CFSTR("image.gif"), pane, false);
  DrawImage(coil, pane, true);
  return noErr;
}

OSStatus RunModalCoilPunchFinishingDialog(_PaperOutputContext* p) {
  if (!p) return paramErr;
  CFStringRef paperName = CopyCurrentPaperName();
  const bool accepted = IsCoilPunchPaperName(paperName);
  // CFRelease must not be given NULL, so a missing name is skipped.
  if (paperName) CFRelease(paperName);
  if (!accepted) {
    refusePaper(p->bundle);
    // A result of its own lets the caller tell a refused paper from a cancelled dialog, which
    // answers userCanceledErr.
    return kCoilPunchPaperRefused;
  }

  _FinishingContext c{};
  c.bundle = p->bundle;
  OSStatus status = CreateFinishingNibWindow(c.bundle, kCoilPunchWindow, &c.window);
  if (status != noErr) return status;

  SetLocalizedWindowTitle(c.bundle, CFSTR("CoilPunchWindow"), c.window);
  c.coilImagePanes[0] = FinishingControl(c.window, kFinishingSignature, kCoilLeftPaneID);
  c.coilRadios[0] = FinishingControl(c.window, kFinishingSignature, kCoilLeftRadioID);
  c.coilImagePanes[1] = FinishingControl(c.window, kFinishingSignature, kCoilRightPaneID);
  c.coilRadios[1] = FinishingControl(c.window, kFinishingSignature, kCoilRightRadioID);
  c.cancelButton = FinishingControl(c.window, kFinishingSignature, kCoilCancelButtonID);
  c.okButton = FinishingControl(c.window, kFinishingSignature, kCoilOKButtonID);
  SetLocalizedControlTitle(c.bundle, CFSTR("Portait Left or Landscape Top"), c.coilRadios[0]);
  SetLocalizedControlTitle(c.bundle, CFSTR("Portait Right or Landscape Bottom"), c.coilRadios[1]);
  SetLocalizedControlTitle(c.bundle, CFSTR("Cancel"), c.cancelButton);
  SetLocalizedControlTitle(c.bundle, CFSTR("OK"), c.okButton);

  // The saved edge is restored only if coil punch is the current finishing option. A value that is
  // neither edge leaves both radios as the nib set them.
  if (p->FinishingOptions == kFinishingCoilPunch) {
    const bool left = p->FinishingCoilPunchValue == kCoilPunchLeftOrTop;
    const bool right = p->FinishingCoilPunchValue == kCoilPunchRightOrBottom;
    if ((left || right) && c.coilRadios[0] && c.coilRadios[1]) {
      SetControl32BitValue(c.coilRadios[0], left);
      SetControl32BitValue(c.coilRadios[1], right);
    }
  }
  updateOK(&c);

  EventHandlerUPP windowUPP = NewEventHandlerUPP(finishingCoilEventHandler);
  EventHandlerUPP paneUPP = NewEventHandlerUPP(CoilPunchFinisherHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  status = InstallWindowEventHandler(c.window, windowUPP, GetEventTypeCount(kWindowEvents), kWindowEvents, &c, nullptr);
  // The first failing installation stops the rest. The window is then never shown, but the
  // disposal below still runs.
  for (ControlRef pane : c.coilImagePanes)
    if (status == noErr && pane) status = InstallControlEventHandler(pane, paneUPP, 1, kDrawEvents, &c, nullptr);

  bool confirmed = false;
  if (status == noErr) {
    ShowWindow(c.window);
    // The run counts as cancelled until OK is handled, so a loop that ends in some other way
    // changes nothing.
    c.cancelled = true;
    RunAppModalLoopForWindow(c.window);
    if (!c.cancelled) {
      // The edge is read while the window and its radios still exist. Option and edge are written
      // together, so the panel never gets one without the other.
      if (ControlRef radio = chosenRadio(&c)) {
        p->FinishingOptions = kFinishingCoilPunch;
        p->FinishingCoilPunchValue = radio == c.coilRadios[0] ? kCoilPunchLeftOrTop : kCoilPunchRightOrBottom;
        confirmed = true;
      }
    }
  }
  // The window is disposed of before the UPPs because its handlers still refer to them.
  DisposeWindow(c.window);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(paneUPP);
  // An installation error takes precedence; otherwise noErr means that the panel's context was
  // written, and userCanceledErr that it was left unchanged.
  if (status != noErr) return status;
  return confirmed ? noErr : userCanceledErr;
}
