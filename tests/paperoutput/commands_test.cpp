// The Paper/Output panel's event handler driven through the toolkit: items
// chosen from the finishing menu and the popups as a person chooses them,
// commands the menu does not hold sent to the pane, a dialog slot left
// empty (the command answers eventNotHandledErr and changes nothing), the
// background-form job type opening its dialog, the
// dialogs' results through stand-in run functions, booklet creation and the
// passes over the finishing menu before each event.
#include <cstring>
#include <string>
#include <vector>

#include "paperoutput/FinishingSummary.h"
#include "paperoutput/PaperOutputCommands.h"
#include "panels/BackgroundFormsOptions.h"
#include "paperoutput/PanelFixture.h"
#include "platform/robot.h"
#include "services/TicketAccess.h"

namespace {

using potest::PanelTest;
using potest::Snapshot;
namespace automation = ui::automation;

class Commands : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    openPanel();
    duplexFinisherPreviousValue = 0;
  }

  OSStatus chooseFinishing(UInt32 command) {
    MenuItemIndex item = finishingItem(command);
    EXPECT_NE(item, 0) << fourCC(command);
    return automation::choosePopupItem(context_->finishingMenuButton, item);
  }

  // Chooses the popup's item that carries the ticket value.
  OSStatus choose(ControlRef popup, SInt32 value) {
    MenuRef menu = popupMenu(popup);
    for (MenuItemIndex i = 1; menu && i <= CountMenuItems(menu); ++i) {
      URefCon refCon = 0;
      GetMenuItemRefCon(menu, i, &refCon);
      if (static_cast<SInt32>(refCon) == value) return automation::choosePopupItem(popup, i);
    }
    ADD_FAILURE() << "no item carries " << value;
    return paramErr;
  }

  PMTicketRef ticket() const {
    PMTicketRef t = nullptr;
    GetTicketFromSession(session_, kPDE_PMPrintSettingsRef, &t);
    return t;
  }
};

// ---- Commands without a dialog ---------------------------------------------------

TEST_F(Commands, PrinterDefaultAndNoneClearEveryFinishingValueAndSquareFoldAndTrim) {
  for (UInt32 command : {UInt32('Pdef'), UInt32('None')}) {
    context_->FinishingOptions = 4;
    context_->FinishingStaple1Value = 5;
    context_->FinishingStaple2Value = 10;
    context_->FinishingStapleCenterValue = 26;
    context_->FinishingHolePunchValue = 32;
    context_->FinishingZFoldValue = 38;
    context_->FinishingFoldValue = 41;
    context_->FinishingBindValue = 15;
    context_->squareFoldEnabled = context_->trimEnabled = true;
    ASSERT_EQ(chooseFinishing(command), noErr);
    EXPECT_EQ(context_->FinishingOptions, command == 'Pdef' ? 0 : 1) << fourCC(command);
    for (SInt32 value : {context_->FinishingStaple1Value, context_->FinishingStaple2Value,
                         context_->FinishingStapleCenterValue, context_->FinishingHolePunchValue,
                         context_->FinishingZFoldValue, context_->FinishingFoldValue, context_->FinishingBindValue})
      EXPECT_EQ(value, 0) << fourCC(command);
    EXPECT_FALSE(context_->squareFoldEnabled);
    EXPECT_FALSE(context_->trimEnabled);
    // The common end: marks, summary and the derived staple state (0 is
    // one of the staples' "none" codes).
    EXPECT_EQ(checkedCommands(), std::vector<std::string>{fourCC(command)});
    EXPECT_FALSE(context_->staplesNotOff);
  }
  EXPECT_EQ(viewText(context_->finishingSummaryView).rfind("None\n", 0), 0u) << viewText(context_->finishingSummaryView);
}

TEST_F(Commands, BookletMakerClearsTheValuesButKeepsSquareFoldAndTrim) {
  context_->FinishingStaple1Value = 5;
  context_->FinishingBindValue = 15;
  context_->squareFoldEnabled = true;
  context_->trimEnabled = true;
  ASSERT_EQ(chooseFinishing('FWBL'), noErr);
  EXPECT_EQ(context_->FinishingOptions, 3);
  EXPECT_EQ(context_->FinishingStaple1Value, 0);
  EXPECT_EQ(context_->FinishingBindValue, 0);
  EXPECT_TRUE(context_->squareFoldEnabled);
  EXPECT_TRUE(context_->trimEnabled);
  EXPECT_EQ(checkedCommands(), std::vector<std::string>{"FWBL"});
}

TEST_F(Commands, SlipSheetsToggleAndTurnPadsOff) {
  context_->padsEnabled = true;
  ASSERT_EQ(chooseFinishing('Spsh'), noErr);
  EXPECT_EQ(context_->FinishingSlipSheet, 2);
  EXPECT_FALSE(context_->padsEnabled);
  EXPECT_NE(viewText(context_->finishingSummaryView).find("Slip Sheets"), std::string::npos);
  ASSERT_EQ(chooseFinishing('Spsh'), noErr);
  EXPECT_EQ(context_->FinishingSlipSheet, 0);
}

// ---- Commands whose dialogs are not there -----------------------------------------
// Every dialog slot is emptied (the fixture puts the table back): a command
// whose dialog is missing answers eventNotHandledErr and changes nothing.

struct UnbuiltCase {
  const char* name;
  UInt32 command;
  bool inMenu;  // the sample printer's menu offers it
};

class UnbuiltDialogs : public Commands, public ::testing::WithParamInterface<UnbuiltCase> {};

TEST_P(UnbuiltDialogs, AnswerNotHandledAndChangeNothing) {
  gPaperOutputDialogs = PaperOutputDialogs{};
  context_->FinishingOptions = 9;
  context_->FinishingStaple2Value = 11;
  context_->FinishingCoilPunchValue = 255;
  context_->BookletLayout = 1;
  const Snapshot before(context_);
  if (GetParam().inMenu) {
    ASSERT_EQ(chooseFinishing(GetParam().command), noErr);
    EXPECT_TRUE(before.same(context_));
  }
  EXPECT_EQ(sendCommand(GetParam().command), eventNotHandledErr);
  EXPECT_TRUE(before.same(context_));
}

const UnbuiltCase kUnbuilt[] = {
    {"one_staple", 'Stp1', true}, {"pads", 'PADS', true},           {"multiple", 'FMul', false},
    {"fold", 'Fold', false},      {"booklet_creation", 'Bkcr', false}, {"coil_punch", 'Coil', false},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, UnbuiltDialogs, ::testing::ValuesIn(kUnbuilt),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, TheBackgroundFormJobTypeAndItsSetupButtonOpenTheSavedBackgroundFormDialog) {
  const robot::Target jobName{'VPDE', 1901}, ok{'VPDE', 1};
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("SaveAs", robot::Steps().type(jobName, "Monthly Form").click(ok));
  bot.queue("SaveAs", robot::Steps().expectText(jobName, "Monthly Form").choose(jobName, "Use Document Name").click(ok));
  // Choosing the job type opens the dialog at once, on the panel's record.
  ASSERT_EQ(choose(context_->jobTypePopup, 9), noErr);
  EXPECT_EQ(context_->JobType, 9);
  EXPECT_TRUE(IsControlEnabled(context_->jobTypeSetupButton));
  SInt32 useDocumentName = -1;
  CFStringRef name = nullptr;
  context_->backgroundForms->useDocumentName(&useDocumentName);
  context_->backgroundForms->newFormString(&name);
  EXPECT_EQ(useDocumentName, 0);
  EXPECT_EQ(potest::utf8(name), "Monthly Form");
  // The setup button opens it again.
  EXPECT_EQ(automation::click(context_->jobTypeSetupButton), noErr);
  context_->backgroundForms->useDocumentName(&useDocumentName);
  EXPECT_EQ(useDocumentName, 1);
  EXPECT_FALSE(bot.failed());
}

// ---- Dialogs answered by stand-ins ----------------------------------------------------

_PaperOutputContext* seenContext = nullptr;
int savedJobRuns = 0;

TEST_F(Commands, ChoosingAJobTypeWithASetupOpensItAtOnce) {
  savedJobRuns = 0;
  gPaperOutputDialogs.savedJob = [](void* panel) {
    seenContext = static_cast<_PaperOutputContext*>(panel);
    ++savedJobRuns;
    return OSStatus(noErr);
  };
  ASSERT_EQ(choose(context_->jobTypePopup, 3), noErr);
  EXPECT_EQ(savedJobRuns, 1);
  EXPECT_EQ(seenContext, context_);
  ASSERT_EQ(choose(context_->jobTypePopup, 1), noErr);
  EXPECT_EQ(context_->JobType, 1);
  EXPECT_FALSE(IsControlEnabled(context_->jobTypeSetupButton));
  EXPECT_EQ(savedJobRuns, 1);
}

TEST_F(Commands, AConfirmedStapleDialogIsMarkedSummarisedAndDrawn) {
  gPaperOutputDialogs.oneStaple = [](_PaperOutputContext* c) {
    c->FinishingOptions = 4;
    c->FinishingStaple1Value = 7;
    c->FinishingStaple2Value = 1;
    c->officeFourStapleValue = 1;
    return OSStatus(noErr);
  };
  ASSERT_EQ(chooseFinishing('Stp1'), noErr);
  EXPECT_EQ(checkedCommands(), std::vector<std::string>{"Stp1"});
  EXPECT_TRUE(context_->staplesNotOff);
  EXPECT_EQ(viewText(context_->finishingSummaryView).rfind("1 Staple\n", 0), 0u)
      << viewText(context_->finishingSummaryView);
}

TEST_F(Commands, FoldAndOffsetDialogsSettleTheOffsetAndTheFold) {
  gPaperOutputDialogs.advancedFold = [](_PaperOutputContext* c) {
    c->FinishingOptions = 40;
    c->FinishingFoldValue = 45;
    return OSStatus(noErr);
  };
  gPaperOutputDialogs.offset = [](_PaperOutputContext* c) {
    c->FinishingOffset = 3;
    return OSStatus(noErr);
  };
  context_->FinishingOffset = 5;
  context_->FinishingOffsetEnableSubset = 1;
  context_->FinishingOffsetPagesPerSubset = 4;
  ASSERT_EQ(sendCommand('Fold'), eventNotHandledErr);
  EXPECT_EQ(context_->FinishingOffset, 1);
  EXPECT_EQ(context_->FinishingOffsetEnableSubset, 0);
  EXPECT_EQ(context_->FinishingOffsetPagesPerSubset, 0);

  context_->squareFoldEnabled = true;
  ASSERT_EQ(chooseFinishing('Ofsb'), noErr);
  EXPECT_EQ(context_->FinishingOptions, 0);
  EXPECT_EQ(context_->FinishingFoldValue, 1);
  EXPECT_FALSE(context_->squareFoldEnabled);
  EXPECT_EQ(context_->FinishingOffset, 3);
}

TEST_F(Commands, CoilPunchIsChosenOnlyWhenTheDialogConfirmsAnEdge) {
  gPaperOutputDialogs.coilPunch = [](_PaperOutputContext* c) {
    c->FinishingCoilPunchValue = 257;
    return OSStatus(noErr);
  };
  context_->trimEnabled = true;
  sendCommand('Coil');
  EXPECT_EQ(context_->FinishingOptions, 58);
  EXPECT_FALSE(context_->trimEnabled);

  // Cancel sets the coil value and the option to 0.
  gPaperOutputDialogs.coilPunch = [](_PaperOutputContext* c) {
    c->FinishingCoilPunchValue = 0;
    c->FinishingOptions = 0;
    return OSStatus(noErr);
  };
  sendCommand('Coil');
  EXPECT_EQ(context_->FinishingOptions, 0);
  // A refused paper: the dialog answers '????' and nothing is chosen.
  gPaperOutputDialogs.coilPunch = [](_PaperOutputContext* c) {
    c->FinishingCoilPunchValue = 255;
    return OSStatus(0x3F3F3F3F);
  };
  sendCommand('Coil');
  EXPECT_EQ(context_->FinishingOptions, 0);
}

_PadPrintCreationParam padsGiven{};

TEST_F(Commands, PadsConfirmedOnAreTakenOverAndTurnSlipSheetsOff) {
  gPaperOutputDialogs.padPrint = [](_PadPrintCreationParam* p) {
    padsGiven = *p;
    p->padsEnabled = 1;
    p->numberOfPads = 3;
    p->pagesPerPad = 50;
    p->padPopupState = 1;
    p->padBackCoverIndex = 3;
    p->padsCountDefault = false;
    p->pagesPerPadDefault = true;
    if (p->backCoverText) CFRelease(p->backCoverText);
    p->backCoverText = CFSTR("Blank Back Cover");
    CFRetain(p->backCoverText);
    return OSStatus(noErr);
  };
  context_->FinishingSlipSheet = 2;
  context_->PagesPerPads = 7;
  ASSERT_EQ(chooseFinishing('PADS'), noErr);
  EXPECT_EQ(padsGiven.pagesPerPad, 7);
  EXPECT_EQ(padsGiven.padBackCoverStock, context_->padBackCoverStock);
  EXPECT_TRUE(context_->padsEnabled);
  EXPECT_EQ(context_->NoOfPads, 3);
  EXPECT_EQ(context_->PagesPerPads, 50);
  EXPECT_EQ(context_->padBackCoverIndex, 3);
  EXPECT_TRUE(context_->pagesPerPadDefault);
  EXPECT_EQ(potest::utf8(context_->PadBackCover), "Blank Back Cover");
  EXPECT_EQ(context_->FinishingSlipSheet, 0);
  EXPECT_EQ(checkedCommands(), (std::vector<std::string>{"Pdef", "PADS"}));

  gPaperOutputDialogs.padPrint = [](_PadPrintCreationParam* p) {
    p->padsEnabled = 0;
    p->numberOfPads = 9;
    return OSStatus(noErr);
  };
  ASSERT_EQ(chooseFinishing('PADS'), noErr);
  EXPECT_FALSE(context_->padsEnabled);
  EXPECT_EQ(context_->NoOfPads, 3);
}

// ---- Control hits ---------------------------------------------------------------------

TEST_F(Commands, PopupsSetTheirFields) {
  ASSERT_EQ(choose(context_->duplexPopup, 3), noErr);
  EXPECT_EQ(context_->FinishingDuplex, 3);
  EXPECT_EQ(context_->duplexChoice, 3);
  ASSERT_EQ(choose(context_->outputColorPopup, 1), noErr);
  EXPECT_EQ(context_->FinishingOutputColor, 1);
  ASSERT_EQ(choose(context_->outputColorPopup, kSettingMapUnsetValue), noErr);
  EXPECT_EQ(context_->FinishingOutputColor, kSettingMapUnsetValue);
  // The output bins of the sample PPD: Auto, Top, Stacker, Finisher.
  MenuRef bins = popupMenu(context_->outputDestinationPopup);
  ASSERT_GE(CountMenuItems(bins), 2);
  URefCon second = 0;
  GetMenuItemRefCon(bins, 2, &second);
  ASSERT_EQ(automation::choosePopupItem(context_->outputDestinationPopup, 2), noErr);
  EXPECT_EQ(context_->FinishingOutputDestination, static_cast<SInt32>(second));
}

// ---- Booklet creation ------------------------------------------------------------------

_BookletCreationParams bookletAnswer{};
_BookletCreationParams bookletGiven{};

class Booklet : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    gPaperOutputDialogs.bookletCreation = [](_BookletCreationParams* p, void*) {
      bookletGiven = *p;
      *p = bookletAnswer;
      return OSStatus(noErr);
    };
  }
  // The booklet dialog confirmed with these values.
  void confirm(SInt32 layout, SInt32 fold) {
    bookletAnswer = _BookletCreationParams{context_->bundle, fold, layout, 2, kSettingMapUnsetValue, 30, 5};
    sendCommand('Bkcr');
  }
  void setTicketDuplexChoice(CFStringRef choice) { PPDSetCurrentChoice(ticket(), CFSTR("Duplex"), choice); }
};

TEST_F(Booklet, OnWithFoldAndStapleSetsTheBookletFoldAndLocksTwoSidedShortEdge) {
  setTicketDuplexChoice(CFSTR("DuplexNoTumble"));
  context_->FinishingOptions = 9;
  context_->FinishingStaple2Value = 11;
  context_->FinishingOffset = 5;
  context_->FinishingOffsetEnableSubset = 1;
  context_->padsEnabled = true;
  confirm(1, 53);
  EXPECT_EQ(bookletGiven.bookletLayout, 2);
  EXPECT_EQ(context_->BookletLayout, 1);
  EXPECT_EQ(context_->Gutter, 30);
  EXPECT_EQ(context_->Creep, 5);
  EXPECT_EQ(context_->FinishingOptions, 24);
  for (SInt32 value : {context_->FinishingStaple1Value, context_->FinishingStaple2Value,
                       context_->officeFourStapleValue, context_->FinishingStapleCenterValue,
                       context_->FinishingBindValue, context_->FinishingHolePunchValue,
                       context_->FinishingHolePunchOptions, context_->FinishingZFoldValue})
    EXPECT_EQ(value, 1);
  EXPECT_EQ(context_->FinishingOffset, 1);
  EXPECT_EQ(context_->FinishingOffsetEnableSubset, 0);
  EXPECT_FALSE(context_->padsEnabled);
  EXPECT_FALSE(IsMenuItemEnabled(finishingMenu(), finishingItem('PADS')));
  EXPECT_FALSE(context_->staplesNotOff);
  // The popup, the value and the ticket's write agree: short edge.
  EXPECT_FALSE(IsControlEnabled(context_->duplexPopup));
  EXPECT_EQ(GetPopupButtonTicketValue(context_->duplexPopup), 3);
  EXPECT_EQ(context_->FinishingDuplex, 3);
  EXPECT_EQ(duplexFinisherPreviousValue, 2);
  Boolean layout = false;
  EXPECT_EQ(PMTicketGetBoolean(ticket(), 0, 0, CFSTR("com.orvel.print.BookletLayout"), &layout), noErr);
  EXPECT_TRUE(layout);
  ASSERT_EQ(PaperOutputSync(reinterpret_cast<PMPDEContext>(context_), session_, 0), noErr);
  SInt32 written = 0;
  EXPECT_EQ(PMTicketGetSInt32(ticket(), 0, 0, CFSTR("com.orvel.print.FinishingDuplex"), &written), noErr);
  EXPECT_EQ(written, GetPopupButtonTicketValue(context_->duplexPopup));
}

TEST_F(Booklet, OffAgainGivesTheTwoSidedValueBackAndClearsTheBookletFold) {
  setTicketDuplexChoice(CFSTR("DuplexNoTumble"));
  confirm(1, 43);
  ASSERT_EQ(context_->FinishingOptions, 24);
  confirm(2, 1);
  EXPECT_EQ(context_->FinishingOptions, 0);
  EXPECT_EQ(context_->FinishingDuplex, 2);
  EXPECT_TRUE(IsControlEnabled(context_->duplexPopup));
  EXPECT_EQ(GetPopupButtonTicketValue(context_->duplexPopup), 2);
  EXPECT_TRUE(IsMenuItemEnabled(finishingMenu(), finishingItem('PADS')));
  Boolean layout = true;
  EXPECT_EQ(PMTicketGetBoolean(ticket(), 0, 0, CFSTR("com.orvel.print.BookletLayout"), &layout), noErr);
  EXPECT_FALSE(layout);
}

TEST_F(Booklet, AnUnknownTwoSidedChoiceIsNeverGivenBack) {
  // The ticket's PPD choice is one no map lists: its value is -1.
  setTicketDuplexChoice(CFSTR("DuplexSomething"));
  context_->duplexChoice = 1;
  context_->FinishingDuplex = 1;
  confirm(1, 1);
  EXPECT_EQ(duplexFinisherPreviousValue, 0);
  confirm(2, 1);
  EXPECT_EQ(context_->FinishingDuplex, 1);
  EXPECT_EQ(GetPopupButtonTicketValue(context_->duplexPopup), 1);
  EXPECT_EQ(duplexFinisherPreviousValue, 0);
}

TEST_F(Booklet, AFoldItemWithBookletOnOnlyChangesTheFoldAndShowsShortEdge) {
  // The menu holds no fold items of its own; one is added as another menu
  // would offer it, its reference constant the fold value.
  MenuRef menu = finishingMenu();
  MenuItemIndex item = 0;
  AppendMenuItemTextWithCFString(menu, CFSTR("No fold"), 0, 'Fld0', &item);
  SetMenuItemRefCon(menu, item, 41);
  context_->BookletLayout = 1;
  context_->FinishingOptions = 24;
  context_->FinishingStaple1Value = 5;
  ASSERT_EQ(automation::choosePopupItem(context_->finishingMenuButton, item), noErr);
  EXPECT_EQ(context_->FinishingFoldValue, 41);
  EXPECT_EQ(context_->FinishingOptions, 0);
  EXPECT_EQ(context_->FinishingStaple1Value, 5);
  EXPECT_EQ(GetPopupButtonTicketValue(context_->duplexPopup), 3);
  EXPECT_FALSE(IsControlEnabled(context_->duplexPopup));
}

// ---- The passes before each event -------------------------------------------------------

const _InstalledFeatureMap kPunchAndTrimmer[] = {{CFSTR("GBCAdvancedPunchKey"), nullptr, nullptr, nullptr, 0},
                                                 {CFSTR("SquareFoldTrimmerKey"), nullptr, nullptr, nullptr, 0},
                                                 {nullptr, nullptr, nullptr, nullptr, 0}};

class Passes : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    usePrinter(ORVEL_SAMPLE_PPD, kPunchAndTrimmer);
    makeWindow();
    makeContext();
    ASSERT_EQ(open(), noErr);
    // Another menu's coil punch item, as the finishing menu never holds one.
    AppendMenuItemTextWithCFString(finishingMenu(), CFSTR("Coil Punch..."), 0, 'Coil', &coil_);
  }
  MenuItemIndex coil_ = 0;
};

TEST_F(Passes, ACoilPunchItemEnabledAgainKeepsTheChosenCoilPunch) {
  DisableMenuItem(finishingMenu(), coil_);
  context_->FinishingOptions = 58;
  context_->FinishingCoilPunchValue = 255;
  context_->jobLevelStock->setType(1);
  context_->jobLevelStock->setWeight(120);
  sendCommand('zzzz');
  EXPECT_TRUE(IsMenuItemEnabled(finishingMenu(), coil_));
  EXPECT_EQ(context_->FinishingOptions, 58);
  EXPECT_EQ(context_->FinishingCoilPunchValue, 255);
  EXPECT_EQ(checkedCommands(), std::vector<std::string>{"Coil"});
}

TEST_F(Passes, APaperTheCoilPunchRefusesDisablesItsItemAndClearsTheCoil) {
  struct Paper {
    SInt32 type, weight;
  };
  for (Paper paper : {Paper{2, 100}, Paper{9, 100}, Paper{1, 79}, Paper{1, 217}}) {
    EnableMenuItem(finishingMenu(), coil_);
    context_->FinishingCoilPunchValue = 257;
    context_->jobLevelStock->setType(paper.type);
    context_->jobLevelStock->setWeight(paper.weight);
    sendCommand('zzzz');
    EXPECT_FALSE(IsMenuItemEnabled(finishingMenu(), coil_)) << paper.type << " " << paper.weight;
    EXPECT_EQ(context_->FinishingCoilPunchValue, 0);
  }
  // Without weight the paper counts as 80 g/m², which the punch takes.
  context_->jobLevelStock->setType(1);
  context_->jobLevelStock->setWeight(kSettingMapUnsetValue);
  sendCommand('zzzz');
  EXPECT_TRUE(IsMenuItemEnabled(finishingMenu(), coil_));
}

TEST_F(Passes, SquareFoldAndTrimAreOffForPapersThatCannotTakeThem) {
  for (SInt32 type : {2, 4, 5, 9}) {
    context_->squareFoldEnabled = context_->trimEnabled = context_->squareFoldTrimAllowed = true;
    context_->jobLevelStock->setType(type);
    sendCommand('zzzz');
    EXPECT_FALSE(context_->squareFoldTrimAllowed) << type;
    EXPECT_FALSE(context_->squareFoldEnabled);
    EXPECT_FALSE(context_->trimEnabled);
  }
  context_->jobLevelStock->setType(1);
  context_->squareFoldEnabled = true;
  sendCommand('zzzz');
  EXPECT_TRUE(context_->squareFoldTrimAllowed);
  EXPECT_TRUE(context_->squareFoldEnabled);
}

}  // namespace
