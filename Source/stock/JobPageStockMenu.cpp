// The special pages' side of the stock menus.
#include "stock/JobPageStockMenu.h"

#include "services/ViewLayout.h"
#include "stock/StockSummary.h"

namespace {

// The stock menus' record follows the fields the dialog set.
void syncRecord(SpecialPageStockMenu* menu) {
  // The record is a separate copy, so a changed menu field reaches the stock menu code only after
  // this has run.
  menu->data.bundle = menu->bundle;
  menu->data.stock = menu->stock;
  menu->data.dialogMode = menu->dialogMode;
  menu->data.jobContext = menu->jobContext;
  menu->data.summaryView = menu->summary;
  menu->data.iconControl = menu->icon;
}

}  // namespace

// The record's address goes to the button's set-up, so the menu must stay in place until it is
// finalized. The summary is shown even if that set-up fails.
OSStatus SetUpSpecialPageStockMenu(SpecialPageStockMenu* menu) {
  if (!menu) return paramErr;
  menu->data = _StockMenuCommandEventHandlerData{};
  syncRecord(menu);
  OSStatus status = InitializeStockMenuButton(menu->button, &menu->data);
  ShowSpecialPageStockSummary(menu);
  return status;
}

// Changes the stock without redrawing; ShowSpecialPageStockSummary does that.
void SetSpecialPageStock(SpecialPageStockMenu* menu, Stock* stock) {
  if (!menu) return;
  menu->stock = stock;
  syncRecord(menu);
}

// Without a stock the summary text is emptied, so no old text remains.
void ShowSpecialPageStockSummary(SpecialPageStockMenu* menu) {
  if (!menu) return;
  syncRecord(menu);
  if (menu->summary) {
    if (menu->stock)
      ShowStockSummary(menu->bundle, menu->summary, menu->stock, menu->jobContext);
    else
      UpdateSummaryTextView(menu->summary, CFSTR(""));
  }
  if (menu->icon) Draw1Control(menu->icon);
}

// The button is finalized while the record is still filled, and only then is the record cleared.
void FinalizeSpecialPageStockMenu(SpecialPageStockMenu* menu) {
  if (!menu) return;
  FinalizeStockMenuButton(menu->button, &menu->data);
  menu->data = _StockMenuCommandEventHandlerData{};
  menu->stock = NULL;
}

// The custom command is no real weight, so callers get NULL for it.
CFStringRef WeightKeyForValue(SInt32 weight) {
  if (weight == kStockWeightCustomCommandValue) return NULL;
  return LocalizedKeyForTicketValue(WeightMap, weight);
}
