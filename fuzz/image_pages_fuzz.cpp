// libFuzzer target for the readers of pictures that hold several images (a
// TIFF's pages, a GIF's frames): any bytes give a count, and each of the
// first images counted decodes within the size limits or fails with no
// pixels, never a crash.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/GraphicsImpl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::span<const uint8_t> data(bytes, size);
  const size_t count = graphics::imageCount(data);
  for (size_t i = 0; i < std::min<size_t>(count, 4); ++i) {
    graphics::Pixels pixels;
    if (graphics::decodeImage(data, pixels, i) != graphics::DecodeStatus::ok) {
      if (!pixels.argb.empty()) std::abort();
      continue;
    }
    if (pixels.width == 0 || pixels.height == 0 || pixels.width > graphics::kMaxImageSide ||
        pixels.height > graphics::kMaxImageSide || pixels.argb.size() != size_t(pixels.width) * pixels.height)
      std::abort();
  }
  return 0;
}
