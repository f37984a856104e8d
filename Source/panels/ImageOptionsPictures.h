// The Image Options panel's picture panes: the highlight colour, the
// resolution, the halftone screen and invert image, each picture chosen
// from the panel's context on every draw and drawn from the bundle's
// artwork (ImageImportManager.h).
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct ImageOptionsContext;

// The picture the pane with that number ('VPDE' 1003, 1503, 1603, 2104)
// shows for the context (a constant, not owned); NULL for another pane.
CFStringRef ImageOptionsPictureName(const ImageOptionsContext* context, SInt32 paneID);

// The draw handler of the four panes (user data: the context): draws the
// pane's picture with DrawImage and answers the status of reading the
// event's control.
OSStatus ImageOptionsDrawEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
