// Watermark drawing: the memory buffer; the preview page rendered to PDF,
// read back through the platform's PDF reader and drawn to pixels (a white
// page, the text's ink centred and turned, its intensity, a picture at
// half size); the glyphs a drawing leaves against HarfBuzz's own shaping;
// nothing stored by a drawing; the one page-shape rule.
#include <gtest/gtest.h>
#include <hb.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WatermarkTestSupport.h"
#include "platform/graphics/FontRegistry.h"
#include "panels/watermark/WatermarkLibrary.h"
#include "platform/graphics/PinnedFonts.h"
#include "support/ProductFixture.h"

namespace {

using namespace watermarktest;
using shelltest::Owned;

// Checks the path from a watermark record to pixels. render() has renderWatermark write the page
// as a PDF into preview_, then renderPage reads that PDF back and draws it into a bitmap the test
// must release. Drawing also writes into the record it is given, leaving the origin and the glyphs
// there, so tests look at both the pixels and the record afterwards. The buffer test and the
// page-shape test need no fixture and call the functions directly.
class WatermarkDrawing : public producttest::ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    ASSERT_EQ(CreateWatermarkPreview(&preview_), noErr);
  }
  // Takes things down in the reverse order of SetUp, so the preview goes while the base fixture is
  // still up.
  void TearDown() override {
    DisposeWatermarkPreview(&preview_);
    ProductTest::TearDown();
  }
  // Renders the record and draws the page at one pixel a point.
  CGContextRef render(_WatermarkData* r) {
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. After a
    // failure the page is still tried, and callers stop on a NULL page themselves.
    EXPECT_TRUE(renderWatermark(&preview_, r));
    // The record's page size becomes the bitmap's size, so pixel coordinates in the tests can be
    // read as points.
    return renderPage(&preview_, int(r->pageWidth), int(r->pageHeight));
  }
  _WatermarkPreview preview_;
};

// ---- The memory buffer --------------------------------------------------------

TEST(WatermarkMemoryBuffer, GrowsByDoublingKeepsASpareByteAndReadsBackAfterRewind) {
  struct Case {
    size_t bytes;
    long sizeAfter;
  };
  // The spare byte decides the edge: 32767 bytes and one spare just fill 32768, while 32768 bytes
  // need 32769 and so double the buffer to 65536. For 200000 the first piece of 100000 already has
  // to pass 65536 to reach 131072, and the second doubles that to 262144.
  for (const Case& c : {Case{0, 32768}, Case{32767, 32768}, Case{32768, 65536}, Case{40000, 65536},
                        Case{200000, 262144}}) {
    SCOPED_TRACE(c.bytes);
    _WatermarkPreview preview;
    ASSERT_EQ(CreateWatermarkPreview(&preview), noErr);
    EXPECT_EQ(GetHandleSize(preview.data), kWatermarkPreviewBufferSize);
    std::vector<UInt8> bytes(c.bytes);
    // The i * 7 part repeats every 256 bytes, and i / 251 shifts it slowly so that blocks differ.
    // Byte 0 is 0 but byte 4096 is 16, so a chunk read twice or copied to the wrong place shows
    // up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(i * 7 + i / 251);
    // Written in two pieces, as a PDF writer does.
    const size_t half = bytes.size() / 2;
    EXPECT_EQ(MemoryConsumerPutBytes(&preview.writer, bytes.data(), half), half);
    // When this piece makes the buffer grow, the first piece has to survive the move; the
    // comparison with the bytes read back covers that.
    EXPECT_EQ(MemoryConsumerPutBytes(&preview.writer, bytes.data() + half, bytes.size() - half), bytes.size() - half);
    EXPECT_EQ(preview.writer.position, bytes.size());
    EXPECT_EQ(GetHandleSize(preview.data), c.sizeAfter);

    // Ten bytes longer than what was written, so a reader that runs a little past the end of the
    // data shows up as a larger count.
    std::vector<UInt8> back(bytes.size() + 10, 0xAA);
    // Moves the reader off the start so that the rewind has something to undo; without it the loop
    // below would begin at byte 3.
    MemoryProviderSkipBytes(&preview.reader, 3);
    MemoryProviderRewind(&preview.reader);
    size_t got = 0;
    while (size_t n = MemoryProviderGetBytes(&preview.reader, back.data() + got, 4096)) got += n;
    EXPECT_EQ(got, bytes.size());
    back.resize(got);
    EXPECT_EQ(back, bytes);
    // The provider reads the same bytes (it rewinds by itself).
    CFDataRef copy = CGDataProviderCopyData(preview.provider);
    // The loop above left the reader at the end of the data, so a full copy here depends on the
    // provider starting again from byte 0.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size_t(CFDataGetLength(copy)), bytes.size());
    // With no bytes the pointers may be null, which memcmp does not allow even for a length of
    // zero.
    if (!bytes.empty()) {
      EXPECT_EQ(std::memcmp(CFDataGetBytePtr(copy), bytes.data(), bytes.size()), 0);
    }
    CFRelease(copy);
    DisposeWatermarkPreview(&preview);
    EXPECT_EQ(preview.data, nullptr);
  }
  // A reader without its writer, and ends without a Handle, move nothing.
  UInt8 byte = 0;
  _MemoryConsumer lone{0, NULL, NULL};
  EXPECT_EQ(MemoryProviderGetBytes(&lone, &byte, 1), 0u);
  EXPECT_EQ(MemoryConsumerPutBytes(&lone, &byte, 1), 0u);
}

// ---- Pages --------------------------------------------------------------------

TEST_F(WatermarkDrawing, RecordWithoutTextOrPictureRendersAWhitePage) {
  _WatermarkData r = textRecord("");
  CGContextRef page = render(&r);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(findInk(page).count, 0);
  // findInk lets channels from 250 up pass as white and ignores the alpha byte. This checks one
  // pixel, at the centre of the 612 x 792 page, for exact and opaque white.
  EXPECT_EQ(pixelUp(page, 306, 396), 0xFFFFFFFFu);
  CGContextRelease(page);
}

TEST_F(WatermarkDrawing, TextInkIsCentredOnThePageCentreMovedByTheOffsetsAndTurned) {
  struct Case {
    float x, y;  // inches
    SInt32 angle;
  };
  // Offsets are in inches with y upwards, at 72 points an inch. The case 1, -0.5 expects the
  // centre at 306 + 72 = 378 and 396 - 36 = 360.
  for (const Case& c : {Case{0, 0, 45}, Case{1, -0.5f, 45}, Case{-2, 3, 0}, Case{0.5f, 0.5f, 90}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " at " << c.angle);
    _WatermarkData r = textRecord("DRAFT");
    r.xOffset = c.x;
    r.yOffset = c.y;
    r.angle = c.angle;
    CGContextRef page = render(&r);
    ASSERT_NE(page, nullptr);
    // A threshold of 128 leaves out the faint edge pixels of the black letters, so the box follows
    // the strokes and not their smoothing.
    const Ink ink = findInk(page, 128);
    ASSERT_GT(ink.count, 500);
    // The ink's box centre is the page centre plus the offsets, to the
    // whole points the text image is measured in.
    EXPECT_NEAR(ink.boxCentreX(), 306 + c.x * 72, 2.0);
    EXPECT_NEAR(ink.boxCentreY(), 396 + c.y * 72, 2.0);
    double axis = ink.axisDegrees();
    // axisDegrees answers between -90 and 90, so upright text can come out on either side of the
    // jump. An axis of -89 is the same line as 91, which is then compared with 90.
    if (c.angle == 90 && axis < 0) axis += 180;
    EXPECT_NEAR(axis, c.angle, 4.0);
    // The origin it was drawn at is left in the record.
    EXPECT_GT(r.xPos, 0);
    EXPECT_GT(r.yPos, 0);
    CGContextRelease(page);
  }
}

TEST_F(WatermarkDrawing, TextIntensityFollowsTheDensityAndTheWellColour) {
  struct Case {
    SInt32 density;
    float red, green, blue;
  };
  // Red is 0 in all of these because findInk picks the darkest pixel by its red channel. With red
  // at 1 that channel would stay at 255 and no pixel would be picked.
  for (const Case& c : {Case{25, 0, 0, 0}, Case{50, 0, 0, 0}, Case{100, 0, 0, 0}, Case{25, 0, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << c.density << "% of " << c.red << "," << c.green << "," << c.blue);
    _WatermarkData r = textRecord("DRAFT");
    r.fontSize = 144;  // wide strokes: their insides are fully covered
    r.density = c.density;
    // fontColor stays black, so the blue case passes only if the drawing takes its colour from
    // wellColor.
    r.wellColor[0] = c.red, r.wellColor[1] = c.green, r.wellColor[2] = c.blue;
    CGContextRef page = render(&r);
    ASSERT_NE(page, nullptr);
    const Ink ink = findInk(page);
    ASSERT_GT(ink.count, 500);
    // The most covered pixel: white blended with the colour at the alpha.
    const double alpha = c.density / 100.0;
    // At 25% black this is 255 * 0.75 = 191.25. For blue at 25% the red channel is the same 191.25
    // while the blue channel stays at 255.
    EXPECT_NEAR(ink.darkest, 255 * (1 - alpha) + 255 * c.red * alpha, 3);
    // Its blue channel keeps the colour's blue.
    EXPECT_NEAR(ink.darkestPixel & 0xFF, 255 * (1 - alpha) + 255 * c.blue * alpha, 3);
    CGContextRelease(page);
  }
}

TEST_F(WatermarkDrawing, PictureIsDrawnAtItsScaleCentredWhateverTheOffsets) {
  const std::string path = (dir_.path() / "logo.png").string();
  writeSolidPNG(path, 200, 100, 0xFF0000);
  _WatermarkData r = textRecord("");
  r.kind = kWatermarkKindPicture;
  r.fileName = "logo.png";
  r.filePath = path;
  r.scale = 50;
  r.density = 10;  // a picture is drawn opaque
  // The offset and the angle are set only to show that they have no effect: two inches would move
  // the left edge from 256 to 400.
  r.xOffset = 2;
  r.angle = 45;
  CGContextRef page = render(&r);
  ASSERT_NE(page, nullptr);
  const Ink ink = findInk(page);
  // At 50% the 200 x 100 picture covers 100 x 50 points around the centre 306, 396. That is 306 -
  // 50 = 256 up to 355 across, and 396 - 25 = 371 up to 420 upwards.
  EXPECT_EQ(ink.minX, 256);
  EXPECT_EQ(ink.maxX, 355);
  EXPECT_EQ(ink.minY, 371);
  EXPECT_EQ(ink.maxY, 420);
  // The count equals the full area of the box, so the picture is neither turned nor has gaps.
  EXPECT_EQ(ink.count, 100 * 50);
  EXPECT_EQ(pixelUp(page, 306, 396), 0xFFFF0000u);
  CGContextRelease(page);
}

TEST_F(WatermarkDrawing, PicturePathThatIsNoReadableRegularFileDrawsNothing) {
  const std::string fifo = (dir_.path() / "pipe.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (dir_.path() / "folder.png").string();
  std::filesystem::create_directories(folder);
  // Opening a pipe that has no writer can block, and /dev/zero never ends, so a drawing that
  // simply opened and read the path could hang here instead of failing. The page itself must still
  // be made, only without ink.
  for (const std::string& path : {fifo, folder, std::string("/dev/zero"), (dir_.path() / "missing.png").string()}) {
    SCOPED_TRACE(path);
    _WatermarkData r = textRecord("");
    r.kind = kWatermarkKindPicture;
    r.fileName = "x.png";
    r.filePath = path;
    CGContextRef page = render(&r);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(findInk(page).count, 0);
    CGContextRelease(page);
  }
}

TEST_F(WatermarkDrawing, GlyphsLeftInTheRecordAreHarfBuzzsForTheFontAndText) {
  const graphics::fonts::Font* font = graphics::fonts::fontByPostScriptName("ArialMT");
  ASSERT_NE(font, nullptr);
  // The texts have characters of more than one byte and an fi pair that a font may join into one
  // glyph, so the glyphs cannot be had by mapping bytes one to one.
  for (const char* text : {"DRAFT", "Confidential \xE2\x80\x94 fi", "V\xC3\xB6lker"}) {
    SCOPED_TRACE(text);
    _WatermarkData r = textRecord(text);
    r.angle = 45;
    r.glyphs = {1, 2, 3};  // replaced
    CGContextRef page = render(&r);
    CGContextRelease(page);

    // Shapes the text independently, from the same file and face index that the registry gives for
    // the font.
    hb_blob_t* blob = hb_blob_create_from_file(font->file.c_str());
    hb_face_t* face = hb_face_create(blob, unsigned(font->faceIndex));
    hb_font_t* hbFont = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text, -1, 0, -1);
    // hb_shape needs the buffer's direction and script, which are worked out here from the text.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<UInt16> expected;
    // After shaping, codepoint holds a glyph index and no longer a character. The array belongs to
    // the buffer, so it is copied before the buffer is destroyed.
    for (unsigned i = 0; i < count; ++i) expected.push_back(UInt16(info[i].codepoint));
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    EXPECT_EQ(r.glyphs, expected);

    // Drawn again, and on another page: the same glyphs; the origin
    // follows the page.
    const double x = r.xPos, y = r.yPos;
    CGContextRelease(render(&r));
    EXPECT_EQ(r.glyphs, expected);
    // Exact equality is meant: drawing the same record on the same page again must not let the
    // origin drift.
    EXPECT_EQ(r.xPos, x);
    EXPECT_EQ(r.yPos, y);
    r.pageWidth = 792;
    r.pageHeight = 612;
    CGContextRelease(render(&r));
    EXPECT_EQ(r.glyphs, expected);
    // Turning the page moves its centre from 306, 396 to 396, 306, so the origin moves by 90 and
    // -90.
    EXPECT_NEAR(r.xPos - x, 90, 1);
    EXPECT_NEAR(r.yPos - y, -90, 1);
  }
}

TEST_F(WatermarkDrawing, TextInAFontThatIsNotThereDrawsNothingAndLeavesNoGlyphs) {
  _WatermarkData r = textRecord("DRAFT");
  r.fontName = "NoSuchFont-Bold";
  CGContextRef page = render(&r);
  // A missing font is no failure of the page: it is still rendered, and no other font is used in
  // its place.
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(findInk(page).count, 0);
  EXPECT_TRUE(r.glyphs.empty());
  CGContextRelease(page);
}

TEST_F(WatermarkDrawing, DrawingStoresNothingInTheLibrary) {
  // Writes the library file first, which also supplies the DRAFT entry loaded below.
  CreateDefaultWatermarks(bundle_);
  const std::filesystem::path file =
      dir_.path() / "local/Application Support/Orvel/com.orvel.printing.watermarks.plist";
  const std::string before = shelltest::readFile(file).value_or("");
  // A file that cannot be read also gives an empty string, so without this check a missing file
  // would compare equal to itself at the end.
  ASSERT_FALSE(before.empty());
  _WatermarkData r;
  Owned<CFStringRef> name(shelltest::str("DRAFT"));
  ASSERT_TRUE(loadWatermarkData(kWatermarkLibraryFileName, name, &r));
  r.kind = kWatermarkKindText;
  r.pageWidth = 612, r.pageHeight = 792;
  // Redraws for a growing text, as happens while someone types.
  for (const char* text : {"D", "DR", "DRAFT"}) {
    r.text = text;
    CGContextRelease(render(&r));
  }
  EXPECT_EQ(shelltest::readFile(file).value_or(""), before);
}

TEST_F(WatermarkDrawing, SavesARenderedPageForReview) {
  _WatermarkData r = textRecord("CONFIDENTIAL");
  r.angle = 45;
  r.density = 25;
  r.fontSize = 60;
  r.wellColor[2] = 1;
  CGContextRef page = render(&r);
  ASSERT_NE(page, nullptr);
  std::string error;
  // Only the writing of the file is checked; how the page looks is left to whoever opens the
  // picture.
  EXPECT_TRUE(graphics::writePNG(graphics::contextSurface(page), producttest::picturePath("watermark-page.png"),
                                 &error))
      << error;
  CGContextRelease(page);
}

TEST(WatermarkPageShape, PortraitKeepsThePaperAndLandscapeTurnsIt) {
  struct Case {
    SInt32 orientation;
    double width, height;
  };
  // Orientations 2 and 4 swap width and height; 1 and 3 keep them, and so does 0.
  for (const Case& c : {Case{1, 612, 792}, Case{2, 792, 612}, Case{3, 612, 792}, Case{4, 792, 612},
                        Case{0, 612, 792}}) {
    double w = 0, h = 0;
    WatermarkPageSize(612, 792, c.orientation, &w, &h);
    EXPECT_EQ(w, c.width) << c.orientation;
    EXPECT_EQ(h, c.height) << c.orientation;
  }
}

}  // namespace
