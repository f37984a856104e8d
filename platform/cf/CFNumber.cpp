// Numbers and booleans.
//
// A number holds either a 64-bit integer or a double (a Float32 is kept as
// the double of the same value) together with its canonical stored type.
// Conversions never rely on an undefined cast: integers wrap to the
// narrower width, floating point values saturate at the target's limits and
// NaN becomes 0, and any of these answers false.
#include "platform/cf/CFNumber.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "platform/cf/Callbacks.h"
#include "platform/cf/Object.h"

struct __CFNumber final : cf::Object {
  __CFNumber(CFNumberType storedType, int64_t integer, double real)
      : cf::Object(cf::kTypeIDNumber), type(storedType), i(integer), d(real) {}

  bool isFloat() const { return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type; }
  bool equals(const cf::Object& other) const override;
  CFHashCode hash() const override;
  std::string describe() const override;

  const CFNumberType type;  // SInt8, SInt16, SInt32, SInt64, Float32 or Float64
  const int64_t i;          // the value of an integer type
  const double d;           // the value of a floating point type
};

struct __CFBoolean final : cf::Object {
  explicit __CFBoolean(bool v) : cf::Object(cf::kTypeIDBoolean), value(v) { makeImmortal(); }
  CFHashCode hash() const override { return value ? 1 : 0; }
  std::string describe() const override { return value ? "true" : "false"; }
  const bool value;
};

namespace {

// Process-wide: the two booleans, immortal.
__CFBoolean trueObject(true);
__CFBoolean falseObject(false);

constexpr double kTwo63 = 9223372036854775808.0;  // 2^63

const __CFNumber* asNumber(CFNumberRef n) { return cf::isType(n, cf::kTypeIDNumber) ? n : nullptr; }

// How a requested type is held: its canonical stored type.
CFNumberType canonicalType(CFNumberType type) {
  switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      return kCFNumberSInt8Type;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return kCFNumberSInt16Type;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberCFIndexType:
      return kCFNumberSInt32Type;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
      return kCFNumberSInt64Type;
    case kCFNumberLongType:
    case kCFNumberNSIntegerType:
      return sizeof(long) == 8 ? kCFNumberSInt64Type : kCFNumberSInt32Type;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return kCFNumberFloat32Type;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
      return kCFNumberFloat64Type;
    default:
      return 0;
  }
}

CFIndex byteSize(CFNumberType canonical) {
  switch (canonical) {
    case kCFNumberSInt8Type: return 1;
    case kCFNumberSInt16Type: return 2;
    case kCFNumberSInt32Type:
    case kCFNumberFloat32Type: return 4;
    default: return 8;
  }
}

template <typename T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Integer to a signed integer of type T: wraps when out of range.
template <typename T>
bool integerTo(int64_t v, void* out) {
  store<T>(out, static_cast<T>(v));
  return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

// Double to a signed integer of type T: truncates toward zero, saturates at
// the limits, NaN gives 0.
template <typename T>
bool realTo(double v, void* out) {
  constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());  // -2^(N-1), exact
  if (std::isnan(v)) {
    store<T>(out, 0);
    return false;
  }
  if (v >= -lowest) {
    store<T>(out, std::numeric_limits<T>::max());
    return false;
  }
  if (v < lowest) {
    store<T>(out, std::numeric_limits<T>::min());
    return false;
  }
  double t = std::trunc(v);
  store<T>(out, static_cast<T>(t));
  return t == v;
}

// True when the double r is exactly the integer v.
bool sameAsInteger(double r, int64_t v) {
  return r >= -kTwo63 && r < kTwo63 && static_cast<int64_t>(r) == v;
}

// Narrows a double to the floating point type R: beyond the range of a float
// gives an infinity.
template <typename R>
R narrowReal(double v) {
  if constexpr (sizeof(R) < sizeof(double)) {
    constexpr double maxFloat = std::numeric_limits<R>::max();
    if (v > maxFloat) return std::numeric_limits<R>::infinity();
    if (v < -maxFloat) return -std::numeric_limits<R>::infinity();
  }
  return static_cast<R>(v);
}

// The stored value as the floating point type R.
template <typename R>
bool toReal(const __CFNumber& n, void* out) {
  R r = n.isFloat() ? narrowReal<R>(n.d) : static_cast<R>(n.i);
  store<R>(out, r);
  if (!n.isFloat()) return sameAsInteger(r, n.i);
  return static_cast<double>(r) == n.d || (std::isnan(r) && std::isnan(n.d));
}

// The stored value as the signed integer type T.
template <typename T>
bool toInteger(const __CFNumber& n, void* out) {
  return n.isFloat() ? realTo<T>(n.d, out) : integerTo<T>(n.i, out);
}

bool convert(const __CFNumber& n, CFNumberType requested, void* out) {
  switch (canonicalType(requested)) {
    case kCFNumberSInt8Type: return toInteger<int8_t>(n, out);
    case kCFNumberSInt16Type: return toInteger<int16_t>(n, out);
    case kCFNumberSInt32Type: return toInteger<int32_t>(n, out);
    case kCFNumberSInt64Type: return toInteger<int64_t>(n, out);
    case kCFNumberFloat32Type: return toReal<float>(n, out);
    default: return toReal<double>(n, out);
  }
}

int sign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// An integer against a double, exactly.
CFComparisonResult compareMixed(int64_t i, double r) {
  if (std::isnan(r)) return kCFCompareLessThan;  // NaN follows every number
  if (r >= kTwo63) return kCFCompareLessThan;
  if (r < -kTwo63) return kCFCompareGreaterThan;
  double whole = std::trunc(r);
  int s = sign(i, static_cast<int64_t>(whole));
  if (s == 0) s = r > whole ? -1 : (r < whole ? 1 : 0);
  return static_cast<CFComparisonResult>(s);
}

CFComparisonResult compareNumbers(const __CFNumber& a, const __CFNumber& b) {
  if (a.isFloat() && b.isFloat()) return cf::compareDoubles(a.d, b.d);
  if (!a.isFloat() && !b.isFloat()) return static_cast<CFComparisonResult>(sign(a.i, b.i));
  if (!a.isFloat()) return compareMixed(a.i, b.d);
  return static_cast<CFComparisonResult>(-compareMixed(b.i, a.d));
}

}  // namespace

bool __CFNumber::equals(const cf::Object& other) const {
  return compareNumbers(*this, static_cast<const __CFNumber&>(other)) == kCFCompareEqualTo;
}

// Equal numbers hash equal: an integral double hashes as that integer.
CFHashCode __CFNumber::hash() const {
  if (!isFloat()) return cf::mixHash(static_cast<uint64_t>(i));
  if (d == std::trunc(d) && d >= -kTwo63 && d < kTwo63) return cf::mixHash(static_cast<uint64_t>(static_cast<int64_t>(d)));
  return cf::hashDouble(d);
}

// The shortest text that reads back as the same value.
std::string __CFNumber::describe() const {
  if (!isFloat()) return std::to_string(i);
  char buf[64];
  std::to_chars_result r = type == kCFNumberFloat32Type ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                                                        : std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

extern "C" {

const CFBooleanRef kCFBooleanTrue = &trueObject;
const CFBooleanRef kCFBooleanFalse = &falseObject;

CFTypeID CFBooleanGetTypeID(void) { return cf::kTypeIDBoolean; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  if (!cf::isType(boolean, cf::kTypeIDBoolean)) {
    cf::refuse("CFBooleanGetValue", "not a CFBoolean");
    return false;
  }
  return boolean->value;
}

CFTypeID CFNumberGetTypeID(void) { return cf::kTypeIDNumber; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  CFNumberType canonical = canonicalType(theType);
  if (!canonical || !valuePtr) {
    cf::refuse("CFNumberCreate", valuePtr ? "unknown number type " + std::to_string(theType) : "NULL value");
    return nullptr;
  }
  int64_t i = 0;
  double d = 0;
  switch (canonical) {
    case kCFNumberSInt8Type: i = load<int8_t>(valuePtr); break;
    case kCFNumberSInt16Type: i = load<int16_t>(valuePtr); break;
    case kCFNumberSInt32Type: i = load<int32_t>(valuePtr); break;
    case kCFNumberSInt64Type: i = load<int64_t>(valuePtr); break;
    case kCFNumberFloat32Type: d = load<float>(valuePtr); break;
    default: d = load<double>(valuePtr); break;
  }
  return new __CFNumber(canonical, i, d);
}

CFNumberType CFNumberGetType(CFNumberRef number) {
  const __CFNumber* n = asNumber(number);
  return n ? n->type : 0;
}

CFIndex CFNumberGetByteSize(CFNumberRef number) {
  const __CFNumber* n = asNumber(number);
  return n ? byteSize(n->type) : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  const __CFNumber* n = asNumber(number);
  return n && n->isFloat();
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  const __CFNumber* n = asNumber(number);
  if (!n || !valuePtr || !canonicalType(theType)) {
    cf::refuse("CFNumberGetValue", !n ? "not a CFNumber" : (valuePtr ? "unknown number type" : "NULL value pointer"));
    return false;
  }
  return convert(*n, theType, valuePtr);
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
  const __CFNumber* a = asNumber(number);
  const __CFNumber* b = asNumber(otherNumber);
  if (!a || !b) {
    cf::refuse("CFNumberCompare", "not a CFNumber");
    return a ? kCFCompareGreaterThan : (b ? kCFCompareLessThan : kCFCompareEqualTo);
  }
  return compareNumbers(*a, *b);
}

}  // extern "C"
