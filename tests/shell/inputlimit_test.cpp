// Input limiting on real edit fields and combo boxes, typed and pasted into
// as a person does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/robot.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"
#include "services/InputLimits.h"
#include "shell/FieldTyping.h"

namespace {

using shelltest::Owned;
using shelltest::str;
using shelltest::utf8;

using shelltest::RowName;


// Takes the four-character code apart from the high byte down; each cast keeps the low eight bits.
// For example 0x4943736F gives 0x49, 0x43, 0x73, 0x6F, which reads "ICso".
std::string kindName(UInt32 kind) {
  return std::string{char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind)};
}

// A window with one edit field; the window hears the limiting events.
class InputLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window_), noErr);
    Rect r{20, 20, 42, 300};
    ASSERT_EQ(CreateEditUnicodeTextControl(window_, &r, CFSTR(""), false, nullptr, &field_), noErr);
    static const EventTypeSpec kEvents[] = {{kEventClassInputLimit, kEventInputLongEnough},
                                            {kEventClassInputLimit, kEventInputTooShort},
                                            {kEventClassInputLimit, kEventInputEmpty}};
    // The fixture itself is the handler's user data. It outlives the handler, because TearDown
    // disposes the window before the fixture object is destroyed.
    InstallWindowEventHandler(window_, recordEvent, GetEventTypeCount(kEvents), kEvents, this, nullptr);
    // The beep count belongs to the platform layer and not to the fixture, so beeps from an
    // earlier test would otherwise be counted here.
    PlatformResetBeepCount();
  }
  // Disposing the window also disposes the controls still in it, so tests need not dispose the
  // field or a combo box they added.
  void TearDown() override { DisposeWindow(window_); }

  // Static, because the toolkit calls it as a plain function; the fixture comes back through the
  // data pointer. Returning noErr marks the event as handled.
  static OSStatus recordEvent(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<InputLimitTest*>(data);
    ControlRef subject = nullptr;
    // The direct object is the control whose text changed. It is kept so that a test can tell the
    // field's events from those of another control in the same window.
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof subject, nullptr, &subject);
    self->events_.push_back(kindName(GetEventKind(event)));
    self->subjects_.push_back(subject);
    return noErr;
  }

  void setText(const std::string& text) { shelltest::setFieldText(field_, text); }
  std::string text(ControlRef field = nullptr) { return shelltest::fieldText(field ? field : field_); }
  void select(SInt16 start, SInt16 end) { shelltest::selectInField(field_, start, end); }
  void typeText(const std::string& s) { shelltest::typeInto(field_, s); }
  void pasteText(const std::string& s) { shelltest::pasteInto(field_, s); }
  // Asks only for the size: the status tells whether the property exists, and the size itself is
  // not used.
  bool hasProperty(OSType tag) {
    ByteCount size = 0;
    return GetControlPropertySize(field_, kInputLimitPropertyCreator, tag, &size) == noErr;
  }

  WindowRef window_ = nullptr;
  ControlRef field_ = nullptr;
  // events_ and subjects_ grow together, so the same index in both describes one event.
  std::vector<std::string> events_;
  std::vector<ControlRef> subjects_;
};

// One edit of a field with limits. A minimum or maximum of 0 sets no such limit, and an empty
// event list means that the edit was refused or posted nothing.
struct LimitRow {
  const char* name;
  std::string before;
  SInt16 selStart, selEnd;  // -1: the insertion point at the end
  const char* input;
  bool paste;
  long minLength, maxLength;
  const char* allowed;  // NULL: any character
  std::string after;
  unsigned beeps;
  std::vector<std::string> events;
};

void PrintTo(const LimitRow& row, std::ostream* os) { *os << row.name; }

class LimitTableTest : public InputLimitTest, public ::testing::WithParamInterface<LimitRow> {};

const std::string k30(30, 'a');

TEST_P(LimitTableTest, KeepsTheTextWithinItsLimits) {
  const LimitRow& row = GetParam();
  Owned<CFCharacterSetRef> allowed(row.allowed ? CFCharacterSetCreateWithCharactersInString(nullptr, Owned<CFStringRef>(str(row.allowed)).get())
                                               : nullptr);
  // The limits are in place before the starting text is set. events_ is not cleared afterwards, so
  // the rows also require that setting text from code posts no event: "abc" followed by one
  // backspace expects a single "ICso".
  ASSERT_EQ(LimitInputLengthAndCharacters(field_, row.minLength, row.maxLength, allowed.get()), noErr);
  setText(row.before);
  SetKeyboardFocus(window_, field_, kControlEditTextPart);
  // This counts bytes, which equals the number of characters only while the starting texts are
  // plain ASCII, as in all rows.
  const SInt16 end = SInt16(row.before.size());
  // With "abc" and -1, -1 this selects 3 to 3, an insertion point after the c. Selections 0 to 5
  // or 3 to 4 are replaced by the input.
  select(row.selStart < 0 ? end : row.selStart, row.selEnd < 0 ? end : row.selEnd);
  // Reset after the preparation, so that only the edit's own beeps are compared.
  PlatformResetBeepCount();
  if (row.paste)
    pasteText(row.input);
  else
    typeText(row.input);
  EXPECT_EQ(text(), row.after);
  EXPECT_EQ(PlatformBeepCount(), row.beeps);
  EXPECT_EQ(events_, row.events);
  for (ControlRef subject : subjects_) EXPECT_EQ(subject, field_);
}

// The length tested is the old length less the selection plus the input. With a maximum of 30, one
// key over one selected character gives 30 - 1 + 1 = 30 and passes; six pasted over five gives 31
// and is refused. A refused paste changes nothing and beeps once, whereas typing is judged key by
// key. Accepted edits post "ICno" for an empty text, "ICfw" below the minimum and "ICso" from the
// minimum on: with a minimum of three, "xyz" posts "ICfw", "ICfw", "ICso".
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitTableTest,
    ::testing::Values(
        LimitRow{"full_field_refuses_a_key", k30, -1, -1, "b", false, 0, 30, nullptr, k30, 1, {}},
        LimitRow{"full_field_takes_a_key_over_a_selection", k30, 3, 4, "b", false, 0, 30, nullptr,
                 "aaab" + std::string(26, 'a'), 0, {"ICso"}},
        LimitRow{"paste_over_five_takes_five", k30, 0, 5, "12345", true, 0, 30, nullptr,
                 "12345" + std::string(25, 'a'), 0, {"ICso"}},
        LimitRow{"paste_over_five_refuses_six", k30, 0, 5, "123456", true, 0, 30, nullptr, k30, 1, {}},
        LimitRow{"paste_longer_than_the_room_is_refused_whole", "abc", -1, -1, "defg", true, 0, 6, nullptr, "abc", 1, {}},
        LimitRow{"typing_stops_at_the_limit", "", -1, -1, "abcd", false, 0, 3, nullptr, "abc", 1,
                 {"ICso", "ICso", "ICso"}},
        LimitRow{"deleting_the_last_character_empties", "a", -1, -1, "\b", false, 0, 30, nullptr, "", 0, {"ICno"}},
        LimitRow{"edit_keys_pass_a_full_field", "abc", -1, -1, "\b", false, 0, 3, nullptr, "ab", 0, {"ICso"}},
        LimitRow{"edit_keys_pass_the_character_set", "12", -1, -1, "\b", false, 0, 0, "0123456789", "1", 0, {"ICso"}},
        LimitRow{"first_character_with_minimum_one", "", -1, -1, "x", false, 1, 0, nullptr, "x", 0, {"ICso"}},
        LimitRow{"minimum_absent_counts_as_one", "", -1, -1, "x", false, 0, 0, nullptr, "x", 0, {"ICso"}},
        LimitRow{"minimum_three_first_two_are_short", "", -1, -1, "xyz", false, 3, 0, nullptr, "xyz", 0,
                 {"ICfw", "ICfw", "ICso"}},
        LimitRow{"refused_letters_beep_each", "", -1, -1, "1a2b", false, 0, 0, "0123456789", "12", 2,
                 {"ICso", "ICso"}},
        LimitRow{"paste_with_one_bad_character_is_refused", "", -1, -1, "12a", true, 0, 0, "0123456789", "", 1, {}},
        LimitRow{"length_is_checked_before_characters", "12", -1, -1, "a", false, 0, 2, "0123456789", "12", 1, {}},
        LimitRow{"no_limits_take_anything", "", -1, -1, "any text", true, 0, 0, nullptr, "any text", 0, {"ICso"}}),
    RowName());

// A second handler would show up as six events for three keys. After "abc" the d brings the text
// to the new maximum of four, and the e is refused with the one beep.
TEST_F(InputLimitTest, LimitingTwiceKeepsOneHandlerAndTheNewLimits) {
  ASSERT_EQ(LimitInputLengthAndCharacters(field_, 1, 2, nullptr), noErr);
  ASSERT_EQ(LimitInputLengthAndCharacters(field_, 1, 4, nullptr), noErr);
  typeText("abc");
  EXPECT_EQ(text(), "abc") << "the second maximum applies";
  EXPECT_EQ(events_, (std::vector<std::string>{"ICso", "ICso", "ICso"})) << "one event per edit, not one per call";
  typeText("de");
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ(PlatformBeepCount(), 1u);
}

TEST_F(InputLimitTest, LimitsBelowOneRemoveTheProperties) {
  Owned<CFCharacterSetRef> digits(CFCharacterSetCreateWithCharactersInString(nullptr, CFSTR("0123456789")));
  LimitInputLengthAndCharacters(field_, 3, 10, digits.get());
  EXPECT_TRUE(hasProperty(kInputLimitMinLengthTag));
  EXPECT_TRUE(hasProperty(kInputLimitMaxLengthTag));
  EXPECT_TRUE(hasProperty(kInputLimitCharactersTag));
  // Zero and a negative number both mean no limit, and a NULL set lifts the character rule. Each
  // must delete its property, not store the value.
  LimitInputLengthAndCharacters(field_, 0, -1, nullptr);
  EXPECT_FALSE(hasProperty(kInputLimitMinLengthTag));
  EXPECT_FALSE(hasProperty(kInputLimitMaxLengthTag));
  EXPECT_FALSE(hasProperty(kInputLimitCharactersTag));
  // None of these characters is a digit, so a character set left behind would refuse and beep for
  // every one.
  typeText("free text");
  EXPECT_EQ(text(), "free text");
  EXPECT_EQ(PlatformBeepCount(), 0u);
  EXPECT_EQ(LimitInputLengthAndCharacters(nullptr, 1, 1, nullptr), paramErr);
}

// Retain counts are compared with the starting value, not with a fixed number. Setting a set must
// release the one held before, even when it is the same object, or the count would climb with each
// call.
TEST_F(InputLimitTest, TheFieldHoldsOneReferenceToItsCharacterSet) {
  CFCharacterSetRef digits = CFCharacterSetCreateWithCharactersInString(nullptr, CFSTR("0123456789"));
  const CFIndex start = CFGetRetainCount(digits);
  LimitInputLengthAndCharacters(field_, 1, 0, digits);
  EXPECT_EQ(CFGetRetainCount(digits), start + 1);
  LimitInputLengthAndCharacters(field_, 1, 0, digits);
  EXPECT_EQ(CFGetRetainCount(digits), start + 1) << "setting the same set again";
  LimitInputLengthAndCharacters(field_, 1, 0, nullptr);
  EXPECT_EQ(CFGetRetainCount(digits), start);
  LimitInputLengthAndCharacters(field_, 1, 0, digits);
  // field_ is not usable after this line; TearDown touches only the window.
  DisposeControl(field_);
  EXPECT_EQ(CFGetRetainCount(digits), start) << "disposing the field releases it";
  CFRelease(digits);
}

// The picked text "two" has three characters, fewer than the minimum of five, and still reports
// "ICso": a choice from the list is not measured against the minimum.
TEST_F(InputLimitTest, PickingFromAComboBoxListIsLongEnough) {
  const void* items[] = {CFSTR("one"), CFSTR("two")};
  Owned<CFArrayRef> list(CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks));
  HIRect frame = CGRectMake(20, 60, 200, 22);
  HIViewRef combo = nullptr;
  ASSERT_EQ(HIComboBoxCreate(&frame, CFSTR(""), nullptr, list.get(), kHIComboBoxStandardAttributes, &combo), noErr);
  HIViewRef content = nullptr;
  HIViewFindByID(HIViewGetRoot(window_), kHIViewWindowContentID, &content);
  // The combo box has to be inside the window's content view before the pick, since the recording
  // handler sits on the window.
  ASSERT_EQ(HIViewAddSubview(content, combo), noErr);
  LimitInputLengthAndCharacters(combo, 5, 8, nullptr);
  ASSERT_TRUE(robot::chooseComboItem(combo, 1));
  EXPECT_EQ(events_, (std::vector<std::string>{"ICso"}));
  ASSERT_EQ(subjects_.size(), 1u);
  EXPECT_EQ(subjects_[0], combo);
  events_.clear();
  Owned<CFStringRef> typed(str("abcdefgh"));
  ui::automation::typeText(combo, typed.get());
  // "two" takes three of the eight places, so a to e fit and f, g and h are refused, one beep
  // each.
  EXPECT_EQ(text(combo), "twoabcde") << "the combo box's text is limited too";
  EXPECT_EQ(PlatformBeepCount(), 3u);
}

}  // namespace
