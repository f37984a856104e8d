// The custom paper size dialog from the product's nib, driven by the robot:
// the units of the locale and of the last run, the conversions, the
// printer's limits from fixture PPDs, invalid input and the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/print.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "stock/CustomStockSizeDialog.h"
#include "stock/DialogFixtures.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockFixtures.h"

namespace {

using namespace stocktest;

// Targets made of 'VPDE' and an ID reach a control by its control ID, whatever it shows at the
// time. kInches and kMillimeters below are given by a text instead, so they depend on the wording
// in the nib.
const robot::Target kWidth{'VPDE', kCustomSizeWidthFieldID};
const robot::Target kWidthArrows{'VPDE', kCustomSizeWidthArrowsID};
const robot::Target kLength{'VPDE', kCustomSizeLengthFieldID};
const robot::Target kLengthArrows{'VPDE', kCustomSizeLengthArrowsID};
const robot::Target kWidthUnit{'VPDE', kCustomSizeWidthUnitID};
const robot::Target kUnits{'VPDE', kCustomSizeUnitsGroupID};
const robot::Target kOK{'VPDE', kCustomSizeOKButtonID};
const robot::Target kCancel{'VPDE', kCustomSizeCancelButtonID};
const robot::Target kDefaults{'VPDE', kCustomSizeDefaultsButtonID};
const robot::Target kHelp{'VPDE', kCustomSizeHelpButtonID};
const robot::Target kInches{"Inches"};
const robot::Target kMillimeters{"Millimeters"};

// A test may call usePrinter, then calls run, which leaves the outcome in result_, width_, length_
// and notifications_ for the checks. The units and the current session are globals that outlive a
// test, so the fixture puts both back; otherwise the units of one test would decide how the dialog
// opens in the next.
class CustomSizeTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // With no units chosen the dialog opens in those of the locale. A value left over from an
    // earlier run would win over the locale.
    gCurrentUnits = kUnitsNotChosen;
  }
  void TearDown() override {
    // The PPD is closed while its session still exists, and the global is cleared before the
    // release so that it does not point at a released session.
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    if (session_) PMRelease(session_);
    gCurrentUnits = kUnitsNotChosen;
  }
  // The printer of a fixture PPD is the current one.
  void usePrinter(const char* ppdFile) {
    // The helper returns void because the ASSERT macros leave a function with a plain return.
    const std::string path = std::string(ORVEL_SHARED_FIXTURES) + "/ppd/" + ppdFile;
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Orvel Test"), path.c_str(), "lpd://127.0.0.1/orvel", &session_),
              noErr);
    gCurrentPrintSession = session_;
    // Asked only once the session is the current one. Without a PPD the dialog would use its
    // fallback limits, and the test would check another case than the one it names.
    ASSERT_NE(PPDGetCurrent(), nullptr);
  }
  // Runs the dialog once with the given steps. width_ and length_ go in as the size to open with
  // and come back as the size chosen, so a second run can be given the results of the first.
  // Leaving both at kUnset opens the dialog at the paper of the locale.
  OSStatus run(robot::Steps steps, SInt32 width = kUnset, SInt32 length = kUnset) {
    // The robot has to be in place before the call below, which returns only when the dialog has
    // closed.
    bot_ = robotFor("Custom", std::move(steps));
    width_ = width;
    length_ = length;
    result_ = 0;
    const OSStatus status = RunModalCustomStockSizeDialog(bundle_, &result_, &width_, &length_);
    // Taken before the robot is destroyed, since the tests look at the notices after run has
    // returned.
    notifications_ = bot_->notifications();
    bot_.reset();
    return status;
  }
  // A step that records the arrows' range.
  static robot::Steps& recordRange(robot::Steps& steps, const robot::Target& arrows, SInt32* minimum,
                                   SInt32* maximum) {
    // The step runs later, inside the modal dialog. The lambda copies the pointers, not the
    // numbers, so the variables behind them must live until run returns. A control that reports no
    // minimum or maximum gives -1, which no expected range contains.
    return steps.call("read the arrows' range", [=](WindowRef w) {
      ControlRef c = robot::findControl(w, arrows);
      *minimum = robot::minimumOf(c).value_or(-1);
      *maximum = robot::maximumOf(c).value_or(-1);
    });
  }

  // Stays null in a test that does not call usePrinter, and TearDown then has nothing to release.
  PMPrintSession session_ = nullptr;
  std::unique_ptr<robot::Robot> bot_;
  std::vector<robot::Notification> notifications_;
  SInt32 width_ = 0, length_ = 0;
  short result_ = 0;
};

// ---- Conversions ---------------------------------------------------------------

struct ConversionCase {
  SInt32 hundredthsOfMM;
  SInt32 units;
  // A whole number in the smallest step of the units: hundredths of an inch or tenths of a
  // millimetre. 850 stands for 8.50 in, 2159 for 215.9 mm.
  SInt32 shown;     // the arrows' value
  SInt32 readBack;  // hundredths of a millimetre read from it
};

// Going to the arrows' value cuts off and coming back rounds. 21000 is 826.77 hundredths of an
// inch, shown as 826; 826 x 25.4 is 20980.4, read back as 20980. 1169 x 25.4 is 29692.6 and
// becomes 29693. A size that is no whole step therefore changes on the way, as 29705 does in
// millimetres: 2970, then 29700.
TEST(CustomSizeConversionTest, ShownAndReadBack) {
  const ConversionCase cases[] = {
      {21590, kUnitsInches, 850, 21590},       {27940, kUnitsInches, 1100, 27940},
      {21000, kUnitsInches, 826, 20980},       {29700, kUnitsInches, 1169, 29693},
      {21000, kUnitsMillimeters, 2100, 21000}, {29705, kUnitsMillimeters, 2970, 29700},
  };
  for (const ConversionCase& c : cases) {
    // Adds the size to a failure message, as the checks in the loop share their lines.
    SCOPED_TRACE(c.hundredthsOfMM);
    EXPECT_EQ(CustomSizeArrowsValue(c.hundredthsOfMM, c.units), c.shown);
    EXPECT_EQ(CustomSizeHundredthsOfMM(c.shown, c.units), c.readBack);
  }
  // Switching converts what is shown: 210.0 x 297.0 mm is 8.27 x 11.69 in.
  EXPECT_EQ(CustomSizeConvertShown(2100, kUnitsMillimeters, kUnitsInches), 827);
  // Switching rounds where CustomSizeArrowsValue cuts off: 210.0 mm becomes 827 here but 826 in
  // the table above.
  EXPECT_EQ(CustomSizeConvertShown(2970, kUnitsMillimeters, kUnitsInches), 1169);
  EXPECT_EQ(CustomSizeConvertShown(850, kUnitsInches, kUnitsMillimeters), 2159);
  // Limits in points: 612 pt is 8.50 in and 215.9 mm.
  EXPECT_EQ(CustomSizeLimit(612, kUnitsInches), 850);
  // 612 / 72 is 8.5 in, and 8.5 x 25.4 is 215.9 mm, which makes 2159 tenths.
  EXPECT_EQ(CustomSizeLimit(612, kUnitsMillimeters), 2159);
}

TEST(CustomSizePreviewTest, TheSheetInProportionAndNeverADivisionByZero) {
  const Rect square{0, 0, 120, 120};
  CGRect sheet{};
  // The length maximum fills the preview's width.
  ASSERT_TRUE(CustomSizePreviewSheet(square, 850, 1100, 1900, &sheet));
  // 53.7 is rounded to 54, and the height of 69.5 just below the half goes to 69.
  EXPECT_EQ(sheet.size.width, 54);   // 850 x 120 / 1900
  EXPECT_EQ(sheet.size.height, 69);  // 1100 x 120 / 1900
  // The sheet is centred: (120 - 54) / 2 is 33.
  EXPECT_EQ(sheet.origin.x, 33);
  // A printer without limits (maximum 0): the sheet itself fills it.
  ASSERT_TRUE(CustomSizePreviewSheet(square, 850, 1100, 0, &sheet));
  // The longer side now sets the scale: 1100 takes all 120, and 850 x 120 / 1100 is 92.7, rounded
  // to 93.
  EXPECT_EQ(sheet.size.height, 120);
  EXPECT_EQ(sheet.size.width, 93);
  // Nothing to draw for a sheet of no size.
  EXPECT_FALSE(CustomSizePreviewSheet(square, 0, 0, 0, &sheet));
  // A width of 0 is refused even when the length is good.
  EXPECT_FALSE(CustomSizePreviewSheet(square, 0, 1100, 0, &sheet));
}

// ---- The locale's units and size, and the units of the last run -------------------

struct LocaleCase {
  const char* name;
  const char* locale;
  const char* unit;
  const char* width;
  const char* length;
  SInt32 units;
  // In hundredths of a millimetre, like the arguments of the dialog, while width and length above
  // are the texts in the fields.
  SInt32 okWidth, okLength;  // what OK without a change gives
};

// Germany differs from Britain only in the decimal comma, so the pair tells the format of the
// numbers apart from the choice of units.
const LocaleCase kLocales[] = {
    {"us", "en_US.UTF-8", "Inches", "8.50", "11.00", kUnitsInches, 21590, 27940},
    {"britain", "en_GB.UTF-8", "Millimeters", "210.0", "297.0", kUnitsMillimeters, 21000, 29700},
    {"germany", "de_DE.UTF-8", "Millimeters", "210,0", "297,0", kUnitsMillimeters, 21000, 29700},
};

class CustomSizeLocaleTest : public CustomSizeTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(CustomSizeLocaleTest, AnUnsetSizeOpensAtTheLocalesPaperInItsUnits) {
  const LocaleCase& c = GetParam();
  // Set before run, because the dialog reads the locale as it opens, and kept until the end of the
  // test.
  shelltest::ScopedEnv locale("LC_ALL", c.locale);
  auto steps = robot::Steps()
                   .expectText(kWidth, c.width)
                   .expectText(kLength, c.length)
                   .expectText(kWidthUnit, c.unit)
                   .expectValue(kUnits, c.units)
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_EQ(result_, kStockDialogOK);
  EXPECT_EQ(width_, c.okWidth);
  EXPECT_EQ(length_, c.okLength);
  // OK also leaves the units in the global, from where the next run takes them.
  EXPECT_EQ(gCurrentUnits, c.units);
}

INSTANTIATE_TEST_SUITE_P(Locales, CustomSizeLocaleTest, ::testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomSizeTest, MetricA4SwitchedToInchesAndTheUnitsKeptForTheNextRun) {
  shelltest::ScopedEnv locale("LC_ALL", "en_GB.UTF-8");
  auto steps = robot::Steps()
                   .expectText(kWidth, "210.0")
                   .click(kInches)
                   .expectText(kWidth, "8.27")
                   .expectText(kLength, "11.69")
                   .expectText(kWidthUnit, "Inches")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps)), noErr);
  // The result comes from the two decimals shown, not from the 210.0 mm at opening: 827 x 25.4 is
  // 21005.8, rounded to 21006.
  EXPECT_EQ(width_, 21006);  // 8.27 in
  EXPECT_EQ(length_, 29693);
  EXPECT_EQ(gCurrentUnits, kUnitsInches);

  // The next run opens in inches; Defaults goes back to the locale's.
  auto again = robot::Steps()
                   .expectText(kWidth, "8.27")
                   .expectValue(kUnits, kUnitsInches)
                   .click(kDefaults)
                   .expectText(kWidth, "210.0")
                   .expectText(kLength, "297.0")
                   .expectValue(kUnits, kUnitsMillimeters)
                   .click(kCancel);
  // The first run's results go back in. 21006 is 827.01 hundredths of an inch, so the cut-off
  // still shows 8.27.
  ASSERT_EQ(run(std::move(again), width_, length_), noErr);
  EXPECT_EQ(result_, kStockDialogCancel);
  EXPECT_EQ(width_, 21006);  // Cancel keeps what came in
  // Cancel holds back the size but not the units: the switch made by Defaults stays for the next
  // run.
  EXPECT_EQ(gCurrentUnits, kUnitsMillimeters);
}

// The arrows work on the typed number: up adds 0.01 to 8.50, and down takes it away again, so OK
// returns exactly 8.50 in, 21590.
TEST_F(CustomSizeTest, TypedInchesAndTheArrows) {
  auto steps = robot::Steps()
                   .expectText(kWidth, "6.00")  // 100 mm is below the limits: the smallest width
                   .type(kWidth, "8.5")
                   .type(kLength, "11")
                   .click(kWidthArrows, kControlUpButtonPart)
                   .expectText(kWidth, "8.51")
                   .click(kWidthArrows, kControlDownButtonPart)
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 10000, 10000), noErr);
  EXPECT_EQ(width_, 21590);
  EXPECT_EQ(length_, 27940);
}

// The answer step stands before the click on OK that brings up the notice. 99 in lies above the
// limit, so the first OK is refused and the field goes to 12.00; the second OK accepts that width
// with the new length. 12 x 2540 is 30480 and 9 x 2540 is 22860.
TEST_F(CustomSizeTest, InvalidInputKeepsTheDialogOpenWithOneNotice) {
  auto steps = robot::Steps()
                   .type(kWidth, "99")
                   .answer(robot::Button::Default, "The paper size is not valid.")
                   .click(kOK)
                   .expectText(kWidth, "12.00")  // the arrows' maximum without a PPD: 864 pt
                   .type(kLength, "9")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_EQ(notifications_.size(), 1u);
  EXPECT_EQ(result_, kStockDialogOK);
  EXPECT_EQ(width_, 30480);
  EXPECT_EQ(length_, 22860);
}

// The arrows' range from the printer's custom-size limits.
struct LimitsCase {
  const char* name;
  const char* ppd;  // NULL: no printer
  SInt32 units;
  // Minimum and maximum, in the same steps as the arrows' value.
  SInt32 widthRange[2];
  SInt32 lengthRange[2];
};

// The points are turned into steps of the units: 252 / 72 is 3.5 in, so 350, or 88.9 mm, so 889.
// The far end of the length, 1368 points, is 19 in, so 1900, or 4826.
const LimitsCase kLimits[] = {
    // 252 x 360 to 936 x 1368 points.
    {"fixture_inches", "Orvel-StdFinisher.ppd", kUnitsInches, {350, 1300}, {500, 1900}},
    {"fixture_millimetres", "Orvel-StdFinisher.ppd", kUnitsMillimeters, {889, 3302}, {1270, 4826}},
    // Without a PPD: 432 to 864 points each way.
    {"no_printer", nullptr, kUnitsInches, {600, 1200}, {600, 1200}},
    // A PPD offering no custom size: nothing can be entered.
    {"no_custom_sizes", "Orvel-UTF8.ppd", kUnitsInches, {0, 0}, {0, 0}},
};

class CustomSizeLimitsTest : public CustomSizeTest, public ::testing::WithParamInterface<LimitsCase> {};

TEST_P(CustomSizeLimitsTest, TheArrowsTakeThePrintersLimits) {
  const LimitsCase& c = GetParam();
  if (c.ppd) usePrinter(c.ppd);
  // Set after SetUp has cleared it and before run, so these units win over those of the locale.
  gCurrentUnits = c.units;
  // Starting at -1 lets the checks fail if a recording step did not run; a 0 would pass for the
  // case without custom sizes.
  SInt32 width[2] = {-1, -1}, length[2] = {-1, -1};
  robot::Steps steps;
  recordRange(steps, kWidthArrows, &width[0], &width[1]);
  recordRange(steps, kLengthArrows, &length[0], &length[1]);
  steps.snapshot(pictureFile(std::string("CustomStockSize-") + c.name)).click(kCancel);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_EQ(width[0], c.widthRange[0]);
  EXPECT_EQ(width[1], c.widthRange[1]);
  EXPECT_EQ(length[0], c.lengthRange[0]);
  EXPECT_EQ(length[1], c.lengthRange[1]);
}

INSTANTIATE_TEST_SUITE_P(Printers, CustomSizeLimitsTest, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

// With a range of 0 to 0 even a good Letter size opens as 0.00, and OK refuses it. Cancel is the
// way out and hands back the 21590 that came in.
TEST_F(CustomSizeTest, APrinterWithoutCustomSizesRefusesOKButCancels) {
  usePrinter("Orvel-UTF8.ppd");
  auto steps = robot::Steps()
                   .expectText(kWidth, "0.00")
                   .answer(robot::Button::Default, "The paper size is not valid.")
                   .click(kOK)
                   .click(kCancel);
  ASSERT_EQ(run(std::move(steps), 21590, 27940), noErr);
  EXPECT_EQ(notifications_.size(), 1u);
  EXPECT_EQ(result_, kStockDialogCancel);
  EXPECT_EQ(width_, 21590);
}

TEST_F(CustomSizeTest, HelpAndThePicture) {
  // The list of requests grows over the whole process, so only the pages added after this point
  // count.
  const size_t before = robot::helpRequests().size();
  auto steps = robot::Steps().click(kHelp).snapshot(pictureFile("CustomStockSize")).click(kCancel);
  ASSERT_EQ(run(std::move(steps), 21000, 29700), noErr);
  EXPECT_EQ(helpPagesSince(before), std::vector<std::string>{"paper_output/paper/db_new_custom_size_dm.htm"});
}

// These calls need no robot, as each is expected to fail without a dialog. The failure with the
// empty bundle must also leave the caller's values as they were.
TEST_F(CustomSizeTest, NullArgumentsAndAMissingNib) {
  short result = 7;
  SInt32 width = 1, length = 2;
  EXPECT_EQ(RunModalCustomStockSizeDialog(bundle_, nullptr, &width, &length), paramErr);
  EXPECT_EQ(RunModalCustomStockSizeDialog(bundle_, &result, nullptr, &length), paramErr);
  EXPECT_EQ(RunModalCustomStockSizeDialog(bundle_, &result, &width, nullptr), paramErr);
  shelltest::Owned<CFBundleRef> empty(shelltest::makeBundle(dir_.path() / "Empty", "", ""));
  // Keeps what the failing call may print out of the test output. The capture must be ended by the
  // matching Get call.
  testing::internal::CaptureStderr();
  EXPECT_NE(RunModalCustomStockSizeDialog(empty, &result, &width, &length), noErr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 7);
  EXPECT_EQ(width, 1);
}

}  // namespace
