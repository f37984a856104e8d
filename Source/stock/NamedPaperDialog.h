// The Named Paper dialog: the user picks a named paper for the job, keeps
// My Paper List (the user's library) and takes papers from the Printer
// Paper List (fetched from the printer by the worker task). The stock
// menus' "Named Paper..." item opens it through RunModalStockLibraryDialog.
//
// This file: the dialog's record, its opening and closing, the set-up of
// its window, the selection counter, the in-use marking and the lasting
// column widths and last used row. The list's columns and callbacks are in
// NamedPaperDialogList.h, the commands, printer-list events and resizing in
// NamedPaperDialogCommands.h.
//
// Which list the dialog shows is the record's showsPrinterList: the
// printer's list is whatever gPrinterStockLibraryList is at the moment (it
// may not exist yet, and the shell makes it anew when a fetch finishes), so
// currentStockLibraryList is taken from the mode each time it is used and
// may be NULL. The rows' item IDs are UUID strings the record retains
// (rowIDs), so a row never points into a list that was rebuilt.
//
// Process-wide state (main thread only), owned by NamedPaperDialog.cpp:
//   _stockLibraryContext  the record of the open dialog, or NULL; the
//                         list's callbacks find the dialog through it
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"
#include "stock/Stock.h"
#include "stock/StockLibrary.h"

#define kStockLibraryNib CFSTR("StockLibrary")
#define kStockLibraryWindow CFSTR("NamedPaper")

// Controls of the window "NamedPaper" (signature 'VPDE').
enum {
  kStockLibraryListID = 27100,
  kStockLibraryListPopupID = 27101,
  kStockLibrarySearchFieldID = 27102,
  kStockLibraryNewButtonID = 27103,
  kStockLibraryEditButtonID = 27104,
  kStockLibraryDeleteButtonID = 27105,
  kStockLibraryCounterID = 27106,
  kStockLibraryDecorationID = 27107,
  kStockLibraryPreferencesButtonID = 27108,
  kStockLibraryCloseButtonID = 27109,
  kStockLibraryUseButtonID = 27110,
  kStockLibraryCopyButtonID = 27111,
  kStockLibraryProgressID = 27123,
  kStockLibraryRefreshButtonID = 27124,
  kStockLibraryNoticeID = 27125,
  kStockLibraryHelpButtonID = 27126
};

// Commands.
enum {
  kStockLibraryNewCommand = 'SnpN',
  kStockLibraryCopyCommand = 'SnpC',
  kStockLibraryEditCommand = 'SnpE',
  kStockLibraryDeleteCommand = 'SnpD',
  kStockLibraryPreferencesCommand = 'SnpP',
  kStockLibraryMyPaperListCommand = 'Vmpl',
  kStockLibraryPrinterPaperListCommand = 'Vppl',
  kStockLibraryRefreshCommand = 'VbdR',
  kStockLibraryAddToMyPaperListCommand = 'Napl'
};

// The list's column properties.
enum {
  kStockLibraryStatusColumn = 'StAt',
  kStockLibraryNameColumn = 'NaMe',
  kStockLibrarySizeColumn = 'SiZe',
  kStockLibraryColorColumn = 'CoLr',
  kStockLibraryTypeColumn = 'TyPe',
  kStockLibraryPunchedColumn = 'HoLe',
  kStockLibraryWeightColumn = 'WeIg',
  kStockLibrarySidesCoatedColumn = 'SdCt',
  kStockLibraryCoatingTypeColumn = 'CtTy',
  kStockLibraryFinishColumn = 'UnCt',
  kStockLibraryGrainColumn = 'GrAi',
  kStockLibraryDescriptionColumn = 'DeSc',
  kStockLibraryCommentColumn = 'CoMm'
};

// The list popup's items: 1 My Paper List ('Vmpl'), 2 Printer Paper List
// ('Vppl').
extern const _SettingMap NamedPaperPaperListMap[];
enum { kStockLibraryMyPaperListItem = 1, kStockLibraryPrinterPaperListItem = 2 };

// The dialog's record, made by RunModalStockLibraryDialog.
struct _StockLibraryEventHandlerData {
  CFBundleRef bundle;
  WindowRef window;
  short result;           // 1 Use In Job, 2 Close
  Stock stock;            // handed in (when named); after Use In Job the chosen paper
  JobContext jobContext;  // passed on to the editor and the summaries
  ControlRef list;
  ControlRef newButton;   // "New..." ('SnpN') or "Add To My Paper List" ('Napl')
  ControlRef copyButton;
  ControlRef editButton;
  ControlRef deleteButton;
  ControlRef decoration;
  ControlRef closeButton;
  ControlRef useButton;
  ControlRef searchField;
  ControlRef listPopup;
  ControlRef preferencesButton;
  ControlRef counterText;
  ControlRef progressIndicator;
  ControlRef refreshButton;
  ControlRef notice;
  EventHandlerUPP handlerUPP;
  EventHandlerRef handlerRef;
  Boolean allowDuplicates;
  // Beyond the window's controls:
  Boolean showsPrinterList;   // the mode: Printer Paper List rather than My Paper List
  EventHandlerRef searchHandlerRef;
  CFMutableSetRef rowIDs;     // the UUID strings the rows stand for (retained)
};

// The entry point of the stock menus: *result 1 (Use In Job) gives *stock
// the chosen paper's stock, repaired for the job (validateAndFixStockEntry);
// 2 (Close) leaves it. paramErr for a NULL bundle, stock or result; the
// status of making the window when that fails (nothing shown); otherwise 0.
OSStatus RunModalStockLibraryDialog(CFBundleRef bundle, JobContext context, Stock* stock, short* result);

// Reads the library preferences and sets the mode and allowDuplicates from
// them, without touching controls.
void ConfigurePropertyList(_StockLibraryEventHandlerData* data);
// The window's set-up; answers the status of installing its handlers.
OSStatus InitializeStockLibrary(_StockLibraryEventHandlerData* data);

// The list the dialog's mode shows, made currentStockLibraryList (may be
// NULL: the printer's list before any fetch).
StockLibraryList* SyncCurrentStockLibraryList(_StockLibraryEventHandlerData* data);
// Whether the current list is the printer's.
Boolean ShowsPrinterList(const _StockLibraryEventHandlerData* data);

// Rows: each adds or removes the rows and keeps rowIDs with them.
void AddStockLibraryRows(_StockLibraryEventHandlerData* data, CFArrayRef uuids);
void AddAllStockLibraryRows(_StockLibraryEventHandlerData* data);
void RemoveAllStockLibraryRows(_StockLibraryEventHandlerData* data);
void RemoveStockLibraryRows(_StockLibraryEventHandlerData* data, CFArrayRef uuids);
// The UUIDs of the selected rows, in display order (caller releases).
CFArrayRef CopySelectedStockLibraryRows(const _StockLibraryEventHandlerData* data);
// The one selected row's UUID, borrowed, when exactly one row is selected
// and its entry is in the current list; else NULL.
CFStringRef SingleSelectedStockLibraryRow(const _StockLibraryEventHandlerData* data);

// Rewrites the counter: "N Selected/M Items".
void showSelectedAndItemCounts(_StockLibraryEventHandlerData* data);
// Marks the papers the job uses (status 1) in the user's list after
// clearing every mark: those equal to the job-level stock of the
// Paper/Output panel or to the stock of a cover, insert or exception page
// of the Special Pages panel.
void markStockStatus();
// Column widths of "com.orvel.print.StockLibrary.ColumnWidths".
void setColumnWidths(ControlRef list);
void storeColumnWidths(ControlRef list);
// The last used paper: reveals (and selects) the row stored under
// "com.orvel.print.StockLibrary.SelectedRow"; a value that is not a UUID
// selects nothing. storeSelectedRow stores the UUID (nothing for NULL).
void setSelectedRow(ControlRef list);
void storeSelectedRow(CFStringRef uuid);

extern _StockLibraryEventHandlerData* _stockLibraryContext;
