// The plain theme (ui/HITheme.h).
#include "platform/ui/HITheme.h"

#include "platform/ui/ThemeColors.h"

namespace {

namespace theme = ui::theme;

// The ring is a band lying wholly outside the rectangle.
constexpr CGFloat kRingWidth = theme::kFocusRingWidth;

void drawRing(CGContextRef context, const HIRect& rect) {
  CGContextSaveGState(context);
  CGContextSetRGBStrokeColor(context, theme::kFocusR, theme::kFocusG, theme::kFocusB, 1);
  // A stroke is centred on its path, so moving the path out by half the width puts the band's
  // inner edge on the rectangle. With a width of 2, a rectangle from 10 to 50 is stroked along 9
  // and 51, covering 8 to 10 and 50 to 52.
  CGContextStrokeRectWithWidth(context, CGRectInset(rect, -kRingWidth / 2, -kRingWidth / 2), kRingWidth);
  CGContextRestoreGState(context);
}

// The medium bevel kind has the same value as kThemeBevelButton, so it is accepted too.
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
  // A push button's value is ignored, and kThemeButtonMixed does not count as pressed.
  const bool pressed = inDrawInfo->state == kThemeStatePressed ||
                       (inDrawInfo->kind != kThemePushButton && inDrawInfo->value == kThemeButtonOn);
  const bool inactive = inDrawInfo->state == kThemeStateInactive;
  const theme::Grey& grey = inactive ? theme::kDisabledGrey : theme::kEnabledGrey;
  // Pressed wins over inactive for the face only: an inactive bevel button that is On gets the
  // pressed face inside the disabled frame.
  const CGFloat face = pressed ? theme::kPressedFace : grey.face;
  const CGFloat frame = grey.frame;
  CGContextSaveGState(inContext);
  CGContextSetRGBFillColor(inContext, face, face, face, 1);
  CGContextFillRect(inContext, *inBounds);
  CGContextSetRGBStrokeColor(inContext, frame, frame, frame, 1);
  // The half-point inset keeps the one-point line wholly inside the bounds: for a width of 80 it
  // covers 0 to 1 and 79 to 80.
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
