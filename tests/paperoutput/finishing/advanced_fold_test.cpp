// The advanced fold dialog, run from the bundle's nib and driven by the
// robot as a person uses it: its layout per installed set of folds, the
// fold selected at the start, what OK writes (and that only OK writes),
// the square-fold and trim rows it carries, and its opening from the
// panel's finishing command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paperoutput/FinishingMenu.h"
#include "paperoutput/finishing/AdvancedFoldDialog.h"
#include "paperoutput/finishing/FeatureTable.h"
#include "paperoutput/finishing/FinishingFixture.h"
#include "paperoutput/finishing/SquareFoldTrimDialogs.h"

namespace {

using namespace fintest;

const robot::Target kOK{'VPDE', 1};
const robot::Target kCancel{'VPDE', 2};
// The square fold and trim buttons belong to the rows 1114 to 1117, which the layout test expects
// hidden. Their enabled state can still be checked, as the tri-fold test does.
const robot::Target kSquareFoldButton{'VPDE', 1115};
const robot::Target kTrimButton{'VPDE', 1117};

// In the same order as kRadios, so that a feature and its radio share an index: BiFoldMultiple is
// at index 2, as is radio 1105, and ZFoldSingleOutside is at index 6, as is 1113.
const std::vector<std::string> kAllFolds = {"BiFoldSingleInside", "BiFoldSingleOutside", "BiFoldMultiple",
                                            "CFoldSingleInside",  "CFoldSingleOutside",  "ZFoldSingleInside",
                                            "ZFoldSingleOutside"};

// The fold radios in window order.
const SInt32 kRadios[] = {1101, 1103, 1105, 1107, 1109, 1111, 1113};

// The result stays null if the window has no control with that id.
ControlRef controlOf(WindowRef window, SInt32 id) {
  const ControlID controlID{'VPDE', id};
  ControlRef control = nullptr;
  GetControlByID(window, &controlID, &control);
  return control;
}

// The rectangle starts zeroed, so the result is 0 rather than garbage if no bounds are filled in.
SInt16 topOf(WindowRef window, SInt32 id) {
  Rect r{};
  GetControlBounds(controlOf(window, id), &r);
  return r.top;
}

// Installs a set of fold features, then runs the dialog on the panel's context. The features have
// to be loaded before the dialog opens, because its rows depend on them.
class AdvancedFoldTest : public FinishingTest {
 protected:
  // Can be called repeatedly within a test. The new rows are loaded before the old table is
  // released.
  void install(const std::vector<std::string>& features) {
    auto table = std::make_unique<FeatureTable>(features);
    useFeatures(table->rows());
    // Last on purpose: the assignment destroys the previous table, and useFeatures has by then
    // unloaded the options that pointed into it. Assigning first would leave the loaded features
    // reading freed rows.
    features_ = std::move(table);
  }
  // Returns the dialog's own status. The steps are queued under the window name "Fold" before the
  // modal call, which does not return until the dialog is closed, so each list of steps has to end
  // it.
  OSStatus run(const std::vector<std::string>& features, robot::Steps steps) {
    install(features);
    return play("Fold", std::move(steps), [this] { return RunModalAdvancedFoldFinishingDialog(context_); });
  }

  // Keeps the loaded rows alive between runs and through TearDown, since members are destroyed
  // after it.
  std::unique_ptr<FeatureTable> features_;
};

// ---- Layout --------------------------------------------------------------------------

struct Layout {
  const char* name;
  std::vector<std::string> features;
  // Each row shown moves up by 54 for every hidden row above it. The C fold inside radio, 1107,
  // stands at 197 with all seven rows; without the three rows before it, it stands at 197 - 162 =
  // 35.
  std::vector<std::pair<SInt32, SInt16>> radioTops;  // the visible radios and where they stand
  // Moves up by 54 for every hidden row, including the square fold and trim rows. With one fold
  // shown, 6 + 2 rows are gone, so 516 - 432 = 84.
  SInt16 buttonsTop;                                 // OK, Cancel and Help
  // Shrinks by the same amount as the buttons move, which keeps the margin below them: 556 - 432 =
  // 124 with one fold shown.
  SInt16 height;                                     // the window's content
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class AdvancedFoldLayout : public AdvancedFoldTest, public ::testing::WithParamInterface<Layout> {};

// The measurements are taken inside the running dialog and compared after it has closed, when the
// window is no longer needed.
TEST_P(AdvancedFoldLayout, RowsOfTheFoldsNotInstalledGo) {
  const Layout& layout = GetParam();
  std::vector<std::pair<SInt32, SInt16>> tops;
  SInt16 ok = 0, cancel = 0, help = 0, height = 0;
  bool squareFoldRowsHidden = false;
  EXPECT_EQ(run(layout.features, robot::Steps()
                                     .call("read the layout",
                                           [&](WindowRef w) {
                                             // Collects the visible radios in window order, so the
                                             // comparison below also fails on a row that should
                                             // have gone or on a changed order.
                                             for (SInt32 id : kRadios)
                                               if (IsControlVisible(controlOf(w, id))) tops.push_back({id, topOf(w, id)});
                                             ok = topOf(w, 1);
                                             cancel = topOf(w, 2);
                                             help = topOf(w, 3);
                                             Rect content{};
                                             GetWindowBounds(w, kWindowContentRgn, &content);
                                             height = static_cast<SInt16>(content.bottom - content.top);
                                             // Set to true here and not at the declaration, so
                                             // that the test fails if the callback never runs. One
                                             // visible control among the four turns it false for
                                             // good.
                                             squareFoldRowsHidden = true;
                                             for (SInt32 id = 1114; id <= 1117; ++id)
                                               squareFoldRowsHidden &= !IsControlVisible(controlOf(w, id));
                                           })
                                     .click(kCancel)),
            noErr);
  EXPECT_EQ(tops, layout.radioTops);
  EXPECT_EQ(ok, layout.buttonsTop);
  EXPECT_EQ(cancel, layout.buttonsTop);
  EXPECT_EQ(help, layout.buttonsTop);
  EXPECT_EQ(height, layout.height);
  EXPECT_TRUE(squareFoldRowsHidden);
}

// The nib: rows from 20 at a 54-pixel pitch (radios 15 below their
// picture's top), buttons at 516, the content 556 high.
const Layout kLayouts[] = {
    {"AllSeven",
     kAllFolds,
     {{1101, 35}, {1103, 89}, {1105, 143}, {1107, 197}, {1109, 251}, {1111, 305}, {1113, 359}},
     516 - 108,
     556 - 108},
    // Three rows go before the C fold, five before the Z fold; the buttons
    // and the window lose 5 + 2 rows.
    {"CInsideAndZOutside", {"CFoldSingleInside", "ZFoldSingleOutside"}, {{1107, 35}, {1113, 89}}, 516 - 378, 556 - 378},
    {"OnlyBookletFold", {"BiFoldMultiple"}, {{1105, 35}}, 516 - 432, 556 - 432},
};
// The case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, AdvancedFoldLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The first selection and what OK writes --------------------------------------------

struct FirstChoice {
  const char* name;
  std::vector<std::string> features;
  SInt32 foldValue;  // in the context at the start
  SInt32 selected;   // the radio on at the start
  // Differs from foldValue when that fold has no visible radio, because OK writes the fold of the
  // radio that is on.
  SInt32 written;    // FinishingFoldValue after OK
};
void PrintTo(const FirstChoice& f, std::ostream* os) { *os << f.name; }

class AdvancedFoldFirstChoice : public AdvancedFoldTest, public ::testing::WithParamInterface<FirstChoice> {};

TEST_P(AdvancedFoldFirstChoice, SelectedAtTheStartAndWrittenOnOK) {
  const FirstChoice& row = GetParam();
  // Set before the run, because the dialog picks its first radio from the context when it opens.
  context_->FinishingFoldValue = row.foldValue;
  robot::Steps steps;
  // Adds one check, for the expected radio. An id that is not in kRadios would add none and go
  // unnoticed, so new cases have to use one of those ids.
  for (SInt32 id : kRadios)
    if (id == row.selected) steps.expectValue(robot::Target('VPDE', id), 1);
  EXPECT_EQ(run(row.features, steps.click(kOK)), noErr);
  EXPECT_EQ(context_->FinishingOptions, kFinishingFold);
  EXPECT_EQ(context_->FinishingFoldValue, row.written);
}

// Radio 1101 writes 41, 1107 writes 45, 1109 writes 46 and 1113 writes 48. The value 44 has no
// radio, so the first one shown, 1101, is on and OK replaces 44 with 41.
const FirstChoice kFirstChoices[] = {
    {"TheContextsFold", kAllFolds, 46, 1109, 46},
    {"BiFoldMultipleOutsideHasNoRow", kAllFolds, 44, 1101, 41},
    {"NoFold", kAllFolds, 0, 1101, 41},
    // The bi-fold row is hidden: the first row shown, never the hidden one.
    {"HiddenRowOfTheContextsFold", {"CFoldSingleInside", "ZFoldSingleOutside"}, 41, 1107, 45},
    {"NothingStoredWithoutTheFirstRow", {"CFoldSingleInside", "ZFoldSingleOutside"}, 0, 1107, 45},
    {"TheContextsFoldBelowHiddenRows", {"CFoldSingleInside", "ZFoldSingleOutside"}, 48, 1113, 48},
};
INSTANTIATE_TEST_SUITE_P(FirstChoices, AdvancedFoldFirstChoice, ::testing::ValuesIn(kFirstChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// FinishingOptions holds one kind of finishing, so OK replaces the staple choice there with the
// fold, while the staple, punch, square fold and trim values have fields of their own and stay.
TEST_F(AdvancedFoldTest, OKKeepsStaplesAndPunchAndCarriesSquareFoldAndTrim) {
  context_->FinishingOptions = kFinishingOneStaple;
  context_->FinishingStaple1Value = kStaple1TopLeft;
  context_->FinishingHolePunchValue = kHolePunchLeft;
  context_->squareFoldEnabled = true;
  context_->FinishingSquareFoldValue = kSquareFoldLess;
  context_->trimEnabled = true;
  // The trim length is held twice at different scales, here 13000 and 130, so both are set to
  // agree.
  context_->FinishingTrimLengthValue = 13000;
  context_->trimLength = 130;
  EXPECT_EQ(run(kAllFolds, robot::Steps().click(robot::Target('VPDE', 1111)).click(kOK)), noErr);
  EXPECT_EQ(context_->FinishingOptions, kFinishingFold);
  EXPECT_EQ(context_->FinishingFoldValue, kFoldZTriFoldInside);
  EXPECT_EQ(context_->FinishingStaple1Value, kStaple1TopLeft);
  EXPECT_EQ(context_->FinishingHolePunchValue, kHolePunchLeft);
  EXPECT_TRUE(context_->squareFoldEnabled);
  EXPECT_EQ(context_->FinishingSquareFoldValue, kSquareFoldLess);
  EXPECT_TRUE(context_->trimEnabled);
  EXPECT_EQ(context_->FinishingTrimLengthValue, 13000);
}

// Only OK confirms: Cancel, and a loop ended any other way, write nothing.
TEST_F(AdvancedFoldTest, OnlyOKWrites) {
  context_->FinishingOptions = kFinishingTwoStaples;
  context_->FinishingFoldValue = 0;
  // Another radio is clicked first, so that a write on Cancel would show up as a changed fold
  // value.
  EXPECT_EQ(run(kAllFolds, robot::Steps().click(robot::Target('VPDE', 1107)).click(kCancel)), noErr);
  EXPECT_EQ(context_->FinishingOptions, kFinishingTwoStaples);
  EXPECT_EQ(context_->FinishingFoldValue, 0);
  // Ends the modal loop with neither button pressed. The dialog still returns noErr, so the status
  // does not tell a caller whether the fold was confirmed.
  EXPECT_EQ(run(kAllFolds, robot::Steps().click(robot::Target('VPDE', 1107)).call("end the loop", [](WindowRef w) {
              QuitAppModalLoopForWindow(w);
            })),
            noErr);
  EXPECT_EQ(context_->FinishingOptions, kFinishingTwoStaples);
  EXPECT_EQ(context_->FinishingFoldValue, 0);
}

TEST_F(AdvancedFoldTest, NoFoldInstalledLeavesNothingToConfirm) {
  context_->FinishingOptions = kFinishingOneStaple;
  // This feature is none of the seven fold rows, so no radio can be on and OK is disabled.
  EXPECT_EQ(run({"BiFoldStapleMultiple"}, robot::Steps().expectEnabled(kOK, false).click(kCancel)), noErr);
  EXPECT_EQ(context_->FinishingOptions, kFinishingOneStaple);
}

// The C and Z folds leave nothing to square-fold or trim.
TEST_F(AdvancedFoldTest, TriFoldsDisableSquareFoldAndTrim) {
  // Starts on the first bi-fold, 1101. Clicking the C fold 1109 turns 1101 off and disables both
  // buttons; going back to a bi-fold, 1103, enables them again.
  EXPECT_EQ(run(kAllFolds, robot::Steps()
                               .expectEnabled(kSquareFoldButton)
                               .click(robot::Target('VPDE', 1109))
                               .expectValue(robot::Target('VPDE', 1101), 0)
                               .expectEnabled(kSquareFoldButton, false)
                               .expectEnabled(kTrimButton, false)
                               .click(robot::Target('VPDE', 1103))
                               .expectEnabled(kSquareFoldButton)
                               .expectEnabled(kTrimButton)
                               .click(kCancel)),
            noErr);
  // With the panel disallowing square fold and trim, choosing a bi-fold no longer enables the
  // buttons.
  context_->squareFoldTrimAllowed = false;
  EXPECT_EQ(run(kAllFolds, robot::Steps()
                               .expectEnabled(kSquareFoldButton, false)
                               .click(robot::Target('VPDE', 1103))
                               .expectEnabled(kTrimButton, false)
                               .click(kCancel)),
            noErr);
}

// The square fold dialog run from here reaches the panel through OK.
TEST_F(AdvancedFoldTest, SquareFoldThroughTheFoldDialog) {
  install(kAllFolds);
  // One robot serves both dialogs, which run() cannot do. Both lists of steps are queued before
  // the outer modal call, as the second dialog opens while the first is still running.
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Sent as a command rather than a click on the button, whose row is hidden in the tested
  // layouts.
  bot.queue("Fold", robot::Steps().command(kAdvancedFoldSquareFoldCommand).click(kOK));
  bot.queue("SquareFold", robot::Steps().click(robot::Target('VPDE', kSquareFoldCheckBoxID)).click("More Square").click(
                              robot::Target('VPDE', kSquareFoldOKButtonID)));
  EXPECT_EQ(RunModalAdvancedFoldFinishingDialog(context_), noErr);
  EXPECT_TRUE(context_->squareFoldEnabled);
  EXPECT_EQ(context_->FinishingSquareFoldValue, kSquareFoldMoreSquare);
}

// The panel's "Fold..." command opens the dialog.
TEST_F(AdvancedFoldTest, OpenedByThePanelsFoldCommand) {
  install(kAllFolds);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("Fold", robot::Steps().click(robot::Target('VPDE', 1105)).click(kOK));
  // The command runs the dialog to its end and gives no status here, so the result is read from
  // the context. The robot has to be alive during the call.
  sendCommand(kFinishingFoldCommand);
  EXPECT_EQ(context_->FinishingOptions, kFinishingFold);
  EXPECT_EQ(context_->FinishingFoldValue, kFoldBiFoldMultipleInside);
}

TEST_F(AdvancedFoldTest, HelpAndPicture) {
  // Help leaves the dialog open, as the steps after it show.
  EXPECT_EQ(run(kAllFolds, robot::Steps()
                               .click(robot::Target('VPDE', 3))
                               .click(robot::Target('VPDE', 1105))
                               .snapshot(picturePath("advanced-fold"))
                               .click(kCancel)),
            noErr);
  // Stops the test here if no request was recorded, since back() on an empty list is undefined.
  ASSERT_FALSE(ui::help::requests().empty());
  EXPECT_EQ(ui::help::requests().back().page, "paper_output/finishing/db_folding_d.htm");
  EXPECT_EQ(run({"CFoldSingleInside", "ZFoldSingleOutside"},
                robot::Steps().snapshot(picturePath("advanced-fold-two-rows")).click(kCancel)),
            noErr);
}

}  // namespace
