// The Job Notes panel in a print dialog's window: the product's bundle, a
// print session for the sample printer, the panel's entry points, a login
// name from a stand-in of the system facts, and helpers that fill and read
// the print-settings ticket.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "panels/JobNotesPanel.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "platform/system/Provider.h"
#include "services/TicketAccess.h"
#include "support/PanelWindow.h"

namespace jobnotestest {

using producttest::utf8;
using shelltest::str;

// The console user is whoever the test says (none: no login name).
class LoginFacts : public platform_system::FactsProvider {
 public:
  std::optional<std::string> user;
  std::optional<platform_system::ConsoleUser> consoleUser() override {
    if (!user) return std::nullopt;
    platform_system::ConsoleUser u;
    u.name = *user;
    return u;
  }
  std::optional<std::string> computerName() override { return std::nullopt; }
  std::optional<std::string> primaryInterface() override { return std::nullopt; }
  std::optional<std::vector<std::string>> ipv4Addresses(const std::string&) override { return std::nullopt; }
};

class JobNotesTest : public producttest::PanelWindowTest {
 protected:
  void SetUp() override {
    PanelWindowTest::SetUp();
    facts_->user = "pat";
    platform_system::setFactsProvider(facts_);
  }
  void TearDown() override {
    terminate();
    PanelWindowTest::TearDown();
    platform_system::setFactsProvider(nullptr);
  }

  // Prologue and Initialize (which reads the ticket); Open when asked.
  void start(bool open = true) {
    startPanel(JobNotesPrologue, JobNotesInitialize, JobNotesOpen, "Job Notes", open, &context_);
  }
  void terminate() {
    if (context_) JobNotesTerminate(context_, noErr);
    context_ = nullptr;
  }
  JobNotesContext* panel() const { return reinterpret_cast<JobNotesContext*>(context_); }
  OSStatus sync(Boolean direction) { return JobNotesSync(context_, session_, direction); }

  void setString(CFStringRef key, const std::string& value) {
    shelltest::Owned<CFStringRef> s(str(value));
    ASSERT_EQ(PMTicketSetCFString(ticket_, CFSTR("test"), key, s, false), noErr);
  }
  void setFlag(CFStringRef key, bool value) {
    ASSERT_EQ(PMTicketSetBoolean(ticket_, CFSTR("test"), key, value, false), noErr);
  }
  // The ticket's string under key; nullopt when the key is absent.
  std::optional<std::string> string(CFStringRef key) const {
    CFStringRef value = nullptr;
    if (PMTicketGetCFString(ticket_, kPMTopLevel, kPMTopLevel, key, &value) != noErr) return std::nullopt;
    return utf8(value);
  }
  std::optional<bool> flag(CFStringRef key) const {
    Boolean value = false;
    if (PMTicketGetBoolean(ticket_, kPMTopLevel, kPMTopLevel, key, &value) != noErr) return std::nullopt;
    return value != 0;
  }
  std::string client(CFStringRef key) const {
    CFStringRef id = nullptr;
    PMTicketGetClientID(ticket_, key, &id);
    return utf8(id);
  }
  ControlRef control(SInt32 id) const {
    const ControlID controlID{'Vshl', id};
    ControlRef found = nullptr;
    return GetControlByID(window_, &controlID, &found) == noErr ? found : nullptr;
  }
  std::string text(SInt32 id) const { return robot::textOf(control(id)).value_or("(none)"); }

  std::shared_ptr<LoginFacts> facts_ = std::make_shared<LoginFacts>();
  PMPDEContext context_ = nullptr;
};

}  // namespace jobnotestest
