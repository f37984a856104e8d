// List views: columns, items, selection, sorting and the cells the
// program's item-data procedure fills.
#include "platform/ui/DataBrowser.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/cf.h"
#include "platform/graphics/MacMemory.h"
#include "platform/ui/ListAutomation.h"

// What the item-data procedure fills for one cell.
struct OpaqueDataBrowserItemData {
  // The defaults are what a cell shows when the procedure answers noErr without setting a thing:
  // no text, no icon, an unchecked box. item and property are written by fetch before the call,
  // not by the procedure.
  DataBrowserItemID item = kDataBrowserNoItem;
  DataBrowserPropertyID property = kDataBrowserItemNoProperty;
  cf::Ref<const __CFString> text;
  IconRef icon = nullptr;
  Boolean boolean = false;
  SInt32 value = 0;
};

namespace ui {
namespace {

// The cell records handed to item-data procedures at this moment: a stale
// or forged DataBrowserItemDataRef is refused instead of written through.
std::set<const OpaqueDataBrowserItemData*>& liveCells() {
  // One set serves all browsers, keyed by the address of the record. An entry exists just as long
  // as the CellScope in fetch, so a reference kept by the program after its procedure returned no
  // longer matches.
  static std::set<const OpaqueDataBrowserItemData*> cells;
  return cells;
}

// The reference is looked up by address and not dereferenced first, so a dangling pointer gives
// NULL here and paramErr in the accessors below.
OpaqueDataBrowserItemData* asCell(DataBrowserItemDataRef ref) {
  return liveCells().count(ref) ? ref : nullptr;
}

// Registers a cell for the length of one item-data call; the destructor takes it out again when
// fetch returns. Copying is deleted because the copy's destructor would unregister the cell while
// the first scope still needs it.
class CellScope {
 public:
  explicit CellScope(OpaqueDataBrowserItemData* cell) : cell_(cell) { liveCells().insert(cell); }
  ~CellScope() { liveCells().erase(cell_); }
  CellScope(const CellScope&) = delete;
  CellScope& operator=(const CellScope&) = delete;

 private:
  OpaqueDataBrowserItemData* cell_;
};

// One column; desc.propertyID is its key and its place in DataBrowser::columns is its position. A
// maximumWidth of 0 means no upper limit; otherwise it is at least minimumWidth, which both
// functions that store the limits enforce. width is the current width.
struct Column {
  DataBrowserPropertyDesc desc{};
  cf::Ref<const __CFString> title;
  UInt16 minimumWidth = 0;
  UInt16 maximumWidth = 0;
  SInt16 titleOffset = 0;
  DataBrowserSortOrder initialOrder = kDataBrowserOrderIncreasing;
  ControlFontStyleRec fontStyle{};
  ControlButtonContentInfo content{};
  UInt16 width = 0;
};

// Starting width of a new column, before AddDataBrowserListViewColumn fits it into the column's
// own limits.
constexpr UInt16 kDefaultColumnWidth = 100;
constexpr char16_t kCheckMark[] = u"\u2713";

// A merge sort that stays inside its ranges whatever the comparison
// answers: a compare procedure that is not a strict ordering gives some
// order, every item once. Equal items keep their order.
template <typename Less>
void safeSort(std::vector<DataBrowserItemID>* items, Less less) {
  // Works on the caller's vector with a second buffer of the same size; the comparison sees item
  // IDs only, so its answers can change the order but no index.
  std::vector<DataBrowserItemID>& a = *items;
  std::vector<DataBrowserItemID> buf(a.size());
  // Merges sorted runs of 1, 2, 4 and so on. Five items take three passes, with widths 1, 2 and 4;
  // the loop ends at 8. Zero or one item takes no pass.
  for (size_t width = 1; width < a.size(); width *= 2) {
    for (size_t lo = 0; lo < a.size(); lo += 2 * width) {
      // The limits are cut to the size for the last, short run. With five items and width 2, the
      // run at lo = 4 gets mid = hi = 5, so the right half is empty and the lone item is just
      // copied.
      size_t mid = std::min(lo + width, a.size()), hi = std::min(lo + 2 * width, a.size());
      // The right item is taken only when it is strictly less than the left one; on a tie the left
      // one goes first, which is what keeps equal items in their order.
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buf[k++] = less(a[j], a[i]) ? a[j++] : a[i++];
      while (i < mid) buf[k++] = a[i++];
      while (j < hi) buf[k++] = a[j++];
    }
    // Each pass has written every slot of buf, so after the swap a holds the merged runs and the
    // old contents left in buf can be overwritten by the next pass.
    a.swap(buf);
  }
}

// The state of one list view. items keeps the order of adding, and the rows on show are worked out
// by displayOrder at each request, so there is no sorted copy to keep in step. Row numbers
// therefore hold only until items, the sort settings or the cell data change; code that calls the
// program should carry item IDs instead.
struct DataBrowser final : OpaqueControlRef {
  explicit DataBrowser(DataBrowserViewStyle s)
      : OpaqueControlRef(kControlKindDataBrowser,
                         kControlSupportsFocus | kControlGetsFocusOnClick | kControlSupportsDataAccess),
        style(s) {
    // Sets the version as well as clearing the procedures, so the record GetDataBrowserCallbacks
    // gives for a new browser can be filled in and passed to SetDataBrowserCallbacks, which checks
    // the version.
    InitDataBrowserCallbacks(&callbacks);
  }
  ControlPartCode defaultPart() const override { return kControlNoPart; }

  // The first match is the only one, since AddDataBrowserListViewColumn refuses a property that
  // already has a column. The pointer goes into the vector and is invalid once a column is
  // inserted or erased.
  Column* column(DataBrowserPropertyID property) {
    for (Column& c : columns)
      if (c.desc.propertyID == property) return &c;
    return nullptr;
  }
  bool contains(DataBrowserItemID item) const { return std::find(items.begin(), items.end(), item) != items.end(); }

  // Asks the item-data procedure for one cell.
  OSStatus fetch(DataBrowserItemID item, DataBrowserPropertyID property, OpaqueDataBrowserItemData* cell) {
    // Filled in before the call so that the procedure can ask the cell itself which item and
    // property it stands for.
    cell->item = item;
    cell->property = property;
    if (!callbacks.u.v1.itemDataCallback) return errDataBrowserNotConfigured;
    // Registers the cell for the call alone. Without this the procedure's SetDataBrowserItemData
    // calls would be refused with paramErr.
    CellScope scope(cell);
    // The final false tells the procedure to supply the cell's data rather than take over a
    // changed value.
    return callbacks.u.v1.itemDataCallback(this, item, property, cell, false);
  }
  // A cell as a person reads it: the whole text (whatever the column's
  // truncation cuts off when drawn), a check mark for a checked box, nothing
  // for an unchecked one or a picture.
  std::u16string cellText(DataBrowserItemID item, const Column& column) {
    OpaqueDataBrowserItemData cell;
    // A failed fetch reads as an empty cell, even if the procedure had set some text before it
    // returned its error. A browser without an item-data procedure ends here too.
    if (fetch(item, column.desc.propertyID, &cell) != noErr) return {};
    // The column's type decides which field counts. Types other than checkbox and icon show the
    // text field; the number set by SetDataBrowserItemDataValue is not turned into text here.
    switch (column.desc.propertyType) {
      case kDataBrowserCheckboxType: return cell.boolean ? std::u16string(kCheckMark) : std::u16string();
      case kDataBrowserIconType: return {};
      default: return chars(cell.text.get());
    }
  }
  // The picture of an icon or icon-and-text cell (borrowed from whoever
  // holds it), or NULL.
  IconRef cellIcon(DataBrowserItemID item, const Column& column) {
    // Checked before the fetch, so columns of other types cost no call to the item-data procedure.
    if (column.desc.propertyType != kDataBrowserIconType && column.desc.propertyType != kDataBrowserIconAndTextType)
      return nullptr;
    OpaqueDataBrowserItemData cell;
    if (fetch(item, column.desc.propertyID, &cell) != noErr) return nullptr;
    return cell.icon;
  }
  std::u16string cellText(DataBrowserItemID item, DataBrowserPropertyID property) {
    const Column* c = column(property);
    if (c) return cellText(item, *c);
    // A property without a column is read as plain text through a temporary column. With a column,
    // its own type applies, so a checkbox column sorts by its check marks: unchecked rows, being
    // empty, come first in increasing order.
    Column textual;
    textual.desc = {property, kDataBrowserTextType, 0};
    return cellText(item, textual);
  }

  // The items in display order.
  std::vector<DataBrowserItemID> displayOrder() {
    // Sorts a copy; items itself keeps the order of adding. That order is also the answer when
    // there is no sort property or the order is undefined.
    std::vector<DataBrowserItemID> order = items;
    if (sortProperty == kDataBrowserItemNoProperty || sortOrder == kDataBrowserOrderUndefined) return order;
    const bool decreasing = sortOrder == kDataBrowserOrderDecreasing;
    if (callbacks.u.v1.itemCompareCallback) {
      // Procedure and property are copied first, so one sort uses the same pair throughout, even
      // if the compare procedure changes the browser's settings while it runs.
      DataBrowserItemCompareUPP compare = callbacks.u.v1.itemCompareCallback;
      const DataBrowserPropertyID prop = sortProperty;
      safeSort(&order, [&](DataBrowserItemID x, DataBrowserItemID y) {
        // Decreasing order swaps the arguments instead of negating the answer. Items that compare
        // equal then still answer false both ways and keep their order of adding in either
        // direction; a negated answer would report ties as less and reverse them.
        return decreasing ? compare(this, y, x, prop) != 0 : compare(this, x, y, prop) != 0;
      });
      return order;
    }
    // Without a compare procedure: the cells' texts, ignoring case.
    std::map<DataBrowserItemID, cf::Ref<const __CFString>> keys;
    // The texts are fetched once per item before the sort, so the item-data procedure is not
    // called again for each comparison.
    for (DataBrowserItemID id : order) keys[id] = makeString(cellText(id, sortProperty));
    safeSort(&order, [&](DataBrowserItemID x, DataBrowserItemID y) {
      CFComparisonResult r = CFStringCompare(keys[x].get(), keys[y].get(), kCFCompareCaseInsensitive);
      // Equal texts answer false in both directions, so "Apple" and "apple" stay in the order they
      // were added.
      return decreasing ? r == kCFCompareGreaterThan : r == kCFCompareLessThan;
    });
    return order;
  }

  // Reports to the notification procedure; false when the browser went
  // away meanwhile.
  bool notify(DataBrowserItemID item, DataBrowserItemNotification message) {
    // With no procedure nothing can have disposed the browser, so the answer is true and the
    // caller goes on.
    if (!callbacks.u.v1.itemNotificationCallback) return true;
    // The procedure may dispose this very control. The guard notices that, and after a false
    // answer the caller must return without touching another member.
    ViewGuard guard(this);
    callbacks.u.v1.itemNotificationCallback(this, item, message);
    return guard.alive();
  }

  // Makes `next` the selection: deselected items, then selected ones, in
  // display order, then the set-changed notification; nothing when the
  // selection stays the same.
  void select(const std::set<DataBrowserItemID>& next) {
    // Sets compare by content, so choosing the same items again causes neither a redraw nor a
    // notification.
    if (next == selected) return;
    std::vector<DataBrowserItemID> order = displayOrder();
    std::vector<DataBrowserItemID> gone, added;
    // Splits the change into two lists. Going from items 1 and 2 to items 2 and 3 gives gone = 1
    // and added = 3; item 2 stays selected and is not reported.
    for (DataBrowserItemID id : order) {
      if (selected.count(id) && !next.count(id)) gone.push_back(id);
      if (!selected.count(id) && next.count(id)) added.push_back(id);
    }
    // Stored before the first notification, so a procedure that asks for the selection sees the
    // new one. The loops below run over local lists, which a nested change of the selection cannot
    // disturb.
    selected = next;
    requestDisplay();
    for (DataBrowserItemID id : gone)
      if (!notify(id, kDataBrowserItemDeselected)) return;
    for (DataBrowserItemID id : added)
      if (!notify(id, kDataBrowserItemSelected)) return;
    notify(kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
  }

  DataBrowserViewStyle style;
  DataBrowserCallbacks callbacks{};
  // In display position, left to right; the index is what the column index calls take and return.
  std::vector<Column> columns;
  std::vector<DataBrowserItemID> items;  // in the order they were added
  // Meant to be a subset of items: SetDataBrowserSelectedItems skips unknown IDs and
  // RemoveDataBrowserItems drops the IDs it removes.
  std::set<DataBrowserItemID> selected;
  std::map<DataBrowserPropertyID, DataBrowserPropertyFlags> propertyFlags;  // of non-column properties
  DataBrowserPropertyID sortProperty = kDataBrowserItemNoProperty;
  DataBrowserSortOrder sortOrder = kDataBrowserOrderIncreasing;
  DataBrowserSelectionFlags selectionFlags = 0;
  // In the same units as rowHeight, not in rows: with 18 per row, row 5 starts at 90.
  UInt32 scrollTop = 0;
  UInt32 scrollLeft = 0;
  UInt16 rowHeight = 18;
};

DataBrowser* asBrowser(ControlRef ref) { return asViewOfKind<DataBrowser>(ref, kControlKindDataBrowser); }

// The items of a request, refusing a NULL list with a count.
bool readItems(UInt32 numItems, const DataBrowserItemID* list, std::vector<DataBrowserItemID>* out) {
  // An empty request may come with a NULL list; the assignment below then copies an empty range.
  // What a count of 0 means is up to the caller: RemoveDataBrowserItems takes it as all items.
  if (numItems && !list) return false;
  out->assign(list, list + numItems);
  return true;
}

}  // namespace

bool listRows(OpaqueControlRef* view, std::vector<std::vector<std::u16string>>* out) {
  DataBrowser* b = asBrowser(view);
  if (!b) return false;
  out->clear();
  // Rows come in display order and cells in column order, with each cell fetched anew. The row
  // numbers match those of listRowIcons, listRowSelection and clickListRow as long as the list and
  // its sorting stay the same.
  for (DataBrowserItemID id : b->displayOrder()) {
    std::vector<std::u16string> row;
    for (const Column& c : b->columns) row.push_back(b->cellText(id, c));
    out->push_back(std::move(row));
  }
  return true;
}

bool listRowIcons(OpaqueControlRef* view, std::vector<std::vector<IconRef>>* out) {
  DataBrowser* b = asBrowser(view);
  if (!b) return false;
  out->clear();
  for (DataBrowserItemID id : b->displayOrder()) {
    std::vector<IconRef> row;
    // A column without pictures still adds a NULL, so the index in the row stays the column's
    // index.
    for (const Column& c : b->columns) row.push_back(b->cellIcon(id, c));
    out->push_back(std::move(row));
  }
  return true;
}

bool listRowSelection(OpaqueControlRef* view, std::vector<bool>* out) {
  DataBrowser* b = asBrowser(view);
  if (!b) return false;
  out->clear();
  for (DataBrowserItemID id : b->displayOrder()) out->push_back(b->selected.count(id) != 0);
  return true;
}

bool listColumnTitles(OpaqueControlRef* view, std::vector<std::u16string>* out) {
  DataBrowser* b = asBrowser(view);
  if (!b) return false;
  out->clear();
  for (const Column& c : b->columns) out->push_back(c.title ? chars(c.title.get()) : std::u16string());
  return true;
}

bool listCellHelpTag(OpaqueControlRef* view, size_t row, size_t column, std::optional<std::u16string>* out) {
  DataBrowser* b = asBrowser(view);
  // False means that there is no such browser, row or column. A cell that exists but has no help
  // tag answers true with *out empty.
  if (!b || column >= b->columns.size()) return false;
  std::vector<DataBrowserItemID> order = b->displayOrder();
  if (row >= order.size()) return false;
  out->reset();
  DataBrowserItemHelpContentUPP proc = b->callbacks.u.v1.itemHelpContentCallback;
  if (!proc) return true;
  // Item and property are kept for both calls to the procedure, so the disposal names the same
  // cell as the request even if the procedure changed the list in between.
  const DataBrowserItemID item = order[row];
  const DataBrowserPropertyID property = b->columns[column].desc.propertyID;
  HMHelpContentRec content{};
  content.version = kMacHelpVersion;
  // Both entries start as no content, so a procedure that claims to have provided something but
  // fills in nothing yields no text.
  content.content[kHMMinimumContentIndex].contentType = kHMNoContent;
  content.content[kHMMaximumContentIndex].contentType = kHMNoContent;
  HMContentProvidedType provided = kHMContentNotProvided;
  ViewGuard guard(b);
  proc(b, item, property, kHMSupplyContent, &provided, &content);
  if (provided == kHMContentProvided) {
    // Only the minimum content is read. Its text is copied into *out before the disposal call
    // below, after which the provider may have released the string.
    const HMHelpContent& shown = content.content[kHMMinimumContentIndex];
    if ((shown.contentType == kHMCFStringContent || shown.contentType == kHMCFStringLocalizedContent) &&
        cf::asString(shown.u.tagCFString))
      *out = chars(shown.u.tagCFString);
    else if (shown.contentType == kHMPascalStrContent)
      *out = chars(cf::Ref<const __CFString>::adopt(
                       cf::createStringFromUTF8(std::string(reinterpret_cast<const char*>(shown.u.tagString + 1),
                                                            shown.u.tagString[0])))
                       .get());
  }
  // The provider releases what it supplied, as when the tag is hidden.
  if (guard.alive()) proc(b, item, property, kHMDisposeContent, &provided, &content);
  return true;
}

bool clickListRow(OpaqueControlRef* view, size_t row, bool extend, bool doubleClick) {
  DataBrowser* b = asBrowser(view);
  // A click on a row needs the list to be visible, enabled and active; clickListHeader does not
  // ask for activation.
  if (!b || !b->effectivelyVisible() || !b->effectivelyEnabled() || !b->effectivelyActive()) return false;
  std::vector<DataBrowserItemID> order = b->displayOrder();
  if (row >= order.size()) return false;
  // The row is turned into an item ID before the focus and selection change, since the procedures
  // these run may reorder the rows.
  DataBrowserItemID item = order[row];
  if (b->window) SetKeyboardFocus(b->window, b, kControlFocusNextPart);
  ViewGuard guard(b);
  std::set<DataBrowserItemID> next;
  // A plain click starts from an empty selection, an extending one from the current selection
  // unless only one item may be selected. With 4 and 7 selected, a click on 9 gives 9 alone, and
  // an extending click gives 4, 7 and 9. Extending onto a selected row leaves it selected.
  if (extend && !(b->selectionFlags & kDataBrowserSelectOnlyOne)) next = b->selected;
  next.insert(item);
  b->select(next);
  // Sent after the selection notifications, and also when the selection did not change. The guard
  // is asked because select may have ended with the browser disposed.
  if (doubleClick && guard.alive()) b->notify(item, kDataBrowserItemDoubleClicked);
  return true;
}

bool clickListHeader(OpaqueControlRef* view, size_t column) {
  DataBrowser* b = asBrowser(view);
  if (!b || !b->effectivelyVisible() || !b->effectivelyEnabled() || column >= b->columns.size()) return false;
  const Column& c = b->columns[column];
  // A second click on the sort column turns the order around, while a click on another column
  // starts with that column's initial order. The item IDs in the selection are not touched, so
  // selected rows move with their items.
  if (b->sortProperty == c.desc.propertyID) {
    b->sortOrder = static_cast<DataBrowserSortOrder>(b->sortOrder == kDataBrowserOrderDecreasing ? kDataBrowserOrderIncreasing
                                                                                           : kDataBrowserOrderDecreasing);
  } else {
    b->sortProperty = c.desc.propertyID;
    // An undefined initial order becomes increasing, because displayOrder leaves the rows unsorted
    // for an undefined order and the click would have no effect.
    b->sortOrder = c.initialOrder == kDataBrowserOrderUndefined ? DataBrowserSortOrder(kDataBrowserOrderIncreasing)
                                                                 : c.initialOrder;
  }
  b->requestDisplay();
  return true;
}

}  // namespace ui

using ui::asBrowser;

extern "C" {

// A UPP here is the procedure pointer itself, so creating one allocates nothing and the Dispose
// calls below have nothing to release.
DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr userRoutine) { return userRoutine; }
DataBrowserItemCompareUPP NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr userRoutine) { return userRoutine; }
DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr userRoutine) {
  return userRoutine;
}
DataBrowserItemHelpContentUPP NewDataBrowserItemHelpContentUPP(DataBrowserItemHelpContentProcPtr userRoutine) {
  return userRoutine;
}
void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP) {}
void DisposeDataBrowserItemCompareUPP(DataBrowserItemCompareUPP) {}
void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP) {}
void DisposeDataBrowserItemHelpContentUPP(DataBrowserItemHelpContentUPP) {}

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* boundsRect, DataBrowserViewStyle style,
                                  ControlRef* outControl) {
  // Cleared before the other checks, so a refused call leaves NULL in the caller's variable rather
  // than an old reference.
  if (outControl) *outControl = nullptr;
  if (!boundsRect || !outControl) return paramErr;
  if (style != kDataBrowserListView) return paramErr;  // the list form only
  return ui::installView(std::make_unique<ui::DataBrowser>(style), window, boundsRect, outControl);
}

OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks) {
  if (!callbacks) return paramErr;
  // Zeroing leaves every procedure NULL, which the browser reads as not provided. Programs should
  // call this first and then set the procedures they have.
  std::memset(callbacks, 0, sizeof *callbacks);
  callbacks->version = kDataBrowserLatestCallbacks;
  return noErr;
}

OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !callbacks || callbacks->version != kDataBrowserLatestCallbacks) return paramErr;
  // The whole record is replaced: a procedure left NULL in the new one is no longer called.
  b->callbacks = *callbacks;
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !callbacks) return paramErr;
  *callbacks = b->callbacks;
  return noErr;
}

OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* columnDesc,
                                      DataBrowserTableViewColumnIndex position) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !columnDesc) return paramErr;
  const DataBrowserListViewHeaderDesc& h = columnDesc->headerBtnDesc;
  if (h.version != kDataBrowserListViewLatestHeaderDesc) return paramErr;
  if (h.titleString && !cf::asString(h.titleString)) return paramErr;
  // Property IDs must be unique, since all later calls name a column by its property.
  // kDataBrowserItemNoProperty is refused because as a sort property it means unsorted.
  if (columnDesc->propertyDesc.propertyID == kDataBrowserItemNoProperty || b->column(columnDesc->propertyDesc.propertyID))
    return paramErr;
  ui::Column c;
  c.desc = columnDesc->propertyDesc;
  if (h.titleString) c.title = ui::keepString(h.titleString);
  c.minimumWidth = h.minimumWidth;
  // A maximum below the minimum is raised to it: 80 and 50 become 80 and 80. Both being 0 stays 0,
  // which means no limit.
  c.maximumWidth = std::max(h.maximumWidth, h.minimumWidth);
  c.titleOffset = h.titleOffset;
  c.initialOrder = h.initialOrder;
  c.fontStyle = h.btnFontStyle;
  c.content = h.btnContentInfo;
  // The default of 100 is fitted into the limits: a minimum of 120 gives 120, a maximum of 60
  // gives 60, no limits give 100. std::clamp needs its lower bound not to exceed the upper one,
  // which the line raising the maximum ensures.
  c.width = std::clamp(ui::kDefaultColumnWidth, c.minimumWidth, c.maximumWidth ? c.maximumWidth : UInt16(0xFFFF));
  // A position at or past the end appends, so a very large index can be used to add the last
  // column.
  size_t at = position >= b->columns.size() ? b->columns.size() : position;
  b->columns.insert(b->columns.begin() + static_cast<long>(at), std::move(c));
  b->requestDisplay();
  return noErr;
}

OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserTableViewColumnID column) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  auto it = std::find_if(b->columns.begin(), b->columns.end(),
                         [&](const ui::Column& c) { return c.desc.propertyID == column; });
  if (it == b->columns.end()) return errDataBrowserPropertyNotFound;
  b->columns.erase(it);
  // Sorting by a column that is gone would contradict SetDataBrowserSortProperty, which accepts
  // only existing columns; the rows return to the order of adding. sortOrder keeps its value for
  // the next sort property.
  if (b->sortProperty == column) b->sortProperty = kDataBrowserItemNoProperty;
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !numColumns) return paramErr;
  *numColumns = static_cast<UInt32>(b->columns.size());
  return noErr;
}

OSStatus GetDataBrowserTableViewColumnProperty(ControlRef browser, DataBrowserTableViewColumnIndex column,
                                               DataBrowserTableViewColumnID* property) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !property) return paramErr;
  if (column >= b->columns.size()) return errDataBrowserPropertyNotFound;
  *property = b->columns[column].desc.propertyID;
  return noErr;
}

OSStatus GetDataBrowserTableViewColumnPosition(ControlRef browser, DataBrowserTableViewColumnID column,
                                               DataBrowserTableViewColumnIndex* position) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !position) return paramErr;
  // column points into the vector, so its distance from the first element is the position.
  ui::Column* c = b->column(column);
  if (!c) return errDataBrowserPropertyNotFound;
  *position = static_cast<DataBrowserTableViewColumnIndex>(c - b->columns.data());
  return noErr;
}

OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !desc || desc->version != kDataBrowserListViewLatestHeaderDesc) return paramErr;
  if (desc->titleString && !cf::asString(desc->titleString)) return paramErr;
  ui::Column* c = b->column(column);
  if (!c) return errDataBrowserPropertyNotFound;
  c->title = desc->titleString ? ui::keepString(desc->titleString) : cf::Ref<const __CFString>();
  // New limits do not change the current width; they count from the next
  // AutoSizeDataBrowserListViewColumns on.
  c->minimumWidth = desc->minimumWidth;
  c->maximumWidth = std::max(desc->maximumWidth, desc->minimumWidth);
  c->titleOffset = desc->titleOffset;
  c->initialOrder = desc->initialOrder;
  c->fontStyle = desc->btnFontStyle;
  c->content = desc->btnContentInfo;
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !desc) return paramErr;
  ui::Column* c = b->column(column);
  if (!c) return errDataBrowserPropertyNotFound;
  // The version is filled in here, not checked, so the caller may pass an uninitialised record.
  desc->version = kDataBrowserListViewLatestHeaderDesc;
  desc->minimumWidth = c->minimumWidth;
  desc->maximumWidth = c->maximumWidth;
  desc->titleOffset = c->titleOffset;
  // The title is retained for the caller, who must release it; a column without a title gives
  // NULL.
  desc->titleString = c->title ? static_cast<CFStringRef>(CFRetain(c->title.get())) : nullptr;
  desc->initialOrder = c->initialOrder;
  desc->btnFontStyle = c->fontStyle;
  desc->btnContentInfo = c->content;
  return noErr;
}

OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column, UInt16 width) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  ui::Column* c = b->column(column);
  if (!c) return errDataBrowserPropertyNotFound;
  // The width is stored as given; the column's limits are applied when it is added and when the
  // columns are auto-sized.
  c->width = width;
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column,
                                                 UInt16* width) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !width) return paramErr;
  ui::Column* c = b->column(column);
  if (!c) return errDataBrowserPropertyNotFound;
  *width = c->width;
  return noErr;
}

OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  if (b->columns.empty()) return noErr;
  // Equal shares first; what the limits take from or give to one column
  // goes to the columns after it.
  double left = std::max(0.0, b->frame.size.width);
  for (size_t i = 0; i < b->columns.size(); ++i) {
    ui::Column& c = b->columns[i];
    // What is left is shared among the columns still to come. In a view 300 wide with three
    // columns, a maximum of 50 on the first gives 50, 125 and 125; a minimum of 200 on it gives
    // 200, 50 and 50.
    double share = left / static_cast<double>(b->columns.size() - i);
    double w = std::max<double>(share, c.minimumWidth);
    if (c.maximumWidth) w = std::min<double>(w, c.maximumWidth);
    // Keeps the value within UInt16, as converting a larger double would be undefined.
    w = std::min(w, 65535.0);
    // The fraction is dropped but not lost, since left goes down by the whole width only: 100 over
    // three columns gives 33, 33 and 34.
    c.width = static_cast<UInt16>(w);
    // Minimum widths can use up more than there is. left then stays at 0, and the later columns
    // get their own minimum.
    left = std::max(0.0, left - c.width);
  }
  b->requestDisplay();
  return noErr;
}

OSStatus SetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyFlags flags) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  // A column keeps its flags in its description, so they go when it is removed. Flags of other
  // properties are kept in the map, and only for IDs below 1024.
  if (ui::Column* c = b->column(property)) {
    c->desc.propertyFlags = flags;
  } else {
    if (property >= 1024) return errDataBrowserPropertyNotFound;
    b->propertyFlags[property] = flags;
  }
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property,
                                     DataBrowserPropertyFlags* flags) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !flags) return paramErr;
  // A column comes before the map, so flags stored earlier for the same property do not show while
  // the column exists.
  if (ui::Column* c = b->column(property)) {
    *flags = c->desc.propertyFlags;
    return noErr;
  }
  auto it = b->propertyFlags.find(property);
  if (it == b->propertyFlags.end()) return errDataBrowserPropertyNotFound;
  *flags = it->second;
  return noErr;
}

OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID) {
  ui::DataBrowser* b = asBrowser(browser);
  std::vector<DataBrowserItemID> list;
  if (!b || !ui::readItems(numItems, items, &list)) return paramErr;
  // The list is flat: kDataBrowserNoItem, the top level, is the only container there is. The other
  // item calls check the same.
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  std::vector<DataBrowserItemID> added;
  for (DataBrowserItemID id : list) {
    // Unusable and known IDs are skipped without an error. As each item is stored before the next
    // is checked, repeats within the request are caught too: with 1 and 2 in the list, a request
    // for 2, 3, 3 adds 3 once.
    if (id == kDataBrowserNoItem || b->contains(id)) continue;
    b->items.push_back(id);
    added.push_back(id);
  }
  b->requestDisplay();
  // Notified only after all items are in, so the procedure sees the complete list from the first
  // call. If it disposes the browser, the loop stops.
  for (DataBrowserItemID id : added)
    if (!b->notify(id, kDataBrowserItemAdded)) break;
  return noErr;
}

OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID) {
  ui::DataBrowser* b = asBrowser(browser);
  std::vector<DataBrowserItemID> list;
  if (!b || !ui::readItems(numItems, items, &list)) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  // A count of 0 removes everything, whether or not a list pointer was passed.
  if (numItems == 0) list = b->items;
  std::set<DataBrowserItemID> gone(list.begin(), list.end());
  // In display order, as the rows stood.
  std::vector<DataBrowserItemID> removed, deselected;
  // Must run before the items are erased, as the order of the notifications comes from the rows as
  // they stood. IDs that are not in the list fall out here and are not reported.
  for (DataBrowserItemID id : b->displayOrder()) {
    if (!gone.count(id)) continue;
    removed.push_back(id);
    if (b->selected.count(id)) deselected.push_back(id);
  }
  // Items and selection are both brought up to date before any notification, so the procedure
  // cannot find a removed item still listed or selected.
  std::erase_if(b->items, [&](DataBrowserItemID id) { return gone.count(id) != 0; });
  for (DataBrowserItemID id : deselected) b->selected.erase(id);
  // Keeps the scroll position from pointing past the remaining rows: ten rows of 18 scrolled to
  // 120 and cut to five rows make a total of 90, so scrollTop becomes 90.
  const UInt32 total = static_cast<UInt32>(b->items.size()) * b->rowHeight;
  if (b->scrollTop > total) b->scrollTop = total;
  b->requestDisplay();
  // A selected row that goes is deselected first, then every row reports
  // its removal, then the selection change (once, when there was one).
  for (DataBrowserItemID id : deselected)
    if (!b->notify(id, kDataBrowserItemDeselected)) return noErr;
  for (DataBrowserItemID id : removed)
    if (!b->notify(id, kDataBrowserItemRemoved)) return noErr;
  if (!deselected.empty()) b->notify(kDataBrowserNoItem, kDataBrowserSelectionSetChanged);
  return noErr;
}

OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID, DataBrowserPropertyID) {
  ui::DataBrowser* b = asBrowser(browser);
  std::vector<DataBrowserItemID> list;
  if (!b || !ui::readItems(numItems, items, &list)) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  // Cells are read when shown, so the new contents show at the next draw.
  b->requestDisplay();
  return noErr;
}

namespace {
bool inState(const ui::DataBrowser* b, DataBrowserItemID id, DataBrowserItemState state) {
  // Tested first, because any-state is a request for all items and not a set of bits to compare.
  if (state == kDataBrowserItemAnyState) return true;
  DataBrowserItemState s = b->selected.count(id) ? DataBrowserItemState(kDataBrowserItemIsSelected) : 0;
  // Every bit asked for must be set, and selected is the one state kept here. A mask with any
  // other bit matches no item, and a mask of 0 matches all.
  return (s & state) == state;
}
}  // namespace

OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean, DataBrowserItemState state,
                             Handle items) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !items) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  std::vector<DataBrowserItemID> out;
  for (DataBrowserItemID id : b->displayOrder())
    if (inState(b, id, state)) out.push_back(id);
  const Size bytes = static_cast<Size>(out.size() * sizeof(DataBrowserItemID));
  // The handle is resized to hold exactly the result, possibly nothing, so its old contents are
  // replaced.
  SetHandleSize(items, bytes);
  // SetHandleSize returns no result, so the size is read back to find out whether the memory was
  // there. The handle is dereferenced only afterwards, as resizing may move its block.
  if (GetHandleSize(items) != bytes) return memFullErr;
  if (bytes) std::memcpy(*items, out.data(), static_cast<size_t>(bytes));
  return noErr;
}

OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean, DataBrowserItemState state,
                                 UInt32* numItems) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !numItems) return paramErr;
  if (container != kDataBrowserNoItem) return errDataBrowserItemNotFound;
  *numItems = static_cast<UInt32>(
      std::count_if(b->items.begin(), b->items.end(), [&](DataBrowserItemID id) { return inState(b, id, state); }));
  return noErr;
}

OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item, DataBrowserItemState* state) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !state) return paramErr;
  if (!b->contains(item)) return errDataBrowserItemNotFound;
  *state = b->selected.count(item) ? DataBrowserItemState(kDataBrowserItemIsSelected) : 0;
  return noErr;
}

Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item) {
  ui::DataBrowser* b = asBrowser(browser);
  return b && b->selected.count(item) != 0;
}

OSStatus SetDataBrowserSelectedItems(ControlRef browser, UInt32 numItems, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation) {
  ui::DataBrowser* b = asBrowser(browser);
  std::vector<DataBrowserItemID> list;
  if (!b || !ui::readItems(numItems, items, &list) || operation > kDataBrowserItemsRemove) return paramErr;
  // Assigning starts from nothing, the other operations from the current selection. The result is
  // built apart and handed to select as a whole, so that items which end up unchanged cause no
  // notification.
  std::set<DataBrowserItemID> next = operation == kDataBrowserItemsAssign ? std::set<DataBrowserItemID>() : b->selected;
  for (DataBrowserItemID id : list) {
    if (!b->contains(id)) continue;  // only items of the list can be selected
    switch (operation) {
      case kDataBrowserItemsAdd:
      case kDataBrowserItemsAssign: next.insert(id); break;
      case kDataBrowserItemsToggle:
        // erase answers 0 when the item was not selected, and then it is inserted. With 1
        // selected, toggling 1 and 2 leaves 2; an ID given twice ends as it began.
        if (!next.erase(id)) next.insert(id);
        break;
      default: next.erase(id); break;  // kDataBrowserItemsRemove
    }
  }
  b->select(next);
  return noErr;
}

OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags selectionFlags) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  // The present selection stays as it is. clickListRow looks at the flags at the next click;
  // SetDataBrowserSelectedItems does not consult them.
  b->selectionFlags = selectionFlags;
  return noErr;
}

OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* selectionFlags) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !selectionFlags) return paramErr;
  *selectionFlags = b->selectionFlags;
  return noErr;
}

OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID,
                               DataBrowserRevealOptions options) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  std::vector<DataBrowserItemID> order = b->displayOrder();
  auto it = std::find(order.begin(), order.end(), item);
  if (it == order.end()) return errDataBrowserItemNotFound;
  // The place of the row in display order times the row height. The distances are doubles, so that
  // steps below zero do not wrap around as they would in UInt32.
  const double rowTop = static_cast<double>(it - order.begin()) * b->rowHeight;
  const double view = std::max(0.0, b->frame.size.height);
  double top = b->scrollTop;
  // Centring always moves the view; otherwise it scrolls just far enough, and not at all for a row
  // in full view. With rows of 18, a view of 90 and a scroll position of 0, row 7 starts at 126:
  // it scrolls to 54 without centring and to 90 with it.
  if (options & kDataBrowserRevealAndCenterInView) {
    top = rowTop + b->rowHeight / 2.0 - view / 2.0;
  } else if (rowTop < top) {
    top = rowTop;
  } else if (rowTop + b->rowHeight > top + view) {
    top = rowTop + b->rowHeight - view;
  }
  // The furthest useful scroll position, 0 when all rows fit. Centring row 0 in the same view asks
  // for -36 and ends at 0.
  const double maxTop = std::max(0.0, static_cast<double>(order.size()) * b->rowHeight - view);
  b->scrollTop = static_cast<UInt32>(std::clamp(top, 0.0, maxTop));
  b->requestDisplay();
  return noErr;
}

OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  // Both positions are stored as given, without a check against the rows; RevealDataBrowserItem
  // and RemoveDataBrowserItems limit scrollTop when they run.
  b->scrollTop = top;
  b->scrollLeft = left;
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* top, UInt32* left) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !top || !left) return paramErr;
  *top = b->scrollTop;
  *left = b->scrollLeft;
  return noErr;
}

OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height) {
  ui::DataBrowser* b = asBrowser(browser);
  // A height of 0 is refused, as all rows would then lie at the same position.
  if (!b || height == 0) return paramErr;
  b->rowHeight = height;
  return noErr;
}

OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* height) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !height) return paramErr;
  *height = b->rowHeight;
  return noErr;
}

OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b) return paramErr;
  // Only an existing column or kDataBrowserItemNoProperty is accepted; the latter turns sorting
  // off.
  if (property != kDataBrowserItemNoProperty && !b->column(property)) return errDataBrowserPropertyNotFound;
  b->sortProperty = property;
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* property) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !property) return paramErr;
  *property = b->sortProperty;
  return noErr;
}

OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || order > kDataBrowserOrderDecreasing) return paramErr;
  b->sortOrder = order;
  b->requestDisplay();
  return noErr;
}

OSStatus GetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder* order) {
  ui::DataBrowser* b = asBrowser(browser);
  if (!b || !order) return paramErr;
  *order = b->sortOrder;
  return noErr;
}

OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell || (theData && !cf::asString(theData))) return paramErr;
  // Works only while the item-data procedure runs for this cell, like the other cell accessors. A
  // NULL text clears what was set before.
  cell->text = theData ? ui::keepString(theData) : cf::Ref<const __CFString>();
  return noErr;
}

OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  // The text is given out retained, so the caller releases it; a cell without text gives NULL.
  if (!cell || !theData) return paramErr;
  *theData = cell->text ? static_cast<CFStringRef>(CFRetain(cell->text.get())) : nullptr;
  return noErr;
}

OSStatus SetDataBrowserItemDataIcon(DataBrowserItemDataRef itemData, IconRef theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell) return paramErr;
  // The pointer is stored without a retain. cellIcon returns it after the cell is gone, so the
  // icon has to be kept alive elsewhere.
  cell->icon = theData;
  return noErr;
}

OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell) return paramErr;
  cell->boolean = theData;
  return noErr;
}

OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean* theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell || !theData) return paramErr;
  *theData = cell->boolean;
  return noErr;
}

OSStatus SetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32 theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell) return paramErr;
  cell->value = theData;
  return noErr;
}

OSStatus GetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32* theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell || !theData) return paramErr;
  *theData = cell->value;
  return noErr;
}

OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* theData) {
  // Lets one procedure serve several columns: fetch has put the property into the cell before the
  // call.
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell || !theData) return paramErr;
  *theData = cell->property;
  return noErr;
}

OSStatus GetDataBrowserItemDataItemID(DataBrowserItemDataRef itemData, DataBrowserItemID* theData) {
  OpaqueDataBrowserItemData* cell = ui::asCell(itemData);
  if (!cell || !theData) return paramErr;
  *theData = cell->item;
  return noErr;
}

}  // extern "C"
