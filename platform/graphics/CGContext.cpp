// Drawing contexts over cairo: state, paths, rectangles, clipping, images,
// transparency layers and bitmap contexts (the object is described in
// ContextImpl.h).
//
// Process-wide state: gLiveContexts, the contexts alive now.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/graphics/CGPDFContext.h"
#include "platform/graphics/ContextImpl.h"

namespace {

// Turns the drawing calls into cairo calls on one cairo context, and keeps beside it a stack of
// states for what fills, strokes and images read at paint time: colours, alpha and interpolation.
// CTM, clip, line settings and the current path live in cairo itself. Entry points resolve their
// handle first and do nothing, or answer a neutral value, when it gives no context. Path calls
// collect geometry; a paint call then sets its source from the top state and consumes the path.
// Saves, restores and layers must move cairo's stack and the state stack together, or the two
// drift apart.
double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

namespace graphics {
namespace {
// Every context alive now (main thread only, like all drawing).
std::set<const void*> gLiveContexts;
}  // namespace

CFTypeID contextTypeID() {
  // Registered on the first call and kept, so every context carries the same type ID.
  static CFTypeID id = cf::registerType("CGContext");
  return id;
}
// Compares the address without dereferencing it, so a pointer whose context is already gone may be
// asked about.
bool isLiveContext(const void* c) { return c && gLiveContexts.count(c) != 0; }
}  // namespace graphics

// Takes its own reference to the surface, so the caller still has to drop the one it holds.
// cairo_create reports failure through the status of the object it returns, which
// createContextForSurface tests.
CGContext::CGContext(cairo_surface_t* s, double deviceHeight)
    : cf::Object(graphics::contextTypeID()), surface(cairo_surface_reference(s)), cr(cairo_create(s)) {
  graphics::gLiveContexts.insert(this);
  setBase(deviceHeight, 0, 0);
  // cairo's own default width is 2, so the width of 1 has to be set here.
  cairo_set_line_width(cr.get(), 1.0);
  cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_MITER);
}

CGContext::~CGContext() {
  // cairo writes the rest of a PDF document when its surface is finished,
  // through the consumer, which is still alive here.
  // Image surfaces may be shared (a port's); they are only let go.
  if (pdf && !closed) CGPDFContextClose(this);
  // The PDF close above runs first, while cr, the surface and this entry are all still in place.
  graphics::gLiveContexts.erase(this);
  cr.reset();
  surface.reset();
}

std::string CGContext::describe() const { return pdf ? "<CGContext PDF>" : "<CGContext>"; }

// Computed at every fill, so an alpha set after the colour still counts: a fill alpha of 0.5 under
// a context alpha of 0.5 paints at 0.25. The product is never stored back, which leaves the colour
// intact for the next alpha.
void CGContext::fillSource() {
  const graphics::DrawState& s = state();
  cairo_set_source_rgba(cr.get(), s.fill[0], s.fill[1], s.fill[2], s.fill[3] * s.alpha);
}
void CGContext::strokeSource() {
  const graphics::DrawState& s = state();
  cairo_set_source_rgba(cr.get(), s.stroke[0], s.stroke[1], s.stroke[2], s.stroke[3] * s.alpha);
}

// Replaces the whole cairo matrix, dropping any transform made so far, and flips y because cairo's
// device space grows downwards. With height 100 and origin 0,0 the user point (10, 20) lands on
// device (10, 80); an originY of 5 puts user y 5 on the bottom edge, device y 100. base is kept so
// that CGContextGetCTM can take the flip out again.
void CGContext::setBase(double deviceHeight, double originX, double originY) {
  height = deviceHeight;
  cairo_matrix_init(&base, 1, 0, 0, -1, -originX, deviceHeight + originY);
  cairo_set_matrix(cr.get(), &base);
}

namespace {

CGContext* ctx(CGContextRef c) { return graphics::asContext(c); }

// dst holds four values in the order red, green, blue, alpha. A NaN component becomes 0, so a NaN
// alpha means fully transparent.
void setColor(double* dst, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  dst[0] = clamp01(r);
  dst[1] = clamp01(g);
  dst[2] = clamp01(b);
  dst[3] = clamp01(a);
}

// Standardizing first makes negative sizes positive: x 10 with width -4 becomes x 6 with width 4.
// All rectangles therefore wind the same way, which the winding fill of several at once relies on.
// A null rectangle adds nothing.
void addRectPath(cairo_t* cr, CGRect r) {
  CGRect s = CGRectStandardize(r);
  if (CGRectIsNull(s)) return;
  cairo_rectangle(cr, s.origin.x, s.origin.y, s.size.width, s.size.height);
}

// Draws a unit circle under a matrix that is moved to the rectangle's centre and scaled to its
// half sizes. Empty rectangles leave early, since a scale by zero would put cairo in a lasting
// error state.
void addEllipsePath(cairo_t* cr, CGRect r) {
  CGRect s = CGRectStandardize(r);
  if (CGRectIsNull(s) || s.size.width <= 0 || s.size.height <= 0) return;
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  // Without a new sub-path the arc would be joined by a line to the current point.
  cairo_new_sub_path(cr);
  cairo_translate(cr, s.origin.x + s.size.width / 2, s.origin.y + s.size.height / 2);
  cairo_scale(cr, s.size.width / 2, s.size.height / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // The points were transformed as they were added, so the ellipse keeps its shape. Stroking under
  // the caller's matrix keeps the pen from being stretched along with the circle.
  cairo_set_matrix(cr, &saved);
  cairo_close_path(cr);
}

// cairo has one source for fills and strokes alike, so it is set again before each paint.
// cairo_fill also clears the path.
void fillCurrent(CGContext* c, cairo_fill_rule_t rule) {
  cairo_set_fill_rule(c->cr.get(), rule);
  c->fillSource();
  cairo_fill(c->cr.get());
}

void strokeCurrent(CGContext* c) {
  c->strokeSource();
  cairo_stroke(c->cr.get());
}

// Both sides store the matrix in the same order: a, b, c, d match xx, yx, xy, yy, and tx, ty match
// x0, y0.
CGAffineTransform toCG(const cairo_matrix_t& m) { return CGAffineTransformMake(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0); }
cairo_matrix_t toCairo(CGAffineTransform t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}
// A determinant of 0 means that the plane collapses, as with a scale of (2, 0), whose determinant
// is 2 * 0 - 0 * 0 = 0. Overflow and NaN in these four terms are caught by the finite test.
bool invertible(const cairo_matrix_t& m) {
  const double det = m.xx * m.yy - m.yx * m.xy;
  return std::isfinite(det) && det != 0;
}

}  // namespace

namespace graphics {

// Accepts image surfaces only, because the y flip needs the pixel height. The context takes its
// own reference, so the caller's stays the caller's; the returned context belongs to the caller.
CGContextRef createContextForSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return nullptr;
  auto c = std::make_unique<CGContext>(surface, cairo_image_surface_get_height(surface));
  if (cairo_status(c->cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return c.release();
}

CGContextRef createImageContext(int width, int height) {
  if (width <= 0 || height <= 0 || uint64_t(width) > kMaxImageSide ||
      uint64_t(height) > kMaxImageSide)
    return nullptr;
  // A failed allocation comes back as a surface in an error state, which createContextForSurface
  // refuses. The local reference ends on return, and the context's own keeps the pixels alive.
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  return createContextForSurface(s.get());
}

// The pointer is borrowed: it is good only while the context holds the surface.
cairo_surface_t* contextSurface(CGContextRef c) {
  CGContext* x = ctx(c);
  return x ? x->surface.get() : nullptr;
}

uint32_t contextPixel(CGContextRef c, int x, int y) { return pixelAt(contextSurface(c), x, y); }

}  // namespace graphics

extern "C" {

CFTypeID CGContextGetTypeID(void) { return graphics::contextTypeID(); }
CGContextRef CGContextRetain(CGContextRef c) {
  if (c) CFRetain(c);
  return c;
}
void CGContextRelease(CGContextRef c) {
  if (c) CFRelease(c);
}
void CGContextFlush(CGContextRef c) {
  if (CGContext* x = ctx(c)) cairo_surface_flush(x->surface.get());
}
void CGContextSynchronize(CGContextRef c) { CGContextFlush(c); }

// cairo saves CTM, clip and line settings, and the pushed copy covers colours, alpha and
// interpolation. The current path is in neither and survives both save and restore.
void CGContextSaveGState(CGContextRef c) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_save(x->cr.get());
  x->states.push_back(x->state());
}

void CGContextRestoreGState(CGContextRef c) {
  CGContext* x = ctx(c);
  // An unbalanced restore changes nothing; neither does one that would
  // reach below the start of an open transparency layer.
  const size_t floor = x ? (!x->layers.empty() ? x->layers.back().depth : x->inPage ? 2 : 1) : 0;
  // floor is the number of states that must remain: 1 normally, 2 inside a page, or the depth of
  // the innermost layer. If a layer began with 3 states, its own makes 4 and depth is 4, so a
  // restore at size 4 does nothing and one at size 5 goes through.
  if (!x || x->states.size() <= floor) return;
  cairo_restore(x->cr.get());
  x->states.pop_back();
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  if (CGContext* x = ctx(c)) cairo_translate(x->cr.get(), tx, ty);
}
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  // A scale by zero would make the matrix singular and put cairo in an
  // error state for good; it draws nothing in any case.
  if (CGContext* x = ctx(c); x && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy))
    cairo_scale(x->cr.get(), sx, sy);
}
// Radians; a positive angle turns counter-clockwise in the y-up user space.
void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  if (CGContext* x = ctx(c); x && std::isfinite(angle)) cairo_rotate(x->cr.get(), angle);
}
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_matrix_t m = toCairo(transform);
  // The new transform acts on coordinates before the existing CTM, as translate and scale do. A
  // matrix that cannot be inverted is ignored, since cairo would enter an error state.
  if (invertible(m)) cairo_transform(x->cr.get(), &m);
}
// cairo's matrix is the CTM followed by base, so multiplying by the inverse of base leaves the
// CTM. On a context of height 100 a translate by (5, 7) gives cairo a y offset of 93, and the
// inverse flip turns that back into 100 - 93 = 7. Right after setBase the answer is the identity.
CGAffineTransform CGContextGetCTM(CGContextRef c) {
  CGContext* x = ctx(c);
  if (!x) return CGAffineTransformIdentity;
  cairo_matrix_t current, inverseBase = x->base, ctm;
  cairo_get_matrix(x->cr.get(), &current);
  cairo_matrix_invert(&inverseBase);
  cairo_matrix_multiply(&ctm, &current, &inverseBase);
  return toCG(ctm);
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (CGContext* x = ctx(c)) setColor(x->state().fill, red, green, blue, alpha);
}
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  if (CGContext* x = ctx(c)) setColor(x->state().stroke, red, green, blue, alpha);
}
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
  CGContextSetRGBFillColor(c, gray, gray, gray, alpha);
}
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
  CGContextSetRGBStrokeColor(c, gray, gray, gray, alpha);
}
// Replaces the alpha instead of multiplying into it: setting 0.5 twice leaves 0.5.
void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  if (CGContext* x = ctx(c)) x->state().alpha = clamp01(alpha);
}
// Negative, NaN and infinite widths are ignored and the previous width stays in force.
void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
  if (CGContext* x = ctx(c); x && width >= 0 && std::isfinite(width)) cairo_set_line_width(x->cr.get(), width);
}
// A value outside the enumeration falls through to butt.
void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_set_line_cap(x->cr.get(), cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                                  : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_BUTT);
}
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_set_line_join(x->cr.get(), join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                   : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                              : CAIRO_LINE_JOIN_MITER);
}
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
  if (CGContext* x = ctx(c))
    cairo_set_antialias(x->cr.get(), shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
// CGContextDrawImage tests only for kCGInterpolationNone; the other values act alike there.
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
  if (CGContext* x = ctx(c)) x->state().interpolation = quality;
}

void CGContextBeginPath(CGContextRef c) {
  if (CGContext* x = ctx(c)) cairo_new_path(x->cr.get());
}
void CGContextMoveToPoint(CGContextRef c, CGFloat px, CGFloat py) {
  if (CGContext* x = ctx(c)) cairo_move_to(x->cr.get(), px, py);
}
void CGContextAddLineToPoint(CGContextRef c, CGFloat px, CGFloat py) {
  CGContext* x = ctx(c);
  if (!x) return;
  // A line with no current point starts where it is (as a move).
  if (cairo_has_current_point(x->cr.get()))
    cairo_line_to(x->cr.get(), px, py);
  else
    cairo_move_to(x->cr.get(), px, py);
}
void CGContextAddArc(CGContextRef c, CGFloat cx, CGFloat cy, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
  CGContext* x = ctx(c);
  // Written as a negation so that a NaN radius is refused too. From 0 to pi/2, the
  // counter-clockwise call draws a quarter circle and the clockwise one the other three quarters.
  // Either is joined by a line to the current point, if there is one.
  if (!x || !(radius >= 0) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  // In the y-up user space increasing angles run counter-clockwise.
  if (clockwise)
    cairo_arc_negative(x->cr.get(), cx, cy, radius, startAngle, endAngle);
  else
    cairo_arc(x->cr.get(), cx, cy, radius, startAngle, endAngle);
}
void CGContextAddRect(CGContextRef c, CGRect rect) {
  if (CGContext* x = ctx(c)) addRectPath(x->cr.get(), rect);
}
void CGContextAddRects(CGContextRef c, const CGRect* rects, size_t count) {
  CGContext* x = ctx(c);
  if (!x || !rects) return;
  for (size_t i = 0; i < count; ++i) addRectPath(x->cr.get(), rects[i]);
}
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect) {
  if (CGContext* x = ctx(c)) addEllipsePath(x->cr.get(), rect);
}
void CGContextClosePath(CGContextRef c) {
  if (CGContext* x = ctx(c); x && cairo_has_current_point(x->cr.get())) cairo_close_path(x->cr.get());
}
// Works on a copy, so the path itself is untouched. A copy that failed has no data and counts as
// empty.
bool CGContextIsPathEmpty(CGContextRef c) {
  CGContext* x = ctx(c);
  if (!x) return true;
  cairo_path_t* path = cairo_copy_path(x->cr.get());
  const bool empty = !path || path->num_data == 0;
  cairo_path_destroy(path);
  return empty;
}
void CGContextFillPath(CGContextRef c) {
  if (CGContext* x = ctx(c)) fillCurrent(x, CAIRO_FILL_RULE_WINDING);
}
// With even-odd, a rectangle nested inside another leaves a hole even when both run the same way;
// the winding rule of CGContextFillPath would fill it.
void CGContextEOFillPath(CGContextRef c) {
  if (CGContext* x = ctx(c)) fillCurrent(x, CAIRO_FILL_RULE_EVEN_ODD);
}
void CGContextStrokePath(CGContextRef c) {
  if (CGContext* x = ctx(c)) strokeCurrent(x);
}
// Fills before stroking, so the line lies over the edge of the fill. kCGPathEOFillStroke sets all
// three flags, kCGPathStroke only stroke, and kCGPathFill only fill.
void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_t* cr = x->cr.get();
  const bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
  const bool fill = mode != kCGPathStroke;
  const bool stroke = mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
  if (fill) {
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    x->fillSource();
    // A plain cairo_fill would clear the path and leave the stroke below nothing to draw.
    if (stroke)
      cairo_fill_preserve(cr);
    else
      cairo_fill(cr);
  }
  if (stroke) strokeCurrent(x);
}

void CGContextFillRect(CGContextRef c, CGRect rect) { CGContextFillRects(c, &rect, 1); }
// Drops any path under construction, then fills all rectangles in one go. Where two overlap at
// alpha 0.5 the result is therefore 0.5, not the 0.75 of two separate fills.
void CGContextFillRects(CGContextRef c, const CGRect* rects, size_t count) {
  CGContext* x = ctx(c);
  if (!x || !rects) return;
  cairo_new_path(x->cr.get());
  for (size_t i = 0; i < count; ++i) addRectPath(x->cr.get(), rects[i]);
  fillCurrent(x, CAIRO_FILL_RULE_WINDING);
}
// Discards the current path. The line is centred on the edge: width 2 on an edge at x 10 covers 9
// to 11.
void CGContextStrokeRect(CGContextRef c, CGRect rect) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_new_path(x->cr.get());
  addRectPath(x->cr.get(), rect);
  strokeCurrent(x);
}
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width) {
  CGContext* x = ctx(c);
  if (!x) return;
  const double saved = cairo_get_line_width(x->cr.get());
  // A width that CGContextSetLineWidth refuses leaves the current one, and the rectangle is
  // stroked with that.
  CGContextSetLineWidth(c, width);
  CGContextStrokeRect(c, rect);
  cairo_set_line_width(x->cr.get(), saved);
}
void CGContextClearRect(CGContextRef c, CGRect rect) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_t* cr = x->cr.get();
  // The save confines the clear operator to this call. The path is not part of it, so any current
  // path is lost; the clip still limits what is cleared.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(cr);
  addRectPath(cr, rect);
  cairo_fill(cr);
  cairo_restore(cr);
}
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_new_path(x->cr.get());
  addEllipsePath(x->cr.get(), rect);
  fillCurrent(x, CAIRO_FILL_RULE_WINDING);
}
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_new_path(x->cr.get());
  addEllipsePath(x->cr.get(), rect);
  strokeCurrent(x);
}

void CGContextClipToRect(CGContextRef c, CGRect rect) {
  CGContext* x = ctx(c);
  if (!x) return;
  cairo_t* cr = x->cr.get();
  // The current path survives a clip to a rectangle.
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  CGRect s = CGRectStandardize(rect);
  // A null rectangle clips to an empty area, so later drawing shows nothing until the clip is
  // restored.
  if (CGRectIsNull(s))
    cairo_rectangle(cr, 0, 0, 0, 0);
  else
    addRectPath(cr, s);
  // Intersects with the clip already in force, so the clip can only shrink until a restore. It
  // also consumes the path, hence the copy made above.
  cairo_clip(cr);
  // Appending a failed copy would pass its error on to the context.
  if (path && path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
  cairo_path_destroy(path);
}
// Consumes the path. An empty path clips everything away.
void CGContextClip(CGContextRef c) {
  if (CGContext* x = ctx(c)) cairo_clip(x->cr.get());
}
// In user space, so the same clip gives other numbers once the CTM changes.
CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  CGContext* x = ctx(c);
  if (!x) return CGRectNull;
  double x1, y1, x2, y2;
  cairo_clip_extents(x->cr.get(), &x1, &y1, &x2, &y2);
  return CGRectMake(std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  CGContext* x = ctx(c);
  cairo_surface_t* source = graphics::imageSurface(image);
  CGRect r = CGRectStandardize(rect);
  // Also keeps the divisions and scales below from meeting an empty rectangle, and image is read
  // only after its surface has been found.
  if (!x || !source || CGRectIsNull(r) || r.size.width <= 0 || r.size.height <= 0) return;
  cairo_t* cr = x->cr.get();
  const double iw = double(image->width), ih = double(image->height);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(cr);
  // Image row 0 is its top: it goes to the rectangle's maximum y.
  cairo_translate(cr, r.origin.x, r.origin.y + r.size.height);
  // The negative y scale undoes the flip. A 20 by 10 image in a 40 by 40 rectangle at the origin
  // gets scales 2 and -4: row 0 starts at y 40 and the last row ends at y 0.
  cairo_scale(cr, r.size.width / iw, -r.size.height / ih);
  // The source is fixed to the matrix in force at this call, so the translate and scale have to
  // come first.
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Repeats the border pixels outwards, so smoothing does not mix transparency into the edges; the
  // clip keeps the repeats out of sight.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  const bool smooth = image->interpolate && x->state().interpolation != kCGInterpolationNone;
  cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  // An image does not pass through fillSource, so the context alpha is applied here.
  cairo_paint_with_alpha(cr, x->state().alpha);
  cairo_restore(cr);
}

void CGContextBeginTransparencyLayer(CGContextRef c, CFDictionaryRef /*auxiliaryInfo*/) {
  CGContext* x = ctx(c);
  if (!x) return;
  // Inside the layer drawing starts opaque; the layer as a whole is
  // composited with the alpha in force now, within the clip in force now.
  const double alpha = x->state().alpha;
  graphics::DrawState inner = x->state();
  inner.alpha = 1;
  x->states.push_back(inner);
  // The depth is taken after the push, so it counts the layer's own state. Begun with one state,
  // the layer records 2.
  x->layers.push_back(graphics::Layer{alpha, x->states.size()});
  // Pushing a group also saves cairo's state, which pairs with the state pushed above.
  cairo_push_group(x->cr.get());
}

void CGContextEndTransparencyLayer(CGContextRef c) {
  CGContext* x = ctx(c);
  if (!x || x->layers.empty()) return;
  // Copied, because the entry is removed before its alpha is used.
  const graphics::Layer layer = x->layers.back();
  cairo_t* cr = x->cr.get();
  // States saved inside the layer and never restored end with it.
  while (x->states.size() > layer.depth) {
    cairo_restore(cr);
    x->states.pop_back();
  }
  // Popping the group also undoes the save made by the push, so the CTM and clip of Begin are back
  // before the layer is painted. The state pop that follows is its counterpart.
  cairo_pattern_t* group = cairo_pop_group(cr);
  x->states.pop_back();
  x->layers.pop_back();
  cairo_set_source(cr, group);
  cairo_paint_with_alpha(cr, layer.alpha);
  // The pop handed over a reference; cairo_set_source took one of its own.
  cairo_pattern_destroy(group);
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
  if (width == 0 || height == 0 || width > graphics::kMaxImageSide || height > graphics::kMaxImageSide ||
      bitsPerComponent != 8 || CGColorSpaceGetNumberOfComponents(space) != 3)
    return nullptr;
  // cairo keeps a pixel as one 32-bit value in host order, so no other byte order can be drawn
  // into directly.
  if ((bitmapInfo & kCGBitmapByteOrderMask) != kCGBitmapByteOrder32Host || (bitmapInfo & kCGBitmapFloatComponents))
    return nullptr;
  cairo_format_t format;
  switch (bitmapInfo & kCGBitmapAlphaInfoMask) {
    case kCGImageAlphaPremultipliedFirst: format = CAIRO_FORMAT_ARGB32; break;
    case kCGImageAlphaNoneSkipFirst: format = CAIRO_FORMAT_RGB24; break;
    default: return nullptr;
  }
  graphics::SurfacePtr surface;
  if (data) {
    // Width 100 needs at least 400 bytes per row: 402 is refused as no multiple of 4, 404 is
    // accepted. The pixels are used in place, not copied, so the caller's memory has to outlive
    // the surface.
    if (bytesPerRow < width * 4 || bytesPerRow % 4 != 0 || bytesPerRow > size_t(INT32_MAX)) return nullptr;
    surface.reset(cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, int(width),
                                                      int(height), int(bytesPerRow)));
  } else {
    // The value is only checked; cairo picks the row length, which callers learn from
    // CGBitmapContextGetBytesPerRow.
    if (bytesPerRow != 0 && bytesPerRow < width * 4) return nullptr;
    surface.reset(cairo_image_surface_create(format, int(width), int(height)));
  }
  CGContextRef c = graphics::createContextForSurface(surface.get());
  // The flag opens the CGBitmapContext calls; without it they answer null or 0.
  if (c) c->bitmap = true;
  return c;
}

void* CGBitmapContextGetData(CGContextRef c) {
  CGContext* x = ctx(c);
  if (!x || !x->bitmap) return nullptr;
  // Pending drawing has to reach memory before the caller reads it. The pointer belongs to the
  // surface, or to whoever supplied the memory.
  cairo_surface_flush(x->surface.get());
  return cairo_image_surface_get_data(x->surface.get());
}
size_t CGBitmapContextGetWidth(CGContextRef c) {
  CGContext* x = ctx(c);
  return x && x->bitmap ? size_t(cairo_image_surface_get_width(x->surface.get())) : 0;
}
size_t CGBitmapContextGetHeight(CGContextRef c) {
  CGContext* x = ctx(c);
  return x && x->bitmap ? size_t(cairo_image_surface_get_height(x->surface.get())) : 0;
}
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) {
  CGContext* x = ctx(c);
  return x && x->bitmap ? size_t(cairo_image_surface_get_stride(x->surface.get())) : 0;
}
CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
  CGContext* x = ctx(c);
  if (!x || !x->bitmap) return nullptr;
  cairo_surface_t* s = x->surface.get();
  graphics::SurfacePtr copy(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)));
  if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(s);
  graphics::CairoPtr cr(cairo_create(copy.get()));
  cairo_set_source_surface(cr.get(), s, 0, 0);
  // Replaces the pixels, alpha included, instead of blending them. A surface without alpha arrives
  // opaque, and later drawing in the context does not reach the copy.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  cr.reset();
  return std::make_unique<CGImage>(std::move(copy)).release();
}

}  // extern "C"
