// The custom paper weight dialog: a weight in grams per square metre,
// edited with a spin control from 60 to 200. The stock command handler
// (StockMenuCommands.h) opens it for the weight menu's "Custom..." item.
//
// OK takes the arrows' value, which their range bounds (a typed 500 gives
// 200). An unset weight opens at 75.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

#define kCustomStockWeightNib CFSTR("CustomStockWeight")
#define kCustomStockWeightWindow CFSTR("Custom")

// Controls (signature 'VPDE').
enum {
  kCustomWeightOKButtonID = 1,
  kCustomWeightCancelButtonID = 2,
  kCustomWeightHelpButtonID = 3,
  kCustomWeightLabelID = 1000,
  kCustomWeightFieldID = 1001,
  kCustomWeightArrowsID = 1002,
  kCustomWeightUnitID = 1003
};

enum { kCustomWeightMinimum = 60, kCustomWeightMaximum = 200, kCustomWeightDefault = 75 };

// The working record of one run (on the caller's stack).
struct _CustomStockWeightDialogContext {
  CFBundleRef bundle;
  WindowRef window;
  short result;                      // 1 OK, 2 Cancel
  EventHandlerUPP windowHandler;
  ControlRef label;                  // 1000
  ControlRef field;                  // 1001
  ControlRef arrows;                 // 1002
  ControlRef unitLabel;              // 1003
  ControlRef okButton;               // 1
  ControlRef cancelButton;           // 2
  EventHandlerUPP textInputHandler;  // the field's text-input handler
  ControlActionUPP arrowsAction;     // the arrows' action procedure
  SInt32 weight;                     // grams per square metre
  SInt32 defaultWeight;              // 75
};

// Runs the dialog on *weight (unset opens at 75). On OK (*result 1) the
// weight is replaced; on Cancel (*result 2) it stays. paramErr (-50) for a
// NULL pointer; else the status of making the nib reference or the window
// (result untouched), 0 when the dialog ran.
OSStatus RunModalCustomStockWeightDialog(CFBundleRef bundle, short* result, SInt32* weight);

OSStatus InitializeCustomStockWeightDialog(_CustomStockWeightDialogContext* context);
OSStatus CustomStockWeightDialogEventHandler(EventHandlerCallRef next, EventRef event, void* context);
