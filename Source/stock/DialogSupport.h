// Small helpers the special pages' panel and dialogs share beside those of
// the stock dialogs (StockDialogSupport.h): finding a control in a view,
// reading the command or control of an event, the pages fields and the
// frame every dialog runs in.
//
// Main thread only; no process-wide state.
#pragma once

#include <vector>

#include "platform/ui.h"
#include "stock/StockDialogSupport.h"

// The control of ID {'VPDE', id} among the view's subviews, or NULL.
ControlRef FindControlInView(ControlRef view, SInt32 id);
// The menu of a popup button, or NULL.
MenuRef PopupMenuOf(ControlRef popup);
// The command of a command-process event; false for another event.
bool CommandOfEvent(EventRef event, HICommandExtended* command);
// The control a control event is about, or NULL.
ControlRef ControlOfEvent(EventRef event);

class SpecialPage;
class SpecialPageList;

// Limits a pages field to the characters of a page list ("0123456789, -"),
// without a length limit; it then reports 'ICso' and 'ICno'.
void LimitPagesField(ControlRef field);
// The field's text (caller releases); an empty string when it cannot be read.
CFStringRef CopyPagesText(ControlRef field);
// The end of a confirmed inserts or exceptions dialog: saves the panel's
// undo state, replaces the edited page by the new pages (DialogMode 1) or
// adds them (0), deletes the new pages (the list keeps clones) and rebuilds
// the panel's list. newPages holds SpecialPage pointers (no callbacks) and
// is released.
void CommitSpecialPages(SpecialPageList* list, SInt16 dialogMode, const SpecialPage* edited, CFMutableArrayRef newPages);
// Deletes the pages of the array and releases it.
void ReleaseSpecialPages(CFMutableArrayRef pages);

// The selected items of a list view, in display order.
std::vector<DataBrowserItemID> SelectedListItems(ControlRef list);

// The frame of the special pages' dialogs: opens the nib's window into
// context->window (the context already holds the caller's arguments), sets
// the result to 2 (Cancel), calls initialize, shows the window and runs it
// app-modally, then calls end (which sees the result), finalize, and
// disposes of the window and the nib. The status of opening the nib or the
// window (nothing else runs then), else of the modal loop; end may replace
// it with a failure of its own.
template <typename Context, typename End>
OSStatus RunSpecialPagesDialog(CFBundleRef bundle, CFStringRef nibName, CFStringRef windowName, Context* context,
                               void (*initialize)(Context*), End end, void (*finalize)(Context*)) {
  IBNibRef nib = NULL;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, nibName, &nib);
  if (status != noErr) return status;
  status = CreateWindowFromNib(nib, windowName, &context->window);
  if (status != noErr) {
    DisposeNibReference(nib);
    return status;
  }
  context->result = 2;
  initialize(context);
  ShowWindow(context->window);
  status = RunAppModalLoopForWindow(context->window);
  const OSStatus endStatus = end(context);
  if (endStatus != noErr) status = endStatus;
  finalize(context);
  DisposeWindow(context->window);
  DisposeNibReference(nib);
  return status;
}
