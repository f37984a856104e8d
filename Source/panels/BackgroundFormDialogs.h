// The two background-form dialogs, both in the nib "BackgroundForms" and
// both working directly on the caller's BackgroundFormsOptions record:
//
// - "Saved Background Form" (window "SaveAs"), opened by the Paper/Output
//   panel's job type "Background Form": the name the job is saved under as
//   a new form, either the job's own name ("UseJobName") or a typed one,
//   with the last ten names typed offered again (history "savedForms").
// - The background-form setup (window "Advanced"), opened by the
//   Booklet/Watermark panel and by the first dialog's setup button: the
//   stored form to merge with (history "existingForms"), the pages it
//   applies to, the image offset and its units. Its window title is the
//   text of "Advanced", the key the Advanced panel's title uses too.
//
// Each dialog changes the record only on its own OK. Because both work on
// the same record, what the setup dialog confirmed stays in the record
// when the Saved Background Form dialog that opened it is then cancelled.
//
// Histories: the combo boxes keep theirs in the input history file
// ("com.orvel.print.inputhistory.plist", VComboBox.h), saved only after
// OK; the Booklet/Watermark panel's form popup reads "existingForms" from
// there. A confirmed name also goes to the front of the record's own
// history (existingFormsArray for the form merged with, newFormsArray for
// a saved form's name, at most ten, no repeats), which the pane writes to
// "com.orvel.print.backgroundforms" when it ends (BackgroundFormsOptions.h);
// the dialogs themselves write no file but the input history.
//
// Page and offset fields are spin controls (SpinControl.h). OK with a
// value typed outside its field's range (a "Once, Then Repeat" page below
// 2 or above 999999, an offset past the image-shift limits) beeps, puts
// the keyboard focus into that field and keeps the dialog open, so no
// clamped value is stored in the user's stead.
//
// Process-wide state: none beyond the constant table BackgroundFormsMap.
// Main thread only.
#pragma once

#include "panels/BackgroundFormsOptions.h"
#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"

#define kBackgroundFormsNib CFSTR("BackgroundForms")
#define kSavedBackgroundFormWindow CFSTR("SaveAs")
#define kBackgroundFormSetupWindow CFSTR("Advanced")
// Keys of the combo boxes' histories in the input history file.
#define kSavedFormsHistoryKey CFSTR("savedForms")
#define kExistingFormsHistoryKey CFSTR("existingForms")
#define kSavedBackgroundFormHelpPage CFSTR("paper_output/job_types/db_saved_background_form_d.htm")
#define kBackgroundFormSetupHelpPage CFSTR("layout_watermark/db_background_form_d.htm")
#define kSavedBackgroundFormPicture CFSTR("JobType_BackgroundForm.gif")

// Control IDs (signature 'VPDE').
enum {
  kBackgroundFormSignature = 'VPDE',
  kBFOKButtonID = 1,
  kBFCancelButtonID = 2,
  // Saved Background Form.
  kBFJobNameLabelID = 1900,
  kBFJobNameComboID = 1901,
  kBFRemovedControlID = 1902,  // in the nib, removed when the dialog opens
  kBFSavedFormPictureID = 1903,
  // Setup.
  kBFFormNameLabelID = 2002,
  kBFFormNameComboID = 2003,
  kBFApplyPagesLabelID = 2004,
  kBFApplyPagesRadioID = 2005,  // 1 throughout the job, 2 once, 3 once then repeat
  kBFFromPageLabelID = 2006,
  kBFFromPageFieldID = 2007,
  kBFFromPageArrowsID = 2008,
  kBFFromPageRangeID = 2009,
  kBFImageShiftLabelID = 2010,
  kBFXPictureID = 2011,
  kBFXLabelID = 2012,
  kBFXFieldID = 2013,
  kBFXArrowsID = 2014,
  kBFImageShiftPictureID = 2015,
  kBFYPictureID = 2016,
  kBFYLabelID = 2017,
  kBFYFieldID = 2018,
  kBFYArrowsID = 2019,
  kBFUnitsLabelID = 2020,
  kBFUnitsRadioID = 2021,  // 1 inches, 2 millimetres
};

// Commands.
enum {
  kBFSetupCommand = 'VBFs',       // the Saved Background Form dialog's setup button
  kBFApplyPagesCommand = 'VBFa',  // the apply-pages radio group
  kBFUnitsCommand = 'VBFu',       // the units radio group
  kBFHelpCommand = 'Vhlp',
  // The job-name combo box's item "UseJobName" stands for this value.
  kBFUseJobNameValue = 'VbfJ',
};

enum {
  kBFHistoryCount = 10,
  kBFNameMaxLength = 255,
  kBFFirstRepeatPage = 2,  // "Once, Then Repeat" from this form page ...
  kBFLastRepeatPage = 999999,  // ... to this one
};

// The job-name combo box's one fixed item: "UseJobName" 'VbfJ'.
extern const _SettingMap BackgroundFormsMap[];

// The "Saved Background Form" dialog on *options. The status of opening the
// nib or the window (then nothing was shown and the record is as it was),
// else of the modal run; paramErr for a NULL bundle or record. *result
// (when given) 1 after OK, 2 after Cancel.
OSStatus RunModalCreateBackgroundFormSetup(CFBundleRef bundle, BackgroundFormsOptions* options, SInt16* result);

// The background-form setup dialog on *options; mode 0 from the
// Booklet/Watermark panel, 1 from the Saved Background Form dialog (the
// dialog is the same). Statuses and *result as above.
OSStatus RunModalBackgroundFormSetup(CFBundleRef bundle, SInt32 mode, BackgroundFormsOptions* options,
                                     SInt16* result);
