// Theme drawing for custom views: buttons and the keyboard-focus ring,
// drawn into the view's CGContext.
//
// This theme is the plain one the toolkit's own views are drawn in: a
// button is a filled rectangle in the grey of its state (inactive lightest,
// pressed darkest) inside a one-pixel frame; the focus ring is a two-pixel
// blue band just outside the rectangle it surrounds. Only the button kinds drawn as rectangles are offered (push
// and bevel buttons); any other kind answers paramErr and draws nothing.
#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt16 ThemeButtonKind;
enum {
  kThemePushButton = 0,
  kThemeBevelButton = 3,
  kThemeSmallBevelButton = 8,
  kThemeMediumBevelButton = kThemeBevelButton,
  kThemeLargeBevelButton = 9
};

typedef UInt32 ThemeDrawState;
enum {
  kThemeStateInactive = 0,
  kThemeStateActive = 1,
  kThemeStatePressed = 2
};

typedef UInt16 ThemeButtonValue;
enum {
  kThemeButtonOff = 0,
  kThemeButtonOn = 1,
  kThemeButtonMixed = 2
};

typedef UInt16 ThemeButtonAdornment;
enum {
  kThemeAdornmentNone = 0,
  kThemeAdornmentDefault = 1 << 0,
  kThemeAdornmentFocus = 1 << 2
};

typedef UInt32 HIThemeOrientation;
enum {
  kHIThemeOrientationNormal = 0,
  kHIThemeOrientationInverted = 1
};

typedef struct HIThemeButtonDrawInfo {
  UInt32 version;  // 0
  ThemeDrawState state;
  ThemeButtonKind kind;
  ThemeButtonValue value;  // a pushed-in (On) bevel button draws as pressed
  ThemeButtonAdornment adornment;
  char reserved[16];
} HIThemeButtonDrawInfo;

// Draws the button over inBounds; *outLabelRect (may be NULL) is the area
// inside its frame where a label or content goes. With
// kThemeAdornmentFocus the focus ring is drawn around it. paramErr for a
// NULL argument, a version other than 0 or a kind not offered.
OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef inContext,
                           HIThemeOrientation inOrientation, HIRect* outLabelRect);
// Draws the focus ring around inRect when inHasFocus, nothing otherwise.
OSStatus HIThemeDrawFocusRect(const HIRect* inRect, Boolean inHasFocus, CGContextRef inContext,
                              HIThemeOrientation inOrientation);

#ifdef __cplusplus
}
#endif
