// The stock icon: its pictures per type, colour and punching, every one of
// them in the bundle's artwork, and icons drawn from that artwork into a
// window whose picture is saved for review.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsImpl.h"
#include "platform/robot.h"
#include "services/ImageImportManager.h"
#include "stock/StockFixtures.h"
#include "stock/StockIcon.h"
#include "stock/StockMenu.h"
#include "stock/StockMenuFixtures.h"

namespace {

using namespace stocktest;
namespace fs = std::filesystem;

// The same folder serves two checks: the table test looks up each picture name here on disk, and
// the drawing test has its artwork imported from here.
const std::string kResources = std::string(ORVEL_BUNDLE_DIR) + "/Contents/Resources";

// Turns the returned CFArray into strings that gtest can compare and print. A null array becomes
// the single entry "<null>", so a failure tells it apart from an array without pictures. The
// caller owns the array under the Copy rule, hence the release after the strings are taken out.
std::vector<std::string> names(const Stock& stock) {
  std::vector<std::string> result;
  CFArrayRef array = CopyStockIconPictureNames(&stock);
  if (!array) return {"<null>"};
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
    result.push_back(testsupport::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  CFRelease(array);
  return result;
}

// One stock and the pictures expected for it, the base first and then the overlays from bottom to
// top. A field holding kUnset is passed to the setters like any other value. Rows used only for
// drawing leave the pictures empty, since stockOf never reads them.
struct Row {
  SInt32 type;
  SInt32 color;
  SInt32 punched;
  std::vector<std::string> pictures;
};
// gtest finds this by argument-dependent lookup and prints it for a failing parameter, in place of
// a dump of the bytes of the Row.
void PrintTo(const Row& row, std::ostream* os) {
  *os << "type " << numberText(row.type) << " colour " << numberText(row.color) << " punched "
      << numberText(row.punched);
}

Stock stockOf(const Row& row) {
  Stock stock;
  stock.setType(row.type);
  stock.setColor(row.color);  // after the type, so a transparency may be given a colour
  stock.setPunched(row.punched);
  return stock;
}

class StockIconNamesTest : public ::testing::TestWithParam<Row> {};

TEST_P(StockIconNamesTest, BaseAndOverlaysInDrawingOrder) {
  const Row& row = GetParam();
  const Stock stock = stockOf(row);
  const std::vector<std::string> pictures = names(stock);
  EXPECT_EQ(pictures, row.pictures);
  // Comparing with the table alone would let a name misspelt in both places pass. Looking for each
  // returned name in the bundle catches that as well.
  for (const std::string& picture : pictures)
    EXPECT_TRUE(fs::exists(kResources + "/" + picture)) << picture << " is not in the bundle";
}

// Must stay above kRows: both are initialised at run time, in the order they are written, and the
// rows concatenate this prefix.
const std::string P = "Paper_Overlay-";

// The rows cover what the type alone does not decide. Type 2 with colour 6 is one clear picture,
// but with colour 1 it is white plus a gloss overlay. Punched 2 adds an overlay, with a special
// one for the envelope, type 8, while punched 1 adds none. Type 11 gets the holes with punched
// unset. Order counts too: type 10 has its holes above Recycled, type 26 has them below
// HeavyweightReloaded.
const Row kRows[] = {
    {kUnset, kUnset, kUnset, {"Paper_Plain-White.gif"}},
    {1, 10, 1, {"Paper_Plain-White.gif"}},
    {2, 6, kUnset, {"Paper_Plain-Clear.gif"}},
    {2, 1, kUnset, {"Paper_Plain-White.gif", P + "LightweightGloss.gif"}},
    {8, 8, kUnset, {"Paper_Envelope-Goldenrod.gif"}},
    {8, 2, 2, {"Paper_Envelope-Blue.gif", P + "HolePunchedEnvelope.gif"}},
    {5, 5, 1, {"Paper_FullCutTab-Pink.gif"}},
    {4, 7, kUnset, {"Paper_Pre-CutTab-Buff.gif"}},
    {24, 3, kUnset, {"Paper_Pre-CutTab-Yellow.gif"}},
    {33, 4, kUnset, {"Paper_Pre-CutTab-Green.gif"}},
    {10, 4, 2, {"Paper_Plain-Green.gif", P + "Recycled.gif", P + "HolePunched.gif"}},
    {9, 11, kUnset, {"Paper_Plain-Ivory.gif", P + "Labels.gif"}},
    {25, 1, kUnset, {"Paper_Plain-White.gif", P + "Labels.gif", P + "LablesHeavyweight.gif"}},
    {39, 1, kUnset, {"Paper_Plain-White.gif", P + "LablesHeavyweight.gif"}},
    {11, 12, kUnset, {"Paper_Plain-Gray.gif", P + "HolePunched.gif"}},
    {3, 12, kUnset, {"Paper_Plain-Gray.gif", P + "Pre-Printed.gif"}},
    {6, 13, kUnset, {"Paper_Plain-Orange.gif", P + "OrderedStock.gif"}},
    {12, 9, kUnset, {"Paper_Plain-Red.gif", P + "Heavyweight.gif"}},
    {27, 1, kUnset, {"Paper_Plain-White.gif", P + "Heavyweight.gif"}},
    {35, 1, kUnset, {"Paper_Plain-White.gif", P + "Heavyweight.gif"}},
    {14, 1, kUnset, {"Paper_Plain-White.gif", P + "Letterhead.gif"}},
    {15, 1, kUnset, {"Paper_Plain-White.gif", P + "Custom1.gif"}},
    {21, 1, kUnset, {"Paper_Plain-White.gif", P + "Custom7.gif"}},
    {22, 1, kUnset, {"Paper_Plain-White.gif", P + "Other.gif"}},
    {26, 9, 2, {"Paper_Reloaded-Red.gif", P + "HolePunched.gif", P + "HeavyweightReloaded.gif"}},
    {28, 1, kUnset, {"Paper_Reloaded-White.gif", P + "HeavyweightReloaded.gif"}},
    {36, 1, kUnset, {"Paper_Reloaded-White.gif", P + "HeavyweightReloaded.gif"}},
    {29, 1, kUnset, {"Paper_Plain-White.gif", P + "LightweightGloss.gif"}},
    {30, 1, kUnset, {"Paper_Reloaded-White.gif", P + "LightweightGlossReloaded.gif"}},
    {31, 1, kUnset, {"Paper_Plain-White.gif", P + "HeavyweightGloss.gif"}},
    {37, 1, kUnset, {"Paper_Plain-White.gif", P + "HeavyweightGloss.gif"}},
    {32, 1, kUnset, {"Paper_Reloaded-White.gif", P + "HeavyweightGlossReloaded.gif"}},
    {38, 2, kUnset, {"Paper_Reloaded-Blue.gif", P + "HeavyweightGlossReloaded.gif"}},
    {40, 1, kUnset, {"Paper_Plain-White.gif", P + "RoughSurface.gif"}},
    {45, 1, kUnset, {"Paper_Plain-White.gif", P + "Archival.gif", P + "Heavyweight.gif"}},
    {55, 1, 2, {"Paper_Plain-White.gif", P + "HolePunched.gif"}},
};

INSTANTIATE_TEST_SUITE_P(Stocks, StockIconNamesTest, ::testing::ValuesIn(kRows));

TEST(StockIconTest, NoStockNoPictures) { EXPECT_EQ(CopyStockIconPictureNames(nullptr), nullptr); }

// Pixels are stored row by row, so (x, y) is at y * width + x. The vector's at() checks only that
// final index: an x past the width would read from the next row without an error.
uint32_t at(const graphics::Pixels& p, int x, int y) { return p.argb.at(size_t(y) * p.width + size_t(x)); }

// How many pixels of the rectangle are near the colour.
int countNear(const graphics::Pixels& p, const Rect& r, int red, int green, int blue) {
  // The rectangle is half open, so right and bottom are not counted. A pixel is near when its
  // squared distance in red, green and blue is below 144: differences of 7, 7 and 6 give 134 and
  // count, 7, 7 and 7 give 147 and do not. Alpha is ignored.
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t c = at(p, x, y);
      const int dr = int((c >> 16) & 0xFF) - red, dg = int((c >> 8) & 0xFF) - green, db = int(c & 0xFF) - blue;
      if (dr * dr + dg * dg + db * db < 12 * 12) ++count;
    }
  return count;
}

// A row of icons, each drawn by its own handler record as an owner without
// a stock button sets it up; the last has no stock and stays blank.
TEST(StockIconTest, IconsDrawnFromTheBundlesArtwork) {
  // The zeroed record together with the size less one keeps the path terminated, as strncpy adds
  // no terminator when it fills its limit.
  FSRef folder{};
  std::strncpy(folder.path, kResources.c_str(), sizeof folder.path - 1);
  auto artwork = std::make_unique<ImageImportManager>(folder);
  ASSERT_GT(ImageImportManager::indexedCount(), 0u);

  // The colour checks below address the icons by position: index 1 is the goldenrod envelope and
  // index 2 the blue, punched one. Moving rows means changing those checks.
  const Row shown[] = {{kUnset, kUnset, kUnset, {}}, {8, 8, kUnset, {}}, {8, 2, 2, {}},  {2, 6, kUnset, {}},
                       {10, 4, 2, {}},               {4, 7, kUnset, {}}, {26, 9, 2, {}}, {25, 11, kUnset, {}}};
  constexpr int kCount = sizeof shown / sizeof shown[0] + 1;
  constexpr SInt16 kSide = 64, kGap = 8;
  // A Rect is written top, left, bottom, right. With nine icons of 64 and gaps of 8 the content is
  // 80 high and 9 * 72 + 8 = 656 wide.
  Rect content{100, 100, 100 + kSide + 2 * kGap, static_cast<SInt16>(100 + kCount * (kSide + kGap) + kGap)};
  WindowRef window = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window), noErr);
  std::vector<Stock> stocks;
  // All stocks are added before the loop below takes their addresses, because a later push_back
  // could move them and leave the records pointing at freed memory.
  for (const Row& row : shown) stocks.push_back(stockOf(row));
  // Sized once and never grown, so each record is finalised at the same address it was initialised
  // with.
  std::vector<_StockMenuCommandEventHandlerData> records(kCount);
  std::vector<Rect> bounds(kCount);
  for (int i = 0; i < kCount; ++i) {
    const auto left = static_cast<SInt16>(kGap + i * (kSide + kGap));
    // Icon i starts at 8 + 72 * i, so icon 1 spans 80 to 144. The same rectangles later serve as
    // pixel coordinates in the saved picture.
    bounds[i] = Rect{kGap, left, kGap + kSide, static_cast<SInt16>(left + kSide)};
    ControlRef icon = nullptr;
    ASSERT_EQ(CreateUserPaneControl(window, &bounds[i], 0, &icon), noErr);
    records[i] = {productBundle(), i < kCount - 1 ? &stocks[i] : nullptr, kDialogModeEdit, 2, nullptr, icon,
                  nullptr, nullptr};
    ASSERT_EQ(InitializeStockMenuButton(nullptr, &records[i]), noErr);
    EXPECT_EQ(records[i].menu, nullptr);
  }

  const std::string file = std::string(ORVEL_TEST_BINARY_DIR) + "/pictures/stock-icons.png";
  fs::create_directories(fs::path(file).parent_path());
  std::string error;
  ASSERT_TRUE(robot::saveWindowPNG(window, file, &error)) << error;
  graphics::Pixels picture;
  std::vector<uint8_t> bytes;
  // The colours are read from the file just written and decoded again, so the saving is tested
  // along with the drawing.
  ASSERT_TRUE(graphics::readFile(file, bytes));
  ASSERT_EQ(graphics::decodePNG(bytes, picture), graphics::DecodeStatus::ok);

  // The goldenrod envelope and the blue one show their colours; the blank
  // icon shows only the window's white.
  EXPECT_GT(countNear(picture, bounds[1], 225, 170, 40), 200);
  // No goldenrod may appear in the blue envelope, which rules out one picture being drawn for
  // every stock.
  EXPECT_EQ(countNear(picture, bounds[2], 225, 170, 40), 0);
  EXPECT_GT(countNear(picture, bounds[2], 150, 195, 240), 200);
  EXPECT_EQ(countNear(picture, bounds[kCount - 1], 255, 255, 255), kSide * kSide);

  // Finalised while the window still exists, since each record refers to a control that is
  // destroyed with its window.
  for (auto& record : records) FinalizeStockMenuButton(nullptr, &record);
  DisposeWindow(window);
}

}  // namespace
