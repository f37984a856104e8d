// Internal to the platform library: drawing the toolkit's views onto their
// windows' ports (ui/ControlDrawing.cpp), for the toolkit's draw calls
// (Draw1Control, DrawControls, HIViewRender), the robot's snapshots and the
// tests. Not for the product's code. The views draw with the graphics area's
// contexts and ports (graphics/GraphicsImpl.h).
//
// A view draws as the original toolkit draws it: kEventControlDraw goes to
// the view alone (its handlers newest first, kEventParamCGContextRef a
// context on the window's port whose origin is the view's top left, y
// downwards, clipped to the view; kEventParamGrafPort the window's port,
// which is also the current port meanwhile); when no handler draws it
// (eventNotHandledErr all the way), its kind's own look is drawn. Then its
// subviews draw, in the order of the subview list (later ones on top).
// Hidden views and everything inside them do not draw. A view that asks to
// be drawn again while it is drawing is not drawn twice.
#pragma once

#include "platform/graphics/GraphicsImpl.h"
#include "platform/ui/HIToolboxTypes.h"

namespace ui {

// Erases the view's rectangle to the window's background and draws the view
// with its subviews. Nothing for a windowless or hidden view.
void drawView(OpaqueControlRef* view);
// Erases the window's content and draws every view of it.
void drawWindow(OpaqueWindowPtr* window);

// The window's port once its pixels are made; NULL for a window that is not
// live.
CGrafPtr portForWindow(WindowRef window);
// The picture of a window: draws the whole window on its port and answers a
// copy of the port's pixels, the size of the window's content. NULL for a
// window that is not live.
graphics::SurfacePtr renderWindow(WindowRef window);

}  // namespace ui
