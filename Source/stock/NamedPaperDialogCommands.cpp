// The Named Paper dialog's commands, printer-list events, button states,
// layouts and resizing.
#include "stock/NamedPaperDialogCommands.h"

#include <cstdio>
#include <vector>

#include "services/Help.h"
#include "services/LocalizedText.h"
#include "stock/AdvancedStockSelection.h"
#include "stock/NamedPaperDialogList.h"
#include "stock/PrinterStockBiDi.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockLibraryPreferencesDialog.h"

namespace {

// Carries out what the user does in the open Named Paper window and what the printer worker
// reports back. StockLibraryEventHandler receives the events and sends commands to handleCommand,
// which edits the current list, switches between the two lists or ends the dialog, and afterwards
// brings buttons and counter up to date. Printer papers arrive in two steps: a request goes out
// through SendStockLibraryRequest, and fetchCompleted fills the rows when the finish event comes.
// When entries are removed, their rows go first; when the mode changes, the old rows are cleared
// before the new list's are added.
constexpr const char* kCaller = "StockLibraryEventHandler";
constexpr float kButtonGap = 8;

// The named-paper editor's context: the library, not a stock menu.
constexpr NamedPaperContext kLibraryEditor = 0;

// A missing control gives an empty frame at 0,0, so callers can calculate without a test of their
// own.
HIRect frameOf(ControlRef control) {
  HIRect frame = CGRectMake(0, 0, 0, 0);
  if (control) HIViewGetFrame(control, &frame);
  return frame;
}

void setFrame(ControlRef control, const HIRect& frame) {
  if (control) HIViewSetFrame(control, &frame);
}

void show(ControlRef control, bool visible) {
  if (control) SetControlVisibility(control, visible, true);
}

// Deselects and removes every row.
void clearRows(_StockLibraryEventHandlerData* data) {
  // The selection is dropped while rowIDs still holds the strings, so the browser never refers to
  // a selected row whose string is gone.
  SetDataBrowserSelectedItems(data->list, 0, nullptr, kDataBrowserItemsAssign);
  RemoveAllStockLibraryRows(data);
}

void showProgress(_StockLibraryEventHandlerData* data) {
  show(data->progressIndicator, true);
  show(data->refreshButton, false);
  // Drawn at once, so the indicator is seen before control returns to the event loop.
  if (data->progressIndicator) Draw1Control(data->progressIndicator);
}

// The button takes its best size at its origin.
void fitButton(ControlRef button) {
  if (!button) return;
  Rect best{};
  SInt16 baseline = 0;
  // Only the size of the best rectangle is used: one from 20 to 108 gives a width of 88, and the
  // button keeps its own origin. When the query fails the frame stays as it is.
  if (GetBestControlRect(button, &best, &baseline) != noErr) return;
  HIRect frame = frameOf(button);
  frame.size.width = best.right - best.left;
  frame.size.height = best.bottom - best.top;
  setFrame(button, frame);
}

// Stores a paper the editor confirmed in the current list: a new entry,
// or, when names are kept unique and the user chose to replace, the paper
// of that name takes its stock. Answers the new entry's UUID (borrowed),
// or NULL when nothing was added.
CFStringRef storeNewPaper(_StockLibraryEventHandlerData* data, const Stock& stock, Boolean replaceExisting) {
  // Taken from the mode again, because the printer's list may have been made anew while the editor
  // was open.
  StockLibraryList* list = SyncCurrentStockLibraryList(data);
  if (!list) return nullptr;
  StockLibrary entry;
  entry.setStock(stock);
  // The entry's name follows its stock's custom name; the two are set together wherever an entry
  // is stored.
  entry.setName(entry.stock().customName());
  // Replacing needs both conditions. With unique names but no clash, replaceExisting is false and
  // the paper is added as a new entry.
  if (!data->allowDuplicates && replaceExisting) {
    list->replace(&entry);
    // A count of 0 with no array redraws every row, as the UUID of the replaced entry is not known
    // here. NULL is returned so that addRow adds no second row.
    UpdateDataBrowserItems(data->list, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty,
                           kDataBrowserNoItem);
    return nullptr;
  }
  return list->add(&entry);
}

// The current list's entry of uuid, built; false when it is not there.
bool entryIn(StockLibraryList* list, CFStringRef uuid, StockLibrary* entry) {
  // *entry is written only on success, so a caller's earlier value survives a miss. A NULL list or
  // UUID counts as a miss, which lets callers pass SingleSelectedStockLibraryRow's answer straight
  // in.
  if (!list || !uuid) return false;
  auto value = CFDictionaryGetValue(list->stockList(), uuid);
  if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID()) return false;
  *entry = StockLibrary(static_cast<CFDictionaryRef>(value));
  return true;
}

OSStatus runEditor(_StockLibraryEventHandlerData* data, DialogMode mode, Stock* working, short* result,
                   Boolean* replaceExisting) {
  *result = kStockDialogCancel;
  *replaceExisting = false;
  // Result and flag are preset above to Cancel and "do not replace", so an editor that fails reads
  // like one that was cancelled.
  const OSStatus status = RunModalNamedPaperStockSelection(data->bundle, mode, data->jobContext, kLibraryEditor,
                                                           working, data->allowDuplicates, result, replaceExisting);
  if (status != noErr) std::fprintf(stderr, "%s: the named-paper editor failed (%d)\n", kCaller, static_cast<int>(status));
  return status;
}

void addRow(_StockLibraryEventHandlerData* data, CFStringRef uuid) {
  // NULL is the normal answer after a replacement, where the row is already there.
  if (!uuid) return;
  CFArrayRef one = CFArrayCreate(kCFAllocatorDefault, reinterpret_cast<const void**>(&uuid), 1, &kCFTypeArrayCallBacks);
  AddStockLibraryRows(data, one);
  if (one) CFRelease(one);
}

// working arrives as a default stock from handleCommand and comes back with the user's values; it
// is stored only after OK.
void newPaper(_StockLibraryEventHandlerData* data, Stock* working) {
  short result = kStockDialogCancel;
  Boolean replaceExisting = false;
  if (runEditor(data, kDialogModeAdd, working, &result, &replaceExisting) != noErr || result != kStockDialogOK) return;
  addRow(data, storeNewPaper(data, *working, replaceExisting));
}

void copyPaper(_StockLibraryEventHandlerData* data, Stock* working) {
  // The UUID is borrowed, and it is used only before the editor runs; the copy gets a UUID of its
  // own from the list.
  CFStringRef uuid = SingleSelectedStockLibraryRow(data);
  StockLibrary entry;
  if (!entryIn(currentStockLibraryList, uuid, &entry)) return;
  *working = entry.stock();
  CFStringRef watermark = CopySettingMapText(data->bundle, CFSTR("CopyWatermark"));
  // The copy starts under a name of its own: "Ivory" becomes "Ivory", a space and the localized
  // copy text. The user can still change it in the editor.
  CFStringRef name = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@ %@"), working->customName(),
                                              watermark);
  working->setCustomName(name);
  for (CFStringRef s : {watermark, name})
    if (s) CFRelease(s);
  short result = kStockDialogCancel;
  Boolean replaceExisting = false;
  if (runEditor(data, kDialogModeCopy, working, &result, &replaceExisting) != noErr || result != kStockDialogOK) return;
  addRow(data, storeNewPaper(data, *working, replaceExisting));
}

// Removes the entries other than keep whose stock has the name (without
// regard to case) from the list and from the rows.
void removeOthersNamed(_StockLibraryEventHandlerData* data, StockLibraryList* list, CFStringRef name,
                       CFStringRef keep) {
  CFDictionaryRef entries = list->stockList();
  // The matches are collected first and removed afterwards, because removing entries while walking
  // through them would disturb the walk. The array also keeps each UUID alive once its entry is
  // gone.
  CFMutableArrayRef doomed = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  const CFIndex count = CFDictionaryGetCount(entries);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(entries, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i) {
    // The edited paper has the same name by now, so without the test for keep it would remove
    // itself.
    if (CFEqual(keys[i], keep) || !values[i] || CFGetTypeID(values[i]) != CFDictionaryGetTypeID()) continue;
    StockLibrary other(static_cast<CFDictionaryRef>(values[i]));
    if (CFStringCompare(other.stock().customName(), name, kCFCompareCaseInsensitive) == kCFCompareEqualTo)
      CFArrayAppendValue(doomed, keys[i]);
  }
  // Rows go before entries, so no row is left asking for an entry that has been removed.
  RemoveStockLibraryRows(data, doomed);
  for (CFIndex i = 0; i < CFArrayGetCount(doomed); ++i)
    list->remove(static_cast<CFStringRef>(CFArrayGetValueAtIndex(doomed, i)));
  CFRelease(doomed);
}

void editPaper(_StockLibraryEventHandlerData* data, Stock* working) {
  StockLibraryList* list = currentStockLibraryList;
  CFStringRef selected = SingleSelectedStockLibraryRow(data);
  StockLibrary entry;
  if (!entryIn(list, selected, &entry)) return;
  // The editor runs its own event loop, in which a finished fetch can clear the rows and release
  // their strings. Retaining the UUID keeps it usable afterwards.
  CFStringRef uuid = static_cast<CFStringRef>(CFRetain(selected));
  // Copied now, since entry is read afresh after the editor and then takes the new name.
  CFStringRef oldName = CFStringCreateCopy(kCFAllocatorDefault, entry.stock().customName());
  *working = entry.stock();
  short result = kStockDialogCancel;
  Boolean replaceExisting = false;
  // The edit is stored only if the same list is still current and still holds the entry; otherwise
  // the paper went away while the editor was open and the change is dropped.
  if (runEditor(data, kDialogModeEdit, working, &result, &replaceExisting) == noErr && result == kStockDialogOK &&
      currentStockLibraryList == list && entryIn(list, uuid, &entry)) {
    entry.setStock(*working);
    entry.setName(entry.stock().customName());
    // The edited paper itself changes, also when names are kept unique;
    // when it took another paper's name and the user chose to replace that
    // paper, the others of the name go.
    list->update(uuid, &entry);
    // Others are removed only when the name really changed: "Ivory" to "Cream" removes another
    // "cream", while "Ivory" to "ivory" counts as the same name and removes nothing.
    if (!data->allowDuplicates && replaceExisting &&
        CFStringCompare(entry.stock().customName(), oldName, kCFCompareCaseInsensitive) != kCFCompareEqualTo)
      removeOthersNamed(data, list, entry.stock().customName(), uuid);
    const void* held = nullptr;
    // The row is looked up again because it may have gone in the meantime; only this one row is
    // redrawn.
    if (CFSetGetValueIfPresent(data->rowIDs, uuid, &held)) {
      DataBrowserItemID row = reinterpret_cast<DataBrowserItemID>(held);
      UpdateDataBrowserItems(data->list, kDataBrowserNoItem, 1, &row, kDataBrowserItemNoProperty, kDataBrowserNoItem);
    }
  }
  CFRelease(oldName);
  CFRelease(uuid);
}

void deletePapers(_StockLibraryEventHandlerData* data) {
  // The array retains the UUIDs. Removing the rows releases the strings in rowIDs, and the loop
  // below still needs them to remove the entries.
  CFArrayRef selected = CopySelectedStockLibraryRows(data);
  if (!selected) return;
  RemoveStockLibraryRows(data, selected);
  if (StockLibraryList* list = currentStockLibraryList)
    for (CFIndex i = 0; i < CFArrayGetCount(selected); ++i)
      list->remove(static_cast<CFStringRef>(CFArrayGetValueAtIndex(selected, i)));
  CFRelease(selected);
}

void editPreferences(_StockLibraryEventHandlerData* data) {
  short result = kStockDialogCancel;
  const OSStatus status = RunModalStockLibraryPrefsNameDialog(data->bundle, &result);
  if (status != noErr) {
    std::fprintf(stderr, "%s: the preferences dialog failed (%d)\n", kCaller, static_cast<int>(status));
    return;
  }
  if (result != kStockDialogOK) return;
  // The columns are built again so that the list follows the preferences just confirmed.
  BuildDataBrowserControl(data);
  // The same default as in ConfigurePropertyList, kept when the stored value is missing, is not an
  // array or holds no Boolean at this place.
  data->allowDuplicates = true;
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibraryPreferencesKey, true);
  if (stored && CFGetTypeID(stored) == CFArrayGetTypeID()) {
    auto array = static_cast<CFArrayRef>(stored);
    // An array that is too short has no such element, and reading past its end is an error: index
    // n needs a count of at least n + 1.
    if (CFArrayGetCount(array) > kStockLibraryAllowDuplicateNames) {
      const void* flag = CFArrayGetValueAtIndex(array, kStockLibraryAllowDuplicateNames);
      if (flag && CFGetTypeID(flag) == CFBooleanGetTypeID())
        data->allowDuplicates = CFBooleanGetValue(static_cast<CFBooleanRef>(flag));
    }
    // This is the one case in which new preferences switch the list of the open window. A stored
    // default list takes effect at the next opening, through ConfigurePropertyList.
    if (CFArrayGetCount(array) <= kStockLibraryDefaultsToMyPaperList && ShowsPrinterList(data)) {
      // An array that names no default list shows My Paper List, with its
      // own rows.
      SetControl32BitValue(data->listPopup, kStockLibraryMyPaperListItem);
      // The mode must change before AddAllStockLibraryRows, which picks the list from it.
      data->showsPrinterList = false;
      clearRows(data);
      AddAllStockLibraryRows(data);
      setMyPaperDisplay(data);
    }
  }
  if (stored) CFRelease(stored);
}

// Rows are cleared under the old mode and added under the new one. The caller then updates the
// counter.
void showMyPaperList(_StockLibraryEventHandlerData* data) {
  // The worker is not told to end: it finishes the fetch it serves and
  // keeps answering later requests; this window just stops showing it.
  clearRows(data);
  data->showsPrinterList = false;
  AddAllStockLibraryRows(data);
  setMyPaperDisplay(data);
}

void showPrinterPaperList(_StockLibraryEventHandlerData* data) {
  clearRows(data);
  // An empty list stands in until the first fetch ends, so the current list is not NULL while the
  // window waits.
  if (!gPrinterStockLibraryList) gPrinterStockLibraryList = new StockLibraryList(true);
  data->showsPrinterList = true;
  SyncCurrentStockLibraryList(data);
  setPrinterPaperDisplay(data);
  // The rows were just cleared, so the counter shows 0 of 0 until fetchCompleted adds the papers.
  showSelectedAndItemCounts(data);
  // Even after a finished fetch the rows are not added here; the worker is asked to report, and
  // fetchCompleted does it. After a failure, choosing the list starts a new fetch.
  switch (gPrinterStockBiDiStatus) {
    case kPrinterStockFetchDone:
      showProgress(data);
      SendStockLibraryRequest(data, kPrinterStockReportLaterMessage);
      break;
    case kPrinterStockFetchInProgress:
      showProgress(data);
      SendStockLibraryRequest(data, kPrinterStockReportStatusMessage);
      break;
    case kPrinterStockFetchFailed:
      showProgress(data);
      SendStockLibraryRequest(data, kPrinterStockFetchMessage);
      break;
    default:  // no fetch was ever started: nothing to wait for
      break;
  }
}

// Only the rows are cleared. The entries stay in the printer's list until a fetch succeeds, which
// lets fetchCompleted show them again after a failure.
void refresh(_StockLibraryEventHandlerData* data) {
  clearRows(data);
  showProgress(data);
  setPrinterPaperDisplay(data);
  showSelectedAndItemCounts(data);
  SendStockLibraryRequest(data, kPrinterStockFetchMessage);
}

void addToMyPaperList(_StockLibraryEventHandlerData* data) {
  CFArrayRef selected = CopySelectedStockLibraryRows(data);
  if (!selected) return;
  if (CFArrayGetCount(selected) > 0) {
    // The notice stays up until the worker answers the message sent below; the handler hides it on
    // that event.
    show(data->notice, true);
    // The target is the user's own list, not the current one, which is the printer's in this mode.
    // No rows are added, since the window goes on showing the printer's papers.
    StockLibraryList* mine = _stockLibraryList;
    for (CFIndex i = 0; mine && i < CFArrayGetCount(selected); ++i) {
      StockLibrary entry;
      if (!entryIn(currentStockLibraryList, static_cast<CFStringRef>(CFArrayGetValueAtIndex(selected, i)), &entry))
        continue;
      // A paper is added when duplicates are allowed or its name is new; otherwise the user is
      // asked for each clash. Of three papers with one clash that is declined, two are added and
      // the loop goes on.
      if (data->allowDuplicates || !mine->isDuplicate(entry.stock().customName())) {
        mine->add(&entry);
      } else if (ConfirmReplacingNamedPaper(data->bundle, entry.stock().customName(), kCaller)) {
        mine->replace(&entry);
      }
    }
    SendStockLibraryRequest(data, kPrinterStockNoticeLaterMessage);
  }
  CFRelease(selected);
}

OSStatus handleCommand(_StockLibraryEventHandlerData* data, UInt32 command) {
  // What New and the other editor commands hand to the editor.
  Stock working;
  // Cases that break may have changed rows or selection, so they share the update of buttons and
  // counter at the end. Cases that return have done their own update or need none.
  switch (command) {
    case kStockDialogOKCommand: {
      // Widths are saved on both ways out, so closing without choosing a paper keeps them too.
      storeColumnWidths(data->list);
      StockLibrary entry;
      CFStringRef uuid = SingleSelectedStockLibraryRow(data);
      if (entryIn(currentStockLibraryList, uuid, &entry)) {
        // The choice is put in the record before the dialog ends; RunModalStockLibraryDialog
        // copies it to the caller only for an OK result.
        data->stock = entry.stock();
        storeSelectedRow(uuid);
      }
      EndStockDialog(data->window, &data->result, kStockDialogOK);
      return noErr;
    }
    case kStockDialogCancelCommand:
      storeColumnWidths(data->list);
      EndStockDialog(data->window, &data->result, kStockDialogCancel);
      return noErr;
    case kStockLibraryNewCommand:
      newPaper(data, &working);
      break;
    case kStockLibraryCopyCommand:
      copyPaper(data, &working);
      break;
    case kStockLibraryEditCommand:
      editPaper(data, &working);
      break;
    case kStockLibraryDeleteCommand:
      deletePapers(data);
      break;
    case kStockLibraryPreferencesCommand:
      editPreferences(data);
      break;
    case kStockLibraryMyPaperListCommand:
      showMyPaperList(data);
      showSelectedAndItemCounts(data);
      // Answering "not handled" lets the event travel on after the list has been switched; the
      // same holds for the printer list below.
      return eventNotHandledErr;
    case kStockLibraryPrinterPaperListCommand:
      showPrinterPaperList(data);
      return eventNotHandledErr;
    case kStockLibraryRefreshCommand:
      refresh(data);
      return noErr;
    case kStockLibraryAddToMyPaperListCommand:
      addToMyPaperList(data);
      break;
    case kStockDialogHelpCommand:
      DisplayHelp(data->bundle, CFSTR("paper_output/paper/db_named_paper_d.htm"), nullptr);
      return noErr;
    default:
      break;
  }
  UpdateStockLibraryCommandButtons();
  showSelectedAndItemCounts(data);
  return noErr;
}

// A fetch ended; the worker has set the status.
void fetchCompleted(_StockLibraryEventHandlerData* data) {
  // Both controls are hidden first. The refresh button comes back only when the fetch succeeded
  // and the printer's list is on show.
  show(data->progressIndicator, false);
  show(data->refreshButton, false);
  if (gPrinterStockBiDiStatus == kPrinterStockFetchDone) {
    // Without a new list from the worker, the entries already held are kept and shown.
    if (CFArrayRef stocks = gPrinterStockListParams.stockList) {
      if (!gPrinterStockLibraryList) gPrinterStockLibraryList = new StockLibraryList(true);
      StockLibraryList* printer = gPrinterStockLibraryList;
      // Rows of the old entries go before the entries do.
      if (ShowsPrinterList(data)) clearRows(data);
      CFDictionaryRef entries = printer->stockList();
      const CFIndex count = CFDictionaryGetCount(entries);
      std::vector<const void*> keys(static_cast<size_t>(count));
      CFDictionaryGetKeysAndValues(entries, keys.data(), nullptr);
      // Removing entries changes the dictionary, so the keys are first copied to an array that
      // retains them.
      CFArrayRef old = CFArrayCreate(kCFAllocatorDefault, keys.data(), count, &kCFTypeArrayCallBacks);
      for (CFIndex i = 0; old && i < count; ++i) printer->remove(static_cast<CFStringRef>(CFArrayGetValueAtIndex(old, i)));
      if (old) CFRelease(old);
      // The array holds plain Stock pointers, not CF objects. Each becomes an entry of its own in
      // the printer's list, named after its stock.
      for (CFIndex i = 0; i < CFArrayGetCount(stocks); ++i) {
        auto stock = static_cast<const Stock*>(CFArrayGetValueAtIndex(stocks, i));
        if (!stock) continue;
        StockLibrary entry;
        entry.setStock(*stock);
        entry.setName(entry.stock().customName());
        printer->add(&entry);
      }
    }
    // While My Paper List is on show, the fetched papers are only stored. If the rows were not
    // cleared above, AddStockLibraryRows skips those already present.
    if (ShowsPrinterList(data)) {
      SyncCurrentStockLibraryList(data);
      AddAllStockLibraryRows(data);
      showSelectedAndItemCounts(data);
      UpdateStockLibraryCommandButtons();
      show(data->refreshButton, true);
    }
  } else if (gPrinterStockBiDiStatus == kPrinterStockFetchFailed && ShowsPrinterList(data)) {
    // A refresh (or a new request) that fails loses nothing: the papers of
    // the last fetch that succeeded are shown again (none before the
    // first). The refresh button stays hidden; choosing Printer Paper List
    // again asks anew.
    clearRows(data);
    SyncCurrentStockLibraryList(data);
    AddAllStockLibraryRows(data);
    showSelectedAndItemCounts(data);
    UpdateStockLibraryCommandButtons();
    CFStringRef message = CopySettingMapText(data->bundle, CFSTR("NamedPaperCommError"));
    // The alert comes last, so the earlier papers are back in the list behind it.
    RunStockCautionAlert(data->bundle, message, CFSTR("OK"), nullptr, kCaller);
    CFRelease(message);
  }
}

void resize(_StockLibraryEventHandlerData* data, EventRef event) {
  UInt32 attributes = 0;
  Rect previous{}, current{};
  // A window that was only moved, or an event lacking one of its parameters, leaves the layout
  // alone.
  if (GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr, &attributes) !=
          noErr ||
      !(attributes & kWindowBoundsChangeSizeChanged) ||
      GetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, nullptr, sizeof previous, nullptr,
                        &previous) != noErr ||
      GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof current, nullptr,
                        &current) != noErr)
    return;
  // The controls follow the distance the right and bottom edges moved: a right edge going from 700
  // to 760 gives dx 60, and shrinking gives negative values.
  const float dx = static_cast<float>(current.right - previous.right);
  const float dy = static_cast<float>(current.bottom - previous.bottom);
  // These follow the bottom right corner, the search field only the right edge, and the list
  // buttons only the bottom edge. The list itself grows by both distances and so fills the space
  // between.
  for (ControlRef control : {data->useButton, data->closeButton, data->counterText}) TranslateControl(control, dx, dy);
  TranslateControl(data->searchField, dx, 0);
  for (ControlRef control : {data->newButton, data->copyButton, data->editButton, data->deleteButton,
                             data->preferencesButton, data->decoration, data->notice})
    TranslateControl(control, 0, dy);
  ResizeControl(data->list, dx, dy);
}

}  // namespace

// The payload tells the worker which window to answer. Without a record the message goes out with
// no payload.
void SendStockLibraryRequest(_StockLibraryEventHandlerData* data, SInt32 msgid) {
  CFDataRef payload = data ? CreatePrinterStockWindowPayload(data->window) : nullptr;
  SendMessageToThread(msgid, payload);
  if (payload) CFRelease(payload);
}

// Sends the command through the window's event target, so it takes the same path as a click on the
// button. The call returns after the command has been handled.
void SendStockLibraryCommand(_StockLibraryEventHandlerData* data, UInt32 commandID) {
  if (!data || !data->window) return;
  EventRef event = nullptr;
  if (CreateEvent(kCFAllocatorDefault, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(),
                  kEventAttributeUserEvent, &event) != noErr)
    return;
  HICommand command{};
  command.commandID = commandID;
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  SendEventToEventTarget(event, GetWindowEventTarget(data->window));
  ReleaseEvent(event);
}

OSStatus StockLibraryEventHandler(EventHandlerCallRef next, EventRef event, void* userData) {
  auto* data = static_cast<_StockLibraryEventHandlerData*>(userData);
  if (!data) return eventNotHandledErr;
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    UInt32 command = 0;
    if (!ReadCommandID(event, &command)) return noErr;
    return handleCommand(data, command);
  }
  if (eventClass == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
    // The field must take the key first; otherwise the list would be filtered by the text as it
    // was before the keystroke. When the key is not accepted, the rows stay as they are.
    const OSStatus status = CallNextEventHandler(next, event);
    if (status == noErr) UpdateStockLibraryBrowser(data);
    return status;
  }
  if (eventClass == kEventClassSearchField && kind == kEventSearchFieldCancelClicked) {
    // Clearing the text here brings no key event, so the list is filtered again explicitly.
    if (data->searchField) HIViewSetText(data->searchField, CFSTR(""));
    UpdateStockLibraryBrowser(data);
    return noErr;
  }
  if (eventClass == kEventClassWindow && kind == kEventWindowBoundsChanged) {
    resize(data, event);
    return noErr;
  }
  if (eventClass == kEventClassPrinterStock && kind == kEventPrinterStockFetchFinished) {
    fetchCompleted(data);
    return noErr;
  }
  if (eventClass == kEventClassPrinterStock && kind == kEventPrinterStockNoticeAnswered) {
    show(data->notice, false);
    return noErr;
  }
  return noErr;
}

void UpdateStockLibraryCommandButtons() {
  // The record comes from the shared pointer because the function takes no argument; with no
  // dialog open it does nothing.
  _StockLibraryEventHandlerData* data = _stockLibraryContext;
  if (!data || !data->list) return;
  UInt32 rows = 0, selected = 0;
  GetDataBrowserItemCount(data->list, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &rows);
  GetDataBrowserItemCount(data->list, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &selected);
  // The states start from "one unusable row" and are widened below. The first button is New in one
  // mode and Add To My Paper List in the other, so newOn serves both.
  bool newOn = true, copyOn = false, editOn = false, deleteOn = false, useOn = false;
  if (rows == 0 || selected == 0) {
    // With nothing selected a new paper can still be made, but there is nothing to add from the
    // printer's list.
    newOn = !ShowsPrinterList(data);
  } else if (selected > 1) {
    deleteOn = true;
  } else {
    deleteOn = true;
    StockLibrary entry;
    // A row whose entry is gone can still be deleted, but not copied, edited or used.
    if (entryIn(currentStockLibraryList, SingleSelectedStockLibraryRow(data), &entry)) {
      copyOn = true;
      // A normal paper allows everything, one with unsupported attributes can be used but not
      // edited, and one in use by the job can only be copied or deleted.
      switch (entry.status()) {
        case kStockLibraryStatusNormal:
          editOn = useOn = true;
          break;
        case kStockLibraryStatusUnsupportedAttributes:
          useOn = true;
          break;
        default:  // in use, or values the editor cannot show
          break;
      }
    }
  }
  SetControlEnabled(data->newButton, newOn);
  SetControlEnabled(data->copyButton, copyOn);
  SetControlEnabled(data->editButton, editOn);
  SetControlEnabled(data->deleteButton, deleteOn);
  SetControlEnabled(data->useButton, useOn);
}

// Expects showsPrinterList to be false already, because the button update at the end reads it.
void setMyPaperDisplay(_StockLibraryEventHandlerData* data) {
  if (!data) return;
  CFBundleRef bundle = data->bundle;
  SetLocalizedControlTitle(bundle, CFSTR("New..."), data->newButton);
  // The first button is shared by both lists, so its command is set back along with its title.
  if (data->newButton) SetControlCommandID(data->newButton, kStockLibraryNewCommand);
  SetLocalizedControlTitle(bundle, CFSTR("Edit..."), data->editButton);
  SetLocalizedControlTitle(bundle, CFSTR("Copy..."), data->copyButton);
  SetLocalizedControlTitle(bundle, CFSTR("Delete"), data->deleteButton);
  ControlRef row[] = {data->newButton, data->copyButton, data->editButton, data->deleteButton};
  for (ControlRef button : row) {
    // Sizes come first, since the spacing below is worked out from the new widths.
    fitButton(button);
    show(button, true);
  }
  for (size_t i = 1; i < sizeof row / sizeof row[0]; ++i) {
    if (!row[i] || !row[i - 1]) continue;
    const HIRect before = frameOf(row[i - 1]);
    HIRect frame = frameOf(row[i]);
    const float rightBefore = static_cast<float>(before.origin.x + before.size.width);
    // Only overlapping buttons move: if New ends at 100, a Copy at 90 goes to 108 and one at 110
    // stays. Going left to right, each button is measured against the final place of the one
    // before.
    if (frame.origin.x < rightBefore) {
      frame.origin.x = rightBefore + kButtonGap;
      setFrame(row[i], frame);
    }
  }
  show(data->refreshButton, false);
  show(data->progressIndicator, false);
  UpdateStockLibraryCommandButtons();
}

void setPrinterPaperDisplay(_StockLibraryEventHandlerData* data) {
  if (!data) return;
  for (ControlRef button : {data->editButton, data->copyButton, data->deleteButton}) show(button, false);
  SetLocalizedControlTitle(data->bundle, CFSTR("Add To My Paper List"), data->newButton);
  if (data->newButton) {
    // From here on a click on this button adds the selected papers instead of opening the editor.
    SetControlCommandID(data->newButton, kStockLibraryAddToMyPaperListCommand);
    fitButton(data->newButton);
    // Off until a row is selected, when UpdateStockLibraryCommandButtons turns it on.
    SetControlEnabled(data->newButton, false);
  }
  if (data->notice && data->newButton) {
    const HIRect button = frameOf(data->newButton);
    HIRect frame = frameOf(data->notice);
    // The button was just refitted, so the notice is placed after its new width: origin 20 and
    // width 150 put the notice at 178.
    frame.origin.x = button.origin.x + button.size.width + kButtonGap;
    setFrame(data->notice, frame);
  }
  show(data->notice, false);
}

// The control is hidden without drawing, moved, then given back its earlier visibility with
// drawing, so a visible control is redrawn once in its new place and a hidden one stays hidden.
void TranslateControl(ControlRef control, float dx, float dy) {
  if (!control) return;
  const Boolean visible = IsControlVisible(control);
  SetControlVisibility(control, false, false);
  HIRect frame = frameOf(control);
  frame.origin.x += dx;
  frame.origin.y += dy;
  setFrame(control, frame);
  SetControlVisibility(control, visible, true);
}

// Works like TranslateControl but changes the size and keeps the origin; negative amounts shrink
// the control.
void ResizeControl(ControlRef control, float dw, float dh) {
  if (!control) return;
  const Boolean visible = IsControlVisible(control);
  SetControlVisibility(control, false, false);
  HIRect frame = frameOf(control);
  frame.size.width += dw;
  frame.size.height += dh;
  setFrame(control, frame);
  SetControlVisibility(control, visible, true);
}

// The handlers are removed before the function pointer they call is disposed of. Every reference
// is set to NULL afterwards, so a second call does nothing, and a set-up that stopped early is
// cleaned up the same way.
void FinalizeStockLibrary(_StockLibraryEventHandlerData* data) {
  if (!data) return;
  if (data->searchHandlerRef) RemoveEventHandler(data->searchHandlerRef);
  if (data->handlerRef) RemoveEventHandler(data->handlerRef);
  data->searchHandlerRef = data->handlerRef = nullptr;
  if (data->handlerUPP) DisposeEventHandlerUPP(data->handlerUPP);
  data->handlerUPP = nullptr;
}
