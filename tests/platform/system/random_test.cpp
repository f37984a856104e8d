// Random numbers from the kernel's source: filled buffers and ranges.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "platform/system.h"

namespace {

TEST(Random, FillsTheWholeBuffer) {
  // Two 64-byte draws are equal, or all zero, with a chance of 2^-512.
  std::array<unsigned char, 64> a{}, b{};
  ASSERT_EQ(PlatformCopyRandomBytes(a.data(), a.size()), noErr);
  ASSERT_EQ(PlatformCopyRandomBytes(b.data(), b.size()), noErr);
  EXPECT_NE(a, b);
  EXPECT_NE(a, (std::array<unsigned char, 64>{}));
  EXPECT_EQ(PlatformCopyRandomBytes(nullptr, 4), paramErr);
  EXPECT_EQ(PlatformCopyRandomBytes(nullptr, 0), noErr);
}

TEST(Random, RangesHoldBothEndsAndNothingElse) {
  std::set<UInt32> seen;
  for (int i = 0; i < 400; ++i) {
    UInt32 n = 0;
    ASSERT_EQ(PlatformRandomInRange(7, 10, &n), noErr);
    EXPECT_GE(n, 7u);
    EXPECT_LE(n, 10u);
    seen.insert(n);
  }
  // Each of four values is missed by 400 draws with a chance of (3/4)^400.
  EXPECT_EQ(seen, (std::set<UInt32>{7, 8, 9, 10}));
  UInt32 n = 0;
  ASSERT_EQ(PlatformRandomInRange(5, 5, &n), noErr);
  EXPECT_EQ(n, 5u);
  ASSERT_EQ(PlatformRandomInRange(0, 0xFFFFFFFF, &n), noErr);
  EXPECT_EQ(PlatformRandomInRange(9, 8, &n), paramErr);
  EXPECT_EQ(PlatformRandomInRange(1, 2, nullptr), paramErr);
}

}  // namespace
