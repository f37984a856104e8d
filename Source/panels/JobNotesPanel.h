// The Job Notes sub-panel: the job's name, its sender and its recipient
// (combo boxes with input histories and one special item each: the
// document's name for the job, the login name for sender and recipient),
// the banner message, the job start message and a line of additional
// information that the printer prints with the job, and their nine ticket
// keys "com.orvel.print.JobNotes...".
//
// Files: this one (context, entry points, ticket synchronisation),
// JobNotesControls.cpp (building the panel at the first Open, context and
// controls, the panel's handlers), JobNotesPreferences.h (the preferences
// record, its file and dialog).
//
// What the write Sync stores for the names follows the flags, whether or
// not the panel was ever opened: a typed name (flag false) is written as
// typed; the job-name item writes the document's name (the print-settings
// ticket's "com.apple.print.JobInfo.PMJobName", which the print dialog
// fills from the document), else the login name; the login-name item
// writes the login name (the console user of the system facts). A name
// that is not there (no document's name and no console user) removes its
// key.
//
// Histories: each combo box reads its history once, when the panel is
// built, and Terminate writes the three back (only when a typed name is
// new); Sync and panel switches write no file.
//
// Process-wide state: none beyond the constant tables (each pane has its
// own JobNotesContext). Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "panels/JobNotesPreferences.h"
#include "services/PaneServices.h"
#include "services/SettingMap.h"

#define kJobNotesNibName CFSTR("JobNotes")
#define kJobNotesPanelWindowName CFSTR("JobNotesEnhanced")
#define kJobNotesTitleKey CFSTR("JobNotes")

// Ticket keys (print-settings ticket, client "com.orvel.printingmanager").
#define kJobNotesClient CFSTR("com.orvel.printingmanager")
#define kJobNotesMessageKey CFSTR("com.orvel.print.JobNotesMessage")
#define kJobNotesSheetMessageKey CFSTR("com.orvel.print.JobNotesSheetMessage")
#define kJobNotesAdditionalInfoKey CFSTR("com.orvel.print.JobNotesAdditionalInfo")
#define kJobNotesUseJobNameKey CFSTR("com.orvel.print.JobNotesUseJobName")
#define kJobNotesJobNameKey CFSTR("com.orvel.print.JobNotesJobName")
#define kJobNotesSenderUseLoginNameKey CFSTR("com.orvel.print.JobNotesSenderUseLoginName")
#define kJobNotesSenderNameKey CFSTR("com.orvel.print.JobNotesSenderName")
#define kJobNotesRecipientUseLoginNameKey CFSTR("com.orvel.print.JobNotesRecipientUseLoginName")
#define kJobNotesRecipientKey CFSTR("com.orvel.print.JobNotesRecipient")

// History keys of the input history file (VComboBox.h).
#define kJobNotesJobNameHistoryKey CFSTR("jobNotesJobName")
#define kJobNotesSenderHistoryKey CFSTR("jobNotesSenderName")
#define kJobNotesRecipientHistoryKey CFSTR("jobNotesRecipientName")

#define kJobNotesBannerPicture CFSTR("JobNotes_BannerMessage.gif")
#define kJobNotesInstructionsPicture CFSTR("JobNotes_SpecialInstructions.gif")

// Controls of the panel (signature 'Vshl').
enum {
  kJobNotesSignature = 'Vshl',
  kJobNotesJobNameLabelID = 100,
  kJobNotesSenderLabelID = 101,
  kJobNotesRecipientLabelID = 102,
  kJobNotesBannerLabelID = 103,
  kJobNotesStartMessageLabelID = 104,
  kJobNotesAdditionalInfoLabelID = 105,
  kJobNotesPanelViewID = 2000,
  kJobNotesJobNameComboID = 2001,
  kJobNotesSenderComboID = 2002,
  kJobNotesRecipientComboID = 2003,
  kJobNotesSheetMessageFieldID = 2004,
  kJobNotesMessageFieldID = 2005,
  kJobNotesPreferencesButtonID = 2006,
  kJobNotesBannerIconID = 2007,
  kJobNotesInstructionsIconID = 2008,
  kJobNotesAdditionalInfoFieldID = 2010,
  kJobNotesAdditionalIconID = 2011,

  // The special items of the combo boxes.
  kJobNotesUseJobNameValue = 'Vujn',
  kJobNotesUseLoginNameValue = 'JnUL',

  kJobNotesHistoryCount = 10,
  kJobNotesNameMaxLength = 255,
  kJobNotesMessageMaxLength = 1000,
  kJobNotesAdditionalInfoMaxLength = 255,
};

// The job-name combo box's one row, "UseJobName" 'Vujn' (the Saved Job
// dialog's JobNameMap, shared).
extern const _SettingMap JobNameMap[];
// The sender's and recipient's one row: "UseLoginName" 'JnUL'.
extern const _SettingMap LoginNameMap[];

struct JobNotesContext {
  Boolean opened;          // set by the first Open
  CFBundleRef bundle;
  CFStringRef title;       // owned
  WindowRef window;        // owner of the pane, set by Open
  CFMutableStringRef jobName, senderName, recipientName;  // owned
  CFMutableStringRef sheetMessage, message, additionalInfo;  // owned
  ControlRef pane;         // the shell's user pane given to Initialize
  ControlRef panelView;    // 2000
  ControlRef jobNameCombo, senderCombo, recipientCombo;  // 2001 .. 2003
  ControlRef sheetMessageField, messageField, additionalInfoField;  // 2004, 2005, 2010
  ControlRef preferencesButton;  // 2006
  ControlRef bannerIcon, instructionsIcon, additionalIcon;  // 2007, 2008, 2011
  CFBooleanRef useJobName, senderUseLoginName, recipientUseLoginName;
  EventHandlerRef keyHandlers[3];  // the Return-key handler of each text field
  JobNotesPreferencesOptions preferences;
  EventHandlerUPP panelHandlerUPP, drawHandlerUPP;
};

extern "C" OSStatus GetJobNotesPanelInterface(PDEPanelInterface** out);

// The entry points (the context is the JobNotesContext*).
OSStatus JobNotesPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title, UInt32* maxH,
                          UInt32* maxV);
OSStatus JobNotesInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef pane,
                            PMPrintSession session);
OSStatus JobNotesSync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus JobNotesGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
OSStatus JobNotesOpen(PMPDEContext context);
OSStatus JobNotesClose(PMPDEContext context);
OSStatus JobNotesTerminate(PMPDEContext context, OSStatus status);

// Direction 1 reads the ticket into the context (and the controls, once
// built); 0 writes the context (after reading the controls) into the
// ticket; other directions do nothing. Answers the first failure of a
// write.
OSStatus JobNotesSyncTicket(JobNotesContext* context, PMTicketRef ticket, Boolean direction);

// The controls (JobNotesControls.cpp). Each does nothing for a NULL
// context; the first two only once the panel is built.
void UpdateJobNotesContext(JobNotesContext* context);
void UpdateJobNotesEditFields(JobNotesContext* context);
// Builds the panel from the nib into the pane (the first Open).
void BuildJobNotesPanel(JobNotesContext* context);
// Finalizes the combo boxes (their histories saved when save) and removes
// the Return-key handlers.
void FinalizeJobNotesControls(JobNotesContext* context, Boolean save);
void LocalizePanel(WindowRef window, CFBundleRef bundle);

// The root view's handler (the preferences button's hit) and the text
// fields' handler (Return); user data: the JobNotesContext.
OSStatus pdeShellJobNotesEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
// The pictures' draw handler; user data unused.
OSStatus pdeShellJobNotesDrawIconEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
// Puts a line break in place of the field's selection (at the caret),
// unless the field would then exceed its length limit (the key is refused
// with a beep). Answers whether the break went in.
Boolean InsertLineBreakAtCaret(ControlRef field);
