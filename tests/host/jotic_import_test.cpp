// The job-ticket import end to end: a pde-host script answers the import's
// choose-file dialog and calls it; every panel re-reads the ticket, so the
// imported values reach the ticket pde-host writes. A file that cannot be
// read fails the script.
#include <gtest/gtest.h>

#include <string>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"

namespace {

class JoticImportHost : public hosttest::TempDirTest {
 protected:
  hosttest::Result runScript(const std::string& steps) {
    hosttest::writeFile(path("import.script"), "window \"Print\"\n" + steps);
    return hosttest::runHost(PDE_HOST_BINARY, dir_, {"--script", path("import.script"), "--out", path("ticket.plist")});
  }
  static CFDictionaryRef item(CFDictionaryRef ticket, const char* key) {
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    auto found = items ? static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, k)) : nullptr;
    CFRelease(k);
    return found;
  }
  static SInt32 number(CFDictionaryRef entry) {
    SInt32 v = -1;
    auto n = entry ? static_cast<CFNumberRef>(CFDictionaryGetValue(entry, CFSTR("Value"))) : nullptr;
    if (n) CFNumberGetValue(n, kCFNumberSInt32Type, &v);
    return v;
  }
};

TEST_F(JoticImportHost, AScriptStepImportsAFileIntoTheTicket) {
  hosttest::writeFile(path("job.jotic"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jotic><job-template-attributes>\n"
                      "<sides syntax=\"keyword\">two-sided-short-edge</sides>\n"
                      "<page-delivery syntax=\"keyword\">reverse-order-face-up</page-delivery>\n"
                      "</job-template-attributes></jotic>");
  hosttest::Result r = runScript("  choose-file \"" + path("job.jotic").string() + "\"\n  call \"RunModalJOTICImportDialog\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);
  // The Paper/Output panel read the imported duplex and wrote it back.
  EXPECT_EQ(number(item(ticket, "com.orvel.print.FinishingDuplex")), 3);
  // A key no panel writes keeps the import's client.
  CFDictionaryRef order = item(ticket, "com.orvel.print.OutputOrder");
  EXPECT_EQ(number(order), 3);
  auto client = order ? static_cast<CFStringRef>(CFDictionaryGetValue(order, CFSTR("Client"))) : nullptr;
  EXPECT_TRUE(client && CFEqual(client, CFSTR("ORVEL")));
  EXPECT_NE(r.err.find("DEBUG: JOTIC import: com.orvel.print.OutputOrder = 3"), std::string::npos) << r.err;
  CFRelease(ticket);
}

TEST_F(JoticImportHost, AnUnreadableFileFailsTheScript) {
  hosttest::writeFile(path("broken.jotic"), "<jotic><job-template-attributes>");
  hosttest::Result r =
      runScript("  choose-file \"" + path("broken.jotic").string() + "\"\n  call \"RunModalJOTICImportDialog\"\n");
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("answered status -208"), std::string::npos) << r.err;
}

}  // namespace
