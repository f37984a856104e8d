// A dictionary of whole numbers, as the product's dictionary forms hold
// them (CFIndex CFNumbers), for tests that feed those forms, and the
// whole number a form holds under a key.
#pragma once

#include <utility>
#include <vector>

#include "platform/cf.h"
#include "services/TicketAccess.h"

namespace testsupport {

// A new mutable dictionary (caller releases) of the keys and values.
inline CFMutableDictionaryRef numberDictionary(std::vector<std::pair<const char*, SInt32>> values) {
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (auto& [key, value] : values) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    WriteTicketValue(d, k, value);
    CFRelease(k);
  }
  return d;
}

// The whole number under key (GetCFIndexFromCFDictionary), or missing when
// the dictionary is NULL or the key holds none.
inline SInt32 numberIn(CFDictionaryRef dict, const char* key, SInt32 missing = -12345) {
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  SInt32 value = 0;
  const bool found = GetCFIndexFromCFDictionary(dict, k, &value);
  CFRelease(k);
  return found ? value : missing;
}

}  // namespace testsupport
