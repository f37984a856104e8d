// Arrays: retain behaviour with the CF and NULL callbacks, refusal of bad
// indexes and of mutations that are not allowed, sorting with any
// comparator, searching, copying, equality and descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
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

// Orders by numeric value through CFNumberCompare and ignores the context argument, so callers
// here pass null as the context.
CFComparisonResult compareNumbers(const void* a, const void* b, void*) {
  return CFNumberCompare(static_cast<CFNumberRef>(a), static_cast<CFNumberRef>(b), nullptr);
}

// A mutable CF-object array holding the numbers 0 .. count-1 (owned by the
// array alone), released at the end of the test.
class NumberArray : public testing::Test {
 protected:
  // Overwrites the array pointer without releasing what it held, so a test that wants another size
  // must release the array first. Dropping the local reference after each append leaves the array
  // as sole owner, which is why tests can expect a retain count of 1 per value. The default
  // capacity of 0 sets no upper limit.
  void fill(CFIndex count, CFIndex capacity = 0) {
    array = CFArrayCreateMutable(nullptr, capacity, &kCFTypeArrayCallBacks);
    for (SInt32 i = 0; i < count; ++i) {
      CFNumberRef n = number(i);
      CFArrayAppendValue(array, n);
      CFRelease(n);
    }
  }
  void SetUp() override { fill(3); }
  // Releases whatever the pointer holds at the end, so a test that swaps the array must leave a
  // live array or null here.
  void TearDown() override {
    if (array) CFRelease(array);
  }
  std::vector<SInt32> contents() const {
    std::vector<SInt32> out;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) out.push_back(int32Of(CFArrayGetValueAtIndex(array, i)));
    return out;
  }

  CFMutableArrayRef array = nullptr;
};

// The expected counts are computed from heldByArray, so one test body serves both callback sets:
// each slot adds 1 with the CF callbacks and 0 with null ones.
struct RetainCase {
  const char* name;
  const CFArrayCallBacks* callbacks;
  CFIndex heldByArray;  // retains the array adds to each value
};

class ArrayRetain : public testing::TestWithParam<RetainCase> {};

TEST_P(ArrayRetain, ValuesAreRetainedWhileHeldAndReleasedWhenTheyLeave) {
  const RetainCase& c = GetParam();
  CFNumberRef n = number(7);
  CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, c.callbacks);
  CFArrayAppendValue(a, n);
  CFArrayInsertValueAtIndex(a, 0, n);
  // The leading 1 is the test's own reference. Two slots hold the same number, so the count is 3
  // with the CF callbacks and stays 1 with null ones.
  EXPECT_EQ(CFGetRetainCount(n), 1 + 2 * c.heldByArray);

  CFArrayRef copy = CFArrayCreateCopy(nullptr, a);
  // The copy takes over the source's callbacks and retains its own two values, making four held
  // slots: 5 with the CF callbacks, still 1 with null ones.
  EXPECT_EQ(CFGetRetainCount(n), 1 + 4 * c.heldByArray);
  CFRelease(copy);

  CFArrayRemoveValueAtIndex(a, 0);
  EXPECT_EQ(CFGetRetainCount(n), 1 + c.heldByArray);
  const void* values[] = {n, n, n};
  // One slot leaves and three arrive, so the array grows from one value to three and the count
  // goes from 1 + 1 to 1 + 3 with the CF callbacks.
  CFArrayReplaceValues(a, CFRangeMake(0, 1), values, 3);
  EXPECT_EQ(CFGetRetainCount(n), 1 + 3 * c.heldByArray);
  CFArrayRemoveAllValues(a);
  EXPECT_EQ(CFGetRetainCount(n), 1);

  // The array is released while it still holds a value, which checks that destruction gives back
  // references just as an explicit removal does.
  CFArrayAppendValue(a, n);
  CFRelease(a);
  EXPECT_EQ(CFGetRetainCount(n), 1);

  CFArrayRef fixed = CFArrayCreate(nullptr, values, 3, c.callbacks);
  EXPECT_EQ(CFGetRetainCount(n), 1 + 3 * c.heldByArray);
  CFRelease(fixed);
  EXPECT_EQ(CFGetRetainCount(n), 1);
  CFRelease(n);
}

INSTANTIATE_TEST_SUITE_P(CFArray, ArrayRetain,
                         testing::Values(RetainCase{"CFType", &kCFTypeArrayCallBacks, 1},
                                         RetainCase{"NULL", nullptr, 0}),
                         [](const testing::TestParamInfo<RetainCase>& info) { return info.param.name; });

// Behaves like the CF callbacks for descriptions and equality, but retain and release go through
// the logging helpers so that a test can check their order.
const CFArrayCallBacks kLoggingCallBacks = {0, loggingRetain, loggingRelease, CFCopyDescription, CFEqual};

TEST(CFArray, SettingAValueOverItselfRetainsBeforeReleasing) {
  CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kLoggingCallBacks);
  CFNumberRef n = number(5);
  CFArrayAppendValue(a, n);
  CFRelease(n);  // the array holds the only reference now
  // Drops the entry made by the append, so the log holds only what the next call does.
  retainLog().clear();
  // The incoming and outgoing values are the same object, and the array has its only reference.
  // Releasing first would destroy the number before it could be retained again, so the log must
  // show the retain before the release.
  CFArraySetValueAtIndex(a, 0, CFArrayGetValueAtIndex(a, 0));
  EXPECT_EQ(retainLog(), (std::vector<std::string>{"retain 5", "release 5"}));
  EXPECT_EQ(CFGetRetainCount(CFArrayGetValueAtIndex(a, 0)), 1);
  EXPECT_EQ(int32Of(CFArrayGetValueAtIndex(a, 0)), 5);

  const void* same = CFArrayGetValueAtIndex(a, 0);
  retainLog().clear();
  // Replacing a range is a separate call with the same hazard, so it must keep the same order when
  // the new value is already in the slot.
  CFArrayReplaceValues(a, CFRangeMake(0, 1), &same, 1);
  EXPECT_EQ(retainLog(), (std::vector<std::string>{"retain 5", "release 5"}));
  EXPECT_EQ(int32Of(CFArrayGetValueAtIndex(a, 0)), 5);
  CFRelease(a);
}

TEST(CFArray, NullCallbacksUsePointerIdentity) {
  // Both integers hold 1, so a comparison by content would count three matches. Comparing
  // addresses finds x twice and y once, at index 1.
  int x = 1, y = 1;
  const void* values[] = {&x, &y, &x};
  CFArrayRef a = CFArrayCreate(nullptr, values, 3, nullptr);
  EXPECT_EQ(CFArrayGetCountOfValue(a, CFRangeMake(0, 3), &x), 2);
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 3), &y), 1);
  CFArrayRef b = CFArrayCreateCopy(nullptr, a);
  EXPECT_TRUE(CFEqual(a, b));
  CFRelease(a);
  CFRelease(b);
}

TEST_F(NumberArray, EqualValuesAreFoundByTheEqualCallback) {
  CFNumberRef one = number(1);
  CFArrayAppendValue(array, one);  // 0 1 2 1
  CFRelease(one);
  double d = 1.0;
  // A floating-point 1.0 is a different object from the integers in the array, so a match can come
  // only from the equality callback and not from pointer identity.
  CFNumberRef oneDouble = CFNumberCreate(nullptr, kCFNumberFloat64Type, &d);
  CFRange all = CFRangeMake(0, 4);
  EXPECT_TRUE(CFArrayContainsValue(array, all, oneDouble));
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, all, oneDouble), 1);
  EXPECT_EQ(CFArrayGetLastIndexOfValue(array, all, oneDouble), 3);
  EXPECT_EQ(CFArrayGetCountOfValue(array, all, oneDouble), 2);
  // Index 2 holds 2, so nothing matches within this one-element range. The next search stops
  // before index 3 and so reports the earlier 1. Results are positions in the whole array, not
  // offsets into the range.
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(2, 1), oneDouble), kCFNotFound);
  EXPECT_EQ(CFArrayGetLastIndexOfValue(array, CFRangeMake(0, 3), oneDouble), 1);
  EXPECT_FALSE(CFArrayContainsValue(array, CFRangeMake(2, 0), oneDouble));
  CFRelease(oneDouble);
}

TEST_F(NumberArray, EditingCallsPlaceValuesWhereAsked) {
  CFNumberRef n9 = number(9), n8 = number(8);
  CFArrayInsertValueAtIndex(array, 0, n9);  // 9 0 1 2
  CFArrayInsertValueAtIndex(array, 4, n8);  // 9 0 1 2 8
  EXPECT_EQ(contents(), (std::vector<SInt32>{9, 0, 1, 2, 8}));
  CFArraySetValueAtIndex(array, 5, n9);  // at the count: appends
  CFArraySetValueAtIndex(array, 1, n8);
  EXPECT_EQ(contents(), (std::vector<SInt32>{9, 8, 1, 2, 8, 9}));
  // Swapping ends 0 and 3 gives 2 8 1 9 8 9, and removing index 5 then drops the last 9.
  CFArrayExchangeValuesAtIndices(array, 0, 3);
  CFArrayRemoveValueAtIndex(array, 5);
  EXPECT_EQ(contents(), (std::vector<SInt32>{2, 8, 1, 9, 8}));
  const void* two[] = {n9, n9};
  // Three slots (8 1 9) give way to two values, so the tail moves down by one: 2 9 9 8.
  CFArrayReplaceValues(array, CFRangeMake(1, 3), two, 2);
  EXPECT_EQ(contents(), (std::vector<SInt32>{2, 9, 9, 8}));
  // With a new count of 0 no values are read, so a null pointer is accepted and the call simply
  // deletes the range.
  CFArrayReplaceValues(array, CFRangeMake(0, 2), nullptr, 0);
  EXPECT_EQ(contents(), (std::vector<SInt32>{9, 8}));
  CFRelease(n9);
  CFRelease(n8);
}

TEST_F(NumberArray, AppendingAnArrayToItselfDoublesIt) {
  // Source and destination are the same array, so growing its storage must not disturb the values
  // still to be copied.
  CFArrayAppendArray(array, array, CFRangeMake(0, 3));
  EXPECT_EQ(contents(), (std::vector<SInt32>{0, 1, 2, 0, 1, 2}));
  CFArrayAppendArray(array, array, CFRangeMake(4, 2));
  EXPECT_EQ(contents(), (std::vector<SInt32>{0, 1, 2, 0, 1, 2, 1, 2}));
  // The second append copied indexes 4 and 5, so the number 1 now sits at indexes 1, 4 and 6 and
  // is retained once for each.
  EXPECT_EQ(CFGetRetainCount(CFArrayGetValueAtIndex(array, 1)), 3);
}

TEST_F(NumberArray, GetValuesAndApplyFunctionWalkTheRangeInOrder) {
  const void* out[3] = {nullptr, nullptr, nullptr};
  // Output starts at out[0] whatever the range's location, and only as many entries as the range
  // is long are written, so out[2] keeps its null.
  CFArrayGetValues(array, CFRangeMake(1, 2), out);
  EXPECT_EQ(int32Of(out[0]), 1);
  EXPECT_EQ(int32Of(out[1]), 2);
  EXPECT_EQ(out[2], nullptr);

  std::vector<SInt32> seen;
  // The applier is a plain function pointer and its lambda cannot capture, so the vector travels
  // through the context argument.
  CFArrayApplyFunction(
      array, CFRangeMake(0, 3), [](const void* v, void* ctx) { static_cast<std::vector<SInt32>*>(ctx)->push_back(int32Of(v)); },
      &seen);
  EXPECT_EQ(seen, (std::vector<SInt32>{0, 1, 2}));
}

TEST_F(NumberArray, AnApplierThatEmptiesTheArrayStopsTheWalkSafely) {
  int calls = 0;
  struct Ctx {
    CFMutableArrayRef array;
    int* calls;
  } ctx{array, &calls};
  // The first call empties the array, so indexes 1 and 2 of the requested range no longer exist.
  // The walk has to notice the change between calls and stop after one.
  CFArrayApplyFunction(
      array, CFRangeMake(0, 3),
      [](const void*, void* c) {
        auto* x = static_cast<Ctx*>(c);
        ++*x->calls;
        CFArrayRemoveAllValues(x->array);
      },
      &ctx);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(CFArrayGetCount(array), 0);
}

// Every call that names a place outside the array is refused, leaving the
// array as it was and saying so on standard error.
struct RefusalCase {
  // Searched for in the error output, so it must be the name of the called function as the message
  // prints it. Several cases may share a name.
  const char* name;
  std::function<void(CFMutableArrayRef)> call;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ArrayRefusal : public NumberArray, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ArrayRefusal, LeavesTheArrayUnchanged) {
  testing::internal::CaptureStderr();
  GetParam().call(array);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(GetParam().name), std::string::npos) << err;
  EXPECT_EQ(contents(), (std::vector<SInt32>{0, 1, 2}));
  // A count of 1 for each value shows that the refused call left no stray retain or release
  // behind.
  for (CFIndex i = 0; i < 3; ++i) EXPECT_EQ(CFGetRetainCount(CFArrayGetValueAtIndex(array, i)), 1);
}

// One number is created on first use and kept for the whole run, so the cases below can pass it
// inline with nothing to release.
CFNumberRef seven() {
  static CFNumberRef n = number(7);
  return n;
}

// The array holds three values, so reading, removing and exchanging must fail at index 3.
// Inserting and setting accept 3, the count, as an append, so their cases use 4. Ranges fail by
// their end: location 2 with length 2 reaches 4.
const RefusalCase kOutOfRange[] = {
    {"CFArrayGetValueAtIndex", [](CFMutableArrayRef a) { EXPECT_EQ(CFArrayGetValueAtIndex(a, 3), nullptr); }},
    {"CFArrayGetValueAtIndex", [](CFMutableArrayRef a) { EXPECT_EQ(CFArrayGetValueAtIndex(a, -1), nullptr); }},
    {"CFArrayInsertValueAtIndex", [](CFMutableArrayRef a) { CFArrayInsertValueAtIndex(a, 4, seven()); }},
    {"CFArraySetValueAtIndex", [](CFMutableArrayRef a) { CFArraySetValueAtIndex(a, 4, seven()); }},
    {"CFArraySetValueAtIndex", [](CFMutableArrayRef a) { CFArraySetValueAtIndex(a, -1, seven()); }},
    {"CFArrayRemoveValueAtIndex", [](CFMutableArrayRef a) { CFArrayRemoveValueAtIndex(a, 3); }},
    {"CFArrayExchangeValuesAtIndices", [](CFMutableArrayRef a) { CFArrayExchangeValuesAtIndices(a, 0, 3); }},
    {"CFArrayReplaceValues",
     [](CFMutableArrayRef a) {
       const void* v = seven();
       CFArrayReplaceValues(a, CFRangeMake(2, 2), &v, 1);
     }},
    {"CFArrayReplaceValues",
     [](CFMutableArrayRef a) {
       const void* v = seven();
       // Adding this location and length would overflow a 32-bit index, so a bounds check on the
       // plain sum could wrap to a negative end and accept the range.
       CFArrayReplaceValues(a, CFRangeMake(INT32_MAX, 2), &v, 1);
     }},
    {"CFArrayGetValues",
     [](CFMutableArrayRef a) {
       const void* out[4] = {};
       CFArrayGetValues(a, CFRangeMake(1, 3), out);
       // A range that runs past the end is refused whole; the two values that do exist at indexes
       // 1 and 2 are not copied.
       EXPECT_EQ(out[0], nullptr);
     }},
    {"CFArrayAppendArray", [](CFMutableArrayRef a) { CFArrayAppendArray(a, a, CFRangeMake(2, 2)); }},
    {"CFArraySortValues", [](CFMutableArrayRef a) { CFArraySortValues(a, CFRangeMake(-1, 2), compareNumbers, nullptr); }},
    {"CFArrayGetFirstIndexOfValue",
     [](CFMutableArrayRef a) { EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 4), seven()), kCFNotFound); }},
    {"CFArrayApplyFunction",
     [](CFMutableArrayRef a) {
       // The applier fails the test if it runs at all, so the range must be rejected before the
       // walk begins, not cut down to the three existing values.
       CFArrayApplyFunction(a, CFRangeMake(0, 5), [](const void*, void*) { ADD_FAILURE() << "applied"; }, nullptr);
     }},
    {"CFArrayAppendValue", [](CFMutableArrayRef a) { CFArrayAppendValue(a, nullptr); }},  // not an object
};

INSTANTIATE_TEST_SUITE_P(OutOfRange, ArrayRefusal, testing::ValuesIn(kOutOfRange));

TEST(CFArray, AnImmutableArrayRefusesEveryChange) {
  CFNumberRef n = number(1);
  const void* values[] = {n};
  CFArrayRef fixed = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
  // The cast changes only the compile-time type; the object stays immutable, and refusal has to
  // come from a check at run time. The indexes and ranges used below are valid for one element, so
  // bounds checks are not what rejects them.
  auto m = const_cast<CFMutableArrayRef>(fixed);
  testing::internal::CaptureStderr();
  CFArrayAppendValue(m, n);
  CFArrayInsertValueAtIndex(m, 0, n);
  CFArraySetValueAtIndex(m, 0, n);
  CFArrayRemoveValueAtIndex(m, 0);
  CFArrayRemoveAllValues(m);
  CFArrayReplaceValues(m, CFRangeMake(0, 1), nullptr, 0);
  CFArrayAppendArray(m, fixed, CFRangeMake(0, 1));
  CFArraySortValues(m, CFRangeMake(0, 1), compareNumbers, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("immutable"), std::string::npos);
  EXPECT_EQ(CFArrayGetCount(fixed), 1);
  // One reference belongs to the test and one to the array's single slot.
  EXPECT_EQ(CFGetRetainCount(n), 2);
  CFRelease(fixed);
  EXPECT_EQ(CFGetRetainCount(n), 1);
  CFRelease(n);
}

TEST_F(NumberArray, ACapacityIsNeverExceeded) {
  // The array from SetUp must go before fill replaces the pointer. The new one holds two values
  // with room for three, so just one append fits.
  CFRelease(array);
  fill(2, 3);
  CFNumberRef n = number(9);
  CFArrayAppendValue(array, n);
  testing::internal::CaptureStderr();
  CFArrayAppendValue(array, n);
  CFArrayInsertValueAtIndex(array, 0, n);
  const void* two[] = {n, n};
  // Swapping one value for two would make four, over the limit of three, so the call must be
  // refused without removing the old value.
  CFArrayReplaceValues(array, CFRangeMake(0, 1), two, 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("capacity"), std::string::npos);
  EXPECT_EQ(contents(), (std::vector<SInt32>{0, 1, 9}));
  CFArrayReplaceValues(array, CFRangeMake(0, 2), two, 2);  // same count: allowed
  EXPECT_EQ(contents(), (std::vector<SInt32>{9, 9, 9}));
  EXPECT_EQ(CFGetRetainCount(n), 4);

  testing::internal::CaptureStderr();
  // The array holds three values, so a copy limited to two cannot be made and null comes back
  // instead of a shortened copy.
  EXPECT_EQ(CFArrayCreateMutableCopy(nullptr, 2, array), nullptr);
  EXPECT_EQ(CFArrayCreateMutable(nullptr, -1, &kCFTypeArrayCallBacks), nullptr);
  testing::internal::GetCapturedStderr();
  CFRelease(n);
}

TEST_F(NumberArray, CopiesAreEqualAndIndependent) {
  CFArrayRef copy = CFArrayCreateCopy(nullptr, array);
  CFMutableArrayRef mutableCopy = CFArrayCreateMutableCopy(nullptr, 0, array);
  EXPECT_TRUE(CFEqual(copy, array));
  EXPECT_TRUE(CFEqual(mutableCopy, array));
  // Equal objects must have equal hashes, so this is checked while the contents still match,
  // before the exchange below.
  EXPECT_EQ(CFHash(copy), CFHash(array));
  CFArrayExchangeValuesAtIndices(array, 0, 2);
  EXPECT_FALSE(CFEqual(copy, array));
  CFArrayAppendValue(mutableCopy, CFArrayGetValueAtIndex(array, 0));
  EXPECT_EQ(CFArrayGetCount(copy), 3);
  EXPECT_EQ(CFArrayGetCount(mutableCopy), 4);
  testing::internal::CaptureStderr();
  // The copy is immutable even though its source is mutable.
  CFArrayAppendValue(const_cast<CFMutableArrayRef>(copy), CFArrayGetValueAtIndex(array, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("immutable"), std::string::npos);
  CFRelease(copy);
  CFRelease(mutableCopy);
}

TEST(CFArray, EqualityComparesContentsInOrder) {
  CFNumberRef a = number(1), b = number(2);
  double d = 1.0;
  CFNumberRef a2 = CFNumberCreate(nullptr, kCFNumberFloat64Type, &d);
  const void* ab[] = {a, b};
  const void* a2b[] = {a2, b};
  const void* ba[] = {b, a};
  CFArrayRef x = CFArrayCreate(nullptr, ab, 2, &kCFTypeArrayCallBacks);
  CFArrayRef y = CFArrayCreate(nullptr, a2b, 2, &kCFTypeArrayCallBacks);
  CFArrayRef z = CFArrayCreate(nullptr, ba, 2, &kCFTypeArrayCallBacks);
  CFArrayRef shorter = CFArrayCreate(nullptr, ab, 1, &kCFTypeArrayCallBacks);
  // The first elements are an integer 1 and a floating-point 1.0, distinct objects that compare
  // equal, so the arrays are equal element by element.
  EXPECT_TRUE(CFEqual(x, y));
  EXPECT_FALSE(CFEqual(x, z));
  EXPECT_FALSE(CFEqual(x, shorter));
  for (CFTypeRef o : {(CFTypeRef)x, (CFTypeRef)y, (CFTypeRef)z, (CFTypeRef)shorter, (CFTypeRef)a, (CFTypeRef)b,
                      (CFTypeRef)a2})
    CFRelease(o);
}

TEST(CFArray, DescriptionNestsContainedCollections) {
  CFNumberRef one = number(1), two = number(2);
  const void* inner[] = {two};
  CFArrayRef innerArray = CFArrayCreate(nullptr, inner, 1, &kCFTypeArrayCallBacks);
  const void* outer[] = {one, innerArray};
  CFArrayRef outerArray = CFArrayCreate(nullptr, outer, 2, &kCFTypeArrayCallBacks);
  // Each nesting level adds four spaces, so the inner array's brackets sit at four and its value
  // at eight.
  EXPECT_EQ(describe(outerArray), "(\n    1,\n    (\n        2\n    )\n)");
  CFArrayRef empty = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  EXPECT_EQ(describe(empty), "()");
  for (CFTypeRef o : {(CFTypeRef)one, (CFTypeRef)two, (CFTypeRef)innerArray, (CFTypeRef)outerArray, (CFTypeRef)empty})
    CFRelease(o);
}

TEST(CFArray, CreateRefusesMissingValues) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFArrayCreate(nullptr, nullptr, 2, &kCFTypeArrayCallBacks), nullptr);
  const void* withNull[] = {nullptr};
  EXPECT_EQ(CFArrayCreate(nullptr, withNull, 1, &kCFTypeArrayCallBacks), nullptr);
  // Null callbacks allow a null value, so the negative count is the reason for refusal here.
  EXPECT_EQ(CFArrayCreate(nullptr, withNull, -1, nullptr), nullptr);
  EXPECT_EQ(CFArrayGetCount(nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CFArrayCreate"), std::string::npos);
  CFArrayRef nulls = CFArrayCreate(nullptr, withNull, 1, nullptr);  // NULL is a value without callbacks
  EXPECT_EQ(CFArrayGetCount(nulls), 1);
  CFRelease(nulls);
}

// Sorting.

TEST_F(NumberArray, SortOrdersTheRangeOnlyAndIsStable) {
  CFRelease(array);
  array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  // Values 10*key + tag: the comparator sees only the key (tens).
  for (SInt32 v : {99, 31, 20, 11, 32, 21, 10, 33, 0}) {
    CFNumberRef n = number(v);
    CFArrayAppendValue(array, n);
    CFRelease(n);
  }
  auto byTens = [](const void* a, const void* b, void*) {
    SInt32 x = int32Of(a) / 10, y = int32Of(b) / 10;
    return x < y ? kCFCompareLessThan : (x > y ? kCFCompareGreaterThan : kCFCompareEqualTo);
  };
  // Covers indexes 1 to 7, so 99 and 0 stay at the ends although a full sort would move them.
  // Within a key the input order survives: 11 came before 10 and stays there, whereas sorting by
  // value would reverse them.
  CFArraySortValues(array, CFRangeMake(1, 7), byTens, nullptr);
  EXPECT_EQ(contents(), (std::vector<SInt32>{99, 11, 10, 20, 21, 31, 32, 33, 0}));
}

TEST_F(NumberArray, SortWithAnInconsistentComparatorKeepsEveryValueOnce) {
  CFRelease(array);
  fill(200);
  // The fixed seed makes the sequence of answers the same for a given sequence of calls.
  unsigned state = 12345;
  // Answers at random: no strict weak ordering at all.
  auto random = [](const void*, const void*, void* ctx) {
    unsigned& s = *static_cast<unsigned*>(ctx);
    s = s * 1103515245u + 12345u;
    // The remainder is 0, 1 or 2, so subtracting 1 gives less than, equal or greater than.
    return static_cast<CFComparisonResult>(static_cast<int>((s >> 16) % 3) - 1);
  };
  CFArraySortValues(array, CFRangeMake(0, 200), random, &state);
  // Always "less": claims every value is below every other.
  CFArraySortValues(array, CFRangeMake(0, 200), [](const void*, const void*, void*) { return kCFCompareLessThan; },
                    nullptr);
  std::vector<SInt32> got = contents();
  ASSERT_EQ(got.size(), 200u);
  // The resulting order is unspecified, so the integers are sorted separately and compared with 0
  // to 199, which exposes a lost or duplicated value.
  std::sort(got.begin(), got.end());
  for (SInt32 i = 0; i < 200; ++i) EXPECT_EQ(got[i], i);
  for (CFIndex i = 0; i < 200; ++i) EXPECT_EQ(CFGetRetainCount(CFArrayGetValueAtIndex(array, i)), 1);
}

TEST_F(NumberArray, BinarySearchFindsTheValueOrItsInsertionPoint) {
  CFRelease(array);
  array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (SInt32 v : {10, 20, 30, 40}) {
    CFNumberRef n = number(v);
    CFArrayAppendValue(array, n);
    CFRelease(n);
  }
  // Expected results are indexes into the whole array. A missing value yields its insertion point:
  // 25 falls between 20 and 30, giving 2. Searching only 20 and 30 for 35 gives 3, one past the
  // range, and 10 sought from index 1 gives the range's start. An empty range also gives its
  // start.
  struct {
    SInt32 sought;
    CFRange range;
    CFIndex expected;
  } cases[] = {
      {20, {0, 4}, 1}, {5, {0, 4}, 0}, {25, {0, 4}, 2}, {45, {0, 4}, 4}, {40, {0, 4}, 3},
      {10, {1, 3}, 1}, {35, {1, 2}, 3}, {20, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    CFNumberRef n = number(c.sought);
    EXPECT_EQ(CFArrayBSearchValues(array, c.range, n, compareNumbers, nullptr), c.expected) << c.sought;
    CFRelease(n);
  }
}

}  // namespace
