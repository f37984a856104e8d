// Drawing watermarks: one record drawn on a page of a drawing context, the
// preview page rendered as a one-page PDF document into memory, and the
// memory buffer the document is written through (a data consumer) and read
// back from for display (a data provider).
//
// Drawing a text watermark lays the text out and leaves, in the record,
// the glyph identifiers of the laid-out text and the origin it was drawn
// at; it stores nothing. Previews are drawn on every change the user makes
// in the editor, so what reaches the library is the caller's business (the
// editor stores its record on OK only).
//
// Page shape: a preview page is always (0, 0, pageWidth, pageHeight) of
// the record, and WatermarkPageSize is the one rule that gives both for a
// paper and an orientation, so that every preview shows the page the job
// prints on and the stored origin does not depend on which one drew last.
//
// Main thread only; no process-wide state.
#pragma once

#include "panels/watermark/WatermarkData.h"
#include "platform/graphics.h"
#include "platform/ui.h"

// One end of a memory buffer. A writer's position is the number of bytes
// written; a reader's the next byte to read, and its writer (the other end
// over the same Handle) tells how many there are. NULL for a writer.
struct _MemoryConsumer {
  UInt32 position;
  Handle data;
  const _MemoryConsumer* writer;
};

// The size a preview buffer starts with; it only grows, by doubling.
constexpr long kWatermarkPreviewBufferSize = 32768;

extern const CGDataConsumerCallbacks kMemoryConsumerCallbacks;
extern const CGDataProviderCallbacks kMemoryProviderCallbacks;

// data = a new Handle of size bytes, position 0, no writer; the memory
// error. paramErr for a NULL out or a negative size.
OSErr CreateMemoryConsumer(long size, _MemoryConsumer* out);
// Appends count bytes, growing the Handle to twice its size (again and
// again) until one byte stays free behind them. Answers count, or 0 (writing
// nothing) when the Handle cannot grow or the buffer would pass 4 GB.
size_t MemoryConsumerPutBytes(void* info, const void* buffer, size_t count);
// Delivers min(count, bytes written - position) bytes and advances;
// nothing when the reader has no Handle or no writer.
size_t MemoryProviderGetBytes(void* info, void* buffer, size_t count);
void MemoryProviderSkipBytes(void* info, size_t count);
void MemoryProviderRewind(void* info);
// The Handle belongs to the owner of both ends (a _WatermarkPreview), which
// disposes of it once; the consumer and provider leave it alone.
void MemoryConsumerReleaseInfo(void* info);
void MemoryProviderReleaseInfo(void* info);

// A preview buffer: one Handle, its writer and reader, and the data
// consumer and provider over them. The owner makes it with
// CreateWatermarkPreview and ends it with DisposeWatermarkPreview.
struct _WatermarkPreview {
  Handle data = NULL;
  _MemoryConsumer writer{};
  _MemoryConsumer reader{};
  CGDataConsumerRef consumer = NULL;
  CGDataProviderRef provider = NULL;
};
OSErr CreateWatermarkPreview(_WatermarkPreview* preview);
// Releases the consumer and provider, then disposes of the Handle.
void DisposeWatermarkPreview(_WatermarkPreview* preview);

// Draws the record centred on page: nothing for NULL or a record whose
// text and file name are both empty; the text when there is one (in
// wellColor, fontSize points of the font whose PostScript name is fontName,
// turned by angle, its image centred on the page centre moved by the
// offsets in inches), else the picture at filePath at scale percent,
// centred. A text whose font is not found, or a picture path that is not a
// regular file the importers read, draws nothing (a line on standard error
// says why). A drawn text leaves its glyphs and origin in the record.
void DrawWatermark(CGContextRef context, CGRect page, _WatermarkData* record);

// The layout controls of every text this drawing and the fax cover sheet
// lay out: flush factor 0, justification factor 0, and no justification of
// a text's last line. The status of setting them.
OSStatus SetPlainLayoutControls(ATSUTextLayout layout);

// Renders the record's preview page, (0, 0, pageWidth, pageHeight), into
// the preview buffer, replacing what it held: a white page, then the
// watermark (a text at alpha density / 100). False, leaving the buffer
// empty, when the page is empty or no PDF context can be made.
Boolean renderWatermark(_WatermarkPreview* preview, _WatermarkData* record);

// Draws page 1 of the last rendered document into rect of context (y
// upwards): rect erased to white, the page scaled to fit keeping its
// aspect, clipped to it and framed in black 5 page units wide. Nothing is
// drawn on a buffer that holds no document.
void DrawWatermarkPreview(_WatermarkPreview* preview, CGContextRef context, CGRect rect);
// The same over the whole of a view, in the drawing context of the view's
// control-draw event (which runs downwards; the page is drawn upwards).
// False when the event carries no context.
Boolean DrawWatermarkPreviewInView(_WatermarkPreview* preview, EventRef drawEvent, HIViewRef view);

// The preview page's size for a paper (the width and height of its
// unadjusted rectangle, in points) and a print orientation: portrait (1)
// and reverse portrait (3) keep the paper's width and height, landscape (2)
// and reverse landscape (4) swap them; any other value counts as portrait.
void WatermarkPageSize(double paperWidth, double paperHeight, SInt32 orientation, double* pageWidth,
                       double* pageHeight);
