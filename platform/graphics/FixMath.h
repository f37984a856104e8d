// Fixed-point numbers: 16.16 values (Fixed) and their conversions.
// Conversions of values beyond the range pin to the largest or smallest
// Fixed; conversions to whole numbers round to the nearest (halves away
// from zero).
#pragma once

#include <math.h>

#include "platform/graphics/QuickDraw.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { fixed1 = 0x00010000 };
#define kFixedMax ((Fixed)0x7FFFFFFF)
#define kFixedMin ((Fixed)0x80000000)

static inline Fixed PlatformPinFixed(double v) {
  if (isnan(v)) return 0;
  if (v >= 2147483647.0) return kFixedMax;
  if (v <= -2147483648.0) return kFixedMin;
  return (Fixed)v;
}

static inline Fixed Long2Fix(long x) { return PlatformPinFixed((double)x * 65536.0); }
static inline long Fix2Long(Fixed x) { return (long)round((double)x / 65536.0); }
static inline Fixed X2Fix(double x) { return PlatformPinFixed(round(x * 65536.0)); }
static inline double Fix2X(Fixed x) { return (double)x / 65536.0; }
static inline Fixed FixRatio(short numer, short denom) {
  if (denom == 0) return numer < 0 ? kFixedMin : kFixedMax;
  return PlatformPinFixed(round((double)numer * 65536.0 / (double)denom));
}
static inline Fixed FixMul(Fixed a, Fixed b) { return PlatformPinFixed(round((double)a * (double)b / 65536.0)); }
static inline Fixed FixDiv(Fixed a, Fixed b) {
  if (b == 0) return a < 0 ? kFixedMin : kFixedMax;
  return PlatformPinFixed(round((double)a * 65536.0 / (double)b));
}

#define IntToFixed(a) ((Fixed)((UInt32)(a) << 16))
#define FixedToInt(a) ((short)(((Fixed)(a) + fixed1 / 2) >> 16))
#define FloatToFixed(a) ((Fixed)((float)(a) * (float)fixed1))
#define FixedToFloat(a) ((float)(a) / (float)fixed1)

#ifdef __cplusplus
}
#endif
