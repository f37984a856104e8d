// The working record of one run of a finishing dialog, and the conventions
// every finishing dialog of the Paper/Output panel follows.
//
// Each dialog run owns one _FinishingContext, zero-filled, on the stack of
// the function that runs the dialog; the window handler, the image draw
// handlers and the functions they call get a pointer to it as user data.
// Commands: 'ok  ' clears `cancelled` and ends the modal loop, 'not!' ends
// it (Cancel), 'Vhlp' opens the dialog's help page and leaves the dialog
// open. A dialog writes the panel context only after its loop ended with
// `cancelled` false; Cancel leaves the panel context as it was.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct _PaperOutputContext;

// Commands of the finishing dialogs.
enum : UInt32 {
  kFinishingOKCommand = 'ok  ',
  kFinishingCancelCommand = 'not!',
  kFinishingHelpCommand = 'Vhlp',
};

// Control signatures: the dynamic radio-button dialogs, the offset and the
// Z-fold half sheet dialogs use 'Vshl'; the others 'VPDE'.
enum : OSType {
  kFinishingShellSignature = 'Vshl',
  kFinishingSignature = 'VPDE',
  // Property creators and tags: the finishing value a radio stands for
  // (SInt32), and the picture an image pane draws (a retained CFStringRef,
  // pointer-sized; see FinishingDialog.h).
  kFinishingValuePropertyCreator = 'FINC',
  kFinishingValuePropertyTag = 'fTaG',
  kFinishingImagePropertyCreator = 'FDRW',
  kFinishingImagePropertyTag = 'dTaG',
};

// The bundle's nib of the finishing dialogs (the offset dialog has its own).
#define kFinishingNib CFSTR("Finishing")

struct _FinishingContext {
  WindowRef window;                    // every dialog: its window
  CFBundleRef bundle;                  // every dialog
  ControlRef oneStapleRadios[4];       // one-staple dialog, choices in table order
  ControlRef twoStaplesRadios[2];      // two-staples dialog
  ControlRef centerStapleRadios[4];    // centre-staple dialog
  ControlRef bindRadios[2];            // bind dialog
  ControlRef foldRadios[2];            // fold dialog
  ControlRef customImagePane, customTextField;  // custom finishing dialog
  ControlRef offsetImagePane, offsetPopup, subsetCheckBox, pagesPerSubsetField, pagesPerSubsetArrows;  // offset
  ControlRef holePunchRadios[4];       // hole-punch dialog
  ControlRef advancedFoldControls[18];  // advanced fold dialog: 1100 .. 1117
  ControlRef squareFoldCheckBox, squareFoldRadioGroup;  // square fold dialog
  ControlRef trimCheckBox, trimLengthLabel, trimUnitsLabel, trimUnitsRadioGroup, trimLengthField, trimLengthArrows,
      trimRangeText;                   // trim dialog
  ControlRef coilImagePanes[2], coilRadios[2];  // coil punch dialog
  WindowRef subDialogWindow;           // square fold and trim dialogs
  Boolean subDialogCancelled;          // square fold and trim dialogs
  Boolean squareFoldTrimAllowed;       // advanced fold dialog
  Boolean squareFoldEnabled;           // square fold and advanced fold dialogs
  SInt32 squareFoldValue;              // square fold setting 62..66
  Boolean trimEnabled;                 // trim and advanced fold dialogs
  SInt32 trimLengthValue;              // trimmed length, hundredths of a millimetre
  SInt32 trimUnits;                    // 67 inches, 68 millimetres
  double trimMinimum, trimMaximum;     // trim range in millimetres
  double trimLength;                   // last entered length, in trimUnits
  ControlRef zFoldRadioGroup;          // Z-fold half sheet dialog
  ControlRef zFoldImagePanes[2];       // Z-fold half sheet dialog
  ControlRef staplingLabel, staplePopup, holePunchLabel, holePunchPopup, locationLabel;  // multiple finishing
  CFArrayRef primaryRadios;            // multiple finishing (values not retained)
  ControlRef mimicPane, secondaryLabel;  // multiple finishing
  ControlRef secondaryRadios[2];       // multiple finishing
  ControlRef zFoldLabel, zFoldPopup;   // multiple finishing
  ControlRef okButton, cancelButton, helpButton;  // custom and advanced fold dialogs
  Boolean cancelled;                   // set true before the modal loop, cleared by 'ok  '
  Boolean drawNormalImageFirst;        // dynamic dialogs: true
  SInt32 savedPagesPerSubset;          // offset dialog
};

// Opens `page` of the bundle's help book (a finishing dialog's 'Vhlp').
void FinishingDialogHelp(const _FinishingContext* context, CFStringRef page);

// Ends the modal loop of the context's window; `confirmed` clears
// `cancelled` ('ok  '), otherwise it is left as it is ('not!').
void FinishingDialogEnd(_FinishingContext* context, bool confirmed);

// Fits OK and Cancel to their titles: OK gets its best rectangle keeping
// its right edge (SetControlBestRect flags 14), Cancel moves left by what
// OK grew and gets its best rectangle the same way. NULL buttons are
// skipped.
void FitFinishingButtons(ControlRef okButton, ControlRef cancelButton);

// The control of the window with that signature and number, or NULL.
ControlRef FinishingControl(WindowRef window, OSType signature, SInt32 id);

// The command a command-process event carries, or 0.
UInt32 FinishingEventCommand(EventRef event);
// The control a control event names, or NULL.
ControlRef FinishingEventControl(EventRef event);
