// Watermark drawing, the preview document and its memory buffer.
#include "panels/watermark/WatermarkDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ui.h"
#include "services/UTF8Text.h"

// ---- The memory buffer -------------------------------------------------------

const CGDataConsumerCallbacks kMemoryConsumerCallbacks = {MemoryConsumerPutBytes, MemoryConsumerReleaseInfo};
// The order of the entries is fixed by the callback structure: get, skip, rewind, release.
const CGDataProviderCallbacks kMemoryProviderCallbacks = {MemoryProviderGetBytes, MemoryProviderSkipBytes,
                                                          MemoryProviderRewind, MemoryProviderReleaseInfo};

// A failed allocation leaves data NULL and is reported through MemError, which describes the
// latest Memory Manager call; no other such call may come between NewHandle and the return.
OSErr CreateMemoryConsumer(long size, _MemoryConsumer* out) {
  if (!out || size < 0) return paramErr;
  out->data = NewHandle(size);
  out->position = 0;
  out->writer = NULL;
  return MemError();
}

// Called by the PDF context for each piece of the document. position counts the bytes written,
// while the Handle's size is only capacity, so readers must go by position.
size_t MemoryConsumerPutBytes(void* info, const void* buffer, size_t count) {
  auto* writer = static_cast<_MemoryConsumer*>(info);
  if (!writer || !writer->data || (count > 0 && !buffer)) return 0;
  // With 32768 bytes of capacity and 32000 written, 767 more need exactly 32768 and fit; 768 more
  // need 32769 and the Handle doubles to 65536. The sum is 64-bit so that the 4 GB test below sees
  // it before it is cut to 32 bits.
  const uint64_t needed = uint64_t(writer->position) + count + 1;  // one byte to spare
  if (needed > UINT32_MAX) return 0;
  uint64_t size = uint64_t(GetHandleSize(writer->data));
  if (size < needed) {
    // Doubling zero would never end, so an empty Handle starts from one byte.
    if (size == 0) size = 1;
    while (size < needed) size *= 2;
    SetHandleSize(writer->data, static_cast<Size>(size));
    if (MemError() != noErr) return 0;
  }
  // The Handle is dereferenced only now, since resizing may have moved its block.
  if (count > 0) std::memcpy(*writer->data + writer->position, buffer, count);
  writer->position += static_cast<UInt32>(count);
  return count;
}

// Reads only up to the writer's position, so spare capacity and bytes left from a longer earlier
// document are not delivered. Both ends must share one Handle, or the writer's count would say
// nothing about the reader's data.
size_t MemoryProviderGetBytes(void* info, void* buffer, size_t count) {
  auto* reader = static_cast<_MemoryConsumer*>(info);
  if (!reader || !reader->data || !*reader->data || !reader->writer || reader->writer->data != reader->data)
    return 0;
  const UInt32 written = reader->writer->position;
  if (reader->position >= written) return 0;
  // With 1000 bytes written and the reader at 900, a request for 300 delivers 100; the next one
  // delivers 0.
  const size_t n = std::min<size_t>(count, written - reader->position);
  if (n == 0 || !buffer) return 0;
  std::memcpy(buffer, *reader->data + reader->position, n);
  reader->position += static_cast<UInt32>(n);
  return n;
}

void MemoryProviderSkipBytes(void* info, size_t count) {
  auto* reader = static_cast<_MemoryConsumer*>(info);
  if (!reader) return;
  const uint64_t to = uint64_t(reader->position) + count;
  // The position may pass the end of the written data, where MemoryProviderGetBytes then delivers
  // nothing. It is held at the 32-bit maximum because wrapping round would resume reading near the
  // start.
  reader->position = to > UINT32_MAX ? UINT32_MAX : static_cast<UInt32>(to);
}

void MemoryProviderRewind(void* info) {
  if (auto* reader = static_cast<_MemoryConsumer*>(info)) reader->position = 0;
}

void MemoryConsumerReleaseInfo(void*) {}
void MemoryProviderReleaseInfo(void*) {}

// The reader, consumer and provider keep addresses inside *preview, so the structure must stay
// where it is until it is disposed of; a copy would still point into the first one. Any earlier
// contents are overwritten without being released.
OSErr CreateWatermarkPreview(_WatermarkPreview* preview) {
  if (!preview) return paramErr;
  *preview = _WatermarkPreview{};
  OSErr err = CreateMemoryConsumer(kWatermarkPreviewBufferSize, &preview->writer);
  if (err != noErr) return err;
  preview->data = preview->writer.data;
  preview->reader = _MemoryConsumer{0, preview->data, &preview->writer};
  preview->consumer = CGDataConsumerCreate(&preview->writer, &kMemoryConsumerCallbacks);
  preview->provider = CGDataProviderCreate(&preview->reader, &kMemoryProviderCallbacks);
  if (!preview->consumer || !preview->provider) {
    // Releases whichever of the two was made, together with the Handle.
    DisposeWatermarkPreview(preview);
    return memFullErr;
  }
  return noErr;
}

// The consumer and provider go first because their callbacks work on the Handle. The final reset
// clears the references, so a second call finds nothing to release.
void DisposeWatermarkPreview(_WatermarkPreview* preview) {
  if (!preview) return;
  if (preview->consumer) CGDataConsumerRelease(preview->consumer);
  if (preview->provider) CGDataProviderRelease(preview->provider);
  if (preview->data) DisposeHandle(preview->data);
  *preview = _WatermarkPreview{};
}

// ---- Drawing -------------------------------------------------------------------

namespace {

// The text's UTF-16 units; empty when the text is not UTF-8.
std::vector<UniChar> utf16(const std::string& text) {
  // The units are UTF-16, so a character outside the basic plane takes two entries and counts
  // twice in the lengths given to the layout.
  std::vector<UniChar> units;
  CFStringRef s = CreateStringWithUTF8Text(text);
  if (!s) return units;
  units.resize(static_cast<size_t>(CFStringGetLength(s)));
  CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), units.data());
  CFRelease(s);
  return units;
}

// The text's origin coordinate for a page centre and an offset in inches,
// as 16.16: the sum in double of the float centre and the float offset
// times 72, rounded to float, times 65536, truncated toward zero.
Fixed originFixed(float centre, float offsetInches) {
  // For a centre of 306 and an offset of 0.5 inch the sum is 306 + 36 = 342, and the result 342 *
  // 65536 = 22413312. The sum has to fit the integer part of a 16.16 number, from -32768 to just
  // under 32768.
  const float sum = static_cast<float>(double(centre) + double(offsetInches * 72.0f));
  return static_cast<Fixed>(sum * 65536.0f);
}

// Lays the text out with its style and rotation, measures it at origin 0, places it by the
// measured image, then copies glyphs and origin into the record. Returning before the draw leaves
// the record's previous glyphs and origin in place.
void drawText(CGContextRef context, CGRect page, _WatermarkData* record) {
  std::vector<UniChar> text = utf16(record->text);
  CFStringRef fontName = CFStringCreateWithCString(kCFAllocatorDefault, record->fontName.c_str(), kCFStringEncodingUTF8);
  const ATSFontRef atsFont = fontName ? ATSFontFindFromPostScriptName(fontName, kATSOptionFlagsDefault) : 0;
  if (fontName) CFRelease(fontName);
  const ATSUFontID font = FMGetFontFromATSFontRef(atsFont);
  if (text.empty() || font == kInvalidFont) {
    std::fprintf(stderr, "DrawWatermark: %s; the text is not drawn\n",
                 text.empty() ? "the text is not UTF-8" : ("no font \"" + record->fontName + "\"").c_str());
    return;
  }

  ATSUStyle style = NULL;
  ATSUTextLayout layout = NULL;
  if (ATSUCreateStyle(&style) != noErr || ATSUCreateTextLayout(&layout) != noErr) {
    // The style may exist when the layout could not be made, so it is released here.
    if (style) ATSUDisposeStyle(style);
    return;
  }
  SetPlainLayoutControls(layout);
  {
    Fixed size = Long2Fix(record->fontSize);
    ATSURGBAlphaColor color = {record->wellColor[0], record->wellColor[1], record->wellColor[2], record->wellColor[3]};
    ATSUFontID fontID = font;
    const ATSUAttributeTag tags[] = {kATSUSizeTag, kATSURGBAlphaColorTag, kATSUFontTag};
    const ByteCount sizes[] = {sizeof size, sizeof color, sizeof fontID};
    ATSUAttributeValuePtr values[] = {&size, &color, &fontID};
    ATSUSetAttributes(style, 3, tags, sizes, values);
  }
  {
    // The layout has to be bound to the context before it measures or draws, so that both happen
    // in the same drawing environment.
    CGContextRef bound = context;
    const ATSUAttributeTag tags[] = {kATSUCGContextTag};
    const ByteCount sizes[] = {sizeof bound};
    ATSUAttributeValuePtr values[] = {&bound};
    ATSUSetLayoutControls(layout, 1, tags, sizes, values);
  }
  const UniCharCount length = text.size();
  // The layout refers to this buffer rather than copying it, so the vector must outlive the
  // layout.
  ATSUSetTextPointerLocation(layout, text.data(), 0, length, length);
  {
    // The rotation is set before measuring so that the measured image is that of the turned text,
    // which is what gets centred.
    Fixed rotation = Long2Fix(record->angle);
    const ATSUAttributeTag tags[] = {kATSULineRotationTag};
    const ByteCount sizes[] = {sizeof rotation};
    ATSUAttributeValuePtr values[] = {&rotation};
    ATSUSetLineControls(layout, 0, 1, tags, sizes, values);
  }
  ATSUSetRunStyle(layout, style, 0, length);

  Rect image{};
  if (ATSUMeasureTextImage(layout, 0, length, 0, 0, &image) == noErr) {
    const float midX = static_cast<float>(CGRectGetMidX(page)), midY = static_cast<float>(CGRectGetMidY(page));
    // The origin is moved back by the image's middle. With left 2 and right 203 the middle is 205
    // / 2 = 102 in integers, so a page centre of 306 gives an x of 204.
    const Fixed x = originFixed(midX, record->xOffset) - Long2Fix((image.left + image.right) / 2);
    // The image rectangle counts downwards while the page counts upwards, hence the plus sign: top
    // -40 and bottom 10 give a middle of -15, and a centre of 396 puts the baseline origin at 381.
    const Fixed y = originFixed(midY, record->yOffset) + Long2Fix((image.top + image.bottom) / 2);
    ATSUDrawText(layout, 0, length, x, y);

    void* records = NULL;
    ItemCount count = 0;
    if (ATSUDirectGetLayoutDataArrayPtrFromTextLayout(layout, 0, kATSUDirectDataLayoutRecordATSLayoutRecordCurrent,
                                                      &records, &count) == noErr) {
      const auto* laidOut = static_cast<const ATSLayoutRecord*>(records);
      // The old list is dropped only once the new records are at hand, so each successful draw
      // replaces the glyphs instead of adding to them.
      record->glyphs.clear();
      for (ItemCount i = 0; i < count; ++i) record->glyphs.push_back(laidOut[i].glyphID);
      record->xPos = Fix2X(x);
      record->yPos = Fix2X(y);
      // The array is lent by the layout and has to be given back before the layout is disposed of.
      ATSUDirectReleaseLayoutDataArrayPtr(NULL, kATSUDirectDataLayoutRecordATSLayoutRecordCurrent, &records);
    }
  }
  ATSUDisposeTextLayout(layout);
  ATSUDisposeStyle(style);
}

void drawPicture(CGContextRef context, CGRect page, const _WatermarkData* record) {
  // The path comes from a shared file: the importer opens only a regular
  // file of at most 256 MB, never a FIFO or a device.
  FSSpec spec{};
  // An equal size is refused too, because the copy below includes the terminating zero byte.
  if (record->filePath.empty() || record->filePath.size() >= sizeof spec.path) return;
  std::memcpy(spec.path, record->filePath.c_str(), record->filePath.size() + 1);
  GraphicsImportComponent importer = NULL;
  OSErr err = GetGraphicsImporterForFile(&spec, &importer);
  if (err != noErr || !importer) {
    std::fprintf(stderr, "DrawWatermark: the picture %s cannot be opened (%d); nothing is drawn\n",
                 record->filePath.c_str(), static_cast<int>(err));
    return;
  }
  CGImageRef image = NULL;
  if (GraphicsImportCreateCGImage(importer, &image, kGraphicsImportCreateCGImageUsingCurrentSettings) == noErr &&
      image) {
    // The size comes from the pixel count, one unit per pixel at 100 percent: 400 pixels at 50
    // percent are 200 units wide, starting 100 left of the page centre. The record's offsets and
    // angle are not applied to pictures.
    const float w = static_cast<float>(double(CGImageGetWidth(image)) * record->scale / 100.0);
    const float h = static_cast<float>(double(CGImageGetHeight(image)) * record->scale / 100.0);
    CGContextDrawImage(context, CGRectMake(CGRectGetMidX(page) - w / 2, CGRectGetMidY(page) - h / 2, w, h), image);
    CGImageRelease(image);
  }
  CloseComponent(importer);
}

}  // namespace

void DrawWatermark(CGContextRef context, CGRect page, _WatermarkData* record) {
  if (!context || !record || (record->text.empty() && record->fileName.empty())) return;
  // The text decides, not the record's kind: a record with both a text and a file name is drawn as
  // text.
  if (!record->text.empty())
    drawText(context, page, record);
  else
    drawPicture(context, page, record);
}

OSStatus SetPlainLayoutControls(ATSUTextLayout layout) {
  Fract flush = 0, justification = 0;
  ATSLineLayoutOptions options = kATSLineLastNoJustification;
  const ATSUAttributeTag tags[] = {kATSULineFlushFactorTag, kATSULineJustificationFactorTag,
                                   kATSULineLayoutOptionsTag};
  const ByteCount sizes[] = {sizeof flush, sizeof justification, sizeof options};
  ATSUAttributeValuePtr values[] = {&flush, &justification, &options};
  return ATSUSetLayoutControls(layout, 3, tags, sizes, values);
}

Boolean renderWatermark(_WatermarkPreview* preview, _WatermarkData* record) {
  if (!preview || !preview->consumer || !record) return false;
  // Both ends are rewound before anything can fail on the page size or the context, so
  // DrawWatermarkPreview then sees position 0 and does not show the previous document. The Handle
  // keeps its grown size for the next rendering.
  preview->writer.position = 0;
  preview->reader.position = 0;
  const CGRect page = CGRectMake(0, 0, static_cast<float>(record->pageWidth), static_cast<float>(record->pageHeight));
  // Written as negated comparisons so that a size that is not a number fails as well.
  if (!(page.size.width > 0) || !(page.size.height > 0)) return false;
  CGContextRef pdf = CGPDFContextCreate(preview->consumer, &page, NULL);
  if (!pdf) return false;
  CGContextBeginPage(pdf, &page);
  CGContextSetRGBFillColor(pdf, 255, 255, 255, 1);  // clamps to opaque white
  CGContextFillRect(pdf, page);
  // Set after the white fill, which must stay opaque. A density of 40 gives a text alpha of 0.4,
  // while pictures ignore the density.
  CGContextSetAlpha(pdf, record->kind == kWatermarkKindText ? record->density / 100.0 : 1.0);
  DrawWatermark(pdf, page, record);
  CGContextEndPage(pdf);
  // Closing writes the end of the document through the consumer, so the buffer is readable as a
  // PDF only after this.
  CGPDFContextClose(pdf);
  CGContextRelease(pdf);
  return true;
}

void DrawWatermarkPreview(_WatermarkPreview* preview, CGContextRef context, CGRect rect) {
  // A writer position of 0 means no document has been rendered, so there is nothing to parse.
  if (!preview || !preview->provider || !context || preview->writer.position == 0) return;
  CGPDFDocumentRef document = CGPDFDocumentCreateWithProvider(preview->provider);
  if (!document) return;
  // PDF pages count from 1.
  CGPDFPageRef page = CGPDFDocumentGetPage(document, 1);
  if (page) {
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, rect);
    const CGRect media = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
    CGContextSaveGState(context);
    // From here on coordinates are the page's own, so the clip, the line width and the frame all
    // scale with the page. The surrounding save and restore keep this from the caller.
    CGContextConcatCTM(context, CGPDFPageGetDrawingTransform(page, kCGPDFMediaBox, rect, 0, true));
    CGContextClipToRect(context, media);
    CGContextDrawPDFPage(context, page);
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    CGContextSetLineWidth(context, 5.0);
    // The stroke is centred on the page edge and the clip cuts off its outer half, leaving 2.5 of
    // the 5 units visible inside.
    CGContextStrokeRect(context, media);
    CGContextRestoreGState(context);
  }
  CGPDFDocumentRelease(document);
}

void WatermarkPageSize(double paperWidth, double paperHeight, SInt32 orientation, double* pageWidth,
                       double* pageHeight) {
  // A 612 by 792 paper gives a page of 792 by 612 for orientations 2 and 4, and stays as it is for
  // the others.
  const bool landscape = orientation == 2 || orientation == 4;
  if (pageWidth) *pageWidth = landscape ? paperHeight : paperWidth;
  if (pageHeight) *pageHeight = landscape ? paperWidth : paperHeight;
}

Boolean DrawWatermarkPreviewInView(_WatermarkPreview* preview, EventRef drawEvent, HIViewRef view) {
  CGContextRef context = NULL;
  GetEventParameter(drawEvent, kEventParamCGContextRef, typeCGContextRef, NULL, sizeof context, NULL, &context);
  if (!context || !view) return false;
  HIRect bounds = CGRectZero;
  HIViewGetBounds(view, &bounds);
  CGContextSaveGState(context);
  // Moves the origin to the bottom edge, then the negative scale turns y upwards: in a view 200
  // high, a y of 30 lands at 170 from the top. In the opposite order the move would go the wrong
  // way.
  CGContextTranslateCTM(context, 0, bounds.size.height);
  CGContextScaleCTM(context, 1, -1);
  DrawWatermarkPreview(preview, context, CGRectMake(0, 0, bounds.size.width, bounds.size.height));
  CGContextRestoreGState(context);
  return true;
}
