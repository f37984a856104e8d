// The readers of the photographic formats a picture watermark may be made
// of: JPEG (libjpeg-turbo), TIFF (libtiff, any page, stripped or tiled),
// JPEG 2000 (OpenJPEG) and BMP (our own reader). Like the other readers they take any bytes: dimensions are
// checked against kMaxImageSide and kMaxImagePixels before pixel memory is
// allocated, every offset and length of the data before it is used, and the
// libraries' complaints never reach the process's own error handlers.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/graphics/GraphicsImpl.h"

namespace graphics {
namespace {

// Assembled byte by byte, so the result does not depend on the host's byte order and p needs no
// alignment. The caller must have checked that both bytes exist.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, as a byte promoted to int and shifted by 24 could reach
// the sign bit.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// Nothing is masked here: a channel above 255 would spill into the one to its left, so callers
// clamp or scale first.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// --- JPEG ------------------------------------------------------------------

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the reader. Warnings that mean the data is cut or damaged
// fail the picture too, since libjpeg would otherwise fill the rest grey.
struct JpegErrors {
  // Must stay the first member: the callbacks receive only cinfo->err, a pointer to mgr, and cast
  // it back to the whole JpegErrors.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  DecodeStatus warning = DecodeStatus::ok;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  std::longjmp(e->jump, 1);
}

// Decoding goes on after a warning; the verdict is only stored, and runJpeg returns it once the
// whole picture has been read.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  switch (e->mgr.msg_code) {
    // Running out of data overrides an earlier invalidData, while the damage codes below are
    // stored only when nothing else has been. A cut file is therefore reported as truncated
    // whichever warning came first.
    case JWRN_JPEG_EOF: e->warning = DecodeStatus::truncated; break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
      if (e->warning == DecodeStatus::ok) e->warning = DecodeStatus::invalidData;
      break;
    default: break;
  }
}

// Lives in decodeJPEG's frame, not in runJpeg's, so the destructor releases libjpeg's memory after
// a jump too. The zeroed cinfo lets it run even when creation failed before anything was
// allocated.
struct JpegDecoder {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  ~JpegDecoder() { jpeg_destroy_decompress(&cinfo); }
};

// The part of decoding that may jump back: kept free of objects with
// destructors, as longjmp skips them.
DecodeStatus runJpeg(JpegDecoder& d, std::span<const uint8_t> bytes, Pixels& out, std::vector<uint8_t>& row) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  // Set before the first library call, because creation itself can already raise an error. sniff
  // accepts a JPEG from 3 bytes on, so a file of exactly 3 bytes ends here as truncated.
  if (setjmp(d.errors.jump)) return bytes.size() < 4 ? DecodeStatus::truncated : DecodeStatus::invalidData;
  jpeg_create_decompress(&cinfo);
  // Has to follow jpeg_create_decompress, which makes the memory manager that mem points to.
  cinfo.mem->max_memory_to_use = 256L * 1024 * 1024;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return DecodeStatus::invalidData;
  // The header is parsed but jpeg_start_decompress has not yet allocated its working buffers, so
  // an oversized picture costs nothing more.
  if (!imageSizeAllowed(cinfo.image_width, cinfo.image_height)) return DecodeStatus::invalidData;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // Set after jpeg_read_header, which fills in its own default. libjpeg turns YCCK into CMYK but
  // not CMYK into RGB, so that last step is done by hand in the row loop.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const uint32_t w = cinfo.output_width, h = cinfo.output_height;
  const int components = cinfo.output_components;
  // The row loop steps by this component count and the buffers are sized from w and h, so both are
  // confirmed again from the output fields.
  if (!imageSizeAllowed(w, h) || components != (cmyk ? 4 : 3)) return DecodeStatus::invalidData;
  out.width = w;
  out.height = h;
  out.argb.resize(size_t(w) * h);
  // The buffer belongs to decodeJPEG: a vector declared here would leak when an error jumps out.
  row.resize(size_t(w) * size_t(components));
  // Adobe writes CMYK inverted (0 is full ink).
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < h) {
    const uint32_t y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return DecodeStatus::truncated;
    uint32_t* dst = out.argb.data() + size_t(y) * w;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* s = row.data() + size_t(x) * size_t(components);
      if (!cmyk) {
        dst[x] = argb(255, s[0], s[1], s[2]);
      } else {
        uint32_t c = s[0], m = s[1], yy = s[2], k = s[3];
        if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        dst[x] = argb(255, c * k / 255, m * k / 255, yy * k / 255);
      }
    }
  }
  // Reads on to the end of the image and can still raise warnings, so the stored warning is looked
  // at only afterwards.
  jpeg_finish_decompress(&cinfo);
  return d.errors.warning;
}

// --- TIFF ------------------------------------------------------------------

struct TiffInput {
  std::span<const uint8_t> bytes;
  uint64_t pos = 0;
  bool shortRead = false;
};

// Hands over what is left, possibly less than asked, and notes the shortfall in shortRead, which
// decodeTIFF uses to tell truncated from invalidData.
tmsize_t tiffRead(thandle_t h, void* buffer, tmsize_t size) {
  auto* in = static_cast<TiffInput*>(h);
  if (size <= 0) return 0;
  const uint64_t left = in->pos < in->bytes.size() ? in->bytes.size() - in->pos : 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(size), left);
  if (n < uint64_t(size)) in->shortRead = true;
  if (n) std::memcpy(buffer, in->bytes.data() + in->pos, size_t(n));
  in->pos += n;
  return tmsize_t(n);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
// toff_t is unsigned, so the sum is tested for wrapping before it is made. A position past the end
// is accepted; tiffRead then finds nothing left and returns 0.
toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* in = static_cast<TiffInput*>(h);
  uint64_t base = whence == SEEK_CUR ? in->pos : whence == SEEK_END ? in->bytes.size() : 0;
  if (offset > UINT64_MAX - base) return toff_t(-1);
  in->pos = base + offset;
  return in->pos;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffInput*>(h)->bytes.size(); }
// The bytes are already in memory: libtiff reads them "mapped" (read
// only), as it does a file it maps. Its unmapped reading refuses
// uncompressed tiles of files it wrote itself.
int tiffMap(thandle_t h, void** base, toff_t* size) {
  auto* in = static_cast<TiffInput*>(h);
  *base = const_cast<uint8_t*>(in->bytes.data());
  *size = in->bytes.size();
  return 1;
}
void tiffUnmap(thandle_t, void*, toff_t) {}
// A non-zero answer tells libtiff the message has been dealt with, which keeps it from going on to
// the process-wide handlers.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
struct TiffOptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// --- BMP -------------------------------------------------------------------

// A channel mask's shift and width, for the 16- and 32-bit layouts.
struct Channel {
  // A mask of 0 means the channel is absent: shift and bits stay 0, and value() returns 0.
  // Otherwise shift is the lowest set bit and bits the run of ones above it, so 0x7C00 gives shift
  // 10 and bits 5.
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  // Compares the shifted mask with a solid run of ones. 0x5 has a run of 1 bit and 5 is not 1, so
  // it is refused. The 32-bit case is separate because shifting a 32-bit value by 32 is undefined;
  // 0 - 1 wraps to all ones instead.
  bool contiguous() const { return !mask || ((mask >> shift) == ((bits == 32 ? 0u : (1u << bits)) - 1u)); }
  // Scales the field to 0..255 with rounding: for 5 bits, 31 gives 255 and 16 gives (16 * 255 +
  // 15) / 31 = 132. The product is 64-bit because a wide mask would overflow 32 bits.
  uint32_t value(uint32_t pixel) const {
    if (!mask || bits == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return uint32_t((uint64_t(v) * 255 + max / 2) / max);
  }
};

}  // namespace

// The size gate shared by the decoders. Each side is tested before the two are multiplied, so
// absurd header values cannot wrap the product and slip under the pixel limit.
bool imageSizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

DecodeStatus decodeJPEG(std::span<const uint8_t> bytes, Pixels& out) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::jpeg) return DecodeStatus::unknownType;
  JpegDecoder d;
  // The error manager is installed before runJpeg creates the decompressor: creation can already
  // report errors, and it keeps this pointer while clearing the rest of cinfo.
  d.cinfo.err = jpeg_std_error(&d.errors.mgr);
  d.errors.mgr.error_exit = jpegErrorExit;
  d.errors.mgr.emit_message = jpegMessage;
  std::vector<uint8_t> row;
  // Decoded into a local and moved to out only on success, so a failed or damaged picture leaves
  // out empty rather than half filled.
  Pixels pixels;
  const DecodeStatus status = runJpeg(d, bytes, pixels, row);
  if (status == DecodeStatus::ok) out = std::move(pixels);
  return status;
}

namespace {

// A TIFF opened over the bytes with libtiff's complaints kept quiet and its
// allocations capped; nullptr when it does not open.
std::unique_ptr<TIFF, TiffCloser> openTiff(TiffInput& input) {
  std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  // Set on the open options, so they apply to this one TIFF and also cover messages raised while
  // it is being opened.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffQuiet, nullptr);
  // Four bytes per pixel at the pixel limit, the size of the largest RGBA raster that decodeTIFF
  // can ask for.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kMaxImagePixels * 4));
  return std::unique_ptr<TIFF, TiffCloser>(TIFFClientOpenExt("image", "r", &input, tiffRead, tiffWrite, tiffSeek,
                                                             tiffClose, tiffSize, tiffMap, tiffUnmap, options.get()));
}

// Pages beyond this many are not counted or read.
constexpr size_t kMaxTiffPages = 4096;

}  // namespace

// Counting starts at 1 because opening the file already reads the first directory; each further
// directory read adds a page. Bytes that are not a TIFF, or do not open, count as 0.
size_t tiffPageCount(std::span<const uint8_t> bytes) {
  if (sniff(bytes) != ImageKind::tiff) return 0;
  TiffInput input{bytes};
  auto tif = openTiff(input);
  if (!tif) return 0;
  // libtiff refuses directory chains that loop.
  size_t pages = 1;
  while (pages < kMaxTiffPages && TIFFReadDirectory(tif.get())) ++pages;
  return pages;
}

DecodeStatus decodeTIFF(std::span<const uint8_t> bytes, Pixels& out, size_t page) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::tiff) return DecodeStatus::unknownType;
  // Declared before tif, so it is destroyed after it: libtiff keeps a pointer to input until
  // TIFFClose.
  TiffInput input{bytes};
  auto tif = openTiff(input);
  if (!tif) return input.shortRead ? DecodeStatus::truncated : DecodeStatus::invalidData;
  // Page 0 is already current after opening. The cap is tested first, so the cast to tdir_t sees
  // only small numbers.
  if (page >= kMaxTiffPages || (page > 0 && !TIFFSetDirectory(tif.get(), tdir_t(page))))
    return DecodeStatus::invalidData;
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) ||
      !imageSizeAllowed(w, h))
    return DecodeStatus::invalidData;
  // libtiff writes its reason into a buffer of this size, which its interface requires; the text
  // is not used.
  char message[1024];
  if (!TIFFRGBAImageOK(tif.get(), message)) return DecodeStatus::invalidData;
  std::vector<uint32_t> raster(size_t(w) * h);
  // Asks for the first row at the top, the row order of Pixels, whatever orientation the file has.
  // The final 1 makes libtiff stop at the first error instead of returning a partly filled raster.
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
    return input.shortRead ? DecodeStatus::truncated : DecodeStatus::invalidData;
  // libtiff's RGBA raster carries associated (premultiplied) alpha, also
  // for files whose own alpha is unassociated.
  out.width = w;
  out.height = h;
  out.argb.resize(raster.size());
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint32_t p = raster[i];
    uint32_t a = TIFFGetA(p), r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
    // Divides the alpha back out, with rounding: a = 128 and r = 64 give (64 * 255 + 64) / 128 =
    // 128. Alpha 0 would divide by zero and 255 changes nothing, so both are skipped; min catches
    // a colour larger than its alpha.
    if (a > 0 && a < 255) {
      r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    out.argb[i] = argb(a, r, g, b);
  }
  return DecodeStatus::ok;
}

// --- JPEG 2000 ---------------------------------------------------------------

namespace {

struct J2KInput {
  std::span<const uint8_t> bytes;
  uint64_t pos = 0;
  // Reaching the end is not a failure in itself. The flag is consulted only after a library call
  // has failed, to choose between truncated and invalidData.
  bool ranOut = false;
};

// OpenJPEG takes -1, not 0, as the end of the stream. A partial read returns the bytes it did get.
OPJ_SIZE_T j2kRead(void* buffer, OPJ_SIZE_T size, void* data) {
  auto* in = static_cast<J2KInput*>(data);
  const uint64_t left = in->pos < in->bytes.size() ? in->bytes.size() - in->pos : 0;
  if (left == 0) {
    in->ranOut = true;
    return OPJ_SIZE_T(-1);  // the end of the stream
  }
  const uint64_t n = std::min<uint64_t>(size, left);
  if (n < size) in->ranOut = true;
  std::memcpy(buffer, in->bytes.data() + in->pos, size_t(n));
  in->pos += n;
  return OPJ_SIZE_T(n);
}
// Stops at the end of the data and returns the distance really moved, so pos never passes
// bytes.size().
OPJ_OFF_T j2kSkip(OPJ_OFF_T count, void* data) {
  auto* in = static_cast<J2KInput*>(data);
  if (count < 0) return -1;
  const uint64_t left = in->pos < in->bytes.size() ? in->bytes.size() - in->pos : 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(count), left);
  in->pos += n;
  return OPJ_OFF_T(n);
}
// The position just past the last byte is valid; the next read there reports the end.
OPJ_BOOL j2kSeek(OPJ_OFF_T to, void* data) {
  auto* in = static_cast<J2KInput*>(data);
  if (to < 0 || uint64_t(to) > in->bytes.size()) return OPJ_FALSE;
  in->pos = uint64_t(to);
  return OPJ_TRUE;
}
void j2kQuiet(const char*, void*) {}

// Owns the three library objects. Each may still be null when setup stops early, so decodeJPEG2000
// can return from any step without cleaning up.
struct J2KCodec {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~J2KCodec() {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  }
};

// A component's sample at the image's (x, y), scaled to 8 bits.
uint32_t j2kSample(const opj_image_comp_t& c, uint32_t x, uint32_t y) {
  // Subsampled components repeat their samples: with dx = 2, columns 4 and 5 both read sample 2.
  // The minimum keeps the last columns and rows inside the component.
  const uint32_t cx = std::min<uint32_t>(x / c.dx, c.w - 1), cy = std::min<uint32_t>(y / c.dy, c.h - 1);
  int64_t v = c.data[size_t(cy) * c.w + cx];
  // Moves signed samples to start at 0: for 8 bits, -128 becomes 0 and 127 becomes 255.
  if (c.sgnd) v += int64_t(1) << (c.prec - 1);
  const int64_t max = (int64_t(1) << c.prec) - 1;
  v = std::clamp<int64_t>(v, 0, max);
  // Scales with rounding: for 12 bits, max is 4095 and 2048 gives (2048 * 255 + 2047) / 4095 =
  // 128.
  return uint32_t((v * 255 + max / 2) / max);
}

// The YCC sums can leave the byte range: Y = 255 with cr = 127 gives about 433 for red, which
// becomes 255.
uint32_t clamp255(double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

DecodeStatus decodeJPEG2000(std::span<const uint8_t> bytes, Pixels& out) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::jpeg2000) return DecodeStatus::unknownType;
  // Declared before d, so the stream that points to it is destroyed first.
  J2KInput input{bytes};
  J2KCodec d;
  // sniff has accepted one of two signatures: a bare codestream starts with 0xFF, a JP2 file with
  // 0. It also guarantees that bytes[0] exists.
  d.codec = opj_create_decompress(bytes[0] == 0xFF ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!d.codec) return DecodeStatus::invalidData;
  opj_set_info_handler(d.codec, j2kQuiet, nullptr);
  opj_set_warning_handler(d.codec, j2kQuiet, nullptr);
  opj_set_error_handler(d.codec, j2kQuiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(d.codec, &parameters)) return DecodeStatus::invalidData;
  d.stream = opj_stream_create(64 * 1024, OPJ_TRUE);
  if (!d.stream) return DecodeStatus::invalidData;
  // No free function is given, since input is a local that the library must not release.
  opj_stream_set_user_data(d.stream, &input, nullptr);
  opj_stream_set_user_data_length(d.stream, bytes.size());
  opj_stream_set_read_function(d.stream, j2kRead);
  opj_stream_set_skip_function(d.stream, j2kSkip);
  opj_stream_set_seek_function(d.stream, j2kSeek);
  auto failed = [&] { return input.ranOut ? DecodeStatus::truncated : DecodeStatus::invalidData; };
  if (!opj_read_header(d.stream, d.codec, &d.image) || !d.image) return failed();
  // The size is checked before the samples are decoded.
  const opj_image_t& header = *d.image;
  if (header.x1 <= header.x0 || header.y1 <= header.y0 ||
      !imageSizeAllowed(header.x1 - header.x0, header.y1 - header.y0) || header.numcomps < 1 || header.numcomps > 4)
    return DecodeStatus::invalidData;
  if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream)) return failed();
  const opj_image_t& image = *d.image;
  const uint32_t w = image.x1 - image.x0, h = image.y1 - image.y0;
  for (uint32_t i = 0; i < image.numcomps; ++i) {
    const opj_image_comp_t& c = image.comps[i];
    // Guards j2kSample: these values are divisors, shift counts and array bounds there. The
    // products require every component to cover the full width and height.
    if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 16 ||
        uint64_t(c.w) * c.dx < w || uint64_t(c.h) * c.dy < h)
      return DecodeStatus::invalidData;
  }
  // Grey (with alpha), RGB or sYCC (with alpha); other colour spaces are
  // refused rather than shown in wrong colours.
  const uint32_t n = image.numcomps;
  const bool colour = n >= 3;
  // Unknown or unspecified colour spaces pass this test; the component count then decides, so
  // three or four components are read as RGB.
  if (image.color_space == OPJ_CLRSPC_CMYK || image.color_space == OPJ_CLRSPC_EYCC ||
      (colour && image.color_space == OPJ_CLRSPC_GRAY) ||
      (!colour && (image.color_space == OPJ_CLRSPC_SRGB || image.color_space == OPJ_CLRSPC_SYCC)))
    return DecodeStatus::invalidData;
  const bool ycc = colour && image.color_space == OPJ_CLRSPC_SYCC;
  // With 2 or 4 components the last one is taken as alpha, hence the index n - 1 below.
  const bool alpha = n == 2 || n == 4;
  Pixels pixels;
  pixels.width = w;
  pixels.height = h;
  pixels.argb.resize(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t r, g, b;
      if (!colour) {
        r = g = b = j2kSample(image.comps[0], x, y);
      } else if (ycc) {
        const double Y = j2kSample(image.comps[0], x, y), cb = double(j2kSample(image.comps[1], x, y)) - 128,
                     cr = double(j2kSample(image.comps[2], x, y)) - 128;
        r = clamp255(Y + 1.402 * cr);
        g = clamp255(Y - 0.344136 * cb - 0.714136 * cr);
        b = clamp255(Y + 1.772 * cb);
      } else {
        r = j2kSample(image.comps[0], x, y);
        g = j2kSample(image.comps[1], x, y);
        b = j2kSample(image.comps[2], x, y);
      }
      const uint32_t a = alpha ? j2kSample(image.comps[n - 1], x, y) : 255;
      pixels.argb[size_t(y) * w + x] = argb(a, r, g, b);
    }
  out = std::move(pixels);
  return DecodeStatus::ok;
}

DecodeStatus decodeBMP(std::span<const uint8_t> bytes, Pixels& out) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::bmp) return DecodeStatus::unknownType;
  const size_t size = bytes.size();
  const uint8_t* d = bytes.data();
  // The 14-byte file header and the shortest picture header, 12 bytes; the fields read next lie
  // within them.
  if (size < 14 + 12) return DecodeStatus::truncated;
  const uint32_t dataOffset = le32(d + 10);
  const uint32_t headerSize = le32(d + 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    return DecodeStatus::invalidData;
  if (14 + uint64_t(headerSize) > size) return DecodeStatus::truncated;
  const uint8_t* h = d + 14;
  int64_t width, height;
  uint32_t bpp, compression = 0, colorsUsed = 0;
  // The 12-byte header has 16-bit sizes and neither a compression nor a colour count field, so
  // those two keep their 0. The longer headers share one layout for the fields read here.
  if (headerSize == 12) {
    width = le16(h + 4);
    height = int16_t(le16(h + 6));
    bpp = le16(h + 10);
  } else {
    width = int32_t(le32(h + 4));
    height = int32_t(le32(h + 8));
    bpp = le16(h + 14);
    compression = le32(h + 16);
    colorsUsed = le32(h + 32);
  }
  // A negative height marks rows stored from the top down; otherwise the first stored row is the
  // bottom one.
  const bool topDown = height < 0;
  if (height == INT32_MIN) return DecodeStatus::invalidData;
  if (topDown) height = -height;
  if (width <= 0 || !imageSizeAllowed(uint64_t(width), uint64_t(height))) return DecodeStatus::invalidData;
  // Uncompressed rows, or 16- and 32-bit pixels with channel masks; the
  // run-length forms are not read.
  if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32))) return DecodeStatus::invalidData;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return DecodeStatus::invalidData;

  // Channel masks: in the header from version 3 on, else right after it.
  Channel r(0x00FF0000), g(0x0000FF00), b(0x000000FF), a(0);
  // Without explicit masks, 16-bit pixels are 5-5-5 with the top bit unused.
  if (bpp == 16) r = Channel(0x7C00), g = Channel(0x03E0), b = Channel(0x001F);
  if (compression == 3) {
    // Both cases give byte 54: a 40-byte header ends there with the masks after it, and the longer
    // headers hold them at that place inside.
    const uint64_t maskAt = headerSize >= 52 ? 14 + 40 : 14 + uint64_t(headerSize);
    if (maskAt + 12 > size) return DecodeStatus::truncated;
    r = Channel(le32(d + maskAt));
    g = Channel(le32(d + maskAt + 4));
    b = Channel(le32(d + maskAt + 8));
  }
  // Only headers of 56 bytes and more have an alpha mask. When a.mask stays 0, the pixel loop
  // makes every pixel opaque.
  if (headerSize >= 56 && (compression == 3 || bpp == 32)) a = Channel(le32(h + 52));
  if (!r.contiguous() || !g.contiguous() || !b.contiguous() || !a.contiguous()) return DecodeStatus::invalidData;

  // The colour table follows the header (and the masks of version 1).
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const uint32_t entry = headerSize == 12 ? 3 : 4;
    const uint64_t tableAt = 14 + uint64_t(headerSize) + (compression == 3 && headerSize == 40 ? 12 : 0);
    const uint64_t maxColors = 1ull << bpp;
    // A count of 0 stands for the full table: 16 entries at 4 bits per pixel.
    const uint64_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    if (count > maxColors) return DecodeStatus::invalidData;
    // The table must end where the pixels begin or earlier. The sums are 64-bit, so large header
    // values do not wrap.
    if (tableAt + count * entry > dataOffset) return DecodeStatus::invalidData;
    if (tableAt + count * entry > size) return DecodeStatus::truncated;
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* p = d + tableAt + i * entry;
      // Entries are stored blue, green, red; the fourth byte of the longer form is not read.
      palette.push_back(argb(255, p[2], p[1], p[0]));
    }
  }

  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes.
  const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
  if (dataOffset < 14 + uint64_t(headerSize)) return DecodeStatus::invalidData;
  // The offset is tested first so that size - dataOffset cannot wrap. Once this passes, every row
  // read below lies within the data, and no pixel memory has been allocated yet.
  if (dataOffset > size || stride * uint64_t(height) > size - dataOffset) return DecodeStatus::truncated;

  Pixels pixels;
  pixels.width = uint32_t(width);
  pixels.height = uint32_t(height);
  pixels.argb.resize(size_t(width) * size_t(height));
  // Tracks whether some pixel has a non-zero alpha; the answer is known only after the last row,
  // so the correction waits until then.
  bool anyAlpha = false;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = d + dataOffset + stride * uint64_t(row);
    const int64_t y = topDown ? row : height - 1 - row;
    uint32_t* dst = pixels.argb.data() + size_t(y) * size_t(width);
    for (int64_t x = 0; x < width; ++x) {
      uint32_t p;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const uint64_t bit = uint64_t(x) * bpp;
          // The leftmost pixel is in the highest bits: at 4 bits per pixel, x = 2 is the high half
          // of byte 1 (shift 4) and x = 3 the low half (shift 0).
          const uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          // An index beyond the table is black, as in most readers.
          p = index < palette.size() ? palette[index] : argb(255, 0, 0, 0);
          break;
        }
        case 16: {
          const uint32_t v = le16(src + x * 2);
          p = argb(a.mask ? a.value(v) : 255, r.value(v), g.value(v), b.value(v));
          break;
        }
        case 24: p = argb(255, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
        default: {
          const uint32_t v = le32(src + x * 4);
          p = argb(a.mask ? a.value(v) : 255, r.value(v), g.value(v), b.value(v));
          break;
        }
      }
      if (p >> 24) anyAlpha = true;
      dst[x] = p;
    }
  }
  // An alpha channel that is zero everywhere is an unused one.
  if (a.mask && !anyAlpha)
    for (uint32_t& p : pixels.argb) p |= 0xFF000000u;
  out = std::move(pixels);
  return DecodeStatus::ok;
}

}  // namespace graphics
