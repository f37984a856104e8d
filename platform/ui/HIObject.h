// HIObject classes: custom views made by subclassing the toolkit's view
// class ("com.apple.hiview").
//
// A subclass is registered with a construction procedure and the events it
// handles. HIObjectCreate makes a view of the class: the procedure is
// installed on the new view as its first (oldest) handler, so that handlers
// installed later on the view run before it and CallNextEventHandler from it
// reaches the view's standard behaviour. It then receives, in order:
// - kEventHIObjectConstruct, with kEventParamHIObjectInstance (typeHIObjectRef)
//   the new object; the handler answers its instance data by setting
//   kEventParamHIObjectInstance to a typeVoidPtr, and from then on receives
//   that pointer as its user data (before that, the class's construct data);
// - kEventHIObjectInitialize: the event given to HIObjectCreate (or an empty
//   one); a failure here destroys the object and is HIObjectCreate's result;
// - every event of its list sent to the view, as any handler does;
// - kEventHIObjectDestruct when the view goes away (DisposeControl, or its
//   window's disposal), after kEventControlDispose.
//
// An HIObjectRef is the object's event target: the view itself for views
// (cast it to HIViewRef), or any EventTargetRef cast to HIObjectRef where a
// call takes one (SetFontInfoForSelection).
//
// A view made by HIObjectCreate has no window until it is added to one
// (HIViewAddSubview); until then it belongs to the toolkit.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/cf/CFBase.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueHIObjectRef* HIObjectRef;
typedef struct OpaqueHIObjectClassRef* HIObjectClassRef;

// kEventClassHIObject.
enum {
  kEventHIObjectConstruct = 1,
  kEventHIObjectInitialize = 2,
  kEventHIObjectDestruct = 3
};

enum {
  kEventParamHIObjectInstance = 'hioi',
  typeHIObjectRef = 'hiob'
};

enum {
  hiObjectClassExistsErr = -22080,
  hiObjectClassHasInstancesErr = -22081
};

// The class every custom view derives from.
#define kHIViewClassID CFSTR("com.apple.hiview")

// inBaseClassID must be kHIViewClassID (only view subclasses are made);
// another base answers paramErr. A class ID registered twice answers
// hiObjectClassExistsErr. outClassRef may be NULL.
OSStatus HIObjectRegisterSubclass(CFStringRef inClassID, CFStringRef inBaseClassID, OptionBits inOptions,
                                  EventHandlerUPP inConstructProc, UInt32 inNumEvents,
                                  const EventTypeSpec* inEventList, void* inConstructData,
                                  HIObjectClassRef* outClassRef);
// Refused with hiObjectClassHasInstancesErr while objects of the class live.
OSStatus HIObjectUnregisterClass(HIObjectClassRef inClassRef);
// An unknown class answers paramErr. inConstructData may be NULL; when
// given it must be a kEventClassHIObject / kEventHIObjectInitialize event
// (else paramErr), and it stays the caller's.
OSStatus HIObjectCreate(CFStringRef inClassID, EventRef inConstructData, HIObjectRef* outObject);
EventTargetRef HIObjectGetEventTarget(HIObjectRef inObject);
// True for an object of that class ID (kHIViewClassID: any view).
Boolean HIObjectIsOfClass(HIObjectRef inObject, CFStringRef inObjectClassID);
// The instance data the class's construction answered, or NULL when the
// object is not of that class.
void* HIObjectDynamicCast(HIObjectRef inObject, CFStringRef inClassID);
// The class ID, or NULL; the caller releases it.
CFStringRef HIObjectCopyClassID(HIObjectRef inObject);

// Changes a view's features (kControlSupportsFocus,
// kControlSupportsDragAndDrop, ...): the bits of inFeaturesToSet are set,
// then those of inFeaturesToClear cleared.
OSStatus HIViewChangeFeatures(HIViewRef inView, OptionBits inFeaturesToSet, OptionBits inFeaturesToClear);
OSStatus HIViewGetFeatures(HIViewRef inView, OptionBits* outFeatures);

#ifdef __cplusplus
}
#endif
