// Property lists: XML round trips of every type, the exact written form,
// refusals of what XML cannot carry, malformed and hostile XML, mutability,
// validation, deep copies, and the binary reader against malformed files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace {

using cf::Ref;
using Obj = Ref<>;

// The create functions return a reference the caller owns. Obj::adopt takes that reference over,
// whereas the shared constants further down go through Obj::retain.
Obj s(const std::string& utf8) { return Obj::adopt(cf::createStringFromUTF8(utf8)); }
// Takes raw UTF-16 units so that tests can build strings valid UTF-8 cannot express, such as a
// lone surrogate, and strings with an embedded NUL.
Obj chars(std::u16string units) {
  return Obj::adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                                 static_cast<CFIndex>(units.size())));
}
// Makes a 64-bit number whatever the value. It can still be compared with what the reader gives,
// since CFEqual goes by value and not by stored width.
Obj i64(SInt64 v) { return Obj::adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &v)); }
Obj f64(double v) { return Obj::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &v)); }
// A CFAbsoluteTime counts seconds from 2001-01-01T00:00:00Z, so 0 is that instant and earlier
// dates are negative.
Obj date(CFAbsoluteTime at) { return Obj::adopt(CFDateCreate(nullptr, at)); }
Obj bytes(const std::string& b) {
  return Obj::adopt(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(b.data()), static_cast<CFIndex>(b.size())));
}
// The raw pointers stay valid because items holds its references until the function returns. The
// array takes its own through kCFTypeArrayCallBacks.
Obj array(std::vector<Obj> items) {
  std::vector<const void*> v;
  for (auto& i : items) v.push_back(i.get());
  return Obj::adopt(CFArrayCreate(nullptr, v.data(), static_cast<CFIndex>(v.size()), &kCFTypeArrayCallBacks));
}
Obj dict(std::vector<std::pair<std::string, Obj>> entries) {
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // The temporary key dies at the end of this statement, so the dictionary's callbacks must retain
  // it. A repeated name would replace the earlier value, because setting an existing key
  // overwrites it.
  for (auto& [k, v] : entries) CFDictionarySetValue(d, s(k).get(), v.get());
  return Obj::adopt(d);
}

// Uses the data's length, so embedded NUL bytes survive. Null gives a printable marker, which lets
// a failure message call this on a missing result.
std::string text(CFDataRef d) {
  return d ? std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)), CFDataGetLength(d)) : "(null)";
}
std::string describe(CFTypeRef o) { return o ? cf::asObject(o)->describe() : "(null)"; }

Obj writeXML(CFTypeRef plist) { return Obj::adopt(CFPropertyListCreateXMLData(nullptr, plist)); }

struct ReadResult {
  Obj plist;
  std::string error;  // "(none)" when no error string was given
};

// Returns both outcomes, the object and the error text, so that a test can check one against the
// other. A refusal leaves plist empty and error filled.
ReadResult readXML(const std::string& xml, CFOptionFlags options = kCFPropertyListImmutable) {
  CFStringRef error = nullptr;
  ReadResult r;
  // The data made by bytes is a temporary that lives until the end of this full expression, so it
  // is still there while the reader runs.
  r.plist =
      Obj::adopt(CFPropertyListCreateFromXMLData(nullptr, static_cast<CFDataRef>(bytes(xml).get()), options, &error));
  r.error = error ? cf::stringToUTF8(error) : "(none)";
  // The reader hands over the error string, so it is released here once its text has been copied.
  if (error) CFRelease(error);
  return r;
}

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Adds no line break after the body. Tests that compare the written form exactly must end the body
// with one themselves.
std::string document(const std::string& body) { return std::string(kHeader) + body + "</plist>\n"; }

// A named case of the parameterised tests.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// A test case that makes a property list.
struct ObjectCase {
  const char* name;
  // A function rather than an object, so nothing is created while the test table is being
  // registered; each test builds its own when it runs.
  std::function<Obj()> make;
};

// ---- Round trips ----

class RoundTrip : public ::testing::TestWithParam<ObjectCase> {};

// Equality is judged by CFEqual on the objects, so the case does not depend on how the XML is laid
// out. The validator must agree with the writer that the object can be written.
TEST_P(RoundTrip, WrittenXMLReadsBackEqual) {
  Obj original = GetParam().make();
  ASSERT_TRUE(original);
  Obj xml = writeXML(original.get());
  ASSERT_TRUE(xml) << describe(original.get());
  ReadResult back = readXML(text(static_cast<CFDataRef>(xml.get())));
  ASSERT_TRUE(back.plist) << back.error << "\n" << text(static_cast<CFDataRef>(xml.get()));
  EXPECT_EQ(back.error, "(none)");
  EXPECT_TRUE(CFEqual(back.plist.get(), original.get()))
      << describe(back.plist.get()) << " vs " << describe(original.get()) << "\n"
      << text(static_cast<CFDataRef>(xml.get()));
  EXPECT_TRUE(CFPropertyListIsValid(original.get(), kCFPropertyListXMLFormat_v1_0));
}

// XML turns a raw CR or CRLF into a single LF when it is read, so the WhiteSpace case survives
// only if the writer escapes the carriage return. The MarkupCharacters case holds text that
// already looks like an entity and a CDATA section and must come back as plain characters.
INSTANTIATE_TEST_SUITE_P(
    Types, RoundTrip,
    ::testing::Values(ObjectCase{"MarkupCharacters", [] { return s("a & b < c > d ' e \" f &amp; <![CDATA[x]]>"); }},
                      ObjectCase{"WhiteSpace", [] { return s("\ttab\nnew line\r\nCRLF\rCR  two spaces "); }},
                      ObjectCase{"OnlySpaces", [] { return s("   "); }},
                      ObjectCase{"NonASCII", [] { return s("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"); }},
                      ObjectCase{"EmptyString", [] { return s(""); }},
                      ObjectCase{"EmptyDictionary", [] { return dict({}); }},
                      ObjectCase{"EmptyArray", [] { return array({}); }},
                      ObjectCase{"Integers",
                                 [] {
                                   // The values sit on both sides of the 32-bit limit and at both
                                   // ends of the 64-bit range, where a parser that builds the
                                   // magnitude first and negates it later would overflow on
                                   // INT64_MIN.
                                   return array({i64(0), i64(-1), i64(INT32_MAX), i64(INT32_MIN),
                                                 i64(int64_t(INT32_MAX) + 1), i64(INT64_MAX), i64(INT64_MIN)});
                                 }},
                      ObjectCase{"Reals",
                                 [] {
                                   // These need enough digits to read back as the same double. 0.1
                                   // has no exact binary form, and denorm_min is the smallest
                                   // positive double, which a careless conversion would turn into
                                   // 0.
                                   return array({f64(0.1), f64(-2.5e-300), f64(1e300), f64(3.0), f64(-0.0),
                                                 f64(std::numeric_limits<double>::infinity()),
                                                 f64(-std::numeric_limits<double>::infinity()),
                                                 f64(std::numeric_limits<double>::denorm_min())});
                                 }},
                      ObjectCase{"NaN", [] { return f64(std::nan("")); }},
                      ObjectCase{"Booleans",
                                 [] {
                                   return array({Obj::retain(kCFBooleanTrue), Obj::retain(kCFBooleanFalse)});
                                 }},
                      ObjectCase{"Dates",
                                 [] {
                                   // The values are whole seconds, as the written form carries no
                                   // fraction. The year 2000 had 366 days, or 31622400 seconds, so
                                   // -31622401 is 1999-12-31T23:59:59Z. The last value lies
                                   // roughly 950 years before 2001.
                                   return array({date(0), date(820064883), date(-31622401), date(-3.0e10)});
                                 }},
                      ObjectCase{"Data",
                                 [] {
                                   // Lengths 0 to 3 go through each base64 ending: one byte needs
                                   // two padding characters, two bytes need one, and three need
                                   // none. The explicit length 3 keeps the leading NUL in the
                                   // data.
                                   return array({bytes(""), bytes("a"), bytes("ab"), bytes("abc"),
                                                 bytes(std::string("\0\xFF\x10", 3)), bytes(std::string(200, '\x7F'))});
                                 }},
                      ObjectCase{"Nested",
                                 [] {
                                   // Besides the depth, this checks keys: one with markup to
                                   // escape, an empty one and a non-ASCII one must each find their
                                   // value again.
                                   return dict({{"Stocks", array({dict({{"Name", s("A4 <80g>")},
                                                                        {"Weight", i64(80)},
                                                                        {"Coated", Obj::retain(kCFBooleanFalse)}}),
                                                                  dict({})})},
                                                {"key & <key>", array({array({s("deep")})})},
                                                {"", s("empty key")},
                                                {"\xE6\x97\xA5", f64(1.5)}});
                                 }}),
    caseName<ObjectCase>);

// Compares the output byte for byte. Keys are sorted by character code, so the capital C comes
// before a, whatever order the dictionary was filled in. Empty containers are written as a single
// tag.
TEST(PlistWrite, StandardFormWithSortedKeysAndTabs) {
  Obj plist = dict({{"b", array({i64(1), f64(2.5)})},
                    {"a", s("x & <y>")},
                    {"C", dict({{"t", Obj::retain(kCFBooleanTrue)}, {"f", Obj::retain(kCFBooleanFalse)}})},
                    {"d", date(820064883)},
                    {"e", bytes("hello")},
                    {"z", array({})},
                    {"y", dict({})}});
  // The Base64 text of hello is aGVsbG8=, and it is indented with the same single tab as its data
  // tags instead of one level deeper.
  Obj xml = writeXML(plist.get());
  EXPECT_EQ(text(static_cast<CFDataRef>(xml.get())), document("<dict>\n"
                                                              "\t<key>C</key>\n"
                                                              "\t<dict>\n"
                                                              "\t\t<key>f</key>\n"
                                                              "\t\t<false/>\n"
                                                              "\t\t<key>t</key>\n"
                                                              "\t\t<true/>\n"
                                                              "\t</dict>\n"
                                                              "\t<key>a</key>\n"
                                                              "\t<string>x &amp; &lt;y&gt;</string>\n"
                                                              "\t<key>b</key>\n"
                                                              "\t<array>\n"
                                                              "\t\t<integer>1</integer>\n"
                                                              "\t\t<real>2.5</real>\n"
                                                              "\t</array>\n"
                                                              "\t<key>d</key>\n"
                                                              "\t<date>2026-12-27T11:48:03Z</date>\n"
                                                              "\t<key>e</key>\n"
                                                              "\t<data>\n"
                                                              "\taGVsbG8=\n"
                                                              "\t</data>\n"
                                                              "\t<key>y</key>\n"
                                                              "\t<dict/>\n"
                                                              "\t<key>z</key>\n"
                                                              "\t<array/>\n"
                                                              "</dict>\n"));
}

TEST(PlistWrite, LongDataIsWrittenInLines) {
  Obj xml = writeXML(bytes(std::string(120, 'x')).get());
  std::string t = text(static_cast<CFDataRef>(xml.get()));
  size_t open = t.find("<data>\n"), close = t.find("</data>");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  // The 7 skips the six characters of the opening tag and its line break, leaving just the Base64
  // lines.
  std::string body = t.substr(open + 7, close - open - 7);
  size_t lines = 0;
  // Measures each line from its start to its line break, so any indentation counts toward the
  // limit of 76.
  for (size_t at = 0, nl; (nl = body.find('\n', at)) != std::string::npos; at = nl + 1) {
    EXPECT_LE(nl - at, 76u);
    ++lines;
  }
  // Encoding 120 bytes gives 120 / 3 * 4 = 160 characters. Two lines of 76 hold 152 at most, so a
  // third is needed.
  EXPECT_EQ(lines, 3u);  // 160 base64 characters
}

// ---- Refusals ----

class Refusal : public ::testing::TestWithParam<ObjectCase> {};

// The older call, the newer call and the validator must agree on a refusal. A case that only one
// of them rejected would let a caller validate an object and then fail to write it.
TEST_P(Refusal, WriterAnswersNull) {
  Obj plist = GetParam().make();
  ASSERT_TRUE(plist);
  EXPECT_FALSE(writeXML(plist.get()));
  // Starts as a pointer that is not null, so the check below proves the call cleared it. It is
  // never dereferenced.
  CFErrorRef error = reinterpret_cast<CFErrorRef>(1);
  EXPECT_EQ(CFPropertyListCreateData(nullptr, plist.get(), kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
  EXPECT_EQ(error, nullptr);
  EXPECT_FALSE(CFPropertyListIsValid(plist.get(), kCFPropertyListXMLFormat_v1_0));
}

// XML 1.0 allows no control characters other than tab, line feed and carriage return, not even as
// character references, and excludes surrogates, U+FFFE and U+FFFF. The remaining cases are
// objects outside the property list types and a dictionary key that is not a string.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        ObjectCase{"ControlCharacter",
                   [] {
                     // The literal is split because a hex escape takes as many hex digits as
                     // follow. Written in one piece, \x01b would be the single character 0x1B
                     // instead of 0x01 followed by b.
                     return s(
                         "a\x01"
                         "b");
                   }},
        ObjectCase{"NulCharacter", [] { return chars(std::u16string(u"a\0b", 3)); }},
        ObjectCase{"ControlCharacterInKey",
                   [] {
                     return dict({{"bad\x1F", s("v")}});
                   }},
        ObjectCase{"ControlCharacterDeepInside",
                   [] {
                     // The offending string is two containers down, so the refusal has to travel
                     // up and void the whole document rather than leave out one element.
                     return dict({{"k", array({s("ok"), s("esc\x1B")})}});
                   }},
        ObjectCase{"NonCharacterFFFE", [] { return chars(u"x\uFFFE"); }},
        ObjectCase{"NonCharacterFFFF", [] { return chars(u"\uFFFF"); }},
        ObjectCase{"LoneHighSurrogate", [] { return chars(std::u16string(1, char16_t(0xD83D)) + u"x"); }},
        ObjectCase{"LoneLowSurrogate", [] { return chars(std::u16string(1, char16_t(0xDE00))); }},
        ObjectCase{"URLInside",
                   [] { return array({Obj::adopt(CFURLCreateWithString(nullptr, CFSTR("file:///x"), nullptr))}); }},
        ObjectCase{"NonStringKey",
                   [] {
                     // Built by hand because dict accepts string keys only.
                     CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                          &kCFTypeDictionaryValueCallBacks);
                     CFDictionarySetValue(d, i64(1).get(), s("one").get());
                     return Obj::adopt(d);
                   }},
        ObjectCase{"NullObject", [] { return array({Obj::retain(kCFNull)}); }}),
    caseName<ObjectCase>);

// Walking this array without tracking the containers already entered would never end. The writer,
// the validator and the deep copy each have to notice the cycle and refuse.
TEST(PlistWrite, ContainerHoldingItselfIsRefused) {
  CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  // The array now retains itself, so releasing it once would not free it. That is why its contents
  // are removed before the release below.
  CFArrayAppendValue(a, a);
  EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, a), nullptr);
  EXPECT_FALSE(CFPropertyListIsValid(a, kCFPropertyListXMLFormat_v1_0));
  EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, a, kCFPropertyListImmutable), nullptr);
  CFArrayRemoveAllValues(a);  // break the cycle
  CFRelease(a);
}

// Asking for the binary or the OpenStep format answers null, even for an object the validator
// accepts in that format. For XML, the newer call must give the same bytes as the older one.
TEST(PlistWrite, OnlyTheXMLFormatIsWritten) {
  Obj plist = dict({{"a", i64(1)}});
  EXPECT_EQ(CFPropertyListCreateData(nullptr, plist.get(), kCFPropertyListBinaryFormat_v1_0, 0, nullptr), nullptr);
  EXPECT_EQ(CFPropertyListCreateData(nullptr, plist.get(), kCFPropertyListOpenStepFormat, 0, nullptr), nullptr);
  Obj data = Obj::adopt(CFPropertyListCreateData(nullptr, plist.get(), kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  EXPECT_TRUE(CFEqual(data.get(), writeXML(plist.get()).get()));
}

// ---- Reading scalars ----

struct ScalarCase {
  // There is no name field, so the generated tests are numbered in table order. Adding a case in
  // the middle shifts the numbers after it.
  const char* xml;  // the object element
  std::function<Obj()> expected;
};

class ReadScalar : public ::testing::TestWithParam<ScalarCase> {};

// The element is the sole object of a complete document, so the value read is the root itself.
TEST_P(ReadScalar, GivesTheValue) {
  ReadResult r = readXML(document(GetParam().xml));
  ASSERT_TRUE(r.plist) << GetParam().xml << ": " << r.error;
  Obj expected = GetParam().expected();
  EXPECT_TRUE(CFEqual(r.plist.get(), expected.get())) << describe(r.plist.get()) << " vs " << describe(expected.get());
}

// The reader is more lenient than the writer: a sign may precede hexadecimal, spaces around an
// integer are skipped, and missing Base64 padding is accepted. Pieces of text are joined, so the
// mixed string gives ab, then A from the character reference, then < from the entity, then the
// CDATA text, together abA<<&>. The leap day case is one second before March 2000, which is 306
// days before 2001, hence -(306 * 86400) - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadScalar,
    ::testing::Values(ScalarCase{"<integer>0x1F</integer>", [] { return i64(31); }},
                      ScalarCase{"<integer>-0x10</integer>", [] { return i64(-16); }},
                      ScalarCase{"<integer>+5</integer>", [] { return i64(5); }},
                      ScalarCase{"<integer> 42\n</integer>", [] { return i64(42); }},
                      ScalarCase{"<integer>-9223372036854775808</integer>", [] { return i64(INT64_MIN); }},
                      ScalarCase{"<integer>0x7FFFFFFFFFFFFFFF</integer>", [] { return i64(INT64_MAX); }},
                      ScalarCase{"<real>nan</real>", [] { return f64(std::nan("")); }},
                      ScalarCase{"<real>inf</real>", [] { return f64(HUGE_VAL); }},
                      ScalarCase{"<real>+infinity</real>", [] { return f64(HUGE_VAL); }},
                      ScalarCase{"<real>-infinity</real>", [] { return f64(-HUGE_VAL); }},
                      ScalarCase{"<real>-INF</real>", [] { return f64(-HUGE_VAL); }},
                      ScalarCase{"<real>+2.5e3</real>", [] { return f64(2500); }},
                      ScalarCase{"<real>7</real>", [] { return f64(7); }},
                      ScalarCase{"<date>2001-01-01T00:00:00Z</date>", [] { return date(0); }},
                      ScalarCase{"<date>2026-12-27T11:48:03Z</date>", [] { return date(820064883); }},
                      ScalarCase{"<date>2000-02-29T23:59:59Z</date>", [] { return date(-26438401); }},
                      ScalarCase{"<data>\n\taGVs\n\tbG8=\n</data>", [] { return bytes("hello"); }},
                      ScalarCase{"<data>aGVsbG8</data>", [] { return bytes("hello"); }},
                      ScalarCase{"<data></data>", [] { return bytes(""); }},
                      ScalarCase{"<string/>", [] { return s(""); }},
                      ScalarCase{"<string>a<!-- note -->b&#x41;&lt;<![CDATA[<&>]]></string>",
                                 [] { return s("abA<<&>"); }},
                      ScalarCase{"<true/>", [] { return Obj::retain(kCFBooleanTrue); }},
                      ScalarCase{"<false></false>", [] { return Obj::retain(kCFBooleanFalse); }}));

// The reader picks the narrowest of two stored types. Code that asks for a 32-bit value gets an
// exact answer up to 2147483647, while 2147483648 is stored in 64 bits and reports the conversion
// as inexact.
TEST(PlistRead, IntegersThatFitAre32BitNumbers) {
  ReadResult r =
      readXML(document("<array><integer>2147483647</integer><integer>-2147483648</integer>"
                       "<integer>2147483648</integer></array>"));
  ASSERT_TRUE(r.plist) << r.error;
  CFArrayRef a = static_cast<CFArrayRef>(r.plist.get());
  ASSERT_EQ(CFArrayGetCount(a), 3);
  SInt32 v = 0;
  EXPECT_EQ(CFNumberGetType(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(a, 0))), kCFNumberSInt32Type);
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(a, 1)), kCFNumberSInt32Type, &v));
  EXPECT_EQ(v, INT32_MIN);
  CFNumberRef big = static_cast<CFNumberRef>(CFArrayGetValueAtIndex(a, 2));
  EXPECT_EQ(CFNumberGetType(big), kCFNumberSInt64Type);
  EXPECT_FALSE(CFNumberGetValue(big, kCFNumberSInt32Type, &v));
}

TEST(PlistRead, OtherEncodingsDeclaredByTheDocumentAreRead) {
  // The byte 0xE9 is é in ISO-8859-1 but not valid UTF-8 in this position, so the declared
  // encoding must be obeyed. The result is the two-byte UTF-8 form C3 A9.
  std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>";
  ReadResult r = readXML(latin1);
  ASSERT_TRUE(r.plist) << r.error;
  EXPECT_TRUE(CFEqual(r.plist.get(), s("caf\xC3\xA9").get()));
  // UTF-16 with a byte-order mark.
  std::string utf16 = "\xFF\xFE";
  // Follows each ASCII character with a zero byte, which makes it a little-endian UTF-16 unit and
  // matches the FF FE mark at the start. The pair is built with an initializer list because a
  // literal with a NUL would be cut short.
  for (char c : std::string("<plist><string>x</string></plist>")) utf16 += std::string{c, '\0'};
  r = readXML(utf16);
  ASSERT_TRUE(r.plist) << r.error;
  EXPECT_TRUE(CFEqual(r.plist.get(), s("x").get()));
}

// ---- Malformed and hostile XML ----

struct MalformedCase {
  const char* name;
  std::string xml;
  // Usually a message fragment or the line number in parentheses. Checking for a part keeps the
  // tests independent of the rest of the wording.
  const char* errorHas;  // a part of the expected error text
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

// A refusal must come with a reason, so the test checks for the missing object and for the error
// text together.
TEST_P(Malformed, GivesNullAndAnErrorNamingTheLine) {
  ReadResult r = readXML(GetParam().xml);
  EXPECT_FALSE(r.plist) << describe(r.plist.get());
  EXPECT_NE(r.error.find(GetParam().errorHas), std::string::npos) << r.error;
  // The newer call refuses it too, and answers no error object.
  CFErrorRef error = reinterpret_cast<CFErrorRef>(1);
  CFPropertyListFormat format = 0;
  EXPECT_EQ(
      CFPropertyListCreateWithData(nullptr, static_cast<CFDataRef>(bytes(GetParam().xml).get()), 0, &format, &error),
      nullptr);
  EXPECT_EQ(error, nullptr);
}

std::string nested(int depth) {
  std::string x;
  for (int i = 0; i < depth; ++i) x += "<array>";
  for (int i = 0; i < depth; ++i) x += "</array>";
  return "<plist>" + x + "</plist>";
}

const char kLaughs[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE plist [\n"
    " <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
    " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
    " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
    " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
    " <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
    " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
    "]>\n"
    "<plist><string>&f;&f;&f;&f;&f;&f;&f;&f;</string></plist>\n";

// Line numbers point to where the problem starts: a key without a value is reported on the line of
// the key, not of the closing tag, and a duplicate key on the line of the second one.
// Base64OneCharOver leaves one character after a full group of four; it carries 6 bits, too few
// for a byte, so it is refused where missing padding is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(
        MalformedCase{"Empty", "", "empty"}, MalformedCase{"NotXML", "hello", "(line 1)"},
        MalformedCase{"Truncated", std::string(kHeader) + "<dict>\n\t<key>a</key>\n\t<string>abc", "(line 6)"},
        MalformedCase{"TruncatedInTag", "<plist>\n<dict>\n<key>a</ke", "(line 3)"},
        MalformedCase{"BadNesting", "<plist>\n<dict>\n</array>\n</plist>", "(line 3)"},
        MalformedCase{"TrailingJunk", "<plist><true/></plist>\njunk", "(line 2)"},
        MalformedCase{"SecondRootElement", "<plist><true/></plist><plist/>", "(line 1)"},
        MalformedCase{"BadInteger", "<plist>\n<array>\n<integer>12x</integer>\n</array></plist>", "(line 3)"},
        MalformedCase{"IntegerAboveRange", "<plist><integer>9223372036854775808</integer></plist>", "bad integer"},
        MalformedCase{"IntegerBelowRange", "<plist><integer>-9223372036854775809</integer></plist>", "bad integer"},
        MalformedCase{"HexIntegerAboveRange", "<plist><integer>0x10000000000000000</integer></plist>", "bad integer"},
        MalformedCase{"EmptyInteger", "<plist><integer/></plist>", "bad integer"},
        MalformedCase{"HexWithoutDigits", "<plist><integer>0x</integer></plist>", "bad integer"},
        MalformedCase{"DoubleSign", "<plist><integer>+-1</integer></plist>", "bad integer"},
        MalformedCase{"BadReal", "<plist><real>1.5.2</real></plist>", "bad real"},
        MalformedCase{"RealOutOfRange", "<plist><real>1e999</real></plist>", "bad real"},
        MalformedCase{"EmptyReal", "<plist><real></real></plist>", "bad real"},
        MalformedCase{"BadDate", "<plist><date>2026-13-01T00:00:00Z</date></plist>", "bad date"},
        MalformedCase{"DateWithoutZone", "<plist><date>2026-12-27T11:48:03</date></plist>", "bad date"},
        MalformedCase{"February30", "<plist><date>2026-02-30T00:00:00Z</date></plist>", "bad date"},
        MalformedCase{"BadBase64", "<plist>\n<data>@@@@</data></plist>", "(line 2)"},
        MalformedCase{"Base64OneCharOver", "<plist><data>aGVsb</data></plist>", "bad base64"},
        MalformedCase{"Base64AfterPadding", "<plist><data>aG==aG==</data></plist>", "bad base64"},
        MalformedCase{"UnknownElement", "<plist>\n<array>\n<foo/>\n</array>\n</plist>", "(line 3)"},
        MalformedCase{"UnknownElementNamed", "<plist><uid>1</uid></plist>", "unknown element <uid>"},
        MalformedCase{"KeyWithoutValue", "<plist>\n<dict>\n<key>a</key>\n</dict>\n</plist>", "(line 3)"},
        MalformedCase{"KeyFollowedByKey", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
                      "a key without a value"},
        MalformedCase{"DuplicateKey", "<plist><dict>\n<key>a</key><true/>\n<key>a</key><false/></dict></plist>",
                      "(line 3)"},
        MalformedCase{"NonKeyWhereKeyBelongs", "<plist><dict><string>a</string><true/></dict></plist>",
                      "where a <key> belongs"},
        MalformedCase{"KeyOutsideDictionary", "<plist><key>a</key></plist>", "outside a dictionary"},
        MalformedCase{"TextWhereElementBelongs", "<plist>\n<array>\njunk\n</array></plist>",
                      "text where an element belongs (line 3)"},
        MalformedCase{"TextInPlist", "<plist>x<true/></plist>", "text where an element belongs"},
        MalformedCase{"TwoObjects", "<plist><true/><false/></plist>", "more than one object"},
        MalformedCase{"NoObject", "<plist>\n</plist>", "holds no object"},
        MalformedCase{"RootIsNotPlist", "<dict/>", "not <plist>"},
        MalformedCase{"ElementInsideString", "<plist><string>a<b/>c</string></plist>", "may hold only text"},
        MalformedCase{"TextInsideTrue", "<plist><true>yes</true></plist>", "holds text"},
        MalformedCase{"UndeclaredEntity", "<plist><string>&nbsp;</string></plist>", "(line 1)"},
        MalformedCase{"ExternalFileEntity",
                      "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n]>\n"
                      "<plist><string>&xxe;</string></plist>",
                      "entity declarations are not allowed (line 3)"},
        MalformedCase{"ExternalNetworkEntity",
                      "<!DOCTYPE plist [<!ENTITY net SYSTEM \"http://192.0.2.1/evil.xml\">]>"
                      "<plist><string>&net;</string></plist>",
                      "entity declarations are not allowed"},
        MalformedCase{"ParameterEntity",
                      "<!DOCTYPE plist [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><plist><true/></plist>",
                      "entity declarations are not allowed"},
        MalformedCase{"ExpansionBomb", kLaughs, "entity declarations are not allowed (line 3)"},
        MalformedCase{"TooDeep", nested(600), "(line 1)"}),
    caseName<MalformedCase>);

// Two hundred levels must read and 600 must fail, so the limit for XML lies somewhere between.
// Null data is refused as well, and the call must cope with having no place to put an error.
TEST(PlistRead, ErrorStringIsNullOnSuccessAndNestingWithinTheLimitReads) {
  ReadResult r = readXML(nested(200));
  EXPECT_TRUE(r.plist) << r.error;
  EXPECT_EQ(r.error, "(none)");
  EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(PlistRead, StandardDocumentTypeIsNotFetched) {
  // The DOCTYPE names a network DTD; the reader must not need it.
  ReadResult r = readXML(document("<dict>\n\t<key>k</key>\n\t<integer>1</integer>\n</dict>\n"));
  ASSERT_TRUE(r.plist) << r.error;
  EXPECT_TRUE(CFEqual(r.plist.get(), dict({{"k", i64(1)}}).get()));
}

// ---- Mutability ----

// A document with a dictionary holding an array, a string and a data, read
// by one of the readers with an option.
using Reader = std::function<Obj(CFOptionFlags)>;

// The Base64 text AQI= is the two bytes 1 and 2, so blob starts with length 2. The dictionary has
// three entries, and each string is one character long; the counts in the test below build on
// these sizes.
const char kMutabilityXML[] =
    "<plist><dict><key>list</key><array><string>s</string></array>"
    "<key>name</key><string>n</string><key>blob</key><data>AQI=</data></dict></plist>";

struct MutabilityCase {
  const char* name;
  Reader read;
};

// Pairs each way of obtaining the object with each option, nine tests in all, so the three
// producers are held to the same rules.
class Mutability : public ::testing::TestWithParam<std::tuple<MutabilityCase, CFOptionFlags>> {};

TEST_P(Mutability, ContainersAndLeavesFollowTheOption) {
  CFOptionFlags option = std::get<1>(GetParam());
  Obj plist = std::get<0>(GetParam()).read(option);
  ASSERT_TRUE(plist);
  // The options form a ladder: the first makes nothing mutable, the second makes arrays and
  // dictionaries mutable, and the third adds strings and data.
  bool containers = option != kCFPropertyListImmutable;
  bool leaves = option == kCFPropertyListMutableContainersAndLeaves;

  // The casts only satisfy the signatures of the mutating calls and do not make the object
  // mutable. Whether a change takes effect depends on how the object was created.
  auto d = reinterpret_cast<CFMutableDictionaryRef>(const_cast<void*>(plist.get()));
  auto list = reinterpret_cast<CFMutableArrayRef>(const_cast<void*>(CFDictionaryGetValue(d, CFSTR("list"))));
  auto name = reinterpret_cast<CFMutableStringRef>(const_cast<void*>(CFDictionaryGetValue(d, CFSTR("name"))));
  auto blob = reinterpret_cast<CFMutableDataRef>(const_cast<void*>(CFDictionaryGetValue(d, CFSTR("blob"))));
  // These pointers are borrowed from the dictionary. They stay valid through the test because
  // plist lives on and the entry added below replaces none of them.
  ASSERT_TRUE(list && name && blob);
  // A string inside the nested array, so that the option is seen to reach leaves below the first
  // level.
  auto inner = reinterpret_cast<CFMutableStringRef>(const_cast<void*>(CFArrayGetValueAtIndex(list, 0)));

  // All the changes are attempted under each option. On an object that should be immutable the
  // call must leave it as it was, and the test must be able to carry on to the checks below.
  CFDictionarySetValue(d, CFSTR("added"), CFSTR("v"));
  CFArrayAppendValue(list, CFSTR("t"));
  CFStringAppend(name, CFSTR("+"));
  CFStringAppend(inner, CFSTR("+"));
  const UInt8 more = 3;
  CFDataAppendBytes(blob, &more, 1);

  // A successful change adds exactly one to each size: three entries become four, one list item
  // becomes two, and two data bytes become three.
  EXPECT_EQ(CFDictionaryGetCount(d), containers ? 4 : 3);
  EXPECT_EQ(CFArrayGetCount(list), containers ? 2 : 1);
  EXPECT_EQ(CFStringGetLength(name), leaves ? 2 : 1);
  EXPECT_EQ(CFStringGetLength(inner), leaves ? 2 : 1);
  EXPECT_EQ(CFDataGetLength(blob), leaves ? 3 : 2);
}

// kMutabilityXML in the binary form.
std::string mutabilityBinary();

INSTANTIATE_TEST_SUITE_P(
    Readers, Mutability,
    ::testing::Combine(
        ::testing::Values(MutabilityCase{"XML", [](CFOptionFlags o) { return readXML(kMutabilityXML, o).plist; }},
                          MutabilityCase{"Binary",
                                         [](CFOptionFlags o) {
                                           // The format and error outputs are both null, so this
                                           // also covers a caller that wants neither.
                                           return Obj::adopt(CFPropertyListCreateWithData(
                                               nullptr, static_cast<CFDataRef>(bytes(mutabilityBinary()).get()), o,
                                               nullptr, nullptr));
                                         }},
                          MutabilityCase{"DeepCopy",
                                         [](CFOptionFlags o) {
                                           // The source is immutable, so any mutability in the
                                           // result comes from the copy's own option. The source
                                           // is released when this returns, and the copy has to
                                           // outlive it.
                                           Obj source = readXML(kMutabilityXML).plist;
                                           return Obj::adopt(CFPropertyListCreateDeepCopy(nullptr, source.get(), o));
                                         }}),
        ::testing::Values(kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                          kCFPropertyListMutableContainersAndLeaves)),
    [](const ::testing::TestParamInfo<std::tuple<MutabilityCase, CFOptionFlags>>& info) {
      // Gives names such as XML_0. The option number is needed because each reader appears once
      // per option and test names must be unique.
      return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
    });

// ---- Validation and deep copies ----

TEST(PlistValid, FormatsAndTypes) {
  // Holds one value of several types, including a number, a date and a boolean, which the OpenStep
  // format cannot represent. The dictionary after it drops those and passes.
  Obj good = dict({{"a", array({i64(1), s("x"), bytes("d"), date(0), Obj::retain(kCFBooleanTrue)})}});
  EXPECT_TRUE(CFPropertyListIsValid(good.get(), kCFPropertyListXMLFormat_v1_0));
  EXPECT_TRUE(CFPropertyListIsValid(good.get(), kCFPropertyListBinaryFormat_v1_0));
  EXPECT_FALSE(CFPropertyListIsValid(good.get(), kCFPropertyListOpenStepFormat));  // numbers, dates, booleans
  EXPECT_TRUE(CFPropertyListIsValid(dict({{"a", array({s("x"), bytes("d")})}}).get(), kCFPropertyListOpenStepFormat));
  Obj control = s("a\x02");
  EXPECT_FALSE(CFPropertyListIsValid(control.get(), kCFPropertyListXMLFormat_v1_0));
  // The binary format stores characters with a length and needs no escaping, so a control
  // character that rules out XML is fine here.
  EXPECT_TRUE(CFPropertyListIsValid(control.get(), kCFPropertyListBinaryFormat_v1_0));
  EXPECT_FALSE(CFPropertyListIsValid(nullptr, kCFPropertyListXMLFormat_v1_0));
  // 7 is none of the known formats, and an unknown format is answered with false for a good
  // object.
  EXPECT_FALSE(CFPropertyListIsValid(good.get(), 7));
}

// Copies with mutable containers and then changes the inner array. Comparing pointers as well as
// values shows that the nested container is a new object, not the original retained a second time.
TEST(PlistDeepCopy, CopiesEveryContainer) {
  Obj inner = array({s("x")});
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(d, CFSTR("inner"), inner.get());
  Obj source = Obj::adopt(d);
  Obj copy = Obj::adopt(CFPropertyListCreateDeepCopy(nullptr, source.get(), kCFPropertyListMutableContainers));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(CFEqual(copy.get(), source.get()));
  EXPECT_NE(copy.get(), source.get());
  CFTypeRef copiedInner = CFDictionaryGetValue(static_cast<CFDictionaryRef>(copy.get()), CFSTR("inner"));
  EXPECT_NE(copiedInner, inner.get());
  // Changing the copy leaves the source alone.
  CFArrayAppendValue(reinterpret_cast<CFMutableArrayRef>(const_cast<void*>(copiedInner)), CFSTR("y"));
  // The inner array still has its single item after the append, so the copy did not write through
  // to the source.
  EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(inner.get())), 1);
  // A deep copy checks types as well: a null object inside an array makes the whole copy fail.
  EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, array({Obj::retain(kCFNull)}).get(), 0), nullptr);
}

// ---- Binary property lists ----

// Builds "bplist00" files object by object.
class BinaryPlist {
 public:
  // Adds an encoded object; answers its reference.
  size_t add(const std::string& encoded) {
    // The bytes are stored as given, without any check, which is what lets the malformed cases put
    // in broken objects. The reference is the position in the list, so an object may refer to one
    // that is added later, or never.
    objects_.push_back(encoded);
    return objects_.size() - 1;
  }
  static std::string marker(unsigned type, size_t count) {
    // The type fills the high four bits and the count the low four. A string of 3 characters gets
    // 0x53. The count 15 is reserved to say that an integer object with the real count follows, so
    // 1000 characters give 0x5F and then nine bytes.
    if (count < 15) return std::string(1, static_cast<char>((type << 4) | count));
    return std::string(1, static_cast<char>((type << 4) | 15)) + integer(static_cast<int64_t>(count));
  }
  static std::string integer(int64_t v) {
    // The low four bits of an integer marker are a power of two: 3 means 2^3 = 8 bytes. Using the
    // full width for each value keeps the builder simple, and the reader must accept it for small
    // counts too.
    std::string out(1, '\x13');
    // Writes the most significant byte first, as the format requires. The unsigned cast keeps the
    // bits of a negative value while they are shifted.
    for (int i = 7; i >= 0; --i) out += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
    return out;
  }
  // Does not check that the text is ASCII; one malformed case relies on that to store a byte above
  // 0x7F.
  static std::string ascii(const std::string& s) { return marker(5, s.size()) + s; }
  static std::string utf16(const std::u16string& s) {
    // The count is in UTF-16 units, not bytes or characters, so a character outside the basic
    // plane counts as two.
    std::string out = marker(6, s.size());
    for (char16_t c : s) out += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return out;
  }
  static std::string data(const std::string& b) { return marker(4, b.size()) + b; }
  // Type 2 is a real and type 3 a date; both hold a double of 2^3 = 8 bytes, giving the markers
  // 0x23 and 0x33.
  static std::string real(double d, unsigned type = 2) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    std::string out(1, static_cast<char>((type << 4) | 3));
    for (int i = 7; i >= 0; --i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
  }
  // References are two bytes.
  static std::string container(unsigned type, const std::vector<size_t>& refs, size_t count) {
    // The count is passed separately because a dictionary counts pairs while listing twice as many
    // references. It also lets a test claim more entries than are there.
    std::string out = marker(type, count);
    for (size_t r : refs) out += {static_cast<char>(r >> 8), static_cast<char>(r & 0xFF)};
    return out;
  }
  static std::string array(const std::vector<size_t>& refs) { return container(0xA, refs, refs.size()); }
  static std::string dict(const std::vector<size_t>& keys, const std::vector<size_t>& values) {
    // The keys come first as a block, followed by the values in the same order, so both lists must
    // have equal length. One pair with references 0 and 1 is encoded as D1 00 00 00 01.
    std::vector<size_t> refs = keys;
    refs.insert(refs.end(), values.begin(), values.end());
    return container(0xD, refs, keys.size());
  }

  // The file: two-byte references and offsets.
  std::string build(size_t top) const {
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (const std::string& o : objects_) {
      // Offsets count from the start of the file, so the first object is at 8, right after the
      // magic.
      offsets.push_back(out.size());
      out += o;
    }
    size_t table = out.size();
    // With two bytes per offset the objects must end before 65536. The deepest test file, 600
    // small arrays, stays far below that.
    for (size_t off : offsets) out += {static_cast<char>(off >> 8), static_cast<char>(off & 0xFF)};
    // The last 32 bytes say how to read the rest: the offset width at 6, the reference width at 7,
    // then the object count, the top object and the table's position as 8-byte numbers. The
    // remaining bytes stay zero. The patched cases further down address these fields by their
    // distance from the end of the file.
    std::string trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 2;
    put64(trailer, 8, objects_.size());
    put64(trailer, 16, top);
    put64(trailer, 24, table);
    return out + trailer;
  }
  static void put64(std::string& s, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>((v >> (8 * (7 - i))) & 0xFF);
  }

 private:
  std::vector<std::string> objects_;
};

std::string mutabilityBinary() {
  BinaryPlist b;
  // The literal 1 refers to the string added on the next line. The list takes position 0, so the
  // string must be the second object; putting anything between them would break the reference.
  size_t list = b.add(BinaryPlist::array({1}));
  b.add(BinaryPlist::ascii("s"));
  size_t kList = b.add(BinaryPlist::ascii("list"));
  size_t kName = b.add(BinaryPlist::ascii("name"));
  size_t kBlob = b.add(BinaryPlist::ascii("blob"));
  size_t name = b.add(BinaryPlist::ascii("n"));
  size_t blob = b.add(BinaryPlist::data("\x01\x02"));
  // Keys and values are matched by position: list, name and blob here must line up with the three
  // key strings.
  size_t top = b.add(BinaryPlist::dict({kList, kName, kBlob}, {list, name, blob}));
  return b.build(top);
}

// Gives an empty Obj on failure and drops the reason. The tests that care about the error text
// call the older function instead.
Obj readBinary(const std::string& file, CFOptionFlags options = 0, CFPropertyListFormat* format = nullptr) {
  return Obj::adopt(
      CFPropertyListCreateWithData(nullptr, static_cast<CFDataRef>(bytes(file).get()), options, format, nullptr));
}

TEST(PlistBinary, ReadsEveryType) {
  BinaryPlist b;
  std::vector<size_t> keys, values;
  // Adds a key and its value together, so the two lists stay parallel as the final dictionary
  // needs.
  auto entry = [&](const char* key, const std::string& value) {
    keys.push_back(b.add(BinaryPlist::ascii(key)));
    values.push_back(b.add(value));
  };
  entry("int8", "\x10\xFF");  // one-byte integers are unsigned
  // The explicit lengths matter from here on: a literal holding a NUL would otherwise end there
  // and lose its last bytes.
  entry("int16", std::string("\x11\x01\x00", 3));
  // Four-byte integers are unsigned as well, so this is 4294967295 and not -1. Eight-byte integers
  // are signed, as the next entry shows with -5.
  entry("int32", "\x12\xFF\xFF\xFF\xFF");
  entry("int64", BinaryPlist::integer(-5));
  // Marker 0x14 means 2^4 = 16 bytes. Fifteen bytes of FF and a final FE are -2 in two's
  // complement, which fits in 64 bits and must be accepted.
  entry("int128", std::string("\x14", 1) + std::string(8, '\xFF') + std::string(7, '\xFF') + "\xFE");
  // The marker 0x22 announces a four-byte float, and 3F C0 00 00 is 1.5 in that form.
  entry("float", std::string("\x22\x3F\xC0\x00\x00", 5));
  entry("double", BinaryPlist::real(2.25));
  entry("date", BinaryPlist::real(820064883, 3));
  entry("true", "\x09");
  entry("false", "\x08");
  // With 28 characters the length no longer fits in the marker, so this goes through the longer
  // count form.
  entry("ascii", BinaryPlist::ascii("a string longer than fifteen"));
  // The last character is stored as a surrogate pair, so the string has 7 units for 6 characters.
  entry("utf16", BinaryPlist::utf16(u"caf\u00e9 \U0001F600"));
  entry("data", BinaryPlist::data(std::string("\0\1\2", 3)));
  // A single object that the array below refers to twice, the ordinary kind of sharing in binary
  // files.
  size_t one = b.add("\x10\x01");
  entry("array", BinaryPlist::array({one, one}));
  size_t top = b.add(BinaryPlist::dict(keys, values));

  CFPropertyListFormat format = 0;
  Obj plist = readBinary(b.build(top), 0, &format);
  ASSERT_TRUE(plist);
  // The format starts at 0, so this shows that the reader reported what it recognised.
  EXPECT_EQ(format, kCFPropertyListBinaryFormat_v1_0);
  Obj expected = dict({{"int8", i64(255)},
                       {"int16", i64(256)},
                       {"int32", i64(4294967295)},
                       {"int64", i64(-5)},
                       {"int128", i64(-2)},
                       {"float", f64(1.5)},
                       {"double", f64(2.25)},
                       {"date", date(820064883)},
                       {"true", Obj::retain(kCFBooleanTrue)},
                       {"false", Obj::retain(kCFBooleanFalse)},
                       {"ascii", s("a string longer than fifteen")},
                       {"utf16", s("caf\xC3\xA9 \xF0\x9F\x98\x80")},
                       {"data", bytes(std::string("\0\1\2", 3))},
                       {"array", array({i64(1), i64(1)})}});
  EXPECT_TRUE(CFEqual(plist.get(), expected.get())) << describe(plist.get());
  // What the binary reader gives, the XML writer writes.
  EXPECT_TRUE(CFEqual(readXML(text(static_cast<CFDataRef>(writeXML(plist.get()).get()))).plist.get(), expected.get()));
}

struct BinaryFault {
  const char* name;
  std::function<std::string()> make;
};

class BinaryMalformed : public ::testing::TestWithParam<BinaryFault> {};

// Uses the older call because that one returns an error string. The text must mention the binary
// format, which shows the file was recognised by its magic and not passed to the XML parser.
TEST_P(BinaryMalformed, GivesNullAndAnError) {
  std::string file = GetParam().make();
  CFStringRef error = nullptr;
  Obj plist =
      Obj::adopt(CFPropertyListCreateFromXMLData(nullptr, static_cast<CFDataRef>(bytes(file).get()), 0, &error));
  EXPECT_FALSE(plist) << describe(plist.get());
  ASSERT_NE(error, nullptr);
  EXPECT_NE(cf::stringToUTF8(error).find("binary property list"), std::string::npos) << cf::stringToUTF8(error);
  CFRelease(error);
}

// Three objects: the key is 0, the value 1 and the dictionary 2, which is the top. The offset
// table starts at byte 8 + 2 + 6 + 5 = 21.
std::string simpleFile() {
  BinaryPlist b;
  size_t k = b.add(BinaryPlist::ascii("k"));
  size_t v = b.add(BinaryPlist::ascii("value"));
  return b.build(b.add(BinaryPlist::dict({k}, {v})));
}

// simpleFile with the trailer byte at (from the end) set to value.
std::string patchedTrailer(size_t fromEnd, char value) {
  std::string f = simpleFile();
  // The trailer is 32 bytes long, so distance n from the end is trailer byte 32 - n. Distance 26
  // is the offset width, 25 the reference width, 24 the high byte of the object count, and 9 the
  // low byte of the top object, where 3 is one past the last object. Distance 2 turns the table
  // offset 0x15 into 0x7F15, far beyond the file.
  f[f.size() - fromEnd] = value;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryMalformed,
    ::testing::Values(BinaryFault{"OnlyTheMagic", [] { return std::string("bplist00"); }},
                      BinaryFault{"Truncated",
                                  [] {
                                    // Drops the end of the trailer. A reader that takes the last
                                    // 32 bytes now sees each field shifted by five.
                                    std::string f = simpleFile();
                                    return f.substr(0, f.size() - 5);
                                  }},
                      BinaryFault{"OffsetSizeZero", [] { return patchedTrailer(26, 0); }},
                      BinaryFault{"RefSizeNine", [] { return patchedTrailer(25, 9); }},
                      BinaryFault{"HugeObjectCount", [] { return patchedTrailer(24, '\x7F'); }},
                      BinaryFault{"TopObjectOutOfRange", [] { return patchedTrailer(9, 3); }},
                      BinaryFault{"TableOffsetBeyondFile", [] { return patchedTrailer(2, '\x7F'); }},
                      BinaryFault{"ObjectOffsetIntoTheTable",
                                  [] {
                                    BinaryPlist b;
                                    std::string f = b.build(b.add(BinaryPlist::ascii("x")));
                                    // The sole object is at byte 8 and takes two bytes, so the
                                    // table is at 10 and the file is 44 bytes long. This sets byte
                                    // 11, the low byte of the only offset, to 44 - 34 = 10, which
                                    // lies inside the file but not among the objects.
                                    f[f.size() - 32 - 1] =
                                        static_cast<char>(f.size() - 32 - 2);  // points at the table itself
                                    return f;
                                  }},
                      BinaryFault{"ReferenceOutOfRange",
                                  [] {
                                    BinaryPlist b;
                                    // The file holds a single object, so reference 7 has no entry
                                    // in the offset table.
                                    return b.build(b.add(BinaryPlist::array({7})));
                                  }},
                      BinaryFault{"ArrayHoldsItself",
                                  [] {
                                    BinaryPlist b;
                                    // The array is object 0 and its one item is reference 0.
                                    // Following it blindly would recurse without end.
                                    return b.build(b.add(BinaryPlist::array({0})));
                                  }},
                      BinaryFault{"IndirectCycle",
                                  [] {
                                    BinaryPlist b;
                                    // The array holds the dictionary, whose value is the array
                                    // again. Comparing an item with its direct parent would not
                                    // find this; the reader must know about each container it is
                                    // currently inside.
                                    b.add(BinaryPlist::array({1}));
                                    b.add(BinaryPlist::dict({2}, {0}));
                                    b.add(BinaryPlist::ascii("k"));
                                    return b.build(0);
                                  }},
                      BinaryFault{"CountBeyondTheData",
                                  [] {
                                    BinaryPlist b;
                                    // Claims 1000 characters and supplies five.
                                    return b.build(b.add(BinaryPlist::marker(5, 1000) + "short"));
                                  }},
                      BinaryFault{"HugeCount",
                                  [] {
                                    BinaryPlist b;
                                    // A bounds check that adds this count to a position would
                                    // overflow and could let it pass. The count has to be compared
                                    // with the bytes that remain.
                                    return b.build(b.add(std::string("\x5F") + BinaryPlist::integer(INT64_MAX) + "x"));
                                  }},
                      BinaryFault{"ArrayCountBeyondTheData",
                                  [] {
                                    BinaryPlist b;
                                    // Fourteen references need 28 bytes, but two are present
                                    // before the offset table. The 28 bytes would still end inside
                                    // the file, so the limit has to be the table and not the end
                                    // of the file. Fourteen is also the largest count that fits in
                                    // the marker.
                                    return b.build(b.add(BinaryPlist::container(0xA, {0}, 14)));
                                  }},
                      BinaryFault{"BadIntegerSize",
                                  [] {
                                    BinaryPlist b;
                                    // The marker 0x15 would mean 2^5 = 32 bytes, a width the
                                    // reader does not accept.
                                    return b.build(b.add(std::string("\x15\x00", 2)));
                                  }},
                      BinaryFault{"IntegerCut",
                                  [] {
                                    BinaryPlist b;
                                    // The marker promises eight bytes and one follows.
                                    return b.build(b.add(std::string("\x13\x00", 2)));
                                  }},
                      BinaryFault{"IntegerBeyond64Bits",
                                  [] {
                                    BinaryPlist b;
                                    // Sixteen bytes whose upper half is 1 and lower half 0, which
                                    // is 2^64. Sixteen-byte integers are accepted only when the
                                    // value fits in 64 bits, so dropping the upper half would
                                    // wrongly give 0.
                                    return b.build(b.add(std::string("\x14\x00\x00\x00\x00\x00\x00\x00\x01", 9) +
                                                         std::string(8, '\0')));
                                  }},
                      BinaryFault{"BadRealSize",
                                  [] {
                                    BinaryPlist b;
                                    // The marker 0x21 would be a two-byte real; reals are read in
                                    // four or eight bytes.
                                    return b.build(b.add(std::string("\x21\x00\x00", 3)));
                                  }},
                      BinaryFault{"NonASCIIInASCIIString",
                                  [] {
                                    BinaryPlist b;
                                    return b.build(b.add(BinaryPlist::ascii("caf\xE9")));
                                  }},
                      BinaryFault{"NullObject",
                                  [] {
                                    BinaryPlist b;
                                    // A zero byte is the format's marker for null, which is not
                                    // among the property list types read here.
                                    return b.build(b.add(std::string(1, '\0')));
                                  }},
                      BinaryFault{"UID",
                                  [] {
                                    BinaryPlist b;
                                    // The marker 0x80 is a UID, used by keyed archives and refused
                                    // in a plain property list.
                                    return b.build(b.add("\x80\x01"));
                                  }},
                      BinaryFault{"Set",
                                  [] {
                                    BinaryPlist b;
                                    size_t one = b.add("\x10\x01");
                                    // Type 0xC is a set. It is laid out like an array, so only the
                                    // type check can tell it apart.
                                    return b.build(b.add(BinaryPlist::container(0xC, {one}, 1)));
                                  }},
                      BinaryFault{"NonStringKey",
                                  [] {
                                    BinaryPlist b;
                                    size_t one = b.add("\x10\x01");
                                    // The integer is valid as a value, so the refusal comes from
                                    // its use as a key.
                                    return b.build(b.add(BinaryPlist::dict({one}, {one})));
                                  }},
                      BinaryFault{"DuplicateKey",
                                  [] {
                                    BinaryPlist b;
                                    size_t k1 = b.add(BinaryPlist::ascii("k"));
                                    // The same text in the other string encoding, as a separate
                                    // object. The duplicate can be found only by comparing the
                                    // strings, not their references or bytes.
                                    size_t k2 = b.add(BinaryPlist::utf16(u"k"));
                                    size_t one = b.add("\x10\x01");
                                    return b.build(b.add(BinaryPlist::dict({k1, k2}, {one, one})));
                                  }},
                      BinaryFault{"TooDeep",
                                  [] {
                                    BinaryPlist b;
                                    b.add(BinaryPlist::array({}));
                                    // Each array holds the one before it, so object 599 is the
                                    // outermost of 600 levels. The references point backwards and
                                    // none repeats; depth is the only thing wrong.
                                    for (size_t i = 1; i < 600; ++i) b.add(BinaryPlist::array({i - 1}));
                                    return b.build(599);
                                  }}),
    caseName<BinaryFault>);

// Four hundred levels must read while 600 are refused, which puts the limit for binary files
// between the two. The XML tests do not prove this, as they check 200 levels.
TEST(PlistBinary, NestingWithinTheLimitReads) {
  BinaryPlist b;
  b.add(BinaryPlist::array({}));
  for (size_t i = 1; i < 400; ++i) b.add(BinaryPlist::array({i - 1}));
  EXPECT_TRUE(readBinary(b.build(399)));
}

// Arrays that hold the array below them twice: 2^40 leaves if expanded.
std::string doublingChain(int levels) {
  BinaryPlist b;
  b.add("\x10\x01");
  // Object 0 is the integer, and array i holds array i - 1 twice, so the file grows by one small
  // object per level while the expanded size doubles. Four levels stand for 16 leaves.
  for (int i = 1; i <= levels; ++i) b.add(BinaryPlist::array({size_t(i - 1), size_t(i - 1)}));
  return b.build(static_cast<size_t>(levels));
}

TEST(PlistBinary, SharedObjectsAreNotExpandedBeyondALimit) {
  // Immutable objects are made once and shared, so this reads at once.
  Obj shared = readBinary(doublingChain(40));
  ASSERT_TRUE(shared);
  CFArrayRef top = static_cast<CFArrayRef>(shared.get());
  EXPECT_EQ(CFArrayGetCount(top), 2);
  // The same pointer twice proves the shared object was built once. This is what keeps 40 levels
  // down to 41 objects.
  EXPECT_EQ(CFArrayGetValueAtIndex(top, 0), CFArrayGetValueAtIndex(top, 1));
  // Mutable containers must each be new: the reader gives up instead of
  // making a trillion of them.
  EXPECT_FALSE(readBinary(doublingChain(40), kCFPropertyListMutableContainers));
  // A small amount of sharing is fine either way.
  Obj small = readBinary(doublingChain(4), kCFPropertyListMutableContainers);
  ASSERT_TRUE(small);
  // With mutable containers the two items must be separate arrays, since a change to one would
  // otherwise appear in the other.
  EXPECT_NE(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(small.get()), 0),
            CFArrayGetValueAtIndex(static_cast<CFArrayRef>(small.get()), 1));
}

}  // namespace
