// Locales, over ICU: an identifier such as "de_DE" and the facts the
// product asks of it (language, country, separators, measurement system).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFLocale* CFLocaleRef;

// Keys for CFLocaleGetValue.
extern const CFStringRef kCFLocaleIdentifier;          // CFString, as CFLocaleGetIdentifier
extern const CFStringRef kCFLocaleLanguageCode;        // CFString, "de"
extern const CFStringRef kCFLocaleCountryCode;         // CFString, "DE"; none for a locale without a country
extern const CFStringRef kCFLocaleDecimalSeparator;    // CFString
extern const CFStringRef kCFLocaleGroupingSeparator;   // CFString
extern const CFStringRef kCFLocaleMeasurementSystem;   // CFString, "Metric" or "U.S."
extern const CFStringRef kCFLocaleUsesMetricSystem;    // CFBoolean

CFTypeID CFLocaleGetTypeID(void);

// The user's locale as the process environment gives it at the time of the
// call: LC_ALL, else LC_NUMERIC, else LC_MESSAGES, else LANG (the first one
// set and not empty). The character set and modifier are dropped
// ("de_DE.UTF-8@euro" is "de_DE"); "C", "POSIX" or nothing set give
// "en_US_POSIX".
CFLocaleRef CFLocaleCopyCurrent(void);
// The root locale, identifier ""; never released.
CFLocaleRef CFLocaleGetSystem(void);
// A locale for an identifier in canonical form ("en-US" becomes "en_US");
// NULL for a NULL or unusable identifier.
CFLocaleRef CFLocaleCreate(CFAllocatorRef allocator, CFStringRef localeIdentifier);
CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);
// Borrowed; NULL for an unknown key or a value the locale does not have.
CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFStringRef key);

#ifdef __cplusplus
}
#endif
