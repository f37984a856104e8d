// The delayed print dialog from the product's bundle, played by the robot
// with the present moment pinned (the platform's clock) in a pinned time
// zone: the time of day typed into the clock becomes today's or, once
// passed, the next day's, also across daylight-saving changes; Cancel
// keeps the time; the picture is saved for review.
#include <stdlib.h>

#include <ctime>
#include <string>

#include "paperoutput/DelayedPrintDialog.h"
#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/PanelFixture.h"
#include "platform/robot.h"

namespace {

using potest::PanelTest;

const robot::Target kClock{'VPDE', 21001};
const robot::Target kOK{'VPDE', 1};
const robot::Target kCancel{'VPDE', 2};

SInt64 gPinnedNow = 0;
SInt64 pinnedClock() { return gPinnedNow; }

struct LocalTime {
  int year, month, day, hour, minute, second;
};

class DelayedPrintTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    const char* old = getenv("TZ");
    if (old) savedTZ_ = old;
    hadTZ_ = old != nullptr;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    makeWindow();  // the artwork cache for the picture
  }
  void TearDown() override {
    PlatformSetClock(nullptr);
    if (hadTZ_)
      setenv("TZ", savedTZ_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    PanelTest::TearDown();
  }

  // The moment of a Berlin wall-clock time (seconds since 1970 UTC).
  static SInt64 unixAt(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    return static_cast<SInt64>(mktime(&tm));
  }
  // That wall-clock time as the dialog counts it.
  static LongDateTime countAt(const LocalTime& t) { return PlatformLongDateTimeFromUnixTime(unixAt(t)); }

  void pinNow(const LocalTime& t) {
    gPinnedNow = unixAt(t);
    PlatformSetClock(pinnedClock);
  }

  OSStatus run(robot::Steps steps, SInt64* time) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("DelayedPrint", std::move(steps));
    return RunModalDelayedPrintSetup(potest::productBundle(), time);
  }

  std::string savedTZ_;
  bool hadTZ_ = false;
};

struct DelayCase {
  const char* name;
  LocalTime now;
  const char* typed;  // HH:MM into the clock
  LocalTime expected;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class DelayedPrintTimes : public DelayedPrintTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedPrintTimes, TheTypedTimeOfDayIsTodayOrOncePassedTomorrow) {
  const DelayCase& c = GetParam();
  pinNow(c.now);
  // The panel's default: local midnight starting tomorrow.
  SInt64 time = StartOfNextLocalDay(PlatformGetLongDateTime());
  ASSERT_EQ(run(robot::Steps().expectText(kClock, "00:00").type(kClock, c.typed).click(kOK), &time), noErr);
  LongDateRec got;
  LongSecondsToDate(&time, &got);
  EXPECT_EQ(time, countAt(c.expected)) << got.ld.year << "-" << got.ld.month << "-" << got.ld.day << " " << got.ld.hour
                                       << ":" << got.ld.minute << ":" << got.ld.second;
}

const DelayCase kDelayCases[] = {
    {"later_today", {2024, 6, 12, 9, 30, 0}, "14:05", {2024, 6, 12, 14, 5, 0}},
    {"already_passed", {2024, 6, 12, 15, 0, 0}, "14:05", {2024, 6, 13, 14, 5, 0}},
    {"equal_to_now", {2024, 6, 12, 14, 5, 0}, "14:05", {2024, 6, 12, 14, 5, 0}},
    {"a_minute_ago", {2024, 6, 12, 14, 6, 0}, "14:05", {2024, 6, 13, 14, 5, 0}},
    // Summer time begins at 02:00 on 31 March: the next day is 23 hours long.
    {"tomorrow_across_spring_forward", {2024, 3, 30, 22, 0, 0}, "21:30", {2024, 3, 31, 21, 30, 0}},
    // Summer time ends at 03:00 on 27 October: the next day is 25 hours long.
    {"tomorrow_across_fall_back", {2024, 10, 26, 23, 0, 0}, "08:00", {2024, 10, 27, 8, 0, 0}},
    {"tomorrow_is_next_year", {2024, 12, 31, 23, 50, 0}, "00:10", {2025, 1, 1, 0, 10, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DelayedPrintTimes, ::testing::ValuesIn(kDelayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelayedPrintTest, TheClockShowsTheGivenTimeAndCancelKeepsIt) {
  pinNow({2024, 6, 12, 9, 30, 0});
  SInt64 time = countAt({2024, 6, 12, 18, 45, 0});
  const SInt64 before = time;
  ASSERT_EQ(run(robot::Steps().expectText(kClock, "18:45").type(kClock, "07:15").click(kCancel), &time), noErr);
  EXPECT_EQ(time, before);
  ASSERT_EQ(run(robot::Steps().type(kClock, "07:15").pressEscape(), &time), noErr);
  EXPECT_EQ(time, before);
}

TEST_F(DelayedPrintTest, ThePictureIsSavedForReview) {
  pinNow({2024, 6, 12, 9, 30, 0});
  SInt64 time = countAt({2024, 6, 12, 17, 30, 0});
  const std::string file = std::string(ORVEL_TEST_BINARY_DIR) + "/delayed-print-dialog.png";
  std::error_code ec;
  std::filesystem::remove(file, ec);
  bool buttonsApart = false;
  auto steps = robot::Steps()
                   .call("OK and Cancel stand side by side",
                         [&](WindowRef w) {
                           ControlRef ok = nullptr, cancel = nullptr;
                           const ControlID okID{'VPDE', 1}, cancelID{'VPDE', 2};
                           GetControlByID(w, &okID, &ok);
                           GetControlByID(w, &cancelID, &cancel);
                           Rect a{}, b{};
                           GetControlBounds(ok, &a);
                           GetControlBounds(cancel, &b);
                           buttonsApart = ok && cancel && b.right < a.left;
                         })
                   .snapshot(file)
                   .click(kCancel);
  ASSERT_EQ(run(std::move(steps), &time), noErr);
  EXPECT_TRUE(buttonsApart);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(DelayedPrintTest, AMissingBundleOrTimeIsRefused) {
  SInt64 time = 0;
  EXPECT_EQ(RunModalDelayedPrintSetup(nullptr, &time), paramErr);
  EXPECT_EQ(RunModalDelayedPrintSetup(potest::productBundle(), nullptr), paramErr);
}

}  // namespace
