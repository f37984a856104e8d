// The robot answering file dialogs from steps and scripts: a chosen file,
// a save-as path, a cancel, and the failures when the answer does not fit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/robot/TestDialogs.h"

namespace fs = std::filesystem;
using namespace robottest;
using robot::FailureMode;
using robot::Robot;
using robot::Steps;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// What the dialog's "More..." button got from the file dialog it opened.
struct Outcome {
  // Starts as none, so a file dialog that was never opened can be told from one that was
  // cancelled.
  NavUserAction action = kNavUserActionNone;
  std::vector<std::string> paths;  // the files, or the folder then the name
};

// Opens a file dialog of the kind as the product does and reads its reply.
Outcome runFileDialog(OSType kind) {
  // Runs inside the click on "More...", and NavDialogRun returns only once the file dialog is
  // closed. The robot therefore has to hold its answer before that click.
  Outcome out;
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  // Failure messages quote this title, so the expected texts further down depend on it.
  options.windowTitle = CFSTR("Import");
  NavDialogRef dialog = nullptr;
  if (kind == kPlatformNavPutFile) {
    NavCreatePutFileDialog(&options, 'utf8', 'VKV ', nullptr, nullptr, &dialog);
  } else {
    NavCreateChooseFileDialog(&options, nullptr, nullptr, nullptr, nullptr, nullptr, &dialog);
  }
  NavDialogRun(dialog);
  out.action = NavDialogGetUserAction(dialog);
  NavReplyRecord reply;
  // Without a reply, paths stays empty and the action alone tells what happened. The reply is
  // disposed of only when one was obtained.
  if (NavDialogGetReply(dialog, &reply) == noErr) {
    long count = 0;
    AECountItems(&reply.selection, &count);
    // Apple event lists count from 1, hence the inclusive upper bound.
    for (long i = 1; i <= count; ++i) {
      FSRef ref{};
      if (AEGetNthPtr(&reply.selection, i, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr) == noErr)
        out.paths.push_back(ref.path);
    }
    // For a save, the selection holds the folder and the name comes separately, so appending it
    // last gives folder, then name. The string belongs to the reply and is converted before that
    // is disposed of.
    if (reply.saveFileName) out.paths.push_back(cf::stringToUTF8(reply.saveFileName));
    NavDisposeReply(&reply);
  }
  NavDialogDispose(dialog);
  return out;
}

class RobotFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes that run at the same time out of each other's folders.
    dir = fs::temp_directory_path() / ("robot_navigation_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // dialog looks for it.
    std::ofstream(dir / "job.jotic") << "<jotic/>";
  }
  void TearDown() override {
    // With an error code, remove_all does not throw if the cleanup fails.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A dialog whose "More..." opens a file dialog of the kind.
  void wire(Dialog& d, OSType kind) {
    // The command runs later, during the dialog's run, so kind is captured by value. It also
    // writes to the fixture, which must outlive the dialog.
    d.commands[kCmdMore] = [this, kind] { outcome = runFileDialog(kind); };
  }
  fs::path dir;
  Outcome outcome;
};

TEST_F(RobotFileDialogTest, StepsChooseAFileSaveAsAndCancel) {
  const std::string file = (dir / "job.jotic").string();
  {
    Robot bot(FailureMode::Record, ROBOT_GTEST_REPORTER);
    Dialog d("Settings", "Print Settings");
    wire(d, kPlatformNavChooseFile);
    // The answer is queued ahead of the click that opens the file dialog: that click does not
    // finish until the file dialog has closed, so a later step would come too late.
    bot.queue("Settings", Steps().chooseFile({file}).click("More...").click("OK"));
    d.run();
    EXPECT_EQ(outcome.action, static_cast<NavUserAction>(kNavUserActionChoose));
    EXPECT_THAT(outcome.paths, ElementsAre(file));
  }
  {
    Robot bot(FailureMode::Record, ROBOT_GTEST_REPORTER);
    Dialog d("Settings", "Print Settings");
    wire(d, kPlatformNavPutFile);
    bot.queue("Settings", Steps().saveAs((dir / "out.jotic").string()).click("More...").click("OK"));
    d.run();
    EXPECT_EQ(outcome.action, static_cast<NavUserAction>(kNavUserActionSaveAs));
    // The one path given is split: the folder comes from the reply's selection, "out.jotic" from
    // its file name.
    EXPECT_THAT(outcome.paths, ElementsAre(dir.string(), "out.jotic"));
  }
  {
    Robot bot(FailureMode::Record, ROBOT_GTEST_REPORTER);
    Dialog d("Settings", "Print Settings");
    wire(d, kPlatformNavPutFile);
    bot.queue("Settings", Steps().cancelFileDialog().click("More...").click("OK"));
    d.run();
    EXPECT_EQ(outcome.action, static_cast<NavUserAction>(kNavUserActionCancel));
    // The command assigns a whole new outcome, so the paths of the save before it are gone.
    EXPECT_THAT(outcome.paths, IsEmpty());
  }
}

TEST_F(RobotFileDialogTest, ScriptLinesParseDescribeAndRun) {
  const std::string file = (dir / "job.jotic").string();
  std::string error;
  std::optional<robot::Script> script = robot::parseScript("window \"Settings\"\n"
                                                           "  choose-file \"" + file + "\"\n"
                                                           "  click \"More...\"\n"
                                                           "  click \"OK\"\n",
                                                           "files.script", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->windows.size(), 1u);
  // The leading spaces of the script line are not part of the step's description.
  EXPECT_EQ(script->windows[0].steps.list()[0].describe(), "choose-file \"" + file + "\"");
  Robot bot(FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.load(*script);
  Dialog d("Settings", "Print Settings");
  wire(d, kPlatformNavChooseFile);
  d.run();
  EXPECT_THAT(outcome.paths, ElementsAre(file));

  // These lines are parsed but not run, so their paths need not exist. Each has to come back from
  // describe() unchanged, including a choose-file with two paths.
  for (const char* line : {"save-as \"/tmp/a\"", "cancel-file-dialog", "choose-file \"/a\" \"/b\""}) {
    std::optional<robot::Script> one =
        robot::parseScript(std::string("window \"W\"\n  ") + line + "\n", "one.script", &error);
    ASSERT_TRUE(one) << error;
    EXPECT_EQ(one->windows[0].steps.list()[0].describe(), line);
  }
}

struct BadLine {
  const char* line;
  const char* error;
};
// Lets gtest name the script line when it prints a parameter.
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.line; }

class FileDialogScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(FileDialogScriptErrors, AreReportedWithTheirLine) {
  std::string error;
  std::optional<robot::Script> s =
      robot::parseScript(std::string("window \"W\"\n") + GetParam().line + "\n", "bad.script", &error);
  EXPECT_FALSE(s);
  EXPECT_THAT(error, HasSubstr("bad.script:2:"));
  EXPECT_THAT(error, HasSubstr(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(Lines, FileDialogScriptErrors,
                         ::testing::Values(BadLine{"choose-file", "missing the file's path"},
                                           BadLine{"save-as \"/a\" \"/b\"", "save-as takes one path"},
                                           BadLine{"save-as \"\"", "path is empty"},
                                           BadLine{"cancel-file-dialog now", ""}));

struct FailureCase {
  // Becomes part of the test's name, so it has to be unique and a valid gtest name without spaces.
  const char* name;
  OSType kind;
  // A function rather than ready steps, because the cases are built before SetUp has chosen the
  // folder.
  std::function<Steps(const fs::path&)> steps;
  const char* message;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is already a gtest Test, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class RobotFileDialogFailures : public RobotFileDialogTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RobotFileDialogFailures, NameTheWindowAndTheReason) {
  const FailureCase& c = GetParam();
  Robot bot(FailureMode::Record);
  Dialog d("Settings", "Print Settings");
  wire(d, c.kind);
  bot.queue("Settings", c.steps(dir));
  ::testing::internal::CaptureStderr();
  d.run();
  ::testing::internal::GetCapturedStderr();
  // Stops the test before the first failure is read from an empty list.
  ASSERT_FALSE(bot.failures().empty());
  EXPECT_THAT(bot.failures()[0], HasSubstr(c.message));
  // Allows none as well as cancel: in the last case "More..." is never clicked, so no file dialog
  // runs at all.
  EXPECT_NE(outcome.action, static_cast<NavUserAction>(kNavUserActionChoose));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RobotFileDialogFailures,
    ::testing::Values(
        FailureCase{"NothingAnswers", kPlatformNavChooseFile,
                    [](const fs::path&) { return Steps().click("More...").click("OK"); },
                    "choose-file dialog \"Import\" appeared and nothing answers it"},
        FailureCase{"MissingFile", kPlatformNavChooseFile,
                    [](const fs::path& dir) {
                      // The steps are accepted although the file does not exist; that is noticed
                      // when the dialog is answered.
                      return Steps().chooseFile({(dir / "absent.jotic").string()}).click("More...").click("OK");
                    },
                    "there is no file"},
        FailureCase{"SaveAsForAChooseDialog", kPlatformNavChooseFile,
                    [](const fs::path& dir) {
                      return Steps().saveAs((dir / "x.jotic").string()).click("More...").click("OK");
                    },
                    "the dialog is a choose-file dialog"},
        FailureCase{"AnswerNoDialogTook", kPlatformNavChooseFile,
                    [](const fs::path& dir) {
                      // OK closes the window with the answer still unused. The message therefore
                      // names the window and the leftover step, not a file dialog.
                      return Steps().chooseFile({(dir / "job.jotic").string()}).click("OK");
                    },
                    "window \"Settings\": choose-file"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
