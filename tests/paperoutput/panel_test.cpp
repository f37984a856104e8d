// Open of the Paper/Output panel: the controls it builds from the nib, the
// summary views it makes again after Close, the two-sided popup with
// booklet layout, the separator line, and the panel's picture saved for
// review.
#include <string>

#include "paperoutput/PanelFixture.h"
#include "platform/robot.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"

namespace {

using potest::PanelTest;

// Covers a first open with the default settings: the controls exist and lie in the pane, the
// context points at them, and the popups, summaries and stock menu are filled.
TEST_F(PanelTest, OpenBuildsEveryControlOfTheNibInThePane) {
  openPanel();
  EXPECT_TRUE(context_->controlsBuilt);
  EXPECT_TRUE(context_->opened);
  EXPECT_EQ(context_->window, window_);
  // The list leaves out 112, 113, 115 and 116. A new control in the nib is not covered until its
  // ID is added here.
  for (SInt32 id : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 114, 117, 118, 119, 120, 121, 122, 123,
                    124, 125, 126}) {
    ControlRef found = control(id);
    // Stops at the first missing control, since the bounds of a null control could not be read
    // below.
    ASSERT_NE(found, nullptr) << id;
    // Inside the pane, within its bounds.
    Rect r, pane;
    GetControlBounds(found, &r);
    GetControlBounds(pane_, &pane);
    EXPECT_GE(r.top, pane.top) << id;
    EXPECT_LE(r.bottom, pane.bottom) << id;
    EXPECT_GE(r.left, pane.left) << id;
    EXPECT_LE(r.right, pane.right) << id;
  }
  EXPECT_EQ(context_->jobTypePopup, control(102));
  EXPECT_EQ(context_->finishingMenuButton, control(123));
  EXPECT_EQ(context_->outputDestinationPopup, control(126));
  // This panel has no office popups, so both pointers stay null and code that uses them has to
  // allow for that. The staple icon does exist but is hidden.
  EXPECT_EQ(context_->officeStaplePopup, nullptr);
  EXPECT_EQ(context_->officePunchPopup, nullptr);
  EXPECT_FALSE(IsControlVisible(context_->officeStapleIcon));
  // The popups' items.
  EXPECT_EQ(itemTexts(popupMenu(context_->jobTypePopup)),
            (std::vector<std::string>{"Normal Print", "Saved Job", "Background Form"}));
  EXPECT_EQ(itemTexts(popupMenu(context_->duplexPopup)),
            (std::vector<std::string>{"1-Sided", "2-Sided, Long Edge", "2-Sided, Short Edge"}));
  EXPECT_EQ(itemTexts(popupMenu(context_->outputColorPopup)),
            (std::vector<std::string>{"Printer Default", "Grayscale", "Color"}));
  EXPECT_EQ(itemTexts(popupMenu(context_->outputDestinationPopup)).front(), "Automatic");
  // Job type 1 has no setup.
  EXPECT_EQ(GetPopupButtonTicketValue(context_->jobTypePopup), 1);
  EXPECT_FALSE(IsControlEnabled(context_->jobTypeSetupButton));
  // The summaries are read-only 9-point text views.
  for (ControlRef view : {context_->paperSummaryView, context_->finishingSummaryView}) {
    Fixed size = 0;
    ASSERT_EQ(GetControlData(view, kControlEntireControl, kYASTControlFontSizeTag, sizeof size, &size, nullptr), noErr);
    // The size is a 16.16 fixed-point number, so 9 points are 9 << 16 = 589824.
    EXPECT_EQ(size, 9 << 16);
    Boolean readOnly = false;
    GetControlData(view, kControlEntireControl, kYASTControlReadOnlyTag, sizeof readOnly, &readOnly, nullptr);
    EXPECT_TRUE(readOnly);
  }
  // Finding the text at position 0 means that the summary starts with it; further lines may
  // follow.
  EXPECT_EQ(viewText(context_->finishingSummaryView).rfind("Printer Default\n", 0), 0u)
      << viewText(context_->finishingSummaryView);
  EXPECT_NE(viewText(context_->paperSummaryView), "");
  EXPECT_TRUE(context_->stockMenuInitialized);
  MenuRef stockMenu = nullptr;
  GetBevelButtonMenuHandle(context_->stockMenuButton, &stockMenu);
  EXPECT_GT(CountMenuItems(stockMenu), 0);
}

// A null context is answered with -9530 before any window or panel has been made.
TEST_F(PanelTest, OpenWithoutAContextFails) { EXPECT_EQ(PaperOutputOpen(nullptr), -9530); }

// Close takes the summary views away while the other controls keep their window. The next open has
// to make new ones under the same IDs and with the same bounds, which are therefore saved before
// closing.
TEST_F(PanelTest, CloseAndOpenAgainMakeTheSummariesAtTheirPlaces) {
  openPanel();
  Rect paperBefore, finishingBefore;
  GetControlBounds(context_->paperSummaryView, &paperBefore);
  GetControlBounds(context_->finishingSummaryView, &finishingBefore);
  ASSERT_EQ(PaperOutputClose(reinterpret_cast<PMPDEContext>(context_)), noErr);
  EXPECT_EQ(context_->paperSummaryView, nullptr);
  EXPECT_EQ(control(106), nullptr);
  // Changed between Close and open so that the new view must be filled from the context: the text
  // now starts with "None" instead of "Printer Default".
  context_->FinishingOptions = 1;
  ASSERT_EQ(open(), noErr);
  ASSERT_NE(context_->paperSummaryView, nullptr);
  EXPECT_EQ(control(106), context_->paperSummaryView);
  EXPECT_EQ(control(122), context_->finishingSummaryView);
  Rect paper, finishing;
  GetControlBounds(context_->paperSummaryView, &paper);
  GetControlBounds(context_->finishingSummaryView, &finishing);
  EXPECT_TRUE(EqualRect(&paper, &paperBefore));
  EXPECT_TRUE(EqualRect(&finishing, &finishingBefore));
  EXPECT_EQ(viewText(context_->finishingSummaryView).rfind("None\n", 0), 0u);
  // The stock menu shows its summaries in the new view.
  EXPECT_EQ(context_->stockMenuData.summaryView, context_->paperSummaryView);
}

TEST_F(PanelTest, WithBookletLayoutTheTwoSidedPopupShowsWhatIsWritten) {
  usePrinter(ORVEL_SAMPLE_PPD);
  PMTicketRef ticket = nullptr;
  ASSERT_EQ(GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &ticket), noErr);
  // Both ticket entries are written before the context is made and opened, so that open finds
  // them. The ticket asks for two-sided value 2, but booklet layout turns it into 3, and the popup
  // shows 3 and is disabled.
  PMTicketSetBoolean(ticket, CFSTR("com.orvel.printingmanager"), CFSTR("com.orvel.print.BookletLayout"), true, false);
  PMTicketSetSInt32(ticket, CFSTR("com.orvel.printingmanager"), CFSTR("com.orvel.print.FinishingDuplex"), 2, false);
  makeWindow();
  makeContext();
  ASSERT_EQ(open(), noErr);
  EXPECT_EQ(context_->FinishingDuplex, 3);
  EXPECT_EQ(GetPopupButtonTicketValue(context_->duplexPopup), 3);
  EXPECT_FALSE(IsControlEnabled(context_->duplexPopup));
}

// Kind 1 succeeds without adding anything, so the text stays "Letter". Kind 2 adds its line below
// the existing text instead of replacing it. A missing view or bundle gives paramErr.
TEST_F(PanelTest, SeparatorLineFollowsTheSummaryForSeparatorKinds) {
  openPanel();
  ControlRef view = context_->paperSummaryView;
  UpdateSummaryTextView(view, CFSTR("Letter"));
  Stock stock;
  // Gives the stock a colour of its own, so that it differs from a newly made one.
  stock.setColor(1);
  EXPECT_EQ(AppendSeparatorSummary(view, context_->bundle, 1, &stock), noErr);
  EXPECT_EQ(viewText(view), "Letter");
  EXPECT_EQ(AppendSeparatorSummary(view, context_->bundle, 2, &stock), noErr);
  EXPECT_EQ(viewText(view).rfind("Letter\n- Separators:", 0), 0u) << viewText(view);
  EXPECT_EQ(AppendSeparatorSummary(nullptr, context_->bundle, 2, &stock), paramErr);
  EXPECT_EQ(AppendSeparatorSummary(view, nullptr, 2, &stock), paramErr);
}

// The panel as a person sees it, saved beside the test program for review:
// a job with a stapled finishing, grayscale and two-sided printing.
TEST_F(PanelTest, PictureOfThePanelIsSavedForReview) {
  openPanel();
  // The values are written straight into the context, past the panel's own commands. The popups,
  // the summary and the menu marks therefore have to be brought into line by hand below, or the
  // picture would show the old state.
  context_->FinishingOptions = 4;
  context_->FinishingStaple1Value = 5;
  context_->FinishingDuplex = 2;
  context_->FinishingOutputColor = 1;
  SetPopupButtonToTicketValue(context_->duplexPopup, 2);
  SetPopupButtonToTicketValue(context_->outputColorPopup, 1);
  ShowFinishingSummary(context_);
  MarkFinishingMenu(context_);
  const std::string file = std::string(ORVEL_TEST_BINARY_DIR) + "/paper-output-panel.png";
  std::string error;
  // The picture's look is not judged here; the checks cover that it was written and that the file
  // exists. The error text is printed if saving fails.
  ASSERT_TRUE(robot::saveWindowPNG(window_, file, &error)) << error;
  EXPECT_TRUE(potest::fs::exists(file));
}

}  // namespace
