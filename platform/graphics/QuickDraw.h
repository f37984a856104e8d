// The port-based drawing calls, bridged onto the same cairo surfaces as the
// drawing contexts. QuickDraw coordinates are whole pixels with the origin
// at the top left of the port and v growing downwards; a rectangle covers
// the pixels from (left, top) up to but not including (right, bottom).
//
// The ports are made by the area above that owns them (the toolkit gives
// each window one, which covers the window's content); it tells this area
// how large each live port is. Each port keeps its foreground colour (black
// at first), background colour (white), pen size (1 x 1) and its pixels.
// Drawing with no current port does nothing.
#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/graphics/GraphicsTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueGDHandle** GDHandle;

// The port a control draws into, in its kEventControlDraw event (a
// CGrafPtr, next to kEventParamCGContextRef).
enum { kEventParamGrafPort = 'GrfP', typeGrafPtr = 'grfp' };

// Rectangle and point arithmetic.
void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
// Moves every edge inwards (positive) or outwards; a rectangle that becomes
// empty is set to (0, 0, 0, 0).
void InsetRect(Rect* r, short dh, short dv);
Boolean EmptyRect(const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean PtInRect(Point pt, const Rect* r);
// false and (0, 0, 0, 0) when the rectangles do not overlap.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
void SetPt(Point* pt, short h, short v);

// The current port.
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
// Answers the current port, or NULL when there is none.
CGrafPtr GetQDGlobalsThePort(void);
// The port's own rectangle: (0, 0) at the top left, its size.
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
Boolean IsValidPort(CGrafPtr port);
OSStatus QDFlushPortBuffer(CGrafPtr port, void* region);

// Colours and pen of the current port.
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
enum {
  blackColor = 33,
  whiteColor = 30,
  redColor = 205,
  greenColor = 341,
  blueColor = 409,
  cyanColor = 273,
  magentaColor = 137,
  yellowColor = 69
};
void ForeColor(long color);
void BackColor(long color);
void PenSize(short width, short height);
// Pen size 1 x 1.
void PenNormal(void);

// Rectangles in the current port: Paint fills with the foreground colour,
// Erase with the background colour, Frame draws the rectangle's edge inside
// it, pen-size thick, in the foreground colour.
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void FrameRect(const Rect* r);

// Drawing contexts for a port: origin at the bottom left of the port, y up,
// one unit per pixel. QDBeginCGContext's context belongs to the port and is
// given back with QDEndCGContext (which sets *context to NULL); a context
// from CreateCGContextForPort belongs to the caller (CGContextRelease).
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);
OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* context);

#ifdef __cplusplus
}
#endif
