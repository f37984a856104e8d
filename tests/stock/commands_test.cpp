// The stock command handler driven as a person drives it: items chosen in
// the stock button's submenus and in popups like the advanced selection's,
// a Defaults button clicked, the dialogs answered by stand-ins that confirm
// with a changed record or cancel. One table: start stock, command, item,
// dialog answer -> stock, name cleared, source reset, answer (whether the
// command went on to the window's handler).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/robot.h"
#include "platform/ui/Automation.h"
#include "stock/StockFixtures.h"
#include "stock/StockMaps.h"
#include "stock/StockMenu.h"
#include "stock/StockMenuCommands.h"
#include "stock/StockMenuFixtures.h"

namespace {

using namespace stocktest;

// ---- Dialog stand-ins -----------------------------------------------------

enum class Answer { none, ok, cancel, fail };

struct DialogLog {
  Answer answer = Answer::none;
  std::vector<std::string> calls;    // which dialogs ran, in order
  std::string libraryCopyName;       // the named paper the library dialog was given
  SInt32 sizeIn[2] = {0, 0};         // width and length the size dialog was given
  SInt32 weightIn = 0;
  NamedPaperContext namedPaperContext = -1;
};
DialogLog gLog;

// Answers as the dialog would: not opened, OK after the edit, or Cancel.
OSStatus answer(const char* name, short* result, const std::function<void()>& edit) {
  // Logged before the answer is chosen, so a dialog that fails to open still counts as having been
  // called.
  gLog.calls.push_back(name);
  // The failure leaves both the result and the record untouched; the edit runs for an OK answer
  // alone.
  if (gLog.answer == Answer::fail) return -108;
  if (gLog.answer == Answer::ok) {
    edit();
    *result = 1;
  } else {
    *result = 2;
  }
  return noErr;
}

// The name is noted before the edit, which would overwrite it. OK replaces the whole record with a
// new one, so attributes other than the weight of 200 and the name "Gloss 200" return to those of
// a fresh Stock.
OSStatus fakeLibrary(CFBundleRef, JobContext, Stock* stock, short* result) {
  gLog.libraryCopyName = testsupport::utf8(stock->customName());
  return answer("library", result, [&] {
    Stock chosen;
    chosen.setWeight(200);
    chosen.setCustomName(CFSTR("Gloss 200"));
    *stock = chosen;
  });
}
// Width and length carry values both ways: the incoming pair is logged first, then OK puts 10000
// and 20000 in its place.
OSStatus fakeSize(CFBundleRef, short* result, SInt32* width, SInt32* length) {
  gLog.sizeIn[0] = *width;
  gLog.sizeIn[1] = *length;
  return answer("size", result, [&] {
    *width = 10000;
    *length = 20000;
  });
}
// Sets the colour's name but not the colour value. The ColorCustomOK row expects colour 10 as
// well, so that part has to come from the command handler.
OSStatus fakeColor(CFBundleRef, DialogMode, JobContext, Stock* stock, short* result) {
  return answer("color", result, [&] { stock->setCustomColor(CFSTR("Sand")); });
}
// Gives the modulus alone; the type value 4 in the TypePreCutTabOK row is left to the handler.
OSStatus fakePreCutTab(CFBundleRef, DialogMode, JobContext, Stock* stock, short* result) {
  return answer("precut", result, [&] { stock->setModulus(7); });
}
// Fills in the type's name and the modulus, while the type value 6 in the TypeOrderedOK row is
// left to the handler.
OSStatus fakeOrdered(CFBundleRef, DialogMode, JobContext, Stock* stock, short* result) {
  return answer("ordered", result, [&] {
    stock->setCustomType(CFSTR("Sets"));
    stock->setModulus(4);
  });
}
OSStatus fakeType(CFBundleRef, DialogMode, JobContext, Stock* stock, short* result) {
  return answer("type", result, [&] { stock->setCustomType(CFSTR("Dividers")); });
}
// Works on a bare number and not on a stock, so the handler must carry the 170 into the record
// itself after OK.
OSStatus fakeWeight(CFBundleRef, short* result, SInt32* weight) {
  gLog.weightIn = *weight;
  return answer("weight", result, [&] { *weight = 170; });
}
OSStatus fakeAdvanced(CFBundleRef, DialogMode, JobContext, NamedPaperContext namedPaperContext, Stock* stock,
                      short* result) {
  gLog.namedPaperContext = namedPaperContext;
  // The user picks yellow, types a name and makes it name-only.
  return answer("advanced", result, [&] {
    stock->setColor(3);
    stock->setCustomName(CFSTR("Typed"));
    stock->setCustomNameOnly(true);
  });
}
OSStatus fakeDescription(CFBundleRef, DialogMode, JobContext, Stock* stock, short* result) {
  return answer("description", result, [&] { stock->setDescription(CFSTR("Thick")); });
}

// ---- The window -------------------------------------------------------------

constexpr SInt32 kUnsetValue = kSettingMapUnsetValue;

// Source values of a cover's source popup.
const _SettingMap kSourceMap[] = {{CFSTR("PrinterDefault"), kUnsetValue, 0, nullptr, false},
                                  {CFSTR("PostPrintInserterKey"), 10, 0, nullptr, false},
                                  {nullptr, 0, 0, nullptr, false}};

// The start stocks: a named paper fed from the inserter, and one that is
// not named.
Stock namedStock() {
  // A name, the name-only flag and a source of 10 are all set, so that clearing the name or
  // resetting the source makes a visible difference.
  Stock s;
  s.setSize(4);
  s.setColor(1);
  s.setType(1);
  s.setWeight(90);
  s.setPunched(1);
  s.setDescription(CFSTR("Heavy"));
  s.setCustomName(CFSTR("Bond"));
  s.setCustomNameOnly(true);
  s.setSource(10);
  return s;
}
// Keeps the source of 10 and the other attributes, so a row that starts here differs from a named
// one in the name and its flag alone.
Stock plainStock() {
  Stock s = namedStock();
  s.setCustomName(CFSTR(""));
  s.setCustomNameOnly(false);
  return s;
}

// Which control the command comes from: the stock button's submenu of
// that item text, or one of the popups of the attribute pane, or the
// Defaults button.
enum class From { submenu, description, punched, sidesCoated, coatingType, finish, grain, source, defaults, menuItem };

// One row is one user action with its full outcome. The change is written without the name and
// source rules, which have columns of their own, so a row shows at a glance which of the two the
// command applies.
struct Row {
  const char* name;
  JobContext context;
  // A function and not a stored record, because the test needs two separate copies: one for the
  // command to change and one to build the expected stock from.
  Stock (*start)();
  From from;
  const char* menu;  // the button's item whose submenu is chosen in (From::submenu)
  const char* item;  // the item's text
  Answer answer;     // how the dialog answers; none: the dialog is not there
  std::function<void(Stock&)> change;  // what the command changes besides the two columns
  // When true, the test empties the expected name and also turns off the name-only flag.
  bool nameCleared;
  bool sourceReset;
  bool passedOn;     // the handler answered eventNotHandledErr
  // Also tells removeDialog() which entry to take out when the answer is none, so such a row names
  // a dialog that must not run.
  const char* dialog;  // the dialog that ran, or ""
};

// GoogleTest finds this by the argument's type and prints a failing row by its name instead of as
// raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

void nothing(Stock&) {}

class StockCommandTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    saved_ = gStockMenuDialogs;
    gStockMenuDialogs = {fakeLibrary, fakeSize,  fakeColor,    fakePreCutTab,  fakeOrdered,
                         fakeType,    fakeWeight, fakeAdvanced, fakeDescription};
    // Starts each test with an empty log, so calls and values from an earlier one cannot satisfy
    // its checks.
    gLog = DialogLog();
  }
  void TearDown() override { gStockMenuDialogs = saved_; }

  // Makes the row's dialog unavailable.
  static void removeDialog(const std::string& dialog) {
    if (dialog == "library") gStockMenuDialogs.stockLibrary = nullptr;
    if (dialog == "size") gStockMenuDialogs.customStockSize = nullptr;
    if (dialog == "color") gStockMenuDialogs.customStockColor = nullptr;
    if (dialog == "precut") gStockMenuDialogs.preCutTabStock = nullptr;
    if (dialog == "ordered") gStockMenuDialogs.orderedStock = nullptr;
    if (dialog == "type") gStockMenuDialogs.customStockType = nullptr;
    if (dialog == "weight") gStockMenuDialogs.customStockWeight = nullptr;
    if (dialog == "advanced") gStockMenuDialogs.advancedStockSelection = nullptr;
    if (dialog == "description") gStockMenuDialogs.stockDescription = nullptr;
  }

  StockMenuDialogs saved_{};
};

// The window's own command handler, older than every other: it sees a
// command only when the stock handler passed it on.
struct Passed {
  std::vector<UInt32> commands;
};
// Returning noErr ends the command here, so one command sent is counted at most once.
OSStatus windowCommandHandler(EventHandlerCallRef, EventRef event, void* data) {
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  static_cast<Passed*>(data)->commands.push_back(command.commandID);
  return noErr;
}

ControlRef popupIn(WindowRef window, ControlRef pane, SInt16 top, const _SettingMap* map, UInt32 command) {
  Rect bounds{top, 200, static_cast<SInt16>(top + 20), 340};
  ControlRef popup = nullptr;
  EXPECT_EQ(CreatePopupButtonControl(window, &bounds, nullptr, 0, false, -1, 0, 0, &popup), noErr);
  // Embedding puts the popup below the pane, so its command travels up to the stock handler
  // installed on that pane.
  EXPECT_EQ(EmbedControl(popup, pane), noErr);
  PopulatePopupButtonFromMap(productBundle(), popup, map, 2, command);
  return popup;
}

// Menu items count from 1, which leaves 0 free to mean not found. A missing text is also reported
// as a failure at once, since a caller would otherwise go on with an item that does not exist.
MenuItemIndex itemWithText(MenuRef menu, const std::string& text) {
  for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
    CFStringRef itemText = nullptr;
    CopyMenuItemTextAsCFString(menu, i, &itemText);
    const bool match = testsupport::utf8(itemText) == text;
    // The copied text belongs to this function, so it is released on each pass, after the
    // comparison and before a possible early return.
    CFRelease(itemText);
    if (match) return i;
  }
  ADD_FAILURE() << "no item \"" << text << "\"";
  return 0;
}

// Runs one row from start to finish: it builds the button and the pane, works out the expected
// stock, makes the row's one choice, then compares the stock, the commands passed on and the
// dialogs that ran.
TEST_P(StockCommandTest, ChoosingAnItemChangesTheStockAsConfirmed) {
  const Row& row = GetParam();
  gLog.answer = row.answer;
  // Done before the button is set up and the command is sent, so the handler finds no dialog there
  // from the start.
  if (row.answer == Answer::none) removeDialog(row.dialog);

  Stock stock = row.start();
  StockButtonWindow w(&stock, row.context);
  ASSERT_EQ(InitializeStockMenuButton(w.button, &w.data), noErr);

  // A pane of popups like the advanced selection's, whose handler is the
  // stock command handler, and a Defaults button in it.
  Rect paneBounds{150, 190, 340, 350};
  ControlRef pane = nullptr;
  // The pane must support embedding, or the popups and the Defaults button could not be placed in
  // it.
  ASSERT_EQ(CreateUserPaneControl(w.window, &paneBounds, kControlSupportsEmbedding, &pane), noErr);
  const EventTypeSpec commandEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  // The pane's handler gets the same data as the button, so a choice in either place changes the
  // same stock.
  ASSERT_EQ(InstallControlEventHandler(pane, StockMenuCommandEventHandler, 1, commandEvents, &w.data, nullptr), noErr);
  // The order must match the enumerators from From::description to From::source, since the popup
  // is picked below by its distance from the first of them.
  ControlRef popups[] = {
      popupIn(w.window, pane, 150, StockDescriptionMap, kStockDescriptionCommand),
      popupIn(w.window, pane, 172, StockPunchedMap, kStockPunchedCommand),
      popupIn(w.window, pane, 194, SidesCoatedMap, kStockSidesCoatedCommand),
      popupIn(w.window, pane, 216, CoatingTypeMap, kStockCoatingTypeCommand),
      popupIn(w.window, pane, 238, FinishMap, kStockFinishCommand),
      popupIn(w.window, pane, 260, GrainMap, kStockGrainCommand),
      popupIn(w.window, pane, 282, kSourceMap, kStockSourceCommand),
  };
  Rect defaultsBounds{310, 200, 330, 300};
  ControlRef defaults = nullptr;
  ASSERT_EQ(CreatePushButtonControl(w.window, &defaultsBounds, CFSTR("Defaults"), &defaults), noErr);
  ASSERT_EQ(EmbedControl(defaults, pane), noErr);
  // The button carries a command ID and no handler of its own; a click on it becomes a command
  // that reaches the pane's handler like a popup's.
  SetControlCommandID(defaults, kStockDefaultsCommand);

  Passed passed;
  ASSERT_EQ(InstallWindowEventHandler(w.window, windowCommandHandler, 1, commandEvents, &passed, nullptr), noErr);

  // For ColorBlue this gives the named stock with colour 2, then an empty name with the flag off,
  // then an unset source. The clearing comes after the row's change, so it also applies to a
  // record that the change has replaced.
  Stock expected = row.start();
  row.change(expected);
  if (row.nameCleared) {
    expected.setCustomName(CFSTR(""));
    expected.setCustomNameOnly(false);
  }
  if (row.sourceReset) expected.setSource(kUnsetValue);

  switch (row.from) {
    case From::submenu: {
      MenuRef submenu = nullptr;
      // The submenu is found by the text of its parent item and then chosen from directly, as a
      // user would pass through "Color" to reach "Blue".
      ASSERT_EQ(GetMenuItemHierarchicalMenu(w.data.menu, itemWithText(w.data.menu, row.menu), &submenu), noErr);
      ASSERT_EQ(ui::automation::chooseMenuItem(submenu, itemWithText(submenu, row.item)), noErr);
      break;
    }
    case From::menuItem:
      ASSERT_EQ(ui::automation::choosePopupItem(w.button, itemWithText(w.data.menu, row.item)), noErr);
      break;
    case From::defaults:
      ASSERT_EQ(ui::automation::click(defaults), noErr);
      break;
    default: {
      // From::finish, for example, is 4 places after From::description and so picks popups[4], the
      // one filled from FinishMap.
      ControlRef popup = popups[static_cast<int>(row.from) - static_cast<int>(From::description)];
      ASSERT_EQ(ui::automation::choosePopupItem(popup, itemWithText(robot::menuOf(popup), row.item)), noErr);
      break;
    }
  }

  // Comparing the descriptions covers the attributes they list in one check and shows both stocks
  // as text when they differ.
  EXPECT_EQ(describe(stock), describe(expected));
  // Exactly one command or none: this also catches a command that is sent twice for a single
  // choice.
  EXPECT_EQ(passed.commands.size(), row.passedOn ? 1u : 0u);
  // A dialog is expected in the log when the row names one and it was not removed. A failing
  // dialog counts too, because it logs its call before it fails.
  const std::vector<std::string> ran = *row.dialog && row.answer != Answer::none
                                           ? std::vector<std::string>{row.dialog}
                                           : std::vector<std::string>{};
  EXPECT_EQ(gLog.calls, ran);
}

using A = Answer;
// Names for the three true-or-false columns, so that a row can be read without counting positions.
constexpr bool kCleared = true, kKept = false;
constexpr bool kReset = true, kSourceKept = false;
constexpr bool kPassed = true, kHandled = false;

// Colour, type and size changes clear the name and reset the source; the attribute popups from
// description to grain clear the name alone; weight, source and Defaults do neither. Cancelling a
// custom colour, type, size, weight or description stops the command, while Advanced and Named
// Paper pass it on even then. A dialog that is absent or fails to open changes nothing, and the
// command goes on.
const Row kRows[] = {
    // Colour.
    {"ColorBlue", 2, namedStock, From::submenu, "Color", "Blue", A::ok,
     [](Stock& s) { s.setColor(2); }, kCleared, kReset, kPassed, ""},
    {"ColorCustomOK", 2, namedStock, From::submenu, "Color", "Custom...", A::ok,
     [](Stock& s) { s.setCustomColor(CFSTR("Sand")); s.setColor(10); }, kCleared, kReset, kPassed, "color"},
    {"ColorCustomCancelled", 2, namedStock, From::submenu, "Color", "Custom...", A::cancel, nothing, kKept,
     kSourceKept, kHandled, "color"},
    {"ColorCustomNotAvailable", 2, namedStock, From::submenu, "Color", "Custom...", A::none, nothing, kKept,
     kSourceKept, kPassed, "color"},
    {"ColorCustomFailsToOpen", 2, namedStock, From::submenu, "Color", "Custom...", A::fail, nothing, kKept,
     kSourceKept, kPassed, "color"},
    // Type.
    {"TypeTransparency", 2, namedStock, From::submenu, "Type", "Transparency", A::ok,
     [](Stock& s) { s.setType(2); }, kCleared, kReset, kPassed, ""},
    {"TypePreCutTabOK", 2, namedStock, From::submenu, "Type", "Pre-Cut Tab", A::ok,
     [](Stock& s) { s.setModulus(7); s.setType(4); }, kCleared, kReset, kPassed, "precut"},
    {"TypeOrderedOK", 2, plainStock, From::submenu, "Type", "Ordered Stock", A::ok,
     [](Stock& s) { s.setCustomType(CFSTR("Sets")); s.setModulus(4); s.setType(6); }, kCleared, kReset, kPassed,
     "ordered"},
    {"TypeOrderedCancelled", 2, namedStock, From::submenu, "Type", "Ordered Stock", A::cancel, nothing, kKept,
     kSourceKept, kHandled, "ordered"},
    {"TypeCustomOK", 2, namedStock, From::submenu, "Type", "Custom...", A::ok,
     [](Stock& s) { s.setCustomType(CFSTR("Dividers")); s.setType(7); }, kCleared, kReset, kPassed, "type"},
    {"TypeCustomNotAvailable", 2, namedStock, From::submenu, "Type", "Custom...", A::none, nothing, kKept,
     kSourceKept, kPassed, "type"},
    // Size.
    {"SizeLetter", 2, namedStock, From::submenu, "Size", "Letter (8.5 x 11\")", A::ok,
     [](Stock& s) { s.setSize(204); }, kCleared, kReset, kPassed, ""},
    {"SizeCustomOK", 2, namedStock, From::submenu, "Size", "Custom...", A::ok,
     [](Stock& s) { s.setSize(75); s.setWidth(10000); s.setLength(20000); }, kCleared, kReset, kPassed, "size"},
    {"SizeCustomCancelled", 2, namedStock, From::submenu, "Size", "Custom...", A::cancel, nothing, kKept,
     kSourceKept, kHandled, "size"},
    {"SizeCustomNotAvailable", 2, namedStock, From::submenu, "Size", "Custom...", A::none, nothing, kKept,
     kSourceKept, kPassed, "size"},
    // Weight: the name and the source stay.
    {"Weight120", 2, namedStock, From::submenu, "Weight", "120", A::ok, [](Stock& s) { s.setWeight(120); }, kKept,
     kSourceKept, kPassed, ""},
    {"WeightCustomOK", 0, namedStock, From::submenu, "Weight", "Custom...", A::ok,
     [](Stock& s) { s.setWeight(170); }, kKept, kSourceKept, kPassed, "weight"},
    {"WeightCustomCancelled", 2, namedStock, From::submenu, "Weight", "Custom...", A::cancel, nothing, kKept,
     kSourceKept, kHandled, "weight"},
    {"WeightPrinterDefault", 0, namedStock, From::submenu, "Weight", "Printer Default", A::ok,
     [](Stock& s) { s.setWeight(kUnsetValue); }, kKept, kSourceKept, kPassed, ""},
    // Advanced selection: the typed name and the name-only flag stay.
    {"AdvancedOK", 0, plainStock, From::menuItem, "", "Advanced...", A::ok,
     [](Stock& s) { s.setColor(3); s.setCustomName(CFSTR("Typed")); s.setCustomNameOnly(true); }, kKept,
     kSourceKept, kPassed, "advanced"},
    {"AdvancedCancelled", 0, namedStock, From::menuItem, "", "Advanced...", A::cancel, nothing, kKept, kSourceKept,
     kPassed, "advanced"},
    {"AdvancedNotAvailable", 0, namedStock, From::menuItem, "", "Advanced...", A::none, nothing, kKept, kSourceKept,
     kPassed, "advanced"},
    // Named Paper dialog: the chosen paper replaces the stock.
    {"LibraryOK", 2, namedStock, From::menuItem, "", "Named Paper...", A::ok,
     [](Stock& s) {
       // Must build the same record as fakeLibrary. The old name and source vanish with the
       // replaced record, so the two columns stay at kept and "Gloss 200" survives.
       Stock chosen;
       chosen.setWeight(200);
       chosen.setCustomName(CFSTR("Gloss 200"));
       s = chosen;
     },
     kKept, kSourceKept, kPassed, "library"},
    {"LibraryCancelled", 2, namedStock, From::menuItem, "", "Named Paper...", A::cancel, nothing, kKept, kSourceKept,
     kPassed, "library"},
    {"LibraryNotAvailable", 2, namedStock, From::menuItem, "", "Named Paper...", A::none, nothing, kKept,
     kSourceKept, kPassed, "library"},
    // The advanced selection's popups.
    {"DescriptionCustomOK", 2, namedStock, From::description, "", "Custom...", A::ok,
     [](Stock& s) { s.setDescription(CFSTR("Thick")); }, kCleared, kSourceKept, kPassed, "description"},
    {"DescriptionCustomCancelled", 2, namedStock, From::description, "", "Custom...", A::cancel, nothing, kKept,
     kSourceKept, kHandled, "description"},
    {"DescriptionNone", 2, namedStock, From::description, "", "Use Job Setting", A::ok,
     [](Stock& s) { s.setDescription(CFSTR("")); }, kCleared, kSourceKept, kPassed, ""},
    {"PunchedYes", 2, namedStock, From::punched, "", "Punched", A::ok, [](Stock& s) { s.setPunched(2); }, kCleared,
     kSourceKept, kPassed, ""},
    {"SidesCoatedTwo", 2, namedStock, From::sidesCoated, "", "Two Sided", A::ok,
     [](Stock& s) { s.setSidesCoated(3); }, kCleared, kSourceKept, kPassed, ""},
    {"CoatingMatte", 2, namedStock, From::coatingType, "", "Matte", A::ok, [](Stock& s) { s.setCoatingType(5); },
     kCleared, kSourceKept, kPassed, ""},
    {"FinishRough", 2, namedStock, From::finish, "", "Rough", A::ok, [](Stock& s) { s.setFinish(3); }, kCleared,
     kSourceKept, kPassed, ""},
    {"GrainShort", 2, namedStock, From::grain, "", "Short", A::ok, [](Stock& s) { s.setGrain(2); }, kCleared,
     kSourceKept, kPassed, ""},
    {"SourceBackToTheJobs", 2, plainStock, From::source, "", "Use Job Setting", A::ok,
     [](Stock& s) { s.setSource(kUnsetValue); }, kKept, kSourceKept, kPassed, ""},
    // Defaults: a cover's punched becomes unset, the job's 1.
    {"DefaultsCover", 2, namedStock, From::defaults, "", "", A::ok, [](Stock& s) { DefaultStock(&s, 2); }, kKept,
     kSourceKept, kPassed, ""},
    {"DefaultsJob", 0, namedStock, From::defaults, "", "", A::ok, [](Stock& s) { DefaultStock(&s, 0); }, kKept,
     kSourceKept, kPassed, ""},
};

// The row's name becomes part of the test's name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Commands, StockCommandTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// What the dialogs are given: the custom size and weight dialogs the
// stock's values, the library a copy of the stock only when it is a named
// paper, the advanced selection the stock-menu role.
class StockCommandInputTest : public StockCommandTest {};

TEST_F(StockCommandInputTest, DialogsAreGivenTheStocksValues) {
  Stock stock = namedStock();
  stock.setWidth(21000);
  stock.setLength(29700);
  StockButtonWindow w(&stock, 2);
  ASSERT_EQ(InitializeStockMenuButton(w.button, &w.data), noErr);
  // Cancel leaves the stock as it is, so each dialog opened after another is still given the
  // original values.
  gLog.answer = Answer::cancel;
  // An ASSERT inside the lambda leaves the lambda alone, not the test, so the checks after a
  // failed choice still run.
  auto chooseIn = [&](const char* menu, const char* item) {
    MenuRef submenu = nullptr;
    ASSERT_EQ(GetMenuItemHierarchicalMenu(w.data.menu, itemWithText(w.data.menu, menu), &submenu), noErr);
    ASSERT_EQ(ui::automation::chooseMenuItem(submenu, itemWithText(submenu, item)), noErr);
  };
  chooseIn("Size", "Custom...");
  EXPECT_EQ(gLog.sizeIn[0], 21000);
  EXPECT_EQ(gLog.sizeIn[1], 29700);
  chooseIn("Weight", "Custom...");
  EXPECT_EQ(gLog.weightIn, 90);

  ASSERT_EQ(ui::automation::choosePopupItem(w.button, itemWithText(w.data.menu, "Named Paper...")), noErr);
  EXPECT_EQ(gLog.libraryCopyName, "Bond");
  // With the name gone the stock is no longer a named paper. The log still holds "Bond" at this
  // point, so finding an empty name afterwards proves that the dialog ran again and got a record
  // without it.
  stock.setCustomName(CFSTR(""));
  ASSERT_EQ(ui::automation::choosePopupItem(w.button, itemWithText(w.data.menu, "Named Paper...")), noErr);
  EXPECT_EQ(gLog.libraryCopyName, "");

  ASSERT_EQ(ui::automation::choosePopupItem(w.button, itemWithText(w.data.menu, "Advanced...")), noErr);
  // The log starts at -1, so a 1 shows both that the dialog ran and which context it was given.
  EXPECT_EQ(gLog.namedPaperContext, 1);
}

// After every command the summary view shows the stock as it now is.
TEST_F(StockCommandInputTest, SummaryFollowsTheCommand) {
  Stock stock = plainStock();
  stock.setSource(kUnsetValue);
  StockButtonWindow w(&stock, 2);
  ASSERT_EQ(InitializeStockMenuButton(w.button, &w.data), noErr);
  MenuRef colors = nullptr;
  ASSERT_EQ(GetMenuItemHierarchicalMenu(w.data.menu, itemWithText(w.data.menu, "Color"), &colors), noErr);
  ASSERT_EQ(ui::automation::chooseMenuItem(colors, itemWithText(colors, "Goldenrod")), noErr);
  // Size 4 reads as A4, type 1 as Plain and weight 90 as 90 gsm, next to the newly chosen colour.
  // The stock's description and punched setting have no line in this text.
  EXPECT_EQ(summaryText(w.summary),
            "Paper Size: A4 (210 x 297 mm)\nPaper Color: Goldenrod\nPaper Type: Plain\nPaper Weight: 90 gsm");
}

// Events the handler is not for, and a record without a stock.
TEST_F(StockCommandInputTest, OtherEventsAndMissingPieces) {
  Stock stock = namedStock();
  StockButtonWindow w(&stock, 2);
  ASSERT_EQ(InitializeStockMenuButton(w.button, &w.data), noErr);
  // Sends a hand-made event straight to a target and answers the handler's status, which a choice
  // made through the menus would not show.
  auto send = [](UInt32 eventClass, UInt32 kind, bool withCommand, EventTargetRef target) {
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
    if (withCommand) {
      HICommand command{};
      // The command is zeroed apart from its ID, so it names no menu or item from which a value
      // could be taken.
      command.commandID = kStockPunchedCommand;
      SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    }
    OSStatus status = SendEventToEventTarget(event, target);
    // The event was created here and is released here; the status has been copied before that.
    ReleaseEvent(event);
    return status;
  };
  MenuRef colors = nullptr;
  ASSERT_EQ(GetMenuItemHierarchicalMenu(w.data.menu, itemWithText(w.data.menu, "Color"), &colors), noErr);
  // Three events without a command: the menu accepts the enable event, a control hit is declined
  // as not the handler's business, and a command event that lacks its command answers with the
  // missing-parameter error.
  EXPECT_EQ(send(kEventClassMenu, kEventMenuEnableItems, false, GetMenuEventTarget(colors)), noErr);
  EXPECT_EQ(send(kEventClassControl, kEventControlHit, false, GetControlEventTarget(w.button)), eventNotHandledErr);
  EXPECT_EQ(send(kEventClassCommand, kEventCommandProcess, false, GetControlEventTarget(w.button)),
            eventParameterNotFoundErr);
  // A command not from a menu takes no value: punched becomes 0.
  EXPECT_EQ(send(kEventClassCommand, kEventCommandProcess, true, GetControlEventTarget(w.button)),
            eventNotHandledErr);
  // It was 1 in namedStock(), so the 0 shows that the command did act. The name is cleared as
  // well, as for a punched value chosen in the popup.
  EXPECT_EQ(stock.punched(), 0);
  EXPECT_EQ(testsupport::utf8(stock.customName()), "");

  // Without a stock nothing changes and the summary is empty.
  w.data.stock = nullptr;
  // The handler must manage with a null stock: the choice still succeeds, and the summary is
  // redrawn as empty instead of keeping the old text.
  ASSERT_EQ(ui::automation::chooseMenuItem(colors, itemWithText(colors, "Blue")), noErr);
  EXPECT_EQ(summaryText(w.summary), "");
}

}  // namespace
