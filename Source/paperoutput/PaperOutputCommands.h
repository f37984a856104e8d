// The Paper/Output panel's event handler: the control hits of its popups
// and buttons and the commands of its finishing menu, with what each
// changes in the panel's context, and the two passes over the finishing
// menu that run before every event.
//
// Process-wide state (PaperOutputCommands.cpp):
//   duplexFinisherPreviousValue  the two-sided value in force when booklet
//                                layout was last turned on (1, 2 or 3; 0:
//                                nothing to give back); shared by every pane.
//
// Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

extern SInt32 duplexFinisherPreviousValue;

// Installed on the panel's pane for {'cntl', 1 (hit)} and {'cmds', 1
// (process command)}; userData is the panel's _PaperOutputContext. Always
// answers eventNotHandledErr, so the standard handling goes on.
OSStatus pdeShellPaperOutputEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
