// The stock command handler: what choosing an item of a stock menu (or of a
// popup of the advanced stock selection) does to the Stock of a
// _StockMenuCommandEventHandlerData, and the dialogs it opens for the items
// that need more input than a menu choice.
//
// Commands and what they do (value = the chosen item's reference constant):
//   'Slib'  the Named Paper dialog on a copy (the current stock when it is
//           a named paper, else a default stock); OK assigns the copy.
//   'Ssiz'  75: the custom size dialog; OK sets size 75 with its width and
//           length. Other values: the size. Both reset source and clear
//           the name.
//   'Sclr'  10: the custom colour dialog; other values clear customColor.
//           Then the colour, source reset, name cleared.
//   'Styp'  4, 52: the pre-cut tab dialog; 6, 54: the ordered stock dialog;
//           7: the custom type dialog. Then the type, source reset, name
//           cleared.
//   'Sgsm'  1 ("Custom..."): the custom weight dialog. Then the weight.
//   'Sadv'  the advanced stock selection; what the user confirmed there,
//           the named-paper name and its name-only flag included, is kept.
//   'Sdsc'  item 2: the description dialog, name cleared; any other item
//           clears the description.
//   'Spun', 'Scoa', 'Scty', 'Sfin', 'Sgrn'  the attribute; name cleared.
//   'Sdef'  DefaultStock for the record's JobContext.
//   'Ssrc'  the source.
// Clearing the name: customName empty, customNameOnly false. Cancel in any
// dialog changes nothing; a cancelled size, colour, type, weight or
// description dialog makes the handler answer noErr. Every other command
// answers eventNotHandledErr, so the owner's handlers see it too.
// Afterwards, in every case, the summary view shows the stock's summary and
// the icon is redrawn.
//
// A command whose dialog is not available (its StockMenuDialogs entry is
// NULL) or fails to open (its status goes to standard error) changes
// nothing and answers eventNotHandledErr. Without a stock nothing changes.
//
// Process-wide state (StockMenuCommands.cpp): gStockMenuDialogs, the
// dialogs' run functions.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"
#include "stock/Stock.h"
#include "stock/StockMenu.h"

// Where the advanced stock selection was opened from: 1 a stock menu, 0 the
// named-paper library.
typedef SInt32 NamedPaperContext;

// The run functions of the dialogs the stock commands open. Each reports
// 1 (OK) or 2 (Cancel) through result when the dialog ran and answers the
// status of making its window (0 when it ran); the Stock dialogs edit a
// copy and change the caller's stock only on OK; the size and weight
// dialogs copy their values back only on OK. Sizes are in hundredths of a
// millimetre, weights in grams per square metre.
typedef OSStatus (*StockLibraryDialogProc)(CFBundleRef bundle, JobContext context, Stock* stock, short* result);
typedef OSStatus (*StockAttributeDialogProc)(CFBundleRef bundle, DialogMode mode, JobContext context, Stock* stock,
                                             short* result);
typedef OSStatus (*CustomStockSizeDialogProc)(CFBundleRef bundle, short* result, SInt32* width, SInt32* length);
typedef OSStatus (*CustomStockWeightDialogProc)(CFBundleRef bundle, short* result, SInt32* weight);
typedef OSStatus (*AdvancedStockSelectionProc)(CFBundleRef bundle, DialogMode mode, JobContext context,
                                               NamedPaperContext namedPaperContext, Stock* stock, short* result);

struct StockMenuDialogs {
  StockLibraryDialogProc stockLibrary;            // RunModalStockLibraryDialog
  CustomStockSizeDialogProc customStockSize;      // RunModalCustomStockSizeDialog
  StockAttributeDialogProc customStockColor;      // RunModalCustomStockColorSetup
  StockAttributeDialogProc preCutTabStock;        // RunModalPreCutTabStockSetup
  StockAttributeDialogProc orderedStock;          // RunModalOrderedStockSetup
  StockAttributeDialogProc customStockType;       // RunModalCustomStockTypeSetup
  CustomStockWeightDialogProc customStockWeight;  // RunModalCustomStockWeightDialog
  AdvancedStockSelectionProc advancedStockSelection;  // RunModalAdvancedStockSelection
  StockAttributeDialogProc stockDescription;      // RunModalStockDescriptionSetup
};

// The dialogs the stock commands run, every entry filled. Tests replace
// entries with their own and put them back.
extern StockMenuDialogs gStockMenuDialogs;

// Which type codes open their dialog before the type is set: every code
// above (4, 52, 6, 54, 7), or only the base codes 4, 6 and 7.
enum StockTypeDialogCodes { kStockTypeDialogsForEveryCode, kStockTypeDialogsForBaseCodes };

// The HICommand of a command-process event and the reference constant of
// the menu item it came from (0 when none); the status of reading it.
OSStatus ReadStockMenuCommand(EventRef event, HICommand* command, SInt32* value);

// Carries out one command on the record's stock as the handler does (value
// is the chosen item's reference constant), without the summary and icon;
// answers what the handler answers. eventNotHandledErr for a NULL record or
// stock.
OSStatus PerformStockMenuCommand(const _StockMenuCommandEventHandlerData* data, const HICommand& command,
                                 SInt32 value, StockTypeDialogCodes typeDialogs);

// Carbon handler of the stock button, its submenus and the advanced
// selection's window; data is the _StockMenuCommandEventHandlerData.
// Menu-enable-items events answer noErr, leaving the items as they are;
// events other than command-process answer eventNotHandledErr; a command
// without a readable HICommand answers the read's status.
OSStatus StockMenuCommandEventHandler(EventHandlerCallRef handler, EventRef event, void* data);
