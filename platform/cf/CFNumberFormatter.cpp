// Number formatters over ICU's number format. A formatter holds its locale
// and one ICU formatter, used under the formatter's own lock.
#include "platform/cf/CFNumberFormatter.h"

#include <unicode/unum.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"

namespace {

// Lets IcuFormat close the ICU handle on each path out, including the early returns of openFormat.
// unique_ptr calls its deleter for non-null handles only.
struct IcuFormatCloser {
  void operator()(UNumberFormat* format) const { unum_close(format); }
};
using IcuFormat = std::unique_ptr<UNumberFormat, IcuFormatCloser>;

// What a parse found: a whole number when isInteger, else a real one.
struct ParsedNumber {
  bool isInteger = false;
  int64_t integer = 0;
  double real = 0;
};

}  // namespace

// The locale is retained for the life of the formatter. Neither it nor the style changes after
// construction, so both are read without the lock; calls on the ICU format go through lock,
// because parsing changes its attributes for a moment.
struct __CFNumberFormatter final : cf::Object {
  __CFNumberFormatter(CFLocaleRef loc, CFNumberFormatterStyle st, IcuFormat fmt)
      : cf::Object(cf::kTypeIDNumberFormatter), locale(cf::Ref<const __CFLocale>::retain(loc)), style(st),
        format(std::move(fmt)) {}

  cf::Ref<const __CFLocale> locale;
  const CFNumberFormatterStyle style;
  std::mutex lock;  // guards format
  IcuFormat format;
};

namespace {

// Checks the runtime type behind the pointer, so the entry points can treat a wrong object like a
// missing one and answer with NULL, false or the default style.
__CFNumberFormatter* asFormatter(CFNumberFormatterRef formatter) {
  return cf::isType(formatter, cf::kTypeIDNumberFormatter) ? formatter : nullptr;
}

// Runs an ICU call that fills a UChar buffer, growing the buffer once when
// the first size was too small. Empty optional on failure.
template <typename Fill>
std::optional<std::u16string> icuText(Fill fill) {
  std::vector<UChar> buffer(64);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = fill(buffer.data(), static_cast<int32_t>(buffer.size()), &status);
  // On overflow ICU returns the full length needed. A text of 100 units does not fit the 64, so
  // the buffer becomes 101 units, the extra one leaving room for the terminator.
  if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
    buffer.assign(static_cast<size_t>(length) + 1, 0);
    // ICU functions return at once when they are handed a failure status, so the second run would
    // do nothing without this reset.
    status = U_ZERO_ERROR;
    length = fill(buffer.data(), static_cast<int32_t>(buffer.size()), &status);
  }
  // A length equal to the buffer size is accepted: ICU then only warns that there is no
  // terminator, and the string below is built from the length. A length of 0 gives an empty
  // string, not a failure.
  if (U_FAILURE(status) || length < 0 || length > static_cast<int32_t>(buffer.size())) return std::nullopt;
  return std::u16string(buffer.data(), buffer.data() + length);
}

// Ties a property key to its ICU attribute. isBoolean selects the CF type a value must have when
// set and the type that is handed back when copied.
struct AttributeKey {
  CFStringRef key;
  UNumberFormatAttribute attribute;
  bool isBoolean;
};

struct SymbolKey {
  CFStringRef key;
  UNumberFormatSymbol symbol;
};

// The table is a local static, filled on the first call, because the key constants it copies are
// defined further down in this file. CFEqual compares contents, so an equal string that is another
// object also matches.
const AttributeKey* attributeKeyFor(CFStringRef key) {
  static const AttributeKey keys[] = {
      {kCFNumberFormatterMinFractionDigits, UNUM_MIN_FRACTION_DIGITS, false},
      {kCFNumberFormatterMaxFractionDigits, UNUM_MAX_FRACTION_DIGITS, false},
      {kCFNumberFormatterMinIntegerDigits, UNUM_MIN_INTEGER_DIGITS, false},
      {kCFNumberFormatterUseGroupingSeparator, UNUM_GROUPING_USED, true},
  };
  for (const auto& k : keys)
    if (CFEqual(k.key, key)) return &k;
  return nullptr;
}

// The counterpart of attributeKeyFor for properties whose value is text. Callers try the
// attributes first and come here only when none matched.
const SymbolKey* symbolKeyFor(CFStringRef key) {
  static const SymbolKey keys[] = {
      {kCFNumberFormatterDecimalSeparator, UNUM_DECIMAL_SEPARATOR_SYMBOL},
      {kCFNumberFormatterGroupingSeparator, UNUM_GROUPING_SEPARATOR_SYMBOL},
  };
  for (const auto& k : keys)
    if (CFEqual(k.key, key)) return &k;
  return nullptr;
}

// Anything not listed as floating point counts as an integer, even a number outside the
// enumeration, so the caller has to check the range of the type first.
bool isIntegerType(CFNumberType type) {
  switch (type) {
    case kCFNumberFloat32Type:
    case kCFNumberFloat64Type:
    case kCFNumberFloatType:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
      return false;
    default:
      return true;
  }
}

// Parses the whole of the range (the whole string when rangep is NULL) as
// one number. Nothing for a bad range, an empty one, or text that is not one
// number from end to end.
std::optional<ParsedNumber> parseWhole(__CFNumberFormatter* formatter, CFStringRef string, const CFRange* rangep,
                                       bool integersOnly) {
  // A wrong formatter or string ends here, which lets the public functions pass the result of
  // asFormatter on unchecked.
  const __CFString* str = cf::asString(string);
  if (!formatter || !str) return std::nullopt;
  const int64_t total = static_cast<int64_t>(str->chars.size());
  int64_t location = 0, length = total;
  if (rangep) {
    location = rangep->location;
    length = rangep->length;
    // With 5 characters, location 3 and length 3 reach 6 and are refused, while length 2 ends
    // exactly at 5 and is accepted.
    if (location < 0 || length < 0 || location + length > total) return std::nullopt;
  }
  if (length == 0) return std::nullopt;
  const UChar* text = str->chars.data() + location;
  const int32_t textLength = static_cast<int32_t>(length);

  // Held from reading the old attribute to restoring it, so no other thread formats or parses with
  // the temporary integer-only setting.
  std::lock_guard<std::mutex> guard(formatter->lock);
  UNumberFormat* format = formatter->format.get();
  // A negative answer means that this kind of format has no such attribute; there is then nothing
  // to restore after the parse.
  const int32_t wasIntegerOnly = unum_getAttribute(format, UNUM_PARSE_INT_ONLY);
  unum_setAttribute(format, UNUM_PARSE_INT_ONLY, integersOnly ? 1 : 0);
  ParsedNumber result;
  UErrorCode status = U_ZERO_ERROR;
  int32_t position = 0;
  if (integersOnly) {
    result.isInteger = true;
    // ICU stops at the first character it cannot use and reports that place in position. For
    // "12.5" in integer-only mode it stops at 2 of 4, and the check at the end rejects the text.
    result.integer = unum_parseInt64(format, text, textLength, &position, &status);
  } else {
    result.real = unum_parseDouble(format, text, textLength, &position, &status);
    // A whole number that fits is answered as one.
    if (std::isfinite(result.real) && std::trunc(result.real) == result.real && result.real >= -0x1p63 &&
        result.real < 0x1p63) {
      // The upper bound above is exclusive because 2^63 itself does not fit an int64_t and casting
      // it would be undefined, whereas -2^63 fits exactly. So "42" becomes the integer 42 and
      // "42.5" stays real.
      result.isInteger = true;
      result.integer = static_cast<int64_t>(result.real);
    }
  }
  // Restored before the status is examined, so a failed parse leaves the format as it was too.
  if (wasIntegerOnly >= 0) unum_setAttribute(format, UNUM_PARSE_INT_ONLY, wasIntegerOnly);
  // Success requires that the whole range was used up. The caller's range therefore already
  // describes what was parsed, and nothing needs to be written back to it.
  if (U_FAILURE(status) || position != textLength) return std::nullopt;
  return result;
}

// The caller owns the new number.
CFNumberRef createNumber(const ParsedNumber& parsed) {
  return parsed.isInteger ? CFNumberCreate(nullptr, kCFNumberSInt64Type, &parsed.integer)
                          : CFNumberCreate(nullptr, kCFNumberFloat64Type, &parsed.real);
}

// Returns an empty handle for a style outside the switch or when ICU reports a failure. Only the
// ICU failure prints a line.
IcuFormat openFormat(const char* locale, CFNumberFormatterStyle style) {
  UNumberFormatStyle icuStyle;
  switch (style) {
    case kCFNumberFormatterNoStyle:
    case kCFNumberFormatterDecimalStyle:
      icuStyle = UNUM_DECIMAL;
      break;
    case kCFNumberFormatterCurrencyStyle:
      icuStyle = UNUM_CURRENCY;
      break;
    case kCFNumberFormatterPercentStyle:
      icuStyle = UNUM_PERCENT;
      break;
    case kCFNumberFormatterScientificStyle:
      icuStyle = UNUM_SCIENTIFIC;
      break;
    case kCFNumberFormatterSpellOutStyle:
      icuStyle = UNUM_SPELLOUT;
      break;
    default:
      return nullptr;
  }
  UErrorCode status = U_ZERO_ERROR;
  // The handle is owned before the status is looked at, so whatever ICU returned is closed on the
  // failure path.
  IcuFormat format(unum_open(icuStyle, nullptr, 0, locale, nullptr, &status));
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "CFNumberFormatterCreate: ICU cannot make a formatter for \"%s\" (%s)\n", locale,
                 u_errorName(status));
    return nullptr;
  }
  if (style == kCFNumberFormatterNoStyle) {
    // Whole numbers without grouping.
    unum_setAttribute(format.get(), UNUM_GROUPING_USED, 0);
    // The no-style format is the decimal one with these two settings changed, so 1234.6 comes out
    // as "1235" instead of "1,234.6".
    unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, 0);
  }
  return format;
}

}  // namespace

extern "C" {

const CFStringRef kCFNumberFormatterMinFractionDigits = CFSTR("kCFNumberFormatterMinFractionDigitsKey");
const CFStringRef kCFNumberFormatterMaxFractionDigits = CFSTR("kCFNumberFormatterMaxFractionDigitsKey");
const CFStringRef kCFNumberFormatterMinIntegerDigits = CFSTR("kCFNumberFormatterMinIntegerDigitsKey");
const CFStringRef kCFNumberFormatterUseGroupingSeparator = CFSTR("kCFNumberFormatterUseGroupingSeparatorKey");
const CFStringRef kCFNumberFormatterDecimalSeparator = CFSTR("kCFNumberFormatterDecimalSeparatorKey");
const CFStringRef kCFNumberFormatterGroupingSeparator = CFSTR("kCFNumberFormatterGroupingSeparatorKey");

CFTypeID CFNumberFormatterGetTypeID(void) { return cf::kTypeIDNumberFormatter; }

CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFNumberFormatterStyle style) {
  if (locale && !cf::isType(locale, cf::kTypeIDLocale)) return nullptr;
  if (!locale) locale = CFLocaleGetSystem();
  // Kept in a local variable because openFormat receives a pointer into it.
  std::string id = cf::stringToUTF8(CFLocaleGetIdentifier(locale));
  IcuFormat format = openFormat(id.c_str(), style);
  if (!format) return nullptr;
  return std::make_unique<__CFNumberFormatter>(locale, style, std::move(format)).release();
}

// The locale is not retained for the caller; it lasts as long as the formatter holds it.
CFLocaleRef CFNumberFormatterGetLocale(CFNumberFormatterRef formatter) {
  __CFNumberFormatter* f = asFormatter(formatter);
  return f ? f->locale.get() : nullptr;
}

CFNumberFormatterStyle CFNumberFormatterGetStyle(CFNumberFormatterRef formatter) {
  __CFNumberFormatter* f = asFormatter(formatter);
  return f ? f->style : kCFNumberFormatterNoStyle;
}

void CFNumberFormatterSetProperty(CFNumberFormatterRef formatter, CFStringRef key, CFTypeRef value) {
  __CFNumberFormatter* f = asFormatter(formatter);
  if (!f || !value) return;
  if (const AttributeKey* k = attributeKeyFor(key)) {
    int32_t number = 0;
    if (k->isBoolean) {
      if (CFGetTypeID(value) != CFBooleanGetTypeID()) return;
      number = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    } else {
      if (CFGetTypeID(value) != CFNumberGetTypeID()) return;
      // A count out of range saturates, then negative counts are 0.
      CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
      if (number < 0) number = 0;
    }
    // Taken only after the value has been checked and converted, so a value of the wrong type
    // returns without touching the lock or the format.
    std::lock_guard<std::mutex> guard(f->lock);
    unum_setAttribute(f->format.get(), k->attribute, number);
  } else if (const SymbolKey* s = symbolKeyFor(key)) {
    const __CFString* text = cf::asString(static_cast<CFStringRef>(value));
    if (!text) return;
    std::lock_guard<std::mutex> guard(f->lock);
    UErrorCode status = U_ZERO_ERROR;
    unum_setSymbol(f->format.get(), s->symbol, text->chars.data(), static_cast<int32_t>(text->chars.size()),
                   &status);
  }
}

CFTypeRef CFNumberFormatterCopyProperty(CFNumberFormatterRef formatter, CFStringRef key) {
  __CFNumberFormatter* f = asFormatter(formatter);
  if (!f) return nullptr;
  std::lock_guard<std::mutex> guard(f->lock);
  if (const AttributeKey* k = attributeKeyFor(key)) {
    int32_t number = unum_getAttribute(f->format.get(), k->attribute);
    if (number < 0) return nullptr;  // not a property of this kind of formatter
    // The shared boolean is retained so that the caller owns one reference in every case, just as
    // with the number and string results.
    if (k->isBoolean) return CFRetain(number ? kCFBooleanTrue : kCFBooleanFalse);
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
  }
  if (const SymbolKey* s = symbolKeyFor(key)) {
    auto text = icuText([&](UChar* buffer, int32_t size, UErrorCode* status) {
      return unum_getSymbol(f->format.get(), s->symbol, buffer, size, status);
    });
    return text ? cf::newString(std::move(*text)) : nullptr;
  }
  return nullptr;
}

CFStringRef CFNumberFormatterCreateStringWithNumber(CFAllocatorRef, CFNumberFormatterRef formatter,
                                                    CFNumberRef number) {
  __CFNumberFormatter* f = asFormatter(formatter);
  if (!f || CFGetTypeID(number) != CFNumberGetTypeID()) return nullptr;
  std::optional<std::u16string> text;
  std::lock_guard<std::mutex> guard(f->lock);
  // Integers take their own path because a double cannot hold all 64-bit values: 9007199254740993
  // would be printed as 9007199254740992.
  if (CFNumberIsFloatType(number)) {
    double value = 0;
    CFNumberGetValue(number, kCFNumberFloat64Type, &value);
    text = icuText([&](UChar* buffer, int32_t size, UErrorCode* status) {
      return unum_formatDouble(f->format.get(), value, buffer, size, nullptr, status);
    });
  } else {
    int64_t value = 0;
    CFNumberGetValue(number, kCFNumberSInt64Type, &value);
    text = icuText([&](UChar* buffer, int32_t size, UErrorCode* status) {
      return unum_formatInt64(f->format.get(), value, buffer, size, nullptr, status);
    });
  }
  return text ? cf::newString(std::move(*text)) : nullptr;
}

CFStringRef CFNumberFormatterCreateStringWithValue(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                   CFNumberType numberType, const void* valuePtr) {
  if (!asFormatter(formatter) || !valuePtr) return nullptr;
  // The temporary number is released when this function returns. An unknown numberType gives NULL
  // from CFNumberCreate and ends in the check below.
  cf::Ref<const __CFNumber> number = cf::Ref<const __CFNumber>::adopt(CFNumberCreate(allocator, numberType, valuePtr));
  if (!number) return nullptr;
  return CFNumberFormatterCreateStringWithNumber(allocator, formatter, number.get());
}

CFNumberRef CFNumberFormatterCreateNumberFromString(CFAllocatorRef, CFNumberFormatterRef formatter,
                                                    CFStringRef string, CFRange* rangep, CFOptionFlags options) {
  auto parsed = parseWhole(asFormatter(formatter), string, rangep, (options & kCFNumberFormatterParseIntegersOnly) != 0);
  return parsed ? createNumber(*parsed) : nullptr;
}

Boolean CFNumberFormatterGetValueFromString(CFNumberFormatterRef formatter, CFStringRef string, CFRange* rangep,
                                            CFNumberType numberType, void* valuePtr) {
  if (!valuePtr || numberType < kCFNumberSInt8Type || numberType > kCFNumberMaxType) return false;
  // An integer target switches to integer-only parsing, so "12.5" for an SInt32 fails in the parse
  // and leaves *valuePtr untouched.
  auto parsed = parseWhole(asFormatter(formatter), string, rangep, isIntegerType(numberType));
  if (!parsed) return false;
  cf::Ref<const __CFNumber> number = cf::Ref<const __CFNumber>::adopt(createNumber(*parsed));
  // The conversion stores its result even when it is inexact. "300" read as SInt8 writes 44 and
  // answers false; as Float32, "0.5" answers true but "0.1" answers false because it had to be
  // rounded.
  return number && CFNumberGetValue(number.get(), numberType, valuePtr);
}

}  // extern "C"
