// The image-shift setup dialog (nib "ImageShiftSetupDialog", window
// "ImageShift") and its reduced variant for background forms (window
// "ImageShiftBackgroundForms"): an option popup, the four offsets as spin
// fields with their pictures, the units and Defaults.
//
// The dialog stores the paper size and plex it is given into the caller's
// record before it opens (so the caller's record shows what the shift
// applies to even when the user cancels); everything else it edits on a
// copy, which goes back to the caller only on OK. "Defaults" resets the
// copy, so Defaults followed by Cancel changes nothing.
//
// Main thread only; no process-wide state.
#pragma once

#include "panels/ImageShift.h"

#define kImageShiftNib CFSTR("ImageShiftSetupDialog")
#define kImageShiftWindow CFSTR("ImageShift")
#define kImageShiftMiniWindow CFSTR("ImageShiftBackgroundForms")

// Control IDs of the dialog (signature 'VPDE').
enum {
  kImageShiftSignature = 'VPDE',
  kISOKButtonID = 1,
  kISCancelButtonID = 2,
  kISDefaultsButtonID = 3,
  kISHelpButtonID = 4,
  kISOptionsLabelID = 963,
  kISOptionPopupID = 964,
  kISJobSettingsLabelID = 965,
  kISPaperSizeLabelID = 966,
  kISPaperSizeTextID = 967,
  kISPlexLabelID = 968,
  kISPlexTextID = 969,
  kISSide1LabelID = 970,
  kISX1FieldID = 971,
  kISX1ArrowsID = 972,
  kISY1FieldID = 973,
  kISY1ArrowsID = 974,
  kISSide2LabelID = 975,
  kISX2FieldID = 976,
  kISX2ArrowsID = 977,
  kISY2FieldID = 978,
  kISY2ArrowsID = 979,
  kISUnitsLabelID = 980,
  kISInchRadioID = 981,
  kISMillimetreRadioID = 982,
  kISX1IconID = 983,
  kISY1IconID = 984,
  kISX2IconID = 985,
  kISY2IconID = 986,
  kISDialogIconID = 987
};

// The ticket key the dialog reads the job's plex from when it is given none.
#define kPMDuplexingKey CFSTR("com.apple.print.PrintSettings.PMDuplexing")

// Runs the setup dialog on *options for the job context (0 the job, 4 an
// exception page). The context must carry the bundle and the ticket. plex
// unset takes the ticket's "PMDuplexing" (4 or missing: simplex). *result
// is 1 after OK, 2 after Cancel; on a nib failure its status is returned,
// *result stays and the record keeps the new paper size and plex.
OSStatus RunModalImageShiftDialog(SInt16 dialogMode, JobContext jobContext, _ImageShiftContext* context,
                                  _IS_Options* options, long paperSize, long plex, short* result);
// The reduced variant: side 1's offsets and the units only, on a simplex
// record (duplex becomes 1). It has no option popup, so it keeps the
// record's option, and its offsets are always editable.
OSStatus RunModalMiniImageShiftDialog(JobContext jobContext, _ImageShiftContext* context, _IS_Options* options,
                                      long paperSize, short* result);

// Resets the record to the defaults of the dialog's "Defaults" button
// (valid, paper size and option unset, inches, offsets 0) and, while the
// context's dialog runs, shows it.
void DefaultImageShift(_ImageShiftContext* context, _IS_Options* options);

// The arrows' range for an X or a Y offset in the units, step 1.
void SetISSpinControlRange(ControlRef arrows, Boolean isX, Boolean inches);
// The arrows' decimals: 2 in inches, 1 in millimetres.
void SetISSpinControlDisplayDecimals(ControlRef arrows, Boolean inches);

// Which offsets an option leaves editable for a plex.
struct ImageShiftFieldStates {
  bool side1;
  bool x2;
  bool y2;
  bool changed;  // false: the option leaves the fields as they are
};
ImageShiftFieldStates ImageShiftFieldStatesFor(SInt32 option, SInt32 duplex);
// Side 2 from side 1 by the option (mirrored, in tandem or left alone).
void ImageShiftApplyOption(SInt32 option, SInt32 x1, SInt32 y1, SInt32* x2, SInt32* y2);

// The dialog's handlers (user data: the context).
OSStatus ImageShiftEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus IconDrawEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
