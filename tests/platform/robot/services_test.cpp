// The robot against the toolkit's standard alerts and help, as a person
// uses them inside a modal dialog.
#include <fstream>

#include "TestDialogs.h"
#include "platform/system.h"

namespace robottest {
namespace {

using ServicesTest = RobotTest;

// The dialog's Delete button asks through a standard alert and deletes
// only on its OK button, as the product's delete commands do.
TEST_F(ServicesTest, AlertInsideADialogIsAnsweredByButton) {
  // Pairs the button the robot presses with the number of deletions that must follow.
  struct Case {
    robot::Button button;
    int expectedDeletes;
  };
  for (const Case& c : {Case{robot::Button::Default, 1}, Case{robot::Button::Alternate, 0}}) {
    // Adds the button's name to any failure inside the loop, which otherwise would not tell which
    // case it came from.
    SCOPED_TRACE(robot::buttonName(c.button));
    // Each case gets its own robot and dialog, so the count of notifications below starts from
    // nothing.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    Dialog dialog("SpecialPages", "Special Pages");
    int deletes = 0;
    dialog.commands[kCmdDelete] = [&] {
      AlertStdCFStringAlertParamRec param;
      // Fills in the whole record first; only the texts and the cancel button are changed
      // afterwards.
      GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
      // The record takes plain pointers from these two strings, so both must stay in scope until
      // the alert has been run.
      cf::Ref<const __CFString> yes = str("Delete");
      cf::Ref<const __CFString> no = str("Keep");
      param.defaultText = yes.get();
      param.cancelText = no.get();
      param.cancelButton = kAlertStdAlertCancelButton;
      DialogRef alert = nullptr;
      // A failing ASSERT in this lambda leaves only the handler, not the test; the count of
      // deletions then shows that something went wrong.
      ASSERT_EQ(noErr, CreateStandardAlert(kAlertCautionAlert, str("Delete all special pages?").get(), nullptr,
                                           &param, &alert));
      // Starts at 0, which is not the OK button, so an alert that sets nothing deletes nothing.
      DialogItemIndex hit = 0;
      ASSERT_EQ(noErr, RunStandardAlert(alert, nullptr, &hit));
      if (hit == kAlertStdAlertOKButton) ++deletes;
    };
    // The answer is queued ahead of the click on Delete, because the alert opens and waits inside
    // that click.
    bot.queue("SpecialPages",
              robot::Steps().answer(c.button, "Delete all special pages?").click(kDeleteID).click(kOkID));
    EXPECT_EQ(noErr, dialog.run());
    EXPECT_EQ(kHICommandOK, dialog.endedWith);
    EXPECT_EQ(c.expectedDeletes, deletes);
    ASSERT_EQ(1u, bot.notifications().size());
    // The text given as cancelText appears as the alternate button, which is why Button::Alternate
    // is the case with no deletion.
    EXPECT_EQ("Keep", bot.notifications()[0].alternateButton);
    EXPECT_FALSE(bot.failed());
  }
}

// A help button that opens a page the book does not have: the robot's
// reader lists it, so a test can check every page a dialog opens.
TEST_F(ServicesTest, MissingHelpPageIsListedAndTagsAreRead) {
  std::filesystem::path bundle = std::filesystem::path(dir) / "Pane.plugin";
  std::filesystem::create_directories(bundle / "Contents/Resources/Help");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the book is registered.
  std::ofstream(bundle / "Contents/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleHelpBookName</key><string>Pane Help</string>"
         "<key>CFBundleHelpBookFolder</key><string>Help</string></dict></plist>\n";
  std::ofstream(bundle / "Contents/Resources/Help/index.html") << "<html></html>";
  FSRef ref;
  ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(bundle.c_str()), &ref, nullptr));
  ASSERT_EQ(noErr, AHRegisterHelpBook(&ref));
  // Drops requests recorded earlier in the same process; the count below expects exactly the two
  // made here.
  ui::help::clearRequests();

  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  Dialog dialog("Finishing", "Finishing");
  HMHelpContentRec tag{};
  tag.version = kMacHelpVersion;
  tag.content[0].contentType = kHMCFStringContent;
  // Kept in a variable because the record holds only the pointer.
  cf::Ref<const __CFString> tagText = str("Shows help");
  tag.content[0].u.tagCFString = tagText.get();
  tag.content[1].contentType = kHMNoContent;
  ASSERT_EQ(noErr, HMSetControlHelpContent(dialog.more, &tag));
  // The first call names no page and the second a page that was never written. Both are recorded
  // as requests, but only the second may be listed as missing.
  dialog.commands[kCmdMore] = [] {
    AHGotoPage(str("Pane Help").get(), nullptr, nullptr);
    AHGotoPage(str("Pane Help").get(), str("finishing/trim.html").get(), nullptr);
  };
  bot.queue("Finishing", robot::Steps().click(kMoreID).click(kOkID));
  EXPECT_EQ(noErr, dialog.run());

  EXPECT_EQ(std::optional<std::string>("Shows help"), robot::helpTagOf(dialog.more));
  // A control without a tag gives no value at all, which differs from a tag with an empty text.
  EXPECT_EQ(std::nullopt, robot::helpTagOf(dialog.ok));
  EXPECT_EQ(2u, robot::helpRequests().size());
  std::vector<ui::help::Request> missing = robot::missingHelpPages();
  ASSERT_EQ(1u, missing.size());
  EXPECT_EQ("finishing/trim.html", missing[0].page);
  EXPECT_FALSE(bot.failed());
}

}  // namespace
}  // namespace robottest
