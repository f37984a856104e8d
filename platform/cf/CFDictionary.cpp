// Dictionaries: a HashedTable of key-value pairs in insertion order.
#include "platform/cf/CFDictionary.h"

#include <string>
#include <vector>

#include "platform/cf/Callbacks.h"

// Implements dictionaries as a thin layer over a hashed table that holds the pairs and the
// callbacks for retaining, comparing and describing them. Each C function first resolves its
// handle, with asDictionary for reading or asMutableDictionary for changes, and does nothing or
// returns an empty result when that yields NULL. Adding, setting and replacing share storePair and
// differ only in the store mode; both copying calls share copyDictionary. CFDictionaryCreate fills
// the table directly, since its result is immutable and the mutable route would refuse it.
struct __CFDictionary final : cf::Object {
  __CFDictionary(cf::ElementCallbacks keys, cf::ElementCallbacks values, bool isMutable, CFIndex maxCount)
      : cf::Object(cf::kTypeIDDictionary), table(keys, values, false), mutable_(isMutable), capacity(maxCount) {}

  // Order plays no part: with equal counts and distinct keys, finding each key of this dictionary
  // in the other with the same value proves both hold the same pairs. Keys are looked up with the
  // other's callbacks, values compared with this one's.
  bool equals(const cf::Object& other) const override {
    const auto& o = static_cast<const __CFDictionary&>(other);
    if (o.table.count() != table.count()) return false;
    for (const auto& e : table.entries()) {
      const cf::HashedTable::Entry* match = o.table.find(e.key);
      if (!match || !table.valueCallbacks.same(e.value, match->value)) return false;
    }
    return true;
  }
  // The count does not depend on insertion order or on callbacks, so equal dictionaries hash
  // alike. Dictionaries of the same size all collide and are left to equals. Anything finer must
  // keep both properties.
  CFHashCode hash() const override { return static_cast<CFHashCode>(table.count()); }
  std::string describe() const override {
    if (table.count() == 0) return "{}";
    std::string out = "{\n";
    for (const auto& e : table.entries()) {
      // Key and value are described through their own callbacks, so a dictionary nested as a value
      // produces several lines, which appendNested has to fit into this one.
      cf::appendNested(out, table.keyCallbacks.describeValue(e.key) + " = " + table.valueCallbacks.describeValue(e.value));
      out += ";\n";
    }
    return out + "}";
  }

  cf::HashedTable table;
  // Fixed at creation: a dictionary cannot be switched between the two kinds, only copied into the
  // other.
  const bool mutable_;
  const CFIndex capacity;  // 0: unlimited
};

namespace {

using Store = cf::HashedTable::Store;

const __CFDictionary* asDictionary(CFDictionaryRef d, const char* function) {
  return cf::typed<const __CFDictionary>(d, cf::kTypeIDDictionary, function);
}

__CFDictionary* asMutableDictionary(CFMutableDictionaryRef d, const char* function) {
  return cf::typedMutable<__CFDictionary>(d, cf::kTypeIDDictionary, function);
}

__CFDictionary* makeDictionary(cf::ElementCallbacks keys, cf::ElementCallbacks values, bool isMutable,
                               CFIndex capacity) {
  return new __CFDictionary(keys, values, isMutable, capacity);
}

// The capacity goes along with each store, because the table itself does not know the limit of the
// dictionary that owns it. The function name is passed so that a refusal names the call the user
// made.
void storePair(CFMutableDictionaryRef theDict, const void* key, const void* value, Store how, const char* function) {
  if (__CFDictionary* d = asMutableDictionary(theDict, function)) d->table.store(key, value, how, d->capacity, function);
}

__CFDictionary* copyDictionary(const __CFDictionary* d, bool isMutable, CFIndex capacity, const char* function) {
  // Checked before the copy is allocated, so a capacity too small for the source's pairs returns
  // NULL with nothing to free.
  if (!cf::capacityHolds(capacity, d->table.count(), function)) return nullptr;
  // The copy takes over the source's callbacks, so its keys and values are retained, compared and
  // released by the same rules.
  __CFDictionary* copy = makeDictionary(d->table.keyCallbacks, d->table.valueCallbacks, isMutable, capacity);
  copy->table.addAll(d->table);
  return copy;
}

}  // namespace

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, cf::typeRetain, cf::typeRelease,
                                                                CFCopyDescription, CFEqual, CFHash};
// Differs from the set above only in retain. The release stays the ordinary one, which gives back
// the copy that retain made.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0, cf::copyStringRetain, cf::typeRelease,
                                                                      CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, cf::typeRetain, cf::typeRelease,
                                                                    CFCopyDescription, CFEqual};

CFTypeID CFDictionaryGetTypeID(void) { return cf::kTypeIDDictionary; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  // NULL arrays are fine for a count of 0, which makes an empty dictionary.
  if (numValues < 0 || (numValues > 0 && (!keys || !values))) {
    cf::refuse("CFDictionaryCreate", "no keys or values for a count of " + std::to_string(numValues));
    return nullptr;
  }
  cf::ElementCallbacks keyCB = cf::ElementCallbacks::from(keyCallBacks);
  cf::ElementCallbacks valueCB = cf::ElementCallbacks::from(valueCallBacks);
  // The pairs are checked in a pass of their own, so one bad key or value refuses the whole call
  // before anything has been created or retained.
  for (CFIndex i = 0; i < numValues; ++i)
    if (!cf::acceptsValue(keyCB, keys[i], "CFDictionaryCreate") ||
        !cf::acceptsValue(valueCB, values[i], "CFDictionaryCreate"))
      return nullptr;
  __CFDictionary* d = makeDictionary(keyCB, valueCB, false, 0);
  // Store::Always makes a later pair overwrite the value of an earlier one with the same key, so
  // the count can end up below numValues.
  for (CFIndex i = 0; i < numValues; ++i) d->table.store(keys[i], values[i], Store::Always, 0, "CFDictionaryCreate");
  return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryCreateCopy");
  // The pairs are copied into a new table even when the source is immutable too, so the result is
  // a separate object.
  return d ? copyDictionary(d, false, 0, "CFDictionaryCreateCopy") : nullptr;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  // Refused here because makeDictionary does not check the capacity; the copying call has it
  // checked in copyDictionary.
  if (capacity < 0) {
    cf::refuse("CFDictionaryCreateMutable", "negative capacity");
    return nullptr;
  }
  return makeDictionary(cf::ElementCallbacks::from(keyCallBacks), cf::ElementCallbacks::from(valueCallBacks), true,
                        capacity);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDictionaryRef theDict) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryCreateMutableCopy");
  return d ? copyDictionary(d, true, capacity, "CFDictionaryCreateMutableCopy") : nullptr;
}

Boolean PlatformDictionaryIsMutable(CFTypeRef ref) {
  // The type test must come first, as the cast is valid only for a dictionary. Unlike
  // asMutableDictionary, this asks without reporting a refusal.
  return cf::isType(ref, cf::kTypeIDDictionary) && static_cast<const __CFDictionary*>(ref)->mutable_;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryGetCount");
  return d ? d->table.count() : 0;
}

CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key) {
  // Keys are unique, so the count is 0 or 1.
  return CFDictionaryContainsKey(theDict, key) ? 1 : 0;
}

// Walks through all pairs, as values are not hashed; equality is decided by the value callbacks,
// or by pointer when there are none.
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryGetCountOfValue");
  if (!d) return 0;
  CFIndex n = 0;
  for (const auto& e : d->table.entries())
    if (d->table.valueCallbacks.same(e.value, value)) ++n;
  return n;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryContainsKey");
  return d && d->table.find(key);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) {
  // Counts to the end even if the first pair matches, so the cost grows with the size of the
  // dictionary.
  return CFDictionaryGetCountOfValue(theDict, value) > 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  // The lookup leaves value alone when the key is absent, so this start value is what the caller
  // then gets. A key stored with a NULL value would look the same; CFDictionaryGetValueIfPresent
  // tells the two apart.
  const void* value = nullptr;
  CFDictionaryGetValueIfPresent(theDict, key, &value);
  return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryGetValueIfPresent");
  const cf::HashedTable::Entry* e = d ? d->table.find(key) : nullptr;
  if (!e) return false;
  // No reference is taken for the caller, who must retain the value to keep it beyond its stay in
  // the dictionary. Passing NULL for value just tests for the key.
  if (value) *value = e->value;
  return true;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryGetKeysAndValues");
  if (!d) return;
  for (const auto& e : d->table.entries()) {
    // Both pointers advance once per pair, so the same index in the two arrays belongs to one
    // pair. No length is passed in, so arrays that are too short would be overrun.
    if (keys) *keys++ = e.key;
    if (values) *values++ = e.value;
  }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context) {
  const __CFDictionary* d = asDictionary(theDict, "CFDictionaryApplyFunction");
  if (!d) return;
  if (!applier) {
    cf::refuse("CFDictionaryApplyFunction", "NULL applier");
    return;
  }
  // Runs over a snapshot instead of the live entries, so an applier that adds or removes pairs
  // does not disturb the loop; pairs it adds are not visited.
  for (const auto& e : d->table.snapshot()) applier(e.key, e.value, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  storePair(theDict, key, value, Store::IfAbsent, "CFDictionaryAddValue");
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  storePair(theDict, key, value, Store::Always, "CFDictionarySetValue");
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  // With IfPresent an absent key changes nothing, so this call cannot make the dictionary grow.
  storePair(theDict, key, value, Store::IfPresent, "CFDictionaryReplaceValue");
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  if (__CFDictionary* d = asMutableDictionary(theDict, "CFDictionaryRemoveValue")) d->table.remove(key);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  if (__CFDictionary* d = asMutableDictionary(theDict, "CFDictionaryRemoveAllValues")) d->table.clear();
}

}  // extern "C"
