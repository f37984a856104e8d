// The picture kinds a picture watermark's chooser offers, through the
// importer and the image source, on fixtures written here by the formats'
// own encoders from known pixels: 16-bit PNG samples rescaled (not
// gamma-converted), tiled TIFF, JPEG 2000 files and codestreams, every page
// of a TIFF and every frame of a GIF, the importer's current settings, and
// PICT files refused with a clear message.
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include "GraphicsTestSupport.h"

namespace {

using namespace gtest_graphics;

// Four flat 16 x 16 quadrants: red, green / blue, white.
uint32_t quadrant(int x, int y) {
  if (y < 16) return x < 16 ? kRed : kGreen;
  return x < 16 ? kBlue : kWhite;
}

// A channel of a straight 0xAARRGGBB pixel.
int channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// ---- Encoders ------------------------------------------------------------------

// A 16-bit PNG through libpng's writer: colour (RGBA) or grey, samples
// given for each pixel as 16-bit values.
struct Sample16 {
  // The order r, g, b, a is the order in which RGBA samples are written; a grey picture uses r
  // alone.
  uint16_t r, g, b, a;
};
Bytes make16BitPNG(int width, int height, bool grey, const std::function<Sample16(int, int)>& sample) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t length) {
        // The user pointer is the output vector given to png_set_write_fn. libpng hands over the
        // file in pieces, so each is appended in turn.
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = grey ? 1 : 4;
  // Two bytes a sample make 8 bytes for an RGBA pixel and 2 for a grey one.
  std::vector<uint8_t> row(size_t(width) * size_t(channels) * 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Sample16 s = sample(x, y);
      const uint16_t values[4] = {s.r, s.g, s.b, s.a};
      for (int c = 0; c < channels; ++c) {
        // PNG stores 16-bit samples high byte first, so 0x3F80 is written as 3F 80.
        row[size_t(x * channels + c) * 2] = uint8_t(values[c] >> 8);
        row[size_t(x * channels + c) * 2 + 1] = uint8_t(values[c]);
      }
    }
    png_write_row(png, row.data());
  }
  // This writes out the remaining compressed data and the end chunk, so it must come before the
  // writer is destroyed.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// TIFF pages through libtiff's writer, 8-bit RGB: each page tiled in tiles
// of tileSide (0: one strip), LZW-compressed or not.
struct Page {
  uint32_t width, height;
  // Called with picture coordinates; only its red, green and blue are stored.
  PixelFn pixel;
  // TIFF tile sides are multiples of 16, so other values do not belong here.
  uint32_t tileSide = 0;
  uint16_t compression = COMPRESSION_LZW;
};
// The pages are written to the named file, which is then read back whole; the file itself stays in
// place.
Bytes makeTIFF(const std::string& file, const std::vector<Page>& pages) {
  TIFF* tif = TIFFOpen(file.c_str(), "w");
  for (const Page& p : pages) {
    // libtiff fixes the page layout at the first pixel write and starts the next page with default
    // fields, so the tags are set in full for each page and before its data.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    auto rgb = [&](uint32_t x, uint32_t y, uint8_t* at) {
      const uint32_t v = p.pixel(int(x), int(y));
      at[0] = uint8_t(v >> 16);
      at[1] = uint8_t(v >> 8);
      at[2] = uint8_t(v);
    };
    if (p.tileSide) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tileSide);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tileSide);
      std::vector<uint8_t> tile(size_t(p.tileSide) * p.tileSide * 3);
      // Tiles are always full size, so those that overhang the page repeat its last column and
      // row. On a page 20 wide with tiles of 16, the second tile starts at 16 and reads column 19
      // from its fifth pixel on.
      for (uint32_t ty = 0; ty < p.height; ty += p.tileSide)
        for (uint32_t tx = 0; tx < p.width; tx += p.tileSide) {
          for (uint32_t y = 0; y < p.tileSide; ++y)
            for (uint32_t x = 0; x < p.tileSide; ++x)
              rgb(std::min(tx + x, p.width - 1), std::min(ty + y, p.height - 1), &tile[(size_t(y) * p.tileSide + x) * 3]);
          TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
        }
    } else {
      // One strip as tall as the page holds all its rows, which are then written from top to
      // bottom.
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.height);
      std::vector<uint8_t> row(size_t(p.width) * 3);
      for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) rgb(x, y, &row[size_t(x) * 3]);
        TIFFWriteScanline(tif, row.data(), y, 0);
      }
    }
    // Ends this page and begins a new one; without it the next page's tags would be set on the
    // same directory.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  // Read only after TIFFClose, when the directories and their links are complete on disk.
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// JPEG 2000 through OpenJPEG's encoder, lossless (reversible wavelet, no
// rate): components of prec bits from the pixel function (grey: the red
// channel; alpha from the alpha channel), as a JP2 file or a codestream.
Bytes makeJPEG2000(int width, int height, int components, int prec, const PixelFn& pixel, bool codestream) {
  std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
  for (opj_image_cmptparm_t& c : parameters) {
    c = opj_image_cmptparm_t{};
    // A step of one in both directions means no component is subsampled, so each holds width *
    // height samples.
    c.dx = c.dy = 1;
    c.w = OPJ_UINT32(width);
    c.h = OPJ_UINT32(height);
    c.prec = OPJ_UINT32(prec);
    c.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(OPJ_UINT32(components), parameters.data(),
                                        components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  // opj_image_create sets up the components but not the picture area, which the encoder takes from
  // x1 and y1.
  image->x1 = OPJ_UINT32(width);
  image->y1 = OPJ_UINT32(height);
  // The largest sample value: 255 for 8 bits, 4095 for 12 and 65535 for 16.
  const int max = (1 << prec) - 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      const int rgba[4] = {channel(p, 16), channel(p, 8), channel(p, 0), channel(p, 24)};
      for (int c = 0; c < components; ++c) {
        // With two components the second is alpha, and with four the fourth is; both read entry 3.
        // Otherwise component c reads entry c, so plain grey takes red.
        const int source = (components == 2 && c == 1) || c == 3 ? 3 : c;
        // Rescales 0..255 to 0..max with rounding: 63 becomes 16191 (63 * 257) at 16 bits and 1012
        // at 12 bits. The largest product, 255 * 65535, fits an int.
        image->comps[c].data[y * width + x] = (rgba[source] * max + 127) / 255;
      }
    }
  // Marks the last component as opacity instead of one more colour; this must be set before the
  // encoder is set up from the image.
  if (components == 2 || components == 4) image->comps[components - 1].alpha = 1;
  opj_cparameters_t cp;
  // The defaults fill the whole structure, so the settings below must follow them.
  opj_set_default_encoder_parameters(&cp);
  cp.tcp_numlayers = 1;
  cp.tcp_rates[0] = 0;  // lossless
  // Allocation goes by rate, and a rate of 0 for the single layer sets no limit, so no data is
  // dropped.
  cp.cp_disto_alloc = 1;
  // Three resolutions take a 32-pixel side down to 16 and then 8.
  cp.numresolution = 3;
  opj_codec_t* codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_setup_encoder(codec, &cp, image);
  // A file in memory. The position is kept apart from the size because the writer may go back to
  // fill in lengths that it learns later.
  struct Sink {
    Bytes bytes;
    size_t pos = 0;
  } sink;
  opj_stream_t* stream = opj_stream_create(4096, OPJ_FALSE);
  // No free function is given because sink is a local variable, which outlives the stream.
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, [](void* buffer, OPJ_SIZE_T n, void* data) -> OPJ_SIZE_T {
    auto* s = static_cast<Sink*>(data);
    // Grows only when the write passes the end; after a seek back, the bytes already there are
    // overwritten and those behind them kept.
    if (s->bytes.size() < s->pos + n) s->bytes.resize(s->pos + n);
    std::memcpy(s->bytes.data() + s->pos, buffer, n);
    s->pos += n;
    return n;
  });
  opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* data) -> OPJ_OFF_T {
    auto* s = static_cast<Sink*>(data);
    // Skipping also extends the data, with zeros, so a gap counts towards the size even if nothing
    // is written after it.
    s->pos += size_t(n);
    if (s->bytes.size() < s->pos) s->bytes.resize(s->pos);
    return n;
  });
  opj_stream_set_seek_function(stream, [](OPJ_OFF_T to, void* data) -> OPJ_BOOL {
    // Seeking moves only the position; if it lies past the end, the next write grows the data.
    static_cast<Sink*>(data)->pos = size_t(to);
    return OPJ_TRUE;
  });
  // The steps run in order and stop at the first failure. Ending the compression flushes the
  // stream, so the sink is complete only afterwards; the cleanup below runs in either case.
  const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  EXPECT_TRUE(ok) << "the JPEG 2000 encoder failed";
  return sink.bytes;
}

// A GIF of frames through giflib's encoder: each frame a rectangle of one
// palette index, with its disposal method.
struct Frame {
  // The rectangle is in canvas pixels and must fit the canvas size given to makeAnimatedGIF.
  int left, top, width, height;
  uint8_t index;
  int disposal;
};
Bytes makeAnimatedGIF(int width, int height, const std::vector<uint32_t>& palette, const std::vector<Frame>& frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = openGifWriter(out, width, height, palette);
  for (const Frame& f : frames) {
    // The disposal method sits above the two lowest bits of the first byte, so method 2 is stored
    // as 8. The next two bytes are the delay, low byte first, in hundredths of a second; the last,
    // a transparent index, has no effect while the lowest bit is clear.
    GifByteType gce[4] = {GifByteType(f.disposal << 2), 10, 0, 0};
    // A graphics control extension applies to the image that follows it, so it goes before the
    // descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
    std::vector<GifPixelType> row(size_t(f.width), f.index);
    for (int y = 0; y < f.height; ++y) EGifPutLine(gif, row.data(), f.width);
  }
  // Closing writes the trailer, so out is complete only after this.
  EGifCloseFile(gif, &error);
  return out;
}

// A PICT file's start: the 512-byte header, size, frame and the version 2
// opcodes.
Bytes makePICT() {
  Bytes out(512, 0);
  for (uint8_t b : {0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x20, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00})
    out.push_back(b);
  // Zeros pad the file to 600 bytes. The first 512 are zero as well, so the kind can be told only
  // from bytes beyond them.
  out.resize(600, 0);
  return out;
}

// ---- Checks ------------------------------------------------------------------

class ImporterTest : public TempDirTest {
 protected:
  // The first image of the file through the importer (natural size).
  Owned<CGImageRef> imported(const std::string& name, const Bytes& bytes, OSErr* status = nullptr) {
    FSSpec spec = specFor(write(name, bytes));
    ComponentInstance importer = nullptr;
    const OSErr err = GetGraphicsImporterForFile(&spec, &importer);
    // Handed over before the early return, so a caller can check why a file was refused. The
    // refusal itself records no test failure; the result is just null.
    if (status) *status = err;
    if (err != noErr) return nullptr;
    CGImageRef image = nullptr;
    EXPECT_EQ(GraphicsImportCreateCGImage(importer, &image, kGraphicsImportCreateCGImageUsingCurrentSettings), noErr);
    // The importer is closed before the image is handed back, so the callers also rely on the
    // image outliving it.
    EXPECT_EQ(CloseComponent(importer), noErr);
    return Owned<CGImageRef>(image);
  }
  Owned<CGImageSourceRef> source(const std::string& name, const Bytes& bytes) {
    // The URL is released when this function returns, while the source is still to be used by the
    // caller.
    Owned<CFURLRef> url(urlFor(write(name, bytes)));
    return Owned<CGImageSourceRef>(CGImageSourceCreateWithURL(url.get(), nullptr));
  }
};

void expectQuadrants(CGImageRef image, int tolerance) {
  // Null comes first because the size calls below need an image. A failed ASSERT ends this helper
  // only, not the test that called it.
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(CGImageGetWidth(image), 32u);
  ASSERT_EQ(CGImageGetHeight(image), 32u);
  // All the points lie at least three pixels from the edges of their quadrant.
  for (int y : {3, 12, 19, 28})
    for (int x : {3, 12, 19, 28}) {
      const uint32_t got = imagePixel(image, x, y), want = quadrant(x, y);
      for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(channel(got, shift), channel(want, shift), tolerance) << x << "," << y << " shift " << shift;
    }
}

TEST_F(ImporterTest, SixteenBitPngSamplesAreRescaledNotMadeLighter) {
  // 63 stored as 16 bits is 63 in 8 bits, not 136 (as if linear light were
  // turned into sRGB).
  struct Case {
    const char* what;
    bool grey;
    Sample16 sample;
    uint32_t want;
  };
  // Multiplying by 257 repeats a byte in both halves: 63 * 257 = 0x3F3F, which scales back to
  // exactly 63. In the second row 0x3F80 is 16256, and 16256 / 257 = 63.25 also gives 63. The grey
  // row uses only the first sample.
  const Case cases[] = {
      {"rgba", false, {63 * 257, 128 * 257, 255 * 257, 200 * 257}, 0xC83F80FF},
      {"rgba, low bytes set", false, {0x3F80, 0x0000, 0xFFFF, 0xFFFF}, 0xFF3F00FF},
      {"grey", true, {63 * 257, 0, 0, 0}, 0xFF3F3F3F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes png = make16BitPNG(3, 2, c.grey, [&](int, int) { return c.sample; });
    Owned<CGImageRef> image = imported("deep.png", png);
    ASSERT_TRUE(image);
    const uint32_t got = imagePixel(image.get(), 1, 1);
    // A difference of 1 allows for rounding and still catches a gamma conversion, which would give
    // 136 instead of 63.
    for (int shift : {24, 16, 8, 0}) EXPECT_NEAR(channel(got, shift), channel(c.want, shift), 1) << shift;
    // The image source reads it alike.
    Owned<CGImageSourceRef> s = source("deep.png", png);
    Owned<CGImageRef> fromSource(CGImageSourceCreateImageAtIndex(s.get(), 0, nullptr));
    // Compared exactly with the importer's pixel, without tolerance.
    EXPECT_EQ(imagePixel(fromSource.get(), 1, 1), got);
  }
}

TEST_F(ImporterTest, TiledTiffOpens) {
  for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW})
  for (uint32_t tile : {16u, 32u}) {
    SCOPED_TRACE(std::to_string(tile) + " compression " + std::to_string(compression));
    // A side of 16 cuts the page into four tiles and 32 into one. make.tif is only the encoder's
    // scratch file; the importer reads a copy under another name.
    const Bytes tiff = makeTIFF(path("make.tif"), {{32, 32, quadrant, tile, compression}});
    // Starts as something other than noErr, so the check shows that the call stored its result.
    OSErr status = 1;
    Owned<CGImageRef> image = imported("tiled.tif", tiff, &status);
    EXPECT_EQ(status, noErr);
    expectQuadrants(image.get(), 0);
  }
}

TEST_F(ImporterTest, JPEG2000FilesAndCodestreamsOpen) {
  struct Case {
    const char* what;
    int components, prec;
    bool codestream;
    PixelFn pixel;
  };
  // The two levels differ from 0 and 255, so a wrong scaling of deep samples shows: at 12 bits 63
  // is stored as 1012 and must come back as 63.
  const PixelFn grey = [](int x, int) { return x < 16 ? 0xFF3F3F3Fu : 0xFFC0C0C0u; };
  const PixelFn translucent = [](int x, int y) { return (x < 16 && y < 16) ? 0x80FF0000u : quadrant(x, y); };
  const Case cases[] = {
      {"jp2 rgb", 3, 8, false, quadrant},
      {"j2k rgb", 3, 8, true, quadrant},
      {"jp2 rgba", 4, 8, false, translucent},
      {"jp2 grey 16-bit", 1, 16, false, grey},
      {"j2k grey 12-bit", 1, 12, true, grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = makeJPEG2000(32, 32, c.components, c.prec, c.pixel, c.codestream);
    Owned<CGImageRef> image = imported(c.codestream ? "picture.j2k" : "picture.jp2", bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(CGImageGetWidth(image.get()), 32u);
    // One point in each quadrant, so a flipped or shifted picture does not pass.
    for (int y : {3, 28})
      for (int x : {3, 28}) {
        const uint32_t got = imagePixel(image.get(), x, y), want = c.pixel(x, y);
        for (int shift : {24, 16, 8, 0}) EXPECT_NEAR(channel(got, shift), channel(want, shift), 1) << x << "," << y;
      }
  }
}

TEST_F(ImporterTest, CutAndDamagedJPEG2000FailCleanly) {
  const Bytes bytes = makeJPEG2000(32, 32, 3, 8, quadrant, false);
  // Twelve bytes hold just the JP2 signature box. Leaving out the last two removes the marker that
  // ends the codestream, and even that must be refused.
  for (size_t keep : {size_t(12), size_t(40), bytes.size() / 2, bytes.size() - 2}) {
    SCOPED_TRACE(keep);
    graphics::Pixels pixels;
    EXPECT_NE(graphics::decodeJPEG2000(Bytes(bytes.begin(), bytes.begin() + long(keep)), pixels),
              graphics::DecodeStatus::ok);
    EXPECT_TRUE(pixels.argb.empty());
  }
  Bytes damaged = bytes;
  // XOR with a nonzero value changes each byte it touches, so the damage cannot happen to leave
  // one as it was.
  for (size_t i = 60; i < 100 && i < damaged.size(); ++i) damaged[i] ^= 0x5A;
  graphics::Pixels pixels;
  EXPECT_NE(graphics::decodeJPEG2000(damaged, pixels), graphics::DecodeStatus::ok);
}

TEST_F(ImporterTest, EveryTiffPageAndGifFrameIsCountedAndRead) {
  const PixelFn red = [](int, int) { return kRed; }, blue = [](int, int) { return kBlue; };
  // The pages differ in size and layout, strips and tiles mixed, so reading the wrong page or
  // carrying over the previous page's layout would show.
  const Bytes tiff = makeTIFF(path("make.tif"), {{4, 4, red}, {6, 2, blue, 0}, {32, 32, quadrant, 16}});
  Owned<CGImageSourceRef> pages = source("pages.tif", tiff);
  ASSERT_TRUE(pages);
  EXPECT_EQ(CGImageSourceGetCount(pages.get()), 3u);
  Owned<CGImageRef> second(CGImageSourceCreateImageAtIndex(pages.get(), 1, nullptr));
  ASSERT_TRUE(second);
  EXPECT_EQ(CGImageGetWidth(second.get()), 6u);
  EXPECT_EQ(imagePixel(second.get(), 5, 1), kBlue);
  Owned<CGImageRef> third(CGImageSourceCreateImageAtIndex(pages.get(), 2, nullptr));
  expectQuadrants(third.get(), 0);
  // Indexes start at 0, so 3 is the first one past the end.
  EXPECT_EQ(CGImageSourceCreateImageAtIndex(pages.get(), 3, nullptr), nullptr);

  // Frame 2 draws a blue square over frame 1's red and is then cleared
  // (disposal 2); frame 3 draws a white one over what is left.
  const Bytes gif = makeAnimatedGIF(
      8, 8, {kRed & 0xFFFFFF, kBlue & 0xFFFFFF, kWhite & 0xFFFFFF},
      {{0, 0, 8, 8, 0, 1}, {4, 4, 4, 4, 1, 2}, {0, 0, 2, 2, 2, 0}});
  Owned<CGImageSourceRef> frames = source("frames.gif", gif);
  ASSERT_TRUE(frames);
  EXPECT_EQ(CGImageSourceGetCount(frames.get()), 3u);
  Owned<CGImageRef> f0(CGImageSourceCreateImageAtIndex(frames.get(), 0, nullptr));
  Owned<CGImageRef> f1(CGImageSourceCreateImageAtIndex(frames.get(), 1, nullptr));
  Owned<CGImageRef> f2(CGImageSourceCreateImageAtIndex(frames.get(), 2, nullptr));
  ASSERT_TRUE(f0 && f1 && f2);
  // The point 6,6 lies in the blue square, which covers 4 to 7; 1,1 lies in the white one, which
  // covers 0 and 1; 3,3 lies in neither and keeps the first frame's red.
  EXPECT_EQ(imagePixel(f0.get(), 6, 6), kRed);
  EXPECT_EQ(imagePixel(f1.get(), 6, 6), kBlue);
  EXPECT_EQ(imagePixel(f1.get(), 1, 1), kRed);
  EXPECT_EQ(imagePixel(f2.get(), 1, 1), kWhite);
  // Clearing leaves transparent pixels, hence 0, and does not bring back the red that the blue
  // square had covered.
  EXPECT_EQ(imagePixel(f2.get(), 6, 6), 0u) << "frame 2's square was to be cleared";
  EXPECT_EQ(imagePixel(f2.get(), 3, 3), kRed);

  // A single picture counts one.
  Owned<CGImageSourceRef> single = source("one.png", solidPNG(2, 2, kRed));
  EXPECT_EQ(CGImageSourceGetCount(single.get()), 1u);
}

TEST_F(ImporterTest, CurrentSettingsScaleTheImageToTheBounds) {
  FSSpec spec = specFor(write("q.png", makePNG(32, 32, quadrant)));
  ComponentInstance importer = nullptr;
  ASSERT_EQ(GetGraphicsImporterForFile(&spec, &importer), noErr);
  // The bounds are top, left, bottom, right: half the natural side in both directions.
  const Rect half{0, 0, 16, 16};
  ASSERT_EQ(GraphicsImportSetBoundsRect(importer, &half), noErr);
  CGImageRef natural = nullptr, current = nullptr;
  // Flags of 0 ignore the bounds just set and give the natural size; only the current-settings
  // flag applies them.
  ASSERT_EQ(GraphicsImportCreateCGImage(importer, &natural, 0), noErr);
  ASSERT_EQ(GraphicsImportCreateCGImage(importer, &current, kGraphicsImportCreateCGImageUsingCurrentSettings), noErr);
  EXPECT_EQ(CGImageGetWidth(natural), 32u);
  EXPECT_EQ(CGImageGetWidth(current), 16u);
  EXPECT_EQ(CGImageGetHeight(current), 16u);
  // After halving, the quadrants meet at 8, so points 3 and 12 stay clear of pixels that the
  // scaling may blend.
  EXPECT_EQ(imagePixel(current, 3, 3), kRed);
  EXPECT_EQ(imagePixel(current, 12, 3), kGreen);
  EXPECT_EQ(imagePixel(current, 3, 12), kBlue);
  CGImageRelease(natural);
  CGImageRelease(current);
  // Height 0 and width 10. Setting such bounds is accepted; the error comes only when an image is
  // asked for.
  const Rect empty{0, 0, 0, 10};
  ASSERT_EQ(GraphicsImportSetBoundsRect(importer, &empty), noErr);
  // A non-null start shows that the failing call clears the result.
  CGImageRef none = reinterpret_cast<CGImageRef>(1);
  EXPECT_EQ(GraphicsImportCreateCGImage(importer, &none, kGraphicsImportCreateCGImageUsingCurrentSettings), paramErr);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(CloseComponent(importer), noErr);
}

TEST_F(ImporterTest, PictFilesAreRefusedWithAClearMessage) {
  const Bytes pict = makePICT();
  // Capture starts before both reads and ends before the checks, so it covers the messages of the
  // importer and of the image source.
  testing::internal::CaptureStderr();
  OSErr status = noErr;
  Owned<CGImageRef> image = imported("logo.pict", pict, &status);
  Owned<CGImageSourceRef> s = source("logo.pict", pict);
  const std::string err = testing::internal::GetCapturedStderr();
  // A recognised but unsupported kind has its own code, apart from codecBadDataErr for damaged
  // files and cantFindHandler for unknown ones.
  EXPECT_EQ(status, codecUnimpErr);
  EXPECT_FALSE(image);
  // The image source is still created for a file it cannot read and reports this through its
  // status and a count of 0, whereas the importer call fails outright.
  ASSERT_TRUE(s);
  EXPECT_EQ(CGImageSourceGetStatus(s.get()), kCGImageStatusUnknownType);
  EXPECT_EQ(CGImageSourceGetCount(s.get()), 0u);
  // The message must contain the full path, so that a user can tell which file was refused.
  EXPECT_NE(err.find(path("logo.pict")), std::string::npos) << err;
  EXPECT_NE(err.find("PICT picture, which cannot be read here"), std::string::npos) << err;
}

}  // namespace
