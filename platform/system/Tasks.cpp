// Worker tasks (MPCreateTask and friends), delays and ticks.
//
// Process-wide state owned here: the task registry (the running tasks with
// their run loops, under a mutex with a condition for PlatformWaitForTasks
// and PlatformWaitForTask), the counter of task IDs and each thread's own ID
// (thread-local).
#include "platform/system.h"

#include "platform/cf/CFRunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Registry {
  std::mutex mutex;
  std::condition_variable ended;
  CFIndex running = 0;
  // Task ID -> the task's run loop (NULL until the task has started, and
  // again from the moment its run loop is torn down).
  std::map<uintptr_t, CFRunLoopRef> tasks;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::atomic<uintptr_t> theNextTaskID{1};

struct ThreadTask {
  uintptr_t id = 0;
  bool isTask = false;
};
thread_local ThreadTask theThreadTask;

uintptr_t newTaskID() { return theNextTaskID.fetch_add(1); }

// Thrown by MPExit, caught at the task's entry.
struct TaskExit {
  OSStatus status;
};

void runTask(TaskProc entry, void* parameter, uintptr_t id) {
  theThreadTask.id = id;
  theThreadTask.isTask = true;
  {
    // The task's run loop is made now, so that whether the task sleeps in
    // it can be asked from other threads (PlatformBusyTaskCount).
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().tasks[id] = loop;
  }
  try {
    entry(parameter);
  } catch (const TaskExit&) {
    // MPExit: the stack has unwound to here.
  } catch (const std::exception& e) {
    std::fprintf(stderr, "MPCreateTask: task %lu ended by an exception: %s\n", static_cast<unsigned long>(id),
                 e.what());
  } catch (...) {
    std::fprintf(stderr, "MPCreateTask: task %lu ended by an exception\n", static_cast<unsigned long>(id));
  }
  // What the task's run loop still holds (a message port's source, say) is
  // released here, before the task counts as ended: once PlatformWaitForTasks
  // answers, nothing of the task runs any more.
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().tasks[id] = nullptr;
  }
  PlatformEndCurrentThreadRunLoop();
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().tasks.erase(id);
  --registry().running;
  registry().ended.notify_all();
}

UInt64 nanosecondsNow() {
  return static_cast<UInt64>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

}  // namespace

extern "C" {

Boolean MPIsFullyInitialized(void) { return true; }

OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount, MPQueueID notifyQueue, void*, void*,
                      MPTaskOptions, MPTaskID* task) {
  if (!entryPoint || !task || notifyQueue) return paramErr;
  uintptr_t id = newTaskID();
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    ++registry().running;
    registry().tasks[id] = nullptr;
  }
  try {
    std::thread(runTask, entryPoint, parameter, id).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "MPCreateTask: cannot start a thread: %s\n", e.what());
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().tasks.erase(id);
    --registry().running;
    registry().ended.notify_all();
    return kMPInsufficientResourcesErr;
  }
  *task = reinterpret_cast<MPTaskID>(id);
  return noErr;
}

void MPExit(OSStatus status) {
  if (!theThreadTask.isTask) {
    std::fprintf(stderr, "MPExit: not called from a task; ignored\n");
    return;
  }
  throw TaskExit{status};
}

MPTaskID MPCurrentTaskID(void) {
  if (theThreadTask.id == 0) theThreadTask.id = newTaskID();
  return reinterpret_cast<MPTaskID>(theThreadTask.id);
}

AbsoluteTime UpTime(void) { return nanosecondsNow(); }

AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime time) {
  double ns = duration * 1e9;
  if (ns <= -static_cast<double>(time)) return 0;
  if (ns >= static_cast<double>(UINT64_MAX - time)) return UINT64_MAX;
  return ns >= 0 ? time + static_cast<UInt64>(ns) : time - static_cast<UInt64>(-ns);
}

OSStatus MPDelayUntil(AbsoluteTime* expirationTime) {
  if (!expirationTime) return paramErr;
  UInt64 now = nanosecondsNow();
  if (*expirationTime > now) std::this_thread::sleep_for(std::chrono::nanoseconds(*expirationTime - now));
  return noErr;
}

UInt32 TickCount(void) {
  auto ticks = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 60>>>(
      Clock::now().time_since_epoch());
  return static_cast<UInt32>(ticks.count());
}

void Delay(UInt32 numTicks, UInt32* finalTicks) {
  std::this_thread::sleep_for(std::chrono::duration<int64_t, std::ratio<1, 60>>(numTicks));
  if (finalTicks) *finalTicks = TickCount();
}

Boolean PlatformWaitForTasks(double seconds) {
  std::unique_lock<std::mutex> lock(registry().mutex);
  return registry().ended.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                                   [] { return registry().running == 0; });
}

CFIndex PlatformRunningTaskCount(void) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  return registry().running;
}

Boolean PlatformWaitForTask(MPTaskID task, double seconds) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(task);
  std::unique_lock<std::mutex> lock(registry().mutex);
  return registry().ended.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                                   [id] { return registry().tasks.count(id) == 0; });
}

Boolean PlatformTaskIsRunning(MPTaskID task) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  return registry().tasks.count(reinterpret_cast<uintptr_t>(task)) != 0;
}

CFIndex PlatformBusyTaskCount(void) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  CFIndex busy = 0;
  // A task's run loop is torn down only after its entry in the registry is
  // cleared under this lock, so the loops looked at here are alive.
  for (const auto& [id, loop] : registry().tasks)
    if (!loop || !CFRunLoopIsWaiting(loop)) ++busy;
  return busy;
}

}  // extern "C"
