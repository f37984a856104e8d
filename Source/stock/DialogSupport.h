// What the special pages' panel and dialogs share beside the pieces of
// every stock dialog (StockDialogSupport.h): the pages fields, the list
// view's selection, committing new pages to the panel's lists and the
// frame every dialog runs in.
//
// Main thread only; no process-wide state.
#pragma once

#include <vector>

#include "platform/ui.h"
#include "stock/JobPageStockMenu.h"
#include "stock/StockDialogSupport.h"

class SpecialPage;
class SpecialPageList;

// Shows text in a pages field and redraws it; nothing for a NULL field.
void SetPagesText(ControlRef field, CFStringRef text);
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

// Installs the window handler of the inserts and exceptions dialogs: the
// command-process, menu enable-items and pages-field input-limit events.
OSStatus InstallPagesDialogWindowHandler(WindowRef window, EventHandlerUPP handler, void* userData);
// Answers the pages field's input-limit events: OK is enabled while the
// field holds text. False for any other event.
bool HandlePagesFieldInputLimit(EventRef event, ControlRef okButton);

// The stock menus of the inserts and exceptions dialogs: the working
// page's (its button, summary and icon, for jobContext) and the job's,
// shown only.
template <typename Context>
void SetUpPagesDialogStockMenus(Context* c, JobContext jobContext) {
  c->stockMenu = SpecialPageStockMenu{c->bundle,      &c->working->stock(), c->dialogMode, jobContext,
                                      c->stockButton, c->stockSummary,      c->stockIcon};
  SetUpSpecialPageStockMenu(&c->stockMenu);
  c->jobStockMenu = SpecialPageStockMenu{c->bundle, c->jobStock, c->dialogMode, 0, NULL, c->jobSummary, c->jobStockIcon};
  SetUpSpecialPageStockMenu(&c->jobStockMenu);
}

// The tear-down of the inserts and exceptions dialogs: disposes of the
// window and drawing handlers, finalizes both stock menus and deletes the
// working page.
template <typename Context>
void FinalizePagesDialog(Context* c) {
  for (EventHandlerUPP* upp : {&c->windowHandler, &c->drawHandler}) {
    if (*upp) DisposeEventHandlerUPP(*upp);
    *upp = NULL;
  }
  FinalizeSpecialPageStockMenu(&c->stockMenu);
  FinalizeSpecialPageStockMenu(&c->jobStockMenu);
  delete c->working;
  c->working = NULL;
}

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

// Runs an inserts or exceptions dialog on its filled-in context with
// RunSpecialPagesDialog; *result gets the dialog's result. The working page
// is gone afterwards whatever happened (finalize deletes it, or it is
// deleted here when the window could not be made).
template <typename Context>
OSStatus RunPagesDialog(CFStringRef nibName, CFStringRef windowName, Context* context,
                        void (*initialize)(Context*), void (*finalize)(Context*), short* result) {
  const OSStatus status = RunSpecialPagesDialog(
      context->bundle, nibName, windowName, context, initialize,
      [result](Context* c) {
        *result = c->result;
        return OSStatus(noErr);
      },
      finalize);
  delete context->working;
  context->working = NULL;
  return status;
}
