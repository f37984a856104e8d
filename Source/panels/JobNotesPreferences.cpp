// The Job Notes preferences record, its file and its dialog (see
// JobNotesPreferences.h).
//
// Process-wide state: none beyond the constant table.
#include "panels/JobNotesPreferences.h"

#include <cstdio>

#include "services/Help.h"
#include "services/LocalizedText.h"
#include "services/Preferences.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"

namespace {

// The three switches: their file key, check box and field, in record order.
struct Switch {
  CFStringRef key;
  SInt32 checkBoxID;
  CFStringRef titleKey;
  // The field is reached through a pointer to member, so loading, storing, showing and clicking a
  // switch all run over the same table.
  SInt32 JobNotesPreferencesOptions::*field;
};
const Switch kSwitches[] = {
    {kJobNotesUseDocumentNameKey, kJobNotesUseDocumentNameCheckID, CFSTR("UseDocumentNameAsJobName"),
     &JobNotesPreferencesOptions::useDocumentNameAsJobName},
    {kJobNotesUseLoginNameAsSenderKey, kJobNotesSenderLoginCheckID, CFSTR("UseLoginNameAsSenderName"),
     &JobNotesPreferencesOptions::useLoginNameAsSenderName},
    {kJobNotesUseLoginNameAsRecipientKey, kJobNotesRecipientLoginCheckID, CFSTR("UseLoginNameAsRecipientName"),
     &JobNotesPreferencesOptions::useLoginNameAsRecipientName},
};

struct PreferencesDialog {
  WindowRef window;
  CFBundleRef bundle;
  // A working copy: clicks change only this record, and the caller's options are replaced only
  // after OK.
  JobNotesPreferencesOptions options;  // the dialog's record
  short result;                        // 1 OK, 2 Cancel
};

// Gives NULL when the window has no control with this ID, which setUpDialog uses to skip a missing
// box.
ControlRef checkBox(WindowRef window, SInt32 id) {
  const ControlID controlID{kJobNotesPreferencesSignature, id};
  ControlRef control = nullptr;
  GetControlByID(window, &controlID, &control);
  return control;
}

OSStatus preferencesEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* d = static_cast<PreferencesDialog*>(userData);
  if (!d) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    ControlID id{};
    // Controls with another signature are passed on, so an equal number under a different
    // signature cannot flip a switch.
    if (!control || GetControlID(control, &id) != noErr || id.signature != kJobNotesPreferencesSignature)
      return eventNotHandledErr;
    for (const Switch& s : kSwitches)
      if (s.checkBoxID == id.id) d->options.*s.field = GetControl32BitValue(control) ? 1 : 0;
    // The hit is only observed. Answering "not handled" lets the event go on to the other
    // handlers.
    return eventNotHandledErr;
  }
  if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    switch (command.commandID) {
      case kHICommandOK:
      case kHICommandCancel:
        // The result is set before the loop is told to quit, because the dialog function reads it
        // as soon as the loop returns.
        d->result = command.commandID == kHICommandOK ? 1 : 2;
        QuitAppModalLoopForWindow(d->window);
        return noErr;
      case 'Vhlp':
        // Help leaves the modal loop running, so the dialog stays open with its switches as they
        // are.
        DisplayHelp(d->bundle, kJobNotesPreferencesHelpPage, nullptr);
        return noErr;
      default:
        return eventNotHandledErr;
    }
  }
  return eventNotHandledErr;
}

void setUpDialog(PreferencesDialog* d) {
  SetLocalizedWindowTitle(d->bundle, CFSTR("JobNotesPreferences"), d->window);
  for (const Switch& s : kSwitches) {
    ControlRef box = checkBox(d->window, s.checkBoxID);
    if (!box) continue;
    SetLocalizedControlTitle(d->bundle, s.titleKey, box);
    SetControl32BitValue(box, d->options.*s.field ? 1 : 0);
  }
  ControlRef ok = nullptr, cancel = nullptr;
  const ControlID okID{kJobNotesPreferencesSignature, 1}, cancelID{kJobNotesPreferencesSignature, 2};
  GetControlByID(d->window, &okID, &ok);
  GetControlByID(d->window, &cancelID, &cancel);
  SetLocalizedControlTitle(d->bundle, CFSTR("OK"), ok);
  SetLocalizedControlTitle(d->bundle, CFSTR("Cancel"), cancel);
  // Runs after both titles are set, since the buttons are sized to fit their localized text.
  SetOKCancelBestRects(ok, cancel);
}

}  // namespace

OSStatus RetrieveJobNotesPreferences(JobNotesPreferencesOptions* options) {
  if (!options) return paramErr;
  CFMutableDictionaryRef file = CopyUserPreferences(kJobNotesPreferencesFileName);
  for (const Switch& s : kSwitches) {
    // Each switch starts at 1 for every key, so a missing file leaves all three on. A failed
    // lookup puts the 1 back in case the call changed the value. A stored 7 becomes 1 and a stored
    // 0 stays 0.
    SInt32 value = 1;
    if (file && !GetCFIndexFromCFDictionary(file, s.key, &value)) value = 1;
    options->*s.field = value ? 1 : 0;
  }
  if (file) CFRelease(file);
  return noErr;
}

OSStatus StoreJobNotesPreferences(const JobNotesPreferencesOptions* options) {
  if (!options) return paramErr;
  // Starts from an empty dictionary rather than the existing file, so keys other than the three
  // switches do not survive a store.
  CFMutableDictionaryRef file =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (!file) return -1;
  for (const Switch& s : kSwitches) WriteTicketValue(file, s.key, options->*s.field ? 1 : 0);
  WriteUserPreferences(kJobNotesPreferencesFileName, file);
  CFRelease(file);
  return noErr;
}

OSStatus RunModalJobNotesPreferencesDialog(CFBundleRef bundle, SInt32, SInt32, JobNotesPreferencesOptions* options,
                                           short* result) {
  if (!bundle || !options || !result) return paramErr;
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, CFSTR("JobNotes"), &nib);
  if (status != noErr) return status;
  PreferencesDialog d{};
  status = CreateWindowFromNib(nib, kJobNotesPreferencesWindowName, &d.window);
  // The nib reference is needed only to create the window, so it is released before the status is
  // checked and no return path leaks it.
  DisposeNibReference(nib);
  if (status != noErr) return status;
  d.bundle = bundle;
  // Cancel is the preset, so a loop that ends without either button stores nothing.
  d.result = 2;
  // The dialog starts from the saved file, not from the values the caller passes in *options.
  RetrieveJobNotesPreferences(&d.options);
  setUpDialog(&d);

  static const EventTypeSpec kEvents[] = {{kEventClassControl, kEventControlHit},
                                          {kEventClassCommand, kEventCommandProcess}};
  EventHandlerUPP upp = NewEventHandlerUPP(preferencesEventHandler);
  // The handler gets the address of a local record. That holds because the modal loop runs inside
  // this function and the window is disposed before it returns. If the install fails, no dialog is
  // shown, *result stays untouched and the error is returned.
  status = InstallWindowEventHandler(d.window, upp, GetEventTypeCount(kEvents), kEvents, &d, nullptr);
  if (status == noErr) {
    ShowWindow(d.window);
    RunAppModalLoopForWindow(d.window);
    *result = d.result;
    if (d.result == 1) {
      // The file is written first and the caller's record follows, so both hold the same values
      // after OK.
      StoreJobNotesPreferences(&d.options);
      *options = d.options;
    }
  } else {
    std::fprintf(stderr, "RunModalJobNotesPreferencesDialog()::InstallWindowEventHandler() failed (%d).\n",
                 int(status));
  }
  DisposeWindow(d.window);
  // The window goes first because its installed handler still refers to this UPP.
  DisposeEventHandlerUPP(upp);
  return status;
}
