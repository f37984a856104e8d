// Internal to the platform library: the string object.
#pragma once

#include <string>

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
  CFIndex maxLength;     // 0: unlimited
  // Cache for CFStringGetCStringPtr; filled on demand, guarded by the
  // string's immutability (only immutable strings hand out a pointer).
  mutable std::string cstrCache;
  mutable CFStringEncoding cstrCacheEncoding = kCFStringEncodingInvalidId;
};

namespace cf {
inline const __CFString* asString(CFStringRef s) { return isType(s, kTypeIDString) ? s : nullptr; }
std::u16string utf8ToUTF16(const std::string& utf8);
std::string utf16ToUTF8(const std::u16string& utf16);
}  // namespace cf
