// The stock's value tables and the paper-size look-ups, with the first-match
// results that stored tickets rely on where size rows share codes,
// dimensions or keys.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "stock/StockFixtures.h"
#include "stock/StockMaps.h"

namespace {

using stocktest::kUnset;
using testsupport::utf8;

// Counts the rows before the terminator, which is the first row with a null key. A table without
// one would be read past its end.
int rowCount(const _PaperSizeSettingMap* map) {
  int n = 0;
  while (map[n].key) ++n;
  return n;
}

TEST(StockSizeMap, RunsFromThePrinterDefaultToCustom) {
  // Rows 0 to 76 hold data and row 77 is the terminator. The check is fatal because the fixed
  // indexes below rely on that count.
  ASSERT_EQ(rowCount(CompleteStockSizeMap), 77);
  const _PaperSizeSettingMap& first = CompleteStockSizeMap[0];
  EXPECT_EQ(utf8(first.key), "PrinterDefault");
  EXPECT_EQ(std::vector<SInt32>({first.value, first.widthMM, first.lengthMM, first.widthPt, first.lengthPt}),
            std::vector<SInt32>(5, kUnset));
  const _PaperSizeSettingMap& last = CompleteStockSizeMap[76];
  EXPECT_EQ(utf8(last.key), "Custom");
  // Unlike the printer default, the custom row holds zeros for its dimensions, and the "NearZero"
  // and "Zero" look-ups further down depend on that.
  EXPECT_EQ(std::vector<SInt32>({last.value, last.widthMM, last.lengthMM, last.widthPt, last.lengthPt}),
            std::vector<SInt32>({kStockSizeCustom, 0, 0, 0, 0}));
  EXPECT_EQ(CompleteStockSizeMap[77].value, 0) << "the terminator";
}

// The rows whose points do not match their millimetres (by more than 2
// points) are kept as they stand; these are all of them, so a slip in a row
// shows up here.
TEST(StockSizeMap, OnlyTheKnownRowsDisagreeWithThemselves) {
  std::set<SInt32> disagreeing;
  // The walk skips the printer default, whose dimensions are unset, and ends at the custom row's
  // code, not at the null key, so the table has to keep a custom row.
  for (const _PaperSizeSettingMap* row = CompleteStockSizeMap + 1; row->value != kStockSizeCustom; ++row) {
    // Despite their names, widthMM and lengthMM count hundredths of a millimetre: Letter's 21600
    // is 216 mm, and 216 / 25.4 * 72 gives about 612.3 points.
    double widthPt = row->widthMM / 100.0 / 25.4 * 72.0;
    double lengthPt = row->lengthMM / 100.0 / 25.4 * 72.0;
    // Rounding to a whole millimetre shifts a side by up to 0.5 mm, about 1.4 points, which the
    // limit of 2 lets through. Government letter's 267 mm gives about 757 points against 800 and
    // is caught.
    if (std::fabs(widthPt - row->widthPt) > 2 || std::fabs(lengthPt - row->lengthPt) > 2) {
      disagreeing.insert(row->value);
    }
  }
  // Government letter (800 pt long), 8.5 x 13.5 twice (972 pt), 225 x 297
  // (223 mm wide) and No. 9 envelope (297 pt wide).
  EXPECT_EQ(disagreeing, std::set<SInt32>({83, 79, 203, 78, 77}));
}

TEST(StockSizeMap, SharedKeysStayApart) {
  // A vector keeps the row order, so this also pins that 59 comes before 43. Both rows show the
  // same key, and only the code tells them apart.
  std::vector<SInt32> postcards;
  for (const _PaperSizeSettingMap* row = CompleteStockSizeMap; row->key; ++row) {
    if (utf8(row->key) == "Postcard (4 x 6\")") postcards.push_back(row->value);
  }
  EXPECT_EQ(postcards, std::vector<SInt32>({59, 43}));
}

struct CodeCase {
  SInt32 code;
  const char* key;  // NULL: no row
  SInt32 widthMM, lengthMM;
};
class StockSizeByCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(StockSizeByCode, FindsTheFirstRowOfTheCode) {
  const CodeCase& c = GetParam();
  const _PaperSizeSettingMap* row = StockSizeRowForCode(c.code);
  // A case without a key expects no row at all, so its dimensions are placeholders that are not
  // compared.
  if (!c.key) {
    EXPECT_EQ(row, nullptr);
    return;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(utf8(row->key), c.key);
  EXPECT_EQ(row->value, c.code);
  EXPECT_EQ(row->widthMM, c.widthMM);
  EXPECT_EQ(row->lengthMM, c.lengthMM);
}

// The pairs 8 and 82, and 7 and 203, share dimensions but must each find their own row. Code 0 is
// also the terminator's value, so expecting no row for it proves that the search stops at the null
// key before comparing values.
INSTANTIATE_TEST_SUITE_P(
    Codes, StockSizeByCode,
    ::testing::Values(CodeCase{204, "LetterStockSize", 21600, 27900}, CodeCase{4, "A4StockSize", 21000, 29700},
                      CodeCase{59, "Postcard (4 x 6\")", 10200, 15200}, CodeCase{43, "Postcard (4 x 6\")", 11400, 15200},
                      CodeCase{8, "StockSize9x11", 22900, 27900}, CodeCase{82, "StockSizeTab9x11", 22900, 27900},
                      CodeCase{7, "StockSize223x297", 22300, 29700}, CodeCase{203, "StockSize225x297", 22300, 29700},
                      CodeCase{83, "StockSizeGovernmentLetter", 20300, 26700},
                      CodeCase{76, "5.5 x 7 Stock Size", 14000, 17800},
                      CodeCase{kUnset, "PrinterDefault", kUnset, kUnset}, CodeCase{kStockSizeCustom, "Custom", 0, 0},
                      CodeCase{1, nullptr, 0, 0}, CodeCase{0, nullptr, 0, 0}, CodeCase{999, nullptr, 0, 0}),
    [](const auto& info) {
      SInt32 code = info.param.code;
      // Test names may hold only letters, digits and underscores, so the unset code is spelled as
      // a word instead of being printed as a number.
      return code == kUnset ? std::string("Unset") : "Code" + std::to_string(code);
    });

struct DimensionCase {
  const char* name;
  SInt32 widthMM, lengthMM;
  // In both expected codes kUnset means that no row answers.
  SInt32 nearCode;   // StockSizeCodeForDimensions
  SInt32 exactCode;  // StockSizeCodeForExactDimensions
};
// googletest finds this by argument-dependent lookup and shows the case's name in failures instead
// of dumping its bytes.
void PrintTo(const DimensionCase& c, std::ostream* os) { *os << c.name; }

class StockSizeByDimensions : public ::testing::TestWithParam<DimensionCase> {};

TEST_P(StockSizeByDimensions, FindsTheFirstRowThatFits) {
  const DimensionCase& c = GetParam();
  // The same paper goes through both look-ups: 21000 by 29800 is still A4 for the tolerant one,
  // while the exact one finds nothing.
  EXPECT_EQ(StockSizeCodeForDimensions(c.widthMM, c.lengthMM), c.nearCode);
  EXPECT_EQ(StockSizeCodeForExactDimensions(c.widthMM, c.lengthMM), c.exactCode);
}

// The tolerant look-up has to accept a row by its millimetres or by its points. Government letter
// answers to its stored 267 mm, and also to 282 mm, which is about 799 points against the row's
// 800. Width and length are not swapped, so Letter on its side finds no row.
INSTANTIATE_TEST_SUITE_P(
    Papers, StockSizeByDimensions,
    ::testing::Values(
        DimensionCase{"Letter", 21600, 27900, 204, 204},
        DimensionCase{"LetterToTheHundredth", 21590, 27940, 204, kUnset},
        DimensionCase{"A4", 21000, 29700, 4, 4},
        DimensionCase{"A4OneMillimetreLonger", 21000, 29800, 4, kUnset},
        // Rows sharing dimensions: the first one answers.
        DimensionCase{"NineByElevenBeforeTab", 22900, 27900, 8, 8},
        DimensionCase{"EightAndAHalfByThirteen", 21600, 33000, 12, 12},
        DimensionCase{"EightAndAHalfByThirteenAndAHalf", 21600, 34000, 79, 79},
        DimensionCase{"Postcard114By152", 11400, 15200, 43, 43},
        DimensionCase{"Postcard102By152", 10200, 15200, 59, 59},
        DimensionCase{"TwoTwoThreeBeforeTwoTwoFive", 22300, 29700, 7, 7},
        // Rows whose points disagree with their millimetres.
        DimensionCase{"TwoTwoFiveByPoints", 22500, 29700, 203, kUnset},
        DimensionCase{"GovernmentLetterByMillimetres", 20300, 26700, 83, 83},
        DimensionCase{"GovernmentLetterByPoints", 20300, 28200, 83, kUnset},
        DimensionCase{"NumberNineEnvelopeByMillimetres", 9800, 22500, 77, 77},
        DimensionCase{"NumberNineEnvelopeByPoints", 10500, 22500, 77, kUnset},
        // The custom row has no dimensions: only papers near zero reach it.
        DimensionCase{"NearZero", 100, 100, kStockSizeCustom, kUnset},
        DimensionCase{"Zero", 0, 0, kStockSizeCustom, kUnset},
        DimensionCase{"NoRow", 50000, 50000, kUnset, kUnset},
        DimensionCase{"Rotated", 27900, 21600, kUnset, kUnset}),
    [](const auto& info) { return std::string(info.param.name); });

// Each table the stock menus and summaries read: its values in row order.
struct TableCase {
  const char* name;
  const _SettingMap* map;
  // Leaves out the terminator, which the test checks separately.
  std::vector<SInt32> values;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class StockTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(StockTables, HoldTheirValuesInMenuOrder) {
  const TableCase& c = GetParam();
  std::vector<SInt32> values;
  // Declared outside the loop because it must still index the terminator afterwards.
  int i = 0;
  for (; c.map[i].key; ++i) {
    values.push_back(c.map[i].value);
    // Rows of these tables carry neither a command nor a feature key; a row that gained one would
    // fail here.
    EXPECT_EQ(c.map[i].command, 0u);
    EXPECT_EQ(c.map[i].featureKey, nullptr);
  }
  EXPECT_EQ(values, c.values);
  EXPECT_EQ(c.map[i].value, 0) << "the terminator";
}

// The order is the menu's, not numeric: in "Type", 10 and 9 stand between 2 and 3. "Description"
// has a real row with value 0, the same value as its terminator, so a reader of these tables must
// stop at the null key and never at a zero value.
INSTANTIATE_TEST_SUITE_P(
    Maps, StockTables,
    ::testing::Values(
        TableCase{"Type", CompleteStockTypeMap, {kUnset, 1, 2, 10, 9, 3, 4, 5, 8, 6, 7, 52, 53, 54, 55, 56}},
        TableCase{"Color", CompleteStockColorMap, {kUnset, 1, 2, 3, 4, 5, 6, 11, 12, 7, 8, 9, 13, 10}},
        TableCase{"Punched", StockPunchedMap, {1, 2, kUnset}},
        TableCase{"SidesCoated", SidesCoatedMap, {kUnset, 1, 2, 3}},
        TableCase{"CoatingType", CoatingTypeMap, {1, 2, 3, 4, 5}},
        TableCase{"Finish", FinishMap, {kUnset, 1, 2, 3}},
        TableCase{"Finish1", FinishMap1, {kUnset, 1, 2, 4, 3}},
        TableCase{"Grain", GrainMap, {kUnset, 1, 2}},
        TableCase{"Description", StockDescriptionMap, {kUnset, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
