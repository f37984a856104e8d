// Internal to the platform library: the objects beneath the graphics C
// interface and the hooks the toolkit and the tests use. Not for the
// product's code.
//
// Pixels are cairo image surfaces (ARGB32, premultiplied, native order);
// surfaces and cairo states are owned through the RAII holders below.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/QuickDraw.h"

namespace graphics {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// Limits of every image reader: a larger or wider picture is refused.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

// A decoded picture: straight (not premultiplied) 0xAARRGGBB pixels, rows
// top to bottom.
struct Pixels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> argb;
};

// unsupported: a known kind this system has no reader for (PICT).
enum class DecodeStatus { ok, unknownType, invalidData, truncated, unsupported };
enum class ImageKind { unknown, png, gif, icns, jpeg, tiff, bmp, jpeg2000, pict };

ImageKind sniff(std::span<const uint8_t> bytes);
// Each reader accepts any bytes: malformed data gives a failure status and
// leaves out empty.
// PNG: every bit depth and colour type; 16-bit samples are rescaled to 8
// bits, nothing else is converted.
DecodeStatus decodePNG(std::span<const uint8_t> bytes, Pixels& out);
// GIF: the frame of that index as shown, composed over the frames before it
// by their disposal methods.
DecodeStatus decodeGIF(std::span<const uint8_t> bytes, Pixels& out, size_t frame = 0);
// The largest member of an icon family that decodes.
DecodeStatus decodeICNS(std::span<const uint8_t> bytes, Pixels& out);
// JPEG (baseline and progressive; grey, RGB or CMYK), TIFF (its first
// image, any layout libtiff's RGBA reader takes) and BMP (uncompressed, or
// 16 and 32 bits with channel masks; 1 to 32 bits a pixel).
DecodeStatus decodeJPEG(std::span<const uint8_t> bytes, Pixels& out);
DecodeStatus decodeTIFF(std::span<const uint8_t> bytes, Pixels& out, size_t page = 0);
DecodeStatus decodeBMP(std::span<const uint8_t> bytes, Pixels& out);
// JPEG 2000 (OpenJPEG), as a JP2 file or a bare codestream: grey, RGB or
// sYCC, with or without alpha, any precision up to 16 bits, subsampled
// components stretched to the image's grid.
DecodeStatus decodeJPEG2000(std::span<const uint8_t> bytes, Pixels& out);
// Any of them, by the data's signature: the image of that index (a TIFF's
// page, a GIF's frame; 0 for the others). A PICT answers unsupported.
DecodeStatus decodeImage(std::span<const uint8_t> bytes, Pixels& out, size_t index = 0);
// How many images the data holds: a TIFF's pages, a GIF's frames (as far
// as their structure reads), 1 for the other kinds; 0 for unknown data.
size_t imageCount(std::span<const uint8_t> bytes);
size_t gifFrameCount(std::span<const uint8_t> bytes);
size_t tiffPageCount(std::span<const uint8_t> bytes);
// The line on standard error that says why a picture of a known kind
// cannot be read (a PICT), naming where it came from.
void reportUnsupported(std::span<const uint8_t> bytes, const std::string& where);
// Whether a picture of that size may be decoded (within kMaxImageSide and
// kMaxImagePixels, and not empty).
bool imageSizeAllowed(uint64_t width, uint64_t height);

// Reads a whole regular file; false when it cannot be read, is not a
// regular file (a FIFO, a device, a folder) or exceeds 256 MB.
bool readFile(const std::string& path, std::vector<uint8_t>& out);
// The POSIX path of a file URL; empty for anything else.
std::string pathOfURL(CFURLRef url);

// An icon family's members: one entry per drawable member size.
struct IconMember {
  uint32_t side = 0;  // width and height in pixels
  Pixels pixels;
};
// Every member of the family that decodes, smallest first. unknownType when
// the data is not an icon family, invalidData when its structure is broken.
DecodeStatus readIconFamily(std::span<const uint8_t> bytes, std::vector<IconMember>& members);

// Surfaces.
SurfacePtr surfaceFromPixels(const Pixels& pixels);
// The unpremultiplied 0xAARRGGBB pixel at (x, y), y counted from the top
// row; 0 outside the surface.
uint32_t pixelAt(cairo_surface_t* surface, int x, int y);

// A drawing context over a surface: height is the surface's, so that the
// context's device space has y up. The context keeps the surface alive.
CGContextRef createContextForSurface(cairo_surface_t* surface);
// A context over a new, transparent width x height image surface.
CGContextRef createImageContext(int width, int height);
cairo_surface_t* contextSurface(CGContextRef c);
// The unpremultiplied pixel of a context's surface at (x, y), y from the top.
uint32_t contextPixel(CGContextRef c, int x, int y);

// Ports. The ports belong to the area above that makes them (the toolkit:
// one per window). That owner installs the provider, which answers a live
// port's size in pixels and false for a port that is not (or no longer)
// live; until it is installed no port is live. A port's pixels are made on
// first use, white, and follow its size.
using PortExtentProc = bool (*)(CGrafPtr port, int* width, int* height);
void setPortExtentProvider(PortExtentProc provider);
// The port's pixels; NULL for a port that is not live.
cairo_surface_t* portSurface(CGrafPtr port);
// The owner calls this when a port goes (a window is disposed), so that
// nothing of it outlives it (the current port is cleared when it was this
// one).
void forgetPort(CGrafPtr port);
// The port's pixel at (h, v) in QuickDraw coordinates, unpremultiplied.
uint32_t portPixel(CGrafPtr port, int h, int v);
// Writes the surface as a PNG file; on failure answers false and sets
// *error (the file is then not left half-written).
bool writePNG(cairo_surface_t* surface, const std::string& path, std::string* error);

}  // namespace graphics

// The image object: one surface, never changed after it is made.
struct CGImage final : cf::Object {
  explicit CGImage(graphics::SurfacePtr s);
  std::string describe() const override;
  graphics::SurfacePtr surface;
  size_t width;
  size_t height;
  bool interpolate = true;
};

namespace graphics {
// Answers a new image (the caller's reference) of the pixels; NULL for an
// empty picture.
CGImageRef createImage(const Pixels& pixels);
// The image's surface, or NULL for NULL or something that is no image.
cairo_surface_t* imageSurface(CGImageRef image);
}  // namespace graphics

namespace graphics {
// The Retain and Release calls of the area's CF types, which accept NULL.
template <typename T>
T* retainRef(T* ref) {
  if (ref) CFRetain(ref);
  return ref;
}
template <typename T>
void releaseRef(T* ref) {
  if (ref) CFRelease(ref);
}
}  // namespace graphics
