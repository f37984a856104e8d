// The special pages model: the exception list's add rule (tagged by which
// page supplied each range, including the ranges a ticket may hold that end
// before they start or have no end), the insert order and moves, the
// dictionary forms and the copies of the lists.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shell/TempFolders.h"
#include "services/TicketAccess.h"
#include "support/NumberDictionary.h"
#include "stock/JobPages.h"

namespace {

using testsupport::numberDictionary;

using shelltest::Owned;

// A range and the tag of the page that supplied it (its lighten/darken).
struct Range {
  SInt32 start, end, tag;
  // Equality takes in the tag, so a list with the right page numbers still fails when a range
  // comes from the wrong page.
  bool operator==(const Range&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Range& r) {
  return out << r.start << "-" << r.end << "#" << r.tag;
}

// The caller owns the page; addAll deletes it after the add. The tag sits in the lighten/darken
// field because that value stays with a range when the list trims or splits it.
ExceptionPage* page(SInt32 start, SInt32 end, SInt32 tag) {
  auto* p = new ExceptionPage;
  p->setStartPage(start);
  p->setEndPage(end);
  p->setLightenDarken(tag);
  return p;
}

// Adds each page on its own, as the dialogs and the ticket reader do.
void addAll(ExceptionPageList& list, const std::vector<SpecialPage*>& pages) {
  // The order of the vector is the order of age: a later page counts as newer and takes pages from
  // the earlier ones.
  for (SpecialPage* p : pages) {
    const void* one[] = {p};
    // With null callbacks the array holds plain pointers and neither retains nor frees the page.
    // The page is deleted right after the add, so the tests rely on the list keeping copies of its
    // own.
    Owned<CFArrayRef> array(CFArrayCreate(nullptr, one, 1, nullptr));
    list.add(array);
    delete p;
  }
}

std::vector<Range> rangesOf(const ExceptionPageList& list) {
  std::vector<Range> out;
  for (long i = 0; i < list.count(); ++i)
    out.push_back({list.pageAtIndex(i)->startPage(), list.pageAtIndex(i)->endPage(),
                   list.pageAtIndex(i)->lightenDarken()});
  return out;
}


// A page read from a dictionary without "EndPage".
ExceptionPage* pageWithoutEnd(SInt32 start, SInt32 tag) {
  // The dictionary is released when this returns, so the page has to take its values out of it in
  // the constructor.
  Owned<CFMutableDictionaryRef> d(numberDictionary({{"StartPage", start}, {"LightenDarken", tag}}));
  return new ExceptionPage(d.get());
}

struct AddCase {
  const char* name;
  // A function and not a ready vector, because addAll deletes the pages it is given: each run of a
  // case needs new ones. Lambdas without captures convert to this pointer type.
  std::vector<SpecialPage*> (*pages)();
  std::vector<Range> expected;
};

class ExceptionListAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(ExceptionListAdd, NewerRangesTakeTheirPagesFromOlderOnes) {
  ExceptionPageList list;
  addAll(list, GetParam().pages());
  EXPECT_EQ(rangesOf(list), GetParam().expected);
}

// Ranges read as start, end, tag. In the first row 3-8#1 is followed by 5-6#2, which lies inside
// it: the older range keeps 3-4 and 7-8, both still tagged 1, and the newer one stands between
// them. In AcrossTwoRanges 2-6#3 cuts 1-3#1 down to page 1 and 5-7#2 down to page 7.
INSTANTIATE_TEST_SUITE_P(
    Table, ExceptionListAdd,
    ::testing::Values(
        AddCase{"InsideSplitsTheOlder", [] { return std::vector<SpecialPage*>{page(3, 8, 1), page(5, 6, 2)}; },
                {{3, 4, 1}, {5, 6, 2}, {7, 8, 1}}},
        AddCase{"CoveringRemovesTheOlder", [] { return std::vector<SpecialPage*>{page(5, 6, 1), page(3, 8, 2)}; },
                {{3, 8, 2}}},
        AddCase{"SameStartTrimsThenEndTrims",
                [] { return std::vector<SpecialPage*>{page(3, 8, 1), page(3, 4, 2), page(7, 10, 3)}; },
                {{3, 4, 2}, {5, 6, 1}, {7, 10, 3}}},
        AddCase{"EarlierRangeGoesFirst", [] { return std::vector<SpecialPage*>{page(10, 12, 1), page(2, 3, 2)}; },
                {{2, 3, 2}, {10, 12, 1}}},
        AddCase{"OverlapAtTheStart", [] { return std::vector<SpecialPage*>{page(5, 9, 1), page(2, 6, 2)}; },
                {{2, 6, 2}, {7, 9, 1}}},
        AddCase{"AcrossTwoRanges",
                [] { return std::vector<SpecialPage*>{page(1, 3, 1), page(5, 7, 2), page(2, 6, 3)}; },
                {{1, 1, 1}, {2, 6, 3}, {7, 7, 2}}},
        AddCase{"SameRangeReplaces", [] { return std::vector<SpecialPage*>{page(1, 10, 1), page(1, 10, 2)}; },
                {{1, 10, 2}}},
        AddCase{"AfterEverything", [] { return std::vector<SpecialPage*>{page(1, 2, 1), page(4, 4, 2)}; },
                {{1, 2, 1}, {4, 4, 2}}},
        // A range whose end lies before its start is its start page alone.
        AddCase{"ReversedRangeAlone", [] { return std::vector<SpecialPage*>{page(5, 3, 1)}; }, {{5, 5, 1}}},
        AddCase{"ReversedRangeInsideAnother", [] { return std::vector<SpecialPage*>{page(3, 8, 1), page(6, 4, 2)}; },
                {{3, 5, 1}, {6, 6, 2}, {7, 8, 1}}},
        AddCase{"ReversedRangeBeforeAnother", [] { return std::vector<SpecialPage*>{page(7, 9, 1), page(2, 1, 2)}; },
                {{2, 2, 2}, {7, 9, 1}}},
        // A dictionary without "EndPage" is its start page alone.
        AddCase{"WithoutEndPage", [] { return std::vector<SpecialPage*>{page(3, 8, 1), pageWithoutEnd(7, 2)}; },
                {{3, 6, 1}, {7, 7, 2}, {8, 8, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Random sequences of ranges, some reversed: every add ends, and the list
// is what a page-by-page owner map says.
TEST(ExceptionListAddProperty, EveryAddSequenceEndsAndTheNewestRangeOwnsEachPage) {
  // The fixed seed gives the same 300 rounds on each run, so a failing round number can be
  // reproduced.
  std::mt19937 random(19);
  for (int round = 0; round < 300; ++round) {
    ExceptionPageList list;
    // Indexed by page number directly, so slot 0 stays unused for pages 1 to 40. The value 0 means
    // that no range covers the page, which is why the tags below start at 1.
    std::vector<SInt32> owner(41, 0);
    const int count = 1 + int(random() % 12);
    for (int n = 1; n <= count; ++n) {
      SInt32 a = 1 + SInt32(random() % 40), b = 1 + SInt32(random() % 40);
      addAll(list, {page(a, b, n)});
      // A reversed range owns its start page alone: for a = 5 and b = 3 the loop runs to max(5, 3)
      // = 5 and marks page 5 only. Later ranges overwrite earlier marks, the same rule the list
      // has to follow.
      for (SInt32 p = a; p <= std::max(a, b); ++p) owner[size_t(p)] = n;
    }
    std::vector<Range> expected;
    for (SInt32 p = 1; p <= 40; ++p) {
      if (!owner[size_t(p)]) continue;
      // A run goes on only when the tag is the same and the page follows directly. Tag 1 on pages
      // 3, 4 and 6 with page 5 unowned gives 3-4#1 and 6-6#1; without the test on the end they
      // would merge into 3-6#1.
      if (!expected.empty() && expected.back().tag == owner[size_t(p)] && expected.back().end == p - 1)
        expected.back().end = p;
      else
        expected.push_back({p, p, owner[size_t(p)]});
    }
    // Pieces of one older range split apart by a newer one stay separate
    // entries; adjacent pieces never form, because a range is trimmed, not
    // re-split, so the owner map's runs match the list one to one.
    ASSERT_EQ(rangesOf(list), expected) << "round " << round;
  }
}

// ---- Inserts ----------------------------------------------------------------

Insert* insert(SInt32 start, SInt32 quantity) {
  auto* i = new Insert;
  i->setStartPage(start);
  i->setQuantity(quantity);
  return i;
}

std::vector<std::pair<SInt32, SInt32>> insertsOf(const InsertList& list) {
  std::vector<std::pair<SInt32, SInt32>> out;
  for (long i = 0; i < list.count(); ++i) out.emplace_back(list.pageAtIndex(i)->startPage(), list.pageAtIndex(i)->quantity());
  return out;
}

void addInserts(InsertList& list, std::vector<Insert*> inserts) {
  std::vector<const void*> values(inserts.begin(), inserts.end());
  // Unlike addAll, this hands over the inserts in one array, so a single add has to sort them in
  // among each other. The array holds bare pointers, and the inserts are deleted once the add is
  // done.
  Owned<CFArrayRef> array(CFArrayCreate(nullptr, values.data(), CFIndex(values.size()), nullptr));
  list.add(array);
  for (Insert* i : inserts) delete i;
}

TEST(InsertListTest, StaysOrderedByPageNewerAfterOlder) {
  InsertList list;
  addInserts(list, {insert(5, 1), insert(2, 2), insert(5, 3), insert(0, 4)});
  EXPECT_EQ(insertsOf(list), (std::vector<std::pair<SInt32, SInt32>>{{0, 4}, {2, 2}, {5, 1}, {5, 3}}));
}

TEST(InsertListTest, MovesOnlyAmongInsertsForTheSamePage) {
  InsertList list;
  addInserts(list, {insert(0, 1), insert(3, 2), insert(5, 3), insert(5, 4), insert(5, 5)});
  Insert* first = list.pageAtIndex(0);
  Insert* afterPage3 = list.pageAtIndex(1);
  // Index 3 is the insert with quantity 4, the middle one of three for page 5. The pointer is used
  // again after each move, so a move has to reorder the same objects and not replace them.
  Insert* middle = list.pageAtIndex(3);
  EXPECT_FALSE(list.canPromote(first));
  EXPECT_FALSE(list.canPromote(afterPage3));  // its predecessor is before page 1
  EXPECT_FALSE(list.canDemote(afterPage3));   // the next insert is for another page
  EXPECT_TRUE(list.canPromote(middle));
  EXPECT_TRUE(list.canDemote(middle));
  list.promote(afterPage3);
  list.demote(afterPage3);
  EXPECT_EQ(insertsOf(list), (std::vector<std::pair<SInt32, SInt32>>{{0, 1}, {3, 2}, {5, 3}, {5, 4}, {5, 5}}));
  list.promote(middle);
  EXPECT_EQ(insertsOf(list), (std::vector<std::pair<SInt32, SInt32>>{{0, 1}, {3, 2}, {5, 4}, {5, 3}, {5, 5}}));
  // After the promote the quantities for page 5 run 4, 3, 5. The first demote gives 3, 4, 5 and
  // the second 3, 5, 4, where the insert is last for its page and can go no further.
  list.demote(middle);
  list.demote(middle);
  EXPECT_EQ(insertsOf(list), (std::vector<std::pair<SInt32, SInt32>>{{0, 1}, {3, 2}, {5, 3}, {5, 5}, {5, 4}}));
  EXPECT_FALSE(list.canDemote(middle));
  // A moved order survives a copy, which re-sorts by page.
  Owned<CFMutableArrayRef> form(list.asTicket());
  InsertList copy(list);
  EXPECT_EQ(insertsOf(copy), insertsOf(list));
  Insert stranger;
  EXPECT_FALSE(list.canPromote(&stranger));
  list.promote(&stranger);
}

TEST(InsertListTest, UpdateReplacesTheEditedInsert) {
  InsertList list;
  addInserts(list, {insert(3, 1), insert(7, 1)});
  Insert* edited = list.pageAtIndex(0);
  Insert* replacement = insert(8, 2);
  const void* one[] = {replacement};
  Owned<CFArrayRef> array(CFArrayCreate(nullptr, one, 1, nullptr));
  list.update(*edited, array);
  delete replacement;
  // The edited insert was first and for page 3. Its replacement is for page 8 and so ends up after
  // page 7: an update puts the new insert where its page belongs, not into the old one's place.
  EXPECT_EQ(insertsOf(list), (std::vector<std::pair<SInt32, SInt32>>{{7, 1}, {8, 2}}));
  Insert stranger;
  list.update(stranger, array);  // not in the list: nothing
  EXPECT_EQ(list.count(), 2);
  list.remove(&stranger);
  EXPECT_EQ(list.count(), 2);
  list.remove(list.pageAtIndex(0));
  EXPECT_EQ(insertsOf(list), (std::vector<std::pair<SInt32, SInt32>>{{8, 2}}));
  EXPECT_EQ(list.pageAtIndex(1), nullptr);
  EXPECT_EQ(list.pageAtIndex(-1), nullptr);
}

// ---- Dictionary forms ------------------------------------------------------------

SInt32 numberAt(CFDictionaryRef d, const char* key) {
  Owned<CFStringRef> k(shelltest::str(key));
  // Holds a value in case the lookup fails: EXPECT_TRUE reports the key but does not stop the
  // test, and the comparison in the caller still needs a defined number.
  SInt32 v = -1;
  EXPECT_TRUE(GetCFIndexFromCFDictionary(d, k.get(), &v)) << key;
  return v;
}

bool has(CFDictionaryRef d, const char* key) {
  Owned<CFStringRef> k(shelltest::str(key));
  return CFDictionaryContainsKey(d, k.get());
}

TEST(SpecialPageDictionary, ExceptionPageRoundTripKeepsWhatNoDialogSets) {
  Owned<CFMutableDictionaryRef> d(
      numberDictionary({{"StartPage", 4}, {"EndPage", 9}, {"SidesImaged", 2}, {"HalftoneScreen", 7}, {"LightenDarken", -3}}));
  // X1 is held here at ten times the value in the struct: 1230 is read as 123 and has to be
  // written back as 1230.
  Owned<CFMutableDictionaryRef> shift(numberDictionary({{"Option", 3}, {"Inches", 0}, {"X1", 1230}}));
  CFDictionarySetValue(shift.get(), CFSTR("FullPrecision"), kCFBooleanTrue);
  CFDictionarySetValue(d.get(), CFSTR("com.orvel.print.ImageShiftOptionsPage"), shift.get());
  ExceptionPage p(d.get());
  EXPECT_EQ(p.startPage(), 4);
  EXPECT_EQ(p.endPage(), 9);
  EXPECT_EQ(p.plex(), 2);
  EXPECT_EQ(p.halftoneScreen(), 7);
  EXPECT_EQ(p.lightenDarken(), -3);
  EXPECT_EQ(p.imageShift()->option, 3);
  EXPECT_EQ(p.imageShift()->X1, 123);
  Owned<CFMutableDictionaryRef> back(p.asTicket());
  EXPECT_EQ(numberAt(back, "StartPage"), 4);
  EXPECT_EQ(numberAt(back, "EndPage"), 9);
  EXPECT_EQ(numberAt(back, "SidesImaged"), 2);
  EXPECT_EQ(numberAt(back, "HalftoneScreen"), 7);
  EXPECT_EQ(numberAt(back, "LightenDarken"), -3);
  EXPECT_TRUE(has(back, "Stock"));
  auto shiftBack = static_cast<CFDictionaryRef>(CFDictionaryGetValue(back, CFSTR("com.orvel.print.ImageShiftOptionsPage")));
  ASSERT_NE(shiftBack, nullptr);
  EXPECT_EQ(numberAt(shiftBack, "X1"), 1230);
}

TEST(SpecialPageDictionary, ADefaultExceptionPageWritesOnlyWhatIsSet) {
  ExceptionPage p;
  p.setStartPage(2);
  p.setEndPage(3);
  Owned<CFMutableDictionaryRef> d(p.asTicket());
  EXPECT_EQ(CFDictionaryGetCount(d), 3);  // StartPage, Stock, EndPage
  EXPECT_FALSE(has(d, "SidesImaged"));
  EXPECT_FALSE(has(d, "com.orvel.print.ImageShiftOptionsPage"));
  // The image shift can be read although none was set: it is marked valid and its option holds the
  // unset value, while the written form leaves its key out.
  EXPECT_TRUE(p.imageShift()->valid);
  EXPECT_EQ(p.imageShift()->option, kSettingMapUnsetValue);
}

TEST(SpecialPageDictionary, CoversAndInsertsReadTheirDefaults) {
  Owned<CFMutableDictionaryRef> empty(numberDictionary({{"StartPage", 3}}));
  Cover cover(empty.get());
  EXPECT_EQ(cover.sidesImaged(), 1);
  EXPECT_EQ(cover.startPage(), 3);
  Insert ins(empty.get());
  EXPECT_EQ(ins.quantity(), 1);
  Owned<CFMutableDictionaryRef> notNumbers(numberDictionary({}));
  // A string does not pass for a number, even one that reads "3": the start page falls back to 0,
  // and a stock that is no dictionary gives a default Stock.
  CFDictionarySetValue(notNumbers.get(), CFSTR("StartPage"), CFSTR("3"));
  CFDictionarySetValue(notNumbers.get(), CFSTR("Stock"), CFSTR("no dictionary"));
  Cover odd(notNumbers.get());
  EXPECT_EQ(odd.startPage(), 0);
  EXPECT_TRUE(odd.stock() == Stock());

  Cover a, b;
  a.setStartPage(1);
  b.setStartPage(9);
  a.stock().setColor(3);
  b.stock().setColor(3);
  EXPECT_TRUE(a == b);  // the start page is not compared
  b.setSidesImaged(4);
  EXPECT_FALSE(a == b);
  Owned<CFMutableDictionaryRef> form(b.asTicket());
  EXPECT_EQ(numberAt(form, "SidesImaged"), 4);
  Cover read(form.get());
  EXPECT_TRUE(read == b);
}

TEST(SpecialPageDictionary, AListsFormIsItsPagesInOrderAndNothingWhenEmpty) {
  ExceptionPageList list;
  // An empty list gives a null pointer and not an empty array, so callers have to test for it.
  EXPECT_EQ(list.asTicket(), nullptr);
  addAll(list, {page(5, 6, 1), page(1, 2, 2)});
  Owned<CFMutableArrayRef> form(list.asTicket());
  ASSERT_EQ(CFArrayGetCount(form), 2);
  EXPECT_EQ(numberAt(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(form, 0)), "StartPage"), 1);
  EXPECT_EQ(numberAt(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(form, 1)), "StartPage"), 5);
  std::unique_ptr<ExceptionPageList> copy(list.clone());
  EXPECT_EQ(rangesOf(*copy), rangesOf(list));
  EXPECT_NE(copy->pageAtIndex(0), list.pageAtIndex(0));  // clones, not shared
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(copy->count(), 2);
}

}  // namespace
