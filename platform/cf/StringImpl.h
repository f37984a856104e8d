// Internal to the platform library: the string object and the helpers the
// string sources share.
#pragma once

#include <locale.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/cf/CFString.h"
#include "platform/cf/Object.h"

struct __CFString final : cf::Object {
  explicit __CFString(std::u16string text, bool isMutable = false, CFIndex maxLen = 0)
      : cf::Object(cf::kTypeIDString), chars(std::move(text)), mutable_(isMutable), maxLength(maxLen) {}

  bool equals(const cf::Object& other) const override {
    return chars == static_cast<const __CFString&>(other).chars;
  }
  CFHashCode hash() const override;
  std::string describe() const override;

  std::u16string chars;  // UTF-16 code units
  bool mutable_;
  // The hash of an immutable string, worked out on first use (0: not yet).
  mutable std::atomic<CFHashCode> hashCache{0};
  CFIndex maxLength;     // 0: unlimited
  // Cache for CFStringGetCStringPtr: the UTF-8 form of an immutable string,
  // filled once (cstrOnce) and never changed afterwards, so a pointer handed
  // out stays valid as long as the string. cstrCacheEncoding is UTF-8 when
  // the cache holds the whole string, kCFStringEncodingInvalidId when the
  // string has no C-string form (an embedded NUL or a lone surrogate).
  mutable std::string cstrCache;
  mutable CFStringEncoding cstrCacheEncoding = kCFStringEncodingInvalidId;
  mutable std::once_flag cstrOnce;
  // The caller's buffer handed over to a NoCopy creator; freed with the
  // string (free(), the default allocator's deallocator).
  std::unique_ptr<void, decltype(&std::free)> adoptedBuffer{nullptr, &std::free};
};

namespace cf {
inline const __CFString* asString(CFTypeRef s) {
  return isType(s, kTypeIDString) ? static_cast<const __CFString*>(s) : nullptr;
}
std::u16string utf8ToUTF16(const std::string& utf8);
std::string utf16ToUTF8(const std::u16string& utf16);

// Decodes UTF-8. strict: false at the first malformed sequence (out is then
// unspecified); otherwise each malformed byte becomes U+FFFD.
bool decodeUTF8(const char* bytes, size_t length, std::u16string& out, bool strict);
// Appends the UTF-8 form of code point cp.
void appendUTF8(std::string& out, uint32_t cp);
// The "C" locale, for number formatting and parsing that must not follow
// the process's locale (CFStringFormat.cpp).
locale_t cNumericLocale();

// A new immutable string with these units; the caller owns it.
CFStringRef newString(std::u16string chars);
// For the NoCopy creators: result (a new string, or NULL) takes over the
// caller's buffer unless deallocator is kCFAllocatorNull. Returns result.
CFStringRef adoptBuffer(CFStringRef result, const void* buffer, CFAllocatorRef deallocator);
// The mutable string behind ref, or NULL (with a line on standard error
// naming the caller) when ref is not a mutable string.
__CFString* mutableString(CFMutableStringRef ref, const char* caller);
// Replaces units [loc, loc + len) of a mutable string (the caller has
// checked the range). Refused, with a line naming the caller, when the
// result would exceed the string's maximum length.
bool replaceUnits(__CFString* s, size_t loc, size_t len, std::u16string_view with, const char* caller);
// True when range lies inside [0, length]; prints a line naming the caller
// otherwise.
bool checkRange(CFRange range, size_t length, const char* caller);

// Transcoding (CFStringEncoding.cpp). decodeBytes: false when the bytes are
// not valid in the encoding or the encoding is not supported; a byte-order
// mark is honoured and dropped for the unmarked UTF-16 and UTF-32 encodings.
bool decodeBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, std::u16string& out);
// Encodes units. A character without a form in the encoding becomes lossByte,
// or, when lossByte is 0, ends the conversion. Returns the number of units
// converted; out receives the bytes (a byte-order mark first when
// externalRepresentation asks for one), at most maxBytes of them.
size_t encodeChars(const char16_t* units, size_t count, CFStringEncoding encoding, UInt8 lossByte,
                   bool externalRepresentation, size_t maxBytes, std::string& out);
}  // namespace cf
