// Internal to the platform library: the system's fonts as fontconfig lists
// them, each with the numbers the font calls hand out. Not for the
// product's code. The font calls of the toolkit (Font Panel, font
// database) and of the drawing layer (text layout, fonts, subsets) all
// resolve fonts here, so that every part sees the same face for a font.
//
// A font's id (ATSUFontID, and the font reference of the other font calls)
// and its family's number are given in a fixed order (family name, then
// style, then file and face index), from 1, when the list is first read;
// they stay for the life of the process. Each font resolves to its file and
// face index, which FreeType opens.
//
// Process-wide state kept in FontRegistry.cpp: the list, read on first use
// (main thread).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/MacTypes.h"

namespace graphics::fonts {

// QuickDraw style bits of a face within its family.
enum : SInt16 { kStyleBold = 1, kStyleItalic = 2, kStyleCondensed = 0x20, kStyleExtended = 0x40 };

struct Font {
  UInt32 id = 0;
  SInt16 family = 0;
  SInt16 style = 0;             // the QuickDraw style bits
  std::string familyName;       // the first family name fontconfig gives
  std::string styleName;        // e.g. "Bold Oblique"
  std::string fullName;         // e.g. "DejaVu Sans Bold Oblique"
  std::string postScriptName;   // e.g. "DejaVuSans-BoldOblique"
  std::string file;
  int faceIndex = 0;
};

struct Family {
  SInt16 id = 0;
  std::string name;
  std::vector<UInt32> fonts;  // in id order; the first is the plainest
};

// Every font, in id order (fonts()[i].id == i + 1).
const std::vector<Font>& fonts();
const std::vector<Family>& families();
const Font* fontByID(UInt32 id);
// By PostScript name; a name of the alias table (kFontAliases, in
// FontRegistry.cpp) that no installed font carries resolves to its
// metric-compatible substitute. When the substitute is not installed
// either, nullptr, with a line on standard error naming both.
const Font* fontByPostScriptName(std::string_view name);
const Font* fontByFullName(std::string_view name);
const Family* familyByID(SInt16 id);
const Family* familyNamed(std::string_view name);
// The font of the family with exactly those style bits, else nullptr.
const Font* fontInFamily(SInt16 family, SInt16 style);
// The font text is set in when nothing names one: DejaVu Sans, the
// toolkit's system font, else the first font; nullptr when there is none.
const Font* defaultFont();

}  // namespace graphics::fonts
