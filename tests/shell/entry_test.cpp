// The shell's entry points driven as the print dialog drives them, with the
// six recording panels of the shell tests' bundle.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/system/Provider.h"
#include "platform/ui/AppleHelp.h"
#include "shell/PDEShell.h"
#include "services/TicketAccess.h"
#include "shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using shelltest::ShellTest;
using Log = std::vector<std::string>;

PMTicketRef settingsOf(PMPrintSession session) {
  PMTicketRef ticket = nullptr;
  GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  return ticket;
}

Log syncEntries(const Log& log) {
  Log out;
  for (const std::string& entry : log)
    if (entry.find(":Sync") != std::string::npos) out.push_back(entry);
  return out;
}

// ---- Prologue ---------------------------------------------------------------------

TEST_F(ShellTest, PrologueReportsThePaneAndLoadsThePanelsInTabOrder) {
  OSType creator = 0;
  CFStringRef kind = nullptr;
  UInt32 maxH = 0, maxV = 0;
  ASSERT_EQ(Prologue(&context_, &creator, &kind, &title_, &maxH, &maxV), noErr);
  EXPECT_EQ(creator, static_cast<OSType>('pde '));
  EXPECT_TRUE(CFEqual(kind, CFSTR("com.orvel.print.pde.orvelfeatureskind")));
  ASSERT_NE(title_, nullptr);
  EXPECT_TRUE(CFEqual(title_, CFSTR("Orvel Features")));  // localized from "PDE Shell"
  EXPECT_EQ(maxH, 540u);
  EXPECT_EQ(maxV, 491u);
  EXPECT_EQ(gContext, shell());
  EXPECT_EQ(GetPDEBundle(), shelltest::testBundle());
  ASSERT_EQ(shell()->panelCount, 6);
  for (SInt16 i = 0; i < 6; ++i) {
    EXPECT_EQ(shell()->panels[i].tabIndex, i + 1);
    CFStringRef expected = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Panel %d"), i + 1);
    EXPECT_TRUE(CFEqual(shell()->panels[i].title, expected));
    CFRelease(expected);
  }
  EXPECT_EQ(takeLog(), (Log{"1:Get", "1:Prologue", "2:Get", "2:Prologue", "3:Get", "3:Prologue", "4:Get",
                            "4:Prologue", "5:Get", "5:Prologue", "6:Get", "6:Prologue"}));
}

// ---- Initialize refuses other printers --------------------------------------------

struct RefusalCase {
  const char* name;
  const char* manufacturerLine;  // NULL: no PPD at all; "": no manufacturer line
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ShellTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, SetsNothingUpAndAnswers9530) {
  const RefusalCase& c = GetParam();
  std::string ppd = (dir_ / "printer.ppd").string();
  if (c.manufacturerLine) shelltest::writePPDWithManufacturer(ppd, c.manufacturerLine);
  makeSession(c.manufacturerLine ? ppd.c_str() : nullptr);
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  takeLog();
  EXPECT_EQ(initialize(), -9530);
  EXPECT_EQ(shell()->embedderPane, nullptr);
  EXPECT_EQ(shell()->windowHandler, nullptr);
  EXPECT_EQ(shell()->shellHandlerUPP, nullptr);
  EXPECT_EQ(shell()->panels[0].pane, nullptr);
  EXPECT_TRUE(takeLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Printers, Refusal,
                         ::testing::Values(RefusalCase{"NoPPD", nullptr},
                                           RefusalCase{"OtherMaker", "*Manufacturer: \"Acme\""},
                                           RefusalCase{"LowerCase", "*Manufacturer: \"orvel\""},
                                           RefusalCase{"FollowedByMore", "*Manufacturer: \"Orvel Inc\""},
                                           RefusalCase{"NoManufacturer", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, InitializeAcceptsTheMakersPrinterAndMakesHiddenInactivePanes) {
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  takeLog();
  ASSERT_EQ(initialize(), noErr);
  EXPECT_EQ(GetCurrentPrintSession(), session_);
  EXPECT_EQ(shell()->embedderPane, pane_);
  EXPECT_EQ(shell()->defaultButton, print_);
  EXPECT_EQ(shell()->cancelButton, cancel_);
  EXPECT_NE(shell()->windowHandler, nullptr);
  for (SInt32 n = 1; n <= 6; ++n) {
    ControlRef pane = control('VSgb', n);
    ASSERT_NE(pane, nullptr) << n;
    EXPECT_EQ(shell()->panels[n - 1].pane, pane);
    EXPECT_FALSE(IsControlVisible(pane)) << n;
    EXPECT_FALSE(IsControlActive(pane)) << n;
    // The Sync at the end of Initialize already sees the pane off screen.
    ASSERT_NE(state_->panels[n], nullptr);
    EXPECT_FALSE(state_->panels[n]->paneActiveAtSync) << n;
    EXPECT_FALSE(state_->panels[n]->paneVisibleAtSync) << n;
  }
  EXPECT_EQ(takeLog(), (Log{"1:Initialize", "2:Initialize", "3:Initialize", "4:Initialize", "5:Initialize",
                            "6:Initialize", "1:Sync1", "2:Sync1", "3:Sync1", "4:Sync1", "5:Sync1", "6:Sync1"}));
  // The help book of the bundle is registered.
  EXPECT_FALSE(ui::help::bookFolder("Orvel Features Help").empty());
}

TEST_F(ShellTest, MissingContextOrSessionAnswersTheEntryPointsStatus) {
  PMPDEFlags flags = 0;
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(1), summaries = reinterpret_cast<CFArrayRef>(1);
  EXPECT_EQ(Initialize(nullptr, &flags, nullptr, nullptr, nullptr), -9530);
  EXPECT_EQ(Sync(nullptr, nullptr, true), -30879);
  EXPECT_EQ(GetSummaryText(nullptr, &titles, &summaries), -9530);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(summaries, nullptr);
  EXPECT_EQ(Open(nullptr), -9530);
  EXPECT_EQ(Close(nullptr), -9530);
  EXPECT_EQ(Terminate(nullptr, noErr), -9530);
  ASSERT_EQ(prologue(), noErr);
  EXPECT_EQ(Initialize(context_, &flags, nullptr, nullptr, nullptr), -9530);
  EXPECT_EQ(Sync(context_, nullptr, false), -30879);
}

// ---- The shell's nib as a bundle may ship it -------------------------------------------

struct NibCase {
  const char* name;
  const char* nib;            // the text of PDE_Shell.nib; NULL: the bundle has none
  OSStatus initialize;        // what Initialize answers
  const char* message;        // the shell's line on standard error, when it fails
};
void PrintTo(const NibCase& c, std::ostream* os) { *os << c.name; }

class ShellNibs : public ShellTest, public ::testing::WithParamInterface<NibCase> {
 protected:
  void TearDown() override {
    ShellTest::TearDown();  // the context refers to the bundle until Terminate
    if (bundle_) CFRelease(bundle_);
  }
  // A bundle of its own identifier holding only the nib of the case.
  CFBundleRef makeBundle(const char* nib) {
    fs::path root = dir_ / "Nibs.plugin";
    fs::create_directories(root / "Contents/Resources/English.lproj");
    std::ofstream(root / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.orvel.test.nibs</string>"
           "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>\n";
    if (nib) std::ofstream(root / "Contents/Resources/English.lproj/PDE_Shell.nib") << nib;
    std::string path = root.string();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    bundle_ = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return bundle_;
  }
  CFBundleRef bundle_ = nullptr;
};

TEST_P(ShellNibs, InitializeAndOpenKeepToWhatTheNibHolds) {
  const NibCase& c = GetParam();
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_NE(makeBundle(c.nib), nullptr);
  shell()->bundle = bundle_;
  takeLog();
  ::testing::internal::CaptureStderr();
  OSStatus status = initialize();
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, c.initialize);
  if (c.message) {
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // No panel was set up.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(control('VSgb', 1), nullptr);
    return;
  }
  // A nib without the shell view: the panes are made, but Open finds no
  // popup, buttons or panel area and shows no panel.
  ASSERT_NE(control('VSgb', 1), nullptr);
  ASSERT_EQ(Open(context_), noErr);
  EXPECT_EQ(shell()->shellView, nullptr);
  EXPECT_EQ(shell()->panelPopup, nullptr);
  EXPECT_EQ(shell()->panelArea, nullptr);
  EXPECT_EQ(shell()->shellViewHandler, nullptr);
  EXPECT_TRUE(shell()->viewUnpacked);
  EXPECT_EQ(gCurrentPanel, 0);
  EXPECT_EQ(lastTabIndex, 0);
  for (SInt32 n = 1; n <= 6; ++n) EXPECT_FALSE(IsControlVisible(control('VSgb', n))) << n;
  for (const std::string& entry : takeLog()) EXPECT_EQ(entry.find(":Open"), std::string::npos) << entry;
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, ShellNibs,
    ::testing::Values(
        NibCase{"NoNib", nullptr, -9530, "Initialize()::CreateNibReferenceWithCFBundle() failed.\n"},
        NibCase{"NoWindow",
                "<nib><window name=\"Other\" bounds=\"0 0 491 540\"/></nib>", -9530,
                "Initialize()::CreateWindowFromNib() failed.\n"},
        NibCase{"NoShellView",
                "<nib><window name=\"Window\" bounds=\"0 0 491 540\">"
                "<control kind=\"userpane\" signature=\"Vshl\" id=\"17\" bounds=\"48 14 479 526\"/></window></nib>",
                noErr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Before 10.5 the handler sits on the dialog's buttons ------------------------------

// Runs steps in a child process of its own on 10.4.11: the version gates are
// read once per process. The sample printer's session and the dialog are
// made first; steps report through check(code, ok), and the child's exit
// code names the first check that failed (0: none).
class BeforeLeopard : public ShellTest {
 protected:
  template <typename Steps>
  void expectPassing(Steps steps) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          PlatformSetSystemVersion(10, 4, 11);
          int failed = 0;
          auto check = [&failed](int code, bool ok) {
            if (!ok && !failed) failed = code;
          };
          makeSession();
          makeDialog();
          steps(check);
          fs::remove_all(dir_);
          ::_exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
  }
};

TEST_F(BeforeLeopard, TheButtonsCarryTheHandlerAndOneCommandMovesOnePanel) {
  expectPassing([this](auto check) {
    check(1, prologue() == noErr && initialize() == noErr);
    check(2, shell()->windowHandler != nullptr && shell()->cancelHandler != nullptr);
    check(3, Open(context_) == noErr && lastTabIndex == 1);
    check(4, command('VFup') == eventNotHandledErr && lastTabIndex == 2);
    check(5, command('VFdn') == eventNotHandledErr && lastTabIndex == 1);
    check(6, hit(print_) == eventNotHandledErr && hit(cancel_) == eventNotHandledErr && lastTabIndex == 1);
    check(7, Close(context_) == noErr && terminate() == noErr);
    // Nothing reaches the freed context through the buttons or the window.
    check(8, commandTo(GetControlEventTarget(print_), 'VFup') == eventNotHandledErr &&
                 commandTo(GetControlEventTarget(cancel_), 'VFup') == eventNotHandledErr &&
                 command('VFup') == eventNotHandledErr && lastTabIndex == 1);
  });
}

// Open again without a Close: the earlier window handler is replaced, so one
// command moves one panel and nothing reaches the context after Terminate
// (the sanitizer build reports any read of it).
TEST_F(BeforeLeopard, ARepeatedOpenKeepsOneHandlerThatGoesWithThePane) {
  expectPassing([this](auto check) {
    check(1, prologue() == noErr && initialize() == noErr);
    check(2, Open(context_) == noErr && Open(context_) == noErr && lastTabIndex == 1);
    check(3, command('VFup') == eventNotHandledErr && lastTabIndex == 2);
    check(4, command('VFdn') == eventNotHandledErr && lastTabIndex == 1);
    check(5, terminate() == noErr);
    check(6, command('VFup') == eventNotHandledErr && plainEvent('VPDE', 'VbdC') == eventNotHandledErr &&
                 lastTabIndex == 1);
  });
}

TEST_F(ShellTest, ARepeatedOpenKeepsOneHandlerThatGoesWithThePane) {
  openPane();
  ASSERT_EQ(Open(context_), noErr);
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), noErr);
  EXPECT_EQ(terminate(), noErr);
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), eventNotHandledErr);
}

// ---- Sync -----------------------------------------------------------------------------

struct OrderCase {
  SInt32 current;
  bool direction;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << "panel " << c.current << " dir " << c.direction; }

class SyncOrder : public ShellTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SyncOrder, CallsThePanelOnScreenLast) {
  const OrderCase& c = GetParam();
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_EQ(initialize(), noErr);
  lastTabIndex = c.current;
  state_->writeSharedKey = true;
  takeLog();
  EXPECT_EQ(Sync(context_, session_, c.direction), noErr);  // the panels' own statuses are ignored
  Log expected;
  const char* call = c.direction ? "Sync1" : "Sync0";
  for (SInt32 n = 1; n <= 6; ++n)
    if (n != c.current) expected.push_back(std::to_string(n) + ":" + call);
  expected.push_back(std::to_string(c.current) + ":" + call);
  EXPECT_EQ(takeLog(), expected);
  if (!c.direction) {
    SInt32 lastWriter = 0;
    ASSERT_EQ(PMTicketGetSInt32(settingsOf(session_), 0, 0, CFSTR("com.orvel.test.LastWriter"), &lastWriter), noErr);
    EXPECT_EQ(lastWriter, c.current);
  }
}

std::vector<OrderCase> orderCases() {
  std::vector<OrderCase> cases;
  for (SInt32 n = 1; n <= 6; ++n)
    for (bool direction : {false, true}) cases.push_back({n, direction});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, SyncOrder, ::testing::ValuesIn(orderCases()), [](const auto& info) {
  return "Panel" + std::to_string(info.param.current) + (info.param.direction ? "FromTicket" : "ToTicket");
});

TEST_F(ShellTest, SyncWithNoPanelOnScreenCallsThemInTabOrder) {
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_EQ(initialize(), noErr);
  lastTabIndex = 9;
  takeLog();
  ASSERT_EQ(Sync(context_, session_, false), noErr);
  EXPECT_EQ(takeLog(), (Log{"1:Sync0", "2:Sync0", "3:Sync0", "4:Sync0", "5:Sync0", "6:Sync0"}));
}

TEST_F(ShellTest, SyncFromTheTicketWritesNothingAndTowardsItStamps) {
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_EQ(initialize(), noErr);
  PMTicketRef ticket = settingsOf(session_);
  CFIndex before = -1, after = -1;
  ASSERT_EQ(PMTicketGetItemCount(ticket, &before), noErr);
  ASSERT_EQ(Sync(context_, session_, true), noErr);
  ASSERT_EQ(PMTicketGetItemCount(ticket, &after), noErr);
  EXPECT_EQ(after, before);
  ASSERT_EQ(Sync(context_, session_, false), noErr);
  CFStringRef family = nullptr;
  ASSERT_EQ(PMTicketGetCFString(ticket, 0, 0, CFSTR("com.orvel.print.ControllerInformation.ControllerFamily"),
                                &family),
            noErr);
  EXPECT_TRUE(CFEqual(family, CFSTR("Cadrel")));
}

TEST_F(ShellTest, SyncWithoutASettingsTicketStampsNothingAndSaysSo) {
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_EQ(initialize(), noErr);
  PMTicketRef ticket = settingsOf(session_);
  PMTicketRetain(ticket);
  PMSessionSetDataInSession(session_, kPDE_PMPrintSettingsRef, nullptr);
  // Nothing of the pane reaches the job: no success is reported.
  EXPECT_EQ(Sync(context_, session_, false), kPMInvalidTicket);
  EXPECT_EQ(PDESync(nullptr, false), kPMInvalidTicket);
  EXPECT_EQ(Sync(context_, session_, true), noErr);  // reading needs no ticket of the shell's
  CFStringRef family = nullptr;
  EXPECT_NE(PMTicketGetCFString(ticket, 0, 0, CFSTR("com.orvel.print.ControllerInformation.ControllerFamily"),
                                &family),
            noErr);
  PMTicketRelease(ticket);
}

TEST_F(ShellTest, PDESyncRunsTheRunningPanesSync) {
  makeSession();
  makeDialog();
  ASSERT_EQ(prologue(), noErr);
  ASSERT_EQ(initialize(), noErr);
  takeLog();
  EXPECT_EQ(PDESync(nullptr, true), noErr);  // the session argument is not used
  EXPECT_EQ(syncEntries(takeLog()).size(), 6u);
}

// ---- GetSummaryText -------------------------------------------------------------------

TEST_F(ShellTest, GetSummaryTextLeavesBothArraysNull) {
  openPane();
  CFArrayRef titles = reinterpret_cast<CFArrayRef>(8), summaries = reinterpret_cast<CFArrayRef>(8);
  takeLog();
  EXPECT_EQ(GetSummaryText(context_, &titles, &summaries), noErr);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(summaries, nullptr);
  EXPECT_EQ(takeLog(), (Log{"1:GetSummaryText", "2:GetSummaryText", "3:GetSummaryText", "4:GetSummaryText",
                            "5:GetSummaryText", "6:GetSummaryText"}));
}

// ---- Open, Close, Terminate -----------------------------------------------------------

TEST_F(ShellTest, FirstOpenBuildsTheShellAndShowsTheFirstPanel) {
  openPane();
  ASSERT_NE(shell()->shellView, nullptr);
  EXPECT_EQ(shell()->shellView, control('Vshl', 10));
  EXPECT_TRUE(shell()->opened);
  EXPECT_TRUE(shell()->viewUnpacked);
  EXPECT_NE(shell()->artworkCache, nullptr);
  EXPECT_EQ(shell()->panelArea, control('Vshl', 17));
  EXPECT_EQ(shell()->panelFrame, control('Vshl', 15));
  // The shell view is centred in the embedder pane and shown.
  Rect pane, view;
  GetControlBounds(pane_, &pane);
  GetControlBounds(shell()->shellView, &view);
  EXPECT_EQ(view.left - pane.left, (pane.right - pane.left) / 2 - (view.right - view.left) / 2);
  EXPECT_EQ(view.top - pane.top, (pane.bottom - pane.top) / 2 - (view.bottom - view.top) / 2);
  EXPECT_TRUE(IsControlVisible(shell()->shellView));
  // The popup lists the panels and shows the first.
  ControlRef popup = control('Vshl', 16);
  ASSERT_EQ(shell()->panelPopup, popup);
  MenuRef menu = nullptr;
  GetControlData(popup, 0, kControlPopupButtonMenuHandleTag, sizeof menu, &menu, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(CountMenuItems(menu), 6);
  CFStringRef text = nullptr;
  CopyMenuItemTextAsCFString(menu, 5, &text);
  EXPECT_TRUE(text && CFEqual(text, CFSTR("Panel 5")));
  if (text) CFRelease(text);
  EXPECT_EQ(GetControl32BitMaximum(popup), 6);
  EXPECT_EQ(GetControl32BitValue(popup), 1);
  EXPECT_EQ(gCurrentPanel, 1);
  EXPECT_EQ(lastTabIndex, 1);
  // Every pane sits centred in the panel area; only the first is on screen.
  Rect area;
  GetControlBounds(shell()->panelArea, &area);
  for (SInt32 n = 1; n <= 6; ++n) {
    ControlRef paneN = control('VSgb', n);
    Rect bounds;
    GetControlBounds(paneN, &bounds);
    EXPECT_EQ(bounds.left - area.left, (area.right - area.left) / 2 - (bounds.right - bounds.left) / 2) << n;
    EXPECT_EQ(IsControlVisible(paneN), n == 1) << n;
    EXPECT_EQ(IsControlActive(paneN), n == 1) << n;
    EXPECT_EQ(IsControlEnabled(paneN), n == 1) << n;
  }
}

TEST_F(ShellTest, LaterOpensReopenThePanelsWithoutRebuildingTheShell) {
  openPane();
  ImageImportManager* cache = shell()->artworkCache;
  EventHandlerRef viewHandler = shell()->shellViewHandler;
  ControlRef view = shell()->shellView;
  ASSERT_EQ(Close(context_), noErr);
  SetControl32BitValue(shell()->panelPopup, 3);
  ASSERT_EQ(hit(shell()->panelPopup), noErr);
  takeLog();
  ASSERT_EQ(Open(context_), noErr);
  Log log = takeLog();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(Log(log.begin(), log.begin() + 6), (Log{"1:Open", "2:Open", "3:Open", "4:Open", "5:Open", "6:Open"}));
  EXPECT_EQ(shell()->artworkCache, cache);
  EXPECT_EQ(shell()->shellViewHandler, viewHandler);
  EXPECT_EQ(shell()->shellView, view);
  EXPECT_EQ(GetControl32BitValue(shell()->panelPopup), 3);
  EXPECT_TRUE(IsControlVisible(control('VSgb', 3)));
}

TEST_F(ShellTest, CloseRemovesOpensHandlerAndTerminateTheRestOnce) {
  openPane();
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), noErr);  // Open's handler answers the fetch event
  takeLog();
  ASSERT_EQ(Close(context_), noErr);
  EXPECT_EQ(takeLog(), (Log{"1:Close", "2:Close", "3:Close", "4:Close", "5:Close", "6:Close"}));
  EXPECT_EQ(shell()->openHandler, nullptr);
  EXPECT_EQ(shell()->openHandlerUPP, nullptr);
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), eventNotHandledErr);
  // Terminate removes what is left; a second removal of Open's handler
  // would answer an error.
  ControlRef next = control('Vshl', 1967);
  EXPECT_EQ(terminate(), noErr);
  EXPECT_EQ(gContext, nullptr);
  EXPECT_EQ(GetCurrentPrintSession(), nullptr);
  EXPECT_EQ(takeLog(), (Log{"1:Terminate", "2:Terminate", "3:Terminate", "4:Terminate", "5:Terminate",
                            "6:Terminate"}));
  // Nothing still reaches the freed context: not the window's handler, nor
  // the shell view's.
  SInt32 shown = lastTabIndex;
  EXPECT_EQ(command('VFup'), eventNotHandledErr);
  EXPECT_EQ(hit(next), eventNotHandledErr);
  EXPECT_EQ(lastTabIndex, shown);
  EXPECT_TRUE(takeLog().empty());
}

TEST_F(ShellTest, TerminateWithoutCloseRemovesOpensHandler) {
  openPane();
  EXPECT_EQ(terminate(), noErr);
  EXPECT_EQ(plainEvent('VPDE', 'VbdC'), eventNotHandledErr);
}

TEST_F(ShellTest, HelpCommandOpensTheHelpBooksStartPage) {
  openPane();
  ui::help::clearRequests();
  EXPECT_EQ(command('help'), noErr);
  std::vector<ui::help::Request> requests = ui::help::requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].book, "Orvel Features Help");
  EXPECT_TRUE(requests[0].page.empty());
  EXPECT_TRUE(requests[0].found);
}

TEST_F(ShellTest, OkAndOtherCommandsPassToThePrintDialog) {
  openPane();
  EXPECT_EQ(command(kHICommandOK), eventNotHandledErr);
  EXPECT_EQ(command('Zzzz'), eventNotHandledErr);
  EXPECT_EQ(lastTabIndex, 1);
}

// ---- The shell's ticket stamp ---------------------------------------------------------

class FakeFacts : public platform_system::FactsProvider {
 public:
  std::optional<std::string> user, computer, primary;
  std::optional<std::vector<std::string>> addresses;
  std::optional<platform_system::ConsoleUser> consoleUser() override {
    if (!user) return std::nullopt;
    platform_system::ConsoleUser u;
    u.name = *user;
    return u;
  }
  std::optional<std::string> computerName() override { return computer; }
  std::optional<std::string> primaryInterface() override { return primary; }
  std::optional<std::vector<std::string>> ipv4Addresses(const std::string& name) override {
    if (!primary || name != *primary) return std::nullopt;
    return addresses;
  }
};

struct StampCase {
  const char* name;
  std::optional<std::string> user, computer, primary;
  std::optional<std::vector<std::string>> addresses;
  const char* expectUser;  // NULL: the key is absent
  const char* expectComputer;
  const char* expectAddress;
};
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class Stamp : public ::testing::TestWithParam<StampCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, CFSTR("test"), &ticket_), noErr);
    // Values of an earlier job, which must not survive.
    PMTicketSetCFString(ticket_, CFSTR("V"), CFSTR("com.orvel.print.ClientInformation.UserName"), CFSTR("old"), false);
    PMTicketSetCFString(ticket_, CFSTR("V"), CFSTR("com.orvel.print.ClientInformation.ComputerName"), CFSTR("old"),
                        false);
    PMTicketSetCFString(ticket_, CFSTR("V"), CFSTR("com.orvel.print.ClientInformation.IPAddress"), CFSTR("0.0.0.0"),
                        false);
    PMTicketSetBoolean(ticket_, CFSTR("V"), CFSTR("com.orvel.print.RotateBooklet180Degrees"), true, false);
  }
  void TearDown() override {
    platform_system::setFactsProvider(nullptr);
    PMTicketRelease(ticket_);
  }
  void expectString(const char* key, const char* value) {
    CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFStringRef got = nullptr;
    OSStatus status = PMTicketGetCFString(ticket_, 0, 0, keyString, &got);
    if (!value) {
      EXPECT_EQ(status, kPMKeyNotFound) << key;
    } else {
      ASSERT_EQ(status, noErr) << key;
      CFStringRef want = CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8);
      EXPECT_TRUE(CFEqual(got, want)) << key;
      CFRelease(want);
      CFStringRef client = nullptr;
      Boolean locked = true;
      PMTicketGetClientID(ticket_, keyString, &client);
      PMTicketGetLockedState(ticket_, keyString, &locked);
      EXPECT_TRUE(client && CFEqual(client, CFSTR("V"))) << key;
      EXPECT_FALSE(locked) << key;
    }
    CFRelease(keyString);
  }
  PMTicketRef ticket_ = nullptr;
};

TEST_P(Stamp, WritesTheShellKeysAndRemovesWhatIsNotKnown) {
  const StampCase& c = GetParam();
  auto facts = std::make_shared<FakeFacts>();
  facts->user = c.user;
  facts->computer = c.computer;
  facts->primary = c.primary;
  facts->addresses = c.addresses;
  platform_system::setFactsProvider(facts);
  StampShellTicket(ticket_);

  CFDictionaryRef options = nullptr;
  ASSERT_EQ(PMTicketGetCFDictionary(ticket_, 0, 0, CFSTR("com.orvel.print.JOTICOptions"), &options), noErr);
  EXPECT_EQ(CFDictionaryGetCount(options), 1);
  EXPECT_EQ(CFDictionaryGetValue(options, CFSTR("JOTICOptionAll")), kCFBooleanTrue);
  Boolean rotate = false;
  EXPECT_EQ(PMTicketGetBoolean(ticket_, 0, 0, CFSTR("com.orvel.print.RotateBooklet180Degrees"), &rotate),
            kPMKeyNotFound);
  expectString("com.orvel.print.ControllerInformation.ControllerFamily", "Cadrel");
  expectString("com.orvel.print.ControllerInformation.ControllerVersion", "6.0");
  expectString("com.orvel.print.ClientInformation.UserName", c.expectUser);
  expectString("com.orvel.print.ClientInformation.ComputerName", c.expectComputer);
  expectString("com.orvel.print.ClientInformation.IPAddress", c.expectAddress);
}

const std::vector<std::string> kTwoAddresses{"192.168.1.20", "10.0.0.7"};

INSTANTIATE_TEST_SUITE_P(
    Facts, Stamp,
    ::testing::Values(
        StampCase{"AllPresent", "alice", "Studio Caf\xC3\xA9", "eth0", kTwoAddresses, "alice",
                  "Studio Caf\xC3\xA9", "192.168.1.20"},
        StampCase{"ComputerNameAboveFE", "alice", "\xE6\x9D\xB1\xE4\xBA\xAC Mac", "eth0", kTwoAddresses, "alice",
                  nullptr, "192.168.1.20"},
        StampCase{"ComputerNameWithControlCharacter", "alice", "Tab\tName", "eth0", kTwoAddresses, "alice",
                  nullptr, "192.168.1.20"},
        StampCase{"ComputerNameAtFE", "bob", "Last \xC3\xBE", "eth0", kTwoAddresses, "bob", "Last \xC3\xBE",
                  "192.168.1.20"},
        StampCase{"ComputerNameAtFF", "bob", "Last \xC3\xBF", "eth0", kTwoAddresses, "bob", nullptr,
                  "192.168.1.20"},
        StampCase{"NoPrimaryInterface", "alice", "Studio", std::nullopt, std::nullopt, "alice", "Studio", nullptr},
        StampCase{"EmptyAddresses", "alice", "Studio", "eth0", std::vector<std::string>{}, "alice", "Studio",
                  nullptr},
        StampCase{"InterfaceGone", "alice", "Studio", "eth0", std::nullopt, "alice", "Studio", nullptr},
        StampCase{"NothingKnown", std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Where the printer's paper list is fetched from -----------------------------------

struct FetchCase {
  const char* name;
  const char* uri;  // NULL: the printer has none
  bool multiprocessing;
  const char* host;  // NULL: no fetch
  SInt32 port;
};
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchTarget : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchTarget, HostAndPortWithoutCredentials) {
  const FetchCase& c = GetParam();
  CFStringRef uri = c.uri ? CFStringCreateWithCString(nullptr, c.uri, kCFStringEncodingUTF8) : nullptr;
  PaperListFetchTarget target{CFSTR("stale"), 99};
  Boolean fetch = GetPaperListFetchTarget(uri, c.multiprocessing, &target);
  if (uri) CFRelease(uri);
  if (!c.host) {
    EXPECT_FALSE(fetch);
    EXPECT_EQ(target.host, nullptr);
    return;
  }
  ASSERT_TRUE(fetch);
  ASSERT_NE(target.host, nullptr);
  CFStringRef want = CFStringCreateWithCString(nullptr, c.host, kCFStringEncodingUTF8);
  EXPECT_TRUE(CFEqual(target.host, want));
  CFRelease(want);
  EXPECT_EQ(target.port, c.port);
  EXPECT_EQ(CFStringFind(target.host, CFSTR("secret"), 0).location, kCFNotFound);
  CFRelease(target.host);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceURIs, FetchTarget,
    ::testing::Values(FetchCase{"NoURI", nullptr, true, nullptr, 0},
                      FetchCase{"PapLowerCase", "pap://zone/printer", true, nullptr, 0},
                      FetchCase{"PapMixedCase", "PaP://zone/printer", true, nullptr, 0},
                      FetchCase{"PapUpperCase", "PAP://zone/printer", true, nullptr, 0},
                      FetchCase{"SocketWithHost", "socket://printer.example", true, "printer.example", 0},
                      // The raw printing port is never lent: no port, so libcups' IPP port of the host.
                      FetchCase{"SocketWithPort", "socket://10.1.2.3:9100", true, "10.1.2.3", 0},
                      FetchCase{"LpdWithPort", "lpd://printer:515/queue", true, "printer", 0},
                      FetchCase{"HttpWithPort", "http://printer:8080/ipp", true, "printer", 8080},
                      FetchCase{"HttpsUpperCaseWithPort", "HTTPS://printer:8443/ipp", true, "printer", 8443},
                      FetchCase{"IppsWithPort", "ipps://printer:10631/ipp", true, "printer", 10631},
                      FetchCase{"IppWithPort", "ipp://printer:631/ipp/print", true, "printer", 631},
                      FetchCase{"IppWithoutPort", "ipp://printer/ipp/print", true, "printer", 0},
                      FetchCase{"IppWithOtherPort", "ipp://printer:8631/ipp/print", true, "printer", 8631},
                      FetchCase{"IppWithCredentials", "ipp://user:secret@printer:8631/ipp", true, "printer", 8631},
                      FetchCase{"LpdWithUserOnly", "lpd://secret@127.0.0.1/orvel", true, "127.0.0.1", 0},
                      FetchCase{"IPv6WithPort", "ipp://[fe80::1]:8631/ipp", true, "fe80::1", 8631},
                      FetchCase{"NoDoubleSlash", "lpd:printer/queue", true, nullptr, 0},
                      FetchCase{"NoHost", "usb:/dev/usb/lp0", true, nullptr, 0},
                      FetchCase{"NoMultiprocessing", "ipp://printer/ipp", false, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
