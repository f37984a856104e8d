// HIObject subclasses of the view class.
//
// Process-wide state (main thread): the registered classes, by class ID
// (registeredClasses), each owned there until it is unregistered.
#include "platform/ui/HIObject.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/cf/StringImpl.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/ViewImpl.h"

// Registers view subclasses by class ID and makes views of them, telling each class's procedure
// about construction, initialisation and destruction. Registration leaves a record like this one
// in the map; creation looks it up, builds a CustomView that points back to it, installs the
// procedure as a handler, sends Construct to obtain the instance pointer, and then sends
// Initialize. A class must therefore be registered before a view of it is created, and its record
// must outlive its views, which the instance count enforces. The query calls at the end check a
// reference for liveness before they use it.
struct OpaqueHIObjectClassRef {
  std::string classID;
  EventHandlerUPP construct = nullptr;
  std::vector<EventTypeSpec> events;
  void* constructData = nullptr;
  int instances = 0;
};

namespace ui {
namespace {

// Records are held by unique_ptr, so the raw pointers kept by class refs and views stay valid
// while other classes come and go.
std::map<std::string, std::unique_ptr<OpaqueHIObjectClassRef>>& registeredClasses() {
  static std::map<std::string, std::unique_ptr<OpaqueHIObjectClassRef>> classes;
  return classes;
}

// A reference that is not a string gives an empty ID. Registration refuses empty IDs, so a later
// lookup with one finds nothing.
std::string idOf(CFStringRef s) { return cf::asString(s) ? cf::stringToUTF8(s) : std::string(); }

// A view of a registered subclass. Its class's procedure is the view's
// first handler record; the destruct event goes to it directly, since the
// view's handlers are retired by then.
struct CustomView final : OpaqueControlRef {
  explicit CustomView(OpaqueHIObjectClassRef* c) : OpaqueControlRef(fourCharCode("hiob"), kControlSupportsEmbedding), cls(c) {
    ++cls->instances;
  }
  // Destruct goes out only if Construct succeeded, since otherwise there is no instance to
  // release. The count drops after the call because the procedure is reached through cls, which
  // must still be registered at that point.
  ~CustomView() override {
    if (constructed) {
      OwnedEvent e(kEventClassHIObject, kEventHIObjectDestruct);
      cls->construct(nullptr, e.get(), instance);
    }
    --cls->instances;
  }

  OSStatus kindHandler(EventRef event) override {
    // The view class's own initialisation: nothing to read.
    if (GetEventClass(event) == kEventClassHIObject && GetEventKind(event) == kEventHIObjectInitialize) return noErr;
    return eventNotHandledErr;
  }

  // Data tags go through the view's handlers first (kEventControlSetData,
  // kEventControlGetData); unhandled, the view's standard tags answer.
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    // Reading and writing share one event layout whose buffer parameter is a plain pointer, hence
    // the const_cast; a handler of SetData must treat the buffer as read-only.
    OwnedEvent e(kEventClassControl, kEventControlSetData);
    fillDataEvent(e, part, tag, size, const_cast<void*>(data));
    OSStatus st = e.send(this, kEventTargetDontPropagate);
    // Any answer but eventNotHandledErr is final, errors included, so a handler can refuse a tag
    // that the standard behaviour would accept.
    if (st != eventNotHandledErr) return st;
    return OpaqueControlRef::setData(part, tag, size, data);
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    OwnedEvent e(kEventClassControl, kEventControlGetData);
    fillDataEvent(e, part, tag, bufferSize, buffer);
    OSStatus st = e.send(this, kEventTargetDontPropagate);
    if (st == eventNotHandledErr) return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
    // The size parameter goes in as the buffer's capacity and comes back as the handler left it:
    // with a 16-byte buffer, a handler that sets it to 4 reports 4, and one that leaves it alone
    // reports 16.
    Size reported = bufferSize;
    readParam(e.get(), kEventParamControlDataBufferSize, typeLongInteger, &reported);
    if (actualSize) *actualSize = reported;
    return st;
  }

  void fillDataEvent(OwnedEvent& e, ControlPartCode part, ResType tag, Size size, void* buffer) {
    ControlRef ref = this;
    e.set(kEventParamDirectObject, typeControlRef, ref);
    e.set(kEventParamControlPart, typeControlPartCode, part);
    e.set(kEventParamControlDataTag, typeEnumeration, tag);
    e.set(kEventParamControlDataBuffer, typePtr, buffer);
    e.set(kEventParamControlDataBufferSize, typeLongInteger, size);
  }

  OpaqueHIObjectClassRef* cls;
  // The pointer the procedure answered to Construct; it is opaque here and only handed back as
  // user data or by HIObjectDynamicCast.
  void* instance = nullptr;
  bool constructed = false;
};

// The cast is sound only because HIObjectCreate converts the view to its event target base before
// making the reference. Nothing is read through the pointer here until it is known to be live.
OpaqueEventTargetRef* asTarget(HIObjectRef object) {
  auto* t = reinterpret_cast<OpaqueEventTargetRef*>(object);
  return targetIsLive(t) ? t : nullptr;
}

// Gives null for a dead reference and also for a live target that is not a view of a registered
// subclass.
CustomView* asCustom(HIObjectRef object) { return dynamic_cast<CustomView*>(asTarget(object)); }

}  // namespace

// Part, context and port are left out of the event when absent, so a handler finds a parameter
// missing instead of reading an empty value.
OSStatus sendControlDraw(OpaqueControlRef* view, CGContextRef context, ControlPartCode part, CGrafPtr port) {
  if (!viewIsLive(view)) return controlHandleInvalidErr;
  OwnedEvent e(kEventClassControl, kEventControlDraw);
  ControlRef ref = view;
  e.set(kEventParamDirectObject, typeControlRef, ref);
  if (part != kControlNoPart) e.set(kEventParamControlPart, typeControlPartCode, part);
  if (context) e.set(kEventParamCGContextRef, typeCGContextRef, context);
  if (port) e.set(kEventParamGrafPort, typeGrafPtr, port);
  // The pending redraw is this one; a handler that asks for another while it
  // draws keeps that request.
  view->needsDisplay = false;
  return e.send(view, kEventTargetDontPropagate);
}

}  // namespace ui

extern "C" {

OSStatus HIObjectRegisterSubclass(CFStringRef inClassID, CFStringRef inBaseClassID, OptionBits,
                                  EventHandlerUPP inConstructProc, UInt32 inNumEvents,
                                  const EventTypeSpec* inEventList, void* inConstructData,
                                  HIObjectClassRef* outClassRef) {
  if (outClassRef) *outClassRef = nullptr;
  std::string id = ui::idOf(inClassID);
  if (id.empty() || !inConstructProc || (inNumEvents && !inEventList)) return paramErr;
  if (ui::idOf(inBaseClassID) != "com.apple.hiview") {
    std::fprintf(stderr, "ui: HIObject class \"%s\": only subclasses of com.apple.hiview can be made\n", id.c_str());
    return paramErr;
  }
  auto& classes = ui::registeredClasses();
  // The base class has no record in the map, so its ID has to be reserved by name.
  if (classes.count(id) || id == "com.apple.hiview") return hiObjectClassExistsErr;
  auto cls = std::make_unique<OpaqueHIObjectClassRef>();
  cls->classID = id;
  cls->construct = inConstructProc;
  // The list is copied, so the caller's array need not outlive the call.
  cls->events.assign(inEventList, inEventList + inNumEvents);
  // The construction events reach the procedure whatever its list says.
  for (UInt32 kind : {kEventHIObjectConstruct, kEventHIObjectInitialize, kEventHIObjectDestruct}) {
    bool listed = false;
    // Only missing kinds are added, to avoid duplicate entries: a list holding just a draw event
    // grows to four, one that already names Initialize gains two.
    for (const EventTypeSpec& t : cls->events) listed = listed || (t.eventClass == kEventClassHIObject && t.eventKind == kind);
    if (!listed) cls->events.push_back({kEventClassHIObject, kind});
  }
  cls->constructData = inConstructData;
  // The raw pointer is taken before the move empties cls; the record itself does not change
  // address.
  if (outClassRef) *outClassRef = cls.get();
  classes.emplace(id, std::move(cls));
  return noErr;
}

OSStatus HIObjectUnregisterClass(HIObjectClassRef inClassRef) {
  auto& classes = ui::registeredClasses();
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    // The reference is compared by address and read only after a match, so an unknown or already
    // unregistered one ends in paramErr without being dereferenced.
    if (it->second.get() != inClassRef) continue;
    if (inClassRef->instances > 0) return hiObjectClassHasInstancesErr;
    classes.erase(it);
    return noErr;
  }
  return paramErr;
}

OSStatus HIObjectCreate(CFStringRef inClassID, EventRef inConstructData, HIObjectRef* outObject) {
  if (outObject) *outObject = nullptr;
  if (!outObject) return paramErr;
  auto found = ui::registeredClasses().find(ui::idOf(inClassID));
  if (found == ui::registeredClasses().end()) return paramErr;
  if (inConstructData && (!ui::eventIsValid(inConstructData) || GetEventClass(inConstructData) != kEventClassHIObject ||
                          GetEventKind(inConstructData) != kEventHIObjectInitialize))
    return paramErr;
  OpaqueHIObjectClassRef* cls = found->second.get();

  // Until installView takes ownership, each early return destroys the view through this pointer
  // and brings the class's instance count back down.
  auto owned = std::make_unique<ui::CustomView>(cls);
  ui::CustomView* view = owned.get();
  EventHandlerRef classHandler = nullptr;
  // The class's construct data serves as user data for now, as the instance does not exist until
  // Construct has been answered.
  OSStatus st = InstallEventHandler(view, cls->construct, static_cast<ItemCount>(cls->events.size()),
                                    cls->events.data(), cls->constructData, &classHandler);
  if (st != noErr) return st;
  {
    ui::OwnedEvent construct(kEventClassHIObject, kEventHIObjectConstruct);
    HIObjectRef self = reinterpret_cast<HIObjectRef>(static_cast<OpaqueEventTargetRef*>(view));
    construct.set(kEventParamHIObjectInstance, typeHIObjectRef, self);
    st = construct.send(view, kEventTargetDontPropagate);
    // A procedure that ignores Construct has made no object, so "not handled" becomes a real error
    // for the caller.
    if (st != noErr) return st == eventNotHandledErr ? static_cast<OSStatus>(eventInternalErr) : st;
    void* instance = nullptr;
    // The same parameter carried the object in as typeHIObjectRef; asking for typeVoidPtr tells
    // the procedure's answer from the value it was sent.
    if (!ui::readParam(construct.get(), kEventParamHIObjectInstance, typeVoidPtr, &instance)) {
      std::fprintf(stderr, "ui: HIObject class \"%s\": the construction answered no instance\n", cls->classID.c_str());
      return eventInternalErr;
    }
    view->instance = instance;
    view->constructed = true;
    // Switches the installed handler's user data to the instance, which must happen before
    // Initialize is sent so that the procedure can find its object.
    for (auto& rec : view->handlers)
      if (rec->ref == classHandler) rec->userData = instance;
  }

  ControlRef ref = nullptr;
  st = ui::installView(std::move(owned), nullptr, nullptr, &ref);
  if (st != noErr) return st;
  // Initialize runs the class's own code, which may dispose of the view; the guard tells whether
  // the pointer can still be used.
  ui::ViewGuard guard(view);
  if (inConstructData) {
    st = ui::dispatchEvent(inConstructData, view, kEventTargetDontPropagate);
  } else {
    ui::OwnedEvent init(kEventClassHIObject, kEventHIObjectInitialize);
    st = init.send(view, kEventTargetDontPropagate);
  }
  // With the view gone there is nothing to return, so even a noErr from the handler is turned into
  // an error.
  if (!guard.alive()) return st == noErr ? static_cast<OSStatus>(eventInternalErr) : st;
  if (st != noErr) {
    // The view is already constructed here, so its destruction also sends Destruct and the
    // procedure can release its instance.
    ui::disposeView(view);
    return st;
  }
  *outObject = reinterpret_cast<HIObjectRef>(static_cast<OpaqueEventTargetRef*>(view));
  return noErr;
}

EventTargetRef HIObjectGetEventTarget(HIObjectRef inObject) { return ui::asTarget(inObject); }

Boolean HIObjectIsOfClass(HIObjectRef inObject, CFStringRef inObjectClassID) {
  OpaqueEventTargetRef* t = ui::asTarget(inObject);
  if (!t) return false;
  std::string id = ui::idOf(inObjectClassID);
  if (id == "com.apple.hiview") return dynamic_cast<OpaqueControlRef*>(t) != nullptr;
  ui::CustomView* v = dynamic_cast<ui::CustomView*>(t);
  return v && v->cls->classID == id;
}

// The class ID must match exactly, so kHIViewClassID gives NULL here even though HIObjectIsOfClass
// accepts it for any view.
void* HIObjectDynamicCast(HIObjectRef inObject, CFStringRef inClassID) {
  ui::CustomView* v = ui::asCustom(inObject);
  return v && v->cls->classID == ui::idOf(inClassID) ? v->instance : nullptr;
}

CFStringRef HIObjectCopyClassID(HIObjectRef inObject) {
  OpaqueEventTargetRef* t = ui::asTarget(inObject);
  // The subclass test comes first because a CustomView would also pass the plain view test below.
  // A dead reference is null and fails both casts.
  if (ui::CustomView* v = dynamic_cast<ui::CustomView*>(t)) return cf::createStringFromUTF8(v->cls->classID);
  if (dynamic_cast<OpaqueControlRef*>(t)) return cf::createStringFromUTF8("com.apple.hiview");
  return nullptr;
}

OSStatus HIViewChangeFeatures(HIViewRef inView, OptionBits inFeaturesToSet, OptionBits inFeaturesToClear) {
  OpaqueControlRef* v = ui::asView(inView);
  if (!v) return controlHandleInvalidErr;
  // Clearing comes last, so a bit in both masks ends up clear: features 0011 with 0100 to set and
  // 0110 to clear become 0111, then 0001.
  v->features = (v->features | inFeaturesToSet) & ~inFeaturesToClear;
  return noErr;
}

OSStatus HIViewGetFeatures(HIViewRef inView, OptionBits* outFeatures) {
  OpaqueControlRef* v = ui::asView(inView);
  if (!v) return controlHandleInvalidErr;
  if (!outFeatures) return paramErr;
  *outFeatures = v->features;
  return noErr;
}

}  // extern "C"
