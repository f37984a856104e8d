// The watermark editor (nib "WatermarkEditor", window "Editor"): the
// app-modal dialog in which a text or picture watermark is made or changed,
// with a live preview drawn from the rendered page, the colour swatch, the
// font dialog (FontPanelDialog.h, the "Font..." button) or the system Font
// Panel (the Show Fonts command), and the choose-file dialog for a picture.
//
// The dialog works on a copy of the caller's record. OK checks the name
// (the text, or the picture's file name): one that another watermark of the
// library already has, or that cannot name a watermark, is refused with an
// alert and the dialog stays open. Otherwise OK gives the copy back to the
// caller, stores it in the library under its name and, for a text, embeds
// its font (convertFont: the library's subset of that font then covers its
// glyphs); the caller keeps the list of names. Cancel leaves the
// caller's record and the library as they were. Previews store nothing.
//
// The preview page is (0, 0, pageWidth, pageHeight) of the record, as
// every preview of a watermark draws it (WatermarkDrawing.h); the position
// arrows range over half that page each way (horizontal: its width,
// vertical: its height) in tenths of an inch or whole millimetres.
//
// Main thread only; no process-wide state.
#pragma once

#include <string>

#include "panels/watermark/WatermarkDrawing.h"
#include "platform/ui.h"

#define kWatermarkEditorNib CFSTR("WatermarkEditor")
#define kWatermarkEditorWindow CFSTR("Editor")
#define kWatermarkEditorHelpPage CFSTR("Layout_Watermark/Watermark/M_Watermark_Editor.htm")

// Control IDs (signature 'VPDE').
enum {
  kWatermarkEditorSignature = 'VPDE',
  kWEOKButtonID = 1,
  kWECancelButtonID = 2,
  kWETextRadioID = 6001,
  kWETextFieldID = 6002,
  kWEFontButtonID = 6004,
  kWEPictureRadioID = 6005,
  kWEFileFieldID = 6006,
  kWEChooseButtonID = 6007,
  kWEAngleLabelID = 6008,
  kWEAngleFieldID = 6009,
  kWEAngleArrowsID = 6010,
  kWEAngleSliderID = 6011,
  kWEScaleLabelID = 6012,
  kWEScaleFieldID = 6013,
  kWEScaleArrowsID = 6014,
  kWEScaleSliderID = 6015,
  kWEDensityLabelID = 6016,
  kWEDensityFieldID = 6017,
  kWEDensityArrowsID = 6018,
  kWEDensitySliderID = 6019,
  kWEPositionLabelID = 6020,
  kWEHorizontalLabelID = 6021,
  kWEHorizontalFieldID = 6022,
  kWEHorizontalArrowsID = 6023,
  kWECenterButtonID = 6024,
  kWEVerticalLabelID = 6025,
  kWEVerticalFieldID = 6026,
  kWEVerticalArrowsID = 6027,
  kWEUnitsRadioID = 6028,
  kWEPreviewLabelID = 6029,
  kWEPreviewID = 6030,
  kWEAngleUnitID = 6031,
  kWEScaleUnitID = 6032
};

// Commands.
enum {
  kWECommandText = 'VwmT',
  kWECommandPicture = 'VwmP',
  kWECommandFont = 'VwmF',
  kWECommandSwatch = 'Vswh',
  kWECommandChooseFile = 'VwCF',
  kWECommandCenter = 'VwmC',
  kWECommandUnits = 'VwmU',
  kWECommandHelp = 'Vhlp',
  kWECommandShowFonts = 'shfp'  // the standard Show Fonts command: the system Font Panel
};

// The most characters of a watermark text.
constexpr long kWatermarkTextMaxLength = 100;

// The colour swatch's place in the window.
constexpr CGFloat kWatermarkSwatchX = 281, kWatermarkSwatchY = 43, kWatermarkSwatchWidth = 53,
                  kWatermarkSwatchHeight = 30;

struct _WatermarkEditorContext {
  WindowRef window = NULL;
  CFBundleRef bundle = NULL;
  SInt16 result = 2;  // 1 OK, 2 Cancel
  EventHandlerUPP handler = NULL;
  ControlActionUPP sliderAction = NULL;
  ControlRef textRadio = NULL, textField = NULL, fontButton = NULL, pictureRadio = NULL, fileField = NULL,
             chooseButton = NULL;
  ControlRef angleLabel = NULL, angleField = NULL, angleArrows = NULL, angleSlider = NULL, angleUnit = NULL;
  ControlRef scaleLabel = NULL, scaleField = NULL, scaleArrows = NULL, scaleSlider = NULL, scaleUnit = NULL;
  ControlRef densityLabel = NULL, densityField = NULL, densityArrows = NULL, densitySlider = NULL;
  ControlRef positionLabel = NULL, horizontalLabel = NULL, horizontalField = NULL, horizontalArrows = NULL;
  ControlRef centerButton = NULL, verticalLabel = NULL, verticalField = NULL, verticalArrows = NULL;
  ControlRef unitsRadio = NULL, previewLabel = NULL, preview = NULL, okButton = NULL, cancelButton = NULL;
  ControlRef swatch = NULL;
  SInt32 metric = 0;  // 1 when the locale does not measure in U.S. units
  SInt32 units = 0;   // what the position arrows show
  bool ready = false;  // the controls show the record: the preview may read them
  bool previewRendered = false;
  _WatermarkPreview previewBuffer;
  _WatermarkData* record = NULL;  // the dialog's working copy
  std::string originalName;       // the record's name when the dialog opened
};

// Runs the editor on *record (its page size set by the caller). paramErr
// for a NULL result or record; the status of opening the nib or the
// window; else noErr with *result 1 (OK) or 2 (Cancel).
OSStatus RunModalWatermarkEditorDialog(CFBundleRef bundle, _WatermarkData* record, WindowRef parent, CFStringRef title,
                                       SInt16* result);

// Renders the preview page when the controls show something the record
// does not hold yet (taking it into the record), or always with force.
void renderWatermarkIfNecessary(_WatermarkEditorContext* context, Boolean force);
