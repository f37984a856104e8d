// libFuzzer target for the watermark library as the product reads it: the
// bytes are the machine-wide library file (in a temporary maker folder the
// target makes). Any bytes give a list or none, records or a reset record,
// font data or nothing, never a crash; glyphs read are always whole. A
// record read and saved again reads back equal, and a file that does not
// parse is kept aside before the save replaces it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "panels/watermark/WatermarkLibrary.h"
#include "platform/cf.h"
#include "services/Preferences.h"

namespace fs = std::filesystem;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct Folders {
  fs::path root;
  fs::path maker;
  Folders() {
    char pattern[] = "/tmp/watermark_library_fuzz.XXXXXX";
    check(::mkdtemp(pattern) != nullptr);
    root = pattern;
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("PLATFORM_LOCAL_ROOT", (root / "local").c_str(), 1);
    maker = root / "local" / "Application Support" / "Orvel";
    fs::create_directories(maker);
    ::chmod(maker.c_str(), 0755);
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void clear() {
    for (const auto& entry : fs::directory_iterator(maker)) fs::remove_all(entry.path());
  }
};

bool sameStored(const _WatermarkData& a, const _WatermarkData& b) {
  auto same = [](float x, float y) { return x == y || (x != x && y != y); };
  auto sameD = [](double x, double y) { return x == y || (x != x && y != y); };
  bool colours = true;
  for (int i = 0; i < 4; ++i) colours = colours && same(a.wellColor[i], b.wellColor[i]) && same(a.fontColor[i], b.fontColor[i]);
  return colours && a.text == b.text && a.fileName == b.fileName && a.filePath == b.filePath &&
         a.fontName == b.fontName && same(a.xOffset, b.xOffset) && same(a.yOffset, b.yOffset) &&
         sameD(a.xPos, b.xPos) && sameD(a.yPos, b.yPos) && a.angle == b.angle && a.density == b.density &&
         a.scale == b.scale && a.units == b.units && a.fontSize == b.fontSize && a.glyphs == b.glyphs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 22)) return 0;
  static Folders folders;
  folders.clear();
  const fs::path file = folders.maker / "com.orvel.printing.watermarks.plist";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    check(static_cast<bool>(out));
  }
  ::chmod(file.c_str(), 0664);

  CFMutableArrayRef list = nullptr;
  const Boolean hasList = loadWatermarkList(kWatermarkLibraryFileName, nullptr, &list);
  check(hasList == (list != nullptr));
  _WatermarkData first;
  bool haveFirst = false;
  if (list) {
    for (CFIndex i = 0; i < CFArrayGetCount(list) && i < 64; ++i) {
      CFTypeRef name = CFArrayGetValueAtIndex(list, i);
      check(CFGetTypeID(name) == CFStringGetTypeID());
      _WatermarkData r;
      if (loadWatermarkData(kWatermarkLibraryFileName, static_cast<CFStringRef>(name), &r)) {
        check(r.text.size() <= kWatermarkStringBytes && r.filePath.size() <= kWatermarkPathBytes);
        if (!haveFirst) first = r, haveFirst = true;
      }
      CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
      loadFontData(kWatermarkLibraryFileName, static_cast<CFStringRef>(name), data);
      CFRelease(data);
      IsReservedWatermarkName(kWatermarkLibraryFileName, static_cast<CFStringRef>(name));
    }
    CFRelease(list);
  }

  // Saving starts afresh from an unusable file, which is kept aside.
  const bool parsed = [] {
    CFPropertyListRef plist = CopyXMLData(kWatermarkLibraryFileName);
    const bool dict = plist && CFGetTypeID(plist) == CFDictionaryGetTypeID();
    if (plist) CFRelease(plist);
    return dict;
  }();
  _WatermarkData record = haveFirst ? first : _WatermarkData{};
  record.kind = kWatermarkKindText;
  if (record.text.empty()) record.text = "FUZZ";
  if (saveWatermarkData(kWatermarkLibraryFileName, &record)) {
    check(parsed || fs::exists(folders.maker / "com.orvel.printing.watermarks.plist.corrupt"));
    CFStringRef name = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(record.text.data()),
                                               static_cast<CFIndex>(record.text.size()), kCFStringEncodingUTF8, false);
    check(name != nullptr);
    _WatermarkData back;
    check(loadWatermarkData(kWatermarkLibraryFileName, name, &back));
    check(sameStored(record, back));
    removeWatermarkData(kWatermarkLibraryFileName, name);
    CFRelease(name);
  }
  return 0;
}
