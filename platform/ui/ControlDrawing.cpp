// The toolkit's views drawn onto their windows' ports: the draw event to
// the product's handlers, then each kind's own look in a plain theme (grey
// frames, black text, greyed when disabled, a blue focus ring), and the
// picture of a whole window. The pixels are the graphics area's ports and
// contexts (graphics/GraphicsImpl.h).
//
// Texts are drawn with the font file the toolkit measures with
// (ui::text::fontFile), opened once more by FreeType for cairo: cairo keeps
// its own size settings on the faces it draws with, so the measuring face
// is not shared with it. Hinting of metrics is off, so the drawn advances
// are the measured ones.
//
// Process-wide state (main thread only, like the toolkit):
//   gFonts    the FreeType library and the two cairo faces (regular and
//             bold), made on first use and kept for the process.
//   gDrawing  the views drawing right now, so that a view that asks to be
//             drawn from its own draw handler is not drawn twice.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics/GraphicsImpl.h"
#include "platform/ui/ThemeColors.h"
#include "platform/ui/ViewDrawing.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/ControlDefinitions.h"
#include "platform/ui/DataBrowser.h"
#include "platform/ui/HIComboBox.h"
#include "platform/ui/HIView.h"
#include "platform/ui/ListAutomation.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextMetrics.h"

namespace ui {
namespace {

using graphics::CairoPtr;
using graphics::SurfacePtr;
using graphics::createContextForSurface;
using graphics::imageSurface;
using graphics::portSurface;

// ---------------------------------------------------------------------------
// Fonts

struct Fonts {
  // Null until the first text needs a face. If FreeType fails to start, it stays null and the
  // other weight's first use tries again.
  FT_Library library = nullptr;
  // Index 0 is regular and 1 is bold, here and in the two arrays below.
  FT_Face faces[2] = {nullptr, nullptr};
  cairo_font_face_t* cairoFaces[2] = {nullptr, nullptr};
  // Set before the attempt and not after a success, so a font file that cannot be opened is
  // reported once per weight and not again for each text drawn.
  bool tried[2] = {false, false};
};

Fonts gFonts;
// The addresses serve only as keys: drawTree adds and removes them, and an entry is never followed
// to its view.
std::set<const OpaqueControlRef*> gDrawing;

// Returns null when the weight's file could not be opened. styleFor turns that into ok = false,
// and drawText then leaves the text out while the rest of the control is still drawn.
cairo_font_face_t* fontFace(bool bold) {
  const int i = bold ? 1 : 0;
  if (!gFonts.tried[i]) {
    gFonts.tried[i] = true;
    if (!gFonts.library && FT_Init_FreeType(&gFonts.library) != 0) gFonts.library = nullptr;
    const std::string& path = ui::text::fontFile(bold);
    if (gFonts.library && FT_New_Face(gFonts.library, path.c_str(), 0, &gFonts.faces[i]) == 0) {
      // The cairo face refers to the FreeType face without owning it, so the FreeType face must
      // live at least as long. Keeping both in gFonts for the life of the process ensures that.
      gFonts.cairoFaces[i] = cairo_ft_font_face_create_for_ft_face(gFonts.faces[i], 0);
    } else {
      gFonts.faces[i] = nullptr;
      std::fprintf(stderr, "graphics: the font file %s cannot be read; texts in controls are not drawn\n",
                   path.c_str());
    }
  }
  return gFonts.cairoFaces[i];
}

// ---------------------------------------------------------------------------
// Theme

using ui::theme::Grey;
using ui::theme::kFocusB;
using ui::theme::kFocusG;
using ui::theme::kFocusR;

Grey greyFor(bool enabled) { return enabled ? ui::theme::kEnabledGrey : ui::theme::kDisabledGrey; }
constexpr double kSelectionR = 0.71, kSelectionG = 0.84, kSelectionB = 1.0;

void grey(cairo_t* cr, double g) { cairo_set_source_rgb(cr, g, g, g); }

// An empty or negative size draws nothing. Callers rely on this: a progress bar narrower than 4
// pixels computes a negative width, which cairo would otherwise fill towards the left.
void fill(cairo_t* cr, double x, double y, double w, double h, double g) {
  if (w <= 0 || h <= 0) return;
  grey(cr, g);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// A one-pixel outline on the edge pixels of the rectangle.
void frame(cairo_t* cr, double x, double y, double w, double h, double g) {
  if (w <= 0 || h <= 0) return;
  grey(cr, g);
  cairo_set_line_width(cr, 1);
  // The stroke is centred on its path, so the path runs through pixel centres. With x = 10 and w =
  // 20 it goes from 10.5 to 29.5, and the ink covers pixel columns 10 to 29, inside the rectangle.
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  cairo_stroke(cr);
}

// The coordinates name pixels, not the edges between them, so a line over a whole width w ends at
// x + w - 1. The added half keeps the stroke on one row or column instead of across two.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double g) {
  grey(cr, g);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
  cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_stroke(cr);
}

// The corners are used as given, without the half-pixel shift of frame and line, because the shape
// is filled and not stroked.
void triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double g) {
  grey(cr, g);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// ---------------------------------------------------------------------------
// Text

std::string utf8(const std::u16string& s) { return cf::stringToUTF8(ui::makeString(s).get()); }

// Copies the characters and leaves the reference with the caller, who releases it where it came
// from a copying call.
std::u16string textOf(CFStringRef s) { return ui::chars(s); }

// Text with the view's font.
struct TextStyle {
  ui::FontChoice font;
  ui::text::LineMetrics metrics;
  bool ok = false;
};

// ok needs both the measurements and a cairo face for the same weight. Code that uses metrics for
// layout checks ok or goes through drawText and drawLines, which check it themselves.
TextStyle styleFor(const OpaqueControlRef* v) {
  TextStyle t;
  t.font = ui::fontFor(v);
  t.ok = ui::text::lineMetrics(t.font.size, t.font.bold, &t.metrics) && fontFace(t.font.bold);
  return t;
}

// A failed measurement counts as width 0, so the layout carries on as if the text were empty.
double measure(const TextStyle& t, const std::u16string& s) {
  double w = 0;
  return ui::text::measureLine(s, t.font.size, t.font.bold, &w) ? w : 0;
}

// Rounded up to a whole pixel so that the lines of a paragraph keep equal distances: a line height
// of 14.2 gives baselines 15 pixels apart.
double lineStep(const TextStyle& t) { return std::ceil(t.metrics.lineHeight); }

// The baseline of one line centred in a height, as the best sizes lay it out.
double centredBaseline(const TextStyle& t, double top, double height) {
  // With top 10, height 22, line height 14.2 and ascent 10.6: the step is 15, the spare 7 pixels
  // halve to 3, the ascent rounds up to 11, and the baseline is 24. A line taller than the height
  // starts above top and is cut by the clip.
  return top + std::floor((height - lineStep(t)) / 2) + std::ceil(t.metrics.ascent);
}

// Text in grey g, or in colour when one is given (a control's fore colour).
void drawText(cairo_t* cr, const TextStyle& t, const std::u16string& s, double x, double baseline, double g,
              const RGBColor* colour = nullptr) {
  if (!t.ok || s.empty()) return;
  // The font, its options and the colour set below belong to this one text, and the matching
  // restore gives the caller its own state back.
  cairo_save(cr);
  cairo_set_font_face(cr, fontFace(t.font.bold));
  cairo_set_font_size(cr, t.font.size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  // The colour's channels have 16 bits, so 65535 becomes cairo's 1.0.
  if (colour)
    cairo_set_source_rgb(cr, colour->red / 65535.0, colour->green / 65535.0, colour->blue / 65535.0);
  else
    grey(cr, g);
  // Each run between tabs from where the last one ended; a tab moves on to
  // the next tab stop of the line, as the measurement counts it.
  double pen = 0;
  size_t start = 0;
  // For "a", tab, "b": the first pass draws "a" and moves the pen to the next stop, the second
  // finds no further tab and draws "b". A text that ends in a tab makes one last pass with an
  // empty run.
  while (start <= s.size()) {
    // When no tab is left, find gives npos, and min turns that into the text's end, which is also
    // the sign to stop below.
    const size_t tab = std::min(s.find(u'\t', start), s.size());
    const std::u16string run = s.substr(start, tab - start);
    if (!run.empty()) {
      cairo_move_to(cr, x + pen, baseline);
      cairo_show_text(cr, utf8(run).c_str());
      // The pen advances by the toolkit's own measurement and not by cairo's current point, so the
      // drawn runs stay where the measuring code expects them. It counts from the start of the
      // text, as do the tab stops.
      pen += measure(t, run);
    }
    if (tab == s.size()) break;
    pen = ui::text::nextTabStop(pen, t.font.size);
    start = tab + 1;
  }
  cairo_restore(cr);
}

// Left (0), centred (1) or right (-1) in a width, as the view's justification.
double placed(const TextStyle& t, const std::u16string& s, double left, double width, SInt16 just) {
  // Only the centred case is rounded to a whole pixel. A text wider than the space overhangs on
  // both sides: 61.3 in 50 gives -5.65, floored to 6 pixels left of the edge. A justification
  // other than 1 or -1 counts as left.
  double w = measure(t, s);
  if (just == 1) return left + std::floor((width - w) / 2);
  if (just == -1) return left + width - w;
  return left;
}

// The style's just field counts only when its flag is set; without the flag the text is placed at
// the left.
SInt16 justification(const OpaqueControlRef* v) {
  return (v->fontStyle.flags & kControlUseJustMask) ? v->fontStyle.just : 0;
}

// Splits at line breaks, then wraps words that do not fit the width.
std::vector<std::u16string> wrap(const TextStyle& t, const std::u16string& text, double width) {
  // The result has at least one line: empty text gives one empty line, and a break at the very end
  // gives an empty last line. drawLines counts on this to keep blank lines at their height.
  std::vector<std::u16string> out;
  std::u16string paragraph;
  // Lays out the paragraph gathered so far into one or more lines and empties it for the next one.
  auto flush = [&] {
    std::u16string lineText;
    size_t i = 0;
    while (i <= paragraph.size()) {
      size_t end = paragraph.find(u' ', i);
      if (end == std::u16string::npos) end = paragraph.size();
      std::u16string word = paragraph.substr(i, end - i);
      // An empty word comes from two spaces in a row. Inside a line it keeps the extra space,
      // while at the start of a line it adds nothing, so leading spaces are dropped.
      std::u16string candidate = lineText.empty() ? word : lineText + u" " + word;
      // With width 50, words of 20 and spaces of 4, "aaa bbb" measures 44 and stays together; a
      // third word would make 68, so it opens the next line. The test for an empty line means that
      // a single word wider than the width stands alone, unbroken, instead of pushing out an empty
      // line before it.
      if (!lineText.empty() && measure(t, candidate) > width) {
        out.push_back(lineText);
        lineText = word;
      } else {
        lineText = candidate;
      }
      i = end + 1;
    }
    out.push_back(lineText);
    paragraph.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      flush();
      // A carriage return followed by a line feed is one break, so the second character is
      // skipped; otherwise it would add a blank line.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      paragraph.push_back(c);
    }
  }
  // The last paragraph has no break after it to trigger its layout.
  flush();
  return out;
}

void drawLines(cairo_t* cr, const TextStyle& t, const std::u16string& text, double x, double top, double width,
               SInt16 just, double g, const RGBColor* colour = nullptr) {
  if (!t.ok) return;
  // The first line stands at the top, not centred in the height. Nothing here stops at the bottom
  // of the view: lines that run past it are cut by the clip that drawOne sets.
  double baseline = top + std::ceil(t.metrics.ascent);
  for (const std::u16string& l : wrap(t, text, width)) {
    drawText(cr, t, l, placed(t, l, x, width, just), baseline, g, colour);
    baseline += lineStep(t);
  }
}

// ---------------------------------------------------------------------------
// Content: icons and images

// The surface's height, for the y-up contexts the icon calls draw into.
struct Canvas {
  // Borrowed from the window's port for the length of one view's look; it is not released here.
  cairo_surface_t* surface;
  double height;
};

// How opaque the pictures of disabled and inactive controls are drawn.
constexpr double kDisabledContentAlpha = 0.4;

double contentAlpha(bool enabled) { return enabled ? 1.0 : kDisabledContentAlpha; }

// Draws the image scaled down (never up) to fit the box, centred.
void drawImage(cairo_t* cr, CGImageRef image, double x, double y, double w, double h, double alpha) {
  cairo_surface_t* s = imageSurface(image);
  if (!s || w <= 0 || h <= 0) return;
  const double iw = cairo_image_surface_get_width(s), ih = cairo_image_surface_get_height(s);
  if (iw <= 0 || ih <= 0) return;
  // A 32 by 16 image in a box of 16 by 16 gets min(1, 0.5, 1) = 0.5 and is drawn 16 by 8, 4 pixels
  // down. A 10 by 10 image keeps its size and sits 3 pixels in from the left and top.
  const double scale = std::min({1.0, w / iw, h / ih});
  const double dw = iw * scale, dh = ih * scale;
  cairo_save(cr);
  // Moving before scaling keeps the offset in window pixels; the other way round, it would shrink
  // with the image.
  cairo_translate(cr, x + std::floor((w - dw) / 2), y + std::floor((h - dh) / 2));
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s, 0, 0);
  // The filter is a property of the source pattern, so it can only be set once the surface has
  // been made the source.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// The content of a bevel button, image well or icon view inside the box
// (window coordinates). Picture handles carry no picture data this toolkit
// can read, so they draw nothing.
void drawContent(cairo_t* cr, const Canvas& canvas, const ControlButtonContentInfo& c, const HIRect& box,
                 double alpha) {
  if (box.size.width <= 0 || box.size.height <= 0) return;
  if (c.contentType == kControlContentCGImageRef && c.u.imageRef) {
    drawImage(cr, c.u.imageRef, box.origin.x, box.origin.y, box.size.width, box.size.height, alpha);
  } else if (c.contentType == kControlContentIconRef && c.u.iconRef) {
    CGContextRef ctx = createContextForSurface(canvas.surface);
    if (!ctx) return;
    // The box is measured from the top and this context from the bottom, so its lower edge becomes
    // the origin: on a surface 200 high, a box at y 30 with height 16 starts at 200 - 30 - 16 =
    // 154.
    CGRect r = CGRectMake(box.origin.x, canvas.height - box.origin.y - box.size.height, box.size.width,
                          box.size.height);
    CGContextSetAlpha(ctx, alpha);
    PlotIconRefInContext(ctx, &r, kAlignAbsoluteCenter, kTransformNone, nullptr, kPlotIconRefNormalFlags,
                         c.u.iconRef);
    CGContextRelease(ctx);
  }
}

// False when the view has no such data or holds text only. The record is cleared first, so a
// caller never sees leftovers. A true result may still carry a null reference or a kind of content
// that drawContent does not draw.
bool contentOf(OpaqueControlRef* v, ResType tag, ControlButtonContentInfo* out) {
  *out = ControlButtonContentInfo{};
  Size actual = 0;
  return v->getData(kControlEntireControl, tag, sizeof *out, out, &actual) == noErr &&
         out->contentType != kControlContentTextOnly;
}

// Accepts just the two cases that drawContent draws. bevelButton needs the answer before it draws,
// since it decides whether the title goes below a picture or in the middle.
bool hasDrawableContent(const ControlButtonContentInfo& c) {
  return (c.contentType == kControlContentCGImageRef && c.u.imageRef) ||
         (c.contentType == kControlContentIconRef && c.u.iconRef);
}

// ---------------------------------------------------------------------------
// The kinds' looks. Each draws in window coordinates inside the view's
// rectangle r, with the cairo state clipped to it.

struct Look {
  // Everything here is borrowed or computed by drawOne for a single call of standardLook; nothing
  // in it outlives the drawing of that view.
  cairo_t* cr;
  Canvas canvas;
  OpaqueControlRef* v;
  HIRect r;
  // True only when the view is both enabled and active, counting the views around it, so controls
  // in an inactive window take the disabled greys too.
  bool enabled;
  Grey g;
  TextStyle text;
  double x() const { return r.origin.x; }
  double y() const { return r.origin.y; }
  double w() const { return r.size.width; }
  double h() const { return r.size.height; }
};

std::u16string titleOf(const OpaqueControlRef* v) { return ui::chars(v->title.get()); }

// A button is the default one if its own tag says so or if the window names it. Pressing hides the
// default's blue face but not its double frame, and a disabled default button keeps the double
// frame as well.
void pushButton(Look& k) {
  Boolean isDefault = false;
  k.v->getData(kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault, nullptr);
  if (k.v->window && k.v->window->defaultButton == k.v) isDefault = true;
  // A highlight on any part counts as pressed, since the button is drawn as one piece.
  const bool pressed = k.v->hilite != kControlNoPart;
  double face = pressed ? 0.75 : k.g.face;
  fill(k.cr, k.x(), k.y(), k.w(), k.h(), face);
  if (isDefault && k.enabled && !pressed) {
    cairo_set_source_rgb(k.cr, 0.80, 0.88, 1.0);
    cairo_rectangle(k.cr, k.x() + 1, k.y() + 1, k.w() - 2, k.h() - 2);
    cairo_fill(k.cr);
  }
  frame(k.cr, k.x(), k.y(), k.w(), k.h(), k.g.frame);
  // The second outline lies one pixel further in, which makes the default button's border two
  // pixels thick without growing past the view.
  if (isDefault) frame(k.cr, k.x() + 1, k.y() + 1, k.w() - 2, k.h() - 2, k.g.frame);
  std::u16string t = titleOf(k.v);
  drawText(k.cr, k.text, t, placed(k.text, t, k.x(), k.w(), 1), centredBaseline(k.text, k.y(), k.h()), k.g.text);
}

// The box of a check box or radio button: 12 pixels, centred vertically.
constexpr double kMark = 12;

// Draws only the mark; the title is the caller's. Any value other than the checked and mixed ones
// leaves the box or circle empty. groupBox uses the square form for its check box.
void checkMark(Look& k, double bx, double by, SInt32 value, bool round) {
  cairo_t* cr = k.cr;
  if (round) {
    cairo_save(cr);
    // drawOne turns smoothing off to keep straight edges sharp. Curves and slanted strokes need it
    // back, and the restore below ends the exception.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // The radius is 5.5, so with half of the one-pixel stroke outside it the circle spans exactly
    // the 12 pixels of the mark.
    cairo_arc(cr, bx + kMark / 2, by + kMark / 2, kMark / 2 - 0.5, 0, 2 * M_PI);
    grey(cr, 1);
    // Keeps the path, because the outline below strokes the same circle over the white disc.
    cairo_fill_preserve(cr);
    grey(cr, k.g.frame);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (value == kControlRadioButtonCheckedValue) {
      cairo_arc(cr, bx + kMark / 2, by + kMark / 2, 3.5, 0, 2 * M_PI);
      grey(cr, k.g.text);
      cairo_fill(cr);
    } else if (value == kControlRadioButtonMixedValue) {
      fill(cr, bx + 3, by + kMark / 2 - 1, kMark - 6, 2, k.g.text);
    }
    cairo_restore(cr);
    return;
  }
  fill(cr, bx, by, kMark, kMark, 1);
  frame(cr, bx, by, kMark, kMark, k.g.frame);
  if (value == kControlCheckBoxCheckedValue) {
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    grey(cr, k.g.text);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, bx + 2.5, by + 6);
    cairo_line_to(cr, bx + 5, by + 9);
    cairo_line_to(cr, bx + 9.5, by + 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  } else if (value == kControlCheckBoxMixedValue) {
    // The bar for the mixed state is 6 pixels wide and 2 high, on rows 5 and 6 of the mark's 12.
    fill(cr, bx + 3, by + kMark / 2 - 1, kMark - 6, 2, k.g.text);
  }
}

// The mark begins 2 pixels in and is 12 wide, so the title at 22 leaves a gap of 8. In a view 18
// high the mark sits 3 pixels down.
void toggle(Look& k, bool round) {
  double by = k.y() + std::floor((k.h() - kMark) / 2);
  checkMark(k, k.x() + 2, by, k.v->value, round);
  drawText(k.cr, k.text, titleOf(k.v), k.x() + 22, centredBaseline(k.text, k.y(), k.h()), k.g.text);
}

// The text of the menu's item, or empty.
std::u16string itemText(MenuRef menu, SInt32 item) {
  // Menu items count from 1, so a control value of 0, or one beyond the last item, shows an empty
  // button instead of asking the menu for an item it lacks.
  if (!menu || item < 1 || item > CountMenuItems(menu)) return {};
  CFStringRef s = nullptr;
  if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(item), &s) != noErr || !s) return {};
  std::u16string t = textOf(s);
  // The copying call hands over a reference, which has to be given back once the characters are
  // taken.
  CFRelease(s);
  return t;
}

// The title, when there is one, stands left of the box and takes its width from it: a title
// measuring 40.3 moves the box's left edge by 41 + 4 = 45 pixels. Title and chosen item share one
// baseline.
void popupButton(Look& k) {
  std::u16string title = titleOf(k.v);
  double left = k.x();
  const double baseline = centredBaseline(k.text, k.y(), k.h());
  if (!title.empty()) {
    drawText(k.cr, k.text, title, left, baseline, k.g.text);
    left += std::ceil(measure(k.text, title)) + 4;
  }
  const double w = k.x() + k.w() - left;
  fill(k.cr, left, k.y(), w, k.h(), 1);
  frame(k.cr, left, k.y(), w, k.h(), k.g.frame);
  // The arrows' part: a separator and two small triangles.
  const double ax = k.x() + k.w() - 18;
  line(k.cr, ax, k.y() + 1, ax, k.y() + k.h() - 2, k.g.frame);
  const double cx = ax + 9, cy = k.y() + k.h() / 2;
  triangle(k.cr, cx - 4, cy - 1.5, cx + 4, cy - 1.5, cx, cy - 6, k.g.text);
  triangle(k.cr, cx - 4, cy + 1.5, cx + 4, cy + 1.5, cx, cy + 6, k.g.text);
  cairo_save(k.cr);
  // The item's text may not run into the arrows. A long title can push the box's left edge past
  // the separator, and the lower bound of 0 then leaves no room for the text instead of a negative
  // width.
  cairo_rectangle(k.cr, left, k.y(), std::max(0.0, ax - left), k.h());
  cairo_clip(k.cr);
  // The control's value is the number of the chosen item.
  drawText(k.cr, k.text, itemText(k.v->menu(), k.v->value), left + 8, baseline, k.g.text);
  cairo_restore(k.cr);
}

void bevelButton(Look& k) {
  // A nonzero value looks pressed as well, so a button that works as a switch stays down after the
  // mouse is released.
  const bool down = k.v->hilite != kControlNoPart || k.v->value != 0;
  fill(k.cr, k.x(), k.y(), k.w(), k.h(), down ? ui::theme::kPressedFace : k.g.face);
  frame(k.cr, k.x(), k.y(), k.w(), k.h(), k.g.frame);
  std::u16string title = titleOf(k.v);
  ControlButtonContentInfo c;
  const bool content = contentOf(k.v, kControlBevelButtonContentTag, &c) && hasDrawableContent(c);
  // Room for the title is taken from the picture only when there is a title and a font to draw it
  // with.
  double textHeight = title.empty() || !k.text.ok ? 0 : lineStep(k.text);
  if (content) {
    // Inside the frame with one pixel to spare, so the 16-pixel pictures of
    // the 20-pixel arrow buttons keep their size and stay sharp.
    HIRect box = CGRectMake(k.x() + 2, k.y() + 2, k.w() - 4, k.h() - 4 - textHeight);
    drawContent(k.cr, k.canvas, c, box, contentAlpha(k.enabled));
    if (!title.empty())
      drawText(k.cr, k.text, title, placed(k.text, title, k.x(), k.w(), 1),
               k.y() + k.h() - 3 - std::ceil(k.text.metrics.descent), k.g.text);
  } else {
    drawText(k.cr, k.text, title, placed(k.text, title, k.x(), k.w(), 1), centredBaseline(k.text, k.y(), k.h()),
             k.g.text);
  }
  // The small arrow at the right edge tells the user that a menu is attached. It is drawn last,
  // over any picture or title.
  if (k.v->menu()) {
    const double cx = k.x() + k.w() - 8, cy = k.y() + k.h() / 2;
    triangle(k.cr, cx - 3.5, cy - 2, cx + 3.5, cy - 2, cx, cy + 2.5, k.g.text);
  }
}

// In the control's fore colour when its font style sets one (enabled and
// active only: otherwise the theme's lighter grey shows the state).
void staticText(Look& k) {
  const bool coloured = (k.v->fontStyle.flags & kControlUseForeColorMask) && k.enabled;
  drawLines(k.cr, k.text, titleOf(k.v), k.x(), k.y(), k.w(), justification(k.v), k.g.text,
            coloured ? &k.v->fontStyle.foreColor : nullptr);
}

// The text an edit field shows: bullets for a password.
std::u16string shownText(OpaqueControlRef* v) {
  // Views without a text field, such as a clock, are asked for a copy of their text, which is
  // released here. A password gives one bullet for each UTF-16 unit, so the stored characters
  // never reach the drawing code.
  ui::TextField* f = v->textField();
  if (!f) {
    CFStringRef s = v->copyText();
    std::u16string t = textOf(s);
    if (s) CFRelease(s);
    return t;
  }
  return f->password ? std::u16string(f->text.size(), u'\u2022') : f->text;
}

void fieldBox(Look& k, double width) {
  fill(k.cr, k.x(), k.y(), width, k.h(), 1);
  frame(k.cr, k.x(), k.y(), width, k.h(), k.g.frame);
}

// The width is a parameter because a combo box gives the field only the part left of its arrow.
void editText(Look& k, double width) {
  fieldBox(k, width);
  cairo_save(k.cr);
  // Long text is cut just inside the frame. This clip adds to the one around the view, and the
  // restore removes it again.
  cairo_rectangle(k.cr, k.x() + 2, k.y() + 1, std::max(0.0, width - 4), k.h() - 2);
  cairo_clip(k.cr);
  drawText(k.cr, k.text, shownText(k.v), k.x() + 4, centredBaseline(k.text, k.y(), k.h()), k.g.text);
  cairo_restore(k.cr);
}

void comboBox(Look& k) {
  // A box narrower than 18 pixels is all arrow; its field then has width 0 and draws nothing.
  const double arrow = std::min(18.0, k.w());
  editText(k, k.w() - arrow);
  fill(k.cr, k.x() + k.w() - arrow, k.y(), arrow, k.h(), k.g.face);
  frame(k.cr, k.x() + k.w() - arrow, k.y(), arrow, k.h(), k.g.frame);
  const double cx = k.x() + k.w() - arrow / 2, cy = k.y() + k.h() / 2;
  triangle(k.cr, cx - 4, cy - 2, cx + 4, cy - 2, cx, cy + 3, k.g.text);
}

void littleArrows(Look& k) {
  // With an odd height the lower button gets the spare pixel: 23 splits into 11 and 12, so the two
  // meet without a gap.
  const double half = std::floor(k.h() / 2);
  for (int i = 0; i < 2; ++i) {
    const double top = k.y() + i * half;
    const double hh = i == 0 ? half : k.h() - half;
    const bool pressed = k.v->hilite == (i == 0 ? kControlUpButtonPart : kControlDownButtonPart);
    fill(k.cr, k.x(), top, k.w(), hh, pressed ? 0.75 : k.g.face);
    frame(k.cr, k.x(), top, k.w(), hh, k.g.frame);
    const double cx = k.x() + k.w() / 2, cy = top + hh / 2;
    if (i == 0)
      triangle(k.cr, cx - 3.5, cy + 2, cx + 3.5, cy + 2, cx, cy - 2.5, k.g.text);
    else
      triangle(k.cr, cx - 3.5, cy - 2, cx + 3.5, cy - 2, cx, cy + 2.5, k.g.text);
  }
}

// Where the value lies between the minimum and the maximum, 0 to 1.
double fraction(const OpaqueControlRef* v) {
  // An empty or reversed range counts as 0, which also keeps the division below from dividing by
  // zero.
  if (v->maximum <= v->minimum) return 0;
  // Both operands become doubles before they are subtracted, so a very wide range cannot overflow
  // the integers. For 15 between 10 and 30 the result is 0.25, and a value outside the range is
  // held at the nearer end.
  return std::clamp((static_cast<double>(v->value) - v->minimum) / (static_cast<double>(v->maximum) - v->minimum),
                    0.0, 1.0);
}

void slider(Look& k) {
  // The shape decides the direction, and a square view counts as horizontal.
  const bool horizontal = k.w() >= k.h();
  const double f = fraction(k.v);
  if (horizontal) {
    const double cy = k.y() + std::floor(k.h() / 2);
    fill(k.cr, k.x() + 5, cy - 2, k.w() - 10, 4, k.g.frame);
    // The thumb is 11 pixels wide, so it travels over the width less 11: at 0.25 in a width of 111
    // it starts 25 pixels in. At 1 its right edge meets the view's.
    const double tx = k.x() + std::round(f * (k.w() - 11));
    fill(k.cr, tx, k.y() + 1, 11, k.h() - 2, 1);
    frame(k.cr, tx, k.y() + 1, 11, k.h() - 2, k.g.text);
  } else {
    const double cx = k.x() + std::floor(k.w() / 2);
    fill(k.cr, cx - 2, k.y() + 5, 4, k.h() - 10, k.g.frame);
    // The maximum at the top, as the original's vertical sliders.
    const double ty = k.y() + std::round((1 - f) * (k.h() - 11));
    // The vertical thumb uses the fraction from the other end: at 0.25 in a height of 111 it
    // starts 75 pixels down.
    fill(k.cr, k.x() + 1, ty, k.w() - 2, 11, 1);
    frame(k.cr, k.x() + 1, ty, k.w() - 2, 11, k.g.text);
  }
}

struct TabLabel {
  std::u16string name;
  bool enabled = true;
};

// The maximum of a tab control is its number of tabs, and parts count from 1. A tab whose name
// cannot be read still gets an entry, so that index i goes on meaning value i + 1.
std::vector<TabLabel> tabLabels(OpaqueControlRef* v) {
  std::vector<TabLabel> out;
  for (SInt32 part = 1; part <= v->maximum; ++part) {
    TabLabel label;
    ControlTabInfoRecV1 rec{};
    rec.version = kControlTabInfoVersionOne;
    if (v->getData(static_cast<ControlPartCode>(part), kControlTabInfoTag, sizeof rec, &rec, nullptr) == noErr &&
        rec.name) {
      label.name = textOf(rec.name);
      // The name is treated as a reference handed to the caller: its characters are copied first,
      // then it is released.
      CFRelease(rec.name);
    }
    // A tab counts as enabled unless the control says otherwise.
    Boolean enabled = true;
    v->getData(static_cast<ControlPartCode>(part), kControlTabEnabledFlagTag, sizeof enabled, &enabled, nullptr);
    label.enabled = enabled != 0;
    out.push_back(std::move(label));
  }
  return out;
}

void tabs(Look& k) {
  ControlSize size = k.v->controlSize;
  const double row = size == kControlSizeSmall ? 18 : size == kControlSizeMini ? 15 : 22;
  // The pane: a frame below the middle of the row of tabs.
  const double paneTop = k.y() + std::floor(row / 2);
  frame(k.cr, k.x(), paneTop, k.w(), k.h() - (paneTop - k.y()), k.g.frame);
  std::vector<TabLabel> labels = tabLabels(k.v);
  std::vector<double> widths;
  double total = 0;
  for (const TabLabel& l : labels) {
    widths.push_back(std::ceil(measure(k.text, l.name)) + 20);
    total += widths.back();
  }
  // Two tabs of 60 and 80 in a width of 300 start 80 pixels in. Tabs wider than the view start at
  // its left edge, and the clip cuts the rest.
  double left = k.x() + std::max(0.0, std::floor((k.w() - total) / 2));
  for (size_t i = 0; i < labels.size(); ++i) {
    const bool chosen = static_cast<SInt32>(i + 1) == k.v->value;
    fill(k.cr, left, k.y(), widths[i], row, chosen ? 1.0 : k.g.face);
    frame(k.cr, left, k.y(), widths[i], row, k.g.frame);
    if (chosen) frame(k.cr, left + 1, k.y() + 1, widths[i] - 2, row - 2, k.g.frame);
    // A tab can be disabled on its own while the control is enabled, so its text needs its own
    // grey.
    const Grey lg = greyFor(k.enabled && labels[i].enabled);
    drawText(k.cr, k.text, labels[i].name, left + 10, centredBaseline(k.text, k.y(), row), lg.text);
    left += widths[i];
  }
}

void groupBox(Look& k, bool checkable) {
  std::u16string title = titleOf(k.v);
  const double titleH = k.text.ok ? lineStep(k.text) : 0;
  const double top = title.empty() && !checkable ? k.y() : k.y() + std::floor(titleH / 2);
  frame(k.cr, k.x(), top, k.w(), k.h() - (top - k.y()), k.g.frame);
  if (title.empty() && !checkable) return;
  double tx = k.x() + 8;
  // The 6 leaves 3 pixels of white on each side of the title. A check box needs 22 more, covering
  // the 18 by which the title moves right below.
  double tw = std::ceil(measure(k.text, title)) + (checkable ? 22 : 0) + 6;
  fill(k.cr, tx - 3, k.y(), tw, titleH, 1);  // the frame breaks behind the title
  if (checkable) {
    checkMark(k, tx, k.y() + std::floor((titleH - kMark) / 2), k.v->value, false);
    tx += 18;
  }
  drawText(k.cr, k.text, title, tx, k.y() + std::ceil(k.text.metrics.ascent), k.g.text);
}

void separator(Look& k) {
  // The longer side gives the direction. The line runs to the last pixel of the view, hence the -
  // 1.
  if (k.w() >= k.h())
    line(k.cr, k.x(), k.y() + std::floor(k.h() / 2), k.x() + k.w() - 1, k.y() + std::floor(k.h() / 2), k.g.frame);
  else
    line(k.cr, k.x() + std::floor(k.w() / 2), k.y(), k.x() + std::floor(k.w() / 2), k.y() + k.h() - 1, k.g.frame);
}

void imageWell(Look& k) {
  fill(k.cr, k.x(), k.y(), k.w(), k.h(), 1);
  frame(k.cr, k.x(), k.y(), k.w(), k.h(), k.g.frame);
  ControlButtonContentInfo c;
  // The inset leaves 3 pixels of white between the frame and the picture.
  if (contentOf(k.v, kControlImageWellContentTag, &c))
    drawContent(k.cr, k.canvas, c, CGRectInset(k.r, 4, 4), contentAlpha(k.enabled));
}

void iconView(Look& k) {
  ControlButtonContentInfo c;
  // Asks with the same tag as an image well, but draws neither box nor inset, so the picture may
  // fill the whole view.
  if (contentOf(k.v, kControlImageWellContentTag, &c)) drawContent(k.cr, k.canvas, c, k.r, contentAlpha(k.enabled));
}

void imageView(Look& k) {
  if (CGImageRef image = HIImageViewGetImage(k.v))
    drawImage(k.cr, image, k.x(), k.y(), k.w(), k.h(), contentAlpha(k.enabled));
}

void progressBar(Look& k) {
  fill(k.cr, k.x(), k.y(), k.w(), k.h(), 1);
  frame(k.cr, k.x(), k.y(), k.w(), k.h(), k.g.frame);
  Boolean indeterminate = false;
  // The flag starts as false, so a bar that does not answer the tag is drawn by its value.
  k.v->getData(kControlEntireControl, kControlProgressBarIndeterminateTag, sizeof indeterminate, &indeterminate,
               nullptr);
  if (indeterminate) {
    // Stripes of 6 pixels with gaps of 6. They start at the same place on every draw, so the bar
    // does not move by itself.
    for (double sx = k.x() + 2; sx < k.x() + k.w() - 2; sx += 12) fill(k.cr, sx, k.y() + 2, 6, k.h() - 4, k.g.frame);
  } else {
    // The filled part lies 2 pixels inside the frame: at 0.5 in a width of 104 it is 50 wide. At 0
    // the width is 0 and fill draws nothing.
    fill(k.cr, k.x() + 2, k.y() + 2, std::round(fraction(k.v) * (k.w() - 4)), k.h() - 4, k.g.frame);
  }
}

void chasingArrows(Look& k) {
  cairo_save(k.cr);
  cairo_set_antialias(k.cr, CAIRO_ANTIALIAS_DEFAULT);
  grey(k.cr, k.g.frame);
  cairo_set_line_width(k.cr, 2);
  // A view of 16 by 16 gets radius 6, which with half the stroke reaches 7 and stays inside. The
  // lower bound keeps the radius positive in very small views.
  const double radius = std::max(1.0, std::min(k.w(), k.h()) / 2 - 2);
  // Three quarters of a circle. With y downwards the angles run clockwise from the right, so the
  // gap is the upper right quarter.
  cairo_arc(k.cr, k.x() + k.w() / 2, k.y() + k.h() / 2, radius, 0, 1.5 * M_PI);
  cairo_stroke(k.cr);
  cairo_restore(k.cr);
}

void disclosureTriangle(Look& k) {
  const double cy = k.y() + std::floor(k.h() / 2), x = k.x() + 2;
  // Any nonzero value means open and points down; 0 points right. The title stays in the same
  // place in both states.
  if (k.v->value)
    triangle(k.cr, x, cy - 3, x + 10, cy - 3, x + 5, cy + 4, k.g.text);
  else
    triangle(k.cr, x + 2, cy - 5, x + 2, cy + 5, x + 9, cy, k.g.text);
  drawText(k.cr, k.text, titleOf(k.v), k.x() + 19, centredBaseline(k.text, k.y(), k.h()), k.g.text);
}

// Works in three steps: gather the columns' widths and headers, draw the header row if there is
// one, then draw the visible rows cell by cell. It keeps nothing between draws, so each draw shows
// the rows, selection and scroll position as they are then.
void dataBrowser(Look& k) {
  fill(k.cr, k.x(), k.y(), k.w(), k.h(), 1);
  frame(k.cr, k.x(), k.y(), k.w(), k.h(), k.g.frame);
  UInt32 columns = 0;
  GetDataBrowserTableViewColumnCount(k.v, &columns);
  std::vector<double> widths;
  std::vector<std::u16string> headers;
  bool anyHeader = false;
  for (UInt32 i = 0; i < columns; ++i) {
    DataBrowserTableViewColumnID property = 0;
    // Columns are listed by position, but widths and headers are asked for by property, so each
    // position is translated first.
    GetDataBrowserTableViewColumnProperty(k.v, i, &property);
    UInt16 width = 0;
    GetDataBrowserTableViewNamedColumnWidth(k.v, property, &width);
    widths.push_back(width);
    DataBrowserListViewHeaderDesc desc{};
    std::u16string header;
    if (GetDataBrowserListViewHeaderDesc(k.v, property, &desc) == noErr && desc.titleString) {
      header = textOf(desc.titleString);
      CFRelease(desc.titleString);
    }
    // One column with a title is enough to show the header row; without any, the rows start
    // directly under the frame.
    anyHeader = anyHeader || !header.empty();
    headers.push_back(std::move(header));
  }
  double top = k.y() + 1;
  const double headerH = anyHeader ? 17 : 0;
  if (anyHeader) {
    fill(k.cr, k.x() + 1, top, k.w() - 2, headerH, k.g.face);
    line(k.cr, k.x() + 1, top + headerH - 1, k.x() + k.w() - 2, top + headerH - 1, k.g.frame);
    double cx = k.x() + 1;
    for (size_t i = 0; i < headers.size(); ++i) {
      drawText(k.cr, k.text, headers[i], cx + 4, centredBaseline(k.text, top, headerH), k.g.text);
      cx += widths[i];
      line(k.cr, cx - 1, top, cx - 1, top + headerH - 2, k.g.frame);
    }
    top += headerH;
  }
  std::vector<std::vector<std::u16string>> rows;
  std::vector<bool> selected;
  std::vector<std::vector<IconRef>> icons;
  // The three lists go by row index. Only the texts decide how many rows there are; selection and
  // icons are checked against their own sizes below, so they may be shorter.
  ui::listRows(k.v, &rows);
  ui::listRowIcons(k.v, &icons);
  ui::listRowSelection(k.v, &selected);
  // Stands when the table does not report a height of its own.
  UInt16 rowHeight = 18;
  GetDataBrowserTableViewRowHeight(k.v, &rowHeight);
  UInt32 scrollTop = 0, scrollLeft = 0;
  GetDataBrowserScrollPosition(k.v, &scrollTop, &scrollLeft);
  cairo_save(k.cr);
  // Scrolled rows may begin above the list's top, and this clip keeps their text off the header
  // and the frame.
  cairo_rectangle(k.cr, k.x() + 1, top, k.w() - 2, std::max(0.0, k.y() + k.h() - 1 - top));
  cairo_clip(k.cr);
  const bool focused = k.v->window && k.v->window->focus == k.v;
  for (size_t i = 0; i < rows.size(); ++i) {
    // With rows of 18 and a scroll of 30, row 2 lies 6 pixels below the top. The arithmetic is in
    // doubles because the scroll position is unsigned: row 0 must come out at -30 and not wrap
    // round.
    const double rowTop = top + static_cast<double>(i) * rowHeight - scrollTop;
    // Rows wholly outside the list are skipped, while those partly in view are drawn and cut by
    // the clip.
    if (rowTop + rowHeight < top || rowTop > k.y() + k.h()) continue;
    if (i < selected.size() && selected[i]) {
      // The blue selection marks the list that receives the keys; a list without the focus, or a
      // disabled one, shows its selection in grey.
      if (focused && k.enabled)
        cairo_set_source_rgb(k.cr, kSelectionR, kSelectionG, kSelectionB);
      else
        grey(k.cr, 0.85);
      cairo_rectangle(k.cr, k.x() + 1, rowTop, k.w() - 2, rowHeight);
      cairo_fill(k.cr);
    }
    double cx = k.x() + 1 - scrollLeft;
    // A row with more cells than the table has columns stops at the last column, as there is no
    // width for the rest.
    for (size_t c = 0; c < rows[i].size() && c < widths.size(); ++c) {
      cairo_save(k.cr);
      // Each cell clips its own text 2 pixels short of the next column, so neighbouring texts
      // never touch. The restore after the text widens the clip again for the next cell.
      cairo_rectangle(k.cr, cx, rowTop, std::max(0.0, widths[c] - 2), rowHeight);
      cairo_clip(k.cr);
      double textX = cx + 4;
      if (i < icons.size() && c < icons[i].size() && icons[i][c]) {
        // The picture stands at the cell's left, a square of the row's height.
        const double side = std::max(0.0, static_cast<double>(rowHeight) - 2);
        ControlButtonContentInfo content{};
        content.contentType = kControlContentIconRef;
        content.u.iconRef = icons[i][c];
        drawContent(k.cr, k.canvas, content, CGRectMake(cx + 2, rowTop + 1, side, side), contentAlpha(k.enabled));
        textX += side + 2;
      }
      drawText(k.cr, k.text, rows[i][c], textX, centredBaseline(k.text, rowTop, rowHeight), k.g.text);
      cairo_restore(k.cr);
      cx += widths[c];
    }
  }
  cairo_restore(k.cr);
}

// A text view attached to a user pane: its lines, wrapped at its width.
void textPane(Look& k) { drawLines(k.cr, k.text, shownText(k.v), k.x(), k.y(), k.w(), justification(k.v), k.g.text); }

// Reached only when no handler has drawn the view. A new kind needs a case here, or it shows
// nothing but its subviews.
void standardLook(Look& k) {
  switch (k.v->kind) {
    case kControlKindPushButton: return pushButton(k);
    case kControlKindCheckBox: return toggle(k, false);
    case kControlKindRadioButton: return toggle(k, true);
    case kControlKindPopupButton: return popupButton(k);
    case kControlKindBevelButton: return bevelButton(k);
    case kControlKindStaticText: return staticText(k);
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
    case kControlKindHISearchField: return editText(k, k.w());
    case kControlKindHIComboBox: return comboBox(k);
    case kControlKindLittleArrows: return littleArrows(k);
    case kControlKindSlider: return slider(k);
    case kControlKindTabs: return tabs(k);
    case kControlKindGroupBox: return groupBox(k, false);
    case kControlKindCheckGroupBox: return groupBox(k, true);
    case kControlKindSeparator: return separator(k);
    case kControlKindImageWell: return imageWell(k);
    case kControlKindIcon: return iconView(k);
    case kControlKindHIImageView: return imageView(k);
    case kControlKindProgressBar: return progressBar(k);
    case kControlKindChasingArrows: return chasingArrows(k);
    case kControlKindDisclosureTriangle: return disclosureTriangle(k);
    case kControlKindDataBrowser: return dataBrowser(k);
    case kControlKindUserPane:
      // A pane draws only what its handlers draw, unless it became a text
      // view.
      if (k.v->attachment && k.v->textField()) textPane(k);
      return;
    // A clock is drawn as a field holding whatever text shownText gets from it.
    case kControlKindClock:
      return editText(k, k.w());
    default:
      // Radio groups, pictures, the window's views and the product's own
      // views have no look of their own.
      return;
  }
}

// The ring around the view with the keyboard focus, just outside it.
void focusRing(cairo_t* cr, const HIRect& r) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, kFocusR, kFocusG, kFocusB, 1);
  cairo_set_line_width(cr, ui::theme::kFocusRingWidth);
  // The path lies one pixel outside the view, so the caller must lift the view's clip first or the
  // ring would be cut away.
  cairo_rectangle(cr, r.origin.x - 1, r.origin.y - 1, r.size.width + 2, r.size.height + 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// The draw pass

// A context for the view's handlers: its origin at the view's top left, y
// downwards, clipped to the view.
CGContextRef viewContext(cairo_surface_t* surface, const HIRect& r) {
  CGContextRef c = createContextForSurface(surface);
  if (!c) return nullptr;
  const double height = cairo_image_surface_get_height(surface);
  // On a surface 200 high, a view at y 30 gets its origin at 170 from the bottom, and the flip
  // below makes a handler's y of 10 land at 160, which is 40 from the top. The clip comes last
  // because its rectangle is given in the view's coordinates. The caller releases the context.
  CGContextTranslateCTM(c, r.origin.x, height - r.origin.y);
  CGContextScaleCTM(c, 1, -1);
  CGContextClipToRect(c, CGRectMake(0, 0, r.size.width, r.size.height));
  return c;
}

// Makes the port current while the views draw, and puts the previous one
// back.
class PortScope {
 public:
  explicit PortScope(CGrafPtr port) {
    GetPort(&previous_);
    SetPort(port);
  }
  // A handler may dispose of the previous port while the views draw, so it is checked before it is
  // made current again.
  ~PortScope() { SetPort(IsValidPort(previous_) ? previous_ : nullptr); }
  // A copy would put the previous port back a second time, at the wrong moment.
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr previous_ = nullptr;
};

// The handlers come first, and the standard look follows only if they answer that they did not
// handle the draw. Any other result, success or error, ends the drawing of this view.
void drawOne(OpaqueControlRef* v, CGrafPtr port) {
  cairo_surface_t* surface = portSurface(port);
  if (!surface) return;
  const HIRect r = v->contentBounds();
  // A handler may destroy the view, so the guard has to be asked before v is used again.
  ui::ViewGuard guard(v);
  // Cleared before the handlers run, so a request for another draw that they make is not wiped
  // out.
  v->needsDisplay = false;
  OSStatus st = eventNotHandledErr;
  if (CGContextRef c = viewContext(surface, r)) {
    st = ui::sendControlDraw(v, c, kControlNoPart, port);
    CGContextRelease(c);
  }
  if (!guard.alive() || st != eventNotHandledErr) return;
  surface = portSurface(port);  // a handler may have resized the window
  if (!surface) return;
  CairoPtr cr(cairo_create(surface));
  cairo_rectangle(cr.get(), r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(cr.get());
  // Frames and fills lie on whole pixels and stay sharp without smoothing; the looks with curves
  // switch it on for themselves.
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
  const bool enabled = v->effectivelyEnabled() && v->effectivelyActive();
  Look look{cr.get(), {surface, static_cast<double>(cairo_image_surface_get_height(surface))}, v, r, enabled,
            greyFor(enabled), styleFor(v)};
  standardLook(look);
  // The focus ring lies outside the view's rectangle, which was the clip until now.
  cairo_reset_clip(cr.get());
  if (v->window && v->window->focus == v && v->window->focusPart != kControlFocusNoPart) focusRing(cr.get(), r);
}

// Draws the view before its subviews, so they lie on top of it, and later subviews lie over
// earlier ones. A hidden view hides its whole subtree, since the walk stops here.
void drawTree(OpaqueControlRef* v, CGrafPtr port) {
  if (!v->visible || gDrawing.count(v)) return;
  ui::ViewGuard guard(v);
  gDrawing.insert(v);
  drawOne(v, port);
  if (guard.alive()) {
    // Handlers may add or remove subviews while they draw: the list is taken
    // now, and each subview is checked before it draws.
    std::vector<ui::ViewGuard> subviews;
    for (const auto& child : v->children) subviews.emplace_back(child.get());
    // A subview that was destroyed, or moved to another parent, since the list was taken is left
    // out.
    for (const ui::ViewGuard& child : subviews)
      if (OpaqueControlRef* c = child.get(); c && c->parent == v) drawTree(c, port);
  }
  // Removed even if the view has been destroyed meanwhile: only the address is used, and leaving
  // it behind would block a later view created at the same address.
  gDrawing.erase(v);
}

// Paints white, the ground that the looks draw on. A null rectangle means the whole surface.
void erase(CGrafPtr port, const HIRect* r) {
  cairo_surface_t* surface = portSurface(port);
  if (!surface) return;
  CairoPtr cr(cairo_create(surface));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  if (r) {
    cairo_rectangle(cr.get(), r->origin.x, r->origin.y, r->size.width, r->size.height);
    cairo_fill(cr.get());
  } else {
    cairo_paint(cr.get());
  }
}

}  // namespace

void drawView(OpaqueControlRef* view) {
  if (!view || !view->window || !ui::viewIsLive(view)) return;
  // The window's own views stand for the whole window, so they take the path that clears all of
  // it.
  if (view == view->window->rootView.get() || view == view->window->contentView) return drawWindow(view->window);
  // A view already being drawn is turned away before anything is erased; otherwise a request from
  // its own draw handler would wipe out what it has drawn so far.
  if (!view->effectivelyVisible() || gDrawing.count(view)) return;
  CGrafPtr port = portForWindow(view->window);
  if (!port) return;
  PortScope scope(port);
  // Only this view's rectangle is cleared, and only its own subtree is drawn again.
  const HIRect r = view->contentBounds();
  erase(port, &r);
  drawTree(view, port);
}

void drawWindow(OpaqueWindowPtr* window) {
  // The content view's entry in gDrawing stands for the whole window, so a request made while the
  // window is drawing is dropped instead of starting over.
  if (!window || !window->contentView || gDrawing.count(window->contentView)) return;
  CGrafPtr port = portForWindow(window);
  if (!port) return;
  PortScope scope(port);
  erase(port, nullptr);
  drawTree(window->contentView, port);
}

// Null when the window's port has no pixels to draw on, which lets callers test one pointer before
// they start.
CGrafPtr portForWindow(WindowRef window) {
  CGrafPtr port = GetWindowPort(window);
  return portSurface(port) ? port : nullptr;
}

// Draws the window afresh and returns a copy of its pixels, so later drawing in the window does
// not change the picture. Null if the window is not known or has no pixels.
SurfacePtr renderWindow(WindowRef window) {
  OpaqueWindowPtr* w = ui::asWindow(window);
  if (!w) return nullptr;
  drawWindow(w);
  // Looked up after the drawing and not before, since a handler may have resized the window.
  CGrafPtr port = portForWindow(window);
  cairo_surface_t* pixels = port ? portSurface(port) : nullptr;
  if (!pixels) return nullptr;
  const int width = cairo_image_surface_get_width(pixels), height = cairo_image_surface_get_height(pixels);
  SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  CairoPtr cr(cairo_create(copy.get()));
  cairo_set_source_surface(cr.get(), pixels, 0, 0);
  // Replaces the copy's pixels, alpha included, instead of blending them over the empty surface.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  // Completes pending drawing, so that a caller may read the pixel data directly.
  cairo_surface_flush(copy.get());
  return copy;
}

}  // namespace ui
