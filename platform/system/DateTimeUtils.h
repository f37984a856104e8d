// Date and time utilities: local wall-clock times counted in seconds from
// 1 January 1904 00:00:00 local time, and the date records they convert to.
// The conversions are calendar arithmetic (proleptic Gregorian) on the local
// wall clock, as in the original: no time zone or daylight-saving rule is
// applied to a stored count, only GetDateTime reads the zone once to tell
// the present local time.
#pragma once

#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Seconds from 1904-01-01 00:00:00 local time.
typedef SInt64 LongDateTime;

typedef struct DateTimeRec {
  short year;
  short month;      // 1..12
  short day;        // 1..31
  short hour;       // 0..23
  short minute;
  short second;
  short dayOfWeek;  // 1 Sunday .. 7 Saturday
} DateTimeRec;

typedef union LongDateRec {
  struct {
    short era;         // 0 for years of the common era
    short year;
    short month;       // 1..12
    short day;         // 1..31
    short hour;        // 0..23
    short minute;
    short second;
    short dayOfWeek;   // 1 Sunday .. 7 Saturday
    short dayOfYear;   // 1..366
    short weekOfYear;  // 1..53, weeks starting on Sunday
    short pm;          // 1 from noon
    short res1;
    short res2;
    short res3;
  } ld;
  short list[14];
  struct {
    short eraAlt;
    DateTimeRec oldDate;
  } od;
} LongDateRec;

// The present local time, in seconds from 1904 (32-bit: until 2040).
void GetDateTime(UInt32* secs);
// The present local time as a date record.
void GetTime(DateTimeRec* d);
// The present local time as a 64-bit count (a stand-in convenience the
// callers use through LongDateTime arithmetic).
LongDateTime PlatformGetLongDateTime(void);
// The local wall-clock count of a moment given in seconds since 1970-01-01
// UTC, in the time zone in force (TZ): what PlatformGetLongDateTime answers
// at that moment. Lets callers and tests reason about a chosen moment.
LongDateTime PlatformLongDateTimeFromUnixTime(SInt64 unixSeconds);

// The stand-in's clock: the source of the present moment, in seconds since
// 1970-01-01 UTC, behind GetDateTime, GetTime, PlatformGetLongDateTime and
// the clock controls. A test installs its own to pin the present; NULL puts
// the system's clock back. Main thread only while a clock is installed.
typedef SInt64 (*PlatformClockProc)(void);
void PlatformSetClock(PlatformClockProc clock);

void SecondsToDate(UInt32 secs, DateTimeRec* d);
void DateToSeconds(const DateTimeRec* d, UInt32* secs);
// Fields out of their range carry over (month 13 is January of the next
// year, second 60 the next minute), as the original's conversion does.
void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate);
void LongDateToSeconds(const LongDateRec* lDate, LongDateTime* lSecs);

#ifdef __cplusplus
}
#endif
