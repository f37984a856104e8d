// Format strings: conversions, flags, widths and precisions, positions and
// length modifiers through the counting C++ templates, the same engine
// through va_list, argument records, and formats with too few arguments or
// arguments of the wrong kind.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "platform/cf.h"
#include "platform/cf/Format.h"
#include "platform/cf/Object.h"

namespace {

using StringRef = cf::Ref<const __CFString>;

std::string text(CFStringRef s) { return cf::stringToUTF8(s); }

// Goes through the counting template, so the engine knows the number and kinds of the arguments
// and can cope with missing or mismatched ones. The format is named in the message when no string
// comes back.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
  StringRef f = StringRef::adopt(CFStringCreateWithCString(nullptr, fmt, kCFStringEncodingUTF8));
  StringRef s = StringRef::adopt(CFStringCreateWithFormat(nullptr, nullptr, f.get(), args...));
  EXPECT_TRUE(s) << fmt;
  return text(s.get());
}

// The va_list form, as a C caller reaches it.
std::string formatV(const char* fmt, ...) {
  // A va_list carries neither a count nor types, so the cases using this helper must pass exactly
  // what the format asks for; there are no mismatch cases for it.
  StringRef f = StringRef::adopt(CFStringCreateWithCString(nullptr, fmt, kCFStringEncodingUTF8));
  va_list ap;
  va_start(ap, fmt);
  StringRef s = StringRef::adopt(CFStringCreateWithFormatAndArguments(nullptr, nullptr, f.get(), ap));
  // The list may be ended only after the call that reads it has returned.
  va_end(ap);
  return text(s.get());
}

struct FormatCase {
  const char* name;
  // The formatting is held as a function so that it runs inside the test body, where a failure is
  // attributed to its case, and so that rows can differ in argument types.
  std::function<std::string()> run;
  const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Format : public testing::TestWithParam<FormatCase> {};

// One test body serves the five tables below and the va_list table, and their instantiation
// prefixes keep the names apart.
TEST_P(Format, Prints) { EXPECT_EQ(GetParam().run(), GetParam().expected); }

// The text ends in a zero unit because %S without a precision reads up to it.
const UniChar kTray[] = {'T', 'r', 'a', 'y', 0};
// Only the address of this variable is used, as a pointer argument for a float conversion.
int anchor;

// A null pointer prints as 0x0 and null text or objects as (null), whatever the C library would
// print. The literal 2.005 has no exact binary form and is stored slightly below that value, so
// %.2f gives 2.00. In %.2S the precision counts units and keeps "Tr".
INSTANTIATE_TEST_SUITE_P(
    Conversions, Format,
    testing::Values(
        FormatCase{"Integers", [] { return format("%d %i %u %o %x %X", -7, 42, 7u, 8, 255, 255); },
                   "-7 42 7 10 ff FF"},
        FormatCase{"UnsignedOfNegative", [] { return format("%u %x", -1, -1); }, "4294967295 ffffffff"},
        FormatCase{"Character", [] { return format("[%c%c]", 'O', 'K'); }, "[OK]"},
        FormatCase{"CString", [] { return format("%s|%s", "Caf\xC3\xA9", static_cast<const char*>(nullptr)); },
                   "Caf\xC3\xA9|(null)"},
        FormatCase{"Pointer", [] { return format("%p %p", reinterpret_cast<void*>(0x1f), nullptr); }, "0x1f 0x0"},
        FormatCase{"Exponent", [] { return format("%e %E", 12345.678, 0.00012); }, "1.234568e+04 1.200000E-04"},
        FormatCase{"Fixed", [] { return format("%f %.2f %F", 3.14159, 2.005, INFINITY); }, "3.141590 2.00 INF"},
        FormatCase{"General", [] { return format("%g %G %g", 0.0001, 1e-10, 100000.0); }, "0.0001 1E-10 100000"},
        FormatCase{"Hex", [] { return format("%a %A", 1.0, 0.5); }, "0x1p+0 0X1P-1"},
        FormatCase{"Percent", [] { return format("100%% %d%%", 5); }, "100% 5%"},
        FormatCase{"Object", [] { return format("<%@>", CFSTR("Tray 1")); }, "<Tray 1>"},
        FormatCase{"NullObject", [] { return format("<%@>", static_cast<CFTypeRef>(nullptr)); }, "<(null)>"},
        FormatCase{"UniChar", [] { return format("%C%C", static_cast<UniChar>(0x00E9), static_cast<UniChar>('!')); },
                   "\xC3\xA9!"},
        FormatCase{"UniCharText", [] { return format("%S|%.2S", kTray, kTray); }, "Tray|Tr"},
        FormatCase{"NullUniCharText", [] { return format("%S", static_cast<const UniChar*>(nullptr)); }, "(null)"},
        FormatCase{"NonAsciiFormat", [] { return format("Gr\xC3\xB6\xC3\x9F" "e: %d", 5); },
                   "Gr\xC3\xB6\xC3\x9F" "e: 5"}));

// Short modifiers keep the low bits: 300 - 256 = 44 and 70000 - 65536 = 4464. A 32-bit -1 under
// %lu is sign-extended to 64 bits first, giving 18446744073709551615. Unlike in C, a plain %d
// prints a 64-bit argument in full, because the template records its width.
INSTANTIATE_TEST_SUITE_P(
    LengthModifiers, Format,
    testing::Values(FormatCase{"hhdOf300", [] { return format("%hhd", 300); }, "44"},
                    FormatCase{"hhuOfMinus1", [] { return format("%hhu", -1); }, "255"},
                    FormatCase{"hdOf70000", [] { return format("%hd", 70000); }, "4464"},
                    FormatCase{"lldOfInt64Min", [] { return format("%lld", INT64_MIN); }, "-9223372036854775808"},
                    FormatCase{"qdOfInt64Max", [] { return format("%qd", INT64_MAX); }, "9223372036854775807"},
                    FormatCase{"zuOfSizeMax", [] { return format("%zu", SIZE_MAX); }, "18446744073709551615"},
                    FormatCase{"jdAndtd", [] { return format("%jd %td", INTMAX_MIN, static_cast<ptrdiff_t>(-3)); },
                               "-9223372036854775808 -3"},
                    FormatCase{"lf", [] { return format("%lf", 2.5); }, "2.500000"},
                    FormatCase{"Lf", [] { return format("%Lf", 2.5L); }, "2.500000"},
                    // A 32-bit CFIndex or SInt32 printed with %ld keeps its sign.
                    FormatCase{"ldOfSInt32", [] { return format("%ld %lu", static_cast<SInt32>(-5), static_cast<SInt32>(-1)); },
                               "-5 18446744073709551615"},
                    FormatCase{"dOfInt64KeepsTheValue", [] { return format("%d", static_cast<int64_t>(5000000000)); },
                               "5000000000"},
                    FormatCase{"lxOfUInt32", [] { return format("%lx", 0xFFFFFFFFu); }, "ffffffff"}));

// A negative star width means left alignment with its absolute value, and a negative star
// precision means none, so %f falls back to six digits. For %s the width counts characters, so the
// two-byte letter gets four spaces in a field of 5, while the precision counts bytes. For %@ the
// precision counts UTF-16 units, and half a surrogate pair is dropped. An enormous width is cut to
// 65536 so that a format cannot demand a gigantic result.
INSTANTIATE_TEST_SUITE_P(
    WidthAndPrecision, Format,
    testing::Values(FormatCase{"Width", [] { return format("[%5d][%-5d][%05d]", 42, 42, 42); }, "[   42][42   ][00042]"},
                    FormatCase{"Signs", [] { return format("[%+d][% d][%+d]", 42, 42, -42); }, "[+42][ 42][-42]"},
                    FormatCase{"IntegerPrecision", [] { return format("%.3d|%#x|%#o", 7, 255, 8); }, "007|0xff|010"},
                    FormatCase{"StarWidth", [] { return format("[%*d]", 6, 42); }, "[    42]"},
                    FormatCase{"NegativeStarWidthLeftAligns", [] { return format("[%*d]", -6, 42); }, "[42    ]"},
                    FormatCase{"StarPrecision", [] { return format("%.*f|%.*s", 2, 3.14159, 3, "abcdef"); }, "3.14|abc"},
                    FormatCase{"NegativeStarPrecisionIsNone", [] { return format("%.*f", -1, 1.5); }, "1.500000"},
                    FormatCase{"ObjectWidth", [] { return format("[%8@][%-6@][%.2@]", CFSTR("Tray"), CFSTR("Bin"), CFSTR("Stock")); },
                               "[    Tray][Bin   ][St]"},
                    FormatCase{"StringWidth", [] { return format("[%5s][%-5s]", "ab", "\xC3\xA9"); },
                               "[   ab][\xC3\xA9    ]"},
                    // The precision of %s counts bytes and never cuts a UTF-8 character in two.
                    FormatCase{"StringPrecisionKeepsCharactersWhole", [] { return format("[%.2s][%.1s]", "\xC3\xA9!", "\xC3\xA9!"); },
                               "[\xC3\xA9][]"},
                    FormatCase{"ObjectPrecisionKeepsPairsWhole", [] { return format("[%.1@]", CFSTR("\xF0\x9F\x98\x80")); }, "[]"},
                    FormatCase{"HugeWidthIsClamped",
                               [] { return std::to_string(format("%999999999d", 1).size()); }, "65536"}));

// Positions start at 1 and may be reused, also for a star width: %2$*1$d takes the width from the
// first argument. The value 2.25 is exact in binary, so rounding to one digit is a tie and goes to
// the even 2.2. A position beyond the limit makes the whole result empty, including the literal
// text around it, but still not null.
INSTANTIATE_TEST_SUITE_P(
    Positions, Format,
    testing::Values(FormatCase{"Swapped", [] { return format("%2$@ %1$@", CFSTR("a"), CFSTR("b")); }, "b a"},
                    FormatCase{"Repeated", [] { return format("%1$d-%1$d", 7); }, "7-7"},
                    FormatCase{"StarFromPosition", [] { return format("[%2$*1$d]", 5, 42); }, "[   42]"},
                    FormatCase{"MixedKinds", [] { return format("%3$s %1$d %2$.1f", 1, 2.25, "x"); }, "x 1 2.2"},
                    FormatCase{"BeyondTheLimitIsRefused", [] { return format("a%200$db", 1); }, ""}));

// A conversion without an argument prints nothing while the literal text around it stays. Numbers
// convert between kinds, with 2.9 truncated to 2 under %d, and %@ accepts integers and C strings.
// A pointer under %d or %f, or an integer under %s or %S, prints nothing, so a number is not
// followed as an address. Unknown conversions appear unchanged.
INSTANTIATE_TEST_SUITE_P(
    MissingAndMismatched, Format,
    testing::Values(FormatCase{"MoreConversionsThanArguments",
                               [] {
                                 StringRef s = StringRef::adopt(
                                     CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %@ %d"), CFSTR("a")));
                                 return text(s.get());
                               },
                               "a  "},  // "a", " ", nothing, " ", nothing
                    FormatCase{"NoArgumentsAtAll",
                               [] {
                                 // No variadic argument is passed at all, so the string and object
                                 // conversions must not read anything that is not there.
                                 StringRef s = StringRef::adopt(
                                     CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d items %s%@")));
                                 return text(s.get());
                               },
                               " items "},
                    FormatCase{"MissingStarWidth", [] { return format("[%*d]"); }, "[]"},
                    FormatCase{"StringForAnInteger", [] { return format("[%d]", CFSTR("x")); }, "[]"},
                    FormatCase{"IntegerForAString", [] { return format("[%s][%S]", 42, 42); }, "[][]"},
                    FormatCase{"IntegerForAnObject", [] { return format("[%@]", 42); }, "[42]"},
                    FormatCase{"CStringForAnObject", [] { return format("[%@]", "text"); }, "[text]"},
                    FormatCase{"IntegerForAFloat", [] { return format("%.1f", 3); }, "3.0"},
                    FormatCase{"FloatForAnInteger", [] { return format("%d", 2.9); }, "2"},
                    FormatCase{"PointerForAFloat", [] { return format("[%f]", &anchor); }, "[]"},
                    FormatCase{"UnknownConversionPrintsAsItStands", [] { return format("%k|%5k|50%"); }, "%k|%5k|50%"},
                    FormatCase{"LonePercentAtTheEnd", [] { return format("%"); }, "%"}));

TEST(FormatText, ObjectsPrintTheirDescriptions) {
  SInt32 value = 42;
  cf::Ref<const __CFNumber> number =
      cf::Ref<const __CFNumber>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
  EXPECT_EQ(format("%@", number.get()), "42");
  const void* items[] = {CFSTR("A4"), CFSTR("Letter")};
  cf::Ref<const __CFArray> array =
      cf::Ref<const __CFArray>::adopt(CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks));
  // An array prints each element on its own line, indented by four spaces, with commas between the
  // elements.
  EXPECT_EQ(format("%@", array.get()), "(\n    A4,\n    Letter\n)");
  EXPECT_EQ(format("%@/%@", kCFBooleanTrue, kCFNull), "true/<CFNull>");
}

TEST(FormatText, MissingArgumentsAreReportedOnStandardError) {
  // The capture must start before the formatting call, because the report is written while the
  // string is being built.
  testing::internal::CaptureStderr();
  std::string out = format("%@ and %d", CFSTR("one"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "one and ");
  EXPECT_NE(err.find("without an argument"), std::string::npos);
}

// A process locale with a decimal comma, compiled into a temporary folder
// (LOCPATH) so that the test does not depend on the machine's locales.
class CommaLocale : public testing::Test {
 protected:
  // Builds the locale, points the C library at it and switches only LC_NUMERIC. The test is
  // skipped where the locale cannot be built or loaded.
  void SetUp() override {
    // The template must be a writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/cf_format_locale_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::string cmd = "localedef -c -i de_DE -f UTF-8 '" + dir_ + "/de_DE.UTF-8' >/dev/null 2>&1";
    // A failing exit status alone is not decisive: with -c the tool writes the locale despite
    // warnings, so the test is skipped only if the output is absent too.
    if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir_ + "/de_DE.UTF-8"))
      GTEST_SKIP() << "localedef could not build a de_DE locale";
    // The search path has to be set before setlocale, which looks for the locale files at that
    // moment.
    setenv("LOCPATH", dir_.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE locale did not load";
  }
  // Runs after a skip in SetUp as well. The locale and the environment belong to the whole
  // process, so later tests would see commas if they were not restored.
  void TearDown() override {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Stays empty until the folder exists, which tells TearDown whether there is anything to remove.
  std::string dir_;
};

TEST_F(CommaLocale, FloatingPointKeepsTheDecimalPoint) {
  char probe[16];
  // The C library itself must print a comma here; otherwise the checks below would pass without
  // proving anything.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale is in force
  EXPECT_EQ(format("%.2f %g %e", 1.5, 2.25, 1.5), "1.50 2.25 1.500000e+00");
  EXPECT_EQ(formatV("%.1f", 0.5), "0.5");
  // Parsing is covered as well: a conversion that followed the locale would stop at the point and
  // return 2.
  EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CFSTR("2.5")), 2.5);
}

TEST(FormatText, NullFormatGivesNull) {
  EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, nullptr, 1), nullptr);
  // The call without format arguments is checked separately, through a typed null variable.
  CFStringRef noFormat = nullptr;
  EXPECT_EQ(CFStringCreateWithFormat(nullptr, nullptr, noFormat), nullptr);
}

// ---- The va_list form and the C entry point ----

INSTANTIATE_TEST_SUITE_P(
    VaList, Format,
    testing::Values(FormatCase{"Mixed", [] { return formatV("%d %s %@ %.1f", -3, "x", CFSTR("obj"), 0.25); },
                               "-3 x obj 0.2"},
                    FormatCase{"LengthModifiers",
                               [] {
                                 // The arguments have the exact types the modifiers name, such as
                                 // -5L for %ld and 1.5L for %Lf, because reading another type from
                                 // a va_list is undefined. The values 300 and 70000 travel as int
                                 // and are narrowed to 44 and 4464 by the engine.
                                 return formatV("%hhd %hd %ld %lld %zu %jd %td %Lf", 300, 70000, -5L, INT64_MIN,
                                                static_cast<size_t>(7), static_cast<intmax_t>(-1),
                                                static_cast<ptrdiff_t>(2), 1.5L);
                               },
                               "44 4464 -5 -9223372036854775808 7 -1 2 1.500000"},
                    FormatCase{"Unsigned", [] { return formatV("%u %lx %llo", 4000000000u, 0xABCUL, 8ULL); },
                               "4000000000 abc 10"},
                    FormatCase{"Positions", [] { return formatV("%2$@ %1$d %2$@", 5, CFSTR("b")); }, "b 5 b"},
                    FormatCase{"DoubleAfterPositionalInt", [] { return formatV("%2$.2f %1$d", 9, 0.5); }, "0.50 9"},
                    FormatCase{"Stars", [] { return formatV("[%*.*f]", 8, 2, 3.14159); }, "[    3.14]"},
                    FormatCase{"CharactersAndTexts",
                               [] { return formatV("%c%C %S %p", 'o', static_cast<int>(0x00E9), kTray, nullptr); },
                               "o\xC3\xA9 Tray 0x0"},
                    FormatCase{"WideCharacters", [] { return formatV("%ls %lc", L"\u00e9t\u00e9", static_cast<wint_t>(0x263A)); },
                               "\xC3\xA9t\xC3\xA9 \xE2\x98\xBA"}));

TEST(FormatText, TheCVariadicEntryPointFormats) {
  // Calls the genuinely variadic functions by their qualified names, since an unqualified call
  // with arguments would go to the counting template.
  StringRef s = StringRef::adopt(
      cf::c_variadic::CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@-%d-%s"), CFSTR("a"), 2, "c"));
  EXPECT_EQ(text(s.get()), "a-2-c");
  cf::Ref<__CFString> m = cf::Ref<__CFString>::adopt(CFStringCreateMutable(nullptr, 0));
  // The tie 2.25 rounds to 2.2, and zeros fill the field to five characters: 002.2.
  cf::c_variadic::CFStringAppendFormat(m.get(), nullptr, CFSTR("%05.1f"), 2.25);
  EXPECT_EQ(text(m.get()), "002.2");
}

// ---- Appending and the engine's entry points ----

TEST(AppendFormat, AppendsToMutableStringsOnly) {
  cf::Ref<__CFString> m = cf::Ref<__CFString>::adopt(CFStringCreateMutable(nullptr, 0));
  CFStringAppendFormat(m.get(), nullptr, CFSTR("%@:"), CFSTR("Weight"));
  CFStringAppendFormat(m.get(), nullptr, CFSTR("%d %@"), 80, CFSTR("gsm"));
  // The missing argument adds nothing, but the space before it is still appended, hence the
  // trailing space in the result.
  CFStringAppendFormat(m.get(), nullptr, CFSTR(" %d"));
  EXPECT_EQ(text(m.get()), "Weight:80 gsm ");

  CFStringRef fixed = CFSTR("fixed");
  testing::internal::CaptureStderr();
  // The cast hides that the string is immutable. The append must leave its text unchanged and
  // report the attempt on standard error.
  CFStringAppendFormat(const_cast<__CFString*>(fixed), nullptr, CFSTR("%d"), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text(fixed), "fixed");
  EXPECT_NE(err.find("immutable"), std::string::npos);

  // The maximum length holds for appended formats too.
  cf::Ref<__CFString> small = cf::Ref<__CFString>::adopt(CFStringCreateMutable(nullptr, 3));
  // The four digits exceed the maximum of 3, and the append is dropped as a whole rather than cut
  // to "123".
  CFStringAppendFormat(small.get(), nullptr, CFSTR("%d"), 1234);
  EXPECT_EQ(CFStringGetLength(small.get()), 0);
}

TEST(FormatEngine, FormatsArgumentRecords) {
  const cf::FormatArg args[] = {cf::FormatArg::of(CFSTR("Paper")), cf::FormatArg::of(3),
                                cf::FormatArg::of(2.5)};
  // Four conversions meet three records. The last %@ prints nothing, and the space in front of it
  // remains.
  StringRef s = StringRef::adopt(cf::createStringWithFormat(CFSTR("%@ x%d (%.1f) %@"), args, 3));
  EXPECT_EQ(text(s.get()), "Paper x3 (2.5) ");
  cf::Ref<__CFString> m = cf::Ref<__CFString>::adopt(CFStringCreateMutableCopy(nullptr, 0, CFSTR(">")));
  // A count of 2 hides the third record from the engine, and positions pick from the two that are
  // left.
  cf::appendFormat(m.get(), CFSTR("%2$d%1$@"), args, 2);
  EXPECT_EQ(text(m.get()), ">3Paper");
  EXPECT_EQ(cf::createStringWithFormat(nullptr, args, 3), nullptr);
}

TEST(FormatEngine, RecordsKnowTheirKinds) {
  // An enum is recorded by its underlying type. The value 200 does not fit a signed byte, so
  // losing the unsigned kind or the width of 8 bits would print it wrongly.
  enum Small : unsigned char { kSmall = 200 };
  EXPECT_EQ(cf::FormatArg::of(kSmall).kind, cf::FormatArg::Kind::Unsigned);
  EXPECT_EQ(cf::FormatArg::of(kSmall).bits, 8);
  EXPECT_EQ(cf::FormatArg::of(static_cast<SInt32>(-1)).bits, 32);
  // A float is recorded as a double, matching the promotion it would undergo in a C variadic call.
  EXPECT_EQ(cf::FormatArg::of(1.0f).kind, cf::FormatArg::Kind::Double);
  EXPECT_EQ(cf::FormatArg::of(1.0L).kind, cf::FormatArg::Kind::LongDouble);
  // Narrow, UniChar and wide text get separate kinds, so a text conversion can tell how wide the
  // characters behind the pointer are.
  EXPECT_EQ(cf::FormatArg::of("s").kind, cf::FormatArg::Kind::CString);
  EXPECT_EQ(cf::FormatArg::of(kTray).kind, cf::FormatArg::Kind::UniString);
  EXPECT_EQ(cf::FormatArg::of(L"w").kind, cf::FormatArg::Kind::WideString);
  // Objects share the general pointer kind with a plain null pointer, so the kind alone does not
  // show that an argument is an object.
  EXPECT_EQ(cf::FormatArg::of(CFSTR("o")).kind, cf::FormatArg::Kind::Pointer);
  EXPECT_EQ(cf::FormatArg::of(nullptr).kind, cf::FormatArg::Kind::Pointer);
  // A default record stands for an absent argument and differs from a null pointer, which is an
  // argument in its own right.
  EXPECT_EQ(cf::FormatArg().kind, cf::FormatArg::Kind::Missing);
}

}  // namespace
