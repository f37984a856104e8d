// The page lists typed into the inserts and exceptions dialogs ("1-3,5",
// "-4", "10-") and the alerts that explain why a list cannot be taken.
//
// Items are N (one page), N-M (pages N to M), N- (pages N to the last page
// number kPageNumberLimit) and -M (pages 1 to M), separated by commas; a
// number right after a single number also starts an item ("3 5"), and so do
// the characters after an N-M item ("3-5-7" is 3-5 and -7). Characters
// other than digits (any script's decimal digits), "," and "-" are skipped.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"

// The largest page number (seven digits).
enum { kPageNumberLimit = 9999999, kPageNumberLimitDigits = 7 };
// In single-page form a list expands to one record per page; it may name at
// most this many pages in all, so that an open range ("5-") or a range up
// to the limit cannot make millions of records.
enum { kSinglePageLimit = 9999 };

// The parser's and the dialogs' failures.
enum {
  kPageRangeNumberTooLarge = 1000,  // a number above kPageNumberLimit
  kPageRangeInvalid = 1001,         // "--", a lone "-", or no item at all
  kPageRangeReversed = 1002,        // N-M with N > M
  kPageRangeBeforeFirstPage = 1003, // an exception range starting before page 1
  kPageRangeTooManyPages = 1004     // single pages beyond kSinglePageLimit
};

// One item of the result: the first page and the number of pages.
struct PageRange {
  SInt32 first;
  SInt32 count;
};

// Parses text. asRanges true: one PageRange per item; false: one
// PageRange {p, 1} per page p of every item, at most kSinglePageLimit.
// On success *out is a new CFArray (no callbacks) of heap PageRange
// records, released with ReleasePageRanges, and 0 is answered; on failure
// the code above and *out is left alone. -50 for a NULL text or out.
OSStatus CreatePageRangesBySeparatingString(CFStringRef text, bool asRanges, CFArrayRef* out);
// Deletes every record of the array and releases it; nothing for NULL.
void ReleasePageRanges(CFArrayRef ranges);
// The record at index (borrowed).
const PageRange* PageRangeAtIndex(CFArrayRef ranges, CFIndex index);

// Shows the caution alert for a failure code (one OK button); any other
// code shows nothing.
void SpecialPagesUserNotification(long code, CFBundleRef bundle);
