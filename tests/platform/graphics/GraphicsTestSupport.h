// Helpers of the graphics tests: a temporary folder, and generators that
// write small PNG, GIF and icon-family files made here from known pixels.
#pragma once

#include <cairo.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics/GraphicsImpl.h"

namespace gtest_graphics {

using Bytes = std::vector<uint8_t>;
// A pixel as 0xAARRGGBB (straight alpha) for (x, y), y from the top.
using PixelFn = std::function<uint32_t(int x, int y)>;

inline constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                          kBlack = 0xFF000000;

// A folder under the system's temporary directory, removed afterwards; HOME
// and XDG_CONFIG_HOME point into it while the test runs.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "graphics-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string write(const std::string& name, const Bytes& bytes) const {
    std::string p = path(name);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }
  std::string dir_;
};

inline FSSpec specFor(const std::string& path) {
  FSSpec spec{};
  std::strncpy(spec.path, path.c_str(), sizeof spec.path - 1);
  return spec;
}

inline CFURLRef urlFor(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                 CFIndex(path.size()), false);
}

// PNG through cairo's writer.
inline Bytes makePNG(int width, int height, const PixelFn& pixel) {
  graphics::Pixels p;
  p.width = uint32_t(width);
  p.height = uint32_t(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.argb.push_back(pixel(x, y));
  graphics::SurfacePtr s = graphics::surfaceFromPixels(p);
  Bytes out;
  cairo_surface_write_to_png_stream(
      s.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* o = static_cast<Bytes*>(closure);
        o->insert(o->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

inline Bytes solidPNG(int width, int height, uint32_t argb) {
  return makePNG(width, height, [argb](int, int) { return argb; });
}

// A giflib encoder writing into out: a width x height screen whose colour
// map is the palette (RGB words, padded to a power of two). The caller
// closes it with EGifCloseFile.
inline GifFileType* openGifWriter(Bytes& out, int width, int height, const std::vector<uint32_t>& palette) {
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int length) {
        auto* o = static_cast<Bytes*>(g->UserData);
        o->insert(o->end(), data, data + length);
        return length;
      },
      &error);
  int colors = 2;
  while (colors < int(palette.size())) colors *= 2;
  std::vector<GifColorType> entries(size_t(colors), GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.size(); ++i)
    entries[i] = GifColorType{GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};
  ColorMapObject* map = GifMakeMapObject(colors, entries.data());
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);  // copies the map
  GifFreeMapObject(map);
  return gif;
}

// GIF through giflib's encoder: indices into palette (RGB words), row by
// row; transparent is the transparent index or -1.
inline Bytes makeGIF(int width, int height, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices,
                     int transparent = -1, bool interlace = false) {
  Bytes out;
  int error = 0;
  GifFileType* gif = openGifWriter(out, width, height, palette);
  if (transparent >= 0) {
    GifByteType gce[4] = {1, 0, 0, GifByteType(transparent)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  }
  EGifPutImageDesc(gif, 0, 0, width, height, interlace, nullptr);
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  auto put = [&](int y) {
    for (int x = 0; x < width; ++x) row[size_t(x)] = indices[size_t(y * width + x)];
    EGifPutLine(gif, row.data(), width);
  };
  if (interlace) {
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < height; y += step[pass]) put(y);
  } else {
    for (int y = 0; y < height; ++y) put(y);
  }
  EGifCloseFile(gif, &error);
  return out;
}

inline void putBE32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

struct IcnsMember {
  uint32_t type;
  Bytes data;
};

inline Bytes makeICNS(const std::vector<IcnsMember>& members) {
  Bytes out;
  putBE32(out, 'icns');
  putBE32(out, 0);
  for (const IcnsMember& m : members) {
    putBE32(out, m.type);
    putBE32(out, uint32_t(m.data.size() + 8));
    out.insert(out.end(), m.data.begin(), m.data.end());
  }
  const uint32_t total = uint32_t(out.size());
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(total >> (24 - 8 * i));
  return out;
}

// The packed form of a classic 24-bit member: the red, green and blue
// planes, each cut into runs (of 3 or more equal bytes) and literals.
inline Bytes packClassic(int side, const PixelFn& pixel) {
  Bytes planes;
  for (int shift : {16, 8, 0})
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) planes.push_back(uint8_t(pixel(x, y) >> shift));
  Bytes out;
  const size_t plane = size_t(side) * size_t(side);
  for (size_t p = 0; p < 3; ++p) {
    size_t i = p * plane, end = (p + 1) * plane;
    while (i < end) {
      size_t run = 1;
      while (i + run < end && run < 130 && planes[i + run] == planes[i]) ++run;
      if (run >= 3) {
        out.push_back(uint8_t(run + 125));
        out.push_back(planes[i]);
        i += run;
      } else {
        size_t lit = 0;
        while (i + lit < end && lit < 128 &&
               !(i + lit + 2 < end && planes[i + lit] == planes[i + lit + 1] && planes[i + lit] == planes[i + lit + 2]))
          ++lit;
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), planes.begin() + long(i), planes.begin() + long(i + lit));
        i += lit;
      }
    }
  }
  return out;
}

inline Bytes classicMask(int side, const PixelFn& pixel) {
  Bytes out;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) out.push_back(uint8_t(pixel(x, y) >> 24));
  return out;
}

// The pixel of an image at (x, y), y from the top, straight alpha.
inline uint32_t imagePixel(CGImageRef image, int x, int y) {
  return graphics::pixelAt(graphics::imageSurface(image), x, y);
}

// The test name of a table row: its name with every other character than
// letters and digits made '_'.
template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

// Owning holders for the tests' CF results.
struct CFDeleter {
  void operator()(const void* p) const {
    if (p) CFRelease(p);
  }
};
template <typename T>
using Owned = std::unique_ptr<std::remove_pointer_t<T>, CFDeleter>;

}  // namespace gtest_graphics
