// The converters from a printer's media keywords to stock codes, and the
// size rule, as tables of cases.
#include <gtest/gtest.h>

#include "services/SettingMap.h"
#include "stock/PrinterStockFetch.h"
#include "stock/StockMaps.h"

namespace {

// Plays two parts in the tables: as a result it means the keyword gives no code, and as an order
// count it means the printer sent none.
constexpr SInt32 kUnset = kSettingMapUnsetValue;

// NULL for nullptr, else a CFString kept for the test's life.
CFStringRef str(const char* text) {
  // A null keyword passes through as null, so a table row can stand for a printer that left the
  // attribute out. The caller owns each string made here and has to release it.
  return text ? CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8) : nullptr;
}

struct TypeCase {
  const char* type;
  const char* prePrinted;
  const char* recycled;
  SInt32 orderCount;
  SInt32 expected;
};

// The media type is tried first, then pre-printed, then recycled, and the order count decides what
// is left. With "cardstock", which has no row of its own, "letter-head" gives 14, "standard"
// recycled gives 10, and otherwise a count of 5 gives 6 and no count gives 7.
TEST(PrinterStockConvert, TypeRuleFirstMatchWins) {
  // A type with its own code ignores the order count: "pre-cut-tabs" with 5 is still 4. Case does
  // not matter, and "none" counts as absent for both pre-printed and recycled.
  const TypeCase cases[] = {
      {"stationery", nullptr, nullptr, kUnset, 1},
      {"TRANSPARENCY", nullptr, nullptr, kUnset, 2},
      {"tab-stock", nullptr, nullptr, kUnset, 24},
      {"pre-cut-tabs", nullptr, nullptr, 5, 4},
      {"full-cut-tabs", nullptr, nullptr, kUnset, 5},
      {"labels", nullptr, nullptr, kUnset, 9},
      {"envelope", nullptr, nullptr, kUnset, 8},
      {"other", nullptr, nullptr, kUnset, 22},
      {"bond", nullptr, nullptr, kUnset, 13},
      {"custom1", nullptr, nullptr, kUnset, 15},
      {"Custom7", nullptr, nullptr, kUnset, 21},
      // The media-type table is looked at before pre-printed and recycled.
      {"stationery", "pre-printed", "standard", kUnset, 1},
      {"cardstock", "pre-printed", "standard", kUnset, 3},
      {"cardstock", "letter-head", nullptr, kUnset, 14},
      {"cardstock", nullptr, "standard", kUnset, 10},
      {"cardstock", "none", "STANDARD", kUnset, 10},
      {"cardstock", nullptr, "none", kUnset, 7},
      {"cardstock", nullptr, "none", 5, 6},
      {nullptr, nullptr, nullptr, kUnset, 7},
      {nullptr, nullptr, nullptr, 3, 6},
  };
  for (const TypeCase& c : cases) {
    CFStringRef type = str(c.type), pre = str(c.prePrinted), rec = str(c.recycled);
    EXPECT_EQ(convertJOTICTypeToIndex(type, pre, rec, c.orderCount), c.expected)
        << (c.type ? c.type : "(none)") << " / " << (c.prePrinted ? c.prePrinted : "(none)") << " / "
        << (c.recycled ? c.recycled : "(none)") << " / " << c.orderCount;
    // Absent keywords are null here, and CFRelease must not be given null.
    for (CFStringRef s : {type, pre, rec})
      if (s) CFRelease(s);
  }
}

TEST(PrinterStockConvert, ColourTableAndCustomColours) {
  // The custom colours run on from 14, so custom1 is 15 and custom7 is 21. A keyword outside the
  // table, such as "mauve" or "custom8", becomes 10 and not unset.
  const std::pair<const char*, SInt32> cases[] = {
      {"white", 1},   {"Blue", 2},       {"yellow", 3}, {"green", 4},  {"pink", 5},     {"no-color", 6},
      {"buff", 7},    {"goldenrod", 8},  {"red", 9},    {"ivory", 11}, {"GRAY", 12},    {"orange", 13},
      {"other", 14},  {"custom1", 15},   {"custom4", 18}, {"custom7", 21}, {"mauve", 10}, {"custom8", 10},
  };
  for (const auto& [keyword, code] : cases) {
    CFStringRef s = str(keyword);
    EXPECT_EQ(convertJOTICColorToIndex(s), code) << keyword;
    CFRelease(s);
  }
  // A missing colour stays unset, which keeps it apart from an unknown one.
  EXPECT_EQ(convertJOTICColorToIndex(nullptr), kUnset);
}

TEST(PrinterStockConvert, CoatingOfEachSideAndTheirCombination) {
  // An unknown coating and "none" both give unset, so this result alone cannot tell whether a side
  // is coated.
  const std::pair<const char*, SInt32> types[] = {{"glossy", 1}, {"High-Gloss", 2}, {"semi-gloss", 3},
                                                  {"satin", 4},  {"matte", 5},      {"pearl", kUnset},
                                                  {"none", kUnset}};
  for (const auto& [keyword, code] : types) {
    CFStringRef s = str(keyword);
    EXPECT_EQ(convertJOTICCoatingTypeToIndex(s), code) << keyword;
    CFRelease(s);
  }

  struct Case {
    const char* front;
    const char* back;
    SInt32 sides;
    SInt32 coating;
  };
  // Sides are 1 for none, 2 for one and 3 for both, and the front's coating wins: glossy over
  // matte gives 3 and 1. "pearl" counts as a coated side although it has no type code. One "none"
  // beside a missing side leaves the sides unset, since nothing is known of the other side.
  const Case cases[] = {
      {"none", "NONE", 1, kUnset},
      {"glossy", "matte", 3, 1},
      {"satin", "satin", 3, 4},
      {"glossy", "none", 2, 1},
      {"matte", nullptr, 2, 5},
      {"none", "semi-gloss", 2, 3},
      {nullptr, "high-gloss", 2, 2},
      {"pearl", nullptr, 2, kUnset},
      {"none", nullptr, kUnset, kUnset},
      {nullptr, "none", kUnset, kUnset},
      {nullptr, nullptr, kUnset, kUnset},
  };
  for (const Case& c : cases) {
    CFStringRef front = str(c.front), back = str(c.back);
    SInt32 sides = 0, coating = 0;
    convertJOTICSidesCoatedAndCoatingType(front, back, &sides, &coating);
    EXPECT_EQ(sides, c.sides) << (c.front ? c.front : "(none)") << " / " << (c.back ? c.back : "(none)");
    EXPECT_EQ(coating, c.coating) << (c.front ? c.front : "(none)") << " / " << (c.back ? c.back : "(none)");
    if (front) CFRelease(front);
    if (back) CFRelease(back);
  }
}

TEST(PrinterStockConvert, HoleCount) {
  // No holes is 1 and two to four holes are 2. Every other count tried here, negative included, is
  // unset.
  const std::pair<SInt32, SInt32> cases[] = {{0, 1}, {1, kUnset}, {2, 2}, {3, 2}, {4, 2}, {5, kUnset}, {-1, kUnset}};
  for (const auto& [holes, punched] : cases) EXPECT_EQ(convertJOTICHoleCountToPunched(holes), punched) << holes;
}

TEST(PrinterStockConvert, SizeRuleExactOrWithinFivePoints) {
  struct Case {
    SInt32 x, y;
    SInt32 expected;
  };
  // Dimensions are in hundredths of a millimetre, so points are the value / 2540 * 72: 21590 gives
  // 612. A width of 21760 is 4.8 points over and fits, while 21770 is 5.1 over and does not.
  const Case cases[] = {
      {21600, 27900, 204},  // Letter, the table's own dimensions
      {21590, 27940, 204},  // 8.5 x 11 in. through the tolerance
      {21000, 29700, StockSizeCodeForExactDimensions(21000, 29700)},  // A4
      // Points are measured against the table's own (612 x 792 for
      // Letter): 21760 is 616.8 points wide and still fits.
      {21760, 27940, 204},
      {12345, 45678, kUnset},
  };
  for (const Case& c : cases) EXPECT_EQ(StockSizeCodeForDimensions(c.x, c.y), c.expected) << c.x << " x " << c.y;
  EXPECT_NE(StockSizeCodeForDimensions(21770, 27940), 204);  // 617.1 points
  // Guards the A4 row above: if the exact lookup found nothing, both sides of that comparison
  // could be unset and still agree.
  EXPECT_NE(StockSizeCodeForExactDimensions(21000, 29700), kUnset);
}

}  // namespace
