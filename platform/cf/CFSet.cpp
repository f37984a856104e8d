// Sets: a HashedTable whose keys are the values, in insertion order.
#include "platform/cf/CFSet.h"

#include <string>

#include "platform/cf/Callbacks.h"

// Implements sets on cf::HashedTable by storing each value as an entry's key, with a null pointer
// in the value slot. The public functions first turn the reference they get into a __CFSet through
// asSet or asMutableSet, return early or with an empty answer when that yields null, and otherwise
// act on its table. Additions meet in storeValue, which hands the table a Store mode and the set's
// capacity. Both copy functions meet in copySet, and the membership queries in
// CFSetGetValueIfPresent.
struct __CFSet final : cf::Object {
  __CFSet(cf::ElementCallbacks callbacks, bool isMutable, CFIndex maxCount)
      : cf::Object(cf::kTypeIDSet), table(callbacks, cf::ElementCallbacks{}, true), mutable_(isMutable), capacity(maxCount) {}

  // Equal counts and one-way containment are enough, because the values in a set are distinct.
  // Lookups use the other set's callbacks, and order plays no part. The cast relies on the caller
  // having matched the types.
  bool equals(const cf::Object& other) const override {
    const auto& o = static_cast<const __CFSet&>(other);
    if (o.table.count() != table.count()) return false;
    for (const auto& e : table.entries())
      if (!o.table.find(e.key)) return false;
    return true;
  }
  // Equal sets may hold their values in different orders, so the hash uses only the count, which
  // order can't change. All sets of three values therefore hash to 3, and a mutable set's hash
  // changes as it grows or shrinks.
  CFHashCode hash() const override { return static_cast<CFHashCode>(table.count()); }
  std::string describe() const override {
    if (table.count() == 0) return "{()}";
    std::string out = "{(\n";
    // Counts down so that the last entry gets no comma: with three entries left becomes 2, 1 and
    // 0.
    CFIndex left = table.count();
    for (const auto& e : table.entries()) {
      cf::appendNested(out, table.keyCallbacks.describeValue(e.key));
      out += --left ? ",\n" : "\n";
    }
    return out + ")}";
  }

  cf::HashedTable table;  // values are the keys
  const bool mutable_;
  const CFIndex capacity;  // 0: unlimited
};

namespace {

using Store = cf::HashedTable::Store;

const __CFSet* asSet(CFSetRef s, const char* function) { return cf::typed<const __CFSet>(s, cf::kTypeIDSet, function); }

__CFSet* asMutableSet(CFMutableSetRef s, const char* function) {
  return cf::typedMutable<__CFSet>(s, cf::kTypeIDSet, function);
}

void storeValue(CFMutableSetRef theSet, const void* value, Store how, const char* function) {
  if (__CFSet* s = asMutableSet(theSet, function)) s->table.store(value, nullptr, how, s->capacity, function);
}

__CFSet* copySet(const __CFSet* s, bool isMutable, CFIndex capacity, const char* function) {
  // Checked before anything is allocated, so a capacity too small for the source's values gives
  // null and leaves nothing to release.
  if (!cf::capacityHolds(capacity, s->table.count(), function)) return nullptr;
  // The copy takes over the source's callbacks, so both sets agree on which values are equal.
  __CFSet* copy = new __CFSet(s->table.keyCallbacks, isMutable, capacity);
  copy->table.addAll(s->table);
  return copy;
}

}  // namespace

extern "C" {

const CFSetCallBacks kCFTypeSetCallBacks = {0, cf::typeRetain, cf::typeRelease, CFCopyDescription, CFEqual, CFHash};
const CFSetCallBacks kCFCopyStringSetCallBacks = {0, cf::copyStringRetain, cf::typeRelease, CFCopyDescription,
                                                  CFEqual, CFHash};

CFTypeID CFSetGetTypeID(void) { return cf::kTypeIDSet; }

CFSetRef CFSetCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFSetCallBacks* callBacks) {
  if (numValues < 0 || (numValues > 0 && !values)) {
    cf::refuse("CFSetCreate", "no values for a count of " + std::to_string(numValues));
    return nullptr;
  }
  cf::ElementCallbacks cb = cf::ElementCallbacks::from(callBacks);
  // Every value is checked before the set exists, so one refused value fails the whole call with
  // nothing to undo.
  for (CFIndex i = 0; i < numValues; ++i)
    if (!cf::acceptsValue(cb, values[i], "CFSetCreate")) return nullptr;
  __CFSet* s = new __CFSet(cb, false, 0);
  // Values equal to an earlier one are skipped, so the count can be below numValues: a, b, a gives
  // 2.
  for (CFIndex i = 0; i < numValues; ++i) s->table.store(values[i], nullptr, Store::IfAbsent, 0, "CFSetCreate");
  return s;
}

CFSetRef CFSetCreateCopy(CFAllocatorRef, CFSetRef theSet) {
  const __CFSet* s = asSet(theSet, "CFSetCreateCopy");
  return s ? copySet(s, false, 0, "CFSetCreateCopy") : nullptr;
}

CFMutableSetRef CFSetCreateMutable(CFAllocatorRef, CFIndex capacity, const CFSetCallBacks* callBacks) {
  if (capacity < 0) {
    cf::refuse("CFSetCreateMutable", "negative capacity");
    return nullptr;
  }
  return new __CFSet(cf::ElementCallbacks::from(callBacks), true, capacity);
}

CFMutableSetRef CFSetCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFSetRef theSet) {
  const __CFSet* s = asSet(theSet, "CFSetCreateMutableCopy");
  return s ? copySet(s, true, capacity, "CFSetCreateMutableCopy") : nullptr;
}

CFIndex CFSetGetCount(CFSetRef theSet) {
  const __CFSet* s = asSet(theSet, "CFSetGetCount");
  return s ? s->table.count() : 0;
}

CFIndex CFSetGetCountOfValue(CFSetRef theSet, const void* value) { return CFSetContainsValue(theSet, value) ? 1 : 0; }

Boolean CFSetContainsValue(CFSetRef theSet, const void* value) {
  return CFSetGetValueIfPresent(theSet, value, nullptr);
}

const void* CFSetGetValue(CFSetRef theSet, const void* value) {
  const void* stored = nullptr;
  CFSetGetValueIfPresent(theSet, value, &stored);
  return stored;
}

Boolean CFSetGetValueIfPresent(CFSetRef theSet, const void* candidate, const void** value) {
  const __CFSet* s = asSet(theSet, "CFSetGetValueIfPresent");
  const cf::HashedTable::Entry* e = s ? s->table.find(candidate) : nullptr;
  if (!e) return false;
  // Hands out the stored pointer, which may differ from an equal candidate, and takes no reference
  // for the caller.
  if (value) *value = e->key;
  return true;
}

void CFSetGetValues(CFSetRef theSet, const void** values) {
  const __CFSet* s = asSet(theSet, "CFSetGetValues");
  if (!s || !values) return;
  for (const auto& e : s->table.entries()) *values++ = e.key;
}

void CFSetApplyFunction(CFSetRef theSet, CFSetApplierFunction applier, void* context) {
  const __CFSet* s = asSet(theSet, "CFSetApplyFunction");
  if (!s) return;
  if (!applier) {
    cf::refuse("CFSetApplyFunction", "NULL applier");
    return;
  }
  // Walks a snapshot rather than the live entries, so the applier can add or remove values without
  // disturbing the loop.
  for (const auto& e : s->table.snapshot()) applier(e.key, context);
}

void CFSetAddValue(CFMutableSetRef theSet, const void* value) {
  storeValue(theSet, value, Store::IfAbsent, "CFSetAddValue");
}

void CFSetReplaceValue(CFMutableSetRef theSet, const void* value) {
  storeValue(theSet, value, Store::IfPresent, "CFSetReplaceValue");
}

void CFSetSetValue(CFMutableSetRef theSet, const void* value) {
  storeValue(theSet, value, Store::Always, "CFSetSetValue");
}

void CFSetRemoveValue(CFMutableSetRef theSet, const void* value) {
  if (__CFSet* s = asMutableSet(theSet, "CFSetRemoveValue")) s->table.remove(value);
}

void CFSetRemoveAllValues(CFMutableSetRef theSet) {
  if (__CFSet* s = asMutableSet(theSet, "CFSetRemoveAllValues")) s->table.clear();
}

}  // extern "C"
