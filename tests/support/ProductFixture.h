// The product's bundle as the build assembles it (nibs, texts, artwork and
// help book), for tests of the panels and dialogs; temporary home and
// machine-wide folders; the artwork cache over the bundle's Resources; a
// folder for the pictures of windows saved for review.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/cf.h"
#include "platform/robot.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "services/ImageImportManager.h"
#include "shell/TempFolders.h"

namespace producttest {

namespace fs = std::filesystem;

// The product's bundle, made once for the process and kept; its help book
// is registered.
inline CFBundleRef productBundle() {
  static CFBundleRef bundle = [] {
    std::string path = ORVEL_BUNDLE_DIR;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    CFBundleRef made = CFBundleCreate(nullptr, url);
    CFRelease(url);
    FSRef ref{};
    std::strncpy(ref.path, path.c_str(), sizeof ref.path - 1);
    AHRegisterHelpBook(&ref);
    return made;
  }();
  return bundle;
}

// Where the pictures of windows go: <test binary dir>/pictures.
inline std::string pictureFolder() {
  fs::path folder = fs::path(ORVEL_TEST_BINARY_DIR) / "pictures";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder.string();
}

inline std::string picturePath(const std::string& name) { return (fs::path(pictureFolder()) / name).string(); }

// Every test: temporary folders, the product's bundle and its artwork.
class ProductTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    bundle_ = productBundle();
    ASSERT_NE(bundle_, nullptr);
    FSRef ref{};
    const std::string resources = std::string(ORVEL_BUNDLE_DIR) + "/Contents/Resources";
    std::strncpy(ref.path, resources.c_str(), sizeof ref.path - 1);
    artwork_ = std::make_unique<ImageImportManager>(ref);
  }
  void TearDown() override { artwork_.reset(); }

  shelltest::TempDir dir_;
  shelltest::ScopedEnv home_{"HOME", (dir_.path() / "home").c_str()};
  shelltest::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").c_str()};
  shelltest::ScopedEnv localRoot_{"PLATFORM_LOCAL_ROOT", (dir_.path() / "local").c_str()};
  shelltest::ScopedEnv locale_{"LC_ALL", "en_US.UTF-8"};
  CFBundleRef bundle_ = nullptr;
  std::unique_ptr<ImageImportManager> artwork_;
};

// The text of a CF string in UTF-8; "(null)" for NULL.
inline std::string utf8(CFStringRef s) { return shelltest::utf8(s); }

// Takes ownership of a CF string and answers its text.
inline std::string take(CFStringRef s) {
  std::string text = utf8(s);
  if (s) CFRelease(s);
  return text;
}

}  // namespace producttest
