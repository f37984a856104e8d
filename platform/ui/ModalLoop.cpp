// App-modal loops: RunAppModalLoopForWindow runs the main run loop in short
// steps until its window is quit, telling the automation observer when it
// starts, whenever it is idle, and when it ends; a loop that nothing can
// end fails instead of hanging (ui/Automation.h).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/cf/CFRunLoop.h"
#include "platform/system.h"
#include "platform/ui/Automation.h"
#include "platform/ui/WindowImpl.h"

namespace ui {
namespace {

// How long one step of the loop may wait for work.
constexpr CFTimeInterval kStep = 0.01;

// A timer of the default mode that has yet to fire keeps the loop from
// counting as idle.
bool timerPending() {
  CFAbsoluteTime next = CFRunLoopGetNextTimerFireDate(CFRunLoopGetMain(), kCFRunLoopDefaultMode);
  return next > 0 && std::isfinite(next);
}

// A worker task at work may yet send the loop a message (its answer to the
// window, or a request the main thread must reply to).
bool workPending() { return timerPending() || PlatformBusyTaskCount() > 0; }

}  // namespace
}  // namespace ui

using ui::asWindow;

extern "C" {

OSStatus RunAppModalLoopForWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  const uint64_t serial = w->serial;
  auto alive = [w, serial] { return ui::targetIsLive(w, serial); };

  ++w->runningLoops;
  w->quitRequested = false;
  ui::pushModal(w);
  SelectWindow(w);
  if (ui::automation::ModalObserver* observer = ui::automation::modalObserver()) observer->modalLoopStarted(w);

  OSStatus result = noErr;
  double idleSince = -1;
  // Since when the loop has only been waiting for a timer or a task.
  double waitingSince = -1;
  while (alive() && !w->quitRequested) {
    CFRunLoopRunResult r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, ui::kStep, true);
    if (!alive() || w->quitRequested) break;
    if (r == kCFRunLoopRunFinished) std::this_thread::sleep_for(std::chrono::duration<double>(ui::kStep));
    if (r == kCFRunLoopRunHandledSource || GetNumEventsInQueue(GetMainEventQueue()) > 0) {
      idleSince = waitingSince = -1;
      continue;
    }
    ui::automation::ModalObserver* observer = ui::automation::modalObserver();
    if (observer && observer->modalLoopIdle(w)) {
      idleSince = waitingSince = -1;
      continue;
    }
    if (!alive() || w->quitRequested) break;
    if (ui::workPending()) {
      idleSince = -1;
      if (waitingSince < 0) {
        waitingSince = ui::now();
      } else if (ui::now() - waitingSince >= ui::automation::pendingWorkLimit()) {
        std::string name = w->displayName();
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", ui::automation::pendingWorkLimit());
        ui::automation::fail("window \"" + name + "\" is running modally and nothing answered it in " + limit +
                             " s while a timer or a worker task kept it waiting");
        result = eventLoopTimedOutErr;
        break;
      }
      continue;
    }
    waitingSince = -1;
    if (idleSince < 0) {
      idleSince = ui::now();
    } else if (ui::now() - idleSince >= ui::automation::idleGracePeriod()) {
      std::string name = w->displayName();
      ui::automation::fail("window \"" + name + "\" is running modally and nothing answers it");
      result = eventLoopTimedOutErr;
      break;
    }
  }

  if (alive()) {
    --w->runningLoops;
    w->quitRequested = false;
    ui::popModal(w);
  }
  if (ui::automation::ModalObserver* observer = ui::automation::modalObserver()) observer->modalLoopEnded(inWindow);
  return result;
}

OSStatus QuitAppModalLoopForWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (w->runningLoops <= 0) return windowNoAppModalStateErr;
  w->quitRequested = true;
  CFRunLoopStop(CFRunLoopGetMain());
  CFRunLoopWakeUp(CFRunLoopGetMain());
  return noErr;
}

}  // extern "C"
