// Date and time utilities: 1904-based local seconds and date records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system.h"

namespace {

struct DateCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Seconds since the start of 1904, in 64 bits: the row for 2100 needs 6190387200, more than the
  // 4294967295 an unsigned 32-bit count can reach.
  LongDateTime seconds;
  // Days of the week count from Sunday as 1, so Friday, January 1, 1904 is 6. Days of the year
  // start at 1: February 29, 2024 is 31 + 29 = 60, and March 1, 2100 is also 60 because 2100 is no
  // leap year.
  short year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

// Known moments: the epoch, the Unix epoch, a leap day, the last second of
// a year and a date past 2040 (beyond the 32-bit count).
const DateCase kDates[] = {
    {"Epoch1904", 0, 1904, 1, 1, 0, 0, 0, 6, 1},
    {"UnixEpoch", 2082844800LL, 1970, 1, 1, 0, 0, 0, 5, 1},
    {"LeapDay2024Noon", 3792052800LL, 2024, 2, 29, 12, 0, 0, 5, 60},
    {"LastSecondOf2026", 3881606399LL, 2026, 12, 31, 23, 59, 59, 5, 365},
    {"Year2100", 6190387200LL, 2100, 3, 1, 0, 0, 0, 2, 60},
};

class DateConversion : public testing::TestWithParam<DateCase> {};

TEST_P(DateConversion, SecondsAndRecordsConvertBothWays) {
  const DateCase& c = GetParam();
  LongDateRec r;
  LongSecondsToDate(&c.seconds, &r);
  EXPECT_EQ(r.ld.year, c.year);
  EXPECT_EQ(r.ld.month, c.month);
  EXPECT_EQ(r.ld.day, c.day);
  EXPECT_EQ(r.ld.hour, c.hour);
  EXPECT_EQ(r.ld.minute, c.minute);
  EXPECT_EQ(r.ld.second, c.second);
  EXPECT_EQ(r.ld.dayOfWeek, c.dayOfWeek);
  EXPECT_EQ(r.ld.dayOfYear, c.dayOfYear);
  // The noon row tests the edge, since hour 12 already counts as afternoon.
  EXPECT_EQ(r.ld.pm, c.hour >= 12);
  // Starts at -1 because the first row expects 0, which a conversion that wrote nothing would
  // otherwise match.
  LongDateTime back = -1;
  LongDateToSeconds(&r, &back);
  EXPECT_EQ(back, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(Known, DateConversion, testing::ValuesIn(kDates),
                         [](const testing::TestParamInfo<DateCase>& info) { return info.param.name; });

TEST(DateConversion, FieldsOutOfRangeCarryOver) {
  LongDateRec r{};
  r.ld.year = 2026;
  r.ld.month = 13;  // January 2027
  r.ld.day = 32;    // February 1
  r.ld.hour = 24;   // February 2, 00:00
  r.ld.minute = 0;
  r.ld.second = 60;  // 00:01:00
  LongDateTime secs = 0;
  // A count of seconds cannot hold a field out of range, so converting it back gives the date with
  // every excess carried over.
  LongDateToSeconds(&r, &secs);
  LongDateRec n;
  LongSecondsToDate(&secs, &n);
  EXPECT_EQ(n.ld.year, 2027);
  EXPECT_EQ(n.ld.month, 2);
  EXPECT_EQ(n.ld.day, 2);
  EXPECT_EQ(n.ld.hour, 0);
  EXPECT_EQ(n.ld.minute, 1);
  EXPECT_EQ(n.ld.second, 0);
}

TEST(DateConversion, ShortFormsAgreeWithTheLongOnes) {
  DateTimeRec d;
  SecondsToDate(3792052800U, &d);  // 2024-02-29 12:00:00
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.dayOfWeek, 5);
  UInt32 back = 0;
  DateToSeconds(&d, &back);
  EXPECT_EQ(back, 3792052800U);
}

TEST(DateConversion, PresentTimeIsTheLocalWallClock) {
  // TZ set for the test: 3 hours east of GMT, no daylight saving.
  const char* old = std::getenv("TZ");
  // Copied at once, because setenv may invalidate the text that getenv points to. The pointer
  // itself is later used only to tell whether TZ was set.
  std::string saved = old ? old : "";
  // POSIX zone texts count westward, so -3 means three hours ahead of GMT.
  setenv("TZ", "XYZ-3", 1);
  tzset();
  // The time is read before and after the call, so a second that passes in between cannot fail the
  // test.
  const std::time_t before = std::time(nullptr);
  const LongDateTime now = PlatformGetLongDateTime();
  const std::time_t after = std::time(nullptr);
  // 2082844800 seconds separate 1904 from 1970, and the zone adds 3 * 3600 = 10800.
  EXPECT_GE(now, static_cast<LongDateTime>(before) + 2082844800LL + 3 * 3600);
  EXPECT_LE(now, static_cast<LongDateTime>(after) + 2082844800LL + 3 * 3600);
  DateTimeRec d;
  GetTime(&d);
  std::tm local{};
  localtime_r(&after, &local);
  EXPECT_EQ(d.year, local.tm_year + 1900);
  EXPECT_EQ(d.month, local.tm_mon + 1);
  EXPECT_EQ(d.day, local.tm_mday);
  // A variable that was not set before is removed, not set to an empty text. The tzset call makes
  // the C library take up the restored zone.
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

SInt64 pinnedMoment() { return 1711846800; }  // 2024-03-31 01:00:00 UTC

TEST(DateConversion, AnInstalledClockIsThePresent) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  PlatformSetClock(pinnedMoment);
  // 03:00 summer time in Berlin: the hour from 02:00 was skipped.
  LongDateRec r;
  // At 01:00 UTC on this day Berlin moves from one hour ahead of UTC to two, so local time jumps
  // from 02:00 to 03:00.
  const LongDateTime now = PlatformGetLongDateTime();
  LongSecondsToDate(&now, &r);
  EXPECT_EQ(now, PlatformLongDateTimeFromUnixTime(pinnedMoment()));
  EXPECT_EQ(r.ld.year, 2024);
  EXPECT_EQ(r.ld.month, 3);
  EXPECT_EQ(r.ld.day, 31);
  EXPECT_EQ(r.ld.hour, 3);
  DateTimeRec d;
  GetTime(&d);
  EXPECT_EQ(d.hour, 3);
  // Null brings back the system's clock. Without this call, later tests in the same process would
  // still see the pinned moment.
  PlatformSetClock(nullptr);
  const std::time_t real = std::time(nullptr);
  // Allows five seconds for the time that passes between the two readings.
  EXPECT_NEAR(static_cast<double>(PlatformGetLongDateTime()),
              static_cast<double>(PlatformLongDateTimeFromUnixTime(real)), 5.0);
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
