// Font embedding for text watermarks: the printer driver prints a text
// watermark with the watermark's own font, which the printer may not have,
// so the font goes into the watermark library as a PostScript font program
// that the ticket names.
//
// On system 10.4 and later the program is a subset made by the drawing
// layer's PostScript subsetter (Type 42, else Type 1) holding glyph 0 and
// the laid-out glyphs of every text watermark of the library in that font,
// stored under "VK-<PostScript name>-VK". One name serves every watermark
// of a font, so the subset stored under it always covers all of them; its
// encoding is the converted watermark's: character code i selects the i-th
// glyph of its laid-out text (codes 0 to 255). Before 10.4 the whole
// TrueType file is converted to a Type 42 font (convertTTFtoPS42), stored
// under the PostScript name itself.
//
// Font files are outside input: every offset, length, 'loca' entry and
// 'post' string is checked against the data before it is read; names that
// go into the program must be PostScript names (1 to 127 printable ASCII
// characters, none of them a space or one of ( ) < > [ ] { } / %): a font
// name that is not is refused, a glyph name that is not leaves its glyph
// unnamed. Numbers are written the same in every locale. A conversion that
// fails appends and stores nothing; its reason goes to standard error as a
// "DEBUG: " line, the only lines this code prints.
//
// Process-wide state: none (the two name tables are constant data).
#pragma once

#include <vector>

#include "platform/cf.h"

// The glyph names of the Type 42 conversion: StandardEncodings is
// PostScript's StandardEncoding by character code (".notdef" where a code
// is unencoded); macGlyphEncoding the 258 glyph names of the standard
// Macintosh glyph order by 'post' name index, as the converter writes them.
extern const char* const StandardEncodings[256];
extern const char* const macGlyphEncoding[258];

// The table tagged tag of the sfnt font in fontData: its first byte, and
// its length in *length when length is not NULL. NULL when the data holds
// no such table, or its table directory or that table's extent is not
// within the data.
const UInt8* find_table(UInt32 tag, CFDataRef fontData, UInt32* length = nullptr);

// Appends to out a Type 42 font program, named fontName, of the whole
// TrueType font in fontData (the data is not changed). False, appending
// nothing, when the font cannot be converted (a vital table missing or
// malformed, a 'name' table of a format other than 0, unitsPerEm 0, a table
// that cannot be cut into PostScript strings, a name that is no PostScript
// name); the reason is on standard error.
Boolean convertTTFtoPS42(CFDataRef fontData, CFStringRef fontName, CFMutableDataRef out);

// The font program for a text in the font of that PostScript name, on the
// path the system version selects (RunningOn104OrLater), without storing
// it. textGlyphs are the text's laid-out glyphs (they make the subset's
// encoding), otherGlyphs further glyphs the subset must hold (the other
// watermarks' of the same font). *programName (the caller releases it) is
// the name the program is to be stored under. NULL, with *programName
// NULL, when no program can be made; the reason is on standard error.
CFDataRef CreateWatermarkFontProgram(CFStringRef postScriptName, const std::vector<UInt16>& textGlyphs,
                                     const std::vector<UInt16>& otherGlyphs, CFStringRef* programName);

// Embeds the font of the text watermark stored under watermarkName in the
// library fileName: makes its program (the subset covering every text
// watermark of the library in that font) and stores it with storeFontData.
// Only once the subset is stored does *subsetFontName (when given) name it,
// the previous name being released; before 10.4 it is left alone, as the
// ticket names no whole-font program. A picture watermark or a name with
// no record does nothing. Other watermarks' glyphs the font lacks are left
// out. True when a program was stored; false, storing nothing and leaving
// *subsetFontName as it was, when making or storing it failed, or when on
// the subset path the text has no laid-out glyphs (it was never drawn);
// the reason is on standard error.
Boolean convertFont(CFStringRef fileName, CFStringRef watermarkName, CFStringRef* subsetFontName);
