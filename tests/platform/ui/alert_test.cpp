// Standard alerts as the product runs them: made from a parameter record,
// answered by the robot by button, with the texts the robot read.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/ui.h"

namespace {

// Checks the standard alerts from creation through running to disposal, with a robot in the place
// of the person. Each test that runs an alert sets up a robot first, because RunStandardAlert
// returns only once a button has been chosen; the tests then compare the item hit with the
// notifications the robot recorded. Two parameterised suites cover the answers and the refused
// parameters, and the single tests cover defaults, failure reports, handle lifetime and text
// ownership. The strings made here are released by their cf::Ref at the end of the scope.
cf::Ref<const __CFString> str(const char* s) { return cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(s)); }

// A small integer dressed as a string pointer, which the alert takes as a request for its standard
// text. It is no object, so it must not be wrapped in a cf::Ref, released or read. Passed as the
// cancel text it gives "Cancel", as the StandardCancelText row expects.
CFStringRef standardText() { return reinterpret_cast<CFStringRef>(static_cast<intptr_t>(kAlertDefaultOKText)); }

// One row of the answer table. The answer names a role, not a fixed item: Default means whichever
// button defaultButton makes the default. The last two fields have initialisers, so rows with OK
// as the default can leave them out.
struct AnswerCase {
  const char* name;
  const char* cancelText;  // nullptr: no cancel button; "-": the standard text
  const char* otherText;
  SInt16 cancelButton;
  robot::Button answer;
  DialogItemIndex expectedItem;
  const char* expectedAlternate;  // the notification's alternate button as the robot read it
  SInt16 defaultButton = kAlertStdAlertOKButton;
  const char* expectedDefault = "Replace";  // the notification's default button
};

// Found by GoogleTest through the argument's namespace; without it a failing row would be printed
// as raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AlertAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AlertAnswerTest, RobotPressesTheButtonAndReadsTheTexts) {
  const AnswerCase& c = GetParam();
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.answer(c.answer, "Replace \"A4 Plain\"?");

  cf::Ref<const __CFString> replace = str("Replace");
  // The "x" is only a filler that keeps the reference valid. It never reaches the alert, because
  // the record below takes nullptr or the standard text in just those cases. The null test has to
  // come first, as a std::string cannot be built from a null pointer.
  cf::Ref<const __CFString> cancel = str(c.cancelText && std::string(c.cancelText) != "-" ? c.cancelText : "x");
  cf::Ref<const __CFString> other = str(c.otherText ? c.otherText : "x");
  AlertStdCFStringAlertParamRec param;
  // The defaults fill the whole record, version included, and only the fields under test are
  // replaced.
  ASSERT_EQ(noErr, GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne));
  param.defaultText = replace.get();
  param.cancelText = !c.cancelText ? nullptr : std::string(c.cancelText) == "-" ? standardText() : cancel.get();
  param.otherText = c.otherText ? other.get() : nullptr;
  param.cancelButton = c.cancelButton;
  param.defaultButton = c.defaultButton;

  DialogRef alert = nullptr;
  cf::Ref<const __CFString> error = str("Replace \"A4 Plain\"?");
  cf::Ref<const __CFString> explanation = str("A paper of that name is already in the list.");
  ASSERT_EQ(noErr, CreateStandardAlert(kAlertCautionAlert, error.get(), explanation.get(), &param, &alert));
  DialogItemIndex hit = 0;
  ASSERT_EQ(noErr, RunStandardAlert(alert, nullptr, &hit));
  EXPECT_EQ(c.expectedItem, hit);

  std::vector<robot::Notification> seen = bot.notifications();
  // An assertion, not an expectation, because the lines below index the first element.
  ASSERT_EQ(1u, seen.size());
  EXPECT_TRUE(seen[0].isAlert);
  EXPECT_EQ("Replace \"A4 Plain\"?", seen[0].header);
  EXPECT_EQ("A paper of that name is already in the list.", seen[0].message);
  EXPECT_EQ(c.expectedDefault, seen[0].defaultButton);
  EXPECT_EQ(c.expectedAlternate, seen[0].alternateButton);
  // The two lowest flag bits carry the alert level, and caution is 2 in that numbering as well as
  // among the alert types.
  EXPECT_EQ(static_cast<CFOptionFlags>(kAlertCautionAlert), seen[0].flags & 3);
  EXPECT_FALSE(bot.failed());
}

// The rows vary who holds the default role. With the cancel button as the default and "Keep" as
// its text, the robot reads "Keep" as the default and "Replace" as the alternate, so Default gives
// the cancel item and Alternate gives OK. Row names become part of the test names and must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Buttons, AlertAnswerTest,
    ::testing::Values(
        AnswerCase{"DefaultIsOK", "Cancel", nullptr, kAlertStdAlertCancelButton, robot::Button::Default,
                   kAlertStdAlertOKButton, "Cancel"},
        AnswerCase{"AlternateIsCancel", "Cancel", nullptr, kAlertStdAlertCancelButton, robot::Button::Alternate,
                   kAlertStdAlertCancelButton, "Cancel"},
        AnswerCase{"EscapePressesTheCancelButton", "Cancel", nullptr, kAlertStdAlertCancelButton,
                   robot::Button::Cancel, kAlertStdAlertCancelButton, "Cancel"},
        AnswerCase{"OtherButton", "Cancel", "Don't Replace", kAlertStdAlertCancelButton, robot::Button::Other,
                   kAlertStdAlertOtherButton, "Cancel"},
        AnswerCase{"StandardCancelText", "-", nullptr, kAlertStdAlertCancelButton, robot::Button::Alternate,
                   kAlertStdAlertCancelButton, "Cancel"},
        // One button that is both the default and the cancel button.
        AnswerCase{"EscapeWithOKAsCancel", nullptr, nullptr, kAlertStdAlertOKButton, robot::Button::Cancel,
                   kAlertStdAlertOKButton, ""},
        // No cancel button at all: escape cannot press a button that is not
        // there, the default one is taken.
        AnswerCase{"EscapeWithoutCancelButton", nullptr, nullptr, 0, robot::Button::Cancel, kAlertStdAlertOKButton,
                   ""},
        // A safe default: the cancel button is the one Return presses, so
        // answering by default (as the headless responder does) keeps.
        AnswerCase{"DefaultCancelButtonIsTheDefault", "Keep", nullptr, kAlertStdAlertCancelButton,
                   robot::Button::Default, kAlertStdAlertCancelButton, "Replace", kAlertStdAlertCancelButton, "Keep"},
        AnswerCase{"DefaultCancelButtonLeavesOKAsAlternate", "Keep", nullptr, kAlertStdAlertCancelButton,
                   robot::Button::Alternate, kAlertStdAlertOKButton, "Replace", kAlertStdAlertCancelButton, "Keep"},
        AnswerCase{"DefaultCancelButtonWithAnOther", "Keep", "Rename", kAlertStdAlertCancelButton,
                   robot::Button::Other, kAlertStdAlertOtherButton, "Replace", kAlertStdAlertCancelButton, "Keep"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// With no parameter record and no explanation the alert has one button, "OK", and the missing
// texts are read as empty strings. The answer is queued without a header, so this one is not
// compared.
TEST(AlertTest, DefaultParamsGiveOneOKButton) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.answer(robot::Button::Default);
  cf::Ref<const __CFString> error = str("Invalid trimmed length");
  DialogRef alert = nullptr;
  ASSERT_EQ(noErr, CreateStandardAlert(kAlertCautionAlert, error.get(), nullptr, nullptr, &alert));
  DialogItemIndex hit = 0;
  ASSERT_EQ(noErr, RunStandardAlert(alert, nullptr, &hit));
  EXPECT_EQ(kAlertStdAlertOKButton, hit);
  ASSERT_EQ(1u, bot.notifications().size());
  EXPECT_EQ("OK", bot.notifications()[0].defaultButton);
  EXPECT_EQ("", bot.notifications()[0].alternateButton);
  EXPECT_EQ("", bot.notifications()[0].message);
}

// No answer is queued, so the robot has to report the alert. The call must still return OK rather
// than wait for a person, or one surprise would hang the whole run.
TEST(AlertTest, AnUnexpectedAlertFailsWithItsTextAndReturns) {
  // Declared outside the block because the robot's reporter writes into it by reference. The
  // custom reporter also keeps the expected failure from failing this test.
  std::vector<std::string> messages;
  {
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { messages.push_back(m); });
    cf::Ref<const __CFString> error = str("Coil punch needs A4 or Letter");
    DialogRef alert = nullptr;
    ASSERT_EQ(noErr, CreateStandardAlert(kAlertStopAlert, error.get(), nullptr, nullptr, &alert));
    DialogItemIndex hit = 0;
    EXPECT_EQ(noErr, RunStandardAlert(alert, nullptr, &hit));
    EXPECT_EQ(kAlertStdAlertOKButton, hit);
    EXPECT_TRUE(bot.failed());
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(std::string::npos, messages[0].find("Coil punch needs A4 or Letter")) << messages[0];
}

TEST(AlertTest, AWrongHeaderFails) {
  std::vector<std::string> messages;
  {
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { messages.push_back(m); });
    // The queued answer expects another header than the alert will show; the report must quote the
    // text actually shown.
    bot.answer(robot::Button::Default, "Delete Watermark");
    cf::Ref<const __CFString> error = str("Replace?");
    DialogRef alert = nullptr;
    ASSERT_EQ(noErr, CreateStandardAlert(kAlertCautionAlert, error.get(), nullptr, nullptr, &alert));
    DialogItemIndex hit = 0;
    RunStandardAlert(alert, nullptr, &hit);
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(std::string::npos, messages[0].find("Replace?")) << messages[0];
}

// Each row spoils one value of an otherwise valid call, which has version 1, default button 1 and
// cancel button 0, meaning none. The default record names no cancel or other text, so buttons 2
// and 3 do not exist, and choosing either is refused just like button 9.
struct BadCase {
  const char* name;
  AlertType type;
  bool withError;
  bool withOut;
  UInt32 version;
  SInt16 defaultButton;
  SInt16 cancelButton;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class AlertCreateErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(AlertCreateErrorTest, IsRefusedWithParamErr) {
  const BadCase& c = GetParam();
  AlertStdCFStringAlertParamRec param;
  ASSERT_EQ(noErr, GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne));
  param.version = c.version;
  param.defaultButton = c.defaultButton;
  param.cancelButton = c.cancelButton;
  cf::Ref<const __CFString> error = str("x");
  // Starts as a non-null junk pointer, so finding null afterwards proves that the refused call
  // cleared it.
  DialogRef alert = reinterpret_cast<DialogRef>(&param);
  EXPECT_EQ(paramErr, CreateStandardAlert(c.type, c.withError ? error.get() : nullptr, nullptr, &param,
                                          c.withOut ? &alert : nullptr));
  if (c.withOut) {
    EXPECT_EQ(nullptr, alert);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refused, AlertCreateErrorTest,
    ::testing::Values(BadCase{"NoOutput", kAlertNoteAlert, true, false, 1, 1, 0},
                      BadCase{"NoErrorText", kAlertNoteAlert, false, true, 1, 1, 0},
                      BadCase{"TypeOutOfRange", 7, true, true, 1, 1, 0},
                      BadCase{"NegativeType", -1, true, true, 1, 1, 0},
                      BadCase{"OtherVersion", kAlertNoteAlert, true, true, 2, 1, 0},
                      BadCase{"DefaultIsAMissingCancelButton", kAlertNoteAlert, true, true, 1, 2, 0},
                      BadCase{"CancelIsAMissingOtherButton", kAlertNoteAlert, true, true, 1, 1, 3},
                      BadCase{"NoSuchButton", kAlertNoteAlert, true, true, 1, 9, 0}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(AlertTest, DefaultParamsRefuseOtherVersionsAndNull) {
  AlertStdCFStringAlertParamRec param;
  EXPECT_EQ(paramErr, GetStandardAlertDefaultParams(&param, 2));
  EXPECT_EQ(paramErr, GetStandardAlertDefaultParams(nullptr, kStdCFStringAlertVersionOne));
}

// One answer is queued and one notification is expected at the end. The refused calls in between
// must therefore neither show anything nor use up the answer.
TEST(AlertTest, RunningDisposesTheAlertAndUnknownHandlesAreRefused) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.answer(robot::Button::Default);
  cf::Ref<const __CFString> error = str("Pads");
  DialogRef alert = nullptr;
  ASSERT_EQ(noErr, CreateStandardAlert(kAlertNoteAlert, error.get(), nullptr, nullptr, &alert));
  DialogItemIndex hit = 0;
  EXPECT_EQ(paramErr, RunStandardAlert(alert, nullptr, nullptr));  // the alert stays
  ASSERT_EQ(noErr, RunStandardAlert(alert, nullptr, &hit));
  EXPECT_EQ(paramErr, RunStandardAlert(alert, nullptr, &hit));  // already gone
  EXPECT_EQ(paramErr, RunStandardAlert(nullptr, nullptr, &hit));
  // A valid address that never was an alert, to show that handles are checked for more than null.
  int notAnAlert = 0;
  EXPECT_EQ(paramErr, RunStandardAlert(reinterpret_cast<DialogRef>(&notAnAlert), nullptr, &hit));

  DialogRef unused = nullptr;
  ASSERT_EQ(noErr, CreateStandardAlert(kAlertNoteAlert, error.get(), nullptr, nullptr, &unused));
  DisposeDialog(unused);
  EXPECT_EQ(paramErr, RunStandardAlert(unused, nullptr, &hit));
  EXPECT_EQ(1u, bot.notifications().size());
}

// The string grows and is released between creation and running. An alert that merely kept the
// pointer would show "Before and after" or read freed memory.
TEST(AlertTest, TextsAreCopiedAtCreation) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.answer(robot::Button::Default);
  // A maximum length of 0 means that the string may grow without limit.
  CFMutableStringRef error = CFStringCreateMutable(kCFAllocatorDefault, 0);
  CFStringAppendCString(error, "Before", kCFStringEncodingUTF8);
  DialogRef alert = nullptr;
  ASSERT_EQ(noErr, CreateStandardAlert(kAlertNoteAlert, error, nullptr, nullptr, &alert));
  CFStringAppendCString(error, " and after", kCFStringEncodingUTF8);
  CFRelease(error);
  DialogItemIndex hit = 0;
  ASSERT_EQ(noErr, RunStandardAlert(alert, nullptr, &hit));
  ASSERT_EQ(1u, bot.notifications().size());
  EXPECT_EQ("Before", bot.notifications()[0].header);
}

}  // namespace
