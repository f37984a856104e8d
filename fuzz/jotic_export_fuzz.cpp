// libFuzzer target for the job-ticket export's writer over settings it did
// not make: the ticket's values may come from an imported job-ticket file,
// so any property-list dictionary as the export's settings gives a
// document that libxml2 reads as well-formed XML, or nothing (no options),
// never a crash.
#include <libxml/parser.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "jotic/JoticExport.h"
#include "platform/cf.h"

namespace {

std::string written;
int keep(int, const char* text, size_t) {
  written += text;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 20)) return 0;
  CFDataRef data = CFDataCreate(nullptr, bytes, static_cast<CFIndex>(size));
  CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
  CFRelease(data);
  if (!list) return 0;
  if (CFGetTypeID(list) == CFDictionaryGetTypeID()) {
    const JoticWriteSink sink = {0, keep};
    written.clear();
    for (int coverFlag : {0, 1}) {
      OSStatus status = WriteJOTICToSink(&sink, static_cast<CFDictionaryRef>(list), coverFlag, CFSTR("Green"));
      if (status == noErr) {
        xmlDocPtr doc = xmlReadMemory(written.data(), static_cast<int>(written.size()), "fuzz.jotic", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc) std::abort();
        xmlFreeDoc(doc);
      } else if (!written.empty()) {
        std::abort();
      }
      written.clear();
    }
  }
  CFRelease(list);
  return 0;
}
