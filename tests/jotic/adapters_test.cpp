// The export's adapters: the records they make from the settings (stock
// types and sizes, colours, what a type implies over the stock's own keys,
// finishing options, offsets and units, highlight colour, full colour, job
// type, accounting, page ranges), and the mended faults.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jotic/JoticAdapters.h"
#include "jotic/JoticTestSupport.h"

namespace {

using jotictest::Held;
using jotictest::kCapture;
using jotictest::plist;
using jotictest::take;

// Builds one key and integer pair as property-list text. Pairs join by plain string concatenation,
// and plist() wraps the result in its dict element, so a settings body is a sum of these calls.
// Negative values print with their sign, which the offset and size cases depend on.
std::string num(const char* key, long value) {
  return std::string("<key>") + key + "</key><integer>" + std::to_string(value) + "</integer>";
}
// The value goes into the XML as it stands, so the caller must escape it. A name written here with
// an escaped ampersand reaches the dictionary as a bare ampersand. When a test then expects the
// escaped form in a record, it is checking that the adapter escaped the text again.
std::string str(const char* key, const std::string& value) {
  return std::string("<key>") + key + "</key><string>" + value + "</string>";
}
std::string yes(const char* key) { return std::string("<key>") + key + "</key><true/>"; }
std::string no(const char* key) { return std::string("<key>") + key + "</key><false/>"; }
// The body is itself a run of key and value pairs from these helpers, so calls can be nested, as
// when a cover holds a stock dictionary.
std::string dict(const char* key, const std::string& body) {
  return std::string("<key>") + key + "</key><dict>" + body + "</dict>";
}

// ---- Media -------------------------------------------------------------------------------

TEST(JoticMediaRecord, StockTypes) {
  struct Case {
    // For the fields after the name, -1 means the type leaves the value unset. The pre-printed and
    // recycled fields rest at 0 instead, so 0 is their "nothing implied" answer.
    long type;
    int32_t mediaType;
    const char* name;  // nullptr: none
    int32_t prePrinted, recycled, holes, weight, sidesCoated, coating, tooth;
  };
  // Codes without a mapping, 0, 34, 52 and 56 here, end at media type 13. Codes 15 and 21 number
  // their custom names from 1 by subtracting 14, giving Custom1 and Custom7. A single code may
  // imply several fields: 31 sets weight 219, two coated sides and coating 1 together.
  const std::vector<Case> cases = {
      {1, 0, nullptr, 0, 0, -1, -1, -1, -1, -1},       {2, 1, nullptr, 0, 0, -1, -1, -1, -1, -1},
      {3, 6, nullptr, 1, 0, -1, -1, -1, -1, -1},       {4, 3, nullptr, 0, 0, -1, -1, -1, -1, -1},
      {24, 3, nullptr, 0, 0, -1, -1, -1, -1, -1},      {5, 4, nullptr, 0, 0, -1, -1, -1, -1, -1},
      {6, 10, "Ordered", 0, 0, -1, -1, -1, -1, -1},    {7, 10, "Ordered", 0, 0, -1, -1, -1, -1, -1},
      {8, 8, nullptr, 0, 0, -1, -1, -1, -1, -1},       {9, 5, nullptr, 0, 0, -1, -1, -1, -1, -1},
      {10, 7, nullptr, 0, 1, -1, -1, -1, -1, -1},      {11, 0, nullptr, 0, 0, 3, -1, -1, -1, -1},
      {12, 0, nullptr, 0, 0, -1, 141, -1, -1, -1},     {45, 0, nullptr, 0, 0, -1, 141, -1, -1, -1},
      {13, 12, nullptr, 0, 0, -1, -1, -1, -1, -1},     {14, 6, nullptr, 2, 0, -1, -1, -1, -1, -1},
      {15, 10, "Custom1", 0, 0, -1, -1, -1, -1, -1},   {21, 10, "Custom7", 0, 0, -1, -1, -1, -1, -1},
      {22, 11, nullptr, 0, 0, -1, -1, -1, -1, -1},     {23, 10, "", 0, 0, -1, -1, -1, -1, -1},
      {25, 5, nullptr, 0, 0, -1, 219, -1, -1, -1},     {26, 10, "stationery2", 0, 0, -1, 141, -1, -1, -1},
      {27, 0, nullptr, 0, 0, -1, 219, -1, -1, -1},     {28, 10, "stationery2", 0, 0, -1, 219, -1, -1, -1},
      {29, 0, nullptr, 0, 0, -1, -1, 2, 1, -1},        {30, 10, "stationery2", 0, 0, -1, -1, 2, 1, -1},
      {31, 0, nullptr, 0, 0, -1, 219, 2, 1, -1},       {32, 10, "stationery2", 0, 0, -1, 219, 2, 1, -1},
      {33, 3, nullptr, 0, 0, -1, 229, -1, -1, -1},     {35, 0, nullptr, 0, 0, -1, 229, -1, -1, -1},
      {36, 10, "stationery2", 0, 0, -1, 229, -1, -1, -1}, {37, 0, nullptr, 0, 0, -1, 229, 2, 1, -1},
      {38, 10, "stationery2", 0, 0, -1, 229, 2, 1, -1}, {39, 5, nullptr, 0, 0, -1, 229, -1, -1, -1},
      {40, 0, nullptr, 0, 0, -1, -1, -1, -1, 3},       {52, 13, nullptr, 0, 0, -1, -1, -1, -1, -1},
      {56, 13, nullptr, 0, 0, -1, -1, -1, -1, -1},     {34, 13, nullptr, 0, 0, -1, -1, -1, -1, -1},
      {0, 13, nullptr, 0, 0, -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    // The same custom name is present in each stock, so a row that expects no name, or Custom7,
    // also proves that the stored text is ignored for that code. Of the codes listed, 6 and 7 take
    // it.
    Held<CFDictionaryRef> stock(plist(num("Type", c.type) + str("CustomType", "Ordered")));
    _MEDIADATA m = JoticMediaRecord(stock);
    EXPECT_EQ(m.nMediaType, c.mediaType) << c.type;
    // Presence is compared apart from the text because an empty name and no name are different
    // results: type 23 yields a name that exists but is empty. The guard below is needed since a
    // failed EXPECT does not stop the test, and an empty optional must not be dereferenced.
    EXPECT_EQ(m.szCustomTypeName.has_value(), c.name != nullptr) << c.type;
    if (c.name && m.szCustomTypeName) {
      EXPECT_EQ(*m.szCustomTypeName, c.name) << c.type;
    }
    EXPECT_EQ(m.nPrePrinted, c.prePrinted) << c.type;
    EXPECT_EQ(m.nRecycled, c.recycled) << c.type;
    EXPECT_EQ(m.nHoleCount, c.holes) << c.type;
    EXPECT_EQ(m.nWeight, c.weight) << c.type;
    EXPECT_EQ(m.nSidesCoated, c.sidesCoated) << c.type;
    EXPECT_EQ(m.nCoatingType, c.coating) << c.type;
    EXPECT_EQ(m.nTooth, c.tooth) << c.type;
  }
}

// What the type implies wins over the stock's own keys; the stock's keys
// fill what the type left unset.
TEST(JoticMediaRecord, TypeWinsOverStockKeys) {
  // Type 12 implies a weight and nothing else among these keys, so 141 replaces the stored 90
  // while the rest come from the stock. Punched 2 is translated to 3 holes, whereas the coating,
  // grain and finish numbers pass through unchanged.
  Held<CFDictionaryRef> heavy(plist(num("Type", 12) + num("Weight", 90) + num("Punched", 2) + num("Finish", 1) +
                                    num("kGrain", 2) + num("SidesCoated", 3) + num("kCoatingType", 5) +
                                    str("Description", "Card &amp; co")));
  _MEDIADATA m = JoticMediaRecord(heavy);
  EXPECT_EQ(m.nWeight, 141);
  EXPECT_EQ(m.nHoleCount, 3);
  EXPECT_EQ(m.nTooth, 1);
  EXPECT_EQ(m.nGrain, 2);
  EXPECT_EQ(m.nSidesCoated, 3);
  EXPECT_EQ(m.nCoatingType, 5);
  // The fallback text makes a missing description fail with a readable value instead of throwing
  // on an empty optional.
  EXPECT_EQ(m.szDescription.value_or("(none)"), "Card &amp; co");
  // Type 31 claims weight, coated sides and coating type, so the stored 90, 3 and 5 all lose to
  // 219, 2 and 1. It implies no holes or tooth, so Punched 1 still becomes 0 holes and Finish 2
  // still becomes tooth 2.
  Held<CFDictionaryRef> coated(plist(num("Type", 31) + num("Weight", 90) + num("SidesCoated", 3) +
                                     num("kCoatingType", 5) + num("Punched", 1) + num("Finish", 2)));
  m = JoticMediaRecord(coated);
  EXPECT_EQ(m.nWeight, 219);
  EXPECT_EQ(m.nSidesCoated, 2);
  EXPECT_EQ(m.nCoatingType, 1);
  EXPECT_EQ(m.nHoleCount, 0);
  EXPECT_EQ(m.nTooth, 2);
  // Tooth is the one value type 40 implies, so its 3 beats the stored Finish of 1. With type 31
  // above, the same key was free to set the tooth.
  Held<CFDictionaryRef> rough(plist(num("Type", 40) + num("Finish", 1)));
  EXPECT_EQ(JoticMediaRecord(rough).nTooth, 3);
  Held<CFDictionaryRef> modulus(plist(num("Type", 4) + num("Modulus", 5)));
  EXPECT_EQ(JoticMediaRecord(modulus).nOrderCount, 5);
}

TEST(JoticMediaRecord, Sizes) {
  struct Case {
    const char* what;
    std::string stock;
    int mode;
    const char* colour;
    // Dimensions are in hundredths of a millimetre: A4, 210 by 297 mm, is 21000 by 29700.
    uint32_t x, y;
  };
  // Size 75 and the unknown code 999 both take their dimensions from Width and Length. With one of
  // the two missing, that side is 0; with both missing, the fallback of 21600 by 27900 applies. A
  // negative width discards the pair, so the valid length of 100 is dropped too. In mode 1 a stock
  // without a size gives 0 by 0, unless a colour is passed, which brings the fallback back.
  const std::vector<Case> cases = {
      {"A4", num("Size", 4), 0, nullptr, 21000, 29700},
      {"letter code", num("Size", 204), 0, nullptr, 21600, 27900},
      {"custom", num("Size", 75) + num("Width", 20000) + num("Length", 25000), 0, nullptr, 20000, 25000},
      {"custom length only", num("Size", 75) + num("Length", 25000), 0, nullptr, 0, 25000},
      {"custom neither", num("Size", 75), 0, nullptr, 21600, 27900},
      {"unknown code", num("Size", 999) + num("Width", 10000) + num("Length", 12000), 0, nullptr, 10000, 12000},
      {"no size", "", 0, nullptr, 21600, 27900},
      {"unset width", num("Size", 75) + num("Width", -2147483648L) + num("Length", 100), 0, nullptr, 21600, 27900},
      {"negative width", num("Size", 75) + num("Width", -5) + num("Length", 100), 0, nullptr, 21600, 27900},
      {"front cover without size", num("Type", 1), 1, nullptr, 0, 0},
      {"front cover with size", num("Size", 4), 1, nullptr, 21000, 29700},
      {"front cover, green", num("Type", 1), 1, "Green", 21600, 27900},
  };
  for (const Case& c : cases) {
    Held<CFDictionaryRef> stock(plist(c.stock));
    // CFStringCreateWithCString returns a reference the caller owns, so it is held for one pass of
    // the loop. Rows without a colour hold null, which Held does not release.
    Held<CFStringRef> colour(c.colour ? CFStringCreateWithCString(nullptr, c.colour, kCFStringEncodingUTF8) : nullptr);
    _MEDIADATA m = JoticMediaRecord(stock, c.mode, colour);
    EXPECT_EQ(m.nXDimension, c.x) << c.what;
    EXPECT_EQ(m.nYDimension, c.y) << c.what;
  }
  // No stock at all: the fallback, whatever the mode.
  EXPECT_EQ(JoticMediaRecord(nullptr, 1).nXDimension, 21600u);
}

TEST(JoticMediaRecord, Colours) {
  struct Case {
    long color;
    int32_t code;
    const char* name;
  };
  // The numbering is not a fixed shift, so the pairs are spelled out: 2 becomes 4, while 5 becomes
  // 2. Code 12 is the named colour, and its name depends on the setting: 10 takes the stock's own
  // text, 14 is "other", and 15 and 21 become custom1 and custom7 by subtracting 14. Both 22 and
  // the unmapped 0 end at 13.
  const std::vector<Case> cases = {{1, 1, nullptr},  {2, 4, nullptr},  {3, 3, nullptr},   {4, 5, nullptr},
                                   {5, 2, nullptr},  {6, 0, nullptr},  {7, 6, nullptr},   {8, 7, nullptr},
                                   {9, 8, nullptr},  {11, 9, nullptr}, {12, 10, nullptr}, {13, 11, nullptr},
                                   {10, 12, "teal &amp; sea"}, {14, 12, "other"}, {15, 12, "custom1"},
                                   {21, 12, "custom7"}, {22, 13, nullptr}, {0, 13, nullptr}};
  for (const Case& c : cases) {
    Held<CFDictionaryRef> stock(plist(num("Color", c.color) + str("CustomColor", "teal &amp; sea")));
    _MEDIADATA m = JoticMediaRecord(stock);
    EXPECT_EQ(m.nMediaColor, c.code) << c.color;
    // An absent name is turned into a marker on both sides, so a row that expects none fails if
    // the adapter picks up the custom text stored in each of these stocks.
    EXPECT_EQ(m.szCustomColorName.value_or("(none)"), c.name ? c.name : "(none)") << c.color;
  }
}

// Custom names keep to 30 bytes of escaped text, cut at a character and
// never inside an entity.
TEST(JoticMediaRecord, CustomNamesKeepToThirtyBytes) {
  // The type name is 26 letters and three ampersands. An escaped ampersand takes 5 bytes, so the
  // first would end at byte 31; it is left out whole and 26 letters remain. The colour name is
  // made of two-byte characters, fifteen of which fill the 30 bytes exactly.
  Held<CFDictionaryRef> stock(plist(num("Type", 7) + str("CustomType", "abcdefghijklmnopqrstuvwxyz&amp;&amp;&amp;") +
                                    num("Color", 10) + str("CustomColor", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")));
  _MEDIADATA m = JoticMediaRecord(stock);
  EXPECT_EQ(m.szCustomTypeName.value_or(""), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(m.szCustomColorName.value_or("").size(), 30u);
}

// A stock from the post-fuser inserter is its source only; one from
// another source, and a stock whose name-only flag is not true, is
// described by its other keys instead of an empty collection.
TEST(JoticMediaRecord, SourceAndNameOnly) {
  // Source 10 becomes source 0 and ends the reading there, so the media type stays -1 even though
  // the stock has a Type.
  Held<CFDictionaryRef> inserter(plist(num("Source", 10) + num("Type", 1)));
  _MEDIADATA m = JoticMediaRecord(inserter);
  EXPECT_EQ(m.nSource, 0);
  EXPECT_EQ(m.nMediaType, -1);
  // Source 3 has no code of its own and leaves the field at -1, but it does not stop the other
  // keys: Type 2 gives media type 1 and Size 4 gives the A4 width.
  Held<CFDictionaryRef> tray(plist(num("Source", 3) + num("Type", 2) + num("Size", 4)));
  m = JoticMediaRecord(tray);
  EXPECT_EQ(m.nSource, -1);
  EXPECT_EQ(m.nMediaType, 1);
  EXPECT_EQ(m.nXDimension, 21000u);
  // With the flag on and a name present, the name becomes the media key and the Type beside it is
  // ignored, so the media type stays unset.
  Held<CFDictionaryRef> named(plist(yes("CustomNameOnly") + str("CustomName", "House &lt;A&gt;") + num("Type", 2)));
  m = JoticMediaRecord(named);
  EXPECT_EQ(m.szMediaKey.value_or(""), "House &lt;A&gt;");
  EXPECT_EQ(m.nMediaType, -1);
  // The flag alone is not enough. An empty name cannot identify a stock, so no key is set and the
  // Type is read as though the flag were off.
  Held<CFDictionaryRef> emptyName(plist(yes("CustomNameOnly") + str("CustomName", "") + num("Type", 2)));
  m = JoticMediaRecord(emptyName);
  EXPECT_FALSE(m.szMediaKey);
  EXPECT_EQ(m.nMediaType, 1);
  Held<CFDictionaryRef> notOnly(plist(no("CustomNameOnly") + str("CustomName", "House") + num("Type", 2)));
  m = JoticMediaRecord(notOnly);
  EXPECT_FALSE(m.szMediaKey);
  EXPECT_EQ(m.nMediaType, 1);
}

// ---- Finishing ---------------------------------------------------------------------------

struct FinishingCase {
  const char* what;
  std::string settings;
  // Expected record fields in the order the loop checks them, with -1 for a field the option
  // leaves unset.
  int32_t staple, fold, punch, holes, coil;
};

// Adds the common prefix of the print settings. The temporary string lives until the end of the
// full expression, by which time num() has copied the key into its result.
std::string po(const char* name, long v) { return num((std::string("com.orvel.print.") + name).c_str(), v); }

TEST(JoticFinishingRecord, ByOption) {
  // The finishing option decides which value keys are read at all. The unknown option 99 proves
  // it: a staple value that has a code elsewhere in the table is present, yet every field stays
  // unset. The combined options 49 to 52 read several keys and fill several fields from one
  // dictionary.
  const std::vector<FinishingCase> cases = {
      {"default, booklet fold", po("FinishingOptions", 0) + po("BookletFoldStaple", 7), -1, 10, -1, -1, -1},
      {"default, booklet staple", po("FinishingOptions", 0) + po("BookletFoldStaple", 8), 7, -1, -1, -1, -1},
      {"none", po("FinishingOptions", 1), -1, 9, -1, -1, -1},
      {"booklet maker", po("FinishingOptions", 3), -1, 15, -1, -1, -1},
      {"one staple", po("FinishingOptions", 4) + po("FinishingStaple1Value", 6), 2, -1, -1, -1, -1},
      {"two staples", po("FinishingOptions", 9) + po("FinishingStaple2Value", 26), 16, -1, -1, -1, -1},
      {"centre staple", po("FinishingOptions", 25) + po("FinishingStapleCenterValue", 13), 6, -1, -1, -1, -1},
      {"staple value without code", po("FinishingOptions", 4) + po("FinishingStaple1Value", 9), -1, -1, -1, -1, -1},
      {"bind 15", po("FinishingOptions", 14) + po("FinishingBindValue", 15), -1, 13, -1, -1, -1},
      {"bind 16", po("FinishingOptions", 14) + po("FinishingBindValue", 16), -1, 14, -1, -1, -1},
      {"tri-fold", po("FinishingOptions", 18) + po("FinishingFoldValue", 20), -1, 12, -1, -1, -1},
      {"booklet fold 43", po("FinishingOptions", 24) + po("FinishingFoldValue", 43), -1, 23, -1, -1, -1},
      {"fold 48", po("FinishingOptions", 40) + po("FinishingFoldValue", 48), -1, 30, -1, -1, -1},
      {"fold 53", po("FinishingOptions", 24) + po("FinishingFoldValue", 53), 7, -1, -1, -1, -1},
      {"fold 19", po("FinishingOptions", 40) + po("FinishingFoldValue", 19), -1, -1, -1, -1, -1},
      {"fold 36", po("FinishingOptions", 24) + po("FinishingFoldValue", 36), -1, -1, -1, -1, -1},
      {"hole punch", po("FinishingOptions", 30) + po("FinishingHolePunchValue", 32), -1, -1, 31, 36, -1},
      {"hole punch 5 holes", po("FinishingOptions", 30) + po("FinishingHolePunchValue", 35) +
                                 po("FinishingHolePunchOptions", 5), -1, -1, 34, 37, -1},
      {"hole punch 49 alone", po("FinishingOptions", 30) + po("FinishingHolePunchValue", 49), -1, -1, -1, 36, -1},
      {"punch option 33", po("FinishingOptions", 33) + po("FinishingHolePunchOptions", 3), -1, -1, 32, 35, -1},
      {"Z-fold", po("FinishingOptions", 36) + po("FinishingZFoldValue", 39), -1, 26, -1, -1, -1},
      {"staple and punch 49", po("FinishingOptions", 49) + po("FinishingHolePunchValue", 49) +
                                  po("FinishingStaple1Value", 5), 0, -1, 38, 36, -1},
      {"all three", po("FinishingOptions", 50) + po("FinishingZFoldValue", 38) + po("FinishingHolePunchValue", 33) +
                        po("FinishingStaple2Value", 7), 1, 25, 32, 36, -1},
      {"Z-fold and staple", po("FinishingOptions", 51) + po("FinishingZFoldValue", 38) +
                                po("FinishingStaple1Value", 8), 20, 25, -1, -1, -1},
      {"Z-fold and punch", po("FinishingOptions", 52) + po("FinishingZFoldValue", 39) +
                               po("FinishingHolePunchValue", 34) + po("FinishingHolePunchOptions", 4), -1, 26, 33, 36, -1},
      {"coil", po("FinishingOptions", 58) + po("FinishingCoilPunchValue", 255), -1, -1, -1, -1, 255},
      {"unknown option", po("FinishingOptions", 99) + po("FinishingStaple1Value", 5), -1, -1, -1, -1, -1},
  };
  for (const FinishingCase& c : cases) {
    Held<CFDictionaryRef> settings(plist(c.settings));
    _FINISHINGDATA f = JoticFinishingRecord(settings);
    // Staple codes come from a lookup without a regular step: 5, 6, 7 and 8 give 0, 2, 1 and 20. A
    // value without a code, such as 9, leaves the field unset. Fold value 53 and booklet value 8
    // also land here, both as staple code 7, and leave the fold field at -1.
    EXPECT_EQ(f.nStapleOptions, c.staple) << c.what;
    // Several keys feed this one field. A bind value of 15 gives 13, a Z-fold value of 38 gives 25
    // and fold value 43 gives 23. Option 1 gives 9 and option 3 gives 15 without reading a value.
    // Fold values without a code, 19 and 36, leave it unset.
    EXPECT_EQ(f.nFoldOptions, c.fold) << c.what;
    // Punch values 32 to 35 become 31 to 34. Value 49 depends on the option: under option 49 it
    // gives 38, but under option 30 it leaves the position unset. Option 33 needs no punch value
    // and gives 32 by itself.
    EXPECT_EQ(f.nHolePunchOptions, c.punch) << c.what;
    // The hole count is the punch option plus 32: 3, 4 and 5 give 35, 36 and 37. Without that key,
    // an option that punches gives 36, even when the punch value itself has no code.
    EXPECT_EQ(f.nHolePunchNumHoles, c.holes) << c.what;
    EXPECT_EQ(f.nCoilPunch, c.coil) << c.what;
  }
}

// Two-staple and centre-staple positions survive a "none" (1) or a value
// without a code in the keys before them.
TEST(JoticFinishingRecord, FirstStapleValueWithACode) {
  // Staple value 1 yields no code, so the search goes on to the second key, where 27 gives 17.
  // Stopping at the first key that exists would lose the position.
  Held<CFDictionaryRef> two(plist(po("FinishingOptions", 9) + po("FinishingStaple1Value", 1) +
                                  po("FinishingStaple2Value", 27)));
  EXPECT_EQ(JoticFinishingRecord(two).nStapleOptions, 17);
  // The centre key comes last of the three, so both earlier keys are set to 1 here to make the
  // search pass over them before 29 gives 19.
  Held<CFDictionaryRef> centre(plist(po("FinishingOptions", 25) + po("FinishingStaple1Value", 1) +
                                     po("FinishingStaple2Value", 1) + po("FinishingStapleCenterValue", 29)));
  EXPECT_EQ(JoticFinishingRecord(centre).nStapleOptions, 19);
}

// Missing square-fold and trim keys are off; a stored -1 is off; a stored
// value is on.
TEST(JoticFinishingRecord, SquareFoldAndTrim) {
  Held<CFDictionaryRef> none(plist(po("FinishingOptions", 0)));
  _FINISHINGDATA f = JoticFinishingRecord(none);
  EXPECT_EQ(f.nSquareFold, -1);
  EXPECT_EQ(f.nTrimWidth, -1);
  // A record with these fields unset must produce no text at all, not an empty finishings element.
  // The comparison relies on the shared capture buffer having been emptied by the previous take().
  WriteJoticFinishing(&kCapture, &f);
  EXPECT_EQ(take(), "");
  // The trim length key feeds the trim width field. Its stored -1 reads the same as a missing key,
  // while the square-fold value of 65 is kept as a number and not reduced to on or off.
  Held<CFDictionaryRef> set(plist(po("FinishingOptions", 24) + po("FinishingFoldValue", 43) +
                                  po("FinishingSquareFoldValue", 65) + po("FinishingTrimLengthValue", -1)));
  f = JoticFinishingRecord(set);
  EXPECT_EQ(f.nSquareFold, 65);
  EXPECT_EQ(f.nTrimWidth, -1);
}

TEST(JoticFinishingAdapter, SlipSheetsFinishingsAndOffset) {
  Held<CFDictionaryRef> settings(plist(po("FinishingSlipSheet", 2) + po("FinishingOptions", 30) +
                                       po("FinishingHolePunchValue", 32) + po("FinishingOffset", 5) +
                                       po("FinishingOffsetEnableSubset", 1) + po("FinishingOffsetPagesPerSubset", 4)));
  WriteJOTICFinishing(&kCapture, settings);
  std::string text = take();
  // Returns the position of a fragment in the output, so comparing two results checks the order of
  // the elements. A fragment that is not found gives npos, the largest position, which is why
  // presence is asserted first.
  auto at = [&](const char* s) { return text.find(s); };
  ASSERT_NE(at("<separator-sheets"), std::string::npos);
  EXPECT_LT(at("<separator-sheets"), at("<finishings"));
  // One punch setting is written as two values, 93 and then 91. The line break and three tabs
  // between them belong to the expected text, so a change of indentation fails here as well.
  EXPECT_NE(at("<value syntax=\"enum\">93</value>\n\t\t\t<value syntax=\"enum\">91</value>"), std::string::npos);
  EXPECT_LT(at("<finishings"), at("<job-offset"));
  // Offset 5 with the subset switch on writes two keywords, the set before the subset, and the
  // page count of 4 in an element of its own.
  EXPECT_NE(at("offset-set</value>\n\t\t\t<value syntax=\"keyword\">offset-subset"), std::string::npos);
  EXPECT_NE(at("<pages-per-subset syntax=\"1setOf\">\n\t\t\t<value syntax=\"integer\">4</value>"), std::string::npos);
  // Offset 6 has no keyword, so the adapter writes nothing, not even the enclosing element.
  Held<CFDictionaryRef> other(plist(po("FinishingOffset", 6)));
  WriteJOTICOffset(&kCapture, other);
  EXPECT_EQ(take(), "");
}

// ---- Offsets and units ----------------------------------------------------------------------

TEST(JoticImageShift, Units) {
  struct Case {
    const char* what;
    std::string dict;
    _ImageShiftSelections expected;
  };
  // Expected values are in the order X1, Y1, X2, Y2, and a missing offset counts as 0. Inch values
  // are multiplied by 25.4 and cut toward zero: -7 gives -177.8, stored as -177, and -3 gives
  // -76.2, stored as -76. Metric values are multiplied by 10. A true FullPrecision skips the
  // scaling. The product of 2000000000 and 25.4 does not fit 32 bits, so it stops at INT32_MAX.
  const std::vector<Case> cases = {
      {"inches", num("Inches", 1) + num("X1", 100) + num("X2", -7), {2540, 0, -177, 0}},
      {"missing Inches is inches", num("X1", 100) + num("Y2", -3), {2540, 0, 0, -76}},
      {"tenths of a millimetre", num("Inches", 0) + num("X1", 100) + num("Y1", -15), {1000, -150, 0, 0}},
      {"full precision", yes("FullPrecision") + num("Inches", 1) + num("X1", 100), {100, 0, 0, 0}},
      {"full precision false", no("FullPrecision") + num("Inches", 0) + num("X1", 100), {1000, 0, 0, 0}},
      {"clamped", num("Inches", 1) + num("X1", 2000000000), {INT32_MAX, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Inside this loop the name hides the dict() helper, so a nested dictionary cannot be built
    // here.
    Held<CFDictionaryRef> dict(plist(c.dict));
    _ImageShiftSelections s;
    FillImageShift(dict, &s);
    EXPECT_EQ(s.nX1, c.expected.nX1) << c.what;
    EXPECT_EQ(s.nY1, c.expected.nY1) << c.what;
    EXPECT_EQ(s.nX2, c.expected.nX2) << c.what;
    EXPECT_EQ(s.nY2, c.expected.nY2) << c.what;
  }
}

// The form settings sit in a dictionary of their own, so the body's keys carry no prefix.
std::string forms(const std::string& body) { return dict("com.orvel.print.BackgroundFormsOptions", body); }

// The record holds tenths of a millimetre or hundredths of an inch: the
// factors are 10 and 25.4.
TEST(JoticBackgroundForms, OffsetsAndNames) {
  struct Case {
    const char* what;
    std::string body;
    int32_t x, y;
  };
  // Traced through the factors: 5 times 25.4 is 127 and -10 gives -254 in inches, while 5 and -12
  // give 50 and -120 in millimetres. Full precision keeps the 5 as stored, even with Inches set.
  const std::vector<Case> cases = {
      {"inches", num("Inches", 1) + num("X1", 5) + num("Y1", -10), 127, -254},
      {"missing Inches is inches", num("X1", 5), 127, 0},
      {"millimetres", num("Inches", 0) + num("X1", 5) + num("Y1", -12), 50, -120},
      {"full precision", yes("FullPrecision") + num("Inches", 1) + num("X1", 5), 5, 0},
  };
  for (const Case& c : cases) {
    Held<CFDictionaryRef> settings(plist(forms(c.body)));
    _BGFORMSDATA f = JoticBackgroundFormsRecord(settings);
    EXPECT_EQ(f.nXOffset, c.x) << c.what;
    EXPECT_EQ(f.nYOffset, c.y) << c.what;
  }
  // A 300-byte name of two-byte characters is cut before escaping, at a
  // character: 127 characters, 254 bytes.
  std::string longName;
  // The limit is 255 bytes. The 128th two-byte character would end at byte 256, so the cut steps
  // back to 254 instead of splitting it.
  for (int i = 0; i < 150; ++i) longName += "\xC3\xA9";
  Held<CFDictionaryRef> named(plist(forms(str("NewFormString", longName) + str("MergeWithString", "Logo &amp; seal") +
                                          num("CyclePages", 3) + num("UseDocumentName", 0))));
  _BGFORMSDATA f = JoticBackgroundFormsRecord(named);
  EXPECT_EQ(f.szNewFormName.value_or("").size(), 254u);
  EXPECT_EQ(f.szExistingFormName.value_or(""), "Logo &amp; seal");
  EXPECT_EQ(f.nCycleStart, 3);
  // 255 ampersands: cut before escaping, so every entity stays whole.
  Held<CFDictionaryRef> amps(plist(forms(str("NewFormString", std::string(300, 'x').replace(0, 300, [] {
    // The replace call swaps out the whole 300-character filler, so the name is just the text
    // built here: 300 escaped ampersands, which the property-list parser turns into 300 single
    // characters.
    std::string s;
    for (int i = 0; i < 300; ++i) s += "&amp;";
    return s;
  }())))));
  f = JoticBackgroundFormsRecord(amps);
  // The limit counts unescaped bytes, so 255 ampersands survive and escaping makes each one 5
  // bytes, 1275 in total. A record field can therefore be far longer than the limit itself.
  EXPECT_EQ(f.szNewFormName.value_or("").size(), 255u * 5);
  WriteJOTICBackgroundForms(&kCapture, amps);
  std::string text = take();
  // The adapter writes a fragment, but the grammar describes a whole document, so the fragment is
  // placed in a root element and a job template first. An entity cut in half would already fail as
  // malformed XML.
  EXPECT_EQ(jotictest::validate("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jotic version=\"1.0\" xml:lang=\"en-US\" "
                                "cpss-version=\"2.01\">\n\t<job-template-attributes>\n" +
                                text + "\t</job-template-attributes>\n</jotic>"),
            "");
  // The document's name is never among the settings.
  Held<CFDictionaryRef> document(plist(forms(num("UseDocumentName", 1) + str("NewFormString", "Kept aside"))));
  // With the document's name chosen, the stored form name is ignored and the field stays empty, so
  // an old entry cannot pass for the document's name.
  EXPECT_FALSE(JoticBackgroundFormsRecord(document).szNewFormName);
}

// ---- Highlight, full colour, job type, notes ---------------------------------------------------

TEST(JoticHighlightColorRecord, Codes) {
  struct Case {
    long printing, mapping, algorithm, mismatch;
    int32_t p, m, a, x;
  };
  // Codes are the setting minus one, so 15 gives 14, but not all settings have one. Printing
  // colour 9, mapping colour 16, algorithm 6 and mismatch action 4 give -1, as does 0 for the last
  // two.
  const std::vector<Case> cases = {
      {1, 1, 1, 1, 0, 0, 0, 0},      {8, 9, 5, 3, 7, 8, 4, 2},  {9, 15, 6, 4, -1, 14, -1, -1},
      {10, 13, 2, 2, 9, 12, 1, 1},   {15, 14, 0, 0, 14, 13, -1, -1}, {14, 16, 3, 1, 13, -1, 2, 0},
  };
  for (const Case& c : cases) {
    // The first key must keep this spelling, since it is the one the adapter looks up; a corrected
    // spelling here would leave the printing colour unset.
    Held<CFDictionaryRef> d(plist(num("HiglightPrintingColor", c.printing) + num("HighlightMappingColor", c.mapping) +
                                  num("HighlightMappingAlgorithm", c.algorithm) +
                                  num("HighlightMismatchAction", c.mismatch)));
    _HLCDATA h = JoticHighlightColorRecord(d);
    EXPECT_EQ(h.nPrintingColor, c.p) << c.printing;
    EXPECT_EQ(h.nMappingColor, c.m) << c.mapping;
    EXPECT_EQ(h.nMappingAlgorithm, c.a) << c.algorithm;
    EXPECT_EQ(h.nMismatchAction, c.x) << c.mismatch;
  }
  // Green is left out on purpose of the check: a missing component reads as 0. The others keep
  // their full 16-bit value, 65535 and 257, without being scaled down to 8 bits.
  Held<CFDictionaryRef> custom(plist(num("HighlightMappingColor", 13) + num("HighlightColorMappingRGB", 1) +
                                     num("HighlightColorMappingR", 65535) + num("HighlightColorMappingB", 257) +
                                     num("HiglightPrintingColor", 15) + num("HighlightOrvelPrintingColor", 40)));
  _HLCDATA h = JoticHighlightColorRecord(custom);
  EXPECT_EQ(h.bMappingIsRGB, 1);
  EXPECT_EQ(h.nMappingRed, 65535);
  EXPECT_EQ(h.nMappingGreen, 0);
  EXPECT_EQ(h.nMappingBlue, 257);
  EXPECT_EQ(h.nPrintingCustomIndex, 40);
}

TEST(JoticFullColorRecord, NumbersNamesAndSelectors) {
  // The profile keys accept two kinds of value. A number such as 4 becomes the selector and a
  // string becomes the name, and the other field of the pair stays empty. The gray image profile
  // has no use for a number, so its 3 leaves the name unset. The colour cast values come from a
  // nested dictionary.
  Held<CFDictionaryRef> fc(plist(num("FCLightness", -30) + dict("FCColorCast", num("FCCyanRed", 5) + num("FCYellowBlue", -5)) +
                                 num("FCTrapping", 1) + num("FCTrappingSlowDirection", 3) + str("FCTRC", "S-curve") +
                                 num("RGBImagesProfile", 4) + str("CMYKTextAndGraphicsProfile", "Press &lt;B&gt;") +
                                 num("GrayImagesProfile", 3) + str("GrayTextAndGraphicsProfile", "Dot 20") +
                                 str("DestinationProfile", "Proof") + num("TextRendering", 5)));
  _PAGEDATA p;
  FillFullColorOptions(&p, fc);
  EXPECT_EQ(p.nLightness, -30);
  EXPECT_EQ(p.nContrast, kJoticUnset);
  EXPECT_EQ(p.nCyanRed, 5);
  EXPECT_EQ(p.nMagentaGreen, kJoticUnset);
  EXPECT_EQ(p.nTrapping, 1);
  EXPECT_EQ(p.nTrapSlow, 3);
  EXPECT_EQ(p.szTRCName.value_or(""), "S-curve");
  EXPECT_EQ(p.nRGBImagesSelector, 4);
  EXPECT_FALSE(p.szRGBImagesName);
  EXPECT_EQ(p.nCMYKTextSelector, kJoticUnset);
  EXPECT_EQ(p.szCMYKTextName.value_or(""), "Press &lt;B&gt;");
  EXPECT_FALSE(p.szGrayImagesName);  // only strings count
  EXPECT_EQ(p.szGrayTextName.value_or(""), "Dot 20");
  EXPECT_EQ(p.nDestinationSelector, kJoticUnset);
  EXPECT_EQ(p.szDestinationName.value_or(""), "Proof");
  EXPECT_EQ(p.nTextRendering, 5);
  // Finalizing drops the names held by the record, so whatever needs them, a writer included, must
  // run before this call.
  FinalizePageData(&p);
  EXPECT_FALSE(p.szTRCName);
  EXPECT_FALSE(p.szDestinationName);
}

// An exception page without colour settings writes no destination profile.
TEST(JoticPageExceptionRecord, ExceptionWithoutColour) {
  Held<CFDictionaryRef> settings(plist(
      "<key>com.orvel.print.SpecialPages.ExceptionList</key><array><dict>" + num("StartPage", 9) +
      num("SidesImaged", 3) + num("LightenDarken", 2) + dict("Stock", num("Type", 2)) +
      dict("com.orvel.print.ImageShiftOptionsPage", yes("FullPrecision") + num("Inches", 1) + num("Y2", 33)) +
      "</dict></array>"));
  WriteJOTICExceptions(&kCapture, settings);
  std::string text = take();
  EXPECT_EQ(text.find("color-destination"), std::string::npos) << text;
  EXPECT_NE(text.find("<lower-bound syntax=\"integer\">9</lower-bound>\n\t\t\t\t\t<upper-bound syntax=\"integer\">1</upper-bound>"),
            std::string::npos);
  // The exception's SidesImaged of 3 becomes the short-edge keyword. The next check follows the
  // nested image shift: with full precision on, Y2 arrives as 33 and is not multiplied by 25.4.
  EXPECT_NE(text.find("<sides syntax=\"keyword\">two-sided-short-edge</sides>"), std::string::npos);
  EXPECT_NE(text.find("<y-side2-image-shift syntax=\"integer\">33</y-side2-image-shift>"), std::string::npos);
  EXPECT_NE(text.find("<adjust-bw-darkness-value syntax=\"integer\">2</adjust-bw-darkness-value>"), std::string::npos);
  // An empty list must give no text at all, rather than a wrapper without members.
  Held<CFDictionaryRef> empty(plist("<key>com.orvel.print.SpecialPages.ExceptionList</key><array/>"));
  WriteJOTICExceptions(&kCapture, empty);
  EXPECT_EQ(take(), "");
}

TEST(JoticJobTypeRecord, Codes) {
  struct Case {
    std::string body;
    int32_t type, format;
    const char* name;
    const char* location;
  };
  // Job type 3 depends on a second key: it gives 2, or 3 when SaveDisposition is 2, the same
  // result as job type 4. Type 5 and a missing type both give 0. A missing MediaType gives format
  // 0, but the unknown 9 gives -1, so absent and unrecognised stay distinct. Turning on UseJobName
  // suppresses the saved name, and a missing location gets the repository default.
  const std::vector<Case> cases = {
      {"", 0, 0, nullptr, "file:///job-repository/"},
      {num("JobType", 2), 1, 0, nullptr, "file:///job-repository/"},
      {num("JobType", 3) + num("SaveDisposition", 2) + num("MediaType", 3) + str("SavedJobName", "Q &amp; A") +
           str("SavedJobLocation", "file:///jobs/"),
       3, 2, "Q &amp; A", "file:///jobs/"},
      {num("JobType", 3) + num("MediaType", 9), 2, -1, nullptr, "file:///job-repository/"},
      {num("JobType", 4), 3, 0, nullptr, "file:///job-repository/"},
      {num("JobType", 9), 4, 0, nullptr, "file:///job-repository/"},
      {num("JobType", 5), 0, 0, nullptr, "file:///job-repository/"},
      {num("JobType", 3) + yes("UseJobName") + str("SavedJobName", "Unused"), 2, 0, nullptr, "file:///job-repository/"},
  };
  for (const Case& c : cases) {
    Held<CFDictionaryRef> settings(plist(dict("com.orvel.print.JobType", c.body)));
    _JOBDATA job = JoticJobTypeRecord(settings);
    EXPECT_EQ(job.nJobType, c.type) << c.body;
    EXPECT_EQ(job.nSaveFormat, c.format) << c.body;
    EXPECT_EQ(job.szSaveName.value_or("(none)"), c.name ? c.name : "(none)") << c.body;
    EXPECT_EQ(job.szSaveLocation.value_or(""), c.location) << c.body;
  }
}

TEST(JoticSingleValues, DuplexDestinationResolution) {
  struct Case {
    std::string settings;
    std::string text;
  };
  // Sides are written in every one of these cases: a missing setting and the unknown 7 both fall
  // back to one-sided. The output bin and the resolution below behave differently and write
  // nothing for a value without a mapping.
  const std::vector<Case> cases = {
      {"", "\t\t<sides syntax=\"keyword\">one-sided</sides>\n"},
      {po("FinishingDuplex", 2), "\t\t<sides syntax=\"keyword\">two-sided-long-edge</sides>\n"},
      {po("FinishingDuplex", 3), "\t\t<sides syntax=\"keyword\">two-sided-short-edge</sides>\n"},
      {po("FinishingDuplex", 7), "\t\t<sides syntax=\"keyword\">one-sided</sides>\n"},
  };
  for (const Case& c : cases) {
    Held<CFDictionaryRef> s(plist(c.settings));
    WriteJOTICDuplex(&kCapture, s);
    EXPECT_EQ(take(), c.text) << c.settings;
  }
  // Several settings share a bin, so the mapping cannot be reversed: 3, 16 and 18 are all "top",
  // and 12 and 17 are both "stacker". A null name marks values that write no element.
  const std::vector<std::pair<long, const char*>> bins = {{1, "automatic"}, {3, "top"},      {18, "top"},
                                                          {12, "stacker"},  {5, "stacker-1"}, {6, "stacker-2"},
                                                          {8, "top-1"},     {9, "top-2"},    {16, "top"},
                                                          {17, "stacker"},  {20, "tray-1"},  {21, "stacker-3"},
                                                          {22, "tray-2"},   {7, nullptr},    {0, nullptr}};
  for (auto [value, bin] : bins) {
    Held<CFDictionaryRef> s(plist(po("FinishingOutputDestination", value)));
    WriteJOTICOutputDestination(&kCapture, s);
    EXPECT_EQ(take(), bin ? std::string("\t\t<output-bin syntax=\"keyword\">") + bin + "</output-bin>\n" : "") << value;
  }
  // Resolution 3 is not square: 1200 goes to the cross-feed direction and 600 to the feed
  // direction, in that order. Value 5 has no mapping and writes nothing.
  Held<CFDictionaryRef> res(plist(po("Resolution", 3)));
  WriteJOTICResolution(&kCapture, res);
  EXPECT_NE(take().find("<cross-feed syntax=\"integer\">1200</cross-feed>\n\t\t\t<feed-direction syntax=\"integer\">600"),
            std::string::npos);
  Held<CFDictionaryRef> noRes(plist(po("Resolution", 5)));
  WriteJOTICResolution(&kCapture, noRes);
  EXPECT_EQ(take(), "");
}

TEST(JoticAccountingAndPages, OnlyWhenSelected) {
  struct Case {
    std::string settings;
    bool written;
  };
  // The switch must be exactly 3. With 1, or without the key, a stored user identifier produces no
  // output.
  for (const Case& c : std::vector<Case>{{num("com.orvel.Act.jotic.On", 3) + str("com.orvel.Act.jotic.UID", "ann"), true},
                                         {num("com.orvel.Act.jotic.On", 1) + str("com.orvel.Act.jotic.UID", "ann"), false},
                                         {str("com.orvel.Act.jotic.UID", "ann"), false}}) {
    Held<CFDictionaryRef> s(plist(c.settings));
    WriteJOTICAccounting(&kCapture, s);
    std::string text = take();
    EXPECT_EQ(!text.empty(), c.written) << c.settings;
    if (c.written) {
      // Once accounting is on, both elements are written. The account identifier is missing from
      // these settings, so its element appears empty instead of being left out.
      EXPECT_EQ(text, "\t\t<job-accounting-user-id syntax=\"name\" xml:space=\"preserve\">ann</job-accounting-user-id>\n"
                      "\t\t<job-account-id syntax=\"name\" xml:space=\"preserve\"></job-account-id>\n");
    }
  }
  // Identifiers keep to 79 bytes of escaped text.
  Held<CFDictionaryRef> longId(plist(num("com.orvel.Act.jotic.On", 3) + str("com.orvel.Act.jotic.AID", std::string(100, '7'))));
  WriteJOTICAccounting(&kCapture, longId);
  // The closing bracket of the start tag is part of the searched text, which pins both ends: 79
  // digits must be the entire content, so neither 78 nor 80 would match.
  EXPECT_NE(take().find(">" + std::string(79, '7') + "</job-account-id>"), std::string::npos);

  struct Range {
    long selected, from, to;
    const char* bounds;
  };
  // The bounds are put in ascending order, so from 9 to 4 is written as 4 to 9. The selection must
  // be 1, and both ends must be real page numbers: a start of 0 or an end of -1 drops the range
  // altogether.
  for (const Range& r : std::vector<Range>{{1, 9, 4, "4 9"}, {1, 2, 6, "2 6"}, {1, 0, 6, nullptr}, {2, 2, 6, nullptr},
                                           {1, 3, -1, nullptr}}) {
    Held<CFDictionaryRef> s(plist(po("PagesToPrintSelected", r.selected) + po("PagesToPrintFrom", r.from) +
                                  po("PagesToPrintTo", r.to)));
    WriteJOTICPagesToPrint(&kCapture, s);
    std::string text = take();
    if (!r.bounds) {
      EXPECT_EQ(text, "") << r.from << " " << r.to;
      continue;
    }
    int lower = 0, upper = 0;
    // Splits the expected pair back into two numbers, "4 9" giving lower 4 and upper 9, so each
    // can be placed in its own element below.
    std::sscanf(r.bounds, "%d %d", &lower, &upper);
    EXPECT_NE(text.find("<lower-bound syntax=\"integer\">" + std::to_string(lower) + "</lower-bound>\n\t\t\t\t"
                        "<upper-bound syntax=\"integer\">" + std::to_string(upper) + "</upper-bound>"),
              std::string::npos)
        << text;
  }
}

TEST(JoticCoversPadsInserts, FromTheSettings) {
  Held<CFDictionaryRef> settings(plist(
      dict("com.orvel.print.SpecialPages.FrontCover", num("SidesImaged", 2) + dict("Stock", num("Type", 1))) +
      dict("com.orvel.print.SpecialPages.BackCover", num("SidesImaged", 9) + dict("Stock", num("Type", 1))) +
      str("com.orvel.print.PadBackCover", "Blank Back Cover") + po("PagesPerPads", 50) +
      "<key>com.orvel.print.SpecialPages.InsertList</key><array><dict>" + num("StartPage", 3) +
      "</dict><dict>" + num("Quantity", 2) + dict("Stock", num("Size", 4)) + "</dict></array>"));
  // The same settings are written twice and the third argument alone changes the result: with 0
  // the cover's SidesImaged of 2 gives print-front, with 1 the cover is print-none. Each take()
  // empties the shared buffer, so a search cannot match text from the previous call.
  WriteJOTICFrontCover(&kCapture, settings, 0, nullptr);
  std::string front = take();
  EXPECT_NE(front.find("print-front"), std::string::npos);
  EXPECT_EQ(front.find("media-size"), std::string::npos);  // no "Size": none for the front cover
  WriteJOTICFrontCover(&kCapture, settings, 1, nullptr);
  EXPECT_NE(take().find("print-none"), std::string::npos);
  // SidesImaged 9 has no mapping and gives no-cover, yet the stock is still described. Its missing
  // Size falls back to 21600 here, whereas the front cover with the same stock leaves the size
  // out.
  WriteJOTICBackCover(&kCapture, settings);
  std::string back = take();
  EXPECT_NE(back.find("<cover-type syntax=\"keyword\">no-cover</cover-type>"), std::string::npos);
  EXPECT_NE(back.find("<x-dimension syntax=\"integer\">21600</x-dimension>"), std::string::npos);
  WriteJOTICPad(&kCapture, settings);
  std::string pad = take();
  EXPECT_NE(pad.find("<number-of-sheets-per-pad syntax=\"integer\">50</number-of-sheets-per-pad>"), std::string::npos);
  EXPECT_NE(pad.find("pads-single-back-cover"), std::string::npos);
  // The two inserts lack different keys, which shows both defaults: the first has no Quantity and
  // gets a count of 1, the second has no StartPage and goes after page 1. Size 4 on the second
  // gives the A4 width.
  WriteJOTICInserts(&kCapture, settings);
  std::string inserts = take();
  EXPECT_NE(inserts.find("<insert-after-page-number syntax=\"integer\">3</insert-after-page-number>\n"
                         "\t\t\t<insert-count syntax=\"integer\">1</insert-count>"),
            std::string::npos);
  EXPECT_NE(inserts.find("<insert-after-page-number syntax=\"integer\">1</insert-after-page-number>\n"
                         "\t\t\t<insert-count syntax=\"integer\">2</insert-count>"),
            std::string::npos);
  EXPECT_NE(inserts.find("<x-dimension syntax=\"integer\">21000</x-dimension>"), std::string::npos);
}

// The operation attributes: the job name is the document's when "use the
// document's name" is on, else the Job Notes name; a document without a
// name falls back to the Job Notes name rather than losing the sender.
TEST(JoticJobNameAndUser, JobNameSourcesAndTheSender) {
  struct Case {
    std::string settings;
    const char* job;  // nullptr: nothing written
  };
  const std::string document = str("com.apple.print.JobInfo.PMJobName", "Report.pdf");
  const std::string notesName = str("com.orvel.print.JobNotesJobName", "ann");
  const std::string sender = str("com.orvel.print.JobNotesSenderName", "Zo&amp;e");
  // The sender is required: without it the fifth row writes nothing, although both job names are
  // present. The last row has a sender but no name from either source and is silent too. When the
  // switch is missing, the fourth row, it counts as off and the Job Notes name wins over the
  // document's.
  for (const Case& c : std::vector<Case>{
           {yes("com.orvel.print.JobNotesUseJobName") + document + notesName + sender, "Report.pdf"},
           {no("com.orvel.print.JobNotesUseJobName") + document + notesName + sender, "ann"},
           {yes("com.orvel.print.JobNotesUseJobName") + notesName + sender, "ann"},
           {document + notesName + sender, "ann"},
           {yes("com.orvel.print.JobNotesUseJobName") + document + notesName, nullptr},
           {yes("com.orvel.print.JobNotesUseJobName") + sender, nullptr},
       }) {
    Held<CFDictionaryRef> s(plist(c.settings));
    WriteJOTICJobNameAndUser(&kCapture, s);
    std::string text = take();
    if (!c.job) {
      EXPECT_EQ(text, "") << c.settings;
      continue;
    }
    // The settings are printed with the output on failure, because several rows expect the same
    // job name and the text alone would not tell which row failed.
    EXPECT_NE(text.find(std::string("<job-name syntax=\"name\" xml:space=\"preserve\">") + c.job + "</job-name>"),
              std::string::npos)
        << c.settings << "\n" << text;
    EXPECT_NE(text.find("<requesting-user-name syntax=\"name\" xml:space=\"preserve\">Zo&amp;e</requesting-user-name>"),
              std::string::npos)
        << text;
  }
}

}  // namespace
