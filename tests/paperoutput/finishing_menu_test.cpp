// The finishing menu of the Paper/Output panel: its items for each finisher
// configuration of the printer (a PPD per configuration), the gates the
// product's feature table cannot reach (through a feature table of the
// test's own), and the check marks for the finishing now chosen.
#include <string>
#include <vector>

#include "paperoutput/PanelFixture.h"

namespace {

using potest::PanelTest;
using Texts = std::vector<std::string>;

struct PrinterCase {
  const char* name;
  const char* ppd;
  Texts items;
};

class FinishingMenuByPrinter : public PanelTest, public ::testing::WithParamInterface<PrinterCase> {};

TEST_P(FinishingMenuByPrinter, OffersTheItemsOfTheInstalledFinishers) {
  openPanel(potest::fixturePPD(GetParam().ppd));
  ASSERT_NE(finishingMenu(), nullptr);
  EXPECT_EQ(itemTexts(finishingMenu()), GetParam().items);
  MenuAttributes attributes = 0;
  GetMenuAttributes(finishingMenu(), &attributes);
  // With this attribute the Menu Manager hides separators that are doubled or end the menu. The
  // expected lists do end in "-", so without it the user would see a stray line.
  EXPECT_TRUE(attributes & kMenuAttrCondenseSeparators);
}

// Printer Default, None and Pads... are there for every configuration. The standard finisher adds
// staples, bind, slip sheets and offset, and Booklet Maker comes after the staple and bind items,
// before the separator.
const PrinterCase kPrinters[] = {
    {"no_finisher", "Finisher-None.ppd", {"Printer Default", "None", "-", "Pads...", "-"}},
    {"standard_finisher",
     "Finisher-Standard.ppd",
     {"Printer Default", "None", "1 Staple...", "2 Staples...", "Bind...", "-", "Slip Sheets", "Offset/Subset...",
      "Pads...", "-"}},
    {"finishing_architecture_finisher",
     "Finisher-KNQ.ppd",
     {"Printer Default", "None", "1 Staple...", "2 Staples...", "Bind...", "Custom...", "-", "Slip Sheets",
      "Offset/Subset...", "Pads...", "-"}},
    {"booklet_maker_only", "Finisher-BookletMakerOnly.ppd",
     {"Printer Default", "None", "Booklet Maker", "-", "Pads...", "-"}},
    {"standard_finisher_and_booklet_maker",
     "Finisher-StandardAndBookletMaker.ppd",
     {"Printer Default", "None", "1 Staple...", "2 Staples...", "Bind...", "Booklet Maker", "-", "Slip Sheets",
      "Offset/Subset...", "Pads...", "-"}},
};

// gtest needs each name to be unique and made of letters, digits or underscores, so a new row's
// name must keep to that.
INSTANTIATE_TEST_SUITE_P(Printers, FinishingMenuByPrinter, ::testing::ValuesIn(kPrinters),
                         [](const auto& info) { return std::string(info.param.name); });

// Features the product's table never installs, given by a table of the
// test's own whose rows are always installed.
struct GateCase {
  const char* name;
  std::vector<const char*> features;
  Texts items;
};

class FinishingMenuGates : public PanelTest, public ::testing::WithParamInterface<GateCase> {
 protected:
  // A row needs only its key, and a row with a null key ends the table. The test owns the strings
  // made here.
  void SetUp() override {
    PanelTest::SetUp();
    for (const char* feature : GetParam().features)
      rows_.push_back({CFStringCreateWithCString(nullptr, feature, kCFStringEncodingUTF8), nullptr, nullptr, nullptr, 0});
    rows_.push_back({nullptr, nullptr, nullptr, nullptr, 0});
  }
  // The base's teardown goes first, while the strings in the feature table still exist; only then
  // are they released. The end row has no key to release.
  void TearDown() override {
    PanelTest::TearDown();
    for (auto& row : rows_)
      if (row.featureKey) CFRelease(row.featureKey);
  }
  // usePrinter is given a pointer into this vector, so no row may be added after SetUp.
  std::vector<_InstalledFeatureMap> rows_;
};

TEST_P(FinishingMenuGates, OffersWhatTheFeaturesAllow) {
  usePrinter(potest::fixturePPD("Finisher-None.ppd"), rows_.data());
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
  // No expected list holds this item, so the test fails unless PopulateFinishingMenu empties the
  // menu first.
  AppendMenuItemTextWithCFString(menu, CFSTR("left over"), 0, 'Olds', nullptr);
  ASSERT_EQ(PopulateFinishingMenu(menu, potest::productBundle()), noErr);
  EXPECT_EQ(itemTexts(menu), GetParam().items);
  ReleaseMenu(menu);
}

// Multiple Finishing... needs two kinds of finishing, such as staples with a punch or a punch with
// a Z fold; several staple positions or several punches alone do not bring it. The menu's order
// does not follow the features: 4, 2 and 3 holes give the items 2, 3, 4. One bind edge gives Bind
// without dots, where the standard finisher has Bind....
const GateCase kGates[] = {
    {"staples_and_punch_add_multiple_finishing",
     {"1StapleTL", "3HolePunchL"},
     {"Printer Default", "None", "1 Staple...", "3 Hole Punch...", "Multiple Finishing...", "-", "Pads...", "-"}},
    {"punch_and_z_fold_add_multiple_finishing",
     {"2HolePunchT", "ZFoldHalfRight"},
     {"Printer Default", "None", "2 Hole Punch...", "Z Fold Half Sheet...", "Multiple Finishing...", "-", "Pads...",
      "-"}},
    {"staples_alone_add_no_multiple_finishing",
     {"1StapleBR", "2StaplesL", "1StapleT"},
     {"Printer Default", "None", "1 Staple...", "2 Staples...", "Center Staple...", "-", "Pads...", "-"}},
    {"one_bind_edge_is_bind_without_dialog", {"BindRight"}, {"Printer Default", "None", "Bind", "-", "Pads...", "-"}},
    {"booklet_fold_adds_fold_and_booklet_creation",
     {"BiFoldStapleMultiple"},
     {"Printer Default", "None", "Fold...", "-", "Pads...", "-", "Booklet Creation..."}},
    {"every_punch",
     {"4HolePunchB", "2HolePunchL", "3HolePunchR"},
     {"Printer Default", "None", "2 Hole Punch...", "3 Hole Punch...", "4 Hole Punch...", "-", "Pads...", "-"}},
};

INSTANTIATE_TEST_SUITE_P(Features, FinishingMenuGates, ::testing::ValuesIn(kGates),
                         [](const auto& info) { return std::string(info.param.name); });

// Every item of the finishing menu offered, so that each check mark can be
// seen.
const _InstalledFeatureMap kEveryFeature[] = {
    {CFSTR("1StapleTL"), nullptr, nullptr, nullptr, 0},   {CFSTR("2StaplesT"), nullptr, nullptr, nullptr, 0},
    {CFSTR("1StapleT"), nullptr, nullptr, nullptr, 0},    {CFSTR("BindLeft"), nullptr, nullptr, nullptr, 0},
    {CFSTR("BindRight"), nullptr, nullptr, nullptr, 0},   {CFSTR("2HolePunchL"), nullptr, nullptr, nullptr, 0},
    {CFSTR("3HolePunchL"), nullptr, nullptr, nullptr, 0}, {CFSTR("4HolePunchL"), nullptr, nullptr, nullptr, 0},
    {CFSTR("BiFoldMultiple"), nullptr, nullptr, nullptr, 0}, {CFSTR("ZFoldHalfLeft"), nullptr, nullptr, nullptr, 0},
    {CFSTR("WBL"), nullptr, nullptr, nullptr, 0},         {CFSTR("Custom"), nullptr, nullptr, nullptr, 0},
    {CFSTR("SlipSheets"), nullptr, nullptr, nullptr, 0},  {CFSTR("Offset"), nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0}};

struct MarkCase {
  const char* name;
  void (*set)(_PaperOutputContext*);
  std::vector<std::string> checked;
};

class FinishingMenuMarks : public PanelTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(FinishingMenuMarks, ChecksTheFinishingNowChosen) {
  usePrinter(ORVEL_SAMPLE_PPD, kEveryFeature);
  makeWindow();
  makeContext();
  ASSERT_EQ(open(), noErr);
  // All 20 items must be there, because a missing item would look like an unchecked one below.
  ASSERT_EQ(itemTexts(finishingMenu()).size(), 20u);
  // The fields are set after the panel has opened, so the marks must be worked out again before
  // they are read.
  GetParam().set(context_);
  MarkFinishingMenu(context_);
  EXPECT_EQ(checkedCommands(), GetParam().checked);
}

// Slip sheets, offset and pads each add a mark of their own beside the main finishing.
// FinishingOffset 1 checks no offset item, which is why most rows set it; 3 checks Ofsb.
const MarkCase kMarks[] = {
    {"printer_default", [](_PaperOutputContext* c) { c->FinishingOptions = 0; c->FinishingOffset = 1; }, {"Pdef"}},
    {"three_holes",
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 30;
       c->FinishingHolePunchOptions = 4;
       c->FinishingOffset = 1;
     },
     {"Hpn3"}},
    {"booklet_fold_without_layout_is_a_fold",
     [](_PaperOutputContext* c) {
       // Option 24 checks both Fold and Bkcr even with BookletLayout 2. In the next row it is
       // layout 1 that checks Bkcr, beside the None of option 1.
       c->FinishingOptions = 24;
       c->BookletLayout = 2;
       c->FinishingOffset = 1;
     },
     {"Fold", "Bkcr"}},
    {"booklet_layout",
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 1;
       c->BookletLayout = 1;
       c->FinishingOffset = 1;
     },
     {"None", "Bkcr"}},
    {"combined_finishing",
     [](_PaperOutputContext* c) { c->FinishingOptions = 51; c->FinishingOffset = 1; }, {"FMul"}},
    {"slip_sheets_offset_pads_and_booklet_maker",
     [](_PaperOutputContext* c) {
       c->FinishingOptions = 3;
       c->FinishingSlipSheet = 2;
       c->FinishingOffset = 3;
       c->padsEnabled = true;
     },
     {"FWBL", "Spsh", "Ofsb", "PADS"}},
    {"bind_confirmed_without_a_position_checks_nothing",
     [](_PaperOutputContext* c) {
       // The constant is too large for a signed 32-bit number, hence the cast, which leaves only
       // the top bit set. No item stands for that value, and neither None nor Pdef is checked in
       // its place.
       c->FinishingOptions = static_cast<SInt32>(0x80000000);
       c->FinishingOffset = 1;
     },
     {}},
};

INSTANTIATE_TEST_SUITE_P(Marks, FinishingMenuMarks, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, FinishingMenuPassesEnableAndDisableEveryItemOfACommand) {
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(0, 0, &menu), noErr);
  // Two items share 'Stp1' with another command between them, so a pass that stopped at the first
  // match, or changed the items in between, would fail below. Menu items count from 1.
  AppendMenuItemTextWithCFString(menu, CFSTR("A"), 0, 'Stp1', nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("B"), 0, 'None', nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("C"), 0, 'Stp1', nullptr);
  EXPECT_TRUE(SetFinishingItemsEnabled(menu, 'Stp1', false));
  EXPECT_FALSE(IsMenuItemEnabled(menu, 1));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
  EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
  EXPECT_TRUE(SetFinishingItemsEnabled(menu, 'Stp1', true));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
  // The result tells whether an item with the command was found; an absent command and a null menu
  // both give false.
  EXPECT_FALSE(SetFinishingItemsEnabled(menu, 'Coil', false));
  EXPECT_FALSE(SetFinishingItemsEnabled(nullptr, 'Stp1', false));
  ReleaseMenu(menu);
}

}  // namespace
