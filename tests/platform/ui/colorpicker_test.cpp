// The colour picker as the product's colour well uses it, answered by the
// robot with a colour or a cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/robot.h"
#include "platform/ui.h"

namespace {

// Colour pickers are opened by call and answered from a queue, so the tests run with nobody at the
// screen. A test queues a choice or a cancel, opens a picker through GetColor, NPickColor or
// PickColor, and checks the result, the output colour and the prompt and start colour that seen()
// recorded. Answers are used in the order they were queued, and a mismatch between pickers and
// answers goes as a message to the reporter given to the Robot. The fixture further down does the
// same through steps performed on a window.
bool same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// A Pascal string: the first byte, hex 10, gives the length 16, the count of characters in the
// prompt. Change both together. The hex escape ends at the H only because H is not a hex digit.
const unsigned char kPrompt[] = "\x10Highlight colour";

TEST(ColorPickerTest, ChosenColourComesBackAndCancelLeavesTheOutputAlone) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  RGBColor yellow{65535, 65535, 0};
  RGBColor start{1, 2, 3};
  RGBColor out{7, 7, 7};
  {
    // The picker lives in an inner block, so it is gone before bot.failed() is read below and a
    // complaint made as it goes would still count.
    robot::ColorPickerAnswers picker;
    picker.choose(yellow);
    picker.cancel();
    EXPECT_TRUE(GetColor(Point{0, 0}, kPrompt, &start, &out));
    EXPECT_TRUE(same(yellow, out));
    // By now out holds yellow, not the sevens it began with, so the cancel is compared with this
    // copy.
    RGBColor untouched = out;
    // A null prompt is allowed and is recorded as an empty string.
    EXPECT_FALSE(GetColor(Point{0, 0}, nullptr, &yellow, &out));
    EXPECT_TRUE(same(untouched, out));
    ASSERT_EQ(2u, picker.seen().size());
    EXPECT_EQ("Highlight colour", picker.seen()[0].prompt);
    EXPECT_TRUE(same(start, picker.seen()[0].initial));
    EXPECT_EQ("", picker.seen()[1].prompt);
  }
  EXPECT_FALSE(bot.failed());
}

TEST(ColorPickerTest, UnexpectedPickerAndUnusedAnswersFail) {
  std::vector<std::string> messages;
  {
    // The reporter collects messages instead of failing this test. The vector is declared outside
    // the block because the robot may still report while it is torn down.
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { messages.push_back(m); });
    RGBColor start{0, 0, 0}, out{5, 5, 5};
    {
      robot::ColorPickerAnswers picker;
      // No answer is queued, so the call behaves as a cancel: it returns false and out.red stays
      // 5.
      EXPECT_FALSE(GetColor(Point{0, 0}, kPrompt, &start, &out));
      EXPECT_EQ(5, out.red);
    }
    {
      robot::ColorPickerAnswers picker;
      // This answer is queued but no picker opens. That gives the second message.
      picker.choose(RGBColor{1, 1, 1});
    }
  }
  ASSERT_EQ(2u, messages.size());
  EXPECT_NE(std::string::npos, messages[0].find("Highlight colour")) << messages[0];
  EXPECT_NE(std::string::npos, messages[1].find("never used")) << messages[1];
}

TEST(ColorPickerTest, NullColoursAndNoResponderCancel) {
  RGBColor c{0, 0, 0};
  EXPECT_FALSE(GetColor(Point{0, 0}, kPrompt, nullptr, &c));
  EXPECT_FALSE(GetColor(Point{0, 0}, kPrompt, &c, nullptr));
  PlatformColorPickerResponder responder = nullptr;
  void* refcon = &c;
  PlatformGetColorPickerResponder(&responder, &refcon);
  // The last part needs a process with no responder installed. One left over from elsewhere could
  // answer the picker, so the test stops here if it finds any.
  ASSERT_EQ(nullptr, responder);
  RGBColor out{9, 9, 9};
  EXPECT_FALSE(GetColor(Point{0, 0}, kPrompt, &c, &out));
  EXPECT_EQ(9, out.red);
}

// The record forms: the colour goes in and out of theColor, and
// newColorChosen tells a choice from a cancel.
TEST(ColorPickerTest, RecordFormsTellAChoiceFromACancel) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  robot::ColorPickerAnswers picker;
  picker.choose(RGBColor{10, 20, 30});
  picker.cancel();
  NColorPickerInfo info{};
  info.theColor.color.rgb = CMRGBColor{1, 2, 3};
  // Copies 18 bytes: the length byte, 16 characters and the closing zero.
  std::memcpy(info.prompt, kPrompt, sizeof kPrompt);
  ASSERT_EQ(noErr, NPickColor(&info));
  EXPECT_TRUE(info.newColorChosen);
  EXPECT_EQ(10, info.theColor.color.rgb.red);
  EXPECT_EQ(30, info.theColor.color.rgb.blue);
  ColorPickerInfo old{};
  old.theColor.color.rgb = CMRGBColor{4, 5, 6};
  // Preset to true so that the false read after the cancel shows that the call wrote it.
  old.newColorChosen = true;
  // A cancel is not an error here: the result is noErr and only newColorChosen tells.
  ASSERT_EQ(noErr, PickColor(&old));
  EXPECT_FALSE(old.newColorChosen);
  EXPECT_EQ(4, old.theColor.color.rgb.red);
  ASSERT_EQ(2u, picker.seen().size());
  EXPECT_EQ("Highlight colour", picker.seen()[0].prompt);
  EXPECT_TRUE(same(RGBColor{1, 2, 3}, picker.seen()[0].initial));
  EXPECT_EQ("", picker.seen()[1].prompt);
  EXPECT_EQ(paramErr, NPickColor(nullptr));
}

// Steps answer the pickers their window opens, in order; a picker with no
// answer and an answer with no picker each fail, naming what was awaited.
class ColorPickerStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect bounds{100, 100, 300, 400};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window));
  }
  void TearDown() override { DisposeWindow(window); }
  // Builds a single step that opens a picker when the robot performs it, not when it is built. The
  // step keeps the two pointers, so the vectors must outlive the perform call.
  static robot::Steps pickOnce(std::vector<bool>* chosen, std::vector<RGBColor>* colors) {
    return robot::Steps().call("pick", [chosen, colors](WindowRef) {
      RGBColor start{0, 0, 0}, out{0, 0, 0};
      chosen->push_back(GetColor(Point{0, 0}, kPrompt, &start, &out));
      // Pushed after a cancel too, so the two vectors keep matching indexes.
      colors->push_back(out);
    });
  }
  WindowRef window = nullptr;
};

TEST_F(ColorPickerStepsTest, ScriptAnswersChooseAndCancel) {
  std::string error;
  std::optional<robot::Script> script = robot::parseScript(
      "window \"W\"\n  answer-color 65535 32768 0\n  answer-color cancel\n", "colours", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ("answer-color 65535 32768 0, answer-color cancel", script->windows[0].steps.describe());
  std::vector<bool> chosen;
  std::vector<RGBColor> colors;
  robot::Steps steps = script->windows[0].steps;
  const robot::Steps pick = pickOnce(&chosen, &colors);
  // Both pick steps go after both answers, so the answers are already waiting when the pickers
  // open: the first takes the colour, the second the cancel.
  for (int i = 0; i < 2; ++i) steps.add(pick.list()[0]);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  EXPECT_TRUE(bot.perform(window, steps));
  EXPECT_EQ((std::vector<bool>{true, false}), chosen);
  EXPECT_TRUE(same(RGBColor{65535, 32768, 0}, colors[0]));
}

TEST_F(ColorPickerStepsTest, UnansweredPickersAndUnusedAnswersFail) {
  std::vector<std::string> failures;
  std::vector<bool> chosen;
  std::vector<RGBColor> colors;
  {
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { failures.push_back(m); });
    EXPECT_FALSE(bot.perform(window, pickOnce(&chosen, &colors)));
  }
  {
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { failures.push_back(m); });
    // The reverse case: an answer step with no picker after it makes perform return false.
    EXPECT_FALSE(bot.perform(window, robot::Steps().answerColor(RGBColor{1, 2, 3})));
  }
  ASSERT_EQ(2u, failures.size());
  EXPECT_NE(std::string::npos, failures[0].find("colour picker \"Highlight colour\" appeared and nothing answers it"))
      << failures[0];
  EXPECT_EQ((std::vector<bool>{false}), chosen);
  EXPECT_NE(std::string::npos, failures[1].find("answer-color 1 2 3: no colour picker appeared for it")) << failures[1];
}

}  // namespace
