// The job-ticket import tests' fixture: a temporary folder, the device
// profile loaded from the product's bundle (or from a bundle the test
// writes with a profile of its own), job-ticket files written into the
// folder, and readers of the imported settings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jotic/DeviceProfile.h"
#include "jotic/JoticImport.h"
#include "jotic/JoticImportFeature.h"
#include "shell/PDEShell.h"
#include "services/TicketAccess.h"
#include "support/ProductFixture.h"

namespace jotictest {

namespace fs = std::filesystem;

constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000u);

// One element line: <name syntax="syntax">text</name>.
inline std::string el(const std::string& name, const std::string& syntax, const std::string& text) {
  return "<" + name + " syntax=\"" + syntax + "\">" + text + "</" + name + ">\n";
}
// A collection (or 1setOf) element holding the members.
inline std::string col(const std::string& name, const std::string& members, const std::string& syntax = "collection") {
  return "<" + name + " syntax=\"" + syntax + "\">\n" + members + "</" + name + ">\n";
}
inline std::string set(const std::string& name, const std::string& members) { return col(name, members, "1setOf"); }
inline std::string value(const std::string& members) { return col("value", members); }

// A job ticket holding the job-template attributes (and the operation
// attributes when given).
inline std::string jotic(const std::string& jobTemplate, const std::string& operation = "") {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE jotic SYSTEM \"jotic-v02025.dtd\">\n"
                     "<jotic version=\"1.0\" xml:lang=\"en-US\" cpss-version=\"2.01\">\n";
  if (!operation.empty()) text += col("jotic-operation-attributes", operation);
  text += "\t<job-template-attributes>\n" + jobTemplate + "\t</job-template-attributes>\n</jotic>";
  return text;
}

inline CFStringRef cfstr(const std::string& s) {
  return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// The value at a "/"-separated path of dictionary keys; NULL when any part
// is missing.
inline CFTypeRef at(CFDictionaryRef dict, const std::string& path) {
  CFTypeRef current = dict;
  size_t start = 0;
  while (current && start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (CFGetTypeID(current) != CFDictionaryGetTypeID()) return nullptr;
    CFStringRef key = cfstr(path.substr(start, end - start));
    current = CFDictionaryGetValue(static_cast<CFDictionaryRef>(current), key);
    CFRelease(key);
    start = end + 1;
  }
  return current;
}
// The whole number at the path; nullopt when it is missing or no number.
inline std::optional<SInt32> num(CFDictionaryRef dict, const std::string& path) {
  CFTypeRef v = at(dict, path);
  SInt32 n = 0;
  if (!v || CFGetTypeID(v) != CFNumberGetTypeID() || !CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, &n))
    return std::nullopt;
  return n;
}
inline std::optional<std::string> str(CFDictionaryRef dict, const std::string& path) {
  CFTypeRef v = at(dict, path);
  if (!v || CFGetTypeID(v) != CFStringGetTypeID()) return std::nullopt;
  return producttest::utf8(static_cast<CFStringRef>(v));
}

class JoticTest : public producttest::ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    savedBundle_ = gBundle;
    settings_ = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  }
  void TearDown() override {
    while (users_ > 0) {
      NimboFinalize();
      --users_;
    }
    gBundle = savedBundle_;
    if (ownBundle_) CFRelease(ownBundle_);
    CFRelease(settings_);
    ProductTest::TearDown();
  }

  // The product's own device profile.
  void useProductProfile() {
    gBundle = bundle_;
    NimboInitialize();
    ++users_;
    ASSERT_TRUE(NimboProfileLoaded());
  }
  // A profile of the test's own: the property-list text as the bundle's
  // "Device Profile.plist" (nothing when text is empty).
  void useProfile(const std::string& text) {
    fs::path root = dir_.path() / ("bundle" + std::to_string(++bundles_));
    fs::create_directories(root / "Contents" / "Resources");
    writeText(root / "Contents" / "Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
              "<string>com.orvel.test.profile</string></dict></plist>\n");
    if (!text.empty()) writeText(root / "Contents" / "Resources" / "Device Profile.plist", text);
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(root.c_str()), static_cast<CFIndex>(root.string().size()), true);
    if (ownBundle_) CFRelease(ownBundle_);
    ownBundle_ = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_NE(ownBundle_, nullptr);
    gBundle = ownBundle_;
    NimboInitialize();
    ++users_;
  }

  // The profile file of the bundle the last useProfile wrote.
  fs::path lastProfilePath() const {
    return dir_.path() / ("bundle" + std::to_string(bundles_)) / "Contents" / "Resources" / "Device Profile.plist";
  }

  static void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  std::string file(const std::string& name, const std::string& text) {
    fs::path path = dir_.path() / name;
    writeText(path, text);
    return path.string();
  }
  // Imports the text as one file into the settings; answers the status.
  OSStatus import(const std::string& text, const std::string& name = "ticket.jotic") {
    return JOTICImportFileAtPath(file(name, text).c_str(), settings_);
  }

  CFMutableDictionaryRef settings_ = nullptr;
  int users_ = 0;

 private:
  CFBundleRef savedBundle_ = nullptr;
  CFBundleRef ownBundle_ = nullptr;
  int bundles_ = 0;
};

// A small profile text: each feature given as its inner dictionary XML.
inline std::string profile(const std::vector<std::pair<std::string, std::string>>& features) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Features</key><dict>";
  for (const auto& [id, body] : features) text += "<key>" + id + "</key><dict>" + body + "</dict>";
  return text + "</dict></dict></plist>\n";
}
// A keyword of a profile: ID, default flag, JOTICValue and name-syntax flag.
inline std::string keyword(const std::string& id, bool isDefault, const std::string& jotic, bool nameSyntax = false) {
  return "<key>" + id + "</key><dict><key>ID</key><string>" + id + "</string><key>Default</key>" +
         (isDefault ? "<true/>" : "<false/>") + "<key>Properties</key><dict><key>JOTICValue</key><string>" + jotic +
         "</string>" + (nameSyntax ? "<key>NameSyntax</key><true/>" : "") + "</dict></dict>";
}
inline std::string featureBody(const std::string& id, const std::string& syntax, const std::string& properties =
                                                                                  "<key>JOTIC</key><true/>") {
  return "<key>ID</key><string>" + id + "</string><key>Properties</key><dict>" + properties +
         "</dict><key>Syntax</key><dict>" + syntax + "</dict>";
}

}  // namespace jotictest
