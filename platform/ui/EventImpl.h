// Internal to the platform library: events, event targets and handler
// records, and the dispatcher. Not for the product's code.
//
// Every object that receives events (the application, windows, controls,
// menus) is or holds an OpaqueEventTargetRef. A target owns its handler
// records; they go away with it. Process-wide state kept in Events.cpp: the
// registry of live targets (by serial number, so that a target destroyed
// during a dispatch is noticed even if its memory is reused), the registry
// of live handler records (by EventHandlerRef, which is a number that is
// never reused) and the application target.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/ui/CarbonEvents.h"

namespace ui {

struct HandlerRecord;

CFTypeID eventTypeID();

}  // namespace ui

// One event: class, kind, time and typed parameters. Parameters of CF types
// hold a reference to their object.
struct OpaqueEventRef final : cf::Object {
  OpaqueEventRef(UInt32 cls, UInt32 knd, EventTime when, EventAttributes attrs);
  ~OpaqueEventRef() override;
  std::string describe() const override;

  // A parameter's bytes: up to kInline of them inside the record (every
  // reference, point, rectangle and number), more on the heap.
  class ParamBytes {
   public:
    static constexpr size_t kInline = 32;
    void assign(const UInt8* data, size_t size) {
      size_ = size;
      if (size <= kInline) {
        heap_.clear();
        if (size) std::memcpy(inline_, data, size);
      } else {
        heap_.assign(data, data + size);
      }
    }
    const UInt8* data() const { return size_ <= kInline ? inline_ : heap_.data(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    UInt8 operator[](size_t i) const { return data()[i]; }

   private:
    size_t size_ = 0;
    UInt8 inline_[kInline] = {};
    std::vector<UInt8> heap_;
  };
  struct Param {
    EventParamType type = 0;
    ParamBytes bytes;
  };

  // Stores a copy of the bytes, retaining a CF object given under a CF type
  // and releasing the one it replaces.
  void setParam(EventParamName name, EventParamType type, const void* data, size_t size);
  bool removeParam(EventParamName name);
  const Param* findParam(EventParamName name) const;

  UInt32 eventClass;
  UInt32 eventKind;
  EventTime time;
  EventAttributes attributes;
  // By name, in the order of the names (an event has a handful).
  std::vector<std::pair<EventParamName, Param>> params;
};

// Something events are sent to.
struct OpaqueEventTargetRef {
  OpaqueEventTargetRef();
  virtual ~OpaqueEventTargetRef();
  OpaqueEventTargetRef(const OpaqueEventTargetRef&) = delete;
  OpaqueEventTargetRef& operator=(const OpaqueEventTargetRef&) = delete;

  // The toolkit's own handler, run after the installed handlers of this
  // target. eventNotHandledErr passes the event on.
  virtual OSStatus standardHandler(EventRef event);
  // Where an unhandled event goes next; nullptr ends the chain.
  virtual OpaqueEventTargetRef* nextTarget(EventRef event);
  // For diagnostics.
  virtual std::string describeTarget() const = 0;

  // Removes every handler record; the target receives nothing afterwards.
  // Called when the object behind the target is being disposed.
  void retireTarget();
  bool retired() const { return retired_; }

  const uint64_t serial;
  // In installation order; dispatch runs them from the back (newest first).
  std::vector<std::shared_ptr<ui::HandlerRecord>> handlers;

 private:
  bool retired_ = false;
};

namespace ui {

struct HandlerRecord {
  EventHandlerUPP proc = nullptr;
  void* userData = nullptr;
  std::vector<EventTypeSpec> types;
  OpaqueEventTargetRef* target = nullptr;
  EventHandlerRef ref = nullptr;
  bool removed = false;

  bool matches(UInt32 cls, UInt32 kind) const;
};

// True while the target with this address and serial exists.
bool targetIsLive(const OpaqueEventTargetRef* target, uint64_t serial);
bool targetIsLive(const OpaqueEventTargetRef* target);

OpaqueEventTargetRef* applicationTarget();

// Runs the handler chain of target for the event.
OSStatus dispatchEvent(EventRef event, OpaqueEventTargetRef* target, OptionBits options = 0);

inline OpaqueEventRef* asEvent(EventRef e) { return e; }
bool eventIsValid(EventRef e);

// A four-character code as text, for diagnostics ('?' for unprintable
// bytes).
std::string fourCC(UInt32 code);

// The current event time, seconds since the process started.
EventTime now();

// An event owned by the code that made it, with typed parameter helpers.
class OwnedEvent {
 public:
  OwnedEvent(UInt32 cls, UInt32 kind);
  ~OwnedEvent();
  OwnedEvent(const OwnedEvent&) = delete;
  OwnedEvent& operator=(const OwnedEvent&) = delete;

  EventRef get() const { return event_; }

  template <typename T>
  OwnedEvent& set(EventParamName name, EventParamType type, const T& value) {
    event_->setParam(name, type, &value, sizeof value);
    return *this;
  }
  OwnedEvent& setBytes(EventParamName name, EventParamType type, const void* data, size_t size) {
    event_->setParam(name, type, data, size);
    return *this;
  }
  OSStatus send(OpaqueEventTargetRef* target, OptionBits options = 0) { return dispatchEvent(event_, target, options); }

 private:
  EventRef event_;
};

// Reads a parameter of exactly sizeof(T) bytes (with the coercions of
// GetEventParameter); false when it is missing or of another size.
template <typename T>
bool readParam(EventRef event, EventParamName name, EventParamType type, T* out) {
  ByteCount actual = 0;
  T value{};
  if (GetEventParameter(event, name, type, nullptr, sizeof value, &actual, &value) != noErr) return false;
  if (actual != sizeof value) return false;
  *out = value;
  return true;
}

// The UTF-16 text of a text-input event (kEventParamTextInputSendText).
bool readSendText(EventRef event, std::u16string* out);

}  // namespace ui
