// The Job Notes panel: context, entry points and ticket synchronisation
// (see JobNotesPanel.h).
//
// Process-wide state: none beyond the constant tables.
#include "panels/JobNotesPanel.h"

#include <cstdlib>

#include "services/TicketAccess.h"

// The row with a null key ends the table, so it needs no separate count. The extern declaration in
// the header gives this const array external linkage; without it the table would be local to the
// file.
const _SettingMap LoginNameMap[] = {{CFSTR("UseLoginName"), kJobNotesUseLoginNameValue, 0, nullptr, false},
                                    {nullptr, 0, 0, nullptr, false}};

namespace {

constexpr OSStatus kPanelError = -9530;
constexpr OSStatus kSyncError = -30879;

// The cast checks nothing and keeps NULL as NULL, so each entry point tests the result before
// using it.
JobNotesContext* asPanel(PMPDEContext context) { return reinterpret_cast<JobNotesContext*>(context); }

// A maximum length of 0 means no limit. The caller owns the string, and NULL means the allocation
// failed.
CFMutableStringRef newString() { return CFStringCreateMutable(kCFAllocatorDefault, 0); }

void releaseString(CFMutableStringRef* s) {
  if (*s) CFRelease(*s);
  *s = nullptr;
}

// The three text keys and the context's strings, in the order they are
// written.
struct TextKey {
  CFStringRef key;
  // A pointer to member lets one table drive both directions of the sync, so a key cannot be
  // written from one string and read into another.
  CFMutableStringRef JobNotesContext::*text;
};
const TextKey kTextKeys[] = {
    {kJobNotesMessageKey, &JobNotesContext::message},
    {kJobNotesSheetMessageKey, &JobNotesContext::sheetMessage},
    {kJobNotesAdditionalInfoKey, &JobNotesContext::additionalInfo},
};

// The three names: the flag's key and field, the name's key and field.
struct NameKey {
  CFStringRef flagKey;
  // Holds one of the two CFBoolean constants, which need no retain or release.
  CFBooleanRef JobNotesContext::*flag;
  CFStringRef nameKey;
  CFMutableStringRef JobNotesContext::*name;
};
const NameKey kNameKeys[] = {
    {kJobNotesUseJobNameKey, &JobNotesContext::useJobName, kJobNotesJobNameKey, &JobNotesContext::jobName},
    {kJobNotesSenderUseLoginNameKey, &JobNotesContext::senderUseLoginName, kJobNotesSenderNameKey,
     &JobNotesContext::senderName},
    {kJobNotesRecipientUseLoginNameKey, &JobNotesContext::recipientUseLoginName, kJobNotesRecipientKey,
     &JobNotesContext::recipientName},
};

bool isEmpty(CFStringRef s) { return !s || CFStringGetLength(s) == 0; }

// Stores an immutable copy of text under key, or removes the key when
// there is no text.
OSStatus writeText(PMTicketRef ticket, CFStringRef key, CFStringRef text) {
  // NULL and "" both remove the key, so text from an earlier write does not stay in the ticket.
  // The result of the removal is ignored, and an absent key is no error.
  if (isEmpty(text)) {
    PMTicketReleaseItem(ticket, key);
    return noErr;
  }
  // The panel's strings are mutable and change with later edits. The ticket gets a snapshot that
  // those edits cannot reach, and our own reference is dropped whether or not the set succeeds.
  CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, text);
  if (!copy) return memFullErr;
  OSStatus status = PMTicketSetCFString(ticket, kJobNotesClient, key, copy, false);
  CFRelease(copy);
  return status;
}

// A missing key empties the target instead of leaving the text of the previous ticket. The value
// is borrowed and not released.
void readText(PMTicketRef ticket, CFStringRef key, CFMutableStringRef target) {
  CFStringRef value = nullptr;
  const bool found = PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &value) == noErr && value;
  CFStringReplaceAll(target, found ? value : CFSTR(""));
}

Boolean readFlag(PMTicketRef ticket, CFStringRef key) {
  Boolean value = true;
  // An unreadable flag counts as on, matching the defaults set in the prologue. The value is set
  // again because a failed call may have changed it.
  if (PMTicketGetBoolean(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr) value = true;
  return value;
}

// The document's name the print dialog put into the ticket (borrowed), or
// NULL.
CFStringRef documentName(PMTicketRef ticket) {
  CFStringRef name = nullptr;
  if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, kPMJobNameKey, &name) != noErr) return nullptr;
  // An empty name is reported as NULL so that writeTicket falls back to the login name.
  return isEmpty(name) ? nullptr : name;
}

OSStatus writeTicket(JobNotesContext* panel, PMTicketRef ticket) {
  // Once the controls exist they hold the newest input, so they are read first. Before that, the
  // context's own strings are written.
  if (panel->opened) UpdateJobNotesContext(panel);
  OSStatus status = noErr;
  // Keeps the first failure but lets the remaining writes run, so one bad key does not stop the
  // others.
  auto keep = [&status](OSStatus s) {
    if (status == noErr) status = s;
  };
  for (const TextKey& t : kTextKeys) keep(writeText(ticket, t.key, panel->*t.text));
  // Fetched once for all three names and owned here. It is NULL when nobody is logged in at the
  // console, and writeText then removes the key.
  CFStringRef loginName = SCDynamicStoreCopyConsoleUser(nullptr, nullptr, nullptr);
  for (const NameKey& n : kNameKeys) {
    const bool special = CFBooleanGetValue(panel->*n.flag);
    keep(PMTicketSetBoolean(ticket, kJobNotesClient, n.flagKey, special, false));
    CFStringRef name = panel->*n.name;
    if (special) {
      name = loginName;
      // The keys are compared by identity, which works because both sides are the same CFSTR
      // constant. With all flags on, document "Report" and login "user1", the job name becomes
      // "Report" while sender and recipient become "user1".
      if (n.nameKey == kJobNotesJobNameKey)
        if (CFStringRef document = documentName(ticket)) name = document;
    }
    keep(writeText(ticket, n.nameKey, name));
  }
  if (loginName) CFRelease(loginName);
  return status;
}

void readTicket(JobNotesContext* panel, PMTicketRef ticket) {
  // The flags must be read before the names, because the last loop uses them to decide whether a
  // stored name counts as typed.
  for (const NameKey& n : kNameKeys) panel->*n.flag = readFlag(ticket, n.flagKey) ? kCFBooleanTrue : kCFBooleanFalse;
  for (const TextKey& t : kTextKeys) readText(ticket, t.key, panel->*t.text);
  for (const NameKey& n : kNameKeys) {
    // With the flag on, the ticket's name is one that writeTicket worked out. It is dropped here
    // so that it does not come back as typed text.
    if (CFBooleanGetValue(panel->*n.flag))
      CFStringReplaceAll(panel->*n.name, CFSTR(""));
    else
      readText(ticket, n.nameKey, panel->*n.name);
  }
  if (panel->opened) UpdateJobNotesEditFields(panel);
}

// The entries are matched by position, so their order must follow the interface table's
// declaration.
const PDEPanelInterfaceTable kJobNotesTable = {
    {nullptr, nullptr, nullptr}, JobNotesPrologue, JobNotesInitialize, JobNotesSync,
    JobNotesGetSummaryText,      JobNotesOpen,     JobNotesClose,      JobNotesTerminate};
PDEPanelInterface kJobNotesInterface = {&kJobNotesTable};

}  // namespace

// C linkage and default visibility keep the symbol findable by its plain name. The interface
// handed out is static, so the caller must not free it.
extern "C" __attribute__((visibility("default"))) OSStatus GetJobNotesPanelInterface(PDEPanelInterface** out) {
  if (out) *out = &kJobNotesInterface;
  return noErr;
}

OSStatus JobNotesPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title, UInt32* maxH,
                          UInt32* maxV) {
  if (!context) return kPanelError;
  // Zeroed memory matters: if a string below cannot be made, JobNotesTerminate gets a half-built
  // context and skips the members that are still NULL.
  auto* panel = static_cast<JobNotesContext*>(calloc(1, sizeof(JobNotesContext)));
  if (!panel) return kPanelError;
  for (CFMutableStringRef* s : {&panel->jobName, &panel->senderName, &panel->recipientName, &panel->sheetMessage,
                                &panel->message, &panel->additionalInfo})
    *s = newString();
  if (!panel->jobName || !panel->senderName || !panel->recipientName || !panel->sheetMessage || !panel->message ||
      !panel->additionalInfo) {
    JobNotesTerminate(reinterpret_cast<PMPDEContext>(panel), noErr);
    return kPanelError;
  }
  panel->useJobName = panel->senderUseLoginName = panel->recipientUseLoginName = kCFBooleanTrue;
  // The bundle comes from a Get call and is not owned, so Terminate releases the title but not the
  // bundle.
  panel->bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  panel->title = CopyPanelTitle(panel->bundle, kJobNotesTitleKey);
  ReportPanelPrologue(reinterpret_cast<PMPDEContext>(panel), kShellSignature, panel->title, context, creator, kind, title, maxH,
                      maxV);
  return noErr;
}

OSStatus JobNotesInitialize(PMPDEContext context, PMPDEFlags*, PMPDERef, ControlRef pane, PMPrintSession session) {
  JobNotesContext* panel = asPanel(context);
  if (!panel || !session) return kPanelError;
  // The pane is only stored here; the controls are built at Open. The sync below therefore fills
  // the context alone.
  panel->pane = pane;
  RetrieveJobNotesPreferences(&panel->preferences);
  return JobNotesSync(context, session, 1);
}

OSStatus JobNotesSync(PMPDEContext context, PMPrintSession session, Boolean direction) {
  JobNotesContext* panel = asPanel(context);
  if (!panel || !session) return kSyncError;
  PMTicketRef ticket = nullptr;
  // An error from the session is passed on unchanged. Success without a ticket becomes kSyncError.
  OSStatus status = GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  if (status != noErr) return status;
  if (!ticket) return kSyncError;
  return JobNotesSyncTicket(panel, ticket, direction);
}

OSStatus JobNotesSyncTicket(JobNotesContext* panel, PMTicketRef ticket, Boolean direction) {
  if (!panel || !ticket) return kPanelError;
  if (direction == 0) return writeTicket(panel, ticket);
  if (direction == 1) readTicket(panel, ticket);
  return noErr;
}

OSStatus JobNotesGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
  // Both outputs are cleared before the context is checked, so the caller finds no stale pointers
  // even on failure.
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  return asPanel(context) ? noErr : kPanelError;
}

OSStatus JobNotesOpen(PMPDEContext context) {
  JobNotesContext* panel = asPanel(context);
  if (!panel) return kPanelError;
  if (panel->opened) return noErr;
  BuildJobNotesPanel(panel);
  return noErr;
}

// Closing releases nothing: controls and strings stay until Terminate, so a later Open can return
// at once.
OSStatus JobNotesClose(PMPDEContext context) { return asPanel(context) ? noErr : kPanelError; }

OSStatus JobNotesTerminate(PMPDEContext context, OSStatus) {
  JobNotesContext* panel = asPanel(context);
  if (!panel) return kPanelError;
  // Typed names go into their histories whatever the status.
  FinalizeJobNotesControls(panel, true);
  if (panel->title) CFRelease(panel->title);
  for (CFMutableStringRef* s : {&panel->jobName, &panel->senderName, &panel->recipientName, &panel->sheetMessage,
                                &panel->message, &panel->additionalInfo})
    releaseString(s);
  // The UPPs go after FinalizeJobNotesControls has removed handlers, and the context is freed last
  // because everything above reads it.
  if (panel->panelHandlerUPP) DisposeEventHandlerUPP(panel->panelHandlerUPP);
  if (panel->drawHandlerUPP) DisposeEventHandlerUPP(panel->drawHandlerUPP);
  free(panel);
  return noErr;
}
