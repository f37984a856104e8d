// Summary text views: a user pane turned into a text view, its tags, and
// the read-only state that refuses typing while the program can still set
// the text after clearing it.
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"

namespace {

using uitest::adoptText;
using uitest::rect;
using uitest::Str;

class TextViewTest : public uitest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    view = pane(rect(10, 10, 110, 310));
    ASSERT_EQ(noErr, YASTControlAttachToExistingControl(view));
  }
  OSStatus setFlag(ResType tag, Boolean on) { return SetControlData(view, 0, tag, sizeof on, &on); }
  OSStatus setText(const char* utf8) {
    Str s(utf8);
    CFStringRef ref = s;
    return SetControlData(view, 0, kYASTControlTextAsCFStringTag, sizeof ref, &ref);
  }
  std::string text() {
    CFStringRef s = nullptr;
    EXPECT_EQ(noErr, GetControlData(view, 0, kYASTControlTextAsCFStringTag, sizeof s, &s, nullptr));
    return adoptText(s);
  }
  ControlRef view = nullptr;
};

TEST_F(TextViewTest, ProductSetUpSequence) {
  // The summary views are set up as: no focus ring, a font size, no caret,
  // then the text with read-only cleared around it.
  EXPECT_EQ(noErr, setFlag(kYASTControlDrawFocusRingTag, false));
  Fixed size = 10 << 16;
  EXPECT_EQ(noErr, SetControlData(view, 0, kYASTControlFontSizeTag, sizeof size, &size));
  EXPECT_EQ(noErr, setFlag(kYASTControlDrawCaretTag, false));
  EXPECT_EQ(noErr, setFlag(kYASTControlReadOnlyTag, false));
  EXPECT_EQ(noErr, setText("Front cover\nInsert before page 1"));
  EXPECT_EQ(noErr, setFlag(kYASTControlReadOnlyTag, true));
  EXPECT_EQ(text(), "Front cover\nInsert before page 1");
  Fixed back = 0;
  ASSERT_EQ(noErr, GetControlData(view, 0, kYASTControlFontSizeTag, sizeof back, &back, nullptr));
  EXPECT_EQ(back, size);
  EXPECT_EQ(adoptText(HIViewCopyText(view)), "Front cover\nInsert before page 1");
}

TEST_F(TextViewTest, ReadOnlyRefusesTypingAndTheProgramUntilCleared) {
  ASSERT_EQ(noErr, setText("abc"));
  ASSERT_EQ(noErr, ui::automation::typeText(view, CFSTR("d")));
  EXPECT_EQ(text(), "abcd");  // editable until read-only is set
  ASSERT_EQ(noErr, setFlag(kYASTControlReadOnlyTag, true));
  ui::automation::typeText(view, CFSTR("e"));
  ui::automation::pressKey(window, kBackspaceCharCode);
  EXPECT_EQ(text(), "abcd");
  EXPECT_NE(noErr, setText("changed"));
  EXPECT_EQ(text(), "abcd");
  ASSERT_EQ(noErr, setFlag(kYASTControlReadOnlyTag, false));
  EXPECT_EQ(noErr, setText("changed"));
  EXPECT_EQ(text(), "changed");
}

TEST_F(TextViewTest, MalformedDataIsRefused) {
  EXPECT_EQ(errDataSizeMismatch, SetControlData(view, 0, kYASTControlReadOnlyTag, 4, "abc"));
  CFStringRef none = nullptr;
  EXPECT_EQ(paramErr, SetControlData(view, 0, kYASTControlTextAsCFStringTag, sizeof none, &none));
  EXPECT_EQ(errDataSizeMismatch, SetControlData(view, 0, kYASTControlTextAsCFStringTag, 1, &none));
}

TEST_F(TextViewTest, OnlyUserPanesCanBeAttached) {
  EXPECT_EQ(noErr, YASTControlAttachToExistingControl(view));  // again: unchanged
  EXPECT_EQ(paramErr, YASTControlAttachToExistingControl(pushButton("OK")));
  EXPECT_EQ(paramErr, YASTControlAttachToExistingControl(nullptr));
  ControlRef plain = pane(rect(0, 0, 10, 10));
  Boolean b = true;
  EXPECT_EQ(errDataNotSupported, SetControlData(plain, 0, kYASTControlReadOnlyTag, sizeof b, &b));
}

}  // namespace
