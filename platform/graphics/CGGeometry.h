// Geometry of the drawing layer: points, sizes and rectangles in CGFloat
// (double) units, with the usual helpers. Everything here is inline, so the
// header needs no library code.
//
// Rectangles may have negative sizes; the Get and comparison helpers work on
// the standardized rectangle (positive width and height), as the original
// does. CGRectNull is the empty set (the result of intersecting disjoint
// rectangles); CGRectZero is the empty rectangle at the origin.
#pragma once

#include <float.h>
#include <math.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double CGFloat;
#define CGFLOAT_MIN DBL_MIN
#define CGFLOAT_MAX DBL_MAX
#define CGFLOAT_IS_DOUBLE 1

struct CGPoint {
  CGFloat x;
  CGFloat y;
};
typedef struct CGPoint CGPoint;

struct CGSize {
  CGFloat width;
  CGFloat height;
};
typedef struct CGSize CGSize;

struct CGRect {
  CGPoint origin;
  CGSize size;
};
typedef struct CGRect CGRect;

typedef enum {
  CGRectMinXEdge = 0,
  CGRectMinYEdge = 1,
  CGRectMaxXEdge = 2,
  CGRectMaxYEdge = 3
} CGRectEdge;

#if defined(__GNUC__)
#define CG_GEOMETRY_CONSTANT static const __attribute__((unused))
#else
#define CG_GEOMETRY_CONSTANT static const
#endif

CG_GEOMETRY_CONSTANT CGPoint CGPointZero = {0.0, 0.0};
CG_GEOMETRY_CONSTANT CGSize CGSizeZero = {0.0, 0.0};
CG_GEOMETRY_CONSTANT CGRect CGRectZero = {{0.0, 0.0}, {0.0, 0.0}};
CG_GEOMETRY_CONSTANT CGRect CGRectNull = {{INFINITY, INFINITY}, {0.0, 0.0}};
CG_GEOMETRY_CONSTANT CGRect CGRectInfinite = {{-DBL_MAX / 2, -DBL_MAX / 2}, {DBL_MAX, DBL_MAX}};

static inline CGPoint CGPointMake(CGFloat x, CGFloat y) {
  CGPoint p;
  p.x = x;
  p.y = y;
  return p;
}

static inline CGSize CGSizeMake(CGFloat width, CGFloat height) {
  CGSize s;
  s.width = width;
  s.height = height;
  return s;
}

static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  CGRect r;
  r.origin.x = x;
  r.origin.y = y;
  r.size.width = width;
  r.size.height = height;
  return r;
}

static inline bool CGRectIsNull(CGRect r) { return isinf(r.origin.x) && isinf(r.origin.y); }

// The same rectangle with a positive width and height.
static inline CGRect CGRectStandardize(CGRect r) {
  if (CGRectIsNull(r)) return r;
  if (r.size.width < 0) {
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

static inline CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
static inline CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
static inline CGFloat CGRectGetMaxX(CGRect r) {
  CGRect s = CGRectStandardize(r);
  return s.origin.x + s.size.width;
}
static inline CGFloat CGRectGetMaxY(CGRect r) {
  CGRect s = CGRectStandardize(r);
  return s.origin.y + s.size.height;
}
static inline CGFloat CGRectGetMidX(CGRect r) {
  CGRect s = CGRectStandardize(r);
  return s.origin.x + s.size.width / 2;
}
static inline CGFloat CGRectGetMidY(CGRect r) {
  CGRect s = CGRectStandardize(r);
  return s.origin.y + s.size.height / 2;
}
static inline CGFloat CGRectGetWidth(CGRect r) { return fabs(r.size.width); }
static inline CGFloat CGRectGetHeight(CGRect r) { return fabs(r.size.height); }

static inline bool CGRectIsEmpty(CGRect r) {
  return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0;
}
static inline bool CGRectIsInfinite(CGRect r) {
  return r.origin.x == CGRectInfinite.origin.x && r.origin.y == CGRectInfinite.origin.y &&
         r.size.width == CGRectInfinite.size.width && r.size.height == CGRectInfinite.size.height;
}

static inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
static inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }
static inline bool CGRectEqualToRect(CGRect a, CGRect b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
  CGRect sa = CGRectStandardize(a);
  CGRect sb = CGRectStandardize(b);
  return CGPointEqualToPoint(sa.origin, sb.origin) && CGSizeEqualToSize(sa.size, sb.size);
}

// Half-open: the minimum edges belong to the rectangle, the maximum edges do
// not.
static inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
  if (CGRectIsNull(r)) return false;
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

static inline CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
  if (CGRectIsNull(r)) return r;
  r.origin.x += dx;
  r.origin.y += dy;
  return r;
}

// Shrinks (positive insets) or grows (negative) the rectangle on every side;
// a rectangle that would get a negative size becomes CGRectNull.
static inline CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
  if (CGRectIsNull(r)) return r;
  CGRect s = CGRectStandardize(r);
  s.origin.x += dx;
  s.origin.y += dy;
  s.size.width -= 2 * dx;
  s.size.height -= 2 * dy;
  if (s.size.width < 0 || s.size.height < 0) return CGRectNull;
  return s;
}

// The smallest rectangle with whole-number edges that contains r.
static inline CGRect CGRectIntegral(CGRect r) {
  if (CGRectIsNull(r)) return r;
  CGRect s = CGRectStandardize(r);
  CGFloat minX = floor(s.origin.x), minY = floor(s.origin.y);
  CGFloat maxX = ceil(s.origin.x + s.size.width), maxY = ceil(s.origin.y + s.size.height);
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// CGRectNull when the rectangles do not overlap.
static inline CGRect CGRectIntersection(CGRect a, CGRect b) {
  if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
  CGFloat minX = fmax(CGRectGetMinX(a), CGRectGetMinX(b));
  CGFloat minY = fmax(CGRectGetMinY(a), CGRectGetMinY(b));
  CGFloat maxX = fmin(CGRectGetMaxX(a), CGRectGetMaxX(b));
  CGFloat maxY = fmin(CGRectGetMaxY(a), CGRectGetMaxY(b));
  if (maxX < minX || maxY < minY) return CGRectNull;
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

static inline bool CGRectIntersectsRect(CGRect a, CGRect b) {
  CGRect i = CGRectIntersection(a, b);
  return !CGRectIsNull(i) && !CGRectIsEmpty(i);
}

// The null rectangle is the neutral element.
static inline CGRect CGRectUnion(CGRect a, CGRect b) {
  if (CGRectIsNull(a)) return CGRectStandardize(b);
  if (CGRectIsNull(b)) return CGRectStandardize(a);
  CGFloat minX = fmin(CGRectGetMinX(a), CGRectGetMinX(b));
  CGFloat minY = fmin(CGRectGetMinY(a), CGRectGetMinY(b));
  CGFloat maxX = fmax(CGRectGetMaxX(a), CGRectGetMaxX(b));
  CGFloat maxY = fmax(CGRectGetMaxY(a), CGRectGetMaxY(b));
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

static inline bool CGRectContainsRect(CGRect outer, CGRect inner) {
  if (CGRectIsNull(inner)) return true;
  if (CGRectIsNull(outer)) return false;
  return CGRectEqualToRect(CGRectUnion(outer, inner), CGRectStandardize(outer));
}

// Cuts amount off r at edge into *slice; the rest goes into *remainder.
static inline void CGRectDivide(CGRect r, CGRect* slice, CGRect* remainder, CGFloat amount, CGRectEdge edge) {
  CGRect s = CGRectStandardize(r);
  CGRect a = s, b = s;
  const bool vertical = edge == CGRectMinYEdge || edge == CGRectMaxYEdge;
  const bool fromMax = edge == CGRectMaxXEdge || edge == CGRectMaxYEdge;
  CGFloat* aOrigin = vertical ? &a.origin.y : &a.origin.x;
  CGFloat* aSize = vertical ? &a.size.height : &a.size.width;
  CGFloat* bOrigin = vertical ? &b.origin.y : &b.origin.x;
  CGFloat* bSize = vertical ? &b.size.height : &b.size.width;
  const CGFloat length = *aSize;
  if (amount < 0) amount = 0;
  if (amount > length) amount = length;
  *aSize = amount;
  *bSize = length - amount;
  if (fromMax) {
    *aOrigin += length - amount;
  } else {
    *bOrigin += amount;
  }
  if (slice) *slice = a;
  if (remainder) *remainder = b;
}

#ifdef __cplusplus
}
#endif
