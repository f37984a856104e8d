// The drawing recipes. Every drawing is made of a few shapes so that it
// reads at its small size: pages are white with a dark outline and gray text
// lines, staples are short thick dark bars, holes are gray circles with a
// dark rim, folds are dashed lines, the printed side of a fold profile is
// blue.
#include "tools/artwork/Draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace artwork {
namespace {

namespace ink {
// Channels run from 0 to 255; colour() divides them for cairo. namedColours() repeats these
// constants by name, so one added here appears in that list only when it is added there too.
constexpr Rgb outline{50, 50, 50};
constexpr Rgb text{150, 150, 150};
constexpr Rgb white{255, 255, 255};
constexpr Rgb staple{30, 30, 30};
constexpr Rgb hole{120, 120, 120};
constexpr Rgb printed{40, 90, 200};
constexpr Rgb shade{215, 215, 215};
constexpr Rgb slip{120, 190, 240};
constexpr Rgb body{170, 175, 185};
constexpr Rgb bodyDark{95, 100, 110};
constexpr Rgb red{210, 35, 35};
constexpr Rgb green{40, 160, 70};
constexpr Rgb orange{240, 150, 30};
constexpr Rgb yellow{250, 210, 40};
constexpr Rgb gold{200, 160, 50};
constexpr Rgb navy{30, 50, 110};
constexpr Rgb sky{140, 195, 240};
constexpr Rgb folder{225, 185, 100};
constexpr Rgb note{255, 235, 130};
constexpr Rgb gloss{185, 225, 250};
constexpr Rgb clearEdge{120, 160, 190};
constexpr Rgb cover{70, 120, 200};
constexpr Rgb coverOther{230, 130, 50};
constexpr Rgb bind{60, 70, 100};
}  // namespace ink

constexpr double kPi = std::numbers::pi;

// An axis-aligned rectangle held by its top left corner, with y growing downwards as in cairo. The
// unit is whatever the context is scaled to: pixels for most drawings, 32nds of the picture for
// the paper stock. Callers build it with braces in the order x, y, w, h.
struct Box {
  double x, y, w, h;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  double cx() const { return x + w / 2; }
  double cy() const { return y + h / 2; }
};

// The source colour stays set on the context until the next call, which is why each helper sets
// its own colour just before it fills or strokes.
void colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void rectPath(cairo_t* cr, Box b) { cairo_rectangle(cr, b.x, b.y, b.w, b.h); }

// cairo_fill also clears the current path, so the next shape starts from nothing. To both fill and
// outline a box the path has to be built twice, as the fillBox and strokeBox pairs below do.
void fillBox(cairo_t* cr, Box b, Rgb fill) {
  rectPath(cr, b);
  colour(cr, fill);
  cairo_fill(cr);
}

// The line is centred on the box's edge, half of it outside. A 1-pixel line at x = 10.5 covers
// exactly the pixel from 10 to 11, while at x = 10 it would smear over two; this is why the box
// builders add 0.5 after rounding.
void strokeBox(cairo_t* cr, Box b, Rgb stroke, double width) {
  rectPath(cr, b);
  colour(cr, stroke);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The dash pattern belongs to the context and line() does not touch it, so it is set before the
// call and cleared after it. Left set, it would break up every later stroke, outlines included.
void dashedLine(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width, double dash) {
  const double dashes[] = {dash, dash};
  cairo_set_dash(cr, dashes, 2, 0);
  line(cr, x0, y0, x1, y1, c, width);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void disc(cairo_t* cr, double x, double y, double r, Rgb fill) {
  // cairo_arc joins the arc to the current point with a straight line if there is one. Starting a
  // new sub-path drops that point, so no stray spoke runs into the circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  colour(cr, fill);
  cairo_fill(cr);
}

void ring(cairo_t* cr, double x, double y, double r, Rgb stroke, double width) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  colour(cr, stroke);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The labels' typeface, read from one font file (not looked up through the
// machine's font configuration), so that every machine draws the same
// pictures. Made once; it lives as long as the process.
cairo_font_face_t* labelFace() {
  // The initialiser runs on the first call only. If it throws, the static stays unset and the next
  // call tries again. The FreeType library handle is kept because the face depends on it.
  static cairo_font_face_t* const face = [] {
    static FT_Library library = nullptr;
    FT_Face ft = nullptr;
    // The order matters: the face is opened only when the library has started, since || stops at
    // the first failure. Index 0 picks the first face in the file.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, ORVEL_ARTWORK_FONT, 0, &ft) != 0)
      throw std::runtime_error(std::string("cannot read the font ") + ORVEL_ARTWORK_FONT);
    cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(ft, 0);
    static const cairo_user_data_key_t key{};
    // Cairo does not take over the FT_Face, so its release is tied to the cairo face through user
    // data. Cairo identifies the entry by the address of key, which therefore has to be static.
    cairo_font_face_set_user_data(f, &key, ft, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
    return f;
  }();
  return face;
}

// Text centred on (x, y); size in pixels.
void label(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb c) {
  cairo_set_font_face(cr, labelFace());
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Centres the visible ink, not the advance width. The bearings are the distance from the text
  // origin to the ink's top left corner. With x = 50, width 10 and x_bearing 1 the origin goes to
  // 44, so the ink runs from 45 to 55.
  cairo_move_to(cr, x - e.width / 2 - e.x_bearing, y - e.height / 2 - e.y_bearing);
  colour(cr, c);
  cairo_show_text(cr, s.c_str());
  // cairo_show_text leaves the current point behind the last glyph. Clearing the path keeps a
  // following cairo_arc or cairo_line_to from starting there.
  cairo_new_path(cr);
}

// A label in a dark rounded badge.
void badge(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb back) {
  // The width is estimated from the number of bytes in s, not measured. At size 10, a three-letter
  // ASCII text gives 10 * (0.45 + 1.86) = 23.1 wide and 13.5 high, with corners of radius 4.5.
  const double w = size * (0.45 + 0.62 * double(s.size())), h = size * 1.35;
  const double r = h / 3;
  // Four quarter circles, clockwise from the top left corner. Cairo draws the straight sides
  // itself by joining each arc to the end of the one before, so their order has to follow the
  // outline.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x - w / 2 + r, y - h / 2 + r, r, kPi, 1.5 * kPi);
  cairo_arc(cr, x + w / 2 - r, y - h / 2 + r, r, 1.5 * kPi, 2 * kPi);
  cairo_arc(cr, x + w / 2 - r, y + h / 2 - r, r, 0, 0.5 * kPi);
  cairo_arc(cr, x - w / 2 + r, y + h / 2 - r, r, 0.5 * kPi, kPi);
  cairo_close_path(cr);
  colour(cr, back);
  cairo_fill(cr);
  label(cr, s, x, y, size, ink::white);
}

// Fills a closed shape without an outline. The points are taken in the given order and the last is
// joined to the first; callers that want an outline trace the same points again, because the fill
// clears the path.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, Rgb fill) {
  bool first = true;
  for (auto [x, y] : points) {
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
  colour(cr, fill);
  cairo_fill(cr);
}

// A filled arrowhead at (x, y) pointing in direction angle.
void arrowhead(cairo_t* cr, double x, double y, double angle, double size, Rgb c) {
  // The two barbs lie 144 degrees either side of the direction, behind (x, y), and the tip lies
  // 0.6 of the size ahead of it. At the origin with angle 0 and size 10 the corners are (6, 0),
  // (-8.1, 5.9) and (-8.1, -5.9).
  const double a1 = angle + kPi * 0.8, a2 = angle - kPi * 0.8;
  polygon(cr, {{x + std::cos(angle) * size * 0.6, y + std::sin(angle) * size * 0.6},
               {x + std::cos(a1) * size, y + std::sin(a1) * size},
               {x + std::cos(a2) * size, y + std::sin(a2) * size}},
          c);
}

// The shaft ends at (x1, y1) and the head, three line widths in size, covers that end. Its tip
// reaches 1.8 widths past the given point, so callers leave that much room. With both set, a
// second head is turned by half a circle at the start.
void arrow(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width, bool both = false) {
  line(cr, x0, y0, x1, y1, c, width);
  const double a = std::atan2(y1 - y0, x1 - x0);
  arrowhead(cr, x1, y1, a, width * 3, c);
  if (both) arrowhead(cr, x0, y0, a + kPi, width * 3, c);
}

// A circular arrow around (x, y).
void circularArrow(cairo_t* cr, double x, double y, double r, Rgb c, double width) {
  cairo_new_sub_path(cr);
  // Runs clockwise on screen, since y points down, from 27 to 315 degrees, which leaves a gap of
  // 72 degrees at the right. The head sits at the upper right end of the arc; adding a quarter
  // turn to the end angle gives the direction of travel there.
  cairo_arc(cr, x, y, r, 0.15 * kPi, 1.75 * kPi);
  colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  const double end = 1.75 * kPi;
  arrowhead(cr, x + r * std::cos(end), y + r * std::sin(end), end + kPi / 2, width * 2.4, c);
}

// ---------------------------------------------------------------- pages

// The portrait page of a finishing picture: the largest 7:10 page that
// fills 80% of the picture. Marks drawn over a page use the same box.
Box pageBox(int w, int h) {
  // The height is tried first and the width corrects it only when the picture is too narrow. A 40
  // x 40 picture gives 22.4 x 32, kept as it is; a 20 x 40 one would also need 22.4 of width, so
  // the width drops to 16 and the height follows as 22.9.
  double ph = h * 0.8, pw = ph * 0.7;
  if (pw > w * 0.8) {
    pw = w * 0.8;
    ph = pw / 0.7;
  }
  // Whole sizes and half-pixel positions keep 1-pixel outlines sharp on all four sides. The 40 x
  // 40 picture ends up with the box {9.5, 4.5, 22, 32}.
  return {std::round((w - pw) / 2) + 0.5, std::round((h - ph) / 2) + 0.5, std::round(pw), std::round(ph)};
}

// The outline width grows with the page but never falls below one pixel: a page 22 wide gets 1, a
// page 100 wide gets 3.
double stroke(const Box& page) { return std::max(1.0, std::round(page.w / 40)); }

void textLines(cairo_t* cr, Box b, int lines) {
  // Dividing by one more than the number of lines leaves a full step free above the first line and
  // below the last. A box 32 high with 3 lines has them at 8, 16 and 24 from its top.
  const double step = b.h / (lines + 1);
  for (int i = 1; i <= lines; ++i) {
    const double y = std::round(b.y + step * i) + 0.5;
    // Every third line stops 35% short of the right edge where the others stop at 12%, so the
    // block reads as paragraphs.
    const double end = b.right() - b.w * ((i % 3 == 0) ? 0.35 : 0.12);
    line(cr, b.x + b.w * 0.12, y, end, y, ink::text, std::max(1.0, std::round(b.h / 40)));
  }
}

void plainPage(cairo_t* cr, Box b) {
  fillBox(cr, b, ink::white);
  strokeBox(cr, b, ink::outline, stroke(b));
}

void textPage(cairo_t* cr, Box b) {
  plainPage(cr, b);
  // The number of lines comes from the height, about one for every 8 units but at least 3, so
  // small pages stay legible and large ones do not look empty. A page 32 high gets 4.
  textLines(cr, {b.x, b.y + b.h * 0.05, b.w, b.h * 0.9}, std::max(3, int(b.h / 8)));
}

// A small document with a folded corner and text lines.
void docPage(cairo_t* cr, Box b, Rgb fill = ink::white, bool lines = true) {
  // The corner fold takes a quarter of the width both ways. The filled shape leaves that triangle
  // out, so whatever is behind the page shows through there.
  const double f = b.w * 0.25;
  polygon(cr, {{b.x, b.y}, {b.right() - f, b.y}, {b.right(), b.y + f}, {b.right(), b.bottom()}, {b.x, b.bottom()}},
          fill);
  // The fill has cleared the path, so the outline is traced again. The flap's two inner edges join
  // it as a second, open sub-path, and one stroke draws both at the same width.
  cairo_move_to(cr, b.x, b.y);
  cairo_line_to(cr, b.right() - f, b.y);
  cairo_line_to(cr, b.right(), b.y + f);
  cairo_line_to(cr, b.right(), b.bottom());
  cairo_line_to(cr, b.x, b.bottom());
  cairo_close_path(cr);
  cairo_move_to(cr, b.right() - f, b.y);
  cairo_line_to(cr, b.right() - f, b.y + f);
  cairo_line_to(cr, b.right(), b.y + f);
  colour(cr, ink::outline);
  cairo_set_line_width(cr, std::max(1.0, b.w / 24));
  cairo_stroke(cr);
  // The text starts just below the top of the cut corner, at 0.8 of the fold's size, and its box
  // is slightly narrower than the page.
  if (lines) textLines(cr, {b.x, b.y + f * 0.8, b.w * 0.95, b.h - f}, std::max(2, int(b.h / 7)));
}

// A pile of pages seen from the front, back to front.
void pageStack(cairo_t* cr, Box b, int count, double dx, double dy) {
  // Page 0 lies exactly at b and is drawn last, on top. The pile sticks out of b by dx * (count -
  // 1) and dy * (count - 1), so the caller has to leave that room. A negative dy makes the pages
  // behind rise instead of sink.
  for (int i = count - 1; i >= 0; --i) plainPage(cr, {b.x + dx * i, b.y + dy * i, b.w, b.h});
}

// ---------------------------------------------------------------- finishing marks

struct Point {
  double x, y;
};

// The point of the page's edge or corner place, moved inset into the page.
Point anchor(const Box& p, Place place, double inset) {
  switch (place) {
    case Place::topLeft: return {p.x + inset, p.y + inset};
    case Place::topRight: return {p.right() - inset, p.y + inset};
    case Place::bottomLeft: return {p.x + inset, p.bottom() - inset};
    case Place::bottomRight: return {p.right() - inset, p.bottom() - inset};
    case Place::left: return {p.x + inset, p.cy()};
    case Place::right: return {p.right() - inset, p.cy()};
    case Place::top: return {p.cx(), p.y + inset};
    case Place::bottom: return {p.cx(), p.bottom() - inset};
    case Place::none: break;
  }
  return {p.cx(), p.cy()};
}

bool vertical(Place edge) { return edge == Place::left || edge == Place::right; }

// Positions of count marks spread along an edge, as fractions of its length.
std::vector<double> spread(int count, double span) {
  std::vector<double> at;
  // A single mark goes to the middle; the formula below would divide by zero for it.
  if (count == 1) return {0.5};
  for (int i = 0; i < count; ++i) at.push_back(0.5 - span / 2 + span * i / (count - 1));
  return at;
}

void staples(cairo_t* cr, const Box& p, Place place, int count) {
  // The minimum sizes keep a staple visible on tiny pages. A page 22 wide gives a staple 4.84 long
  // and 2 thick.
  const double len = std::max(4.0, p.w * 0.22), thick = std::max(2.0, std::round(p.w / 14));
  // Square caps lengthen each staple by half its thickness at both ends. The cap is context state,
  // so the function puts it back to butt before it returns; otherwise later lines would overshoot
  // their ends.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  const bool corner = place == Place::topLeft || place == Place::topRight || place == Place::bottomLeft ||
                      place == Place::bottomRight;
  // A corner takes one diagonal staple and count is not looked at. The other places spread count
  // staples along the edge.
  if (corner) {
    const Point c = anchor(p, place, p.w * 0.16);
    // Diagonal across the corner, at right angles to the page's diagonal.
    const double s = (place == Place::topLeft || place == Place::bottomRight) ? 1 : -1;
    // Half the length shared equally between the axes: a staple 10 long reaches 3.54 each way in x
    // and in y.
    const double d = len / 2 / std::sqrt(2.0);
    line(cr, c.x - d, c.y + s * d, c.x + d, c.y - s * d, ink::staple, thick);
  } else {
    // Only the distance from the edge comes from anchor(); the position along the edge comes from
    // the fraction f. More than two staples use a wider span, so that they do not crowd together.
    const double inset = p.w * 0.1;
    for (double f : spread(count, count > 2 ? 0.7 : 0.5)) {
      if (vertical(place)) {
        const double x = anchor(p, place, inset).x, y = p.y + p.h * f;
        line(cr, x, y - len / 2, x, y + len / 2, ink::staple, thick);
      } else {
        const double y = anchor(p, place, inset).y, x = p.x + p.w * f;
        line(cr, x - len / 2, y, x + len / 2, y, ink::staple, thick);
      }
    }
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void holes(cairo_t* cr, const Box& p, Place edge, int count) {
  const double r = std::max(2.0, p.w * 0.065);
  // Measured to the hole's centre, so the radius is added to the margin. On a page 100 wide the
  // radius is 6.5 and the inset 13.5, and the hole's fill lies between 7 and 20 from the edge.
  const double inset = r + p.w * 0.07;
  for (double f : spread(count, count > 2 ? 0.72 : 0.45)) {
    // anchor() gives the middle of the edge. The coordinate along the edge is then replaced for
    // each hole and the one across it kept.
    Point c = anchor(p, edge, inset);
    if (vertical(edge))
      c.y = p.y + p.h * f;
    else
      c.x = p.x + p.w * f;
    disc(cr, c.x, c.y, r, ink::hole);
    ring(cr, c.x, c.y, r, ink::outline, std::max(1.0, r / 3));
  }
}

void bindStrip(cairo_t* cr, const Box& p, Place edge) {
  const double w = std::max(4.0, p.w * 0.14);
  // The strip straddles the page's edge, 35% of its width outside and 65% on the page, and sticks
  // out one unit above and below. Any edge other than left is treated as right.
  const Box strip = edge == Place::left ? Box{p.x - w * 0.35, p.y - 1, w, p.h + 2}
                                        : Box{p.right() - w * 0.65, p.y - 1, w, p.h + 2};
  fillBox(cr, strip, ink::bind);
  // The cross lines are one strip width apart. The loop stops half a width before the end, so that
  // no line crowds the strip's bottom edge.
  for (double y = strip.y + w; y < strip.bottom() - w / 2; y += w)
    line(cr, strip.x + 1, y, strip.right() - 1, y, ink::body, 1);
}

void coilStrip(cairo_t* cr, const Box& p, Place edge) {
  const double step = std::max(4.0, p.h / 14);
  const double x = edge == Place::left ? p.x : p.right();
  // The sign carries the direction into the page: positive from the left edge, negative from the
  // right. The code below can then add it for either side and needs the absolute value only for
  // the ellipse's size.
  const double inset = edge == Place::left ? p.w * 0.1 : -p.w * 0.1;
  for (double y = p.y + step; y < p.bottom() - step / 2; y += step) {
    // The punched slot and the loop of wire through it.
    fillBox(cr, {x + inset - 1.5, y - 1, 3, 2}, ink::hole);
    // The loop is a unit circle scaled into an ellipse. Its path is built under the scaling but
    // stroked after the restore, because otherwise the pen would be stretched too. The path
    // survives, since cairo_restore does not affect it. With an inset of 10 the loop reaches from
    // 4 outside the edge to 14 inside it.
    cairo_save(cr);
    cairo_translate(cr, x + inset / 2, y);
    cairo_scale(cr, std::abs(inset) * 0.9, step * 0.35);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    colour(cr, ink::staple);
    cairo_set_line_width(cr, std::max(1.0, step / 4));
    cairo_stroke(cr);
  }
}

// A page Z-folded from a larger sheet: the folded flap lies on the half
// opposite the binding edge, its fold dashed, its zig-zag shown above.
void halfSheetZ(cairo_t* cr, int w, int h, Place bindEdge) {
  const Box p = pageBox(w, h);
  textPage(cr, p);
  // Any binding edge other than left puts the flap on the left half.
  const bool flapRight = bindEdge == Place::left;
  const Box flap = flapRight ? Box{p.cx(), p.y, p.w / 2, p.h} : Box{p.x, p.y, p.w / 2, p.h};
  // The shading covers the page's own text lines on this half and stays one pixel inside it. The
  // flap gets its own text, and the page outline is drawn again afterwards so that the shading and
  // lines cannot thin it.
  fillBox(cr, {flap.x + 1, flap.y + 1, flap.w - 2, flap.h - 2}, ink::shade);
  textLines(cr, flap, std::max(3, int(p.h / 8)));
  strokeBox(cr, p, ink::outline, stroke(p));
  dashedLine(cr, p.cx(), p.y, p.cx(), p.bottom(), ink::outline, stroke(p), 3);
  // The zig-zag profile in the top margin, over the flap.
  const double y0 = p.y - 2, y1 = std::max(1.0, p.y - std::min(7.0, p.y - 1));
  const double x0 = flap.x + 1, x1 = flap.right() - 1;
  // Starts at the page's centre line, runs out to the edge, doubles back to the middle of the flap
  // and returns to the edge. Swapping x0 and x1 mirrors the figure for a flap on the left.
  cairo_move_to(cr, flapRight ? x0 : x1, y0);
  cairo_line_to(cr, flapRight ? x1 : x0, y0);
  cairo_line_to(cr, (x0 + x1) / 2, (y0 + y1) / 2);
  cairo_line_to(cr, flapRight ? x1 : x0, y1);
  colour(cr, ink::printed);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- folds

std::vector<Point> offsetPolyline(const std::vector<Point>& pts, double d) {
  std::vector<Point> out;
  for (size_t i = 0; i < pts.size(); ++i) {
    // The average of the normals of the segments meeting here.
    double nx = 0, ny = 0;
    // The segment before the point and the one after it. The first point has only segment 0, which
    // is then counted twice, but normalising the sum cancels that. The last point has no segment
    // after it, and the size check skips it.
    for (size_t j : {i == 0 ? i : i - 1, i}) {
      if (j + 1 >= pts.size()) continue;
      const double dx = pts[j + 1].x - pts[j].x, dy = pts[j + 1].y - pts[j].y;
      const double len = std::hypot(dx, dy);
      // A segment of zero length has no direction and is left out, which avoids a division by
      // zero. For a path going right and then down the two normals are (0, 1) and (-1, 0).
      if (len > 0) nx += -dy / len, ny += dx / len;
    }
    const double len = std::hypot(nx, ny);
    // If the normals cancel out, as where a path turns straight back on itself, there is no
    // direction to move in and the point stays where it was. In the right-then-down case a d of 2
    // moves the corner by (-1.41, 1.41).
    if (len > 0) nx /= len, ny /= len;
    out.push_back({pts[i].x + nx * d, pts[i].y + ny * d});
  }
  return out;
}

// The first point starts the path and each later one extends it; the path stays open. Round joins
// keep the sharp turns of the fold profiles from growing long spikes.
void polyline(cairo_t* cr, const std::vector<Point>& pts, Rgb c, double width) {
  for (size_t i = 0; i < pts.size(); ++i)
    (i ? cairo_line_to : cairo_move_to)(cr, pts[i].x, pts[i].y);
  colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// The flat sheet with its fold lines above, the folded sheet seen from the
// side below; printedSide 1 draws the printed (blue) face on the inside of
// the profile, 2 on the outside.
void fold(cairo_t* cr, int w, int h, FoldShape shape, int printedSide) {
  // The flat sheet takes the picture's height from 6% to 56% and the profile the part from 66% to
  // 94%, so the two never overlap.
  const double lw = std::max(1.0, w / 32.0);
  const Box sheet{std::round(w * 0.08) + 0.5, std::round(h * 0.06) + 0.5, std::round(w * 0.84),
                  std::round(h * 0.5)};
  fillBox(cr, sheet, ink::white);
  strokeBox(cr, sheet, ink::outline, lw);
  std::vector<double> folds;
  // Fold positions as fractions of the sheet's width, from the left. The Z half folds divide only
  // one half again: zHalfLeft folds at a quarter and at the middle, zHalfRight at the middle and
  // at three quarters.
  switch (shape) {
    case biFold: folds = {0.5}; break;
    case cTriFold:
    case zTriFold: folds = {1.0 / 3, 2.0 / 3}; break;
    case zHalfLeft: folds = {0.25, 0.5}; break;
    case zHalfRight: folds = {0.5, 0.75}; break;
  }
  for (double f : folds) {
    const double x = std::round(sheet.x + sheet.w * f);
    dashedLine(cr, x, sheet.y, x, sheet.bottom(), ink::outline, lw, std::max(2.0, h / 16.0));
  }

  const double x0 = sheet.x + 2, x1 = sheet.right() - 2, xm = (x0 + x1) / 2;
  const double top = h * 0.66, bottom = h * 0.94, ym = (top + bottom) / 2;
  std::vector<Point> profile;
  // Each profile is one open path along the sheet. The order of its points matters beyond this
  // line, because offsetPolyline() takes its sides from the direction of travel.
  switch (shape) {
    case biFold: profile = {{x1, top}, {x0, ym}, {x1, bottom}}; break;
    case cTriFold:
      // The first panel is the one tucked in, at mid height between the other two. Its ends are
      // pulled in by a few line widths so that it reads as lying inside the fold.
      profile = {{x0 + 3 * lw, ym}, {x1 - lw, ym}, {x1, top}, {x0, top}, {x0, bottom}, {x1, bottom}};
      break;
    // Three full-width panels, each starting where the last one ended on the opposite side. The
    // half folds below have one full-width panel and two of half the width that meet at xm.
    case zTriFold: profile = {{x0, top}, {x1, top}, {x0, bottom}, {x1, bottom}}; break;
    case zHalfLeft: profile = {{x1, bottom}, {x0, bottom}, {xm, ym}, {x0, top}}; break;
    case zHalfRight: profile = {{x0, bottom}, {x1, bottom}, {xm, ym}, {x1, top}}; break;
  }
  polyline(cr, profile, ink::outline, lw * 1.5);
  // With printedSide 0 only the dark profile is drawn.
  if (printedSide) {
    // Inside: the offset nearer the middle of the profile.
    double cx = 0, cy = 0;
    for (const Point& p : profile) cx += p.x, cy += p.y;
    cx /= double(profile.size()), cy /= double(profile.size());
    // Both lines are 1.5 lw wide and their centres 1.8 lw apart, which leaves a gap of 0.3 lw
    // along the straight parts.
    const double d = lw * 1.8;
    auto a = offsetPolyline(profile, d), b = offsetPolyline(profile, -d);
    auto dist = [&](const std::vector<Point>& v) {
      double s = 0;
      for (const Point& p : v) s += std::hypot(p.x - cx, p.y - cy);
      return s;
    };
    const bool aInside = dist(a) < dist(b);
    // Side 1 takes the inner line: a if a is inside, otherwise b. For side 2 the comparison turns
    // round and the outer line is picked; any other value except 0 acts like 2.
    polyline(cr, (printedSide == 1) == aInside ? a : b, ink::printed, lw * 1.5);
  }
}

// ---------------------------------------------------------------- booklets

void booklet(cairo_t* cr, int w, int h, unsigned flags) {
  double sw = w * 0.9, sh = sw / 1.45;
  // The open sheet is 1.45 times as wide as it is high. Too tall a sheet is cut to 85% of the
  // height first, and the width then follows from the new height. A 60 x 30 picture starts at 54 x
  // 37.2 and ends at 25.5 high and 37 wide.
  if (sh > h * 0.85) sh = h * 0.85, sw = sh * 1.45;
  const Box s{std::round((w - sw) / 2) + 0.5, std::round((h - sh) / 2) + 0.5, std::round(sw), std::round(sh)};
  plainPage(cr, s);
  const double lw = stroke(s) * 0.8 + 0.2;
  // With the layout flag each half of the sheet is a page with its own margins; without it one
  // block of text sits in the middle, across the place of the fold. The outlines flag frames
  // whichever of the two was drawn.
  if (flags & bookletLayout) {
    for (int half = 0; half < 2; ++half) {
      const Box p{s.x + s.w / 2 * half + s.w * 0.06, s.y + s.h * 0.1, s.w / 2 - s.w * 0.12, s.h * 0.8};
      textLines(cr, p, std::max(3, int(p.h / 6)));
      if (flags & bookletOutlines) strokeBox(cr, p, ink::printed, lw);
    }
  } else {
    textLines(cr, {s.x + s.w * 0.2, s.y + s.h * 0.08, s.w * 0.6, s.h * 0.84}, std::max(3, int(s.h / 7)));
    if (flags & bookletOutlines) strokeBox(cr, {s.x + s.w * 0.2, s.y + s.h * 0.1, s.w * 0.6, s.h * 0.8}, ink::printed, lw);
  }
  if (flags & bookletFold) {
    dashedLine(cr, s.cx(), s.y, s.cx(), s.bottom(), ink::outline, lw, std::max(2.0, h / 20.0));
    // Two dark triangles outside the sheet, above and below, point at the fold line. They stop one
    // pixel short of the sheet and stay visible when staples cover part of the dashes.
    const double t = std::max(3.0, s.w * 0.05);
    polygon(cr, {{s.cx() - t, s.y - t - 1}, {s.cx() + t, s.y - t - 1}, {s.cx(), s.y - 1}}, ink::outline);
    polygon(cr, {{s.cx() - t, s.bottom() + t + 1}, {s.cx() + t, s.bottom() + t + 1}, {s.cx(), s.bottom() + 1}},
            ink::outline);
  }
  if (flags & bookletStaple) {
    const double len = std::max(4.0, s.h * 0.18), thick = std::max(2.0, std::round(s.w / 30));
    // The staples lie on the fold line at 30% and 70% of the height. They come last so that they
    // cover the dashes.
    for (double f : {0.3, 0.7}) line(cr, s.cx(), s.y + s.h * f - len / 2, s.cx(), s.y + s.h * f + len / 2, ink::staple, thick);
  }
}

// ---------------------------------------------------------------- papers

// Stock icons are drawn in a 32-unit square, scaled to the picture.
const Box kSheet{7.5, 3.5, 18, 25};
// Wider than high and centred at the same height as the sheet. The half-unit coordinates of both
// boxes keep 1-unit outlines sharp when the picture is 32 pixels and the scale is 1.
const Box kEnvelope{2.5, 8.5, 27, 16};

// Draws one stock in colour c. The caller has to have scaled the context to the 32-unit square, as
// drawRecipe() and the in-use symbol do; all numbers here, line widths included, are in those
// units.
void paperSheet(cairo_t* cr, PaperShape shape, Rgb c) {
  switch (shape) {
    case envelope: {
      fillBox(cr, kEnvelope, c);
      strokeBox(cr, kEnvelope, ink::outline, 1);
      // The flap: two lines from the top corners meeting two units below the envelope's middle.
      cairo_move_to(cr, kEnvelope.x, kEnvelope.y);
      cairo_line_to(cr, kEnvelope.cx(), kEnvelope.cy() + 2);
      cairo_line_to(cr, kEnvelope.right(), kEnvelope.y);
      colour(cr, ink::outline);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      return;
    }
    case fullCutTab: {
      const Box strip{kSheet.right(), kSheet.y, 4, kSheet.h};
      fillBox(cr, strip, c);
      strokeBox(cr, strip, ink::outline, 1);
      // Dividers every 6 units, at 9.5, 15.5 and 21.5, part the strip into four tabs. The limit
      // keeps a divider away from the bottom edge.
      for (double y = strip.y + 6; y < strip.bottom() - 2; y += 6) line(cr, strip.x, y, strip.right(), y, ink::outline, 1);
      docPage(cr, kSheet, c, false);
      return;
    }
    case preCutTab: {
      // The tab starts one unit inside the sheet. The page drawn over it afterwards hides that
      // part, so the two join without a gap.
      const Box tab{kSheet.right() - 1, kSheet.y + 4, 5, 7};
      fillBox(cr, tab, c);
      strokeBox(cr, tab, ink::outline, 1);
      docPage(cr, kSheet, c, false);
      return;
    }
    case reloadedSheet:
      docPage(cr, kSheet, c, false);
      circularArrow(cr, kSheet.right() - 5, kSheet.bottom() - 6, 3.5, ink::green, 1.4);
      return;
    case clearSheet:
      fillBox(cr, kSheet, c);
      // Two slanting white streaks serve as the reflection. The edge is drawn after them, in a
      // lighter colour than the usual outline.
      line(cr, kSheet.x + 3, kSheet.y + 14, kSheet.x + 12, kSheet.y + 5, ink::white, 2);
      line(cr, kSheet.x + 5, kSheet.y + 20, kSheet.x + 16, kSheet.y + 9, ink::white, 1.5);
      strokeBox(cr, kSheet, ink::clearEdge, 1);
      return;
    case plainSheet: docPage(cr, kSheet, c, false); return;
  }
}

// Lays marks over a stock, in the same 32-unit square as paperSheet(). The flags may be combined;
// the order of the tests is the order of painting, so the later marks lie on top. text is used
// only with the label flag.
void paperMark(cairo_t* cr, unsigned flags, const std::string& text) {
  // This flag draws nothing itself. It only makes the other marks follow the envelope's box
  // instead of the sheet's.
  const Box s = (flags & markEnvelope) ? kEnvelope : kSheet;
  if (flags & markLetterhead) {
    fillBox(cr, {s.x + 2, s.y + 2, s.w - 8, 4}, ink::navy);
    disc(cr, s.x + 4, s.y + 4, 1.6, ink::gold);
  }
  if (flags & markPrePrinted) {
    for (int i = 0; i < 4; ++i) strokeBox(cr, {s.x + 3, s.y + 6 + i * 4.5, s.w - 6, 3}, ink::printed, 0.8);
  }
  if (flags & markLabels) {
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 2; ++col) strokeBox(cr, {s.x + 2 + col * 8, s.y + 5 + row * 5, 6, 3}, ink::hole, 1);
  }
  // The pattern is fixed, not random, so the picture is the same on each run. A grain is set where
  // x + y is a multiple of 4, which gives slanting rows: x = 0 and 4 in the first row, 3 in the
  // second.
  if (flags & markRough) {
    // Whole-pixel grains: a grain split between pixels would fade away.
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 7; ++x)
        if ((x * 7 + y * 3) % 4 == 0)
          fillBox(cr, {std::floor(s.x + 2 + x * 2.2), std::floor(s.y + 4 + y * 2), 1, 1}, ink::bodyDark);
  }
  if (flags & markGloss) {
    line(cr, s.x + 3, s.y + 13, s.x + 11, s.y + 5, ink::gloss, 2.2);
    line(cr, s.x + 5, s.y + 19, s.x + 15, s.y + 9, ink::gloss, 1.6);
  }
  if (flags & markOrdered) {
    label(cr, "1", s.x + 5, s.y + 8, 6, ink::outline);
    label(cr, "2", s.x + 9, s.y + 14, 6, ink::outline);
    label(cr, "3", s.x + 13, s.y + 20, 6, ink::outline);
  }
  if (flags & markHoles) {
    for (double f : {0.2, 0.5, 0.8}) {
      disc(cr, s.x + 3, s.y + s.h * f, 1.4, ink::hole);
      ring(cr, s.x + 3, s.y + s.h * f, 1.4, ink::outline, 0.7);
    }
  }
  // Moved in by half a unit, the 2-unit line covers the normal 1-unit outline and thickens it
  // inwards.
  if (flags & markHeavy) strokeBox(cr, {s.x + 0.5, s.y + 0.5, s.w - 1, s.h - 1}, ink::staple, 2);
  if (flags & markRecycled) {
    const double cx = s.cx(), cy = s.cy() + 2, r = 5.5;
    // Three arrows follow the sides of a triangle whose corners lie 120 degrees apart, starting at
    // the top. A side is about 9.5 units long and each shaft covers 80% of it, since the head
    // needs the remaining room near the corner.
    for (int i = 0; i < 3; ++i) {
      const double a0 = -kPi / 2 + i * 2 * kPi / 3, a1 = a0 + 2 * kPi / 3;
      const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
      const double x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
      arrow(cr, x0, y0, x0 + (x1 - x0) * 0.8, y0 + (y1 - y0) * 0.8, ink::green, 1.4);
    }
  }
  if (flags & markArchival) {
    // Both ribbon tails are drawn before the disc, which hides their upper ends.
    polygon(cr, {{s.right() - 7, s.bottom() - 5}, {s.right() - 8, s.bottom() + 1}, {s.right() - 5, s.bottom() - 1}},
            ink::red);
    polygon(cr, {{s.right() - 4, s.bottom() - 5}, {s.right() - 3, s.bottom() + 1}, {s.right() - 6, s.bottom() - 1}},
            ink::red);
    disc(cr, s.right() - 5.5, s.bottom() - 7, 3.5, ink::gold);
  }
  if (flags & markReload) circularArrow(cr, s.right() - 5, s.bottom() - 6, 3.5, ink::green, 1.4);
  if (flags & markLabel) badge(cr, text, s.cx(), s.bottom() - 6, 7, ink::navy);
}

// ---------------------------------------------------------------- symbols

void printer(cairo_t* cr, Box b, Rgb paper = ink::white) {
  // Paper in, body, paper out.
  fillBox(cr, {b.x + b.w * 0.25, b.y, b.w * 0.5, b.h * 0.35}, ink::white);
  strokeBox(cr, {b.x + b.w * 0.25, b.y, b.w * 0.5, b.h * 0.35}, ink::outline, 1);
  const Box body{b.x, b.y + b.h * 0.25, b.w, b.h * 0.45};
  fillBox(cr, body, ink::body);
  strokeBox(cr, body, ink::outline, 1);
  disc(cr, body.right() - b.w * 0.12, body.y + body.h * 0.3, std::max(1.0, b.w / 24), ink::green);
  const Box out{b.x + b.w * 0.15, b.y + b.h * 0.6, b.w * 0.7, b.h * 0.4};
  fillBox(cr, out, paper);
  strokeBox(cr, out, ink::outline, 1);
  // A coloured output sheet stays empty, so that nothing breaks up the colour it shows.
  if (paper == ink::white) textLines(cr, {out.x, out.y + out.h * 0.2, out.w, out.h * 0.8}, 2);
}

// fw and fh are fractions of the picture. A 32 x 32 picture with 0.8 gives 3.5 for the position
// and 26 for the size. As in pageBox(), the half pixel keeps outlines sharp.
Box centred(int w, int h, double fw, double fh) {
  return {std::round(w * (1 - fw) / 2) + 0.5, std::round(h * (1 - fh) / 2) + 0.5, std::round(w * fw), std::round(h * fh)};
}

void pauseSign(cairo_t* cr, double x, double y, double r) {
  disc(cr, x, y, r, ink::orange);
  fillBox(cr, {x - r * 0.45, y - r * 0.5, r * 0.3, r}, ink::white);
  fillBox(cr, {x + r * 0.15, y - r * 0.5, r * 0.3, r}, ink::white);
}

void cross(cairo_t* cr, double x, double y, double r) {
  disc(cr, x, y, r, ink::red);
  // The strokes end 0.64 of the radius from the centre, so even with their width they stay within
  // the disc.
  const double d = r * 0.45;
  line(cr, x - d, y - d, x + d, y + d, ink::white, r / 3);
  line(cr, x - d, y + d, x + d, y - d, ink::white, r / 3);
}

void tick(cairo_t* cr, double x, double y, double r) {
  disc(cr, x, y, r, ink::green);
  cairo_move_to(cr, x - r * 0.5, y);
  cairo_line_to(cr, x - r * 0.1, y + r * 0.4);
  cairo_line_to(cr, x + r * 0.5, y - r * 0.4);
  colour(cr, ink::white);
  cairo_set_line_width(cr, r / 3);
  cairo_stroke(cr);
}

void plusBadge(cairo_t* cr, double x, double y, double r) {
  disc(cr, x, y, r, ink::green);
  line(cr, x - r * 0.55, y, x + r * 0.55, y, ink::white, r / 3);
  line(cr, x, y - r * 0.55, x, y + r * 0.55, ink::white, r / 3);
}

void picture(cairo_t* cr, Box b) {
  fillBox(cr, b, ink::sky);
  polygon(cr, {{b.x, b.bottom()}, {b.x + b.w * 0.4, b.y + b.h * 0.35}, {b.x + b.w * 0.7, b.y + b.h * 0.7},
               {b.x + b.w * 0.85, b.y + b.h * 0.55}, {b.right(), b.bottom()}},
          ink::green);
  disc(cr, b.x + b.w * 0.78, b.y + b.h * 0.25, b.h * 0.14, ink::yellow);
}

// A null pointer means that this cover is absent: no back is drawn, and the front becomes a page
// with text. front and back are only read during the call.
void book(cairo_t* cr, Box b, const Rgb* front, const Rgb* back) {
  const double d = b.w * 0.1;
  // Painted from the back: back cover, two pages, front cover. Each lies further left and lower
  // than the one behind it. With b 100 wide the back spans 20 to 100 and the front 0 to 80.
  if (back) fillBox(cr, {b.x + d * 2, b.y, b.w - d * 2, b.h - d * 2}, *back);
  if (back) strokeBox(cr, {b.x + d * 2, b.y, b.w - d * 2, b.h - d * 2}, ink::outline, 1);
  pageStack(cr, {b.x + d, b.y + d * 0.5, b.w - d * 2, b.h - d * 2}, 2, d * 0.5, d * 0.5);
  if (front) {
    fillBox(cr, {b.x, b.y + d * 2, b.w - d * 2, b.h - d * 2}, *front);
    strokeBox(cr, {b.x, b.y + d * 2, b.w - d * 2, b.h - d * 2}, ink::outline, 1);
  } else {
    textPage(cr, {b.x, b.y + d * 2, b.w - d * 2, b.h - d * 2});
  }
}

// Three equal rows with two pixels between them. highlighted counts from 0; a value outside 0 to 2
// highlights none.
void listRows(cairo_t* cr, Box b, int highlighted) {
  for (int i = 0; i < 3; ++i) {
    const Box row{b.x, b.y + i * b.h / 3 + 1, b.w, b.h / 3 - 2};
    fillBox(cr, row, i == highlighted ? ink::sky : ink::white);
    strokeBox(cr, row, ink::outline, std::max(1.0, b.w / 32));
  }
}

void symbol(cairo_t* cr, int w, int h, const Recipe& r) {
  const double W = w, H = h;
  const double lw = std::max(1.0, W / 32);
  // Each case scales its shapes by W and H, so it works at any picture size, and lw is the common
  // line width. What count, label and colour of the recipe mean depends on the case. A variant
  // that matches no case draws nothing.
  switch (Symbol(r.variant)) {
    case symPrinter: printer(cr, centred(w, h, 0.8, 0.8)); return;
    case symPrinterDefault:
      printer(cr, {W * 0.2, H * 0.06, W * 0.6, H * 0.6});
      label(cr, "Default", W / 2, H * 0.84, H * 0.17, ink::outline);
      return;
    case symHold:
      docPage(cr, {W * 0.15, H * 0.1, W * 0.5, H * 0.7});
      pauseSign(cr, W * 0.68, H * 0.68, W * 0.22);
      return;
    case symSaved:
      docPage(cr, {W * 0.3, H * 0.05, W * 0.4, H * 0.5});
      // The folder hides the lower part of the document, and the arrow is drawn last so that it
      // runs visibly from the page into the folder.
      polygon(cr, {{W * 0.1, H * 0.45}, {W * 0.4, H * 0.45}, {W * 0.45, H * 0.52}, {W * 0.9, H * 0.52},
                   {W * 0.9, H * 0.92}, {W * 0.1, H * 0.92}},
              ink::folder);
      arrow(cr, W * 0.5, H * 0.3, W * 0.5, H * 0.78, ink::printed, lw * 2);
      return;
    case symFax: {
      const Box body{W * 0.1, H * 0.35, W * 0.8, H * 0.5};
      docPage(cr, {W * 0.3, H * 0.05, W * 0.4, H * 0.4}, ink::white, true);
      fillBox(cr, body, ink::body);
      strokeBox(cr, body, ink::outline, lw);
      fillBox(cr, {W * 0.14, H * 0.4, W * 0.14, H * 0.4}, ink::bodyDark);
      label(cr, "FAX", W * 0.6, H * 0.62, H * 0.2, ink::navy);
      return;
    }
    case symSecure:
      cairo_new_sub_path(cr);
      // From pi to 2 pi the arc goes over the top, because y points down. Two short legs lengthen
      // it downwards, and the lock's body, painted later, covers their ends.
      cairo_arc(cr, W / 2, H * 0.42, W * 0.2, kPi, 2 * kPi);
      colour(cr, ink::bodyDark);
      cairo_set_line_width(cr, W * 0.08);
      cairo_stroke(cr);
      line(cr, W * 0.3, H * 0.42, W * 0.3, H * 0.5, ink::bodyDark, W * 0.08);
      line(cr, W * 0.7, H * 0.42, W * 0.7, H * 0.5, ink::bodyDark, W * 0.08);
      fillBox(cr, {W * 0.2, H * 0.48, W * 0.6, H * 0.42}, ink::gold);
      strokeBox(cr, {W * 0.2, H * 0.48, W * 0.6, H * 0.42}, ink::outline, lw);
      disc(cr, W / 2, H * 0.64, W * 0.06, ink::staple);
      fillBox(cr, {W * 0.47, H * 0.64, W * 0.06, H * 0.14}, ink::staple);
      return;
    case symDelay:
      disc(cr, W / 2, H / 2, W * 0.4, ink::white);
      ring(cr, W / 2, H / 2, W * 0.4, ink::outline, lw * 2);
      for (int i = 0; i < 12; ++i) {
        // Twelve hour marks, 30 degrees apart. Both axes use W for the distance, so the dial stays
        // round in a picture that is not square.
        const double a = i * kPi / 6;
        line(cr, W / 2 + std::cos(a) * W * 0.32, H / 2 + std::sin(a) * W * 0.32, W / 2 + std::cos(a) * W * 0.37,
             H / 2 + std::sin(a) * W * 0.37, ink::outline, lw);
      }
      line(cr, W / 2, H / 2, W / 2, H * 0.2, ink::staple, lw * 2);
      line(cr, W / 2, H / 2, W * 0.72, H * 0.58, ink::red, lw * 1.5);
      return;
    case symSample:
      pageStack(cr, {W * 0.2, H * 0.3, W * 0.5, H * 0.6}, 3, W * 0.05, W * 0.03);
      docPage(cr, {W * 0.35, H * 0.05, W * 0.45, H * 0.5});
      badge(cr, "1", W * 0.58, H * 0.45, H * 0.16, ink::printed);
      return;
    case symForm: {
      const Box back{W * 0.3, H * 0.05, W * 0.55, H * 0.7};
      fillBox(cr, back, ink::white);
      strokeBox(cr, back, ink::printed, lw);
      for (int i = 0; i < 4; ++i) strokeBox(cr, {back.x + 3, back.y + 4 + i * back.h / 5, back.w - 6, back.h / 8}, ink::printed, lw);
      docPage(cr, {W * 0.12, H * 0.28, W * 0.5, H * 0.66});
      return;
    }
    case symFormat:
      docPage(cr, {W * 0.18, H * 0.05, W * 0.64, H * 0.9}, ink::white, false);
      // Labels of more than four bytes get a smaller size, because the badge grows with the
      // length. Four make it 0.53 H wide at the larger size, six make it 0.54 H at the smaller.
      badge(cr, r.label, W / 2, H * 0.6, r.label.size() > 4 ? H * 0.13 : H * 0.18, ink::navy);
      return;
    case symColourPage:
    case symGrayPage: {
      const bool grey = r.variant == symGrayPage;
      docPage(cr, {W * 0.15, H * 0.05, W * 0.7, H * 0.9}, ink::white, false);
      const Rgb c[3] = {grey ? Rgb{70, 70, 70} : Rgb{0, 170, 225}, grey ? Rgb{130, 130, 130} : Rgb{215, 0, 140},
                        grey ? Rgb{190, 190, 190} : Rgb{250, 215, 0}};
      // The discs are opaque, so where they overlap the later one covers the earlier.
      disc(cr, W * 0.42, H * 0.45, W * 0.16, c[0]);
      disc(cr, W * 0.58, H * 0.45, W * 0.16, c[1]);
      disc(cr, W * 0.5, H * 0.62, W * 0.16, c[2]);
      return;
    }
    case symHalftone: {
      const Box b = centred(w, h, 0.84, 0.84);
      fillBox(cr, b, ink::white);
      strokeBox(cr, b, ink::outline, lw);
      const int n = 6;
      // The dots grow from left to right. Their radius goes from a twelfth of a cell in the first
      // column to half a cell in the last, where neighbours touch.
      for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
          disc(cr, b.x + b.w * (x + 0.5) / n, b.y + b.h * (y + 0.5) / n, b.w / n * 0.5 * (x + 1) / n, ink::staple);
      return;
    }
    case symResolution: {
      const Box b{W * 0.15, H * 0.05, W * 0.7, H * 0.62};
      fillBox(cr, b, ink::white);
      strokeBox(cr, b, ink::outline, lw);
      // The number of dots along each side, at least 2. The dots shrink as their number grows,
      // since the radius is 0.3 of a cell's width.
      const int n = std::max(2, r.count);
      for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
          disc(cr, b.x + b.w * (x + 0.5) / n, b.y + b.h * (y + 0.5) / n, b.w / n * 0.3, ink::staple);
      label(cr, r.label, W / 2, H * 0.84, H * 0.22, ink::navy);
      return;
    }
    case symLetter: {
      // count 0 the page, 1 mirrored, 2 negative (light on dark).
      const bool negative = r.count == 2;
      docPage(cr, {W * 0.15, H * 0.05, W * 0.7, H * 0.9}, negative ? ink::navy : ink::white, false);
      cairo_save(cr);
      if (r.count == 1) {
        // Shifting by W and then flipping maps x to W - x, so the letter is mirrored but stays
        // centred at W / 2.
        cairo_translate(cr, W, 0);
        cairo_scale(cr, -1, 1);
      }
      label(cr, "R", W / 2, H * 0.55, H * 0.55, negative ? ink::white : ink::navy);
      cairo_restore(cr);
      return;
    }
    case symImageShift: {
      const Box p = centred(w, h, 0.6, 0.86);
      plainPage(cr, p);
      const double d = p.w * 0.12;
      const Box img{p.x + p.w * 0.15, p.y + p.h * 0.15, p.w * 0.5, p.h * 0.35};
      const double dashes[] = {2, 2};
      // strokeBox() uses whatever dash is set, so the pattern is put on and taken off around it,
      // as dashedLine() does for a single line.
      cairo_set_dash(cr, dashes, 2, 0);
      strokeBox(cr, img, ink::text, lw);
      cairo_set_dash(cr, nullptr, 0, 0);
      // The same frame moved by d right and down. The dashed outline, partly covered, marks where
      // the picture would be without the shift.
      picture(cr, {img.x + d, img.y + d, img.w, img.h});
      arrow(cr, img.x + img.w / 2, img.bottom() + p.h * 0.12, img.x + img.w / 2 + d * 2, img.bottom() + p.h * 0.12,
            ink::red, lw * 1.5);
      arrow(cr, p.x + p.w * 0.82, img.y, p.x + p.w * 0.82, img.y + d * 2, ink::red, lw * 1.5);
      return;
    }
    case symArrowX: arrow(cr, W * 0.18, H / 2, W * 0.82, H / 2, ink::printed, lw * 3, true); return;
    case symArrowY: arrow(cr, W / 2, H * 0.18, W / 2, H * 0.82, ink::printed, lw * 3, true); return;
    case symSwatchDoc: {
      const Box p{W * 0.15, H * 0.05, W * 0.7, H * 0.9};
      docPage(cr, p, ink::white, false);
      for (int i = 0; i < 5; ++i) {
        const double y = p.y + p.h * (0.3 + i * 0.13);
        // The second and third line lie on a bar in the recipe's colour; the line itself is drawn
        // after the bar so that it stays readable.
        if (i == 1 || i == 2) fillBox(cr, {p.x + p.w * 0.08, y - H * 0.05, p.w * 0.84, H * 0.1}, r.colour);
        line(cr, p.x + p.w * 0.15, y, p.right() - p.w * 0.15, y, ink::outline, lw);
      }
      return;
    }
    case symSwatchPrinted: printer(cr, centred(w, h, 0.84, 0.84), r.colour); return;
    case symRainbow: {
      const Box p = centred(w, h, 0.7, 0.86);
      const Rgb bands[] = {{220, 30, 30}, {250, 150, 30}, {250, 215, 0}, {30, 160, 60}, {30, 70, 200}, {130, 60, 180}};
      // Each band is half a pixel too wide, so that no light seam shows between neighbours. The
      // outline drawn afterwards covers the excess of the last one.
      for (int i = 0; i < 6; ++i) fillBox(cr, {p.x + p.w * i / 6, p.y, p.w / 6 + 0.5, p.h}, bands[i]);
      strokeBox(cr, p, ink::outline, lw);
      return;
    }
    case symCartridge: {
      const Box c{W * 0.1, H * 0.3, W * 0.8, H * 0.4};
      fillBox(cr, c, ink::body);
      strokeBox(cr, c, ink::outline, lw);
      fillBox(cr, {c.right() - W * 0.1, c.y + c.h * 0.25, W * 0.1, c.h * 0.5}, ink::bodyDark);
      const Rgb cmyk[] = {{0, 170, 225}, {215, 0, 140}, {250, 215, 0}, {25, 25, 25}};
      for (int i = 0; i < 4; ++i) fillBox(cr, {c.x + c.w * (0.1 + i * 0.17), c.y + c.h * 0.25, c.w * 0.14, c.h * 0.5}, cmyk[i]);
      return;
    }
    case symCross: cross(cr, W / 2, H / 2, W * 0.38); return;
    case symCheck: tick(cr, W / 2, H / 2, W * 0.38); return;
    case symImgType: {
      const Box p{W * 0.15, H * 0.05, W * 0.7, H * 0.9};
      docPage(cr, p, ink::white, false);
      // 1 gives the picture only, 2 text with a chart, 3 and above both, and 0 an empty page.
      const bool images = r.count == 1 || r.count >= 3, text = r.count >= 2;
      if (images) picture(cr, {p.x + p.w * 0.12, p.y + p.h * 0.22, p.w * 0.76, p.h * 0.3});
      if (text) {
        textLines(cr, {p.x, p.y + p.h * 0.5, p.w * 0.6, p.h * 0.45}, 3);
        for (int i = 0; i < 3; ++i)
          fillBox(cr, {p.x + p.w * (0.62 + i * 0.1), p.bottom() - p.h * (0.12 + 0.08 * i), p.w * 0.07, p.h * (0.08 + 0.08 * i)},
                  i == 1 ? ink::red : ink::printed);
      }
      if (!r.label.empty()) badge(cr, r.label, W / 2, H * 0.2, H * 0.14, ink::navy);
      return;
    }
    case symBanner: {
      const Box p{W * 0.15, H * 0.05, W * 0.7, H * 0.9};
      docPage(cr, p, ink::white, false);
      fillBox(cr, {p.x + p.w * 0.1, p.y + p.h * 0.3, p.w * 0.8, p.h * 0.22}, ink::navy);
      line(cr, p.x + p.w * 0.2, p.y + p.h * 0.41, p.right() - p.w * 0.2, p.y + p.h * 0.41, ink::white, lw * 2);
      textLines(cr, {p.x, p.y + p.h * 0.55, p.w, p.h * 0.4}, 3);
      return;
    }
    case symNote: {
      const Box n = centred(w, h, 0.72, 0.8);
      fillBox(cr, n, ink::note);
      strokeBox(cr, n, ink::gold, lw);
      textLines(cr, n, 5);
      line(cr, W * 0.55, H * 0.75, W * 0.9, H * 0.3, ink::orange, W * 0.09);
      polygon(cr, {{W * 0.5, H * 0.85}, {W * 0.52, H * 0.7}, {W * 0.6, H * 0.77}}, ink::staple);
      return;
    }
    case symCovers: {
      const Box b = centred(w, h, 0.8, 0.8);
      // 1 has a front cover, 2 a back cover, 3 both in one colour and 4 both in different colours.
      // 0 has none and shows a text page in front.
      const Rgb* front = (r.count == 1 || r.count >= 3) ? &ink::cover : nullptr;
      const Rgb* back = r.count == 2 || r.count == 3 ? &ink::cover : r.count == 4 ? &ink::coverOther : nullptr;
      book(cr, b, front, back);
      return;
    }
    case symCoverSides: {
      // The sheet's front (left) and back (right) face.
      for (int side = 0; side < 2; ++side) {
        const Box s{W * (0.06 + side * 0.48), H * 0.2, W * 0.42, H * 0.6};
        fillBox(cr, s, ink::sky);
        strokeBox(cr, s, ink::outline, lw);
        // 1 inks the left face, 2 the right and 3 both; with 0 both faces stay empty.
        const bool inked = r.count == 3 || r.count == side + 1;
        if (inked) {
          for (int i = 0; i < 4; ++i)
            line(cr, s.x + s.w * 0.15, s.y + s.h * (0.25 + i * 0.17), s.right() - s.w * 0.15, s.y + s.h * (0.25 + i * 0.17),
                 ink::staple, lw * 1.5);
        }
        label(cr, side ? "B" : "F", s.cx(), H * 0.9, H * 0.14, ink::outline);
      }
      return;
    }
    case symInserts: {
      const Box p{W * 0.05, H * 0.25, W * 0.28, H * 0.5};
      // An empty name marks the insert, which is coloured and has no number. By default it comes
      // before pages 1 and 2; a count of 1 moves it behind them.
      const char* names[3] = {"", "1", "2"};
      if (r.count == 1) names[0] = "1", names[1] = "2", names[2] = "";
      for (int i = 0; i < 3; ++i) {
        const Box s{p.x + i * W * 0.31, p.y, p.w, p.h};
        const bool insert = names[i][0] == '\0';
        fillBox(cr, s, insert ? ink::slip : ink::white);
        strokeBox(cr, s, ink::outline, lw);
        if (!insert) label(cr, names[i], s.cx(), s.cy(), H * 0.2, ink::outline);
      }
      return;
    }
    case symSquareFold: {
      // A booklet seen from its spine end: pages meet at a flat, square spine.
      const double x0 = W * 0.2, x1 = W * 0.85, y0 = H * 0.3, y1 = H * 0.7, sw = W * 0.12;
      polygon(cr, {{x0 + sw, y0}, {x1, y0 + H * 0.12}, {x1, y1 - H * 0.12}, {x0 + sw, y1}}, ink::white);
      for (int i = 0; i < 4; ++i)
        line(cr, x0 + sw, y0 + (y1 - y0) * (i + 0.5) / 4, x1, y0 + H * 0.12 + (y1 - y0 - H * 0.24) * (i + 0.5) / 4,
             ink::text, lw);
      fillBox(cr, {x0, y0, sw, y1 - y0}, ink::bodyDark);
      arrow(cr, x0 - W * 0.15, H / 2, x0 - 1, H / 2, ink::red, lw * 1.5);
      return;
    }
    case symTrim: {
      const Box b = centred(w, h, 0.64, 0.8);
      pageStack(cr, {b.x, b.y, b.w * 0.9, b.h * 0.95}, 3, b.w * 0.04, b.h * 0.02);
      fillBox(cr, {b.x, b.y, lw * 2, b.h * 0.95}, ink::bodyDark);
      // The dashed cut line crosses the pile near its right edge and runs past it at both ends, so
      // that it can be seen against the background.
      dashedLine(cr, b.x + b.w * 0.82, b.y - H * 0.05, b.x + b.w * 0.82, b.bottom() + H * 0.03, ink::red, lw * 1.5, 3);
      return;
    }
    case symRefresh: circularArrow(cr, W / 2, H / 2, W * 0.32, ink::printed, std::max(1.5, W / 8)); return;
    case symArrowUp: polygon(cr, {{W / 2, H * 0.2}, {W * 0.85, H * 0.75}, {W * 0.15, H * 0.75}}, ink::outline); return;
    case symArrowDown: polygon(cr, {{W / 2, H * 0.8}, {W * 0.85, H * 0.25}, {W * 0.15, H * 0.25}}, ink::outline); return;
    case symAddCovers:
      book(cr, {W * 0.05, H * 0.05, W * 0.7, H * 0.75}, &ink::cover, &ink::cover);
      plusBadge(cr, W * 0.75, H * 0.75, W * 0.22);
      return;
    case symAddInserts:
      pageStack(cr, {W * 0.1, H * 0.2, W * 0.5, H * 0.65}, 2, W * 0.1, -H * 0.06);
      fillBox(cr, {W * 0.2, H * 0.14, W * 0.5, H * 0.65}, ink::slip);
      strokeBox(cr, {W * 0.2, H * 0.14, W * 0.5, H * 0.65}, ink::outline, lw);
      plusBadge(cr, W * 0.75, H * 0.75, W * 0.22);
      return;
    case symAddExceptions:
      docPage(cr, {W * 0.1, H * 0.05, W * 0.6, H * 0.8});
      badge(cr, "!", W * 0.4, H * 0.45, H * 0.22, ink::orange);
      plusBadge(cr, W * 0.75, H * 0.75, W * 0.22);
      return;
    case symEdit:
      docPage(cr, {W * 0.1, H * 0.05, W * 0.6, H * 0.85});
      line(cr, W * 0.45, H * 0.75, W * 0.9, H * 0.2, ink::orange, W * 0.12);
      polygon(cr, {{W * 0.38, H * 0.88}, {W * 0.4, H * 0.7}, {W * 0.5, H * 0.78}}, ink::staple);
      return;
    case symDelete:
      docPage(cr, {W * 0.1, H * 0.05, W * 0.6, H * 0.8});
      cross(cr, W * 0.7, H * 0.7, W * 0.25);
      return;
    case symDeleteAll:
      pageStack(cr, {W * 0.05, H * 0.05, W * 0.5, H * 0.65}, 3, W * 0.08, W * 0.08);
      cross(cr, W * 0.7, H * 0.7, W * 0.25);
      return;
    case symUndo:
      cairo_new_sub_path(cr);
      // Goes counter-clockwise over the top, from the lower right to the left end at (0.2 W, 0.55
      // H). The arrowhead is placed at that point by hand and points straight down, which is the
      // direction of travel there.
      cairo_arc_negative(cr, W / 2, H * 0.55, W * 0.3, 0.1 * kPi, -1.0 * kPi);
      colour(cr, ink::printed);
      cairo_set_line_width(cr, W * 0.1);
      cairo_stroke(cr);
      arrowhead(cr, W * 0.2, H * 0.55, kPi / 2, W * 0.2, ink::printed);
      return;
    case symMoveUp:
    case symMoveDown: {
      const bool up = r.variant == symMoveUp;
      listRows(cr, {W * 0.05, H * 0.15, W * 0.55, H * 0.7}, 1);
      arrow(cr, W * 0.8, up ? H * 0.8 : H * 0.2, W * 0.8, up ? H * 0.25 : H * 0.75, ink::green, W * 0.08);
      return;
    }
    case symUnsupported:
      polygon(cr, {{W / 2, H * 0.08}, {W * 0.95, H * 0.9}, {W * 0.05, H * 0.9}}, ink::yellow);
      cairo_move_to(cr, W / 2, H * 0.08);
      cairo_line_to(cr, W * 0.95, H * 0.9);
      cairo_line_to(cr, W * 0.05, H * 0.9);
      cairo_close_path(cr);
      colour(cr, ink::outline);
      cairo_set_line_width(cr, lw);
      cairo_stroke(cr);
      label(cr, "!", W / 2, H * 0.6, H * 0.5, ink::staple);
      return;
    case symInUse:
      cairo_save(cr);
      // paperSheet() expects the 32-unit square, so the scale is set here as well. The tick's
      // numbers are in those units too.
      cairo_scale(cr, W / 32, H / 32);
      paperSheet(cr, plainSheet, ink::white);
      tick(cr, 22, 22, 8);
      cairo_restore(cr);
      return;
    case symInfo:
      disc(cr, W / 2, H / 2, W * 0.44, ink::printed);
      label(cr, "i", W / 2, H / 2, H * 0.6, ink::white);
      return;
    case symBrand: {
      // The colour stops take components from 0 to 1, not 0 to 255. The context holds its own
      // reference to the pattern once it is set as source, so ours is released after the fill.
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, W, 0);
      cairo_pattern_add_color_stop_rgb(g, 0, 0.08, 0.16, 0.38);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.15, 0.35, 0.7);
      cairo_rectangle(cr, 0, 0, W, H);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
      // The name sits in a band at the top, a quarter of the width high
      // at most; a taller picture keeps a dark field below it for text.
      const double band = std::min(H, W / 4);
      label(cr, r.label, W / 2, band * 0.45, band * 0.5, ink::white);
      line(cr, W * 0.25, band * 0.8, W * 0.75, band * 0.8, ink::orange, std::max(2.0, band / 30));
      return;
    }
    case symPadLogo: {
      const Box p = centred(w, h, 0.5, 0.84);
      pageStack(cr, p, 4, W * 0.02, H * 0.02);
      textLines(cr, {p.x, p.y + p.h * 0.15, p.w, p.h * 0.8}, 5);
      // The red strip is wide enough for all four sheets: the three behind the first stick out by
      // 0.06 W in total, and one pixel is added on either side.
      fillBox(cr, {p.x - 1, p.y - 1, p.w + W * 0.06 + 2, p.h * 0.12}, ink::red);
      return;
    }
    case symDevice: {
      // A recipe with a label gets a narrower body and a second, dark unit beside it that carries
      // the label. Without one the body is wider and has an output tray instead.
      const bool finisher = !r.label.empty();
      const double bw = finisher ? W * 0.58 : W * 0.7;
      const Box body{W * 0.05, H * 0.12, bw, H * 0.78};
      fillBox(cr, body, ink::body);
      strokeBox(cr, body, ink::outline, lw);
      for (int i = 0; i < 3; ++i) strokeBox(cr, {body.x + 4, body.y + body.h * (0.45 + i * 0.17), body.w - 8, body.h * 0.13}, ink::bodyDark, lw);
      fillBox(cr, {body.x + body.w * 0.1, body.y + 4, body.w * 0.5, body.h * 0.2}, ink::sky);
      if (finisher) {
        const Box f{body.right() + 2, H * 0.25, W * 0.3, H * 0.65};
        fillBox(cr, f, ink::bodyDark);
        strokeBox(cr, f, ink::outline, lw);
        fillBox(cr, {f.right() - 1, f.y + f.h * 0.2, W * 0.05, 3}, ink::white);
        label(cr, r.label, f.cx(), f.cy(), H * 0.14, ink::white);
      } else {
        fillBox(cr, {body.right(), body.y + body.h * 0.35, W * 0.15, 3}, ink::outline);
        fillBox(cr, {body.right() + 2, body.y + body.h * 0.35 - 4, W * 0.12, 4}, ink::white);
      }
      return;
    }
  }
}

}  // namespace

// Draws one recipe into a picture of w x h pixels on the caller's context. The background is not
// cleared, and a blank recipe leaves the picture untouched. Each kind reads only the recipe fields
// it needs, so what variant, count and flags mean changes from kind to kind.
void drawRecipe(cairo_t* cr, int w, int h, const Recipe& r) {
  const Box page = pageBox(w, h);
  switch (r.kind) {
    case Kind::blank: return;
    case Kind::paperSheet:
      cairo_save(cr);
      // From here to the restore all coordinates are in 32nds of the picture. A 64-pixel picture
      // doubles everything, line widths included.
      cairo_scale(cr, w / 32.0, h / 32.0);
      paperSheet(cr, PaperShape(r.variant), r.colour);
      if (r.flags) paperMark(cr, r.flags, r.label);
      cairo_restore(cr);
      return;
    case Kind::paperMark:
      cairo_save(cr);
      cairo_scale(cr, w / 32.0, h / 32.0);
      paperMark(cr, r.flags, r.label);
      cairo_restore(cr);
      return;
    case Kind::page:
      textPage(cr, page);
      if (!r.label.empty()) badge(cr, r.label, page.cx(), page.cy(), page.w * 0.22, ink::printed);
      return;
    case Kind::staples:
      // Without this flag only the mark is drawn. Since page is the same box either way, such a
      // mark fits exactly over a page picture of the same size.
      if (r.flags & markWithPage) textPage(cr, page);
      staples(cr, page, r.place, r.count);
      return;
    case Kind::holes:
      if (r.flags & markWithPage) textPage(cr, page);
      holes(cr, page, r.place, r.count);
      return;
    case Kind::bind: bindStrip(cr, page, r.place); return;
    case Kind::coil: coilStrip(cr, page, r.place); return;
    case Kind::halfSheetZ: halfSheetZ(cr, w, h, r.place); return;
    case Kind::fold: fold(cr, w, h, FoldShape(r.variant), r.count); return;
    case Kind::booklet: booklet(cr, w, h, r.flags); return;
    case Kind::slipSheets: {
      const Box p = pageBox(w, h);
      const double d = p.w * 0.1;
      // Smaller by the two steps that the pile moves, so the last of the three pages ends at the
      // edges of the page box.
      const Box b{p.x, p.y, p.w - 2 * d, p.h - 2 * d};
      for (int i = 2; i >= 0; --i) {
        textPage(cr, {b.x + d * i, b.y + d * i, b.w, b.h});
        // Each slip lies half a step between two pages. The page drawn next covers it except for
        // its right end, which sticks out by half a step.
        if (i > 0) fillBox(cr, {b.x + d * i - d * 0.5, b.y + d * i - d * 0.5, b.w, b.h * 0.08 + 2}, ink::slip);
      }
      return;
    }
    case Kind::offsetStack: {
      const double bandH = h * 0.11, shift = w * 0.08;
      for (int band = 0; band < 6; ++band) {
        double dx = 0;
        // Variant 1 moves whole sets of three bands, 2 moves every other band by half as much, and
        // 3 adds both. With w = 100 and variant 3 the six shifts are -12, -4, -12, 12, 4 and 12.
        if (r.variant == 1 || r.variant == 3) dx += (band / 3 % 2 ? shift : -shift);
        if (r.variant == 2 || r.variant == 3) dx += (band % 2 ? shift : -shift) / 2;
        const Box s{std::round(w * 0.2 + dx) + 0.5, std::round(h * 0.12 + band * (bandH + 1)) + 0.5, std::round(w * 0.6),
                    std::round(bandH)};
        // The colour follows the set of three in every variant, so the sets can be told apart even
        // when only single bands are shifted.
        fillBox(cr, s, band / 3 % 2 ? ink::sky : ink::white);
        strokeBox(cr, s, ink::outline, 1);
      }
      return;
    }
    case Kind::duplex: {
      const double lw = std::max(1.0, w / 32.0);
      if (r.variant == 1) {
        const Box p = centred(w, h, 0.56, 0.8);
        plainPage(cr, p);
        label(cr, "1", p.cx(), p.cy(), h * 0.3, ink::outline);
        return;
      }
      if (r.variant == 2) {
        // Turned on the long edge: the pages open like a book.
        const Box a{w * 0.08, h * 0.25, w * 0.4, h * 0.6}, b{w * 0.52, h * 0.25, w * 0.4, h * 0.6};
        plainPage(cr, a);
        plainPage(cr, b);
        label(cr, "1", a.cx(), a.cy(), h * 0.25, ink::outline);
        label(cr, "2", b.cx(), b.cy(), h * 0.25, ink::outline);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h * 0.25, w * 0.2, 1.1 * kPi, 1.9 * kPi);
        colour(cr, ink::printed);
        cairo_set_line_width(cr, lw * 1.5);
        cairo_stroke(cr);
        // The head's angle is the arc's direction at its end: 1.9 pi plus a quarter turn is 2.4
        // pi, the same as 0.4 pi.
        arrowhead(cr, w / 2.0 + w * 0.2 * std::cos(1.9 * kPi), h * 0.25 + w * 0.2 * std::sin(1.9 * kPi), 0.4 * kPi,
                  lw * 4, ink::printed);
        return;
      }
      // Turned on the short edge: the back reads upside down.
      const Box a{w * 0.28, h * 0.06, w * 0.44, h * 0.42}, b{w * 0.28, h * 0.52, w * 0.44, h * 0.42};
      plainPage(cr, a);
      plainPage(cr, b);
      label(cr, "1", a.cx(), a.cy(), h * 0.25, ink::outline);
      cairo_save(cr);
      // Moving the origin to the page's centre before turning makes the label rotate about that
      // centre; it is then drawn at (0, 0).
      cairo_translate(cr, b.cx(), b.cy());
      cairo_rotate(cr, kPi);
      label(cr, "2", 0, 0, h * 0.25, ink::outline);
      cairo_restore(cr);
      arrow(cr, w * 0.85, h * 0.3, w * 0.85, h * 0.7, ink::printed, lw * 1.5);
      return;
    }
    case Kind::symbol: symbol(cr, w, h, r); return;
  }
}

// The palette followed by the colours that only recipes use, without duplicates and in a stable
// order. It is built on the first call, and the reference stays valid as long as the process runs.
const std::vector<Rgb>& namedColours() {
  static const std::vector<Rgb> colours = [] {
    std::vector<Rgb> c = {ink::outline, ink::text,   ink::white,  ink::staple,    ink::hole,   ink::printed,
                          ink::shade,   ink::slip,   ink::body,   ink::bodyDark,  ink::red,    ink::green,
                          ink::orange,  ink::yellow, ink::gold,   ink::navy,      ink::sky,    ink::folder,
                          ink::note,    ink::gloss,  ink::clearEdge, ink::cover,  ink::coverOther, ink::bind};
    // Adds the colour of each table entry that is not in the list yet. Colours given as plain
    // numbers inside the drawing functions do not pass through here.
    for (const Artwork& a : table())
      if (std::find(c.begin(), c.end(), a.recipe.colour) == c.end()) c.push_back(a.recipe.colour);
    return c;
  }();
  return colours;
}

}  // namespace artwork
