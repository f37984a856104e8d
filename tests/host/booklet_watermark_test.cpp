// The Booklet/Watermark panel end to end: pde-host plays the sample script
// on the sample printer, starting from a ticket whose job stock has a size
// of its own: booklet layout with page borders and a watermark on the first
// page only. The ticket holds the booklet and watermark keys, the duplex is
// the booklet's, the job stock's own size is kept for when booklet goes off;
// a picture of the panel is kept for review beside the test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

namespace fs = std::filesystem;

// A starting ticket: the job's stock of size 2, punched.
const char kStartingTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\"><dict><key>Items</key><dict>"
    "<key>com.orvel.print.JobLevelStock</key><dict><key>Client</key><string>com.orvel.printingmanager</string>"
    "<key>Locked</key><false/><key>Value</key><dict><key>Size</key><integer>2</integer>"
    "<key>Punched</key><integer>1</integer></dict></dict>"
    "</dict><key>PPD</key><dict/><key>PlatformTicketFormat</key><integer>1</integer>"
    "<key>Type</key><string>com.apple.print.PrintSettingsTicket</string></dict></plist>\n";

class BookletWatermarkHost : public hosttest::TempDirTest {
 protected:
  hosttest::Result run(const std::vector<std::string>& args) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, dir_.c_str(), 1);
    return hosttest::runHost(PDE_HOST_BINARY, dir_, args);
  }
  static SInt32 number(CFTypeRef value) { return testsupport::int32Of(value, -12345); }
  static CFTypeRef member(CFTypeRef dict, CFStringRef key) {
    if (!dict || CFGetTypeID(dict) != CFDictionaryGetTypeID()) return nullptr;
    return CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), key);
  }
};

TEST_F(BookletWatermarkHost, TheSampleScriptTurnsBookletOnWithAWatermark) {
  hosttest::writeFile(path("start.plist"), kStartingTicket);
  const fs::path picture = fs::path(ORVEL_TEST_BINARY_DIR) / "pictures" / "BookletWatermarkPanel.png";
  fs::create_directories(picture.parent_path());
  hosttest::Result r = run({"--ticket", path("start.plist").string(), "--script", ORVEL_BOOKLET_WATERMARK_SCRIPT,
                            "--out", path("ticket.plist").string(), "--snapshot", picture.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(r.err.find("BookletWatermarkPanel - PMTicketSetCFNumber - Gutter - 24\n"), std::string::npos) << r.err;
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);

  EXPECT_EQ(hosttest::ticketValue(ticket, "com.orvel.print.BookletLayout"), kCFBooleanTrue);
  EXPECT_EQ(number(hosttest::ticketValue(ticket, "com.orvel.print.BookletDrawOutlines")), 2);
  CFStringRef client = nullptr;
  EXPECT_EQ(number(hosttest::ticketValue(ticket, "com.orvel.print.Gutter", &client)), 24);
  EXPECT_TRUE(client && CFEqual(client, CFSTR("V")));
  EXPECT_EQ(number(hosttest::ticketValue(ticket, "com.orvel.print.Creep")), 0);
  EXPECT_EQ(number(hosttest::ticketValue(ticket, "com.orvel.print.FinishingDuplex")), 3);
  EXPECT_EQ(number(hosttest::ticketValue(ticket, "com.apple.print.PrintSettings.PMDuplexing")), 3);
  auto ppd = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("PPD")));
  ASSERT_NE(ppd, nullptr);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(ppd, CFSTR("Duplex")), CFSTR("DuplexTumble")));

  CFTypeRef name = hosttest::ticketValue(ticket, "com.orvel.print.watermark.Watermark", &client);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(CFEqual(name, CFSTR("CONFIDENTIAL")));
  EXPECT_TRUE(client && CFEqual(client, CFSTR("com.orvel.printingmanager")));
  EXPECT_EQ(number(hosttest::ticketValue(ticket, "com.orvel.print.watermark.FirstPageOnly")), 1);
  EXPECT_EQ(number(hosttest::ticketValue(ticket, "com.orvel.print.watermark.Option")), 2);

  // The job stock: the printer chooses the booklet's sheet; the job's own
  // size and its other values are kept.
  CFTypeRef stock = hosttest::ticketValue(ticket, "com.orvel.print.JobLevelStock");
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(member(stock, CFSTR("Size")), nullptr);
  EXPECT_EQ(number(member(stock, CFSTR("Punched"))), 1);
  EXPECT_EQ(number(member(hosttest::ticketValue(ticket, "com.orvel.print.JobLevelStockOwnSize"), CFSTR("Size"))), 2);
  EXPECT_EQ(hosttest::ticketValue(ticket, "com.orvel.print.BookletForceNewSize"), kCFBooleanFalse);
  CFRelease(ticket);
  EXPECT_TRUE(fs::is_regular_file(picture));
}

TEST_F(BookletWatermarkHost, ThePanelIsThePopupsFifthItem) {
  hosttest::writeFile(path("fifth.script"),
                      "window \"Print\"\n"
                      "choose Vshl:16 5\n"
                      "expect-selected Vshl:16 \"Booklet/Watermark\"\n"
                      "expect-visible VPDE:6007\n");
  hosttest::Result r = run({"--script", path("fifth.script").string(), "--out", path("ticket.plist").string()});
  ASSERT_EQ(r.status, 0) << r.err;
}

}  // namespace
