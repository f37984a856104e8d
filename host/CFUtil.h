// Small helpers for pde-host and its sample extension: an owning
// reference, UTF-8 conversions and the session's print-settings ticket.
#pragma once

#include <string>
#include <utility>

#include "platform/cf.h"
#include "platform/print.h"

namespace host {

// Owns one reference (a Create or Copy result) and releases it.
template <typename T>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T ref) : ref_(ref) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    std::swap(ref_, other.ref_);
    return *this;
  }
  ~Owned() {
    if (ref_) CFRelease(ref_);
  }
  T get() const { return ref_; }
  // For out-parameters of Create and Copy calls.
  T* out() {
    if (ref_) CFRelease(ref_);
    ref_ = nullptr;
    return &ref_;
  }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  T ref_ = nullptr;
};

inline std::string utf8(CFStringRef string) {
  if (!string) return {};
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::string buffer(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8)) return {};
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// A new string (the caller owns it); NULL for text that is not UTF-8.
inline CFStringRef createString(const std::string& text) {
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

// Whether the UUID is the one the string names.
inline bool isUUID(CFUUIDRef uuid, const char* text) {
  Owned<CFStringRef> string(createString(text));
  Owned<CFUUIDRef> other(string ? CFUUIDCreateFromString(nullptr, string.get()) : nullptr);
  return uuid && other && CFEqual(uuid, other.get());
}

// The session's print-settings ticket (kept there as a handle number), or
// NULL.
inline PMTicketRef settingsTicketOf(PMPrintSession session) {
  CFTypeRef data = nullptr;
  SInt32 handle = 0;
  if (PMSessionGetDataFromSession(session, kPDE_PMPrintSettingsRef, &data) != kPMNoError || !data ||
      CFGetTypeID(data) != CFNumberGetTypeID() ||
      !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle))
    return nullptr;
  return PlatformTicketFromHandle(handle);
}

}  // namespace host
