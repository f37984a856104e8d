// Strings: creation, access, comparison and the mutable operations.
#include "platform/cf/StringImpl.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace cf {

std::u16string utf8ToUTF16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out.push_back(0xFFFD); ++i; continue; }
    if (i + len > n) { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string utf16ToUTF8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

CFStringRef createStringFromUTF8(const std::string& utf8) { return new __CFString(utf8ToUTF16(utf8)); }

std::string stringToUTF8(CFStringRef str) {
  const __CFString* s = asString(str);
  return s ? utf16ToUTF8(s->chars) : std::string();
}

namespace {
// Process-wide: the CFSTR constants, by text. Never freed.
std::mutex constantMutex;
std::map<std::string, std::unique_ptr<__CFString>>& constants() {
  static auto* table = new std::map<std::string, std::unique_ptr<__CFString>>();
  return *table;
}
}  // namespace

}  // namespace cf

CFHashCode __CFString::hash() const {
  // FNV-1a over the UTF-16 units.
  uint64_t h = 1469598103934665603ULL;
  for (char16_t c : chars) {
    h ^= static_cast<uint64_t>(c);
    h *= 1099511628211ULL;
  }
  return static_cast<CFHashCode>(h);
}

std::string __CFString::describe() const { return cf::utf16ToUTF8(chars); }

extern "C" {

CFStringRef __CFStringMakeConstantString(const char* cStr) {
  if (!cStr) return nullptr;
  std::lock_guard<std::mutex> lock(cf::constantMutex);
  auto& table = cf::constants();
  auto it = table.find(cStr);
  if (it != table.end()) return it->second.get();
  auto str = std::make_unique<__CFString>(cf::utf8ToUTF16(cStr));
  str->makeImmortal();
  CFStringRef result = str.get();
  table.emplace(cStr, std::move(str));
  return result;
}

CFTypeID CFStringGetTypeID(void) { return cf::kTypeIDString; }

CFIndex CFStringGetLength(CFStringRef str) {
  const __CFString* s = cf::asString(str);
  return s ? static_cast<CFIndex>(s->chars.size()) : 0;
}

// Minimal UTF-8 forms; the full encoding table comes with the transcoder.
CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
  if (!cStr || (encoding != kCFStringEncodingUTF8 && encoding != kCFStringEncodingASCII)) return nullptr;
  return cf::createStringFromUTF8(cStr);
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
  const __CFString* s = cf::asString(str);
  if (!s || !buffer || bufferSize <= 0 || encoding != kCFStringEncodingUTF8) return false;
  std::string utf8 = cf::utf16ToUTF8(s->chars);
  if (static_cast<CFIndex>(utf8.size()) >= bufferSize) return false;
  std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
  return true;
}

}  // extern "C"
