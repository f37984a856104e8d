// The inserts dialog (nib "SpecialPages", window "Inserts"): a number of
// sheets of a chosen stock inserted after the given pages or before page 1.
// On OK the panel's undo state is saved and the new inserts go into the
// panel's insert list (replacing the edited one in DialogMode 1).
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/ui.h"
#include "stock/JobPageStockMenu.h"
#include "stock/JobPages.h"

#define kInsertsNib CFSTR("SpecialPages")
#define kInsertsWindow CFSTR("Inserts")

enum {
  kInsertOptionPopupID = 4100,
  kInsertOptionPictureID = 4101,
  kInsertOptionLabelID = 4102,
  kInsertQuantityFieldID = 4110,
  kInsertQuantityArrowsID = 4111,
  kInsertQuantityLabelID = 4112,
  kInsertPagesFieldID = 4120,
  kInsertPagesLabelID = 4121,
  kInsertPagesInstructionsID = 4122,
  kInsertStockSummaryID = 4130,
  kInsertStockButtonID = 4135,
  kInsertStockIconID = 4136,
  kInsertStockLabelID = 4137,
  kInsertJobSummaryID = 4140,
  kInsertJobStockIconID = 4141,
  kInsertJobLabelID = 4142,
  kInsertsOKButtonID = 4010,
  kInsertsCancelButtonID = 4020,
  kInsertsDefaultsButtonID = 4030,
  kInsertsHelpButtonID = 4040
};

// The largest number of sheets of one insert.
enum { kInsertQuantityLimit = 9999999 };

struct _InsertsDialogContext {
  CFBundleRef bundle;
  WindowRef window;
  SInt16 dialogMode;
  Insert* working;  // a new insert, or a copy of the edited one (owned)
  Stock* jobStock;
  InsertList* list;
  Insert* edited;
  ControlRef optionPopup, optionPicture, optionLabel;
  ControlRef quantityField, quantityArrows, quantityLabel;
  ControlRef pagesField, pagesLabel, pagesInstructions;
  ControlRef stockSummary, stockButton, stockIcon, stockLabel;
  ControlRef jobSummary, jobStockIcon, jobLabel;
  ControlRef okButton, cancelButton, defaultsButton;
  SInt16 result;  // 1 OK, 2 Cancel
  EventHandlerUPP windowHandler, drawHandler;
  SpecialPageStockMenu stockMenu, jobStockMenu;
};

// -50 for a NULL bundle, list or result and for DialogMode 1 without an
// insert; otherwise the status of opening the nib and window, or of the
// modal loop (*result then 1 or 2).
OSStatus RunModalInsertsDialog(CFBundleRef bundle, SInt16 dialogMode, Stock* jobStock, InsertList* list,
                               Insert* edited, short* result);

void InitializeInserts(_InsertsDialogContext* context);
void FinalizeInserts(_InsertsDialogContext* context);
void DefaultInserts(_InsertsDialogContext* context);
OSStatus InsertsEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus InsertsDrawEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
