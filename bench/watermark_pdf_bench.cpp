// The watermark preview: a one-page PDF (white page, text at 45 degrees,
// 25% alpha) rendered through the CG and text calls into memory and read
// back into a preview-sized bitmap, as the panel does on every change;
// beside it the same page drawn by the same calls straight into the bitmap,
// which is what the PDF round trip costs against.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/graphics.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/GraphicsImpl.h"

namespace {

constexpr double kPageW = 612, kPageH = 792;
constexpr int kPreviewW = 153, kPreviewH = 198;
const std::u16string kText = u"CONFIDENTIAL";

struct Text {
  Text() {
    ATSUCreateStyle(&style);
    const graphics::fonts::Font* font = graphics::fonts::fontByPostScriptName("ArialMT");
    ATSUFontID id = font ? font->id : 0;
    Fixed size = X2Fix(72);
    ATSURGBAlphaColor color{0, 0, 1, 1};
    ATSUAttributeTag tags[] = {kATSUSizeTag, kATSURGBAlphaColorTag, kATSUFontTag};
    ByteCount sizes[] = {sizeof size, sizeof color, sizeof id};
    ATSUAttributeValuePtr values[] = {&size, &color, &id};
    ATSUSetAttributes(style, id ? 3 : 2, tags, sizes, values);
    ATSUCreateTextLayout(&layout);
    ATSUSetTextPointerLocation(layout, reinterpret_cast<const UniChar*>(kText.data()), 0, kText.size(), kText.size());
    ATSUSetRunStyle(layout, style, 0, kText.size());
    Fixed angle = X2Fix(45);
    ATSUAttributeTag tag = kATSULineRotationTag;
    ByteCount size4 = sizeof angle;
    ATSUAttributeValuePtr value = &angle;
    ATSUSetLineControls(layout, 0, 1, &tag, &size4, &value);
  }
  ~Text() {
    ATSUDisposeTextLayout(layout);
    ATSUDisposeStyle(style);
  }
  // The watermark's page: white, then the text centred at 25% alpha.
  void drawPage(CGContextRef c) {
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, kPageW, kPageH));
    CGContextSetAlpha(c, 0.25);
    ATSUAttributeTag tag = kATSUCGContextTag;
    ByteCount size = sizeof c;
    ATSUAttributeValuePtr value = &c;
    ATSUSetLayoutControls(layout, 1, &tag, &size, &value);
    Rect r{};
    ATSUMeasureTextImage(layout, 0, kATSUToTextEnd, 0, 0, &r);
    ATSUDrawText(layout, 0, kATSUToTextEnd, X2Fix(kPageW / 2 - (r.left + r.right) / 2),
                 X2Fix(kPageH / 2 + (r.top + r.bottom) / 2));
  }
  ATSUStyle style = nullptr;
  ATSUTextLayout layout = nullptr;
};

void BM_PDFRenderAndReadBack(benchmark::State& state) {
  Text text;
  CGContextRef preview = graphics::createImageContext(kPreviewW, kPreviewH);
  const CGRect page = CGRectMake(0, 0, kPageW, kPageH);
  size_t bytes = 0;
  for (auto _ : state) {
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data);
    CGContextRef pdf = CGPDFContextCreate(consumer, &page, nullptr);
    CGContextBeginPage(pdf, &page);
    text.drawPage(pdf);
    CGContextEndPage(pdf);
    CGContextRelease(pdf);
    CGDataConsumerRelease(consumer);
    bytes = size_t(CFDataGetLength(data));

    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
    CGPDFPageRef first = CGPDFDocumentGetPage(doc, 1);
    CGContextSaveGState(preview);
    CGContextConcatCTM(preview, CGPDFPageGetDrawingTransform(first, kCGPDFMediaBox,
                                                             CGRectMake(0, 0, kPreviewW, kPreviewH), 0, true));
    CGContextDrawPDFPage(preview, first);
    CGContextRestoreGState(preview);
    CGPDFDocumentRelease(doc);
    CGDataProviderRelease(provider);
    CFRelease(data);
    benchmark::DoNotOptimize(graphics::contextPixel(preview, kPreviewW / 2, kPreviewH / 2));
  }
  state.counters["pdf_bytes"] = double(bytes);
  CGContextRelease(preview);
}
BENCHMARK(BM_PDFRenderAndReadBack)->Unit(benchmark::kMillisecond);

void BM_DirectIntoPreview(benchmark::State& state) {
  Text text;
  CGContextRef preview = graphics::createImageContext(kPreviewW, kPreviewH);
  for (auto _ : state) {
    CGContextSaveGState(preview);
    CGContextScaleCTM(preview, kPreviewW / kPageW, kPreviewH / kPageH);
    text.drawPage(preview);
    CGContextRestoreGState(preview);
    benchmark::DoNotOptimize(graphics::contextPixel(preview, kPreviewW / 2, kPreviewH / 2));
  }
  CGContextRelease(preview);
}
BENCHMARK(BM_DirectIntoPreview)->Unit(benchmark::kMillisecond);

}  // namespace
