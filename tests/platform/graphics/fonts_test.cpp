// Fonts and PostScript subsets: a Type 42 subset of a laid-out text is
// loaded and shown by Ghostscript, a real PostScript interpreter, and looks
// like the same text drawn by cairo; the program keeps to PostScript's
// limits and the C locale; names and fonts that are not what they claim are
// refused.
#include <clocale>
#include <cstdlib>

#include "GraphicsTestSupport.h"
#include "PinnedFonts.h"
#include "support/RunProgram.h"
#include "platform/graphics/FontRegistry.h"

namespace {

using namespace gtest_graphics;
namespace fonts = graphics::fonts;

using testsupport::run;

std::string text(CFDataRef data) {
  // The length is passed explicitly because the data has no terminating zero.
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
}

Bytes fileBytes(const std::string& path) {
  std::vector<uint8_t> out;
  // A failed read is only recorded, so the caller goes on with whatever was read, possibly
  // nothing.
  EXPECT_TRUE(graphics::readFile(path, out)) << path;
  return out;
}

// The glyphs of a text laid out in a font, and the layout drawn by cairo.
struct LaidOut {
  // In layout order, and possibly fewer than the characters of the text, since a ligature joins
  // several into one.
  std::vector<CGGlyph> glyphs;
};
LaidOut layOut(const std::u16string& s, ATSUFontID font, double size, CGContextRef drawInto, CGPoint at) {
  ATSUStyle style = nullptr;
  ATSUTextLayout layout = nullptr;
  ATSUCreateStyle(&style);
  // The size attribute is a 16.16 fixed-point number, so 72 becomes 72 * 65536 = 4718592.
  Fixed fixedSize = X2Fix(size);
  // Tags, sizes and values are matched by position, so a new attribute needs an entry in all three
  // arrays and a higher count in the call below.
  ATSUAttributeTag tags[] = {kATSUSizeTag, kATSUFontTag};
  ByteCount sizes[] = {sizeof fixedSize, sizeof font};
  ATSUAttributeValuePtr values[] = {&fixedSize, &font};
  EXPECT_EQ(ATSUSetAttributes(style, 2, tags, sizes, values), noErr);
  ATSUCreateTextLayout(&layout);
  // The layout refers to the caller's characters instead of copying them, so the string has to
  // live until the layout is disposed of. Lengths are in UTF-16 units.
  ATSUSetTextPointerLocation(layout, reinterpret_cast<const UniChar*>(s.data()), 0, s.size(), s.size());
  ATSUSetRunStyle(layout, style, 0, s.size());
  if (drawInto) {
    // The context has to be attached to the layout before drawing, as the draw call itself names
    // no target. With a null context this block is skipped, the position goes unused and only the
    // glyphs are collected.
    ATSUAttributeTag tag = kATSUCGContextTag;
    ByteCount csize = sizeof drawInto;
    ATSUAttributeValuePtr value = &drawInto;
    ATSUSetLayoutControls(layout, 1, &tag, &csize, &value);
    EXPECT_EQ(ATSUDrawText(layout, 0, kATSUToTextEnd, X2Fix(at.x), X2Fix(at.y)), noErr);
  }
  ATSLayoutRecord* records = nullptr;
  ItemCount count = 0;
  ATSUDirectGetLayoutDataArrayPtrFromTextLayout(layout, 0, kATSUDirectDataLayoutRecordATSLayoutRecordCurrent,
                                                 reinterpret_cast<void**>(&records), &count);
  LaidOut out;
  // The records belong to the layout and are only borrowed, so the glyph numbers are copied out
  // before the array is released.
  for (ItemCount i = 0; i < count; ++i) out.glyphs.push_back(records[i].glyphID);
  ATSUDirectReleaseLayoutDataArrayPtr(nullptr, kATSUDirectDataLayoutRecordATSLayoutRecordCurrent,
                                      reinterpret_cast<void**>(&records));
  ATSUDisposeTextLayout(layout);
  ATSUDisposeStyle(style);
  return out;
}

// Dark pixels of a grey or colour picture: their box and number.
struct Ink {
  // The starting values describe an empty box: the first dark pixel replaces all four edges. If
  // there is none they stay as they are, so the count has to be checked before the box is used.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long count = 0;
};
Ink darkInk(const graphics::Pixels& p) {
  Ink ink;
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t v = p.argb[size_t(y) * p.width + x];
      // Lays the pixel over white, reading only red, which equals the other channels in a grey
      // picture. Opaque black gives 0 and a fully transparent pixel 255. Black at alpha 0x80 gives
      // 0 + 127 = 127, just under the limit of 128, and counts as dark.
      const uint32_t lightness = ((v >> 16) & 0xFF) * (v >> 24) / 255 + (255 - (v >> 24));
      if (lightness >= 128) continue;
      ++ink.count;
      ink.left = std::min(ink.left, int(x));
      ink.top = std::min(ink.top, int(y));
      // Right and bottom are exclusive, one past the last dark pixel, so right minus left is the
      // width.
      ink.right = std::max(ink.right, int(x) + 1);
      ink.bottom = std::max(ink.bottom, int(y) + 1);
    }
  return ink;
}

CGFontRef platformFont(const char* postScriptName) {
  const fonts::Font* f = fonts::fontByPostScriptName(postScriptName);
  // A font missing from the registry gives null here, which the tests assert on. Otherwise the
  // caller owns the new font and releases it.
  if (!f) return nullptr;
  ATSFontRef ref = f->id;
  return CGFontCreateWithPlatformFont(&ref);
}

class FontSubsetTest : public TempDirTest {};

TEST_F(FontSubsetTest, GhostscriptShowsTheSubsetsGlyphsAsCairoDrawsThem) {
  constexpr int kW = 600, kH = 160;
  const std::u16string words = u"Confidential";
  const fonts::Font* dejavu = fonts::fontByPostScriptName("DejaVuSans");
  ASSERT_NE(dejavu, nullptr);

  CGContextRef c = graphics::createImageContext(kW, kH);
  CGContextSetRGBFillColor(c, 1, 1, 1, 1);
  CGContextFillRect(c, CGRectMake(0, 0, kW, kH));
  // The size 72 and the origin (20, 50) are written again in the PostScript page below. Both
  // places must change together, or the two pictures no longer line up.
  const LaidOut laid = layOut(words, dejavu->id, 72, c, CGPointMake(20, 50));
  // "fi" is one glyph, a ligature.
  ASSERT_EQ(laid.glyphs.size(), words.size() - 1);

  CGFontRef font = platformFont("DejaVuSans");
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(CGFontCanCreatePostScriptSubset(font, kCGFontPostScriptFormatType42));
  EXPECT_FALSE(CGFontCanCreatePostScriptSubset(font, kCGFontPostScriptFormatType1));
  CGGlyph encoding[256] = {0};
  // Code i stands for the i-th glyph of the text, so the page can simply show 0, 1, 2 and so on.
  // The letter n occurs twice, so two codes name the same glyph and the glyph list holds a
  // duplicate. Unused codes stay at glyph 0.
  for (size_t i = 0; i < laid.glyphs.size(); ++i) encoding[i] = laid.glyphs[i];
  CFDataRef program = CGFontCreatePostScriptSubset(font, CFSTR("VK-DejaVuSans-VK"), kCGFontPostScriptFormatType42,
                                                   laid.glyphs.data(), laid.glyphs.size(), encoding);
  ASSERT_NE(program, nullptr);
  const std::string ps = text(program);
  CFRelease(program);
  CGFontRelease(font);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(ps.rfind("%!PS-TrueTypeFont-", 0), 0u);
  EXPECT_NE(ps.find("/FontName /VK-DejaVuSans-VK def"), std::string::npos);
  EXPECT_NE(ps.find("/FontType 42 def"), std::string::npos);
  // The subset is far smaller than the whole font.
  EXPECT_LT(ps.size(), fileBytes(dejavu->file).size());

  // The page shows the codes 0..n-1, which the encoding maps to the laid-out
  // glyphs, at the same place.
  std::string codes;
  for (size_t i = 0; i < laid.glyphs.size(); ++i) {
    // Two hex digits and the terminating zero. The eleven glyphs give the codes 00 to 0A.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", unsigned(i));
    codes += hex;
  }
  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete on disk before Ghostscript starts.
  std::ofstream(path("font.ps")) << ps;
  std::ofstream(path("page.ps")) << "1 setgray 0 0 " << kW << " " << kH
                                 << " rectfill 0 setgray\n/VK-DejaVuSans-VK findfont 72 scalefont setfont\n"
                                    "20 50 moveto <"
                                 << codes << "> show\nshowpage\n";
  // At 72 dots per inch one PostScript unit is one pixel, so page and context coordinates agree.
  // The font file comes before the page because the page looks up the font it defines. Four text
  // alpha bits smooth the glyph edges, giving a picture comparable with the cairo drawing.
  ASSERT_EQ(run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r72",
                 "-g" + std::to_string(kW) + "x" + std::to_string(kH), "-dTextAlphaBits=4",
                 "-sOutputFile=" + path("gs.png"), path("font.ps"), path("page.ps")}),
            0);
  graphics::Pixels shown;
  ASSERT_EQ(graphics::decodePNG(fileBytes(path("gs.png")), shown), graphics::DecodeStatus::ok);
  graphics::Pixels drawn;
  drawn.width = kW;
  drawn.height = kH;
  // Rows are the outer loop because darkInk expects the pixels row by row, at y * width + x. The
  // context is released only after the last pixel has been read.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) drawn.argb.push_back(graphics::contextPixel(c, x, y));
  CGContextRelease(c);

  const Ink a = darkInk(shown), b = darkInk(drawn);
  ASSERT_GT(a.count, 1000) << "Ghostscript showed no glyphs";
  // Kerning, which the layout applies and a plain show does not, moves the
  // right edge a little.
  EXPECT_NEAR(a.left, b.left, 2);
  EXPECT_NEAR(a.top, b.top, 2);
  EXPECT_NEAR(a.bottom, b.bottom, 2);
  EXPECT_NEAR(a.right, b.right, 8);
  // The two renderers smooth edges differently, so the amounts of ink may differ by 8 percent: for
  // 5000 dark pixels, by up to 400.
  EXPECT_NEAR(double(a.count), double(b.count), 0.08 * double(b.count));
}

TEST_F(FontSubsetTest, ProgramKeepsToStringLimitsAndTheCLocale) {
  // All of a large font's glyphs: several strings, each within the limit
  // and ending on a table or glyph start.
  CGFontRef font = platformFont("DejaVuSans");
  ASSERT_NE(font, nullptr);
  // Glyph 0, the missing-glyph shape, is left out of the request; the list runs from 1 to the last
  // glyph.
  std::vector<CGGlyph> all;
  for (size_t g = 1; g < CGFontGetNumberOfGlyphs(font); ++g) all.push_back(CGGlyph(g));

  // A locale that writes decimal commas, made in the test's own folder.
  const std::string locales = path("locales");
  std::filesystem::create_directories(locales);
  // If the locale cannot be built, the test still runs the string checks in the current locale and
  // reports the gap at its end.
  const bool haveLocale = run({"localedef", "-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.utf8"}) == 0;
  if (haveLocale) {
    // The C library looks in this folder when setlocale is called, so the variable has to be set
    // first.
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Proves that the comma is really in force. Without this, the later search for commas could
    // pass without having tested anything.
    ASSERT_STREQ(probe, "1,5");
  }
  CFDataRef program = CGFontCreatePostScriptSubset(font, CFSTR("DejaVuSans"), kCGFontPostScriptFormatType42,
                                                   all.data(), all.size(), nullptr);
  // The locale is process-wide, so it is reset straight after the call and before the next
  // assertion, which could leave the test early and pass the German setting on to later tests.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  ASSERT_NE(program, nullptr);
  const std::string ps = text(program);
  CFRelease(program);
  CGFontRelease(font);
  const size_t bbox = ps.find("/FontBBox [");
  ASSERT_NE(bbox, std::string::npos);
  const std::string box = ps.substr(bbox, ps.find(']', bbox) - bbox);
  EXPECT_EQ(box.find(','), std::string::npos) << box;
  // The box must contain decimal points. If it held only whole numbers, the absence of commas
  // would say nothing about the locale.
  EXPECT_NE(box.find('.'), std::string::npos) << box;
  EXPECT_EQ(ps.find(','), std::string::npos);

  size_t strings = 0;
  // The 9 is the length of the search text, newline included, so the scan starts at the first
  // string. Each string is hex digits between angle brackets, and the loop ends at the first
  // character that opens no further one.
  for (size_t at = ps.find("/sfnts [\n") + 9; ps[at] == '<'; ++strings) {
    const size_t end = ps.find('>', at);
    size_t digits = 0;
    // Line breaks inside a string are layout and do not count. Two digits make one byte, so a full
    // string of 65535 bytes has 131070 digits, pad byte included.
    for (size_t i = at + 1; i < end; ++i) digits += ps[i] != '\n';
    EXPECT_EQ(digits % 2, 0u);
    EXPECT_LE(digits / 2, 65535u);
    EXPECT_EQ(ps.substr(end - 2, 2), "00");  // the pad byte
    // Steps over the closing bracket and the one character after it, to where the next string
    // would open.
    at = end + 2;
  }
  EXPECT_GE(strings, 3u);
  // Comes last on purpose: a skip ends the test, and the string checks above do not need the
  // locale.
  if (!haveLocale) GTEST_SKIP() << "no de_DE locale could be made; the locale part was not run";
}

TEST_F(FontSubsetTest, BadNamesFormatsAndGlyphsAreRefused) {
  CGFontRef font = platformFont("LiberationSans");
  ASSERT_NE(font, nullptr);
  const CGGlyph glyphs[] = {36, 37};
  // The name becomes a single PostScript name token. A space or tab would end it early, slashes,
  // brackets and percent signs are delimiters, and the last entry is not ASCII.
  for (CFStringRef name : {CFSTR(""), CFSTR("Two Words"), CFSTR("a/b"), CFSTR("(x)"), CFSTR("100%"),
                           CFSTR("tab\tname"), CFSTR("caf\u00e9")}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CGFontCreatePostScriptSubset(font, name, kCGFontPostScriptFormatType42, glyphs, 2, nullptr), nullptr);
    // The message shows that the name was the reason for the refusal and not something else in the
    // call.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no PostScript name"), std::string::npos);
  }
  EXPECT_EQ(CGFontCreatePostScriptSubset(font, nullptr, kCGFontPostScriptFormatType42, glyphs, 2, nullptr), nullptr);
  EXPECT_EQ(CGFontCreatePostScriptSubset(font, CFSTR("Ok"), kCGFontPostScriptFormatType1, glyphs, 2, nullptr), nullptr);
  // Glyph numbers run from 0 to count - 1, so the count itself is the first invalid one. Glyph 36
  // beside it is valid, which shows that one bad glyph refuses the whole request.
  const CGGlyph beyond[] = {36, CGGlyph(CGFontGetNumberOfGlyphs(font))};
  EXPECT_EQ(CGFontCreatePostScriptSubset(font, CFSTR("Ok"), kCGFontPostScriptFormatType42, beyond, 2, nullptr), nullptr);
  // The control: the same font and glyphs with a good name and format succeed, so each refusal
  // above comes from the one argument that was changed.
  CFDataRef ok = CGFontCreatePostScriptSubset(font, CFSTR("Ok"), kCGFontPostScriptFormatType42, glyphs, 2, nullptr);
  EXPECT_NE(ok, nullptr);
  if (ok) CFRelease(ok);
  CFStringRef psName = CGFontCopyPostScriptName(font);
  EXPECT_EQ(cf::stringToUTF8(psName), "LiberationSans");
  CFRelease(psName);
  CGFontRelease(font);
  ATSFontRef none = 99999;
  EXPECT_EQ(CGFontCreateWithPlatformFont(&none), nullptr);
  EXPECT_EQ(CGFontCreateWithPlatformFont(nullptr), nullptr);
}

// --- Malformed fonts, made from a real one -----------------------------

uint32_t be32(const Bytes& b, size_t at) {
  // Font files store numbers high byte first. The bytes are widened before the shift, as a high
  // byte of 0x80 or more shifted by 24 would overflow an int. The caller must make sure that four
  // bytes exist at the position.
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
void setBE16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void setBE32(Bytes& b, size_t at, uint32_t v) {
  setBE16(b, at, uint16_t(v >> 16));
  setBE16(b, at + 2, uint16_t(v));
}
// The directory record of a table, and where the table starts.
size_t recordOf(const Bytes& font, const char* tag) {
  // The table count is at byte 4 and the directory starts at byte 12 with 16 bytes per record:
  // tag, checksum at 8 less 4, offset at 8 and length at 12 within the record.
  const size_t n = (size_t(font[4]) << 8) | font[5];
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(&font[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
  ADD_FAILURE() << "no table " << tag;
  // Zero cannot be a real answer, since the first record is at 12.
  return 0;
}
size_t tableOf(const Bytes& font, const char* tag) { return be32(font, recordOf(font, tag) + 8); }

CGFontRef fontFromBytes(const Bytes& bytes) {
  // The provider does not copy the bytes, so callers keep their vector alive until they are done
  // with the font.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
  CGFontRef font = CGFontCreateWithDataProvider(provider);
  CGDataProviderRelease(provider);
  return font;
}

TEST(MalformedFontTest, FontsThatLieAboutThemselvesAreRefused) {
  const fonts::Font* liberation = fonts::fontByPostScriptName("LiberationSans");
  ASSERT_NE(liberation, nullptr);
  Bytes good;
  ASSERT_TRUE(graphics::readFile(liberation->file, good));
  // The undamaged bytes must load first; otherwise the refusals below would prove nothing about
  // the damage.
  CGFontRef valid = fontFromBytes(good);
  ASSERT_NE(valid, nullptr);
  EXPECT_EQ(CGFontGetUnitsPerEm(valid), 2048);
  const size_t glyphCount = CGFontGetNumberOfGlyphs(valid);
  EXPECT_GT(glyphCount, 100u);
  CFStringRef name = CGFontCopyPostScriptName(valid);
  EXPECT_EQ(cf::stringToUTF8(name), "LiberationSans");
  CFRelease(name);
  CGFontRelease(valid);

  struct Case {
    const char* what;
    // Edits a private copy in place and may also shorten it.
    std::function<void(Bytes&)> damage;
  };
  // Each row breaks one thing. Offsets are within the named table: in 'head', 12 is the magic
  // number, 18 unitsPerEm (16 to 16384 allowed) and 50 the 'loca' format (0 or 1); 'maxp' has its
  // glyph count at 4 and 'hhea' its metrics count at 34. The 'hmtx' length is so large that offset
  // plus length wraps in 32 bits: 0x1000 + 0xFFFFFF00 gives 0xF00. A cut at 40 falls inside the
  // second directory record, which spans 28 to 44.
  const Case cases[] = {
      {"missing 'loca'", [](Bytes& f) { std::memcpy(&f[recordOf(f, "loca")], "xxxx", 4); }},
      {"missing 'head'", [](Bytes& f) { std::memcpy(&f[recordOf(f, "head")], "xxxx", 4); }},
      {"table offset beyond the data", [](Bytes& f) { setBE32(f, recordOf(f, "glyf") + 8, uint32_t(f.size())); }},
      {"table length beyond the data", [](Bytes& f) { setBE32(f, recordOf(f, "hmtx") + 12, 0xFFFFFF00); }},
      {"unitsPerEm 0", [](Bytes& f) { setBE16(f, tableOf(f, "head") + 18, 0); }},
      {"unitsPerEm 65535", [](Bytes& f) { setBE16(f, tableOf(f, "head") + 18, 0xFFFF); }},
      {"bad magic number", [](Bytes& f) { setBE32(f, tableOf(f, "head") + 12, 0x12345678); }},
      {"huge glyph count", [](Bytes& f) { setBE16(f, tableOf(f, "maxp") + 4, 0xFFFF); }},
      {"no glyphs", [](Bytes& f) { setBE16(f, tableOf(f, "maxp") + 4, 0); }},
      {"more metrics than glyphs", [](Bytes& f) { setBE16(f, tableOf(f, "hhea") + 34, 0xFFFF); }},
      {"bad indexToLocFormat", [](Bytes& f) { setBE16(f, tableOf(f, "head") + 50, 7); }},
      {"'loca' out of order", [](Bytes& f) { setBE32(f, tableOf(f, "loca") + 4 * 3, 0xFFFFFFF0); }},
      {"table count beyond the data", [](Bytes& f) { setBE16(f, 4, 0xFFFF); }},
      {"not an sfnt", [](Bytes& f) { std::memcpy(&f[0], "wOFF", 4); }},
      {"cut in the directory", [](Bytes& f) { f.resize(40); }},
      {"cut in the middle", [](Bytes& f) { f.resize(f.size() / 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the intact font, so damage does not add up and the table lookups work
    // on a sound directory.
    Bytes bad = good;
    c.damage(bad);
    ::testing::internal::CaptureStderr();
    CGFontRef font = fontFromBytes(bad);
    // Ends the capture within the round, because gtest allows only one capture of stderr at a time
    // and the next round starts another.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(font, nullptr);
    EXPECT_NE(err.find("not used"), std::string::npos) << err;
    // Null in the expected case; the release matters only if a damaged font was accepted after
    // all.
    CGFontRelease(font);
  }
  EXPECT_EQ(CGFontCreateWithDataProvider(nullptr), nullptr);
}

}  // namespace
