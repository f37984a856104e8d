// The Named Paper dialog's preferences: which optional columns the list
// shows, which list the dialog opens on, whether My Paper List may hold two
// papers of one name, and the two show-unsupported options. They are the
// 15 CFBooleans of "com.orvel.print.StockLibrary.Preferences" in the
// library file (StockLibrary.h); OK writes all 15, Cancel writes nothing.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/StockLibrary.h"

#define kStockLibraryPrefsWindow CFSTR("Preferences")

// Controls of the window "Preferences" of the nib "StockLibrary"
// (signature 'VPDE').
enum {
  kStockLibraryPrefsColumnsLabelID = 27101,
  kStockLibraryPrefsFirstColumnCheckID = 27104,  // 27104 to 27114: Preferences 0 to 10
  kStockLibraryPrefsLastColumnCheckID = 27114,
  kStockLibraryPrefsHelpButtonID = 27115,
  kStockLibraryPrefsCancelButtonID = 27116,
  kStockLibraryPrefsOKButtonID = 27117,
  kStockLibraryPrefsDefaultListLabelID = 27118,
  kStockLibraryPrefsMyPaperListRadioID = 27119,
  kStockLibraryPrefsPrinterPaperListRadioID = 27120,
  kStockLibraryPrefsPaperNamesLabelID = 27121,
  kStockLibraryPrefsAllowDuplicatesRadioID = 27122,
  kStockLibraryPrefsForceUniqueRadioID = 27123,
  kStockLibraryPrefsOptionsLabelID = 27124,
  kStockLibraryPrefsUnsupportedValuesCheckID = 27125,
  kStockLibraryPrefsUnsupportedAttributesCheckID = 27126
};

enum {
  kStockLibraryPrefsMyPaperListCommand = 'Vmpl',
  kStockLibraryPrefsPrinterPaperListCommand = 'Vppl',
  kStockLibraryPrefsAllowDuplicatesCommand = 'Vadn',
  kStockLibraryPrefsForceUniqueCommand = 'Vfun'
};

constexpr int kStockLibraryPrefsColumnCount = 11;

// The dialog's record (on the caller's stack).
struct _StockLibraryPrefsEventHandlerData {
  CFBundleRef bundle;
  WindowRef window;
  short result;  // 1 OK, 2 Cancel
  ControlRef columnChecks[kStockLibraryPrefsColumnCount];
  ControlRef myPaperListRadio;
  ControlRef printerPaperListRadio;
  ControlRef allowDuplicatesRadio;
  ControlRef forceUniqueRadio;
  ControlRef unsupportedValuesCheck;
  ControlRef unsupportedAttributesCheck;
  EventHandlerUPP handlerUPP;
  EventHandlerRef handlerRef;
};

// *result 1 (OK; the array is written before it returns) or 2 (Cancel).
// paramErr for a NULL argument; the status of making the window when that
// fails (nothing shown); otherwise 0.
OSStatus RunModalStockLibraryPrefsNameDialog(CFBundleRef bundle, short* result);
OSStatus InitializeStockLibraryPrefs(_StockLibraryPrefsEventHandlerData* data);
OSStatus StockLibraryPrefsEventHandler(EventHandlerCallRef next, EventRef event, void* data);
void FinalizeStockLibraryPrefs(_StockLibraryPrefsEventHandlerData* data);
