// Graphics importers: a decoder opened on an image file (PNG, GIF, JPEG,
// JPEG 2000, TIFF, BMP or icon family), which draws the picture into a port
// or makes an image of it. A GIF or TIFF gives its first frame or page. PICT
// files are recognised but not read (codecUnimpErr, with a line on standard
// error naming the file).
#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/system/Files.h"
#include "platform/graphics/QuickDraw.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance GraphicsImportComponent;
typedef SInt32 ComponentResult;

enum {
  // Open flags: skip the validation pass (this importer never runs one).
  kDontUseValidateToFindGraphicsImporter = 1L << 0
};
enum {
  // GraphicsImportCreateCGImage: the image as the importer's current
  // settings draw it (scaled to its bounds rectangle), not at its natural
  // size.
  kGraphicsImportCreateCGImageUsingCurrentSettings = 1L << 0
};
enum {
  // No importer understands the file's data.
  cantFindHandler = -2048,
  // The data was recognised but does not decode.
  codecBadDataErr = -8969,
  // The data is of a kind this system recognises but has no reader for.
  codecUnimpErr = -8962,
  invalidComponentID = -3000
};

// Opens an importer for the file; the file is read and decoded now. *gi is
// NULL on failure: fnfErr when the file cannot be read (missing, not a
// regular file, larger than 256 MB), cantFindHandler for
// data of no known kind, codecBadDataErr for a recognised but corrupt file.
// The importer draws into the port that is current when it opens, at its
// natural bounds, until told otherwise.
OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* gi);
OSErr GetGraphicsImporterForFileWithFlags(const FSSpec* theFile, ComponentInstance* gi, long flags);
// (0, 0, height, width) of the picture.
ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent ci, Rect* naturalBounds);
ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent ci, CGrafPtr port, GDHandle gd);
ComponentResult GraphicsImportGetGWorld(GraphicsImportComponent ci, CGrafPtr* port, GDHandle* gd);
// The rectangle of the port the picture is scaled into.
ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent ci, const Rect* bounds);
ComponentResult GraphicsImportGetBoundsRect(GraphicsImportComponent ci, Rect* bounds);
ComponentResult GraphicsImportDraw(GraphicsImportComponent ci);
// The picture at its natural size, or with
// kGraphicsImportCreateCGImageUsingCurrentSettings scaled to the bounds
// rectangle (paramErr for an empty one); the caller releases it.
ComponentResult GraphicsImportCreateCGImage(GraphicsImportComponent ci, CGImageRef* imageRef, UInt32 flags);
// NULL is ignored (noErr); anything that is not an open importer answers
// invalidComponentID.
OSErr CloseComponent(ComponentInstance ci);

#ifdef __cplusplus
}
#endif
