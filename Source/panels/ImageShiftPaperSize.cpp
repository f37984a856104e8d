// The paper name shown by the image-shift dialog.
#include "panels/ImageShiftPaperSize.h"

#include "services/SettingMap.h"
#include "stock/StockMenu.h"

CFStringRef CopyImageShiftPaperSizeText(CFBundleRef bundle, SInt32 paperSize) {
  CFStringRef key = paperSize == kSettingMapUnsetValue ? NULL : LocalizedKeyForTicketValue(StockSizeMap, paperSize);
  return CopySettingMapText(bundle, key ? key : CFSTR("PrinterDefault"));
}
