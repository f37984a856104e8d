// Gestalt: the system version.
//
// Process-wide state owned here: the configured version (10.6.8 unless
// PlatformSetSystemVersion set another).
#include "platform/system.h"

#include <algorithm>
#include <atomic>

namespace {

struct Version {
  std::atomic<SInt32> major{10};
  std::atomic<SInt32> minor{6};
  std::atomic<SInt32> bugFix{8};
};

Version& version() {
  static Version v;
  return v;
}

SInt32 clampPart(SInt32 part) { return std::clamp<SInt32>(part, 0, 99); }

}  // namespace

extern "C" {

void PlatformSetSystemVersion(SInt32 major, SInt32 minor, SInt32 bugFix) {
  version().major = clampPart(major);
  version().minor = clampPart(minor);
  version().bugFix = clampPart(bugFix);
}

OSErr Gestalt(OSType selector, SInt32* response) {
  if (!response) return paramErr;
  const SInt32 major = version().major, minor = version().minor, bugFix = version().bugFix;
  switch (selector) {
    case gestaltSystemVersion:
      // Binary-coded decimal 0xMMmb: two digits of major, one each of minor
      // and bug fix, those capped at 9.
      *response = ((major / 10) << 12) | ((major % 10) << 8) | (std::min<SInt32>(minor, 9) << 4) |
                  std::min<SInt32>(bugFix, 9);
      return noErr;
    case gestaltSystemVersionMajor:
      *response = major;
      return noErr;
    case gestaltSystemVersionMinor:
      *response = minor;
      return noErr;
    case gestaltSystemVersionBugFix:
      *response = bugFix;
      return noErr;
    default:
      return gestaltUndefSelectorErr;
  }
}

}  // extern "C"
