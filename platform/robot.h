// The robot area of the platform stand-in: plays a person against the
// headless toolkit, for tests and for the stand-in print dialog's scripts.
//
// A caller queues, per window, the steps a person would take when that
// window runs modally (matched by its nib window name or its title), and
// the answers to the user notifications that will appear. While a
// robot::Robot lives it is the toolkit's modal observer and the answerer of
// user notifications: when a window starts running modally it takes the
// first queued steps that match the window and runs them one at a time,
// each time the window's modal loop is idle, so that whatever a step posts
// is served before the next step. A step that opens another modal window
// (a dialog opening a dialog) waits inside that window's loop, which takes
// its own queued steps; when it closes, the outer window's remaining steps
// run.
//
// Everything goes through the toolkit's own input paths (the click
// tracking by kind, text input events, menu choices, command events), so
// the product's handlers run as they do for a person.
//
// What fails: a step that cannot be done (a control that is not there, a
// disabled button, a menu item that is not in the menu), an expectation
// that does not hold, a modal window that nothing answers, a window still
// running modally after its steps, a window that closes before its steps
// are done, a notification that nothing answers and queued steps or
// answers that were never used. Each failure goes through
// ui::automation::fail with a message that names the window and what was
// queued. FailureMode says what happens then.
//
// Threads: a Robot is made, used and destroyed on the main thread; user
// notifications may be shown from any thread.
//
// Process-wide state (Robot.cpp): the robot that currently acts (robots
// nest; the newest acts, and its destruction gives the previous one back
// its hooks). (Script.cpp): the named actions offered to scripts' call
// steps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace robot {

// ---- Steps ----------------------------------------------------------------

// The control a step means: by its ControlID, or by its title.
class Target {
 public:
  Target(OSType signature, SInt32 id) : byID_(true), id_{signature, id} {}
  Target(const ControlID& id) : byID_(true), id_(id) {}  // NOLINT: implicit on purpose
  Target(const char* title) : title_(title ? title : "") {}
  Target(std::string title) : title_(std::move(title)) {}

  bool byID() const { return byID_; }
  const ControlID& id() const { return id_; }
  const std::string& title() const { return title_; }
  // In the script syntax: VPDE:1 (or "ab c":1 for an awkward signature), or
  // a quoted title.
  std::string describe() const;

 private:
  bool byID_ = false;
  ControlID id_{0, 0};
  std::string title_;
};

// One item of a menu: its text or its 1-based index.
class Item {
 public:
  Item(const char* text) : text_(text ? text : "") {}
  Item(std::string text) : text_(std::move(text)) {}
  Item(int index) : byIndex_(true), index_(index) {}

  bool byIndex() const { return byIndex_; }
  int index() const { return index_; }
  const std::string& text() const { return text_; }
  // A quoted text, or the index.
  std::string describe() const;

 private:
  bool byIndex_ = false;
  std::string text_;
  int index_ = 0;
};

// The buttons of a user notification.
enum class Button { Default, Alternate, Other, Cancel };
// default, alternate, other, cancel.
const char* buttonName(Button button);

// One step. Build them with Steps; the fields used depend on the kind.
struct Step {
  enum class Kind {
    Click,           // target, number = part (0: the kind's main part)
    Type,            // target, text: replaces the field's text
    Append,          // target, text: types at the end of the field's text
    Paste,           // target, text: replaces the field's text by pasting
    Choose,          // target, path: a menu item, then items of submenus
    Command,         // number = command ID, sent as a menu key-equivalent
    Key,             // number = character code
    ExpectText,      // target, text
    ExpectValue,     // target, number
    ExpectEnabled,   // target, flag
    ExpectActive,    // target, flag
    ExpectVisible,   // target, flag
    ExpectItems,     // target, texts: the item texts of the control's menu
    ExpectSelected,  // target, text: the text of the chosen item
    WaitEnabled,     // target, flag, seconds
    WaitUntil,       // text = description, condition, seconds
    Call,            // text = description, action
    Answer,          // button, text = the expected header (empty: any)
    AnswerColor,     // color, flag (false: cancel): the next colour picker
    DropColor,       // target, color: a colour dragged onto the control
    Drag,            // target, destination: a drag from one control to another
    ChooseFont,      // text = the font's name, number = the size in points
    CloseFontPanel,
    Snapshot,        // text = the PNG file the window's picture goes to
    AnswerFile,      // texts = the paths (none: cancel), flag: a save-as answer
    ClickRow,        // target, path[0] = the row (1-based or a cell's text), flag = extend, number = clicks
    ClickHeader,     // target, path[0] = the column (1-based or its title)
    ExpectRow        // target, number = the 1-based row, texts = its cells' texts
  };

  Kind kind = Kind::Call;
  std::optional<Target> target;
  std::string text;
  std::vector<Item> path;
  std::vector<std::string> texts;
  SInt64 number = 0;
  bool flag = true;
  double seconds = 0;
  Button button = Button::Default;
  RGBColor color{0, 0, 0};
  std::optional<Target> destination;
  std::function<void(WindowRef)> action;
  std::function<bool(WindowRef)> condition;

  // In the script syntax (call and wait-until give their description).
  std::string describe() const;
};

// How long a wait step lets the loop run before it fails, in seconds.
inline constexpr double kDefaultWaitSeconds = 10;

// A list of steps, built in order.
class Steps {
 public:
  // A click, as a person makes one: the value changes as the kind does on a
  // click, then the hit event and the control's command.
  Steps& click(Target control, ControlPartCode part = 0);
  // Focuses the field, selects all its text and types the new text (an
  // empty text clears the field).
  Steps& type(Target field, std::string text);
  // Focuses the field and types at the end of its text.
  Steps& append(Target field, std::string text);
  // Focuses the field, selects all its text and pastes the new text.
  Steps& paste(Target field, std::string text);
  // Chooses an item of a popup's or bevel button's menu; further items of
  // the path choose in the submenu of the item before them.
  Steps& choose(Target control, Item item);
  Steps& choose(Target control, std::vector<Item> path);
  // Sends a command-process event with the command ID to the window's
  // keyboard focus (else the window), as a menu key-equivalent does.
  Steps& command(UInt32 commandID);
  // A key press on the window (kReturnCharCode, kEscapeCharCode, ...).
  Steps& pressKey(UInt32 charCode);
  Steps& pressReturn() { return pressKey(kReturnCharCode); }
  Steps& pressEscape() { return pressKey(kEscapeCharCode); }

  // Expectations: each fails with what it found when it does not hold.
  Steps& expectText(Target control, std::string text);
  Steps& expectValue(Target control, SInt32 value);
  Steps& expectEnabled(Target control, bool enabled = true);
  Steps& expectActive(Target control, bool active = true);
  Steps& expectVisible(Target control, bool visible = true);
  // The texts of every item of the control's menu, in order.
  Steps& expectItems(Target control, std::vector<std::string> texts);
  // The text of the popup's (or bevel button's) chosen item.
  Steps& expectSelected(Target control, std::string text);

  // Lets the loop run (serving events, timers and worker messages) until
  // the condition holds; fails after the given time.
  Steps& waitEnabled(Target control, bool enabled = true, double seconds = kDefaultWaitSeconds);
  Steps& waitUntil(std::string description, std::function<bool(WindowRef)> condition,
                   double seconds = kDefaultWaitSeconds);
  // Runs the function with the window, for anything else.
  Steps& call(std::string description, std::function<void(WindowRef)> action);

  // Answers the next user notification with the button; with an expected
  // header, the notification's header must be that text. Write it before
  // the step that makes the notification appear. When the window's loop
  // ends and the notification did not appear, that fails.
  Steps& answer(Button button, std::string expectedHeader = {});

  // Answers the next colour picker (GetColor, PickColor, NPickColor) with a
  // colour, or cancels it; like answer, write it before the step that opens
  // the picker. An answer no picker took fails when the window's loop ends.
  Steps& answerColor(RGBColor color);
  Steps& cancelColor();
  // Drags a colour (a drag with one item of flavour 'colr', the 6 bytes of
  // the RGBColor) onto the control and drops it; fails when it is refused.
  Steps& dropColor(Target control, RGBColor color);
  // Presses the mouse in the control, moves it (the control starts a drag)
  // and drops on the destination; fails when the control starts no drag or
  // the destination refuses the drop.
  Steps& drag(Target from, Target to);
  // In the Font Panel (which must be shown): picks the font, by PostScript
  // name, full name or family name, and the size.
  Steps& chooseFont(std::string name, SInt32 size);
  Steps& closeFontPanel();
  // Draws the window and saves its picture as a PNG file (saveWindowPNG);
  // fails when the file cannot be written.
  Steps& snapshot(std::string pngFile);
  // Answers the next file dialog, like answerColor (write it before the
  // step that opens the dialog): a choose-file or get-file dialog with the
  // files (several only where the dialog allows it), a put-file dialog with
  // the path to save as (an existing folder and the new file's name), or a
  // cancel. An answer a person could not give fails with the reason; one no
  // dialog took fails when the window's loop ends.
  Steps& chooseFile(std::vector<std::string> paths);
  Steps& saveAs(std::string path);
  Steps& cancelFileDialog();

  // In a list view, as a person clicks: a row (1-based display position or
  // the first row with a cell showing the text; extend adds it to the
  // selection), a double-click on a row, a column header (1-based or its
  // title: sorts by the column, a second click reverses). expectRow reads
  // the row's cells as tableRows does. choose and expectItems also work on
  // a combo box's list.
  Steps& clickRow(Target list, Item row, bool extend = false);
  Steps& doubleClickRow(Target list, Item row);
  Steps& clickHeader(Target list, Item column);
  Steps& expectRow(Target list, int row, std::vector<std::string> cells);

  Steps& add(Step step);
  const std::vector<Step>& list() const { return steps_; }
  bool empty() const { return steps_.empty(); }
  // The steps from index first on, in the script syntax, separated by ", ";
  // "none" when there are none.
  std::string describe(size_t first = 0) const;

 private:
  Step& push(Step::Kind kind, std::optional<Target> target = std::nullopt);
  std::vector<Step> steps_;
};

// ---- Scripts ----------------------------------------------------------------

// The text form of steps, one step a line; # starts a comment (outside
// quotes); blank lines are ignored. Strings are UTF-8 in double quotes with
// the escapes \" \\ \n \t and \xHH (one byte). A control is SIG:ID (a
// four-character signature and a number, e.g. VPDE:1; "ab c":1 for a
// signature with spaces) or a quoted title. A four-character code is quoted ("ok  ") or a bare word of four
// characters (Vhlp). A menu item is a quoted text or a 1-based index.
//
//   window "NAME"              the steps below run when the window NAME
//                              (nib name or title) runs modally
//   click CONTROL [part N]     N: a part code, e.g. 20 for an arrow's up part
//   type CONTROL "text"        replaces the field's text; a clock is
//                              typed key by key ("14:05")
//   append CONTROL "text"      types at the end of the field's text
//   paste CONTROL "text"       replaces the field's text by pasting
//   choose CONTROL ITEM...     a menu item, then items of its submenus
//   command CODE               e.g. command "ok  "
//   key return|enter|escape|tab|delete|space   (space: to the keyboard
//                              focus, e.g. a focused swatch or button)
//   expect-text CONTROL "text"
//   expect-value CONTROL N
//   expect-enabled CONTROL     also expect-disabled, expect-active,
//                              expect-inactive, expect-visible, expect-hidden
//   expect-items CONTROL "text"...
//   expect-selected CONTROL "text"
//   wait-enabled CONTROL [SECONDS]   also wait-disabled
//   answer-alert default|alternate|other|cancel ["header"]
//   answer-color R G B         the next colour picker chooses the colour
//                              (each 0 to 65535); answer-color cancel
//   drop-color CONTROL R G B   drags the colour onto the control, drops it
//   drag CONTROL CONTROL       drags from the first control to the second
//   choose-font "name" SIZE    in the Font Panel: a PostScript, full or
//                              family name, and a size in points
//   close-font-panel
//   snapshot "FILE.png"        saves the window's picture (a path relative
//                              to the working folder, or absolute)
//   choose-file "PATH"...      the next choose-file or get-file dialog
//                              chooses the files
//   save-as "PATH"             the next put-file dialog saves as PATH
//   cancel-file-dialog         the next file dialog is cancelled
//   click-row CONTROL ROW [extend]   a list view's row: a 1-based position
//                              or a quoted cell text; extend adds it to
//                              the selection
//   double-click-row CONTROL ROW
//   click-header CONTROL COLUMN      a 1-based column or its quoted title
//   expect-row CONTROL N "cell"...   the cells of the list's row N
//   wait-rows CONTROL N [SECONDS]    waits until the list shows N rows
//   call "NAME"                runs the action the playing program offers
//                              under NAME (offerScriptCall); a name nobody
//                              offers fails when the step runs
//
// choose and expect-items also take a combo box (its list items).
//
// An answer-alert line before the first window line answers a notification
// that appears outside any modal window. Each step describes itself in this
// syntax (Step::describe), so failure messages quote script lines.
struct ScriptWindow {
  std::string window;
  Steps steps;
  int line = 0;  // of the window line
};
struct Script {
  Steps answers;  // answer steps before the first window line
  std::vector<ScriptWindow> windows;
};

// The actions a script's call steps run, by name: the program that plays
// scripts offers what it has (pde-host offers the entries the extension's
// bundle exports, see host/pde-host.cpp). Main thread only. An action
// reports its own failure with robot::fail.
using ScriptAction = std::function<void(WindowRef window)>;
void offerScriptCall(const std::string& name, ScriptAction action);
// Takes every offered action back.
void withdrawScriptCalls();

// Parses a script; on a bad line answers nullopt and sets *error to
// "SOURCE:LINE: what is wrong".
std::optional<Script> parseScript(std::string_view text, const std::string& sourceName, std::string* error);
// Reads and parses a script file (UTF-8).
std::optional<Script> parseScriptFile(const std::string& path, std::string* error);

// ---- The robot ----------------------------------------------------------------

enum class FailureMode {
  // The toolkit's failure handler stays: the message on standard error,
  // then abort. For the stand-in print dialog.
  Abort,
  // The message is written to standard error, kept (failures()) and given
  // to the reporter, and every running modal loop is ended, so the code
  // that ran the window returns and the test goes on to its end. Later
  // modal windows are ended at once and later notifications cancelled,
  // without further messages.
  Record
};

using Reporter = std::function<void(const std::string& message)>;

// For GoogleTest programs: a reporter that makes each failure a failure of
// the running test, e.g. robot::Robot bot(robot::FailureMode::Record,
// ROBOT_GTEST_REPORTER). A macro, so that this header needs no GoogleTest.
#define ROBOT_GTEST_REPORTER (::robot::Reporter([](const std::string& m) { ADD_FAILURE() << m; }))

// A notification the robot answered (or failed to).
struct Notification {
  bool isAlert = false;
  std::string header;
  std::string message;
  std::string defaultButton;
  std::string alternateButton;
  std::string otherButton;
  CFOptionFlags flags = 0;
  Button answer = Button::Default;
};

// Extension point for windows no queued steps match: called in the order
// added, with the window and its name; an answerer that knows the window
// fills in the steps and answers true. The toolkit's standard alerts can be
// answered through this hook (an answerer that reads their own queued
// answers and clicks the matching button). File dialogs have no window
// here: the robot answers them itself, from choose-file, save-as and
// cancel-file-dialog steps.
using Answerer = std::function<bool(WindowRef window, const std::string& name, Steps* steps)>;

class Robot {
 public:
  explicit Robot(FailureMode mode = FailureMode::Abort, Reporter reporter = {});
  // Reports queued steps and answers that were never used, then restores
  // the previous modal observer, notification responder and failure
  // handler.
  ~Robot();
  Robot(const Robot&) = delete;
  Robot& operator=(const Robot&) = delete;

  // Queues steps for the next time a window of that nib name or title runs
  // modally. Windows take queued steps first come, first served.
  void queue(std::string window, Steps steps);
  // Queues an answer for the next user notification, wherever it appears.
  void answer(Button button, std::string expectedHeader = {});
  // Queues everything in a script.
  void load(const Script& script);
  void addAnswerer(Answerer answerer);
  // Saves a picture of every modal window into the folder (which must
  // exist): when its loop starts and when its loop ends, as
  // NN-NAME-shown.png and NN-NAME-closing.png, NN counting the pictures
  // from 01 in the order taken, NAME the window's name (windowName) with
  // every character but letters, digits, '-', '_' and '.' made '_'. A
  // picture that cannot be written fails the session. Empty: none.
  void snapshotModalWindows(std::string directory);

  // Runs steps now on a window that is not running modally (a pane in a
  // non-modal window); between steps the main run loop serves what is
  // waiting. Answers false when a step failed.
  bool perform(WindowRef window, const Steps& steps);

  // Everything still queued, for messages: window "X": step, step; ...
  std::string describeQueued() const;
  // The messages of the failures so far (FailureMode::Record).
  std::vector<std::string> failures() const;
  bool failed() const;
  // The notifications answered so far, oldest first.
  std::vector<Notification> notifications() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Reports a failure of the scripted session (through ui::automation::fail),
// for callbacks of Steps::call.
void fail(const std::string& message);

// ---- Pictures of windows ----------------------------------------------------------

// Draws the window (every view, the product's draw handlers included) and
// writes its content as a PNG file. False, with *error set, when the window
// is not live or the file cannot be written.
bool saveWindowPNG(WindowRef window, const std::string& pngFile, std::string* error);
// The file name of the index-th picture (1-based) of a window in a
// snapshot folder: see Robot::snapshotModalWindows.
std::string snapshotFileName(unsigned index, const std::string& windowName, const std::string& moment);

// ---- Reading a window ----------------------------------------------------------

// The nib window name, else the title, else "(untitled window)".
std::string windowName(WindowRef window);
// The frontmost live window of that nib name or title, or NULL.
WindowRef findWindow(const std::string& name);
// The first control in tree order with the target's ID or title, or NULL.
ControlRef findControl(WindowRef window, const Target& target);

// Each answers nullopt for a control that does not exist.
// Static and edit text: their text ('cfst' data); other kinds: the title.
std::optional<std::string> textOf(ControlRef control);
std::optional<std::string> titleOf(ControlRef control);
std::optional<SInt32> valueOf(ControlRef control);
std::optional<SInt32> minimumOf(ControlRef control);
std::optional<SInt32> maximumOf(ControlRef control);
std::optional<bool> isEnabled(ControlRef control);
std::optional<bool> isActive(ControlRef control);
std::optional<bool> isVisible(ControlRef control);

struct MenuItemInfo {
  std::string text;
  MenuCommand command = 0;
  bool enabled = true;
  bool checked = false;    // any mark
  CharParameter mark = 0;  // checkMark, diamondMark, ...
  bool separator = false;
  bool hasSubmenu = false;
};
// The menu a popup or bevel button shows, or NULL (borrowed).
MenuRef menuOf(ControlRef control);
std::vector<MenuItemInfo> menuItems(MenuRef menu);
std::vector<std::string> menuItemTexts(MenuRef menu);
// The text of the chosen item of a popup (its value) or bevel button (its
// menu value); nullopt when none is chosen or the control has no menu.
std::optional<std::string> selectedItemOf(ControlRef control);

// ---- List views and combo boxes --------------------------------------------------

// A list view as a person sees it: the rows in display order, each row's
// cell texts in column order; nullopt for a control that is not a list view.
std::optional<std::vector<std::vector<std::string>>> tableRows(ControlRef list);
// The pictures a person sees in a list view's cells, in the order of
// tableRows: the icon of an icon or icon-and-text cell (borrowed from the
// program), NULL for any other cell; nullopt for a control that is not a
// list view.
std::optional<std::vector<std::vector<IconRef>>> tableIcons(ControlRef list);
// The header titles of a list view's columns, in order; nullopt for a
// control that is not a list view.
std::optional<std::vector<std::string>> tableHeaders(ControlRef list);
// The help tag a person sees resting the pointer on a cell (0-based display
// row and column), as the list's help-content procedure supplies it; an
// empty optional inside when it supplies none, nullopt when there is no
// such cell.
std::optional<std::optional<std::string>> cellHelpTag(ControlRef list, size_t row, size_t column);
// The list items of a combo box; nullopt for another control.
std::optional<std::vector<std::string>> comboItemsOf(ControlRef combo);
// A person's clicks on a list view. Rows are 0-based display positions;
// extend is a shift-click. The row by its text: the first row with a cell
// of that text. Each answers false (with a line on standard error) when the
// row or column is not there or the list cannot be clicked.
bool clickRow(ControlRef list, size_t row, bool extend = false);
bool clickRowWithText(ControlRef list, const std::string& cellText, bool extend = false);
bool doubleClickRow(ControlRef list, size_t row);
bool clickColumnHeader(ControlRef list, size_t column);
// Picks the combo box's list item (0-based) as a click in its list does.
bool chooseComboItem(ControlRef combo, size_t index);

// ---- Help ----------------------------------------------------------------------

// The help pages and anchors opened so far, oldest first, and those of them
// that were not in their book (the host prints both).
std::vector<ui::help::Request> helpRequests();
std::vector<ui::help::Request> missingHelpPages();
// The text of the control's help tag; nullopt when it has none.
std::optional<std::string> helpTagOf(ControlRef control);

// ---- Colour picker ---------------------------------------------------------------

// While it lives, it answers the colour picker (GetColor): each queued
// answer, a colour or a cancel, takes the next picker that appears. A
// picker that appears with nothing queued fails (robot::fail) with its
// prompt and is cancelled; answers never used fail when it is destroyed.
class ColorPickerAnswers {
 public:
  ColorPickerAnswers();
  ~ColorPickerAnswers();
  ColorPickerAnswers(const ColorPickerAnswers&) = delete;
  ColorPickerAnswers& operator=(const ColorPickerAnswers&) = delete;

  void choose(RGBColor color);
  void cancel();

  struct Seen {
    std::string prompt;
    RGBColor initial{0, 0, 0};
  };
  // The pickers that appeared, oldest first.
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  static Boolean respond(const char* prompt, const RGBColor* initial, RGBColor* chosen, void* refcon);
  std::vector<std::optional<RGBColor>> answers_;  // nullopt: cancel
  size_t next_ = 0;
  std::vector<Seen> seen_;
  PlatformColorPickerResponder previous_ = nullptr;
  void* previousRefcon_ = nullptr;
};

// ---- Drag and drop --------------------------------------------------------------

// Drags a colour onto the control and drops it there (see ui/Drag.h for the
// events the control receives): noErr when it took the drop,
// dragNotAcceptedErr when it refused it, controlHandleInvalidErr for a
// control that is not there.
OSErr dropColor(ControlRef target, RGBColor color);
// The same with a drag the caller filled (it stays the caller's).
OSErr dropDrag(ControlRef target, DragRef drag);

// A drag gesture from a control: the mouse goes down at the control's
// centre and moves, so a control that drags something away starts its drag
// (TrackDrag); the drag is dropped on the destination (NULL: nowhere).
struct DragGesture {
  OSStatus click = noErr;  // the press on the source, as the toolkit answered it
  bool started = false;    // the source started a drag
  OSErr drop = noErr;      // what its TrackDrag answered
  std::vector<UInt8> colorFlavor;  // the bytes of the drag's 'colr' flavour, if any
};
DragGesture dragFrom(ControlRef source, ControlRef destination);

// ---- Font Panel ------------------------------------------------------------------

bool fontPanelVisible();
// The font of that PostScript name, else full name, else family name (its
// plainest face); 0 when there is none.
ATSUFontID fontNamed(const std::string& name);
// Picks the font and size in the shown panel, as a person does (the
// selection event goes to the panel's target), with a colour when given.
// Answers an empty string, or why it could not be done.
std::string chooseFont(const std::string& name, double size, const RGBColor* color = nullptr);
std::string closeFontPanel();
struct FontPanelSelection {
  std::string fullName;  // of the selected font ("" when the panel does not know it)
  FMFontSize size = 0;
  std::optional<RGBColor> color;
};
// What the panel shows as selected, or nullopt.
std::optional<FontPanelSelection> fontPanelSelection();

}  // namespace robot
