// The finishing dialogs end to end: pde-host runs the product on the sample
// printers, a person opens each dialog the finishing menu offers, chooses
// and confirms, and the ticket holds the choices.
#include <string>

#include <gtest/gtest.h>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using hosttest::Result;

// Each test writes a script into the fixture's directory, lets run() play it in a separate host
// program, and then judges only what that program left behind: its exit status and the ticket
// file. The script must be written before run(), and the status is asserted before the ticket is
// parsed, so a failed script reports the host's error text. value() and number() read single
// settings out of the parsed ticket, which the test owns and releases last.
class FinishingEndToEnd : public hosttest::TempDirTest {
 protected:
  Result run(const std::vector<std::string>& args) {
    // The final 1 overwrites values already set, so the person's own home and configuration
    // folders give way to the fixture's directory. The variables are set in the test process and
    // stay set after the call.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, dir_.c_str(), 1);
    return hosttest::runHost(PDE_HOST_BINARY, dir_, args);
  }
  // The number or string the ticket holds under key.
  static CFTypeRef value(CFDictionaryRef ticket, const char* key) {
    auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
    // This string is created here and so released here, straight after the lookup. The entry and
    // its value are borrowed from the ticket and stay valid only until the ticket is released.
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    auto entry = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, k));
    CFRelease(k);
    return entry ? CFDictionaryGetValue(entry, CFSTR("Value")) : nullptr;
  }
  static SInt32 number(CFDictionaryRef ticket, const char* key) {
    // No test expects -12345, whereas 0 is a real expected value, so the fallback cannot pass for
    // a stored setting.
    return testsupport::int32Of(value(ticket, key), -12345);
  }
};

TEST_F(FinishingEndToEnd, OneStapleCustomAndOffsetFromTheSamplePrintersMenu) {
  // The three menu choices come before Print, and the dialogs are then answered in the same order:
  // staple, custom, offset. The text field must show 1 before 20 replaces it.
  hosttest::writeFile(path("user.script"),
                      "window \"Print\"\n"
                      "choose VPDE:123 \"1 Staple...\"\n"
                      "choose VPDE:123 \"Custom...\"\n"
                      "choose VPDE:123 \"Offset/Subset...\"\n"
                      "click \"Print\"\n"
                      "window \"1 Staple\"\n"
                      "click Vshl:1005\n"
                      "click Vshl:1\n"
                      "window \"Custom\"\n"
                      "type VPDE:1401 \"Gold foil\"\n"
                      "click VPDE:1\n"
                      "window \"Offset\"\n"
                      "choose Vshl:1501 5\n"
                      "expect-text Vshl:1503 \"1\"\n"
                      "type Vshl:1503 \"20\"\n"
                      "click Vshl:1\n");
  Result r = run({"--script", path("user.script"), "--out", path("ticket.plist")});
  ASSERT_EQ(r.status, 0) << r.err;
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingOptions"), 22);
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingStaple1Value"), 7);
  EXPECT_TRUE(CFEqual(value(ticket, "com.orvel.print.FinishingCustom"), CFSTR("Gold foil")));
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingOffset"), 5);
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingOffsetEnableSubset"), 1);
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingOffsetPagesPerSubset"), 20);
  CFRelease(ticket);
}

TEST_F(FinishingEndToEnd, TwoStaplesAndBindOnTheStandardFinisher) {
  // The whole menu is compared first, separators included, so a changed item fails the script
  // before anything is chosen.
  hosttest::writeFile(path("user.script"),
                      "window \"Print\"\n"
                      "expect-items VPDE:123 \"Printer Default\" \"None\" \"1 Staple...\" \"2 Staples...\" "
                      "\"Bind...\" \"-\" \"Slip Sheets\" \"Offset/Subset...\" \"Pads...\" \"-\"\n"
                      "choose VPDE:123 \"2 Staples...\"\n"
                      "choose VPDE:123 \"Bind...\"\n"
                      "click \"Print\"\n"
                      "window \"2 Staples\"\n"
                      "click Vshl:1107\n"
                      "click Vshl:1\n"
                      "window \"Bind\"\n"
                      "expect-value Vshl:1201 1\n"
                      "click Vshl:1203\n"
                      "click Vshl:1\n");
  Result r = run({"--ppd", ORVEL_SOURCE_DIR "/host/samples/Orvel-Standard-Finisher.ppd", "--paper", "A3", "--script",
                  path("user.script"), "--out", path("ticket.plist")});
  ASSERT_EQ(r.status, 0) << r.err;
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingOptions"), 14);
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingBindValue"), 16);
  // Zero must really be stored under the key.
  EXPECT_EQ(number(ticket, "com.orvel.print.FinishingStaple2Value"), 0);
  CFRelease(ticket);
}

}  // namespace
