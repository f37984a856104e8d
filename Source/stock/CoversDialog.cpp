// The covers dialog.
#include "stock/CoversDialog.h"

#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"
#include "stock/DialogSupport.h"
#include "stock/JobPageMaps.h"
#include "stock/JobPagesPanel.h"

namespace {

// These codes reach handleCommand as command IDs and have to match what the controls in the nib
// send. kSourceCommand serves both source popups, so its case looks at the sending control to tell
// front from back.
enum {
  kCoverOptionCommand = 'Copt',
  kFrontSidesCommand = 'Cfpo',
  kBackSidesCommand = 'Cbpo',
  kSourceCommand = 'Ssrc',
  kDefaultsCommand = 'rvrt',
  kHelpCommand = 'Vhlp'
};
#define kCoversHelpPage CFSTR("special_pages/db_add_covers_d.html")

// The stock commands the stock button's own handler applies before the
// dialog sees them.
const UInt32 kStockCommands[] = {'Slib', 'Ssiz', 'Sclr', 'Styp', 'Sgsm', 'Sadv',
                                 'Spun', 'Sdef', 'SlCn', 'Sjob', 'NPmS'};

// Rows: option value, picture.
const struct {
  // CoverOptionPictureName searches these rows by value, so their order is free.
  SInt32 option;
  CFStringRef picture;
} kOptionPictures[] = {
    {kCoverOptionNone, CFSTR("SpclPgs_CoversOptions_None.gif")},
    {kCoverOptionFrontOnly, CFSTR("SpclPgs_CoversOptions_FrontOnly.gif")},
    {kCoverOptionBackOnly, CFSTR("SpclPgs_CoversOptions_BackOnly.gif")},
    {kCoverOptionSame, CFSTR("SpclPgs_CoversOptions_Same.gif")},
    {kCoverOptionDifferent, CFSTR("SpclPgs_CoversOptions_Different.gif")},
};

// Rows: sides imaged, picture.
const struct {
  // The first row also stands for a missing cover in CoverSidesPictureName, so the blank row has
  // to stay at the top.
  SInt32 sides;
  CFStringRef picture;
} kSidesPictures[] = {
    {kCoverBlankOrPreprinted, CFSTR("SpclPgs_CoversPrinting-Blank.gif")},
    {kCoverPrintSide1, CFSTR("SpclPgs_CoversPrinting-FrontSide.gif")},
    {kCoverPrintSide2, CFSTR("SpclPgs_CoversPrinting-BackSide.gif")},
    {kCoverPrintSide1And2, CFSTR("SpclPgs_CoversPrinting-BothSides.gif")},
};

// Asks the popup, not the covers. Two covers that happen to be equal under kCoverOptionDifferent
// stay independent, and edits to the front are not copied over.
bool sameCovers(const _CoversEventHandlerData* d) {
  return d->optionPopup && GetPopupButtonTicketValue(d->optionPopup) == kCoverOptionSame;
}

// Draw1Control draws at once, and the draw handlers read the option popup, d->front and d->back
// while it runs. Callers therefore change that state first and redraw afterwards.
void redraw(ControlRef control) {
  if (control) Draw1Control(control);
}

// The back cover becomes a copy of the front cover.
void copyFrontToBack(_CoversEventHandlerData* d) {
  // Both covers must exist, so chooseOption creates them before it calls this; with one missing
  // nothing is copied.
  if (!d->front || !d->back) return;
  d->back->setStartPage(d->front->startPage());
  // Assigns into the back cover's existing stock object instead of replacing it. The pointer held
  // by the back stock menu record stays valid, and the summary shown at the end reads the new
  // contents.
  d->back->stock() = d->front->stock();
  d->back->setSidesImaged(d->front->sidesImaged());
  if (d->backControls.sidesPopup) SetPopupButtonToTicketValue(d->backControls.sidesPopup, d->back->sidesImaged());
  redraw(d->backControls.sidesPicture);
  ShowSpecialPageStockSummary(&d->backControls.stockMenu);
}

void enableCoverControls(_CoverControls& c, bool enabled) {
  SetControlEnabled(c.stockButton, enabled);
  SetControlEnabled(c.sidesPopup, enabled);
  SetControlEnabled(c.sourcePopup, enabled);
}

// Creates a cover only when the slot is empty; an existing cover keeps its sides and stock, and
// its controls are enabled and refreshed. The slot is a reference to d->front or d->back, so the
// draw handlers see the new cover as soon as it is assigned.
Cover* newCover(_CoversEventHandlerData* d, Cover*& slot, _CoverControls& c) {
  if (!slot) {
    slot = new Cover;
    slot->setSidesImaged(kCoverBlankOrPreprinted);
    DefaultStock(&slot->stock(), 2);
    // The record has to point at the new stock before the summary is shown below; until now it
    // held NULL for this cover.
    SetSpecialPageStock(&c.stockMenu, &slot->stock());
  }
  // Runs for an existing cover too. That is what gives the back cover its controls back when the
  // option changes from the same covers to different ones.
  SetControlEnabled(c.stockButton, true);
  SetControlEnabled(c.sidesPopup, true);
  redraw(c.stockIcon);
  redraw(c.sidesPicture);
  SetControlEnabled(c.sourcePopup, true);
  ShowSpecialPageStockSummary(&c.stockMenu);
  if (c.sidesPopup) SetPopupButtonToTicketValue(c.sidesPopup, slot->sidesImaged());
  // The popup wins here: the source it shows is written into the cover, even one that existed
  // before.
  if (c.sourcePopup) slot->stock().setSource(GetPopupButtonTicketValue(c.sourcePopup));
  (void)d;
  return slot;
}

void removeCover(Cover*& slot, _CoverControls& c) {
  // The record holds a bare pointer into the cover's stock, so it is cleared before the cover is
  // deleted. With the steps swapped it would point at freed memory.
  SetSpecialPageStock(&c.stockMenu, NULL);
  delete slot;
  // Cleared before the redraws below, so the sides picture finds no cover and is drawn as blank. A
  // slot that was already NULL passes through unharmed, since deleting NULL does nothing.
  slot = NULL;
  enableCoverControls(c, false);
  redraw(c.stockIcon);
  redraw(c.sidesPicture);
  ShowSpecialPageStockSummary(&c.stockMenu);
  if (c.sidesPopup) SetControl32BitValue(c.sidesPopup, 1);
}

// The base is the ID of the summary, and the other IDs follow at fixed offsets: 3110 + 3 gives
// 3113, kBackSidesPictureID. A control inserted in the middle of one group would shift the rest,
// so both groups must keep the same order.
void findCoverControls(WindowRef w, _CoverControls& c, SInt32 base) {
  // The front cover's controls are 3100..3107, the back cover's 3110..3117.
  c.summary = StockDialogControl(w, base + 0);
  c.stockButton = StockDialogControl(w, base + 1);
  c.sidesPopup = StockDialogControl(w, base + 2);
  c.sidesPicture = StockDialogControl(w, base + 3);
  c.stockIcon = StockDialogControl(w, base + 4);
  c.paperLabel = StockDialogControl(w, base + 5);
  c.sourceLabel = StockDialogControl(w, base + 6);
  c.sourcePopup = StockDialogControl(w, base + 7);
}

// Needs the controls already found by findCoverControls, because the stock menu record copies
// three of them. The popups are filled before their values are set, as a value can only be
// selected once its item exists.
void setUpCoverControls(_CoversEventHandlerData* d, _CoverControls& c, Cover* cover, CFStringRef paperLabel,
                        CFStringRef sourceLabel, CFStringRef sourceKeyword) {
  SetLocalizedStaticText(d->bundle, paperLabel, c.paperLabel);
  SetLocalizedStaticText(d->bundle, sourceLabel, c.sourceLabel);
  if (c.summary) SetupTextViewControl(c.summary, 9);
  if (c.sidesPopup) PopulatePopupButtonFromMap(d->bundle, c.sidesPopup, CoverSidesImagedMap, 2, 0);
  if (c.sourcePopup) PPDPopulatePopupWithChoices(c.sourcePopup, PPDGetCurrent(), sourceKeyword, true);
  // Filled by position, so the values must follow the field order of SpecialPageStockMenu. The
  // stock pointer is borrowed from the cover, or NULL without one; newCover and removeCover keep
  // it in step later.
  c.stockMenu = SpecialPageStockMenu{d->bundle, cover ? &cover->stock() : NULL, d->dialogMode, 2,
                                     c.stockButton, c.summary, c.stockIcon};
  SetUpSpecialPageStockMenu(&c.stockMenu);
  if (c.sourcePopup && cover) SetPopupButtonToTicketValue(c.sourcePopup, cover->stock().source());
  if (cover) {
    if (c.sidesPopup) SetPopupButtonToTicketValue(c.sidesPopup, cover->sidesImaged());
    ShowSpecialPageStockSummary(&c.stockMenu);
  } else {
    // Without a cover there is nothing to edit, so the controls start in the same state that
    // removeCover leaves: disabled, with the sides popup on its first item.
    enableCoverControls(c, false);
    if (c.sidesPopup) SetControl32BitValue(c.sidesPopup, 1);
  }
}

// Works from whatever option was set before, because creating an existing cover and removing a
// missing one are both harmless. An unknown option leaves the covers alone.
void chooseOption(_CoversEventHandlerData* d, SInt32 option) {
  switch (option) {
    case kCoverOptionNone:
      RemoveFrontCover(d);
      RemoveBackCover(d);
      break;
    case kCoverOptionFrontOnly:
      NewFrontCover(d);
      RemoveBackCover(d);
      break;
    case kCoverOptionBackOnly:
      RemoveFrontCover(d);
      NewBackCover(d);
      break;
    case kCoverOptionSame:
      NewFrontCover(d);
      NewBackCover(d);
      copyFrontToBack(d);
      // Has to come after NewBackCover, which enables these controls. The back cover follows the
      // front from here on and is not edited by itself.
      enableCoverControls(d->backControls, false);
      break;
    case kCoverOptionDifferent:
      // Coming from the same covers, the back cover keeps the values copied from the front and
      // becomes editable.
      NewFrontCover(d);
      NewBackCover(d);
      break;
    default:
      break;
  }
  redraw(d->optionPicture);
}

bool isStockCommand(UInt32 command) {
  for (UInt32 c : kStockCommands)
    if (c == command) return true;
  return false;
}

// Returns noErr for commands that are finished here and eventNotHandledErr for the rest, so that
// the event can travel on to other handlers.
OSStatus handleCommand(_CoversEventHandlerData* d, const HICommandExtended& command) {
  switch (command.commandID) {
    case kCoverOptionCommand:
      chooseOption(d, GetPopupButtonTicketValue(d->optionPopup));
      return noErr;
    case kFrontSidesCommand:
      if (d->front) d->front->setSidesImaged(GetPopupButtonTicketValue(d->frontControls.sidesPopup));
      redraw(d->frontControls.sidesPicture);
      // With the same covers the back's sides popup is disabled, so its value, cover and picture
      // are brought up to date from here. Sides are copied alone; the stock has not changed.
      if (sameCovers(d) && d->back) {
        d->back->setSidesImaged(d->front ? d->front->sidesImaged() : kCoverBlankOrPreprinted);
        if (d->backControls.sidesPopup)
          SetPopupButtonToTicketValue(d->backControls.sidesPopup, d->back->sidesImaged());
        redraw(d->backControls.sidesPicture);
      }
      return noErr;
    case kBackSidesCommand:
      if (d->back) d->back->setSidesImaged(GetPopupButtonTicketValue(d->backControls.sidesPopup));
      redraw(d->backControls.sidesPicture);
      return noErr;
    case kSourceCommand: {
      // The control in the command's source means something only when the attribute says that a
      // control sent it, so the attribute is tested first. A command from elsewhere is taken to
      // concern the front cover.
      const bool fromBack = (command.attributes & kHICommandFromControl) &&
                            command.source.control == d->backControls.sourcePopup;
      Cover* cover = fromBack ? d->back : d->front;
      ControlRef popup = fromBack ? d->backControls.sourcePopup : d->frontControls.sourcePopup;
      if (cover && popup) cover->stock().setSource(GetPopupButtonTicketValue(popup));
      if (sameCovers(d)) copyFrontToBack(d);
      return noErr;
    }
    case kHICommandOK:
      if (_specialPagesContext)
        UpdateSpecialPagesSummary(_specialPagesContext->listView, _specialPagesContext->frontCover,
                                  _specialPagesContext->inserts, _specialPagesContext->exceptions,
                                  _specialPagesContext->backCover);
      // The value 1 is what makes the callback in RunModalCoversDialog hand the covers back; with
      // 2 the working copies are dropped there.
      d->result = 1;
      QuitAppModalLoopForWindow(d->window);
      return noErr;
    case kHICommandCancel:
      d->result = 2;
      QuitAppModalLoopForWindow(d->window);
      return noErr;
    case kDefaultsCommand:
      DefaultCovers(d);
      return noErr;
    case kHelpCommand:
      DisplayHelp(d->bundle, kCoversHelpPage, NULL);
      return noErr;
    default:
      // The front cover's stock already holds the new choice at this point, so it can be copied at
      // once. The icon is redrawn separately because copyFrontToBack refreshes just the sides and
      // the summary.
      if (isStockCommand(command.commandID) && sameCovers(d)) {
        copyFrontToBack(d);
        redraw(d->backControls.stockIcon);
      }
      return eventNotHandledErr;
  }
}

// Hands the working cover back to the caller's slot and the ticket.
OSStatus handBack(PMTicketRef ticket, CFStringRef key, Cover*& working, Cover** caller) {
  // No working cover means that the user has none now: the caller's cover, if there is one, is
  // deleted and its slot cleared.
  if (!working) {
    delete *caller;
    *caller = NULL;
    return noErr;
  }
  OSStatus status = noErr;
  if (ticket) {
    // The dictionary from asTicket belongs to this function and is released after the ticket call.
    // A NULL dictionary is reported as memFullErr.
    CFMutableDictionaryRef dict = working->asTicket();
    status = dict ? PMTicketSetCFDictionary(ticket, kSpecialPagesClient, key, dict, false) : OSStatus(memFullErr);
    if (dict) CFRelease(dict);
  }
  // An existing cover is updated in place, so pointers to it held elsewhere stay good, and the
  // working copy is deleted. With an empty slot the working cover itself moves to the caller. A
  // failed ticket call does not prevent either.
  if (*caller) {
    (*caller)->setStartPage(working->startPage());
    (*caller)->stock() = working->stock();
    (*caller)->setSidesImaged(working->sidesImaged());
    delete working;
  } else {
    *caller = working;
  }
  // RunModalCoversDialog deletes what is left in d.front and d.back at its end. Clearing the slot
  // keeps it from deleting a cover that now belongs to the caller.
  working = NULL;
  return status;
}

PMTicketRef settingsTicket();

// After OK: the working covers go to the caller and into the ticket; the
// status of the last ticket call that failed.
OSStatus handBackCovers(_CoversEventHandlerData* d, Cover** front, Cover** back) {
  // The working covers leave the dialog: its stock menus no longer point at them.
  SetSpecialPageStock(&d->frontControls.stockMenu, NULL);
  SetSpecialPageStock(&d->backControls.stockMenu, NULL);
  PMTicketRef ticket = settingsTicket();
  // Read now, because handBack sets d->front to NULL even when there was a cover.
  const bool hadFront = d->front != NULL;
  OSStatus status = handBack(ticket, kFrontCoverKey, d->front, front);
  if (d->back) {
    OSStatus s = handBack(ticket, kBackCoverKey, d->back, back);
    // A failure for the back cover replaces the front's status, while success leaves an earlier
    // failure standing.
    if (s != noErr) status = s;
    // With a back cover alone, a front cover stored earlier is taken out of the ticket.
    if (!hadFront && ticket) PMTicketReleaseItem(ticket, kFrontCoverKey);
  } else {
    handBack(ticket, kBackCoverKey, d->back, back);
  }
  return status;
}

// Falls through to the panel's ticket when there is no session, when the lookup fails or when it
// yields no ticket. The result may be NULL; handBack then skips the ticket and still updates the
// caller's covers.
PMTicketRef settingsTicket() {
  PMTicketRef ticket = NULL;
  if (PMPrintSession session = GetCurrentPrintSession())
    if (GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket) == noErr && ticket) return ticket;
  return _specialPagesContext ? _specialPagesContext->ticket : NULL;
}

}  // namespace

CFStringRef CoverOptionPictureName(SInt32 option) {
  for (const auto& row : kOptionPictures)
    if (row.option == option) return row.picture;
  return NULL;
}

CFStringRef CoverSidesPictureName(const Cover* cover) {
  if (!cover) return kSidesPictures[0].picture;
  for (const auto& row : kSidesPictures)
    if (row.sides == cover->sidesImaged()) return row.picture;
  return NULL;
}

// These four functions pair a cover slot with its own set of controls, so callers cannot mix front
// and back.
void NewFrontCover(_CoversEventHandlerData* d) { newCover(d, d->front, d->frontControls); }
void NewBackCover(_CoversEventHandlerData* d) { newCover(d, d->back, d->backControls); }
void RemoveFrontCover(_CoversEventHandlerData* d) { removeCover(d->front, d->frontControls); }
void RemoveBackCover(_CoversEventHandlerData* d) { removeCover(d->back, d->backControls); }

// Sets the popup first, since the option picture is drawn from the popup's value. The caller's
// covers are untouched until OK, so Cancel after Defaults still keeps them.
void DefaultCovers(_CoversEventHandlerData* d) {
  if (d->optionPopup) SetPopupButtonToTicketValue(d->optionPopup, kCoverOptionNone);
  redraw(d->optionPicture);
  RemoveFrontCover(d);
  RemoveBackCover(d);
}

// Expects the window, bundle, mode, ticket and working covers in d. Every control is looked up
// first, because the later steps and the handlers read them from d.
void InitializeCovers(_CoversEventHandlerData* d) {
  WindowRef w = d->window;
  d->optionPopup = StockDialogControl(w, kCoverOptionPopupID);
  d->optionPicture = StockDialogControl(w, kCoverOptionPictureID);
  d->optionLabel = StockDialogControl(w, kCoverOptionLabelID);
  findCoverControls(w, d->frontControls, kFrontSummaryID);
  findCoverControls(w, d->backControls, kBackSummaryID);
  d->jobSummary = StockDialogControl(w, kCoversJobSummaryID);
  d->jobStockIcon = StockDialogControl(w, kCoversJobStockIconID);
  d->jobLabel = StockDialogControl(w, kCoversJobLabelID);
  d->okButton = StockDialogControl(w, kCoversOKButtonID);
  d->cancelButton = StockDialogControl(w, kCoversCancelButtonID);
  d->defaultsButton = StockDialogControl(w, kCoversDefaultsButtonID);

  // 1. The controls.
  SetLocalizedStaticText(d->bundle, CFSTR("Cover Options Label"), d->optionLabel);
  SetLocalizedStaticText(d->bundle, CFSTR("Job Settings Label"), d->jobLabel);
  SetLocalizedControlTitle(d->bundle, CFSTR("OK Command"), d->okButton);
  SetLocalizedControlTitle(d->bundle, CFSTR("Cancel Command"), d->cancelButton);
  SetLocalizedControlTitle(d->bundle, CFSTR("Defaults"), d->defaultsButton);
  if (d->optionPopup) PopulatePopupButtonFromMap(d->bundle, d->optionPopup, CoverOptionMap, 2, 0);
  if (d->jobSummary) SetupTextViewControl(d->jobSummary, 9);
  // The job's stock is shown for reference: the record gets no button, so it cannot be changed
  // from here.
  d->jobStockMenu = SpecialPageStockMenu{d->bundle, d->jobStock, d->dialogMode, 0, NULL, d->jobSummary,
                                         d->jobStockIcon};
  SetUpSpecialPageStockMenu(&d->jobStockMenu);

  // 2. The handlers.
  d->windowHandler = NewEventHandlerUPP(CoversEventHandler);
  d->coverOptionIconHandler = NewEventHandlerUPP(CoverOptionIconEventHandler);
  d->printingOptionIconHandler = NewEventHandlerUPP(PrintingOptionIconEventHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                                {kEventClassMenu, kEventMenuEnableItems}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  InstallWindowEventHandler(w, d->windowHandler, GetEventTypeCount(kWindowEvents), kWindowEvents, d, NULL);
  for (ControlRef picture : {d->frontControls.sidesPicture, d->backControls.sidesPicture})
    if (picture)
      InstallControlEventHandler(picture, d->printingOptionIconHandler, GetEventTypeCount(kDrawEvents), kDrawEvents,
                                 d, NULL);
  if (d->optionPicture)
    InstallControlEventHandler(d->optionPicture, d->coverOptionIconHandler, GetEventTypeCount(kDrawEvents),
                               kDrawEvents, d, NULL);

  // 3. Each cover's controls.
  setUpCoverControls(d, d->frontControls, d->front, CFSTR("Front Cover Paper Label"),
                     CFSTR("Front Cover Source Label"), CFSTR("VKFrontCoverSheet"));
  setUpCoverControls(d, d->backControls, d->back, CFSTR("Back Cover Paper Label"), CFSTR("Back Cover Source Label"),
                     CFSTR("VKBackCoverSheet"));

  // 4. The option the covers make.
  SInt32 option = kCoverOptionNone;
  // The option is not stored but derived from the covers. Two different covers that the user made
  // equal are therefore shown as the same covers next time.
  if (d->front && d->back)
    option = *d->front == *d->back ? kCoverOptionSame : kCoverOptionDifferent;
  else if (d->front)
    option = kCoverOptionFrontOnly;
  else if (d->back)
    option = kCoverOptionBackOnly;
  if (d->optionPopup) SetPopupButtonToTicketValue(d->optionPopup, option);
  // setUpCoverControls left the back controls enabled because a back cover exists, so they are
  // disabled here, as chooseOption does.
  if (option == kCoverOptionSame) enableCoverControls(d->backControls, false);

  // 5. The job's stock and the title.
  ShowSpecialPageStockSummary(&d->jobStockMenu);
  SetLocalizedWindowTitle(d->bundle, d->front || d->back ? CFSTR("Covers Dialog Title Edit")
                                                         : CFSTR("Covers Dialog Title Add"),
                          w);

  // 6. With booklet layout on only no covers or the same covers, printed on
  // no side or both.
  if (SpecialPagesBookletLayoutOn(d->ticket)) {
    // Menu items count from 1 and follow the rows of CoverOptionMap, so these numbers must change
    // along with that map. The same holds for CoverSidesImagedMap below.
    if (MenuRef menu = PopupMenuOf(d->optionPopup))
      for (MenuItemIndex item : {2, 3, 5}) DisableMenuItem(menu, item);
    if (MenuRef menu = PopupMenuOf(d->frontControls.sidesPopup))
      for (MenuItemIndex item : {2, 3}) DisableMenuItem(menu, item);
    if (d->frontControls.sidesPopup) SetControl32BitValue(d->frontControls.sidesPopup, 1);
  }
}

void FinalizeCovers(_CoversEventHandlerData* d) {
  FinalizeSpecialPageStockMenu(&d->frontControls.stockMenu);
  FinalizeSpecialPageStockMenu(&d->backControls.stockMenu);
  FinalizeSpecialPageStockMenu(&d->jobStockMenu);
  // The fields start out zeroed and are reset after disposal, so a UPP that was not created is
  // skipped and none is disposed of twice.
  for (EventHandlerUPP* upp : {&d->windowHandler, &d->coverOptionIconHandler, &d->printingOptionIconHandler}) {
    if (*upp) DisposeEventHandlerUPP(*upp);
    *upp = NULL;
  }
}

OSStatus CoversEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* d = static_cast<_CoversEventHandlerData*>(userData);
  if (!d) return eventNotHandledErr;
  // Answering noErr marks the menu event as handled, so it goes no further.
  if (GetEventClass(event) == kEventClassMenu && GetEventKind(event) == kEventMenuEnableItems) return noErr;
  HICommandExtended command;
  if (!CommandOfEvent(event, &command)) return eventNotHandledErr;
  return handleCommand(d, command);
}

OSStatus CoverOptionIconEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* d = static_cast<_CoversEventHandlerData*>(userData);
  ControlRef control = ControlOfEvent(event);
  if (!d || !control) return eventNotHandledErr;
  // The option comes from the popup at the time of drawing. There is no separate copy of it to
  // keep up to date.
  DrawImage(CoverOptionPictureName(GetPopupButtonTicketValue(d->optionPopup)), control, false);
  return noErr;
}

OSStatus PrintingOptionIconEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* d = static_cast<_CoversEventHandlerData*>(userData);
  ControlRef control = ControlOfEvent(event);
  if (!d || !control) return eventNotHandledErr;
  // One handler serves both pictures, and the control being drawn decides which cover is asked.
  const Cover* cover = control == d->frontControls.sidesPicture ? d->front : d->back;
  DrawImage(CoverSidesPictureName(cover), control, false);
  return noErr;
}

OSStatus RunModalCoversDialog(CFBundleRef bundle, SInt16 dialogMode, Stock* jobStock, Cover** front, Cover** back,
                              short* result, _PaperOutputContext*) {
  if (!bundle || !front || !back) return paramErr;
  if (dialogMode == 1 && !*front && !*back) return paramErr;
  _CoversEventHandlerData d{};
  d.bundle = bundle;
  d.dialogMode = dialogMode;
  d.jobStock = jobStock;
  d.ticket = _specialPagesContext ? _specialPagesContext->ticket : NULL;
  // The dialog edits clones, so the caller's covers stay as they were until handBack runs.
  d.front = *front ? (*front)->clone() : NULL;
  d.back = *back ? (*back)->clone() : NULL;
  OSStatus status = RunSpecialPagesDialog(
      bundle, kCoversNib, kCoversWindow, &d, InitializeCovers,
      [&](_CoversEventHandlerData* c) {
        if (result) *result = c->result;
        // Covers are handed back for result 1 alone. Otherwise the status is noErr and the clones
        // are deleted below.
        return c->result == 1 ? handBackCovers(c, front, back) : OSStatus(noErr);
      },
      FinalizeCovers);
  // What was not handed back (Cancel, or a window that could not be made).
  delete d.front;
  delete d.back;
  return status;
}
