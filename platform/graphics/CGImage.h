// Images of the drawing layer: colour spaces, images decoded
// from PNG, GIF, JPEG, TIFF, BMP and icon-family (.icns) data, and image
// sources.
//
// Every reference here is a CF object: CFRetain and CFRelease work on it as
// well as the type's own Retain and Release calls, which accept NULL.
#pragma once

#include <stddef.h>

#include "platform/cf/CFBase.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFURL.h"
#include "platform/graphics/CGDataProvider.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/GraphicsTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGImageSource* CGImageSourceRef;

typedef enum {
  kCGRenderingIntentDefault = 0,
  kCGRenderingIntentAbsoluteColorimetric,
  kCGRenderingIntentRelativeColorimetric,
  kCGRenderingIntentPerceptual,
  kCGRenderingIntentSaturation
} CGColorRenderingIntent;

// Colour spaces: device RGB and device gray.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
CGColorSpaceRef CGColorSpaceCreateDeviceGray(void);
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);

// Images. Decoded images are 8-bit RGBA with premultiplied alpha.
// CGImageCreateWithPNGDataProvider answers NULL for data that is not a
// complete, valid PNG; decode arrays and rendering intents are ignored.
CFTypeID CGImageGetTypeID(void);
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode, bool shouldInterpolate,
                                            CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
bool CGImageGetShouldInterpolate(CGImageRef image);

// Image sources over a file: PNG, GIF (every frame, as shown), JPEG, JPEG
// 2000, TIFF (every page), BMP and icon families (the largest member). A
// PICT is not read (status kCGImageStatusUnknownType, with a line on
// standard error saying so). The status tells why an image is missing.
typedef enum {
  kCGImageStatusUnexpectedEOF = -5,
  kCGImageStatusInvalidData = -4,
  kCGImageStatusUnknownType = -3,
  kCGImageStatusReadingHeader = -2,
  kCGImageStatusIncomplete = -1,
  kCGImageStatusComplete = 0
} CGImageSourceStatus;

CFTypeID CGImageSourceGetTypeID(void);
// NULL when the file cannot be read; otherwise a source whose status says
// whether its data decodes.
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);
CGImageSourceRef CGImageSourceCreateWithData(CFDataRef data, CFDictionaryRef options);
CGImageSourceRef CGImageSourceCreateWithDataProvider(CGDataProviderRef provider, CFDictionaryRef options);
CGImageSourceStatus CGImageSourceGetStatus(CGImageSourceRef source);
// The images of a source whose first image decodes (a TIFF's pages, a
// GIF's frames, else 1); 0 when the first does not.
size_t CGImageSourceGetCount(CGImageSourceRef source);
// The caller releases the image; NULL for an index out of range or an
// image that does not decode.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);

#ifdef __cplusplus
}
#endif
