// Combo boxes: the list, the edit part's text, typing through the text
// input path and the choice of a list item as a person makes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/ListAutomation.h"

namespace {

using uitest::adoptText;
using uitest::Str;

// Combo boxes are changed through the item calls, control data, simulated typing and simulated
// choice, then read back. The fixture makes one box holding "start" and places it in the window's
// root control before a test runs. Its two readers, list() and editText(), go through
// GetControlData, so a change made by one route is checked by another. The event test has its
// handler note the text at the moment of the event, which shows the order of the two effects. The
// last test needs no window and stands outside the fixture.
class ComboBoxTest : public uitest::WindowTest {
 protected:
  void SetUp() override {
    // Runs first because the root control below comes from the window.
    WindowTest::SetUp();
    HIRect frame = CGRectMake(10, 10, 200, 22);
    Str text("start");
    ASSERT_EQ(noErr, HIComboBoxCreate(&frame, text, nullptr, nullptr, kHIComboBoxStandardAttributes, &combo));
    ControlRef content = nullptr;
    ASSERT_EQ(noErr, GetRootControl(window, &content));
    // The box is created without a window; adding it to the root control is what puts it in one.
    ASSERT_EQ(noErr, HIViewAddSubview(content, combo));
  }
  // Copies the list into UTF-8 strings for comparing. A null array gives an empty result.
  std::vector<std::string> list() {
    CFArrayRef a = nullptr;
    EXPECT_EQ(noErr, GetControlData(combo, 0, kHIComboBoxListTag, sizeof a, &a, nullptr));
    std::vector<std::string> out;
    for (CFIndex i = 0; a && i < CFArrayGetCount(a); ++i)
      out.push_back(uitest::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, i))));
    // The caller owns the array it gets from this tag, so it is released here, after the strings
    // in it have been converted.
    if (a) CFRelease(a);
    return out;
  }
  std::string editText() {
    CFStringRef s = nullptr;
    EXPECT_EQ(noErr, GetControlData(combo, kHIComboBoxEditTextPart, kControlEditTextCFStringTag, sizeof s, &s, nullptr));
    return adoptText(s);
  }
  ControlRef combo = nullptr;
};

TEST_F(ComboBoxTest, AppendInsertRemoveAndCopy) {
  Str a("Plain"), b("Bond"), c("Coated");
  CFIndex at = -1;
  ASSERT_EQ(noErr, HIComboBoxAppendTextItem(combo, a, &at));
  EXPECT_EQ(at, 0);
  // "Coated" goes in before "Bond", so the insert at index 1 has to move it from 1 to 2.
  ASSERT_EQ(noErr, HIComboBoxAppendTextItem(combo, c, &at));
  EXPECT_EQ(at, 1);
  ASSERT_EQ(noErr, HIComboBoxInsertTextItemAtIndex(combo, 1, b));
  EXPECT_EQ(HIComboBoxGetItemCount(combo), 3u);
  EXPECT_EQ(list(), (std::vector<std::string>{"Plain", "Bond", "Coated"}));
  CFStringRef copy = nullptr;
  ASSERT_EQ(noErr, HIComboBoxCopyTextItemAtIndex(combo, 2, &copy));
  EXPECT_EQ(adoptText(copy), "Coated");
  // With three items the last index is 2. Asking for 3 fails and also sets copy to null.
  EXPECT_EQ(paramErr, HIComboBoxCopyTextItemAtIndex(combo, 3, &copy));
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(paramErr, HIComboBoxInsertTextItemAtIndex(combo, 5, b));
  EXPECT_EQ(paramErr, HIComboBoxInsertTextItemAtIndex(combo, -1, b));
  ASSERT_EQ(noErr, HIComboBoxRemoveItemAtIndex(combo, 0));
  // Index 2 was valid until the removal above left two items.
  EXPECT_EQ(paramErr, HIComboBoxRemoveItemAtIndex(combo, 2));
  EXPECT_EQ(list(), (std::vector<std::string>{"Bond", "Coated"}));
}

TEST_F(ComboBoxTest, AutoSortKeepsTheListInOrder) {
  // The second argument holds attributes to set and the third those to clear; the call further
  // down swaps them.
  ASSERT_EQ(noErr, HIComboBoxChangeAttributes(combo, kHIComboBoxAutoSortAttribute, 0));
  CFIndex at = -1;
  for (const char* t : {"b", "c", "a"}) {
    Str s(t);
    // The index reported is where the item landed: "b" gets 0, "c" gets 1 and "a" gets 0, not 2.
    HIComboBoxAppendTextItem(combo, s, &at);
  }
  EXPECT_EQ(at, 0);  // "a" went to the front
  EXPECT_EQ(list(), (std::vector<std::string>{"a", "b", "c"}));
  OptionBits attrs = 0;
  HIComboBoxChangeAttributes(combo, 0, kHIComboBoxAutoSortAttribute);
  HIComboBoxGetAttributes(combo, &attrs);
  EXPECT_FALSE(attrs & kHIComboBoxAutoSortAttribute);
}

TEST_F(ComboBoxTest, TheListAsControlDataRefusesNonStrings) {
  Str a("x");
  const void* good[] = {static_cast<CFStringRef>(a)};
  CFArrayRef arr = CFArrayCreate(nullptr, good, 1, &kCFTypeArrayCallBacks);
  ASSERT_EQ(noErr, SetControlData(combo, 0, kHIComboBoxListTag, sizeof arr, &arr));
  // The list is read after this release, so the box must not rely on the caller's reference.
  CFRelease(arr);
  EXPECT_EQ(list(), (std::vector<std::string>{"x"}));
  int n = 3;
  CFNumberRef num = CFNumberCreate(nullptr, kCFNumberIntType, &n);
  // The string comes first and the number second, so a check of the first element alone would let
  // this array through.
  const void* bad[] = {static_cast<CFStringRef>(a), num};
  arr = CFArrayCreate(nullptr, bad, 2, &kCFTypeArrayCallBacks);
  EXPECT_EQ(paramErr, SetControlData(combo, 0, kHIComboBoxListTag, sizeof arr, &arr));
  CFRelease(arr);
  CFRelease(num);
  EXPECT_EQ(list(), (std::vector<std::string>{"x"}));  // unchanged
  EXPECT_EQ(errDataSizeMismatch, SetControlData(combo, 0, kHIComboBoxListTag, 1, &arr));
}

TEST_F(ComboBoxTest, EditPartTextAndTypingWithItsKeyFilter) {
  EXPECT_EQ(editText(), "start");
  Str t("Job 1");
  CFStringRef ref = t;
  // The edit text belongs to its own part, while the list is reached through part 0.
  ASSERT_EQ(noErr, SetControlData(combo, kHIComboBoxEditTextPart, kControlEditTextCFStringTag, sizeof ref, &ref));
  EXPECT_EQ(editText(), "Job 1");
  ASSERT_EQ(noErr, ui::automation::typeText(combo, CFSTR("2")));
  EXPECT_EQ(editText(), "Job 12");
  // The lambda captures nothing, which lets it convert to the plain function pointer the tag
  // takes.
  ControlKeyFilterUPP noDigits = [](ControlRef, SInt16*, SInt16* charCode, EventModifiers*) -> ControlKeyFilterResult {
    return (*charCode >= '0' && *charCode <= '9') ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
  };
  ASSERT_EQ(noErr, SetControlData(combo, kHIComboBoxEditTextPart, kControlEditTextKeyFilterTag, sizeof noDigits, &noDigits));
  // The filter judges characters one at a time: "3" is blocked and "x" still gets in.
  ui::automation::typeText(combo, CFSTR("3x"));
  EXPECT_EQ(editText(), "Job 12x");
}

// What the handler leaves for the test: one index per event, and the box's text as it was during
// the latest event.
struct Seen {
  std::vector<CFIndex> indexes;
  std::string textAtEvent;
};

// Reads the text from the control while the event is being handled. If the text were set only
// afterwards, textAtEvent would hold the old "start".
OSStatus onItemSelected(EventHandlerCallRef, EventRef event, void* data) {
  auto* seen = static_cast<Seen*>(data);
  CFIndex index = -1;
  GetEventParameter(event, kEventParamComboBoxListSelectedItemIndex, typeCFIndex, nullptr, sizeof index, nullptr, &index);
  ControlRef combo = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof combo, nullptr, &combo);
  seen->indexes.push_back(index);
  seen->textAtEvent = uitest::adoptText(HIViewCopyText(combo));
  return noErr;
}

TEST_F(ComboBoxTest, PickingAnItemSetsTheTextThenSendsTheEvent) {
  for (const char* t : {"A4", "Letter"}) {
    Str s(t);
    HIComboBoxAppendTextItem(combo, s, nullptr);
  }
  Seen seen;
  EventTypeSpec spec{kEventClassHIComboBox, kEventComboBoxListItemSelected};
  ASSERT_EQ(noErr, InstallControlEventHandler(combo, onItemSelected, 1, &spec, &seen, nullptr));
  // Indexes count from 0, so 1 is "Letter".
  ASSERT_TRUE(ui::chooseComboItem(ui::asView(combo), 1));
  EXPECT_EQ(editText(), "Letter");
  EXPECT_EQ(seen.indexes, (std::vector<CFIndex>{1}));
  EXPECT_EQ(seen.textAtEvent, "Letter");
  // Two items end at index 1. Choosing 2 returns false and sends no event, so the count stays at
  // one.
  EXPECT_FALSE(ui::chooseComboItem(ui::asView(combo), 2));
  EXPECT_EQ(seen.indexes.size(), 1u);
}

TEST(ComboBoxRefs, OtherControlsAndBadArgumentsAreRefused) {
  HIRect frame = CGRectMake(0, 0, 10, 10);
  // A non-null filler that is never followed; finding null afterwards shows that the failed call
  // cleared it.
  HIViewRef out = reinterpret_cast<HIViewRef>(1);
  EXPECT_EQ(paramErr, HIComboBoxCreate(nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(out, nullptr);
  ControlRef pane = nullptr;
  Rect r = uitest::rect(0, 0, 10, 10);
  // A user pane stands for a control of another kind: appending gives paramErr and the item count
  // is 0. It has no window, so the test disposes of it itself.
  ASSERT_EQ(noErr, CreateUserPaneControl(nullptr, &r, 0, &pane));
  Str s("x");
  EXPECT_EQ(paramErr, HIComboBoxAppendTextItem(pane, s, nullptr));
  EXPECT_EQ(HIComboBoxGetItemCount(pane), 0u);
  DisposeControl(pane);
  (void)frame;
}

}  // namespace
