// The background-forms record: its dictionary form, fromTicket's reset of
// the numbers, the cycle-pages bounds, the accessors' out pointers, and the
// histories in the preference file (or the site defaults without a user
// Preferences folder) on real files in a temporary home.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "panels/BackgroundFormsOptions.h"
#include "shell/TempFolders.h"
#include "support/cf_test_support.h"

namespace {

namespace fs = std::filesystem;
using shelltest::Owned;
using shelltest::plist;
using shelltest::readFile;
using shelltest::str;
using shelltest::utf8;
using shelltest::writeFile;

// The dictionary as "key=value" lines in its order, numbers and strings.
std::vector<std::string> describeDict(CFDictionaryRef dict) {
  // A null dictionary gives no lines. The lines keep the order in which the dictionary lists its
  // pairs, and the tests compare that order too, so expected lists must follow the order in which
  // asTicket writes its keys.
  std::vector<std::string> out;
  if (!dict) return out;
  CFIndex n = CFDictionaryGetCount(dict);
  // Both buffers must have room for the full count, because the call below fills them without
  // knowing their size.
  std::vector<const void*> keys(static_cast<size_t>(n)), values(static_cast<size_t>(n));
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  for (CFIndex i = 0; i < n; ++i) {
    CFTypeRef v = values[static_cast<size_t>(i)];
    // Strings are quoted and numbers are not, so a number wrongly stored as text shows up as
    // CyclePages="2" and does not match CyclePages=2.
    std::string text = CFGetTypeID(v) == CFStringGetTypeID() ? "\"" + utf8(static_cast<CFStringRef>(v)) + "\""
                                                               : std::to_string(testsupport::int32Of(v, -999));
    out.push_back(utf8(static_cast<CFStringRef>(keys[static_cast<size_t>(i)])) + "=" + text);
  }
  return out;
}

// Null gives an empty list. The elements are cast unchecked, so an entry that is not a string has
// to be gone by the time the record hands the array out.
std::vector<std::string> strings(CFArrayRef array) {
  std::vector<std::string> out;
  for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i)
    out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  return out;
}

// The caller owns the array returned and must release it, which the tests do through Owned. The
// array's callbacks retain each string, so the local owner may let go of it at the end of the loop
// body.
CFArrayRef makeArray(const std::vector<std::string>& texts) {
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (const std::string& t : texts) {
    Owned<CFStringRef> s(str(t));
    CFArrayAppendValue(array, s);
  }
  return array;
}

// Adds the maker() folder to the temporary home, for the test that puts the site defaults there.
// The history file itself is not created, as one test needs it missing.
class BackgroundFormsTest : public shelltest::TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    fs::create_directories(maker());
  }
  fs::path file() const { return prefs() / "com.orvel.print.backgroundforms"; }
};

// What a new record writes: the seven numbers and neither name. It is also what a ticket without
// usable numbers must reset a record to.
const std::vector<std::string> kDefaultDict{"UseExistingForm=1", "CyclePages=2",      "Inches=1",         "X1=0",
                                            "Y1=0",              "UseDocumentName=1", "ApplyPagesFrom=1"};

TEST_F(BackgroundFormsTest, DictionaryWritesTheNamesOnlyWhenTheyApply) {
  BackgroundFormsOptions record;
  Owned<CFMutableDictionaryRef> plain(record.asTicket());
  EXPECT_EQ(describeDict(plain), kDefaultDict);

  // The name is stored, but with UseExistingForm still 1 it does not apply, so the dictionary has
  // to stay equal to the default one.
  record.setMergeWithString(CFSTR("Letterhead"));
  Owned<CFMutableDictionaryRef> notMerging(record.asTicket());
  EXPECT_EQ(describeDict(notMerging), kDefaultDict);

  // Gives the numbers values other than their defaults and makes both names apply: 2 brings in
  // MergeWithString, and a document name flag of 0 brings in NewFormString. A key that was dropped
  // or mixed up then shows in the round trip below.
  record.setUseExistingForm(2);
  ASSERT_EQ(record.setCyclePages(5, false), noErr);
  record.setInches(0);
  record.setXOffset(-120);
  record.setYOffset(45);
  record.setUseDocumentName(0);
  record.setApplyPagesFrom(3);
  record.setNewFormString(CFSTR("Invoice"));
  Owned<CFMutableDictionaryRef> full(record.asTicket());
  EXPECT_EQ(describeDict(full),
            (std::vector<std::string>{"UseExistingForm=2", "MergeWithString=\"Letterhead\"", "CyclePages=5", "Inches=0",
                                      "X1=-120", "Y1=45", "UseDocumentName=0", "ApplyPagesFrom=3",
                                      "NewFormString=\"Invoice\""}));

  // Read back into a fresh record, the dictionary is the same.
  BackgroundFormsOptions back(full);
  Owned<CFMutableDictionaryRef> again(back.asTicket());
  EXPECT_EQ(describeDict(again), describeDict(full));
  BackgroundFormsOptions copy(back);
  Owned<CFMutableDictionaryRef> copied(copy.asTicket());
  EXPECT_EQ(describeDict(copied), describeDict(full));
}

// The record starts with no number at its default, so a field that fromTicket forgot to reset
// would keep its old value and be seen. The ticket holds just one name and one unusable number.
TEST_F(BackgroundFormsTest, FromTicketResetsEveryNumberAndReplacesTheNames) {
  BackgroundFormsOptions record;
  record.setUseExistingForm(2);
  // Forced, because 0 is outside the bounds and would otherwise be refused, leaving the default 2
  // and nothing to reset.
  record.setCyclePages(0, true);
  record.setInches(0);
  record.setXOffset(7);
  record.setYOffset(8);
  record.setUseDocumentName(0);
  record.setApplyPagesFrom(2);
  record.setNewFormString(CFSTR("Old"));

  Owned<CFMutableDictionaryRef> onlyName(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                   &kCFTypeDictionaryValueCallBacks));
  // Mutable on purpose, so that the test can change the ticket's string after it has been read.
  Owned<CFMutableStringRef> name(CFStringCreateMutableCopy(nullptr, 0, CFSTR("Letterhead")));
  CFDictionarySetValue(onlyName, CFSTR("MergeWithString"), name);
  // A value of the wrong type counts as missing: the page goes back to 2 and the reading does not
  // fail.
  CFDictionarySetValue(onlyName, CFSTR("CyclePages"), CFSTR("not a number"));
  record.fromTicket(onlyName);
  // The name is a copy: a later change of the ticket's string leaves it.
  CFStringAppend(name, CFSTR(" changed"));

  Owned<CFMutableDictionaryRef> dict(record.asTicket());
  // The merge name is absent here although the record holds it, because UseExistingForm is back at
  // 1. The getters below are therefore needed to look at the names.
  EXPECT_EQ(describeDict(dict), kDefaultDict);
  // The sentinel shows that the getter really writes null for a missing name and still returns
  // noErr; a variable that started as null could not tell.
  CFStringRef merge = nullptr, newForm = CFSTR("sentinel");
  ASSERT_EQ(record.mergeWithString(&merge), noErr);
  EXPECT_EQ(utf8(merge), "Letterhead");
  ASSERT_EQ(record.newFormString(&newForm), noErr);
  EXPECT_EQ(newForm, nullptr);

  record.fromTicket(nullptr);  // nothing
  ASSERT_EQ(record.mergeWithString(&merge), noErr);
  EXPECT_EQ(utf8(merge), "Letterhead");
}

TEST_F(BackgroundFormsTest, CyclePagesBoundsApplyUnlessForced) {
  struct Case {
    SInt32 value;
    Boolean force;
    OSStatus status;
    SInt32 stored;
  };
  // The accepted range is 2 to 999999, tried at both ends and one step past each. A refused value
  // leaves the 2 of a new record in place, while force stores the same value as given, so 1 is
  // kept as 1.
  for (Case c : {Case{2, false, noErr, 2}, Case{999999, false, noErr, 999999}, Case{1, false, paramErr, 2},
                 Case{0, false, paramErr, 2}, Case{1000000, false, paramErr, 2}, Case{-3, false, paramErr, 2},
                 Case{1, true, noErr, 1}, Case{0, true, noErr, 0}, Case{1000000, true, noErr, 1000000}}) {
    // A new record for each case, so the stored 2 expected after a refusal is the default and not
    // what an earlier case left.
    BackgroundFormsOptions record;
    EXPECT_EQ(record.setCyclePages(c.value, c.force), c.status) << c.value << " force " << int(c.force);
    SInt32 stored = -1;
    ASSERT_EQ(record.cyclePages(&stored), noErr);
    EXPECT_EQ(stored, c.stored) << c.value;
  }
}

TEST_F(BackgroundFormsTest, GettersRefuseANullOutPointer) {
  BackgroundFormsOptions record;
  EXPECT_EQ(record.useExistingForm(nullptr), paramErr);
  EXPECT_EQ(record.cyclePages(nullptr), paramErr);
  EXPECT_EQ(record.inches(nullptr), paramErr);
  EXPECT_EQ(record.xOffset(nullptr), paramErr);
  EXPECT_EQ(record.yOffset(nullptr), paramErr);
  EXPECT_EQ(record.useDocumentName(nullptr), paramErr);
  EXPECT_EQ(record.applyPagesFrom(nullptr), paramErr);
  EXPECT_EQ(record.mergeWithString(nullptr), paramErr);
  EXPECT_EQ(record.newFormString(nullptr), paramErr);
  EXPECT_EQ(record.existingFormsArray(nullptr), paramErr);
  EXPECT_EQ(record.newFormsArray(nullptr), paramErr);
}

TEST_F(BackgroundFormsTest, HistoriesRoundTripThroughThePreferenceFile) {
  // The number among the names must be skipped on reading, which leaves Letterhead and Logo. The
  // unrelated key is there to show that a save keeps what it does not own.
  writeFile(file(), plist("<dict><key>ExistingFormsArray</key><array><string>Letterhead</string><integer>4</integer>"
                          "<string>Logo</string></array><key>Other</key><string>kept</string></dict>"));
  {
    BackgroundFormsOptions record;
    CFArrayRef existing = nullptr, added = nullptr;
    ASSERT_EQ(record.existingFormsArray(&existing), noErr);
    ASSERT_EQ(record.newFormsArray(&added), noErr);
    EXPECT_EQ(strings(existing), (std::vector<std::string>{"Letterhead", "Logo"}));
    EXPECT_EQ(strings(added), (std::vector<std::string>{}));
    // Declared after the record, so it is released before the record is destroyed and saved at the
    // end of the block. The record must therefore keep its own reference or copy.
    Owned<CFArrayRef> history(makeArray({"Invoice", "Memo"}));
    record.setNewFormsArray(history);
  }
  // Made after the first record has gone and written the file, and given no shared history, so it
  // reads the names back from the file.
  BackgroundFormsOptions reread;
  CFArrayRef existing = nullptr, added = nullptr;
  reread.existingFormsArray(&existing);
  reread.newFormsArray(&added);
  EXPECT_EQ(strings(existing), (std::vector<std::string>{"Letterhead", "Logo"}));
  EXPECT_EQ(strings(added), (std::vector<std::string>{"Invoice", "Memo"}));
  std::optional<std::string> bytes = readFile(file());
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes->find("<key>Other</key>"), std::string::npos);
}

TEST_F(BackgroundFormsTest, MissingFileGivesEmptyHistories) {
  BackgroundFormsOptions record;
  CFArrayRef existing = nullptr;
  ASSERT_EQ(record.existingFormsArray(&existing), noErr);
  // An absent file is no error, and callers get an empty array they can count without a null
  // check.
  ASSERT_NE(existing, nullptr);
  EXPECT_EQ(CFArrayGetCount(existing), 0);
}

TEST_F(BackgroundFormsTest, WithoutAPreferencesFolderTheSiteDefaultsAreRead) {
  // No Preferences folder can be made: a file stands where its parent belongs.
  fs::remove_all(dir_ / "config");
  writeFile(dir_ / "config", "a file where the folder belongs");
  // The site defaults use the same key as the user's file, so the name is found by the same lookup
  // once the user's folder is out of reach.
  writeFile(maker() / "OrvelFeatures.plist",
            plist("<dict><key>ExistingFormsArray</key><array><string>Site Form</string></array></dict>"));
  {
    BackgroundFormsOptions record;
    CFArrayRef existing = nullptr;
    record.existingFormsArray(&existing);
    EXPECT_EQ(strings(existing), (std::vector<std::string>{"Site Form"}));
    // Nothing changed: nothing to write, and nothing lost.
    EXPECT_TRUE(record.saveHistory());
    // A change has nowhere to go.
    Owned<CFArrayRef> history(makeArray({"Invoice"}));
    // This makes the history differ from what was read, so saveHistory now has something to write
    // and must report that it could not. Before the change it returned true, as there was nothing
    // to do.
    record.setNewFormsArray(history);
    EXPECT_FALSE(record.saveHistory());
  }
  EXPECT_FALSE(fs::exists(file()));
}

// The records of one pane share one history: the file is read once, on the
// first look at a history, however many records are made and dropped; it is
// written only when a history changed, and then when the last record goes.
TEST_F(BackgroundFormsTest, ThePanesRecordsShareOneHistoryReadOnceAndSavedWhenChanged) {
  writeFile(file(), plist("<dict><key>ExistingFormsArray</key><array><string>Letterhead</string></array></dict>"));
  // Identifies one written state of the file by inode, modification time and size, so a rewrite is
  // noticed without comparing contents.
  const auto stamp = [&] {
    struct stat st {};
    ::stat(file().c_str(), &st);
    return std::make_tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size);
  };
  const auto before = stamp();
  auto first = std::make_unique<BackgroundFormsOptions>();
  CFArrayRef existing = nullptr;
  ASSERT_EQ(first->existingFormsArray(&existing), noErr);
  EXPECT_EQ(strings(existing), (std::vector<std::string>{"Letterhead"}));

  // Another process changes the file; the pane's next records keep what the
  // pane read (no second read), until the history is read again on purpose.
  writeFile(file(), plist("<dict><key>ExistingFormsArray</key><array><string>Theirs</string></array></dict>"));
  const auto theirs = stamp();
  for (int i = 0; i < 5; ++i) {
    Owned<CFMutableDictionaryRef> dict(first->asTicket());
    // Handing over the history makes the new record share what was already read and not look at
    // the file itself. The old record is dropped by the move below while the new one holds the
    // history, so no record in this loop is the last and nothing is written.
    auto replacement = std::make_unique<BackgroundFormsOptions>(dict, first->history());
    BackgroundFormsOptions copy(*replacement);
    first = std::move(replacement);
  }
  first->existingFormsArray(&existing);
  EXPECT_EQ(strings(existing), (std::vector<std::string>{"Letterhead"}));
  EXPECT_EQ(stamp(), theirs) << "records made and dropped wrote the file";
  // Guards the check above: the two files do have different stamps, so equal stamps mean
  // something.
  EXPECT_NE(stamp(), before);

  // An explicit load replaces what the pane had read, and the other process's names appear from
  // here on.
  first->loadHistory();
  first->existingFormsArray(&existing);
  EXPECT_EQ(strings(existing), (std::vector<std::string>{"Theirs"}));

  // A change is kept until the last record of the pane goes.
  Owned<CFArrayRef> added(makeArray({"Invoice"}));
  first->setNewFormsArray(added);
  {
    // Sees the unsaved change through the shared history. It goes at the end of the block but is
    // not the last record, so the file's stamp must still be the other process's.
    BackgroundFormsOptions sharing(first->history());
    CFArrayRef seen = nullptr;
    sharing.newFormsArray(&seen);
    EXPECT_EQ(strings(seen), (std::vector<std::string>{"Invoice"}));
  }
  EXPECT_EQ(stamp(), theirs);
  // Now the last record goes and the file is written. The names the other process stored must
  // survive next to the new one, because they were loaded before the change.
  first.reset();
  BackgroundFormsOptions reread;
  CFArrayRef saved = nullptr;
  reread.newFormsArray(&saved);
  EXPECT_EQ(strings(saved), (std::vector<std::string>{"Invoice"}));
  reread.existingFormsArray(&saved);
  EXPECT_EQ(strings(saved), (std::vector<std::string>{"Theirs"}));
}

// A history array changed in place is a change; one set back to what the
// file holds is none.
TEST_F(BackgroundFormsTest, AHistoryIsWrittenOnlyWhenItsContentsDiffer) {
  struct Case {
    const char* name;
    // Works on a record that is destroyed right afterwards, so the case shows what the destructor
    // decides to write.
    std::function<void(BackgroundFormsOptions&)> edit;
    bool written;
  };
  const std::vector<Case> cases{
      {"looked at only", [](BackgroundFormsOptions& r) { CFArrayRef a; r.existingFormsArray(&a); }, false},
      {"set to an equal array",
       [](BackgroundFormsOptions& r) {
         // A different array with the same contents: the decision must compare the names and not
         // the pointers.
         Owned<CFArrayRef> same(makeArray({"Letterhead"}));
         r.setExistingFormsArray(same);
       },
       false},
      {"changed in place",
       [](BackgroundFormsOptions& r) {
         CFArrayRef a = nullptr;
         r.existingFormsArray(&a);
         // The record hands out its own mutable array, so this edit passes no setter. It can be
         // noticed only by comparing the contents with what was read.
         CFArrayAppendValue(const_cast<CFMutableArrayRef>(a), CFSTR("Logo"));
       },
       true},
      {"replaced",
       [](BackgroundFormsOptions& r) {
         Owned<CFArrayRef> other(makeArray({"Memo"}));
         r.setNewFormsArray(other);
       },
       true},
  };
  for (const Case& c : cases) {
    const std::string original =
        plist("<dict><key>ExistingFormsArray</key><array><string>Letterhead</string></array></dict>");
    // Restored for each case, since an earlier case may have changed the file. The inode is taken
    // after this write, as that may itself put a new file in place.
    writeFile(file(), original);
    struct stat st {};
    ::stat(file().c_str(), &st);
    const ino_t inode = st.st_ino;
    {
      BackgroundFormsOptions record;
      c.edit(record);
    }
    ::stat(file().c_str(), &st);
    // A save is recognised by the new inode it gives the file, so even a needless save of the same
    // names would be caught. The contents are compared as well, to show that a real change reached
    // the file.
    EXPECT_EQ(st.st_ino != inode, c.written) << c.name;
    EXPECT_EQ(readFile(file()) != original, c.written) << c.name;
  }
}

}  // namespace
