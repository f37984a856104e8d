// Clock controls: the date record they hold, the text they show, typing
// into their fields as a person does, and a delayed-print style dialog from
// a nib driven by the robot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf.h"
#include "platform/robot.h"
#include "platform/system.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using uitest::adoptText;
using uitest::rect;

namespace {

// Exercises clock controls at two levels. The first tests put clocks into a plain window and set,
// type into and read them directly through the small helpers here, comparing the shown text with
// the date record behind it. The later ones write a nib into a temporary bundle, open it as a
// modal dialog and let a robot type and press buttons while the modal loop runs. In both, the date
// is set before any typing, so a field that was not typed into should still hold its preset value.
LongDateRec dateOf(short year, short month, short day, short hour, short minute, short second) {
  LongDateRec d{};
  d.ld.year = year;
  d.ld.month = month;
  d.ld.day = day;
  d.ld.hour = hour;
  d.ld.minute = minute;
  d.ld.second = second;
  return d;
}

// Expects rather than asserts, since a fatal assertion cannot be used in a function that returns a
// value; a failed read is reported as a test failure.
LongDateRec clockDate(ControlRef clock) {
  LongDateRec d{};
  EXPECT_EQ(GetControlData(clock, kControlEntireControl, kControlClockLongDateTag, sizeof d, &d, nullptr), noErr);
  return d;
}

// A fatal failure here leaves only this helper, and the calling test goes on.
void setClockDate(ControlRef clock, const LongDateRec& d) {
  ASSERT_EQ(SetControlData(clock, kControlEntireControl, kControlClockLongDateTag, sizeof d, &d), noErr);
}

std::string shown(ControlRef clock) { return adoptText(HIViewCopyText(clock)); }

class ClockTest : public uitest::WindowTest {
 protected:
  ControlRef clock(ControlClockType type, ControlClockFlags flags = kControlClockNoFlags) {
    Rect r = rect(10, 10, 34, 150);
    ControlRef c = nullptr;
    EXPECT_EQ(CreateClockControl(window, &r, type, flags, &c), noErr);
    return c;
  }
  // Key presses on the window, as a person's keyboard gives them.
  void press(const std::string& keys) {
    // The cast keeps characters above 127 from turning negative. Control characters such as tab
    // and the arrow codes pass through unchanged.
    for (char k : keys) ui::automation::pressCharacter(window, static_cast<unsigned char>(k));
  }
};

TEST_F(ClockTest, HoldsItsDateRecordAndShowsItByType) {
  struct Case {
    ControlClockType type;
    const char* text;
  };
  for (Case c : {Case{kControlClockTypeHourMinute, "09:05"}, Case{kControlClockTypeHourMinuteSecond, "09:05:07"},
                 Case{kControlClockTypeMonthDayYear, "02/29/2028"}, Case{kControlClockTypeMonthYear, "02/2028"}}) {
    SCOPED_TRACE(c.text);
    ControlRef k = clock(c.type);
    ControlKind kind{};
    ASSERT_EQ(GetControlKind(k, &kind), noErr);
    EXPECT_EQ(kind.kind, static_cast<OSType>(kControlKindClock));
    setClockDate(k, dateOf(2028, 2, 29, 9, 5, 7));
    EXPECT_EQ(shown(k), c.text);
    // The record keeps all six values whatever the type shows: the month and year clock still
    // returns the day and the time.
    LongDateRec back = clockDate(k);
    EXPECT_EQ(back.ld.year, 2028);
    EXPECT_EQ(back.ld.month, 2);
    EXPECT_EQ(back.ld.day, 29);
    EXPECT_EQ(back.ld.hour, 9);
    EXPECT_EQ(back.ld.minute, 5);
    EXPECT_EQ(back.ld.second, 7);
    // Days count from 1 for Sunday. dateOf() leaves this field at 0, so the clock has worked it
    // out from the date.
    EXPECT_EQ(back.ld.dayOfWeek, 3);  // a Tuesday
    // Every round uses the same window and rectangle, so the old clock goes before the next one is
    // made.
    DisposeControl(k);
  }
}

TEST_F(ClockTest, RecordRoundTripsThroughSecondsAndCarriesOver) {
  ControlRef k = clock(kControlClockTypeHourMinuteSecond);
  LongDateTime secs = 0;
  LongDateRec start = dateOf(2026, 12, 27, 14, 5, 0);
  LongDateToSeconds(&start, &secs);
  LongDateRec fromSeconds{};
  LongSecondsToDate(&secs, &fromSeconds);
  setClockDate(k, fromSeconds);
  LongDateRec back = clockDate(k);
  LongDateTime again = 0;
  LongDateToSeconds(&back, &again);
  // Compared as seconds, not as records, so that derived fields cannot make equal times differ.
  EXPECT_EQ(again, secs);

  // Minute 75 is a quarter past the next hour, as the conversion reads it.
  setClockDate(k, dateOf(2026, 12, 31, 23, 75, 0));
  EXPECT_EQ(shown(k), "00:15:00");
  // The carry runs through every field: 23:75 on 31 December 2026 is 00:15 on 1 January 2027.
  EXPECT_EQ(clockDate(k).ld.year, 2027);
}

TEST_F(ClockTest, WrongSizesAndTypesAreRefused) {
  ControlRef k = clock(kControlClockTypeHourMinute);
  // The short date record, smaller than the long one the tag asks for.
  DateTimeRec small{};
  EXPECT_EQ(SetControlData(k, kControlEntireControl, kControlClockLongDateTag, sizeof small, &small),
            errDataSizeMismatch);
  Size size = 0;
  EXPECT_EQ(GetControlDataSize(k, kControlEntireControl, kControlClockLongDateTag, &size), noErr);
  EXPECT_EQ(size, static_cast<Size>(sizeof(LongDateRec)));

  Rect r = rect(40, 10, 60, 100);
  // A non-null start value, so that null afterwards shows the failed creation cleared it.
  ControlRef bad = reinterpret_cast<ControlRef>(1);
  EXPECT_EQ(CreateClockControl(window, &r, 7, kControlClockNoFlags, &bad), paramErr);
  EXPECT_EQ(bad, nullptr);
}

// One row of keys and the text they should leave. All rows start from 31 January 2026, 08:30:45,
// so an untouched field reads as in that time. In the keys, \x1c is the left arrow, \x1e up, \x1f
// down and \b backspace.
struct TypingCase {
  const char* name;
  ControlClockType type;
  const char* keys;  // after the clock got the focus on its first field
  const char* text;
};
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

// ClockTest already is a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ClockTypingTest : public ClockTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(ClockTypingTest, ShowsWhatWasTyped) {
  const TypingCase& c = GetParam();
  ControlRef k = clock(c.type);
  setClockDate(k, dateOf(2026, 1, 31, 8, 30, 45));
  // Gives the clock the focus on its first field; without it the keys would not reach the clock.
  ASSERT_EQ(AdvanceKeyboardFocus(window), noErr);
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  ASSERT_EQ(focus, k);
  press(c.keys);
  EXPECT_EQ(shown(k), c.text);
}

// A digit that would exceed the field's limit is dropped: "27" keeps hour 2, as 27 is past 23. A
// full field moves on by itself, so "23" ends on the minutes and the left arrow goes back before
// the up arrow wraps 23 to 00. Changing the month cuts the day to fit: month 2 turns 31 into 28.
// In "4/31" the day takes 3 and refuses 1, since April has 30 days, which leaves 04/03.
INSTANTIATE_TEST_SUITE_P(
    Keys, ClockTypingTest,
    ::testing::Values(
        TypingCase{"HourAndMinute", kControlClockTypeHourMinute, "14:05", "14:05"},
        TypingCase{"FullFieldsMoveOnWithoutSeparator", kControlClockTypeHourMinute, "1405", "14:05"},
        TypingCase{"ADigitNoSecondCanFollowMovesOn", kControlClockTypeHourMinute, "9:7", "09:07"},
        TypingCase{"SeparatorAfterOneDigit", kControlClockTypeHourMinuteSecond, "7:3:9", "07:03:09"},
        TypingCase{"TooLargeDigitIsRefused", kControlClockTypeHourMinute, "27", "02:30"},
        TypingCase{"TabMovesToTheNextField", kControlClockTypeHourMinute, "\t45", "08:45"},
        TypingCase{"UpArrowWrapsTheHour", kControlClockTypeHourMinute, "23\x1c\x1e", "00:30"},
        TypingCase{"DownArrowWrapsTheMinute", kControlClockTypeHourMinute, "\t00\x1f", "08:59"},
        TypingCase{"BackspaceTakesBackADigit", kControlClockTypeHourMinute, "1\b2", "02:30"},
        TypingCase{"BackspaceRestoresTheField", kControlClockTypeHourMinute, "1\b", "08:30"},
        TypingCase{"LettersAreIgnored", kControlClockTypeHourMinute, "x1y2", "12:30"},
        TypingCase{"ADate", kControlClockTypeMonthDayYear, "12/27/2026", "12/27/2026"},
        TypingCase{"TheDayStaysInItsMonth", kControlClockTypeMonthDayYear, "2", "02/28/2026"},
        TypingCase{"TheDayLimitFollowsTheMonth", kControlClockTypeMonthDayYear, "4/31", "04/03/2026"},
        TypingCase{"MonthAndYear", kControlClockTypeMonthYear, "7/2031", "07/2031"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// Tab steps through the parts of the clock before it moves to the next control, so an hour and
// minute clock takes two tabs to leave.
TEST_F(ClockTest, TabLeavesTheClockAfterItsLastField) {
  ControlRef k = clock(kControlClockTypeHourMinute);
  ControlRef field = editField();
  ASSERT_EQ(AdvanceKeyboardFocus(window), noErr);
  HIViewPartCode part = 0;
  HIViewGetFocusPart(k, &part);
  EXPECT_EQ(part, kControlClockHourDayPart);
  press("\t");
  HIViewGetFocusPart(k, &part);
  EXPECT_EQ(part, kControlClockMinuteMonthPart);
  press("\t");
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, field);
  // Coming back, typing starts again on the first field.
  press("\t");
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, k);
  press("6");
  // Had the clock come back on its minute field, the 6 would have gone there instead of into the
  // hour.
  EXPECT_EQ(clockDate(k).ld.hour, 6);
}

TEST_F(ClockTest, DisplayOnlyAndLiveClocksTakeNoTyping) {
  ControlRef shownOnly = clock(kControlClockTypeHourMinute, kControlClockIsDisplayOnly);
  ControlRef live = clock(kControlClockTypeHourMinuteSecond, kControlClockIsLive);
  EXPECT_EQ(SetKeyboardFocus(window, shownOnly, kControlFocusNextPart), errControlDoesntSupportFocus);
  EXPECT_EQ(SetKeyboardFocus(window, live, kControlFocusNextPart), errControlDoesntSupportFocus);

  // A live clock shows the present time, whatever it was given.
  setClockDate(live, dateOf(1999, 1, 1, 0, 0, 0));
  // The time is taken before and after the reading, so a second that ticks over in between cannot
  // fail the test.
  LongDateTime before = PlatformGetLongDateTime();
  LongDateRec d = clockDate(live);
  LongDateTime after = PlatformGetLongDateTime();
  LongDateTime secs = 0;
  LongDateToSeconds(&d, &secs);
  EXPECT_GE(secs, before);
  EXPECT_LE(secs, after);
}

TEST_F(ClockTest, BestSizeFitsItsText) {
  ControlRef k = clock(kControlClockTypeHourMinuteSecond);
  Rect best{};
  SInt16 baseline = 0;
  ASSERT_EQ(GetBestControlRect(k, &best, &baseline), noErr);
  ControlRef label = nullptr;
  Rect r = rect(40, 10, 60, 100);
  // A label with the same number of digits and colons serves as the ruler, so the test does not
  // depend on the font's measurements.
  ASSERT_EQ(CreateStaticTextControl(window, &r, CFSTR("00:00:00"), nullptr, &label), noErr);
  Rect labelBest{};
  SInt16 labelBaseline = 0;
  ASSERT_EQ(GetBestControlRect(label, &labelBest, &labelBaseline), noErr);
  // Its digits, its field insets and its arrows.
  EXPECT_EQ(best.right - best.left, labelBest.right - labelBest.left + 22);
  EXPECT_GE(best.bottom - best.top, 22);
}

// ---- A delayed-print style dialog from a nib, driven by the robot -----------

constexpr OSType kSig = 'VPDE';
// Must match the signature and id of the clock in the nib text below, as the dialog and the robot
// both find the clock by it.
constexpr ControlID kClockID{kSig, 21001};

// Bounds are top, left, bottom, right. The two command codes are those of kHICommandOK and
// kHICommandCancel, which handle() tests for; with other codes the buttons would not end the
// dialog.
const char* const kNib = R"(<?xml version="1.0" encoding="UTF-8"?>
<nib>
  <window name="DelayedPrint" title="Delayed Print" bounds="200 300 320 620" class="movablemodal"
          attributes="standardhandler compositing">
    <control kind="statictext" signature="VPDE" id="21000" bounds="20 20 36 120" text="Time to print:"/>
    <control kind="clock" signature="VPDE" id="21001" bounds="18 130 40 220"/>
    <control kind="pushbutton" signature="VPDE" id="1" command="ok  " bounds="80 220 100 300" title="OK"
             default="true"/>
    <control kind="pushbutton" signature="VPDE" id="2" command="not!" bounds="80 120 100 200" title="Cancel"
             cancel="true"/>
  </window>
</nib>
)";

// Runs the dialog as the product does: the clock preset to the time, the
// focus on the first control; OK takes the clock's record.
struct DelayedPrint {
  WindowRef window = nullptr;
  bool ok = false;
  // Filled only when OK was pressed; after a cancel it stays zero.
  LongDateRec chosen{};
  std::string textOnOK;

  static OSStatus handle(EventHandlerCallRef, EventRef event, void* data) {
    auto* d = static_cast<DelayedPrint*>(data);
    HICommand cmd{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
    // Other commands are passed on, so that only OK and Cancel end the dialog.
    if (cmd.commandID != kHICommandOK && cmd.commandID != kHICommandCancel) return eventNotHandledErr;
    d->ok = cmd.commandID == kHICommandOK;
    ControlRef clock = nullptr;
    GetControlByID(d->window, &kClockID, &clock);
    if (d->ok) {
      // The clock has to be read here, while the window still exists; run() disposes of it as soon
      // as the loop ends.
      GetControlData(clock, kControlEntireControl, kControlClockLongDateTag, sizeof d->chosen, &d->chosen, nullptr);
      d->textOnOK = adoptText(HIViewCopyText(clock));
    }
    QuitAppModalLoopForWindow(d->window);
    return noErr;
  }

  OSStatus run(CFBundleRef bundle, const LongDateRec& preset) {
    IBNibRef nib = nullptr;
    OSStatus st = CreateNibReferenceWithCFBundle(bundle, CFSTR("DelayedPrint"), &nib);
    if (st != noErr) return st;
    st = CreateWindowFromNib(nib, CFSTR("DelayedPrint"), &window);
    // Released before the status is looked at, so that a failed window creation does not leak the
    // reference.
    DisposeNibReference(nib);
    if (st != noErr) return st;
    ControlRef clock = nullptr;
    GetControlByID(window, &kClockID, &clock);
    SetControlData(clock, kControlEntireControl, kControlClockLongDateTag, sizeof preset, &preset);
    EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    // The handler gets this object as a bare pointer. That holds because run() disposes of the
    // window, and the handler with it, before it returns.
    InstallWindowEventHandler(window, &DelayedPrint::handle, 1, &spec, this, nullptr);
    AdvanceKeyboardFocus(window);
    ShowWindow(window);
    // Does not return until handle() quits the loop, so whatever answers the dialog must be set up
    // before run() is called.
    st = RunAppModalLoopForWindow(window);
    DisposeWindow(window);
    return st;
  }
};

class ClockNibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() / ("clock_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Clock.bundle/Contents/Resources/English.lproj");
    // The temporary stream is closed at the end of this statement, so the nib is complete on disk
    // before the bundle is opened.
    std::ofstream(dir / "Clock.bundle/Contents/Resources/English.lproj/DelayedPrint.nib") << kNib;
    std::string path = (dir / "Clock.bundle").string();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_NE(bundle, nullptr);
  }
  void TearDown() override {
    // The bundle can be null, because TearDown also runs after a failed assertion in SetUp.
    if (bundle) CFRelease(bundle);
    std::error_code ec;
    // The error code overload does not throw, so a failed cleanup cannot break the test.
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  CFBundleRef bundle = nullptr;
};

TEST_F(ClockNibTest, ThePersonTypesATimeAndConfirms) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Reading 08:30 first proves that the preset reached the clock before any key was typed.
  bot.queue("DelayedPrint",
            robot::Steps().expectText(kClockID, "08:30").type(kClockID, "14:05").expectText(kClockID, "14:05").click("OK"));
  DelayedPrint dialog;
  ASSERT_EQ(dialog.run(bundle, dateOf(2026, 12, 28, 8, 30, 0)), noErr);
  EXPECT_THAT(bot.failures(), IsEmpty());
  ASSERT_TRUE(dialog.ok);
  EXPECT_EQ(dialog.textOnOK, "14:05");
  // Only the time of day changed.
  EXPECT_EQ(dialog.chosen.ld.year, 2026);
  EXPECT_EQ(dialog.chosen.ld.month, 12);
  EXPECT_EQ(dialog.chosen.ld.day, 28);
  EXPECT_EQ(dialog.chosen.ld.hour, 14);
  EXPECT_EQ(dialog.chosen.ld.minute, 5);
}

// The same dialog driven by a parsed text script. The preset of 23:00 differs from 6:45 in both
// fields, so neither can pass by accident, and Return presses the default button, OK.
TEST_F(ClockNibTest, ScriptTypesIntoTheClockAndReturnConfirms) {
  std::string error;
  std::optional<robot::Script> script = robot::parseScript(
      "window \"DelayedPrint\"\n"
      "  type VPDE:21001 \"6:45\"\n"
      "  expect-text VPDE:21001 \"06:45\"\n"
      "  key return\n",
      "clock.script", &error);
  ASSERT_TRUE(script) << error;
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.load(*script);
  DelayedPrint dialog;
  ASSERT_EQ(dialog.run(bundle, dateOf(2026, 12, 28, 23, 0, 0)), noErr);
  ASSERT_TRUE(dialog.ok);
  EXPECT_EQ(dialog.chosen.ld.hour, 6);
  EXPECT_EQ(dialog.chosen.ld.minute, 45);
}

TEST_F(ClockNibTest, AMistypedTimeFailsTheExpectation) {
  // No GoogleTest reporter is passed, so the failure provoked here is recorded without failing the
  // test.
  robot::Robot bot(robot::FailureMode::Record);
  bot.queue("DelayedPrint", robot::Steps().type(kClockID, "25:00").expectText(kClockID, "25:00").click("OK"));
  DelayedPrint dialog;
  ::testing::internal::CaptureStderr();
  dialog.run(bundle, dateOf(2026, 12, 28, 8, 30, 0));
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(bot.failures().size(), 1u);
  // The clock takes 2 as the hour, refuses 5 because 25 is past 23, then moves on at the colon, so
  // "25:00" reads 02:00.
  EXPECT_THAT(bot.failures()[0], ::testing::HasSubstr("the text is \"02:00\""));
  // The click on OK comes after the failed expectation and must not be carried out.
  EXPECT_FALSE(dialog.ok);
}

}  // namespace
