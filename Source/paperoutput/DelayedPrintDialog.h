// The delayed print dialog: the time of day at which a job is to print, as
// a local time counted in seconds from 1 January 1904 (the form of the
// Paper/Output context's DelayedPrintTime). Only the time of day the user
// sets counts: the dialog's answer is today at that time, or the next day
// at that time when it has passed already.
//
// Nothing in the product opens the dialog yet; the panel's DelayedPrintTime
// keeps the value Prologue gives it or the ticket's.
//
// Nib "DelayedPrint", window "DelayedPrint"; control signature 'VPDE'.
//
// Process-wide state: none. Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/system.h"
#include "platform/ui.h"

#define kDelayedPrintNib CFSTR("DelayedPrint")
#define kDelayedPrintWindow CFSTR("DelayedPrint")
#define kDelayedPrintHelpPage CFSTR("How_to/m_ht_use_Delayed_Print.htm")
#define kDelayedPrintPicture CFSTR("JobType_DelayPrint.gif")

enum {
  kDelayedPrintSignature = 'VPDE',
  kDelayedPrintLabelID = 21000,
  kDelayedPrintClockID = 21001,
  kDelayedPrintIconID = 21002,
  kDelayedPrintOKButtonID = 1,
  kDelayedPrintCancelButtonID = 2,
};

// The working record of one run, zero-filled.
struct _DelayedPrintContext {
  CFBundleRef bundle;
  WindowRef window;
  SInt32 result;               // 1 OK, 2 Cancel, 0 before either
  ControlRef clockControl;     // 21001
  ControlRef iconControl;      // 21002
  EventHandlerUPP eventHandlerUPP;
};

// Shows the dialog preset to *time; on OK *time becomes the chosen time of
// day, today or (when it has passed) tomorrow. Answers the error of opening
// the nib, creating the window or installing its handler (nothing shown),
// else 0; *time is unchanged unless the user confirms.
OSStatus RunModalDelayedPrintSetup(CFBundleRef bundle, SInt64* time);

// Set-up: the texts, the clock set to *time, the buttons sized, the
// handlers on the window ({'cmds', 1}) and the picture ({'cntl', 4}), the
// focus on the clock.
OSStatus InitializeDelayedPrintSetup(_DelayedPrintContext* context, SInt64* time);
OSStatus DelayedPrintEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
// Disposes of the handler's UPP; answers 0.
OSStatus FinalizeDelayedPrintSetup(_DelayedPrintContext* context);

// The moment the time of day of chosen stands for at now: that time on
// now's date, or on the next calendar day (SameTimeNextLocalDay) when it is
// earlier than now. A time equal to now is today's.
LongDateTime DelayedPrintTimeForTimeOfDay(const LongDateRec& chosen, LongDateTime now);
