// Text input and keyboard focus: typing and pasting through the text-input
// event (so handlers installed on a field see every insertion), selection,
// editing keys, focus changes and their events, and the keys a window acts
// on (return, enter, escape, tab).
#include "UiTestSupport.h"
#include "platform/system.h"
#include "platform/ui/Drag.h"

using namespace uitest;
using ui::automation::pasteText;
using ui::automation::pressKey;
using ui::automation::typeText;

namespace {

// Drives edit fields and a window's keys through simulated typing, pasting, dropping and key
// presses, then checks the text, selection, focus or commands that result. The fixtures set up
// fields or buttons, and small record structs are handed to event handlers as user data, so a
// record has to exist for as long as events can reach its handler. What a handler returns steers
// the event: noErr ends it there, while eventNotHandledErr or CallNextEventHandler lets the
// control or window act on it. Tests therefore install their handlers first, then send input, then
// compare the record with the state of the control.
class TextTest : public WindowTest {
 protected:
  // ASSERT_EQ needs a function returning void. A failure here leaves only this helper, so the
  // calling test still runs on with the old selection.
  void select(ControlRef field, SInt16 start, SInt16 end) {
    ControlEditTextSelectionRec sel{start, end};
    ASSERT_EQ(noErr, SetControlData(field, 0, kControlEditTextSelectionTag, sizeof sel, &sel));
  }
  ControlEditTextSelectionRec selection(ControlRef field) {
    // Starts at -1, which no clamped selection can hold, so a failed read cannot pass for a real
    // one. EXPECT_EQ is used because the function returns a value.
    ControlEditTextSelectionRec sel{-1, -1};
    EXPECT_EQ(noErr, GetControlData(field, 0, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr));
    return sel;
  }
};

TEST_F(TextTest, TypingInsertsAtTheSelection) {
  ControlRef field = editField("Hello world");
  // Offsets 6 to 11 cover "world". Typing replaces it and leaves an empty selection after the last
  // new character, at 6 + 5 = 11.
  select(field, 6, 11);
  ASSERT_EQ(noErr, typeText(field, Str("there")));
  EXPECT_EQ("Hello there", fieldText(field));
  ControlEditTextSelectionRec sel = selection(field);
  EXPECT_EQ(11, sel.selStart);
  EXPECT_EQ(11, sel.selEnd);
  // An empty selection is an insertion point: nothing is replaced and ">" goes in before offset 0.
  select(field, 0, 0);
  ASSERT_EQ(noErr, typeText(field, Str(">")));
  EXPECT_EQ(">Hello there", fieldText(field));
}

// A requested selection and the one that must be read back from a five-character field.
struct SelectionCase {
  SInt16 start, end;
  SInt16 expectedStart, expectedEnd;
};

class SelectionTest : public TextTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, SelectionsAreClampedToTheTextAndOrdered) {
  ControlRef field = editField("abcde");
  select(field, GetParam().start, GetParam().end);
  ControlEditTextSelectionRec sel = selection(field);
  EXPECT_EQ(GetParam().expectedStart, sel.selStart);
  EXPECT_EQ(GetParam().expectedEnd, sel.selEnd);
}

// In "abcde" an end of 32767 is cut to 5, the reversed pair 4, 1 comes back as 1, 4, a start of -3
// becomes 0, and 9, 9 lies wholly past the text, so both ends land on 5.
INSTANTIATE_TEST_SUITE_P(Selections, SelectionTest,
                         ::testing::Values(SelectionCase{0, 32767, 0, 5}, SelectionCase{4, 1, 1, 4},
                                           SelectionCase{-3, 2, 0, 2}, SelectionCase{9, 9, 5, 5}));

struct KeyCase {
  // Becomes the suffix of the generated test's name, so it may hold only letters, digits and
  // underscores and must be unique in the list.
  const char* name;
  UniChar key;
  const char* expected;
};

class EditKeyTest : public TextTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeyTest, EditingKeysActOnTheSelection) {
  ControlRef field = editField("abcd");
  select(field, 2, 2);
  UniChar key = GetParam().key;
  // The editing keys are single character codes, so they go through the same text-input call as
  // ordinary letters.
  Str keyText(CFStringCreateWithCharacters(nullptr, &key, 1));
  ASSERT_EQ(noErr, typeText(field, keyText));
  // The X marks where the key left the insertion point, which the text alone would not show for
  // the arrow keys.
  ASSERT_EQ(noErr, typeText(field, Str("X")));
  EXPECT_EQ(GetParam().expected, fieldText(field));
}

// From offset 2 in "abcd", backspace removes b and leaves the caret at 1, giving "aXcd". Forward
// delete removes c and keeps the caret at 2, giving "abXd". The arrows remove nothing and move the
// caret to 1 or 3.
INSTANTIATE_TEST_SUITE_P(Keys, EditKeyTest,
                         ::testing::Values(KeyCase{"backspace", kBackspaceCharCode, "aXcd"},
                                           KeyCase{"forward_delete", kDeleteCharCode, "abXd"},
                                           KeyCase{"left", kLeftArrowCharCode, "aXbcd"},
                                           KeyCase{"right", kRightArrowCharCode, "abcXd"}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A length limit like the product's: installed on the field, it swallows
// (answers noErr to) text that would make the field too long.
struct Limit {
  size_t maxLength = 0;
  // Every text offered to the field, refused ones included, because it is recorded before the
  // length is checked.
  std::vector<std::string> seen;
  static OSStatus handle(EventHandlerCallRef call, EventRef e, void* ud) {
    auto* limit = static_cast<Limit*>(ud);
    ControlRef field = nullptr;
    ByteCount size = 0;
    // Asked without a buffer, the call reports only the size in bytes. Half of that is the number
    // of two-byte characters, and the second call fills a string of exactly that length.
    GetEventParameter(e, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr);
    std::u16string typed(size / 2, u'\0');
    GetEventParameter(e, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr, typed.data());
    limit->seen.push_back(adoptText(CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(typed.data()), static_cast<CFIndex>(typed.size()))));
    field = limit->field;
    ControlEditTextSelectionRec sel{};
    GetControlData(field, 0, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr);
    size_t current = fieldText(field).size();
    // The selected characters are subtracted because the new text would replace them. With 10
    // characters in the field, 3 selected and 4 arriving, 10 + 4 - 3 = 11 exceeds a limit of 10;
    // with 4 selected the result is 10 and passes.
    if (current + typed.size() - (sel.selEnd - sel.selStart) > limit->maxLength) {
      SysBeep(10);
      // Answering noErr ends the event here, so the field's own insertion does not run. The beep
      // is the only sign of the refusal.
      return noErr;
    }
    // The insertion itself happens further down the handler chain, so leaving this call out would
    // refuse all text.
    return CallNextEventHandler(call, e);
  }
  // Set by the test before any input is sent, since the handler measures this control and does not
  // take one from the event.
  ControlRef field = nullptr;
};

TEST_F(TextTest, AFieldsOwnHandlersSeeEveryInsertionAndMayRefuseIt) {
  ControlRef field = editField("12345678");
  Limit limit;
  limit.maxLength = 10;
  limit.field = field;
  EventTypeSpec s = spec(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
  ASSERT_EQ(noErr, InstallControlEventHandler(field, Limit::handle, 1, &s, &limit, nullptr));
  // Read beforehand so that only the beeps caused by this typing are counted.
  unsigned beeps = PlatformBeepCount();
  // Typing sends one event per character: a and b bring the length to 9 and 10, and c would make
  // it 11. It is swallowed with one beep, yet typeText still reports noErr because the handler
  // answered the event.
  ASSERT_EQ(noErr, typeText(field, Str("abc")));
  EXPECT_EQ("12345678ab", fieldText(field));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), limit.seen);
  EXPECT_EQ(beeps + 1, PlatformBeepCount());

  // Paste arrives as one text-input event: the limit applies to it whole.
  select(field, 0, 3);
  limit.seen.clear();
  ASSERT_EQ(noErr, pasteText(field, Str("WXYZ")));
  EXPECT_EQ("12345678ab", fieldText(field));
  EXPECT_EQ((std::vector<std::string>{"WXYZ"}), limit.seen);
  // Four selected characters make room for the four pasted ones, so the length stays at 10 and the
  // same paste now goes through.
  select(field, 0, 4);
  ASSERT_EQ(noErr, pasteText(field, Str("WXYZ")));
  EXPECT_EQ("WXYZ5678ab", fieldText(field));
}

// A drop of text takes the paste's path: one text-input event the field's
// handlers see and may refuse; what they let through replaces the selection.
TEST_F(TextTest, DroppedTextReachesTheFieldsHandlersAsOneInsertion) {
  ControlRef field = editField("12345678");
  ShowWindow(window);
  Limit limit;
  limit.maxLength = 10;
  limit.field = field;
  EventTypeSpec s = spec(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
  ASSERT_EQ(noErr, InstallControlEventHandler(field, Limit::handle, 1, &s, &limit, nullptr));
  // Delivers a drag with a single item of the given flavor and returns the receiver's answer. The
  // size is in bytes, two for each char16_t, and the drag is disposed before returning so that no
  // drop leaves one behind.
  auto drop = [field](const std::u16string& text, FlavorType type = 'utxt') {
    DragRef drag = nullptr;
    EXPECT_EQ(noErr, NewDrag(&drag));
    EXPECT_EQ(noErr, AddDragItemFlavor(drag, 1, type, text.data(), static_cast<Size>(text.size() * 2), 0));
    OSErr err = PlatformDeliverDrag(drag, field);
    DisposeDrag(drag);
    return err;
  };
  // One character is replaced by four, so 8 + 4 - 1 = 11 is over the limit. The drop still reports
  // noErr: the field took the drag, and its handler then swallowed the text.
  select(field, 0, 1);
  EXPECT_EQ(noErr, drop(u"WXYZ"));
  EXPECT_EQ("12345678", fieldText(field));
  EXPECT_EQ((std::vector<std::string>{"WXYZ"}), limit.seen);
  // Now 8 + 4 - 3 = 9 fits, and "abcd" takes the place of "123".
  select(field, 0, 3);
  EXPECT_EQ(noErr, drop(u"abcd"));
  EXPECT_EQ("abcd45678", fieldText(field));

  // Both drops below are turned down before any text-input event is sent, the first for its flavor
  // and the second because the field is disabled. The list must therefore stay empty.
  limit.seen.clear();
  EXPECT_EQ(dragNotAcceptedErr, drop(u"x", 'TEXT'));
  DisableControl(field);
  EXPECT_EQ(dragNotAcceptedErr, drop(u"x"));
  EXPECT_TRUE(limit.seen.empty());
  EXPECT_EQ("abcd45678", fieldText(field));
}

TEST_F(TextTest, AKeyFilterCanBlockKeys) {
  ControlRef field = editField();
  struct Digits {
    // Gets the character by pointer and only judges it. A blocked key is dropped without an error,
    // so typing "1a2b" still returns noErr and leaves "12".
    static ControlKeyFilterResult filter(ControlRef, SInt16*, SInt16* charCode, EventModifiers*) {
      return (*charCode >= '0' && *charCode <= '9') ? kControlKeyFilterPassKey : kControlKeyFilterBlockKey;
    }
  };
  ControlKeyFilterUPP upp = NewControlKeyFilterUPP(Digits::filter);
  ASSERT_EQ(noErr, SetControlData(field, 0, kControlEditTextKeyFilterTag, sizeof upp, &upp));
  ASSERT_EQ(noErr, typeText(field, Str("1a2b")));
  EXPECT_EQ("12", fieldText(field));
}

TEST_F(TextTest, APasswordFieldKeepsTheClearText) {
  ControlRef field = nullptr;
  Rect r = rect(0, 0, 20, 100);
  // The true argument makes this a password field. Its insertion point starts behind the initial
  // "se", so typing "cret" completes the word.
  ASSERT_EQ(noErr, CreateEditUnicodeTextControl(window, &r, Str("se"), true, nullptr, &field));
  ASSERT_EQ(noErr, typeText(field, Str("cret")));
  CFStringRef clear = nullptr;
  ASSERT_EQ(noErr, GetControlData(field, 0, kControlEditTextPasswordCFStringTag, sizeof clear, &clear, nullptr));
  EXPECT_EQ("secret", adoptText(clear));
  EXPECT_EQ("secret", fieldText(field));
  ControlRef plain = editField();
  // A field created without the password flag does not know this tag at all, so the call reports
  // an error and not an empty string.
  EXPECT_EQ(errDataNotSupported,
            GetControlData(plain, 0, kControlEditTextPasswordCFStringTag, sizeof clear, &clear, nullptr));
}

TEST_F(TextTest, ALockedFieldRefusesTyping) {
  ControlRef field = editField("fixed");
  Boolean locked = true;
  ASSERT_EQ(noErr, SetControlData(field, 0, kControlEditTextLockedTag, sizeof locked, &locked));
  // The result is left unchecked on purpose: the test fixes only that the text does not change,
  // not what a locked field answers.
  typeText(field, Str("x"));
  EXPECT_EQ("fixed", fieldText(field));
}

// ---- Focus --------------------------------------------------------------

struct FocusLog {
  // The handler asks this window who has the focus while the event is still being delivered, so it
  // must be set before the focus first moves.
  WindowRef window;
  std::vector<std::string> lines;
  static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
    auto* log = static_cast<FocusLog*>(ud);
    ControlRef c = nullptr;
    // A start value that is none of the expected parts, so an event lacking the part parameter
    // would show up in the log as 99.
    ControlPartCode part = 99;
    GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c);
    GetEventParameter(e, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    ControlRef focus = nullptr;
    GetKeyboardFocus(log->window, &focus);
    SInt32 id = 0;
    ControlID cid{};
    GetControlID(c, &cid);
    id = cid.id;
    // The suffix tells whether the window still named this control as its focus at the moment of
    // the event, which is how the order of the steps becomes visible.
    log->lines.push_back(std::to_string(id) + " part " + std::to_string(part) +
                         (focus == c ? " (still focused)" : ""));
    // The log only watches. Answering noErr would keep the control from handling its own focus
    // change.
    return eventNotHandledErr;
  }
};

class FocusTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    log.window = window;
    for (SInt32 i = 0; i < 3; ++i) {
      fields[i] = editField();
      // IDs run from 1 to 3, so a 0 in the log means the ID could not be read.
      ControlID id{'VPDE', i + 1};
      SetControlID(fields[i], &id);
      EventTypeSpec s = spec(kEventClassControl, kEventControlSetFocusPart);
      ASSERT_EQ(noErr, InstallControlEventHandler(fields[i], FocusLog::handle, 1, &s, &log, nullptr));
    }
  }
  ControlRef focus() {
    ControlRef c = nullptr;
    GetKeyboardFocus(window, &c);
    return c;
  }
  ControlRef fields[3] = {};
  FocusLog log;
};

TEST_F(FocusTest, AFocusChangeTellsTheLoserFirstWhileItStillHasTheFocus) {
  ASSERT_EQ(noErr, SetKeyboardFocus(window, fields[0], kControlFocusNextPart));
  ASSERT_EQ(noErr, SetKeyboardFocus(window, fields[1], kControlEditTextPart));
  EXPECT_EQ(fields[1], focus());
  // Field 1 is first asked for its next part, -1. On the change it gets part 0 while it still
  // holds the focus, and only then is field 2 given part 5. Neither gaining line carries the
  // suffix, because the window records the new focus after the control has been told.
  EXPECT_EQ((std::vector<std::string>{"1 part -1", "1 part 0 (still focused)", "2 part 5"}), log.lines);
  ControlPartCode part = 0;
  HIViewGetFocusPart(fields[1], &part);
  EXPECT_EQ(kControlEditTextPart, part);
  log.lines.clear();
  // Clearing sends a single event, to the control that loses the focus, again before the window
  // forgets it.
  ASSERT_EQ(noErr, ClearKeyboardFocus(window));
  EXPECT_EQ(nullptr, focus());
  EXPECT_EQ((std::vector<std::string>{"2 part 0 (still focused)"}), log.lines);
}

TEST_F(FocusTest, AdvanceAndReverseWalkTheFocusableControlsAndWrap) {
  ControlRef button = pushButton("not focusable");
  (void)button;
  // With the button unable to take the focus and field 2 hidden, only the first and third fields
  // are left. Advancing from no focus picks the first, then the third, then wraps to the first;
  // going back from there wraps to the third.
  HideControl(fields[1]);
  AdvanceKeyboardFocus(window);
  EXPECT_EQ(fields[0], focus());
  AdvanceKeyboardFocus(window);
  EXPECT_EQ(fields[2], focus());
  AdvanceKeyboardFocus(window);
  EXPECT_EQ(fields[0], focus());
  ReverseKeyboardFocus(window);
  EXPECT_EQ(fields[2], focus());
}

// The two refusals have different errors: a control that never takes the keyboard is told apart
// from one that could but is disabled at the moment. A plain pane qualifies once it has the focus
// feature.
TEST_F(FocusTest, OnlyShownEnabledControlsThatTakeTheKeyboardCanBeFocused) {
  ControlRef button = pushButton("b");
  EXPECT_EQ(errControlDoesntSupportFocus, SetKeyboardFocus(window, button, kControlFocusNextPart));
  DisableControl(fields[0]);
  EXPECT_EQ(errControlHiddenOrDisabled, SetKeyboardFocus(window, fields[0], kControlFocusNextPart));
  ControlRef focusingPane = pane(rect(0, 0, 10, 10), nullptr, kControlSupportsFocus);
  EXPECT_EQ(noErr, SetKeyboardFocus(window, focusingPane, kControlFocusNextPart));
  EXPECT_EQ(focusingPane, focus());
}

TEST_F(FocusTest, HidingOrDisposingTheFocusedControlTakesTheFocusAway) {
  SetKeyboardFocus(window, fields[0], kControlFocusNextPart);
  HideControl(fields[0]);
  // The focus becomes empty; it is not handed on to the next field.
  EXPECT_EQ(nullptr, focus());
  SetKeyboardFocus(window, fields[1], kControlFocusNextPart);
  DisposeControl(fields[1]);
  EXPECT_EQ(nullptr, focus());
}

TEST_F(FocusTest, TabMovesTheFocusFromTheFieldsChain) {
  SetKeyboardFocus(window, fields[0], kControlFocusNextPart);
  ASSERT_EQ(noErr, pressKey(window, kTabCharCode));
  EXPECT_EQ(fields[1], focus());
  // The tab was used up by the focus move and must not also be inserted as a character.
  EXPECT_EQ("", fieldText(fields[0]));
}

// ---- Keys the window acts on --------------------------------------------

class KeyTest : public TextTest {
 protected:
  // Gives the buttons commands and makes them the window's default and cancel buttons. Tests then
  // see a press as a command arriving at the window's handler, so the keys are checked through to
  // their effect.
  void SetUp() override {
    TextTest::SetUp();
    ok = pushButton("OK", rect(200, 200, 220, 280));
    cancel = pushButton("Cancel", rect(200, 100, 220, 180));
    SetControlCommandID(ok, kHICommandOK);
    SetControlCommandID(cancel, kHICommandCancel);
    SetWindowDefaultButton(window, ok);
    SetWindowCancelButton(window, cancel);
    EventTypeSpec s = spec(kEventClassCommand, kEventCommandProcess);
    ASSERT_EQ(noErr, InstallWindowEventHandler(window, Commands::handle, 1, &s, &commands, nullptr));
  }
  struct Commands {
    std::vector<UInt32> ids;
    static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
      HICommand cmd{};
      GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
      static_cast<Commands*>(ud)->ids.push_back(cmd.commandID);
      // Ends the command here, so nothing behind this handler acts on it.
      return noErr;
    }
  };
  ControlRef ok = nullptr, cancel = nullptr;
  Commands commands;
};

struct PressCase {
  const char* name;
  // Holds either a character code or a virtual key code; both kinds go through the same pressKey
  // argument.
  UInt32 key;
  UInt32 command;
};

class PressTest : public KeyTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, ReturnAndEnterPressTheDefaultButtonAndEscapeTheCancelButton) {
  ASSERT_EQ(noErr, pressKey(window, GetParam().key));
  // Comparing the whole list also catches a key that presses its button twice or presses both.
  EXPECT_EQ((std::vector<UInt32>{GetParam().command}), commands.ids);
}

INSTANTIATE_TEST_SUITE_P(Keys, PressTest,
                         ::testing::Values(PressCase{"return_char", kReturnCharCode, kHICommandOK},
                                           PressCase{"return_key", kVK_Return, kHICommandOK},
                                           PressCase{"enter", kEnterCharCode, kHICommandOK},
                                           PressCase{"escape_char", kEscapeCharCode, kHICommandCancel},
                                           PressCase{"escape_key", kVK_Escape, kHICommandCancel}),
                         [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Counts the returns a field is offered and declines them, so the key can travel on to the window.
struct SeesReturn {
  int returns = 0;
  static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
    // Room for one character is enough, since the test presses a single key.
    UniChar c = 0;
    GetEventParameter(e, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof c, nullptr, &c);
    if (c == kReturnCharCode) ++static_cast<SeesReturn*>(ud)->returns;
    return eventNotHandledErr;
  }
};

TEST_F(KeyTest, ReturnInAFocusedFieldReachesTheFieldFirstThenTheDefaultButton) {
  ControlRef field = editField("12");
  SeesReturn seen;
  EventTypeSpec s = spec(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
  InstallControlEventHandler(field, SeesReturn::handle, 1, &s, &seen, nullptr);
  SetKeyboardFocus(window, field, kControlEditTextPart);
  // One key press has to show up in both places: the field's handler counts it, the text stays
  // "12" without a line break, and the window then presses OK.
  ASSERT_EQ(noErr, pressKey(window, kReturnCharCode));
  EXPECT_EQ(1, seen.returns);
  EXPECT_EQ("12", fieldText(field));
  EXPECT_EQ((std::vector<UInt32>{kHICommandOK}), commands.ids);
}

TEST_F(KeyTest, ADisabledDefaultButtonIsNotPressed) {
  DisableControl(ok);
  // No one acts on the key, and the caller is told so. Disabling must not strip the button of its
  // role: the window still names it as default and its own default flag stays set.
  EXPECT_EQ(eventNotHandledErr, pressKey(window, kReturnCharCode));
  EXPECT_TRUE(commands.ids.empty());
  ControlRef def = nullptr;
  GetWindowDefaultButton(window, &def);
  EXPECT_EQ(ok, def);
  Boolean isDefault = false;
  GetControlData(ok, 0, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault, nullptr);
  EXPECT_TRUE(isDefault);
}

TEST_F(TextTest, TheSearchFieldsCancelButtonEmptiesIt) {
  HIViewRef search = nullptr;
  HIRect r = CGRectMake(0, 0, 100, 22);
  // The search field is created outside any window, so it is added to the window's content view
  // before it is typed into.
  ASSERT_EQ(noErr, HISearchFieldCreate(&r, kHISearchFieldAttributesCancel, nullptr, Str("Search"), &search));
  ControlRef content = nullptr;
  GetRootControl(window, &content);
  ASSERT_EQ(noErr, HIViewAddSubview(content, search));
  ASSERT_EQ(noErr, typeText(search, Str("A4")));
  EXPECT_EQ("A4", adoptText(HIViewCopyText(search)));
  ASSERT_EQ(noErr, ui::automation::click(search, kControlSearchFieldCancelPart));
  // Only the typed text goes. The descriptive text "Search" is kept apart from it and survives the
  // click.
  EXPECT_EQ("", adoptText(HIViewCopyText(search)));
  CFStringRef description = nullptr;
  ASSERT_EQ(noErr, HISearchFieldCopyDescriptiveText(search, &description));
  EXPECT_EQ("Search", adoptText(description));
}

}  // namespace
