// Spin controls: little arrows bound to a field, a slider and a mirror,
// driven by typing and clicking as a person does, in several locales.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/system.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ViewImpl.h"
#include "services/InputLimits.h"
#include "shell/FieldTyping.h"
#include "services/SpinControl.h"

namespace {

using shelltest::Owned;
using shelltest::str;
using shelltest::utf8;

using shelltest::RowName;


// Drives a set of linked controls and checks that they agree: the field's text, the arrows' value,
// the mirror slider's value, the validity of the input and the beep count. A typical test sets the
// locale, calls make(), which creates the controls, ties them by ID properties and hands the
// arrows to CreateSpinControl, then changes one control and reads the others. Values are whole
// numbers scaled by the decimals, so 125 with one decimal shows as 12.5. A typed number outside
// the range is clamped in the arrows, while the text stays as typed until the field loses the
// focus.
const std::string kDegree = "\xCB\x9A";  // U+02DA

// The last one sets the angle and the percent property together, to show which of them wins.
enum Suffix { none, angle, percent, both };

// The link properties set in make() hold these numbers, not control references, so a linked
// control has to be looked up by its ID.
constexpr SInt32 kArrowsID = 10, kFieldID = 11, kSliderID = 12, kOtherFieldID = 13;

// A window with arrows, their field, a slider mirroring them and another
// field to take the focus; the locale is set per test.
class SpinTest : public ::testing::Test {
 protected:
  // The beep count is global to the platform layer, so it is zeroed here to keep an earlier test's
  // beeps out.
  void SetUp() override {
    Rect content{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window_), noErr);
    PlatformResetBeepCount();
  }
  // Disposing the window disposes its controls as well, so the tests release none of them. The
  // locale override is still in force here, as members are destroyed after TearDown.
  void TearDown() override { DisposeWindow(window_); }
  void setLocale(const char* locale) {
    // The old override is destroyed before the next one is built, so two never overlap on LC_ALL.
    locale_.reset();
    locale_.emplace("LC_ALL", locale);
  }

  // The value, range and increment are in scaled units: with two decimals, 1000 stands for 10.00.
  // Callers set the locale first.
  void make(SInt32 value, SInt32 minimum, SInt32 maximum, SInt32 increment = 1, SInt32 decimals = 0,
            Suffix suffix = none, bool mirror = true) {
    Rect a{20, 120, 42, 135};
    ASSERT_EQ(CreateLittleArrowsControl(window_, &a, value, minimum, maximum, increment, &arrows_), noErr);
    Rect f{20, 20, 42, 110};
    ASSERT_EQ(CreateEditUnicodeTextControl(window_, &f, CFSTR(""), false, nullptr, &field_), noErr);
    Rect s{60, 20, 80, 200};
    // The slider takes the arrows' range so that it can hold the same value, and live tracking
    // calls SpinSliderActionProc while it is dragged.
    ASSERT_EQ(CreateSliderControl(window_, &s, value, minimum, maximum, kControlSliderDoesNotPoint, 0, true,
                                  SpinSliderActionProc, &slider_),
              noErr);
    // Gets no spin properties; it exists to take the focus away from the spin field.
    Rect o{100, 20, 122, 110};
    ASSERT_EQ(CreateEditUnicodeTextControl(window_, &o, CFSTR(""), false, nullptr, &otherField_), noErr);
    setID(arrows_, kArrowsID);
    setID(field_, kFieldID);
    setID(slider_, kSliderID);
    setID(otherField_, kOtherFieldID);
    // The links run both ways: the arrows name their field and mirror, and the field and slider
    // name the arrows, so a change can start at each of the three.
    setInt(arrows_, kSpinEditFieldTag, kFieldID);
    // Left out at 0, so the whole-number cases also cover arrows without this property.
    if (decimals) setInt(arrows_, kSpinDecimalsTag, decimals);
    if (suffix == angle || suffix == both) setInt(arrows_, kSpinAngleTag, 1);
    if (suffix == percent || suffix == both) setInt(arrows_, kSpinPercentTag, 1);
    if (mirror) setInt(arrows_, kSpinOtherControlTag, kSliderID);
    setInt(field_, kSpinArrowsTag, kArrowsID);
    setInt(slider_, kSpinArrowsTag, kArrowsID);
    // Comes last because it looks for the field through the property and ID set above: without the
    // property it fails with controlPropertyNotFoundErr, with an ID no control has with
    // errUnknownControl.
    ASSERT_EQ(CreateSpinControl(arrows_), noErr);
  }
  static void setID(ControlRef c, SInt32 number) {
    // One signature for all, so the number alone tells these controls apart.
    ControlID id{'VPDE', number};
    SetControlID(c, &id);
  }
  static void setInt(ControlRef c, OSType tag, SInt32 v) { SetControlProperty(c, kSpinPropertyCreator, tag, sizeof v, &v); }

  // A default argument cannot name a non-static member, so null stands for field_.
  std::string text(ControlRef field = nullptr) { return shelltest::fieldText(field ? field : field_); }
  void setText(const std::string& t) { shelltest::setFieldText(field_, t); }
  void select(SInt16 start, SInt16 end) { shelltest::selectInField(field_, start, end); }
  // Types into the field as a person does, one key at a time.
  void typeText(const std::string& t) { shelltest::typeInto(field_, t); }
  // Clears the field and types the text.
  void typeAfresh(const std::string& t) {
    SetKeyboardFocus(window_, field_, kControlEditTextPart);
    // Emptying the field this way leaves the arrows alone; typed keys are what update them. That
    // is why the value stays 7 in minus_alone_is_no_number, where deleting the text by a key would
    // have given the minimum, 1.
    setText("");
    typeText(t);
  }
  bool hasValid() {
    ByteCount size = 0;
    return GetControlPropertySize(arrows_, kSpinPropertyCreator, kSpinValidTag, &size) == noErr;
  }

  std::optional<shelltest::ScopedEnv> locale_;
  WindowRef window_ = nullptr;
  ControlRef arrows_ = nullptr, field_ = nullptr, slider_ = nullptr, otherField_ = nullptr;
};

// ---- What SetSpinControlValue shows ------------------------------------------

struct DisplayRow {
  const char* name;
  const char* locale;
  SInt32 decimals;
  Suffix suffix;
  SInt32 minimum, maximum;
  // A long, so that where it has 64 bits a value too large for the arrows' 32 can be passed in.
  long value;
  std::string text;
  // paramErr when the value had to be clamped; the controls show the clamped value all the same.
  OSStatus status;
  SInt32 shown;  // the arrows' (and the mirror's) value afterwards
};

// GoogleTest picks this up for its failure messages, which then show the row's name rather than
// its bytes.
void PrintTo(const DisplayRow& row, std::ostream* os) { *os << row.name; }

class SpinDisplayTest : public SpinTest, public ::testing::WithParamInterface<DisplayRow> {};

TEST_P(SpinDisplayTest, ShowsTheValueInTheLocalesStyle) {
  const DisplayRow& row = GetParam();
  setLocale(row.locale);
  make(row.minimum, row.minimum, row.maximum, 1, row.decimals, row.suffix);
  // Counting starts after the set-up, so a beep checked below belongs to SetSpinControlValue.
  PlatformResetBeepCount();
  EXPECT_EQ(SetSpinControlValue(arrows_, row.value, 0), row.status);
  EXPECT_EQ(text(), row.text);
  EXPECT_EQ(GetControl32BitValue(arrows_), row.shown);
  EXPECT_EQ(GetControl32BitValue(slider_), row.shown) << "the mirror shows the same value";
  EXPECT_TRUE(SpinControlIsInputValid(arrows_)) << "the field shows a value within range";
  EXPECT_EQ(PlatformBeepCount(), row.status == noErr ? 0u : 1u);
}

// Cut to 32 bits, 0x100000005 would become 5, which lies in the range; the expected 100 with
// paramErr means that clamping has to come before narrowing. In clamped_to_the_minimum 3 becomes
// 10, shown with one decimal as 1.0. Decimals are padded, so 5 with two decimals reads 0.05.
INSTANTIATE_TEST_SUITE_P(
    Values, SpinDisplayTest,
    ::testing::Values(
        DisplayRow{"whole", "en_US.UTF-8", 0, none, 1, 254, 254, "254", noErr, 254},
        DisplayRow{"one_decimal_degrees", "en_US.UTF-8", 1, angle, 0, 3600, 125, "12.5" + kDegree, noErr, 125},
        DisplayRow{"one_decimal_percent", "en_US.UTF-8", 1, percent, 0, 1000, 125, "12.5%", noErr, 125},
        DisplayRow{"degrees_win_over_percent", "en_US.UTF-8", 1, both, 0, 1000, 125, "12.5" + kDegree, noErr, 125},
        DisplayRow{"at_least_the_decimals", "en_US.UTF-8", 2, none, 0, 1000, 5, "0.05", noErr, 5},
        DisplayRow{"whole_with_decimals", "en_US.UTF-8", 2, none, 0, 1000, 300, "3.00", noErr, 300},
        DisplayRow{"negative", "en_US.UTF-8", 1, none, -100, 100, -5, "-0.5", noErr, -5},
        DisplayRow{"grouped", "en_US.UTF-8", 0, none, 0, 100000, 12345, "12,345", noErr, 12345},
        DisplayRow{"german_decimals", "de_DE.UTF-8", 2, none, 0, 1000, 150, "1,50", noErr, 150},
        DisplayRow{"german_percent", "de_DE.UTF-8", 1, percent, 0, 1000, 15, "1,5%", noErr, 15},
        DisplayRow{"clamped_to_the_maximum", "en_US.UTF-8", 0, none, 1, 254, 300, "254", paramErr, 254},
        DisplayRow{"clamped_to_the_minimum", "en_US.UTF-8", 1, angle, 10, 100, 3, "1.0" + kDegree, paramErr, 10},
        DisplayRow{"beyond_32_bits_is_clamped", "en_US.UTF-8", 0, none, 0, 100, 0x100000005L, "100", paramErr, 100}),
    RowName());

// ---- What typing into the field gives -----------------------------------------

struct ParseRow {
  const char* name;
  const char* locale;
  SInt32 decimals;
  Suffix suffix;
  SInt32 minimum, maximum, start;
  // Sent key by key; the field's text afterwards differs from it where characters are refused.
  std::string typed;
  SInt32 value;  // the arrows' value afterwards
  // False when the text is no number or lies out of range, even though the arrows then still hold
  // a value within the range.
  bool valid;
  std::string text;  // the field's text afterwards (as typed)
  // One for each refused character; text that is merely invalid makes no sound.
  unsigned beeps;
};

void PrintTo(const ParseRow& row, std::ostream* os) { *os << row.name; }

class SpinParseTest : public SpinTest, public ::testing::WithParamInterface<ParseRow> {};

TEST_P(SpinParseTest, TakesTheValueFromTheTypedText) {
  const ParseRow& row = GetParam();
  setLocale(row.locale);
  make(row.start, row.minimum, row.maximum, 1, row.decimals, row.suffix);
  // The value is taken after each key, so the final one can come from an earlier, shorter text:
  // 1.2.3 leaves 12, set when the text was 1.2.
  typeAfresh(row.typed);
  EXPECT_EQ(text(), row.text);
  EXPECT_EQ(GetControl32BitValue(arrows_), row.value);
  EXPECT_EQ(SpinControlIsInputValid(arrows_), row.valid);
  EXPECT_EQ(GetControl32BitValue(slider_), row.value) << "the mirror follows the arrows";
  EXPECT_EQ(PlatformBeepCount(), row.beeps);
}

// Two kinds of excess differ. 300 over a maximum of 254 is clamped, but a number beyond 32 bits
// leaves the last value, so eleven nines end at nine of them. Scaling counts: with two decimals
// 30000000 becomes 3,000,000,000, too large, and the 300000000 from one key earlier stays. A
// refused separator joins the digits: German 1.5 becomes 15, which is 150 with one decimal.
// Surplus decimals round, 1.26 to 13.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinParseTest,
    ::testing::Values(
        ParseRow{"whole", "en_US.UTF-8", 0, none, 1, 254, 1, "42", 42, true, "42", 0},
        ParseRow{"two_decimals_2_10", "en_US.UTF-8", 2, none, 0, 1000, 0, "2.10", 210, true, "2.10", 0},
        ParseRow{"two_decimals_0_53", "en_US.UTF-8", 2, none, 0, 1000, 0, "0.53", 53, true, "0.53", 0},
        ParseRow{"two_decimals_1_05", "en_US.UTF-8", 2, none, 0, 1000, 0, "1.05", 105, true, "1.05", 0},
        ParseRow{"fewer_decimals_typed", "en_US.UTF-8", 2, none, 0, 1000, 0, "1.5", 150, true, "1.5", 0},
        ParseRow{"more_decimals_round", "en_US.UTF-8", 1, none, 0, 1000, 0, "1.26", 13, true, "1.26", 0},
        ParseRow{"no_decimals_rounds", "en_US.UTF-8", 0, none, 0, 1000, 0, "1.5", 2, true, "1.5", 0},
        ParseRow{"german_comma", "de_DE.UTF-8", 1, none, 0, 1000, 0, "1,5", 15, true, "1,5", 0},
        ParseRow{"german_refuses_a_point", "de_DE.UTF-8", 1, none, 0, 1000, 0, "1.5", 150, true, "15", 1},
        ParseRow{"english_refuses_a_comma", "en_US.UTF-8", 1, none, 0, 1000, 0, "1,5", 150, true, "15", 1},
        ParseRow{"above_the_maximum", "en_US.UTF-8", 0, none, 1, 254, 1, "300", 254, false, "300", 0},
        ParseRow{"below_the_minimum", "en_US.UTF-8", 0, none, 10, 254, 20, "5", 10, false, "5", 0},
        ParseRow{"negative_in_range", "en_US.UTF-8", 0, none, -10, 10, 0, "-5", -5, true, "-5", 0},
        ParseRow{"minus_alone_is_no_number", "en_US.UTF-8", 0, none, 1, 254, 7, "-", 7, false, "-", 0},
        ParseRow{"two_numbers_are_no_number", "en_US.UTF-8", 0, none, 1, 254, 7, "1-2", 1, false, "1-2", 0},
        ParseRow{"two_points_are_no_number", "en_US.UTF-8", 1, none, 0, 254, 7, "1.2.3", 12, false, "1.2.3", 0},
        ParseRow{"beyond_32_bits_is_invalid", "en_US.UTF-8", 0, none, 0, INT32_MAX, 7, "99999999999", 999999999,
                 false, "99999999999", 0},
        ParseRow{"beyond_32_bits_with_decimals", "en_US.UTF-8", 2, none, 0, INT32_MAX, 7, "30000000", 300000000,
                 false, "30000000", 0},
        ParseRow{"letters_are_refused", "en_US.UTF-8", 0, none, 0, 254, 0, "1a2", 12, true, "12", 1},
        ParseRow{"suffixes_cannot_be_typed", "en_US.UTF-8", 0, percent, 0, 254, 0, "12%", 12, true, "12", 1}),
    RowName());

// The backspace over the selected digit is a typed key and so updates the arrows. Zero lies in the
// range 0 to 10, which makes the empty field valid.
TEST_F(SpinTest, EmptyTextCountsAsZero) {
  setLocale("en_US.UTF-8");
  make(5, 0, 10);
  SetSpinControlValue(arrows_, 5, 0);
  SetKeyboardFocus(window_, field_, kControlEditTextPart);
  select(0, 1);
  typeText("\b");
  EXPECT_EQ(text(), "");
  EXPECT_EQ(GetControl32BitValue(arrows_), 0);
  EXPECT_TRUE(SpinControlIsInputValid(arrows_));
}

// With a minimum of 1, the zero read from empty text is clamped to 1 and the input counts as
// invalid.
TEST_F(SpinTest, EmptyTextOutsideTheRangeIsInvalid) {
  setLocale("en_US.UTF-8");
  make(5, 1, 10);
  SetSpinControlValue(arrows_, 5, 0);
  SetKeyboardFocus(window_, field_, kControlEditTextPart);
  select(0, 1);
  typeText("\b");
  EXPECT_EQ(GetControl32BitValue(arrows_), 1);
  EXPECT_FALSE(SpinControlIsInputValid(arrows_));
}

// The caret goes between the 4 and the degree sign, so the new digit lands in front of the suffix,
// and the suffix must be left out of the number to get 45.
TEST_F(SpinTest, ADigitTypedBeforeTheSuffixKeepsTheSuffixOut) {
  setLocale("en_US.UTF-8");
  make(0, 0, 360, 1, 0, angle);
  SetSpinControlValue(arrows_, 4, 0);
  ASSERT_EQ(text(), "4" + kDegree);
  SetKeyboardFocus(window_, field_, kControlEditTextPart);
  select(1, 1);
  typeText("5");
  EXPECT_EQ(text(), "45" + kDegree);
  EXPECT_EQ(GetControl32BitValue(arrows_), 45);
  EXPECT_TRUE(SpinControlIsInputValid(arrows_));
}

// Typing 5 at the end gives 1,2345, whose comma no longer marks thousands. It has to be ignored to
// get 12345, though a typed comma is refused in this locale.
TEST_F(SpinTest, ADigitTypedAfterAGroupedNumberKeepsTheGroupingOut) {
  setLocale("en_US.UTF-8");
  make(0, 0, 100000);
  SetSpinControlValue(arrows_, 1234, 0);
  ASSERT_EQ(text(), "1,234");
  SetKeyboardFocus(window_, field_, kControlEditTextPart);
  select(5, 5);
  typeText("5");
  EXPECT_EQ(GetControl32BitValue(arrows_), 12345);
  EXPECT_TRUE(SpinControlIsInputValid(arrows_));
}

TEST_F(SpinTest, LeavingTheFieldRewritesTheText) {
  setLocale("en_US.UTF-8");
  make(1, 1, 254);
  typeAfresh("300");
  EXPECT_EQ(text(), "300");
  EXPECT_FALSE(SpinControlIsInputValid(arrows_));
  // Moving the focus makes the field show the arrows' value, already clamped to 254 while typing,
  // and so the input becomes valid again.
  ASSERT_EQ(SetKeyboardFocus(window_, otherField_, kControlEditTextPart), noErr);
  EXPECT_EQ(text(), "254");
  EXPECT_TRUE(SpinControlIsInputValid(arrows_));
}

TEST_F(SpinTest, LeavingTheFieldNormalisesItsForm) {
  setLocale("en_US.UTF-8");
  make(0, 0, 1000, 1, 1, percent);
  typeAfresh("007.5");
  EXPECT_EQ(GetControl32BitValue(arrows_), 75);
  // Clearing the focus counts as leaving too. The text is rewritten from the value 75, which drops
  // the leading zeros and adds the percent sign.
  ClearKeyboardFocus(window_);
  EXPECT_EQ(text(), "7.5%");
}

// A lone minus gives no number, so the arrows keep 17 throughout and the rewrite on leaving can
// restore it.
TEST_F(SpinTest, LeavingAFieldThatHoldsNoNumberShowsTheLastValue) {
  setLocale("en_US.UTF-8");
  make(1, 1, 254);
  SetSpinControlValue(arrows_, 17, 0);
  typeAfresh("-");
  EXPECT_FALSE(SpinControlIsInputValid(arrows_));
  ClearKeyboardFocus(window_);
  EXPECT_EQ(text(), "17");
  EXPECT_TRUE(SpinControlIsInputValid(arrows_));
}

TEST_F(SpinTest, ReturnBeepsAndGoesToTheWindow) {
  setLocale("en_US.UTF-8");
  make(1, 1, 254);
  Rect b{150, 200, 170, 280};
  ControlRef ok = nullptr;
  ASSERT_EQ(CreatePushButtonControl(window_, &b, CFSTR("OK"), &ok), noErr);
  SetControlCommandID(ok, kHICommandOK);
  SetWindowDefaultButton(window_, ok);
  // Static, so that the handler below can set it without a capture and still convert to a plain
  // function pointer. The separate assignment resets it when the test is repeated in one process.
  static bool pressed;
  pressed = false;
  static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
  // Catches the command that the default button sends when pressed; noErr marks it as handled.
  InstallWindowEventHandler(
      window_,
      [](EventHandlerCallRef, EventRef, void*) -> OSStatus {
        pressed = true;
        return noErr;
      },
      1, kCommand, nullptr, nullptr);
  typeAfresh("12");
  PlatformResetBeepCount();
  ASSERT_EQ(ui::automation::pressKey(window_, kReturnCharCode), noErr);
  // The field's handler beeps but has to pass the key on; if it consumed return, the default
  // button would not be pressed.
  EXPECT_EQ(PlatformBeepCount(), 1u);
  EXPECT_TRUE(pressed) << "the default button still takes return";
  EXPECT_EQ(text(), "12");
}

// ---- The arrows ---------------------------------------------------------------

struct ArrowRow {
  const char* name;
  SInt32 minimum, maximum, value, increment;
  ControlPartCode part;
  SInt32 after;
  std::string text;
  unsigned beeps;
};

void PrintTo(const ArrowRow& row, std::ostream* os) { *os << row.name; }

class SpinArrowTest : public SpinTest, public ::testing::WithParamInterface<ArrowRow> {};

TEST_P(SpinArrowTest, StepsWithinTheRange) {
  const ArrowRow& row = GetParam();
  setLocale("en_US.UTF-8");
  make(row.value, row.minimum, row.maximum, row.increment);
  PlatformResetBeepCount();
  ASSERT_EQ(ui::automation::click(arrows_, row.part), noErr);
  EXPECT_EQ(GetControl32BitValue(arrows_), row.after);
  EXPECT_EQ(GetControl32BitValue(slider_), row.after);
  EXPECT_EQ(text(), row.text);
  // A beep means that the step could not move the value at all; a step cut short at the limit is
  // silent.
  EXPECT_EQ(PlatformBeepCount(), row.beeps);
}

// Up by 10 from 250 would be 260 and stops at 254 without a beep; from 254 it beeps. INT32_MAX - 5
// + 10 does not fit in 32 bits, so the step has to be limited without letting a 32-bit sum wrap;
// the lower limit is the same case downwards.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpinArrowTest,
    ::testing::Values(ArrowRow{"up_by_one", 1, 254, 100, 1, kControlUpButtonPart, 101, "101", 0},
                      ArrowRow{"up_at_the_maximum_beeps", 1, 254, 254, 1, kControlUpButtonPart, 254, "254", 1},
                      ArrowRow{"up_by_ten", 1, 254, 240, 10, kControlUpButtonPart, 250, "250", 0},
                      ArrowRow{"up_by_ten_stops_at_the_maximum", 1, 254, 250, 10, kControlUpButtonPart, 254, "254", 0},
                      ArrowRow{"up_by_ten_at_the_maximum_beeps", 1, 254, 254, 10, kControlUpButtonPart, 254, "254", 1},
                      ArrowRow{"down_by_one", 1, 254, 100, 1, kControlDownButtonPart, 99, "99", 0},
                      ArrowRow{"down_at_the_minimum_beeps", 1, 254, 1, 1, kControlDownButtonPart, 1, "1", 1},
                      ArrowRow{"down_by_ten", 1, 254, 20, 10, kControlDownButtonPart, 10, "10", 0},
                      ArrowRow{"down_by_ten_stops_at_the_minimum", 1, 254, 5, 10, kControlDownButtonPart, 1, "1", 0},
                      ArrowRow{"up_near_the_32_bit_limit", 0, INT32_MAX, INT32_MAX - 5, 10, kControlUpButtonPart,
                               INT32_MAX, "2,147,483,647", 0},
                      ArrowRow{"down_near_the_32_bit_limit", INT32_MIN, 0, INT32_MIN + 5, 10, kControlDownButtonPart,
                               INT32_MIN, "-2,147,483,648", 0}),
    RowName());

// The toolkit can call an action procedure with part 0 when the mouse leaves the pressed part. The
// marker text would be replaced by a number if such a call were taken as a step.
TEST_F(SpinTest, TheActionProcedureIgnoresPartZero) {
  setLocale("en_US.UTF-8");
  make(5, 0, 10);
  setText("untouched");
  SpinControlArrowsActionProc(arrows_, kControlNoPart);
  EXPECT_EQ(GetControl32BitValue(arrows_), 5);
  EXPECT_EQ(text(), "untouched");
}

TEST_F(SpinTest, TheArrowsRedrawTheirPreview) {
  setLocale("en_US.UTF-8");
  make(5, 0, 10);
  Rect p{150, 20, 190, 60};
  ControlRef preview = nullptr;
  ASSERT_EQ(CreateUserPaneControl(window_, &p, 0, &preview), noErr);
  // Unlike the links to the field and the mirror, this property holds the control reference
  // itself, not an ID.
  SetControlProperty(arrows_, kSpinPropertyCreator, kSpinRedrawControlTag, sizeof preview, &preview);
  const auto before = preview->drawRequests;
  ASSERT_EQ(ui::automation::click(arrows_, kControlUpButtonPart), noErr);
  // Asks for growth rather than an exact number, so several redraw requests for one change pass as
  // well.
  EXPECT_GT(preview->drawRequests, before) << "a step redraws the preview";
  const auto afterClick = preview->drawRequests;
  typeAfresh("3");
  EXPECT_GT(preview->drawRequests, afterClick) << "a typed value redraws the preview";
  EXPECT_EQ(GetControl32BitValue(arrows_), 3);
}

// The slider's own link names the arrows and not the field, so the field is reached by way of the
// arrows.
TEST_F(SpinTest, TheSliderDrivesTheArrowsAndTheField) {
  setLocale("en_US.UTF-8");
  make(10, 0, 100);
  ASSERT_EQ(ui::automation::dragSlider(slider_, 40), noErr);
  EXPECT_EQ(GetControl32BitValue(arrows_), 40);
  EXPECT_EQ(text(), "40");
  // A call without a part must leave the 40 in place.
  SpinSliderActionProc(slider_, kControlNoPart);
  EXPECT_EQ(GetControl32BitValue(arrows_), 40);
}

// ---- Set-up and the shared checks ---------------------------------------------

TEST_F(SpinTest, SetUpNeedsArrowsAndFindsTheirField) {
  EXPECT_EQ(CreateSpinControl(nullptr), paramErr);
  Rect a{20, 120, 42, 135};
  ControlRef lone = nullptr;
  ASSERT_EQ(CreateLittleArrowsControl(window_, &a, 0, 0, 10, 1, &lone), noErr);
  // Fails for want of the field property, yet the arrows' action procedure is already installed by
  // then, as the next check shows.
  EXPECT_EQ(CreateSpinControl(lone), controlPropertyNotFoundErr);
  EXPECT_EQ(GetControlAction(lone), SpinControlArrowsActionProc) << "the arrows step through the spin procedure";
  setInt(lone, kSpinEditFieldTag, 99);
  EXPECT_EQ(CreateSpinControl(lone), errUnknownControl) << "a field that is not there is an error";
  // Arrows without a usable field, and no arrows at all, both answer false, so a caller needs no
  // null check of its own.
  EXPECT_FALSE(SpinControlIsInputValid(lone));
  EXPECT_FALSE(SpinControlIsInputValid(nullptr));
}

struct InputRow {
  const char* name;
  const char* locale;
  std::u16string typed;
  bool valid;
};

void PrintTo(const InputRow& row, std::ostream* os) { *os << row.name; }

class SpinInputTest : public SpinTest, public ::testing::WithParamInterface<InputRow> {};

// No spin control is made here: the locale and the characters alone decide.
TEST_P(SpinInputTest, AcceptsDigitsTheDecimalSeparatorAndMinus) {
  const InputRow& row = GetParam();
  setLocale(row.locale);
  // The length is in bytes, not characters: the ten digits are passed as 20. Empty text has length
  // 0 and is accepted.
  EXPECT_EQ(SpinControlValidateInput(reinterpret_cast<const UniChar*>(row.typed.data()),
                                     long(row.typed.size() * sizeof(char16_t))),
            row.valid);
}

// The control characters of backspace and the arrow keys pass, since refusing them would block
// editing. The English comma fails even though the display groups thousands with it.
INSTANTIATE_TEST_SUITE_P(Characters, SpinInputTest,
                         ::testing::Values(InputRow{"digits", "en_US.UTF-8", u"0123456789", true},
                                           InputRow{"minus", "en_US.UTF-8", u"-", true},
                                           InputRow{"english_point", "en_US.UTF-8", u"1.5", true},
                                           InputRow{"english_comma", "en_US.UTF-8", u"1,5", false},
                                           InputRow{"german_comma", "de_DE.UTF-8", u"1,5", true},
                                           InputRow{"german_point", "de_DE.UTF-8", u"1.5", false},
                                           InputRow{"letter", "en_US.UTF-8", u"a", false},
                                           InputRow{"space", "en_US.UTF-8", u" ", false},
                                           InputRow{"plus", "en_US.UTF-8", u"+", false},
                                           InputRow{"backspace", "en_US.UTF-8", u"\b", true},
                                           InputRow{"arrow_keys", "en_US.UTF-8", u"\x1C\x1D", true},
                                           InputRow{"nothing", "en_US.UTF-8", u"", true}),
                         RowName());

// Installs the text handler by hand and does not call CreateSpinControl. The arrows have no link
// to the field, but the field's link to the arrows is enough for typing to reach them.
TEST_F(SpinTest, ADialogsOwnTextHandlerLetsReturnThrough) {
  setLocale("en_US.UTF-8");
  Rect a{20, 120, 42, 135};
  ASSERT_EQ(CreateLittleArrowsControl(window_, &a, 0, 0, 100, 1, &arrows_), noErr);
  Rect f{20, 20, 42, 110};
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &f, CFSTR(""), false, nullptr, &field_), noErr);
  setID(arrows_, kArrowsID);
  setID(field_, kFieldID);
  setInt(field_, kSpinArrowsTag, kArrowsID);
  static const EventTypeSpec kText[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
  InstallControlEventHandler(field_, SpinControlTextInputEventHandler, 1, kText, field_, nullptr);
  // The x is refused with the one beep counted below, and the digits around it join to 42.
  typeText("4x2");
  EXPECT_EQ(text(), "42");
  EXPECT_EQ(GetControl32BitValue(arrows_), 42);
  EXPECT_EQ(PlatformBeepCount(), 1u);
  ui::automation::pressKey(window_, kReturnCharCode);
  EXPECT_EQ(PlatformBeepCount(), 1u) << "only the spin handler of CreateSpinControl beeps at return";
}

// The field here has no kSpinArrowsTag, and the second call gets no field at all; both calls must
// return without touching the text.
TEST_F(SpinTest, ValidatingWithoutArrowsDoesNothing) {
  setLocale("en_US.UTF-8");
  Rect f{20, 20, 42, 110};
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &f, CFSTR("12"), false, nullptr, &field_), noErr);
  SpinControlValidate(field_);
  SpinControlValidate(nullptr);
  EXPECT_EQ(text(), "12");
}

}  // namespace
