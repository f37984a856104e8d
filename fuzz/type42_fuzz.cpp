// libFuzzer target for the whole-font Type 42 converter of the watermark
// font embedding: any bytes are converted or refused; a refusal appends
// nothing, a conversion writes a complete program, never a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "panels/watermark/FontEmbedding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  CFDataRef font = CFDataCreate(nullptr, bytes, CFIndex(size));
  CFMutableDataRef out = CFDataCreateMutable(nullptr, 0);
  const Boolean converted = convertTTFtoPS42(font, CFSTR("Fuzz-Regular"), out);
  const CFIndex length = CFDataGetLength(out);
  static const char kEnd[] = "FontName currentdict end definefont pop\n";
  const size_t endLength = sizeof kEnd - 1;
  if (!converted && length != 0) std::abort();
  if (converted && (size_t(length) < endLength ||
                    std::memcmp(CFDataGetBytePtr(out) + length - CFIndex(endLength), kEnd, endLength) != 0))
    std::abort();
  CFRelease(out);
  CFRelease(font);
  return 0;
}
