// The page-range parser: every form of item, its failures, the bound of the
// single-page form; the alerts shown for each failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/robot.h"
#include "stock/PageRanges.h"
#include "support/ProductFixture.h"

namespace {

using shelltest::Owned;

// One row of the table. The pairs are first page and page count, not first and last: "4-6" is {4,
// 3}. A row that expects a failure leaves them empty, since the test returns before comparing
// them.
struct ParseCase {
  const char* name;
  const char* text;  // UTF-8
  bool asRanges;
  OSStatus status;
  std::vector<std::pair<SInt32, SInt32>> pairs;
};

class PageRangeParser : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PageRangeParser, GivesThePairsOrTheFailure) {
  const ParseCase& c = GetParam();
  Owned<CFStringRef> text(shelltest::str(c.text));
  // The starting value is neither null nor a real array, so a parser that cleared the pointer on
  // failure would be noticed as well as one that handed out an array.
  CFArrayRef out = reinterpret_cast<CFArrayRef>(-1);
  // This has to stop the test on a wrong status: going on after an unexpected failure would read
  // the made-up pointer as an array.
  ASSERT_EQ(CreatePageRangesBySeparatingString(text, c.asRanges, &out), c.status);
  if (c.status != noErr) {
    EXPECT_EQ(out, reinterpret_cast<CFArrayRef>(-1)) << "nothing is handed out on failure";
    return;
  }
  std::vector<std::pair<SInt32, SInt32>> pairs;
  for (CFIndex i = 0; i < CFArrayGetCount(out); ++i) {
    const PageRange* r = PageRangeAtIndex(out, i);
    pairs.emplace_back(r->first, r->count);
  }
  // The numbers have been copied into pairs by now, so the comparison below does not touch the
  // released ranges.
  ReleasePageRanges(out);
  EXPECT_EQ(pairs, c.pairs);
}

// With asRanges an item stays one pair, otherwise it becomes one pair per page with a count of 1.
// A missing end stands for 9999999, so "10-" counts 9999999 - 10 + 1 = 9999990 pages, and a
// missing start stands for page 1. In "3-5-7" the second dash opens a new item "-7", hence {3, 3}
// and {1, 7}. A space also starts an item, yet "2 - 4" is still one range. The single-page bound
// is a total: 1-5000 and 6000-10999 make 5000 + 5000 = 10000 pages, one too many.
INSTANTIATE_TEST_SUITE_P(
    Table, PageRangeParser,
    ::testing::Values(
        ParseCase{"RangeAndPage", "1-3,5", true, noErr, {{1, 3}, {5, 1}}},
        ParseCase{"OnePage", "7", true, noErr, {{7, 1}}},
        ParseCase{"UpTo", "-4", true, noErr, {{1, 4}}},
        ParseCase{"OpenRange", "10-", true, noErr, {{10, 9999990}}},
        ParseCase{"Reversed", "5-2", true, kPageRangeReversed, {}},
        ParseCase{"DoubleDash", "3--4", true, kPageRangeInvalid, {}},
        ParseCase{"EightDigits", "12345678", true, kPageRangeNumberTooLarge, {}},
        ParseCase{"PageZero", "0", true, noErr, {{0, 1}}},
        ParseCase{"SinglePages", "2,4-6", false, noErr, {{2, 1}, {4, 1}, {5, 1}, {6, 1}}},
        ParseCase{"OneRange", "4-6", true, noErr, {{4, 3}}},
        ParseCase{"Empty", "", true, kPageRangeInvalid, {}},
        ParseCase{"LettersOnly", "abc", false, kPageRangeInvalid, {}},
        ParseCase{"CommaAndSpace", "1, 2", true, noErr, {{1, 1}, {2, 1}}},
        ParseCase{"SpaceStartsAnItem", "3 5", true, noErr, {{3, 1}, {5, 1}}},
        ParseCase{"ChainedRanges", "3-5-7", true, noErr, {{3, 3}, {1, 7}}},
        ParseCase{"EmptyItemsSkipped", ",,2,,", true, noErr, {{2, 1}}},
        ParseCase{"LoneDash", "-", true, kPageRangeInvalid, {}},
        ParseCase{"LoneDashAmongItems", "1,-,3", true, kPageRangeInvalid, {}},
        ParseCase{"OtherCharactersSkipped", "p. 2 - 4", true, noErr, {{2, 3}}},
        ParseCase{"LimitItself", "9999999", true, noErr, {{9999999, 1}}},
        // A run far longer than 32 bits fails as it passes the limit, not
        // after wrapping round below it.
        ParseCase{"OverlongDigitRun", "42949672970000000001", true, kPageRangeNumberTooLarge, {}},
        ParseCase{"OverlongRunInARange", "1-18446744073709551617", true, kPageRangeNumberTooLarge, {}},
        ParseCase{"OtherScriptsDigits", "\xd9\xa3-\xd9\xa5", true, noErr, {{3, 3}}},  // Arabic-Indic 3-5
        ParseCase{"FullwidthDigits", "\xef\xbc\x91\xef\xbc\x92", true, noErr, {{12, 1}}},
        // The single-page form is bounded: an open range would name ten
        // million pages.
        ParseCase{"OpenRangeAsSinglePages", "5-", false, kPageRangeTooManyPages, {}},
        ParseCase{"UpToTheLimitAsSinglePages", "-9999999", false, kPageRangeTooManyPages, {}},
        ParseCase{"BoundSpreadOverItems", "1-5000,6000-10999", false, kPageRangeTooManyPages, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepted side of the bound: 1-9999 gives 9999 entries, so the last index is 9998 and holds
// page 9999. A null text or a null place for the result is a paramErr, a status apart from the
// parser's own failures.
TEST(PageRangeParserBound, ExactlyTheBoundIsTaken) {
  CFArrayRef out = nullptr;
  ASSERT_EQ(CreatePageRangesBySeparatingString(CFSTR("1-9999"), false, &out), noErr);
  EXPECT_EQ(CFArrayGetCount(out), 9999);
  EXPECT_EQ(PageRangeAtIndex(out, 9998)->first, 9999);
  ReleasePageRanges(out);
  EXPECT_EQ(CreatePageRangesBySeparatingString(nullptr, true, &out), paramErr);
  EXPECT_EQ(CreatePageRangesBySeparatingString(CFSTR("1"), true, nullptr), paramErr);
}

class PageRangeAlerts : public producttest::ProductTest {};

TEST_F(PageRangeAlerts, EachFailureHasItsAlert) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Five answers for seven calls: the codes 1000 to 1004 bring up one alert apiece, while 999 and
  // 0 must show nothing. The count of five below checks both halves.
  for (int i = 0; i < 5; ++i) bot.answer(robot::Button::Default);
  for (long code : {1000L, 1001L, 1002L, 1003L, 1004L, 999L, 0L}) SpecialPagesUserNotification(code, bundle_);
  const auto seen = bot.notifications();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].header, "Page Number Limit");
  EXPECT_EQ(seen[0].message, "Page numbers can have at most 7 digits.");
  EXPECT_EQ(seen[1].header, "Invalid Pages");
  EXPECT_EQ(seen[2].header, "Invalid Range");
  EXPECT_EQ(seen[3].header, "Invalid Page Numbers");
  EXPECT_EQ(seen[4].header, "Too Many Pages");
  // The text repeats the parser's two limits, 9999 single pages and page 9999999, so it has to
  // change along with them.
  EXPECT_EQ(seen[4].message, "A list of single pages can name at most 9999 pages; an open range such as \"5-\" names "
                             "every page up to 9999999.");
  // The alert level sits in the low two bits of the flags; the mask drops the other option bits
  // before comparing.
  for (const auto& n : seen) EXPECT_EQ(n.flags & 3, CFOptionFlags(kCFUserNotificationCautionAlertLevel));
}

}  // namespace
