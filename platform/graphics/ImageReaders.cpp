// The image readers: PNG (libpng's simplified reader over memory), GIF
// (giflib, record by record, first frame only) and icon families (our own
// reader). Every length and offset of the data is checked before use, and
// pictures larger than kMaxImageSide or kMaxImagePixels are refused before
// any pixel memory is allocated.
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/graphics/DataImpl.h"
#include "platform/graphics/GraphicsImpl.h"

namespace graphics {
namespace {

constexpr uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The JP2 file's signature box, and the start of a bare JPEG 2000
// codestream (SOC and SIZ markers).
constexpr uint8_t kJP2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'};
constexpr uint8_t kJ2KSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};


uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

constexpr uint32_t fourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

// --- GIF -------------------------------------------------------------------

struct GifInput {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

int readGifBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  if (length <= 0) return 0;
  size_t n = std::min<size_t>(size_t(length), in->bytes.size() - in->pos);
  if (n) std::memcpy(buffer, in->bytes.data() + in->pos, n);
  in->pos += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

DecodeStatus gifFailure(GifFileType* gif) {
  return gif->Error == D_GIF_ERR_READ_FAILED ? DecodeStatus::truncated : DecodeStatus::invalidData;
}

// Skips the rest of an extension's sub-blocks.
bool skipExtension(GifFileType* gif, GifByteType* block) {
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// A GIF opened over the bytes; nullptr with the status when it does not
// open or its screen is too large.
std::unique_ptr<GifFileType, GifCloser> openGif(GifInput& input, DecodeStatus& status) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, readGifBytes, &error));
  // The header and screen descriptor take 13 bytes; a shorter file is cut.
  if (!gif) {
    status = error == D_GIF_ERR_READ_FAILED || input.bytes.size() < 13 ? DecodeStatus::truncated
                                                                        : DecodeStatus::invalidData;
    return nullptr;
  }
  if (!imageSizeAllowed(uint32_t(std::max(0, int(gif->SWidth))), uint32_t(std::max(0, int(gif->SHeight))))) {
    status = DecodeStatus::invalidData;
    return nullptr;
  }
  status = DecodeStatus::ok;
  return gif;
}

// One frame's graphic control: its disposal method and transparent index.
struct FrameControl {
  int disposal = 0;
  int transparent = -1;
};

// Reads records up to the next image descriptor (read too), keeping the
// graphic control that precedes it. False at the end of the file (status
// ok) or on an error (status says which).
bool nextFrame(GifFileType* gif, FrameControl& control, DecodeStatus& status) {
  control = FrameControl{};
  status = DecodeStatus::ok;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return status = gifFailure(gif), false;
    if (record == TERMINATE_RECORD_TYPE) return false;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return status = gifFailure(gif), false;
      // Graphic control: block[0] is the block length, then flags
      // (disposal in bits 2 to 4, transparency in bit 0), the delay (2
      // bytes) and the transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        control.disposal = (block[1] >> 2) & 7;
        control.transparent = (block[1] & 1) ? block[4] : -1;
      }
      if (!skipExtension(gif, block)) return status = gifFailure(gif), false;
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return status = gifFailure(gif), false;
    const GifImageDesc& desc = gif->Image;
    if (!imageSizeAllowed(uint32_t(std::max(0, desc.Width)), uint32_t(std::max(0, desc.Height))) || desc.Left < 0 ||
        desc.Top < 0)
      return status = DecodeStatus::invalidData, false;
    return true;
  }
}

}  // namespace

DecodeStatus decodeGIF(std::span<const uint8_t> bytes, Pixels& out, size_t frame) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::gif) return DecodeStatus::unknownType;
  GifInput input{bytes};
  DecodeStatus status = DecodeStatus::ok;
  auto gif = openGif(input, status);
  if (!gif) return status;
  const uint32_t screenW = uint32_t(gif->SWidth), screenH = uint32_t(gif->SHeight);

  // The canvas starts transparent; each frame is drawn over what the
  // frames before it left, then disposed of as it asks: 2 clears its
  // rectangle, 3 restores what was there before it.
  Pixels canvas;
  canvas.width = screenW;
  canvas.height = screenH;
  canvas.argb.assign(size_t(screenW) * screenH, 0);
  std::vector<uint32_t> before;
  FrameControl control;
  for (size_t index = 0;; ++index) {
    if (!nextFrame(gif.get(), control, status)) return status == DecodeStatus::ok ? DecodeStatus::invalidData : status;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return DecodeStatus::invalidData;
    if (control.disposal == 3) before = canvas.argb;
    std::vector<GifPixelType> line(size_t(desc.Width));
    auto putRow = [&](int row) {
      const int64_t y = int64_t(desc.Top) + row;
      if (y >= int64_t(screenH)) return;
      for (int x = 0; x < desc.Width; ++x) {
        const int64_t px = int64_t(desc.Left) + x;
        const int i = line[size_t(x)];
        if (px >= int64_t(screenW) || i == control.transparent || i >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[i];
        canvas.argb[size_t(y) * screenW + size_t(px)] =
            0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | uint32_t(c.Blue);
      }
    };
    if (desc.Interlace) {
      static const int start[4] = {0, 4, 2, 1};
      static const int step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = start[pass]; row < desc.Height; row += step[pass]) {
          if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return gifFailure(gif.get());
          putRow(row);
        }
    } else {
      for (int row = 0; row < desc.Height; ++row) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return gifFailure(gif.get());
        putRow(row);
      }
    }
    if (index == frame) {
      out = std::move(canvas);
      return DecodeStatus::ok;
    }
    if (control.disposal == 2) {
      for (int64_t y = desc.Top; y < int64_t(desc.Top) + desc.Height && y < int64_t(screenH); ++y)
        for (int64_t x = desc.Left; x < int64_t(desc.Left) + desc.Width && x < int64_t(screenW); ++x)
          canvas.argb[size_t(y) * screenW + size_t(x)] = 0;
    } else if (control.disposal == 3) {
      canvas.argb = std::move(before);
    }
  }
}

size_t gifFrameCount(std::span<const uint8_t> bytes) {
  if (sniff(bytes) != ImageKind::gif) return 0;
  GifInput input{bytes};
  DecodeStatus status = DecodeStatus::ok;
  auto gif = openGif(input, status);
  if (!gif) return 0;
  size_t frames = 0;
  FrameControl control;
  while (nextFrame(gif.get(), control, status)) {
    // The frame's compressed data is skipped block by block.
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) break;
    while (block)
      if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return frames;
    ++frames;
  }
  return frames;
}

// --- PNG ---------------------------------------------------------------------

namespace {

// libpng reports errors through png_error, which must not return: the
// handler jumps back to the reader with the reason kept.
struct PngInput {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
  bool ranOut = false;
};

void pngRead(png_structp png, png_bytep buffer, size_t length) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (length > in->bytes.size() - in->pos) {
    in->ranOut = true;
    png_error(png, "read beyond end of data");
  }
  std::memcpy(buffer, in->bytes.data() + in->pos, length);
  in->pos += length;
}
[[noreturn]] void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarn(png_structp, png_const_charp) {}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The part of decoding that may jump back: kept free of objects with
// destructors, as longjmp skips them (the rows are the caller's).
DecodeStatus runPng(PngReader& r, PngInput& in, Pixels& pixels, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(r.png))) return in.ranOut ? DecodeStatus::truncated : DecodeStatus::invalidData;
  png_set_read_fn(r.png, &in, pngRead);
  // Sizes are checked here, before any pixel memory is allocated.
  png_set_user_limits(r.png, kMaxImageSide, kMaxImageSide);
  png_read_info(r.png, r.info);
  const png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
  if (!imageSizeAllowed(w, h)) return DecodeStatus::invalidData;
  // Every layout becomes 8-bit BGRA words (0xAARRGGBB in native order):
  // 16-bit samples are rescaled to 8 bits and nothing else (no gamma or
  // colour conversion), palettes and low bit depths expanded, grey made
  // RGB, transparency made alpha, opaque pixels given alpha 255.
  png_set_scale_16(r.png);
  png_set_packing(r.png);
  png_set_expand(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
#if !(defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
  png_set_bgr(r.png);
#else
  png_set_swap_alpha(r.png);
#endif
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != size_t(w) * 4) return DecodeStatus::invalidData;
  pixels.width = w;
  pixels.height = h;
  pixels.argb.assign(size_t(w) * h, 0);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.argb.data() + size_t(y) * w);
  png_read_image(r.png, rows.data());
  png_read_end(r.png, nullptr);
  return DecodeStatus::ok;
}

}  // namespace

DecodeStatus decodePNG(std::span<const uint8_t> bytes, Pixels& out) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::png) return DecodeStatus::unknownType;
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
  if (!r.png) return DecodeStatus::invalidData;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return DecodeStatus::invalidData;
  PngInput in{bytes};
  Pixels pixels;
  std::vector<png_bytep> rows;
  const DecodeStatus status = runPng(r, in, pixels, rows);
  if (status == DecodeStatus::ok) out = std::move(pixels);
  return status;
}

// --- Icon families ---------------------------------------------------------

namespace {

struct ClassicKind {
  uint32_t rgbType;
  uint32_t maskType;
  uint32_t side;
};
constexpr ClassicKind kClassicKinds[] = {
    {fourCC("is32"), fourCC("s8mk"), 16},
    {fourCC("il32"), fourCC("l8mk"), 32},
    {fourCC("ih32"), fourCC("h8mk"), 48},
    {fourCC("it32"), fourCC("t8mk"), 128},
};
constexpr uint32_t kPNGMemberTypes[] = {fourCC("icp4"), fourCC("icp5"), fourCC("icp6"), fourCC("ic07"),
                                        fourCC("ic08"), fourCC("ic09"), fourCC("ic10"), fourCC("ic11"),
                                        fourCC("ic12"), fourCC("ic13"), fourCC("ic14")};

// Unpacks the classic 24-bit member: either raw 4-byte pixels (the first
// byte unused) or the packed form, three planes (red, green, blue) of
// side*side bytes each, where a control byte below 0x80 is followed by
// control + 1 literal bytes and any other control byte by one byte repeated
// control - 125 times. false when the data does not make exactly the
// expected number of bytes.
bool unpackClassic(std::span<const uint8_t> data, uint32_t side, std::vector<uint32_t>& argb) {
  const size_t count = size_t(side) * side;
  argb.assign(count, 0xFF000000u);
  if (data.size() == count * 4) {
    for (size_t i = 0; i < count; ++i)
      argb[i] = 0xFF000000u | (uint32_t(data[i * 4 + 1]) << 16) | (uint32_t(data[i * 4 + 2]) << 8) |
                uint32_t(data[i * 4 + 3]);
    return true;
  }
  std::vector<uint8_t> planes;
  planes.reserve(count * 3);
  size_t pos = 0;
  while (planes.size() < count * 3) {
    if (pos >= data.size()) return false;
    const uint8_t control = data[pos++];
    if (control < 0x80) {
      const size_t n = size_t(control) + 1;
      if (pos + n > data.size() || planes.size() + n > count * 3) return false;
      planes.insert(planes.end(), data.begin() + long(pos), data.begin() + long(pos + n));
      pos += n;
    } else {
      const size_t n = size_t(control) - 125;
      if (pos >= data.size() || planes.size() + n > count * 3) return false;
      planes.insert(planes.end(), n, data[pos++]);
    }
  }
  for (size_t i = 0; i < count; ++i)
    argb[i] = 0xFF000000u | (uint32_t(planes[i]) << 16) | (uint32_t(planes[count + i]) << 8) |
              uint32_t(planes[2 * count + i]);
  return true;
}

struct Member {
  uint32_t type;
  std::span<const uint8_t> data;
};

}  // namespace

DecodeStatus readIconFamily(std::span<const uint8_t> bytes, std::vector<IconMember>& members) {
  members.clear();
  if (sniff(bytes) != ImageKind::icns) return DecodeStatus::unknownType;
  const uint32_t total = be32(bytes.data() + 4);
  if (total < 8) return DecodeStatus::invalidData;
  if (total > bytes.size()) return DecodeStatus::truncated;
  std::vector<Member> parts;
  for (size_t pos = 8; pos < total;) {
    if (total - pos < 8) return DecodeStatus::invalidData;
    const uint32_t type = be32(bytes.data() + pos);
    const uint32_t length = be32(bytes.data() + pos + 4);
    if (length < 8 || length > total - pos) return DecodeStatus::invalidData;
    parts.push_back({type, bytes.subspan(pos + 8, length - 8)});
    pos += length;
  }
  auto find = [&](uint32_t type) -> const Member* {
    for (const Member& m : parts)
      if (m.type == type) return &m;
    return nullptr;
  };
  // All members together stay within the pixel limit of one picture.
  uint64_t kept = 0;
  auto add = [&](Pixels&& pixels) {
    const uint32_t side = std::max(pixels.width, pixels.height);
    for (const IconMember& m : members)
      if (m.side == side) return;  // the first member of a size serves
    const uint64_t count = uint64_t(pixels.width) * pixels.height;
    if (kept + count > kMaxImagePixels) return;
    kept += count;
    members.push_back({side, std::move(pixels)});
  };
  for (const Member& m : parts) {
    if (std::find(std::begin(kPNGMemberTypes), std::end(kPNGMemberTypes), m.type) == std::end(kPNGMemberTypes))
      continue;
    Pixels pixels;
    if (decodePNG(m.data, pixels) == DecodeStatus::ok) add(std::move(pixels));
  }
  for (const ClassicKind& kind : kClassicKinds) {
    const Member* rgb = find(kind.rgbType);
    if (!rgb) continue;
    std::span<const uint8_t> data = rgb->data;
    // The 128-pixel member starts with four zero bytes.
    if (kind.rgbType == fourCC("it32") && data.size() >= 4 && be32(data.data()) == 0) data = data.subspan(4);
    Pixels pixels;
    pixels.width = pixels.height = kind.side;
    if (!unpackClassic(data, kind.side, pixels.argb)) continue;
    const size_t count = size_t(kind.side) * kind.side;
    if (const Member* mask = find(kind.maskType); mask && mask->data.size() >= count)
      for (size_t i = 0; i < count; ++i) pixels.argb[i] = (pixels.argb[i] & 0x00FFFFFFu) | (uint32_t(mask->data[i]) << 24);
    add(std::move(pixels));
  }
  std::sort(members.begin(), members.end(), [](const IconMember& a, const IconMember& b) { return a.side < b.side; });
  return DecodeStatus::ok;
}

DecodeStatus decodeICNS(std::span<const uint8_t> bytes, Pixels& out) {
  out = Pixels{};
  std::vector<IconMember> members;
  DecodeStatus status = readIconFamily(bytes, members);
  if (status != DecodeStatus::ok) return status;
  if (members.empty()) return DecodeStatus::invalidData;
  out = std::move(members.back().pixels);
  return DecodeStatus::ok;
}

// --- Common ----------------------------------------------------------------

ImageKind sniff(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPNGSignature, 8) == 0) return ImageKind::png;
  if (bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0))
    return ImageKind::gif;
  if (bytes.size() >= 8 && be32(bytes.data()) == fourCC("icns")) return ImageKind::icns;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageKind::jpeg;
  if (bytes.size() >= 4 && (std::memcmp(bytes.data(), "II*\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0*", 4) == 0))
    return ImageKind::tiff;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageKind::bmp;
  if ((bytes.size() >= 12 && std::memcmp(bytes.data(), kJP2Signature, 12) == 0) ||
      (bytes.size() >= 4 && std::memcmp(bytes.data(), kJ2KSignature, 4) == 0))
    return ImageKind::jpeg2000;
  // A PICT file: 512 bytes for the application, the picture's size and
  // frame (10 bytes), then the version opcode (version 2: 0x0011 0x02FF;
  // version 1: 0x11 0x01).
  if (bytes.size() >= 526 && ((bytes[522] == 0x00 && bytes[523] == 0x11 && bytes[524] == 0x02 && bytes[525] == 0xFF) ||
                              (bytes[522] == 0x11 && bytes[523] == 0x01)))
    return ImageKind::pict;
  return ImageKind::unknown;
}

DecodeStatus decodeImage(std::span<const uint8_t> bytes, Pixels& out, size_t index) {
  out = Pixels{};
  const ImageKind kind = sniff(bytes);
  if (index > 0 && kind != ImageKind::gif && kind != ImageKind::tiff) return DecodeStatus::invalidData;
  switch (kind) {
    case ImageKind::png: return decodePNG(bytes, out);
    case ImageKind::gif: return decodeGIF(bytes, out, index);
    case ImageKind::icns: return decodeICNS(bytes, out);
    case ImageKind::jpeg: return decodeJPEG(bytes, out);
    case ImageKind::tiff: return decodeTIFF(bytes, out, index);
    case ImageKind::bmp: return decodeBMP(bytes, out);
    case ImageKind::jpeg2000: return decodeJPEG2000(bytes, out);
    case ImageKind::pict: return DecodeStatus::unsupported;
    case ImageKind::unknown: break;
  }
  return DecodeStatus::unknownType;
}

size_t imageCount(std::span<const uint8_t> bytes) {
  switch (sniff(bytes)) {
    case ImageKind::gif: return gifFrameCount(bytes);
    case ImageKind::tiff: return tiffPageCount(bytes);
    case ImageKind::unknown: return 0;
    default: return 1;
  }
}

void reportUnsupported(std::span<const uint8_t> bytes, const std::string& where) {
  if (sniff(bytes) == ImageKind::pict)
    std::fprintf(stderr,
                 "graphics: %s is a PICT picture, which cannot be read here; save it as PNG, TIFF or JPEG instead\n",
                 where.c_str());
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  if (path.empty()) return false;
  // Opened without blocking, so that a FIFO or a device answers at once
  // instead of waiting for a writer; only regular files are read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > kMaxProvidedBytes)
    return false;
  out.resize(size_t(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // A file that shrank while read is taken as far as it went; one that grew
  // is taken at the size it had.
  out.resize(done);
  return true;
}

std::string pathOfURL(CFURLRef url) {
  if (!url) return {};
  std::vector<UInt8> buffer(4096);
  if (!CFURLGetFileSystemRepresentation(url, true, buffer.data(), CFIndex(buffer.size()))) return {};
  return std::string(reinterpret_cast<const char*>(buffer.data()));
}

}  // namespace graphics
