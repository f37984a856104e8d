// libFuzzer target for the string-table reader: any bytes give a dictionary
// of strings, or NULL with an error, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/cf/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 24)) return 0;
  CFDataRef data = CFDataCreate(nullptr, bytes, static_cast<CFIndex>(size));
  std::string error;
  CFDictionaryRef table = cf::CreateStringsTableFromData(data, &error);
  if (!table && error.empty()) std::abort();
  if (table) {
    if (CFGetTypeID(table) != CFDictionaryGetTypeID()) std::abort();
    std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(table)));
    std::vector<const void*> values(keys.size());
    if (!keys.empty()) CFDictionaryGetKeysAndValues(table, keys.data(), values.data());
    for (size_t i = 0; i < keys.size(); ++i)
      if (CFGetTypeID(keys[i]) != CFStringGetTypeID() || CFGetTypeID(values[i]) != CFStringGetTypeID()) std::abort();
    CFRelease(table);
  }
  CFRelease(data);
  return 0;
}
