// Character sets over ICU's UnicodeSet; the predefined sets are built from
// the Unicode general categories (see CFCharacterSet.h).
#include "platform/cf/CFCharacterSet.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdio>
#include <memory>

#include "platform/cf/StringImpl.h"

// Wraps an ICU UnicodeSet in a reference-counted object and puts a C interface over it. The
// creating functions gather members from a code point range, a string, another set or Unicode
// properties, then hand them to newSet, which freezes immutable ones. Mutating calls pass through
// mutableSet, which refuses immutable objects, and then edit the ICU set in place. The predefined
// sets are built together on first request and shared by the whole process. Membership tests
// answer false for a reference of the wrong type without printing anything.
struct __CFCharacterSet final : cf::Object {
  __CFCharacterSet(icu::UnicodeSet members, bool isMutable)
      : cf::Object(cf::kTypeIDCharacterSet), set(std::move(members)), mutable_(isMutable) {}

  // Compares members only, so a mutable and an immutable set with the same code points are equal.
  // The cast relies on the caller having established that other is a character set.
  bool equals(const cf::Object& other) const override {
    return set == static_cast<const __CFCharacterSet&>(other).set;
  }
  // Computed from the members alone, in step with equals; editing a mutable set can therefore
  // change its hash.
  CFHashCode hash() const override { return static_cast<CFHashCode>(set.hashCode()); }

  icu::UnicodeSet set;
  // False goes with a frozen set, true with one that can still be edited; newSet and
  // predefinedSets keep the two in agreement.
  bool mutable_;
};

namespace {

constexpr UChar32 kMaxCodePoint = 0x10FFFF;

const __CFCharacterSet* asSet(CFCharacterSetRef ref) {
  return cf::isType(ref, cf::kTypeIDCharacterSet) ? ref : nullptr;
}

const __CFCharacterSet* setOrComplain(CFCharacterSetRef ref, const char* caller) {
  const __CFCharacterSet* s = asSet(ref);
  if (!s) std::fprintf(stderr, "%s: not a character set\n", caller);
  return s;
}

// The flag is tested at run time because a cast can give an immutable set the mutable reference
// type.
__CFCharacterSet* mutableSet(CFMutableCharacterSetRef ref, const char* caller) {
  if (!setOrComplain(ref, caller)) return nullptr;
  if (!ref->mutable_) {
    std::fprintf(stderr, "%s: the character set is immutable\n", caller);
    return nullptr;
  }
  return ref;
}

// The code points of a range, or false (with a line naming the caller) when
// it leaves the code space.
bool codePointRange(CFRange range, const char* caller, UChar32& first, UChar32& last) {
  // The sum is formed in 64 bits so that two large 32-bit values cannot wrap past the test.
  // {0x10FFFF, 1} ends exactly at the limit 0x110000 and passes; {0x10FFFF, 2} does not.
  if (range.location < 0 || range.length < 0 ||
      static_cast<int64_t>(range.location) + range.length > static_cast<int64_t>(kMaxCodePoint) + 1) {
    std::fprintf(stderr, "%s: range {%d, %d} is outside the Unicode code space\n", caller,
                 static_cast<int>(range.location), static_cast<int>(range.length));
    return false;
  }
  first = range.location;
  // Inclusive: {0x41, 3} gives 0x41 to 0x43. An empty range passes too but leaves last one below
  // first ({0, 0} gives -1), so callers test the length before using the pair.
  last = range.location + range.length - 1;
  return true;
}

// The characters of a string, surrogate pairs as one; a lone surrogate is
// taken as itself.
icu::UnicodeSet charactersOf(const __CFString* s) {
  icu::UnicodeSet members;
  const std::u16string& chars = s->chars;
  for (size_t i = 0; i < chars.size();) {
    UChar32 c;
    // Advances i itself, by two units for a surrogate pair, which is why the loop header has no
    // increment: D83D DE00 is added as the single member U+1F600.
    U16_NEXT(chars.data(), i, chars.size(), c);
    members.add(c);
  }
  return members;
}

const __CFString* stringOrComplain(CFStringRef str, const char* caller) {
  const __CFString* s = cf::asString(str);
  if (!s) std::fprintf(stderr, "%s: not a string\n", caller);
  return s;
}

icu::UnicodeSet categories(uint32_t mask) {
  icu::UnicodeSet s;
  UErrorCode err = U_ZERO_ERROR;
  // For this property ICU takes a bit mask of categories as the value, so one call collects
  // several categories.
  s.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, static_cast<int32_t>(mask), err);
  if (U_FAILURE(err)) std::fprintf(stderr, "CFCharacterSet: ICU property lookup failed (%s)\n", u_errorName(err));
  return s;
}

icu::UnicodeSet newlines() {
  icu::UnicodeSet s(0x000A, 0x000D);
  s.add(0x0085).add(0x2028).add(0x2029);
  return s;
}

icu::UnicodeSet predefinedMembers(CFCharacterSetPredefinedSet which) {
  switch (which) {
    case kCFCharacterSetControl: return categories(U_GC_CC_MASK | U_GC_CF_MASK);
    // Tab is a control character (Cc), not a space separator, so it has to be added by hand.
    case kCFCharacterSetWhitespace: return categories(U_GC_ZS_MASK).add(0x0009);
    case kCFCharacterSetWhitespaceAndNewline: return categories(U_GC_ZS_MASK).add(0x0009).addAll(newlines());
    case kCFCharacterSetDecimalDigit: return categories(U_GC_ND_MASK);
    case kCFCharacterSetLetter: return categories(U_GC_L_MASK | U_GC_M_MASK);
    case kCFCharacterSetLowercaseLetter: {
      icu::UnicodeSet s;
      UErrorCode err = U_ZERO_ERROR;
      // The Lowercase property reaches beyond Ll, for example to U+00AA, whose category is Lo.
      s.applyIntPropertyValue(UCHAR_LOWERCASE, 1, err);
      return s.addAll(categories(U_GC_LL_MASK));
    }
    case kCFCharacterSetUppercaseLetter: return categories(U_GC_LU_MASK | U_GC_LT_MASK);
    case kCFCharacterSetAlphaNumeric: return categories(U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
    case kCFCharacterSetPunctuation: return categories(U_GC_P_MASK);
    case kCFCharacterSetNewline: return newlines();
    default: return icu::UnicodeSet();
  }
}

// The identifiers have gaps (7 is followed by 10, 11 and 15), so a set is found by its position
// here, not by its value. A new predefined set needs an entry here as well as a case in
// predefinedMembers.
constexpr CFCharacterSetPredefinedSet kPredefined[] = {
    kCFCharacterSetControl,         kCFCharacterSetWhitespace, kCFCharacterSetWhitespaceAndNewline,
    kCFCharacterSetDecimalDigit,    kCFCharacterSetLetter,     kCFCharacterSetLowercaseLetter,
    kCFCharacterSetUppercaseLetter, kCFCharacterSetAlphaNumeric, kCFCharacterSetPunctuation,
    kCFCharacterSetNewline};
constexpr size_t kPredefinedCount = sizeof kPredefined / sizeof kPredefined[0];

// Process-wide: the predefined sets, built on first use, immortal, frozen
// (so that threads may read them at once) and never freed.
const std::array<__CFCharacterSet*, kPredefinedCount>& predefinedSets() {
  // Initialization of a function-local static runs once even when several threads arrive together;
  // later calls only read the array.
  static const auto sets = [] {
    std::array<__CFCharacterSet*, kPredefinedCount> a{};
    for (size_t k = 0; k < kPredefinedCount; ++k) {
      icu::UnicodeSet members = predefinedMembers(kPredefined[k]);
      members.freeze();
      a[k] = new __CFCharacterSet(std::move(members), false);
      a[k]->makeImmortal();
    }
    return a;
  }();
  return sets;
}

CFCharacterSetRef newSet(icu::UnicodeSet members, bool isMutable) {
  if (!isMutable) members.freeze();
  return new __CFCharacterSet(std::move(members), isMutable);
}

// A copy that can change: ICU's own copy of a frozen set stays frozen.
icu::UnicodeSet thawedCopy(const __CFCharacterSet* s) {
  // Adding to a fresh set carries over the members but not the frozen state. ICU silently ignores
  // edits to a frozen set, so a mutable copy made any other way from an immutable one would never
  // change.
  icu::UnicodeSet copy;
  copy.addAll(s->set);
  return copy;
}

}  // namespace

extern "C" {

CFTypeID CFCharacterSetGetTypeID(void) { return cf::kTypeIDCharacterSet; }

CFCharacterSetRef CFCharacterSetGetPredefined(CFCharacterSetPredefinedSet which) {
  // The index is shared: predefinedSets fills slot k from kPredefined[k].
  for (size_t k = 0; k < kPredefinedCount; ++k)
    if (kPredefined[k] == which) return predefinedSets()[k];
  std::fprintf(stderr, "CFCharacterSetGetPredefined: unknown set %d\n", static_cast<int>(which));
  return nullptr;
}

CFCharacterSetRef CFCharacterSetCreateWithCharactersInRange(CFAllocatorRef, CFRange range) {
  UChar32 first, last;
  if (!codePointRange(range, "CFCharacterSetCreateWithCharactersInRange", first, last)) return nullptr;
  return newSet(range.length > 0 ? icu::UnicodeSet(first, last) : icu::UnicodeSet(), false);
}

CFCharacterSetRef CFCharacterSetCreateWithCharactersInString(CFAllocatorRef, CFStringRef str) {
  const __CFString* s = stringOrComplain(str, "CFCharacterSetCreateWithCharactersInString");
  return s ? newSet(charactersOf(s), false) : nullptr;
}

CFCharacterSetRef CFCharacterSetCreateCopy(CFAllocatorRef, CFCharacterSetRef set) {
  const __CFCharacterSet* s = setOrComplain(set, "CFCharacterSetCreateCopy");
  // Makes a new object even when the source is immutable; for a mutable source this is a snapshot
  // that later edits do not reach.
  return s ? newSet(thawedCopy(s), false) : nullptr;
}

CFMutableCharacterSetRef CFCharacterSetCreateMutable(CFAllocatorRef) {
  return const_cast<__CFCharacterSet*>(newSet(icu::UnicodeSet(), true));
}

CFMutableCharacterSetRef CFCharacterSetCreateMutableCopy(CFAllocatorRef, CFCharacterSetRef set) {
  const __CFCharacterSet* s = setOrComplain(set, "CFCharacterSetCreateMutableCopy");
  return s ? const_cast<__CFCharacterSet*>(newSet(thawedCopy(s), true)) : nullptr;
}

Boolean CFCharacterSetIsLongCharacterMember(CFCharacterSetRef set, UTF32Char c) {
  const __CFCharacterSet* s = asSet(set);
  // The upper bound is tested while c is still unsigned, since a value above 0x7FFFFFFF would turn
  // negative in the signed UChar32.
  return s && c <= static_cast<UTF32Char>(kMaxCodePoint) && s->set.contains(static_cast<UChar32>(c));
}

Boolean CFCharacterSetIsCharacterMember(CFCharacterSetRef set, UniChar c) {
  // A UniChar is one UTF-16 unit, so half of a surrogate pair is looked up as the surrogate
  // itself, not as the character the pair encodes.
  return CFCharacterSetIsLongCharacterMember(set, c);
}

void CFCharacterSetAddCharactersInRange(CFMutableCharacterSetRef set, CFRange range) {
  __CFCharacterSet* s = mutableSet(set, "CFCharacterSetAddCharactersInRange");
  UChar32 first, last;
  // The order matters: first and last are set only once codePointRange has succeeded. An empty
  // range is accepted and changes nothing.
  if (s && codePointRange(range, "CFCharacterSetAddCharactersInRange", first, last) && range.length > 0)
    s->set.add(first, last);
}

void CFCharacterSetRemoveCharactersInRange(CFMutableCharacterSetRef set, CFRange range) {
  __CFCharacterSet* s = mutableSet(set, "CFCharacterSetRemoveCharactersInRange");
  UChar32 first, last;
  if (s && codePointRange(range, "CFCharacterSetRemoveCharactersInRange", first, last) && range.length > 0)
    s->set.remove(first, last);
}

void CFCharacterSetAddCharactersInString(CFMutableCharacterSetRef set, CFStringRef str) {
  __CFCharacterSet* s = mutableSet(set, "CFCharacterSetAddCharactersInString");
  const __CFString* text = stringOrComplain(str, "CFCharacterSetAddCharactersInString");
  // Both arguments have been checked by now, so two bad ones give two messages, and the set
  // changes only when both are good.
  if (s && text) s->set.addAll(charactersOf(text));
}

void CFCharacterSetRemoveCharactersInString(CFMutableCharacterSetRef set, CFStringRef str) {
  __CFCharacterSet* s = mutableSet(set, "CFCharacterSetRemoveCharactersInString");
  const __CFString* text = stringOrComplain(str, "CFCharacterSetRemoveCharactersInString");
  if (s && text) s->set.removeAll(charactersOf(text));
}

void CFCharacterSetInvert(CFMutableCharacterSetRef set) {
  __CFCharacterSet* s = mutableSet(set, "CFCharacterSetInvert");
  // Complements over the whole code space, surrogates and unassigned code points included: a set
  // of 0x41 to 0x43 becomes 0 to 0x40 and 0x44 to 0x10FFFF.
  if (s) s->set.complement();
}

}  // extern "C"
