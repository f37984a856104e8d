// Helpers of the PPD tests: the PPD fixtures, a PPD opened for one test, a
// print-settings ticket with its PPD dictionary, and standard-error capture.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#pragma GCC diagnostic pop

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "support/cf_test_support.h"

namespace ppdtest {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

inline std::string fixture(const std::string& name) { return std::string(ORVEL_SHARED_FIXTURES) + "/ppd/" + name; }

// A PPD fixture opened with libcups, closed when the holder goes.
class OpenedPPD {
 public:
  explicit OpenedPPD(const std::string& name) : ppd_(ppdOpenFile(fixture(name).c_str())) {}
  ~OpenedPPD() {
    if (ppd_) ppdClose(ppd_);
  }
  OpenedPPD(const OpenedPPD&) = delete;
  OpenedPPD& operator=(const OpenedPPD&) = delete;
  ppd_file_t* get() const { return ppd_; }

  // The keyword of the option's marked choice, "" when none is marked.
  std::string marked(const char* keyword) const {
    ppd_choice_t* choice = ppdFindMarkedChoice(ppd_, keyword);
    return choice ? choice->choice : "";
  }

 private:
  ppd_file_t* ppd_;
};

#pragma GCC diagnostic pop

// A print-settings ticket (with its empty PPD dictionary), released when the
// holder goes.
class Ticket {
 public:
  Ticket() { EXPECT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, CFSTR("ppd-test"), &ticket_), kPMNoError); }
  ~Ticket() {
    if (ticket_) PMTicketRelease(ticket_);
  }
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  PMTicketRef get() const { return ticket_; }
  CFMutableDictionaryRef ppdDict() const {
    CFMutableDictionaryRef dict = nullptr;
    PMTicketGetPPDDict(ticket_, kPMTopLevel, kPMTopLevel, &dict);
    return dict;
  }

 private:
  PMTicketRef ticket_ = nullptr;
};

// A CFString made from UTF-8, released when the holder goes.
class String {
 public:
  explicit String(const std::string& text)
      : string_(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8)) {}
  ~String() {
    if (string_) CFRelease(string_);
  }
  String(const String&) = delete;
  String& operator=(const String&) = delete;
  CFStringRef get() const { return string_; }

 private:
  CFStringRef string_;
};

// The UTF-8 text of a string the caller owns, which is released.
inline std::string take(CFStringRef string) {
  std::string text = testsupport::utf8(string);
  if (string) CFRelease(string);
  return text;
}

// The bundle at folder (caller releases), or NULL.
inline CFBundleRef createBundle(const std::string& folder) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(folder.c_str()),
                                                         static_cast<CFIndex>(folder.size()), true);
  CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
  if (url) CFRelease(url);
  return bundle;
}

// One menu item as the tests compare it.
struct MenuItem {
  std::string text;
  MenuCommand command;
  intptr_t refCon;
  bool operator==(const MenuItem&) const = default;
};

inline void PrintTo(const MenuItem& item, std::ostream* os) {
  *os << "{\"" << item.text << "\", " << item.command << ", " << item.refCon << "}";
}

inline std::vector<MenuItem> menuItems(MenuRef menu) {
  std::vector<MenuItem> items;
  for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
    CFStringRef text = nullptr;
    CopyMenuItemTextAsCFString(menu, i, &text);
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, i, &command);
    URefCon refCon = 0;
    GetMenuItemRefCon(menu, i, &refCon);
    items.push_back({take(text), command, static_cast<intptr_t>(refCon)});
  }
  return items;
}

}  // namespace ppdtest
