// Small helpers the platform and product tests share: readable text of CF
// values, numbers made and read in one call, and context records that count
// the retains and releases a CF object makes of its info pointer.
#pragma once

#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace testsupport {

// The description of any CF object in UTF-8 ("(null)" for NULL).
inline std::string describe(CFTypeRef obj) { return obj ? cf::asObject(obj)->describe() : std::string("(null)"); }

// The text of a CF string in UTF-8 ("(null)" for NULL).
inline std::string utf8(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string("(null)"); }

// A bundle for the folder at path (the caller releases it), or NULL.
inline CFBundleRef createBundle(const std::string& path) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                         static_cast<CFIndex>(path.size()), true);
  CFBundleRef made = CFBundleCreate(nullptr, url);
  CFRelease(url);
  return made;
}

inline CFNumberRef number(SInt32 v) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v); }
inline CFNumberRef real(double v) { return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v); }

// The value of a CFNumber as SInt32 (fallback when it is not one).
inline SInt32 int32Of(const void* n, SInt32 fallback = 0) {
  SInt32 v = fallback;
  if (n) CFNumberGetValue(static_cast<CFNumberRef>(n), kCFNumberSInt32Type, &v);
  return v;
}

// An info record for context structs with retain and release callbacks
// (run-loop sources, message ports): counts what the owner does with it.
struct InfoCounter {
  int retains = 0;
  int releases = 0;
  static const void* retain(const void* info) {
    ++static_cast<InfoCounter*>(const_cast<void*>(info))->retains;
    return info;
  }
  static void release(const void* info) { ++static_cast<InfoCounter*>(const_cast<void*>(info))->releases; }
};

// Retain and release callbacks for collections of CFNumbers that log each
// call ("retain 7", "release 7") into retainLog(), to check their order.
inline std::vector<std::string>& retainLog() {
  static std::vector<std::string> log;
  return log;
}
inline const void* loggingRetain(CFAllocatorRef, const void* v) {
  retainLog().push_back("retain " + std::to_string(int32Of(v, -1)));
  return CFRetain(v);
}
inline void loggingRelease(CFAllocatorRef, const void* v) {
  retainLog().push_back("release " + std::to_string(int32Of(v, -1)));
  CFRelease(v);
}

}  // namespace testsupport
