// The printer paper list's status word and fetched list.
//
// Process-wide state (owned here): gPrinterStockBiDiStatus,
// gPrinterStockListParams.
#include "stock/PrinterPaperList.h"

SInt32 gPrinterStockBiDiStatus = kPrinterStockFetchNotStarted;
_PrinterStockListParams gPrinterStockListParams = {NULL};
