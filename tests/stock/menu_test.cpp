// The stock button's menu tree for the job's stock and for a cover's, the
// size popup's menu, and the menus of the advanced selection's popups, as
// the initialisers build them from the shipped "Localizable" table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/robot.h"
#include "stock/StockMenu.h"
#include "stock/StockMenuFixtures.h"

namespace {

using namespace stocktest;

// Spells a four-character command as text, highest byte first, so 'Ssiz' reads "Ssiz". An item
// without a command gives "-", as the Color, Type and Weight parents do.
std::string code(UInt32 command) {
  if (!command) return "-";
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((command >> shift) & 0xFF));
  return s;
}

// One line per item: text, command and reference constant; a separator as
// "---"; the items of a submenu follow their item, indented.
void dumpMenu(MenuRef menu, const std::string& indent, std::vector<std::string>& lines) {
  // Menu items are numbered from 1, so the count itself is the last valid index.
  for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(menu, i, &attributes);
    // A separator is recorded and left before its text is read, so it needs no release below.
    if (attributes & kMenuItemAttrSeparator) {
      lines.push_back(indent + "---");
      continue;
    }
    // The copy belongs to this function and is released once the line has been built.
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, i, &text);
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, i, &command);
    URefCon refCon = 0;
    GetMenuItemRefCon(menu, i, &refCon);
    // The reference constant is unsigned, while setting values are signed, so it is cast back
    // before being compared with the unset value.
    const auto value = static_cast<SInt32>(refCon);
    lines.push_back(indent + testsupport::utf8(text) + " " + code(command) + " " +
                    (value == kSettingMapUnsetValue ? std::string("unset") : std::to_string(value)));
    CFRelease(text);
    MenuRef submenu = nullptr;
    // Recursion happens right after the parent's own line, which puts a submenu's rows directly
    // beneath it, two spaces deeper for each level.
    if (GetMenuItemHierarchicalMenu(menu, i, &submenu) == noErr && submenu) dumpMenu(submenu, indent + "  ", lines);
  }
}

std::vector<std::string> dump(MenuRef menu) {
  std::vector<std::string> lines;
  dumpMenu(menu, "", lines);
  return lines;
}

// A function in spite of its name, because the first row's text depends on the context. The rows
// are already indented, as they appear inside the Color submenu.
const std::vector<std::string> kColorItems(const char* unsetText) {
  return {std::string("  ") + unsetText + " Sclr unset",
          "  White Sclr 1",
          "  Blue Sclr 2",
          "  Yellow Sclr 3",
          "  Green Sclr 4",
          "  Pink Sclr 5",
          "  Clear Sclr 6",
          "  Ivory Sclr 11",
          "  Gray Sclr 12",
          "  Buff Sclr 7",
          "  Goldenrod Sclr 8",
          "  Red Sclr 9",
          "  Orange Sclr 13",
          "  Custom... Sclr 10"};
}

// Builds the dump expected for a context. Only zero or nonzero matters: zero gives 37 lines, and
// any other context adds the 13 size lines, making 50. The size popup test picks lines out of this
// result by index, so adding a line near the top shifts its range.
std::vector<std::string> expectedTree(JobContext context) {
  const char* unsetText = context == 0 ? "Printer Default" : "Use Job Setting";
  const std::string unset(unsetText);
  std::vector<std::string> lines = {"Named Paper... Slib 0", "---"};
  if (context != 0) {
    // The Size item carries the command of its own rows, unlike the other submenu parents, which
    // have none.
    const std::vector<std::string> size = {"Size Ssiz 0",
                                           "  " + unset + " Ssiz unset",
                                           "  Letter (8.5 x 11\") Ssiz 204",
                                           "  Legal (8.5 x 14\") Ssiz 2",
                                           "  Tabloid (11 x 17\") Ssiz 3",
                                           "  8.5 x 13\" Ssiz 12",
                                           "  9 x 11\" Ssiz 8",
                                           "  A4 (210 x 297 mm) Ssiz 4",
                                           "  A3 (297 x 420 mm) Ssiz 5",
                                           "  B4 (250 x 353 mm) Ssiz 14",
                                           "  JIS B4 (257 x 364 mm) Ssiz 56",
                                           "  223 x 297 mm Ssiz 7",
                                           "  Custom... Ssiz 75"};
    lines.insert(lines.end(), size.begin(), size.end());
  }
  lines.push_back("Color - 0");
  for (const std::string& line : kColorItems(unsetText)) lines.push_back(line);
  // A weight row's value is the weight it shows, so "60" carries 60; the custom row carries 1
  // instead.
  const std::vector<std::string> rest = {"Type - 0",
                                         "  " + unset + " Styp unset",
                                         "  Plain Styp 1",
                                         "  Transparency Styp 2",
                                         "  Recycled Styp 10",
                                         "  Pre-Printed Styp 3",
                                         "  Pre-Cut Tab Styp 4",
                                         "  Full-Cut Tab Styp 5",
                                         "  Ordered Stock Styp 6",
                                         "  Custom... Styp 7",
                                         "Weight - 0",
                                         "  " + unset + " Sgsm unset",
                                         "  60 Sgsm 60",
                                         "  75 Sgsm 75",
                                         "  90 Sgsm 90",
                                         "  120 Sgsm 120",
                                         "  150 Sgsm 150",
                                         "  Custom... Sgsm 1",
                                         "---",
                                         "Advanced... Sadv 0"};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

class StockMenuTreeTest : public ::testing::TestWithParam<JobContext> {};

// The job's stock has no size submenu and its printer-default rows read
// "Printer Default"; a cover's has one, and its rows read "Use Job Setting".
TEST_P(StockMenuTreeTest, ButtonMenuOffersTheLibraryTheAttributeSubmenusAndTheAdvancedSelection) {
  // The menu texts come from this bundle, so without it the comparison below would mean nothing.
  ASSERT_NE(productBundle(), nullptr);
  Stock stock;
  StockButtonWindow w(&stock, GetParam());
  ASSERT_EQ(InitializeStockMenuButton(w.button, &w.data), noErr);
  ASSERT_NE(w.data.menu, nullptr);
  // The record must refer to the button's own menu and not to a separate one, or later changes
  // through the record would not show on the button.
  EXPECT_EQ(w.data.menu, robot::menuOf(w.button));
  EXPECT_EQ(dump(w.data.menu), expectedTree(GetParam()));

  MenuAttributes attributes = 0;
  GetMenuAttributes(w.data.menu, &attributes);
  // Masking first means that other attributes on the menu do not affect the result.
  EXPECT_EQ(attributes & (kMenuAttrExcludesMarkColumn | kMenuAttrCondenseSeparators),
            MenuAttributes(kMenuAttrExcludesMarkColumn | kMenuAttrCondenseSeparators));
  for (UInt16 i = 1; i <= CountMenuItems(w.data.menu); ++i) {
    MenuRef submenu = nullptr;
    // Separators and plain commands such as "Named Paper..." have no submenu and are passed over.
    if (GetMenuItemHierarchicalMenu(w.data.menu, i, &submenu) != noErr || !submenu) continue;
    MenuAttributes subAttributes = 0;
    GetMenuAttributes(submenu, &subAttributes);
    EXPECT_TRUE(subAttributes & kMenuAttrExcludesMarkColumn) << "submenu of item " << i;
  }
}

// Context 0 is the job's own stock, and 2 stands for the covers, whose tree has the size submenu.
INSTANTIATE_TEST_SUITE_P(JobAndCover, StockMenuTreeTest, ::testing::Values(JobContext(0), JobContext(2)));

// Filling the menu again replaces what it held: the tree is the same.
TEST(StockMenuTest, PopulatingAgainReplacesTheItems) {
  Stock stock;
  StockButtonWindow w(&stock, 2);
  ASSERT_EQ(InitializeStockMenuButton(w.button, &w.data), noErr);
  // The menu is already full from the initialiser. If this call appended instead of replacing, the
  // dump would hold the 50 lines twice.
  ASSERT_EQ(PopulateStockMenu(w.data.menu, productBundle(), 2, &w.data), noErr);
  EXPECT_EQ(dump(w.data.menu), expectedTree(2));
  EXPECT_EQ(PopulateStockMenu(nullptr, productBundle(), 2, &w.data), paramErr);
}

// The size popup of the booklet dialog holds only the paper sizes, and its
// maximum counts them.
TEST(StockMenuTest, SizePopupHoldsOnlyThePaperSizes) {
  Stock stock;
  StockButtonWindow w(&stock, 2);
  // A Rect lists top, left, bottom, right, so this popup is 20 high and 140 wide.
  Rect bounds{20, 200, 40, 340};
  ControlRef popup = nullptr;
  ASSERT_EQ(CreatePopupButtonControl(w.window, &bounds, CFSTR("Size"), 0, false, -1, 0, 0, &popup), noErr);
  // A stray item shows that the initialiser empties the popup's menu before filling it.
  ASSERT_EQ(AppendMenuItemTextWithCFString(robot::menuOf(popup), CFSTR("left over"), 0, 0, nullptr), noErr);
  _StockMenuCommandEventHandlerData data{productBundle(), &stock, kDialogModeEdit, 4, nullptr, nullptr, nullptr,
                                         nullptr};
  ASSERT_EQ(InitializeStockSizeMenuButton(popup, &data), noErr);
  EXPECT_EQ(data.menu, robot::menuOf(popup));
  // Context 4 is nonzero like 2, so it yields the same tree with the size submenu.
  std::vector<std::string> sizes = expectedTree(4);
  // Lines 3..14 of the cover's tree are the size submenu, indented there.
  std::vector<std::string> expected;
  for (size_t i = 3; i <= 14; ++i) expected.push_back(sizes[i].substr(2));
  EXPECT_EQ(dump(data.menu), expected);
  // Twelve is the unset row, ten papers and the custom row.
  EXPECT_EQ(GetControl32BitMaximum(popup), 12);
  EXPECT_NE(data.handlerUPPs, nullptr);
  // The record is a local variable, so the handlers set up for it are taken down before it goes
  // out of scope.
  EXPECT_EQ(FinalizeStockMenuButton(popup, &data), noErr);
  EXPECT_EQ(data.handlerUPPs, nullptr);
}

// The advanced selection fills its popups with the type, colour and size
// menus on their own.
TEST(StockMenuTest, PopupMenusOfTheAdvancedSelection) {
  MenuRef menu = nullptr;
  // One menu serves all three calls below, so each must clear what the one before it left. The
  // test owns the menu and releases it at the end.
  ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
  AppendMenuItemTextWithCFString(menu, CFSTR("left over"), 0, 0, nullptr);

  EXPECT_EQ(PopulateStockColorMenu(menu, productBundle(), 3), noErr);
  EXPECT_EQ(dump(menu).front(), "Use Job Setting Sclr unset");
  // The 14 rows match kColorItems: the unset row, twelve colours and the custom row.
  EXPECT_EQ(dump(menu).size(), 14u);

  EXPECT_EQ(PopulateStockTypeMenu(menu, productBundle(), 0), noErr);
  EXPECT_EQ(dump(menu).front(), "Printer Default Styp unset");
  EXPECT_EQ(dump(menu).back(), "Custom... Styp 7");
  EXPECT_EQ(dump(menu).size(), 9u);

  EXPECT_EQ(PopulateStockSizeMenu(menu, productBundle(), 2), noErr);
  EXPECT_EQ(dump(menu).back(), "Custom... Ssiz 75");
  // Twelve rows again, the same number that the size popup reports as its maximum.
  EXPECT_EQ(dump(menu).size(), 12u);
  ReleaseMenu(menu);
}

TEST(StockMenuTest, InitialisersWithoutARecordDoNothing) {
  // A missing record counts as nothing to do and returns noErr, whereas PopulateStockMenu answers
  // a null menu with paramErr.
  EXPECT_EQ(InitializeStockMenuButton(nullptr, nullptr), noErr);
  EXPECT_EQ(InitializeStockSizeMenuButton(nullptr, nullptr), noErr);
  EXPECT_EQ(FinalizeStockMenuButton(nullptr, nullptr), noErr);
}

}  // namespace
