// The production exceptions dialog.
#include "stock/ExceptionsDialog.h"

#include "panels/ImageShiftDialog.h"
#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"
#include "stock/DialogSupport.h"
#include "stock/PageRanges.h"
#include "stock/JobPageMaps.h"

namespace {

// Lets the user give chosen pages their own paper, sides and image shift. RunModalExceptionsDialog
// makes a working page, a clone of the edited one or a new one, and the dialog's settings go into
// that page alone. The page numbers stay as text in the field until OK, when confirm makes one
// clone of the working page for each range and commits them to the list. The draw handler reads
// the working page, so a command must store its value before it redraws. Cancel discards the
// working page and leaves the list as it was.
enum {
  kTabCommand = 'Etab',
  kPlexCommand = 'Eplx',
  kImageShiftCommand = 'Visc',
  kDefaultsCommand = 'rvrt',
  kHelpCommand = 'Vhlp'
};

#define kPaperOutputHelpPage CFSTR("special_pages/tab_add_exceptions_paper_output_d.htm")
#define kImageOptionsHelpPage CFSTR("special_pages/tab_add_exceptions_image_options_d.htm")
#define kImageShiftPicture CFSTR("ImageOptions_ImageShift.gif")

// Maps the working page's plex to the picture that ExceptionsDrawEventHandler draws. The unset
// value has a row of its own; a value without a row draws nothing.
const struct {
  SInt32 plex;
  CFStringRef picture;
} kPlexPictures[] = {
    {kPlexSimplex, CFSTR("2SidedPrinting_1Sided.gif")},
    {kPlexDuplex, CFSTR("2SidedPrinting_2Sided.gif")},
    {kPlexDuplexShort, CFSTR("2SidedPrinting_2SidedFlip.gif")},
    {kSettingMapUnsetValue, CFSTR("2SidedPrinting_PrnDef.gif")},
};

// Pairs a control's ID with the member of the record that holds it, as a pointer to member, so
// that one loop in InitializeExceptions can fill them all.
struct Slot {
  SInt32 id;
  ControlRef _ExceptionsDialogContext::*slot;
};
// A control left out of this table keeps the NULL of the zeroed record. The two tab panes are
// looked up separately because they sit in an array.
const Slot kControls[] = {
    {kExceptionsTabsID, &_ExceptionsDialogContext::tabs},
    {kExceptionsIconID, &_ExceptionsDialogContext::icon},
    {kExceptionPagesFieldID, &_ExceptionsDialogContext::pagesField},
    {kExceptionPagesLabelID, &_ExceptionsDialogContext::pagesLabel},
    {kExceptionPagesInstructionsID, &_ExceptionsDialogContext::pagesInstructions},
    {kExceptionStockSummaryID, &_ExceptionsDialogContext::stockSummary},
    {kExceptionStockButtonID, &_ExceptionsDialogContext::stockButton},
    {kExceptionStockIconID, &_ExceptionsDialogContext::stockIcon},
    {kExceptionStockLabelID, &_ExceptionsDialogContext::stockLabel},
    {kExceptionJobSummaryID, &_ExceptionsDialogContext::jobSummary},
    {kExceptionJobStockIconID, &_ExceptionsDialogContext::jobStockIcon},
    {kExceptionJobLabelID, &_ExceptionsDialogContext::jobLabel},
    {kExceptionPlexPopupID, &_ExceptionsDialogContext::plexPopup},
    {kExceptionPlexPictureID, &_ExceptionsDialogContext::plexPicture},
    {kExceptionPlexLabelID, &_ExceptionsDialogContext::plexLabel},
    {kExceptionShiftSummaryID, &_ExceptionsDialogContext::shiftSummary},
    {kExceptionShiftPictureID, &_ExceptionsDialogContext::shiftPicture},
    {kExceptionShiftLabelID, &_ExceptionsDialogContext::shiftLabel},
    {kExceptionShiftButtonID, &_ExceptionsDialogContext::shiftButton},
    {kExceptionsOKButtonID, &_ExceptionsDialogContext::okButton},
    {kExceptionsCancelButtonID, &_ExceptionsDialogContext::cancelButton},
    {kExceptionsDefaultsButtonID, &_ExceptionsDialogContext::defaultsButton},
};

void showImageShiftSummary(_ExceptionsDialogContext* c) {
  if (c->shiftSummary) UpdateImageShiftSummary(c->bundle, c->shiftSummary, c->working->imageShift(), 4);
}

void showTab(_ExceptionsDialogContext* c) {
  if (c->tabs) UpdateTabControl(c->tabs, 2, c->panes);
}

// Text that gives no valid pages leaves the dialog open: the user is notified, the result stays 2
// and the modal loop goes on, so the entry can be corrected. Nothing has reached the list by then.
OSStatus confirm(_ExceptionsDialogContext* c) {
  CFStringRef text = CopyPagesText(c->pagesField);
  CFMutableArrayRef pages = NULL;
  OSStatus status = CreateExceptionPagesFromText(*c->working, text, &pages);
  // The text may be the constant empty string, for which the release is harmless.
  CFRelease(text);
  if (status != noErr) {
    SpecialPagesUserNotification(status, c->bundle);
    return status;
  }
  // Takes over the pages and frees them, so they must not be used after this call.
  CommitSpecialPages(c->list, c->dialogMode, c->edited, pages);
  c->result = 1;
  QuitAppModalLoopForWindow(c->window);
  return noErr;
}

void runImageShift(_ExceptionsDialogContext* c) {
  _ImageShiftContext shift{};
  shift.bundle = c->bundle;
  shift.ticket = c->ticket;
  // Points into the working page, not at a copy, so that page has to stay alive while the nested
  // dialog runs.
  shift.options = c->working->imageShift();
  short result = 0;
  OSStatus status = RunModalImageShiftDialog(1, 4, &shift, c->working->imageShift(), c->working->stock().size(),
                                             c->working->plex(), &result);
  // The summary is rewritten only when the nested dialog ran without error and was confirmed.
  if (status == noErr && result == 1) showImageShiftSummary(c);
}

OSStatus handleCommand(_ExceptionsDialogContext* c, UInt32 command) {
  switch (command) {
    case kHICommandOK:
      // The status is dropped on purpose of the event's answer: the command counts as handled even
      // when the pages were refused and the dialog stays open.
      confirm(c);
      return noErr;
    case kHICommandCancel:
      c->result = 2;
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case kDefaultsCommand:
      DefaultExceptions(c);
      return noErr;
    case kTabCommand:
      showTab(c);
      return noErr;
    case kHelpCommand:
      // The help page follows the visible tab: value 2 is the image options tab, anything else, or
      // no tab control, gives the paper page.
      DisplayHelp(c->bundle,
                  c->tabs && GetControl32BitValue(c->tabs) == 2 ? kImageOptionsHelpPage : kPaperOutputHelpPage, NULL);
      return noErr;
    case kPlexCommand:
      // Stored before the redraw, because the draw handler picks its picture from the working page
      // and not from the popup.
      c->working->setPlex(GetPopupButtonTicketValue(c->plexPopup));
      if (c->plexPicture) Draw1Control(c->plexPicture);
      return noErr;
    case kImageShiftCommand:
      runImageShift(c);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

}  // namespace

// Makes one page for each range in the text, all with the working page's settings. Ranges 2 and
// 5-7 give two pages, 2 to 2 and 5 to 7. It is all or nothing: *out is set only on success, and
// the caller then owns the array and the pages in it.
OSStatus CreateExceptionPagesFromText(const ExceptionPage& working, CFStringRef text, CFMutableArrayRef* out) {
  if (!text || !out) return paramErr;
  CFArrayRef ranges = NULL;
  OSStatus status = CreatePageRangesBySeparatingString(text, true, &ranges);
  if (status != noErr) return status;
  // Without callbacks the array neither retains nor frees its pages; they have to go through
  // ReleaseSpecialPages.
  CFMutableArrayRef pages = CFArrayCreateMutable(kCFAllocatorDefault, 0, NULL);
  if (!pages) {
    ReleasePageRanges(ranges);
    return memFullErr;
  }
  for (CFIndex i = 0; i < CFArrayGetCount(ranges); ++i) {
    const PageRange* range = PageRangeAtIndex(ranges, i);
    // Tested before the clone is made, so breaking out leaves no page outside the array.
    if (range->first < 1) {
      status = kPageRangeBeforeFirstPage;
      break;
    }
    ExceptionPage* page = working.clone();
    page->setStartPage(range->first);
    // Both ends are inclusive, hence the minus 1: first 5 and count 3 end at 7, and a single page
    // 2 with count 1 ends at 2.
    page->setEndPage(range->first + range->count - 1);
    CFArrayAppendValue(pages, page);
  }
  ReleasePageRanges(ranges);
  if (status != noErr) {
    // The pages made before the failing range go too: nothing changes.
    ReleaseSpecialPages(pages);
    return status;
  }
  *out = pages;
  return noErr;
}

// These controls have no member in the record and no command here, so they are hidden; one that is
// not found is skipped.
void SetupPageColor(_ExceptionsDialogContext* c) {
  for (SInt32 id : {kExceptionPageColorLabelID, kExceptionPageColorPopupID, kExceptionLightenDarkenLabelID,
                    kExceptionLightenDarkenSliderID})
    if (ControlRef control = StockDialogControl(c->window, id)) HideControl(control);
}

// Resets the working page and its controls together. It serves both the Defaults button and the
// opening of a new exception, and it clears the pages field as well, even while an existing page
// is being edited.
void DefaultExceptions(_ExceptionsDialogContext* c) {
  // The stock is reset in place because stockMenu holds a pointer to this same object, which the
  // summary on the next line relies on.
  DefaultStock(&c->working->stock(), 4);
  ShowSpecialPageStockSummary(&c->stockMenu);
  SetPagesText(c->pagesField, CFSTR(""));
  // Set before the picture is redrawn below, or the old plex would be drawn.
  c->working->setPlex(kSettingMapUnsetValue);
  if (c->plexPopup) SetPopupButtonToTicketValue(c->plexPopup, kSettingMapUnsetValue);
  if (c->plexPicture) Draw1Control(c->plexPicture);
  c->working->imageShift()->option = kSettingMapUnsetValue;
  showImageShiftSummary(c);
}

// The order matters: controls are looked up first, then the popup and the stock menus are set up,
// and only then are values shown, since showing them uses all of these.
void InitializeExceptions(_ExceptionsDialogContext* c) {
  for (const Slot& s : kControls) c->*s.slot = StockDialogControl(c->window, s.id);
  c->panes[0] = StockDialogControl(c->window, kExceptionsPaperPaneID);
  c->panes[1] = StockDialogControl(c->window, kExceptionsImagePaneID);
  CFBundleRef b = c->bundle;

  if (c->tabs) {
    // Tab parts are numbered from 1, so the paper tab is 1 and the image tab 2, the number the
    // Help command tests.
    SInt32 tab = 1;
    for (CFStringRef key : {CFSTR("PaperOutput"), CFSTR("ImageOptions")}) {
      CFStringRef title = CopyLocalizedFormattedString(b, key);
      ControlTabInfoRecV1 info{};
      info.version = kControlTabInfoVersionOne;
      info.name = title;
      SetControlData(c->tabs, static_cast<ControlPartCode>(tab++), kControlTabInfoTag, sizeof info, &info);
      if (title) CFRelease(title);
    }
  }
  LimitPagesField(c->pagesField);
  SetLocalizedStaticText(b, CFSTR("Pages Label"), c->pagesLabel);
  SetLocalizedStaticText(b, CFSTR("Page Range Instructions"), c->pagesInstructions);
  SetLocalizedStaticText(b, CFSTR("Paper Summary:"), c->stockLabel);
  SetLocalizedStaticText(b, CFSTR("Job Settings Label"), c->jobLabel);
  SetLocalizedStaticText(b, CFSTR("Two Sided Printing:"), c->plexLabel);
  SetLocalizedStaticText(b, CFSTR("ImageShift:"), c->shiftLabel);
  // Done after the texts are set, because the best size depends on the localized string.
  for (ControlRef label : {c->pagesLabel, c->stockLabel, c->jobLabel, c->plexLabel, c->shiftLabel})
    if (label) SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepTop, NULL, NULL);
  SetLocalizedControlTitle(b, CFSTR("Setup..."), c->shiftButton);
  SetLocalizedControlTitle(b, CFSTR("OK Command"), c->okButton);
  SetLocalizedControlTitle(b, CFSTR("Cancel Command"), c->cancelButton);
  SetLocalizedControlTitle(b, CFSTR("Defaults"), c->defaultsButton);
  // All four move by the same distance, so their layout relative to each other is kept.
  for (ControlRef control : {c->shiftSummary, c->shiftPicture, c->shiftLabel, c->shiftButton})
    if (control) TranslateView(control, 0, -float(kExceptionShiftControlsRise));
  // The popup needs its items before a plex value can be selected in it further down.
  if (c->plexPopup) PopulatePopupButtonFromMap(b, c->plexPopup, PlexMap, 4, 0);
  for (ControlRef view : {c->stockSummary, c->jobSummary, c->shiftSummary})
    if (view) SetupTextViewControl(view, 9);
  // The dialog's icon: the picture of the panel's add-exceptions button,
  // scaled to the image view.
  if (c->icon)
    if (CGImageRef image = ImageImportManager::imageForFilename(CFSTR("ButtonGraphic_AddExceptions.icns")))
      HIImageViewSetImage(c->icon, image);
  // Stores the address of the working page's stock, so the working page must not be replaced while
  // the dialog runs.
  SetUpPagesDialogStockMenus(c, 4);

  c->windowHandler = NewEventHandlerUPP(ExceptionsEventHandler);
  c->drawHandler = NewEventHandlerUPP(ExceptionsDrawEventHandler);
  InstallPagesDialogWindowHandler(c->window, c->windowHandler, c);
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  // One handler draws both pictures and tells them apart by the control in the event.
  for (ControlRef picture : {c->shiftPicture, c->plexPicture})
    if (picture)
      InstallControlEventHandler(picture, c->drawHandler, GetEventTypeCount(kDrawEvents), kDrawEvents, c, NULL);

  if (c->dialogMode == 1) {
    const ExceptionPage* p = c->working;
    // A page from 5 to 5 shows as 5, one from 5 to 7 as 5-7. On OK confirm parses this field
    // again, so the text has to stay in the form of a page list.
    CFStringRef pages =
        p->startPage() == p->endPage()
            ? CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%d"), int(p->startPage()))
            : CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%d-%d"), int(p->startPage()),
                                       int(p->endPage()));
    SetPagesText(c->pagesField, pages);
    CFRelease(pages);
    if (c->plexPopup) SetPopupButtonToTicketValue(c->plexPopup, p->plex());
    ShowSpecialPageStockSummary(&c->stockMenu);
    showImageShiftSummary(c);
    SetLocalizedWindowTitle(b, CFSTR("Edit Exceptions Title"), c->window);
  } else {
    DefaultExceptions(c);
    // The field starts empty, so OK is off until HandlePagesFieldInputLimit receives the event
    // that reports text.
    SetControlEnabled(c->okButton, false);
    SetLocalizedWindowTitle(b, CFSTR("Add Exceptions Title"), c->window);
  }
  // The job's paper is shown for comparison in both modes; Defaults does not touch it.
  ShowSpecialPageStockSummary(&c->jobStockMenu);
  SetupPageColor(c);
  if (ControlRef pageColorPicture = StockDialogControl(c->window, kExceptionPageColorPictureID))
    HideControl(pageColorPicture);
  showTab(c);
  if (c->pagesField) SetKeyboardFocus(c->window, c->pagesField, kControlFocusNextPart);
}

void FinalizeExceptions(_ExceptionsDialogContext* c) { FinalizePagesDialog(c); }

OSStatus ExceptionsEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_ExceptionsDialogContext*>(userData);
  if (!c) return eventNotHandledErr;
  // Input-limit events are answered first, as they carry no command to read.
  if (HandlePagesFieldInputLimit(event, c->okButton)) return noErr;
  HICommandExtended command;
  if (!CommandOfEvent(event, &command)) return eventNotHandledErr;
  return handleCommand(c, command.commandID);
}

OSStatus ExceptionsDrawEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_ExceptionsDialogContext*>(userData);
  ControlRef control = ControlOfEvent(event);
  if (!c || !control) return eventNotHandledErr;
  if (control == c->shiftPicture) {
    DrawImage(kImageShiftPicture, control, false);
  } else if (control == c->plexPicture) {
    CFStringRef picture = NULL;
    // The plex values in the table differ, so at most one row matches. Without a match the picture
    // stays NULL and nothing is drawn, yet the event still counts as handled.
    for (const auto& row : kPlexPictures)
      if (row.plex == c->working->plex()) picture = row.picture;
    if (picture) DrawImage(picture, control, false);
  }
  return noErr;
}

OSStatus RunModalExceptionsDialog(CFBundleRef bundle, SInt16 dialogMode, Stock* jobStock, PMTicketRef ticket,
                                  ExceptionPageList* list, ExceptionPage* edited, short* result) {
  // Checked before the working page is allocated, so a refused call has nothing to free. An edited
  // page is required only in mode 1.
  if (!bundle || !list || !result || (dialogMode == 1 && !edited)) return paramErr;
  _ExceptionsDialogContext c{};
  c.bundle = bundle;
  c.dialogMode = dialogMode;
  c.jobStock = jobStock;
  c.ticket = ticket;
  c.list = list;
  c.edited = edited;
  // Editing works on a clone, so Cancel leaves the original untouched; c.edited still names the
  // original for the update on OK. RunPagesDialog deletes the working page, even when the window
  // cannot be opened.
  c.working = dialogMode == 1 ? edited->clone() : new ExceptionPage;
  return RunPagesDialog(kExceptionsNib, kExceptionsWindow, &c, InitializeExceptions, FinalizeExceptions, result);
}
