// Invert image: the record of the negative-image and mirror-image flags,
// its dictionary form under "com.orvel.print.InvertImageOptions" (client
// "V") and the optional controls a panel's nib may carry for them ('Vshl'
// 910 a frame, 911 the negative-image flag, 912 the mirror-image flag).
// The product's Image Options nib carries none of the three: its mirror
// check box (ImageOptionsPanel.h) sets the mirror flag, and the negative
// flag is kept as the ticket holds it.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"

struct II_Options {
  Boolean valid;
  Boolean negativeImage;
  Boolean mirrorImage;
};

// The controls taken from the nib window; NULL for one it lacks.
struct InvertImageContext {
  ControlRef frame;     // 'Vshl' 910, only embedded and shown
  ControlRef negative;  // 'Vshl' 911
  ControlRef mirror;    // 'Vshl' 912
};

enum {
  kInvertImageSignature = 'Vshl',
  kInvertImageFrameID = 910,
  kInvertImageNegativeID = 911,
  kInvertImageMirrorID = 912
};

#define kInvertImageKey CFSTR("com.orvel.print.InvertImageOptions")
#define kInvertImageClient CFSTR("V")

// Valid, both flags false; the three controls cleared.
void InvertImageInitialize(InvertImageContext* context, II_Options* options);
// Takes 'Vshl' 910, 911 and 912 from the nib window, in this order, and
// embeds and shows each one found in the pane.
OSStatus InvertImageOpen(CFBundleRef bundle, WindowRef nibWindow, ControlRef pane, InvertImageContext* context,
                         II_Options* options);
// Direction 0: the flags from the controls that exist, then the dictionary
// {"NegativeImage", "MirrorImage"} (1 or 0 each) into the ticket. Direction
// 1: each flag from its key (not 0 is set; a missing dictionary or key, or
// one that is not a whole number, reads as clear), shown in its control.
OSStatus InvertImageSync(InvertImageContext* context, II_Options* options, Boolean direction, PMTicketRef ticket);
// Disposes of the controls that were found.
void InvertImageTerminate(InvertImageContext* context, II_Options* options);
