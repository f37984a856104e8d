// The Saved Job dialog from the product's bundle, played by the robot on
// the Paper/Output panel's context: the saved-job fields it confirms and
// the job-name history it keeps in a temporary Preferences folder, the
// secure-print passcode, the panel's job type opening it, and its picture
// saved for review.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "paperoutput/PanelFixture.h"
#include "paperoutput/SavedJobDialog.h"
#include "platform/robot.h"
#include "shell/TempFolders.h"
#include "services/TicketAccess.h"
#include "services/VComboBox.h"

namespace {

using potest::PanelTest;
using potest::Snapshot;
using potest::utf8;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Steps find a control by this signature and number pair, so the pairs here have to match the
// control IDs in the dialog.
const robot::Target kSaveOptions{'VPDE', 2000};
const robot::Target kJobName{'VPDE', 2002};
const robot::Target kFormat{'VPDE', 2004};
const robot::Target kSecurePrint{'VPDE', 2005};
const robot::Target kPasscode{'VPDE', 2007};
const robot::Target kConfirmation{'VPDE', 2010};
const robot::Target kOK{'VPDE', 1};
const robot::Target kCancel{'VPDE', 2};

// The literal is above the signed 32-bit maximum, so the cast turns it into the lowest value,
// -2147483648. The cases expect it after "Printer Default" is chosen over an imported format.
constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000);

// Gives the tests an open panel whose context already has the Saved Job type, so run() can open
// the dialog on it directly. setName and setPasscode prepare the context beforehand, and history()
// reads back what OK stored.
class SavedJobTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    openPanel();
    context_->JobType = kJobTypeSavedJob;
  }

  // Runs the dialog with the steps; answers its status.
  OSStatus run(robot::Steps steps, std::vector<robot::Notification>* notices = nullptr) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    // The dialog is modal and does not return until it is closed, so the steps have to be waiting
    // in the queue before it opens.
    bot.queue("withFormat", std::move(steps));
    OSStatus status = RunModalSavedJobDialog(context_);
    if (notices) *notices = bot.notifications();
    return status;
  }

  // The old string is released before the new one is copied, so name must not be the context's own
  // string. The context owns the copy and the caller keeps its own reference; null clears the
  // field.
  void setName(CFStringRef name) {
    if (context_->SavedJobName) CFRelease(context_->SavedJobName);
    context_->SavedJobName = name ? CFStringCreateCopy(nullptr, name) : nullptr;
  }
  // The flag follows the string: a passcode turns secure printing on, null turns it off and clears
  // the field.
  void setPasscode(CFStringRef passcode) {
    if (context_->SecurePrintPassword) CFRelease(context_->SecurePrintPassword);
    context_->SecurePrintPassword = passcode ? CFStringCreateCopy(nullptr, passcode) : nullptr;
    context_->securePrint = passcode != nullptr;
  }

  // Names come in stored order, newest first. A missing history gives an empty list, the same as a
  // stored empty one, so the cases can expect {} for both.
  static Strings history() {
    Strings out;
    CFMutableArrayRef stored = CopyInputHistory(kSavedJobNamesHistoryKey);
    for (CFIndex i = 0; stored && i < CFArrayGetCount(stored); ++i)
      out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(stored, i))));
    if (stored) CFRelease(stored);
    return out;
  }
  fs::path historyFile() const { return dir_ / "Preferences" / "com.orvel.print.inputhistory.plist"; }
};

// ---- The saved-job fields and the history ---------------------------------------------

struct SavedJobCase {
  // Becomes part of the GoogleTest name, so it may hold only letters, digits and underscores and
  // must be unique in the table.
  const char* name;
  // The context before.
  bool useJobName;
  const char* savedJobName;
  SInt32 mediaType;
  SInt32 saveDisposition;
  // What the user does, OK included.
  std::function<robot::Steps()> steps;
  // The context after, and the history.
  bool expectUseJobName;
  // The name stays in the context even when the document name is used: "Typed" is still there
  // after "Use Document Name" is chosen.
  const char* expectName;
  SInt32 expectMediaType;
  SInt32 expectDisposition;
  Strings expectHistory;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of SavedJobCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SavedJobCase& c, std::ostream* os) { *os << c.name; }

class SavedJobTable : public SavedJobTest, public ::testing::WithParamInterface<SavedJobCase> {};

TEST_P(SavedJobTable, ConfirmsIntoTheContextAndTheHistory) {
  const SavedJobCase& c = GetParam();
  context_->UseJobName = c.useJobName;
  CFStringRef name = CFStringCreateWithCString(nullptr, c.savedJobName, kCFStringEncodingUTF8);
  setName(name);
  CFRelease(name);
  context_->MediaType = c.mediaType;
  context_->SaveDisposition = c.saveDisposition;
  ASSERT_EQ(run(c.steps()), noErr);
  EXPECT_EQ(bool(context_->UseJobName), c.expectUseJobName);
  EXPECT_EQ(utf8(context_->SavedJobName), c.expectName);
  EXPECT_EQ(context_->MediaType, c.expectMediaType);
  EXPECT_EQ(context_->SaveDisposition, c.expectDisposition);
  EXPECT_EQ(history(), c.expectHistory);
}

// Imported formats 1, 2 and 5 pass through OK unchanged when the popup is not touched, and 1 is
// seen there as "Printer Default". Choosing an item, even "Printer Default", replaces the value: 4
// becomes kUnset. The unknown 77 becomes kUnset without any choice.
const SavedJobCase kSavedJobCases[] = {
    {"the_document_name_item_is_kept", true, "Earlier", kSavedJobFormatPDF, 1,
     [] {
       // The field shows the item's text and not "Earlier", because UseJobName is on. OK keeps
       // "Earlier" in the context and stores nothing in the history.
       return robot::Steps()
           .expectText(kJobName, "Use Document Name")
           .expectValue(kSaveOptions, 1)
           .expectSelected(kFormat, "PDF")
           .click(kOK);
     },
     true, "Earlier", kSavedJobFormatPDF, 1, {}},
    {"a_typed_name_is_stored", true, "", kUnset, 1,
     [] { return robot::Steps().type(kJobName, "Quarterly Report").click("Save and Print").click(kOK); }, false,
     "Quarterly Report", kUnset, 2, {"Quarterly Report"}},
    {"an_earlier_name_shows_and_stays", false, "Last Week", kUnset, 2,
     [] { return robot::Steps().expectText(kJobName, "Last Week").expectValue(kSaveOptions, 2).click(kOK); }, false,
     "Last Week", kUnset, 2, {"Last Week"}},
    {"the_document_name_chosen_from_the_list", false, "Typed", kUnset, 1,
     [] { return robot::Steps().choose(kJobName, "Use Document Name").click(kOK); }, true, "Typed", kUnset, 1, {}},
    {"forbidden_characters_are_refused", true, "", kUnset, 1,
     [] { return robot::Steps().type(kJobName, "a/b:c*d?").expectText(kJobName, "abcd").click(kOK); }, false, "abcd",
     kUnset, 1, {"abcd"}},
    {"an_imported_tiff_is_kept", true, "", 1, 1,
     [] { return robot::Steps().expectSelected(kFormat, "Printer Default").click(kOK); }, true, "", 1, 1, {}},
    {"an_imported_multipage_tiff_is_kept", true, "", 2, 1, [] { return robot::Steps().click(kOK); }, true, "", 2, 1,
     {}},
    {"an_imported_printer_format_is_kept", true, "", 5, 1, [] { return robot::Steps().click(kOK); }, true, "", 5, 1,
     {}},
    {"an_imported_format_gives_way_to_a_choice", true, "", 4, 1,
     [] { return robot::Steps().choose(kFormat, "PDF").click(kOK); }, true, "", kSavedJobFormatPDF, 1, {}},
    {"choosing_the_default_over_an_imported_format", true, "", 4, 1,
     [] { return robot::Steps().choose(kFormat, "Printer Default").click(kOK); }, true, "", kUnset, 1, {}},
    {"a_value_no_format_stands_for_is_the_default", true, "", 77, 1, [] { return robot::Steps().click(kOK); }, true,
     "", kUnset, 1, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SavedJobTable, ::testing::ValuesIn(kSavedJobCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Eleven names go in and ten are kept, so "job 1" drops out and the list runs from "job 11" to
// "job 2".
TEST_F(SavedJobTest, ConfirmedNamesComeBackNewestFirstAtMostTen) {
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "job " + std::to_string(i);
    ASSERT_EQ(run(robot::Steps().type(kJobName, name).click(kOK)), noErr);
  }
  const Strings stored = history();
  ASSERT_EQ(stored.size(), 10u);
  EXPECT_EQ(stored.front(), "job 11");
  EXPECT_EQ(stored.back(), "job 2");
  // The next opening offers them after the document name item.
  ASSERT_EQ(run(robot::Steps().expectText(kJobName, "job 11").choose(kJobName, "job 5").click(kOK)), noErr);
  EXPECT_EQ(utf8(context_->SavedJobName), "job 5");
  // "job 5" also keeps its place in the list: choosing it does not move it to the front.
  EXPECT_EQ(history(), stored) << "a name the list offers is not stored again";
}

TEST_F(SavedJobTest, AnEmptiedNameDisablesOK) {
  // With the document name on, the field opens with text and OK enabled. Typing "" replaces that
  // text and disables OK; append then adds to the empty field, so the name is exactly "R".
  context_->UseJobName = true;
  auto steps = robot::Steps()
                   .expectEnabled(kOK)
                   .type(kJobName, "")
                   .expectEnabled(kOK, false)
                   .append(kJobName, "R")
                   .expectEnabled(kOK)
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_FALSE(context_->UseJobName);
  EXPECT_EQ(utf8(context_->SavedJobName), "R");

  // A context without a name opens with OK disabled; Escape still cancels.
  context_->UseJobName = false;
  // Both settings are needed: with UseJobName on, the field would show the document name item
  // instead of being empty.
  setName(CFSTR(""));
  ASSERT_EQ(run(robot::Steps().expectText(kJobName, "").expectEnabled(kOK, false).pressEscape()), noErr);
}

TEST_F(SavedJobTest, CancelTouchesNeitherTheContextNorTheHistory) {
  ASSERT_EQ(run(robot::Steps().type(kJobName, "Kept").click(kOK)), noErr);
  const auto fileBefore = shelltest::readFile(historyFile());
  // Without this check two missing files would compare equal at the end and the test would prove
  // nothing.
  ASSERT_TRUE(fileBefore);
  // Format 4 and a passcode give the steps something to change: choosing PDF replaces the format,
  // and the click on the check box turns secure printing off.
  context_->MediaType = 4;
  setPasscode(CFSTR("2468"));
  const Snapshot before(context_);
  auto steps = robot::Steps()
                   .type(kJobName, "Discarded")
                   .click("Save and Print")
                   .choose(kFormat, "PDF")
                   .click(kSecurePrint)
                   .click(kCancel);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_TRUE(before.same(context_));
  EXPECT_EQ(utf8(context_->SavedJobName), "Kept");
  EXPECT_EQ(utf8(context_->SecurePrintPassword), "2468");
  EXPECT_EQ(shelltest::readFile(historyFile()), fileBefore);
}

// ---- Secure printing ----------------------------------------------------------------------

TEST_F(SavedJobTest, TheCheckBoxAndThePasscodeLengthEnableTheFields) {
  // The letter in "12a3" is dropped, which leaves "123", one digit short of the minimum of four,
  // so the confirmation stays disabled. Appending "4" makes "1234" and enables it.
  auto steps = robot::Steps()
                   .expectValue(kSecurePrint, 0)
                   .expectEnabled(kPasscode, false)
                   .expectEnabled(kConfirmation, false)
                   .click(kSecurePrint)
                   .expectEnabled(kPasscode)
                   .expectEnabled(kConfirmation, false)
                   .type(kPasscode, "12a3")
                   .expectText(kPasscode, "123")
                   .expectEnabled(kConfirmation, false)
                   .append(kPasscode, "4")
                   .expectEnabled(kConfirmation)
                   .type(kConfirmation, "1234")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_TRUE(context_->securePrint);
  EXPECT_EQ(utf8(context_->SecurePrintPassword), "1234");
}

// The check box is ticked and no passcode is typed, so OK makes one and shows it in a notice.
// Eight rounds check its range, the notice and standard error.
TEST_F(SavedJobTest, APasscodeIsMadeFromTheRandomSourceAndNeverWrittenToStandardError) {
  std::vector<std::string> made;
  for (int run_ = 0; run_ < 8; ++run_) {
    // Without clearing it, the dialog would open with the last round's passcode and make no new
    // one.
    setPasscode(nullptr);
    std::vector<robot::Notification> notices;
    // The capture has to end before the first assertion: a fatal one returns at once and would
    // leave standard error captured.
    testing::internal::CaptureStderr();
    // The answer is queued before the click on OK, because the notice appears while that click is
    // being handled.
    const OSStatus status =
        run(robot::Steps().click(kSecurePrint).answer(robot::Button::Default, "Passcode Required").click(kOK),
            &notices);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, noErr);
    ASSERT_TRUE(context_->securePrint);
    const std::string passcode = utf8(context_->SecurePrintPassword);
    ASSERT_EQ(passcode.size(), 4u) << passcode;
    const int number = std::stoi(passcode);
    EXPECT_GE(number, 1000);
    EXPECT_LE(number, 9999);
    EXPECT_EQ(errors.find(passcode), std::string::npos) << errors;
    // The notice tells the user, and is marked secret.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].message.find(passcode), std::string::npos) << notices[0].message;
    EXPECT_NE(notices[0].message.find("4 to 10 digits"), std::string::npos) << notices[0].message;
    EXPECT_TRUE(notices[0].flags & kPlatformUserNotificationSecretMessageFlag);
    made.push_back(passcode);
  }
  // Eight draws from 9000 numbers are not all the same.
  EXPECT_NE(std::count(made.begin(), made.end(), made.front()), 8);
}

TEST_F(SavedJobTest, AConfirmationThatDiffersIsRefused) {
  std::vector<robot::Notification> notices;
  // The two entries differ in the last digit alone. The refusal empties the confirmation and keeps
  // the passcode, which is why the confirmation alone is typed again.
  auto steps = robot::Steps()
                   .click(kSecurePrint)
                   .type(kPasscode, "135790")
                   .type(kConfirmation, "135791")
                   .answer(robot::Button::Default, "Passcodes Differ")
                   .click(kOK)
                   // Still open, the confirmation emptied for a new try.
                   .expectText(kConfirmation, "")
                   .type(kConfirmation, "135790")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), &notices), noErr);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].message.find("135790"), std::string::npos) << "a refusal repeats no passcode";
  EXPECT_EQ(utf8(context_->SecurePrintPassword), "135790");
}

TEST_F(SavedJobTest, APasscodeTooShortIsRefused) {
  // Two digits are refused, but the field keeps them: appending "34" to "12" gives "1234".
  auto steps = robot::Steps()
                   .click(kSecurePrint)
                   .type(kPasscode, "12")
                   .answer(robot::Button::Default, "Passcode Too Short")
                   .click(kOK)
                   .append(kPasscode, "34")
                   .type(kConfirmation, "1234")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_EQ(utf8(context_->SecurePrintPassword), "1234");
}

TEST_F(SavedJobTest, SecurePrintingOffRemovesThePasscodeFromTheTicket) {
  setPasscode(CFSTR("8642"));
  PMTicketRef ticket = nullptr;
  ASSERT_EQ(GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &ticket), noErr);
  ASSERT_EQ(PaperOutputSyncTicket(context_, ticket, false), noErr);
  // Gives nullopt both without the job-type dictionary and without the passcode in it, so a
  // removed key is told apart from an empty string.
  auto storedPasscode = [&]() -> std::optional<std::string> {
    CFDictionaryRef jobType = nullptr;
    PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kJobTypeKey, &jobType);
    const void* value = jobType ? CFDictionaryGetValue(jobType, kJobTypeSecurePrintPasswordKey) : nullptr;
    if (!value) return std::nullopt;
    return utf8(static_cast<CFStringRef>(value));
  };
  ASSERT_EQ(storedPasscode(), "8642");

  auto steps = robot::Steps()
                   .expectValue(kSecurePrint, 1)
                   .expectText(kPasscode, "8642")
                   .expectText(kConfirmation, "8642")
                   .click(kSecurePrint)
                   .expectEnabled(kPasscode, false)
                   .expectEnabled(kConfirmation, false)
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_FALSE(context_->securePrint);
  EXPECT_EQ(context_->SecurePrintPassword, nullptr);
  // The dialog changes the context, so the ticket is written again, and this write has to take out
  // the key left by the first one.
  ASSERT_EQ(PaperOutputSyncTicket(context_, ticket, false), noErr);
  EXPECT_EQ(storedPasscode(), std::nullopt);
}

// ---- The panel opens it ----------------------------------------------------------------------

TEST_F(SavedJobTest, ThePanelsJobTypeAndSetupButtonOpenTheDialog) {
  context_->JobType = kJobTypeNormalPrint;
  SetPopupButtonToTicketValue(context_->jobTypePopup, kJobTypeNormalPrint);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Two sets of steps under one name: the first serves the dialog opened by the popup, the second
  // the one opened by the button.
  bot.queue("withFormat", robot::Steps().type(kJobName, "From the popup").click(kOK));
  bot.queue("withFormat", robot::Steps().click("Save and Print").click(kOK));
  // Choosing "Saved Job" opens the dialog at once.
  MenuRef menu = popupMenu(context_->jobTypePopup);
  MenuItemIndex savedJobItem = 0;
  // Menu items count from 1, so 0 can mean that nothing was found. The reference constant holds
  // the job type, which finds the item without relying on its title or place.
  for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
    URefCon refCon = 0;
    GetMenuItemRefCon(menu, i, &refCon);
    if (static_cast<SInt32>(refCon) == kJobTypeSavedJob) savedJobItem = i;
  }
  ASSERT_NE(savedJobItem, 0);
  ASSERT_EQ(ui::automation::choosePopupItem(context_->jobTypePopup, savedJobItem), noErr);
  EXPECT_EQ(context_->JobType, kJobTypeSavedJob);
  EXPECT_EQ(utf8(context_->SavedJobName), "From the popup");
  // The setup button opens it again.
  ASSERT_EQ(ui::automation::click(context_->jobTypeSetupButton), noErr);
  EXPECT_EQ(context_->SaveDisposition, kSaveDispositionSavePrint);
  EXPECT_FALSE(bot.failed());
}

// ---- The picture -----------------------------------------------------------------------------

TEST_F(SavedJobTest, ThePictureIsSavedForReview) {
  context_->UseJobName = true;
  context_->MediaType = kSavedJobFormatPDF;
  const std::string file = std::string(ORVEL_TEST_BINARY_DIR) + "/saved-job-dialog.png";
  std::error_code ec;
  // A picture left by an earlier run would satisfy the check at the end. The error code keeps a
  // failed removal from throwing.
  fs::remove(file, ec);
  auto steps = robot::Steps()
                   .click(kSecurePrint)
                   .type(kPasscode, "2580")
                   .snapshot(file)
                   .click(kCancel);
  ASSERT_EQ(run(std::move(steps)), noErr);
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
