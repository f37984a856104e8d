// The finishing dialogs under test: the Paper/Output panel opened on a
// printer (its context carries the bundle and the print dialog's window the
// dialogs centre on), a robot that plays the person, byte snapshots of the
// context and the folder the dialogs' pictures are saved in for review.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "paperoutput/PanelFixture.h"
#include "platform/robot.h"

namespace fintest {

namespace fs = std::filesystem;

// A byte copy of the panel context, to see that nothing changed.
struct Snapshot {
  explicit Snapshot(const _PaperOutputContext* c) { std::memcpy(bytes, c, sizeof bytes); }
  bool same(const _PaperOutputContext* c) const { return std::memcmp(bytes, c, sizeof bytes) == 0; }
  unsigned char bytes[sizeof(_PaperOutputContext)];
};

// Where the pictures of the dialogs go: beside the test programs.
inline std::string picturePath(const std::string& name) {
  const fs::path folder = fs::path(ORVEL_TEST_BINARY_DIR) / "finishing-pictures";
  fs::create_directories(folder);
  return (folder / (name + ".png")).string();
}

class FinishingTest : public potest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    openPanel();
    // The help book, as the shell's Initialize registers it.
    CFURLRef url = CFBundleCopyBundleURL(potest::productBundle());
    FSRef ref{};
    if (url && CFURLGetFSRef(url, &ref)) AHRegisterHelpBook(&ref);
    if (url) CFRelease(url);
  }
  // The sample printer with the given installed features in place of the
  // product's table (rows without an option: always installed).
  void useFeatures(const _InstalledFeatureMap* features) {
    UnloadInstallableOptions();
    LoadInstallableOptions(PPDGetCurrent(), features);
  }
  // Runs fn while the robot plays the steps in the window.
  template <typename Fn>
  OSStatus play(const std::string& window, robot::Steps steps, Fn fn) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue(window, std::move(steps));
    return fn();
  }
  // The page format's paper of the current session.
  void usePaper(const char* keyword) { ASSERT_EQ(PlatformSessionSetPaper(session_, keyword), noErr) << keyword; }
  void setPaperName(CFStringRef name) {
    PMTicketRef format = nullptr, paper = nullptr;
    CFTypeRef data = nullptr;
    SInt32 handle = 0;
    ASSERT_EQ(PMSessionGetDataFromSession(session_, kPDE_PMPageFormatRef, &data), noErr);
    ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle));
    format = PlatformTicketFromHandle(handle);
    ASSERT_EQ(PMTicketGetTicket(format, kPMPaperInfoTicket, 0, &paper), noErr);
    if (name)
      ASSERT_EQ(PMTicketSetCFString(paper, CFSTR("test"), kPMPaperNameKey, name, false), noErr);
    else
      ASSERT_EQ(PMTicketReleaseItem(paper, kPMPaperNameKey), noErr);
  }
};

}  // namespace fintest
