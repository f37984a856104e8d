// Worker tasks: a task hands back its parameter, MPExit ends a task from
// nested calls with its stack unwound, task IDs differ between threads;
// delays and ticks; the beep count.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/cf.h"
#include "platform/system.h"
#include "platform/ui/Controls.h"

namespace {

struct Exchange {
  std::promise<std::string> result;
  MPTaskID id = nullptr;
  bool unwound = false;
  bool afterExit = false;
};

OSStatus sendBack(void* parameter) {
  auto* e = static_cast<Exchange*>(parameter);
  e->id = MPCurrentTaskID();
  e->result.set_value("from the task");
  return noErr;
}

struct Unwinds {
  bool* flag;
  ~Unwinds() { *flag = true; }
};

void deep(Exchange* e, int level) {
  Unwinds guard{&e->unwound};
  if (level == 0) {
    MPExit(3);
    return;
  }
  deep(e, level - 1);
}

OSStatus exitsFromDeepInside(void* parameter) {
  auto* e = static_cast<Exchange*>(parameter);
  {
    // The promise is fulfilled by the unwinding, so it is set before the
    // task ends.
    struct Report {
      Exchange* e;
      ~Report() { e->result.set_value(e->unwound ? "unwound" : "not unwound"); }
    } report{e};
    deep(e, 5);
    e->afterExit = true;
  }
  return noErr;
}

// Runs entry as a task with the callers' small stack, waits for what it
// sends back and for the task to end; "(no answer)" when it sends nothing.
std::string runTask(TaskProc entry, Exchange& e, MPTaskID* task) {
  std::future<std::string> answer = e.result.get_future();
  if (MPCreateTask(entry, &e, 32768, nullptr, nullptr, nullptr, 0, task) != noErr) return "(not started)";
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    PlatformWaitForTasks(10);
    return "(no answer)";
  }
  EXPECT_TRUE(PlatformWaitForTasks(10));
  return answer.get();
}

TEST(Tasks, ATaskSendsBackItsParameterOnItsOwnThread) {
  ASSERT_TRUE(MPIsFullyInitialized());
  Exchange e;
  MPTaskID task = nullptr;
  EXPECT_EQ("from the task", runTask(sendBack, e, &task));
  EXPECT_EQ(task, e.id);
  EXPECT_NE(MPCurrentTaskID(), e.id);
  EXPECT_EQ(MPCurrentTaskID(), MPCurrentTaskID());
}

TEST(Tasks, MPExitEndsTheTaskFromNestedCallsUnwindingItsStack) {
  Exchange e;
  MPTaskID task = nullptr;
  EXPECT_EQ("unwound", runTask(exitsFromDeepInside, e, &task));
  EXPECT_FALSE(e.afterExit);
  EXPECT_EQ(0, PlatformRunningTaskCount());
}

// The product's worker ends on a message handled by its run loop: MPExit
// from inside a message-port callback.
CFDataRef exitOnMessage(CFMessagePortRef, SInt32 msgid, CFDataRef, void*) {
  if (msgid == 201) MPExit(0);
  return nullptr;
}

struct PortTask {
  std::promise<void> ready;
  std::promise<void> ended;
  CFStringRef name;
};

OSStatus serveUntilExit(void* parameter) {
  auto* p = static_cast<PortTask*>(parameter);
  struct Ended {
    PortTask* p;
    ~Ended() { p->ended.set_value(); }
  } ended{p};
  Boolean shouldFree = false;
  CFMessagePortRef port = CFMessagePortCreateLocal(nullptr, p->name, exitOnMessage, nullptr, &shouldFree);
  CFRunLoopSourceRef source = CFMessagePortCreateRunLoopSource(nullptr, port, 0);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  p->ready.set_value();
  struct Cleanup {
    CFMessagePortRef port;
    CFRunLoopSourceRef source;
    ~Cleanup() {
      CFMessagePortInvalidate(port);
      CFRelease(source);
      CFRelease(port);
    }
  } cleanup{port, source};
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30, false);
  return noErr;
}

TEST(Tasks, MPExitFromAMessagePortCallbackEndsTheTask) {
  PortTask p;
  p.name = CFSTR("com.orvel.print.test.TaskPort");
  auto ready = p.ready.get_future();
  auto ended = p.ended.get_future();
  MPTaskID task = nullptr;
  ASSERT_EQ(noErr, MPCreateTask(serveUntilExit, &p, 32768, nullptr, nullptr, nullptr, 0, &task));
  ASSERT_EQ(std::future_status::ready, ready.wait_for(std::chrono::seconds(10)));
  CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, p.name);
  ASSERT_NE(nullptr, remote);
  EXPECT_EQ(0, CFMessagePortSendRequest(remote, 201, nullptr, 1.0, 0, nullptr, nullptr));
  EXPECT_EQ(std::future_status::ready, ended.wait_for(std::chrono::seconds(10)));
  EXPECT_TRUE(PlatformWaitForTasks(10));
  CFRelease(remote);
}

// A task that leaves a source in its run loop: the source is released
// before the task counts as ended, so nothing of the task's runs after
// PlatformWaitForTasks (at process exit that would touch what is gone).
std::atomic<int> theLeftSourceReleases{0};
void countRelease(const void*) {
  // Slow, as a release at the end of a thread may be: without the ordering
  // the waiting thread would go on before this count is made.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ++theLeftSourceReleases;
}

OSStatus leaveASourceInTheRunLoop(void*) {
  CFRunLoopSourceContext context{};
  context.release = countRelease;
  context.info = &theLeftSourceReleases;
  CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  CFRelease(source);  // the run loop holds the only reference now
  return noErr;
}

TEST(Tasks, WhatTheTaskRunLoopHoldsIsReleasedBeforeTheTaskCountsAsEnded) {
  theLeftSourceReleases = 0;
  MPTaskID task = nullptr;
  ASSERT_EQ(noErr, MPCreateTask(leaveASourceInTheRunLoop, nullptr, 32768, nullptr, nullptr, nullptr, 0, &task));
  ASSERT_TRUE(PlatformWaitForTasks(10));
  EXPECT_EQ(1, theLeftSourceReleases.load());
}

TEST(Tasks, RefusesWhatItCannotDo) {
  MPTaskID task = nullptr;
  EXPECT_EQ(paramErr, MPCreateTask(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, &task));
  EXPECT_EQ(paramErr, MPCreateTask(sendBack, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr));
  EXPECT_EQ(paramErr, MPCreateTask(sendBack, nullptr, 0, reinterpret_cast<MPQueueID>(1), nullptr, nullptr, 0, &task));
  EXPECT_EQ(nullptr, task);
  EXPECT_EQ(0, PlatformRunningTaskCount());
  // Outside a task MPExit only says so and returns.
  EXPECT_NO_THROW(MPExit(0));
}

TEST(Delays, DelayWaitsTheTicksAndReportsTheTickCount) {
  const auto start = std::chrono::steady_clock::now();
  const UInt32 before = TickCount();
  UInt32 final = 0;
  Delay(3, &final);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(49));
  EXPECT_GE(final, before + 2);
  EXPECT_LE(final, TickCount());
  Delay(0, nullptr);
}

TEST(Delays, MPDelayUntilWaitsForTheTimeGiven) {
  const AbsoluteTime start = UpTime();
  AbsoluteTime until = AddDurationToAbsolute(0.02, start);
  EXPECT_EQ(start + 20000000u, until);
  ASSERT_EQ(noErr, MPDelayUntil(&until));
  EXPECT_GE(UpTime(), until);
  AbsoluteTime past = AddDurationToAbsolute(-1.0, start);
  EXPECT_EQ(noErr, MPDelayUntil(&past));
  EXPECT_EQ(0u, AddDurationToAbsolute(-1e30, start));
  EXPECT_EQ(paramErr, MPDelayUntil(nullptr));
}

TEST(Beep, CountsSinceTheLastReset) {
  PlatformResetBeepCount();
  EXPECT_EQ(0u, PlatformBeepCount());
  SysBeep(10);
  SysBeep(10);
  EXPECT_EQ(2u, PlatformBeepCount());
  PlatformResetBeepCount();
  EXPECT_EQ(0u, PlatformBeepCount());
}

}  // namespace

// One task waited for by its ID; while it sleeps outside its run loop it is
// at work, once it waits in its run loop it is not.
std::atomic<bool> theSleeperMayGoOn{false};
OSStatus sleepThenWaitInTheRunLoop(void*) {
  while (!theSleeperMayGoOn.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A source keeps the loop from finishing at once.
  CFRunLoopSourceContext context{};
  CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
  CFRelease(source);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false);
  return noErr;
}

TEST(Tasks, OneTaskIsWaitedForAndCountsAsAtWorkOnlyOutsideItsRunLoop) {
  theSleeperMayGoOn = false;
  MPTaskID task = nullptr;
  ASSERT_EQ(noErr, MPCreateTask(sleepThenWaitInTheRunLoop, nullptr, 0, nullptr, nullptr, nullptr, 0, &task));
  EXPECT_TRUE(PlatformTaskIsRunning(task));
  EXPECT_EQ(1, PlatformBusyTaskCount());
  EXPECT_FALSE(PlatformWaitForTask(task, 0.05));
  theSleeperMayGoOn = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (PlatformBusyTaskCount() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(0, PlatformBusyTaskCount());
  EXPECT_TRUE(PlatformTaskIsRunning(task));
  EXPECT_TRUE(PlatformWaitForTask(task, 10));
  EXPECT_FALSE(PlatformTaskIsRunning(task));
  EXPECT_EQ(0, PlatformRunningTaskCount());
  // A task that is gone, or never was, is waited for at once.
  EXPECT_TRUE(PlatformWaitForTask(task, 0));
  EXPECT_TRUE(PlatformWaitForTask(MPCurrentTaskID(), 0));
}
