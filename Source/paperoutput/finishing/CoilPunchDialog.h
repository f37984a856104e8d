// The coil punch dialog: the coil along the left (landscape: top) or the
// right (landscape: bottom) edge, for A4 and Letter papers only. Nib
// "Finishing", window "CoilPunch", controls 'VPDE'.
//
// No process-wide state.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"

enum {
  kCoilLeftPaneID = 3104,
  kCoilLeftRadioID = 3105,
  kCoilRightPaneID = 3106,
  kCoilRightRadioID = 3107,
  kCoilCancelButtonID = 3108,
  kCoilOKButtonID = 3109,
  // Answered when the paper is refused (after the alert).
  kCoilPunchPaperRefused = 0x3F3F3F3F,  // '????'
};

// Runs the dialog on the panel's context. A paper other than A4 or Letter
// (or one whose name cannot be read) is refused with a caution alert:
// '????', context unchanged. OK stays disabled until an edge is chosen and
// then stores option 58 with the edge's coil value (255 left or top, 257
// right or bottom); Cancel changes nothing and answers userCanceledErr, so
// that the panel's follow-up leaves the context alone too. Otherwise the
// status of the nib or its window, else 0.
OSStatus RunModalCoilPunchFinishingDialog(_PaperOutputContext* context);

// The window handler (control hits, commands) and the panes' draw handler.
OSStatus finishingCoilEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus CoilPunchFinisherHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
