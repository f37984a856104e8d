// The object model: retain counts, type IDs, equality, hashing and
// descriptions for every CF type.
#include "platform/cf/Object.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace cf {
namespace {

// Process-wide: names of the registered type IDs, guarded by typeMutex.
std::mutex typeMutex;
// Built on the first call, so a type can be registered while other static objects are still being
// initialized. Callers hold typeMutex for as long as they use the vector.
std::vector<std::string>& typeNames() {
  static std::vector<std::string> names = [] {
    // Sizing to kTypeIDFirstDynamic reserves the built-in range, so the first registerType call
    // returns exactly that ID. Slots left without a name stay empty, and typeName answers "CFType"
    // for them.
    std::vector<std::string> n(kTypeIDFirstDynamic);
    // A name's position is its type ID, so this order must match the kTypeID constants.
    const char* builtIn[] = {"CFType", "CFAllocator", "CFNull", "CFString", "CFNumber", "CFBoolean",
                             "CFArray", "CFDictionary", "CFSet", "CFData", "CFDate", "CFUUID", "CFURL",
                             "CFCharacterSet", "CFBundle", "CFPlugInInstance", "CFLocale",
                             "CFNumberFormatter", "CFRunLoop", "CFRunLoopSource", "CFRunLoopTimer",
                             "CFMessagePort", "CFUserNotification", "CFTimeZone"};
    for (size_t i = 0; i < sizeof builtIn / sizeof builtIn[0]; ++i) n[i] = builtIn[i];
    return n;
  }();
  return names;
}

// Immortal because the one instance has static storage: release never reports a last reference, so
// CFRelease never deletes it.
struct Null final : Object {
  Null() : Object(kTypeIDNull) { makeImmortal(); }
  std::string describe() const override { return "<CFNull>"; }
};

struct Allocator final : Object {
  Allocator() : Object(kTypeIDAllocator) { makeImmortal(); }
  std::string describe() const override { return "<CFAllocator>"; }
};

Null nullObject;
Allocator nullAllocator;

}  // namespace

CFTypeID registerType(const char* name) {
  std::lock_guard<std::mutex> lock(typeMutex);
  auto& names = typeNames();
  names.emplace_back(name ? name : "CFType");
  return names.size() - 1;
}

const char* typeName(CFTypeID id) {
  std::lock_guard<std::mutex> lock(typeMutex);
  auto& names = typeNames();
  if (id < names.size() && !names[id].empty()) return names[id].c_str();
  return "CFType";
}

std::string Object::describe() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %p>", static_cast<const void*>(this));
  return std::string("<") + typeName(typeID) + buf;
}

// Relaxed order is enough because the caller already holds a reference, which keeps the object
// alive during the increment.
void Object::retain() const {
  if (!immortal) refCount.fetch_add(1, std::memory_order_relaxed);
}

// True when the caller must delete the object. fetch_sub gives the count before the decrement: 2
// leaves one owner and answers false, 1 was the last and answers true. Acquire-release order makes
// other owners' earlier writes visible before the deletion.
bool Object::release() const {
  if (immortal) return false;
  return refCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

int32_t Object::retainCount() const {
  return immortal ? INT32_MAX : refCount.load(std::memory_order_relaxed);
}

}  // namespace cf

using cf::asObject;

extern "C" {

// The default allocators are NULL, as in the original; kCFAllocatorNull is a
// real object so that NoCopy creators can tell it apart.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = nullptr;
const CFAllocatorRef kCFAllocatorMalloc = nullptr;
const CFAllocatorRef kCFAllocatorNull = reinterpret_cast<CFAllocatorRef>(&cf::nullAllocator);
const CFNullRef kCFNull = reinterpret_cast<CFNullRef>(&cf::nullObject);

CFTypeID CFNullGetTypeID(void) { return cf::kTypeIDNull; }

CFTypeRef CFRetain(CFTypeRef ref) {
  if (!ref) {
    std::fprintf(stderr, "CFRetain() called with NULL\n");
    return nullptr;
  }
  asObject(ref)->retain();
  return ref;
}

void CFRelease(CFTypeRef ref) {
  if (!ref) {
    std::fprintf(stderr, "CFRelease() called with NULL\n");
    return;
  }
  if (asObject(ref)->release()) delete asObject(ref);
}

CFIndex CFGetRetainCount(CFTypeRef ref) { return ref ? asObject(ref)->retainCount() : 0; }

// NULL gives kTypeIDNotAType rather than an error, so CFBundleGetVersionNumber can test a missing
// dictionary value without a NULL check.
CFTypeID CFGetTypeID(CFTypeRef ref) { return ref ? asObject(ref)->typeID : cf::kTypeIDNotAType; }

// Two NULLs are equal, one NULL is not. The type IDs are compared first, so equals only ever
// receives an object of its own type ID.
Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const cf::Object* oa = asObject(a);
  const cf::Object* ob = asObject(b);
  if (oa->typeID != ob->typeID) return false;
  return oa->equals(*ob);
}

CFHashCode CFHash(CFTypeRef ref) { return ref ? asObject(ref)->hash() : 0; }

CFStringRef CFCopyDescription(CFTypeRef ref) {
  if (!ref) return nullptr;
  return cf::createStringFromUTF8(asObject(ref)->describe());
}

CFStringRef CFCopyTypeIDDescription(CFTypeID id) { return cf::createStringFromUTF8(cf::typeName(id)); }

CFAllocatorRef CFGetAllocator(CFTypeRef) { return kCFAllocatorDefault; }

// Unlike CFCopyDescription, which returns NULL for NULL, this prints "(null)".
void CFShow(CFTypeRef ref) {
  std::string text = ref ? asObject(ref)->describe() : std::string("(null)");
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // extern "C"
