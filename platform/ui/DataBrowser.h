// List views (the data browser in its list-view form): columns of
// properties, rows of items identified by the program's item IDs. The cells
// are filled by the program's item-data procedure on demand; sorting uses
// the compare procedure (or the cells' texts); selection changes and
// double-clicks are reported to the notification procedure.
#pragma once
#pragma GCC system_header

#include "platform/ui/Controls.h"
#include "platform/ui/MacHelp.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kControlKindDataBrowser = 'datb'
};

// Pointer-sized: the program's item IDs are often its own record pointers
// or CFStrings.
typedef URefCon DataBrowserItemID;
typedef UInt32 DataBrowserPropertyID;
typedef OSType DataBrowserPropertyType;
typedef UInt32 DataBrowserPropertyFlags;
typedef UInt32 DataBrowserItemState;
typedef UInt32 DataBrowserSetOption;
typedef UInt32 DataBrowserItemNotification;
typedef UInt16 DataBrowserSortOrder;
typedef UInt32 DataBrowserTableViewColumnIndex;
typedef DataBrowserPropertyID DataBrowserTableViewColumnID;
typedef OSType DataBrowserViewStyle;
typedef UInt8 DataBrowserRevealOptions;
typedef UInt32 DataBrowserSelectionFlags;
typedef struct OpaqueDataBrowserItemData* DataBrowserItemDataRef;

enum {
  errDataBrowserNotConfigured = -4970,
  errDataBrowserItemNotFound = -4971,
  errDataBrowserItemNotAdded = -4975,
  errDataBrowserPropertyNotFound = -4972,
  errDataBrowserInvalidPropertyPart = -4973,
  errDataBrowserInvalidPropertyData = -4974,
  errDataBrowserPropertyNotSupported = -4979
};

enum {
  kDataBrowserListView = 'lstv',
  kDataBrowserColumnView = 'clvw'
};

enum {
  kDataBrowserNoItem = 0
};

// Item states.
enum {
  kDataBrowserItemNoState = 0,
  kDataBrowserItemAnyState = 0xFFFFFFFFu,
  kDataBrowserItemIsSelected = 1 << 0,
  kDataBrowserContainerIsOpen = 1 << 1,
  kDataBrowserItemIsDragTarget = 1 << 2
};

// Selection changes.
enum {
  kDataBrowserItemsAdd = 0,
  kDataBrowserItemsAssign = 1,
  kDataBrowserItemsToggle = 2,
  kDataBrowserItemsRemove = 3
};

// Selection behaviour.
enum {
  kDataBrowserDragSelect = 1 << 0,
  kDataBrowserSelectOnlyOne = 1 << 1,
  kDataBrowserResetSelection = 1 << 2,
  kDataBrowserCmdTogglesSelection = 1 << 3,
  kDataBrowserNoDisjointSelection = 1 << 4,
  kDataBrowserAlwaysExtendSelection = 1 << 5,
  kDataBrowserNeverEmptySelectionSet = 1 << 6
};

// Notifications.
enum {
  kDataBrowserItemAdded = 1,
  kDataBrowserItemRemoved = 2,
  kDataBrowserEditStarted = 3,
  kDataBrowserEditStopped = 4,
  kDataBrowserItemSelected = 5,
  kDataBrowserItemDeselected = 6,
  kDataBrowserItemDoubleClicked = 7,
  kDataBrowserContainerOpened = 8,
  kDataBrowserContainerClosing = 9,
  kDataBrowserContainerClosed = 10,
  kDataBrowserContainerSorting = 11,
  kDataBrowserContainerSorted = 12,
  kDataBrowserUserStateChanged = 13,
  kDataBrowserSelectionSetChanged = 14
};

// Sort orders.
enum {
  kDataBrowserOrderUndefined = 0,
  kDataBrowserOrderIncreasing = 1,
  kDataBrowserOrderDecreasing = 2
};

// Properties the browser asks of every item (IDs below 1024 are reserved).
enum {
  kDataBrowserItemNoProperty = 0,
  kDataBrowserItemIsActiveProperty = 1,
  kDataBrowserItemIsSelectableProperty = 2,
  kDataBrowserItemIsEditableProperty = 3,
  kDataBrowserItemIsContainerProperty = 4
};

// Property (column) types.
enum {
  kDataBrowserCustomType = 0x3F3F3F3F,
  kDataBrowserIconType = 'icnr',
  kDataBrowserTextType = 'text',
  kDataBrowserDateTimeType = 'date',
  kDataBrowserSliderType = 'sldr',
  kDataBrowserCheckboxType = 'chbx',
  kDataBrowserProgressBarType = 'prog',
  kDataBrowserRelevanceRankType = 'rank',
  kDataBrowserPopupMenuType = 'menu',
  kDataBrowserIconAndTextType = 'ticn'
};

// Property flags. The low bits are common to every property, the second
// byte holds the list view's column flags (a column added with 0x300 is a
// selection column that the user may move).
enum {
  kDataBrowserDefaultPropertyFlags = 0,
  kDataBrowserPropertyIsMutable = 1 << 0,
  // Of text cells: how a text wider than its column is cut.
  kDataBrowserTruncateTextMiddle = 0 << 4,
  kDataBrowserTruncateTextAtStart = 1 << 4,
  kDataBrowserTruncateTextAtEnd = 2 << 4,
  kDataBrowserDoNotTruncateText = 3 << 4,
  kDataBrowserTruncateTextMask = 3 << 4,
  // Of check box cells.
  kDataBrowserCheckboxTriState = 1 << 4,
  kDataBrowserTableViewSelectionColumn = 1 << 8,
  kDataBrowserListViewSelectionColumn = kDataBrowserTableViewSelectionColumn,
  kDataBrowserListViewMovableColumn = 1 << 9,
  // Accepted and kept: every column of a list view sorts on a click on its
  // header (the columns a program adds with 0x300 are sorted by the user
  // through the compare procedure).
  kDataBrowserListViewSortableColumn = 1 << 10,
  kDataBrowserListViewTypeSelectColumn = 1 << 11,
  kDataBrowserListViewDefaultColumnFlags = kDataBrowserListViewMovableColumn | kDataBrowserListViewSortableColumn
};

// Reveal options.
enum {
  kDataBrowserRevealOnly = 0,
  kDataBrowserRevealAndCenterInView = 1 << 0,
  kDataBrowserRevealWithoutSelecting = 1 << 1
};

enum {
  kDataBrowserListViewAppendColumn = 0xFFFFFFFFu,
  kDataBrowserListViewLatestHeaderDesc = 0,
  kDataBrowserLatestCallbacks = 0
};

typedef struct DataBrowserPropertyDesc {
  DataBrowserPropertyID propertyID;
  DataBrowserPropertyType propertyType;
  DataBrowserPropertyFlags propertyFlags;
} DataBrowserPropertyDesc;
typedef DataBrowserPropertyDesc DataBrowserTableViewColumnDesc;

typedef struct DataBrowserListViewHeaderDesc {
  UInt32 version;
  UInt16 minimumWidth;
  UInt16 maximumWidth;
  SInt16 titleOffset;
  CFStringRef titleString;
  DataBrowserSortOrder initialOrder;
  ControlFontStyleRec btnFontStyle;
  ControlButtonContentInfo btnContentInfo;
} DataBrowserListViewHeaderDesc;

typedef struct DataBrowserListViewColumnDesc {
  DataBrowserTableViewColumnDesc propertyDesc;
  DataBrowserListViewHeaderDesc headerBtnDesc;
} DataBrowserListViewColumnDesc;

// The procedures. The item-data procedure fills a cell (setValue false)
// through the SetDataBrowserItemData calls below and answers noErr, or
// errDataBrowserPropertyNotSupported for a property it does not know.
typedef OSStatus (*DataBrowserItemDataProcPtr)(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                                               Boolean setValue);
typedef Boolean (*DataBrowserItemCompareProcPtr)(ControlRef browser, DataBrowserItemID itemOne,
                                                 DataBrowserItemID itemTwo, DataBrowserPropertyID sortProperty);
typedef void (*DataBrowserItemNotificationProcPtr)(ControlRef browser, DataBrowserItemID item,
                                                   DataBrowserItemNotification message);
// Help tags of cells: asked with kHMSupplyContent to fill the record (and
// say whether it did), then with kHMDisposeContent to release what it put
// there.
typedef void (*DataBrowserItemHelpContentProcPtr)(ControlRef browser, DataBrowserItemID item,
                                                  DataBrowserPropertyID property, HMContentRequest inRequest,
                                                  HMContentProvidedType* outContentProvided,
                                                  HMHelpContentPtr ioHelpContent);
// Drag and contextual menu procedures are kept and not called.
typedef void (*DataBrowserOtherProcPtr)(void);
typedef DataBrowserItemDataProcPtr DataBrowserItemDataUPP;
typedef DataBrowserItemCompareProcPtr DataBrowserItemCompareUPP;
typedef DataBrowserItemNotificationProcPtr DataBrowserItemNotificationUPP;
typedef DataBrowserItemHelpContentProcPtr DataBrowserItemHelpContentUPP;

typedef struct DataBrowserCallbacks {
  UInt32 version;
  union {
    struct {
      DataBrowserItemDataUPP itemDataCallback;
      DataBrowserItemCompareUPP itemCompareCallback;
      DataBrowserItemNotificationUPP itemNotificationCallback;
      DataBrowserOtherProcPtr addDragItemCallback;
      DataBrowserOtherProcPtr acceptDragCallback;
      DataBrowserOtherProcPtr receiveDragCallback;
      DataBrowserOtherProcPtr postProcessDragCallback;
      DataBrowserItemHelpContentUPP itemHelpContentCallback;
      DataBrowserOtherProcPtr getContextualMenuCallback;
      DataBrowserOtherProcPtr selectContextualMenuCallback;
    } v1;
  } u;
} DataBrowserCallbacks;

DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr userRoutine);
DataBrowserItemCompareUPP NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr userRoutine);
DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr userRoutine);
DataBrowserItemHelpContentUPP NewDataBrowserItemHelpContentUPP(DataBrowserItemHelpContentProcPtr userRoutine);
void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP userUPP);
void DisposeDataBrowserItemCompareUPP(DataBrowserItemCompareUPP userUPP);
void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP userUPP);
void DisposeDataBrowserItemHelpContentUPP(DataBrowserItemHelpContentUPP userUPP);

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* boundsRect, DataBrowserViewStyle style,
                                  ControlRef* outControl);

// Callbacks: Init clears every procedure and sets the version.
OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks);
OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks);

// Columns.
OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* columnDesc,
                                      DataBrowserTableViewColumnIndex position);
OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserTableViewColumnID column);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns);
OSStatus GetDataBrowserTableViewColumnProperty(ControlRef browser, DataBrowserTableViewColumnIndex column,
                                               DataBrowserTableViewColumnID* property);
OSStatus GetDataBrowserTableViewColumnPosition(ControlRef browser, DataBrowserTableViewColumnID column,
                                               DataBrowserTableViewColumnIndex* position);
OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc);
// The title comes back retained: the caller releases it.
OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc);
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column, UInt16 width);
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column,
                                                 UInt16* width);
// Shares the view's width among the columns, within their minimum and
// maximum widths.
OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser);
OSStatus SetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyFlags flags);
OSStatus GetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property,
                                     DataBrowserPropertyFlags* flags);

// Items. The list view has one container, kDataBrowserNoItem. Adding an
// item already present is ignored; removing numItems 0 removes every item.
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty,
                                DataBrowserPropertyID propertyID);
// The items in the given state (kDataBrowserItemAnyState: all), in display
// order, as DataBrowserItemIDs in the handle (resized to fit).
OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                             DataBrowserItemState state, Handle items);
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                 DataBrowserItemState state, UInt32* numItems);
OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item, DataBrowserItemState* state);
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);

// Selection. Every change that alters the selection reports
// kDataBrowserItemSelected / kDataBrowserItemDeselected per item, then
// kDataBrowserSelectionSetChanged once.
OSStatus SetDataBrowserSelectedItems(ControlRef browser, UInt32 numItems, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation);
OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags selectionFlags);
OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* selectionFlags);
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID propertyID,
                               DataBrowserRevealOptions options);
OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left);
OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* top, UInt32* left);
OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height);
OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* height);

// Sorting.
OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property);
OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* property);
OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order);
OSStatus GetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder* order);

// Cell data, inside the item-data procedure.
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef theData);
// The text comes back retained (NULL when none was set).
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* theData);
OSStatus SetDataBrowserItemDataIcon(DataBrowserItemDataRef itemData, IconRef theData);
OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean theData);
OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean* theData);
OSStatus SetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32 theData);
OSStatus GetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32* theData);
OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* theData);
OSStatus GetDataBrowserItemDataItemID(DataBrowserItemDataRef itemData, DataBrowserItemID* theData);

#ifdef __cplusplus
}
#endif
