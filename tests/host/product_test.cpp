// The product end to end: pde-host without arguments loads the product's
// bundle through its plug-in factory, drives the whole lifecycle on the
// sample printer and writes the ticket with the shell's keys.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using hosttest::Result;

class Product : public hosttest::TempDirTest {
 protected:
  Result run(const std::vector<std::string>& args) { return hosttest::runHost(PDE_HOST_BINARY, dir_, args); }

  // Items[key] of the ticket's XML (a dictionary with Value, Client, Locked), or NULL.
  static CFDictionaryRef item(CFDictionaryRef ticket, const char* key) {
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
    if (!items || CFGetTypeID(items) != CFDictionaryGetTypeID()) return nullptr;
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    auto found = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, k));
    CFRelease(k);
    return found && CFGetTypeID(found) == CFDictionaryGetTypeID() ? found : nullptr;
  }
};

TEST_F(Product, WithoutArgumentsRunsTheProductAndStampsTheTicket) {
  // The home is empty, as a new user's is: no Preferences folder yet.
  ASSERT_TRUE(std::filesystem::is_empty(dir_));
  Result r = run({"--dump"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* failure : {"FSFindFolder: cannot create", "WriteUserPreferences() failed", "CopyPreferenceFileURL()"})
    EXPECT_EQ(r.err.find(failure), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(std::string("loaded ") + ORVEL_BUNDLE_DIR), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("loading the sample extension"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("pane \"Orvel Features\" of kind com.orvel.print.pde.orvelfeatureskind, at most 540 x 491"),
            std::string::npos)
      << r.err;
  // The dump shows the shell's popup, its two buttons and the panel area.
  for (const char* line : {"upan Vshl:10 ", "popb Vshl:16 ", "bevl Vshl:1966 ", "bevl Vshl:1967 ", "grpb Vshl:15 ",
                           "upan Vshl:17 "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;

  CFDictionaryRef ticket = hosttest::parseTicket(r.out);
  ASSERT_NE(ticket, nullptr) << r.out;
  for (const char* key : {"com.orvel.print.JOTICOptions", "com.orvel.print.ControllerInformation.ControllerFamily",
                          "com.orvel.print.ControllerInformation.ControllerVersion"}) {
    CFDictionaryRef entry = item(ticket, key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(entry, CFSTR("Client")), CFSTR("V"))) << key;
    EXPECT_EQ(CFDictionaryGetValue(entry, CFSTR("Locked")), kCFBooleanFalse) << key;
  }
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(item(ticket, "com.orvel.print.ControllerInformation.ControllerFamily"),
                                           CFSTR("Value")),
                      CFSTR("Cadrel")));
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(item(ticket, "com.orvel.print.ControllerInformation.ControllerVersion"),
                                           CFSTR("Value")),
                      CFSTR("6.0")));
  auto options = static_cast<CFDictionaryRef>(
      CFDictionaryGetValue(item(ticket, "com.orvel.print.JOTICOptions"), CFSTR("Value")));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(CFDictionaryGetValue(options, CFSTR("JOTICOptionAll")), kCFBooleanTrue);
  // Client facts, where this machine has them, are the shell's too.
  for (const char* key : {"com.orvel.print.ClientInformation.UserName", "com.orvel.print.ClientInformation.ComputerName",
                          "com.orvel.print.ClientInformation.IPAddress"})
    if (CFDictionaryRef entry = item(ticket, key)) {
      EXPECT_TRUE(CFEqual(CFDictionaryGetValue(entry, CFSTR("Client")), CFSTR("V"))) << key;
    }
  EXPECT_EQ(item(ticket, "com.orvel.print.RotateBooklet180Degrees"), nullptr);
  CFRelease(ticket);
}

TEST_F(Product, PrinterOfAnotherMakerGetsNoPane) {
  std::string ppd = hosttest::readFile(ORVEL_SHARED_FIXTURES "/../../host/samples/Orvel-Sample.ppd");
  size_t at = ppd.find("*Manufacturer: \"Orvel\"");
  ASSERT_NE(at, std::string::npos);
  ppd.replace(at, std::strlen("*Manufacturer: \"Orvel\""), "*Manufacturer: \"orvel\"");
  hosttest::writeFile(path("lower.ppd"), ppd);
  Result r = run({"--ppd", path("lower.ppd").string()});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("Initialize failed with status -9530"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
