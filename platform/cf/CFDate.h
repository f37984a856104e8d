// Dates, Gregorian calendar arithmetic and fixed or system time zones.
//
// Absolute times count seconds from 2001-01-01 00:00:00 GMT. The calendar is
// the proleptic Gregorian one, for any year. A NULL time zone means GMT. The
// system time zone follows the TZ environment variable (through the C
// library's local time), daylight saving time included.
#pragma once

#include "platform/cf/CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFDate* CFDateRef;
typedef const struct __CFTimeZone* CFTimeZoneRef;

extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1970;  // 978307200.0
extern const CFTimeInterval kCFAbsoluteTimeIntervalSince1904;  // 3061152000.0

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

CFTypeID CFDateGetTypeID(void);
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void* context);
// theDate minus otherDate, in seconds.
CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate);

typedef struct {
  SInt32 year;
  SInt8 month;
  SInt8 day;
  SInt8 hour;
  SInt8 minute;
  double second;
} CFGregorianDate;

typedef struct {
  SInt32 years;
  SInt32 months;
  SInt32 days;
  SInt32 hours;
  SInt32 minutes;
  double seconds;
} CFGregorianUnits;

typedef CFOptionFlags CFGregorianUnitFlags;
enum {
  kCFGregorianUnitsYears = (1UL << 0),
  kCFGregorianUnitsMonths = (1UL << 1),
  kCFGregorianUnitsDays = (1UL << 2),
  kCFGregorianUnitsHours = (1UL << 3),
  kCFGregorianUnitsMinutes = (1UL << 4),
  kCFGregorianUnitsSeconds = (1UL << 5),
  kCFGregorianAllUnits = 0x00FFFFFF
};

// True when each field named in unitFlags is in its range: month 1-12, day
// 1 to the length of that month, hour 0-23, minute 0-59, second [0, 60).
Boolean CFGregorianDateIsValid(CFGregorianDate gdate, CFOptionFlags unitFlags);
// Fields out of range are carried over (month 13 is January of the next
// year, day 0 the last day of the month before).
CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate gdate, CFTimeZoneRef tz);
CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef tz);
// 1 for Monday through 7 for Sunday.
SInt32 CFAbsoluteTimeGetDayOfWeek(CFAbsoluteTime at, CFTimeZoneRef tz);

CFTypeID CFTimeZoneGetTypeID(void);
CFTimeZoneRef CFTimeZoneCopySystem(void);
CFTimeZoneRef CFTimeZoneCopyDefault(void);
// A zone a fixed number of seconds east of GMT; NULL beyond +/- 18 hours.
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef allocator, CFTimeInterval ti);
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at);

#ifdef __cplusplus
}
#endif
