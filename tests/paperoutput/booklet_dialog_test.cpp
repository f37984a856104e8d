// The booklet creation and options dialogs from the product's nib, driven
// by the robot on a real panel context: what the special pages and the
// panel's staples allow, the radios and the panel's staple items, click
// sequences, an untouched OK, Cancel, the spin groups and the size popup,
// the preview's pictures, the options windows, and the panel's command
// around the dialog.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "paperoutput/BookletCreationDialog.h"
#include "paperoutput/PanelFixture.h"
#include "paperoutput/PaperOutputCommands.h"
#include "platform/robot.h"
#include "services/TicketAccess.h"

namespace {

using potest::PanelTest;
using potest::productBundle;

// Fills the paper size field when no size is chosen; the size popup then shows "Off".
constexpr SInt32 kUnset = kSettingMapUnsetValue;

// These targets serve the creation dialog and both options windows alike, since the controls keep
// their signature and IDs in whichever of the windows holds them.
const robot::Target kFoldNone{'VPDE', kBookletFoldNoneID};
const robot::Target kFold{'VPDE', kBookletFoldID};
const robot::Target kFoldStaple{'VPDE', kBookletFoldStapleID};
const robot::Target kLayoutNone{'VPDE', kBookletLayoutNoneID};
const robot::Target kLayoutOn{'VPDE', kBookletLayoutOnID};
const robot::Target kOutlines{'VPDE', kBookletDrawOutlinesID};
const robot::Target kSize{'VPDE', kBookletSizePopupID};
const robot::Target kGutterField{'VPDE', kBookletGutterFieldID};
const robot::Target kGutterArrows{'VPDE', kBookletGutterArrowsID};
const robot::Target kCreepField{'VPDE', kBookletCreepFieldID};
const robot::Target kCreepArrows{'VPDE', kBookletCreepArrowsID};
const robot::Target kSquareFold{'VPDE', kBookletSquareFoldButtonID};
const robot::Target kOK{'VPDE', kBookletOKButtonID};
const robot::Target kCancel{'VPDE', kBookletCancelButtonID};

// Compares the bundle by pointer, so two records match only when both were given the same bundle
// reference.
bool sameRecord(const _BookletCreationParams& a, const _BookletCreationParams& b) {
  return a.bundle == b.bundle && a.bookletFold == b.bookletFold && a.bookletLayout == b.bookletLayout &&
         a.drawOutlines == b.drawOutlines && a.newPaperSize == b.newPaperSize && a.gutter == b.gutter &&
         a.creep == b.creep;
}

// Leaves the bundle out: if two records differ in nothing but the bundle, the failure text looks
// as if they agree.
std::string describe(const _BookletCreationParams& p) {
  return "fold " + std::to_string(p.bookletFold) + ", layout " + std::to_string(p.bookletLayout) + ", outlines " +
         std::to_string(p.drawOutlines) + ", size " + std::to_string(p.newPaperSize) + ", gutter " +
         std::to_string(p.gutter) + ", creep " + std::to_string(p.creep);
}

// Opens a real panel first, because the dialog takes its staple values and its ticket from the
// panel's context and session. Tests change context_ or the ticket after SetUp and before they run
// the dialog.
class BookletDialog : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    openPanel();
    registerHelpBook();
  }

  // Looked up afresh at each call rather than kept, so a test works on the ticket the session
  // holds at that moment.
  PMTicketRef ticket() const {
    PMTicketRef t = nullptr;
    GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &t);
    return t;
  }

  // Codes used throughout: fold 1 is none, 43 is Booklet Fold, 53 is Booklet Fold and Staple;
  // layout 1 is on and 2 is off; outlines 2 is checked. So record(1, 2) is a record with no
  // booklet at all, with a gutter of 24 and no creep.
  _BookletCreationParams record(SInt32 fold, SInt32 layout, SInt32 outlines = 2) const {
    return _BookletCreationParams{productBundle(), fold, layout, outlines, kUnset, 24, 0};
  }

  // Runs the creation dialog on the panel's context with the steps.
  OSStatus run(_BookletCreationParams* params, robot::Steps steps) {
    // The steps must be queued before the modal call, which does not return until the dialog
    // closes. They must therefore end with OK, Cancel or Escape. The dialog writes its result into
    // params in place.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("BookletCreation", std::move(steps));
    return RunModalBookletCreationDialog(params, context_);
  }

  // An item missing from the menu counts as disabled. A test that expects false should first make
  // sure that the item exists, as Radios does, or it would pass for the wrong reason.
  bool stapleItemEnabled(UInt32 command) const {
    MenuItemIndex item = finishingItem(command);
    return item && IsMenuItemEnabled(finishingMenu(), item);
  }

  // The booklet choices the radios offer, as enabled states of Booklet
  // Layout, Booklet Fold and Booklet Fold and Staple.
  static robot::Steps& expectBookletChoices(robot::Steps& s, bool enabled) {
    // Appends to the caller's steps and returns them, so it can be called more than once in a
    // sequence to check the same rule at different moments.
    return s.expectEnabled(kLayoutOn, enabled).expectEnabled(kFold, enabled).expectEnabled(kFoldStaple, enabled);
  }
};

// ---- What the special pages allow ------------------------------------------------

CFArrayRef makeList(int entries) {
  // The caller owns the returned array and must release it. With 0 entries the result is an empty
  // array, not null, which the empty exception list case depends on.
  CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  for (int i = 0; i < entries; ++i) {
    CFMutableDictionaryRef page =
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Page numbers count from 1, so the first entry starts at page 1.
    WriteTicketValue(page, CFSTR("StartPage"), i + 1);
    CFArrayAppendValue(list, page);
    // The array retained the page when it was appended, so this leaves the array as its owner.
    CFRelease(page);
  }
  return list;
}

struct SpecialPagesCase {
  const char* name;
  int exceptions;  // -1: no key
  int inserts;     // -1: no key
  bool frontCover, backCover;
  bool bookletAllowed;
};

// A back cover alone rules a booklet out, yet a front and a back cover together allow it. The last
// two rows fix the order of the checks: exceptions before covers, and a list that is present but
// empty ends the search with the booklet allowed.
const SpecialPagesCase kSpecialPages[] = {
    {"none", -1, -1, false, false, true},
    {"one_exception", 1, -1, false, false, false},
    {"one_insert", -1, 2, false, false, false},
    {"front_cover", -1, -1, true, false, true},
    {"back_cover", -1, -1, false, true, false},
    {"front_and_back_cover", -1, -1, true, true, true},
    // The exception list is looked at first and decides.
    {"one_exception_and_front_cover", 1, -1, true, false, false},
    // An empty list decides nothing: the covers after it are not looked at.
    {"empty_exceptions_and_back_cover", 0, -1, false, true, true},
};

class SpecialPages : public BookletDialog, public ::testing::WithParamInterface<SpecialPagesCase> {};

// The ticket is prepared before the dialog runs. The record starts with no fold and no layout, so
// the three booklet choices are judged while none of them is selected.
TEST_P(SpecialPages, DecideTheBookletChoices) {
  const SpecialPagesCase& c = GetParam();
  auto setList = [&](CFStringRef key, int entries) {
    // Minus one leaves the key out of the ticket, while 0 writes an empty list; the two give
    // different results once a back cover follows.
    if (entries < 0) return;
    CFArrayRef list = makeList(entries);
    PMTicketSetCFArray(ticket(), CFSTR("com.orvel.print"), key, list, false);
    CFRelease(list);
  };
  setList(kSpecialPagesExceptionListKey, c.exceptions);
  setList(kSpecialPagesInsertListKey, c.inserts);
  // The dictionary stays empty: the presence of a cover key decides, whatever the cover holds. One
  // dictionary serves both keys and is released after both writes.
  CFMutableDictionaryRef cover =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (c.frontCover) PMTicketSetCFDictionary(ticket(), CFSTR("com.orvel.print"), kSpecialPagesFrontCoverKey, cover, false);
  if (c.backCover) PMTicketSetCFDictionary(ticket(), CFSTR("com.orvel.print"), kSpecialPagesBackCoverKey, cover, false);
  CFRelease(cover);

  _BookletCreationParams params = record(1, 2);
  robot::Steps steps;
  expectBookletChoices(steps, c.bookletAllowed);
  // A click elsewhere redraws the dialog from the record: the rule holds.
  steps.click(kFoldNone);
  expectBookletChoices(steps, c.bookletAllowed);
  // The two "none" radios stay enabled even when a booklet is ruled out, so a booklet in the
  // record can still be given up.
  steps.expectEnabled(kFoldNone).expectEnabled(kLayoutNone).click(kOK);
  EXPECT_EQ(run(&params, std::move(steps)), noErr);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores. The same holds for the other tables below.
INSTANTIATE_TEST_SUITE_P(Ticket, SpecialPages, ::testing::ValuesIn(kSpecialPages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Staples and the record ----------------------------------------------------------

struct StaplesCase {
  const char* name;
  SInt32 staple1, staple2, four;
  bool bookletAllowed;
};

// Every encoding of "no staple" allows a booklet: 1 (None), 0 (the
// printer-default and none commands, a key missing from the ticket).
const StaplesCase kStaples[] = {
    {"all_one", 1, 1, 1, true},          {"all_zero", 0, 0, 0, true},
    {"mixed_none_codes", 0, 1, 0, true}, {"one_staple", 5, 1, 1, false},
    {"two_staples", 0, 11, 0, false},    {"four_staples", 1, 1, 54, false},
};

class Staples : public BookletDialog, public ::testing::WithParamInterface<StaplesCase> {};

// A single real staple in one of the three fields is enough to rule the booklet out: in
// "two_staples" the fields are 0, 11 and 0, and the 11 decides.
TEST_P(Staples, RuleTheBookletChoices) {
  const StaplesCase& c = GetParam();
  context_->FinishingStaple1Value = c.staple1;
  context_->FinishingStaple2Value = c.staple2;
  context_->officeFourStapleValue = c.four;
  _BookletCreationParams params = record(1, 2);
  robot::Steps steps;
  expectBookletChoices(steps, c.bookletAllowed);
  steps.click(kOK);
  EXPECT_EQ(run(&params, std::move(steps)), noErr);
}

INSTANTIATE_TEST_SUITE_P(Panel, Staples, ::testing::ValuesIn(kStaples),
                         [](const auto& info) { return std::string(info.param.name); });

// The first three numbers go into the record; the flags say how the controls must show it.
struct RadiosCase {
  const char* name;
  SInt32 fold, layout, outlines;
  bool foldNone, fold43, fold53, layoutNone, layoutOn, outlinesChecked;
  bool stapleItems;  // the panel's staple items while the dialog is open
};

// The staple items stay enabled only while the fold is neither 43 nor 53 and the layout is off.
// Fold 43 with layout 2 still disables them, and so does layout 1 with fold 1. A fold the dialog
// has no radio for, such as 41, shows as no fold.
const RadiosCase kRadios[] = {
    {"nothing", 1, 2, 1, true, false, false, true, false, false, true},
    {"another_fold", 41, 2, 0, true, false, false, true, false, false, true},
    {"fold", 43, 1, 2, false, true, false, false, true, true, false},
    {"fold_and_staple", 53, 1, 1, false, false, true, false, true, false, false},
    {"fold_without_layout", 43, 2, 1, false, true, false, true, false, false, false},
    {"layout_only", 1, 1, 2, true, false, false, false, true, true, false},
};

class Radios : public BookletDialog, public ::testing::WithParamInterface<RadiosCase> {};

TEST_P(Radios, ShowTheRecordAndRuleTheStapleItems) {
  const RadiosCase& c = GetParam();
  // Without this item in the menu, the rows that expect disabled staple items would pass without
  // testing anything.
  ASSERT_NE(finishingItem('Stp1'), 0);
  _BookletCreationParams params = record(c.fold, c.layout, c.outlines);
  robot::Steps steps;
  steps.expectValue(kFoldNone, c.foldNone)
      .expectValue(kFold, c.fold43)
      .expectValue(kFoldStaple, c.fold53)
      .expectValue(kLayoutNone, c.layoutNone)
      .expectValue(kLayoutOn, c.layoutOn)
      .expectValue(kOutlines, c.outlinesChecked)
      // Outlines, size, gutter and creep go with the layout.
      .expectEnabled(kOutlines, c.layoutOn)
      .expectEnabled(kSize, c.layoutOn)
      .expectEnabled(kGutterField, c.layoutOn)
      .expectEnabled(kCreepArrows, c.layoutOn)
      .call("staple items", [&](WindowRef) {
        // Read from inside the open dialog, because closing it with Cancel restores the items and
        // the state would be lost.
        EXPECT_EQ(stapleItemEnabled('Stp1'), c.stapleItems);
        EXPECT_EQ(stapleItemEnabled('Stp2'), c.stapleItems);
      })
      .click(kCancel);
  // The expectations above only run during this call; the steps merely record them until then.
  EXPECT_EQ(run(&params, std::move(steps)), kBookletCancelled);
  // Cancel gives the items back as they were.
  EXPECT_TRUE(stapleItemEnabled('Stp1'));
  EXPECT_TRUE(stapleItemEnabled('Stp2'));
}

INSTANTIATE_TEST_SUITE_P(Record, Radios, ::testing::ValuesIn(kRadios),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Clicks, OK and Cancel -------------------------------------------------------------

struct ClicksCase {
  const char* name;
  _BookletCreationParams given;  // bundle filled in by the test
  // Adds the clicks under test but not the closing OK or Cancel, since the test runs the same
  // sequence once with each.
  std::function<void(robot::Steps&)> act;
  _BookletCreationParams expected;
};

// Records are written as bundle, fold, layout, outlines, size, gutter, creep. For example
// {nullptr, 1, 1, 1, 4, 30, 2} is no fold, layout on, outlines off, size item 4, gutter 30 and
// creep 2.
const ClicksCase kClicks[] = {
    {"fold_turns_the_layout_on", {nullptr, 1, 2, 1, kUnset, 24, 0},
     [](robot::Steps& s) {
       // Choosing a fold switches the layout from 2 to 1 by itself, which in turn enables the
       // outlines box.
       s.click(kFold).expectValue(kLayoutOn, 1).expectValue(kLayoutNone, 0).expectEnabled(kOutlines);
     },
     {nullptr, 43, 1, 1, kUnset, 24, 0}},
    {"fold_none_turns_it_off", {nullptr, 53, 1, 2, kUnset, 24, 0},
     [](robot::Steps& s) {
       // Giving up the fold also turns the layout off. The outlines box is disabled but its value
       // is kept: 2 goes in and 2 comes out.
       s.click(kFoldNone).expectValue(kLayoutOn, 0).expectValue(kLayoutNone, 1).expectEnabled(kOutlines, false);
     },
     {nullptr, 1, 2, 2, kUnset, 24, 0}},
    {"layout_on_its_own_after_a_fold", {nullptr, 1, 2, 1, kUnset, 24, 0},
     [](robot::Steps& s) {
       // The link runs one way: turning the layout off leaves the fold at 53. The layout must be
       // on again before the outlines click, as the box is disabled without it; that click takes
       // outlines from 1 to 2.
       s.click(kFoldStaple).click(kLayoutNone).expectValue(kFoldStaple, 1).expectEnabled(kOutlines, false);
       s.click(kLayoutOn).click(kOutlines);
     },
     {nullptr, 53, 1, 2, kUnset, 24, 0}},
    {"layout_alone", {nullptr, 1, 2, 1, kUnset, 24, 0},
     [](robot::Steps& s) { s.click(kLayoutOn).expectValue(kFoldNone, 1); },
     {nullptr, 1, 1, 1, kUnset, 24, 0}},
    {"another_fold_given_up_for_a_booklet_fold", {nullptr, 41, 2, 1, kUnset, 24, 0},
     [](robot::Steps& s) { s.click(kFold).click(kFoldNone); },
     {nullptr, 1, 2, 1, kUnset, 24, 0}},
    {"gutter_creep_and_size", {nullptr, 1, 1, 1, kUnset, 24, 0},
     [](robot::Steps& s) {
       // Creep is kept in tenths: two clicks on the up arrow take it from 0 to 2, shown as "0.2".
       // The record keeps the ticket value of the chosen size, here 4 for A4, not its title.
       s.type(kGutterField, "30")
           .click(kCreepArrows, kControlUpButtonPart)
           .click(kCreepArrows, kControlUpButtonPart)
           .expectText(kCreepField, "0.2")
           .expectSelected(kSize, "Off")
           .choose(kSize, "A4 (210 x 297 mm)");
     },
     {nullptr, 1, 1, 1, 4, 30, 2}},
    {"gutter_clamped", {nullptr, 1, 1, 1, 4, 24, 10},
     [](robot::Steps& s) {
       // The limits are 216 for the gutter and 10 for the creep. A typed 400 comes back as 216,
       // and an up click at 10, shown as "1.0", changes nothing. The typed gutter also replaces
       // whatever the down arrow left.
       s.expectSelected(kSize, "A4 (210 x 297 mm)").expectText(kCreepField, "1.0").click(kGutterArrows, kControlDownButtonPart);
       s.type(kGutterField, "400").click(kCreepArrows, kControlUpButtonPart);
     },
     {nullptr, 1, 1, 1, 4, 216, 10}},
    // Nothing touched: a fold and an outline value the dialog cannot show
    // come back as they went in.
    {"untouched_other_fold", {nullptr, 41, 2, 0, kUnset, 24, 0}, [](robot::Steps&) {},
     {nullptr, 41, 2, 0, kUnset, 24, 0}},
    {"untouched_booklet", {nullptr, 53, 1, 2, 5, 100, 3}, [](robot::Steps&) {},
     {nullptr, 53, 1, 2, 5, 100, 3}},
    {"untouched_unknown_layout", {nullptr, 0, 0, 0, kUnset, 0, 0}, [](robot::Steps&) {},
     {nullptr, 0, 0, 0, kUnset, 0, 0}},
};

class Clicks : public BookletDialog, public ::testing::WithParamInterface<ClicksCase> {};

TEST_P(Clicks, GiveTheRecordOnOKAndNothingOnCancel) {
  const ClicksCase& c = GetParam();
  // The table is constant and holds no bundle, so the test works on copies and gives both the same
  // one; otherwise the pointer comparison in sameRecord would fail.
  _BookletCreationParams given = c.given, expected = c.expected;
  given.bundle = expected.bundle = productBundle();

  _BookletCreationParams params = given;
  robot::Steps steps;
  c.act(steps);
  steps.click(kOK);
  EXPECT_EQ(run(&params, std::move(steps)), noErr);
  EXPECT_TRUE(sameRecord(params, expected)) << describe(params);

  // The first run wrote its result into params, so the record is put back before the second run.
  params = given;
  // The first steps were moved into the robot and cannot be used again, so the sequence is built a
  // second time.
  robot::Steps cancelled;
  c.act(cancelled);
  cancelled.click(kCancel);
  EXPECT_EQ(run(&params, std::move(cancelled)), kBookletCancelled);
  // Compared with the record as given, not as expected: the clicks changed the controls, but
  // Cancel must leave the caller's record alone.
  EXPECT_TRUE(sameRecord(params, given)) << describe(params);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Clicks, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookletDialog, HelpAndTheHiddenFinishers) {
  // The list of requests may already hold some from earlier, so the test counts from here and
  // looks at the last one.
  const size_t before = robot::helpRequests().size();
  _BookletCreationParams params = record(43, 1);
  robot::Steps steps;
  // Escape ends the dialog with the same result as Cancel.
  steps.command(kBookletHelpCommand).expectVisible(kSquareFold, false).pressEscape();
  EXPECT_EQ(run(&params, std::move(steps)), kBookletCancelled);
  const auto requests = robot::helpRequests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back().page, "Paper_Output/Finishing/db_booklet_creation_d.htm");
  // No steps are queued for this call: a null record must be refused before a window opens, or the
  // dialog would wait for input.
  EXPECT_EQ(RunModalBookletCreationDialog(nullptr, context_), paramErr);
}

TEST_F(BookletDialog, TheSquareFoldCommandOpensItsDialogOnThePanelsValues) {
  // Starts with square fold off, so that finding it on afterwards shows that the inner dialog
  // wrote to the panel's context. The booklet record has no field for it.
  context_->squareFoldEnabled = false;
  context_->FinishingSquareFoldValue = kSquareFoldNormal;
  _BookletCreationParams params = record(53, 1);
  // The robot is set up here rather than through run(), which queues steps for one dialog only;
  // this test needs a second set for the square fold dialog that opens on top.
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("BookletCreation", robot::Steps().command(kBookletSquareFoldCommand).click(kOK));
  bot.queue("SquareFold", robot::Steps().click(robot::Target{'VPDE', 4101}).click(robot::Target{'VPDE', 4104}));
  EXPECT_EQ(RunModalBookletCreationDialog(&params, context_), noErr);
  EXPECT_TRUE(context_->squareFoldEnabled);
  EXPECT_EQ(context_->FinishingSquareFoldValue, kSquareFoldNormal);
}

// ---- The preview ---------------------------------------------------------------------

struct PreviewCase {
  SInt32 fold, layout, outlines;
  const char* picture;
};

// Outlines count only with the layout on: fold 43 with layout 2 gives the plain fold picture even
// though outlines is 2. Outlines 0 and 1 both mean none, and folds other than 43 and 53 count as
// no fold, so 41 with layout 1 gives the plain booklet.
const PreviewCase kPreviewCases[] = {
    {43, 1, 2, "BookletCreation_Booklet-Fold-Outlines.gif"},
    {43, 1, 1, "BookletCreation_Booklet-Fold.gif"},
    {43, 2, 2, "BookletCreation_Fold.gif"},
    {53, 1, 2, "BookletCreation_Booklet-Fold-Staple-Outlines.gif"},
    {53, 1, 0, "BookletCreation_Booklet-Fold-Staple.gif"},
    {53, 2, 1, "BookletCreation_Fold-Staple.gif"},
    {1, 1, 2, "BookletCreation_Booklet-Outlines.gif"},
    {41, 1, 1, "BookletCreation_Booklet.gif"},
    {1, 2, 2, "BookletCreation_None.gif"},
    {0, 0, 2, "BookletCreation_None.gif"},
};

// Needs no panel or window, since the picture follows from the three numbers alone.
TEST(BookletPreview, PictureByFoldLayoutAndOutlines) {
  for (const PreviewCase& c : kPreviewCases)
    EXPECT_EQ(potest::utf8(BookletPreviewPicture(c.fold, c.layout, c.outlines)), c.picture)
        << c.fold << " " << c.layout << " " << c.outlines;
}

// Compares no pixels: it writes the picture for a person to look at and checks only that the
// dialog ran and was cancelled.
TEST_F(BookletDialog, PicturesForReview) {
  const std::string folder = std::string(ORVEL_TEST_BINARY_DIR) + "/pictures";
  // Creates missing parent folders too, and does no harm when another test has already made the
  // folder.
  std::filesystem::create_directories(folder);
  _BookletCreationParams params = record(53, 1, 2);
  robot::Steps steps;
  steps.snapshot(folder + "/BookletCreation.png").click(kCancel);
  EXPECT_EQ(run(&params, std::move(steps)), kBookletCancelled);
}

// ---- The options dialog ------------------------------------------------------------------

class BookletOptions : public PanelTest {
 protected:
  // The printer and its features are set before the context is made and the panel opened. A failed
  // assertion in here leaves only this helper, not the test that called it.
  void open(const _InstalledFeatureMap* features) {
    usePrinter(ORVEL_SAMPLE_PPD, features);
    makeWindow();
    makeContext();
    ASSERT_EQ(PaperOutputOpen(reinterpret_cast<PMPDEContext>(context_)), noErr);
  }
};

// The list ends at the entry with a null key, so kNoFeatures below, holding that entry alone, is a
// printer with no installed features.
const _InstalledFeatureMap kBookletFolder[] = {{CFSTR("BiFoldMultiple"), nullptr, nullptr, nullptr, 0},
                                               {nullptr, nullptr, nullptr, nullptr, 0}};
const _InstalledFeatureMap kNoFeatures[] = {{nullptr, nullptr, nullptr, nullptr, 0}};

TEST_F(BookletOptions, WithABookletFolderOffersTheFoldsWhateverThePanelHolds) {
  open(kBookletFolder);
  // A creation dialog ran on this panel, whose staples now rule out a
  // booklet there; the options dialog has no panel and is not ruled by it,
  // nor does it open the panel's square fold dialog.
  _BookletCreationParams params{productBundle(), 1, 2, 1, kUnset, 24, 0};
  {
    // The block ends this robot before the next one is made for the options dialog.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("BookletCreation", robot::Steps().click(kCancel));
    EXPECT_EQ(RunModalBookletCreationDialog(&params, context_), kBookletCancelled);
  }
  // The creation dialog leaves its panel in this global even after Cancel. That is what makes the
  // next step a real test: the options dialog could reach the panel's staples through it, but must
  // not.
  EXPECT_EQ(bookletPaperOutputContext, context_);
  // The same value that rules the booklet out in the "one_staple" case.
  context_->FinishingStaple1Value = 5;
  const std::string folder = std::string(ORVEL_TEST_BINARY_DIR) + "/pictures";
  std::filesystem::create_directories(folder);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The window's name shows which one was opened: this one has fold radios, while a printer
  // without the folder gets "BookletOptions". No steps are queued for a square fold dialog, as
  // none may open on the command.
  bot.queue("BookletFinishingOptions", robot::Steps()
                                           .expectEnabled(kFoldStaple)
                                           .expectEnabled(kLayoutOn)
                                           .click(kFoldStaple)
                                           .command(kBookletSquareFoldCommand)
                                           .snapshot(folder + "/BookletFinishingOptions.png")
                                           .click(kOK));
  EXPECT_EQ(RunModalBookletOptionsDialog(&params), noErr);
  // One click on Fold and Staple changed both values: the fold from 1 to 53 and, with it, the
  // layout from 2 to 1.
  EXPECT_EQ(params.bookletFold, 53);
  EXPECT_EQ(params.bookletLayout, 1);

  // The panel's Terminate forgets its context.
  PaperOutputTerminate(reinterpret_cast<PMPDEContext>(context_), noErr);
  // The context is finished after Terminate, so the fixture's pointer to it is cleared and later
  // code cannot use it.
  context_ = nullptr;
  EXPECT_EQ(bookletPaperOutputContext, nullptr);
}

TEST_F(BookletOptions, WithoutOneOnlyTheLayout) {
  open(kNoFeatures);
  const std::string folder = std::string(ORVEL_TEST_BINARY_DIR) + "/pictures";
  std::filesystem::create_directories(folder);
  // Fold 43 stays: the window has no fold radios to change it.
  _BookletCreationParams params{productBundle(), 43, 2, 1, kUnset, 24, 0};
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The layout must be turned on before the gutter is typed, because the record starts with layout
  // 2, which keeps the gutter field disabled.
  bot.queue("BookletOptions", robot::Steps()
                                  .call("no fold radios",
                                        [](WindowRef w) { EXPECT_EQ(robot::findControl(w, kFold), nullptr); })
                                  .click(kLayoutOn)
                                  .type(kGutterField, "48")
                                  .snapshot(folder + "/BookletOptions.png")
                                  .click(kOK));
  EXPECT_EQ(RunModalBookletOptionsDialog(&params), noErr);
  // The fold survives although the window cannot show it, while the layout and the gutter take the
  // new values.
  EXPECT_EQ(params.bookletFold, 43);
  EXPECT_EQ(params.bookletLayout, 1);
  EXPECT_EQ(params.gutter, 48);
  EXPECT_EQ(RunModalBookletOptionsDialog(nullptr), paramErr);
}

// ---- The panel's command around the dialog -------------------------------------------------

class BookletCommand : public BookletDialog {
 protected:
  void SetUp() override {
    BookletDialog::SetUp();
    // This global outlives a single test. Left over from an earlier one, it would pass for a saved
    // two-sided value, so it starts at 0.
    duplexFinisherPreviousValue = 0;
  }
  OSStatus chooseFinishing(UInt32 command) {
    MenuItemIndex item = finishingItem(command);
    // A fatal assertion cannot be used in a function that returns a value, so a missing item is
    // reported here and the call still goes on with item 0.
    EXPECT_NE(item, 0) << fourCC(command);
    return ui::automation::choosePopupItem(context_->finishingMenuButton, item);
  }
};

// Links the menu command with the dialog's rule: Printer Default writes 0 rather than 1 into the
// staple fields, and the dialog must read 0 as no staple too.
TEST_F(BookletCommand, PrinterDefaultFinishingLeavesTheBookletChoicesOpen) {
  // One staple, then Printer Default: every staple field goes to 0.
  context_->FinishingStaple1Value = 5;
  ASSERT_EQ(chooseFinishing('Pdef'), noErr);
  EXPECT_FALSE(context_->staplesNotOff);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  robot::Steps steps;
  expectBookletChoices(steps, true);
  steps.click(kFoldStaple).click(kOK);
  bot.queue("BookletCreation", std::move(steps));
  // The dialog runs inside this call, so its steps have to be queued first; the panel's values can
  // be checked as soon as it returns.
  sendCommand('Bkcr');
  EXPECT_EQ(context_->FinishingFoldValue, 53);
  // Finishing option 24 stands for a booklet fold of either kind: it goes with fold 53 here and
  // with 43 in the Cancel test below.
  EXPECT_EQ(context_->FinishingOptions, 24);
  EXPECT_EQ(context_->BookletLayout, 1);
}

TEST_F(BookletCommand, UntouchedOKKeepsAFoldOfAnotherFinishing) {
  context_->FinishingOptions = 40;
  context_->FinishingFoldValue = 41;
  // Sets the three staple fields to 1, the explicit "None" code, so no staple interferes with the
  // booklet choices.
  context_->FinishingStaple1Value = context_->FinishingStaple2Value = context_->officeFourStapleValue = 1;
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("BookletCreation", robot::Steps().click(kOK));
  sendCommand('Bkcr');
  // OK was clicked, but the dialog has no radio for fold 41. Taking the shown "no fold" as an
  // answer would wipe the fold and its option 40; instead both stay and the booklet remains off.
  EXPECT_EQ(context_->FinishingOptions, 40);
  EXPECT_EQ(context_->FinishingFoldValue, 41);
  EXPECT_EQ(context_->BookletLayout, 2);
}

TEST_F(BookletCommand, CancelChangesNothingInThePanel) {
  PPDSetCurrentChoice(ticket(), CFSTR("Duplex"), CFSTR("DuplexNoTumble"));
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Steps queued under the same name are used in order: the first set answers the first opening of
  // the dialog and the second set the next one.
  bot.queue("BookletCreation", robot::Steps().click(kFold).click(kOK));
  bot.queue("BookletCreation", robot::Steps().click(kFoldNone).click(kCancel));
  sendCommand('Bkcr');
  ASSERT_EQ(context_->BookletLayout, 1);
  // The two-sided value from before the booklet, 2 for DuplexNoTumble, is saved so that it can be
  // given back when the booklet is turned off.
  ASSERT_EQ(duplexFinisherPreviousValue, 2);
  // The ticket now holds the booklet's short edge.
  PaperOutputSync(reinterpret_cast<PMPDEContext>(context_), session_, 0);
  // Opens the dialog again with the booklet already on and cancels after a click on No Fold, so a
  // change that leaked past Cancel would show in the fold, the option or the layout.
  sendCommand('Bkcr');
  EXPECT_EQ(context_->BookletLayout, 1);
  EXPECT_EQ(context_->FinishingFoldValue, 43);
  EXPECT_EQ(context_->FinishingOptions, 24);
  // Still the 2 saved before the booklet. Saving again from the ticket, which by now holds the
  // booklet's own short edge, would lose the user's earlier choice.
  EXPECT_EQ(duplexFinisherPreviousValue, 2);
}

}  // namespace
