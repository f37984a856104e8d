// Affine transforms of the drawing layer, with the usual inline helpers.
// A transform maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
#pragma once

#include "platform/graphics/CGGeometry.h"

#ifdef __cplusplus
extern "C" {
#endif

// Builds, combines, inverts and applies 2D affine maps held as six plain numbers passed by value,
// so no call changes its argument or shares state. The Make helpers fill in the simple maps, and
// CGAffineTransformConcat multiplies two of them. Translate, Scale and Rotate go through Concat
// with the new step first. The Apply functions then carry points, sizes and rectangles through the
// result.
struct CGAffineTransform {
  CGFloat a, b, c, d;
  CGFloat tx, ty;
};
typedef struct CGAffineTransform CGAffineTransform;

CG_GEOMETRY_CONSTANT CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

static inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                                      CGFloat ty) {
  CGAffineTransform t;
  t.a = a;
  t.b = b;
  t.c = c;
  t.d = d;
  t.tx = tx;
  t.ty = ty;
  return t;
}

static inline CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
  return CGAffineTransformMake(1, 0, 0, 1, tx, ty);
}
static inline CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
  return CGAffineTransformMake(sx, 0, 0, sy, 0, 0);
}
// Counter-clockwise in a y-up space, in radians.
static inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
  CGFloat s = sin(angle), c = cos(angle);
  // A quarter turn has s = 1 and c near 0, so (1, 0) goes to about (0, 1).
  return CGAffineTransformMake(c, s, -s, c, 0, 0);
}

// The comparison is exact: a turn by a full circle computed in floating point can miss identity by
// a rounding error.
static inline bool CGAffineTransformIsIdentity(CGAffineTransform t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}
static inline bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
  return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

// t1 applied first, then t2.
static inline CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
  // Order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, while the reverse order
  // gives 26.
  return CGAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d, t1.c * t2.a + t1.d * t2.c,
                               t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                               t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

// The translation, scale or rotation comes before t.
static inline CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
  // The offset is measured in t's input space: with t scaling by 2, a tx of 5 moves the result by
  // 10.
  return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
static inline CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
  return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
static inline CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
  return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

// A transform that cannot be inverted (determinant 0) comes back unchanged.
static inline CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
  CGFloat det = t.a * t.d - t.b * t.c;
  // Only an exact 0 is caught here, which avoids dividing by it. The result alone does not tell
  // the caller that inversion failed.
  if (det == 0) return t;
  // For scale 2 with tx 10, det is 4, giving scale 0.5 and tx -5, so 16 goes back to 3.
  return CGAffineTransformMake(t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
                               (t.b * t.tx - t.a * t.ty) / det);
}

static inline CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
  return CGPointMake(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}
// A size has no position, so tx and ty are left out. A flip or rotation can make the width or
// height negative.
static inline CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
  return CGSizeMake(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}
// The bounding box of the transformed rectangle.
static inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
  if (CGRectIsNull(r)) return r;
  CGRect s = CGRectStandardize(r);
  CGPoint p[4] = {CGPointApplyAffineTransform(CGPointMake(s.origin.x, s.origin.y), t),
                  CGPointApplyAffineTransform(CGPointMake(s.origin.x + s.size.width, s.origin.y), t),
                  CGPointApplyAffineTransform(CGPointMake(s.origin.x, s.origin.y + s.size.height), t),
                  CGPointApplyAffineTransform(CGPointMake(s.origin.x + s.size.width, s.origin.y + s.size.height), t)};
  CGFloat minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = fmin(minX, p[i].x);
    maxX = fmax(maxX, p[i].x);
    minY = fmin(minY, p[i].y);
    maxY = fmax(maxY, p[i].y);
  }
  // A 2 by 1 rectangle at the origin, turned a quarter counter-clockwise, spans x from -1 to 0 and
  // y from 0 to 2, so its box is 1 by 2.
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

#ifdef __cplusplus
}
#endif
