// Dictionaries: retain behaviour with the CF and NULL callbacks, copied
// string keys, the add/set/replace rules, insertion order, hashed lookup,
// capacity, immutability, equality and descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using testsupport::describe;
using testsupport::int32Of;
using testsupport::loggingRelease;
using testsupport::loggingRetain;
using testsupport::number;
using testsupport::retainLog;

// Exercises the CFDictionary functions with small numbers and strings, judging contents by lookup
// and iteration order, and ownership by retain counts. Two parameterised suites run tables of
// cases, one for callback sets and one for the store functions; the other tests each build their
// own dictionaries. Misuse is checked by capturing stderr around the calls, looking for a word of
// the message and then confirming that the contents did not change. The tests hand back the
// references they create, so a count of 1 just before an object's last release means that no
// dictionary still holds it.
CFMutableDictionaryRef makeCFDictionary(CFIndex capacity = 0) {
  return CFDictionaryCreateMutable(nullptr, capacity, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// The keys of a dictionary of CF string keys, in iteration order.
std::vector<std::string> keysOf(CFDictionaryRef d) {
  // The array is sized from the count first, because the call below fills one slot per pair and is
  // told no length. The keys it yields are borrowed, so nothing is released here.
  std::vector<const void*> keys(CFDictionaryGetCount(d));
  CFDictionaryGetKeysAndValues(d, keys.data(), nullptr);
  std::vector<std::string> out;
  for (const void* k : keys) out.push_back(describe(k));
  return out;
}

struct RetainCase {
  const char* name;
  const CFDictionaryKeyCallBacks* keys;
  const CFDictionaryValueCallBacks* values;
  // How many references one dictionary adds to a stored key or value: 1 when the callbacks retain,
  // 0 when the objects are merely pointed at.
  CFIndex keyHeld, valueHeld;
};

class DictionaryRetain : public testing::TestWithParam<RetainCase> {};

// Walks one key through store, replace, copy, remove, clear and destruction. Each number starts
// with the test's own reference, so the expected count is 1 plus what the dictionaries hold. In
// the CFType case key and value both read 2 after the first store.
TEST_P(DictionaryRetain, KeysAndValuesAreHeldWhileStored) {
  const RetainCase& c = GetParam();
  CFNumberRef key = number(1), value = number(100), other = number(200);
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, c.keys, c.values);
  CFDictionarySetValue(d, key, value);
  EXPECT_EQ(CFGetRetainCount(key), 1 + c.keyHeld);
  EXPECT_EQ(CFGetRetainCount(value), 1 + c.valueHeld);

  CFDictionarySetValue(d, key, other);  // replaces the value, keeps the key
  EXPECT_EQ(CFGetRetainCount(key), 1 + c.keyHeld);
  EXPECT_EQ(CFGetRetainCount(value), 1);
  EXPECT_EQ(CFGetRetainCount(other), 1 + c.valueHeld);

  // A copy takes its own reference on each value: with retaining callbacks other reads 1 + 2 * 1 =
  // 3, with NULL value callbacks it stays at 1.
  CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, d);
  EXPECT_EQ(CFGetRetainCount(other), 1 + 2 * c.valueHeld);
  CFRelease(copy);

  CFDictionaryRemoveValue(d, key);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(CFGetRetainCount(other), 1);

  // value was let go when other replaced it, so it is back at 1 and can be stored afresh. This
  // round checks that clearing gives up both halves of the pair.
  CFDictionaryAddValue(d, key, value);
  CFDictionaryRemoveAllValues(d);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(CFGetRetainCount(value), 1);

  // The pair is still stored when the dictionary dies, so its destruction has to release key and
  // value itself.
  CFDictionaryAddValue(d, key, value);
  CFRelease(d);
  EXPECT_EQ(CFGetRetainCount(key), 1);
  EXPECT_EQ(CFGetRetainCount(value), 1);
  CFRelease(key);
  CFRelease(value);
  CFRelease(other);
}

// The copy-string row is fed number keys, which cannot be copied as strings; its keyHeld of 1 says
// they are retained instead. The lambda turns the row's name into the test's name, so names must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    CFDictionary, DictionaryRetain,
    testing::Values(RetainCase{"CFType", &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, 1, 1},
                    RetainCase{"CopyStringKeysOfNonStrings", &kCFCopyStringDictionaryKeyCallBacks,
                               &kCFTypeDictionaryValueCallBacks, 1, 1},
                    RetainCase{"NULLValues", &kCFTypeDictionaryKeyCallBacks, nullptr, 1, 0},
                    RetainCase{"NULL", nullptr, nullptr, 0, 0}),
    [](const testing::TestParamInfo<RetainCase>& info) { return info.param.name; });

TEST(CFDictionary, CopiedStringKeysDoNotFollowLaterChangesToTheKey) {
  CFMutableDictionaryRef d =
      CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // The key has to be mutable: with an immutable string, a copied key and a retained one would
  // behave alike in this test.
  CFMutableStringRef key = CFStringCreateMutable(nullptr, 0);
  CFStringAppendCString(key, "PaperSize", kCFStringEncodingUTF8);
  CFDictionarySetValue(d, key, kCFBooleanTrue);
  // The caller's string now reads "PaperSizeChanged" while the stored key must still read
  // "PaperSize", so the old text is found and the altered object is not.
  CFStringAppendCString(key, "Changed", kCFStringEncodingUTF8);
  EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("PaperSize")), kCFBooleanTrue);
  EXPECT_FALSE(CFDictionaryContainsKey(d, key));
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"PaperSize"}));
  // The dictionary holds its own copy, so the caller's string has gained no reference.
  EXPECT_EQ(CFGetRetainCount(key), 1);
  CFRelease(key);
  CFRelease(d);
}

// The three ways to store under a key, present or absent.
struct StoreCase {
  const char* name;
  // Add, set and replace share this signature, which lets one test body run all three.
  void (*store)(CFMutableDictionaryRef, const void*, const void*);
  bool keyPresent;
  SInt32 expectedValue;  // under the key afterwards; -1: absent
};

// The numbers match the test body: 1 is the value stored beforehand, 2 the one offered. An
// expected 1 therefore means the old value was kept, and 2 that the new one went in.
const StoreCase kStores[] = {
    {"AddWhenAbsentAdds", CFDictionaryAddValue, false, 2},
    {"AddWhenPresentKeepsTheOldValue", CFDictionaryAddValue, true, 1},
    {"SetWhenAbsentAdds", CFDictionarySetValue, false, 2},
    {"SetWhenPresentReplaces", CFDictionarySetValue, true, 2},
    {"ReplaceWhenAbsentDoesNothing", CFDictionaryReplaceValue, false, -1},
    {"ReplaceWhenPresentReplaces", CFDictionaryReplaceValue, true, 2},
};

class DictionaryStore : public testing::TestWithParam<StoreCase> {};

// Stores the old value if the case asks for it, offers the fresh one under an equal key, then
// checks the value, the count, the identity of the stored key and the references left over.
TEST_P(DictionaryStore, FollowsThePresenceRule) {
  const StoreCase& c = GetParam();
  CFMutableDictionaryRef d = makeCFDictionary();
  CFNumberRef key = number(10), old = number(1), fresh = number(2);
  if (c.keyPresent) CFDictionarySetValue(d, key, old);
  // An equal key that is another object finds the stored pair.
  CFNumberRef sameKey = number(10);
  c.store(d, sameKey, fresh);
  const void* got = nullptr;
  EXPECT_EQ(CFDictionaryGetValueIfPresent(d, key, &got), c.expectedValue != -1);
  // got stays NULL when the key is absent, which maps to the -1 of the table. In
  // "ReplaceWhenAbsentDoesNothing" both sides are -1 and the count below is 0.
  EXPECT_EQ(got ? int32Of(got) : -1, c.expectedValue);
  EXPECT_EQ(CFDictionaryGetCount(d), c.expectedValue == -1 ? 0 : 1);
  // The stored key stays the first one stored.
  if (c.keyPresent) {
    const void* storedKey = nullptr;
    // One pointer is room enough, since at most one pair is expected. The comparison is by
    // address: key and sameKey are equal, so only the address tells which of them is stored.
    CFDictionaryGetKeysAndValues(d, &storedKey, nullptr);
    EXPECT_EQ(storedKey, key);
  }
  CFRelease(d);
  // With the dictionary gone all four objects must be back at 1, including sameKey and any value
  // that was refused or replaced.
  for (CFTypeRef o : {(CFTypeRef)key, (CFTypeRef)old, (CFTypeRef)fresh, (CFTypeRef)sameKey}) {
    EXPECT_EQ(CFGetRetainCount(o), 1);
    CFRelease(o);
  }
}

INSTANTIATE_TEST_SUITE_P(CFDictionary, DictionaryStore, testing::ValuesIn(kStores),
                         [](const testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

// Storing a value over itself is the case where order matters: if the dictionary holds the last
// reference, releasing first would destroy the object before it could be retained again.
TEST(CFDictionary, SettingAValueOverItselfRetainsBeforeReleasing) {
  const CFDictionaryValueCallBacks logging = {0, loggingRetain, loggingRelease, CFCopyDescription, CFEqual};
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &logging);
  CFNumberRef v = number(5);
  CFDictionarySetValue(d, CFSTR("k"), v);
  CFRelease(v);  // the dictionary holds the only reference now
  for (auto store : {CFDictionarySetValue, CFDictionaryReplaceValue}) {
    // Clearing drops the retain logged by the first store, and on the second pass the entries of
    // the first, so the log shows just the one call below.
    retainLog().clear();
    store(d, CFSTR("k"), CFDictionaryGetValue(d, CFSTR("k")));
    EXPECT_EQ(retainLog(), (std::vector<std::string>{"retain 5", "release 5"}));
    ASSERT_EQ(CFGetRetainCount(CFDictionaryGetValue(d, CFSTR("k"))), 1);
    EXPECT_EQ(int32Of(CFDictionaryGetValue(d, CFSTR("k"))), 5);
  }
  CFRelease(d);
}

TEST(CFDictionary, IterationFollowsInsertionOrder) {
  CFMutableDictionaryRef d = makeCFDictionary();
  std::vector<std::string> expected;
  // 37 and 60 have no common factor, so i * 37 % 60 gives each number from 0 to 59 once: key0,
  // key37, key14, key51 and so on.
  for (int i = 0; i < 60; ++i) {
    // Names whose hashes bear no relation to their order.
    std::string name = "key" + std::to_string((i * 37) % 60);
    CFStringRef k = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    CFDictionarySetValue(d, k, kCFBooleanTrue);
    CFRelease(k);
    expected.push_back(name);
  }
  // key0 was the first name inserted (i = 0), so it is the front element that leaves the expected
  // list.
  CFDictionaryRemoveValue(d, CFSTR("key0"));
  expected.erase(expected.begin());
  CFDictionarySetValue(d, CFSTR("key0"), kCFBooleanFalse);  // re-added: now last
  expected.push_back("key0");
  CFDictionarySetValue(d, CFSTR("key37"), kCFBooleanFalse);  // replaced: keeps its place
  EXPECT_EQ(keysOf(d), expected);

  std::vector<std::string> applied;
  // The lambda captures nothing so that it converts to a plain C callback; the output vector
  // travels through the context pointer instead.
  CFDictionaryApplyFunction(
      d, [](const void* k, const void*, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(describe(k)); },
      &applied);
  EXPECT_EQ(applied, expected);
  CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(nullptr, 0, d);
  EXPECT_EQ(keysOf(copy), expected);
  CFRelease(copy);
  CFRelease(d);
}

// Keys that all hash alike are still told apart by the equal callback.
CFHashCode sameHash(const void*) { return 42; }
// Making one side a std::string turns == into a comparison of characters; two plain char pointers
// would compare by address.
Boolean sameText(const void* a, const void* b) {
  return std::string(static_cast<const char*>(a)) == static_cast<const char*>(b);
}

TEST(CFDictionary, CollidingHashesAreToldApartByEqual) {
  // With no retain or release callback the dictionary just keeps the pointers, so the keys must
  // outlive it. String literals do.
  const CFDictionaryKeyCallBacks keys = {0, nullptr, nullptr, nullptr, sameText, sameHash};
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &keys, nullptr);
  int one = 1, two = 2, three = 3;
  CFDictionarySetValue(d, "one", &one);
  CFDictionarySetValue(d, "two", &two);
  CFDictionarySetValue(d, "three", &three);
  std::string probe = "two";  // another pointer, equal text
  EXPECT_EQ(CFDictionaryGetValue(d, probe.c_str()), &two);
  // "two" sits between two other keys with the same hash. Removing it must not cut off the lookup
  // of "three", which was stored after it.
  CFDictionaryRemoveValue(d, probe.c_str());
  EXPECT_EQ(CFDictionaryGetValue(d, "two"), nullptr);
  EXPECT_EQ(CFDictionaryGetValue(d, "three"), &three);
  EXPECT_EQ(CFDictionaryGetCount(d), 2);
  CFRelease(d);
}

TEST(CFDictionary, NumbersEqualAcrossTypesAreOneKey) {
  CFMutableDictionaryRef d = makeCFDictionary();
  CFNumberRef three = number(3);
  double d3 = 3.0;
  CFNumberRef threeDouble = CFNumberCreate(nullptr, kCFNumberFloat64Type, &d3);
  CFDictionarySetValue(d, three, CFSTR("int"));
  // The integer 3 and the double 3.0 are equal to CFEqual, so they must also hash alike; otherwise
  // this would add a second pair instead of replacing "int".
  CFDictionarySetValue(d, threeDouble, CFSTR("double"));
  EXPECT_EQ(CFDictionaryGetCount(d), 1);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, three), CFSTR("double")));
  CFRelease(d);
  CFRelease(three);
  CFRelease(threeDouble);
}

TEST(CFDictionary, ValuesAreCountedWithTheValueEqual) {
  CFMutableDictionaryRef d = makeCFDictionary();
  CFDictionarySetValue(d, CFSTR("a"), CFSTR("x"));
  CFDictionarySetValue(d, CFSTR("b"), CFSTR("y"));
  CFDictionarySetValue(d, CFSTR("c"), CFSTR("x"));
  // The probe is built at run time rather than taken from the CFSTR constant, so the count relies
  // on equal text.
  CFStringRef x = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
  EXPECT_EQ(CFDictionaryGetCountOfValue(d, x), 2);
  EXPECT_TRUE(CFDictionaryContainsValue(d, x));
  EXPECT_FALSE(CFDictionaryContainsValue(d, CFSTR("z")));
  EXPECT_EQ(CFDictionaryGetCountOfKey(d, CFSTR("a")), 1);
  EXPECT_EQ(CFDictionaryGetCountOfKey(d, CFSTR("x")), 0);
  CFRelease(x);
  CFRelease(d);
}

TEST(CFDictionary, CreateTakesParallelArraysAndTheLastValueOfARepeatedKey) {
  // "a" comes twice: it keeps its first place in the order but takes the later value, so three
  // input pairs become a, b with "3" under "a".
  const void* keys[] = {CFSTR("a"), CFSTR("b"), CFSTR("a")};
  const void* values[] = {CFSTR("1"), CFSTR("2"), CFSTR("3")};
  CFDictionaryRef d =
      CFDictionaryCreate(nullptr, keys, values, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  EXPECT_EQ(CFDictionaryGetCount(d), 2);
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, CFSTR("a")), CFSTR("3")));
  testing::internal::CaptureStderr();
  // The casts only satisfy the compiler; the object stays immutable, and each of the three calls
  // must leave it as it was.
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(d), CFSTR("c"), CFSTR("4"));
  CFDictionaryRemoveValue(const_cast<CFMutableDictionaryRef>(d), CFSTR("a"));
  CFDictionaryRemoveAllValues(const_cast<CFMutableDictionaryRef>(d));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("immutable"), std::string::npos);
  EXPECT_EQ(CFDictionaryGetCount(d), 2);
  CFRelease(d);

  testing::internal::CaptureStderr();
  // A count of 1 with no value array is refused with NULL, as is a NULL key inside the array when
  // the key callbacks expect objects.
  EXPECT_EQ(CFDictionaryCreate(nullptr, keys, nullptr, 1, nullptr, nullptr), nullptr);
  const void* nullKey[] = {nullptr};
  EXPECT_EQ(CFDictionaryCreate(nullptr, nullKey, values, 1, &kCFTypeDictionaryKeyCallBacks, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CFDictionaryCreate"), std::string::npos);
}

TEST(CFDictionary, NullKeysAndValuesAreRefusedForObjectCallbacks) {
  CFMutableDictionaryRef d = makeCFDictionary();
  testing::internal::CaptureStderr();
  CFDictionarySetValue(d, nullptr, CFSTR("v"));
  CFDictionarySetValue(d, CFSTR("k"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CFDictionarySetValue"), std::string::npos);
  EXPECT_EQ(CFDictionaryGetCount(d), 0);
  EXPECT_EQ(CFDictionaryGetValue(d, nullptr), nullptr);
  CFRelease(d);
}

TEST(CFDictionary, ACapacityIsNeverExceededButValuesMayStillBeReplaced) {
  CFMutableDictionaryRef d = makeCFDictionary(2);
  CFDictionarySetValue(d, CFSTR("a"), CFSTR("1"));
  CFDictionarySetValue(d, CFSTR("b"), CFSTR("2"));
  testing::internal::CaptureStderr();
  // A third key would exceed the capacity of 2, so both set and add must refuse it.
  CFDictionarySetValue(d, CFSTR("c"), CFSTR("3"));
  CFDictionaryAddValue(d, CFSTR("c"), CFSTR("3"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("capacity"), std::string::npos);
  // Replacing the value of a stored key needs no new room, so it works even when full.
  CFDictionarySetValue(d, CFSTR("a"), CFSTR("9"));
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, CFSTR("a")), CFSTR("9")));
  testing::internal::CaptureStderr();
  // Two pairs do not fit a copy limited to 1, so no copy is made. The capture keeps the message
  // out of the test output; its text is not checked.
  EXPECT_EQ(CFDictionaryCreateMutableCopy(nullptr, 1, d), nullptr);
  testing::internal::GetCapturedStderr();
  CFRelease(d);
}

TEST(CFDictionary, EqualityIgnoresOrderButNotValues) {
  CFMutableDictionaryRef a = makeCFDictionary(), b = makeCFDictionary();
  CFDictionarySetValue(a, CFSTR("x"), CFSTR("1"));
  CFDictionarySetValue(a, CFSTR("y"), CFSTR("2"));
  CFDictionarySetValue(b, CFSTR("y"), CFSTR("2"));
  CFDictionarySetValue(b, CFSTR("x"), CFSTR("1"));
  EXPECT_TRUE(CFEqual(a, b));
  // Equal objects must have equal hashes, so the hash may not depend on insertion order either.
  EXPECT_EQ(CFHash(a), CFHash(b));
  CFDictionarySetValue(b, CFSTR("x"), CFSTR("other"));
  EXPECT_FALSE(CFEqual(a, b));
  CFDictionaryRemoveValue(b, CFSTR("x"));
  EXPECT_FALSE(CFEqual(a, b));
  CFRelease(a);
  CFRelease(b);
}

TEST(CFDictionary, AnApplierMayEmptyTheDictionary) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  int keys[5];
  // With NULL callbacks the addresses themselves are keys and values. The integers are never read,
  // so they need no initial values.
  for (int& k : keys) CFDictionarySetValue(d, &k, &k);
  int calls = 0;
  struct Ctx {
    CFMutableDictionaryRef d;
    int* calls;
  } ctx{d, &calls};
  // Each call removes the pair it was just given. All five must still be visited, so the walk may
  // not skip or repeat pairs as the dictionary shrinks.
  CFDictionaryApplyFunction(
      d,
      [](const void* key, const void* value, void* c) {
        auto* x = static_cast<Ctx*>(c);
        EXPECT_EQ(key, value);
        ++*x->calls;
        CFDictionaryRemoveValue(x->d, key);
      },
      &ctx);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(CFDictionaryGetCount(d), 0);
  CFRelease(d);
}

TEST(CFDictionary, DescriptionShowsNestedPairs) {
  CFMutableDictionaryRef inner = makeCFDictionary();
  CFNumberRef n = number(4);
  CFDictionarySetValue(inner, CFSTR("Copies"), n);
  CFMutableDictionaryRef outer = makeCFDictionary();
  CFDictionarySetValue(outer, CFSTR("Duplex"), kCFBooleanTrue);
  CFDictionarySetValue(outer, CFSTR("Job"), inner);
  // Pairs appear in insertion order, and the nested dictionary is indented four spaces deeper than
  // its parent.
  EXPECT_EQ(describe(outer), "{\n    Duplex = true;\n    Job = {\n        Copies = 4;\n    };\n}");
  CFDictionaryRemoveAllValues(outer);
  EXPECT_EQ(describe(outer), "{}");
  CFRelease(n);
  CFRelease(inner);
  CFRelease(outer);
}

TEST(CFDictionary, MutabilityIsToldForEveryWayADictionaryIsMade) {
  CFMutableDictionaryRef made = makeCFDictionary();
  CFDictionarySetValue(made, CFSTR("k"), kCFBooleanTrue);
  CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, made);
  // The source is the immutable copy, which shows that mutability comes from the function used and
  // not from the original.
  CFMutableDictionaryRef mutableCopy = CFDictionaryCreateMutableCopy(nullptr, 0, copy);
  EXPECT_TRUE(PlatformDictionaryIsMutable(made));
  EXPECT_FALSE(PlatformDictionaryIsMutable(copy));
  EXPECT_TRUE(PlatformDictionaryIsMutable(mutableCopy));
  EXPECT_FALSE(PlatformDictionaryIsMutable(CFSTR("not a dictionary")));
  EXPECT_FALSE(PlatformDictionaryIsMutable(nullptr));
  CFRelease(mutableCopy);
  CFRelease(copy);
  CFRelease(made);
}

}  // namespace
