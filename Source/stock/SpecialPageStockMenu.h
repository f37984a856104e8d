// The stock of a special page in the covers, inserts and exceptions
// dialogs: its stock button (a bevel button whose menu picks the stock),
// its summary view and its stock icon; and the stock tables the panel's
// attribute texts read. This is the one place the special pages meet the
// stock menus, so the dialogs never depend on how those are built.
//
// Until the stock menus are part of the product, the button's menu offers
// no stock commands (each passes on, -9874, and changes nothing), the
// summary view stays empty and a weight is named by its number.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/ui.h"
#include "shell/SettingMap.h"
#include "stock/Stock.h"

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
};

// Sets up the button's menu and handlers and the icon's drawing.
OSStatus SetUpSpecialPageStockMenu(SpecialPageStockMenu* menu);
// Shows the stock's summary and redraws its icon.
void ShowSpecialPageStockSummary(SpecialPageStockMenu* menu);
// Removes what SetUpSpecialPageStockMenu installed.
void FinalizeSpecialPageStockMenu(SpecialPageStockMenu* menu);

// The key of the weight's row in the stock weight table, or NULL when the
// table has no such row.
CFStringRef WeightKeyForValue(SInt32 weight);
