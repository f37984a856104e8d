// Strings: creation, UTF-16 access, comparison and search options,
// separation, the mutable operations (and the ones they must refuse), and
// number parsing.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace {

using StringRef = cf::Ref<const __CFString>;
using MutableRef = cf::Ref<__CFString>;

// The Create call returns a reference that the caller owns, so the result is adopted and the Ref
// gives it back when it goes out of scope. Bytes that do not convert leave the Ref empty, which is
// why tests with unusual text assert on it first.
StringRef make(const char* utf8) {
  return StringRef::adopt(CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8));
}

// The immutable string from make is a temporary that lives until the full expression ends, long
// enough for the copy to read it. A maxLength of 0 means no limit; a positive one caps the length
// in UTF-16 units.
MutableRef makeMutable(const char* utf8, CFIndex maxLength = 0) {
  return MutableRef::adopt(CFStringCreateMutableCopy(nullptr, maxLength, make(utf8).get()));
}

// Tests compare UTF-8 bytes through this helper, so expected values can be plain literals with hex
// escapes.
std::string text(CFStringRef s) { return cf::stringToUTF8(s); }

// Runs f with standard error captured and returns what it printed.
template <typename F>
std::string stderrOf(F f) {
  // Captures cannot nest, so f must not call stderrOf itself. It must also return normally, or the
  // capture is never ended.
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// A label of letters, digits and a few marks, for the names test lists
// show.
std::string label(const std::string& s) {
  // Bytes outside the accepted set become x and two hex digits, so the two bytes of an e acute
  // come out as xC3xA9. A real x is kept as it is, so different strings can share a label; that
  // does no harm, because the suites are instantiated with the default index names and labels are
  // only shown beside them.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned because isalnum is undefined for negative values, and because c
  // >> 4 must stay within 0 to 15 to index kHex.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '.' || c == ',' || c == '-' || c == '+') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '_';
    } else {
      out += 'x';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // An empty string gets a visible word, so that a row testing one does not print as a gap.
  return out.empty() ? "empty" : out;
}

// ---- Creation and access ----

TEST(StringCreate, FromCStringCharactersAndCopies) {
  StringRef utf8 = make("Tray 1 \xC3\xA9");
  ASSERT_TRUE(utf8);
  EXPECT_EQ(text(utf8.get()), "Tray 1 \xC3\xA9");
  // The accented letter takes two bytes in UTF-8 but one UTF-16 unit, so nine bytes make a length
  // of 8.
  EXPECT_EQ(CFStringGetLength(utf8.get()), 8);

  const UniChar chars[] = {'O', 'K', 0x00E9};
  StringRef fromChars = StringRef::adopt(CFStringCreateWithCharacters(nullptr, chars, 3));
  EXPECT_EQ(text(fromChars.get()), "OK\xC3\xA9");

  // An immutable copy of an immutable string may be the same object; a copy
  // of a mutable string must not follow later changes.
  MutableRef m = makeMutable("draft");
  // The copy is taken before the append, so it must keep the five units it saw then.
  StringRef snapshot = StringRef::adopt(CFStringCreateCopy(nullptr, m.get()));
  CFStringAppend(m.get(), CFSTR(" 2"));
  EXPECT_EQ(text(snapshot.get()), "draft");
  EXPECT_EQ(text(m.get()), "draft 2");
  // A mutable string offers no direct pointer, since a later change could move or rewrite its
  // characters. The immutable snapshot must offer one.
  EXPECT_EQ(CFStringGetCharactersPtr(m.get()), nullptr);
  EXPECT_NE(CFStringGetCharactersPtr(snapshot.get()), nullptr);
}

TEST(StringCreate, BadArgumentsGiveNull) {
  EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(CFStringCreateWithCharacters(nullptr, nullptr, 3), nullptr);
  EXPECT_EQ(CFStringCreateWithCharacters(nullptr, nullptr, -1), nullptr);
  EXPECT_EQ(CFStringCreateCopy(nullptr, nullptr), nullptr);
  // In both calls the range leaves the string: 2 + 2 is 4, past the length of 3, and the next
  // starts below 0. The range is not clipped to fit; no string is made.
  EXPECT_EQ(CFStringCreateWithSubstring(nullptr, CFSTR("abc"), CFRangeMake(2, 2)), nullptr);
  EXPECT_EQ(CFStringCreateWithSubstring(nullptr, CFSTR("abc"), CFRangeMake(-1, 1)), nullptr);
  StringRef sub = StringRef::adopt(CFStringCreateWithSubstring(nullptr, CFSTR("abcdef"), CFRangeMake(2, 3)));
  EXPECT_EQ(text(sub.get()), "cde");
}

TEST(StringCreate, NoCopyCreatorsFreeTheBufferTheyAreGiven) {
  // Under the leak checker a buffer that is never freed fails the test.
  auto* owned = static_cast<UniChar*>(std::malloc(2 * sizeof(UniChar)));
  // The buffer has to come from malloc, because the default allocator passed as the deallocator is
  // what will free it.
  owned[0] = 'h';
  owned[1] = 'i';
  StringRef s = StringRef::adopt(CFStringCreateWithCharactersNoCopy(nullptr, owned, 2, kCFAllocatorDefault));
  EXPECT_EQ(text(s.get()), "hi");

  // With kCFAllocatorNull the buffer stays the caller's.
  UniChar kept[] = {'o', 'k'};
  // The string may go on reading the stack array, so the array must outlive it. It does, because
  // kept is declared first and is therefore destroyed after t.
  StringRef t = StringRef::adopt(CFStringCreateWithCharactersNoCopy(nullptr, kept, 2, kCFAllocatorNull));
  EXPECT_EQ(text(t.get()), "ok");

  // strdup allocates with malloc, which matches the default deallocator given below. The test must
  // not free cstr itself.
  char* cstr = strdup("paper");
  StringRef c = StringRef::adopt(
      CFStringCreateWithCStringNoCopy(nullptr, cstr, kCFStringEncodingUTF8, kCFAllocatorDefault));
  EXPECT_EQ(text(c.get()), "paper");
}

TEST(StringAccess, LengthsAndIndexesCountUTF16Units) {
  // The literal is split before b because b is a hex digit and would otherwise be read as part of
  // the \x80 escape.
  StringRef s = make("a\xF0\x9F\x98\x80" "b");  // a, U+1F600, b
  ASSERT_TRUE(s);
  EXPECT_EQ(CFStringGetLength(s.get()), 4);
  EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 0), 'a');
  // U+1F600 less 0x10000 is 0xF600. Its top ten bits, 0x3D, are added to 0xD800 and its low ten
  // bits, 0x200, to 0xDC00, which gives the pair D83D DE00.
  EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 1), 0xD83D);
  EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 2), 0xDE00);
  EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 3), 'b');
  // The third slot lies beyond the two units requested, so finding it still zero shows that the
  // copy stops at the range's length.
  UniChar buf[3] = {0, 0, 0};
  CFStringGetCharacters(s.get(), CFRangeMake(1, 2), buf);
  EXPECT_EQ(buf[0], 0xD83D);
  EXPECT_EQ(buf[1], 0xDE00);
  EXPECT_EQ(buf[2], 0);
}

TEST(StringAccess, OutOfRangeReadsAnswerNothingAndSaySo) {
  StringRef s = make("abc");
  // Starting from 1 proves that the 0 checked below came from the call. Index 3 equals the length,
  // so it is the first invalid index.
  UniChar got = 1;
  std::string err = stderrOf([&] { got = CFStringGetCharacterAtIndex(s.get(), 3); });
  EXPECT_EQ(got, 0);
  EXPECT_NE(err.find("CFStringGetCharacterAtIndex"), std::string::npos);
  // This call is outside stderrOf, so only its answer is checked, not what it prints.
  EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), -1), 0);

  // The sevens mark untouched slots. The range (2, 2) ends at 4, one past the string; although
  // unit 2 exists, nothing at all may be copied.
  UniChar buf[4] = {7, 7, 7, 7};
  CFStringGetCharacters(s.get(), CFRangeMake(2, 2), buf);
  CFStringGetCharacters(s.get(), CFRangeMake(-1, 1), buf);
  for (UniChar c : buf) EXPECT_EQ(c, 7);
  EXPECT_EQ(CFStringGetLength(nullptr), 0);
}

TEST(StringAccess, EqualStringsHashAlikeWhateverTheirMutability) {
  StringRef a = make("Stock Library");
  MutableRef b = makeMutable("Stock Library");
  // Strings used as dictionary keys or set members rely on this pair of checks: objects that
  // compare equal must hash alike, or a lookup with the mutable form would miss the immutable one.
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  EXPECT_FALSE(CFEqual(a.get(), CFSTR("Stock library")));
}

// ---- Comparing ----

struct CompareCase {
  // The strings are literals with static lifetime, so the rows can be copied into the parameter
  // list without owning them.
  const char* a;
  const char* b;
  CFStringCompareFlags flags;
  CFComparisonResult expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as CompareCase. The flags are printed too, since several rows differ in nothing else.
void PrintTo(const CompareCase& c, std::ostream* os) {
  *os << label(c.a) << "_vs_" << label(c.b) << "_options" << c.flags;
}

// This fixture serves the TEST_P cases only. Instantiated tests carry the Options/ prefix, which
// keeps their suite apart from the plain TEST below that uses the same name.
class StringCompare : public testing::TestWithParam<CompareCase> {};

// The results are -1, 0 and 1, so negating the expected value gives the answer for swapped sides,
// and each row checks both directions.
TEST_P(StringCompare, GivesTheOrder) {
  const CompareCase& c = GetParam();
  StringRef a = make(c.a), b = make(c.b);
  EXPECT_EQ(CFStringCompare(a.get(), b.get(), c.flags), c.expected) << c.a << " vs " << c.b;
  // Swapping the sides swaps the answer.
  EXPECT_EQ(CFStringCompare(b.get(), a.get(), c.flags), -c.expected) << c.b << " vs " << c.a;
}

// Without options units compare by value, so "Tray 10" sorts before "Tray 9" because 1 is below 9.
// Comparing numerically takes the run of digits as one number, so 10 follows 9 and 010 equals 10.
// A string that is a prefix of the other sorts first.
INSTANTIATE_TEST_SUITE_P(
    Options, StringCompare,
    testing::Values(CompareCase{"abc", "abd", 0, kCFCompareLessThan},
                    CompareCase{"abc", "abc", 0, kCFCompareEqualTo},
                    CompareCase{"ab", "abc", 0, kCFCompareLessThan},
                    CompareCase{"", "", 0, kCFCompareEqualTo},
                    CompareCase{"abc", "ABC", 0, kCFCompareGreaterThan},
                    CompareCase{"abc", "ABC", kCFCompareCaseInsensitive, kCFCompareEqualTo},
                    CompareCase{"Caf\xC3\xA9", "CAF\xC3\x89", kCFCompareCaseInsensitive, kCFCompareEqualTo},
                    CompareCase{"apple", "Banana", kCFCompareCaseInsensitive, kCFCompareLessThan},
                    CompareCase{"Tray 10", "Tray 9", 0, kCFCompareLessThan},
                    CompareCase{"Tray 10", "Tray 9", kCFCompareNumerically, kCFCompareGreaterThan},
                    CompareCase{"Tray 010", "Tray 10", kCFCompareNumerically, kCFCompareEqualTo},
                    CompareCase{"Tray 2b", "Tray 2a", kCFCompareNumerically, kCFCompareGreaterThan},
                    CompareCase{"tray 10", "TRAY 9", kCFCompareNumerically | kCFCompareCaseInsensitive,
                                kCFCompareGreaterThan},
                    // Arabic-Indic digits: 2 before 10.
                    CompareCase{"\xD9\xA2", "\xD9\xA1\xD9\xA0", kCFCompareNumerically, kCFCompareLessThan},
                    // Anchored and backwards only steer searches.
                    CompareCase{"abc", "abd", kCFCompareAnchored, kCFCompareLessThan},
                    CompareCase{"abc", "abd", kCFCompareBackwards, kCFCompareLessThan}));

TEST(StringCompare, WithOptionsComparesTheRangeOnly) {
  StringRef s = make("Paper Tray 2");
  // Units 6 to 9 of the first string are "Tray". The range applies to the first string only; the
  // second is compared whole.
  EXPECT_EQ(CFStringCompareWithOptions(s.get(), CFSTR("tray"), CFRangeMake(6, 4), kCFCompareCaseInsensitive),
            kCFCompareEqualTo);
  EXPECT_EQ(CFStringCompareWithOptions(s.get(), CFSTR("Tray"), CFRangeMake(6, 4), 0), kCFCompareEqualTo);
  // One unit more takes in the space after "Tray", so the left side is longer and sorts after its
  // own prefix.
  EXPECT_EQ(CFStringCompareWithOptions(s.get(), CFSTR("Tray"), CFRangeMake(6, 5), 0), kCFCompareGreaterThan);
}

// ---- Finding ----

struct FindCase {
  const char* hay;
  const char* needle;
  CFStringCompareFlags flags;
  CFIndex location;  // kCFNotFound when there is no match
  // Counted in UTF-16 units of the searched string, and 0 when there is no match.
  CFIndex length;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << label(c.needle) << "_in_" << label(c.hay) << "_options" << c.flags;
}

class StringFind : public testing::TestWithParam<FindCase> {};

// Both fields are checked, so a failed search must give the pair kCFNotFound and 0, not just one
// of them.
TEST_P(StringFind, FindsTheMatch) {
  const FindCase& c = GetParam();
  StringRef hay = make(c.hay), needle = make(c.needle);
  CFRange r = CFStringFind(hay.get(), needle.get(), c.flags);
  EXPECT_EQ(r.location, c.location) << c.hay << " / " << c.needle;
  EXPECT_EQ(r.length, c.length) << c.hay << " / " << c.needle;
}

// In "abcabc" a backwards search gives the last match, at 3, still counted from the start.
// Anchored allows a match at the start only, or at the end when combined with backwards. An empty
// needle is never found. The emoji takes two units, which puts b at 3. Some literals are split so
// that a following b, e or E is not read into the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Options, StringFind,
    testing::Values(FindCase{"Paper Tray 1", "Tray", 0, 6, 4},
                    FindCase{"Paper Tray 1", "tray", 0, kCFNotFound, 0},
                    FindCase{"Paper Tray 1", "tray", kCFCompareCaseInsensitive, 6, 4},
                    FindCase{"abcabc", "abc", 0, 0, 3},
                    FindCase{"abcabc", "abc", kCFCompareBackwards, 3, 3},
                    FindCase{"abcabc", "abc", kCFCompareAnchored, 0, 3},
                    FindCase{"abcabc", "abc", kCFCompareAnchored | kCFCompareBackwards, 3, 3},
                    FindCase{"xabc", "abc", kCFCompareAnchored, kCFNotFound, 0},
                    FindCase{"abcx", "abc", kCFCompareAnchored | kCFCompareBackwards, kCFNotFound, 0},
                    FindCase{"abc", "", 0, kCFNotFound, 0},
                    FindCase{"", "a", 0, kCFNotFound, 0},
                    FindCase{"ab", "abc", 0, kCFNotFound, 0},
                    FindCase{"a\xF0\x9F\x98\x80" "b", "b", 0, 3, 1},
                    FindCase{"Stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", kCFCompareCaseInsensitive, 0, 6}));

TEST(StringFind, WithOptionsSearchesOnlyTheRange) {
  StringRef s = make("abcabc");
  // The impossible start values show that a successful search fills in the result.
  CFRange r{-5, -5};
  // The range covers "bcabc", yet the location is 3, counted from the start of the string and not
  // from the start of the range.
  EXPECT_TRUE(CFStringFindWithOptions(s.get(), CFSTR("abc"), CFRangeMake(1, 5), 0, &r));
  EXPECT_EQ(r.location, 3);
  EXPECT_EQ(r.length, 3);
  // This range stops at index 5, one unit short of the second match's end. A match has to lie
  // wholly inside the range.
  EXPECT_FALSE(CFStringFindWithOptions(s.get(), CFSTR("abc"), CFRangeMake(1, 4), 0, &r));
  // Searching backwards from index 5 cannot use the match at 3, which needs index 6, so the first
  // one is found.
  EXPECT_TRUE(CFStringFindWithOptions(s.get(), CFSTR("abc"), CFRangeMake(0, 5), kCFCompareBackwards, &r));
  EXPECT_EQ(r.location, 0);
  // 4 + 5 runs past the length of 6, so the search reports no match.
  EXPECT_FALSE(CFStringFindWithOptions(s.get(), CFSTR("abc"), CFRangeMake(4, 5), 0, &r));
}

TEST(StringFind, PrefixAndSuffix) {
  StringRef s = make("com.orvel.print.JobLevelStock");
  EXPECT_TRUE(CFStringHasPrefix(s.get(), CFSTR("com.orvel.")));
  EXPECT_FALSE(CFStringHasPrefix(s.get(), CFSTR("orvel")));
  EXPECT_TRUE(CFStringHasSuffix(s.get(), CFSTR("Stock")));
  EXPECT_FALSE(CFStringHasSuffix(s.get(), CFSTR("Level")));
  // An empty prefix counts as no match, in line with the empty needle in the table above, although
  // many string libraries answer true here.
  EXPECT_FALSE(CFStringHasPrefix(s.get(), CFSTR("")));
  EXPECT_FALSE(CFStringHasPrefix(CFSTR("ab"), CFSTR("abc")));
  EXPECT_FALSE(CFStringHasSuffix(nullptr, CFSTR("a")));
}

TEST(StringFind, CharacterFromSet) {
  // A predefined set comes from a Get function, so the test does not own it and must not adopt or
  // release it.
  CFCharacterSetRef digits = CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit);
  StringRef s = make("Tray 12");
  CFRange r{};
  ASSERT_TRUE(CFStringFindCharacterFromSet(s.get(), digits, CFRangeMake(0, 7), 0, &r));
  EXPECT_EQ(r.location, 5);
  EXPECT_EQ(r.length, 1);
  ASSERT_TRUE(CFStringFindCharacterFromSet(s.get(), digits, CFRangeMake(0, 7), kCFCompareBackwards, &r));
  EXPECT_EQ(r.location, 6);
  // Anchored looks at the first character of the range alone. That is T, so the digits further on
  // do not count.
  EXPECT_FALSE(CFStringFindCharacterFromSet(s.get(), digits, CFRangeMake(0, 7), kCFCompareAnchored, &r));
  EXPECT_FALSE(CFStringFindCharacterFromSet(s.get(), digits, CFRangeMake(0, 5), 0, &r));
  // 3 + 9 is 12, past the length of 7, so the range is refused even though it contains both
  // digits.
  EXPECT_FALSE(CFStringFindCharacterFromSet(s.get(), digits, CFRangeMake(3, 9), 0, &r));

  // A member outside the Basic Multilingual Plane is found whole.
  StringRef wide = make("x\xF0\x9D\x9F\x98");  // x, U+1D7D8 MATHEMATICAL DOUBLE-STRUCK DIGIT ZERO
  ASSERT_TRUE(CFStringFindCharacterFromSet(wide.get(), digits, CFRangeMake(0, 3), 0, &r));
  EXPECT_EQ(r.location, 1);
  EXPECT_EQ(r.length, 2);
  // Going backwards, the search meets the low surrogate at 2 first and has to join it with the
  // high one at 1. The answer is therefore the same pair as in the forward search.
  ASSERT_TRUE(CFStringFindCharacterFromSet(wide.get(), digits, CFRangeMake(0, 3), kCFCompareBackwards, &r));
  EXPECT_EQ(r.location, 1);
  EXPECT_EQ(r.length, 2);
}

// ---- Separating and combining ----

struct SeparateCase {
  const char* text;
  const char* separator;
  // The expected pieces in order, with empty strings where separators touch each other or an end
  // of the text.
  std::vector<std::string> pieces;
};

void PrintTo(const SeparateCase& c, std::ostream* os) { *os << label(c.text) << "_by_" << label(c.separator); }

class StringSeparate : public testing::TestWithParam<SeparateCase> {};

// Joining the pieces with the same separator must rebuild the input exactly, so a lost empty piece
// would show up twice: in the count and in the joined text.
TEST_P(StringSeparate, SplitsAndCombinesBack) {
  const SeparateCase& c = GetParam();
  StringRef s = make(c.text), sep = make(c.separator);
  cf::Ref<const __CFArray> array =
      cf::Ref<const __CFArray>::adopt(CFStringCreateArrayBySeparatingStrings(nullptr, s.get(), sep.get()));
  ASSERT_TRUE(array);
  // This is an assertion and not an expectation because the loop below indexes the array by the
  // expected count, and a shorter array would be read past its end.
  ASSERT_EQ(CFArrayGetCount(array.get()), static_cast<CFIndex>(c.pieces.size()));
  for (size_t k = 0; k < c.pieces.size(); ++k)
    EXPECT_EQ(text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array.get(), k))), c.pieces[k]) << k;
  StringRef joined = StringRef::adopt(CFStringCreateByCombiningStrings(nullptr, array.get(), sep.get()));
  EXPECT_EQ(text(joined.get()), c.text);
}

// The number of pieces is one more than the number of separators found: "a,b,,c" has three commas
// and four pieces, and a lone comma gives two empty ones. Empty text still gives one empty piece,
// and an empty separator leaves the text whole.
INSTANTIATE_TEST_SUITE_P(Table, StringSeparate,
                         testing::Values(SeparateCase{"a,b,,c", ",", {"a", "b", "", "c"}},
                                         SeparateCase{"abc", ",", {"abc"}},
                                         SeparateCase{"", ",", {""}},
                                         SeparateCase{",", ",", {"", ""}},
                                         SeparateCase{"A4--Letter--Legal", "--", {"A4", "Letter", "Legal"}},
                                         SeparateCase{"abc", "", {"abc"}}));

TEST(StringSeparate, NullArgumentsGiveNull) {
  EXPECT_EQ(CFStringCreateArrayBySeparatingStrings(nullptr, nullptr, CFSTR(",")), nullptr);
  EXPECT_EQ(CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("a"), nullptr), nullptr);
  EXPECT_EQ(CFStringCreateByCombiningStrings(nullptr, nullptr, CFSTR(",")), nullptr);
}

// ---- Mutable strings ----

TEST(StringMutable, AppendInsertDeleteReplace) {
  // A maximum length of 0 means the string may grow without limit.
  MutableRef s = MutableRef::adopt(CFStringCreateMutable(nullptr, 0));
  CFStringAppend(s.get(), CFSTR("Paper"));
  CFStringAppendCString(s.get(), " Tr\xC3\xA4y", kCFStringEncodingUTF8);
  const UniChar digits[] = {' ', '1'};
  CFStringAppendCharacters(s.get(), digits, 2);
  EXPECT_EQ(text(s.get()), "Paper Tr\xC3\xA4y 1");
  CFStringInsert(s.get(), 0, CFSTR(">"));
  // An index equal to the length is valid and inserts at the end; the refusal test below uses the
  // next index up.
  CFStringInsert(s.get(), CFStringGetLength(s.get()), CFSTR("<"));
  EXPECT_EQ(text(s.get()), ">Paper Tr\xC3\xA4y 1<");
  CFStringDelete(s.get(), CFRangeMake(0, 1));
  // With the leading mark gone, units 6 to 9 hold the second word. The a with diaeresis is one
  // unit, so the length is 4 although the word takes five bytes in UTF-8.
  CFStringReplace(s.get(), CFRangeMake(6, 4), CFSTR("Bin"));
  EXPECT_EQ(text(s.get()), "Paper Bin 1<");
  CFStringReplaceAll(s.get(), CFSTR("x"));
  EXPECT_EQ(text(s.get()), "x");
  // Source and target are the same object, so the source must not be misread while the target
  // grows. One unit becomes two, then four.
  CFStringAppend(s.get(), s.get());  // appending itself
  CFStringAppend(s.get(), s.get());
  EXPECT_EQ(text(s.get()), "xxxx");
}

TEST(StringMutable, RefusedOperationsLeaveTheStringAlone) {
  MutableRef s = makeMutable("abc");
  // For a string of length 3, the ranges (2, 5) and (3, 1) end at 7 and 4, and insertion at 4 is
  // one past the last valid index. The byte 0x80 is not ASCII, and padding from 3 up to 6 without
  // a pad string has nothing to fill with. One refused call must not affect the next, so the text
  // is checked once at the end.
  std::string err = stderrOf([&] {
    CFStringDelete(s.get(), CFRangeMake(2, 5));
    CFStringDelete(s.get(), CFRangeMake(-1, 1));
    CFStringReplace(s.get(), CFRangeMake(3, 1), CFSTR("z"));
    CFStringInsert(s.get(), 4, CFSTR("z"));
    CFStringInsert(s.get(), -1, CFSTR("z"));
    CFStringAppend(s.get(), nullptr);
    CFStringAppendCString(s.get(), "\x80", kCFStringEncodingASCII);
    CFStringPad(s.get(), CFSTR("."), 6, 1);  // index outside the pad string
    CFStringPad(s.get(), nullptr, 6, 0);
  });
  EXPECT_EQ(text(s.get()), "abc");
  EXPECT_NE(err.find("CFStringDelete"), std::string::npos);
  EXPECT_NE(err.find("CFStringInsert"), std::string::npos);

  // An immutable string is never changed, constant or not.
  StringRef fixed = make("fixed");
  // The cast gets past the type system on purpose: the object remains immutable, so the functions
  // have to detect that at run time and refuse.
  auto* asMutable = const_cast<__CFString*>(fixed.get());
  err = stderrOf([&] {
    CFStringAppend(asMutable, CFSTR("!"));
    CFStringDelete(asMutable, CFRangeMake(0, 1));
    CFStringUppercase(asMutable, nullptr);
    CFStringTrimWhitespace(const_cast<__CFString*>(CFSTR(" k ")));
  });
  EXPECT_EQ(text(fixed.get()), "fixed");
  EXPECT_EQ(text(CFSTR(" k ")), " k ");
  EXPECT_NE(err.find("immutable"), std::string::npos);
}

TEST(StringMutable, MaximumLengthIsKept) {
  MutableRef s = MutableRef::adopt(CFStringCreateMutable(nullptr, 5));
  CFStringAppend(s.get(), CFSTR("12345"));
  EXPECT_EQ(text(s.get()), "12345");
  // Each of these would exceed five units: the append and the insertion need 6, the padding 8, and
  // swapping "1" for "one" needs 7. They are refused whole, with no part of the new text squeezed
  // in.
  CFStringAppend(s.get(), CFSTR("6"));
  CFStringInsert(s.get(), 0, CFSTR("0"));
  CFStringPad(s.get(), CFSTR("."), 8, 0);
  CFStringFindAndReplace(s.get(), CFSTR("1"), CFSTR("one"), CFRangeMake(0, 5), 0);
  EXPECT_EQ(text(s.get()), "12345");
  // The limit also binds when copying: four units do not fit in three, so no string is returned,
  // not a shortened one.
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 3, CFSTR("four")), nullptr);
}

struct FindReplaceCase {
  const char* text;
  const char* find;
  const char* with;
  CFStringCompareFlags flags;
  // How many replacements the call must report, separate from the resulting text.
  CFIndex count;
  const char* result;
};

void PrintTo(const FindReplaceCase& c, std::ostream* os) {
  *os << label(c.find) << "_in_" << label(c.text) << "_options" << c.flags;
}

class StringFindAndReplace : public testing::TestWithParam<FindReplaceCase> {};

TEST_P(StringFindAndReplace, ReplacesEveryMatchInTheRange) {
  const FindReplaceCase& c = GetParam();
  MutableRef s = makeMutable(c.text);
  StringRef find = make(c.find), with = make(c.with);
  // The length is read before the call changes the string, so the range covers the original text.
  CFIndex n = CFStringFindAndReplace(s.get(), find.get(), with.get(), CFRangeMake(0, CFStringGetLength(s.get())),
                                     c.flags);
  EXPECT_EQ(n, c.count) << c.text;
  EXPECT_EQ(text(s.get()), c.result) << c.text;
}

// Replaced text is not searched again, or "-" to "--" would never end. Matches do not overlap: in
// "aaa" the forward search takes units 0 and 1 and leaves "ba", the backwards one takes 1 and 2
// and leaves "ab". An anchored replacement happens once, at its end of the range, and does not
// move on to the next "ab".
INSTANTIATE_TEST_SUITE_P(
    Table, StringFindAndReplace,
    testing::Values(FindReplaceCase{"a-b-c", "-", "--", 0, 2, "a--b--c"},
                    FindReplaceCase{"Tray TRAY tray", "tray", "Bin", kCFCompareCaseInsensitive, 3, "Bin Bin Bin"},
                    FindReplaceCase{"Tray TRAY tray", "tray", "Bin", 0, 1, "Tray TRAY Bin"},
                    FindReplaceCase{"aaa", "aa", "b", 0, 1, "ba"},
                    FindReplaceCase{"aaa", "aa", "b", kCFCompareBackwards, 1, "ab"},
                    FindReplaceCase{"abab", "ab", "x", kCFCompareAnchored, 1, "xab"},
                    FindReplaceCase{"abab", "ab", "x", kCFCompareAnchored | kCFCompareBackwards, 1, "abx"},
                    FindReplaceCase{"abc", "z", "y", 0, 0, "abc"},
                    FindReplaceCase{"abc", "", "y", 0, 0, "abc"}));

TEST(StringMutable, FindAndReplaceStaysInsideTheRange) {
  MutableRef s = makeMutable("x.x.x");
  // Units 1 to 3 are ".x.", so the outer two matches stay. The replacement is longer than the
  // match, which makes the string six units long.
  EXPECT_EQ(CFStringFindAndReplace(s.get(), CFSTR("x"), CFSTR("yy"), CFRangeMake(1, 3), 0), 1);
  EXPECT_EQ(text(s.get()), "x.yy.x");
  // 4 + 9 runs past the length of 6. The call reports 0 and leaves even the x at index 5 alone.
  EXPECT_EQ(CFStringFindAndReplace(s.get(), CFSTR("x"), CFSTR("y"), CFRangeMake(4, 9), 0), 0);
  EXPECT_EQ(text(s.get()), "x.yy.x");
}

TEST(StringMutable, TrimAndTrimWhitespace) {
  MutableRef s = makeMutable("xxabcxxx");
  // Only whole copies of the trim string go. One is removed in front; at the back "xxx" loses one
  // copy, and the single x left over stays.
  CFStringTrim(s.get(), CFSTR("xx"));
  EXPECT_EQ(text(s.get()), "abcx");
  // The trim string is the entire text here, so the front trim leaves nothing for the back to work
  // on.
  CFStringTrim(s.get(), CFSTR("abcx"));
  EXPECT_EQ(text(s.get()), "");

  // Tabs, newlines, no-break and ideographic spaces go; inner spaces stay.
  MutableRef w = makeMutable(" \t\n\xC2\xA0" "A4  Letter\r\n\xE3\x80\x80");
  CFStringTrimWhitespace(w.get());
  EXPECT_EQ(text(w.get()), "A4  Letter");
  MutableRef blank = makeMutable(" \n ");
  CFStringTrimWhitespace(blank.get());
  EXPECT_EQ(CFStringGetLength(blank.get()), 0);
}

TEST(StringMutable, CaseMappingMayChangeTheLength) {
  MutableRef s = makeMutable("stra\xC3\x9F" "e caf\xC3\xA9");
  // The sharp s becomes two letters, so the string grows from 11 to 12 units.
  CFStringUppercase(s.get(), nullptr);
  EXPECT_EQ(text(s.get()), "STRASSE CAF\xC3\x89");
  // Lowercasing does not undo this: the two letters stay "ss", and the length remains 12.
  CFStringLowercase(s.get(), nullptr);
  EXPECT_EQ(text(s.get()), "strasse caf\xC3\xA9");
}

TEST(StringMutable, PadTruncatesOrRepeatsThePadString) {
  MutableRef s = makeMutable("abc");
  // Five units are missing, and filling starts at index 1 of the pad string and wraps round: 2, 3,
  // 1, 2, 3.
  CFStringPad(s.get(), CFSTR("123"), 8, 1);
  EXPECT_EQ(text(s.get()), "abc23123");
  // A target shorter than the string only truncates, so no pad string is needed.
  CFStringPad(s.get(), nullptr, 2, 0);
  EXPECT_EQ(text(s.get()), "ab");
  // A negative length is refused and does not empty the string.
  CFStringPad(s.get(), CFSTR("-"), -1, 0);
  EXPECT_EQ(text(s.get()), "ab");
}

// ---- Numbers ----

struct IntCase {
  const char* text;
  SInt32 value;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << label(c.text); }

class StringIntValue : public testing::TestWithParam<IntCase> {};

TEST_P(StringIntValue, ParsesAndSaturates) {
  StringRef s = make(GetParam().text);
  EXPECT_EQ(CFStringGetIntValue(s.get()), GetParam().value) << GetParam().text;
}

// Leading whitespace and one sign are accepted, then digits are read up to the first other
// character. "- 5" gives 0 because a space follows the sign. Values just past either limit, and
// far past it, stick at that limit and do not wrap round.
INSTANTIATE_TEST_SUITE_P(Table, StringIntValue,
                         testing::Values(IntCase{"42", 42}, IntCase{"  -17abc", -17}, IntCase{"+5", 5},
                                         IntCase{"\t\n 12", 12}, IntCase{"12.9", 12}, IntCase{"007", 7},
                                         IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-", 0}, IntCase{"- 5", 0},
                                         IntCase{"2147483647", INT32_MAX}, IntCase{"2147483648", INT32_MAX},
                                         IntCase{"99999999999999999999999", INT32_MAX},
                                         IntCase{"-2147483648", INT32_MIN}, IntCase{"-2147483649", INT32_MIN},
                                         IntCase{"-99999999999", INT32_MIN}));

struct DoubleCase {
  const char* text;
  double value;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << label(c.text); }

class StringDoubleValue : public testing::TestWithParam<DoubleCase> {};

TEST_P(StringDoubleValue, ParsesDecimalNumbers) {
  StringRef s = make(GetParam().text);
  // EXPECT_DOUBLE_EQ allows a difference of up to four units in the last place, so the parser need
  // not match the compiler's rounding bit for bit.
  EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(s.get()), GetParam().value) << GetParam().text;
}

// An exponent mark without digits is ignored, so "1e" is 1. Only a point separates decimals, which
// makes "1,5" stop at 1. "0x10" is not taken as hexadecimal: reading ends after the 0.
INSTANTIATE_TEST_SUITE_P(Table, StringDoubleValue,
                         testing::Values(DoubleCase{"3.25", 3.25}, DoubleCase{" -0.5e2x", -50.0},
                                         DoubleCase{"1e", 1.0}, DoubleCase{"2E+3", 2000.0}, DoubleCase{".5", 0.5},
                                         DoubleCase{"7.", 7.0}, DoubleCase{"1,5", 1.0}, DoubleCase{"abc", 0.0},
                                         DoubleCase{"", 0.0}, DoubleCase{".", 0.0}, DoubleCase{"0x10", 0.0}));

TEST(StringDoubleValue, HugeExponentsGiveInfinity) {
  // The largest finite double is about 1.8e308, so 1e400 overflows. Unlike the integer parser,
  // this one answers infinity and not the largest value.
  EXPECT_TRUE(std::isinf(CFStringGetDoubleValue(CFSTR("1e400"))));
  EXPECT_EQ(CFStringGetDoubleValue(nullptr), 0.0);
}

}  // namespace
