// The robot playing a person against dialogs built in code: confirming,
// typing, choosing, nested modal loops, notifications, waiting for a worker
// thread, and the failure messages when something is left unanswered.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <thread>

#include "tests/platform/robot/TestDialogs.h"

namespace {

using namespace robottest;
using robot::Button;
using robot::FailureMode;
using robot::Robot;
using robot::Steps;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs dialogs in modal loops while a robot carries out queued steps, then compares how the dialog
// ended with the failures the robot recorded. The usual order is to create the Robot, queue Steps
// under a window's name, run the dialog and read failures() and endedWith afterwards. The robot
// has to exist before a loop or notification starts, because it works through process-wide hooks
// that it installs and gives back when it is destroyed. Later tests leave that path to use
// perform() on non-modal windows, answer notifications from worker threads, and nest or destroy
// robots to check the hooks.
class RobotDialogTest : public RobotTest {};

// Either the session failed with exactly this message and the dialog was
// never confirmed, or (failure "") nothing failed and the person's OK
// ended it.
void expectOutcome(const Robot& bot, const Dialog& d, const char* failure) {
  // The first character decides the branch, so failure must be a string and not null. An endedWith
  // of 0 means that no command ended the dialog, which tells an aborted loop from a confirmed one.
  if (*failure) {
    EXPECT_THAT(bot.failures(), ElementsAre(failure));
    EXPECT_EQ(d.endedWith, 0u);
  } else {
    EXPECT_THAT(bot.failures(), IsEmpty());
    EXPECT_EQ(d.endedWith, kHICommandOK);
  }
}

// ---- Confirming and cancelling --------------------------------------------

TEST_F(RobotDialogTest, ConfirmsWithTypedTextAndChosenPopupItem) {
  // In Record mode failures collect in the robot, so the test can compare them after the loop has
  // returned.
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings", "old");
  bot.queue("Settings", Steps().type(kFieldID, "12").choose(kPopupID, "Letter").click("OK"));

  EXPECT_EQ(d.run(), noErr);
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_EQ(d.endedWith, kHICommandOK);
  EXPECT_EQ(d.text, "12");
  // Popup values count from 1 in the order A4, Letter, Legal, so choosing "Letter" gives 2.
  EXPECT_EQ(d.popupValue, 2);
}

struct EntryCase {
  const char* name;
  const char* initial;
  Steps steps;
  const char* expected;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// EntryCase. It makes a failing case show its name instead of the bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class TextEntryTest : public RobotTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(TextEntryTest, FieldHoldsWhatThePersonEntered) {
  const EntryCase& c = GetParam();
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings", c.initial);
  // click() extends the object it is called on and the parameter is const, so the steps are copied
  // before OK is added.
  Steps steps = c.steps;
  bot.queue("Settings", steps.click("OK"));

  d.run();
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_EQ(d.text, c.expected);
}

// With "old" in the field, type and paste leave "12" while append leaves "old12", and typing an
// empty string clears the field. The non-ASCII literals are split before "e" because that letter
// is a hex digit and would otherwise be read as part of the preceding \x escape. Their last
// character takes four UTF-8 bytes, so it needs two UTF-16 units on its way through the field.
INSTANTIATE_TEST_SUITE_P(
    Entries, TextEntryTest,
    ::testing::Values(EntryCase{"TypeReplaces", "old", Steps().type(kFieldID, "12"), "12"},
                      EntryCase{"TypeTwiceKeepsTheLast", "", Steps().type(kFieldID, "1").type(kFieldID, "2"), "2"},
                      EntryCase{"TypeNothingClears", "old", Steps().type(kFieldID, ""), ""},
                      EntryCase{"AppendKeeps", "old", Steps().append(kFieldID, "12"), "old12"},
                      EntryCase{"PasteReplaces", "old", Steps().paste(kFieldID, "12"), "12"},
                      EntryCase{"NonAsciiAndSurrogatePairs", "", Steps().type(kFieldID, "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9D\x84\x9E"),
                                "Gr\xC3\xB6\xC3\x9F" "e \xF0\x9D\x84\x9E"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  Steps steps;
  UInt32 command;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndingTest : public RobotTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingTest, DialogEndsWithTheCommandThePersonGave) {
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings");
  // The steps are queued exactly as the case gives them, with no OK added, because the last step
  // of the case is what has to end the dialog.
  bot.queue("Settings", GetParam().steps);

  d.run();
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_EQ(d.endedWith, GetParam().command);
}

// Clicks, direct commands and keys must all arrive at the same endedWith values. ReturnAfterTyping
// covers Return pressed just after text entry, where it still has to reach the default button.
INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
                         ::testing::Values(EndCase{"ClickByTitle", Steps().click("OK"), kHICommandOK},
                                           EndCase{"ClickByID", Steps().click(kCancelID), kHICommandCancel},
                                           EndCase{"CommandOK", Steps().command(kHICommandOK), kHICommandOK},
                                           EndCase{"CommandCancel", Steps().command(kHICommandCancel), kHICommandCancel},
                                           EndCase{"ReturnPressesDefault", Steps().pressReturn(), kHICommandOK},
                                           EndCase{"ReturnAfterTyping", Steps().type(kFieldID, "5").pressReturn(),
                                                   kHICommandOK},
                                           EndCase{"EscapePressesCancel", Steps().pressEscape(), kHICommandCancel}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
  const char* name;
  // An Item is made from either a text or an index counted from 1, so the table can hold "Legal"
  // and 2 side by side.
  robot::Item item;
  SInt32 value;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class PopupChoiceTest : public RobotTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PopupChoiceTest, PopupTakesTheChosenItem) {
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings");
  // OK follows the choice so that the loop ends and the dialog's popupValue can be compared.
  bot.queue("Settings", Steps().choose(kPopupID, GetParam().item).click("OK"));

  d.run();
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_EQ(d.popupValue, GetParam().value);
}

// Both ways of naming an item lead to its position: "Legal" is third and gives 3, while index 2
// gives 2.
INSTANTIATE_TEST_SUITE_P(Choices, PopupChoiceTest,
                         ::testing::Values(ChoiceCase{"ByText", "Legal", 3}, ChoiceCase{"ByIndex", 2, 2},
                                           ChoiceCase{"FirstByIndex", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Which window takes which steps ------------------------------------------

struct MatchCase {
  const char* name;
  const char* nibName;
  const char* title;
  // This is compared with the window's nib name and with its title, and a match with either is
  // enough.
  const char* queuedFor;
  const char* failure;  // "" when the window is answered
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class WindowMatchTest : public RobotTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(WindowMatchTest, StepsGoToTheWindowOfThatNibNameOrTitle) {
  const MatchCase& c = GetParam();
  Robot bot(FailureMode::Record);
  Dialog d(c.nibName, c.title);
  bot.queue(c.queuedFor, Steps().click("OK"));

  d.run();
  expectOutcome(bot, d, c.failure);
}

// A name has to match as a whole: "Print" does not find "Print Settings". The messages name the
// window by its nib name if it has one and by its title otherwise, so OtherName reports "Settings"
// and the last case "Print Settings". They also list what was queued, which shows a misspelled
// name next to the real one.
INSTANTIATE_TEST_SUITE_P(
    Matching, WindowMatchTest,
    ::testing::Values(MatchCase{"ByNibName", "Settings", "Print Settings", "Settings", ""},
                      MatchCase{"ByTitle", "Settings", "Print Settings", "Print Settings", ""},
                      MatchCase{"ByTitleWithoutNib", "", "Print Settings", "Print Settings", ""},
                      MatchCase{"OtherName", "Settings", "Print Settings", "Print",
                                "window \"Settings\" is running modally and nothing answers it "
                                "(queued: window \"Print\": click \"OK\")"},
                      MatchCase{"NibNameOfAnotherWindow", "", "Print Settings", "Settings",
                                "window \"Print Settings\" is running modally and nothing answers it "
                                "(queued: window \"Settings\": click \"OK\")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RobotDialogTest, SameWindowTwiceTakesQueuedStepsInOrder) {
  Robot bot(FailureMode::Record);
  bot.queue("Settings", Steps().type(kFieldID, "first").click("OK"));
  // This run ends with Cancel, and the dialog's text is still expected to hold what was typed.
  bot.queue("Settings", Steps().type(kFieldID, "second").click("Cancel"));
  std::vector<std::string> texts;
  for (int i = 0; i < 2; ++i) {
    // A new dialog with the same name is built in each pass, so the robot can tell the runs apart
    // only by the order of the queue. Reusing the first entry would put "first" in the list twice.
    Dialog d("Settings", "Print Settings");
    d.run();
    texts.push_back(d.text);
  }
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_THAT(texts, ElementsAre("first", "second"));
}

// ---- Nested modal loops ------------------------------------------------------

// A's More... button opens B modally; when B closes, A's label shows B's
// text. A's step after the click checks the label, so it can only pass
// when B's steps ran and B closed before A went on.
class NestedTest : public RobotTest {
 protected:
  void SetUp() override {
    RobotTest::SetUp();
    // The handler runs the inner dialog before it returns, so the outer loop waits inside its own
    // button click. The log therefore shows the order in which the loops open and close.
    outer.commands[kCmdMore] = [this] {
      log.push_back("inner opens");
      Dialog inner("Inner", "Inner");
      // Installing this costs the two-level tests nothing, because the innermost dialog opens only
      // when Inner's steps click More... as well.
      inner.commands[kCmdMore] = [this] {
        log.push_back("innermost opens");
        Dialog innermost("Innermost", "Innermost");
        innermost.run();
        log.push_back("innermost closed with " + innermost.text);
      };
      inner.run();
      log.push_back("inner closed with " + inner.text);
      // The label changes only after the inner loop has returned. With "inner" typed in the inner
      // field it reads "from inner: inner".
      setStaticText(outer.label, "from inner: " + inner.text);
    };
  }

  Dialog outer{"Outer", "Outer"};
  std::vector<std::string> log;
};

TEST_F(NestedTest, InnerWindowTakesItsStepsThenOuterStepsGoOn) {
  Robot bot(FailureMode::Record);
  bot.queue("Outer", Steps().type(kFieldID, "outer").click("More...").expectText(kLabelID, "from inner: inner").click("OK"));
  // Inner's steps are queued separately under its own name, because they are taken when its loop
  // starts, in the middle of Outer's steps.
  bot.queue("Inner", Steps().type(kFieldID, "inner").click("OK"));

  EXPECT_EQ(outer.run(), noErr);
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_THAT(log, ElementsAre("inner opens", "inner closed with inner"));
  EXPECT_EQ(outer.endedWith, kHICommandOK);
  EXPECT_EQ(outer.text, "outer");
}

TEST_F(NestedTest, ThreeLevelsUnwindInOrder) {
  Robot bot(FailureMode::Record);
  bot.queue("Outer", Steps().click("More...").click("OK"));
  // The text is typed after the innermost dialog has closed, so finding it in the log shows that
  // Inner's remaining steps went on after the nested loop.
  bot.queue("Inner", Steps().click("More...").type(kFieldID, "after innermost").click("OK"));
  bot.queue("Innermost", Steps().type(kFieldID, "deep").click("OK"));

  outer.run();
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_THAT(log, ElementsAre("inner opens", "innermost opens", "innermost closed with deep",
                               "inner closed with after innermost"));
  EXPECT_EQ(outer.endedWith, kHICommandOK);
}

TEST_F(NestedTest, FailureInTheInnerWindowEndsBothLoops) {
  Robot bot(FailureMode::Record);
  bot.queue("Outer", Steps().click("More...").click("OK"));
  bot.queue("Inner", Steps().click(robot::Target(kSig, 99)).click("OK"));

  // A failure ends the loops without an error status: run() still returns noErr, and only
  // failures() and endedWith tell that the session was cut short.
  EXPECT_EQ(outer.run(), noErr);
  EXPECT_THAT(bot.failures(),
              ElementsAre("window \"Inner\": click VPDE:99: there is no control VPDE:99 in the window "
                          "(remaining: click \"OK\")"));
  // The click on the missing control comes first, so nothing was typed and the logged text is
  // empty. The handler's code after inner.run() still runs while the loops unwind.
  EXPECT_THAT(log, ElementsAre("inner opens", "inner closed with "));
  EXPECT_EQ(outer.endedWith, 0u);
}

TEST_F(NestedTest, InnerWindowWithNothingQueuedFailsNamingIt) {
  Robot bot(FailureMode::Record);
  bot.queue("Outer", Steps().click("More...").click("OK"));

  outer.run();
  // Outer still has a click on OK to do, yet the message says that nothing is queued, because
  // Outer's steps left the queue when its own loop took them.
  EXPECT_THAT(bot.failures(), ElementsAre("window \"Inner\" is running modally and nothing answers it (queued: nothing)"));
  EXPECT_EQ(outer.endedWith, 0u);
}

// ---- Failure messages ----------------------------------------------------------

struct FailureCase {
  const char* name;
  // False leaves the window without any queue entry, which gives a different message from an entry
  // whose steps have run out.
  bool queue;
  Steps steps;
  // Changes the dialog before its loop starts, for example by disabling a control. It may be
  // empty.
  std::function<void(Dialog&)> prepare;
  std::string message;
  // Stays 0 when the failure ends the loop, and holds the command when the dialog was confirmed
  // before the failure was noticed.
  UInt32 endedWith = 0;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureMessageTest : public RobotTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureMessageTest, EndsTheLoopWithOneClearMessage) {
  const FailureCase& c = GetParam();
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings", "old");
  // Calling an empty std::function throws, so cases without preparation have to be skipped here.
  if (c.prepare) c.prepare(d);
  if (c.queue) bot.queue("Settings", c.steps);

  d.run();
  // ElementsAre with one element also rejects a second message, so a failure must not set off
  // further ones while the loop ends.
  EXPECT_THAT(bot.failures(), ElementsAre(c.message));
  EXPECT_TRUE(bot.failed());
  EXPECT_EQ(d.endedWith, c.endedWith);
}

// Builds a case that queues its steps. The preparation and the ending command come last with
// defaults, since most cases need neither.
FailureCase failureCase(const char* name, Steps steps, std::string message,
                        std::function<void(Dialog&)> prepare = {}, UInt32 endedWith = 0) {
  return FailureCase{name, true, std::move(steps), std::move(prepare), std::move(message), endedWith};
}

// A failed step is reported as window, step and reason, and "remaining" lists the steps after it:
// when the click on control 99 fails, click "OK" is left. StillOpenAfterSteps instead lists the
// whole entry under "queued". ClosedBeforeStepsDone and AnswerNeverUsed expect kHICommandOK,
// because their click on OK works and the problem shows only once the window has closed. The waits
// use 0.05 s so that giving up takes little time. CallbackFails has no window prefix, as the text
// given to robot::fail is reported unchanged.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureMessageTest,
    ::testing::Values(
        FailureCase{"NothingQueued", false, Steps(), {},
                    "window \"Settings\" is running modally and nothing answers it (queued: nothing)"},
        failureCase("StillOpenAfterSteps", Steps().type(kFieldID, "12").choose(kPopupID, 2),
                    "window \"Settings\" is still open after its steps (queued: type VPDE:1 \"12\", choose VPDE:3 2)"),
        failureCase("MissingControlByID", Steps().click(robot::Target(kSig, 99)).click("OK"),
                    "window \"Settings\": click VPDE:99: there is no control VPDE:99 in the window "
                    "(remaining: click \"OK\")"),
        failureCase("MissingControlByTitle", Steps().click("Apply"),
                    "window \"Settings\": click \"Apply\": there is no control \"Apply\" in the window "
                    "(remaining: none)"),
        failureCase("DisabledButton", Steps().click("OK"),
                    "window \"Settings\": click \"OK\": the control is disabled (remaining: none)",
                    [](Dialog& d) { DisableControl(d.ok); }),
        failureCase("HiddenButton", Steps().click(kOkID),
                    "window \"Settings\": click VPDE:2: the control is hidden (remaining: none)",
                    [](Dialog& d) { HideControl(d.ok); }),
        failureCase("TypeIntoAButton", Steps().type(kOkID, "x"),
                    "window \"Settings\": type VPDE:2 \"x\": the control is not a text field (remaining: none)"),
        failureCase("ExpectText", Steps().expectText(kFieldID, "12").click("OK"),
                    "window \"Settings\": expect-text VPDE:1 \"12\": the text is \"old\" (remaining: click \"OK\")"),
        failureCase("ExpectValue", Steps().expectValue(kPopupID, 2),
                    "window \"Settings\": expect-value VPDE:3 2: the value is 1 (remaining: none)"),
        failureCase("ExpectDisabled", Steps().expectEnabled(kOkID, false),
                    "window \"Settings\": expect-disabled VPDE:2: the control is enabled (remaining: none)"),
        failureCase("ExpectActive", Steps().expectActive(kOkID),
                    "window \"Settings\": expect-active VPDE:2: the control is inactive (remaining: none)",
                    [](Dialog& d) { DeactivateControl(d.ok); }),
        failureCase("ExpectVisible", Steps().expectVisible(kLabelID),
                    "window \"Settings\": expect-visible VPDE:4: the control is hidden (remaining: none)",
                    [](Dialog& d) { HideControl(d.label); }),
        failureCase("ExpectItems", Steps().expectItems(kPopupID, {"A4", "Letter"}),
                    "window \"Settings\": expect-items VPDE:3 \"A4\" \"Letter\": the items are \"A4\", \"Letter\", "
                    "\"Legal\" (remaining: none)"),
        failureCase("ExpectSelected", Steps().expectSelected(kPopupID, "Legal"),
                    "window \"Settings\": expect-selected VPDE:3 \"Legal\": the chosen item is \"A4\" (remaining: none)"),
        failureCase("MissingItemText", Steps().choose(kPopupID, "Tabloid"),
                    "window \"Settings\": choose VPDE:3 \"Tabloid\": there is no item \"Tabloid\" in the menu "
                    "(items: \"A4\", \"Letter\", \"Legal\") (remaining: none)"),
        failureCase("MissingItemIndex", Steps().choose(kPopupID, 4),
                    "window \"Settings\": choose VPDE:3 4: there is no item 4 in the menu "
                    "(items: \"A4\", \"Letter\", \"Legal\") (remaining: none)"),
        failureCase("DisabledItem", Steps().choose(kPopupID, "Letter"),
                    "window \"Settings\": choose VPDE:3 \"Letter\": the item \"Letter\" cannot be chosen (disabled, "
                    "a separator or a section header) (remaining: none)",
                    [](Dialog& d) { DisableMenuItem(popupMenu(d.popup), 2); }),
        failureCase("ChooseWithoutMenu", Steps().choose(kOkID, "A4"),
                    "window \"Settings\": choose VPDE:2 \"A4\": the control has no menu (remaining: none)"),
        failureCase("NoSubmenu", Steps().choose(kPopupID, std::vector<robot::Item>{"A4", "A5"}),
                    "window \"Settings\": choose VPDE:3 \"A4\" \"A5\": the item \"A4\" has no submenu (remaining: none)"),
        failureCase("ClosedBeforeStepsDone", Steps().click("OK").expectText(kLabelID, "Ready"),
                    "window \"Settings\" closed before its steps were done (remaining: expect-text VPDE:4 \"Ready\")",
                    {}, kHICommandOK),
        failureCase("WaitGivesUp", Steps().waitEnabled(kOkID, true, 0.05).click("OK"),
                    "window \"Settings\": wait-enabled VPDE:2 0.05: gave up after 0.05 s: the control is still "
                    "disabled (remaining: click \"OK\")",
                    [](Dialog& d) { DisableControl(d.ok); }),
        failureCase("WaitForMissingControl", Steps().waitEnabled(robot::Target(kSig, 42), true, 0.05),
                    "window \"Settings\": wait-enabled VPDE:42 0.05: gave up after 0.05 s: there is no control "
                    "VPDE:42 in the window (remaining: none)"),
        failureCase("CallbackFails",
                    Steps().call("check", [](WindowRef) { robot::fail("the preview is empty"); }).click("OK"),
                    "the preview is empty"),
        failureCase("AnswerNeverUsed", Steps().answer(Button::Default).click("OK"),
                    "window \"Settings\": answer-alert default: no notification appeared for it", {}, kHICommandOK)),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RobotDialogTest, LaterModalWindowsEndAtOnceAfterAFailure) {
  Robot bot(FailureMode::Record);
  bot.queue("Settings", Steps().click("Apply"));
  Dialog first("Settings", "Print Settings");
  first.run();
  Dialog second("Other", "Other");
  // Nothing is queued for this window, which would normally be a failure of its own. After the
  // first failure its loop must simply end, so that the list keeps the one message that explains
  // the session.
  EXPECT_EQ(second.run(), noErr);
  EXPECT_EQ(bot.failures().size(), 1u);
}

// ---- Notifications -----------------------------------------------------------------

// The Delete button asks before deleting, as the product's list dialogs do.
class NotificationTest : public RobotTest {
 protected:
  void SetUp() override {
    RobotTest::SetUp();
    d.commands[kCmdDelete] = [this] {
      // 99 is none of the notification response codes, so a call that never wrote a response would
      // show up in the list.
      CFOptionFlags response = 99;
      // The call sits inside the button's handler and needs a response before the handler can go
      // on. "Yes" is the default button, "No" the alternate one, and the null after them means
      // there is no other button.
      CFUserNotificationDisplayAlert(0, kCFUserNotificationCautionAlertLevel, nullptr, nullptr, nullptr,
                                     CFSTR("Delete Watermark?"), CFSTR("Remove \"Draft\" from the list?"), CFSTR("Yes"),
                                     CFSTR("No"), nullptr, &response);
      responses.push_back(response);
    };
  }

  Dialog d{"Watermarks", "Watermarks"};
  std::vector<CFOptionFlags> responses;
};

TEST_F(NotificationTest, AlertAnsweredWithAlternateButtonAndTextsRecorded) {
  Robot bot(FailureMode::Record);
  // The answer stands before the click because the click itself opens the alert. A step placed
  // after it could not run until the alert had already been answered.
  bot.queue("Watermarks", Steps().answer(Button::Alternate, "Delete Watermark?").click("Delete").click("OK"));

  d.run();
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_THAT(responses, ElementsAre(kCFUserNotificationAlternateResponse));
  std::vector<robot::Notification> seen = bot.notifications();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].isAlert);
  EXPECT_EQ(seen[0].header, "Delete Watermark?");
  EXPECT_EQ(seen[0].message, "Remove \"Draft\" from the list?");
  EXPECT_EQ(seen[0].defaultButton, "Yes");
  EXPECT_EQ(seen[0].alternateButton, "No");
  // A button the alert does not have is recorded as an empty text.
  EXPECT_EQ(seen[0].otherButton, "");
  EXPECT_EQ(seen[0].flags, static_cast<CFOptionFlags>(kCFUserNotificationCautionAlertLevel));
  EXPECT_EQ(seen[0].answer, Button::Alternate);
}

struct AnswerCase {
  const char* name;
  Steps answers;
  // The response the product code receives, which is Cancel in the cases that fail.
  CFOptionFlags response;
  const char* failure;  // "" for none
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerTest : public NotificationTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, AlertGetsTheQueuedButtonOrAClearFailure) {
  const AnswerCase& c = GetParam();
  Robot bot(FailureMode::Record);
  Steps steps = c.answers;
  // The case's answers come first and the click that raises the alert second, so an answer is
  // already waiting when the alert appears.
  bot.queue("Watermarks", steps.click("Delete").click("OK"));

  d.run();
  // This holds for failing cases too: the alert returns Cancel, so the handler finishes and the
  // loop can end. OK is then never clicked, which expectOutcome checks through endedWith.
  EXPECT_THAT(responses, ElementsAre(c.response));
  expectOutcome(bot, d, c.failure);
}

// An answer without a header fits whichever alert comes, while one with a header fits only that
// alert. "Rename?" therefore fails against "Delete Watermark?" although its button exists.
// Button::Other fails because the alert was shown without a third button, but Button::Cancel needs
// no button of its own.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        AnswerCase{"Default", Steps().answer(Button::Default), kCFUserNotificationDefaultResponse, ""},
        AnswerCase{"Alternate", Steps().answer(Button::Alternate), kCFUserNotificationAlternateResponse, ""},
        AnswerCase{"Cancel", Steps().answer(Button::Cancel), kCFUserNotificationCancelResponse, ""},
        AnswerCase{"MatchingHeader", Steps().answer(Button::Default, "Delete Watermark?"),
                   kCFUserNotificationDefaultResponse, ""},
        AnswerCase{"MissingButton", Steps().answer(Button::Other), kCFUserNotificationCancelResponse,
                   "alert \"Delete Watermark?\" has no other button (answer-alert other)"},
        AnswerCase{"OtherHeader", Steps().answer(Button::Default, "Rename?"), kCFUserNotificationCancelResponse,
                   "alert \"Delete Watermark?\" appeared instead of the one answer-alert default \"Rename?\" awaits"},
        AnswerCase{"NothingQueued", Steps(), kCFUserNotificationCancelResponse,
                   "alert \"Delete Watermark?\" appeared and nothing answers it "
                   "(message: \"Remove \"Draft\" from the list?\")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationTest, RobotWideAnswersServeNotificationsFromAnyThread) {
  Robot bot(FailureMode::Record);
  // This answer belongs to the robot and not to a window's steps, so it works here, where no modal
  // loop runs at all.
  bot.answer(Button::Default, "Done");
  std::thread worker([] {
    CFUserNotificationDisplayNotice(0, kCFUserNotificationNoteAlertLevel, nullptr, nullptr, nullptr, CFSTR("Done"),
                                    CFSTR("The job was sent."), CFSTR("OK"));
  });
  // The worker is joined before the notifications are read, so its notice has been recorded by
  // then.
  worker.join();

  std::vector<robot::Notification> seen = bot.notifications();
  ASSERT_EQ(seen.size(), 1u);
  // A notice does not hand a response back to its caller, and isAlert keeps it apart from an alert
  // in the record.
  EXPECT_FALSE(seen[0].isAlert);
  EXPECT_EQ(seen[0].message, "The job was sent.");
  EXPECT_THAT(bot.failures(), IsEmpty());
}

TEST_F(NotificationTest, UnexpectedNotificationOnAWorkerThreadIsReportedOnTheMainThread) {
  Robot bot(FailureMode::Record);
  std::thread worker([] {
    // The null header is what makes the message say "with no header" instead of quoting a name.
    CFUserNotificationDisplayNotice(0, kCFUserNotificationStopAlertLevel, nullptr, nullptr, nullptr, nullptr,
                                    CFSTR("The printer is offline."), nullptr);
  });
  worker.join();

  // There are no steps to carry out, yet the call returns false: it gives the robot a turn on the
  // main thread, where the failure left by the worker is reported.
  EXPECT_FALSE(bot.perform(d.window, Steps()));
  EXPECT_THAT(bot.failures(), ElementsAre("notice with no header appeared and nothing answers it "
                                          "(message: \"The printer is offline.\")"));
}

TEST_F(NotificationTest, AnUnansweredSecretNoticeIsReportedWithoutItsMessage) {
  Robot bot(FailureMode::Record);
  // Standard error is captured around the call, because the text must stay out of what the process
  // prints as well as out of the recorded failure.
  testing::internal::CaptureStderr();
  CFUserNotificationDisplayNotice(0, kCFUserNotificationCautionAlertLevel | kPlatformUserNotificationSecretMessageFlag,
                                  nullptr, nullptr, nullptr, CFSTR("Passcode Required"),
                                  CFSTR("The passcode is 4711."), nullptr);
  const std::string errors = testing::internal::GetCapturedStderr();
  // The header is still named so that the notice can be recognized. Only the message is withheld.
  EXPECT_THAT(bot.failures(), ElementsAre("notice \"Passcode Required\" appeared and nothing answers it "
                                          "(message: withheld, it is secret)"));
  EXPECT_EQ(errors.find("4711"), std::string::npos) << errors;
}

// ---- Waiting for a worker --------------------------------------------------------

TEST_F(RobotDialogTest, WaitsForAControlAWorkerThreadsMessageEnables) {
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings");
  DisableControl(d.ok);
  // The worker's answer arrives as an event posted to the window.
  constexpr UInt32 kClass = 'VPDE', kKind = 'ICso';
  EventTypeSpec spec{kClass, kKind};
  // The handler has to be a plain function pointer, so the lambda captures nothing and receives
  // the button as its user data. It runs when the main event loop dispatches the event, which
  // keeps the change to the control on the main thread.
  InstallWindowEventHandler(
      d.window, [](EventHandlerCallRef, EventRef, void* ok) -> OSStatus {
        EnableControl(static_cast<ControlRef>(ok));
        return noErr;
      },
      1, &spec, d.ok, nullptr);
  EventTargetRef target = GetWindowEventTarget(d.window);
  std::thread worker;
  // call() passes the window to its callback, hence the unused parameter. The thread copies target
  // by value and stays in the outer variable, so the test can join it later.
  auto startWorker = [&](WindowRef) {
    worker = std::thread([target] {
      EventRef e = nullptr;
      CreateEvent(nullptr, kClass, kKind, 0, kEventAttributeNone, &e);
      // A queued event has no target of its own. This parameter names the window's target, so that
      // dispatching the event reaches the handler installed above.
      SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
      PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard);
      // The queue keeps its own reference to the posted event, so the worker gives up the one it
      // got from CreateEvent.
      ReleaseEvent(e);
    });
  };
  // The first step proves that OK is still disabled before the worker starts, so the wait cannot
  // pass too early. While waiting, the loop has to keep dispatching events, or the one that
  // enables the button would never arrive.
  bot.queue("Settings",
            Steps().expectEnabled(kOkID, false).call("start the worker", startWorker).waitEnabled(kOkID).click("OK"));

  d.run();
  // Destroying a std::thread that is still joinable ends the process, so the worker is joined
  // before the test returns.
  worker.join();
  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_EQ(d.endedWith, kHICommandOK);
}

TEST_F(RobotDialogTest, WaitUntilAConditionOnTheWindow) {
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings");
  int polls = 0;
  // The window is compared first, so the counter moves only when the condition is asked about this
  // dialog. It gives false at 1 and 2 and true at 3.
  bot.queue("Settings", Steps()
                            .waitUntil("the third look", [&](WindowRef w) { return w == d.window && ++polls == 3; })
                            .click("OK"));
  d.run();
  EXPECT_THAT(bot.failures(), IsEmpty());
  // Exactly 3 also means that the condition is not asked again once it has been true.
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(d.endedWith, kHICommandOK);
}

// ---- Steps on a window that is not modal -----------------------------------------------

TEST_F(RobotDialogTest, PerformDrivesANonModalWindowWhoseButtonOpensADialog) {
  Robot bot(FailureMode::Record);
  Dialog pane("Pane", "Pane");
  // This window never goes through run(), so the test shows it itself before the robot works on
  // it.
  ShowWindow(pane.window);
  pane.commands[kCmdMore] = [&] {
    Dialog settings("Settings", "Print Settings");
    // The modal loop runs inside the click that perform() is carrying out, so queued steps and
    // directly performed ones have to work together.
    settings.run();
    setStaticText(pane.label, settings.text);
  };
  bot.queue("Settings", Steps().type(kFieldID, "5").click("OK"));

  // The label gets its text after the dialog has closed. Finding "5" there shows that perform()
  // waited for the nested loop before its next step.
  EXPECT_TRUE(bot.perform(pane.window, Steps().click("More...").expectText(kLabelID, "5")));
  EXPECT_THAT(bot.failures(), IsEmpty());
  // A failing step makes perform() return false. The list was empty just before, so the message
  // below comes from this call.
  EXPECT_FALSE(bot.perform(pane.window, Steps().click("Apply")));
  EXPECT_THAT(bot.failures(),
              ElementsAre("window \"Pane\": click \"Apply\": there is no control \"Apply\" in the window (remaining: none)"));
}

// A bevel button whose menu has a submenu, as the stock menus have.
TEST_F(RobotDialogTest, ChoosesThroughABevelButtonMenuAndItsSubmenu) {
  Robot bot(FailureMode::Record);
  Dialog pane("Pane", "Pane");
  ShowWindow(pane.window);
  MenuRef menu = nullptr, sizes = nullptr;
  CreateNewMenu(0, 0, &menu);
  CreateNewMenu(0, 0, &sizes);
  AppendMenuItemTextWithCFString(menu, CFSTR("Plain"), 0, 'Spln', nullptr);
  // The item that leads to the submenu has command 0, so only a choice inside the submenu can
  // report a command.
  AppendMenuItemTextWithCFString(menu, CFSTR("Other Size"), 0, 0, nullptr);
  AppendMenuItemTextWithCFString(sizes, CFSTR("A5"), 0, 'Ssiz', nullptr);
  AppendMenuItemTextWithCFString(sizes, CFSTR("B5"), 0, 'Ssiz', nullptr);
  SetMenuItemHierarchicalMenu(menu, 2, sizes);
  // The parent menu keeps its own reference to the submenu, so this releases the one from
  // CreateNewMenu while sizes stays valid for the comparison below.
  ReleaseMenu(sizes);
  Rect r{10, 220, 30, 340};
  ControlRef bevel = nullptr;
  ASSERT_EQ(CreateBevelButtonControl(pane.window, &r, CFSTR("Stock"), kControlBevelButtonNormalBevel,
                                     kControlBehaviorPushbutton, nullptr, 0, 0, kControlBevelButtonMenuOnBottom, &bevel),
            noErr);
  // With the owned-menu tag the button takes over the reference to the menu, so the test does not
  // release it.
  ASSERT_EQ(SetControlData(bevel, kControlEntireControl, kControlBevelButtonOwnedMenuRefTag, sizeof menu, &menu), noErr);
  ControlID bevelID{kSig, 10};
  SetControlID(bevel, &bevelID);

  struct Chosen {
    UInt32 command;
    MenuRef menu;
    MenuItemIndex item;
  };
  std::vector<Chosen> chosen;
  EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
  InstallControlEventHandler(
      bevel, [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
        // The struct starts at zero, so a command event without its parameter would be recorded as
        // zeros and not as stray memory.
        HICommand c{};
        GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof c, nullptr, &c);
        static_cast<std::vector<Chosen>*>(data)->push_back({c.commandID, c.menu.menuRef, c.menu.menuItemIndex});
        // Returning noErr marks the command as handled, so it does not travel on to the handlers
        // of the window.
        return noErr;
      },
      1, &spec, &chosen, nullptr);

  // expectItems compares the top level alone, so "A5" and "B5" are not listed. The last choice
  // names a path, first the item with the submenu and then the item inside it.
  EXPECT_TRUE(bot.perform(pane.window, Steps()
                                           .expectItems(bevelID, {"Plain", "Other Size"})
                                           .choose(bevelID, "Plain")
                                           .expectSelected(bevelID, "Plain")
                                           .choose(bevelID, std::vector<robot::Item>{"Other Size", "B5"})));
  EXPECT_THAT(bot.failures(), IsEmpty());
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].command, static_cast<UInt32>('Spln'));
  EXPECT_EQ(chosen[0].menu, menu);
  EXPECT_EQ(chosen[0].item, 1);
  EXPECT_EQ(chosen[1].command, static_cast<UInt32>('Ssiz'));
  // Both sizes carry the same command, so the menu and the index are what identify the choice:
  // item 2 of sizes is "B5".
  EXPECT_EQ(chosen[1].menu, sizes);
  EXPECT_EQ(chosen[1].item, 2);
}

// ---- The extension point for other modal windows ------------------------------------------

TEST_F(RobotDialogTest, AnswererTakesWindowsNoQueuedStepsMatch) {
  Robot bot(FailureMode::Record);
  std::vector<std::string> asked;
  // An answerer returns true to take the window, after adding its steps to the object it was
  // given, and false to leave the window to others.
  bot.addAnswerer([&](WindowRef, const std::string& name, Steps* steps) {
    asked.push_back(name);
    if (name != "Alert") return false;
    steps->click("Cancel");
    return true;
  });
  // One entry is queued for two dialogs of the same name, so the second one finds the queue empty
  // and goes to the answerer.
  bot.queue("Alert", Steps().click("OK"));

  Dialog first("Alert", "Alert");
  first.run();
  Dialog second("Alert", "Alert");
  second.run();

  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_EQ(first.endedWith, kHICommandOK);  // queued steps come first
  EXPECT_EQ(second.endedWith, kHICommandCancel);
  // One entry means that the answerer was asked about the second dialog and not about the first.
  EXPECT_THAT(asked, ElementsAre("Alert"));
}

// ---- Hooks and leftovers --------------------------------------------------------------

struct FakeObserver : ui::automation::ModalObserver {
  // The observer does nothing, because the test compares its address and runs no modal loop.
  void modalLoopStarted(WindowRef) override {}
  bool modalLoopIdle(WindowRef) override { return false; }
  void modalLoopEnded(WindowRef) override {}
};

TEST(RobotHooks, RestoresThePreviousModalObserver) {
  FakeObserver fake;
  ui::automation::setModalObserver(&fake);
  {
    Robot bot(FailureMode::Record);
    // The inner block checks that the robot has taken the hook. Without this, the check after the
    // block would also pass if the robot had never touched it.
    EXPECT_NE(ui::automation::modalObserver(), &fake);
  }
  EXPECT_EQ(ui::automation::modalObserver(), &fake);
  // The observer is a local variable, so the hook is cleared before it goes out of scope.
  ui::automation::setModalObserver(nullptr);
}

// Counts its calls through refcon and returns the Other response, which cannot be mistaken for the
// 99 that the test starts with.
CFOptionFlags answerOther(const PlatformUserNotification*, void* refcon) {
  ++*static_cast<int*>(refcon);
  return kCFUserNotificationOtherResponse;
}

TEST(RobotHooks, GivesBackAResponderAndFailureHandlerSomebodyElseInstalled) {
  int answered = 0;
  std::vector<std::string> failures;
  PlatformSetUserNotificationResponder(&answerOther, &answered);
  ui::automation::setFailureHandler([&](const std::string& m) { failures.push_back(m); });
  { Robot bot(FailureMode::Record); }
  CFOptionFlags response = 99;
  CFUserNotificationDisplayAlert(0, 0, nullptr, nullptr, nullptr, CFSTR("Theirs"), nullptr, nullptr, nullptr,
                                 nullptr, &response);
  // The alert names no buttons, yet Other comes back, since the responder's return value goes to
  // the caller as it is.
  EXPECT_EQ(response, static_cast<CFOptionFlags>(kCFUserNotificationOtherResponse));
  EXPECT_EQ(answered, 1);
  ui::automation::fail("still theirs");
  EXPECT_EQ(failures, std::vector<std::string>{"still theirs"});
  // The responder and the failure handler refer to local variables of this test, so both are
  // removed before those go away.
  PlatformSetUserNotificationResponder(nullptr, nullptr);
  ui::automation::setFailureHandler({});
}

// Shows an alert with a default and an alternate button and returns the response. A result of 99
// would mean that none was written.
CFOptionFlags showAlert() {
  CFOptionFlags response = 99;
  CFUserNotificationDisplayAlert(0, 0, nullptr, nullptr, nullptr, CFSTR("Replace?"), CFSTR("It exists."),
                                 CFSTR("Replace"), CFSTR("Keep"), nullptr, &response);
  return response;
}

TEST(RobotHooks, NestedRobotGivesTheOuterOneBackItsHooks) {
  Robot outer(FailureMode::Record);
  // This answer waits while the inner robot exists. It must not be used for the first alert,
  // although it was given earlier.
  outer.answer(Button::Alternate);
  {
    Robot inner(FailureMode::Record);
    inner.answer(Button::Default);
    EXPECT_EQ(showAlert(), kCFUserNotificationDefaultResponse);
    EXPECT_EQ(inner.notifications().size(), 1u);
  }
  // The inner robot is gone, so the same alert now gets the outer robot's waiting answer.
  EXPECT_EQ(showAlert(), kCFUserNotificationAlternateResponse);
  // A count of 1 and not 2 shows that the alert answered by the inner robot was not recorded here
  // as well.
  EXPECT_EQ(outer.notifications().size(), 1u);
  EXPECT_THAT(outer.failures(), IsEmpty());
}

TEST(RobotHooksDeathTest, DefaultFailureHandlerIsBackAfterARecordingRobot) {
  { Robot bot(FailureMode::Record); }
  // EXPECT_DEATH runs the statement in a child process and matches the text against its standard
  // error, so the handler must both print the message and end the process.
  EXPECT_DEATH(ui::automation::fail("after the robot"), "after the robot");
}

TEST(RobotLeftovers, UnusedStepsAndAnswersAreReportedWhenTheRobotGoes) {
  std::vector<std::string> reported;
  {
    // The leftovers are reported while the robot is being destroyed, when failures() can no longer
    // be asked. The callback writes to a list outside the block, which outlives the robot.
    Robot bot(FailureMode::Record, [&](const std::string& m) { reported.push_back(m); });
    bot.queue("Never", Steps().click("OK"));
    bot.answer(Button::Alternate, "Gone?");
    // The description shows window entries before robot-wide answers, with a semicolon between
    // them. The messages below follow the same order.
    EXPECT_EQ(bot.describeQueued(), "window \"Never\": click \"OK\"; answer-alert alternate \"Gone?\"");
  }
  EXPECT_THAT(reported, ElementsAre("steps queued for window \"Never\" were never run: click \"OK\"",
                                    "answer-alert alternate \"Gone?\": no notification appeared for it"));
}

// Runs a window with nothing queued for it, which gives one failure. The reporter passes it on to
// GoogleTest even though the robot is in Record mode.
void runUnansweredWindowWithTheGTestReporter() {
  Robot bot(FailureMode::Record, ROBOT_GTEST_REPORTER);
  Dialog d("Lonely", "Lonely");
  d.run();
}

TEST(RobotGTestReporter, EachFailureFailsTheRunningTest) {
  // Passes when the call produces exactly one non-fatal failure whose text contains this part, so
  // the list of queued steps at the end of the message need not be repeated.
  EXPECT_NONFATAL_FAILURE(runUnansweredWindowWithTheGTestReporter(),
                          "window \"Lonely\" is running modally and nothing answers it");
}

}  // namespace
