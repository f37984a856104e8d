// Strings: creation from characters, access, comparison, searching, the
// mutable operations and number parsing. Encodings live in
// CFStringEncoding.cpp, format strings in CFStringFormat.cpp.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "platform/cf/CFArray.h"
#include "platform/cf/CFCharacterSet.h"
#include "platform/cf/StringImpl.h"

namespace cf {

// Holds strings as UTF-16 units, so lengths, indexes and ranges count units and a character above
// U+FFFF takes two. The public functions resolve references with asString, stringOrComplain or
// mutableString, check ranges with checkRange, and then work on views of the units. Edits that can
// lengthen a string go through replaceUnits, which enforces the maximum length before it changes
// anything. Comparisons end in compareViews and substring searches in findIn. Constant strings sit
// in one process-wide table guarded by constantMutex.
void appendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9: the top bits give 0xC0 | 3, the low six give 0x80 | 0x29.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC, from the bit groups 2, 0x02 and 0x2C.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // U+1F600 becomes F0 9F 98 80, from the bit groups 0, 0x1F, 0x18 and 0.
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

// Code points from U+10000 up become a surrogate pair, for example U+1F600 becomes D83D DE00.
// Smaller ones are stored as they are.
void appendUTF16(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    out.push_back(static_cast<char16_t>(U16_LEAD(cp)));
    out.push_back(static_cast<char16_t>(U16_TRAIL(cp)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

// Appends to out and keeps what it already holds. In strict mode the first bad sequence returns
// false, with the units decoded so far left in out. Otherwise each byte that can't start a valid
// sequence becomes U+FFFD and the result is true.
bool decodeUTF8(const char* bytes, size_t n, std::u16string& out, bool strict) {
  // The byte count is an upper bound for the units: one byte gives at most one unit, and a
  // four-byte sequence gives two.
  out.reserve(out.size() + n);
  size_t i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { len = 0; cp = 0; }
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the input
    // counts as bad and nothing past n is touched.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses values written in more bytes than they need (C0 80 decodes to 0), values above the
    // Unicode range (F4 90 80 80 decodes to 0x110000) and encoded surrogates (ED A0 80 decodes to
    // 0xD800).
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      if (strict) return false;
      out.push_back(0xFFFD);
      // Skips just one byte, so valid text after a broken lead byte survives: E2 41 gives U+FFFD
      // and then "A".
      ++i;
      continue;
    }
    appendUTF16(out, cp);
    i += len;
  }
  return true;
}

std::u16string utf8ToUTF16(const std::string& s) {
  std::u16string out;
  decodeUTF8(s.data(), s.size(), out, false);
  return out;
}

// Joins surrogate pairs into one code point before encoding. A lone surrogate has no valid UTF-8
// form and becomes U+FFFD, so such a string doesn't survive a round trip.
std::string utf16ToUTF8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (U16_IS_LEAD(cp) && i + 1 < s.size() && U16_IS_TRAIL(s[i + 1])) {
      cp = U16_GET_SUPPLEMENTARY(cp, s[i + 1]);
      ++i;
    } else if (U16_IS_SURROGATE(cp)) {
      cp = 0xFFFD;
    }
    appendUTF8(out, cp);
  }
  return out;
}

CFStringRef createStringFromUTF8(const std::string& utf8) { return newString(utf8ToUTF16(utf8)); }

std::string stringToUTF8(CFStringRef str) {
  const __CFString* s = asString(str);
  return s ? utf16ToUTF8(s->chars) : std::string();
}

// The view points either into the string's own cstrCache or into scratch, so both the string and
// scratch must outlive it. The CFStringGetCStringPtr call has to come first, as its success is
// what allows the cache to be read.
std::string_view stringToUTF8View(CFStringRef str, std::string& scratch) {
  if (CFStringGetCStringPtr(str, kCFStringEncodingUTF8)) return asString(str)->cstrCache;
  scratch = stringToUTF8(str);
  return scratch;
}

// The caller owns the returned reference and must release it, adopt it into a Ref or pass it on.
CFStringRef newString(std::u16string chars) { return new __CFString(std::move(chars)); }

CFStringRef adoptBuffer(CFStringRef result, const void* buffer, CFAllocatorRef deallocator) {
  // The contents were copied; the string keeps the caller's buffer only to
  // free it when the string goes, as the caller handed it over.
  if (result && buffer && deallocator != kCFAllocatorNull)
    const_cast<__CFString*>(result)->adoptedBuffer.reset(const_cast<void*>(buffer));
  // When result is null the buffer has not been adopted and remains the caller's, as it does with
  // kCFAllocatorNull.
  return result;
}

// Gate for the mutating functions: prints the reason under the caller's name and returns null, so
// a caller needs only to return.
__CFString* mutableString(CFMutableStringRef ref, const char* caller) {
  if (!asString(ref)) {
    std::fprintf(stderr, "%s: not a string\n", caller);
    return nullptr;
  }
  if (!ref->mutable_) {
    std::fprintf(stderr, "%s: the string is immutable\n", caller);
    return nullptr;
  }
  return ref;
}

// Replaces len units at loc, and on refusal returns false with the string untouched. loc and len
// must already lie inside the string, since the unsigned subtraction below would wrap otherwise.
// With 5 units, replacing 2 by 4 gives 7, which a maximum of 6 refuses. A maxLength of 0 leaves
// only the INT32_MAX limit.
bool replaceUnits(__CFString* s, size_t loc, size_t len, std::u16string_view with, const char* caller) {
  size_t newLength = s->chars.size() - len + with.size();
  if (newLength > static_cast<size_t>(INT32_MAX) ||
      (s->maxLength > 0 && newLength > static_cast<size_t>(s->maxLength))) {
    std::fprintf(stderr, "%s: the result would exceed the string's maximum length\n", caller);
    return false;
  }
  // with may be a view into s itself: copy first.
  std::u16string copy(with);
  s->chars.replace(loc, len, copy);
  return true;
}

// The end is computed in 64 bits, so two large 32-bit values can't overflow into a range that
// looks valid. An empty range at the very end passes: {5, 0} fits a string of length 5, which lets
// CFStringInsert append.
bool checkRange(CFRange range, size_t length, const char* caller) {
  if (range.location < 0 || range.length < 0 ||
      static_cast<int64_t>(range.location) + range.length > static_cast<int64_t>(length)) {
    std::fprintf(stderr, "%s: range {%d, %d} is outside the string (length %zu)\n", caller,
                 static_cast<int>(range.location), static_cast<int>(range.length), length);
    return false;
  }
  return true;
}

namespace {

// Process-wide: the CFSTR constants, by text. Never freed.
std::mutex constantMutex;
// The table is allocated once and not destroyed, so constants stay usable while static objects are
// torn down at exit. Callers must hold constantMutex while they use the returned reference.
std::map<std::string, std::unique_ptr<__CFString>>& constants() {
  static auto* table = new std::map<std::string, std::unique_ptr<__CFString>>();
  return *table;
}

const __CFString* stringOrComplain(CFStringRef str, const char* caller) {
  const __CFString* s = asString(str);
  if (!s) std::fprintf(stderr, "%s: not a string\n", caller);
  return s;
}

// Reads the code point at i and moves i past it. A lone surrogate reads as
// itself.
uint32_t nextCodePoint(std::u16string_view s, size_t& i) {
  uint32_t c = s[i++];
  if (U16_IS_LEAD(c) && i < s.size() && U16_IS_TRAIL(s[i])) c = U16_GET_SUPPLEMENTARY(c, s[i++]);
  return c;
}

// Mirror of nextCodePoint: i must be above 0 and ends at the start of the code point read, two
// units back for a surrogate pair.
uint32_t previousCodePoint(std::u16string_view s, size_t& i) {
  uint32_t c = s[--i];
  if (U16_IS_TRAIL(c) && i > 0 && U16_IS_LEAD(s[i - 1])) c = U16_GET_SUPPLEMENTARY(s[--i], c);
  return c;
}

// Simple case folding maps one code point to one code point, so "ß" and "ss" stay different in
// case-insensitive work.
uint32_t fold(uint32_t c, bool caseInsensitive) {
  return caseInsensitive ? static_cast<uint32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)) : c;
}

// Accepts the decimal digits of any script, not only ASCII, which is why compareNumbers asks ICU
// for each digit's value.
bool isDigit(uint32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

int sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares runs of decimal digits starting at ia and ib by their values,
// moving both indexes past the runs.
int compareNumbers(std::u16string_view a, size_t& ia, std::u16string_view b, size_t& ib) {
  // Collects the digit values of one run and leaves i on the first character that isn't a digit. A
  // run of zeros gives an empty vector.
  auto digits = [](std::u16string_view s, size_t& i) {
    std::vector<int> run;
    while (i < s.size()) {
      size_t j = i;
      uint32_t c = nextCodePoint(s, j);
      if (!isDigit(c)) break;
      int v = u_charDigitValue(static_cast<UChar32>(c));
      if (!run.empty() || v != 0) run.push_back(v);  // leading zeros carry no value
      i = j;
    }
    return run;
  };
  std::vector<int> da = digits(a, ia), db = digits(b, ib);
  // With leading zeros gone, the longer run is the larger number, and equal lengths are decided by
  // the first differing digit. So "007" is below "12", as 1 digit is fewer than 2. Nothing is
  // converted to an integer, so runs of any length compare without overflow.
  if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
  for (size_t k = 0; k < da.size(); ++k)
    if (da[k] != db[k]) return da[k] < db[k] ? -1 : 1;
  return 0;
}

CFComparisonResult compareViews(std::u16string_view a, std::u16string_view b, CFStringCompareFlags options) {
  const bool ci = options & kCFCompareCaseInsensitive;
  const bool numeric = options & kCFCompareNumerically;
  // Without these two options the order is that of UTF-16 units, while the loop below orders by
  // code points. The two can differ: U+1F600 starts with unit D83D and so sorts below U+FF5E here,
  // but above it in the loop.
  if (!ci && !numeric) return static_cast<CFComparisonResult>(sign(a.compare(b)));
  size_t ia = 0, ib = 0;
  while (ia < a.size() && ib < b.size()) {
    if (numeric) {
      // Peeks with copies of the indexes, because compareNumbers must start at the first digit of
      // each run, and the ordinary comparison must still see these characters if only one side is
      // a digit.
      size_t ja = ia, jb = ib;
      if (isDigit(nextCodePoint(a, ja)) && isDigit(nextCodePoint(b, jb))) {
        int r = compareNumbers(a, ia, b, ib);
        if (r != 0) return static_cast<CFComparisonResult>(r);
        // Equal numbers don't end the comparison. Both indexes are past their runs by now, so
        // "a01b" and "a1c" are decided by "b" and "c", and "a01" equals "a1".
        continue;
      }
    }
    uint32_t ca = fold(nextCodePoint(a, ia), ci), cb = fold(nextCodePoint(b, ib), ci);
    if (ca != cb) return ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  // All characters so far were equal, so the side with text left over is the greater one.
  if (ia < a.size()) return kCFCompareGreaterThan;
  if (ib < b.size()) return kCFCompareLessThan;
  return kCFCompareEqualTo;
}

// The length of the match of needle at pos in hay (not beyond hay's end),
// or npos.
size_t matchAt(std::u16string_view hay, size_t pos, std::u16string_view needle, bool ci) {
  // substr stops at the end of hay, so a remainder shorter than needle compares unequal. pos must
  // not exceed hay's length.
  if (!ci) return hay.substr(pos, needle.size()) == needle ? needle.size() : std::u16string_view::npos;
  size_t i = pos, j = 0;
  while (j < needle.size()) {
    if (i >= hay.size()) return std::u16string_view::npos;
    if (fold(nextCodePoint(hay, i), true) != fold(nextCodePoint(needle, j), true)) return std::u16string_view::npos;
  }
  // The length is measured in hay rather than taken from needle, so callers get the extent of the
  // text actually matched.
  return i - pos;
}

// Finds needle inside hay[range], honouring the case-insensitive, backwards
// and anchored options. Returns the match relative to hay.
bool findIn(std::u16string_view hay, CFRange range, std::u16string_view needle, CFStringCompareFlags options,
            CFRange* result) {
  // An empty needle matches nowhere, which makes CFStringHasPrefix and CFStringHasSuffix false for
  // an empty argument. It also guarantees that each match has a length, which findAll needs to
  // make progress.
  if (needle.empty() || range.length == 0) return false;
  const bool ci = options & kCFCompareCaseInsensitive;
  const bool backwards = options & kCFCompareBackwards;
  const bool anchored = options & kCFCompareAnchored;
  std::u16string_view window = hay.substr(range.location, range.length);
  // Tries one position in the window and writes result only on success.
  auto tryAt = [&](size_t pos) {
    size_t len = matchAt(window, pos, needle, ci);
    if (len == std::u16string_view::npos) return false;
    // A backwards anchored match must end exactly at the window's end. For ".txt" in "a.txt"
    // position 1 plus length 4 gives 5, the window's length, so it counts.
    if (anchored && backwards && pos + len != window.size()) return false;
    // pos is relative to the window, so the range's start is added back to make it relative to
    // hay.
    if (result) *result = CFRangeMake(range.location + static_cast<CFIndex>(pos), static_cast<CFIndex>(len));
    return true;
  };
  if (!backwards) {
    if (anchored) return tryAt(0);
    for (size_t pos = 0; pos < window.size(); ++pos)
      if (tryAt(pos)) return true;
    return false;
  }
  // Starts at the last unit and moves towards the front, so the first hit is the last match. pos--
  // > 0 tests before it decrements, which lets position 0 be tried without the unsigned counter
  // wrapping inside the loop.
  for (size_t pos = window.size(); pos-- > 0;)
    if (tryAt(pos)) return true;
  return false;
}

// Every match of needle in hay[range], without overlaps, in the search's
// direction.
std::vector<CFRange> findAll(std::u16string_view hay, CFRange range, std::u16string_view needle,
                             CFStringCompareFlags options) {
  // The direction decides how overlapping candidates are resolved: for "aa" in "aaa", a forward
  // search finds {0, 2} and a backward one {1, 2}. Backward matches come out last first.
  std::vector<CFRange> found;
  const bool backwards = options & kCFCompareBackwards;
  CFRange rest = range;
  CFRange match;
  while (findIn(hay, rest, needle, options, &match)) {
    found.push_back(match);
    // Without this, the shrunken range would provide a new anchor, and a forward search for "a" in
    // "aab" would report two matches instead of one.
    if (options & kCFCompareAnchored) break;
    if (backwards) {
      // Keeps only the part in front of the match; the start stays where it is.
      rest.length = match.location - rest.location;
    } else {
      CFIndex end = match.location + match.length;
      // Reduces the length by what was consumed before the start moves, as the sum needs the old
      // start.
      rest.length -= end - rest.location;
      rest.location = end;
    }
  }
  return found;
}

bool isWhitespaceOrNewline(uint32_t c) {
  return CFCharacterSetIsLongCharacterMember(CFCharacterSetGetPredefined(kCFCharacterSetWhitespaceAndNewline), c);
}

// Skips leading whitespace; returns the index of the first other unit.
size_t skipWhitespace(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    if (!isWhitespaceOrNewline(nextCodePoint(s, j))) break;
    i = j;
  }
  return i;
}

enum class CaseMapping { Upper, Lower };

void mapCase(CFMutableStringRef str, CaseMapping mapping, const char* caller) {
  __CFString* s = mutableString(str, caller);
  if (!s || s->chars.empty()) return;
  // Called twice, first to learn the length and then to write. The empty locale name selects ICU's
  // root rules, so the result doesn't depend on the machine's language settings.
  auto run = [&](UChar* dest, int32_t cap, UErrorCode* err) {
    const UChar* src = reinterpret_cast<const UChar*>(s->chars.data());
    int32_t len = static_cast<int32_t>(s->chars.size());
    return mapping == CaseMapping::Upper ? u_strToUpper(dest, cap, src, len, "", err)
                                         : u_strToLower(dest, cap, src, len, "", err);
  };
  UErrorCode err = U_ZERO_ERROR;
  int32_t needed = run(nullptr, 0, &err);
  // With no room in the destination, ICU reports a buffer overflow along with the needed length.
  // That is the expected outcome here, so only other failures end the call.
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return;
  // Sized from the first pass because mapping can change the length: "ß" becomes "SS" in upper
  // case.
  std::u16string out(static_cast<size_t>(needed), u'\0');
  err = U_ZERO_ERROR;
  // The buffer has no room for a terminator, which ICU reports as a warning that U_FAILURE doesn't
  // count as an error.
  run(reinterpret_cast<UChar*>(out.data()), needed, &err);
  if (U_FAILURE(err)) {
    std::fprintf(stderr, "%s: case mapping failed (%s)\n", caller, u_errorName(err));
    return;
  }
  // Goes through replaceUnits because the mapped text can be longer and may exceed the maximum
  // length, in which case the string keeps its old text.
  replaceUnits(s, 0, s->chars.size(), out, caller);
}

}  // namespace
}  // namespace cf

// Only immutable strings use the cache, since an edit would make a stored hash stale. A cached 0
// means "not computed", so a string that really hashes to 0 is hashed again on each call. Relaxed
// ordering is enough, because every thread derives the same number from the same unchanging units.
CFHashCode __CFString::hash() const {
  if (!mutable_)
    if (CFHashCode cached = hashCache.load(std::memory_order_relaxed)) return cached;
  // FNV-1a over the UTF-16 units.
  uint64_t h = 1469598103934665603ULL;
  for (char16_t c : chars) {
    h ^= static_cast<uint64_t>(c);
    h *= 1099511628211ULL;
  }
  if (!mutable_) hashCache.store(static_cast<CFHashCode>(h), std::memory_order_relaxed);
  return static_cast<CFHashCode>(h);
}

std::string __CFString::describe() const { return cf::utf16ToUTF8(chars); }

using cf::asString;

namespace {
// The view borrows the string's units, so it must not be used after they are changed.
std::u16string_view view(const __CFString* s) { return s->chars; }
}  // namespace

extern "C" {

// Equal texts give the same pointer for the life of the process. The bytes are read as UTF-8, with
// U+FFFD in place of malformed ones.
CFStringRef __CFStringMakeConstantString(const char* cStr) {
  if (!cStr) return nullptr;
  // Held from the lookup through the insertion, so two threads asking for the same new text can't
  // both create it.
  std::lock_guard<std::mutex> lock(cf::constantMutex);
  auto& table = cf::constants();
  auto it = table.find(cStr);
  if (it != table.end()) return it->second.get();
  auto str = std::make_unique<__CFString>(cf::utf8ToUTF16(cStr));
  // The table owns the object through a unique_ptr, so balanced or surplus releases by callers
  // must not destroy it.
  str->makeImmortal();
  // Taken before the move below, which empties str.
  CFStringRef result = str.get();
  table.emplace(cStr, std::move(str));
  return result;
}

CFTypeID CFStringGetTypeID(void) { return cf::kTypeIDString; }

// ---- Creation from characters ----

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  if (numChars < 0 || (numChars > 0 && !chars)) {
    std::fprintf(stderr, "CFStringCreateWithCharacters: bad character run (%d characters)\n",
                 static_cast<int>(numChars));
    return nullptr;
  }
  std::u16string text(static_cast<size_t>(numChars), u'\0');
  if (numChars > 0) std::memcpy(text.data(), chars, sizeof(UniChar) * numChars);
  return cf::newString(std::move(text));
}

CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator) {
  // The characters are copied even here. The caller's buffer is only handed to adoptBuffer, which
  // decides whether the string will free it.
  return cf::adoptBuffer(CFStringCreateWithCharacters(alloc, chars, numChars), chars, contentsDeallocator);
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringCreateCopy");
  if (!s) return nullptr;
  // An immutable string can't change, so the copy is the same object with one more reference. The
  // caller releases the result in the same way in both cases.
  if (!s->mutable_) return static_cast<CFStringRef>(CFRetain(s));
  return cf::newString(s->chars);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringCreateWithSubstring");
  if (!s || !cf::checkRange(range, s->chars.size(), "CFStringCreateWithSubstring")) return nullptr;
  return cf::newString(s->chars.substr(range.location, range.length));
}

// ---- Access ----

CFIndex CFStringGetLength(CFStringRef str) {
  // Returns 0 without a message for anything that isn't a string. Callers such as CFStringFind
  // build a range from it before the reference is checked and reported.
  const __CFString* s = asString(str);
  return s ? static_cast<CFIndex>(s->chars.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringGetCharacterAtIndex");
  if (!s) return 0;
  if (idx < 0 || static_cast<size_t>(idx) >= s->chars.size()) {
    std::fprintf(stderr, "CFStringGetCharacterAtIndex: index %d is outside the string (length %zu)\n",
                 static_cast<int>(idx), s->chars.size());
    return 0;
  }
  // Returns one unit, which for a character above U+FFFF is just half of its surrogate pair.
  return s->chars[idx];
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringGetCharacters");
  if (!s || !buffer || !cf::checkRange(range, s->chars.size(), "CFStringGetCharacters")) return;
  // buffer must have room for range.length units; nothing is written when a check above fails.
  if (range.length > 0) std::memcpy(buffer, s->chars.data() + range.location, sizeof(UniChar) * range.length);
}

const UniChar* CFStringGetCharactersPtr(CFStringRef str) {
  const __CFString* s = asString(str);
  // Only an immutable string can promise that its characters stay put.
  if (!s || s->mutable_) return nullptr;
  return reinterpret_cast<const UniChar*>(s->chars.data());
}

// Reads optional whitespace, one sign and ASCII digits, and ignores whatever follows: "  -12abc"
// gives -12. Text without digits gives 0.
SInt32 CFStringGetIntValue(CFStringRef str) {
  const __CFString* s = asString(str);
  if (!s) return 0;
  std::u16string_view text = view(s);
  size_t i = cf::skipWhitespace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  // The negative side reaches one further, to 2147483648, so that -2147483648 can be read exactly.
  // INT32_MIN is widened before it is negated because its positive counterpart doesn't fit in 32
  // bits.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // value is at most 2147483648 before this step, so the product plus a digit fits easily in 64
    // bits.
    value = value * 10 + (text[i] - u'0');
    if (value > limit) value = limit;  // saturate, but read on past the digits
  }
  return static_cast<SInt32>(negative ? -value : value);
}

double CFStringGetDoubleValue(CFStringRef str) {
  const __CFString* s = asString(str);
  if (!s) return 0.0;
  std::u16string_view text = view(s);
  size_t i = cf::skipWhitespace(text);
  // [sign] digits [. digits] [e [sign] digits], in ASCII.
  std::string number;
  // Moves characters that satisfy pred from text to number and returns how many there were, which
  // is how the code below tells whether any digits were present.
  auto take = [&](auto pred) {
    size_t n = 0;
    // The 0x80 test must come before the narrowing cast: U+0130 cut to eight bits would be 0x30
    // and pass for the digit "0".
    while (i < text.size() && text[i] < 0x80 && pred(static_cast<char>(text[i]))) {
      number.push_back(static_cast<char>(text[i++]));
      ++n;
    }
    return n;
  };
  auto isSign = [](char c) { return c == '+' || c == '-'; };
  auto isAsciiDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (i < text.size() && isSign(static_cast<char>(text[i]))) number.push_back(static_cast<char>(text[i++]));
  size_t mantissa = take(isAsciiDigit);
  if (i < text.size() && text[i] == u'.') {
    number.push_back('.');
    ++i;
    mantissa += take(isAsciiDigit);
  }
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "-" give
  // 0.
  if (mantissa == 0) return 0.0;
  if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    // Remembers the state before the exponent, since an "e" counts only if digits follow it.
    size_t mark = number.size(), back = i;
    number.push_back('e');
    ++i;
    if (i < text.size() && isSign(static_cast<char>(text[i]))) number.push_back(static_cast<char>(text[i++]));
    // Drops a marker without digits along with its sign, so "2em" and "2e+" both read as 2.
    if (take(isAsciiDigit) == 0) {
      number.resize(mark);
      i = back;
    }
  }
  // A fixed numeric locale keeps "." as the decimal point even when the process locale uses a
  // comma.
  return strtod_l(number.c_str(), nullptr, cf::cNumericLocale());
}

// ---- Comparing and finding ----

CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                                       CFStringCompareFlags options, CFLocaleRef) {
  const __CFString* sa = asString(a);
  const __CFString* sb = asString(b);
  if (!sa || !sb) {
    std::fprintf(stderr, "CFStringCompare: not a string\n");
    // Two invalid references compare as equal, and a valid string ranks above an invalid one.
    if (sa == sb) return kCFCompareEqualTo;
    return sa ? kCFCompareGreaterThan : kCFCompareLessThan;
  }
  if (!cf::checkRange(rangeToCompare, sa->chars.size(), "CFStringCompareWithOptions")) return kCFCompareLessThan;
  // The range cuts only a; b is compared whole. Comparing "abcdef" over {0, 3} with "abc"
  // therefore gives equal.
  return cf::compareViews(view(sa).substr(rangeToCompare.location, rangeToCompare.length), view(sb), options);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                              CFStringCompareFlags options) {
  return CFStringCompareWithOptionsAndLocale(a, b, rangeToCompare, options, nullptr);
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options) {
  return CFStringCompareWithOptionsAndLocale(a, b, CFRangeMake(0, CFStringGetLength(a)), options, nullptr);
}

Boolean CFStringFindWithOptions(CFStringRef str, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags options, CFRange* result) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringFindWithOptions");
  const __CFString* f = cf::stringOrComplain(stringToFind, "CFStringFindWithOptions");
  if (!s || !f || !cf::checkRange(rangeToSearch, s->chars.size(), "CFStringFindWithOptions")) return false;
  return cf::findIn(view(s), rangeToSearch, view(f), options, result);
}

CFRange CFStringFind(CFStringRef str, CFStringRef stringToFind, CFStringCompareFlags options) {
  CFRange result = CFRangeMake(kCFNotFound, 0);
  if (!CFStringFindWithOptions(str, stringToFind, CFRangeMake(0, CFStringGetLength(str)), options, &result))
    result = CFRangeMake(kCFNotFound, 0);
  return result;
}

Boolean CFStringFindCharacterFromSet(CFStringRef str, CFCharacterSetRef set, CFRange rangeToSearch,
                                     CFStringCompareFlags options, CFRange* result) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringFindCharacterFromSet");
  if (!s || !set || !cf::checkRange(rangeToSearch, s->chars.size(), "CFStringFindCharacterFromSet")) return false;
  std::u16string_view window = view(s).substr(rangeToSearch.location, rangeToSearch.length);
  const bool backwards = options & kCFCompareBackwards;
  const bool anchored = options & kCFCompareAnchored;
  size_t i = backwards ? window.size() : 0;
  while (backwards ? i > 0 : i < window.size()) {
    // Only one end moves: reading backwards lowers start, reading forwards raises end. The span
    // between them is the character just read, one or two units long.
    size_t start = i, end = i;
    uint32_t c = backwards ? cf::previousCodePoint(window, start) : cf::nextCodePoint(window, end);
    i = backwards ? start : end;
    if (CFCharacterSetIsLongCharacterMember(set, c)) {
      if (result)
        *result = CFRangeMake(rangeToSearch.location + static_cast<CFIndex>(start), static_cast<CFIndex>(end - start));
      return true;
    }
    // An anchored search looks at a single character, the first of the range or, when searching
    // backwards, the last.
    if (anchored) return false;
  }
  return false;
}

Boolean CFStringHasPrefix(CFStringRef str, CFStringRef prefix) {
  return CFStringFindWithOptions(str, prefix, CFRangeMake(0, CFStringGetLength(str)), kCFCompareAnchored, nullptr);
}

// Anchored and backwards together require the match to end where the string ends.
Boolean CFStringHasSuffix(CFStringRef str, CFStringRef suffix) {
  return CFStringFindWithOptions(str, suffix, CFRangeMake(0, CFStringGetLength(str)),
                                 kCFCompareAnchored | kCFCompareBackwards, nullptr);
}

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef str, CFStringRef separator) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringCreateArrayBySeparatingStrings");
  const __CFString* sep = cf::stringOrComplain(separator, "CFStringCreateArrayBySeparatingStrings");
  if (!s || !sep) return nullptr;
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (!array) return nullptr;
  CFIndex start = 0;
  // n matches give n + 1 pieces, with empty ones kept: "a,,b" split at "," gives "a", "" and "b".
  // If the separator is empty or not found, the array holds the whole string as its single piece.
  for (CFRange match : cf::findAll(view(s), CFRangeMake(0, CFStringGetLength(s)), view(sep), 0)) {
    // The Ref adopts the new string's only reference and drops it at the end of the turn. The
    // array's callbacks have retained the piece by then, so it lives on in the array.
    cf::Ref<const __CFString> piece = cf::Ref<const __CFString>::adopt(
        cf::newString(s->chars.substr(start, match.location - start)));
    CFArrayAppendValue(array, piece.get());
    start = match.location + match.length;
  }
  // Runs even when the string ends with a separator, which then yields a final empty piece.
  cf::Ref<const __CFString> last = cf::Ref<const __CFString>::adopt(cf::newString(s->chars.substr(start)));
  CFArrayAppendValue(array, last.get());
  return array;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef array, CFStringRef separator) {
  const __CFString* sep = cf::stringOrComplain(separator, "CFStringCreateByCombiningStrings");
  if (!array || !sep) {
    if (!array) std::fprintf(stderr, "CFStringCreateByCombiningStrings: NULL array\n");
    return nullptr;
  }
  std::u16string out;
  CFIndex count = CFArrayGetCount(array);
  for (CFIndex k = 0; k < count; ++k) {
    if (k > 0) out += sep->chars;
    const void* value = CFArrayGetValueAtIndex(array, k);
    // Elements that aren't strings contribute their description. A null element adds no text, but
    // the separators around it remain.
    if (const __CFString* piece = asString(value)) out += piece->chars;
    else if (value) out += cf::utf8ToUTF16(cf::asObject(value)->describe());
  }
  return cf::newString(std::move(out));
}

// ---- Mutable strings ----

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength) {
  if (maxLength < 0) {
    std::fprintf(stderr, "CFStringCreateMutable: negative maximum length %d\n", static_cast<int>(maxLength));
    return nullptr;
  }
  return new __CFString(std::u16string(), true, maxLength);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef str) {
  const __CFString* s = cf::stringOrComplain(str, "CFStringCreateMutableCopy");
  if (!s) return nullptr;
  // A maximum of 0 means no limit, so only a positive one is compared with the source's length.
  if (maxLength < 0 || (maxLength > 0 && s->chars.size() > static_cast<size_t>(maxLength))) {
    std::fprintf(stderr, "CFStringCreateMutableCopy: the string is longer than the maximum length %d\n",
                 static_cast<int>(maxLength));
    return nullptr;
  }
  return new __CFString(s->chars, true, maxLength);
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended) {
  __CFString* s = cf::mutableString(str, "CFStringAppend");
  const __CFString* a = cf::stringOrComplain(appended, "CFStringAppend");
  // Appending a string to itself works, because replaceUnits copies the new text before it changes
  // the units.
  if (s && a) cf::replaceUnits(s, s->chars.size(), 0, a->chars, "CFStringAppend");
}

void CFStringAppendCharacters(CFMutableStringRef str, const UniChar* chars, CFIndex numChars) {
  __CFString* s = cf::mutableString(str, "CFStringAppendCharacters");
  if (!s) return;
  if (numChars < 0 || (numChars > 0 && !chars)) {
    std::fprintf(stderr, "CFStringAppendCharacters: bad character run\n");
    return;
  }
  std::u16string text(static_cast<size_t>(numChars), u'\0');
  if (numChars > 0) std::memcpy(text.data(), chars, sizeof(UniChar) * numChars);
  cf::replaceUnits(s, s->chars.size(), 0, text, "CFStringAppendCharacters");
}

namespace {
void appendBytes(CFMutableStringRef str, const UInt8* bytes, size_t length, CFStringEncoding encoding,
                 const char* caller) {
  __CFString* s = cf::mutableString(str, caller);
  if (!s) return;
  // Decoding goes into a separate buffer, so bytes that are invalid in the encoding leave the
  // string as it was, even if some of them were decoded.
  std::u16string text;
  if (!cf::decodeBytes(bytes, length, encoding, text)) {
    std::fprintf(stderr, "%s: the text is not valid in encoding 0x%x\n", caller, static_cast<unsigned>(encoding));
    return;
  }
  cf::replaceUnits(s, s->chars.size(), 0, text, caller);
}
}  // namespace

void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding encoding) {
  if (!cStr) {
    std::fprintf(stderr, "CFStringAppendCString: NULL C string\n");
    return;
  }
  appendBytes(str, reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr), encoding, "CFStringAppendCString");
}

void CFStringAppendPascalString(CFMutableStringRef str, ConstStr255Param pStr, CFStringEncoding encoding) {
  if (!pStr) {
    std::fprintf(stderr, "CFStringAppendPascalString: NULL string\n");
    return;
  }
  // The first byte holds the length, so the text starts one byte later, has at most 255 bytes and
  // needs no terminator.
  appendBytes(str, pStr + 1, pStr[0], encoding, "CFStringAppendPascalString");
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef inserted) {
  __CFString* s = cf::mutableString(str, "CFStringInsert");
  const __CFString* a = cf::stringOrComplain(inserted, "CFStringInsert");
  // An empty range at idx checks the position alone and accepts idx equal to the length, which
  // inserts at the end.
  if (!s || !a || !cf::checkRange(CFRangeMake(idx, 0), s->chars.size(), "CFStringInsert")) return;
  cf::replaceUnits(s, idx, 0, a->chars, "CFStringInsert");
}

void CFStringDelete(CFMutableStringRef str, CFRange range) {
  __CFString* s = cf::mutableString(str, "CFStringDelete");
  if (!s || !cf::checkRange(range, s->chars.size(), "CFStringDelete")) return;
  cf::replaceUnits(s, range.location, range.length, u"", "CFStringDelete");
}

void CFStringReplace(CFMutableStringRef str, CFRange range, CFStringRef replacement) {
  __CFString* s = cf::mutableString(str, "CFStringReplace");
  const __CFString* r = cf::stringOrComplain(replacement, "CFStringReplace");
  if (!s || !r || !cf::checkRange(range, s->chars.size(), "CFStringReplace")) return;
  cf::replaceUnits(s, range.location, range.length, r->chars, "CFStringReplace");
}

void CFStringReplaceAll(CFMutableStringRef str, CFStringRef replacement) {
  __CFString* s = cf::mutableString(str, "CFStringReplaceAll");
  const __CFString* r = cf::stringOrComplain(replacement, "CFStringReplaceAll");
  if (s && r) cf::replaceUnits(s, 0, s->chars.size(), r->chars, "CFStringReplaceAll");
}

// Returns the number of matches replaced, or 0 if an argument is refused, nothing matches or the
// result would be too long.
CFIndex CFStringFindAndReplace(CFMutableStringRef str, CFStringRef stringToFind, CFStringRef replacement,
                               CFRange rangeToSearch, CFStringCompareFlags options) {
  __CFString* s = cf::mutableString(str, "CFStringFindAndReplace");
  const __CFString* f = cf::stringOrComplain(stringToFind, "CFStringFindAndReplace");
  const __CFString* r = cf::stringOrComplain(replacement, "CFStringFindAndReplace");
  if (!s || !f || !r || !cf::checkRange(rangeToSearch, s->chars.size(), "CFStringFindAndReplace")) return 0;
  // All matches are found before any text changes, so the replacement itself isn't searched:
  // replacing "a" by "aa" in "aa" gives "aaaa" and a count of 2.
  std::vector<CFRange> found = cf::findAll(view(s), rangeToSearch, view(f), options);
  if (found.empty()) return 0;
  // Build the result whole, so that a result over the maximum length
  // leaves the string as it was.
  if (options & kCFCompareBackwards) std::reverse(found.begin(), found.end());
  std::u16string out;
  size_t at = 0;
  // Needs the matches in ascending order, since each turn copies the gap from the previous match
  // up to this one. For "a-b-c" with "-" replaced by "+", the turns add "a+" and "b+", and the
  // append after the loop adds "c".
  for (CFRange m : found) {
    out.append(s->chars, at, m.location - at);
    out += r->chars;
    at = m.location + m.length;
  }
  out.append(s->chars, at, std::u16string::npos);
  if (!cf::replaceUnits(s, 0, s->chars.size(), out, "CFStringFindAndReplace")) return 0;
  return static_cast<CFIndex>(found.size());
}

void CFStringTrim(CFMutableStringRef str, CFStringRef trimString) {
  __CFString* s = cf::mutableString(str, "CFStringTrim");
  const __CFString* t = cf::stringOrComplain(trimString, "CFStringTrim");
  // An empty trim string would match without moving start, and the loops below would not end.
  if (!s || !t || t->chars.empty()) return;
  std::u16string_view text = view(s), trim = view(t);
  // Whole copies of the trim string are removed, first from the front and then from the back,
  // without crossing over: "xxaxx" trimmed by "xx" gives "a", and "xxx" gives "x".
  size_t start = 0, end = text.size();
  while (end - start >= trim.size() && text.substr(start, trim.size()) == trim) start += trim.size();
  while (end - start >= trim.size() && text.substr(end - trim.size(), trim.size()) == trim) end -= trim.size();
  // The result can't be longer than before, so the maximum length needs no check. substr builds a
  // new string before the assignment replaces the units that text views.
  s->chars = s->chars.substr(start, end - start);
}

void CFStringTrimWhitespace(CFMutableStringRef str) {
  __CFString* s = cf::mutableString(str, "CFStringTrimWhitespace");
  if (!s) return;
  std::u16string_view text = view(s);
  size_t start = cf::skipWhitespace(text);
  size_t end = text.size();
  // The leading whitespace is already excluded, so a string of nothing but whitespace ends here
  // with end equal to start and becomes empty. The condition also keeps i above 0, as
  // previousCodePoint requires.
  while (end > start) {
    size_t i = end;
    if (!cf::isWhitespaceOrNewline(cf::previousCodePoint(text, i))) break;
    end = i;
  }
  s->chars = s->chars.substr(start, end - start);
}

// The locale argument is ignored; mapCase applies the same rules for every caller.
void CFStringUppercase(CFMutableStringRef str, CFLocaleRef) { cf::mapCase(str, cf::CaseMapping::Upper, "CFStringUppercase"); }

void CFStringLowercase(CFMutableStringRef str, CFLocaleRef) { cf::mapCase(str, cf::CaseMapping::Lower, "CFStringLowercase"); }

void CFStringPad(CFMutableStringRef str, CFStringRef padString, CFIndex length, CFIndex indexIntoPad) {
  __CFString* s = cf::mutableString(str, "CFStringPad");
  if (!s) return;
  if (length < 0) {
    std::fprintf(stderr, "CFStringPad: negative length %d\n", static_cast<int>(length));
    return;
  }
  size_t target = static_cast<size_t>(length);
  // Shortening, or keeping the length, needs no pad string, so padString and indexIntoPad are not
  // examined in this case.
  if (target <= s->chars.size()) {
    s->chars.resize(target);
    return;
  }
  const __CFString* p = asString(padString);
  // Besides reporting bad arguments, this ensures that the pad string has at least one unit, which
  // the modulo below needs, and that the first index is inside it.
  if (!p || p->chars.empty() || indexIntoPad < 0 || static_cast<size_t>(indexIntoPad) >= p->chars.size()) {
    std::fprintf(stderr, "CFStringPad: no pad string, or index %d is outside it\n", static_cast<int>(indexIntoPad));
    return;
  }
  std::u16string padding;
  padding.reserve(target - s->chars.size());
  // Starts at indexIntoPad and wraps around the pad string. Padding "ab" to length 7 with "xyz"
  // from index 1 adds "yzxyz" and gives "abyzxyz".
  for (size_t k = indexIntoPad; padding.size() < target - s->chars.size(); k = (k + 1) % p->chars.size())
    padding.push_back(p->chars[k]);
  // The padding is appended in one step, so a target above the maximum length is refused with the
  // string unchanged.
  cf::replaceUnits(s, s->chars.size(), 0, padding, "CFStringPad");
}

}  // extern "C"
