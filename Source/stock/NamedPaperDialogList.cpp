// The Named Paper dialog's list: columns, cells, sorting, help tags,
// notifications and the search filter.
#include "stock/NamedPaperDialogList.h"

#include <vector>

#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "stock/NamedPaperDialogCommands.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockMaps.h"
#include "stock/StockMenu.h"
#include "stock/StockSummary.h"

// Fills, sorts, describes and filters the rows of a Data Browser list of named papers. A row's
// item id is the paper's dictionary key, and the callbacks build a fresh entry from the current
// list each time they are asked, so the rows themselves hold no paper data. Displayed text and
// search text come from one routine, while sorting uses its own values.
// ConfigureStockLibraryListAndInstallCallbacks connects the callbacks first and then sets up the
// display; UpdateStockLibraryBrowser later empties the list, syncs it and adds the rows that match
// the search field. The dialog record is shared through _stockLibraryContext, which the callbacks
// check for null.
const NamedPaperColumn NamedPaperOptionalColumns[] = {
    {kStockLibrarySizeColumn, CFSTR("StockSize"), kStockLibraryShowSize, 2},
    {kStockLibraryColorColumn, CFSTR("StockColor"), kStockLibraryShowColor, 3},
    {kStockLibraryTypeColumn, CFSTR("StockType"), kStockLibraryShowType, 4},
    {kStockLibraryPunchedColumn, CFSTR("StockPunched"), kStockLibraryShowPunched, 5},
    {kStockLibraryWeightColumn, CFSTR("StockWeight"), kStockLibraryShowWeight, 6},
    {kStockLibrarySidesCoatedColumn, CFSTR("SidesCoated"), kStockLibraryShowSidesCoated, 7},
    {kStockLibraryCoatingTypeColumn, CFSTR("CoatingType"), kStockLibraryShowCoatingType, 8},
    {kStockLibraryFinishColumn, CFSTR("UncoatedFinish"), kStockLibraryShowUncoatedFinish, 9},
    {kStockLibraryGrainColumn, CFSTR("Grain"), kStockLibraryShowGrain, 10},
    {kStockLibraryDescriptionColumn, CFSTR("StockDescription"), kStockLibraryShowDescription, 11},
    {kStockLibraryCommentColumn, CFSTR("Comment"), kStockLibraryShowComment, 12},
    {0, nullptr, 0, 0}};

namespace {

// Marks an attribute the paper leaves to the printer. copyCellText shows it as the PrinterDefault
// text, and sortDimensions uses it as both width and length.
constexpr SInt32 kUnset = kSettingMapUnsetValue;
// With this colour value the paper's own colour name is used instead of a table row, both in the
// cell and for sorting. kCustomType does the same for the type column.
constexpr SInt32 kCustomColor = 10;
constexpr SInt32 kCustomType = 7;

// The entry of a row in the current list, built (and so validated); false
// when the row is not in it.
bool entryOf(DataBrowserItemID item, StockLibrary* entry) {
  // The Data Browser uses item 0 for "no item", so it is turned away before the id is cast back to
  // its string key.
  if (!currentStockLibraryList || !item) return false;
  auto value = CFDictionaryGetValue(currentStockLibraryList->stockList(), reinterpret_cast<CFStringRef>(item));
  // The type is checked before the cast because the constructor takes a dictionary; a value of
  // another type counts as no entry, and *entry stays as it was.
  if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID()) return false;
  *entry = StockLibrary(static_cast<CFDictionaryRef>(value));
  return true;
}

// The table an attribute column shows, with the attribute's value.
const _SettingMap* mapOf(const Stock& stock, DataBrowserPropertyID property, SInt32* value) {
  // For the name, description and comment columns *value is left untouched, so callers must
  // initialise it. copyCellText starts with 0, while matchesSearch starts with 1 to keep those
  // columns clear of its test for 0.
  switch (property) {
    case kStockLibraryColorColumn:
      *value = stock.color();
      return CompleteStockColorMap;
    case kStockLibraryTypeColumn:
      *value = stock.type();
      return CompleteStockTypeMap;
    case kStockLibraryPunchedColumn:
      *value = stock.punched();
      return StockPunchedMap;
    case kStockLibraryWeightColumn:
      *value = stock.weight();
      return WeightMap;
    case kStockLibrarySidesCoatedColumn:
      *value = stock.sidesCoated();
      return SidesCoatedMap;
    case kStockLibraryCoatingTypeColumn:
      *value = stock.coatingType();
      return CoatingTypeMap;
    case kStockLibraryFinishColumn:
      *value = stock.finish();
      return FinishMap;
    case kStockLibraryGrainColumn:
      *value = stock.grain();
      return GrainMap;
    case kStockLibrarySizeColumn:
      *value = stock.size();
      // Sizes do set the value but have no _SettingMap, so a null result alone does not mean the
      // column is unknown; copyCellText tests for the size column separately.
      return nullptr;
    default:
      return nullptr;
  }
}

// Gives the caller a reference of its own, or NULL for NULL. This lets the text routines hand back
// paper strings and localized strings under one rule: the caller releases what is not NULL.
CFStringRef copyString(CFStringRef text) { return text ? CFStringCreateCopy(kCFAllocatorDefault, text) : nullptr; }

// The text of a cell. forSearch: a weight without a row reads "N gsm"
// (not localized) and a paper requested by name only shows every field.
CFStringRef copyCellText(CFBundleRef bundle, const Stock& stock, DataBrowserPropertyID property, bool forSearch) {
  // Name and comment are answered before the name-only test below, so a paper requested only by
  // name still shows both of them.
  switch (property) {
    case kStockLibraryNameColumn:
      return copyString(stock.customName());
    case kStockLibraryCommentColumn:
      return copyString(stock.comment());
    default:
      break;
  }
  if (stock.customNameOnly() && !forSearch) return nullptr;
  if (property == kStockLibraryDescriptionColumn) return copyString(stock.description());
  SInt32 value = 0;
  const _SettingMap* map = mapOf(stock, property, &value);
  if (!map && property != kStockLibrarySizeColumn) return nullptr;
  // This must come before the table lookups and the weight case, otherwise an unset weight would
  // be formatted as a number followed by the unit. It covers size too, since mapOf has stored the
  // size in value.
  if (value == kUnset) return CopySettingMapText(bundle, CFSTR("PrinterDefault"));
  if (property == kStockLibrarySizeColumn)
    return CopySettingMapText(bundle, LocalizedKeyForPaperSizeTicketValue(CompleteStockSizeMap, value));
  if (property == kStockLibraryColorColumn && value == kCustomColor) return copyString(stock.customColor());
  if (property == kStockLibraryTypeColumn && value == kCustomType) return copyString(stock.customType());
  // A negative result from TicketToUI means the table has no row for this weight, so the number
  // itself is shown. A weight of 123 without a row reads "123" followed by the localized unit, or
  // exactly "123 gsm" when searching.
  if (property == kStockLibraryWeightColumn && TicketToUI(map, value) < 0) {
    if (forSearch) return CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%d gsm"), static_cast<int>(value));
    CFStringRef gsm = CopySettingMapText(bundle, CFSTR("gsm"));
    CFStringRef text =
        CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%d %@"), static_cast<int>(value), gsm);
    CFRelease(gsm);
    return text;
  }
  return CopySettingMapText(bundle, LocalizedKeyForTicketValue(map, value));
}

// The text a text-ordered column sorts by: the displayed text of a value
// with a row (or the custom name of a custom colour or type); NULL for a
// value without one.
CFStringRef copySortText(CFBundleRef bundle, const Stock& stock, DataBrowserPropertyID property) {
  // Unlike copyCellText, this has no special case for an unset value or a name-only paper: the
  // table alone decides whether there is a text. The caller releases the result.
  SInt32 value = 0;
  const _SettingMap* map = mapOf(stock, property, &value);
  if (property == kStockLibraryColorColumn && value == kCustomColor) return copyString(stock.customColor());
  if (property == kStockLibraryTypeColumn && value == kCustomType) return copyString(stock.customType());
  CFStringRef key = LocalizedKeyForTicketValue(map, value);
  return key ? CopySettingMapText(bundle, key) : nullptr;
}

// Width and length a size sorts by: those of the stock's size row (unset
// for the printer default), the stock's own for a custom size or a code
// without a row.
void sortDimensions(const Stock& stock, SInt32* width, SInt32* length) {
  // The row can be null for a code outside the size table, so it is tested before its fields are
  // read. The custom row is passed over because the real measurements of a custom size are in the
  // stock itself.
  const _PaperSizeSettingMap* row = StockSizeRowForCode(stock.size());
  if (stock.size() == kUnset) {
    *width = *length = kUnset;
  } else if (row && row->value != kStockSizeCustom) {
    *width = row->widthMM;
    *length = row->lengthMM;
  } else {
    *width = stock.width();
    *length = stock.length();
  }
}

// Names that differ only in case count as equal, so neither comes before the other. Both names
// must be non-null, as CFStringCompare requires.
bool nameBefore(const Stock& one, const Stock& two) {
  return CFStringCompare(one.customName(), two.customName(), kCFCompareCaseInsensitive) == kCFCompareLessThan;
}

// Orders by number, then by name.
bool numberBefore(SInt32 one, SInt32 two, const Stock& a, const Stock& b) {
  // Weights 90 and 120 are settled by the number alone; two papers of weight 90 are ordered by
  // name, which keeps equal values in a readable order.
  if (one != two) return one < two;
  return nameBefore(a, b);
}

// The default stands for grain. The compare callback passes only the five number-ordered columns,
// so a new column of that kind needs its own case here or it would sort by grain.
SInt32 numberOf(const Stock& stock, DataBrowserPropertyID property) {
  switch (property) {
    case kStockLibraryPunchedColumn: return stock.punched();
    case kStockLibraryWeightColumn: return stock.weight();
    case kStockLibrarySidesCoatedColumn: return stock.sidesCoated();
    case kStockLibraryFinishColumn: return stock.finish();
    default: return stock.grain();
  }
}

// A status without a case of its own gets the blank icon.
CFStringRef iconFileForStatus(SInt32 status) {
  switch (status) {
    case kStockLibraryStatusUnsupportedValues: return CFSTR("NamedPaper_Unsupported.icns");
    case kStockLibraryStatusInUse: return CFSTR("NamedPaper_InUse.icns");
    case kStockLibraryStatusUnsupportedAttributes: return CFSTR("NamedPaper_Info.icns");
    default: return CFSTR("NamedPaper_Blank.icns");
  }
}

// The position itself is not used: the query succeeds only for a column that is in the list, which
// makes its status a presence test.
bool hasColumn(ControlRef list, DataBrowserPropertyID property) {
  DataBrowserTableViewColumnIndex position = 0;
  return GetDataBrowserTableViewColumnPosition(list, property, &position) == noErr;
}

CFBundleRef dialogBundle() { return _stockLibraryContext ? _stockLibraryContext->bundle : nullptr; }

// Whether text begins with what (without regard to case).
bool beginsWith(CFStringRef text, CFStringRef what) {
  if (!text) return false;
  // The search finds the first occurrence, so location 0 means the text starts with it. Looking
  // for "plain" in "A4 Plain" gives location 3 and fails, while "a4" gives 0 and matches. The
  // length test rules out an empty match.
  const CFRange found = CFStringFind(text, what, kCFCompareCaseInsensitive);
  return found.location == 0 && found.length > 0;
}

// The columns the search looks through, in order.
constexpr DataBrowserPropertyID kSearchOrder[] = {
    kStockLibraryNameColumn,     kStockLibrarySizeColumn,        kStockLibraryColorColumn,
    kStockLibraryTypeColumn,     kStockLibraryPunchedColumn,     kStockLibraryWeightColumn,
    kStockLibrarySidesCoatedColumn, kStockLibraryCoatingTypeColumn, kStockLibraryFinishColumn,
    kStockLibraryGrainColumn,    kStockLibraryDescriptionColumn, kStockLibraryCommentColumn};

// Tries the columns in kSearchOrder and stops at the first whose text begins with the search. An
// attribute with value 0 is skipped, so its label cannot produce a match. An unset attribute is
// still compared, through its PrinterDefault text.
bool matchesSearch(CFBundleRef bundle, const Stock& stock, CFStringRef search) {
  for (DataBrowserPropertyID property : kSearchOrder) {
    SInt32 value = 1;
    mapOf(stock, property, &value);
    if (value == 0) continue;
    CFStringRef text = copyCellText(bundle, stock, property, true);
    const bool found = beginsWith(text, search);
    if (text) CFRelease(text);
    if (found) return true;
  }
  return false;
}

}  // namespace

// Gives the text exactly as the list displays it, not the search variant. The result may be NULL
// for an empty cell; otherwise the caller releases it.
CFStringRef CopyNamedPaperCellText(CFBundleRef bundle, const Stock& stock, DataBrowserPropertyID property) {
  return copyCellText(bundle, stock, property, false);
}

// ---- Columns ----------------------------------------------------------------------

void SetDataBrowserColumnTitle(ControlRef list, CFBundleRef bundle) {
  if (!list) return;
  UInt32 columns = 0;
  GetDataBrowserTableViewColumnCount(list, &columns);
  // Walks the columns actually present by position and asks each for its property, so titles land
  // correctly even after the user has moved columns or some are hidden.
  for (UInt32 i = 0; i < columns; ++i) {
    DataBrowserTableViewColumnID property = 0;
    if (GetDataBrowserTableViewColumnProperty(list, i, &property) != noErr) continue;
    CFStringRef key = property == kStockLibraryNameColumn ? CFSTR("StockName") : nullptr;
    for (const NamedPaperColumn* column = NamedPaperOptionalColumns; column->property; ++column)
      if (column->property == property) key = column->titleKey;
    if (!key) continue;  // the status column keeps its title
    DataBrowserListViewHeaderDesc header{};
    // The version has to be filled in before the call, because the Data Browser uses it to tell
    // which layout of the structure it is given.
    header.version = kDataBrowserListViewLatestHeaderDesc;
    if (GetDataBrowserListViewHeaderDesc(list, property, &header) != noErr) continue;
    if (header.titleString) CFRelease(header.titleString);
    CFStringRef title = CopySettingMapText(bundle, key);
    header.titleString = title;
    SetDataBrowserListViewHeaderDesc(list, property, &header);
    CFRelease(title);
  }
}

void BuildDataBrowserControl(_StockLibraryEventHandlerData* data) {
  if (!data || !data->list) return;
  ControlRef list = data->list;
  Boolean flags[kStockLibraryPreferenceCount];
  // Without stored preferences the set of columns stays as it is; titles and widths below are
  // still brought up to date.
  if (GetStockLibraryPreferences(flags)) {
    // The table ends at the row whose property is 0, so new columns must be added above that row.
    for (const NamedPaperColumn* column = NamedPaperOptionalColumns; column->property; ++column) {
      if (!flags[column->preferenceIndex]) {
        if (hasColumn(list, column->property)) RemoveDataBrowserTableViewColumn(list, column->property);
        continue;
      }
      // A column already present is left in place, which makes repeated calls harmless and keeps
      // the position the user dragged it to.
      if (hasColumn(list, column->property)) continue;
      DataBrowserListViewColumnDesc desc{};
      desc.propertyDesc.propertyID = column->property;
      desc.propertyDesc.propertyType = kDataBrowserTextType;
      desc.propertyDesc.propertyFlags = kDataBrowserListViewSelectionColumn | kDataBrowserListViewMovableColumn;
      desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
      desc.headerBtnDesc.minimumWidth = 100;
      desc.headerBtnDesc.maximumWidth = 300;
      desc.headerBtnDesc.titleOffset = 0;
      desc.headerBtnDesc.titleString = nullptr;
      desc.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
      desc.headerBtnDesc.btnFontStyle.flags = kControlUseJustMask;
      desc.headerBtnDesc.btnFontStyle.just = teCenter;
      UInt32 count = 0;
      GetDataBrowserTableViewColumnCount(list, &count);
      // The preferred position assumes the columns before it are shown, so it is limited to the
      // current count. With two columns present, Comment asks for 12 and is added at 2, the end.
      const DataBrowserTableViewColumnIndex position = column->position < count ? column->position : count;
      if (AddDataBrowserListViewColumn(list, &desc, position) == noErr)
        SetDataBrowserTableViewNamedColumnWidth(list, column->property, kNamedPaperColumnWidth);
    }
  }
  SetDataBrowserColumnTitle(list, data->bundle);
  AutoSizeDataBrowserListViewColumns(list);
}

void ConfigureStockLibraryListAndInstallCallbacks(_StockLibraryEventHandlerData* data) {
  if (!data || !data->list) return;
  DataBrowserCallbacks callbacks;
  InitDataBrowserCallbacks(&callbacks);
  callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(StockLibraryListItemDataCallback);
  callbacks.u.v1.itemCompareCallback = NewDataBrowserItemCompareUPP(StockLibraryListItemCompareCallback);
  callbacks.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(StockLibraryListItemNotificationCallback);
  callbacks.u.v1.itemHelpContentCallback = NewDataBrowserItemHelpContentUPP(StockLibraryListGetHelpContentCallback);
  SetDataBrowserCallbacks(data->list, &callbacks);
  // Sorting starts by name, ascending, whether or not preferences are stored, since this runs
  // before the early return below.
  SetDataBrowserSortProperty(data->list, kStockLibraryNameColumn);
  SetDataBrowserSortOrder(data->list, kDataBrowserOrderIncreasing);
  ConfigurePropertyList(data);
  // Without stored preferences the window keeps its own state, that of My
  // Paper List.
  Boolean flags[kStockLibraryPreferenceCount];
  if (!GetStockLibraryPreferences(flags)) return;
  if (data->listPopup)
    SetControl32BitValue(data->listPopup,
                         ShowsPrinterList(data) ? kStockLibraryPrinterPaperListItem : kStockLibraryMyPaperListItem);
  if (ShowsPrinterList(data))
    setPrinterPaperDisplay(data);
  else
    setMyPaperDisplay(data);
}

// ---- Callbacks --------------------------------------------------------------------

OSStatus StockLibraryListItemDataCallback(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property,
                                          DataBrowserItemDataRef itemData, Boolean setValue) {
  StockLibrary entry;
  // Cells are read-only, so a request to store a value is refused just like one for a row no
  // longer in the current list.
  if (setValue || !entryOf(item, &entry)) return errDataBrowserPropertyNotSupported;
  if (property == kDataBrowserItemIsActiveProperty) return SetDataBrowserItemDataBooleanValue(itemData, true);
  if (property == kStockLibraryStatusColumn) {
    // If no icon can be had the cell is left without one and the call still succeeds, so a missing
    // image does not affect the rest of the row.
    if (IconRef icon = ImageImportManager::iconForFilename(iconFileForStatus(entry.status())))
      SetDataBrowserItemDataIcon(itemData, icon);
    return noErr;
  }
  const bool known = property == kStockLibraryNameColumn || [property] {
    for (const NamedPaperColumn* column = NamedPaperOptionalColumns; column->property; ++column)
      if (column->property == property) return true;
    return false;
  }();
  if (!known) return errDataBrowserPropertyNotSupported;
  CFStringRef text = copyCellText(dialogBundle(), entry.stock(), property, false);
  // No text is a normal case, such as the attributes of a name-only paper: the cell stays empty
  // and no error is reported.
  if (!text) return noErr;
  const OSStatus status = SetDataBrowserItemDataText(itemData, text);
  CFRelease(text);
  return status;
}

// Answers whether the first row sorts before the second. Most columns fall back to the name when
// their values are equal; description and comment compare their own text only.
Boolean StockLibraryListItemCompareCallback(ControlRef, DataBrowserItemID itemOne, DataBrowserItemID itemTwo,
                                            DataBrowserPropertyID sortProperty) {
  StockLibrary one, two;
  if (!entryOf(itemOne, &one) || !entryOf(itemTwo, &two)) return true;
  const Stock& a = one.stock();
  const Stock& b = two.stock();
  switch (sortProperty) {
    case kStockLibraryNameColumn:
      return nameBefore(a, b);
    case kStockLibraryStatusColumn:
      return numberBefore(one.status(), two.status(), a, b);
    case kStockLibrarySizeColumn: {
      SInt32 wa, la, wb, lb;
      sortDimensions(a, &wa, &la);
      sortDimensions(b, &wb, &lb);
      // Width decides first, then length, then name. Sizes of 210 by 148 and 210 by 297 tie on
      // width, so 148 puts the first one ahead; a sheet 297 wide follows both.
      if (wa != wb) return wa < wb;
      return numberBefore(la, lb, a, b);
    }
    case kStockLibraryColorColumn:
    case kStockLibraryTypeColumn:
    case kStockLibraryCoatingTypeColumn: {
      CFBundleRef bundle = dialogBundle();
      CFStringRef ta = copySortText(bundle, a, sortProperty);
      CFStringRef tb = copySortText(bundle, b, sortProperty);
      bool before = true;
      if (ta && tb) {
        // The localized text is compared rather than the stored number, so the order follows the
        // labels the user reads and can differ between languages.
        const CFComparisonResult order = CFStringCompare(ta, tb, kCFCompareCaseInsensitive);
        before = order == kCFCompareEqualTo ? nameBefore(a, b) : order == kCFCompareLessThan;
      }
      if (ta) CFRelease(ta);
      if (tb) CFRelease(tb);
      return before;
    }
    case kStockLibraryPunchedColumn:
    case kStockLibraryWeightColumn:
    case kStockLibrarySidesCoatedColumn:
    case kStockLibraryFinishColumn:
    case kStockLibraryGrainColumn:
      return numberBefore(numberOf(a, sortProperty), numberOf(b, sortProperty), a, b);
    case kStockLibraryDescriptionColumn:
      return CFStringCompare(a.description(), b.description(), kCFCompareCaseInsensitive) == kCFCompareLessThan;
    case kStockLibraryCommentColumn:
      return CFStringCompare(a.comment(), b.comment(), kCFCompareCaseInsensitive) == kCFCompareLessThan;
    default:
      return true;
  }
}

void StockLibraryListGetHelpContentCallback(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property,
                                            HMContentRequest request, HMContentProvidedType* provided,
                                            HMHelpContentPtr content) {
  if (!content) return;
  // Disposal is handled before the row is looked up, because the text must be released even if its
  // paper has left the list meanwhile.
  if (request == kHMDisposeContent) {
    if (content->content[kHMMinimumContentIndex].contentType == kHMCFStringContent &&
        content->content[kHMMinimumContentIndex].u.tagCFString)
      CFRelease(content->content[kHMMinimumContentIndex].u.tagCFString);
    return;
  }
  // Set in advance so that each early return below already carries the right answer: no help tag.
  if (provided) *provided = kHMContentNotProvided;
  StockLibrary entry;
  if (request != kHMSupplyContent || !item || !entryOf(item, &entry)) return;
  CFBundleRef bundle = dialogBundle();
  CFStringRef text = nullptr;
  // Only the two unsupported states get a message of their own, and only over the status column.
  // Other cells, and the status cell in other states, show the paper's summary.
  if (property == kStockLibraryStatusColumn && entry.status() == kStockLibraryStatusUnsupportedValues)
    text = CopySettingMapText(bundle, CFSTR("Unsupported Values"));
  else if (property == kStockLibraryStatusColumn && entry.status() == kStockLibraryStatusUnsupportedAttributes)
    text = CopySettingMapText(bundle, CFSTR("Unsupported Attributes"));
  else
    text = GenerateStockSummary(bundle, _stockLibraryContext ? _stockLibraryContext->jobContext : 0, &entry.stock(),
                                CFSTR(", "));
  if (!text) return;
  content->version = kMacHelpVersion;
  content->tagSide = kHMDefaultSide;
  // The short and the expanded tag share one string and one reference, which is why the dispose
  // branch releases only the minimum entry. Giving them separate strings would require releasing
  // both.
  for (int i : {kHMMinimumContentIndex, kHMMaximumContentIndex}) {
    content->content[i].contentType = kHMCFStringContent;
    content->content[i].u.tagCFString = text;
  }
  if (provided) *provided = kHMContentProvided;
}

void StockLibraryListItemNotificationCallback(ControlRef, DataBrowserItemID, DataBrowserItemNotification message) {
  _StockLibraryEventHandlerData* data = _stockLibraryContext;
  if (!data) return;
  switch (message) {
    case kDataBrowserItemDoubleClicked:
      // A double click acts as the OK button only in My Paper List; in the printer's list it does
      // nothing.
      if (!ShowsPrinterList(data)) {
        SendStockLibraryCommand(data, kStockDialogOKCommand);
      }
      break;
    // Both the buttons and the counts depend on the selection, so they are refreshed together when
    // it changes.
    case kDataBrowserSelectionSetChanged:
      UpdateStockLibraryCommandButtons();
      showSelectedAndItemCounts(data);
      break;
    default:
      break;
  }
}

// ---- Search ------------------------------------------------------------------------

void UpdateStockLibraryBrowser(_StockLibraryEventHandlerData* data) {
  if (!data || !data->list) return;
  // Rows go first because their ids are keys of the list, which the sync below may change. The
  // sync in turn precedes adding rows, since the callbacks look papers up in the current list.
  RemoveAllStockLibraryRows(data);
  CFStringRef search = data->searchField ? HIViewCopyText(data->searchField) : nullptr;
  StockLibraryList* list = SyncCurrentStockLibraryList(data);
  // A missing field and an empty one both mean no filter. With a search text but no list, neither
  // branch runs and the browser stays empty.
  if (!search || CFStringGetLength(search) == 0) {
    AddAllStockLibraryRows(data);
  } else if (list) {
    CFDictionaryRef entries = list->stockList();
    const CFIndex count = CFDictionaryGetCount(entries);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    // Keys and values come back as parallel arrays, so keys[i] names the paper in values[i]; the
    // matching loop depends on that pairing.
    CFDictionaryGetKeysAndValues(entries, keys.data(), values.data());
    // The array retains the keys it collects and is released once the rows have been added.
    CFMutableArrayRef matches = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (CFIndex i = 0; i < count; ++i) {
      if (!values[i] || CFGetTypeID(values[i]) != CFDictionaryGetTypeID()) continue;
      StockLibrary entry(static_cast<CFDictionaryRef>(values[i]));
      if (matchesSearch(data->bundle, entry.stock(), search)) CFArrayAppendValue(matches, keys[i]);
    }
    AddStockLibraryRows(data, matches);
    CFRelease(matches);
  }
  if (search) CFRelease(search);
  // The old scroll offset belonged to the previous set of rows, so the view returns to the top
  // before it is redrawn.
  SetDataBrowserScrollPosition(data->list, 0, 0);
  Draw1Control(data->list);
}
