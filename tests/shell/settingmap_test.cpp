// Lookups over setting maps: ticket value to position and key, position to
// ticket value, paper-size keys; with rows gated by installed features.
#include <gtest/gtest.h>

#include <string>

#include "services/SettingMap.h"
#include "shell/SettingMapFixtures.h"

namespace {

using shelltest::RowName;
using shelltest::utf8;

// Runs the lookups over small hand-made tables and checks the 1-based position and the key found
// for a ticket value, and the ticket value found at a position. The tables isolate the rules of
// the walk: the first row that fits wins, a row of value 0 ends the walk as a fallback, and a row
// with a null key ends the table. Position and key share their cases, so both lookups must settle
// on the same row. kUnset, the lowest 32-bit integer, serves both as a row's value and as the
// answer for a position that names no row.
constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000);

const _SettingMap kWithZeroRow[] = {
    {CFSTR("A"), 1, 0, nullptr, false}, {CFSTR("B"), 0, 0, nullptr, false}, {nullptr, 0, 0, nullptr, false}};
const _SettingMap kWithoutZeroRow[] = {
    {CFSTR("A"), 1, 0, nullptr, false}, {CFSTR("C"), 3, 0, nullptr, false}, {nullptr, 0, 0, nullptr, false}};
const _SettingMap kPrinterDefaultInside[] = {{CFSTR("A"), 1, 0, nullptr, false},
                                             {CFSTR("Default"), kUnset, 0, nullptr, false},
                                             {CFSTR("C"), 3, 0, nullptr, false},
                                             {nullptr, 0, 0, nullptr, false}};
// The last two fields gate a row: it counts for a value when the presence of the named feature
// equals the flag, and a null name means no condition. Values 5 and 9 occur twice, first in a row
// whose condition fails, so a search has to go on to the second.
const _SettingMap kGated[] = {{CFSTR("Gone"), 5, 0, CFSTR("Missing"), true},
                              {CFSTR("Here"), 5, 0, CFSTR("Installed"), true},
                              {CFSTR("NotInstalled"), 8, 0, CFSTR("Missing"), false},
                              {CFSTR("InstalledButUnwanted"), 9, 0, CFSTR("Installed"), false},
                              {CFSTR("Later9"), 9, 0, nullptr, false},
                              {CFSTR("GatedZero"), 0, 0, CFSTR("Missing"), true},
                              {nullptr, 0, 0, nullptr, false}};
// With Zero in front, A cannot be reached by value: looking up 1 answers row 1 rather than row 2.
const _SettingMap kZeroFirst[] = {
    {CFSTR("Zero"), 0, 0, nullptr, false}, {CFSTR("A"), 1, 0, nullptr, false}, {nullptr, 0, 0, nullptr, false}};
// The terminator's value is 0 too, so the null key has to be tested before the value; otherwise
// looking up 0 here would give position 1.
const _SettingMap kEmpty[] = {{nullptr, 0, 0, nullptr, false}};

struct LookupCase {
  const char* name;
  const _SettingMap* map;
  SInt32 value;
  // Counts rows from 1, and is -1 when the walk reaches the terminator or there is no table.
  SInt32 position;      // TicketToUI
  const char* key;      // LocalizedKeyForTicketValue; NULL: no key
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class ValueLookup : public ::testing::TestWithParam<LookupCase> {
 protected:
  shelltest::LoadedFeatures features_;
};

TEST_P(ValueLookup, PositionAndKeyComeFromTheSameRow) {
  ASSERT_TRUE(features_.loaded());
  const LookupCase& c = GetParam();
  EXPECT_EQ(TicketToUI(c.map, c.value), c.position);
  CFStringRef key = LocalizedKeyForTicketValue(c.map, c.value);
  if (c.key) {
    EXPECT_EQ(utf8(key), c.key);
    // Indexing with position - 1 holds because a case with a key has a table and a position of at
    // least 1.
    EXPECT_EQ(key, c.map[c.position - 1].key) << "the table's own constant";
  } else {
    EXPECT_EQ(key, nullptr);
  }
}

// For 77 in kGated no row has the value, and the walk ends at row 6 although its condition fails.
// For 9 it passes row 4, whose feature is present but wanted absent, and answers row 5.
INSTANTIATE_TEST_SUITE_P(
    Tables, ValueLookup,
    ::testing::Values(LookupCase{"PresentFirst", kWithZeroRow, 1, 1, "A"},
                      LookupCase{"AbsentEndsAtTheZeroRow", kWithZeroRow, 7, 2, "B"},
                      LookupCase{"ZeroFindsTheZeroRow", kWithZeroRow, 0, 2, "B"},
                      LookupCase{"PresentLater", kWithoutZeroRow, 3, 2, "C"},
                      LookupCase{"AbsentWithoutZeroRow", kWithoutZeroRow, 7, -1, nullptr},
                      LookupCase{"PrinterDefaultByValue", kPrinterDefaultInside, kUnset, 2, "Default"},
                      LookupCase{"PrinterDefaultAbsent", kWithoutZeroRow, kUnset, -1, nullptr},
                      LookupCase{"FailingConditionPassedOver", kGated, 5, 2, "Here"},
                      LookupCase{"RequiredStateFalseOnMissingFeature", kGated, 8, 3, "NotInstalled"},
                      LookupCase{"RequiredStateFalseOnInstalledFeature", kGated, 9, 5, "Later9"},
                      LookupCase{"ZeroRowEndsTheWalkWhateverItsCondition", kGated, 77, 6, "GatedZero"},
                      LookupCase{"ZeroFirstAnswersOne", kZeroFirst, 1, 1, "Zero"},
                      LookupCase{"EmptyTable", kEmpty, 1, -1, nullptr},
                      LookupCase{"EmptyTableZero", kEmpty, 0, -1, nullptr},
                      LookupCase{"NoTable", nullptr, 1, -1, nullptr}),
    RowName());

struct PositionCase {
  const char* name;
  const _SettingMap* map;
  SInt32 position;
  SInt32 value;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class PositionLookup : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionLookup, AnswersTheRowsValueOrUnset) {
  EXPECT_EQ(UIToTicket(GetParam().map, GetParam().position), GetParam().value);
}

// Position 2 of kGated gives 5; leaving the failing first row out of the count would give 8.
// Position 40 has to stop at the terminator in row 3, where the array ends. An answer of kUnset is
// ambiguous, since position 2 of kPrinterDefaultInside holds it as a value.
INSTANTIATE_TEST_SUITE_P(
    Tables, PositionLookup,
    ::testing::Values(PositionCase{"First", kPrinterDefaultInside, 1, 1},
                      PositionCase{"PrinterDefaultRow", kPrinterDefaultInside, 2, kUnset},
                      PositionCase{"Last", kPrinterDefaultInside, 3, 3},
                      PositionCase{"ZeroValuedRow", kWithZeroRow, 2, 0},
                      PositionCase{"GatedRowsCountToo", kGated, 2, 5},
                      PositionCase{"TheTerminator", kWithoutZeroRow, 3, kUnset},
                      PositionCase{"PastTheTerminator", kWithoutZeroRow, 40, kUnset},
                      PositionCase{"Zero", kWithoutZeroRow, 0, kUnset},
                      PositionCase{"Negative", kWithoutZeroRow, -1, kUnset},
                      PositionCase{"EmptyTable", kEmpty, 1, kUnset},
                      PositionCase{"NoTable", nullptr, 1, kUnset}),
    RowName());

// The position helpers are each other's inverse on a table without gates.
TEST(PositionLookupRoundTrip, EveryRowsPositionGivesItsValueBack) {
  // Works because the values differ and none is 0: position 2 gives kUnset, which leads back to 2.
  // The null key ends the loop after position 3.
  for (SInt32 position = 1; kPrinterDefaultInside[position - 1].key; ++position)
    EXPECT_EQ(TicketToUI(kPrinterDefaultInside, UIToTicket(kPrinterDefaultInside, position)), position);
}

// Has no keyed row of value 0, so a size it lacks yields null instead of a fallback key.
const _PaperSizeSettingMap kSizes[] = {{CFSTR("Letter"), 1, 'Ssiz', 21590, 27940, 612, 792},
                                       {CFSTR("A4"), 2, 'Ssiz', 21000, 29700, 595, 842},
                                       {nullptr, 0, 0, 0, 0, 0, 0}};
const _PaperSizeSettingMap kSizesWithZero[] = {{CFSTR("Letter"), 1, 0, 21590, 27940, 612, 792},
                                               {CFSTR("Custom"), 0, 0, 0, 0, 0, 0},
                                               {CFSTR("A4"), 2, 0, 21000, 29700, 595, 842},
                                               {nullptr, 0, 0, 0, 0, 0, 0}};

TEST(PaperSizeKey, IsTheFirstRowOfTheValueOrOfZero) {
  EXPECT_EQ(LocalizedKeyForPaperSizeTicketValue(kSizes, 2), kSizes[1].key);
  EXPECT_EQ(LocalizedKeyForPaperSizeTicketValue(kSizes, 3), nullptr) << "a size not in the table";
  EXPECT_EQ(LocalizedKeyForPaperSizeTicketValue(kSizes, kUnset), nullptr);
  EXPECT_EQ(LocalizedKeyForPaperSizeTicketValue(kSizesWithZero, 2), kSizesWithZero[1].key)
      << "the zero row ends the walk before A4";
  EXPECT_EQ(LocalizedKeyForPaperSizeTicketValue(nullptr, 1), nullptr);
}

}  // namespace
