// The custom value dialog from the repository's own nib, driven by the
// robot as a person would.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/robot.h"
#include "platform/ui.h"
#include "services/CustomValueDialog.h"
#include "shell/TempFolders.h"

namespace {

namespace fs = std::filesystem;

using shelltest::utf8;

// These signatures and numbers must match the control IDs in the nib, or the robot's steps find no
// control. The field's ID is written out again in the focus test below.
const robot::Target kField{'VPDE', 123456};
const robot::Target kHelp{'VPDE', 2};
const robot::Target kCancel{'VPDE', 3};
const robot::Target kOK{'VPDE', 4};

// A flat bundle in a temporary folder carrying the repository's Utilities
// nib and a help book name.
class CustomValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    bundle_ = makeBundle("Dialogs", true);
    ASSERT_NE(bundle_, nullptr);
  }
  void TearDown() override {
    // CFRelease must not be given null, which bundle_ still is when SetUp stops early.
    if (bundle_) CFRelease(bundle_);
  }
  // Without the nib it also leaves out the help pages and the registration, so the result is a
  // valid bundle that lacks just what the dialog loads.
  CFBundleRef makeBundle(const std::string& name, bool withNib) {
    const fs::path folder = dir_ / name;
    if (withNib) {
      fs::create_directories(folder / "English.lproj");
      fs::copy_file(fs::path(ORVEL_SHARED_FIXTURES) / "../../Resources/English.lproj/Utilities.nib",
                    folder / "English.lproj/Utilities.nib");
      shelltest::writeFile(folder / "English.lproj/OrvelHelp/index.html", "<html></html>\n");
      // The page the help test expects the dialog to ask for.
      shelltest::writeFile(folder / "English.lproj/OrvelHelp/image_options/db_custom_color_d.htm", "<html></html>\n");
    }
    CFBundleRef bundle = shelltest::makeBundle(
        folder,
        "<key>CFBundleHelpBookName</key><string>Orvel Help</string>"
        "<key>CFBundleHelpBookFolder</key><string>OrvelHelp</string>",
        "");
    FSRef ref{};
    // The structure starts zeroed and at most one byte less than its size is copied, so the path
    // always ends in a null byte.
    std::strncpy(ref.path, folder.c_str(), sizeof ref.path - 1);
    if (withNib) AHRegisterHelpBook(&ref);
    return bundle;
  }

  // Runs the dialog with the steps; answers the status.
  OSStatus run(robot::Steps steps, long minLength, long maxLength, CFStringRef preset = nullptr) {
    // The robot must be alive and its steps queued before the dialog starts, because the modal
    // call returns only when the dialog has closed.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("CustomValue", std::move(steps));
    // The same variable carries the preset in and the answer out.
    value_ = preset;
    // Starts at 0, which is neither 1 for OK nor 2 for Cancel, so a result left over from an
    // earlier run cannot pass.
    result_ = 0;
    return RunModalCustomValueDialog(bundle_, minLength, maxLength, &value_, &result_);
  }
  // Hands over the text once: it releases the string and clears the member, so a second call
  // without a new run gives "(null)".
  std::string value() {
    std::string s = value_ ? utf8(value_) : "(null)";
    if (value_) CFRelease(value_);
    value_ = nullptr;
    return s;
  }

  // Must stay before the three variables, whose initialisers use its path. Members go in reverse
  // order, so the environment is restored before the folder is removed.
  shelltest::TempDir dir_;
  shelltest::ScopedEnv home_{"HOME", (dir_.path() / "home").c_str()};
  shelltest::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").c_str()};
  shelltest::ScopedEnv localRoot_{"PLATFORM_LOCAL_ROOT", (dir_.path() / "local").c_str()};
  CFBundleRef bundle_ = nullptr;
  CFStringRef value_ = nullptr;
  short result_ = 0;
};

TEST_F(CustomValueTest, OKGivesTheTypedText) {
  ASSERT_EQ(run(robot::Steps().type(kField, "Glossy 120").click(kOK), 1, 40), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(value(), "Glossy 120");
}

TEST_F(CustomValueTest, StartsWithThePresetTextAndTheFocusInTheField) {
  // Set by reference from inside the dialog's run and checked after it has closed.
  bool focused = false;
  auto steps = robot::Steps()
                   .expectText(kField, "Preset")
                   .call("the field has the focus",
                         [&focused](WindowRef w) {
                           ControlRef focus = nullptr, field = nullptr;
                           const ControlID id{'VPDE', 123456};
                           GetKeyboardFocus(w, &focus);
                           GetControlByID(w, &id, &field);
                           // The null test matters: if nothing had the focus and the field were
                           // not found, both would be null and compare equal.
                           focused = focus && focus == field;
                         })
                   .expectEnabled(kOK)
                   .append(kField, "!")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 1, 40, CFSTR("Preset")), noErr);
  EXPECT_TRUE(focused);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(value(), "Preset!");
}

TEST_F(CustomValueTest, CancelGivesNothing) {
  ASSERT_EQ(run(robot::Steps().type(kField, "typed").click(kCancel), 1, 40, CFSTR("Preset")), noErr);
  EXPECT_EQ(result_, 2);
  // Cancel does not hand the preset back; the variable is cleared, so there is nothing to release.
  EXPECT_EQ(value_, nullptr);
}

TEST_F(CustomValueTest, TheKeyboardConfirmsAndCancels) {
  ASSERT_EQ(run(robot::Steps().type(kField, "by return").pressReturn(), 1, 40), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(value(), "by return");
  // A second dialog in the same test; run() has reset the value and the result.
  ASSERT_EQ(run(robot::Steps().type(kField, "by escape").pressEscape(), 1, 40), noErr);
  EXPECT_EQ(result_, 2);
  EXPECT_EQ(value_, nullptr);
}

TEST_F(CustomValueTest, TheFieldTakesNoMoreThanTheMaximum) {
  // Eight letters against a maximum of five: the text is checked while the dialog is open, so the
  // cut happens on typing and not on OK.
  ASSERT_EQ(run(robot::Steps().type(kField, "abcdefgh").expectText(kField, "abcde").click(kOK), 1, 5), noErr);
  EXPECT_EQ(value(), "abcde");
}

TEST_F(CustomValueTest, OKWaitsForTheMinimumLength) {
  // With a minimum of 3, "ab" keeps the button off and "abc" turns it on. Typing an empty text
  // replaces the contents and turns it off again, so the state follows each change and is not
  // decided once. "xyz" then has exactly the three characters needed.
  auto steps = robot::Steps()
                   .expectEnabled(kOK, false)
                   .append(kField, "ab")
                   .expectEnabled(kOK, false)
                   .append(kField, "c")
                   .expectEnabled(kOK)
                   .type(kField, "")
                   .expectEnabled(kOK, false)
                   .append(kField, "xyz")
                   .click(kOK);
  ASSERT_EQ(run(std::move(steps), 3, 10), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(value(), "xyz");
}

TEST_F(CustomValueTest, HelpOpensTheDialogsPage) {
  // The list of requests may hold entries from before, so the test compares with the count at its
  // start.
  const size_t before = robot::helpRequests().size();
  // Help does not close the dialog, so the Cancel click is what ends the modal run.
  ASSERT_EQ(run(robot::Steps().click(kHelp).click(kCancel), 1, 40), noErr);
  auto requests = robot::helpRequests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back().book, "Orvel Help");
  EXPECT_EQ(requests.back().page, "image_options/db_custom_color_d.htm");
  EXPECT_EQ(result_, 2) << "help leaves the dialog open";
}

TEST_F(CustomValueTest, ABundleWithoutTheNibIsAnError) {
  CFBundleRef bare = makeBundle("Bare", false);
  ASSERT_NE(bare, nullptr);
  CFStringRef value = CFSTR("kept");
  // 7 is a value the dialog does not give in these tests, so finding it unchanged shows that the
  // failed call did not write a result.
  short result = 7;
  EXPECT_NE(RunModalCustomValueDialog(bare, 1, 40, &value, &result), noErr);
  EXPECT_EQ(result, 7);
  CFRelease(bare);
}

TEST_F(CustomValueTest, OutParametersMayBeMissing) {
  // Sets up its own robot because run() always passes the addresses of both members. The dialog is
  // still confirmed with a text, so the path that would write both answers is taken.
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("CustomValue", robot::Steps().type(kField, "x").click(kOK));
  EXPECT_EQ(RunModalCustomValueDialog(bundle_, 1, 40, nullptr, nullptr), noErr);
}

}  // namespace
