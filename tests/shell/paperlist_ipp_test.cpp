// The pane and the printer's paper list: the first Open starts the worker
// for the host and port of the printer's device URI (a real IPP printer on
// loopback here), the fetch is announced once on the print dialog's
// window, where the shell rebuilds the printer's named-paper list, and
// Close ends the worker.
#include <chrono>
#include <mutex>
#include <vector>

#include "shell_fixture.h"
#include "stock/PrinterStockBiDi.h"
#include "stock/StockLibrary.h"
#include "support/IppPrinter.h"

namespace {

using namespace shelltest;

const char kMedia[] = R"(ATTR collection media-col-database {
  MEMBER keyword media-key "house-a4"
  MEMBER collection media-size { MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 }
  MEMBER keyword media-type "stationery"
},{
  MEMBER keyword media-key "blue-letter"
  MEMBER collection media-size { MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 }
  MEMBER keyword media-color "blue"
}
)";

// The messages in the order they were served, with the status word as the
// main thread saw it when serving each of its own.
std::mutex theTraceMutex;
std::vector<SInt32> theTrace;
std::vector<SInt32> theStatusAtHostRequest;

void trace(SInt32 msgid, CFDataRef) {
  std::lock_guard<std::mutex> lock(theTraceMutex);
  theTrace.push_back(msgid);
  if (msgid == kPrinterStockCopyHostMessage) theStatusAtHostRequest.push_back(gPrinterStockBiDiStatus);
}

struct FetchedCount {
  std::vector<SInt32> statuses;
  static OSStatus handle(EventHandlerCallRef, EventRef, void* data) {
    static_cast<FetchedCount*>(data)->statuses.push_back(gPrinterStockBiDiStatus);
    return eventNotHandledErr;  // the shell's handler is next
  }
};

CFIndex entries(const StockLibraryList* list) {
  return list && list->stockList() ? CFDictionaryGetCount(list->stockList()) : 0;
}

class PaperListTest : public ShellTest {};

TEST_F(PaperListTest, OpenFetchesFromTheDeviceURIsHostAndPortAndCloseEndsTheWorker) {
  ipptest::IppPrinter printer(kMedia);
  ASSERT_EQ(printer.error(), "");
  gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
  SetPrinterStockMessageObserver(trace);
  makeSession(ORVEL_SAMPLE_PPD, printer.uri().c_str());
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_EQ(initialize(), noErr);
  ASSERT_EQ(Open(context_), noErr);
  ASSERT_NE(PrinterStockWorkerTask(), nullptr);

  FetchedCount fetched;
  EventTypeSpec spec{kEventClassPrinterStock, kEventPrinterStockFetchFinished};
  EventHandlerRef handler = nullptr;
  InstallWindowEventHandler(window_, NewEventHandlerUPP(FetchedCount::handle), 1, &spec, &fetched, &handler);

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fetched.statuses.empty() && std::chrono::steady_clock::now() < until)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  EXPECT_EQ(fetched.statuses, std::vector<SInt32>{kPrinterStockFetchDone});
  {
    std::lock_guard<std::mutex> lock(theTraceMutex);
    EXPECT_EQ(theTrace, (std::vector<SInt32>{100, 200, 202, 204}));
    EXPECT_EQ(theStatusAtHostRequest, std::vector<SInt32>{kPrinterStockFetchInProgress});
  }
  EXPECT_EQ(entries(gPrinterStockLibraryList), 2);

  MPTaskID worker = PrinterStockWorkerTask();
  ASSERT_EQ(Close(context_), noErr);
  EXPECT_EQ(PrinterStockWorkerTask(), nullptr);
  EXPECT_FALSE(PlatformTaskIsRunning(worker));
  // A later Open of the pane starts no second worker.
  ASSERT_EQ(Open(context_), noErr);
  EXPECT_EQ(PrinterStockWorkerTask(), nullptr);
  ASSERT_EQ(Close(context_), noErr);
  RemoveEventHandler(handler);
  SetPrinterStockMessageObserver(nullptr);
  EXPECT_EQ(terminate(), noErr);
  EXPECT_EQ(PlatformRunningTaskCount(), 0);
}

}  // namespace
