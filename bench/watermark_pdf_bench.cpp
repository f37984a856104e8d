// The watermark preview: a one-page PDF (white page, text at 45 degrees,
// 25% alpha) rendered through the CG and text calls into memory and read
// back into a preview-sized bitmap, as the panel does on every change;
// beside it the same page drawn by the same calls straight into the bitmap,
// which is what the PDF round trip costs against. Then the product's own
// path for a text watermark: renderWatermark into the preview buffer, and
// the preview draw (the buffer's page read back and drawn into the preview),
// each beside cairo drawing the same text (into a PDF stream, and into a
// preview-sized image).
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "panels/watermark/WatermarkDrawing.h"

#include "platform/graphics.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/GraphicsImpl.h"

namespace {

// The preview is an exact quarter of the page on both sides (612 / 4 = 153, 792 / 4 = 198), so one
// factor of 0.25 fits width and height without distortion.
constexpr double kPageW = 612, kPageH = 792;
constexpr int kPreviewW = 153, kPreviewH = 198;
const std::u16string kText = u"CONFIDENTIAL";

// Builds the style and the rotated layout once, so the timed loops that share it pay for drawing
// and not for setup. The layout is given a pointer into kText, which has static storage and so
// outlives every Text.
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
    // The font tag stands last so that a count of 2 drops it: when ArialMT is not registered, id
    // is 0 and the style keeps its default font.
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
    // The layout refers to the style through its run, so it goes first.
    ATSUDisposeTextLayout(layout);
    ATSUDisposeStyle(style);
  }
  // The watermark's page: white, then the text centred at 25% alpha.
  void drawPage(CGContextRef c) {
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, kPageW, kPageH));
    // Set after the white fill, which must stay opaque to cover the previous picture. The alpha
    // stays on the context, so a caller that draws into the same context again has to restore its
    // state in between.
    CGContextSetAlpha(c, 0.25);
    ATSUAttributeTag tag = kATSUCGContextTag;
    ByteCount size = sizeof c;
    ATSUAttributeValuePtr value = &c;
    // The layout is told its context on each call, before measuring and drawing, because the PDF
    // loop makes a new context every time and releases the old one.
    ATSUSetLayoutControls(layout, 1, &tag, &size, &value);
    Rect r{};
    ATSUMeasureTextImage(layout, 0, kATSUToTextEnd, 0, 0, &r);
    // The measured Rect counts y downwards while the page counts it upwards, hence minus for x and
    // plus for y. With left -10 and right 400 the x origin is 306 - 195 = 111; with top -200 and
    // bottom 40 the y origin is 396 - 80 = 316, and the middle of the text falls on 396.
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
    // Releasing the context finishes the PDF, so the length is taken, and the data read back, only
    // after this.
    CGContextRelease(pdf);
    CGDataConsumerRelease(consumer);
    bytes = size_t(CFDataGetLength(data));

    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
    // Pages count from 1, and the page belongs to the document, so it is not released here.
    CGPDFPageRef first = CGPDFDocumentGetPage(doc, 1);
    // The transform multiplies into the current one. Without the save and restore the second pass
    // would draw at 0.25 * 0.25 of the page size.
    CGContextSaveGState(preview);
    CGContextConcatCTM(preview, CGPDFPageGetDrawingTransform(first, kCGPDFMediaBox,
                                                             CGRectMake(0, 0, kPreviewW, kPreviewH), 0, true));
    CGContextDrawPDFPage(preview, first);
    CGContextRestoreGState(preview);
    CGPDFDocumentRelease(doc);
    CGDataProviderRelease(provider);
    CFRelease(data);
    // Reading the centre pixel (76, 99) uses the result of the drawing inside the timed loop.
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
    // The page sizes are doubles, so both quotients are 0.25; an integer division would give 0.
    CGContextScaleCTM(preview, kPreviewW / kPageW, kPreviewH / kPageH);
    text.drawPage(preview);
    CGContextRestoreGState(preview);
    benchmark::DoNotOptimize(graphics::contextPixel(preview, kPreviewW / 2, kPreviewH / 2));
  }
  CGContextRelease(preview);
}
BENCHMARK(BM_DirectIntoPreview)->Unit(benchmark::kMillisecond);

_WatermarkData textWatermark() {
  _WatermarkData r;
  r.kind = kWatermarkKindText;
  r.text = "CONFIDENTIAL";
  r.fontName = "ArialMT";
  r.fontSize = 72;
  r.angle = 45;
  r.density = 25;
  r.scale = 100;
  const float blue[4] = {0, 0, 1, 1};
  // Both colours get the same opaque blue that Text uses, to keep the two paths comparable.
  for (int i = 0; i < 4; ++i) r.wellColor[i] = r.fontColor[i] = blue[i];
  r.pageWidth = kPageW;
  r.pageHeight = kPageH;
  return r;
}

void BM_RenderWatermark(benchmark::State& state) {
  _WatermarkPreview preview;
  CreateWatermarkPreview(&preview);
  _WatermarkData r = textWatermark();
  for (auto _ : state) benchmark::DoNotOptimize(renderWatermark(&preview, &r));
  // Read before the preview is disposed of, since the writer is part of it.
  state.counters["pdf_bytes"] = double(preview.writer.position);
  DisposeWatermarkPreview(&preview);
}
BENCHMARK(BM_RenderWatermark)->Unit(benchmark::kMillisecond);

void BM_PreviewDraw(benchmark::State& state) {
  _WatermarkPreview preview;
  CreateWatermarkPreview(&preview);
  _WatermarkData r = textWatermark();
  // Rendered once outside the loop: the draw needs a page in the buffer, and only the draw is to
  // be timed.
  renderWatermark(&preview, &r);
  CGContextRef bitmap = graphics::createImageContext(kPreviewW, kPreviewH);
  for (auto _ : state) {
    DrawWatermarkPreview(&preview, bitmap, CGRectMake(0, 0, kPreviewW, kPreviewH));
    benchmark::DoNotOptimize(graphics::contextPixel(bitmap, kPreviewW / 2, kPreviewH / 2));
  }
  CGContextRelease(bitmap);
  DisposeWatermarkPreview(&preview);
}
BENCHMARK(BM_PreviewDraw)->Unit(benchmark::kMillisecond);

// The floor: cairo alone drawing the page (white, the text turned 45
// degrees at 25%) on a surface.
void cairoPage(cairo_t* cr, double scale) {
  // Nothing here saves or restores the state, so each call needs a fresh cairo_t; on a reused one
  // the scale, translation and rotation would pile up.
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 72);
  cairo_text_extents_t e;
  cairo_text_extents(cr, "CONFIDENTIAL", &e);
  cairo_translate(cr, kPageW / 2, kPageH / 2);
  // Cairo's y axis points down and positive angles turn clockwise, so the minus sign makes the
  // text rise to the right.
  cairo_rotate(cr, -M_PI / 4);
  // The extents were taken before the turn, so this centres the unrotated ink box on the origin,
  // now the page's centre. With y_bearing -52 and height 54 the baseline goes to 25 and the ink
  // runs from -27 to 27.
  cairo_move_to(cr, -(e.x_bearing + e.width / 2), -(e.y_bearing + e.height / 2));
  cairo_set_source_rgba(cr, 0, 0, 1, 0.25);
  cairo_show_text(cr, "CONFIDENTIAL");
}

void BM_CairoTextIntoPDF(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<unsigned char> out;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
          auto* o = static_cast<std::vector<unsigned char>*>(closure);
          o->insert(o->end(), data, data + length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out, kPageW, kPageH);
    cairo_t* cr = cairo_create(pdf);
    cairoPage(cr, 1);
    cairo_destroy(cr);
    // Finishing sends the rest of the PDF through the callback into out, so the size is right only
    // afterwards.
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
    bytes = out.size();
  }
  state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_CairoTextIntoPDF)->Unit(benchmark::kMillisecond);

void BM_CairoTextIntoPreview(benchmark::State& state) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPreviewW, kPreviewH);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(image);
    cairoPage(cr, kPreviewW / kPageW);
    cairo_destroy(cr);
    // Cairo requires a flush before the image's memory is read directly.
    cairo_surface_flush(image);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(image)[0]);
  }
  cairo_surface_destroy(image);
}
BENCHMARK(BM_CairoTextIntoPreview)->Unit(benchmark::kMillisecond);

}  // namespace
