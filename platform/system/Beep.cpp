// The beep count. SysBeep itself belongs to the ui area, which counts every
// beep since the process started; this file keeps the baseline of
// PlatformResetBeepCount.
//
// Process-wide state owned here: the baseline.
#include "platform/system.h"

#include "platform/ui/Automation.h"

#include <atomic>

namespace {
std::atomic<unsigned> theBaseline{0};
}

extern "C" {

UInt32 PlatformBeepCount(void) { return ui::automation::beepCount() - theBaseline.load(); }

void PlatformResetBeepCount(void) { theBaseline = ui::automation::beepCount(); }

}  // extern "C"
