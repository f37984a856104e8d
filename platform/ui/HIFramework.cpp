// The custom-view framework over HIObject subclassing.
//
// Process-wide state (main thread): the construction procedures of the
// registered classes (constructProcs), whose records are the classes'
// construct data.
#include "platform/ui/HIFramework.h"

#include <memory>
#include <vector>

namespace {

// Turns toolbox events into calls on C++ view objects. RegisterSubclass installs one shared
// handler, ObjectEventHandler, with a ClassInfo as its data; the construct event uses that record
// to build the object, and later events arrive with the object itself as data. TView::HandleEvent
// then unpacks the parameters, calls the matching method and writes the answer back into the
// event. The base methods mostly decline, so a subclass overrides just what it supports. An event
// must be listed in kViewEvents as well as handled in the switch to have an effect.
struct ClassInfo {
  TObject::ConstructProc construct;
};

// The toolbox holds the raw address of each record. Keeping them behind unique_ptr means growth of
// the vector moves the pointers and not the records; removing an entry would leave a registered
// class with a dangling one.
std::vector<std::unique_ptr<ClassInfo>>& constructProcs() {
  static std::vector<std::unique_ptr<ClassInfo>> procs;
  return procs;
}

// The events every TView answers.
const EventTypeSpec kViewEvents[] = {
    {kEventClassHIObject, kEventHIObjectConstruct},
    {kEventClassHIObject, kEventHIObjectInitialize},
    {kEventClassHIObject, kEventHIObjectDestruct},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlGetPartBounds},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlGetSizeConstraints},
    {kEventClassControl, kEventControlDragEnter},
    {kEventClassControl, kEventControlDragWithin},
    {kEventClassControl, kEventControlDragLeave},
    {kEventClassControl, kEventControlDragReceive},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlHiliteChanged},
    {kEventClassControl, kEventControlEnabledStateChanged},
    {kEventClassControl, kEventControlOwningWindowChanged},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
};

}  // namespace

// ---- TCarbonEvent -----------------------------------------------------------

TCarbonEvent::TCarbonEvent(EventRef event) : event_(event), owned_(false) {}

// If creation fails, event_ stays null, which the destructor checks for.
TCarbonEvent::TCarbonEvent(UInt32 eventClass, UInt32 eventKind) : event_(nullptr), owned_(true) {
  CreateEvent(nullptr, eventClass, eventKind, GetCurrentEventTime(), kEventAttributeNone, &event_);
}

// A wrapped event belongs to whoever dispatched it, so only an event created by this object is
// released.
TCarbonEvent::~TCarbonEvent() {
  if (owned_ && event_) ReleaseEvent(event_);
}

// Demands an exact size match: reading a 4-byte value into an 8-byte variable gives
// errDataSizeMismatch instead of passing for a full value.
OSStatus TCarbonEvent::GetParameter(EventParamName name, EventParamType type, ByteCount size, void* data) const {
  ByteCount actual = 0;
  OSStatus st = GetEventParameter(event_, name, type, nullptr, size, &actual, data);
  if (st == noErr && actual != size) return errDataSizeMismatch;
  return st;
}

OSStatus TCarbonEvent::SetParameter(EventParamName name, EventParamType type, ByteCount size, const void* data) {
  return SetEventParameter(event_, name, type, size, data);
}

OSStatus TCarbonEvent::SendTo(EventTargetRef target, OptionBits options) {
  return SendEventToEventTargetWithOptions(event_, target, options);
}

// ---- TObject ------------------------------------------------------------------

TObject::TObject(HIObjectRef object) : object_(object) {}

TObject::~TObject() = default;

OSStatus TObject::Initialize(TCarbonEvent&) { return noErr; }

OSStatus TObject::HandleEvent(EventHandlerCallRef, TCarbonEvent&) { return eventNotHandledErr; }

OSStatus TObject::RegisterSubclass(CFStringRef classID, CFStringRef baseClassID, ConstructProc construct) {
  if (!construct) return paramErr;
  auto info = std::make_unique<ClassInfo>(ClassInfo{construct});
  OSStatus st = HIObjectRegisterSubclass(classID, baseClassID, 0, &TObject::ObjectEventHandler,
                                         GetEventTypeCount(kViewEvents), kViewEvents, info.get(), nullptr);
  // The list takes the record only once the class is registered. After a failure no class refers
  // to it, and it is freed on return.
  if (st == noErr) constructProcs().push_back(std::move(info));
  return st;
}

OSStatus TObject::Create(CFStringRef classID, EventRef initEvent, HIObjectRef* outObject) {
  return HIObjectCreate(classID, initEvent, outObject);
}

// userData changes its meaning over an object's life: for the construct event it is the class's
// ClassInfo, for the others the TObject built by it. Casting it the wrong way round would read one
// type as the other.
OSStatus TObject::ObjectEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  TCarbonEvent e(event);
  if (e.GetClass() == kEventClassHIObject) {
    switch (e.GetKind()) {
      case kEventHIObjectConstruct: {
        auto* info = static_cast<ClassInfo*>(userData);
        HIObjectRef object = nullptr;
        OSStatus st = e.GetParameter(kEventParamHIObjectInstance, typeHIObjectRef, &object);
        if (st != noErr) return st;
        TObject* instance = nullptr;
        st = info->construct(object, &instance);
        if (st != noErr) return st;
        // A construct procedure that reports success without an object is stopped here, since
        // later events would call through a null pointer.
        if (!instance) return eventInternalErr;
        // Converted from TObject* and not from the derived type, so that casting userData back to
        // TObject* gives the same address.
        void* data = instance;
        // The parameter that brought the HIObjectRef in carries the new object out under the same
        // name, with a different type.
        return e.SetParameter(kEventParamHIObjectInstance, typeVoidPtr, data);
      }
      case kEventHIObjectInitialize: {
        // The base class initializes first, so Initialize runs on an object whose base is ready; a
        // failure there skips Initialize altogether.
        OSStatus st = CallNextEventHandler(callRef, event);
        if (st != noErr) return st;
        return static_cast<TObject*>(userData)->Initialize(e);
      }
      case kEventHIObjectDestruct: {
        // Takes the object over and deletes it at the end of this block, so userData must not be
        // used past this point.
        std::unique_ptr<TObject> gone(static_cast<TObject*>(userData));
        return noErr;
      }
      default:
        break;
    }
  }
  // HIObject events other than the three above also end up here.
  return static_cast<TObject*>(userData)->HandleEvent(callRef, e);
}

// ---- TView --------------------------------------------------------------------

TView::TView(HIViewRef view) : TObject(reinterpret_cast<HIObjectRef>(view)) {}

TView::~TView() = default;

HIRect TView::Bounds() const {
  // Starts as an empty rectangle, so there is a defined answer even if the call fills in nothing.
  HIRect r{{0, 0}, {0, 0}};
  HIViewGetBounds(GetViewRef(), &r);
  return r;
}

HIRect TView::Frame() const {
  HIRect r{{0, 0}, {0, 0}};
  HIViewGetFrame(GetViewRef(), &r);
  return r;
}

OSStatus TView::ActivateInterface(Interface interface) {
  switch (interface) {
    case kDragAndDrop: {
      dragInterface_ = true;
      OSStatus st = SetControlDragTrackingEnabled(GetViewRef(), true);
      // A view not yet in a window skips this step; the owning-window-changed case in HandleEvent
      // makes up for it when the view gets one.
      if (st == noErr && GetOwner()) st = SetAutomaticControlDragTrackingEnabledForWindow(GetOwner(), true);
      return st;
    }
    case kKeyboardFocus:
      focusInterface_ = true;
      return noErr;
  }
  return paramErr;
}

bool TView::IsInterfaceActive(Interface interface) const {
  return interface == kDragAndDrop ? dragInterface_ : interface == kKeyboardFocus && focusInterface_;
}

// Clearing is applied last, so a flag named in both arguments ends up off.
void TView::ChangeAutoInvalidateFlags(OptionBits flagsToSet, OptionBits flagsToClear) {
  autoInvalidate_ = (autoInvalidate_ | flagsToSet) & ~flagsToClear;
}

// Makes the view's features equal to GetBehaviors, setting those it names and clearing the rest.
// With current features 0110 and behaviors 0011, it sets 0011 and clears 0100. GetBehaviors is
// called twice and must answer the same both times. An override of Initialize has to call this one
// for the behaviors to take effect.
OSStatus TView::Initialize(TCarbonEvent&) {
  OptionBits features = 0;
  HIViewGetFeatures(GetViewRef(), &features);
  return HIViewChangeFeatures(GetViewRef(), GetBehaviors(), features & ~GetBehaviors());
}

UInt32 TView::GetBehaviors() { return 0; }
// Here and below, eventNotHandledErr tells the toolbox that the view declined, leaving the event
// to other handlers.
OSStatus TView::ControlHit(ControlPartCode, UInt32) { return eventNotHandledErr; }
// HandleEvent reports the draw event as handled even for this empty body, so a view without an
// override draws nothing.
void TView::Draw(CGContextRef) {}
OSStatus TView::GetData(OSType, ControlPartCode, Size, Size*, void*) { return eventNotHandledErr; }
OSStatus TView::GetRegion(ControlPartCode, HIRect*) { return eventNotHandledErr; }
// HandleEvent writes this into the event as a real answer, so a view that wants the mouse must
// override it.
ControlPartCode TView::HitTest(const HIPoint&) { return kControlNoPart; }
OSStatus TView::SetData(OSType, ControlPartCode, Size, const void*) { return eventNotHandledErr; }
// Answering no part refuses the focus; setFocus then reports errCouldntSetFocus.
ControlPartCode TView::SetFocusPart(ControlPartCode, Boolean) { return kControlFocusNoPart; }
OSStatus TView::TextInput(TCarbonEvent&) { return eventNotHandledErr; }
OSStatus TView::Track(TCarbonEvent&, ControlPartCode*) { return eventNotHandledErr; }
OSStatus TView::GetSizeConstraints(HISize*, HISize*) { return eventNotHandledErr; }
Boolean TView::DragEnter(DragRef) { return false; }
Boolean TView::DragWithin(DragRef) { return false; }
Boolean TView::DragLeave(DragRef) { return false; }
OSStatus TView::DragReceive(DragRef) { return dragNotAcceptedErr; }

OSStatus TView::dragEvent(TCarbonEvent& event) {
  // Overriding the drag methods is not enough: until kDragAndDrop is activated the drag events are
  // declined here.
  if (!dragInterface_) return eventNotHandledErr;
  DragRef drag = nullptr;
  if (event.GetParameter(kEventParamDragRef, typeDragRef, &drag) != noErr) return paramErr;
  switch (event.GetKind()) {
    case kEventControlDragEnter: {
      Boolean accepts = DragEnter(drag);
      // The operation may already have told the event.
      Boolean told = false;
      // Acceptance only ever adds up: a true already in the event overrides a false from
      // DragEnter, while a false or missing one leaves DragEnter's answer alone.
      if (event.GetParameter(kEventParamControlWouldAcceptDrop, typeBoolean, &told) == noErr && told) accepts = true;
      return event.SetParameter(kEventParamControlWouldAcceptDrop, typeBoolean, accepts);
    }
    case kEventControlDragWithin:
      // The Boolean result is not used here; the answer given on entering is the one stored in the
      // event.
      DragWithin(drag);
      return noErr;
    case kEventControlDragLeave:
      DragLeave(drag);
      return noErr;
    case kEventControlDragReceive:
      return DragReceive(drag);
  }
  return eventNotHandledErr;
}

OSStatus TView::HandleEvent(EventHandlerCallRef, TCarbonEvent& event) {
  // Text reaches TextInput only after kKeyboardFocus was activated. Otherwise it is declined,
  // which lets an unhandled return or escape go on to the window's buttons.
  if (event.GetClass() == kEventClassTextInput)
    return focusInterface_ ? TextInput(event) : static_cast<OSStatus>(eventNotHandledErr);
  if (event.GetClass() != kEventClassControl) return eventNotHandledErr;
  switch (event.GetKind()) {
    case kEventControlDraw: {
      CGContextRef context = nullptr;
      // The status is not looked at, so context stays null when the event has none, and a Draw
      // override must allow for that.
      event.GetParameter(kEventParamCGContextRef, typeCGContextRef, &context);
      Draw(context);
      return noErr;
    }
    case kEventControlHitTest: {
      HIPoint where{0, 0};
      event.GetParameter(kEventParamMouseLocation, typeHIPoint, &where);
      ControlPartCode part = HitTest(where);
      return event.SetParameter(kEventParamControlPart, typeControlPartCode, part);
    }
    case kEventControlGetPartBounds: {
      ControlPartCode part = kControlNoPart;
      event.GetParameter(kEventParamControlPart, typeControlPartCode, &part);
      HIRect bounds{{0, 0}, {0, 0}};
      OSStatus st = GetRegion(part, &bounds);
      // The bounds are written only for a part that GetRegion knows; otherwise its status goes
      // back with the event unchanged.
      if (st == noErr) st = event.SetParameter(kEventParamControlPartBounds, typeHIRect, bounds);
      return st;
    }
    case kEventControlGetData:
    // Both directions unpack the same four parameters. The buffer is the sender's own memory,
    // passed on without a copy; size is its capacity for a get and the length of the data for a
    // set.
    case kEventControlSetData: {
      ControlPartCode part = kControlNoPart;
      OSType tag = 0;
      void* buffer = nullptr;
      Size size = 0;
      event.GetParameter(kEventParamControlPart, typeControlPartCode, &part);
      event.GetParameter(kEventParamControlDataTag, typeEnumeration, &tag);
      event.GetParameter(kEventParamControlDataBuffer, typePtr, &buffer);
      event.GetParameter(kEventParamControlDataBufferSize, typeLongInteger, &size);
      if (event.GetKind() == kEventControlSetData) return SetData(tag, part, size, buffer);
      // Starts at the full capacity, so a GetData override that writes less must set the actual
      // size itself.
      Size actual = size;
      OSStatus st = GetData(tag, part, size, &actual, buffer);
      // The size is returned with errors too, so an override can refuse a short buffer and still
      // say how much it needs.
      if (st != eventNotHandledErr) event.SetParameter(kEventParamControlDataBufferSize, typeLongInteger, actual);
      return st;
    }
    case kEventControlSetFocusPart: {
      ControlPartCode part = kControlFocusNoPart;
      Boolean everything = false;
      event.GetParameter(kEventParamControlPart, typeControlPartCode, &part);
      event.GetParameter(kEventParamControlFocusEverything, typeBoolean, &everything);
      // The part answered replaces the part requested in the same parameter, which is where the
      // sender reads whether and where the focus was taken.
      ControlPartCode result = SetFocusPart(part, everything);
      return event.SetParameter(kEventParamControlPart, typeControlPartCode, result);
    }
    case kEventControlTrack: {
      ControlPartCode hit = kControlNoPart;
      OSStatus st = Track(event, &hit);
      // The part is reported only for a completed track; on any other status the event keeps what
      // it had.
      if (st == noErr) event.SetParameter(kEventParamControlPart, typeControlPartCode, hit);
      return st;
    }
    case kEventControlHit: {
      ControlPartCode part = kControlNoPart;
      UInt32 modifiers = 0;
      event.GetParameter(kEventParamControlPart, typeControlPartCode, &part);
      event.GetParameter(kEventParamKeyModifiers, typeUInt32, &modifiers);
      return ControlHit(part, modifiers);
    }
    case kEventControlGetSizeConstraints: {
      HISize minimum{0, 0}, maximum{0, 0};
      OSStatus st = GetSizeConstraints(&minimum, &maximum);
      if (st != noErr) return st;
      event.SetParameter(kEventParamMinimumSize, typeHISize, minimum);
      // A maximum of 0 by 0 means none and is left out. One positive side is enough to send it, so
      // 200 by 0 goes out as it stands.
      if (maximum.width > 0 || maximum.height > 0) event.SetParameter(kEventParamMaximumSize, typeHISize, maximum);
      return noErr;
    }
    case kEventControlDragEnter:
    case kEventControlDragWithin:
    case kEventControlDragLeave:
    case kEventControlDragReceive:
      return dragEvent(event);
    case kEventControlActivate:
    case kEventControlDeactivate:
      // These notices only trigger a redraw if the matching flag is on, and they are declined
      // afterwards so that other handlers still receive them.
      if (autoInvalidate_ & kAutoInvalidateOnActivate) Invalidate();
      return eventNotHandledErr;
    case kEventControlHiliteChanged:
      if (autoInvalidate_ & kAutoInvalidateOnHilite) Invalidate();
      return eventNotHandledErr;
    case kEventControlEnabledStateChanged:
      if (autoInvalidate_ & kAutoInvalidateOnEnable) Invalidate();
      return eventNotHandledErr;
    case kEventControlOwningWindowChanged:
      // A view that takes drops makes its new window track control drags.
      if (dragInterface_ && GetOwner()) SetAutomaticControlDragTrackingEnabledForWindow(GetOwner(), true);
      return eventNotHandledErr;
  }
  return eventNotHandledErr;
}
