// The fax cover sheet: a one-page PDF document with three labelled text
// blocks (sender, recipients, notes), each wrapped to the page's width,
// and a watermark laid over the page. Nothing in the product draws one
// yet; it is kept for the fax job type.
//
// Page: the content is the page inset by 31 points on every side. The pen
// starts 72 points below the content's top at its left edge; each line
// moves it down by the line's ascent, is drawn there, and then by its
// descent; a block ends 12 points further down. A line that would end
// below the content's bottom is not drawn, nor anything after it, so the
// bottom margin stays empty. Texts are 12 points in the default font,
// labels bold, in near-black (255 of 65535 in each channel).
//
// Coordinates: x, y and the line width are 16.16 fixed values in points of
// the PDF page (y upwards).
//
// Process-wide state (FaxCover.cpp): the text objects, made on the first
// drawing and kept for the process: gFaxCoverDefaultStyle and
// gFaxCoverLabelStyle (the texts' and the labels' style) and
// gFaxCoverDefaultLayout and gFaxCoverLabelLayout (their layouts). Main
// thread only.
#pragma once

#include "panels/watermark/WatermarkData.h"
#include "platform/cf.h"
#include "platform/graphics.h"

// Draws the cover sheet into a new PDF document on consumer, with *page
// as its media box. A block is drawn when its text is not empty, its label
// before it when the label is not empty; a line break in a text ends a
// line and is not drawn, and an empty paragraph leaves an empty line.
// watermark (may be NULL) is drawn
// over the whole page at its density. paramErr for a NULL consumer or
// page, a page without area, or a text that is not a string; memFullErr
// when no PDF context or text object can be made; else the first failure
// of laying out the text, or 0.
OSStatus DrawFaxCover(CGDataConsumerRef consumer, CGRect* page, CFStringRef senderLabel, CFStringRef sender,
                      CFStringRef recipientsLabel, CFStringRef recipients, CFStringRef notesLabel, CFStringRef notes,
                      _WatermarkData* watermark);

// The three blocks, alike: the label (when given) in the label style, then
// the text in the default style, from the pen at (*x, *y) within *content;
// the pen is left after the last line drawn. The text objects must have
// been made by DrawFaxCover, which binds them to context.
OSStatus DrawFaxCoverSender(CGContextRef context, CGRect* content, long* x, long* y, CFStringRef label,
                            CFStringRef text);
OSStatus DrawFaxCoverRecipients(CGContextRef context, CGRect* content, long* x, long* y, CFStringRef label,
                                CFStringRef text);
OSStatus DrawFaxCoverNotes(CGContextRef context, CGRect* content, long* x, long* y, CFStringRef label,
                           CFStringRef text);

// Draws the layout's text (textLength units from its start) line by line,
// each line at most lineWidth wide, as the page rules above say (a word
// wider than the line is broken inside). 0 also when the bottom stopped
// the drawing; the failure of breaking, measuring or drawing a line.
OSStatus RenderWrappingText(ATSUTextLayout layout, CGRect* content, UniCharCount textLength, long* x, long* y,
                            long lineWidth);
