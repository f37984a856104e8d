// The import and export summary window (see JoticSummaryWindow.h).
#include "jotic/JoticSummaryWindow.h"

#include "jotic/JoticSummary.h"
#include "services/LocalizedText.h"
#include "services/PaneServices.h"
#include "services/ViewLayout.h"
#include "stock/StockDialogSupport.h"

namespace {

// Shows the summary of a settings dictionary in a modal window and turns the user's choice into a
// status. The display function creates the window, fills it, installs the command handler, runs
// the modal loop and disposes of the window. The handler reports back through a context on the
// display function's stack. Titles are set before the buttons are laid out, because a button's
// best size depends on its title. The layout arithmetic is a function of plain numbers and
// rectangles that touches no window.
constexpr OSStatus kJOTICSummaryCancelled = -1;

short widthOf(const Rect& r) { return short(r.right - r.left); }
short heightOf(const Rect& r) { return short(r.bottom - r.top); }

// A rectangle of the best size whose bottom edge is bottom and left edge left.
Rect placed(const Rect& best, short left, short bottom) {
  // Rect's fields run top, left, bottom, right, so the height comes off the bottom edge and the
  // width is added to the left one. A best size 60 wide and 20 high at left 100 and bottom 280
  // gives top 260 and right 160.
  return Rect{short(bottom - heightOf(best)), left, bottom, short(left + widthOf(best))};
}

ControlRef summaryControl(WindowRef window, SInt32 id) { return StockDialogControl(window, id); }

// The button's best rectangle; its bounds when it has none.
Rect bestRect(ControlRef button) {
  Rect best{0, 0, 0, 0};
  // A missing button keeps the empty rectangle, so it still takes part in the layout, with no
  // width or height.
  if (button && GetBestControlRect(button, &best, NULL) != noErr) GetControlBounds(button, &best);
  return best;
}

void layoutButtons(WindowRef window) {
  ControlRef confirm = summaryControl(window, kJOTICSummaryConfirmID);
  ControlRef cancel = summaryControl(window, kJOTICSummaryCancelID);
  ControlRef copyAll = summaryControl(window, kJOTICSummaryCopyAllID);
  Rect content, copyAllBounds{0, 0, 0, 0};
  // These bounds are in screen coordinates, while control bounds are relative to the window's
  // content, so just the width and height are used.
  GetWindowBounds(window, kWindowContentRgn, &content);
  if (copyAll) GetControlBounds(copyAll, &copyAllBounds);
  const JOTICSummaryButtonLayout layout = LayoutJOTICSummaryButtons(
      widthOf(content), heightOf(content), bestRect(confirm), bestRect(cancel), bestRect(copyAll), copyAllBounds.left);
  if (layout.windowWidth != widthOf(content)) SizeWindow(window, layout.windowWidth, heightOf(content), false);
  if (confirm) SetControlBounds(confirm, &layout.confirm);
  if (cancel) SetControlBounds(cancel, &layout.cancel);
  if (copyAll) SetControlBounds(copyAll, &layout.copyAll);
}

// The summary lines, joined with "\n" (caller releases).
CFStringRef copySummaryText(CFDictionaryRef settings) {
  CFMutableArrayRef lines = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!lines) return NULL;
  buildSummaryText(settings, lines);
  CFStringRef text = CFStringCreateByCombiningStrings(kCFAllocatorDefault, lines, CFSTR("\n"));
  CFRelease(lines);
  return text;
}

OSStatus setUpWindow(WindowRef window, CFBundleRef bundle, CFDictionaryRef settings, JOTICImportExportMode mode,
                     CFStringRef fileName) {
  const bool exporting = mode == kJOTICExportMode;
  if (exporting)
    SetLocalizedWindowTitle(bundle, CFSTR("Export Orvel Job Ticket"), window);
  else
    SetLocalizedWindowTitle(bundle, CFSTR("Import Orvel Job Ticket"), window, fileName ? fileName : CFSTR(""));
  SetLocalizedControlTitle(bundle, exporting ? CFSTR("Export...") : CFSTR("Import"),
                           summaryControl(window, kJOTICSummaryConfirmID));
  SetLocalizedControlTitle(bundle, CFSTR("Cancel"), summaryControl(window, kJOTICSummaryCancelID));
  SetLocalizedControlTitle(bundle, CFSTR("Copy All"), summaryControl(window, kJOTICSummaryCopyAllID));
  SetLocalizedStaticText(bundle, CFSTR("Orvel Job Ticket Settings"), summaryControl(window, kJOTICSummaryTitleID));
  // Must follow the title calls above, since it measures the buttons with the titles they have
  // now.
  layoutButtons(window);
  ControlRef view = summaryControl(window, kJOTICSummaryTextID);
  // The layout copes with a missing button, but a missing text view ends the set-up with an error,
  // as there would be nowhere to show the summary.
  if (!view) return errUnknownControl;
  OSStatus status = SetupTextViewControl(view, kJOTICSummaryTextSize);
  if (status != noErr) return status;
  CFStringRef text = copySummaryText(settings);
  if (!text) return memFullErr;
  status = UpdateSummaryTextView(view, text);
  CFRelease(text);
  return status;
}

}  // namespace

JOTICSummaryButtonLayout LayoutJOTICSummaryButtons(short windowWidth, short windowHeight, const Rect& confirmBest,
                                                   const Rect& cancelBest, const Rect& copyAllBest, short copyAllLeft) {
  JOTICSummaryButtonLayout layout{};
  layout.windowWidth = windowWidth;
  const short bottom = short(windowHeight - kJOTICSummaryEdgeMargin);
  layout.confirm = placed(confirmBest, short(windowWidth - kJOTICSummaryEdgeMargin - widthOf(confirmBest)), bottom);
  layout.cancel = placed(cancelBest, short(layout.confirm.left - kJOTICSummaryButtonGap - widthOf(cancelBest)), bottom);
  layout.copyAll = placed(copyAllBest, copyAllLeft, bottom);
  // Example: width 300, confirm and cancel 80 wide, copy-all 100 wide at left 20. Confirm first
  // takes 200 to 280 and cancel 112 to 192, but copy-all ends at 120, past 112. Cancel then moves
  // to 160 to 240 and confirm to 248 to 328; 328 exceeds 300, so the width becomes 348.
  if (layout.copyAll.right > layout.cancel.left) {
    layout.cancel = placed(cancelBest, short(layout.copyAll.right + kJOTICSummaryCopyAllGap), bottom);
    layout.confirm = placed(confirmBest, short(layout.cancel.right + kJOTICSummaryButtonGap), bottom);
    if (layout.confirm.right > windowWidth) layout.windowWidth = short(layout.confirm.right + kJOTICSummaryEdgeMargin);
  }
  return layout;
}

OSStatus importExportEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<_JOTICSummaryContext*>(userData);
  UInt32 command = 0;
  // Without a context or a readable command the event is left to other handlers.
  if (!context || !ReadCommandID(event, &command)) return eventNotHandledErr;
  switch (command) {
    case kStockDialogOKCommand:
      EndStockDialog(context->window, &context->result, kStockDialogOK);
      return noErr;
    case kStockDialogCancelCommand:
      EndStockDialog(context->window, &context->result, kStockDialogCancel);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

OSStatus DisplayJOTICImportExportSummary(CFDictionaryRef settings, JOTICImportExportMode mode, CFStringRef fileName) {
  CFBundleRef bundle = GetPDEBundle();
  if (!bundle) bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  WindowRef window = NULL;
  OSStatus status = CreateStockDialogWindow(bundle, kJOTICSummaryNib, kJOTICSummaryWindow,
                                            "DisplayJOTICImportExportSummary", &window);
  if (status != noErr) return status;
  // The result starts as cancelled, so just an explicit OK command can confirm. The handler keeps
  // a pointer to this local, so the window must be disposed of before the function returns.
  _JOTICSummaryContext context{window, kStockDialogCancel};
  status = setUpWindow(window, bundle, settings, mode, fileName);
  EventHandlerUPP handler = NewEventHandlerUPP(importExportEventHandler);
  static const EventTypeSpec kCommandEvent[] = {{kEventClassCommand, kEventCommandProcess}};
  // A failed set-up skips the handler, and its status is carried through the calls below, so that
  // the window and the handler's UPP are disposed of on this path too.
  if (status == noErr)
    status = InstallWindowEventHandler(window, handler, GetEventTypeCount(kCommandEvent), kCommandEvent, &context, NULL);
  RunStockDialog(window, status, "DisplayJOTICImportExportSummary");
  DisposeStockDialog(window, {handler}, NULL);
  if (status != noErr) return status;
  return context.result == kStockDialogOK ? noErr : kJOTICSummaryCancelled;
}
