// Reading and writing a named-paper library of 300 papers, next to reading
// and writing the same property list with the platform's plist calls alone,
// so the library's own cost (entry dictionaries, the lock, the re-read
// before each write) shows as a ratio. The files live in a temporary
// Preferences folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cf.h"
#include "services/Preferences.h"
#include "stock/StockLibrary.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPapers = 300;

// A temporary home with a library file of kPapers papers, made once.
struct LibraryFolder {
  LibraryFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root = pattern;
    fs::create_directories(root / "config/Preferences");
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("PLATFORM_LOCAL_ROOT", (root / "machine").c_str(), 1);

    StockLibraryList list(true);
    for (int i = 0; i < kPapers; ++i) {
      Stock stock;
      stock.setSize(4);
      stock.setColor(1 + i % 13);
      stock.setType(1);
      stock.setWeight(60 + i % 140);
      std::string name = "Paper " + std::to_string(i) + " & <coated>";
      CFStringRef text = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
      stock.setCustomName(text);
      stock.setComment(CFSTR("Shelf 3, left"));
      StockLibrary entry;
      entry.setStock(stock);
      entry.setName(text);
      CFRelease(text);
      CFStringRef uuid = list.add(&entry);
      if (i == kPapers / 2) someUUID = CFStringCreateCopy(nullptr, uuid);
    }
    file = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(file, kStockLibraryStockListKey, list.stockList());
    if (!WriteUserPreferences(kStockLibraryFileName, file)) std::abort();
    std::string path = (root / "config/Preferences/com.orvel.print.stocklibrary").string();
    url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                  static_cast<CFIndex>(path.size()), false);
  }
  ~LibraryFolder() {
    CFRelease(url);
    CFRelease(file);
    CFRelease(someUUID);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  CFMutableDictionaryRef file = nullptr;
  CFStringRef someUUID = nullptr;
  CFURLRef url = nullptr;
};

LibraryFolder& folder() {
  static LibraryFolder f;
  return f;
}

void BM_LibraryRead(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    StockLibraryList list;
    if (CFDictionaryGetCount(list.stockList()) != kPapers) std::abort();
  }
}
BENCHMARK(BM_LibraryRead)->Unit(benchmark::kMillisecond);

void BM_PlistRead(benchmark::State& state) {
  CFURLRef url = folder().url;
  for (auto _ : state) {
    CFDataRef data = NULL;
    if (!CFURLCreateDataAndPropertiesFromResource(nullptr, url, &data, nullptr, nullptr, nullptr)) std::abort();
    CFPropertyListRef plist =
        CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListMutableContainersAndLeaves, nullptr);
    if (!plist) std::abort();
    CFRelease(plist);
    CFRelease(data);
  }
}
BENCHMARK(BM_PlistRead)->Unit(benchmark::kMillisecond);

// One named paper changed and the library written: under the lock, the file
// is read again, the change applied and the whole file written.
void BM_LibraryWrite(benchmark::State& state) {
  StockLibraryList list;
  CFTypeRef stored = CFDictionaryGetValue(list.stockList(), folder().someUUID);
  StockLibrary entry(static_cast<CFDictionaryRef>(stored));
  SInt32 weight = 60;
  for (auto _ : state) {
    entry.stock().setWeight(weight = weight == 60 ? 61 : 60);
    list.update(folder().someUUID, &entry);
  }
}
BENCHMARK(BM_LibraryWrite)->Unit(benchmark::kMillisecond);

void BM_PlistWrite(benchmark::State& state) {
  LibraryFolder& f = folder();
  for (auto _ : state) {
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, f.file);
    SInt32 error = 0;
    if (!xml || !CFURLWriteDataAndPropertiesToResource(f.url, xml, nullptr, &error)) std::abort();
    CFRelease(xml);
  }
}
BENCHMARK(BM_PlistWrite)->Unit(benchmark::kMillisecond);

}  // namespace
