// The worker task's message protocol against a fetch of the test's own:
// every request and its answer, the status word, the window the answer
// goes to, and the end of the worker in every state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cf.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"
#include "stock/PrinterStockBiDi.h"
#include "stock/PrinterStockFetch.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the fake fetch answers, and what it saw.
std::atomic<OSStatus> theFetchResult{noErr};
// Raised before the fetch starts to hang, so a test can wait on it to know that a fetch is under
// way.
std::atomic<int> theFetchCount{0};
std::atomic<bool> theFetchHangs{false};
std::atomic<bool> theFetchSawCancel{false};
// Guards theHost and thePort, which the fetch writes while the test may be reading on its own
// thread.
std::mutex theHostMutex;
std::string theHost;
SInt32 thePort = 0;

// Host and port are noted before the count goes up, so whoever sees the new count also finds them
// up to date. The lock ends with its block and is not held while the fetch hangs, which would
// block a test reading the host.
OSStatus fakeFetch(CFStringRef host, SInt32 port, int* cancel) {
  {
    std::lock_guard<std::mutex> lock(theHostMutex);
    char buffer[8192];
    CFStringGetCString(host, buffer, sizeof buffer, kCFStringEncodingUTF8);
    theHost = buffer;
    thePort = port;
  }
  ++theFetchCount;
  while (theFetchHangs.load()) {
    // The flag is a plain int that another thread sets, so it is read through an atomic_ref. It is
    // looked at just while hanging; a fetch that does not hang ignores cancelling.
    if (std::atomic_ref<int>(*cancel).load()) {
      theFetchSawCancel = true;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Read after the hang, so a test can choose the result while the fetch is already being held.
  return theFetchResult.load();
}

std::mutex theMessagesMutex;
std::vector<SInt32> theMessages;

void recordMessage(SInt32 msgid, CFDataRef) {
  std::lock_guard<std::mutex> lock(theMessagesMutex);
  theMessages.push_back(msgid);
}

// Hands back a copy made under the lock, so the caller can compare it while more messages come in.
std::vector<SInt32> messages() {
  std::lock_guard<std::mutex> lock(theMessagesMutex);
  return theMessages;
}

// A window that counts the 'VPDE' events it gets, with the status word at
// each.
struct CountingWindow {
  WindowRef window = nullptr;
  EventHandlerRef handler = nullptr;
  std::vector<SInt32> fetched;  // status at each 'VbdC'
  int noticed = 0;              // 'VBpC'

  CountingWindow() {
    Rect bounds{100, 100, 300, 400};
    CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window);
    static const EventTypeSpec kEvents[] = {{kEventClassPrinterStock, kEventPrinterStockFetchFinished},
                                            {kEventClassPrinterStock, kEventPrinterStockNoticeAnswered}};
    // The handler is given this object's address, so a CountingWindow must stay where it was built
    // and not be copied or moved.
    InstallWindowEventHandler(window, NewEventHandlerUPP(handle), 2, kEvents, this, &handler);
  }
  ~CountingWindow() { dispose(); }
  // Clearing the pointer lets a test dispose of the window early; the destructor then finds
  // nothing left to do.
  void dispose() {
    if (window) DisposeWindow(window);
    window = nullptr;
  }
  // The caller owns the payload and must release it, as send() does.
  CFDataRef payload() const { return CreatePrinterStockWindowPayload(window); }

  // Just two kinds are registered, so whatever is not a finished fetch is an answered notice. The
  // status word is read when the event arrives, which is how the tests learn the outcome that goes
  // with it.
  static OSStatus handle(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<CountingWindow*>(data);
    if (GetEventKind(event) == kEventPrinterStockFetchFinished)
      self->fetched.push_back(gPrinterStockBiDiStatus);
    else
      ++self->noticed;
    return noErr;
  }
};

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theFetchResult = noErr;
    theFetchCount = 0;
    theFetchHangs = false;
    theFetchSawCancel = false;
    {
      std::lock_guard<std::mutex> lock(theMessagesMutex);
      theMessages.clear();
    }
    gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
    SetPrinterStockFetchProc(fakeFetch);
    SetPrinterStockMessageObserver(recordMessage);
  }
  void TearDown() override {
    // The order matters: the held fetch is let go, the worker is ended and seen to be gone, and
    // then the fetch and observer are taken out, so that no running worker loses them midway.
    theFetchHangs = false;
    EXPECT_EQ(MyRemoveThread(), noErr);
    EXPECT_EQ(PlatformRunningTaskCount(), 0);
    SetPrinterStockFetchProc(nullptr);
    SetPrinterStockMessageObserver(nullptr);
    gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
  }

  // Serves the main run loop until the condition holds (true) or the time
  // runs out (false).
  static bool runUntil(const std::function<bool()>& condition, double seconds = 5) {
    // The condition is tested before the clock, so one that already holds returns true without
    // serving the loop. Each turn ends after one handled source or 10 ms, which keeps the status
    // from passing through several values between two tests of it.
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
      if (Clock::now() > until) return false;
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    }
    return true;
  }
  // Serves the main run loop for the time given.
  static void runFor(double seconds) {
    // The condition cannot come true, so the whole time is used. Tests call this to give an
    // unwanted event the chance to show up.
    runUntil([] { return false; }, seconds);
  }

  // Starts the worker for the print dialog's window and waits for its first
  // fetch to be reported.
  void startAndFetch(CFStringRef host = CFSTR("printer.example"), SInt32 port = 8631) {
    // The wait is for any entry in dialog.fetched, so a test that starts a second worker must
    // clear the list first or it would return at once on the old entry.
    ASSERT_EQ(MySpawnThread(nullptr, host, port, dialog.window), noErr);
    ASSERT_TRUE(runUntil([&] { return !dialog.fetched.empty(); }));
  }

  // Without a window the message goes out with a null payload. The payload made here is released
  // as soon as the call returns, not when the answer comes.
  void send(SInt32 msgid, const CountingWindow* to = nullptr) {
    CFDataRef payload = to ? to->payload() : nullptr;
    SendMessageToThread(msgid, payload);
    if (payload) CFRelease(payload);
  }

  // A member of the fixture, so it is destroyed after TearDown has ended the worker that was given
  // its window.
  CountingWindow dialog;  // the print dialog's window
};

TEST_F(WorkerTest, FirstFetchGoesFromIntroductionToCompletion) {
  ASSERT_EQ(MySpawnThread(nullptr, CFSTR("printer.example"), 8631, dialog.window), noErr);
  // Waiting for this status first shows that it is set before the completion is reported; the list
  // below then holds the status at the report itself.
  ASSERT_TRUE(runUntil([&] { return gPrinterStockBiDiStatus == kPrinterStockFetchInProgress; }));
  ASSERT_TRUE(runUntil([&] { return !dialog.fetched.empty(); }));
  EXPECT_EQ(dialog.fetched, std::vector<SInt32>{kPrinterStockFetchDone});
  // A fetch that succeeds ends with 204; the next test expects 203 in its place when the fetch
  // fails.
  EXPECT_EQ(messages(), (std::vector<SInt32>{100, 200, 202, 204}));
  std::lock_guard<std::mutex> lock(theHostMutex);
  EXPECT_EQ(theHost, "printer.example");
  EXPECT_EQ(thePort, 8631);
  // Time for a second report of the same fetch to arrive, which the size check would then catch.
  runFor(0.2);
  EXPECT_EQ(dialog.fetched.size(), 1u);
}

TEST_F(WorkerTest, AFailedFetchIsStatusOne) {
  theFetchResult = kPrinterStockNoConnection;
  startAndFetch();
  EXPECT_EQ(dialog.fetched, std::vector<SInt32>{kPrinterStockFetchFailed});
  EXPECT_EQ(messages().back(), 203);
}

// The host travels back to the worker whole, however long it is.
TEST_F(WorkerTest, TheHostReplyKeepsItsLength) {
  // 2008 characters in all, which fit the 8192 byte buffer of fakeFetch, so a shortened host could
  // not be the fake's doing.
  std::string longHost(2000, 'h');
  longHost += ".example";
  CFStringRef host = CFStringCreateWithCString(kCFAllocatorDefault, longHost.c_str(), kCFStringEncodingUTF8);
  startAndFetch(host, 0);
  CFRelease(host);
  std::lock_guard<std::mutex> lock(theHostMutex);
  EXPECT_EQ(theHost, longHost);
}

TEST_F(WorkerTest, ARequestWithAWindowIsAnsweredToThatWindow) {
  startAndFetch();
  CountingWindow named;
  // The window in the payload gets the answer, not the one the worker was started with. The count
  // of 2 is the first fetch plus this one.
  send(kPrinterStockFetchMessage, &named);
  ASSERT_TRUE(runUntil([&] { return !named.fetched.empty(); }));
  EXPECT_EQ(named.fetched, std::vector<SInt32>{kPrinterStockFetchDone});
  EXPECT_EQ(dialog.fetched.size(), 1u);  // only the first fetch's
  EXPECT_EQ(theFetchCount.load(), 2);
}

TEST_F(WorkerTest, AnswersForAWindowThatIsGoneAreDropped) {
  startAndFetch();
  theFetchHangs = true;
  auto* gone = new CountingWindow;
  send(kPrinterStockFetchMessage, gone);
  // The window may go only once the second fetch has begun; otherwise the request could be dropped
  // before it was ever taken up, and the test would show nothing about a late answer.
  ASSERT_TRUE(runUntil([] { return theFetchCount.load() == 2; }));
  gone->dispose();
  delete gone;
  // A window made meanwhile, maybe where the other was, is not the one.
  CountingWindow later;
  // Set before the hang ends, since the fetch reads it on its way out. The first fetch left the
  // status at done, so seeing failed proves that the second one has finished.
  theFetchResult = kPrinterStockNoAnswer;
  theFetchHangs = false;
  ASSERT_TRUE(runUntil([] { return gPrinterStockBiDiStatus == kPrinterStockFetchFailed; }));
  runFor(0.1);
  EXPECT_TRUE(later.fetched.empty());
  EXPECT_EQ(dialog.fetched.size(), 1u);
}

// 205 waits two seconds, then reports what the worker's last fetch gave.
TEST_F(WorkerTest, ReportLaterTellsTheLastFetchAfterTwoSeconds) {
  for (OSStatus result : {OSStatus{noErr}, kPrinterStockNoAnswer}) {
    SCOPED_TRACE(result);
    theFetchResult = result;
    // The dialog serves both rounds, and startAndFetch would take the first round's entry for the
    // second round's report.
    dialog.fetched.clear();
    startAndFetch();
    SInt32 expected = result == noErr ? kPrinterStockFetchDone : kPrinterStockFetchFailed;
    // Whatever the status says meanwhile.
    gPrinterStockBiDiStatus = kPrinterStockFetchDone;
    CountingWindow named;
    auto start = Clock::now();
    send(kPrinterStockReportLaterMessage, &named);
    ASSERT_TRUE(runUntil([&] { return !named.fetched.empty(); }));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A little under two seconds, to leave room for timer rounding.
    EXPECT_GE(seconds, 1.9);
    EXPECT_EQ(named.fetched, std::vector<SInt32>{expected});
    // Reporting later repeats a known result and starts no fetch of its own.
    EXPECT_EQ(theFetchCount.load(), 1);
    theFetchCount = 0;
    MyRemoveThread();
  }
}

TEST_F(WorkerTest, ReportStatusAnswersByTheStatusInEveryState) {
  startAndFetch();
  // The status set by hand, then the one the window must see. Done is answered as done and the
  // other three as failed, even a fetch in progress.
  const std::pair<SInt32, SInt32> cases[] = {
      {kPrinterStockFetchFailed, kPrinterStockFetchFailed},
      {kPrinterStockFetchInProgress, kPrinterStockFetchFailed},
      {kPrinterStockFetchDone, kPrinterStockFetchDone},
      {kPrinterStockFetchNotStarted, kPrinterStockFetchFailed},
  };
  for (const auto& [status, answered] : cases) {
    SCOPED_TRACE(status);
    gPrinterStockBiDiStatus = status;
    CountingWindow named;
    int noticedBefore = dialog.noticed;
    send(kPrinterStockReportStatusMessage, &named);
    ASSERT_TRUE(runUntil([&] { return !named.fetched.empty(); }));
    EXPECT_EQ(named.fetched, std::vector<SInt32>{answered});
    // The status query itself is noticed on the print dialog's window.
    EXPECT_EQ(dialog.noticed, noticedBefore + 1);
    EXPECT_EQ(named.noticed, 0);
  }
  // Four queries were answered and the count is still that of the first fetch.
  EXPECT_EQ(theFetchCount.load(), 1);
}

TEST_F(WorkerTest, NoticeLaterAnswersAfterOneSecond) {
  startAndFetch();
  CountingWindow named;
  auto start = Clock::now();
  send(kPrinterStockNoticeLaterMessage, &named);
  ASSERT_TRUE(runUntil([&] { return named.noticed == 1; }));
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 0.9);
  EXPECT_TRUE(named.fetched.empty());
  // Unlike the status query, this request leaves the print dialog's window without a notice.
  EXPECT_EQ(dialog.noticed, 0);
}

// A dialog that stops showing a fetch leaves the worker serving.
TEST_F(WorkerTest, EndWorkerFromADialogLeavesTheWorkerServing) {
  startAndFetch();
  send(kPrinterStockEndWorkerMessage);
  // The later request is the proof: a worker that had ended could not fetch for this window.
  CountingWindow named;
  send(kPrinterStockFetchMessage, &named);
  ASSERT_TRUE(runUntil([&] { return !named.fetched.empty(); }));
  EXPECT_EQ(named.fetched, std::vector<SInt32>{kPrinterStockFetchDone});
  EXPECT_NE(PrinterStockWorkerTask(), nullptr);
}

// The worker ends whatever it is doing, and nothing of it arrives later.
TEST_F(WorkerTest, RemovingTheWorkerEndsItInEveryState) {
  enum class When { BeforeItsIntroduction, DuringAFetch, WhileIdle, DuringAWait };
  for (When when : {When::BeforeItsIntroduction, When::DuringAFetch, When::WhileIdle, When::DuringAWait}) {
    SCOPED_TRACE(static_cast<int>(when));
    theFetchCount = 0;
    dialog.fetched.clear();
    gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
    // The hang is set before the worker starts, so that its first fetch is already caught by it.
    theFetchHangs = when == When::DuringAFetch;
    ASSERT_EQ(MySpawnThread(nullptr, CFSTR("printer.example"), 0, dialog.window), noErr);
    // Kept from here on because PrinterStockWorkerTask gives null once the worker is removed, and
    // the test still has to ask whether this task runs.
    MPTaskID task = PrinterStockWorkerTask();
    if (when == When::DuringAFetch) {
      ASSERT_TRUE(runUntil([] { return theFetchCount.load() == 1; }));
    }
    if (when == When::WhileIdle || when == When::DuringAWait) {
      ASSERT_TRUE(runUntil([&] { return !dialog.fetched.empty(); }));
    }
    if (when == When::DuringAWait) {
      // Starts the two second wait; the short run that follows lets the worker get into it before
      // it is removed.
      send(kPrinterStockReportLaterMessage);
      runFor(0.1);
    }

    auto start = Clock::now();
    EXPECT_EQ(MyRemoveThread(task), noErr);
    // Less than the two seconds of a pending report, so the removal must cut the wait short and
    // not sit it out.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
    EXPECT_FALSE(PlatformTaskIsRunning(task));
    EXPECT_EQ(PrinterStockWorkerTask(), nullptr);
    // Compared with the count at removal and not with zero, because the idle and waiting rounds
    // have already had their first report.
    std::size_t reported = dialog.fetched.size();
    // Released after the removal, so in the fetch round the cancel flag was the one way out of the
    // hang.
    theFetchHangs = false;
    runFor(0.3);
    EXPECT_EQ(dialog.fetched.size(), reported);
    // In this round the main run loop was not served between start and removal, so the worker must
    // have fetched nothing and left the status alone.
    if (when == When::BeforeItsIntroduction) {
      EXPECT_EQ(theFetchCount.load(), 0);
      EXPECT_EQ(gPrinterStockBiDiStatus, kPrinterStockFetchNotStarted);
    }
    if (when == When::DuringAFetch) {
      EXPECT_TRUE(theFetchSawCancel.load());
    }
  }
}

TEST_F(WorkerTest, OnlyItsOwnPaneEndsAWorker) {
  startAndFetch();
  MPTaskID task = PrinterStockWorkerTask();
  // An id that is not the worker's is no error, but it must leave the running worker in place.
  ASSERT_EQ(MyRemoveThread(reinterpret_cast<MPTaskID>(12345)), noErr);
  EXPECT_EQ(PrinterStockWorkerTask(), task);
  EXPECT_TRUE(PlatformTaskIsRunning(task));
}

// Every introduction starts a fetch and says so.
TEST_F(WorkerTest, ANewWorkerSetsTheFetchInProgressAgain) {
  startAndFetch();
  // Starting from done makes the later wait meaningful, as the status must really change back.
  ASSERT_EQ(gPrinterStockBiDiStatus, kPrinterStockFetchDone);
  // Holds the new worker's fetch so that the in progress status lasts long enough to be seen;
  // TearDown lets it go.
  theFetchHangs = true;
  MPTaskID first = PrinterStockWorkerTask();
  ASSERT_EQ(MySpawnThread(nullptr, CFSTR("printer.example"), 0, dialog.window), noErr);
  // The first worker was not removed by the test, so starting the second must have ended it before
  // returning.
  EXPECT_FALSE(PlatformTaskIsRunning(first));
  ASSERT_TRUE(runUntil([] { return gPrinterStockBiDiStatus == kPrinterStockFetchInProgress; }));
}

TEST(WindowPayload, NamesOnlyTheLiveWindowItWasMadeFor) {
  Rect bounds{100, 100, 200, 200};
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
  CFDataRef payload = CreatePrinterStockWindowPayload(window);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(CFDataGetLength(payload), static_cast<CFIndex>(sizeof(PrinterStockWindowIdentity)));
  EXPECT_EQ(PrinterStockWindowFromPayload(payload), window);
  CFDataRef again = CreatePrinterStockWindowPayload(window);
  // Two payloads for the same live window hold the same bytes, so they can be compared without
  // being resolved.
  EXPECT_TRUE(CFEqual(payload, again));
  CFRelease(again);

  // Shorter than a PrinterStockWindowIdentity, so it must be turned down by its length and not
  // read past its end.
  UInt8 shortBytes[4] = {1, 2, 3, 4};
  CFDataRef truncated = CFDataCreate(kCFAllocatorDefault, shortBytes, sizeof shortBytes);
  EXPECT_EQ(PrinterStockWindowFromPayload(truncated), nullptr);
  CFRelease(truncated);
  EXPECT_EQ(PrinterStockWindowFromPayload(nullptr), nullptr);

  DisposeWindow(window);
  // The payload outlives its window on purpose: it still holds the old identity but must no longer
  // lead to a window.
  EXPECT_EQ(PrinterStockWindowFromPayload(payload), nullptr);
  CFRelease(payload);
}

// A modal window waiting for the worker's answer is served until it comes,
// though that takes longer than the idle grace period.
TEST_F(WorkerTest, AModalWindowWaitingForTheWorkerIsNotLeftWaiting) {
  startAndFetch();
  CountingWindow named;
  EventHandlerRef quit = nullptr;
  static const EventTypeSpec kFetched = {kEventClassPrinterStock, kEventPrinterStockFetchFinished};
  InstallWindowEventHandler(
      named.window, NewEventHandlerUPP([](EventHandlerCallRef next, EventRef event, void* data) -> OSStatus {
        // The newest handler on a window runs first, so the event is passed on here for
        // CountingWindow to record it before the modal loop is told to quit.
        CallNextEventHandler(next, event);
        QuitAppModalLoopForWindow(static_cast<WindowRef>(data));
        return noErr;
      }),
      1, &kFetched, named.window, &quit);
  double grace = ui::automation::idleGracePeriod();
  // Well below the two seconds that the report takes, so the grace period runs out while the modal
  // loop is still waiting.
  ui::automation::setIdleGracePeriod(0.5);
  std::string failure;
  auto handler = ui::automation::failureHandler();
  ui::automation::setFailureHandler([&](const std::string& message) { failure = message; });
  send(kPrinterStockReportLaterMessage, &named);
  EXPECT_EQ(RunAppModalLoopForWindow(named.window), noErr);
  // The handler set above refers to the local failure string, so the former one must be back
  // before this test returns.
  ui::automation::setFailureHandler(handler);
  ui::automation::setIdleGracePeriod(grace);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(named.fetched, std::vector<SInt32>{kPrinterStockFetchDone});
}

}  // namespace
