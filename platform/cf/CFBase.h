// Reference-counted core types: the base of every CF object.
//
// Every CF object is a C++ object derived from cf::Object (see
// cf/Object.h, internal to the platform library). The C interface below is
// what the product calls. Create and Copy results belong to the caller;
// Get results are borrowed. Allocator arguments are accepted and ignored.
#pragma once

#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Whole numbers in this stand-in: CFIndex is signed 32-bit (the product's
// values are 32-bit, see ARCHITECTURE.md).
typedef int32_t CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;

// Seconds; absolute times count from 2001-01-01 00:00:00 GMT.
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef CFTypeRef CFPropertyListRef;
typedef const struct __CFNull* CFNullRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex loc, CFIndex len) {
  CFRange r;
  r.location = loc;
  r.length = len;
  return r;
}

typedef enum {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1
} CFComparisonResult;
typedef CFComparisonResult (*CFComparatorFunction)(const void* val1, const void* val2, void* context);

enum { kCFNotFound = -1 };

extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;
extern const CFAllocatorRef kCFAllocatorNull;  // "do not free": for NoCopy creators

extern const CFNullRef kCFNull;
CFTypeID CFNullGetTypeID(void);

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFHashCode CFHash(CFTypeRef cf);
CFStringRef CFCopyDescription(CFTypeRef cf);
CFStringRef CFCopyTypeIDDescription(CFTypeID type_id);
CFAllocatorRef CFGetAllocator(CFTypeRef cf);
// Prints the object's description and a newline to standard error.
void CFShow(CFTypeRef obj);

#ifdef __cplusplus
}
#endif
