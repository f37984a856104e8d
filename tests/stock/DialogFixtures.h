// Shared pieces of the stock dialog tests: the product's built bundle with
// its help book registered and its artwork indexed, the user's folders and
// the locale pointed at a temporary folder and a chosen locale, a robot
// that makes every failure a test failure, and the folder where the
// dialogs' pictures are saved for review.
#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/cf.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "services/ImageImportManager.h"
#include "shell/TempFolders.h"
#include "stock/StockMenuFixtures.h"

namespace stocktest {

// Where the dialogs' pictures go (the build folder of the tests).
inline std::string pictureFile(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(ORVEL_TEST_BINARY_DIR) / "pictures";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

inline FSRef fsRefOf(const std::string& path) {
  FSRef ref{};
  std::strncpy(ref.path, path.c_str(), sizeof ref.path - 1);
  return ref;
}

// A dialog test: temporary user folders, a locale, the product's bundle
// with help and artwork, and a robot (made per run).
class DialogTest : public ::testing::Test {
 protected:
  explicit DialogTest(const char* locale = "en_US.UTF-8") : locale_("LC_ALL", locale) {}

  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    for (const char* folder : {"home", "config/Preferences", "local"})
      std::filesystem::create_directories(dir_.path() / folder);
    bundle_ = productBundle();
    ASSERT_NE(bundle_, nullptr);
    FSRef bundleRef = fsRefOf(ORVEL_BUNDLE_DIR);
    AHRegisterHelpBook(&bundleRef);
    artwork_ = std::make_unique<ImageImportManager>(fsRefOf(std::string(ORVEL_BUNDLE_DIR) + "/Contents/Resources"));
  }

  // A robot that reports failures as failures of the test.
  std::unique_ptr<robot::Robot> robotFor(const std::string& window, robot::Steps steps) {
    auto bot = std::make_unique<robot::Robot>(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot->queue(window, std::move(steps));
    return bot;
  }

  // The help pages opened since the test began.
  std::vector<std::string> helpPagesSince(size_t first) const {
    std::vector<std::string> pages;
    const auto requests = robot::helpRequests();
    for (size_t i = first; i < requests.size(); ++i)
      pages.push_back(requests[i].page + (requests[i].found ? "" : " (missing)"));
    return pages;
  }

  shelltest::TempDir dir_;
  shelltest::ScopedEnv home_{"HOME", (dir_.path() / "home").c_str()};
  shelltest::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").c_str()};
  shelltest::ScopedEnv localRoot_{"PLATFORM_LOCAL_ROOT", (dir_.path() / "local").c_str()};
  shelltest::ScopedEnv locale_;
  CFBundleRef bundle_ = nullptr;
  std::unique_ptr<ImageImportManager> artwork_;
};

}  // namespace stocktest
