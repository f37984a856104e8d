// Dates: Gregorian conversions both ways for dates before and after 2001,
// fixed and system time zones, validity, days of the week and CFDate
// objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "platform/cf.h"

namespace {

// One instant written twice, as calendar fields in GMT and as seconds since the start of 2001,
// with its day of the week. Times before 2001 are negative.
struct RoundTripCase {
  const char* name;
  CFGregorianDate date;
  CFAbsoluteTime at;
  SInt32 dayOfWeek;  // 1 Monday .. 7 Sunday
};

// The values can be checked by counting days. From noon on 29 February 2000 to the start of 2001
// is 306.5 days, and 306.5 * 86400 is 26481600. The row at -0.5 needs rounding down: rounding
// toward zero would put it on day 0, in 2001, and not on 31 December 2000 at 23:59:59.5.
const RoundTripCase kRoundTrips[] = {
    {"ReferenceDate", {2001, 1, 1, 0, 0, 0.0}, 0.0, 1},
    {"Epoch1904", {1904, 1, 1, 0, 0, 0.0}, -3061152000.0, 5},
    {"LastSecondBefore1970", {1969, 12, 31, 23, 59, 59.0}, -978307201.0, 3},
    {"LeapDayOf2000", {2000, 2, 29, 12, 0, 0.0}, -26481600.0, 2},
    {"LeapDayOf2024", {2024, 2, 29, 6, 30, 0.0}, 730881000.0, 4},
    {"March2100AfterACommonFebruary", {2100, 3, 1, 0, 0, 0.0}, 3129235200.0, 1},
    {"HalfASecondBefore2001", {2000, 12, 31, 23, 59, 59.5}, -0.5, 7},
    {"YearOne", {1, 1, 1, 0, 0, 0.0}, -63113904000.0, 1},
    {"LeapDayOf1600", {1600, 2, 29, 0, 0, 0.0}, -12649305600.0, 2},
    // Julian day 0: noon of 24 November 4714 BC, year -4713 counting a year 0.
    {"JulianDayZero", {-4713, 11, 24, 12, 0, 0.0}, -211845067200.0, 1},
};

class GregorianRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The two conversions are checked against the table separately, so errors that cancel each other
// in a round trip still show. A null zone means GMT here.
TEST_P(GregorianRoundTrip, DateAndAbsoluteTimeConvertBothWays) {
  const RoundTripCase& c = GetParam();
  EXPECT_DOUBLE_EQ(CFGregorianDateGetAbsoluteTime(c.date, nullptr), c.at);
  CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(c.at, nullptr);
  EXPECT_EQ(g.year, c.date.year);
  EXPECT_EQ(g.month, c.date.month);
  EXPECT_EQ(g.day, c.date.day);
  EXPECT_EQ(g.hour, c.date.hour);
  EXPECT_EQ(g.minute, c.date.minute);
  EXPECT_DOUBLE_EQ(g.second, c.date.second);
  EXPECT_TRUE(CFGregorianDateIsValid(g, kCFGregorianAllUnits));
  EXPECT_EQ(CFAbsoluteTimeGetDayOfWeek(c.at, nullptr), c.dayOfWeek);
}

INSTANTIATE_TEST_SUITE_P(CFDate, GregorianRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(CFDate, EveryDayOfFourCenturiesRoundTrips) {
  // 1900-03-01 .. 2300-03-01 at noon, day by day, through both directions.
  CFGregorianDate start = {1900, 3, 1, 12, 0, 0.0};
  CFAbsoluteTime at = CFGregorianDateGetAbsoluteTime(start, nullptr);
  CFGregorianDate previous = CFAbsoluteTimeGetGregorianDate(at, nullptr);
  // 146097 is 400 * 365 + 97, the days in one full Gregorian cycle. The span has the leap year
  // 2000 as well as 2100, 2200 and 2300, which are not leap years.
  for (int i = 1; i <= 146097; ++i) {
    // Whole seconds of this size are exact in a double, so the repeated addition does not drift
    // and the exact comparison below holds.
    at += 86400;
    CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(at, nullptr);
    // An ASSERT stops at the first bad day, where an EXPECT could report many thousands of
    // failures.
    ASSERT_TRUE(CFGregorianDateIsValid(g, kCFGregorianAllUnits)) << at;
    bool nextDay = g.day == previous.day + 1 && g.month == previous.month && g.year == previous.year;
    // A new month has to start on day 1, and December has to lead into the next year. A month cut
    // short would still pass here, but the dates would then run ahead and miss 1 March 2300 at the
    // end.
    bool nextMonth = g.day == 1 && (g.month == previous.month + 1 || (g.month == 1 && previous.month == 12 &&
                                                                       g.year == previous.year + 1));
    ASSERT_TRUE(nextDay || nextMonth) << g.year << "-" << int(g.month) << "-" << int(g.day);
    ASSERT_EQ(CFGregorianDateGetAbsoluteTime(g, nullptr), at);
    previous = g;
  }
  EXPECT_EQ(previous.year, 2300);
  EXPECT_EQ(previous.month, 3);
  EXPECT_EQ(previous.day, 1);
}

TEST(CFDate, FieldsOutOfRangeCarryOver) {
  struct {
    // Both dates must give the same absolute time, the first with a field out of range and the
    // second written normally. Months count back through zero: month 0 of 2001 is December 2000,
    // and month -11 is January 2000. Day 0 of March 2001 is 28 February.
    CFGregorianDate given, same;
  } cases[] = {
      {{2001, 13, 1, 0, 0, 0}, {2002, 1, 1, 0, 0, 0}},
      {{2001, 0, 1, 0, 0, 0}, {2000, 12, 1, 0, 0, 0}},
      {{2001, 3, 0, 0, 0, 0}, {2001, 2, 28, 0, 0, 0}},
      {{2001, 1, 1, 24, 0, 0}, {2001, 1, 2, 0, 0, 0}},
      {{2001, 1, 1, 0, -1, 0}, {2000, 12, 31, 23, 59, 0}},
      {{2001, -11, 1, 0, 0, 0}, {2000, 1, 1, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFGregorianDateGetAbsoluteTime(c.given, nullptr), CFGregorianDateGetAbsoluteTime(c.same, nullptr));
}

TEST(CFDate, ValidityChecksOnlyTheNamedUnits) {
  // Only fields named by the flags count, so 29 February 2100 fails with all units but passes with
  // months and hours, and with no flags even a date full of 99s passes. The NaN row matters
  // because every ordered comparison with NaN is false: a test for "below 0 or at least 60" would
  // let it through.
  struct {
    CFGregorianDate date;
    CFOptionFlags units;
    bool valid;
  } cases[] = {
      {{2000, 2, 29, 0, 0, 0}, kCFGregorianAllUnits, true},
      {{2100, 2, 29, 0, 0, 0}, kCFGregorianAllUnits, false},
      {{2100, 2, 29, 0, 0, 0}, kCFGregorianUnitsMonths | kCFGregorianUnitsHours, true},
      {{2001, 4, 31, 0, 0, 0}, kCFGregorianUnitsDays, false},
      {{2001, 13, 1, 0, 0, 0}, kCFGregorianUnitsMonths, false},
      {{2001, 13, 1, 0, 0, 0}, kCFGregorianUnitsDays, true},
      {{2001, 1, 32, 0, 0, 0}, kCFGregorianUnitsDays, false},
      {{2001, 1, 0, 0, 0, 0}, kCFGregorianUnitsDays, false},
      {{2001, 1, 1, 24, 0, 0}, kCFGregorianUnitsHours, false},
      {{2001, 1, 1, -1, 0, 0}, kCFGregorianUnitsHours, false},
      {{2001, 1, 1, 0, 60, 0}, kCFGregorianUnitsMinutes, false},
      {{2001, 1, 1, 0, 0, 60.0}, kCFGregorianUnitsSeconds, false},
      {{2001, 1, 1, 0, 0, 59.999}, kCFGregorianUnitsSeconds, true},
      {{2001, 1, 1, 0, 0, -0.5}, kCFGregorianUnitsSeconds, false},
      {{2001, 1, 1, 0, 0, std::numeric_limits<double>::quiet_NaN()}, kCFGregorianUnitsSeconds, false},
      {{2001, 99, 99, 99, 99, 99}, 0, true},
  };
  // The casts to int are for the output: month, day, hour and minute are 8-bit fields, which a
  // stream would print as characters.
  for (const auto& c : cases)
    EXPECT_EQ(CFGregorianDateIsValid(c.date, c.units), c.valid)
        << c.date.year << "-" << int(c.date.month) << "-" << int(c.date.day) << " " << int(c.date.hour) << ":"
        << int(c.date.minute) << ":" << c.date.second << " units " << c.units;
}

TEST(CFDate, TimesOutsideTheCalendarGiveAnInvalidDate) {
  testing::internal::CaptureStderr();
  // Besides the non-finite values there is -1e300, which is finite but far beyond what the year
  // field can hold. Converting such a value straight to an integer would be undefined behaviour.
  for (double at : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300}) {
    CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(at, nullptr);
    EXPECT_FALSE(CFGregorianDateIsValid(g, kCFGregorianAllUnits));
    // Real days run from 1 to 7, so 0 cannot be mistaken for one.
    EXPECT_EQ(CFAbsoluteTimeGetDayOfWeek(at, nullptr), 0);
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the calendar"), std::string::npos);
}

TEST(CFTimeZone, AFixedOffsetShiftsTheLocalDate) {
  // The offset is in seconds and positive to the east, so five hours west is -18000.
  CFTimeZoneRef east = CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 3600);
  CFTimeZoneRef west = CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, -5 * 3600);
  ASSERT_NE(east, nullptr);
  EXPECT_EQ(CFGetTypeID(east), CFTimeZoneGetTypeID());
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(east, 0), 3600);
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(nullptr, 0), 0);

  CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(0, east);
  EXPECT_EQ(g.year, 2001);
  EXPECT_EQ(g.hour, 1);
  // Absolute time 0 is midnight GMT on 1 January 2001. Five hours earlier it is still 19:00 on 31
  // December 2000, so the offset changes hour, day, month and year together.
  g = CFAbsoluteTimeGetGregorianDate(0, west);
  EXPECT_EQ(g.year, 2000);
  EXPECT_EQ(g.month, 12);
  EXPECT_EQ(g.day, 31);
  EXPECT_EQ(g.hour, 19);
  // The day of the week follows the local date: Sunday here, while it is already Monday in GMT.
  EXPECT_EQ(CFAbsoluteTimeGetDayOfWeek(0, west), 7);
  // Going back, the offset is subtracted, so the local date above must return to exactly 0.
  EXPECT_EQ(CFGregorianDateGetAbsoluteTime(g, west), 0);

  CFGregorianDate noon = {2001, 1, 1, 12, 0, 0};
  // Noon in a zone one hour ahead is 11:00 GMT, hence 11 hours after the reference date.
  EXPECT_EQ(CFGregorianDateGetAbsoluteTime(noon, east), 11 * 3600);

  CFTimeZoneRef east2 = CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 3600);
  // Two separately created zones with the same offset are equal.
  EXPECT_TRUE(CFEqual(east, east2));
  EXPECT_FALSE(CFEqual(east, west));
  CFRelease(east2);
  CFRelease(east);
  CFRelease(west);

  testing::internal::CaptureStderr();
  // An offset of 19 hours is beyond the accepted range, and NaN is no offset at all; both give
  // null.
  EXPECT_EQ(CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, 19 * 3600), nullptr);
  EXPECT_EQ(CFTimeZoneCreateWithTimeIntervalFromGMT(nullptr, std::numeric_limits<double>::quiet_NaN()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CFTimeZoneCreateWithTimeIntervalFromGMT"), std::string::npos);
}

// Sets TZ for the test and puts the old value back.
class SystemZone : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // Kept apart from the text because TZ may be set but empty, which is not the same as unset and
    // has to be restored differently.
    hadTZ = old != nullptr;
    // The text is copied, since the pointer from getenv may stop being valid once the test calls
    // setenv.
    if (old) oldTZ = old;
  }
  // gtest runs this even when an ASSERT ends the test early, so the changed zone does not reach
  // later tests.
  void TearDown() override {
    if (hadTZ)
      setenv("TZ", oldTZ.c_str(), 1);
    else
      unsetenv("TZ");
    // Makes the C library read the restored TZ again; otherwise its local time could keep using
    // the zone of the test.
    tzset();
  }
  bool hadTZ = false;
  std::string oldTZ;
};

TEST_F(SystemZone, FollowsTZIncludingDaylightSavingTime) {
  // A rule-based zone needs no zone files: UTC-5, UTC-4 from the second
  // Sunday of March to the first Sunday of November.
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  CFTimeZoneRef system = CFTimeZoneCopySystem();
  CFTimeZoneRef byDefault = CFTimeZoneCopyDefault();
  ASSERT_NE(system, nullptr);
  CFGregorianDate winter = {2010, 1, 15, 12, 0, 0}, summer = {2010, 7, 15, 12, 0, 0};
  // Converted with a null zone, so these are instants at noon GMT. They only serve to ask for the
  // offset on a day in winter and on one in summer.
  CFAbsoluteTime winterAt = CFGregorianDateGetAbsoluteTime(winter, nullptr);
  CFAbsoluteTime summerAt = CFGregorianDateGetAbsoluteTime(summer, nullptr);
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(system, winterAt), -5 * 3600);
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(system, summerAt), -4 * 3600);
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(byDefault, summerAt), -4 * 3600);

  // Local noon in summer is 16:00 GMT, and back.
  CFAbsoluteTime localNoon = CFGregorianDateGetAbsoluteTime(summer, system);
  // The summer offset of -4 hours must apply here. With the winter offset the result would be an
  // hour later.
  EXPECT_EQ(localNoon, summerAt + 4 * 3600);
  CFGregorianDate back = CFAbsoluteTimeGetGregorianDate(localNoon, system);
  EXPECT_EQ(back.hour, 12);
  EXPECT_EQ(back.day, 15);

  setenv("TZ", "UTC0", 1);
  // The zone object was obtained under the earlier TZ and still gives the new offset, so the
  // system zone looks it up when asked and does not store it.
  EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(system, summerAt), 0);
  CFRelease(system);
  CFRelease(byDefault);
}

TEST(CFDate, DatesCompareAndMeasureIntervals) {
  CFDateRef early = CFDateCreate(nullptr, -10.5);
  CFDateRef late = CFDateCreate(nullptr, 100.0);
  CFDateRef lateAgain = CFDateCreate(nullptr, 100.0);
  EXPECT_EQ(CFGetTypeID(early), CFDateGetTypeID());
  EXPECT_EQ(CFDateGetAbsoluteTime(early), -10.5);
  EXPECT_EQ(CFDateCompare(early, late, nullptr), kCFCompareLessThan);
  EXPECT_EQ(CFDateCompare(late, early, nullptr), kCFCompareGreaterThan);
  EXPECT_EQ(CFDateCompare(late, lateAgain, nullptr), kCFCompareEqualTo);
  // The result is the first date minus the second: 100 - (-10.5) is 110.5. These values are exact
  // in binary, so exact comparison works.
  EXPECT_EQ(CFDateGetTimeIntervalSinceDate(late, early), 110.5);
  EXPECT_TRUE(CFEqual(late, lateAgain));
  EXPECT_EQ(CFHash(late), CFHash(lateAgain));
  EXPECT_FALSE(CFEqual(late, early));

  CFStringRef d = CFCopyDescription(early);
  char buf[64];
  CFStringGetCString(d, buf, sizeof buf, kCFStringEncodingUTF8);
  // 10.5 seconds before 2001 is 23:59:49.5. The description drops the fraction and shows 49;
  // cutting the negative number toward zero first would give 50.
  EXPECT_STREQ(buf, "2000-12-31 23:59:49 +0000");
  CFRelease(d);
  for (CFDateRef x : {early, late, lateAgain}) CFRelease(x);
}

TEST(CFDate, TheReferenceEpochsAndTheClockAgree) {
  // 31 years with 8 leap days are 11323 days, and 11323 * 86400 is 978307200. From 1904 it is
  // 35430 days, which gives 3061152000.
  EXPECT_EQ(kCFAbsoluteTimeIntervalSince1970, 978307200.0);
  EXPECT_EQ(kCFAbsoluteTimeIntervalSince1904, 3061152000.0);
  CFGregorianDate unixEpoch = {1970, 1, 1, 0, 0, 0};
  EXPECT_EQ(CFGregorianDateGetAbsoluteTime(unixEpoch, nullptr), -kCFAbsoluteTimeIntervalSince1970);
  double now = CFAbsoluteTimeGetCurrent();
  double fromC = static_cast<double>(std::time(nullptr)) - kCFAbsoluteTimeIntervalSince1970;
  // The clocks are read one after the other and std::time counts whole seconds, so they can differ
  // by a second or more on a slow machine. Five seconds allows for that and still catches a wrong
  // epoch.
  EXPECT_LT(std::fabs(now - fromC), 5.0);
}

}  // namespace
