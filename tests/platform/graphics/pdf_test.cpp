// PDF contexts and PDF documents: a page drawn through the CG calls is
// written through a consumer into memory, read back through a provider over
// the same memory and drawn into a bitmap, where its pixels, boxes and
// alpha are checked; malformed documents answer NULL.
#include <cmath>
#include <cstdio>
#include <string>

#include "GraphicsTestSupport.h"

namespace {

using namespace gtest_graphics;

// A growable buffer written by a consumer and read by a provider, with a
// count of the release callbacks each end received.
struct Memory {
  Bytes bytes;
  // Offset of the next byte to hand out. getBytes and skipBytes move it forward and rewind sets it
  // to 0.
  size_t readPos = 0;
  // A plain count, not a flag, so that a second release shows up as clearly as a missing one.
  int consumerReleases = 0;
  int providerReleases = 0;
  // Makes putBytes take nothing, which is how a full or failing destination looks to the writer.
  bool refuseWrites = false;
};

// The info pointer is the Memory given to CGDataConsumerCreate, so that object must outlive the
// consumer. The return value is the number of bytes taken: a result below count tells the writer
// that the write failed.
size_t putBytes(void* info, const void* buffer, size_t count) {
  auto* m = static_cast<Memory*>(info);
  if (m->refuseWrites) return 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  m->bytes.insert(m->bytes.end(), p, p + count);
  return count;
}
void releaseConsumer(void* info) { ++static_cast<Memory*>(info)->consumerReleases; }
// Hands out no more than what is left. With 100 bytes stored and readPos at 90, a request for 64
// copies 10 and moves readPos to 100; the next call returns 0, which is the end of the data.
size_t getBytes(void* info, void* buffer, size_t count) {
  auto* m = static_cast<Memory*>(info);
  const size_t n = std::min(count, m->bytes.size() - m->readPos);
  std::memcpy(buffer, m->bytes.data() + m->readPos, n);
  m->readPos += n;
  return n;
}
void skipBytes(void* info, size_t count) { static_cast<Memory*>(info)->readPos += count; }
void rewind(void* info) { static_cast<Memory*>(info)->readPos = 0; }
void releaseProvider(void* info) { ++static_cast<Memory*>(info)->providerReleases; }

// Both tables are filled by position, so the functions must stay in the order of the struct's
// fields.
constexpr CGDataConsumerCallbacks kConsumer = {putBytes, releaseConsumer};
constexpr CGDataProviderCallbacks kProvider = {getBytes, skipBytes, rewind, releaseProvider};

// 8-bit channels of a straight 0xAARRGGBB pixel.
int red(uint32_t p) { return int((p >> 16) & 0xFF); }
int green(uint32_t p) { return int((p >> 8) & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }
// Needs no mask: shifting a 32-bit value right by 24 leaves just the top 8 bits.
int alphaOf(uint32_t p) { return int(p >> 24); }

// The tolerance of 3 absorbs rounding in the blending. Half of 255 is 127.5, so both 127 and 128
// pass for an expected 127. The trace adds the name of the sampled place to a failure.
void expectColor(uint32_t pixel, int a, int r, int g, int b, const char* where) {
  SCOPED_TRACE(where);
  EXPECT_NEAR(alphaOf(pixel), a, 3);
  EXPECT_NEAR(red(pixel), r, 3);
  EXPECT_NEAR(green(pixel), g, 3);
  EXPECT_NEAR(blue(pixel), b, 3);
}

// The watermark-like page: white, a red rectangle at 25% alpha, and two
// overlapping opaque blue squares composited as one layer at 50%.
void drawTestPage(CGContextRef c, CGRect box) {
  // Every rectangle below is offset by the box's origin, so the picture sits at the same place
  // within the page whatever box is given.
  CGContextBeginPage(c, &box);
  CGContextSetRGBFillColor(c, 1, 1, 1, 1);
  // An opaque white ground makes the finished page opaque everywhere, so the translucent shapes
  // blend with white and the bitmap's alpha stays 255.
  CGContextFillRect(c, box);
  CGContextSaveGState(c);
  CGContextSetAlpha(c, 0.25);
  CGContextSetRGBFillColor(c, 1, 0, 0, 1);
  // Red at 25% over white keeps red at 255 and leaves green and blue at 255 * 0.75 = 191. The
  // restore that follows ends both this alpha and this fill colour.
  CGContextFillRect(c, CGRectMake(box.origin.x + 20, box.origin.y + 20, 60, 40));
  CGContextRestoreGState(c);
  CGContextSetAlpha(c, 0.5);
  // The layer is blended once, as a whole, with the alpha of 0.5 set before it begins; inside it
  // the squares are painted opaque. Without the layer the overlap would be blended twice, taking
  // red and green from 255 to 127 and then to about 63.
  CGContextBeginTransparencyLayer(c, nullptr);
  CGContextSetRGBFillColor(c, 0, 0, 1, 1);
  CGContextFillRect(c, CGRectMake(box.origin.x + 110, box.origin.y + 20, 40, 40));
  // Shares the area 130..150 by 40..60, relative to the box, with the first square. The test
  // samples (140, 50) in it.
  CGContextFillRect(c, CGRectMake(box.origin.x + 130, box.origin.y + 40, 40, 40));
  CGContextEndTransparencyLayer(c);
  CGContextEndPage(c);
}

class PDFTest : public TempDirTest {};

TEST_F(PDFTest, PageWrittenThroughConsumerReadsBackWithItsBoxAndPixels) {
  // A media box away from the origin: drawing follows its coordinates.
  const CGRect box = CGRectMake(10, 20, 200, 100);
  Memory memory;
  CGDataConsumerRef consumer = CGDataConsumerCreate(&memory, &kConsumer);
  ASSERT_NE(consumer, nullptr);
  CGContextRef pdf = CGPDFContextCreate(consumer, &box, nullptr);
  ASSERT_NE(pdf, nullptr);
  CGDataConsumerRelease(consumer);  // the context keeps it
  // The test has given up its own reference, so a count of 0 shows that the context holds another.
  EXPECT_EQ(memory.consumerReleases, 0);
  drawTestPage(pdf, box);
  // Releasing the context finishes the document and drops the last reference to the consumer. The
  // bytes are complete from here on.
  CGContextRelease(pdf);
  EXPECT_EQ(memory.consumerReleases, 1);
  // Has to stop the test on failure, because the next line takes five bytes from the front of the
  // buffer.
  ASSERT_GT(memory.bytes.size(), 100u);
  EXPECT_EQ(std::string(memory.bytes.begin(), memory.bytes.begin() + 5), "%PDF-");

  CGDataProviderRef provider = CGDataProviderCreate(&memory, &kProvider);
  ASSERT_NE(provider, nullptr);
  // Starting at the end means getBytes would return 0 at once if the rewind callback were not
  // called.
  memory.readPos = memory.bytes.size();  // the reader rewinds by itself
  CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
  ASSERT_NE(doc, nullptr);
  CGDataProviderRelease(provider);
  // The count is already 1 while the document is still open, so the document does not hold on to
  // this provider after its creation.
  EXPECT_EQ(memory.providerReleases, 1);
  ASSERT_EQ(CGPDFDocumentGetNumberOfPages(doc), 1u);
  // Page numbers start at 1. In a document of one page, 0 and 2 are the nearest numbers outside
  // the range on either side.
  EXPECT_EQ(CGPDFDocumentGetPage(doc, 0), nullptr);
  EXPECT_EQ(CGPDFDocumentGetPage(doc, 2), nullptr);
  CGPDFPageRef page = CGPDFDocumentGetPage(doc, 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(CGPDFPageGetDocument(page), doc);
  EXPECT_EQ(CGPDFPageGetPageNumber(page), 1u);
  EXPECT_EQ(CGPDFPageGetRotationAngle(page), 0);
  const CGRect media = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
  EXPECT_DOUBLE_EQ(media.size.width, 200);
  EXPECT_DOUBLE_EQ(media.size.height, 100);
  // The context was created without a dictionary naming other boxes, so the crop and art boxes
  // both have to come back equal to the media box.
  EXPECT_TRUE(CGRectEqualToRect(CGPDFPageGetBoxRect(page, kCGPDFCropBox), media));
  EXPECT_TRUE(CGRectEqualToRect(CGPDFPageGetBoxRect(page, kCGPDFArtBox), media));

  // Drawn into a bitmap of the page's size through the drawing transform.
  CGContextRef bitmap = graphics::createImageContext(200, 100);
  ASSERT_NE(bitmap, nullptr);
  // The target rectangle has the page's own size, so the scale is 1 and the transform just brings
  // the box's lower left corner to (0, 0). The samples below are therefore offsets from that
  // corner: (50, 40) lies inside the red rectangle at 20..80 by 20..60.
  const CGAffineTransform t =
      CGPDFPageGetDrawingTransform(page, kCGPDFMediaBox, CGRectMake(0, 0, 200, 100), 0, true);
  CGContextConcatCTM(bitmap, t);
  CGContextDrawPDFPage(bitmap, page);
  // Pixels counted from the top row: the red rectangle covers y 40..80.
  auto at = [&](int x, int yUp) { return graphics::contextPixel(bitmap, x, 99 - yUp); };
  expectColor(at(5, 5), 255, 255, 255, 255, "white page");
  expectColor(at(50, 40), 255, 255, 191, 191, "red at 25%");
  // Lies in the first square alone, since the second begins at x = 130. Blue at 50% over white
  // halves red and green and leaves blue at 255.
  expectColor(at(115, 25), 255, 127, 127, 255, "blue layer, one square");
  // The same colour as under a single square, which proves that the layer was blended as one;
  // separate blending would give about 63 for red and green.
  expectColor(at(140, 50), 255, 127, 127, 255, "blue layer, where the squares overlap");
  expectColor(at(195, 95), 255, 255, 255, 255, "white corner");
  CGContextRelease(bitmap);
  CGPDFDocumentRelease(doc);
}

TEST_F(PDFTest, DocumentDrawnWithContextAlphaAndPagesOutlivingItAreEmpty) {
  CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data);
  const CGRect box = CGRectMake(0, 0, 50, 50);
  CGContextRef pdf = CGPDFContextCreate(consumer, &box, nullptr);
  // With no box given here, the page takes the one passed when the context was created.
  CGContextBeginPage(pdf, nullptr);
  CGContextSetRGBFillColor(pdf, 0, 0, 0, 1);
  CGContextFillRect(pdf, box);
  CGContextEndPage(pdf);
  CGPDFContextClose(pdf);
  // Measured after the close, because the close itself still has to write the end of the document.
  // The later fill and release must not add a byte to this length.
  const CFIndex closedLength = CFDataGetLength(data);
  CGContextFillRect(pdf, box);  // after close: draws nothing, writes nothing
  CGContextRelease(pdf);
  CGDataConsumerRelease(consumer);
  EXPECT_EQ(CFDataGetLength(data), closedLength);

  CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
  CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
  // The test's references to the provider and the data both go before the page is used, so the
  // document must hold whatever it still needs.
  CGDataProviderRelease(provider);
  CFRelease(data);
  ASSERT_NE(doc, nullptr);
  // A page from CGPDFDocumentGetPage is not owned by the caller. The retain keeps the page object
  // usable after its document is released below.
  CGPDFPageRef page = CGPDFPageRetain(CGPDFDocumentGetPage(doc, 1));
  CGContextRef bitmap = graphics::createImageContext(50, 50);
  // The bitmap starts transparent and the context's alpha applies to the page as it is drawn.
  // Opaque black at 0.5 leaves alpha 127 and colour 0.
  CGContextSetAlpha(bitmap, 0.5);
  CGContextDrawPDFPage(bitmap, page);
  expectColor(graphics::contextPixel(bitmap, 25, 25), 127, 0, 0, 0, "black page at 50%");

  // Retaining a page does not keep its document alive. From here the page reports no document and
  // an empty box, and drawing it has no effect.
  CGPDFDocumentRelease(doc);
  EXPECT_EQ(CGPDFPageGetDocument(page), nullptr);
  EXPECT_TRUE(CGRectEqualToRect(CGPDFPageGetBoxRect(page, kCGPDFMediaBox), CGRectZero));
  // Removes the half-black pixels of the first drawing; otherwise they would still be there and
  // the check for 0 would fail.
  CGContextClearRect(bitmap, box);
  CGContextDrawPDFPage(bitmap, page);
  EXPECT_EQ(graphics::contextPixel(bitmap, 25, 25), 0u);
  CGPDFPageRelease(page);
  CGContextRelease(bitmap);
}

// A one-page document written by hand: the given page dictionary entries
// and a content stream, with a correct cross-reference table.
std::string handWrittenPDF(const std::string& pageEntries, const std::string& content) {
  // Objects get their numbers from the order of the calls below. The references 2 0 R, 3 0 R and 4
  // 0 R inside the bodies hold just as long as catalog, page tree, page and content are added in
  // that order.
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    // The offset is taken before the object is appended, because the table must point at the first
    // byte of "n 0 obj". The header is 9 bytes long, so object 1 starts at offset 9. After the
    // push, the size of the list is also the object's number.
    offsets.push_back(out.size());
    out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + pageEntries + " >>");
  // The length counts the content alone, not the line break before endstream. The content used by
  // the rotation test gives /Length 25.
  object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  const size_t xref = out.size();
  // Object 0 heads the list of free objects and needs an entry too, so four objects give the
  // section line "0 5".
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    // An entry must be exactly 20 bytes, since readers find it by multiplying: 10 digits, a space,
    // 5 digits, a space, the letter, then a space and a line break as a two-byte line end. The
    // first object gives "0000000009 00000 n".
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  // The number after startxref is the position of the word xref, noted before the table was
  // appended. A reader starts from this end of the file and works back to the table.
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Returns NULL when the bytes do not form a document. Any other result belongs to the caller, who
// must release it.
CGPDFDocumentRef documentOf(const std::string& bytes) {
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
  CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
  CGDataProviderRelease(provider);
  return doc;
}

TEST_F(PDFTest, RotatedPageDrawsInItsOwnSpaceAndBoxesDefaultAsTheyShould) {
  // A 100 x 50 page shown turned a quarter; a crop box inside the media
  // box; a red square at (10, 10)..(30, 30) of the page's own space.
  const std::string bytes = handWrittenPDF("/MediaBox [0 0 100 50] /CropBox [0 0 80 50] /Rotate 90",
                                           "1 0 0 rg 10 10 20 20 re f");
  CGPDFDocumentRef doc = documentOf(bytes);
  ASSERT_NE(doc, nullptr);
  CGPDFPageRef page = CGPDFDocumentGetPage(doc, 1);
  EXPECT_EQ(CGPDFPageGetRotationAngle(page), 90);
  EXPECT_TRUE(CGRectEqualToRect(CGPDFPageGetBoxRect(page, kCGPDFMediaBox), CGRectMake(0, 0, 100, 50)));
  EXPECT_TRUE(CGRectEqualToRect(CGPDFPageGetBoxRect(page, kCGPDFCropBox), CGRectMake(0, 0, 80, 50)));
  // The page names no trim box, so it falls back to the crop box, 80 wide, and not to the media
  // box, 100 wide.
  EXPECT_TRUE(CGRectEqualToRect(CGPDFPageGetBoxRect(page, kCGPDFTrimBox), CGRectMake(0, 0, 80, 50)));

  CGContextRef bitmap = graphics::createImageContext(100, 50);
  // Drawing the page directly applies neither /Rotate nor a fit to the bitmap; a caller who wants
  // those concatenates the drawing transform first, as the first test does.
  CGContextDrawPDFPage(bitmap, page);
  auto at = [&](int x, int yUp) { return graphics::contextPixel(bitmap, x, 49 - yUp); };
  expectColor(at(20, 20), 255, 255, 0, 0, "square in the page's own space");
  // This page paints no background, so a point beside the square stays fully transparent.
  EXPECT_EQ(alphaOf(at(60, 20)), 0);
  EXPECT_EQ(alphaOf(at(90, 20)), 0) << "outside the crop box nothing is drawn";

  // The transform shows the page turned: the 80 x 50 crop box becomes
  // 50 x 80, fitted into 25 x 40 at half size, centred.
  const CGAffineTransform t = CGPDFPageGetDrawingTransform(page, kCGPDFCropBox, CGRectMake(0, 0, 25, 40), 0, true);
  // The scale is min(25 / 50, 40 / 80) = 0.5 and the turn is clockwise, so x' = y / 2 and y' = 40
  // - x / 2. The page's bottom left (0, 0) lands at the top left (0, 40), and its top right (80,
  // 50) lands at the bottom right (25, 0).
  const CGPoint origin = CGPointApplyAffineTransform(CGPointMake(0, 0), t);
  const CGPoint corner = CGPointApplyAffineTransform(CGPointMake(80, 50), t);
  EXPECT_NEAR(origin.x, 0, 1e-9);
  EXPECT_NEAR(origin.y, 40, 1e-9);
  EXPECT_NEAR(corner.x, 25, 1e-9);
  EXPECT_NEAR(corner.y, 0, 1e-9);
  CGContextRelease(bitmap);
  CGPDFDocumentRelease(doc);
}

TEST_F(PDFTest, DrawingTransformScalesDownNeverUpAndRefusesOddTurns) {
  CGPDFDocumentRef doc = documentOf(handWrittenPDF("/MediaBox [0 0 612 792]", ""));
  ASSERT_NE(doc, nullptr);
  CGPDFPageRef page = CGPDFDocumentGetPage(doc, 1);
  // The page is 612 x 792. In a 306 x 198 rectangle the two ratios are 0.5 and 0.25. Keeping the
  // aspect takes the smaller one, so the page is 153 wide and the spare 153 is split into a shift
  // of 76.5. Without the aspect each axis keeps its own ratio and no space is left over.
  struct Row {
    CGRect rect;
    int rotate;
    bool aspect;
    // Listed as a, b, c, d, tx, ty, with x' = a*x + c*y + tx and y' = b*x + d*y + ty. The 1224 x
    // 1584 rectangle would allow a scale of 2, but the scale stops at 1 and the page is centred:
    // 100 + (1224 - 612) / 2 = 406 and 100 + (1584 - 792) / 2 = 496. An angle of 45 is no multiple
    // of 90 and gives the identity.
    CGAffineTransform want;
  } rows[] = {
      {CGRectMake(0, 0, 153, 198), 0, true, CGAffineTransformMake(0.25, 0, 0, 0.25, 0, 0)},
      {CGRectMake(0, 0, 306, 198), 0, true, CGAffineTransformMake(0.25, 0, 0, 0.25, 76.5, 0)},
      {CGRectMake(0, 0, 306, 198), 0, false, CGAffineTransformMake(0.5, 0, 0, 0.25, 0, 0)},
      {CGRectMake(100, 100, 1224, 1584), 0, true, CGAffineTransformMake(1, 0, 0, 1, 406, 496)},
      // A quarter turn counter-clockwise: the page's bottom left goes to
      // the rectangle's bottom right.
      {CGRectMake(0, 0, 198, 153), 90, true, CGAffineTransformMake(0, 0.25, -0.25, 0, 198, 0)},
      {CGRectMake(0, 0, 198, 153), 45, true, CGAffineTransformIdentity},
  };
  for (const Row& row : rows) {
    const CGAffineTransform t = CGPDFPageGetDrawingTransform(page, kCGPDFMediaBox, row.rect, row.rotate, row.aspect);
    SCOPED_TRACE(row.rotate);
    EXPECT_NEAR(t.a, row.want.a, 1e-9);
    EXPECT_NEAR(t.b, row.want.b, 1e-9);
    EXPECT_NEAR(t.c, row.want.c, 1e-9);
    EXPECT_NEAR(t.d, row.want.d, 1e-9);
    EXPECT_NEAR(t.tx, row.want.tx, 1e-9);
    EXPECT_NEAR(t.ty, row.want.ty, 1e-9);
  }
  CGPDFDocumentRelease(doc);
}

TEST_F(PDFTest, DataThatIsNoDocumentAnswersNull) {
  // The control case: the same reader must accept this one, so that the NULLs for the broken
  // inputs mean something.
  const std::string valid = handWrittenPDF("/MediaBox [0 0 10 10]", "");
  // The cases fail at different depths. The fourth has a header, a trailer and a catalog, but its
  // /Pages points at object 9, which does not exist. The last is built from a count, because a
  // literal would end at its first zero byte.
  const std::string cases[] = {
      "",
      "not a PDF at all, just some words",
      "%PDF-1.4\n",
      "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 9 0 R >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n",
      std::string(4096, '\0'),
  };
  for (const std::string& bytes : cases) {
    // Labels a failure with the first 20 bytes, so that the 4096-byte case does not flood the
    // output.
    SCOPED_TRACE(bytes.substr(0, 20));
    EXPECT_EQ(documentOf(bytes), nullptr);
  }
  EXPECT_EQ(CGPDFDocumentCreateWithProvider(nullptr), nullptr);
  CGPDFDocumentRef ok = documentOf(valid);
  EXPECT_NE(ok, nullptr);
  CGPDFDocumentRelease(ok);
  // A file that is not a regular file is not read.
  CFURLRef dev = urlFor("/dev/zero");
  // This device supplies bytes without end, so the refusal has to come before any attempt to read
  // up to the end.
  EXPECT_EQ(CGPDFDocumentCreateWithURL(dev), nullptr);
  CFRelease(dev);
}

TEST_F(PDFTest, RefusingConsumerFailsTheDocumentAndStillReleasesOnce) {
  Memory memory;
  memory.refuseWrites = true;
  CGDataConsumerRef consumer = CGDataConsumerCreate(&memory, &kConsumer);
  CGContextRef pdf = CGPDFContextCreate(consumer, nullptr, nullptr);
  // Creation succeeds although the consumer takes nothing; the failure is reported when the
  // context is released.
  ASSERT_NE(pdf, nullptr);
  CGDataConsumerRelease(consumer);
  CGContextBeginPage(pdf, nullptr);
  CGContextFillRect(pdf, CGRectMake(0, 0, 100, 100));
  CGContextEndPage(pdf);
  ::testing::internal::CaptureStderr();
  // The capture is started just before this release, because the message is expected from it.
  // Fetching the captured text also ends the capture.
  CGContextRelease(pdf);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be written"), std::string::npos) << err;
  EXPECT_TRUE(memory.bytes.empty());
  EXPECT_EQ(memory.consumerReleases, 1);

  // A zero width, a width that is too large and a width that is no number. NaN makes every ordered
  // comparison false, so a check such as "width <= 0 or width > limit" would let it through; the
  // range has to be tested for being met.
  const CGRect bad[] = {CGRectMake(0, 0, 0, 10), CGRectMake(0, 0, 20000, 10), CGRectMake(0, 0, NAN, 10)};
  CGDataConsumerRef spare = CGDataConsumerCreate(&memory, &kConsumer);
  for (const CGRect& box : bad) EXPECT_EQ(CGPDFContextCreate(spare, &box, nullptr), nullptr);
  EXPECT_EQ(CGPDFContextCreate(nullptr, nullptr, nullptr), nullptr);
  // A refused creation must not keep a reference to the consumer, so this release is the last one.
  // The count goes from 1 to 2 because both consumers share one Memory.
  CGDataConsumerRelease(spare);
  EXPECT_EQ(memory.consumerReleases, 2);
}

TEST_F(PDFTest, URLConsumerAndProviderWriteAndReadAFile) {
  const std::string file = path("page.pdf");
  CFURLRef url = urlFor(file);
  const CGRect box = CGRectMake(0, 0, 300, 200);
  CGContextRef pdf = CGPDFContextCreateWithURL(url, &box, nullptr);
  ASSERT_NE(pdf, nullptr);
  drawTestPage(pdf, box);
  // The file is complete once the context is released, so it must not be opened before this.
  CGContextRelease(pdf);
  CGPDFDocumentRef doc = CGPDFDocumentCreateWithURL(url);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(CGRectEqualToRect(CGPDFPageGetBoxRect(CGPDFDocumentGetPage(doc, 1), kCGPDFMediaBox), box));
  CGPDFDocumentRelease(doc);
  CFRelease(url);
  // A folder that does not exist: no consumer, a line on standard error.
  CFURLRef nowhere = urlFor(path("missing/page.pdf"));
  ::testing::internal::CaptureStderr();
  // The failure comes when the consumer is created, not at a first write, so a caller can test for
  // NULL before drawing.
  EXPECT_EQ(CGDataConsumerCreateWithURL(nowhere), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
  CFRelease(nowhere);
}

}  // namespace
