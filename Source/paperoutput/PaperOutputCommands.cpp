// The Paper/Output panel's event handler.
//
// Process-wide state: duplexFinisherPreviousValue (below).
#include "paperoutput/PaperOutputCommands.h"

#include "paperoutput/FinishingMenu.h"
#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/PaperOutputDialogs.h"
#include "paperoutput/PaperOutputPanel.h"
#include "services/PPDAccess.h"
#include "services/TicketAccess.h"

// Keeps the panel's context in step with its controls and finishing commands. Before each event
// two passes withdraw finishings the job stock cannot take; then a control hit stores a popup's
// value, or a command is looked up in a table and its action, often a dialog, edits the context. A
// completed command ends in a common step that refreshes the menu marks, summary and icon. The
// variable here carries the ticket's two-sided value from one accepted booklet dialog to the next,
// so it outlives any single event and is shared by all contexts.
SInt32 duplexFinisherPreviousValue = 0;

namespace {

using Context = _PaperOutputContext;

#define kCoilPunchFeature CFSTR("GBCAdvancedPunchKey")
#define kSquareFoldTrimmerFeature CFSTR("SquareFoldTrimmerKey")
#define kStockTypeKey CFSTR("Type")
#define kStockWeightKey CFSTR("Weight")

// Hits from controls outside 102 to 126 are ignored, so a new panel control that needs handling
// must have its ID within these bounds.
constexpr SInt32 kFirstHitID = 102;
constexpr SInt32 kLastHitID = 126;

// The coil punch takes papers of 80 to 216 g/m² that are neither
// transparencies (2) nor of type 9.
constexpr SInt32 kCoilLightestWeight = 80;
constexpr SInt32 kCoilHeaviestWeight = 216;
// Equals the lower bound of the coil punch range, so a weight still at this start value passes the
// test and the type alone decides.
constexpr SInt32 kDefaultStockWeight = 80;


// The two-sided value the ticket holds now (its PPD choice, else the PPD's
// default), when it is one of the three; 0 otherwise.
SInt32 duplexInForce(PMTicketRef ticket) {
  // Stays 0 without a ticket, and 0 is also the answer for a value that is not a two-sided one;
  // callers test the result with IsDuplexTicketValue before using it.
  SInt32 value = 0;
  if (ticket) PPDGetTicketValueForChoiceOrDefault(PPDGetCurrent(), ticket, kDuplexMainKeyword, &value);
  return IsDuplexTicketValue(value) ? value : 0;
}

// Answers null when there is no session or no ticket was delivered; callers have to allow for
// that.
PMTicketRef printSettings(PMPrintSession session) {
  PMTicketRef ticket = nullptr;
  if (session) GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  return ticket;
}

void refreshFinishing(Context* c) {
  ShowFinishingSummary(c);
  RedrawPaperOutputControl(c->finishingIcon);
}

void squareFoldAndTrimOff(Context* c) {
  c->squareFoldEnabled = false;
  c->trimEnabled = false;
}

// Resets the three fields among which the office staple popup distributes its choice. The centre
// staple is a separate field and keeps its value.
void staplesNone(Context* c) {
  c->FinishingStaple1Value = kStapleNone;
  c->FinishingStaple2Value = kStapleNone;
  c->officeFourStapleValue = kStapleNone;
}

// The seven value fields the printer-default, none and booklet-maker
// commands clear.
void clearFinishingValues(Context* c) {
  c->FinishingStaple1Value = 0;
  c->FinishingStaple2Value = 0;
  c->FinishingStapleCenterValue = 0;
  c->FinishingHolePunchValue = 0;
  c->FinishingZFoldValue = 0;
  c->FinishingFoldValue = 0;
  c->FinishingBindValue = 0;
}

void offsetDefault(Context* c) {
  c->FinishingOffsetEnableSubset = 0;
  c->FinishingOffsetPagesPerSubset = 0;
  c->FinishingOffset = kOffsetPrinterDefault;
}

// Booklet layout prints two-sided on the short edge: the popup shows it and
// is not to be changed while the booklet lasts.
void showBookletDuplex(Context* c) {
  // Only the value in force changes. duplexChoice keeps the user's own pick, which is needed when
  // the booklet layout is turned off.
  c->FinishingDuplex = kBookletDuplex;
  SetPopupButtonToTicketValue(c->duplexPopup, kBookletDuplex);
  if (c->duplexPopup) DisableControl(c->duplexPopup);
  RedrawPaperOutputControl(c->duplexIcon);
}

// ---- The two passes before every event --------------------------------------

// The stock's dictionary form, when there is a job stock (caller releases).
CFDictionaryRef copyStockDictionary(const Context* c) {
  // Null without a job stock; both passes then leave the menu and the context as they are.
  return c->jobLevelStock ? c->jobLevelStock->asTicket() : nullptr;
}

// The coil punch item is offered for papers the punch takes. Enabling it
// again leaves a coil punch already chosen (58) as it is.
void coilPunchPass(Context* c) {
  if (!getInstalledFeature(kCoilPunchFeature)) return;
  CFDictionaryRef stock = copyStockDictionary(c);
  if (!stock) return;
  const bool hasType = CFDictionaryContainsKey(stock, kStockTypeKey);
  const bool hasWeight = CFDictionaryContainsKey(stock, kStockWeightKey);
  SInt32 type = 0, weight = kDefaultStockWeight;
  GetCFIndexFromCFDictionary(stock, kStockTypeKey, &type);
  GetCFIndexFromCFDictionary(stock, kStockWeightKey, &weight);
  // Both numbers are in locals by now, so releasing here covers every return below.
  CFRelease(stock);
  // A stock that gives neither type nor weight says nothing about the punch, so the item keeps its
  // present state.
  if (!hasType && !hasWeight) return;

  MenuRef menu = GetFinishingMenu(c);
  MenuRef itemMenu = nullptr;
  MenuItemIndex item = 0;
  // The search also goes into submenus. The item index therefore belongs to itemMenu, and the
  // calls below must use that menu rather than the top one.
  if (!menu || GetIndMenuItemWithCommandID(menu, kFinishingCoilPunchCommand, 1, &itemMenu, &item) != noErr) return;
  // Both ends of the range are included: type 1 at 216 is accepted, type 1 at 217 is refused, and
  // type 2 is refused at any weight.
  const bool accepted =
      type != 9 && type != 2 && weight >= kCoilLightestWeight && weight <= kCoilHeaviestWeight;
  if (accepted) {
    if (!IsMenuItemEnabled(itemMenu, item)) EnableMenuItem(itemMenu, item);
    return;
  }
  DisableMenuItem(itemMenu, item);
  // Disabling the item is not enough: a choice made for an earlier paper would otherwise stay in
  // the context, so the value, the check mark and the summary are reset with it.
  c->FinishingCoilPunchValue = kCoilPunchNone;
  CheckMenuItem(itemMenu, item, false);
  refreshFinishing(c);
}

// Square fold and trim are not offered for transparencies and the stock
// types 4, 5 and 9.
void squareFoldTrimPass(Context* c) {
  if (!getInstalledFeature(kSquareFoldTrimmerFeature)) return;
  CFDictionaryRef stock = copyStockDictionary(c);
  if (!stock) return;
  SInt32 type = 0;
  const bool hasType = CFDictionaryContainsKey(stock, kStockTypeKey);
  GetCFIndexFromCFDictionary(stock, kStockTypeKey, &type);
  CFRelease(stock);
  // With no type in the stock, squareFoldTrimAllowed keeps the answer from the last stock that had
  // one.
  if (!hasType) return;
  if (type == 9 || type == 2 || type == 4 || type == 5) {
    c->squareFoldTrimAllowed = false;
    squareFoldAndTrimOff(c);
    refreshFinishing(c);
  } else {
    // Only the permission comes back. A square fold or trim switched off by an earlier stock stays
    // off until it is chosen again.
    c->squareFoldTrimAllowed = true;
  }
}

// ---- Control hits ---------------------------------------------------------------

void jobTypeChosen(Context* c, ControlRef popup) {
  // Must be stored before the hit is sent below, because jobTypeSetup picks its dialog from this
  // field.
  c->JobType = GetPopupButtonTicketValue(popup);
  const bool setup = JobTypeHasSetup(c->JobType);
  if (c->jobTypeSetupButton) {
    if (setup)
      EnableControl(c->jobTypeSetupButton);
    else
      DisableControl(c->jobTypeSetupButton);
  }
  RedrawPaperOutputControl(c->jobTypeIcon);
  if (!setup || !c->jobTypeSetupButton) return;
  // The setup of the new job type opens at once, as if its button were hit.
  EventRef hit = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), kEventAttributeNone, &hit) !=
      noErr)
    return;
  ControlRef button = c->jobTypeSetupButton;
  // The event names the setup button as its object although it is sent to the popup's target, so a
  // handler reading the object sees a hit on the button.
  SetEventParameter(hit, kEventParamDirectObject, typeControlRef, sizeof button, &button);
  // Sending is synchronous: the handlers run, and may re-enter this one, before the call returns.
  // The event is ours from CreateEvent and is released only afterwards.
  SendEventToEventTarget(hit, GetControlEventTarget(popup));
  ReleaseEvent(hit);
}

// The setup of the job type: the saved job or the background form.
OSStatus jobTypeSetup(Context* c) {
  // Only the saved job and the background form open a dialog here; any other job type answers
  // noErr and does nothing.
  if (c->JobType == kJobTypeSavedJob) {
    if (!gPaperOutputDialogs.savedJob) return eventNotHandledErr;
    return gPaperOutputDialogs.savedJob(c);
  }
  if (c->JobType == kJobTypeBackgroundForms) {
    if (!gPaperOutputDialogs.backgroundFormSetup) return eventNotHandledErr;
    return gPaperOutputDialogs.backgroundFormSetup(c->bundle, c->backgroundForms, nullptr);
  }
  return noErr;
}

void officeStapleChosen(Context* c, ControlRef popup) {
  // Clearing first means at most one of the three fields holds a staple afterwards. Going from two
  // staples on the left to one at the top left, for instance, empties FinishingStaple2Value and
  // fills FinishingStaple1Value.
  staplesNone(c);
  const SInt32 value = GetPopupButtonTicketValue(popup);
  switch (value) {
    case kStapleNone: break;
    case kStaple1TopLeft:
    case kStaple1BottomLeft: c->FinishingStaple1Value = value; break;
    case kStaple2Left:
    case kStaple2Bottom: c->FinishingStaple2Value = value; break;
    case kOfficeFourStaples: c->officeFourStapleValue = value; break;
    // An unlisted value leaves all three fields at kStapleNone.
    default: c->staplesNotOff = false; break;
  }
  RedrawPaperOutputControl(c->officeStapleIcon);
}

void controlHit(Context* c, EventRef event) {
  ControlRef control = nullptr;
  SInt32 number = 0;
  if (!GetPaperOutputEventControl(event, kFirstHitID, kLastHitID, &control, &number)) return;
  switch (number) {
    case kJobTypePopupID:
      jobTypeChosen(c, control);
      break;
    case kJobTypeSetupButtonID:
      jobTypeSetup(c);
      break;
    case kDuplexPopupID:
      // The pick is stored twice: FinishingDuplex may be overwritten by the booklet layout, while
      // duplexChoice remembers what the user wanted.
      c->FinishingDuplex = c->duplexChoice = GetPopupButtonTicketValue(control);
      RedrawPaperOutputControl(c->duplexIcon);
      break;
    case kOfficeStaplePopupID:
      officeStapleChosen(c, control);
      break;
    case kOfficePunchPopupID:
      c->FinishingHolePunchOptions = GetPopupButtonTicketValue(control);
      RedrawPaperOutputControl(c->officePunchIcon);
      break;
    case kOutputColorPopupID:
      c->FinishingOutputColor = GetPopupButtonTicketValue(control);
      RedrawPaperOutputControl(c->outputColorIcon);
      break;
    case kFinishingMenuButtonID:
      // Nothing is read from the button itself; the choice made in its menu arrives separately as
      // a command.
      RedrawPaperOutputControl(c->finishingIcon);
      break;
    case kOutputDestinationPopupID:
      c->FinishingOutputDestination = GetPopupButtonTicketValue(control);
      break;
    default:
      break;
  }
}

// ---- Commands -------------------------------------------------------------------

// Each command answers eventNotHandledErr when its dialog's slot is empty
// (the context is then unchanged and the common end skipped), else noErr.
using CommandAction = OSStatus (*)(Context*, const HICommandExtended&);

// Runs a finishing dialog on the context.
OSStatus runFinishingDialog(OSStatus (*dialog)(Context*), Context* c) {
  if (!dialog) return eventNotHandledErr;
  // The dialog's own status is dropped. A cancelled dialog therefore counts as a handled command
  // and still gets the common end; only an empty slot stops it.
  dialog(c);
  return noErr;
}

OSStatus printerDefault(Context* c, const HICommandExtended&) {
  c->FinishingOptions = kFinishingPrinterDefault;
  clearFinishingValues(c);
  squareFoldAndTrimOff(c);
  return noErr;
}

OSStatus noFinishing(Context* c, const HICommandExtended&) {
  c->FinishingOptions = kFinishingNone;
  clearFinishingValues(c);
  squareFoldAndTrimOff(c);
  return noErr;
}

OSStatus bookletMaker(Context* c, const HICommandExtended&) {
  // Unlike printer default and none, this leaves square fold and trim as they were set.
  c->FinishingOptions = kFinishingBookletMaker;
  clearFinishingValues(c);
  return noErr;
}

OSStatus oneStaple(Context* c, const HICommandExtended&) {
  return runFinishingDialog(gPaperOutputDialogs.oneStaple, c);
}
OSStatus twoStaples(Context* c, const HICommandExtended&) {
  return runFinishingDialog(gPaperOutputDialogs.twoStaples, c);
}
OSStatus centerStaple(Context* c, const HICommandExtended&) {
  return runFinishingDialog(gPaperOutputDialogs.centerStaple, c);
}
OSStatus bind(Context* c, const HICommandExtended&) { return runFinishingDialog(gPaperOutputDialogs.bind, c); }

// Separate from runFinishingDialog because this slot also takes the number of holes, which is how
// three commands share one dialog.
OSStatus holePunch(Context* c, SInt32 holes) {
  if (!gPaperOutputDialogs.holePunch) return eventNotHandledErr;
  gPaperOutputDialogs.holePunch(holes, c);
  return noErr;
}
OSStatus twoHolePunch(Context* c, const HICommandExtended&) { return holePunch(c, kHolePunchTwoHoles); }
OSStatus threeHolePunch(Context* c, const HICommandExtended&) { return holePunch(c, kHolePunchThreeHoles); }
OSStatus fourHolePunch(Context* c, const HICommandExtended&) { return holePunch(c, kHolePunchFourHoles); }

OSStatus zFold(Context* c, const HICommandExtended&) { return runFinishingDialog(gPaperOutputDialogs.zFold, c); }
OSStatus custom(Context* c, const HICommandExtended&) { return runFinishingDialog(gPaperOutputDialogs.custom, c); }
OSStatus multiple(Context* c, const HICommandExtended&) {
  return runFinishingDialog(gPaperOutputDialogs.multiple, c);
}

OSStatus advancedFold(Context* c, const HICommandExtended&) {
  if (runFinishingDialog(gPaperOutputDialogs.advancedFold, c) != noErr) return eventNotHandledErr;
  // A fold and an offset do not go together: choosing the fold puts the offset back to the
  // printer's default, and the offset command below drops the fold in turn.
  if (c->FinishingOptions == kFinishingFold) offsetDefault(c);
  return noErr;
}

OSStatus offset(Context* c, const HICommandExtended&) {
  if (runFinishingDialog(gPaperOutputDialogs.offset, c) != noErr) return eventNotHandledErr;
  // Applies to both kinds of fold. Any other finishing option is kept alongside the offset.
  if (c->FinishingOptions == kFinishingBookletFold || c->FinishingOptions == kFinishingFold) {
    c->FinishingOptions = kFinishingPrinterDefault;
    c->FinishingFoldValue = 1;
    squareFoldAndTrimOff(c);
  }
  return noErr;
}

OSStatus coilPunch(Context* c, const HICommandExtended&) {
  if (!gPaperOutputDialogs.coilPunch) return eventNotHandledErr;
  const OSStatus status = gPaperOutputDialogs.coilPunch(c);
  // The option changes only when the dialog succeeded and a punch edge is set; after an error, or
  // with no edge chosen, the previous finishing stands.
  if (status == noErr &&
      (c->FinishingCoilPunchValue == kCoilPunchLeftOrTop || c->FinishingCoilPunchValue == kCoilPunchRightOrBottom)) {
    c->FinishingOptions = kFinishingCoilPunch;
    squareFoldAndTrimOff(c);
  }
  return noErr;
}

OSStatus slipSheets(Context* c, const HICommandExtended&) {
  // The command is a toggle, and any value other than kSlipSheetOn counts as off.
  if (c->FinishingSlipSheet == kSlipSheetOn) {
    c->FinishingSlipSheet = kSlipSheetOff;
  } else {
    c->FinishingSlipSheet = kSlipSheetOn;
    // Slip sheets and pads exclude each other; accepting pads switches the slip sheets off in the
    // same way.
    c->padsEnabled = false;
  }
  return noErr;
}

OSStatus pads(Context* c, const HICommandExtended&) {
  if (!gPaperOutputDialogs.padPrint) return eventNotHandledErr;
  _PadPrintCreationParam params{};
  params.padPopupState = c->padPopupState;
  params.padBackCoverStock = c->padBackCoverStock;
  params.bundle = c->bundle;
  params.pagesPerPad = c->PagesPerPads;
  params.numberOfPads = c->NoOfPads;
  params.padsEnabled = c->padsEnabled;
  // The record gets its own copy of the text, so the dialog can replace or release it without
  // touching the context's string.
  params.backCoverText = c->PadBackCover ? CFStringCreateCopy(kCFAllocatorDefault, c->PadBackCover) : nullptr;
  params.padBackCoverIndex = c->padBackCoverIndex;
  params.padsCountDefault = c->padsCountDefault;
  params.pagesPerPadDefault = c->pagesPerPadDefault;
  gPaperOutputDialogs.padPrint(&params);
  // A cancelled dialog leaves the record as it was filled. If pads were already on, this branch
  // runs as well and writes the same values back; if they were off, they stay off.
  if (params.padsEnabled == 1) {
    c->NoOfPads = params.numberOfPads;
    c->PagesPerPads = params.pagesPerPad;
    // A record without text keeps the context's old one. Otherwise the old string is released and
    // a fresh copy stored, so the record's text can still be released once at the end on both
    // paths.
    if (params.backCoverText) {
      if (c->PadBackCover) CFRelease(c->PadBackCover);
      c->PadBackCover = CFStringCreateCopy(kCFAllocatorDefault, params.backCoverText);
    }
    c->padsEnabled = true;
    c->padsCountDefault = params.padsCountDefault;
    c->pagesPerPadDefault = params.pagesPerPadDefault;
    c->padPopupState = params.padPopupState;
    c->padBackCoverIndex = params.padBackCoverIndex;
    c->FinishingSlipSheet = kSlipSheetOff;
  } else {
    // The counts and the cover text stay in the context and fill the dialog the next time it
    // opens.
    c->padsEnabled = false;
  }
  if (params.backCoverText) CFRelease(params.backCoverText);
  return noErr;
}

OSStatus bookletCreation(Context* c, const HICommandExtended&) {
  if (!gPaperOutputDialogs.bookletCreation) return eventNotHandledErr;
  // The values are matched to the structure's fields by position, so reordering or inserting a
  // field there means changing this list too.
  _BookletCreationParams params{c->bundle,      c->FinishingFoldValue, c->BookletLayout, c->BookletDrawOutlines,
                                c->bookletNewSize, c->Gutter,           c->Creep};
  // Cancel (or a dialog that could not open) changes nothing, the
  // two-sided value remembered for the booklet included.
  if (gPaperOutputDialogs.bookletCreation(&params, c) != noErr) return noErr;
  c->FinishingFoldValue = params.bookletFold;
  c->BookletLayout = params.bookletLayout;
  c->BookletDrawOutlines = params.drawOutlines;
  c->bookletNewSize = params.newPaperSize;
  c->Gutter = params.gutter;
  c->Creep = params.creep;

  // May be null: the layout is then not written to a ticket, and duplexInForce answers 0 for the
  // value to remember.
  PMTicketRef ticket = printSettings(c->printSession);
  if (ticket)
    PMTicketSetBoolean(ticket, kPaperOutputClient, kBookletLayoutKey, c->BookletLayout == kBookletLayoutOn, false);

  MenuRef menu = GetFinishingMenu(c);
  if (c->BookletLayout == kBookletLayoutOn) {
    // Pads are not available with a booklet layout, so a pad choice already made is dropped along
    // with its menu item.
    c->padsEnabled = false;
    SetFinishingItemsEnabled(menu, kFinishingPadsCommand, false);
    // Remembers the two-sided value the ticket holds, so that turning the layout off can give it
    // back.
    duplexFinisherPreviousValue = duplexInForce(ticket);
    showBookletDuplex(c);
  } else {
    SetFinishingItemsEnabled(menu, kFinishingPadsCommand, true);
    // Only a real two-sided value is given back; without one the user's
    // last choice in the popup stands. The popup shows the value the ticket
    // will receive.
    c->FinishingDuplex =
        IsDuplexTicketValue(duplexFinisherPreviousValue) ? duplexFinisherPreviousValue : c->duplexChoice;
    // Has to follow the assignment above, which reads the remembered value. If the ticket held
    // long-edge printing when the layout was turned on, that value is restored first, and only
    // then is the variable overwritten for the next round.
    duplexFinisherPreviousValue = duplexInForce(ticket);
    SetPopupButtonToTicketValue(c->duplexPopup, c->FinishingDuplex);
    // Undoes the disabling done by showBookletDuplex; without it the popup would stay locked after
    // the booklet is gone.
    if (c->duplexPopup) EnableControl(c->duplexPopup);
    RedrawPaperOutputControl(c->duplexIcon);
  }

  // These two folds take over the whole finishing: the staple, punch, bind and Z-fold fields are
  // overwritten, and the earlier choices are not kept for later.
  if (c->FinishingFoldValue == kFoldBiFoldMultipleInside || c->FinishingFoldValue == kFoldBookletFoldAndStaple) {
    c->FinishingOptions = kFinishingBookletFold;
    c->FinishingStaple1Value = c->FinishingStaple2Value = c->officeFourStapleValue = 1;
    c->FinishingStapleCenterValue = c->FinishingBindValue = 1;
    c->FinishingHolePunchValue = c->FinishingHolePunchOptions = 1;
    c->FinishingZFoldValue = 1;
  } else if (c->FinishingOptions == kFinishingBookletFold) {
    // Reached when the dialog ends with some other fold while the booklet fold was in force. An
    // option such as a hole punch is not touched.
    c->FinishingOptions = kFinishingPrinterDefault;
  }
  // Tested after both branches above, so it sees the final option and resets the offset only if
  // the booklet fold is in force.
  if (c->FinishingOptions == kFinishingBookletFold) offsetDefault(c);
  return noErr;
}

// After a fold command: the fold value is the chosen item's reference
// constant.
OSStatus foldTail(Context* c, const HICommandExtended& command) {
  // Sets the two-sided popup to the booklet value and locks it again, as the layout is still on.
  if (c->BookletLayout == kBookletLayoutOn) showBookletDuplex(c);
  // Matters for the no-fold command, which comes here directly; namedFold has already replaced the
  // option by then.
  if (c->FinishingOptions == kFinishingBookletFold) c->FinishingOptions = kFinishingPrinterDefault;
  URefCon refCon = 0;
  // The menu part of the command is valid only when the command came from a menu. Otherwise, or if
  // the constant cannot be read, the fold value stays as it was. An item whose constant is 3 sets
  // the value to 3.
  if ((command.attributes & kHICommandFromMenu) && command.source.menu.menuRef &&
      GetMenuItemRefCon(command.source.menu.menuRef, command.source.menu.menuItemIndex, &refCon) == noErr)
    c->FinishingFoldValue = static_cast<SInt32>(refCon);
  return noErr;
}

OSStatus namedFold(Context* c, const HICommandExtended& command) {
  // Set before foldTail, which would otherwise find a booklet fold still in force and turn the
  // option into the printer default.
  c->FinishingOptions = kFinishingFold;
  staplesNone(c);
  c->FinishingHolePunchValue = 1;
  c->FinishingHolePunchOptions = 1;
  return foldTail(c, command);
}

OSStatus noStaple(Context* c, const HICommandExtended&) {
  if (c->BookletLayout == kBookletLayoutOn) showBookletDuplex(c);
  // A booklet fold can include stapling, so it is given up together with its fold value; other
  // options keep theirs and lose only the staples.
  if (c->FinishingOptions == kFinishingBookletFold) {
    c->FinishingOptions = kFinishingPrinterDefault;
    c->FinishingFoldValue = 1;
  }
  staplesNone(c);
  return noErr;
}

// Pairs a command with its action. Several commands can share one, as the named folds do, since
// the fold itself is read from the menu item.
struct CommandRow {
  UInt32 command;
  CommandAction action;
};

// The finishing commands in the order of the panel's command table.
const CommandRow kCommands[] = {
    {kFinishingPrinterDefaultCommand, printerDefault},
    {kFinishingNoneCommand, noFinishing},
    {kFinishingBookletMakerCommand, bookletMaker},
    {kFinishingOneStapleCommand, oneStaple},
    {kFinishingTwoStaplesCommand, twoStaples},
    {kFinishingCenterStapleCommand, centerStaple},
    {kFinishingBindCommand, bind},
    {kFinishingTwoHolePunchCommand, twoHolePunch},
    {kFinishingThreeHolePunchCommand, threeHolePunch},
    {kFinishingFourHolePunchCommand, fourHolePunch},
    {kFinishingZFoldCommand, zFold},
    {kFinishingCustomCommand, custom},
    {kFinishingMultipleCommand, multiple},
    {kFinishingFoldCommand, advancedFold},
    {kFinishingOffsetCommand, offset},
    {kFinishingCoilPunchCommand, coilPunch},
    {kFinishingSlipSheetsCommand, slipSheets},
    {kFinishingPadsCommand, pads},
    {kFinishingBookletCreationCommand, bookletCreation},
    {kFinishingBiFoldCommand, namedFold},
    {kFinishingCFoldCommand, namedFold},
    {kFinishingZTriFoldCommand, namedFold},
    {kFinishingNoFoldCommand, foldTail},
    {kFinishingNoStapleCommand, noStaple},
};

// Common end of every command.
void commandDone(Context* c) {
  // Worked out anew from the fields the action has just left, before the menu is marked and the
  // summary drawn.
  c->staplesNotOff = StaplesChosen(c);
  MarkFinishingMenu(c);
  refreshFinishing(c);
}

void processCommand(Context* c, EventRef event) {
  HICommandExtended command{};
  // An event without a readable command ends here, with neither an action nor the common end.
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                        &command) != noErr)
    return;
  // The first matching row wins. A command found in no row falls through to the common end, which
  // refreshes the display without running any action.
  for (const CommandRow& row : kCommands) {
    if (row.command != command.commandID) continue;
    if (row.action(c, command) != noErr) return;  // no dialog in its slot: nothing changed
    break;
  }
  commandDone(c);
}

}  // namespace

OSStatus pdeShellPaperOutputEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto c = static_cast<Context*>(userData);
  if (!c || !event) return eventNotHandledErr;
  // Both passes run for any event that reaches this point, even one not handled below, so a
  // changed stock takes effect before a hit or a dialog works with the context.
  coilPunchPass(c);
  squareFoldTrimPass(c);
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassControl && kind == kEventControlHit)
    controlHit(c, event);
  else if (eventClass == kEventClassCommand && kind == kEventCommandProcess)
    processCommand(c, event);
  // Given even after a hit or command was processed, so the event goes on to the next handlers;
  // the statuses of the actions stay inside this code.
  return eventNotHandledErr;
}
