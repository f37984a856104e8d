// The stock of a special page in the covers, inserts and exceptions
// dialogs: its stock button (a bevel button whose menu picks the stock),
// its summary view and its stock icon; and the stock tables the panel's
// attribute texts read. This is the one place the special pages meet the
// stock menus (StockMenu.h, StockSummary.h): the dialogs set the fields
// once, and change the stock only through SetSpecialPageStock.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/ui.h"
#include "services/SettingMap.h"
#include "stock/Stock.h"
#include "stock/StockMenu.h"

// What the owner of a stock button hands over; a record without a stock
// (a cover that does not exist) shows nothing.
struct SpecialPageStockMenu {
  CFBundleRef bundle;
  Stock* stock;  // edited in place; NULL: none
  SInt16 dialogMode;
  JobContext jobContext;
  ControlRef button;   // NULL: only the icon (and summary) are shown
  ControlRef summary;  // read-only text view, or NULL
  ControlRef icon;     // or NULL
  _StockMenuCommandEventHandlerData data{};  // the stock menus' record (set up here)
};

// Sets up the button's menu and handlers and the icon's drawing.
OSStatus SetUpSpecialPageStockMenu(SpecialPageStockMenu* menu);
// Points the button, summary and icon at another stock (NULL: none) at once.
void SetSpecialPageStock(SpecialPageStockMenu* menu, Stock* stock);
// Shows the stock's summary and redraws its icon.
void ShowSpecialPageStockSummary(SpecialPageStockMenu* menu);
// Removes what SetUpSpecialPageStockMenu installed.
void FinalizeSpecialPageStockMenu(SpecialPageStockMenu* menu);

// The key of the weight's row in the stock weight table, or NULL when the
// table has no such row.
CFStringRef WeightKeyForValue(SInt32 weight);
