// libFuzzer target for the font reader: any bytes give NULL or a font
// whose Type 42 subset of its first glyphs is made or refused, never a
// crash.
#include <cstdint>

#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, size, nullptr);
  CGFontRef font = CGFontCreateWithDataProvider(provider);
  CGDataProviderRelease(provider);
  if (!font) return 0;
  CGGlyph glyphs[4];
  size_t count = 0;
  for (size_t g = 1; g < CGFontGetNumberOfGlyphs(font) && count < 4; ++g) glyphs[count++] = CGGlyph(g);
  CFDataRef program =
      CGFontCreatePostScriptSubset(font, CFSTR("Fuzz"), kCGFontPostScriptFormatType42, glyphs, count, nullptr);
  if (program) CFRelease(program);
  CGFontRelease(font);
  return 0;
}
