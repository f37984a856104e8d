// The Advanced panel's controls: Open builds them once from the nib
// "AdvancedPanel" (window "Advanced", seven rows stacked in the pane, the
// About button in the pane's bottom left corner); setControls shows the
// context in them; the panel's handler takes the control hits: the popups
// and check boxes into the context, the custom size dialog for "Custom...",
// the job-ticket import and export, the About dialog.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct _AdvancedContext;

// Shows the context in the controls (once they exist): the booklet order,
// the rotation, the job ticket check box, the pages check box with the six
// range controls enabled or disabled with it, and the forced size (a size
// the popup does not list leaves its selection as it is).
void setControls(_AdvancedContext* context);
// From and To, each above 0, into their fields as whole numbers; a field
// keeps its text for 0 or less.
void ShowPageNumbers(_AdvancedContext* context, SInt32 from, SInt32 to);

// The panel's handler on its pane for control hits (user data: the
// context). Answers -9874 for every hit, so the standard handling goes on.
OSStatus pdeShellAdvancedEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
