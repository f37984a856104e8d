// Two print dialogs in one process, each with a pane of the shell for its
// own printer: the maker's printers with different finishers, and another
// maker's printer, in both orders. Each pane keeps its printer's PPD and
// installed options from its Initialize to its Terminate, whatever the other
// pane does meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "shell_fixture.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using shelltest::ShellTest;

// The fixture's printer of another maker, written into the test's folder.
const char kForeign[] = "foreign";

struct Printer {
  const char* ppd;       // a fixture of tests/fixtures/ppd, or kForeign
  const char* model;     // the PPD's model name; NULL for the refused printer
  bool custom, booklet;  // what its installed options offer
};

struct TwoPanesCase {
  const char* name;
  Printer first, second;
};
void PrintTo(const TwoPanesCase& c, std::ostream* os) { *os << c.name; }

const Printer kStandard{"Orvel-StdFinisher.ppd", "Orvel Production 280 Standard", false, false};
const Printer kKNQ{"Orvel-KNQ.ppd", "Orvel Production 280 KNQ", true, true};
const Printer kOther{kForeign, nullptr, false, false};

// The fixture's members that make one pane, so that a second can be made
// beside it.
struct Pane {
  PMPrintSession session = nullptr;
  WindowRef window = nullptr;
  ControlRef pane = nullptr, cancel = nullptr, print = nullptr;
  PMPDEContext context = nullptr;
};

class TwoPanes : public ShellTest, public ::testing::WithParamInterface<TwoPanesCase> {
 protected:
  void TearDown() override {
    // The fixture ends the pane it holds; the other one is ended here.
    if (other_.context) Terminate(other_.context, noErr);
    if (other_.window) DisposeWindow(other_.window);
    if (other_.session) PMRelease(other_.session);
    ShellTest::TearDown();
  }

  // Prologue and Initialize of a pane for the printer, in a dialog of its
  // own; answers Initialize's status. An accepted pane is opened.
  OSStatus startPane(const Printer& printer) {
    std::string ppd = std::string(ORVEL_SHARED_FIXTURES) + "/ppd/" + printer.ppd;
    if (printer.ppd == kForeign) {
      ppd = (dir_ / "foreign.ppd").string();
      shelltest::writePPDWithManufacturer(ppd, "*Manufacturer: \"Acme\"");
    }
    makeSession(ppd.c_str());
    makeDialog();
    EXPECT_EQ(prologue(), noErr);
    OSStatus status = initialize();
    if (status == noErr) {
      EXPECT_EQ(Open(context_), noErr);
    }
    return status;
  }
  // Moves the fixture's pane aside, so that the next startPane makes another.
  void stash() {
    other_ = Pane{session_, window_, pane_, cancel_, print_, context_};
    session_ = nullptr;
    window_ = nullptr;
    pane_ = cancel_ = print_ = nullptr;
    context_ = nullptr;
  }

  // The pane's printer as its panels see it while the print dialog calls it.
  void expectOwnPrinter(PMPDEContext context, PMPrintSession session, const Printer& printer) {
    ASSERT_EQ(Sync(context, session, true), noErr);
    EXPECT_EQ(GetCurrentPrintSession(), session);
    ppd_file_t* ppd = PPDGetCurrent();
    ASSERT_NE(ppd, nullptr);
    EXPECT_STREQ(ppd->modelname, printer.model);
    EXPECT_EQ(getInstalledFeature(CFSTR("Custom")), printer.custom) << printer.model;
    EXPECT_EQ(getInstalledFeature(CFSTR("WBL")), printer.booklet) << printer.model;
    EXPECT_TRUE(getInstalledFeature(CFSTR("Offset"))) << printer.model;
  }

  Pane other_;  // the first pane, once the second is made
};

TEST_P(TwoPanes, EachPaneSetsItselfUpForItsOwnPrinterOnly) {
  const TwoPanesCase& c = GetParam();
  const bool firstAccepted = c.first.model != nullptr, secondAccepted = c.second.model != nullptr;
  ASSERT_EQ(startPane(c.first), firstAccepted ? noErr : -9530);
  if (firstAccepted) {
    // The first pane shows its third panel while the second is made.
    ASSERT_EQ(command('VFup'), eventNotHandledErr);
    ASSERT_EQ(command('VFup'), eventNotHandledErr);
    ASSERT_EQ(lastTabIndex, 3);
  }
  stash();
  ASSERT_EQ(startPane(c.second), secondAccepted ? noErr : -9530);

  // Both panes live: each sees its own printer when it is called.
  if (firstAccepted) expectOwnPrinter(other_.context, other_.session, c.first);
  if (secondAccepted) expectOwnPrinter(context_, session_, c.second);
  if (firstAccepted) expectOwnPrinter(other_.context, other_.session, c.first);

  // Ending one pane leaves the other's PPD and options open.
  if (secondAccepted) {
    ASSERT_EQ(Close(context_), noErr);
  }
  ASSERT_EQ(terminate(), noErr);
  if (firstAccepted) {
    expectOwnPrinter(other_.context, other_.session, c.first);
    // Its handlers still act on its own context and panel: a command moves
    // it from its third panel to its fourth.
    ASSERT_EQ(commandTo(GetWindowEventTarget(other_.window), 'VFup'), eventNotHandledErr);
    EXPECT_EQ(lastTabIndex, 4);
    EXPECT_EQ(GetControl32BitValue(reinterpret_cast<PDEShellContext*>(other_.context)->panelPopup), 4);
  }
  ASSERT_EQ(Terminate(other_.context, noErr), noErr);
  other_.context = nullptr;
  EXPECT_EQ(GetCurrentPrintSession(), nullptr);
  EXPECT_FALSE(getInstalledFeature(CFSTR("Offset")));
}

INSTANTIATE_TEST_SUITE_P(Printers, TwoPanes,
                         ::testing::Values(TwoPanesCase{"MakersThenOthers", kKNQ, kOther},
                                           TwoPanesCase{"OthersThenMakers", kOther, kKNQ},
                                           TwoPanesCase{"StandardThenKNQ", kStandard, kKNQ},
                                           TwoPanesCase{"KNQThenStandard", kKNQ, kStandard}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
