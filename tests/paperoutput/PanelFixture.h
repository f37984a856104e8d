// The Paper/Output panel's controls under test: a temporary home, the
// product's bundle as the build assembles it, a print session for a PPD
// (the current session, with the PPD's installed options loaded), the
// print dialog's window with the panel's pane, the artwork cache, and the
// panel's context through Prologue, Initialize and Open.
#pragma once

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paperoutput/FinishingMenu.h"
#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/PaperOutputDialogs.h"
#include "paperoutput/PaperOutputPanel.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"
#include "services/ImageImportManager.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "support/cf_test_support.h"

namespace potest {

namespace fs = std::filesystem;

using testsupport::utf8;

// A finisher configuration's PPD among the fixtures.
inline std::string fixturePPD(const char* name) { return std::string(ORVEL_TEST_FIXTURES) + "/" + name; }

// The product's bundle, made once and kept; the panel finds it by its
// identifier.
inline CFBundleRef productBundle() {
  static CFBundleRef bundle = testsupport::createBundle(ORVEL_BUNDLE_DIR);
  return bundle;
}

// A byte copy of the context, to see that nothing changed.
struct Snapshot {
  explicit Snapshot(const _PaperOutputContext* c) { std::memcpy(bytes, c, sizeof bytes); }
  bool same(const _PaperOutputContext* c) const { return std::memcmp(bytes, c, sizeof bytes) == 0; }
  unsigned char bytes[sizeof(_PaperOutputContext)];
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/paperoutput-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, pattern, 1);
    ASSERT_NE(productBundle(), nullptr);
    savedDialogs_ = gPaperOutputDialogs;
  }

  void TearDown() override {
    gPaperOutputDialogs = savedDialogs_;
    if (context_) PaperOutputTerminate(reinterpret_cast<PMPDEContext>(context_), noErr);
    artwork_.reset();
    if (window_) DisposeWindow(window_);
    UnloadInstallableOptions();
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    if (session_) PMRelease(session_);
    fs::remove_all(dir_);
  }

  // The printer of the PPD as the current session, its installed options
  // read through the feature table (the product's by default).
  void usePrinter(const std::string& ppd, const _InstalledFeatureMap* features = InstalledFeatures) {
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Test Printer"), ppd.c_str(), "lpd://127.0.0.1/orvel", &session_),
              noErr);
    gCurrentPrintSession = session_;
    ASSERT_NE(PPDGetCurrent(), nullptr) << ppd;
    LoadInstallableOptions(PPDGetCurrent(), features);
  }

  // The print dialog's window with the panel's pane, the size of the
  // shell's panel area.
  void makeWindow() {
    Rect content{60, 60, 60 + 431 + 20, 60 + 512 + 20};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute | kWindowCompositingAttribute,
                              &content, &window_),
              noErr);
    Rect paneBounds{10, 10, 10 + 431, 10 + 512};
    ASSERT_EQ(CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane_), noErr);
    FSRef resources{};
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(productBundle());
    ASSERT_TRUE(CFURLGetFSRef(url, &resources));
    CFRelease(url);
    artwork_ = std::make_unique<ImageImportManager>(resources);
  }

  // Prologue and Initialize on the current session.
  void makeContext() {
    PMPDEContext made = nullptr;
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 0, maxV = 0;
    // The title stays the context's (the host copies it).
    ASSERT_EQ(PaperOutputPrologue(&made, &creator, &kind, &title, &maxH, &maxV), noErr);
    context_ = reinterpret_cast<_PaperOutputContext*>(made);
    PMPDEFlags flags = kPMPDENoFlags;
    ASSERT_EQ(PaperOutputInitialize(made, &flags, nullptr, pane_, session_), noErr);
  }

  OSStatus open() { return PaperOutputOpen(reinterpret_cast<PMPDEContext>(context_)); }

  // Registers the bundle's help book, for dialogs that open its pages.
  static void registerHelpBook() {
    FSRef bundleRef{};
    std::strncpy(bundleRef.path, ORVEL_BUNDLE_DIR, sizeof bundleRef.path - 1);
    AHRegisterHelpBook(&bundleRef);
  }

  // The whole set-up on a printer: session, window, context, Open.
  void openPanel(const std::string& ppd = ORVEL_SAMPLE_PPD) {
    usePrinter(ppd);
    makeWindow();
    makeContext();
    ASSERT_EQ(open(), noErr);
  }

  ControlRef control(SInt32 id) const {
    ControlRef found = nullptr;
    return HIViewFindByID(pane_, HIViewID{kPaperOutputSignature, id}, &found) == noErr ? found : nullptr;
  }

  MenuRef finishingMenu() const { return GetFinishingMenu(context_); }

  // The menu of a popup button.
  static MenuRef popupMenu(ControlRef popup) {
    MenuRef menu = nullptr;
    GetControlData(popup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr);
    return menu;
  }

  // The texts of the menu's items, separators as "-".
  static std::vector<std::string> itemTexts(MenuRef menu) {
    std::vector<std::string> texts;
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
      MenuItemAttributes attributes = 0;
      GetMenuItemAttributes(menu, i, &attributes);
      if (attributes & kMenuItemAttrSeparator) {
        texts.push_back("-");
        continue;
      }
      CFStringRef text = nullptr;
      CopyMenuItemTextAsCFString(menu, i, &text);
      texts.push_back(utf8(text));
      if (text) CFRelease(text);
    }
    return texts;
  }

  // The index of the finishing menu's first item with the command, or 0.
  MenuItemIndex finishingItem(UInt32 command) const {
    MenuRef menu = finishingMenu();
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
      MenuCommand c = 0;
      GetMenuItemCommandID(menu, i, &c);
      if (c == command) return i;
    }
    return 0;
  }

  // The finishing menu's commands whose items are checked.
  std::vector<std::string> checkedCommands() const {
    std::vector<std::string> checked;
    MenuRef menu = finishingMenu();
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
      CharParameter mark = 0;
      GetItemMark(menu, i, &mark);
      if (mark != checkMark) continue;
      MenuCommand c = 0;
      GetMenuItemCommandID(menu, i, &c);
      checked.push_back(fourCC(c));
    }
    return checked;
  }

  static std::string fourCC(UInt32 code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
  }

  // The text of a summary view.
  static std::string viewText(ControlRef view) {
    CFStringRef text = nullptr;
    if (!view || GetControlData(view, kControlEntireControl, kYASTControlTextAsCFStringTag, sizeof text, &text,
                                nullptr) != noErr)
      return "(none)";
    std::string result = utf8(text);
    if (text) CFRelease(text);
    return result;
  }

  // A command as a menu sends it, to the pane.
  OSStatus sendCommand(UInt32 commandID) const {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
    HICommandExtended command{};
    command.commandID = commandID;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(pane_));
    ReleaseEvent(event);
    return status;
  }

  fs::path dir_;
  PaperOutputDialogs savedDialogs_{};
  PMPrintSession session_ = nullptr;
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr;
  std::unique_ptr<ImageImportManager> artwork_;
  _PaperOutputContext* context_ = nullptr;
};

}  // namespace potest
