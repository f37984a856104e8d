// The stock summary per stock and JobContext, with the shipped
// "Localizable" table and the sample printer's PPD for the printer's own
// media-type names; and its display in a summary view.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/print.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "stock/StockFixtures.h"
#include "stock/StockMenuFixtures.h"
#include "stock/StockSummary.h"

namespace {

using namespace stocktest;

// The sample printer is the current printer for the whole suite.
class StockSummaryEnvironment : public ::testing::Environment {
 public:
  // The session goes into the global before PPDGetCurrent is asked, because that call takes no
  // session argument. The non-null check makes a PPD that fails to load show up here, not as wrong
  // media-type names in the rows.
  void SetUp() override {
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Orvel Sample"), ORVEL_SAMPLE_PPD, "lpd://127.0.0.1/orvel",
                                              &session_),
              noErr);
    gCurrentPrintSession = session_;
    ASSERT_NE(PPDGetCurrent(), nullptr);
  }
  // Undoes SetUp backwards: the PPD closes while its session is still held, and the global is
  // cleared before the release so that it never points at a released session.
  void TearDown() override {
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    PMRelease(session_);
  }

 private:
  PMPrintSession session_ = nullptr;
};
// Googletest takes ownership and deletes the environment, so nothing here may. Registration
// happens during static initialization, but SetUp waits until the tests are run.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StockSummaryEnvironment);

// A null result becomes "<null>", so a row that expects "" passes only for a real but empty
// string.
std::string summary(Stock* stock, JobContext context) {
  CFStringRef text = GenerateStockSummary(productBundle(), context, stock, CFSTR(" | "));
  std::string result = text ? testsupport::utf8(text) : "<null>";
  if (text) CFRelease(text);
  return result;
}

struct Row {
  const char* name;
  // Must hold a callable, since an empty std::function throws when the test calls it; rows without
  // changes pass none.
  std::function<void(Stock&)> make;  // applied to the context's default stock
  JobContext context;
  const char* lines;   // joined by " | "
  // Differs from lines in more than the separator: when lines is "", the view still shows a
  // fallback, "Use Job Setting" for context 2 and "Printer Default" for context 0.
  const char* shown;   // what a summary view shows
};
// Googletest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class StockSummaryTest : public ::testing::TestWithParam<Row> {};

TEST_P(StockSummaryTest, LinesAndView) {
  const Row& row = GetParam();
  Stock stock;
  // Defaults come first so that a row states only its differences; the other way round they could
  // overwrite what make has set.
  DefaultStock(&stock, row.context);
  row.make(stock);
  EXPECT_EQ(summary(&stock, row.context), row.lines);

  StockButtonWindow w(&stock, row.context);
  EXPECT_EQ(ShowStockSummary(productBundle(), w.summary, &stock, row.context), noErr);
  EXPECT_EQ(summaryText(w.summary), row.shown);
}

void none(Stock&) {}

// Where the source decides the summary, the other attributes drop out: sources 10 and 3 both come
// with color 2, yet no color line is expected.
const Row kRows[] = {
    {"DefaultJobStock", none, 0,
     "Paper Color: Printer Default | Paper Type: Printer Default | Paper Weight: Printer Default",
     "Paper Color: Printer Default\nPaper Type: Printer Default\nPaper Weight: Printer Default"},
    {"DefaultCoverStock", none, 2, "", "Use Job Setting"},
    {"JobStockShowsNoSize", [](Stock& s) { s.setSize(204); s.setColor(2); }, 0,
     "Paper Color: Blue | Paper Type: Printer Default | Paper Weight: Printer Default",
     "Paper Color: Blue\nPaper Type: Printer Default\nPaper Weight: Printer Default"},
    {"CoverWithEveryLine",
     [](Stock& s) {
       // Size 4 gives "A4 (210 x 297 mm)", color 10 shows its custom name "Sand", type 6 joins its
       // custom name and the modulus as "Sets (5)", and weight 80 gives "80 gsm".
       s.setSize(4);
       s.setColor(10);
       s.setCustomColor(CFSTR("Sand"));
       s.setType(6);
       s.setCustomType(CFSTR("Sets"));
       s.setModulus(5);
       s.setWeight(80);
     },
     2, "Paper Size: A4 (210 x 297 mm) | Paper Color: Sand | Paper Type: Sets (5) | Paper Weight: 80 gsm",
     "Paper Size: A4 (210 x 297 mm)\nPaper Color: Sand\nPaper Type: Sets (5)\nPaper Weight: 80 gsm"},
    {"CustomSizeAndListedWeight", [](Stock& s) { s.setWidth(10000); s.setLength(20000); s.setWeight(150); }, 3,
     "Paper Size: Custom | Paper Weight: 150 gsm", "Paper Size: Custom\nPaper Weight: 150 gsm"},
    {"Transparency", [](Stock& s) { s.setType(2); }, 4, "Paper Color: Clear | Paper Type: Transparency",
     "Paper Color: Clear\nPaper Type: Transparency"},
    {"PreCutTab", [](Stock& s) { s.setType(4); s.setModulus(3); }, 2, "Paper Type: Pre-Cut Tab (3)",
     "Paper Type: Pre-Cut Tab (3)"},
    {"CustomType", [](Stock& s) { s.setType(7); s.setCustomType(CFSTR("Dividers")); }, 2, "Paper Type: Dividers",
     "Paper Type: Dividers"},
    {"PrinterTabStockFromThePPD", [](Stock& s) { s.setType(24); s.setModulus(5); }, 2, "Paper Type: Tab Stock (5)",
     "Paper Type: Tab Stock (5)"},
    {"PrinterTabStockThePPDLacks", [](Stock& s) { s.setType(33); s.setModulus(8); }, 2,
     "Paper Type: HeavyTabStock (8)", "Paper Type: HeavyTabStock (8)"},
    {"NameAndAttributes", [](Stock& s) { s.setCustomName(CFSTR("Bond")); s.setColor(2); }, 2,
     "Named Paper: Bond | Paper Color: Blue", "Named Paper: Bond\nPaper Color: Blue"},
    {"NameOnly",
     [](Stock& s) {
       s.setCustomName(CFSTR("Bond"));
       // Suppresses the attribute lines: color 2 is set below but not expected, while
       // NameAndAttributes, without this flag, expects both the name and "Blue".
       s.setCustomNameOnly(true);
       s.setColor(2);
     },
     0, "Named Paper: Bond", "Named Paper: Bond"},
    {"FromTheInserter", [](Stock& s) { s.setSource(10); s.setColor(2); }, 2, "- Post-Print Inserter",
     "- Post-Print Inserter"},
    {"OtherSourceHasNoLines", [](Stock& s) { s.setSource(3); s.setColor(2); }, 0, "", "Printer Default"},
};

// The row's name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Stocks, StockSummaryTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A null bundle or view is an error, but a null stock is a valid request to clear the view.
TEST(StockSummaryViewTest, MissingPieces) {
  Stock stock;
  StockButtonWindow w(&stock, 0);
  EXPECT_EQ(ShowStockSummary(nullptr, w.summary, &stock, 0), paramErr);
  EXPECT_EQ(ShowStockSummary(productBundle(), nullptr, &stock, 0), paramErr);
  // Fills the view first; otherwise the empty text checked after the null stock would prove
  // nothing.
  ASSERT_EQ(ShowStockSummary(productBundle(), w.summary, &stock, 0), noErr);
  ASSERT_NE(summaryText(w.summary), "");
  // No stock: the view empties.
  EXPECT_EQ(ShowStockSummary(productBundle(), w.summary, nullptr, 0), noErr);
  EXPECT_EQ(summaryText(w.summary), "");
  // With no status to return, the generator reports a missing stock or bundle as null, not as an
  // empty string.
  EXPECT_EQ(GenerateStockSummary(productBundle(), 0, nullptr, CFSTR("\n")), nullptr);
  EXPECT_EQ(GenerateStockSummary(nullptr, 0, &stock, CFSTR("\n")), nullptr);
}

}  // namespace
