// The object model: retain counts, equality across types, descriptions.
#include <gtest/gtest.h>

#include "platform/cf.h"

namespace {

TEST(CFBase, ConstantStringsAreImmortalAndShared) {
  CFStringRef a = CFSTR("Paper/Output");
  CFStringRef b = CFSTR("Paper/Output");
  EXPECT_EQ(a, b);
  // Two releases with no retain of its own: a counted object could be gone by now, and b below is
  // the same pointer.
  CFRelease(a);  // must not free a constant
  CFRelease(a);
  EXPECT_EQ(CFStringGetLength(b), 12);
  EXPECT_EQ(CFGetTypeID(b), CFStringGetTypeID());
}

TEST(CFBase, NullArgumentsAreRefusedWithoutCrashing) {
  EXPECT_EQ(CFRetain(nullptr), nullptr);
  CFRelease(nullptr);
  // One null side gives false, while two nulls compare equal.
  EXPECT_FALSE(CFEqual(nullptr, CFSTR("x")));
  EXPECT_TRUE(CFEqual(nullptr, nullptr));
  EXPECT_EQ(CFCopyDescription(nullptr), nullptr);
}

TEST(CFBase, DescriptionOfAStringIsItsText) {
  // The description is an owned reference, even for a string that describes itself, so the test
  // releases it at the end.
  CFStringRef d = CFCopyDescription(CFSTR("Job Notes"));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(CFEqual(d, CFSTR("Job Notes")));
  CFRelease(d);
}

TEST(CFBase, NullHasItsOwnType) {
  EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
  EXPECT_NE(CFNullGetTypeID(), CFStringGetTypeID());
  EXPECT_FALSE(CFEqual(kCFNull, CFSTR("")));
}

}  // namespace
