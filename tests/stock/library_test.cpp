// The named-paper library on real files in a temporary home and machine
// root: the checks of a named paper's stock, the entry dictionary, every
// list operation with the file reparsed from disk, the recently used list,
// the site defaults, a corrupt file, and two lists sharing one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/TempFolders.h"
#include "stock/StockFixtures.h"
#include "stock/StockLibrary.h"

namespace {

namespace fs = std::filesystem;
using shelltest::Owned;
using shelltest::plist;
using shelltest::readFile;
using shelltest::str;
using shelltest::utf8;
using shelltest::writeFile;
using stocktest::describe;
using stocktest::kUnset;

// A plain stock the editor can show, named name.
Stock namedStock(const char* name, SInt32 weight = 90) {
  // The fields set here are ones the library checks accept, so a test that changes one field of
  // this stock tests that field alone. The name is released on return, so the stock has to hold on
  // to it itself.
  Stock s;
  s.setSize(4);
  s.setColor(1);
  s.setType(1);
  s.setWeight(weight);
  Owned<CFStringRef> n(str(name));
  s.setCustomName(n);
  return s;
}

// ---------------------------------------------------------------------------
// The checks

struct CheckCase {
  const char* name;
  // A pointer to the setter, so that one test body can change a different field in each row and,
  // for a failing row, reset the same field to its unset value.
  void (Stock::*set)(SInt32);
  SInt32 value;
  bool passes;
};

// Many rows sit on either side of a limit: color 13 passes and 14 fails, weight 60 and 200 pass
// while 59 and 201 fail. Type is not a plain range, since 7 and 10 pass but 9 between them does
// not. The last two rows pass because these fields are left out of the checks.
const CheckCase kChecks[] = {
    {"ColorLast", &Stock::setColor, 13, true},
    {"ColorCustom", &Stock::setColor, 10, true},
    {"ColorBeyond", &Stock::setColor, 14, false},
    {"ColorZero", &Stock::setColor, 0, false},
    {"TypeRecycled", &Stock::setType, 10, true},
    {"TypeCustom", &Stock::setType, 7, true},
    {"TypeLabels", &Stock::setType, 9, false},
    {"TypeEmbossedTab", &Stock::setType, 52, false},
    {"PunchedYes", &Stock::setPunched, 2, true},
    {"PunchedThree", &Stock::setPunched, 3, false},
    {"WeightLowest", &Stock::setWeight, 60, true},
    {"WeightCustomInRange", &Stock::setWeight, 135, true},
    {"WeightHighest", &Stock::setWeight, 200, true},
    {"WeightAboveRange", &Stock::setWeight, 201, false},
    {"WeightBelowRange", &Stock::setWeight, 59, false},
    {"WeightCustomCommand", &Stock::setWeight, 1, false},
    {"WeightZero", &Stock::setWeight, 0, false},
    {"SidesCoatedBoth", &Stock::setSidesCoated, 3, true},
    {"SidesCoatedFour", &Stock::setSidesCoated, 4, false},
    {"FinishRough", &Stock::setFinish, 3, true},
    {"FinishSemiRough", &Stock::setFinish, 4, false},
    {"GrainShort", &Stock::setGrain, 2, true},
    {"GrainThree", &Stock::setGrain, 3, false},
    {"ModulusNotChecked", &Stock::setModulus, 0, true},
    {"SizeNotChecked", &Stock::setSize, 9999, true},
};

class LibraryChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(LibraryChecks, FieldPassesOrMarksTheEntryAndIsRepaired) {
  const CheckCase& c = GetParam();
  Stock stock = namedStock("Bond");
  stock.setCustomNameOnly(true);
  (stock.*c.set)(c.value);
  EXPECT_EQ(bool(StockPassesLibraryChecks(stock)), c.passes);

  // An entry built from its dictionary reads as status 2 when it fails,
  // whatever "EntryStatus" says; otherwise as stored.
  for (SInt32 stored : {0, 1, 3}) {
    // A stock that fails overrides the stored number on reading: ColorBeyond stored with 0, 1 or 3
    // comes back as 2 each time, while ColorLast comes back as 0, 1 or 3.
    StockLibrary entry;
    entry.setStock(stock);
    entry.setStatus(stored);
    Owned<CFMutableDictionaryRef> dict(entry.asTicket());
    ASSERT_TRUE(dict);
    EXPECT_EQ(StockLibrary(dict).status(), c.passes ? stored : 2) << "stored " << stored;
  }

  Stock fixed(stock);
  validateAndFixStockEntry(fixed);
  if (c.passes) {
    EXPECT_EQ(describe(fixed), describe(stock));
  } else {
    // The expected repair: the failing field goes to unset, the custom name is emptied, the
    // name-only flag goes off, and the rest of the stock stays. A single bad field is thus enough
    // to lose the name.
    Stock expected(stock);
    (expected.*c.set)(kUnset);
    expected.setCustomName(CFSTR(""));
    expected.setCustomNameOnly(false);
    EXPECT_EQ(describe(fixed), describe(expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, LibraryChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryChecks, DefaultStockPassesAndEveryFailingFieldIsReset) {
  EXPECT_TRUE(StockPassesLibraryChecks(Stock()));
  Stock stock = namedStock("Card");
  // Three fields fail at once: color 99, grain 3 and weight 1. The repair must go on through the
  // other fields after the first bad one, and leave size and type alone.
  stock.setColor(99);
  stock.setGrain(3);
  stock.setWeight(1);
  validateAndFixStockEntry(stock);
  EXPECT_EQ(stock.color(), kUnset);
  EXPECT_EQ(stock.grain(), kUnset);
  EXPECT_EQ(stock.weight(), kUnset);
  EXPECT_EQ(stock.size(), 4);
  EXPECT_EQ(stock.type(), 1);
  EXPECT_EQ(utf8(stock.customName()), "");
}

// ---------------------------------------------------------------------------
// The entry

TEST(LibraryEntry, DictionaryCarriesStatusStockAndTheStringsThatAreSet) {
  StockLibrary entry;
  Owned<CFMutableDictionaryRef> bare(entry.asTicket());
  ASSERT_TRUE(bare);
  // A new entry writes its status and stock only; the empty UUID and name are left out of the
  // dictionary.
  EXPECT_EQ(CFDictionaryGetCount(bare), 2);
  EXPECT_EQ(testsupport::int32Of(CFDictionaryGetValue(bare, CFSTR("EntryStatus")), -1), 0);
  EXPECT_TRUE(CFDictionaryContainsKey(bare, CFSTR("Stock")));

  entry.setStock(namedStock("Bond"));
  entry.setStatus(1);
  entry.setUUID(CFSTR("0A0B"));
  entry.setName(CFSTR("Bond"));
  Owned<CFMutableDictionaryRef> full(entry.asTicket());
  StockLibrary back(full);
  EXPECT_EQ(back.status(), 1);
  EXPECT_EQ(utf8(back.uuid()), "0A0B");
  EXPECT_EQ(utf8(back.name()), "Bond");
  EXPECT_EQ(describe(back.stock()), describe(entry.stock()));
  EXPECT_EQ(back.referenceCount(), 0);

  StockLibrary copy(back);
  EXPECT_EQ(utf8(copy.uuid()), "0A0B");
  EXPECT_EQ(describe(copy.stock()), describe(entry.stock()));
}

TEST(LibraryEntry, MalformedValuesGiveTheFieldsDefaults) {
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(dict, CFSTR("EntryStatus"), CFSTR("one"));
  CFDictionarySetValue(dict, CFSTR("Stock"), CFSTR("not a dictionary"));
  // A number stands where the UUID and the name need a string. Each value of the wrong type falls
  // back to the default of its own field, and the entry can still be built.
  Owned<CFNumberRef> seven(testsupport::number(7));
  CFDictionarySetValue(dict, CFSTR("com.orvel.print.StockLibrary.UUID"), seven);
  CFDictionarySetValue(dict, CFSTR("com.orvel.print.StockLibrary.NameKey"), seven);
  StockLibrary entry(dict);
  EXPECT_EQ(entry.status(), 0);
  EXPECT_EQ(describe(entry.stock()), describe(Stock()));
  EXPECT_EQ(utf8(entry.uuid()), "");
  EXPECT_EQ(utf8(entry.name()), "");
}

// ---------------------------------------------------------------------------
// The lists on disk

// A temporary home (TempHomeTest) in which the maker's machine-wide folder
// exists too.
class LibraryFileTest : public shelltest::TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    fs::create_directories(maker());
  }
  fs::path file() const { return prefs() / "com.orvel.print.stocklibrary"; }

  // The library file as it is on disk now, parsed afresh (NULL when missing
  // or unparsable).
  CFDictionaryRef reparse() const {
    // The caller owns the result and puts it into an Owned. Reading the bytes from disk again
    // shows what was really written, apart from what a live list holds in memory.
    std::optional<std::string> bytes = readFile(file());
    if (!bytes) return nullptr;
    Owned<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes->data()),
                                       static_cast<CFIndex>(bytes->size())));
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    // The type is checked only for a plist that exists, since CFGetTypeID needs a valid object. A
    // top level that is no dictionary is released here, as the caller gets null and could not do
    // it.
    if (plist && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
      CFRelease(plist);
      return nullptr;
    }
    return static_cast<CFDictionaryRef>(plist);
  }
  // The names of the papers stored in the file, sorted.
  std::multiset<std::string> storedNames() const {
    // A multiset keeps two papers of the same name as two. An empty result can mean no file, no
    // list in it or a list without papers.
    std::multiset<std::string> names;
    Owned<CFDictionaryRef> top(reparse());
    if (!top) return names;
    CFTypeRef list = CFDictionaryGetValue(top, CFSTR("com.orvel.print.StockLibrary.StockList"));
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID()) return names;
    for (const void* value : entryValues(static_cast<CFDictionaryRef>(list)))
      names.insert(utf8(StockLibrary(static_cast<CFDictionaryRef>(value)).name()));
    return names;
  }
  static std::vector<const void*> entryValues(CFDictionaryRef dict) {
    // The values stay owned by the dictionary and are valid only while it lives, so the caller
    // must hold on to it during the loop. An empty dictionary gives an empty vector without the
    // call.
    std::vector<const void*> values(static_cast<size_t>(CFDictionaryGetCount(dict)));
    if (!values.empty()) CFDictionaryGetKeysAndValues(dict, nullptr, values.data());
    return values;
  }
  static std::vector<const void*> entryKeys(CFDictionaryRef dict) {
    std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(dict)));
    if (!keys.empty()) CFDictionaryGetKeysAndValues(dict, keys.data(), nullptr);
    return keys;
  }
  // Adds a named paper and answers its UUID as text.
  static std::string addPaper(StockLibraryList& list, const char* name, SInt32 weight = 90) {
    StockLibrary entry;
    entry.setStock(namedStock(name, weight));
    entry.setName(entry.stock().customName());
    CFStringRef uuid = list.add(&entry);
    // Made into text before entry goes out of scope, so the result does not hang on who holds the
    // string. A null UUID gives an empty string, which the length checks in the tests catch.
    return uuid ? utf8(uuid) : std::string();
  }
  static std::string entryName(const StockLibraryList& list, const std::string& uuid) {
    Owned<CFStringRef> key(str(uuid));
    CFTypeRef value = CFDictionaryGetValue(list.stockList(), key);
    if (!value) return "(absent)";
    return utf8(StockLibrary(static_cast<CFDictionaryRef>(value)).name());
  }
  static SInt32 entryStatus(const StockLibraryList& list, const std::string& uuid) {
    Owned<CFStringRef> key(str(uuid));
    return StockLibrary(static_cast<CFDictionaryRef>(CFDictionaryGetValue(list.stockList(), key))).status();
  }

};

const char kOtherKeys[] =
    "<key>com.orvel.print.StockLibrary.Preferences</key><array><true/><false/></array>"
    "<key>com.orvel.print.StockLibrary.SelectedRow</key><string>ABC</string>"
    "<key>com.orvel.print.StockLibrary.ColumnWidths</key><dict><key>NaMe</key><integer>140</integer></dict>"
    "<key>Unrelated</key><string>kept</string>";

TEST_F(LibraryFileTest, ChangesReachTheFileAtOnceAndTheOtherKeysStay) {
  // The file exists but holds no stock list, so the list starts empty and its first write has to
  // add the key beside these others.
  writeFile(file(), plist(std::string("<dict>") + kOtherKeys + "</dict>"));
  auto list = std::make_unique<StockLibraryList>();
  EXPECT_EQ(CFDictionaryGetCount(list->stockList()), 0);
  std::string bond = addPaper(*list, "Bond");
  ASSERT_EQ(bond.size(), 36u);
  EXPECT_EQ(bond.find_first_of("abcdef"), std::string::npos);
  // The list is still alive here, so the paper can only be on disk because add wrote it, not
  // because the destructor did.
  EXPECT_EQ(storedNames(), (std::multiset<std::string>{"Bond"}));

  {
    Owned<CFDictionaryRef> top(reparse());
    ASSERT_TRUE(top);
    EXPECT_EQ(utf8(static_cast<CFStringRef>(CFDictionaryGetValue(top, CFSTR("Unrelated")))), "kept");
    EXPECT_EQ(utf8(static_cast<CFStringRef>(
                  CFDictionaryGetValue(top, CFSTR("com.orvel.print.StockLibrary.SelectedRow")))),
              "ABC");
    CFTypeRef widths = CFDictionaryGetValue(top, CFSTR("com.orvel.print.StockLibrary.ColumnWidths"));
    ASSERT_TRUE(widths);
    EXPECT_EQ(testsupport::int32Of(CFDictionaryGetValue(static_cast<CFDictionaryRef>(widths), CFSTR("NaMe"))), 140);
    CFTypeRef entries = CFDictionaryGetValue(top, CFSTR("com.orvel.print.StockLibrary.StockList"));
    ASSERT_TRUE(entries);
    Owned<CFStringRef> key(str(bond));
    StockLibrary stored(static_cast<CFDictionaryRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(entries), key)));
    EXPECT_EQ(utf8(stored.uuid()), bond);
    EXPECT_EQ(describe(stored.stock()), describe(namedStock("Bond")));
  }

  // update stores under the given key; setInUse keeps status 1 on disk.
  StockLibrary heavier;
  heavier.setStock(namedStock("Bond Heavy", 120));
  heavier.setName(CFSTR("Bond Heavy"));
  Owned<CFStringRef> bondKey(str(bond));
  list->update(bondKey, &heavier);
  list->setInUse(bondKey);
  list.reset();
  StockLibraryList again;
  EXPECT_EQ(entryName(again, bond), "Bond Heavy");
  EXPECT_EQ(entryStatus(again, bond), 1);
  again.clearStatus();
  EXPECT_EQ(entryStatus(StockLibraryList(), bond), 0);
  again.remove(bondKey);
  EXPECT_TRUE(storedNames().empty());
  Owned<CFDictionaryRef> top(reparse());
  EXPECT_TRUE(CFDictionaryContainsKey(top, CFSTR("Unrelated")));
}

TEST_F(LibraryFileTest, LookUpsAreCaseBlindAndReplaceChangesOnlyTheFirstNamedEntry) {
  StockLibraryList list;
  std::string bond = addPaper(list, "Bond");
  std::string card = addPaper(list, "Card", 150);
  // A match ignores case but needs the whole name: bOND is Bond, Bon is not. Null is no duplicate,
  // and neither is the empty name as long as no paper has an empty custom name, as the end of this
  // test shows.
  EXPECT_TRUE(list.isDuplicate(CFSTR("bOND")));
  EXPECT_FALSE(list.isDuplicate(CFSTR("Bon")));
  EXPECT_FALSE(list.isDuplicate(nullptr));
  EXPECT_FALSE(list.isDuplicate(CFSTR("")));

  // The name alone is not enough for a match: CARD with weight 150 finds Card with 150, while the
  // same name with weight 160 finds nothing.
  Stock query = namedStock("CARD", 150);
  CFStringRef match = list.findMatch(query);
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(utf8(match), card);
  Stock other = namedStock("Card", 160);
  EXPECT_EQ(list.findMatch(other), nullptr);

  StockLibrary replacement;
  // Only the stock carries a name here, so replace has to find the paper by the stock's custom
  // name, ignoring case. The stored paper takes the new weight of 200 but keeps its key, its UUID
  // and its name Card; the UUID set on the replacement is dropped.
  replacement.setStock(namedStock("card", 200));
  replacement.setUUID(CFSTR("not used"));
  list.replace(&replacement);
  Owned<CFStringRef> cardKey(str(card));
  StockLibraryList reread;
  StockLibrary stored(static_cast<CFDictionaryRef>(CFDictionaryGetValue(reread.stockList(), cardKey)));
  EXPECT_EQ(stored.stock().weight(), 200);
  EXPECT_EQ(utf8(stored.uuid()), card);
  EXPECT_EQ(utf8(stored.name()), "Card");
  EXPECT_EQ(CFDictionaryGetCount(reread.stockList()), 2);

  StockLibrary nobody;
  nobody.setStock(namedStock("Nobody", 75));
  list.replace(&nobody);
  EXPECT_EQ(storedNames(), (std::multiset<std::string>{"Bond", "Card"}));

  // An entry with an empty custom name makes the empty name a duplicate.
  StockLibrary unnamed;
  list.add(&unnamed);
  EXPECT_TRUE(list.isDuplicate(CFSTR("")));
}

TEST_F(LibraryFileTest, AddingAnEntryWithAUUIDStoresItUnderAFreshOne) {
  StockLibraryList list;
  StockLibrary entry;
  entry.setStock(namedStock("Bond"));
  std::string first = utf8(list.add(&entry));
  std::string second = utf8(list.add(&entry));
  EXPECT_NE(first, second);
  EXPECT_EQ(utf8(entry.uuid()), second);
  EXPECT_EQ(CFDictionaryGetCount(list.stockList()), 2);
}

TEST_F(LibraryFileTest, AbsentKeysChangeNothingAndUpdateAddsUnderTheGivenKey) {
  StockLibraryList list;
  addPaper(list, "Bond");
  list.setInUse(CFSTR("missing"));
  list.remove(CFSTR("missing"));
  EXPECT_EQ(CFDictionaryGetCount(list.stockList()), 1);
  StockLibrary entry;
  entry.setStock(namedStock("Given"));
  entry.setName(CFSTR("Given"));
  list.update(CFSTR("GIVEN-KEY"), &entry);
  EXPECT_EQ(entryName(StockLibraryList(), "GIVEN-KEY"), "Given");
}

TEST_F(LibraryFileTest, UnsupportedEntriesKeepTheirStatusThroughClearStatus) {
  StockLibraryList list;
  std::string good = addPaper(list, "Good");
  StockLibrary rough;
  Stock stock = namedStock("Rough");
  // Finish 4 fails the checks, so this paper is written with status 1 but reads as 2. After
  // clearStatus the three papers read as 0, 2 and 3: only the one in use goes back to normal.
  stock.setFinish(4);
  rough.setStock(stock);
  rough.setStatus(1);
  std::string bad = utf8(list.add(&rough));
  StockLibrary imported;
  imported.setStock(namedStock("Imported"));
  imported.setStatus(3);
  std::string attributes = utf8(list.add(&imported));
  Owned<CFStringRef> goodKey(str(good));
  list.setInUse(goodKey);
  list.clearStatus();
  StockLibraryList reread;
  EXPECT_EQ(entryStatus(reread, good), 0);
  EXPECT_EQ(entryStatus(reread, bad), 2);
  EXPECT_EQ(entryStatus(reread, attributes), 3);
  // The stored status of the unsupported entry is what was written.
  Owned<CFStringRef> badKey(str(bad));
  // Looks into the raw dictionary, because building a StockLibrary from it would turn the stored 1
  // into 2 and hide it.
  CFTypeRef stored = CFDictionaryGetValue(reread.stockList(), badKey);
  EXPECT_EQ(testsupport::int32Of(CFDictionaryGetValue(static_cast<CFDictionaryRef>(stored), CFSTR("EntryStatus"))),
            1);
}

TEST_F(LibraryFileTest, MissingFileReadsEmptyWithoutSiteDefaults) {
  // The site file offers a paper and an order list, yet neither is shown here, where the user's
  // file is merely missing. NoPreferencesFolderTest has the opposite case, in which such a site
  // file is read.
  writeFile(maker() / "OrvelFeatures.plist",
            plist("<dict><key>com.orvel.print.StockLibrary.StockList</key><dict><key>SITE</key><dict/></dict>"
                  "<key>com.orvel.print.StockLibrary.StockMenuList</key><array><string>SITE</string></array>"
                  "</dict>"));
  StockLibraryList list;
  EXPECT_EQ(CFDictionaryGetCount(list.stockList()), 0);
  StockLibraryOrderList order;
  EXPECT_EQ(CFArrayGetCount(order.stockOrderList()), 0);
}

TEST_F(LibraryFileTest, NothingToWriteLeavesTheFileAlone) {
  { StockLibraryList list; }
  { StockLibraryOrderList order; }
  // Both lists have been created and destroyed by now without a change, so neither reading nor
  // destroying may create the file.
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(LibraryFileTest, OrderListKeepsTheTwentyFiveMostRecentOnce) {
  auto order = std::make_unique<StockLibraryOrderList>();
  for (int i = 0; i < 30; ++i) {
    Owned<CFStringRef> uuid(str("U" + std::to_string(i)));
    order->updateOrderList(uuid);
  }
  order->updateOrderList(nullptr);
  Owned<CFStringRef> again(str("U10"));
  order->updateOrderList(again);
  order->remove(CFSTR("U29"));

  auto texts = [](CFArrayRef array) {
    std::vector<std::string> out;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
      out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
    return out;
  };
  // After the loop the newest 25 are left, U29 down to U5. The null is ignored, U10 moves to the
  // front and is not held twice, and U29 is removed. That leaves 24: U10, then U28 to U5 without
  // it.
  std::vector<std::string> expected{"U10"};
  for (int i = 28; i >= 5; --i)
    if (i != 10) expected.push_back("U" + std::to_string(i));
  EXPECT_EQ(texts(order->stockOrderList()), expected);

  Owned<CFDictionaryRef> top(reparse());
  ASSERT_TRUE(top);
  CFTypeRef stored = CFDictionaryGetValue(top, CFSTR("com.orvel.print.StockLibrary.StockMenuList"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(texts(static_cast<CFArrayRef>(stored)), expected);

  // Clearing is not written; the next read gives the stored list.
  order->clearOrderList();
  EXPECT_EQ(CFArrayGetCount(order->stockOrderList()), 0);
  order->read();
  EXPECT_EQ(texts(order->stockOrderList()), expected);
  // The full list stays at 25 when a new one comes in front.
  for (int i = 0; i < 3; ++i) {
    Owned<CFStringRef> uuid(str("N" + std::to_string(i)));
    order->updateOrderList(uuid);
  }
  // The list read back held 24, so three new ones make 27 and the two at the end have to go.
  EXPECT_EQ(CFArrayGetCount(order->stockOrderList()), 25);
}

TEST_F(LibraryFileTest, PreferencesArrayReadsMissingEntriesAsTrueAndIsWrittenWhole) {
  Boolean flags[kStockLibraryPreferenceCount];
  // No file yet: the call answers false but still fills the flags with true, so a caller that
  // ignores the result has usable values.
  EXPECT_FALSE(GetStockLibraryPreferences(flags));
  for (Boolean f : flags) EXPECT_TRUE(f);

  // Twelve entries are fewer than the full array of 15, so flags 0 to 11 read as false and 12 to
  // 14, which are absent, as true.
  std::string twelve = "<array>";
  for (int i = 0; i < 12; ++i) twelve += "<false/>";
  twelve += "</array>";
  writeFile(file(), plist("<dict><key>com.orvel.print.StockLibrary.Preferences</key>" + twelve + "</dict>"));
  ASSERT_TRUE(GetStockLibraryPreferences(flags));
  for (int i = 0; i < kStockLibraryPreferenceCount; ++i) EXPECT_EQ(bool(flags[i]), i >= 12) << i;

  flags[kStockLibraryAllowDuplicateNames] = true;
  ASSERT_TRUE(WriteStockLibraryPreferences(flags));
  Owned<CFDictionaryRef> top(reparse());
  CFArrayRef stored = static_cast<CFArrayRef>(CFDictionaryGetValue(top, CFSTR("com.orvel.print.StockLibrary.Preferences")));
  ASSERT_TRUE(stored);
  // The write brings the array up to 15 entries, with the three that were absent stored as true.
  // The booleans can be compared by address, as Core Foundation has just one object for each of
  // the two.
  ASSERT_EQ(CFArrayGetCount(stored), 15);
  EXPECT_EQ(CFArrayGetValueAtIndex(stored, 11), kCFBooleanFalse);
  EXPECT_EQ(CFArrayGetValueAtIndex(stored, 12), kCFBooleanTrue);
}

TEST_F(LibraryFileTest, CorruptFileIsKeptAsideAndNewPapersGoToAFreshFile) {
  const std::string garbage = plist("<dict><key>com.orvel.print.StockLibrary.StockList</key><dict>") + "\x01<broken";
  writeFile(file(), garbage);
  {
    StockLibraryList list;
    EXPECT_EQ(CFDictionaryGetCount(list.stockList()), 0);
    // Checked before the first add: the bytes are already kept aside once the list has read the
    // file, ahead of any write that could replace them.
    EXPECT_EQ(readFile(prefs() / "com.orvel.print.stocklibrary.corrupt"), garbage);
    addPaper(list, "Fresh");
  }
  EXPECT_EQ(storedNames(), (std::multiset<std::string>{"Fresh"}));
  EXPECT_EQ(readFile(prefs() / "com.orvel.print.stocklibrary.corrupt"), garbage);
}

TEST_F(LibraryFileTest, CorruptFileThatCannotBeKeptAsideIsNeverReplaced) {
  const std::string garbage = "not a property list at all";
  writeFile(file(), garbage);
  // Every name the file could be kept under is taken.
  writeFile(prefs() / "com.orvel.print.stocklibrary.corrupt", "");
  // Together with the plain name above this takes up 1000 names, the last one ending in 1000.
  for (int n = 2; n <= 1000; ++n) writeFile(prefs() / ("com.orvel.print.stocklibrary.corrupt-" + std::to_string(n)), "");
  {
    StockLibraryList list;
    EXPECT_EQ(addPaper(list, "Lost").size(), 36u);  // the list itself keeps working
    StockLibraryOrderList order;
    order.updateOrderList(CFSTR("X"));
    Boolean flags[kStockLibraryPreferenceCount] = {};
    EXPECT_FALSE(WriteStockLibraryPreferences(flags));
  }
  // Compared after the block, so that the destructors of both lists have run as well: with no name
  // left to keep it under, the old file has to stay.
  EXPECT_EQ(readFile(file()), garbage);
}

TEST_F(LibraryFileTest, TwoListsOnOneFileKeepEachOthersChanges) {
  auto first = std::make_unique<StockLibraryList>();
  auto second = std::make_unique<StockLibraryList>();
  // Both lists were read while there was no file, so second does not know A1 when it writes B1,
  // nor first B1 when it writes A2. Each write therefore has to be merged into the file as it is
  // now, or the later one would wipe out the other list's paper.
  std::string a1 = addPaper(*first, "A1");
  std::string b1 = addPaper(*second, "B1");
  std::string a2 = addPaper(*first, "A2");
  StockLibrary renamed;
  renamed.setStock(namedStock("B1 renamed"));
  renamed.setName(CFSTR("B1 renamed"));
  Owned<CFStringRef> b1Key(str(b1)), a1Key(str(a1));
  second->update(b1Key, &renamed);
  first->remove(a1Key);
  std::string b2 = addPaper(*second, "B2");
  // Another writer of the file's other keys keeps both lists' papers.
  ASSERT_TRUE(WriteStockLibraryFileValue(kStockLibrarySelectedRowKey, b1Key));
  EXPECT_EQ(storedNames(), (std::multiset<std::string>{"A2", "B1 renamed", "B2"}));
  // Each list keeps its own view until it reads again.
  EXPECT_EQ(CFDictionaryGetCount(first->stockList()), 1);
  // The first list is left with A2 after removing A1, the second with B1 renamed and B2; together
  // these are the three papers in the file.
  EXPECT_EQ(CFDictionaryGetCount(second->stockList()), 2);
  first.reset();
  second.reset();
  EXPECT_EQ(storedNames(), (std::multiset<std::string>{"A2", "B1 renamed", "B2"}));
  StockLibraryList reread;
  EXPECT_EQ(CFDictionaryGetCount(reread.stockList()), 3);
  Owned<CFTypeRef> selected(CopyStockLibraryFileValue(kStockLibrarySelectedRowKey, false));
  EXPECT_EQ(utf8(static_cast<CFStringRef>(selected.get())), b1);
}

// Two dialogs on one file: the in-use marking of one (and its clearing)
// changes the status alone, on the paper as the file holds it now, so the
// other dialog's edit stays and a paper it removed stays removed.
TEST_F(LibraryFileTest, MarkingsOfOneListKeepTheOtherListsEdits) {
  std::string p, q, r;
  {
    StockLibraryList setup;
    p = addPaper(setup, "P", 60);
    q = addPaper(setup, "Q", 75);
    r = addPaper(setup, "R", 90);
  }
  StockLibraryList a, b;
  Owned<CFStringRef> pKey(str(p)), qKey(str(q)), rKey(str(r));
  auto stored = [&](const std::string& uuid) {
    // Reads the file anew on each call, so it shows neither a's nor b's view. An absent paper
    // gives an empty optional, which is how the removal of R is checked.
    StockLibraryList reread;
    Owned<CFStringRef> key(str(uuid));
    CFTypeRef value = CFDictionaryGetValue(reread.stockList(), key);
    return value ? std::optional<StockLibrary>(StockLibrary(static_cast<CFDictionaryRef>(value))) : std::nullopt;
  };
  auto edit = [](StockLibraryList& list, CFStringRef key, const char* name, SInt32 weight) {
    StockLibrary entry;
    entry.setStock(namedStock(name, weight));
    entry.setName(entry.stock().customName());
    list.update(key, &entry);
  };

  edit(a, pKey, "P", 150);
  // The list b still holds P with weight 60, while the file has 150 from a. Writing b's whole
  // entry would bring back 60; only the status may change.
  b.setInUse(pKey);
  ASSERT_TRUE(stored(p));
  EXPECT_EQ(stored(p)->stock().weight(), 150);
  EXPECT_EQ(stored(p)->status(), kStockLibraryStatusInUse);

  b.setInUse(qKey);
  edit(a, qKey, "Q", 120);  // a's whole entry, its own status with it
  b.clearStatus();          // b's marks of P and Q go, on the file's papers
  EXPECT_EQ(stored(p)->stock().weight(), 150);
  EXPECT_EQ(stored(p)->status(), kStockLibraryStatusNormal);
  EXPECT_EQ(stored(q)->stock().weight(), 120);
  EXPECT_EQ(stored(q)->status(), kStockLibraryStatusNormal);

  a.remove(rKey);
  // The list b still has R in its view, but the file no longer does, and marking must not put it
  // back.
  b.setInUse(rKey);
  EXPECT_FALSE(stored(r));

  // b's own edit and then its marking of the same paper.
  edit(b, qKey, "Q", 90);
  b.setInUse(qKey);
  EXPECT_EQ(stored(q)->stock().weight(), 90);
  EXPECT_EQ(stored(q)->status(), kStockLibraryStatusInUse);
  EXPECT_EQ(stored(p)->stock().weight(), 150);
}

TEST_F(LibraryFileTest, InMemoryListNeverWrites) {
  {
    StockLibraryList list(true);
    addPaper(list, "Printer");
    EXPECT_EQ(CFDictionaryGetCount(list.stockList()), 1);
  }
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(LibraryFileTest, PrinterListHoldsACopyOfEachStockInOrder) {
  std::vector<Stock> stocks{namedStock("Tray 1"), namedStock("Tray 2", 150), namedStock("Tray 3")};
  Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, nullptr));
  // The array holds only the addresses of the stocks, so the vector must stay alive and unchanged
  // in size until the list is made.
  for (const Stock& s : stocks) CFArrayAppendValue(array, &s);
  std::unique_ptr<StockLibraryList> list(CreatePrinterStockLibraryList(array));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->inMemoryOnly());
  std::vector<std::string> names;
  for (const void* value : entryValues(list->stockList())) {
    StockLibrary entry(static_cast<CFDictionaryRef>(value));
    names.push_back(utf8(entry.name()));
    EXPECT_EQ(utf8(entry.uuid()).size(), 36u);
  }
  // The names are in the order the dictionary gave them and were not sorted, so this checks the
  // order as well.
  EXPECT_EQ(names, (std::vector<std::string>{"Tray 1", "Tray 2", "Tray 3"}));
  std::unique_ptr<StockLibraryList> empty(CreatePrinterStockLibraryList(nullptr));
  EXPECT_EQ(CFDictionaryGetCount(empty->stockList()), 0);
}

// No user Preferences folder, and none can be made (a file stands where
// its parent belongs): the site defaults are read, and changes stay in
// memory.
class NoPreferencesFolderTest : public LibraryFileTest {
 protected:
  // Does not call the SetUp it overrides, so the one of TempHomeTest is not run either. It makes
  // the maker's folder itself, which the test needs for the site file.
  void SetUp() override {
    fs::create_directories(maker());
    writeFile(dir_ / "config", "a file where the folder belongs");
  }
};

TEST_F(NoPreferencesFolderTest, SiteDefaultsAreShownAndChangesAreNotKept) {
  writeFile(maker() / "OrvelFeatures.plist",
            plist("<dict><key>com.orvel.print.StockLibrary.StockList</key><dict><key>SITE</key><dict>"
                  "<key>EntryStatus</key><integer>0</integer><key>Stock</key><dict>"
                  "<key>CustomName</key><string>Site Bond</string></dict>"
                  "<key>com.orvel.print.StockLibrary.NameKey</key><string>Site Bond</string></dict></dict>"
                  "<key>com.orvel.print.StockLibrary.StockMenuList</key><array><string>SITE</string></array>"
                  "<key>com.orvel.print.StockLibrary.Preferences</key><array><false/></array>"
                  "<key>com.orvel.print.StockLibrary.SelectedRow</key><string>SITE</string>"
                  "</dict>"));
  {
    StockLibraryList list;
    EXPECT_EQ(entryName(list, "SITE"), "Site Bond");
    EXPECT_TRUE(list.isDuplicate(CFSTR("site bond")));
    addPaper(list, "Mine");
    EXPECT_EQ(CFDictionaryGetCount(list.stockList()), 2);
    StockLibraryOrderList order;
    ASSERT_EQ(CFArrayGetCount(order.stockOrderList()), 1);
    Boolean flags[kStockLibraryPreferenceCount];
    EXPECT_TRUE(GetStockLibraryPreferences(flags));
    // The site file has one flag, false. Flag 1 is absent there and so reads as true, the same
    // rule as for the user's file.
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    // The site file does hold a selected row, but with false as the second argument the call does
    // not answer it.
    EXPECT_EQ(CopyStockLibraryFileValue(kStockLibrarySelectedRowKey, false), nullptr);
  }
  EXPECT_FALSE(fs::exists(prefs()));
  StockLibraryList again;
  // A new list shows the site's paper alone: the added one went with the first list, and the site
  // file was not changed by it.
  EXPECT_EQ(CFDictionaryGetCount(again.stockList()), 1);
  EXPECT_EQ(entryName(again, "SITE"), "Site Bond");
}

}  // namespace
