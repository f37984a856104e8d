// The special pages' side of the stock menus.
#include "stock/SpecialPageStockMenu.h"

#include "shell/ViewLayout.h"

// Setting up only blanks the summary and redraws the icon, finalizing drops the record's stock
// pointer without freeing the stock, and no weight has a table key here.
OSStatus SetUpSpecialPageStockMenu(SpecialPageStockMenu* menu) {
  if (!menu) return paramErr;
  ShowSpecialPageStockSummary(menu);
  return noErr;
}

void ShowSpecialPageStockSummary(SpecialPageStockMenu* menu) {
  if (!menu) return;
  if (menu->summary) UpdateSummaryTextView(menu->summary, CFSTR(""));
  if (menu->icon) Draw1Control(menu->icon);
}

void FinalizeSpecialPageStockMenu(SpecialPageStockMenu* menu) {
  if (menu) menu->stock = NULL;
}

CFStringRef WeightKeyForValue(SInt32) { return NULL; }
