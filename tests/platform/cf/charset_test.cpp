// Character sets: the predefined sets' membership, sets made from strings
// and ranges, the mutable operations and the ones they must refuse.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace {

using SetRef = cf::Ref<const __CFCharacterSet>;
using MutableSetRef = cf::Ref<__CFCharacterSet>;

// One row of the membership table: the predefined set to ask, the character to look up and the
// answer it must give. The character is held as a UTF32Char so that a row can name code points
// above 0xFFFF, such as 0x1D7D8, or even 0x110000, one past the last Unicode code point.
struct MemberCase {
  const char* name;
  CFCharacterSetPredefinedSet set;
  UTF32Char c;
  bool member;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of MemberCase. A
// failing row is then shown by its name; without this function gtest would dump the bytes of the
// struct.
void PrintTo(const MemberCase& m, std::ostream* os) { *os << m.name; }

class PredefinedSet : public testing::TestWithParam<MemberCase> {};

// Asks the 32-bit lookup about every row and the 16-bit lookup about rows that fit in one UniChar,
// so the two entry points are held to the same answer. 0x0663 is asked twice, 0x1D7D8 once.
TEST_P(PredefinedSet, Membership) {
  const MemberCase& m = GetParam();
  CFCharacterSetRef set = CFCharacterSetGetPredefined(m.set);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(CFCharacterSetIsLongCharacterMember(set, m.c) != 0, m.member);
  // Without this guard the cast would cut the value and ask about another character: 0x1D7D8 would
  // become 0xD7D8, and 0x110000 would become 0.
  if (m.c <= 0xFFFF) {
    EXPECT_EQ(CFCharacterSetIsCharacterMember(set, static_cast<UniChar>(m.c)) != 0, m.member);
  }
}

// The rows pair members with near misses that show where one set ends. 0x00BD is alphanumeric but
// no decimal digit, the newline is in WhitespaceAndNewline but not in Whitespace, the combining
// mark 0x0301 counts as a letter, and the titlecase 0x01C5 counts as uppercase. No name generator
// is passed, so gtest numbers these tests and the row name shows up only through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Table, PredefinedSet,
    testing::Values(
        MemberCase{"DigitSeven", kCFCharacterSetDecimalDigit, '7', true},
        MemberCase{"DigitArabicIndicThree", kCFCharacterSetDecimalDigit, 0x0663, true},
        MemberCase{"DigitDevanagariFour", kCFCharacterSetDecimalDigit, 0x096A, true},
        MemberCase{"DigitFullwidthOne", kCFCharacterSetDecimalDigit, 0xFF11, true},
        MemberCase{"DigitMathematicalZero", kCFCharacterSetDecimalDigit, 0x1D7D8, true},
        MemberCase{"DigitNotALetter", kCFCharacterSetDecimalDigit, 'a', false},
        MemberCase{"DigitNotAFraction", kCFCharacterSetDecimalDigit, 0x00BD, false},
        MemberCase{"DigitNotRomanNumeral", kCFCharacterSetDecimalDigit, 0x2163, false},
        MemberCase{"WhitespaceSpace", kCFCharacterSetWhitespace, ' ', true},
        MemberCase{"WhitespaceTab", kCFCharacterSetWhitespace, '\t', true},
        MemberCase{"WhitespaceNoBreakSpace", kCFCharacterSetWhitespace, 0x00A0, true},
        MemberCase{"WhitespaceIdeographicSpace", kCFCharacterSetWhitespace, 0x3000, true},
        MemberCase{"WhitespaceNotNewline", kCFCharacterSetWhitespace, '\n', false},
        MemberCase{"WhitespaceNotLetter", kCFCharacterSetWhitespace, 'x', false},
        MemberCase{"WhitespaceAndNewlineNewline", kCFCharacterSetWhitespaceAndNewline, '\n', true},
        MemberCase{"WhitespaceAndNewlineLineSeparator", kCFCharacterSetWhitespaceAndNewline, 0x2028, true},
        MemberCase{"WhitespaceAndNewlineSpace", kCFCharacterSetWhitespaceAndNewline, ' ', true},
        MemberCase{"WhitespaceAndNewlineNotLetter", kCFCharacterSetWhitespaceAndNewline, 'x', false},
        MemberCase{"NewlineReturn", kCFCharacterSetNewline, '\r', true},
        MemberCase{"NewlineNextLine", kCFCharacterSetNewline, 0x0085, true},
        MemberCase{"NewlineParagraphSeparator", kCFCharacterSetNewline, 0x2029, true},
        MemberCase{"NewlineNotSpace", kCFCharacterSetNewline, ' ', false},
        MemberCase{"LetterAccented", kCFCharacterSetLetter, 0x00E9, true},
        MemberCase{"LetterCombiningMark", kCFCharacterSetLetter, 0x0301, true},
        MemberCase{"LetterCyrillic", kCFCharacterSetLetter, 0x0436, true},
        MemberCase{"LetterIdeograph", kCFCharacterSetLetter, 0x4E00, true},
        MemberCase{"LetterNotDigit", kCFCharacterSetLetter, '1', false},
        MemberCase{"LowercaseA", kCFCharacterSetLowercaseLetter, 'a', true},
        MemberCase{"LowercaseSharpS", kCFCharacterSetLowercaseLetter, 0x00DF, true},
        MemberCase{"LowercaseNotUpper", kCFCharacterSetLowercaseLetter, 'A', false},
        MemberCase{"UppercaseA", kCFCharacterSetUppercaseLetter, 'A', true},
        MemberCase{"UppercaseTitlecaseDz", kCFCharacterSetUppercaseLetter, 0x01C5, true},
        MemberCase{"UppercaseNotLower", kCFCharacterSetUppercaseLetter, 'a', false},
        MemberCase{"AlphaNumericDigit", kCFCharacterSetAlphaNumeric, '5', true},
        MemberCase{"AlphaNumericLetter", kCFCharacterSetAlphaNumeric, 'x', true},
        MemberCase{"AlphaNumericFraction", kCFCharacterSetAlphaNumeric, 0x00BD, true},
        MemberCase{"AlphaNumericNotHyphen", kCFCharacterSetAlphaNumeric, '-', false},
        MemberCase{"PunctuationExclamation", kCFCharacterSetPunctuation, '!', true},
        MemberCase{"PunctuationHyphen", kCFCharacterSetPunctuation, '-', true},
        MemberCase{"PunctuationIdeographicComma", kCFCharacterSetPunctuation, 0x3001, true},
        MemberCase{"PunctuationNotPlus", kCFCharacterSetPunctuation, '+', false},
        MemberCase{"ControlBell", kCFCharacterSetControl, 0x0007, true},
        MemberCase{"ControlZeroWidthSpace", kCFCharacterSetControl, 0x200B, true},
        MemberCase{"ControlNotLetter", kCFCharacterSetControl, 'a', false},
        MemberCase{"BeyondUnicodeIsNoMember", kCFCharacterSetAlphaNumeric, 0x110000, false}));

// A plain TEST, which does not use the fixture class of the same name; the table above runs under
// the prefix Table/PredefinedSet, so the two suites stay apart.
TEST(PredefinedSet, UnknownSetsAreNullAndKnownOnesAreShared) {
  // An unknown identifier must give null and not some fallback set. Zero is tried as well as 99
  // because it is what an unset variable would often hold.
  EXPECT_EQ(CFCharacterSetGetPredefined(99), nullptr);
  EXPECT_EQ(CFCharacterSetGetPredefined(0), nullptr);
  CFCharacterSetRef a = CFCharacterSetGetPredefined(kCFCharacterSetLetter);
  // This compares pointers, not members: asking twice must return the same object.
  EXPECT_EQ(a, CFCharacterSetGetPredefined(kCFCharacterSetLetter));
  EXPECT_EQ(CFGetTypeID(a), CFCharacterSetGetTypeID());
  EXPECT_EQ(CFCharacterSetGetTypeID(), static_cast<CFTypeID>(cf::kTypeIDCharacterSet));
  // The Get call handed over no reference, so this release is one too many on purpose. The lookup
  // that follows shows that the shared set outlives it.
  CFRelease(a);  // immortal
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(a, 'q'));
}

TEST(CharacterSetCreate, FromStringCountsSurrogatePairsAsOneCharacter) {
  CFStringRef s = CFSTR("a\xC3\xA9\xF0\x9F\x98\x80");  // a, é, U+1F600
  // A Create function returns a reference the caller owns. It is handed to adopt, which is why
  // this test has no CFRelease at its end.
  SetRef set = SetRef::adopt(CFCharacterSetCreateWithCharactersInString(nullptr, s));
  ASSERT_TRUE(set);
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(set.get(), 'a'));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(set.get(), 0x00E9));
  EXPECT_TRUE(CFCharacterSetIsLongCharacterMember(set.get(), 0x1F600));
  // In UTF-16, U+1F600 is the pair 0xD83D 0xDE00. Code that added the string unit by unit would
  // make the first half a member by itself, and this line would catch it.
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(set.get(), 0xD83D));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(set.get(), 'b'));
  // A null string gives no set at all, which differs from a set without members.
  EXPECT_EQ(CFCharacterSetCreateWithCharactersInString(nullptr, nullptr), nullptr);
}

TEST(CharacterSetCreate, FromRangeAndItsLimits) {
  // CFRange holds a location and a length, not an end. 'a' with length 26 covers 'a' to 'a' + 25,
  // which is 'z', and the checks below probe both ends and the neighbour just outside each.
  SetRef lower = SetRef::adopt(CFCharacterSetCreateWithCharactersInRange(nullptr, CFRangeMake('a', 26)));
  ASSERT_TRUE(lower);
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(lower.get(), 'a'));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(lower.get(), 'z'));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(lower.get(), 'a' - 1));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(lower.get(), 'z' + 1));

  // Length zero is a valid range: the result is a real set in which even the location itself is no
  // member.
  SetRef empty = SetRef::adopt(CFCharacterSetCreateWithCharactersInRange(nullptr, CFRangeMake('a', 0)));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(empty.get(), 'a'));

  // Length 1 at 0x10FFFF ends exactly on the last code point, the highest range that is still
  // accepted.
  SetRef top = SetRef::adopt(CFCharacterSetCreateWithCharactersInRange(nullptr, CFRangeMake(0x10FFFF, 1)));
  ASSERT_TRUE(top);
  EXPECT_TRUE(CFCharacterSetIsLongCharacterMember(top.get(), 0x10FFFF));
  // One more character would reach 0x110000. The call must fail as a whole and not clip the range
  // to its valid part.
  EXPECT_EQ(CFCharacterSetCreateWithCharactersInRange(nullptr, CFRangeMake(0x10FFFF, 2)), nullptr);
  // This range covers -1 and 0, so part of it is valid, yet a negative location refuses it
  // entirely. The next line does the same for a negative length at a valid location.
  EXPECT_EQ(CFCharacterSetCreateWithCharactersInRange(nullptr, CFRangeMake(-1, 2)), nullptr);
  EXPECT_EQ(CFCharacterSetCreateWithCharactersInRange(nullptr, CFRangeMake(5, -1)), nullptr);
}

TEST(CharacterSetMutable, AddRemoveAndInvert) {
  MutableSetRef set = MutableSetRef::adopt(CFCharacterSetCreateMutable(nullptr));
  ASSERT_TRUE(set);
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(set.get(), '0'));
  // The four edits build on one another. The digits and ".-" go in, then the range of two from '8'
  // takes out '8' and '9', then '-' is taken out, which leaves '0' to '7' and '.'.
  CFCharacterSetAddCharactersInRange(set.get(), CFRangeMake('0', 10));
  CFCharacterSetAddCharactersInString(set.get(), CFSTR(".-"));
  CFCharacterSetRemoveCharactersInRange(set.get(), CFRangeMake('8', 2));
  CFCharacterSetRemoveCharactersInString(set.get(), CFSTR("-"));
  for (UniChar c : std::u16string(u"01234567.")) EXPECT_TRUE(CFCharacterSetIsCharacterMember(set.get(), c)) << c;
  for (UniChar c : std::u16string(u"89-a")) EXPECT_FALSE(CFCharacterSetIsCharacterMember(set.get(), c)) << c;

  // Inversion works over the whole code space and not just the 16-bit part, so U+1F600, which was
  // never added, becomes a member. The removed '9' comes back and '5' drops out.
  CFCharacterSetInvert(set.get());
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(set.get(), '5'));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(set.get(), '9'));
  EXPECT_TRUE(CFCharacterSetIsLongCharacterMember(set.get(), 0x1F600));
  // A second inversion must restore the first state.
  CFCharacterSetInvert(set.get());
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(set.get(), '5'));
}

TEST(CharacterSetMutable, CopiesAreIndependent) {
  CFCharacterSetRef digits = CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit);
  MutableSetRef m = MutableSetRef::adopt(CFCharacterSetCreateMutableCopy(nullptr, digits));
  ASSERT_TRUE(m);
  // Equality goes by members, so a mutable copy equals the immutable set it came from, and equal
  // objects must also hash alike.
  EXPECT_TRUE(CFEqual(m.get(), digits));
  EXPECT_EQ(CFHash(m.get()), CFHash(digits));
  // One addition and one removal, so that a change leaking back into the source would show in
  // either direction. The source is a shared predefined set, where a leak would also reach its
  // other users.
  CFCharacterSetAddCharactersInString(m.get(), CFSTR("x"));
  CFCharacterSetRemoveCharactersInString(m.get(), CFSTR("0"));
  EXPECT_FALSE(CFEqual(m.get(), digits));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(m.get(), 'x'));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(m.get(), '0'));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(digits, 'x'));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(digits, '0'));

  // Taken after 'x' went in and before 'y' does. The copy must hold the state of that moment, so
  // it contains 'x' but not 'y'.
  SetRef frozen = SetRef::adopt(CFCharacterSetCreateCopy(nullptr, m.get()));
  CFCharacterSetAddCharactersInString(m.get(), CFSTR("y"));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(frozen.get(), 'y'));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(frozen.get(), 'x'));
}

TEST(CharacterSetMutable, ImmutableSetsRefuseChanges) {
  CFCharacterSetRef letters = CFCharacterSetGetPredefined(kCFCharacterSetLetter);
  SetRef fixed = SetRef::adopt(CFCharacterSetCreateWithCharactersInString(nullptr, CFSTR("abc")));
  testing::internal::CaptureStderr();
  // Runs the same edits on a predefined set and on one made from a string. The const_cast only
  // gets past the compiler; the refusal has to come from the library at run time.
  for (CFCharacterSetRef s : {letters, fixed.get()}) {
    auto* m = const_cast<__CFCharacterSet*>(s);
    // Each edit would change an answer checked below if it took effect: inverting or removing
    // would lose 'a', and adding the range would bring in '0'.
    CFCharacterSetInvert(m);
    CFCharacterSetRemoveCharactersInString(m, CFSTR("a"));
    CFCharacterSetAddCharactersInRange(m, CFRangeMake('0', 10));
  }
  std::string err = testing::internal::GetCapturedStderr();
  // The output of all six calls is searched together, so one message with this word is enough; the
  // membership checks show that the edits did nothing.
  EXPECT_NE(err.find("immutable"), std::string::npos);
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(letters, 'a'));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(letters, '0'));
  EXPECT_TRUE(CFCharacterSetIsCharacterMember(fixed.get(), 'a'));
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(fixed.get(), '0'));

  // Ranges outside the code space are refused on mutable sets too.
  MutableSetRef m = MutableSetRef::adopt(CFCharacterSetCreateMutable(nullptr));
  // Only 16 code points are left from 0x10FFF0 up, so a length of 100 runs past the end. The first
  // character is valid by itself, and its absence shows that nothing was added in part.
  CFCharacterSetAddCharactersInRange(m.get(), CFRangeMake(0x10FFF0, 100));
  EXPECT_FALSE(CFCharacterSetIsLongCharacterMember(m.get(), 0x10FFF0));
}

TEST(CharacterSetMutable, NonSetsAreNoMembersOfAnything) {
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(nullptr, 'a'));
  // A CFString passed as a set must be recognised as the wrong type at run time. The answer is
  // false although the string does contain 'a'.
  EXPECT_FALSE(CFCharacterSetIsCharacterMember(reinterpret_cast<CFCharacterSetRef>(CFSTR("a")), 'a'));
  EXPECT_EQ(CFCharacterSetCreateCopy(nullptr, nullptr), nullptr);
  EXPECT_EQ(CFCharacterSetCreateMutableCopy(nullptr, nullptr), nullptr);
}

}  // namespace
