// The JPEG, TIFF and BMP readers, directly and through the graphics
// importer: each decodes a fixture made here from known pixels; cut,
// damaged and oversized files fail cleanly; files that are not regular
// files are never read.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>

#include <jpeglib.h>

#include "GraphicsTestSupport.h"

namespace {

using namespace gtest_graphics;

// The quadrant functions split at 16, half of this side, and the size checks below compare with
// it, so the two must change together.
constexpr int kSide = 32;

// Four flat 16 x 16 quadrants: red, green / blue, white.
uint32_t quadrant(int x, int y) {
  // Coordinates have no upper limit: a 4 x 4 picture made from this is all red, and a very large
  // one just has wider right and bottom parts.
  if (y < 16) return x < 16 ? kRed : kGreen;
  return x < 16 ? kBlue : kWhite;
}

// Only the low 16 bits are kept, so callers pass wider values without a cast; 0x12345 is stored as
// 45 23.
void putLE16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void putLE32(Bytes& b, uint32_t v) {
  putLE16(b, v & 0xFFFF);
  putLE16(b, v >> 16);
}
// Overwrites four bytes in place and never grows the vector, so at + 3 must already lie inside it.
// The damaged-header cases use it to patch finished files.
void setLE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// JPEG through libjpeg's encoder, quality 95.
Bytes makeJPEG(int width, int height, const PixelFn& pixel, bool gray = false) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager has to be in place before jpeg_create_compress, which already reports
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output itself and keeps these two addresses, storing the final pointer
  // and length there when compression finishes.
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = gray ? 1 : 3;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults are chosen from in_color_space, so that is set first; the quality comes after, as
  // the defaults would replace its quantisation tables.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(width) * size_t(c.input_components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      if (gray) {
        // Grey takes the lowest byte of the pixel, so 0xFF404040 gives 0x40; the pixel function
        // should return equal channels.
        row[size_t(x)] = uint8_t(p);
      } else {
        row[size_t(x) * 3] = uint8_t(p >> 16);
        row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
        row[size_t(x) * 3 + 2] = uint8_t(p);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  // buffer and size are valid only after jpeg_finish_compress. Destroying the compressor does not
  // free the memory destination's buffer, so it is copied here and freed separately.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  free(buffer);
  return out;
}

// A little-endian baseline TIFF written by hand: one strip of 8-bit RGB
// or RGBA (unassociated alpha) pixels.
Bytes makeTIFF(uint32_t width, uint32_t height, const PixelFn& pixel, bool alpha) {
  const uint32_t spp = alpha ? 4 : 3;
  // The pixels are collected before the directory because one of its entries holds their total
  // size.
  Bytes pixels;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = pixel(int(x), int(y));
      pixels.push_back(uint8_t(p >> 16));
      pixels.push_back(uint8_t(p >> 8));
      pixels.push_back(uint8_t(p));
      if (alpha) pixels.push_back(uint8_t(p >> 24));
    }
  // One directory entry takes 12 bytes in the file: two 16-bit fields, then two 32-bit ones. The
  // directory size below relies on that.
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  Bytes out = {'I', 'I', 42, 0};
  putLE32(out, 8);  // the directory follows the header
  // TIFF wants the tags in ascending order. The strip offset is patched later through its
  // position, 5, so an entry inserted ahead of it would shift that index.
  std::vector<Entry> entries = {
      {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 2},
      {273, 4, 1, 0 /* strip offset, below */}, {277, 3, 1, spp}, {278, 4, 1, height},
      {279, 4, 1, uint32_t(pixels.size())}, {284, 3, 1, 1},
  };
  // Tag 338 is higher than the others, so appending it keeps the order and leaves position 5
  // alone.
  if (alpha) entries.push_back({338, 3, 1, 2});
  // Header, entry count, entries and the closing link come before the pixels: 8 + 2 + 10 * 12 + 4
  // = 134 for RGB, and 146 with the eleventh entry for alpha.
  const uint32_t dataAt = 8 + 2 + uint32_t(entries.size()) * 12 + 4;
  entries[5].value = dataAt;
  putLE16(out, uint32_t(entries.size()));
  for (const Entry& e : entries) {
    putLE16(out, e.tag);
    putLE16(out, e.type);
    putLE32(out, e.count);
    // Short values sit in the first two bytes of the field.
    putLE32(out, e.value);
  }
  // A next-directory offset of zero ends the chain, so the file has one page.
  putLE32(out, 0);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// BMP: the file header, a header of headerSize bytes (40, 108 or 124),
// optional masks and palette, then the rows (bottom-up unless topDown).
struct BmpSpec {
  int bpp = 24;
  uint32_t headerSize = 40;
  bool topDown = false;
  uint32_t compression = 0;
  // Empty unless the compression calls for masks; makeBMP writes them as given and does not check
  // them against bpp or compression.
  std::vector<uint32_t> masks{};  // r, g, b[, a]
  std::vector<uint32_t> palette{};
};
Bytes makeBMP(int width, int height, const PixelFn& pixel, const BmpSpec& spec) {
  Bytes header;
  putLE32(header, spec.headerSize);
  putLE32(header, uint32_t(width));
  // A negative height marks rows stored from the top: -32 is written as 0xFFFFFFE0.
  putLE32(header, uint32_t(spec.topDown ? -height : height));
  putLE16(header, 1);
  putLE16(header, uint32_t(spec.bpp));
  putLE32(header, spec.compression);
  putLE32(header, 0);
  putLE32(header, 2835);
  putLE32(header, 2835);
  putLE32(header, uint32_t(spec.palette.size()));
  putLE32(header, 0);
  // Masks sit in the header from version 4 on, else right after it.
  Bytes masks;
  // The fields so far fill exactly 40 bytes, so for a longer header the masks land at offset 40,
  // where version 4 and later expect them. The resize then pads with zeros; for a 40-byte header
  // it changes nothing.
  for (uint32_t m : spec.masks) putLE32(spec.headerSize > 40 ? header : masks, m);
  header.resize(spec.headerSize, 0);
  header.insert(header.end(), masks.begin(), masks.end());
  Bytes palette;
  for (uint32_t c : spec.palette) putLE32(palette, c & 0xFFFFFF);
  // Rows are padded to a multiple of four bytes. With 32 pixels, 24 bits give (768 + 31) / 32 * 4
  // = 96 bytes and 1 bit gives 4.
  const size_t stride = ((size_t(width) * size_t(spec.bpp) + 31) / 32) * 4;
  Bytes rows;
  for (int r = 0; r < height; ++r) {
    // r counts rows in file order and y in picture order; bottom-up files begin with y = height -
    // 1.
    const int y = spec.topDown ? r : height - 1 - r;
    Bytes row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      switch (spec.bpp) {
        case 1:
        case 8: {
          // The search ignores alpha. A colour missing from the palette ends with an index equal
          // to the palette size, so pixel functions for these depths must use palette colours
          // only.
          size_t index = 0;
          while (index < spec.palette.size() && (spec.palette[index] & 0xFFFFFF) != (p & 0xFFFFFF)) ++index;
          // At one bit a pixel the leftmost pixel is the highest bit of its byte: x = 0 shifts by
          // 7 and x = 7 by 0.
          if (spec.bpp == 8)
            row[size_t(x)] = uint8_t(index);
          else
            row[size_t(x) / 8] |= uint8_t(index << (7 - x % 8));
          break;
        }
        case 16: {  // 5-6-5
          // The low bits of each channel are dropped: 0xFF00FF00 becomes 0x07E0. Channels of 0 or
          // 255 lose nothing, which an exact comparison depends on.
          const uint32_t v = ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F);
          row[size_t(x) * 2] = uint8_t(v);
          row[size_t(x) * 2 + 1] = uint8_t(v >> 8);
          break;
        }
        case 24:
          row[size_t(x) * 3] = uint8_t(p);
          row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
          row[size_t(x) * 3 + 2] = uint8_t(p >> 16);
          break;
        default:  // 32 bits: B G R A in memory
          for (int i = 0; i < 4; ++i) row[size_t(x) * 4 + size_t(i)] = uint8_t(p >> (8 * i));
          break;
      }
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  Bytes out = {'B', 'M'};
  // header already includes masks placed after it. The rows start at 14 + 40 = 54 for plain 24
  // bits, at 70 with four palette colours, at 66 with three trailing masks and at 138 for a
  // 124-byte header.
  const uint32_t dataAt = 14 + uint32_t(header.size() + palette.size());
  putLE32(out, dataAt + uint32_t(rows.size()));
  putLE32(out, 0);
  putLE32(out, dataAt);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// A translucent variant of the quadrants for the formats with alpha.
uint32_t translucentQuadrant(int x, int y) { return (x < 16 && y < 16) ? 0x80FF0000 : quadrant(x, y); }

// make runs inside each test rather than at start-up, and expected returns the 0xAARRGGBB pixel
// the decoder should give at x, y.
struct Fixture {
  const char* name;
  std::function<Bytes()> make;
  PixelFn expected;
  int tolerance;  // per channel; JPEG is lossy
};

// The names become test name suffixes, so they must be unique and use only letters, digits and
// underscores. They also serve as file extensions, as in picture.bmp8_palette.
const Fixture kFixtures[] = {
    {"jpeg", [] { return makeJPEG(kSide, kSide, quadrant); }, quadrant, 12},
    {"jpeg_gray", [] { return makeJPEG(kSide, kSide, [](int x, int) { return x < 16 ? 0xFF404040u : 0xFFC0C0C0u; }, true); },
     [](int x, int) { return x < 16 ? 0xFF404040u : 0xFFC0C0C0u; }, 6},
    {"tiff_rgb", [] { return makeTIFF(kSide, kSide, quadrant, false); }, quadrant, 0},
    {"tiff_rgba", [] { return makeTIFF(kSide, kSide, translucentQuadrant, true); }, translucentQuadrant, 1},
    {"bmp24", [] { return makeBMP(kSide, kSide, quadrant, {}); }, quadrant, 0},
    {"bmp24_top_down", [] { return makeBMP(kSide, kSide, quadrant, {.topDown = true}); }, quadrant, 0},
    {"bmp8_palette", [] { return makeBMP(kSide, kSide, quadrant, {.bpp = 8, .palette = {kRed, kGreen, kBlue, kWhite}}); },
     quadrant, 0},
    {"bmp1", [] { return makeBMP(kSide, kSide, [](int x, int) { return x < 16 ? kBlack : kWhite; }, {.bpp = 1, .palette = {kBlack, kWhite}}); },
     [](int x, int) { return x < 16 ? kBlack : kWhite; }, 0},
    {"bmp16_565", [] { return makeBMP(kSide, kSide, quadrant, {.bpp = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}); },
     quadrant, 0},
    {"bmp32_v5_alpha",
     [] {
       // Alpha comes from the fourth mask, which fits only a header longer than 40 bytes here; the
       // same file also covers rows stored from the top at 32 bits.
       return makeBMP(kSide, kSide, translucentQuadrant,
                      {.bpp = 32, .headerSize = 124, .topDown = true, .compression = 3,
                       .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}});
     },
     translucentQuadrant, 0},
};

void expectPixels(const graphics::Pixels& got, const PixelFn& want, int tolerance) {
  // The sizes are checked first because the index below assumes rows of kSide pixels. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(got.width, uint32_t(kSide));
  ASSERT_EQ(got.height, uint32_t(kSide));
  // The centres of the quadrants, away from JPEG's block edges.
  for (int y : {4, 11, 20, 27})
    for (int x : {4, 11, 20, 27}) {
      const uint32_t g = got.argb[size_t(y) * kSide + size_t(x)], w = want(x, y);
      for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(int((g >> shift) & 0xFF), int((w >> shift) & 0xFF), tolerance)
            << "pixel " << x << "," << y << " shift " << shift;
    }
}

class FormatTest : public TempDirTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(FormatTest, DecodesItsFixtureDirectlyAndThroughTheImporter) {
  const Fixture& f = GetParam();
  const Bytes bytes = f.make();
  graphics::Pixels pixels;
  ASSERT_EQ(graphics::decodeImage(bytes, pixels), graphics::DecodeStatus::ok);
  expectPixels(pixels, f.expected, f.tolerance);

  FSSpec spec = specFor(write(std::string("picture.") + f.name, bytes));
  ComponentInstance importer = nullptr;
  ASSERT_EQ(GetGraphicsImporterForFile(&spec, &importer), noErr);
  Rect natural{};
  EXPECT_EQ(GraphicsImportGetNaturalBounds(importer, &natural), noErr);
  EXPECT_EQ(natural.right, kSide);
  EXPECT_EQ(natural.bottom, kSide);
  CGImageRef image = nullptr;
  ASSERT_EQ(GraphicsImportCreateCGImage(importer, &image, 0), noErr);
  // One channel of one pixel is enough here, since the direct decode above has already been
  // compared over the whole picture.
  const uint32_t corner = imagePixel(image, 27, 27), want = f.expected(27, 27);
  EXPECT_NEAR(int((corner >> 16) & 0xFF), int((want >> 16) & 0xFF), f.tolerance);
  CGImageRelease(image);
  EXPECT_EQ(CloseComponent(importer), noErr);
}

TEST_P(FormatTest, CutAndDamagedFilesFailAndLeaveNothing) {
  const Fixture& f = GetParam();
  const Bytes bytes = f.make();
  // Cut after the signature, in the middle, and one byte short.
  for (size_t keep : {size_t(4), bytes.size() / 2, bytes.size() - 1}) {
    // The importer answers codecBadDataErr even for four bytes: the kind is recognised and its
    // data refused, unlike a file of no known kind, which gets cantFindHandler.
    SCOPED_TRACE(keep);
    Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
    graphics::Pixels pixels;
    EXPECT_NE(graphics::decodeImage(cut, pixels), graphics::DecodeStatus::ok);
    EXPECT_TRUE(pixels.argb.empty());
    FSSpec spec = specFor(write("cut", cut));
    // Starting from a non-null value shows that the failing call itself clears the importer.
    ComponentInstance importer = reinterpret_cast<ComponentInstance>(1);
    EXPECT_EQ(GetGraphicsImporterForFile(&spec, &importer), codecBadDataErr);
    EXPECT_EQ(importer, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });

// Headers that lie: each is refused before any pixel memory is taken.
TEST(FormatHeaderTest, DamagedHeadersAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    Bytes j = makeJPEG(kSide, kSide, quadrant);
    // The scan starts after the two-byte start-of-image marker, and its bound keeps i + 8, the
    // last byte patched, inside the file.
    for (size_t i = 2; i + 8 < j.size(); ++i)
      if (j[i] == 0xFF && j[i + 1] == 0xC0) {  // start of frame: height, width
        Bytes huge = j;
        // After the marker come two length bytes and one precision byte, so the height is at i + 5
        // and the width at i + 7, two bytes each.
        huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
        cases.push_back({"jpeg 65535 x 65535", huge});
        Bytes zero = j;
        zero[i + 7] = zero[i + 8] = 0;
        cases.push_back({"jpeg width 0", zero});
        break;
      }
    Bytes noise = j;
    // The last two bytes, the end marker, stay, so the file is not simply cut short. As 37 is odd,
    // i * 37 runs through all 256 byte values.
    for (size_t i = noise.size() / 2; i < noise.size() - 2; ++i) noise[i] = uint8_t(i * 37);
    cases.push_back({"jpeg scrambled entropy data", noise});
  }
  // The strip is really written, 20000 * 20000 * 3 = 1.2 billion bytes, so missing data cannot be
  // the reason for the refusal.
  cases.push_back({"tiff 20000 x 20000", makeTIFF(20000, 20000, quadrant, false)});
  {
    Bytes t = makeTIFF(4, 4, quadrant, false);
    setLE32(t, 4, 0x7FFFFFF0);  // the directory far beyond the data
    cases.push_back({"tiff directory beyond the data", t});
  }
  {
    const Bytes b = makeBMP(kSide, kSide, quadrant, {});
    Bytes wide = b;
    // Offsets count from the start of the file: the 14-byte file header, then 4 for the width and
    // 8 for the height. The rows still hold only 32 x 32 pixels.
    setLE32(wide, 18, 20000);
    setLE32(wide, 22, 20000);
    cases.push_back({"bmp 20000 x 20000", wide});
    Bytes bpp = b;
    bpp[28] = 7;
    cases.push_back({"bmp 7 bits a pixel", bpp});
    Bytes offset = b;
    // This value is near the 32-bit limit: adding a single 96-byte row in 32 bits would wrap to 80
    // and look as if it were inside the file.
    setLE32(offset, 10, 0xFFFFFFF0);
    cases.push_back({"bmp data offset beyond the data", offset});
    Bytes rle = b;
    setLE32(rle, 30, 1);
    cases.push_back({"bmp run-length", rle});
    Bytes colors = makeBMP(kSide, kSide, quadrant, {.bpp = 8, .palette = {kRed, kGreen, kBlue, kWhite}});
    // Offset 46 holds the number of colours used; an 8-bit index can reach only 256.
    setLE32(colors, 46, 300);
    cases.push_back({"bmp 300 colours of 8 bits", colors});
    Bytes header = b;
    setLE32(header, 14, 41);
    cases.push_back({"bmp header of 41 bytes", header});
    // 0xF0F0 has two separate runs of bits, so no single shift and width describe the red channel;
    // the other two masks are contiguous.
    Bytes masks = makeBMP(kSide, kSide, quadrant, {.bpp = 16, .compression = 3, .masks = {0xF0F0, 0x0700, 0x000F}});
    cases.push_back({"bmp scattered mask", masks});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graphics::Pixels pixels;
    EXPECT_NE(graphics::decodeImage(c.bytes, pixels), graphics::DecodeStatus::ok);
    EXPECT_TRUE(pixels.argb.empty());
  }
}

class ImporterFileTest : public TempDirTest {};

TEST_F(ImporterFileTest, FilesThatAreNotRegularOrTooLargeAreNotRead) {
  // Opening a pipe for reading blocks until a writer appears, and there is none here, so a reader
  // that tried would hang the test.
  const std::string fifo = path("pipe.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = path("big.bmp");
  {
    // A sparse file past the 256 MB limit, starting like a BMP.
    const Bytes start = makeBMP(4, 4, quadrant, {});
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(start.data(), 1, start.size(), f);
    std::fclose(f);
    // Extending with truncate sets the size to 300 MB without writing the data.
    ASSERT_EQ(truncate(big.c_str(), off_t(300) * 1024 * 1024), 0);
  }
  // These all give fnfErr, the same answer as the missing file at the end of the list. /dev/zero
  // would never reach an end if it were read.
  for (const std::string& file : {fifo, big, std::string("/dev/zero"), dir_, path("missing.jpg")}) {
    SCOPED_TRACE(file);
    FSSpec spec = specFor(file);
    ComponentInstance importer = reinterpret_cast<ComponentInstance>(1);
    EXPECT_EQ(GetGraphicsImporterForFile(&spec, &importer), fnfErr);
    EXPECT_EQ(importer, nullptr);
    Owned<CFURLRef> url(urlFor(file));
    EXPECT_EQ(CGDataProviderCreateWithURL(url.get()), nullptr);
  }
  // Something that is no picture at all.
  FSSpec text = specFor(write("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'}));
  // This file is regular and readable, so it gets past the file checks and fails only because no
  // reader knows its contents.
  ComponentInstance importer = nullptr;
  EXPECT_EQ(GetGraphicsImporterForFile(&text, &importer), cantFindHandler);
}

}  // namespace
