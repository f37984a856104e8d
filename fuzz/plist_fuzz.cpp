// libFuzzer target for the property-list readers. Built twice: plist_fuzz
// feeds the bytes as they are (XML, or binary when they start with the
// magic), plist_binary_fuzz puts "bplist00" in front so that every input
// reaches the binary reader. Any bytes give a property list or NULL with an
// error string, never a crash; what is read is valid, copies equal, and
// writes as XML that reads back (equal, for XML input).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cf.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void readAndCheck(CFDataRef data, CFOptionFlags option, bool fromXML) {
  CFStringRef error = nullptr;
  CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, option, &error);
  check((plist == nullptr) == (error != nullptr));
  if (error) CFRelease(error);
  if (!plist) return;

  check(CFPropertyListIsValid(plist, kCFPropertyListBinaryFormat_v1_0));
  CFPropertyListRef copy = CFPropertyListCreateDeepCopy(nullptr, plist, option);
  check(copy && CFEqual(copy, plist));
  CFRelease(copy);

  // A binary list may hold strings XML cannot carry; then the writer refuses.
  CFDataRef xml = CFPropertyListCreateXMLData(nullptr, plist);
  check(!fromXML || xml);
  if (xml) {
    CFPropertyListRef back = CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListImmutable, nullptr);
    check(back != nullptr);
    // XML dates are whole seconds; binary ones need not be.
    if (fromXML) check(CFEqual(back, plist));
    CFRelease(back);
    CFRelease(xml);
  }
  CFRelease(plist);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
#ifdef PLIST_FUZZ_BINARY
  std::string input = "bplist00" + std::string(reinterpret_cast<const char*>(bytes), size);
#else
  std::string input(reinterpret_cast<const char*>(bytes), size);
#endif
  if (input.size() > (1u << 24)) return 0;
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(input.data()), static_cast<CFIndex>(input.size()));
  bool fromXML = input.compare(0, 8, "bplist00") != 0;
  readAndCheck(data, kCFPropertyListImmutable, fromXML);
  readAndCheck(data, kCFPropertyListMutableContainersAndLeaves, fromXML);
  CFRelease(data);
  return 0;
}
