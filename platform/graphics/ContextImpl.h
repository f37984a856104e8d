// Internal to the platform library: the drawing-context object beneath the
// CGContext C interface, shared by the files that draw into contexts (paths
// and images, PDF pages, text). Not for the product's code.
//
// The cairo matrix of a context is the CTM followed by the flip from the
// context's y-up device space to cairo's y-down units (kept in `base`), so
// paths, images, pages and glyphs land where the CG coordinates say.
// cairo's own state stack carries the CTM, clip, line width, cap, join and
// antialiasing; the colours and alpha, which cairo keeps as a single source,
// live in our own stack beside it.
//
// A context sits on an image surface (bitmap and port contexts) or on a PDF
// surface (PDF contexts, which also hold their consumer).
#pragma once

#include <vector>

#include "platform/graphics/DataImpl.h"
#include "platform/graphics/GraphicsImpl.h"

namespace graphics {

struct DrawState {
  double fill[4] = {0, 0, 0, 1};
  double stroke[4] = {0, 0, 0, 1};
  double alpha = 1;
  CGInterpolationQuality interpolation = kCGInterpolationDefault;
};

// One open transparency layer: the alpha it is composited with and the
// depth of the state stack when it began.
struct Layer {
  double alpha = 1;
  size_t depth = 0;
};

CFTypeID contextTypeID();

}  // namespace graphics

struct CGContext final : cf::Object {
  // height: the device height, for the flip to cairo's y-down units.
  CGContext(cairo_surface_t* s, double height);
  ~CGContext() override;
  std::string describe() const override;

  graphics::DrawState& state() { return states.back(); }
  void fillSource();
  void strokeSource();
  // Sets the flip for a device of this height whose user-space origin is
  // at (originX, originY), and makes it the current matrix.
  void setBase(double deviceHeight, double originX, double originY);

  // Declared first, so that it outlives the surface, which may still write
  // through it when it is finished.
  cf::Ref<CGDataConsumer> consumer;
  graphics::SurfacePtr surface;
  graphics::CairoPtr cr;
  double height = 0;
  cairo_matrix_t base;
  std::vector<graphics::DrawState> states{graphics::DrawState{}};
  std::vector<graphics::Layer> layers;
  // Bitmap contexts: the pixels the caller sees.
  bool bitmap = false;
  // PDF contexts.
  bool pdf = false;
  bool inPage = false;
  bool closed = false;
  CGRect mediaBox{};
};

namespace graphics {
// The context, or nullptr for NULL and anything that is no context.
inline CGContext* asContext(CGContextRef c) { return cf::isType(c, contextTypeID()) ? c : nullptr; }
// Whether the pointer is a context that is still alive, for holders that
// keep a context without a reference (text layouts): answered without
// touching the memory it points to.
bool isLiveContext(const void* c);
}  // namespace graphics
