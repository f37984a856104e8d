// The dynamic store: answers of system facts through the replaceable
// provider (system/Provider.h).
//
// Process-wide state owned here: the current provider and its mutex.
#include "platform/system.h"

#include "platform/cf.h"
#include "platform/cf/Object.h"
#include "platform/system/Provider.h"

#include <mutex>

namespace platform_system {
namespace {

// The mutex guards provider. A null provider means none has been chosen yet, and factsProvider()
// fills it in.
struct ProviderSlot {
  std::mutex mutex;
  std::shared_ptr<FactsProvider> provider;
};

// Built on first call, so the slot is usable even from another file's static initializers.
ProviderSlot& slot() {
  static ProviderSlot s;
  return s;
}

}  // namespace

// Passing null drops the current provider, and the next factsProvider() call makes the real one
// again. A query already running keeps the old provider alive through its own shared_ptr.
void setFactsProvider(std::shared_ptr<FactsProvider> provider) {
  std::lock_guard<std::mutex> lock(slot().mutex);
  slot().provider = std::move(provider);
}

// The real provider is made lazily, under the lock, so two first callers cannot each make one. The
// caller gets its own shared_ptr, so its queries run after the lock is released.
std::shared_ptr<FactsProvider> factsProvider() {
  std::lock_guard<std::mutex> lock(slot().mutex);
  if (!slot().provider) slot().provider = makeRealFactsProvider();
  return slot().provider;
}

}  // namespace platform_system

namespace {

CFTypeID storeTypeID() {
  static const CFTypeID id = cf::registerType("SCDynamicStore");
  return id;
}

// Strings and dictionaries made from UTF-8.
cf::Ref<> makeString(const std::string& utf8) { return cf::Ref<>::adopt(cf::createStringFromUTF8(utf8)); }

// The type callbacks make the dictionary retain key and value, so callers may drop their own
// references as soon as this returns.
CFDictionaryRef dictionaryWith(CFStringRef key, CFTypeRef value) {
  const void* keys[] = {key};
  const void* values[] = {value};
  return CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}

}  // namespace

struct __SCDynamicStore final : cf::Object {
  // Copies the name, so later changes to a mutable string passed in do not reach the session.
  explicit __SCDynamicStore(CFStringRef n) : cf::Object(storeTypeID()), name(cf::Ref<>::adopt(CFStringCreateCopy(nullptr, n))) {}
  std::string describe() const override {
    return "<SCDynamicStore " + cf::stringToUTF8(static_cast<CFStringRef>(name.get())) + ">";
  }
  cf::Ref<> name;
};

extern "C" {

SCDynamicStoreRef SCDynamicStoreCreate(CFAllocatorRef, CFStringRef name, SCDynamicStoreCallBack callout,
                                       SCDynamicStoreContext* context) {
  if (!name || CFGetTypeID(name) != CFStringGetTypeID() || callout || context) return nullptr;
  return new __SCDynamicStore(name);
}

CFStringRef SCDynamicStoreCopyConsoleUser(SCDynamicStoreRef, uid_t* uid, gid_t* gid) {
  std::optional<platform_system::ConsoleUser> user = platform_system::factsProvider()->consoleUser();
  // An empty name counts as no user. This return comes before the outputs are written, so uid and
  // gid stay untouched when the answer is NULL.
  if (!user || user->name.empty()) return nullptr;
  if (uid) *uid = user->uid;
  if (gid) *gid = user->gid;
  return cf::createStringFromUTF8(user->name);
}

CFStringRef SCDynamicStoreCopyComputerName(SCDynamicStoreRef, CFStringEncoding* nameEncoding) {
  std::optional<std::string> name = platform_system::factsProvider()->computerName();
  if (!name || name->empty()) return nullptr;
  if (nameEncoding) *nameEncoding = kCFStringEncodingUTF8;
  return cf::createStringFromUTF8(*name);
}

CFPropertyListRef SCDynamicStoreCopyValue(SCDynamicStoreRef, CFStringRef key) {
  if (!key || CFGetTypeID(key) != CFStringGetTypeID()) return nullptr;
  const std::string k = cf::stringToUTF8(key);
  const std::string global = "State:/Network/Global/IPv4";
  const std::string prefix = "State:/Network/Interface/", suffix = "/IPv4";
  // Fetched once, so the whole answer comes from one provider even if another is installed
  // meanwhile.
  auto provider = platform_system::factsProvider();
  if (k == global) {
    std::optional<std::string> primary = provider->primaryInterface();
    if (!primary || primary->empty()) return nullptr;
    cf::Ref<> name = makeString(*primary);
    return dictionaryWith(kSCDynamicStorePropNetPrimaryInterface, name.get());
  }
  // The strict size test leaves at least one character for the interface name and stops prefix and
  // suffix from overlapping. For "State:/Network/Interface/eth0/IPv4", 34 characters, it drops 25
  // in front and 5 behind, leaving "eth0".
  if (k.size() > prefix.size() + suffix.size() && k.compare(0, prefix.size(), prefix) == 0 &&
      k.compare(k.size() - suffix.size(), suffix.size(), suffix) == 0) {
    std::string iface = k.substr(prefix.size(), k.size() - prefix.size() - suffix.size());
    // A slash here means extra path components, as in "eth0/x", which is not an interface key.
    if (iface.find('/') != std::string::npos) return nullptr;
    std::optional<std::vector<std::string>> addresses = provider->ipv4Addresses(iface);
    // No value means NULL, while an empty list goes on to give a dictionary with an empty array.
    if (!addresses) return nullptr;
    cf::Ref<> array = cf::Ref<>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const std::string& a : *addresses) {
      cf::Ref<> s = makeString(a);
      // The array retains the string, so it outlives s, which releases its reference at the end of
      // each pass.
      CFArrayAppendValue(static_cast<CFMutableArrayRef>(const_cast<void*>(array.get())), s.get());
    }
    return dictionaryWith(kSCPropNetIPv4Addresses, array.get());
  }
  return nullptr;
}

CFStringRef SCDynamicStoreKeyCreateNetworkGlobalEntity(CFAllocatorRef allocator, CFStringRef domain,
                                                       CFStringRef entity) {
  if (!domain || !entity) return nullptr;
  return CFStringCreateWithFormat(allocator, nullptr, CFSTR("%@/Network/Global/%@"), domain, entity);
}

CFStringRef SCDynamicStoreKeyCreateNetworkInterfaceEntity(CFAllocatorRef allocator, CFStringRef domain,
                                                          CFStringRef ifname, CFStringRef entity) {
  if (!domain || !ifname || !entity) return nullptr;
  // "State:", "eth0" and "IPv4" give "State:/Network/Interface/eth0/IPv4", the form
  // SCDynamicStoreCopyValue takes apart. The domain brings its own colon; the slash after it comes
  // from the format.
  return CFStringCreateWithFormat(allocator, nullptr, CFSTR("%@/Network/Interface/%@/%@"), domain, ifname, entity);
}

}  // extern "C"
