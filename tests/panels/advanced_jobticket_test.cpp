// The Advanced panel inside the product's pane on the sample printer: the
// job-ticket export and import started from its buttons with their file
// dialogs answered, and the forced paper size beside the Paper/Output
// panel's job stock whichever of the two is on screen.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "jotic/JoticTestSupport.h"
#include "paperoutput/PaperOutputContext.h"
#include "panels/AdvancedContext.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "shell/PDEShell.h"
#include "shell/TempFolders.h"
#include "services/TicketAccess.h"
#include "support/NumberDictionary.h"
#include "support/PanelWindow.h"

namespace {

namespace fs = std::filesystem;
using shelltest::Owned;

const robot::Target kPanelPopup{'Vshl', kShellPanelPopupID};
// The panels by their titles in the shell's popup (the Booklet/Watermark
// panel may or may not stand between them).
const char* const kPaperOutputPanel = "Paper/Output";
const char* const kAdvancedPanel = "Advanced";

robot::Target vpde(SInt32 id) { return robot::Target('VPDE', id); }

// The product's pane as a print dialog loads it: the bundle's factory and
// its extension interface, so that the shell, the panels and the job-ticket
// code are the bundle's own (and share its process-wide state).
class AdvancedInThePaneTest : public producttest::PanelWindowTest {
 protected:
  void TearDown() override {
    if (context_) pde().Terminate(context_, noErr);
    context_ = nullptr;
    if (interface_) {
      PMPlugInHeaderInterface* header = reinterpret_cast<PMPlugInHeaderInterface*>(interface_);
      pde().plugInHeader.Release(&header);
    }
    PanelWindowTest::TearDown();
  }
  const PlugInIntfVTable& pde() const { return *interface_->vtable; }
  void load() {
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(ORVEL_BUNDLE_DIR),
                                                                 std::strlen(ORVEL_BUNDLE_DIR), true));
    CFPlugInRef plugIn = CFPlugInCreate(nullptr, url);
    ASSERT_NE(plugIn, nullptr);
    Owned<CFUUIDRef> type(CFUUIDCreateFromString(nullptr, CFSTR(kAppPrintDialogTypeIDStr)));
    Owned<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, plugIn));
    ASSERT_TRUE(factories && CFArrayGetCount(factories) > 0);
    auto** instance = static_cast<IUnknownVTbl**>(
        CFPlugInInstanceCreate(nullptr, static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, 0)), type));
    ASSERT_NE(instance, nullptr);
    Owned<CFUUIDRef> intf(CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr)));
    void* answer = nullptr;
    ASSERT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(intf), &answer), S_OK);
    (*instance)->Release(instance);
    interface_ = static_cast<PlugInIntf*>(answer);
    ASSERT_NE(interface_, nullptr);
  }
  // Prologue, Initialize and Open of the product's pane, on a ticket whose
  // job stock is A4 paper of type 13.
  void openPane() {
    load();
    Owned<CFMutableDictionaryRef> stock(testsupport::numberDictionary({{"Size", 4}, {"Type", 13}}));
    ASSERT_EQ(PMTicketSetCFDictionary(ticket_, CFSTR("test"), kJobLevelStockKey, stock, false), noErr);
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 h = 0, v = 0;
    ASSERT_EQ(pde().Prologue(&context_, &creator, &kind, &title, &h, &v), noErr);
    PMPDEFlags flags = kPMPDENoFlags;
    ASSERT_EQ(pde().Initialize(context_, &flags, nullptr, pane_, session_), noErr);
    ASSERT_EQ(pde().Open(context_), noErr);
  }
  OSStatus sync(Boolean direction) { return pde().Sync(context_, session_, direction); }
  bool play(robot::Steps steps) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    return bot.perform(window_, steps);
  }
  SInt32 number(CFStringRef key) const {
    SInt32 value = -12345;
    PMTicketGetSInt32(ticket_, kPMTopLevel, kPMTopLevel, key, &value);
    return value;
  }
  SInt32 inDictionary(CFStringRef key, const char* name) const {
    CFDictionaryRef dict = nullptr;
    if (PMTicketGetCFDictionary(ticket_, kPMTopLevel, kPMTopLevel, key, &dict) != noErr) return -12345;
    return testsupport::numberIn(dict, name);
  }

  PMPDEContext context_ = nullptr;
  PlugInIntf* interface_ = nullptr;
};

TEST_F(AdvancedInThePaneTest, TheButtonsExportAndImportTheJobTicket) {
  openPane();
  const fs::path folder = dir_.path() / "tickets";
  fs::create_directories(folder);
  const std::string file = (folder / "Rotated.jotic").string();
  // The rotation turned on, then exported through the put-file dialog.
  ASSERT_TRUE(play(robot::Steps()
                       .choose(kPanelPopup, kAdvancedPanel)
                       .choose(vpde(kRotatePopupID), "On")
                       .saveAs(file)
                       .click(vpde(kExportButtonID))));
  const std::string text = shelltest::readFile(file).value_or("");
  EXPECT_EQ(jotictest::validate(text), "") << text;
  EXPECT_NE(text.find("<page-rotation syntax=\"keyword\">rotate-180</page-rotation>"), std::string::npos) << text;

  // The rotation turned off again; importing the file brings it back, and
  // the panel shows it.
  ASSERT_TRUE(play(robot::Steps()
                       .choose(vpde(kRotatePopupID), "Off")
                       .chooseFile({file})
                       .click(vpde(kImportButtonID))
                       .expectSelected(vpde(kRotatePopupID), "On")));
  EXPECT_EQ(number(kAdvancedRotateImage180Key), kRotateOn);

  // A cancelled put-file dialog writes nothing.
  fs::remove(file);
  ASSERT_TRUE(play(robot::Steps().cancelFileDialog().click(vpde(kExportButtonID))));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(AdvancedInThePaneTest, TheForcedSizeHoldsWhicheverPanelIsOnScreen) {
  openPane();
  // Forced A3 on the Advanced panel, then back on the Paper/Output panel,
  // which the shell synchronises last.
  ASSERT_TRUE(play(robot::Steps()
                       .choose(kPanelPopup, kAdvancedPanel)
                       .choose(vpde(kForceSizePopupID), 8)
                       .choose(kPanelPopup, kPaperOutputPanel)));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(inDictionary(kJobLevelStockKey, "Size"), 5);
  EXPECT_EQ(inDictionary(kJobLevelStockKey, "Type"), 13);
  EXPECT_EQ(inDictionary(kJobLevelStockOwnSizeKey, "Size"), 4);
  // Read back and written again, the Paper/Output panel still holds the
  // job's own A4.
  ASSERT_EQ(sync(1), noErr);
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(inDictionary(kJobLevelStockKey, "Size"), 5);
  EXPECT_EQ(inDictionary(kJobLevelStockOwnSizeKey, "Size"), 4);

  // Off, with the Advanced panel on screen: the job's A4 again.
  ASSERT_TRUE(play(robot::Steps().choose(kPanelPopup, kAdvancedPanel).choose(vpde(kForceSizePopupID), "Off")));
  ASSERT_EQ(sync(0), noErr);
  EXPECT_EQ(inDictionary(kJobLevelStockKey, "Size"), 4);
  EXPECT_EQ(inDictionary(kJobLevelStockOwnSizeKey, "Size"), -12345);
}

}  // namespace
