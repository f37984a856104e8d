// The Advanced panel's controls and their hits.
#include "panels/AdvancedPanel.h"

#include "About/AboutDialog.h"
#include "jotic/JoticExport.h"
#include "jotic/JoticImport.h"
#include "panels/AdvancedContext.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"
#include "stock/CustomStockSizeDialog.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockMaps.h"
#include "stock/StockMenu.h"

namespace {

// The rows of the nib window, in the order they are stacked in the pane.
const SInt32 kAdvancedRows[] = {kAdvancedRowBookletOrder, kAdvancedRowRotate,  kAdvancedRowForceSize,
                                kAdvancedRowSendJobTicket, kAdvancedRowJobTicket, kAdvancedRowPages,
                                kAdvancedRowAbout};

// The SetControlBestRect flags of the rows' texts.
constexpr UInt32 kLabelFlags = 2;   // keeps the right edge
// The flags are sums of single edges: 1 is the left, 2 the right, 4 the top and 8 the bottom. So
// 13 is 1 + 4 + 8, and 5 is 1 + 4.
constexpr UInt32 kTitleFlags = 1;   // keeps the left edge
constexpr UInt32 kButtonFlags = 13; // keeps the left edge, the top and the bottom
constexpr UInt32 kNoteFlags = 5;    // keeps the left edge and the top

// NULL stands for both a missing pane and an ID the pane does not hold, so a control absent from
// the nib is simply skipped by the code that checks for it. The search covers only the pane: a row
// has to be moved there before its controls can be found.
ControlRef findControl(ControlRef pane, SInt32 number) {
  ControlRef control = NULL;
  if (!pane || HIViewFindByID(pane, HIViewID{kAdvancedSignature, number}, &control) != noErr) return NULL;
  return control;
}

// The text is set before the fitting, so that the rectangle suits the localized wording and not
// the nib's.
ControlRef staticText(_AdvancedContext* c, SInt32 number, CFStringRef key, UInt32 flags) {
  ControlRef text = findControl(c->pane, number);
  if (!text) return NULL;
  SetLocalizedStaticText(c->bundle, key, text);
  SetControlBestRect(text, flags, NULL, NULL);
  return text;
}

// As staticText, but for controls with a title. hOffset is handed on to the fitting and belongs to
// the caller, who can pass the same variable for neighbouring buttons.
ControlRef titled(_AdvancedContext* c, SInt32 number, CFStringRef key, UInt32 flags, long* hOffset = NULL) {
  ControlRef control = findControl(c->pane, number);
  if (!control) return NULL;
  SetLocalizedControlTitle(c->bundle, key, control);
  SetControlBestRect(control, flags, hOffset, NULL);
  return control;
}

void showNumber(ControlRef field, SInt32 value) {
  if (!field || value <= 0) return;
  // The cast matches %ld, because SInt32 is not a long on every architecture.
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, CFSTR("%ld"), long(value));
  if (!text) return;
  // The data of this tag is the string reference itself, hence the size of a pointer and the
  // address of the variable.
  SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text);
  CFRelease(text);
  HIViewSetNeedsDisplay(field, true);
}

// A page field: decimal digits only, 1 to 7 of them.
void limitPageField(ControlRef field) {
  if (!field) return;
  CFCharacterSetRef digits = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, CFSTR("0123456789"));
  LimitInputLengthAndCharacters(field, 1, kPageNumberDigits, digits);
  // CFRelease does not accept NULL, so a set that could not be created must be skipped.
  if (digits) CFRelease(digits);
}

// The hint: the localized "PagesHint" as a format for the largest page
// number, written the locale's way.
void showPagesHint(_AdvancedContext* c) {
  if (!c->pagesHint) return;
  CFStringRef largest = CreateLocalizedCFStringFromNumberWithDecimals(kLargestPageNumber, 0);
  SetLocalizedStaticText(c->bundle, CFSTR("PagesHint"), c->pagesHint, largest);
  if (largest) CFRelease(largest);
  SetControlBestRect(c->pagesHint, kTitleFlags, NULL, NULL);
}

// The forced size popup: StockSizeMap with its first item ("PrinterDefault")
// replaced by "Off" (reference constant 0).
void fillForceSizePopup(_AdvancedContext* c) {
  ControlRef popup = c->forceSizePopup;
  if (!popup) return;
  PopulatePopupButtonFromMap(c->bundle, popup, StockSizeMap, 0, kForceSizeCommand);
  MenuRef menu = PopupMenuOf(popup);
  if (!menu) return;
  // Menu items count from 1. Deleting item 1 and inserting after position 0 puts "Off" in the same
  // place, so the items behind it keep their numbers.
  DeleteMenuItem(menu, 1);
  CFStringRef off = CopySettingMapText(c->bundle, CFSTR("Off"));
  InsertMenuItemTextWithCFString(menu, off ? off : CFSTR("Off"), 0, 0, kForceSizeCommand);
  if (off) CFRelease(off);
  SetMenuItemRefCon(menu, 1, URefCon(kForceSizeOff));
  // The menu was edited directly, so the control's maximum is matched to its item count again.
  SetControl32BitMaximum(popup, CountMenuItems(menu));
}

// The About button keeps its size and sits kAboutButtonInset pixels inside
// the pane's bottom left corner.
void placeAboutButton(_AdvancedContext* c) {
  if (!c->aboutButton || !c->pane) return;
  Rect pane, button;
  GetControlBounds(c->pane, &pane);
  GetControlBounds(c->aboutButton, &button);
  // The size has to be read before the edges are overwritten. An 80 by 20 button is still 80 by 20
  // after the move, since right and top are derived from the new left and bottom.
  const short width = short(button.right - button.left), height = short(button.bottom - button.top);
  button.left = short(pane.left + kAboutButtonInset);
  button.right = short(button.left + width);
  button.bottom = short(pane.bottom - kAboutButtonInset);
  button.top = short(button.bottom - height);
  SetControlBounds(c->aboutButton, &button);
}

// Moves the rows from the nib's window into the pane, looks up their controls, fills the popups,
// installs the hit handler and finally shows the context's values. A missing nib also ends in
// noErr.
OSStatus buildControls(_AdvancedContext* c) {
  // Set before the nib is loaded, so a failed load counts as opened too and AdvancedOpen answers
  // -9530 while the flag stays set. setControls at the end also depends on it.
  c->opened = true;
  WindowRef window = NULL;
  // A panel without its nib stays without controls; the context works on.
  if (CreateStockDialogWindow(c->bundle, kAdvancedNibName, kAdvancedWindowName, "AdvancedOpen", &window) != noErr)
    return noErr;
  // Carried through the whole loop by address, so that each row is placed relative to the ones
  // before it.
  float y = 0;
  for (SInt32 row : kAdvancedRows) {
    AppendViewFromWindowAndUnpack(c->pane, window, HIViewID{kAdvancedSignature, row}, &y);
    switch (row) {
      case kAdvancedRowBookletOrder:
        c->bookletOrderLabel = staticText(c, kBookletOrderLabelID, CFSTR("Booklet Image Order:"), kLabelFlags);
        c->bookletOrderPopup = findControl(c->pane, kBookletOrderPopupID);
        break;
      case kAdvancedRowRotate:
        c->rotateLabel = staticText(c, kRotateLabelID, CFSTR("Rotate Image 180 Degrees:"), kLabelFlags);
        c->rotatePopup = findControl(c->pane, kRotatePopupID);
        break;
      case kAdvancedRowForceSize:
        c->forceSizeLabel = staticText(c, kForceSizeLabelID, CFSTR("Force to New Paper Size:"), kLabelFlags);
        c->forceSizePopup = findControl(c->pane, kForceSizePopupID);
        break;
      case kAdvancedRowSendJobTicket:
        c->sendJobTicketCheckbox = titled(c, kSendJobTicketCheckboxID, CFSTR("Send Job Ticket"), kTitleFlags);
        break;
      case kAdvancedRowJobTicket: {
        c->jobTicketLabel = staticText(c, kJobTicketLabelID, CFSTR("Orvel Job Ticket:"), kLabelFlags);
        // Shared by the two calls below: what the fitting of Import leaves here is what the
        // fitting of Export receives, so their order matters.
        long hOffset = 0;
        c->importButton = titled(c, kImportButtonID, CFSTR("Import..."), kButtonFlags, &hOffset);
        c->exportButton = titled(c, kExportButtonID, CFSTR("Export..."), kButtonFlags, &hOffset);
        break;
      }
      case kAdvancedRowPages:
        c->pagesCheckbox = titled(c, kPagesCheckboxID, CFSTR("Pages To Print"), kTitleFlags);
        c->fromLabel = staticText(c, kPagesFromLabelID, CFSTR("From:"), kTitleFlags);
        c->toLabel = staticText(c, kPagesToLabelID, CFSTR("To:"), kTitleFlags);
        c->fromField = findControl(c->pane, kPagesFromFieldID);
        c->toField = findControl(c->pane, kPagesToFieldID);
        limitPageField(c->fromField);
        limitPageField(c->toField);
        // Not fetched through staticText, because its text is a format that needs the largest page
        // number.
        c->pagesHint = findControl(c->pane, kPagesHintID);
        showPagesHint(c);
        c->pagesNote = staticText(c, kPagesNoteID, CFSTR("PagesNote"), kNoteFlags);
        break;
      case kAdvancedRowAbout:
        c->aboutButton = titled(c, kAboutButtonID, CFSTR("About..."), kButtonFlags);
        placeAboutButton(c);
        break;
    }
  }
  // Only after the loop, since every row is taken out of this window.
  DisposeWindow(window);

  if (c->bookletOrderPopup) PopulatePopupButtonFromMap(c->bundle, c->bookletOrderPopup, BookletLayoutOrderMap, 0, 0);
  if (c->rotatePopup) PopulatePopupButtonFromMap(c->bundle, c->rotatePopup, RotateImageMap, 0, 0);
  fillForceSizePopup(c);

  // The UPP and the handler reference are kept in the context, and each is created only if it is
  // not there yet. The context is also the handler's user data, so it must outlive the installed
  // handler.
  if (!c->handlerUPP) c->handlerUPP = NewEventHandlerUPP(pdeShellAdvancedEventHandler);
  static const EventTypeSpec kHitEvent[] = {{kEventClassControl, kEventControlHit}};
  if (c->pane && !c->handlerRef)
    InstallControlEventHandler(c->pane, c->handlerUPP, GetEventTypeCount(kHitEvent), kHitEvent, c, &c->handlerRef);
  // setControls does not touch the page fields, so they are filled separately.
  ShowPageNumbers(c, c->pagesFrom, c->pagesTo);
  // Comes after the popups are filled, because it selects among their items.
  setControls(c);
  return noErr;
}

// Called by setControls and by a hit on the check box, so the range follows pagesSelected
// whichever side changed it.
void enablePageRange(_AdvancedContext* c) {
  for (ControlRef control : {c->fromLabel, c->toLabel, c->fromField, c->toField, c->pagesHint, c->pagesNote})
    SetControlEnabled(control, c->pagesSelected != 0);
}

// "Custom..." chosen: the custom size dialog on copies of the custom size;
// OK keeps the new size, Cancel goes back to the size chosen before.
void chooseCustomSize(_AdvancedContext* c, SInt32 before) {
  // Starts as Cancel: only a successful run that reports 1 stores the size.
  short result = 2;
  SInt32 width = c->forceWidth, length = c->forceLength;
  const OSStatus status = RunModalCustomStockSizeDialog(c->bundle, &result, &width, &length);
  if (status == noErr && result == 1) {
    c->forceWidth = width;
    c->forceLength = length;
    return;
  }
  // The handler has already stored kStockSizeCustom, so both the context and the popup are put
  // back. If the custom size was in force before, it stays in force with its old width and length.
  c->forceSize = before;
  if (c->forceSizePopup) SetPopupButtonToTicketValue(c->forceSizePopup, before);
}

}  // namespace

void setControls(_AdvancedContext* c) {
  if (!c || !c->opened) return;
  if (c->bookletOrderPopup) SetControl32BitValue(c->bookletOrderPopup, c->bookletOrder);
  // The context counts from 0 and the popup from 1: rotate 0 selects item 1, rotate 1 item 2. The
  // handler subtracts the 1 again. The booklet order is kept as the item number itself.
  if (c->rotatePopup) SetControl32BitValue(c->rotatePopup, c->rotate + 1);
  if (c->sendJobTicketCheckbox) SetControl32BitValue(c->sendJobTicketCheckbox, c->emitJotic);
  if (c->pagesCheckbox) SetControl32BitValue(c->pagesCheckbox, c->pagesSelected);
  enablePageRange(c);
  if (c->forceSizePopup) SetPopupButtonToTicketValue(c->forceSizePopup, c->forceSize);
}

// Needs no check of opened, because showNumber skips a field that does not exist.
void ShowPageNumbers(_AdvancedContext* c, SInt32 from, SInt32 to) {
  if (!c) return;
  showNumber(c->fromField, from);
  showNumber(c->toField, to);
}

// Answers -9530 for no context or one already opened, so the controls are not built twice.
OSStatus AdvancedOpen(PMPDEContext context) {
  auto* c = reinterpret_cast<_AdvancedContext*>(context);
  if (!c || c->opened) return -9530;
  return buildControls(c);
}

OSStatus pdeShellAdvancedEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_AdvancedContext*>(userData);
  if (!c || GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlHit)
    return eventNotHandledErr;
  // The handler sits on the pane, so the control that was hit comes from the event, and the
  // signature keeps out controls that are not the panel's.
  ControlRef control = ControlOfEvent(event);
  ControlID id{};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kAdvancedSignature) return eventNotHandledErr;
  switch (id.id) {
    case kBookletOrderPopupID:
      c->bookletOrder = GetControl32BitValue(control);
      break;
    case kRotatePopupID:
      c->rotate = GetControl32BitValue(control) - 1;
      break;
    case kSendJobTicketCheckboxID:
      c->emitJotic = GetControl32BitValue(control);
      break;
    case kImportButtonID:
      RunModalJOTICImportDialog();
      break;
    case kExportButtonID:
      RunModalJOTICExportDialog();
      break;
    case kPagesCheckboxID:
      c->pagesSelected = GetControl32BitValue(control);
      enablePageRange(c);
      break;
    case kAboutButtonID:
      RunModalAboutDialog(c->bundle);
      break;
    case kForceSizePopupID: {
      // Saved first, because the next line overwrites it and a cancelled custom size dialog needs
      // it to go back.
      const SInt32 before = c->forceSize;
      c->forceSize = GetPopupButtonTicketValue(control);
      if (c->forceSize == kStockSizeCustom) chooseCustomSize(c, before);
      break;
    }
    // The page fields land here too: a hit on them stores nothing in the context.
    default:
      break;
  }
  return eventNotHandledErr;
}
