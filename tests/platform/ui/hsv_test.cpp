// The colour picker's colour-model conversions: known colours each way,
// the ends of the SmallFract range, and RGB -> HSV -> RGB over a grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/ui.h"

namespace {

std::vector<int> rgb(const RGBColor& c) { return {c.red, c.green, c.blue}; }
std::vector<int> hsv(const HSVColor& c) { return {c.hue, c.saturation, c.value}; }

TEST(HSVConversion, KnownColoursBothWays) {
  struct Case {
    HSVColor hsv;
    RGBColor rgb;
  };
  const Case cases[] = {
      {{0, 65535, 65535}, {65535, 0, 0}},          // red
      {{21845, 65535, 65535}, {0, 65535, 0}},      // green, a third of the circle
      {{43690, 65535, 65535}, {0, 0, 65535}},      // blue
      {{10923, 65535, 65535}, {65535, 65535, 0}},  // yellow
      {{0, 0, 65535}, {65535, 65535, 65535}},      // white
      {{0, 0, 0}, {0, 0, 0}},                      // black
      {{0, 0, 32768}, {32768, 32768, 32768}},      // grey
  };
  for (const Case& c : cases) {
    RGBColor out{1, 2, 3};
    HSV2RGB(&c.hsv, &out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb(out)[i], rgb(c.rgb)[i], 4) << hsv(c.hsv)[0] << " component " << i;
    HSVColor back{1, 2, 3};
    RGB2HSV(&c.rgb, &back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(hsv(back)[i], hsv(c.hsv)[i], 2) << rgb(c.rgb)[0] << " component " << i;
  }
}

TEST(HSVConversion, TheLargestHueIsRedAgainAndNullsAreRefused) {
  const HSVColor top{65535, 65535, 65535};
  RGBColor out{};
  HSV2RGB(&top, &out);
  EXPECT_EQ(out.red, 65535);
  EXPECT_LE(out.blue, 8);  // a hair short of a whole turn
  EXPECT_EQ(out.green, 0);
  RGBColor untouched{7, 8, 9};
  HSV2RGB(nullptr, &untouched);
  HSV2RGB(&top, nullptr);
  RGB2HSV(nullptr, nullptr);
  EXPECT_EQ(rgb(untouched), std::vector<int>({7, 8, 9}));
}

TEST(HSVConversion, RGBRoundTripsThroughHSV) {
  for (int r = 0; r <= 65535; r += 4369)
    for (int g = 0; g <= 65535; g += 4369)
      for (int b = 0; b <= 65535; b += 4369) {
        const RGBColor in{UInt16(r), UInt16(g), UInt16(b)};
        HSVColor mid{};
        RGB2HSV(&in, &mid);
        RGBColor out{};
        HSV2RGB(&mid, &out);
        ASSERT_LE(std::abs(out.red - r) + std::abs(out.green - g) + std::abs(out.blue - b), 24)
            << r << " " << g << " " << b;
      }
}

}  // namespace
