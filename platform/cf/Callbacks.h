// Internal to the platform library: what the value types (arrays,
// dictionaries, sets, data, numbers, dates) share.
//
// - ElementCallbacks: the element behaviour of a collection, gathered from
//   any of the public callbacks records (CFArrayCallBacks,
//   CFDictionaryKeyCallBacks, ...). NULL callbacks mean no retain or release,
//   pointer identity and pointer hashing.
// - HashedTable: the storage of dictionaries and sets: entries in insertion
//   order, found through the key callbacks' hash and equal.
// - refuse(), checkRange(), typed(), typedMutable(): argument checks that
//   refuse with a line on standard error.
// - compareDoubles(), hashDouble(), hashBytes(), mixHash(): ordering and
//   hashing.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cf/CFString.h"
#include "platform/cf/Object.h"

namespace cf {

// Writes "function(): what" to standard error; the caller then refuses the
// call.
inline void refuse(const char* function, const std::string& what) {
  std::fprintf(stderr, "%s(): %s\n", function, what.c_str());
}

// True when range lies inside [0, count).
inline bool rangeInside(CFRange range, CFIndex count) {
  return range.location >= 0 && range.length >= 0 &&
         static_cast<int64_t>(range.location) + range.length <= count;
}

// Refuses a range outside [0, count) of the named object (e.g. "the array").
inline bool checkRange(CFRange range, CFIndex count, const char* what, const char* function) {
  if (rangeInside(range, count)) return true;
  refuse(function, "range {" + std::to_string(range.location) + ", " + std::to_string(range.length) + "} outside " +
                       what + " of " + std::to_string(count));
  return false;
}

// The object as a T when it has the given type; anything else is refused.
template <typename T>
T* typed(const void* ref, CFTypeID type, const char* function) {
  if (isType(ref, type)) return const_cast<T*>(static_cast<const T*>(asObject(ref)));
  refuse(function, std::string("not a ") + typeName(type));
  return nullptr;
}

// As typed(), also refusing an immutable object (T has a mutable_ flag).
template <typename T>
T* typedMutable(const void* ref, CFTypeID type, const char* function) {
  T* obj = typed<T>(ref, type, function);
  if (obj && !obj->mutable_) {
    refuse(function, std::string("immutable ") + typeName(type));
    return nullptr;
  }
  return obj;
}

// FNV-1a over a byte run.
inline CFHashCode hashBytes(const UInt8* bytes, size_t length) {
  uint64_t h = 1469598103934665603ULL;
  for (size_t i = 0; i < length; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ULL;
  }
  return static_cast<CFHashCode>(h);
}

// A total order on doubles: NaN equals NaN and follows every other value;
// -0.0 equals 0.0.
inline CFComparisonResult compareDoubles(double a, double b) {
  bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA || nanB) return nanA == nanB ? kCFCompareEqualTo : (nanA ? kCFCompareGreaterThan : kCFCompareLessThan);
  if (a < b) return kCFCompareLessThan;
  if (a > b) return kCFCompareGreaterThan;
  return kCFCompareEqualTo;
}

// Mixes a 64-bit value into a hash code.
inline CFHashCode mixHash(uint64_t v) {
  v ^= v >> 33;
  v *= 0xff51afd7ed558ccdULL;
  v ^= v >> 33;
  return static_cast<CFHashCode>(v);
}

// Hashes a double so that values equal under compareDoubles hash equal.
inline CFHashCode hashDouble(double d) {
  if (std::isnan(d)) return mixHash(0x7ff8000000000000ULL);
  if (d == 0) d = 0;  // -0.0
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return mixHash(bits);
}

// The retain and release of the CF callbacks records.
inline const void* typeRetain(CFAllocatorRef, const void* value) { return CFRetain(value); }
inline void typeRelease(CFAllocatorRef, const void* value) { CFRelease(value); }
// Strings are copied (a mutable string changed later leaves the collection
// unchanged); other objects are retained.
inline const void* copyStringRetain(CFAllocatorRef, const void* value) {
  if (isType(value, kTypeIDString)) return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
  return CFRetain(value);
}

struct ElementCallbacks {
  const void* (*retain)(CFAllocatorRef, const void*) = nullptr;
  void (*release)(CFAllocatorRef, const void*) = nullptr;
  CFStringRef (*copyDescription)(const void*) = nullptr;
  Boolean (*equal)(const void*, const void*) = nullptr;
  CFHashCode (*hash)(const void*) = nullptr;

  // From any of the public records; NULL gives the NULL callbacks.
  template <typename Record>
  static ElementCallbacks from(const Record* record) {
    ElementCallbacks e;
    if (!record) return e;
    e.retain = record->retain;
    e.release = record->release;
    e.copyDescription = record->copyDescription;
    e.equal = record->equal;
    if constexpr (requires { record->hash; }) e.hash = record->hash;
    return e;
  }

  // The CF callbacks hold objects, so NULL is no value for them.
  bool holdsObjects() const { return retain == typeRetain || retain == copyStringRetain; }
  // Returns the value to store.
  const void* retainValue(const void* value) const { return retain ? retain(nullptr, value) : value; }
  void releaseValue(const void* value) const {
    if (release) release(nullptr, value);
  }
  bool same(const void* a, const void* b) const { return a == b || (equal && equal(a, b)); }
  CFHashCode hashOf(const void* value) const {
    return hash ? hash(value) : mixHash(reinterpret_cast<uintptr_t>(value));
  }
  // The element's description: an object's describe() for the CF callbacks,
  // else the copyDescription result, else its address.
  std::string describeValue(const void* value) const {
    if (!value) return "(null)";
    if (copyDescription == CFCopyDescription) return asObject(value)->describe();
    if (copyDescription) {
      if (CFStringRef text = copyDescription(value)) {
        std::string utf8 = stringToUTF8(text);
        CFRelease(text);
        return utf8;
      }
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "<%p>", value);
    return buf;
  }
};

// Refuses (with a line naming the function) a NULL value for callbacks that
// hold objects.
inline bool acceptsValue(const ElementCallbacks& callbacks, const void* value, const char* function) {
  if (!value && callbacks.holdsObjects()) {
    refuse(function, "NULL is not an object");
    return false;
  }
  return true;
}

// Appends one element's description to a collection's, indenting the lines
// of nested collections by one level.
inline void appendNested(std::string& out, const std::string& description) {
  out += "    ";
  for (char c : description) {
    out += c;
    if (c == '\n') out += "    ";
  }
}

// Refuses a capacity (0: unlimited) too small for count values.
inline bool capacityHolds(CFIndex capacity, CFIndex count, const char* function) {
  if (capacity >= 0 && (capacity == 0 || capacity >= count)) return true;
  refuse(function, "capacity " + std::to_string(capacity) + " cannot hold " + std::to_string(count) + " values");
  return false;
}

// The entries of a dictionary or set. A set keeps its values as keys and
// leaves value NULL. Every stored key and value is retained through the
// callbacks and released when it leaves the table.
class HashedTable {
 public:
  struct Entry {
    const void* key;
    const void* value;
    CFHashCode hash;
  };

  // keysOnly: a set, whose values are the keys.
  HashedTable(ElementCallbacks keys, ElementCallbacks values, bool setOfKeys)
      : keyCallbacks(keys), valueCallbacks(values), keysOnly(setOfKeys) {}
  HashedTable(const HashedTable&) = delete;
  HashedTable& operator=(const HashedTable&) = delete;
  ~HashedTable() { clear(); }

  CFIndex count() const { return static_cast<CFIndex>(entries_.size()); }

  // The entry whose key equals key, or NULL.
  const Entry* find(const void* key) const {
    auto found = locate(key, keyCallbacks.hashOf(key));
    return found == index_.end() ? nullptr : &*found->second;
  }

  // Stores a new pair; the key must be absent.
  void add(const void* key, const void* value) {
    CFHashCode h = keyCallbacks.hashOf(key);
    const void* storedKey = keyCallbacks.retainValue(key);
    const void* storedValue = valueCallbacks.retainValue(value);
    entries_.push_back(Entry{storedKey, storedValue, h});
    index_.emplace(h, std::prev(entries_.end()));
  }

  // Replaces the value of a stored entry: the new value is retained before
  // the old one is released, so a value replacing itself survives.
  void replaceValue(const Entry& entry, const void* value) {
    Entry& e = mutableEntry(entry);
    const void* old = e.value;
    e.value = valueCallbacks.retainValue(value);
    valueCallbacks.releaseValue(old);
  }

  // Replaces the key of a stored entry with an equal one (sets), retaining
  // the new key before releasing the old.
  void replaceKey(const Entry& entry, const void* key) {
    Entry& e = mutableEntry(entry);
    const void* old = e.key;
    CFHashCode h = keyCallbacks.hashOf(key);
    e.key = keyCallbacks.retainValue(key);
    if (h != e.hash) {
      auto indexed = indexOf(e);
      auto position = indexed->second;
      index_.erase(indexed);
      e.hash = h;
      index_.emplace(h, position);
    }
    keyCallbacks.releaseValue(old);
  }

  // How store() treats a key already present.
  enum class Store { IfAbsent, Always, IfPresent };

  // Stores a pair (a set's value as key, with value NULL) as how says,
  // refusing NULL objects and growth beyond capacity (0: unlimited). A
  // present key keeps its position; a dictionary takes the new value, a set
  // (keysOnly) the new equal value.
  void store(const void* key, const void* value, Store how, CFIndex capacity, const char* function) {
    if (!acceptsValue(keyCallbacks, key, function) || !acceptsValue(valueCallbacks, value, function)) return;
    if (const Entry* e = find(key)) {
      if (how == Store::IfAbsent) return;
      if (keysOnly)
        replaceKey(*e, key);
      else
        replaceValue(*e, value);
      return;
    }
    if (how == Store::IfPresent) return;
    if (capacity != 0 && count() >= capacity) {
      refuse(function, "full at its capacity of " + std::to_string(capacity));
      return;
    }
    add(key, value);
  }

  // Adds every entry of other, which holds no key of this table.
  void addAll(const HashedTable& other) {
    for (const Entry& e : other.entries_) add(e.key, e.value);
  }

  // Removes the pair whose key equals key; false when there is none.
  bool remove(const void* key) {
    auto found = locate(key, keyCallbacks.hashOf(key));
    if (found == index_.end()) return false;
    auto entry = found->second;
    index_.erase(found);
    Entry gone = *entry;
    entries_.erase(entry);
    // Released only once the table no longer refers to them.
    keyCallbacks.releaseValue(gone.key);
    valueCallbacks.releaseValue(gone.value);
    return true;
  }

  void clear() {
    std::list<Entry> gone;
    gone.swap(entries_);
    index_.clear();
    for (const Entry& e : gone) {
      keyCallbacks.releaseValue(e.key);
      valueCallbacks.releaseValue(e.value);
    }
  }

  // The entries in insertion order, copied so that an applier that changes
  // the table does not disturb the walk.
  std::vector<Entry> snapshot() const { return {entries_.begin(), entries_.end()}; }
  const std::list<Entry>& entries() const { return entries_; }

  const ElementCallbacks keyCallbacks;
  const ElementCallbacks valueCallbacks;
  const bool keysOnly;

 private:
  using Index = std::unordered_multimap<CFHashCode, std::list<Entry>::iterator>;

  Index::const_iterator locate(const void* key, CFHashCode h) const {
    auto [first, last] = index_.equal_range(h);
    for (auto it = first; it != last; ++it)
      if (keyCallbacks.same(it->second->key, key)) return it;
    return index_.end();
  }
  // The index entry of a stored entry.
  Index::iterator indexOf(const Entry& entry) {
    auto [first, last] = index_.equal_range(entry.hash);
    for (auto it = first; it != last; ++it)
      if (&*it->second == &entry) return it;
    return index_.end();  // not reached: every entry is indexed
  }
  // Entries handed out by find() live in entries_, which is not const.
  static Entry& mutableEntry(const Entry& entry) { return const_cast<Entry&>(entry); }

  std::list<Entry> entries_;
  Index index_;
};

}  // namespace cf
