// Property lists: trees of CFString, CFNumber, CFBoolean, CFDate, CFData,
// CFArray and CFDictionary (with string keys), read from and written to the
// XML form, and read from the binary form ("bplist00").
//
// Reading is strict. The XML reader loads no DTD, substitutes no entities,
// refuses entity declarations and reaches for no file or network; a document
// that is not well formed, an unknown element, text where an element belongs,
// a key without a value or given twice, a number or date or base64 text that
// does not parse, or nesting too deep (256 levels in XML, 512 in the binary
// form) gives NULL and an error naming the line. The binary reader checks
// every offset, object reference, size and count against the data, refuses
// reference cycles, and makes each immutable object once however often it is
// referred to (mutable containers are made anew for each reference, up to a
// limit). Integers
// come back as CFNumbers of kCFNumberSInt32Type when they fit in 32 bits and
// of kCFNumberSInt64Type otherwise; values beyond the signed 64-bit range are
// refused.
//
// Writing gives the standard XML form: XML declaration, document type,
// <plist version="1.0">, tab indentation, dictionary keys sorted. A string
// holding a character XML 1.0 cannot carry (a control character other than
// tab, newline and carriage return; U+FFFE, U+FFFF; a lone surrogate), a
// dictionary key that is not a string, an object that is not of a property
// list type, or a cycle makes the writer answer NULL and say why on standard
// error. A carriage return is written as &#13; so that it reads back as
// itself.
//
// Errors of the newer calls: no CFError objects are made; *error is always
// set to NULL and the reason goes to standard error.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFData.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __CFError* CFErrorRef;

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
  kCFPropertyListImmutable = 0,
  kCFPropertyListMutableContainers = 1,
  kCFPropertyListMutableContainersAndLeaves = 2
};

typedef CFIndex CFPropertyListFormat;
enum { kCFPropertyListOpenStepFormat = 1, kCFPropertyListXMLFormat_v1_0 = 100, kCFPropertyListBinaryFormat_v1_0 = 200 };

// Reads an XML (or binary) property list. NULL on failure, with
// *errorString (when errorString is not NULL) a new CFString naming the
// fault and its line; the caller releases it. *errorString is NULL on
// success.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption, CFStringRef* errorString);
// The XML form of propertyList, or NULL (see above).
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);

// Reads an XML or binary property list; *format tells which.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error);
// Writes kCFPropertyListXMLFormat_v1_0 only; other formats answer NULL.
// options must be 0.
CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags options, CFErrorRef* error);

// True when plist is a property list that can be written in format (for the
// XML form: every string can be carried by XML; no cycles).
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);
// A copy of the whole tree with the mutability asked for; NULL when
// propertyList is not a property list.
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption);

#ifdef __cplusplus
}
#endif
