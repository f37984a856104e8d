// The five small dialogs that edit one attribute of a Stock when a menu
// choice needs more input: a custom colour name, a custom type name, an
// ordered stock (its paper type and the number of sheets in the sequence),
// a pre-cut tab stock (the number of tabs) and a free description. The
// stock command handler (StockMenuCommands.h) opens them.
//
// Each runs app-modally from its own nib and window of the same name and
// answers the status of making them (0 when the dialog ran; then *result is
// 1 for OK, 2 for Cancel). The stock changes only on OK. The DialogMode and
// JobContext are not consulted, except that the description dialog shows
// the stock's description only in mode 1 (edit).
//
//   dialog                  text / value controls ('VPDE')     edits
//   custom colour           field 20150 (30 chars), icon 20151  customColor
//   custom type             field 20000 (30 chars), icon 20151  customType
//   ordered stock           combo box 20051 (30 chars, history  customType,
//                           "orderStockCustomType"), spin 20050  modulus
//                           with arrows 20052 (1..254, unset: 5),
//                           picture 20053, labels 20054, 20055
//   pre-cut tab             spin 20100 with arrows 20101         modulus
//                           (1..254, unset: 3), picture 20102
//   description             field 20200 (255 chars)             description
// Every dialog has OK ('VPDE' 1) and Cancel ('VPDE' 2); all but the pre-cut
// tab dialog a help button ('VPDE' 3, 'Vhlp'). In the colour, type and
// ordered-stock dialogs OK follows the text: disabled while it is empty
// (the colour and type dialogs open with OK disabled even when the field is
// preset, until the first edit). The number fields take the arrows' value,
// which their range bounds.
//
// The description dialog reports a text it cannot read as a failure: it
// answers the read's status with *result 2 and the description unchanged.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/Stock.h"
#include "stock/StockMenu.h"

#define kCustomStockColorSetupNib CFSTR("CustomStockColorSetup")
#define kCustomStockColorSetupWindow CFSTR("CustomStockColorSetup")
#define kCustomStockTypeSetupNib CFSTR("CustomStockTypeSetup")
#define kCustomStockTypeSetupWindow CFSTR("CustomStockTypeSetup")
#define kOrderedStockSetupNib CFSTR("OrderedStockSetup")
#define kOrderedStockSetupWindow CFSTR("OrderedStockSetup")
#define kPreCutTabStockSetupNib CFSTR("PreCutTabStockSetup")
#define kPreCutTabStockSetupWindow CFSTR("PreCutTabStockSetup")
#define kStockDescriptionSetupNib CFSTR("StockDescriptionSetup")
#define kStockDescriptionSetupWindow CFSTR("StockDescriptionSetup")

// Control IDs (signature 'VPDE').
enum {
  kStockDialogOKButtonID = 1,
  kStockDialogCancelButtonID = 2,
  kStockDialogHelpButtonID = 3,
  kCustomColorFieldID = 20150,
  kCustomTypeFieldID = 20000,
  kCustomNameIconID = 20151,
  kOrderedModulusFieldID = 20050,
  kOrderedTypeComboID = 20051,
  kOrderedModulusArrowsID = 20052,
  kOrderedPictureID = 20053,
  kOrderedTypeLabelID = 20054,
  kOrderedModulusLabelID = 20055,
  kPreCutTabFieldID = 20100,
  kPreCutTabArrowsID = 20101,
  kPreCutTabPictureID = 20102,
  kDescriptionFieldID = 20200
};

// The limits of the fields.
enum {
  kCustomNameMaxLength = 30,
  kDescriptionMaxLength = 255,
  kStockModulusMinimum = 1,
  kStockModulusMaximum = 254,
  kOrderedStockDefaultModulus = 5,
  kPreCutTabDefaultModulus = 3
};

// The working record of one run of a stock attribute dialog.
struct _StockAttributeDialogContext {
  WindowRef window;
  CFBundleRef bundle;
  Stock* stock;                   // the caller's stock, changed on OK
  short result;                   // 1 OK, 2 Cancel
  ControlRef field;               // the text field, combo box or spin field
  ControlRef arrows;              // the spin arrows, or NULL
  ControlRef okButton;
  EventHandlerUPP windowHandler;  // the window's handler
  EventHandlerUPP textHandler;    // the spin field's text-input handler, or NULL
  ControlActionUPP arrowsAction;  // the arrows' action procedure, or NULL
  OSStatus failure;               // what went wrong on OK (the description's read)
};

OSStatus RunModalCustomStockColorSetup(CFBundleRef bundle, DialogMode mode, JobContext context, Stock* stock,
                                       short* result);
OSStatus RunModalCustomStockTypeSetup(CFBundleRef bundle, DialogMode mode, JobContext context, Stock* stock,
                                      short* result);
OSStatus RunModalOrderedStockSetup(CFBundleRef bundle, DialogMode mode, JobContext context, Stock* stock,
                                   short* result);
OSStatus RunModalPreCutTabStockSetup(CFBundleRef bundle, DialogMode mode, JobContext context, Stock* stock,
                                     short* result);
OSStatus RunModalStockDescriptionSetup(CFBundleRef bundle, DialogMode mode, JobContext context, Stock* stock,
                                       short* result);

// The set-up functions: the controls from the stock, the handlers
// installed. Each answers the status of the last installation.
OSStatus InitializeCustomStockColorSetup(_StockAttributeDialogContext* context);
OSStatus InitializeCustomStockTypeSetup(_StockAttributeDialogContext* context);
OSStatus InitializeOrderedStockSetup(_StockAttributeDialogContext* context);
OSStatus InitializePreCutTabStockSetup(_StockAttributeDialogContext* context);
OSStatus InitializeStockDescriptionSetup(_StockAttributeDialogContext* context, DialogMode mode);

// The windows' handlers (user data = the context).
OSStatus CustomStockColorSetupEventHandler(EventHandlerCallRef next, EventRef event, void* context);
OSStatus CustomStockTypeSetupEventHandler(EventHandlerCallRef next, EventRef event, void* context);
OSStatus OrderedStockSetupEventHandler(EventHandlerCallRef next, EventRef event, void* context);
OSStatus PreCutTabStockSetupEventHandler(EventHandlerCallRef next, EventRef event, void* context);
OSStatus StockDescriptionSetupEventHandler(EventHandlerCallRef next, EventRef event, void* context);
