// The PPD keyword tables: choice keyword <-> ticket value in both directions
// (first match wins, as stored tickets expect), the keywords that share one
// choice map, and the PPD text encodings.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "services/PPDAccess.h"
#include "shell/ppd_test_support.h"

namespace {

using ppdtest::String;
using ppdtest::Ticket;
using testsupport::utf8;

// The ticket value the keyword's map pairs with the choice, read the way the
// panels read it: the choice stored in the ticket's PPD dictionary. -1 is the
// "not listed" answer; 12345 means the value was left untouched.
SInt32 valueForChoice(const char* keyword, const char* choice) {
  // The choice goes into a fresh ticket, so no earlier case can leave a value behind. The lookup
  // gets a null PPD, so no PPD default can stand in for the stored choice.
  Ticket ticket;
  String key(keyword), value(choice);
  PPDSetCurrentChoice(ticket.get(), key.get(), value.get());
  // No case expects 12345, so a lookup that never writes its result fails the comparison instead
  // of passing by chance.
  SInt32 result = 12345;
  PPDGetTicketValueForChoiceOrDefault(nullptr, ticket.get(), key.get(), &result);
  return result;
}

// A null answer comes back as the text "(null)", which lets unlisted values sit in the same tables
// as ordinary ones.
std::string choiceForValue(const char* keyword, SInt32 value) {
  String key(keyword);
  return utf8(PPDChoiceForTicketValue(key.get(), value));
}

// One row type serves both directions: the round trip checks choice and value against each other,
// the first-match suite looks up by value and expects the choice, and the choice suite does the
// reverse.
struct Pair {
  const char* keyword;
  const char* choice;  // "(null)" when the value is not listed
  SInt32 value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Pair;
// failures then name the row instead of dumping its bytes.
void PrintTo(const Pair& p, std::ostream* os) { *os << p.keyword << " " << p.choice << "=" << p.value; }

// Pairs that read the same both ways.
class KeywordMapRoundTrip : public ::testing::TestWithParam<Pair> {};

// A pair belongs here only if it is the first match in both directions. "MediaType" with
// "CardStockF" and 43 would fail: the choice gives 43, but 43 gives back "CardStock".
TEST_P(KeywordMapRoundTrip, ChoiceGivesValueAndValueGivesChoice) {
  const Pair& p = GetParam();
  EXPECT_EQ(valueForChoice(p.keyword, p.choice), p.value);
  // The left side is a std::string, so this compares the text and not the pointers.
  EXPECT_EQ(choiceForValue(p.keyword, p.value), p.choice);
}

// The cast for "PrinterDefault" is needed because 0x80000000 is an unsigned literal, which braces
// refuse to narrow to SInt32; the stored value is -2147483648.
INSTANTIATE_TEST_SUITE_P(
    Tables, KeywordMapRoundTrip,
    ::testing::Values(Pair{"JCLBanner", "False", 0}, Pair{"VKVGrayline", "Composite", 3}, Pair{"Jog", "None", 0},
                      Pair{"JCLTrueGrayGraphics", "True", 2}, Pair{"JCLTrueGrayImages", "False", 1},
                      Pair{"VKImageQuality", "Lighten5", -5}, Pair{"VKImageQuality", "Darken5", 5},
                      Pair{"MediaColor", "PrinterDefaultColor", 23}, Pair{"MediaColor", "Custom4", 18},
                      Pair{"MediaColor", "Custom7", 21}, Pair{"MediaType", "ExtraHeavyWeightGlossReloaded", 50},
                      Pair{"MediaType", "HeavyWeightGlossCoatingReloaded", 51}, Pair{"Duplex", "DuplexTumble", 3},
                      Pair{"JCLPrintQuality", "HighResolution", 6}, Pair{"JCLRGBColorSpace", "OrvelRGB", 1},
                      Pair{"JCLCMYKColorSpace", "JapanColor", 5}, Pair{"JCLColorCorrection", "Standard", 6},
                      Pair{"PageSize", "Letter", 204}, Pair{"PageSize", "A4Tab", 203}, Pair{"PageSize", "Custom", 75},
                      Pair{"OutputBin", "PrinterDefault", static_cast<SInt32>(0x80000000)},
                      Pair{"OutputBin", "Finisher", 23}, Pair{"VKFold", "BiFoldStaple", 53},
                      Pair{"VKPunch", "4HolePunch", 5}, Pair{"StapleLocation", "MultipleStaples", 54},
                      Pair{"VKEconomode", "Draft", 1}, Pair{"VKOutputOption", "True", 1},
                      Pair{"Resolution", "1800x1800dpi", 7}, Pair{"VKColorMode", "Grayscale", 1},
                      Pair{"InputSlot", "Bypass", 100}, Pair{"VKFeedEdge", "ShortEdge", 2},
                      Pair{"VKSlipSheetPrint", "Printed", 3}));

// Keywords that share one map answer alike; the duplicates keep their first
// match in each direction.
class KeywordMapFirstMatch : public ::testing::TestWithParam<Pair> {};

TEST_P(KeywordMapFirstMatch, ValueLooksUpTheFirstChoice) {
  EXPECT_EQ(choiceForValue(GetParam().keyword, GetParam().value), GetParam().choice);
}

// "(null)" covers two different misses: a known keyword whose map lacks the value, such as
// "JCLBanner" with 2, and a keyword without a map.
INSTANTIATE_TEST_SUITE_P(
    Tables, KeywordMapFirstMatch,
    ::testing::Values(Pair{"MediaType", "CardStock", 43},  // "CardStock"=43 before "CardStockF"=43
                      Pair{"MediaType", "CardStock", 12}, Pair{"VKSlipSheetType", "CardStock", 43},
                      Pair{"VKSlipSheetType", "LightGlossyF", 44}, Pair{"PageSize", "3x5", 80},
                      Pair{"VKFrontCoverSheet", "Tray6", 6}, Pair{"VKBackCoverSheet", "Auto", 0},
                      Pair{"VKSlipSheetSource", "Bypass", 100}, Pair{"JCLBanner", "(null)", 2},
                      Pair{"OutputBin", "(null)", 0}, Pair{"NoSuchKeyword", "(null)", 1}));

class KeywordMapChoiceLookup : public ::testing::TestWithParam<Pair> {};

// Duplicates make the two directions disagree: for "MediaType", 43 gives "CardStock", but
// "CardStock" gives 12, so a value can change on its way through the choice text.
TEST_P(KeywordMapChoiceLookup, ChoiceLooksUpTheFirstValue) {
  EXPECT_EQ(valueForChoice(GetParam().keyword, GetParam().choice), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Tables, KeywordMapChoiceLookup,
                         ::testing::Values(Pair{"MediaType", "CardStock", 12},  // the first of its two pairs
                                           Pair{"MediaType", "CardStockF", 43},
                                           Pair{"VKSlipSheetType", "CardStock", 12},
                                           Pair{"PageSize", "3x5", 80}, Pair{"VKFrontCoverSheet", "Tray3", 3},
                                           Pair{"MediaType", "Mailbox9", -1},   // a choice the map does not list
                                           Pair{"NoSuchKeyword", "True", -1},   // a keyword the table does not list
                                           Pair{"Duplex", "none", -1}));        // keywords are case-sensitive

// Each table ends at a row with a null key, which is what stops these loops. The totals are exact,
// so adding or removing a row means changing the number here too.
TEST(KeywordMap, TablesHaveTheirRows) {
  int keywords = 0;
  for (const _PPDMainKeywordMap* row = MainKeywordMap; row->mainKeyword; ++row) ++keywords;
  EXPECT_EQ(keywords, 29);
  int features = 0;
  // This counts rows and not distinct features, since one feature may have several rows.
  for (const _InstalledFeatureMap* row = InstalledFeatures; row->featureKey; ++row) ++features;
  EXPECT_EQ(features, 28);

  // Answers -1 for a keyword without a row, so a missing keyword can't be mistaken for an empty
  // map, which would give 0.
  auto countOf = [](const char* keyword) {
    String key(keyword);
    for (const _PPDMainKeywordMap* row = MainKeywordMap; row->mainKeyword; ++row)
      if (CFEqual(row->mainKeyword, key.get())) {
        int n = 0;
        // Duplicate pairs count separately, so both "CardStock" entries are part of the 48 for
        // "MediaType".
        for (const _PPDChoiceMap* pair = row->choices; pair->choice; ++pair) ++n;
        return n;
      }
    return -1;
  };
  EXPECT_EQ(countOf("MediaType"), 48);
  EXPECT_EQ(countOf("PageSize"), 57);
  EXPECT_EQ(countOf("OutputBin"), 22);
  EXPECT_EQ(countOf("MediaColor"), 22);
  EXPECT_EQ(countOf("InputSlot"), 8);
}

TEST(KeywordMap, NullArgumentsAnswerNothing) {
  EXPECT_EQ(PPDChoiceForTicketValue(nullptr, 1), nullptr);
  Ticket ticket;
  SInt32 value = 7;
  PPDGetTicketValueForChoiceOrDefault(nullptr, ticket.get(), CFSTR("Duplex"), nullptr);  // no crash
  // A null keyword leaves the output as it was, unlike an unknown keyword, which writes -1.
  PPDGetTicketValueForChoiceOrDefault(nullptr, ticket.get(), nullptr, &value);
  EXPECT_EQ(value, 7);
}

// ---- Encodings ------------------------------------------------------------

struct EncodingCase {
  const char* languageEncoding;  // nullptr: the PPD names none
  CFStringEncoding expected;
};

// The null check matters because streaming a null character pointer is undefined behaviour.
void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << (c.languageEncoding ? c.languageEncoding : "(none)") << " -> " << c.expected;
}

class PPDEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(PPDEncoding, FollowsTheLanguageEncoding) {
  ppd_file_t file;
  // Zeroing the structure leaves lang_encoding as the only field that can steer the answer.
  std::memset(&file, 0, sizeof file);
  // lang_encoding is a non-const pointer, so it needs a writable copy of the literal, and that
  // copy must outlive the call below.
  std::string name = GetParam().languageEncoding ? GetParam().languageEncoding : "";
  file.lang_encoding = GetParam().languageEncoding ? name.data() : nullptr;
  EXPECT_EQ(PPDGetEncoding(&file), GetParam().expected);
}

// Names must match exactly: "UTF-8" and "UTF8" are both known, while "utf-8" gets 0 like an
// unknown, empty or absent name. 0 is kCFStringEncodingMacRoman.
INSTANTIATE_TEST_SUITE_P(Table, PPDEncoding,
                         ::testing::Values(EncodingCase{"ISOLatin1", 513}, EncodingCase{"ISOLatin2", 514},
                                           EncodingCase{"ISOLatin5", 521}, EncodingCase{"JIS83-RKSJ", 2561},
                                           EncodingCase{"UTF-8", 0x08000100}, EncodingCase{"UTF8", 0x08000100},
                                           EncodingCase{"utf-8", 0}, EncodingCase{"WindowsANSI", 0},
                                           EncodingCase{"", 0}, EncodingCase{nullptr, 0}));

TEST(PPDEncodingWithoutPPD, IsMacRoman) { EXPECT_EQ(PPDGetEncoding(nullptr), kCFStringEncodingMacRoman); }

}  // namespace
