// The pinned font set of the text and font tests: fontconfig reads our own
// configuration (tests/fixtures/fonts/fonts.conf), with its cache in a
// temporary folder. Registered before any test reads the fonts.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace gtest_graphics {

class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("pinned-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    setenv("FONTCONFIG_FILE", ORVEL_SHARED_FIXTURES "/fonts/fonts.conf", 1);
    setenv("XDG_CACHE_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::filesystem::path root_;
};

inline const ::testing::Environment* const kPinnedFonts = ::testing::AddGlobalTestEnvironment(new PinnedFonts);

}  // namespace gtest_graphics
