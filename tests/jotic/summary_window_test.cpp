// The import and export summary window: the buttons' layout for buttons of
// any best size, and the window run from the product's nib with the robot
// (confirm, cancel, the titles, the summary text, "Copy All" doing
// nothing), with its picture.
#include <string>

#include <gtest/gtest.h>

#include "jotic/JoticSummary.h"
#include "jotic/JoticSummaryWindow.h"
#include "jotic/JoticTestSupport.h"
#include "platform/robot.h"
#include "support/ProductFixture.h"

namespace {

// ---- The layout arithmetic -------------------------------------------------------

struct LayoutCase {
  // The suite's name generator returns this, so it may hold only letters, digits and underscores
  // and has to differ between cases.
  const char* name;
  short windowWidth, windowHeight;
  short confirmWidth, cancelWidth, copyAllWidth, copyAllLeft;
  short cancelHeight;  // the others are 20 high
  // Expected left edges and the window's width.
  short confirmLeft, cancelLeft, copyAllLeftOut, windowWidthOut;
};

// In an unchanged window the confirm button ends 20 before the right edge and Cancel ends 8 before
// it: with widths 520, 90 and 80 that is 520 - 20 - 90 = 410 and 410 - 8 - 80 = 322. The touching
// case has Copy All end at 20 + 302 = 322, exactly Cancel's left edge. With 303 it ends at 323 and
// pushes the pair: Cancel at 323 + 40 = 363, the confirm button at 363 + 80 + 8 = 451, the window
// 451 + 90 + 20 = 561 wide.
const LayoutCase kLayoutCases[] = {
    // Room for all three: the pair at the right, Copy All where it was.
    {"RoomForAll", 520, 440, 90, 80, 90, 20, 20, 410, 322, 20, 520},
    {"WiderTitlesStayRightAligned", 520, 440, 130, 110, 90, 20, 24, 370, 252, 20, 520},
    // Copy All touching Cancel does not reach into it.
    {"CopyAllTouchingCancel", 520, 440, 90, 80, 302, 20, 20, 410, 322, 20, 520},
    // Copy All reaching into Cancel: Cancel 40 after it, the confirm button
    // 8 after Cancel, the window 20 beyond the confirm button.
    {"CopyAllReachingIntoCancel", 300, 440, 90, 80, 150, 20, 20, 298, 210, 20, 408},
    {"ALongCopyAllTitle", 520, 440, 90, 80, 303, 20, 20, 451, 363, 20, 561},
};

class SummaryLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SummaryLayoutTest, TheButtonsOnTheBottomLine) {
  const LayoutCase& c = GetParam();
  // A Rect is top, left, bottom, right, so with the origin at zero the last two numbers are height
  // and width. Only copyAllLeft brings a position in.
  const Rect confirm{0, 0, 20, c.confirmWidth}, cancel{0, 0, c.cancelHeight, c.cancelWidth},
      copyAll{0, 0, 20, c.copyAllWidth};
  const JOTICSummaryButtonLayout layout =
      LayoutJOTICSummaryButtons(c.windowWidth, c.windowHeight, confirm, cancel, copyAll, c.copyAllLeft);
  EXPECT_EQ(layout.confirm.left, c.confirmLeft);
  EXPECT_EQ(layout.cancel.left, c.cancelLeft);
  EXPECT_EQ(layout.copyAll.left, c.copyAllLeftOut);
  EXPECT_EQ(layout.windowWidth, c.windowWidthOut);
  // Best sizes kept, one bottom line 20 above the window's bottom.
  EXPECT_EQ(layout.confirm.right - layout.confirm.left, c.confirmWidth);
  EXPECT_EQ(layout.cancel.right - layout.cancel.left, c.cancelWidth);
  EXPECT_EQ(layout.copyAll.right - layout.copyAll.left, c.copyAllWidth);
  EXPECT_EQ(layout.cancel.bottom - layout.cancel.top, c.cancelHeight);
  // The tops may differ, the bottoms may not: in a window 440 high all three end at 420, so a
  // Cancel button 24 high starts at 396 beside the others at 400.
  for (const Rect* r : {&layout.confirm, &layout.cancel, &layout.copyAll}) EXPECT_EQ(r->bottom, c.windowHeight - 20);
  EXPECT_EQ(layout.windowWidth - layout.confirm.right >= 20, true);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SummaryLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The window ----------------------------------------------------------------------

class SummaryWindowTest : public producttest::ProductTest {
 protected:
  // Queues the steps before the call, because the call returns only once a step has ended the
  // window. The steps therefore have to finish with a button or command that closes it.
  OSStatus run(JOTICImportExportMode mode, CFStringRef fileName, robot::Steps steps) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("Summary", std::move(steps));
    return DisplayJOTICImportExportSummary(settings_, mode, fileName);
  }
  static std::string titleOf(WindowRef window) {
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window, &title);
    return producttest::take(title);
  }
  // A control that can't be found or gives no text yields "(none)", so a failed read shows as a
  // plain mismatch instead of a null string being converted.
  static std::string summaryOf(WindowRef window) {
    const ControlID id{'VPDE', kJOTICSummaryTextID};
    ControlRef view = nullptr;
    CFStringRef text = nullptr;
    if (GetControlByID(window, &id, &view) != noErr ||
        GetControlData(view, kControlEntireControl, kYASTControlTextAsCFStringTag, sizeof text, &text, nullptr) != noErr)
      return "(none)";
    return producttest::take(text);
  }

  // Built anew for each test. The two staple keys are there for the literal staple line that the
  // import test looks for.
  jotictest::Held<CFDictionaryRef> settings_{jotictest::plist(
      "<key>com.orvel.print.JobNotesJobName</key><string>Quarterly report</string>"
      "<key>com.orvel.print.FinishingDuplex</key><integer>3</integer>"
      "<key>com.orvel.print.JobLevelStock</key><dict><key>Size</key><integer>4</integer>"
      "<key>Weight</key><integer>90</integer></dict>"
      "<key>com.orvel.print.FinishingOptions</key><integer>4</integer>"
      "<key>com.orvel.print.FinishingStaple1Value</key><integer>5</integer>"
      "<key>com.orvel.print.FinishingOutputDestination</key><integer>4</integer>"
      "<key>com.orvel.print.AdvancedRotateImage180</key><integer>1</integer>")};
};

TEST_F(SummaryWindowTest, ImportShowsTheSummaryAndCancelAnswersMinusOne) {
  std::string title, text;
  const OSStatus status =
      run(kJOTICImportMode, CFSTR("Quarterly.jotic"),
          robot::Steps()
              .expectText({'VPDE', kJOTICSummaryConfirmID}, "Import")
              .expectText({'VPDE', kJOTICSummaryCancelID}, "Cancel")
              .expectText({'VPDE', kJOTICSummaryTitleID}, "Orvel Job Ticket Settings")
              .call("read the window", [&](WindowRef w) {
                // Read while the window is up, since it is gone once run() returns.
                title = titleOf(w);
                text = summaryOf(w);
              })
              .click({'VPDE', kJOTICSummaryCopyAllID})  // no action: the window stays
              .snapshot(producttest::picturePath("JOTICSummary.png"))
              .click({'VPDE', kJOTICSummaryCancelID}));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(title, "Import Orvel Job Ticket \"Quarterly.jotic\"");
  // The expected text is buildSummaryText's lines for the same settings, joined by newlines, so
  // the window has to show them unaltered. The literal staple line checked afterwards keeps the
  // test from passing when both sides are wrong alike, for example empty.
  jotictest::Held<CFMutableArrayRef> lines(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  buildSummaryText(settings_, lines);
  jotictest::Held<CFStringRef> joined(CFStringCreateByCombiningStrings(nullptr, lines, CFSTR("\n")));
  EXPECT_EQ(text, producttest::utf8(joined));
  EXPECT_NE(text.find("\t\t\t1 Staple, Portrait - Top Left, Landscape - Top Right"), std::string::npos) << text;
}

TEST_F(SummaryWindowTest, ExportIsConfirmedWithItsButton) {
  std::string title;
  // Without a file name the title ends after "Ticket", with no quoted name.
  const OSStatus status = run(kJOTICExportMode, nullptr,
                              robot::Steps()
                                  .expectText({'VPDE', kJOTICSummaryConfirmID}, "Export...")
                                  .call("read the title", [&](WindowRef w) { title = titleOf(w); })
                                  .click({'VPDE', kJOTICSummaryConfirmID}));
  EXPECT_EQ(status, noErr);
  EXPECT_EQ(title, "Export Orvel Job Ticket");
}

TEST_F(SummaryWindowTest, TheCommandsOkAndNotEndTheWindowOthersDoNot) {
  // Were 'abcd' to end the window, the 'ok  ' after it would have nothing to run in. Command codes
  // are four characters long, hence the two trailing spaces.
  EXPECT_EQ(run(kJOTICExportMode, nullptr, robot::Steps().command('abcd').command('ok  ')), noErr);
  EXPECT_EQ(run(kJOTICImportMode, CFSTR("x.jotic"), robot::Steps().command('not!')), -1);
}

}  // namespace
