// The stock's value tables, as data in menu order, and the size look-ups.
#include "stock/StockMaps.h"

namespace {
// Constant tables pair stock codes with text keys, and three linear searches over the size table
// turn a code into a row or a paper's dimensions into a code. Row order is also search priority:
// where several rows fit, the earliest wins, so moving a row can change an answer. A row with a
// null key ends each table. kUnset serves both as the value of the printer-default rows and as the
// answer when no size fits, so the code alone does not tell the two apart.
constexpr SInt32 kUnset = kSettingMapUnsetValue;
}  // namespace

// The codes do not follow the rows: Recycled is 10 but stands in row 3, before Labels with 9. A
// code therefore has to be found by comparing values, never used as an index.
const _SettingMap CompleteStockTypeMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("StockTypePlain"), 1, 0, nullptr, false},
    {CFSTR("StockTypeTransparency"), 2, 0, nullptr, false},
    {CFSTR("Recycled"), 10, 0, nullptr, false},
    {CFSTR("Labels"), 9, 0, nullptr, false},
    {CFSTR("StockTypePrePrinted"), 3, 0, nullptr, false},
    {CFSTR("StockTypePrecutTab"), 4, 0, nullptr, false},
    {CFSTR("StockTypeFullCutTab"), 5, 0, nullptr, false},
    {CFSTR("Envelope"), 8, 0, nullptr, false},
    {CFSTR("StockTypeOrdered"), 6, 0, nullptr, false},
    {CFSTR("StockTypeCustom..."), 7, 0, nullptr, false},
    {CFSTR("StockTypePrecutEmbossedTab"), 52, 0, nullptr, false},
    {CFSTR("StockTypeFullCutEmbossedTab"), 53, 0, nullptr, false},
    {CFSTR("StockOrderedEmbossed"), 54, 0, nullptr, false},
    {CFSTR("StockFilm"), 55, 0, nullptr, false},
    {CFSTR("StockTextured"), 56, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// Ivory (11), Gray (12) and Orange (13) are placed among the lower codes, and the custom colour,
// 10, closes the list. Adding a colour means choosing its row and its code separately.
const _SettingMap CompleteStockColorMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("StockColorWhite"), 1, 0, nullptr, false},
    {CFSTR("StockColorBlue"), 2, 0, nullptr, false},
    {CFSTR("StockColorYellow"), 3, 0, nullptr, false},
    {CFSTR("StockColorGreen"), 4, 0, nullptr, false},
    {CFSTR("StockColorPink"), 5, 0, nullptr, false},
    {CFSTR("StockColorClear"), 6, 0, nullptr, false},
    {CFSTR("Ivory"), 11, 0, nullptr, false},
    {CFSTR("Gray"), 12, 0, nullptr, false},
    {CFSTR("StockColorBuff"), 7, 0, nullptr, false},
    {CFSTR("StockColorGoldenrod"), 8, 0, nullptr, false},
    {CFSTR("StockColorRed"), 9, 0, nullptr, false},
    {CFSTR("Orange"), 13, 0, nullptr, false},
    {CFSTR("StockColorCustom..."), 10, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// Row 0 is "not punched" here, so code that takes the first row as the printer default would be
// wrong for this table.
const _SettingMap StockPunchedMap[] = {
    {CFSTR("StockPunchedNo"), 1, 0, nullptr, false},
    {CFSTR("StockPunchedYes"), 2, 0, nullptr, false},
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// Past the printer default, row number and code agree: row 2 is One Sided with code 2.
const _SettingMap SidesCoatedMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("Uncoated"), 1, 0, nullptr, false},
    {CFSTR("One Sided"), 2, 0, nullptr, false},
    {CFSTR("Two Sided"), 3, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// With no printer-default row, kUnset matches nothing here and the first row is already a real
// coating, Gloss.
const _SettingMap CoatingTypeMap[] = {
    {CFSTR("Gloss"), 1, 0, nullptr, false},
    {CFSTR("High Gloss"), 2, 0, nullptr, false},
    {CFSTR("Semi-Gloss"), 3, 0, nullptr, false},
    {CFSTR("Satin"), 4, 0, nullptr, false},
    {CFSTR("Matte"), 5, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// Shares codes 1 to 3 with FinishMap1, so those finishes mean the same in either table; code 4 has
// no row here.
const _SettingMap FinishMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("Smooth"), 1, 0, nullptr, false},
    {CFSTR("Regular"), 2, 0, nullptr, false},
    {CFSTR("Rough"), 3, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// Semi-Rough is listed by roughness, not by code, so row 3 holds code 4 and row 4 holds code 3.
const _SettingMap FinishMap1[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("Smooth"), 1, 0, nullptr, false},
    {CFSTR("Regular"), 2, 0, nullptr, false},
    {CFSTR("Semi-Rough"), 4, 0, nullptr, false},
    {CFSTR("Rough"), 3, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// The unset row comes first, so the long and short codes equal their row numbers.
const _SettingMap GrainMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("Long"), 1, 0, nullptr, false},
    {CFSTR("Short"), 2, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// "Custom..." has the value 0, the same as the closing row, so a walk over this table must stop at
// the null key and not at a zero value.
const _SettingMap StockDescriptionMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, nullptr, false},
    {CFSTR("Custom..."), 0, 0, nullptr, false},
    {nullptr, 0, 0, nullptr, false}};

// Columns: key, code, command, width and length in hundredths of a
// millimetre, width and length in points.
const _PaperSizeSettingMap CompleteStockSizeMap[] = {
    {CFSTR("PrinterDefault"), kUnset, 0, kUnset, kUnset, kUnset, kUnset},
    {CFSTR("LetterStockSize"), 204, 0, 21600, 27900, 612, 792},
    {CFSTR("LegalStockSize"), 2, 0, 21600, 35600, 612, 1008},
    {CFSTR("TabloidStockSize"), 3, 0, 27900, 43200, 792, 1224},
    {CFSTR("Postcard (4 x 6\")"), 59, 0, 10200, 15200, 288, 432},
    {CFSTR("Postcard (5 x 7\")"), 41, 0, 12700, 17800, 360, 504},
    {CFSTR("Statement (5.5 x 8.5\")"), 17, 0, 14000, 21600, 396, 612},
    {CFSTR("Postcard (6 x 9\")"), 62, 0, 15200, 22900, 432, 648},
    {CFSTR("7 x 10\""), 28, 0, 17800, 25400, 504, 720},
    {CFSTR("Executive (7.25 x 10.5\")"), 21, 0, 18400, 26700, 522, 756},
    {CFSTR("StockSize8x10"), 10, 0, 20300, 25400, 576, 720},
    {CFSTR("StockSizeGovernmentLetter"), 83, 0, 20300, 26700, 576, 800},
    {CFSTR("StockSize8x13"), 13, 0, 20300, 33000, 576, 936},
    {CFSTR("StockSize8.5x13"), 12, 0, 21600, 33000, 612, 936},
    {CFSTR("StockSize8.5x13.5"), 79, 0, 21600, 34000, 612, 972},
    {CFSTR("StockSize9x11"), 8, 0, 22900, 27900, 648, 792},
    {CFSTR("StockSizeTab9x11"), 82, 0, 22900, 27900, 648, 792},
    {CFSTR("9 x 14\""), 36, 0, 22900, 35600, 648, 1008},
    {CFSTR("9.5 x 11\""), 48, 0, 24100, 27900, 684, 792},
    {CFSTR("2 up 6 x 9"), 54, 0, 24100, 31800, 684, 900},
    {CFSTR("11 x 15\""), 63, 0, 27900, 38100, 792, 1080},
    {CFSTR("12x18StockSize"), 11, 0, 30500, 45700, 864, 1296},
    {CFSTR("12 x 18.5\""), 38, 0, 30500, 47000, 864, 1332},
    {CFSTR("12.6 x 18.5\""), 49, 0, 32000, 47000, 907, 1332},
    {CFSTR("12 x 19\""), 71, 0, 30500, 48300, 864, 1368},
    {CFSTR("12.6 x 19.2\""), 64, 0, 32000, 48800, 907, 1382},
    {CFSTR("13 x 18\""), 65, 0, 33000, 45700, 935, 1296},
    {CFSTR("13 x 19\""), 66, 0, 33000, 48300, 935, 1368},
    {CFSTR("A4StockSize"), 4, 0, 21000, 29700, 595, 842},
    {CFSTR("A3StockSize"), 5, 0, 29700, 42000, 842, 1191},
    {CFSTR("A5 (148 x 210 mm)"), 18, 0, 14800, 21000, 420, 595},
    {CFSTR("A6 (105 x 148 mm)"), 40, 0, 10500, 14800, 297, 420},
    {CFSTR("B3 (353 x 500 mm)"), 70, 0, 35300, 50000, 1001, 1417},
    {CFSTR("B4 (250 x 353 mm)"), 14, 0, 25000, 35300, 709, 1001},
    {CFSTR("JIS B4 (257 x 364 mm)"), 56, 0, 25700, 36400, 729, 1032},
    {CFSTR("JIS B5 (182 x 257 mm)"), 55, 0, 18200, 25700, 516, 729},
    {CFSTR("JIS B6 (128 x 182 mm)"), 57, 0, 12800, 18200, 363, 516},
    {CFSTR("StockSize223x297"), 7, 0, 22300, 29700, 632, 842},
    {CFSTR("StockSize225x297"), 203, 0, 22300, 29700, 638, 842},
    {CFSTR("Oversized A5 (161 x 210 mm)"), 19, 0, 16100, 21000, 456, 595},
    {CFSTR("Postcard (100 x 148 mm)"), 60, 0, 10000, 14800, 284, 420},
    {CFSTR("Postcard (148 x 200 mm)"), 61, 0, 14800, 20000, 420, 567},
    {CFSTR("SRA3 (320 x 450 mm)"), 15, 0, 32000, 45000, 907, 1276},
    {CFSTR("SRA4"), 47, 0, 22500, 32000, 638, 907},
    {CFSTR("8K (267 x 388 mm)"), 23, 0, 26700, 38800, 757, 1099},
    {CFSTR("8K (270 x 390 mm)"), 67, 0, 27000, 39000, 765, 1105},
    {CFSTR("16K (194 x 267 mm)"), 29, 0, 19400, 26700, 550, 757},
    {CFSTR("16K (195 x 270 mm)"), 68, 0, 19500, 27000, 553, 765},
    {CFSTR("210 x 270 mm"), 30, 0, 21000, 27000, 595, 765},
    {CFSTR("210 x 330 mm"), 31, 0, 21000, 33000, 595, 936},
    {CFSTR("215 x 275 mm"), 32, 0, 21500, 27500, 609, 780},
    {CFSTR("215 x 315 mm"), 22, 0, 21500, 31500, 609, 893},
    {CFSTR("220 x 330 mm"), 24, 0, 22000, 33000, 624, 936},
    {CFSTR("226 x 310 mm"), 35, 0, 22600, 31000, 640, 878},
    {CFSTR("252 x 358 mm"), 37, 0, 25200, 35800, 713, 1015},
    {CFSTR("310 x 432 mm"), 39, 0, 31000, 43200, 878, 1224},
    {CFSTR("328 x 453 mm"), 72, 0, 32800, 45300, 930, 1284},
    {CFSTR("Envelope (6 x 9\")"), 25, 0, 15200, 22900, 432, 648},
    {CFSTR("Envelope (9 x 12\")"), 26, 0, 22900, 30500, 648, 864},
    {CFSTR("Envelope (120 x 235 mm)"), 69, 0, 12000, 23500, 340, 666},
    {CFSTR("Envelope (220 x 312 mm)"), 27, 0, 22000, 31200, 624, 884},
    {CFSTR("Envelope C4 (229 x 324 mm)"), 58, 0, 22900, 32400, 649, 919},
    {CFSTR("Envelope C5 (162 x 229 mm)"), 20, 0, 16200, 22900, 459, 649},
    {CFSTR("Envelope Open Catalog (6 x 9\")"), 50, 0, 15200, 27300, 432, 774},
    {CFSTR("Envelope Open Catalog (7 x 10\")"), 52, 0, 17800, 30500, 504, 864},
    {CFSTR("Envelope Open Catalog (178 x 254 mm)"), 53, 0, 17800, 28700, 504, 814},
    {CFSTR("Envelope Open Catalog C5 (162 x 229 mm)"), 51, 0, 16200, 26200, 459, 742},
    {CFSTR("Postcard (4 x 6\")"), 43, 0, 11400, 15200, 324, 432},
    {CFSTR("Postcard (114 x 152\")"), 81, 0, 11400, 15200, 324, 432},
    {CFSTR("8.5 x 13\""), 16, 0, 21600, 33000, 612, 936},
    {CFSTR("8.5 x 13.5\""), 78, 0, 21600, 34000, 612, 972},
    {CFSTR("No. 10 Envelope (4.125 x 9.5\")"), 45, 0, 10500, 24100, 297, 684},
    {CFSTR("No. 9 Envelope (4.125 x 9.5\")"), 77, 0, 9800, 22500, 297, 639},
    {CFSTR("Monarch Envelope (3.875 x 7.5\")"), 44, 0, 9800, 19100, 279, 540},
    {CFSTR("DL Envelope (110 x 220 mm)"), 46, 0, 11000, 22000, 312, 624},
    {CFSTR("5.5 x 7 Stock Size"), 76, 0, 14000, 17800, 396, 504},
    {CFSTR("Custom"), 75, 0, 0, 0, 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0}};

namespace {

// Hundredths of a millimetre in points, in single precision as the printer's
// paper list has always been matched.
float pointsForHundredthsOfMM(SInt32 value) { return static_cast<float>(value) / 100.0f / 25.4f * 72.0f; }

// Both ends count: against a row of 612 points, 607 and 617 fit and 617.5 does not. The rows hold
// whole points, so a converted letter width of 21600, about 612.28, would fail a test for
// equality.
bool withinFivePoints(float points, SInt32 rowPoints) {
  float difference = points - static_cast<float>(rowPoints);
  return difference >= -5.0f && difference <= 5.0f;
}

}  // namespace

// Codes are unique among the size rows, unlike dimensions, so a code names one exact row. Going on
// from that row's dimensions need not lead back: code 16 gives 21600 by 33000, for which
// StockSizeCodeForDimensions answers 12. The pointer is into the constant table and is not to be
// freed.
const _PaperSizeSettingMap* StockSizeRowForCode(SInt32 code) {
  // Stopping at the null key keeps the closing row out of the comparison, so code 0 gives null
  // instead of that row.
  for (const _PaperSizeSettingMap* row = CompleteStockSizeMap; row->key; ++row) {
    if (row->value == code) return row;
  }
  return nullptr;
}

// Accepts rounded sizes as well as exact ones. A sheet of 21590 by 27940 misses the letter row's
// 21600 by 27900, but converts to 612 by 792 points and so gets code 204. Width and length are not
// swapped, so a sheet given in landscape is compared as it stands.
SInt32 StockSizeCodeForDimensions(SInt32 widthMM, SInt32 lengthMM) {
  float widthPt = pointsForHundredthsOfMM(widthMM);
  float lengthPt = pointsForHundredthsOfMM(lengthMM);
  // This loop ends on the zero value of the closing row, so a size row with code 0 would cut the
  // search short and hide the rows after it.
  for (const _PaperSizeSettingMap* row = CompleteStockSizeMap; row->value != 0; ++row) {
    // Both tests run on a row before the next is tried, so an earlier near fit beats a later exact
    // one. Among equal rows the first answers: 15200 by 22900 gives 62, the postcard, and not 25,
    // the envelope.
    if (widthMM == row->widthMM && lengthMM == row->lengthMM) return row->value;
    // Both sides must be within the tolerance. The "Custom" row takes part with its zeros, so a
    // paper of at most 5 points each way fits it.
    if (withinFivePoints(widthPt, row->widthPt) && withinFivePoints(lengthPt, row->lengthPt)) return row->value;
  }
  return kUnset;
}

// For callers that must not have a near size taken for a listed one: 21600 by 27900 gives 204,
// while 21590 by 27940 gives kUnset.
SInt32 StockSizeCodeForExactDimensions(SInt32 widthMM, SInt32 lengthMM) {
  // Stopping at "Custom" keeps its zero dimensions from matching a paper of 0 by 0, which gives
  // kUnset here. Any row placed after it would not be found by this search, so new sizes belong
  // before it.
  for (const _PaperSizeSettingMap* row = CompleteStockSizeMap; row->key && row->value != kStockSizeCustom; ++row) {
    if (widthMM == row->widthMM && lengthMM == row->lengthMM) return row->value;
  }
  return kUnset;
}
