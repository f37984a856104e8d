// The Special Pages panel's commands: the add and edit dialogs, deletion
// with its confirmation, reordering of inserts, one level of undo, and the
// states of the command buttons.
#include <vector>

#include "services/LocalizedText.h"
#include "stock/CoversDialog.h"
#include "stock/DialogSupport.h"
#include "stock/ExceptionsDialog.h"
#include "stock/InsertsDialog.h"
#include "stock/JobPagesPanel.h"

namespace {

// Turns hits on the panel's buttons into changes of the covers, inserts and exceptions held in the
// context, then has the list rebuilt. The context owns these pages, and replaceWith deletes what a
// slot held before it stores the new value. Deletions and moves first save a snapshot of clones;
// undo moves that snapshot into the live slots instead of copying it, so it can be used once. Rows
// are identified by the address of their page, so after pages are deleted the list view must be
// refilled before its ids are used as pages again.
template <typename T>
void replaceWith(T*& slot, T* value) {
  delete slot;
  slot = value;
}

template <typename T>
T* cloneOrNull(const T* p) {
  return p ? p->clone() : NULL;
}

// The selected rows in display order.
std::vector<SpecialPage*> selectedPages(ControlRef list) {
  std::vector<SpecialPage*> pages;
  // A row's item id is its page's address, as UpdateSpecialPagesSummary set it. The pointers are
  // borrowed and end with the page.
  for (DataBrowserItemID id : SelectedListItems(list)) pages.push_back(reinterpret_cast<SpecialPage*>(id));
  return pages;
}

// Stays 0 when there is no list or the query fails, which leaves Delete All disabled.
UInt32 rowCount(ControlRef list) {
  UInt32 count = 0;
  if (list) GetDataBrowserItemCount(list, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &count);
  return count;
}


// A missing ticket or a missing key counts as off.
bool nUpLayoutOn(PMTicketRef ticket) {
  Boolean on = false;
  return ticket && PMTicketGetBoolean(ticket, kPMTopLevel, kPMTopLevel, kLayoutNUpKey, &on) == noErr && on;
}

// The caution alert before a deletion; true only for "Yes".
bool confirmDeletion(CFBundleRef bundle, CFStringRef messageKey) {
  CFStringRef title = CopyLocalizedFormattedString(bundle, CFSTR("Delete Special Pages Title"));
  CFStringRef message = CopyLocalizedFormattedString(bundle, messageKey);
  CFStringRef no = CopyLocalizedFormattedString(bundle, CFSTR("No Command"));
  CFStringRef yes = CopyLocalizedFormattedString(bundle, CFSTR("Yes Command"));
  CFOptionFlags response = kCFUserNotificationDefaultResponse;
  // "No" is the default button and "Yes" the alternate one, so pressing Return does not delete.
  // The timeout of 0 keeps the alert up until it is answered.
  SInt32 shown = CFUserNotificationDisplayAlert(0, kCFUserNotificationCautionAlertLevel, NULL, NULL, NULL, title,
                                                message, no, yes, NULL, &response);
  for (CFStringRef s : {title, message, no, yes})
    if (s) CFRelease(s);
  // The two low bits of the response tell which button was pressed. A nonzero return means that
  // the alert could not be shown, which counts as "No".
  return shown == 0 && (response & 3) == kCFUserNotificationAlternateResponse;
}

// Finds the page by address, so a true result also proves that the static_cast to Insert* is
// valid; isExceptionOf does the same for exceptions.
bool isInsertOf(const _SpecialPagesContext* c, const SpecialPage* page) {
  return c->inserts && c->inserts->indexOfPage(page) >= 0;
}
bool isExceptionOf(const _SpecialPagesContext* c, const SpecialPage* page) {
  return c->exceptions && c->exceptions->indexOfPage(page) >= 0;
}

// Opens the dialog that edits the page; the dialog's result, 0 when none ran.
OSStatus editPage(_SpecialPagesContext* c, SpecialPage* page, short* result) {
  // The test for a page comes first because a cover that does not exist is NULL too, and a NULL
  // page would match it. The covers dialog gets the addresses of both slots, not just the covers.
  if (page && (page == c->frontCover || page == c->backCover))
    return RunModalCoversDialog(c->bundle, 1, c->jobStock, &c->frontCover, &c->backCover, result, NULL);
  if (isInsertOf(c, page))
    return RunModalInsertsDialog(c->bundle, 1, c->jobStock, c->inserts, static_cast<Insert*>(page), result);
  if (isExceptionOf(c, page))
    return RunModalExceptionsDialog(c->bundle, 1, c->jobStock, c->ticket, c->exceptions,
                                    static_cast<ExceptionPage*>(page), result);
  return eventNotHandledErr;
}

void moveInserts(_SpecialPagesContext* c, bool up) {
  // Saved once before the loop, so one undo takes back the moves of the whole selection.
  SaveUndoState(c);
  for (SpecialPage* page : selectedPages(c->listView)) {
    // Covers and exceptions in a mixed selection have no movable order and are passed over.
    if (!isInsertOf(c, page)) continue;
    auto* insert = static_cast<Insert*>(page);
    if (up)
      c->inserts->promote(insert);
    else
      c->inserts->demote(insert);
  }
}

OSStatus handleHit(_SpecialPagesContext* c, SInt32 id) {
  // Stays 0 for commands that run no dialog, so they reach the refresh at the end; only a dialog
  // result of 2 skips it.
  short result = 0;
  OSStatus status = noErr;
  switch (id) {
    case kAddCoversButtonID:
      status = RunModalCoversDialog(c->bundle, 0, c->jobStock, &c->frontCover, &c->backCover, &result, NULL);
      break;
    case kAddInsertsButtonID:
      // Checked again at the click, since the ticket's layout is not watched here. When N-up is
      // on, the click just disables the button and no dialog opens.
      if (nUpLayoutOn(c->ticket)) {
        SetControlEnabled(c->addInsertsButton, false);
        return noErr;
      }
      status = RunModalInsertsDialog(c->bundle, 0, c->jobStock, c->inserts, NULL, &result);
      break;
    case kAddExceptionsButtonID:
      if (nUpLayoutOn(c->ticket)) {
        SetControlEnabled(c->addExceptionsButton, false);
        return noErr;
      }
      status = RunModalExceptionsDialog(c->bundle, 0, c->jobStock, c->ticket, c->exceptions, NULL, &result);
      break;
    case kEditButtonID: {
      std::vector<SpecialPage*> selected = selectedPages(c->listView);
      if (selected.empty()) return noErr;
      // Edits the first selected row; the Edit button is enabled only when exactly one is
      // selected.
      status = editPage(c, selected.front(), &result);
      break;
    }
    case kDeleteButtonID:
      DeleteSelectedSpecialPages();
      break;
    case kDeleteAllButtonID:
      DeleteAllSpecialPages();
      break;
    case kUndoButtonID:
      PerformUndo(c);
      break;
    case kMoveUpButtonID:
    case kMoveDownButtonID:
      moveInserts(c, id == kMoveUpButtonID);
      break;
    default:
      return eventNotHandledErr;
  }
  // After a deletion or an undo the view still holds ids of deleted pages, and this refill
  // replaces them.
  if (result != 2)
    UpdateSpecialPagesSummary(c->listView, c->frontCover, c->inserts, c->exceptions, c->backCover);
  return status;
}

}  // namespace

OSStatus SpecialPagesEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_SpecialPagesContext*>(userData);
  if (!c || GetEventClass(event) != kEventClassControl) return eventNotHandledErr;
  if (GetEventKind(event) == kEventControlDraw) return noErr;
  if (GetEventKind(event) != kEventControlHit) return eventNotHandledErr;
  // Stays NULL when the event carries no control, which the test below then catches.
  ControlRef control = NULL;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
  // The signature must match as well as the number, because controls with another signature may
  // use the same ids.
  ControlID id{};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kSpecialPagesSignature)
    return eventNotHandledErr;
  return handleHit(c, id.id);
}

// Stores clones, so later changes to the live pages do not reach the snapshot. The previous
// snapshot is deleted, which leaves one level of undo.
OSStatus SaveUndoState(_SpecialPagesContext* c) {
  if (!c) return paramErr;
  replaceWith(c->undoFrontCover, cloneOrNull(c->frontCover));
  replaceWith(c->undoBackCover, cloneOrNull(c->backCover));
  // A list is made even when there is none to clone, so a saved state always has a non-NULL list.
  // PerformUndo and the Undo button tell by this that something was saved, even if it was empty.
  replaceWith(c->undoInserts, c->inserts ? c->inserts->clone() : new InsertList);
  replaceWith(c->undoExceptions, c->exceptions ? c->exceptions->clone() : new ExceptionPageList);
  UpdateSpecialPagesCommandButtons();
  return noErr;
}

OSStatus PerformUndo(_SpecialPagesContext* c) {
  if (!c) return paramErr;
  // Without this return, an undo with nothing saved would replace the live pages with empty lists.
  if (!c->undoInserts && !c->undoExceptions && !c->undoFrontCover && !c->undoBackCover) return noErr;
  replaceWith(c->frontCover, c->undoFrontCover);
  replaceWith(c->backCover, c->undoBackCover);
  replaceWith(c->inserts, c->undoInserts ? c->undoInserts : new InsertList);
  replaceWith(c->exceptions, c->undoExceptions ? c->undoExceptions : new ExceptionPageList);
  // The live slots own the snapshot now. Leaving the pointers here would let the next
  // SaveUndoState delete pages that are still in use.
  c->undoFrontCover = c->undoBackCover = NULL;
  c->undoInserts = NULL;
  c->undoExceptions = NULL;
  return noErr;
}

bool DeleteSelectedSpecialPages() {
  _SpecialPagesContext* c = _specialPagesContext;
  if (!c) return false;
  std::vector<SpecialPage*> selected = selectedPages(c->listView);
  // Asks before saving, so answering "No" leaves the earlier undo state in place.
  if (selected.empty() || !confirmDeletion(c->bundle, CFSTR("Delete Selected Special Pages"))) return false;
  SaveUndoState(c);
  // SaveUndoState cloned the pages and left the live ones alone, so the selected pointers still
  // match. Each page is looked up by address before it is deleted.
  for (SpecialPage* page : selected) {
    if (page == c->frontCover) {
      // The cast gives the template a Cover* to deduce T from; a bare NULL would not compile here.
      replaceWith(c->frontCover, static_cast<Cover*>(NULL));
    } else if (page == c->backCover) {
      replaceWith(c->backCover, static_cast<Cover*>(NULL));
    } else if (isInsertOf(c, page)) {
      c->inserts->remove(page);
    } else if (isExceptionOf(c, page)) {
      c->exceptions->remove(page);
    }
  }
  return true;
}

bool DeleteAllSpecialPages() {
  _SpecialPagesContext* c = _specialPagesContext;
  if (!c || !confirmDeletion(c->bundle, CFSTR("Delete All Special Pages"))) return false;
  SaveUndoState(c);
  replaceWith(c->frontCover, static_cast<Cover*>(NULL));
  replaceWith(c->backCover, static_cast<Cover*>(NULL));
  if (c->inserts) c->inserts->clear();
  if (c->exceptions) c->exceptions->clear();
  return true;
}

void UpdateSpecialPagesCommandButtons() {
  _SpecialPagesContext* c = _specialPagesContext;
  if (!c || !c->listView) return;
  std::vector<SpecialPage*> selected = selectedPages(c->listView);
  SetControlEnabled(c->editButton, selected.size() == 1);
  SetControlEnabled(c->deleteButton, !selected.empty());
  SetControlEnabled(c->deleteAllButton, rowCount(c->listView) > 0);
  // With several rows selected, the last one in display order decides whether the move buttons are
  // enabled.
  const SpecialPage* last = selected.empty() ? NULL : selected.back();
  // The lookup in the inserts list comes before the cast, so a cover or an exception gives NULL
  // and both move buttons go off.
  const Insert* insert = last && isInsertOf(c, last) ? static_cast<const Insert*>(last) : NULL;
  SetControlEnabled(c->moveUpButton, insert && c->inserts->canPromote(insert));
  SetControlEnabled(c->moveDownButton, insert && c->inserts->canDemote(insert));
  SetControlEnabled(c->undoButton, c->undoInserts || c->undoExceptions || c->undoFrontCover || c->undoBackCover);
}
