// The pad printing dialog from the product's nib, driven by the robot: the
// checks of the two counts and their alerts, the final alert's page count,
// the printer-default check boxes, the pads and back-cover popups with the
// back cover's paper menu and summary, Cancel, and the panel's command
// around the dialog.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "paperoutput/PadPrintDialog.h"
#include "paperoutput/PanelFixture.h"
#include "platform/robot.h"

namespace {

using potest::PanelTest;
using potest::productBundle;
using potest::utf8;

// Each target pairs a control signature with an ID. The fields, arrows, boxes and popups share the
// signature 'PADS' and differ by ID, while OK and Cancel carry signatures of their own.
const robot::Target kCountField{'PADS', kPadCountFieldID};
const robot::Target kCountArrows{'PADS', kPadCountArrowsID};
const robot::Target kPagesField{'PADS', kPadPagesFieldID};
const robot::Target kPagesArrows{'PADS', kPadPagesArrowsID};
const robot::Target kCountDefault{'PADS', kPadCountDefaultID};
const robot::Target kPagesDefault{'PADS', kPadPagesDefaultID};
const robot::Target kPadsPopup{'PADS', kPadPadsPopupID};
const robot::Target kCoverPopup{'PADS', kPadBackCoverPopupID};
const robot::Target kStockButton{'PADS', kPadStockButtonID};
const robot::Target kOK{'OKKK', kPadOKID};
const robot::Target kCancel{'CANC', kPadCancelID};

// These headers are compared as whole strings with the alert the robot saw, so a change of one
// character in the product's wording fails the refusal rows.
const char* kTooManyPads = "The number of pads is too large.";
const char* kNoPads = "Enter the number of pads.";
const char* kTooManyPages = "The number of pages per pad is too large.";
const char* kNoPages = "Enter the number of pages per pad.";

// The text says "pages" for a total of 1 as well, because totalAlert(1) is expected as it stands.
// The largest product the accepted limits allow, 500 * 65500 = 32750000, fits an int.
std::string totalAlert(int pages) {
  return "Pad printing is on: the pads take " + std::to_string(pages) + " pages in all.";
}

// Runs the dialog directly on a record held by the fixture, without going through the panel's
// menu. A test fills the record with padsOn, passes its steps to run and then reads the outcome
// from params_ and stock_.
class PadDialog : public PanelTest {
 protected:
  // The base set-up has to come first, since openPanel builds on it. The stock gets its defaults
  // here, so every test starts from the same paper.
  void SetUp() override {
    PanelTest::SetUp();
    openPanel();
    registerHelpBook();
    stock_ = new Stock();
    DefaultStock(stock_, 0);
  }
  // After OK the record holds a reference to the back cover's text, which is released here. The
  // check is needed because CFRelease must not be given NULL, and the text stays NULL in tests
  // that end without one. The fixture's own objects go before the base is torn down.
  void TearDown() override {
    if (params_.backCoverText) CFRelease(params_.backCoverText);
    delete stock_;
    PanelTest::TearDown();
  }

  // Pads on with the counts, the back cover left to the printer.
  void padsOn(SInt32 pads, SInt32 pages) {
    // The record points at the fixture's own stock instead of a copy, so a paper confirmed in the
    // dialog can be read from stock_ afterwards.
    params_.padPopupState = kPadPopupEnabled;
    params_.padBackCoverStock = stock_;
    params_.bundle = productBundle();
    params_.numberOfPads = pads;
    params_.pagesPerPad = pages;
    params_.padsEnabled = true;
    params_.padBackCoverIndex = kPadBackCoverPrinterDefault;
  }

  // The steps must be queued before the dialog is started, because the modal call returns only
  // once the dialog has closed. That means each list of steps has to end in something that closes
  // it, such as OK, Cancel or Escape. The notifications are copied out while the robot still
  // exists, as it ends with this function.
  OSStatus run(robot::Steps steps, std::vector<robot::Notification>* seen = nullptr) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("PadPrint", std::move(steps));
    const OSStatus status = RunModalPadPrintDialog(&params_);
    if (seen) *seen = bot.notifications();
    return status;
  }

  // Owned by the fixture: made in SetUp, deleted in TearDown and lent to the record by padsOn.
  Stock* stock_ = nullptr;
  // The empty braces zero the record, so backCoverText starts as NULL and TearDown can tell
  // whether there is a text to release.
  _PadPrintCreationParam params_{};
};

// ---- The counts ----------------------------------------------------------------------

struct CountCase {
  // One row of typed text and its outcome. The two numbers at the end count only for accepted
  // rows; refused rows leave them at 0 and are checked against the starting counts instead.
  const char* name;
  std::string pads, pages;  // typed
  const char* refusal;      // the alert's header, or NULL when accepted
  SInt32 numberOfPads, pagesPerPad;
};

// Defined ahead of the table because globals in one source file are initialised in order, and the
// rows copy this string. Its 500 digits are far beyond any built-in integer type.
const std::string kLongNumber(500, '9');

// The rows sit on both sides of each limit: 500 pads pass and 501 do not, 65500 pages pass and
// 65501 do not. 4294967297 is 2^32 + 1, which would wrap to an acceptable 1 in 32 bits. Empty text
// and zero get the same refusal, "00" included.
const CountCase kCounts[] = {
    {"one_and_one", "1", "1", nullptr, 1, 1},
    {"most_pads", "500", "7", nullptr, 500, 7},
    {"most_pages", "2", "65500", nullptr, 2, 65500},
    {"leading_zeros", "007", "0000000000000000000042", nullptr, 7, 42},
    {"no_pads_typed", "", "5", kNoPads, 0, 0},
    {"zero_pads", "0", "5", kNoPads, 0, 0},
    {"too_many_pads", "501", "5", kTooManyPads, 0, 0},
    {"pads_beyond_32_bits", "4294967297", "5", kTooManyPads, 0, 0},
    {"five_hundred_digits_of_pads", kLongNumber, "5", kTooManyPads, 0, 0},
    {"no_pages_typed", "5", "", kNoPages, 0, 0},
    {"zero_pages", "5", "00", kNoPages, 0, 0},
    {"too_many_pages", "5", "65501", kTooManyPages, 0, 0},
    {"five_hundred_digits_of_pages", "5", kLongNumber, kTooManyPages, 0, 0},
};

// Joins the dialog fixture with the rows of kCounts, so each row gets a fresh record, stock and
// panel.
class Counts : public PadDialog, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Counts, AreCheckedOnOK) {
  const CountCase& c = GetParam();
  // No accepted row expects a 9, so finding 9 afterwards shows that the record was left alone, and
  // any other number shows that it was written.
  padsOn(9, 9);
  robot::Steps steps;
  steps.type(kCountField, c.pads).type(kPagesField, c.pages);
  // The typed text must still be in the field after the alert, which shows that the dialog did not
  // close or reset it. Cancel then ends the modal run, since a refused OK leaves it open.
  if (c.refusal) {
    // Refused: the alert, and the dialog stays open with the record as it was.
    steps.answer(robot::Button::Default, c.refusal).click(kOK).expectText(kCountField, c.pads).click(kCancel);
  } else {
    // The expected total is the product of the two counts: for the row with 500 pads of 7 pages
    // the alert must name 3500.
    steps.answer(robot::Button::Default, totalAlert(c.numberOfPads * c.pagesPerPad)).click(kOK);
  }
  std::vector<robot::Notification> seen;
  // Both ways out give noErr, Cancel as well as OK, so the status alone does not tell whether the
  // values were taken. The record has to be looked at for that.
  ASSERT_EQ(run(std::move(steps), &seen), noErr);
  // One alert on either path: a refusal is not followed by the total, and an accepted pair brings
  // up no warning before it. This must hold before seen[0] may be read.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header, c.refusal ? std::string(c.refusal) : totalAlert(c.numberOfPads * c.pagesPerPad));
  EXPECT_TRUE(params_.padsEnabled);
  EXPECT_EQ(params_.numberOfPads, c.refusal ? 9 : c.numberOfPads);
  EXPECT_EQ(params_.pagesPerPad, c.refusal ? 9 : c.pagesPerPad);
  // The text is looked at only after an accepted OK. When refused, the record's text is still the
  // NULL it started with.
  if (!c.refusal) {
    EXPECT_EQ(utf8(params_.backCoverText), "Printer Default");
  }
}

INSTANTIATE_TEST_SUITE_P(Typed, Counts, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads the text without opening a dialog. Empty text counts as 0, anything with a character other
// than a digit gives -1, and a number too large for an SInt32 stays at 2147483647 instead of
// wrapping.
TEST(PadCountText, IsReadWithoutWrapping) {
  const struct {
    const char* text;
    SInt32 value;
  } cases[] = {{"", 0}, {"0", 0}, {"65500", 65500}, {"2147483647", 2147483647}, {"2147483648", 2147483647},
               {"18446744073709551617", 2147483647}, {"12a", -1}, {"-5", -1}, {" 5", -1}};
  // 2147483648 is one past the largest SInt32 and must stop at that largest value.
  // 18446744073709551617 is 2^64 + 1 and would come out as 1 if a 64-bit sum wrapped. A minus sign
  // and a leading space are refused like letters.
  for (const auto& c : cases) {
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, c.text, kCFStringEncodingUTF8);
    EXPECT_EQ(ParsePadCount(text), c.value) << c.text;
    CFRelease(text);
  }
  // An Arabic-Indic digit is not one of the digits 0 to 9.
  const UniChar arabicFive[] = {0x0665};
  // Made from a UTF-16 unit with an explicit length of 1, because the array has no terminator.
  CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, arabicFive, 1);
  EXPECT_EQ(ParsePadCount(text), -1);
  CFRelease(text);
  // No string at all reads as 0, the same as an empty one, so a caller sees "nothing entered" in
  // both cases.
  EXPECT_EQ(ParsePadCount(nullptr), 0);
}

// The record opens with 1 and 1, so a total of 4 * 25 = 100 can come only from the typed text. The
// alert is answered without naming its header, and the header is checked from the notifications
// afterwards.
TEST_F(PadDialog, TheFinalAlertGivesThePagesOfAllPads) {
  padsOn(1, 1);
  std::vector<robot::Notification> seen;
  ASSERT_EQ(run(robot::Steps()
                    .type(kCountField, "4")
                    .type(kPagesField, "25")
                    .answer(robot::Button::Default)
                    .click(kOK),
                &seen),
            noErr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header, totalAlert(100));
  EXPECT_EQ(params_.numberOfPads, 4);
  EXPECT_EQ(params_.pagesPerPad, 25);
}

// Both fields start one below their limit. The first click up reaches 500 and the second must
// leave it there. The pages go from 65499 to 65500 and back down, so the total is 500 * 65499 =
// 32749500.
TEST_F(PadDialog, TheArrowsStepTheirField) {
  padsOn(499, 65499);
  ASSERT_EQ(run(robot::Steps()
                    .click(kCountArrows, kControlUpButtonPart)
                    .expectText(kCountField, "500")
                    .click(kCountArrows, kControlUpButtonPart)
                    .expectText(kCountField, "500")
                    .click(kPagesArrows, kControlUpButtonPart)
                    .expectText(kPagesField, "65500")
                    .click(kPagesArrows, kControlDownButtonPart)
                    .answer(robot::Button::Default, totalAlert(500 * 65499))
                    .click(kOK)),
            noErr);
  EXPECT_EQ(params_.numberOfPads, 500);
  EXPECT_EQ(params_.pagesPerPad, 65499);
}

// ---- Check boxes and popups ---------------------------------------------------------------

TEST_F(PadDialog, PrinterDefaultBoxesLeaveTheCountsToThePrinter) {
  // The count is blanked before its box is ticked, to show that ticking puts a 1 in place of an
  // empty field. The count box is clicked three times and ends ticked, the pages box once. With
  // both ticked, OK accepts 1 and 1 and the total is 1.
  padsOn(3, 50);
  ASSERT_EQ(run(robot::Steps()
                    .type(kCountField, "")
                    .click(kCountDefault)
                    .expectText(kCountField, "1")
                    .expectEnabled(kCountField, false)
                    .expectEnabled(kCountArrows, false)
                    .expectEnabled(kPagesField, true)
                    .click(kPagesDefault)
                    .expectEnabled(kPagesArrows, false)
                    // Clearing one box gives back only its own pair.
                    .click(kCountDefault)
                    .expectEnabled(kCountField, true)
                    .expectEnabled(kCountArrows, true)
                    .expectEnabled(kPagesField, false)
                    .click(kCountDefault)
                    .answer(robot::Button::Default, totalAlert(1))
                    .click(kOK)),
            noErr);
  EXPECT_TRUE(params_.padsCountDefault);
  EXPECT_TRUE(params_.pagesPerPadDefault);
  EXPECT_EQ(params_.numberOfPads, 1);
  EXPECT_EQ(params_.pagesPerPad, 1);
}

// A count left to the printer opens as 1 with its box ticked and its field disabled, whatever
// number the record carries: the 50 pages are not shown. The other count keeps its 3.
TEST_F(PadDialog, OpensWithTheRecordsDefaults) {
  padsOn(3, 50);
  params_.pagesPerPadDefault = true;
  ASSERT_EQ(run(robot::Steps()
                    .expectText(kCountField, "3")
                    .expectValue(kCountDefault, 0)
                    .expectText(kPagesField, "1")
                    .expectValue(kPagesDefault, 1)
                    .expectEnabled(kPagesField, false)
                    .expectSelected(kPadsPopup, "Enabled")
                    .expectSelected(kCoverPopup, "Printer Default")
                    .expectEnabled(kStockButton, false)
                    .click(kCancel)),
            noErr);
}

// The paper button is enabled only while pads are on and the blank cover is chosen. Switching pads
// off and on again does not bring it back, although the blank cover was chosen before; the cover
// has to be chosen once more.
TEST_F(PadDialog, BackCoverAndPadsPopups) {
  padsOn(2, 10);
  ASSERT_EQ(run(robot::Steps()
                    .expectItems(kCoverPopup, {"Printer Default", "No Back Cover", "Blank Back Cover"})
                    .expectItems(kPadsPopup, {"Disabled", "Enabled"})
                    .choose(kCoverPopup, "Blank Back Cover")
                    .expectEnabled(kStockButton)
                    .choose(kPadsPopup, "Disabled")
                    .expectEnabled(kStockButton, false)
                    .expectEnabled(kCountField, false)
                    .expectEnabled(kCoverPopup, false)
                    .choose(kPadsPopup, "Enabled")
                    .expectEnabled(kCountField)
                    .expectEnabled(kStockButton, false)
                    .choose(kCoverPopup, "No Back Cover")
                    .expectEnabled(kStockButton, false)
                    .choose(kCoverPopup, "Blank Back Cover")
                    .expectEnabled(kStockButton)
                    .answer(robot::Button::Default, totalAlert(20))
                    .click(kOK)),
            noErr);
  EXPECT_TRUE(params_.padsEnabled);
  EXPECT_EQ(params_.padPopupState, kPadPopupEnabled);
  EXPECT_EQ(params_.padBackCoverIndex, kPadBackCoverBlank);
  EXPECT_EQ(utf8(params_.backCoverText), "Blank Back Cover");
}

// A count of 0 would be refused with pads on. Here no alert is prepared and OK must close the
// dialog, so the field is not checked when pads are off. The record keeps its 2 pads.
TEST_F(PadDialog, OKWithPadsOffReadsNothing) {
  padsOn(2, 10);
  ASSERT_EQ(run(robot::Steps().type(kCountField, "0").choose(kPadsPopup, "Disabled").click(kOK)), noErr);
  EXPECT_FALSE(params_.padsEnabled);
  EXPECT_EQ(params_.padPopupState, kPadPopupDisabled);
  EXPECT_EQ(params_.numberOfPads, 2);
}

TEST_F(PadDialog, TheBackCoversPaperMenuAndSummary) {
  padsOn(2, 10);
  // Looks the summary up in the window on each call, so every step reads the text as it is at that
  // moment.
  auto summary = [this](WindowRef w) {
    return viewText(robot::findControl(w, robot::Target{'PADS', kPadSummaryID}));
  };
  // The opening summary names the size even though it is a default. After a choice of colour the
  // text must be exactly the colour line, so the size line is gone until a size is chosen.
  ASSERT_EQ(run(robot::Steps()
                    .call("first summary",
                          [&](WindowRef w) {
                            // Shown once for the job: the size line too.
                            EXPECT_NE(summary(w).find("Paper Size: "), std::string::npos) << summary(w);
                          })
                    .choose(kCoverPopup, "Blank Back Cover")
                    .expectItems(kStockButton, {"Size", "Color", "Type", "Weight"})
                    .choose(kStockButton, {"Color", "Blue"})
                    .call("summary after a colour",
                          [&](WindowRef w) { EXPECT_EQ(summary(w), "Paper Color: Blue") << summary(w); })
                    .choose(kStockButton, {"Size", "A4 (210 x 297 mm)"})
                    .call("summary after a size",
                          [&](WindowRef w) {
                            EXPECT_NE(summary(w).find("Paper Size: A4"), std::string::npos) << summary(w);
                          })
                    .answer(robot::Button::Default)
                    .click(kOK)),
            noErr);
  // The choices reach the stock as codes: "Blue" is stored as 2 and the A4 size as 4.
  EXPECT_EQ(stock_->color(), 2);
  EXPECT_EQ(stock_->size(), 4);
}

// Changes are made to a count, a box, both popups and the paper before Cancel, so a value written
// to the record or the stock too early would show up.
TEST_F(PadDialog, CancelChangesNothing) {
  padsOn(3, 50);
  params_.padBackCoverIndex = kPadBackCoverNone;
  params_.backCoverText = CFSTR("No Back Cover");
  // Gives the record a reference of its own, which balances the release in TearDown.
  CFRetain(params_.backCoverText);
  stock_->setWeight(120);
  const _PadPrintCreationParam before = params_;
  // A copy by value is needed because the record holds only a pointer to the stock. Comparing the
  // records would not notice a changed paper behind an unchanged pointer.
  const Stock stockBefore = *stock_;
  ASSERT_EQ(run(robot::Steps()
                    .type(kCountField, "7")
                    .click(kPagesDefault)
                    .choose(kCoverPopup, "Blank Back Cover")
                    .choose(kStockButton, {"Color", "Blue"})
                    .choose(kPadsPopup, "Disabled")
                    .click(kCancel)),
            noErr);
  EXPECT_EQ(std::memcmp(&before, &params_, sizeof params_), 0);
  EXPECT_EQ(CFGetRetainCount(params_.backCoverText), CFGetRetainCount(before.backCoverText));
  EXPECT_EQ(utf8(params_.backCoverText), "No Back Cover");
  EXPECT_TRUE(*stock_ == stockBefore);
  // A missing record is answered with paramErr, and no steps are queued since no dialog is
  // expected to open.
  EXPECT_EQ(RunModalPadPrintDialog(nullptr), paramErr);
}

TEST_F(PadDialog, HelpAndPicture) {
  padsOn(4, 25);
  // The list of help requests may already have entries, so the number before the run is kept and
  // exactly one more is expected.
  const size_t before = robot::helpRequests().size();
  const std::string folder = std::string(ORVEL_TEST_BINARY_DIR) + "/pictures";
  // The folder must exist before the snapshot step writes into it. An existing folder from an
  // earlier run is no error.
  std::filesystem::create_directories(folder);
  ASSERT_EQ(run(robot::Steps()
                    .command(kPadHelpCommand)
                    .choose(kCoverPopup, "Blank Back Cover")
                    .snapshot(folder + "/PadPrint.png")
                    .pressEscape()),
            noErr);
  const auto requests = robot::helpRequests();
  ASSERT_EQ(requests.size(), before + 1);
  // The newest request must name the pads page, and found must be true for it.
  EXPECT_EQ(requests.back().page, "paper_output/finishing/db_pads_d.htm");
  EXPECT_TRUE(requests.back().found);
}

// ---- The panel's command ------------------------------------------------------------------

class PadCommand : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    openPanel();
  }
  OSStatus choosePads() {
    MenuItemIndex item = finishingItem('PADS');
    // An ASSERT cannot be used here because it returns without a value, and this method returns a
    // status. An item of 0 means that the command is not in the menu.
    EXPECT_NE(item, 0);
    return ui::automation::choosePopupItem(context_->finishingMenuButton, item);
  }
};

// The first run switches pads off in the dialog and cancels, and the context must keep its values.
// The second run starts from those same values and confirms a change.
TEST_F(PadCommand, CancelKeepsThePadsOnAndConfirmedValuesAreTakenOver) {
  context_->padsEnabled = true;
  context_->padPopupState = kPadPopupEnabled;
  context_->NoOfPads = 3;
  context_->PagesPerPads = 50;
  {
    // The braces end this robot before the second one is made, so the two runs do not share queued
    // steps.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("PadPrint", robot::Steps().choose(kPadsPopup, "Disabled").click(kCancel));
    ASSERT_EQ(choosePads(), noErr);
  }
  EXPECT_TRUE(context_->padsEnabled);
  EXPECT_EQ(context_->NoOfPads, 3);
  EXPECT_EQ(context_->PagesPerPads, 50);

  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    // Only the count is typed. The pages come from the context, so the alert must give 4 * 50 =
    // 200.
    bot.queue("PadPrint", robot::Steps()
                              .type(kCountField, "4")
                              .choose(kCoverPopup, "No Back Cover")
                              .answer(robot::Button::Default, totalAlert(200))
                              .click(kOK));
    ASSERT_EQ(choosePads(), noErr);
  }
  EXPECT_TRUE(context_->padsEnabled);
  EXPECT_EQ(context_->NoOfPads, 4);
  EXPECT_EQ(context_->padBackCoverIndex, kPadBackCoverNone);
  EXPECT_EQ(utf8(context_->PadBackCover), "No Back Cover");
  // After the confirmed dialog the finishing menu has two marks, "Pdef" and "PADS", in this order.
  EXPECT_EQ(checkedCommands(), (std::vector<std::string>{"Pdef", "PADS"}));
}

}  // namespace
