// The square fold and trim dialogs of a booklet finisher with a
// square-fold and trimming unit: the square fold (on or off, and how square
// the spine is pressed, 62..66) and the trim of the outside edge (on or
// off, and the finished length after trimming, in inches or millimetres).
// Both refuse to open for a paper the unit cannot take
// (checkForSupportedPaperSize): a caution alert lists the sizes it takes,
// and '????' is answered with the context untouched.
//
// They are opened from the booklet creation and the advanced fold dialogs,
// each of which hands them a _FinishingContext carrying the current values
// and copies the values back afterwards. OK writes the context; Cancel
// leaves it as it was.
//
// Trim lengths: trimMinimum and trimMaximum are the allowed finished
// length in millimetres (half the paper length less 20 mm and less 2 mm),
// computed from the page format's paper while the context holds no range;
// without a paper rectangle and without a stored range the trim dialog
// refuses like an unsupported paper. trimLength is the last length
// entered, in trimUnits (67 inches, 68 millimetres); the field shows the
// stored length converted to the unit shown, a click on the other unit
// converts the field, a click on the unit already shown changes nothing.
// The arrows step the field by 0.01 within the range (beeping at its ends);
// on OK the length is clamped to the range before it becomes
// trimLengthValue (hundredths of a millimetre, truncated).
//
// Process-wide state (SquareFoldTrimDialogs.cpp): whichButton, the last
// arrow part pressed (20 up, 21 down); main thread only.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"
#include "platform/ui.h"

#define kSquareFoldWindow CFSTR("SquareFold")
#define kTrimOutsideEdgeWindow CFSTR("TrimOutsideEdge")

// What both answer after refusing the paper.
enum : OSStatus { kFinishingPaperRefused = 0x3F3F3F3F };  // '????'

// Controls of window "SquareFold" (signature 'VPDE').
enum {
  kSquareFoldImagePaneID = 4100,
  kSquareFoldCheckBoxID = 4101,
  kSquareFoldRadioGroupID = 4102,  // positions 1..5 stand for 62..66
  kSquareFoldCancelButtonID = 4103,
  kSquareFoldOKButtonID = 4104,
  kSquareFoldHelpButtonID = 3,
};

// Controls of window "TrimOutsideEdge" (signature 'VPDE').
enum {
  kTrimImagePaneID = 5100,
  kTrimCheckBoxID = 5101,
  kTrimLengthLabelID = 5102,
  kTrimLengthFieldID = 5103,
  kTrimLengthArrowsID = 5104,
  kTrimUnitsLabelID = 5105,
  kTrimUnitsRadioGroupID = 5106,  // 1 inches, 2 millimetres
  kTrimCancelButtonID = 5107,
  kTrimOKButtonID = 5108,
  kTrimRangeTextID = 5109,
  kTrimHelpButtonID = 3,
};

// Reads bundle, squareFoldEnabled and squareFoldValue; writes the last two
// on OK. '????' after refusing the paper, else the window's status.
OSStatus RunModalSquareFoldDialog(_FinishingContext* context);
// Reads bundle and the trim fields; writes trimEnabled, trimLengthValue,
// trimUnits, trimMinimum, trimMaximum and trimLength on OK. '????' after
// refusing the paper, else the window's status.
OSStatus RunModalTrimOutsideEdgeDialog(_FinishingContext* context);

// What a caller hands the two dialogs and takes back: squareFoldTrimAllowed,
// squareFoldEnabled, squareFoldValue (the panel's FinishingSquareFoldValue),
// trimEnabled, trimLengthValue (FinishingTrimLengthValue), trimUnits,
// trimMinimum, trimMaximum and trimLength, between the panel's context and
// a finishing context.
void CopySquareFoldTrimToFinishingContext(const _PaperOutputContext* panel, _FinishingContext* context);
// The same back, all but squareFoldTrimAllowed (the panel decides it).
void CopySquareFoldTrimToPanelContext(const _FinishingContext* context, _PaperOutputContext* panel);

// Whether the length field's number lies within the range of the unit
// shown (0.01 either side allowed; an empty field is valid). When it does
// not, a caution alert gives the range and the answer is false.
Boolean ValidateInputValues(_FinishingContext* context);

// The trim range in the unit of units position 1 (inches) or 2
// (millimetres) as the dialog shows it: "128.50 - 146.50" (caller
// releases).
CFStringRef CopyTrimRangeText(const _FinishingContext* context, SInt32 unitsPosition);

// Handlers; user data the dialog's _FinishingContext. The check box
// handlers run on the check box's hit, after the click toggled it.
OSStatus squareFoldDialogEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus squareFoldCheckBoxHitTestHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus SquareFoldIconDrawHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus trimOuterEdgeDialogEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus trimCheckBoxHitTestHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus TrimOuterEdgeIconDrawHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
