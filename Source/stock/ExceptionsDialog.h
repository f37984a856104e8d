// The production exceptions dialog (nib "SpecialPages", window "Production
// Exceptions"): page ranges with their own stock and two-sided setting (tab
// 1) and image shift (tab 2). On OK the panel's undo state is saved and the
// new ranges go into the panel's exception list (replacing the edited one
// in DialogMode 1); a list that cannot be taken changes nothing.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/print.h"
#include "platform/ui.h"
#include "stock/JobPageStockMenu.h"
#include "stock/JobPages.h"

#define kExceptionsNib CFSTR("SpecialPages")
#define kExceptionsWindow CFSTR("Production Exceptions")

enum {
  kExceptionsTabsID = 5000,
  kExceptionsPaperPaneID = 5001,
  kExceptionsImagePaneID = 5002,
  kExceptionsIconID = 5050,
  kExceptionPagesFieldID = 5100,
  kExceptionPagesLabelID = 5101,
  kExceptionPagesInstructionsID = 5102,
  kExceptionStockSummaryID = 5110,
  kExceptionStockButtonID = 5111,
  kExceptionStockIconID = 5112,
  kExceptionStockLabelID = 5113,
  kExceptionJobSummaryID = 5120,
  kExceptionJobStockIconID = 5121,
  kExceptionJobLabelID = 5122,
  kExceptionPlexPopupID = 5130,
  kExceptionPlexPictureID = 5131,
  kExceptionPlexLabelID = 5132,
  kExceptionShiftSummaryID = 5150,
  kExceptionShiftPictureID = 5151,
  kExceptionShiftLabelID = 5152,
  kExceptionShiftButtonID = 5153,
  kExceptionPageColorLabelID = 5160,
  kExceptionPageColorPopupID = 5183,
  kExceptionLightenDarkenLabelID = 5184,
  kExceptionLightenDarkenSliderID = 5185,
  kExceptionPageColorPictureID = 5190,
  kExceptionsOKButtonID = 5010,
  kExceptionsCancelButtonID = 5020,
  kExceptionsDefaultsButtonID = 5030,
  kExceptionsHelpButtonID = 5040
};

// How far the image-shift controls move up from where the nib places them.
enum { kExceptionShiftControlsRise = 230 };

struct _ExceptionsDialogContext {
  CFBundleRef bundle;
  WindowRef window;
  SInt16 dialogMode;
  ExceptionPage* working;  // a new page, or a copy of the edited one (owned)
  Stock* jobStock;
  ExceptionPageList* list;
  ExceptionPage* edited;
  PMTicketRef ticket;
  ControlRef tabs, panes[2], icon;
  ControlRef pagesField, pagesLabel, pagesInstructions;
  ControlRef stockSummary, stockButton, stockIcon, stockLabel;
  ControlRef jobSummary, jobStockIcon, jobLabel;
  ControlRef plexPopup, plexPicture, plexLabel;
  ControlRef shiftSummary, shiftPicture, shiftLabel, shiftButton;
  ControlRef okButton, cancelButton, defaultsButton;
  SInt16 result;  // 1 OK, 2 Cancel
  EventHandlerUPP windowHandler, drawHandler;
  SpecialPageStockMenu stockMenu, jobStockMenu;
};

// -50 for a NULL bundle, list or result and for DialogMode 1 without a
// page; otherwise the status of opening the nib and window, or of the modal
// loop (*result then 1 or 2).
OSStatus RunModalExceptionsDialog(CFBundleRef bundle, SInt16 dialogMode, Stock* jobStock, PMTicketRef ticket,
                                  ExceptionPageList* list, ExceptionPage* edited, short* result);

// The new exception pages of a page list, copies of the working page (an
// array of ExceptionPage pointers, no callbacks; release with
// ReleaseSpecialPages); on failure the parser's code or 1003 for a range
// starting before page 1, and nothing is made.
OSStatus CreateExceptionPagesFromText(const ExceptionPage& working, CFStringRef text, CFMutableArrayRef* out);

void InitializeExceptions(_ExceptionsDialogContext* context);
void FinalizeExceptions(_ExceptionsDialogContext* context);
void DefaultExceptions(_ExceptionsDialogContext* context);
void SetupPageColor(_ExceptionsDialogContext* context);
OSStatus ExceptionsEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus ExceptionsDrawEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
