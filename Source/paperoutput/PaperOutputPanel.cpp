// The Paper/Output panel's controls: Open, and the helpers that refresh the
// summaries and pictures.
//
// No process-wide state.
#include "paperoutput/PaperOutputPanel.h"

#include "paperoutput/FinishingMenu.h"
#include "paperoutput/FinishingSummary.h"
#include "paperoutput/PaperOutputCommands.h"
#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/PaperOutputMaps.h"
#include "paperoutput/PaperOutputPictures.h"
#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/ViewLayout.h"
#include "stock/StockMenu.h"
#include "stock/StockSummary.h"

namespace {

// What Open answers without a context.
constexpr OSStatus kPaperOutputNoContextErr = -9530;

#define kPaperOutputNibName CFSTR("Paper_Output")
#define kPaperOutputNibWindow CFSTR("Panel")
#define kOutputBinMainKeyword CFSTR("OutputBin")
#define kMediaColorMainKeyword CFSTR("MediaColor")

// The rows of the nib window, in the order they are stacked in the pane.
const SInt32 kPanelRows[] = {kJobTypeRowID,     kPaperRowID,     kDuplexRowID,
                             kOutputColorRowID, kFinishingRowID, kOutputDestinationRowID};

// The picture panes the draw handler serves.
ControlRef _PaperOutputContext::*const kPicturePanes[] = {
    &_PaperOutputContext::jobTypeIcon,     &_PaperOutputContext::duplexIcon,
    &_PaperOutputContext::finishingIcon,   &_PaperOutputContext::officeStapleIcon,
    &_PaperOutputContext::officePunchIcon, &_PaperOutputContext::outputColorIcon};

// Looks a control up by the panel's signature and its number. A null pane or a failed lookup gives
// null, so callers can store the result as it is and test the field later.
ControlRef findControl(ControlRef pane, SInt32 number) {
  ControlRef control = nullptr;
  if (!pane || HIViewFindByID(pane, HIViewID{kPaperOutputSignature, number}, &control) != noErr) return nullptr;
  return control;
}

// A label sized to its text, keeping its right edge beside its control.
ControlRef sizedLabel(ControlRef pane, SInt32 number) {
  ControlRef label = findControl(pane, number);
  SetControlBestRect(label, kBestRectKeepRight | kBestRectKeepTop, nullptr, nullptr);
  return label;
}

// Accepts null because findControl answers null for a control the pane does not have.
void setEnabled(ControlRef control, bool enabled) {
  if (!control) return;
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
}

// A read-only summary view in the pane at bounds (window coordinates).
ControlRef makeSummaryView(_PaperOutputContext* c, const Rect& bounds, SInt32 number) {
  ControlRef view = nullptr;
  if (CreateUserPaneControl(c->window, &bounds, kControlSupportsEmbedding, &view) != noErr || !view) return nullptr;
  // The rebuilt view gets the same signature and number as the nib's view, so a lookup by ID finds
  // it again.
  ControlID id{kPaperOutputSignature, number};
  SetControlID(view, &id);
  EmbedControl(view, c->pane);
  // Embedding keeps the frame relative to the new parent: put it back where
  // it stood in the window.
  SetControlBounds(view, &bounds);
  SetupTextViewControl(view, kPaperOutputSummaryFontSize);
  return view;
}

// Moves the nib's rows into the pane, looks the controls up there, fills them from the context and
// installs the event handlers last, when the context fields those handlers receive are already
// set.
void buildControls(_PaperOutputContext* c) {
  // Set before anything is built, so the next Open takes the rebuildSummaries path and the rows
  // are not appended a second time.
  c->controlsBuilt = true;
  c->opened = true;
  c->window = GetControlOwner(c->pane);

  IBNibRef nib = nullptr;
  if (CreateNibReferenceWithCFBundle(c->bundle, kPaperOutputNibName, &nib) != noErr || !nib) return;
  WindowRef nibWindow = nullptr;
  if (CreateWindowFromNib(nib, kPaperOutputNibWindow, &nibWindow) == noErr && nibWindow) {
    float y = 0;
    // The same y is passed for each row, carrying the stacking position from one to the next. The
    // rows have to leave the nib window before it is disposed of, because a window takes its
    // remaining controls with it.
    for (SInt32 row : kPanelRows) AppendViewFromWindowAndUnpack(c->pane, nibWindow, HIViewID{kPaperOutputSignature, row}, &y);
    DisposeWindow(nibWindow);
  }
  DisposeNibReference(nib);

  ControlRef pane = c->pane;
  sizedLabel(pane, kJobTypeLabelID);
  c->jobTypePopup = findControl(pane, kJobTypePopupID);
  PopulatePopupButtonFromMap(c->bundle, c->jobTypePopup, JobTypeMap, 0, kJobTypePopupCommand);
  // The items must exist before one can be selected, so this follows the populate call.
  SetPopupButtonToTicketValue(c->jobTypePopup, c->JobType);
  c->jobTypeSetupButton = findControl(pane, kJobTypeSetupButtonID);
  sizedLabel(pane, kPaperSummaryLabelID);
  c->paperSummaryView = findControl(pane, kPaperSummaryViewID);
  // Keeps the frame the nib gave the view; rebuildSummaries has no other source for the position
  // when it creates the replacement.
  if (c->paperSummaryView) GetControlBounds(c->paperSummaryView, &c->paperSummaryBounds);
  c->stockMenuButton = findControl(pane, kStockMenuButtonID);
  c->duplexPopup = findControl(pane, kDuplexPopupID);
  c->duplexLabel = sizedLabel(pane, kDuplexLabelID);
  PopulatePopupButtonFromMap(c->bundle, c->duplexPopup, DuplexMap, 0, 0);
  // With booklet layout the job prints two-sided, flipped on the short
  // edge; the popup shows what the ticket will receive.
  const bool booklet = c->BookletLayout == kBookletLayoutOn;
  // Changes the context and not just the popup, so both agree when the value is selected below. A
  // long-edge choice, 2, is replaced here and not remembered.
  if (booklet) c->FinishingDuplex = kBookletDuplex;
  setEnabled(c->duplexPopup, !booklet);
  SetPopupButtonToTicketValue(c->duplexPopup, c->FinishingDuplex);
  c->outputColorPopup = findControl(pane, kOutputColorPopupID);
  if (c->outputColorPopup) {
    PopulatePopupButtonFromMap(c->bundle, c->outputColorPopup, OutputColorMap, 0, 0);
    SetPopupButtonToTicketValue(c->outputColorPopup, c->FinishingOutputColor);
  }
  c->outputColorLabel = sizedLabel(pane, kOutputColorLabelID);
  c->finishingMenuButton = findControl(pane, kFinishingMenuButtonID);
  InitializeFinishingMenuButton(c->finishingMenuButton, c->bundle);
  MarkFinishingMenu(c);
  sizedLabel(pane, kOutputDestinationLabelID);
  c->outputDestinationPopup = findControl(pane, kOutputDestinationPopupID);
  if (c->outputDestinationPopup) {
    // These choices come from the current PPD rather than from a fixed map, so they vary with the
    // printer.
    PPDPopulatePopupWithChoices(c->outputDestinationPopup, PPDGetCurrent(), kOutputBinMainKeyword, true);
    // Shown at once rather than after the next read of the ticket.
    SetPopupButtonToTicketValue(c->outputDestinationPopup, c->FinishingOutputDestination);
  }
  c->finishingLabel = sizedLabel(pane, kFinishingLabelID);
  c->finishingSummaryView = findControl(pane, kFinishingSummaryViewID);
  if (c->finishingSummaryView) GetControlBounds(c->finishingSummaryView, &c->finishingSummaryBounds);

  // Job type 1 leaves the button disabled, while 3 and 9 enable it.
  setEnabled(c->jobTypeSetupButton, JobTypeHasSetup(c->JobType));
  c->stockIcon = findControl(pane, kStockIconID);
  // Both views are set up for text before ShowPaperSummary and ShowFinishingSummary write into
  // them.
  if (c->paperSummaryView) SetupTextViewControl(c->paperSummaryView, kPaperOutputSummaryFontSize);
  if (c->finishingSummaryView) SetupTextViewControl(c->finishingSummaryView, kPaperOutputSummaryFontSize);
  ShowPaperSummary(c);

  // Cleared as a whole, then filled with copies of control references, so this has to come after
  // the summary view and the stock icon have been looked up. The record is part of the context,
  // and its address goes to the stock menu button.
  c->stockMenuData = _StockMenuCommandEventHandlerData{};
  c->stockMenuData.bundle = c->bundle;
  c->stockMenuData.stock = c->jobLevelStock;
  c->stockMenuData.dialogMode = kDialogModeEdit;
  c->stockMenuData.jobContext = 0;
  c->stockMenuData.summaryView = c->paperSummaryView;
  c->stockMenuData.iconControl = c->stockIcon;
  InitializeStockMenuButton(c->stockMenuButton, &c->stockMenuData);
  c->stockMenuInitialized = true;

  ShowFinishingSummary(c);

  c->jobTypeIcon = findControl(pane, kJobTypeIconID);
  c->duplexIcon = findControl(pane, kDuplexIconID);
  c->finishingIcon = findControl(pane, kFinishingIconID);
  c->officeStapleIcon = findControl(pane, kOfficeStapleIconID);
  c->officePunchIcon = findControl(pane, kOfficePunchIconID);
  c->outputColorIcon = findControl(pane, kOutputColorIconID);

  const EventTypeSpec panelEvents[] = {{kEventClassControl, kEventControlHit},
                                       {kEventClassCommand, kEventCommandProcess}};
  // Installed on the pane, which also gets the events its embedded controls pass up;
  // GetPaperOutputEventControl tells which control was meant. The 2 must match the number of
  // entries in panelEvents.
  InstallControlEventHandler(pane, NewEventHandlerUPP(pdeShellPaperOutputEventHandler), 2, panelEvents, c,
                             &c->eventHandler);
  const EventTypeSpec drawEvent = {kEventClassControl, kEventControlDraw};
  // Reads the icon fields through member pointers, so they must be assigned first. Pictures that
  // were not found are skipped. The handler references are not kept, since Carbon removes a
  // handler together with its control.
  for (ControlRef _PaperOutputContext::*field : kPicturePanes)
    if (ControlRef picture = c->*field)
      InstallControlEventHandler(picture, NewEventHandlerUPP(pdeShellPaperOutputDrawIconEventHandler), 1,
                                 &drawEvent, c, nullptr);
}

// The two summary views Close disposed of, again at their places.
void rebuildSummaries(_PaperOutputContext* c) {
  // The window is recorded by buildControls, and new views cannot be created without it.
  if (!c->window) return;
  c->finishingSummaryView = makeSummaryView(c, c->finishingSummaryBounds, kFinishingSummaryViewID);
  c->paperSummaryView = makeSummaryView(c, c->paperSummaryBounds, kPaperSummaryViewID);
  ShowPaperSummary(c);
  // The stock menu's record still refers to the disposed view until this assignment, so it must
  // follow each rebuild of the paper summary.
  c->stockMenuData.summaryView = c->paperSummaryView;
  ShowFinishingSummary(c);
  RedrawPaperOutputControl(c->finishingSummaryView);
  RedrawPaperOutputControl(c->stockIcon);
}

}  // namespace

// Accepts 3 to 7 and 9, which is wider than JobTypeMap: that table offers only 1, 3 and 9. Types 1
// and 8 give false.
Boolean JobTypeHasSetup(SInt32 jobType) {
  return jobType == 3 || jobType == 4 || jobType == 5 || jobType == 6 || jobType == 7 || jobType == 9;
}

// Answers true only for a control that bears the panel's signature and a number from first to
// last, both included. With 10 and 12, number 12 passes and 13 does not. On false the two outputs
// are left untouched, so callers must check the result before using them.
Boolean GetPaperOutputEventControl(EventRef event, SInt32 first, SInt32 last, ControlRef* control, SInt32* number) {
  ControlRef found = nullptr;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof found, nullptr, &found) !=
          noErr ||
      !found)
    return false;
  ControlID id{};
  if (GetControlID(found, &id) != noErr || id.signature != kPaperOutputSignature || id.id < first || id.id > last)
    return false;
  *control = found;
  *number = id.id;
  return true;
}

void RedrawPaperOutputControl(ControlRef control) {
  // Marks the control for the next drawing pass instead of drawing at once.
  if (control) HIViewSetNeedsDisplay(control, true);
}

// The created string belongs to this function and is released once the view has been updated. If
// no string is created, the view keeps its previous text.
void ShowFinishingSummary(_PaperOutputContext* c) {
  if (!c || !c->finishingSummaryView) return;
  CFStringRef text = nullptr;
  if (CreateFinishingString(c, &text) == noErr && text) {
    UpdateSummaryTextView(c->finishingSummaryView, text);
    CFRelease(text);
  }
}

void ShowPaperSummary(_PaperOutputContext* c) {
  if (!c || !c->paperSummaryView) return;
  // The stock text has to go in first, because AppendSeparatorSummary reads the view back and adds
  // its line below what it finds.
  ShowStockSummary(c->bundle, c->paperSummaryView, c->jobLevelStock, 0);
  if (c->jobLevelStock && c->jobLevelStock->type() == 2)
    AppendSeparatorSummary(c->paperSummaryView, c->bundle, c->separatorKind, c->separatorStock);
}

// Only kinds 2 and 3 add a line; other kinds return noErr with the view unchanged. Otherwise the
// result is that of reading the old text, and the view is updated even if that read failed.
OSStatus AppendSeparatorSummary(ControlRef textView, CFBundleRef bundle, SInt32 kind, Stock* stock) {
  if (!textView || !bundle) return paramErr;
  if (kind != 2 && kind != 3) return noErr;
  CFStringRef old = nullptr;
  OSStatus status = GetControlData(textView, kControlEntireControl, kYASTControlTextAsCFStringTag, sizeof old, &old,
                                   nullptr);
  CFStringRef label = CopyLocalizedFormattedString(bundle, CFSTR("Separators"));
  CFStringRef colon = CopyLocalizedFormattedString(bundle, CFSTR(":"));
  // The stock's colour value is turned into a PPD choice and then into its display text. Without a
  // stock the line ends after the colon.
  CFStringRef colour = stock ? PPDCopyChoiceText(PPDGetCurrent(), kMediaColorMainKeyword,
                                                 PPDChoiceForTicketValue(kMediaColorMainKeyword, stock->color()))
                             : nullptr;
  // Null parts become empty strings. With "Separators", ":" and "Blue" the line reads "-
  // Separators:Blue".
  CFStringRef line = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("- %@%@%@"), label ? label : CFSTR(""),
                                              colon ? colon : CFSTR(""), colour ? colour : CFSTR(""));
  // An old text of "Plain" becomes "Plain", a line break and then the new line.
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@\n%@"),
                                              old ? old : CFSTR(""), line);
  UpdateSummaryTextView(textView, text);
  // Each of these references is owned here, and the null test is needed because CFRelease does not
  // accept null.
  for (CFTypeRef owned : {CFTypeRef(old), CFTypeRef(label), CFTypeRef(colon), CFTypeRef(colour), CFTypeRef(line),
                          CFTypeRef(text)})
    if (owned) CFRelease(owned);
  return status;
}

// The first call for a context builds the controls; later calls only recreate the two summary
// views and refresh their text. Once the context is known to be non-null, the answer is noErr on
// either path.
OSStatus PaperOutputOpen(PMPDEContext context) {
  auto c = reinterpret_cast<_PaperOutputContext*>(context);
  if (!c) return kPaperOutputNoContextErr;
  if (!c->controlsBuilt)
    buildControls(c);
  else
    rebuildSummaries(c);
  return noErr;
}
