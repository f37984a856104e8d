// The Named Paper dialog's list: its columns (the status and name columns of
// the window, and the eleven optional columns the library preferences show
// or hide), the cell texts, the sort order of each column, help tags, the
// selection and double-click notifications and the search filter.
//
// Cells and sorting read the entries of currentStockLibraryList; a row
// whose entry is not there (or no current list at all) shows nothing.
//
// Main thread only; no process-wide state (the callbacks reach the dialog
// through _stockLibraryContext).
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/NamedPaperDialog.h"

// One optional column: its property, the key of its title, the index of
// the Preferences array that shows it and the position it is added at.
struct NamedPaperColumn {
  DataBrowserPropertyID property;
  CFStringRef titleKey;
  CFIndex preferenceIndex;
  DataBrowserTableViewColumnIndex position;
};
// The optional columns, in the order of the Preferences array (ends with a
// row of property 0).
extern const NamedPaperColumn NamedPaperOptionalColumns[];
// The width a column the dialog adds starts with.
constexpr UInt16 kNamedPaperColumnWidth = 150;

// The list's callbacks, its sort order (by name, increasing) and the
// preference reading of the set-up.
void ConfigureStockLibraryListAndInstallCallbacks(_StockLibraryEventHandlerData* data);
// Shows and hides the optional columns after the preferences and titles
// every column.
void BuildDataBrowserControl(_StockLibraryEventHandlerData* data);
// The localized title of every column the table knows; the status column
// keeps its own.
void SetDataBrowserColumnTitle(ControlRef list, CFBundleRef bundle);

OSStatus StockLibraryListItemDataCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                          DataBrowserItemDataRef itemData, Boolean setValue);
Boolean StockLibraryListItemCompareCallback(ControlRef browser, DataBrowserItemID itemOne, DataBrowserItemID itemTwo,
                                            DataBrowserPropertyID sortProperty);
void StockLibraryListGetHelpContentCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                            HMContentRequest request, HMContentProvidedType* provided,
                                            HMHelpContentPtr content);
void StockLibraryListItemNotificationCallback(ControlRef browser, DataBrowserItemID item,
                                              DataBrowserItemNotification message);

// Refills the list after the search field's text.
void UpdateStockLibraryBrowser(_StockLibraryEventHandlerData* data);

// The text a cell of the column shows for stock (caller releases): the
// name, the comment and the description as they are, the attributes as
// their localized texts ("Printer Default" when unset, nothing for a paper
// requested by name only); NULL for a column without text (the status
// column) or an attribute of a name-only paper.
CFStringRef CopyNamedPaperCellText(CFBundleRef bundle, const Stock& stock, DataBrowserPropertyID property);
