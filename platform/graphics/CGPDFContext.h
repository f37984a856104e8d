// PDF contexts: drawing contexts whose pages are written as a PDF document
// through a data consumer (cairo's PDF surface).
//
// The user space of a page is the PDF's default user space: one unit a
// point, y up, the page's media box where its coordinates say. Every page
// starts with a fresh graphics state. The document is complete when the
// context is closed (CGPDFContextClose) or its last reference goes; a
// consumer that refuses bytes fails the document, with a line on standard
// error when it is closed.
#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGDataProvider.h"

#ifdef __cplusplus
extern "C" {
#endif

// mediaBox NULL: US Letter (0, 0, 612, 792). NULL for a NULL consumer or a
// media box that is empty, not finite or larger than 14400 points a side.
// auxiliaryInfo (document title and the like) is ignored.
CGContextRef CGPDFContextCreate(CGDataConsumerRef consumer, const CGRect* mediaBox, CFDictionaryRef auxiliaryInfo);
CGContextRef CGPDFContextCreateWithURL(CFURLRef url, const CGRect* mediaBox, CFDictionaryRef auxiliaryInfo);

// Pages. mediaBox NULL takes the context's media box; a page begun while
// another is open ends that one first. Neither does anything on a context
// that is not a PDF context or is closed.
void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox);
void CGContextEndPage(CGContextRef c);
// The same with a page dictionary (ignored).
void CGPDFContextBeginPage(CGContextRef c, CFDictionaryRef pageInfo);
void CGPDFContextEndPage(CGContextRef c);
// Ends the open page and writes the rest of the document; later drawing
// draws nothing.
void CGPDFContextClose(CGContextRef c);

#ifdef __cplusplus
}
#endif
