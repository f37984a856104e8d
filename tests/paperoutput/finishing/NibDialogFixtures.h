// Shared pieces of the tests of the finishing dialogs made from nib windows
// (multiple finishing, square fold, trim, advanced fold): the product's
// built bundle, installed features chosen by the test, the bundle's artwork
// for drawing, a robot that reports into the running test, and where the
// window pictures go.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paperoutput/PaperOutputContext.h"
#include "platform/cf.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "shell/ImageImportManager.h"
#include "shell/PPDAccess.h"
#include "shell/ppd_test_support.h"
#include "stock/StockMenuFixtures.h"
#include "support/cf_test_support.h"

namespace fintest {

namespace fs = std::filesystem;
using testsupport::utf8;

// The product's bundle as the build assembles it, with its help book
// registered so that help requests are recorded.
inline CFBundleRef productBundle() {
  static CFBundleRef bundle = [] {
    CFBundleRef made = stocktest::productBundle();
    FSRef ref{};
    std::strncpy(ref.path, ORVEL_BUNDLE_DIR, sizeof ref.path - 1);
    AHRegisterHelpBook(&ref);
    return made;
  }();
  return bundle;
}

// Exactly the named features are installed while the holder lives (for the
// current print session, or for no session).
class TestFeatures {
 public:
  explicit TestFeatures(const std::vector<std::string>& names) : ppd_("Orvel-KNQ.ppd") {
    for (const std::string& name : names)
      keys_.push_back(CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8));
    for (CFStringRef key : keys_) rows_.push_back({key, nullptr, nullptr, nullptr, 0});
    // A row that never holds, so that a table without features still loads.
    rows_.push_back({CFSTR("NeverInstalled"), CFSTR("Option1"), CFSTR("NoSuchChoice"), nullptr, 0});
    rows_.push_back({nullptr, nullptr, nullptr, nullptr, 0});
    UnloadInstallableOptions();
    loaded_ = ppd_.get() && LoadInstallableOptions(ppd_.get(), rows_.data());
  }
  ~TestFeatures() {
    UnloadInstallableOptions();
    for (CFStringRef key : keys_) CFRelease(key);
  }
  TestFeatures(const TestFeatures&) = delete;
  TestFeatures& operator=(const TestFeatures&) = delete;
  bool loaded() const { return loaded_; }

 private:
  ppdtest::OpenedPPD ppd_;
  std::vector<CFStringRef> keys_;
  std::vector<_InstalledFeatureMap> rows_;
  bool loaded_ = false;
};

// The bundle's artwork, so that the dialogs' pictures draw.
class Artwork {
 public:
  Artwork() {
    const std::string resources = std::string(ORVEL_BUNDLE_DIR) + "/Contents/Resources";
    FSRef folder{};
    std::strncpy(folder.path, resources.c_str(), sizeof folder.path - 1);
    manager_ = std::make_unique<ImageImportManager>(folder);
  }

 private:
  std::unique_ptr<ImageImportManager> manager_;
};

// Where a window picture for review goes (the folder is made).
inline std::string picturePath(const std::string& name) {
  const fs::path folder = fs::path(ORVEL_TEST_BINARY_DIR) / "pictures";
  fs::create_directories(folder);
  return (folder / name).string();
}

// A robot whose failures are failures of the running test.
inline std::unique_ptr<robot::Robot> makeRobot() {
  return std::make_unique<robot::Robot>(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
}

// The control of a window, by 'VPDE' id.
inline ControlRef controlOf(WindowRef window, SInt32 id, OSType signature = 'VPDE') {
  const ControlID controlID{signature, id};
  ControlRef control = nullptr;
  GetControlByID(window, &controlID, &control);
  return control;
}

// The control's title or text.
inline std::string titleOf(ControlRef control) {
  CFStringRef title = nullptr;
  if (!control || CopyControlTitleAsCFString(control, &title) != noErr || !title) return "<none>";
  std::string s = utf8(title);
  CFRelease(title);
  return s;
}

inline std::vector<std::string> strings(CFArrayRef array) {
  std::vector<std::string> out;
  for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i)
    out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  return out;
}

}  // namespace fintest
