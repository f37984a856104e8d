// The Job Notes preferences: the file's round trip and what a missing or
// damaged file reads as, and the dialog through the robot (the boxes it
// opens with, OK storing, Cancel changing nothing, help), with its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "panels/JobNotesPreferences.h"
#include "services/Preferences.h"
#include "support/ProductFixture.h"

namespace {

namespace fs = std::filesystem;
using producttest::ProductTest;

// Each test works in the fixture's own folder, so a preferences file exists only if the test made
// one.
class JobNotesPreferencesTest : public ProductTest {
 protected:
  fs::path file() const { return dir_.path() / "config" / "Preferences" / "com.orvel.print.jobnotes.plist"; }
  // Runs the dialog with the steps; answers its status.
  OSStatus run(robot::Steps steps, JobNotesPreferencesOptions* options, short* result) {
    // The steps are queued first because the call that runs the dialog returns only once it is
    // closed. They must therefore end with a button that closes it.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("JobNotesPrefs", std::move(steps));
    return RunModalJobNotesPreferencesDialog(bundle_, 0, 0, options, result);
  }
};

struct RoundTripCase {
  JobNotesPreferencesOptions stored;
};

class PreferencesRoundTrip : public JobNotesPreferencesTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Stores one set of values, reads it back through the interface and then looks at the file's text,
// so that a matching mistake in storing and reading would still show.
TEST_P(PreferencesRoundTrip, StoredValuesReadBackAs32BitNumbers) {
  const JobNotesPreferencesOptions stored = GetParam().stored;
  ASSERT_EQ(StoreJobNotesPreferences(&stored), noErr);
  // Stored values are 0 or 1, so a field that was never filled in would still be -1 and fail.
  JobNotesPreferencesOptions read{-1, -1, -1};
  ASSERT_EQ(RetrieveJobNotesPreferences(&read), noErr);
  EXPECT_EQ(read.useDocumentNameAsJobName, stored.useDocumentNameAsJobName);
  EXPECT_EQ(read.useLoginNameAsSenderName, stored.useLoginNameAsSenderName);
  EXPECT_EQ(read.useLoginNameAsRecipientName, stored.useLoginNameAsRecipientName);
  auto text = shelltest::readFile(file());
  ASSERT_TRUE(text);
  // The value must be an integer element on its own line after the key, indented by one tab. For
  // {1, 0, 1} the text sought ends in <integer>0</integer>.
  EXPECT_NE(text->find("<key>useLoginNameAsSenderName</key>\n\t<integer>" +
                       std::to_string(stored.useLoginNameAsSenderName) + "</integer>"),
            std::string::npos)
      << *text;
}

INSTANTIATE_TEST_SUITE_P(Values, PreferencesRoundTrip,
                         ::testing::Values(RoundTripCase{{1, 0, 1}}, RoundTripCase{{0, 0, 0}},
                                           RoundTripCase{{0, 1, 0}}, RoundTripCase{{1, 1, 1}}));

struct FileCase {
  const char* name;
  // Written to the file as it stands, so it may be something that is not a property list at all.
  const char* contents;  // nullptr: no file
  JobNotesPreferencesOptions expected;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class PreferencesFile : public JobNotesPreferencesTest, public ::testing::WithParamInterface<FileCase> {};

// Reading succeeds whatever state the file is in, and each value that cannot be had from it falls
// back to 1 on its own.
TEST_P(PreferencesFile, WhatIsMissingReadsAsOn) {
  if (GetParam().contents) shelltest::writeFile(file(), GetParam().contents);
  JobNotesPreferencesOptions read{-1, -1, -1};
  ASSERT_EQ(RetrieveJobNotesPreferences(&read), noErr);
  EXPECT_EQ(read.useDocumentNameAsJobName, GetParam().expected.useDocumentNameAsJobName);
  EXPECT_EQ(read.useLoginNameAsSenderName, GetParam().expected.useLoginNameAsSenderName);
  EXPECT_EQ(read.useLoginNameAsRecipientName, GetParam().expected.useLoginNameAsRecipientName);
}

// Macros, not constants, because only string literals placed side by side are joined by the
// compiler into one text.
#define kPlistHead "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
#define kPlistTail "</dict>\n</plist>\n"

// NotNumbers shows that keys are judged one by one: the string "0" is no number and reads as 1,
// while the integer 0 beside it is kept, giving {1, 0, 1}.
INSTANTIATE_TEST_SUITE_P(
    Files, PreferencesFile,
    ::testing::Values(
        FileCase{"NoFile", nullptr, {1, 1, 1}},
        FileCase{"OneKey", kPlistHead "<key>useLoginNameAsRecipientName</key><integer>0</integer>\n" kPlistTail,
                 {1, 1, 0}},
        FileCase{"NotNumbers",
                 kPlistHead "<key>useDocumentNameAsJobName</key><string>0</string>\n"
                            "<key>useLoginNameAsSenderName</key><integer>0</integer>\n" kPlistTail,
                 {1, 0, 1}},
        FileCase{"NotAPropertyList", "garbage", {1, 1, 1}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(JobNotesPreferencesTest, WithoutAPreferencesFolderEverythingIsOn) {
  // With an ordinary file in this place, no Preferences folder can exist beneath it.
  shelltest::writeFile(dir_.path() / "config", "a file where the folder would be");
  // Starts from zeros so that the ones expected below must have been set by the call.
  JobNotesPreferencesOptions read{0, 0, 0};
  ASSERT_EQ(RetrieveJobNotesPreferences(&read), noErr);
  EXPECT_EQ(read.useDocumentNameAsJobName, 1);
  EXPECT_EQ(read.useLoginNameAsSenderName, 1);
  EXPECT_EQ(read.useLoginNameAsRecipientName, 1);
}

// ---- The dialog -------------------------------------------------------------------------

const robot::Target kDocumentBox{'Vjnp', kJobNotesUseDocumentNameCheckID};
const robot::Target kSenderBox{'Vjnp', kJobNotesSenderLoginCheckID};
const robot::Target kRecipientBox{'Vjnp', kJobNotesRecipientLoginCheckID};

TEST_F(JobNotesPreferencesTest, WithoutAFileTheDialogOpensCheckedAndOKStoresTheChoice) {
  // The boxes still open checked, so the dialog takes its starting state from the preferences and
  // not from the caller's values.
  JobNotesPreferencesOptions options{7, 7, 7};
  short result = 0;
  ASSERT_EQ(run(robot::Steps()
                    .expectValue(kDocumentBox, 1)
                    .expectValue(kSenderBox, 1)
                    .expectValue(kRecipientBox, 1)
                    .expectText(kSenderBox, "Use Login Name as Sender Name")
                    .snapshot(producttest::picturePath("jobnotes-preferences.png"))
                    .click(kDocumentBox)
                    .click("OK"),
                &options, &result),
            noErr);
  // OK answers 1 and Cancel, in the next test, 2. The return status is noErr for both, so a caller
  // has to look at the result to tell them apart.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(options.useDocumentNameAsJobName, 0);
  EXPECT_EQ(options.useLoginNameAsSenderName, 1);
  JobNotesPreferencesOptions stored{};
  // Reads the file again to show that OK stored the choice as well as handing it to the caller.
  RetrieveJobNotesPreferences(&stored);
  EXPECT_EQ(stored.useDocumentNameAsJobName, 0);
  EXPECT_EQ(stored.useLoginNameAsRecipientName, 1);

  // Opened again, it shows the stored choice.
  ASSERT_EQ(run(robot::Steps().expectValue(kDocumentBox, 0).expectValue(kSenderBox, 1).click("OK"), &options, &result),
            noErr);
}

TEST_F(JobNotesPreferencesTest, CancelChangesNeitherTheCallerNorTheFile) {
  const JobNotesPreferencesOptions stored{1, 0, 1};
  StoreJobNotesPreferences(&stored);
  const auto before = shelltest::readFile(file());
  // The dialog yields only 0 or 1, so a remaining 5 proves the caller's options were not written.
  JobNotesPreferencesOptions options{5, 5, 5};
  short result = 0;
  ASSERT_EQ(run(robot::Steps().expectValue(kSenderBox, 0).click(kSenderBox).click(kRecipientBox).click("Cancel"),
                &options, &result),
            noErr);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(options.useLoginNameAsSenderName, 5);
  // Comparing the whole contents also catches a rewrite that changes only the form of the file.
  EXPECT_EQ(shelltest::readFile(file()), before);
}

TEST_F(JobNotesPreferencesTest, HelpOpensThePreferencesPage) {
  JobNotesPreferencesOptions options{};
  short result = 0;
  // Help leaves the dialog open, so Cancel is needed to end it.
  ASSERT_EQ(run(robot::Steps().click("?").click("Cancel"), &options, &result), noErr);
  const auto requests = robot::helpRequests();
  ASSERT_FALSE(requests.empty());
  // The newest request is the last in the list; found tells that the page it names was there.
  EXPECT_EQ(requests.back().page, "job_notes_d/db_preferences_d.htm");
  EXPECT_TRUE(requests.back().found);
}

}  // namespace
