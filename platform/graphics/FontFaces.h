// Internal to the platform library: the faces behind the fonts, as the text
// layout, the glyph drawing and the font subsetter use them. Not for the
// product's code.
//
// A face is a font file's bytes, read once and checked (Sfnt below), with
// HarfBuzz's face and font over them; the faces of registered fonts also
// carry a FreeType face and a cairo font face over the same bytes, for
// drawing and outlines. Every part takes its face from here, so a font
// always means the same glyphs.
#pragma once

#include <hb.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsImpl.h"

namespace graphics::fonts {

constexpr uint32_t tag(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

// A font in sfnt form (TrueType or OpenType), its table directory and the
// fields the platform reads itself, each checked against the data: the
// directory fits, every table lies within the data, 'head' has its magic
// number and a unitsPerEm of 16 to 16384, 'maxp' a glyph count of at least
// one, 'hhea' and 'hmtx' agree with it, and for TrueType outlines 'loca'
// holds numGlyphs + 1 offsets that rise and stay within 'glyf'.
struct Sfnt {
  struct Table {
    uint32_t tag = 0;
    uint32_t offset = 0;  // from the start of the data
    uint32_t length = 0;
  };
  std::span<const uint8_t> data;
  std::vector<Table> tables;
  uint32_t version = 0;          // 0x00010000, 'true' or 'OTTO'
  uint32_t headVersion = 0;      // 16.16
  uint32_t fontRevision = 0;     // 16.16
  uint16_t unitsPerEm = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int16_t indexToLocFormat = 0;
  uint16_t numGlyphs = 0;
  bool trueTypeOutlines = false;  // 'glyf' and 'loca'
  std::vector<uint32_t> glyphOffsets;  // numGlyphs + 1 'loca' entries, in bytes (TrueType outlines only)

  const Table* find(uint32_t t) const;
  std::span<const uint8_t> table(uint32_t t) const;
};

// Reads the face at faceIndex (of a collection, else 0); false with the
// reason in *why when the data is no sfnt or fails a check.
bool parseSfnt(std::span<const uint8_t> data, int faceIndex, Sfnt& out, std::string* why);

struct FtHolder;

struct Face {
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face();

  std::shared_ptr<const std::vector<uint8_t>> bytes;
  int faceIndex = 0;
  Sfnt sfnt;
  std::string postScriptName;
  hb_face_t* hbFace = nullptr;
  hb_font_t* hbFont = nullptr;  // scaled to unitsPerEm: positions in font units
  // Per em, from HarfBuzz's horizontal extents; descent is positive.
  double ascent = 0, descent = 0, lineGap = 0;
  // Registered fonts only: the cairo face (over FreeType) glyphs are
  // drawn and outlined with; whether it is synthesised bold.
  cairo_font_face_t* cairo = nullptr;
};

// The face of a registered font (ATSUFontID), made on first use and kept
// for the process; nullptr, with the reason on standard error once, when
// the font is unknown or its file does not read or check.
const Face* faceForFont(UInt32 fontID);
// A face over font data (no drawing); nullptr with *why when it fails.
std::unique_ptr<Face> faceFromData(std::vector<uint8_t> bytes, int faceIndex, std::string* why);

}  // namespace graphics::fonts
