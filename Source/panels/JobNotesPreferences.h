// The Job Notes preferences: three switches (the document's name as the job
// name, the login name as the sender's and as the recipient's name) kept in
// the user's preference file "com.orvel.print.jobnotes.plist", and the
// small dialog that edits them.
//
// The file is an XML property-list dictionary with "useDocumentNameAsJobName",
// "useLoginNameAsSenderName" and "useLoginNameAsRecipientName", each a
// 32-bit number 0 or 1; a missing file, key or Preferences folder reads as 1,
// and so does a value that is not a number (any number but 0 is on). The
// dialog writes the file when the user confirms it.
//
// Process-wide state: none. Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

#define kJobNotesPreferencesFileName CFSTR("com.orvel.print.jobnotes.plist")
#define kJobNotesUseDocumentNameKey CFSTR("useDocumentNameAsJobName")
#define kJobNotesUseLoginNameAsSenderKey CFSTR("useLoginNameAsSenderName")
#define kJobNotesUseLoginNameAsRecipientKey CFSTR("useLoginNameAsRecipientName")
#define kJobNotesPreferencesWindowName CFSTR("JobNotesPrefs")
#define kJobNotesPreferencesHelpPage CFSTR("job_notes_d/db_preferences_d.htm")

enum {
  kJobNotesPreferencesSignature = 'Vjnp',
  kJobNotesUseDocumentNameCheckID = 9000,
  kJobNotesSenderLoginCheckID = 9001,
  kJobNotesRecipientLoginCheckID = 9002,
};

// 1 on, 0 off.
struct JobNotesPreferencesOptions {
  SInt32 useDocumentNameAsJobName;
  SInt32 useLoginNameAsSenderName;
  SInt32 useLoginNameAsRecipientName;
};

// Reads the file into *options (1 for whatever is missing); 0, or -50 for
// NULL.
OSStatus RetrieveJobNotesPreferences(JobNotesPreferencesOptions* options);
// Writes the three values as the whole file: 0, -1 when the dictionary
// cannot be made (a failed write is reported on standard error and answers
// 0 too).
OSStatus StoreJobNotesPreferences(const JobNotesPreferencesOptions* options);

// Runs the dialog (nib "JobNotes", window "JobNotesPrefs") on the values of
// the file. OK (*result 1) stores them and copies them to *options; Cancel (*result 2) changes nothing. The error of the nib or
// window (nothing shown, *result untouched), else 0. mode and jobContext
// do not change the dialog.
OSStatus RunModalJobNotesPreferencesDialog(CFBundleRef bundle, SInt32 mode, SInt32 jobContext,
                                           JobNotesPreferencesOptions* options, short* result);
