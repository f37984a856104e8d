// The panel host: loading the panels, switching between them (the traces of
// selectPanel, next and previous with wrap-around, the popup) and the
// shell's event handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/ImageImportManager.h"
#include "shell/PDEShell.h"
#include "support/cf_test_support.h"
#include "shell_fixture.h"
#include "stock/PrinterPaperList.h"
#include "stock/StockLibrary.h"

namespace {

using shelltest::ShellTest;
using Log = std::vector<std::string>;

// Where an entry stands in the log; -1 when it is not there.
long indexOf(const Log& log, const std::string& entry) {
  // The first match wins, so an entry logged twice is reported at its earliest place.
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i] == entry) return static_cast<long>(i);
  return -1;
}

// Reads the panel on screen from the controls rather than from the shell's globals, so the tests
// can compare the two. The panes are looked up as 'VSgb' IDs 1 to 6. An ID without a control is
// skipped, and 0 comes back when no pane is visible. A second visible pane fails the expectation
// inside the loop, without ending the search.
SInt32 shownPanel(const ShellTest& test, WindowRef window) {
  SInt32 shown = 0;
  for (SInt32 n = 1; n <= 6; ++n) {
    ControlID id{'VSgb', n};
    ControlRef pane = nullptr;
    if (GetControlByID(window, &id, &pane) == noErr && IsControlVisible(pane)) {
      EXPECT_EQ(shown, 0) << "two panes on screen";
      shown = n;
    }
  }
  (void)test;
  return shown;
}

// ---- Loading ----------------------------------------------------------------------

struct LoadCase {
  const char* name;
  // Bit masks, with bit n standing for panel n + 1: 1u << 1 makes the getter of "Panel 2" fail.
  // Zero lets all panels through.
  unsigned failGetter, failPrologue;
  // The titles expected to be left after loading, in tab order. Their number is also the expected
  // panel count.
  std::vector<std::string> titles;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class Loading : public ShellTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(Loading, FailingPanelsAreLeftOutAndTabIndexesStayConsecutive) {
  const LoadCase& c = GetParam();
  // Both masks have to be in place before prologue(), since the panel list is already checked
  // right after it.
  state_->failGetter = c.failGetter;
  state_->failPrologue = c.failPrologue;
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  // A wrong count has to stop the test here, because the loop below indexes panels by the expected
  // titles.
  ASSERT_EQ(shell()->panelCount, static_cast<SInt16>(c.titles.size()));
  for (size_t i = 0; i < c.titles.size(); ++i) {
    // Tab indexes count the loaded panels from 1, not the original positions. In the case "Both",
    // "Panel 4" is the third one left and so gets tab index 3.
    EXPECT_EQ(shell()->panels[i].tabIndex, static_cast<SInt32>(i + 1));
    CFStringRef want = CFStringCreateWithCString(nullptr, c.titles[i].c_str(), kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(shell()->panels[i].title, want)) << i;
    CFRelease(want);
  }
  ASSERT_EQ(initialize(), noErr);
  ASSERT_EQ(Open(context_), noErr);
  // The popup holds the loaded panels only, and each pane carries its tab index.
  EXPECT_EQ(GetControl32BitMaximum(shell()->panelPopup), static_cast<SInt32>(c.titles.size()));
  for (size_t i = 0; i < c.titles.size(); ++i)
    EXPECT_EQ(control('VSgb', static_cast<SInt32>(i + 1)), shell()->panels[i].pane);
  // One ID past the last loaded panel must find no control. With four panels left, that is ID 5.
  EXPECT_EQ(control('VSgb', static_cast<SInt32>(c.titles.size() + 1)), nullptr);
}

// In "Both", 1u << 2 drops "Panel 3" by its getter and 1u << 4 drops "Panel 5" by its Prologue, so
// panels 1, 2, 4 and 6 remain with tab indexes 1 to 4.
INSTANTIATE_TEST_SUITE_P(
    Panels, Loading,
    ::testing::Values(LoadCase{"All", 0, 0, {"Panel 1", "Panel 2", "Panel 3", "Panel 4", "Panel 5", "Panel 6"}},
                      LoadCase{"GetterGivesNull", 1u << 1, 0, {"Panel 1", "Panel 3", "Panel 4", "Panel 5", "Panel 6"}},
                      LoadCase{"PrologueFails", 0, 1u << 0, {"Panel 2", "Panel 3", "Panel 4", "Panel 5", "Panel 6"}},
                      LoadCase{"Both", 1u << 2, 1u << 4, {"Panel 1", "Panel 2", "Panel 4", "Panel 6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the loader directly on a zeroed context. It must leave the count at 0 and the array
// pointer null, and must not call into a panel, which the empty log shows.
TEST_F(ShellTest, NoBundleLoadsNoPanels) {
  PDEShellContext context{};
  LoadBuiltInPanels(&context);
  EXPECT_EQ(context.panelCount, 0);
  EXPECT_EQ(context.panels, nullptr);
  EXPECT_TRUE(takeLog().empty());
}

// ---- selectPanel ------------------------------------------------------------------

TEST_F(ShellTest, SwitchingWritesTheLeftPanelFirstAndReadsTheOthersBeforeShowing) {
  openPane();
  ASSERT_EQ(lastTabIndex, 1);
  // Taking the log also empties it, so what opening the pane logged does not mix with the entries
  // of the switch.
  takeLog();
  selectPanel(4, shell());
  Log log = takeLog();
  EXPECT_EQ(log, (Log{"1:Sync0", "2:Sync1", "3:Sync1", "4:Sync1", "5:Sync1", "6:Sync1"}));
  // A is written before anything is read and never re-read.
  EXPECT_EQ(indexOf(log, "1:Sync0"), 0);
  EXPECT_EQ(indexOf(log, "1:Sync1"), -1);
  // B read its settings while its pane was still off screen.
  EXPECT_FALSE(state_->panels[4]->paneVisibleAtSync);
  EXPECT_EQ(shownPanel(*this, window_), 4);
  EXPECT_TRUE(IsControlActive(control('VSgb', 4)));
  EXPECT_TRUE(IsControlEnabled(control('VSgb', 4)));
  EXPECT_FALSE(IsControlActive(control('VSgb', 1)));
  EXPECT_FALSE(IsControlEnabled(control('VSgb', 1)));
  EXPECT_EQ(lastTabIndex, 4);
  EXPECT_EQ(gCurrentPanel, 4);
  EXPECT_TRUE(IsControlVisible(shell()->panelFrame));
}

// With lastTabIndex at 0 there is no panel to leave, so selectPanel has nothing to write. The log
// then holds six reads, with panel 2, the one being shown, among them.
TEST_F(ShellTest, FirstSelectionInAProcessWritesNoPanel) {
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_EQ(initialize(), noErr);
  lastTabIndex = 0;
  takeLog();
  selectPanel(2, shell());
  EXPECT_EQ(takeLog(), (Log{"1:Sync1", "2:Sync1", "3:Sync1", "4:Sync1", "5:Sync1", "6:Sync1"}));
  EXPECT_EQ(lastTabIndex, 2);
}

TEST_F(ShellTest, ANewPaneInTheSameProcessStartsOnTheFirstPanel) {
  openPane();
  selectPanel(5, shell());
  ASSERT_EQ(Close(context_), noErr);
  ASSERT_EQ(terminate(), noErr);
  // The old pane is closed and terminated before its window goes. The session is kept, and the new
  // dialog's Sync below uses it again.
  DisposeWindow(window_);
  window_ = nullptr;
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  EXPECT_EQ(gCurrentPanel, 0);
  EXPECT_EQ(lastTabIndex, 0);  // nothing of the new pane is on screen yet
  ASSERT_EQ(initialize(), noErr);
  // Its first Sync calls the panels in tab order: panel 5 of the previous
  // pane is not taken as the one on screen.
  takeLog();
  // A false direction is the writing one, logged as Sync0. With no panel on screen, none is put
  // ahead of the others and the order is plainly 1 to 6.
  ASSERT_EQ(Sync(context_, session_, false), noErr);
  EXPECT_EQ(takeLog(), (Log{"1:Sync0", "2:Sync0", "3:Sync0", "4:Sync0", "5:Sync0", "6:Sync0"}));
  ASSERT_EQ(Open(context_), noErr);
  EXPECT_EQ(gCurrentPanel, 1);
  EXPECT_EQ(shownPanel(*this, window_), 1);
  // No panel is written before the first is shown.
  Log log = takeLog();
  for (const std::string& entry : log) EXPECT_EQ(entry.find(":Sync0"), std::string::npos) << entry;
  EXPECT_EQ(GetControl32BitValue(shell()->panelPopup), 1);
}

// ---- Next, previous and the popup -------------------------------------------------

struct StepCase {
  const char* name;
  // Tab indexes from 1 to 6: the panel shown before the step, and in the last field the one
  // expected after it.
  SInt32 from;
  bool next;
  bool byCommand;  // 'VFup' / 'VFdn' on the window instead of the buttons
  SInt32 to;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Stepping : public ShellTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Stepping, MovesOnePanelAndWrapsAround) {
  const StepCase& c = GetParam();
  openPane();
  selectPanel(c.from, shell());
  // The test calls selectPanel itself, so it also sets the popup, and the step starts with popup
  // and panel in agreement.
  SetControl32BitValue(shell()->panelPopup, c.from);
  takeLog();
  if (c.byCommand) {
    // One command moves one panel, and still reaches the print dialog.
    EXPECT_EQ(command(c.next ? 'VFup' : 'VFdn'), eventNotHandledErr);
  } else {
    // Control 1967 steps forward and 1966 back. Unlike the commands, a click on either is fully
    // handled and gives noErr.
    EXPECT_EQ(hit(control('Vshl', c.next ? 1967 : 1966)), noErr);
  }
  EXPECT_EQ(lastTabIndex, c.to);
  EXPECT_EQ(gCurrentPanel, c.to);
  EXPECT_EQ(GetControl32BitValue(shell()->panelPopup), c.to);
  EXPECT_EQ(shownPanel(*this, window_), c.to);
  // Exactly one switch: the panel left is written once.
  Log log = takeLog();
  // Counts the writes of whichever panel was left. A step that moved two panels would write twice
  // and give 2, even if it ended on a plausible panel.
  long writes = 0;
  for (const std::string& entry : log)
    if (entry.find(":Sync0") != std::string::npos) ++writes;
  EXPECT_EQ(writes, 1);
}

// Buttons and commands are both taken over the two ends: next from 6 gives 1, and previous from 1
// gives 6.
INSTANTIATE_TEST_SUITE_P(Buttons, Stepping,
                         ::testing::Values(StepCase{"NextFromFirst", 1, true, false, 2},
                                           StepCase{"NextFromLastWraps", 6, true, false, 1},
                                           StepCase{"PreviousFromFirstWraps", 1, false, false, 6},
                                           StepCase{"PreviousFromMiddle", 4, false, false, 3},
                                           StepCase{"CommandNext", 2, true, true, 3},
                                           StepCase{"CommandNextWraps", 6, true, true, 1},
                                           StepCase{"CommandPrevious", 5, false, true, 4},
                                           StepCase{"CommandPreviousWraps", 1, false, true, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, PopupShowsTheChosenPanelAndIgnoresTheShownOne) {
  openPane();
  takeLog();
  // The popup's value equals the panel on screen, so the hit must be passed on and no panel
  // synced. Setting it to 3 below makes the same hit a real switch.
  SetControl32BitValue(shell()->panelPopup, 1);
  EXPECT_EQ(hit(shell()->panelPopup), eventNotHandledErr);
  EXPECT_TRUE(takeLog().empty());
  SetControl32BitValue(shell()->panelPopup, 3);
  EXPECT_EQ(hit(shell()->panelPopup), noErr);
  EXPECT_EQ(lastTabIndex, 3);
  EXPECT_EQ(shownPanel(*this, window_), 3);
  EXPECT_EQ(takeLog(), (Log{"1:Sync0", "2:Sync1", "3:Sync1", "4:Sync1", "5:Sync1", "6:Sync1"}));
}

TEST_F(ShellTest, OtherControlsAndEventsAreLeftToOthers) {
  openPane();
  takeLog();
  EXPECT_EQ(hit(print_), eventNotHandledErr);
  EXPECT_EQ(hit(control('Vshl', 17)), eventNotHandledErr);
  EXPECT_EQ(plainEvent('Zzzz', 1), eventNotHandledErr);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(lastTabIndex, 1);
}

// Both events are answered with noErr, yet neither may sync a panel or change the one selected.
TEST_F(ShellTest, HandlerAnswersMenuEnablingAndAFinishedFetchWithoutChanges) {
  openPane();
  takeLog();
  EventRef event = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, kEventClassMenu, kEventMenuEnableItems, 0, 0, &event), noErr);
  EXPECT_EQ(pdeShellEventHandler(nullptr, event, shell()), noErr);
  ReleaseEvent(event);
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), noErr);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(lastTabIndex, 1);
}

// The names of a list's entries in its order.
std::vector<std::string> entryNames(const StockLibraryList* list) {
  std::vector<std::string> names;
  if (!list) return names;
  // CFDictionaryGetKeysAndValues fills the buffer without knowing its size, so it is sized to the
  // dictionary's count first. An empty dictionary skips the call.
  std::vector<const void*> values(static_cast<size_t>(CFDictionaryGetCount(list->stockList())));
  if (!values.empty()) CFDictionaryGetKeysAndValues(list->stockList(), nullptr, values.data());
  for (const void* value : values)
    names.push_back(testsupport::utf8(StockLibrary(static_cast<CFDictionaryRef>(value)).name()));
  return names;
}

Stock trayStock(CFStringRef name, SInt32 weight) {
  Stock stock;
  stock.setWeight(weight);
  stock.setCustomName(name);
  return stock;
}

TEST_F(ShellTest, FinishedFetchRebuildsThePrinterListOnlyWhenDone) {
  openPane();
  Stock first = trayStock(CFSTR("Tray 1"), 90), second = trayStock(CFSTR("Tray 2"), 120);
  // Null callbacks make the array hold bare pointers and retain nothing. The two Stock objects on
  // the stack must therefore outlive each use of the array.
  CFMutableArrayRef fetched = CFArrayCreateMutable(nullptr, 0, nullptr);
  CFArrayAppendValue(fetched, &first);
  CFArrayAppendValue(fetched, &second);
  // The dialog shows an earlier printer's list when the fetch ends.
  auto* earlier = new StockLibraryList(true);
  // Both globals point to the same list, which stands for a dialog showing the printer's list.
  // That is why the current list is expected to follow the rebuild further down.
  gPrinterStockLibraryList = earlier;
  currentStockLibraryList = earlier;

  struct Case {
    SInt32 status;
    CFMutableArrayRef list;
  };
  // Three cases have a list but a status other than done, and the fourth is done but has no list.
  // Each must leave the earlier list in place, so a rebuild needs both conditions.
  for (Case c : {Case{kPrinterStockFetchInProgress, fetched}, Case{kPrinterStockFetchFailed, fetched},
                 Case{kPrinterStockFetchNotStarted, fetched}, Case{kPrinterStockFetchDone, nullptr}}) {
    gPrinterStockBiDiStatus = c.status;
    gPrinterStockListParams.stockList = c.list;
    EXPECT_EQ(plainEvent('VPDE', 'VbdC'), noErr);
    EXPECT_EQ(gPrinterStockLibraryList, earlier) << "status " << c.status;
  }

  gPrinterStockBiDiStatus = kPrinterStockFetchDone;
  gPrinterStockListParams.stockList = fetched;
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), noErr);
  ASSERT_NE(gPrinterStockLibraryList, nullptr);
  EXPECT_NE(gPrinterStockLibraryList, earlier);
  EXPECT_EQ(currentStockLibraryList, gPrinterStockLibraryList);
  EXPECT_TRUE(gPrinterStockLibraryList->inMemoryOnly());
  EXPECT_EQ(entryNames(gPrinterStockLibraryList), (std::vector<std::string>{"Tray 1", "Tray 2"}));
  // The lower-case name must still find "Tray 2" of weight 120, so the match does not depend on
  // letter case.
  Stock query = trayStock(CFSTR("tray 2"), 120);
  EXPECT_NE(gPrinterStockLibraryList->findMatch(query), nullptr);

  // With the user's list on show, a second fetch leaves the dialog on it.
  StockLibraryList mine(true);
  // The current list now differs from the printer's list, so the rebuild must replace the latter
  // and leave this pointer alone.
  currentStockLibraryList = &mine;
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), noErr);
  EXPECT_EQ(currentStockLibraryList, &mine);
  // Still two entries after the second fetch: the list is built anew, not appended to.
  EXPECT_EQ(entryNames(gPrinterStockLibraryList).size(), 2u);

  // The last rebuilt list is deleted here, and the globals are reset because they outlive the
  // test. Otherwise they would point to the deleted list, to the local one and to the released
  // array.
  delete gPrinterStockLibraryList;
  gPrinterStockLibraryList = nullptr;
  currentStockLibraryList = nullptr;
  gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
  gPrinterStockListParams.stockList = nullptr;
  CFRelease(fetched);
}

TEST_F(ShellTest, EachArrowButtonShowsOnlyWithItsImage) {
  openPane();
  // The tests' bundle carries the previous button's arrow and not the next one's.
  CGImageRef up = ImageImportManager::imageForFilename(CFSTR("ButtonGraphic_MacUp.png"));
  // These two checks establish the premise, one image present and the other missing, without which
  // the visibility checks below would prove nothing.
  ASSERT_NE(up, nullptr);
  ASSERT_EQ(ImageImportManager::imageForFilename(CFSTR("ButtonGraphic_MacDown.png")), nullptr);
  ControlRef previous = control('Vshl', 1966), next = control('Vshl', 1967);
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(IsControlVisible(previous));
  ControlButtonContentInfo content{};
  ASSERT_EQ(GetBevelButtonContentInfo(previous, &content), noErr);
  EXPECT_EQ(content.contentType, kControlContentCGImageRef);
  // Compares the references themselves, so the button must carry the very image the manager hands
  // out, not an equal copy.
  EXPECT_EQ(content.u.imageRef, up);
  EXPECT_FALSE(IsControlVisible(next));
}

}  // namespace
