// The text form of robot steps: every step kind, the structure of a script,
// the error for each kind of bad line, script files, and a parsed script
// playing a dialog.
#include <gmock/gmock.h>

#include <fstream>

#include "tests/platform/robot/TestDialogs.h"

namespace {

using namespace robottest;
using robot::Step;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixed name "s.txt" is what the expected errors in this file start with. Without an error
// pointer the message goes into a local string and is dropped, so a caller that only wants the
// script can leave the argument out.
std::optional<robot::Script> parse(const std::string& text, std::string* error = nullptr) {
  std::string ignored;
  return robot::parseScript(text, "s.txt", error ? error : &ignored);
}

// Test names carry the case: without quotes, backslashes, line breaks or
// surrounding spaces.
std::string printable(const std::string& s) {
  // Characters are replaced one for one before the spaces are trimmed: quotes and backslashes
  // become apostrophes, line breaks become slashes. So `type VPDE:1 "12"` turns into `type VPDE:1
  // '12'`, and a line break at the end stays visible as a slash.
  std::string out;
  for (char c : s) out += (c == '"' || c == '\\') ? '\'' : (c == '\n' ? '/' : c);
  size_t first = out.find_first_not_of(' '), last = out.find_last_not_of(' ');
  // A text of nothing but spaces has no first character to keep. It must give the empty string
  // here, because substr with npos as its start would throw.
  return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
}

// ---- Every step kind ------------------------------------------------------

struct LineCase {
  // One step line without its window line or line end; the test adds both.
  const char* line;
  const char* canonical;  // the step's description
};
// GoogleTest finds this overload through the argument's type and uses it to show the parameter;
// without it a failing case would be shown as raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << printable(c.line); }

class StepLineTest : public ::testing::TestWithParam<LineCase> {};

// The step is put under a window line, since a step before the first window is an error. The
// second parse gets the description with no line end after it, so each row also covers a last line
// that simply stops. A description that loses or changes something shows up in one of the two
// comparisons.
TEST_P(StepLineTest, ParsesToTheStepAndDescribesItTheSameWay) {
  std::string error;
  std::optional<robot::Script> script = parse(std::string("window \"W\"\n") + GetParam().line + "\n", &error);
  // The checks that end the test come first, because the lines after them dereference the script
  // and index its lists.
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->windows.size(), 1u);
  const std::vector<Step>& steps = script->windows[0].steps.list();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].describe(), GetParam().canonical);

  // The description is itself a line that gives the same step.
  std::optional<robot::Script> again = parse(std::string("window \"W\"\n") + GetParam().canonical, &error);
  ASSERT_TRUE(again) << error;
  ASSERT_EQ(again->windows[0].steps.list().size(), 1u);
  EXPECT_EQ(again->windows[0].steps.list()[0].describe(), GetParam().canonical);
}

// Where the two texts of a row differ, the description is the normal form: extra spaces and
// comments go, `command Vhlp` gains quotes, and `wait-enabled VPDE:2` gains its default of 10
// seconds. A `#` inside quotes belongs to the text. The paste literal is split before its last "e"
// because that letter is a hexadecimal digit, and the compiler would otherwise read it as part of
// the \x9F escape.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepLineTest,
    ::testing::Values(LineCase{"click VPDE:2", "click VPDE:2"}, LineCase{"click \"OK\"", "click \"OK\""},
                      LineCase{"  click   VPDE:-3  ", "click VPDE:-3"},
                      LineCase{"click VPDE:7 part 20", "click VPDE:7 part 20"},
                      LineCase{"click \"ab c\":5", "click \"ab c\":5"},
                      LineCase{"click VPDE:2 # the OK button", "click VPDE:2"},
                      LineCase{"type VPDE:1 \"12\"", "type VPDE:1 \"12\""},
                      LineCase{"type VPDE:1 \"a # not a comment\"", "type VPDE:1 \"a # not a comment\""},
                      LineCase{"append VPDE:1 \"a\\\"b\\\\c\\td\\ne\"", "append VPDE:1 \"a\\\"b\\\\c\\td\\ne\""},
                      LineCase{"type VPDE:1 \"\\x01\"", "type VPDE:1 \"\\x01\""},
                      LineCase{"type VPDE:1 \"\"", "type VPDE:1 \"\""},
                      LineCase{"paste VPDE:1 \"Gr\xC3\xB6\xC3\x9F" "e\"", "paste VPDE:1 \"Gr\xC3\xB6\xC3\x9F" "e\""},
                      LineCase{"choose VPDE:3 \"Letter\"", "choose VPDE:3 \"Letter\""},
                      LineCase{"choose VPDE:3 2", "choose VPDE:3 2"},
                      LineCase{"choose VPDE:9 \"Other Size\" \"A5\"", "choose VPDE:9 \"Other Size\" \"A5\""},
                      LineCase{"choose VPDE:9 5 1", "choose VPDE:9 5 1"},
                      LineCase{"command \"ok  \"", "command \"ok  \""}, LineCase{"command Vhlp", "command \"Vhlp\""},
                      LineCase{"key return", "key return"}, LineCase{"key enter", "key enter"},
                      LineCase{"key escape", "key escape"}, LineCase{"key tab", "key tab"},
                      LineCase{"key delete", "key delete"}, LineCase{"key space", "key space"},
                      LineCase{"expect-text VPDE:4 \"12 mm\"", "expect-text VPDE:4 \"12 mm\""},
                      LineCase{"expect-value VPDE:3 -2", "expect-value VPDE:3 -2"},
                      LineCase{"expect-enabled VPDE:2", "expect-enabled VPDE:2"},
                      LineCase{"expect-disabled VPDE:2", "expect-disabled VPDE:2"},
                      LineCase{"expect-active \"OK\"", "expect-active \"OK\""},
                      LineCase{"expect-inactive VPDE:2", "expect-inactive VPDE:2"},
                      LineCase{"expect-visible VPDE:2", "expect-visible VPDE:2"},
                      LineCase{"expect-hidden VPDE:2", "expect-hidden VPDE:2"},
                      LineCase{"expect-items VPDE:3 \"A4\" \"Letter\"", "expect-items VPDE:3 \"A4\" \"Letter\""},
                      LineCase{"expect-items VPDE:3", "expect-items VPDE:3"},
                      LineCase{"expect-selected VPDE:3 \"A4\"", "expect-selected VPDE:3 \"A4\""},
                      LineCase{"wait-enabled VPDE:2", "wait-enabled VPDE:2 10"},
                      LineCase{"wait-disabled VPDE:2 2.5", "wait-disabled VPDE:2 2.5"},
                      LineCase{"answer-alert default", "answer-alert default"},
                      LineCase{"answer-alert alternate \"Delete?\"", "answer-alert alternate \"Delete?\""},
                      LineCase{"answer-alert other", "answer-alert other"},
                      LineCase{"answer-alert cancel", "answer-alert cancel"},
                      LineCase{"call \"Export\"", "call \"Export\""}));

// Looks at the stored fields instead of the description. A value that parsing and describing both
// got wrong in matching ways would pass the round trip above but not this test.
TEST(ScriptFields, StepsCarryWhatTheLineSays) {
  std::optional<robot::Script> script =
      parse("window \"W\"\ntype VPDE:1 \"12\"\nclick \"OK\"\nchoose VPDE:3 \"Size\" 2\ncommand \"not!\"\n");
  ASSERT_TRUE(script);
  const std::vector<Step>& s = script->windows[0].steps.list();
  // Four steps from five lines: the window line opens a window and is not a step itself.
  ASSERT_EQ(s.size(), 4u);

  EXPECT_EQ(s[0].kind, Step::Kind::Type);
  // The target is checked for presence and for its form before its ID is read; the same order is
  // kept for the title of the click below.
  ASSERT_TRUE(s[0].target && s[0].target->byID());
  // The signature is compared as one packed OSType, not as four separate letters.
  EXPECT_EQ(s[0].target->id().signature, static_cast<OSType>('VPDE'));
  EXPECT_EQ(s[0].target->id().id, 1);
  EXPECT_EQ(s[0].text, "12");

  EXPECT_EQ(s[1].kind, Step::Kind::Click);
  ASSERT_TRUE(s[1].target);
  // A quoted name without a number after it is a title, so this target must not claim to have an
  // ID.
  EXPECT_FALSE(s[1].target->byID());
  EXPECT_EQ(s[1].target->title(), "OK");

  EXPECT_EQ(s[2].kind, Step::Kind::Choose);
  // `"Size" 2` is a path of two items. The quoted one is matched by text, the bare number is an
  // index, and the two forms can be mixed within one path.
  ASSERT_EQ(s[2].path.size(), 2u);
  EXPECT_FALSE(s[2].path[0].byIndex());
  EXPECT_EQ(s[2].path[0].text(), "Size");
  EXPECT_TRUE(s[2].path[1].byIndex());
  EXPECT_EQ(s[2].path[1].index(), 2);

  EXPECT_EQ(s[3].kind, Step::Kind::Command);
  // The four characters `not!` must come out as the packed code of the Cancel command. The cast
  // makes the constant a signed 64-bit value for the comparison.
  EXPECT_EQ(s[3].number, static_cast<SInt64>(kHICommandCancel));
}

// ---- The structure of a script --------------------------------------------------

TEST(ScriptStructure, WindowsCommentsBlankLinesAndTopLevelAnswers) {
  // The input mixes what an editor may leave in a file: a byte order mark, line ends with and
  // without a carriage return, blank lines, indentation and a last line with no end.
  std::string error;
  std::optional<robot::Script> script = parse(
      "\xEF\xBB\xBF# A session with two dialogs\r\n"
      "answer-alert default \"Welcome\"\r\n"
      "\r\n"
      "window \"CustomValue\"\r\n"
      "  type VPDE:1 \"12\"   # the value\r\n"
      "  command \"ok  \"\r\n"
      "\n"
      "window \"Custom Name\"\n"
      "  click \"Cancel\"",
      &error);
  ASSERT_TRUE(script) << error;
  // An answer line that comes before any window belongs to the script as a whole, so it must not
  // show up among the steps of the first window.
  EXPECT_EQ(script->answers.describe(), "answer-alert default \"Welcome\"");
  ASSERT_EQ(script->windows.size(), 2u);
  EXPECT_EQ(script->windows[0].window, "CustomValue");
  EXPECT_EQ(script->windows[0].line, 4);
  // Steps are joined with a comma and a space. A carriage return or comment that slipped into a
  // step would show in this text.
  EXPECT_EQ(script->windows[0].steps.describe(), "type VPDE:1 \"12\", command \"ok  \"");
  EXPECT_EQ(script->windows[1].window, "Custom Name");
  EXPECT_EQ(script->windows[1].line, 8);
  EXPECT_EQ(script->windows[1].steps.describe(), "click \"Cancel\"");
}

TEST(ScriptStructure, EmptyScriptAndWindowWithoutSteps) {
  // An empty text is a valid script with nothing to do, not an error.
  std::optional<robot::Script> empty = parse("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->windows.empty());
  EXPECT_TRUE(empty->answers.empty());

  // A window line alone is enough to make an entry, even when only a comment follows it.
  std::optional<robot::Script> bare = parse("window \"A\"\n# nothing yet\n");
  ASSERT_TRUE(bare);
  ASSERT_EQ(bare->windows.size(), 1u);
  EXPECT_TRUE(bare->windows[0].steps.empty());
}

// ---- Bad lines ---------------------------------------------------------------------

struct BadCase {
  // A whole script, not a single line, so a row can place its mistake on any line.
  const char* text;
  // The complete message, compared exactly; a change to the parser's wording has to be made here
  // as well.
  const char* error;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << printable(c.text); }

class BadLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLineTest, NamesTheLineAndWhatIsWrong) {
  std::string error;
  EXPECT_FALSE(parse(GetParam().text, &error));
  EXPECT_EQ(error, GetParam().error);
}

#define W "window \"A\"\n"
INSTANTIATE_TEST_SUITE_P(
    Errors, BadLineTest,
    ::testing::Values(
        BadCase{"click VPDE:1", "s.txt:1: click before the first window line"},
        BadCase{W "clik VPDE:1", "s.txt:2: unknown step \"clik\""},
        BadCase{"window A", "s.txt:1: a window line is: window \"NAME\""},
        BadCase{"window \"A\" \"B\"", "s.txt:1: a window line is: window \"NAME\""},
        BadCase{"\"click\" VPDE:1", "s.txt:1: a line starts with a step name, found \"click\""},
        BadCase{W "type VPDE:1 \"12", "s.txt:2: a string is not closed"},
        BadCase{W "type VPDE:1 \"12\\", "s.txt:2: a string is not closed"},
        BadCase{W "type VPDE:1 \"\\q\"", "s.txt:2: unknown escape \\q"},
        BadCase{W "type VPDE:1 \"\\x4\"", "s.txt:2: \\x needs two hexadecimal digits"},
        BadCase{W "type VPDE:1 \"a\"b", "s.txt:2: a string must be followed by a space"},
        BadCase{W "type VPDE:1 x\"y\"", "s.txt:2: a quote inside \"x\""},
        BadCase{W "click VPD:1", "s.txt:2: expected a control (SIG:ID or a quoted title), found VPD:1"},
        BadCase{W "click VPDE:x", "s.txt:2: expected a control (SIG:ID or a quoted title), found VPDE:x"},
        BadCase{W "click VPDE:2147483648",
                "s.txt:2: expected a control (SIG:ID or a quoted title), found VPDE:2147483648"},
        BadCase{W "click \"ab\":1", "s.txt:2: a control ID is a four-character signature and a number, e.g. VPDE:1"},
        BadCase{W "click", "s.txt:2: missing the control (SIG:ID or a quoted title)"},
        BadCase{W "click VPDE:2 extra", "s.txt:2: unexpected extra"},
        BadCase{W "click VPDE:2 part", "s.txt:2: missing the part code (a whole number from -32768 to 32767)"},
        BadCase{W "type VPDE:1", "s.txt:2: missing the text (a quoted string)"},
        BadCase{W "type VPDE:1 12", "s.txt:2: missing the text (a quoted string)"},
        BadCase{W "choose VPDE:3", "s.txt:2: missing a menu item (a quoted text or an index from 1 to 65535)"},
        BadCase{W "choose VPDE:3 0", "s.txt:2: missing a menu item (a quoted text or an index from 1 to 65535)"},
        BadCase{W "command \"ok\"", "s.txt:2: missing the four-character code (e.g. \"ok  \")"},
        BadCase{W "command", "s.txt:2: missing the four-character code (e.g. \"ok  \")"},
        BadCase{W "key home", "s.txt:2: missing the key: return, enter, escape, tab, delete or space"},
        BadCase{W "expect-value VPDE:3 abc",
                "s.txt:2: missing the value (a whole number from -2147483648 to 2147483647)"},
        BadCase{W "expect-items VPDE:3 \"A4\" Letter", "s.txt:2: missing an item text (a quoted string)"},
        BadCase{W "wait-enabled VPDE:2 soon", "s.txt:2: the seconds of a wait are a number from 0 to 3600, found soon"},
        BadCase{W "wait-enabled VPDE:2 -1", "s.txt:2: the seconds of a wait are a number from 0 to 3600, found -1"},
        BadCase{W "wait-enabled VPDE:2 nan", "s.txt:2: the seconds of a wait are a number from 0 to 3600, found nan"},
        BadCase{W "wait-enabled VPDE:2 1e9", "s.txt:2: the seconds of a wait are a number from 0 to 3600, found 1e9"},
        BadCase{W "expect-enabled VPDE:2 yes", "s.txt:2: unexpected yes"},
        BadCase{W "call", "s.txt:2: missing the name of the call (a quoted string)"},
        BadCase{W "call \"\"", "s.txt:2: the call's name is empty"},
        BadCase{W "call Export", "s.txt:2: missing the name of the call (a quoted string)"},
        BadCase{W "answer-alert maybe", "s.txt:2: missing the button: default, alternate, other or cancel"},
        BadCase{W "answer-alert default Delete", "s.txt:2: missing the expected header (a quoted string)"},
        BadCase{W "click VPDE:2\n\n# fine so far\nkey spacebar",
                "s.txt:5: missing the key: return, enter, escape, tab, delete or space"}));
#undef W

// Cut short or with any byte in any place, a script gives steps or an
// error naming its line, never a crash or a read past the text.
TEST(ScriptHostileInput, EveryPrefixAndEveryByteGiveStepsOrALineError) {
  // The sample holds escapes, a quoted signature with an ID, a part code, a menu path, a fraction
  // and a comment, so that cuts and changed bytes land inside many kinds of token.
  const std::string valid =
      "answer-alert other \"H\\x41\"\nwindow \"W\"\nclick \"ab c\":5 part 2\nchoose VPDE:3 \"A\" 2\n"
      "wait-enabled VPDE:2 0.5\ntype VPDE:1 \"\\\"x\\\"\" # c\n";
  // Either outcome is accepted, since a changed byte may well leave a valid script. Only a refusal
  // is looked at further.
  auto check = [](const std::string& text) {
    std::string error;
    std::optional<robot::Script> script = robot::parseScript(text, "s.txt", &error);
    if (!script) {
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // test for the prefix.
      EXPECT_EQ(error.rfind("s.txt:", 0), 0u) << text;
      // "s.txt:1:" has 8 characters, so a longer message has something to say after the line
      // number.
      EXPECT_GT(error.size(), 8u) << text;
    }
  };
  // The limit is included: n runs from the empty text up to the complete sample.
  for (size_t n = 0; n <= valid.size(); ++n) check(valid.substr(0, n));
  // Positions 0, 3, 6 and so on are tried, each with all 256 byte values, zero and line breaks
  // among them. Every try starts from a fresh copy, so exactly one position is touched at a time.
  for (size_t at = 0; at < valid.size(); at += 3) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = valid;
      text[at] = static_cast<char>(byte);
      check(text);
    }
  }
}

// ---- Files --------------------------------------------------------------------------

class ScriptFileTest : public RobotTest {};

TEST_F(ScriptFileTest, ReadsAFileAndNamesItInErrors) {
  std::string path = dir + "/session.robot";
  {
    // The inner block closes the stream, so everything is on disk before the parser opens the
    // file. Binary mode keeps the bytes as written.
    std::ofstream out(path, std::ios::binary);
    out << "window \"CustomValue\"\ntype VPDE:1 \"12\"\nbogus\n";
  }
  std::string error;
  EXPECT_FALSE(robot::parseScriptFile(path, &error));
  // The path takes the place that "s.txt" has in the tests above; the bogus step is the third line
  // of the file.
  EXPECT_EQ(error, path + ":3: unknown step \"bogus\"");

  {
    // The corrected script goes to the same path, so the second parse passes only if the file is
    // read again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "window \"CustomValue\"\ntype VPDE:1 \"12\"\n";
  }
  std::optional<robot::Script> script = robot::parseScriptFile(path, &error);
  ASSERT_TRUE(script) << error;
  // at() throws when there is no window, which fails the test instead of reading past the list.
  EXPECT_EQ(script->windows.at(0).steps.describe(), "type VPDE:1 \"12\"");
}

// A folder is tried as well because on Linux one can be opened for reading and only the read
// itself fails, so checking the open alone would not be enough. The messages carry no line number,
// as no line was reached.
TEST_F(ScriptFileTest, MissingFileAndFolderFailClearly) {
  std::string error;
  EXPECT_FALSE(robot::parseScriptFile(dir + "/none.robot", &error));
  EXPECT_EQ(error, dir + "/none.robot: cannot read the file");
  EXPECT_FALSE(robot::parseScriptFile(dir, &error));
  EXPECT_EQ(error, dir + ": cannot read the file");
}

// ---- A parsed script playing a dialog ---------------------------------------------------

TEST_F(ScriptFileTest, LoadedScriptPlaysTheDialog) {
  std::string error;
  // The answer comes before the click on VPDE:7 because the alert opens while that click is still
  // being handled; a line after the click would come too late.
  std::optional<robot::Script> script = parse(
      "window \"Settings\"\n"
      "type VPDE:1 \"12\"\n"
      "choose VPDE:3 \"Legal\"\n"
      "expect-selected VPDE:3 \"Legal\"\n"
      "answer-alert alternate \"Delete Watermark?\"\n"
      "click VPDE:7\n"
      "click \"OK\"\n",
      &error);
  ASSERT_TRUE(script) << error;

  // The robot is created and loaded before the dialog runs, so the steps are waiting when the
  // window appears. Record mode collects failures in a list that the test reads afterwards.
  robot::Robot bot(robot::FailureMode::Record);
  bot.load(*script);
  // The first argument is the name that the script's window line has to match.
  Dialog d("Settings", "Print Settings");
  // 99 is none of the alert's response codes, so the last check passes only if the alert really
  // wrote its answer here.
  CFOptionFlags response = 99;
  // Runs when the Delete button sends its command. It captures by reference, which holds because
  // the dialog runs to its end inside this function.
  d.commands[kCmdDelete] = [&] {
    CFUserNotificationDisplayAlert(0, 0, nullptr, nullptr, nullptr, CFSTR("Delete Watermark?"), CFSTR("Sure?"),
                                   CFSTR("Yes"), CFSTR("No"), nullptr, &response);
  };
  d.run();

  EXPECT_THAT(bot.failures(), IsEmpty());
  EXPECT_EQ(d.endedWith, kHICommandOK);
  EXPECT_EQ(d.text, "12");
  EXPECT_EQ(d.popupValue, 3);
  EXPECT_EQ(response, static_cast<CFOptionFlags>(kCFUserNotificationAlternateResponse));
}

// A call step runs what the playing program offers under its name, and
// fails for a name nobody offers.
TEST_F(ScriptFileTest, CallStepsRunOfferedActions) {
  std::string error;
  // A name that nothing offers is no parse error: the script loads, and the step fails only when
  // it is played.
  std::optional<robot::Script> script = parse(
      "window \"Settings\"\n"
      "call \"Fill\"\n"
      "call \"Missing\"\n"
      "click \"OK\"\n",
      &error);
  ASSERT_TRUE(script) << error;
  int calls = 0;
  // Adds 1 only when a window is passed, so the count checks the argument as well as the call. The
  // action refers to a local variable, so the offer has to be withdrawn before this test returns.
  robot::offerScriptCall("Fill", [&calls](WindowRef window) { calls += window != nullptr; });
  {
    robot::Robot bot(robot::FailureMode::Record);
    bot.load(*script);
    Dialog d("Settings", "Print Settings");
    d.run();
    // Exactly one failure: "Fill" ran, "Missing" did not, and the click on OK after it was still
    // played. The count is checked first because the next line reads the first entry.
    ASSERT_EQ(bot.failures().size(), 1u);
    EXPECT_NE(bot.failures()[0].find("call \"Missing\": nothing offers it"), std::string::npos) << bot.failures()[0];
  }
  EXPECT_EQ(calls, 1);
  // Takes the offer back, so the same step that worked in the first run has to fail in the second.
  robot::withdrawScriptCalls();
  {
    robot::Robot bot(robot::FailureMode::Record);
    bot.load(*parse("window \"Settings\"\ncall \"Fill\"\nclick \"OK\"\n"));
    Dialog d("Settings", "Print Settings");
    d.run();
    EXPECT_EQ(bot.failures().size(), 1u);
  }
  // Still 1: the second run reported its failure without reaching the withdrawn action.
  EXPECT_EQ(calls, 1);
}

}  // namespace
