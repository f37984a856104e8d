// Menus and popup buttons filled from setting maps (texts per job context,
// commands, reference constants, gated rows), with a field's input history
// inserted, and popups set and read by ticket value.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/robot.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"
#include "services/SettingMap.h"
#include "shell/SettingMapFixtures.h"

namespace {

using ppdtest::MenuItem;
using ppdtest::menuItems;
using shelltest::keyed;
using shelltest::RowName;
using shelltest::stringArray;

// This is the lowest SInt32, -2147483648. A map row carrying it takes its text from the job
// context, and GetPopupButtonTicketValue also answers it for a null popup or one without a
// selection. That answer alone can't tell "default row chosen" from "nothing chosen", so tests
// that care check the control's value too.
constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000);
// Reference constants are pointer-sized, so on a 64-bit build the default row is expected to hold
// 0xFFFFFFFF80000000. Code that widened the value without its sign would store 0x80000000 and fail
// the item comparisons.
constexpr intptr_t kUnsetRefCon = static_cast<intptr_t>(kUnset);  // sign-extended

// Five rows stand before the null-key terminator. With the features loaded here, Tabloid's
// "Missing" gate fails and A4's "Installed" gate holds, so a fill gives four items: default,
// Letter (1), A4 (3), Percent (4). From the third item on, menu position and row number differ,
// which several tests below depend on.
const _SettingMap kSizeMap[] = {{CFSTR("SizeDefault"), kUnset, 'Sdef', nullptr, false},
                                {CFSTR("Letter"), 1, 'Slet', nullptr, false},
                                {CFSTR("Tabloid"), 2, 'Stab', CFSTR("Missing"), true},
                                {CFSTR("A4"), 3, 'Sa4 ', CFSTR("Installed"), true},
                                {CFSTR("Percent"), 4, 0, nullptr, false},
                                {nullptr, 0, 0, nullptr, false}};
// Only the terminator, so a fill adds nothing; the table still has its own address, which the menu
// can carry.
const _SettingMap kEmptyMap[] = {{nullptr, 0, 0, nullptr, false}};

// A window with a popup button; the tables' bundle; the test features.
class PopupTest : public ::testing::Test {
 protected:
  // The features are checked first because the gated rows depend on them. The menu is fetched from
  // the popup once and kept, so texts() and menuRefCon() see what a fill through either the popup
  // or the menu did.
  void SetUp() override {
    ASSERT_TRUE(features_.loaded());
    Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window_), noErr);
    Rect r{20, 20, 40, 250};
    ASSERT_EQ(CreatePopupButtonControl(window_, &r, CFSTR(""), 0, false, 0, 0, 0, &popup_), noErr);
    menu_ = robot::menuOf(popup_);
    ASSERT_NE(menu_, nullptr);
  }
  // Disposing the window takes its popup control along, so the popup has no disposal of its own.
  void TearDown() override { DisposeWindow(window_); }

  CFBundleRef bundle() const { return home_.bundle(); }
  std::vector<std::string> texts() const { return robot::menuItemTexts(menu_); }
  // Item number 0 addresses the menu as a whole, not its first item. The result starts at 0, so a
  // menu that never got a table reads as 0.
  URefCon menuRefCon() const {
    URefCon refCon = 0;
    GetMenuItemRefCon(menu_, 0, &refCon);
    return refCon;
  }

  shelltest::HistoryHome home_;
  shelltest::LoadedFeatures features_;
  WindowRef window_ = nullptr;
  ControlRef popup_ = nullptr;
  MenuRef menu_ = nullptr;
};

// A commandID of 0 leaves each row its own command; another value replaces the command on all of
// them. The items list leaves out the "Kept" item, which the test adds itself.
struct FillCase {
  const char* name;
  JobContext context;
  UInt32 commandID;
  std::vector<MenuItem> items;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class MenuFromMap : public PopupTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(MenuFromMap, OffersEveryHoldingRowAndCountsEveryRow) {
  const FillCase& c = GetParam();
  // The item present beforehand shows that this fill appends. The menu ends with five items,
  // "Kept" and four rows, while the returned 5 counts table rows, Tabloid included; the equal
  // numbers are a coincidence.
  AppendMenuItemTextWithCFString(menu_, CFSTR("Kept"), 0, 'keep', nullptr);
  EXPECT_EQ(PopulateMenuFromMap(bundle(), menu_, kSizeMap, c.context, c.commandID), 5) << "the gated row counts too";
  std::vector<MenuItem> expected{{"Kept", 'keep', 0}};
  expected.insert(expected.end(), c.items.begin(), c.items.end());
  EXPECT_EQ(menuItems(menu_), expected) << "appended after what the menu held";
  EXPECT_EQ(menuRefCon(), reinterpret_cast<URefCon>(kSizeMap)) << "the menu names its table";
}

// Context 0 words the kUnset row "Printer Default", while 2 and 4 word it "Use Job Setting". With
// 'Cmnd' given, even Percent, whose own command is 0, carries 'Cmnd'.
INSTANTIATE_TEST_SUITE_P(
    Contexts, MenuFromMap,
    ::testing::Values(FillCase{"JobWithRowCommands",
                               0,
                               0,
                               {{"Printer Default", 'Sdef', kUnsetRefCon},
                                {"US Letter", 'Slet', 1},
                                {"ISO A4", 'Sa4 ', 3},
                                {"100% Wide", 0, 4}}},
                      FillCase{"CoverWithOneCommand",
                               2,
                               'Cmnd',
                               {{"Use Job Setting", 'Cmnd', kUnsetRefCon},
                                {"US Letter", 'Cmnd', 1},
                                {"ISO A4", 'Cmnd', 3},
                                {"100% Wide", 'Cmnd', 4}}},
                      FillCase{"ExceptionPage",
                               4,
                               0,
                               {{"Use Job Setting", 'Sdef', kUnsetRefCon},
                                {"US Letter", 'Slet', 1},
                                {"ISO A4", 'Sa4 ', 3},
                                {"100% Wide", 0, 4}}}),
    RowName());

// The product's own texts for the printer-default row (its Resources folder
// read as a flat bundle).
TEST_F(PopupTest, TheProductNamesThePrinterDefaultRowPerContext) {
  const std::string resources = std::string(ORVEL_SHARED_FIXTURES) + "/../../Resources";
  shelltest::Owned<CFBundleRef> product(ppdtest::createBundle(resources));
  ASSERT_TRUE(product);
  // One row is enough: its key stays the same in both fills, so a difference in text can come only
  // from the context.
  const _SettingMap map[] = {{CFSTR("Any"), kUnset, 0, nullptr, false}, {nullptr, 0, 0, nullptr, false}};
  PopulateMenuFromMap(product.get(), menu_, map, 0, 0);
  // This second fill appends to the first, so the two texts end up side by side in call order.
  PopulateMenuFromMap(product.get(), menu_, map, 3, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Printer Default", "Use Job Setting"}));
}

TEST_F(PopupTest, AKeyTheBundleLacksShowsStringNotFound) {
  const _SettingMap map[] = {{CFSTR("NoSuchKey"), 7, 0, nullptr, false}, {nullptr, 0, 0, nullptr, false}};
  EXPECT_EQ(PopulateMenuFromMap(bundle(), menu_, map, 0, 0), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"STRING NOT FOUND"}));
}

TEST_F(PopupTest, AnEmptyTableStillBecomesTheMenusOwn) {
  EXPECT_EQ(PopulateMenuFromMap(bundle(), menu_, kEmptyMap, 0, 0), 0);
  EXPECT_EQ(CountMenuItems(menu_), 0);
  EXPECT_EQ(menuRefCon(), reinterpret_cast<URefCon>(kEmptyMap));
}

// Unlike PopulateMenuFromMap, the popup version clears the menu first, so "Old" is gone.
TEST_F(PopupTest, PopupIsEmptiedRefilledAndItsMaximumIsTheCount) {
  AppendMenuItemTextWithCFString(menu_, CFSTR("Old"), 0, 0, nullptr);
  EXPECT_EQ(PopulatePopupButtonFromMap(bundle(), popup_, kSizeMap, 0, 'Psiz'), 5);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Printer Default", "US Letter", "ISO A4", "100% Wide"}));
  // The maximum follows the returned row count, not the number of items: five against four,
  // because Tabloid's row is counted without being shown.
  EXPECT_EQ(robot::maximumOf(popup_), 5);
}

TEST_F(PopupTest, SettingByValueSelectsTheCarryingItem) {
  PopulatePopupButtonFromMap(bundle(), popup_, kSizeMap, 0, 0);
  EXPECT_TRUE(SetPopupButtonToTicketValue(popup_, 3));
  EXPECT_EQ(robot::valueOf(popup_), 3) << "the A4 item, third of the menu (the gated row has none)";
  EXPECT_EQ(GetPopupButtonTicketValue(popup_), 3);
  // The SInt32 has to match the sign-extended constant on the first item, and reading it back has
  // to narrow it to the same value.
  EXPECT_TRUE(SetPopupButtonToTicketValue(popup_, kUnset));
  EXPECT_EQ(robot::valueOf(popup_), 1);
  EXPECT_EQ(GetPopupButtonTicketValue(popup_), kUnset) << "sign-extended and back";
}

TEST_F(PopupTest, AnUnknownValueLeavesTheSelection) {
  PopulatePopupButtonFromMap(bundle(), popup_, kSizeMap, 0, 0);
  // Item 2 is US Letter with value 1. Starting there, neither on the first item nor on none, makes
  // a stray change of selection visible.
  SetControl32BitValue(popup_, 2);
  EXPECT_FALSE(SetPopupButtonToTicketValue(popup_, 99));
  // An item number 2 does exist and is even the selected one, so this fails only if the search
  // compares reference constants and not positions.
  EXPECT_FALSE(SetPopupButtonToTicketValue(popup_, 2)) << "the gated row's value is on no item";
  EXPECT_EQ(robot::valueOf(popup_), 2);
  EXPECT_EQ(GetPopupButtonTicketValue(popup_), 1);
  EXPECT_FALSE(SetPopupButtonToTicketValue(nullptr, 1));
}

TEST_F(PopupTest, APopupWithoutSelectionAnswersUnsetNotItsTable) {
  PopulatePopupButtonFromMap(bundle(), popup_, kEmptyMap, 0, 0);
  ASSERT_EQ(robot::valueOf(popup_), 0) << "nothing to select";
  // With control value 0, a plain lookup would ask for item 0 and get the table's address. This
  // line makes sure there is such an address, so the kUnset below shows that the case is handled
  // separately.
  ASSERT_NE(menuRefCon(), 0u);
  EXPECT_EQ(GetPopupButtonTicketValue(popup_), kUnset);
  EXPECT_EQ(GetPopupButtonTicketValue(nullptr), kUnset);
}

TEST_F(PopupTest, AChosenItemReadsAsItsRowsValue) {
  PopulatePopupButtonFromMap(bundle(), popup_, kSizeMap, 2, 0);
  ASSERT_EQ(ui::automation::choosePopupItem(popup_, 3), noErr) << "ISO A4, after the gated row's place";
  EXPECT_EQ(GetPopupButtonTicketValue(popup_), 3);
}

// insertAfter is a one-based item number, with 0 meaning the top. The count covers map rows plus
// inserted strings, so three strings on the four-row map give 7.
struct HistoryCase {
  const char* name;
  std::string file;        // the history file's dictionary body; empty: no file
  UInt16 insertAfter;
  UInt16 count;
  std::vector<MenuItem> items;
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class PopupWithHistory : public PopupTest, public ::testing::WithParamInterface<HistoryCase> {};

// No row is gated, so the four rows become four items and the history alone explains any higher
// count.
const _SettingMap kNameMap[] = {{CFSTR("UseJobName"), 1, 0, nullptr, false},
                                {CFSTR("Other"), 2, 0, nullptr, false},
                                {CFSTR("Letter"), 3, 0, nullptr, false},
                                {CFSTR("A4"), 4, 0, nullptr, false},
                                {nullptr, 0, 0, nullptr, false}};
// The rows' own command is 0, but the fills below pass 'mapc' for map rows, so that is what the
// items carry.
const std::vector<MenuItem> kNameItems{
    {"Use the job's name", 'mapc', 1}, {"Other name", 'mapc', 2}, {"US Letter", 'mapc', 3}, {"ISO A4", 'mapc', 4}};

// Here `at` is the number of map items before the history and must not exceed 4, since the
// iterator may not go past the end. The PastTheEndAppends case therefore passes 4 here although
// the popup call gets 9. History items carry 'hist' and reference constant 0.
std::vector<MenuItem> mapItemsWith(size_t at, const std::vector<std::string>& history) {
  std::vector<MenuItem> items(kNameItems.begin(), kNameItems.end());
  std::vector<MenuItem> inserted;
  for (const auto& text : history) inserted.push_back({text, 'hist', 0});
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
  return items;
}

TEST_P(PopupWithHistory, InsertsTheStoredStringsAfterTheGivenItem) {
  const HistoryCase& c = GetParam();
  // The file has to be in place before the fill, which reads it. An empty body leaves the home
  // without one.
  if (!c.file.empty()) home_.writeHistory(c.file);
  EXPECT_EQ(PopulatePopupButtonFromMapAndHistory(bundle(), popup_, kNameMap, 0, CFSTR("savedJobNames"),
                                                 c.insertAfter, 'hist', 'mapc'),
            c.count);
  EXPECT_EQ(menuItems(menu_), c.items);
  EXPECT_EQ(robot::maximumOf(popup_), c.count);
}

// Missing or unusable history leaves the four map items and is no error. In the mixed array the
// integer and the dictionary are dropped without ending the insertion, so "old" still follows
// "new" and the count is 4 + 2 = 6.
INSTANTIATE_TEST_SUITE_P(
    Files, PopupWithHistory,
    ::testing::Values(
        HistoryCase{"ThreeAfterItemTwo", keyed("savedJobNames", stringArray({"new", "mid", "old"})), 2, 7,
                    mapItemsWith(2, {"new", "mid", "old"})},
        HistoryCase{"AtTheTop", keyed("savedJobNames", stringArray({"new", "old"})), 0, 6,
                    mapItemsWith(0, {"new", "old"})},
        HistoryCase{"PastTheEndAppends", keyed("savedJobNames", stringArray({"new", "old"})), 9, 6,
                    mapItemsWith(4, {"new", "old"})},
        HistoryCase{"NoFile", "", 2, 4, mapItemsWith(2, {})},
        HistoryCase{"OnlyOtherKeys", keyed("savedForms", stringArray({"form"})), 2, 4, mapItemsWith(2, {})},
        HistoryCase{"KeyHoldsNoArray", keyed("savedJobNames", "<string>new</string>"), 2, 4, mapItemsWith(2, {})},
        HistoryCase{"EntriesThatAreNotStringsAreSkipped",
                    keyed("savedJobNames",
                          "<array><string>new</string><integer>5</integer><dict/><string>old</string></array>"),
                    1, 6, mapItemsWith(1, {"new", "old"})}),
    RowName());

// A stored history exists here, so the result of 4 comes from the null key and not from a missing
// file. The map rows still get 'mapc'.
TEST_F(PopupTest, WithoutHistoryKeyTheHistoryIsNotRead) {
  home_.writeHistory(keyed("savedJobNames", stringArray({"new"})));
  EXPECT_EQ(PopulatePopupButtonFromMapAndHistory(bundle(), popup_, kNameMap, 0, nullptr, 1, 'hist', 'mapc'), 4);
  EXPECT_EQ(menuItems(menu_), kNameItems);
}

}  // namespace
