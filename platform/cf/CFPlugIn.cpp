// Plug-ins: the process-wide registry of factories, the types they make and
// their instance counts.
//
// Process-wide state (this file), guarded by plugInMutex: the factories by
// UUID value, and the set of bundles whose information dictionary has been
// registered. A factory that has instances holds a reference to its plug-in,
// so that the plug-in (and its code) outlives the instances. No lock is held
// while a factory function runs, nor while a plug-in is released.
#include "platform/cf/CFPlugIn.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/CFArray.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"

namespace {

using UUIDKey = std::array<UInt8, 16>;
using UUIDRef = cf::Ref<const __CFUUID>;
using BundleRef = cf::Ref<struct __CFBundle>;

// Guards keyOf, which reads the bytes without checking the object's type.
bool isUUID(CFUUIDRef uuid) { return uuid && CFGetTypeID(uuid) == CFUUIDGetTypeID(); }

// Keys hold the 16 bytes rather than the pointer, so two UUID objects with the same value find the
// same factory. The argument must already have passed isUUID.
UUIDKey keyOf(CFUUIDRef uuid) {
  CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
  UUIDKey key;
  std::memcpy(key.data(), &bytes, key.size());
  return key;
}

std::string describeUUID(CFUUIDRef uuid) {
  cf::Ref<const __CFString> text = cf::Ref<const __CFString>::adopt(CFUUIDCreateString(nullptr, uuid));
  return text ? cf::stringToUTF8(text.get()) : std::string("(not a UUID)");
}

// A factory has either function set, or plugIn and functionName, from which the function is looked
// up when an instance is made. Owning plugIn all the time would keep every bundle with factories
// alive for good, so only live instances own it; plugInBundleWillBeFreed removes the entry before
// the plain pointer can dangle.
struct Factory {
  UUIDRef uuid;
  CFPlugInFactoryFunction function = nullptr;  // registered as a function
  std::string functionName;                    // or by name, in plugIn
  CFPlugInRef plugIn = nullptr;                // not owned, unless through keepAlive
  BundleRef keepAlive;                         // plugIn, held while instances > 0
  uint32_t instances = 0;
  bool active = true;                          // false once unregistered
  std::set<UUIDKey> types;
};

// Not recursive. The last release of a bundle ends in plugInBundleWillBeFreed, which takes this
// mutex, so such a release must not happen while it is held.
std::mutex plugInMutex;
// Allocated once and never destroyed, so a bundle freed during process exit still finds a usable
// table. Entries of a map do not move, but a pointer to one is good only while plugInMutex is
// held, since another thread may erase it.
std::map<UUIDKey, Factory>& factories() {
  static auto* table = new std::map<UUIDKey, Factory>();
  return *table;
}
// The pointers are not owned. Each is erased when its bundle is freed, otherwise a later bundle at
// the same address would pass for registered and its factories would be missing.
std::set<CFPlugInRef>& registeredPlugIns() {
  static auto* set = new std::set<CFPlugInRef>();
  return *set;
}

// An active factory, or NULL. Called with plugInMutex held.
Factory* activeFactory(CFUUIDRef uuid) {
  if (!isUUID(uuid)) return nullptr;
  auto it = factories().find(keyOf(uuid));
  return it != factories().end() && it->second.active ? &it->second : nullptr;
}

// Adds a factory; false when the UUID is taken. Called with plugInMutex held.
bool addFactory(CFUUIDRef uuid, CFPlugInFactoryFunction function, CFPlugInRef plugIn, std::string name) {
  // try_emplace leaves an existing entry untouched, so the first registration wins. An
  // unregistered factory that still has instances also occupies its UUID until the last of them is
  // removed.
  auto [it, inserted] = factories().try_emplace(keyOf(uuid));
  if (!inserted) {
    std::fprintf(stderr, "CFPlugIn: factory %s is already registered\n", describeUUID(uuid).c_str());
    return false;
  }
  Factory& factory = it->second;
  factory.uuid = UUIDRef::retain(uuid);
  factory.function = function;
  factory.plugIn = plugIn;
  factory.functionName = std::move(name);
  return true;
}

// Called with plugInMutex held. The factory may belong to any plug-in, but it must already be
// registered and active. Adding the same type twice changes nothing and still answers true.
bool addType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  Factory* factory = activeFactory(factoryUUID);
  if (!factory || !isUUID(typeUUID)) {
    std::fprintf(stderr, "CFPlugIn: cannot register a type for the unknown factory %s\n",
                 isUUID(factoryUUID) ? describeUUID(factoryUUID).c_str() : "(not a UUID)");
    return false;
  }
  factory->types.insert(keyOf(typeUUID));
  return true;
}

// The UUID a key string of the information dictionary names, or NULL with a
// line on standard error.
UUIDRef uuidFromKey(CFTypeRef key, const char* what) {
  UUIDRef uuid;
  // The cast alone proves nothing about a value from a dictionary; asString checks the real type
  // before the text is used.
  if (cf::asString(static_cast<CFStringRef>(key)))
    uuid = UUIDRef::adopt(CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(key)));
  if (!uuid) {
    std::string text = cf::asString(static_cast<CFStringRef>(key)) ? cf::stringToUTF8(static_cast<CFStringRef>(key))
                                                                    : std::string("(not a string)");
    std::fprintf(stderr, "CFPlugIn: skipping %s \"%s\": not a UUID\n", what, text.c_str());
  }
  return uuid;
}

// The keys and values of a dictionary, in its own order.
std::vector<std::pair<CFTypeRef, CFTypeRef>> entries(CFTypeRef dictionary) {
  // Stays empty for a missing value or one that is not a dictionary, so the callers' loops simply
  // do not run. The pointers are borrowed and last only as long as the dictionary keeps them.
  std::vector<std::pair<CFTypeRef, CFTypeRef>> result;
  if (!dictionary || CFGetTypeID(dictionary) != CFDictionaryGetTypeID()) return result;
  auto dict = static_cast<CFDictionaryRef>(dictionary);
  CFIndex count = CFDictionaryGetCount(dict);
  if (count <= 0) return result;
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  for (size_t i = 0; i < keys.size(); ++i) result.emplace_back(keys[i], values[i]);
  return result;
}

// Registers the factories and types the plug-in's information dictionary
// declares. Called with plugInMutex held.
void registerFromInfo(CFPlugInRef plugIn) {
  CFDictionaryRef info = CFBundleGetInfoDictionary(plugIn);
  // Factories come before types because addType refuses a factory that is not in the table yet.
  for (const auto& [key, value] : entries(CFDictionaryGetValue(info, kCFPlugInFactoriesKey))) {
    UUIDRef uuid = uuidFromKey(key, "factory");
    if (!uuid) continue;
    if (!cf::asString(static_cast<CFStringRef>(value))) {
      std::fprintf(stderr, "CFPlugIn: skipping factory %s: its function name is not a string\n",
                   describeUUID(uuid.get()).c_str());
      continue;
    }
    // Only the name is stored; CFPlugInInstanceCreate looks up the function when it is needed. If
    // the UUID is taken, addFactory prints a line and the loop goes on with the next entry.
    addFactory(uuid.get(), nullptr, plugIn, cf::stringToUTF8(static_cast<CFStringRef>(value)));
  }
  for (const auto& [key, value] : entries(CFDictionaryGetValue(info, kCFPlugInTypesKey))) {
    UUIDRef type = uuidFromKey(key, "plug-in type");
    if (!type) continue;
    if (!value || CFGetTypeID(value) != CFArrayGetTypeID()) {
      std::fprintf(stderr, "CFPlugIn: skipping type %s: its factories are not an array\n",
                   describeUUID(type.get()).c_str());
      continue;
    }
    auto array = static_cast<CFArrayRef>(value);
    // A bad element is skipped on its own: with two valid UUIDs around a malformed one, the type
    // is still added to both valid factories.
    for (CFIndex i = 0, n = CFArrayGetCount(array); i < n; ++i) {
      UUIDRef factory = uuidFromKey(CFArrayGetValueAtIndex(array, i), "factory of a type");
      if (factory) addType(factory.get(), type.get());
    }
  }
  // Has no effect on what was registered above; it only leads to a message when the value is true
  // or "YES".
  CFTypeRef dynamic = CFDictionaryGetValue(info, kCFPlugInDynamicRegistrationKey);
  if (dynamic && (dynamic == kCFBooleanTrue || CFEqual(dynamic, CFSTR("YES"))))
    std::fprintf(stderr, "CFPlugIn: dynamic registration is not supported; only the static one is used\n");
}

// The caller owns the array, which is empty when typeUUID is not a UUID. Results follow the byte
// order of the factory UUIDs, not the order of registration.
CFArrayRef factoriesFor(CFUUIDRef typeUUID, CFPlugInRef plugIn, bool anyPlugIn) {
  CFMutableArrayRef result = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (!result || !isUUID(typeUUID)) return result;
  const UUIDKey type = keyOf(typeUUID);
  std::lock_guard<std::mutex> guard(plugInMutex);
  for (const auto& [key, factory] : factories()) {
    // anyPlugIn is a separate flag because a NULL plugIn has a meaning of its own: it selects the
    // factories registered directly as functions. The array retains each UUID, so they remain
    // valid after the lock is released and the factory is gone.
    if (factory.active && factory.types.count(type) && (anyPlugIn || factory.plugIn == plugIn))
      CFArrayAppendValue(result, factory.uuid.get());
  }
  return result;
}

}  // namespace

namespace cf {

// Called by a bundle as it is freed: its factories go (none of them has
// instances, or they would hold the bundle).
void plugInBundleWillBeFreed(CFBundleRef bundle) {
  // Whoever releases the last reference to a bundle must not hold this mutex, or the thread would
  // wait for itself here.
  std::lock_guard<std::mutex> guard(plugInMutex);
  registeredPlugIns().erase(bundle);
  for (auto it = factories().begin(); it != factories().end();) {
    if (it->second.plugIn == bundle)
      it = factories().erase(it);
    else
      ++it;
  }
}

// Factories that were unregistered while they had instances count as well, because their code is
// still in use.
bool plugInHasLiveInstances(CFBundleRef bundle) {
  std::lock_guard<std::mutex> guard(plugInMutex);
  for (const auto& [key, factory] : factories())
    if (factory.plugIn == bundle && factory.instances > 0) return true;
  return false;
}

}  // namespace cf

extern "C" {

const CFStringRef kCFPlugInFactoriesKey = CFSTR("CFPlugInFactories");
const CFStringRef kCFPlugInTypesKey = CFSTR("CFPlugInTypes");
const CFStringRef kCFPlugInDynamicRegistrationKey = CFSTR("CFPlugInDynamicRegistration");

// A plug-in is the bundle object itself, so there is no type of its own.
CFTypeID CFPlugInGetTypeID(void) { return CFBundleGetTypeID(); }

CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL) {
  CFBundleRef bundle = CFBundleCreate(allocator, plugInURL);
  if (!bundle) return nullptr;
  std::lock_guard<std::mutex> guard(plugInMutex);
  // The insert succeeds once per bundle, so getting the same bundle again does not register its
  // factories twice. Both steps share one lock, so another thread cannot see the bundle marked as
  // registered before its factories are in the table.
  if (registeredPlugIns().insert(bundle).second) registerFromInfo(bundle);
  return bundle;
}

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) {
  return cf::isType(plugIn, cf::kTypeIDBundle) ? plugIn : nullptr;
}

CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID) { return factoriesFor(typeUUID, nullptr, true); }

CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
  return factoriesFor(typeUUID, plugIn, false);
}

// Works in two steps: under the lock it checks the request and copies what it needs, then it finds
// and runs the function without the lock, so that the function can call back into this registry.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  CFPlugInFactoryFunction function = nullptr;
  std::string name;
  BundleRef plugIn;  // held while the factory runs
  {
    std::lock_guard<std::mutex> guard(plugInMutex);
    Factory* factory = activeFactory(factoryUUID);
    if (!factory) {
      std::fprintf(stderr, "CFPlugInInstanceCreate: no factory %s\n",
                   isUUID(factoryUUID) ? describeUUID(factoryUUID).c_str() : "(not a UUID)");
      return nullptr;
    }
    if (!isUUID(typeUUID) || !factory->types.count(keyOf(typeUUID))) {
      std::fprintf(stderr, "CFPlugInInstanceCreate: factory %s does not make type %s\n",
                   describeUUID(factoryUUID).c_str(), isUUID(typeUUID) ? describeUUID(typeUUID).c_str() : "(not a UUID)");
      return nullptr;
    }
    // Copied, because the entry may be erased by another thread as soon as the lock is given up.
    function = factory->function;
    name = factory->functionName;
    plugIn = BundleRef::retain(factory->plugIn);
  }
  // No function means that the factory was registered by name. The symbol is looked up for each
  // instance and the result is not stored in the table.
  if (!function) {
    cf::Ref<const __CFString> symbol = cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(name));
    function = reinterpret_cast<CFPlugInFactoryFunction>(CFBundleGetFunctionPointerForName(plugIn.get(), symbol.get()));
    if (!function) {
      std::fprintf(stderr, "CFPlugInInstanceCreate: the plug-in of factory %s has no function %s\n",
                   describeUUID(factoryUUID).c_str(), name.c_str());
      return nullptr;
    }
  }
  // The instance count is not changed here; CFPlugInAddInstanceForFactory does that. The reference
  // in plugIn ends with this call, so afterwards only a counted instance makes the factory hold
  // its plug-in.
  return function(allocator, typeUUID);
}

Boolean CFPlugInRegisterFactoryFunction(CFUUIDRef factoryUUID, CFPlugInFactoryFunction func) {
  if (!isUUID(factoryUUID) || !func) return false;
  std::lock_guard<std::mutex> guard(plugInMutex);
  // With no plug-in recorded, instances of this factory keep no bundle alive.
  return addFactory(factoryUUID, func, nullptr, std::string());
}

Boolean CFPlugInRegisterFactoryFunctionByName(CFUUIDRef factoryUUID, CFPlugInRef plugIn, CFStringRef functionName) {
  if (!isUUID(factoryUUID) || !cf::isType(plugIn, cf::kTypeIDBundle) || !cf::asString(functionName)) return false;
  std::lock_guard<std::mutex> guard(plugInMutex);
  return addFactory(factoryUUID, nullptr, plugIn, cf::stringToUTF8(functionName));
}

Boolean CFPlugInUnregisterFactory(CFUUIDRef factoryUUID) {
  std::lock_guard<std::mutex> guard(plugInMutex);
  Factory* factory = activeFactory(factoryUUID);
  if (!factory) return false;
  // With instances left the entry must stay, since it holds the plug-in reference and the count.
  // Marked inactive, it is hidden from searches and new instances, and a second unregister answers
  // false.
  if (factory->instances > 0)
    factory->active = false;  // freed with its last instance
  else
    factories().erase(keyOf(factoryUUID));
  return true;
}

Boolean CFPlugInRegisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  std::lock_guard<std::mutex> guard(plugInMutex);
  return addType(factoryUUID, typeUUID);
}

Boolean CFPlugInUnregisterPlugInType(CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  if (!isUUID(typeUUID)) return false;
  std::lock_guard<std::mutex> guard(plugInMutex);
  Factory* factory = activeFactory(factoryUUID);
  // False also when the type was not registered for this factory. A factory whose last type is
  // removed stays registered.
  return factory && factory->types.erase(keyOf(typeUUID)) > 0;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
  if (!isUUID(factoryID)) return;
  std::lock_guard<std::mutex> guard(plugInMutex);
  // Searches the table directly instead of through activeFactory, so an unregistered factory that
  // still has instances can go on counting them.
  auto it = factories().find(keyOf(factoryID));
  if (it == factories().end()) {
    std::fprintf(stderr, "CFPlugInAddInstanceForFactory: no factory %s\n", describeUUID(factoryID).c_str());
    return;
  }
  Factory& factory = it->second;
  // Only the step from 0 to 1 takes a reference. Three instances share one, which is given back
  // when the third is removed.
  if (factory.instances++ == 0 && factory.plugIn) factory.keepAlive = BundleRef::retain(factory.plugIn);
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
  if (!isUUID(factoryID)) return;
  // Declared before the guard, so it is destroyed after it. Dropping the last reference frees the
  // bundle, which locks plugInMutex again.
  BundleRef release;  // released after the lock is given up
  std::lock_guard<std::mutex> guard(plugInMutex);
  auto it = factories().find(keyOf(factoryID));
  // The test for 0 also keeps the unsigned count from wrapping to 4294967295 on a removal without
  // a matching add.
  if (it == factories().end() || it->second.instances == 0) {
    std::fprintf(stderr, "CFPlugInRemoveInstanceForFactory: factory %s has no instance to remove\n",
                 describeUUID(factoryID).c_str());
    return;
  }
  Factory& factory = it->second;
  if (--factory.instances == 0) {
    // The reference is moved out before the entry may be erased; otherwise the erase would release
    // the plug-in while the lock is held.
    release = std::move(factory.keepAlive);
    if (!factory.active) factories().erase(it);
  }
}

}  // extern "C"
