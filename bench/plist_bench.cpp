// Reading and writing a property list the size of a user's paper library:
// a few hundred stock dictionaries of about twenty keys each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/cf.h"

namespace {

// A library of `stocks` dictionaries under the key "Stocks"; the caller
// releases it.
CFDictionaryRef library(int stocks) {
  CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (int i = 0; i < stocks; ++i) {
    CFMutableDictionaryRef stock =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The remainder of k by 4 picks the value's type, so the twenty keys split evenly: five
    // strings, five integers, five reals and five booleans.
    for (int k = 0; k < 20; ++k) {
      std::string key = "StockKey" + std::to_string(k);
      CFStringRef keyString = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
      CFTypeRef value;
      if (k % 4 == 0) {
        // The ampersand, the angle brackets and the two-byte UTF-8 letter make the writer escape
        // text and the reader decode it.
        std::string text = "Paper " + std::to_string(i) + " & <coated> caf\xC3\xA9";
        value = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
      } else if (k % 4 == 1) {
        SInt32 n = i * 100 + k;
        value = CFNumberCreate(nullptr, kCFNumberSInt32Type, &n);
      } else if (k % 4 == 2) {
        double d = i * 0.5 + k;
        value = CFNumberCreate(nullptr, kCFNumberFloat64Type, &d);
      } else {
        // The shared boolean constants are retained so that the common release below balances for
        // them too. k is odd here, so a stock's five booleans agree: all true for stock 0, all
        // false for stock 1.
        value = CFRetain((i + k) % 2 ? kCFBooleanTrue : kCFBooleanFalse);
      }
      CFDictionarySetValue(stock, keyString, value);
      // The dictionary's type callbacks retain key and value, so the local references must go or
      // each pass leaks them.
      CFRelease(keyString);
      CFRelease(value);
    }
    CFArrayAppendValue(list, stock);
    CFRelease(stock);
  }
  CFMutableDictionaryRef root =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(root, CFSTR("Stocks"), list);
  CFRelease(list);
  return root;
}

void BM_WriteXML(benchmark::State& state) {
  // Built before the loop, so only serialising and releasing the data are timed.
  CFDictionaryRef plist = library(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, plist);
    if (!xml) std::abort();
    benchmark::DoNotOptimize(xml);
    CFRelease(xml);
  }
  CFRelease(plist);
}
// The argument reaches library() through range(0): 300 stocks of 20 keys give 6000 values.
BENCHMARK(BM_WriteXML)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ReadXML(benchmark::State& state) {
  CFDictionaryRef plist = library(static_cast<int>(state.range(0)));
  CFDataRef xml = CFPropertyListCreateXMLData(nullptr, plist);
  if (!xml) std::abort();
  for (auto _ : state) {
    CFPropertyListRef back =
        CFPropertyListCreateFromXMLData(nullptr, xml, kCFPropertyListMutableContainersAndLeaves, nullptr);
    if (!back) std::abort();
    benchmark::DoNotOptimize(back);
    CFRelease(back);
  }
  // Throughput counts the XML bytes parsed: document length times iterations.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CFDataGetLength(xml));
  CFRelease(xml);
  CFRelease(plist);
}
BENCHMARK(BM_ReadXML)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
