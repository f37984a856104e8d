// Helpers of the special pages' panel and dialogs.
#include "stock/DialogSupport.h"

#include "platform/graphics.h"
#include "services/InputLimits.h"
#include "stock/JobPagesPanel.h"

// Serves the pages fields, page arrays and list selections of the special pages' dialogs. A pages
// field reports whether it holds text, which switches OK on and off; on OK its text is copied out,
// turned into pages by the dialog and handed to CommitSpecialPages. That call takes over the
// array: it changes the list, frees the pages and refreshes the panel if there is one.
void SetPagesText(ControlRef field, CFStringRef text) {
  if (!field) return;
  SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
  Draw1Control(field);
}

OSStatus InstallPagesDialogWindowHandler(WindowRef window, EventHandlerUPP handler, void* userData) {
  static const EventTypeSpec kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                                {kEventClassMenu, kEventMenuEnableItems},
                                                {kEventClassInputLimit, kEventInputLongEnough},
                                                {kEventClassInputLimit, kEventInputEmpty}};
  return InstallWindowEventHandler(window, handler, GetEventTypeCount(kWindowEvents), kWindowEvents, userData, NULL);
}

bool HandlePagesFieldInputLimit(EventRef event, ControlRef okButton) {
  const UInt32 kind = GetEventKind(event);
  if (GetEventClass(event) != kEventClassInputLimit || (kind != kEventInputLongEnough && kind != kEventInputEmpty))
    return false;
  SetControlEnabled(okButton, kind == kEventInputLongEnough);
  return true;
}

void LimitPagesField(ControlRef field) {
  if (!field) return;
  CFCharacterSetRef allowed = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, CFSTR("0123456789, -"));
  LimitInputLengthAndCharacters(field, 1, 0, allowed);
  if (allowed) CFRelease(allowed);
}

CFStringRef CopyPagesText(ControlRef field) {
  CFStringRef text = field ? CopyFieldText(field) : NULL;
  // The fallback is a constant string, which a caller may release like any other, so callers need
  // no NULL test.
  return text ? text : CFSTR("");
}

// The array has no callbacks, so releasing it alone would leak the pages; each is deleted first.
void ReleaseSpecialPages(CFMutableArrayRef pages) {
  if (!pages) return;
  for (CFIndex i = 0; i < CFArrayGetCount(pages); ++i)
    delete static_cast<const SpecialPage*>(CFArrayGetValueAtIndex(pages, i));
  CFRelease(pages);
}

void CommitSpecialPages(SpecialPageList* list, SInt16 dialogMode, const SpecialPage* edited,
                        CFMutableArrayRef newPages) {
  _SpecialPagesContext* panel = _specialPagesContext;
  // Must come before the list changes, or undo would record the new state instead of the old one.
  if (panel) SaveUndoState(panel);
  if (list) {
    if (dialogMode == 1 && edited)
      list->update(*edited, newPages);
    else
      list->add(newPages);
  }
  // Runs for a NULL list too, since the caller has given up the pages either way.
  ReleaseSpecialPages(newPages);
  if (panel)
    UpdateSpecialPagesSummary(panel->listView, panel->frontCover, panel->inserts, panel->exceptions,
                              panel->backCover);
}

std::vector<DataBrowserItemID> SelectedListItems(ControlRef list) {
  std::vector<DataBrowserItemID> items;
  Handle handle = list ? NewHandle(0) : NULL;
  if (!handle) return items;
  if (GetDataBrowserItems(list, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, handle) == noErr) {
    const auto* ids = reinterpret_cast<const DataBrowserItemID*>(*handle);
    // The handle's size in bytes gives the count: 12 bytes of 4-byte IDs are 3 items. The copy has
    // to be made before the handle is disposed of.
    items.assign(ids, ids + size_t(GetHandleSize(handle)) / sizeof(DataBrowserItemID));
  }
  DisposeHandle(handle);
  return items;
}
