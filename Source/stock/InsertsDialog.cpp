// The inserts dialog.
#include "stock/InsertsDialog.h"

#include <vector>

#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/SpinControl.h"
#include "services/ViewLayout.h"
#include "stock/DialogSupport.h"
#include "stock/PageRanges.h"
#include "stock/JobPageMaps.h"

namespace {

// Turns a page list, a quantity and a stock chosen in a modal dialog into new inserts.
// RunModalInsertsDialog fills a context on its stack and hands it to RunPagesDialog with the
// set-up and clean-up functions; the same context is the user data of both event handlers, so all
// of them share it. Commands pass through InsertsEventHandler to handleCommand, where OK runs
// confirm and Cancel ends the loop. On OK the stock comes from the working insert, but the pages
// are read from the controls.
enum { kInsertOptionCommand = 'Iopt', kDefaultsCommand = 'rvrt', kHelpCommand = 'Vhlp' };
#define kInsertsHelpPage CFSTR("special_pages/db_add_inserts_d.html")

// Looked up by the option popup's ticket value when the picture is drawn, so a new option needs a
// row here to get a picture.
const struct {
  SInt32 option;
  CFStringRef picture;
} kOptionPictures[] = {
    {kInsertOptionAfterPage, CFSTR("SpclPgs_InsertsOptions-AfterPage(s).gif")},
    {kInsertOptionBeforePage1, CFSTR("SpclPgs_InsertsOptions-BeforePage1.gif")},
};

void enablePages(_InsertsDialogContext* c, bool enabled) {
  SetControlEnabled(c->pagesField, enabled);
  SetControlEnabled(c->pagesLabel, enabled);
  SetControlEnabled(c->pagesInstructions, enabled);
}

// Tests the length only; whether the text is a valid page list is left to confirm. The copied
// string belongs to this function and is released before returning.
bool pagesTextEmpty(_InsertsDialogContext* c) {
  CFStringRef text = CopyPagesText(c->pagesField);
  const bool empty = CFStringGetLength(text) == 0;
  CFRelease(text);
  return empty;
}

// An insert before page 1 needs no page list, so the field is emptied and disabled and OK is
// allowed at once. For the other option OK depends on the field holding text. The picture is
// redrawn last because its draw handler reads the popup.
void chooseOption(_InsertsDialogContext* c, SInt32 option) {
  if (option == kInsertOptionBeforePage1) {
    SetPagesText(c->pagesField, CFSTR(""));
    enablePages(c, false);
    SetControlEnabled(c->okButton, true);
  } else {
    enablePages(c, true);
    SetControlEnabled(c->okButton, !pagesTextEmpty(c));
  }
  if (c->optionPicture) Draw1Control(c->optionPicture);
}

// Sets the result and ends the loop only after the inserts are committed. A page list that cannot
// be parsed is reported to the user and leaves the dialog open with the insert list unchanged.
OSStatus confirm(_InsertsDialogContext* c) {
  std::vector<SInt32> pages;
  if (GetPopupButtonTicketValue(c->optionPopup) == kInsertOptionBeforePage1) {
    // Page 0 stands for the place before page 1; InitializeInserts reads it back the same way when
    // such an insert is edited.
    pages.push_back(0);
  } else {
    CFStringRef text = CopyPagesText(c->pagesField);
    CFArrayRef ranges = NULL;
    OSStatus status = CreatePageRangesBySeparatingString(text, false, &ranges);
    CFRelease(text);
    if (status != noErr) {
      SpecialPagesUserNotification(status, c->bundle);
      return status;
    }
    // Only the first page of each range counts: ranges starting at 3 and 7 give two inserts, at
    // pages 3 and 7.
    for (CFIndex i = 0; i < CFArrayGetCount(ranges); ++i) pages.push_back(PageRangeAtIndex(ranges, i)->first);
    ReleasePageRanges(ranges);
  }
  const SInt32 quantity = c->quantityArrows ? GetControl32BitValue(c->quantityArrows) : c->working->quantity();
  // With NULL callbacks the array neither retains nor frees the inserts; it holds bare pointers.
  CFMutableArrayRef inserts = CFArrayCreateMutable(kCFAllocatorDefault, 0, NULL);
  if (!inserts) return memFullErr;
  for (SInt32 page : pages) {
    auto* insert = new Insert;
    insert->setStartPage(page);
    insert->setQuantity(quantity);
    insert->stock() = c->working->stock();
    CFArrayAppendValue(inserts, insert);
  }
  CommitSpecialPages(c->list, c->dialogMode, c->edited, inserts);
  c->result = 1;
  QuitAppModalLoopForWindow(c->window);
  return noErr;
}

// Returns noErr for each command it knows, even when confirm fails, so the event is not passed on
// to other handlers; an unknown command is left to them.
OSStatus handleCommand(_InsertsDialogContext* c, UInt32 command) {
  switch (command) {
    case kHICommandOK:
      confirm(c);
      return noErr;
    case kHICommandCancel:
      c->result = 2;
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case kDefaultsCommand:
      DefaultInserts(c);
      return noErr;
    case kHelpCommand:
      DisplayHelp(c->bundle, kInsertsHelpPage, NULL);
      return noErr;
    case kInsertOptionCommand:
      chooseOption(c, GetPopupButtonTicketValue(c->optionPopup));
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

struct Slot {
  SInt32 id;
  ControlRef _InsertsDialogContext::*slot;
};
// InitializeInserts walks this table to fill the context. A control without a row keeps the NULL
// its field got when the context was zeroed.
const Slot kControls[] = {
    {kInsertOptionPopupID, &_InsertsDialogContext::optionPopup},
    {kInsertOptionPictureID, &_InsertsDialogContext::optionPicture},
    {kInsertOptionLabelID, &_InsertsDialogContext::optionLabel},
    {kInsertQuantityFieldID, &_InsertsDialogContext::quantityField},
    {kInsertQuantityArrowsID, &_InsertsDialogContext::quantityArrows},
    {kInsertQuantityLabelID, &_InsertsDialogContext::quantityLabel},
    {kInsertPagesFieldID, &_InsertsDialogContext::pagesField},
    {kInsertPagesLabelID, &_InsertsDialogContext::pagesLabel},
    {kInsertPagesInstructionsID, &_InsertsDialogContext::pagesInstructions},
    {kInsertStockSummaryID, &_InsertsDialogContext::stockSummary},
    {kInsertStockButtonID, &_InsertsDialogContext::stockButton},
    {kInsertStockIconID, &_InsertsDialogContext::stockIcon},
    {kInsertStockLabelID, &_InsertsDialogContext::stockLabel},
    {kInsertJobSummaryID, &_InsertsDialogContext::jobSummary},
    {kInsertJobStockIconID, &_InsertsDialogContext::jobStockIcon},
    {kInsertJobLabelID, &_InsertsDialogContext::jobLabel},
    {kInsertsOKButtonID, &_InsertsDialogContext::okButton},
    {kInsertsCancelButtonID, &_InsertsDialogContext::cancelButton},
    {kInsertsDefaultsButtonID, &_InsertsDialogContext::defaultsButton},
};

}  // namespace

// Resets the working insert's stock at once, while the quantity of 1, the empty page list and the
// after-page option are only put into the controls. The picture and the page field are updated
// here too, as chooseOption is not called.
void DefaultInserts(_InsertsDialogContext* c) {
  DefaultStock(&c->working->stock(), 3);
  ShowSpecialPageStockSummary(&c->stockMenu);
  if (c->quantityArrows) SetSpinControlValue(c->quantityArrows, 1, 0);
  SetPagesText(c->pagesField, CFSTR(""));
  if (c->optionPopup) SetPopupButtonToTicketValue(c->optionPopup, kInsertOptionAfterPage);
  if (c->optionPicture) Draw1Control(c->optionPicture);
  enablePages(c, true);
}

void InitializeInserts(_InsertsDialogContext* c) {
  // Has to come first, since everything below uses the control fields filled here.
  for (const Slot& s : kControls) c->*s.slot = StockDialogControl(c->window, s.id);
  CFBundleRef b = c->bundle;
  if (c->optionPopup) PopulatePopupButtonFromMap(b, c->optionPopup, InsertOptionMap, 3, 0);
  SetLocalizedStaticText(b, CFSTR("Insert Options Label"), c->optionLabel);
  SetLocalizedStaticText(b, CFSTR("Insert Quantity Label"), c->quantityLabel);
  SetLocalizedStaticText(b, CFSTR("Pages Label"), c->pagesLabel);
  SetLocalizedStaticText(b, CFSTR("Page Range Instructions"), c->pagesInstructions);
  SetLocalizedStaticText(b, CFSTR("Paper Summary:"), c->stockLabel);
  SetLocalizedStaticText(b, CFSTR("Job Settings Label"), c->jobLabel);
  for (ControlRef label : {c->optionLabel, c->quantityLabel, c->pagesLabel, c->stockLabel, c->jobLabel})
    if (label) SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepTop, NULL, NULL);
  SetLocalizedControlTitle(b, CFSTR("OK Command"), c->okButton);
  SetLocalizedControlTitle(b, CFSTR("Cancel Command"), c->cancelButton);
  SetLocalizedControlTitle(b, CFSTR("Defaults"), c->defaultsButton);
  // The range from 1 to kInsertQuantityLimit is in place before either mode below puts in a
  // quantity.
  if (c->quantityArrows) {
    SetControl32BitMinimum(c->quantityArrows, 1);
    SetControl32BitMaximum(c->quantityArrows, kInsertQuantityLimit);
    CreateSpinControl(c->quantityArrows);
  }
  LimitPagesField(c->pagesField);
  for (ControlRef view : {c->stockSummary, c->jobSummary})
    if (view) SetupTextViewControl(view, 9);
  SetUpPagesDialogStockMenus(c, 3);

  // Both handlers get the context as user data, so it must outlive them.
  c->windowHandler = NewEventHandlerUPP(InsertsEventHandler);
  c->drawHandler = NewEventHandlerUPP(InsertsDrawEventHandler);
  InstallPagesDialogWindowHandler(c->window, c->windowHandler, c);
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  if (c->optionPicture)
    InstallControlEventHandler(c->optionPicture, c->drawHandler, GetEventTypeCount(kDrawEvents), kDrawEvents, c,
                               NULL);

  // Editing rebuilds the controls from the working copy: start page 5 puts "5" into the page
  // field, while 0 selects the before-page-1 option and disables the field.
  if (c->dialogMode == 1) {
    SetLocalizedWindowTitle(b, CFSTR("InsertsDialogTitleEdit"), c->window);
    if (c->working->startPage() > 0) {
      CFStringRef page =
          CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%d"), int(c->working->startPage()));
      SetPagesText(c->pagesField, page);
      CFRelease(page);
    } else {
      if (c->optionPopup) SetPopupButtonToTicketValue(c->optionPopup, kInsertOptionBeforePage1);
      enablePages(c, false);
    }
    if (c->quantityArrows) SetSpinControlValue(c->quantityArrows, c->working->quantity(), 0);
  } else {
    SetLocalizedWindowTitle(b, CFSTR("InsertsDialogTitleAdd"), c->window);
    DefaultInserts(c);
    // A new insert starts with an empty page field, so there is nothing to confirm yet.
    SetControlEnabled(c->okButton, false);
  }
  ShowSpecialPageStockSummary(&c->stockMenu);
  ShowSpecialPageStockSummary(&c->jobStockMenu);
  // The field is disabled when an insert before page 1 is edited, and then it must not take the
  // focus.
  if (c->pagesField && IsControlEnabled(c->pagesField))
    SetKeyboardFocus(c->window, c->pagesField, kControlFocusNextPart);
}

void FinalizeInserts(_InsertsDialogContext* c) { FinalizePagesDialog(c); }

OSStatus InsertsEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_InsertsDialogContext*>(userData);
  if (!c) return eventNotHandledErr;
  // Answering noErr ends the handling of this event here, so later handlers do not see it.
  if (GetEventClass(event) == kEventClassMenu && GetEventKind(event) == kEventMenuEnableItems) return noErr;
  // Comes before the command test, which turns away every event that carries no command.
  if (HandlePagesFieldInputLimit(event, c->okButton)) return noErr;
  HICommandExtended command;
  if (!CommandOfEvent(event, &command)) return eventNotHandledErr;
  return handleCommand(c, command.commandID);
}

// Draws from the popup's current value, not from the working insert, so a redraw is enough after
// the option changes. An option without a table row leaves the picture NULL.
OSStatus InsertsDrawEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_InsertsDialogContext*>(userData);
  ControlRef control = ControlOfEvent(event);
  if (!c || !control) return eventNotHandledErr;
  const SInt32 option = GetPopupButtonTicketValue(c->optionPopup);
  CFStringRef picture = NULL;
  for (const auto& row : kOptionPictures)
    if (row.option == option) picture = row.picture;
  DrawImage(picture, control, false);
  return noErr;
}

OSStatus RunModalInsertsDialog(CFBundleRef bundle, SInt16 dialogMode, Stock* jobStock, InsertList* list,
                               Insert* edited, short* result) {
  if (!bundle || !list || !result || (dialogMode == 1 && !edited)) return paramErr;
  _InsertsDialogContext c{};
  c.bundle = bundle;
  c.dialogMode = dialogMode;
  c.jobStock = jobStock;
  c.list = list;
  c.edited = edited;
  // Edits go to a clone, so the edited insert stays as it was if the user cancels.
  c.working = dialogMode == 1 ? edited->clone() : new Insert;
  return RunPagesDialog(kInsertsNib, kInsertsWindow, &c, InitializeInserts, FinalizeInserts, result);
}
