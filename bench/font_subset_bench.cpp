// The font subset a text watermark takes to the printer, for a text of 40
// glyphs in DejaVu Sans: the drawing layer's CGFontCreatePostScriptSubset
// (HarfBuzz's subsetter, the subset read back and written as a Type 42
// program), the watermark embedding's whole call (the font looked up by
// its PostScript name, then the same subset), and beside them their floor,
// HarfBuzz subsetting the same glyphs alone.
#include <benchmark/benchmark.h>
#include <hb-subset.h>

#include <string>
#include <vector>

#include "panels/watermark/FontEmbedding.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace {

const std::string kText = "CONFIDENTIAL - Draft copy, not for print";  // 40 characters

struct Font {
  ATSFontRef ref = kInvalidFont;
  CGFontRef font = nullptr;
  hb_face_t* face = nullptr;
  std::vector<CGGlyph> glyphs;
  Font() {
    ref = ATSFontFindFromPostScriptName(CFSTR("DejaVuSans"), kATSOptionFlagsDefault);
    font = CGFontCreateWithPlatformFont(&ref);
    FSSpec file{};
    FMGetFontContainer(FMGetFontFromATSFontRef(ref), &file);
    hb_blob_t* blob = hb_blob_create_from_file(file.path);
    face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_font_t* hb = hb_font_create(face);
    for (unsigned char c : kText) {
      hb_codepoint_t g = 0;
      hb_font_get_nominal_glyph(hb, c, &g);
      glyphs.push_back(CGGlyph(g));
    }
    hb_font_destroy(hb);
  }
};

const Font& font() {
  static const Font f;
  return f;
}

void BM_CGFontCreatePostScriptSubset(benchmark::State& state) {
  const Font& f = font();
  if (!f.font) return state.SkipWithError("DejaVuSans is not installed");
  CGGlyph encoding[256] = {0};
  for (size_t i = 0; i < f.glyphs.size(); ++i) encoding[i] = f.glyphs[i];
  for (auto _ : state) {
    CFDataRef program = CGFontCreatePostScriptSubset(f.font, CFSTR("VK-DejaVuSans-VK"), kCGFontPostScriptFormatType42,
                                                     f.glyphs.data(), f.glyphs.size(), encoding);
    benchmark::DoNotOptimize(program);
    CFRelease(program);
  }
}
BENCHMARK(BM_CGFontCreatePostScriptSubset)->Unit(benchmark::kMicrosecond);

void BM_CreateWatermarkFontProgram(benchmark::State& state) {
  const Font& f = font();
  if (!f.font) return state.SkipWithError("DejaVuSans is not installed");
  const std::vector<UInt16> glyphs(f.glyphs.begin(), f.glyphs.end());
  for (auto _ : state) {
    CFStringRef name = nullptr;
    CFDataRef program = CreateWatermarkFontProgram(CFSTR("DejaVuSans"), glyphs, {}, &name);
    benchmark::DoNotOptimize(program);
    CFRelease(program);
    CFRelease(name);
  }
}
BENCHMARK(BM_CreateWatermarkFontProgram)->Unit(benchmark::kMicrosecond);

// The floor: HarfBuzz's subsetter alone, glyph identifiers kept.
void BM_HarfBuzzSubsetAlone(benchmark::State& state) {
  const Font& f = font();
  if (!f.face) return state.SkipWithError("DejaVuSans is not installed");
  for (auto _ : state) {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    hb_set_t* set = hb_subset_input_glyph_set(input);
    hb_set_add(set, 0);
    for (CGGlyph g : f.glyphs) hb_set_add(set, g);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_face_t* subset = hb_subset_or_fail(f.face, input);
    hb_blob_t* blob = hb_face_reference_blob(subset);
    benchmark::DoNotOptimize(hb_blob_get_length(blob));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    hb_subset_input_destroy(input);
  }
}
BENCHMARK(BM_HarfBuzzSubsetAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
