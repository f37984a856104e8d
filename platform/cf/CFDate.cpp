// Dates, the proleptic Gregorian calendar and time zones.
//
// Calendar arithmetic counts whole days from 2001-01-01 with the usual
// era-of-400-years conversion between day numbers and civil dates, valid
// for every year an SInt32 holds, before 2001 and before year 1 alike.
#include "platform/cf/CFDate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/cf/Callbacks.h"

// Implements dates, time zones and the conversion between absolute seconds and calendar fields.
// Going to fields, the zone's offset is added to the absolute time, splitDays cuts the sum into a
// day number and seconds of the day, and civilFromDays turns the day number into year, month and
// day. Going back, daysFromCivil gives the day number and the offset is subtracted. Dates and
// zones are immutable objects, but a system zone looks its offset up anew at each request, so its
// answers depend on the process's TZ setting.
struct __CFDate final : cf::Object {
  explicit __CFDate(CFAbsoluteTime t) : cf::Object(cf::kTypeIDDate), at(t) {}
  bool equals(const cf::Object& other) const override {
    return cf::compareDoubles(at, static_cast<const __CFDate&>(other).at) == kCFCompareEqualTo;
  }
  CFHashCode hash() const override { return cf::hashDouble(at); }
  std::string describe() const override;
  const CFAbsoluteTime at;
};

struct __CFTimeZone final : cf::Object {
  // system: follows the C library's local time; else a fixed offset.
  __CFTimeZone(bool isSystem, CFTimeInterval secondsEast)
      : cf::Object(cf::kTypeIDTimeZone), system(isSystem), offset(secondsEast) {}
  // Two system zones are equal whatever their offset field holds, since that field is not used for
  // them; a system zone never equals a fixed one, even if both give the same offset now.
  bool equals(const cf::Object& other) const override {
    const auto& o = static_cast<const __CFTimeZone&>(other);
    return system == o.system && (system || offset == o.offset);
  }
  // Follows equals: system zones share one constant, fixed zones hash the offset that equals
  // compares.
  CFHashCode hash() const override { return system ? 1 : cf::hashDouble(offset); }
  std::string describe() const override;
  CFTimeInterval secondsFromGMT(CFAbsoluteTime at) const;
  const bool system;
  const CFTimeInterval offset;
};

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Days from 1970-01-01 to 2001-01-01.
constexpr int64_t kDaysFrom1970 = 11323;
// Times whose Gregorian year still fits an SInt32 (about 1.9 billion years
// either way).
constexpr double kLimit = 6.0e16;
// Offsets a fixed time zone may have.
constexpr double kMaxOffset = 18 * 3600.0;

// Division rounding down, where C++ rounds toward zero. floorDiv(-1, 12) is 0 - 1 = -1; plain
// division would give 0 and put dates before the starting point in the wrong year or era.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 2001-01-01 of a civil date, month 1-12.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the previous year, so the leap day falls last and
  // does not shift the other months.
  y -= m <= 2;
  int64_t era = floorDiv(y, 400);
  int64_t yoe = y - era * 400;                                  // [0, 399]
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365], from March 1
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;          // [0, 146096]
  // For 2001-01-01, y becomes 2000, era 5, yoe 0 and doy 1532 / 5 = 306, so the sum is 730485 +
  // 306 - 719468 - 11323 = 0. An era of 146097 days is 400 * 365 plus 97 leap days.
  return era * 146097 + doe - 719468 - kDaysFrom1970;
}

struct Civil {
  int64_t year;
  int month, day;
};

// Inverse of daysFromCivil. Day 0 gives z = 730791, era 5, doe 306, yoe 0, doy 306, mp 10 and day
// 1; mp 10 becomes month 1, and the year is 2000 + 1 = 2001.
Civil civilFromDays(int64_t days) {
  int64_t z = days + kDaysFrom1970 + 719468;
  int64_t era = floorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. The last one matters on the final
  // day of an era: for doe 146096 it gives 145999 / 365 = 399, where 146000 would give 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Civil{yoe + era * 400 + (month <= 2), month, day};
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t y, int m) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table; CFGregorianDateIsValid checks the month before
  // calling.
  return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

// Gives NULL without reporting anything, so offsetAt treats NULL or an object of another type as
// GMT.
const __CFTimeZone* asTimeZone(CFTimeZoneRef tz) { return cf::isType(tz, cf::kTypeIDTimeZone) ? tz : nullptr; }

CFTimeInterval offsetAt(CFTimeZoneRef tz, CFAbsoluteTime at) {
  const __CFTimeZone* zone = asTimeZone(tz);
  return zone ? zone->secondsFromGMT(at) : 0;
}

// A local time split into whole days since 2001-01-01 and seconds into the
// day; false when the time is NaN, infinite or beyond kLimit.
bool splitDays(double local, int64_t& days, double& secondsOfDay, const char* function) {
  // Checked before the cast below, because converting NaN or a value too large for int64_t is
  // undefined.
  if (!std::isfinite(local) || std::fabs(local) > kLimit) {
    cf::refuse(function, "time " + std::to_string(local) + " outside the calendar");
    return false;
  }
  // floor keeps the seconds non-negative before 2001: -1 gives day -1 and second 86399, that is
  // 2000-12-31 23:59:59.
  days = static_cast<int64_t>(std::floor(local / kSecondsPerDay));
  secondsOfDay = local - static_cast<double>(days) * kSecondsPerDay;
  // Rounding can leave a whole day or a tiny negative remainder.
  if (secondsOfDay >= kSecondsPerDay) {
    ++days;
    secondsOfDay -= kSecondsPerDay;
  } else if (secondsOfDay < 0) {
    --days;
    secondsOfDay += kSecondsPerDay;
  }
  return true;
}

bool localFields(CFAbsoluteTime at, CFTimeZoneRef tz, CFGregorianDate& out, const char* function) {
  int64_t days;
  double secs;
  // The offset is added before the split, so it can move the date as well as the hour. On failure
  // out is left unwritten.
  if (!splitDays(at + offsetAt(tz, at), days, secs, function)) return false;
  Civil c = civilFromDays(days);
  int hour = static_cast<int>(secs / 3600);
  // For 3661.5 seconds, hour is 1, minute is 61.5 / 60 = 1 and the remaining second is 1.5,
  // fraction kept.
  int minute = static_cast<int>((secs - hour * 3600.0) / 60);
  out.year = static_cast<SInt32>(c.year);
  out.month = static_cast<SInt8>(c.month);
  out.day = static_cast<SInt8>(c.day);
  out.hour = static_cast<SInt8>(hour);
  out.minute = static_cast<SInt8>(minute);
  out.second = secs - hour * 3600.0 - minute * 60.0;
  return true;
}

}  // namespace

// The offset of the C library's local time (TZ) at that moment.
CFTimeInterval __CFTimeZone::secondsFromGMT(CFAbsoluteTime at) const {
  if (!system) return offset;
  double unixTime = at + kCFAbsoluteTimeIntervalSince1970;
  // Bounds the value before it is converted to time_t; beyond this the zone counts as GMT.
  if (!std::isfinite(unixTime) || std::fabs(unixTime) > 1e15) return 0;
  // localtime_r is not required to reread TZ, so tzset makes a changed setting take effect.
  tzset();
  time_t t = static_cast<time_t>(std::floor(unixTime));
  struct tm local;
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<CFTimeInterval>(local.tm_gmtoff);
}

std::string __CFTimeZone::describe() const {
  if (system) {
    const char* tz = std::getenv("TZ");
    return std::string("System (") + (tz && *tz ? tz : "localtime") + ")";
  }
  // Rounded to whole minutes: 19800 seconds is 330 minutes, "GMT+0530". The sign is printed
  // separately because -30 minutes has an hour part of 0, which would lose it.
  long minutes = std::lround(offset / 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "GMT%c%02ld%02ld", minutes < 0 ? '-' : '+', std::labs(minutes) / 60,
                std::labs(minutes) % 60);
  return buf;
}

// "2001-01-01 00:00:00 +0000" (GMT).
std::string __CFDate::describe() const {
  CFGregorianDate g{};
  if (!localFields(at, nullptr, g, "CFCopyDescription")) return "<invalid date>";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", static_cast<int>(g.year), g.month, g.day,
                g.hour, g.minute, static_cast<int>(g.second));
  return buf;
}

extern "C" {

const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
const CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since1970).count() - kCFAbsoluteTimeIntervalSince1970;
}

CFTypeID CFDateGetTypeID(void) { return cf::kTypeIDDate; }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return new __CFDate(at); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
  // A wrong object is reported and read as time 0, so comparing or subtracting it works as if it
  // were 2001-01-01 00:00:00 GMT.
  if (!cf::isType(theDate, cf::kTypeIDDate)) {
    cf::refuse("CFDateGetAbsoluteTime", "not a CFDate");
    return 0;
  }
  return theDate->at;
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*) {
  return cf::compareDoubles(CFDateGetAbsoluteTime(theDate), CFDateGetAbsoluteTime(otherDate));
}

CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate) {
  return CFDateGetAbsoluteTime(theDate) - CFDateGetAbsoluteTime(otherDate);
}

Boolean CFGregorianDateIsValid(CFGregorianDate gdate, CFOptionFlags unitFlags) {
  bool monthValid = gdate.month >= 1 && gdate.month <= 12;
  if ((unitFlags & kCFGregorianUnitsMonths) && !monthValid) return false;
  // With an unusable month the day is checked against 31, which also keeps daysInMonth within its
  // table.
  if ((unitFlags & kCFGregorianUnitsDays) &&
      (gdate.day < 1 || gdate.day > (monthValid ? daysInMonth(gdate.year, gdate.month) : 31)))
    return false;
  if ((unitFlags & kCFGregorianUnitsHours) && (gdate.hour < 0 || gdate.hour > 23)) return false;
  if ((unitFlags & kCFGregorianUnitsMinutes) && (gdate.minute < 0 || gdate.minute > 59)) return false;
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected.
  if ((unitFlags & kCFGregorianUnitsSeconds) && !(gdate.second >= 0 && gdate.second < 60)) return false;
  return true;
}

CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate gdate, CFTimeZoneRef tz) {
  int64_t monthIndex = static_cast<int64_t>(gdate.month) - 1;
  // Month 13 of 2001 has index 12 and becomes month 1 of 2002; month 0 has index -1 and becomes
  // month 12 of 2000.
  int64_t year = static_cast<int64_t>(gdate.year) + floorDiv(monthIndex, 12);
  int64_t month = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
  // Counts from the first of the month, so a day outside the month simply moves the day number on
  // or back.
  int64_t days = daysFromCivil(year, month, 1) + gdate.day - 1;
  double local = static_cast<double>(days) * kSecondsPerDay + gdate.hour * 3600.0 + gdate.minute * 60.0 + gdate.second;
  // The zone's offset at the moment itself: a first guess from the local
  // time, then corrected, for zones whose offset changes.
  double guess = local - offsetAt(tz, local);
  // Say the offset goes from -18000 to -14400 at moment T and the local time is T - 12600. Looked
  // up as if it were GMT, it gives -18000 and a guess of T + 5400; the offset there is -14400, so
  // the result is T + 1800.
  return local - offsetAt(tz, guess);
}

CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef tz) {
  CFGregorianDate g{};
  // Failure gives all fields zero; month 0 tells it from a real date.
  if (!localFields(at, tz, g, "CFAbsoluteTimeGetGregorianDate")) g = CFGregorianDate{};
  return g;
}

// Day -1, 2000-12-31, gives -1 + 7 + 1 = 7, a Sunday; floorDiv keeps days before 2001 in range. A
// time outside the calendar returns 0, which is no weekday.
SInt32 CFAbsoluteTimeGetDayOfWeek(CFAbsoluteTime at, CFTimeZoneRef tz) {
  int64_t days;
  double secs;
  if (!splitDays(at + offsetAt(tz, at), days, secs, "CFAbsoluteTimeGetDayOfWeek")) return 0;
  // 2001-01-01 was a Monday.
  return static_cast<SInt32>(days - floorDiv(days, 7) * 7 + 1);
}

CFTypeID CFTimeZoneGetTypeID(void) { return cf::kTypeIDTimeZone; }

CFTimeZoneRef CFTimeZoneCopySystem(void) { return new __CFTimeZone(true, 0); }

CFTimeZoneRef CFTimeZoneCopyDefault(void) { return CFTimeZoneCopySystem(); }

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef, CFTimeInterval ti) {
  // The negated test also refuses NaN.
  if (!(std::fabs(ti) <= kMaxOffset)) {
    cf::refuse("CFTimeZoneCreateWithTimeIntervalFromGMT", "offset " + std::to_string(ti) + " beyond 18 hours");
    return nullptr;
  }
  return new __CFTimeZone(false, ti);
}

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at) { return offsetAt(tz, at); }

}  // extern "C"
