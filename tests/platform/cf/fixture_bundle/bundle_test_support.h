// Helpers shared by the bundle and plug-in tests: owned CF references,
// file URLs, and scratch bundles in a temporary folder that goes with the
// test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace bundletest {

namespace fs = std::filesystem;

template <typename T>
cf::Ref<T> own(T* p) {
  return cf::Ref<T>::adopt(p);
}

inline cf::Ref<const __CFString> str(const std::string& text) {
  return own(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
}

inline cf::Ref<const __CFURL> fileURL(const std::string& path, bool isDirectory = true) {
  return own(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                     static_cast<CFIndex>(path.size()), isDirectory));
}

// The path of a file URL; empty for NULL.
inline std::string pathOf(CFURLRef url) {
  char buffer[4096];
  if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
    return std::string();
  return buffer;
}

inline std::string text(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string("(null)"); }

// The fixture bundle built into the build tree.
inline std::string fixturePath() { return fs::canonical(ORVEL_FIXTURE_BUNDLE).string(); }

inline void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string infoPlist(const std::string& identifier, const std::string& executable) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>" + identifier + "</string>"
         "<key>CFBundleExecutable</key><string>" + executable + "</string></dict></plist>\n";
}

// A temporary folder, removed with everything in it when the test ends.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cf_bundle_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  // Makes name.bundle with an Info.plist holding info (none when info is
  // empty) and answers its path.
  std::string makeBundle(const std::string& name, const std::string& info) {
    fs::path folder = root_ / (name + ".bundle");
    fs::create_directories(folder / "Contents" / "Resources");
    if (!info.empty()) writeFile(folder / "Contents" / "Info.plist", info);
    return folder.string();
  }

  fs::path root_;
};

}  // namespace bundletest
