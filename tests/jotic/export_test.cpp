// The export to a path and the put-file dialog, on a pane of the product's
// bundle for the sample printer: what is written, and every failure
// reported with an existing file kept whole.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "jotic/JoticExport.h"
#include "jotic/JoticTestSupport.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "shell/PDEShell.h"
#include "support/ProductFixture.h"

namespace {

namespace fs = std::filesystem;

class JoticExportTest : public producttest::ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    ASSERT_EQ(PlatformSessionCreateForPrinter(CFSTR("Orvel Test"), ORVEL_SAMPLE_PPD, "lpd://127.0.0.1/orvel", &session_),
              noErr);
    Rect content{60, 60, 60 + 491 + 80, 60 + 540 + 40};
    ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &window_), noErr);
    Rect paneBounds{20, 20, 20 + 491, 20 + 540};
    ASSERT_EQ(CreateUserPaneControl(window_, &paneBounds, kControlSupportsEmbedding, &pane_), noErr);
    ticket_ = settingsTicket();
    ASSERT_NE(ticket_, nullptr);
  }
  void TearDown() override {
    if (context_) Terminate(context_, noErr);
    if (window_) DisposeWindow(window_);
    if (session_) PMRelease(session_);
    ProductTest::TearDown();
  }
  PMTicketRef settingsTicket() {
    CFTypeRef data = nullptr;
    PMSessionGetDataFromSession(session_, kPDE_PMPrintSettingsRef, &data);
    SInt32 handle = 0;
    if (!data || !CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle)) return nullptr;
    return PlatformTicketFromHandle(handle);
  }
  // Prologue, Initialize and Open of the product's pane.
  void openPane() {
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 h = 0, v = 0;
    ASSERT_EQ(Prologue(&context_, &creator, &kind, &title, &h, &v), noErr);
    PMPDEFlags flags = kPMPDENoFlags;
    ASSERT_EQ(Initialize(context_, &flags, nullptr, pane_, session_), noErr);
    ASSERT_EQ(Open(context_), noErr);
  }
  void setItem(const char* key, CFTypeRef value) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    ASSERT_EQ(PMTicketSetItem(ticket_, CFSTR("V"), k, value, kPMUnlocked), noErr);
    CFRelease(k);
  }
  void setPlist(const char* key, const std::string& dictBody) {
    jotictest::Held<CFDictionaryRef> d(jotictest::plist(dictBody));
    setItem(key, d);
  }
  std::string path(const char* name) const { return (dir_.path() / name).string(); }

  PMPrintSession session_ = nullptr;
  WindowRef window_ = nullptr;
  ControlRef pane_ = nullptr;
  PMPDEContext context_ = nullptr;
  PMTicketRef ticket_ = nullptr;
};

TEST_F(JoticExportTest, WritesTheJobsSettings) {
  setPlist("com.orvel.print.JobLevelStock", "<key>Size</key><integer>4</integer><key>Type</key><integer>13</integer>");
  setPlist("com.orvel.print.SpecialPages.FrontCover",
           "<key>SidesImaged</key><integer>2</integer><key>StartPage</key><integer>0</integer>"
           "<key>Stock</key><dict><key>Color</key><integer>3</integer></dict>");
  setItem("com.orvel.print.JobNotesMessage", CFSTR("Deliver to room 4 & <5>"));
  setPlist("com.orvel.print.JobType", "<key>JobType</key><integer>1</integer>"
                                      "<key>SecurePrintPassword</key><string>80417</string>");
  openPane();
  std::string target = path("job.jotic");
  ASSERT_EQ(JOTICExportToFileAtPath(target.c_str()), noErr);
  std::string text = shelltest::readFile(target).value_or("");
  EXPECT_EQ(jotictest::validate(text), "") << text;
  EXPECT_NE(text.find("<media-type syntax=\"keyword\">bond</media-type>"), std::string::npos) << text;
  EXPECT_NE(text.find("<x-dimension syntax=\"integer\">21000</x-dimension>"), std::string::npos);
  EXPECT_NE(text.find("<cover-type syntax=\"keyword\">print-front</cover-type>"), std::string::npos);
  EXPECT_NE(text.find(">Deliver to room 4 &amp; &lt;5&gt;</job-message-to-operator>"), std::string::npos);
  EXPECT_EQ(text.find("80417"), std::string::npos);
  // The file takes the process's usual mode, and no temporary file stays.
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  // The passcode is left out of the settings the writer sees.
  jotictest::Held<CFMutableDictionaryRef> settings(JoticCopyExportSettings(ticket_));
  auto jobType = static_cast<CFDictionaryRef>(CFDictionaryGetValue(settings, CFSTR("com.orvel.print.JobType")));
  ASSERT_NE(jobType, nullptr);
  EXPECT_FALSE(CFDictionaryContainsKey(jobType, CFSTR("SecurePrintPassword")));
  EXPECT_FALSE(CFDictionaryContainsKey(settings, kPMJobNameKey));
}

// Without a running pane the synchronisation fails: its status, no file.
TEST_F(JoticExportTest, FailedSyncTouchesNoFile) {
  std::string target = path("none.jotic");
  OSStatus status = JOTICExportToFileAtPath(target.c_str());
  EXPECT_NE(status, noErr);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(JOTICExportToFileAtPath(nullptr), paramErr);
}

TEST_F(JoticExportTest, FailuresKeepAnExistingFile) {
  openPane();
  std::string target = path("kept.jotic");
  shelltest::writeFile(target, "earlier export");

  // An unwritable folder.
  fs::path locked = dir_.path() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  std::string inLocked = (locked / "x.jotic").string();
  if (access(locked.c_str(), W_OK) != 0) {  // not when running as root
    EXPECT_EQ(JOTICExportToFileAtPath(inLocked.c_str()), ioErr);
    EXPECT_FALSE(fs::exists(inLocked));
  }
  // A folder that does not exist.
  EXPECT_EQ(JOTICExportToFileAtPath(path("missing/x.jotic").c_str()), ioErr);

  // No options in the ticket: nothing to export, the old file intact.
  PMTicketReleaseItem(ticket_, CFSTR("com.orvel.print.JOTICOptions"));
  // The shell stamps the options on every write; take them out of the
  // settings by making the stamped value useless for the writer.
  setItem("com.orvel.print.JOTICOptions", CFSTR("not a dictionary"));
  jotictest::Held<CFMutableDictionaryRef> settings(JoticCopyExportSettings(ticket_));
  EXPECT_EQ(WriteJOTICToSink(&jotictest::kCapture, settings, 0, nullptr), kJoticNothingToExportErr);
  EXPECT_EQ(shelltest::readFile(target).value_or(""), "earlier export");

  // A missing print-settings ticket.
  PMTicketRef keep = ticket_;
  PMTicketRetain(keep);
  ASSERT_EQ(PMSessionSetDataInSession(session_, kPDE_PMPrintSettingsRef, nullptr), noErr);
  EXPECT_NE(JOTICExportToFileAtPath(target.c_str()), noErr);
  EXPECT_EQ(shelltest::readFile(target).value_or(""), "earlier export");
  SInt32 handle = PlatformTicketHandle(keep);
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &handle);
  PMSessionSetDataInSession(session_, kPDE_PMPrintSettingsRef, number);
  CFRelease(number);
  PMTicketRelease(keep);

  // Then a successful export replaces it.
  EXPECT_EQ(JOTICExportToFileAtPath(target.c_str()), noErr);
  std::string text = shelltest::readFile(target).value_or("");
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_EQ(jotictest::validate(text), "");
}

// The put-file dialog, answered as a person would: the export lands in the
// chosen folder under the chosen name; a cancel writes nothing.
TEST_F(JoticExportTest, PutFileDialog) {
  openPane();
  std::string folder = (dir_.path() / "exports").string();
  fs::create_directories(folder);
  OSStatus status = -1;
  auto exportStep = [&status](WindowRef) { status = RunModalJOTICExportDialog(); };
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    EXPECT_TRUE(bot.perform(window_, robot::Steps().saveAs(folder + "/Ticket one.jotic").call("export", exportStep)));
  }
  EXPECT_EQ(status, noErr);
  std::string text = shelltest::readFile(fs::path(folder) / "Ticket one.jotic").value_or("");
  EXPECT_EQ(jotictest::validate(text), "") << text;
  status = -1;
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    EXPECT_TRUE(bot.perform(window_, robot::Steps().cancelFileDialog().call("export", exportStep)));
  }
  EXPECT_EQ(status, noErr);
  // A failed export after Save is the dialog's answer: here the session
  // has lost its print-settings ticket.
  status = noErr;
  PMTicketRetain(ticket_);
  ASSERT_EQ(PMSessionSetDataInSession(session_, kPDE_PMPrintSettingsRef, nullptr), noErr);
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    EXPECT_TRUE(bot.perform(window_, robot::Steps().saveAs(folder + "/second.jotic").call("export", exportStep)));
  }
  EXPECT_NE(status, noErr);
  SInt32 handle = PlatformTicketHandle(ticket_);
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &handle);
  PMSessionSetDataInSession(session_, kPDE_PMPrintSettingsRef, number);
  CFRelease(number);
  PMTicketRelease(ticket_);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
