// The printer configuration's picture name (see DeviceMimic.h).
//
// Process-wide state: none.
#include "About/DeviceMimic.h"

#include "services/PPDAccess.h"

namespace {

bool installedAs(CFStringRef option, CFStringRef choice) {
  CFStringRef value = nullptr;
  return getInstallableOptionValue(option, &value) && value && CFEqual(value, choice);
}

}  // namespace

CFStringRef CopyDeviceMimicFilename() {
  if (installedAs(CFSTR("Option1"), CFSTR("KNQ"))) return kMimicFinishingArchitecture;
  if (installedAs(CFSTR("Option2"), CFSTR("True"))) return kMimicBookletMaker;
  return kMimicStandard;
}
