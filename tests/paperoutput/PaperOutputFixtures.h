// Fixtures of the Paper/Output tests: the user's folders pointed at a
// temporary folder, a print session for a printer of ours made the current
// one (so the current PPD is a fixture), a fresh print-settings ticket, a
// panel context made by Prologue, and small readers of ticket items.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paperoutput/PaperOutputContext.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "shell/TempFolders.h"

namespace potest {

using shelltest::Owned;
using shelltest::ScopedEnv;
using shelltest::TempDir;
using shelltest::utf8;

inline std::string ppdFixture(const std::string& name) { return std::string(ORVEL_SHARED_FIXTURES) + "/ppd/" + name; }

// Home, Preferences and the machine-wide folder below one temporary folder.
class TempFolders {
 public:
  TempFolders()
      : home_("HOME", dir_.path().c_str()),
        config_("XDG_CONFIG_HOME", (dir_ / "config").c_str()),
        local_("PLATFORM_LOCAL_ROOT", (dir_ / "local").c_str()) {}
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  ScopedEnv home_, config_, local_;
};

// A context made by the panel's Prologue on a session whose printer has the
// fixture PPD (the shell's current session while the test runs), and a
// print-settings ticket of the test's own.
class PaperOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Orvel Test"), ppdFixture("Orvel-UTF8.ppd").c_str(),
                                              "lpd://127.0.0.1/orvel", &session_),
              kPMNoError);
    gCurrentPrintSession = session_;
    ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, CFSTR("paperoutput-test"), &ticket_), kPMNoError);
    context_ = makeContext();
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    for (_PaperOutputContext* c : contexts_) PaperOutputTerminate(reinterpret_cast<PMPDEContext>(c), noErr);
    for (PMTicketRef t : tickets_) PMTicketRelease(t);
    if (ticket_) PMTicketRelease(ticket_);
    PPDCloseCurrent();
    gCurrentPrintSession = nullptr;
    if (session_) PMRelease(session_);
  }

  _PaperOutputContext* makeContext() {
    PMPDEContext made = nullptr;
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 h = 1, v = 1;
    if (PaperOutputPrologue(&made, &creator, &kind, &title, &h, &v) != noErr) return nullptr;
    auto* context = reinterpret_cast<_PaperOutputContext*>(made);
    contexts_.push_back(context);
    return context;
  }
  // Terminates a context made by makeContext before the test ends.
  void terminate(_PaperOutputContext* context) {
    EXPECT_EQ(PaperOutputTerminate(reinterpret_cast<PMPDEContext>(context), noErr), noErr);
    std::erase(contexts_, context);
  }
  PMTicketRef newTicket() {
    PMTicketRef t = nullptr;
    EXPECT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, CFSTR("paperoutput-test"), &t), kPMNoError);
    tickets_.push_back(t);
    return t;
  }

  OSStatus read(PMTicketRef t = nullptr) { return PaperOutputSyncTicket(context_, t ? t : ticket_, 1); }
  OSStatus write(PMTicketRef t = nullptr) { return PaperOutputSyncTicket(context_, t ? t : ticket_, 0); }

  TempFolders folders_;
  PMPrintSession session_ = nullptr;
  PMTicketRef ticket_ = nullptr;
  _PaperOutputContext* context_ = nullptr;
  std::vector<_PaperOutputContext*> contexts_;
  std::vector<PMTicketRef> tickets_;
};

// ---- Ticket items ----------------------------------------------------------

inline void setIndex(PMTicketRef t, CFStringRef key, SInt32 value) {
  ASSERT_EQ(PMTicketSetSInt32(t, CFSTR("test"), key, value, false), kPMNoError);
}
inline void setBool(PMTicketRef t, CFStringRef key, bool value) {
  ASSERT_EQ(PMTicketSetBoolean(t, CFSTR("test"), key, value, false), kPMNoError);
}
inline void setItem(PMTicketRef t, CFStringRef key, CFTypeRef value) {
  ASSERT_EQ(PMTicketSetItem(t, CFSTR("test"), key, value, false), kPMNoError);
}

inline bool has(PMTicketRef t, CFStringRef key) {
  CFTypeRef item = nullptr;
  return PMTicketGetItem(t, kPMTopLevel, kPMTopLevel, key, &item) == kPMNoError && item;
}

// The number under key (fallback when there is none).
inline SInt32 number(PMTicketRef t, CFStringRef key, SInt32 fallback = -12345) {
  CFNumberRef n = nullptr;
  if (PMTicketGetCFNumber(t, kPMTopLevel, kPMTopLevel, key, &n) != kPMNoError || !n) return fallback;
  SInt32 value = fallback;
  CFNumberGetValue(n, kCFNumberSInt32Type, &value);
  return value;
}

// The item's byte width when it is a number, else 0.
inline CFIndex numberWidth(PMTicketRef t, CFStringRef key) {
  CFNumberRef n = nullptr;
  if (PMTicketGetCFNumber(t, kPMTopLevel, kPMTopLevel, key, &n) != kPMNoError || !n) return 0;
  return CFNumberGetByteSize(n);
}

// 1 true, 0 false, -1 no CFBoolean.
inline int boolean(PMTicketRef t, CFStringRef key) {
  CFBooleanRef b = nullptr;
  if (PMTicketGetCFBoolean(t, kPMTopLevel, kPMTopLevel, key, &b) != kPMNoError || !b) return -1;
  return CFBooleanGetValue(b) ? 1 : 0;
}

inline std::string client(PMTicketRef t, CFStringRef key) {
  CFStringRef id = nullptr;
  if (PMTicketGetClientID(t, key, &id) != kPMNoError) return "(none)";
  return utf8(id);
}

inline CFDictionaryRef dictionary(PMTicketRef t, CFStringRef key) {
  CFDictionaryRef d = nullptr;
  if (PMTicketGetCFDictionary(t, kPMTopLevel, kPMTopLevel, key, &d) != kPMNoError) return nullptr;
  return d;
}

inline std::string string(PMTicketRef t, CFStringRef key) {
  CFStringRef s = nullptr;
  if (PMTicketGetCFString(t, kPMTopLevel, kPMTopLevel, key, &s) != kPMNoError) return "(none)";
  return utf8(s);
}

// Every top-level key, in key order.
inline std::vector<std::string> keys(PMTicketRef t) {
  CFIndex count = 0;
  PMTicketGetItemCount(t, &count);
  std::vector<CFStringRef> names(static_cast<size_t>(count));
  PMTicketGetKeysAndValues(t, count, names.data(), nullptr, &count);
  std::vector<std::string> out;
  for (CFIndex i = 0; i < count; ++i) out.push_back(utf8(names[static_cast<size_t>(i)]));
  return out;
}

// The PPD dictionary's choice for keyword, "" when none.
inline std::string ppdChoice(PMTicketRef t, CFStringRef keyword) {
  CFMutableDictionaryRef ppd = nullptr;
  if (PMTicketGetPPDDict(t, kPMTopLevel, kPMTopLevel, &ppd) != kPMNoError || !ppd) return "";
  CFTypeRef choice = CFDictionaryGetValue(ppd, keyword);
  return choice && CFGetTypeID(choice) == CFStringGetTypeID() ? utf8(static_cast<CFStringRef>(choice)) : "";
}

// Values inside a dictionary.
inline SInt32 dictNumber(CFDictionaryRef d, CFStringRef key, SInt32 fallback = -12345) {
  CFTypeRef v = d ? CFDictionaryGetValue(d, key) : nullptr;
  if (!v || CFGetTypeID(v) != CFNumberGetTypeID()) return fallback;
  SInt32 value = fallback;
  CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, &value);
  return value;
}
inline std::string dictString(CFDictionaryRef d, CFStringRef key) {
  CFTypeRef v = d ? CFDictionaryGetValue(d, key) : nullptr;
  if (!v || CFGetTypeID(v) != CFStringGetTypeID()) return "(none)";
  return utf8(static_cast<CFStringRef>(v));
}

// The whole ticket as its XML form, to compare two tickets item for item.
inline std::string xml(PMTicketRef t) {
  CFDataRef data = nullptr;
  if (PMTicketToXML(t, &data) != kPMNoError || !data) return "";
  std::string out(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)));
  CFRelease(data);
  return out;
}

}  // namespace potest
