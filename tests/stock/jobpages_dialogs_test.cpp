// The covers, inserts and exceptions dialogs, opened from the Special Pages
// panel and driven by the robot as a person would: what each choice leaves
// in the panel's lists and covers and in the ticket, the undo state, the
// alerts; a picture of each dialog.
#include "stock/CoversDialog.h"
#include "stock/ExceptionsDialog.h"
#include "stock/InsertsDialog.h"
#include "stock/JobPageMaps.h"
#include "stock/JobPagesFixture.h"

namespace {

using namespace sptest;

const robot::Target kPanelList{'VPDE', kSpecialPagesListID};

// Gives every dialog test an open panel. A test that needs ticket items sets them afterwards and
// calls sync(1) to have the panel read them; sync(0) goes the other way and writes the panel to
// the ticket.
class DialogTest : public SpecialPagesTest {
 protected:
  // The base class must be set up first, as start() opens the panel in what that prepares.
  void SetUp() override {
    SpecialPagesTest::SetUp();
    start();
  }
  // Clicks the panel's button while the robot answers the dialog.
  void clickWith(SInt32 button, const char* window, robot::Steps steps, std::vector<robot::Button> answers = {}) {
    // Everything the robot needs is handed over before the click, because the click runs a modal
    // dialog and control comes back only once that has closed. The queued steps must therefore end
    // by closing it, with OK or Cancel.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    for (robot::Button b : answers) bot.answer(b);
    bot.queue(window, std::move(steps));
    ASSERT_TRUE(bot.perform(window_, robot::Steps().click({'VPDE', button})));
    // Copied out because the robot goes away with this function.
    notifications_ = bot.notifications();
  }
  // Each pair is start page and end page, in list order; a single page 9 appears as {9, 9}.
  std::vector<std::pair<SInt32, SInt32>> exceptions() const {
    std::vector<std::pair<SInt32, SInt32>> out;
    for (long i = 0; i < panel()->exceptions->count(); ++i)
      out.emplace_back(panel()->exceptions->pageAtIndex(i)->startPage(), panel()->exceptions->pageAtIndex(i)->endPage());
    return out;
  }
  // Here the second number of a pair is the quantity, not an end page, although the type is the
  // same as for the exceptions.
  std::vector<std::pair<SInt32, SInt32>> inserts() const {
    std::vector<std::pair<SInt32, SInt32>> out;
    for (long i = 0; i < panel()->inserts->count(); ++i)
      out.emplace_back(panel()->inserts->pageAtIndex(i)->startPage(), panel()->inserts->pageAtIndex(i)->quantity());
    return out;
  }
  std::vector<robot::Notification> notifications_;
};

// ---- Covers -----------------------------------------------------------------

const robot::Target kCoverOption{'VPDE', kCoverOptionPopupID};
const robot::Target kFrontSides{'VPDE', kFrontSidesPopupID};
const robot::Target kBackSides{'VPDE', kBackSidesPopupID};
const robot::Target kBackStock{'VPDE', kBackStockButtonID};
const robot::Target kFrontStock{'VPDE', kFrontStockButtonID};
const robot::Target kCoversOK{'VPDE', kCoversOKButtonID};
const robot::Target kCoversCancel{'VPDE', kCoversCancelButtonID};
const robot::Target kCoversDefaults{'VPDE', kCoversDefaultsButtonID};

// One choice in the option menu, how the dialog is closed, and what must then be in the panel and
// in the ticket. The two are listed apart because the dialog and the panel's later write can each
// change the ticket.
struct CoversCase {
  const char* name;
  const char* option;
  bool ok;
  bool front, back;         // in the panel afterwards
  bool frontKey, backKey;   // in the ticket right after the dialog
};

// DialogTest is a plain fixture used by the TEST_F cases too, so the parameter is mixed in through
// WithParamInterface instead of deriving from TestWithParam.
class CoversDialogCases : public DialogTest, public ::testing::WithParamInterface<CoversCase> {};

TEST_P(CoversDialogCases, TheOptionMakesTheCoversAndTheirKeys) {
  const CoversCase& c = GetParam();
  clickWith(kAddCoversButtonID, "Covers",
            robot::Steps().choose(kCoverOption, c.option).click(c.ok ? kCoversOK : kCoversCancel));
  EXPECT_EQ(panel()->frontCover != nullptr, c.front);
  EXPECT_EQ(panel()->backCover != nullptr, c.back);
  // No sync runs before this, so a key found here was put into the ticket by confirming the dialog
  // and not by a later write of the panel.
  EXPECT_EQ(hasKey(kFrontCoverKey), c.frontKey);
  EXPECT_EQ(hasKey(kBackCoverKey), c.backKey);
  // The cover objects are compared by value, and the option through std::string, since == on two
  // char pointers would compare addresses.
  if (c.front && c.back && std::string(c.option) == "Same Front and Back Covers") {
    EXPECT_TRUE(*panel()->frontCover == *panel()->backCover);
  }
  // Each cover makes one row in the panel's list, and a bool converts to 0 or 1: both covers give
  // two rows, a cancelled dialog none.
  EXPECT_EQ(rows().size(), size_t(c.front) + size_t(c.back));
}

// The Cancelled row makes the same choice as the Same row and differs only in the closing button,
// so it shows that choosing alone changes neither panel nor ticket.
INSTANTIATE_TEST_SUITE_P(
    Table, CoversDialogCases,
    ::testing::Values(CoversCase{"FrontOnly", "Front Cover Only", true, true, false, true, false},
                      CoversCase{"BackOnly", "Back Cover Only", true, false, true, false, true},
                      CoversCase{"Same", "Same Front and Back Covers", true, true, true, true, true},
                      CoversCase{"Different", "Different Front and Back Covers", true, true, true, true, true},
                      CoversCase{"None", "No Covers", true, false, false, false, false},
                      CoversCase{"Cancelled", "Same Front and Back Covers", false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the back controls while the option changes. With no covers even the front controls are
// off; with the same covers the front may be edited, the back is disabled, and the sides chosen
// for the front show up in the back menu at once.
TEST_F(DialogTest, SameCoversFollowTheFrontAndDisableTheBack) {
  clickWith(kAddCoversButtonID, "Covers",
            robot::Steps()
                .expectSelected(kCoverOption, "No Covers")
                .expectEnabled(kFrontSides, false)
                .choose(kCoverOption, "Same Front and Back Covers")
                .expectEnabled(kBackSides, false)
                .expectEnabled(kBackStock, false)
                .choose(kFrontSides, "Print on Outside")
                .expectSelected(kBackSides, "Print on Outside")
                .snapshot(producttest::picturePath("Covers.png"))
                .click(kCoversOK));
  ASSERT_NE(panel()->backCover, nullptr);
  // Both covers must hold the value, as the back one was never set directly.
  EXPECT_EQ(panel()->backCover->sidesImaged(), kCoverPrintSide1);
  EXPECT_EQ(panel()->frontCover->sidesImaged(), kCoverPrintSide1);

  // Opened again: the equal covers select "Same Covers", back disabled.
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("Covers", robot::Steps()
                          .expectSelected(kCoverOption, "Same Front and Back Covers")
                          .expectEnabled(kBackSides, false)
                          .choose(kCoverOption, "Front Cover Only")
                          .click(kCoversOK));
  // Rows count from 1, and the first is the front cover. Edit on a cover row opens the same dialog
  // as the add button, this time filled from the existing covers.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().clickRow(kPanelList, 1).click({'VPDE', kEditButtonID})));
  EXPECT_EQ(panel()->backCover, nullptr);
  // Choosing the front cover only drops the back cover from the panel but leaves its key in the
  // ticket. The sync(0) below removes it. The opposite choice behaves differently: it removes the
  // front key at once.
  EXPECT_TRUE(hasKey(kBackCoverKey));  // until the panel's next write
  ASSERT_EQ(sync(0), noErr);
  EXPECT_FALSE(hasKey(kBackCoverKey));
}

// The stock counterpart of the sides test. Two equal dictionaries in the ticket are enough for the
// dialog to open with the same covers selected, as the option is derived from comparing the
// covers.
TEST_F(DialogTest, WithSameCoversAStockChosenForTheFrontIsTheBacksToo) {
  Owned<CFMutableDictionaryRef> cover(numberDictionary({{"SidesImaged", 1}}));
  setDictionary(kFrontCoverKey, cover.get());
  setDictionary(kBackCoverKey, cover.get());
  ASSERT_EQ(sync(1), noErr);
  clickWith(kAddCoversButtonID, "Covers",
            robot::Steps()
                .expectSelected(kCoverOption, "Same Front and Back Covers")
                .expectEnabled(kBackStock, false)
                .choose(kFrontStock, std::vector<robot::Item>{"Color", "Blue"})
                .call("both summaries name the colour",
                      [](WindowRef w) {
                        // Runs inside the open dialog, before OK, so the back summary must follow
                        // the front while the user is still choosing. A summary without text
                        // becomes an empty string and fails the search instead of throwing.
                        for (SInt32 id : {kFrontSummaryID, kBackSummaryID}) {
                          auto text = robot::textOf(robot::findControl(w, {'VPDE', id}));
                          EXPECT_NE(text.value_or("").find("Blue"), std::string::npos) << id;
                        }
                      })
                .click(kCoversOK));
  ASSERT_NE(panel()->backCover, nullptr);
  // Blue is colour 2, and both covers must carry it although only the front stock was touched.
  EXPECT_EQ(panel()->frontCover->stock().color(), 2);
  EXPECT_EQ(panel()->backCover->stock().color(), 2);
  EXPECT_NE(rows()[0].find("Blue"), std::string::npos) << rows()[0];
}

// SidesImaged 2 appears as "Print on Outside", which shows that the dialog starts from the
// ticket's cover. After OK the keys are checked without a sync: the front key is already gone and
// the back key already there.
TEST_F(DialogTest, BackCoverOnlyRemovesTheFrontCoverKeyAtOnce) {
  Owned<CFMutableDictionaryRef> front(numberDictionary({{"SidesImaged", 2}}));
  setDictionary(kFrontCoverKey, front.get());
  ASSERT_EQ(sync(1), noErr);
  ASSERT_NE(panel()->frontCover, nullptr);
  clickWith(kAddCoversButtonID, "Covers",
            robot::Steps()
                .expectSelected(kCoverOption, "Front Cover Only")
                .expectSelected(kFrontSides, "Print on Outside")
                .choose(kCoverOption, "Back Cover Only")
                .click(kCoversOK));
  EXPECT_EQ(panel()->frontCover, nullptr);
  EXPECT_FALSE(hasKey(kFrontCoverKey));
  EXPECT_TRUE(hasKey(kBackCoverKey));
}

// Defaults resets only what the dialog shows; the panel's covers change when OK is clicked. The
// covers get different sides, 2 and 3, so the dialog opens with the different-covers option and
// the reset to "No Covers" is visible.
TEST_F(DialogTest, DefaultsThenCancelKeepsTheCovers) {
  Owned<CFMutableDictionaryRef> front(numberDictionary({{"SidesImaged", 2}}));
  Owned<CFMutableDictionaryRef> back(numberDictionary({{"SidesImaged", 3}}));
  setDictionary(kFrontCoverKey, front.get());
  setDictionary(kBackCoverKey, back.get());
  ASSERT_EQ(sync(1), noErr);
  // Kept as a pointer to check identity: after Cancel the panel must still hold this very object,
  // not an equal replacement.
  Cover* before = panel()->frontCover;
  clickWith(kAddCoversButtonID, "Covers",
            robot::Steps()
                .expectSelected(kCoverOption, "Different Front and Back Covers")
                .click(kCoversDefaults)
                .expectSelected(kCoverOption, "No Covers")
                .expectEnabled(kFrontStock, false)
                .click(kCoversCancel));
  EXPECT_EQ(panel()->frontCover, before);
  ASSERT_NE(panel()->backCover, nullptr);
  EXPECT_EQ(panel()->backCover->sidesImaged(), 3);
  EXPECT_TRUE(hasKey(kFrontCoverKey));

  // The same reset followed by OK does take both covers away, so it was Cancel that kept them
  // above.
  clickWith(kAddCoversButtonID, "Covers", robot::Steps().click(kCoversDefaults).click(kCoversOK));
  EXPECT_EQ(panel()->frontCover, nullptr);
  EXPECT_EQ(panel()->backCover, nullptr);
}

TEST_F(DialogTest, BookletLayoutLeavesNoCoversOrTheSameCovers) {
  PMTicketSetBoolean(ticket_, CFSTR("test"), kBookletLayoutKey, true, false);
  ASSERT_EQ(sync(1), noErr);
  // Set only at the end of the callback. If the step never runs, or an assertion inside ends the
  // callback early, the flag stays false and the check after the dialog fails.
  bool checked = false;
  clickWith(kAddCoversButtonID, "Covers",
            robot::Steps()
                .call("the menus offer only what a booklet can have",
                      [&checked](WindowRef w) {
                        auto option = robot::menuItems(robot::menuOf(robot::findControl(w, kCoverOption)));
                        auto sides = robot::menuItems(robot::menuOf(robot::findControl(w, kFrontSides)));
                        // The item counts are asserted before indexing, so a shorter menu fails
                        // here instead of being read past its end. Under a booklet layout just the
                        // first and fourth entries of each menu stay enabled.
                        ASSERT_EQ(option.size(), 5u);
                        ASSERT_EQ(sides.size(), 4u);
                        EXPECT_EQ(std::vector<bool>({option[0].enabled, option[1].enabled, option[2].enabled,
                                                     option[3].enabled, option[4].enabled}),
                                  std::vector<bool>({true, false, false, true, false}));
                        EXPECT_EQ(std::vector<bool>({sides[0].enabled, sides[1].enabled, sides[2].enabled,
                                                     sides[3].enabled}),
                                  std::vector<bool>({true, false, false, true}));
                        checked = true;
                      })
                .choose(kCoverOption, "Same Front and Back Covers")
                .click(kCoversOK));
  EXPECT_TRUE(checked);
  EXPECT_NE(panel()->frontCover, nullptr);
}

// ---- Inserts --------------------------------------------------------------------

const robot::Target kInsertOption{'VPDE', kInsertOptionPopupID};
const robot::Target kInsertPages{'VPDE', kInsertPagesFieldID};
const robot::Target kInsertQuantity{'VPDE', kInsertQuantityFieldID};
const robot::Target kInsertsOK{'VPDE', kInsertsOKButtonID};
const robot::Target kInsertsCancel{'VPDE', kInsertsCancelButtonID};

// Input for one run of the dialog and its outcome. A null option or null pages leaves that control
// alone, while the quantity is always typed. An insert before page 1 is stored with start page 0.
struct InsertsCase {
  const char* name;
  const char* option;  // NULL: as it is
  const char* pages;
  const char* quantity;
  std::vector<std::pair<SInt32, SInt32>> inserts;  // start page, quantity
  const char* alert;                               // NULL: none; the dialog then stays open
};

class InsertsDialogCases : public DialogTest, public ::testing::WithParamInterface<InsertsCase> {};

TEST_P(InsertsDialogCases, ThePagesAndQuantityMakeTheInserts) {
  const InsertsCase& c = GetParam();
  robot::Steps steps;
  // The option comes before the pages because "Before Page 1" disables the page field, so its row
  // types no pages.
  if (c.option) steps.choose(kInsertOption, c.option);
  if (c.pages) steps.type(kInsertPages, c.pages);
  steps.type(kInsertQuantity, c.quantity);
  if (c.alert) {
    // A refused entry shows the alert and keeps the dialog open. The answer is queued ahead of the
    // OK click that raises the alert, and Cancel then closes the dialog so that the panel's click
    // can return.
    steps.answer(robot::Button::Default, c.alert).click(kInsertsOK).click(kInsertsCancel);
  } else {
    steps.click(kInsertsOK);
  }
  clickWith(kAddInsertsButtonID, "Inserts", std::move(steps));
  EXPECT_EQ(inserts(), c.inserts);
  // The undo state appears only when the inserts were accepted, so a refused entry leaves nothing
  // to undo.
  EXPECT_EQ(panel()->undoInserts != nullptr, c.alert == nullptr);
}

// A range is expanded into one insert per page, each with the full quantity: "2-4" with 5 gives
// pages 2, 3 and 4 with 5 each. That is why the open range "5-" is refused here, while the
// exceptions dialog accepts it.
INSTANTIATE_TEST_SUITE_P(
    Table, InsertsDialogCases,
    ::testing::Values(
        InsertsCase{"BeforePage1", "Before Page 1", nullptr, "2", {{0, 2}}, nullptr},
        InsertsCase{"TwoPages", nullptr, "3,7", "1", {{3, 1}, {7, 1}}, nullptr},
        InsertsCase{"ARange", nullptr, "2-4", "5", {{2, 5}, {3, 5}, {4, 5}}, nullptr},
        InsertsCase{"Reversed", nullptr, "5-2", "1", {}, "Invalid Range"},
        InsertsCase{"TooLong", nullptr, "123456789", "1", {}, "Page Number Limit"},
        InsertsCase{"OpenRange", nullptr, "5-", "1", {}, "Too Many Pages"}),
    [](const auto& info) { return std::string(info.param.name); });

// OK needs either pages or an option that takes none. Typing 3 enables it and clearing the field
// disables it; "Before Page 1" enables it with the field empty and disabled; going back to "After
// Page(s)" finds the field still empty and disables it again.
TEST_F(DialogTest, InsertsOKWaitsForPagesAndEditingReplacesTheInsert) {
  clickWith(kAddInsertsButtonID, "Inserts",
            robot::Steps()
                .expectEnabled(kInsertsOK, false)
                .type(kInsertPages, "3")
                .expectEnabled(kInsertsOK)
                .type(kInsertPages, "")
                .expectEnabled(kInsertsOK, false)
                .choose(kInsertOption, "Before Page 1")
                .expectEnabled(kInsertsOK)
                .expectEnabled(kInsertPages, false)
                .choose(kInsertOption, "After Page(s)")
                .expectEnabled(kInsertsOK, false)
                .type(kInsertPages, "3,7")
                .snapshot(producttest::picturePath("Inserts.png"))
                .click(kInsertsOK));
  // No quantity was typed, so the 1 in each pair is the value the dialog starts with.
  ASSERT_EQ(inserts(), (std::vector<std::pair<SInt32, SInt32>>{{3, 1}, {7, 1}}));
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("Inserts", robot::Steps()
                           .expectText(kInsertPages, "3")
                           .type(kInsertPages, "4")
                           .type(kInsertQuantity, "3")
                           .click(kInsertsOK));
  // Row 1 is the insert after page 3. Editing it puts page 4, quantity 3, in its place and leaves
  // the insert after page 7 alone; adding instead would give three inserts.
  ASSERT_TRUE(bot.perform(window_, robot::Steps().clickRow(kPanelList, 1).click({'VPDE', kEditButtonID})));
  EXPECT_EQ(inserts(), (std::vector<std::pair<SInt32, SInt32>>{{4, 3}, {7, 1}}));
  EXPECT_EQ(pagesAndTypes(), (std::vector<std::string>{"4 Insert", "7 Insert"}));
}

// ---- Exceptions ------------------------------------------------------------------

const robot::Target kExceptionPages{'VPDE', kExceptionPagesFieldID};
const robot::Target kExceptionPlex{'VPDE', kExceptionPlexPopupID};
const robot::Target kExceptionsOK{'VPDE', kExceptionsOKButtonID};
const robot::Target kExceptionsCancel{'VPDE', kExceptionsCancelButtonID};
const robot::Target kExceptionTabs{'VPDE', kExceptionsTabsID};
const robot::Target kShiftButton{'VPDE', kExceptionShiftButtonID};

// Pages as typed and the ranges they must give, as start and end. A null alert means the entry is
// accepted; otherwise the ranges are empty and the alert's text is expected.
struct ExceptionsCase {
  const char* name;
  const char* pages;
  std::vector<std::pair<SInt32, SInt32>> ranges;
  const char* alert;
};

class ExceptionsDialogCases : public DialogTest, public ::testing::WithParamInterface<ExceptionsCase> {};

TEST_P(ExceptionsDialogCases, ThePagesMakeTheRanges) {
  const ExceptionsCase& c = GetParam();
  robot::Steps steps;
  // "2-Sided" is chosen in every case, so that each range made can be checked for plex 2 below.
  steps.type(kExceptionPages, c.pages).choose(kExceptionPlex, "2-Sided");
  if (c.alert) {
    // As with the inserts, the alert leaves the dialog open, and the added Cancel is what ends it.
    steps.answer(robot::Button::Default, c.alert).click(kExceptionsOK).click(kExceptionsCancel);
  } else {
    steps.click(kExceptionsOK);
  }
  clickWith(kAddExceptionsButtonID, "Production Exceptions", std::move(steps));
  EXPECT_EQ(exceptions(), c.ranges);
  // Every range from one entry gets the same settings. For a refused entry the list is empty and
  // the loop checks nothing.
  for (long i = 0; i < panel()->exceptions->count(); ++i) EXPECT_EQ(panel()->exceptions->pageAtIndex(i)->plex(), 2);
  EXPECT_EQ(panel()->undoExceptions != nullptr, c.alert == nullptr);
}

// A range stays one exception here: "2-4,9" gives {2, 4} and {9, 9}. An open range ends at
// 9999999. The lone dash contains characters but no page number, and it is refused with an alert
// of its own.
INSTANTIATE_TEST_SUITE_P(Table, ExceptionsDialogCases,
                         ::testing::Values(ExceptionsCase{"RangeAndPage", "2-4,9", {{2, 4}, {9, 9}}, nullptr},
                                           ExceptionsCase{"OpenRange", "5-", {{5, 9999999}}, nullptr},
                                           // A valid range before the failing one is not kept either.
                                           ExceptionsCase{"PageZero", "3-4,0-3", {}, "Invalid Page Numbers"},
                                           ExceptionsCase{"LoneDash", " - ", {}, "Invalid Pages"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one exception through creation, editing and storing. The edit changes its pages from
// 5-10 to 7-8 and sets an image shift in a second dialog, and both must end up in the one entry
// that replaces the old one.
TEST_F(DialogTest, EditingAnExceptionReplacesItAndTheImageShiftTravelsWithIt) {
  clickWith(kAddExceptionsButtonID, "Production Exceptions",
            robot::Steps().type(kExceptionPages, "5-10").click(kExceptionsOK));
  ASSERT_EQ(exceptions(), (std::vector<std::pair<SInt32, SInt32>>{{5, 10}}));
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The shift button is on the second tab, so the tab is switched and the button's visibility
  // confirmed before it is clicked. The picture and the OK click follow once the inner dialog has
  // closed.
  bot.queue("Production Exceptions", robot::Steps()
                                         .expectText(kExceptionPages, "5-10")
                                         .type(kExceptionPages, "7-8")
                                         .click(kExceptionTabs, 2)
                                         .expectVisible(kShiftButton)
                                         .click(kShiftButton)
                                         .snapshot(producttest::picturePath("ProductionExceptions.png"))
                                         .click(kExceptionsOK));
  // This dialog opens from inside the exceptions dialog, so its steps are queued before the outer
  // perform starts; there is no chance to add them later.
  bot.queue("ImageShift", robot::Steps()
                              .expectSelected({'VPDE', 964}, "Use Job Setting")
                              .choose({'VPDE', 964}, "Independent")
                              .type({'VPDE', 971}, "0.50")
                              .click({'VPDE', 1}));
  ASSERT_TRUE(bot.perform(window_, robot::Steps().clickRow(kPanelList, 1).click({'VPDE', kEditButtonID})));
  ASSERT_EQ(exceptions(), (std::vector<std::pair<SInt32, SInt32>>{{7, 8}}));
  const _IS_Options* shift = panel()->exceptions->pageAtIndex(0)->imageShift();
  EXPECT_EQ(shift->option, 1);
  // The shift is kept in hundredths: 0.50 as typed is stored as 50.
  EXPECT_EQ(shift->X1, 50);
  EXPECT_EQ(rows()[0], "7-8 | Exception | Image Shift: Independent");
  // The panel is written to the ticket first. The shift must then be found in the dictionary of
  // the exception itself, not just in the panel's object.
  ASSERT_EQ(sync(0), noErr);
  CFArrayRef stored = nullptr;
  ASSERT_EQ(PMTicketGetCFArray(ticket_, kPMTopLevel, kPMTopLevel, kExceptionListKey, &stored), noErr);
  auto page = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(stored, 0));
  EXPECT_TRUE(CFDictionaryContainsKey(page, CFSTR("com.orvel.print.ImageShiftOptionsPage")));
}

// Each call has one argument wrong: a null bundle, a second argument of 1 where 0 is accepted, or
// a missing list or result. No robot is queued, so the calls have to answer paramErr before any
// dialog opens, or nothing would close it.
TEST_F(DialogTest, TheDialogsRefuseBadArguments) {
  short result = 0;
  InsertList inserts;
  ExceptionPageList exceptions;
  Cover* front = nullptr;
  Cover* back = nullptr;
  EXPECT_EQ(RunModalInsertsDialog(nullptr, 0, nullptr, &inserts, nullptr, &result), paramErr);
  EXPECT_EQ(RunModalInsertsDialog(bundle_, 1, nullptr, &inserts, nullptr, &result), paramErr);
  EXPECT_EQ(RunModalInsertsDialog(bundle_, 0, nullptr, nullptr, nullptr, &result), paramErr);
  EXPECT_EQ(RunModalExceptionsDialog(bundle_, 1, nullptr, ticket_, &exceptions, nullptr, &result), paramErr);
  EXPECT_EQ(RunModalExceptionsDialog(bundle_, 0, nullptr, ticket_, &exceptions, nullptr, nullptr), paramErr);
  EXPECT_EQ(RunModalCoversDialog(nullptr, 0, nullptr, &front, &back, &result, nullptr), paramErr);
  EXPECT_EQ(RunModalCoversDialog(bundle_, 1, nullptr, &front, &back, &result, nullptr), paramErr);
}

}  // namespace
