// libFuzzer target for job-ticket files as the import reads them, with the
// shipped device profile: any bytes are refused or read, never a crash, and
// what is read keeps the import's rules (page ranges from 1 that do not end
// before they start, inserts of at least one sheet, save locations inside
// the job repository). Seeds: tests/fixtures/jotic/import/*.jotic.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "jotic/DeviceProfile.h"
#include "jotic/JoticImport.h"
#include "jotic/JoticImportFeature.h"
#include "shell/PDEShell.h"
#include "services/TicketAccess.h"

namespace fs = std::filesystem;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A bundle in a temporary folder carrying the shipped profile, loaded once.
struct Setup {
  fs::path root;
  fs::path input;
  Setup() {
    char pattern[] = "/tmp/jotic_import_fuzz.XXXXXX";
    check(::mkdtemp(pattern) != nullptr);
    root = pattern;
    fs::create_directories(root / "bundle" / "Contents" / "Resources");
    fs::copy_file(ORVEL_DEVICE_PROFILE, root / "bundle" / "Contents" / "Resources" / "Device Profile.plist");
    std::ofstream(root / "bundle" / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
           "<string>com.orvel.fuzz</string></dict></plist>";
    const std::string path = (root / "bundle").string();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    gBundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    NimboInitialize();
    check(NimboProfileLoaded());
    input = root / "input.jotic";
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void checkPages(CFDictionaryRef settings, CFStringRef key, bool range) {
  auto list = static_cast<CFArrayRef>(CFDictionaryGetValue(settings, key));
  if (!list) return;
  check(CFGetTypeID(list) == CFArrayGetTypeID());
  for (CFIndex i = 0; i < CFArrayGetCount(list); ++i) {
    auto page = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(list, i));
    SInt32 start = -1, second = -1;
    check(GetCFIndexFromCFDictionary(page, CFSTR("StartPage"), &start));
    check(GetCFIndexFromCFDictionary(page, range ? CFSTR("EndPage") : CFSTR("Quantity"), &second));
    check(range ? (start >= 1 && second >= start) : (start >= 0 && second >= 1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  {
    std::ofstream out(setup.input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CFMutableDictionaryRef settings =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const OSStatus status = JOTICImportFileAtPath(setup.input.c_str(), settings);
  check(status == noErr || status == kJOTICImportUnreadableErr);
  if (status != noErr) check(CFDictionaryGetCount(settings) == 0);
  checkPages(settings, CFSTR("com.orvel.print.SpecialPages.ExceptionList"), true);
  checkPages(settings, CFSTR("com.orvel.print.SpecialPages.InsertList"), false);
  if (auto jobType = static_cast<CFDictionaryRef>(CFDictionaryGetValue(settings, CFSTR("com.orvel.print.JobType")))) {
    auto location = static_cast<CFStringRef>(CFDictionaryGetValue(jobType, CFSTR("SavedJobLocation")));
    if (location) check(JOTICImportSaveLocationIsSafe(location));
  }
  CFRelease(settings);
  return 0;
}
