// The stock icon's pictures and its draw handler.
#include "stock/StockIcon.h"

#include <string>
#include <vector>

#include "services/ImageImportManager.h"
#include "stock/StockMenu.h"

namespace {

// The sheet's shape by type; every type not listed is "Plain".
struct BaseRow {
  SInt32 type;
  const char* base;
};
// Each type stands here once, so the scan in CopyStockIconPictureNames finds at most one row.
// Several types may share a shape: 4, 24 and 33 all give "Pre-CutTab".
const BaseRow kBases[] = {{8, "Envelope"},   {5, "FullCutTab"}, {4, "Pre-CutTab"}, {24, "Pre-CutTab"},
                          {33, "Pre-CutTab"}, {26, "Reloaded"},  {28, "Reloaded"},  {30, "Reloaded"},
                          {32, "Reloaded"},   {36, "Reloaded"},  {38, "Reloaded"}};

// The sheet's colour by colour code; every colour not listed (white,
// custom, unset) is "White".
struct ColourRow {
  SInt32 color;
  const char* name;
};
const ColourRow kColours[] = {{2, "Blue"},       {3, "Yellow"}, {4, "Green"}, {5, "Pink"},  {6, "Clear"},
                              {7, "Buff"},       {8, "Goldenrod"}, {9, "Red"}, {11, "Ivory"}, {12, "Gray"},
                              {13, "Orange"}};

// The overlay of what the sheet is, by type, after the labels and punch
// overlays; a type may name two (archival is also heavyweight).
struct TypeOverlayRow {
  SInt32 type;
  const char* overlay;
};
// Rows of one type are drawn in table order, so for 45 the archival picture lies under the
// heavyweight one. The order between different types has no effect.
const TypeOverlayRow kTypeOverlays[] = {
    {2, "Paper_Overlay-LightweightGloss.gif"},  // not on a clear sheet
    {3, "Paper_Overlay-Pre-Printed.gif"},
    {6, "Paper_Overlay-OrderedStock.gif"},
    {12, "Paper_Overlay-Heavyweight.gif"},
    {27, "Paper_Overlay-Heavyweight.gif"},
    {35, "Paper_Overlay-Heavyweight.gif"},
    {14, "Paper_Overlay-Letterhead.gif"},
    {15, "Paper_Overlay-Custom1.gif"},
    {16, "Paper_Overlay-Custom2.gif"},
    {17, "Paper_Overlay-Custom3.gif"},
    {18, "Paper_Overlay-Custom4.gif"},
    {19, "Paper_Overlay-Custom5.gif"},
    {20, "Paper_Overlay-Custom6.gif"},
    {21, "Paper_Overlay-Custom7.gif"},
    {22, "Paper_Overlay-Other.gif"},
    {25, "Paper_Overlay-LablesHeavyweight.gif"},
    {39, "Paper_Overlay-LablesHeavyweight.gif"},
    {26, "Paper_Overlay-HeavyweightReloaded.gif"},
    {28, "Paper_Overlay-HeavyweightReloaded.gif"},
    {36, "Paper_Overlay-HeavyweightReloaded.gif"},
    {29, "Paper_Overlay-LightweightGloss.gif"},
    {30, "Paper_Overlay-LightweightGlossReloaded.gif"},
    {31, "Paper_Overlay-HeavyweightGloss.gif"},
    {37, "Paper_Overlay-HeavyweightGloss.gif"},
    {32, "Paper_Overlay-HeavyweightGlossReloaded.gif"},
    {38, "Paper_Overlay-HeavyweightGlossReloaded.gif"},
    {40, "Paper_Overlay-RoughSurface.gif"},
    {45, "Paper_Overlay-Archival.gif"},
    {45, "Paper_Overlay-Heavyweight.gif"},
};

// These repeat codes used in the tables above and must change together with them: 8 is also the
// "Envelope" row, and colour 6 the "Clear" row.
constexpr SInt32 kTypeTransparency = 2;
constexpr SInt32 kTypeEnvelope = 8;
constexpr SInt32 kTypeLabels = 9;
constexpr SInt32 kTypeRecycled = 10;
constexpr SInt32 kTypePunched = 11;
constexpr SInt32 kTypeHeavyweightLabels = 25;
constexpr SInt32 kColorClear = 6;
// A value of the stock's punched field, not a type code like kTypePunched; a sheet can be punched
// by either.
constexpr SInt32 kPunched = 2;

void append(CFMutableArrayRef names, const std::string& name) {
  CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
  CFArrayAppendValue(names, text);
  // The array's callbacks retain the string, so after this release the array alone keeps it alive.
  CFRelease(text);
}

}  // namespace

// The order of the appends is the drawing order, since the handler draws the array from front to
// back. A Goldenrod (8) envelope (type 8) with punched 2 gives "Paper_Envelope-Goldenrod.gif",
// then "Paper_Overlay-HolePunchedEnvelope.gif".
CFArrayRef CopyStockIconPictureNames(const Stock* stock) {
  if (!stock) return nullptr;
  const SInt32 type = stock->type();
  const SInt32 color = stock->color();
  CFMutableArrayRef names = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);

  std::string base = "Plain";
  for (const BaseRow& row : kBases)
    if (row.type == type) base = row.base;
  std::string colour = "White";
  for (const ColourRow& row : kColours)
    if (row.color == color) colour = row.name;
  append(names, "Paper_" + base + "-" + colour + ".gif");

  if (type == kTypeRecycled) append(names, "Paper_Overlay-Recycled.gif");
  if (type == kTypeLabels || type == kTypeHeavyweightLabels) append(names, "Paper_Overlay-Labels.gif");
  // One test with "or" adds the holes once even when field and type both say punched. The envelope
  // variant is reached through the field alone, because an envelope's type is 8 and not 11.
  if (stock->punched() == kPunched || type == kTypePunched)
    append(names, type == kTypeEnvelope ? "Paper_Overlay-HolePunchedEnvelope.gif" : "Paper_Overlay-HolePunched.gif");
  // The loop has no break because type 45 has two rows and needs both.
  for (const TypeOverlayRow& row : kTypeOverlays) {
    if (row.type != type) continue;
    // An unpunched clear transparency ends up with "Paper_Plain-Clear.gif" alone. The test looks
    // at type and colour, not at the overlay, so it would suppress any further row given to type 2
    // as well.
    if (type == kTypeTransparency && color == kColorClear) continue;
    append(names, row.overlay);
  }
  return names;
}

OSStatus StockIconEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlDraw) return eventNotHandledErr;
  auto* data = static_cast<_StockMenuCommandEventHandlerData*>(userData);
  if (!data || !data->iconControl) return eventNotHandledErr;
  // Done before the stock is looked at, so a control whose stock has gone is still erased and does
  // not keep showing the earlier pictures.
  DrawImage(nullptr, data->iconControl, false);
  if (!data->stock) return eventNotHandledErr;
  if (CFArrayRef names = CopyStockIconPictureNames(data->stock)) {
    for (CFIndex i = 0, n = CFArrayGetCount(names); i < n; ++i)
      DrawImage(static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i)), data->iconControl, true);
    CFRelease(names);
  }
  return eventNotHandledErr;
}
