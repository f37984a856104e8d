// Rendering a picture and encoding it: PNG through cairo, GIF through
// giflib with one fixed palette, icon families by our own writer (PNG
// members 'icp4', 'icp5' and 'ic07').
#include <cairo.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>

#include "tools/artwork/Draw.h"

namespace artwork {
namespace {

// cairo_surface_destroy gives up one reference, the one the create call returned, so a Surface
// owns its picture and releases it on early returns too, as when icnsBytes stops at a failed
// member.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Surface renderSurface(const Artwork& art, int w, int h) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(s.get());
  // Text is rendered the same whatever the machine's font configuration
  // says about hinting and antialiasing, so the pictures are reproducible.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  // The context takes its own copy of the options, so they can be destroyed straight afterwards.
  // They must be set before drawRecipe, since text already drawn would not change.
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  // Recipes are written for the picture's own size; other sizes (icon
  // members) scale the drawing.
  cairo_scale(cr, double(w) / art.width, double(h) / art.height);
  // The recipe gets the picture's own size, not w and h, because the scale above already maps one
  // to the other. For a 128-unit icon drawn at 16 pixels the factor is 0.125, so a point at 64
  // lands on pixel 8.
  drawRecipe(cr, art.width, art.height, art.recipe);
  cairo_destroy(cr);
  // Drawing still pending must reach the memory before straightPixels reads it directly.
  cairo_surface_flush(s.get());
  return s;
}

// Returns w * h pixels as 0xAARRGGBB, row after row without padding. Cairo stores colours
// multiplied by alpha; here that is divided out again.
std::vector<uint32_t> straightPixels(cairo_surface_t* s) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      // A row may be longer than w * 4 bytes, so it is found through the stride. Copying four
      // bytes into a native integer puts alpha in the top byte on any byte order.
      std::memcpy(&p, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      const uint32_t a = p >> 24;
      // A fully transparent pixel carries no colour, and dividing by its alpha would be a division
      // by zero.
      if (a == 0) {
        out[size_t(y) * size_t(w) + size_t(x)] = 0;
        continue;
      }
      // Adding a / 2 rounds to the nearest value: with a = 128 a stored 64 gives (16320 + 64) /
      // 128 = 128. The cap keeps a result above 255 from spilling into the next channel.
      auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
      out[size_t(y) * size_t(w) + size_t(x)] =
          (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
    }
  return out;
}

// Cairo hands over the PNG in pieces, so each call appends to the vector that pngBytes passed as
// closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

std::vector<uint8_t> pngBytes(cairo_surface_t* s) {
  std::vector<uint8_t> out;
  // A failed write may leave part of a PNG behind; clearing it makes an empty result mean failure
  // for icnsBytes and writeAll.
  if (cairo_surface_write_to_png_stream(s, appendBytes, &out) != CAIRO_STATUS_SUCCESS) out.clear();
  return out;
}

// The GIF palette: index 0 is transparent, then every named colour exactly,
// then a colour cube and grays for the antialiased edges between them.
struct Palette {
  std::vector<Rgb> colours;
  // The table ends with exactly 256 entries, which gifBytes relies on when it copies them by
  // index. Named colours go in first, so the cube and the grays get only the room that is left.
  Palette() {
    colours.push_back({255, 255, 255});
    for (const Rgb& c : namedColours())
      if (colours.size() < 256) colours.push_back(c);
    // Red and blue take the five levels 0, 63, 127, 191 and 255; green takes six, in steps of 51.
    for (int r = 0; r < 5; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 5; ++b)
          if (colours.size() < 256) colours.push_back({uint8_t(r * 255 / 4), uint8_t(g * 51), uint8_t(b * 255 / 4)});
    // Wrapping at 256 shifts the grays on each pass: 16, 40 and so on to 232, then 0, 24 and on to
    // 240, then 8.
    for (int v = 16; colours.size() < 256; v = (v + 24) % 256) colours.push_back({uint8_t(v), uint8_t(v), uint8_t(v)});
  }
  // Ignores alpha and scans from index 1, so an opaque pixel can't become the transparent entry.
  // The cache spares repeated scans for a colour already met.
  int nearest(uint32_t argb, std::unordered_map<uint32_t, int>& cache) const {
    const uint32_t rgb = argb & 0xFFFFFF;
    if (auto it = cache.find(rgb); it != cache.end()) return it->second;
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    int best = 1;
    long bestDistance = -1;
    for (size_t i = 1; i < colours.size(); ++i) {
      const long dr = r - colours[i].r, dg = g - colours[i].g, db = b - colours[i].b;
      const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      // A negative distance means nothing has been compared yet. Ties keep the lower index. Being
      // 10 off costs 400 in green, 300 in red and 200 in blue.
      if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = int(i);
    }
    cache.emplace(rgb, best);
    return best;
  }
};

struct GifOutput {
  std::vector<uint8_t> bytes;
};

// giflib compares the returned count with the length it asked for, so anything smaller would count
// as a write error.
int writeGifBytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<GifOutput*>(gif->UserData);
  out->bytes.insert(out->bytes.end(), data, data + length);
  return length;
}

std::vector<uint8_t> gifBytes(const std::vector<uint32_t>& pixels, int w, int h) {
  static const Palette palette;
  std::unordered_map<uint32_t, int> cache;
  std::vector<GifPixelType> indices(pixels.size());
  // GIF pixels are either transparent or opaque: alpha below 128 becomes index 0, and the rest
  // lose their partial alpha and are matched by colour alone.
  for (size_t i = 0; i < pixels.size(); ++i)
    indices[i] = GifPixelType((pixels[i] >> 24) < 128 ? 0 : palette.nearest(pixels[i], cache));

  GifOutput out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, writeGifBytes, &error);
  if (!gif) return {};
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, nullptr), GifFreeMapObject);
  bool ok = map != nullptr;
  if (ok) {
    for (size_t i = 0; i < 256; ++i)
      map->Colors[i] = {palette.colours[i].r, palette.colours[i].g, palette.colours[i].b};
    // Selects GIF89a, which the transparency extension needs. It must precede the screen
    // descriptor, because the file header is written with it.
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.get()) == GIF_OK;
  }
  if (ok) {
    // The control block applies to the image that follows, so it has to be written before the
    // image descriptor.
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = 0;
    gcb.TransparentColor = 0;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
  }
  if (ok) ok = EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(w), w) == GIF_OK;
  // Closing also frees the handle, so it runs after a failed step as well. It writes the trailer,
  // so the bytes are complete only from here on.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) return {};
  return std::move(out.bytes);
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The array reference takes four characters and their terminator. The first goes into the highest
// byte, so putBE32 writes the code in reading order.
uint32_t fourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// Draws the recipe anew for each side instead of shrinking one picture. One member that fails to
// encode makes the whole family fail.
std::vector<uint8_t> icnsBytes(const Artwork& art) {
  struct Member {
    uint32_t type;
    int side;
  };
  const Member members[] = {{fourCC("icp4"), 16}, {fourCC("icp5"), 32}, {fourCC("ic07"), 128}};
  std::vector<uint8_t> body;
  for (const Member& m : members) {
    Surface s = renderSurface(art, m.side, m.side);
    const std::vector<uint8_t> png = pngBytes(s.get());
    if (png.empty()) return {};
    putBE32(body, m.type);
    // The length counts the type and length fields themselves: a PNG of 500 bytes is recorded as
    // 508. The family header below counts its own 8 bytes the same way.
    putBE32(body, uint32_t(png.size() + 8));
    body.insert(body.end(), png.begin(), png.end());
  }
  std::vector<uint8_t> out;
  putBE32(out, fourCC("icns"));
  putBE32(out, uint32_t(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

std::vector<uint32_t> render(const Artwork& art, int width, int height) {
  Surface s = renderSurface(art, width, height);
  return straightPixels(s.get());
}

std::vector<uint8_t> encode(const Artwork& art) {
  switch (art.format) {
    case Format::png: {
      Surface s = renderSurface(art, art.width, art.height);
      return pngBytes(s.get());
    }
    case Format::gif: return gifBytes(render(art, art.width, art.height), art.width, art.height);
    case Format::icns: return icnsBytes(art);
  }
  return {};
}

// Stops at the first failure with the reason in error; pictures already renamed into place stay
// there.
bool writeAll(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = dir + ": " + ec.message();
    return false;
  }
  for (const Artwork& art : table()) {
    const std::vector<uint8_t> bytes = encode(art);
    if (bytes.empty()) {
      error = art.name + ": could not be encoded";
      return false;
    }
    const std::filesystem::path target = std::filesystem::path(dir) / art.name;
    // The temporary file sits in the target's own directory, so the rename stays within one file
    // system and replaces the old picture in one step. The process id keeps parallel runs from
    // sharing a temporary file.
    const std::filesystem::path temp =
        std::filesystem::path(dir) / ("." + art.name + ".tmp" + std::to_string(::getpid()));
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      // Closing before the check lets a failure while flushing the last bytes show up in the
      // stream state.
      out.close();
      if (!out) {
        error = temp.string() + ": " + std::strerror(errno);
        std::filesystem::remove(temp, ec);
        return false;
      }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      // The message is composed first because the remove below overwrites ec.
      error = target.string() + ": " + ec.message();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  return true;
}

}  // namespace artwork
