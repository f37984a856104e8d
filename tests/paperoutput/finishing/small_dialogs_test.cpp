// The coil punch, custom, offset and Z-fold half sheet dialogs as a person
// uses them, the papers the finishers take, and one picture per dialog.
#include "paperoutput/finishing/CoilPunchDialog.h"
#include "paperoutput/finishing/CustomFinishingDialog.h"
#include "paperoutput/finishing/FinishingFixture.h"
#include "paperoutput/finishing/OffsetFinishingDialog.h"
#include "paperoutput/finishing/PaperSizeSupport.h"
#include "paperoutput/finishing/ZFoldFinishingDialog.h"

namespace {

using fintest::FinishingTest;
using fintest::Snapshot;
using testsupport::utf8;

// Table rows and single tests seed fields of the fixture's context_, script the clicks as
// robot::Steps, and hand both the script and the dialog's run function to play. The modal call
// returns once a step has closed the dialog, so the script is complete before the dialog opens and
// its last step is OK or Cancel. The outcome is then read back from the same context_ fields that
// were seeded, and from the returned status. The paper checks and the refusal alert run without
// play, since no dialog is operated there.
const robot::Target kCoilLeft{'VPDE', kCoilLeftRadioID}, kCoilRight{'VPDE', kCoilRightRadioID},
    kCoilOK{'VPDE', kCoilOKButtonID}, kCoilCancel{'VPDE', kCoilCancelButtonID};

// ---- Papers ----------------------------------------------------------------------

struct PaperCase {
  // Becomes the last part of the test's name, so it must be unique within the table and made of
  // letters and digits.
  const char* name;
  const char* paper;  // NULL: no paper name in the page format
  bool finisher;      // the square-fold and trimming unit takes it
  bool coil;          // the coil punch takes it
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's own
// namespace. Without it a failing case is printed as raw bytes instead of its name.
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

// Near misses sit beside accepted names to show that containing a known size is not enough: jis-b4
// is taken but iso-b4 is not, iso-ra3 and iso_a3-extra both contain "a3" and are refused, and
// "Oversized A4" passes while a bare "A4" does not.
const PaperCase kPapers[] = {
    {"A4", "iso-a4", true, true},
    {"A4SelfDescribing", "iso_a4_210x297mm", true, true},
    {"Letter", "na-letter", true, true},
    {"LetterSelfDescribing", "na_letter_8.5x11in", true, true},
    {"JISB4", "jis-b4", true, false},
    {"ISOB4", "iso-b4", false, false},
    {"A3", "iso-a3", true, false},
    {"SRA3", "iso_sra3_320x450mm", true, false},
    {"RA3HasA3InItsName", "iso-ra3", false, false},
    {"A3ExtraHasA3InItsName", "iso_a3-extra_322x445mm", false, false},
    {"A5", "iso-a5", false, false},
    {"Tabloid", "tabloid", true, false},
    {"LedgerIsTabloid", "na_ledger_11x17in", true, false},
    {"TwelveByEighteen", "oe_12x18in_12x18in", true, false},
    {"PPDNameOversizedA4", "Oversized A4", true, false},
    {"PPDNameLetterTab", "Letter Tab (9 x 11)", true, false},
    {"PPDNameA4WithoutMediaName", "A4", false, false},
    {"Unreadable", nullptr, false, false},
};

// WithParamInterface adds GetParam to a fixture that already is a test class. TestWithParam would
// bring in a second testing::Test base.
class Papers : public FinishingTest, public ::testing::WithParamInterface<PaperCase> {};

// The two checks get the paper by different routes: the finisher check takes no argument and
// depends on setPaperName having run first, while the coil check is handed the name itself. In the
// Unreadable row both have to cope with a null name and answer false.
TEST_P(Papers, TheFinishersTakeTheirSizesOnly) {
  const PaperCase& c = GetParam();
  CFStringRef name = c.paper ? CFStringCreateWithCString(nullptr, c.paper, kCFStringEncodingUTF8) : nullptr;
  setPaperName(name);
  EXPECT_EQ(static_cast<bool>(checkForSupportedPaperSize()), c.finisher);
  EXPECT_EQ(static_cast<bool>(IsCoilPunchPaperName(name)), c.coil);
  // The test owns the string it created, and CFRelease must not be given NULL, which is what the
  // Unreadable row has here.
  if (name) CFRelease(name);
}

// A TEST_P body runs no case until it is instantiated. The lambda replaces the numeric suffix,
// giving names such as Names/Papers.TheFinishersTakeTheirSizesOnly/A4.
INSTANTIATE_TEST_SUITE_P(Names, Papers, ::testing::ValuesIn(kPapers),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Coil punch --------------------------------------------------------------------

struct CoilCase {
  const char* name;
  SInt32 option, coil;  // before
  bool leftOn, rightOn; // as it opens
  const char* click;    // "left", "right" or ""
  bool ok;
  SInt32 expectOption, expectCoil;
  OSStatus status;
};
void PrintTo(const CoilCase& c, std::ostream* os) { *os << c.name; }

// Option 58 marks coil punch as the current finishing, with 255 for the left edge and 257 for the
// right. A stored edge counts on opening only together with 58: the rows with option 9 and coil
// 257 open with neither edge on, and cancelling leaves that 257 in place.
const CoilCase kCoil[] = {
    {"NewChoiceLeft", 4, 0, false, false, "left", true, 58, 255, noErr},
    {"CurrentRightKept", 58, 257, false, true, "", true, 58, 257, noErr},
    {"CurrentLeftToRight", 58, 255, true, false, "right", true, 58, 257, noErr},
    {"AnotherFinishingPresetsNothing", 9, 257, false, false, "left", true, 58, 255, noErr},
    {"CancelKeepsTheEarlierChoice", 58, 255, true, false, "right", false, 58, 255, userCanceledErr},
    {"CancelKeepsAnotherFinishing", 9, 257, false, false, "left", false, 9, 257, userCanceledErr},
};

class Coil : public FinishingTest, public ::testing::WithParamInterface<CoilCase> {};

// A row needs an edge that is on at opening or a click that picks one, because OK is expected to
// be enabled before the last click, even when that click is Cancel. The staple value of 10 must
// survive both ways out, so this dialog does not clear other finishing the way the Z-fold one
// does.
TEST_P(Coil, AnEdgeIsNeededForOKAndCancelChangesNothing) {
  const CoilCase& c = GetParam();
  context_->FinishingOptions = c.option;
  context_->FinishingCoilPunchValue = c.coil;
  context_->FinishingStaple2Value = 10;
  auto steps = robot::Steps().expectValue(kCoilLeft, c.leftOn).expectValue(kCoilRight, c.rightOn);
  steps.expectEnabled(kCoilOK, c.leftOn || c.rightOn);
  // Copied into a std::string so that == compares the text; on the const char* it would compare
  // addresses.
  const std::string click = c.click;
  // The edges exclude each other, so switching one on must switch the other off.
  if (click == "left") steps.click(kCoilLeft).expectValue(kCoilRight, 0);
  if (click == "right") steps.click(kCoilRight).expectValue(kCoilLeft, 0);
  steps.expectEnabled(kCoilOK).click(c.ok ? kCoilOK : kCoilCancel);
  EXPECT_EQ(play("CoilPunch", std::move(steps), [&] { return RunModalCoilPunchFinishingDialog(context_); }), c.status);
  EXPECT_EQ(context_->FinishingOptions, c.expectOption);
  EXPECT_EQ(context_->FinishingCoilPunchValue, c.expectCoil);
  EXPECT_EQ(context_->FinishingStaple2Value, 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, Coil, ::testing::ValuesIn(kCoil),
                         [](const auto& info) { return std::string(info.param.name); });

// Sends the OK command directly, past the disabled button. Option 4 opens the dialog with no edge
// on; if the command confirmed anyway, the dialog would be gone before the Cancel click and the
// status would not be userCanceledErr.
TEST_F(FinishingTest, CoilPunchOKCommandWithoutAnEdgeDoesNotConfirm) {
  auto steps = robot::Steps().expectEnabled(kCoilOK, false).command(kFinishingOKCommand).expectEnabled(kCoilOK, false).click(kCoilCancel);
  context_->FinishingOptions = 4;
  // Taken after the option is seeded, so that the comparison covers just what the dialog does.
  const Snapshot before(context_);
  EXPECT_EQ(play("CoilPunch", std::move(steps), [&] { return RunModalCoilPunchFinishingDialog(context_); }),
            userCanceledErr);
  EXPECT_TRUE(before.same(context_));
}

// The context already holds a valid coil choice, 58 with 255, which must not get an unsupported
// paper past the check, and the refusal must leave that choice alone.
TEST_F(FinishingTest, CoilPunchRefusesOtherPapersWithAnAlert) {
  usePaper("A3");
  context_->FinishingOptions = 58;
  context_->FinishingCoilPunchValue = 255;
  const Snapshot before(context_);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The answer is set up before the call because the alert appears while the dialog function is
  // still running.
  bot.answer(robot::Button::Default);
  // This status differs from both noErr and userCanceledErr, so a refusal can be told from a
  // cancel.
  EXPECT_EQ(RunModalCoilPunchFinishingDialog(context_), OSStatus(0x3F3F3F3F));
  EXPECT_TRUE(before.same(context_));
  const auto seen = bot.notifications();
  // An assertion rather than an expectation, since seen[0] must not be read when no alert was
  // recorded.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header, "The coil punch cannot punch this paper size.");
  EXPECT_EQ(seen[0].message, "Choose one of these paper sizes: A4 and Letter.");
}

TEST_F(FinishingTest, CoilPunchOnTheOtherPaperItTakes) {
  usePaper("A4");
  auto steps = robot::Steps().click(kCoilRight).click(kCoilOK);
  EXPECT_EQ(play("CoilPunch", std::move(steps), [&] { return RunModalCoilPunchFinishingDialog(context_); }), noErr);
  EXPECT_EQ(context_->FinishingCoilPunchValue, 257);
}

// ---- Custom ------------------------------------------------------------------------

const robot::Target kCustomField{'VPDE', kCustomTextFieldID}, kCustomOK{'VPDE', kCustomOKButtonID},
    kCustomCancel{'VPDE', kCustomCancelButtonID};

struct CustomCase {
  const char* name;
  const char* typed;
  bool ok;
  const char* shown;     // the field's text before OK or Cancel
  const char* expected;  // FinishingCustom afterwards
  SInt32 option;
};
void PrintTo(const CustomCase& c, std::ostream* os) { *os << c.name; }

// The second row types 33 characters, 26 letters and 7 digits, and the field keeps the first 30,
// so "456" is dropped. OK changes the option from 4 to 22; Cancel leaves it at 4.
const CustomCase kCustom[] = {
    {"OKStoresTheText", "Wire-O, black", true, "Wire-O, black", "Wire-O, black", 22},
    {"TheThirtyFirstCharacterIsRefused", "abcdefghijklmnopqrstuvwxyz0123456", true, "abcdefghijklmnopqrstuvwxyz0123",
     "abcdefghijklmnopqrstuvwxyz0123", 22},
    {"CancelKeepsTheOldText", "Other", false, "Other", "Old label", 4},
};

class Custom : public FinishingTest, public ::testing::WithParamInterface<CustomCase> {};

// The field opens empty with OK disabled even though "Old label" is stored, so the earlier text is
// not offered for editing.
TEST_P(Custom, TheFieldsTextIsTheLabel) {
  const CustomCase& c = GetParam();
  context_->FinishingOptions = 4;
  context_->FinishingStaple1Value = 5;
  // The context holds its own reference to the label. The old one is released before being
  // overwritten, or it would leak, and the new string is handed over without a release here.
  if (context_->FinishingCustom) CFRelease(context_->FinishingCustom);
  context_->FinishingCustom = CFStringCreateWithCString(nullptr, "Old label", kCFStringEncodingUTF8);
  auto steps = robot::Steps()
                   .expectText(kCustomField, "")
                   .expectEnabled(kCustomOK, false)
                   .type(kCustomField, c.typed)
                   .expectText(kCustomField, c.shown)
                   .expectEnabled(kCustomOK)
                   .click(c.ok ? kCustomOK : kCustomCancel);
  // Cancel returns noErr here too, unlike the coil punch dialog, so the context fields have to
  // show whether the dialog was confirmed.
  ASSERT_EQ(play("Custom", std::move(steps), [&] { return RunModalCustomFinishingDialog(context_); }), noErr);
  EXPECT_EQ(utf8(context_->FinishingCustom), c.expected);
  EXPECT_EQ(context_->FinishingOptions, c.option);
  EXPECT_EQ(context_->FinishingStaple1Value, 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, Custom, ::testing::ValuesIn(kCustom),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing replaces the field's content, so typing "" empties it. The OK command is then sent past
// the disabled button. As the status is noErr either way, the unchanged snapshot is what proves
// that nothing was stored.
TEST_F(FinishingTest, CustomDeletingEveryCharacterDisablesOK) {
  auto steps = robot::Steps()
                   .type(kCustomField, "x")
                   .expectEnabled(kCustomOK)
                   .type(kCustomField, "")
                   .expectEnabled(kCustomOK, false)
                   .command(kFinishingOKCommand)
                   .click(kCustomCancel);
  const Snapshot before(context_);
  ASSERT_EQ(play("Custom", std::move(steps), [&] { return RunModalCustomFinishingDialog(context_); }), noErr);
  EXPECT_TRUE(before.same(context_));
}

// ---- Offset ------------------------------------------------------------------------

const robot::Target kOffsetPopup{'Vshl', kOffsetPopupID}, kSubsets{'Vshl', kOffsetSubsetCheckBoxID},
    kPagesField{'Vshl', kOffsetPagesPerSubsetFieldID}, kPagesArrows{'Vshl', kOffsetPagesPerSubsetArrowsID},
    kOffsetOK{'Vshl', kOffsetOKButtonID}, kOffsetCancel{'Vshl', kOffsetCancelButtonID};

struct OffsetCase {
  const char* name;
  SInt32 offset, subset, pages;  // before
  // Adds the row's own steps between the opening checks and the closing click. It takes the steps
  // by reference and drops the chained result, so it relies on the calls changing the object in
  // place.
  std::function<void(robot::Steps&)> act;
  bool ok;
  SInt32 expectOffset, expectSubset, expectPages;
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

// The check box follows the popup: 3 turns subsets off, 4 and 5 turn them on. While subsets are
// off the field shows 0, yet the stored count is kept: going from 4 to 3 with 25 pages still
// stores 25, and choosing 4 later brings 25 back. A stored count of 0 becomes 1 when subsets are
// turned on, so an enabled subset is not left empty.
const OffsetCase kOffsets[] = {
    {"SetsTurnSubsetsOff", 4, 1, 25,
     [](robot::Steps& s) {
       s.expectEnabled(kPagesField).expectText(kPagesField, "25").choose(kOffsetPopup, 3);
       s.expectValue(kSubsets, 0).expectEnabled(kPagesField, false).expectEnabled(kPagesArrows, false);
     },
     true, 3, 0, 25},
    {"SubsetsTurnSubsetsOnWithTheEarlierCount", 2, 0, 25,
     [](robot::Steps& s) {
       s.expectEnabled(kPagesField, false).expectText(kPagesField, "0").choose(kOffsetPopup, 4);
       s.expectValue(kSubsets, 1).expectEnabled(kPagesField).expectText(kPagesField, "25");
     },
     true, 4, 1, 25},
    {"BothTurnSubsetsOnWithOneWhenThereWasNone", 2, 0, 0,
     [](robot::Steps& s) { s.choose(kOffsetPopup, 5).expectValue(kSubsets, 1).expectText(kPagesField, "1"); }, true,
     5, 1, 1},
    {"SubsetsOffMoveBothBackToSets", 5, 1, 12,
     [](robot::Steps& s) {
       // The link also works backwards: clearing the check box moves the popup from 5 to 3. The
       // field shows 0, but OK stores the earlier 12.
       s.click(kSubsets).expectValue(kOffsetPopup, 3).expectEnabled(kPagesField, false).expectText(kPagesField, "0");
     },
     true, 3, 0, 12},
    {"TypedCountIsStored", 4, 1, 12, [](robot::Steps& s) { s.type(kPagesField, "250"); }, true, 4, 1, 250},
    {"ArrowsStepTheCount", 4, 1, 12, [](robot::Steps& s) { s.click(kPagesArrows, 20).expectText(kPagesField, "13"); },
     true, 4, 1, 13},
    {"CancelChangesNothing", 4, 1, 12, [](robot::Steps& s) { s.choose(kOffsetPopup, 2).type(kPagesField, "3"); },
     false, 4, 1, 12},
};

class Offset : public FinishingTest, public ::testing::WithParamInterface<OffsetCase> {};

// The popup's value is the stored offset number itself, with no mapping between them, so
// reordering the popup's items would change what is stored.
TEST_P(Offset, PopupCheckBoxAndCountWorkTogether) {
  const OffsetCase& c = GetParam();
  context_->FinishingOffset = c.offset;
  context_->FinishingOffsetEnableSubset = c.subset;
  context_->FinishingOffsetPagesPerSubset = c.pages;
  auto steps = robot::Steps().expectValue(kOffsetPopup, c.offset).expectValue(kSubsets, c.subset);
  c.act(steps);
  steps.click(c.ok ? kOffsetOK : kOffsetCancel);
  ASSERT_EQ(play("Offset", std::move(steps), [&] { return RunModalOffsetFinishingDialog(context_); }), noErr);
  EXPECT_EQ(context_->FinishingOffset, c.expectOffset);
  EXPECT_EQ(context_->FinishingOffsetEnableSubset, c.expectSubset);
  EXPECT_EQ(context_->FinishingOffsetPagesPerSubset, c.expectPages);
}

INSTANTIATE_TEST_SUITE_P(Cases, Offset, ::testing::ValuesIn(kOffsets),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Z-fold half sheet ---------------------------------------------------------------

struct ZFoldCase {
  const char* name;
  SInt32 current;
  SInt32 expectPosition;  // as it opens
  const char* click;      // "Left Bind", "Right Bind" or ""
  bool ok;
  SInt32 expectZFold, expectOption;
  bool cleared;  // staples, punch, fold, bind 0 and square fold and trim off
};
void PrintTo(const ZFoldCase& c, std::ostream* os) { *os << c.name; }

// Left bind is 38 at position 1 and right bind is 39 at position 2. With nothing stored (0) the
// group opens on left, so OK can be clicked at once and stores 38. OK also sets the option to 36,
// while Cancel keeps the seeded 4.
const ZFoldCase kZFolds[] = {
    {"LeftBindClearsTheOtherFinishing", 0, 1, "", true, 38, 36, true},
    {"CurrentRightBind", 39, 2, "", true, 39, 36, true},
    {"ClickedRightBind", 38, 1, "Right Bind", true, 39, 36, true},
    {"CancelChangesNothing", 38, 1, "Right Bind", false, 38, 4, false},
};

class ZFold : public FinishingTest, public ::testing::WithParamInterface<ZFoldCase> {};

// The other finishing fields start out nonzero or true, so that clearing them is visible after OK
// and keeping them is visible after Cancel.
TEST_P(ZFold, TheBindIsStoredWithTheOtherFinishingCleared) {
  const ZFoldCase& c = GetParam();
  context_->FinishingZFoldValue = c.current;
  context_->FinishingOptions = 4;
  context_->FinishingStaple1Value = 5;
  context_->FinishingHolePunchValue = 32;
  context_->FinishingBindValue = 15;
  context_->squareFoldEnabled = context_->trimEnabled = true;
  const robot::Target group{'Vshl', kZFoldRadioGroupID};
  auto steps = robot::Steps().expectValue(group, c.expectPosition);
  // Tests the first character, so a row without a click must use "" and not a null pointer. The
  // button is found by its title, which must match the table's text.
  if (*c.click) steps.click(c.click);
  steps.click(robot::Target('Vshl', c.ok ? kZFoldOKButtonID : kZFoldCancelButtonID));
  ASSERT_EQ(play("ZFoldHalfSheet", std::move(steps), [&] { return RunModalZFoldFinishingDialog(context_); }), noErr);
  EXPECT_EQ(context_->FinishingZFoldValue, c.expectZFold);
  EXPECT_EQ(context_->FinishingOptions, c.expectOption);
  EXPECT_EQ(context_->FinishingStaple1Value, c.cleared ? 0 : 5);
  EXPECT_EQ(context_->FinishingHolePunchValue, c.cleared ? 0 : 32);
  EXPECT_EQ(context_->FinishingBindValue, c.cleared ? 0 : 15);
  EXPECT_EQ(static_cast<bool>(context_->squareFoldEnabled), !c.cleared);
  EXPECT_EQ(static_cast<bool>(context_->trimEnabled), !c.cleared);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZFold, ::testing::ValuesIn(kZFolds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Help and pictures -----------------------------------------------------------------

TEST_F(FinishingTest, HelpAndPicturesOfTheSmallDialogs) {
  struct Dialog {
    const char* window;
    robot::Target help, cancel;
    // A plain function pointer is enough because the four run functions share this signature,
    // which lets one loop drive them.
    OSStatus (*run)(_PaperOutputContext*);
    const char* page;
  };
  const Dialog dialogs[] = {
      {"CoilPunch", {'VPDE', 3}, kCoilCancel, RunModalCoilPunchFinishingDialog,
       "paper_output/finishing/db_coil_punch_d.htm"},
      {"Custom", {'VPDE', 3}, kCustomCancel, RunModalCustomFinishingDialog,
       "paper_output/finishing/db_custom_finishing_d.htm"},
      {"Offset", {'Vshl', 3}, kOffsetCancel, RunModalOffsetFinishingDialog,
       "paper_output/finishing/db_offset_subset_d.htm"},
      {"ZFoldHalfSheet", {'Vshl', 3}, {'Vshl', kZFoldCancelButtonID}, RunModalZFoldFinishingDialog,
       "paper_output/finishing/db_z_fold_half_sheet_d.htm"},
  };
  // Opens the offset dialog with subsets on, so its picture shows the page count enabled with a 10
  // in it.
  context_->FinishingOffset = 4;
  context_->FinishingOffsetEnableSubset = 1;
  context_->FinishingOffsetPagesPerSubset = 10;
  for (const Dialog& d : dialogs) {
    // Help requests add up across the loop, so each dialog is checked against the count from just
    // before it ran.
    const size_t before = robot::helpRequests().size();
    // The picture is taken before the help click, and Cancel keeps one dialog from changing the
    // context that the next one opens with.
    auto steps = robot::Steps().snapshot(fintest::picturePath(d.window)).click(d.help).click(d.cancel);
    // The status is not checked, because on Cancel the coil punch dialog returns userCanceledErr
    // and the others noErr.
    play(d.window, std::move(steps), [&] { return d.run(context_); });
    const auto requests = robot::helpRequests();
    ASSERT_EQ(requests.size(), before + 1) << d.window;
    EXPECT_EQ(requests.back().page, d.page);
  }
}

}  // namespace
