// The printer's paper list as the worker task fetches it: the status word
// the panels and the named-paper dialog read, and the fetched media list
// handed from the worker to the main thread.
//
// Process-wide state (owned by PrinterPaperList.cpp; written on the main
// thread, the fetched list read there only after the worker reported its
// completion):
//   gPrinterStockBiDiStatus  kPrinterStockFetch... below; no fetch at load
//   gPrinterStockListParams  its stockList: a CFMutableArray of Stock*
//                            (no retain callbacks; the array owns the
//                            stocks), NULL before the first answer
#pragma once

#include "platform/cf.h"

constexpr SInt32 kPrinterStockFetchFailed = 1;
constexpr SInt32 kPrinterStockFetchInProgress = 2;
constexpr SInt32 kPrinterStockFetchDone = 3;
constexpr SInt32 kPrinterStockFetchNotStarted = 4;

struct _PrinterStockListParams {
  CFMutableArrayRef stockList;
};

extern SInt32 gPrinterStockBiDiStatus;
extern _PrinterStockListParams gPrinterStockListParams;
