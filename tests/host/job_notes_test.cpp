// The Job Notes panel end to end: pde-host plays the sample script on the
// sample printer for a named document, and the ticket holds the job notes;
// the preferences dialog's choice is in the user's preference file, and the
// pictures of the dialog's window and of the preferences dialog are kept
// for review in the test's pictures folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "platform/cf.h"

namespace {

namespace fs = std::filesystem;

class JobNotesHost : public hosttest::TempDirTest {};

using hosttest::ticketValue;

std::string text(CFDictionaryRef ticket, const char* key) {
  auto s = static_cast<CFStringRef>(ticketValue(ticket, key));
  if (!s || CFGetTypeID(s) != CFStringGetTypeID()) return "(none)";
  char buffer[1024] = "";
  CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
  return buffer;
}

int boolean(CFDictionaryRef ticket, const char* key) {
  auto b = static_cast<CFBooleanRef>(ticketValue(ticket, key));
  if (!b || CFGetTypeID(b) != CFBooleanGetTypeID()) return -1;
  return CFBooleanGetValue(b) ? 1 : 0;
}

TEST_F(JobNotesHost, TheSampleScriptStoresTheJobNotesOfANamedDocument) {
  const fs::path pictures = fs::path(ORVEL_TEST_BINARY_DIR) / "pictures" / "job-notes";
  fs::remove_all(pictures);
  fs::create_directories(pictures);
  hosttest::Result r = hosttest::runHost(
      PDE_HOST_BINARY, dir_,
      {"--document", "Quarterly Report", "--script", ORVEL_JOB_NOTES_SCRIPT, "--out", path("ticket.plist").string(),
       "--snapshot", (pictures / "job-notes-panel.png").string(), "--snapshot-dir", pictures.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  CFDictionaryRef ticket = hosttest::parseTicket(hosttest::readFile(path("ticket.plist")));
  ASSERT_NE(ticket, nullptr);

  EXPECT_EQ(boolean(ticket, "com.orvel.print.JobNotesUseJobName"), 1);
  EXPECT_EQ(text(ticket, "com.orvel.print.JobNotesJobName"), "Quarterly Report");
  EXPECT_EQ(boolean(ticket, "com.orvel.print.JobNotesSenderUseLoginName"), 0);
  EXPECT_EQ(text(ticket, "com.orvel.print.JobNotesSenderName"), "Pat Martin");
  EXPECT_EQ(boolean(ticket, "com.orvel.print.JobNotesRecipientUseLoginName"), 0);
  EXPECT_EQ(text(ticket, "com.orvel.print.JobNotesRecipient"), "Print Room");
  EXPECT_EQ(text(ticket, "com.orvel.print.JobNotesSheetMessage"), "URGENT");
  EXPECT_EQ(text(ticket, "com.orvel.print.JobNotesMessage"), "Please deliver to room 4.");
  EXPECT_EQ(text(ticket, "com.orvel.print.JobNotesAdditionalInfo"), "Cost centre 12");
  for (const char* key : {"com.orvel.print.JobNotesUseJobName", "com.orvel.print.JobNotesSenderName",
                          "com.orvel.print.JobNotesMessage"}) {
    CFStringRef client = nullptr;
    ticketValue(ticket, key, &client);
    EXPECT_TRUE(client && CFEqual(client, CFSTR("com.orvel.printingmanager"))) << key;
  }
  EXPECT_EQ(text(ticket, "com.apple.print.JobInfo.PMJobName"), "Quarterly Report");
  CFRelease(ticket);

  // The preferences dialog's choice, and the typed names in their histories.
  const std::string preferences = hosttest::readFile(path("Preferences/com.orvel.print.jobnotes.plist"));
  EXPECT_NE(preferences.find("<key>useDocumentNameAsJobName</key>\n\t<integer>0</integer>"), std::string::npos)
      << preferences;
  const std::string history = hosttest::readFile(path("Preferences/com.orvel.print.inputhistory.plist"));
  EXPECT_NE(history.find("Pat Martin"), std::string::npos) << history;

  // The dialog's window, and the preferences dialog when it opened and closed.
  EXPECT_TRUE(fs::exists(pictures / "job-notes-panel.png"));
  size_t modal = 0;
  for (const auto& entry : fs::directory_iterator(pictures))
    modal += entry.path().filename().string().find("JobNotesPrefs") != std::string::npos;
  EXPECT_EQ(modal, 2u);
}

}  // namespace
