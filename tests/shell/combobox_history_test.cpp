// Combo boxes with input history, driven as a dialog does (initialise, set
// the value, the user types or picks, copy the value, finalise) against a
// real history file in a temporary Preferences folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/robot.h"
#include "platform/ui.h"
#include "shell/FieldTyping.h"
#include "shell/SettingMapFixtures.h"
#include "services/VComboBox.h"

namespace {

using shelltest::keyed;
using shelltest::Owned;
using shelltest::RowName;
using shelltest::str;
using shelltest::stringArray;
using shelltest::utf8;
using Strings = std::vector<std::string>;

// The row order fixes the list indexes used below: item 0 stands for value 1, item 1 for value 2,
// and history entries start at item 2. The texts the list shows ("Use the job's name", "Other
// name") differ from these keys, so tests compare shown texts.
const _SettingMap kNameMap[] = {{CFSTR("UseJobName"), 1, 0, nullptr, false},
                                {CFSTR("Other"), 2, 0, nullptr, false},
                                {CFSTR("Letter"), 0, 0, nullptr, false},  // value 0 ends the choices
                                {nullptr, 0, 0, nullptr, false}};

// Both ends are included: names(1, 3) gives name1, name2, name3. A first above last gives an empty
// list.
Strings names(int first, int last) {
  Strings out;
  for (int i = first; i <= last; ++i) out.push_back("name" + std::to_string(i));
  return out;
}

// A window with one combo box in a temporary home with a history file.
class ComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window_), noErr);
    combo_ = makeCombo();
    // Filled by position, so the order must follow the struct. Tests that need something else
    // overwrite single members before they call initialize().
    options_ = {kVComboBoxKindText, home_.bundle(), kNameMap, CFSTR("savedJobNames"), 10, 0, 255, nullptr, 0, 0};
  }
  // Disposing the window also disposes the combo boxes embedded in it, so no test has to release
  // them.
  void TearDown() override { DisposeWindow(window_); }

  // Checks with EXPECT because ASSERT cannot be used in a function that returns a value. Once
  // added to the content view, the box lives as long as the window, and it starts with an empty
  // text. A second call puts another box on the same spot, which does no harm as tests address
  // boxes by reference.
  ControlRef makeCombo() {
    HIRect frame = CGRectMake(20, 20, 200, 22);
    HIViewRef combo = nullptr;
    EXPECT_EQ(HIComboBoxCreate(&frame, CFSTR(""), nullptr, nullptr, kHIComboBoxStandardAttributes, &combo), noErr);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window_), kHIViewWindowContentID, &content);
    EXPECT_EQ(HIViewAddSubview(content, combo), noErr);
    return combo;
  }

  // Call it before initialize(), which is when a field takes its history from the file. The
  // savedForms key is a witness: a save that rewrote the file with the names alone would lose it.
  void storeHistory(const Strings& saved) {
    home_.writeHistory(keyed("savedJobNames", stringArray(saved)) + keyed("savedForms", stringArray({"form A"})));
  }
  OSStatus initialize() { return VComboBoxInitializeWithMapAndHistory(combo_, &options_); }
  // The placeholder entry makes a control that is no combo box fail the comparison with a readable
  // message instead of passing as an empty list.
  Strings items() const { return robot::comboItemsOf(combo_).value_or(Strings{"<not a combo box>"}); }
  std::string text() const { return shelltest::fieldText(combo_); }
  void type(const std::string& s) { shelltest::typeInto(combo_, s); }
  std::optional<Strings> stored(CFStringRef key = CFSTR("savedJobNames")) const { return home_.storedHistory(key); }

  shelltest::HistoryHome home_;
  WindowRef window_ = nullptr;
  ControlRef combo_ = nullptr;
  _VComboBoxOptions options_{};
};

TEST_F(ComboBoxTest, TheListOffersTheMapThenTheHistory) {
  storeHistory({"recent", "older"});
  EXPECT_EQ(initialize(), noErr);
  EXPECT_EQ(items(), (Strings{"Use the job's name", "Other name", "recent", "older"}))
      << "map rows up to the first of value 0, then the history newest first";
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
}

// What a confirmed dialog leaves in the history file.
struct SaveCase {
  const char* name;
  std::optional<Strings> before;  // savedJobNames in the file; nullopt: no file at all
  // 0 means no limit, as the row NoLimitKeepsEveryName shows with eleven names kept.
  SInt32 maxHistoryCount;
  std::string typed;              // typed into the empty field ("" types nothing)
  // Counts through the whole list, map texts first. With names(1, 3) stored, items 0 and 1 are map
  // texts and item 4 is name3.
  int chosenItem;                 // list item picked instead (-1: none)
  Boolean save;
  std::optional<Strings> after;   // nullopt: the file is left as it was
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SaveCase. Without it a failure would print the row as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class ComboBoxSave : public ComboBoxTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ComboBoxSave, PutsANewNameFirstAndKeepsTheRestOfTheFile) {
  const SaveCase& c = GetParam();
  // A row without a list writes nothing, so the save has to cope with a missing file, not merely
  // an empty history.
  if (c.before) storeHistory(*c.before);
  // Taken after the file is set up and before the field starts, so a write in any later step shows
  // in the comparison. Being optional, it also tells a missing file from an empty one.
  const std::optional<std::string> bytesBefore = home_.historyBytes();
  // Has to be set before initialize(), which is given these options.
  options_.maxHistoryCount = c.maxHistoryCount;
  ASSERT_EQ(initialize(), noErr);
  if (!c.typed.empty()) type(c.typed);
  // The test for -1 must come before the cast, which would turn it into a huge index. A pick that
  // fails ends the test here, as the checks below would otherwise judge a field nobody changed.
  if (c.chosenItem >= 0) {
    ASSERT_TRUE(robot::chooseComboItem(combo_, static_cast<size_t>(c.chosenItem)));
  }
  EXPECT_EQ(VComboBoxFinalize(combo_, c.save), noErr);
  // Compares bytes rather than the list of names, so a change to another key or to the file's
  // format is caught as well.
  if (!c.after) {
    EXPECT_EQ(home_.historyBytes(), bytesBefore) << "the file is untouched";
    return;
  }
  EXPECT_EQ(stored(), c.after);
  // Only storeHistory() writes savedForms, so rows that start without a file have no such key to
  // look for.
  if (c.before) {
    EXPECT_EQ(stored(CFSTR("savedForms")), (Strings{"form A"})) << "other keys are kept";
  }
}

// Takes the list by value and changes its own copy: with("fresh", names(1, 2)) gives fresh, name1,
// name2.
Strings with(std::string first, Strings rest) {
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

// With ten names stored and a limit of 10, "fresh" makes eleven, so name10 at the end goes and
// name1 to name9 move down by one. A name already in the list is not moved to the front: typing
// name3, or picking it as item 4, leaves the file as it was. Item 1 is a map text and never enters
// the history. "Name3" differs from name3 in case, so it counts as new.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ComboBoxSave,
    ::testing::Values(
        SaveCase{"EleventhNameDropsTheOldest", names(1, 10), 10, "fresh", -1, true, with("fresh", names(1, 9))},
        SaveCase{"NoLimitKeepsEveryName", names(1, 10), 0, "fresh", -1, true, with("fresh", names(1, 10))},
        SaveCase{"NewNameWithoutFile", std::nullopt, 10, "fresh", -1, true, Strings{"fresh"}},
        SaveCase{"TypedExistingNameKeepsTheOrder", names(1, 3), 10, "name3", -1, true, std::nullopt},
        SaveCase{"ChosenExistingNameKeepsTheOrder", names(1, 3), 10, "", 4, true, std::nullopt},
        SaveCase{"ChosenMapTextIsNotSaved", names(1, 3), 10, "", 1, true, std::nullopt},
        SaveCase{"ComparisonIsCaseSensitive", names(1, 3), 10, "Name3", -1, true, with("Name3", names(1, 3))},
        SaveCase{"EmptyFieldLeavesTheFile", names(1, 3), 10, "", -1, true, std::nullopt},
        SaveCase{"NotSavingLeavesTheFile", names(1, 3), 10, "fresh", -1, false, std::nullopt},
        SaveCase{"NotSavingMakesNoFile", std::nullopt, 10, "fresh", -1, false, std::nullopt}),
    RowName());

TEST_F(ComboBoxTest, WithoutHistoryKeyNothingIsReadOrWritten) {
  storeHistory({"recent"});
  const auto bytes = home_.historyBytes();
  // The null key turns off both directions: "recent" is in the file but not in the list, and
  // finalising with save set answers noErr without writing.
  options_.historyKey = nullptr;
  ASSERT_EQ(initialize(), noErr);
  EXPECT_EQ(items(), (Strings{"Use the job's name", "Other name"}));
  type("fresh");
  EXPECT_EQ(VComboBoxFinalize(combo_, true), noErr);
  EXPECT_EQ(home_.historyBytes(), bytes);
}

TEST_F(ComboBoxTest, AnEntryBeyondTheFieldsLimitIsNotOfferedButKept) {
  // One string on each side of the limit of 30 set below: 30 characters still fit, 31 do not.
  const std::string thirtyOne(31, 'x'), thirty(30, 'y');
  storeHistory({"short", thirtyOne, thirty, "bad/char"});
  options_.maxLength = 30;
  // Here the allowed characters are a string, elsewhere in these tests a character set; the option
  // takes both. The space at the end is needed for "fresh one", and the missing slash is what
  // rules out "bad/char".
  Owned<CFStringRef> allowed(str("abcdefghijklmnopqrstuvwxyz "));
  options_.allowedCharacters = allowed.get();
  ASSERT_EQ(initialize(), noErr);
  EXPECT_EQ(items(), (Strings{"Use the job's name", "Other name", "short", thirty}))
      << "too long and a character not allowed";
  type("fresh one");
  EXPECT_EQ(VComboBoxFinalize(combo_, true), noErr);
  // The limits decide only what is offered. The save puts the new name before the complete stored
  // list, so the two hidden entries keep their places.
  EXPECT_EQ(stored(), (Strings{"fresh one", "short", thirtyOne, thirty, "bad/char"}));
}

TEST_F(ComboBoxTest, EntriesThatAreNotStringsAreSkippedAndTheRestOffered) {
  // The integer and the dictionary stand between the two strings, so the checks show both that
  // reading goes on after them and that their positions survive the save.
  home_.writeHistory(keyed(
      "savedJobNames", "<array><string>first</string><integer>7</integer><dict/><string>second</string></array>"));
  EXPECT_EQ(initialize(), noErr);
  EXPECT_EQ(items(), (Strings{"Use the job's name", "Other name", "first", "second"}));
  type("third");
  EXPECT_EQ(VComboBoxFinalize(combo_, true), noErr);
  // The placeholders are how the integer and the dictionary read back: still between "first" and
  // "second", each moved down one place by "third".
  EXPECT_EQ(stored(), (Strings{"third", "first", "<not a string>", "<not a string>", "second"}))
      << "nothing of the user's file is lost";
}

TEST_F(ComboBoxTest, AHistoryKeyHoldingNoArrayStartsAnEmptyHistory) {
  // The key exists but holds a string. The save replaces it with an array of the new name alone;
  // "oops" is not carried over as an entry.
  home_.writeHistory(keyed("savedJobNames", "<string>oops</string>"));
  ASSERT_EQ(initialize(), noErr);
  EXPECT_EQ(items(), (Strings{"Use the job's name", "Other name"}));
  type("fresh");
  EXPECT_EQ(VComboBoxFinalize(combo_, true), noErr);
  EXPECT_EQ(stored(), (Strings{"fresh"}));
}

TEST_F(ComboBoxTest, TypingIsLimitedToTheFieldsLength) {
  options_.maxLength = 5;
  ASSERT_EQ(initialize(), noErr);
  // Eight letters against a limit of five: the first five stay and the rest are refused while
  // typing, before any value is read.
  type("abcdefgh");
  EXPECT_EQ(text(), "abcde");
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
}

TEST_F(ComboBoxTest, TwoFieldsWithOneKeySeeTheFileAsItWasWhenEachStarted) {
  storeHistory(names(1, 2));
  ControlRef second = makeCombo();
  ASSERT_EQ(initialize(), noErr);
  ASSERT_EQ(VComboBoxInitializeWithMapAndHistory(second, &options_), noErr);
  type("from first");
  shelltest::typeInto(second, "from second");
  // Both fields hold name1 and name2 from their start. This save writes "from first", name1,
  // name2; the next one writes "from second" before its own copy of the two names, and so "from
  // first" is lost. The order of the two calls decides the result.
  EXPECT_EQ(VComboBoxFinalize(combo_, true), noErr);
  EXPECT_EQ(VComboBoxFinalize(second, true), noErr);
  EXPECT_EQ(stored(), with("from second", names(1, 2))) << "the last writer wins";
}

// A new user: no Preferences folder yet. The list offers the map alone and
// the first confirmed name makes the folder and the file.
TEST_F(ComboBoxTest, ANewUsersFirstNameIsKept) {
  // Must run before initialize(), so that both the reading and the later save meet a missing
  // folder.
  std::filesystem::remove_all(home_.preferences());
  ASSERT_EQ(initialize(), noErr);
  EXPECT_EQ(items(), (Strings{"Use the job's name", "Other name"}));
  type("fresh");
  EXPECT_EQ(VComboBoxFinalize(combo_, true), noErr);
  EXPECT_EQ(stored(), (Strings{"fresh"}));
  // The mask covers all rights of group and others, so a folder with mode 0700 passes and one with
  // 0755 fails: the history is private to the user.
  EXPECT_EQ(std::filesystem::status(home_.preferences()).permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST_F(ComboBoxTest, WithoutAPreferencesFolderThatCanBeMadeTheHistoryIsEmptyAndTheLossReported) {
  storeHistory(names(1, 2));
  shelltest::TempDir elsewhere;
  shelltest::writeFile(elsewhere / "config", "a file where the folder belongs");
  {
    // The variable names a regular file, so no folder can be made beneath it. The inner block ends
    // the override, so the last check reads the first history file again.
    shelltest::ScopedEnv config("XDG_CONFIG_HOME", (elsewhere / "config").c_str());
    ::testing::internal::CaptureStderr();
    // Starting the field still succeeds, with the map alone in the list. The status turns to ioErr
    // only when there is a name to save.
    ASSERT_EQ(initialize(), noErr);
    EXPECT_EQ(items(), (Strings{"Use the job's name", "Other name"}));
    type("fresh");
    EXPECT_EQ(VComboBoxFinalize(combo_, true), ioErr);
    // Ends the capture begun above, so it has to come after the last call whose message is wanted.
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("FSFindFolder: cannot create"), std::string::npos) << err;
  }
  // The failed save must not have reached the history stored at the start of the test.
  EXPECT_EQ(stored(), names(1, 2));
}

TEST_F(ComboBoxTest, AFileThatCannotBeWrittenIsReported) {
  // Starts while nothing is in the file's place; the obstacle comes afterwards, so only the save
  // can meet it.
  ASSERT_EQ(initialize(), noErr);
  type("fresh");
  // A folder in the file's place: it reads as no history and cannot be replaced.
  shelltest::writeFile(home_.historyFile() / "kept", "x");
  EXPECT_EQ(VComboBoxFinalize(combo_, true), ioErr);
  // Besides reporting the error, the save must not clear the folder away to make room for its
  // file.
  EXPECT_TRUE(std::filesystem::exists(home_.historyFile() / "kept"));
}

// What copy-value answers for the field's text.
struct ValueCase {
  const char* name;
  std::string typed;
  int chosenItem;          // -1: none
  OSStatus status;
  // A function rather than an ID, because Core Foundation hands out type IDs at run time. The
  // pointer also selects the check: a string's text is compared, otherwise the number.
  CFTypeID (*type)();      // NULL: nothing answered
  std::string text;        // a string's text
  SInt32 number;           // a number's value
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ComboBoxValue : public ComboBoxTest, public ::testing::WithParamInterface<ValueCase> {};

// Runs each row through the same steps: one history entry, then typing or picking, then copying.
// The sentinel in value shows whether the call wrote an answer.
TEST_P(ComboBoxValue, MapChoicesAreNumbersAndTypedTextIsAString) {
  const ValueCase& c = GetParam();
  storeHistory({"recent"});
  ASSERT_EQ(initialize(), noErr);
  if (!c.typed.empty()) type(c.typed);
  if (c.chosenItem >= 0) {
    ASSERT_TRUE(robot::chooseComboItem(combo_, static_cast<size_t>(c.chosenItem)));
  }
  // A constant string needs no release, so it can stay in place when the call answers nothing.
  CFTypeRef value = CFSTR("untouched");
  EXPECT_EQ(VComboBoxCopyValue(combo_, &value), c.status);
  if (!c.type) {
    EXPECT_TRUE(CFEqual(value, CFSTR("untouched")));
  } else {
    // Takes ownership only where an answer is expected; in the empty case the value is still the
    // constant, which the test does not own.
    Owned<CFTypeRef> owned(value);
    // Must hold before the casts below, which would otherwise treat the object as the wrong type.
    ASSERT_EQ(CFGetTypeID(value), c.type());
    if (c.type == CFStringGetTypeID) {
      EXPECT_EQ(utf8(static_cast<CFStringRef>(value)), c.text);
    } else {
      SInt32 number = 0;
      // CFNumberGetValue answers false when the number does not fit the type, so a value cut to 32
      // bits fails here too.
      EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number));
      EXPECT_EQ(number, c.number);
    }
  }
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
}

// The text decides the type of the answer, not the way it was entered: "Other name" gives the
// number 2 both picked as item 1 and typed. "recent" is item 2, right after the two map texts, and
// stays a string.
INSTANTIATE_TEST_SUITE_P(
    Texts, ComboBoxValue,
    ::testing::Values(ValueCase{"FirstMapText", "", 0, noErr, CFNumberGetTypeID, "", 1},
                      ValueCase{"SecondMapText", "", 1, noErr, CFNumberGetTypeID, "", 2},
                      ValueCase{"HistoryEntry", "", 2, noErr, CFStringGetTypeID, "recent", 0},
                      ValueCase{"TypedText", "Quarterly report", -1, noErr, CFStringGetTypeID, "Quarterly report", 0},
                      ValueCase{"TypedMapTextIsTheMapValue", "Other name", -1, noErr, CFNumberGetTypeID, "", 2},
                      ValueCase{"Empty", "", -1, kVComboBoxNoValueErr, nullptr, "", 0}),
    RowName());

TEST_F(ComboBoxTest, SettingTheValueShowsMapTextsNumbersAndStrings) {
  ASSERT_EQ(initialize(), noErr);
  SInt32 two = 2;
  // No map row has the value 42, so it is shown as digits. The 64-bit type also checks that the
  // number's width does not matter.
  SInt64 fortyTwo = 42;
  Owned<CFNumberRef> mapValue(CFNumberCreate(nullptr, kCFNumberSInt32Type, &two));
  Owned<CFNumberRef> otherValue(CFNumberCreate(nullptr, kCFNumberSInt64Type, &fortyTwo));
  EXPECT_EQ(VComboBoxSetValue(combo_, mapValue.get()), noErr);
  EXPECT_EQ(text(), "Other name");
  EXPECT_EQ(VComboBoxSetValue(combo_, otherValue.get()), noErr);
  EXPECT_EQ(text(), "42");
  EXPECT_EQ(VComboBoxSetValue(combo_, CFSTR("As given")), noErr);
  EXPECT_EQ(text(), "As given");
  Owned<CFArrayRef> array(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
  // The field still shows "As given" at this point, so the empty text proves that an unsupported
  // type clears it rather than being ignored.
  EXPECT_EQ(VComboBoxSetValue(combo_, array.get()), noErr);
  EXPECT_EQ(text(), "") << "any other type shows nothing";
  EXPECT_EQ(VComboBoxSetValue(combo_, nullptr), paramErr);
  EXPECT_EQ(VComboBoxSetValue(nullptr, CFSTR("x")), paramErr);
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
}

TEST_F(ComboBoxTest, WithoutContextEveryCallAnswersThePropertysError) {
  CFTypeRef value = nullptr;
  EXPECT_EQ(VComboBoxSetValue(combo_, CFSTR("x")), controlPropertyNotFoundErr);
  EXPECT_EQ(VComboBoxCopyValue(combo_, &value), controlPropertyNotFoundErr);
  EXPECT_EQ(VComboBoxFinalize(combo_, true), controlPropertyNotFoundErr);
  // The failed copy above must leave its out parameter alone.
  EXPECT_EQ(value, nullptr);
  ASSERT_EQ(initialize(), noErr);
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
  EXPECT_EQ(VComboBoxFinalize(combo_, false), controlPropertyNotFoundErr) << "finalising detaches the context";
  // A null control is accepted here, while VComboBoxSetValue answers paramErr for one.
  EXPECT_EQ(VComboBoxFinalize(nullptr, true), noErr);
  EXPECT_EQ(VComboBoxInitializeWithMapAndHistory(combo_, nullptr), noErr);
  EXPECT_EQ(VComboBoxFinalize(combo_, false), controlPropertyNotFoundErr) << "NULL options make no context";
}

TEST_F(ComboBoxTest, FinalisingReleasesWhatTheContextRetained) {
  // Made at run time because the retain count of a CFSTR constant tells nothing about who holds
  // it.
  Owned<CFStringRef> key(str("savedJobNames"));
  Owned<CFCharacterSetRef> allowed(CFCharacterSetCreateWithCharactersInString(nullptr, CFSTR("abc")));
  // Taken before the first initialize(), so each later difference comes from the context or the
  // field.
  const CFIndex keyCount = CFGetRetainCount(key.get()), setCount = CFGetRetainCount(allowed.get()),
                bundleCount = CFGetRetainCount(home_.bundle());
  options_.historyKey = key.get();
  options_.allowedCharacters = allowed.get();
  ASSERT_EQ(initialize(), noErr);
  // If the first context were dropped without releasing its key, the count would still be above
  // keyCount after the single finalise below.
  ASSERT_EQ(initialize(), noErr) << "initialising again replaces the context";
  EXPECT_GT(CFGetRetainCount(key.get()), keyCount);
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
  EXPECT_EQ(CFGetRetainCount(key.get()), keyCount);
  EXPECT_EQ(CFGetRetainCount(home_.bundle()), bundleCount);
  // Comes before the set's count is compared, and nothing uses combo_ after it.
  DisposeControl(combo_);  // the field's own limit holds the set until it goes
  EXPECT_EQ(CFGetRetainCount(allowed.get()), setCount);
}

// A number combo box: typed numbers are held to the range when read.
class NumberComboBox : public ComboBoxTest {
 protected:
  // The base part has to run first: it makes the window and the box and fills the text options,
  // which are then replaced as a whole. There is no map and no history key, and the last two
  // values are the range, 5 to 500.
  void SetUp() override {
    ComboBoxTest::SetUp();
    options_ = {kVComboBoxKindNumber, home_.bundle(), nullptr, nullptr, 10, 0, 0, nullptr, 5, 500};
  }
  // Copies the value as a dialog would and releases it on both ways out. On failure it answers -1,
  // which lies outside the range and so cannot pass for a clamped number.
  SInt32 copiedNumber() {
    CFTypeRef value = nullptr;
    EXPECT_EQ(VComboBoxCopyValue(combo_, &value), noErr);
    if (!value || CFGetTypeID(value) != CFNumberGetTypeID()) {
      if (value) CFRelease(value);
      ADD_FAILURE() << "not a number";
      return -1;
    }
    SInt32 number = -1;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    CFRelease(value);
    return number;
  }
};

TEST_F(NumberComboBox, TypedNumbersAreClampedAndShownClamped) {
  ASSERT_EQ(initialize(), noErr);
  // The "x" is refused, and 500 has three digits, so "999" fits although it is above the maximum.
  // Typing checks only digits and length; the range is applied on copying, which gives 500 and
  // rewrites the field to match.
  type("9x99");
  EXPECT_EQ(text(), "999") << "digits only, as many as the maximum has";
  EXPECT_EQ(copiedNumber(), 500);
  EXPECT_EQ(text(), "500");
  // Sets the text directly, not by keystrokes. 2 is below the minimum and becomes 5, while 250
  // further down comes back unchanged.
  shelltest::setFieldText(combo_, "2");
  EXPECT_EQ(copiedNumber(), 5);
  EXPECT_EQ(text(), "5");
  shelltest::setFieldText(combo_, "250");
  EXPECT_EQ(copiedNumber(), 250);
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
}

TEST_F(NumberComboBox, HistoryOffersOnlyNumbersInRange) {
  // 900 is above 500 and "abc" is no number, so both are left out. 5 equals the minimum and is
  // offered, so the range includes its ends. Without map rows the list begins with the history.
  home_.writeHistory(keyed("padCounts", stringArray({"50", "900", "abc", "5"})));
  options_.historyKey = CFSTR("padCounts");
  ASSERT_EQ(initialize(), noErr);
  EXPECT_EQ(items(), (Strings{"50", "5"}));
  EXPECT_EQ(VComboBoxFinalize(combo_, false), noErr);
}

}  // namespace
