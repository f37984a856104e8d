// PDF contexts over cairo's PDF surface, written through a data consumer.
#include <cairo-pdf.h>

#include <cmath>
#include <cstdio>

#include "platform/graphics/CGPDFContext.h"
#include "platform/graphics/ContextImpl.h"

namespace {

// Turns drawing into PDF bytes: cairo's PDF surface streams its output through a callback into a
// data consumer that the context keeps alive. A context is created once, then takes begin and end
// page calls in turn, and finally a close that flushes the rest of the document. Page and close
// calls look the context up through pdfContext, so they do nothing once it is closed. The
// saved-state vector and cairo's own save stack must move in step, and each page runs one level
// above the base entry of both.
constexpr double kMaxPageSide = 14400;  // what a PDF page may measure, in points

// A short write becomes a cairo error that sticks to the surface, which is how CGPDFContextClose
// learns of it later.
cairo_status_t writeToConsumer(void* closure, const unsigned char* data, unsigned int length) {
  return graphics::consumerWrite(static_cast<CGDataConsumerRef>(closure), data, length) ? CAIRO_STATUS_SUCCESS
                                                                                      : CAIRO_STATUS_WRITE_ERROR;
}

// Expects a standardized box, since a negative width or height is refused here: (100, 100, -50,
// -50) passes only after becoming (50, 50, 50, 50).
bool validBox(const CGRect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height) && r.size.width > 0 && r.size.height > 0 && r.size.width <= kMaxPageSide &&
         r.size.height <= kMaxPageSide && std::fabs(r.origin.x) <= 1e6 && std::fabs(r.origin.y) <= 1e6;
}

CGContext* pdfContext(CGContextRef c) {
  CGContext* x = graphics::asContext(c);
  return x && x->pdf && !x->closed ? x : nullptr;
}

// Back to the page's base state: open layers ended, saved states dropped.
void unwindPage(CGContext* x) {
  while (!x->layers.empty()) CGContextEndTransparencyLayer(x);
  // The front entry has no cairo_save beneath it, so stopping at one keeps saves and restores
  // paired.
  while (x->states.size() > 1) {
    cairo_restore(x->cr.get());
    x->states.pop_back();
  }
}

}  // namespace

extern "C" {

CGContextRef CGPDFContextCreate(CGDataConsumerRef consumer, const CGRect* mediaBox, CFDictionaryRef /*auxiliaryInfo*/) {
  if (!graphics::isConsumer(consumer)) return nullptr;
  const CGRect box = mediaBox ? CGRectStandardize(*mediaBox) : CGRectMake(0, 0, 612, 792);
  if (!validBox(box)) return nullptr;
  graphics::SurfacePtr surface(
      cairo_pdf_surface_create_for_stream(writeToConsumer, consumer, box.size.width, box.size.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  auto c = std::make_unique<CGContext>(surface.get(), box.size.height);
  // cairo holds the consumer only as a raw closure pointer, so the context needs its own reference
  // for as long as the surface can write.
  c->consumer = cf::Ref<CGDataConsumer>::retain(consumer);
  if (cairo_status(c->cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  c->pdf = true;
  c->mediaBox = box;
  c->setBase(box.size.height, box.origin.x, box.origin.y);
  return c.release();
}

CGContextRef CGPDFContextCreateWithURL(CFURLRef url, const CGRect* mediaBox, CFDictionaryRef auxiliaryInfo) {
  cf::Ref<CGDataConsumer> consumer = cf::Ref<CGDataConsumer>::adopt(CGDataConsumerCreateWithURL(url));
  return consumer ? CGPDFContextCreate(consumer.get(), mediaBox, auxiliaryInfo) : nullptr;
}

void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox) {
  CGContext* x = pdfContext(c);
  if (!x) return;
  if (x->inPage) CGContextEndPage(c);
  CGRect box = mediaBox ? CGRectStandardize(*mediaBox) : x->mediaBox;
  if (!validBox(box)) box = x->mediaBox;
  unwindPage(x);
  // The size must be set before anything is drawn on the new page.
  cairo_pdf_surface_set_size(x->surface.get(), box.size.width, box.size.height);
  x->states.front() = graphics::DrawState{};
  // Saved before setBase, so that ending the page also undoes its matrix, clip and line width.
  cairo_save(x->cr.get());
  x->states.push_back(graphics::DrawState{});
  x->setBase(box.size.height, box.origin.x, box.origin.y);
  // cairo would otherwise start with a width of 2.
  cairo_set_line_width(x->cr.get(), 1.0);
  x->inPage = true;
}

void CGContextEndPage(CGContextRef c) {
  CGContext* x = pdfContext(c);
  if (!x || !x->inPage) return;
  unwindPage(x);
  cairo_show_page(x->cr.get());
  x->inPage = false;
}

void CGPDFContextBeginPage(CGContextRef c, CFDictionaryRef /*pageInfo*/) { CGContextBeginPage(c, nullptr); }
void CGPDFContextEndPage(CGContextRef c) { CGContextEndPage(c); }

void CGPDFContextClose(CGContextRef c) {
  CGContext* x = pdfContext(c);
  if (!x) return;
  CGContextEndPage(c);
  // Finishing writes the remaining bytes, so the status is read only afterwards.
  cairo_surface_finish(x->surface.get());
  if (cairo_surface_status(x->surface.get()) != CAIRO_STATUS_SUCCESS)
    std::fprintf(stderr, "graphics: the PDF document could not be written: %s\n",
                 cairo_status_to_string(cairo_surface_status(x->surface.get())));
  x->closed = true;
}

}  // extern "C"
