// Character sets: immutable and mutable sets of Unicode code points.
//
// The predefined sets follow the Unicode general categories:
//   Control               Cc, Cf
//   Whitespace            Zs and U+0009 (tab)
//   WhitespaceAndNewline  Whitespace and Newline
//   DecimalDigit          Nd (every script's decimal digits, not only 0-9)
//   Letter                L*, M*
//   LowercaseLetter       Ll and the other lowercase characters
//   UppercaseLetter       Lu, Lt
//   AlphaNumeric          L*, M*, N*
//   Punctuation           P*
//   Newline               U+000A to U+000D, U+0085, U+2028, U+2029
// Predefined sets are immortal and never change. Mutating calls on an
// immutable set, and ranges outside the code space, are refused with a line
// on standard error.
#pragma once

#include "platform/cf/CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFCharacterSet* CFCharacterSetRef;
typedef struct __CFCharacterSet* CFMutableCharacterSetRef;

typedef CFIndex CFCharacterSetPredefinedSet;
enum {
  kCFCharacterSetControl = 1,
  kCFCharacterSetWhitespace = 2,
  kCFCharacterSetWhitespaceAndNewline = 3,
  kCFCharacterSetDecimalDigit = 4,
  kCFCharacterSetLetter = 5,
  kCFCharacterSetLowercaseLetter = 6,
  kCFCharacterSetUppercaseLetter = 7,
  kCFCharacterSetAlphaNumeric = 10,
  kCFCharacterSetPunctuation = 11,
  kCFCharacterSetNewline = 15
};

CFTypeID CFCharacterSetGetTypeID(void);

// Borrowed; NULL for an unknown set.
CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet theSetIdentifier);
// theRange counts code points (location 0x10000 and up are outside the
// Basic Multilingual Plane); it must lie within 0 to 0x10FFFF.
CFCharacterSetRef CFCharacterSetCreateWithCharactersInRange(CFAllocatorRef alloc, CFRange theRange);
// Every character of the string; surrogate pairs count as one character.
CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef alloc, CFStringRef theString);
CFCharacterSetRef CFCharacterSetCreateCopy(CFAllocatorRef alloc, CFCharacterSetRef theSet);
CFMutableCharacterSetRef CFCharacterSetCreateMutable(CFAllocatorRef alloc);
CFMutableCharacterSetRef CFCharacterSetCreateMutableCopy(CFAllocatorRef alloc, CFCharacterSetRef theSet);

Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef theSet, UniChar theChar);
Boolean CFCharacterSetIsLongCharacterMember(CFCharacterSetRef theSet, UTF32Char theChar);

void CFCharacterSetAddCharactersInRange(CFMutableCharacterSetRef theSet, CFRange theRange);
void CFCharacterSetRemoveCharactersInRange(CFMutableCharacterSetRef theSet, CFRange theRange);
void CFCharacterSetAddCharactersInString(CFMutableCharacterSetRef theSet, CFStringRef theString);
void CFCharacterSetRemoveCharactersInString(CFMutableCharacterSetRef theSet, CFStringRef theString);
void CFCharacterSetInvert(CFMutableCharacterSetRef theSet);

#ifdef __cplusplus
}
#endif
