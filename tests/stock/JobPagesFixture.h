// The Special Pages panel in a print dialog's window: the product's bundle,
// a print session for the sample printer, the panel's entry points, and
// helpers that fill the ticket and read the panel's list as a person sees it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/print.h"
#include "platform/robot.h"
#include "services/TicketAccess.h"
#include "support/NumberDictionary.h"
#include "stock/JobPagesPanel.h"
#include "support/PanelWindow.h"

namespace sptest {

using shelltest::Owned;
using testsupport::numberDictionary;

class SpecialPagesTest : public producttest::PanelWindowTest {
 protected:
  void TearDown() override {
    if (context_) SpecialPagesTerminate(context_, noErr);
    PanelWindowTest::TearDown();
  }

  // Prologue and Initialize (which reads the ticket); Open when asked.
  void start(bool open = true) {
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 0, maxV = 0;
    ASSERT_EQ(SpecialPagesPrologue(&context_, &creator, &kind, &title, &maxH, &maxV), noErr);
    EXPECT_EQ(producttest::utf8(title), "Special Pages");
    PMPDEFlags flags = kPMPDENoFlags;
    ASSERT_EQ(SpecialPagesInitialize(context_, &flags, nullptr, pane_, session_), noErr);
    if (open) {
      ASSERT_EQ(SpecialPagesOpen(context_), noErr);
    }
  }
  _SpecialPagesContext* panel() const { return reinterpret_cast<_SpecialPagesContext*>(context_); }
  OSStatus sync(Boolean direction) { return SpecialPagesSync(context_, session_, direction); }

  void setDictionary(CFStringRef key, CFDictionaryRef value) {
    ASSERT_EQ(PMTicketSetCFDictionary(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  void setArray(CFStringRef key, std::vector<CFDictionaryRef> items) {
    std::vector<const void*> values(items.begin(), items.end());
    Owned<CFArrayRef> array(CFArrayCreate(nullptr, values.data(), CFIndex(values.size()), &kCFTypeArrayCallBacks));
    ASSERT_EQ(PMTicketSetCFArray(ticket_, CFSTR("test"), key, array, false), noErr);
  }
  bool hasKey(CFStringRef key) const {
    CFTypeRef item = nullptr;
    return PMTicketGetItem(ticket_, kPMTopLevel, kPMTopLevel, key, &item) == noErr;
  }
  ControlRef control(SInt32 id) const {
    const ControlID controlID{'VPDE', id};
    ControlRef found = nullptr;
    return GetControlByID(window_, &controlID, &found) == noErr ? found : nullptr;
  }
  // The list's rows, each as its cells joined by " | ".
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    auto table = robot::tableRows(control(kSpecialPagesListID));
    if (!table) return out;
    for (const auto& row : *table) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? " | " : "") + row[i];
      out.push_back(line);
    }
    return out;
  }
  // The pages' cells (page and type columns only).
  std::vector<std::string> pagesAndTypes() const {
    std::vector<std::string> out;
    auto table = robot::tableRows(control(kSpecialPagesListID));
    if (!table) return out;
    for (const auto& row : *table) out.push_back(row.at(0) + " " + row.at(1));
    return out;
  }
  bool enabled(SInt32 id) const { return robot::isEnabled(control(id)).value_or(false); }

  PMPDEContext context_ = nullptr;
};

}  // namespace sptest
