// Sets: distinct values by the callbacks' equal and hash, retain behaviour,
// the add/set/replace rules, copied strings, capacity and equality.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using testsupport::describe;
using testsupport::number;
using testsupport::real;

// One way of creating a set and how many references the set is expected to take on a value it
// stores.
struct RetainCase {
  const char* name;
  const CFSetCallBacks* callbacks;
  // References taken per stored value: 1 when the callbacks retain, 0 when there are no callbacks
  // and the set keeps a bare pointer.
  CFIndex held;
};

class SetRetain : public testing::TestWithParam<RetainCase> {};

// Follows the retain count of one number through add, copy, remove and release. With held at 1 the
// counts run 2 after the adds, 3 while the copy lives, then 1 after the removal. With held at 0
// the count stays at 1 throughout.
TEST_P(SetRetain, ValuesAreHeldOnceWhileStored) {
  const RetainCase& c = GetParam();
  CFNumberRef n = number(1);
  CFMutableSetRef s = CFSetCreateMutable(nullptr, 0, c.callbacks);
  CFSetAddValue(s, n);
  // The second add of the same object must take no further reference, or the count below would be
  // 3 instead of 2.
  CFSetAddValue(s, n);  // already there
  EXPECT_EQ(CFSetGetCount(s), 1);
  EXPECT_EQ(CFGetRetainCount(n), 1 + c.held);
  // The copy takes its own reference on the value, so it can be released independently of the set
  // it came from.
  CFSetRef copy = CFSetCreateCopy(nullptr, s);
  EXPECT_EQ(CFGetRetainCount(n), 1 + 2 * c.held);
  CFRelease(copy);
  CFSetRemoveValue(s, n);
  EXPECT_EQ(CFGetRetainCount(n), 1);
  // The value goes in once more so that releasing the set, rather than an explicit removal, has to
  // give the reference back.
  CFSetSetValue(s, n);
  CFRelease(s);
  EXPECT_EQ(CFGetRetainCount(n), 1);
  CFRelease(n);
}

INSTANTIATE_TEST_SUITE_P(CFSet, SetRetain,
                         testing::Values(RetainCase{"CFType", &kCFTypeSetCallBacks, 1},
                                         RetainCase{"CopyStringOfANonString", &kCFCopyStringSetCallBacks, 1},
                                         RetainCase{"NULL", nullptr, 0}),
                         [](const testing::TestParamInfo<RetainCase>& info) { return info.param.name; });

// Each store call with an equal value (3.0 against a stored 3) present or
// absent, and which object the set holds afterwards.
struct StoreCase {
  const char* name;
  void (*store)(CFMutableSetRef, const void*);
  bool present;
  // Which object a lookup should return after the store: the one added first, the one passed to
  // the store call, or nothing.
  enum { Old, New, None } holds;
};

// Add leaves a present value alone, replace leaves an absent one out, and set stores the new
// object in both situations.
const StoreCase kStores[] = {
    {"AddWhenPresentKeepsTheOld", CFSetAddValue, true, StoreCase::Old},
    {"AddWhenAbsentAdds", CFSetAddValue, false, StoreCase::New},
    {"SetWhenPresentTakesTheNew", CFSetSetValue, true, StoreCase::New},
    {"SetWhenAbsentAdds", CFSetSetValue, false, StoreCase::New},
    {"ReplaceWhenPresentTakesTheNew", CFSetReplaceValue, true, StoreCase::New},
    {"ReplaceWhenAbsentDoesNothing", CFSetReplaceValue, false, StoreCase::None},
};

class SetStore : public testing::TestWithParam<StoreCase> {};

TEST_P(SetStore, FollowsThePresenceRule) {
  const StoreCase& c = GetParam();
  // The two numbers are equal in value but are distinct objects, so comparing pointers shows which
  // one the set kept.
  CFNumberRef old = number(3), fresh = real(3.0);
  CFMutableSetRef s = CFSetCreateMutable(nullptr, 0, &kCFTypeSetCallBacks);
  if (c.present) CFSetAddValue(s, old);
  c.store(s, fresh);
  // Starting from null lets the absent case compare with null, because the lookup is then expected
  // to leave no object here.
  const void* held = nullptr;
  EXPECT_EQ(CFSetGetValueIfPresent(s, old, &held), c.holds != StoreCase::None);
  EXPECT_EQ(held, c.holds == StoreCase::Old ? (const void*)old : c.holds == StoreCase::New ? (const void*)fresh : nullptr);
  // Looking up through the other equal object must find the same stored pointer, whichever of the
  // two is held.
  EXPECT_EQ(CFSetGetValue(s, fresh), held);
  EXPECT_EQ(CFSetGetCount(s), c.holds == StoreCase::None ? 0 : 1);
  CFRelease(s);
  // Both counts return to 1 whichever object was stored, so a replaced value that was not
  // released, or a refused one that was retained, shows up here.
  EXPECT_EQ(CFGetRetainCount(old), 1);
  EXPECT_EQ(CFGetRetainCount(fresh), 1);
  CFRelease(old);
  CFRelease(fresh);
}

INSTANTIATE_TEST_SUITE_P(CFSet, SetStore, testing::ValuesIn(kStores),
                         [](const testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

// Storing the object a set already holds is dangerous when the set has the last reference:
// releasing the old value before retaining the new one would destroy the very object being stored.
TEST(CFSet, ReplacingAValueWithItselfKeepsIt) {
  CFMutableSetRef s = CFSetCreateMutable(nullptr, 0, &kCFTypeSetCallBacks);
  CFNumberRef n = number(8);
  CFSetAddValue(s, n);
  CFRelease(n);  // the set holds the only reference now
  for (auto store : {CFSetSetValue, CFSetReplaceValue}) {
    // The pointer n is still usable as a key after the release above because the set keeps the
    // object alive.
    store(s, CFSetGetValue(s, n));
    // The count must be 1 before the values are fetched, since the call below writes into a single
    // slot.
    ASSERT_EQ(CFSetGetCount(s), 1);
    const void* held = nullptr;
    CFSetGetValues(s, &held);
    ASSERT_EQ(CFGetRetainCount(held), 1);
    EXPECT_EQ(describe(held), "8");
  }
  CFRelease(s);
}

TEST(CFSet, CopiedStringsDoNotFollowLaterChanges) {
  CFMutableSetRef s = CFSetCreateMutable(nullptr, 0, &kCFCopyStringSetCallBacks);
  CFMutableStringRef name = CFStringCreateMutable(nullptr, 0);
  CFStringAppendCString(name, "Letter", kCFStringEncodingUTF8);
  CFSetAddValue(s, name);
  // The original now reads "LetterPlus" while the stored copy still reads "Letter", so the lookup
  // by the mutable string has to miss.
  CFStringAppendCString(name, "Plus", kCFStringEncodingUTF8);
  EXPECT_TRUE(CFSetContainsValue(s, CFSTR("Letter")));
  EXPECT_FALSE(CFSetContainsValue(s, name));
  // A count of 1 shows that the set copied the string instead of retaining it.
  EXPECT_EQ(CFGetRetainCount(name), 1);
  CFRelease(name);
  CFRelease(s);
}

TEST(CFSet, CreateKeepsTheFirstOfEqualValuesInOrder) {
  CFNumberRef a = number(1), b = number(2), a2 = real(1.0);
  // The input is 2, 1, 1.0. The last equals the second, so two values remain, in input order, and
  // a2 is dropped without being retained.
  const void* values[] = {b, a, a2};
  CFSetRef s = CFSetCreate(nullptr, values, 3, &kCFTypeSetCallBacks);
  ASSERT_EQ(CFSetGetCount(s), 2);
  const void* got[2];
  CFSetGetValues(s, got);
  EXPECT_EQ(got[0], b);
  EXPECT_EQ(got[1], a);
  // The real 1.0 is not the stored object, but it is counted because the lookup goes by equality.
  EXPECT_EQ(CFSetGetCountOfValue(s, a2), 1);
  EXPECT_EQ(CFGetRetainCount(a2), 1);
  std::vector<const void*> applied;
  // A lambda without captures converts to a plain function pointer, so the vector travels through
  // the context argument.
  CFSetApplyFunction(
      s, [](const void* v, void* ctx) { static_cast<std::vector<const void*>*>(ctx)->push_back(v); }, &applied);
  EXPECT_EQ(applied, (std::vector<const void*>{b, a}));
  EXPECT_EQ(describe(s), "{(\n    2,\n    1\n)}");

  testing::internal::CaptureStderr();
  CFNumberRef five = number(5);
  // The cast gets an immutable set past the compiler. The call must leave the set alone, report it
  // on standard error and take no reference on the number.
  CFSetAddValue(const_cast<CFMutableSetRef>(s), five);
  EXPECT_EQ(CFGetRetainCount(five), 1);
  CFRelease(five);
  CFSetRemoveAllValues(const_cast<CFMutableSetRef>(s));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("immutable"), std::string::npos);
  EXPECT_EQ(CFSetGetCount(s), 2);
  CFRelease(s);
  for (CFTypeRef o : {(CFTypeRef)a, (CFTypeRef)b, (CFTypeRef)a2}) CFRelease(o);
}

TEST(CFSet, EqualityComparesMembersWhateverTheOrder) {
  CFNumberRef one = number(1), two = number(2), three = number(3);
  const void* x[] = {one, two};
  const void* y[] = {two, one};
  // This set has the same size as the first and shares one member, so a comparison of counts alone
  // could not tell them apart.
  const void* z[] = {one, three};
  CFSetRef a = CFSetCreate(nullptr, x, 2, &kCFTypeSetCallBacks);
  CFSetRef b = CFSetCreate(nullptr, y, 2, &kCFTypeSetCallBacks);
  CFSetRef c = CFSetCreate(nullptr, z, 2, &kCFTypeSetCallBacks);
  EXPECT_TRUE(CFEqual(a, b));
  EXPECT_EQ(CFHash(a), CFHash(b));
  EXPECT_FALSE(CFEqual(a, c));
  for (CFTypeRef o : {(CFTypeRef)a, (CFTypeRef)b, (CFTypeRef)c, (CFTypeRef)one, (CFTypeRef)two, (CFTypeRef)three})
    CFRelease(o);
}

TEST(CFSet, ACapacityIsNeverExceeded) {
  CFMutableSetRef s = CFSetCreateMutable(nullptr, 1, &kCFTypeSetCallBacks);
  CFSetAddValue(s, CFSTR("a"));
  testing::internal::CaptureStderr();
  CFSetAddValue(s, CFSTR("b"));
  // The set is full with "a", so set must refuse a new value just as add does; the count stays at
  // 1.
  CFSetSetValue(s, CFSTR("c"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("capacity"), std::string::npos);
  EXPECT_EQ(CFSetGetCount(s), 1);
  CFSetSetValue(s, CFSTR("a"));  // present: allowed
  EXPECT_TRUE(CFSetContainsValue(s, CFSTR("a")));
  // A capacity of 0 means no limit, and the copy does not inherit the limit of 1 from its source.
  CFMutableSetRef bigger = CFSetCreateMutableCopy(nullptr, 0, s);
  CFSetAddValue(bigger, CFSTR("b"));
  EXPECT_EQ(CFSetGetCount(bigger), 2);
  CFRelease(bigger);
  CFRelease(s);
}

TEST(CFSet, NullCallbacksUsePointerIdentity) {
  // The two arrays hold the same text at different addresses, so without callbacks they count as
  // two values.
  char a[] = "x", b[] = "x";
  CFMutableSetRef s = CFSetCreateMutable(nullptr, 0, nullptr);
  CFSetAddValue(s, a);
  CFSetAddValue(s, b);
  CFSetAddValue(s, nullptr);  // a value like any other here
  EXPECT_EQ(CFSetGetCount(s), 3);
  CFSetRemoveValue(s, a);
  EXPECT_FALSE(CFSetContainsValue(s, a));
  EXPECT_TRUE(CFSetContainsValue(s, b));
  EXPECT_TRUE(CFSetContainsValue(s, nullptr));
  CFRelease(s);
}

}  // namespace
