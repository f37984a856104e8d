// Drag and drop: drags with items and typed flavours, and the control drag
// events.
//
// A drag holds items (each a reference number chosen by the sender) and,
// per item, flavours in the order added, each a type and a copy of bytes.
//
// Headless there is no pointer: TrackDrag hands the drag to the drag
// responder in force, which plays the person (the robot drops it on a
// view); without one the drag ends at once as dropped nowhere. Delivering
// a drag to a view (PlatformDeliverDrag) sends the view, through the normal
// dispatch, kEventControlDragEnter, kEventControlDragWithin,
// kEventControlDragLeave and, when the view said at the enter that it would
// accept the drop (kEventParamControlWouldAcceptDrop set true),
// kEventControlDragReceive, each with kEventParamDirectObject (the control)
// and kEventParamDragRef. The view is the deepest view at the drop, or
// enclosing it, that has drag tracking enabled
// (SetControlDragTrackingEnabled) in a window that tracks control drags
// (SetAutomaticControlDragTrackingEnabledForWindow). An edit or search
// field without drag tracking of its own takes the drag's Unicode text
// ('utxt' of the first item that has it) as one text-input event, as a
// paste, so the field's handlers may refuse it; a drag without text, or a
// hidden, disabled or inactive field, refuses the drop.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/cf/CFBase.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueDragRef* DragRef;
typedef UInt32 DragItemRef;
typedef OSType FlavorType;
typedef UInt32 FlavorFlags;
typedef UInt32 DragImageFlags;
// Regions are QuickDraw's; the drag calls take them only to ignore them.
struct MacRegion;
typedef struct MacRegion** RgnHandle;

// The classic event record, as TrackDrag takes the mouse-down.
typedef UInt16 EventKind;
typedef struct EventRecord {
  EventKind what;
  unsigned long message;
  UInt32 when;
  Point where;
  EventModifiers modifiers;
} EventRecord;

enum {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3
};

enum {
  flavorSenderOnly = 1 << 0,
  flavorSenderTranslated = 1 << 1,
  flavorNotSaved = 1 << 2,
  flavorSystemTranslated = 1 << 8
};

// How opaque the drag image is drawn.
enum {
  kDragStandardTranslucency = 0,
  kDragDarkTranslucency = 1,
  kDragDarkerTranslucency = 2,
  kDragOpaqueTranslucency = 3
};

enum {
  badDragRefErr = -1850,
  badDragItemErr = -1851,
  badDragFlavorErr = -1852,
  duplicateFlavorErr = -1853,
  cantGetFlavorErr = -1854,
  dragNotAcceptedErr = -1857
};

enum {
  kEventParamDragRef = 'drag',
  typeDragRef = 'drag',
  kEventParamControlWouldAcceptDrop = 'cldg'
};

// Drags. NewDrag's result belongs to the caller (DisposeDrag).
OSErr NewDrag(DragRef* theDrag);
OSErr DisposeDrag(DragRef theDrag);

// Adds a flavour to the item (made when new); the data is copied (NULL:
// empty). A type the item already has answers duplicateFlavorErr.
OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags);
// Replaces the flavour's bytes from dataOffset on (the data grows as
// needed, a gap is zeros).
OSErr SetDragItemFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                            Size dataSize, UInt32 dataOffset);
OSErr CountDragItems(DragRef theDrag, UInt16* numItems);
// index is 1-based.
OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef);
OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors);
OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType);
OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, FlavorFlags* theFlags);
OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize);
// Copies at most *dataSize bytes from dataOffset on and sets *dataSize to
// the number copied. A missing flavour answers badDragFlavorErr.
OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize,
                    UInt32 dataOffset);

// The image shown under the pointer: kept with a reference until the drag
// goes; inImageOffset is its top left relative to the pointer.
OSStatus SetDragImageWithCGImage(DragRef inDrag, CGImageRef inCGImage, const HIPoint* inImageOffset,
                                 DragImageFlags inImageFlags);

// Runs the drag (see above): noErr when a view received the drop,
// dragNotAcceptedErr when the view under it refused it, userCanceledErr
// when it was dropped nowhere. theEvent and theRegion may be NULL.
OSErr TrackDrag(DragRef theDrag, const EventRecord* theEvent, RgnHandle theRegion);

// Whether the control takes part in drag tracking (off by default).
OSStatus SetControlDragTrackingEnabled(ControlRef inControl, Boolean inTracks);
OSStatus IsControlDragTrackingEnabled(ControlRef inControl, Boolean* outTracks);
// Whether the window sends its controls the drag events (off by default).
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef inWindow, Boolean inTracks);
OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef inWindow, Boolean* outTracks);

// The pointer, in global coordinates, and the wait-for-movement test:
// headless, the mouse moves only while the robot makes a drag gesture.
void GetGlobalMouse(Point* globalMouse);
Boolean WaitMouseMoved(Point initialGlobalMouse);

// The classic record of a mouse or key event (what, where, when,
// modifiers); false for other events.
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent);

// ---- This platform's own extension: who plays the person ----
// Called by TrackDrag with the drag; answers what TrackDrag answers.
typedef OSErr (*PlatformDragResponder)(DragRef drag, void* refcon);
void PlatformSetDragResponder(PlatformDragResponder responder, void* refcon);
void PlatformGetDragResponder(PlatformDragResponder* responder, void** refcon);
// Drops the drag on the view (see above): noErr when the view received
// it, dragNotAcceptedErr when no view took it.
OSErr PlatformDeliverDrag(DragRef drag, ControlRef target);
// Places the pointer; while moving is true WaitMouseMoved answers true.
void PlatformSetPointer(Point globalLocation, Boolean moving);
// The drag's image and its offset, as set (NULL when none; borrowed).
CGImageRef PlatformGetDragImage(DragRef drag, HIPoint* offset, DragImageFlags* flags);

#ifdef __cplusplus
}
#endif
