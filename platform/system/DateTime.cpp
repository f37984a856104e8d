// Date and time utilities over the local wall clock, counted from 1904.
//
// Process-wide state: gClock, the installed source of the present moment
// (NULL: the system's clock).
#include "platform/system/DateTimeUtils.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<PlatformClockProc> gClock{nullptr};

// Seconds from 1904-01-01 to 1970-01-01.
constexpr SInt64 kSeconds1904To1970 = 2082844800;
constexpr SInt64 kSecondsPerDay = 86400;

SInt64 floorDiv(SInt64 a, SInt64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to the given proleptic Gregorian date. A month out of
// 1..12 is carried into the year (13 is January of the next year); a day out
// of the month's range counts on from the month's first day.
SInt64 daysFromCivil(SInt64 y, SInt64 m, SInt64 d) {
  const SInt64 carry = floorDiv(m - 1, 12);
  y += carry;
  m -= carry * 12;
  y -= m <= 2;
  const SInt64 era = (y >= 0 ? y : y - 399) / 400;
  const SInt64 yoe = y - era * 400;
  const SInt64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const SInt64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(SInt64 z, SInt64* y, SInt64* m, SInt64* d) {
  z += 719468;
  const SInt64 era = (z >= 0 ? z : z - 146096) / 146097;
  const SInt64 doe = z - era * 146097;
  const SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const SInt64 mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

// Local seconds from 1904 at the moment t (seconds since 1970 UTC).
SInt64 localFromUnix(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<SInt64>(t) + local.tm_gmtoff + kSeconds1904To1970;
}

// Local seconds from 1904 at this moment.
SInt64 nowLocal() {
  PlatformClockProc clock = gClock.load();
  return localFromUnix(clock ? static_cast<std::time_t>(clock()) : std::time(nullptr));
}

void toRecord(SInt64 secs, LongDateRec* out) {
  *out = LongDateRec{};
  SInt64 days = floorDiv(secs, kSecondsPerDay);
  SInt64 rest = secs - days * kSecondsPerDay;
  SInt64 unixDays = days - kSeconds1904To1970 / kSecondsPerDay;
  SInt64 y, m, d;
  civilFromDays(unixDays, &y, &m, &d);
  out->ld.era = y > 0 ? 0 : -1;
  out->ld.year = static_cast<short>(y);
  out->ld.month = static_cast<short>(m);
  out->ld.day = static_cast<short>(d);
  out->ld.hour = static_cast<short>(rest / 3600);
  out->ld.minute = static_cast<short>(rest / 60 % 60);
  out->ld.second = static_cast<short>(rest % 60);
  // 1970-01-01 was a Thursday (5 with Sunday as 1).
  out->ld.dayOfWeek = static_cast<short>((unixDays % 7 + 7 + 4) % 7 + 1);
  SInt64 jan1 = daysFromCivil(y, 1, 1);
  out->ld.dayOfYear = static_cast<short>(unixDays - jan1 + 1);
  const SInt64 jan1Weekday = (jan1 % 7 + 7 + 4) % 7;  // 0 Sunday
  out->ld.weekOfYear = static_cast<short>((out->ld.dayOfYear - 1 + jan1Weekday) / 7 + 1);
  out->ld.pm = out->ld.hour >= 12;
}

SInt64 fromRecord(const LongDateRec* r) {
  SInt64 days = daysFromCivil(r->ld.year, r->ld.month, r->ld.day) + kSeconds1904To1970 / kSecondsPerDay;
  return days * kSecondsPerDay + static_cast<SInt64>(r->ld.hour) * 3600 + static_cast<SInt64>(r->ld.minute) * 60 +
         r->ld.second;
}

}  // namespace

extern "C" {

LongDateTime PlatformGetLongDateTime(void) { return nowLocal(); }

void PlatformSetClock(PlatformClockProc clock) { gClock.store(clock); }

LongDateTime PlatformLongDateTimeFromUnixTime(SInt64 unixSeconds) {
  return localFromUnix(static_cast<std::time_t>(unixSeconds));
}

void GetDateTime(UInt32* secs) {
  if (secs) *secs = static_cast<UInt32>(nowLocal());
}

void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate) {
  if (!lSecs || !lDate) return;
  toRecord(*lSecs, lDate);
}

void LongDateToSeconds(const LongDateRec* lDate, LongDateTime* lSecs) {
  if (!lDate || !lSecs) return;
  *lSecs = fromRecord(lDate);
}

void SecondsToDate(UInt32 secs, DateTimeRec* d) {
  if (!d) return;
  LongDateRec r;
  toRecord(secs, &r);
  *d = DateTimeRec{r.ld.year, r.ld.month, r.ld.day, r.ld.hour, r.ld.minute, r.ld.second, r.ld.dayOfWeek};
}

void DateToSeconds(const DateTimeRec* d, UInt32* secs) {
  if (!d || !secs) return;
  LongDateRec r{};
  r.ld.year = d->year;
  r.ld.month = d->month;
  r.ld.day = d->day;
  r.ld.hour = d->hour;
  r.ld.minute = d->minute;
  r.ld.second = d->second;
  *secs = static_cast<UInt32>(fromRecord(&r));
}

void GetTime(DateTimeRec* d) {
  if (!d) return;
  UInt32 now = 0;
  GetDateTime(&now);
  SecondsToDate(now, d);
}

}  // extern "C"
