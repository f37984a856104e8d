// The delayed print dialog (see DelayedPrintDialog.h).
//
// Process-wide state: none.
#include "paperoutput/DelayedPrintDialog.h"

#include <cstdio>

#include "paperoutput/PaperOutputContext.h"
#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"

namespace {

// Asks for a time of day in an app-modal clock dialog and turns it into the next moment at which
// that time comes round. RunModalDelayedPrintSetup makes the window and the handler UPP,
// InitializeDelayedPrintSetup fills the clock from the caller's time and installs the handlers,
// and DelayedPrintEventHandler records OK or Cancel in the context and ends the loop. Only after
// OK is the clock read back and combined with the current date. The UPP must exist before the
// set-up step, which installs it.
ControlRef controlByID(WindowRef window, SInt32 id) {
  const ControlID controlID = {kDelayedPrintSignature, id};
  ControlRef control = nullptr;
  GetControlByID(window, &controlID, &control);
  return control;
}

}  // namespace

LongDateTime DelayedPrintTimeForTimeOfDay(const LongDateRec& chosen, LongDateTime now) {
  LongDateRec today;
  LongSecondsToDate(&now, &today);
  // The time of day comes from the clock and the date from now, so whatever date the clock control
  // carries has no effect.
  LongDateRec moment = chosen;
  moment.ld.era = today.ld.era;
  moment.ld.year = today.ld.year;
  moment.ld.month = today.ld.month;
  moment.ld.day = today.ld.day;
  LongDateTime time = 0;
  LongDateToSeconds(&moment, &time);
  // At 15:00, a choice of 16:00 stays today, while 14:30 is already past and goes through
  // SameTimeNextLocalDay. A time exactly equal to now also stays today.
  return time < now ? SameTimeNextLocalDay(time) : time;
}

OSStatus DelayedPrintEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_DelayedPrintContext*>(userData);
  if (!c) return eventNotHandledErr;
  const UInt32 cls = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (cls == kEventClassControl && kind == kEventControlDraw) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    // One handler serves both the window's commands and the icon's drawing, so draw events for
    // other controls are passed on.
    if (!control || control != c->iconControl) return eventNotHandledErr;
    DrawImage(kDelayedPrintPicture, control, false);
    return noErr;
  }
  if (cls != kEventClassCommand || kind != kEventCommandProcess) return eventNotHandledErr;
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
      noErr)
    return eventNotHandledErr;
  switch (command.commandID) {
    case kHICommandOK:
      // The context starts zeroed, so 0 means no button was used. The run function tests only for
      // 1 and treats the rest as no change.
      c->result = 1;
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case kHICommandCancel:
      c->result = 2;
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case 'Vhlp':
      DisplayHelp(c->bundle, kDelayedPrintHelpPage, nullptr);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

OSStatus InitializeDelayedPrintSetup(_DelayedPrintContext* c, SInt64* time) {
  WindowRef w = c->window;
  SetLocalizedWindowTitle(c->bundle, CFSTR("DelayedPrint"), w);

  ControlRef label = controlByID(w, kDelayedPrintLabelID);
  SetLocalizedStaticText(c->bundle, CFSTR("TimeToPrint:"), label);
  SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepRight, nullptr, nullptr);

  c->clockControl = controlByID(w, kDelayedPrintClockID);
  // The clock opens at the caller's time. Without a clock control the dialog still runs, but OK
  // then has no value to return.
  if (c->clockControl) {
    LongDateRec date;
    LongSecondsToDate(time, &date);
    SetControlData(c->clockControl, kControlEntireControl, kControlClockLongDateTag, sizeof date, &date);
  }

  ControlRef ok = controlByID(w, kDelayedPrintOKButtonID);
  ControlRef cancel = controlByID(w, kDelayedPrintCancelButtonID);
  SetLocalizedControlTitle(c->bundle, CFSTR("OK Command"), ok);
  SetLocalizedControlTitle(c->bundle, CFSTR("Cancel Command"), cancel);
  SetOKCancelBestRects(ok, cancel);

  static const EventTypeSpec kCommandEvent[] = {{kEventClassCommand, kEventCommandProcess}};
  OSStatus status =
      InstallWindowEventHandler(w, c->eventHandlerUPP, GetEventTypeCount(kCommandEvent), kCommandEvent, c, nullptr);
  // The field is filled before the draw handler goes in, because the handler compares against it
  // to recognise the icon.
  c->iconControl = controlByID(w, kDelayedPrintIconID);
  static const EventTypeSpec kDrawEvent[] = {{kEventClassControl, kEventControlDraw}};
  if (status == noErr && c->iconControl)
    status = InstallControlEventHandler(c->iconControl, c->eventHandlerUPP, GetEventTypeCount(kDrawEvent), kDrawEvent,
                                        c, nullptr);
  // Focus goes to the clock's first part so that the user can type a time at once.
  if (c->clockControl) SetKeyboardFocus(w, c->clockControl, kControlFocusNextPart);
  return status;
}

OSStatus FinalizeDelayedPrintSetup(_DelayedPrintContext* c) {
  if (c->eventHandlerUPP) DisposeEventHandlerUPP(c->eventHandlerUPP);
  c->eventHandlerUPP = nullptr;
  return noErr;
}

OSStatus RunModalDelayedPrintSetup(CFBundleRef bundle, SInt64* time) {
  if (!bundle || !time) return paramErr;
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, kDelayedPrintNib, &nib);
  if (status != noErr) return status;
  _DelayedPrintContext c{};
  c.bundle = bundle;
  status = CreateWindowFromNib(nib, kDelayedPrintWindow, &c.window);
  // The nib is needed only to make the window, so it is released here, before the status check,
  // and both outcomes are covered.
  DisposeNibReference(nib);
  if (status != noErr) return status;
  c.eventHandlerUPP = NewEventHandlerUPP(DelayedPrintEventHandler);

  status = InitializeDelayedPrintSetup(&c, time);
  if (status == noErr) {
    ShowWindow(c.window);
    RunAppModalLoopForWindow(c.window);
    // *time is written only after OK and a successful read of the clock. Cancel also returns
    // noErr, so the caller sees it only as an unchanged time.
    if (c.result == 1 && c.clockControl) {
      LongDateRec chosen;
      if (GetControlData(c.clockControl, kControlEntireControl, kControlClockLongDateTag, sizeof chosen, &chosen,
                         nullptr) == noErr)
        *time = DelayedPrintTimeForTimeOfDay(chosen, PlatformGetLongDateTime());
    }
  } else {
    std::fprintf(stderr, "RunModalDelayedPrintSetup()::InstallEventHandler() failed (%d).\n", int(status));
  }
  FinalizeDelayedPrintSetup(&c);
  DisposeWindow(c.window);
  return status;
}
