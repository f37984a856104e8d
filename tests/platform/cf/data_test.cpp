// Byte buffers: copying and borrowing bytes, every editing call, refusal of
// bad ranges, immutability and capacity, and bytes taken from the data
// itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using testsupport::describe;

// Lets string literals be passed where CFData wants UInt8 pointers. The length is lost on the way,
// so callers pass it separately, and it may count zero bytes inside the literal.
const UInt8* bytesOf(const char* s) { return reinterpret_cast<const UInt8*>(s); }

// Builds the string from pointer and length, so zero bytes inside the data are kept and compared.
// Reading it as a C string would stop at the first of them.
std::string contents(CFDataRef d) {
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)), CFDataGetLength(d));
}

TEST(CFData, CreateCopiesTheBytes) {
  char source[] = "ticket";
  CFDataRef d = CFDataCreate(nullptr, bytesOf(source), 6);
  // The source changes after the data was made. Data that had only kept the pointer would now read
  // "Xicket".
  source[0] = 'X';
  EXPECT_EQ(contents(d), "ticket");
  EXPECT_NE(CFDataGetBytePtr(d), bytesOf(source));
  UInt8 part[3] = {};
  // Three bytes from offset 2 of "ticket" are 'c', 'k' and 'e'. No terminator is written, which is
  // why the length is given again when the string is built.
  CFDataGetBytes(d, CFRangeMake(2, 3), part);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(part), 3), "cke");
  CFRelease(d);
}

TEST(CFData, NoCopyBorrowsTheBytesAndFreesThemOnlyWhenAsked) {
  // kCFAllocatorNull: a stack buffer must never be freed.
  UInt8 stack[4] = {1, 2, 3, 4};
  CFDataRef borrowed = CFDataCreateWithBytesNoCopy(nullptr, stack, 4, kCFAllocatorNull);
  EXPECT_EQ(CFDataGetBytePtr(borrowed), stack);
  // A write to the buffer shows through the data, since both use the same memory. The buffer
  // therefore has to outlive the data object.
  stack[0] = 9;
  EXPECT_EQ(CFDataGetBytePtr(borrowed)[0], 9);
  CFRelease(borrowed);

  // The default deallocator frees with free() (the sanitizer build reports a
  // leak otherwise).
  auto* heap = static_cast<UInt8*>(std::malloc(3));
  std::memcpy(heap, "abc", 3);
  // From here the data owns the heap block, so the test must not free it itself.
  CFDataRef owned = CFDataCreateWithBytesNoCopy(nullptr, heap, 3, kCFAllocatorDefault);
  EXPECT_EQ(CFDataGetBytePtr(owned), heap);
  // The copy is made while the original is alive and read after it is released, so it must keep
  // the bytes valid by itself.
  CFDataRef copy = CFDataCreateCopy(nullptr, owned);
  CFRelease(owned);
  EXPECT_EQ(contents(copy), "abc");
  CFRelease(copy);

  testing::internal::CaptureStderr();
  // Null bytes are refused when the length is not zero; with length zero they are allowed, as the
  // next test shows.
  EXPECT_EQ(CFDataCreateWithBytesNoCopy(nullptr, nullptr, 3, kCFAllocatorNull), nullptr);
  EXPECT_EQ(CFDataCreate(nullptr, stack, -1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CFDataCreate"), std::string::npos);
}

TEST(CFData, EmptyDataStillHasABytePointer) {
  CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
  CFMutableDataRef mutableEmpty = CFDataCreateMutable(nullptr, 0);
  // Empty data hands out a usable pointer, so null from these calls can stand for a refusal, as it
  // does for immutable or foreign objects below.
  EXPECT_NE(CFDataGetBytePtr(empty), nullptr);
  EXPECT_NE(CFDataGetMutableBytePtr(mutableEmpty), nullptr);
  EXPECT_EQ(CFDataGetLength(empty), 0);
  // Equality looks at the bytes and ignores that one object is mutable and the other is not.
  EXPECT_TRUE(CFEqual(empty, mutableEmpty));
  CFRelease(empty);
  CFRelease(mutableEmpty);
}

// Each edit applied to "abcdef" and the bytes it must leave.
struct EditCase {
  // The name becomes part of the gtest test name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  std::function<void(CFMutableDataRef)> edit;
  // Held as a std::string and not a C string because some results contain zero bytes. Those rows
  // pass an explicit length, as in "abcdef\0\0" with 8.
  std::string expected;
};

class DataEdit : public testing::TestWithParam<EditCase> {};

TEST_P(DataEdit, LeavesTheExpectedBytes) {
  CFDataRef source = CFDataCreate(nullptr, bytesOf("abcdef"), 6);
  // Capacity 0 means no limit, so rows may grow the data freely. The source is checked after the
  // edit as well, to show that the copy does not write through to it.
  CFMutableDataRef d = CFDataCreateMutableCopy(nullptr, 0, source);
  GetParam().edit(d);
  EXPECT_EQ(contents(d), GetParam().expected);
  EXPECT_EQ(contents(source), "abcdef");
  CFRelease(d);
  CFRelease(source);
}

// The last two rows pass a pointer into the data being edited. Appending the data to itself may
// move the buffer while it is still the source. In the other, "def" replaces "a"; moving the tail
// "bcdef" up by two first would leave "bcd" at offset 3 and give "bcdbcdef" where "defbcdef" is
// due.
const EditCase kEdits[] = {
    {"SetLengthLongerZeroFills", [](CFMutableDataRef d) { CFDataSetLength(d, 8); }, std::string("abcdef\0\0", 8)},
    {"SetLengthShorterTruncates", [](CFMutableDataRef d) { CFDataSetLength(d, 2); }, "ab"},
    {"IncreaseLengthZeroFills", [](CFMutableDataRef d) { CFDataIncreaseLength(d, 1); }, std::string("abcdef\0", 7)},
    {"ShrinkThenGrowZeroesTheOldBytes",
     [](CFMutableDataRef d) {
       // Cutting the length may leave the old 'b' and 'c' in the buffer. Growing again must clear
       // them, so the result is 'a' and two zero bytes, not "abc".
       CFDataSetLength(d, 1);
       CFDataSetLength(d, 3);
     },
     std::string("a\0\0", 3)},
    {"Append", [](CFMutableDataRef d) { CFDataAppendBytes(d, bytesOf("xy"), 2); }, "abcdefxy"},
    {"ReplaceWithLonger", [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(1, 2), bytesOf("XYZ"), 3); },
     "aXYZdef"},
    {"ReplaceWithNothing", [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(1, 2), nullptr, 0); }, "adef"},
    {"ReplaceAtTheEndAppends", [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(6, 0), bytesOf("!"), 1); },
     "abcdef!"},
    {"DeleteMiddle", [](CFMutableDataRef d) { CFDataDeleteBytes(d, CFRangeMake(2, 3)); }, "abf"},
    {"DeleteAll", [](CFMutableDataRef d) { CFDataDeleteBytes(d, CFRangeMake(0, 6)); }, ""},
    {"WriteThroughTheMutablePointer", [](CFMutableDataRef d) { CFDataGetMutableBytePtr(d)[5] = 'F'; }, "abcdeF"},
    // Bytes taken from the data itself, which the edit moves.
    {"AppendItself", [](CFMutableDataRef d) { CFDataAppendBytes(d, CFDataGetBytePtr(d), CFDataGetLength(d)); },
     "abcdefabcdef"},
    {"ReplaceWithItsOwnTail",
     [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(0, 1), CFDataGetBytePtr(d) + 3, 3); }, "defbcdef"},
};

INSTANTIATE_TEST_SUITE_P(CFData, DataEdit, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Edits that must be refused, leaving "abcdef" as it was.
struct RefusalCase {
  const char* name;
  // The function name that the message on stderr must contain, so that a refusal can be traced to
  // the call that caused it.
  const char* function;
  std::function<void(CFMutableDataRef)> edit;
};

class DataRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(DataRefusal, LeavesTheBytesAndSaysWhy) {
  // Capacity 8 with six bytes used leaves room for two. The capacity rows each aim at nine bytes,
  // one too many: setting length 9, appending three or increasing by three.
  CFMutableDataRef d = CFDataCreateMutable(nullptr, 8);
  CFDataAppendBytes(d, bytesOf("abcdef"), 6);
  // Capture starts after the setup, so only a message from the edit itself can satisfy the search.
  testing::internal::CaptureStderr();
  GetParam().edit(d);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(GetParam().function), std::string::npos) << err;
  EXPECT_EQ(contents(d), "abcdef");
  CFRelease(d);
}

// The overflow row is there for checks that add location and length: 2 + INT32_MAX wraps in 32-bit
// arithmetic to -2147483647, which looks smaller than the length 6. Deleting at location 6 fails
// because no byte lies there, although inserting at that place is allowed.
const RefusalCase kRefusals[] = {
    {"ReplacePastTheEnd", "CFDataReplaceBytes",
     [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(5, 2), bytesOf("x"), 1); }},
    {"ReplaceNegativeLocation", "CFDataReplaceBytes",
     [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(-1, 1), bytesOf("x"), 1); }},
    {"ReplaceOverflowingRange", "CFDataReplaceBytes",
     [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(2, INT32_MAX), nullptr, 0); }},
    {"ReplaceWithMissingBytes", "CFDataReplaceBytes",
     [](CFMutableDataRef d) { CFDataReplaceBytes(d, CFRangeMake(0, 1), nullptr, 2); }},
    {"DeletePastTheEnd", "CFDataDeleteBytes", [](CFMutableDataRef d) { CFDataDeleteBytes(d, CFRangeMake(6, 1)); }},
    {"AppendNegativeLength", "CFDataAppendBytes", [](CFMutableDataRef d) { CFDataAppendBytes(d, bytesOf("x"), -1); }},
    {"SetNegativeLength", "CFDataSetLength", [](CFMutableDataRef d) { CFDataSetLength(d, -1); }},
    {"GrowBeyondCapacity", "CFDataSetLength", [](CFMutableDataRef d) { CFDataSetLength(d, 9); }},
    {"AppendBeyondCapacity", "CFDataAppendBytes", [](CFMutableDataRef d) { CFDataAppendBytes(d, bytesOf("xyz"), 3); }},
    {"IncreaseBeyondCapacity", "CFDataIncreaseLength", [](CFMutableDataRef d) { CFDataIncreaseLength(d, 3); }},
    {"IncreaseNegative", "CFDataIncreaseLength", [](CFMutableDataRef d) { CFDataIncreaseLength(d, -2); }},
    {"GetBytesPastTheEnd", "CFDataGetBytes",
     [](CFMutableDataRef d) {
       // Bytes 4 and 5 exist and only the third is missing. The buffer starts at zero, so a first
       // byte still zero shows that the 'e' at offset 4 was not copied either.
       UInt8 out[8] = {};
       CFDataGetBytes(d, CFRangeMake(4, 3), out);
       EXPECT_EQ(out[0], 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(CFData, DataRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(CFData, GrowingToTheCapacityIsAllowed) {
  CFMutableDataRef d = CFDataCreateMutable(nullptr, 4);
  // Filling all four bytes shows that the capacity is an inclusive limit.
  CFDataAppendBytes(d, bytesOf("abcd"), 4);
  EXPECT_EQ(contents(d), "abcd");
  testing::internal::CaptureStderr();
  // A copy whose capacity cannot hold the four source bytes fails; it is not cut to three.
  EXPECT_EQ(CFDataCreateMutableCopy(nullptr, 3, d), nullptr);
  EXPECT_EQ(CFDataCreateMutable(nullptr, -1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("capacity"), std::string::npos);
  // The copy takes its limit from its own argument and not from the source, so with capacity 0 a
  // fifth byte fits.
  CFMutableDataRef bigger = CFDataCreateMutableCopy(nullptr, 0, d);
  CFDataAppendBytes(bigger, bytesOf("e"), 1);
  EXPECT_EQ(contents(bigger), "abcde");
  CFRelease(bigger);
  CFRelease(d);
}

TEST(CFData, AnImmutableDataRefusesEveryChange) {
  CFDataRef d = CFDataCreate(nullptr, bytesOf("abc"), 3);
  auto m = const_cast<CFMutableDataRef>(d);
  testing::internal::CaptureStderr();
  // The pointer has to be null: with a writable one, a caller could change the bytes without any
  // later check.
  EXPECT_EQ(CFDataGetMutableBytePtr(m), nullptr);
  CFDataSetLength(m, 1);
  CFDataIncreaseLength(m, 1);
  CFDataAppendBytes(m, bytesOf("d"), 1);
  CFDataReplaceBytes(m, CFRangeMake(0, 1), bytesOf("x"), 1);
  CFDataDeleteBytes(m, CFRangeMake(0, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("immutable"), std::string::npos);
  EXPECT_EQ(contents(d), "abc");
  CFRelease(d);
}

TEST(CFData, EqualBytesAreEqualAndHashAlike) {
  CFDataRef a = CFDataCreate(nullptr, bytesOf("\x01\x02\xff"), 3);
  CFMutableDataRef b = CFDataCreateMutable(nullptr, 0);
  CFDataAppendBytes(b, bytesOf("\x01\x02\xff"), 3);
  EXPECT_TRUE(CFEqual(a, b));
  EXPECT_EQ(CFHash(a), CFHash(b));
  // The added byte is zero, so only the length tells the two apart. A comparison that stopped at
  // zero bytes would still call them equal.
  CFDataAppendBytes(b, bytesOf("\0"), 1);
  EXPECT_FALSE(CFEqual(a, b));
  EXPECT_EQ(describe(a), "{length = 3, bytes = 0x0102ff}");
  CFRelease(a);
  CFRelease(b);
}

TEST(CFData, LongDescriptionsAreCut) {
  CFMutableDataRef d = CFDataCreateMutable(nullptr, 0);
  CFDataSetLength(d, 100);
  std::string t = describe(d);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix. The
  // full length is reported even though the bytes are cut.
  EXPECT_EQ(t.rfind("{length = 100, bytes = 0x", 0), 0u);
  // Eight zeros and three dots make eleven characters, and the closing brace is the twelfth, so
  // the cut must come right at the end of the text.
  EXPECT_EQ(t.find("00000000..."), t.size() - 12);
  CFRelease(d);
}

TEST(CFData, NonDataIsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(CFDataGetLength(nullptr), 0);
  // A CFBoolean is a genuine object of another type, so the type has to be checked and not just
  // the pointer against null.
  EXPECT_EQ(CFDataGetBytePtr(reinterpret_cast<CFDataRef>(kCFBooleanTrue)), nullptr);
  EXPECT_EQ(CFDataCreateCopy(nullptr, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a CFData"), std::string::npos);
}

}  // namespace
