// Merging imported settings into the print-settings ticket on a running
// pane (the shell tests' bundle: the shell with six recording panels): the
// typed setters with client "ORVEL", empty and NULL inputs, the panels'
// re-read, the DEBUG lines without passcodes, and the files chosen in the
// import dialog.
#include <cstring>
#include <fstream>

#include "jotic/DeviceProfile.h"
#include "jotic/JoticImport.h"
#include "platform/robot.h"
#include "services/TicketAccess.h"
#include "shell/shell_fixture.h"
#include "support/NumberDictionary.h"

namespace {

// The tests put settings through the merge or the file import, then read the ticket back by key
// and look at the log that the recording panels leave. Each test opens the pane first, because the
// merge works on that pane's session and its panels. Tests that judge the re-read empty the log
// with takeLog just before the call, so that entries from opening the pane or from an earlier
// import do not count. Values are compared by content, and files for the import are written into
// the test's own directory.
class Merge : public shelltest::ShellTest {
 protected:
  // Asks the session again on each call instead of keeping the reference. A failure is recorded
  // but does not stop the test; the caller then gets the null that t started with.
  PMTicketRef ticket() {
    PMTicketRef t = nullptr;
    EXPECT_EQ(GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &t), noErr);
    return t;
  }
  // Gives the ticket's value for a key, or null when the lookup fails, so a test can check for
  // absence by comparing with nullptr. The callers use the value without releasing it. The client
  // is looked up only when asked for and its status is ignored, so the caller must set it to null
  // beforehand.
  CFTypeRef item(const char* key, CFStringRef* client = nullptr) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = nullptr;
    if (PMTicketGetItem(ticket(), kPMTopLevel, kPMTopLevel, k, &value) != noErr) value = nullptr;
    if (client) PMTicketGetClientID(ticket(), k, client);
    CFRelease(k);
    return value;
  }
  static CFMutableDictionaryRef newSettings() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  }
  // Whether every panel re-read the ticket (Sync with direction 1).
  static bool everyPanelReRead(const std::vector<std::string>& log) {
    // The entries looked for are "1:Sync1" to "6:Sync1". Their order does not matter and other
    // entries may stand between them, but one missing panel is enough for false.
    for (int panel = 1; panel <= 6; ++panel)
      if (std::find(log.begin(), log.end(), std::to_string(panel) + ":Sync1") == log.end()) return false;
    return true;
  }
  std::string write(const std::string& name, const std::string& text) {
    std::filesystem::path path = dir_ / name;
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before an import opens the path.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
};

// One value of each type goes in with a single merge: dictionary, array, number, string, boolean,
// date and data, and a UUID as the type that must stay out.
TEST_F(Merge, EveryTypeGoesInWithTheImportsClientAndThePanelsReRead) {
  openPane();
  ASSERT_TRUE(NimboProfileLoaded());  // the shell's Initialize loaded it
  CFMutableDictionaryRef settings = newSettings();
  CFMutableDictionaryRef inner = newSettings();
  WriteTicketValue(inner, CFSTR("Size"), 4);
  // An empty list is still a value: it has to arrive in the ticket as an empty array and not be
  // dropped.
  CFArrayRef list = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  SInt32 three = 3;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &three);
  CFDateRef date = CFDateCreate(nullptr, 1000.0);
  const UInt8 bytes[] = {1, 2, 3};
  CFDataRef data = CFDataCreate(nullptr, bytes, 3);
  CFUUIDRef uuid = CFUUIDCreate(nullptr);
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.JobLevelStock"), inner);
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.SpecialPages.InsertList"), list);
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.FinishingDuplex"), number);
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.JobNotesMessage"), CFSTR("hello"));
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.TonerSaver"), kCFBooleanTrue);
  CFDictionarySetValue(settings, CFSTR("com.orvel.test.Date"), date);
  CFDictionarySetValue(settings, CFSTR("com.orvel.test.Data"), data);
  CFDictionarySetValue(settings, CFSTR("com.orvel.test.UUID"), uuid);
  takeLog();
  EXPECT_EQ(JOTICImportMergeIntoJobTicket(session_, settings), noErr);
  EXPECT_TRUE(everyPanelReRead(takeLog()));
  for (const char* key : {"com.orvel.print.JobLevelStock", "com.orvel.print.SpecialPages.InsertList",
                          "com.orvel.print.FinishingDuplex", "com.orvel.print.JobNotesMessage",
                          "com.orvel.print.TonerSaver", "com.orvel.test.Date", "com.orvel.test.Data"}) {
    CFStringRef client = nullptr;
    CFTypeRef value = item(key, &client);
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    // The null check comes first because CFEqual does not accept null. CFEqual compares contents,
    // so it does not matter whether the ticket holds the same object or an equal one.
    EXPECT_TRUE(value && CFEqual(value, CFDictionaryGetValue(settings, k))) << key;
    EXPECT_TRUE(client && CFEqual(client, CFSTR("ORVEL"))) << key;
    // Starts as true so that a lookup that writes nothing fails the check below instead of passing
    // by accident.
    Boolean locked = true;
    PMTicketGetLockedState(ticket(), k, &locked);
    EXPECT_FALSE(locked) << key;
    CFRelease(k);
  }
  // The merge returned noErr with the UUID among the settings, so a value of another type is left
  // out without stopping the rest.
  EXPECT_EQ(item("com.orvel.test.UUID"), nullptr);  // not a ticket value
  // The settings dictionary retains what was put into it, so the references created above are
  // still owned here. They are released only now because the loop compares the ticket with
  // settings.
  for (CFTypeRef o : {static_cast<CFTypeRef>(settings), static_cast<CFTypeRef>(inner), static_cast<CFTypeRef>(list),
                      static_cast<CFTypeRef>(number), static_cast<CFTypeRef>(date), static_cast<CFTypeRef>(data),
                      static_cast<CFTypeRef>(uuid)})
    CFRelease(o);
}

// With booklet layout or a forced size on, the panels read the job's own
// paper back from the size kept beside the job stock: an imported job stock
// must replace it, or the next write would bring the old paper back.
TEST_F(Merge, AnImportedJobStockReplacesTheKeptOwnSize) {
  struct Case {
    const char* name;
    bool kept;                      // the ticket keeps an own size
    std::vector<std::pair<const char*, SInt32>> imported;  // the imported job stock
    std::vector<std::pair<const char*, SInt32>> expected;  // the kept own size after (none: no key)
  };
  // In the first case the kept size is Size 75, Width 10000, Length 14000, ForcedSize 9, and the
  // import brings Size 5 and Type 2. Afterwards Size 5 and ForcedSize 9 remain: the old
  // measurements go, Type is not taken over, and ForcedSize survives because it does not describe
  // the paper.
  const Case cases[] = {
      {"a named size over a custom one", true, {{"Size", 5}, {"Type", 2}}, {{"Size", 5}, {"ForcedSize", 9}}},
      {"a custom size over a named one", true, {{"Size", 75}, {"Width", 20000}, {"Length", 30000}},
       {{"Size", 75}, {"Width", 20000}, {"Length", 30000}, {"ForcedSize", 9}}},
      {"no size kept aside: none is made", false, {{"Size", 5}}, {}},
  };
  openPane();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pane is opened once for all cases, so the kept size of the previous case is still in the
    // ticket. Without this the last case, which expects no key, would find one. The status is not
    // checked, as the first case may have nothing to remove.
    PMTicketReleaseItem(ticket(), CFSTR("com.orvel.print.JobLevelStockOwnSize"));
    if (c.kept) {
      CFMutableDictionaryRef own = newSettings();
      WriteTicketValue(own, CFSTR("Size"), 75);
      WriteTicketValue(own, CFSTR("Width"), 10000);
      WriteTicketValue(own, CFSTR("Length"), 14000);
      WriteTicketValue(own, CFSTR("ForcedSize"), 9);
      ASSERT_EQ(PMTicketSetCFDictionary(ticket(), CFSTR("com.orvel.print"), CFSTR("com.orvel.print.JobLevelStockOwnSize"),
                                        own, false),
                noErr);
      CFRelease(own);
    }
    CFMutableDictionaryRef stock = newSettings();
    for (const auto& [key, value] : c.imported) {
      CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
      WriteTicketValue(stock, k, value);
      CFRelease(k);
    }
    CFMutableDictionaryRef settings = newSettings();
    CFDictionarySetValue(settings, CFSTR("com.orvel.print.JobLevelStock"), stock);
    ASSERT_EQ(JOTICImportMergeIntoJobTicket(session_, settings), noErr);
    CFTypeRef kept = item("com.orvel.print.JobLevelStockOwnSize");
    // No expected entries means that the key itself must be absent; an empty dictionary would
    // fail.
    if (c.expected.empty()) {
      EXPECT_EQ(kept, nullptr);
    } else {
      ASSERT_TRUE(kept && CFGetTypeID(kept) == CFDictionaryGetTypeID());
      CFDictionaryRef own = static_cast<CFDictionaryRef>(kept);
      // The count catches entries that should have gone. A stale Width left beside a named size
      // would not be noticed by the loop below, which looks up only the expected keys.
      EXPECT_EQ(CFDictionaryGetCount(own), static_cast<CFIndex>(c.expected.size()));
      for (const auto& [key, value] : c.expected) EXPECT_EQ(testsupport::numberIn(own, key), value) << key;
    }
    CFRelease(stock);
    CFRelease(settings);
  }
}

// A null session or null settings is an error, while an empty dictionary is a success with nothing
// to do. The log is read once after all three calls, so it covers each of them.
TEST_F(Merge, NothingToMergeChangesNothing) {
  openPane();
  CFMutableDictionaryRef settings = newSettings();
  takeLog();
  EXPECT_EQ(JOTICImportMergeIntoJobTicket(nullptr, settings), paramErr);
  EXPECT_EQ(JOTICImportMergeIntoJobTicket(session_, nullptr), paramErr);
  EXPECT_EQ(JOTICImportMergeIntoJobTicket(session_, settings), noErr);
  EXPECT_TRUE(takeLog().empty());  // no re-read either
  CFRelease(settings);
}

TEST_F(Merge, TheDiagnosticsGoToStandardErrorWithoutPasscodes) {
  openPane();
  CFMutableDictionaryRef settings = newSettings();
  CFMutableDictionaryRef jobType = newSettings();
  WriteTicketValue(jobType, CFSTR("JobType"), 3);
  CFDictionarySetValue(jobType, CFSTR("SecurePrintPassword"), CFSTR("8241"));
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.JobType"), jobType);
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.JobNotesMessage"), CFSTR("hello"));
  testing::internal::CaptureStdout();
  // Both streams are captured before the merge, so a diagnostic line that strays to standard
  // output fails the test as well.
  testing::internal::CaptureStderr();
  EXPECT_EQ(JOTICImportMergeIntoJobTicket(session_, settings), noErr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(err.find("DEBUG: JOTIC import: com.orvel.print.JobNotesMessage = \"hello\"\n"), std::string::npos) << err;
  // The rest of the job type dictionary must still be printed. This shows that the passcode is
  // missing because it was left out itself, and not because the whole dictionary was.
  EXPECT_NE(err.find("\"JobType\" = 3"), std::string::npos) << err;
  EXPECT_EQ(err.find("8241"), std::string::npos) << err;
  CFRelease(jobType);
  CFRelease(settings);
}

TEST_F(Merge, TheChosenFilesAreImportedAndUnreadableOnesChangeNothing) {
  openPane();
  const std::string good = write("good.jotic",
                                 "<jotic><job-template-attributes><sides syntax=\"keyword\">two-sided-short-edge</sides>"
                                 "</job-template-attributes></jotic>");
  // Neither element is closed, so the file breaks off before the document is complete.
  const std::string bad = write("bad.jotic", "<jotic><job-template-attributes>");
  // The selection as the dialog gives it: one file reference per file.
  auto selection = [](std::initializer_list<std::string> paths) {
    AEDescList list;
    AECreateList(nullptr, 0, false, &list);
    for (const std::string& path : paths) {
      FSRef ref{};
      // The reference is zeroed and one byte less than its size is copied, so the path always ends
      // with a zero. A longer path would be cut off.
      std::strncpy(ref.path, path.c_str(), sizeof ref.path - 1);
      // Index 0 appends to the list, which keeps the files in the order given. The caller disposes
      // of the returned list.
      AEPutPtr(&list, 0, typeFSRef, &ref, sizeof ref);
    }
    return list;
  };
  AEDescList onlyBad = selection({bad});
  takeLog();
  EXPECT_EQ(JOTICImportFiles(onlyBad), kJOTICImportUnreadableErr);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(item("com.orvel.print.FinishingDuplex"), nullptr);
  AEDisposeDesc(&onlyBad);

  // The unreadable file comes first, so the good one is reached only if the import goes on after a
  // failure. One readable file is enough for noErr.
  AEDescList both = selection({bad, good});
  EXPECT_EQ(JOTICImportFiles(both), noErr);
  AEDisposeDesc(&both);
  SInt32 duplex = 0;
  CFTypeRef value = item("com.orvel.print.FinishingDuplex");
  ASSERT_NE(value, nullptr);
  CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &duplex);
  EXPECT_EQ(duplex, 3);

  // The same through the dialog, a person choosing the file.
  const std::string other = write("other.jotic",
                                  "<jotic><job-template-attributes><sides syntax=\"keyword\">one-sided</sides>"
                                  "</job-template-attributes></jotic>");
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  takeLog();
  EXPECT_TRUE(bot.perform(window_, robot::Steps().chooseFile({other}).call("import", [](WindowRef) {
    EXPECT_EQ(RunModalJOTICImportDialog(), noErr);
  })));
  EXPECT_TRUE(everyPanelReRead(takeLog()));
  value = item("com.orvel.print.FinishingDuplex");
  ASSERT_NE(value, nullptr);
  CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &duplex);
  // The ticket held 3 from the two-sided file before, so this also shows that a later import
  // overwrites an existing value with 1 for one-sided.
  EXPECT_EQ(duplex, 1);
}

}  // namespace
