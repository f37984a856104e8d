// Numbers and booleans: exact conversions between every type, ordering
// across integers and floating point values, equality and hashing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/cf.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// What every CFNumberType is in C: its size and whether it is floating point.
struct TypeInfo {
  CFNumberType type;
  size_t size;
  bool isFloat;
};
// CFIndex is a four-byte integer on this platform, while long and NSInteger follow sizeof(long).
// Those two rows therefore use the 32-bit or the 64-bit expectation depending on the platform,
// without a change to the table.
const TypeInfo kTypes[] = {
    {kCFNumberSInt8Type, 1, false},  {kCFNumberSInt16Type, 2, false},         {kCFNumberSInt32Type, 4, false},
    {kCFNumberSInt64Type, 8, false}, {kCFNumberFloat32Type, 4, true},         {kCFNumberFloat64Type, 8, true},
    {kCFNumberCharType, 1, false},   {kCFNumberShortType, 2, false},          {kCFNumberIntType, 4, false},
    {kCFNumberLongType, sizeof(long), false}, {kCFNumberLongLongType, 8, false}, {kCFNumberFloatType, 4, true},
    {kCFNumberDoubleType, 8, true},  {kCFNumberCFIndexType, 4, false},        {kCFNumberNSIntegerType, sizeof(long), false},
    {kCFNumberCGFloatType, 8, true},
};

// The result a conversion must give: whether it is exact and the value
// written (an integer for integer targets, a double for floating ones).
struct Expect {
  // Compared with the return value of CFNumberGetValue. An inexact conversion still writes a
  // value, so the fields below are checked when this is false too.
  bool exact;
  int64_t integer;
  double real;
};

// The expectations per target width: 8, 16, 32, 64-bit integers, Float32,
// Float64.
struct ConversionCase {
  // Becomes the suffix of the test name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  CFNumberType sourceType;
  int64_t sourceInteger;  // for an integer source type
  double sourceReal;      // for a floating point source type
  // The order is a contract with targetSlot, which turns a target type into an index here.
  Expect byTarget[6];
};

// The low 32 bits are zero, so each narrower integer target receives 0 and reports an inexact
// result.
constexpr int64_t kTwo40 = int64_t{1} << 40;
// The smallest positive integer a double cannot hold. Rounding to even gives 2^53, which the
// conversion table expects together with an inexact result.
constexpr int64_t kTwo53Plus1 = (int64_t{1} << 53) + 1;

// Integer sources that do not fit keep their low bits: 255 is 0xFF, which reads as -1 in 8 bits.
// Floating point sources lose their fraction toward zero, then saturate: 1e300 becomes 127 in 8
// bits and infinity in Float32. NaN becomes 0 in an integer target, reported as inexact, but is an
// exact value for both floating point widths.
const ConversionCase kConversions[] = {
    {"ThreePointFive", kCFNumberFloat64Type, 0, 3.5,
     {{false, 3, 0}, {false, 3, 0}, {false, 3, 0}, {false, 3, 0}, {true, 0, 3.5}, {true, 0, 3.5}}},
    {"MinusThreePointFiveTruncatesTowardZero", kCFNumberDoubleType, 0, -3.5,
     {{false, -3, 0}, {false, -3, 0}, {false, -3, 0}, {false, -3, 0}, {true, 0, -3.5}, {true, 0, -3.5}}},
    {"ThreePointZero", kCFNumberFloat64Type, 0, 3.0,
     {{true, 3, 0}, {true, 3, 0}, {true, 3, 0}, {true, 3, 0}, {true, 0, 3.0}, {true, 0, 3.0}}},
    {"TwoToThe40", kCFNumberSInt64Type, kTwo40, 0,
     {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {true, kTwo40, 0}, {true, 0, 0x1p40}, {true, 0, 0x1p40}}},
    {"UnsetValueAsCFIndex", kCFNumberCFIndexType, INT32_MIN, 0,
     {{false, 0, 0}, {false, 0, 0}, {true, INT32_MIN, 0}, {true, INT32_MIN, 0}, {true, 0, -0x1p31},
      {true, 0, -0x1p31}}},
    {"TwoToThe31AsSInt64", kCFNumberSInt64Type, int64_t{0x80000000}, 0,
     {{false, 0, 0}, {false, 0, 0}, {false, INT32_MIN, 0}, {true, 0x80000000, 0}, {true, 0, 0x1p31},
      {true, 0, 0x1p31}}},
    {"MinusOne", kCFNumberSInt32Type, -1, 0,
     {{true, -1, 0}, {true, -1, 0}, {true, -1, 0}, {true, -1, 0}, {true, 0, -1.0}, {true, 0, -1.0}}},
    {"TwoFiftyFive", kCFNumberSInt16Type, 255, 0,
     {{false, -1, 0}, {true, 255, 0}, {true, 255, 0}, {true, 255, 0}, {true, 0, 255.0}, {true, 0, 255.0}}},
    {"OneE300Saturates", kCFNumberFloat64Type, 0, 1e300,
     {{false, INT8_MAX, 0}, {false, INT16_MAX, 0}, {false, INT32_MAX, 0}, {false, INT64_MAX, 0}, {false, 0, kInf},
      {true, 0, 1e300}}},
    {"MinusOneE300Saturates", kCFNumberFloat64Type, 0, -1e300,
     {{false, INT8_MIN, 0}, {false, INT16_MIN, 0}, {false, INT32_MIN, 0}, {false, INT64_MIN, 0}, {false, 0, -kInf},
      {true, 0, -1e300}}},
    {"NaN", kCFNumberFloat64Type, 0, kNaN,
     {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {true, 0, kNaN}, {true, 0, kNaN}}},
    {"TwoToThe53PlusOne", kCFNumberSInt64Type, kTwo53Plus1, 0,
     {{false, 1, 0}, {false, 1, 0}, {false, 1, 0}, {true, kTwo53Plus1, 0}, {false, 0, 0x1p53}, {false, 0, 0x1p53}}},
    {"Int64MaxIsNotADouble", kCFNumberSInt64Type, INT64_MAX, 0,
     {{false, -1, 0}, {false, -1, 0}, {false, -1, 0}, {true, INT64_MAX, 0}, {false, 0, 0x1p63}, {false, 0, 0x1p63}}},
    {"TenthAsFloat32", kCFNumberFloat32Type, 0, static_cast<double>(0.1f),
     {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {true, 0, static_cast<double>(0.1f)},
      {true, 0, static_cast<double>(0.1f)}}},
    {"TenthAsFloat64IsNotAFloat32", kCFNumberFloat64Type, 0, 0.1,
     {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, static_cast<double>(0.1f)},
      {true, 0, 0.1}}},
};

// Folds the sixteen types into the six columns of byTarget by size and kind. For example
// kCFNumberShortType (2, integer) gives 1, and kCFNumberCGFloatType (8, floating) gives 5.
int targetSlot(const TypeInfo& t) {
  if (t.isFloat) return t.size == 4 ? 4 : 5;
  return t.size == 1 ? 0 : t.size == 2 ? 1 : t.size == 4 ? 2 : 3;
}

// Stores the value at the width of its type and creates a number the caller must release. The type
// selects which argument counts: integer types with a case of their own take integer, Float32
// takes real. Types without a case store real as a double and ignore integer.
CFNumberRef makeNumber(CFNumberType type, int64_t integer, double real) {
  unsigned char buf[8];
  switch (type) {
    // Copying from a variable of the right width puts the value's bytes at the start of buf on
    // either byte order. Copying the leading bytes of the 64-bit argument would work on
    // little-endian machines only.
    case kCFNumberSInt16Type: { int16_t v = static_cast<int16_t>(integer); std::memcpy(buf, &v, sizeof v); break; }
    case kCFNumberSInt32Type:
    case kCFNumberCFIndexType: { int32_t v = static_cast<int32_t>(integer); std::memcpy(buf, &v, sizeof v); break; }
    case kCFNumberSInt64Type: std::memcpy(buf, &integer, sizeof integer); break;
    // Narrowing happens here, so a Float32 row given 0.1 really holds 0.1f, which is slightly
    // above the double 0.1. The compare table depends on that difference.
    case kCFNumberFloat32Type: { float v = static_cast<float>(real); std::memcpy(buf, &v, sizeof v); break; }
    default: std::memcpy(buf, &real, sizeof real); break;
  }
  return CFNumberCreate(nullptr, type, buf);
}

CFNumberRef makeInt(int64_t v) { return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v); }
CFNumberRef makeDouble(double v) { return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v); }

class Conversion : public testing::TestWithParam<ConversionCase> {};

// Runs one source value against each entry of kTypes, so aliases such as Int and SInt32 are held
// to the same expectation. The return value, the written value and the bytes after it are all
// checked.
TEST_P(Conversion, EveryTargetTypeGetsTheExactnessAndValueOfItsWidth) {
  const ConversionCase& c = GetParam();
  CFNumberRef n = makeNumber(c.sourceType, c.sourceInteger, c.sourceReal);
  ASSERT_NE(n, nullptr);
  for (const TypeInfo& t : kTypes) {
    SCOPED_TRACE("target type " + std::to_string(t.type));
    const Expect& e = c.byTarget[targetSlot(t)];
    unsigned char buf[16];
    // The pattern marks bytes the conversion has not touched. A two-byte target must leave bytes 2
    // to 15 at 0xAA, and a call that wrote nothing would show up as a wrong value.
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_EQ(CFNumberGetValue(n, t.type, buf), e.exact);
    for (size_t i = t.size; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xAA) << "wrote past the value at byte " << i;
    if (t.isFloat) {
      double got = 0;
      if (t.size == 4) {
        // Float32 is read as a float and then widened. Widening is exact, so comparing as doubles
        // hides no difference.
        float f;
        std::memcpy(&f, buf, 4);
        got = f;
      } else {
        std::memcpy(&got, buf, 8);
      }
      // NaN never compares equal to itself, so an equality check would fail even for the right
      // result.
      if (std::isnan(e.real))
        EXPECT_TRUE(std::isnan(got));
      else
        EXPECT_EQ(got, e.real);
    } else {
      int64_t got = 0;
      // Each case reads through a signed variable of the target width, so the sign extends into
      // got. The byte 0xFF becomes -1, as the TwoFiftyFive row expects.
      switch (t.size) {
        case 1: { int8_t v; std::memcpy(&v, buf, 1); got = v; break; }
        case 2: { int16_t v; std::memcpy(&v, buf, 2); got = v; break; }
        case 4: { int32_t v; std::memcpy(&v, buf, 4); got = v; break; }
        default: std::memcpy(&got, buf, 8); break;
      }
      EXPECT_EQ(got, e.integer);
    }
  }
  CFRelease(n);
}

INSTANTIATE_TEST_SUITE_P(CFNumber, Conversion, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

struct StoredTypeCase {
  CFNumberType created;
  CFNumberType stored;
  CFIndex byteSize;
};

// Aliases collapse to a fixed-width type when the number is created, so CFNumberGetType may answer
// a different constant than the one passed in.
TEST(CFNumber, KeepsTheCanonicalStoredTypeOfWhatItWasCreatedWith) {
  const StoredTypeCase cases[] = {
      {kCFNumberCharType, kCFNumberSInt8Type, 1},       {kCFNumberShortType, kCFNumberSInt16Type, 2},
      {kCFNumberIntType, kCFNumberSInt32Type, 4},       {kCFNumberCFIndexType, kCFNumberSInt32Type, 4},
      {kCFNumberLongLongType, kCFNumberSInt64Type, 8},  {kCFNumberFloatType, kCFNumberFloat32Type, 4},
      {kCFNumberDoubleType, kCFNumberFloat64Type, 8},   {kCFNumberCGFloatType, kCFNumberFloat64Type, 8},
      {kCFNumberSInt8Type, kCFNumberSInt8Type, 1},      {kCFNumberFloat32Type, kCFNumberFloat32Type, 4},
      {kCFNumberLongType, sizeof(long) == 8 ? kCFNumberSInt64Type : kCFNumberSInt32Type,
       static_cast<CFIndex>(sizeof(long))},
  };
  for (const StoredTypeCase& c : cases) {
    SCOPED_TRACE("created as " + std::to_string(c.created));
    // Eight bytes cover the widest type in the table, and zero bits are a valid value for integers
    // and floating point alike.
    unsigned char zero[8] = {};
    CFNumberRef n = CFNumberCreate(nullptr, c.created, zero);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(CFNumberGetType(n), c.stored);
    EXPECT_EQ(CFNumberGetByteSize(n), c.byteSize);
    EXPECT_EQ(CFNumberIsFloatType(n), c.stored == kCFNumberFloat32Type || c.stored == kCFNumberFloat64Type);
    EXPECT_EQ(CFGetTypeID(n), CFNumberGetTypeID());
    CFRelease(n);
  }
}

TEST(CFNumber, CreateReadsOnlyTheBytesOfItsType) {
  // A SInt8 next to unrelated bytes: only the first is the value.
  unsigned char bytes[8] = {0xFE, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F};
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt8Type, bytes);
  SInt32 v = 0;
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &v));
  // The first byte, 0xFE, is -2 as a signed 8-bit value. Reading four bytes on a little-endian
  // machine would give 0x7F7F7FFE instead.
  EXPECT_EQ(v, -2);
  CFRelease(n);
}

// Refusals answer null or false and write a message to standard error that names the function
// called. The output variable must keep its 7 throughout.
TEST(CFNumber, UnknownTypesAndMissingPointersAreRefused) {
  SInt32 v = 7;
  // Capturing must end with GetCapturedStderr before another capture can start, so the calls
  // expected to complain all sit between the two.
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFNumberCreate(nullptr, 0, &v), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberMaxType + 1, &v), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberSInt32Type, nullptr), nullptr);
  CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
  EXPECT_FALSE(CFNumberGetValue(n, 17, &v));
  EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, nullptr));
  EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberSInt32Type, &v));
  // A live object of another type reaches the type check, which null alone would not exercise.
  EXPECT_FALSE(CFNumberGetValue(reinterpret_cast<CFNumberRef>(kCFBooleanTrue), kCFNumberSInt32Type, &v));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CFNumberCreate"), std::string::npos);
  EXPECT_NE(err.find("CFNumberGetValue"), std::string::npos);
  EXPECT_EQ(v, 7);
  CFRelease(n);
}

// For each side the integer field counts when the type is an integer and the real field when it is
// floating point; the other is left at 0.
struct CompareCase {
  const char* name;
  CFNumberType typeA;
  int64_t intA;
  double realA;
  CFNumberType typeB;
  int64_t intB;
  double realB;
  CFComparisonResult expected;
};

// The rows pin down a total order. NaN comes after infinity and after INT64_MAX, and equals
// another NaN of either width. Mixed pairs must not be compared by converting the integer to
// double: 2^53 + 1 would round to 2^53, and INT64_MAX to 2^63, and both pairs would wrongly come
// out equal.
const CompareCase kCompares[] = {
    {"IntegerEqualsIntegralDouble", kCFNumberSInt32Type, 3, 0, kCFNumberFloat64Type, 0, 3.0, kCFCompareEqualTo},
    {"IntegerBelowFraction", kCFNumberSInt32Type, 3, 0, kCFNumberFloat64Type, 0, 3.5, kCFCompareLessThan},
    {"NegativeIntegerAboveNegativeFraction", kCFNumberSInt32Type, -3, 0, kCFNumberFloat64Type, 0, -3.5,
     kCFCompareGreaterThan},
    {"PrecisionBeyondDouble", kCFNumberSInt64Type, kTwo53Plus1, 0, kCFNumberFloat64Type, 0, 0x1p53,
     kCFCompareGreaterThan},
    {"Int64MaxBelowTwoToThe63", kCFNumberSInt64Type, INT64_MAX, 0, kCFNumberFloat64Type, 0, 0x1p63,
     kCFCompareLessThan},
    {"Int64MinEqualsMinusTwoToThe63", kCFNumberSInt64Type, INT64_MIN, 0, kCFNumberFloat64Type, 0, -0x1p63,
     kCFCompareEqualTo},
    {"IntegerAboveMinusInfinity", kCFNumberSInt64Type, INT64_MIN, 0, kCFNumberFloat64Type, 0, -kInf,
     kCFCompareGreaterThan},
    {"NaNFollowsIntegers", kCFNumberFloat64Type, 0, kNaN, kCFNumberSInt64Type, INT64_MAX, 0, kCFCompareGreaterThan},
    {"NaNFollowsInfinity", kCFNumberFloat64Type, 0, kNaN, kCFNumberFloat64Type, 0, kInf, kCFCompareGreaterThan},
    {"NaNEqualsNaN", kCFNumberFloat32Type, 0, kNaN, kCFNumberFloat64Type, 0, kNaN, kCFCompareEqualTo},
    {"MinusZeroEqualsZero", kCFNumberFloat64Type, 0, -0.0, kCFNumberSInt8Type, 0, 0, kCFCompareEqualTo},
    {"MinusZeroEqualsZeroDouble", kCFNumberFloat64Type, 0, -0.0, kCFNumberFloat32Type, 0, 0.0, kCFCompareEqualTo},
    {"Float32TenthIsAboveDoubleTenth", kCFNumberFloat32Type, 0, 0.1, kCFNumberFloat64Type, 0, 0.1,
     kCFCompareGreaterThan},
    {"Float32HalfEqualsDoubleHalf", kCFNumberFloat32Type, 0, 0.5, kCFNumberFloat64Type, 0, 0.5, kCFCompareEqualTo},
    {"WidthsDoNotMatter", kCFNumberSInt16Type, -1, 0, kCFNumberSInt64Type, -1, 0, kCFCompareEqualTo},
    {"UnsetValueIsBelowZero", kCFNumberCFIndexType, INT32_MIN, 0, kCFNumberSInt32Type, 0, 0, kCFCompareLessThan},
};

class Compare : public testing::TestWithParam<CompareCase> {};

TEST_P(Compare, OrdersExactlyBothWaysAndAgreesWithEqualAndHash) {
  const CompareCase& c = GetParam();
  CFNumberRef a = makeNumber(c.typeA, c.intA, c.realA);
  CFNumberRef b = makeNumber(c.typeB, c.intB, c.realB);
  EXPECT_EQ(CFNumberCompare(a, b, nullptr), c.expected);
  // Negating the expectation gives the swapped result because the three comparison constants are
  // -1, 0 and 1.
  EXPECT_EQ(CFNumberCompare(b, a, nullptr), -c.expected);
  EXPECT_EQ(CFEqual(a, b), c.expected == kCFCompareEqualTo);
  EXPECT_EQ(CFEqual(b, a), c.expected == kCFCompareEqualTo);
  // Equal numbers must share a hash whatever their type, or a dictionary lookup with 3.0 would
  // miss the key 3. Unequal numbers may collide, so nothing is checked for them.
  if (c.expected == kCFCompareEqualTo) {
    EXPECT_EQ(CFHash(a), CFHash(b));
  }
  CFRelease(a);
  CFRelease(b);
}

INSTANTIATE_TEST_SUITE_P(CFNumber, Compare, testing::ValuesIn(kCompares),
                         [](const testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

TEST(CFNumber, DescriptionIsTheShortestTextOfTheValue) {
  // Each entry owns the number it was built with, and the loop below releases it after use.
  struct {
    CFNumberRef number;
    const char* text;
  } cases[] = {
      {makeInt(42), "42"},
      {makeInt(-2147483648LL), "-2147483648"},
      {makeDouble(3.5), "3.5"},
      {makeDouble(0.1), "0.1"},
      {makeNumber(kCFNumberFloat32Type, 0, 0.1), "0.1"},
      {makeDouble(-kInf), "-inf"},
  };
  for (auto& c : cases) {
    // The text depends on the stored width: the Float32 made from 0.1 must print as 0.1, not with
    // the extra digits it shows when widened to double.
    CFStringRef d = CFCopyDescription(c.number);
    ASSERT_NE(d, nullptr);
    char buf[64];
    ASSERT_TRUE(CFStringGetCString(d, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, c.text);
    CFRelease(d);
    CFRelease(c.number);
  }
}

TEST(CFBoolean, TheTwoBooleansAreImmortalDistinctAndDescribeThemselves) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_NE(CFBooleanGetTypeID(), CFNumberGetTypeID());
  CFIndex count = CFGetRetainCount(kCFBooleanTrue);
  // Two releases without a matching retain would destroy an ordinary object. The booleans must
  // ignore them and report an unchanged count.
  CFRelease(kCFBooleanTrue);
  CFRelease(kCFBooleanTrue);
  EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), count);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));

  CFNumberRef one = makeInt(1);
  // A boolean never equals a number, even one with the same truth value, because their types
  // differ.
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, one));
  CFRelease(one);

  for (CFBooleanRef b : {kCFBooleanTrue, kCFBooleanFalse}) {
    CFStringRef d = CFCopyDescription(b);
    EXPECT_TRUE(CFEqual(d, b == kCFBooleanTrue ? CFSTR("true") : CFSTR("false")));
    CFRelease(d);
  }
}

// A number passed through a cast and a null pointer both read as false, with a message on standard
// error, instead of being taken for a boolean.
TEST(CFBoolean, ANonBooleanIsRefused) {
  CFNumberRef one = makeInt(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(one)));
  EXPECT_FALSE(CFBooleanGetValue(nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CFBooleanGetValue"), std::string::npos);
  CFRelease(one);
}

}  // namespace
