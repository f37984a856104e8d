// Controls: kinds and their clicks, value clamping, popup and radio group
// values, data tags and their errors, properties, action procedures.
#include <functional>

#include "UiTestSupport.h"

using namespace uitest;

namespace {

// Controls of many kinds are made in a test window, driven by calls or simulated clicks, and
// checked by reading back values and data or by logging the events they send. The fixture's make()
// takes the creating call as a function, which lets table-driven tests list kinds, clicks and
// ranges as plain data. Handlers and action procedures write to logs that the test compares
// afterwards, so the order of effects is checked as well as the result. Several tests change one
// thing after another on the same control, and there the later expectations depend on the earlier
// steps.
class ControlTest : public WindowTest {
 protected:
  // Calls create with the fixture's window and a fixed rectangle. A failed creation is recorded
  // but does not stop the test, and the result may then be null.
  ControlRef make(const std::function<OSStatus(WindowRef, const Rect*, ControlRef*)>& create) {
    ControlRef c = nullptr;
    Rect r = rect(10, 10, 40, 200);
    EXPECT_EQ(noErr, create(window, &r, &c));
    return c;
  }
  // Made with menu ID 0, yet it comes with an empty menu of its own, which tests fill through
  // menuOf().
  ControlRef popup() {
    return make([](WindowRef w, const Rect* r, ControlRef* c) {
      return CreatePopupButtonControl(w, r, nullptr, 0, false, 0, 0, 0, c);
    });
  }
  // The menu is borrowed: callers do not release it. The retain count test calls this first and
  // still expects a count of 2, so reading the menu must add no reference.
  static MenuRef menuOf(ControlRef popup) {
    MenuRef m = nullptr;
    EXPECT_EQ(noErr, GetControlData(popup, 0, kControlPopupButtonMenuHandleTag, sizeof m, &m, nullptr));
    return m;
  }
  static void append(MenuRef m, const char* text, MenuCommand cmd = 0) {
    Str t(text);
    // An ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(noErr, AppendMenuItemTextWithCFString(m, t, 0, cmd, nullptr));
  }
};

// ---- Kinds --------------------------------------------------------------

struct KindCase {
  // Becomes the end of the test's name, so it must be unique in the table and use only letters,
  // digits and underscores.
  const char* name;
  OSType kind;
  std::function<OSStatus(WindowRef, const Rect*, ControlRef*)> create;
};

// Adds a table parameter to the window fixture, so a TEST_P body has both make() and GetParam().
class KindTest : public ControlTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, EveryCreateFunctionMakesItsKind) {
  ControlRef c = make(GetParam().create);
  // Stops here on null, so the calls below do not run without a control.
  ASSERT_NE(nullptr, c);
  ControlKind k{};
  ASSERT_EQ(noErr, GetControlKind(c, &k));
  EXPECT_EQ(static_cast<OSType>(kControlKindSignatureApple), k.signature);
  EXPECT_EQ(GetParam().kind, k.kind);
  EXPECT_EQ(window, GetControlOwner(c));
}

// Null icons, a title and an enabled flag. The creating calls pass the count 2 separately, so it
// must change along with this array.
const ControlTabEntry kTwoTabs[] = {{nullptr, CFSTR("One"), true}, {nullptr, CFSTR("Two"), true}};

// One row per kind, pairing a creating call with the kind that GetControlKind must report. A new
// kind needs only a new row; the function at the end names the tests from the rows.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindTest,
    ::testing::Values(
        KindCase{"userpane", kControlKindUserPane,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreateUserPaneControl(w, r, 0, c); }},
        KindCase{"push", kControlKindPushButton,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreatePushButtonControl(w, r, CFSTR("P"), c); }},
        KindCase{"bevel", kControlKindBevelButton,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateBevelButtonControl(w, r, CFSTR("B"), 0, 0, nullptr, 0, 0, 0, c);
                 }},
        KindCase{"check", kControlKindCheckBox,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateCheckBoxControl(w, r, CFSTR("C"), 0, true, c);
                 }},
        KindCase{"radio", kControlKindRadioButton,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateRadioButtonControl(w, r, CFSTR("R"), 0, true, c);
                 }},
        KindCase{"radiogroup", kControlKindRadioGroup,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreateRadioGroupControl(w, r, c); }},
        KindCase{"popup", kControlKindPopupButton,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreatePopupButtonControl(w, r, nullptr, 0, false, 0, 0, 0, c);
                 }},
        KindCase{"static", kControlKindStaticText,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateStaticTextControl(w, r, CFSTR("S"), nullptr, c);
                 }},
        KindCase{"edit", kControlKindEditUnicodeText,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateEditUnicodeTextControl(w, r, CFSTR(""), false, nullptr, c);
                 }},
        KindCase{"arrows", kControlKindLittleArrows,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreateLittleArrowsControl(w, r, 0, 0, 9, 1, c); }},
        KindCase{"slider", kControlKindSlider,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   // The arguments after the rectangle are value 0, range 0 to 9, no tick marks
                   // and no live tracking.
                   return CreateSliderControl(w, r, 0, 0, 9, 0, 0, false, nullptr, c);
                 }},
        KindCase{"tabs", kControlKindTabs,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreateTabsControl(w, r, 0, 0, 2, kTwoTabs, c); }},
        KindCase{"group", kControlKindGroupBox,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateGroupBoxControl(w, r, CFSTR("G"), true, c);
                 }},
        KindCase{"separator", kControlKindSeparator,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreateSeparatorControl(w, r, c); }},
        KindCase{"well", kControlKindImageWell,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreateImageWellControl(w, r, nullptr, c); }},
        KindCase{"progress", kControlKindProgressBar,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateProgressBarControl(w, r, 0, 0, 100, false, c);
                 }},
        KindCase{"chasing", kControlKindChasingArrows,
                 [](WindowRef w, const Rect* r, ControlRef* c) { return CreateChasingArrowsControl(w, r, c); }},
        KindCase{"triangle", kControlKindDisclosureTriangle,
                 [](WindowRef w, const Rect* r, ControlRef* c) {
                   return CreateDisclosureTriangleControl(w, r, 0, CFSTR("T"), 0, true, true, c);
                 }}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// ---- Clicks by kind -----------------------------------------------------

struct ClickCase {
  const char* name;
  std::function<OSStatus(WindowRef, const Rect*, ControlRef*)> create;
  // Passed on to the simulated click. For arrows it picks the up or down button, for tabs the tab
  // counted from 1; the other rows use 0.
  ControlPartCode part;
  // One expected value per click, so the length of the list also sets how many clicks are made.
  std::vector<SInt32> valuesAfterEachClick;
  // True means one hit per click, even for a click that leaves the value as it was; false means no
  // hits at all.
  bool reportsHit;
};

class ClickTest : public ControlTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, AClickChangesTheValueAsTheKindDoesAndReportsTheHit) {
  const ClickCase& c = GetParam();
  ControlRef control = make(c.create);
  std::vector<std::string> log;
  Recorder hits{"hit", &log};
  EventTypeSpec s = spec(kEventClassControl, kEventControlHit);
  // The handler sits on the window, not the control, so a hit is logged only if it travels up from
  // the control.
  ASSERT_EQ(noErr, InstallWindowEventHandler(window, Recorder::handle, 1, &s, &hits, nullptr));
  for (SInt32 expected : c.valuesAfterEachClick) {
    ASSERT_EQ(noErr, ui::automation::click(control, c.part));
    EXPECT_EQ(expected, GetControl32BitValue(control));
  }
  // For the radio row {1, 1} the second click changes nothing but still has to be logged, which
  // makes two hits.
  EXPECT_EQ(c.reportsHit ? c.valuesAfterEachClick.size() : 0u, log.size());
}

// The arrow rows show clamping. From 4 with maximum 6, three clicks up give 5, 6 and 6. From 9
// with step 4 and minimum 0, three clicks down give 5, 1 and 0, since 1 - 4 = -3 lies below the
// range.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClickTest,
    ::testing::Values(
        ClickCase{"checkbox_toggles",
                  [](WindowRef w, const Rect* r, ControlRef* c) {
                    return CreateCheckBoxControl(w, r, CFSTR("C"), 0, true, c);
                  },
                  0, {1, 0, 1}, true},
        ClickCase{"mixed_checkbox_turns_on",
                  [](WindowRef w, const Rect* r, ControlRef* c) {
                    // Starts at 2, the mixed state. The click leads to 1, not to 0.
                    return CreateCheckBoxControl(w, r, CFSTR("C"), 2, true, c);
                  },
                  0, {1}, true},
        ClickCase{"checkbox_without_autotoggle_only_reports",
                  [](WindowRef w, const Rect* r, ControlRef* c) {
                    // The false turns automatic toggling off: the value stays 0 after both clicks,
                    // but both are reported.
                    return CreateCheckBoxControl(w, r, CFSTR("C"), 0, false, c);
                  },
                  0, {0, 0}, true},
        ClickCase{"radio_turns_on_and_stays_on",
                  [](WindowRef w, const Rect* r, ControlRef* c) {
                    return CreateRadioButtonControl(w, r, CFSTR("R"), 0, true, c);
                  },
                  0, {1, 1}, true},
        ClickCase{"arrows_step_by_one_without_action",
                  [](WindowRef w, const Rect* r, ControlRef* c) { return CreateLittleArrowsControl(w, r, 4, 0, 6, 1, c); },
                  kControlUpButtonPart, {5, 6, 6}, true},
        ClickCase{"arrows_step_down_by_increment",
                  [](WindowRef w, const Rect* r, ControlRef* c) { return CreateLittleArrowsControl(w, r, 9, 0, 20, 4, c); },
                  kControlDownButtonPart, {5, 1, 0}, true},
        ClickCase{"triangle_toggles",
                  [](WindowRef w, const Rect* r, ControlRef* c) {
                    return CreateDisclosureTriangleControl(w, r, 0, CFSTR("T"), 0, true, true, c);
                  },
                  0, {1, 0}, true},
        ClickCase{"tab_chooses_tab",
                  [](WindowRef w, const Rect* r, ControlRef* c) { return CreateTabsControl(w, r, 0, 0, 2, kTwoTabs, c); },
                  2, {2, 2}, true},
        ClickCase{"popup_click_without_choice_changes_nothing",
                  [](WindowRef w, const Rect* r, ControlRef* c) {
                    // A click alone picks no item, so there is neither a new value nor a hit.
                    return CreatePopupButtonControl(w, r, nullptr, 0, false, 0, 0, 0, c);
                  },
                  0, {0}, false},
        ClickCase{"static_text_takes_no_clicks",
                  [](WindowRef w, const Rect* r, ControlRef* c) {
                    // The click call itself still has to return noErr; it is the hit that must be
                    // absent.
                    return CreateStaticTextControl(w, r, CFSTR("S"), nullptr, c);
                  },
                  0, {0}, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// An action procedure is a plain function with no user data argument, so the log has to be static.
// It carries over between tests, which is why they clear it before use.
struct ActionLog {
  static std::vector<ControlPartCode> parts;
  // Does the stepping that the arrows leave to an action: reads the increment from the control and
  // adds or subtracts it. With value 10 and increment 10, up gives 20 and down gives 10 again.
  static void step(ControlRef c, ControlPartCode part) {
    parts.push_back(part);
    // Used as the step if the tag cannot be read, as the result of that call is not checked.
    SInt32 incr = 1;
    GetControlData(c, 0, kControlLittleArrowsIncrementValueTag, sizeof incr, &incr, nullptr);
    SetControl32BitValue(c, GetControl32BitValue(c) + (part == kControlUpButtonPart ? incr : -incr));
  }
  // Logs the control's value in place of the part, which shows the values a drag passes through.
  // The cast narrows it, so this suits small ranges only.
  static void record(ControlRef c, ControlPartCode) { parts.push_back(static_cast<ControlPartCode>(GetControl32BitValue(c))); }
};
std::vector<ControlPartCode> ActionLog::parts;

TEST_F(ControlTest, LittleArrowsWithAnActionLeaveTheSteppingToIt) {
  ControlRef arrows = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateLittleArrowsControl(w, r, 10, 0, 254, 1, c);
  });
  // The arrows were created with increment 1. Raising it to 10 through the tag shows that the
  // action works with the current increment.
  SInt32 step = 10;
  ASSERT_EQ(noErr, SetControlData(arrows, 0, kControlLittleArrowsIncrementValueTag, sizeof step, &step));
  SetControlAction(arrows, NewControlActionUPP(ActionLog::step));
  // The stored action compares equal to the function itself, so the wrapping call above must give
  // back the same pointer.
  EXPECT_EQ(ActionLog::step, GetControlAction(arrows));
  ActionLog::parts.clear();
  ASSERT_EQ(noErr, ui::automation::click(arrows, kControlUpButtonPart));
  ASSERT_EQ(noErr, ui::automation::click(arrows, kControlDownButtonPart));
  ASSERT_EQ(noErr, ui::automation::click(arrows, kControlUpButtonPart));
  EXPECT_EQ((std::vector<ControlPartCode>{kControlUpButtonPart, kControlDownButtonPart, kControlUpButtonPart}),
            ActionLog::parts);
  EXPECT_EQ(20, GetControl32BitValue(arrows));  // stepped once per click, by the action only
}

TEST_F(ControlTest, ALiveSliderRunsItsActionAtEveryValueOfADrag) {
  ControlRef slider = make([](WindowRef w, const Rect* r, ControlRef* c) {
    // The true turns on live tracking, which makes the action run during the drag and not just at
    // its end.
    return CreateSliderControl(w, r, 2, 0, 10, 0, 0, true, NewControlActionUPP(ActionLog::record), c);
  });
  ActionLog::parts.clear();
  ASSERT_EQ(noErr, ui::automation::dragSlider(slider, 6));
  // From 2 to 6 the action runs at four values; the starting value 2 is not among them.
  EXPECT_EQ((std::vector<ControlPartCode>{3, 4, 5, 6}), ActionLog::parts);
  ActionLog::parts.clear();
  ASSERT_EQ(noErr, ui::automation::dragSlider(slider, 99));  // clamped to the maximum
  EXPECT_EQ(10, GetControl32BitValue(slider));
  // From 6 to the maximum 10 that is 7, 8, 9 and 10. The part of the request beyond 10 adds no
  // calls.
  EXPECT_EQ(4u, ActionLog::parts.size());
}

// ---- Values -------------------------------------------------------------

struct ClampCase {
  // The range, the value asked for and the value that should result.
  SInt32 minimum, maximum, set, expected;
};

class ClampTest : public ControlTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ClampTest, SettingAValueClampsItToTheRange) {
  const ClampCase& c = GetParam();
  ControlRef arrows = make([](WindowRef w, const Rect* r, ControlRef* out) {
    return CreateLittleArrowsControl(w, r, 0, 0, 0, 1, out);
  });
  // Between these two calls the range can be upside down: for -10 to -5 the maximum becomes -5
  // while the minimum is still 0. The value is set only after both limits are in place, so this
  // does not affect the result.
  SetControl32BitMaximum(arrows, c.maximum);
  SetControl32BitMinimum(arrows, c.minimum);
  SetControl32BitValue(arrows, c.set);
  EXPECT_EQ(c.expected, GetControl32BitValue(arrows));
}

// Above the range, 300 becomes 254; below it, -7 becomes 1; 12 stays. The row with the full 32-bit
// range checks that the lowest value passes through without overflow. In the last row both limits
// are negative, so 0 comes down to -5.
INSTANTIATE_TEST_SUITE_P(Values, ClampTest,
                         ::testing::Values(ClampCase{1, 254, 300, 254}, ClampCase{1, 254, -7, 1},
                                           ClampCase{1, 254, 12, 12}, ClampCase{INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN},
                                           ClampCase{-10, -5, 0, -5}));

TEST_F(ControlTest, MovingTheRangePullsTheValueIn) {
  ControlRef arrows = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateLittleArrowsControl(w, r, 50, 0, 100, 1, c);
  });
  // The value 50 is now above the maximum and comes down to 20 without being set.
  SetControl32BitMaximum(arrows, 20);
  EXPECT_EQ(20, GetControl32BitValue(arrows));
  SetControl32BitMinimum(arrows, 30);
  EXPECT_EQ(20, GetControl32BitValue(arrows));  // below the minimum, at the maximum: max wins
  // Raising the maximum ends the conflict. The minimum of 30 applies again and lifts the value
  // from 20 to 30.
  SetControl32BitMaximum(arrows, 40);
  EXPECT_EQ(30, GetControl32BitValue(arrows));
}

TEST_F(ControlTest, The16BitFormsClipWhatTheyCannotHold) {
  ControlRef arrows = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateLittleArrowsControl(w, r, 0, 0, 100000, 1, c);
  });
  SetControl32BitValue(arrows, 70000);
  // 32767 is the largest 16-bit value. Merely cutting 70000 down to 16 bits would give 4464, which
  // looks valid but is wrong.
  EXPECT_EQ(32767, GetControlValue(arrows));
  EXPECT_EQ(32767, GetControlMaximum(arrows));
  // Both forms work on one value: what the 16-bit call sets, the 32-bit call reads.
  SetControlValue(arrows, 5);
  EXPECT_EQ(5, GetControl32BitValue(arrows));
}

struct ValueChangeCount {
  int count = 0;
  // Counts and then returns eventNotHandledErr, so the event goes on to other handlers as if this
  // one were not there.
  static OSStatus handle(EventHandlerCallRef, EventRef, void* ud) {
    ++static_cast<ValueChangeCount*>(ud)->count;
    return eventNotHandledErr;
  }
};

TEST_F(ControlTest, OnlyRealValueChangesAreAnnounced) {
  ControlRef arrows = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateLittleArrowsControl(w, r, 5, 0, 10, 1, c);
  });
  ValueChangeCount changes;
  EventTypeSpec s = spec(kEventClassControl, kEventControlValueFieldChanged);
  ASSERT_EQ(noErr, InstallControlEventHandler(arrows, ValueChangeCount::handle, 1, &s, &changes, nullptr));
  SetControl32BitValue(arrows, 7);
  // Setting the value it already has sends no event, so the count stays at one.
  SetControl32BitValue(arrows, 7);
  SetControl32BitValue(arrows, 99);  // clamped to 10: a change
  SetControl32BitValue(arrows, 11);  // clamped to 10: none
  EXPECT_EQ(2, changes.count);
}

// ---- Popups -------------------------------------------------------------

TEST_F(ControlTest, APopupsValueIsItsItemAndItsMaximumFollowsTheMenu) {
  ControlRef p = popup();
  MenuRef m = menuOf(p);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(0, GetControl32BitValue(p));
  EXPECT_EQ(0, GetControl32BitMaximum(p));
  // The items go straight into the menu and the popup is not told, so it has to follow the menu by
  // itself.
  append(m, "Letter");
  append(m, "A4");
  append(m, "Legal");
  EXPECT_EQ(3, GetControl32BitMaximum(p));
  // The first item added moves the value from 0, meaning no item, to 1, and the later ones leave
  // it there.
  EXPECT_EQ(1, GetControl32BitValue(p));
  SetControl32BitValue(p, 3);
  EXPECT_EQ(3, GetControl32BitValue(p));
  // Past the last item, 9 is clamped to 3.
  SetControl32BitValue(p, 9);
  EXPECT_EQ(3, GetControl32BitValue(p));
  // Item 3 is the chosen one. With it gone the value falls back to the new last item, 2.
  DeleteMenuItem(m, 3);
  EXPECT_EQ(2, GetControl32BitMaximum(p));
  EXPECT_EQ(2, GetControl32BitValue(p));
  DeleteMenuItems(m, 1, CountMenuItems(m));
  EXPECT_EQ(0, GetControl32BitValue(p));
  // The popup recovers from an empty menu: the first new item is chosen again.
  append(m, "Again");
  EXPECT_EQ(1, GetControl32BitValue(p));
}

TEST_F(ControlTest, APopupHoldsTheMenuItIsGiven) {
  ControlRef p = popup();
  MenuRef mine = nullptr;
  // The test holds the first reference to this menu and gives it back at the end.
  ASSERT_EQ(noErr, CreateNewMenu(300, 0, &mine));
  append(mine, "x");
  append(mine, "y");
  ASSERT_EQ(noErr, SetControlData(p, 0, kControlPopupButtonMenuRefTag, sizeof mine, &mine));
  EXPECT_EQ(mine, menuOf(p));
  EXPECT_EQ(2, GetControl32BitMaximum(p));
  ItemCount held = GetMenuRetainCount(mine);
  // One reference is the test's and one the popup's, so the popup must retain the menu it is
  // given.
  EXPECT_EQ(2u, held);
  SInt16 id = 0;
  ASSERT_EQ(noErr, GetControlData(p, 0, kControlPopupButtonMenuIDTag, sizeof id, &id, nullptr));
  EXPECT_EQ(300, id);
  // Gives back the popup's reference only; the menu lives on with a count of 1.
  DisposeControl(p);
  EXPECT_EQ(1u, GetMenuRetainCount(mine));
  // The last reference goes here, so the menu must no longer be valid.
  ReleaseMenu(mine);
  EXPECT_FALSE(IsValidMenu(mine));
}

TEST_F(ControlTest, ChoosingAPopupItemSetsTheValueThenSendsTheCommandAndTheHit) {
  ControlRef p = popup();
  MenuRef m = menuOf(p);
  // The items carry commands because the choice is expected to send one before the hit.
  append(m, "One", 'cmd1');
  append(m, "Two", 'cmd2');
  std::vector<std::string> log;
  // One handler takes both events and tells them apart by class, so a single log keeps their
  // order. It holds the popup in order to read its value while the command is being handled.
  struct Seen {
    std::vector<std::string>* log;
    ControlRef popup;
    static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
      auto* s = static_cast<Seen*>(ud);
      if (GetEventClass(e) == kEventClassCommand) {
        HICommandExtended cmd{};
        GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
        // The value is read during the event. "command 2 value 2" can appear only if the popup was
        // set before the command was sent.
        s->log->push_back("command " + std::to_string(cmd.source.menu.menuItemIndex) + " value " +
                          std::to_string(GetControl32BitValue(s->popup)));
        EXPECT_TRUE(cmd.attributes & kHICommandFromMenu);
      } else {
        s->log->push_back("hit");
      }
      // Neither event is claimed here, so they are handled further as they would be without the
      // test.
      return eventNotHandledErr;
    }
  } seen{&log, p};
  EventTypeSpec specs[] = {spec(kEventClassCommand, kEventCommandProcess), spec(kEventClassControl, kEventControlHit)};
  ASSERT_EQ(noErr, InstallWindowEventHandler(window, Seen::handle, 2, specs, &seen, nullptr));
  ASSERT_EQ(noErr, ui::automation::choosePopupItem(p, 2));
  EXPECT_EQ((std::vector<std::string>{"command 2 value 2", "hit"}), log);
  // Item 1 exists but is disabled and item 3 does not exist. Both are refused with paramErr, and
  // the value stays at 2.
  DisableMenuItem(m, 1);
  EXPECT_EQ(paramErr, ui::automation::choosePopupItem(p, 1));
  EXPECT_EQ(paramErr, ui::automation::choosePopupItem(p, 3));
  EXPECT_EQ(2, GetControl32BitValue(p));
}

// ---- Radio groups -------------------------------------------------------

class RadioGroupTest : public ControlTest {
 protected:
  void SetUp() override {
    // Must come first: making the group needs the window.
    ControlTest::SetUp();
    group = make([](WindowRef w, const Rect* r, ControlRef* c) { return CreateRadioGroupControl(w, r, c); });
    for (auto& b : buttons) {
      Rect r = rect(0, 0, 18, 100);
      ASSERT_EQ(noErr, CreateRadioButtonControl(window, &r, CFSTR("r"), 0, true, &b));
      // Embedding is what makes a button a member. The order of embedding gives the numbers, so
      // buttons[0] answers to group value 1.
      ASSERT_EQ(noErr, EmbedControl(b, group));
    }
  }
  // The buttons' values in the order of the array, so a whole group state can be compared at once.
  std::vector<SInt32> states() const {
    std::vector<SInt32> out;
    for (ControlRef b : buttons) out.push_back(GetControl32BitValue(b));
    return out;
  }
  ControlRef group = nullptr;
  ControlRef buttons[3] = {};
};

TEST_F(RadioGroupTest, TheGroupsValueChoosesTheButton) {
  // Nobody set this maximum; it comes from the three embedded buttons.
  EXPECT_EQ(3, GetControl32BitMaximum(group));
  SetControl32BitValue(group, 2);
  EXPECT_EQ((std::vector<SInt32>{0, 1, 0}), states());
  SetControl32BitValue(group, 3);
  EXPECT_EQ((std::vector<SInt32>{0, 0, 1}), states());
  // Zero means no button, so the one that was on goes off.
  SetControl32BitValue(group, 0);
  EXPECT_EQ((std::vector<SInt32>{0, 0, 0}), states());
}

TEST_F(RadioGroupTest, AClickOnAButtonSetsTheGroupAndTheGroupReportsIt) {
  // The command belongs to the group. The buttons get none, so a logged UNIT comes from the group.
  SetControlCommandID(group, 'UNIT');
  // Starts on button 1, so that the click on the third has to change both the group and the button
  // that was on.
  SetControl32BitValue(group, 1);
  std::vector<std::string> log;
  struct Seen {
    std::vector<std::string>* log;
    static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
      auto* s = static_cast<Seen*>(ud);
      if (GetEventClass(e) == kEventClassCommand) {
        HICommand cmd{};
        GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
        s->log->push_back(cmd.commandID == 'UNIT' ? "UNIT" : "other");
      } else {
        ControlPartCode part = 0;
        GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        s->log->push_back("hit " + std::to_string(part));
      }
      return eventNotHandledErr;
    }
  } seen{&log};
  EventTypeSpec specs[] = {spec(kEventClassCommand, kEventCommandProcess), spec(kEventClassControl, kEventControlHit)};
  // Installed on the group while the click goes to a button. What is logged is therefore what
  // reaches the group.
  ASSERT_EQ(noErr, InstallControlEventHandler(group, Seen::handle, 2, specs, &seen, nullptr));
  ASSERT_EQ(noErr, ui::automation::click(buttons[2]));
  EXPECT_EQ(3, GetControl32BitValue(group));
  EXPECT_EQ((std::vector<SInt32>{0, 0, 1}), states());
  // The hit comes before the command, the reverse of the popup's order above. The hit names the
  // group's part, and one click gives exactly one of each.
  EXPECT_EQ((std::vector<std::string>{"hit " + std::to_string(kControlRadioGroupPart), "UNIT"}), log);
  SetControl32BitValue(buttons[0], 1);  // turning a member on in code follows too
  EXPECT_EQ(1, GetControl32BitValue(group));
  EXPECT_EQ((std::vector<SInt32>{1, 0, 0}), states());
}

// ---- Data tags ----------------------------------------------------------

TEST_F(ControlTest, TagsAKindDoesNotCarryAndWrongSizesAreRefused) {
  ControlRef button = pushButton("b");
  SInt32 incr = 3;
  // The size is right for this tag, so the refusal is about the kind: a push button has no
  // increment.
  EXPECT_EQ(errDataNotSupported, SetControlData(button, 0, kControlLittleArrowsIncrementValueTag, sizeof incr, &incr));
  EXPECT_EQ(errDataNotSupported, GetControlData(button, 0, kControlEditTextCFStringTag, 8, &incr, nullptr));
  ControlRef arrows = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateLittleArrowsControl(w, r, 0, 0, 10, 1, c);
  });
  SInt16 small = 2;
  // Here the kind is right and the size is not: two bytes where the increment takes four. Reading
  // with the small buffer is refused too, rather than cut short.
  EXPECT_EQ(errDataSizeMismatch, SetControlData(arrows, 0, kControlLittleArrowsIncrementValueTag, sizeof small, &small));
  EXPECT_EQ(errDataSizeMismatch, GetControlData(arrows, 0, kControlLittleArrowsIncrementValueTag, sizeof small, &small,
                                                nullptr));
  Size size = 0;
  ASSERT_EQ(noErr, GetControlDataSize(arrows, 0, kControlLittleArrowsIncrementValueTag, &size));
  EXPECT_EQ(static_cast<Size>(sizeof(SInt32)), size);
  EXPECT_EQ(static_cast<OSErr>(controlHandleInvalidErr),
            SetControlData(nullptr, 0, kControlLittleArrowsIncrementValueTag, sizeof incr, &incr));
}

TEST_F(ControlTest, StaticTextAndItsTitleAreOneText) {
  ControlRef label = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateStaticTextControl(w, r, CFSTR("before"), nullptr, c);
  });
  // Two of the six characters lie outside ASCII, so the text takes 8 bytes in UTF-8. That lets the
  // byte count below tell the encodings apart.
  Str text("Größe:");
  CFStringRef s = text;
  ASSERT_EQ(noErr, SetControlData(label, 0, kControlStaticTextCFStringTag, sizeof s, &s));
  CFStringRef got = nullptr;
  ASSERT_EQ(noErr, GetControlData(label, 0, kControlStaticTextCFStringTag, sizeof got, &got, nullptr));
  EXPECT_EQ("Größe:", adoptText(got));
  CFStringRef title = nullptr;
  // Set through the data tag and read as the title: both must reach the same text.
  ASSERT_EQ(noErr, CopyControlTitleAsCFString(label, &title));
  EXPECT_EQ("Größe:", adoptText(title));
  char bytes[16] = {};
  Size used = 0;
  // The byte form reports through used how much it wrote, which can be less than the buffer holds.
  ASSERT_EQ(noErr, GetControlData(label, 0, kControlStaticTextTextTag, sizeof bytes, bytes, &used));
  EXPECT_EQ(6, used);  // MacRoman: one byte each
}

TEST_F(ControlTest, TabsCarryTheirInfoAndEnabledFlags) {
  ControlRef tabs = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateTabsControl(w, r, 0, 0, 2, kTwoTabs, c);
  });
  // Version one carries the name as a CFString. The part in the next call is the tab, counted from
  // 1.
  ControlTabInfoRecV1 info{kControlTabInfoVersionOne, 0, CFSTR("Image Options")};
  ASSERT_EQ(noErr, SetControlData(tabs, 2, kControlTabInfoTag, sizeof info, &info));
  // The version is filled in before the read because it tells which form of the record is wanted.
  ControlTabInfoRecV1 back{kControlTabInfoVersionOne, 0, nullptr};
  ASSERT_EQ(noErr, GetControlData(tabs, 2, kControlTabInfoTag, sizeof back, &back, nullptr));
  EXPECT_EQ("Image Options", adoptText(back.name));
  ControlTabInfoRec old{};
  old.version = kControlTabInfoVersionZero;
  ASSERT_EQ(noErr, GetControlData(tabs, 1, kControlTabInfoTag, sizeof old, &old, nullptr));
  // Version zero carries a Pascal string: name[0] is the length and the characters start at
  // name[1].
  EXPECT_EQ(std::string("One"), std::string(reinterpret_cast<char*>(old.name + 1), old.name[0]));
  // There are two tabs, so part 3 names none.
  EXPECT_EQ(errInvalidPartCode, SetControlData(tabs, 3, kControlTabInfoTag, sizeof info, &info));
  Boolean off = false;
  ASSERT_EQ(noErr, SetControlData(tabs, 2, kControlTabEnabledFlagTag, sizeof off, &off));
  // The click on the disabled tab still returns noErr. The refusal shows only in the value, which
  // stays on the first tab.
  ASSERT_EQ(noErr, ui::automation::click(tabs, 2));
  EXPECT_EQ(1, GetControl32BitValue(tabs));  // a disabled tab cannot be chosen
}

TEST_F(ControlTest, BevelButtonsKeepContentAndMenuValue) {
  MenuRef m = nullptr;
  ASSERT_EQ(noErr, CreateNewMenu(0, 0, &m));
  append(m, "a", 'aaaa');
  append(m, "b", 'bbbb');
  ControlRef bevel = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateBevelButtonControl(w, r, nullptr, 0, 0, nullptr, 0, 0, 0, c);
  });
  // The owned form of the tag: the test does not release the menu afterwards, unlike the one in
  // the popup test.
  ASSERT_EQ(noErr, SetControlData(bevel, 0, kControlBevelButtonOwnedMenuRefTag, sizeof m, &m));
  MenuRef got = nullptr;
  ASSERT_EQ(noErr, GetBevelButtonMenuRef(bevel, &got));
  EXPECT_EQ(m, got);
  // Any CF object stands for the image here: the button holds a reference.
  CFStringRef image = cf::createStringFromUTF8("image");
  ControlButtonContentInfo content{};
  content.contentType = kControlContentCGImageRef;
  // The cast serves only to fill the field. The object is retained, released and compared, never
  // drawn here.
  content.u.imageRef = reinterpret_cast<CGImageRef>(const_cast<__CFString*>(image));
  ASSERT_EQ(noErr, SetBevelButtonContentInfo(bevel, &content));
  // One reference is the test's and one the button's.
  EXPECT_EQ(2, CFGetRetainCount(image));
  ControlButtonContentInfo back{};
  ASSERT_EQ(noErr, GetBevelButtonContentInfo(bevel, &back));
  EXPECT_EQ(kControlContentCGImageRef, back.contentType);
  EXPECT_EQ(content.u.imageRef, back.u.imageRef);
  // A zeroed record clears the content. The count of 1 below shows that the button let go of the
  // image, and that reading the content had added no reference.
  ControlButtonContentInfo none{};
  ASSERT_EQ(noErr, SetBevelButtonContentInfo(bevel, &none));
  EXPECT_EQ(1, CFGetRetainCount(image));
  // Set again so that the button holds the image when it is disposed of at the end.
  ASSERT_EQ(noErr, SetBevelButtonContentInfo(bevel, &content));
  // The popup helper works on a bevel button with a menu as well, and the item chosen becomes its
  // menu value.
  ASSERT_EQ(noErr, ui::automation::choosePopupItem(bevel, 2));
  MenuItemIndex value = 0;
  ASSERT_EQ(noErr, GetBevelButtonMenuValue(bevel, &value));
  EXPECT_EQ(2, value);
  ASSERT_EQ(noErr, SetBevelButtonMenuValue(bevel, 1));
  GetBevelButtonMenuValue(bevel, &value);
  EXPECT_EQ(1, value);
  DisposeControl(bevel);
  // Back to the test's own reference, so disposal must have released the button's.
  EXPECT_EQ(1, CFGetRetainCount(image));
  CFRelease(image);
}

TEST_F(ControlTest, ProgressIndicatorsSwitchToIndeterminate) {
  ControlRef bar = make([](WindowRef w, const Rect* r, ControlRef* c) {
    return CreateProgressBarControl(w, r, 0, 0, 100, false, c);
  });
  // The bar starts determinate and back starts false, so a true afterwards must come from the tag.
  Boolean on = true, back = false;
  ASSERT_EQ(noErr, SetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof on, &on));
  ASSERT_EQ(noErr, GetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof back, &back, nullptr));
  EXPECT_TRUE(back);
}

// ---- Properties ---------------------------------------------------------

TEST_F(ControlTest, PropertiesAreKeptByCreatorAndTag) {
  ControlRef field = editField();
  SInt32 maxLen = 30;
  // A property is found by creator and tag together, and its data is plain bytes of the given
  // size.
  ASSERT_EQ(noErr, SetControlProperty(field, 'VPDE', 'Vlen', sizeof maxLen, &maxLen));
  SInt32 out = 0;
  ByteCount size = 0;
  ASSERT_EQ(noErr, GetControlProperty(field, 'VPDE', 'Vlen', sizeof out, &size, &out));
  EXPECT_EQ(30, out);
  EXPECT_EQ(sizeof out, size);
  ASSERT_EQ(noErr, GetControlPropertySize(field, 'VPDE', 'Vlen', &size));
  EXPECT_EQ(sizeof out, size);
  // The same tag under another creator is a different property, so this one is not found.
  EXPECT_EQ(controlPropertyNotFoundErr, GetControlProperty(field, 'SPIN', 'Vlen', sizeof out, &size, &out));
  SInt16 tooSmall = 0;
  // Two bytes cannot hold the four stored, and the call refuses instead of giving part of the
  // value.
  EXPECT_EQ(errDataSizeMismatch, GetControlProperty(field, 'VPDE', 'Vlen', sizeof tooSmall, &size, &tooSmall));
  // A filler value, so that the 0 read next is known to have been written by the call.
  OptionBits attrs = 99;
  ASSERT_EQ(noErr, GetControlPropertyAttributes(field, 'VPDE', 'Vlen', &attrs));
  EXPECT_EQ(0u, attrs);
  // The last two arguments are the attributes to set and those to clear.
  ASSERT_EQ(noErr, ChangeControlPropertyAttributes(field, 'VPDE', 'Vlen', kControlPropertyPersistent, 0));
  GetControlPropertyAttributes(field, 'VPDE', 'Vlen', &attrs);
  EXPECT_EQ(static_cast<OptionBits>(kControlPropertyPersistent), attrs);
  ASSERT_EQ(noErr, RemoveControlProperty(field, 'VPDE', 'Vlen'));
  // Removing it a second time is an error, and its attributes are gone with it.
  EXPECT_EQ(controlPropertyNotFoundErr, RemoveControlProperty(field, 'VPDE', 'Vlen'));
  EXPECT_EQ(controlPropertyNotFoundErr, GetControlPropertyAttributes(field, 'VPDE', 'Vlen', &attrs));
}

TEST_F(ControlTest, TitlesReferenceConstantsAndCommandIDsAreKept) {
  ControlRef button = pushButton("first");
  Str second("second");
  ASSERT_EQ(noErr, SetControlTitleWithCFString(button, second));
  CFStringRef title = nullptr;
  ASSERT_EQ(noErr, CopyControlTitleAsCFString(button, &title));
  EXPECT_EQ("second", adoptText(title));
  // A null title is an error, not a way to clear the title.
  EXPECT_EQ(paramErr, SetControlTitleWithCFString(button, nullptr));
  // A negative number checks that the sign survives storing.
  SetControlReference(button, -7);
  EXPECT_EQ(-7, GetControlReference(button));
  UInt32 cmd = 0;
  SetControlCommandID(button, 'Vhlp');
  GetControlCommandID(button, &cmd);
  EXPECT_EQ(static_cast<UInt32>('Vhlp'), cmd);
}

}  // namespace
