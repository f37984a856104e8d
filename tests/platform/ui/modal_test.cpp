// App-modal loops: they run until their own window is quit, nest, keep
// serving posted events and timers, tell the automation observer about
// themselves, block clicks in other windows and end with a failure naming
// the window when nothing can answer them.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "UiTestSupport.h"
#include "platform/cf/CFRunLoop.h"
#include "platform/system.h"

using namespace uitest;

namespace {

// Runs a function once from the main run loop after a delay.
class Later {
 public:
  // The delay counts from construction, not from the start of the modal loop. An interval of 0
  // makes the timer fire once. The timer keeps a bare pointer to this object, so the object must
  // stay at its address while the timer is valid.
  Later(double seconds, std::function<void()> f) : f_(std::move(f)) {
    CFRunLoopTimerContext ctx{0, this, nullptr, nullptr, nullptr};
    timer_ = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + seconds, 0, 0, 0, fire, &ctx);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer_, kCFRunLoopCommonModes);
  }
  // Invalidating takes the timer off the run loop before the object goes. Otherwise a timer that
  // hasn't fired yet would call into a destroyed object.
  ~Later() {
    CFRunLoopTimerInvalidate(timer_);
    CFRelease(timer_);
  }
  // A copy would share the timer, whose context still points to the first object, and both
  // destructors would release it.
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

 private:
  static void fire(CFRunLoopTimerRef, void* info) { static_cast<Later*>(info)->f_(); }
  std::function<void()> f_;
  CFRunLoopTimerRef timer_;
};

class ModalTest : public ::testing::Test {
 protected:
  // Failures are collected rather than reported, so a test can either demand that there are none
  // or read their wording.
  void SetUp() override {
    a = makeWindow("Dialog A");
    b = makeWindow("Dialog B");
    ui::automation::setFailureHandler([this](const std::string& m) { failures.push_back(m); });
  }
  // The handler, the observer and the grace period are set outside the fixture and would carry
  // over into the next test. The handler also captures this fixture.
  void TearDown() override {
    ui::automation::setFailureHandler(nullptr);
    ui::automation::setModalObserver(nullptr);
    ui::automation::setIdleGracePeriod(2.0);
    // A test may have disposed of a window itself, so each one is checked before it is disposed of
    // here.
    for (WindowRef w : {a, b})
      if (IsValidWindowPtr(w)) DisposeWindow(w);
    // Events a test left unserved would otherwise be delivered in the next test's loop.
    FlushEventQueue(GetMainEventQueue());
  }
  WindowRef makeWindow(const char* title) {
    WindowRef w = nullptr;
    Rect r = rect(100, 100, 300, 400);
    EXPECT_EQ(noErr, CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &r, &w));
    SetWindowTitleWithCFString(w, Str(title));
    ShowWindow(w);
    return w;
  }
  WindowRef a = nullptr;
  WindowRef b = nullptr;
  std::vector<std::string> failures;
  std::vector<std::string> log;
};

// Opens dialog B from an event handler, as a button of dialog A would.
struct OpensInner {
  WindowRef inner;
  std::vector<std::string>* log;
  // This runs inside the loop of dialog A and returns only when the loop of B has ended. A's loop
  // is held up in this call until then, which is why it can't end first.
  static OSStatus handle(EventHandlerCallRef, EventRef, void* ud) {
    auto* o = static_cast<OpensInner*>(ud);
    o->log->push_back("B starts");
    EXPECT_EQ(noErr, RunAppModalLoopForWindow(o->inner));
    o->log->push_back("B ended");
    return noErr;
  }
};

// The post target sends the event straight to the handlers of the given window. The queue holds
// its own reference to the event, so the one from CreateEvent is released here. Tests call this
// from the main thread and from workers.
void postTo(WindowRef w, UInt32 kind) {
  EventRef e = nullptr;
  CreateEvent(nullptr, 'VPDE', kind, 0, 0, &e);
  EventTargetRef target = GetWindowEventTarget(w);
  SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
  PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
  ReleaseEvent(e);
}

TEST_F(ModalTest, NestedLoopsEndInnermostFirstEvenWhenTheOuterIsQuitEarlier) {
  OpensInner opener{b, &log};
  EventTypeSpec s = spec('VPDE', 'Open');
  ASSERT_EQ(noErr, InstallWindowEventHandler(a, OpensInner::handle, 1, &s, &opener, nullptr));
  // No loop is running yet; the event waits in the queue until A's loop starts and serves it.
  postTo(a, 'Open');
  // At 0.05 seconds B's loop runs inside A's. Quitting A is accepted but can't take effect until
  // B's loop, quit at 0.1 seconds, has returned.
  Later quitOuter(0.05, [this] {
    log.push_back("quit A");
    EXPECT_TRUE(IsWindowActive(b));
    EXPECT_EQ(noErr, QuitAppModalLoopForWindow(a));
  });
  Later quitInner(0.1, [this] {
    log.push_back("quit B");
    EXPECT_EQ(noErr, QuitAppModalLoopForWindow(b));
  });
  EXPECT_EQ(noErr, RunAppModalLoopForWindow(a));
  log.push_back("A ended");
  EXPECT_EQ((std::vector<std::string>{"B starts", "quit A", "quit B", "B ended", "A ended"}), log);
  EXPECT_TRUE(failures.empty());
}

// The thread member starts as the id of no thread, so the comparison in the test also fails if the
// handler never ran.
struct QuitOnEvent {
  WindowRef window;
  std::thread::id thread;
  static OSStatus handle(EventHandlerCallRef, EventRef, void* ud) {
    auto* q = static_cast<QuitOnEvent*>(ud);
    q->thread = std::this_thread::get_id();
    QuitAppModalLoopForWindow(q->window);
    return noErr;
  }
};

TEST_F(ModalTest, EventsPostedFromAWorkerThreadAreServedWhileTheLoopRuns) {
  QuitOnEvent quit{a, {}};
  EventTypeSpec s = spec('VPDE', 'VbdC');
  ASSERT_EQ(noErr, InstallWindowEventHandler(a, QuitOnEvent::handle, 1, &s, &quit, nullptr));
  std::thread worker([this] {
    // The pause gives the loop time to start and wait, so the event has to wake it rather than be
    // found in the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    postTo(a, 'VbdC');
  });
  EXPECT_EQ(noErr, RunAppModalLoopForWindow(a));
  // The thread must be joined before it goes out of scope, as destroying a joinable std::thread
  // ends the program.
  worker.join();
  // The handler runs on the thread that runs the loop, not on the one that posted the event.
  EXPECT_EQ(std::this_thread::get_id(), quit.thread);
  EXPECT_TRUE(failures.empty());
}

TEST_F(ModalTest, EventsPostedToAnotherWindowAreServedDuringTheLoop) {
  std::vector<std::string> seen;
  Recorder onB{"B got it", &seen, noErr};
  EventTypeSpec s = spec('VPDE', 'VBpC');
  ASSERT_EQ(noErr, InstallWindowEventHandler(b, Recorder::handle, 1, &s, &onB, nullptr));
  // The event is posted at 0.01 seconds and the loop is quit at 0.08, which leaves 70 milliseconds
  // for delivery. Dialog A's modal state must not hold back events posted to B.
  Later post(0.01, [this] { postTo(b, 'VBpC'); });
  Later quit(0.08, [this] { QuitAppModalLoopForWindow(a); });
  EXPECT_EQ(noErr, RunAppModalLoopForWindow(a));
  EXPECT_EQ((std::vector<std::string>{"B got it"}), seen);
}

// Plays a person who presses OK once the dialog is idle.
struct PressOK : ui::automation::ModalObserver {
  ControlRef ok = nullptr;
  std::vector<std::string>* log = nullptr;
  int idles = 0;
  void modalLoopStarted(WindowRef) override { log->push_back("started"); }
  // Returning true tells the loop that somebody acted. Only the first idle call is logged, so the
  // expected log doesn't depend on how often the loop asks.
  bool modalLoopIdle(WindowRef) override {
    ++idles;
    if (idles == 1) log->push_back("idle");
    return ui::automation::click(ok) == noErr;
  }
  void modalLoopEnded(WindowRef) override { log->push_back("ended"); }
};

struct QuitOnOK {
  WindowRef window;
  int result = 0;
  static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
    auto* q = static_cast<QuitOnOK*>(ud);
    // The record is zeroed so that a failed read leaves a command ID of 0, which is not OK, and
    // the event is passed on as not handled.
    HICommand cmd{};
    GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
    if (cmd.commandID != kHICommandOK) return eventNotHandledErr;
    q->result = 1;
    QuitAppModalLoopForWindow(q->window);
    return noErr;
  }
};

TEST_F(ModalTest, TheObserverIsToldWhenTheLoopStartsIdlesAndEnds) {
  ControlRef ok = nullptr;
  Rect r = rect(150, 200, 170, 280);
  ASSERT_EQ(noErr, CreatePushButtonControl(a, &r, Str("OK"), &ok));
  // The command ID links the two helpers: the observer's click on the button becomes a command
  // event, QuitOnOK recognises the ID and quits the loop, and the observer then hears the end.
  SetControlCommandID(ok, kHICommandOK);
  QuitOnOK quit{a, 0};
  EventTypeSpec s = spec(kEventClassCommand, kEventCommandProcess);
  ASSERT_EQ(noErr, InstallWindowEventHandler(a, QuitOnOK::handle, 1, &s, &quit, nullptr));
  PressOK person;
  person.ok = ok;
  person.log = &log;
  ui::automation::setModalObserver(&person);
  EXPECT_EQ(noErr, RunAppModalLoopForWindow(a));
  EXPECT_EQ(1, quit.result);
  EXPECT_EQ((std::vector<std::string>{"started", "idle", "ended"}), log);
}

struct GivesUp : ui::automation::ModalObserver {
  int idles = 0;
  void modalLoopStarted(WindowRef) override {}
  bool modalLoopIdle(WindowRef) override {
    ++idles;
    return false;
  }
  void modalLoopEnded(WindowRef) override {}
};

TEST_F(ModalTest, ALoopNothingAnswersEndsWithAFailureNamingTheWindow) {
  // With this short period the two timeouts below take a fraction of a second instead of the usual
  // two seconds each.
  ui::automation::setIdleGracePeriod(0.05);
  // A nib name takes precedence over the title in the message. Dialog B has none, so its failure
  // further down carries its title.
  ui::automation::setWindowNibName(a, Str("SavedJob"));
  EXPECT_EQ(eventLoopTimedOutErr, RunAppModalLoopForWindow(a));
  ASSERT_EQ(1u, failures.size());
  EXPECT_EQ("window \"SavedJob\" is running modally and nothing answers it", failures[0]);

  GivesUp observer;
  ui::automation::setModalObserver(&observer);
  // An observer that is present but declines each time counts the same as no observer, though it
  // must have been asked at least once.
  EXPECT_EQ(eventLoopTimedOutErr, RunAppModalLoopForWindow(b));
  ASSERT_EQ(2u, failures.size());
  EXPECT_NE(std::string::npos, failures[1].find("\"Dialog B\""));
  EXPECT_GT(observer.idles, 0);
}

// A worker task at work keeps the loop waiting past the grace period, so
// its late answer still arrives; a task that never answers ends the loop
// with a failure once the pending-work limit passes.
std::atomic<bool> theWorkerMayAnswer{false};
struct Answer {
  WindowRef window;
  double after;
};
// This runs on a worker thread and reads the flag only after the wait is over. The Answer belongs
// to the test's stack, so the test has to wait for the task before it returns.
OSStatus answerLater(void* parameter) {
  auto* answer = static_cast<Answer*>(parameter);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(answer->after);
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (theWorkerMayAnswer.load()) postTo(answer->window, 'VbdC');
  return noErr;
}

TEST_F(ModalTest, AWorkerTaskAtWorkIsNotIdlenessButItsWaitIsBounded) {
  ui::automation::setIdleGracePeriod(0.1);
  EventTypeSpec s = spec('VPDE', 'VbdC');
  InstallWindowEventHandler(a, NewEventHandlerUPP([](EventHandlerCallRef, EventRef, void* w) -> OSStatus {
                              QuitAppModalLoopForWindow(static_cast<WindowRef>(w));
                              return noErr;
                            }),
                            1, &s, a, nullptr);
  theWorkerMayAnswer = true;
  // The answer comes at 0.6 seconds, well after the 0.1 second grace period. If the running task
  // were taken for idleness, the loop would time out long before it.
  Answer late{a, 0.6};
  MPTaskID task = nullptr;
  ASSERT_EQ(noErr, MPCreateTask(answerLater, &late, 0, nullptr, nullptr, nullptr, 0, &task));
  EXPECT_EQ(noErr, RunAppModalLoopForWindow(a));
  EXPECT_TRUE(failures.empty());
  ASSERT_TRUE(PlatformWaitForTask(task, 10));

  // The task now runs for 1.5 seconds and stays silent, while the loop may wait only 0.3. The
  // bound of 1200 milliseconds below shows that the loop ended before the task did.
  ui::automation::setPendingWorkLimit(0.3);
  theWorkerMayAnswer = false;
  Answer never{a, 1.5};
  ASSERT_EQ(noErr, MPCreateTask(answerLater, &never, 0, nullptr, nullptr, nullptr, 0, &task));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(eventLoopTimedOutErr, RunAppModalLoopForWindow(a));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
  // TearDown doesn't reset this limit, so it is put back here for the tests that follow.
  ui::automation::setPendingWorkLimit(30);
  ASSERT_EQ(1u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("\"Dialog A\""));
  EXPECT_NE(std::string::npos, failures[0].find("worker task"));
  // The task is still running when the loop gives up, and it reads a local variable of this test.
  ASSERT_TRUE(PlatformWaitForTask(task, 10));
}

TEST_F(ModalTest, ControlsOfBlockedWindowsCannotBeClicked) {
  ControlRef inA = nullptr, inB = nullptr;
  Rect r = rect(10, 10, 30, 90);
  ASSERT_EQ(noErr, CreatePushButtonControl(a, &r, Str("A"), &inA));
  ASSERT_EQ(noErr, CreatePushButtonControl(b, &r, Str("B"), &inB));
  // Each starting value is the opposite of what is expected, so the checks fail if the timer never
  // fires.
  OSStatus blocked = noErr, allowed = paramErr, key = noErr;
  // The clicks have to happen while B's loop runs, hence the timer. A window without the modal
  // state refuses both mouse and keyboard; B's own button still works.
  Later act(0.01, [&] {
    blocked = ui::automation::click(inA);
    allowed = ui::automation::click(inB);
    key = ui::automation::pressKey(a, kReturnCharCode);
    QuitAppModalLoopForWindow(b);
  });
  EXPECT_EQ(noErr, RunAppModalLoopForWindow(b));
  EXPECT_EQ(windowWrongStateErr, blocked);
  EXPECT_EQ(noErr, allowed);
  EXPECT_EQ(windowWrongStateErr, key);
  EXPECT_EQ(noErr, ui::automation::click(inA));  // free again
}

TEST_F(ModalTest, DisposingTheWindowEndsItsLoop) {
  // Disposal counts as a regular end: the loop returns noErr and reports no failure.
  Later dispose(0.01, [this] { DisposeWindow(a); });
  EXPECT_EQ(noErr, RunAppModalLoopForWindow(a));
  EXPECT_FALSE(IsValidWindowPtr(a));
  EXPECT_TRUE(failures.empty());
}

TEST_F(ModalTest, OnlyARunningLoopCanBeQuit) {
  EXPECT_EQ(windowNoAppModalStateErr, QuitAppModalLoopForWindow(a));
  EXPECT_EQ(errInvalidWindowRef, RunAppModalLoopForWindow(nullptr));
  // The modal state can also be set without running a loop. It doesn't nest for one window: a
  // second begin is refused, and so is an end without a begin.
  ASSERT_EQ(noErr, BeginAppModalStateForWindow(a));
  WindowModality modality = kWindowModalityNone;
  GetWindowModality(a, &modality, nullptr);
  EXPECT_EQ(static_cast<WindowModality>(kWindowModalityAppModal), modality);
  EXPECT_EQ(windowAppModalStateAlreadyExistsErr, BeginAppModalStateForWindow(a));
  ASSERT_EQ(noErr, EndAppModalStateForWindow(a));
  EXPECT_EQ(windowNoAppModalStateErr, EndAppModalStateForWindow(a));
}

}  // namespace
