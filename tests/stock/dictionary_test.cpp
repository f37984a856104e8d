// The Stock dictionary: what a stock writes, what the reader takes from a
// dictionary (and what it skips), and the round trip of every field.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "stock/Stock.h"
#include "stock/StockFixtures.h"

namespace {

using stocktest::fullStock;
using stocktest::boolean;
using stocktest::describe;
using stocktest::kUnset;
using stocktest::makeDict;
using stocktest::num;
using stocktest::Owned;
using stocktest::real;
using stocktest::str;
using stocktest::wide;

// A stock, made by a recipe, and its dictionary.
struct WriteCase {
  const char* name;
  std::function<Stock()> make;
  // The text that describe gives for the dictionary, with its keys in sorted order. A key missing
  // from the text must be missing from the dictionary too.
  const char* dictionary;
  // False where a field is left out of the dictionary, so that the stock read back has lost it.
  bool readsBack = true;  // reading the dictionary gives the same stock
};
// Without this GoogleTest would print the bytes of the struct when a case fails. It has to be in
// the namespace of the struct to be found.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class StockAsTicket : public ::testing::TestWithParam<WriteCase> {};

// Checks both directions with one recipe: the keys written, then a second stock built from them.
// The stocks are compared through their descriptions, so a failure can show what was read back.
TEST_P(StockAsTicket, WritesTheKeysOfTheFieldsThatAreSet) {
  const WriteCase& c = GetParam();
  Stock stock = c.make();
  Owned<CFMutableDictionaryRef> dict(stock.asTicket());
  ASSERT_NE(dict.get(), nullptr);
  EXPECT_EQ(describe(dict.get()), c.dictionary);
  Stock back(dict.get());
  EXPECT_EQ(stocktest::describe(back) == stocktest::describe(stock), c.readsBack) << stocktest::describe(back);
}

INSTANTIATE_TEST_SUITE_P(
    Stocks, StockAsTicket,
    ::testing::Values(
        WriteCase{"DefaultStock", [] { return Stock(); }, "Type=-2147483648"},
        WriteCase{"NamedSize",
                  [] {
                    Stock s;
                    s.setSize(4);
                    return s;
                  },
                  "Size=4 Type=-2147483648"},
        WriteCase{"CustomSizeWithoutWidth",
                  [] {
                    Stock s;
                    // Setting one dimension makes the size custom, code 75. The width is written
                    // as well, although it was not set, with the same -2147483648 that an unset
                    // type has.
                    s.setLength(29700);
                    return s;
                  },
                  "Length=29700 Size=75 Type=-2147483648 Width=-2147483648"},
        WriteCase{"Uncoated",
                  [] {
                    Stock s;
                    // One side value of 1 brings kCoatingType=1 into the dictionary without a call
                    // to setCoatingType.
                    s.setSidesCoated(1);
                    return s;
                  },
                  "SidesCoated=1 Type=-2147483648 kCoatingType=1"},
        WriteCase{"CoatingTypeWithoutSidesCoated",
                  [] {
                    Stock s;
                    // The coating type is written only together with SidesCoated, so the 3 is lost
                    // and the stock does not read back the same.
                    s.setCoatingType(3);
                    return s;
                  },
                  "Type=-2147483648", false},
        WriteCase{"NameOnlyFalse",
                  [] {
                    Stock s;
                    s.setCustomName(CFSTR("Bond"));
                    // A false flag is not written, and a missing key reads back as false, so the
                    // round trip still holds.
                    s.setCustomNameOnly(false);
                    return s;
                  },
                  "CustomName=\"Bond\" Type=-2147483648"},
        WriteCase{"EveryField", fullStock,
                  "Color=10 CustomColor=\"Sand\" CustomComment=\"Shelf 3\" CustomName=\"Bond\" CustomNameOnly=true "
                  "CustomType=\"Dividers\" Description=\"Heavy\" Finish=3 Length=29700 Modulus=5 Punched=2 "
                  "SidesCoated=2 Size=75 Source=10 Type=6 Weight=120 Width=21000 kCoatingType=4 kGrain=2"}),
    [](const auto& info) { return std::string(info.param.name); });

// A start stock, a dictionary applied to it, and the stock it leaves.
struct ReadCase {
  const char* name;
  std::function<Stock()> start;
  std::function<CFMutableDictionaryRef()> dict;
  // Describes the result with the setters rather than as text, so a case names only what changes.
  // An empty function means that the dictionary must change nothing.
  std::function<void(Stock&)> expect;  // applied to the start stock: the fields the read should change
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StockFromTicket : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StockFromTicket, TakesOnlyWhatItMay) {
  const ReadCase& c = GetParam();
  Stock stock = c.start();
  // A second stock from the same recipe. It gets the expected changes while the first reads the
  // dictionary, and the two must end up alike.
  Stock expected = c.start();
  c.expect(expected);
  Owned<CFMutableDictionaryRef> dict(c.dict());
  stock.fromTicket(dict.get());
  EXPECT_EQ(describe(stock), describe(expected));
}

Stock plain() { return Stock(); }

// Numbers are taken only if they fit exactly: 90.5 and 2 to the power of 40 are skipped, while the
// real number 2.0 is taken as 2. Width and Length count only beside a Size of 75 that was itself
// read as a number.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, StockFromTicket,
    ::testing::Values(
        ReadCase{"EmptyKeepsEveryField", fullStock, [] { return makeDict({}); }, [](Stock&) {}},
        ReadCase{"DimensionsWithoutSize", plain,
                 [] { return makeDict({num("Width", 21000), num("Length", 29700)}); }, [](Stock&) {}},
        ReadCase{"DimensionsWithANamedSize", plain,
                 [] { return makeDict({num("Size", 4), num("Width", 21000), num("Length", 29700)}); },
                 [](Stock& s) { s.setSize(4); }},
        ReadCase{"DimensionsWithTheCustomSize", plain,
                 [] { return makeDict({num("Size", 75), num("Width", 21000), num("Length", 29700)}); },
                 [](Stock& s) {
                   // The setters make the size 75 by themselves, so the case does not set it.
                   s.setWidth(21000);
                   s.setLength(29700);
                 }},
        ReadCase{"SizeAsTextIsSkippedWithItsDimensions", plain,
                 [] { return makeDict({str("Size", "75"), num("Width", 21000)}); }, [](Stock&) {}},
        ReadCase{"TransparencyLeavesTheColourAsRead", plain,
                 [] { return makeDict({num("Type", 2), num("Color", 1)}); },
                 [](Stock& s) {
                   s.setType(2);
                   // The colour is set after the type, so the expected stock ends with 1 whatever
                   // setType does to the colour.
                   s.setColor(1);
                 }},
        ReadCase{"TransparencyLeavesTheOldColour", fullStock, [] { return makeDict({num("Type", 2)}); },
                 [](Stock& s) {
                   s.setType(2);
                   // The full stock already has colour 10. It is set again because the call to
                   // setType may have touched it.
                   s.setColor(10);
                 }},
        ReadCase{"CoatingTypeWithoutSidesCoatedIsIgnored", plain, [] { return makeDict({num("kCoatingType", 5)}); },
                 [](Stock&) {}},
        ReadCase{"CoatingTypeWithSidesCoated", plain,
                 [] { return makeDict({num("SidesCoated", 3), num("kCoatingType", 5)}); },
                 [](Stock& s) {
                   s.setSidesCoated(3);
                   // Follows setSidesCoated, which can bring a coating type of its own, as the
                   // Uncoated case above shows.
                   s.setCoatingType(5);
                 }},
        ReadCase{"InexactNumbersAreSkipped", plain,
                 [] { return makeDict({real("Weight", 90.5), wide("Punched", SInt64(1) << 40), real("Finish", 2.0)}); },
                 [](Stock& s) { s.setFinish(2); }},
        ReadCase{"NumbersUnderTextKeysAreSkipped", fullStock,
                 [] {
                   // CustomNameOnly is a number here, not a boolean, so its 0 does not clear the
                   // flag. The case with a real boolean false does clear it.
                   return makeDict({num("CustomName", 7), num("CustomType", 7), num("CustomColor", 7),
                                    num("Description", 7), num("CustomComment", 7), num("CustomNameOnly", 0)});
                 },
                 [](Stock&) {}},
        ReadCase{"TextUnderANumberKeyIsSkipped", fullStock, [] { return makeDict({str("Weight", "80")}); },
                 [](Stock&) {}},
        ReadCase{"NameOnlyFalseClearsTheFlag", fullStock, [] { return makeDict({boolean("CustomNameOnly", false)}); },
                 [](Stock& s) { s.setCustomNameOnly(false); }},
        ReadCase{"EmptyStringsReplace", fullStock,
                 [] { return makeDict({str("CustomName", ""), str("CustomComment", "")}); },
                 [](Stock& s) {
                   // An empty string is a value and replaces the old text, unlike a missing key,
                   // which keeps it.
                   s.setCustomName(CFSTR(""));
                   s.setComment(CFSTR(""));
                 }},
        ReadCase{"ModulusOfAPlainStockIsIgnored", plain,
                 [] { return makeDict({num("Type", 1), num("Modulus", 3)}); }, [](Stock& s) { s.setType(1); }},
        ReadCase{"ModulusFollowsTheTypeAlreadyHeld", fullStock, [] { return makeDict({num("Modulus", 3)}); },
                 [](Stock& s) { s.setModulus(3); }},
        ReadCase{"ModulusFollowsTheTypeJustRead", fullStock,
                 [] { return makeDict({num("Type", 1), num("Modulus", 3)}); },
                 [](Stock& s) { s.setType(1); }},
        ReadCase{"UnsetSourceIsTaken", fullStock, [] { return makeDict({num("Source", kUnset)}); },
                 [](Stock& s) { s.setSource(kUnset); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A null dictionary is accepted and leaves the stock as it was, just like an empty one.
TEST(StockFromTicket, NullChangesNothing) {
  Stock stock = fullStock();
  const std::string before = describe(stock);
  stock.fromTicket(nullptr);
  EXPECT_EQ(describe(stock), before);
}

TEST(StockFromTicket, NamedSizeIsWrittenWithoutTheSetterRule) {
  // Reading a named size onto a custom one stores the code alone: the old
  // dimensions stay, as they are not cleared the way setSize clears them.
  Stock stock = fullStock();
  Owned<CFMutableDictionaryRef> dict(makeDict({num("Size", 4)}));
  stock.fromTicket(dict.get());
  EXPECT_EQ(stock.size(), 4);
  EXPECT_EQ(stock.width(), 21000);
  EXPECT_EQ(stock.length(), 29700);
}

TEST(StockFromTicket, ReadStringsAreHeldNotCopied) {
  Owned<CFMutableDictionaryRef> dict(makeDict({str("CustomName", "Bond")}));
  // The dictionary still owns this string, so dict must outlive the checks on it.
  CFTypeRef held = CFDictionaryGetValue(dict.get(), CFSTR("CustomName"));
  CFIndex before = CFGetRetainCount(held);
  {
    // The inner block ends the stock's life before the last count. The stock must hold the very
    // same object with one retain of its own and give that retain back when it is destroyed.
    Stock stock(dict.get());
    EXPECT_EQ(stock.customName(), held);
    EXPECT_EQ(CFGetRetainCount(held), before + 1);
  }
  EXPECT_EQ(CFGetRetainCount(held), before);
}

// The modulus of every type that carries one survives the dictionary; other
// types drop it on reading.
struct ModulusCase {
  SInt32 type;
  // Whether the modulus comes back on reading. It does not say whether it is written, which
  // happens for every type here.
  bool restored;
};
void PrintTo(const ModulusCase& c, std::ostream* os) { *os << "type " << c.type; }
class StockModulus : public ::testing::TestWithParam<ModulusCase> {};

TEST_P(StockModulus, RoundTrip) {
  Stock stock;
  stock.setType(GetParam().type);
  stock.setModulus(5);
  Owned<CFMutableDictionaryRef> dict(stock.asTicket());
  // Shows that a modulus missing below was dropped by the reader and not left out by the writer.
  ASSERT_NE(CFDictionaryGetValue(dict.get(), CFSTR("Modulus")), nullptr) << "a set modulus is always written";
  Stock back(dict.get());
  EXPECT_EQ(back.modulus(), GetParam().restored ? 5 : kUnset);
  // Dropping the modulus also makes the two stocks unequal, so operator== has to take the modulus
  // into account.
  EXPECT_EQ(back == stock, GetParam().restored);
}

// Neighbouring codes are chosen on purpose to catch a range check: 52 and 54 keep the modulus but
// 53 does not, and 4 and 6 keep it but 5 does not.
INSTANTIATE_TEST_SUITE_P(Types, StockModulus,
                         ::testing::Values(ModulusCase{4, true}, ModulusCase{6, true}, ModulusCase{52, true},
                                           ModulusCase{54, true}, ModulusCase{24, true}, ModulusCase{33, true},
                                           ModulusCase{1, false}, ModulusCase{5, false}, ModulusCase{7, false},
                                           ModulusCase{53, false}, ModulusCase{kUnset, false}),
                         [](const auto& info) {
                           // The unset type is negative, and a minus sign is not allowed in a
                           // GoogleTest name, so it gets a word instead.
                           return info.param.type == kUnset ? std::string("Unset")
                                                            : "Type" + std::to_string(info.param.type);
                         });

}  // namespace
