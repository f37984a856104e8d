// The Named Paper dialog end to end: pde-host on a device URI that names a
// real IPP printer on loopback (ippeveprinter with media of our own); the
// user opens the Named Paper dialog from the job's stock menu, chooses the
// Printer Paper List, waits for the printer's papers and puts one into the
// job, which reaches the ticket.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "support/IppPrinter.h"
#include "support/cf_test_support.h"

namespace {

// Three papers whose media-key becomes the name in the dialog. Sizes are in hundredths of a
// millimetre, so 21000 by 29700 is A4. house-bond comes first here but is expected in row 3, since
// the dialog sorts by name.
const char kMedia[] = R"(ATTR collection media-col-database {
  MEMBER keyword media-key "house-bond"
  MEMBER collection media-size { MEMBER integer x-dimension 21000 MEMBER integer y-dimension 29700 }
  MEMBER keyword media-type "stationery"
  MEMBER integer media-weight-metric 90
},{
  MEMBER keyword media-key "blue-card"
  MEMBER collection media-size { MEMBER integer x-dimension 21590 MEMBER integer y-dimension 27940 }
  MEMBER keyword media-color "blue"
  MEMBER integer media-weight-metric 160
},{
  MEMBER keyword media-key "gloss-cover"
  MEMBER collection media-size { MEMBER integer x-dimension 29700 MEMBER integer y-dimension 42000 }
  MEMBER keyword media-front-coating "glossy"
  MEMBER keyword media-back-coating "glossy"
}
)";

class NamedPaperEndToEnd : public hosttest::TempDirTest {};

TEST_F(NamedPaperEndToEnd, TheDialogShowsThePrintersPapersAndOneGoesIntoTheJob) {
  // Must live until the host has finished, because the dialog fetches its papers from this
  // printer.
  ipptest::IppPrinter printer(kMedia);
  ASSERT_EQ(printer.error(), "");
  const std::string picture = std::string(ORVEL_TEST_BINARY_DIR) + "/pictures/NamedPaper-printer-ipp.png";
  std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
  // A picture left from an earlier run would satisfy the check for its existence below.
  std::filesystem::remove(picture);
  // Steps are grouped by window: those under "NamedPaper" run while the dialog is open, although
  // the click on "Print" is written before them. The script waits for three rows before it reads
  // any, because the papers have to arrive from the printer first.
  hosttest::writeFile(path("user.script"),
                      "window \"Print\"\n"
                      "choose VPDE:107 \"Named Paper...\"\n"
                      "click \"Print\"\n"
                      "window \"NamedPaper\"\n"
                      "expect-selected VPDE:27101 \"My Paper List\"\n"
                      "choose VPDE:27101 \"Printer Paper List\"\n"
                      "wait-rows VPDE:27100 3 30\n"
                      "expect-hidden VPDE:27123\n"
                      "expect-visible VPDE:27124\n"
                      "expect-text VPDE:27106 \"0 Selected/3 Items\"\n"
                      "expect-row VPDE:27100 1 \"\" \"blue-card\"\n"
                      "expect-row VPDE:27100 3 \"\" \"house-bond\"\n"
                      "click-row VPDE:27100 \"house-bond\"\n"
                      "snapshot \"" + picture + "\"\n"
                      "click VPDE:27110\n");
  // Points the host's home and settings folders at the test's own directory, so the user's paper
  // library plays no part. The host inherits these variables, so they are set before it starts.
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, dir_.c_str(), 1);
  hosttest::Result r = hosttest::runHost(
      PDE_HOST_BINARY, dir_,
      {"--device-uri", printer.uri(), "--script", path("user.script"), "--out", path("ticket.plist")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(picture));

  // The ticket is owned here and released at the end. The dictionaries taken out of it below are
  // borrowed and stay valid only until then.
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);
  // Each level is checked before the next lookup, since a lookup in a null dictionary would crash
  // instead of failing the test.
  auto items = static_cast<CFDictionaryRef>(CFDictionaryGetValue(ticket, CFSTR("Items")));
  ASSERT_NE(items, nullptr);
  auto entry = static_cast<CFDictionaryRef>(CFDictionaryGetValue(items, CFSTR("com.orvel.print.JobLevelStock")));
  ASSERT_NE(entry, nullptr);
  auto stock = static_cast<CFDictionaryRef>(CFDictionaryGetValue(entry, CFSTR("Value")));
  ASSERT_NE(stock, nullptr);
  CFTypeRef name = CFDictionaryGetValue(stock, CFSTR("CustomName"));
  ASSERT_NE(name, nullptr) << "no name in the job's stock";
  EXPECT_TRUE(CFEqual(name, CFSTR("house-bond")));
  // 90 is house-bond's media-weight-metric, carried through the dialog into the ticket; -1 would
  // show that no weight arrived.
  EXPECT_EQ(testsupport::int32Of(CFDictionaryGetValue(stock, CFSTR("Weight")), -1), 90);
  CFRelease(ticket);
}

}  // namespace
