// UUIDs: the string form both ways, malformed strings, random creation,
// constant UUIDs and equality by bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cf.h"

namespace {

// buf starts as an empty string, so the result is terminated even if the conversion writes
// nothing. A UUID's text needs 37 bytes with its terminator.
std::string utf8(CFStringRef s) {
  char buf[128] = "";
  CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8);
  return buf;
}

// The caller owns the result and must release it.
CFStringRef string(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

TEST(CFUUID, TheStringFormRoundTripsInUpperCase) {
  // The same UUID in both cases: the bytes must agree, and the text made from them is upper case
  // whichever was given.
  for (const char* given : {"68753A44-4D6F-1226-9C60-0050E4C00067", "68753a44-4d6f-1226-9c60-0050e4c00067"}) {
    CFStringRef s = string(given);
    CFUUIDRef u = CFUUIDCreateFromString(nullptr, s);
    ASSERT_NE(u, nullptr) << given;
    CFUUIDBytes b = CFUUIDGetUUIDBytes(u);
    // The bytes follow the text from left to right, two digits each: 68753A44 fills bytes 0 to 3,
    // 4D6F starts at byte 4, 9C60 at byte 8 and the last group at byte 10.
    EXPECT_EQ(b.byte0, 0x68);
    EXPECT_EQ(b.byte3, 0x44);
    EXPECT_EQ(b.byte4, 0x4D);
    EXPECT_EQ(b.byte7, 0x26);
    EXPECT_EQ(b.byte8, 0x9C);
    EXPECT_EQ(b.byte10, 0x00);
    EXPECT_EQ(b.byte15, 0x67);
    CFStringRef out = CFUUIDCreateString(nullptr, u);
    EXPECT_EQ(utf8(out), "68753A44-4D6F-1226-9C60-0050E4C00067");
    CFRelease(out);
    CFRelease(u);
    CFRelease(s);
  }
}

class MalformedUUID : public testing::TestWithParam<const char*> {};

TEST_P(MalformedUUID, GivesNull) {
  CFStringRef s = string(GetParam());
  // A null string is refused as well, so without this check a failed conversion of the parameter
  // would pass for a rejected UUID.
  ASSERT_NE(s, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFUUIDCreateFromString(nullptr, s), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CFUUIDCreateFromString"), std::string::npos);
  CFRelease(s);
}

// Several entries have the right length of 36 characters and fail only on content: hyphens one
// place off, a letter beyond F, a plus for a hyphen, or a leading minus that a strtoul-style
// parser would take as a sign. The one ending in \xC3\xA9 has 36 characters but 37 bytes.
INSTANTIATE_TEST_SUITE_P(CFUUID, MalformedUUID,
                         testing::Values("", "68753A44", "68753A44-4D6F-1226-9C60-0050E4C0006",
                                         "68753A44-4D6F-1226-9C60-0050E4C000677", "68753A444D6F12269C600050E4C00067",
                                         "68753A44-4D6F-1226-9C600-050E4C00067", "68753A4-44D6F-1226-9C60-0050E4C00067",
                                         "G8753A44-4D6F-1226-9C60-0050E4C00067", "68753A44-4D6F-1226-9C60-0050E4C0006Z",
                                         "{68753A44-4D6F-1226-9C60-0050E4C00067}",
                                         " 68753A44-4D6F-1226-9C60-0050E4C00067",
                                         "68753A44-4D6F-1226-9C60-0050E4C00067 ",
                                         "68753A44+4D6F-1226-9C60-0050E4C00067",
                                         "68753A44-4D6F-1226-9C60-0050E4C0006\xC3\xA9",
                                         "-8753A44-4D6F-1226-9C60-0050E4C00067"));

TEST(CFUUID, NonStringsAreRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFUUIDCreateFromString(nullptr, nullptr), nullptr);
  EXPECT_EQ(CFUUIDCreateFromString(nullptr, reinterpret_cast<CFStringRef>(kCFBooleanTrue)), nullptr);
  EXPECT_EQ(CFUUIDCreateString(nullptr, nullptr), nullptr);
  // Ends the capture and drops the text; gtest allows only one stderr capture at a time, so a
  // later test could not start its own.
  testing::internal::GetCapturedStderr();
}

TEST(CFUUID, CreateMakesDistinctRandomVersion4UUIDs) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    CFUUIDRef u = CFUUIDCreate(nullptr);
    ASSERT_NE(u, nullptr);
    CFUUIDBytes b = CFUUIDGetUUIDBytes(u);
    // The high half of byte 6 holds the version, 4. The top two bits of byte 8 hold the variant,
    // binary 10, so that byte lies between 0x80 and 0xBF.
    EXPECT_EQ(b.byte6 >> 4, 4);
    EXPECT_EQ(b.byte8 >> 6, 2);
    CFStringRef s = CFUUIDCreateString(nullptr, u);
    std::string text = utf8(s);
    EXPECT_EQ(text.size(), 36u);
    // Eight digits, a hyphen, four digits and a hyphen come first, so index 14 is the version
    // digit.
    EXPECT_EQ(text[14], '4');
    seen.insert(text);
    // Its own string form reads back as an equal UUID.
    CFUUIDRef back = CFUUIDCreateFromString(nullptr, s);
    EXPECT_TRUE(CFEqual(u, back));
    CFRelease(back);
    CFRelease(s);
    CFRelease(u);
  }
  // A set drops duplicates, so 64 entries mean that no two of the 64 texts were equal.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(CFUUID, ConstantUUIDsAreOneImmortalObjectPerValue) {
  CFUUIDRef a = CFUUIDGetConstantUUIDWithBytes(nullptr, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                               0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10);
  CFUUIDRef b = CFUUIDGetConstantUUIDWithBytes(nullptr, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                               0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10);
  CFUUIDRef other = CFUUIDGetConstantUUIDWithBytes(nullptr, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                                   0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11);
  // Pointer comparison: the same bytes give the same object, not just an equal one.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  EXPECT_FALSE(CFEqual(a, other));
  CFIndex count = CFGetRetainCount(a);
  // These releases match no retain. The count must not move, and the object must still be readable
  // through b, which is the same pointer.
  CFRelease(a);
  CFRelease(a);
  EXPECT_EQ(CFGetRetainCount(b), count);
  EXPECT_EQ(CFUUIDGetUUIDBytes(b).byte15, 0x10);

  CFUUIDRef made = CFUUIDCreateWithBytes(nullptr, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                         0x0C, 0x0D, 0x0E, 0x0F, 0x10);
  // Creating with the same bytes gives a separate object with a count of 1, which the test must
  // release. It equals the constant by value, so the hashes must agree too.
  EXPECT_NE(made, a);
  EXPECT_TRUE(CFEqual(made, a));
  EXPECT_EQ(CFHash(made), CFHash(a));
  EXPECT_EQ(CFGetRetainCount(made), 1);
  CFRelease(made);
}

TEST(CFUUID, BytesRoundTripThroughTheRecord) {
  CFUUIDBytes given = {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
  CFUUIDRef u = CFUUIDCreateFromUUIDBytes(nullptr, given);
  CFUUIDBytes got = CFUUIDGetUUIDBytes(u);
  // The explicit length of 16 makes the strings cover the whole record, including the final zero
  // byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got), 16), std::string(reinterpret_cast<const char*>(&given), 16));
  CFStringRef s = CFUUIDCreateString(nullptr, u);
  EXPECT_EQ(utf8(s), "FFEEDDCC-BBAA-9988-7766-554433221100");
  EXPECT_EQ(CFGetTypeID(u), CFUUIDGetTypeID());
  CFRelease(s);
  CFRelease(u);
}

}  // namespace
