// The stock icon: a small picture of a stock drawn from the bundle's
// layered artwork, a base picture of the sheet's shape in its colour
// ("Paper_Envelope-Goldenrod.gif") with overlays for what the sheet is
// (recycled, labels, punched, gloss, heavyweight, ...).
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/Stock.h"

// The file names of the stock's icon, base picture first, then the overlays
// in drawing order (caller releases); NULL for a NULL stock.
CFArrayRef CopyStockIconPictureNames(const Stock* stock);

// Control-draw handler of a stock icon control; data is the
// _StockMenuCommandEventHandlerData naming the stock. Erases the control,
// draws the pictures centred over each other, and answers
// eventNotHandledErr so that the control's own drawing runs too.
OSStatus StockIconEventHandler(EventHandlerCallRef handler, EventRef event, void* data);
