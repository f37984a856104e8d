// Encodings: every supported encoding both ways, its invalid input and the
// characters it cannot carry; byte-order marks; bounded C strings; sizes;
// byte runs with a loss byte; the C-string pointer.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace {

using StringRef = cf::Ref<const __CFString>;
using DataRef = cf::Ref<const __CFData>;

// Adopting takes over the reference that the Create call returns. A refused conversion leaves the
// result empty, which callers test as a boolean.
StringRef make(const char* utf8) {
  return StringRef::adopt(CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

// The length is passed explicitly, so zero bytes inside UTF-16 and UTF-32 text survive. The final
// false says the bytes are not an external representation, and the byte-order mark tests below go
// through this same path.
StringRef fromBytes(const std::string& bytes, CFStringEncoding encoding) {
  return StringRef::adopt(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                                  static_cast<CFIndex>(bytes.size()), encoding, false));
}

// Building from raw UTF-16 units allows a lone surrogate, which valid UTF-8 input could not
// express.
StringRef fromUnits(const std::u16string& units) {
  return StringRef::adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                                       static_cast<CFIndex>(units.size())));
}

// The whole string as bytes, or the bytes converted before the conversion
// stopped; converted receives the number of UTF-16 units converted.
std::string toBytes(CFStringRef s, CFStringEncoding encoding, UInt8 lossByte, bool external, CFIndex* converted) {
  CFIndex length = CFStringGetLength(s);
  CFIndex needed = 0;
  // The first pass has no buffer and only measures; the second converts into a string of exactly
  // that size.
  CFStringGetBytes(s, CFRangeMake(0, length), encoding, lossByte, external, nullptr, 0, &needed);
  std::string out(static_cast<size_t>(needed), '\0');
  // The start value of -1 makes a call that forgets to report its byte count fail the check below.
  CFIndex used = -1;
  *converted = CFStringGetBytes(s, CFRangeMake(0, length), encoding, lossByte, external,
                                reinterpret_cast<UInt8*>(out.data()), needed, &used);
  // Measuring and converting must agree even when the conversion stops early at a character the
  // encoding cannot carry.
  EXPECT_EQ(used, needed);
  return out;
}

std::string text(CFStringRef s) { return cf::stringToUTF8(s); }

// One row serves the decoding, encoding, invalid-input and lossy tests. An empty invalid or
// uncarried field keeps the row out of the matching suite.
struct TranscodeCase {
  const char* name;
  CFStringEncoding encoding;
  std::string sample;        // UTF-8
  std::string bytes;         // the sample in the encoding
  std::string invalid;       // bytes not valid in the encoding; empty: every byte run is valid
  std::u16string uncarried;  // a character the encoding has no form for; empty: none
  bool cString;              // the encoding's text is a C string (no NUL bytes)
};

// GoogleTest finds this overload by argument type and prints the row's name in its messages
// instead of a dump of the object.
void PrintTo(const TranscodeCase& c, std::ostream* os) { *os << c.name; }

// A string built from a literal ends at its first zero byte, so the rows whose bytes contain zeros
// list them as integers here.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// The sample F0 9F 98 80 is one character outside the 16-bit range: UTF-16 writes it as the pair
// D83D DE00, UTF-32 as the single value 0001F600. Literals are split, as in "\x80" "5", because a
// hex escape would otherwise swallow the following digit. Invalid input includes a lead byte
// without its continuation, an overlong form, an encoded surrogate, a truncated unit and a value
// above 10FFFF.
const TranscodeCase kTranscodeCases[] = {
    {"UTF8", kCFStringEncodingUTF8, "Caf\xC3\xA9 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xF0\x9F\x98\x80", "\xC3\x28",
     u"\xD800", true},
    {"UTF8Overlong", kCFStringEncodingUTF8, "/", "/", "\xC0\xAF", u"", true},
    {"UTF8Surrogate", kCFStringEncodingUTF8, "x", "x", "\xED\xA0\x80", u"", true},
    {"ASCII", kCFStringEncodingASCII, "Tray 1", "Tray 1", "Tray \x80", u"\u00e9", true},
    {"MacRoman", kCFStringEncodingMacRoman, "Caf\xC3\xA9 \xE2\x80\xA0", "Caf\x8E \xA0", "", u"\u0141", true},
    {"ISOLatin1", kCFStringEncodingISOLatin1, "Caf\xC3\xA9 \xC3\xBF", "Caf\xE9 \xFF", "", u"\u0141", true},
    {"ISOLatin2", kCFStringEncodingISOLatin2, "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xA3\xF3\x64\xBC", "", u"\u00f1",
     true},
    {"ISOLatin5", kCFStringEncodingISOLatin5, "\xC4\xB0\xC5\x9F", "\xDD\xFE", "", u"\u0141", true},
    {"WindowsLatin1", kCFStringEncodingWindowsLatin1, "\xE2\x82\xAC" "5 \xE2\x80\x93 ok", "\x80" "5 \x96 ok", "",
     u"\u0141", true},
    {"ShiftJIS", kCFStringEncodingShiftJIS, "\xE6\x97\xA5\xE6\x9C\xAC A", "\x93\xFA\x96\x7B A", "\x93", u"\u0141",
     true},
    {"DOSJapanese", kCFStringEncodingDOSJapanese, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B", "\xA0",
     u"\u0141", true},
    {"MacJapanese", kCFStringEncodingMacJapanese, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B", "\xFD",
     u"\u0141", true},
    {"UTF16BE", kCFStringEncodingUTF16BE, "A\xF0\x9F\x98\x80", bytes({0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}),
     bytes({0x00, 0x41, 0x00}), u"", false},
    {"UTF16LE", kCFStringEncodingUTF16LE, "A\xF0\x9F\x98\x80", bytes({0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}),
     bytes({0x41}), u"", false},
    {"UTF32BE", kCFStringEncodingUTF32BE, "A\xF0\x9F\x98\x80",
     bytes({0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xF6, 0x00}), bytes({0x00, 0x11, 0x00, 0x00}), u"\xD800", false},
    {"UTF32LE", kCFStringEncodingUTF32LE, "A\xF0\x9F\x98\x80",
     bytes({0x41, 0x00, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}), bytes({0x00, 0xD8, 0x00, 0x00}), u"\xDC00", false},
};

class Transcode : public testing::TestWithParam<TranscodeCase> {};

TEST_P(Transcode, DecodesTheSample) {
  const TranscodeCase& c = GetParam();
  StringRef s = fromBytes(c.bytes, c.encoding);
  ASSERT_TRUE(s);
  EXPECT_EQ(text(s.get()), c.sample);
  // The C-string call stops at the first zero byte, so the UTF-16 and UTF-32 rows, whose "A"
  // contains zeros, take only the counted path.
  if (c.cString) {
    StringRef viaC = StringRef::adopt(CFStringCreateWithCString(nullptr, c.bytes.c_str(), c.encoding));
    ASSERT_TRUE(viaC);
    EXPECT_EQ(text(viaC.get()), c.sample);
  }
}

TEST_P(Transcode, EncodesTheSample) {
  const TranscodeCase& c = GetParam();
  StringRef s = make(c.sample.c_str());
  CFIndex converted = 0;
  EXPECT_EQ(toBytes(s.get(), c.encoding, 0, false, &converted), c.bytes);
  // The converted count is in UTF-16 units, not bytes. The first row has 10 bytes of UTF-8 but 7
  // units, since its last character is a surrogate pair.
  EXPECT_EQ(converted, CFStringGetLength(s.get()));
  if (c.cString) {
    // The buffer has room for the longest C-string sample in the table and its terminator.
    char buf[64];
    ASSERT_TRUE(CFStringGetCString(s.get(), buf, sizeof buf, c.encoding));
    EXPECT_EQ(std::string(buf), c.bytes);
  }
}

// The cases of the table for which pred holds.
template <typename Pred>
std::vector<TranscodeCase> casesWhere(Pred pred) {
  // Selecting rows before instantiation means the test bodies need no skip branch for rows that
  // lack the field they use.
  std::vector<TranscodeCase> out;
  for (const TranscodeCase& c : kTranscodeCases)
    if (pred(c)) out.push_back(c);
  return out;
}

// A suite of its own can be instantiated with a subset of the rows, and the tests written for the
// base suite do not run again under it.
class TranscodeInvalid : public Transcode {};

TEST_P(TranscodeInvalid, RefusesInvalidBytes) {
  const TranscodeCase& c = GetParam();
  EXPECT_FALSE(fromBytes(c.invalid, c.encoding)) << c.name;
  // The invalid bytes of these rows contain no zero, so the C-string call sees the same input as
  // the counted one.
  if (c.cString) {
    EXPECT_EQ(CFStringCreateWithCString(nullptr, c.invalid.c_str(), c.encoding), nullptr);
  }
}

class TranscodeUncarried : public Transcode {};

TEST_P(TranscodeUncarried, ACharacterWithoutAFormStopsOrBecomesTheLossByte) {
  const TranscodeCase& c = GetParam();
  // The uncarried text is a single unit in every row that has one, so the string is four units
  // long with the problem at index 2.
  StringRef s = fromUnits(u"ab" + c.uncarried + u"c");
  // The filler text makes sure that the empty string found afterwards was written by the failing
  // call.
  char buf[64] = "untouched";
  EXPECT_FALSE(CFStringGetCString(s.get(), buf, sizeof buf, c.encoding));
  EXPECT_EQ(buf[0], '\0');  // a caller ignoring the answer reads an empty text

  CFIndex converted = -1;
  std::string stopped = toBytes(s.get(), c.encoding, 0, false, &converted);
  // This must be checked before the next statement, whose own conversion of "ab" overwrites the
  // variable.
  EXPECT_EQ(converted, 2);  // "ab"
  EXPECT_EQ(stopped, toBytes(make("ab").get(), c.encoding, 0, false, &converted));

  // With a loss byte the conversion goes on to the end, so all four units count as converted.
  std::string lossy = toBytes(s.get(), c.encoding, '?', false, &converted);
  EXPECT_EQ(converted, 4);
  // The expected bytes come from encoding a real question mark, because in UTF-32 the substitute
  // takes four bytes rather than one.
  std::string expected = toBytes(make("ab?c").get(), c.encoding, 0, false, &converted);
  EXPECT_EQ(lossy, expected);
  // Without a loss byte the external representation is refused outright instead of returning the
  // part before the character.
  EXPECT_EQ(CFStringCreateExternalRepresentation(nullptr, s.get(), c.encoding, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Transcode, testing::ValuesIn(kTranscodeCases));
// Latin 1, 2 and 5, MacRoman and Windows Latin 1 give every byte a character.
INSTANTIATE_TEST_SUITE_P(Encodings, TranscodeInvalid,
                         testing::ValuesIn(casesWhere([](const TranscodeCase& c) { return !c.invalid.empty(); })));
// UTF-16 carries every UTF-16 unit.
INSTANTIATE_TEST_SUITE_P(Encodings, TranscodeUncarried,
                         testing::ValuesIn(casesWhere([](const TranscodeCase& c) { return !c.uncarried.empty(); })));

// ---- Byte-order marks and external representations ----

struct MarkCase {
  const char* name;
  CFStringEncoding encoding;
  std::string bytes;
  const char* text;  // NULL: not valid
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class ByteOrderMark : public testing::TestWithParam<MarkCase> {};

// For the UTF-16 and UTF-32 names that state no order, a leading mark chooses it and is removed.
// The names with an explicit order keep the same bytes as a character.
TEST_P(ByteOrderMark, DecidesTheOrderOfUnmarkedEncodings) {
  const MarkCase& c = GetParam();
  StringRef s = fromBytes(c.bytes, c.encoding);
  if (!c.text) {
    EXPECT_FALSE(s);
    // A refused input has no string to read, so the case ends here.
    return;
  }
  ASSERT_TRUE(s);
  EXPECT_EQ(text(s.get()), c.text);
}

// FE FF followed by 00 41 and FF FE followed by 41 00 both give "A". Without a mark, 41 00 is
// expected to read as "A" too, so the table assumes a little-endian host. The explicit big-endian
// row keeps FE FF as U+FEFF, which appears as EF BB BF in UTF-8. Three bytes cannot form a UTF-32
// unit and are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteOrderMark,
    testing::Values(MarkCase{"UTF16MarkBig", kCFStringEncodingUTF16, bytes({0xFE, 0xFF, 0x00, 0x41}), "A"},
                    MarkCase{"UTF16MarkLittle", kCFStringEncodingUTF16, bytes({0xFF, 0xFE, 0x41, 0x00}), "A"},
                    MarkCase{"UTF16NoMarkIsHostOrder", kCFStringEncodingUTF16, bytes({0x41, 0x00}), "A"},
                    MarkCase{"UTF16BEKeepsALeadingFEFF", kCFStringEncodingUTF16BE, bytes({0xFE, 0xFF, 0x00, 0x41}),
                             "\xEF\xBB\xBF" "A"},
                    MarkCase{"UTF32MarkBig", kCFStringEncodingUTF32, bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41}), "A"},
                    MarkCase{"UTF32MarkLittle", kCFStringEncodingUTF32, bytes({0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0}),
                             "A"},
                    MarkCase{"UTF32NoMarkIsHostOrder", kCFStringEncodingUTF32, bytes({0x41, 0, 0, 0}), "A"},
                    MarkCase{"UTF32Truncated", kCFStringEncodingUTF32, bytes({0x41, 0, 0}), nullptr},
                    MarkCase{"UTF8MarkIsDropped", kCFStringEncodingUTF8, "\xEF\xBB\xBF" "A", "A"}));

TEST(ExternalRepresentation, CarriesAMarkAndReadsBack) {
  StringRef s = make("A\xF0\x9F\x98\x80");
  DataRef utf16 = DataRef::adopt(CFStringCreateExternalRepresentation(nullptr, s.get(), kCFStringEncodingUTF16, 0));
  ASSERT_TRUE(utf16);
  // The text is three UTF-16 units, so 6 bytes plus a 2-byte mark make 8.
  ASSERT_EQ(CFDataGetLength(utf16.get()), 8);
  // The mark is written in host order, and FF FE is the little-endian form.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(utf16.get())), 2), bytes({0xFF, 0xFE}));
  StringRef back = StringRef::adopt(CFStringCreateFromExternalRepresentation(nullptr, utf16.get(),
                                                                             kCFStringEncodingUTF16));
  // Equality also shows that reading back removes the mark; a mark left in place would add a
  // leading character.
  EXPECT_TRUE(CFEqual(back.get(), s.get()));

  DataRef be = DataRef::adopt(CFStringCreateExternalRepresentation(nullptr, s.get(), kCFStringEncodingUTF16BE, 0));
  ASSERT_TRUE(be);
  EXPECT_EQ(CFDataGetLength(be.get()), 6);  // the explicit orders carry no mark

  DataRef utf32 = DataRef::adopt(CFStringCreateExternalRepresentation(nullptr, s.get(), kCFStringEncodingUTF32, 0));
  ASSERT_TRUE(utf32);
  // Two characters of 4 bytes each and a 4-byte mark make 12.
  EXPECT_EQ(CFDataGetLength(utf32.get()), 12);
  back = StringRef::adopt(CFStringCreateFromExternalRepresentation(nullptr, utf32.get(), kCFStringEncodingUTF32));
  EXPECT_TRUE(CFEqual(back.get(), s.get()));

  // A loss byte stands in for what Latin 1 cannot carry.
  DataRef latin = DataRef::adopt(CFStringCreateExternalRepresentation(nullptr, s.get(), kCFStringEncodingISOLatin1, '?'));
  ASSERT_TRUE(latin);
  // The character outside Latin 1 is a pair of units but yields one loss byte, not two.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(latin.get())), CFDataGetLength(latin.get())),
            "A?");
  EXPECT_EQ(CFStringCreateFromExternalRepresentation(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

// ---- Bounded C strings and sizes ----

struct BoundCase {
  const char* sample;
  CFStringEncoding encoding;
  // The size includes the terminating zero, so "Tray" needs 5.
  CFIndex bufferSize;
  bool fits;
};

// The base switches to hexadecimal for the encoding and back to decimal so that the buffer size
// reads normally.
void PrintTo(const BoundCase& c, std::ostream* os) {
  *os << "bytes" << std::strlen(c.sample) << "_encoding" << std::hex << c.encoding << std::dec << "_buffer"
      << c.bufferSize;
}

class BoundedCString : public testing::TestWithParam<BoundCase> {};

TEST_P(BoundedCString, FailsRatherThanTruncating) {
  const BoundCase& c = GetParam();
  StringRef s = make(c.sample);
  // Four filler characters behind the stated size reveal any write past the end, and they must
  // survive both success and failure.
  std::string buffer(static_cast<size_t>(c.bufferSize) + 4, '#');
  Boolean ok = CFStringGetCString(s.get(), buffer.data(), c.bufferSize, c.encoding);
  EXPECT_EQ(ok != 0, c.fits) << c.sample << " in " << c.bufferSize;
  if (c.fits) {
    char copy[64];
    // A conversion into a roomy buffer supplies the reference text, and the comparison below
    // includes the terminator.
    ASSERT_TRUE(CFStringGetCString(s.get(), copy, sizeof copy, c.encoding));
    EXPECT_EQ(buffer.substr(0, std::strlen(copy) + 1), std::string(copy, std::strlen(copy) + 1));
  }
  // Nothing is written past the buffer.
  EXPECT_EQ(buffer.substr(c.bufferSize), "####");
}

// The same text has different limits per encoding: "Caf\xC3\xA9" takes 5 bytes in UTF-8 and needs
// a buffer of 6, but 4 bytes in Latin 1 and a buffer of 5. Empty text still needs one byte for the
// terminator, so size 0 fails.
INSTANTIATE_TEST_SUITE_P(Table, BoundedCString,
                         testing::Values(BoundCase{"Tray", kCFStringEncodingUTF8, 5, true},
                                         BoundCase{"Tray", kCFStringEncodingUTF8, 4, false},
                                         BoundCase{"Caf\xC3\xA9", kCFStringEncodingUTF8, 6, true},
                                         BoundCase{"Caf\xC3\xA9", kCFStringEncodingUTF8, 5, false},
                                         BoundCase{"Caf\xC3\xA9", kCFStringEncodingISOLatin1, 5, true},
                                         BoundCase{"Caf\xC3\xA9", kCFStringEncodingISOLatin1, 4, false},
                                         BoundCase{"", kCFStringEncodingUTF8, 1, true},
                                         BoundCase{"", kCFStringEncodingUTF8, 0, false}));

// A plain test may reuse the suite name because the parameterised tests are registered with the
// "Table/" prefix.
TEST(BoundedCString, RefusesBadArguments) {
  char buf[8] = "x";
  EXPECT_FALSE(CFStringGetCString(nullptr, buf, sizeof buf, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(CFSTR("a"), nullptr, 8, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(CFSTR("a"), buf, sizeof buf, 0x7777));
  // A negative size must be refused and not be taken for a huge unsigned one.
  EXPECT_FALSE(CFStringGetCString(CFSTR("a"), buf, -1, kCFStringEncodingUTF8));
}

// The length counts UTF-16 units. The size is the upper bound in bytes, without a terminator or a
// byte-order mark.
struct SizeCase {
  CFIndex length;
  CFStringEncoding encoding;
  CFIndex size;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << "length" << c.length << "_encoding" << std::hex << c.encoding;
}

class MaximumSize : public testing::TestWithParam<SizeCase> {};

TEST_P(MaximumSize, ForEncoding) {
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(GetParam().length, GetParam().encoding), GetParam().size);
}

// UTF-8 is bounded by 3 bytes per unit, giving 30 for 10; a surrogate pair needs 4 bytes for two
// units and stays below that. An unknown encoding and a negative length give kCFNotFound. So does
// INT32_MAX / 2, because three times 1073741823 is 3221225469, which exceeds INT32_MAX.
INSTANTIATE_TEST_SUITE_P(Table, MaximumSize,
                         testing::Values(SizeCase{10, kCFStringEncodingUTF8, 30}, SizeCase{10, kCFStringEncodingUTF16, 20},
                                         SizeCase{10, kCFStringEncodingUTF32LE, 40},
                                         SizeCase{10, kCFStringEncodingMacRoman, 10},
                                         SizeCase{10, kCFStringEncodingASCII, 10},
                                         SizeCase{10, kCFStringEncodingShiftJIS, 20},
                                         SizeCase{0, kCFStringEncodingUTF8, 0},
                                         SizeCase{10, 0x7777, kCFNotFound},
                                         SizeCase{-1, kCFStringEncodingUTF8, kCFNotFound},
                                         SizeCase{INT32_MAX / 2, kCFStringEncodingUTF8, kCFNotFound}));

// Callers size buffers by this bound, so an encoded sample larger than it would mean conversions
// failing for lack of room.
TEST(MaximumSize, BoundsEveryTranscodedSample) {
  for (const TranscodeCase& c : kTranscodeCases) {
    StringRef s = make(c.sample.c_str());
    EXPECT_LE(static_cast<CFIndex>(c.bytes.size()), CFStringGetMaximumSizeForEncoding(CFStringGetLength(s.get()), c.encoding))
        << c.name;
  }
}

// ---- Byte runs ----

TEST(GetBytes, StopsAtTheBufferWithoutSplittingACharacter) {
  StringRef s = make("a\xF0\x9F\x98\x80" "b");  // 1 + 4 + 1 bytes, 4 units
  UInt8 buf[8];
  CFIndex used = -1;
  // After "a" three of the four bytes are left, too few for the 4-byte character, so one unit and
  // one byte are reported.
  EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(0, 4), kCFStringEncodingUTF8, 0, false, buf, 4, &used), 1);
  EXPECT_EQ(used, 1);
  // One more byte lets the character in: 1 + 2 units converted, 1 + 4 bytes used.
  EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(0, 4), kCFStringEncodingUTF8, 0, false, buf, 5, &used), 3);
  EXPECT_EQ(used, 5);
  // With no buffer the capacity of 0 is not a limit and the call only measures.
  EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(1, 2), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used), 2);
  EXPECT_EQ(used, 4);
  // A range outside the string converts nothing.
  EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(3, 2), kCFStringEncodingUTF8, 0, false, buf, 8, &used), 0);
  // The range ends at 5 in a string of 4 units. The byte count must be reset to 0 rather than keep
  // the 4 from the call before.
  EXPECT_EQ(used, 0);
  // No room for the byte-order mark: nothing.
  EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(0, 1), kCFStringEncodingUTF16, 0, true, buf, 1, &used), 0);
  // Two bytes of mark and two for "a" fill the buffer, but the mark does not count as a converted
  // unit.
  EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(0, 1), kCFStringEncodingUTF16, 0, true, buf, 4, &used), 1);
  EXPECT_EQ(used, 4);
}

// ---- The C-string pointer ----

TEST(CStringPtr, StaysValidAndUnchangedAsLongAsTheString) {
  StringRef ascii = make("Stock");
  const char* utf8 = CFStringGetCStringPtr(ascii.get(), kCFStringEncodingUTF8);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "Stock");
  const char* roman = CFStringGetCStringPtr(ascii.get(), kCFStringEncodingMacRoman);
  // Asking in another encoding must not move or rewrite what was handed out.
  EXPECT_EQ(CFStringGetCStringPtr(ascii.get(), kCFStringEncodingUTF8), utf8);
  ASSERT_NE(roman, nullptr);
  EXPECT_STREQ(roman, "Stock");
  // The first pointer is read again after the MacRoman request, since callers may hold it for as
  // long as the string lives.
  EXPECT_STREQ(utf8, "Stock");

  StringRef accented = make("Caf\xC3\xA9");
  const char* p = CFStringGetCStringPtr(accented.get(), kCFStringEncodingUTF8);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "Caf\xC3\xA9");
  // The UTF-8 bytes are not MacRoman text.
  EXPECT_EQ(CFStringGetCStringPtr(accented.get(), kCFStringEncodingMacRoman), nullptr);

  // A mutable string hands out no pointer even for plain ASCII, as a later change could move or
  // rewrite its text.
  cf::Ref<__CFString> m = cf::Ref<__CFString>::adopt(CFStringCreateMutableCopy(nullptr, 0, ascii.get()));
  EXPECT_EQ(CFStringGetCStringPtr(m.get(), kCFStringEncodingUTF8), nullptr);
  // With a zero inside, a C string would appear to end after "a", so no pointer is given. The
  // temporary array lives until the end of the statement, long enough for the call.
  StringRef withNul = StringRef::adopt(CFStringCreateWithCharacters(nullptr, std::array<UniChar, 3>{'a', 0, 'b'}.data(), 3));
  EXPECT_EQ(CFStringGetCStringPtr(withNul.get(), kCFStringEncodingUTF8), nullptr);
  // UTF-16 text contains zero bytes and cannot be read as a C string.
  EXPECT_EQ(CFStringGetCStringPtr(ascii.get(), kCFStringEncodingUTF16), nullptr);
}

// ---- Pascal strings ----

TEST(PascalString, RoundTripsAndRefusesWhatDoesNotFit) {
  // The first byte holds the length and there is no terminator.
  const unsigned char p[] = {4, 'T', 'r', 'a', 'y'};
  StringRef s = StringRef::adopt(CFStringCreateWithPascalString(nullptr, p, kCFStringEncodingMacRoman));
  EXPECT_EQ(text(s.get()), "Tray");
  Str255 out;
  ASSERT_TRUE(CFStringGetPascalString(s.get(), out, sizeof out, kCFStringEncodingMacRoman));
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 4), "Tray");
  // Four characters and the length byte need 5, so a buffer of 4 is refused.
  EXPECT_FALSE(CFStringGetPascalString(s.get(), out, 4, kCFStringEncodingMacRoman));

  // One length byte can express at most 255, so 256 characters cannot fit whatever the buffer.
  StringRef longer = StringRef::adopt(CFStringCreateWithCString(nullptr, std::string(256, 'x').c_str(),
                                                                kCFStringEncodingASCII));
  EXPECT_FALSE(CFStringGetPascalString(longer.get(), out, sizeof out, kCFStringEncodingMacRoman));

  cf::Ref<__CFString> m = cf::Ref<__CFString>::adopt(CFStringCreateMutable(nullptr, 0));
  CFStringAppendPascalString(m.get(), p, kCFStringEncodingMacRoman);
  EXPECT_EQ(text(m.get()), "Tray");
}

TEST(Encodings, AvailabilityAndSystemEncoding) {
  for (const TranscodeCase& c : kTranscodeCases) EXPECT_TRUE(CFStringIsEncodingAvailable(c.encoding)) << c.name;
  EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingInvalidId));
  // The value 0x7777 stands for an encoding that is not supported; creating a string with it must
  // give null.
  EXPECT_FALSE(CFStringIsEncodingAvailable(0x7777));
  EXPECT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingUTF8);
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", 0x7777), nullptr);
}

}  // namespace
