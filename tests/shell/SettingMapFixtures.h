// Shared pieces of the setting-map, popup and combo-box tests: installed
// features loaded from a PPD fixture for one test (so that feature-gated rows
// can be offered or not), a bundle with the tables' texts, and the input
// history file written and read in a temporary Preferences folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf.h"
#include "shell/FieldTyping.h"
#include "services/PPDAccess.h"
#include "services/Preferences.h"
#include "shell/TempFolders.h"
#include "services/VComboBox.h"
#include "shell/ppd_test_support.h"

namespace shelltest {

// Features of the tables: "Installed" always holds, "Missing" never does.
inline const _InstalledFeatureMap kTestFeatures[] = {
    {CFSTR("Installed"), nullptr, nullptr, nullptr, 0},
    {CFSTR("Missing"), CFSTR("Option1"), CFSTR("NoSuchChoice"), nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0}};

// Loads kTestFeatures from a PPD fixture for the test's life.
class LoadedFeatures {
 public:
  LoadedFeatures() : ppd_("Orvel-KNQ.ppd") {
    UnloadInstallableOptions();
    loaded_ = ppd_.get() && LoadInstallableOptions(ppd_.get(), kTestFeatures);
  }
  ~LoadedFeatures() { UnloadInstallableOptions(); }
  bool loaded() const { return loaded_; }

 private:
  ppdtest::OpenedPPD ppd_;
  bool loaded_ = false;
};

// The tables' texts. "Percent" holds a '%' that a format would eat.
inline const char* kTableStrings =
    "\"PrinterDefault\" = \"Printer Default\";\n"
    "\"UseJobSetting\" = \"Use Job Setting\";\n"
    "\"Letter\" = \"US Letter\";\n"
    "\"A4\" = \"ISO A4\";\n"
    "\"Percent\" = \"100% Wide\";\n"
    "\"UseJobName\" = \"Use the job's name\";\n"
    "\"Other\" = \"Other name\";\n";

// A temporary home with a Preferences folder and the tables' bundle.
class HistoryHome {
 public:
  HistoryHome()
      : home_("HOME", dir_.path().c_str()),
        config_("XDG_CONFIG_HOME", dir_.path().c_str()),
        local_("PLATFORM_LOCAL_ROOT", dir_.path().c_str()),
        bundle_(makeBundle(dir_ / "Tables.bundle", "", kTableStrings)) {
    fs::create_directories(preferences());
  }
  fs::path preferences() const { return dir_ / "Preferences"; }
  fs::path historyFile() const { return preferences() / "com.orvel.print.inputhistory.plist"; }
  CFBundleRef bundle() const { return bundle_.get(); }

  // Writes the history file: body is the XML between <dict> and </dict>.
  void writeHistory(const std::string& body) const {
    writeFile(historyFile(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n");
  }
  std::optional<std::string> historyBytes() const { return readFile(historyFile()); }

  // The entries stored under key ("<number>" and the like for others);
  // nullopt when the file or the key is missing.
  std::optional<std::vector<std::string>> storedHistory(CFStringRef key) const {
    if (!fs::exists(historyFile())) return std::nullopt;
    Owned<CFMutableDictionaryRef> file(CopyUserPreferences(kInputHistoryFileName));
    CFTypeRef stored = file ? CFDictionaryGetValue(file, key) : nullptr;
    if (!stored || CFGetTypeID(stored) != CFArrayGetTypeID()) return std::nullopt;
    std::vector<std::string> entries;
    auto array = static_cast<CFArrayRef>(stored);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
      CFTypeRef entry = CFArrayGetValueAtIndex(array, i);
      entries.push_back(CFGetTypeID(entry) == CFStringGetTypeID() ? utf8(static_cast<CFStringRef>(entry))
                                                                  : "<not a string>");
    }
    return entries;
  }

 private:
  TempDir dir_;
  ScopedEnv home_, config_, local_;
  Owned<CFBundleRef> bundle_;
};

// "<array><string>a</string>...</array>"
inline std::string stringArray(const std::vector<std::string>& entries) {
  std::string xml = "<array>";
  for (const auto& entry : entries) xml += "<string>" + entry + "</string>";
  return xml + "</array>";
}

inline std::string keyed(const std::string& key, const std::string& valueXML) {
  return "<key>" + key + "</key>" + valueXML;
}

}  // namespace shelltest
