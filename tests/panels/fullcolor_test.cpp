// The full-colour record: its dictionary form (what is written when), the
// reading rules (trapping, profile names and numbers, the name limit), the
// setters' ranges, and copies that keep their strings.
#include <string>

#include <gtest/gtest.h>

#include "panels/FullColorOptions.h"
#include "platform/cf.h"
#include "services/TicketAccess.h"

namespace {

// Drives FullColorOptions in both directions: values given to the setters and written out by
// asTicket, and hand-built dictionaries read by the constructor or by fromTicket. Most checks go
// through Dict, which owns one dictionary and releases it even when a failed ASSERT leaves the
// test early. kUnset, the smallest SInt32, stands for a setting with no value; it lies outside the
// setters' numeric ranges, so 0 remains a real value. The last test covers the references that
// records hold on their strings.
constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000);

struct Dict {
  CFMutableDictionaryRef ref;
  Dict() : ref(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks)) {}
  // Adopts the reference without retaining it, so it takes the dictionary asTicket() returns and
  // must not be given one that somebody else will release.
  explicit Dict(CFMutableDictionaryRef r) : ref(r) {}
  ~Dict() {
    if (ref) CFRelease(ref);
  }
  // A copy would hold the same pointer and release it a second time.
  Dict(const Dict&) = delete;
  Dict& operator=(const Dict&) = delete;
  CFIndex count() const { return CFDictionaryGetCount(ref); }
  bool has(CFStringRef key) const { return CFDictionaryContainsKey(ref, key); }
  // The result of the read is ignored: v starts as kUnset, so a read that stores nothing answers
  // kUnset.
  SInt32 number(CFStringRef key) const {
    SInt32 v = kUnset;
    GetCFIndexFromCFDictionary(ref, key, &v);
    return v;
  }
};

// The caller releases the string. The filler is one byte in UTF-8, so length is both the byte
// count and the character count the name limit is tested with.
CFStringRef longName(CFIndex length) {
  std::string s(static_cast<size_t>(length), 'n');
  return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

TEST(FullColorOptions, DefaultAndPartialForms) {
  FullColorOptions options;
  Dict empty(options.asTicket());
  EXPECT_EQ(empty.count(), 0);

  // The setter accepts a cast with one component unset, but the form leaves out the whole
  // "FCColorCast" entry until all three have values.
  ASSERT_EQ(options.setColorCast(10, kUnset, 3), noErr);
  ASSERT_EQ(options.setTrapping(2), noErr);
  ASSERT_EQ(options.setTrappingAdjustment(4, 5), noErr);
  ASSERT_EQ(options.setLightness(-100), noErr);
  Dict d(options.asTicket());
  EXPECT_FALSE(d.has(CFSTR("FCColorCast")));
  EXPECT_EQ(d.number(CFSTR("FCTrapping")), 2);
  EXPECT_FALSE(d.has(CFSTR("FCTrappingFastDirection")));
  EXPECT_FALSE(d.has(CFSTR("FCTrappingSlowDirection")));
  EXPECT_EQ(d.number(CFSTR("FCLightness")), -100);
  // The count catches stray keys: only "FCTrapping" and "FCLightness" may be there, as trapping 2
  // keeps the two directions out.
  EXPECT_EQ(d.count(), 2);

  // The adjustment set earlier was held, not dropped, while trapping was 2. The arguments were
  // slow 4 and fast 5, so the directions must now appear as 5 for fast and 4 for slow.
  ASSERT_EQ(options.setTrapping(1), noErr);
  ASSERT_EQ(options.setColorCast(10, 0, 3), noErr);
  Dict on(options.asTicket());
  EXPECT_EQ(on.number(CFSTR("FCTrappingFastDirection")), 5);
  EXPECT_EQ(on.number(CFSTR("FCTrappingSlowDirection")), 4);
  auto cast = static_cast<CFDictionaryRef>(CFDictionaryGetValue(on.ref, CFSTR("FCColorCast")));
  ASSERT_NE(cast, nullptr);
  SInt32 mg = kUnset;
  EXPECT_TRUE(GetCFIndexFromCFDictionary(cast, CFSTR("FCMagentaGreen"), &mg));
  EXPECT_EQ(mg, 0);
}

TEST(FullColorOptions, SettersRefuseOutOfRangeAndKeepValues) {
  FullColorOptions options;
  ASSERT_EQ(options.setColorCast(1, 2, 3), noErr);
  // Only the second component is out of range, yet the first must not be stored either: the record
  // still answers 1, 2, 3 and not 50, 2, 3.
  EXPECT_EQ(options.setColorCast(50, 101, 0), paramErr);
  SInt32 c = 0, m = 0, y = 0;
  ASSERT_EQ(options.colorCast(&c, &m, &y), noErr);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(options.setLightness(101), paramErr);
  EXPECT_EQ(options.setContrast(-101), paramErr);
  // kUnset passes although it is far below -100, because it clears the setting.
  EXPECT_EQ(options.setSaturation(kUnset), noErr);
  EXPECT_EQ(options.setTrappingAdjustment(21, 0), paramErr);
  EXPECT_EQ(options.setTrappingAdjustment(0, -1), paramErr);
  EXPECT_EQ(options.colorCast(nullptr, nullptr, nullptr), paramErr);
  EXPECT_EQ(options.trappingAdjustment(nullptr, nullptr), paramErr);
  EXPECT_EQ(options.lightness(nullptr), paramErr);
  CFStringRef name = nullptr;
  SInt32 selector = 0;
  EXPECT_EQ(options.rgbImagesProfile(&selector, nullptr), paramErr);
  // A named selector needs a name of at most 255 characters.
  CFStringRef tooLong = longName(256);
  CFStringRef justFits = longName(255);
  EXPECT_EQ(options.setRGBImagesProfile(5, nullptr), paramErr);
  EXPECT_EQ(options.setRGBImagesProfile(5, tooLong), paramErr);
  EXPECT_EQ(options.setGrayImagesProfile(tooLong), paramErr);
  EXPECT_EQ(options.setRGBImagesProfile(5, justFits), noErr);
  ASSERT_EQ(options.rgbImagesProfile(&selector, &name), noErr);
  EXPECT_EQ(selector, 5);
  // Compared by address: the getter hands out the very string that was set, and the test does not
  // release it.
  EXPECT_EQ(name, justFits);
  // Another selector keeps the held name but does not give it.
  EXPECT_EQ(options.setRGBImagesProfile(2, nullptr), noErr);
  ASSERT_EQ(options.rgbImagesProfile(&selector, &name), noErr);
  EXPECT_EQ(selector, 2);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(options.setRGBImagesProfile(5, justFits), noErr);
  CFRelease(tooLong);
  CFRelease(justFits);
}

TEST(FullColorOptions, ReadingTheForm) {
  Dict d;
  // A string under this key reads as selector 5 plus the name, while a number, as for the CMYK
  // images below, is the selector itself.
  CFDictionarySetValue(d.ref, CFSTR("RGBImagesProfile"), CFSTR("Studio RGB"));
  WriteTicketValue(d.ref, CFSTR("CMYKImagesProfile"), 2);
  CFDictionarySetValue(d.ref, CFSTR("DestinationProfile"), CFSTR("Proofer"));
  CFStringRef tooLong = longName(300);
  CFDictionarySetValue(d.ref, CFSTR("CMYKTextAndGraphicsProfile"), tooLong);
  CFDictionarySetValue(d.ref, CFSTR("GrayImagesProfile"), tooLong);
  // The gray profiles have only a name and no selector, so a number here is ignored and reads as
  // no name.
  WriteTicketValue(d.ref, CFSTR("GrayTextAndGraphicsProfile"), 4);
  WriteTicketValue(d.ref, CFSTR("FCTrapping"), 1);
  WriteTicketValue(d.ref, CFSTR("FCTrappingFastDirection"), 7);
  CFDictionarySetValue(d.ref, CFSTR("FCTRC"), CFSTR("Linear"));
  FullColorOptions options(d.ref);
  SInt32 selector = 0;
  CFStringRef name = nullptr;
  ASSERT_EQ(options.rgbImagesProfile(&selector, &name), noErr);
  EXPECT_EQ(selector, 5);
  EXPECT_TRUE(name && CFEqual(name, CFSTR("Studio RGB")));
  ASSERT_EQ(options.cmykTextAndGraphicsProfile(&selector, &name), noErr);
  EXPECT_EQ(selector, kUnset);  // the long string is ignored
  ASSERT_EQ(options.destinationProfile(&selector, &name), noErr);
  // A name selects 2 for the destination, where the RGB images profile uses 5.
  EXPECT_EQ(selector, 2);
  // Starts as a real string, so the null found afterwards must have been stored by the getter.
  CFStringRef gray = CFSTR("x");
  ASSERT_EQ(options.grayImagesProfile(&gray), noErr);
  EXPECT_EQ(gray, nullptr);
  ASSERT_EQ(options.grayTextAndGraphicsProfile(&gray), noErr);
  EXPECT_EQ(gray, nullptr);
  SInt32 slow = 0, fast = 0;
  ASSERT_EQ(options.trappingAdjustment(&slow, &fast), noErr);
  EXPECT_EQ(fast, 7);
  EXPECT_EQ(slow, kUnset);
  // Written back: the string as the same string, the number as the number.
  Dict back(options.asTicket());
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(back.ref, CFSTR("RGBImagesProfile")), CFSTR("Studio RGB")));
  EXPECT_EQ(back.number(CFSTR("CMYKImagesProfile")), 2);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(back.ref, CFSTR("FCTRC")), CFSTR("Linear")));
  // Without "FCTrapping" the trapping values become unset.
  Dict noTrapping;
  WriteTicketValue(noTrapping.ref, CFSTR("FCTrappingSlowDirection"), 3);
  // Reads into a record that already holds trapping 1 and fast 7. Both must be cleared, and the
  // lone slow direction 3 must not be taken up.
  options.fromTicket(noTrapping.ref);
  SInt32 trapping = 0;
  ASSERT_EQ(options.trapping(&trapping), noErr);
  EXPECT_EQ(trapping, kUnset);
  ASSERT_EQ(options.trappingAdjustment(&slow, &fast), noErr);
  EXPECT_EQ(fast, kUnset);
  EXPECT_EQ(slow, kUnset);
  CFRelease(tooLong);
}

// Copies share the strings; assigning an object to itself keeps them.
TEST(FullColorOptions, CopiesAndSelfAssignment) {
  // Made at run time because a CFSTR constant is unaffected by retain and release, so a reference
  // lost in copying would not show with one.
  CFStringRef curve = CFStringCreateWithCString(nullptr, "Curve 7", kCFStringEncodingUTF8);
  FullColorOptions options;
  options.setTRC(curve);
  options.setDestinationProfile(2, curve);
  CFRelease(curve);  // the record holds it now
  FullColorOptions& same = options;
  options = same;
  CFStringRef trc = nullptr;
  ASSERT_EQ(options.trc(&trc), noErr);
  ASSERT_NE(trc, nullptr);
  EXPECT_TRUE(CFEqual(trc, CFSTR("Curve 7")));
  {
    // Both copies are destroyed at the end of this block, before the original is read again, so
    // releasing their strings must leave the original's reference intact.
    FullColorOptions copy(options);
    FullColorOptions assigned;
    assigned = copy;
    CFStringRef name = nullptr;
    SInt32 selector = 0;
    ASSERT_EQ(assigned.destinationProfile(&selector, &name), noErr);
    EXPECT_TRUE(name && CFEqual(name, CFSTR("Curve 7")));
  }
  ASSERT_EQ(options.trc(&trc), noErr);
  EXPECT_TRUE(CFEqual(trc, CFSTR("Curve 7")));
}

}  // namespace
