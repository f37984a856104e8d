// Importing a job ticket: the rich golden file read into settings with the
// shipped device profile (parse, every feature, the special pages), beside
// xmlReadFile of the same file alone, the floor. The ratio of the two is
// the import's own cost.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <string>

#include "jotic/DeviceProfile.h"
#include "jotic/JoticImport.h"
#include "platform/cf.h"
#include "shell/PDEShell.h"

namespace {

const char* const kRich = ORVEL_JOTIC_GOLDEN_DIR "/rich.jotic";

void loadProfile() {
  static bool loaded = [] {
    const std::string path = ORVEL_BUNDLE_DIR;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    gBundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    NimboInitialize();
    return NimboProfileLoaded();
  }();
  if (!loaded) std::abort();
}

void BM_ImportRichTicket(benchmark::State& state) {
  loadProfile();
  for (auto _ : state) {
    CFMutableDictionaryRef settings =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (JOTICImportFileAtPath(kRich, settings) != noErr || CFDictionaryGetCount(settings) == 0) std::abort();
    benchmark::DoNotOptimize(settings);
    CFRelease(settings);
  }
}
BENCHMARK(BM_ImportRichTicket)->Unit(benchmark::kMicrosecond);

// The floor: libxml2 reading the same file, nothing else.
void BM_XmlReadFileRichTicket(benchmark::State& state) {
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadFile(kRich, nullptr, XML_PARSE_NONET);
    if (!doc) std::abort();
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}
BENCHMARK(BM_XmlReadFileRichTicket)->Unit(benchmark::kMicrosecond);

}  // namespace
