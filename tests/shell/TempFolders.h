// Temporary folders, files, environment settings and fixture bundles for the
// shell's tests. Everything made here lives below one temporary folder that
// is removed afterwards; nothing touches the real home or system folders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/cf.h"

namespace shelltest {

namespace fs = std::filesystem;

// A new folder below the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orvel-shell-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) {
      // Folders a test made read-only must be writable again to be removed.
      for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      fs::remove_all(path_, ec);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  fs::path path_;
};

inline void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::optional<std::string> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An XML property list file's text around body (its top element).
inline std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Sets (or, for NULL, unsets) an environment variable for the object's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// HOME, XDG_CONFIG_HOME and PLATFORM_LOCAL_ROOT below a temporary folder
// for the test's life; SetUp makes the user's Preferences folder and the
// machine-wide Application Support folder.
class TempHomeTest : public ::testing::Test {
 protected:
  TempHomeTest()
      : home_("HOME", (dir_ / "home").c_str()),
        config_("XDG_CONFIG_HOME", (dir_ / "config").c_str()),
        root_("PLATFORM_LOCAL_ROOT", (dir_ / "root").c_str()) {}
  void SetUp() override {
    fs::create_directories(prefs());
    fs::create_directories(support());
  }
  fs::path prefs() const { return dir_ / "config/Preferences"; }
  fs::path support() const { return dir_ / "root/Application Support"; }
  // The maker's folder in Application Support (not made by SetUp).
  fs::path maker() const { return support() / "Orvel"; }

  TempDir dir_;
  ScopedEnv home_, config_, root_;
};

// An owned CF object.
template <typename T>
class Owned {
 public:
  explicit Owned(T ref = nullptr) : ref_(ref) {}
  ~Owned() {
    if (ref_) CFRelease(ref_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T get() const { return ref_; }
  operator T() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  T ref_;
};

inline CFStringRef str(const std::string& utf8) {
  return CFStringCreateWithCString(kCFAllocatorDefault, utf8.c_str(), kCFStringEncodingUTF8);
}

inline std::string utf8(CFStringRef s) {
  if (!s) return "(null)";
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
  std::string buffer(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return "(unconvertible)";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// A flat fixture bundle in folder: Info.plist with the given dictionary
// body (the XML between <dict> and </dict>) and English.lproj with the
// given Localizable.strings text. Answers the bundle (caller releases).
inline CFBundleRef makeBundle(const fs::path& folder, const std::string& infoEntries, const std::string& strings) {
  writeFile(folder / "Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>com.orvel.test." +
                folder.filename().string() + "</string>" + infoEntries + "</dict></plist>\n");
  writeFile(folder / "English.lproj" / "Localizable.strings", strings);
  std::string path = folder.string();
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), true));
  return CFBundleCreate(kCFAllocatorDefault, url);
}

}  // namespace shelltest
