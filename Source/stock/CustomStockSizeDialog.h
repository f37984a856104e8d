// The custom paper size dialog: a width and a length in hundredths of a
// millimetre, edited in inches or millimetres with spin controls bounded
// by the printer's custom-size limits, and a preview of the sheet's shape.
// The stock command handler (StockMenuCommands.h) opens it for the "Custom..."
// size.
//
// Units: the locale's measurement system decides the first units and the
// default size: "U.S." inches and US Letter (21590 x 27940), any other
// millimetres and A4 (21000 x 29700). Once the user switches units, later
// runs open in those units (gCurrentUnits) until "Defaults" or another
// switch. In inches the arrows count hundredths of an inch (two decimals
// shown), in millimetres tenths of a millimetre (one decimal):
//   shown in inches       round(hundredths of a mm x 0.393700787) / 10
//   shown in millimetres  hundredths of a mm / 10
//   read from inches      round(hundredths of an inch x 25.4)
//   read from millimetres tenths of a mm x 10
// Switching units converts what is shown (x 0.393700787 or x 2.54, rounded).
// The arrows' range is the PPD's custom-size limits (GetMediaLimits, in
// points) times 100/72 (inches) or 254/72 (millimetres), rounded.
//
// OK takes the values only when both fields hold a number within range and
// above 0 (a printer without custom-size limits has the range 0 to 0, and
// a sheet of no size is never confirmed); otherwise a caution notice says so, both fields show their arrows' values
// again and the dialog stays open.
//
// The preview draws the sheet in proportion, the length arrows' maximum
// filling the preview's width; a printer without custom-size limits (a
// maximum of 0) gets a preview fitted to the sheet itself, and no sheet
// at all while both sides are 0.
//
// Process-wide state (CustomStockSizeDialog.cpp): gCurrentUnits.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

#define kCustomStockSizeNib CFSTR("CustomStockSize")
#define kCustomStockSizeWindow CFSTR("Custom")

// The units of the custom size dialog: 0 not chosen yet, 1 inches, 2
// millimetres (the values of the units radio group).
enum { kUnitsNotChosen = 0, kUnitsInches = 1, kUnitsMillimeters = 2 };

// The units last used in the custom size dialog, for the process.
extern SInt32 gCurrentUnits;

// Controls of the dialog (signature 'VPDE').
enum {
  kCustomSizePreviewID = 1000,
  kCustomSizeLengthLabelID = 1001,
  kCustomSizeLengthFieldID = 1002,
  kCustomSizeLengthArrowsID = 1003,
  kCustomSizeLengthUnitID = 1004,
  kCustomSizeWidthLabelID = 1005,
  kCustomSizeWidthFieldID = 1006,
  kCustomSizeWidthArrowsID = 1007,
  kCustomSizeWidthUnitID = 1008,
  kCustomSizeUnitsLabelID = 1009,
  kCustomSizeUnitsGroupID = 1010,
  kCustomSizeOKButtonID = 1012,
  kCustomSizeCancelButtonID = 1013,
  kCustomSizeDefaultsButtonID = 1014,
  kCustomSizeHelpButtonID = 1015
};

enum { kCustomSizeUnitsCommand = 'UNIT' };

// The working record of one run (on the caller's stack).
struct _CustomStockSizeDialogContext {
  CFBundleRef bundle;
  WindowRef window;
  short result;                        // 1 OK, 2 Cancel
  EventHandlerUPP windowHandler;
  ControlRef preview;                  // 1000
  ControlRef lengthLabel;              // 1001
  ControlRef lengthField;              // 1002
  ControlRef lengthArrows;             // 1003
  ControlRef lengthUnit;               // 1004
  ControlRef widthLabel;               // 1005
  ControlRef widthField;               // 1006
  ControlRef widthArrows;              // 1007
  ControlRef widthUnit;                // 1008
  ControlRef unitsLabel;               // 1009
  ControlRef unitsGroup;               // 1010
  ControlRef okButton;                 // 1012
  ControlRef cancelButton;             // 1013
  ControlRef defaultsButton;           // 1014
  EventHandlerUPP textInputHandler;    // the spin fields' text-input handler
  ControlActionUPP arrowsAction;       // the arrows' action procedure
  SInt32 width;                        // hundredths of a millimetre
  SInt32 length;
  SInt32 defaultUnits;                 // of the locale
  SInt32 defaultWidth;
  SInt32 defaultLength;
  float minWidth;                      // the PPD's custom-size limits, points
  float maxWidth;
  float minLength;
  float maxLength;
  EventHandlerUPP previewHandler;      // draws the preview
};

// Runs the dialog on *width and *length (hundredths of a millimetre; unset
// takes the locale's default size). On OK (*result 1) both are replaced;
// on Cancel (*result 2) they stay. paramErr (-50) for a NULL pointer; else
// the status of making the nib reference or the window (result untouched),
// 0 when the dialog ran.
OSStatus RunModalCustomStockSizeDialog(CFBundleRef bundle, short* result, SInt32* width, SInt32* length);

// The locale's defaults: units and size in hundredths of a millimetre.
void CustomSizeLocaleDefaults(SInt32* units, SInt32* width, SInt32* length);

// The conversions of the dialog (see above).
SInt32 CustomSizeArrowsValue(SInt32 hundredthsOfMM, SInt32 units);
SInt32 CustomSizeHundredthsOfMM(SInt32 arrowsValue, SInt32 units);
SInt32 CustomSizeConvertShown(SInt32 arrowsValue, SInt32 fromUnits, SInt32 toUnits);
SInt32 CustomSizeLimit(float points, SInt32 units);

// The preview's sheet in a preview of bounds, for the arrows' values and
// the length arrows' maximum; false when there is nothing to draw.
bool CustomSizePreviewSheet(const Rect& bounds, SInt32 width, SInt32 length, SInt32 lengthMaximum, CGRect* sheet);

OSStatus InitializeCustomStockSizeDialog(_CustomStockSizeDialogContext* context);
// Labels, decimals and limits for units, the shown values converted; then
// gCurrentUnits = units. Nothing when the units stay and force is false.
void SetUnits(_CustomStockSizeDialogContext* context, SInt32 units, bool force);
// Shows width and length in gCurrentUnits; the radio group shows them.
void SyncToUI(_CustomStockSizeDialogContext* context);
// Reads width and length from the arrows.
void SyncFromUI(_CustomStockSizeDialogContext* context);
OSStatus CustomStockSizeDialogEventHandler(EventHandlerCallRef next, EventRef event, void* context);
OSStatus CustomStockSizePreviewEventHandler(EventHandlerCallRef next, EventRef event, void* context);
