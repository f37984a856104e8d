// Run loops: results of a run, source order and signalling, nested runs,
// stop, common modes, timers, retain rules and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using testsupport::InfoCounter;

using namespace std::chrono_literals;

// Text longer than the 256-byte buffer, terminator included, makes the conversion fail and yields
// "(unconvertible)". The mode names used in these tests are far shorter.
std::string utf8(CFStringRef s) {
  if (!s) return "(null)";
  char buf[256];
  return CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? buf : "(unconvertible)";
}

// The mode of rl's innermost run, "(null)" when it is not running.
std::string currentMode(CFRunLoopRef rl) {
  // The copy is owned by the caller, so it must be released, but not before its text has been
  // taken. The result is null when no run is active, and CFRelease must not be given null.
  CFStringRef m = CFRunLoopCopyCurrentMode(rl);
  std::string text = utf8(m);
  if (m) CFRelease(m);
  return text;
}

// A version 0 source that counts its performs and records its schedule and
// cancel callouts.
struct Probe {
  explicit Probe(CFIndex order = 0) {
    // The fields go by position: version 0, the info pointer, five callbacks left null, then
    // schedule, cancel and perform. With no retain callback the source holds a bare pointer to
    // this Probe, so the Probe must outlive its use by a loop.
    CFRunLoopSourceContext ctx = {0, this, nullptr, nullptr, nullptr, nullptr, nullptr, &schedule, &cancel, &perform};
    source = CFRunLoopSourceCreate(nullptr, order, &ctx);
  }
  // Invalidating takes the source out of every mode that still holds it, so a later test on the
  // same thread doesn't find a leftover source or a pointer to a dead Probe. It comes first
  // because a loop may hold its own reference, which CFRelease alone would leave in place. Cancel
  // callouts made here can still write to events, as members are destroyed after this body.
  ~Probe() {
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
  }
  // A copy would release the same source twice, and the source's info pointer would still lead to
  // the original.
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  static void schedule(void* info, CFRunLoopRef, CFStringRef mode) {
    static_cast<Probe*>(info)->events.push_back("schedule " + utf8(mode));
  }
  static void cancel(void* info, CFRunLoopRef, CFStringRef mode) {
    static_cast<Probe*>(info)->events.push_back("cancel " + utf8(mode));
  }
  static void perform(void* info) {
    auto* p = static_cast<Probe*>(info);
    // The count goes up before onPerform runs, so the hook sees a number that includes the current
    // perform: 1 on the first call.
    ++p->performs;
    if (p->onPerform) p->onPerform();
  }

  CFRunLoopSourceRef source = nullptr;
  int performs = 0;
  // Holds entries such as "schedule Second", in callout order, so a test can compare the whole
  // history at once.
  std::vector<std::string> events;
  // Optional hook, run on the thread of the loop that performs the source. Tests use it to act on
  // the loop from inside a callout.
  std::function<void()> onPerform;
};

// Runs body on a thread of its own, so that it has a fresh run loop.
void onFreshThread(const std::function<void()>& body) {
  std::thread t(body);
  // Joining before returning lets body capture the caller's locals by reference, and lets the
  // caller read what body wrote without a lock.
  t.join();
}

TEST(RunLoopRun, EmptyModeFinishesAtOnce) {
  // A mode with no sources or timers has nothing to wait for, so the run must not use up its 5
  // seconds. A null mode gives the same result.
  EXPECT_EQ(CFRunLoopRunInMode(CFSTR("NothingHere"), 5.0, false), kCFRunLoopRunFinished);
  EXPECT_EQ(CFRunLoopRunInMode(nullptr, 5.0, false), kCFRunLoopRunFinished);
}

TEST(RunLoopRun, TimesOutWhenNothingIsSignalled) {
  Probe probe;
  // The source is never signalled, but its presence keeps the mode from being empty. Without it
  // the runs below would return finished instead of timed out.
  CFRunLoopAddSource(CFRunLoopGetCurrent(), probe.source, kCFRunLoopDefaultMode);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false), kCFRunLoopRunTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  // A limit of 0 makes one pass without sleeping and still reports a timeout, not an empty mode.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(probe.performs, 0);
}

TEST(RunLoopRun, SignalledSourcePerformsOnce) {
  Probe probe;
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  CFRunLoopAddSource(rl, probe.source, kCFRunLoopDefaultMode);
  CFRunLoopSourceSignal(probe.source);
  CFRunLoopSourceSignal(probe.source);  // a second signal before the perform adds nothing
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(probe.performs, 1);
  // Shows that the perform used up both signals: the source is still in the mode, yet the run
  // finds nothing to do.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(probe.performs, 1);
  // Not in the mode being run: left signalled for later.
  CFRunLoopSourceSignal(probe.source);
  // Keeps the mode "Other" from being empty, so that its run reports a timeout. The signalled
  // probe isn't in that mode and must be left alone.
  Probe other;
  CFRunLoopAddSource(rl, other.source, CFSTR("Other"));
  EXPECT_EQ(CFRunLoopRunInMode(CFSTR("Other"), 0, true), kCFRunLoopRunTimedOut);
  EXPECT_EQ(probe.performs, 1);
  // The signal given before the run of "Other" is still pending, so this run performs at once
  // without a new one.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(probe.performs, 2);
}

TEST(RunLoopRun, StopFromInsidePerformEndsTheRun) {
  Probe probe;
  CFRunLoopAddSource(CFRunLoopGetCurrent(), probe.source, kCFRunLoopDefaultMode);
  probe.onPerform = [] { CFRunLoopStop(CFRunLoopGetCurrent()); };
  CFRunLoopSourceSignal(probe.source);
  // With false as the last argument a handled source doesn't end the run, so the result must come
  // from the stop and not from the perform.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
  EXPECT_EQ(probe.performs, 1);
  // A stop outside any run is not kept for the next one.
  CFRunLoopStop(CFRunLoopGetCurrent());
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false), kCFRunLoopRunTimedOut);
}

TEST(RunLoopRun, CFRunLoopRunReturnsWhenStopped) {
  Probe probe;
  CFRunLoopAddSource(CFRunLoopGetCurrent(), probe.source, kCFRunLoopDefaultMode);
  // Performs 1 and 2 signal the source again and perform 3 stops the loop. This works only if the
  // loop clears the signal before the callout; clearing it afterwards would lose the new one and
  // CFRunLoopRun, which has no time limit, would hang.
  probe.onPerform = [&] {
    if (probe.performs < 3) CFRunLoopSourceSignal(probe.source);
    else CFRunLoopStop(CFRunLoopGetCurrent());
  };
  CFRunLoopSourceSignal(probe.source);
  CFRunLoopRun();
  EXPECT_EQ(probe.performs, 3);
}

TEST(RunLoopRun, NestedRunInsidePerformStopsOnlyTheInnerRun) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  Probe outer(0), inner(0);
  CFRunLoopAddSource(rl, outer.source, kCFRunLoopDefaultMode);
  CFRunLoopAddSource(rl, inner.source, CFSTR("Nested"));
  std::vector<std::string> modes;
  CFRunLoopRunResult innerResult = 0;
  inner.onPerform = [&] {
    modes.push_back(currentMode(rl));
    CFRunLoopStop(rl);
  };
  // The mode is read before, during and after the inner run, giving default, "Nested", default.
  // The last reading shows that the end of the inner run restores the outer run's mode.
  outer.onPerform = [&] {
    modes.push_back(currentMode(rl));
    CFRunLoopSourceSignal(inner.source);
    innerResult = CFRunLoopRunInMode(CFSTR("Nested"), 10.0, false);
    modes.push_back(currentMode(rl));
  };
  CFRunLoopSourceSignal(outer.source);
  // The outer run reports a handled source. Had the inner stop leaked out, the result would be
  // stopped.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(innerResult, kCFRunLoopRunStopped);
  EXPECT_EQ(modes, (std::vector<std::string>{"kCFRunLoopDefaultMode", "Nested", "kCFRunLoopDefaultMode"}));
  // After the outermost run returns there is no current mode, and the null result leaves nothing
  // to release.
  EXPECT_EQ(CFRunLoopCopyCurrentMode(rl), nullptr);
}

// Sources added with these orders, in this sequence; all are signalled and
// served in one pass.
struct OrderCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and must differ between cases.
  const char* name;
  std::vector<CFIndex> orders;
  std::vector<int> expected;  // indexes into orders, in perform order
};

class RunLoopOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(RunLoopOrder, SignalledSourcesAreServedByOrder) {
  const OrderCase& c = GetParam();
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  // Each Probe needs a fixed address because its source points back to it. Holding them by pointer
  // lets the vector grow without moving them.
  std::vector<std::unique_ptr<Probe>> probes;
  std::vector<int> served;
  for (size_t i = 0; i < c.orders.size(); ++i) {
    probes.push_back(std::make_unique<Probe>(c.orders[i]));
    // The index is captured by value, as the hook runs after this loop has ended. The list of
    // served indexes is shared by reference and outlives the run.
    probes.back()->onPerform = [&served, i] { served.push_back(static_cast<int>(i)); };
    CFRunLoopAddSource(rl, probes.back()->source, kCFRunLoopDefaultMode);
    EXPECT_EQ(CFRunLoopSourceGetOrder(probes.back()->source), c.orders[i]);
  }
  // Signals go out in the order of adding, so a loop that served sources in order of signalling
  // would fail the cases whose expected list differs from 0, 1, 2.
  for (auto& p : probes) CFRunLoopSourceSignal(p->source);
  // One pass with a limit of 0 serves every signalled source, because false keeps the run from
  // returning after the first. It then ends as timed out although sources were handled.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
  EXPECT_EQ(served, c.expected);
}

// Lower orders go first and may be negative: 5, -1, 2 gives indexes 1, 2, 0. For 2, 1, 2, 0 the
// order 0 at index 3 leads, then index 1, and the two sources of order 2 follow as 0 then 2, as
// they were added.
INSTANTIATE_TEST_SUITE_P(Orders, RunLoopOrder,
                         testing::Values(OrderCase{"Descending", {3, 2, 1}, {2, 1, 0}},
                                         OrderCase{"Mixed", {5, -1, 2}, {1, 2, 0}},
                                         OrderCase{"TiesKeepTheOrderOfAdding", {2, 1, 2, 0}, {3, 1, 0, 2}}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(RunLoopSources, ReturnAfterSourceHandledServesOnlyTheFirst) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  Probe first(0), second(1);
  CFRunLoopAddSource(rl, first.source, kCFRunLoopDefaultMode);
  CFRunLoopAddSource(rl, second.source, kCFRunLoopDefaultMode);
  // Signalled in reverse, so that the order values 0 and 1, not the time of signalling, must
  // decide which source is served.
  CFRunLoopSourceSignal(second.source);
  CFRunLoopSourceSignal(first.source);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(first.performs, 1);
  EXPECT_EQ(second.performs, 0);
  // The source passed over by the first run kept its signal, so the second run serves it without a
  // new one.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
  EXPECT_EQ(second.performs, 1);
}

TEST(RunLoopSources, SourceRemovedByAnEarlierPerformIsNotPerformed) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  Probe first(0), second(1);
  CFRunLoopAddSource(rl, first.source, kCFRunLoopDefaultMode);
  CFRunLoopAddSource(rl, second.source, kCFRunLoopDefaultMode);
  // Both sources are already signalled when the pass starts, and order 0 puts this hook first. The
  // loop must therefore check that a source is still in the mode just before performing it, not
  // rely on a list made at the start of the pass.
  first.onPerform = [&] { CFRunLoopRemoveSource(rl, second.source, kCFRunLoopDefaultMode); };
  CFRunLoopSourceSignal(first.source);
  CFRunLoopSourceSignal(second.source);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_EQ(first.performs, 1);
  EXPECT_EQ(second.performs, 0);
}

TEST(RunLoopSources, InvalidatedSourceIsRemovedAndNeverPerformed) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  Probe probe;
  CFRunLoopAddSource(rl, probe.source, kCFRunLoopDefaultMode);
  CFRunLoopSourceSignal(probe.source);
  // Drops the pending signal along with the membership. The Probe's destructor invalidates the
  // source once more, so repeating the call must be harmless.
  CFRunLoopSourceInvalidate(probe.source);
  EXPECT_FALSE(CFRunLoopSourceIsValid(probe.source));
  EXPECT_FALSE(CFRunLoopContainsSource(rl, probe.source, kCFRunLoopDefaultMode));
  // The mode is empty again, so the run finishes at once instead of waiting 5 seconds.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunFinished);
  EXPECT_EQ(probe.performs, 0);
  CFRunLoopAddSource(rl, probe.source, kCFRunLoopDefaultMode);  // refused
  EXPECT_FALSE(CFRunLoopContainsSource(rl, probe.source, kCFRunLoopDefaultMode));
}

TEST(RunLoopSources, CreationRefusesAMissingOrUnknownContext) {
  EXPECT_EQ(CFRunLoopSourceCreate(nullptr, 0, nullptr), nullptr);
  // The leading 1 is the version, where Probe passes 0. The null perform callback isn't what gets
  // it refused, since ContextInfoIsRetainedForTheSourcesLife creates a source without one.
  CFRunLoopSourceContext ctx = {1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(CFRunLoopSourceCreate(nullptr, 0, &ctx), nullptr);
}

TEST(RunLoopSources, LoopRetainsSourcesUntilRemovedOrInvalidated) {
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  Probe probe;
  // Counts are compared with a base taken before adding, so the test doesn't depend on the
  // absolute value.
  const CFIndex base = CFGetRetainCount(probe.source);
  CFRunLoopAddSource(rl, probe.source, kCFRunLoopDefaultMode);
  CFRunLoopAddSource(rl, probe.source, kCFRunLoopDefaultMode);  // already there
  CFRunLoopAddSource(rl, probe.source, CFSTR("Second"));
  // The loop holds one reference per mode: default and "Second" make 2, and the repeated add makes
  // none. Removal from the default mode leaves 1, and invalidation drops that one.
  EXPECT_EQ(CFGetRetainCount(probe.source), base + 2);
  CFRunLoopRemoveSource(rl, probe.source, kCFRunLoopDefaultMode);
  EXPECT_EQ(CFGetRetainCount(probe.source), base + 1);
  CFRunLoopSourceInvalidate(probe.source);
  EXPECT_EQ(CFGetRetainCount(probe.source), base);
  // The repeated add leaves no second schedule entry. The first cancel comes from the removal, the
  // other from the invalidation, which had only "Second" left to leave.
  EXPECT_EQ(probe.events, (std::vector<std::string>{"schedule kCFRunLoopDefaultMode", "schedule Second",
                                                    "cancel kCFRunLoopDefaultMode", "cancel Second"}));
}

TEST(RunLoopSources, ContextInfoIsRetainedForTheSourcesLife) {
  InfoCounter counter;
  CFRunLoopSourceContext ctx = {0, &counter, &InfoCounter::retain, &InfoCounter::release, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr};
  CFRunLoopSourceRef s = CFRunLoopSourceCreate(nullptr, 0, &ctx);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(counter.retains, 1);
  CFRunLoopAddSource(CFRunLoopGetCurrent(), s, kCFRunLoopDefaultMode);
  // Gives up the test's own reference. From here s is kept alive by the loop alone, so it may be
  // used up to the removal but not after it.
  CFRelease(s);
  EXPECT_EQ(counter.releases, 0);  // the loop still holds it
  CFRunLoopRemoveSource(CFRunLoopGetCurrent(), s, kCFRunLoopDefaultMode);
  // The removal dropped the last reference, and destroying the source releases the info exactly
  // once, matching the single retain at creation.
  EXPECT_EQ(counter.releases, 1);
}

TEST(RunLoopModes, CommonModesReachTheDefaultModeAndModesAddedLater) {
  // The set of common modes belongs to a loop and a mode can't be taken out of it again. A loop
  // that ends with its thread keeps "Modal" from affecting other tests.
  onFreshThread([] {
    CFRunLoopRef rl = CFRunLoopGetCurrent();
    Probe probe;
    CFRunLoopAddSource(rl, probe.source, kCFRunLoopCommonModes);
    EXPECT_TRUE(CFRunLoopContainsSource(rl, probe.source, kCFRunLoopCommonModes));
    EXPECT_TRUE(CFRunLoopContainsSource(rl, probe.source, kCFRunLoopDefaultMode));
    EXPECT_FALSE(CFRunLoopContainsSource(rl, probe.source, CFSTR("Modal")));

    // Making a mode common also puts the existing common sources into it, so the probe arrives in
    // "Modal" without being added again.
    CFRunLoopAddCommonMode(rl, CFSTR("Modal"));
    EXPECT_TRUE(CFRunLoopContainsSource(rl, probe.source, CFSTR("Modal")));
    CFRunLoopSourceSignal(probe.source);
    // "Other" isn't a common mode and so is empty, despite the pending signal. The signal is left
    // for the run of "Modal" that follows.
    EXPECT_EQ(CFRunLoopRunInMode(CFSTR("Other"), 5.0, true), kCFRunLoopRunFinished);
    EXPECT_EQ(CFRunLoopRunInMode(CFSTR("Modal"), 5.0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(probe.performs, 1);

    CFRunLoopRemoveSource(rl, probe.source, kCFRunLoopCommonModes);
    EXPECT_FALSE(CFRunLoopContainsSource(rl, probe.source, kCFRunLoopDefaultMode));
    EXPECT_FALSE(CFRunLoopContainsSource(rl, probe.source, CFSTR("Modal")));
    // Callouts name the real modes, not kCFRunLoopCommonModes. The removal cancels them in the
    // reverse order of scheduling, "Modal" first.
    EXPECT_EQ(probe.events, (std::vector<std::string>{"schedule kCFRunLoopDefaultMode", "schedule Modal",
                                                      "cancel Modal", "cancel kCFRunLoopDefaultMode"}));
  });
}

// ---- timers ----

struct TimerLog {
  std::vector<CFAbsoluteTime> fireDates;  // the timer's date as each callout saw it
  std::function<void(CFRunLoopTimerRef)> onFire;
  static void fired(CFRunLoopTimerRef timer, void* info) {
    auto* log = static_cast<TimerLog*>(info);
    // Recorded before onFire runs, so the size of fireDates seen by the hook includes the current
    // firing.
    log->fireDates.push_back(CFRunLoopTimerGetNextFireDate(timer));
    if (log->onFire) log->onFire(timer);
  }
};

// An interval of 0 makes a one-shot timer. The timer keeps a plain pointer to log, which must live
// as long as the timer can fire. The caller owns the returned reference and must release it.
CFRunLoopTimerRef makeTimer(TimerLog& log, CFAbsoluteTime date, CFTimeInterval interval, CFIndex order = 0) {
  CFRunLoopTimerContext ctx = {0, &log, nullptr, nullptr, nullptr};
  return CFRunLoopTimerCreate(nullptr, date, interval, 0, order, &TimerLog::fired, &ctx);
}

TEST(RunLoopTimers, RepeatingTimerFiresTwiceThenInvalidatesItself) {
  TimerLog log;
  const CFTimeInterval interval = 0.01;
  CFRunLoopTimerRef timer = makeTimer(log, CFAbsoluteTimeGetCurrent(), interval);
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(CFRunLoopTimerDoesRepeat(timer));
  log.onFire = [&](CFRunLoopTimerRef t) {
    // Invalidating from inside the second callout ends the repetition, which empties the mode and
    // lets the run finish well before its 10 seconds.
    if (log.fireDates.size() == 2) CFRunLoopTimerInvalidate(t);
  };
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  const CFIndex base = CFGetRetainCount(timer);
  CFRunLoopAddTimer(rl, timer, kCFRunLoopDefaultMode);
  EXPECT_EQ(CFGetRetainCount(timer), base + 1);
  // Once the timer is invalid the mode is empty and the run finishes.
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunFinished);
  ASSERT_EQ(log.fireDates.size(), 2u);
  // The dates are doubles counting hundreds of millions of seconds, so their difference is
  // slightly rounded. The factor allows 0.00001 s on an interval of 0.01 s, far more than that
  // rounding.
  EXPECT_GE(log.fireDates[1] - log.fireDates[0], interval * 0.999);
  EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
  EXPECT_FALSE(CFRunLoopContainsTimer(rl, timer, kCFRunLoopDefaultMode));
  EXPECT_EQ(CFGetRetainCount(timer), base);
  CFRelease(timer);
}

TEST(RunLoopTimers, OneShotTimerFiresOnceAndIsInvalidated) {
  TimerLog log;
  // A date one second in the past makes the timer due on the first pass.
  CFRunLoopTimerRef timer = makeTimer(log, CFAbsoluteTimeGetCurrent() - 1.0, 0);
  EXPECT_FALSE(CFRunLoopTimerDoesRepeat(timer));
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunFinished);
  EXPECT_EQ(log.fireDates.size(), 1u);
  EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
  CFRelease(timer);
}

TEST(RunLoopTimers, OneShotTimerGivenANewDateByItsCalloutFiresAgain) {
  TimerLog log;
  CFRunLoopTimerRef timer = makeTimer(log, CFAbsoluteTimeGetCurrent(), 0);
  log.onFire = [&](CFRunLoopTimerRef t) {
    // The first two firings move the date 5 ms ahead and the third doesn't. A one-shot timer must
    // thus be invalidated after its callout, and only if the callout set no new date.
    if (log.fireDates.size() < 3) CFRunLoopTimerSetNextFireDate(t, CFAbsoluteTimeGetCurrent() + 0.005);
  };
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
  EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunFinished);
  EXPECT_EQ(log.fireDates.size(), 3u);
  CFRelease(timer);
}

TEST(RunLoopTimers, TimersAreNotFiredAgainByARunNestedInTheirCallout) {
  // A modal dialog opened from a timer runs the loop inside the callout.
  TimerLog once, repeating;
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  CFRunLoopTimerRef oneShot = makeTimer(once, CFAbsoluteTimeGetCurrent() - 1.0, 0);
  // Overdue by one second with an interval of an hour, so its next regular date is far beyond this
  // test and a second firing could only be a wrong one.
  CFRunLoopTimerRef every = makeTimer(repeating, CFAbsoluteTimeGetCurrent() - 1.0, 3600.0);
  // Starts at a value that isn't a run result, so a callout that didn't run can't pass for a
  // timeout.
  SInt32 nested = -1;
  once.onFire = [&](CFRunLoopTimerRef) { nested = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false); };
  repeating.onFire = [&](CFRunLoopTimerRef) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false); };
  CFRunLoopAddTimer(rl, oneShot, kCFRunLoopDefaultMode);
  CFRunLoopAddTimer(rl, every, kCFRunLoopDefaultMode);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
  EXPECT_EQ(once.fireDates.size(), 1u);
  EXPECT_EQ(repeating.fireDates.size(), 1u);
  EXPECT_EQ(nested, kCFRunLoopRunTimedOut);
  EXPECT_FALSE(CFRunLoopTimerIsValid(oneShot));
  EXPECT_TRUE(CFRunLoopTimerIsValid(every));
  // The repeating timer is still valid and held by the loop. Left there, it would keep the main
  // loop's default mode from being empty and would point to a log that ends with this test.
  CFRunLoopTimerInvalidate(every);
  CFRelease(oneShot);
  CFRelease(every);
}

TEST(RunLoopTimers, DueTimersFireEarliestFirstThenByOrder) {
  const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
  std::vector<int> fired;
  TimerLog logs[3];
  // All dates derive from one reading of the clock, so timers 1 and 2 tie exactly at now - 3 and
  // their orders 5 and 1 decide: 2, then 1. Timer 0, due later at now - 1, comes last.
  CFRunLoopTimerRef timers[3] = {makeTimer(logs[0], now - 1, 0, 9), makeTimer(logs[1], now - 3, 0, 5),
                                 makeTimer(logs[2], now - 3, 0, 1)};
  for (int i = 0; i < 3; ++i) {
    logs[i].onFire = [&fired, i](CFRunLoopTimerRef) { fired.push_back(i); };
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timers[i], kCFRunLoopDefaultMode);
  }
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_EQ(fired, (std::vector<int>{2, 1, 0}));
  for (auto t : timers) CFRelease(t);
}

TEST(RunLoopTimers, TimerFiresOnlyInItsModes) {
  TimerLog log;
  CFRunLoopTimerRef timer = makeTimer(log, CFAbsoluteTimeGetCurrent() - 1, 0);
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  CFRunLoopAddTimer(rl, timer, CFSTR("TimerMode"));
  // Gives the default mode something to hold, so that its run makes a real pass in which the
  // overdue timer is passed over.
  Probe probe;
  CFRunLoopAddSource(rl, probe.source, kCFRunLoopDefaultMode);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
  EXPECT_TRUE(log.fireDates.empty());
  CFRunLoopRunInMode(CFSTR("TimerMode"), 0, false);
  EXPECT_EQ(log.fireDates.size(), 1u);
  CFRelease(timer);
}

TEST(RunLoopTimers, NextTimerFireDateIsTheEarliestValidOneOfTheMode) {
  onFreshThread([] {
    CFRunLoopRef rl = CFRunLoopGetCurrent();
    TimerLog log;
    const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    CFRunLoopTimerRef later = makeTimer(log, now + 200, 0);
    CFRunLoopTimerRef sooner = makeTimer(log, now + 100, 0);
    CFRunLoopTimerRef elsewhere = makeTimer(log, now + 50, 0);
    EXPECT_EQ(CFRunLoopGetNextTimerFireDate(rl, kCFRunLoopDefaultMode), 0);
    CFRunLoopAddTimer(rl, later, kCFRunLoopDefaultMode);
    // Added through the common modes, it must count for the default mode too. Of now + 200 and now
    // + 100 the earlier wins, and now + 50 is ignored as it sits in another mode.
    CFRunLoopAddTimer(rl, sooner, kCFRunLoopCommonModes);
    CFRunLoopAddTimer(rl, elsewhere, CFSTR("Elsewhere"));
    EXPECT_EQ(CFRunLoopGetNextTimerFireDate(rl, kCFRunLoopDefaultMode), now + 100);
    // An invalid timer no longer counts, so the answer moves on to now + 200.
    CFRunLoopTimerInvalidate(sooner);
    EXPECT_EQ(CFRunLoopGetNextTimerFireDate(rl, kCFRunLoopDefaultMode), now + 200);
    EXPECT_EQ(CFRunLoopGetNextTimerFireDate(rl, CFSTR("Elsewhere")), now + 50);
    for (auto t : {later, sooner, elsewhere}) CFRelease(t);
  });
}

TEST(RunLoopTimers, TimerIsInOneRunLoopAtMost) {
  TimerLog log;
  CFRunLoopTimerRef timer = makeTimer(log, CFAbsoluteTimeGetCurrent() + 1000, 0);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
  onFreshThread([timer] {
    // The timer already belongs to the main thread's loop, so this add must have no effect, and
    // must not move the timer either.
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode));
  });
  EXPECT_TRUE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode));
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
}

// ---- threads ----

TEST(RunLoopThreads, MainLoopIsTheSameFromEveryThread) {
  CFRunLoopRef fromWorker = nullptr, workersOwn = nullptr;
  onFreshThread([&] {
    fromWorker = CFRunLoopGetMain();
    workersOwn = CFRunLoopGetCurrent();
  });
  EXPECT_EQ(fromWorker, CFRunLoopGetMain());
  EXPECT_EQ(CFRunLoopGetCurrent(), CFRunLoopGetMain());  // the tests run on the main thread
  // Only the addresses are compared. The worker has ended, so its loop must not be used in further
  // calls.
  EXPECT_NE(workersOwn, CFRunLoopGetMain());
}

TEST(RunLoopThreads, ThreadsLoopReleasesItsSourcesWhenTheThreadEnds) {
  Probe probe;
  const CFIndex base = CFGetRetainCount(probe.source);
  onFreshThread([&] {
    CFRunLoopAddSource(CFRunLoopGetCurrent(), probe.source, kCFRunLoopDefaultMode);
    // Confirms that the worker's loop took its own reference, so that the return to base below
    // shows it was given back.
    EXPECT_EQ(CFGetRetainCount(probe.source), base + 1);
  });
  // The join has already happened, so the loop's cleanup on the ending thread is complete and the
  // cancel entry it wrote can be read without a lock.
  EXPECT_EQ(CFGetRetainCount(probe.source), base);
  EXPECT_EQ(probe.events,
            (std::vector<std::string>{"schedule kCFRunLoopDefaultMode", "cancel kCFRunLoopDefaultMode"}));
}

// Another thread acts on the loop once it sleeps.
struct CrossThreadCase {
  const char* name;
  bool signal;  // signal the source, else stop the loop
  CFRunLoopRunResult expected;
};

class RunLoopCrossThread : public testing::TestWithParam<CrossThreadCase> {};

TEST_P(RunLoopCrossThread, WakesAWaitingLoop) {
  const CrossThreadCase& c = GetParam();
  CFRunLoopRef rl = CFRunLoopGetCurrent();
  Probe probe;
  CFRunLoopAddSource(rl, probe.source, kCFRunLoopDefaultMode);
  std::atomic<bool> sawWaiting{false};
  std::thread other([&] {
    // Polls for up to 5000 steps of about 1 ms, then goes on regardless. If the loop never slept,
    // sawWaiting stays false and the test fails instead of hanging.
    for (int i = 0; i < 5000 && !CFRunLoopIsWaiting(rl); ++i) std::this_thread::sleep_for(1ms);
    sawWaiting = CFRunLoopIsWaiting(rl);
    // No separate wake-up call follows, so the signal itself must wake the sleeping loop.
    // Otherwise the run would last its full 10 seconds and time out.
    if (c.signal) CFRunLoopSourceSignal(probe.source);
    else CFRunLoopStop(rl);
  });
  CFRunLoopRunResult r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true);
  // The join must come before the checks and before probe goes out of scope, since the other
  // thread uses both locals by reference.
  other.join();
  EXPECT_TRUE(sawWaiting);
  EXPECT_EQ(r, c.expected);
  // A plain int is enough here: the signal comes from the other thread, but the perform runs on
  // the thread that runs the loop, which is this one.
  EXPECT_EQ(probe.performs, c.signal ? 1 : 0);
  EXPECT_FALSE(CFRunLoopIsWaiting(rl));
}

INSTANTIATE_TEST_SUITE_P(Actions, RunLoopCrossThread,
                         testing::Values(CrossThreadCase{"Signal", true, kCFRunLoopRunHandledSource},
                                         CrossThreadCase{"Stop", false, kCFRunLoopRunStopped}),
                         [](const testing::TestParamInfo<CrossThreadCase>& info) { return info.param.name; });

}  // namespace
