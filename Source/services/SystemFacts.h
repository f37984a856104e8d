// Facts about the system and the printer the panels adapt to: the system
// version gates, the current PPD's custom page-size limits, and the digit
// count that field lengths are derived from.
//
// Process-wide state (SystemFacts.cpp): the two version answers, computed on
// the first call and kept for the process.
#pragma once

#include "platform/cf.h"

// True on system 10.4 (resp. 10.5) or later. When the version cannot be
// read it is taken as 10.3.0 (resp. 10.4.0).
Boolean RunningOn104OrLater();
Boolean RunningOn105OrLater();

// The current PPD's custom page-size limits in points (zeros when the PPD
// offers no custom size); 432, 432, 864, 864 when no PPD is open. Any
// argument may be NULL.
void GetMediaLimits(float* minWidth, float* minHeight, float* maxWidth, float* maxHeight);

// The number of decimal digits of |n|; 1 for 0.
long CountDigits(long n);
