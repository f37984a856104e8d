// libFuzzer target for the PNG reader: any bytes give a picture within the
// size limits, or a failure status with no pixels, never a crash. A picture
// is also made into an image and drawn, scaled, into a small context.
//
// gif_fuzz.cpp and icns_fuzz.cpp run the same checks on the other readers:
// they name theirs in IMAGE_FUZZ_READER and include this file.
#include <cstdint>
#include <cstdlib>

#include "platform/graphics.h"
#include "platform/graphics/GraphicsImpl.h"

#ifndef IMAGE_FUZZ_READER
#define IMAGE_FUZZ_READER decodePNG
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  graphics::Pixels pixels;
  const bool ok = graphics::IMAGE_FUZZ_READER({bytes, size}, pixels) == graphics::DecodeStatus::ok;
  if (!ok) {
    if (!pixels.argb.empty()) std::abort();
    return 0;
  }
  if (pixels.width == 0 || pixels.height == 0 || pixels.width > graphics::kMaxImageSide ||
      pixels.height > graphics::kMaxImageSide || pixels.argb.size() != size_t(pixels.width) * pixels.height)
    std::abort();
  CGImageRef image = graphics::createImage(pixels);
  CGContextRef context = graphics::createImageContext(8, 8);
  CGContextDrawImage(context, CGRectMake(0, 0, 8, 8), image);
  CGContextRelease(context);
  CGImageRelease(image);
  return 0;
}
