// The port-based drawing calls over the ports' cairo surfaces.
//
// Process-wide state kept here (main thread only, like the toolkit):
//   gPorts         the drawing state of every port used so far, keyed by the
//                  port; an entry goes with forgetPort or when the ports'
//                  owner no longer answers for the port.
//   gCurrentPort   the current port (SetPort), NULL at first.
//   gPortExtent    the ports' owner's answer to how large a port is
//                  (setPortExtentProvider), NULL until the owner installs it.
#include <algorithm>
#include <map>

#include "platform/graphics/GraphicsImpl.h"

namespace {

// Keeps one cairo surface for each port, with its colours and pen, and implements rectangle
// arithmetic, painting and drawing contexts on top. Painting calls work on gCurrentPort and reach
// its state through portState, which asks gPortExtent for the size and creates or resizes the
// surface first. No port therefore has a surface until setPortExtentProvider has installed a
// provider. Colours and pen sit beside the pixels, so they survive a resize and go with
// forgetPort.
struct PortState {
  graphics::SurfacePtr surface;
  RGBColor fore{0, 0, 0};
  RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
  short penWidth = 1;
  short penHeight = 1;
  // Contexts handed out by QDBeginCGContext and not yet given back.
  std::vector<cf::Ref<CGContext>> begun;
};

std::map<CGrafPtr, PortState> gPorts;
CGrafPtr gCurrentPort = nullptr;
graphics::PortExtentProc gPortExtent = nullptr;

// Saturates instead of wrapping: 32760 + 20 gives 32767, where a plain conversion would give
// -32756.
short clampShort(long v) { return short(std::clamp<long>(v, -32768, 32767)); }

// A new ARGB32 surface starts transparent, so it is painted opaque white. Negative sizes count as
// 0.
graphics::SurfacePtr whiteSurface(int width, int height) {
  graphics::SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 0), std::max(height, 0)));
  graphics::CairoPtr cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  return s;
}

// The state of a live port, its surface sized as its owner says (kept
// pixels at the top left when the port was resized).
PortState* portState(CGrafPtr port) {
  if (!port) return nullptr;
  int width = 0, height = 0;
  // Without a provider, or for a port it does not know, the entry is dropped, and gCurrentPort is
  // cleared if it was this port. Even a query such as IsValidPort can cause this.
  if (!gPortExtent || !gPortExtent(port, &width, &height)) {
    graphics::forgetPort(port);
    return nullptr;
  }
  width = std::max(0, width);
  height = std::max(0, height);
  // First use creates the entry with black on white, a 1 by 1 pen and no surface, so the branch
  // below makes one.
  PortState& state = gPorts[port];
  cairo_surface_t* s = state.surface.get();
  if (!s || cairo_image_surface_get_width(s) != width || cairo_image_surface_get_height(s) != height) {
    graphics::SurfacePtr fresh = whiteSurface(width, height);
    // Growing from 100 to 120 columns leaves 20 white ones at the right; shrinking loses the
    // pixels outside the new size.
    if (s) {
      graphics::CairoPtr cr(cairo_create(fresh.get()));
      cairo_set_source_surface(cr.get(), s, 0, 0);
      cairo_paint(cr.get());
    }
    // Gives up the port's hold on the old surface, so a pointer from portSurface must not be kept
    // across a resize.
    state.surface = std::move(fresh);
  }
  return &state;
}

// Null when there is no current port or its owner no longer knows it; the drawing and setter calls
// then do nothing.
PortState* currentState() { return portState(gCurrentPort); }

void setSource(cairo_t* cr, const RGBColor& c) {
  // Dividing by 65535 maps 0xFFFF to exactly 1.0.
  cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
}

// Fills the pixels of r (QuickDraw coordinates) in the colour.
void fillRect(PortState& state, const Rect& r, const RGBColor& color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  graphics::CairoPtr cr(cairo_create(state.surface.get()));
  setSource(cr.get(), color);
  // Whole-number edges cover whole pixels, with no blended border. Right and bottom are exclusive:
  // left 2 and right 5 fill columns 2, 3 and 4.
  cairo_rectangle(cr.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr.get());
}

RGBColor classicColor(long color) {
  switch (color) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor: return {0xFFFF, 0, 0};
    case greenColor: return {0, 0xFFFF, 0};
    case blueColor: return {0, 0, 0xFFFF};
    case cyanColor: return {0, 0xFFFF, 0xFFFF};
    case magentaColor: return {0xFFFF, 0, 0xFFFF};
    case yellowColor: return {0xFFFF, 0xFFFF, 0};
    // Black, and any value not listed, gives black.
    default: return {0, 0, 0};
  }
}

}  // namespace

namespace graphics {

cairo_surface_t* portSurface(CGrafPtr port) {
  PortState* state = portState(port);
  return state ? state->surface.get() : nullptr;
}

void setPortExtentProvider(PortExtentProc provider) { gPortExtent = provider; }

void forgetPort(CGrafPtr port) {
  // Also drops the contexts still listed as begun for this port. A port without an entry is
  // harmless here.
  gPorts.erase(port);
  if (gCurrentPort == port) gCurrentPort = nullptr;
}

uint32_t portPixel(CGrafPtr port, int h, int v) { return pixelAt(portSurface(port), h, v); }

}  // namespace graphics

extern "C" {

void SetRect(Rect* r, short left, short top, short right, short bottom) {
  if (!r) return;
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

void OffsetRect(Rect* r, short dh, short dv) {
  if (!r) return;
  // The sum is made in long and each edge is clamped by itself, so a rectangle pushed against the
  // limit gets narrower instead of wrapping round.
  r->left = clampShort(long(r->left) + dh);
  r->right = clampShort(long(r->right) + dh);
  r->top = clampShort(long(r->top) + dv);
  r->bottom = clampShort(long(r->bottom) + dv);
}

void InsetRect(Rect* r, short dh, short dv) {
  if (!r) return;
  const long left = long(r->left) + dh, right = long(r->right) - dh;
  const long top = long(r->top) + dv, bottom = long(r->bottom) - dv;
  // Insetting a width of 10 by 5 makes the edges meet, which yields the zero rectangle. Negative
  // amounts enlarge.
  if (right <= left || bottom <= top) {
    *r = Rect{0, 0, 0, 0};
    return;
  }
  SetRect(r, clampShort(left), clampShort(top), clampShort(right), clampShort(bottom));
}

// Null counts as empty.
Boolean EmptyRect(const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

Boolean EqualRect(const Rect* a, const Rect* b) {
  // Compares edges only, so two empty rectangles with different edges are unequal; so are two
  // nulls.
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

Boolean PtInRect(Point pt, const Rect* r) {
  // Left and top are inside, right and bottom are not: with edges 0 and 10, 9 is in and 10 is out.
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!dst) return false;
  if (!a || !b) {
    *dst = Rect{0, 0, 0, 0};
    return false;
  }
  // Built in a local first, so dst may be a or b. Spans 0 to 10 and 5 to 20 give 5 to 10; 0 to 10
  // and 10 to 20 only touch, which counts as empty.
  Rect r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
         std::min(a->right, b->right)};
  if (EmptyRect(&r)) {
    *dst = Rect{0, 0, 0, 0};
    return false;
  }
  *dst = r;
  return true;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  if (!a || !b || !dst) return;
  // An empty rectangle is skipped, since its edges would otherwise stretch the result towards
  // them. If both are empty, dst gets b.
  if (EmptyRect(a)) {
    *dst = *b;
    return;
  }
  if (EmptyRect(b)) {
    *dst = *a;
    return;
  }
  *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
              std::max(a->right, b->right)};
}

void SetPt(Point* pt, short h, short v) {
  if (!pt) return;
  pt->h = h;
  pt->v = v;
}

void GetPort(GrafPtr* port) {
  if (port) *port = gCurrentPort;
}

// The port is not looked up here; that happens at the next call needing its state.
void SetPort(GrafPtr port) { gCurrentPort = port; }


CGrafPtr GetQDGlobalsThePort(void) { return gCurrentPort; }

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  if (!rect) return rect;
  *rect = Rect{0, 0, 0, 0};
  // The origin is always 0, 0, and a port without a surface keeps the zero rectangle.
  if (cairo_surface_t* s = graphics::portSurface(port))
    SetRect(rect, 0, 0, clampShort(cairo_image_surface_get_width(s)), clampShort(cairo_image_surface_get_height(s)));
  return rect;
}

Boolean IsValidPort(CGrafPtr port) { return graphics::portSurface(port) != nullptr; }

OSStatus QDFlushPortBuffer(CGrafPtr port, void* /*region*/) {
  cairo_surface_t* s = graphics::portSurface(port);
  if (!s) return paramErr;
  cairo_surface_flush(s);
  return noErr;
}

void RGBForeColor(const RGBColor* color) {
  if (PortState* s = currentState(); s && color) s->fore = *color;
}
void RGBBackColor(const RGBColor* color) {
  if (PortState* s = currentState(); s && color) s->back = *color;
}
void GetForeColor(RGBColor* color) {
  if (!color) return;
  PortState* s = currentState();
  *color = s ? s->fore : RGBColor{0, 0, 0};
}
void GetBackColor(RGBColor* color) {
  if (!color) return;
  PortState* s = currentState();
  *color = s ? s->back : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}
void ForeColor(long color) {
  RGBColor c = classicColor(color);
  RGBForeColor(&c);
}
void BackColor(long color) {
  RGBColor c = classicColor(color);
  RGBBackColor(&c);
}
void PenSize(short width, short height) {
  if (PortState* s = currentState()) {
    // Negative sizes become 0, and a 0 in either direction makes FrameRect draw nothing.
    s->penWidth = std::max<short>(0, width);
    s->penHeight = std::max<short>(0, height);
  }
}
void PenNormal(void) { PenSize(1, 1); }

void PaintRect(const Rect* r) {
  if (PortState* s = currentState(); s && r) fillRect(*s, *r, s->fore);
}
void EraseRect(const Rect* r) {
  if (PortState* s = currentState(); s && r) fillRect(*s, *r, s->back);
}

void FrameRect(const Rect* r) {
  PortState* s = currentState();
  if (!s || !r || EmptyRect(r) || s->penWidth == 0 || s->penHeight == 0) return;
  const Rect& f = *r;
  // A pen wider than half the rectangle fills it.
  if (2 * s->penWidth >= f.right - f.left || 2 * s->penHeight >= f.bottom - f.top) {
    fillRect(*s, f, s->fore);
    return;
  }
  // Top and bottom strips take the full width and the sides only the rows between, so no pixel is
  // filled twice. With a 1 by 1 pen and a height of 10, the top is row 0, the bottom row 9 and the
  // sides rows 1 to 8.
  const short innerTop = short(f.top + s->penHeight), innerBottom = short(f.bottom - s->penHeight);
  fillRect(*s, Rect{f.top, f.left, innerTop, f.right}, s->fore);
  fillRect(*s, Rect{innerBottom, f.left, f.bottom, f.right}, s->fore);
  fillRect(*s, Rect{innerTop, f.left, innerBottom, short(f.left + s->penWidth)}, s->fore);
  fillRect(*s, Rect{innerTop, short(f.right - s->penWidth), innerBottom, f.right}, s->fore);
}

OSStatus CreateCGContextForPort(CGrafPtr port, CGContextRef* context) {
  if (!context) return paramErr;
  *context = nullptr;
  cairo_surface_t* s = graphics::portSurface(port);
  if (!s) return paramErr;
  *context = graphics::createContextForSurface(s);
  return *context ? noErr : memFullErr;
}

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
  OSStatus status = CreateCGContextForPort(port, context);
  if (status != noErr) return status;
  // The list takes over the new context's reference, so the caller only borrows it until
  // QDEndCGContext. The entry already exists, because creating the context went through portState.
  gPorts[port].begun.push_back(cf::Ref<CGContext>::adopt(*context));
  return noErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context) {
  if (!context) return paramErr;
  // A plain find neither creates an entry nor asks the provider.
  auto it = gPorts.find(port);
  if (it == gPorts.end() || !*context) return paramErr;
  auto& begun = it->second.begun;
  // Matched by address within this port's list, so a context from CreateCGContextForPort, or one
  // begun on another port, is refused.
  auto found = std::find_if(begun.begin(), begun.end(), [&](const auto& r) { return r.get() == *context; });
  if (found == begun.end()) return paramErr;
  begun.erase(found);
  *context = nullptr;
  return noErr;
}

}  // extern "C"
