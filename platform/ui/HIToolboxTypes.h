// The toolkit's basic types: the opaque references of windows, controls
// (views), menus and events, control IDs, view geometry and the toolkit's
// status codes. Points, rectangles, colours and the drawing layer's
// references are the graphics area's (graphics/GraphicsTypes.h).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/cf/MacTypes.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/GraphicsTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Reference constants are pointer-sized. A 32-bit signed value stored in one
// is sign-extended, so (URefCon)(SInt32)0x80000000 compares equal to the
// long value -2147483648 after the usual conversions.
typedef unsigned long URefCon;
typedef long SRefCon;
typedef UInt8 Style;
typedef SInt16 CharParameter;
typedef UInt16 EventModifiers;

// Opaque references. A ControlRef and an HIViewRef are the same thing.
typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
typedef ControlRef HIViewRef;
typedef struct OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;

typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;

typedef SInt16 ControlPartCode;
typedef ControlPartCode HIViewPartCode;
typedef SInt16 ControlFocusPart;
typedef UInt32 PropertyCreator;
typedef UInt32 PropertyTag;
typedef OSType ControlDataTag;

// A control's identity within its window: a four-character signature and a
// number. Several controls may share an ID; lookups answer the first in
// tree order.
typedef struct ControlID {
  OSType signature;
  SInt32 id;
} ControlID;
typedef ControlID HIViewID;

// The kind of a control: signature 'appl' and a kind code for the
// toolkit's own kinds (ControlDefinitions.h).
typedef struct ControlKind {
  OSType signature;
  OSType kind;
} ControlKind;
typedef ControlKind HIViewKind;

// View geometry: CGFloat points; a view's frame is relative to its
// superview, its bounds to itself.
typedef CGPoint HIPoint;
typedef CGSize HISize;
typedef CGRect HIRect;

// Status codes.
enum {
  // Events
  eventAlreadyPostedErr = -9860,
  eventTargetBusyErr = -9861,
  eventClassInvalidErr = -9862,
  eventClassIncorrectErr = -9864,
  eventHandlerAlreadyInstalledErr = -9866,
  eventInternalErr = -9868,
  eventKindIncorrectErr = -9869,
  eventParameterNotFoundErr = -9870,
  eventNotHandledErr = -9874,
  eventLoopTimedOutErr = -9875,
  eventLoopQuitErr = -9876,
  eventNotInQueueErr = -9877,
  // Windows
  errInvalidWindowPtr = -5600,
  errInvalidWindowRef = -5600,
  errUnsupportedWindowAttributesForClass = -5601,
  errInvalidWindowProperty = -5603,
  errWindowPropertyNotFound = -5604,
  errUnrecognizedWindowClass = -5605,
  errWindowNotFound = -5610,
  windowAttributeImmutableErr = -5612,
  windowAttributesConflictErr = -5613,
  windowWrongStateErr = -5615,
  windowAppModalStateAlreadyExistsErr = -5617,
  windowNoAppModalStateErr = -5618,
  errWindowDoesntSupportFocus = -30583,
  errWindowRegionCodeInvalid = -30593,
  // Controls
  errMessageNotSupported = -30580,
  errDataNotSupported = -30581,
  errControlDoesntSupportFocus = -30582,
  errUnknownControl = -30584,
  errCouldntSetFocus = -30585,
  errNoRootControl = -30586,
  // A view call that needs a compositing window was made in another (the
  // original's status; HIViewAddSubview here embeds in any window).
  errNeedsCompositedWindow = -30598,
  errRootAlreadyExists = -30587,
  errInvalidPartCode = -30588,
  errControlsAlreadyExist = -30589,
  errControlIsNotEmbedder = -30590,
  errDataSizeMismatch = -30591,
  errControlHiddenOrDisabled = -30592,
  errCantEmbedIntoSelf = -30594,
  errCantEmbedRoot = -30595,
  errItemNotControl = -30596,
  controlInvalidDataVersionErr = -30597,
  controlPropertyInvalid = -5603,
  controlPropertyNotFoundErr = -5604,
  // The same code under the longer name some callers use.
  errControlPropertyNotFoundErr = controlPropertyNotFoundErr,
  controlHandleInvalidErr = -30599,
  // Menus
  menuPropertyInvalidErr = -5603,
  menuPropertyNotFoundErr = -5604,
  menuNotFoundErr = -5620,
  menuUsesSystemDefErr = -5621,
  menuItemNotFoundErr = -5622,
  menuInvalidErr = -5623
};

#ifdef __cplusplus
}
#endif
