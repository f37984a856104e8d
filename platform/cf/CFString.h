// Strings: immutable and mutable, with UTF-16 semantics (lengths and
// indexes count UTF-16 code units).
#pragma once

#include <stdarg.h>

#include "platform/cf/CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFData* CFDataRef;
typedef const struct __CFCharacterSet* CFCharacterSetRef;
typedef const struct __CFLocale* CFLocaleRef;

// The encodings carried: UTF-8, ASCII, MacRoman, ISO Latin 1, 2 and 5,
// Windows Latin 1, Shift-JIS (DOS and Mac Japanese as its variants) and
// UTF-16 and UTF-32 in either byte order. The unmarked UTF-16 and UTF-32
// mean host byte order unless the bytes start with a byte-order mark, which
// is then honoured and dropped; their external representation starts with
// one. The system encoding is UTF-8.
typedef UInt32 CFStringEncoding;
enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingNextStepLatin = 0x0B01,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingNonLossyASCII = 0x0BFF,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100,
  kCFStringEncodingUTF32 = 0x0c000100,
  kCFStringEncodingUTF32BE = 0x18000100,
  kCFStringEncodingUTF32LE = 0x1c000100,
  kCFStringEncodingISOLatin2 = 0x0202,
  kCFStringEncodingISOLatin5 = 0x0209,
  kCFStringEncodingShiftJIS = 0x0A01,
  kCFStringEncodingDOSJapanese = 0x0420,
  kCFStringEncodingMacJapanese = 1,
  kCFStringEncodingInvalidId = 0xffffffffU
};

typedef CFOptionFlags CFStringCompareFlags;
enum {
  kCFCompareCaseInsensitive = 1,
  kCFCompareBackwards = 4,
  kCFCompareAnchored = 8,
  kCFCompareNonliteral = 16,
  kCFCompareLocalized = 32,
  kCFCompareNumerically = 64,
  kCFCompareDiacriticInsensitive = 128,
  kCFCompareWidthInsensitive = 256,
  kCFCompareForcedOrdering = 512
};

// A string constant: CFSTR("text") is an immortal string, the same object
// for the same text; never released. In C++ each use of CFSTR looks its text
// up on its first run only and keeps the answer, so code that runs often
// pays no table search for its constants.
CFStringRef __CFStringMakeConstantString(const char* cStr);
#ifdef __cplusplus
#define CFSTR(cStr)                                                                      \
  ([]() -> CFStringRef {                                                                 \
    static const CFStringRef kConstantString = __CFStringMakeConstantString("" cStr ""); \
    return kConstantString;                                                              \
  }())
#else
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")
#endif

CFTypeID CFStringGetTypeID(void);

// Creation. A C string or byte run that is not valid in its encoding gives
// NULL.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data, CFStringEncoding encoding);
CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef theString,
                                               CFStringEncoding encoding, UInt8 lossByte);
// Format strings: %@ prints any CF object's description ("(null)" for
// NULL); every printf conversion (d i u o x X c s p e E f F g G a A %, C for
// a UniChar, S for a NUL-terminated UniChar text), flag, width, precision
// (also *), positional argument (%1$@) and length modifier (hh h l ll q j z
// t L) is understood. %s and %c take UTF-8. Floating conversions use "." as
// the decimal point whatever the process's locale. formatOptions is
// ignored.
//
// In C++ the ... forms are templates (below) that know how many arguments
// there are and of what kind: a conversion with no argument left prints
// nothing. The va_list forms cannot know, so their format must match their
// arguments.
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc, CFDictionaryRef formatOptions,
                                                 CFStringRef format, va_list arguments);
CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString,
                                                  CFStringRef separatorString);
CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray, CFStringRef separatorString);

// Access.
CFIndex CFStringGetLength(CFStringRef theString);
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
// Fails (false) rather than truncating when the buffer is too small, and when
// a character has no form in the encoding.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// A pointer to the contents when it is already held in the encoding, else NULL.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
const UniChar* CFStringGetCharactersPtr(CFStringRef theString);
Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding);
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CFStringEncoding CFStringGetSystemEncoding(void);
CFStringEncoding CFStringGetFastestEncoding(CFStringRef theString);
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
// Parses leading whitespace, an optional sign and decimal digits; saturates
// at INT32_MIN and INT32_MAX; 0 when there is no number.
SInt32 CFStringGetIntValue(CFStringRef str);
double CFStringGetDoubleValue(CFStringRef str);

// Comparing and finding.
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags compareOptions);
CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2, CFRange rangeToCompare,
                                              CFStringCompareFlags compareOptions);
CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef theString1, CFStringRef theString2,
                                                       CFRange rangeToCompare, CFStringCompareFlags compareOptions,
                                                       CFLocaleRef locale);
CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFStringCompareFlags compareOptions);
Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags searchOptions, CFRange* result);
Boolean CFStringFindCharacterFromSet(CFStringRef theString, CFCharacterSetRef theSet, CFRange rangeToSearch,
                                     CFStringCompareFlags searchOptions, CFRange* result);
Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);

// Mutable strings. maxLength 0 means unlimited.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);
void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars);
void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding);
void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding);
void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef formatOptions,
                                      CFStringRef format, va_list arguments);
void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
void CFStringDelete(CFMutableStringRef theString, CFRange range);
void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind, CFStringRef replacementString,
                               CFRange rangeToSearch, CFStringCompareFlags compareOptions);
void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString);
void CFStringTrimWhitespace(CFMutableStringRef theString);
void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef locale);
void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef locale);
void CFStringPad(CFMutableStringRef theString, CFStringRef padString, CFIndex length, CFIndex indexIntoPad);

#ifdef __cplusplus
}  // extern "C"

// The C variadic forms stay out of C++ name lookup, so that every C++ call,
// including one without arguments, reaches the counting templates below.
namespace cf::c_variadic {
extern "C" {
#endif
CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...);
void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...);
#ifdef __cplusplus
}  // extern "C"
}  // namespace cf::c_variadic

#include "platform/cf/Format.h"

template <typename... Args>
inline CFStringRef CFStringCreateWithFormat(CFAllocatorRef, CFDictionaryRef, CFStringRef format, Args... args) {
  const cf::FormatArg list[sizeof...(Args) + 1] = {cf::FormatArg::of(args)...};
  return cf::createStringWithFormat(format, list, sizeof...(Args));
}

template <typename... Args>
inline void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef, CFStringRef format, Args... args) {
  const cf::FormatArg list[sizeof...(Args) + 1] = {cf::FormatArg::of(args)...};
  cf::appendFormat(theString, format, list, sizeof...(Args));
}
#endif
