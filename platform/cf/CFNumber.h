// Numbers and booleans.
//
// A CFNumber keeps its value in a canonical stored type (SInt8, SInt16,
// SInt32, SInt64, Float32 or Float64) chosen from the type it was created
// with. CFNumberGetValue converts to any type and answers true only when the
// conversion is exact; the converted (truncated, rounded or saturated) value
// is stored either way. kCFNumberCFIndexType is a signed 32-bit integer in
// this stand-in, kCFNumberLongType and kCFNumberNSIntegerType are the C type
// long, kCFNumberCGFloatType is double.
#pragma once

#include "platform/cf/CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;

typedef CFIndex CFNumberType;
enum {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type = 2,
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
  kCFNumberCharType = 7,
  kCFNumberShortType = 8,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberLongLongType = 11,
  kCFNumberFloatType = 12,
  kCFNumberDoubleType = 13,
  kCFNumberCFIndexType = 14,
  kCFNumberNSIntegerType = 15,
  kCFNumberCGFloatType = 16,
  kCFNumberMaxType = 16
};

// Booleans: two immortal objects.
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
CFTypeID CFBooleanGetTypeID(void);
Boolean CFBooleanGetValue(CFBooleanRef boolean);

CFTypeID CFNumberGetTypeID(void);
// NULL for an unknown type or a NULL valuePtr.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
// The canonical stored type.
CFNumberType CFNumberGetType(CFNumberRef number);
// The byte size of the stored type.
CFIndex CFNumberGetByteSize(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
// Exact across integers and floating point values. NaN equals NaN and
// orders after every other number; -0.0 equals 0.
CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void* context);

#ifdef __cplusplus
}
#endif
