// Nib files: windows and menus described in a bundle's resources and made on
// demand. A nib is <bundle>/Contents/Resources/English.lproj/NAME.nib, in
// this toolkit's own XML format (documented in ui/NibFormat.h, next to its
// reader).
//
// A nib reference holds the parsed file: the file is read and checked
// completely by CreateNibReference..., so a malformed nib fails there (with
// the file, the line and the fault on standard error), never later. Windows
// are created hidden, their controls complete; the caller disposes of the
// window (DisposeWindow) and of the reference (DisposeNibReference), in
// either order.
#pragma once

#include "platform/cf/CFBundle.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueIBNibRef* IBNibRef;

enum {
  // The bundle has no NAME.nib.
  kIBCarbonRuntimeCantFindNibFile = -10960,
  kIBCarbonRuntimeObjectNotOfRequestedType = -10961,
  // The nib holds no window (or menu) of that name.
  kIBCarbonRuntimeCantFindObject = -10962
};
enum {
  // The nib file exists but cannot be read or is malformed.
  coreFoundationUnknownErr = -4960
};

// The nib NAME.nib of the main bundle.
OSStatus CreateNibReference(CFStringRef inNibName, IBNibRef* outNibRef);
// The nib NAME.nib of the bundle, found as CFBundleCopyResourceURL(bundle,
// NAME, "nib", NULL) finds it. paramErr for a NULL argument.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName, IBNibRef* outNibRef);
// Ignores NULL and references already disposed of.
void DisposeNibReference(IBNibRef inNibRef);

// A new hidden window with every control of the nib's window inName; the
// caller owns it. kIBCarbonRuntimeCantFindObject (with a line on standard
// error naming the nib and the window) when the nib has no such window.
OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef* outWindow);
// A new menu (with its submenus) from the nib's top-level menu inName; the
// caller owns it (ReleaseMenu or DisposeMenu).
OSStatus CreateMenuFromNib(IBNibRef inNibRef, CFStringRef inName, MenuRef* outMenuRef);

#ifdef __cplusplus
}
#endif
