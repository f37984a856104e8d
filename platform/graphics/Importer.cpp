// Graphics importers over the image readers.
//
// Process-wide state kept here: gImporters, every open importer keyed by
// its instance, so that a stale or foreign instance is refused.
#include <cstring>
#include <map>

#include "platform/graphics/GraphicsImpl.h"
#include "platform/graphics/ImageCompression.h"

// Decodes a picture file once and keeps the result as an importer, which later calls draw into a
// port or hand out as a CGImage. The instance a caller holds is the address of its record, and
// calls look it up in gImporters before touching the record. Opening sets the bounds to the
// picture's size and the port to the current one; the setters replace them, and drawing reads
// both. CloseComponent erases the map entry and with it the record.
struct ComponentInstanceRecord {
  cf::Ref<CGImage> image;
  Rect natural{};
  Rect bounds{};
  CGrafPtr port = nullptr;
};

namespace {

std::map<ComponentInstance, std::unique_ptr<ComponentInstanceRecord>> gImporters;

// The instance serves only as a map key here and is not dereferenced, so looking up a closed one
// reads no freed memory. Callers turn null into invalidComponentID.
ComponentInstanceRecord* importer(ComponentInstance ci) {
  auto it = gImporters.find(ci);
  return it == gImporters.end() ? nullptr : it->second.get();
}

}  // namespace

extern "C" {

OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* gi) {
  return GetGraphicsImporterForFileWithFlags(theFile, gi, 0);
}

OSErr GetGraphicsImporterForFileWithFlags(const FSSpec* theFile, ComponentInstance* gi, long /*flags*/) {
  // Past this check *gi stays null until the last step, so a failed open leaves the caller no
  // instance.
  if (!gi) return paramErr;
  *gi = nullptr;
  if (!theFile) return paramErr;
  std::vector<uint8_t> bytes;
  if (!graphics::readFile(std::string(theFile->path, strnlen(theFile->path, sizeof theFile->path)), bytes))
    return fnfErr;
  graphics::Pixels pixels;
  // An unknown format and a known but unsupported one get different codes, and only the second is
  // reported. Other failures count as bad data.
  switch (graphics::decodeImage(bytes, pixels)) {
    case graphics::DecodeStatus::ok: break;
    case graphics::DecodeStatus::unknownType: return cantFindHandler;
    case graphics::DecodeStatus::unsupported:
      graphics::reportUnsupported(bytes, theFile->path);
      return codecUnimpErr;
    default: return codecBadDataErr;
  }
  auto record = std::make_unique<ComponentInstanceRecord>();
  record->image = cf::Ref<CGImage>::adopt(graphics::createImage(pixels));
  if (!record->image) return memFullErr;
  // Rect is ordered top, left, bottom, right: a picture 640 wide and 480 high gives {0, 0, 480,
  // 640}.
  record->natural = Rect{0, 0, short(pixels.height), short(pixels.width)};
  record->bounds = record->natural;
  // The port is fixed at opening; a later SetPort does not redirect this importer.
  GetPort(&record->port);
  // Taken before the move below, which leaves record null.
  ComponentInstance ci = record.get();
  gImporters.emplace(ci, std::move(record));
  *gi = ci;
  return noErr;
}

ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent ci, Rect* naturalBounds) {
  ComponentInstanceRecord* r = importer(ci);
  if (!r) return invalidComponentID;
  if (!naturalBounds) return paramErr;
  *naturalBounds = r->natural;
  return noErr;
}

ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent ci, CGrafPtr port, GDHandle /*gd*/) {
  ComponentInstanceRecord* r = importer(ci);
  if (!r) return invalidComponentID;
  // NULL means the current port.
  if (port)
    r->port = port;
  else
    GetPort(&r->port);
  return noErr;
}

ComponentResult GraphicsImportGetGWorld(GraphicsImportComponent ci, CGrafPtr* port, GDHandle* gd) {
  ComponentInstanceRecord* r = importer(ci);
  if (!r) return invalidComponentID;
  if (port) *port = r->port;
  if (gd) *gd = nullptr;
  return noErr;
}

ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent ci, const Rect* bounds) {
  ComponentInstanceRecord* r = importer(ci);
  if (!r) return invalidComponentID;
  if (!bounds) return paramErr;
  // An empty rectangle is stored too; GraphicsImportDraw then paints nothing and still returns
  // noErr.
  r->bounds = *bounds;
  return noErr;
}

ComponentResult GraphicsImportGetBoundsRect(GraphicsImportComponent ci, Rect* bounds) {
  ComponentInstanceRecord* r = importer(ci);
  if (!r) return invalidComponentID;
  if (!bounds) return paramErr;
  *bounds = r->bounds;
  return noErr;
}

ComponentResult GraphicsImportDraw(GraphicsImportComponent ci) {
  ComponentInstanceRecord* r = importer(ci);
  if (!r) return invalidComponentID;
  // Looked up at each draw, because the port may have been resized or forgotten since it was
  // stored.
  cairo_surface_t* target = graphics::portSurface(r->port);
  if (!target) return paramErr;
  const Rect& b = r->bounds;
  if (b.right <= b.left || b.bottom <= b.top) return noErr;
  graphics::CairoPtr cr(cairo_create(target));
  // The clip is needed because the padded source below has no outer edge: without it the paint
  // would cover the whole port.
  cairo_rectangle(cr.get(), b.left, b.top, b.right - b.left, b.bottom - b.top);
  cairo_clip(cr.get());
  // Translating before scaling keeps the offset in port pixels. With a picture 100 wide and bounds
  // from 10 to 60, column 40 lands at 10 + 40 * 0.5 = 30.
  cairo_translate(cr.get(), b.left, b.top);
  cairo_scale(cr.get(), double(b.right - b.left) / double(r->image.get()->width),
              double(b.bottom - b.top) / double(r->image.get()->height));
  cairo_set_source_surface(cr.get(), r->image.get()->surface.get(), 0, 0);
  // Edge pixels repeat outward, so scaling does not blend the border with transparency. This must
  // follow the call that sets the source, as it changes that source's pattern.
  cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
  cairo_paint(cr.get());
  return noErr;
}

ComponentResult GraphicsImportCreateCGImage(GraphicsImportComponent ci, CGImageRef* imageRef, UInt32 flags) {
  if (imageRef) *imageRef = nullptr;
  ComponentInstanceRecord* r = importer(ci);
  if (!r) return invalidComponentID;
  if (!imageRef) return paramErr;
  const Rect& b = r->bounds;
  const int width = b.right - b.left, height = b.bottom - b.top;
  // Here the stored image is shared with one more reference, not copied. Only the size of the
  // bounds matters, not their position; a negative width becomes a huge size_t, fails the match
  // and reaches the check below.
  if (!(flags & kGraphicsImportCreateCGImageUsingCurrentSettings) ||
      (size_t(width) == r->image.get()->width && size_t(height) == r->image.get()->height)) {
    *imageRef = CGImageRetain(r->image.get());
    return noErr;
  }
  // The current settings: the picture scaled to the bounds rectangle.
  if (width <= 0 || height <= 0) return paramErr;
  graphics::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return memFullErr;
  {
    // The block ends the context before the surface moves into the new image.
    graphics::CairoPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), double(width) / double(r->image.get()->width),
                double(height) / double(r->image.get()->height));
    cairo_set_source_surface(cr.get(), r->image.get()->surface.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cr.get());
  }
  *imageRef = std::make_unique<CGImage>(std::move(surface)).release();
  return noErr;
}

OSErr CloseComponent(ComponentInstance ci) {
  if (!ci) return noErr;
  // Erasing finds nothing for an instance already closed, so a second close returns
  // invalidComponentID.
  return gImporters.erase(ci) ? OSErr(noErr) : OSErr(invalidComponentID);
}

}  // extern "C"
