// Number formatters: styles, the digit and separator properties, and parsing
// that accepts a string only when all of it is one number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace {

using FormatterRef = cf::Ref<struct __CFNumberFormatter>;
using LocaleRef = cf::Ref<const __CFLocale>;
using NumberRef = cf::Ref<const __CFNumber>;
using StringRef = cf::Ref<const __CFString>;

// Null gives a visible text, so a missing string does not look like an empty one. The string is
// borrowed and not released here.
std::string text(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string("(null)"); }

// adopt() takes over the reference that the Create function returns, so the wrapper releases it
// once and nothing leaks.
StringRef str(const char* s) { return StringRef::adopt(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8)); }

NumberRef number(SInt32 v) { return NumberRef::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &v)); }

// The style is passed on unchecked so that tests can try bad ones; a refused creation gives an
// empty reference. The local locale reference ends here, so the formatter needs one of its own.
FormatterRef formatter(const char* locale, CFNumberFormatterStyle style) {
  LocaleRef loc = LocaleRef::adopt(CFLocaleCreate(nullptr, str(locale).get()));
  return FormatterRef::adopt(CFNumberFormatterCreate(nullptr, loc.get(), style));
}

std::string format(CFNumberFormatterRef f, double value) {
  // The value goes in by address, so the type constant must match the variable. The adopted string
  // lives to the end of the full expression, long enough for text() to copy it.
  return text(StringRef::adopt(CFNumberFormatterCreateStringWithValue(nullptr, f, kCFNumberFloat64Type, &value)).get());
}

// --- Styles -------------------------------------------------------------------

struct StyleCase {
  CFNumberFormatterStyle style;
  double value;
  const char* expected;
};

class StyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleTest, FormatsInTheStyle) {
  FormatterRef f = formatter("en_US", GetParam().style);
  ASSERT_TRUE(f);
  EXPECT_EQ(CFNumberFormatterGetStyle(f.get()), GetParam().style);
  EXPECT_EQ(format(f.get(), GetParam().value), GetParam().expected);
}

// The same 1234.5678 shows each style's own digits: none without a style, up to three for decimal,
// two for dollars and all of them in scientific form. Percent multiplies by 100, so 0.25 gives
// "25%".
INSTANTIATE_TEST_SUITE_P(Styles, StyleTest,
                         ::testing::Values(StyleCase{kCFNumberFormatterNoStyle, 1234.5678, "1235"},
                                           StyleCase{kCFNumberFormatterDecimalStyle, 1234.5678, "1,234.568"},
                                           StyleCase{kCFNumberFormatterCurrencyStyle, 1234.5678, "$1,234.57"},
                                           StyleCase{kCFNumberFormatterPercentStyle, 0.25, "25%"},
                                           StyleCase{kCFNumberFormatterScientificStyle, 1234.5678, "1.2345678E3"},
                                           StyleCase{kCFNumberFormatterSpellOutStyle, 42, "forty-two"}));

TEST(NumberFormatter, UnknownStyleOrLocaleObjectIsRefused) {
  // Styles are plain integers here, so the compiler lets 6 and -1 through and creation itself must
  // refuse them.
  EXPECT_FALSE(formatter("en_US", 6));
  EXPECT_FALSE(formatter("en_US", -1));
  // A string object stands where a locale belongs, so the refusal depends on a run-time check of
  // the object's type.
  EXPECT_EQ(CFNumberFormatterCreate(nullptr, reinterpret_cast<CFLocaleRef>(CFSTR("en_US")), 1), nullptr);
}

TEST(NumberFormatter, KeepsItsLocale) {
  LocaleRef loc = LocaleRef::adopt(CFLocaleCreate(nullptr, CFSTR("de_DE")));
  FormatterRef f = FormatterRef::adopt(CFNumberFormatterCreate(nullptr, loc.get(), kCFNumberFormatterDecimalStyle));
  ASSERT_TRUE(f);
  CFLocaleRef raw = loc.get();
  // Drops the test's reference, leaving the formatter's own to keep the locale alive. `raw` then
  // serves to check that it is the same object and not a copy.
  loc = LocaleRef();
  EXPECT_EQ(CFNumberFormatterGetLocale(f.get()), raw);
  EXPECT_EQ(text(CFLocaleGetIdentifier(CFNumberFormatterGetLocale(f.get()))), "de_DE");
  EXPECT_EQ(format(f.get(), 12.5), "12,5");

  FormatterRef system = FormatterRef::adopt(CFNumberFormatterCreate(nullptr, nullptr, kCFNumberFormatterDecimalStyle));
  ASSERT_TRUE(system);
  // A null locale stands for the system locale, not for the current user's.
  EXPECT_EQ(CFNumberFormatterGetLocale(system.get()), CFLocaleGetSystem());
}

// --- Fraction digits ---------------------------------------------------------

struct DigitsCase {
  const char* locale;
  // Set in each case, even when it is 0; the maximum is set just when it is not negative.
  int minDigits;
  int maxDigits;  // -1: the formatter's default
  double value;
  const char* expected;
};

class FractionDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(FractionDigitsTest, RoundsAndPads) {
  const DigitsCase& c = GetParam();
  FormatterRef f = formatter(c.locale, kCFNumberFormatterDecimalStyle);
  ASSERT_TRUE(f);
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMinFractionDigits, number(c.minDigits).get());
  if (c.maxDigits >= 0)
    CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMaxFractionDigits, number(c.maxDigits).get());
  EXPECT_EQ(format(f.get(), c.value), c.expected);
}

// The fraction .5678 rounds at each length: 1,235 with none, then .6, .57 and .568. The German
// cases give the same digits with the two separators swapped.
INSTANTIATE_TEST_SUITE_P(
    Digits, FractionDigitsTest,
    ::testing::Values(DigitsCase{"en_US", 0, 0, 1234.5678, "1,235"}, DigitsCase{"en_US", 1, 1, 1234.5678, "1,234.6"},
                      DigitsCase{"en_US", 2, 2, 1234.5678, "1,234.57"},
                      DigitsCase{"en_US", 3, 3, 1234.5678, "1,234.568"},
                      DigitsCase{"de_DE", 0, 0, 1234.5678, "1.235"}, DigitsCase{"de_DE", 1, 1, 1234.5678, "1.234,6"},
                      DigitsCase{"de_DE", 2, 2, 1234.5678, "1.234,57"},
                      DigitsCase{"de_DE", 3, 3, 1234.5678, "1.234,568"},
                      // A minimum pads; the default maximum still applies.
                      DigitsCase{"en_US", 0, -1, 12.5, "12.5"}, DigitsCase{"en_US", 2, -1, 12.5, "12.50"},
                      DigitsCase{"de_DE", 3, -1, 12.5, "12,500"}, DigitsCase{"en_US", 1, -1, -1.5, "-1.5"},
                      DigitsCase{"en_US", 0, -1, 7, "7"}, DigitsCase{"de_DE", 1, -1, 12.5, "12,5"}));

TEST(NumberFormatter, SinglePrecisionQuotientFormatsAsItsDecimal) {
  FormatterRef f = formatter("en_US", kCFNumberFormatterDecimalStyle);
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMinFractionDigits, number(1).get());
  // -1.5 is exact in binary, so the float must print without stray digits, such as those that 0.1f
  // would show when widened to a double.
  float value = -15 / 10.0f;
  EXPECT_EQ(text(StringRef::adopt(CFNumberFormatterCreateStringWithValue(nullptr, f.get(), kCFNumberFloat32Type, &value)).get()),
            "-1.5");
  // The minimum of one fraction digit also pads an integer value, so 7 becomes "7.0".
  SInt32 whole = 7;
  EXPECT_EQ(text(StringRef::adopt(CFNumberFormatterCreateStringWithValue(nullptr, f.get(), kCFNumberSInt32Type, &whole)).get()),
            "7.0");
  SInt64 big = 9007199254740993LL;  // not exact as a double
  // Undoes the minimum set above and turns grouping off, so that the result is the bare digits of
  // the integer.
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMinFractionDigits, number(0).get());
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterUseGroupingSeparator, kCFBooleanFalse);
  NumberRef n = NumberRef::adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
  // This is 2^53 + 1. A detour through a double would round it to 9007199254740992, so the last
  // digit shows that the integer is formatted directly.
  EXPECT_EQ(text(StringRef::adopt(CFNumberFormatterCreateStringWithNumber(nullptr, f.get(), n.get())).get()),
            "9007199254740993");
  EXPECT_EQ(CFNumberFormatterCreateStringWithValue(nullptr, f.get(), kCFNumberSInt32Type, nullptr), nullptr);
  EXPECT_EQ(CFNumberFormatterCreateStringWithNumber(nullptr, f.get(), nullptr), nullptr);
}

// --- Properties ---------------------------------------------------------------

SInt32 intProperty(CFNumberFormatterRef f, CFStringRef key) {
  NumberRef n = NumberRef::adopt(static_cast<CFNumberRef>(CFNumberFormatterCopyProperty(f, key)));
  // Returned when the property is missing. It cannot be confused with a stored digit count,
  // because negative counts are kept as 0.
  SInt32 v = -1;
  if (n) CFNumberGetValue(n.get(), kCFNumberSInt32Type, &v);
  return v;
}

std::string stringProperty(CFNumberFormatterRef f, CFStringRef key) {
  // A property that does not exist comes back as "(null)". The copied value is owned by this
  // function and released when the expression ends.
  return text(StringRef::adopt(static_cast<CFStringRef>(CFNumberFormatterCopyProperty(f, key))).get());
}

TEST(NumberFormatterProperties, SetAndCopyBack) {
  FormatterRef f = formatter("en_US", kCFNumberFormatterDecimalStyle);
  ASSERT_TRUE(f);
  // These defaults explain the decimal results above: a minimum of 0 drops the fraction of 7, and
  // a maximum of 3 turns 1234.5678 into 1,234.568.
  EXPECT_EQ(intProperty(f.get(), kCFNumberFormatterMinFractionDigits), 0);
  EXPECT_EQ(intProperty(f.get(), kCFNumberFormatterMaxFractionDigits), 3);
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMaxFractionDigits, number(1).get());
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMinIntegerDigits, number(3).get());
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterUseGroupingSeparator, kCFBooleanFalse);
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterDecimalSeparator, CFSTR("_"));
  EXPECT_EQ(intProperty(f.get(), kCFNumberFormatterMaxFractionDigits), 1);
  EXPECT_EQ(intProperty(f.get(), kCFNumberFormatterMinIntegerDigits), 3);
  CFTypeRef grouping = CFNumberFormatterCopyProperty(f.get(), kCFNumberFormatterUseGroupingSeparator);
  // Booleans are shared constants, so comparing the pointers is enough.
  EXPECT_EQ(grouping, kCFBooleanFalse);
  if (grouping) CFRelease(grouping);
  EXPECT_EQ(stringProperty(f.get(), kCFNumberFormatterDecimalSeparator), "_");
  // Three settings meet here: 5 is padded to "005", the separator is "_", and one fraction digit
  // is kept. 5.25 lies exactly halfway and goes to the even digit, 5.2 and not 5.3.
  EXPECT_EQ(format(f.get(), 5.25), "005_2");
  // The minimum of three integer digits pads but does not cut, and with a minimum fraction of 0 no
  // separator is printed.
  EXPECT_EQ(format(f.get(), 12345), "12345");

  // Grouping was switched off above, so it has to come back on before the new separator can show.
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterUseGroupingSeparator, kCFBooleanTrue);
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterGroupingSeparator, CFSTR("'"));
  EXPECT_EQ(stringProperty(f.get(), kCFNumberFormatterGroupingSeparator), "'");
  EXPECT_EQ(format(f.get(), 1234567), "1'234'567");
}

TEST(NumberFormatterProperties, WrongValuesChangeNothing) {
  FormatterRef f = formatter("en_US", kCFNumberFormatterDecimalStyle);
  ASSERT_TRUE(f);
  // The calls from here on each get one thing wrong: a string for a number, a number for a
  // boolean, a number for a string, a null value, an unknown key and a null formatter.
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMaxFractionDigits, CFSTR("2"));
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterUseGroupingSeparator, number(0).get());
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterDecimalSeparator, number(1).get());
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterDecimalSeparator, nullptr);
  CFNumberFormatterSetProperty(f.get(), CFSTR("NoSuchKey"), number(1).get());
  CFNumberFormatterSetProperty(nullptr, kCFNumberFormatterMaxFractionDigits, number(1).get());
  // Still the default output. Had the string "2" been taken as the maximum, the result would be
  // "1,234.57".
  EXPECT_EQ(format(f.get(), 1234.5678), "1,234.568");
  EXPECT_EQ(CFNumberFormatterCopyProperty(f.get(), CFSTR("NoSuchKey")), nullptr);
  // Negative digit counts count as none.
  CFNumberFormatterSetProperty(f.get(), kCFNumberFormatterMaxFractionDigits, number(-4).get());
  EXPECT_EQ(intProperty(f.get(), kCFNumberFormatterMaxFractionDigits), 0);
  // The -4 is stored as 0, so the value is rounded to a whole number.
  EXPECT_EQ(format(f.get(), 1234.5678), "1,235");
}

// --- Parsing ------------------------------------------------------------------

struct ParseCase {
  const char* locale;
  const char* input;
  // Reaches just the call that creates a number object; the call that fetches a plain value takes
  // no options.
  CFOptionFlags options;
  bool ok;
  // Not looked at when `ok` is false.
  double value;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, WholeStringMustBeOneNumber) {
  const ParseCase& c = GetParam();
  FormatterRef f = formatter(c.locale, kCFNumberFormatterDecimalStyle);
  ASSERT_TRUE(f);
  StringRef input = str(c.input);
  // The null range selects the whole string.
  NumberRef n = NumberRef::adopt(CFNumberFormatterCreateNumberFromString(nullptr, f.get(), input.get(), nullptr, c.options));
  double parsed = 0;
  bool gotValue = CFNumberFormatterGetValueFromString(f.get(), input.get(), nullptr, kCFNumberFloat64Type, &parsed);
  if (!c.ok) {
    EXPECT_FALSE(n) << c.input;
    // The second call does not know about the integers-only option, so it may well read "12.5"
    // where the first must refuse it. Its result is therefore not checked in that case.
    if (!(c.options & kCFNumberFormatterParseIntegersOnly)) {
      EXPECT_FALSE(gotValue) << c.input;
    }
    return;
  }
  ASSERT_TRUE(n) << c.input;
  double value = 0;
  CFNumberGetValue(n.get(), kCFNumberFloat64Type, &value);
  // Exact comparison works because the expected values, such as 1234.5 and 0.25, have exact binary
  // forms.
  EXPECT_EQ(value, c.value);
  // A whole value must come back as an integer number and the others as floating point: 12 is not
  // a float type, 12.5 is.
  EXPECT_EQ(CFNumberIsFloatType(n.get()), c.value != std::trunc(c.value));
}

const CFOptionFlags kInt = kCFNumberFormatterParseIntegersOnly;

// Spaces at either end are not skipped, and integers-only refuses "12.5" without cutting it to 12.
// "1,234.5" is good in en_US but fails in de_DE, where the comma starts the fraction and a point
// may not follow it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ParseTest,
    ::testing::Values(ParseCase{"en_US", "12", 0, true, 12}, ParseCase{"en_US", "-5", 0, true, -5},
                      ParseCase{"en_US", "1,234.5", 0, true, 1234.5}, ParseCase{"en_US", "0.25", 0, true, 0.25},
                      ParseCase{"en_US", "12", kInt, true, 12}, ParseCase{"de_DE", "1.234,5", 0, true, 1234.5},
                      ParseCase{"de_DE", "12,5", 0, true, 12.5},
                      // Not a number from end to end.
                      ParseCase{"en_US", "12abc", 0, false, 0}, ParseCase{"en_US", "", 0, false, 0},
                      ParseCase{"en_US", "1,2,3", 0, false, 0}, ParseCase{"en_US", "12 ", 0, false, 0},
                      ParseCase{"en_US", " 12", 0, false, 0}, ParseCase{"en_US", "abc", 0, false, 0},
                      ParseCase{"en_US", "12.5", kInt, false, 0}, ParseCase{"en_US", "--3", 0, false, 0},
                      ParseCase{"de_DE", "1,2,3", 0, false, 0}, ParseCase{"de_DE", "1,234.5", 0, false, 0},
                      ParseCase{"de_DE", "12abc", 0, false, 0}));

TEST(NumberFormatterParsing, RangeSelectsTheTextAndMustBeInside) {
  FormatterRef f = formatter("en_US", kCFNumberFormatterDecimalStyle);
  StringRef input = str("xx123yy");
  // Location 2 and length 3 pick "123" out of "xx123yy".
  CFRange range = CFRangeMake(2, 3);
  NumberRef n = NumberRef::adopt(CFNumberFormatterCreateNumberFromString(nullptr, f.get(), input.get(), &range, 0));
  ASSERT_TRUE(n);
  SInt32 v = 0;
  EXPECT_TRUE(CFNumberGetValue(n.get(), kCFNumberSInt32Type, &v));
  EXPECT_EQ(v, 123);
  // The range is passed by address and could be changed; here the whole of it was one number, so
  // it comes back as it was.
  EXPECT_EQ(range.location, 2);
  EXPECT_EQ(range.length, 3);

  // The first two lie inside the string but take in letters. The others start before it, run past
  // its end, or have a negative or zero length. In the last, location plus length exceeds 32 bits,
  // so a wrapped sum must not make it look valid.
  const CFRange bad[] = {CFRangeMake(2, 4), CFRangeMake(0, 7), CFRangeMake(-1, 3), CFRangeMake(5, 10),
                         CFRangeMake(2, -1), CFRangeMake(3, 0), CFRangeMake(INT32_MAX, INT32_MAX)};
  for (CFRange r : bad) {
    SCOPED_TRACE(testing::Message() << r.location << "," << r.length);
    // The function takes a pointer to a range it may write to, so each constant entry is copied
    // first.
    CFRange copy = r;
    EXPECT_EQ(CFNumberFormatterCreateNumberFromString(nullptr, f.get(), input.get(), &copy, 0), nullptr);
  }
}

TEST(NumberFormatterParsing, ValueMustFitTheType) {
  FormatterRef f = formatter("en_US", kCFNumberFormatterDecimalStyle);
  SInt32 i32 = 0;
  EXPECT_TRUE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("42"), nullptr, kCFNumberSInt32Type, &i32));
  EXPECT_EQ(i32, 42);
  // A fraction is refused for an integer type, not cut to 2.
  EXPECT_FALSE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("2.5"), nullptr, kCFNumberSInt32Type, &i32));
  // Three thousand million is above the 32-bit limit of 2,147,483,647, so parsing succeeds as text
  // but the value does not fit.
  EXPECT_FALSE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("3,000,000,000"), nullptr, kCFNumberSInt32Type, &i32));
  SInt8 i8 = 0;
  // 300 is above 127; simply cutting it to eight bits would give 44. The next line checks that
  // -128, the lowest value, is still accepted.
  EXPECT_FALSE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("300"), nullptr, kCFNumberSInt8Type, &i8));
  EXPECT_TRUE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("-128"), nullptr, kCFNumberSInt8Type, &i8));
  EXPECT_EQ(i8, -128);
  double d = 0;
  EXPECT_TRUE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("2.5"), nullptr, kCFNumberFloat64Type, &d));
  EXPECT_EQ(d, 2.5);
  // The text is fine in these last three calls; what fails is a null destination, an unknown type
  // number and a null formatter.
  EXPECT_FALSE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("2"), nullptr, kCFNumberSInt32Type, nullptr));
  EXPECT_FALSE(CFNumberFormatterGetValueFromString(f.get(), CFSTR("2"), nullptr, 99, &d));
  EXPECT_FALSE(CFNumberFormatterGetValueFromString(nullptr, CFSTR("2"), nullptr, kCFNumberSInt32Type, &i32));
}

TEST(NumberFormatterParsing, ParsesWhatItFormats) {
  for (const char* locale : {"en_US", "de_DE", "fr_FR", "ja_JP"}) {
    SCOPED_TRACE(locale);
    FormatterRef f = formatter(locale, kCFNumberFormatterDecimalStyle);
    // Two fraction digits stay within the default maximum of three, so formatting loses nothing.
    // The sign and separators follow the locale, as in "-1.234.567,25" for de_DE.
    std::string formatted = format(f.get(), -1234567.25);
    double back = 0;
    EXPECT_TRUE(CFNumberFormatterGetValueFromString(f.get(), str(formatted.c_str()).get(), nullptr,
                                                    kCFNumberFloat64Type, &back))
        << formatted;
    // A quarter is exact in binary, so the value must come back identical and not merely close.
    EXPECT_EQ(back, -1234567.25);
  }
}

}  // namespace
