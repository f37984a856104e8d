// The printer's paper list over IPP: a real fetch from ippeveprinter with a
// media database of ours (and ipptool's view of the same printer), and the
// failures: nothing listening, a server that closes, one that never
// answers, an IPP error status, an abandoned fetch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "services/SettingMap.h"
#include "platform/system.h"
#include "stock/PrinterPaperList.h"
#include "stock/PrinterStockBiDi.h"
#include "stock/PrinterStockFetch.h"
#include "stock/StockMaps.h"
#include "support/IppPrinter.h"
#include "support/LoopbackServer.h"
#include "support/cf_test_support.h"

namespace {

constexpr SInt32 kUnset = kSettingMapUnsetValue;
using Clock = std::chrono::steady_clock;

// One entry per rule the conversion follows.
const char kMediaDatabase[] = R"(ATTR collection media-col-database {
  MEMBER keyword media-key "plain-a4"
  MEMBER text media-description "Plain A4"
  MEMBER collection media-size { MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 }
  MEMBER keyword media-type "stationery"
  MEMBER keyword media-color "white"
  MEMBER integer media-weight-metric 80
  MEMBER integer media-hole-count 0
  MEMBER keyword media-front-coating "none"
  MEMBER keyword media-back-coating "none"
  MEMBER text media-info "the house paper"
},{
  MEMBER keyword media-key "letter-recycled"
  MEMBER collection media-size { MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 }
  MEMBER keyword media-type "cardstock"
  MEMBER keyword media-recycled "standard"
  MEMBER keyword media-color "Mauve"
  MEMBER integer media-hole-count 3
  MEMBER keyword media-front-coating "glossy"
  MEMBER keyword media-back-coating "none"
},{
  MEMBER keyword media-key "card-custom"
  MEMBER collection media-size { MEMBER integer x-dimension 12345 MEMBER integer y-dimension 45678 }
  MEMBER keyword media-type "cardstock"
  MEMBER keyword media-recycled "none"
  MEMBER integer media-weight-metric 0
  MEMBER integer media-hole-count 1
  MEMBER keyword media-back-coating "matte"
},{
  MEMBER keyword media-key "ordered-card"
  MEMBER keyword media-type "cardstock"
  MEMBER integer media-order-count 5
  MEMBER keyword media-front-coating "satin"
  MEMBER keyword media-back-coating "semi-gloss"
},{
  MEMBER keyword media-key "tabs"
  MEMBER keyword media-type "pre-cut-tabs"
  MEMBER integer media-order-count 5
  MEMBER keyword media-pre-printed "letter-head"
},{
  MEMBER keyword media-key "letterhead"
  MEMBER keyword media-type "cardstock"
  MEMBER keyword media-pre-printed "letter-head"
},{
  MEMBER keyword media-key "any-size"
  MEMBER collection media-size { MEMBER rangeOfInteger x-dimension 10000-30000 MEMBER rangeOfInteger y-dimension 15000-45000 }
}
)";

// The stock fields an entry should produce. Numbers that the printer did not give are kUnset,
// while texts are empty strings, because a stock's text fields are never null.
struct Expected {
  const char* name;
  SInt32 size, width, length, type;
  // Filled when the type falls through to the plain code 7, as for "card-custom"; the recycled
  // cardstock gets 10 and keeps no text.
  const char* customType;
  SInt32 modulus, color;
  // Holds the printer's own spelling when the colour is not in the table: "Mauve" gives code 10
  // and this text.
  const char* customColor;
  SInt32 weight, punched, sidesCoated, coatingType;
  const char* description;
  const char* comment;
};

constexpr SInt32 kA4 = 4;  // the size table's A4 row, 21000 x 29700

// What each entry of kMediaDatabase becomes, in order.
const Expected kExpected[] = {
    {"plain-a4", kA4, kUnset, kUnset, 1, "", kUnset, 1, "", 80, 1, 1, kUnset, "Plain A4", "the house paper"},
    {"letter-recycled", 204, kUnset, kUnset, 10, "", kUnset, 10, "Mauve", kUnset, 2, 2, 1, "", ""},
    {"card-custom", kStockSizeCustom, 12345, 45678, 7, "cardstock", kUnset, kUnset, "", kUnset, kUnset, 2, 5, "", ""},
    {"ordered-card", kUnset, kUnset, kUnset, 6, "", 5, kUnset, "", kUnset, kUnset, 3, 4, "", ""},
    {"tabs", kUnset, kUnset, kUnset, 4, "", 5, kUnset, "", kUnset, kUnset, kUnset, kUnset, "", ""},
    {"letterhead", kUnset, kUnset, kUnset, 14, "", kUnset, kUnset, "", kUnset, kUnset, kUnset, kUnset, "", ""},
    {"any-size", kStockSizeCustom, kUnset, kUnset, kUnset, "", kUnset, kUnset, "", kUnset, kUnset, kUnset, kUnset, "",
     ""},
};

std::string text(CFStringRef s) { return testsupport::describe(s); }

// Uses EXPECT throughout, so one wrong field does not hide the others, and the trace names the
// media entry that the failure belongs to.
void expectStock(const Stock& s, const Expected& e) {
  SCOPED_TRACE(e.name);
  EXPECT_EQ(text(s.customName()), e.name);
  EXPECT_EQ(s.size(), e.size);
  EXPECT_EQ(s.width(), e.width);
  EXPECT_EQ(s.length(), e.length);
  EXPECT_EQ(s.type(), e.type);
  EXPECT_EQ(text(s.customType()), e.customType);
  EXPECT_EQ(s.modulus(), e.modulus);
  EXPECT_EQ(s.color(), e.color);
  EXPECT_EQ(text(s.customColor()), e.customColor);
  EXPECT_EQ(s.weight(), e.weight);
  EXPECT_EQ(s.punched(), e.punched);
  EXPECT_EQ(s.sidesCoated(), e.sidesCoated);
  EXPECT_EQ(s.coatingType(), e.coatingType);
  EXPECT_EQ(text(s.description()), e.description);
  EXPECT_EQ(text(s.comment()), e.comment);
}

// The fetched list and the current list are process-wide, so each test starts and ends by emptying
// both.
class PrinterFetchTest : public ::testing::Test {
 protected:
  // Drops a fetched list that nobody adopted, then the current one. The pointer is cleared after
  // the release so that no later code reaches the freed list.
  void SetUp() override {
    DiscardFetchedPrinterStockList();
    ReleasePrinterStockList(gPrinterStockListParams.stockList);
    gPrinterStockListParams.stockList = nullptr;
  }
  void TearDown() override { SetUp(); }

  static CFStringRef localhost() { return CFSTR("localhost"); }

  // The list a successful fetch left in the hand-over slot, taken.
  static CFArrayRef adopt() {
    // Adoption moves the fetched list into the global slot. The returned pointer is borrowed from
    // that slot: a test must not release it, and must not read it after another adoption or a
    // reset.
    EXPECT_TRUE(AdoptFetchedPrinterStockList());
    return gPrinterStockListParams.stockList;
  }
};

TEST_F(PrinterFetchTest, EveryMediaCollectionOfTheRealPrinterBecomesItsStock) {
  ipptest::IppPrinter printer(kMediaDatabase);
  // An empty error text means that the printer started; without it the fetch below would have
  // nothing to talk to.
  ASSERT_EQ(printer.error(), "");
  ASSERT_EQ(RetrievePrinterStockLibrary(localhost(), printer.port()), noErr);
  CFArrayRef list = adopt();
  ASSERT_NE(list, nullptr);
  // Checked with ASSERT because the loop uses the same index for the list and for kExpected; a
  // longer list would read past the table.
  ASSERT_EQ(CFArrayGetCount(list), static_cast<CFIndex>(std::size(kExpected)));
  for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
    expectStock(*static_cast<const Stock*>(CFArrayGetValueAtIndex(list, i)), kExpected[i]);

  // A second fetch replaces the list as a whole.
  ASSERT_EQ(RetrievePrinterStockLibrary(localhost(), printer.port()), noErr);
  EXPECT_TRUE(AdoptFetchedPrinterStockList());
  // The old pointer is compared as an address and its contents are not read, since the slot now
  // holds another list.
  EXPECT_NE(gPrinterStockListParams.stockList, list);
  EXPECT_EQ(CFArrayGetCount(gPrinterStockListParams.stockList), static_cast<CFIndex>(std::size(kExpected)));
}

// ipptool asks the same printer the same question; both see the same media.
TEST_F(PrinterFetchTest, IpptoolSeesTheSameMediaAsTheFetch) {
  ipptest::IppPrinter printer(kMediaDatabase);
  ASSERT_EQ(printer.error(), "");
  // The request file lives in the printer's own folder. The inner block closes the stream, so the
  // whole text is on disk before ipptool opens it.
  ipptest::fs::path testFile = printer.folder() / "get-media.test";
  {
    std::ofstream out(testFile);
    // Asks for media-col-database by name, the attribute whose entries become stocks, and makes
    // any status but successful-ok fail the run.
    out << "{\n OPERATION Get-Printer-Attributes\n GROUP operation-attributes-tag\n"
           " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage attributes-natural-language en\n"
           " ATTR uri printer-uri $uri\n ATTR mimeMediaType document-format application/octet-stream\n"
           " ATTR keyword requested-attributes media-col-database\n STATUS successful-ok\n}\n";
  }
  std::string plist;
  // -X makes ipptool write its result as an XML property list, and -T 10 limits the wait to ten
  // seconds. An exit status of 0 means that the test file passed.
  ASSERT_EQ(ipptest::RunCommand({"ipptool", "-X", "-T", "10",
                                 "http://localhost:" + std::to_string(printer.port()) + "/", testFile.string()},
                                &plist),
            0);
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(plist.data()), plist.size());
  // Everything read from the tree below is borrowed from root, which therefore has to stay alive
  // until the last comparison.
  CFPropertyListRef root = CFPropertyListCreateWithData(kCFAllocatorDefault, data, 0, nullptr, nullptr);
  CFRelease(data);
  ASSERT_NE(root, nullptr) << plist;
  // The path down is the Tests array, its first entry, then ResponseAttributes, an array of
  // dictionaries. Each step is checked before the next one uses it.
  auto tests = static_cast<CFArrayRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(root), CFSTR("Tests")));
  ASSERT_NE(tests, nullptr);
  auto attributes = static_cast<CFArrayRef>(CFDictionaryGetValue(
      static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(tests, 0)), CFSTR("ResponseAttributes")));
  ASSERT_NE(attributes, nullptr);
  CFArrayRef media = nullptr;
  // The attribute may sit in any of the dictionaries, so the search goes through them and stops at
  // the first that has it.
  for (CFIndex i = 0; i < CFArrayGetCount(attributes) && !media; ++i)
    media = static_cast<CFArrayRef>(
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(attributes, i)),
                             CFSTR("media-col-database")));
  ASSERT_NE(media, nullptr) << plist;

  ASSERT_EQ(RetrievePrinterStockLibrary(localhost(), printer.port()), noErr);
  CFArrayRef list = adopt();
  // Equal counts, and the same order on both sides, let one index pick the matching pair below.
  ASSERT_EQ(CFArrayGetCount(list), CFArrayGetCount(media));
  for (CFIndex i = 0; i < CFArrayGetCount(media); ++i) {
    auto entry = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(media, i));
    const Stock& stock = *static_cast<const Stock*>(CFArrayGetValueAtIndex(list, i));
    EXPECT_EQ(text(stock.customName()), text(static_cast<CFStringRef>(CFDictionaryGetValue(entry, CFSTR("media-key")))));
    auto size = static_cast<CFDictionaryRef>(CFDictionaryGetValue(entry, CFSTR("media-size")));
    // Entries such as "ordered-card" and "tabs" carry no media-size, so there is nothing more to
    // compare for them.
    if (!size) continue;
    CFTypeRef x = CFDictionaryGetValue(size, CFSTR("x-dimension"));
    CFTypeRef y = CFDictionaryGetValue(size, CFSTR("y-dimension"));
    // A fixed dimension arrives as a number. The "any-size" entry has ranges instead, so its
    // x-dimension is of another type and takes the last branch.
    if (CFGetTypeID(x) == CFNumberGetTypeID()) {
      SInt32 xv = 0, yv = 0;
      CFNumberGetValue(static_cast<CFNumberRef>(x), kCFNumberSInt32Type, &xv);
      CFNumberGetValue(static_cast<CFNumberRef>(y), kCFNumberSInt32Type, &yv);
      // The size rule decides which fields to check. 21590 x 27940 has the code 204, so the
      // stock's size is compared; 12345 x 45678 has none, so the stock must carry both dimensions
      // itself.
      SInt32 code = StockSizeCodeForDimensions(xv, yv);
      if (code == kUnset) {
        EXPECT_EQ(stock.width(), xv);
        EXPECT_EQ(stock.length(), yv);
      } else {
        EXPECT_EQ(stock.size(), code);
      }
    } else {
      // A range: a custom size without dimensions.
      EXPECT_EQ(stock.size(), kStockSizeCustom);
      EXPECT_EQ(stock.width(), kUnset);
    }
  }
  CFRelease(root);
}

TEST_F(PrinterFetchTest, NothingListeningIsNoConnection) {
  // Finds a port that is free at this moment, so connecting to it should be refused; 0 means that
  // none was found.
  int port = ipptest::FreeLoopbackPort();
  ASSERT_NE(port, 0);
  EXPECT_EQ(RetrievePrinterStockLibrary(CFSTR("127.0.0.1"), port), kPrinterStockNoConnection);
  // A failed fetch must leave nothing to adopt.
  EXPECT_FALSE(AdoptFetchedPrinterStockList());
}

// An answer long enough that, sent a byte every 0.1 s, it outlasts the
// exchange's limit twice over.
std::string slowAnswer() {
  // The 200 characters of printer-info alone take 20 seconds at ten bytes a second. The text is
  // copied into the message, so the temporary string may go.
  return ipptest::LoopbackServer::ippResponse(IPP_STATUS_OK, [](ipp_t* response) {
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, std::string(200, 'x').c_str());
  });
}

// What a misbehaving printer gives: a failure, within the time limits, and
// the list the user had stays. The cases run side by side, each against its
// own server.
TEST_F(PrinterFetchTest, MisbehavingServersFailWithinTheLimitAndLeaveTheListAlone) {
  // Made without callbacks, the array neither retains nor frees its elements: it holds a bare
  // Stock pointer. Once in the global slot, the list is handed to ReleasePrinterStockList by the
  // fixture's reset.
  auto* kept = CFArrayCreateMutable(kCFAllocatorDefault, 0, nullptr);
  CFArrayAppendValue(kept, new Stock());
  gPrinterStockListParams.stockList = kept;

  using Mode = ipptest::LoopbackServer::Mode;
  std::string errorAnswer = ipptest::LoopbackServer::ippResponse(IPP_STATUS_ERROR_NOT_FOUND, [](ipp_t*) {});
  std::string slow = slowAnswer();
  std::string okAnswer = ipptest::LoopbackServer::ippResponse(IPP_STATUS_OK, [](ipp_t*) {});
  // The bound on one whole exchange, from which the time windows of the slow cases are worked out.
  constexpr double kLimit = kPrinterStockExchangeTimeout;
  struct Case {
    const char* what;
    Mode mode;
    std::string body;
    OSStatus expected;
    // Bounds in seconds. For a timeout the lower one shows that the fetch did not give up early,
    // and the upper one that it did not start its wait again.
    double atLeast, atMost;
  };
  // The trickling cases matter most: a byte comes every 0.1 s, so a limit on the silence between
  // reads would never run out. It takes a limit on the exchange as a whole to end them.
  const Case cases[] = {
      {"accepts and closes", Mode::CloseAtOnce, "", kPrinterStockNoAnswer, 0, 3},
      {"closes halfway through the answer", Mode::CloseEarly, slow, kPrinterStockNoAnswer, 0, 3},
      {"IPP error status", Mode::Answer, errorAnswer, kPrinterStockIPPError, 0, 3},
      {"never answers", Mode::NeverAnswer, "", kPrinterStockNoAnswer, kLimit - 0.5, kLimit + 1.5},
      {"trickles the body", Mode::TrickleBody, slow, kPrinterStockNoAnswer, kLimit - 0.5, kLimit + 1.5},
      {"trickles the header", Mode::TrickleHeader, slow, kPrinterStockNoAnswer, kLimit - 0.5, kLimit + 1.5},
      // A short answer sent slowly but within the limit is a good answer.
      {"trickles a short answer", Mode::TrickleBody, okAnswer, noErr, 0, kLimit},
  };
  struct Outcome {
    // Starts at 1, not noErr, so a client that never stored its result cannot pass for a success.
    OSStatus status = 1;
    double seconds = 0;
    int connections = 0;
  };
  // Sized before the threads start. Each one writes to its own element and the vector never grows,
  // so no lock is needed.
  std::vector<Outcome> outcomes(std::size(cases));
  std::vector<std::thread> clients;
  // Run one after another, the three timeouts would cost three full limits; side by side they cost
  // about one. The index is captured by value because the loop goes on changing it, while the rest
  // is captured by reference and outlives the threads.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    clients.emplace_back([&, i] {
      ipptest::LoopbackServer server(cases[i].mode, cases[i].body);
      CFMutableArrayRef list = nullptr;
      auto start = Clock::now();
      // Calls the fetch itself and not the hand-over, whose single slot the parallel clients would
      // have to share. Each client gets its own list and releases it.
      outcomes[i].status = FetchPrinterStockList(CFSTR("127.0.0.1"), server.port(), nullptr, &list);
      outcomes[i].seconds = std::chrono::duration<double>(Clock::now() - start).count();
      // Read while the server still exists; it ends with this lambda.
      outcomes[i].connections = server.connections();
      ReleasePrinterStockList(list);
    });
  // All results are complete after the joins, so the checks below run on the test's own thread.
  for (std::thread& t : clients) t.join();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(outcomes[i].status, cases[i].expected);
    EXPECT_GE(outcomes[i].seconds, cases[i].atLeast);
    EXPECT_LE(outcomes[i].seconds, cases[i].atMost);
    // Proves that the client reached the server, so the status comes from how the server behaved.
    // More than one connection is accepted.
    EXPECT_GE(outcomes[i].connections, 1);
  }

  // Through the hand-over: a failure leaves the list alone.
  ipptest::LoopbackServer closing(Mode::CloseEarly, slow);
  EXPECT_EQ(RetrievePrinterStockLibrary(CFSTR("127.0.0.1"), closing.port()), kPrinterStockNoAnswer);
  EXPECT_FALSE(AdoptFetchedPrinterStockList());
  // The very same list must still be in the slot, not an equal copy.
  EXPECT_EQ(gPrinterStockListParams.stockList, kept);
}

TEST_F(PrinterFetchTest, OnlyMediaColDatabaseEntriesBecomeStocks) {
  std::string answer = ipptest::LoopbackServer::ippResponse(IPP_STATUS_OK, [](ipp_t* response) {
    // Builds a collection holding just a key. Member attributes carry the group tag zero, as they
    // belong to the collection and not to a group of the response.
    auto media = [](const char* key) {
      ipp_t* col = ippNew();
      ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-key", nullptr, key);
      return col;
    };
    ipp_t* a = media("first");
    ipp_t* b = media("second");
    // The attribute is created with its first value, and setting index 1 adds the second. The call
    // takes the attribute's address because growing it may move it.
    ipp_attribute_t* database = ippAddCollection(response, IPP_TAG_PRINTER, "media-col-database", a);
    ippSetCollection(response, &database, 1, b);
    ipp_t* ready = media("ready");
    // This collection has the same shape as the wanted ones, so nothing but the attribute's name
    // can keep it out of the list.
    ippAddCollection(response, IPP_TAG_PRINTER, "media-col-ready", ready);
    ipp_t* empty = ippNew();
    ippAddCollection(response, IPP_TAG_PRINTER, "media-col-default", empty);
    // The response keeps its own references to the collections, so these calls give up the test's
    // share and the answer stays whole.
    for (ipp_t* c : {a, b, ready, empty}) ippDelete(c);
  });
  ipptest::LoopbackServer server(ipptest::LoopbackServer::Mode::Answer, answer);
  ASSERT_EQ(RetrievePrinterStockLibrary(CFSTR("127.0.0.1"), server.port()), noErr);
  CFArrayRef list = adopt();
  ASSERT_EQ(CFArrayGetCount(list), 2);
  EXPECT_EQ(text(static_cast<const Stock*>(CFArrayGetValueAtIndex(list, 0))->customName()), "first");
  EXPECT_EQ(text(static_cast<const Stock*>(CFArrayGetValueAtIndex(list, 1))->customName()), "second");
}

TEST_F(PrinterFetchTest, AnAnswerWithoutMediaIsAnEmptyList) {
  std::string answer = ipptest::LoopbackServer::ippResponse(IPP_STATUS_OK, [](ipp_t*) {});
  ipptest::LoopbackServer server(ipptest::LoopbackServer::Mode::Answer, answer);
  ASSERT_EQ(RetrievePrinterStockLibrary(CFSTR("127.0.0.1"), server.port()), noErr);
  CFArrayRef list = adopt();
  // Success without media gives a real list with no entries. Null would look the same as no list
  // at all.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(CFArrayGetCount(list), 0);
}

// The cancel flag ends the fetch soon whatever the printer is doing.
TEST_F(PrinterFetchTest, CancellingEndsTheFetchSoonWhateverThePrinterSends) {
  using Mode = ipptest::LoopbackServer::Mode;
  std::string slow = slowAnswer();
  for (Mode mode : {Mode::NeverAnswer, Mode::TrickleBody, Mode::TrickleHeader}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ipptest::LoopbackServer server(mode, slow);
    // Shared by two threads: the canceller writes it while the fetch watches it, hence the atomic
    // store.
    int cancel = 0;
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      std::atomic_ref<int>(cancel).store(1);
    });
    auto start = Clock::now();
    EXPECT_EQ(RetrievePrinterStockLibrary(CFSTR("127.0.0.1"), server.port(), &cancel), kPrinterStockNoAnswer);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The thread refers to the local flag, so it has to finish before the flag goes out of scope.
    canceller.join();
    EXPECT_GE(seconds, 0.5);
    // Allows one poll interval for the flag to be noticed, plus 0.3 s of slack for scheduling.
    EXPECT_LT(seconds, 0.5 + kPrinterStockCancelPollInterval + 0.3);
    if (mode != Mode::NeverAnswer) {
      // Shows that bytes had begun to flow, so the cancel cut into a running answer and not just
      // into a silent wait.
      EXPECT_GE(server.trickled(), 1);
    }
  }
}

// Closing the pane ends the worker within half a second whatever the
// printer is doing, and the fetch it abandoned reports nothing.
TEST_F(PrinterFetchTest, ClosingEndsTheWorkerSoonWhateverThePrinterSends) {
  using Mode = ipptest::LoopbackServer::Mode;
  std::string slow = slowAnswer();
  for (Mode mode : {Mode::NeverAnswer, Mode::TrickleBody, Mode::TrickleHeader}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ipptest::LoopbackServer server(mode, slow);
    // The status is global and each round needs it back at the start, or the check at the end
    // could see the round before.
    gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
    ASSERT_EQ(MySpawnThread(nullptr, CFSTR("127.0.0.1"), server.port(), nullptr), noErr);
    // The task is noted now, because the check after the removal still has to name this worker.
    MPTaskID task = PrinterStockWorkerTask();
    // The worker is inside the exchange: connected, and the printer has
    // begun to answer where it answers at all.
    auto until = Clock::now() + std::chrono::seconds(5);
    // Waits up to five seconds for a connection and, where the server sends at all, for three
    // bytes. The run loop is turned meanwhile so that this thread's own events are still served.
    while (Clock::now() < until && (server.connections() == 0 || (mode != Mode::NeverAnswer && server.trickled() < 3)))
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    ASSERT_GE(server.connections(), 1);
    auto start = Clock::now();
    // The clock covers just this call, so it has to stop the worker well before the exchange limit
    // would.
    EXPECT_EQ(MyRemoveThread(task), noErr);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.5);
    EXPECT_FALSE(PlatformTaskIsRunning(task));
    // Turns the run loop a little longer, so a late report from the abandoned worker would be
    // delivered here and noticed.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false);
    // Still in progress: neither a result nor a failure came from the removed worker.
    EXPECT_EQ(gPrinterStockBiDiStatus, kPrinterStockFetchInProgress);
  }
  gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
}

// A device URI without a port hands the worker port 0; the fetch then asks
// libcups for its IPP port, which follows the user's IPP_PORT.
TEST_F(PrinterFetchTest, WithoutAPortTheFetchUsesLibcupsIppPort) {
  ipptest::IppPrinter printer(kMediaDatabase);
  ASSERT_EQ(printer.error(), "");
  const char* earlier = std::getenv("IPP_PORT");
  // Copied at once, since changing the environment may invalidate the pointer that getenv
  // returned.
  std::string kept = earlier ? earlier : "";
  setenv("IPP_PORT", std::to_string(printer.port()).c_str(), 1);
  gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
  // A new worker thread: libcups reads its defaults afresh there.
  ASSERT_EQ(MySpawnThread(nullptr, localhost(), 0, nullptr), noErr);
  auto until = Clock::now() + std::chrono::seconds(20);
  // Waits until the status leaves both early states, whether for success or failure, or until
  // twenty seconds have passed.
  while (Clock::now() < until && (gPrinterStockBiDiStatus == kPrinterStockFetchNotStarted ||
                                  gPrinterStockBiDiStatus == kPrinterStockFetchInProgress))
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  EXPECT_EQ(MyRemoveThread(), noErr);
  // Restored before the checks, because a failing ASSERT leaves the test at once and would pass
  // the changed port on to later tests. A variable that was not set is removed, not left empty.
  if (earlier)
    setenv("IPP_PORT", kept.c_str(), 1);
  else
    unsetenv("IPP_PORT");
  EXPECT_EQ(gPrinterStockBiDiStatus, kPrinterStockFetchDone);
  // There is no adopt() here: by the time the status says done, the worker's list is already in
  // the slot.
  ASSERT_NE(gPrinterStockListParams.stockList, nullptr);
  EXPECT_EQ(CFArrayGetCount(gPrinterStockListParams.stockList), static_cast<CFIndex>(std::size(kExpected)));
  gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
}

}  // namespace
