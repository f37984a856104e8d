// The plain types the drawing calls share with the toolkit above them:
// QuickDraw points, rectangles and colours, and the opaque references of
// ports, pictures, icons, images and drawing contexts. The toolkit's types
// (ui/HIToolboxTypes.h) include this header, so both areas name one type.
#pragma once

#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// QuickDraw coordinates: whole pixels, v (down) before h (right).
typedef struct Point {
  SInt16 v;
  SInt16 h;
} Point;

typedef struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
} Rect;

typedef struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
} RGBColor;

// Opaque references of the drawing layer.
typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef struct OpaqueIconRef* IconRef;
typedef struct CGImage* CGImageRef;
typedef struct CGContext* CGContextRef;
typedef struct Picture Picture;
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;

#ifdef __cplusplus
}
#endif
