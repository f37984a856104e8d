// The ticket and dictionary helpers: the session's tickets and the exact
// conversion rules of the dictionary readers and writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cf.h"
#include "platform/print.h"
#include "services/TicketAccess.h"

namespace {

// The type callbacks make the dictionary retain its values and compare keys by content, so equal
// CFSTR keys match. A capacity of 0 sets no limit, and the caller owns the result.
CFMutableDictionaryRef newDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

class Dictionary : public ::testing::Test {
 protected:
  void SetUp() override { dict_ = newDictionary(); }
  void TearDown() override { CFRelease(dict_); }
  // Takes over the caller's reference: the dictionary retains the value, then the caller's own is
  // released, so the dictionary is left holding it. Pass only a value you own, and not null.
  void put(CFTypeRef value) {
    CFDictionarySetValue(dict_, CFSTR("k"), value);
    CFRelease(value);
  }
  CFMutableDictionaryRef dict_ = nullptr;
};

// ---- GetCFIndexFromCFDictionary ----------------------------------------------------

struct IndexCase {
  // Also serves as the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Returns a new reference, which put releases. It is a plain function pointer, so the lambdas in
  // the table cannot capture anything.
  CFTypeRef (*make)();
  bool found;
  // Compared only when found is true; the refused cases put 0 here as a filler.
  SInt32 value;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

CFTypeRef numberOf(CFNumberType type, const void* value) { return CFNumberCreate(nullptr, type, value); }

const IndexCase kIndexCases[] = {
    {"Unset", [] { SInt32 v = INT32_MIN; return numberOf(kCFNumberCFIndexType, &v); }, true, INT32_MIN},
    {"Negative", [] { SInt32 v = -7; return numberOf(kCFNumberSInt32Type, &v); }, true, -7},
    {"WholeDouble", [] { double v = 12.0; return numberOf(kCFNumberDoubleType, &v); }, true, 12},
    {"Fraction", [] { double v = 3.5; return numberOf(kCFNumberDoubleType, &v); }, false, 0},
    {"TooWide", [] { SInt64 v = INT64_C(1) << 40; return numberOf(kCFNumberSInt64Type, &v); }, false, 0},
    {"String", [] { return static_cast<CFTypeRef>(CFStringCreateWithCString(nullptr, "5", kCFStringEncodingUTF8)); },
     false, 0},
    {"Boolean", [] { return static_cast<CFTypeRef>(CFRetain(kCFBooleanTrue)); }, false, 0},
};

// Dictionary already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class IndexConversion : public Dictionary, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(IndexConversion, AnswersOnlyExactWholeNumbers) {
  const IndexCase& c = GetParam();
  put(c.make());
  // No case expects 99, so a reader that answered true without writing the variable would fail the
  // comparison below.
  SInt32 out = 99;
  EXPECT_EQ(GetCFIndexFromCFDictionary(dict_, CFSTR("k"), &out), c.found);
  if (c.found) {
    EXPECT_EQ(out, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, IndexConversion, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A null dictionary, a null key and an absent key are each refused, and the 4 set beforehand is
// still there after all three.
TEST_F(Dictionary, IndexReaderRefusesMissingArguments) {
  SInt32 out = 4;
  EXPECT_FALSE(GetCFIndexFromCFDictionary(nullptr, CFSTR("k"), &out));
  EXPECT_FALSE(GetCFIndexFromCFDictionary(dict_, nullptr, &out));
  EXPECT_FALSE(GetCFIndexFromCFDictionary(dict_, CFSTR("absent"), &out));
  EXPECT_EQ(out, 4);
}

// ---- Writers and the typed reader ---------------------------------------------------

TEST_F(Dictionary, WriteTicketValueStoresACFIndexAndReplaces) {
  WriteTicketValue(dict_, CFSTR("k"), 5);
  // The second write goes to the same key, so the count at the end must be 1 and the value read
  // must be the later one. INT32_MIN is the lowest value the reader can return.
  WriteTicketValue(dict_, CFSTR("k"), INT32_MIN);
  auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(dict_, CFSTR("k")));
  ASSERT_NE(number, nullptr);
  SInt32 stored = 0;
  // CFNumberGetValue answers true only for a conversion without loss, so this shows that the
  // stored number fits 32 bits.
  EXPECT_TRUE(CFNumberGetValue(number, kCFNumberSInt32Type, &stored));
  SInt32 out = 0;
  ASSERT_TRUE(GetCFIndexFromCFDictionary(dict_, CFSTR("k"), &out));
  EXPECT_EQ(out, INT32_MIN);
  EXPECT_EQ(CFDictionaryGetCount(dict_), 1);
}

TEST_F(Dictionary, NumberRoundTripsAndInexactReadsAnswerFalse) {
  // 2.25 has an exact binary form, so the round trip can be compared with plain equality.
  double value = 2.25;
  CFDictionarySetNumber(dict_, CFSTR("k"), &value, kCFNumberDoubleType);
  double asDouble = 0;
  EXPECT_TRUE(CFDictionaryGetNumber(dict_, CFSTR("k"), &asDouble, kCFNumberDoubleType));
  EXPECT_EQ(asDouble, 2.25);
  SInt32 asInt = 0;
  // Reading 2.25 as a 32-bit integer would drop the .25, so the answer is false instead of a
  // rounded 2.
  EXPECT_FALSE(CFDictionaryGetNumber(dict_, CFSTR("k"), &asInt, kCFNumberSInt32Type));
  EXPECT_FALSE(CFDictionaryGetNumber(dict_, CFSTR("absent"), &asInt, kCFNumberSInt32Type));
  CFDictionarySetValue(dict_, CFSTR("s"), CFSTR("2"));
  // The value is a string that looks like a number; the typed reader does not convert it.
  EXPECT_FALSE(CFDictionaryGetNumber(dict_, CFSTR("s"), &asInt, kCFNumberSInt32Type));
}

TEST_F(Dictionary, CStringIsReadInTheGivenEncoding) {
  // The same word in two encodings: the last letter is the single byte E9 in Latin-1 and the two
  // bytes C3 A9 in UTF-8. Read correctly, both give equal strings of four characters; a wrong
  // encoding would change the length or the text.
  CFDictionarySetCString(dict_, CFSTR("latin"), "Caf\xE9", kCFStringEncodingISOLatin1);
  CFDictionarySetCString(dict_, CFSTR("utf8"), "Caf\xC3\xA9", kCFStringEncodingUTF8);
  auto latin = static_cast<CFStringRef>(CFDictionaryGetValue(dict_, CFSTR("latin")));
  auto utf8 = static_cast<CFStringRef>(CFDictionaryGetValue(dict_, CFSTR("utf8")));
  ASSERT_NE(latin, nullptr);
  ASSERT_NE(utf8, nullptr);
  EXPECT_TRUE(CFEqual(latin, utf8));
  EXPECT_EQ(CFStringGetLength(latin), 4);
  // Bytes that are not text in the encoding store nothing.
  CFDictionarySetCString(dict_, CFSTR("bad"), "\xFF\xFE", kCFStringEncodingUTF8);
  EXPECT_EQ(CFDictionaryGetValue(dict_, CFSTR("bad")), nullptr);
}

TEST_F(Dictionary, GetDictionaryOrCreateMakesOnceAndKeepsIt) {
  CFMutableDictionaryRef first = CFDictionaryGetDictionaryOrCreate(dict_, CFSTR("sub"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(first), 0);
  // Written into the new dictionary itself. The next call has to return this same object, because
  // a fresh one would lose the entry.
  CFDictionarySetValue(first, CFSTR("inner"), kCFBooleanTrue);
  EXPECT_EQ(CFDictionaryGetDictionaryOrCreate(dict_, CFSTR("sub")), first);
  EXPECT_EQ(CFGetRetainCount(first), 1);  // kept alive by the enclosing dictionary only
}

// What stands under the key before the call, and whether its entries are
// still there afterwards.
struct OrCreateCase {
  // Names the generated test after what the old value turns into.
  const char* name;
  CFTypeRef (*make)();  // the value stored under the key (caller releases)
  CFIndex keptEntries;  // entries of the old value the answer still holds
};
void PrintTo(const OrCreateCase& c, std::ostream* os) { *os << c.name; }

// One entry under "old" in a dictionary that cannot be changed, so a write is possible only in a
// copy. The caller owns the result.
CFTypeRef immutableDictionary() {
  const void* keys[] = {CFSTR("old")};
  const void* values[] = {kCFBooleanTrue};
  return CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}

class GetDictionaryOrCreate : public Dictionary, public ::testing::WithParamInterface<OrCreateCase> {};

TEST_P(GetDictionaryOrCreate, AnythingButAMutableDictionaryIsReplacedSoTheWriteLands) {
  const OrCreateCase& c = GetParam();
  put(c.make());
  CFMutableDictionaryRef sub = CFDictionaryGetDictionaryOrCreate(dict_, CFSTR("k"));
  ASSERT_NE(sub, nullptr);
  // Checked before the write below, since setting a value in an immutable dictionary is not
  // allowed.
  ASSERT_TRUE(PlatformDictionaryIsMutable(sub));
  CFDictionarySetValue(sub, CFSTR("new"), kCFBooleanTrue);
  // Read back through the enclosing dictionary: a write into a copy that was never stored would
  // show up in sub but be missing here.
  auto stored = static_cast<CFDictionaryRef>(CFDictionaryGetValue(dict_, CFSTR("k")));
  ASSERT_EQ(static_cast<CFTypeRef>(stored), static_cast<CFTypeRef>(sub));
  EXPECT_EQ(CFDictionaryGetValue(stored, CFSTR("new")), kCFBooleanTrue);
  // The kept entries plus the one just written: 1 + 1 = 2 for the immutable dictionary, 0 + 1 = 1
  // for the string and the array.
  EXPECT_EQ(CFDictionaryGetCount(stored), c.keptEntries + 1);
  if (c.keptEntries) {
    EXPECT_EQ(CFDictionaryGetValue(stored, CFSTR("old")), kCFBooleanTrue);
  }
}

// An immutable dictionary keeps its contents in the copy, while a value of another type is
// dropped. The array is mutable itself, so being mutable is not enough; the value must also be a
// dictionary.
INSTANTIATE_TEST_SUITE_P(
    Values, GetDictionaryOrCreate,
    ::testing::Values(OrCreateCase{"ImmutableDictionaryBecomesAMutableCopy", immutableDictionary, 1},
                      OrCreateCase{"StringBecomesAnEmptyDictionary",
                                   [] { return static_cast<CFTypeRef>(CFStringCreateCopy(nullptr, CFSTR("text"))); },
                                   0},
                      OrCreateCase{"ArrayBecomesAnEmptyDictionary",
                                   [] {
                                     return static_cast<CFTypeRef>(
                                         CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
                                   },
                                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReleaseAndNULL, ReleasesOnceAndClears) {
  CFTypeRef ref = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
  // Raises the count to 2, so that the object outlives the release under test and its count can
  // still be read through keep: 2 - 1 = 1.
  CFRetain(ref);
  CFTypeRef keep = ref;
  CFReleaseAndNULL(&ref);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(CFGetRetainCount(keep), 1);
  CFReleaseAndNULL(&ref);  // a NULL variable: nothing
  EXPECT_EQ(ref, nullptr);
  // Gives up the last reference; ref is null by now, so keep is the only way to reach the object.
  CFRelease(keep);
}

// ---- GetTicketFromSession ------------------------------------------------------------

class SessionTickets : public ::testing::Test {
 protected:
  void SetUp() override {
    // No PPD path and no device address are given; the ticket tests need only the session itself.
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("P"), nullptr, nullptr, &session_), noErr);
  }
  void TearDown() override { PMRelease(session_); }
  PMPrintSession session_ = nullptr;
};

TEST_F(SessionTickets, FindsTheTicketTheSessionHolds) {
  PMTicketRef ticket = nullptr;
  // The test stores no ticket first, so the one found here came with the new session.
  ASSERT_EQ(GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &ticket), noErr);
  ASSERT_NE(ticket, nullptr);
  CFStringRef type = nullptr;
  ASSERT_EQ(PMTicketGetType(ticket, &type), noErr);
  // CFEqual compares the contents; two equal strings need not be the same object.
  EXPECT_TRUE(CFEqual(type, kPMPrintSettingsTicket));
}

TEST_F(SessionTickets, AbsentTicketLeavesTheVariableAsItWas) {
  // A recognisable value made from a number; it is only compared here, not used as a ticket.
  auto sentinel = PlatformTicketFromHandle(12345);
  PMTicketRef ticket = sentinel;
  // An absent ticket still answers noErr, so the status alone does not tell a caller whether one
  // was found. A caller has to preset the variable and look at it afterwards.
  EXPECT_EQ(GetTicketFromSession(session_, CFSTR("NoSuchTicket"), &ticket), noErr);
  EXPECT_EQ(ticket, sentinel);
  // Data that is not a ticket number is not taken for one.
  PMSessionSetDataInSession(session_, CFSTR("Text"), CFSTR("7"));
  // The key exists this time, but its data is the string "7" and not a number; the outcome is the
  // same as for an absent key.
  EXPECT_EQ(GetTicketFromSession(session_, CFSTR("Text"), &ticket), noErr);
  EXPECT_EQ(ticket, sentinel);
}

TEST(SessionTicketsFailure, SessionErrorIsPassedOnAndTheVariableUntouched) {
  auto sentinel = PlatformTicketFromHandle(6);
  PMTicketRef ticket = sentinel;
  // A null session makes the session call fail, and unlike an absent ticket this does show in the
  // status. Any error code will do, as only noErr is ruled out.
  EXPECT_NE(GetTicketFromSession(nullptr, kPDE_PMPrintSettingsRef, &ticket), noErr);
  EXPECT_EQ(ticket, sentinel);
}

}  // namespace
