// The job stock's size with booklet layout and the forced new paper size
// both at work: what the job stock's "Size" holds after each panel's write,
// the job's own size kept aside and given back, whichever panel writes
// last; and the Advanced panel's "BookletForceNewSize" beside a booklet.
#include "advanced_fixture.h"

#include <string>
#include <vector>

#include "stock/Stock.h"

namespace {

using namespace advancedtest;

// One write of a panel.
struct Write {
  enum Kind {
    PaperOutput,  // the Paper/Output panel: the job stock from its own stock, then the booklet's part
    Booklet,      // the Booklet/Watermark panel: the booklet's part without an own stock
    Forced        // the Advanced panel's forced size
  } kind;
  bool bookletOn = false;
  SInt32 size = kUnset;  // the booklet's sheet, or the forced size (0 off)
  SInt32 width = kUnset, length = kUnset;
};

struct SizeCase {
  const char* name;
  Numbers ownStock;  // the job's own stock, as the Paper/Output panel writes it
  std::vector<Write> writes;
  SInt32 size, width, length;  // the job stock's size keys at the end
  SInt32 ownSize;              // the record's own size (kMissing: no record)
  SInt32 forcedSize;           // the record's forced size (kMissing: none)
};

const SizeCase kSizeCases[] = {
    {"TheForcedSizeSurvivesAPaperOutputWrite", {{"Size", 204}}, {{Write::Forced, false, 5}, {Write::PaperOutput}}, 5, kMissing, kMissing, 204, 5},
    {"ForcedOffGivesTheOwnSizeBack",
     {{"Size", 204}},
     {{Write::Forced, false, 5}, {Write::Forced, false, 0}},
     204, kMissing, kMissing, kMissing, kMissing},
    {"TheBookletsSheetWinsWhileBookletIsOn",
     {{"Size", 204}},
     {{Write::PaperOutput, true, 4}, {Write::Forced, false, 5}, {Write::PaperOutput, true, 4}},
     4, kMissing, kMissing, 204, 5},
    {"BookletOffHandsTheSizeToTheForcedSize",
     {{"Size", 204}},
     {{Write::PaperOutput, true, 4}, {Write::Forced, false, 5}, {Write::PaperOutput, false}},
     5, kMissing, kMissing, 204, 5},
    {"ABookletWithoutASheetTakesTheForcedSize",
     {{"Size", 204}},
     {{Write::Forced, false, 5}, {Write::PaperOutput, true, kUnset}},
     5, kMissing, kMissing, 204, 5},
    {"ABookletWithoutASheetOrForcedSizeLeavesTheSizeToThePrinter",
     {{"Size", 204}},
     {{Write::PaperOutput, true, kUnset}, {Write::Forced, false, 0}},
     kMissing, kMissing, kMissing, 204, kMissing},
    {"ForcedCustomThroughABookletAndBack",
     {{"Size", 204}},
     {{Write::Forced, false, 75, 21000, 29700}, {Write::Booklet, true, 4}, {Write::Booklet, false}},
     75, 21000, 29700, 204, 75},
    {"EverythingOffGivesTheOwnSizeBackWithoutAnOwnStock",
     {{"Size", 204}},
     {{Write::Forced, false, 75, 21000, 29700}, {Write::Booklet, true, 4}, {Write::Booklet, false},
      {Write::Forced, false, 0}},
     204, kMissing, kMissing, kMissing, kMissing},
    {"BookletOffWithoutAnOwnStockGivesTheOwnSizeBack",
     {{"Size", 204}},
     {{Write::Booklet, true, 4}, {Write::Booklet, false}},
     204, kMissing, kMissing, kMissing, kMissing},
    {"AnOwnCustomSizeSurvivesAForcedSize",
     {{"Size", 75}, {"Width", 10000}, {"Length", 20000}},
     {{Write::Forced, false, 4}},
     4, kMissing, kMissing, 75, 4},
    {"AnOwnCustomSizeComesBack",
     {{"Size", 75}, {"Width", 10000}, {"Length", 20000}},
     {{Write::Forced, false, 4}, {Write::Forced, false, 0}},
     75, 10000, 20000, kMissing, kMissing},
};

class JobStockSizeTest : public AdvancedTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  void apply(const Write& w, const Numbers& own) {
    Stock stock;
    Owned<CFMutableDictionaryRef> ownDictionary(numberDictionary(own));
    stock.fromTicket(ownDictionary);
    ASSERT_EQ(PMTicketSetCFBoolean(ticket_, CFSTR("test"), kBookletLayoutKey,
                                   w.kind == Write::Forced ? (bookletOn_ ? kCFBooleanTrue : kCFBooleanFalse)
                                                           : (w.bookletOn ? kCFBooleanTrue : kCFBooleanFalse),
                                   false),
              noErr);
    Boolean forced = false;
    switch (w.kind) {
      case Write::PaperOutput:
        setJobStock(own);
        setJobStockType();
        ASSERT_EQ(WriteBookletJobStockSize(ticket_, w.bookletOn, w.size, &stock, &forced), noErr);
        break;
      case Write::Booklet:
        ASSERT_EQ(WriteBookletJobStockSize(ticket_, w.bookletOn, w.size, nullptr, &forced), noErr);
        break;
      case Write::Forced:
        ASSERT_EQ(WriteForcedJobStockSize(ticket_, w.size, w.width, w.length), noErr);
        return;
    }
    bookletOn_ = w.bookletOn;
    EXPECT_EQ(forced, w.bookletOn && w.size != kUnset);
    ASSERT_EQ(PMTicketSetCFBoolean(ticket_, CFSTR("test"), kBookletForceNewSizeKey,
                                   forced ? kCFBooleanTrue : kCFBooleanFalse, false),
              noErr);
  }
  // A key the size owner must never touch.
  void setJobStockType() {
    Owned<CFMutableDictionaryRef> stock(CFDictionaryCreateMutableCopy(nullptr, 0, dictionary(kJobLevelStockKey)));
    SInt32 type = 13;
    CFDictionarySetNumber(stock, CFSTR("Type"), &type, kCFNumberSInt32Type);
    setDictionary(kJobLevelStockKey, stock);
  }
  bool bookletOn_ = false;
};

TEST_P(JobStockSizeTest, TheJobStocksSizeAfterEachWrite) {
  const SizeCase& c = GetParam();
  setJobStock(c.ownStock);
  setJobStockType();
  for (const Write& w : c.writes) apply(w, c.ownStock);
  EXPECT_EQ(stockNumber("Size"), c.size);
  EXPECT_EQ(stockNumber("Width"), c.width);
  EXPECT_EQ(stockNumber("Length"), c.length);
  EXPECT_EQ(stockNumber("Type"), 13);
  EXPECT_EQ(ownNumber("Size"), c.ownSize);
  SInt32 forced = kMissing, width = kMissing, length = kMissing;
  ReadForcedJobStockSize(ticket_, &forced, &width, &length);
  EXPECT_EQ(forced, c.forcedSize);
  // A panel reading the ticket sees the job's own size.
  Stock stock;
  stock.fromTicket(dictionary(kJobLevelStockKey));
  ApplyJobStockOwnSize(ticket_, &stock);
  Owned<CFMutableDictionaryRef> own(numberDictionary(c.ownStock));
  Stock expected;
  expected.fromTicket(own);
  EXPECT_EQ(stock.size(), expected.size());
  EXPECT_EQ(stock.width(), expected.width());
  EXPECT_EQ(stock.length(), expected.length());
}

INSTANTIATE_TEST_SUITE_P(Writes, JobStockSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The Advanced panel beside a booklet --------------------------------------

TEST_F(AdvancedTest, OffKeepsTheBookletsSheetAndClearsOnlyALeftoverFlag) {
  setJobStock({{"Size", 4}});
  ASSERT_EQ(PMTicketSetCFBoolean(ticket_, CFSTR("test"), kBookletLayoutKey, kCFBooleanTrue, false), noErr);
  ASSERT_EQ(PMTicketSetCFBoolean(ticket_, CFSTR("test"), kBookletForceNewSizeKey, kCFBooleanTrue, false), noErr);
  start();
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(boolean(kBookletForceNewSizeKey), 1);  // the booklet's sheet size stays forced
  EXPECT_EQ(stockNumber("Size"), 4);
  // Booklet layout off with the flag left over: Off says false.
  ASSERT_EQ(PMTicketSetCFBoolean(ticket_, CFSTR("test"), kBookletLayoutKey, kCFBooleanFalse, false), noErr);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(boolean(kBookletForceNewSizeKey), 0);
}

}  // namespace
