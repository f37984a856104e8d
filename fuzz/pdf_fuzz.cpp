// libFuzzer target for the PDF reader: any bytes give NULL or a document
// whose pages answer boxes and draw, scaled down, into a small context,
// never a crash.
#include <cstdint>
#include <cstdlib>

#include "platform/graphics.h"
#include "platform/graphics/GraphicsImpl.h"

// A page that shows text makes the PDF reader's font lookup load
// fontconfig's configuration, which fontconfig keeps for the life of the
// process and never frees; that is not a loss of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, size, nullptr);
  CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
  CGDataProviderRelease(provider);
  if (!doc) return 0;
  const size_t pages = CGPDFDocumentGetNumberOfPages(doc);
  if (pages == 0) std::abort();
  CGContextRef context = graphics::createImageContext(16, 16);
  for (size_t n = 1; n <= pages && n <= 4; ++n) {
    CGPDFPageRef page = CGPDFDocumentGetPage(doc, n);
    if (!page) std::abort();
    CGContextSaveGState(context);
    CGContextConcatCTM(context,
                       CGPDFPageGetDrawingTransform(page, kCGPDFCropBox, CGRectMake(0, 0, 16, 16), 0, true));
    CGContextDrawPDFPage(context, page);
    CGContextRestoreGState(context);
  }
  CGContextRelease(context);
  CGPDFDocumentRelease(doc);
  return 0;
}
