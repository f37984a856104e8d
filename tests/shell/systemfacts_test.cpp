// System version gates, the current PPD's custom page-size limits and
// digit counts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <ostream>
#include <string>

#include "platform/print.h"
#include "platform/system.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "services/SystemFacts.h"

namespace {

// ---- Version gates ----------------------------------------------------------
// The answers are kept for the process, so each case runs in a child
// process of its own that sets the version first and exits with the answers
// as bits (1: 10.4 or later, 2: 10.5 or later).

struct VersionCase {
  // Only these three numbers are fed to PlatformSetSystemVersion; the two flags below them are the
  // expected answers, so a case such as 10.4.11 carries true and false.
  SInt32 major, minor, bugFix;
  bool on104, on105;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// VersionCase; without it a failing case would be printed as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << c.major << "." << c.minor << "." << c.bugFix << " -> 10.4+ " << c.on104 << ", 10.5+ " << c.on105;
}

class VersionGateTest : public ::testing::TestWithParam<VersionCase> {};

// Packs both answers into the exit status, the only thing the parent reads: 10.3.9 gives 0,
// 10.4.11 gives 1 and 10.5.0 gives 1 | 2 = 3. _exit ends the child at once, without running exit
// handlers or static destructors.
[[noreturn]] void exitWithGates() { ::_exit((RunningOn104OrLater() ? 1 : 0) | (RunningOn105OrLater() ? 2 : 0)); }

TEST_P(VersionGateTest, AnswersForTheConfiguredVersion) {
  // The threadsafe style starts the test binary afresh for the child instead of only forking, so
  // the child cannot inherit an answer that the parent process has already kept.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const VersionCase& c = GetParam();
  // The version must be set before the first gate is asked, because the first answer stays. The
  // expected status is built from the same two bits that exitWithGates uses.
  EXPECT_EXIT(
      {
        PlatformSetSystemVersion(c.major, c.minor, c.bugFix);
        exitWithGates();
      },
      ::testing::ExitedWithCode((c.on104 ? 1 : 0) | (c.on105 ? 2 : 0)), "");
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionGateTest,
                         ::testing::Values(VersionCase{10, 3, 9, false, false}, VersionCase{10, 4, 0, true, false},
                                           VersionCase{10, 4, 11, true, false}, VersionCase{10, 5, 0, true, true},
                                           VersionCase{10, 6, 8, true, true}, VersionCase{10, 10, 0, true, true},
                                           VersionCase{11, 0, 0, true, true}, VersionCase{9, 9, 9, false, false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           const VersionCase& c = info.param;
                           // Test names may hold only letters, digits and underscores, so 10.4.11
                           // becomes v10_4_11.
                           return "v" + std::to_string(c.major) + "_" + std::to_string(c.minor) + "_" +
                                  std::to_string(c.bugFix);
                         });

TEST(VersionGateCacheTest, FirstAnswerStandsForTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Under 10.3.0 the first gate answers false, so the || goes on to ask the second and both
  // answers are kept. After the change to 10.6.8 both must still be false for the child to exit
  // with 0.
  EXPECT_EXIT(
      {
        PlatformSetSystemVersion(10, 3, 0);
        bool first = RunningOn104OrLater() || RunningOn105OrLater();
        PlatformSetSystemVersion(10, 6, 8);
        ::_exit(!first && !RunningOn104OrLater() && !RunningOn105OrLater() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- Custom page-size limits -----------------------------------------------

class MediaLimitsTest : public ::testing::Test {
 protected:
  // Runs for the test without a printer too, where session_ is still null. The global is cleared
  // before the release so that it does not point at a session this fixture has given up.
  void TearDown() override {
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    if (session_) PMRelease(session_);
  }
  // A failed assertion here leaves only this helper, not the calling test, and the session is then
  // not made current.
  void openPrinter(const char* ppdFile) {
    std::string path = std::string(ORVEL_SHARED_FIXTURES) + "/ppd/" + ppdFile;
    ASSERT_EQ(noErr, PlatformSessionCreateForPrinter(CFSTR("Orvel Test"), path.c_str(), "lpd://127.0.0.1/orvel",
                                                     &session_));
    gCurrentPrintSession = session_;
  }
  void expectLimits(float minW, float minH, float maxW, float maxH) {
    // No case expects -1, so an output that GetMediaLimits leaves unwritten fails, even where the
    // expected limit is 0.
    float v[4] = {-1, -1, -1, -1};
    GetMediaLimits(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_FLOAT_EQ(minW, v[0]);
    EXPECT_FLOAT_EQ(minH, v[1]);
    EXPECT_FLOAT_EQ(maxW, v[2]);
    EXPECT_FLOAT_EQ(maxH, v[3]);
  }
  PMPrintSession session_ = nullptr;
};

// openPrinter is not called, so no session is current when the limits are asked for.
TEST_F(MediaLimitsTest, WithoutPPDTheFixedLimits) { expectLimits(432, 432, 864, 864); }

TEST_F(MediaLimitsTest, ThePPDsCustomSizeParameters) {
  openPrinter("Orvel-StdFinisher.ppd");
  ASSERT_NE(nullptr, PPDGetCurrent());
  expectLimits(252, 360, 936, 1368);
  // Any of the four may be left out.
  float maxHeight = 0;
  // Only the last output is wanted; it must be the same 1368 that the full call gave as the
  // maximum height.
  GetMediaLimits(nullptr, nullptr, nullptr, &maxHeight);
  EXPECT_FLOAT_EQ(1368, maxHeight);
}

TEST_F(MediaLimitsTest, APPDWithoutCustomSizesOffersNone) {
  openPrinter("Orvel-UTF8.ppd");
  // Proves that a PPD is open, so the zeros below come from a PPD without custom sizes and not
  // from the case without a PPD, which would give 432 and 864.
  ASSERT_NE(nullptr, PPDGetCurrent());
  expectLimits(0, 0, 0, 0);
}

// ---- Digit counts --------------------------------------------------------

struct DigitCase {
  long n;
  long digits;
};

void PrintTo(const DigitCase& c, std::ostream* os) { *os << c.n << " has " << c.digits << " digits"; }

class CountDigitsTest : public ::testing::TestWithParam<DigitCase> {};

// The sign does not count: -1000 has four digits, as 1000 has.
TEST_P(CountDigitsTest, CountsTheDecimalDigitsOfTheMagnitude) {
  EXPECT_EQ(GetParam().digits, CountDigits(GetParam().n));
}

// Zero still has one digit, and the pairs 9 and 10, 999 and 1000, 9999999 and 10000000 catch a
// count that is off by one at a power of ten. LONG_MIN has no positive counterpart in a long, so
// simply negating it would overflow; its 19 digits assume a 64-bit long.
INSTANTIATE_TEST_SUITE_P(Numbers, CountDigitsTest,
                         ::testing::Values(DigitCase{0, 1}, DigitCase{-5, 1}, DigitCase{9, 1}, DigitCase{10, 2},
                                           DigitCase{100, 3}, DigitCase{999, 3}, DigitCase{1000, 4},
                                           DigitCase{-1000, 4}, DigitCase{9999999, 7}, DigitCase{10000000, 8},
                                           DigitCase{INT32_MAX, 10}, DigitCase{INT32_MIN, 10},
                                           DigitCase{LONG_MIN, 19}),
                         [](const ::testing::TestParamInfo<DigitCase>& info) {
                           // Named by index, since the minus sign of a negative number is not
                           // allowed in a test name.
                           return "case" + std::to_string(info.index);
                         });

}  // namespace
