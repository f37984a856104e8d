// The pads' back-cover stock menu: a reduced stock menu (size, colour, type
// and weight submenus only), its command handler and the back cover's
// summary.
//
// It differs from the stock menu of a stock button in this: no named-paper
// library, no advanced selection and no separators; the type submenu opens
// its dialog only for the base codes 4 (pre-cut tab), 6 (ordered) and 7
// (custom); the handler takes only the size, colour, type and weight
// commands; and the summary shows the size line also for the job's stock.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/StockMenu.h"

// Empties the menu and fills it: "OtherSize" ('Ssiz', only for a JobContext
// other than 0), "OtherColor" ('Sclr'), "OtherType" ('Styp') and
// "OtherWeight" ('Sgsm'), each with its submenu. A weight submenu that
// cannot be made ends the build with that status; the others are left out.
// paramErr for a NULL menu.
OSStatus PopulatePadPrintMenu(MenuRef menu, CFBundleRef bundle, JobContext context,
                              _StockMenuCommandEventHandlerData* data);

// Takes the bevel button's menu into data->menu, fills it with
// PopulatePadPrintMenu and installs PadPrintMenuCommandEventHandler as the
// stock button's initialiser installs its handler. 0 for a NULL record.
// The owner hands data to FinalizeStockMenuButton when it is done.
OSStatus InitializePadPrintMenuButton(ControlRef bevelButton, _StockMenuCommandEventHandlerData* data);

// 'Ssiz', 'Sclr', 'Styp' and 'Sgsm' change the stock as the stock menus do
// (the type's dialog only for 4, 6 and 7); any other command only shows the
// summary and answers noErr. Events other than command-process, the
// menu-enable event included, answer eventNotHandledErr. The summary is
// ShowPadPrintSummary; no icon is drawn.
OSStatus PadPrintMenuCommandEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

// GenerateStockSummary and ShowStockSummary with the size line shown when
// the size is set or JobContext is 0.
CFStringRef GeneratePadPrintSummary(CFBundleRef bundle, JobContext context, Stock* stock, CFStringRef separator);
OSStatus ShowPadPrintSummary(CFBundleRef bundle, ControlRef textView, Stock* stock, JobContext context);
