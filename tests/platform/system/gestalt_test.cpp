// Gestalt: the default system version, versions set by the stand-in call,
// the capped 'sysv' digits and unknown selectors.
#include <gtest/gtest.h>

#include "platform/system.h"

namespace {

// Sets system versions with PlatformSetSystemVersion and checks what Gestalt answers to the four
// version selectors, then the default and the refusals. The version is shared by the whole
// process, so the fixture puts 10.6.8 back after each case; the default test sets nothing and
// relies on that.
struct VersionCase {
  SInt32 major, minor, bugFix;
  SInt32 sysv;
};

class GestaltVersion : public testing::TestWithParam<VersionCase> {
 protected:
  void TearDown() override { PlatformSetSystemVersion(10, 6, 8); }
};

TEST_P(GestaltVersion, AnswersEverySelectorOfTheSetVersion) {
  const VersionCase& c = GetParam();
  PlatformSetSystemVersion(c.major, c.minor, c.bugFix);
  SInt32 v = -1;
  ASSERT_EQ(noErr, Gestalt(gestaltSystemVersion, &v));
  EXPECT_EQ(c.sysv, v);
  ASSERT_EQ(noErr, Gestalt(gestaltSystemVersionMajor, &v));
  EXPECT_EQ(c.major, v);
  ASSERT_EQ(noErr, Gestalt(gestaltSystemVersionMinor, &v));
  EXPECT_EQ(c.minor, v);
  ASSERT_EQ(noErr, Gestalt(gestaltSystemVersionBugFix, &v));
  EXPECT_EQ(c.bugFix, v);
}

// The combined value has one hex digit each for minor and bug fix, capped at 9: 10.4.11 gives
// 0x1049 and 10.12.3 gives 0x1093, while the separate selectors still answer 11 and 12.
INSTANTIATE_TEST_SUITE_P(Versions, GestaltVersion,
                         testing::Values(VersionCase{10, 6, 8, 0x1068}, VersionCase{10, 3, 9, 0x1039},
                                         VersionCase{10, 4, 11, 0x1049}, VersionCase{10, 5, 0, 0x1050},
                                         VersionCase{10, 12, 3, 0x1093}));

TEST(Gestalt, DefaultsTo1068) {
  SInt32 v = 0;
  ASSERT_EQ(noErr, Gestalt(gestaltSystemVersion, &v));
  EXPECT_EQ(0x1068, v);
  ASSERT_EQ(noErr, Gestalt(gestaltSystemVersionMinor, &v));
  EXPECT_EQ(6, v);
}

TEST(Gestalt, UnknownSelectorsAndNullResponsesAreRefused) {
  SInt32 v = 1234;
  EXPECT_EQ(gestaltUndefSelectorErr, Gestalt(0x7A7A7A7A /* 'zzzz' */, &v));
  // A refused selector leaves the caller's variable as it was.
  EXPECT_EQ(1234, v);
  EXPECT_EQ(paramErr, Gestalt(gestaltSystemVersion, nullptr));
}

}  // namespace
