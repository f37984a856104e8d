// The Paper/Output panel end to end: pde-host runs the product on the
// sample printer, the panel is in the shell's popup, its controls are in
// the dump, and a person's choices of job type, stock, two-sided printing,
// colour, destination and finishing (and the saved job's dialog) reach the
// ticket as exactly the panel's keys.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

using hosttest::Result;

// Every key the Paper/Output panel may write.
const char* const kPanelKeys[] = {
    "com.orvel.print.JobLevelStock", "com.orvel.print.JobLevelStockOwnSize",
    "com.orvel.print.FinishingOutputDestination", "com.orvel.print.FinishingOutputColor", "com.orvel.print.JobType",
    "com.orvel.print.BackgroundFormsOptions", "com.orvel.print.BookletLayout", "com.orvel.print.BookletDrawOutlines",
    "com.orvel.print.BookletForceNewSize", "com.orvel.print.Gutter", "com.orvel.print.Creep",
    "com.orvel.print.FinishingDuplex", "com.apple.print.PrintSettings.PMDuplexing", "com.orvel.print.FinishingOptions",
    "com.orvel.print.FinishingOffset", "com.orvel.print.FinishingOffsetEnableSubset",
    "com.orvel.print.FinishingOffsetPagesPerSubset", "com.orvel.print.PadLevelStock", "com.orvel.print.NoOfPads",
    "com.orvel.print.PagesPerPads", "com.orvel.print.PadBackCover", "com.apple.print.PrintSettings.PMCopyCollate",
    "com.orvel.print.FinishingSlipSheet", "com.orvel.print.FinishingFoldValue", "com.orvel.print.FinishingZFoldValue",
    "com.orvel.print.FinishingSquareFoldValue", "com.orvel.print.FinishingTrimLengthValue",
    "com.orvel.print.FinishingCoilPunchValue", "com.orvel.print.FinishingHolePunchValue",
    "com.orvel.print.FinishingHolePunchOptions", "com.orvel.print.FinishingStaple1Value",
    "com.orvel.print.FinishingStaple2Value", "com.orvel.print.FinishingStapleCenterValue",
    "com.orvel.print.FinishingBindValue", "com.orvel.print.FinishingCustom"};

// run() starts the host, then item(), value() and number() walk the parsed ticket from Items to a
// key's entry, to its Value, to an integer. The lookups follow Core Foundation's Get rule: what
// they return belongs to the ticket, must not be released here, and is gone once the test releases
// the ticket.
class PaperOutputEndToEnd : public hosttest::TempDirTest {
 protected:
  // Both tests start the host through here, so the three folder variables point into the test's
  // own directory before the child process exists.
  Result run(const std::vector<std::string>& args) {
    // The last argument, 1, makes setenv replace a value that is already there. With 0 the home of
    // whoever runs the tests would stay in force.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, dir_.c_str(), 1);
    return hosttest::runHost(PDE_HOST_BINARY, dir_, args);
  }
  // The ticket must be non-null, which is why the test asserts on the parsed ticket before its
  // first lookup.
  static CFDictionaryRef items(CFDictionaryRef ticket) {
    return static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
  }
  // Answers null for a key the ticket lacks, and the key-set check below builds on that.
  static CFDictionaryRef item(CFDictionaryRef ticket, const std::string& key) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
    auto found = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items(ticket), k));
    // The key string is needed for the lookup alone. The entry is held by the Items dictionary, so
    // it outlives this release.
    CFRelease(k);
    return found;
  }
  static CFTypeRef value(CFDictionaryRef ticket, const std::string& key) {
    CFDictionaryRef entry = item(ticket, key);
    // A missing entry gives null here and not a crash, so a comparison with an expected constant
    // fails as an ordinary test failure.
    return entry ? CFDictionaryGetValue(entry, CFSTR("Value")) : nullptr;
  }
  // -12345 equals none of the numbers the tests expect, which lie between -1 and 3, so it can't
  // satisfy a check by accident.
  static SInt32 number(CFTypeRef v) { return testsupport::int32Of(v, -12345); }
};

TEST_F(PaperOutputEndToEnd, ThePanelIsInThePopupAndItsControlsInTheDump) {
  Result r = run({"--dump"});
  // Stops here on a failed run, since the searches below would otherwise only repeat that failure
  // many times over.
  ASSERT_EQ(r.status, 0) << r.err;
  // The dump goes to standard error, so r.err is searched. The blank after the number ends it:
  // "Vshl:16 " does not match a control numbered 160.
  EXPECT_NE(r.err.find("popb Vshl:16 "), std::string::npos);
  EXPECT_NE(r.err.find("selected \"Paper/Output\""), std::string::npos) << r.err;
  // Each text is searched from the start of the dump, so this proves that the controls are present
  // but not their order or nesting.
  for (const char* line :
       {"stxt VPDE:101 ", "popb VPDE:102 cmd 'Vjob' ", "push VPDE:103 ", "upan VPDE:104 ", "stxt VPDE:105 ",
        "upan VPDE:106 ", "bevl VPDE:107 ", "upan VPDE:108 ", "stxt VPDE:109 ", "popb VPDE:110 ", "upan VPDE:111 ",
        "upan VPDE:114 ", "upan VPDE:117 ", "stxt VPDE:118 ", "popb VPDE:119 ", "upan VPDE:120 ", "stxt VPDE:121 ",
        "upan VPDE:122 ", "bevl VPDE:123 ", "upan VPDE:124 ", "stxt VPDE:125 ", "popb VPDE:126 "})
    EXPECT_NE(r.err.find(line), std::string::npos) << line;
}

// One scripted session makes all the choices, then the ticket is checked in three passes: which of
// the panel's keys exist, who wrote them, and what values they hold.
TEST_F(PaperOutputEndToEnd, APersonsChoicesReachTheTicketAsThePanelsKeys) {
  const std::string kPicture = std::string(ORVEL_TEST_BINARY_DIR) + "/paper-output-dialog.png";
  // The steps form two groups, one for each window. A group whose window never appears ends the
  // host with status 4 (StepsForAWindowThatNeverRan in pde_host_test.cpp), so status 0 below also
  // shows that the saved job's dialog opened.
  hosttest::writeFile(path("user.script"),
                      "window \"Print\"\n"
                      "choose VPDE:102 \"Saved Job\"\n"
                      // The stock's type: the menu's fourth item, its second row (plain).
                      "choose VPDE:107 4 2\n"
                      "choose VPDE:110 \"2-Sided, Short Edge\"\n"
                      "choose VPDE:119 \"Grayscale\"\n"
                      "choose VPDE:126 \"Top Tray\"\n"
                      "choose VPDE:123 \"Booklet Maker\"\n"
                      "choose VPDE:123 \"Slip Sheets\"\n"
                      "expect-enabled VPDE:103\n"
                      // Kept beside the test program for review.
                      "snapshot \"" + kPicture + "\"\n"
                      "click \"Print\"\n"
                      // Choosing "Saved Job" opens its dialog.
                      "window \"withFormat\"\n"
                      "type VPDE:2002 \"Quarterly\"\n"
                      "click \"Save and Print\"\n"
                      "click VPDE:1\n");
  Result r = run({"--script", path("user.script"), "--out", path("ticket.plist")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The test owns the parsed ticket and releases it at the very end, because entry, ppd, stock and
  // jobType all point into it.
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);

  // Exactly these of the panel's keys: booklet off, pads off, job type 3.
  const std::set<std::string> expected = {
      "com.orvel.print.JobLevelStock", "com.orvel.print.FinishingOutputDestination",
      "com.orvel.print.FinishingOutputColor", "com.orvel.print.JobType", "com.orvel.print.BookletLayout",
      "com.orvel.print.FinishingDuplex", "com.apple.print.PrintSettings.PMDuplexing",
      "com.orvel.print.FinishingOptions", "com.orvel.print.FinishingOffset",
      "com.orvel.print.FinishingOffsetEnableSubset", "com.orvel.print.FinishingSlipSheet",
      "com.orvel.print.FinishingFoldValue", "com.orvel.print.FinishingZFoldValue",
      "com.orvel.print.FinishingSquareFoldValue", "com.orvel.print.FinishingTrimLengthValue",
      "com.orvel.print.FinishingCoilPunchValue", "com.orvel.print.FinishingHolePunchValue",
      "com.orvel.print.FinishingHolePunchOptions", "com.orvel.print.FinishingStaple1Value",
      "com.orvel.print.FinishingStaple2Value", "com.orvel.print.FinishingStapleCenterValue",
      "com.orvel.print.FinishingBindValue", "com.orvel.print.FinishingCustom"};
  // Looks up the panel's keys alone, so entries from other writers don't disturb the comparison.
  // Of the 35 keys in kPanelKeys 23 are expected. The other 12, among them Gutter, Creep and
  // NoOfPads, must be absent.
  std::set<std::string> written;
  for (const char* key : kPanelKeys)
    if (item(ticket, key)) written.insert(key);
  // Comparing whole sets catches a missing key and a surplus one alike. A key the panel newly
  // writes must be added to kPanelKeys, or this check never sees it.
  EXPECT_EQ(written, expected);
  // Walks written and not expected, so entry is non-null even when the comparison above has
  // failed.
  for (const std::string& key : written) {
    CFDictionaryRef entry = item(ticket, key);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(entry, CFSTR("Client")), CFSTR("com.orvel.printingmanager"))) << key;
    // Core Foundation has one object for false, so comparing pointers is enough, and a missing
    // Locked (null) fails too.
    EXPECT_EQ(CFDictionaryGetValue(entry, CFSTR("Locked")), kCFBooleanFalse) << key;
  }

  EXPECT_EQ(number(value(ticket, "com.orvel.print.FinishingOptions")), 3);
  EXPECT_EQ(number(value(ticket, "com.orvel.print.FinishingSlipSheet")), 2);
  EXPECT_EQ(number(value(ticket, "com.orvel.print.FinishingOutputColor")), 1);
  EXPECT_EQ(number(value(ticket, "com.orvel.print.FinishingOutputDestination")), 2);  // "Top" of OutputBin
  // The single choice "2-Sided, Short Edge" must arrive in three places: 3 under both of these
  // keys, and DuplexTumble, the PPD's word for short-edge turning, in the ticket's PPD dictionary
  // below.
  EXPECT_EQ(number(value(ticket, "com.orvel.print.FinishingDuplex")), 3);
  EXPECT_EQ(number(value(ticket, "com.apple.print.PrintSettings.PMDuplexing")), 3);
  // No step touches the square fold, yet its key is in the ticket, holding -1.
  EXPECT_EQ(number(value(ticket, "com.orvel.print.FinishingSquareFoldValue")), -1);
  EXPECT_EQ(value(ticket, "com.orvel.print.BookletLayout"), kCFBooleanFalse);
  // The PPD dictionary sits beside Items at the top of the ticket, so item() and value() can't
  // reach it.
  auto ppd = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("PPD")));
  ASSERT_NE(ppd, nullptr);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(ppd, CFSTR("Duplex")), CFSTR("DuplexTumble")));
  // This key's Value is itself a dictionary. It is asserted non-null first because
  // CFDictionaryGetValue can't take a null dictionary.
  auto stock = static_cast<CFDictionaryRef>(value(ticket, "com.orvel.print.JobLevelStock"));
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(number(CFDictionaryGetValue(stock, CFSTR("Type"))), 1);
  auto jobType = static_cast<CFDictionaryRef>(value(ticket, "com.orvel.print.JobType"));
  ASSERT_NE(jobType, nullptr);
  EXPECT_EQ(number(CFDictionaryGetValue(jobType, CFSTR("JobType"))), 3);
  EXPECT_EQ(number(CFDictionaryGetValue(jobType, CFSTR("SaveDisposition"))), 2);
  EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("UseJobName")), kCFBooleanFalse);
  // This is the text typed into VPDE:2002, so the dialog's answer, and not just the popup's
  // choice, reached the ticket.
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(jobType, CFSTR("SavedJobName")), CFSTR("Quarterly")));
  // A property list can't hold a null value, so null here means that the key is absent.
  EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("SecurePrintPassword")), nullptr);
  EXPECT_EQ(CFDictionaryGetValue(jobType, CFSTR("PadEnable")), kCFBooleanFalse);
  EXPECT_TRUE(std::filesystem::exists(kPicture));
  CFRelease(ticket);
}

}  // namespace
