// Unicode text layout over HarfBuzz (shaping), ICU (line breaks) and cairo
// (outlines and drawing), on the faces of graphics/FontFaces.h.
//
// Process-wide state (main thread only, like all drawing):
//   gStyles, gLayouts  every live style and layout, owned here, so that a
//                      disposed or foreign handle is refused.
//   gRecordArrays      the glyph-record arrays handed out and not yet given
//                      back.
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ATSUnicode.h"
#include "platform/graphics/ContextImpl.h"
#include "platform/graphics/FixMath.h"
#include "platform/graphics/FontFaces.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/system.h"

namespace {

namespace fonts = graphics::fonts;

// Lays out styled UTF-16 text and measures, breaks and draws it. Callers hold the addresses of
// styles and layouts as handles, which are looked up in global maps before use. Measuring,
// drawing, bounds and glyph records go through resolveRange and then place, which calls shape for
// the whole text and keeps the glyphs of the range; line breaking calls shape directly. Shaped
// glyphs are not kept between calls, so a change to runs or controls shows in the next one. Text
// has to be set before its runs, because setting it drops them.
struct StyleData {
  ATSUFontID font = 0;  // 0: the default font
  double size = 12;
  double color[4] = {0, 0, 0, 1};
  bool bold = false;
  bool italic = false;
};

// Offsets count UTF-16 units. The style is a copy taken when the run was set, so changing or
// disposing of the style object later does not reach it.
struct Run {
  UniCharArrayOffset start = 0;
  UniCharCount length = 0;
  StyleData style;
};

// One shaped glyph: its pen position from the start of the text (points),
// its offset from there, its advance, and how it is drawn.
struct Glyph {
  uint16_t id = 0;
  uint32_t cluster = 0;  // UTF-16 index of its first character
  double pen = 0, dx = 0, dy = 0, advance = 0;
  const fonts::Face* face = nullptr;
  double size = 12;
  // Points into the layout's own runs, not the copies from segments(), so glyphs must not be used
  // once the runs change. Null where no run was set; addGlyphs then draws in black.
  const double* color = nullptr;
  bool emboldened = false;  // bold asked for, and the family has no bold face
};

// NaN is caught first because std::clamp would let it through.
double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
double fractToDouble(Fract f) { return double(f) / double(0x40000000); }

}  // namespace

struct OpaqueATSUStyle {
  StyleData data;
};

struct OpaqueATSUTextLayout {
  std::u16string text;
  std::vector<Run> runs;  // in text order, not overlapping
  const void* context = nullptr;  // not retained (see ATSUnicode.h)
  double lineWidth = 0;
  double rotation = 0;  // degrees, counter-clockwise
  // The share of the leftover width put before the line, from 0 to 1: 0.5 centres it and 1 sets it
  // against the far end.
  double flush = 0;
  // The share of the leftover width spread over the spaces, from 0 to 1. It is taken first, and
  // flush works on what remains.
  double justification = 0;
  ATSLineLayoutOptions options = 0;
};

namespace {

std::map<const OpaqueATSUStyle*, std::unique_ptr<OpaqueATSUStyle>> gStyles;
std::map<const OpaqueATSUTextLayout*, std::unique_ptr<OpaqueATSUTextLayout>> gLayouts;
// Keyed by the address of the first record, the same pointer the caller was given.
std::map<const void*, std::vector<ATSLayoutRecord>> gRecordArrays;

OpaqueATSUStyle* asStyle(ATSUStyle s) {
  auto it = gStyles.find(s);
  return it == gStyles.end() ? nullptr : it->second.get();
}
OpaqueATSUTextLayout* asLayout(ATSUTextLayout l) {
  auto it = gLayouts.find(l);
  return it == gLayouts.end() ? nullptr : it->second.get();
}

// The face a style draws with: its font, or the family's bold (italic)
// face when it asks for one and the family has it.
struct Resolved {
  const fonts::Face* face = nullptr;
  bool emboldened = false;
};
// Adds the bold and italic bits asked for to the font's own and looks for such a face in the
// family. If that yields none, the font's own face is used: missing bold is marked for addGlyphs
// to stroke, while missing italic stays upright. A null face makes shape() fail.
Resolved resolve(const StyleData& style) {
  Resolved r;
  const fonts::Font* font = style.font ? fonts::fontByID(style.font) : fonts::defaultFont();
  if (!font) return r;
  SInt16 want = font->style;
  if (style.bold) want |= fonts::kStyleBold;
  if (style.italic) want |= fonts::kStyleItalic;
  if (want != font->style)
    if (const fonts::Font* styled = fonts::fontInFamily(font->family, want)) {
      if (const fonts::Face* f = fonts::faceForFont(styled->id)) return Resolved{f, false};
    }
  r.face = fonts::faceForFont(font->id);
  r.emboldened = style.bold && !(font->style & fonts::kStyleBold);
  return r;
}

// The style of every stretch of the text: the runs, and the default style
// where no run was set.
std::vector<Run> segments(const OpaqueATSUTextLayout& l) {
  std::vector<Run> out;
  UniCharArrayOffset at = 0;
  const auto total = UniCharArrayOffset(l.text.size());
  for (const Run& r : l.runs) {
    if (r.start > at) out.push_back(Run{at, r.start - at, StyleData{}});
    out.push_back(r);
    at = r.start + r.length;
  }
  if (at < total) out.push_back(Run{at, total - at, StyleData{}});
  return out;
}

// Shapes the whole text, run by run, in logical order of the runs.
bool shape(const OpaqueATSUTextLayout& l, std::vector<Glyph>& glyphs) {
  glyphs.clear();
  double pen = 0;
  for (const Run& run : segments(l)) {
    if (run.length == 0) continue;
    const Resolved r = resolve(run.style);
    if (!r.face) return false;
    hb_buffer_t* buffer = hb_buffer_create();
    // HarfBuzz gets the whole text with the run as a window in it. It can see the characters
    // around the run, and the clusters come out as indices into the whole text, which the range
    // tests in place() and ATSUBreakLine need.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(l.text.data()), int(l.text.size()),
                        unsigned(run.start), int(run.length));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(r.face->hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Turns font units into points: an advance of 1024 in a face of 2048 units per em is 6 points
    // at size 12.
    const double scale = run.style.size / r.face->sfnt.unitsPerEm;
    for (unsigned i = 0; i < count; ++i) {
      Glyph g;
      g.id = uint16_t(info[i].codepoint);
      g.cluster = info[i].cluster;
      g.pen = pen;
      g.dx = pos[i].x_offset * scale;
      g.dy = -pos[i].y_offset * scale;  // y downwards
      g.advance = pos[i].x_advance * scale;
      g.face = r.face;
      g.size = run.style.size;
      g.emboldened = r.emboldened;
      pen += g.advance;
      glyphs.push_back(g);
    }
    hb_buffer_destroy(buffer);
  }
  // Colours point into the runs' styles, which outlive the glyphs' use.
  for (Glyph& g : glyphs)
    for (const Run& run : l.runs)
      if (g.cluster >= run.start && g.cluster < run.start + run.length) g.color = run.style.color;
  return true;
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x3000; }
bool isBreakSpace(char16_t c) { return isSpace(c) || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// A range of the text resolved against its length.
bool resolveRange(const OpaqueATSUTextLayout& l, UniCharArrayOffset offset, UniCharCount length,
                  UniCharArrayOffset& start, UniCharArrayOffset& end) {
  const auto total = UniCharArrayOffset(l.text.size());
  start = offset == kATSUFromTextBeginning ? 0 : offset;
  if (start > total) return false;
  if (length == kATSUToTextEnd) {
    end = total;
    return true;
  }
  // Compared with what is left, since adding could overflow: of 10 units, offset 4 leaves 6, so a
  // length of 7 is refused. An offset equal to total passes and gives an empty range.
  if (length > total - start) return false;
  end = start + length;
  return true;
}

// The glyphs of a range placed as a line: x from the line's start (with
// flush and justification), y downwards from the baseline.
struct Placed {
  std::vector<Glyph> glyphs;  // pen and offsets resolved into pen (x) and dy (y)
  double width = 0;           // pen advance of the whole range
  double ascent = 0, descent = 0;
};

// Keeps the glyphs whose cluster lies in [start, end), so a ligature belongs to the range that
// holds its first character. An empty range succeeds with no glyphs but with an ascent and
// descent. The answer is false when a run anywhere in the text has no face, even outside the
// range.
bool place(const OpaqueATSUTextLayout& l, UniCharArrayOffset start, UniCharArrayOffset end, Placed& out) {
  out = Placed{};
  std::vector<Glyph> all;
  if (!shape(l, all)) return false;
  double first = -1;
  for (const Glyph& g : all)
    if (g.cluster >= start && g.cluster < end) {
      if (first < 0) first = g.pen;
      out.glyphs.push_back(g);
    }
  for (Glyph& g : out.glyphs) g.pen -= first;
  for (const Glyph& g : out.glyphs) out.width += g.advance;
  // Metrics of the styles the range is set in (the first style's for an
  // empty range).
  for (const Run& run : segments(l)) {
    const bool touches = run.start < end && run.start + run.length > start;
    // For an empty range both ends of a segment count and the first match ends the loop, so
    // between two runs the earlier one gives the height.
    if (!touches && !(start == end && run.start <= start && start <= run.start + run.length)) continue;
    if (const fonts::Face* f = resolve(run.style).face) {
      out.ascent = std::max(out.ascent, f->ascent * run.style.size);
      out.descent = std::max(out.descent, f->descent * run.style.size);
    }
    if (start == end) break;
  }
  // Empty text comes here, as it has no segments; 12 is the size a StyleData starts with.
  if (out.glyphs.empty() && out.ascent == 0)
    if (const fonts::Face* f = resolve(StyleData{}).face) out.ascent = f->ascent * 12, out.descent = f->descent * 12;
  if (l.lineWidth > 0) {
    // Spaces at the end hang beyond the width.
    UniCharArrayOffset trimmed = end;
    while (trimmed > start && isBreakSpace(l.text[trimmed - 1])) --trimmed;
    // Trailing spaces add nothing to this width and are not stretched. A line that is too wide
    // gives a negative extra and is left as it is.
    double inkWidth = 0;
    std::vector<size_t> spaces;
    for (size_t i = 0; i < out.glyphs.size(); ++i)
      if (out.glyphs[i].cluster < trimmed) {
        inkWidth += out.glyphs[i].advance;
        if (isSpace(l.text[out.glyphs[i].cluster])) spaces.push_back(i);
      }
    double extra = l.lineWidth - inkWidth;
    const bool lastLine = end >= l.text.size();
    if (extra > 0 && l.justification > 0 && !spaces.empty() &&
        !(lastLine && (l.options & kATSLineLastNoJustification))) {
      // With a width of 100, ink of 80, two spaces and a factor of 0.5, each space grows by 5
      // points. That leaves an extra of 10, of which a flush factor of 0.5 moves the whole line by
      // 5.
      const double each = extra * l.justification / double(spaces.size());
      double shift = 0;
      size_t next = 0;
      // The pen is moved before shift grows, so a space stays where it is and what follows it
      // moves.
      for (size_t i = 0; i < out.glyphs.size(); ++i) {
        out.glyphs[i].pen += shift;
        if (next < spaces.size() && spaces[next] == i) shift += each, ++next;
      }
      out.width += shift;
      extra -= shift;
    }
    if (extra > 0 && l.flush > 0)
      for (Glyph& g : out.glyphs) g.pen += extra * l.flush;
  }
  return true;
}

// Made on first use and kept for the life of the process. With hinting off, cairo does not fit
// shapes or metrics to the pixel grid, in keeping with the unrounded positions from shape().
cairo_font_options_t* unhinted() {
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    return o;
  }();
  return options;
}

// Adds the outlines of the placed glyphs to cr's path, in its user space
// (y downwards), grouped by face and size.
void addGlyphs(cairo_t* cr, const Placed& placed, bool fill, double alpha) {
  cairo_set_font_options(cr, unhinted());
  size_t i = 0;
  // Each round takes the longest stretch that shares face, size, colour pointer and emboldening,
  // since cairo holds one font and one source at a time. The head matches itself, so a round takes
  // at least one glyph.
  while (i < placed.glyphs.size()) {
    size_t j = i;
    std::vector<cairo_glyph_t> run;
    const Glyph& head = placed.glyphs[i];
    while (j < placed.glyphs.size() && placed.glyphs[j].face == head.face && placed.glyphs[j].size == head.size &&
           placed.glyphs[j].color == head.color && placed.glyphs[j].emboldened == head.emboldened) {
      const Glyph& g = placed.glyphs[j];
      run.push_back(cairo_glyph_t{g.id, g.pen + g.dx, g.dy});
      ++j;
    }
    cairo_set_font_face(cr, head.face->cairo);
    cairo_set_font_size(cr, head.size);
    // Without fill, the groups gather in the current path for the caller to measure.
    if (!fill) {
      cairo_glyph_path(cr, run.data(), int(run.size()));
    } else {
      const double* c = head.color;
      const double black[4] = {0, 0, 0, 1};
      if (!c) c = black;
      // The style's alpha and the caller's multiply: 0.5 and 0.5 draw at 0.25.
      cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3] * alpha);
      if (head.emboldened) {
        // No bold face in the family: the outlines are stroked as well.
        cairo_new_path(cr);
        cairo_glyph_path(cr, run.data(), int(run.size()));
        // The line reaches half its width beyond the outline: at size 12 it is 0.4 points wide and
        // adds 0.2. ATSUMeasureTextImage widens its rectangle by the same half, size / 60, so the
        // two have to change together.
        cairo_set_line_width(cr, head.size / 30);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
      } else {
        cairo_show_glyphs(cr, run.data(), int(run.size()));
      }
    }
    i = j;
  }
}

// The value comes without a type, so its size has to match T exactly. memcpy is used because the
// pointer need not be aligned for T, and out stays untouched on failure.
template <typename T>
bool readValue(ByteCount size, const void* value, T& out) {
  if (size != sizeof(T) || !value) return false;
  std::memcpy(&out, value, sizeof(T));
  return true;
}

// Layout and line controls: validated all first, then set.
OSStatus setControls(OpaqueATSUTextLayout* l, ItemCount count, const ATSUAttributeTag tags[], const ByteCount sizes[],
                     const ATSUAttributeValuePtr values[]) {
  if (count && (!tags || !sizes || !values)) return paramErr;
  // Values gather in this copy, which carries text and runs along, so a bad tag leaves the layout
  // as it was. A tag given twice keeps its last value.
  OpaqueATSUTextLayout next = *l;
  for (ItemCount i = 0; i < count; ++i) {
    switch (tags[i]) {
      case kATSUCGContextTag: {
        // NULL is accepted and unbinds the context. The layout does not retain a context, which is
        // why ATSUDrawText checks again that it is alive.
        CGContextRef c = nullptr;
        if (!readValue(sizes[i], values[i], c)) return kATSUInvalidAttributeSizeErr;
        if (c && !graphics::isLiveContext(c)) return kATSUInvalidAttributeValueErr;
        next.context = c;
        break;
      }
      case kATSULineRotationTag: {
        Fixed f = 0;
        if (!readValue(sizes[i], values[i], f)) return kATSUInvalidAttributeSizeErr;
        next.rotation = Fix2X(f);
        break;
      }
      case kATSULineWidthTag: {
        Fixed f = 0;
        if (!readValue(sizes[i], values[i], f)) return kATSUInvalidAttributeSizeErr;
        // Zero passes and means no width, which turns off flush and justification in place().
        if (f < 0) return kATSUInvalidAttributeValueErr;
        next.lineWidth = Fix2X(f);
        break;
      }
      case kATSULineFlushFactorTag:
      case kATSULineJustificationFactorTag: {
        Fract f = 0;
        if (!readValue(sizes[i], values[i], f)) return kATSUInvalidAttributeSizeErr;
        const double v = fractToDouble(f);
        if (v < 0 || v > 1) return kATSUInvalidAttributeValueErr;
        (tags[i] == kATSULineFlushFactorTag ? next.flush : next.justification) = v;
        break;
      }
      case kATSULineLayoutOptionsTag:
        if (!readValue(sizes[i], values[i], next.options)) return kATSUInvalidAttributeSizeErr;
        break;
      default: return kATSUInvalidAttributeTagErr;
    }
  }
  *l = std::move(next);
  return noErr;
}

}  // namespace

extern "C" {

OSStatus ATSUCreateStyle(ATSUStyle* oStyle) {
  if (!oStyle) return paramErr;
  auto style = std::make_unique<OpaqueATSUStyle>();
  *oStyle = style.get();
  gStyles.emplace(style.get(), std::move(style));
  return noErr;
}

// Looks the address up without reading what it points to, so a second disposal gets an error code.
// Runs already set keep their copy of the style.
OSStatus ATSUDisposeStyle(ATSUStyle iStyle) {
  return gStyles.erase(iStyle) ? OSStatus(noErr) : OSStatus(kATSUInvalidStyleErr);
}

OSStatus ATSUSetAttributes(ATSUStyle iStyle, ItemCount iAttributeCount, const ATSUAttributeTag iTag[],
                           const ByteCount iValueSize[], const ATSUAttributeValuePtr iValue[]) {
  OpaqueATSUStyle* s = asStyle(iStyle);
  if (!s) return kATSUInvalidStyleErr;
  if (iAttributeCount && (!iTag || !iValueSize || !iValue)) return paramErr;
  // Changes gather in a copy, so a failing tag leaves the style as it was. Runs set earlier keep
  // the old values until the style is set on them again.
  StyleData next = s->data;
  for (ItemCount i = 0; i < iAttributeCount; ++i) {
    switch (iTag[i]) {
      case kATSUSizeTag: {
        Fixed f = 0;
        if (!readValue(iValueSize[i], iValue[i], f)) return kATSUInvalidAttributeSizeErr;
        // Sizes up to 16384 points, as the original engine allows.
        if (f <= 0 || f > Fixed(16384) * fixed1 / 2) return kATSUInvalidAttributeValueErr;
        next.size = Fix2X(f);
        break;
      }
      case kATSURGBAlphaColorTag: {
        ATSURGBAlphaColor c{};
        if (!readValue(iValueSize[i], iValue[i], c)) return kATSUInvalidAttributeSizeErr;
        next.color[0] = clamp01(c.red), next.color[1] = clamp01(c.green), next.color[2] = clamp01(c.blue);
        next.color[3] = clamp01(c.alpha);
        break;
      }
      case kATSUColorTag: {
        RGBColor c{};
        if (!readValue(iValueSize[i], iValue[i], c)) return kATSUInvalidAttributeSizeErr;
        // 65535 becomes exactly 1. This form of colour has no alpha, so one set earlier is
        // replaced by 1.
        next.color[0] = c.red / 65535.0, next.color[1] = c.green / 65535.0, next.color[2] = c.blue / 65535.0;
        next.color[3] = 1;
        break;
      }
      case kATSUFontTag: {
        ATSUFontID font = 0;
        if (!readValue(iValueSize[i], iValue[i], font)) return kATSUInvalidAttributeSizeErr;
        // A font whose face cannot be had is refused here, before any text is shaped with it.
        if (!fonts::fontByID(font) || !fonts::faceForFont(font)) return kATSUInvalidFontErr;
        next.font = font;
        break;
      }
      case kATSUQDBoldfaceTag:
      case kATSUQDItalicTag: {
        Boolean b = false;
        if (!readValue(iValueSize[i], iValue[i], b)) return kATSUInvalidAttributeSizeErr;
        (iTag[i] == kATSUQDBoldfaceTag ? next.bold : next.italic) = b != 0;
        break;
      }
      default: return kATSUInvalidAttributeTagErr;
    }
  }
  s->data = next;
  return noErr;
}

OSStatus ATSUCreateTextLayout(ATSUTextLayout* oTextLayout) {
  if (!oTextLayout) return paramErr;
  auto layout = std::make_unique<OpaqueATSUTextLayout>();
  *oTextLayout = layout.get();
  gLayouts.emplace(layout.get(), std::move(layout));
  return noErr;
}

// Works through the other calls in the order they need: the text first, because setting it clears
// the runs, then the runs one after another from offset 0. On failure the half-made layout is
// disposed of and the caller's handle stays NULL. Text beyond the last run keeps the default
// style.
OSStatus ATSUCreateTextLayoutWithTextPtr(ConstUniCharArrayPtr iText, UniCharArrayOffset iTextOffset,
                                         UniCharCount iTextLength, UniCharCount iTextTotalLength,
                                         ItemCount iNumberOfRuns, const UniCharCount iRunLengths[],
                                         ATSUStyle iStyles[], ATSUTextLayout* oTextLayout) {
  if (!oTextLayout) return paramErr;
  *oTextLayout = nullptr;
  ATSUTextLayout layout = nullptr;
  ATSUCreateTextLayout(&layout);
  OSStatus status = ATSUSetTextPointerLocation(layout, iText, iTextOffset, iTextLength, iTextTotalLength);
  UniCharArrayOffset at = 0;
  for (ItemCount i = 0; status == noErr && i < iNumberOfRuns; ++i) {
    if (!iRunLengths || !iStyles) {
      status = paramErr;
      break;
    }
    // Up to the end means what the earlier runs have left: in a text of 10 units, a first run of 4
    // leaves 6. at cannot pass iTextLength here, because ATSUSetRunStyle has checked the range of
    // each earlier run.
    const UniCharCount length = iRunLengths[i] == kATSUToTextEnd ? UniCharCount(iTextLength - at) : iRunLengths[i];
    status = ATSUSetRunStyle(layout, iStyles[i], at, length);
    at += length;
  }
  if (status != noErr) {
    ATSUDisposeTextLayout(layout);
    return status;
  }
  *oTextLayout = layout;
  return noErr;
}

OSStatus ATSUDisposeTextLayout(ATSUTextLayout iTextLayout) {
  return gLayouts.erase(iTextLayout) ? OSStatus(noErr) : OSStatus(kATSUInvalidTextLayoutErr);
}

// Copies iTextLength units from iTextOffset on, so the caller's buffer may go afterwards, and
// offsets in later calls count from the start of the copy.
OSStatus ATSUSetTextPointerLocation(ATSUTextLayout iTextLayout, ConstUniCharArrayPtr iText,
                                    UniCharArrayOffset iTextOffset, UniCharCount iTextLength,
                                    UniCharCount iTextTotalLength) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  if ((!iText && iTextTotalLength) || iTextOffset > iTextTotalLength || iTextLength > iTextTotalLength - iTextOffset)
    return kATSUInvalidTextRangeErr;
  l->text.assign(iText ? reinterpret_cast<const char16_t*>(iText) + iTextOffset : u"", iTextLength);
  // The old runs held offsets into the old text. Width, rotation and the other controls stay.
  l->runs.clear();
  return noErr;
}

OSStatus ATSUSetRunStyle(ATSUTextLayout iTextLayout, ATSUStyle iStyle, UniCharArrayOffset iRunStart,
                         UniCharCount iRunLength) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  OpaqueATSUStyle* s = asStyle(iStyle);
  if (!s) return kATSUInvalidStyleErr;
  UniCharArrayOffset start = 0, end = 0;
  if (!resolveRange(*l, iRunStart, iRunLength, start, end)) return kATSUInvalidTextRangeErr;
  if (start == end) return noErr;
  // The new run replaces what the old runs said about its range.
  std::vector<Run> runs;
  // A run that overlaps is cut to what lies outside the new one: an old [0, 10) and a new [3, 6)
  // leave [0, 3) and [6, 10) of the old. A run covered completely is dropped.
  for (const Run& r : l->runs) {
    const UniCharArrayOffset rs = r.start, re = r.start + r.length;
    if (re <= start || rs >= end) {
      runs.push_back(r);
      continue;
    }
    if (rs < start) runs.push_back(Run{rs, start - rs, r.style});
    if (re > end) runs.push_back(Run{end, re - end, r.style});
  }
  runs.push_back(Run{start, end - start, s->data});
  // The new run went in last, and segments() relies on text order. No two runs overlap, so start
  // alone decides.
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
  l->runs = std::move(runs);
  return noErr;
}

OSStatus ATSUSetLayoutControls(ATSUTextLayout iTextLayout, ItemCount iAttributeCount, const ATSUAttributeTag iTag[],
                               const ByteCount iValueSize[], const ATSUAttributeValuePtr iValue[]) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  return setControls(l, iAttributeCount, iTag, iValueSize, iValue);
}

// iLineStart is only checked against the text. The values go onto the layout itself, one set for
// all its lines, and stay until they are set again.
OSStatus ATSUSetLineControls(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart, ItemCount iAttributeCount,
                             const ATSUAttributeTag iTag[], const ByteCount iValueSize[],
                             const ATSUAttributeValuePtr iValue[]) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  if (iLineStart != kATSUFromTextBeginning && iLineStart > l->text.size()) return kATSUInvalidTextRangeErr;
  for (ItemCount i = 0; i < iAttributeCount && iTag; ++i)
    if (iTag[i] == kATSUCGContextTag) return kATSUInvalidAttributeTagErr;  // a layout control only
  return setControls(l, iAttributeCount, iTag, iValueSize, iValue);
}

// Measures ink, not advances, and needs no CG context: the outlines become a path on a recording
// surface, and the box around it is moved to the location and rounded outwards. A range without
// ink, such as spaces, succeeds with a rectangle of zeros, whatever the location.
OSStatus ATSUMeasureTextImage(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset, UniCharCount iLineLength,
                              ATSUTextMeasurement iLocationX, ATSUTextMeasurement iLocationY, Rect* oTextImageRect) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  if (!oTextImageRect) return paramErr;
  *oTextImageRect = Rect{0, 0, 0, 0};
  UniCharArrayOffset start = 0, end = 0;
  if (!resolveRange(*l, iLineOffset, iLineLength, start, end)) return kATSUInvalidTextRangeErr;
  Placed placed;
  if (!place(*l, start, end, placed)) return kATSUInvalidFontErr;
  if (placed.glyphs.empty()) return noErr;
  // The outlines, turned as drawn, in y-down space around the origin.
  graphics::SurfacePtr scratch(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr));
  graphics::CairoPtr cr(cairo_create(scratch.get()));
  cairo_rotate(cr.get(), -l->rotation * M_PI / 180);
  addGlyphs(cr.get(), placed, false, 1);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // cairo keeps the path in device space, so the outlines stay turned when the matrix is reset,
  // and the extents come out along the unrotated axes.
  cairo_identity_matrix(cr.get());
  cairo_fill_extents(cr.get(), &x1, &y1, &x2, &y2);
  if (x2 <= x1 || y2 <= y1) return noErr;
  // Emboldened glyphs reach a little further.
  const double grow = std::any_of(placed.glyphs.begin(), placed.glyphs.end(), [](const Glyph& g) { return g.emboldened; })
                          ? placed.glyphs.front().size / 60
                          : 0;
  const double ox = Fix2X(iLocationX), oy = Fix2X(iLocationY);
  // Clamped before the cast, because converting a double outside the range of SInt16 is undefined.
  auto pin = [](double v) { return SInt16(std::clamp(v, -32768.0, 32767.0)); };
  // Rounding outwards takes in each pixel touched: ink from 0.4 to 7.2 at location 10 gives left
  // 10 and right 18.
  oTextImageRect->left = pin(std::floor(x1 - grow + ox));
  oTextImageRect->top = pin(std::floor(y1 - grow + oy));
  oTextImageRect->right = pin(std::ceil(x2 + grow + ox));
  oTextImageRect->bottom = pin(std::ceil(y2 + grow + oy));
  return noErr;
}

OSStatus ATSUDrawText(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset, UniCharCount iLineLength,
                      ATSUTextMeasurement iLocationX, ATSUTextMeasurement iLocationY) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  UniCharArrayOffset start = 0, end = 0;
  if (!resolveRange(*l, iLineOffset, iLineLength, start, end)) return kATSUInvalidTextRangeErr;
  // Drawing goes to the bound CG context only, and only while it lives.
  if (!graphics::isLiveContext(l->context)) return kATSUInvalidTextLayoutErr;
  CGContext* c = graphics::asContext(static_cast<CGContextRef>(const_cast<void*>(l->context)));
  if (!c) return kATSUInvalidTextLayoutErr;
  Placed placed;
  if (!place(*l, start, end, placed)) return kATSUInvalidFontErr;
  cairo_t* cr = c->cr.get();
  cairo_save(cr);
  cairo_new_path(cr);
  // Points pass through these three in reverse order: flipped, turned, then moved, so the text
  // turns about its own base point. cairo_restore undoes them together with the font and source
  // that addGlyphs sets.
  cairo_translate(cr, Fix2X(iLocationX), Fix2X(iLocationY));
  cairo_rotate(cr, l->rotation * M_PI / 180);
  cairo_scale(cr, 1, -1);  // glyph space is y-down
  addGlyphs(cr, placed, true, c->state().alpha);
  cairo_restore(cr);
  return noErr;
}

// Shapes once, then tries the ICU line boundaries after the start and keeps the last one whose
// text fits. When none fits, the line is cut within a word; kATSULineBreakInWord reports that, and
// the offset is still set.
OSStatus ATSUBreakLine(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineStart, ATSUTextMeasurement iLineWidth,
                       Boolean /*iUseAsSoftLineBreak*/, UniCharArrayOffset* oLineBreak) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  const auto total = UniCharArrayOffset(l->text.size());
  const UniCharArrayOffset start = iLineStart == kATSUFromTextBeginning ? 0 : iLineStart;
  if (start > total) return kATSUInvalidTextRangeErr;
  if (oLineBreak) *oLineBreak = total;
  if (start == total) return noErr;
  // A width of zero or less falls back to the one set on the layout.
  const double width = iLineWidth > 0 ? Fix2X(iLineWidth) : l->lineWidth;
  std::vector<Glyph> glyphs;
  if (!shape(*l, glyphs)) return kATSUInvalidFontErr;
  // The width of [start, end) without the spaces that end it.
  auto widthOf = [&](UniCharArrayOffset end) {
    while (end > start && isBreakSpace(l->text[end - 1])) --end;
    double w = 0;
    for (const Glyph& g : glyphs)
      if (g.cluster >= start && g.cluster < end) w += g.advance;
    return w;
  };
  UErrorCode error = U_ZERO_ERROR;
  UBreakIterator* it = ubrk_open(UBRK_LINE, "en_US", reinterpret_cast<const UChar*>(l->text.data()),
                                 int32_t(l->text.size()), &error);
  if (U_FAILURE(error) || !it) return kATSUInvalidTextLayoutErr;
  UniCharArrayOffset best = 0;
  // In "ab cd" the boundaries are 3 and 5. The text up to 3 is measured without its space, so a
  // width that just holds "ab" still breaks at 3. The end of the text is a boundary too, so a rest
  // that fits as a whole gives total.
  for (int32_t b = ubrk_following(it, int32_t(start)); b != UBRK_DONE; b = ubrk_next(it)) {
    const auto at = UniCharArrayOffset(b);
    // The small allowance keeps rounding in the sum from refusing a line that fits exactly.
    if (widthOf(at) > width + 1e-9) break;
    best = at;
    // A required break, such as the one after a newline, ends the line even when more would fit.
    const int32_t status = ubrk_getRuleStatus(it);
    if (status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT) break;
  }
  ubrk_close(it);
  if (best > start) {
    if (oLineBreak) *oLineBreak = best;
    return noErr;
  }
  // Not even one word fits: the line ends within it, after as many
  // characters as fit (one at least), never inside a surrogate pair.
  auto nextChar = [&](UniCharArrayOffset i) {
    return i + 1 < total && U16_IS_LEAD(l->text[i]) && U16_IS_TRAIL(l->text[i + 1]) ? i + 2 : i + 1;
  };
  // Taken without measuring: otherwise a caller that breaks line after line could get its own
  // start back and never finish.
  UniCharArrayOffset end = nextChar(start);
  while (end < total) {
    const UniCharArrayOffset next = nextChar(end);
    if (widthOf(next) > width + 1e-9) break;
    end = next;
  }
  if (oLineBreak) *oLineBreak = end;
  return kATSULineBreakInWord;
}

// Gives one trapezoid for the whole range, built from pens, ascent and descent and not from ink.
// The count of 1 is reported even when the caller has no room for it, so it can be asked for
// first. An empty range gives a box without width but with a height.
OSStatus ATSUGetGlyphBounds(ATSUTextLayout iTextLayout, ATSUTextMeasurement iTextBasePointX,
                            ATSUTextMeasurement iTextBasePointY, UniCharArrayOffset iBoundsCharStart,
                            UniCharCount iBoundsCharLength, UInt16 /*iTypeOfBounds*/, ItemCount iMaxNumberOfBounds,
                            ATSTrapezoid oGlyphBounds[], ItemCount* oActualNumberOfBounds) {
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (oActualNumberOfBounds) *oActualNumberOfBounds = 0;
  if (!l) return kATSUInvalidTextLayoutErr;
  UniCharArrayOffset start = 0, end = 0;
  if (!resolveRange(*l, iBoundsCharStart, iBoundsCharLength, start, end)) return kATSUInvalidTextRangeErr;
  Placed placed;
  if (!place(*l, start, end, placed)) return kATSUInvalidFontErr;
  if (oActualNumberOfBounds) *oActualNumberOfBounds = 1;
  if (iMaxNumberOfBounds < 1 || !oGlyphBounds) return noErr;
  double left = placed.glyphs.empty() ? 0 : placed.glyphs.front().pen;
  double right = left;
  for (const Glyph& g : placed.glyphs) right = std::max(right, g.pen + g.advance);
  // Negated because y grows downwards while the rotation is counter-clockwise. At 90 degrees cs is
  // 0 and sn is -1, so a point 10 to the right of the base point lands 10 above it.
  const double a = -l->rotation * M_PI / 180, cs = std::cos(a), sn = std::sin(a);
  const double bx = Fix2X(iTextBasePointX), by = Fix2X(iTextBasePointY);
  auto corner = [&](double x, double y) {
    return FixedPoint{X2Fix(bx + x * cs - y * sn), X2Fix(by + x * sn + y * cs)};
  };
  oGlyphBounds[0] = ATSTrapezoid{corner(left, -placed.ascent), corner(right, -placed.ascent),
                                 corner(right, placed.descent), corner(left, placed.descent)};
  return noErr;
}

// The array covers the text from iLineOffset to its end and stays in gRecordArrays until
// ATSUDirectReleaseLayoutDataArrayPtr gets it back, whatever happens to the layout meanwhile. A
// range without glyphs succeeds with NULL and 0, and then nothing has to be given back.
OSStatus ATSUDirectGetLayoutDataArrayPtrFromTextLayout(ATSUTextLayout iTextLayout, UniCharArrayOffset iLineOffset,
                                                       ATSUDirectDataSelector iDataSelector,
                                                       void* oLayoutDataArrayPtr[], ItemCount* oLayoutDataCount) {
  if (oLayoutDataArrayPtr) *oLayoutDataArrayPtr = nullptr;
  if (oLayoutDataCount) *oLayoutDataCount = 0;
  OpaqueATSUTextLayout* l = asLayout(iTextLayout);
  if (!l) return kATSUInvalidTextLayoutErr;
  if (!oLayoutDataArrayPtr || !oLayoutDataCount) return paramErr;
  if (iDataSelector != kATSUDirectDataLayoutRecordATSLayoutRecordCurrent) return paramErr;
  UniCharArrayOffset start = 0, end = 0;
  if (!resolveRange(*l, iLineOffset, kATSUToTextEnd, start, end)) return kATSUInvalidTextRangeErr;
  Placed placed;
  if (!place(*l, start, end, placed)) return kATSUInvalidFontErr;
  if (placed.glyphs.empty()) return noErr;
  std::vector<ATSLayoutRecord> records;
  // Clusters count UTF-16 units and the record takes bytes, so cluster 3 becomes 6.
  for (const Glyph& g : placed.glyphs)
    records.push_back(ATSLayoutRecord{g.id, 0, ByteCount(g.cluster) * 2, X2Fix(g.pen)});
  void* data = records.data();
  // Moving a vector keeps its buffer, so data, taken before the move, still points at the records.
  gRecordArrays.emplace(data, std::move(records));
  *oLayoutDataArrayPtr = data;
  *oLayoutDataCount = placed.glyphs.size();
  return noErr;
}

// NULL counts as success, and a pointer that was not handed out is refused. The caller's pointer
// is cleared afterwards, so releasing through it again does nothing.
OSStatus ATSUDirectReleaseLayoutDataArrayPtr(ATSULineRef /*iLineRef*/, ATSUDirectDataSelector /*iDataSelector*/,
                                             void* iLayoutDataArrayPtr[]) {
  if (!iLayoutDataArrayPtr || !*iLayoutDataArrayPtr) return noErr;
  if (!gRecordArrays.erase(*iLayoutDataArrayPtr)) return paramErr;
  *iLayoutDataArrayPtr = nullptr;
  return noErr;
}

// Both kinds of font reference use the same number, so converting only turns an unknown font into
// 0.
FMFont FMGetFontFromATSFontRef(ATSFontRef iFont) { return fonts::fontByID(iFont) ? iFont : 0; }
ATSFontRef FMGetATSFontRefFromFont(FMFont iFont) { return fonts::fontByID(iFont) ? iFont : 0; }

OSStatus FMGetFontContainer(FMFont iFont, FSSpec* oFontContainer) {
  if (!oFontContainer) return paramErr;
  // Cleared first, so a call that fails for an unknown font or a long name leaves an empty path.
  oFontContainer->path[0] = 0;
  const fonts::Font* f = fonts::fontByID(iFont);
  if (!f) return kFMInvalidFontErr;
  if (f->file.size() >= sizeof oFontContainer->path) return bdNamErr;  // never cut
  // The extra byte is the terminating NUL, for which the length test has left room.
  std::memcpy(oFontContainer->path, f->file.c_str(), f->file.size() + 1);
  return noErr;
}

}  // extern "C"
