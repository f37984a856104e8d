// The Booklet/Watermark panel in a print dialog's window on the sample
// printer's session (the current session, so the PPD is read by libcups),
// with temporary home and machine-wide folders: the watermark library
// starts missing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "panels/BookletWatermarkContext.h"
#include "panels/BookletWatermarkDialogs.h"
#include "panels/BookletWatermarkPanel.h"
#include "panels/watermark/WatermarkLibrary.h"
#include "paperoutput/PaperOutputContext.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "services/PPDAccess.h"
#include "shell/PDEShell.h"
#include "services/TicketAccess.h"
#include "support/NumberDictionary.h"
#include "support/PanelWindow.h"

namespace bwtest {

using shelltest::Owned;

const robot::Target kBookletPopup{'VPDE', kBWBookletPopupID};
const robot::Target kBordersPopup{'VPDE', kBWBordersPopupID};
const robot::Target kWatermarkPopup{'VPDE', kBWWatermarkPopupID};
const robot::Target kFormsPopup{'VPDE', kBWFormsPopupID};

class BookletWatermarkTest : public producttest::PanelWindowTest {
 public:
  void SetUp() override {
    PanelWindowTest::SetUp();
    gCurrentPrintSession = session_;
    // The dialog table is global and tests replace entries in it, so the copy taken here is what
    // TearDown puts back for the next test.
    savedDialogs_ = gBookletWatermarkDialogs;
  }
  void TearDown() override {
    // The panel ends first, while its session, its ticket and the open PPD still exist. A test
    // that has already called Terminate itself must set context_ to null, or the panel would be
    // ended twice here.
    if (context_) BookletWatermarkTerminate(context_, noErr);
    context_ = nullptr;
    gBookletWatermarkDialogs = savedDialogs_;
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    PanelWindowTest::TearDown();
  }

  // Prologue and Initialize (which reads the ticket); Open when asked.
  void start(bool open = true) {
    // With open false the panel has read the ticket but was never opened, a state in which it
    // writes fewer keys. Values meant to be read at start must be in the ticket before this call.
    startPanel(BookletWatermarkPrologue, BookletWatermarkInitialize, BookletWatermarkOpen, "Booklet/Watermark", open, &context_);
  }
  // Null until start() has filled context_, so fields can be set only after it.
  _BookletWatermarkContext* panel() const { return reinterpret_cast<_BookletWatermarkContext*>(context_); }
  // Direction 0 writes the panel's state into the ticket and 1 reads the ticket into the panel.
  OSStatus sync(Boolean direction) { return BookletWatermarkSync(context_, session_, direction); }
  bool play(robot::Steps steps, robot::Robot* bot = nullptr) {
    // A caller passes its own robot when a step opens a dialog or alert, because the answers have
    // to be queued on the same robot that performs the steps.
    if (bot) return bot->perform(window_, steps);
    robot::Robot own(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    return own.perform(window_, steps);
  }

  // ---- The ticket ----
  void setNumber(CFStringRef key, SInt32 value) {
    // The last argument leaves the entry unlocked, so the panel can write over it later.
    ASSERT_EQ(PMTicketSetSInt32(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  void setFlag(CFStringRef key, bool on) {
    ASSERT_EQ(PMTicketSetCFBoolean(ticket_, CFSTR("test"), key, on ? kCFBooleanTrue : kCFBooleanFalse, false), noErr);
  }
  void setString(CFStringRef key, const char* text) {
    Owned<CFStringRef> s(shelltest::str(text));
    ASSERT_EQ(PMTicketSetCFString(ticket_, CFSTR("test"), key, s, false), noErr);
  }
  void setDictionary(CFStringRef key, CFDictionaryRef value) {
    ASSERT_EQ(PMTicketSetCFDictionary(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  void setArray(CFStringRef key, CFArrayRef value) {
    ASSERT_EQ(PMTicketSetCFArray(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  bool hasKey(CFStringRef key) const {
    CFTypeRef item = nullptr;
    return PMTicketGetItem(ticket_, kPMTopLevel, kPMTopLevel, key, &item) == noErr && item;
  }
  SInt32 number(CFStringRef key) const {
    // The odd start value makes a failed read recognisable in the comparison that follows, besides
    // the failure recorded here.
    SInt32 value = -12345;
    EXPECT_EQ(PMTicketGetSInt32(ticket_, kPMTopLevel, kPMTopLevel, key, &value), noErr) << producttest::utf8(key);
    return value;
  }
  // 1 true, 0 false, -1 missing.
  int flag(CFStringRef key) const {
    CFBooleanRef value = nullptr;
    if (PMTicketGetCFBoolean(ticket_, kPMTopLevel, kPMTopLevel, key, &value) != noErr || !value) return -1;
    return CFBooleanGetValue(value) ? 1 : 0;
  }
  std::string string(CFStringRef key) const {
    CFStringRef value = nullptr;
    if (PMTicketGetCFString(ticket_, kPMTopLevel, kPMTopLevel, key, &value) != noErr || !value) return "<none>";
    return producttest::utf8(value);
  }
  CFDictionaryRef dictionary(CFStringRef key) const {
    CFDictionaryRef dict = nullptr;
    if (PMTicketGetCFDictionary(ticket_, kPMTopLevel, kPMTopLevel, key, &dict) != noErr) return nullptr;
    return dict;
  }
  SInt32 inDictionary(CFStringRef key, const char* name) const {
    return testsupport::numberIn(dictionary(key), name);
  }
  std::string stringIn(CFStringRef key, CFStringRef name) const {
    CFDictionaryRef dict = dictionary(key);
    CFTypeRef value = dict ? CFDictionaryGetValue(dict, name) : nullptr;
    if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return "<none>";
    return producttest::utf8(static_cast<CFStringRef>(value));
  }
  // The PPD's "Duplex" choice the ticket holds.
  std::string duplexChoice() const {
    // The status is not looked at: if no value is delivered, the result is the text "-12345",
    // which matches no expected choice.
    SInt32 value = -12345;
    PPDGetTicketValueForChoiceOrDefault(PPDGetCurrent(), ticket_, kDuplexMainKeyword, &value);
    return std::to_string(value);
  }

  // ---- The files ----
  std::filesystem::path library() const {
    return dir_.path() / "local/Application Support/Orvel/com.orvel.printing.watermarks.plist";
  }
  std::filesystem::path preferences() const { return dir_.path() / "config/Preferences"; }
  std::vector<std::string> storedList() const {
    std::vector<std::string> names;
    CFMutableArrayRef list = nullptr;
    // The marker keeps a library that can't be loaded apart from one that holds an empty list.
    if (!loadWatermarkList(kWatermarkLibraryFileName, nullptr, &list)) return {"<no list>"};
    for (CFIndex i = 0; i < CFArrayGetCount(list); ++i)
      names.push_back(producttest::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, i))));
    // The loaded list belongs to the caller, unlike the panel's global list in memoryList(), which
    // is only looked at.
    CFRelease(list);
    return names;
  }
  std::vector<std::string> memoryList() const {
    std::vector<std::string> names;
    for (CFIndex i = 0; listOfWatermarks && i < CFArrayGetCount(listOfWatermarks); ++i)
      names.push_back(producttest::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(listOfWatermarks, i))));
    return names;
  }
  bool stored(const std::string& name) const {
    // The record is thrown away; whether the name can be loaded is the whole answer.
    _WatermarkData record;
    Owned<CFStringRef> n(shelltest::str(name));
    return loadWatermarkData(kWatermarkLibraryFileName, n, &record);
  }

  // ---- The controls ----
  ControlRef control(SInt32 id) const {
    const ControlID controlID{kBookletWatermarkSignature, id};
    ControlRef found = nullptr;
    return GetControlByID(window_, &controlID, &found) == noErr ? found : nullptr;
  }
  MenuRef watermarkMenu() const { return robot::menuOf(control(kBWWatermarkPopupID)); }
  MenuRef optionsMenu() const {
    MenuRef menu = watermarkMenu(), options = nullptr;
    MenuItemIndex item = 0;
    // The item is found by its command, because its position moves as watermarks are added and
    // deleted above it.
    if (!menu || GetIndMenuItemWithCommandID(menu, kWatermarkCommandOptions, 1, nullptr, &item) != noErr) return nullptr;
    GetMenuItemHierarchicalMenu(menu, item, &options);
    return options;
  }

  // Public, as the scenarios of the sync tests are plain functions that reach the fixture from
  // outside.
  PMTicketRef ticket() const { return ticket_; }
  ControlRef pane() const { return pane_; }

  PMPDEContext context_ = nullptr;
  BookletWatermarkDialogs savedDialogs_{};
};

}  // namespace bwtest
