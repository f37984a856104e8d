// The Advanced sub-panel (the sixth and last of the pane): its context, its
// setting maps and ticket keys, its entry points and its ticket
// synchronisation. It holds the booklet image order, rotating the image by
// 180 degrees, a forced new paper size for the job's stock (with a custom
// size), whether the job ticket goes with the job, a range of pages to
// print, the job-ticket import and export buttons and the About button.
//
// Files: this one (context, maps, entry points, Sync), AdvancedPanel.h (the
// controls, setControls and the panel's handler).
//
// Decisions of ours:
// - The forced size never touches the job's own paper size: it is written
//   through the job stock's size owner (WriteForcedJobStockSize,
//   paperoutput/PaperOutputContext.h), which keeps the own size aside while
//   the forced size is on and gives it back when it is turned off ("Off"
//   leaves the job stock's size alone). While booklet layout is on with a
//   sheet size of its own, the job stock carries the booklet's sheet; the
//   forced size stays chosen and takes over when booklet layout ends.
// - The forced size is read back from that owner's record, not from the job
//   stock's "Size" (which is the job's own size when nothing is forced).
// - "Off" sets a leftover "BookletForceNewSize" true back to false, and
//   only while booklet layout is off, so that the booklet's own sheet size
//   is not cleared; a ticket without the key already says false.
// - A cancelled custom size changes nothing: the popup and the context go
//   back to the size chosen before.
// - The From and To numbers read from the ticket are kept in the context
//   and shown when the panel is built, so that a panel opened after the
//   read does not write its empty fields over them.
//
// No process-wide state: each pane has its own context.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "services/PaneServices.h"
#include "services/SettingMap.h"

// Ticket keys (client "com.orvel.printingmanager", CFIndex numbers).
#define kAdvancedClient CFSTR("com.orvel.printingmanager")
#define kAdvancedBookletLayoutOrderKey CFSTR("com.orvel.print.AdvancedBookletLayoutOrderStr")
#define kAdvancedRotateImage180Key CFSTR("com.orvel.print.AdvancedRotateImage180")
#define kEmitJOTICKey CFSTR("com.orvel.print.EmitJOTIC")
#define kPagesToPrintSelectedKey CFSTR("com.orvel.print.PagesToPrintSelected")
#define kPagesToPrintFromKey CFSTR("com.orvel.print.PagesToPrintFrom")
#define kPagesToPrintToKey CFSTR("com.orvel.print.PagesToPrintTo")

#define kAdvancedNibName CFSTR("AdvancedPanel")
#define kAdvancedWindowName CFSTR("Advanced")

// Control IDs of the panel (signature 'VPDE'); the rows are the nib
// window's containers, stacked in the pane in the order of kAdvancedRows.
enum {
  kAdvancedSignature = 'VPDE',
  kAdvancedRowBookletOrder = 1,
  kAdvancedRowRotate = 2,
  kAdvancedRowSendJobTicket = 10,
  kAdvancedRowJobTicket = 11,
  kAdvancedRowPages = 12,
  kAdvancedRowAbout = 13,
  kAdvancedRowForceSize = 14,
  kBookletOrderLabelID = 601,
  kBookletOrderPopupID = 602,
  kRotateLabelID = 603,
  kRotatePopupID = 604,
  kSendJobTicketCheckboxID = 640,
  kJobTicketLabelID = 650,
  kImportButtonID = 651,
  kExportButtonID = 652,
  kPagesCheckboxID = 660,
  kPagesFromLabelID = 661,
  kPagesToLabelID = 662,
  kPagesFromFieldID = 663,
  kPagesToFieldID = 664,
  kPagesHintID = 665,
  kPagesNoteID = 666,
  kAboutButtonID = 670,
  kForceSizeLabelID = 680,
  kForceSizePopupID = 681,
  // The forced size popup's command.
  kForceSizeCommand = 'VfpS',
  // The digits a page number may have (9999999 at most).
  kPageNumberDigits = 7,
  kLargestPageNumber = 9999999,
  // The About button's distance from the pane's left and bottom edges.
  kAboutButtonInset = 8
};

// Defaults of absent keys.
enum {
  kBookletOrderRightToLeft = 1,
  kBookletOrderLeftToRight = 2,
  kRotatePrinterDefault = 0,
  kRotateOff = 1,
  kRotateOn = 2,
  kForceSizeOff = 0
};

// Rows: key, value, command, installed feature, required state. The value
// of the booklet order is its position; the rotation's is position - 1.
extern const _SettingMap BookletLayoutOrderMap[];
extern const _SettingMap RotateImageMap[];

// One per pane; made zero-filled by Prologue and freed by Terminate.
struct _AdvancedContext {
  Boolean opened;  // set by the first Open
  CFBundleRef bundle;
  CFStringRef title;  // localized "Advanced", owned
  ControlRef pane;    // the shell's pane for the panel
  ControlRef bookletOrderLabel, bookletOrderPopup;  // 601, 602
  ControlRef rotateLabel, rotatePopup;              // 603, 604
  ControlRef sendJobTicketCheckbox;                 // 640
  ControlRef forceSizePopup, forceSizeLabel;        // 681, 680
  ControlRef pagesCheckbox, fromLabel, toLabel, fromField, toField, pagesHint, pagesNote;  // 660 to 666
  SInt32 bookletOrder;   // 1 right to left, 2 left to right
  SInt32 rotate;         // 0 printer default, 1 off, 2 on
  SInt32 emitJotic;      // 1 send the job ticket, 0 do not
  SInt32 pagesSelected;  // 1 print only the range From..To
  SInt32 forceSize;      // a paper-size code of StockSizeMap; 0 off; 75 custom
  SInt32 forceWidth, forceLength;  // hundredths of a millimetre, for 75
  ControlRef jobTicketLabel, importButton, exportButton;  // 650, 651, 652
  ControlRef aboutButton;                                 // 670
  // The From and To numbers last read from the ticket (0: none), shown when
  // the fields are built.
  SInt32 pagesFrom, pagesTo;
  EventHandlerUPP handlerUPP;
  EventHandlerRef handlerRef;  // on the pane, removed by Terminate
};

extern "C" OSStatus GetAdvancedPanelInterface(PDEPanelInterface** out);

// The entry points (the context is the _AdvancedContext*).
OSStatus AdvancedPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title, UInt32* maxH,
                          UInt32* maxV);
OSStatus AdvancedInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef pane,
                            PMPrintSession session);
OSStatus AdvancedSync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus AdvancedGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
OSStatus AdvancedOpen(PMPDEContext context);
OSStatus AdvancedClose(PMPDEContext context);
OSStatus AdvancedTerminate(PMPDEContext context, OSStatus status);

// Direction 0 writes the panel into the ticket, 1 reads it back and shows
// it; other directions do nothing. -30879 for a NULL context or ticket.
// Direction 0 answers the job stock size's status (a ticket without a job
// stock, with a forced size or booklet layout on, answers that lookup's
// error after the panel's own keys are written).
OSStatus AdvancedSyncTicket(_AdvancedContext* context, PMTicketRef ticket, Boolean direction);
