// The drawing layer's geometry helpers (platform/graphics/CGGeometry.h):
// standardizing, the null rectangle, intersections, unions, containment,
// insets and division.
#include <gtest/gtest.h>

#include "platform/graphics/CGGeometry.h"

namespace {

// A width of -4 from x = 10 covers 6 to 10, and a height of -6 from y = 20 covers 14 to 20, so the
// middle is 17. Equality also compares the standardized forms.
TEST(Geometry, NegativeSizesAreStandardizedByTheAccessors) {
  CGRect r = CGRectMake(10, 20, -4, -6);
  EXPECT_DOUBLE_EQ(6, CGRectGetMinX(r));
  EXPECT_DOUBLE_EQ(10, CGRectGetMaxX(r));
  EXPECT_DOUBLE_EQ(14, CGRectGetMinY(r));
  EXPECT_DOUBLE_EQ(4, CGRectGetWidth(r));
  EXPECT_DOUBLE_EQ(17, CGRectGetMidY(r));
  EXPECT_TRUE(CGRectEqualToRect(r, CGRectMake(6, 14, 4, 6)));
}

TEST(Geometry, DisjointRectanglesIntersectInTheNullRectangle) {
  CGRect a = CGRectMake(0, 0, 10, 10);
  CGRect b = CGRectMake(20, 0, 5, 5);
  // Here a ends at x = 10 and b starts at 20, so they share no point, and the result is the null
  // rectangle rather than one of zero size.
  EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, b)));
  EXPECT_FALSE(CGRectIntersectsRect(a, b));
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(5, 5, 5, 5), CGRectIntersection(a, CGRectMake(5, 5, 20, 20))));
  // Touching edges give an empty, not a null, intersection.
  CGRect edge = CGRectIntersection(a, CGRectMake(10, 0, 5, 5));
  EXPECT_FALSE(CGRectIsNull(edge));
  EXPECT_TRUE(CGRectIsEmpty(edge));
  // The null rectangle adds nothing to a union. The union of a and b also spans the gap between
  // them, so its width is 25.
  EXPECT_TRUE(CGRectEqualToRect(a, CGRectUnion(CGRectNull, a)));
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(0, 0, 25, 10), CGRectUnion(a, b)));
}

// A point on the minimum edges is inside and one on the maximum edges is outside. Rectangles
// differ: one ending exactly at 10 (2 + 8) is contained, and one ending at 11 is not.
TEST(Geometry, ContainmentIsHalfOpen) {
  CGRect r = CGRectMake(0, 0, 10, 10);
  EXPECT_TRUE(CGRectContainsPoint(r, CGPointMake(0, 0)));
  EXPECT_FALSE(CGRectContainsPoint(r, CGPointMake(10, 5)));
  EXPECT_FALSE(CGRectContainsPoint(CGRectNull, CGPointMake(0, 0)));
  EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(2, 2, 8, 8)));
  EXPECT_FALSE(CGRectContainsRect(r, CGRectMake(2, 2, 9, 8)));
}

// An inset applies to both sides, so 2 and 3 leave 10 - 4 = 6 by 10 - 6 = 4. An inset of 6 would
// leave a width of -2, which gives null.
TEST(Geometry, InsetsShrinkOrGrowAndTooLargeInsetsGiveNull) {
  CGRect r = CGRectMake(0, 0, 10, 10);
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(2, 3, 6, 4), CGRectInset(r, 2, 3)));
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(-1, -1, 12, 12), CGRectInset(r, -1, -1)));
  EXPECT_TRUE(CGRectIsNull(CGRectInset(r, 6, 0)));
  // The origin rounds down and the far edges round up: x from 0.5 to 10.5 becomes 0 to 11, and y
  // from 0.2 to 11.7 becomes 0 to 12.
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(0, 0, 11, 12), CGRectIntegral(CGRectMake(0.5, 0.2, 10, 11.5))));
}

// The expected slice and remainder together cover the 100 by 50 rectangle that the test divides.
struct DivideCase {
  CGRectEdge edge;
  CGFloat amount;
  CGRect slice;
  CGRect remainder;
};

class DivideTest : public ::testing::TestWithParam<DivideCase> {};

TEST_P(DivideTest, DivisionCutsFromTheGivenEdge) {
  CGRect slice, remainder;
  CGRectDivide(CGRectMake(0, 0, 100, 50), &slice, &remainder, GetParam().amount, GetParam().edge);
  EXPECT_TRUE(CGRectEqualToRect(GetParam().slice, slice));
  EXPECT_TRUE(CGRectEqualToRect(GetParam().remainder, remainder));
}

// The amount is held between 0 and the rectangle's extent. Cutting 500 takes the full width and
// leaves a remainder of zero width at x = 100; cutting -5 gives a slice of zero height at y = 50
// and leaves the rectangle whole.
INSTANTIATE_TEST_SUITE_P(Edges, DivideTest,
                         ::testing::Values(DivideCase{CGRectMinXEdge, 30, {{0, 0}, {30, 50}}, {{30, 0}, {70, 50}}},
                                           DivideCase{CGRectMaxXEdge, 30, {{70, 0}, {30, 50}}, {{0, 0}, {70, 50}}},
                                           DivideCase{CGRectMinYEdge, 20, {{0, 0}, {100, 20}}, {{0, 20}, {100, 30}}},
                                           DivideCase{CGRectMaxYEdge, 20, {{0, 30}, {100, 20}}, {{0, 0}, {100, 30}}},
                                           DivideCase{CGRectMinXEdge, 500, {{0, 0}, {100, 50}}, {{100, 0}, {0, 50}}},
                                           DivideCase{CGRectMaxYEdge, -5, {{0, 50}, {100, 0}}, {{0, 0}, {100, 50}}}));

}  // namespace
