// The Image Options panel's picture panes. Each table maps values of the
// context to the picture that stands for them.
#include "panels/ImageOptionsPictures.h"

#include "panels/ImageOptionsContext.h"
#include "services/ImageImportManager.h"

namespace {

// The values from first to last show the picture.
struct ValueRange {
  SInt32 first, last;
  CFStringRef picture;
};

// The array length is deduced from the argument, so a table can grow without a separate count.
// Rows are tried in order and the first match wins; a value outside them gets other. In
// kResolutionPictures 4 falls in the second row, while 5, 6 and 8 match no row and get the
// fallback.
template <size_t N>
CFStringRef lookup(const ValueRange (&table)[N], SInt32 value, CFStringRef other) {
  for (const ValueRange& row : table)
    if (value >= row.first && value <= row.last) return row.picture;
  return other;
}

#define kColorPicture CFSTR("ImageOptions_Color.gif")

const ValueRange kResolutionPictures[] = {
    {1, 2, CFSTR("ImageOptions_Resolution_600.gif")},
    {3, 4, CFSTR("ImageOptions_Resolution_1200.gif")},
    {7, 7, CFSTR("ImageOptions_Resolution_1800.gif")},
};
#define kResolutionOtherPicture CFSTR("ImageOptions_AntiAliasing_PrnDef.gif")

const ValueRange kHalftonePictures[] = {{1, 51, CFSTR("ImageOptions_Halftone.gif")}};
#define kHalftoneOtherPicture CFSTR("ImageOptions_Halftone_PrnDef.gif")

// Invert image: the negative image first, then the mirror image.
#define kInvertNegativePicture CFSTR("ImageOptions_InvertImage_On.gif")
#define kInvertMirrorPicture CFSTR("ImageOptions_InvertImage_Mirror.gif")
#define kInvertOffPicture CFSTR("ImageOptions_InvertImage_Off.gif")

}  // namespace

// The result is a CFSTR constant or NULL, so callers must not release it. NULL means there is
// nothing to draw, which ImageOptionsDrawEventHandler tests before it calls DrawImage.
CFStringRef ImageOptionsPictureName(const ImageOptionsContext* c, SInt32 paneID) {
  if (!c) return NULL;
  switch (paneID) {
    case kHighlightIconID:
      return kColorPicture;
    case kResolutionIconID:
      return lookup(kResolutionPictures, c->resolution, kResolutionOtherPicture);
    case kHalftoneIconID:
      return lookup(kHalftonePictures, c->halftoneScreen, kHalftoneOtherPicture);
    case kInvertIconID:
      // With both flags set the negative picture is returned and mirrorImage is not looked at.
      if (c->invertOptions.negativeImage) return kInvertNegativePicture;
      return c->invertOptions.mirrorImage ? kInvertMirrorPicture : kInvertOffPicture;
    default:
      return NULL;
  }
}

OSStatus ImageOptionsDrawEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<const ImageOptionsContext*>(userData);
  ControlRef control = NULL;
  OSStatus status =
      GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
  if (status != noErr || !control || !c) return status;
  ControlID id{};
  // A control number has a meaning only together with its signature, so the signature is compared
  // before id.id is used as a pane number.
  if (GetControlID(control, &id) != noErr || id.signature != kImageOptionsSignature) return status;
  if (CFStringRef picture = ImageOptionsPictureName(c, id.id)) DrawImage(picture, control, false);
  return status;
}
