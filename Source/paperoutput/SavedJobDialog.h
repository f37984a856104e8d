// The Saved Job dialog: how a saved job is kept (saved, or saved and
// printed), the name it is saved under (the document's name or one of the
// user's, with a history of earlier names), the saved format and secure
// printing with its passcode. It edits the Paper/Output context's saved-job
// fields (SaveDisposition, UseJobName, SavedJobName, MediaType, securePrint,
// SecurePrintPassword) and changes them only when the user confirms; the
// panel's write Sync puts them into "com.orvel.print.JobType".
//
// Nib "SavedJob", window "withFormat"; control signature 'VPDE'.
//
// Secure printing: the passcode is 4 to 10 digits and must be typed twice
// alike. Confirmed with secure printing on and both fields empty, the
// dialog makes a four-digit passcode from the system's random source, tells
// it to the user in a caution notice (marked secret, so that nothing writes
// it to standard error) and closes. The passcode is never written to
// standard error or a log. With secure printing off, the context holds no
// passcode and the ticket none either.
//
// Saved formats: the popup offers the printer's default and PDF. A job
// ticket import may bring one of the other formats the printer knows
// (1 TIFF, 2 multi-page TIFF, 4 and 5 the printer's own); the popup cannot
// show it, and the dialog keeps it (its picture shows it) unless the user
// chooses in the popup. A value no format stands for is the printer's
// default when confirmed.
//
// Process-wide state: none beyond the constant tables below. Main thread
// only.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"

struct _PaperOutputContext;

#define kSavedJobNib CFSTR("SavedJob")
#define kSavedJobWindow CFSTR("withFormat")
// The job names' key in the input history file (VComboBox.h).
#define kSavedJobNamesHistoryKey CFSTR("savedJobNames")
#define kSavedJobHelpPage CFSTR("paper_output/job_types/db_saved_job_d.htm")

enum {
  kSavedJobSignature = 'VPDE',
  kSavedJobSaveOptionID = 2000,    // radio group: 1 save, 2 save and print
  kSavedJobNameLabelID = 2001,
  kSavedJobNameComboID = 2002,
  kSavedJobFormatLabelID = 2003,
  kSavedJobFormatPopupID = 2004,
  kSavedJobSecurePrintID = 2005,   // check box
  // Its six companions: the passcode's label, field and hint, then the
  // confirmation's label, field and hint.
  kSavedJobPasscodeLabelID = 2006,
  kSavedJobPasscodeFieldID = 2007,
  kSavedJobPasscodeHintID = 2008,
  kSavedJobConfirmLabelID = 2009,
  kSavedJobConfirmFieldID = 2010,
  kSavedJobConfirmHintID = 2011,
  kSavedJobSaveIconID = 2012,
  kSavedJobSecureIconID = 2013,
  kSavedJobNameIconID = 2016,
  kSavedJobFormatIconID = 2018,
  kSavedJobOKButtonID = 1,
  kSavedJobCancelButtonID = 2,

  // The job-name combo box's item "UseJobName" stands for this value.
  kSavedJobUseJobNameValue = 'Vujn',
  kSavedJobFormatCommand = 'Vjbf',
  kSavedJobNameHistoryCount = 10,
  kSavedJobNameMaxLength = 255,

  kSecurePrintPasscodeMinLength = 4,
  kSecurePrintPasscodeMaxLength = 10,
  // A passcode made for the user: four decimal digits.
  kSecurePrintPasscodeLowest = 1000,
  kSecurePrintPasscodeHighest = 9999,
};

// The radio buttons of 2000, in order: "Save" 1, "SavePrint" 2.
extern const _SettingMap SavedJobSaveOptionRadioMap[];
// The combo box's one fixed item: "UseJobName" 'Vujn'.
extern const _SettingMap JobNameMap[];
// The format popup: "PrinterDefault" 0x80000000, "PDF" 3.
extern const _SettingMap JobFormatMap[];

// The characters a job name may hold: U+0020 to U+007E and U+00A0 to
// U+00FF, except " * / : ; < > ? \ and |.
#define kSavedJobNameForbiddenCharacters CFSTR("\"*/:;<>?\\|")

// The dialog's working record, zero-filled for one run.
struct SavedJobContext {
  WindowRef window;
  CFBundleRef bundle;
  ControlRef saveOptionGroup;    // 2000
  ControlRef jobNameLabel;       // 2001
  ControlRef jobNameComboBox;    // 2002
  ControlRef jobFormatLabel;     // 2003
  ControlRef jobFormatPopup;     // 2004
  ControlRef securePrintCheckBox;  // 2005
  ControlRef securePrintControls[6];  // 2006 .. 2011
  ControlRef icons[2];           // 2012, 2013
  ControlRef locationComboBox;   // no location is offered; stays NULL
  ControlRef okButton, cancelButton;
  ControlRef nameIcon;           // 2016
  ControlRef jobFormatIcon;      // 2018
  SInt32 jobFormatPosition;      // TicketToUI(JobFormatMap, MediaType): -1 when not listed
  SInt32 jobType;                // the panel's JobType
  SInt32 securePrintOn;          // the check box's value
  Boolean cancelled;             // true until the user confirms
  Boolean jobFormatChosen;       // the user chose in the format popup
  _PaperOutputContext* panelContext;
  EventHandlerUPP eventHandlerUPP;
};

// Runs the dialog for a _PaperOutputContext: the status of opening the nib,
// creating the window or installing its handler (then nothing was shown),
// else 0. The context changes only on OK.
OSStatus RunModalSavedJobDialog(void* panelContext);

// Set-up (looks up and sets up the controls, restores the values, installs
// the handler, focuses the name), context to controls, controls to context.
OSStatus InitializeSavedJobDialogInterface(SavedJobContext* context);
void RestoreUIValuesFromData(SavedJobContext* context);
void SaveUIValuesToData(SavedJobContext* context);
// The end of every run: the job-name combo box is finalised (a confirmed
// name enters the history) and the handler's UPP disposed of. Answers the
// combo box's status.
OSStatus FinalizeSavedJobDialogInterface(SavedJobContext* context);

// The window's handler ({'cntl', 1}, {'cmds', 1}, {'menu', 8}, the input
// limit events) and the format picture's ({'cntl', 4}); user data: the
// SavedJobContext.
OSStatus savedJobEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

// The saved format the dialog stands for now: the popup's, or the kept one
// while the user has not chosen in the popup.
SInt32 SavedJobEffectiveFormat(const SavedJobContext* context);
// The picture of a saved format (a constant): 1 "JobType_JobFormat_TIFF.gif",
// 2 MTIFF, 3 PDF, 4 FRF, 5 FRFDRI, any other "OutputColor_PrnDef.gif".
CFStringRef SavedJobFormatPicture(SInt32 format);

// A passcode made for the user: a number from 1000 to 9999 drawn from the
// system's random source, as decimal text (caller releases); NULL when the
// source fails.
CFStringRef CreateSecurePrintPasscode(void);
