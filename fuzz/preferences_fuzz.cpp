// libFuzzer target for preference files as the product reads them: the
// bytes are the user's preference file and the machine-wide file of the
// maker's folder (both in a temporary folder the target makes). Any bytes
// give a mutable dictionary (an unusable file is kept aside as
// "<name>.corrupt", never left in the way of the next save) and a
// machine-wide property list or NULL, never a crash. What was read is saved
// again and reads back equal.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf.h"
#include "services/Preferences.h"

namespace fs = std::filesystem;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The standard folders, pointed at a temporary folder for the whole run.
// Every save flushes the file and its folder to the disk (fsync), which on a
// disk costs milliseconds, so the folder is in memory (/dev/shm) where the
// system has one, else in TMPDIR or /tmp.
struct Folders {
  fs::path root;
  fs::path preferences;
  fs::path maker;
  Folders() {
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) base = tmp;
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string pattern = base + "/preferences_fuzz.XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr);
    root = pattern;
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("PLATFORM_LOCAL_ROOT", (root / "local").c_str(), 1);
    preferences = root / "config" / "Preferences";
    maker = root / "local" / "Application Support" / "Orvel";
    fs::create_directories(preferences);
    fs::create_directories(maker);
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  static void write(const fs::path& path, const uint8_t* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    check(static_cast<bool>(out));
  }
  void clear() {
    for (const fs::path& folder : {preferences, maker})
      for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 22)) return 0;
  static Folders folders;
  folders.clear();
  const fs::path file = folders.preferences / "com.orvel.fuzz.plist";
  Folders::write(file, bytes, size);
  Folders::write(folders.maker / "Fuzz.plist", bytes, size);

  CFMutableDictionaryRef prefs = CopyUserPreferences(CFSTR("com.orvel.fuzz.plist"));
  check(prefs != nullptr && CFGetTypeID(prefs) == CFDictionaryGetTypeID());
  // Whatever did not read as a dictionary was moved aside (an empty file
  // holds nothing worth keeping), so the next save loses nothing.
  const bool keptAside = fs::exists(folders.preferences / "com.orvel.fuzz.plist.corrupt");
  check(keptAside != fs::exists(file));
  if (keptAside || size == 0) check(CFDictionaryGetCount(prefs) == 0);

  // Mutable containers: the product adds to what it read.
  CFDictionarySetValue(prefs, CFSTR("fuzz"), kCFBooleanTrue);
  // A binary list may hold a string XML cannot carry; then the save is
  // refused. XML dates are whole seconds; binary ones need not be.
  const bool binary = size >= 6 && std::string(reinterpret_cast<const char*>(bytes), 6) == "bplist";
  if (WriteUserPreferences(CFSTR("com.orvel.fuzz.plist"), prefs)) {
    CFMutableDictionaryRef back = CopyUserPreferences(CFSTR("com.orvel.fuzz.plist"));
    check(back && (binary || CFEqual(back, prefs)));
    CFRelease(back);
  } else {
    check(binary);
  }
  CFRelease(prefs);

  CFPropertyListRef shared = CopyXMLData(CFSTR("Fuzz.plist"));
  if (shared) CFRelease(shared);
  return 0;
}
