// String tables: the text form with its comments, escapes and unquoted
// words, in UTF-8 and UTF-16 with a byte-order mark, tables written as
// property lists, and malformed tables with the line of the fault.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/cf.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"
#include "platform/cf/StringsTable.h"

namespace {

using cf::Ref;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// CFDataCreate copies the bytes, so the string may be a temporary. The Ref adopts the Create
// result, taking over its one reference without adding another.
Ref<const __CFData> data(const std::string& bytes) {
  return Ref<const __CFData>::adopt(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size())));
}

// Builds the expected dictionary through CFDictionarySetValue, so a key listed twice would keep
// its last value.
Ref<> table(const Pairs& pairs) {
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (const auto& [k, v] : pairs) {
    auto key = Ref<>::adopt(cf::createStringFromUTF8(k));
    auto value = Ref<>::adopt(cf::createStringFromUTF8(v));
    // The type callbacks make the dictionary retain key and value, so both local Refs may let go
    // at the end of each pass.
    CFDictionarySetValue(d, key.get(), value.get());
  }
  return Ref<>::adopt(d);
}

// The null check comes first because the failure messages for malformed tables may pass an empty
// result.
std::string describe(CFTypeRef o) { return o ? cf::asObject(o)->describe() : "(null)"; }

// The UTF-8 text as UTF-16 with a byte-order mark.
std::string utf16(const std::string& utf8, bool littleEndian) {
  // The mark is U+FEFF, whose bytes are FF FE in little-endian order and FE FF in big-endian
  // order.
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : cf::utf8ToUTF16(utf8)) {
    // Splits each 16-bit unit into two bytes: U+00E9 becomes E9 00 or 00 E9. A character beyond
    // U+FFFF arrives as two units, each split on its own. The braces build a string of exactly two
    // bytes, so a zero byte is kept.
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

struct Parsed {
  Ref<> dict;
  std::string error;
};

Parsed parse(const std::string& bytes) {
  Parsed p;
  // A marker set before the call shows whether the parser touched the error text. Well-formed
  // tables must leave it in place.
  p.error = "(none)";
  // The temporary data object lives until the end of this statement, so it outlasts the call that
  // reads it.
  p.dict = Ref<>::adopt(cf::CreateStringsTableFromData(data(bytes).get(), &p.error));
  return p;
}

// ---- Well-formed tables, in every encoding ----

struct TableCase {
  const char* name;
  std::string text;  // UTF-8
  Pairs expected;
};

// The values also index the names in wellFormedName. A new encoding needs a name at the same
// position, a case in the test's switch and an entry in the instantiation.
enum class Encoding { UTF8, UTF8WithBOM, UTF16LE, UTF16BE };

class WellFormed : public ::testing::TestWithParam<std::tuple<TableCase, Encoding>> {};

TEST_P(WellFormed, GivesTheTable) {
  const TableCase& c = std::get<0>(GetParam());
  std::string bytes;
  // The table text is UTF-8 and is encoded again here. The Empty table thus becomes zero bytes in
  // plain UTF-8 but a lone byte-order mark in the other three. The XML table still declares UTF-8
  // when it is sent as UTF-16, so the mark has to win over the declaration.
  switch (std::get<1>(GetParam())) {
    case Encoding::UTF8: bytes = c.text; break;
    case Encoding::UTF8WithBOM: bytes = "\xEF\xBB\xBF" + c.text; break;
    case Encoding::UTF16LE: bytes = utf16(c.text, true); break;
    case Encoding::UTF16BE: bytes = utf16(c.text, false); break;
  }
  Parsed p = parse(bytes);
  // Stops here on an empty result, since the CF calls below need an object.
  ASSERT_TRUE(p.dict) << p.error;
  EXPECT_EQ(p.error, "(none)");
  EXPECT_EQ(CFGetTypeID(p.dict.get()), CFDictionaryGetTypeID());
  Ref<> expected = table(c.expected);
  EXPECT_TRUE(CFEqual(p.dict.get(), expected.get()))
      << describe(p.dict.get()) << "\nexpected " << describe(expected.get());
}

// In the Escapes row \U00e9 and octal \351 (3*64 + 5*8 + 1 = 233 = E9) both give é, \101 gives A,
// and the pair D83D DE00 joins into the single character U+1F600. A slash may belong to an
// unquoted word, as in /usr/lib, yet two slashes end the word and open a comment. A key with no
// value stands for itself.
const TableCase kTables[] = {
    {"Simple", "\"Cancel\" = \"Abbrechen\";\n", {{"Cancel", "Abbrechen"}}},
    {"Comments",
     "/* Title of the pane */\n\"a\" /* in between */ = // to the end of the line\n \"b\"; // after\n"
     "/* several\n   lines */ \"c\"=\"d\";",
     {{"a", "b"}, {"c", "d"}}},
    {"Escapes",
     "\"k\" = \"q\\\" b\\\\ n\\n t\\t r\\r s\\' u\\U00e9 o\\101\\351 e\\UD83D\\UDE00 x\\a\\b\\f\\v\";",
     {{"k", "q\" b\\ n\n t\t r\r s' u\xC3\xA9 oA\xC3\xA9 e\xF0\x9F\x98\x80 x\a\b\f\v"}}},
    {"UnquotedWords", "key = value;\npath = /usr/lib:x.y-z_$+;\n", {{"key", "value"}, {"path", "/usr/lib:x.y-z_$+"}}},
    {"UnquotedWordBeforeComment", "key = value// note\n;", {{"key", "value"}}},
    {"KeyAlone", "\"Stock Library\";", {{"Stock Library", "Stock Library"}}},
    {"LaterEntryReplaces", "\"a\" = \"1\";\n\"a\" = \"2\";", {{"a", "2"}}},
    {"Empty", "", {}},
    {"OnlyComments", "// nothing\n/* here */\n", {}},
    {"NonASCII",
     "\"\xE6\x97\xA5\xE6\x9C\xAC\" = \"\xF0\x9F\x98\x80 caf\xC3\xA9\";",
     {{"\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80 caf\xC3\xA9"}}},
    {"NewlineInsideString", "\"a\" = \"line 1\nline 2\";", {{"a", "line 1\nline 2"}}},
    {"EmptyStrings", "\"\" = \"\";", {{"", ""}}},
    {"CRLFLines", "\"a\" = \"b\";\r\n\"c\" = \"d\";\r\n", {{"a", "b"}, {"c", "d"}}},
    {"XMLPropertyList",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
     "\t<key>Print</key>\n\t<string>Drucken &amp; mehr</string>\n</dict>\n</plist>\n",
     {{"Print", "Drucken & mehr"}}},
};

// Gives names such as Simple_UTF16LE. GoogleTest wants unique names of letters, digits and
// underscores, so table names must keep to these.
std::string wellFormedName(const ::testing::TestParamInfo<std::tuple<TableCase, Encoding>>& info) {
  static const char* const names[] = {"UTF8", "UTF8BOM", "UTF16LE", "UTF16BE"};
  return std::string(std::get<0>(info.param).name) + "_" + names[static_cast<int>(std::get<1>(info.param))];
}

// Runs each of the 14 tables in each of the 4 encodings, 56 tests in all.
INSTANTIATE_TEST_SUITE_P(Tables, WellFormed,
                         ::testing::Combine(::testing::ValuesIn(kTables),
                                            ::testing::Values(Encoding::UTF8, Encoding::UTF8WithBOM, Encoding::UTF16LE,
                                                              Encoding::UTF16BE)),
                         wellFormedName);

// ---- Malformed tables ----

struct MalformedCase {
  const char* name;
  // Passed to the parser as they stand, so a case can hold broken UTF-8 or half a UTF-16 unit.
  std::string bytes;
  const char* error;  // the exact error text
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

// A refused table must give no dictionary at all, not the entries read before the fault.
TEST_P(Malformed, GivesNullAndTheLine) {
  Parsed p = parse(GetParam().bytes);
  EXPECT_FALSE(p.dict) << describe(p.dict.get());
  EXPECT_EQ(p.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(
        MalformedCase{"UnterminatedString", "\"a\" = \"b;\nc\nd", "line 1: unterminated string"},
        MalformedCase{"UnterminatedAfterBackslash", "\n\"a\" = \"b\\", "line 2: unterminated string"},
        MalformedCase{"MissingSemicolon", "\n\n\"a\" = \"b\"\n\"c\" = \"d\";", "line 4: expected ';' after the value"},
        MalformedCase{"MissingSemicolonAtEnd", "\"a\" = \"b\"", "line 1: expected ';' after the value"},
        MalformedCase{"MissingEquals", "\"a\" \"b\";", "line 1: expected '=' after the key"},
        MalformedCase{"MissingValue", "\"a\" = ;", "line 1: expected a value, found ';'"},
        MalformedCase{"ValueAtEnd", "\"a\" =", "line 1: expected a value at the end of the text"},
        MalformedCase{"BadEscape", "\n\"a\" = \"\\q\";", "line 2: bad escape \\'q'"},
        MalformedCase{"ShortUnicodeEscape", "\"a\" = \"\\U12G4\";", "line 1: \\U needs four hex digits"},
        MalformedCase{"OctalEscapeTooLarge", "\"a\" = \"\\777\";", "line 1: octal escape beyond \\377"},
        MalformedCase{"UnterminatedComment", "\"a\" = \"b\";\n/* open\n\n", "line 2: unterminated comment"},
        MalformedCase{"UnexpectedCharacter", "\"a\" = \"b\";\n\n@", "line 3: expected a key, found '@'"},
        MalformedCase{"CRLFCounting", "\"a\" = \"b\";\r\n\r\n\"c\" = ;", "line 3: expected a value, found ';'"},
        MalformedCase{"LoneCRCounting", "\"a\" = \"b\";\r\r\"c\" = ;", "line 3: expected a value, found ';'"},
        MalformedCase{"InvalidUTF8", "\"a\" = \"b\";\n\"\xC3\" = \"x\";", "line 2: text that is not UTF-8"},
        MalformedCase{"OverlongUTF8", "\"\xC0\xAF\" = \"x\";", "line 1: text that is not UTF-8"},
        MalformedCase{"UTF16OddLength", std::string("\xFF\xFE\x22\x00\x61", 5),
                      "UTF-16 text of an odd number of bytes"},
        MalformedCase{"UTF16MissingSemicolon", utf16("\"a\" = \"b\";\n\"c\" = \"d\"", true),
                      "line 2: expected ';' after the value"},
        MalformedCase{"PropertyListNotADictionary", "<plist><array/></plist>", "the property list is not a dictionary"},
        MalformedCase{"PropertyListValueNotAString", "<plist><dict><key>n</key><integer>1</integer></dict></plist>",
                      "the value for \"n\" is not a string"},
        MalformedCase{"MalformedPropertyList", "<?xml version=\"1.0\"?>\n<plist><dict><key>a</key></dict></plist>",
                      "a key without a value (line 2)"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(StringsTable, BinaryPropertyListTableIsRead) {
  // {"k": "v"}: two ASCII strings and a dictionary, one-byte offsets and references.
  std::string file = std::string("bplist00") + "\x51k" + "\x51v" + std::string("\xD1\x00\x01", 3);
  // The header takes 8 bytes and each string a marker and one character, so the objects start at
  // 8, 10 and 12.
  std::string offsets = "\x08\x0A\x0C";
  std::string trailer(32, '\0');
  // Bytes 6 and 7 give the width of an offset and of a reference. The three numbers after them are
  // 64-bit big-endian, so a small value goes into the last byte of each: 15, 23 and 31.
  trailer[6] = 1;
  trailer[7] = 1;
  trailer[15] = 3;                               // objects
  trailer[23] = 2;                               // top object
  // Taken before the offsets are appended: 8 + 2 + 2 + 3 = 15, just where the offset table begins.
  trailer[31] = static_cast<char>(file.size());  // offset table
  Parsed p = parse(file + offsets + trailer);
  ASSERT_TRUE(p.dict) << p.error;
  EXPECT_TRUE(CFEqual(p.dict.get(), table({{"k", "v"}}).get()));
}

TEST(StringsTable, NoDataIsRefused) {
  std::string error;
  EXPECT_EQ(cf::CreateStringsTableFromData(nullptr, &error), nullptr);
  EXPECT_EQ(error, "no data");
  // The error pointer may be NULL.
  EXPECT_EQ(cf::CreateStringsTableFromData(data("\"a\" = ").get(), nullptr), nullptr);
}

TEST(StringsTable, TableIsImmutable) {
  Parsed p = parse("\"a\" = \"b\";");
  ASSERT_TRUE(p.dict);
  // The casts only get the immutable dictionary past the type system. The call must return without
  // adding the entry, so the count stays at 1.
  CFDictionarySetValue(reinterpret_cast<CFMutableDictionaryRef>(const_cast<void*>(p.dict.get())), CFSTR("x"),
                       CFSTR("y"));
  EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(p.dict.get())), 1);
}

}  // namespace
