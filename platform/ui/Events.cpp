// Events, their parameters, handler records and the dispatcher.
//
// Process-wide state (all main-thread, guarded by registryMutex because
// events may be created on other threads for posting):
// - liveTargets: every existing event target, by address, with its serial;
// - liveHandlers: every installed handler record, by its EventHandlerRef;
// - activeCalls: the handler calls in progress on this thread, so that
//   CallNextEventHandler can check the call reference it is given.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/cf/StringImpl.h"
#include "platform/ui/EventImpl.h"

namespace ui {
namespace {

// Delivers events along a chain: a target's matching handlers, newest first, then its standard
// handler, then the next target, until one answers something other than eventNotHandledErr. A
// handler can run the rest of the chain itself through CallNextEventHandler, which re-enters the
// same Dispatch where it stands. Events keep their parameters sorted by name and own a reference
// to each CF object among them. The mutex covers the registries and their counters, while handler
// lists and event contents are changed without it. It is not recursive, so no function here may
// call another that locks it while holding it.
std::mutex registryMutex;
// Set when the registries are destroyed at process exit. A target that outlives them checks this
// before touching them; a plain bool stays readable then.
bool registriesGone = false;

struct Registries {
  std::unordered_map<const OpaqueEventTargetRef*, uint64_t> liveTargets;
  std::unordered_map<EventHandlerRef, std::shared_ptr<HandlerRecord>> liveHandlers;
  uint64_t nextSerial = 1;
  // Numbers go up by 16, so the first two handlers get 0x10000 and 0x10010. None is null, and a
  // stale reference finds nothing rather than a newer handler.
  uintptr_t nextHandlerNumber = 0x10000;
  ~Registries() { registriesGone = true; }
};

// Callers hold registryMutex.
Registries& registries() {
  static Registries r;
  return r;
}

// Decides ownership: values stored under these types are retained and released with the event,
// while other types, such as an event target, are plain bytes whose object the event does not keep
// alive.
bool isCFParamType(EventParamType type) {
  switch (type) {
    case typeCFTypeRef:
    case typeCFStringRef:
    case typeCFMutableStringRef:
    case typeCFArrayRef:
    case typeCFMutableArrayRef:
    case typeCFDictionaryRef:
    case typeCFMutableDictionaryRef:
    case typeCFNumberRef:
    case typeCFBooleanRef:
      return true;
    default:
      return false;
  }
}

// Null stands for every case with nothing to retain or release: another type, a size that is not
// one pointer, or a stored null. Retaining and releasing both go through this test, which keeps
// the counts balanced.
CFTypeRef cfValueOf(const OpaqueEventRef::Param& p) {
  if (!isCFParamType(p.type) || p.bytes.size() != sizeof(CFTypeRef)) return nullptr;
  CFTypeRef ref;
  std::memcpy(&ref, p.bytes.data(), sizeof ref);
  return ref;
}

// Numeric parameter types and their ranges, for coercion.
struct NumericType {
  EventParamType type;
  size_t size;
  bool isSigned;
};
const NumericType kNumericTypes[] = {
    {typeBoolean, 1, false}, {typeSInt16, 2, true},  {typeUInt16, 2, false},
    {typeSInt32, 4, true},   {typeUInt32, 4, false}, {typeSInt64, 8, true},
};

const NumericType* numericType(EventParamType type) {
  for (const auto& n : kNumericTypes)
    if (n.type == type) return &n;
  return nullptr;
}

// Reads into 128 bits so that signed and unsigned sources can be compared with any target range.
// The bytes FF FF become -1 as typeSInt16 but 65535 as typeUInt16; the first then fails to convert
// to typeUInt32, the second fits typeSInt32.
bool readNumeric(const NumericType& t, const OpaqueEventRef::ParamBytes& bytes, __int128* out) {
  if (bytes.size() != t.size) return false;
  switch (t.size) {
    case 1: *out = bytes[0]; return true;
    case 2: {
      uint16_t u;
      std::memcpy(&u, bytes.data(), 2);
      *out = t.isSigned ? static_cast<__int128>(static_cast<int16_t>(u)) : u;
      return true;
    }
    case 4: {
      uint32_t u;
      std::memcpy(&u, bytes.data(), 4);
      *out = t.isSigned ? static_cast<__int128>(static_cast<int32_t>(u)) : u;
      return true;
    }
    case 8: {
      uint64_t u;
      std::memcpy(&u, bytes.data(), 8);
      *out = t.isSigned ? static_cast<__int128>(static_cast<int64_t>(u)) : u;
      return true;
    }
  }
  return false;
}

// Refuses a value outside the target's range instead of truncating it, and leaves out untouched
// then. A Boolean takes only 0 and 1, so a number 2 does not convert to true.
bool writeNumeric(const NumericType& t, __int128 v, std::vector<UInt8>* out) {
  __int128 lo, hi;
  if (t.type == typeBoolean) {
    lo = 0;
    hi = 1;
  } else if (t.isSigned) {
    // For 2 bytes this gives 32767, and the next line gives -32768.
    hi = (static_cast<__int128>(1) << (8 * t.size - 1)) - 1;
    lo = -hi - 1;
  } else {
    lo = 0;
    hi = (static_cast<__int128>(1) << (8 * t.size)) - 1;
  }
  if (v < lo || v > hi) return false;
  out->resize(t.size);
  uint64_t u = static_cast<uint64_t>(v);
  switch (t.size) {
    case 1: (*out)[0] = static_cast<UInt8>(u); break;
    case 2: { uint16_t x = static_cast<uint16_t>(u); std::memcpy(out->data(), &x, 2); break; }
    case 4: { uint32_t x = static_cast<uint32_t>(u); std::memcpy(out->data(), &x, 4); break; }
    case 8: std::memcpy(out->data(), &u, 8); break;
  }
  return true;
}

// The parameter's bytes in the desired type, or false when it cannot be
// given in that type.
bool coerce(const OpaqueEventRef::Param& p, EventParamType desired, EventParamType* actualType,
            std::vector<UInt8>* out) {
  if (desired == typeWildCard || desired == p.type) {
    *actualType = p.type;
    out->assign(p.bytes.data(), p.bytes.data() + p.bytes.size());
    return true;
  }
  const NumericType* from = numericType(p.type);
  const NumericType* to = numericType(desired);
  if (from && to) {
    __int128 v;
    if (!readNumeric(*from, p.bytes, &v) || !writeNumeric(*to, v, out)) return false;
    *actualType = desired;
    return true;
  }
  if (desired == typeUnicodeText && (p.type == typeCFStringRef || p.type == typeCFMutableStringRef)) {
    const __CFString* s = cf::asString(static_cast<CFStringRef>(cfValueOf(p)));
    if (!s) return false;
    // The size is in bytes and there is no terminator: a string of 3 UTF-16 units gives 6 bytes.
    out->resize(s->chars.size() * sizeof(UniChar));
    if (!s->chars.empty()) std::memcpy(out->data(), s->chars.data(), out->size());
    *actualType = typeUnicodeText;
    return true;
  }
  return false;
}

// One run of a handler chain. The position moves forward as handlers run;
// CallNextEventHandler continues from where it stands.
struct Dispatch {
  EventRef event = nullptr;
  OptionBits options = 0;
  OpaqueEventTargetRef* target = nullptr;
  uint64_t serial = 0;
  std::vector<std::shared_ptr<HandlerRecord>> snapshot;
  size_t next = 0;
  bool standardDone = false;
  int targetsVisited = 0;

  // Copies the handlers in reverse, newest first. The copy lets handlers install or remove others
  // without disturbing the loop; one installed now on this target is first seen by a later
  // dispatch. The serial is copied too, so that liveness can be checked later without reading a
  // target that may be gone.
  void enter(OpaqueEventTargetRef* t) {
    target = t;
    serial = t->serial;
    snapshot.assign(t->handlers.rbegin(), t->handlers.rend());
    next = 0;
    standardDone = false;
    ++targetsVisited;
  }
  OSStatus run();
};

// What an EventHandlerCallRef points to.
struct CallFrame {
  Dispatch* dispatch;
  // Set by the first CallNextEventHandler on this frame; it tells run that the rest of the chain
  // has already been handled.
  bool passedOn = false;
  OSStatus passedOnResult = eventNotHandledErr;
};

// Holds addresses of frames on this thread's stack, each valid only while its handler runs.
thread_local std::vector<CallFrame*> activeCalls;

// A chain longer than this is a cycle in the target hierarchy.
constexpr int kMaxTargetsPerDispatch = 512;

// May be entered again from inside a handler it is calling. Both runs share target, snapshot and
// position, so the inner one carries on with the next handler and the outer one stops when it gets
// control back.
OSStatus Dispatch::run() {
  const UInt32 cls = event->eventClass;
  const UInt32 kind = event->eventKind;
  while (target) {
    if (!targetIsLive(target, serial)) return eventNotHandledErr;
    while (next < snapshot.size()) {
      // The position moves on before the call, so a nested run starts after this handler. The
      // shared pointer keeps the record alive even if the handler removes itself.
      std::shared_ptr<HandlerRecord> rec = snapshot[next++];
      // Catches a handler that an earlier one removed during this dispatch: it is still in the
      // snapshot.
      if (rec->removed || !rec->matches(cls, kind)) continue;
      CallFrame frame{this};
      activeCalls.push_back(&frame);
      OSStatus st = rec->proc(reinterpret_cast<EventHandlerCallRef>(&frame), event, rec->userData);
      // Taken off before the frame goes out of scope, so a call reference kept by the handler for
      // later is answered with paramErr.
      activeCalls.erase(std::find(activeCalls.begin(), activeCalls.end(), &frame));
      // The nested run has used up the chain, so going on would be wrong; the handler's own
      // answer, not the nested result, becomes the result.
      if (frame.passedOn) return st;
      // In this mode the answers are ignored and the matching handlers of this one target run in
      // turn. The result is then eventNotHandledErr, without the standard handler or the next
      // target, unless a handler passes the event on itself.
      if (options & kEventTargetSendToAllHandlers) continue;
      if (st != eventNotHandledErr) return st;
      // The handler may have destroyed the target, and the standard handler below is called
      // through it.
      if (!targetIsLive(target, serial)) return eventNotHandledErr;
    }
    if (options & kEventTargetSendToAllHandlers) return eventNotHandledErr;
    if (!standardDone) {
      standardDone = true;
      OSStatus st = target->standardHandler(event);
      if (st != eventNotHandledErr) return st;
      if (!targetIsLive(target, serial)) return eventNotHandledErr;
    }
    if (options & kEventTargetDontPropagate) return eventNotHandledErr;
    OpaqueEventTargetRef* following = target->nextTarget(event);
    if (!following || !targetIsLive(following)) return eventNotHandledErr;
    // The first target counts as 1, so up to 512 targets are tried and the step to a 513th is
    // refused. Without the limit, two targets naming each other as next would loop forever.
    if (targetsVisited >= kMaxTargetsPerDispatch) {
      std::fprintf(stderr, "ui: event '%s' %u: target chain too long, stopped at %s\n",
                   fourCC(cls).c_str(), static_cast<unsigned>(kind), following->describeTarget().c_str());
      return eventNotHandledErr;
    }
    enter(following);
  }
  return eventNotHandledErr;
}

struct ApplicationTarget final : OpaqueEventTargetRef {
  std::string describeTarget() const override { return "the application"; }
};

}  // namespace

// Takes the highest byte first, the order in which the code is written: 0x41420043 gives AB?C, as
// the zero byte is unprintable.
std::string fourCC(UInt32 code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) {
    char c = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    s[i] = (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

CFTypeID eventTypeID() {
  static CFTypeID id = cf::registerType("EventRef");
  return id;
}

bool HandlerRecord::matches(UInt32 cls, UInt32 kind) const {
  for (const auto& t : types)
    if (t.eventClass == cls && t.eventKind == kind) return true;
  return false;
}

// The pointer serves only as a key and is not followed, so it may dangle. A new target at a reused
// address has another serial and does not pass for the old one.
bool targetIsLive(const OpaqueEventTargetRef* target, uint64_t serial) {
  if (!target) return false;
  std::lock_guard<std::mutex> lock(registryMutex);
  if (registriesGone) return false;
  auto& live = registries().liveTargets;
  auto it = live.find(target);
  return it != live.end() && it->second == serial;
}

// Follows the pointer only once it is found in the registry. Unlike the overload with a serial, it
// also refuses a retired target, so new dispatches, new handlers and steps along a chain stop at
// it from then on.
bool targetIsLive(const OpaqueEventTargetRef* target) {
  if (!target) return false;
  std::lock_guard<std::mutex> lock(registryMutex);
  if (registriesGone) return false;
  auto& live = registries().liveTargets;
  auto it = live.find(target);
  return it != live.end() && !target->retired();
}

OpaqueEventTargetRef* applicationTarget() {
  // Its constructor makes the registries first, so at exit they are destroyed after it.
  static ApplicationTarget app;
  return &app;
}

// An invalid event or a target that is gone or retired answers paramErr, which callers can tell
// from eventNotHandledErr, the answer when nobody took the event.
OSStatus dispatchEvent(EventRef event, OpaqueEventTargetRef* target, OptionBits options) {
  if (!eventIsValid(event)) return paramErr;
  if (!targetIsLive(target)) return paramErr;
  // The event lives at least as long as its dispatch, whatever the handlers
  // do with their references.
  cf::Ref<const void> keep = cf::Ref<const void>::retain(event);
  Dispatch d;
  d.event = event;
  d.options = options;
  d.enter(target);
  return d.run();
}

bool eventIsValid(EventRef e) { return e && cf::isType(e, eventTypeID()); }

EventTime now() {
  // Time zero is the first call. The steady clock does not jump when the system time is changed,
  // so later events do not get earlier times.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

OwnedEvent::OwnedEvent(UInt32 cls, UInt32 kind) : event_(nullptr) {
  // A time of 0 makes CreateEvent stamp the event with the current time.
  CreateEvent(nullptr, cls, kind, 0, kEventAttributeNone, &event_);
}

// Gives up only this object's reference; an event that somebody else retained lives on.
OwnedEvent::~OwnedEvent() { ReleaseEvent(event_); }

// Asks for the size first, then for the bytes. Empty text succeeds with an empty string, and on
// failure out keeps its old value. The request for typeUnicodeText also accepts a parameter stored
// as a CF string, through coerce.
bool readSendText(EventRef event, std::u16string* out) {
  ByteCount size = 0;
  if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr)
    return false;
  // Rounds down to whole units: 5 bytes give 2 units, and the second call then copies 4 bytes.
  std::u16string text(size / sizeof(UniChar), u'\0');
  if (!text.empty() &&
      GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, text.size() * sizeof(UniChar),
                        nullptr, text.data()) != noErr)
    return false;
  *out = std::move(text);
  return true;
}

}  // namespace ui

// ---------------------------------------------------------------------------
// Objects

OpaqueEventRef::OpaqueEventRef(UInt32 cls, UInt32 knd, EventTime when, EventAttributes attrs)
    : cf::Object(ui::eventTypeID()), eventClass(cls), eventKind(knd), time(when), attributes(attrs) {}

OpaqueEventRef::~OpaqueEventRef() {
  for (auto& [name, p] : params)
    if (CFTypeRef ref = ui::cfValueOf(p)) CFRelease(ref);
}

std::string OpaqueEventRef::describe() const {
  return "<Event '" + ui::fourCC(eventClass) + "' " + std::to_string(eventKind) + ">";
}

namespace {

// The first parameter whose name is not below name.
template <typename Params>
auto lowerBound(Params& params, EventParamName name) {
  // Relies on params being sorted by name without duplicates. The result is either the entry
  // itself or the place where a new one keeps the order.
  return std::lower_bound(params.begin(), params.end(), name,
                          [](const auto& entry, EventParamName n) { return entry.first < n; });
}

}  // namespace

// An event has one parameter per name: setting a name again replaces the value even when the type
// differs.
void OpaqueEventRef::setParam(EventParamName name, EventParamType type, const void* data, size_t size) {
  Param p;
  p.type = type;
  p.bytes.assign(static_cast<const UInt8*>(data), size);
  // The new object is retained before the old one is released. Setting the same object again could
  // otherwise destroy it in between.
  if (CFTypeRef ref = ui::cfValueOf(p)) CFRetain(ref);
  if (params.empty()) params.reserve(4);
  auto it = lowerBound(params, name);
  if (it != params.end() && it->first == name) {
    if (CFTypeRef old = ui::cfValueOf(it->second)) CFRelease(old);
    it->second = std::move(p);
  } else {
    params.emplace(it, name, std::move(p));
  }
}

bool OpaqueEventRef::removeParam(EventParamName name) {
  auto it = lowerBound(params, name);
  if (it == params.end() || it->first != name) return false;
  if (CFTypeRef old = ui::cfValueOf(it->second)) CFRelease(old);
  params.erase(it);
  return true;
}

// The pointer leads into the vector, so it is good only until a parameter is next set or removed.
const OpaqueEventRef::Param* OpaqueEventRef::findParam(EventParamName name) const {
  auto it = lowerBound(params, name);
  return it == params.end() || it->first != name ? nullptr : &it->second;
}

// The serial is const and has to be drawn in the initialiser. That lock ends with the lambda, so
// the body can take the mutex again.
OpaqueEventTargetRef::OpaqueEventTargetRef() : serial([] {
  std::lock_guard<std::mutex> lock(ui::registryMutex);
  return ui::registries().nextSerial++;
}()) {
  std::lock_guard<std::mutex> lock(ui::registryMutex);
  ui::registries().liveTargets[this] = serial;
}

OpaqueEventTargetRef::~OpaqueEventTargetRef() {
  // Runs before the lock below because it takes the same mutex itself.
  retireTarget();
  std::lock_guard<std::mutex> lock(ui::registryMutex);
  if (!ui::registriesGone) ui::registries().liveTargets.erase(this);
}

// A target that overrides neither this nor nextTarget, such as the application, offers only its
// installed handlers and ends the chain.
OSStatus OpaqueEventTargetRef::standardHandler(EventRef) { return eventNotHandledErr; }

OpaqueEventTargetRef* OpaqueEventTargetRef::nextTarget(EventRef) { return nullptr; }

// The removed flag reaches snapshots of dispatches in progress, which share these records. The
// list is emptied first, so a second call, as from the destructor, finds nothing to do. The
// records are let go after the lock, since gone was declared before it.
void OpaqueEventTargetRef::retireTarget() {
  retired_ = true;
  std::vector<std::shared_ptr<ui::HandlerRecord>> gone;
  gone.swap(handlers);
  std::lock_guard<std::mutex> lock(ui::registryMutex);
  for (auto& rec : gone) {
    rec->removed = true;
    if (!ui::registriesGone) ui::registries().liveHandlers.erase(rec->ref);
  }
}

// ---------------------------------------------------------------------------
// C interface

using ui::asEvent;
using ui::eventIsValid;

namespace {
// Looks the reference up as a number and does not follow it, so a stale or made-up one gives null.
// The shared pointer keeps the record usable after the lock is dropped.
std::shared_ptr<ui::HandlerRecord> findHandler(EventHandlerRef ref) {
  std::lock_guard<std::mutex> lock(ui::registryMutex);
  if (ui::registriesGone) return nullptr;
  auto& live = ui::registries().liveHandlers;
  auto it = live.find(ref);
  return it == live.end() ? nullptr : it->second;
}
}  // namespace

extern "C" {

// The UPP is the routine's own address; nothing is allocated, so disposing of one has nothing to
// do.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine) { return userRoutine; }

void DisposeEventHandlerUPP(EventHandlerUPP) {}

OSStatus InvokeEventHandlerUPP(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData,
                               EventHandlerUPP userUPP) {
  if (!userUPP) return paramErr;
  return userUPP(inHandlerCallRef, inEvent, inUserData);
}

OSStatus CreateEvent(CFAllocatorRef, UInt32 inClassID, UInt32 inKind, EventTime inWhen, EventAttributes inAttributes,
                     EventRef* outEvent) {
  if (!outEvent) return paramErr;
  *outEvent = new OpaqueEventRef(inClassID, inKind, inWhen == 0 ? ui::now() : inWhen, inAttributes);
  return noErr;
}

// The copy keeps the original's time. Going through setParam gives it its own reference to each CF
// object, so either event may go first; the objects themselves are shared.
EventRef CopyEvent(EventRef inOther) {
  if (!eventIsValid(inOther)) return nullptr;
  auto* copy = new OpaqueEventRef(inOther->eventClass, inOther->eventKind, inOther->time, inOther->attributes);
  for (const auto& [name, p] : inOther->params) copy->setParam(name, p.type, p.bytes.data(), p.bytes.size());
  return copy;
}

EventRef RetainEvent(EventRef inEvent) {
  if (!eventIsValid(inEvent)) return nullptr;
  CFRetain(inEvent);
  return inEvent;
}

void ReleaseEvent(EventRef inEvent) {
  if (eventIsValid(inEvent)) CFRelease(inEvent);
}

ItemCount GetEventRetainCount(EventRef inEvent) {
  return eventIsValid(inEvent) ? static_cast<ItemCount>(CFGetRetainCount(inEvent)) : 0;
}

UInt32 GetEventClass(EventRef inEvent) { return eventIsValid(inEvent) ? inEvent->eventClass : 0; }

UInt32 GetEventKind(EventRef inEvent) { return eventIsValid(inEvent) ? inEvent->eventKind : 0; }

EventTime GetEventTime(EventRef inEvent) { return eventIsValid(inEvent) ? inEvent->time : 0; }

OSStatus SetEventTime(EventRef inEvent, EventTime inTime) {
  if (!eventIsValid(inEvent)) return paramErr;
  inEvent->time = inTime;
  return noErr;
}

EventAttributes GetEventAttributes(EventRef inEvent) { return eventIsValid(inEvent) ? inEvent->attributes : 0; }

EventTime GetCurrentEventTime(void) { return ui::now(); }

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
                           const void* inDataPtr) {
  if (!eventIsValid(inEvent)) return paramErr;
  // A null pointer with size 0 is accepted and stores an empty parameter, which is found later,
  // unlike a missing one.
  if (inSize && !inDataPtr) return paramErr;
  if (inSize > static_cast<ByteCount>(INT32_MAX)) return paramErr;
  asEvent(inEvent)->setParam(inName, inType, inDataPtr, inSize);
  return noErr;
}

// The actual size is the full size of the value, even when less was copied: a 10-byte value read
// into a 4-byte buffer copies 4, reports 10 and still answers noErr. Callers must compare the
// sizes, as readParam does. With a null outData the call only queries type and size.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize,
                           void* outData) {
  if (!eventIsValid(inEvent)) return paramErr;
  const OpaqueEventRef::Param* p = inEvent->findParam(inName);
  if (!p) return eventParameterNotFoundErr;
  if (inDesiredType == typeWildCard || inDesiredType == p->type) {
    // As stored: no conversion, no copy.
    if (outActualType) *outActualType = p->type;
    if (outActualSize) *outActualSize = p->bytes.size();
    if (outData && inBufferSize && !p->bytes.empty())
      std::memcpy(outData, p->bytes.data(), std::min<size_t>(inBufferSize, p->bytes.size()));
    return noErr;
  }
  EventParamType actual = 0;
  std::vector<UInt8> bytes;
  // A value that exists but cannot be given in the desired type, or is out of its range, answers
  // the same error as a missing one.
  if (!ui::coerce(*p, inDesiredType, &actual, &bytes)) return eventParameterNotFoundErr;
  if (outActualType) *outActualType = actual;
  if (outActualSize) *outActualSize = bytes.size();
  if (outData && inBufferSize && !bytes.empty())
    std::memcpy(outData, bytes.data(), std::min<size_t>(inBufferSize, bytes.size()));
  return noErr;
}

OSStatus RemoveEventParameter(EventRef inEvent, EventParamName inName) {
  if (!eventIsValid(inEvent)) return paramErr;
  if (asEvent(inEvent)->removeParam(inName)) return noErr;
  return eventParameterNotFoundErr;
}

EventTargetRef GetApplicationEventTarget(void) { return ui::applicationTarget(); }

// An empty type list is allowed: the handler is installed but matches nothing until
// AddEventTypesToHandler gives it types. Installing the same routine twice makes two independent
// records, and both can run.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef) {
  // Cleared first, so that every failure leaves a null reference.
  if (outRef) *outRef = nullptr;
  if (!inHandler || (inNumTypes && !inList)) return paramErr;
  if (!ui::targetIsLive(inTarget)) return paramErr;
  auto rec = std::make_shared<ui::HandlerRecord>();
  rec->proc = inHandler;
  rec->userData = inUserData;
  rec->types.assign(inList, inList + inNumTypes);
  rec->target = inTarget;
  {
    std::lock_guard<std::mutex> lock(ui::registryMutex);
    auto& r = ui::registries();
    rec->ref = reinterpret_cast<EventHandlerRef>(r.nextHandlerNumber);
    r.nextHandlerNumber += 16;
    r.liveHandlers[rec->ref] = rec;
  }
  // The newest record goes last; Dispatch::enter reverses the list to run it first.
  inTarget->handlers.push_back(rec);
  if (outRef) *outRef = rec->ref;
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
  std::shared_ptr<ui::HandlerRecord> rec = findHandler(inHandlerRef);
  if (!rec) return paramErr;
  // Dispatches in progress hold this record in their snapshots, where erasing it from the list has
  // no effect; the flag makes them skip it.
  rec->removed = true;
  // The target still exists here: retireTarget, which its destructor also calls, takes its records
  // out of the registry, so findHandler would have found nothing.
  auto& list = rec->target->handlers;
  list.erase(std::remove(list.begin(), list.end(), rec), list.end());
  std::lock_guard<std::mutex> lock(ui::registryMutex);
  ui::registries().liveHandlers.erase(inHandlerRef);
  return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec* inList) {
  std::shared_ptr<ui::HandlerRecord> rec = findHandler(inHandlerRef);
  if (!rec || (inNumTypes && !inList)) return paramErr;
  // Types the handler has already are skipped, and so are repeats within inList, since matches
  // sees the ones just added. A dispatch in progress notices the change because its snapshot
  // shares the record.
  for (ItemCount i = 0; i < inNumTypes; ++i)
    if (!rec->matches(inList[i].eventClass, inList[i].eventKind)) rec->types.push_back(inList[i]);
  return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                     const EventTypeSpec* inList) {
  std::shared_ptr<ui::HandlerRecord> rec = findHandler(inHandlerRef);
  if (!rec || (inNumTypes && !inList)) return paramErr;
  for (ItemCount i = 0; i < inNumTypes; ++i) {
    auto& t = rec->types;
    // Removes every equal entry, as InstallEventHandler stores its list with any repeats. A
    // handler left without types stays installed and can be given new ones.
    t.erase(std::remove_if(t.begin(), t.end(),
                           [&](const EventTypeSpec& s) {
                             return s.eventClass == inList[i].eventClass && s.eventKind == inList[i].eventKind;
                           }),
            t.end());
  }
  return noErr;
}

// Lets a handler run the rest of the chain, here and on later targets, and act on the outcome
// before it returns its own answer.
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
  auto* frame = reinterpret_cast<ui::CallFrame*>(inCallRef);
  // Compares the address before following it, so a reference from a finished call or from another
  // thread answers paramErr.
  if (std::find(ui::activeCalls.begin(), ui::activeCalls.end(), frame) == ui::activeCalls.end()) return paramErr;
  // The chain runs once per handler call; asking again repeats the first result.
  if (frame->passedOn) return frame->passedOnResult;
  // Set before the run, so a handler further along that is given this same reference gets
  // eventNotHandledErr instead of starting the chain again.
  frame->passedOn = true;
  // The handler may pass on another event. run reads class and kind afresh, so the remaining
  // handlers are matched against the new one; with an invalid or null event the current one goes
  // on.
  if (eventIsValid(inEvent)) frame->dispatch->event = inEvent;
  frame->passedOnResult = frame->dispatch->run();
  return frame->passedOnResult;
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
  return ui::dispatchEvent(inEvent, inTarget, 0);
}

OSStatus SendEventToEventTargetWithOptions(EventRef inEvent, EventTargetRef inTarget, OptionBits inOptions) {
  return ui::dispatchEvent(inEvent, inTarget, inOptions);
}

}  // extern "C"
