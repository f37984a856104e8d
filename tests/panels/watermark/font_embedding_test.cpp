// Font embedding on the default system version: the subset of a watermark's
// glyphs, shown by Ghostscript, prints the watermark's text as the whole
// font does; codes select the text's glyphs in order; the subset stored in
// the library covers every watermark of the font, and the subset name is
// handed out only once the subset is stored; failures store nothing.
#include <string>
#include <vector>

#include "FontEmbeddingTestSupport.h"
#include "panels/watermark/FontEmbedding.h"
#include "platform/graphics/PinnedFonts.h"

namespace {

using namespace fonttest;
using shelltest::Owned;
using shelltest::readFile;
using shelltest::str;
using shelltest::writeFile;

// The whole font, converted: what a subset must show alike.
std::string wholeFont() {
  CFDataRef in = cfData(fileBytes(kDejaVuSans));
  CFMutableDataRef out = CFDataCreateMutable(nullptr, 0);
  EXPECT_TRUE(convertTTFtoPS42(in, CFSTR("DejaVuSans"), out));
  const std::string ps = text(out);
  CFRelease(out);
  CFRelease(in);
  return ps;
}

// Pixels of two pages that differ by more than a grey level or two.
size_t differing(const Page& a, const Page& b) {
  if (a.grey.size() != b.grey.size()) return SIZE_MAX;
  size_t n = 0;
  for (size_t i = 0; i < a.grey.size(); ++i) n += std::abs(int(a.grey[i]) - int(b.grey[i])) > 2;
  return n;
}

std::vector<int> firstCodes(size_t n) {
  std::vector<int> codes;
  for (size_t i = 0; i < n; ++i) codes.push_back(int(i));
  return codes;
}

using FontEmbedding = LibraryTest;

TEST_F(FontEmbedding, SubsetShowsTheTextAsTheWholeFontDoes) {
  const std::vector<UInt16> hello = glyphsOf(kDejaVuSans, "Hello");
  CFStringRef name = nullptr;
  CFDataRef program = CreateWatermarkFontProgram(CFSTR("DejaVuSans"), hello, {}, &name);
  ASSERT_NE(program, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(CFEqual(name, CFSTR("VK-DejaVuSans-VK")));
  CFRelease(name);
  const std::string subset = text(program);
  CFRelease(program);
  EXPECT_LT(subset.size(), 40000u) << "not a subset";

  // Codes 0 to 4 of the subset are the text's glyphs.
  const Page shown = showWithGhostscript(folder(), subset, "VK-DejaVuSans-VK", hexCodes(firstCodes(5)));
  const Page whole = showWithGhostscript(folder(), wholeFont(), "DejaVuSans", hexCodes({'H', 'e', 'l', 'l', 'o'}));
  ASSERT_GT(shown.height, 0) << "Ghostscript did not take the subset";
  ASSERT_GT(whole.height, 0);
  EXPECT_GT(whole.ink(), 500u);
  EXPECT_LT(differing(shown, whole), 20u);
}

TEST_F(FontEmbedding, CodesSelectTheFirst256GlyphsOfALongText) {
  // 300 glyphs: the subset holds all of them; codes 0 to 255 the first 256.
  std::vector<UInt16> glyphs;
  for (UInt16 g = 1; g <= 300; ++g) glyphs.push_back(UInt16(g * 7 % 3000 + 1));
  CFStringRef name = nullptr;
  CFDataRef program = CreateWatermarkFontProgram(CFSTR("DejaVuSans"), glyphs, {}, &name);
  ASSERT_NE(program, nullptr);
  const std::string ps = text(program);
  CFRelease(program);
  CFRelease(name);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const std::string g = std::to_string(glyphs[i]);
    EXPECT_NE(ps.find("\n/g" + g + " " + g + " def\n"), std::string::npos) << "glyph " << g;
    if (i < 256)
      EXPECT_NE(ps.find("\ndup " + std::to_string(i) + " /g" + g + " put\n"), std::string::npos) << "code " << i;
    else
      EXPECT_EQ(ps.find("\ndup " + std::to_string(i) + " "), std::string::npos) << "code " << i;
  }
}

TEST_F(FontEmbedding, StoredSubsetCoversEveryWatermarkOfTheFont) {
  saveText("Hello", "DejaVuSans");
  saveText("Qwz", "DejaVuSans");
  saveText("Draft", "LiberationSans");
  // A record laid out in another version of the font, with a glyph this
  // one lacks: left out, the others still embedded.
  _WatermarkData stale;
  stale.kind = kWatermarkKindText;
  stale.text = "Stale";
  stale.fontName = "DejaVuSans";
  stale.glyphs = {65000};
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &stale));
  saveList({"Hello", "Qwz", "Draft", "Stale"});
  CFStringRef subsetName = CFStringCreateCopy(nullptr, CFSTR("VK-Earlier-VK"));
  ASSERT_TRUE(convertFont(kWatermarkLibraryFileName, CFSTR("Hello"), &subsetName));
  ASSERT_NE(subsetName, nullptr);
  EXPECT_TRUE(CFEqual(subsetName, CFSTR("VK-DejaVuSans-VK")));
  CFRelease(subsetName);

  const std::string ps = stored("VK-DejaVuSans-VK");
  ASSERT_NE(ps, "<none>");
  // Its codes are the converted watermark's ...
  const Page hello = showWithGhostscript(folder(), ps, "VK-DejaVuSans-VK", hexCodes(firstCodes(5)));
  const std::string whole = wholeFont();
  EXPECT_LT(differing(hello, showWithGhostscript(folder(), whole, "DejaVuSans", hexCodes({'H', 'e', 'l', 'l', 'o'}))),
            20u);
  // ... and the other watermark of the font finds its glyphs by name.
  std::string show = "/VK-DejaVuSans-VK findfont 48 scalefont setfont 10 20 moveto";
  for (UInt16 g : glyphsOf(kDejaVuSans, "Qwz")) show += " /g" + std::to_string(g) + " glyphshow";
  // The glyphs shown by name after the program stay on the page, which
  // then shows an empty string.
  const Page qwz = showWithGhostscript(folder(), ps + show + "\n", "VK-DejaVuSans-VK", "");
  const Page wholeQwz = showWithGhostscript(folder(), whole, "DejaVuSans", hexCodes({'Q', 'w', 'z'}));
  EXPECT_GT(wholeQwz.ink(), 300u);
  EXPECT_LT(differing(qwz, wholeQwz), 20u);
  // The other font's glyphs are not in it.
  EXPECT_EQ(stored("VK-LiberationSans-VK"), "<none>");
}

TEST_F(FontEmbedding, FailuresStoreNothingAndKeepTheSubsetName) {
  saveText("Hello", "DejaVuSans");
  saveText("Missing", "NoSuchFont-Bold");
  _WatermarkData picture;
  picture.kind = kWatermarkKindPicture;
  picture.fileName = "logo.png";
  picture.filePath = "/nowhere/logo.png";
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &picture));
  _WatermarkData undrawn;
  undrawn.kind = kWatermarkKindText;
  undrawn.text = "Undrawn";
  undrawn.fontName = "DejaVuSans";
  ASSERT_TRUE(saveWatermarkData(kWatermarkLibraryFileName, &undrawn));
  saveList({"Hello", "Missing", "logo.png", "Undrawn"});
  // A watermark record stored by hand where the subset would go: the
  // library refuses to put a font program over it.
  std::string library = readFile(file()).value();
  const size_t last = library.rfind("</dict>");
  library.insert(last, "<key>VK-DejaVuSans-VK</key><dict/>");
  writeFile(file(), library);

  struct Case {
    const char* watermark;
    const char* reason;  // on standard error; "" for none
  };
  for (const Case& c : {Case{"logo.png", ""}, Case{"NotInTheLibrary", ""}, Case{"Missing", "DEBUG: no font named"},
                        Case{"Undrawn", "no laid-out glyphs"},
                        Case{"Hello", "not stored"}}) {
    SCOPED_TRACE(c.watermark);
    CFStringRef subsetName = CFStringCreateCopy(nullptr, CFSTR("VK-Earlier-VK"));
    const CFStringRef before = subsetName;
    Owned<CFStringRef> name(str(c.watermark));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(convertFont(kWatermarkLibraryFileName, name, &subsetName));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(subsetName, before);
    EXPECT_TRUE(CFEqual(subsetName, CFSTR("VK-Earlier-VK")));
    CFRelease(subsetName);
    EXPECT_EQ(readFile(file()).value(), library) << "the library changed";
    if (*c.reason)
      EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
}

}  // namespace
