// Small dialogs built in code through the toolkit's public calls, for the
// robot's tests: a text field, a popup, a static text, OK, Cancel and a few
// buttons whose commands the test gives meaning to. The window's command
// handler quits the modal loop on 'ok  ' and 'not!' and records what it saw
// then, as a product dialog does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"

namespace robottest {

constexpr OSType kSig = 'VPDE';
constexpr ControlID kFieldID{kSig, 1};
constexpr ControlID kOkID{kSig, 2};
constexpr ControlID kPopupID{kSig, 3};
constexpr ControlID kLabelID{kSig, 4};
constexpr ControlID kCancelID{kSig, 5};
constexpr ControlID kMoreID{kSig, 6};
constexpr ControlID kDeleteID{kSig, 7};

constexpr UInt32 kCmdMore = 'more';
constexpr UInt32 kCmdDelete = 'dele';

inline cf::Ref<const __CFString> str(const std::string& s) {
  return cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(s));
}

// The field's text as a product handler reads it ('cfst' data).
inline std::string fieldText(ControlRef field) {
  CFStringRef text = nullptr;
  if (GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr ||
      !text)
    return "<unreadable>";
  std::string s = cf::stringToUTF8(text);
  CFRelease(text);
  return s;
}

inline void setStaticText(ControlRef label, const std::string& text) {
  cf::Ref<const __CFString> s = str(text);
  CFStringRef ref = s.get();
  SetControlData(label, kControlEntireControl, kControlStaticTextCFStringTag, sizeof ref, &ref);
}

inline MenuRef popupMenu(ControlRef popup) {
  MenuRef menu = nullptr;
  GetControlData(popup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr);
  return menu;
}

class Dialog {
 public:
  // nibName may be empty: the window then has only its title.
  Dialog(const std::string& nibName, const std::string& title, const std::string& fieldText = "") {
    Rect bounds{100, 100, 300, 460};
    EXPECT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &bounds, &window), noErr);
    SetWindowTitleWithCFString(window, str(title).get());
    if (!nibName.empty()) ui::automation::setWindowNibName(window, str(nibName).get());

    Rect r{10, 10, 32, 200};
    CreateEditUnicodeTextControl(window, &r, str(fieldText).get(), false, nullptr, &field);
    SetControlID(field, &kFieldID);

    r = Rect{40, 10, 60, 200};
    CreatePopupButtonControl(window, &r, CFSTR("Size:"), 0, false, 0, teFlushDefault, normal, &popup);
    SetControlID(popup, &kPopupID);
    for (const char* item : {"A4", "Letter", "Legal"})
      AppendMenuItemTextWithCFString(popupMenu(popup), str(item).get(), 0, 0, nullptr);
    SetControl32BitMaximum(popup, 3);
    SetControl32BitValue(popup, 1);

    r = Rect{70, 10, 90, 200};
    CreateStaticTextControl(window, &r, CFSTR("Ready"), nullptr, &label);
    SetControlID(label, &kLabelID);

    ok = button(Rect{160, 260, 180, 340}, "OK", kOkID, kHICommandOK);
    cancel = button(Rect{160, 170, 180, 250}, "Cancel", kCancelID, kHICommandCancel);
    more = button(Rect{130, 10, 150, 100}, "More...", kMoreID, kCmdMore);
    del = button(Rect{130, 110, 150, 200}, "Delete", kDeleteID, kCmdDelete);
    SetWindowDefaultButton(window, ok);
    SetWindowCancelButton(window, cancel);

    EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(window, &Dialog::handle, 1, &spec, this, nullptr);
  }
  ~Dialog() {
    if (IsValidWindowPtr(window)) DisposeWindow(window);
  }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  OSStatus run() {
    ShowWindow(window);
    OSStatus st = RunAppModalLoopForWindow(window);
    HideWindow(window);
    return st;
  }

  // Commands other than 'ok  ' and 'not!'.
  std::map<UInt32, std::function<void()>> commands;

  WindowRef window = nullptr;
  ControlRef field = nullptr, popup = nullptr, label = nullptr;
  ControlRef ok = nullptr, cancel = nullptr, more = nullptr, del = nullptr;

  // What the handler saw when the dialog ended.
  UInt32 endedWith = 0;
  std::string text;
  SInt32 popupValue = 0;
  std::vector<UInt32> handled;

 private:
  ControlRef button(Rect r, const char* title, ControlID id, UInt32 command) {
    ControlRef b = nullptr;
    CreatePushButtonControl(window, &r, str(title).get(), &b);
    SetControlID(b, &id);
    SetControlCommandID(b, command);
    return b;
  }

  static OSStatus handle(EventHandlerCallRef, EventRef event, void* data) {
    Dialog* d = static_cast<Dialog*>(data);
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    if (command.commandID == kHICommandOK || command.commandID == kHICommandCancel) {
      d->handled.push_back(command.commandID);
      d->endedWith = command.commandID;
      d->text = fieldText(d->field);
      d->popupValue = GetControl32BitValue(d->popup);
      QuitAppModalLoopForWindow(d->window);
      return noErr;
    }
    auto it = d->commands.find(command.commandID);
    if (it == d->commands.end()) return eventNotHandledErr;
    d->handled.push_back(command.commandID);
    it->second();
    return noErr;
  }
};

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder, so that
// nothing a test runs can touch the real ones.
class RobotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/robot-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string dir;
};

}  // namespace robottest
