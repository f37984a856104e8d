// System version gates, custom page-size limits and digit counts.
#include "services/SystemFacts.h"

#include <cmath>

#include "platform/system.h"
#include "services/PPDAccess.h"

namespace {

struct Version {
  SInt32 major, minor, bugFix;
};

// The system version; fallback when Gestalt cannot tell.
Version systemVersion(Version fallback) {
  Version v;
  if (Gestalt(gestaltSystemVersionMajor, &v.major) != noErr || Gestalt(gestaltSystemVersionMinor, &v.minor) != noErr ||
      Gestalt(gestaltSystemVersionBugFix, &v.bugFix) != noErr)
    return fallback;
  return v;
}

bool atLeast10(Version v, SInt32 minor) { return v.major > 10 || (v.major == 10 && v.minor >= minor); }

}  // namespace

Boolean RunningOn104OrLater() {
  static const Boolean answer = atLeast10(systemVersion({10, 3, 0}), 4);
  return answer;
}

Boolean RunningOn105OrLater() {
  static const Boolean answer = atLeast10(systemVersion({10, 4, 0}), 5);
  return answer;
}

void GetMediaLimits(float* minWidth, float* minHeight, float* maxWidth, float* maxHeight) {
  float limits[4] = {432, 432, 864, 864};
  if (ppd_file_t* ppd = PPDGetCurrent()) {
    ppd_size_t minimum, maximum;
// libcups marks its PPD calls deprecated; the PPD is what the limits come from.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppdPageSizeLimits(ppd, &minimum, &maximum);
#pragma GCC diagnostic pop
    limits[0] = minimum.width;
    limits[1] = minimum.length;
    limits[2] = maximum.width;
    limits[3] = maximum.length;
  }
  if (minWidth) *minWidth = limits[0];
  if (minHeight) *minHeight = limits[1];
  if (maxWidth) *maxWidth = limits[2];
  if (maxHeight) *maxHeight = limits[3];
}

long CountDigits(long n) {
  if (n == 0) return 1;
  // In floating point, so that the most negative long has a magnitude too.
  double magnitude = std::fabs(static_cast<double>(n));
  return static_cast<long>(std::log10(magnitude) + 1 + 2.220446049250313e-16);
}
