// The highlight-colour dialogs of the nib "HighlightColorSetupDialog": the
// setup dialog (window "HighlightColorSetupDialog": printing colour,
// mapping algorithm, mismatch action and mapping colour, each a popup with
// its preview picture), and the custom colour dialog in its three modes
// (window "CustomHighlightColorSetupDialog": a custom mapping colour as
// sRGB or HSV with a colour preview; window
// "CustomOrvelHighlightColorSetupDialog": a maker colour number of the
// mapping or of the printing colour).
//
// Every dialog edits a copy of the caller's record and copies it back only
// on OK. Choosing the custom or the maker colour in the setup dialog opens
// the custom dialog on the setup dialog's copy, so what it confirms stays
// only when the setup dialog ends with OK too; cancelling it puts the popup
// back to the colour chosen before.
//
// OK with a component or maker number that is not a number within its
// range (as typed) does not close the dialog: it beeps and shows the
// nearest value the field takes, for the person to confirm.
//
// Main thread only; no process-wide state.
#pragma once

#include "panels/HighlightColor.h"

#define kHighlightColorNib CFSTR("HighlightColorSetupDialog")
#define kHighlightColorSetupWindow CFSTR("HighlightColorSetupDialog")
#define kCustomHighlightColorWindow CFSTR("CustomHighlightColorSetupDialog")
#define kCustomOrvelHighlightColorWindow CFSTR("CustomOrvelHighlightColorSetupDialog")
#define kHighlightColorHelpPage CFSTR("image_options/db_highlight_color.htm")

// Control IDs of the three windows (signature 'VPDE').
enum {
  kHLCSignature = 'VPDE',
  kHLCOKButtonID = 1,
  kHLCCancelButtonID = 2,
  kHLCHelpButtonID = 3,
  kHLCPrintingLabelID = 930,
  kHLCPrintingPopupID = 931,
  kHLCAlgorithmLabelID = 932,
  kHLCAlgorithmPopupID = 933,
  kHLCMismatchLabelID = 934,
  kHLCMismatchPopupID = 935,
  kHLCMappingLabelID = 936,
  kHLCMappingPopupID = 937,
  kHLCAlgorithmPreviewID = 938,
  kHLCMappingPreviewID = 939,
  kHLCPrintingPreviewID = 940,
  kHLCMismatchPreviewID = 941,
  kHLCColorTypeLabelID = 1000,
  kHLCColorTypePopupID = 1001,
  kHLCComponent1LabelID = 1010,
  kHLCComponent1FieldID = 1011,
  kHLCComponent1ArrowsID = 1012,
  kHLCComponent2LabelID = 1020,
  kHLCComponent2FieldID = 1021,
  kHLCComponent2ArrowsID = 1022,
  kHLCComponent3LabelID = 1030,
  kHLCComponent3FieldID = 1031,
  kHLCComponent3ArrowsID = 1032,
  kHLCColorPreviewID = 1040,
  kHLCOrvelLabelID = 1100,
  kHLCOrvelFieldID = 1101,
  kHLCOrvelArrowsID = 1102,
  kHLCOrvelRangeID = 1103
};

// The custom dialog's modes.
enum {
  kCustomHighlightMappingColorMode = 1,
  kCustomOrvelMappingColorMode = 3,
  kCustomOrvelPrintingColorMode = 4
};

// The working record of one run of a dialog; a dialog finds only its own
// controls and leaves the others NULL.
struct ColorSetupHLCContext {
  WindowRef window;
  SInt16 result;  // 1 OK, 2 Cancel
  HLC_Options options;  // the copy edited
  CFBundleRef bundle;
  JobContext jobContext;
  EventHandlerUPP handler;
  ControlRef printingLabel, printingPopup, printingPreview;
  ControlRef algorithmLabel, algorithmPopup, algorithmPreview;
  ControlRef mismatchLabel, mismatchPopup, mismatchPreview;
  ControlRef mappingLabel, mappingPopup, mappingPreview;
  ControlRef okButton, cancelButton, helpButton;
  ControlRef colorTypeLabel, colorTypePopup;
  ControlRef componentLabels[3], componentFields[3], componentArrows[3];
  ControlRef colorPreview;
  ControlRef orvelLabel, orvelField, orvelArrows, orvelRange;
};

// The setup dialog on *options for the job context. *result is 1 after OK
// (the record then holds the dialog's choices), 2 after Cancel; a nib or
// window that cannot be made answers its error and leaves *result and the
// record as they were.
OSStatus RunModalHighlightColorSetupDialog(CFBundleRef bundle, JobContext jobContext, HLC_Options* options,
                                           short* result);
// The custom colour dialog in a mode (1 custom mapping colour, 3 maker
// number of the mapping colour, 4 of the printing colour), as above.
OSStatus RunModalCustomHighlightColorSetupDialog(CFBundleRef bundle, JobContext jobContext, long mode,
                                                 HLC_Options* options, short* result);

// The picture a setup-dialog preview shows for its popup's value (a
// constant, not owned); NULL when it shows none.
CFStringRef HighlightColorPreviewPicture(SInt32 previewID, SInt32 value);

// The colour the custom dialog's preview paints: an sRGB colour (0 to 255
// each) shifted left by 8 bits, or an HSV colour (hue 0 to 360, saturation
// and value 0 to 100) through HSV2RGB, each fraction a SmallFract that a
// whole 1 leaves at its largest value rather than wrapping to 0.
RGBColor HighlightColorPreviewColor(Boolean isRGB, SInt32 c1, SInt32 c2, SInt32 c3);

// The dialogs' handlers (user data: the context).
OSStatus HighlightColorSetupDialogEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus CustomHighlightColorSetupDialogEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
