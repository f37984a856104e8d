// The text summary of a stock, one line per attribute the user chose
// ("Paper Color: Blue"), as the stock menus' summary views, the special
// pages' descriptions and the named-paper list's help tags show it.
//
// Every text comes from the bundle's "Localizable" table (fallback
// "STRING NOT FOUND"); a line is the label, the localized ":" and the value.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"
#include "stock/Stock.h"

// The stock source that feeds the sheets from the post-print inserter.
constexpr SInt32 kStockSourcePostPrintInserter = 10;

// The summary lines joined by separator (caller releases); NULL for a NULL
// bundle or stock. A stock with a source has one line, "- " and the
// inserter's label, for source 10 and none for any other source. Otherwise,
// in order: the named-paper name (and nothing more when the stock is
// name-only), the size (set, and not the job's stock), the colour and the
// type (set, or the job's stock), the weight (set, or the job's stock).
// The type of an ordered (6) or pre-cut tab (4) stock carries its modulus,
// "Sets (5)"; so does the printer's tab stock (24, 33) with a modulus above
// 0, named by the PPD's text of its "MediaType" choice, or by the choice
// keyword when the PPD offers no such choice.
CFStringRef GenerateStockSummary(CFBundleRef bundle, JobContext context, Stock* stock, CFStringRef separator);

// Shows the summary lines joined by "\n" in the read-only text view; an
// empty summary shows "PrinterDefault" for the job's stock and
// "UseJobSetting" for a page's; a NULL stock shows nothing. paramErr (-50)
// for a NULL bundle or view, else noErr.
OSStatus ShowStockSummary(CFBundleRef bundle, ControlRef textView, Stock* stock, JobContext context);

// When the size line is shown: set and not the job's stock (the stock
// menus), or set or the job's stock (the pads' back cover).
enum StockSummarySizeLine { kStockSizeLineUnlessJob, kStockSizeLineWhenSetOrJob };
// GenerateStockSummary and ShowStockSummary with the size line's rule.
CFStringRef GenerateStockSummaryWithSizeLine(CFBundleRef bundle, JobContext context, Stock* stock,
                                             CFStringRef separator, StockSummarySizeLine rule);
OSStatus ShowStockSummaryWithSizeLine(CFBundleRef bundle, ControlRef textView, Stock* stock, JobContext context,
                                      StockSummarySizeLine rule);

// The label of the post-print inserter (caller releases): the installed
// feature's label, else the localized "PostPrintInserterKey". Never NULL.
CFStringRef CopyPostPrintInserterLabel(CFBundleRef bundle);
