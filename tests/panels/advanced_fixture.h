// The Advanced panel in a print dialog's window on the sample printer's
// session (the current session, so the custom size dialog has the PPD's
// limits): its entry points, the robot, and the ticket's keys and job
// stock read and written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "paperoutput/PaperOutputContext.h"
#include "panels/AdvancedContext.h"
#include "panels/AdvancedPanel.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "services/PPDAccess.h"
#include "shell/PDEShell.h"
#include "services/TicketAccess.h"
#include "stock/CustomStockSizeDialog.h"
#include "support/NumberDictionary.h"
#include "support/PanelWindow.h"

namespace advancedtest {

using shelltest::Owned;
using testsupport::numberDictionary;
using Numbers = std::vector<std::pair<const char*, SInt32>>;

// kUnset is a value stored under a key, while kMissing is what number() and value() return when
// there is no such key or control. Keeping them apart lets a test tell a key set to unset from one
// that was removed.
constexpr SInt32 kUnset = kSettingMapUnsetValue;
constexpr SInt32 kMissing = -12345;

inline robot::Target vpde(SInt32 id) { return robot::Target('VPDE', id); }

class AdvancedTest : public producttest::PanelWindowTest {
 protected:
  // session_ comes from the base, so its SetUp has to run first. The units are a global, reset
  // before and after each test so that a choice made in one can't reach the next.
  void SetUp() override {
    PanelWindowTest::SetUp();
    gCurrentPrintSession = session_;
    gCurrentUnits = kUnitsNotChosen;
  }
  void TearDown() override {
    // The panel is ended first, while its session and window still exist. There is no context if
    // the test never got through start().
    if (context_) AdvancedTerminate(context_, noErr);
    context_ = nullptr;
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    gCurrentUnits = kUnitsNotChosen;
    PanelWindowTest::TearDown();
  }

  // Prologue and Initialize (which reads the ticket); Open when asked.
  void start(bool open = true) {
    // Ticket values the panel is to start with have to be set before this call. The two maxima
    // begin at 1, so that finding zeros proves Prologue wrote them.
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 1, maxV = 1;
    ASSERT_EQ(AdvancedPrologue(&context_, &creator, &kind, &title, &maxH, &maxV), noErr);
    EXPECT_EQ(producttest::utf8(title), "Advanced");
    EXPECT_EQ(creator, OSType('VPDE'));
    EXPECT_EQ(maxH + maxV, 0u);
    PMPDEFlags flags = kPMPDENoFlags;
    ASSERT_EQ(AdvancedInitialize(context_, &flags, nullptr, pane_, session_), noErr);
    if (open) {
      ASSERT_EQ(AdvancedOpen(context_), noErr);
    }
  }
  _AdvancedContext* panel() const { return reinterpret_cast<_AdvancedContext*>(context_); }
  OSStatus sync(Boolean direction) { return AdvancedSync(context_, session_, direction); }
  // Steps on the panel's window; queued windows (dialogs) take theirs.
  bool play(robot::Steps steps, std::vector<std::pair<std::string, robot::Steps>> dialogs = {}) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    // Queued before the first step, because a step that opens a modal dialog doesn't return until
    // that dialog has ended.
    for (auto& [window, dialogSteps] : dialogs) bot.queue(window, std::move(dialogSteps));
    return bot.perform(window_, steps);
  }

  // The final false leaves the item unlocked, so the panel can still change it.
  void setNumber(CFStringRef key, SInt32 value) {
    ASSERT_EQ(PMTicketSetSInt32(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  void setDictionary(CFStringRef key, CFDictionaryRef value) {
    ASSERT_EQ(PMTicketSetCFDictionary(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  void setJobStock(const Numbers& values) {
    Owned<CFMutableDictionaryRef> d(numberDictionary(values));
    setDictionary(kJobLevelStockKey, d);
  }
  // The own-size record with a forced size in it, as the panel leaves it.
  void setForcedRecord(const Numbers& own, const Numbers& forced) {
    // The own size's numbers sit at the top of the record, the forced size in a dictionary inside
    // it. ownNumber() looks in the outer one, so with own Size 4 and forced Size 3 it gives 4.
    Owned<CFMutableDictionaryRef> record(numberDictionary(own));
    Owned<CFMutableDictionaryRef> inner(numberDictionary(forced));
    CFDictionarySetValue(record, CFSTR("ForcedSize"), inner);
    setDictionary(kJobLevelStockOwnSizeKey, record);
  }
  // Asks for the item whatever its type, so it also finds a key that number() would report as
  // missing because it holds no number.
  bool hasKey(CFStringRef key) const {
    CFTypeRef item = nullptr;
    return PMTicketGetItem(ticket_, kPMTopLevel, kPMTopLevel, key, &item) == noErr;
  }
  SInt32 number(CFStringRef key) const {
    SInt32 value = kMissing;
    if (PMTicketGetSInt32(ticket_, kPMTopLevel, kPMTopLevel, key, &value) != noErr) return kMissing;
    return value;
  }
  // Gives -1 for a key that is absent or can't be read as a boolean, so that a stored false, 0,
  // isn't taken for a missing key.
  int boolean(CFStringRef key) const {
    CFBooleanRef value = nullptr;
    if (PMTicketGetCFBoolean(ticket_, kPMTopLevel, kPMTopLevel, key, &value) != noErr || !value) return -1;
    return CFBooleanGetValue(value) ? 1 : 0;
  }
  // The dictionary is got, not copied, so callers must not release it.
  CFDictionaryRef dictionary(CFStringRef key) const {
    CFDictionaryRef dict = nullptr;
    if (PMTicketGetCFDictionary(ticket_, kPMTopLevel, kPMTopLevel, key, &dict) != noErr) return nullptr;
    return dict;
  }
  SInt32 stockNumber(const char* name) const { return testsupport::numberIn(dictionary(kJobLevelStockKey), name); }
  SInt32 ownNumber(const char* name) const {
    return testsupport::numberIn(dictionary(kJobLevelStockOwnSizeKey), name);
  }
  ControlRef control(SInt32 id) const {
    const ControlID controlID{'VPDE', id};
    ControlRef found = nullptr;
    return GetControlByID(window_, &controlID, &found) == noErr ? found : nullptr;
  }
  // A missing control gives kMissing rather than 0, which is also the value of a checkbox that is
  // off.
  SInt32 value(SInt32 id) const { return control(id) ? GetControl32BitValue(control(id)) : kMissing; }

  PMPDEContext context_ = nullptr;
};

}  // namespace advancedtest
