// The value tables of a paper stock: the type, colour and attribute codes a
// stock may hold and the paper sizes it may name, each a setting map in the
// row order the menus, summaries and lists show; and the look-ups of a size
// row by its code or by a paper's dimensions.
//
// Several size rows share dimensions, codes or keys (two "Postcard (4 x 6\")"
// rows with codes 59 and 43; codes 8 and 82, 12 and 16, 79 and 78, 43 and 81
// of equal dimensions; "StockSize223x297" and "StockSize225x297" both 223 mm
// wide). Stored tickets and stock-library files carry these codes, so the
// rows stay as they are and every look-up answers the first row that fits.
//
// The tables are constant; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "services/SettingMap.h"

// The size code of a custom size given by a stock's width and length.
constexpr SInt32 kStockSizeCustom = 75;

// Every stock type the product names, in menu order; codes outside it follow
// the printer's media-type numbering.
extern const _SettingMap CompleteStockTypeMap[];
// Every stock colour; 10 is a custom colour named by the stock.
extern const _SettingMap CompleteStockColorMap[];
// 1 not punched, 2 punched; the printer-default row comes last.
extern const _SettingMap StockPunchedMap[];
// 1 uncoated, 2 coated on one side, 3 coated on both sides.
extern const _SettingMap SidesCoatedMap[];
// The coating of a coated stock; no printer-default row.
extern const _SettingMap CoatingTypeMap[];
// Surface finishes without semi-rough.
extern const _SettingMap FinishMap[];
// Surface finishes with semi-rough (4) between regular and rough.
extern const _SettingMap FinishMap1[];
// 1 long grain, 2 short grain.
extern const _SettingMap GrainMap[];
// The description popup: no description, or "Custom..." (value 0) to edit one.
extern const _SettingMap StockDescriptionMap[];

// Every paper size a stock may name (77 rows): the printer default first,
// "Custom" (kStockSizeCustom, all dimensions 0) last.
extern const _PaperSizeSettingMap CompleteStockSizeMap[];

// The first size row carrying code, the printer-default row for the unset
// code and the "Custom" row (zero dimensions) for kStockSizeCustom; NULL when
// no row carries it.
const _PaperSizeSettingMap* StockSizeRowForCode(SInt32 code);

// The size code of a paper of the given width and length (hundredths of a
// millimetre): the first row, "Custom" included, whose own width and length
// equal them, or whose width and length in points both lie within 5 points
// (inclusive) of the paper's converted to points. Unset when no row fits.
SInt32 StockSizeCodeForDimensions(SInt32 widthMM, SInt32 lengthMM);

// As StockSizeCodeForDimensions, but only an exact match of the width and
// length in hundredths of a millimetre counts, and only rows before "Custom"
// are looked at. Unset when no row fits.
SInt32 StockSizeCodeForExactDimensions(SInt32 widthMM, SInt32 lengthMM);
