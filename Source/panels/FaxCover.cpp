// The fax cover sheet (see FaxCover.h).
//
// Process-wide state: gFaxCoverDefaultStyle, gFaxCoverLabelStyle,
// gFaxCoverDefaultLayout, gFaxCoverLabelLayout (below).
#include "panels/FaxCover.h"

#include <vector>

#include "panels/watermark/WatermarkDrawing.h"

namespace {

// The text objects, made once for the process and never released.
ATSUStyle gFaxCoverDefaultStyle = nullptr;
// The label pair differs from the default pair only in its bold style.
ATSUStyle gFaxCoverLabelStyle = nullptr;
ATSUTextLayout gFaxCoverDefaultLayout = nullptr;
// Assigned last of the four, so it also serves as the sign that all of them exist.
ATSUTextLayout gFaxCoverLabelLayout = nullptr;

constexpr float kMargin = 31;           // points on every side
constexpr float kFirstLineDrop = 72;    // from the content's top to the pen's start
constexpr float kBlockGap = 12;         // below each block
constexpr SInt32 kTextSize = 12;        // points
// 255 / 65535 is about 0.004, so the text is very nearly black.
constexpr unsigned short kInk = 255;    // of 65535, each channel

// The three arrays run in parallel: tag, size and value address at one index belong together, and
// the count 3 must grow with them.
OSStatus setStyle(ATSUStyle style, Boolean bold) {
  Fixed size = Long2Fix(kTextSize);
  RGBColor color = {kInk, kInk, kInk};
  const ATSUAttributeTag tags[] = {kATSUSizeTag, kATSUColorTag, kATSUQDBoldfaceTag};
  const ByteCount sizes[] = {sizeof size, sizeof color, sizeof bold};
  ATSUAttributeValuePtr values[] = {&size, &color, &bold};
  return ATSUSetAttributes(style, 3, tags, sizes, values);
}

// Makes the text objects the first time; afterwards answers 0 at once.
OSStatus makeTextObjects() {
  if (gFaxCoverLabelLayout) return noErr;
  ATSUStyle styles[2] = {};
  ATSUTextLayout layouts[2] = {};
  OSStatus status = noErr;
  for (int i = 0; i < 2 && status == noErr; ++i) {
    status = ATSUCreateStyle(&styles[i]);
    // Index 0 becomes the plain default style, index 1 the bold label style.
    if (status == noErr) status = setStyle(styles[i], i == 1);
    if (status == noErr) status = ATSUCreateTextLayout(&layouts[i]);
    if (status == noErr) status = SetPlainLayoutControls(layouts[i]);
  }
  // Slots never reached are still null from the initialisers, so only what was made is disposed.
  // The globals stay null, and the next call tries again from the start.
  if (status != noErr) {
    for (int i = 0; i < 2; ++i) {
      if (layouts[i]) ATSUDisposeTextLayout(layouts[i]);
      if (styles[i]) ATSUDisposeStyle(styles[i]);
    }
    return status;
  }
  gFaxCoverDefaultStyle = styles[0];
  gFaxCoverLabelStyle = styles[1];
  gFaxCoverDefaultLayout = layouts[0];
  gFaxCoverLabelLayout = layouts[1];
  return noErr;
}

// The layouts outlive each cover's context, so every cover has to bind its own before any text is
// drawn.
OSStatus bindLayout(ATSUTextLayout layout, CGContextRef context) {
  const ATSUAttributeTag tags[] = {kATSUCGContextTag};
  const ByteCount sizes[] = {sizeof context};
  ATSUAttributeValuePtr values[] = {&context};
  return ATSUSetLayoutControls(layout, 1, tags, sizes, values);
}

bool isLineBreak(UniChar c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

// One text in one layout and style, paragraph by paragraph (a line break
// ends a line and is not drawn; an empty paragraph is an empty line): each
// paragraph's characters set (the layout copies them) and drawn line by
// line. Nothing for no text.
OSStatus renderText(ATSUTextLayout layout, ATSUStyle style, CGRect* content, long* x, long* y, CFStringRef text) {
  if (!text || CFStringGetLength(text) == 0) return noErr;
  std::vector<UniChar> units(static_cast<size_t>(CFStringGetLength(text)));
  CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), units.data());
  static const UniChar kSpace = ' ';
  size_t start = 0;
  // The <= lets an empty last piece be looked at. "A" plus a line feed has size 2: the first
  // paragraph ends at 1, start becomes 2, and the break below ends the loop without an extra empty
  // line. Without a final line break, start ends at size + 1.
  while (start <= units.size()) {
    size_t end = start;
    while (end < units.size() && !isLineBreak(units[end])) ++end;
    if (end == units.size() && start == end && start > 0) break;  // nothing after the last line break
    // An empty paragraph is laid out as one space, which gives it a height and so moves the pen
    // down a line.
    const UniChar* paragraph = end > start ? units.data() + start : &kSpace;
    const UniCharCount length = end > start ? end - start : 1;
    // Each paragraph is set as a whole text of its own, so the offsets in RenderWrappingText count
    // from 0 at its start.
    OSStatus status = ATSUSetTextPointerLocation(layout, paragraph, 0, length, length);
    if (status == noErr) status = ATSUSetRunStyle(layout, style, 0, length);
    if (status == noErr) status = RenderWrappingText(layout, content, length, x, y, X2Fix(CGRectGetWidth(*content)));
    if (status != noErr) return status;
    // CR LF is one line break.
    start = end + ((end + 1 < units.size() && units[end] == '\r' && units[end + 1] == '\n') ? 2 : 1);
  }
  return noErr;
}

// The block drawer the sender, recipients and notes share.
OSStatus drawBlock(CGRect* content, long* x, long* y, CFStringRef label, CFStringRef text) {
  // Without the text objects, which DrawFaxCover makes, the block functions answer paramErr.
  if (!content || !x || !y || !gFaxCoverLabelLayout) return paramErr;
  // Both calls move the same pen, so the text starts on the line below its label.
  OSStatus status = renderText(gFaxCoverLabelLayout, gFaxCoverLabelStyle, content, x, y, label);
  if (status == noErr) status = renderText(gFaxCoverDefaultLayout, gFaxCoverDefaultStyle, content, x, y, text);
  return status;
}

bool isStringOrNull(CFStringRef s) { return !s || CFGetTypeID(s) == CFStringGetTypeID(); }

}  // namespace

// The pen and lineWidth are Fixed values (16.16) held in longs. On entry y is the top of the next
// line, on return the bottom of the last one drawn.
OSStatus RenderWrappingText(ATSUTextLayout layout, CGRect* content, UniCharCount textLength, long* x, long* y,
                            long lineWidth) {
  if (!layout || !content || !x || !y) return paramErr;
  const Fixed left = X2Fix(CGRectGetMinX(*content));
  const Fixed bottom = X2Fix(CGRectGetMinY(*content));
  UniCharArrayOffset start = 0;
  while (start < textLength) {
    UniCharArrayOffset end = start;
    OSStatus status = ATSUBreakLine(layout, start, static_cast<ATSUTextMeasurement>(lineWidth), false, &end);
    // A word wider than the line is broken inside; that status still comes with a usable break, so
    // it is no failure.
    if (status != noErr && status != kATSULineBreakInWord) return status;
    // A break that does not advance would loop forever; the rest is then taken as one line.
    if (end <= start || end > textLength) end = textLength;
    const UniCharCount drawn = end - start;
    ATSTrapezoid bounds{};
    ItemCount boundsCount = 0;
    // Measured at origin 0, 0, the bounds are relative to the baseline, with y growing downwards.
    // With upperLeft.y -9 and lowerLeft.y 3, ascent is 9 and descent 3: a pen at 689 draws on
    // baseline 680 and leaves at 677.
    status = ATSUGetGlyphBounds(layout, 0, 0, start, drawn, kATSUseFractionalOrigins, 1, &bounds, &boundsCount);
    if (status != noErr) return status;
    const Fixed ascent = -bounds.upperLeft.y;
    const Fixed descent = bounds.lowerLeft.y;
    *x = left;
    *y -= ascent;
    // Running out of room is not an error: the remaining lines are dropped, and y stays lowered by
    // the ascent.
    if (*y - descent < bottom) return noErr;  // the bottom margin stays empty
    status = ATSUDrawText(layout, start, drawn, *x, *y);
    if (status != noErr) return status;
    *y -= descent;
    start = end;
  }
  return noErr;
}

// The context parameter is not used: the text goes to the context bound to the layouts. The three
// block functions share one signature so that DrawFaxCover can hold them in a table.
OSStatus DrawFaxCoverSender(CGContextRef, CGRect* content, long* x, long* y, CFStringRef label, CFStringRef text) {
  return drawBlock(content, x, y, label, text);
}

OSStatus DrawFaxCoverRecipients(CGContextRef, CGRect* content, long* x, long* y, CFStringRef label,
                                CFStringRef text) {
  return drawBlock(content, x, y, label, text);
}

OSStatus DrawFaxCoverNotes(CGContextRef, CGRect* content, long* x, long* y, CFStringRef label, CFStringRef text) {
  return drawBlock(content, x, y, label, text);
}

OSStatus DrawFaxCover(CGDataConsumerRef consumer, CGRect* page, CFStringRef senderLabel, CFStringRef sender,
                      CFStringRef recipientsLabel, CFStringRef recipients, CFStringRef notesLabel, CFStringRef notes,
                      _WatermarkData* watermark) {
  // Width and height must each exceed 62 points, or no content area would be left; the negated
  // form also turns away NaN.
  if (!consumer || !page || !(page->size.width > 2 * kMargin) || !(page->size.height > 2 * kMargin)) return paramErr;
  for (CFStringRef s : {senderLabel, sender, recipientsLabel, recipients, notesLabel, notes})
    if (!isStringOrNull(s)) return paramErr;
  OSStatus status = makeTextObjects();
  if (status != noErr) return status;

  CGRect content = CGRectInset(*page, kMargin, kMargin);
  long x = X2Fix(kMargin);
  // On a page 792 points high the content is 730 high, so the pen starts at 31 + 730 - 72 = 689.
  long y = X2Fix(kMargin + CGRectGetHeight(content) - kFirstLineDrop);

  CGContextRef pdf = CGPDFContextCreate(consumer, page, nullptr);
  if (!pdf) return memFullErr;
  CGContextBeginPage(pdf, page);
  CGContextSetRGBFillColor(pdf, 1, 1, 1, 1);
  CGContextFillRect(pdf, *page);
  // Must come before the blocks, since the layouts may still hold an earlier cover's context.
  status = bindLayout(gFaxCoverDefaultLayout, pdf);
  if (status == noErr) status = bindLayout(gFaxCoverLabelLayout, pdf);

  struct Block {
    OSStatus (*draw)(CGContextRef, CGRect*, long*, long*, CFStringRef, CFStringRef);
    CFStringRef label;
    CFStringRef text;
  };
  const Block blocks[] = {{DrawFaxCoverSender, senderLabel, sender},
                          {DrawFaxCoverRecipients, recipientsLabel, recipients},
                          {DrawFaxCoverNotes, notesLabel, notes}};
  for (const Block& block : blocks) {
    // A failure skips the remaining blocks but not the closing steps below, so the context is
    // still released.
    if (status != noErr) break;
    // A block without text loses its label and its gap too, and the next one moves up.
    if (!block.text || CFStringGetLength(block.text) == 0) continue;
    status = block.draw(pdf, &content, &x, &y, block.label, block.text);
    y -= X2Fix(kBlockGap);
  }

  if (watermark) {
    // Density is a percentage: 50 gives alpha 0.5. It is set before the layer begins so that it
    // applies to the finished watermark as a whole, and overlapping parts do not add up. Coming
    // last, the watermark lies over the text.
    CGContextSetAlpha(pdf, watermark->density / 100.0);
    CGContextBeginTransparencyLayer(pdf, nullptr);
    DrawWatermark(pdf, *page, watermark);
    CGContextEndTransparencyLayer(pdf);
  }
  CGContextEndPage(pdf);
  // Closing finishes the PDF even after a failed block, so the consumer may have received a
  // document although the status is an error.
  CGPDFContextClose(pdf);
  CGContextRelease(pdf);
  return status;
}
