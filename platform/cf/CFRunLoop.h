// Run loops: one per thread, with modes, version 0 sources and timers.
//
// A thread's run loop is made on demand by CFRunLoopGetCurrent. The main run
// loop belongs to the process's main thread (the thread whose id is the
// process id) and CFRunLoopGetMain reaches it from any thread, even before
// the main thread has asked for it. A thread's run loop lives until the
// thread ends; at that point its sources and timers are removed (their
// cancel callbacks run) and the loop is released.
//
// Threads: CFRunLoopSourceSignal, CFRunLoopWakeUp, CFRunLoopStop and
// CFRunLoopIsWaiting may be called from any thread. Every other call on a
// run loop belongs on the loop's own thread; the loop's lists are locked
// all the same, so a call from elsewhere cannot corrupt them.
//
// Retain rules: a run loop retains the sources and timers added to it and
// releases them when they are removed or invalidated. A source or timer
// retains its context info through the context's retain callback and
// releases it, through the release callback, when it is freed.
//
// Serving order in one pass: the due timers (earliest fire date first, then
// lower order), then the signalled sources (lower order first). Callouts run
// with no lock held, so they may add, remove, invalidate, signal, stop and
// run the loop again (nested runs).
//
// Times: CFAbsoluteTime and CFTimeInterval are seconds (CFBase.h); waits are
// measured on a steady clock. Duration (MacTypes.h) is a double count of
// seconds too, not the original's millisecond integer.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef struct __CFRunLoopTimer* CFRunLoopTimerRef;

// Results of CFRunLoopRunInMode.
typedef SInt32 CFRunLoopRunResult;
enum {
  kCFRunLoopRunFinished = 1,       // the mode has no sources and no timers
  kCFRunLoopRunStopped = 2,        // CFRunLoopStop ended this run
  kCFRunLoopRunTimedOut = 3,       // the time given ran out
  kCFRunLoopRunHandledSource = 4   // one source was served (returnAfterSourceHandled)
};

// The default mode, and the pseudo-mode that stands for every common mode
// (the default mode and those added with CFRunLoopAddCommonMode).
extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

CFTypeID CFRunLoopGetTypeID(void);
CFTypeID CFRunLoopSourceGetTypeID(void);
CFTypeID CFRunLoopTimerGetTypeID(void);

// Borrowed references.
CFRunLoopRef CFRunLoopGetCurrent(void);
CFRunLoopRef CFRunLoopGetMain(void);

// Runs the current thread's loop in the default mode until it is stopped or
// the mode has nothing left to serve.
void CFRunLoopRun(void);
// Runs the current thread's loop in mode for at most seconds (0 or less: one
// pass over what is ready, no waiting). Runs may nest: a callout may run the
// loop again, in any mode. When several reasons to end hold at once, the
// first of HandledSource, TimedOut, Stopped, Finished is answered.
CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
// Ends the innermost run of rl; nothing happens when rl is not running.
void CFRunLoopStop(CFRunLoopRef rl);
// Makes a waiting rl look at its sources and timers again.
void CFRunLoopWakeUp(CFRunLoopRef rl);
// True while rl's thread sleeps waiting for work.
Boolean CFRunLoopIsWaiting(CFRunLoopRef rl);
// The mode of the innermost run, or NULL when rl is not running. The
// caller owns the result.
CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef rl);
// Makes mode a common mode: every source and timer added for
// kCFRunLoopCommonModes is served in it too, now and later.
void CFRunLoopAddCommonMode(CFRunLoopRef rl, CFStringRef mode);

// Version 0 sources: signalled by hand, then performed by the loop.
typedef struct {
  CFIndex version;  // must be 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
  Boolean (*equal)(const void* info1, const void* info2);
  CFHashCode (*hash)(const void* info);
  void (*schedule)(void* info, CFRunLoopRef rl, CFStringRef mode);  // added to rl in mode
  void (*cancel)(void* info, CFRunLoopRef rl, CFStringRef mode);    // removed from rl in mode
  void (*perform)(void* info);
} CFRunLoopSourceContext;

// NULL when context is NULL or its version is not 0.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order, CFRunLoopSourceContext* context);
CFIndex CFRunLoopSourceGetOrder(CFRunLoopSourceRef source);
// Removes the source from every run loop it is in; it is never performed
// again.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
// Marks the source ready and wakes the run loops it is in. Any thread.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);

// Adding an invalid source, or one already in the mode, does nothing.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);

// Timers. A timer with an interval above 0 repeats; one that does not is
// invalidated after it fires (unless its callout gave it a new fire date).
// A repeating timer that fell behind skips the fire dates it missed. A timer
// is in at most one run loop (in any number of its modes).
typedef struct {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
} CFRunLoopTimerContext;

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

// flags are unused. context may be NULL. NULL when callout is NULL.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer);
CFIndex CFRunLoopTimerGetOrder(CFRunLoopTimerRef timer);
// Removes the timer from its run loop; it never fires again.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);

// Adding a timer that is already in another run loop is refused with a line
// on standard error.
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
// The earliest fire date of the valid timers of rl in mode; 0 when there is
// none.
CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef rl, CFStringRef mode);

// ---- This platform's own extension ----
// Tears down and releases the run loop of the calling thread (not the main
// thread's) now, with every source, observer and timer it still holds,
// instead of when the thread's storage goes away. The worker tasks call it
// before they count as ended, so that nothing of theirs is released after
// whoever waited for them has gone on (or the process has begun to exit).
// A later CFRunLoopGetCurrent on the thread makes a new run loop.
void PlatformEndCurrentThreadRunLoop(void);

#ifdef __cplusplus
}
#endif
