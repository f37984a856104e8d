// The advanced stock selection dialog: every attribute of a Stock at once
// (size, colour, type, punched, description, coating, grain, finish,
// weight, named-paper name, name-only flag and comment), in two roles from
// the nib "AdvancedStockSelection":
// - from a stock menu's "Advanced..." item (NamedPaperContext 1, window
//   "AdvancedStockSelection"), editing the stock of the menu's owner;
// - as the named-paper editor of the stock library (NamedPaperContext 0,
//   window "StockLibraryStockSelection"), where OK checks the typed name
//   against the library shown (currentStockLibraryList): a name another
//   paper has asks "Replace" or "Cancel" in a caution alert; keeping the
//   paper's own name in edit mode replaces it without asking. No library
//   list means no duplicate.
// The dialog works on a copy of the stock and copies it back only on OK.
// The popups run the stock command handler (StockMenuCommands.h) on the
// copy, which opens the attribute dialogs where needed; after each of their
// commands the popups show the copy again (a cancelled attribute dialog
// leaves the popup on what the stock holds).
//
// The name field and the comment field hold the paper's name and comment
// when the dialog closes: emptying a field empties the name or comment.
// In the named-paper editor OK follows the name ('ICso' / 'ICno'); from a
// stock menu a name is not needed and OK stays enabled.
//
// The stock icon is drawn in control 'VPDE' 22070.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/Stock.h"
#include "stock/StockMenu.h"
#include "stock/StockMenuCommands.h"

#define kAdvancedStockSelectionNib CFSTR("AdvancedStockSelection")
#define kAdvancedStockSelectionWindow CFSTR("AdvancedStockSelection")
#define kStockLibraryStockSelectionWindow CFSTR("StockLibraryStockSelection")

// Controls (signature 'VPDE').
enum {
  kAdvancedOKButtonID = 1,
  kAdvancedCancelButtonID = 2,
  kAdvancedHelpButtonID = 3,
  kAdvancedDefaultsButtonID = 4,
  kAdvancedSizePopupID = 22001,
  kAdvancedColorPopupID = 22002,
  kAdvancedTypePopupID = 22003,
  kAdvancedPunchedPopupID = 22004,
  kAdvancedDescriptionPopupID = 22007,
  kAdvancedSizeLabelID = 22008,
  kAdvancedColorLabelID = 22009,
  kAdvancedDescriptionLabelID = 22011,
  kAdvancedTypeLabelID = 22013,
  kAdvancedPunchedLabelID = 22014,
  kAdvancedWeightLabelID = 22015,
  kAdvancedSidesCoatedLabelID = 22021,
  kAdvancedSidesCoatedPopupID = 22022,
  kAdvancedCoatingTypeLabelID = 22023,
  kAdvancedCoatingTypePopupID = 22024,
  kAdvancedFinishLabelID = 22031,
  kAdvancedFinishPopupID = 22032,
  kAdvancedGrainLabelID = 22033,
  kAdvancedGrainPopupID = 22034,
  kAdvancedWeightPopupID = 22041,
  kAdvancedNameComboID = 22060,
  kAdvancedNameOnlyCheckID = 22061,
  kAdvancedCommentFieldID = 22062,
  kAdvancedNameLabelID = 22063,
  kAdvancedCommentLabelID = 22065,
  kAdvancedAttributesID = 22066,
  kAdvancedStockIconID = 22070
};

enum { kAdvancedNameOnlyCommand = 'NPrp' };

// The working record of one run (on the caller's stack).
struct _AdvancedStockSelectionContext {
  CFBundleRef bundle;
  WindowRef window;
  DialogMode dialogMode;
  JobContext jobContext;
  Stock* stock;                          // the working copy (owned)
  short result;                          // 1 OK, 2 Cancel
  NamedPaperContext namedPaperContext;   // 1 stock menu, 0 named-paper editor
  ControlRef sizePopup;
  ControlRef colorPopup;
  ControlRef typePopup;
  ControlRef punchedPopup;
  ControlRef weightPopup;
  ControlRef descriptionPopup;
  ControlRef sizeLabel;
  ControlRef colorLabel;
  ControlRef descriptionLabel;
  ControlRef punchedLabel;
  ControlRef iconControl;
  ControlRef sidesCoatedLabel;
  ControlRef sidesCoatedPopup;
  ControlRef coatingTypeLabel;
  ControlRef coatingTypePopup;
  ControlRef grainLabel;
  ControlRef grainPopup;
  ControlRef finishLabel;
  ControlRef finishPopup;
  ControlRef nameCombo;
  ControlRef nameOnlyCheck;
  ControlRef commentField;
  ControlRef defaultButton;
  ControlRef nameLabel;
  ControlRef commentLabel;
  ControlRef attributes;                 // 22066
  Boolean allowDuplicates;               // in
  Boolean replaceExisting;               // out
  CFStringRef openingName;               // the stock's name when opened in edit mode (retained), or NULL
  EventHandlerUPP windowHandler;         // AdvancedPaperSelectionEventHandler
  EventHandlerUPP stockMenuHandler;      // StockMenuCommandEventHandler
  EventHandlerUPP stockIconHandler;      // StockIconEventHandler
  EventHandlerUPP resyncHandler;         // shows the stock again after a popup's command
  _StockMenuCommandEventHandlerData* stockMenuData;  // for the popups' commands (owned)
};

// The stock-menu role: *result 1 (OK) assigns what the user confirmed to
// *stock, 2 (Cancel) leaves it. Answers the status of making the nib
// reference or the window (result untouched), paramErr for a NULL stock
// or result, 0 when the dialog ran.
OSStatus RunModalAdvancedStockSelection(CFBundleRef bundle, DialogMode mode, JobContext context,
                                        NamedPaperContext namedPaperContext, Stock* stock, short* result);

// The named-paper editor role: as RunModalAdvancedStockSelection; on OK
// *replaceExisting says whether the paper replaces one of the same name
// (the user confirmed replacing it, or kept the edited paper's own name).
OSStatus RunModalNamedPaperStockSelection(CFBundleRef bundle, DialogMode mode, JobContext context,
                                          NamedPaperContext namedPaperContext, Stock* stock, Boolean allowDuplicates,
                                          short* result, Boolean* replaceExisting);

OSStatus InitializeAdvancedStockSelection(_AdvancedStockSelectionContext* context);
// The popups, the name-only check box and the comment show the working
// stock; the icon is redrawn.
void SyncToUI(_AdvancedStockSelectionContext* context);
void FinalizeAdvancedStockSelection(_AdvancedStockSelectionContext* context);
OSStatus AdvancedPaperSelectionEventHandler(EventHandlerCallRef next, EventRef event, void* context);
