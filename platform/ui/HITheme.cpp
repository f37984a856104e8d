// The plain theme (ui/HITheme.h).
#include "platform/ui/HITheme.h"

namespace {

// The same plain theme the toolkit's own views are drawn in: the ring is a
// band this wide lying wholly outside the rectangle.
constexpr CGFloat kRingWidth = 2;

void drawRing(CGContextRef context, const HIRect& rect) {
  CGContextSaveGState(context);
  CGContextSetRGBStrokeColor(context, 0.22, 0.46, 0.84, 1);
  CGContextStrokeRectWithWidth(context, CGRectInset(rect, -kRingWidth / 2, -kRingWidth / 2), kRingWidth);
  CGContextRestoreGState(context);
}

bool drawnAsRectangle(ThemeButtonKind kind) {
  return kind == kThemePushButton || kind == kThemeBevelButton || kind == kThemeSmallBevelButton ||
         kind == kThemeLargeBevelButton;
}

}  // namespace

extern "C" {

OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef inContext,
                           HIThemeOrientation, HIRect* outLabelRect) {
  if (!inBounds || !inDrawInfo || !inContext || inDrawInfo->version != 0 || !drawnAsRectangle(inDrawInfo->kind))
    return paramErr;
  const bool pressed = inDrawInfo->state == kThemeStatePressed ||
                       (inDrawInfo->kind != kThemePushButton && inDrawInfo->value == kThemeButtonOn);
  const bool inactive = inDrawInfo->state == kThemeStateInactive;
  const CGFloat face = pressed ? 0.78 : inactive ? 0.96 : 0.93;
  const CGFloat frame = inactive ? 0.72 : 0.35;
  CGContextSaveGState(inContext);
  CGContextSetRGBFillColor(inContext, face, face, face, 1);
  CGContextFillRect(inContext, *inBounds);
  CGContextSetRGBStrokeColor(inContext, frame, frame, frame, 1);
  CGContextStrokeRectWithWidth(inContext, CGRectInset(*inBounds, 0.5, 0.5), 1);
  CGContextRestoreGState(inContext);
  if (inDrawInfo->adornment & kThemeAdornmentFocus) drawRing(inContext, *inBounds);
  if (outLabelRect) *outLabelRect = CGRectInset(*inBounds, 2, 2);
  return noErr;
}

OSStatus HIThemeDrawFocusRect(const HIRect* inRect, Boolean inHasFocus, CGContextRef inContext, HIThemeOrientation) {
  if (!inRect || !inContext) return paramErr;
  if (inHasFocus) drawRing(inContext, *inRect);
  return noErr;
}

}  // extern "C"
