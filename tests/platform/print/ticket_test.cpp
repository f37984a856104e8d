// Tickets: typed reads and writes, private copies of the values, client
// identifiers and locks, enumeration, sub-tickets, the PPD dictionary, the
// handle table and the XML form of a whole ticket.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/system/system_test_support.h"
#include "support/cf_test_support.h"

namespace {

using testsupport::describe;
using testsupport::int32Of;
using testsupport::utf8;

// Exercises print tickets through the public PMTicket calls. Each fixture test works on one
// print-settings ticket made before it and given back after it, and compares the number of live
// tickets at both ends, so a ticket leaked anywhere in between fails that test. One table of typed
// cases drives both the type checks and the filling of the ticket that goes through the XML round
// trips. Values and sub-tickets answered by a read are borrowed and not released here, while
// tickets from create, copy and XML reads are owned by the test and must be released.
const CFStringRef kKey = CFSTR("com.orvel.print.Test");

// A print-settings ticket, released at the end of the test; the table must
// then hold no more tickets than before.
class TicketTest : public testing::Test {
 protected:
  void SetUp() override {
    // Counted before the ticket is made, so the fixture's own ticket has to be gone again for the
    // counts to match. Tickets already alive in the process do no harm, as only the difference
    // matters.
    baseline = PlatformLiveTicketCount();
    ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPrintSettingsTicket, CFSTR("test"), &ticket));
  }
  void TearDown() override {
    // A test that gives its ticket back early sets the member to null, which skips a second
    // release here.
    if (ticket) PMTicketRelease(ticket);
    EXPECT_EQ(baseline, PlatformLiveTicketCount());
  }
  // Owned by the fixture. Tests that release it themselves must null it.
  PMTicketRef ticket = nullptr;
  CFIndex baseline = 0;
};

// The type callbacks make the dictionary retain what is put in and compare it by content. The
// caller owns the result.
CFMutableDictionaryRef newDict() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

// One row per value type: a value, its typed write, its typed read (which
// answers the stored value), and whether a read of another type must
// refuse it.
struct TypedCase {
  // Serves as the trace label and also as the tail of the item key in fill(), where "date" becomes
  // com.orvel.date, so two rows must not share a name.
  const char* name;
  // Builds an equal value on each call, so a test can make the expected value anew and compare
  // with CFEqual instead of keeping the first one.
  std::function<cf::Ref<>()> make;
  // The cast inside is unchecked, which lets a test hand a value of the wrong type to a typed
  // write and see it refused at run time.
  std::function<OSStatus(PMTicketRef, CFTypeRef)> set;
  // The answered value belongs to the ticket, so callers do not release it.
  std::function<OSStatus(PMTicketRef, CFTypeRef*)> get;
};

// All rows write to the same key as client "V" and without a lock, so rows can only be tried one
// after another on a ticket. fill() avoids this by storing under a key per row.
std::vector<TypedCase> typedCases() {
  // Takes over the reference that a Create call hands out, without a further retain.
  auto ref = [](CFTypeRef v) { return cf::Ref<>::adopt(v); };
  return {
      {"string", [=] { return ref(CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8)); },
       [](PMTicketRef t, CFTypeRef v) { return PMTicketSetCFString(t, CFSTR("V"), kKey, (CFStringRef)v, false); },
       [](PMTicketRef t, CFTypeRef* out) { return PMTicketGetCFString(t, 0, 0, kKey, (CFStringRef*)out); }},
      {"number", [=] { return ref(testsupport::number(-7)); },
       [](PMTicketRef t, CFTypeRef v) { return PMTicketSetCFNumber(t, CFSTR("V"), kKey, (CFNumberRef)v, false); },
       [](PMTicketRef t, CFTypeRef* out) { return PMTicketGetCFNumber(t, 0, 0, kKey, (CFNumberRef*)out); }},
      {"dictionary",
       [=] {
         // Mutable here, while the ticket's copy is compared by content, so it does not matter
         // which kind is stored.
         CFMutableDictionaryRef d = newDict();
         CFDictionarySetValue(d, CFSTR("a"), kCFBooleanTrue);
         return ref(d);
       },
       [](PMTicketRef t, CFTypeRef v) {
         return PMTicketSetCFDictionary(t, CFSTR("V"), kKey, (CFDictionaryRef)v, false);
       },
       [](PMTicketRef t, CFTypeRef* out) { return PMTicketGetCFDictionary(t, 0, 0, kKey, (CFDictionaryRef*)out); }},
      {"array",
       [=] {
         // The stack array need only last for the call, because CFArrayCreate copies the pointers
         // out of it.
         const void* values[] = {CFSTR("x"), CFSTR("y")};
         return ref(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
       },
       [](PMTicketRef t, CFTypeRef v) { return PMTicketSetCFArray(t, CFSTR("V"), kKey, (CFArrayRef)v, false); },
       [](PMTicketRef t, CFTypeRef* out) { return PMTicketGetCFArray(t, 0, 0, kKey, (CFArrayRef*)out); }},
      {"boolean", [=] { return cf::Ref<>::retain(kCFBooleanFalse); },
       [](PMTicketRef t, CFTypeRef v) { return PMTicketSetCFBoolean(t, CFSTR("V"), kKey, (CFBooleanRef)v, false); },
       [](PMTicketRef t, CFTypeRef* out) { return PMTicketGetCFBoolean(t, 0, 0, kKey, (CFBooleanRef*)out); }},
      {"data",
       [=] {
         // Holds a zero byte and a 255, so a copy that stopped at a zero or lost the high bit
         // would compare unequal.
         const UInt8 bytes[] = {0, 1, 2, 255};
         return ref(CFDataCreate(nullptr, bytes, 4));
       },
       [](PMTicketRef t, CFTypeRef v) { return PMTicketSetCFData(t, CFSTR("V"), kKey, (CFDataRef)v, false); },
       [](PMTicketRef t, CFTypeRef* out) { return PMTicketGetCFData(t, 0, 0, kKey, (CFDataRef*)out); }},
      {"date", [=] { return ref(CFDateCreate(nullptr, 123456.0)); },
       [](PMTicketRef t, CFTypeRef v) { return PMTicketSetCFDate(t, CFSTR("V"), kKey, (CFDateRef)v, false); },
       [](PMTicketRef t, CFTypeRef* out) { return PMTicketGetCFDate(t, 0, 0, kKey, (CFDateRef*)out); }},
  };
}

// Tries each value type against all the others: with seven rows that makes 42 foreign reads and 42
// foreign writes, each of which must be refused without harm to the stored item.
TEST_F(TicketTest, EveryTypedWriteReadsBackThroughItsOwnReadAndNoOther) {
  const auto cases = typedCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    CFTypeRef got = nullptr;
    // Needs the key to be absent at the start of each round, which the release at the end of the
    // previous round provides.
    EXPECT_EQ(kPMKeyNotFound, cases[i].get(ticket, &got));
    EXPECT_EQ(nullptr, got);
    cf::Ref<> value = cases[i].make();
    ASSERT_EQ(kPMNoError, cases[i].set(ticket, value.get()));
    ASSERT_EQ(kPMNoError, cases[i].get(ticket, &got));
    EXPECT_TRUE(CFEqual(value.get(), got)) << describe(got);
    CFTypeRef item = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketGetItem(ticket, 0, 0, kKey, &item));
    // Compares pointers, not contents: the untyped read must answer the very object that the typed
    // read answered.
    EXPECT_EQ(got, item);
    for (size_t j = 0; j < cases.size(); ++j) {
      if (j == i) continue;
      CFTypeRef other = nullptr;
      // For example, a stored string read as a number is an invalid value, not a missing key, and
      // the output stays null.
      EXPECT_EQ(kPMInvalidValue, cases[j].get(ticket, &other)) << "read as " << cases[j].name;
      EXPECT_EQ(nullptr, other);
      // A typed write refuses a value of another type and keeps the item.
      cf::Ref<> wrong = cases[i].make();
      // The value has type i but goes through the write for type j, with the same client and no
      // lock, so its type is the only ground for refusal.
      EXPECT_EQ(kPMInvalidValue, cases[j].set(ticket, wrong.get())) << "written as " << cases[j].name;
    }
    // Read again after six refused writes, to show that none of them replaced or removed the item.
    ASSERT_EQ(kPMNoError, cases[i].get(ticket, &got));
    EXPECT_TRUE(CFEqual(value.get(), got));
    // Clears the shared key so that the next row starts from a missing item.
    EXPECT_EQ(kPMNoError, PMTicketReleaseItem(ticket, kKey));
  }
}

// A scalar read answers only when the stored value fits the asked type exactly. Otherwise it
// reports an invalid value and leaves the caller's variable as it was.
TEST_F(TicketTest, ScalarReadsConvertOnlyExactly) {
  // The bit pattern is -2147483648, the lowest 32-bit integer, where a slip in sign or width on
  // the way in or out would show.
  ASSERT_EQ(kPMNoError, PMTicketSetSInt32(ticket, CFSTR("V"), kKey, static_cast<SInt32>(0x80000000), false));
  SInt32 v = 0;
  ASSERT_EQ(kPMNoError, PMTicketGetSInt32(ticket, 0, 0, kKey, &v));
  EXPECT_EQ(static_cast<SInt32>(0x80000000), v);

  cf::Ref<> real = cf::Ref<>::adopt(testsupport::real(3.5));
  ASSERT_EQ(kPMNoError, PMTicketSetCFNumber(ticket, CFSTR("V"), kKey, (CFNumberRef)real.get(), false));
  // A marker: 3.5 has no exact integer form, so the read must fail and 42 must survive, neither
  // rounded to 3 or 4 nor cleared to 0.
  v = 42;
  EXPECT_EQ(kPMInvalidValue, PMTicketGetSInt32(ticket, 0, 0, kKey, &v));
  EXPECT_EQ(42, v);
  // Neither true nor false, so any write to it by the refused read can be told apart.
  Boolean b = 2;
  EXPECT_EQ(kPMInvalidValue, PMTicketGetBoolean(ticket, 0, 0, kKey, &b));
  EXPECT_EQ(2, b);

  // Replaces the number under the same key with a Boolean. An item may change its type from one
  // write to the next.
  ASSERT_EQ(kPMNoError, PMTicketSetBoolean(ticket, CFSTR("V"), kKey, true, false));
  ASSERT_EQ(kPMNoError, PMTicketGetBoolean(ticket, 0, 0, kKey, &b));
  EXPECT_EQ(1, b);
  // A stored true does not read as the integer 1.
  EXPECT_EQ(kPMInvalidValue, PMTicketGetSInt32(ticket, 0, 0, kKey, &v));
}

TEST_F(TicketTest, RectanglesKeepTheirFourSidesInOrder) {
  // Four different values, so swapped sides show up. The fractions .5 and .25 are exact in binary,
  // which allows plain equality after the round trip.
  const PMRect r{-18.5, -18, 774, 594.25};
  ASSERT_EQ(kPMNoError, PMTicketSetPMRect(ticket, CFSTR("V"), kKey, &r, false));
  PMRect got{};
  ASSERT_EQ(kPMNoError, PMTicketGetPMRect(ticket, 0, 0, kKey, &got));
  EXPECT_EQ(r.top, got.top);
  EXPECT_EQ(r.left, got.left);
  EXPECT_EQ(r.bottom, got.bottom);
  EXPECT_EQ(r.right, got.right);

  // Wrong in two ways for a rectangle: three entries for four sides, and strings in place of
  // numbers. The array write itself accepts it, and only the rectangle read objects.
  const void* three[] = {CFSTR("a"), CFSTR("b"), CFSTR("c")};
  cf::Ref<> bad = cf::Ref<>::adopt(CFArrayCreate(nullptr, three, 3, &kCFTypeArrayCallBacks));
  ASSERT_EQ(kPMNoError, PMTicketSetCFArray(ticket, CFSTR("V"), kKey, (CFArrayRef)bad.get(), false));
  EXPECT_EQ(kPMInvalidValue, PMTicketGetPMRect(ticket, 0, 0, kKey, &got));
}

// Changes the source at both levels after the write. A shallow copy would still answer "old" for
// the name but would show two entries in the shared inner list.
TEST_F(TicketTest, TheTicketKeepsItsOwnCopyOfNestedContainers) {
  CFMutableDictionaryRef dict = newDict();
  CFMutableArrayRef inner = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(inner, CFSTR("first"));
  CFDictionarySetValue(dict, CFSTR("list"), inner);
  CFDictionarySetValue(dict, CFSTR("name"), CFSTR("old"));
  ASSERT_EQ(kPMNoError, PMTicketSetCFDictionary(ticket, CFSTR("V"), kKey, dict, false));
  CFDictionarySetValue(dict, CFSTR("name"), CFSTR("new"));
  CFArrayAppendValue(inner, CFSTR("second"));
  // Drops the test's references before the read, so the stored values must live on the ticket's
  // own.
  CFRelease(inner);
  CFRelease(dict);

  CFDictionaryRef stored = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetCFDictionary(ticket, 0, 0, kKey, &stored));
  EXPECT_EQ("old", utf8((CFStringRef)CFDictionaryGetValue(stored, CFSTR("name"))));
  // Still one entry: the append of "second" reached only the caller's array.
  EXPECT_EQ(1, CFArrayGetCount((CFArrayRef)CFDictionaryGetValue(stored, CFSTR("list"))));
}

TEST_F(TicketTest, RefusesValuesThatAreNoPropertyListAndBadArguments) {
  // A URL is a valid Core Foundation object but not one of the property list types, so it gets
  // past any null check and must be refused for its type.
  cf::Ref<> url = cf::Ref<>::adopt(CFURLCreateWithString(nullptr, CFSTR("http://example.com/"), nullptr));
  EXPECT_EQ(kPMInvalidValue, PMTicketSetItem(ticket, CFSTR("V"), kKey, url.get(), false));
  EXPECT_EQ(kPMInvalidValue, PMTicketSetItem(ticket, CFSTR("V"), kKey, nullptr, false));
  // A missing key has its own error code, distinct from the one for a missing client on the next
  // call.
  EXPECT_EQ(kPMInvalidKey, PMTicketSetItem(ticket, CFSTR("V"), nullptr, CFSTR("x"), false));
  EXPECT_EQ(kPMInvalidParameter, PMTicketSetItem(ticket, nullptr, kKey, CFSTR("x"), false));
  // Stores a good item first, so the failures that follow come from the arguments and not from a
  // missing key.
  ASSERT_EQ(kPMNoError, PMTicketSetItem(ticket, CFSTR("V"), kKey, CFSTR("x"), false));
  CFTypeRef item = nullptr;
  // The two numbers after the ticket must both be 0. Each is set to 1 in turn to show that either
  // one alone is enough for refusal.
  EXPECT_EQ(kPMInvalidParameter, PMTicketGetItem(ticket, 1, 0, kKey, &item));
  EXPECT_EQ(kPMInvalidParameter, PMTicketGetItem(ticket, 0, 1, kKey, &item));
  EXPECT_EQ(kPMInvalidParameter, PMTicketGetItem(ticket, 0, 0, kKey, nullptr));
  EXPECT_EQ(nullptr, item);
}

// Follows one item from locked by "A", through refusal of others, to unlocked and taken over by
// "B".
TEST_F(TicketTest, ALockedItemBelongsToTheClientThatLockedIt) {
  ASSERT_EQ(kPMNoError, PMTicketSetCFString(ticket, CFSTR("A"), kKey, CFSTR("a"), true));
  EXPECT_EQ(kPMItemIsLocked, PMTicketSetCFString(ticket, CFSTR("B"), kKey, CFSTR("b"), false));
  // The release call names no client, so it cannot claim ownership, and the lock refuses it.
  EXPECT_EQ(kPMItemIsLocked, PMTicketReleaseItem(ticket, kKey));
  CFStringRef value = nullptr, client = nullptr;
  Boolean locked = false;
  // Reading is open to everyone while the lock holds, and the refused write and release left
  // value, client and lock as they were.
  ASSERT_EQ(kPMNoError, PMTicketGetCFString(ticket, 0, 0, kKey, &value));
  EXPECT_EQ("a", utf8(value));
  ASSERT_EQ(kPMNoError, PMTicketGetClientID(ticket, kKey, &client));
  EXPECT_EQ("A", utf8(client));
  ASSERT_EQ(kPMNoError, PMTicketGetLockedState(ticket, kKey, &locked));
  EXPECT_TRUE(locked);

  // The owner may change it and unlock it; then anyone may write.
  ASSERT_EQ(kPMNoError, PMTicketSetCFString(ticket, CFSTR("A"), kKey, CFSTR("a2"), false));
  // The write just before passed false as its last argument, which lifted the lock. This write
  // therefore succeeds, and the item now belongs to "B".
  ASSERT_EQ(kPMNoError, PMTicketSetCFString(ticket, CFSTR("B"), kKey, CFSTR("b"), false));
  ASSERT_EQ(kPMNoError, PMTicketGetClientID(ticket, kKey, &client));
  EXPECT_EQ("B", utf8(client));
  ASSERT_EQ(kPMNoError, PMTicketGetLockedState(ticket, kKey, &locked));
  EXPECT_FALSE(locked);
  EXPECT_EQ(kPMNoError, PMTicketReleaseItem(ticket, kKey));
  // A second release finds nothing, and reports that as a missing key.
  EXPECT_EQ(kPMKeyNotFound, PMTicketReleaseItem(ticket, kKey));
  EXPECT_EQ(kPMKeyNotFound, PMTicketGetClientID(ticket, kKey, &client));
}

// An item is found by the text of its key, whatever string holds it: a
// mutable one, a copy, one of many items among releases and copies of the
// ticket, and keys whose UTF-8 forms meet (a lone surrogate reads as
// U+FFFD).
TEST_F(TicketTest, ItemsAreFoundByTheTextOfTheirKey) {
  // The reference lives to the end of the full expression it is made in, so its pointer may be
  // passed straight into a call but must not be kept beyond it.
  auto key = [](const std::string& text) {
    return cf::Ref<>::adopt(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
  };
  // Answers -1 for a failed read. No value stored in this test is negative, so -1 can only mean
  // that the item was not found.
  auto read = [](PMTicketRef t, CFTypeRef k) {
    SInt32 v = -1;
    return PMTicketGetSInt32(t, 0, 0, static_cast<CFStringRef>(k), &v) == kPMNoError ? v : -1;
  };
  constexpr int kItems = 100;
  for (int i = 0; i < kItems; ++i)
    ASSERT_EQ(kPMNoError, PMTicketSetSInt32(ticket, CFSTR("V"), static_cast<CFStringRef>(key("k" + std::to_string(i)).get()), i, false));
  // Takes out k0, k3 and so on up to k99, 34 of the 100 items, so later lookups have to work among
  // gaps left by removed items.
  for (int i = 0; i < kItems; i += 3)
    ASSERT_EQ(kPMNoError, PMTicketReleaseItem(ticket, static_cast<CFStringRef>(key("k" + std::to_string(i)).get())));
  // Puts k3 back with 1003 instead of 3, so finding the removed item again would give a different
  // number.
  ASSERT_EQ(kPMNoError, PMTicketSetSInt32(ticket, CFSTR("V"), static_cast<CFStringRef>(key("k3").get()), 1003, false));
  PMTicketRef copy = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketCopy(nullptr, ticket, &copy));
  for (PMTicketRef t : {ticket, copy}) {
    for (int i = 0; i < kItems; ++i) {
      const std::string text = "k" + std::to_string(i);
      // k3 was released and stored again and gives 1003, k6 was released and gives -1, and k7 was
      // left alone and gives 7.
      const SInt32 expected = i == 3 ? 1003 : i % 3 == 0 ? -1 : i;
      EXPECT_EQ(read(t, key(text).get()), expected) << text;
      // A mutable string with the same text must find the same item, in the source as well as in
      // the copy.
      cf::Ref<> mutableKey = cf::Ref<>::adopt(CFStringCreateMutableCopy(nullptr, 0, static_cast<CFStringRef>(key(text).get())));
      EXPECT_EQ(read(t, mutableKey.get()), expected) << text << " (mutable)";
    }
  }
  // The copy's items go and come back on their own.
  for (int i = 1; i < kItems; i += 3) {
    const std::string text = "k" + std::to_string(i);
    // Runs over k1, k4 and so on up to k97. None of these is a multiple of three, so all are still
    // there to be released.
    ASSERT_EQ(kPMNoError, PMTicketReleaseItem(copy, static_cast<CFStringRef>(key(text).get()))) << text;
    EXPECT_EQ(read(copy, key(text).get()), -1) << text;
    // The source keeps its own item although the copy has just lost the one with the same key.
    EXPECT_EQ(read(ticket, key(text).get()), i) << text;
  }
  // The source still has 1 under this key, which the last check of the test confirms.
  ASSERT_EQ(kPMNoError, PMTicketSetSInt32(copy, CFSTR("V"), static_cast<CFStringRef>(key("k1").get()), 2001, false));
  EXPECT_EQ(read(copy, key("k1").get()), 2001);
  PMTicketRelease(copy);
  // Keys with a lone surrogate: both meet the key that holds U+FFFD itself.
  const UniChar high[] = {0xD800, 'x'}, low[] = {0xDC00, 'x'}, replacement[] = {0xFFFD, 'x'};
  // Built from UTF-16 units, because well-formed UTF-8 has no way to write a lone surrogate.
  cf::Ref<> highKey = cf::Ref<>::adopt(CFStringCreateWithCharacters(nullptr, high, 2));
  cf::Ref<> lowKey = cf::Ref<>::adopt(CFStringCreateWithCharacters(nullptr, low, 2));
  cf::Ref<> replacementKey = cf::Ref<>::adopt(CFStringCreateWithCharacters(nullptr, replacement, 2));
  ASSERT_EQ(kPMNoError, PMTicketSetSInt32(ticket, CFSTR("V"), static_cast<CFStringRef>(highKey.get()), 7, false));
  // Written under one surrogate and read under the other: in UTF-8 both keys become U+FFFD
  // followed by x, and so they name one item.
  EXPECT_EQ(read(ticket, lowKey.get()), 7);
  EXPECT_EQ(read(ticket, replacementKey.get()), 7);
  // Replaces the 7 instead of adding a second item, which the read through the surrogate key then
  // shows.
  ASSERT_EQ(kPMNoError, PMTicketSetSInt32(ticket, CFSTR("V"), static_cast<CFStringRef>(replacementKey.get()), 8, false));
  EXPECT_EQ(read(ticket, highKey.get()), 8);
  EXPECT_EQ(read(ticket, key("k1").get()), 1);
}

TEST_F(TicketTest, EnumerationGivesEveryItemInKeyOrderWithinTheCapacity) {
  // Stored with values 0, 1 and 2 in an order that is not sorted. In key order the values must
  // come out as 1, 2, 0.
  const char* names[] = {"com.orvel.b", "com.apple.print.x", "com.orvel.a"};
  for (SInt32 i = 0; i < 3; ++i) {
    cf::Ref<> key = cf::Ref<>::adopt(CFStringCreateWithCString(nullptr, names[i], kCFStringEncodingUTF8));
    ASSERT_EQ(kPMNoError, PMTicketSetSInt32(ticket, CFSTR("V"), (CFStringRef)key.get(), i, false));
  }
  CFIndex count = 0;
  ASSERT_EQ(kPMNoError, PMTicketGetItemCount(ticket, &count));
  ASSERT_EQ(3, count);
  // One slot more than there are items, to show that the slot past the last item is left null.
  CFStringRef keys[4] = {};
  CFTypeRef values[4] = {};
  ASSERT_EQ(kPMNoError, PMTicketGetKeysAndValues(ticket, 4, keys, values, &count));
  ASSERT_EQ(3, count);
  EXPECT_EQ("com.apple.print.x", utf8(keys[0]));
  EXPECT_EQ(1, int32Of(values[0]));
  EXPECT_EQ("com.orvel.a", utf8(keys[1]));
  EXPECT_EQ(2, int32Of(values[1]));
  EXPECT_EQ("com.orvel.b", utf8(keys[2]));
  EXPECT_EQ(0, int32Of(values[2]));
  EXPECT_EQ(nullptr, keys[3]);

  CFStringRef two[2] = {};
  // The values array may be null when only keys are wanted. The count is the number of entries
  // filled in, 2 here, not the 3 that the ticket holds.
  ASSERT_EQ(kPMNoError, PMTicketGetKeysAndValues(ticket, 2, two, nullptr, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(kPMInvalidParameter, PMTicketGetKeysAndValues(ticket, -1, two, nullptr, &count));
}

// The read hands out the ticket's own mutable dictionary, so choices are set in it directly and no
// write back to the ticket is needed.
TEST_F(TicketTest, ThePPDDictionaryIsChangedInPlace) {
  CFMutableDictionaryRef ppd = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetPPDDict(ticket, 0, 0, &ppd));
  ASSERT_NE(nullptr, ppd);
  CFDictionarySetValue(ppd, CFSTR("Duplex"), CFSTR("DuplexNoTumble"));
  CFMutableDictionaryRef again = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetPPDDict(ticket, 0, 0, &again));
  // The same pointer as before, which is why the change is visible without a further call.
  EXPECT_EQ(ppd, again);
  EXPECT_EQ("DuplexNoTumble", utf8((CFStringRef)CFDictionaryGetValue(again, CFSTR("Duplex"))));

  PMTicketRef format = nullptr;
  // A page-format ticket answers that there is no PPD dictionary, and does not make an empty one
  // on demand.
  ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPageFormatTicket, nullptr, &format));
  CFMutableDictionaryRef none = nullptr;
  EXPECT_EQ(kPMKeyNotFound, PMTicketGetPPDDict(format, 0, 0, &none));
  EXPECT_EQ(nullptr, none);
  PMTicketRelease(format);
}

// A parent keeps its sub-tickets alive by a reference of its own. A cycle of such references would
// never be freed, so setting one up is refused.
TEST_F(TicketTest, SubTicketsAreHeldByTheirParentAndCannotFormACycle) {
  PMTicketRef paper = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPaperInfoTicket, nullptr, &paper));
  ASSERT_EQ(kPMNoError, PMTicketSetCFString(paper, CFSTR("V"), kPMPaperNameKey, CFSTR("iso-a4"), false));
  ASSERT_EQ(kPMNoError, PMTicketSetTicket(ticket, paper, 0));
  // The paper ticket already sits in the other, so this would close a loop of two. The next call
  // tries a loop of one.
  EXPECT_EQ(kPMInvalidSubTicket, PMTicketSetTicket(paper, ticket, 0));
  EXPECT_EQ(kPMInvalidSubTicket, PMTicketSetTicket(ticket, ticket, 0));
  PMTicketRelease(paper);  // the parent still holds it

  PMTicketRef found = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetTicket(ticket, kPMPaperInfoTicket, 0, &found));
  // The very ticket that was put in, not a copy. It is borrowed from the parent, so it is not
  // released here.
  EXPECT_EQ(paper, found);
  CFStringRef name = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetCFString(found, 0, 0, kPMPaperNameKey, &name));
  EXPECT_EQ("iso-a4", utf8(name));
  EXPECT_EQ(kPMKeyNotFound, PMTicketGetTicket(ticket, kPMPrinterInfoTicket, 0, &found));
  // Sub-tickets are not items.
  CFIndex count = -1;
  ASSERT_EQ(kPMNoError, PMTicketGetItemCount(ticket, &count));
  EXPECT_EQ(0, count);

  PMTicketRelease(ticket);  // releases the paper ticket too
  // Keeps TearDown from releasing the ticket again, while its count still checks that parent and
  // sub-ticket are both gone.
  ticket = nullptr;
  // The parent held the last reference, so the old handle is now dead and is answered with an
  // error.
  EXPECT_EQ(kPMInvalidTicket, PMTicketGetCFString(paper, 0, 0, kPMPaperNameKey, &name));
}

// Changes the source after the copy is made and checks item, lock, PPD choice and sub-ticket in
// the copy, each of which needs a copy of its own.
TEST_F(TicketTest, ACopyIsIndependentOfItsSource) {
  ASSERT_EQ(kPMNoError, PMTicketSetCFString(ticket, CFSTR("V"), kKey, CFSTR("one"), true));
  CFMutableDictionaryRef ppd = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetPPDDict(ticket, 0, 0, &ppd));
  CFDictionarySetValue(ppd, CFSTR("InputSlot"), CFSTR("Tray1"));
  PMTicketRef paper = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPaperInfoTicket, nullptr, &paper));
  ASSERT_EQ(kPMNoError, PMTicketSetTicket(ticket, paper, 0));
  PMTicketRelease(paper);

  PMTicketRef copy = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketCopy(nullptr, ticket, &copy));
  ASSERT_NE(ticket, copy);
  // Goes through the pointer fetched before the copy was made, so a dictionary shared by both
  // tickets would show Tray2 in the copy.
  CFDictionarySetValue(ppd, CFSTR("InputSlot"), CFSTR("Tray2"));
  // The client that set the lock may write over it, and false unlocks the source. The copy must
  // keep both "one" and its lock.
  ASSERT_EQ(kPMNoError, PMTicketSetCFString(ticket, CFSTR("V"), kKey, CFSTR("two"), false));

  CFStringRef value = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetCFString(copy, 0, 0, kKey, &value));
  EXPECT_EQ("one", utf8(value));
  Boolean locked = false;
  ASSERT_EQ(kPMNoError, PMTicketGetLockedState(copy, kKey, &locked));
  EXPECT_TRUE(locked);
  CFMutableDictionaryRef copyPPD = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetPPDDict(copy, 0, 0, &copyPPD));
  EXPECT_EQ("Tray1", utf8((CFStringRef)CFDictionaryGetValue(copyPPD, CFSTR("InputSlot"))));
  PMTicketRef copiedPaper = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetTicket(copy, kPMPaperInfoTicket, 0, &copiedPaper));
  // The sub-ticket is copied too, so the copy has a different handle. TearDown would count it if
  // releasing the copy left it behind.
  EXPECT_NE(paper, copiedPaper);
  PMTicketRelease(copy);
}

// ---- Handles ---------------------------------------------------------------

TEST(TicketHandles, AreUniqueIncreasingAndNeverReused) {
  const CFIndex baseline = PlatformLiveTicketCount();
  std::vector<PMTicketRef> made;
  std::set<SInt32> seen;
  for (int i = 0; i < 500; ++i) {
    PMTicketRef t = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPrinterInfoTicket, nullptr, &t));
    SInt32 handle = PlatformTicketHandle(t);
    ASSERT_GE(handle, 1);
    if (!made.empty()) {
      // Compares with the ticket made just before, which is still alive at this point.
      ASSERT_GT(handle, PlatformTicketHandle(made.back()));
    }
    // Insertion fails on a duplicate. The set also keeps the 500 numbers for the check for reuse
    // further down.
    ASSERT_TRUE(seen.insert(handle).second);
    made.push_back(t);
  }
  EXPECT_EQ(baseline + 500, PlatformLiveTicketCount());
  for (PMTicketRef t : made) ASSERT_EQ(kPMNoError, PMTicketRelease(t));
  EXPECT_EQ(baseline, PlatformLiveTicketCount());

  PMTicketRef fresh = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPrinterInfoTicket, nullptr, &fresh));
  // All 500 tickets are gone by now, so a table that gave freed numbers out again would be caught
  // here.
  EXPECT_EQ(0u, seen.count(PlatformTicketHandle(fresh)));
  // The last ticket has been released, but its handle number can still be read for the comparison.
  EXPECT_GT(PlatformTicketHandle(fresh), PlatformTicketHandle(made.back()));
  PMTicketRelease(fresh);
}

// Takes a ticket through its last release and then tries the dead handle on reads, writes,
// enumeration, XML output and reference counting.
TEST(TicketHandles, AReleasedHandleAnswersAnErrorEverywhere) {
  PMTicketRef t = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPrintSettingsTicket, nullptr, &t));
  // Two references now, so the first release leaves one and the second ends the ticket.
  ASSERT_EQ(kPMNoError, PMTicketRetain(t));
  ASSERT_EQ(kPMNoError, PMTicketRelease(t));
  // Still alive after one of two releases.
  ASSERT_EQ(kPMNoError, PMTicketSetSInt32(t, CFSTR("V"), kKey, 1, false));
  ASSERT_EQ(kPMNoError, PMTicketRelease(t));

  SInt32 v = 0;
  CFTypeRef item = nullptr;
  CFStringRef type = nullptr;
  CFMutableDictionaryRef ppd = nullptr;
  CFIndex count = 0;
  CFDataRef xml = nullptr;
  EXPECT_EQ(kPMInvalidTicket, PMTicketGetSInt32(t, 0, 0, kKey, &v));
  EXPECT_EQ(kPMInvalidTicket, PMTicketGetItem(t, 0, 0, kKey, &item));
  EXPECT_EQ(kPMInvalidTicket, PMTicketSetSInt32(t, CFSTR("V"), kKey, 2, false));
  EXPECT_EQ(kPMInvalidTicket, PMTicketReleaseItem(t, kKey));
  EXPECT_EQ(kPMInvalidTicket, PMTicketGetType(t, &type));
  EXPECT_EQ(kPMInvalidTicket, PMTicketGetPPDDict(t, 0, 0, &ppd));
  EXPECT_EQ(kPMInvalidTicket, PMTicketGetItemCount(t, &count));
  EXPECT_EQ(kPMInvalidTicket, PMTicketToXML(t, &xml));
  // A retain cannot bring a ticket back once its last reference is gone.
  EXPECT_EQ(kPMInvalidTicket, PMTicketRetain(t));
  EXPECT_EQ(kPMInvalidTicket, PMTicketRelease(t));
  EXPECT_EQ(kPMInvalidTicket, PMTicketRelease(nullptr));
  // Handles start at 1, so a negative one was not given out. It gets the same answer as a released
  // one and as null.
  EXPECT_EQ(kPMInvalidTicket, PMTicketRelease(PlatformTicketFromHandle(-5)));
}

// ---- XML form --------------------------------------------------------------

class TicketXMLTest : public TicketTest {
 protected:
  // A ticket with a value of every type, a locked item, a PPD choice and a
  // paper-info sub-ticket.
  void fill() {
    // Uses the untyped write with a key per row, such as com.orvel.string, so that all seven
    // values stand side by side.
    for (const TypedCase& c : typedCases()) {
      cf::Ref<> key = cf::Ref<>::adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("com.orvel.%s"), c.name));
      cf::Ref<> value = c.make();
      ASSERT_EQ(kPMNoError, PMTicketSetItem(ticket, CFSTR("V"), (CFStringRef)key.get(), value.get(), false));
    }
    // Differs from the other items in client and lock, so that a round trip which dropped either
    // or gave every item the same would fail.
    ASSERT_EQ(kPMNoError, PMTicketSetSInt32(ticket, CFSTR("host"), kPMDuplexingKey, 2, true));
    CFMutableDictionaryRef ppd = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketGetPPDDict(ticket, 0, 0, &ppd));
    CFDictionarySetValue(ppd, CFSTR("Duplex"), CFSTR("DuplexTumble"));
    PMTicketRef paper = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPaperInfoTicket, nullptr, &paper));
    const PMRect r{-18, -18, 774, 594};
    ASSERT_EQ(kPMNoError, PMTicketSetPMRect(paper, CFSTR("V"), kPMUnadjustedPaperRectKey, &r, false));
    ASSERT_EQ(kPMNoError, PMTicketSetTicket(ticket, paper, 0));
    // The parent holds it from here on, so it goes away together with the fixture's ticket.
    PMTicketRelease(paper);
  }

  // The checks for whatever fill() stored, so the two must change together. A failed ASSERT leaves
  // only this helper and not the calling test, which still goes on to release the ticket it read.
  void expectSameAsFilled(PMTicketRef read) {
    CFIndex count = 0;
    ASSERT_EQ(kPMNoError, PMTicketGetItemCount(read, &count));
    // Seven typed values and the duplex item make 8. The PPD dictionary and the sub-ticket are not
    // counted as items.
    EXPECT_EQ(static_cast<CFIndex>(typedCases().size()) + 1, count);
    for (const TypedCase& c : typedCases()) {
      SCOPED_TRACE(c.name);
      cf::Ref<> key = cf::Ref<>::adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("com.orvel.%s"), c.name));
      CFTypeRef got = nullptr;
      ASSERT_EQ(kPMNoError, PMTicketGetItem(read, 0, 0, (CFStringRef)key.get(), &got));
      cf::Ref<> expected = c.make();
      EXPECT_TRUE(CFEqual(expected.get(), got)) << describe(got);
      CFStringRef client = nullptr;
      ASSERT_EQ(kPMNoError, PMTicketGetClientID(read, (CFStringRef)key.get(), &client));
      EXPECT_EQ("V", utf8(client));
    }
    SInt32 duplex = 0;
    Boolean locked = false;
    CFStringRef client = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketGetSInt32(read, 0, 0, kPMDuplexingKey, &duplex));
    EXPECT_EQ(2, duplex);
    ASSERT_EQ(kPMNoError, PMTicketGetLockedState(read, kPMDuplexingKey, &locked));
    EXPECT_TRUE(locked);
    ASSERT_EQ(kPMNoError, PMTicketGetClientID(read, kPMDuplexingKey, &client));
    EXPECT_EQ("host", utf8(client));
    CFStringRef type = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketGetType(read, &type));
    EXPECT_TRUE(CFEqual(kPMPrintSettingsTicket, type));
    CFMutableDictionaryRef ppd = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketGetPPDDict(read, 0, 0, &ppd));
    EXPECT_EQ("DuplexTumble", utf8((CFStringRef)CFDictionaryGetValue(ppd, CFSTR("Duplex"))));
    PMTicketRef paper = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketGetTicket(read, kPMPaperInfoTicket, 0, &paper));
    PMRect r{};
    ASSERT_EQ(kPMNoError, PMTicketGetPMRect(paper, 0, 0, kPMUnadjustedPaperRectKey, &r));
    // Looks at one side only, since the order of all four is tested with the rectangles above.
    EXPECT_EQ(774, r.bottom);
  }
};

TEST_F(TicketXMLTest, RoundTripKeepsEveryValueClientLockPPDAndSubTicket) {
  fill();
  CFDataRef xml = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketToXML(ticket, &xml));
  PMTicketRef read = nullptr;
  ASSERT_EQ(kPMNoError, PMXMLToTicket(nullptr, xml, &read));
  // The caller owns the XML data. It is released before the checks, so the ticket that was read
  // must not depend on it.
  CFRelease(xml);
  ASSERT_NE(ticket, read);
  expectSameAsFilled(read);
  PMTicketRelease(read);
}

TEST_F(TicketXMLTest, FileRoundTripAndWriteFailure) {
  fill();
  systemtest::TempDir dir;
  const std::string path = dir.file("ticket.plist");
  ASSERT_EQ(kPMNoError, PMTicketWriteXMLToFile(ticket, path.c_str()));
  PMTicketRef read = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketReadXMLFromFile(nullptr, path.c_str(), &read));
  expectSameAsFilled(read);
  PMTicketRelease(read);

  // The folder "missing" has not been created, so the file cannot be opened for writing.
  EXPECT_EQ(kPMWriteFailed, PMTicketWriteXMLToFile(ticket, dir.file("missing/ticket.plist").c_str()));
  // Still holds the handle released above. Without the reset, the null check after the failed read
  // would not mean anything.
  read = nullptr;
  EXPECT_EQ(kPMReadFailed, PMTicketReadXMLFromFile(nullptr, dir.file("absent.plist").c_str(), &read));
  EXPECT_EQ(nullptr, read);
}

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The format is passed as a whole element, so a case can change its type as well as its value. The
// extra text lands beside Items at the top level, where PPD and SubTickets belong.
std::string ticketDict(const std::string& items, const std::string& extra = "",
                       const std::string& format = "<integer>1</integer>") {
  return plist("<dict><key>PlatformTicketFormat</key>" + format +
               "<key>Type</key><string>com.apple.print.PrintSettingsTicket</string>"
               "<key>Items</key><dict>" + items + "</dict>" + extra + "</dict>");
}

// A complete item with value, client and lock. Cases use it so that the one flaw they are about is
// the only ground for refusal.
const std::string kGoodItem =
    "<key>com.orvel.a</key><dict><key>Value</key><integer>1</integer><key>Client</key><string>V</string>"
    "<key>Locked</key><false/></dict>";

struct MalformedCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string text;
};

class MalformedTicketFile : public testing::TestWithParam<MalformedCase> {};

// A refused file must leave no trace: the caller's variable stays untouched, and tickets made
// while reading are gone again.
TEST_P(MalformedTicketFile, IsRefusedAndLeavesNoTicket) {
  systemtest::TempDir dir;
  const std::string path = dir.write("bad.plist", GetParam().text);
  const CFIndex before = PlatformLiveTicketCount();
  // A marker that is compared and not used as a ticket. Null would not do, since a read that
  // cleared the output would then pass as well.
  PMTicketRef read = PlatformTicketFromHandle(777777);
  EXPECT_EQ(kPMReadFailed, PMTicketReadXMLFromFile(nullptr, path.c_str(), &read));
  EXPECT_EQ(PlatformTicketFromHandle(777777), read);
  // Catches a parent or sub-ticket that was built before the flaw was reached and then left
  // behind.
  EXPECT_EQ(before, PlatformLiveTicketCount());
}

// Each case breaks one rule of the file form. The truncated text, for one, ends after 150 bytes,
// just behind "com.apple" in the Type string, so none of its open elements is closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTicketFile,
    testing::Values(
        MalformedCase{"empty", ""}, MalformedCase{"not_xml", "hello\x01\xff"},
        MalformedCase{"truncated", ticketDict(kGoodItem).substr(0, 150)},
        MalformedCase{"array_root", plist("<array><string>x</string></array>")},
        MalformedCase{"foreign_dict", plist("<dict><key>Type</key><string>x</string></dict>")},
        MalformedCase{"other_format", ticketDict(kGoodItem, "", "<integer>2</integer>")},
        MalformedCase{"format_as_string", ticketDict(kGoodItem, "", "<string>1</string>")},
        MalformedCase{"item_not_dict", ticketDict("<key>com.orvel.a</key><string>x</string>")},
        MalformedCase{"item_without_value",
                      ticketDict("<key>a</key><dict><key>Client</key><string>V</string><key>Locked</key><false/></dict>")},
        MalformedCase{"item_without_client",
                      ticketDict("<key>a</key><dict><key>Value</key><true/><key>Locked</key><false/></dict>")},
        MalformedCase{"lock_not_boolean",
                      ticketDict("<key>a</key><dict><key>Value</key><true/><key>Client</key><string>V</string>"
                                 "<key>Locked</key><integer>1</integer></dict>")},
        MalformedCase{"ppd_not_dict", ticketDict(kGoodItem, "<key>PPD</key><string>x</string>")},
        // A good item and a good first sub-ticket, then a bad one: nothing
        // of it may stay in the table.
        MalformedCase{"sub_ticket_type_mismatch",
                      ticketDict(kGoodItem,
                                 "<key>SubTickets</key><dict><key>com.apple.print.PaperInfoTicket</key><dict>"
                                 "<key>PlatformTicketFormat</key><integer>1</integer><key>Type</key>"
                                 "<string>com.apple.print.PaperInfoTicket</string><key>Items</key><dict/></dict>"
                                 "<key>zzz</key><dict><key>PlatformTicketFormat</key><integer>1</integer>"
                                 "<key>Type</key><string>other</string><key>Items</key><dict/></dict></dict>")}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

}  // namespace
