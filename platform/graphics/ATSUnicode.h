// Unicode text layout: styles, text layouts, measuring, line breaking,
// drawing into a CG context, and the laid-out glyph records. Text is shaped
// by HarfBuzz on the face the font resolves to (graphics/FontRegistry.h),
// measured from its outlines and drawn by cairo, so the glyph identifiers a
// layout reports are glyphs of the face that is drawn and embedded.
//
// Conventions of this system:
// - A style's attributes are copied into the layout when the style is
//   applied (ATSUSetRunStyle, ATSUCreateTextLayoutWithTextPtr); the text is
//   copied when it is set. Later changes to either reach the layout when
//   they are applied again.
// - The CG context of a layout (kATSUCGContextTag) is not retained; a
//   context released since it was bound is no longer drawn into
//   (ATSUDrawText then answers kATSUInvalidTextLayoutErr), never touched.
// - A layout is one line: soft line breaks are not kept, so a range asked
//   for is laid out as one line. With a line width set, the flush factor
//   places a range within it and the justification factor spreads the
//   rest over the range's spaces (not on the text's last line when
//   kATSLineLastNoJustification is set). ATSUBreakLine answers where a line of the
//   given width ends; the caller measures and draws that range.
// - Glyph records are one per laid-out glyph, without the terminating
//   record of the original engine; originalOffset is in bytes from the
//   start of the text (two per UTF-16 unit), realPos the glyph's pen
//   position from the line's start (16.16 fixed, points).
// - Measurements are unhinted, in points, y downwards from the origin
//   given, turned with the line rotation (counter-clockwise, degrees).
// - Only fonts in sfnt form (TrueType and OpenType) lay out; a style set to
//   any other font answers kATSUInvalidFontErr. A style without a font uses
//   the default font (DejaVu Sans).
#pragma once

#include <stddef.h>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/system/Files.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 ATSUFontID;
typedef UInt32 ATSFontRef;
typedef UInt32 FMFont;
typedef Fixed ATSUTextMeasurement;
typedef UInt32 ATSUAttributeTag;
typedef void* ATSUAttributeValuePtr;
typedef const void* ConstATSUAttributeValuePtr;
typedef unsigned long UniCharArrayOffset;
typedef const UniChar* ConstUniCharArrayPtr;
typedef UInt16 ATSGlyphRef;
typedef UInt16 GlyphID;
typedef UInt32 ATSGlyphInfoFlags;
typedef Fixed ATSUTextMeasurementFixed;
typedef struct OpaqueATSUStyle* ATSUStyle;
typedef struct OpaqueATSUTextLayout* ATSUTextLayout;
typedef struct ATSGlyphVector* ATSULineRef;
typedef UInt32 ATSUDirectDataSelector;

enum {
  kATSUFromTextBeginning = 0xFFFFFFFFu,
  kATSUToTextEnd = 0xFFFFFFFFu,
};

// Status codes.
enum {
  kATSUInvalidTextLayoutErr = -8790,
  kATSUInvalidStyleErr = -8791,
  kATSUInvalidTextRangeErr = -8792,
  kATSUInvalidFontErr = -8796,
  kATSUInvalidAttributeValueErr = -8797,
  kATSUInvalidAttributeSizeErr = -8798,
  kATSUInvalidAttributeTagErr = -8799,
  kATSUNoStyleRunsAssignedErr = -8802,
  kATSULineBreakInWord = -8808,
};

// Layout and line controls.
enum {
  kATSULineWidthTag = 1,                // ATSUTextMeasurement; 0: no width
  kATSULineRotationTag = 2,             // Fixed degrees, counter-clockwise
  kATSULineJustificationFactorTag = 4,  // Fract 0 (none) .. 1 (full)
  kATSULineFlushFactorTag = 5,          // Fract 0 (start) .. 1 (end)
  kATSULineLayoutOptionsTag = 7,        // ATSLineLayoutOptions
  kATSUCGContextTag = 32767,            // CGContextRef
};
// Style attributes.
enum {
  kATSUQDBoldfaceTag = 256,      // Boolean
  kATSUQDItalicTag = 257,        // Boolean
  kATSUFontTag = 261,            // ATSUFontID
  kATSUSizeTag = 262,            // Fixed points
  kATSUColorTag = 263,           // RGBColor, opaque
  kATSURGBAlphaColorTag = 288,   // ATSURGBAlphaColor
};

#define kATSUNoJustification ((Fract)0x00000000)
#define kATSUFullJustification ((Fract)0x40000000)
#define kATSUStartAlignment ((Fract)0x00000000)
#define kATSUEndAlignment ((Fract)0x40000000)
#define kATSUCenterAlignment ((Fract)0x20000000)

typedef UInt32 ATSLineLayoutOptions;
enum {
  kATSLineNoLayoutOptions = 0,
  kATSLineLastNoJustification = 0x00000020,
};

typedef struct ATSURGBAlphaColor {
  float red;
  float green;
  float blue;
  float alpha;
} ATSURGBAlphaColor;

typedef struct FixedPoint {
  Fixed x;
  Fixed y;
} FixedPoint;

typedef struct ATSTrapezoid {
  FixedPoint upperLeft;
  FixedPoint upperRight;
  FixedPoint lowerRight;
  FixedPoint lowerLeft;
} ATSTrapezoid;

// Kinds of origins for glyph bounds; measurements here are fractional
// whatever the kind.
enum {
  kATSUseCaretOrigins = 0,
  kATSUseDeviceOrigins = 1,
  kATSUseFractionalOrigins = 2,
  kATSUseOriginFlags = 3,
};

typedef struct ATSLayoutRecord {
  ATSGlyphRef glyphID;
  ATSGlyphInfoFlags flags;
  ByteCount originalOffset;
  Fixed realPos;
} ATSLayoutRecord;

enum {
  kATSUDirectDataLayoutRecordATSLayoutRecordCurrent = 100,
};

// Styles. A new style is 12 points, opaque black, the default font.
OSStatus ATSUCreateStyle(ATSUStyle* oStyle);
OSStatus ATSUDisposeStyle(ATSUStyle iStyle);
// Sets each tag to its value; a tag this system does not know, a value of
// the wrong size or out of range fails the call with nothing set.
OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount, const ATSUAttributeTag iTag[],
                           const ByteCount iValueSize[], const ATSUAttributeValuePtr iValue[]);

// Layouts.
OSStatus ATSUCreateTextLayout(ATSUTextLayout* oTextLayout);
OSStatus ATSUCreateTextLayoutWithTextPtr(ConstUniCharArrayPtr iText, UniCharArrayOffset iTextOffset,
                                         UniCharCount iTextLength, UniCharCount iTextTotalLength,
                                         ItemCount iNumberOfRuns, const UniCharCount iRunLengths[],
                                         ATSUStyle iStyles[], ATSUTextLayout* oTextLayout);
OSStatus ATSUDisposeTextLayout(ATSUTextLayout iTextLayout);
// The layout's text: iTextLength units from iTextOffset of a buffer of
// iTextTotalLength units. Style runs set before are dropped.
OSStatus ATSUSetTextPointerLocation(ATSUTextLayout iTextLayout, ConstUniCharArrayPtr iText,
                                    UniCharArrayOffset iTextOffset, UniCharCount iTextLength,
                                    UniCharCount iTextTotalLength);
// Offsets here and below count from the start of the layout's text.
OSStatus ATSUSetRunStyle(ATSUTextLayout iTextLayout, ATSUStyle iStyle, UniCharArrayOffset iRunStart,
                         UniCharCount iRunLength);
OSStatus ATSUSetLayoutControls(ATSUTextLayout iTextLayout, ItemCount iAttributeCount, const ATSUAttributeTag iTag[],
                               const ByteCount iValueSize[], const ATSUAttributeValuePtr iValue[]);
// Line controls apply to the whole layout, which is one line.
OSStatus ATSUSetLineControls(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart, ItemCount iAttributeCount,
                             const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                             const ATSUAttributeValuePtr iValue[]);

// The ink bounds of the range drawn at (iLocationX, iLocationY): whole
// points, y downwards, relative to the point the origin is given from.
OSStatus ATSUMeasureTextImage(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset, UniCharCount iLineLength,
                              ATSUTextMeasurement iLocationX, ATSUTextMeasurement iLocationY, Rect* oTextImageRect);
// Draws the range with its baseline's start at (iLocationX, iLocationY) of
// the bound context's user space.
OSStatus ATSUDrawText(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset, UniCharCount iLineLength,
                      ATSUTextMeasurement iLocationX, ATSUTextMeasurement iLocationY);
// Where a line starting at iLineStart and at most iLineWidth wide ends:
// after the last break opportunity that fits (spaces at its end hang), or
// after a hard line break. kATSULineBreakInWord when not even one word
// fits: the line then ends after the last character that fits (at least
// one).
OSStatus ATSUBreakLine(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart, ATSUTextMeasurement iLineWidth,
                       Boolean iUseAsSoftLineBreak, UniCharArrayOffset* oLineBreak);
// One trapezoid for the range at the base point: from its first pen
// position to its last, from the line's ascent above the baseline to its
// descent below, turned with the line rotation; y downwards.
OSStatus ATSUGetGlyphBounds(ATSUTextLayout iTextLayout, ATSUTextMeasurement iTextBasePointX,
                            ATSUTextMeasurement iTextBasePointY, UniCharArrayOffset iBoundsCharStart,
                            UniCharCount iBoundsCharLength, UInt16 iTypeOfBounds, ItemCount iMaxNumberOfBounds,
                            ATSTrapezoid oGlyphBounds[], ItemCount* oActualNumberOfBounds);

// The laid-out glyph records of the line starting at iLineOffset (to the
// end of the text): a new array the caller gives back with
// ATSUDirectReleaseLayoutDataArrayPtr. Only the selector
// kATSUDirectDataLayoutRecordATSLayoutRecordCurrent is offered.
OSStatus ATSUDirectGetLayoutDataArrayPtrFromTextLayout(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                                                       ATSUDirectDataSelector iDataSelector,
                                                       void* oLayoutDataArrayPtr[], ItemCount* oLayoutDataCount);
// iLineRef is ignored (may be NULL); an array not handed out here is left
// alone (paramErr).
OSStatus ATSUDirectReleaseLayoutDataArrayPtr(ATSULineRef iLineRef, ATSUDirectDataSelector iDataSelector,
                                             void* iLayoutDataArrayPtr[]);

// Font references: an ATS font reference, a font manager font and an
// ATSUFontID are the same number here (graphics/FontRegistry.h).
// kInvalidFont (0) for a reference that names no font.
FMFont FMGetFontFromATSFontRef(ATSFontRef iFont);
ATSFontRef FMGetATSFontRefFromFont(FMFont iFont);
// The file that holds the font (fontconfig's file; a collection holds
// several faces): kFMInvalidFontErr for an unknown font, paramErr for a
// NULL oFontContainer, bdNamErr for a path too long for the record.
enum { kFMInvalidFontErr = -982 };
OSStatus FMGetFontContainer(FMFont iFont, FSSpec* oFontContainer);

#ifdef __cplusplus
}
#endif
