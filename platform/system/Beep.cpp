// The beep: headless, so every SysBeep is counted and written to standard
// error; PlatformBeepCount answers the beeps since the last
// PlatformResetBeepCount.
//
// Process-wide state owned here: theBeeps (every beep since the process
// started) and theBaseline (theBeeps at the last reset).
#include "platform/system.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<unsigned> theBeeps{0};
std::atomic<unsigned> theBaseline{0};
}  // namespace

extern "C" {

void SysBeep(short) {
  ++theBeeps;
  std::fprintf(stderr, "ui: beep\n");
}

UInt32 PlatformBeepCount(void) { return theBeeps.load() - theBaseline.load(); }

void PlatformResetBeepCount(void) { theBaseline = theBeeps.load(); }

}  // extern "C"
