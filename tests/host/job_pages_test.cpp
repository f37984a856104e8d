// The Special Pages panel end to end: pde-host plays the sample script on
// the sample printer (covers, two inserts, an exception range through the
// three dialogs) and writes the special pages into the ticket.
#include <gtest/gtest.h>

#include <string>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"

namespace {

// One run of the sample script is checked from the outside in: exit status, then the ticket's four
// keys and who set them, then the contents of the covers, inserts and exceptions, and last the
// pictures. Null and count checks are assertions that stop the test, because the lines after them
// use those pointers and indexes directly. number() reads the fields of the nested dictionaries,
// which belong to the ticket until its release.
class SpecialPagesHost : public hosttest::TempDirTest {};

using hosttest::ticketValue;

SInt32 number(CFDictionaryRef dict, CFStringRef key) {
  // A missing key leaves -1, a value none of the checks expects.
  SInt32 v = -1;
  auto n = static_cast<CFNumberRef>(CFDictionaryGetValue(dict, key));
  if (n) CFNumberGetValue(n, kCFNumberSInt32Type, &v);
  return v;
}

TEST_F(SpecialPagesHost, TheSampleScriptStoresTheFourSpecialPagesKeys) {
  // The folder is made before the run so that it exists when the host is given its path.
  std::filesystem::create_directories(path("pictures"));
  hosttest::Result r = hosttest::runHost(PDE_HOST_BINARY, dir_,
                                         {"--script", ORVEL_JOB_PAGES_SCRIPT, "--out", path("ticket.plist"),
                                          "--snapshot-dir", path("pictures")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);

  for (const char* key : {"com.orvel.print.SpecialPages.FrontCover", "com.orvel.print.SpecialPages.BackCover",
                          "com.orvel.print.SpecialPages.InsertList", "com.orvel.print.SpecialPages.ExceptionList"}) {
    // Resetting the client for each key keeps the previous key's answer from satisfying the check.
    CFStringRef client = nullptr;
    EXPECT_NE(ticketValue(ticket, key, &client), nullptr) << key;
    EXPECT_TRUE(client && CFEqual(client, CFSTR("com.orvel.print"))) << key;
  }
  auto front = static_cast<CFDictionaryRef>(ticketValue(ticket, "com.orvel.print.SpecialPages.FrontCover"));
  auto back = static_cast<CFDictionaryRef>(ticketValue(ticket, "com.orvel.print.SpecialPages.BackCover"));
  ASSERT_TRUE(front && back);
  EXPECT_EQ(number(front, CFSTR("SidesImaged")), 2);
  EXPECT_EQ(number(back, CFSTR("SidesImaged")), 2);

  auto inserts = static_cast<CFArrayRef>(ticketValue(ticket, "com.orvel.print.SpecialPages.InsertList"));
  ASSERT_NE(inserts, nullptr);
  // The exact count keeps the loop's two indexes within the array.
  ASSERT_EQ(CFArrayGetCount(inserts), 2);
  for (CFIndex i = 0; i < 2; ++i) {
    auto insert = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(inserts, i));
    // Order matters: the insert at page 3 must come before the one at page 7.
    EXPECT_EQ(number(insert, CFSTR("StartPage")), i == 0 ? 3 : 7);
    EXPECT_EQ(number(insert, CFSTR("Quantity")), 2);
  }
  auto exceptions = static_cast<CFArrayRef>(ticketValue(ticket, "com.orvel.print.SpecialPages.ExceptionList"));
  ASSERT_NE(exceptions, nullptr);
  ASSERT_EQ(CFArrayGetCount(exceptions), 1);
  auto exception = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(exceptions, 0));
  EXPECT_EQ(number(exception, CFSTR("StartPage")), 5);
  EXPECT_EQ(number(exception, CFSTR("EndPage")), 8);
  EXPECT_EQ(number(exception, CFSTR("SidesImaged")), 2);
  // Special pages must not bring a pad count into the ticket, so here the absent key is the
  // expected result.
  EXPECT_EQ(ticketValue(ticket, "com.orvel.print.NoOfPads"), nullptr);
  CFRelease(ticket);

  // Each dialog's picture, when it opened and when it closed.
  size_t pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path("pictures")))
    pictures += entry.path().extension() == ".png";
  // Three dialogs with two pictures each make six.
  EXPECT_EQ(pictures, 6u);
}

}  // namespace
