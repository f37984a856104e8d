// The booklet creation and booklet options dialogs.
//
// Process-wide state: bookletPaperOutputContext (below).
#include "paperoutput/BookletCreationDialog.h"

#include <cstdio>

#include "paperoutput/FinishingMenu.h"
#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/finishing/FinishingContext.h"
#include "paperoutput/finishing/SquareFoldTrimDialogs.h"
#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/SettingMap.h"
#include "services/SpinControl.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"
#include "stock/StockDialogSupport.h"

// Runs a booklet set-up in one of two app-modal windows and hands the result back through the
// caller's record. runDialog works on a copy of that record, and InitializeUI fills the window
// from it. After that, a control hit goes through ReadValuesFromUI into the copy and back out
// through WriteValuesToUI, which also settles what is enabled and redraws the preview. The panel
// context held here links the creation dialog to the panel's finishing menu and its square fold
// and trim values, so it must be set before runDialog starts. FinalizeUI comes last, once the
// window is gone.
_PaperOutputContext* bookletPaperOutputContext = nullptr;

namespace {

using Context = _BookletCreationContext;

#define kBookletNib CFSTR("BookletCreation")
#define kBookletCreationWindow CFSTR("BookletCreation")
#define kBookletFinishingOptionsWindow CFSTR("BookletFinishingOptions")
#define kBookletOptionsWindow CFSTR("BookletOptions")
#define kBookletHelpPage CFSTR("Paper_Output/Finishing/db_booklet_creation_d.htm")
#define kSquareFoldPicture CFSTR("SquareFoldFinisher.gif")
#define kTrimPicture CFSTR("TrimOuterEdgeFinisher.gif")
// The pictures beside the gutter and creep fields: both shift the pages
// sideways on the sheet.
#define kGutterPicture CFSTR("ImageOptions_ImageShift_Value_X.gif")
#define kCreepPicture CFSTR("ImageOptions_ImageShift_Value_X.gif")

// The installed features that make the options dialog offer the folds.
const CFStringRef kBookletFolderFeatures[] = {CFSTR("BookletFoldKey"), CFSTR("BiFoldMultiple"),
                                              CFSTR("BiFoldStapleMultiple")};

// The panel's staple items, which the creation dialog enables only while no
// booklet choice is on.
const UInt32 kStapleCommands[] = {kFinishingOneStapleCommand, kFinishingTwoStaplesCommand,
                                  kFinishingFourStaplesCommand};

// The preview by fold, then layout on with outlines, layout on without,
// layout off.
struct PreviewRow {
  SInt32 fold;  // 0: any other fold
  CFStringRef outlined, plain, layoutOff;
};
// BookletPreviewPicture falls back to index 2 by number, so the catch-all row has to stay third. A
// row for a further fold can go after it without changing that index.
const PreviewRow kPreviews[] = {
    {kFoldBiFoldMultipleInside, CFSTR("BookletCreation_Booklet-Fold-Outlines.gif"),
     CFSTR("BookletCreation_Booklet-Fold.gif"), CFSTR("BookletCreation_Fold.gif")},
    {kFoldBookletFoldAndStaple, CFSTR("BookletCreation_Booklet-Fold-Staple-Outlines.gif"),
     CFSTR("BookletCreation_Booklet-Fold-Staple.gif"), CFSTR("BookletCreation_Fold-Staple.gif")},
    {0, CFSTR("BookletCreation_Booklet-Outlines.gif"), CFSTR("BookletCreation_Booklet.gif"),
     CFSTR("BookletCreation_None.gif")},
};

// These are the two folds that have a radio of their own. WriteValuesToUI turns "None" off for any
// fold accepted here, so accepting a third one without giving it a radio would leave the whole
// group blank.
bool isBookletFold(SInt32 fold) { return fold == kFoldBiFoldMultipleInside || fold == kFoldBookletFoldAndStaple; }

ControlRef find(WindowRef window, SInt32 id) { return StockDialogControl(window, id); }

// A missing control counts as off, and setOn skips it, so the same read and write code can run on
// a window that lacks some of the controls.
bool isOn(ControlRef control) { return control && GetControl32BitValue(control) != 0; }
void setOn(ControlRef control, bool on) {
  if (control) SetControl32BitValue(control, on ? 1 : 0);
}

// The options dialog gets nullptr even if an earlier creation dialog left the global set. That one
// test keeps the options dialog away from the panel's menu and values.
_PaperOutputContext* panelOf(const Context* c) { return c->creationMode ? bookletPaperOutputContext : nullptr; }

// Without a panel the answer is false, so the options dialog never counts as allowing square fold
// or trim.
bool squareFoldTrimAllowed(const Context* c) {
  const _PaperOutputContext* panel = panelOf(c);
  return panel && panel->squareFoldTrimAllowed;
}

void enableSquareFoldGroup(Context* c, bool enabled) {
  for (ControlRef control : {c->squareFoldButton, c->trimButton, c->squareFoldPicture, c->trimPicture})
    SetControlEnabled(control, enabled);
}

// The current print session's print-settings ticket, or NULL.
PMTicketRef currentPrintSettings() {
  // Having no session and failing to get its ticket both come out as NULL, which the callers
  // accept: the booklet is then allowed and the size popup starts without a job stock.
  PMTicketRef ticket = nullptr;
  PMPrintSession session = GetCurrentPrintSession();
  if (!session || GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket) != noErr) return nullptr;
  return ticket;
}

// What the special pages in the ticket say about a booklet: the first of
// the exception list, the insert list, the front cover and the back cover
// that is present decides. A list with entries rules a booklet out, an
// empty one says nothing (*decided false); a front cover allows it (its
// back cover is then the same), a back cover of its own rules it out.
// Nothing present allows it.
bool specialPagesAllowBooklet(PMTicketRef ticket, bool* decided) {
  *decided = true;
  if (!ticket) return true;
  // The order of the keys matters, because the first list present ends the search. With an empty
  // exception list and three inserts, the loop returns at the exception list with *decided false,
  // and neither the inserts nor the covers are looked at. A value that is not an array counts as
  // absent. The values are borrowed from the ticket, so nothing is released here.
  for (CFStringRef key : {kSpecialPagesExceptionListKey, kSpecialPagesInsertListKey}) {
    CFArrayRef list = nullptr;
    if (PMTicketGetCFArray(ticket, kPMTopLevel, kPMTopLevel, key, &list) == noErr && list &&
        CFGetTypeID(list) == CFArrayGetTypeID()) {
      if (CFArrayGetCount(list) > 0) return false;
      *decided = false;
      return true;
    }
  }
  // A front cover is tested before a back cover, so a ticket with both allows the booklet. Only a
  // back cover without a front cover reaches the refusal below.
  CFDictionaryRef cover = nullptr;
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kSpecialPagesFrontCoverKey, &cover) == noErr && cover)
    return true;
  cover = nullptr;
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kSpecialPagesBackCoverKey, &cover) == noErr && cover)
    return false;
  return true;
}

// The enabled state of the panel's staple items, to be put back on Cancel.
struct StapleItemStates {
  // The two arrays run parallel to kStapleCommands, and the loops that use them count to 3. A
  // fourth staple command means changing the array sizes and both loops.
  MenuRef menu = nullptr;
  bool enabled[3] = {true, true, true};
  bool known[3] = {false, false, false};
};

StapleItemStates saveStapleItems(const _PaperOutputContext* panel) {
  StapleItemStates states;
  // With no panel the menu stays NULL, which makes restoreStapleItems do nothing. The options
  // dialog can therefore go through the same save and restore calls.
  states.menu = panel ? GetFinishingMenu(panel) : nullptr;
  if (!states.menu) return states;
  for (int i = 0; i < 3; ++i) {
    MenuRef itemMenu = nullptr;
    MenuItemIndex item = 0;
    // A command that is not in the menu stays marked unknown, so the restore does not force the
    // default "enabled" on an item whose state was never read.
    if (GetIndMenuItemWithCommandID(states.menu, kStapleCommands[i], 1, &itemMenu, &item) != noErr) continue;
    states.known[i] = true;
    states.enabled[i] = IsMenuItemEnabled(itemMenu, item);
  }
  return states;
}

void restoreStapleItems(const StapleItemStates& states) {
  // runDialog calls this after Cancel or a failed set-up. After OK it is skipped, and the items
  // keep the state that matches the booklet just chosen.
  if (!states.menu) return;
  for (int i = 0; i < 3; ++i)
    if (states.known[i]) SetFinishingItemsEnabled(states.menu, kStapleCommands[i], states.enabled[i]);
}

void installDrawHandler(ControlRef control, EventHandlerUPP upp, void* userData) {
  // A missing picture control or a UPP that could not be made just means no custom drawing; the
  // rest of the dialog still works.
  if (!control || !upp) return;
  static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
  InstallControlEventHandler(control, upp, GetEventTypeCount(kDraw), kDraw, userData, nullptr);
}

// A spin group: label (right edge kept), field, arrows and range text.
void setUpSpinGroup(Context* c, ControlRef label, CFStringRef labelKey, ControlRef arrows, ControlRef range,
                    CFStringRef rangeKey, CFStringRef low, CFStringRef high, ControlRef icon, CFStringRef picture) {
  // The label gets its text before its best rectangle is worked out, since the size depends on the
  // translated text. Range, arrows and icon may each be missing. The low and high strings only
  // fill in the range text here, and the caller still owns them.
  CFBundleRef bundle = c->params->bundle;
  SetLocalizedStaticText(bundle, labelKey, label);
  SetControlBestRect(label, kBestRectKeepRight, nullptr, nullptr);
  if (range) SetLocalizedStaticText(bundle, rangeKey, range, low, high);
  if (arrows) CreateSpinControl(arrows);
  if (icon) ShowPictureInControl(icon, picture);
}

// The popup's first item (the job's own size) reads "Off".
void titleFirstSizeItem(Context* c) {
  // This has to run after InitializeStockSizeMenuButton has built the menu, because it renames
  // item 1 of what is there. The copied title is released once the menu item has been given its
  // text.
  MenuRef menu = nullptr;
  if (GetControlData(c->sizePopup, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu,
                     nullptr) != noErr ||
      !menu)
    return;
  if (CFStringRef off = CopyLocalizedFormattedString(c->params->bundle, CFSTR("Off"))) {
    SetMenuItemTextWithCFString(menu, 1, off);
    CFRelease(off);
  }
  // A popup button can only take values up to its maximum, so the maximum is matched to the number
  // of items the menu now has.
  SetControl32BitMaximum(c->sizePopup, CountMenuItems(menu));
}

void setUpSizePopup(Context* c, PMTicketRef ticket) {
  // Without a ticket, or without a job stock in it, jobStock stays NULL and the Stock is built
  // from that.
  CFDictionaryRef jobStock = nullptr;
  if (ticket) PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kJobLevelStockKey, &jobStock);
  // The context owns this Stock, while the menu data only holds a pointer to it. FinalizeUI
  // therefore finalizes the menu button first and deletes the stock afterwards.
  c->stock = new Stock(jobStock);
  c->stockMenuData.bundle = c->params->bundle;
  c->stockMenuData.stock = c->stock;
  c->stockMenuData.dialogMode = kDialogModeEdit;
  c->stockMenuData.jobContext = 4;
  InitializeStockSizeMenuButton(c->sizePopup, &c->stockMenuData);
  // The flag tells FinalizeUI that there is menu data to finalize. It stays false when the window
  // has no size popup and this function is not called.
  c->stockMenuInitialized = true;
  titleFirstSizeItem(c);
}

void lookUpControls(Context* c) {
  // This must come before the rest of the set-up, which works on these fields and not on IDs. A
  // control the window lacks is left for later code to test.
  WindowRef w = c->window;
  c->finishingLabel = find(w, kBookletFinishingLabelID);
  c->foldNone = find(w, kBookletFoldNoneID);
  c->fold = find(w, kBookletFoldID);
  c->foldStaple = find(w, kBookletFoldStapleID);
  c->layoutLabel = find(w, kBookletLayoutLabelID);
  c->layoutNone = find(w, kBookletLayoutNoneID);
  c->layoutOn = find(w, kBookletLayoutOnID);
  c->drawOutlines = find(w, kBookletDrawOutlinesID);
  c->sizeLabel = find(w, kBookletSizeLabelID);
  c->sizePopup = find(w, kBookletSizePopupID);
  c->gutterLabel = find(w, kBookletGutterLabelID);
  c->gutterField = find(w, kBookletGutterFieldID);
  c->gutterArrows = find(w, kBookletGutterArrowsID);
  c->gutterRange = find(w, kBookletGutterRangeID);
  c->gutterIcon = find(w, kBookletGutterIconID);
  c->creepLabel = find(w, kBookletCreepLabelID);
  c->creepField = find(w, kBookletCreepFieldID);
  c->creepArrows = find(w, kBookletCreepArrowsID);
  c->creepRange = find(w, kBookletCreepRangeID);
  c->creepIcon = find(w, kBookletCreepIconID);
  c->squareFoldPicture = find(w, kBookletSquareFoldPictureID);
  c->squareFoldButton = find(w, kBookletSquareFoldButtonID);
  c->trimPicture = find(w, kBookletTrimPictureID);
  c->trimButton = find(w, kBookletTrimButtonID);
  c->preview = find(w, kBookletPreviewID);
  c->okButton = find(w, kBookletOKButtonID);
  c->cancelButton = find(w, kBookletCancelButtonID);
}

void titleControls(Context* c) {
  CFBundleRef bundle = c->params->bundle;
  const UInt32 kLabelFlags = kBestRectKeepLeft | kBestRectKeepRight | kBestRectKeepTop;
  // Each static text is set before its best rectangle is computed, so that the rectangle fits the
  // translated wording.
  SetLocalizedStaticText(bundle, CFSTR("Booklet Finishing:"), c->finishingLabel);
  SetControlBestRect(c->finishingLabel, kLabelFlags, nullptr, nullptr);
  SetLocalizedControlTitle(bundle, CFSTR("None"), c->foldNone);
  SetLocalizedControlTitle(bundle, CFSTR("Booklet Fold"), c->fold);
  SetLocalizedControlTitle(bundle, CFSTR("Booklet Fold and Staple"), c->foldStaple);
  SetLocalizedStaticText(bundle, CFSTR("Booklet Layout:"), c->layoutLabel);
  SetControlBestRect(c->layoutLabel, kLabelFlags, nullptr, nullptr);
  SetLocalizedControlTitle(bundle, CFSTR("None"), c->layoutNone);
  SetLocalizedControlTitle(bundle, CFSTR("Booklet Layout"), c->layoutOn);
  SetLocalizedControlTitle(bundle, CFSTR("Draw Outlines"), c->drawOutlines);
  SetControlBestRect(c->drawOutlines, kBestRectKeepLeft | kBestRectKeepTop | kBestRectKeepBottom, nullptr, nullptr);
  SetLocalizedStaticText(bundle, CFSTR("Fit to New Size Label"), c->sizeLabel);
}

void enableBookletChoices(Context* c, bool enabled) {
  // The "None" radios are left out on purpose: with the choices disabled, the user can still
  // switch an existing booklet off.
  for (ControlRef control : {c->layoutOn, c->fold, c->foldStaple}) SetControlEnabled(control, enabled);
}

// The panel's staple items follow the booklet choices on screen.
void updateStapleItems(Context* c) {
  _PaperOutputContext* panel = panelOf(c);
  MenuRef menu = panel ? GetFinishingMenu(panel) : nullptr;
  if (!menu) return;
  // This reads the controls and not the record, so WriteValuesToUI has to set the radios before
  // calling it. Layout alone is enough to block staples: with "Booklet Layout" on and fold "None",
  // noBooklet is false and the three staple items are disabled.
  const bool noBooklet = !isOn(c->layoutOn) && !isOn(c->fold) && !isOn(c->foldStaple);
  for (UInt32 command : kStapleCommands) SetFinishingItemsEnabled(menu, command, noBooklet);
}

// The square fold or trim dialog on the panel's values, which are copied
// back whatever the dialog's outcome (its Cancel leaves them as they were).
OSStatus runSquareFoldOrTrim(Context* c, UInt32 command) {
  // The square fold and trim values pass directly between the panel and the sub-dialog. They are
  // not part of the working record, so they do not wait for this dialog's OK.
  _PaperOutputContext* panel = panelOf(c);
  // Answering noErr without a panel still counts the command as handled, so it goes no further.
  if (!panel) return noErr;
  _FinishingContext finishing{};
  finishing.bundle = c->params->bundle;
  CopySquareFoldTrimToFinishingContext(panel, &finishing);
  if (command == kBookletSquareFoldCommand)
    RunModalSquareFoldDialog(&finishing);
  else
    RunModalTrimOutsideEdgeDialog(&finishing);
  CopySquareFoldTrimToPanelContext(&finishing, panel);
  return noErr;
}

OSStatus controlHit(Context* c, EventRef event) {
  ControlRef hit = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof hit, nullptr, &hit);
  if (!hit) return eventNotHandledErr;
  ControlID id{};
  GetControlID(hit, &id);
  if (id.signature == kBookletSignature) {
    switch (id.id) {
      case kBookletFoldNoneID:
      case kBookletFoldID:
      case kBookletFoldStapleID: {
        // The radios are separate controls, so the hit one is turned on and its neighbours off by
        // hand. This has to be finished before ReadValuesFromUI runs below, as that takes the
        // choice from the controls.
        setOn(c->foldNone, id.id == kBookletFoldNoneID);
        setOn(c->fold, id.id == kBookletFoldID);
        setOn(c->foldStaple, id.id == kBookletFoldStapleID);
        // Choosing a fold also turns the layout on, and choosing "None" turns it off. The reverse
        // does not hold: a layout hit leaves the fold alone, so a fold with the layout off can
        // still be picked afterwards.
        const bool folded = id.id != kBookletFoldNoneID;
        setOn(c->layoutOn, folded);
        setOn(c->layoutNone, !folded);
        if (c->creationMode) enableSquareFoldGroup(c, folded && squareFoldTrimAllowed(c));
        break;
      }
      case kBookletLayoutNoneID:
      case kBookletLayoutOnID:
        setOn(c->layoutNone, id.id == kBookletLayoutNoneID);
        setOn(c->layoutOn, id.id == kBookletLayoutOnID);
        break;
      default:
        break;
    }
  }
  // This runs for every hit, whatever the control, so the arrows, the size popup and the outline
  // box are picked up too. Reading comes first; writing first would put the old record back over
  // the user's change.
  ReadValuesFromUI(c);
  WriteValuesToUI(c);
  // The hit is reported as not handled so that it carries on to the other handlers, including the
  // standard ones that turn a button press into its command.
  return eventNotHandledErr;
}

OSStatus command(Context* c, EventRef event) {
  HICommand cmd{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd) != noErr)
    return eventNotHandledErr;
  switch (cmd.commandID) {
    case kBookletHelpCommand:
      DisplayHelp(c->params->bundle, kBookletHelpPage, nullptr);
      return noErr;
    case kBookletOKCommand:
      // Only OK clears the flag. runDialog sets it before the loop, so a loop that ends in another
      // way counts as Cancel, and the Cancel case below has nothing to record.
      c->cancelled = false;
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case kBookletCancelCommand:
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case kBookletSquareFoldCommand:
    case kBookletTrimCommand:
      return runSquareFoldOrTrim(c, cmd.commandID);
    default:
      return eventNotHandledErr;
  }
}

// The shared run of both dialogs.
OSStatus runDialog(_BookletCreationParams* params, CFStringRef windowName, CFStringRef titleKey, bool creation) {
  if (!params) return paramErr;
  WindowRef window = nullptr;
  OSStatus status = CreateStockDialogWindow(params->bundle, kBookletNib, windowName,
                                            creation ? "RunModalBookletCreationDialog" : "RunModalBookletOptionsDialog",
                                            &window);
  if (status != noErr) return status;

  // Edits go to this copy, and the caller's record is assigned only at the very end. A failed
  // set-up or a Cancel thus leaves the caller's values as they were.
  _BookletCreationParams working = *params;
  Context c{};
  c.params = &working;
  c.window = window;
  // The mode is set here, ahead of InitializeUI, because panelOf depends on it and the next line
  // already needs the panel.
  c.creationMode = creation;
  // The snapshot must be taken before InitializeUI, whose call to WriteValuesToUI already changes
  // the staple items.
  const StapleItemStates staples = saveStapleItems(panelOf(&c));
  SetLocalizedWindowTitle(params->bundle, titleKey, window);
  status = InitializeUI(&c, creation ? kBookletCreationMode : kBookletOptionsMode);
  c.cancelled = true;
  RunStockDialog(window, status, creation ? "RunModalBookletCreationDialog" : "RunModalBookletOptionsDialog");
  // The final read happens while the window still exists, because disposing of it also disposes of
  // its controls. It catches values that changed without a control hit.
  if (status == noErr && !c.cancelled) ReadValuesFromUI(&c);
  // The window goes before FinalizeUI so that its event handlers are removed before the UPPs they
  // use are disposed of.
  DisposeWindow(window);
  FinalizeUI(&c);
  if (status != noErr) {
    restoreStapleItems(staples);
    return status;
  }
  if (c.cancelled) {
    restoreStapleItems(staples);
    return kBookletCancelled;
  }
  *params = working;
  return noErr;
}

}  // namespace

CFStringRef BookletPreviewPicture(SInt32 fold, SInt32 layout, SInt32 drawOutlines) {
  // An unlisted fold keeps the catch-all row. For example, fold-and-staple with the layout on and
  // outlines not set to Yes gives "BookletCreation_Booklet-Fold-Staple.gif"; the same fold with
  // the layout off gives "BookletCreation_Fold-Staple.gif", whatever the outline value.
  const PreviewRow* row = &kPreviews[2];
  for (const PreviewRow& candidate : kPreviews)
    if (candidate.fold == fold) row = &candidate;
  if (layout != kBookletLayoutOn) return row->layoutOff;
  return drawOutlines == kBookletDrawOutlinesYes ? row->outlined : row->plain;
}

OSStatus InitializeUI(_BookletCreationContext* c, SInt32 mode) {
  if (!c || !c->params || !c->window) return paramErr;
  c->creationMode = mode == kBookletCreationMode;
  lookUpControls(c);
  titleControls(c);

  // A booklet is allowed unless the ticket says otherwise. The ticket is consulted only when the
  // window has a size popup, and an undecided answer leaves this true.
  c->specialPagesAllowBooklet = true;
  if (c->sizePopup) {
    PMTicketRef ticket = currentPrintSettings();
    bool decided = true;
    const bool allowed = specialPagesAllowBooklet(ticket, &decided);
    if (decided) {
      c->specialPagesAllowBooklet = allowed;
      // In the options dialog this is the only place that sets the enabled state of the booklet
      // choices. In the creation dialog WriteValuesToUI works it out again from the stored flag.
      enableBookletChoices(c, allowed);
    }
    setUpSizePopup(c, ticket);
  }

  CFBundleRef bundle = c->params->bundle;
  setUpSpinGroup(c, c->gutterLabel, CFSTR("Gutter Label"), c->gutterArrows, c->gutterRange,
                 CFSTR("Gutter Range Label"), CFSTR("0"), CFSTR("216"), c->gutterIcon, kGutterPicture);
  // The creep limits go through the number formatter with one decimal so that they follow the
  // local number style. They are created here and released once the range text has been set.
  CFStringRef creepLow = CreateLocalizedCFStringFromNumberWithDecimals(0, 1);
  CFStringRef creepHigh = CreateLocalizedCFStringFromNumberWithDecimals(kMaximumCreep, 1);
  setUpSpinGroup(c, c->creepLabel, CFSTR("Creep Label"), c->creepArrows, c->creepRange, CFSTR("Creep Range Label"),
                 creepLow, creepHigh, c->creepIcon, kCreepPicture);
  if (creepLow) CFRelease(creepLow);
  if (creepHigh) CFRelease(creepHigh);

  c->finisherHandlerUPP = NewEventHandlerUPP(SquareFoldAndTrimFinisherHandler);
  installDrawHandler(c->squareFoldPicture, c->finisherHandlerUPP, c);
  installDrawHandler(c->trimPicture, c->finisherHandlerUPP, c);
  for (ControlRef control : {c->squareFoldButton, c->trimButton, c->squareFoldPicture, c->trimPicture})
    if (control) HideControl(control);

  c->eventHandlerUPP = NewEventHandlerUPP(BookletCreationEventHandler);
  installDrawHandler(c->preview, c->eventHandlerUPP, c);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  // The status is kept while the set-up goes on, so the window and the context are complete even
  // on failure and runDialog can tear both down in the usual way.
  const OSStatus status = InstallWindowEventHandler(c->window, c->eventHandlerUPP, GetEventTypeCount(kWindowEvents),
                                                    kWindowEvents, c, nullptr);

  SetLocalizedControlTitle(bundle, CFSTR("OK Command"), c->okButton);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel Command"), c->cancelButton);
  ArrangeOKCancelPair(c->okButton, c->cancelButton);

  // Values go in only after the popup and the arrows have been built, since both are written to
  // here.
  WriteValuesToUI(c);
  if (c->creationMode && !squareFoldTrimAllowed(c)) enableSquareFoldGroup(c, false);
  return status;
}

void WriteValuesToUI(_BookletCreationContext* c) {
  const _BookletCreationParams& p = *c->params;
  _PaperOutputContext* panel = panelOf(c);
  const bool folded = isBookletFold(p.bookletFold);

  // A fold that is neither booklet fold shows as "None" without being changed in the record;
  // ReadValuesFromUI keeps its side of that bargain.
  setOn(c->foldStaple, p.bookletFold == kFoldBookletFoldAndStaple);
  setOn(c->fold, p.bookletFold == kFoldBiFoldMultipleInside);
  setOn(c->foldNone, !folded);
  if (c->creationMode) {
    enableSquareFoldGroup(c, folded && squareFoldTrimAllowed(c));
    // A booklet goes with neither staples nor the special pages that rule
    // it out; the "None" radios stay, so a booklet already on can be
    // turned off.
    enableBookletChoices(c, c->specialPagesAllowBooklet && !StaplesChosen(panel));
  }

  setOn(c->layoutNone, p.bookletLayout == kBookletLayoutOff);
  setOn(c->layoutOn, p.bookletLayout == kBookletLayoutOn);
  setOn(c->drawOutlines, p.drawOutlines == kBookletDrawOutlinesYes);
  if (c->sizePopup) SetPopupButtonToTicketValue(c->sizePopup, p.newPaperSize);
  if (c->gutterArrows) SetSpinControlValue(c->gutterArrows, p.gutter, 0);
  if (c->creepArrows) SetSpinControlValue(c->creepArrows, p.creep, 0);
  // This must follow the radio settings above, which it reads back to decide whether staples may
  // be offered.
  if (c->creationMode) updateStapleItems(c);

  const bool layoutOn = p.bookletLayout == kBookletLayoutOn;
  for (ControlRef control :
       {c->drawOutlines, c->sizePopup, c->gutterArrows, c->gutterField, c->creepArrows, c->creepField})
    SetControlEnabled(control, layoutOn);
  // The preview comes last and is redrawn at once. Its draw handler takes the picture from the
  // record, which is already up to date by now.
  if (c->preview) Draw1Control(c->preview);
}

void ReadValuesFromUI(_BookletCreationContext* c) {
  _BookletCreationParams& p = *c->params;
  // "None" gives 1 only in place of a booklet fold: a fold the radios do
  // not show (another finishing's) stays as it is.
  if (isOn(c->foldNone)) {
    // A hit stores its result in the record straight away, so the original value survives only
    // while the radios stay untouched. Choosing a booklet fold and then "None" gives 1, not the
    // fold the dialog opened with.
    if (isBookletFold(p.bookletFold)) p.bookletFold = 1;
  } else if (isOn(c->fold)) {
    p.bookletFold = kFoldBiFoldMultipleInside;
  } else if (isOn(c->foldStaple)) {
    p.bookletFold = kFoldBookletFoldAndStaple;
  }
  // If neither layout radio is on, the stored layout stays, so a value that is neither On nor Off
  // is kept until the user picks one.
  if (c->layoutNone) {
    if (isOn(c->layoutNone))
      p.bookletLayout = kBookletLayoutOff;
    else if (isOn(c->layoutOn))
      p.bookletLayout = kBookletLayoutOn;
  }
  // Likewise an outline value other than 2 stays while the box is clear.
  if (c->drawOutlines) {
    // Ticking the box and clearing it again ends at kBookletDrawOutlinesNo, even if the record
    // started with some other value.
    if (isOn(c->drawOutlines))
      p.drawOutlines = kBookletDrawOutlinesYes;
    else if (p.drawOutlines == kBookletDrawOutlinesYes)
      p.drawOutlines = kBookletDrawOutlinesNo;
  }
  if (c->sizePopup) p.newPaperSize = GetPopupButtonTicketValue(c->sizePopup);
  if (c->gutterArrows) p.gutter = GetControl32BitValue(c->gutterArrows);
  if (c->creepArrows) p.creep = GetControl32BitValue(c->creepArrows);
}

void FinalizeUI(_BookletCreationContext* c) {
  // Pointers and flags are reset as they are released, so a second call finds nothing left to
  // free.
  if (!c) return;
  if (c->stockMenuInitialized) FinalizeStockMenuButton(c->sizePopup, &c->stockMenuData);
  c->stockMenuInitialized = false;
  delete c->stock;
  c->stock = nullptr;
  c->stockMenuData.stock = nullptr;
  if (c->eventHandlerUPP) DisposeEventHandlerUPP(c->eventHandlerUPP);
  if (c->finisherHandlerUPP) DisposeEventHandlerUPP(c->finisherHandlerUPP);
  c->eventHandlerUPP = c->finisherHandlerUPP = nullptr;
}

OSStatus BookletCreationEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<Context*>(userData);
  if (!c || !event) return eventNotHandledErr;
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassControl && kind == kEventControlDraw) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    // The draw handler is installed on the preview alone, and this check holds it to that control
    // even if a draw event arrives from another one.
    if (!control || control != c->preview) return eventNotHandledErr;
    const _BookletCreationParams& p = *c->params;
    DrawImage(BookletPreviewPicture(p.bookletFold, p.bookletLayout, p.drawOutlines), control, false);
    return noErr;
  }
  if (eventClass == kEventClassControl && kind == kEventControlHit) return controlHit(c, event);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) return command(c, event);
  return eventNotHandledErr;
}

OSStatus SquareFoldAndTrimFinisherHandler(EventHandlerCallRef, EventRef event, void*) {
  if (!event || GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlDraw)
    return eventNotHandledErr;
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  // The control's ID picks the picture, so this handler needs no context and ignores its user
  // data.
  ControlID id{};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kBookletSignature) return eventNotHandledErr;
  if (id.id == kBookletSquareFoldPictureID)
    DrawImage(kSquareFoldPicture, control, false);
  else if (id.id == kBookletTrimPictureID)
    DrawImage(kTrimPicture, control, false);
  else
    return eventNotHandledErr;
  return noErr;
}

OSStatus RunModalBookletCreationDialog(_BookletCreationParams* params, void* panelContext) {
  if (!params) return paramErr;
  // This is set before runDialog, which needs the panel from its first steps, and after the NULL
  // check, so a refused call leaves the earlier context in place. It stays set when the dialog
  // closes.
  bookletPaperOutputContext = static_cast<_PaperOutputContext*>(panelContext);
  return runDialog(params, kBookletCreationWindow, CFSTR("Booklet Creation"), true);
}

OSStatus RunModalBookletOptionsDialog(_BookletCreationParams* params) {
  bool folder = false;
  // One installed feature is enough, and the remaining ones are not asked about once one is found.
  // A NULL record is left for runDialog to refuse.
  for (CFStringRef feature : kBookletFolderFeatures) folder = folder || getInstalledFeature(feature);
  return runDialog(params, folder ? kBookletFinishingOptionsWindow : kBookletOptionsWindow,
                   CFSTR("Booklet Options Title"), false);
}

void ForgetBookletPaperOutputContext(const _PaperOutputContext* context) {
  // The comparison matters when there is more than one panel context: freeing an older one must
  // not clear the pointer to a newer one.
  if (bookletPaperOutputContext == context) bookletPaperOutputContext = nullptr;
}
