// Locales over ICU. A locale is immutable: every value CFLocaleGetValue
// answers is worked out when the locale is made and lives as long as it.
//
// Process-wide state: the root locale (CFLocaleGetSystem, never freed) and
// the current locale last made, with the environment's name it was made for
// (currentLocale, under its mutex): as long as the environment names the
// same locale, CFLocaleCopyCurrent hands out that one again.
#include "platform/cf/CFLocale.h"

#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/unum.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cf/CFNumber.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"

struct __CFLocale final : cf::Object {
  explicit __CFLocale(const std::string& canonicalID);

  std::string describe() const override { return "<CFLocale " + identifier + ">"; }

  std::string identifier;
  cf::Ref<const __CFString> idString;
  cf::Ref<const __CFString> languageCode;
  cf::Ref<const __CFString> countryCode;  // empty when the locale has no country
  cf::Ref<const __CFString> decimalSeparator;
  cf::Ref<const __CFString> groupingSeparator;
  cf::Ref<const __CFString> measurementSystem;
  bool usesMetric = true;
};

namespace {

using StringRef = cf::Ref<const __CFString>;

StringRef makeString(const std::string& utf8) { return StringRef::adopt(cf::createStringFromUTF8(utf8)); }

StringRef makeString(std::u16string text) { return StringRef::adopt(cf::newString(std::move(text))); }

// One of the separators of the locale's decimal format symbols; empty when
// ICU has none.
std::u16string numberSymbol(const char* locale, UNumberFormatSymbol symbol) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
      unum_open(UNUM_DECIMAL, nullptr, 0, locale, nullptr, &status), &unum_close);
  if (U_FAILURE(status) || !format) return {};
  UChar buffer[32];
  status = U_ZERO_ERROR;
  int32_t length = unum_getSymbol(format.get(), symbol, buffer, 32, &status);
  if (U_FAILURE(status) || length < 0 || length > 32) return {};
  return std::u16string(buffer, buffer + length);
}

// Characters a locale identifier may hold; anything else is refused rather
// than handed to ICU.
bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '@' || c == '=' || c == ';' || c == ',' || c == '.';
}

// The ICU canonical form of an identifier. A POSIX character set
// ("de_DE.UTF-8") is dropped, and so is a POSIX modifier when dropModifier is
// set ("de_DE@euro" in the environment). False for an identifier ICU cannot
// use.
bool canonicalIdentifier(std::string id, bool dropModifier, std::string* out) {
  if (id.size() >= ULOC_FULLNAME_CAPACITY) return false;
  for (char c : id)
    if (!isIdentifierChar(c)) return false;
  size_t at = id.find('@');
  std::string modifier = at == std::string::npos ? std::string() : id.substr(at);
  id = id.substr(0, std::min(at, id.find('.')));
  if (!dropModifier) id += modifier;
  char buffer[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uloc_canonicalize(id.c_str(), buffer, sizeof buffer, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length < 0 ||
      length >= static_cast<int32_t>(sizeof buffer))
    return false;
  *out = std::string(buffer, static_cast<size_t>(length));
  return true;
}

// The locale identifier the process environment names, as POSIX orders it
// for the categories that matter here.
std::string environmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return std::string();
}

CFLocaleRef newLocale(const std::string& canonicalID) {
  return std::make_unique<__CFLocale>(canonicalID).release();
}

}  // namespace

__CFLocale::__CFLocale(const std::string& canonicalID)
    : cf::Object(cf::kTypeIDLocale), identifier(canonicalID) {
  const char* id = identifier.c_str();
  idString = makeString(identifier);

  char part[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = uloc_getLanguage(id, part, sizeof part, &status);
  if (U_SUCCESS(status) && length > 0 && length < static_cast<int32_t>(sizeof part))
    languageCode = makeString(std::string(part, static_cast<size_t>(length)));
  status = U_ZERO_ERROR;
  length = uloc_getCountry(id, part, sizeof part, &status);
  if (U_SUCCESS(status) && length > 0 && length < static_cast<int32_t>(sizeof part))
    countryCode = makeString(std::string(part, static_cast<size_t>(length)));

  decimalSeparator = makeString(numberSymbol(id, UNUM_DECIMAL_SEPARATOR_SYMBOL));
  groupingSeparator = makeString(numberSymbol(id, UNUM_GROUPING_SEPARATOR_SYMBOL));

  // ICU's third system, the United Kingdom's, is metric with a few imperial
  // units: reported as metric, since only "Metric" and "U.S." exist here.
  status = U_ZERO_ERROR;
  UMeasurementSystem system = ulocdata_getMeasurementSystem(id, &status);
  usesMetric = U_FAILURE(status) || system != UMS_US;
  measurementSystem = makeString(std::string(usesMetric ? "Metric" : "U.S."));
}

extern "C" {

const CFStringRef kCFLocaleIdentifier = CFSTR("kCFLocaleIdentifierKey");
const CFStringRef kCFLocaleLanguageCode = CFSTR("kCFLocaleLanguageCodeKey");
const CFStringRef kCFLocaleCountryCode = CFSTR("kCFLocaleCountryCodeKey");
const CFStringRef kCFLocaleDecimalSeparator = CFSTR("kCFLocaleDecimalSeparatorKey");
const CFStringRef kCFLocaleGroupingSeparator = CFSTR("kCFLocaleGroupingSeparatorKey");
const CFStringRef kCFLocaleMeasurementSystem = CFSTR("kCFLocaleMeasurementSystemKey");
const CFStringRef kCFLocaleUsesMetricSystem = CFSTR("kCFLocaleUsesMetricSystemKey");

CFTypeID CFLocaleGetTypeID(void) { return cf::kTypeIDLocale; }

CFLocaleRef CFLocaleCopyCurrent(void) {
  struct Current {
    std::mutex mutex;
    std::string name;
    cf::Ref<> locale;
  };
  static Current* const current = new Current;  // never freed
  std::string name = environmentLocaleName();
  std::lock_guard<std::mutex> lock(current->mutex);
  if (current->locale && current->name == name) return static_cast<CFLocaleRef>(CFRetain(current->locale.get()));
  std::string canonical;
  if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 ||
      !canonicalIdentifier(name, true, &canonical) || canonical.empty())
    canonical = "en_US_POSIX";
  CFLocaleRef locale = newLocale(canonical);
  current->name = name;
  current->locale = cf::Ref<>::retain(locale);
  return locale;
}

CFLocaleRef CFLocaleGetSystem(void) {
  // Process-wide: the root locale, made on first use and never freed.
  static const __CFLocale* const systemLocale = [] {
    auto locale = std::make_unique<__CFLocale>(std::string());
    locale->makeImmortal();
    return locale.release();
  }();
  return systemLocale;
}

CFLocaleRef CFLocaleCreate(CFAllocatorRef, CFStringRef localeIdentifier) {
  if (!cf::asString(localeIdentifier)) return nullptr;
  std::string canonical;
  if (!canonicalIdentifier(cf::stringToUTF8(localeIdentifier), false, &canonical)) return nullptr;
  return newLocale(canonical);
}

CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale) {
  return cf::isType(locale, cf::kTypeIDLocale) ? locale->idString.get() : nullptr;
}

CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFStringRef key) {
  if (!cf::isType(locale, cf::kTypeIDLocale) || !cf::asString(key)) return nullptr;
  if (CFEqual(key, kCFLocaleIdentifier)) return locale->idString.get();
  if (CFEqual(key, kCFLocaleLanguageCode)) return locale->languageCode.get();
  if (CFEqual(key, kCFLocaleCountryCode)) return locale->countryCode.get();
  if (CFEqual(key, kCFLocaleDecimalSeparator)) return locale->decimalSeparator.get();
  if (CFEqual(key, kCFLocaleGroupingSeparator)) return locale->groupingSeparator.get();
  if (CFEqual(key, kCFLocaleMeasurementSystem)) return locale->measurementSystem.get();
  if (CFEqual(key, kCFLocaleUsesMetricSystem)) return locale->usesMetric ? kCFBooleanTrue : kCFBooleanFalse;
  return nullptr;
}

}  // extern "C"
