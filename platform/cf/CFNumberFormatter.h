// Number formatters, over ICU: numbers to localized text and back.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFLocale.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __CFNumberFormatter* CFNumberFormatterRef;

typedef CFIndex CFNumberFormatterStyle;
enum {
  kCFNumberFormatterNoStyle = 0,          // whole numbers, no grouping: "1235"
  kCFNumberFormatterDecimalStyle = 1,     // "1,234.568"
  kCFNumberFormatterCurrencyStyle = 2,    // "$1,234.57"
  kCFNumberFormatterPercentStyle = 3,     // "25%"
  kCFNumberFormatterScientificStyle = 4,  // "1.2345678E3"
  kCFNumberFormatterSpellOutStyle = 5     // "forty-two"
};

typedef CFOptionFlags CFNumberFormatterOptionFlags;
enum {
  // Parse a whole number only: "12.5" is not a number then.
  kCFNumberFormatterParseIntegersOnly = 1
};

// Property keys.
extern const CFStringRef kCFNumberFormatterMinFractionDigits;    // CFNumber
extern const CFStringRef kCFNumberFormatterMaxFractionDigits;    // CFNumber
extern const CFStringRef kCFNumberFormatterMinIntegerDigits;     // CFNumber
extern const CFStringRef kCFNumberFormatterUseGroupingSeparator; // CFBoolean
extern const CFStringRef kCFNumberFormatterDecimalSeparator;     // CFString
extern const CFStringRef kCFNumberFormatterGroupingSeparator;    // CFString

CFTypeID CFNumberFormatterGetTypeID(void);

// locale NULL: the system (root) locale. NULL for an unknown style.
CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale,
                                             CFNumberFormatterStyle style);
CFLocaleRef CFNumberFormatterGetLocale(CFNumberFormatterRef formatter);
CFNumberFormatterStyle CFNumberFormatterGetStyle(CFNumberFormatterRef formatter);

// A value of the wrong type for the key, or an unknown key, changes nothing.
// Digit counts below 0 count as 0.
void CFNumberFormatterSetProperty(CFNumberFormatterRef formatter, CFStringRef key, CFTypeRef value);
// A new object; NULL for an unknown key.
CFTypeRef CFNumberFormatterCopyProperty(CFNumberFormatterRef formatter, CFStringRef key);

CFStringRef CFNumberFormatterCreateStringWithNumber(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                    CFNumberRef number);
CFStringRef CFNumberFormatterCreateStringWithValue(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                   CFNumberType numberType, const void* valuePtr);

// Parsing. The whole of the string, or of *rangep when rangep is given, must
// be one number, else the answer is NULL (false). On success *rangep is the
// range that was parsed. The number is an SInt64 when it is whole and fits,
// else a Float64.
CFNumberRef CFNumberFormatterCreateNumberFromString(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                    CFStringRef string, CFRange* rangep, CFOptionFlags options);
// Also false when the number does not fit numberType exactly.
Boolean CFNumberFormatterGetValueFromString(CFNumberFormatterRef formatter, CFStringRef string, CFRange* rangep,
                                            CFNumberType numberType, void* valuePtr);

#ifdef __cplusplus
}
#endif
