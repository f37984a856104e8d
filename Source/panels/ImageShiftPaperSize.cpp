// The paper name shown by the image-shift dialog.
#include "panels/ImageShiftPaperSize.h"

#include "shell/SettingMap.h"
#include "stock/StockMaps.h"

// The stock's size table names every size a stock can have; the stock
// menus' own size table (which names size 7 differently) takes its place
// once the stock menus are part of the product.
CFStringRef CopyImageShiftPaperSizeText(CFBundleRef bundle, SInt32 paperSize) {
  CFStringRef key = paperSize == kSettingMapUnsetValue
                        ? NULL
                        : LocalizedKeyForPaperSizeTicketValue(CompleteStockSizeMap, paperSize);
  return CopySettingMapText(bundle, key ? key : CFSTR("PrinterDefault"));
}
