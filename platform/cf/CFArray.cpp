// Arrays: a vector of stored values and the element callbacks.
#include "platform/cf/CFArray.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cf/Callbacks.h"

// Implements the CFArray calls over a vector of untyped pointers whose retain, release, equality
// and description come from callbacks fixed at creation. A public call resolves its opaque
// reference with asArray, or asMutableArray if it changes the array, then checks its range or
// index before touching the vector. New arrays come from makeArray. Insertions, removals and
// replacements meet in replaceValues, while emptying, swapping and sorting work on the vector
// directly. Bad arguments are reported through cf::refuse and end in null, zero, kCFNotFound or an
// unchanged array.
struct __CFArray final : cf::Object {
  __CFArray(cf::ElementCallbacks cb, bool isMutable, CFIndex maxCount)
      : cf::Object(cf::kTypeIDArray), callbacks(cb), mutable_(isMutable), capacity(maxCount) {}
  // Gives back the one retain taken for a value when it entered the vector.
  ~__CFArray() override { releaseAll(values); }

  // Length is compared first, then values pairwise with this array's own callbacks, so the other
  // array's equality is not consulted. The cast is unchecked: other must be an array.
  bool equals(const cf::Object& other) const override {
    const auto& o = static_cast<const __CFArray&>(other);
    if (o.values.size() != values.size()) return false;
    for (size_t i = 0; i < values.size(); ++i)
      if (!callbacks.same(values[i], o.values[i])) return false;
    return true;
  }
  // Equal arrays have equal lengths and so equal hashes, as hashing requires; unequal arrays of
  // one length collide. The hash changes when a mutable array grows or shrinks.
  CFHashCode hash() const override { return values.size(); }
  std::string describe() const override {
    if (values.empty()) return "()";
    std::string out = "(\n";
    for (size_t i = 0; i < values.size(); ++i) {
      cf::appendNested(out, callbacks.describeValue(values[i]));
      out += i + 1 < values.size() ? ",\n" : "\n";
    }
    return out + ")";
  }

  CFIndex count() const { return static_cast<CFIndex>(values.size()); }
  // Released only once the array no longer refers to them.
  void releaseAll(const std::vector<const void*>& gone) const {
    for (const void* v : gone) callbacks.releaseValue(v);
  }

  const cf::ElementCallbacks callbacks;
  const bool mutable_;
  const CFIndex capacity;  // 0: unlimited
  std::vector<const void*> values;
};

namespace {

const __CFArray* asArray(CFArrayRef a, const char* function) {
  return cf::typed<const __CFArray>(a, cf::kTypeIDArray, function);
}

__CFArray* asMutableArray(CFMutableArrayRef a, const char* function) {
  return cf::typedMutable<__CFArray>(a, cf::kTypeIDArray, function);
}

bool checkRange(const __CFArray* a, CFRange range, const char* function) {
  return cf::checkRange(range, a->count(), "the array", function);
}

// limit is the count for access to a value and count + 1 for an insertion point. With 3 values,
// index 3 is refused for a read but accepted for an insert, where it appends.
bool checkIndex(const __CFArray* a, CFIndex idx, CFIndex limit, const char* function) {
  if (idx >= 0 && idx < limit) return true;
  cf::refuse(function, "index " + std::to_string(idx) + " outside the array of " + std::to_string(a->count()));
  return false;
}

// newCount is 64 bits wide so that the sum is not cut before the test. With capacity 5 and 4
// values, replacing 2 by 3 gives 4 - 2 + 3 = 5 and passes; replacing 2 by 4 gives 6 and is
// refused.
bool checkRoom(const __CFArray* a, int64_t newCount, const char* function) {
  if (a->capacity == 0 || newCount <= a->capacity) {
    if (newCount <= INT32_MAX) return true;
  }
  cf::refuse(function, "the array would exceed its capacity of " + std::to_string(a->capacity));
  return false;
}

bool acceptsAll(const __CFArray* a, const void* const* values, CFIndex count, const char* function) {
  for (CFIndex i = 0; i < count; ++i)
    if (!cf::acceptsValue(a->callbacks, values[i], function)) return false;
  return true;
}

__CFArray* makeArray(cf::ElementCallbacks callbacks, bool isMutable, CFIndex capacity, const void* const* values,
                     CFIndex count) {
  // Held by a Ref while it fills, so an exception on the way frees the array and the values
  // retained so far. The caller has already checked count and values.
  cf::Ref<__CFArray> array = cf::Ref<__CFArray>::adopt(new __CFArray(callbacks, isMutable, capacity));
  array.get()->values.reserve(count);
  for (CFIndex i = 0; i < count; ++i) array.get()->values.push_back(callbacks.retainValue(values[i]));
  return array.release();
}

// Creates a copy of a's values with a's callbacks.
__CFArray* copyArray(const __CFArray* a, bool isMutable, CFIndex capacity, const char* function) {
  if (!cf::capacityHolds(capacity, a->count(), function)) return nullptr;
  return makeArray(a->callbacks, isMutable, capacity, a->values.data(), a->count());
}

// Replaces the values in range (inside a) with newCount new ones. New
// values are retained before the old ones are released, so a value that
// replaces itself survives.
void replaceValues(__CFArray* a, CFRange range, const void* const* newValues, CFIndex newCount, const char* fn) {
  // The common path of append, insert, set and remove: an insertion has a range of length 0, a
  // removal has newCount 0.
  if (newCount < 0 || (newCount > 0 && !newValues)) {
    cf::refuse(fn, "no values for a count of " + std::to_string(newCount));
    return;
  }
  // Both tests come before the first retain, so a refused call leaves the array as it was.
  if (!checkRoom(a, static_cast<int64_t>(a->count()) - range.length + newCount, fn) ||
      !acceptsAll(a, newValues, newCount, fn))
    return;
  std::vector<const void*> added;
  added.reserve(newCount);
  for (CFIndex i = 0; i < newCount; ++i) added.push_back(a->callbacks.retainValue(newValues[i]));
  auto first = a->values.begin() + range.location;
  std::vector<const void*> gone(first, first + range.length);
  first = a->values.erase(first, first + range.length);
  a->values.insert(first, added.begin(), added.end());
  // Last, so a release callback that looks at the array already finds its new contents.
  a->releaseAll(gone);
}

// A stable bottom-up merge sort. Each merge step takes one value from one of
// two runs, so whatever the comparator answers the result holds every value
// exactly once.
void mergeSort(std::vector<const void*>& v, CFComparatorFunction comparator, void* context) {
  std::vector<const void*> buffer(v.size());
  // Runs of width are merged into runs of twice that: [3, 1, 2] becomes [1, 3, 2] at width 1 and
  // [1, 2, 3] at width 2. Zero or one value needs no pass.
  for (size_t width = 1; width < v.size(); width *= 2) {
    for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
      // Clamped to the end: a leftover run without a partner has mid equal to hi and is copied as
      // it is.
      size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      // The right run gives way on a tie, since its value is taken only when the left one compares
      // greater; this keeps equal values in order.
      size_t l = lo, r = mid, out = lo;
      while (l < mid && r < hi) buffer[out++] = comparator(v[l], v[r], context) > 0 ? v[r++] : v[l++];
      while (l < mid) buffer[out++] = v[l++];
      while (r < hi) buffer[out++] = v[r++];
    }
    v.swap(buffer);
  }
}

}  // namespace

extern "C" {

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, cf::typeRetain, cf::typeRelease, CFCopyDescription, CFEqual};

CFTypeID CFArrayGetTypeID(void) { return cf::kTypeIDArray; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks) {
  if (numValues < 0 || (numValues > 0 && !values)) {
    cf::refuse("CFArrayCreate", "no values for a count of " + std::to_string(numValues));
    return nullptr;
  }
  cf::ElementCallbacks cb = cf::ElementCallbacks::from(callBacks);
  for (CFIndex i = 0; i < numValues; ++i)
    if (!cf::acceptsValue(cb, values[i], "CFArrayCreate")) return nullptr;
  return makeArray(cb, false, 0, values, numValues);
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
  const __CFArray* a = asArray(theArray, "CFArrayCreateCopy");
  // The copy is immutable and has no capacity limit, whatever the source had.
  return a ? copyArray(a, false, 0, "CFArrayCreateCopy") : nullptr;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks) {
  if (capacity < 0) {
    cf::refuse("CFArrayCreateMutable", "negative capacity");
    return nullptr;
  }
  return makeArray(cf::ElementCallbacks::from(callBacks), true, capacity, nullptr, 0);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFArrayRef theArray) {
  const __CFArray* a = asArray(theArray, "CFArrayCreateMutableCopy");
  return a ? copyArray(a, true, capacity, "CFArrayCreateMutableCopy") : nullptr;
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  const __CFArray* a = asArray(theArray, "CFArrayGetCount");
  return a ? a->count() : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  const __CFArray* a = asArray(theArray, "CFArrayGetValueAtIndex");
  if (!a || !checkIndex(a, idx, a->count(), "CFArrayGetValueAtIndex")) return nullptr;
  // Returned without a retain: a caller that keeps the value past its removal must retain it.
  return a->values[idx];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values) {
  const __CFArray* a = asArray(theArray, "CFArrayGetValues");
  if (!a || !checkRange(a, range, "CFArrayGetValues")) return;
  if (!values && range.length > 0) {
    cf::refuse("CFArrayGetValues", "NULL buffer");
    return;
  }
  std::copy_n(a->values.begin() + range.location, range.length, values);
}

// The index counts from the start of the array, not of the range: if range {2, 3} first matches at
// its last place, the answer is 4. kCFNotFound also stands for a refused range.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  const __CFArray* a = asArray(theArray, "CFArrayGetFirstIndexOfValue");
  if (!a || !checkRange(a, range, "CFArrayGetFirstIndexOfValue")) return kCFNotFound;
  for (CFIndex i = range.location; i < range.location + range.length; ++i)
    if (a->callbacks.same(a->values[i], value)) return i;
  return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  const __CFArray* a = asArray(theArray, "CFArrayGetLastIndexOfValue");
  if (!a || !checkRange(a, range, "CFArrayGetLastIndexOfValue")) return kCFNotFound;
  // Runs down past location and relies on CFIndex being signed, since location 0 ends the loop at
  // -1. An empty range starts below location and finds nothing.
  for (CFIndex i = range.location + range.length - 1; i >= range.location; --i)
    if (a->callbacks.same(a->values[i], value)) return i;
  return kCFNotFound;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) {
  // A refused range therefore answers false.
  return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  const __CFArray* a = asArray(theArray, "CFArrayGetCountOfValue");
  if (!a || !checkRange(a, range, "CFArrayGetCountOfValue")) return 0;
  CFIndex n = 0;
  for (CFIndex i = range.location; i < range.location + range.length; ++i)
    if (a->callbacks.same(a->values[i], value)) ++n;
  return n;
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier, void* context) {
  const __CFArray* a = asArray(theArray, "CFArrayApplyFunction");
  if (!a || !checkRange(a, range, "CFArrayApplyFunction")) return;
  if (!applier) {
    cf::refuse("CFArrayApplyFunction", "NULL applier");
    return;
  }
  // Re-checked each step: the applier may change the array.
  for (CFIndex i = range.location; i < range.location + range.length && i < a->count(); ++i)
    applier(a->values[i], context);
}

// Expects the range sorted by the same comparator. The answer is a match or the place to insert,
// so callers have to compare the value there themselves. In 10, 20, 30 a search for 25 sees 20 (lo
// = 2), then 30 (hi = 2), and answers 2; one for 40 answers 3, the end of the range. Among
// duplicates it returns whichever it meets first.
CFIndex CFArrayBSearchValues(CFArrayRef theArray, CFRange range, const void* value, CFComparatorFunction comparator,
                             void* context) {
  const __CFArray* a = asArray(theArray, "CFArrayBSearchValues");
  if (!a || !checkRange(a, range, "CFArrayBSearchValues")) return kCFNotFound;
  if (!comparator) {
    cf::refuse("CFArrayBSearchValues", "NULL comparator");
    return kCFNotFound;
  }
  CFIndex lo = range.location, hi = range.location + range.length;
  while (lo < hi) {
    CFIndex mid = lo + (hi - lo) / 2;
    CFComparisonResult c = comparator(a->values[mid], value, context);
    if (c == kCFCompareEqualTo) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues, CFIndex newCount) {
  __CFArray* a = asMutableArray(theArray, "CFArrayReplaceValues");
  if (a && checkRange(a, range, "CFArrayReplaceValues")) replaceValues(a, range, newValues, newCount, "CFArrayReplaceValues");
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  __CFArray* a = asMutableArray(theArray, "CFArrayAppendValue");
  // An empty range at the end makes the replacement an append.
  if (a) replaceValues(a, CFRangeMake(a->count(), 0), &value, 1, "CFArrayAppendValue");
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange) {
  __CFArray* a = asMutableArray(theArray, "CFArrayAppendArray");
  const __CFArray* other = asArray(otherArray, "CFArrayAppendArray");
  if (!a || !other || !checkRange(other, otherRange, "CFArrayAppendArray")) return;
  // Copied first: the other array may be this one.
  std::vector<const void*> values(other->values.begin() + otherRange.location,
                                  other->values.begin() + otherRange.location + otherRange.length);
  replaceValues(a, CFRangeMake(a->count(), 0), values.data(), otherRange.length, "CFArrayAppendArray");
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  __CFArray* a = asMutableArray(theArray, "CFArrayInsertValueAtIndex");
  if (a && checkIndex(a, idx, a->count() + 1, "CFArrayInsertValueAtIndex"))
    replaceValues(a, CFRangeMake(idx, 0), &value, 1, "CFArrayInsertValueAtIndex");
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  __CFArray* a = asMutableArray(theArray, "CFArraySetValueAtIndex");
  // An index equal to the count replaces nothing and appends: with 3 values, index 2 replaces the
  // last and index 3 adds a fourth.
  if (a && checkIndex(a, idx, a->count() + 1, "CFArraySetValueAtIndex"))
    replaceValues(a, CFRangeMake(idx, idx < a->count() ? 1 : 0), &value, 1, "CFArraySetValueAtIndex");
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  __CFArray* a = asMutableArray(theArray, "CFArrayRemoveValueAtIndex");
  if (a && checkIndex(a, idx, a->count(), "CFArrayRemoveValueAtIndex"))
    replaceValues(a, CFRangeMake(idx, 1), nullptr, 0, "CFArrayRemoveValueAtIndex");
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
  __CFArray* a = asMutableArray(theArray, "CFArrayRemoveAllValues");
  if (!a) return;
  std::vector<const void*> gone;
  // Emptied before the releases, so a callback that inspects the array sees no released values.
  gone.swap(a->values);
  a->releaseAll(gone);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2) {
  const char* fn = "CFArrayExchangeValuesAtIndices";
  __CFArray* a = asMutableArray(theArray, fn);
  // No retain or release is needed, as both values stay in the array; equal indexes change
  // nothing.
  if (a && checkIndex(a, idx1, a->count(), fn) && checkIndex(a, idx2, a->count(), fn))
    std::swap(a->values[idx1], a->values[idx2]);
}

void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void* context) {
  __CFArray* a = asMutableArray(theArray, "CFArraySortValues");
  if (!a || !checkRange(a, range, "CFArraySortValues")) return;
  if (!comparator) {
    cf::refuse("CFArraySortValues", "NULL comparator");
    return;
  }
  // Sorted apart from the array, so a comparator that changes the array
  // cannot disturb the sort.
  auto first = a->values.begin() + range.location;
  std::vector<const void*> run(first, first + range.length);
  mergeSort(run, comparator, context);
  // The comparator may have shortened the array, and writing back the run would then pass its end.
  if (!cf::rangeInside(range, a->count())) {
    cf::refuse("CFArraySortValues", "the array changed while sorting");
    return;
  }
  // Begins from a new iterator, because a change to the array can invalidate first.
  std::copy(run.begin(), run.end(), a->values.begin() + range.location);
}

}  // extern "C"
