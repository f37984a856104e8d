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

#include "platform/graphics/DataImpl.h"
#include "platform/graphics/GraphicsImpl.h"

namespace graphics {
namespace {

constexpr uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};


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

}  // namespace

DecodeStatus decodeGIF(std::span<const uint8_t> bytes, Pixels& out) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::gif) return DecodeStatus::unknownType;
  GifInput input{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, readGifBytes, &error));
  // The header and screen descriptor take 13 bytes; a shorter file is cut.
  if (!gif)
    return error == D_GIF_ERR_READ_FAILED || bytes.size() < 13 ? DecodeStatus::truncated : DecodeStatus::invalidData;
  const uint32_t screenW = uint32_t(std::max(0, int(gif->SWidth)));
  const uint32_t screenH = uint32_t(std::max(0, int(gif->SHeight)));
  if (!imageSizeAllowed(screenW, screenH)) return DecodeStatus::invalidData;

  int transparent = -1;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return gifFailure(gif.get());
    if (record == TERMINATE_RECORD_TYPE) return DecodeStatus::invalidData;  // no picture at all
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gifFailure(gif.get());
      // Graphic control: block[0] is the block length, then flags, delay
      // (2 bytes) and the transparent index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
      if (!skipExtension(gif.get(), block)) return gifFailure(gif.get());
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gifFailure(gif.get());
    const GifImageDesc& desc = gif->Image;
    if (!imageSizeAllowed(uint32_t(std::max(0, desc.Width)), uint32_t(std::max(0, desc.Height))) || desc.Left < 0 ||
        desc.Top < 0)
      return DecodeStatus::invalidData;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) return DecodeStatus::invalidData;

    Pixels pixels;
    pixels.width = screenW;
    pixels.height = screenH;
    pixels.argb.assign(size_t(screenW) * screenH, 0);
    std::vector<GifPixelType> line(size_t(desc.Width));
    auto putRow = [&](int row) {
      const int64_t y = int64_t(desc.Top) + row;
      if (y >= int64_t(screenH)) return;
      for (int x = 0; x < desc.Width; ++x) {
        const int64_t px = int64_t(desc.Left) + x;
        const int index = line[size_t(x)];
        if (px >= int64_t(screenW) || index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        pixels.argb[size_t(y) * screenW + size_t(px)] =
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
    out = std::move(pixels);
    return DecodeStatus::ok;
  }
}

// --- PNG -------------------------------------------------------------------

namespace {

// Whether libpng stopped because the data ran out (its reader over memory
// says "read beyond end of data"), not because the data is wrong.
bool pngDataEnded(const png_image& image) {
  return std::strstr(image.message, "end of data") != nullptr || std::strstr(image.message, "EOF") != nullptr;
}

}  // namespace

DecodeStatus decodePNG(std::span<const uint8_t> bytes, Pixels& out) {
  out = Pixels{};
  if (sniff(bytes) != ImageKind::png) return DecodeStatus::unknownType;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    const bool truncated = pngDataEnded(image);
    png_image_free(&image);
    return truncated ? DecodeStatus::truncated : DecodeStatus::invalidData;
  }
  if (!imageSizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return DecodeStatus::invalidData;
  }
  // Native 32-bit 0xAARRGGBB words.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  image.format = PNG_FORMAT_ARGB;
#else
  image.format = PNG_FORMAT_BGRA;
#endif
  Pixels pixels;
  pixels.width = image.width;
  pixels.height = image.height;
  pixels.argb.assign(size_t(image.width) * image.height, 0);
  const bool done = png_image_finish_read(&image, nullptr, pixels.argb.data(), 0, nullptr) != 0;
  const bool truncated = !done && pngDataEnded(image);
  png_image_free(&image);
  if (!done) return truncated ? DecodeStatus::truncated : DecodeStatus::invalidData;
  out = std::move(pixels);
  return DecodeStatus::ok;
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
  return ImageKind::unknown;
}

DecodeStatus decodeImage(std::span<const uint8_t> bytes, Pixels& out) {
  switch (sniff(bytes)) {
    case ImageKind::png: return decodePNG(bytes, out);
    case ImageKind::gif: return decodeGIF(bytes, out);
    case ImageKind::icns: return decodeICNS(bytes, out);
    case ImageKind::jpeg: return decodeJPEG(bytes, out);
    case ImageKind::tiff: return decodeTIFF(bytes, out);
    case ImageKind::bmp: return decodeBMP(bytes, out);
    case ImageKind::unknown: break;
  }
  out = Pixels{};
  return DecodeStatus::unknownType;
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
