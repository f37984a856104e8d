// The keyword maps of the job-ticket import (see JoticImportMaps.h).
#include "jotic/JoticImportMaps.h"

// Tables that turn a device profile's keyword into a ticket number, with one lookup that serves
// them all. The caller picks the table for its feature and passes it with a keyword to
// JOTICKeywordMapValue, which walks the rows until the keyword matches or the closing row is
// reached. Numbers are local to a table: the same keyword can stand for different numbers in two
// of them, so a lookup in the wrong table can succeed with a wrong value. The data is constant, so
// lookups share no state and need no order.
#define K(id, value) {CFSTR(id), static_cast<SInt32>(value)}
// Must close each table: the lookup gets no row count and would run past the array without this
// NULL keyword. The 0 beside it is never returned.
#define END {nullptr, 0}
// For tables in which the printer default is the unset value. Some tables below give
// "PrinterDefault" an ordinary number instead and spell the row out.
#define PRINTER_DEFAULT K("PrinterDefault", kJOTICUnset)

// A linear search by exact, case-sensitive text. With JOTICOutputDestinationMap and "Top" it
// passes "PrinterDefault" and "Auto", then stores 3 and returns true. On a miss *value keeps what
// it held, so the caller has to test the result before using the number.
Boolean JOTICKeywordMapValue(const _JOTICKeywordMap* map, CFStringRef keyword, SInt32* value) {
  if (!map || !keyword) return false;
  for (; map->keyword; ++map) {
    if (CFEqual(map->keyword, keyword)) {
      // The value pointer may be NULL when a caller only asks whether the keyword is known.
      if (value) *value = map->value;
      return true;
    }
  }
  return false;
}

// Without a "PrinterDefault" row that keyword is a miss here, not the unset value.
const _JOTICKeywordMap JOTICColorEffectsMap[] = {K("Color", 2), K("Grayscale", 1), END};
// "PrinterDefault" is a successful lookup that yields kJOTICUnset, which differs from a miss: the
// result is true and the value is written.
const _JOTICKeywordMap JOTICSidesMap[] = {PRINTER_DEFAULT, K("Simplex", 1), K("DuplexLong", 2), K("DuplexShort", 3), END};
const _JOTICKeywordMap JOTICOutputDestinationMap[] = {PRINTER_DEFAULT, K("Auto", 1), K("Top", 3), K("Main", 4), END};
// Rows need not be in numeric order, since the search compares keywords and not numbers.
const _JOTICKeywordMap JOTICMediaTypeMap[] = {K("Plain", 1),      K("Transparency", 2), K("Labels", 9),
                                              K("PrecutTab", 4),  K("FullCutTab", 5),   K("Envelope", 8),
                                              END};
// Accepts the single keyword "PrinterDefault"; other keywords are a miss, so a caller can tell the
// default from a value it must obtain another way.
const _JOTICKeywordMap JOTICMediaWeightMetricMap[] = {PRINTER_DEFAULT, END};
// The numbers do not follow the row order and 10 is not used, so a new colour cannot take its
// number from its position.
const _JOTICKeywordMap JOTICMediaColorMap[] = {K("White", 1), K("Blue", 2),  K("Yellow", 3),     K("Green", 4),
                                               K("Pink", 5),  K("Clear", 6), K("Ivory", 11),     K("Gray", 12),
                                               K("Buff", 7),  K("Goldenrod", 8), K("Red", 9),    K("Orange", 13),
                                               END};
const _JOTICKeywordMap JOTICMediaGrainMap[] = {K("Long", 1), K("Short", 2), END};
const _JOTICKeywordMap JOTICMediaFinishMap[] = {K("Smooth", 1), K("Regular", 2), K("Coarse", 3), END};
const _JOTICKeywordMap JOTICMediaCoatingTypeMap[] = {K("Gloss", 1), K("HighGloss", 2), K("SemiGloss", 3),
                                                     K("Satin", 4), K("Matte", 5),     END};
const _JOTICKeywordMap JOTICJobTypeMap[] = {K("Save", 3), K("SaveAndPrint", 4), K("Hold", 2), END};
const _JOTICKeywordMap JOTICSaveFormatMap[] = {K("FastReprint", 4),   K("FastReprintDRI", 5), K("PDF", 3),
                                               K("TIFFMultiPage", 2), K("TIFFSinglePage", 1), END};
// Has no row for switching slip sheets off; a keyword such as "Disabled" is a miss.
const _JOTICKeywordMap JOTICSlipSheetMap[] = {PRINTER_DEFAULT, K("Enabled", 2), END};
// Suffix and unit belong to the keyword: "85lpi" gives 16 but "85lpi+" gives 19, and "200dpi"
// gives 6 but "200lpi" gives 8. "54lpi" yields the same unset value as "PrinterDefault", so the
// number alone cannot be turned back into one keyword.
const _JOTICKeywordMap JOTICHalftoneScreenMap[] = {
    PRINTER_DEFAULT,     K("42lpi", 29),       K("53lpi", 15),       K("54lpi", kJOTICUnset), K("56lpi", 23),
    K("60lpi", 24),      K("71lpi", 18),       K("85lpi", 16),       K("85lpi+", 19),         K("106lpi", 17),
    K("106lpi+", 20),    K("120lpi", 21),      K("125lpi", 30),      K("134lpi", 4),          K("141lpi", 22),
    K("156lpi", 31),     K("150dpi", 7),       K("175dpi", 13),      K("200dpi", 6),          K("300dpi", 11),
    K("600dpi", 12),     K("200lpi", 8),       K("300lpi", 9),       K("600lpi", 10),         K("Stochastic", 14),
    K("107lpiNormal", 25), K("107lpiLight", 26), K("107lpiDark", 27), END};
const _JOTICKeywordMap JOTICLightenDarkenMap[] = {PRINTER_DEFAULT, END};
const _JOTICKeywordMap JOTICAntialiasingMap[] = {PRINTER_DEFAULT, K("Disabled", 1), K("Enabled", 2), END};
// The default is 0 here, not kJOTICUnset. The keywords are names and not angles to parse: "0"
// gives 1 and "180" gives 2, the numbers that kRotationNames in JoticSummary.cpp shows as off and
// on.
const _JOTICKeywordMap JOTICRotationMap[] = {K("PrinterDefault", 0), K("0", 1), K("180", 2), END};
// The default is the ordinary number 1, so a test against kJOTICUnset does not recognise it.
const _JOTICKeywordMap JOTICEmulationMap[] = {K("PrinterDefault", 1), K("Disabled", 2), K("Enabled", 3), END};
const _JOTICKeywordMap JOTICOutputOrderMap[] = {K("PrinterDefault", 1), K("FaceUp", 4),         K("FaceUpReverse", 3),
                                                K("FaceDown", 2),       K("FaceDownReverse", 5), END};
// Enabled is 2 and Disabled is 3, the reverse of JOTICEmulationMap, so the two tables are not
// interchangeable.
const _JOTICKeywordMap JOTICOPISubstitutionMap[] = {K("PrinterDefault", 1), K("Enabled", 2), K("Disabled", 3), END};
const _JOTICKeywordMap JOTICOPIPrescanMap[] = {K("PrinterDefault", 1), K("None", 2), K("Scan", 3), K("Gather", 4),
                                               END};
// "UseLoaded" is 14 as a printing colour but 1 in JOTICHighlightMismatchMap.
const _JOTICKeywordMap JOTICHighlightPrintingColorMap[] = {PRINTER_DEFAULT,     K("Red", 1),        K("Green", 2),
                                                           K("Blue", 3),        K("RoyalBlue", 8),  K("UseLoaded", 14),
                                                           END};
const _JOTICKeywordMap JOTICHighlightColorMap[] = {
    PRINTER_DEFAULT, K("Red", 1),   K("Green", 2),  K("Blue", 3),   K("Cyan", 4),     K("Magenta", 5),
    K("Yellow", 6),  K("Cardinal", 7), K("RoyalBlue", 8), K("Black", 9), K("Ruby", 10), K("Violet", 11),
    K("Brown", 12),  K("Custom", 13), END};
const _JOTICKeywordMap JOTICHighlightMappingAlgorithmMap[] = {
    PRINTER_DEFAULT, K("Automatic", 1), K("Pictorial", 2), K("Presentation", 3), K("ColorToHighlight", 4),
    K("Monochrome", 5), END};
const _JOTICKeywordMap JOTICHighlightMismatchMap[] = {PRINTER_DEFAULT, K("UseLoaded", 1), K("CancelJob", 2),
                                                      K("HoldJob", 3), END};
const _JOTICKeywordMap JOTICRenderingMap[] = {PRINTER_DEFAULT,
                                              K("Saturation", 1),
                                              K("RelativeColorimetric", 2),
                                              K("AbsoluteColorimetric", 3),
                                              K("Perceptual", 4),
                                              K("Pure", 5),
                                              K("Automatic", 6),
                                              END};
const _JOTICKeywordMap JOTICRGBSourceProfileMap[] = {PRINTER_DEFAULT, K("OrvelRGB", 1), K("OrvelRGBGamma1", 2),
                                                     K("AdobeRGB", 6), K("sRGB", 4), END};
const _JOTICKeywordMap JOTICCMYKSourceProfileMap[] = {PRINTER_DEFAULT,
                                                      K("Commercial", 14),
                                                      K("FOGRAGlossCoated", 4),
                                                      K("FOGRAMatteCoated", 5),
                                                      K("FOGRAUncoated", 6),
                                                      K("FOGRAWebOffset", 12),
                                                      K("FOGRAPlus", 13),
                                                      K("JapanColor2001Plus", 7),
                                                      K("JapanColor2001Type1", 8),
                                                      K("JapanColor2001Type2", 9),
                                                      K("JapanColor2001Type3", 10),
                                                      K("JapanColor2001Type4", 11),
                                                      K("Native", 1),
                                                      K("SwopCoated", 2),
                                                      K("SwopPlus", 15),
                                                      END};
// On is 1 and Off is 2; neither is 0, so the number must not be used as a truth value.
const _JOTICKeywordMap JOTICOnOffMap[] = {PRINTER_DEFAULT, K("Off", 2), K("On", 1), END};
const _JOTICKeywordMap JOTICDestinationProfileMap[] = {PRINTER_DEFAULT, K("SystemSpecified", 1), END};
const _JOTICKeywordMap JOTICDefaultOnlyMap[] = {PRINTER_DEFAULT, END};
