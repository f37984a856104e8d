// Icon families and icon references.
#include <cmath>
#include <cstring>

#include "platform/graphics/GraphicsImpl.h"
#include "platform/graphics/Icons.h"

namespace {

// Checks icon family data, turns it into reference-counted icons with one image for each size, and
// draws the size that suits the context. A family read from a file stays raw bytes in a handle; a
// separate call decodes such bytes into an icon. Calls that take an icon first check its
// registered type and answer an error for any other object.
CFTypeID iconTypeID() {
  static CFTypeID id = cf::registerType("IconRef");
  return id;
}

}  // namespace

// An icon: one image per member size, smallest first.
struct OpaqueIconRef final : cf::Object {
  OpaqueIconRef() : cf::Object(iconTypeID()) {}
  std::string describe() const override { return "<IconRef " + std::to_string(sizes.size()) + " sizes>"; }
  // Parallel to images: sizes[i] is the side of images[i]. Drawing relies on the list being
  // ascending and not empty.
  std::vector<uint32_t> sizes;
  std::vector<cf::Ref<CGImage>> images;
};

namespace {

OpaqueIconRef* icon(IconRef ref) { return cf::isType(ref, iconTypeID()) ? ref : nullptr; }

// Where a side x side square goes in r, by the alignment's vertical (low two
// bits) and horizontal (next two bits) parts; y grows upwards.
CGRect alignSquare(CGRect r, CGFloat side, IconAlignmentType align) {
  // Starts centred; each alignment part then overrides its own axis. A 40 square in a 100 x 40
  // rectangle at the origin gets x = 30, or 60 with kAlignRight.
  CGFloat x = r.origin.x + (r.size.width - side) / 2;
  CGFloat y = r.origin.y + (r.size.height - side) / 2;
  switch (align & 0x03) {
    case kAlignTop: y = r.origin.y + r.size.height - side; break;
    case kAlignBottom: y = r.origin.y; break;
    default: break;
  }
  switch (align & 0x0C) {
    case kAlignLeft: x = r.origin.x; break;
    case kAlignRight: x = r.origin.x + r.size.width - side; break;
    default: break;
  }
  return CGRectMake(x, y, side, side);
}

}  // namespace

extern "C" {

OSErr ReadIconFile(const FSSpec* iconFile, IconFamilyHandle* iconFamily) {
  if (!iconFamily) return paramErr;
  *iconFamily = nullptr;
  if (!iconFile) return paramErr;
  std::vector<uint8_t> bytes;
  // strnlen stops at the field's end should the path fill it without a terminating zero.
  if (!graphics::readFile(std::string(iconFile->path, strnlen(iconFile->path, sizeof iconFile->path)), bytes))
    return fnfErr;
  // Decoded only as a check; the members are discarded and the handle receives the file's bytes
  // unchanged.
  std::vector<graphics::IconMember> members;
  if (graphics::readIconFamily(bytes, members) != graphics::DecodeStatus::ok) return badIconResourceErr;
  Handle h = NewHandle(Size(bytes.size()));
  if (!h) return memFullErr;
  std::memcpy(*h, bytes.data(), bytes.size());
  *iconFamily = reinterpret_cast<IconFamilyHandle>(h);
  return noErr;
}

OSStatus GetIconRefFromIconFamilyPtr(const IconFamilyResource* iconFamily, Size size, IconRef* iconRef) {
  if (!iconRef) return paramErr;
  *iconRef = nullptr;
  if (!iconFamily || size < 8) return paramErr;
  std::vector<graphics::IconMember> members;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(iconFamily), size_t(size));
  if (graphics::readIconFamily(bytes, members) != graphics::DecodeStatus::ok) return badIconResourceErr;
  // An icon must have at least one size, because drawing takes size() - 1 as its starting index.
  if (members.empty()) return noMaskFoundErr;
  auto ref = std::make_unique<OpaqueIconRef>();
  for (const graphics::IconMember& m : members) {
    // adopt takes over the reference createImage returns. If a later member fails, ref frees the
    // images gathered so far.
    cf::Ref<CGImage> image = cf::Ref<CGImage>::adopt(graphics::createImage(m.pixels));
    if (!image) return memFullErr;
    ref->sizes.push_back(m.side);
    ref->images.push_back(std::move(image));
  }
  *iconRef = ref.release();
  return noErr;
}

OSErr AcquireIconRef(IconRef iconRef) {
  if (!icon(iconRef)) return invalidIconRefErr;
  CFRetain(iconRef);
  return noErr;
}

OSErr ReleaseIconRef(IconRef iconRef) {
  if (!icon(iconRef)) return invalidIconRefErr;
  CFRelease(iconRef);
  return noErr;
}

OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType align,
                              IconTransformType /*transform*/, const RGBColor* /*labelColor*/, PlotIconRefFlags flags,
                              IconRef iconRef) {
  OpaqueIconRef* ref = icon(iconRef);
  if (!ref) return invalidIconRefErr;
  if (!context || !rect) return paramErr;
  // Standardizing turns negative widths and heights positive, so only a truly empty rectangle is
  // skipped below, without an error.
  CGRect r = CGRectStandardize(*rect);
  if (CGRectIsNull(r) || r.size.width <= 0 || r.size.height <= 0 || (flags & kPlotIconRefNoImage)) return noErr;
  const CGFloat side = std::fmin(r.size.width, r.size.height);
  // The size needed in device pixels, by the CTM's scale.
  const CGAffineTransform ctm = CGContextGetCTM(context);
  // The root of the determinant's absolute value is the mean scale, whatever the rotation or
  // mirroring: a side of 16 under a scale of 2 needs sqrt(4) * 16 = 32 pixels.
  const double needed = side * std::sqrt(std::fabs(ctm.a * ctm.d - ctm.b * ctm.c));
  // The largest image is the fallback. With sizes 16, 32 and 128, a need of 48 picks 128, and so
  // does a need of 200. The small tolerance keeps rounding in the root from skipping an exact fit.
  size_t best = ref->sizes.size() - 1;
  for (size_t i = 0; i < ref->sizes.size(); ++i)
    if (double(ref->sizes[i]) + 1e-9 >= needed) {
      best = i;
      break;
    }
  CGContextDrawImage(context, alignSquare(r, side, align), ref->images[best].get());
  return noErr;
}

}  // extern "C"
