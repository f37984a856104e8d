// The paper name shown by the image-shift dialog.
#include "panels/ImageShiftPaperSize.h"

#include "shell/SettingMap.h"

CFStringRef CopyImageShiftPaperSizeText(CFBundleRef bundle, SInt32 paperSize) {
  (void)paperSize;
  return CopySettingMapText(bundle, CFSTR("PrinterDefault"));
}
