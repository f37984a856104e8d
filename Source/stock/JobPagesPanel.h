// The Special Pages sub-panel: one list of the job's front cover, inserts,
// exception pages and back cover, the buttons that add, edit, delete,
// reorder and undo them through the covers, inserts and exceptions dialogs,
// and their ticket keys.
//
// Files: this one (context, entry points, ticket synchronisation, set-up),
// JobPagesList.cpp (the list view's rows and texts),
// JobPagesCommands.cpp (commands, undo, deletion, button states).
//
// Process-wide state (JobPagesPanel.cpp): _specialPagesContext, the
// panel's one context (Prologue .. Terminate), through which the dialogs
// reach the panel.
//
// Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "services/PaneServices.h"
#include "stock/JobPages.h"

#define kSpecialPagesNibName CFSTR("SpecialPages")
#define kSpecialPagesWindowName CFSTR("SpecialPages")

// Ticket keys (client "com.orvel.print").
#define kSpecialPagesClient CFSTR("com.orvel.print")
#define kFrontCoverKey CFSTR("com.orvel.print.SpecialPages.FrontCover")
#define kBackCoverKey CFSTR("com.orvel.print.SpecialPages.BackCover")
#define kInsertListKey CFSTR("com.orvel.print.SpecialPages.InsertList")
#define kExceptionListKey CFSTR("com.orvel.print.SpecialPages.ExceptionList")
#define kNoOfPadsKey CFSTR("com.orvel.print.NoOfPads")
#define kJobLevelStockKey CFSTR("com.orvel.print.JobLevelStock")
#define kBookletLayoutKey CFSTR("com.orvel.print.BookletLayout")
#define kLayoutNUpKey CFSTR("com.apple.print.PrintSettings.PMLayoutNUp")

// Controls of the panel (signature 'VPDE').
enum {
  kSpecialPagesSignature = 'VPDE',
  kSpecialPagesUserPaneID = 1,
  kAddCoversButtonID = 100,
  kAddCoversLabelID = 101,
  kAddInsertsButtonID = 200,
  kAddInsertsLabelID = 201,
  kAddExceptionsButtonID = 300,
  kAddExceptionsLabelID = 301,
  kSpecialPagesListID = 1000,
  kEditButtonID = 1200,
  kDeleteButtonID = 1300,
  kDeleteAllButtonID = 1400,
  kUndoButtonID = 1500,
  kMoveUpButtonID = 1600,
  kMoveDownButtonID = 1700
};

// The list view's columns.
enum { kPageColumn = 'PAGE', kTypeColumn = 'TYPE', kAttributesColumn = 'ATTR' };

struct _SpecialPagesContext {
  CFBundleRef bundle;
  CFStringRef title;  // owned
  ControlRef userPane;   // the panel's own pane, once embedded
  ControlRef shellPane;  // the shell's pane for the panel
  Boolean opened;
  // The current special pages, owned.
  ExceptionPageList* exceptions;
  InsertList* inserts;
  Cover* frontCover;
  Cover* backCover;
  // The undo copies, owned (NULL when there are none).
  ExceptionPageList* undoExceptions;
  InsertList* undoInserts;
  Cover* undoFrontCover;
  Cover* undoBackCover;
  ControlRef listView;
  ControlRef deleteButton, deleteAllButton, editButton, undoButton, moveUpButton, moveDownButton;
  Stock* jobStock;  // owned; NULL when the ticket has none
  PMTicketRef ticket;  // the print-settings ticket of the last Sync
  ControlRef addCoversLabel, addCoversButton;
  ControlRef addInsertsLabel, addInsertsButton;
  ControlRef addExceptionsLabel, addExceptionsButton;
  EventHandlerUPP eventHandlerUPP;
};

extern _SpecialPagesContext* _specialPagesContext;

extern "C" OSStatus GetSpecialPagesPanelInterface(PDEPanelInterface** out);

// The entry points (the context is the _SpecialPagesContext*).
OSStatus SpecialPagesPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                              UInt32* maxH, UInt32* maxV);
OSStatus SpecialPagesInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef pane,
                                PMPrintSession session);
OSStatus SpecialPagesSync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus SpecialPagesGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
OSStatus SpecialPagesOpen(PMPDEContext context);
OSStatus SpecialPagesClose(PMPDEContext context);
OSStatus SpecialPagesTerminate(PMPDEContext context, OSStatus status);

// Direction 1 reads the ticket into the panel, 0 writes the panel into the
// ticket; the first failure of the write is answered.
OSStatus SpecialPagesSyncTicket(_SpecialPagesContext* context, PMTicketRef ticket, Boolean direction);
// The covers: written (stored, or removed when absent) or read (with
// booklet layout on, the back cover is a clone of the front cover).
OSStatus SyncCovers(PMTicketRef ticket, Boolean direction, Cover** front, Cover** back);
// Whether the ticket holds "com.orvel.print.BookletLayout" true.
bool SpecialPagesBookletLayoutOn(PMTicketRef ticket);

// The list view and the buttons.
void UpdateSpecialPagesSummary(ControlRef listView, Cover* front, InsertList* inserts, ExceptionPageList* exceptions,
                               Cover* back);
void UpdateSpecialPagesCommandButtons();
void UpdateSpecialPagesUI(_SpecialPagesContext* context);

// The rows in list order: the front cover, the inserts and exception
// pages merged by start page (an exception first on equal pages), the back
// cover.
CFArrayRef CopySpecialPagesRows(Cover* front, InsertList* inserts, ExceptionPageList* exceptions, Cover* back);

// The attribute text of a page (caller releases).
CFStringRef CopySpecialPageSummary(const SpecialPage* page, CFBundleRef bundle);
// "Image Shift:" and the option's name, or empty without an option (caller
// releases).
CFStringRef CreateImageShiftAttributesDescription(CFBundleRef bundle, const _IS_Options* options);
// The text of a cell (caller releases); NULL for another column.
CFStringRef CopySpecialPagesCellText(const _SpecialPagesContext* context, const SpecialPage* page,
                                     DataBrowserPropertyID column);

OSStatus SpecialPagesListItemDataCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                          DataBrowserItemDataRef itemData, Boolean setValue);
void SpecialPagesListItemNotificationCallback(ControlRef browser, DataBrowserItemID item,
                                              DataBrowserItemNotification message);

// Commands.
OSStatus SpecialPagesEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus SaveUndoState(_SpecialPagesContext* context);
OSStatus PerformUndo(_SpecialPagesContext* context);
// Ask first; delete only when the user answers Yes. Each saves the undo
// state only then; answers whether it deleted.
bool DeleteSelectedSpecialPages();
bool DeleteAllSpecialPages();
