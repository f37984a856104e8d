// PDF documents read from a data provider, their pages and their boxes, and
// the drawing of a page into a context.
//
// A document is a CF object owned by its creator. Its pages belong to it:
// CGPDFDocumentGetPage answers a page valid as long as the document lives;
// a page retained beyond that stays a valid object but answers empty boxes
// and draws nothing.
#pragma once

#include <stddef.h>

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGDataProvider.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGPDFDocument* CGPDFDocumentRef;
typedef struct CGPDFPage* CGPDFPageRef;

typedef enum {
  kCGPDFMediaBox = 0,
  kCGPDFCropBox = 1,
  kCGPDFBleedBox = 2,
  kCGPDFTrimBox = 3,
  kCGPDFArtBox = 4
} CGPDFBox;

// NULL for data that does not parse as a PDF document with at least one
// page (also an encrypted one that needs a password) and for a provider
// whose bytes cannot be had.
// The provider is read now, from its beginning; it is not kept.
CGPDFDocumentRef CGPDFDocumentCreateWithProvider(CGDataProviderRef provider);
CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url);
CFTypeID CGPDFDocumentGetTypeID(void);
CGPDFDocumentRef CGPDFDocumentRetain(CGPDFDocumentRef document);
void CGPDFDocumentRelease(CGPDFDocumentRef document);
size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document);
// Pages are numbered from 1; NULL for a number out of range.
CGPDFPageRef CGPDFDocumentGetPage(CGPDFDocumentRef document, size_t pageNumber);

CFTypeID CGPDFPageGetTypeID(void);
CGPDFPageRef CGPDFPageRetain(CGPDFPageRef page);
void CGPDFPageRelease(CGPDFPageRef page);
// NULL once the document is gone.
CGPDFDocumentRef CGPDFPageGetDocument(CGPDFPageRef page);
size_t CGPDFPageGetPageNumber(CGPDFPageRef page);
// The box in the page's default user space. The crop box defaults to the
// media box, the bleed, trim and art boxes to the crop box; CGRectZero for
// a page that is gone or a box that is not one of the five.
CGRect CGPDFPageGetBoxRect(CGPDFPageRef page, CGPDFBox box);
// The page's /Rotate, 0, 90, 180 or 270 (clockwise as shown).
int CGPDFPageGetRotationAngle(CGPDFPageRef page);
// The transform that maps the box into rect: the box turned by the page's
// rotation and then by rotate degrees counter-clockwise (a multiple of 90,
// else the identity is answered), scaled down to fit rect (never up; with
// preserveAspectRatio the same factor both ways) and centred in it.
CGAffineTransform CGPDFPageGetDrawingTransform(CGPDFPageRef page, CGPDFBox box, CGRect rect, int rotate,
                                               bool preserveAspectRatio);

// Draws the page's content in the context's user space (the page's default
// user space, unrotated), clipped to its crop box, with the context's alpha.
void CGContextDrawPDFPage(CGContextRef c, CGPDFPageRef page);

#ifdef __cplusplus
}
#endif
