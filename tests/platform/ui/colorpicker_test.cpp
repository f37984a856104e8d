// The colour picker as the product's colour well uses it, answered by the
// robot with a colour or a cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/robot.h"
#include "platform/ui.h"

namespace {

bool same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

const unsigned char kPrompt[] = "\x10Highlight colour";

TEST(ColorPickerTest, ChosenColourComesBackAndCancelLeavesTheOutputAlone) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  RGBColor yellow{65535, 65535, 0};
  RGBColor start{1, 2, 3};
  RGBColor out{7, 7, 7};
  {
    robot::ColorPickerAnswers picker;
    picker.choose(yellow);
    picker.cancel();
    EXPECT_TRUE(GetColor(Point{0, 0}, kPrompt, &start, &out));
    EXPECT_TRUE(same(yellow, out));
    RGBColor untouched = out;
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
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { messages.push_back(m); });
    RGBColor start{0, 0, 0}, out{5, 5, 5};
    {
      robot::ColorPickerAnswers picker;
      EXPECT_FALSE(GetColor(Point{0, 0}, kPrompt, &start, &out));
      EXPECT_EQ(5, out.red);
    }
    {
      robot::ColorPickerAnswers picker;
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
  ASSERT_EQ(nullptr, responder);
  RGBColor out{9, 9, 9};
  EXPECT_FALSE(GetColor(Point{0, 0}, kPrompt, &c, &out));
  EXPECT_EQ(9, out.red);
}

}  // namespace
