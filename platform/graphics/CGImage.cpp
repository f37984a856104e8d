// Images, colour spaces and image sources.
#include <cstring>
#include <functional>

#include "platform/graphics/DataImpl.h"
#include "platform/graphics/GraphicsImpl.h"

namespace {

// Turns encoded image bytes into cairo surfaces wrapped in reference-counted images, and serves
// them singly or through an image source. Bytes from a file, a CFData or a provider are decoded to
// plain ARGB pixels, which are premultiplied into a surface that the new image owns. A source
// decodes its first image at once and records how that went; later images are decoded from its
// kept bytes on request. The colour spaces stand apart and carry just a component count.
CFTypeID imageTypeID() {
  static CFTypeID id = cf::registerType("CGImage");
  return id;
}
CFTypeID colorSpaceTypeID() {
  static CFTypeID id = cf::registerType("CGColorSpace");
  return id;
}
CFTypeID sourceTypeID() {
  static CFTypeID id = cf::registerType("CGImageSource");
  return id;
}

using graphics::releaseRef;
using graphics::retainRef;

}  // namespace

struct CGColorSpace final : cf::Object {
  explicit CGColorSpace(size_t n) : cf::Object(colorSpaceTypeID()), components(n) {}
  std::string describe() const override { return components == 1 ? "<CGColorSpace DeviceGray>" : "<CGColorSpace DeviceRGB>"; }
  size_t components;
};

// A source keeps its bytes, so that images after the first (a TIFF's
// pages, a GIF's frames) are decoded when asked for; the first is decoded
// when the source is made.
struct CGImageSource final : cf::Object {
  CGImageSource() : cf::Object(sourceTypeID()) {}
  CGImageSourceStatus status = kCGImageStatusUnknownType;
  // Filled only when count exceeds 1; a single image is answered from the image field and needs no
  // bytes.
  std::vector<uint8_t> bytes;
  size_t count = 0;
  cf::Ref<CGImage> image;
};

// The size is read from the member because s is empty after the move, so the class must declare
// surface before width and height. The surface must not be null.
CGImage::CGImage(graphics::SurfacePtr s)
    : cf::Object(imageTypeID()),
      surface(std::move(s)),
      width(size_t(cairo_image_surface_get_width(surface.get()))),
      height(size_t(cairo_image_surface_get_height(surface.get()))) {}

std::string CGImage::describe() const {
  return "<CGImage " + std::to_string(width) + " x " + std::to_string(height) + ">";
}

namespace graphics {

// Takes pixels with straight alpha, as 0xAARRGGBB, and gives the premultiplied form cairo's ARGB32
// needs. Null for an empty size, a pixel count that does not match it, or a surface cairo cannot
// make.
SurfacePtr surfaceFromPixels(const Pixels& pixels) {
  if (pixels.width == 0 || pixels.height == 0 || pixels.argb.size() != size_t(pixels.width) * pixels.height)
    return nullptr;
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pixels.width), int(pixels.height)));
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked for.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* base = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (uint32_t y = 0; y < pixels.height; ++y) {
    // Rows of the surface are stride bytes apart, which may be more than width * 4, while the
    // source pixels are packed.
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(stride));
    for (uint32_t x = 0; x < pixels.width; ++x) {
      const uint32_t p = pixels.argb[size_t(y) * pixels.width + x];
      const uint32_t a = p >> 24;
      // Rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255
      // leaves the colour as it was and alpha 0 makes it 0.
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
  }
  // Tells cairo that the pixels changed behind its back, so that it drops anything cached from
  // them.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// Undoes the premultiplication for one pixel. A point outside the surface, or a surface that is
// not an image, reads as 0, the same as a fully transparent pixel.
uint32_t pixelAt(cairo_surface_t* surface, int x, int y) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  cairo_surface_flush(surface);
  const unsigned char* base = cairo_image_surface_get_data(surface);
  if (!base) return 0;
  uint32_t p;
  std::memcpy(&p, base + size_t(y) * size_t(cairo_image_surface_get_stride(surface)) + size_t(x) * 4, 4);
  // The top byte of this format is undefined, so the pixel is made opaque and needs no division.
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) return p | 0xFF000000u;
  const uint32_t a = p >> 24;
  // Also keeps the division below from dividing by zero.
  if (a == 0) return 0;
  // Precision lost to premultiplying does not come back: 200 at alpha 128 was stored as 100 and
  // reads as (25500 + 64) / 128 = 199. The cap covers a colour larger than its alpha.
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

CGImageRef createImage(const Pixels& pixels) {
  SurfacePtr surface = surfaceFromPixels(pixels);
  if (!surface) return nullptr;
  return std::make_unique<CGImage>(std::move(surface)).release();
}

// Serves as the type check of the image getters too. The surface still belongs to the image.
cairo_surface_t* imageSurface(CGImageRef image) {
  return cf::isType(image, imageTypeID()) ? image->surface.get() : nullptr;
}

}  // namespace graphics

namespace {

// A recognised but unsupported format is reported like an unknown one; invalid data leaves the
// switch for the final return.
CGImageSourceStatus statusOf(graphics::DecodeStatus status) {
  switch (status) {
    case graphics::DecodeStatus::ok: return kCGImageStatusComplete;
    case graphics::DecodeStatus::unknownType:
    case graphics::DecodeStatus::unsupported: return kCGImageStatusUnknownType;
    case graphics::DecodeStatus::truncated: return kCGImageStatusUnexpectedEOF;
    case graphics::DecodeStatus::invalidData: break;
  }
  return kCGImageStatusInvalidData;
}

// Returns a source even when decoding fails, so the caller learns the reason from its status; the
// count then stays 0.
CGImageSourceRef makeSource(std::span<const uint8_t> bytes) {
  auto source = std::make_unique<CGImageSource>();
  graphics::Pixels pixels;
  const graphics::DecodeStatus decoded = graphics::decodeImage(bytes, pixels);
  source->status = statusOf(decoded);
  if (decoded == graphics::DecodeStatus::unsupported) graphics::reportUnsupported(bytes, "the image source's data");
  if (decoded == graphics::DecodeStatus::ok) {
    source->image = cf::Ref<CGImage>::adopt(graphics::createImage(pixels));
    // The pixels decoded but no surface could be made, so the status must not stay complete.
    if (!source->image) source->status = kCGImageStatusInvalidData;
  }
  if (source->image) {
    // One image has already been decoded, so the count is at least 1 whatever the counter answers.
    source->count = std::max<size_t>(1, graphics::imageCount(bytes));
    // The bytes belong to the caller and may go after this call, so a source with more images
    // needs a copy.
    if (source->count > 1) source->bytes.assign(bytes.begin(), bytes.end());
  }
  return source.release();
}

}  // namespace

extern "C" {

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) { return std::make_unique<CGColorSpace>(3).release(); }
CGColorSpaceRef CGColorSpaceCreateDeviceGray(void) { return std::make_unique<CGColorSpace>(1).release(); }
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) { return retainRef(space); }
void CGColorSpaceRelease(CGColorSpaceRef space) { releaseRef(space); }
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) {
  return cf::isType(space, colorSpaceTypeID()) ? space->components : 0;
}

CFTypeID CGImageGetTypeID(void) { return imageTypeID(); }

// Accepts PNG data only; the decode array and rendering intent have no effect.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* /*decode*/,
                                            bool shouldInterpolate, CGColorRenderingIntent /*intent*/) {
  std::vector<uint8_t> scratch;
  std::span<const uint8_t> bytes;
  if (!graphics::providerBytes(source, scratch, bytes)) return nullptr;
  graphics::Pixels pixels;
  if (graphics::decodePNG(bytes, pixels) != graphics::DecodeStatus::ok) return nullptr;
  CGImageRef image = graphics::createImage(pixels);
  if (image) image->interpolate = shouldInterpolate;
  return image;
}

CGImageRef CGImageRetain(CGImageRef image) { return retainRef(image); }
void CGImageRelease(CGImageRef image) { releaseRef(image); }
size_t CGImageGetWidth(CGImageRef image) { return graphics::imageSurface(image) ? image->width : 0; }
size_t CGImageGetHeight(CGImageRef image) { return graphics::imageSurface(image) ? image->height : 0; }
// These constants match the ARGB32 surfaces that surfaceFromPixels makes: four components of 8
// bits.
size_t CGImageGetBitsPerComponent(CGImageRef image) { return graphics::imageSurface(image) ? 8 : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef image) { return graphics::imageSurface(image) ? 32 : 0; }
size_t CGImageGetBytesPerRow(CGImageRef image) {
  cairo_surface_t* s = graphics::imageSurface(image);
  return s ? size_t(cairo_image_surface_get_stride(s)) : 0;
}
bool CGImageGetShouldInterpolate(CGImageRef image) { return graphics::imageSurface(image) && image->interpolate; }

CFTypeID CGImageSourceGetTypeID(void) { return sourceTypeID(); }

CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef /*options*/) {
  std::vector<uint8_t> bytes;
  // An unreadable file gives no source at all, unlike readable bytes that fail to decode.
  if (!graphics::readFile(graphics::pathOfURL(url), bytes)) return nullptr;
  return makeSource(bytes);
}

CGImageSourceRef CGImageSourceCreateWithData(CFDataRef data, CFDictionaryRef /*options*/) {
  if (!data) return nullptr;
  return makeSource({CFDataGetBytePtr(data), size_t(CFDataGetLength(data))});
}

CGImageSourceRef CGImageSourceCreateWithDataProvider(CGDataProviderRef provider, CFDictionaryRef /*options*/) {
  std::vector<uint8_t> scratch;
  std::span<const uint8_t> bytes;
  if (!graphics::providerBytes(provider, scratch, bytes)) return nullptr;
  return makeSource(bytes);
}

CGImageSourceStatus CGImageSourceGetStatus(CGImageSourceRef source) {
  return cf::isType(source, sourceTypeID()) ? source->status : kCGImageStatusInvalidData;
}

size_t CGImageSourceGetCount(CGImageSourceRef source) {
  return cf::isType(source, sourceTypeID()) && source->image ? source->count : 0;
}

// Index 0 hands out another reference to the shared first image; a higher index makes a new image
// on each call. With a count of 3, index 3 is refused.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef /*options*/) {
  if (!cf::isType(source, sourceTypeID()) || !source->image || index >= source->count) return nullptr;
  if (index == 0) return retainRef(source->image.get());
  graphics::Pixels pixels;
  // An index above 0 gets here only when count exceeds 1, the case in which makeSource kept the
  // bytes. A failure here leaves the source's status unchanged.
  if (graphics::decodeImage(source->bytes, pixels, index) != graphics::DecodeStatus::ok) return nullptr;
  return graphics::createImage(pixels);
}

}  // extern "C"
