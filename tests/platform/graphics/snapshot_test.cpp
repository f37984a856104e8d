// Pictures of windows through the robot: saveWindowPNG, the script's
// snapshot step, and the pictures of every modal window in a folder.
#include "GraphicsTestSupport.h"
#include "platform/robot.h"
#include "platform/ui.h"

namespace {

using namespace gtest_graphics;

// If reading or decoding fails, the caller gets a picture without usable pixels. The size checks
// or the bounds check in at() then fail the test.
graphics::Pixels readPNG(const std::string& file) {
  Bytes bytes;
  graphics::Pixels p;
  if (graphics::readFile(file, bytes)) graphics::decodePNG(bytes, p);
  return p;
}

// Pixels are stored row by row from the top: (12, 19) in a picture 200 wide is index 19 * 200 + 12
// = 3812.
uint32_t at(const graphics::Pixels& p, int x, int y) { return p.argb.at(size_t(y) * p.width + size_t(x)); }

// A modal window titled "Paper Options" with one check box at (10, 10).
class SnapshotTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Rect bounds{100, 100, 180, 300};  // 200 x 80
    ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &bounds, &window_), noErr);
    SetWindowTitleWithCFString(window_, CFSTR("Paper Options"));
    Rect r{10, 10, 28, 150};
    ASSERT_EQ(CreateCheckBoxControl(window_, &r, CFSTR("Duplex"), 0, true, &box_), noErr);
    // The signature and number by which the steps find the box; the script writes them as Test:1.
    ControlID id{'Test', 1};
    SetControlID(box_, &id);
    ShowWindow(window_);
  }
  void TearDown() override {
    DisposeWindow(window_);
    TempDirTest::TearDown();
  }
  // The sum of darkness over the check box's mark.
  static long markInk(const graphics::Pixels& p) {
    // Adds 255 minus the blue channel over 8 x 8 pixels, which is enough for grey drawing. White
    // gives 0 and solid black 64 * 255 = 16320. The tests ask for a rise of more than 500, about
    // two black pixels' worth, so slight differences in smoothing do not count as a mark.
    long sum = 0;
    for (int y = 15; y < 23; ++y)
      for (int x = 14; x < 22; ++x) sum += 255 - long(at(p, x, y) & 0xFF);
    return sum;
  }

  WindowRef window_ = nullptr;
  ControlRef box_ = nullptr;
};

TEST_F(SnapshotTest, SavedPictureIsTheWindowsContent) {
  std::string error;
  const std::string file = path("w.png");
  ASSERT_TRUE(robot::saveWindowPNG(window_, file, &error)) << error;
  graphics::Pixels p = readPNG(file);
  ASSERT_EQ(p.width, 200u);
  ASSERT_EQ(p.height, 80u);
  // Well below the check box, which ends at y = 28, so this is plain window background.
  EXPECT_EQ(at(p, 150, 60), kWhite);
  EXPECT_LT(at(p, 12, 19) & 0xFF, 0x80u);  // the box's frame

  EXPECT_FALSE(robot::saveWindowPNG(nullptr, file, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(robot::saveWindowPNG(window_, path("no/such/folder/w.png"), &error));
  // The message must name the file, so that a failed run shows which picture is missing.
  EXPECT_NE(error.find("no/such/folder/w.png"), std::string::npos);
}

TEST_F(SnapshotTest, ScriptStepSavesThePictureAtItsPlaceInTheSteps) {
  std::string error;
  const std::string before = path("before.png"), after = path("after.png");
  std::optional<robot::Script> script = robot::parseScript(
      "window \"Paper Options\"\n"
      "  snapshot \"" + before + "\"\n"
      "  click Test:1\n"
      "  snapshot \"" + after + "\"\n",
      "test.script", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->windows.size(), 1u);
  const robot::Step& step = script->windows[0].steps.list()[0];
  EXPECT_EQ(step.kind, robot::Step::Kind::Snapshot);
  // A step describes itself in the script's own syntax, quotes included.
  EXPECT_EQ(step.describe(), "snapshot \"" + before + "\"");
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    ASSERT_TRUE(bot.perform(window_, script->windows[0].steps));
  }
  EXPECT_EQ(GetControl32BitValue(box_), 1);
  // The two pictures differ just by the click between them. If snapshots were put off until the
  // end of the steps, both would show the mark.
  EXPECT_GT(markInk(readPNG(after)), markInk(readPNG(before)) + 500);
}

TEST_F(SnapshotTest, StepThatCannotWriteFailsNamingTheFile) {
  robot::Robot bot(robot::FailureMode::Record);
  // The folder does not exist, so the save fails. In Record mode the failure makes perform return
  // false and stays readable through failures().
  EXPECT_FALSE(bot.perform(window_, robot::Steps().snapshot(path("gone/x.png"))));
  ASSERT_EQ(bot.failures().size(), 1u);
  EXPECT_NE(bot.failures()[0].find("snapshot"), std::string::npos);
  EXPECT_NE(bot.failures()[0].find("gone/x.png"), std::string::npos);
}

struct BadLine {
  const char* line;
  const char* reason;
};
// Lets the test framework print the script line for a parameter instead of the raw bytes of the
// struct.
void PrintTo(const BadLine& b, std::ostream* os) { *os << b.line; }

class SnapshotScriptError : public ::testing::TestWithParam<BadLine> {};

TEST_P(SnapshotScriptError, IsRefusedWithItsLine) {
  std::string error;
  std::string text = std::string("window \"W\"\n") + GetParam().line + "\n";
  EXPECT_FALSE(robot::parseScript(text, "s", &error));
  EXPECT_NE(error.find("s:2:"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

const BadLine kBadLines[] = {
    {"snapshot", "the PNG file"},
    {"snapshot \"\"", "empty"},
    {"snapshot a.png", "the PNG file"},
    {"snapshot \"a.png\" \"b.png\"", ""},
};
INSTANTIATE_TEST_SUITE_P(Lines, SnapshotScriptError, ::testing::ValuesIn(kBadLines));

TEST_F(SnapshotTest, EveryModalWindowIsSavedWhenShownAndWhenItsLoopEnds) {
  const std::string folder = path("pictures");
  // The folder has to exist first, because saving a picture into a missing folder fails.
  std::filesystem::create_directory(folder);
  {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.snapshotModalWindows(folder);
    // The steps wait under the window's title until its modal loop runs. The last one ends that
    // loop; without it the call below would not return.
    bot.queue("Paper Options", robot::Steps().click(robot::Target('Test', 1)).call("close", [](WindowRef w) {
      QuitAppModalLoopForWindow(w);
    }));
    RunAppModalLoopForWindow(window_);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory is listed in no fixed order. Sorting by the leading number restores the order in
  // which the pictures were taken.
  std::sort(names.begin(), names.end());
  // The number counts pictures, not windows, so one window uses both 01 and 02. The check must
  // stop the test on failure, since the names are indexed below.
  ASSERT_EQ(names, (std::vector<std::string>{"01-Paper_Options-shown.png", "02-Paper_Options-closing.png"}));
  // The first before the click, the second after it.
  EXPECT_GT(markInk(readPNG(folder + "/" + names[1])), markInk(readPNG(folder + "/" + names[0])) + 500);
}

struct NameCase {
  unsigned index;
  const char* window;
  const char* moment;
  const char* file;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.window; }

class SnapshotName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SnapshotName, StaysInsideTheFolder) {
  EXPECT_EQ(robot::snapshotFileName(GetParam().index, GetParam().window, GetParam().moment), GetParam().file);
}

// Slashes and spaces become underscores, so a title cannot lead out of the folder, while dots are
// kept. A title of ".." gets "window" put before it. The accented letter is two bytes in UTF-8 and
// becomes two underscores. The index is padded to two digits but not cut, so 123 stays whole.
const NameCase kNames[] = {
    {1, "Print", "shown", "01-Print-shown.png"},
    {12, "Paper Options", "closing", "12-Paper_Options-closing.png"},
    {3, "../../etc/passwd", "shown", "03-.._.._etc_passwd-shown.png"},
    {4, "..", "shown", "04-window..-shown.png"},
    {5, "", "shown", "05-window-shown.png"},
    {123, "caf\xC3\xA9", "shown", "123-caf__-shown.png"},
};
INSTANTIATE_TEST_SUITE_P(Names, SnapshotName, ::testing::ValuesIn(kNames));

}  // namespace
