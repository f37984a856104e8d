// The dynamic radio-button finishing dialogs: one staple, two staples,
// centre staple, hole punch (2, 3 or 4 holes), bind and the C/Z tri-fold.
// Each offers nothing but a choice of position, built by
// CreateFinishingDialog, and edits the finishing fields of the panel's
// context only when the user confirms.
//
// Every run function answers the status of building the window when it
// cannot be built (the context is unchanged), else the status of the last
// handler installation.
//
// No process-wide state.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"
#include "platform/ui.h"

OSStatus RunModal1StapleFinishingDialog(_PaperOutputContext* context);
OSStatus RunModal2StaplesFinishingDialog(_PaperOutputContext* context);
OSStatus RunModalCenterStapleFinishingDialog(_PaperOutputContext* context);
OSStatus RunModalBindFinishingDialog(_PaperOutputContext* context);
// holes is the hole-count code stored as FinishingHolePunchOptions: 3 two
// holes, 4 three holes, 5 four holes (paramErr for another value).
OSStatus RunModalHolePunchFinishingDialog(SInt32 holes, _PaperOutputContext* context);
// The C and Z tri-fold dialog; nothing in the panel opens it.
OSStatus RunModalFoldFinishingDialog(_PaperOutputContext* context);

// Window handlers (control hits and commands); user data the dialog's
// _FinishingContext.
OSStatus finishingStapleEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus finishingHolePunchEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus finishingBindEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus finishingFoldEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
