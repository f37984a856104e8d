// The watermark record: one text or picture watermark as the library keeps
// it, the editor edits it and the drawing code draws it.
//
// The record owns everything it holds: its strings and its glyph list are
// values, so a copy is deep and two records never share a buffer. The
// bounds below are those of the library file's fixed-size fields; the
// library cuts a longer string when it loads one (see WatermarkLibrary.h).
//
// No process-wide state.
#pragma once

#include <string>
#include <vector>

#include "platform/cf.h"

// Bytes of UTF-8 a string field keeps (text, fileName, fontName) and a path
// keeps (filePath), each without a terminator.
constexpr size_t kWatermarkStringBytes = 511;
constexpr size_t kWatermarkPathBytes = 8191;

// kind
constexpr SInt32 kWatermarkKindPicture = 0;
constexpr SInt32 kWatermarkKindText = 1;

// units
constexpr SInt32 kWatermarkUnitsInches = 0;
constexpr SInt32 kWatermarkUnitsMillimeters = 1;

struct _WatermarkData {
  std::string text;      // UTF-8; empty for a picture watermark
  std::string fileName;  // the picture's file name (last path component)
  std::string filePath;  // the picture's POSIX path
  std::string fontName;  // PostScript name of the text's font
  float xOffset = 0;     // text centre from the page centre, inches, x right
  float yOffset = 0;     // ... and y up
  float fontColor[4] = {0, 0, 0, 0};  // red, green, blue, alpha, 0..1: the colour control's
  float wellColor[4] = {0, 0, 0, 0};  // red, green, blue, alpha, 0..1: the text is drawn in it
  SInt32 angle = 0;      // degrees, counter-clockwise
  SInt32 density = 0;    // opacity in percent
  SInt32 scale = 0;      // picture scale in percent
  SInt32 units = 0;      // kWatermarkUnitsInches or kWatermarkUnitsMillimeters
  SInt32 fontSize = 0;   // points
  SInt32 kind = 0;       // kWatermarkKindText or kWatermarkKindPicture; not stored
  double pageWidth = 0;  // points, of the page last previewed on; not stored
  double pageHeight = 0;
  double xPos = 0;       // the text origin (points) at which the text was last drawn
  double yPos = 0;
  // The glyph identifiers of the laid-out text, in text order; empty when
  // the record has none (the library then stores no glyphs).
  std::vector<UInt16> glyphs;

  SInt32 glyphCount() const { return static_cast<SInt32>(glyphs.size()); }
  // The key the library stores the record under: the text of a text
  // watermark (kind not 0), the file name of a picture.
  const std::string& name() const { return kind != kWatermarkKindPicture ? text : fileName; }
};
