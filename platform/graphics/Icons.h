// Icons: icon families (the .icns format: a big-endian 'icns' header and
// typed members) and the icon references made from them.
//
// Members understood: PNG-encoded members of any size ('icp4', 'icp5',
// 'icp6', 'ic07' to 'ic14'), and the classic 24-bit members 'is32' (16),
// 'il32' (32), 'ih32' (48) and 'it32' (128), packed or raw, with their 8-bit
// masks 's8mk', 'l8mk', 'h8mk' and 't8mk'. Other members are skipped.
#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/system/Files.h"
#include "platform/graphics/MacMemory.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kIconFamilyType = 0x69636E73 /* 'icns' */ };

typedef struct IconFamilyElement {
  OSType elementType;
  SInt32 elementSize;  // big-endian in the data, including this header
  unsigned char elementData[1];
} IconFamilyElement;

// The family exactly as stored in the file, fields big-endian.
typedef struct IconFamilyResource {
  OSType resourceType;
  SInt32 resourceSize;
  IconFamilyElement elements[1];
} IconFamilyResource;
typedef IconFamilyResource* IconFamilyPtr;
typedef IconFamilyPtr* IconFamilyHandle;

typedef SInt16 IconAlignmentType;
enum {
  kAlignNone = 0x00,
  kAlignVerticalCenter = 0x01,
  kAlignTop = 0x02,
  kAlignBottom = 0x03,
  kAlignHorizontalCenter = 0x04,
  kAlignAbsoluteCenter = kAlignVerticalCenter | kAlignHorizontalCenter,
  kAlignLeft = 0x08,
  kAlignRight = 0x0C
};
typedef SInt16 IconTransformType;
enum { kTransformNone = 0x00, kTransformDisabled = 0x01, kTransformSelected = 0x4000 };
typedef UInt32 PlotIconRefFlags;
enum { kPlotIconRefNormalFlags = 0, kPlotIconRefNoImage = 1 << 1, kPlotIconRefNoMask = 1 << 2 };

enum {
  // No member of the family can be drawn.
  noMaskFoundErr = -1000,
  invalidIconRefErr = -2580,
  // The data is not an icon family.
  badIconResourceErr = -2581
};

// Reads the file into a new handle (*iconFamily; the caller disposes it with
// DisposeHandle). fnfErr when the file cannot be read, badIconResourceErr
// when it is not a well-formed icon family; *iconFamily is then NULL.
OSErr ReadIconFile(const FSSpec* iconFile, IconFamilyHandle* iconFamily);
// Makes an icon from size bytes of family data (the data is copied). The
// caller releases the icon with ReleaseIconRef. badIconResourceErr when the
// data is not a well-formed family, noMaskFoundErr when it has no member
// that decodes.
OSStatus GetIconRefFromIconFamilyPtr(const IconFamilyResource* iconFamily, Size size, IconRef* iconRef);
OSErr AcquireIconRef(IconRef iconRef);
OSErr ReleaseIconRef(IconRef iconRef);
// Draws the member that best fits rect (the smallest at least as large as
// the rectangle, else the largest), scaled into the largest square that fits,
// placed by align (centred for kAlignNone). Transforms and label colours
// are not drawn; kPlotIconRefNoImage draws nothing.
OSStatus PlotIconRefInContext(CGContextRef context, const CGRect* rect, IconAlignmentType align,
                              IconTransformType transform, const RGBColor* labelColor, PlotIconRefFlags flags,
                              IconRef iconRef);

#ifdef __cplusplus
}
#endif
