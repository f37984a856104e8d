// UTF-8 text of CF strings.
#include "services/UTF8Text.h"

#include <vector>

// The buffer is sized for the longest possible encoding plus the closing zero. Failure gives
// nullopt, distinct from an empty text.
std::optional<std::string> UTF8Text(CFStringRef s) {
  if (!s) return std::nullopt;
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
  std::vector<char> buffer(static_cast<size_t>(size));
  if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return std::nullopt;
  return std::string(buffer.data());
}

// The caller releases the result, which is NULL when the bytes are not valid UTF-8.
CFStringRef CreateStringWithUTF8Text(const std::string& text) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                 static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}
