// The whole-font Type 42 conversion, on a system older than 10.4 (this
// program sets the version before anything asks for it): the program's
// strings give back the font file byte for byte, each within PostScript's
// string limit and cut at table or glyph starts; the encoding and glyph
// names follow the font's 'post' table; Ghostscript shows the text; fonts
// that lie about themselves, unsafe names and fonts that cannot be cut are
// refused with nothing appended.
#include <algorithm>
#include <clocale>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "FontEmbeddingTestSupport.h"
#include "panels/watermark/FontEmbedding.h"
#include "platform/graphics/PinnedFonts.h"
#include "platform/system.h"
#include "shell/TempFolders.h"

namespace {

using namespace fonttest;

// Whole-font conversion is tested from both ends: small fonts built in memory by TestFont, changed
// in one table or a few bytes, go through convert(), while one real font goes through the
// embedding's own lookup and the library. The PostScript text that comes back is searched for
// exact lines, or its sfnts strings are joined again and compared with the font's bytes. HarfBuzz
// reads the same font separately to say where a string may begin. The version set here is shared
// by the whole program, so it is set in a global environment, which GoogleTest runs before the
// first test.
class OldSystem : public ::testing::Environment {
 public:
  void SetUp() override { PlatformSetSystemVersion(10, 3, 9); }
};
// The registration has to happen before the tests start, which the initialiser of this namespace
// constant does. GoogleTest owns the object from then on, so nothing here deletes it.
const ::testing::Environment* const kOldSystem = ::testing::AddGlobalTestEnvironment(new OldSystem);

// What one conversion gave, copied into plain values so that no CF object has to outlive
// convert().
struct Converted {
  bool ok = false;
  std::string ps;
  std::string err;
};
// Runs one conversion into an empty data object. Because the output starts at length 0, an empty
// ps afterwards means that nothing was appended, which the tests of refused fonts rely on.
Converted convert(const Bytes& font, CFStringRef name = CFSTR("TestFont-Regular")) {
  CFDataRef in = cfData(font);
  CFMutableDataRef out = CFDataCreateMutable(nullptr, 0);
  // Only one capture of standard error can be open at a time, so it is opened and closed here
  // around the conversion. A test that calls convert() must not have a capture of its own running.
  testing::internal::CaptureStderr();
  Converted c;
  c.ok = convertTTFtoPS42(in, name, out);
  c.err = testing::internal::GetCapturedStderr();
  c.ps = text(out);
  CFRelease(out);
  CFRelease(in);
  return c;
}

// Every table start and every 4-aligned glyph start of a font, read with
// HarfBuzz: where a string of the sfnts array may begin.
std::set<size_t> breakPoints(const Bytes& font) {
  std::set<size_t> out;
  // In read-only mode HarfBuzz keeps a pointer to the font's own bytes instead of a copy. The
  // offsets worked out below depend on that, and font must stay unchanged until the blob is
  // destroyed.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), unsigned(font.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_tag_t tags[64];
  // The count goes in as the room in tags and comes out as the number of tags written. A font with
  // more than 64 tables would lose some of its break points here.
  unsigned count = 64;
  hb_face_get_table_tags(face, 0, &count, tags);
  // Gives the file offset of a table and, when asked, a copy of its bytes. The copy is taken
  // before the table's blob is released.
  auto at = [&](hb_tag_t t, Bytes* copy) {
    hb_blob_t* table = hb_face_reference_table(face, t);
    unsigned length = 0;
    const char* d = hb_blob_get_data(table, &length);
    // The table's data lies inside font, so the distance between the two pointers is the table's
    // offset in the file. The table must therefore exist in the font.
    const size_t offset = size_t(reinterpret_cast<const uint8_t*>(d) - font.data());
    if (copy) copy->assign(reinterpret_cast<const uint8_t*>(d), reinterpret_cast<const uint8_t*>(d) + length);
    hb_blob_destroy(table);
    return offset;
  };
  for (unsigned i = 0; i < count; ++i) out.insert(at(tags[i], nullptr));
  Bytes head, loca;
  at(HB_TAG('h', 'e', 'a', 'd'), &head);
  const size_t glyf = at(HB_TAG('g', 'l', 'y', 'f'), nullptr);
  at(HB_TAG('l', 'o', 'c', 'a'), &loca);
  // The 'loca' format is a big-endian 16-bit number at offset 50 of 'head', so byte 51 is its low
  // byte: 1 means 32-bit offsets, 0 means 16-bit ones.
  const bool longOffsets = head[51] == 1;
  const unsigned glyphs = hb_face_get_glyph_count(face);
  for (unsigned g = 0; g < glyphs; ++g) {
    // The short format stores half the offset. Bytes 01 02 are 258, so the glyph starts 516 bytes
    // into 'glyf'; 516 is a multiple of 4, and the glyph counts as a break point.
    const size_t location = longOffsets ? get32(loca, g * 4) : ((size_t(loca[g * 2]) << 8) | loca[g * 2 + 1]) * 2;
    if (location % 4 == 0) out.insert(glyf + location);
  }
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// The strings of the program, each checked against the limit, its pad
// byte and the break points; their bytes together.
Bytes joinedStrings(const std::string& ps, const Bytes& font, size_t* count) {
  const std::set<size_t> breaks = breakPoints(font);
  Bytes joined;
  const std::vector<Bytes> strings = sfntsStrings(ps);
  // The checks do not stop the loop, so one bad string still lets the others be examined.
  for (const Bytes& s : strings) {
    // The limit includes the pad byte, which leaves at most 65534 font bytes in a string.
    EXPECT_LE(s.size(), 65535u);
    EXPECT_TRUE(!s.empty() && s.back() == 0) << "no pad byte";
    // Before a string is added, the size of joined is the offset in the font file at which that
    // string begins. A first string of 1001 bytes puts the second at offset 1000, because the pad
    // is not counted. The first string begins at 0 and needs no check.
    EXPECT_TRUE(joined.empty() || breaks.count(joined.size())) << "a string begins at " << joined.size();
    // Drops the pad byte, which is no part of the font. An empty string has none, and stepping
    // back from its end would be invalid.
    joined.insert(joined.end(), s.begin(), s.end() - (s.empty() ? 0 : 1));
  }
  *count = strings.size();
  return joined;
}

// Text after the last newline is left out, so back() on the result is the last line that was
// properly ended.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) out.push_back(s.substr(start, nl - start));
  return out;
}

// Gives each test a temporary folder of its own, used for Ghostscript's files and for the locale
// made below.
class WholeFontTest : public ::testing::Test {
 protected:
  shelltest::TempDir dir_;
  std::string folder() const { return dir_.path().string(); }
};

// ---- A real font, through the embedding's own lookup ---------------------

TEST_F(WholeFontTest, RealFontIsConvertedWholeUnderItsPostScriptName) {
  CFStringRef name = nullptr;
  // The two glyphs asked for do not narrow the result: on this system version the program holds
  // the entire font under the font's own name. Both the program and the name are released here by
  // the caller.
  CFDataRef program = CreateWatermarkFontProgram(CFSTR("DejaVuSans"), {36, 37}, {}, &name);
  ASSERT_NE(program, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(CFEqual(name, CFSTR("DejaVuSans")));
  CFRelease(name);
  const std::string ps = text(program);
  CFRelease(program);

  const Bytes file = fileBytes(kDejaVuSans);
  size_t strings = 0;
  EXPECT_TRUE(joinedStrings(ps, file, &strings) == file) << "the strings do not give back the font file";
  // At 65534 font bytes a string, 750 kB need at least 12 strings, so this bound leaves plenty of
  // room.
  EXPECT_GT(strings, 5u);  // some 750 kB

  const std::vector<std::string> l = lines(ps);
  ASSERT_GT(l.size(), 270u);
  // A search backwards from position 0 can match only at the start, so this tests a prefix. The
  // rest of the line depends on the font file.
  EXPECT_EQ(l[0].rfind("%!PS-TrueTypeFont-1.0000-", 0), 0u) << l[0];
  EXPECT_NE(std::find(l.begin(), l.end(), "/FontName /DejaVuSans def"), l.end());
  // The line for code n stands n + 1 lines after this one: code 65 is encoding[66], and
  // encoding[257] is the line after code 255.
  const auto encoding = std::find(l.begin(), l.end(), "/Encoding 256 array");
  ASSERT_NE(encoding, l.end());
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(encoding[code + 1].rfind("dup " + std::to_string(code) + " /", 0), 0u) << encoding[code + 1];
  EXPECT_EQ(encoding[257], "readonly def");
  EXPECT_EQ(encoding[66], "dup 65 /A put");
  // The glyph names are the font's: 'A' and 'B' are the glyphs HarfBuzz maps.
  const std::vector<UInt16> ab = glyphsOf(kDejaVuSans, "AB");
  EXPECT_NE(ps.find("\n/A " + std::to_string(ab[0]) + " def\n"), std::string::npos);
  EXPECT_NE(ps.find("\n/B " + std::to_string(ab[1]) + " def\n"), std::string::npos);
  EXPECT_NE(ps.find("\n/.notdef 0 def\n"), std::string::npos);
  EXPECT_EQ(l.back(), "FontName currentdict end definefont pop");

  // Ghostscript shows "AB" in it.
  const Page page = showWithGhostscript(folder(), ps, "DejaVuSans", hexCodes({'A', 'B'}));
  ASSERT_GT(page.height, 0) << "Ghostscript did not take the program";
  EXPECT_GT(page.ink(), 300u);
  // The same program with nothing to show must leave the page white, which proves that the ink
  // counted above came from the two letters.
  const Page blank = showWithGhostscript(folder(), ps, "DejaVuSans", "");
  EXPECT_EQ(blank.ink(), 0u);
}

TEST_F(WholeFontTest, UnknownFontMakesNoProgram) {
  // A name set beforehand shows that the failing call itself writes null instead of leaving the
  // variable alone.
  CFStringRef name = CFSTR("unchanged");
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateWatermarkFontProgram(CFSTR("NoSuchFont-Regular"), {1}, {}, &name), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DEBUG: "), std::string::npos);
  EXPECT_EQ(name, nullptr);
}

// ---- Fonts made to measure -------------------------------------------------

TEST_F(WholeFontTest, StringsAreCutAtGlyphStartsWithinTheLimit) {
  struct Case {
    uint16_t glyphs;
    uint32_t glyphBytes;
    size_t minStrings, maxStrings;
  };
  // The glyph data alone decides the counts. 39000 bytes fit in one string. A string holds at most
  // 65 glyphs of 1000 bytes, so 199 glyphs need four. Three glyphs of 20000 bytes make 60000, and
  // the fourth must go into a second string.
  for (const Case& c : {Case{39, 1000, 1, 1}, Case{199, 1000, 4, 4}, Case{4, 20000, 2, 2}}) {
    SCOPED_TRACE(std::to_string(c.glyphs) + " glyphs of " + std::to_string(c.glyphBytes));
    const Bytes font = TestFont(c.glyphs, c.glyphBytes).build();
    const Converted out = convert(font);
    ASSERT_TRUE(out.ok) << out.err;
    size_t strings = 0;
    EXPECT_TRUE(joinedStrings(out.ps, font, &strings) == font);
    EXPECT_GE(strings, c.minStrings);
    EXPECT_LE(strings, c.maxStrings);
  }
}

TEST_F(WholeFontTest, HexLinesBreakEveryThirtyPositions) {
  const Converted out = convert(TestFont(3, 40).build());
  ASSERT_TRUE(out.ok) << out.err;
  // The text searched for is 10 characters long, so start is the first hex digit after the opening
  // bracket.
  const size_t start = out.ps.find("/sfnts [\n<") + 10;
  // Bytes 0 to 29 on the first line: 60 digits, then the line ends.
  EXPECT_EQ(out.ps.find('\n', start) - start, 60u);
  // Position start + 60 is the newline, so the second line begins at start + 61 and must hold 60
  // digits too.
  EXPECT_EQ(out.ps.find('\n', start + 61) - (start + 61), 60u);
}

TEST_F(WholeFontTest, HeaderBoxEncodingAndNamesFollowTheFont) {
  TestFont font(4);
  put32(font.tables["post"], 16, 1000);  // minMemType42
  put32(font.tables["post"], 20, 2000);  // maxMemType42
  const Converted out = convert(font.build());
  ASSERT_TRUE(out.ok) << out.err;
  const std::vector<std::string> l = lines(out.ps);
  // Guards the fixed indexes below. The line for code n is l[5 + n], which puts code 65 at l[70].
  ASSERT_GE(l.size(), 270u);
  EXPECT_EQ(l[0], "%!PS-TrueTypeFont-1.0000-2.5000");
  EXPECT_EQ(l[1], "%%VMUsage: 1000 2000");
  EXPECT_EQ(l[2], "11 dict begin");
  EXPECT_EQ(l[3], "/FontName /TestFont-Regular def");
  // Glyph space in a Type 42 font has an em of 1, so the box is written in fractions of the em.
  EXPECT_NE(out.ps.find("\n/FontBBox [-0.125000 -0.250000 0.500000 1.000000] def\n"), std::string::npos);
  // Codes keep their standard name when a glyph has it (A); the others
  // become glyph 0's name.
  EXPECT_EQ(l[5 + 65], "dup 65 /A put");
  EXPECT_EQ(l[5 + 66], "dup 66 /.notdef put");
  // Entries come in glyph order, and the size of the dictionary is the font's glyph count.
  EXPECT_NE(out.ps.find("\n/CharStrings 4 dict dup begin\n/.notdef 0 def\n/A 1 def\n/Alpha 2 def\n/g3 3 def\nend "
                        "readonly def\n"),
            std::string::npos);
}

TEST_F(WholeFontTest, UnencodedGlyphsTakeTheFirstFreeCodes) {
  const Converted out = convert(TestFont(4).build());
  ASSERT_TRUE(out.ok) << out.err;
  // Codes 32 to 255 other than A's are .notdef after the first step, so
  // Alpha and g3 take 32 and 33.
  EXPECT_NE(out.ps.find("\ndup 32 /Alpha put\ndup 33 /g3 put\n"), std::string::npos);
  // Handing out free codes must not move a glyph that already has its standard code.
  EXPECT_NE(out.ps.find("\ndup 65 /A put\n"), std::string::npos);
}

TEST_F(WholeFontTest, PostFormat3KeepsTheStandardEncodingAndNamesNoGlyphs) {
  TestFont font(4);
  // Format 3.0 has only the 32-byte header and no names, so the CharStrings dictionary is sized
  // for four glyphs yet stays empty.
  font.tables["post"].resize(32);
  put32(font.tables["post"], 0, 0x00030000);
  const Converted out = convert(font.build());
  ASSERT_TRUE(out.ok) << out.err;
  for (int code = 0; code < 256; ++code)
    EXPECT_NE(out.ps.find("\ndup " + std::to_string(code) + " /" + StandardEncodings[code] + " put\n"),
              std::string::npos);
  EXPECT_NE(out.ps.find("\n/CharStrings 4 dict dup begin\nend readonly def\n"), std::string::npos);
}

TEST_F(WholeFontTest, GlyphNamesThatAreNoPostScriptNamesLeaveTheGlyphUnnamed) {
  // Each of these would break the program's syntax or is not ASCII: a parenthesis, a slash or a
  // space ends a name, and a percent sign starts a comment.
  for (const std::string& bad : std::vector<std::string>{"a)b", "x/y", "p q", "%c", std::string(1, char(0x80))}) {
    SCOPED_TRACE(bad);
    const Converted out = convert(TestFont(4, 12, bad).build());
    ASSERT_TRUE(out.ok) << out.err;
    EXPECT_EQ(out.ps.find(bad), std::string::npos);
    EXPECT_NE(out.ps.find("\n/A 1 def\n/g3 3 def\n"), std::string::npos);
    // The bad name belongs to glyph 2. Without a name it takes no code either, so g3 moves up to
    // 32, the first free one.
    EXPECT_NE(out.ps.find("\ndup 32 /g3 put\n"), std::string::npos);
  }
}

TEST_F(WholeFontTest, NumbersAreWrittenInTheCLocale) {
  // A locale that writes decimal commas, made in the test's own folder.
  const std::string locales = folder() + "/locales";
  std::filesystem::create_directories(locales);
  if (run({"localedef", "-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.utf8"}) != 0)
    GTEST_SKIP() << "no de_DE locale could be made";
  // glibc looks for compiled locales in this folder, so the variable must be set before setlocale
  // is called.
  setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  char probe[16];
  // Proves that the C library now prints a decimal comma. Without this the test could pass in a
  // locale that changes nothing.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");
  const Converted out = convert(TestFont(4).build());
  // The locale belongs to the whole process, so it is put back before any check on the result can
  // end the test.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  ASSERT_TRUE(out.ok) << out.err;
  EXPECT_EQ(out.ps.rfind("%!PS-TrueTypeFont-1.0000-2.5000\n", 0), 0u);
  EXPECT_NE(out.ps.find("[-0.125000 -0.250000 0.500000 1.000000]"), std::string::npos);
}

// ---- Fonts that cannot be converted ---------------------------------------

TEST_F(WholeFontTest, FontsThatCannotBeConvertedAppendNothing) {
  // Each case makes one change to the tables of a good font and names a piece of the message
  // expected for it.
  struct Case {
    const char* what;
    std::function<void(TestFont&)> change;
    const char* message;
  };
  // Offsets are those of the font format. In 'post' the glyph count is at 32 and the name indexes
  // start at 34, so glyph 3's is at 40. Indexes from 258 on point into the font's own strings, and
  // 258 + 40 lies beyond them. The 70000 bytes of 'name' have no glyph starts to cut at.
  const Case cases[] = {
      {"no glyf table", [](TestFont& f) { f.tables.erase("glyf"); }, "missing vital table"},
      {"no name table", [](TestFont& f) { f.tables.erase("name"); }, "missing vital table"},
      {"bad magic number", [](TestFont& f) { put32(f.tables["head"], 12, 0x12345678); }, "Bad magic number"},
      {"unitsPerEm 0", [](TestFont& f) { put16(f.tables["head"], 18, 0); }, "unitsPerEm is 0"},
      {"short head", [](TestFont& f) { f.tables["head"].resize(40); }, "too short"},
      {"short maxp", [](TestFont& f) { f.tables["maxp"].resize(4); }, "too short"},
      {"name format 1", [](TestFont& f) { put16(f.tables["name"], 0, 1); }, "format 0"},
      {"post counts other glyphs", [](TestFont& f) { put16(f.tables["post"], 32, 5); }, "count different glyphs"},
      {"post index beyond its strings", [](TestFont& f) { put16(f.tables["post"], 34 + 3 * 2, 258 + 40); },
       "bad 'post'"},
      {"post index array cut", [](TestFont& f) { f.tables["post"].resize(36); }, "bad 'post'"},
      {"loca entry beyond glyf", [](TestFont& f) { put32(f.tables["loca"], 2 * 4, 100000); }, "outside 'glyf'"},
      {"loca too short", [](TestFont& f) { f.tables["loca"].resize(8); }, "'loca' is too short"},
      {"no break point within a string's length",
       [](TestFont& f) { f.tables["name"].resize(70000, 0); }, "within a PostScript string"},
      {"glyf without break points under the limit",
       [](TestFont& f) {
         put16(f.tables["head"], 50, 7);  // no 'loca' format: the glyphs give no break points
         // Only table starts are left to cut at, and 66000 bytes exceed the 65534 that fit beside
         // a pad byte.
         f.tables["glyf"].resize(66000, 0);
       },
       "within a PostScript string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new font for every case keeps one change from reaching the next.
    TestFont font(4);
    c.change(font);
    const Converted out = convert(font.build());
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.ps, "");
    EXPECT_NE(out.err.find(std::string("DEBUG: ")), std::string::npos) << out.err;
    EXPECT_NE(out.err.find(c.message), std::string::npos) << out.err;
  }
}

TEST_F(WholeFontTest, DirectoriesThatLieAreRefused) {
  const Bytes good = TestFont(4).build();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
  };
  // The table count is at offset 4 and the first directory entry at 12, with its offset field at
  // +8 and its length at +12. The huge length is there for 32-bit sums: a table at 0x200 would
  // seem to end at 0x1F0, inside the file.
  const Case cases[] = {
      {"more tables than the data holds", [](Bytes& b) { put16(b, 4, 400); }},
      {"a table beyond the end", [](Bytes& b) { put32(b, 12 + 8, uint32_t(b.size()) + 4); }},
      {"a table running past the end", [](Bytes& b) { put32(b, 12 + 12, 0xFFFFFFF0u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes font = good;
    c.change(font);
    const Converted out = convert(font);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.ps, "");
  }
  // Every cut of the file is refused, none read beyond the data.
  for (size_t n = 0; n < good.size(); ++n) {
    const Converted out = convert(Bytes(good.begin(), good.begin() + long(n)));
    EXPECT_FALSE(out.ok) << "cut at " << n;
    EXPECT_EQ(out.ps, "");
  }
}

TEST_F(WholeFontTest, FontNamesThatAreNoPostScriptNamesAreRefused) {
  const Bytes font = TestFont(4).build();
  // The font is good, so only the name can cause the refusal. The last name has 130 characters,
  // above PostScript's limit of 127 for a name.
  for (CFStringRef bad : {CFSTR(""), CFSTR("Bad Name"), CFSTR("Bad/Name"), CFSTR("x) show (y"), CFSTR("Caf\u00e9"),
                          CFSTR("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"
                                "GHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ")}) {
    const Converted out = convert(font, bad);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.ps, "");
    EXPECT_NE(out.err.find("no PostScript name"), std::string::npos);
  }
}

// ---- Through the library ---------------------------------------------------

TEST_F(LibraryTest, WholeFontIsStoredUnderItsNameAndTheSubsetNameIsKept) {
  saveText("Hello", "DejaVuSans");
  saveList({"Hello"});
  CFStringRef subsetName = CFStringCreateCopy(nullptr, CFSTR("VK-Earlier-VK"));
  const CFStringRef before = subsetName;
  ASSERT_TRUE(convertFont(kWatermarkLibraryFileName, CFSTR("Hello"), &subsetName));
  // The pointer must be the same one, not merely an equal string: the caller still owns its
  // original and releases it below.
  EXPECT_EQ(subsetName, before);
  EXPECT_TRUE(CFEqual(subsetName, CFSTR("VK-Earlier-VK")));
  CFRelease(subsetName);
  const std::string ps = stored("DejaVuSans");
  size_t strings = 0;
  EXPECT_TRUE(joinedStrings(ps, fileBytes(kDejaVuSans), &strings) == fileBytes(kDejaVuSans));
  // No subset is made on this system version, so nothing may appear under the subset's name.
  EXPECT_EQ(stored("VK-DejaVuSans-VK"), "<none>");
}

TEST_F(WholeFontTest, FindTableAnswersOnlyTablesWithinTheData) {
  const UInt32 kHead = 0x68656164, kGSUB = 0x47535542;
  Bytes font = TestFont(4).build();
  CFDataRef d = cfData(font);
  UInt32 length = 0;
  const UInt8* head = find_table(kHead, d, &length);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(length, 54u);
  // The magic number at offset 12 shows that the pointer is at the first byte of 'head'.
  EXPECT_EQ(get32(Bytes(head, head + 16), 12), 0x5F0F3CF5u);
  EXPECT_EQ(find_table(kGSUB, d, &length), nullptr);
  // The length still held 54 from the first call, so a missing table must set it to 0 itself.
  EXPECT_EQ(length, 0u);
  CFRelease(d);
}

}  // namespace
