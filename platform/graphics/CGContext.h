// Drawing contexts over cairo. A context's user space has its origin at the
// bottom left and y growing upwards; the CTM maps it to the context's device
// space (pixels, also y up, origin bottom left). Colours are components in
// 0..1 and are clamped to that range.
#pragma once

#include <stddef.h>

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGImage.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum { kCGPathFill, kCGPathEOFill, kCGPathStroke, kCGPathFillStroke, kCGPathEOFillStroke } CGPathDrawingMode;
typedef enum { kCGLineCapButt, kCGLineCapRound, kCGLineCapSquare } CGLineCap;
typedef enum { kCGLineJoinMiter, kCGLineJoinRound, kCGLineJoinBevel } CGLineJoin;
typedef enum {
  kCGInterpolationDefault = 0,
  kCGInterpolationNone = 1,
  kCGInterpolationLow = 2,
  kCGInterpolationHigh = 3
} CGInterpolationQuality;

CFTypeID CGContextGetTypeID(void);
CGContextRef CGContextRetain(CGContextRef c);
void CGContextRelease(CGContextRef c);
void CGContextFlush(CGContextRef c);
void CGContextSynchronize(CGContextRef c);

// Graphics state: CTM, clip, colours, alpha, line width, cap and join.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef c);

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha);
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha);
// Multiplies every drawing's alpha.
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias);
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);

// Paths. The current path belongs to the context and is consumed by the
// fill, stroke and clip calls.
void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
// clockwise 1 draws clockwise in user space (y up), 0 counter-clockwise.
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
void CGContextClosePath(CGContextRef c);
bool CGContextIsPathEmpty(CGContextRef c);
void CGContextFillPath(CGContextRef c);
void CGContextEOFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);

void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width);
// Makes the rectangle transparent (in a bitmap context) whatever the colours.
void CGContextClearRect(CGContextRef c, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);

// Clipping narrows the clip of the current graphics state.
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClip(CGContextRef c);
CGRect CGContextGetClipBoundingBox(CGContextRef c);

// Draws the image scaled to fill rect, upright in user space: the image's
// top row lies along the rectangle's maximum y edge.
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);

// Transparency layers: what is drawn between Begin and End is composited
// as one picture, with the alpha and within the clip in force at Begin;
// inside the layer the alpha starts at 1. End also restores the graphics
// state of Begin. auxiliaryInfo is ignored.
void CGContextBeginTransparencyLayer(CGContextRef c, CFDictionaryRef auxiliaryInfo);
void CGContextEndTransparencyLayer(CGContextRef c);

// Bitmap contexts. The layouts the drawing engine keeps natively are 8 bits
// per component, 32 bits per pixel, in the host's 32-bit order:
//   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host
//   kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host
// Other layouts, rows shorter than width * 4 bytes or rows not a multiple of
// 4 bytes answer NULL. data NULL: the context allocates (and clears) its own
// pixels, and bytesPerRow 0 then means "choose".
// One enumeration for the alpha layouts and the byte orders, so that callers
// may combine them with | in C++ without mixing enumeration types.
typedef UInt32 CGImageAlphaInfo;
typedef UInt32 CGBitmapInfo;
enum {
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaLast = 3,
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipLast = 5,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGImageAlphaOnly = 7,
  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapFloatComponents = 1 << 8,
  kCGBitmapByteOrderMask = 0x7000,
  kCGBitmapByteOrderDefault = 0 << 12,
  kCGBitmapByteOrder16Little = 1 << 12,
  kCGBitmapByteOrder32Little = 2 << 12,
  kCGBitmapByteOrder16Big = 3 << 12,
  kCGBitmapByteOrder32Big = 4 << 12
};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define kCGBitmapByteOrder32Host kCGBitmapByteOrder32Big
#else
#define kCGBitmapByteOrder32Host kCGBitmapByteOrder32Little
#endif

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
void* CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
// A copy of the context's pixels as an image; the caller releases it.
CGImageRef CGBitmapContextCreateImage(CGContextRef c);

#ifdef __cplusplus
}
#endif
