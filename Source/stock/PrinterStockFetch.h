// The printer's paper list over IPP: one Get-Printer-Attributes request for
// "media-col-database", each media collection of the answer turned into a
// Stock, and the converters from the printer's keywords to stock codes.
//
// Time limits: the connection must be made within
// kPrinterStockConnectTimeout and the whole exchange (request sent, answer
// read) must end within kPrinterStockExchangeTimeout; a printer that
// accepts and never answers, or answers too slowly (a byte now and then, a
// header without end), is a failed fetch then: the exchange's connection is
// shut down at its deadline whatever the printer sends. A caller's cancel
// flag ends the exchange within kPrinterStockCancelPollInterval; while it
// connects, libcups looks at the flag itself, between short polls. Name
// resolution is the system resolver's and has its own limits.
//
// The fetched list goes from the worker to the main thread through a
// hand-over slot: the worker puts each successful answer's list there, and
// the main thread takes it (AdoptFetchedPrinterStockList) when the worker's
// completion message (204) arrives, so gPrinterStockListParams is only ever
// written and read on the main thread.
//
// Process-wide state owned by PrinterStockFetch.cpp: the hand-over slot
// (the last fetched list not yet taken, under a mutex).
#pragma once

#include "platform/cf.h"
#include "stock/Stock.h"

constexpr double kPrinterStockConnectTimeout = 5.0;
constexpr double kPrinterStockExchangeTimeout = 8.0;
constexpr double kPrinterStockCancelPollInterval = 0.05;

// Status codes of a fetch.
constexpr OSStatus kPrinterStockNoMemory = -108;      // memFullErr
constexpr OSStatus kPrinterStockNoConnection = -3264;  // no connection was made
constexpr OSStatus kPrinterStockNoAnswer = -3265;      // no answer, a broken one, or time out
constexpr OSStatus kPrinterStockIPPError = -3266;      // the printer answered an IPP error status

// Asks the printer at host (a name or an address, without port) on port
// (IPP's default when 0) for its media collection database. 0 when the
// answer came with a successful status: its list (a default Stock per media
// collection of "media-col-database", in order; possibly empty) is put into
// the hand-over slot, replacing a list not yet taken. Any other result
// leaves the slot alone and prints its line to standard error. cancel may
// be NULL.
OSStatus RetrievePrinterStockLibrary(CFStringRef host, SInt32 port, int* cancel = nullptr);

// The request and conversion of RetrievePrinterStockLibrary without the
// hand-over: on 0, *stocks is a new CFMutableArray of Stock* that the caller
// owns (ReleasePrinterStockList).
OSStatus FetchPrinterStockList(CFStringRef host, SInt32 port, int* cancel, CFMutableArrayRef* stocks);

// Main thread: the list of the last successful fetch, when the hand-over
// slot holds one, becomes gPrinterStockListParams.stockList (the earlier
// list and its stocks are freed). Answers whether a list was taken.
Boolean AdoptFetchedPrinterStockList();
// Frees a list in the hand-over slot that nobody took (a list of another
// printer's worker).
void DiscardFetchedPrinterStockList();
// Frees a list of Stock* and its stocks. NULL does nothing.
void ReleasePrinterStockList(CFMutableArrayRef stocks);

// ---- Converters (keywords compared without regard to case) ----

// The stock type of a media collection from its media-type, media-pre-printed
// and media-recycled keywords (each may be NULL) and media-order-count
// (orderCount, kSettingMapUnsetValue when absent).
SInt32 convertJOTICTypeToIndex(CFStringRef mediaType, CFStringRef prePrinted, CFStringRef recycled,
                               SInt32 orderCount);
// The stock colour of a media-color keyword; 10 (custom) for any keyword not
// in the table, unset for NULL.
SInt32 convertJOTICColorToIndex(CFStringRef mediaColor);
// The coating type of a coated side's keyword; unset for other keywords.
SInt32 convertJOTICCoatingTypeToIndex(CFStringRef coating);
// sidesCoated and coatingType from the front and back coating keywords
// (each may be NULL: absent); unset where the rule derives nothing.
void convertJOTICSidesCoatedAndCoatingType(CFStringRef frontCoating, CFStringRef backCoating, SInt32* sidesCoated,
                                          SInt32* coatingType);
// punched from media-hole-count: 1 for 0, 2 for 2 to 4, unset otherwise.
SInt32 convertJOTICHoleCountToPunched(SInt32 holeCount);
