// Sets: unordered collections of distinct values, immutable and mutable,
// hashed through the callbacks' hash and equal. Iteration follows insertion
// order. NULL callbacks mean no retain or release and pointer identity. A
// mutable set created with a capacity other than 0 never holds more than
// that many values.
//
// Mutating calls on an immutable set and growth beyond the capacity are
// refused with a line on standard error.
#pragma once

#include "platform/cf/CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFSet* CFSetRef;
typedef struct __CFSet* CFMutableSetRef;

typedef const void* (*CFSetRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFSetReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFSetCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFSetEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFSetHashCallBack)(const void* value);

typedef struct {
  CFIndex version;
  CFSetRetainCallBack retain;
  CFSetReleaseCallBack release;
  CFSetCopyDescriptionCallBack copyDescription;
  CFSetEqualCallBack equal;
  CFSetHashCallBack hash;
} CFSetCallBacks;

// For CF objects: CFRetain, CFRelease, CFCopyDescription, CFEqual, CFHash.
extern const CFSetCallBacks kCFTypeSetCallBacks;
// As kCFTypeSetCallBacks, but strings are copied with CFStringCreateCopy.
extern const CFSetCallBacks kCFCopyStringSetCallBacks;

typedef void (*CFSetApplierFunction)(const void* value, void* context);

CFTypeID CFSetGetTypeID(void);

// A value given twice is kept once (the first).
CFSetRef CFSetCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                     const CFSetCallBacks* callBacks);
CFSetRef CFSetCreateCopy(CFAllocatorRef allocator, CFSetRef theSet);
CFMutableSetRef CFSetCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFSetCallBacks* callBacks);
CFMutableSetRef CFSetCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFSetRef theSet);

CFIndex CFSetGetCount(CFSetRef theSet);
// 1 when the set holds a value equal to value, else 0.
CFIndex CFSetGetCountOfValue(CFSetRef theSet, const void* value);
Boolean CFSetContainsValue(CFSetRef theSet, const void* value);
// The stored value equal to value, or NULL.
const void* CFSetGetValue(CFSetRef theSet, const void* value);
Boolean CFSetGetValueIfPresent(CFSetRef theSet, const void* candidate, const void** value);
// values must hold GetCount entries.
void CFSetGetValues(CFSetRef theSet, const void** values);
void CFSetApplyFunction(CFSetRef theSet, CFSetApplierFunction applier, void* context);

// Adds only when absent.
void CFSetAddValue(CFMutableSetRef theSet, const void* value);
// Replaces the stored equal value only when present.
void CFSetReplaceValue(CFMutableSetRef theSet, const void* value);
// Adds, or replaces the stored equal value.
void CFSetSetValue(CFMutableSetRef theSet, const void* value);
void CFSetRemoveValue(CFMutableSetRef theSet, const void* value);
void CFSetRemoveAllValues(CFMutableSetRef theSet);

#ifdef __cplusplus
}
#endif
