// PDF documents over poppler: poppler-cpp reads the document's structure
// (pages, boxes, rotation) and poppler-glib draws pages with cairo. Both
// parse one copy of the bytes, which the document owns.
//
// Process-wide state: poppler's error callback, set once on first use, so
// that the library's complaints about a malformed document come to standard
// error as lines of ours.
#include <glib.h>
#include <poppler.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/graphics/CGPDFDocument.h"
#include "platform/graphics/ContextImpl.h"

namespace {

// Parses one byte buffer with two poppler front ends and joins the results page by page: boxes and
// rotation are copied out of poppler-cpp, while a poppler-glib page is kept for drawing. Both
// create calls end in createDocument, which builds every page up front or fails as a whole. The
// document holds references to its pages and they point back without one, so its destructor
// detaches them before the parsers and the bytes go. Lookups go through asDocument and asPage,
// which turn a wrong type or a detached page into null. Drawing then maps poppler's display space
// back to the page's user space.
CFTypeID documentTypeID() {
  static CFTypeID id = cf::registerType("CGPDFDocument");
  return id;
}
CFTypeID pageTypeID() {
  static CFTypeID id = cf::registerType("CGPDFPage");
  return id;
}

void popplerMessage(const std::string& message, void*) {
  std::fprintf(stderr, "graphics: PDF: %s\n", message.c_str());
}

void routePopplerMessages() {
  // The initializer of a function-local static runs once, even when several threads arrive
  // together, so later calls cost only a check.
  static const bool once = [] {
    poppler::set_debug_error_function(popplerMessage, nullptr);
    return true;
  }();
  (void)once;
}

struct GObjectDeleter {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};

}  // namespace

struct CGPDFDocument;

// The link to the document is not counted, because the document already holds a reference to the
// page and a second one would keep both alive for ever.
struct CGPDFPage final : cf::Object {
  CGPDFPage(CGPDFDocument* d, size_t n) : cf::Object(pageTypeID()), document(d), number(n) {}
  std::string describe() const override { return "<CGPDFPage " + std::to_string(number) + ">"; }
  // Cleared by the document when it goes.
  CGPDFDocument* document;
  size_t number;
  // Indexed by the CGPDFBox values, 0 to 4.
  CGRect boxes[5]{};
  int rotation = 0;
  std::unique_ptr<PopplerPage, GObjectDeleter> rendered;
};

struct CGPDFDocument final : cf::Object {
  CGPDFDocument() : cf::Object(documentTypeID()) {}
  // The order matters. A caller may still hold a page, so each is cut off and gives up its poppler
  // page first, as that can keep the poppler document in use. The parsers go next, then the
  // GBytes, and the data vector is freed last, after this body, so nothing reads freed memory.
  ~CGPDFDocument() override {
    for (auto& page : pages)
      if (page) {
        page.get()->document = nullptr;
        page.get()->rendered.reset();
      }
    pages.clear();
    glibDocument.reset();
    structure.reset();
    if (bytes) g_bytes_unref(bytes);
  }
  std::string describe() const override { return "<CGPDFDocument>"; }

  // Both parsers read this buffer in place, so it must not be changed or resized once they are
  // loaded.
  std::vector<uint8_t> data;
  GBytes* bytes = nullptr;
  std::unique_ptr<poppler::document> structure;
  std::unique_ptr<PopplerDocument, GObjectDeleter> glibDocument;
  std::vector<cf::Ref<CGPDFPage>> pages;
};

namespace {

CGPDFDocument* asDocument(CGPDFDocumentRef d) { return cf::isType(d, documentTypeID()) ? d : nullptr; }
// A page that outlived its document counts as no page, which is why the accessors below answer 0,
// null or an empty rectangle for it.
CGPDFPage* asPage(CGPDFPageRef p) {
  CGPDFPage* page = cf::isType(p, pageTypeID()) ? p : nullptr;
  return page && page->document ? page : nullptr;
}

// Sides given in reverse order are turned into positive sizes; one value that is not finite
// discards the whole box.
CGRect rectOf(const poppler::rectf& r) {
  CGRect out = CGRectStandardize(CGRectMake(r.x(), r.y(), r.width(), r.height()));
  return std::isfinite(out.origin.x) && std::isfinite(out.origin.y) && std::isfinite(out.size.width) &&
                 std::isfinite(out.size.height)
             ? out
             : CGRectZero;
}

int rotationOf(poppler::page::orientation_enum o) {
  switch (o) {
    case poppler::page::landscape: return 90;
    case poppler::page::upside_down: return 180;
    case poppler::page::seascape: return 270;
    default: return 0;
  }
}

CGPDFDocumentRef createDocument(std::vector<uint8_t> data) {
  routePopplerMessages();
  // The loader takes the length as an int, so larger sizes are refused before the cast.
  if (data.empty() || data.size() > size_t(INT32_MAX)) return nullptr;
  auto doc = std::make_unique<CGPDFDocument>();
  // Moved into its final place before parsing, since the parser keeps a pointer to the bytes.
  doc->data = std::move(data);
  doc->structure.reset(
      poppler::document::load_from_raw_data(reinterpret_cast<const char*>(doc->data.data()), int(doc->data.size())));
  if (!doc->structure || doc->structure->is_locked()) return nullptr;
  // A static GBytes neither copies nor frees the buffer; it is a counted view of data.
  doc->bytes = g_bytes_new_static(doc->data.data(), doc->data.size());
  GError* error = nullptr;
  doc->glibDocument.reset(poppler_document_new_from_bytes(doc->bytes, nullptr, &error));
  if (error) {
    std::fprintf(stderr, "graphics: PDF: %s\n", error->message);
    g_error_free(error);
  }
  if (!doc->glibDocument) return nullptr;
  // The two libraries must agree on the count, because index i below pairs the boxes from one with
  // the drawable page from the other.
  const int count = doc->structure->pages();
  // A document without a page is a broken one (its page tree did not
  // read); nothing could be drawn of it.
  if (count < 1 || poppler_document_get_n_pages(doc->glibDocument.get()) != count) return nullptr;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<poppler::page> p(doc->structure->create_page(i));
    if (!p) return nullptr;
    // The Ref takes over the new object's first reference. Index 0 becomes page number 1.
    auto page = cf::Ref<CGPDFPage>::adopt(std::make_unique<CGPDFPage>(doc.get(), size_t(i) + 1).release());
    page.get()->boxes[kCGPDFMediaBox] = rectOf(p->page_rect(poppler::media_box));
    page.get()->boxes[kCGPDFCropBox] = rectOf(p->page_rect(poppler::crop_box));
    page.get()->boxes[kCGPDFBleedBox] = rectOf(p->page_rect(poppler::bleed_box));
    page.get()->boxes[kCGPDFTrimBox] = rectOf(p->page_rect(poppler::trim_box));
    page.get()->boxes[kCGPDFArtBox] = rectOf(p->page_rect(poppler::art_box));
    page.get()->rotation = rotationOf(p->orientation());
    page.get()->rendered.reset(poppler_document_get_page(doc->glibDocument.get(), i));
    // One unusable page fails the document; the pages already stored are detached as doc is
    // destroyed.
    if (!page.get()->rendered) return nullptr;
    doc->pages.push_back(std::move(page));
  }
  return doc.release();
}

// poppler draws a page in its display space: y down, origin at the top
// left of the crop box as shown, turned by the page's rotation. The matrix
// maps the page's default user space to that display space.
cairo_matrix_t displayMatrix(const PopplerRectangle& crop, int rotation) {
  cairo_matrix_t m;
  const double x1 = crop.x1, y1 = crop.y1, x2 = crop.x2, y2 = crop.y2;
  // For a crop box of (0, 0) to (612, 792), no rotation sends the top left corner (0, 792) to (0,
  // 0). With 90 the bottom left corner (0, 0) goes there instead, and (0, 792) goes to (792, 0),
  // the top right of the turned page.
  switch (rotation) {
    case 90: cairo_matrix_init(&m, 0, 1, 1, 0, -y1, -x1); break;
    case 180: cairo_matrix_init(&m, -1, 0, 0, 1, x2, -y1); break;
    case 270: cairo_matrix_init(&m, 0, -1, -1, 0, y2, x2); break;
    default: cairo_matrix_init(&m, 1, 0, 0, -1, -x1, y2); break;
  }
  return m;
}

// cos and sin of a multiple of 90 degrees, exactly.
void quarterTurn(int degrees, double& c, double& s) {
  // The double remainder brings negative angles into 0 to 359: -90 becomes 270, giving c = 0 and s
  // = -1. Exact values keep rounding residue out of the matrix.
  switch (((degrees % 360) + 360) % 360) {
    case 90: c = 0, s = 1; break;
    case 180: c = -1, s = 0; break;
    case 270: c = 0, s = -1; break;
    default: c = 1, s = 0; break;
  }
}

}  // namespace

extern "C" {

CFTypeID CGPDFDocumentGetTypeID(void) { return documentTypeID(); }
CFTypeID CGPDFPageGetTypeID(void) { return pageTypeID(); }

CGPDFDocumentRef CGPDFDocumentCreateWithProvider(CGDataProviderRef provider) {
  std::vector<uint8_t> scratch;
  std::span<const uint8_t> bytes;
  if (!graphics::providerBytes(provider, scratch, bytes)) return nullptr;
  // Bytes that were read into scratch can be moved; bytes answered in place belong to the provider
  // and are copied.
  if (bytes.data() == scratch.data()) return createDocument(std::move(scratch));
  return createDocument(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url) {
  std::vector<uint8_t> bytes;
  if (!graphics::readFile(graphics::pathOfURL(url), bytes)) return nullptr;
  return createDocument(std::move(bytes));
}

CGPDFDocumentRef CGPDFDocumentRetain(CGPDFDocumentRef document) { return graphics::retainRef(document); }
void CGPDFDocumentRelease(CGPDFDocumentRef document) { graphics::releaseRef(document); }

size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document) {
  CGPDFDocument* d = asDocument(document);
  return d ? d->pages.size() : 0;
}

CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef document, size_t pageNumber) {
  CGPDFDocument* d = asDocument(document);
  if (!d || pageNumber < 1 || pageNumber > d->pages.size()) return nullptr;
  // Borrowed: the caller gets no reference of its own and must retain the page to keep it.
  return d->pages[pageNumber - 1].get();
}

CGPDFPageRef CGPDFPageRetain(CGPDFPageRef page) { return graphics::retainRef(page); }
void CGPDFPageRelease(CGPDFPageRef page) { graphics::releaseRef(page); }

CGPDFDocumentRef CGPDFPageGetDocument(CGPDFPageRef page) {
  CGPDFPage* p = asPage(page);
  return p ? p->document : nullptr;
}

size_t CGPDFPageGetPageNumber(CGPDFPageRef page) {
  CGPDFPage* p = asPage(page);
  return p ? p->number : 0;
}

CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox box) {
  CGPDFPage* p = asPage(page);
  // Checked before indexing, as a C caller can pass any integer as the enum.
  if (!p || int(box) < 0 || int(box) > kCGPDFArtBox) return CGRectZero;
  return p->boxes[box];
}

int CGPDFPageGetRotationAngle(CGPDFPageRef page) {
  CGPDFPage* p = asPage(page);
  return p ? p->rotation : 0;
}

CGAffineTransform CGPDFPageGetDrawingTransform(CGPDFPageRef page, CGPDFBox box, CGRect rect, int rotate,
                                               bool preserveAspectRatio) {
  CGPDFPage* p = asPage(page);
  if (!p || rotate % 90 != 0) return CGAffineTransformIdentity;
  const CGRect b = CGPDFPageGetBoxRect(page, box);
  const CGRect r = CGRectStandardize(rect);
  // The negated comparisons on rect also reject NaN, which a plain <= 0 would let through.
  if (b.size.width <= 0 || b.size.height <= 0 || !(r.size.width > 0) || !(r.size.height > 0))
    return CGAffineTransformIdentity;
  // Clockwise as shown: the page's rotation less the caller's
  // counter-clockwise turn.
  const int turn = ((p->rotation - rotate) % 360 + 360) % 360;
  // A quarter turn swaps the sides that have to fit into rect.
  const bool sideways = turn == 90 || turn == 270;
  const double w = sideways ? b.size.height : b.size.width;
  const double h = sideways ? b.size.width : b.size.height;
  double sx = std::min(1.0, r.size.width / w), sy = std::min(1.0, r.size.height / h);
  if (preserveAspectRatio) sx = sy = std::min(sx, sy);
  double c, s;
  quarterTurn(-turn, c, s);  // y-up space: clockwise is a negative angle
  // Box centre to the origin, turn, scale, then to the centre of rect.
  const double bx = b.origin.x + b.size.width / 2, by = b.origin.y + b.size.height / 2;
  const double rx = r.origin.x + r.size.width / 2, ry = r.origin.y + r.size.height / 2;
  // Scaling follows the turn, so sx acts on the horizontal axis of rect. Take a 200 by 100 box at
  // the origin, a 100 by 100 rect at the origin, no page rotation, rotate 90 and the aspect ratio
  // preserved: turn is 270, both scales are 0.5, c = 0 and s = 1. The result is x' = 75 - 0.5y and
  // y' = 0.5x, so the box fills x 25 to 75 and y 0 to 100.
  const double a = sx * c, bb = sy * s, cc = -sx * s, d = sy * c;
  return CGAffineTransformMake(a, bb, cc, d, rx - (a * bx + cc * by), ry - (bb * bx + d * by));
}

void CGContextDrawPDFPage(CGContextRef c, CGPDFPageRef page) {
  CGContext* x = graphics::asContext(c);
  CGPDFPage* p = asPage(page);
  if (!x || !p || !p->rendered) return;
  cairo_t* cr = x->cr.get();
  PopplerRectangle crop{};
  poppler_page_get_crop_box(p->rendered.get(), &crop);
  cairo_matrix_t toDisplay = displayMatrix(crop, p->rotation);
  // Inverted because poppler emits display coordinates and the context expects user space; this
  // also takes the page's rotation back out.
  if (cairo_matrix_invert(&toDisplay) != CAIRO_STATUS_SUCCESS) return;
  const double alpha = x->state().alpha;
  cairo_save(cr);
  // The page is collected in a group and faded once; applying alpha to each object would let
  // overlapping ones show through each other.
  if (alpha < 1) cairo_push_group(cr);
  cairo_transform(cr, &toDisplay);
  poppler_page_render(p->rendered.get(), cr);
  if (alpha < 1) {
    // Popping the group also undoes the transform set inside it, so the result is painted under
    // the caller's matrix.
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

}  // extern "C"
