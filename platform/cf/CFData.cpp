// Byte buffers. A data holds its bytes in a vector, or, when created with
// CreateWithBytesNoCopy, points at the caller's bytes (freed with free()
// unless the deallocator is kCFAllocatorNull).
#include "platform/cf/CFData.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/cf/Callbacks.h"

namespace {
// Implements byte buffers behind a C interface, with one object type for both the immutable and
// the mutable kind. Most creating calls go through makeData, which copies the bytes; the no-copy
// call instead points the object at the caller's memory. Reading calls resolve the handle with
// asData, then use ptr() and length(), which hide where the bytes live. The calls that resize,
// overwrite or delete end in replace, which edits the vector alone; this works because external
// bytes are set only on an immutable data.
struct FreeBytes {
  // free() takes a non-const pointer, hence the cast. unique_ptr does not call its deleter for
  // NULL.
  void operator()(const UInt8* p) const { std::free(const_cast<UInt8*>(p)); }
};
}  // namespace

struct __CFData final : cf::Object {
  __CFData(bool isMutable, CFIndex maxLength)
      : cf::Object(cf::kTypeIDData), mutable_(isMutable), capacity(maxLength) {
    bytes.reserve(1);  // so that the byte pointer of an empty data is not NULL
  }

  // external decides for both accessors: while it is set, the vector stays empty and must not be
  // read for content or size.
  const UInt8* ptr() const { return external ? external : bytes.data(); }
  CFIndex length() const { return external ? externalLength : static_cast<CFIndex>(bytes.size()); }

  // The cast is valid only if other is a data too. Lengths are compared first, because std::equal
  // reads as many bytes from o as this data has.
  bool equals(const cf::Object& other) const override {
    const auto& o = static_cast<const __CFData&>(other);
    return length() == o.length() && std::equal(ptr(), ptr() + length(), o.ptr());
  }
  // Over at most the first 80 bytes.
  CFHashCode hash() const override { return cf::hashBytes(ptr(), std::min<CFIndex>(length(), 80)); }
  // "{length = 3, bytes = 0x0a0b0c}"; beyond 64 bytes the rest is elided.
  std::string describe() const override {
    static const char digits[] = "0123456789abcdef";
    std::string out = "{length = " + std::to_string(length()) + ", bytes = 0x";
    CFIndex shown = std::min<CFIndex>(length(), 64);
    for (CFIndex i = 0; i < shown; ++i) {
      // High half first: byte 0x0a gives digits[0] and digits[10], so "0a".
      out += digits[ptr()[i] >> 4];
      out += digits[ptr()[i] & 15];
    }
    if (shown < length()) out += "...";
    return out + "}";
  }

  const bool mutable_;
  const CFIndex capacity;  // 0: unlimited
  std::vector<UInt8> bytes;
  const UInt8* external = nullptr;
  CFIndex externalLength = 0;
  // Stays empty for borrowed bytes, so destroying the data then leaves the caller's memory alone.
  std::unique_ptr<const UInt8, FreeBytes> owned;  // the external bytes when this data frees them
};

namespace {

const __CFData* asData(CFDataRef d, const char* function) {
  return cf::typed<const __CFData>(d, cf::kTypeIDData, function);
}

__CFData* asMutableData(CFMutableDataRef d, const char* function) {
  return cf::typedMutable<__CFData>(d, cf::kTypeIDData, function);
}

// NULL is accepted together with length 0, which is how an empty data is made or nothing is
// appended.
bool checkBytes(const UInt8* bytes, CFIndex length, const char* function) {
  if (length >= 0 && (bytes || length == 0)) return true;
  cf::refuse(function, length < 0 ? "negative length" : "NULL bytes");
  return false;
}

bool checkRange(const __CFData* d, CFRange range, const char* function) {
  return cf::checkRange(range, d->length(), "the data", function);
}

__CFData* makeData(const UInt8* bytes, CFIndex length, bool isMutable, CFIndex capacity, const char* function) {
  // Both checks come before the allocation, so a refused call has nothing to undo.
  if (!checkBytes(bytes, length, function) || !cf::capacityHolds(capacity, length, function)) return nullptr;
  // The Ref owns the new object while assign may still throw; release() then hands that reference
  // to the caller.
  cf::Ref<__CFData> d = cf::Ref<__CFData>::adopt(new __CFData(isMutable, capacity));
  d.get()->bytes.assign(bytes, bytes + length);
  return d.release();
}

// Replaces range (inside d) with newLength bytes: copies of newBytes, or
// zeros when newBytes is NULL. newBytes may point into d itself.
void replace(__CFData* d, CFRange range, const UInt8* newBytes, CFIndex newLength, const char* function) {
  if (newLength < 0) {
    cf::refuse(function, "negative length");
    return;
  }
  // Summed in 64 bits so that the result cannot wrap before it is compared. With 8 bytes held, 2
  // replaced by 5 gives 8 - 2 + 5 = 11, which a capacity of 10 refuses with the data untouched.
  int64_t total = static_cast<int64_t>(d->length()) - range.length + newLength;
  if (total > INT32_MAX || (d->capacity != 0 && total > d->capacity)) {
    cf::refuse(function, "the data would exceed its capacity of " +
                             (d->capacity ? std::to_string(d->capacity) : std::to_string(INT32_MAX)) + " bytes");
    return;
  }
  try {
    // The new bytes are copied out before the vector is edited, since erase and insert shift or
    // move the storage that newBytes may point into.
    std::vector<UInt8> added = newBytes ? std::vector<UInt8>(newBytes, newBytes + newLength)
                                        : std::vector<UInt8>(static_cast<size_t>(newLength), 0);
    auto first = d->bytes.begin() + range.location;
    // erase invalidates the old iterator; the one it returns marks the gap where the new bytes go.
    first = d->bytes.erase(first, first + range.length);
    d->bytes.insert(first, added.begin(), added.end());
  } catch (const std::bad_alloc&) {
    cf::refuse(function, "out of memory for " + std::to_string(total) + " bytes");
  }
}

}  // namespace

extern "C" {

CFTypeID CFDataGetTypeID(void) { return cf::kTypeIDData; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  return makeData(bytes, length, false, 0, "CFDataCreate");
}

CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) {
  // On refusal the caller still owns the bytes, as ownership is taken only further down.
  if (!checkBytes(bytes, length, "CFDataCreateWithBytesNoCopy")) return nullptr;
  __CFData* d = new __CFData(false, 0);
  // For NULL bytes external takes the address of the data's own reserved storage, so the byte
  // pointer is still not NULL.
  d->external = bytes ? bytes : d->bytes.data();
  d->externalLength = length;
  if (bytesDeallocator != kCFAllocatorNull) d->owned.reset(bytes);
  return d;
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) {
  const __CFData* d = asData(theData, "CFDataCreateCopy");
  return d ? makeData(d->ptr(), d->length(), false, 0, "CFDataCreateCopy") : nullptr;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity) {
  return makeData(nullptr, 0, true, capacity, "CFDataCreateMutable");
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDataRef theData) {
  // The source may be longer than the requested capacity; makeData then refuses and the result is
  // NULL.
  const __CFData* d = asData(theData, "CFDataCreateMutableCopy");
  return d ? makeData(d->ptr(), d->length(), true, capacity, "CFDataCreateMutableCopy") : nullptr;
}

CFIndex CFDataGetLength(CFDataRef theData) {
  const __CFData* d = asData(theData, "CFDataGetLength");
  return d ? d->length() : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  const __CFData* d = asData(theData, "CFDataGetBytePtr");
  return d ? d->ptr() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  __CFData* d = asMutableData(theData, "CFDataGetMutableBytePtr");
  // Points straight into the vector, so a later call that grows the data can leave it dangling.
  // Only the first CFDataGetLength bytes may be written.
  return d ? d->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
  const __CFData* d = asData(theData, "CFDataGetBytes");
  if (!d || !checkRange(d, range, "CFDataGetBytes")) return;
  // A NULL buffer is accepted for an empty range, where nothing is copied.
  if (!buffer && range.length > 0) {
    cf::refuse("CFDataGetBytes", "NULL buffer");
    return;
  }
  std::copy_n(d->ptr() + range.location, range.length, buffer);
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
  __CFData* d = asMutableData(theData, "CFDataSetLength");
  if (!d) return;
  if (length < 0) {
    cf::refuse("CFDataSetLength", "negative length");
  } else if (length < d->length()) {
    // Shrinking deletes the tail: from 10 bytes to 4 it replaces the range at 4 of length 6 with
    // nothing.
    replace(d, CFRangeMake(length, d->length() - length), nullptr, 0, "CFDataSetLength");
  } else {
    // Growing inserts zeros at the end: from 4 bytes to 10 it replaces the empty range at 4 with 6
    // zeros. An equal length inserts none.
    replace(d, CFRangeMake(d->length(), 0), nullptr, length - d->length(), "CFDataSetLength");
  }
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) {
  __CFData* d = asMutableData(theData, "CFDataIncreaseLength");
  // A negative extraLength is refused inside replace, not here.
  if (d) replace(d, CFRangeMake(d->length(), 0), nullptr, extraLength, "CFDataIncreaseLength");
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  __CFData* d = asMutableData(theData, "CFDataAppendBytes");
  if (d && checkBytes(bytes, length, "CFDataAppendBytes"))
    replace(d, CFRangeMake(d->length(), 0), bytes, length, "CFDataAppendBytes");
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength) {
  __CFData* d = asMutableData(theData, "CFDataReplaceBytes");
  // checkBytes matters beyond the NULL read: replace takes NULL newBytes as a request for zeros,
  // so NULL with a positive length has to be stopped before it.
  if (d && checkRange(d, range, "CFDataReplaceBytes") && checkBytes(newBytes, newLength, "CFDataReplaceBytes"))
    replace(d, range, newBytes, newLength, "CFDataReplaceBytes");
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
  __CFData* d = asMutableData(theData, "CFDataDeleteBytes");
  if (d && checkRange(d, range, "CFDataDeleteBytes")) replace(d, range, nullptr, 0, "CFDataDeleteBytes");
}

}  // extern "C"
