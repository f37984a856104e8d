// Shared pieces of the stock tests: a stock and a Stock dictionary written
// out as one line of text (so a table row can say what it expects at a
// glance and a failure shows every field), and dictionaries built from a
// list of entries of any value type.
#pragma once

#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "stock/Stock.h"
#include "support/cf_test_support.h"

namespace stocktest {

constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000);

// A stock with every field set (a custom size, so width and length count).
inline Stock fullStock() {
  Stock s;
  s.setWidth(21000);
  s.setLength(29700);
  s.setType(6);
  s.setCustomType(CFSTR("Dividers"));
  s.setColor(10);
  s.setCustomColor(CFSTR("Sand"));
  s.setModulus(5);
  s.setPunched(2);
  s.setWeight(120);
  s.setDescription(CFSTR("Heavy"));
  s.setSidesCoated(2);
  s.setCoatingType(4);
  s.setFinish(3);
  s.setGrain(2);
  s.setCustomName(CFSTR("Bond"));
  s.setCustomNameOnly(true);
  s.setComment(CFSTR("Shelf 3"));
  s.setSource(10);
  return s;
}

inline std::string numberText(SInt32 value) { return value == kUnset ? "unset" : std::to_string(value); }

// Every field of the stock, in field order; strings quoted as held (case kept).
inline std::string describe(const Stock& s) {
  std::ostringstream out;
  out << "size=" << numberText(s.size()) << " width=" << numberText(s.width()) << " length=" << numberText(s.length())
      << " type=" << numberText(s.type()) << " customType=\"" << testsupport::utf8(s.customType()) << "\""
      << " color=" << numberText(s.color()) << " customColor=\"" << testsupport::utf8(s.customColor()) << "\""
      << " modulus=" << numberText(s.modulus()) << " punched=" << numberText(s.punched())
      << " weight=" << numberText(s.weight()) << " description=\"" << testsupport::utf8(s.description()) << "\""
      << " sidesCoated=" << numberText(s.sidesCoated()) << " coatingType=" << numberText(s.coatingType())
      << " finish=" << numberText(s.finish()) << " grain=" << numberText(s.grain()) << " customName=\""
      << testsupport::utf8(s.customName()) << "\" customNameOnly=" << int(s.customNameOnly()) << " comment=\""
      << testsupport::utf8(s.comment()) << "\" source=" << numberText(s.source());
  return out.str();
}

// The dictionary's entries sorted by key, "Key=value" separated by spaces:
// whole numbers as decimals (0x80000000 as -2147483648), other numbers with a
// "real:" prefix, strings quoted, booleans true or false, anything else "?".
inline std::string describe(CFDictionaryRef dict) {
  if (!dict) return "(null)";
  CFIndex count = CFDictionaryGetCount(dict);
  std::vector<const void*> keys(count), values(count);
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  std::map<std::string, std::string> entries;
  for (CFIndex i = 0; i < count; ++i) {
    std::string key = testsupport::utf8(static_cast<CFStringRef>(keys[i]));
    CFTypeRef value = values[i];
    std::string text = "?";
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
      SInt32 whole = 0;
      if (CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberCFIndexType, &whole)) {
        text = std::to_string(whole);
      } else {
        double real = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberFloat64Type, &real);
        text = "real:" + std::to_string(real);
      }
    } else if (CFGetTypeID(value) == CFStringGetTypeID()) {
      text = "\"" + testsupport::utf8(static_cast<CFStringRef>(value)) + "\"";
    } else if (CFGetTypeID(value) == CFBooleanGetTypeID()) {
      text = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "true" : "false";
    }
    entries[key] = text;
  }
  std::string out;
  for (const auto& [key, text] : entries) out += (out.empty() ? "" : " ") + key + "=" + text;
  return out;
}

// One entry of a dictionary to build; the value is owned by the entry.
class Entry {
 public:
  Entry(const char* key, CFTypeRef ownedValue) : key_(key), value_(ownedValue) {}
  Entry(const Entry& other) : key_(other.key_), value_(other.value_ ? CFRetain(other.value_) : nullptr) {}
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    if (value_) CFRelease(value_);
  }
  const char* key() const { return key_; }
  CFTypeRef value() const { return value_; }

 private:
  const char* key_;
  CFTypeRef value_;
};

inline Entry num(const char* key, SInt32 value) { return Entry(key, testsupport::number(value)); }
inline Entry real(const char* key, double value) { return Entry(key, testsupport::real(value)); }
inline Entry wide(const char* key, SInt64 value) {
  return Entry(key, CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
}
inline Entry str(const char* key, const char* value) {
  return Entry(key, CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8));
}
inline Entry boolean(const char* key, bool value) {
  return Entry(key, CFRetain(value ? kCFBooleanTrue : kCFBooleanFalse));
}

// A new dictionary of the entries; the caller releases it.
inline CFMutableDictionaryRef makeDict(std::initializer_list<Entry> entries) {
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (const Entry& e : entries) {
    CFStringRef key = CFStringCreateWithCString(nullptr, e.key(), kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, key, e.value());
    CFRelease(key);
  }
  return dict;
}

// A CF object released at the end of the scope.
template <typename T>
class Owned {
 public:
  explicit Owned(T ref) : ref_(ref) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (ref_) CFRelease(ref_);
  }
  T get() const { return ref_; }

 private:
  T ref_;
};

inline Owned<CFStringRef> makeString(const char* text) {
  return Owned<CFStringRef>(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

}  // namespace stocktest
