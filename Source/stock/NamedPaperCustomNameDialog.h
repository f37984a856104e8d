// The custom-name dialog of the named-paper library ("Custom" of the nib
// "StockLibrary"): asks for the name under which a paper is requested by
// name only. Nothing in the product opens it yet.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

#define kStockLibraryCustomNameWindow CFSTR("Custom")

// Controls (signature 'VPDE').
enum {
  kCustomNameFieldID = 27020,
  kCustomNameOKButtonID = 27021,
  kCustomNameCancelButtonID = 27022,
  kCustomNameHelpButtonID = 27023,
  kCustomNameHintID = 100,
  kCustomNameExpertID = 101,
  kCustomNameNotSavedID = 102,
  kCustomNameLabelID = 103
};

// The longest name the field takes.
constexpr long kCustomNameMaxLength = 255;

struct _StockLibraryCustomNameData {
  CFBundleRef bundle;
  WindowRef window;
  short result;  // 1 OK, 2 Cancel
  ControlRef field;
  ControlRef okButton;
  EventHandlerUPP handlerUPP;
  EventHandlerRef handlerRef;
};

// *result 1 (OK) with the typed name in *name (the caller releases it), or
// 2 (Cancel, *name untouched). paramErr for a NULL argument; the status of
// making the window when that fails; otherwise 0.
OSStatus RunModalStockLibraryCustomNameDialog(CFBundleRef bundle, CFStringRef* name, short* result);
OSStatus InitializeStockLibraryCustomName(_StockLibraryCustomNameData* data);
OSStatus StockLibraryCustomEventHandler(EventHandlerCallRef next, EventRef event, void* data);
void FinalizeCustomName(_StockLibraryCustomNameData* data);
