// Shared helpers of the toolkit core's tests: owned CF strings, a window
// fixture and a handler that records what it sees.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"

namespace uitest {

// An owned CFString made from UTF-8.
class Str {
 public:
  explicit Str(const char* utf8) : s_(cf::createStringFromUTF8(utf8)) {}
  explicit Str(CFStringRef adopted) : s_(adopted) {}
  ~Str() {
    if (s_) CFRelease(s_);
  }
  Str(const Str&) = delete;
  Str& operator=(const Str&) = delete;
  operator CFStringRef() const { return s_; }
  std::string utf8() const { return s_ ? cf::stringToUTF8(s_) : std::string("(null)"); }

 private:
  CFStringRef s_;
};

inline std::string utf8(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string("(null)"); }

// Takes a Copy result and gives its UTF-8 text, releasing it.
inline std::string adoptText(CFStringRef s) {
  std::string out = utf8(s);
  if (s) CFRelease(s);
  return out;
}

inline Rect rect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) { return Rect{top, left, bottom, right}; }

// A window for the test, disposed afterwards.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect bounds = rect(100, 100, 500, 600);
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window));
  }
  void TearDown() override {
    if (IsValidWindowPtr(window)) DisposeWindow(window);
  }

  ControlRef pushButton(const char* title, Rect bounds = rect(10, 10, 30, 90), ControlRef parent = nullptr) {
    ControlRef c = nullptr;
    Str t(title);
    EXPECT_EQ(noErr, CreatePushButtonControl(window, &bounds, t, &c));
    if (parent) {
      EXPECT_EQ(noErr, EmbedControl(c, parent));
    }
    return c;
  }
  ControlRef pane(Rect bounds, ControlRef parent = nullptr, UInt32 features = kControlSupportsEmbedding) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreateUserPaneControl(window, &bounds, features, &c));
    if (parent) {
      EXPECT_EQ(noErr, EmbedControl(c, parent));
    }
    return c;
  }
  ControlRef editField(const char* text = "", Rect bounds = rect(40, 10, 60, 200)) {
    ControlRef c = nullptr;
    Str t(text);
    EXPECT_EQ(noErr, CreateEditUnicodeTextControl(window, &bounds, t, false, nullptr, &c));
    return c;
  }

  WindowRef window = nullptr;
};

// Appends its label to a shared log and answers a fixed result.
struct Recorder {
  std::string label;
  std::vector<std::string>* log;
  OSStatus result = eventNotHandledErr;

  static OSStatus handle(EventHandlerCallRef, EventRef, void* userData) {
    auto* r = static_cast<Recorder*>(userData);
    r->log->push_back(r->label);
    return r->result;
  }
};

inline EventTypeSpec spec(UInt32 cls, UInt32 kind) { return EventTypeSpec{cls, kind}; }

// Sends a fresh event of the class and kind to the target.
inline OSStatus sendNew(EventTargetRef target, UInt32 cls, UInt32 kind) {
  EventRef e = nullptr;
  CreateEvent(nullptr, cls, kind, 0, kEventAttributeNone, &e);
  OSStatus st = SendEventToEventTarget(e, target);
  ReleaseEvent(e);
  return st;
}

// The text of an edit field.
inline std::string fieldText(ControlRef field) {
  CFStringRef s = nullptr;
  if (GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof s, &s, nullptr) != noErr)
    return "(no text)";
  return adoptText(s);
}

}  // namespace uitest
