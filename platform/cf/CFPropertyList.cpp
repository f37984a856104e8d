// Property lists: the strict XML reader (libxml2), the binary reader, the
// XML writer, validation and deep copies.
#include "platform/cf/CFPropertyList.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/CFArray.h"
#include "platform/cf/CFDate.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"

namespace {

using Ref = cf::Ref<>;

// Deepest nesting of containers a property list may have, read or written.
constexpr int kMaxDepth = 512;

// Only the four characters XML counts as white space. A vertical tab, a form feed or a no-break
// space is content, and the locale plays no part.
bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Narrows the view without copying, so the result points into the caller's bytes and must not
// outlive them. Input that is all white space gives an empty view.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isXMLSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isXMLSpace(s.back())) s.remove_suffix(1);
  return s;
}

// ---- Making objects with the mutability asked for ----

class Builder {
 public:
  // Any option other than immutable makes containers mutable, and only the strongest one makes
  // leaves mutable too. So mutable leaves imply mutable containers, and an immutable container
  // never holds a leaf made mutable here.
  explicit Builder(CFOptionFlags mutability)
      : mutableContainers_(mutability != kCFPropertyListImmutable),
        mutableLeaves_(mutability == kCFPropertyListMutableContainersAndLeaves) {}

  bool mutableContainers() const { return mutableContainers_; }
  bool mutableLeaves() const { return mutableLeaves_; }

  // The flag passed to the string object marks it mutable. Both branches hand a newly made object
  // to the Ref, which takes over that first reference instead of adding another.
  Ref string(std::u16string chars) const {
    if (mutableLeaves_) return Ref::adopt(new __CFString(std::move(chars), true));
    return Ref::adopt(cf::newString(std::move(chars)));
  }
  // Keys stay immutable whatever the options.
  Ref key(std::u16string chars) const { return Ref::adopt(cf::newString(std::move(chars))); }

  // Copies the bytes in either case, so the result doesn't depend on the parser's or the source
  // object's buffer.
  Ref data(const UInt8* bytes, size_t length) const {
    if (!mutableLeaves_) return Ref::adopt(CFDataCreate(nullptr, bytes, static_cast<CFIndex>(length)));
    // A capacity of 0 sets no limit on later growth. If the creation fails, the empty Ref tells
    // the caller, who treats it as a failed object.
    CFMutableDataRef d = CFDataCreateMutable(nullptr, 0);
    if (d) CFDataAppendBytes(d, bytes, static_cast<CFIndex>(length));
    return Ref::adopt(d);
  }

  // Picks the narrowest of two number types by value alone: 2147483647 is stored in 32 bits,
  // 2147483648 in 64. The width the input used is not kept.
  Ref integer(int64_t value) const {
    if (value >= INT32_MIN && value <= INT32_MAX) {
      SInt32 v = static_cast<SInt32>(value);
      return Ref::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &v));
    }
    return Ref::adopt(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
  }
  Ref real(double value) const { return Ref::adopt(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value)); }
  Ref boolean(bool value) const { return Ref::retain(value ? kCFBooleanTrue : kCFBooleanFalse); }
  Ref date(CFAbsoluteTime at) const { return Ref::adopt(CFDateCreate(nullptr, at)); }

  // The raw pointers in values are borrowed from items, which must stay alive until the array has
  // been filled. The array callbacks then retain each element for the new array.
  Ref array(const std::vector<Ref>& items) const {
    std::vector<const void*> values;
    values.reserve(items.size());
    for (const Ref& r : items) values.push_back(r.get());
    if (!mutableContainers_)
      return Ref::adopt(
          CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks));
    // Built empty and appended to, because a mutable array needs its own creation call. The
    // capacity of 0 leaves it free to grow.
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const void* v : values) CFArrayAppendValue(a, v);
    return Ref::adopt(a);
  }

  // keys and items run in parallel and must have the same length: items[i] belongs to keys[i]. The
  // keys must already be distinct. Both readers refuse duplicates beforehand, and a deep copy
  // takes its keys from an existing dictionary.
  Ref dictionary(const std::vector<Ref>& keys, const std::vector<Ref>& items) const {
    std::vector<const void*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
      k.push_back(keys[i].get());
      v.push_back(items[i].get());
    }
    if (!mutableContainers_)
      return Ref::adopt(CFDictionaryCreate(nullptr, k.data(), v.data(), static_cast<CFIndex>(k.size()),
                                           &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFMutableDictionaryRef d =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // Setting replaces the value of an equal key, so distinct keys are what keeps every pair here.
    for (size_t i = 0; i < k.size(); ++i) CFDictionarySetValue(d, k[i], v[i]);
    return Ref::adopt(d);
  }

 private:
  bool mutableContainers_;
  bool mutableLeaves_;
};

// ---- Scalars in their XML text form ----

std::optional<int64_t> parseInteger(std::string_view s) {
  // Reads an optional sign, an optional 0x prefix and digits up to the end of the text, so "-0x10"
  // gives -16. The sign comes off first because the digits are parsed as an unsigned number, which
  // takes no sign of its own; "+-5" therefore fails.
  s = trimmed(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // The size test lets a plain "0" through as decimal. A bare "0x" loses both characters here and
  // is then turned down as empty.
  if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value, base);
  // Trailing characters such as the "x" in "12x" leave ptr short of the end, and a number beyond
  // 64 unsigned bits sets ec. Both make the whole text invalid rather than giving a partial value.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // The magnitude may reach 2^63 for a negative number but only 2^63 - 1 for a positive one, the
  // two ends of the signed range.
  const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  if (value > limit) return std::nullopt;
  // The negation is done in unsigned arithmetic, which wraps by definition. For a magnitude of
  // 2^63, 0 - value is again 2^63, and that converts to the lowest int64_t; negating a signed
  // value would overflow there.
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// Setting bit 0x20 folds ASCII capitals onto small letters. It's exact only when one side consists
// of letters, as the words parseReal() passes do; with punctuation, unlike characters such as '@'
// and '`' would compare equal.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

std::optional<double> parseReal(std::string_view s) {
  s = trimmed(s);
  bool negative = false;
  std::string_view unsigned_ = s;
  // The view without its sign serves only for the special words below. The number itself is parsed
  // from s, since from_chars reads a leading minus.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    unsigned_ = s.substr(1);
  }
  // Special words are matched before any number parsing, in any letter case. The sign of a NaN is
  // dropped, while that of an infinity counts.
  if (equalsIgnoringCase(unsigned_, "nan")) return std::nan("");
  if (equalsIgnoringCase(unsigned_, "inf") || equalsIgnoringCase(unsigned_, "infinity"))
    return negative ? -HUGE_VAL : HUGE_VAL;
  // from_chars takes no '+'; a sign after the sign is junk.
  if (s.empty() || (s[0] == '+' && (s.size() == 1 || s[1] == '-' || s[1] == '+'))) return std::nullopt;
  if (s[0] == '+') s.remove_prefix(1);
  double value = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value, std::chars_format::general);
  // A value outside the range of a double, such as "1e999", is an error here and doesn't become an
  // infinity. Only the words above give one.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The special values are written as words that parseReal() accepts. For the others, to_chars
// without a precision gives the shortest text that reads back as the same double, so 0.1 is
// written "0.1" and not with 17 digits.
std::string formatReal(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-infinity" : "+infinity";
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// "2026-12-27T11:48:03Z", GMT.
std::optional<CFAbsoluteTime> parseDate(std::string_view s) {
  s = trimmed(s);
  static const char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
  // The form has a fixed length of 20 characters, so fractions of a second, time zone offsets and
  // years of more than four digits all fail here. The fixed positions used below depend on this
  // test.
  if (s.size() != sizeof pattern - 1) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i) {
    bool digit = s[i] >= '0' && s[i] <= '9';
    if (pattern[i] == 'd' ? !digit : s[i] != pattern[i]) return std::nullopt;
  }
  // Converts digits by position with no checks of its own; the loop above has already proved that
  // they are digits.
  auto number = [&s](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  CFGregorianDate g;
  g.year = number(0, 4);
  g.month = static_cast<SInt8>(number(5, 2));
  g.day = static_cast<SInt8>(number(8, 2));
  g.hour = static_cast<SInt8>(number(11, 2));
  g.minute = static_cast<SInt8>(number(14, 2));
  g.second = number(17, 2);
  // The pattern settles only the shape. "2026-02-30T00:00:00Z" passes it and is refused here
  // because the day doesn't exist.
  if (!CFGregorianDateIsValid(g, kCFGregorianAllUnits)) return std::nullopt;
  return CFGregorianDateGetAbsoluteTime(g, nullptr);
}

// The XML form of a date, whole seconds; nullopt for a year the form cannot
// carry.
std::optional<std::string> formatDate(CFAbsoluteTime at) {
  // Not-a-number, infinities and enormous times are turned away before the calendar conversion,
  // which has no sensible year to give for them.
  if (!std::isfinite(at) || std::fabs(at) > 1e12) return std::nullopt;
  // Rounds down, not towards zero, so times before the 2001 reference date behave like later ones:
  // -0.5 becomes -1 and is written 2000-12-31T23:59:59Z.
  CFGregorianDate g = CFAbsoluteTimeGetGregorianDate(std::floor(at), nullptr);
  if (g.year < 0 || g.year > 9999) return std::nullopt;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(g.year), g.month, g.day, g.hour,
                g.minute, static_cast<int>(std::floor(g.second)));
  return std::string(buf);
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 with any white space between the characters; the padding may be
// left out.
std::optional<std::vector<UInt8>> decodeBase64(std::string_view s) {
  std::vector<UInt8> out;
  out.reserve(s.size() * 3 / 4);
  // acc collects six bits for each character and bits counts those not yet written out. Older bits
  // drift off the top of acc, which does no harm because only the low bits are read again.
  uint32_t acc = 0;
  int bits = 0;
  size_t count = 0, padding = 0;
  for (char c : s) {
    if (isXMLSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    // strchr also finds the terminating zero of the alphabet, so a zero byte in the input has to
    // be kept away from it.
    const char* at = c ? std::strchr(kBase64, c) : nullptr;
    // A character after the first '=' is an error, so padding can stand only at the end, with
    // nothing but white space around it.
    if (!at || padding > 0) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(at - kBase64);
    bits += 6;
    ++count;
    // At most six bits are left over before a character is added, so one byte at a time is enough.
    // "TWE=" gives 18 bits: the bytes 0x4D and 0x61, with two bits left and dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<UInt8>(acc >> bits));
    }
  }
  // One character beyond a full group carries six bits, too few for a byte. Padding may be
  // missing, but if present it must complete a group of four: "TWE" and "TWE=" are accepted,
  // "TWE==" is not.
  if (count % 4 == 1 || padding > 2 || (padding > 0 && (count + padding) % 4 != 0)) return std::nullopt;
  return out;
}

// ---- Containers in a walk: cycles and depth ----

// The containers from the root to the object being visited.
class Ancestry {
 public:
  // False (and error set) when entering obj would close a cycle or go too deep.
  bool enter(CFTypeRef obj, std::string& error) {
    // The root container enters an empty path and counts as level one, so 512 nested containers
    // pass and the 513th is refused. Both readers apply the same limit with depth counts of their
    // own.
    if (path_.size() >= kMaxDepth) {
      error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    // Compares identity, and only against the containers now open. The same array held twice by
    // one parent is therefore allowed, because it has left the path before its second visit.
    if (std::find(path_.begin(), path_.end(), obj) != path_.end()) {
      error = "a container holds itself";
      return false;
    }
    path_.push_back(obj);
    return true;
  }
  // Pairs with an enter() that answered true. A walk that fails returns without leaving, so its
  // Ancestry must not be used again.
  void leave() { path_.pop_back(); }

 private:
  std::vector<CFTypeRef> path_;
};

// The values are borrowed, not retained. They stay valid only while the array lives and isn't
// changed.
std::vector<CFTypeRef> arrayValues(CFArrayRef a) {
  std::vector<CFTypeRef> values(static_cast<size_t>(CFArrayGetCount(a)));
  if (!values.empty()) CFArrayGetValues(a, CFRangeMake(0, static_cast<CFIndex>(values.size())), values.data());
  return values;
}

// Fills two parallel vectors, with values[i] belonging to keys[i], in whatever order the
// dictionary gives. The pointers are borrowed, as in arrayValues().
void dictionaryEntries(CFDictionaryRef d, std::vector<CFTypeRef>& keys, std::vector<CFTypeRef>& values) {
  size_t n = static_cast<size_t>(CFDictionaryGetCount(d));
  keys.assign(n, nullptr);
  values.assign(n, nullptr);
  if (n) CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
}

// Why a string cannot be written as XML 1.0 text, or empty when it can.
std::string unwritableCharacter(const std::u16string& chars) {
  for (size_t i = 0; i < chars.size(); ++i) {
    char16_t c = chars[i];
    // Rejects the control characters other than tab, line feed and carriage return, and the two
    // noncharacters XML excludes. Surrogates aren't judged here but by the pairing tests below.
    bool bad = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate followed by a low one is a single character beyond U+FFFF. Both units are
      // passed over together, or the second would be reported as a lone surrogate.
      if (i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      bad = true;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      bad = true;
    }
    if (bad) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "a string holds U+%04X, which XML cannot carry", static_cast<unsigned>(c));
      return buf;
    }
  }
  return {};
}

// Checks that obj is a property list writable in format; error tells why not.
bool validate(CFTypeRef obj, CFPropertyListFormat format, Ancestry& ancestry, std::string& error) {
  // Walks the whole tree depth first and stops at the first problem. error must be empty on entry,
  // since the string case answers by looking at whether it still is.
  CFTypeID type = CFGetTypeID(obj);
  if (type == CFStringGetTypeID()) {
    // Only XML text limits which characters a string may hold; the other formats take any UTF-16
    // content.
    if (format == kCFPropertyListXMLFormat_v1_0)
      error = unwritableCharacter(cf::asString(static_cast<CFStringRef>(obj))->chars);
    return error.empty();
  }
  bool openStep = format == kCFPropertyListOpenStepFormat;
  if (type == CFDataGetTypeID()) return true;
  if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDateGetTypeID()) {
    if (!openStep) return true;
    error = std::string("a ") + cf::typeName(type) + " cannot be written in the OpenStep format";
    return false;
  }
  if (type == CFArrayGetTypeID()) {
    if (!ancestry.enter(obj, error)) return false;
    for (CFTypeRef v : arrayValues(static_cast<CFArrayRef>(obj)))
      if (!validate(v, format, ancestry, error)) return false;
    ancestry.leave();
    return true;
  }
  if (type == CFDictionaryGetTypeID()) {
    if (!ancestry.enter(obj, error)) return false;
    std::vector<CFTypeRef> keys, values;
    dictionaryEntries(static_cast<CFDictionaryRef>(obj), keys, values);
    for (size_t i = 0; i < keys.size(); ++i) {
      // The type is tested before the key is validated, because validate() alone would accept a
      // number or an array as a key.
      if (CFGetTypeID(keys[i]) != CFStringGetTypeID()) {
        error = "a dictionary key is not a string";
        return false;
      }
      // Keys go through the same check as values because they are written as text too and can hold
      // characters XML can't carry.
      if (!validate(keys[i], format, ancestry, error) || !validate(values[i], format, ancestry, error)) return false;
    }
    ancestry.leave();
    return true;
  }
  error = obj ? std::string("a ") + cf::typeName(type) + " is not a property-list object"
              : std::string("a NULL object is not a property-list object");
  return false;
}

// ---- XML writing ----

class XMLWriter {
 public:
  // The whole document, or nullopt with error set.
  std::optional<std::string> document(CFTypeRef plist) {
    Ancestry ancestry;
    // Validation comes before any output. write() relies on it: there are no cycles, every key is
    // a string and each object has one of the known types, so its casts need no further tests.
    if (!validate(plist, kCFPropertyListXMLFormat_v1_0, ancestry, error)) return std::nullopt;
    out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!write(plist, 0)) return std::nullopt;
    out_ += "</plist>\n";
    // Moves the text out, so one writer serves one document.
    return std::move(out_);
  }

  std::string error;

 private:
  void indent(int depth) { out_.append(static_cast<size_t>(depth), '\t'); }

  // Puts text between the tags exactly as given. Strings and keys must come through escaped(); the
  // numbers and dates written here contain no markup characters.
  void element(int depth, const char* name, std::string_view text) {
    indent(depth);
    out_ += '<';
    out_ += name;
    out_ += '>';
    out_ += text;
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }

  // The escaped UTF-8 text of a string already checked by validate().
  static std::string escaped(CFStringRef s) {
    std::string utf8 = cf::utf16ToUTF8(cf::asString(s)->chars);
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
      // Escaping '>' as well means that the sequence "]]>", which XML forbids in character data,
      // can't arise. Quotes need nothing because the text never lands in an attribute.
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;  // a literal CR would read back as LF
        default: out += c;
      }
    }
    return out;
  }

  bool write(CFTypeRef obj, int depth) {
    CFTypeID type = CFGetTypeID(obj);
    if (type == CFStringGetTypeID()) {
      element(depth, "string", escaped(static_cast<CFStringRef>(obj)));
    } else if (type == CFBooleanGetTypeID()) {
      indent(depth);
      out_ += CFBooleanGetValue(static_cast<CFBooleanRef>(obj)) ? "<true/>\n" : "<false/>\n";
    } else if (type == CFNumberGetTypeID()) {
      CFNumberRef n = static_cast<CFNumberRef>(obj);
      // The stored kind of the number picks the element, not its value: a float of 1.0 becomes a
      // real with the text "1" and so reads back as a real.
      if (CFNumberIsFloatType(n)) {
        double d = 0;
        CFNumberGetValue(n, kCFNumberFloat64Type, &d);
        element(depth, "real", formatReal(d));
      } else {
        SInt64 v = 0;
        CFNumberGetValue(n, kCFNumberSInt64Type, &v);
        element(depth, "integer", std::to_string(v));
      }
    } else if (type == CFDateGetTypeID()) {
      // validate() accepts any date, so the year range is tested here, and write() can still fail
      // after a successful validation. The text collected so far is then abandoned.
      std::optional<std::string> text = formatDate(CFDateGetAbsoluteTime(static_cast<CFDateRef>(obj)));
      if (!text) {
        error = "a date lies outside the years 0000 to 9999";
        return false;
      }
      element(depth, "date", *text);
    } else if (type == CFDataGetTypeID()) {
      writeData(static_cast<CFDataRef>(obj), depth);
    } else if (type == CFArrayGetTypeID()) {
      std::vector<CFTypeRef> values = arrayValues(static_cast<CFArrayRef>(obj));
      indent(depth);
      if (values.empty()) {
        out_ += "<array/>\n";
        return true;
      }
      out_ += "<array>\n";
      for (CFTypeRef v : values)
        if (!write(v, depth + 1)) return false;
      indent(depth);
      out_ += "</array>\n";
    } else {
      // What is left can only be a dictionary, since validate() has refused every other type.
      return writeDictionary(static_cast<CFDictionaryRef>(obj), depth);
    }
    return true;
  }

  bool writeDictionary(CFDictionaryRef d, int depth) {
    std::vector<CFTypeRef> keys, values;
    dictionaryEntries(d, keys, values);
    indent(depth);
    if (keys.empty()) {
      out_ += "<dict/>\n";
      return true;
    }
    // Sorts indices instead of the keys themselves, so that keys[i] and values[i] stay paired.
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto chars = [&keys](size_t i) -> const std::u16string& {
      return cf::asString(static_cast<CFStringRef>(keys[i]))->chars;
    };
    // Orders by UTF-16 code units, which makes the output independent of the dictionary's internal
    // order. "Z" (0x5A) comes before "a" (0x61).
    std::sort(order.begin(), order.end(), [&chars](size_t a, size_t b) { return chars(a) < chars(b); });
    out_ += "<dict>\n";
    for (size_t i : order) {
      element(depth + 1, "key", escaped(static_cast<CFStringRef>(keys[i])));
      if (!write(values[i], depth + 1)) return false;
    }
    indent(depth);
    out_ += "</dict>\n";
    return true;
  }

  void writeData(CFDataRef data, int depth) {
    const UInt8* p = CFDataGetBytePtr(data);
    size_t n = static_cast<size_t>(CFDataGetLength(data));
    std::string text;
    text.reserve((n + 2) / 3 * 4);
    // Three bytes become four characters, and missing bytes count as zero. The single byte 0x4D
    // gives v = 0x4D0000, hence the indices 19 and 16 and the text "TQ==".
    for (size_t i = 0; i < n; i += 3) {
      uint32_t v = uint32_t(p[i]) << 16;
      if (i + 1 < n) v |= uint32_t(p[i + 1]) << 8;
      if (i + 2 < n) v |= p[i + 2];
      text += kBase64[(v >> 18) & 63];
      text += kBase64[(v >> 12) & 63];
      text += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
      text += i + 2 < n ? kBase64[v & 63] : '=';
    }
    indent(depth);
    out_ += "<data>\n";
    // 68 is a multiple of four, so no group is split across two lines. 52 bytes make 72
    // characters, written as lines of 68 and 4; append() stops at the end of the text by itself.
    // Empty data gets the two tags and no line between them.
    constexpr size_t kLine = 68;
    for (size_t at = 0; at < text.size(); at += kLine) {
      indent(depth);
      out_.append(text, at, kLine);
      out_ += '\n';
    }
    indent(depth);
    out_ += "</data>\n";
  }

  std::string out_;
};

// ---- XML reading ----

struct XMLDocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct XMLParserFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// The parser's state for the handlers below, in ctxt->_private.
struct ParseGuard {
  // Set by refuseEntityDecl() and read after parsing, to tell a refused declaration from XML that
  // is merely malformed.
  bool entityDeclared = false;
  int line = 0;
};

// Entity declarations are refused outright: no entity is ever expanded or
// loaded, so neither a local file nor a network resource nor an expansion
// bomb can be reached.
void refuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  auto* guard = static_cast<ParseGuard*>(ctxt->_private);
  // Keeps the position of the first declaration even if the handler should be called again before
  // the parser has come to a halt.
  if (!guard->entityDeclared) {
    guard->entityDeclared = true;
    guard->line = ctxt->input ? ctxt->input->line : 0;
  }
  xmlStopParser(ctxt);
}

xmlParserInput* refuseExternalEntity(void* ctx, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
  xmlStopParser(ctxt);
  return nullptr;
}

class XMLReader {
 public:
  // Keeps a reference, so the builder must outlive the reader.
  explicit XMLReader(const Builder& builder) : builder_(builder) {}

  Ref read(const UInt8* bytes, size_t length, std::string& error) {
    // Process-wide: libxml2 sets up its globals once, before any thread
    // parses.
    static std::once_flag initialized;
    std::call_once(initialized, xmlInitParser);
    std::unique_ptr<xmlParserCtxt, XMLParserFree> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) {
      error = "out of memory";
      return Ref();
    }
    ParseGuard guard;
    // libxml2 hands the handlers only the parser context, and this field is how they reach guard.
    // It must be set before parsing starts, and guard must live until parsing ends.
    ctxt->_private = &guard;
    // Replaces the handlers for this context alone; other users of libxml2 in the process keep
    // theirs.
    ctxt->sax->entityDecl = refuseEntityDecl;
    ctxt->sax->resolveEntity = refuseExternalEntity;
    // NONET bars network access, NOCDATA turns CDATA sections into ordinary text nodes, and
    // BIG_LINES lets line numbers in messages go beyond 65535. The two quiet flags keep libxml2
    // from printing, as errors are reported through error instead.
    std::unique_ptr<xmlDoc, XMLDocFree> doc(xmlCtxtReadMemory(
        ctxt.get(), reinterpret_cast<const char*>(bytes), static_cast<int>(length), nullptr, nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES));
    // Tested before the general failure below, because a stopped parse would otherwise be reported
    // as malformed XML and hide the real reason.
    if (guard.entityDeclared) {
      error = "entity declarations are not allowed (line " + std::to_string(guard.line) + ")";
      return Ref();
    }
    if (!doc || !ctxt->wellFormed) {
      const xmlError* e = xmlCtxtGetLastError(ctxt.get());
      // libxml2 ends its messages with a line break, which trimming removes so that the line
      // number can follow on the same line.
      std::string message(e && e->message ? trimmed(e->message) : std::string_view("malformed XML"));
      error = "malformed XML: " + message + " (line " + std::to_string(e ? e->line : 0) + ")";
      return Ref();
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !isNamed(root, "plist")) return fail(root, "the document element is not <plist>", error);
    xmlNode* top = nullptr;
    // Goes on after the first object has been found, so that a second object or stray text behind
    // it is refused before anything is built.
    for (xmlNode* n = root->children; n; n = n->next) {
      if (!element(n)) {
        error = error_;
        return Ref();
      }
      if (n->type != XML_ELEMENT_NODE) continue;
      if (top) return fail(n, "<plist> holds more than one object", error);
      top = n;
    }
    if (!top) return fail(root, "<plist> holds no object", error);
    // The top object counts as level one, which makes the depth test in object() allow 512 levels.
    Ref result = object(top, 1);
    if (!result) error = error_;
    return result;
  }

 private:
  static bool isNamed(const xmlNode* n, const char* name) {
    return xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
  }
  // The line of an element, or of the first character that is not white
  // space in a text (libxml2 gives the line where the text ends).
  static long lineOf(const xmlNode* n) {
    if (!n) return 0;
    long line = xmlGetLineNo(n);
    if (n->type == XML_TEXT_NODE && n->content) {
      std::string_view text = reinterpret_cast<const char*>(n->content);
      size_t first = 0;
      while (first < text.size() && isXMLSpace(text[first])) ++first;
      line -= static_cast<long>(std::count(text.begin() + static_cast<long>(first), text.end(), '\n'));
      // The text can't begin above its parent's tag, so the parent's line is the lower bound.
      if (n->parent && n->parent->type == XML_ELEMENT_NODE) line = std::max(line, xmlGetLineNo(n->parent));
    }
    return line;
  }

  // Answers an empty Ref so that callers can report and return in one statement. The line number
  // is computed here, while the document still exists.
  Ref fail(const xmlNode* n, const std::string& message, std::string& error) {
    error = message + " (line " + std::to_string(lineOf(n)) + ")";
    return Ref();
  }
  Ref fail(const xmlNode* n, const std::string& message) { return fail(n, message, error_); }

  // Among the children of a container: true for an element or something to
  // pass over (white space, a comment, a processing instruction); false,
  // with error_ set, for text or an entity reference.
  bool element(const xmlNode* n) {
    switch (n->type) {
      case XML_ELEMENT_NODE:
      case XML_COMMENT_NODE:
      case XML_PI_NODE: return true;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE: {
        const char* text = reinterpret_cast<const char*>(n->content);
        // An empty text node may have no content pointer, and a string view can't be made from a
        // null one.
        if (trimmed(text ? text : "").empty()) return true;
        fail(n, "text where an element belongs");
        return false;
      }
      default: fail(n, "unexpected XML content"); return false;
    }
  }

  // The text of a leaf element; nullopt (error_ set) when it holds an element.
  std::optional<std::string> text(const xmlNode* e) {
    std::string out;
    // Joins the pieces that comments and processing instructions leave behind, so "a<!-- x -->b"
    // reads as "ab". White space is kept, since it counts in strings; the number, date and data
    // parsers deal with it themselves.
    for (const xmlNode* n = e->children; n; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content) out += reinterpret_cast<const char*>(n->content);
      } else if (n->type != XML_COMMENT_NODE && n->type != XML_PI_NODE) {
        fail(n, std::string("<") + reinterpret_cast<const char*>(e->name) + "> may hold only text");
        return std::nullopt;
      }
    }
    return out;
  }

  Ref object(const xmlNode* e, int depth) {
    std::string name = reinterpret_cast<const char*>(e->name);
    if (name == "dict" || name == "array") {
      // Tested before going down into the container, which bounds the recursion through array()
      // and dictionary().
      if (depth > kMaxDepth) return fail(e, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
      return name == "dict" ? dictionary(e, depth) : array(e, depth);
    }
    if (name == "true" || name == "false") {
      std::optional<std::string> t = text(e);
      if (!t) return Ref();
      // White space between the opening and closing tags is tolerated; anything else isn't.
      if (!trimmed(*t).empty()) return fail(e, "<" + name + "/> holds text");
      return builder_.boolean(name == "true");
    }
    // The name is checked before the contents, so an unknown element is reported as such whatever
    // it holds. "key" is in the list only to get a message of its own just below.
    static const char* const leaves[] = {"string", "integer", "real", "date", "data", "key"};
    if (std::find_if(std::begin(leaves), std::end(leaves), [&name](const char* l) { return name == l; }) ==
        std::end(leaves))
      return fail(e, "unknown element <" + name + ">");
    if (name == "key") return fail(e, "<key> outside a dictionary");
    std::optional<std::string> t = text(e);
    if (!t) return Ref();
    if (name == "string") return builder_.string(cf::utf8ToUTF16(*t));
    if (name == "integer") {
      std::optional<int64_t> v = parseInteger(*t);
      return v ? builder_.integer(*v) : fail(e, "bad integer \"" + *t + "\"");
    }
    if (name == "real") {
      std::optional<double> v = parseReal(*t);
      return v ? builder_.real(*v) : fail(e, "bad real \"" + *t + "\"");
    }
    if (name == "date") {
      std::optional<CFAbsoluteTime> v = parseDate(*t);
      return v ? builder_.date(*v) : fail(e, "bad date \"" + *t + "\"");
    }
    // Every other name has been dealt with above, so this is a data element.
    std::optional<std::vector<UInt8>> bytes = decodeBase64(*t);
    return bytes ? builder_.data(bytes->data(), bytes->size()) : fail(e, "bad base64 data");
  }

  Ref array(const xmlNode* e, int depth) {
    std::vector<Ref> items;
    for (const xmlNode* n = e->children; n; n = n->next) {
      if (!element(n)) return Ref();
      if (n->type != XML_ELEMENT_NODE) continue;
      Ref item = object(n, depth + 1);
      // An empty Ref means that error_ is already set. Items built so far are released with the
      // vector.
      if (!item) return Ref();
      items.push_back(std::move(item));
    }
    return builder_.array(items);
  }

  Ref dictionary(const xmlNode* e, int depth) {
    std::vector<Ref> keys, values;
    std::set<std::u16string> seen;
    // Not null while a key waits for its value, so the loop alternates between the two states. It
    // also remembers the element for the message when the value never comes.
    const xmlNode* key = nullptr;
    std::u16string keyChars;
    for (const xmlNode* n = e->children; n; n = n->next) {
      if (!element(n)) return Ref();
      if (n->type != XML_ELEMENT_NODE) continue;
      if (!key) {
        if (!isNamed(n, "key"))
          return fail(n, std::string("<") + reinterpret_cast<const char*>(n->name) + "> where a <key> belongs");
        std::optional<std::string> t = text(n);
        if (!t) return Ref();
        keyChars = cf::utf8ToUTF16(*t);
        // The set compares the decoded characters, so two spellings of one key, such as "a&amp;b"
        // and "a&#38;b", count as duplicates.
        if (!seen.insert(keyChars).second) return fail(n, "duplicate key \"" + *t + "\"");
        key = n;
        continue;
      }
      // Reported at the earlier key, the one that lacks a value, not at the key found in its
      // place.
      if (isNamed(n, "key")) return fail(key, "a key without a value");
      Ref value = object(n, depth + 1);
      if (!value) return Ref();
      // Added only once the value has been built, so keys and values keep equal lengths. The
      // moved-from keyChars is assigned anew before its next use.
      keys.push_back(builder_.key(std::move(keyChars)));
      values.push_back(std::move(value));
      key = nullptr;
    }
    if (key) return fail(key, "a key without a value");
    return builder_.dictionary(keys, values);
  }

  const Builder& builder_;
  std::string error_;
};

// ---- Binary reading ("bplist00") ----

class BinaryReader {
 public:
  // Neither the builder nor the bytes are copied; both must outlive the reader.
  BinaryReader(const Builder& builder, const UInt8* bytes, size_t length) : builder_(builder), p_(bytes), n_(length) {}

  Ref read(std::string& error) {
    Ref result = readAll();
    if (!result) error = "binary property list: " + error_;
    return result;
  }

 private:
  // Objects made at the most, against reference graphs that share one
  // container many times over.
  static constexpr size_t kMaxObjects = size_t(1) << 20;

  static uint64_t bigEndian(const UInt8* p, size_t size) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
    return v;
  }

  Ref fail(const std::string& message) {
    // The first message wins. Callers further up may report a vaguer reason, such as running out
    // of memory for an empty result, without hiding the original one.
    if (error_.empty()) error_ = message;
    return Ref();
  }

  Ref readAll() {
    constexpr size_t kTrailer = 32;
    // The least possible size is the 8-byte signature plus the trailer. Without this test the
    // trailer's address would lie before the buffer.
    if (n_ < 8 + kTrailer) return fail("too short");
    const UInt8* t = p_ + n_ - kTrailer;
    offsetSize_ = t[6];
    refSize_ = t[7];
    count_ = bigEndian(t + 8, 8);
    uint64_t top = bigEndian(t + 16, 8);
    tableOffset_ = bigEndian(t + 24, 8);
    // An offset or reference must fit in the 64 bits bigEndian() returns, and a size of zero would
    // break the divisions below and in fits().
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return fail("bad trailer sizes");
    // The signature takes bytes 0 to 7 and at least one byte of objects follows, so the table
    // can't begin before 9.
    if (tableOffset_ < 9 || tableOffset_ > n_ - kTrailer) return fail("offset table out of bounds");
    // Divides instead of multiplying, since a huge count times the offset size could wrap round
    // and pass. It also bounds the two vectors below by the size of the file.
    if (count_ == 0 || count_ > (n_ - kTrailer - tableOffset_) / offsetSize_) return fail("bad object count");
    if (top >= count_) return fail("top object out of range");
    onPath_.assign(static_cast<size_t>(count_), false);
    cache_.assign(static_cast<size_t>(count_), Ref());
    return object(top, 0);
  }

  // The count of a data, string or container object whose marker is at pos,
  // and where its contents start.
  bool length(size_t pos, uint64_t& count, size_t& start) {
    // The low half of the marker holds a count up to 14, while 15 means that an integer object
    // with the count follows. The bytes 5F 10 14 thus describe a string of 0x14 = 20 characters
    // whose contents begin three bytes after the marker.
    unsigned info = p_[pos] & 15;
    if (info != 15) {
      count = info;
      start = pos + 1;
      return true;
    }
    // The count must be an integer of 1, 2, 4 or 8 bytes, all before the offset table. Success
    // therefore guarantees start <= tableOffset_, without which the subtraction in fits() would
    // wrap.
    if (pos + 2 > tableOffset_ || (p_[pos + 1] >> 4) != 1 || (p_[pos + 1] & 15) > 3) return false;
    size_t size = size_t(1) << (p_[pos + 1] & 15);
    if (pos + 2 + size > tableOffset_) return false;
    count = bigEndian(p_ + pos + 2, size);
    start = pos + 2 + size;
    return true;
  }

  // Checks that count items of size bytes fit between start and the offset
  // table.
  bool fits(size_t start, uint64_t count, size_t size) const { return count <= (tableOffset_ - start) / size; }

  bool refs(size_t start, uint64_t count, std::vector<uint64_t>& out) {
    // Checked before the vector is sized, so a false count can't ask for more memory than the file
    // could justify.
    if (!fits(start, count, refSize_)) return false;
    out.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) out[i] = bigEndian(p_ + start + i * refSize_, refSize_);
    return true;
  }

  Ref object(uint64_t ref, int depth) {
    // Comes first because ref indexes both vectors below.
    if (ref >= count_) return fail("object reference out of range");
    if (cache_[ref]) return cache_[ref];
    // Still set only for a container whose contents are being read, so meeting it again means a
    // cycle. The depth limit would stop that too, but with a less fitting message.
    if (onPath_[ref]) return fail("a container holds itself");
    // Counts constructions, not cache hits. With mutable containers nothing shares them: 30 nested
    // arrays that each refer twice to the next would otherwise ask for about 2^30 objects.
    if (++made_ > kMaxObjects) return fail("too many objects");
    size_t pos = static_cast<size_t>(bigEndian(p_ + tableOffset_ + ref * offsetSize_, offsetSize_));
    // Offsets count from the start of the file. They must point behind the signature and before
    // the offset table, so that the marker byte can be read.
    if (pos < 8 || pos >= tableOffset_) return fail("object offset out of bounds");
    unsigned type = p_[pos] >> 4, info = p_[pos] & 15;
    Ref result;
    switch (type) {
      case 0x0:
        if (info != 8 && info != 9) return fail("unsupported object");
        result = builder_.boolean(info == 9);
        break;
      case 0x1: result = integer(pos, info); break;
      case 0x2:
      case 0x3: {
        // The low half of the marker is the power of two of the size: 2 means a 4-byte float and 3
        // an 8-byte double. Dates come only in the 8-byte form.
        size_t size = size_t(1) << info;
        if ((type == 0x2 && info != 2 && info != 3) || (type == 0x3 && info != 3)) return fail("bad real size");
        if (pos + 1 + size > tableOffset_) return fail("real out of bounds");
        uint64_t bits = bigEndian(p_ + pos + 1, size);
        double value;
        // The bits are copied into the floating-point variable rather than converted, as a cast
        // would turn the bit pattern into a number of that size.
        if (size == 4) {
          float f;
          uint32_t b32 = static_cast<uint32_t>(bits);
          std::memcpy(&f, &b32, 4);
          value = f;
        } else {
          std::memcpy(&value, &bits, 8);
        }
        result = type == 0x2 ? builder_.real(value) : builder_.date(value);
        break;
      }
      case 0x4:
      case 0x5:
      case 0x6: result = leaf(pos, type); break;
      case 0xA:
      case 0xD:
        // Depth starts at 0 for the top object, so here too 512 levels pass and the next is
        // refused.
        if (depth >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        onPath_[ref] = true;
        result = type == 0xA ? array(pos, depth) : dictionary(pos, depth);
        // Cleared once the contents are done, so that a later reference to the same container from
        // elsewhere isn't taken for a cycle.
        onPath_[ref] = false;
        break;
      default: return fail("unsupported object type");
    }
    if (!result) return fail("out of memory");
    // Immutable objects are made once however often they are referred to.
    bool shareable = type <= 0x3 || (type <= 0x6 ? !builder_.mutableLeaves() : !builder_.mutableContainers());
    // A mutable object must be made anew for each reference, or a change through one holder would
    // show up in another. Types up to 3 are booleans, numbers and dates and never change; 4 to 6
    // follow the leaf option, and containers their own.
    if (shareable) cache_[ref] = result;
    return result;
  }

  Ref integer(size_t pos, unsigned info) {
    if (info > 4) return fail("bad integer size");
    size_t size = size_t(1) << info;
    if (pos + 1 + size > tableOffset_) return fail("integer out of bounds");
    const UInt8* v = p_ + pos + 1;
    if (size == 16) {
      // Only values that also fit in 64 signed bits.
      uint64_t high = bigEndian(v, 8), low = bigEndian(v + 8, 8);
      // The upper half must be the sign extension of the lower: all ones for a negative value,
      // zero otherwise. 2^63 has a zero upper half but the top bit of the lower half set, so it's
      // refused.
      bool negative = static_cast<int64_t>(low) < 0;
      if (high != (negative ? ~uint64_t(0) : 0)) return fail("integer beyond 64 bits");
      return builder_.integer(static_cast<int64_t>(low));
    }
    // Shorter values are filled up with zeros: a single byte 0xFF gives 255, while eight bytes of
    // 0xFF give -1 after the cast.
    uint64_t value = bigEndian(v, size);
    // 1, 2 and 4 byte integers are unsigned, 8 byte ones signed.
    return builder_.integer(static_cast<int64_t>(value));
  }

  Ref leaf(size_t pos, unsigned type) {
    uint64_t count;
    size_t start;
    if (!length(pos, count, start)) return fail("bad length");
    // For type 6 the count is in UTF-16 units, so the contents take twice as many bytes.
    size_t unit = type == 0x6 ? 2 : 1;
    if (!fits(start, count, unit)) return fail("contents out of bounds");
    const UInt8* s = p_ + start;
    size_t n = static_cast<size_t>(count);
    if (type == 0x4) return builder_.data(s, n);
    std::u16string chars(n, u'\0');
    for (size_t i = 0; i < n; ++i) {
      if (type == 0x5 && s[i] >= 0x80) return fail("non-ASCII byte in an ASCII string");
      // UTF-16 units are stored with the high byte first: 20 AC becomes U+20AC. Surrogates are
      // taken over without a pairing check.
      chars[i] = type == 0x5 ? s[i] : static_cast<char16_t>((s[2 * i] << 8) | s[2 * i + 1]);
    }
    return builder_.string(std::move(chars));
  }

  Ref array(size_t pos, int depth) {
    uint64_t count;
    size_t start;
    std::vector<uint64_t> r;
    if (!length(pos, count, start) || !refs(start, count, r)) return fail("array out of bounds");
    std::vector<Ref> items;
    items.reserve(r.size());
    for (uint64_t ref : r) {
      Ref item = object(ref, depth + 1);
      if (!item) return Ref();
      items.push_back(std::move(item));
    }
    return builder_.array(items);
  }

  Ref dictionary(size_t pos, int depth) {
    uint64_t count;
    size_t start;
    std::vector<uint64_t> r;
    // The count is tested before it is doubled, since the product could wrap to a small number and
    // pass the bounds check.
    if (!length(pos, count, start) || count > UINT64_MAX / 2 || !refs(start, count * 2, r))
      return fail("dictionary out of bounds");
    std::vector<Ref> keys, values;
    std::set<std::u16string> seen;
    size_t n = static_cast<size_t>(count);
    for (size_t i = 0; i < n; ++i) {
      Ref key = object(r[i], depth + 1);
      if (!key) return Ref();
      const __CFString* s = cf::asString(static_cast<CFStringRef>(key.get()));
      if (!s) return fail("a dictionary key is not a string");
      if (!seen.insert(s->chars).second) return fail("duplicate dictionary key");
      // All key references come first, then all value references. With three entries, r[0] to r[2]
      // are keys and r[3] is the value of r[0].
      Ref value = object(r[n + i], depth + 1);
      if (!value) return Ref();
      // With mutable leaves object() has made a mutable string, and changing it later would upset
      // the dictionary's lookup. The key is therefore rebuilt as an immutable one.
      keys.push_back(builder_.mutableLeaves() ? builder_.key(s->chars) : key);
      values.push_back(std::move(value));
    }
    return builder_.dictionary(keys, values);
  }

  const Builder& builder_;
  const UInt8* p_;
  size_t n_;
  size_t offsetSize_ = 0, refSize_ = 0;
  uint64_t count_ = 0, tableOffset_ = 0;
  std::vector<bool> onPath_;
  std::vector<Ref> cache_;
  size_t made_ = 0;
  std::string error_;
};

// ---- Entry points shared by the C calls ----

Ref readPropertyList(CFDataRef data, CFOptionFlags options, CFPropertyListFormat* format, std::string& error) {
  // Covers both a missing object and one of another type, before any data call touches it.
  if (!cf::isType(data, CFDataGetTypeID())) {
    error = "no data";
    return Ref();
  }
  const UInt8* bytes = CFDataGetBytePtr(data);
  size_t length = static_cast<size_t>(CFDataGetLength(data));
  if (length == 0) {
    error = "empty data";
    return Ref();
  }
  // Lives until the reader has finished, as both readers hold only a reference to it.
  Builder builder(options);
  // The signature alone decides. Everything else goes to the XML reader, which reports it as
  // malformed if it isn't XML. format tells what was tried and is set even when reading fails.
  if (length >= 8 && std::memcmp(bytes, "bplist00", 8) == 0) {
    if (format) *format = kCFPropertyListBinaryFormat_v1_0;
    return BinaryReader(builder, bytes, length).read(error);
  }
  if (format) *format = kCFPropertyListXMLFormat_v1_0;
  return XMLReader(builder).read(bytes, length, error);
}

Ref writeXML(CFTypeRef plist, const char* caller) {
  XMLWriter writer;
  std::optional<std::string> text = writer.document(plist);
  if (!text) {
    std::fprintf(stderr, "%s: cannot write the property list: %s\n", caller, writer.error.c_str());
    return Ref();
  }
  // Refused before the data object is made, with caller naming the public function in the message.
  if (text->size() > static_cast<size_t>(INT32_MAX)) {
    std::fprintf(stderr, "%s: the property list is too large\n", caller);
    return Ref();
  }
  return Ref::adopt(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text->data()), static_cast<CFIndex>(text->size())));
}

// An immutable string that is to stay immutable is its own copy, as
// CFStringCreateCopy answers.
bool sharesString(CFTypeRef s, bool mutableCopy) { return !mutableCopy && !cf::asString(s)->mutable_; }

// Recurses with no checks of its own: obj must have passed validate(), which rules out cycles,
// unknown types and keys that aren't strings.
Ref deepCopy(CFTypeRef obj, const Builder& builder) {
  CFTypeID type = CFGetTypeID(obj);
  if (type == CFStringGetTypeID()) {
    // Shares the string by taking another reference, since nobody can change it.
    if (sharesString(obj, builder.mutableLeaves())) return Ref::retain(obj);
    return builder.string(cf::asString(static_cast<CFStringRef>(obj))->chars);
  }
  if (type == CFDataGetTypeID()) {
    CFDataRef d = static_cast<CFDataRef>(obj);
    return builder.data(CFDataGetBytePtr(d), static_cast<size_t>(CFDataGetLength(d)));
  }
  if (type == CFArrayGetTypeID()) {
    std::vector<Ref> items;
    for (CFTypeRef v : arrayValues(static_cast<CFArrayRef>(obj))) {
      items.push_back(deepCopy(v, builder));
      // An empty Ref means that an object couldn't be made. The whole copy is given up, and the
      // parts made so far are released.
      if (!items.back()) return Ref();
    }
    return builder.array(items);
  }
  if (type == CFDictionaryGetTypeID()) {
    std::vector<CFTypeRef> k, v;
    dictionaryEntries(static_cast<CFDictionaryRef>(obj), k, v);
    std::vector<Ref> keys, values;
    for (size_t i = 0; i < k.size(); ++i) {
      // Asks with false whatever the options, because keys stay immutable. A key that is itself a
      // mutable string gets an immutable copy.
      keys.push_back(sharesString(k[i], false) ? Ref::retain(k[i])
                                               : builder.key(cf::asString(static_cast<CFStringRef>(k[i]))->chars));
      values.push_back(deepCopy(v[i], builder));
      if (!values.back()) return Ref();
    }
    return builder.dictionary(keys, values);
  }
  return Ref::retain(obj);  // numbers, booleans and dates are immutable
}

}  // namespace

extern "C" {

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString) {
  // Cleared first, so the caller finds NULL there after a success and never an old value.
  if (errorString) *errorString = nullptr;
  std::string error;
  // Despite the function's name, binary data is accepted as well, since the shared reader looks at
  // the signature.
  Ref result = readPropertyList(xmlData, mutabilityOption, nullptr, error);
  if (!result && errorString) *errorString = cf::createStringFromUTF8(error);
  // Gives up the Ref's ownership, so the caller receives the one reference and must release it. On
  // failure this is NULL.
  return result.release();
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList) {
  return static_cast<CFDataRef>(writeXML(propertyList, "CFPropertyListCreateXMLData()").release());
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
  if (error) *error = nullptr;
  std::string message;
  Ref result = readPropertyList(data, options, format, message);
  if (!result) std::fprintf(stderr, "CFPropertyListCreateWithData(): %s\n", message.c_str());
  return result.release();
}

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList, CFPropertyListFormat format,
                                   CFOptionFlags options, CFErrorRef* error) {
  if (error) *error = nullptr;
  if (format != kCFPropertyListXMLFormat_v1_0 || options != 0) {
    std::fprintf(stderr, "CFPropertyListCreateData(): only the XML format without options is written\n");
    return nullptr;
  }
  return static_cast<CFDataRef>(writeXML(propertyList, "CFPropertyListCreateData()").release());
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
  // Any other format value makes every object invalid, instead of falling through to rules meant
  // for a known one.
  if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0 &&
      format != kCFPropertyListOpenStepFormat)
    return false;
  Ancestry ancestry;
  std::string error;
  return validate(plist, format, ancestry, error);
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) {
  Ancestry ancestry;
  std::string error;
  // Validated under the binary rules, which accept every property-list type and set no limit on
  // characters: a string with U+0001 can be copied although it couldn't be written as XML. It must
  // come before deepCopy(), which would never finish on a cycle.
  if (!validate(propertyList, kCFPropertyListBinaryFormat_v1_0, ancestry, error)) {
    std::fprintf(stderr, "CFPropertyListCreateDeepCopy(): %s\n", error.c_str());
    return nullptr;
  }
  return deepCopy(propertyList, Builder(mutabilityOption)).release();
}

}  // extern "C"
