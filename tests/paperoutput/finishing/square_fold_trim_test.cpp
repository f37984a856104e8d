// The square fold and trim dialogs, run from the bundle's nib on the
// panel's printer and driven by the robot as a person uses them: the papers
// the unit takes, the trim's numbers (range, units, arrows, validation,
// what OK stores), the square fold's scale, and Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paperoutput/finishing/FinishingFixture.h"
#include "paperoutput/finishing/SquareFoldTrimDialogs.h"
#include "platform/system.h"

namespace {

using namespace fintest;

// The robot finds a control by its signature and ID, so these numbers must match the nib. In both
// dialogs Cancel has the number just below OK's: 4103 and 4104, 5107 and 5108.
const robot::Target kSquareFoldBox{'VPDE', 4101};
const robot::Target kSquareFoldScale{'VPDE', 4102};
const robot::Target kSquareFoldOK{'VPDE', 4104};
const robot::Target kSquareFoldCancel{'VPDE', 4103};
const robot::Target kTrimBox{'VPDE', 5101};
const robot::Target kLength{'VPDE', 5103};
const robot::Target kArrows{'VPDE', 5104};
const robot::Target kUnits{'VPDE', 5106};
const robot::Target kRange{'VPDE', 5109};
const robot::Target kTrimOK{'VPDE', 5108};
const robot::Target kTrimCancel{'VPDE', 5107};

// A4 as the printing system gives it: 595.28 by 841.89 points (297 mm).
const PMRect kA4Rect{0, 0, 841.89, 595.28};

// Both dialogs work on a _FinishingContext passed by address. A test sets its fields and the
// session's paper, queues the steps the robot will play, runs the modal dialog and then reads the
// fields back. OK and Cancel both return noErr, so only the fields tell what a dialog stored.
class SquareFoldTrimTest : public FinishingTest {
 protected:
  // The base goes first because context_, whose bundle is used here, comes from it. What is not
  // set here stays zero, so a test starts with both check boxes off and no trim length or range.
  void SetUp() override {
    FinishingTest::SetUp();
    finishing_.bundle = context_->bundle;
    finishing_.trimUnits = kTrimUnitsMillimetres;
    finishing_.squareFoldValue = kSquareFoldNormal;
  }

  // The session keeps its page format as a number, a 32-bit ticket handle. This turns the handle
  // back into the ticket and takes the paper-info ticket inside it. The checks are EXPECT because
  // gtest's ASSERT can only be used in functions that return void.
  PMTicketRef paperInfo() {
    CFTypeRef data = nullptr;
    SInt32 handle = 0;
    PMTicketRef paper = nullptr;
    EXPECT_EQ(PMSessionGetDataFromSession(session_, kPDE_PMPageFormatRef, &data), noErr);
    // The null test comes first so that a session without a page format fails the check instead of
    // passing null to CFNumberGetValue.
    EXPECT_TRUE(data && CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle));
    EXPECT_EQ(PMTicketGetTicket(PlatformTicketFromHandle(handle), kPMPaperInfoTicket, 0, &paper), noErr);
    return paper;
  }
  // The page format's paper: its name and rectangle (NULL name or rect:
  // removed).
  void usePaper(CFStringRef name, const PMRect* rect) {
    setPaperName(name);
    PMTicketRef paper = paperInfo();
    if (rect)
      ASSERT_EQ(PMTicketSetPMRect(paper, CFSTR("test"), kPMUnadjustedPaperRectKey, rect, false), noErr);
    else
      ASSERT_EQ(PMTicketReleaseItem(paper, kPMUnadjustedPaperRectKey), noErr);
  }

  // Plays the steps in the trim dialog and gives back what the modal call returned. Tests where no
  // dialog opens, or that read the alerts afterwards, make their own Robot instead.
  OSStatus trim(robot::Steps steps) {
    return play("TrimOutsideEdge", std::move(steps), [this] { return RunModalTrimOutsideEdgeDialog(&finishing_); });
  }
  OSStatus squareFold(robot::Steps steps) {
    return play("SquareFold", std::move(steps), [this] { return RunModalSquareFoldDialog(&finishing_); });
  }

  // The braces zero every field. Tests rely on that: a trimMinimum still 0.0 after the call shows
  // that no range was stored.
  _FinishingContext finishing_{};
};

// ---- Papers ------------------------------------------------------------------------------

struct Paper {
  const char* name;  // NULL: the page format has no paper name
  bool supported;
};
void PrintTo(const Paper& p, std::ostream* os) { *os << (p.name ? p.name : "(no name)"); }

class SquareFoldPapers : public SquareFoldTrimTest, public ::testing::WithParamInterface<Paper> {};

// A paper the unit takes opens the dialog; any other is refused with the
// alert listing the sizes, and the context stays as it was.
TEST_P(SquareFoldPapers, OpenOrRefuse) {
  const Paper& paper = GetParam();
  CFStringRef name = paper.name ? CFStringCreateWithCString(nullptr, paper.name, kCFStringEncodingUTF8) : nullptr;
  // The rectangle is A4 for every row, so the name alone decides whether the paper is taken.
  usePaper(name, &kA4Rect);
  if (name) CFRelease(name);
  // The box starts on so that the two outcomes differ: with an accepted paper one click turns it
  // off and OK stores false, while a refusal leaves it true. The scale is not touched and must
  // stay at More in both.
  finishing_.squareFoldEnabled = true;
  finishing_.squareFoldValue = kSquareFoldMore;

  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  if (paper.supported)
    bot.queue("SquareFold", robot::Steps().click(kSquareFoldBox).click(kSquareFoldOK));
  else
    bot.answer(robot::Button::Default, "The square fold unit cannot fold this paper size.");
  const OSStatus status = RunModalSquareFoldDialog(&finishing_);
  if (paper.supported) {
    EXPECT_EQ(status, noErr);
    EXPECT_FALSE(finishing_.squareFoldEnabled);
  } else {
    EXPECT_EQ(status, kFinishingPaperRefused);
    EXPECT_TRUE(finishing_.squareFoldEnabled);
    ASSERT_EQ(bot.notifications().size(), 1u);
    EXPECT_NE(bot.notifications()[0].message.find("Choose one of these paper sizes: A4, 11 x 15\u201D, Letter"),
              std::string::npos);
  }
  EXPECT_EQ(finishing_.squareFoldValue, kSquareFoldMore);
}

// The names come in two forms, one with the measurements and one short, and both must be
// recognised. The size letter and number are not enough: jis-b4 is taken and iso-b4 is refused.
const Paper kPapers[] = {
    {"iso_a4_210x297mm", true},  {"iso-a4", true},          {"na_letter_8.5x11in", true},
    {"na-letter", true},         {"jis_b4_257x364mm", true}, {"jis-b4", true},
    {"iso_b4_250x353mm", false}, {"iso-b4", false},          {"iso_a5_148x210mm", false},
    {"iso-a5", false},           {"iso_ra3_305x430mm", false},  // "a3" inside another size's name
    {"na_ledger_11x17in", true}, {nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(Papers, SquareFoldPapers, ::testing::ValuesIn(kPapers));

TEST_F(SquareFoldTrimTest, TrimRefusesWithItsOwnAlert) {
  // The rectangle is still A4, which could give a range, so the refusal must come from the A5
  // name.
  usePaper(CFSTR("iso_a5_148x210mm"), &kA4Rect);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.answer(robot::Button::Default, "The trimmer cannot trim this paper size.");
  EXPECT_EQ(RunModalTrimOutsideEdgeDialog(&finishing_), kFinishingPaperRefused);
  EXPECT_EQ(finishing_.trimMinimum, 0.0);
}

// Without a paper rectangle there is no range to offer: refused, unless a
// range is stored.
TEST_F(SquareFoldTrimTest, TrimWithoutAPaperRectangle) {
  usePaper(CFSTR("iso_a4_210x297mm"), nullptr);
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.answer(robot::Button::Default, "The trimmer cannot trim this paper size.");
    EXPECT_EQ(RunModalTrimOutsideEdgeDialog(&finishing_), kFinishingPaperRefused);
  }
  // With a range stored, the dialog opens without a rectangle and shows the stored numbers, in the
  // millimetres chosen by SetUp.
  finishing_.trimMinimum = 100;
  finishing_.trimMaximum = 120;
  finishing_.trimLength = 110;
  EXPECT_EQ(trim(robot::Steps().expectText(kLength, "110.00").expectText(kRange, "100.00 - 120.00").click(kTrimOK)),
            noErr);
  // The value is in hundredths of a millimetre: 110.00 x 100 = 11000.
  EXPECT_EQ(finishing_.trimLengthValue, 11000);
}

// ---- Trim numbers -----------------------------------------------------------------------

struct TrimRow {
  const char* name;
  SInt32 units;       // trimUnits at the start
  // Given in the unit above; 0 means no length is stored yet, and the field then starts at the
  // minimum.
  double length;      // trimLength at the start
  bool enabled;       // trimEnabled at the start
  robot::Steps steps;  // before OK
  SInt32 unitsAfter;
  double lengthAfter;
  // Hundredths of a millimetre whichever unit is shown, with any fraction dropped: 5.06 in x 25.4
  // = 128.524 mm gives 12852.
  SInt32 valueAfter;  // trimLengthValue
};
void PrintTo(const TrimRow& r, std::ostream* os) { *os << r.name; }

class TrimNumbers : public SquareFoldTrimTest, public ::testing::WithParamInterface<TrimRow> {};

TEST_P(TrimNumbers, FieldRangeAndWhatOKStores) {
  const TrimRow& row = GetParam();
  usePaper(CFSTR("iso_a4_210x297mm"), &kA4Rect);
  finishing_.trimUnits = row.units;
  finishing_.trimLength = row.length;
  finishing_.trimEnabled = row.enabled;
  robot::Steps steps = row.steps;
  EXPECT_EQ(trim(steps.click(kTrimOK)), noErr);
  // The context's range is in millimetres even when the dialog shows inches, so one check serves
  // all rows. Half of A4's 297 mm is 148.5 mm; the minimum lies 20 mm below that and the maximum 2
  // mm below.
  EXPECT_NEAR(finishing_.trimMinimum, 128.50, 0.005);
  EXPECT_NEAR(finishing_.trimMaximum, 146.50, 0.005);
  EXPECT_EQ(finishing_.trimUnits, row.unitsAfter);
  // The tight tolerance holds because the stored length is the two-decimal number in the field,
  // not the exact conversion: 128.50 / 25.4 is about 5.059, but 5.06 is stored.
  EXPECT_NEAR(finishing_.trimLength, row.lengthAfter, 1e-9);
  EXPECT_EQ(finishing_.trimLengthValue, row.valueAfter);
  EXPECT_EQ(finishing_.trimEnabled, row.enabled);
}

using S = robot::Steps;
// Switching units converts the rounded text shown, so a round trip can drift: 130 mm / 25.4 =
// 5.118 shows as 5.12, and 5.12 x 25.4 = 130.048 shows as 130.05. A length out of range is handled
// in two ways: switching units replaces it with the minimum (200 mm becomes 5.06 in), while OK
// with trim off takes the nearest end (999 becomes 146.50). The trim-off rows turn the box on
// first because the field is disabled without it.
const TrimRow kTrimRows[] = {
    {"MillimetresStartAtTheMinimum", 68, 0, true,
     S().expectText(kLength, "128.50").expectText(kRange, "128.50 - 146.50"), 68, 128.50, 12850},
    {"InchesShowTheMinimumInInches", 67, 0, true, S().expectText(kLength, "5.06").expectText(kRange, "5.06 - 5.77"),
     67, 5.06, 12852},
    {"TheStoredLengthInItsUnit", 67, 5.5, true, S().expectText(kLength, "5.50"), 67, 5.5, 13970},
    {"SwitchingUnitsConverts", 68, 0, true,
     S().type(kLength, "130")
         .click("Inches")
         .expectText(kLength, "5.12")
         .expectText(kRange, "5.06 - 5.77")
         .click("Inches")  // the unit already shown: nothing changes
         .expectText(kLength, "5.12")
         .click("Millimeters")
         .expectText(kLength, "130.05")
         .expectText(kRange, "128.50 - 146.50"),
     68, 130.05, 13005},
    {"OutOfRangeSwitchesToTheMinimum", 68, 0, true, S().type(kLength, "200").click("Inches").expectText(kLength, "5.06"),
     67, 5.06, 12852},
    // Typed, then trim turned off: no validation, but the length is kept
    // within the range.
    {"TrimOffClampsTheLength", 68, 0, false, S().click(kTrimBox).type(kLength, "999").click(kTrimBox), 68, 146.50,
     14650},
    {"TrimOffClampsNonsense", 68, 0, false, S().click(kTrimBox).type(kLength, "-5").click(kTrimBox), 68, 128.50,
     12850},
    // Trim on: 0.01 either side of the range is accepted.
    {"JustBelowTheRange", 68, 0, true, S().type(kLength, "128.49"), 68, 128.50, 12850},
    {"JustAboveTheRange", 68, 0, true, S().type(kLength, "146.51"), 68, 146.50, 14650},
    {"InchesWithinTheRange", 67, 0, true, S().type(kLength, "5.5"), 67, 5.5, 13970},
};
INSTANTIATE_TEST_SUITE_P(Trim, TrimNumbers, ::testing::ValuesIn(kTrimRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A length outside the range (beyond the 0.01 allowed) keeps the dialog
// open with an alert giving the range in the unit shown.
TEST_F(SquareFoldTrimTest, InvalidLengthKeepsTheDialogOpen) {
  usePaper(CFSTR("iso_a4_210x297mm"), &kA4Rect);
  finishing_.trimEnabled = true;
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // 128.48 is 0.02 below the minimum, so OK raises the alert and the dialog stays. Being out of
  // range, it turns into 5.06 when the unit changes. 5.79 is 0.02 above 5.77 and is refused too;
  // 5.775 is within the 0.01 and closes the dialog. Each answer is set before the click that
  // raises its alert.
  bot.queue("TrimOutsideEdge", S().type(kLength, "128.48")
                                   .answer(robot::Button::Default, "Invalid trimmed length")
                                   .click(kTrimOK)
                                   .click("Inches")
                                   .type(kLength, "5.79")
                                   .answer(robot::Button::Default, "Invalid trimmed length")
                                   .click(kTrimOK)
                                   .type(kLength, "5.775")
                                   .click(kTrimOK));
  EXPECT_EQ(RunModalTrimOutsideEdgeDialog(&finishing_), noErr);
  ASSERT_EQ(bot.notifications().size(), 2u);
  EXPECT_EQ(bot.notifications()[0].message, "128.50 - 146.50");
  EXPECT_EQ(bot.notifications()[1].message, "5.06 - 5.77");
  EXPECT_EQ(finishing_.trimUnits, kTrimUnitsInches);
  // 5.77 x 25.4 = 146.558 mm, or 14655.8 hundredths; the fraction is dropped, not rounded up.
  EXPECT_EQ(finishing_.trimLengthValue, 14655);  // clamped to 5.77 in
}

// ---- Arrows ------------------------------------------------------------------------------

struct ArrowRow {
  const char* name;
  const char* start;  // the field's text
  // When true, the unit is switched before the text is typed, so start is in inches and is not
  // converted.
  bool inches;
  ControlPartCode part;
  const char* after;
  bool beeps;
};
void PrintTo(const ArrowRow& r, std::ostream* os) { *os << r.name; }

class TrimArrows : public SquareFoldTrimTest, public ::testing::WithParamInterface<ArrowRow> {};

TEST_P(TrimArrows, StepWithinTheRange) {
  const ArrowRow& row = GetParam();
  usePaper(CFSTR("iso_a4_210x297mm"), &kA4Rect);
  finishing_.trimEnabled = true;
  robot::Steps steps;
  if (row.inches) steps.click("Inches");
  steps.type(kLength, row.start);
  // The count is taken before anything is played, since the steps run only inside trim(); the
  // difference is what this run added.
  const UInt32 beeps = PlatformBeepCount();
  steps.click(kArrows, row.part).expectText(kLength, row.after).click(kTrimCancel);
  EXPECT_EQ(trim(steps), noErr);
  EXPECT_EQ(PlatformBeepCount() - beeps, row.beeps ? 1u : 0u);
}

// An arrow moves by 0.01 in the unit shown. From outside the range, a click towards it lands on
// the nearest end without a beep (100 up gives 128.50, 9 in down gives 5.77). At an end, a click
// outwards changes nothing and beeps.
const ArrowRow kArrowRows[] = {
    {"UpInside", "130", false, kControlUpButtonPart, "130.01", false},
    {"DownInside", "130", false, kControlDownButtonPart, "129.99", false},
    {"UpAtTheTop", "146.50", false, kControlUpButtonPart, "146.50", true},
    {"DownAtTheBottom", "128.50", false, kControlDownButtonPart, "128.50", true},
    {"UpToTheTop", "146.49", false, kControlUpButtonPart, "146.50", false},
    {"UpFromBelow", "100", false, kControlUpButtonPart, "128.50", false},
    {"DownFromAbove", "200", false, kControlDownButtonPart, "146.50", false},
    {"UpFromBelowInInches", "1", true, kControlUpButtonPart, "5.06", false},
    {"DownFromAboveInInches", "9", true, kControlDownButtonPart, "5.77", false},
    {"UpAtTheTopInInches", "5.77", true, kControlUpButtonPart, "5.77", true},
};
INSTANTIATE_TEST_SUITE_P(Arrows, TrimArrows, ::testing::ValuesIn(kArrowRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Check boxes, Cancel, pictures --------------------------------------------------------

TEST_F(SquareFoldTrimTest, TrimCheckBoxEnablesTheLength) {
  usePaper(CFSTR("iso_a4_210x297mm"), &kA4Rect);
  EXPECT_EQ(trim(S().expectEnabled(kLength, false)
                     .expectEnabled(kUnits, false)
                     .click(kTrimBox)
                     .expectEnabled(kLength)
                     .expectEnabled(kArrows)
                     .expectEnabled(kUnits)
                     .click(kTrimOK)),
            noErr);
  EXPECT_TRUE(finishing_.trimEnabled);
}

TEST_F(SquareFoldTrimTest, TrimCancelLeavesTheContext) {
  usePaper(CFSTR("iso_a4_210x297mm"), &kA4Rect);
  finishing_.trimEnabled = true;
  finishing_.trimUnits = kTrimUnitsInches;
  finishing_.trimLength = 5.5;
  finishing_.trimLengthValue = 13970;
  // Length, unit and check box are all changed before Cancel, so a dialog that wrote any of them
  // straight into the context would fail below.
  EXPECT_EQ(trim(S().type(kLength, "5.1").click("Millimeters").click(kTrimBox).click(kTrimCancel)), noErr);
  EXPECT_TRUE(finishing_.trimEnabled);
  EXPECT_EQ(finishing_.trimUnits, kTrimUnitsInches);
  EXPECT_EQ(finishing_.trimLength, 5.5);
  EXPECT_EQ(finishing_.trimLengthValue, 13970);
  // The range reaches the context with OK, not when the dialog opens and shows it.
  EXPECT_EQ(finishing_.trimMinimum, 0.0);
  EXPECT_EQ(finishing_.trimMaximum, 0.0);
}

TEST_F(SquareFoldTrimTest, SquareFoldScale) {
  finishing_.squareFoldEnabled = true;
  finishing_.squareFoldValue = kSquareFoldMoreSquare;
  // The scale reads 1 at More Square; the Cancel test below sees 4 for Less. Turning the box off
  // and on again must keep the choice just made. No paper is set here, so the session's own page
  // format must be one the unit takes.
  EXPECT_EQ(squareFold(S().expectValue(kSquareFoldScale, 1)
                           .click("Less Square")
                           .click(kSquareFoldBox)
                           .expectEnabled(kSquareFoldScale, false)
                           .click(kSquareFoldBox)
                           .expectEnabled(kSquareFoldScale)
                           .click(kSquareFoldOK)),
            noErr);
  EXPECT_TRUE(finishing_.squareFoldEnabled);
  EXPECT_EQ(finishing_.squareFoldValue, kSquareFoldLessSquare);
}

TEST_F(SquareFoldTrimTest, SquareFoldCancelLeavesTheContext) {
  finishing_.squareFoldEnabled = true;
  finishing_.squareFoldValue = kSquareFoldLess;
  EXPECT_EQ(squareFold(S().expectValue(kSquareFoldScale, 4).click("Normal").click(kSquareFoldBox).click(kSquareFoldCancel)),
            noErr);
  EXPECT_TRUE(finishing_.squareFoldEnabled);
  EXPECT_EQ(finishing_.squareFoldValue, kSquareFoldLess);
}

TEST_F(SquareFoldTrimTest, HelpPages) {
  usePaper(CFSTR("iso_a4_210x297mm"), &kA4Rect);
  // The control with ID 3 asks for help in both dialogs, and the newest request is the last in the
  // list.
  EXPECT_EQ(squareFold(S().click(robot::Target('VPDE', 3)).click(kSquareFoldCancel)), noErr);
  ASSERT_FALSE(ui::help::requests().empty());
  EXPECT_EQ(ui::help::requests().back().page, "paper_output/finishing/db_square_fold_d.htm");
  EXPECT_EQ(trim(S().click(robot::Target('VPDE', 3)).click(kTrimCancel)), noErr);
  EXPECT_EQ(ui::help::requests().back().page, "paper_output/finishing/db_trim_outside_edge_d.htm");
}

TEST_F(SquareFoldTrimTest, WindowPictures) {
  usePaper(CFSTR("iso_a4_210x297mm"), &kA4Rect);
  finishing_.squareFoldEnabled = true;
  // The picture is taken while the dialog is open, and Cancel then closes it without storing
  // anything. The test looks for the files, not at their contents.
  EXPECT_EQ(squareFold(S().snapshot(picturePath("square-fold")).click(kSquareFoldCancel)), noErr);
  finishing_.trimEnabled = true;
  finishing_.trimLength = 140;
  EXPECT_EQ(trim(S().snapshot(picturePath("trim-outside-edge")).click(kTrimCancel)), noErr);
  EXPECT_TRUE(fs::exists(picturePath("square-fold")));
  EXPECT_TRUE(fs::exists(picturePath("trim-outside-edge")));
}

}  // namespace
