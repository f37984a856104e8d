// The Named Paper dialog: record, opening and closing, set-up, counter,
// in-use marking, column widths and the last used row.
//
// Process-wide state: _stockLibraryContext (below), the open dialog's
// record.
#include "stock/NamedPaperDialog.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "paperoutput/PaperOutputContext.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"
#include "stock/NamedPaperDialogCommands.h"
#include "stock/NamedPaperDialogList.h"
#include "stock/PrinterStockBiDi.h"
#include "stock/JobPages.h"
#include "stock/JobPagesPanel.h"
#include "stock/StockDialogSupport.h"

// Opens the Named Paper window, runs it modally and hands the chosen paper back, keeping the
// list's rows in step with the library shown. RunModalStockLibraryDialog makes the record,
// publishes it in the pointer below, lets ConfigurePropertyList pick the mode and
// InitializeStockLibrary fill the window, then takes everything down in reverse. Each row's item
// ID is the address of a UUID string held in rowIDs, so strings must enter the set before their
// rows appear and leave it after the rows are gone. Column widths and the last used row are read
// from the library file during set-up and written by the store functions.
_StockLibraryEventHandlerData* _stockLibraryContext = nullptr;

// The command IDs here reach StockLibraryEventHandler when an item is chosen. The entry with a
// NULL name ends the table.
const _SettingMap NamedPaperPaperListMap[] = {
    {CFSTR("My Paper List"), 0, kStockLibraryMyPaperListCommand, nullptr, false},
    {CFSTR("Printer Paper List"), 0, kStockLibraryPrinterPaperListCommand, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

namespace {

constexpr const char* kCaller = "RunModalStockLibraryDialog";

// Spells a column property as text so that it can serve as a dictionary key: 'NaMe' is 0x4E614D65,
// and the shifts give N, a, M, e from the high byte down, whatever the byte order of the machine.
// The caller releases the string; it may be NULL.
CFStringRef copyFourCharString(UInt32 code) {
  const char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                        static_cast<char>(code), 0};
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// The rows of the list in the given state, in display order.
std::vector<DataBrowserItemID> rowsInState(ControlRef list, DataBrowserItemState state) {
  // Stays empty when the handle cannot be made or the list refuses the query, so callers see a
  // failure as "no such rows".
  std::vector<DataBrowserItemID> rows;
  Handle items = NewHandle(0);
  if (!items) return rows;
  if (GetDataBrowserItems(list, kDataBrowserNoItem, false, state, items) == noErr) {
    // The handle holds a packed array of IDs, so its size gives the count: 12 bytes of 4-byte IDs
    // are 3 rows. They are copied out before the handle is disposed of.
    const size_t count = static_cast<size_t>(GetHandleSize(items)) / sizeof(DataBrowserItemID);
    const auto* ids = reinterpret_cast<const DataBrowserItemID*>(*items);
    rows.assign(ids, ids + count);
  }
  DisposeHandle(items);
  return rows;
}

// Appends borrowed pointers into the pages; a NULL list adds nothing and a NULL page is skipped.
void appendStocksOf(const SpecialPageList* list, std::vector<Stock*>* stocks) {
  for (long i = 0; list && i < list->count(); ++i)
    if (SpecialPage* page = list->pageAtIndex(i)) stocks->push_back(&page->stock());
}

// The stocks the job uses: the job-level stock of the Paper/Output panel,
// and the inserts, exception pages and covers of the Special Pages panel.
std::vector<Stock*> stocksTheJobUses() {
  // The pointers belong to the two panels' contexts, so the result is for immediate use only. A
  // panel without a context adds nothing, and one stock may appear more than once.
  std::vector<Stock*> stocks;
  if (_paperOutputContext && _paperOutputContext->jobLevelStock) stocks.push_back(_paperOutputContext->jobLevelStock);
  if (const _SpecialPagesContext* pages = _specialPagesContext) {
    appendStocksOf(pages->inserts, &stocks);
    appendStocksOf(pages->exceptions, &stocks);
    for (Cover* cover : {pages->frontCover, pages->backCover})
      if (cover) stocks.push_back(&cover->stock());
  }
  return stocks;
}

}  // namespace

// ---- The current list and the rows ----------------------------------------------

Boolean ShowsPrinterList(const _StockLibraryEventHandlerData* data) { return data && data->showsPrinterList; }

// currentStockLibraryList is shared by the code that looks up entries, so a change of
// showsPrinterList takes effect there only after this has run.
StockLibraryList* SyncCurrentStockLibraryList(_StockLibraryEventHandlerData* data) {
  currentStockLibraryList = ShowsPrinterList(data) ? gPrinterStockLibraryList : _stockLibraryList;
  return currentStockLibraryList;
}

// Turns each UUID into an item ID by way of rowIDs. Values that are not strings are skipped, and a
// UUID given twice gets one row, because the second lookup finds the first.
void AddStockLibraryRows(_StockLibraryEventHandlerData* data, CFArrayRef uuids) {
  if (!data || !data->list || !uuids) return;
  std::vector<DataBrowserItemID> ids;
  for (CFIndex i = 0; i < CFArrayGetCount(uuids); ++i) {
    auto uuid = static_cast<CFStringRef>(CFArrayGetValueAtIndex(uuids, i));
    if (!uuid || CFGetTypeID(uuid) != CFStringGetTypeID()) continue;
    // The set keeps the string the row stands for alive; a UUID already
    // shown keeps its row.
    const void* held = nullptr;
    if (CFSetGetValueIfPresent(data->rowIDs, uuid, &held)) continue;
    CFSetAddValue(data->rowIDs, uuid);
    // The ID is the address of the object the set holds, read back from the set, so
    // RemoveStockLibraryRows can later find the same ID from any equal string.
    CFSetGetValueIfPresent(data->rowIDs, uuid, &held);
    ids.push_back(reinterpret_cast<DataBrowserItemID>(held));
  }
  // The browser may ask for a row's data as soon as it is added, so this comes after every string
  // is in rowIDs.
  if (!ids.empty())
    AddDataBrowserItems(data->list, kDataBrowserNoItem, static_cast<UInt32>(ids.size()), ids.data(),
                        kDataBrowserItemNoProperty);
}

// Shows the list that the current mode selects; a list that does not exist yet adds no rows. Rows
// already present stay, so callers that change lists clear the old rows first.
void AddAllStockLibraryRows(_StockLibraryEventHandlerData* data) {
  StockLibraryList* list = SyncCurrentStockLibraryList(data);
  if (!list || !list->stockList()) return;
  CFDictionaryRef entries = list->stockList();
  const CFIndex count = CFDictionaryGetCount(entries);
  std::vector<const void*> keys(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(entries, keys.data(), nullptr);
  // The array retains the keys, which keeps them valid while the rows are built.
  CFArrayRef uuids = CFArrayCreate(kCFAllocatorDefault, keys.data(), count, &kCFTypeArrayCallBacks);
  AddStockLibraryRows(data, uuids);
  if (uuids) CFRelease(uuids);
}

void RemoveAllStockLibraryRows(_StockLibraryEventHandlerData* data) {
  if (!data || !data->list) return;
  // A count of 0 with no array means every row. The set is emptied afterwards, since until then
  // the item IDs are addresses of its strings.
  RemoveDataBrowserItems(data->list, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty);
  CFSetRemoveAllValues(data->rowIDs);
}

// Looks up each UUID by value to get the address its row uses as ID; a UUID without a row is
// ignored.
void RemoveStockLibraryRows(_StockLibraryEventHandlerData* data, CFArrayRef uuids) {
  if (!data || !data->list || !uuids) return;
  std::vector<DataBrowserItemID> ids;
  for (CFIndex i = 0; i < CFArrayGetCount(uuids); ++i) {
    const void* held = nullptr;
    if (CFSetGetValueIfPresent(data->rowIDs, CFArrayGetValueAtIndex(uuids, i), &held))
      ids.push_back(reinterpret_cast<DataBrowserItemID>(held));
  }
  // Without this return, an empty selection would reach the browser as count 0, which removes
  // every row, as RemoveAllStockLibraryRows does on purpose.
  if (ids.empty()) return;
  RemoveDataBrowserItems(data->list, kDataBrowserNoItem, static_cast<UInt32>(ids.size()), ids.data(),
                         kDataBrowserItemNoProperty);
  // The strings go only once the rows no longer stand for them.
  for (DataBrowserItemID id : ids) CFSetRemoveValue(data->rowIDs, reinterpret_cast<const void*>(id));
}

// The array retains the strings, so they outlive their rows; deletePapers depends on that. A
// missing record or list gives an empty array, and NULL comes back only when the array cannot be
// made.
CFArrayRef CopySelectedStockLibraryRows(const _StockLibraryEventHandlerData* data) {
  CFMutableArrayRef uuids = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!data || !data->list || !uuids) return uuids;
  for (DataBrowserItemID id : rowsInState(data->list, kDataBrowserItemIsSelected))
    CFArrayAppendValue(uuids, reinterpret_cast<CFStringRef>(id));
  return uuids;
}

// The string is held by rowIDs, not by the caller, so retain it before anything that may remove
// rows, such as running another dialog.
CFStringRef SingleSelectedStockLibraryRow(const _StockLibraryEventHandlerData* data) {
  if (!data || !data->list || !currentStockLibraryList) return nullptr;
  const auto selected = rowsInState(data->list, kDataBrowserItemIsSelected);
  if (selected.size() != 1) return nullptr;
  auto uuid = reinterpret_cast<CFStringRef>(selected.front());
  // A row can outlast its entry when the list changes underneath; such a row counts as no
  // selection.
  return CFDictionaryContainsKey(currentStockLibraryList->stockList(), uuid) ? uuid : nullptr;
}

// ---- Counter, marks, widths, last row ----------------------------------------------

void showSelectedAndItemCounts(_StockLibraryEventHandlerData* data) {
  if (!data || !data->list || !data->counterText) return;
  UInt32 selected = 0, all = 0;
  // Both counts come from the browser rather than the library, so they describe the rows on
  // display: with a filter on, the second number is that of the rows left.
  GetDataBrowserItemCount(data->list, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &selected);
  GetDataBrowserItemCount(data->list, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &all);
  CFStringRef selectedText = CopySettingMapText(data->bundle, CFSTR("Selected"));
  CFStringRef itemsText = CopySettingMapText(data->bundle, CFSTR("Items"));
  // With 2 of 15 rows selected the text is "2 Selected/15 Items", the two words being looked up in
  // the bundle.
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%d %@/%d %@"),
                                              static_cast<int>(selected), selectedText, static_cast<int>(all),
                                              itemsText);
  ApplyStaticText(data->counterText, text);
  // The text changes length with the numbers, so the control is fitted again, holding its right
  // and top edges.
  SetControlBestRect(data->counterText, kBestRectKeepRight | kBestRectKeepTop, nullptr, nullptr);
  Draw1Control(data->counterText);
  for (CFStringRef s : {selectedText, itemsText, text})
    if (s) CFRelease(s);
}

// Works on the user's list whatever the mode. Marks are cleared first so that a paper the job has
// stopped using loses its mark; a stock with no match in the list is passed over.
void markStockStatus() {
  StockLibraryList* list = _stockLibraryList;
  if (!list) return;
  list->clearStatus();
  for (Stock* stock : stocksTheJobUses()) {
    if (CFStringRef uuid = list->findMatch(*stock)) list->setInUse(uuid);
  }
}

// Needs the columns to exist already, so it runs after BuildDataBrowserControl. A column with no
// usable stored width keeps the one it was built with.
void setColumnWidths(ControlRef list) {
  if (!list) return;
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibraryColumnWidthsKey, true);
  if (!stored) return;
  if (CFGetTypeID(stored) == CFDictionaryGetTypeID()) {
    UInt32 columns = 0;
    GetDataBrowserTableViewColumnCount(list, &columns);
    for (UInt32 i = 0; i < columns; ++i) {
      DataBrowserTableViewColumnID property = 0;
      if (GetDataBrowserTableViewColumnProperty(list, i, &property) != noErr) continue;
      CFStringRef key = copyFourCharString(property);
      const void* value = key ? CFDictionaryGetValue(static_cast<CFDictionaryRef>(stored), key) : nullptr;
      // Accepts only a number that fits SInt16 and is above 0: 120 is applied, while 0, -5 and
      // 40000 are ignored, the last because the conversion reports a loss.
      SInt16 width = 0;
      if (value && CFGetTypeID(value) == CFNumberGetTypeID() &&
          CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt16Type, &width) && width > 0)
        SetDataBrowserTableViewNamedColumnWidth(list, property, static_cast<UInt16>(width));
      if (key) CFRelease(key);
    }
  }
  CFRelease(stored);
}

// Saves the columns now in the list, under the same four-character keys that setColumnWidths looks
// up. A column whose property or width cannot be read is left out.
void storeColumnWidths(ControlRef list) {
  if (!list) return;
  CFMutableDictionaryRef widths = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
  if (!widths) return;
  UInt32 columns = 0;
  GetDataBrowserTableViewColumnCount(list, &columns);
  for (UInt32 i = 0; i < columns; ++i) {
    DataBrowserTableViewColumnID property = 0;
    UInt16 width = 0;
    if (GetDataBrowserTableViewColumnProperty(list, i, &property) != noErr ||
        GetDataBrowserTableViewNamedColumnWidth(list, property, &width) != noErr)
      continue;
    // Stored as SInt16 because setColumnWidths reads that type back.
    const SInt16 stored = static_cast<SInt16>(width);
    CFStringRef key = copyFourCharString(property);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt16Type, &stored);
    // The dictionary retains key and number, so both can be released right after.
    if (key && number) CFDictionarySetValue(widths, key, number);
    if (key) CFRelease(key);
    if (number) CFRelease(number);
  }
  WriteStockLibraryFileValue(kStockLibraryColumnWidthsKey, widths);
  CFRelease(widths);
}

// Can only find rows already in the list, so rows are added before this is called. When no row
// matches, the selection stays as it was.
void setSelectedRow(ControlRef list) {
  if (!list) return;
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibrarySelectedRowKey, false);
  if (!stored) return;
  CFStringRef normalised = nullptr;
  if (CFGetTypeID(stored) == CFStringGetTypeID()) {
    // A value that is not a UUID (a damaged or hand-edited file) selects
    // nothing.
    if (CFUUIDRef uuid = CFUUIDCreateFromString(kCFAllocatorDefault, static_cast<CFStringRef>(stored))) {
      // Parsing and printing the UUID again brings the stored text to the standard form before it
      // is compared with the rows.
      normalised = CFUUIDCreateString(kCFAllocatorDefault, uuid);
      CFRelease(uuid);
    }
  }
  CFRelease(stored);
  if (!normalised) return;
  for (DataBrowserItemID id : rowsInState(list, kDataBrowserItemAnyState)) {
    if (CFStringCompare(reinterpret_cast<CFStringRef>(id), normalised, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
      // Assign replaces any earlier selection, leaving this row as the only one selected.
      SetDataBrowserSelectedItems(list, 1, &id, kDataBrowserItemsAssign);
      RevealDataBrowserItem(list, id, kStockLibraryNameColumn, kDataBrowserRevealAndCenterInView);
      break;
    }
  }
  CFRelease(normalised);
}

void storeSelectedRow(CFStringRef uuid) {
  // With NULL the value stored earlier stays in the file.
  if (uuid) WriteStockLibraryFileValue(kStockLibrarySelectedRowKey, uuid);
}

// ---- Set-up ----------------------------------------------------------------------

void ConfigurePropertyList(_StockLibraryEventHandlerData* data) {
  if (!data) return;
  // These defaults hold when the preferences cannot be read: duplicate names allowed, My Paper
  // List shown.
  data->allowDuplicates = true;
  data->showsPrinterList = false;
  Boolean flags[kStockLibraryPreferenceCount];
  if (GetStockLibraryPreferences(flags)) {
    // The preference says whether My Paper List is the default, while the record keeps the
    // opposite, hence the negation: true gives showsPrinterList false.
    data->showsPrinterList = !flags[kStockLibraryDefaultsToMyPaperList];
    data->allowDuplicates = flags[kStockLibraryAllowDuplicateNames];
  }
  SyncCurrentStockLibraryList(data);
}

// Expects window, bundle, handlerUPP and rowIDs to be set and ConfigurePropertyList to have run,
// since the mode decides which rows are loaded at the end.
OSStatus InitializeStockLibrary(_StockLibraryEventHandlerData* data) {
  WindowRef window = data->window;
  CFBundleRef bundle = data->bundle;
  data->list = StockDialogControl(window, kStockLibraryListID);
  data->newButton = StockDialogControl(window, kStockLibraryNewButtonID);
  data->copyButton = StockDialogControl(window, kStockLibraryCopyButtonID);
  data->editButton = StockDialogControl(window, kStockLibraryEditButtonID);
  data->deleteButton = StockDialogControl(window, kStockLibraryDeleteButtonID);
  data->decoration = StockDialogControl(window, kStockLibraryDecorationID);
  data->closeButton = StockDialogControl(window, kStockLibraryCloseButtonID);
  data->useButton = StockDialogControl(window, kStockLibraryUseButtonID);
  data->searchField = StockDialogControl(window, kStockLibrarySearchFieldID);
  data->listPopup = StockDialogControl(window, kStockLibraryListPopupID);
  data->preferencesButton = StockDialogControl(window, kStockLibraryPreferencesButtonID);
  data->counterText = StockDialogControl(window, kStockLibraryCounterID);
  data->progressIndicator = StockDialogControl(window, kStockLibraryProgressID);
  data->refreshButton = StockDialogControl(window, kStockLibraryRefreshButtonID);
  data->notice = StockDialogControl(window, kStockLibraryNoticeID);
  // The list is the one control the dialog cannot do without. Returning here comes before any
  // handler is installed, so the handler references are still NULL when FinalizeStockLibrary runs.
  if (!data->list) return errUnknownControl;

  if (data->progressIndicator) HideControl(data->progressIndicator);
  if (data->notice) HideControl(data->notice);
  if (data->refreshButton) {
    if (CGImageRef image = ImageImportManager::imageForFilename(CFSTR("ButtonGraphic_Refresh.gif"))) {
      ControlButtonContentInfo content{};
      content.contentType = kControlContentCGImageRef;
      content.u.imageRef = image;
      SetBevelButtonContentInfo(data->refreshButton, &content);
    }
    // The button stays hidden until a printer fetch has ended and there is something to ask for
    // again.
    HideControl(data->refreshButton);
  }

  // The four list buttons grow in turn, each moving right by the growth of
  // those before it; Use In Job and Close stay right-aligned as a pair.
  long offset = 0;
  SetLocalizedControlTitle(bundle, CFSTR("New..."), data->newButton);
  SetControlBestRect(data->newButton, 13, &offset, nullptr);
  SetLocalizedControlTitle(bundle, CFSTR("Copy..."), data->copyButton);
  SetControlBestRect(data->copyButton, 13, &offset, nullptr);
  SetLocalizedControlTitle(bundle, CFSTR("Edit..."), data->editButton);
  SetControlBestRect(data->editButton, 13, &offset, nullptr);
  SetLocalizedControlTitle(bundle, CFSTR("Delete"), data->deleteButton);
  SetControlBestRect(data->deleteButton, 13, &offset, nullptr);
  // Starts a new sum, so the growth of the four list buttons does not shift the right-hand pair.
  offset = 0;
  SetLocalizedControlTitle(bundle, CFSTR("Use In Job"), data->useButton);
  SetControlBestRect(data->useButton, 14, &offset, nullptr);
  // The pair grows leftwards, so the shift is passed on with its sign turned: 12 from Use In Job
  // reaches Close as -12.
  offset = -offset;
  SetLocalizedControlTitle(bundle, CFSTR("Close"), data->closeButton);
  SetControlBestRect(data->closeButton, 14, &offset, nullptr);
  SetLocalizedControlTitle(bundle, CFSTR("Preferences..."), data->preferencesButton);
  SetControlBestRect(data->preferencesButton, 13, nullptr, nullptr);
  SetLocalizedStaticText(bundle, CFSTR("Items"), data->counterText);
  SetLocalizedWindowTitle(bundle, CFSTR("Named Paper"), window);

  PopulatePopupButtonFromMap(bundle, data->listPopup, NamedPaperPaperListMap, data->jobContext, 0);
  // Nothing is selected yet; UpdateStockLibraryCommandButtons sets the real states at the end of
  // the set-up.
  SetControlEnabled(data->useButton, false);
  SetControlEnabled(data->editButton, false);
  SetControlEnabled(data->deleteButton, false);

  // The two printer-stock events carry the worker's answers to this window, where fetchCompleted
  // and the notice code pick them up.
  static const EventTypeSpec kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                                {kEventClassMenu, kEventMenuEnableItems},
                                                {kEventClassPrinterStock, kEventPrinterStockFetchFinished},
                                                {kEventClassPrinterStock, kEventPrinterStockNoticeAnswered},
                                                {kEventClassWindow, kEventWindowBoundsChanged}};
  OSStatus status = InstallWindowEventHandler(window, data->handlerUPP, GetEventTypeCount(kWindowEvents),
                                              kWindowEvents, data, &data->handlerRef);
  if (data->searchField) {
    static const EventTypeSpec kSearchEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                                  {kEventClassSearchField, kEventSearchFieldCancelClicked}};
    const OSStatus installed = InstallControlEventHandler(data->searchField, data->handlerUPP,
                                                          GetEventTypeCount(kSearchEvents), kSearchEvents, data,
                                                          &data->searchHandlerRef);
    // The first failure is the one reported; a later success does not hide it.
    if (status == noErr) status = installed;
  }

  // The order matters: callbacks first so that the list can ask for its data, then the columns,
  // then their stored widths, and rows only after that.
  ConfigureStockLibraryListAndInstallCallbacks(data);
  BuildDataBrowserControl(data);
  ActivateControl(data->list);
  setColumnWidths(data->list);

  StockLibraryList* list = SyncCurrentStockLibraryList(data);
  if (list && list->stockList() && !ShowsPrinterList(data)) {
    // Marks go in before the rows, so the entries already carry their status when the list first
    // asks for it.
    markStockStatus();
    AddAllStockLibraryRows(data);
    // The record's stock has a name only when the job came in with a named paper. Then the last
    // used row is selected; otherwise the list scrolls to its first row and selects nothing.
    if (CFStringCompare(data->stock.customName(), CFSTR(""), kCFCompareCaseInsensitive) != kCFCompareEqualTo) {
      setSelectedRow(data->list);
    } else {
      const auto rows = rowsInState(data->list, kDataBrowserItemAnyState);
      if (!rows.empty())
        RevealDataBrowserItem(data->list, rows.front(), kStockLibraryNameColumn,
                              kDataBrowserRevealAndCenterInView | kDataBrowserRevealWithoutSelecting);
    }
  } else if (list && list->stockList()) {
    // A printer list exists, but its rows are not added here: the worker is asked to report, and
    // fetchCompleted adds them when the finish event arrives.
    SendStockLibraryRequest(data, kPrinterStockReportLaterMessage);
  } else if (gPrinterStockBiDiStatus == kPrinterStockFetchInProgress) {
    // There is no list yet and a fetch is running, so the window shows progress and asks the
    // worker for its state.
    if (data->progressIndicator) ShowControl(data->progressIndicator);
    if (data->refreshButton) HideControl(data->refreshButton);
    SendStockLibraryRequest(data, kPrinterStockReportStatusMessage);
  } else if (gPrinterStockBiDiStatus == kPrinterStockFetchFailed) {
    if (data->progressIndicator) HideControl(data->progressIndicator);
    if (data->refreshButton) ShowControl(data->refreshButton);
  }
  UpdateStockLibraryCommandButtons();
  showSelectedAndItemCounts(data);
  return status;
}

// ---- Opening and closing ----------------------------------------------------------

OSStatus RunModalStockLibraryDialog(CFBundleRef bundle, JobContext context, Stock* stock, short* result) {
  if (!bundle || !stock || !result) return paramErr;
  WindowRef window = nullptr;
  OSStatus status = CreateStockDialogWindow(bundle, kStockLibraryNib, kStockLibraryWindow, kCaller, &window);
  if (status != noErr) return status;

  // make_unique zeroes the plain members, so control and handler references not yet set are NULL,
  // which the clean-up tests for.
  auto data = std::make_unique<_StockLibraryEventHandlerData>();
  data->bundle = bundle;
  data->jobContext = context;
  data->window = window;
  // Preset so that any end other than Use In Job leaves the caller's stock alone.
  data->result = kStockDialogCancel;
  data->rowIDs = CFSetCreateMutable(kCFAllocatorDefault, 0, &kCFTypeSetCallBacks);
  if (CFStringCompare(stock->customName(), CFSTR(""), kCFCompareCaseInsensitive) != kCFCompareEqualTo)
    data->stock = *stock;
  // The earlier record is kept and put back at the end, so the pointer never outlives the record
  // it names.
  _StockLibraryEventHandlerData* previous = _stockLibraryContext;
  _stockLibraryContext = data.get();
  currentStockLibraryList = _stockLibraryList;

  data->handlerUPP = NewEventHandlerUPP(StockLibraryEventHandler);
  ConfigurePropertyList(data.get());
  status = InitializeStockLibrary(data.get());
  RunStockDialog(window, status, kCaller);

  // Both tests are needed: a set-up that failed must not change the caller's stock, whatever the
  // result says.
  if (status == noErr && data->result == kStockDialogOK) {
    *stock = data->stock;
    validateAndFixStockEntry(*stock);
  }
  // The list stops asking the record before the window goes.
  DataBrowserCallbacks none;
  // An initialised structure without functions replaces the dialog's callbacks, so removing the
  // rows with the window calls nothing that reads the record.
  InitDataBrowserCallbacks(&none);
  if (data->list) SetDataBrowserCallbacks(data->list, &none);
  // Handlers come off while the window still exists; disposing of the window first would take
  // their targets away.
  FinalizeStockLibrary(data.get());
  DisposeWindow(window);
  *result = data->result;
  _stockLibraryContext = previous;
  // Released last, since the rows' IDs are addresses of these strings until the window is gone.
  if (data->rowIDs) CFRelease(data->rowIDs);
  return status;
}
