// Internal to the platform library: the C++ object model beneath the CF
// C interface. Not for the product's code.
//
// Every CF type is a struct __CFxxx deriving from cf::Object, so a CFTypeRef
// (const void*) converts to cf::Object* by static_cast after asObject().
// Objects start with a retain count of 1; CFRelease of the last reference
// deletes the object. Immortal objects (CFSTR constants, kCFBooleanTrue, ...)
// ignore retain and release.
#pragma once

#include "platform/cf/CFBase.h"

#include <atomic>
#include <string>
#include <string_view>

namespace cf {

// Type IDs of the built-in types. Later areas register their own with
// registerType().
enum : CFTypeID {
  kTypeIDNotAType = 0,
  kTypeIDAllocator = 1,
  kTypeIDNull,
  kTypeIDString,
  kTypeIDNumber,
  kTypeIDBoolean,
  kTypeIDArray,
  kTypeIDDictionary,
  kTypeIDSet,
  kTypeIDData,
  kTypeIDDate,
  kTypeIDUUID,
  kTypeIDURL,
  kTypeIDCharacterSet,
  kTypeIDBundle,
  kTypeIDPlugInInstance,
  kTypeIDLocale,
  kTypeIDNumberFormatter,
  kTypeIDRunLoop,
  kTypeIDRunLoopSource,
  kTypeIDRunLoopTimer,
  kTypeIDMessagePort,
  kTypeIDUserNotification,
  kTypeIDTimeZone,
  kTypeIDFirstDynamic = 64
};

// Returns a new type ID for a type defined outside this file (for example by
// the ui or print areas) and remembers its name for CFCopyTypeIDDescription.
CFTypeID registerType(const char* name);
const char* typeName(CFTypeID id);

struct Object {
  explicit Object(CFTypeID type) : typeID(type) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Equality and hash for CFEqual and CFHash. Only called with an object of
  // the same type ID. Defaults are identity.
  virtual bool equals(const Object& other) const { return this == &other; }
  virtual CFHashCode hash() const { return reinterpret_cast<CFHashCode>(this); }
  // The description CFCopyDescription and CFShow give, in UTF-8. For strings
  // this is the string itself; %@ in format strings prints it.
  virtual std::string describe() const;

  void retain() const;
  // Returns true when this call released the last reference.
  bool release() const;
  int32_t retainCount() const;
  void makeImmortal() { immortal = true; }
  bool isImmortal() const { return immortal; }

  const CFTypeID typeID;

 private:
  mutable std::atomic<int32_t> refCount{1};
  bool immortal = false;
};

inline const Object* asObject(CFTypeRef ref) { return static_cast<const Object*>(ref); }
inline Object* asMutableObject(CFTypeRef ref) { return const_cast<Object*>(static_cast<const Object*>(ref)); }

// True when ref is a non-NULL object of the given type.
inline bool isType(CFTypeRef ref, CFTypeID type) { return ref && asObject(ref)->typeID == type; }

// Owning smart reference for use inside the platform library.
template <typename T = const void>
class Ref {
 public:
  Ref() = default;
  // Takes over an existing reference (a Create or Copy result).
  static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }
  // Retains a borrowed reference.
  static Ref retain(T* p) { Ref r; r.p_ = p; if (p) CFRetain(p); return r; }
  Ref(const Ref& o) : p_(o.p_) { if (p_) CFRetain(p_); }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }
  ~Ref() { if (p_) CFRelease(p_); }
  T* get() const { return p_; }
  // Gives up ownership to the caller.
  T* release() { T* p = p_; p_ = nullptr; return p; }
  explicit operator bool() const { return p_ != nullptr; }
 private:
  T* p_ = nullptr;
};

// Converts UTF-8 to a CFString; invalid sequences become U+FFFD. Used by
// describe() callers and by areas that hold std::string internally.
CFStringRef createStringFromUTF8(const std::string& utf8);
// Converts a CFString to UTF-8 (lossless; lone surrogates become U+FFFD).
std::string stringToUTF8(CFStringRef str);
// The same text as stringToUTF8, without converting again for an immutable
// string that has a C-string form: its UTF-8 form is made once with the
// string and kept (CFStringGetCStringPtr), so a key used over and over (a
// CFSTR constant) is converted once per process. Other strings are converted
// into scratch. The view lives as long as the string and scratch.
std::string_view stringToUTF8View(CFStringRef str, std::string& scratch);

}  // namespace cf
