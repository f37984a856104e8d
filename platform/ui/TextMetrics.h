// Internal to the platform library: text measurement for best control
// sizes, through FreeType with a fixed font file, so that results repeat on
// every machine that has the font package. Not for the product's code.
//
// Process-wide state kept in TextMetrics.cpp: the FreeType library and the
// two faces (regular and bold), loaded on first use.
#pragma once

#include <string>

namespace ui::text {

// The font files: the system font and its bold face.
extern const char* const kRegularFontPath;
extern const char* const kBoldFontPath;

// The file the texts are measured with: DejaVu Sans (bold) as fontconfig
// finds it, else the path above. Chosen once; drawing opens the same file
// (ui/ControlDrawing.cpp), so that drawn texts are as wide as their
// measurement.
const std::string& fontFile(bool bold);

struct LineMetrics {
  double ascent = 0;      // above the baseline
  double descent = 0;     // below the baseline, positive
  double lineHeight = 0;  // ascent + descent + line gap
};

// Tabs advance to the next tab stop of the line, every kTabStopEms times
// the text size from the line's start, as the drawing does.
constexpr double kTabStopEms = 2.0;
double nextTabStop(double x, double size);

// The width of one line of text at size points (72 per inch): the sum of
// the glyphs' advances (tabs to their stops), without hinting or kerning. False, with a line on
// standard error the first time, when the font file cannot be read.
bool measureLine(const std::u16string& text, double size, bool bold, double* width);
bool lineMetrics(double size, bool bold, LineMetrics* out);

}  // namespace ui::text
