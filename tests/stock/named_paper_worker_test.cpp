// The Named Paper dialog with the printer's paper list, against the real
// worker task whose fetch the test stands in for (so it can hold a fetch in
// progress or make it fail): choosing Printer Paper List in each status,
// opening on the printer's list before and after the first fetch, My Paper
// List during a fetch, Refresh (also one that fails), Add To My Paper List under both name
// policies, and answers that arrive after the dialog has gone.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "stock/NamedPaperFixtures.h"
#include "stock/PrinterStockBiDi.h"
#include "stock/PrinterStockFetch.h"

namespace {

using namespace stocktest;
using ::testing::ElementsAre;

// The stand-in fetch: waits while held, then answers the result.
std::atomic<bool> fetchHeld{false};
std::atomic<OSStatus> fetchResult{noErr};
std::atomic<int> fetchCount{0};

OSStatus standInFetch(CFStringRef, SInt32, int* cancel) {
  ++fetchCount;
  while (fetchHeld && !(cancel && *cancel)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fetchResult;
}

// 'VbdC' events that reach the print dialog's window.
int printDialogFetchEvents = 0;
OSStatus countFetchEvents(EventHandlerCallRef, EventRef, void*) {
  ++printDialogFetchEvents;
  return eventNotHandledErr;
}

class NamedPaperWorker : public NamedPaperTest {
 protected:
  void SetUp() override {
    NamedPaperTest::SetUp();
    fetchHeld = false;
    fetchResult = noErr;
    fetchCount = 0;
    printDialogFetchEvents = 0;
    SetPrinterStockFetchProc(standInFetch);
    Rect bounds{100, 100, 500, 700};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &printDialog_), noErr);
    static const EventTypeSpec kFetched[] = {{kEventClassPrinterStock, kEventPrinterStockFetchFinished}};
    InstallWindowEventHandler(printDialog_, NewEventHandlerUPP(countFetchEvents), 1, kFetched, nullptr, nullptr);
    // What the printer offers.
    printerStocks_ = CFArrayCreateMutable(nullptr, 0, nullptr);
    for (const char* name : {"Bond", "Gloss"}) {
      Stock* s = new Stock(paper(name, 4, 1, 120));
      CFArrayAppendValue(printerStocks_, s);
    }
    gPrinterStockListParams.stockList = printerStocks_;
  }
  void TearDown() override {
    fetchHeld = false;
    MyRemoveThread();
    SetPrinterStockFetchProc(nullptr);
    ReleasePrinterStockList(gPrinterStockListParams.stockList);
    gPrinterStockListParams.stockList = nullptr;
    DisposeWindow(printDialog_);
    NamedPaperTest::TearDown();
  }

  // Starts the worker and serves the main run loop until its first fetch
  // has reached the status (2 while held, 1 or 3 when done).
  void startWorker(SInt32 status) {
    ASSERT_EQ(MySpawnThread(bundle_, CFSTR("127.0.0.1"), 1, printDialog_), noErr);
    ASSERT_TRUE(serveUntil([status] { return gPrinterStockBiDiStatus == status; })) << gPrinterStockBiDiStatus;
  }
  static bool serveUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true);
    }
    return true;
  }

  // A wait step for the list to show the names.
  static robot::Steps& waitForNames(robot::Steps& steps, std::vector<std::string> names) {
    return steps.waitUntil("the list shows the printer's papers",
                           [names](WindowRef w) { return column(w, 1) == names; });
  }

  WindowRef printDialog_ = nullptr;
  CFMutableArrayRef printerStocks_ = nullptr;
};

TEST_F(NamedPaperWorker, PrinterPaperListBeforeAnyFetchIsEmptyWithoutProgress) {
  run(robot::Steps()
          .choose(kNPPopup, "Printer Paper List")
          .expectVisible(kNPProgress, false)
          .expectVisible(kNPRefresh, false)
          .expectText(kNPNew, "Add To My Paper List")
          .expectEnabled(kNPNew, false)
          .expectVisible(kNPEdit, false)
          .expectText(kNPCounter, "0 Selected/0 Items")
          .click(kNPClose));
  EXPECT_EQ(gPrinterStockBiDiStatus, kPrinterStockFetchNotStarted);
}

TEST_F(NamedPaperWorker, PrinterPaperListAfterAFetchShowsItsPapers) {
  addPaper(paper("Mine"));
  startWorker(kPrinterStockFetchDone);
  robot::Steps steps;
  steps.expectRow(kNPList, 1, {"", "Mine"}).choose(kNPPopup, "Printer Paper List").expectVisible(kNPProgress);
  waitForNames(steps, {"Bond", "Gloss"})
      .expectVisible(kNPProgress, false)
      .expectVisible(kNPRefresh)
      .expectText(kNPCounter, "0 Selected/2 Items")
      .expectEnabled(kNPNew, false)
      .clickRow(kNPList, "Gloss")
      .expectEnabled(kNPNew)
      .snapshot(pictureFile("NamedPaper-printer"))
      .choose(kNPPopup, "My Paper List")
      .expectText(kNPNew, "New...")
      .expectVisible(kNPEdit)
      .expectRow(kNPList, 1, {"", "Mine"})
      .click(kNPClose);
  run(std::move(steps));
}

TEST_F(NamedPaperWorker, PrinterPaperListDuringTheFirstFetchWaitsForIt) {
  fetchHeld = true;
  startWorker(kPrinterStockFetchInProgress);
  robot::Steps steps;
  steps.choose(kNPPopup, "Printer Paper List")
      .expectVisible(kNPProgress)
      .expectText(kNPCounter, "0 Selected/0 Items")
      .call("the fetch ends", [](WindowRef) { fetchHeld = false; });
  waitForNames(steps, {"Bond", "Gloss"}).expectVisible(kNPProgress, false).click(kNPClose);
  run(std::move(steps));
}

TEST_F(NamedPaperWorker, PrinterPaperListAfterAFailedFetchFetchesAgainAndSaysWhenItFails) {
  fetchResult = kPrinterStockNoConnection;
  startWorker(kPrinterStockFetchFailed);
  const int before = fetchCount;
  robot::Steps steps;
  steps.answer(robot::Button::Default)
      .call("the next fetch waits", [](WindowRef) { fetchHeld = true; })
      .choose(kNPPopup, "Printer Paper List")
      .expectVisible(kNPProgress)
      .call("the fetch fails", [](WindowRef) { fetchHeld = false; })
      .waitUntil("the alert was answered", [](WindowRef w) { return !IsControlVisible(robot::findControl(w, kNPProgress)); })
      .expectVisible(kNPRefresh, false)
      .expectText(kNPCounter, "0 Selected/0 Items")
      .click(kNPClose);
  run(std::move(steps));
  EXPECT_EQ(fetchCount, before + 1);
  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_THAT(notifications_[0].header, ::testing::HasSubstr("could not be read from the printer"));
  EXPECT_EQ(notifications_[0].defaultButton, "OK");
}

// Opened on the printer's list while the very first fetch runs: the rows
// appear when it ends, although no printer's list existed at the opening.
TEST_F(NamedPaperWorker, OpenedOnThePrinterListDuringTheFirstFetch) {
  storePreferences(15, onlyColumns({}, true, false));
  fetchHeld = true;
  startWorker(kPrinterStockFetchInProgress);
  ASSERT_EQ(gPrinterStockLibraryList, nullptr);
  robot::Steps steps;
  steps.expectSelected(kNPPopup, "Printer Paper List")
      .expectVisible(kNPProgress)
      .call("the fetch ends", [](WindowRef) { fetchHeld = false; });
  waitForNames(steps, {"Bond", "Gloss"}).click(kNPClose);
  run(std::move(steps));
}

TEST_F(NamedPaperWorker, OpenedOnThePrinterListAfterAFetchOrAFailure) {
  storePreferences(15, onlyColumns({}, true, false));
  startWorker(kPrinterStockFetchDone);
  gPrinterStockLibraryList = CreatePrinterStockLibraryList(printerStocks_);
  robot::Steps steps;
  waitForNames(steps, {"Bond", "Gloss"}).expectVisible(kNPRefresh).click(kNPClose);
  run(std::move(steps));

  // After a failed fetch: the refresh button, and Refresh fetches again.
  MyRemoveThread();
  delete gPrinterStockLibraryList;
  gPrinterStockLibraryList = nullptr;
  fetchResult = kPrinterStockNoAnswer;
  startWorker(kPrinterStockFetchFailed);
  fetchResult = noErr;
  robot::Steps again;
  again.expectVisible(kNPRefresh)
      .expectVisible(kNPProgress, false)
      .call("the next fetch waits", [](WindowRef) { fetchHeld = true; })
      .click(kNPRefresh)
      .expectVisible(kNPProgress)
      .expectVisible(kNPRefresh, false)
      .call("the fetch ends", [](WindowRef) { fetchHeld = false; });
  waitForNames(again, {"Bond", "Gloss"}).click(kNPClose);
  run(std::move(again));
  EXPECT_EQ(gPrinterStockBiDiStatus, kPrinterStockFetchDone);
}

// Refresh empties the list while it asks; when that fetch fails, the alert
// says so and the papers of the last good fetch come back.
TEST_F(NamedPaperWorker, ARefreshThatFailsKeepsTheLastFetchedPapers) {
  startWorker(kPrinterStockFetchDone);
  robot::Steps steps;
  steps.answer(robot::Button::Default).choose(kNPPopup, "Printer Paper List");
  waitForNames(steps, {"Bond", "Gloss"})
      .expectVisible(kNPRefresh)
      .call("the next fetch waits and fails", [](WindowRef) {
        fetchHeld = true;
        fetchResult = kPrinterStockNoAnswer;
      })
      .click(kNPRefresh)
      .expectVisible(kNPProgress)
      .expectText(kNPCounter, "0 Selected/0 Items")
      .call("the fetch ends", [](WindowRef) { fetchHeld = false; })
      .waitUntil("the fetch has failed",
                 [](WindowRef w) { return !IsControlVisible(robot::findControl(w, kNPProgress)); });
  waitForNames(steps, {"Bond", "Gloss"})
      .expectText(kNPCounter, "0 Selected/2 Items")
      .clickRow(kNPList, "Gloss")
      .expectEnabled(kNPNew)
      .click(kNPClose);
  run(std::move(steps));
  EXPECT_EQ(gPrinterStockBiDiStatus, kPrinterStockFetchFailed);
  ASSERT_EQ(notifications_.size(), 1u);
  EXPECT_THAT(notifications_[0].header, ::testing::HasSubstr("could not be read from the printer"));
}

// My Paper List during a fetch stops showing the fetch; the worker goes on
// serving, so Printer Paper List afterwards gets its papers.
TEST_F(NamedPaperWorker, MyPaperListDuringAFetchKeepsTheWorkerServing) {
  addPaper(paper("Mine"));
  fetchHeld = true;
  startWorker(kPrinterStockFetchInProgress);
  robot::Steps steps;
  steps.choose(kNPPopup, "Printer Paper List")
      .expectVisible(kNPProgress)
      .choose(kNPPopup, "My Paper List")
      .expectVisible(kNPProgress, false)
      .expectRow(kNPList, 1, {"", "Mine"})
      .call("the fetch ends", [](WindowRef) { fetchHeld = false; })
      .waitUntil("the fetch is done", [](WindowRef) { return gPrinterStockBiDiStatus == kPrinterStockFetchDone; })
      .expectRow(kNPList, 1, {"", "Mine"})
      .choose(kNPPopup, "Printer Paper List");
  waitForNames(steps, {"Bond", "Gloss"}).click(kNPClose);
  run(std::move(steps));
}

TEST_F(NamedPaperWorker, AddToMyPaperListUnderEachNamePolicy) {
  struct Case {
    bool allowDuplicates;
    std::vector<robot::Button> answers;  // to the Replace questions
    size_t papers;
    std::vector<std::string> bondComments;
  };
  const std::vector<Case> cases = {
      {true, {}, 3, {"", "mine"}},
      {false, {robot::Button::Default}, 2, {""}},   // Replace: my Bond takes the printer's stock
      {false, {robot::Button::Cancel}, 2, {"mine"}},
  };
  startWorker(kPrinterStockFetchDone);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allowDuplicates << " " << c.answers.size());
    delete _stockLibraryList;
    std::filesystem::remove(libraryFile());
    _stockLibraryList = new StockLibraryList();
    Stock mine = paper("Bond");
    mine.setComment(CFSTR("mine"));
    addPaper(mine);
    storePreferences(15, onlyColumns({}, c.allowDuplicates));
    robot::Steps steps;
    for (robot::Button b : c.answers) steps.answer(b);
    steps.choose(kNPPopup, "Printer Paper List");
    waitForNames(steps, {"Bond", "Gloss"})
        .clickRow(kNPList, "Bond")
        .clickRow(kNPList, "Gloss", true)
        .click(kNPNew)
        .expectVisible(kNPNotice)
        .waitUntil("the notice goes", [](WindowRef w) { return !IsControlVisible(robot::findControl(w, kNPNotice)); })
        .expectText(kNPCounter, "2 Selected/2 Items")
        .click(kNPClose);
    run(std::move(steps));
    EXPECT_EQ(libraryCount(), c.papers);
    EXPECT_EQ(commentsOf("Bond"), c.bondComments);
    EXPECT_EQ(commentsOf("Gloss").size(), 1u);
  }
}

// An answer for a dialog that has closed goes nowhere: not to the print
// dialog's window, not to a window that has taken the dialog's place.
TEST_F(NamedPaperWorker, AnswersForAClosedDialogAreDropped) {
  startWorker(kPrinterStockFetchDone);
  const int before = printDialogFetchEvents;
  run(robot::Steps().choose(kNPPopup, "Printer Paper List").expectVisible(kNPProgress).click(kNPClose));
  // The 205 answer comes about two seconds later.
  Rect bounds{100, 100, 300, 300};
  WindowRef later = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &later), noErr);
  int laterEvents = 0;
  static const EventTypeSpec kFetched[] = {{kEventClassPrinterStock, kEventPrinterStockFetchFinished}};
  InstallWindowEventHandler(later,
                            NewEventHandlerUPP([](EventHandlerCallRef, EventRef, void* n) -> OSStatus {
                              ++*static_cast<int*>(n);
                              return noErr;
                            }),
                            1, kFetched, &laterEvents, nullptr);
  serveUntil([] { return false; }, 3);
  EXPECT_EQ(printDialogFetchEvents, before);
  EXPECT_EQ(laterEvents, 0);
  DisposeWindow(later);
}

}  // namespace
