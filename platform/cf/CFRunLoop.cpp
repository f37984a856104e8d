// Run loops, version 0 sources and timers.
//
// Each run loop keeps its state in a Core shared with the sources and timers
// it holds: a source keeps weak references to the cores it is in, so that a
// signal from any thread can wake them without touching a loop that is being
// freed. The core's mutex guards its modes and its run frames; callouts
// (perform, timer, schedule, cancel) are always called with no lock held.
//
// Lock order, where two are held: a source's mutex, then a core's mutex.
//
// Process-wide state (see mainLoop() and threadLoop below):
// - the main thread's run loop, made on first use from any thread and never
//   freed;
// - one thread-local holder per other thread, which releases that thread's
//   loop when the thread ends.
#include "platform/cf/CFRunLoop.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <limits>
#include <memory>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/CFDate.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kDefaultModeName[] = "kCFRunLoopDefaultMode";
const char kCommonModesName[] = "kCFRunLoopCommonModes";

// The two mode constants are objects of their own (not CFSTR results) so that
// their addresses are fixed before any static initialiser runs.
struct ConstantString {
  __CFString str;
  explicit ConstantString(const char16_t* text) : str(text) { str.makeImmortal(); }
};
ConstantString defaultModeString(u"kCFRunLoopDefaultMode");
ConstantString commonModesString(u"kCFRunLoopCommonModes");

struct Core;

// The default description, followed by the one the context's info gives.
std::string describeWithInfo(std::string text, CFStringRef (*copyDescription)(const void*), const void* info) {
  if (!copyDescription) return text;
  cf::Ref<const __CFString> d = cf::Ref<const __CFString>::adopt(copyDescription(info));
  if (d) text += " " + cf::stringToUTF8(d.get());
  return text;
}

}  // namespace

namespace cf {
// Also used by the message ports (CFMessagePort.cpp) for their waits.
std::chrono::nanoseconds clampedSeconds(double seconds);
}  // namespace cf

struct __CFRunLoopSource final : cf::Object {
  __CFRunLoopSource(CFIndex ord, const CFRunLoopSourceContext& ctx)
      : cf::Object(cf::kTypeIDRunLoopSource), order(ord), context(ctx) {
    if (context.retain && context.info) context.info = const_cast<void*>(context.retain(context.info));
  }
  ~__CFRunLoopSource() override {
    if (context.release && context.info) context.release(context.info);
  }

  bool equals(const cf::Object& other) const override {
    const auto& o = static_cast<const __CFRunLoopSource&>(other);
    if (order != o.order || context.perform != o.context.perform) return false;
    if (context.equal) return context.equal(context.info, o.context.info);
    return context.info == o.context.info;
  }
  CFHashCode hash() const override {
    return context.hash ? context.hash(context.info) : reinterpret_cast<CFHashCode>(context.info);
  }
  std::string describe() const override {
    return describeWithInfo(cf::Object::describe(), context.copyDescription, context.info);
  }

  const CFIndex order;
  CFRunLoopSourceContext context;
  std::atomic<bool> signalled{false};
  std::atomic<bool> valid{true};
  std::mutex mutex;                         // guards loops
  std::vector<std::weak_ptr<Core>> loops;   // the cores whose modes hold this source
};

struct __CFRunLoopTimer final : cf::Object {
  __CFRunLoopTimer(CFAbsoluteTime date, CFTimeInterval every, CFIndex ord, CFRunLoopTimerCallBack call,
                   const CFRunLoopTimerContext& ctx)
      : cf::Object(cf::kTypeIDRunLoopTimer), interval(every > 0 ? every : 0), order(ord), callout(call),
        context(ctx), fireDate(date) {
    if (context.retain && context.info) context.info = const_cast<void*>(context.retain(context.info));
  }
  ~__CFRunLoopTimer() override {
    if (context.release && context.info) context.release(context.info);
  }
  std::string describe() const override {
    return describeWithInfo(cf::Object::describe(), context.copyDescription, context.info);
  }

  const CFTimeInterval interval;
  const CFIndex order;
  const CFRunLoopTimerCallBack callout;
  CFRunLoopTimerContext context;
  std::atomic<CFAbsoluteTime> fireDate;
  std::atomic<unsigned> dateChanges{0};  // counts CFRunLoopTimerSetNextFireDate calls
  std::atomic<bool> valid{true};
  std::mutex mutex;           // guards loop
  std::weak_ptr<Core> loop;   // the one core whose modes hold this timer
};

namespace {

using SourceRef = cf::Ref<__CFRunLoopSource>;
using TimerRef = cf::Ref<__CFRunLoopTimer>;
using StringRef = cf::Ref<const __CFString>;

struct Mode {
  StringRef name;
  std::vector<SourceRef> sources;  // sorted by order; equal orders keep the order of adding
  std::vector<TimerRef> timers;
};

struct Frame {
  std::string mode;
  StringRef name;
  bool stopped = false;
};

struct Core {
  std::mutex mutex;
  std::condition_variable wake;
  __CFRunLoop* owner = nullptr;  // cleared when the loop object is freed
  int callers = 0;               // other threads calling out with owner; the loop's end waits for them
  bool wakePending = false;
  bool waiting = false;
  std::map<std::string, Mode> modes;
  std::set<std::string> commonModes{kDefaultModeName};
  Mode common;                   // what was added for kCFRunLoopCommonModes
  std::vector<Frame> frames;     // the runs in progress, innermost last
};

std::string modeKey(CFStringRef mode) { return cf::stringToUTF8(mode); }

StringRef modeNameFor(const std::string& key) {
  if (key == kDefaultModeName) return StringRef::retain(&defaultModeString.str);
  if (key == kCommonModesName) return StringRef::retain(&commonModesString.str);
  return StringRef::adopt(cf::createStringFromUTF8(key));
}

template <typename T>
bool holds(const std::vector<cf::Ref<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(), [item](const cf::Ref<T>& r) { return r.get() == item; });
}

template <typename T>
cf::Ref<T> take(std::vector<cf::Ref<T>>& list, const T* item) {
  auto it = std::find_if(list.begin(), list.end(), [item](const cf::Ref<T>& r) { return r.get() == item; });
  if (it == list.end()) return {};
  cf::Ref<T> r = std::move(*it);
  list.erase(it);
  return r;
}

void insertByOrder(std::vector<SourceRef>& list, __CFRunLoopSource* source) {
  auto at = std::upper_bound(list.begin(), list.end(), source->order,
                             [](CFIndex order, const SourceRef& r) { return order < r.get()->order; });
  list.insert(at, SourceRef::retain(source));
}

Mode& modeFor(Core& core, const std::string& key) {
  Mode& m = core.modes[key];
  if (!m.name) m.name = modeNameFor(key);
  return m;
}

// True when item is in any mode of core.
template <typename T>
bool anywhere(const Core& core, const T* item, std::vector<cf::Ref<T>> Mode::*list) {
  if (holds(core.common.*list, item)) return true;
  for (const auto& [key, mode] : core.modes)
    if (holds(mode.*list, item)) return true;
  return false;
}

// A mode with no valid source and no valid timer has nothing to serve.
bool modeIsEmpty(const Core& core, const std::string& key) {
  auto it = core.modes.find(key);
  if (it == core.modes.end()) return true;
  for (const auto& s : it->second.sources)
    if (s.get()->valid) return false;
  for (const auto& t : it->second.timers)
    if (t.get()->valid) return false;
  return true;
}

void wakeCore(Core& core) {
  std::lock_guard<std::mutex> lock(core.mutex);
  core.wakePending = true;
  core.wake.notify_all();
}

void forgetCore(std::vector<std::weak_ptr<Core>>& list, const Core* core) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [core](const std::weak_ptr<Core>& w) {
                              auto p = w.lock();
                              return !p || p.get() == core;
                            }),
             list.end());
}

// A source or timer taken out of one mode of a loop, to be released (and,
// for a source, cancelled) once the loop's lock is given up.
template <typename T>
struct Taken {
  cf::Ref<T> item;
  StringRef mode;
};
using Removed = Taken<__CFRunLoopSource>;

template <typename T>
using ModeList = std::vector<cf::Ref<T>> Mode::*;

// Takes item out of mode, or out of every common mode for
// kCFRunLoopCommonModes.
template <typename T>
void takeFromModes(Core& core, const std::string& key, const T* item, ModeList<T> list,
                   std::vector<Taken<T>>& out) {
  std::vector<std::string> keys;
  if (key == kCommonModesName) {
    if (!take(core.common.*list, item)) return;
    keys.assign(core.commonModes.begin(), core.commonModes.end());
  } else {
    keys.push_back(key);
  }
  for (const auto& k : keys) {
    auto it = core.modes.find(k);
    if (it == core.modes.end()) continue;
    if (cf::Ref<T> r = take(it->second.*list, item)) out.push_back({std::move(r), it->second.name});
  }
}

// Takes item out of every mode of core.
template <typename T>
void takeEverywhere(Core& core, const T* item, ModeList<T> list, std::vector<Taken<T>>& out) {
  take(core.common.*list, item);
  for (auto& [key, mode] : core.modes)
    if (cf::Ref<T> r = take(mode.*list, item)) out.push_back({std::move(r), mode.name});
}

template <typename T>
bool containsIn(const Core& core, const std::string& key, const T* item, ModeList<T> list) {
  if (key == kCommonModesName) return holds(core.common.*list, item);
  auto it = core.modes.find(key);
  return it != core.modes.end() && holds(it->second.*list, item);
}

void callCancels(CFRunLoopRef rl, const std::vector<Removed>& removed) {
  for (const auto& r : removed) {
    const CFRunLoopSourceContext& ctx = r.item.get()->context;
    if (ctx.cancel && rl) ctx.cancel(ctx.info, rl, r.mode.get());
  }
}

// Empties every mode of core, for the end of the loop's thread or of the
// loop itself. Returns what must be cancelled and released.
void emptyCore(Core& core, std::vector<Removed>& sources, std::vector<TimerRef>& timers) {
  for (auto& [key, mode] : core.modes) {
    for (auto& s : mode.sources) sources.push_back({std::move(s), mode.name});
    for (auto& t : mode.timers) timers.push_back(std::move(t));
    mode.sources.clear();
    mode.timers.clear();
  }
  core.common.sources.clear();
  core.common.timers.clear();
}

}  // namespace

// A wait of this many seconds: none for 0, less or NaN; at most about 30
// years, far enough to mean "never", near enough not to overflow.
std::chrono::nanoseconds cf::clampedSeconds(double seconds) {
  constexpr double kLongest = 1e9;
  if (!(seconds > 0)) return std::chrono::nanoseconds(0);
  if (seconds > kLongest) seconds = kLongest;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

struct __CFRunLoop final : cf::Object {
  __CFRunLoop() : cf::Object(cf::kTypeIDRunLoop), core(std::make_shared<Core>()) { core->owner = this; }
  ~__CFRunLoop() override;

  std::shared_ptr<Core> core;
};

namespace {

// Removes everything from the loop: its sources are cancelled, its sources
// and timers released.
void teardown(__CFRunLoop* rl) {
  std::vector<Removed> sources;
  std::vector<TimerRef> timers;
  {
    std::lock_guard<std::mutex> lock(rl->core->mutex);
    emptyCore(*rl->core, sources, timers);
  }
  for (const auto& r : sources) {
    std::lock_guard<std::mutex> lock(r.item.get()->mutex);
    forgetCore(r.item.get()->loops, rl->core.get());
  }
  for (const auto& t : timers) {
    std::lock_guard<std::mutex> lock(t.get()->mutex);
    t.get()->loop.reset();
  }
  callCancels(rl, sources);
}

}  // namespace

__CFRunLoop::~__CFRunLoop() {
  teardown(this);
  std::unique_lock<std::mutex> lock(core->mutex);
  core->owner = nullptr;
  core->wake.wait(lock, [this] { return core->callers == 0; });
}

namespace {

__CFRunLoop* asLoop(CFRunLoopRef rl) {
  if (!cf::isType(rl, cf::kTypeIDRunLoop)) return nullptr;
  return rl;
}
__CFRunLoopSource* asSource(CFRunLoopSourceRef s) {
  if (!cf::isType(s, cf::kTypeIDRunLoopSource)) return nullptr;
  return s;
}
__CFRunLoopTimer* asTimer(CFRunLoopTimerRef t) {
  if (!cf::isType(t, cf::kTypeIDRunLoopTimer)) return nullptr;
  return t;
}

bool isMainThread() { return gettid() == getpid(); }

__CFRunLoop* mainLoop() {
  // Made once, by whichever thread asks first, and never freed.
  static __CFRunLoop* const loop = new __CFRunLoop();
  return loop;
}

// The run loop of a thread other than the main one, released when the
// thread ends.
struct ThreadLoop {
  cf::Ref<__CFRunLoop> loop;
  ~ThreadLoop() {
    if (loop) teardown(loop.get());
  }
};
thread_local ThreadLoop threadLoop;

__CFRunLoop* currentLoop() {
  if (isMainThread()) return mainLoop();
  if (!threadLoop.loop) threadLoop.loop = cf::Ref<__CFRunLoop>::adopt(new __CFRunLoop());
  return threadLoop.loop.get();
}

// ---- timers ----

CFTimeInterval nowAbsolute() { return CFAbsoluteTimeGetCurrent(); }

// The steady-clock moment of an absolute time.
Clock::time_point steadyAt(CFAbsoluteTime date, CFAbsoluteTime now, Clock::time_point steadyNow) {
  if (std::isnan(date)) return steadyNow + cf::clampedSeconds(1e300);
  return steadyNow + cf::clampedSeconds(date - now);
}

void invalidateTimer(__CFRunLoopTimer* timer) {
  cf::Ref<__CFRunLoopTimer> hold = cf::Ref<__CFRunLoopTimer>::retain(timer);
  timer->valid = false;
  std::shared_ptr<Core> core;
  {
    std::lock_guard<std::mutex> lock(timer->mutex);
    core = timer->loop.lock();
    timer->loop.reset();
  }
  if (!core) return;
  std::vector<Taken<__CFRunLoopTimer>> released;
  std::lock_guard<std::mutex> lock(core->mutex);
  takeEverywhere(*core, static_cast<const __CFRunLoopTimer*>(timer), &Mode::timers, released);
  // released goes after the lock; hold keeps the timer itself alive.
}

// The date of a one-shot timer while its callout runs: never due.
constexpr CFAbsoluteTime kFiringOneShot = std::numeric_limits<CFAbsoluteTime>::max();

// Fires the timers of mode that are due, earliest first.
void fireTimers(__CFRunLoop* rl, const std::string& key) {
  Core& core = *rl->core;
  std::vector<TimerRef> due;
  CFAbsoluteTime now = nowAbsolute();
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    auto it = core.modes.find(key);
    if (it == core.modes.end()) return;
    for (const auto& t : it->second.timers)
      if (t.get()->valid && t.get()->fireDate <= now) due.push_back(t);
  }
  std::stable_sort(due.begin(), due.end(), [](const TimerRef& a, const TimerRef& b) {
    double da = a.get()->fireDate, db = b.get()->fireDate;
    if (da != db) return da < db;
    return a.get()->order < b.get()->order;
  });
  for (const auto& ref : due) {
    __CFRunLoopTimer* t = ref.get();
    {
      // An earlier callout may have removed or rescheduled it.
      std::lock_guard<std::mutex> lock(core.mutex);
      auto it = core.modes.find(key);
      if (it == core.modes.end() || !holds(it->second.timers, static_cast<const __CFRunLoopTimer*>(t))) continue;
    }
    CFAbsoluteTime date = t->fireDate;
    if (!t->valid || !(date <= now)) continue;
    unsigned changes = t->dateChanges;
    // The next date is set before the callout, so that a run of the loop
    // nested inside the callout (a modal dialog opened by a timer) does not
    // fire the same timer again. A one-shot timer waits at the end of time
    // until its callout returns, then goes.
    bool repeating = t->interval > 0;
    if (repeating) {
      CFAbsoluteTime next = date + t->interval;
      if (next <= now) next += std::ceil((now - next) / t->interval + 1e-9) * t->interval;
      if (next <= now) next = now + t->interval;
      t->fireDate = next;
    } else {
      t->fireDate = kFiringOneShot;
    }
    t->callout(t, t->context.info);
    if (!t->valid || t->dateChanges != changes) continue;  // invalidated, or given a new date by its callout
    if (!repeating) invalidateTimer(t);
  }
}

// ---- sources ----

// Performs the signalled sources of mode by order; with justOne, stops after
// the first. Returns whether a source was performed.
bool serveSources(__CFRunLoop* rl, const std::string& key, bool justOne) {
  Core& core = *rl->core;
  std::vector<SourceRef> sources;
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    auto it = core.modes.find(key);
    if (it == core.modes.end()) return false;
    sources = it->second.sources;
  }
  bool handled = false;
  for (const auto& ref : sources) {
    __CFRunLoopSource* s = ref.get();
    if (!s->valid || !s->signalled) continue;
    {
      std::lock_guard<std::mutex> lock(core.mutex);
      auto it = core.modes.find(key);
      if (it == core.modes.end() || !holds(it->second.sources, static_cast<const __CFRunLoopSource*>(s))) continue;
    }
    if (!s->signalled.exchange(false)) continue;  // another loop took it
    if (s->context.perform) s->context.perform(s->context.info);
    handled = true;
    if (justOne) break;
  }
  return handled;
}

// Adds source to one concrete mode; false when it is there already.
bool addSourceToMode(Core& core, const std::string& key, __CFRunLoopSource* source, std::vector<StringRef>& added) {
  Mode& m = modeFor(core, key);
  if (holds(m.sources, static_cast<const __CFRunLoopSource*>(source))) return false;
  insertByOrder(m.sources, source);
  added.push_back(m.name);
  return true;
}

void addTimerToMode(Core& core, const std::string& key, __CFRunLoopTimer* timer) {
  Mode& m = modeFor(core, key);
  if (!holds(m.timers, static_cast<const __CFRunLoopTimer*>(timer))) m.timers.push_back(TimerRef::retain(timer));
}

CFRunLoopRunResult runInMode(__CFRunLoop* rl, const std::string& key, CFTimeInterval seconds, bool justOne) {
  Core& core = *rl->core;
  size_t frame;
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    if (modeIsEmpty(core, key)) return kCFRunLoopRunFinished;
    core.frames.push_back({key, modeNameFor(key), false});
    frame = core.frames.size() - 1;
  }
  const bool poll = !(seconds > 0);
  const Clock::time_point deadline = Clock::now() + cf::clampedSeconds(seconds);
  CFRunLoopRunResult result = kCFRunLoopRunTimedOut;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(core.mutex);
      core.wakePending = false;
      if (core.frames[frame].stopped) {
        result = kCFRunLoopRunStopped;
        break;
      }
    }
    fireTimers(rl, key);
    bool handled = serveSources(rl, key, justOne);

    // After a pass: a handled source (when asked), then the time, then a
    // stop, then an empty mode end the run.
    std::unique_lock<std::mutex> lock(core.mutex);
    if (handled && justOne) {
      result = kCFRunLoopRunHandledSource;
      break;
    }
    Clock::time_point steadyNow = Clock::now();
    if (poll || steadyNow >= deadline) {
      result = kCFRunLoopRunTimedOut;
      break;
    }
    if (core.frames[frame].stopped) {
      result = kCFRunLoopRunStopped;
      break;
    }
    if (modeIsEmpty(core, key)) {
      result = kCFRunLoopRunFinished;
      break;
    }
    if (core.wakePending) continue;
    // Sleep until the next timer, the deadline, a wake-up or a stop.
    Clock::time_point until = deadline;
    CFAbsoluteTime now = nowAbsolute();
    for (const auto& t : core.modes[key].timers)
      if (t.get()->valid) until = std::min(until, steadyAt(t.get()->fireDate, now, steadyNow));
    core.waiting = true;
    core.wake.wait_until(lock, until, [&] { return core.wakePending || core.frames[frame].stopped; });
    core.waiting = false;
    if (Clock::now() >= deadline) {  // as after a pass, the time comes first
      result = kCFRunLoopRunTimedOut;
      break;
    }
  }
  std::lock_guard<std::mutex> lock(core.mutex);
  core.frames.pop_back();
  return result;
}

}  // namespace

extern "C" {

const CFStringRef kCFRunLoopDefaultMode = &defaultModeString.str;
const CFStringRef kCFRunLoopCommonModes = &commonModesString.str;

CFTypeID CFRunLoopGetTypeID(void) { return cf::kTypeIDRunLoop; }
CFTypeID CFRunLoopSourceGetTypeID(void) { return cf::kTypeIDRunLoopSource; }
CFTypeID CFRunLoopTimerGetTypeID(void) { return cf::kTypeIDRunLoopTimer; }

CFRunLoopRef CFRunLoopGetCurrent(void) { return currentLoop(); }
CFRunLoopRef CFRunLoopGetMain(void) { return mainLoop(); }

void CFRunLoopRun(void) {
  CFRunLoopRunResult r;
  do {
    r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false);
  } while (r != kCFRunLoopRunStopped && r != kCFRunLoopRunFinished);
}

CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled) {
  if (!cf::asString(mode)) {
    std::fprintf(stderr, "CFRunLoopRunInMode: no mode given\n");
    return kCFRunLoopRunFinished;
  }
  std::string key = modeKey(mode);
  if (key == kCommonModesName) {
    std::fprintf(stderr, "CFRunLoopRunInMode: kCFRunLoopCommonModes is not a mode to run in\n");
    return kCFRunLoopRunFinished;
  }
  return runInMode(currentLoop(), key, seconds, returnAfterSourceHandled);
}

void CFRunLoopStop(CFRunLoopRef rl) {
  __CFRunLoop* loop = asLoop(rl);
  if (!loop) return;
  std::lock_guard<std::mutex> lock(loop->core->mutex);
  if (loop->core->frames.empty()) return;
  loop->core->frames.back().stopped = true;
  loop->core->wake.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
  if (__CFRunLoop* loop = asLoop(rl)) wakeCore(*loop->core);
}

Boolean CFRunLoopIsWaiting(CFRunLoopRef rl) {
  __CFRunLoop* loop = asLoop(rl);
  if (!loop) return false;
  std::lock_guard<std::mutex> lock(loop->core->mutex);
  return loop->core->waiting;
}

CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef rl) {
  __CFRunLoop* loop = asLoop(rl);
  if (!loop) return nullptr;
  std::lock_guard<std::mutex> lock(loop->core->mutex);
  if (loop->core->frames.empty()) return nullptr;
  return StringRef(loop->core->frames.back().name).release();
}

void CFRunLoopAddCommonMode(CFRunLoopRef rl, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  if (!loop || !cf::asString(mode)) return;
  std::string key = modeKey(mode);
  if (key == kCommonModesName) return;
  std::vector<std::pair<SourceRef, StringRef>> scheduled;
  {
    std::lock_guard<std::mutex> lock(loop->core->mutex);
    Core& core = *loop->core;
    if (!core.commonModes.insert(key).second) return;
    for (const auto& s : core.common.sources) {
      std::vector<StringRef> added;
      if (addSourceToMode(core, key, s.get(), added)) scheduled.emplace_back(s, added.front());
    }
    for (const auto& t : core.common.timers) addTimerToMode(core, key, t.get());
  }
  for (const auto& [s, name] : scheduled) {
    const CFRunLoopSourceContext& ctx = s.get()->context;
    if (ctx.schedule) ctx.schedule(ctx.info, rl, name.get());
  }
}

// ---- sources ----

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order, CFRunLoopSourceContext* context) {
  if (!context) {
    std::fprintf(stderr, "CFRunLoopSourceCreate: no context\n");
    return nullptr;
  }
  if (context->version != 0) {
    std::fprintf(stderr, "CFRunLoopSourceCreate: only version 0 sources are supported (version %ld)\n",
                 static_cast<long>(context->version));
    return nullptr;
  }
  return new __CFRunLoopSource(order, *context);
}

CFIndex CFRunLoopSourceGetOrder(CFRunLoopSourceRef source) {
  __CFRunLoopSource* s = asSource(source);
  return s ? s->order : 0;
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
  __CFRunLoopSource* s = asSource(source);
  return s && s->valid;
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
  __CFRunLoopSource* s = asSource(source);
  if (!s || !s->valid) return;
  s->signalled = true;
  std::vector<std::shared_ptr<Core>> cores;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    for (const auto& w : s->loops)
      if (auto c = w.lock()) cores.push_back(std::move(c));
  }
  for (const auto& c : cores) wakeCore(*c);
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
  __CFRunLoopSource* s = asSource(source);
  if (!s || !s->valid.exchange(false)) return;
  SourceRef hold = SourceRef::retain(s);
  s->signalled = false;
  std::vector<std::weak_ptr<Core>> loops;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    loops.swap(s->loops);
  }
  for (const auto& w : loops) {
    std::shared_ptr<Core> core = w.lock();
    if (!core) continue;
    std::vector<Removed> removed;
    __CFRunLoop* owner;
    {
      std::lock_guard<std::mutex> lock(core->mutex);
      takeEverywhere(*core, static_cast<const __CFRunLoopSource*>(s), &Mode::sources, removed);
      owner = core->owner;
      if (owner) ++core->callers;  // keeps the loop object alive while its cancels run
    }
    if (!owner) continue;
    callCancels(owner, removed);
    removed.clear();
    std::lock_guard<std::mutex> lock(core->mutex);
    --core->callers;
    core->wake.notify_all();
  }
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  __CFRunLoopSource* s = asSource(source);
  if (!loop || !s || !cf::asString(mode) || !s->valid) return;
  SourceRef hold = SourceRef::retain(s);
  std::string key = modeKey(mode);
  std::vector<StringRef> added;
  {
    std::lock_guard<std::mutex> lock(loop->core->mutex);
    Core& core = *loop->core;
    if (key == kCommonModesName) {
      if (holds(core.common.sources, static_cast<const __CFRunLoopSource*>(s))) return;
      insertByOrder(core.common.sources, s);
      for (const auto& m : core.commonModes) addSourceToMode(core, m, s, added);
    } else {
      addSourceToMode(core, key, s, added);
    }
  }
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    forgetCore(s->loops, loop->core.get());
    s->loops.push_back(loop->core);
  }
  for (const auto& name : added)
    if (s->context.schedule) s->context.schedule(s->context.info, rl, name.get());
  if (s->signalled) wakeCore(*loop->core);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  __CFRunLoopSource* s = asSource(source);
  if (!loop || !s || !cf::asString(mode)) return;
  SourceRef hold = SourceRef::retain(s);
  std::string key = modeKey(mode);
  std::vector<Removed> removed;
  bool stillThere;
  {
    std::lock_guard<std::mutex> lock(loop->core->mutex);
    Core& core = *loop->core;
    takeFromModes(core, key, static_cast<const __CFRunLoopSource*>(s), &Mode::sources, removed);
    stillThere = anywhere(core, static_cast<const __CFRunLoopSource*>(s), &Mode::sources);
  }
  if (!stillThere) {
    std::lock_guard<std::mutex> lock(s->mutex);
    forgetCore(s->loops, loop->core.get());
  }
  callCancels(rl, removed);
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  __CFRunLoopSource* s = asSource(source);
  if (!loop || !s || !cf::asString(mode)) return false;
  std::string key = modeKey(mode);
  std::lock_guard<std::mutex> lock(loop->core->mutex);
  return containsIn(*loop->core, key, static_cast<const __CFRunLoopSource*>(s), &Mode::sources);
}

// ---- timers ----

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
  if (!callout) {
    std::fprintf(stderr, "CFRunLoopTimerCreate: no callout\n");
    return nullptr;
  }
  CFRunLoopTimerContext ctx = {0, nullptr, nullptr, nullptr, nullptr};
  if (context) ctx = *context;
  return new __CFRunLoopTimer(fireDate, interval, order, callout, ctx);
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
  __CFRunLoopTimer* t = asTimer(timer);
  return t ? t->fireDate.load() : 0;
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
  __CFRunLoopTimer* t = asTimer(timer);
  if (!t) return;
  t->fireDate = fireDate;
  ++t->dateChanges;
  std::shared_ptr<Core> core;
  {
    std::lock_guard<std::mutex> lock(t->mutex);
    core = t->loop.lock();
  }
  if (core) wakeCore(*core);
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) {
  __CFRunLoopTimer* t = asTimer(timer);
  return t ? t->interval : 0;
}

Boolean CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer) {
  __CFRunLoopTimer* t = asTimer(timer);
  return t && t->interval > 0;
}

CFIndex CFRunLoopTimerGetOrder(CFRunLoopTimerRef timer) {
  __CFRunLoopTimer* t = asTimer(timer);
  return t ? t->order : 0;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
  if (__CFRunLoopTimer* t = asTimer(timer)) invalidateTimer(t);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
  __CFRunLoopTimer* t = asTimer(timer);
  return t && t->valid;
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  __CFRunLoopTimer* t = asTimer(timer);
  if (!loop || !t || !cf::asString(mode) || !t->valid) return;
  {
    std::lock_guard<std::mutex> lock(t->mutex);
    std::shared_ptr<Core> other = t->loop.lock();
    if (other && other != loop->core) {
      std::fprintf(stderr, "CFRunLoopAddTimer: the timer is already in another run loop\n");
      return;
    }
    t->loop = loop->core;
  }
  std::string key = modeKey(mode);
  {
    std::lock_guard<std::mutex> lock(loop->core->mutex);
    Core& core = *loop->core;
    if (key == kCommonModesName) {
      if (!holds(core.common.timers, static_cast<const __CFRunLoopTimer*>(t)))
        core.common.timers.push_back(TimerRef::retain(t));
      for (const auto& m : core.commonModes) addTimerToMode(core, m, t);
    } else {
      addTimerToMode(core, key, t);
    }
  }
  wakeCore(*loop->core);
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  __CFRunLoopTimer* t = asTimer(timer);
  if (!loop || !t || !cf::asString(mode)) return;
  TimerRef hold = TimerRef::retain(t);
  std::string key = modeKey(mode);
  std::vector<Taken<__CFRunLoopTimer>> released;
  bool stillThere;
  {
    std::lock_guard<std::mutex> lock(loop->core->mutex);
    takeFromModes(*loop->core, key, static_cast<const __CFRunLoopTimer*>(t), &Mode::timers, released);
    stillThere = anywhere(*loop->core, static_cast<const __CFRunLoopTimer*>(t), &Mode::timers);
  }
  if (!stillThere) {
    std::lock_guard<std::mutex> lock(t->mutex);
    if (t->loop.lock() == loop->core) t->loop.reset();
  }
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  __CFRunLoopTimer* t = asTimer(timer);
  if (!loop || !t || !cf::asString(mode)) return false;
  std::string key = modeKey(mode);
  std::lock_guard<std::mutex> lock(loop->core->mutex);
  return containsIn(*loop->core, key, static_cast<const __CFRunLoopTimer*>(t), &Mode::timers);
}

CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef rl, CFStringRef mode) {
  __CFRunLoop* loop = asLoop(rl);
  if (!loop || !cf::asString(mode)) return 0;
  std::string key = modeKey(mode);
  std::lock_guard<std::mutex> lock(loop->core->mutex);
  const Core& core = *loop->core;
  const Mode* m = &core.common;
  if (key != kCommonModesName) {
    auto it = core.modes.find(key);
    if (it == core.modes.end()) return 0;
    m = &it->second;
  }
  CFAbsoluteTime next = 0;
  bool found = false;
  for (const auto& t : m->timers) {
    CFAbsoluteTime date = t.get()->fireDate;
    if (!t.get()->valid || std::isnan(date) || date == kFiringOneShot) continue;
    if (!found || date < next) next = date;
    found = true;
  }
  return next;
}

void PlatformEndCurrentThreadRunLoop(void) {
  if (isMainThread() || !threadLoop.loop) return;
  cf::Ref<__CFRunLoop> loop = std::move(threadLoop.loop);
  teardown(loop.get());
}

}  // extern "C"
