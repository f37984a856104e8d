// The shell tests' fixture: a temporary home, the shell tests' bundle (the
// product's resources with six recording panels), a print session for a PPD
// and a print dialog's window with its user pane and buttons, and helpers
// that drive the shell's entry points and send it events.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "shell/PDEShell.h"
#include "shell/recording/RecordingPanels.h"
#include "support/cf_test_support.h"

namespace shelltest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample printer's PPD with its manufacturer line replaced (or removed
// when manufacturerLine is empty), written to path.
inline void writePPDWithManufacturer(const fs::path& path, const std::string& manufacturerLine) {
  std::istringstream in(readFile(ORVEL_SAMPLE_PPD));
  std::ofstream out(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*Manufacturer:", 0) == 0) {
      if (!manufacturerLine.empty()) out << manufacturerLine << "\n";
      continue;
    }
    out << line << "\n";
  }
}

// The test bundle, made once for the process and kept (the shell finds it by
// the product's identifier).
inline CFBundleRef testBundle() {
  static CFBundleRef bundle = testsupport::createBundle(ORVEL_SHELL_TEST_BUNDLE);
  return bundle;
}

inline recording::State* panels() {
  auto getter = reinterpret_cast<recording::StateGetter>(
      CFBundleGetFunctionPointerForName(testBundle(), CFSTR("RecordingPanelsState")));
  return getter ? getter() : nullptr;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shell-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, pattern, 1);
    ASSERT_NE(testBundle(), nullptr);
    state_ = panels();
    ASSERT_NE(state_, nullptr);
    state_->clear();
    lastTabIndex = 0;
    gCurrentPanel = 0;
  }

  void TearDown() override {
    if (context_) Terminate(context_, noErr);
    if (window_) DisposeWindow(window_);
    if (session_) PMRelease(session_);
    fs::remove_all(dir_);
  }

  // A session for the printer of the PPD (NULL: none) at the device URI.
  void makeSession(const char* ppd = ORVEL_SAMPLE_PPD, const char* uri = "lpd://127.0.0.1/orvel") {
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Test Printer"), ppd, uri, &session_), noErr);
  }

  // The print dialog's window: the user pane, Cancel and Print.
  void makeDialog() {
    Rect content{60, 60, 60 + 491 + 80, 60 + 540 + 40};
    ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &window_), noErr);
    Rect paneBounds{20, 20, 20 + 491, 20 + 540};
    ASSERT_EQ(CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane_), noErr);
    Rect cancelBounds{541, 370, 561, 460}, printBounds{541, 470, 561, 560};
    ASSERT_EQ(CreatePushButtonControl(window_, &cancelBounds, CFSTR("Cancel"), &cancel_), noErr);
    ASSERT_EQ(CreatePushButtonControl(window_, &printBounds, CFSTR("Print"), &print_), noErr);
    SetControlCommandID(cancel_, kHICommandCancel);
    SetControlCommandID(print_, kHICommandOK);
    SetWindowDefaultButton(window_, print_);
    SetWindowCancelButton(window_, cancel_);
  }

  OSStatus prologue() {
    OSType creator = 0;
    CFStringRef kind = nullptr;
    UInt32 maxH = 0, maxV = 0;
    return Prologue(&context_, &creator, &kind, &title_, &maxH, &maxV);
  }
  OSStatus initialize() {
    PMPDEFlags flags = kPMPDENoFlags;
    return Initialize(context_, &flags, nullptr, pane_, session_);
  }
  // Prologue, Initialize and Open on the sample printer.
  void openPane() {
    makeSession();
    makeDialog();
    ASSERT_EQ(prologue(), noErr);
    ASSERT_EQ(initialize(), noErr);
    ASSERT_EQ(Open(context_), noErr);
  }
  OSStatus terminate(OSStatus status = noErr) {
    OSStatus result = Terminate(context_, status);
    context_ = nullptr;
    return result;
  }

  PDEShellContext* shell() const { return reinterpret_cast<PDEShellContext*>(context_); }

  ControlRef control(OSType signature, SInt32 id) const {
    ControlID controlID{signature, id};
    ControlRef found = nullptr;
    return GetControlByID(window_, &controlID, &found) == noErr ? found : nullptr;
  }

  // A control hit as the toolkit sends it after a click.
  static OSStatus hit(ControlRef control) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(control));
    ReleaseEvent(event);
    return status;
  }
  // A command sent to the target (a control's, a window's).
  static OSStatus commandTo(EventTargetRef target, UInt32 commandID) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
    HICommand hiCommand{};
    hiCommand.commandID = commandID;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
    OSStatus status = SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    return status;
  }
  // A command sent to the print dialog's window.
  OSStatus command(UInt32 commandID) const { return commandTo(GetWindowEventTarget(window_), commandID); }
  // An event of the class and kind without parameters, sent to the window.
  OSStatus plainEvent(UInt32 eventClass, UInt32 kind) const {
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
    OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window_));
    ReleaseEvent(event);
    return status;
  }

  // The log entries since the last clear, and clearing it.
  std::vector<std::string> takeLog() {
    std::vector<std::string> log = state_->log;
    state_->log.clear();
    return log;
  }

  fs::path dir_;
  recording::State* state_ = nullptr;
  PMPrintSession session_ = nullptr;
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr, cancel_ = nullptr, print_ = nullptr;
  PMPDEContext context_ = nullptr;
  CFStringRef title_ = nullptr;
};

}  // namespace shelltest
