// Fonts of the drawing layer and their PostScript subsets.
//
// A font is made from a platform font (an ATS font reference, which is the
// ATSUFontID of graphics/ATSUnicode.h) or from font data; either way its
// bytes are checked before anything of them is used. Subsets are Type 42
// programs: the TrueType subset of the glyphs asked for, made by HarfBuzz's
// subsetter with the glyph identifiers kept, so that glyph identifiers of a
// text layout select the same glyphs in the subset. Type 1 subsets cannot
// be made here (CGFontCanCreatePostScriptSubset answers false).
//
// Fonts are CF objects: CFRetain and CFRelease work on them as well as
// CGFontRetain and CGFontRelease, which accept NULL.
#pragma once

#include <stddef.h>

#include "platform/cf/CFData.h"
#include "platform/cf/CFString.h"
#include "platform/graphics/CGDataProvider.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGFont* CGFontRef;
typedef UInt16 CGGlyph;

typedef enum {
  kCGFontPostScriptFormatType1 = 1,
  kCGFontPostScriptFormatType3 = 3,
  kCGFontPostScriptFormatType42 = 42
} CGFontPostScriptFormat;

// platformFontReference points to an ATSFontRef. NULL for a reference that
// names no font, or a font whose file is not a TrueType or OpenType font
// that passes the checks.
CGFontRef CGFontCreateWithPlatformFont(void* platformFontReference);
// The font of the data (the first face of a collection); NULL when it does
// not pass the checks, with the reason on standard error.
CGFontRef CGFontCreateWithDataProvider(CGDataProviderRef provider);
CFTypeID CGFontGetTypeID(void);
CGFontRef CGFontRetain(CGFontRef font);
void CGFontRelease(CGFontRef font);
// The caller releases the name; NULL when the font has none.
CFStringRef CGFontCopyPostScriptName(CGFontRef font);
size_t CGFontGetNumberOfGlyphs(CGFontRef font);
int CGFontGetUnitsPerEm(CGFontRef font);

// Type 42 for fonts with TrueType outlines; false for every other format.
bool CGFontCanCreatePostScriptSubset(CGFontRef font, CGFontPostScriptFormat format);
// A PostScript font program named subsetName holding glyph 0 and the
// glyphs given (count of them); character code i of its encoding selects
// glyph encoding[i] (glyph 0, .notdef, where encoding is NULL). The caller
// releases the data. NULL, with the reason on standard error, when the
// format cannot be made, a glyph is beyond the font's glyphs, or the name
// is no PostScript name (1 to 127 printable ASCII characters, none of
// them a space or one of ( ) < > [ ] { } / %). Numbers are written the same
// whatever the process's locale.
CFDataRef CGFontCreatePostScriptSubset(CGFontRef font, CFStringRef subsetName, CGFontPostScriptFormat format,
                                       const CGGlyph glyphs[], size_t count, const CGGlyph encoding[256]);

#ifdef __cplusplus
}
#endif
