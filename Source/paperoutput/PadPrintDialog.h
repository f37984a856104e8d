// The pad printing dialog: pads on or off, the number of pads and the
// pages per pad (each may be left to the printer), and the pads' back
// cover (printer default, none, or a blank sheet of a chosen stock, picked
// with the reduced stock menu of PadPrintMenu.h). The Paper/Output panel
// fills a _PadPrintCreationParam from its context and takes the values
// over when padsEnabled is 1 afterwards.
//
// OK checks the two counts (1 to 500 pads, 1 to 65500 pages per pad; a
// text of any length is read without wrapping), says how many pages the
// pads take, and closes; a refused value keeps the dialog open after its
// alert. Cancel changes nothing: the record, its text and the back-cover
// stock are as they were handed in.
//
// Process-wide state (PadPrintDialog.cpp):
//   padPrintCtrl   the two spin pairs (arrows and fields) of the running
//                  dialog, refilled by every run; main thread only.
#pragma once

#include "paperoutput/PaperOutputDialogs.h"
#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/StockMenu.h"

// Control IDs (signature 'PADS' but for OK and Cancel).
enum {
  kPadSignature = 'PADS',
  kPadLogoID = 1000,
  kPadCountFieldID = 1001,
  kPadCountArrowsID = 1002,
  kPadPagesFieldID = 1003,
  kPadPagesArrowsID = 1004,
  kPadBackCoverPopupID = 1005,
  kPadStockButtonID = 1006,
  kPadSummaryID = 1007,
  kPadPadsPopupID = 1008,
  kPadCountDefaultID = 1009,
  kPadPagesDefaultID = 1010,
  kPadPadsLabelID = 1020,
  kPadCountLabelID = 1021,
  kPadPagesLabelID = 1022,
  kPadBackCoverLabelID = 1023,
  kPadOKSignature = 'OKKK',
  kPadOKID = 1,
  kPadCancelSignature = 'CANC',
  kPadCancelID = 2,
};

// The dialog's commands.
enum {
  kPadHelpCommand = 'HELP',
  kPadPrinterDefaultCoverCommand = 'PDCM',
  kPadNoBackCoverCommand = 'NBCV',
  kPadBlankBackCoverCommand = 'BBCV',
  kPadDisableCommand = 'DISA',
  kPadEnableCommand = 'ENAB',
  kPadOKCommand = 'ok  ',
  kPadCancelCommand = 'not!',
};

// The bounds of the two counts.
enum { kMaximumNumberOfPads = 500, kMaximumPagesPerPad = 65500 };

// ToggleAllPadUIControls modes.
enum { kPadControlsOn = 2, kPadControlsOff = 3 };

struct _PadPrintControl {
  ControlRef control;
  ControlID id;
};
// Rows: number-of-pads arrows, pages-per-pad arrows, number-of-pads field,
// pages-per-pad field.
extern _PadPrintControl padPrintCtrl[4];

// The dialog's working record: the caller's record and what the run adds.
struct _PadPrintDialogContext {
  _PadPrintCreationParam* params;
  WindowRef window;
  ControlRef stockMenuButton;
  _StockMenuCommandEventHandlerData stockMenuData;  // bundle, the back-cover stock, 1, 4, the summary view
  Boolean stockMenuInitialized;
  EventHandlerUPP windowHandler, countDefaultHandler, pagesDefaultHandler, arrowsHandler, logoHandler;
  ControlActionUPP arrowsAction;
  Boolean confirmed;  // OK accepted the values
};

// Runs the dialog on the record (nib "PadPrint", window "PadPrint"):
// answers the error of making the window or setting it up, else 0; the
// result is in the record. paramErr for a NULL record.
OSStatus RunModalPadPrintDialog(_PadPrintCreationParam* params);

// The steps of a run.
OSStatus InitializePadPrintDialog(_PadPrintDialogContext* context);
void SetValuesToUI(_PadPrintDialogContext* context);
// Reads and checks the controls into the record; false (after the alert)
// when a count is refused.
Boolean ReadUIValues(_PadPrintDialogContext* context);
void ToggleAllPadUIControls(_PadPrintDialogContext* context, SInt32 mode);

// A count typed into a field: its decimal digits read without wrapping
// (any value above 2^31-1 reads as 2^31-1); -1 for a text with anything
// but the digits 0 to 9, 0 for an empty text.
SInt32 ParsePadCount(CFStringRef text);

// The handlers: the window's commands, the two check boxes, the arrows
// after a change, and the logo's drawing.
OSStatus PadPrintWindowEventHandlerUPP(EventHandlerCallRef callRef, EventRef event, void* userData);
OSStatus checkNoPadCheckBoxHitTestHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
OSStatus checkPagesPadCheckBoxHitTestHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
void LittleArrowsControlAction(ControlRef arrows, ControlPartCode part);
OSStatus Handle_PostLittleArrowsClick(EventHandlerCallRef callRef, EventRef event, void* userData);
OSStatus HIImageViewHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
