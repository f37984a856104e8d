// The Saved Job dialog (see SavedJobDialog.h).
//
// Process-wide state: none beyond the constant tables.
#include "paperoutput/SavedJobDialog.h"

#include <cstdio>

#include "paperoutput/PaperOutputContext.h"
#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/VComboBox.h"
#include "services/ViewLayout.h"

// Runs the Saved Job dialog as an application-modal window and copies its values into the panel's
// context only after an accepted OK. RunModalSavedJobDialog creates the window and a
// SavedJobContext on its stack; InitializeSavedJobDialogInterface then finds and fills the
// controls and installs the handlers, which get that context by pointer. During the modal loop,
// savedJobEventHandler passes events to handleHit, handleCommand and handleInputLimit, which keep
// the buttons, passcode fields and format picture in step. The cancelled flag starts true and an
// accepted OK clears it, so ending the loop otherwise leaves the panel's settings alone.
const _SettingMap SavedJobSaveOptionRadioMap[] = {{CFSTR("Save"), kSaveDispositionSave, 0, nullptr, false},
                                                  {CFSTR("SavePrint"), kSaveDispositionSavePrint, 0, nullptr, false},
                                                  {nullptr, 0, 0, nullptr, false}};

// The combo box reports this item as a number and typed text as a string; SaveUIValuesToData tells
// the two apart by that type.
const _SettingMap JobNameMap[] = {{CFSTR("UseJobName"), kSavedJobUseJobNameValue, 0, nullptr, false},
                                  {nullptr, 0, 0, nullptr, false}};

const _SettingMap JobFormatMap[] = {{CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, nullptr, false},
                                    {CFSTR("PDF"), kSavedJobFormatPDF, 0, nullptr, false},
                                    {nullptr, 0, 0, nullptr, false}};

namespace {

// The pictures of the saved formats, in format order.
struct FormatPicture {
  SInt32 format;
  CFStringRef picture;
};
// Serves two purposes: it gives the icon's picture, and it lists the formats isKeptFormat
// recognises. A new row therefore also makes its format one that survives an untouched popup,
// unless JobFormatMap lists it.
const FormatPicture kFormatPictures[] = {{1, CFSTR("JobType_JobFormat_TIFF.gif")},
                                         {2, CFSTR("JobType_JobFormat_MTIFF.gif")},
                                         {3, CFSTR("JobType_JobFormat_PDF.gif")},
                                         {4, CFSTR("JobType_JobFormat_FRF.gif")},
                                         {5, CFSTR("JobType_JobFormat_FRFDRI.gif")}};
#define kOtherFormatPicture CFSTR("OutputColor_PrnDef.gif")

// A format a job ticket may carry that the popup does not list, kept while
// the user leaves the popup alone.
bool isKeptFormat(SInt32 format) {
  // A format with a popup row needs no keeping, since the popup itself can show it. One that is in
  // neither table, say 99, is not kept either, and the popup's value then replaces it.
  if (TicketToUI(JobFormatMap, format) > 0) return false;
  for (const FormatPicture& row : kFormatPictures)
    if (row.format == format) return true;
  return false;
}

ControlRef controlByID(WindowRef window, SInt32 id) {
  const ControlID controlID = {kSavedJobSignature, id};
  // Starts as NULL, so a failed lookup yields NULL; the status is not looked at.
  ControlRef control = nullptr;
  GetControlByID(window, &controlID, &control);
  return control;
}

// A control the nib lacks (NULL) is left alone.
void setEnabled(ControlRef control, bool enabled) { HIViewSetEnabled(control, enabled); }

void setFieldText(ControlRef field, CFStringRef text) {
  if (!field) return;
  // The call below passes the address of a string reference, so NULL is turned into an empty
  // string first; this is also how a field is cleared.
  if (!text) text = CFSTR("");
  SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
}

// The length in UTF-16 units, with 0 for a missing field or missing text, so callers can treat
// both as empty.
CFIndex fieldLength(ControlRef field) {
  CFIndex length = 0;
  if (CFStringRef text = field ? CopyFieldText(field) : nullptr) {
    length = CFStringGetLength(text);
    CFRelease(text);
  }
  return length;
}

void replaceString(CFStringRef* field, CFStringRef value) {
  // The copy is made before the old string is released, so value may be the very string the field
  // holds. A NULL value clears the field.
  CFStringRef copy = value ? CFStringCreateCopy(kCFAllocatorDefault, value) : nullptr;
  if (*field) CFRelease(*field);
  *field = copy;
}

// securePrintControls holds two groups of three: label, field and hint of the passcode at 0 to 2,
// and of the confirmation at 3 to 5.
ControlRef passcodeField(const SavedJobContext* c) { return c->securePrintControls[1]; }
ControlRef confirmField(const SavedJobContext* c) { return c->securePrintControls[4]; }

// The confirmation's label, field and hint are usable once the passcode is
// long enough.
void enableConfirmation(SavedJobContext* c, bool enabled) {
  for (int i = 3; i < 6; ++i) setEnabled(c->securePrintControls[i], enabled);
}

// The six companions follow the check box: off, all disabled; on, the
// passcode's group enabled and the confirmation's while the passcode is
// long enough.
void updateSecurePrintControls(SavedJobContext* c) {
  const bool on = c->securePrintOn != 0;
  for (int i = 0; i < 3; ++i) setEnabled(c->securePrintControls[i], on);
  // Measures the field's present text, so this must be called after the text is set by code, not
  // before.
  enableConfirmation(c, on && fieldLength(passcodeField(c)) >= kSecurePrintPasscodeMinLength);
}

void redraw(ControlRef control) {
  if (control) HIViewSetNeedsDisplay(control, true);
}

void showNotice(const SavedJobContext* c, CFStringRef headerKey, CFStringRef message, CFOptionFlags extraFlags) {
  CFStringRef header = CopyLocalizedFormattedString(c->bundle, headerKey);
  // The message comes already localized and stays the caller's to release; only the header is made
  // and released here. The extra flags let the notice that contains a passcode be marked as
  // secret.
  CFUserNotificationDisplayNotice(0, kCFUserNotificationCautionAlertLevel | extraFlags, nullptr, nullptr, nullptr,
                                  header, message, nullptr);
  if (header) CFRelease(header);
}

// What OK does with secure printing on. Both fields empty: a passcode is
// made, told to the user and put into both fields, and the dialog closes.
// A passcode too short or a confirmation that differs is refused with a
// notice, and the dialog stays open. Answers whether the dialog may close.
bool confirmSecurePrint(SavedJobContext* c) {
  // With the check box off the fields are not examined, so text left in them cannot hold up OK.
  if (!c->securePrintOn) return true;
  CFStringRef passcode = CopyFieldText(passcodeField(c));
  CFStringRef confirmation = CopyFieldText(confirmField(c));
  const CFIndex length = passcode ? CFStringGetLength(passcode) : 0;
  const CFIndex confirmationLength = confirmation ? CFStringGetLength(confirmation) : 0;
  bool close = false;
  // Both fields must be empty for a passcode to be made. A confirmation left behind an emptied
  // passcode is refused as too short instead.
  if (length == 0 && confirmationLength == 0) {
    if (CFStringRef made = CreateSecurePrintPasscode()) {
      // The fields are filled because SaveUIValuesToData reads the passcode back from its field
      // after the loop ends; made itself is released here.
      setFieldText(passcodeField(c), made);
      setFieldText(confirmField(c), made);
      updateSecurePrintControls(c);
      CFStringRef message =
          CopyLocalizedFormattedString(c->bundle, CFSTR("Passcode Required Message"),
                                       int(kSecurePrintPasscodeMinLength), int(kSecurePrintPasscodeMaxLength), made);
      showNotice(c, CFSTR("Passcode Required Header"), message, kPlatformUserNotificationSecretMessageFlag);
      if (message) CFRelease(message);
      CFRelease(made);
      close = true;
    } else {
      // Nothing has been put into the fields at this point, and close stays false, so the user can
      // type a passcode or press OK again.
      std::fprintf(stderr, "SavedJob: no passcode could be made (the system's random source failed).\n");
      SysBeep(10);
    }
  } else if (length < kSecurePrintPasscodeMinLength) {
    CFStringRef message = CopyLocalizedFormattedString(c->bundle, CFSTR("Passcode Too Short Message"),
                                                       int(kSecurePrintPasscodeMinLength),
                                                       int(kSecurePrintPasscodeMaxLength));
    showNotice(c, CFSTR("Passcode Too Short Header"), message, 0);
    if (message) CFRelease(message);
    SetKeyboardFocus(c->window, passcodeField(c), kControlFocusNextPart);
  } else if (!confirmation || CFStringCompare(passcode, confirmation, 0) != kCFCompareEqualTo) {
    // The two are compared as text, not as numbers, so 01234 and 1234 differ.
    CFStringRef message = CopyLocalizedFormattedString(c->bundle, CFSTR("Passcode Mismatch Message"));
    showNotice(c, CFSTR("Passcode Mismatch Header"), message, 0);
    if (message) CFRelease(message);
    // Only the confirmation is emptied; the passcode stays, and the focus moves to the field to be
    // typed again.
    setFieldText(confirmField(c), CFSTR(""));
    SetKeyboardFocus(c->window, confirmField(c), kControlFocusNextPart);
  } else {
    close = true;
  }
  // Both copies belong to this function, and each branch above comes through here to release them.
  if (passcode) CFRelease(passcode);
  if (confirmation) CFRelease(confirmation);
  return close;
}

OSStatus handleCommand(SavedJobContext* c, UInt32 command) {
  switch (command) {
    case kHICommandCancel:
      // Leaves cancelled as it is: it was set to true before the loop began.
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case kHICommandOK:
      // The flag is cleared before the loop is told to end, because the caller reads it right
      // afterwards. A refused OK also answers noErr: the command was dealt with, although the
      // window stays open.
      if (confirmSecurePrint(c)) {
        c->cancelled = false;
        QuitAppModalLoopForWindow(c->window);
      }
      return noErr;
    case 'Vhlp':
      DisplayHelp(c->bundle, kSavedJobHelpPage, nullptr);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

OSStatus handleHit(SavedJobContext* c, ControlRef control) {
  ControlID id{};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kSavedJobSignature)
    return eventNotHandledErr;
  if (id.id == kSavedJobFormatPopupID) {
    // Set by any hit on the popup, even one that picks the same item again. From then on the popup
    // alone decides the format, and a kept one is given up.
    c->jobFormatChosen = true;
    redraw(c->jobFormatIcon);
  } else if (id.id == kSavedJobSecurePrintID) {
    c->securePrintOn = GetControl32BitValue(control);
    // Enables the passcode field before the next line gives it the focus, since a disabled field
    // cannot take it.
    updateSecurePrintControls(c);
    if (c->securePrintOn) SetKeyboardFocus(c->window, passcodeField(c), kControlFocusNextPart);
  }
  // Answered after a handled hit too, so other handlers still see the event.
  return eventNotHandledErr;
}

OSStatus handleInputLimit(SavedJobContext* c, UInt32 kind, ControlRef field) {
  if (!field) return eventNotHandledErr;
  if (field == c->jobNameComboBox) {
    // A name needs just one character: both the long-enough and the too-short event enable OK, and
    // only the empty one disables it.
    setEnabled(c->okButton, kind != kEventInputEmpty);
    return noErr;
  }
  if (field == passcodeField(c)) {
    // Too short and empty both disable the confirmation, and so does secure printing being off.
    // The confirmation field's own events fall through below; its text is compared only on OK.
    enableConfirmation(c, c->securePrintOn && kind == kEventInputLongEnough);
    return noErr;
  }
  return eventNotHandledErr;
}

}  // namespace

CFStringRef SavedJobFormatPicture(SInt32 format) {
  for (const FormatPicture& row : kFormatPictures)
    if (row.format == format) return row.picture;
  return kOtherFormatPicture;
}

SInt32 SavedJobEffectiveFormat(const SavedJobContext* c) {
  // Used for both the icon and the saved value, so the picture shows the format OK would store.
  // Opening the dialog with a kept format and pressing OK writes that same format back.
  if (!c->jobFormatChosen && c->panelContext && isKeptFormat(c->panelContext->MediaType))
    return c->panelContext->MediaType;
  // A missing popup counts as position 1, the printer default.
  return UIToTicket(JobFormatMap, c->jobFormatPopup ? GetControl32BitValue(c->jobFormatPopup) : 1);
}

CFStringRef CreateSecurePrintPasscode(void) {
  UInt32 number = 0;
  if (PlatformRandomInRange(kSecurePrintPasscodeLowest, kSecurePrintPasscodeHighest, &number) != noErr) return nullptr;
  char digits[16];
  // No leading zeros are added, so the passcode's length follows from the number drawn: 4821 gives
  // four characters. The buffer of 16 holds the ten digits a 32-bit number can have. The caller
  // releases the string.
  std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(number));
  return CFStringCreateWithCString(kCFAllocatorDefault, digits, kCFStringEncodingASCII);
}

OSStatus savedJobEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<SavedJobContext*>(userData);
  if (!c) return eventNotHandledErr;
  const UInt32 cls = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  ControlRef control = nullptr;
  // Only these two classes carry a control as their direct object; a command event carries an
  // HICommand there, which is read separately below.
  if (cls == kEventClassControl || cls == kEventClassInputLimit)
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);

  if (cls == kEventClassControl && kind == kEventControlDraw) {
    if (!control || control != c->jobFormatIcon) return eventNotHandledErr;
    // The format is worked out at each draw, so a redraw request is enough to update the picture.
    // Passing false lets the image erase the old one.
    DrawImage(SavedJobFormatPicture(SavedJobEffectiveFormat(c)), control, false);
    return noErr;
  }
  if (cls == kEventClassControl && kind == kEventControlHit) return handleHit(c, control);
  if (cls == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
        noErr)
      return eventNotHandledErr;
    return handleCommand(c, command.commandID);
  }
  if (cls == kEventClassInputLimit) return handleInputLimit(c, kind, control);
  if (cls == kEventClassMenu && kind == kEventMenuEnableItems) return noErr;
  return eventNotHandledErr;
}

void RestoreUIValuesFromData(SavedJobContext* c) {
  // The panel context must not be NULL here; RunModalSavedJobDialog has checked it. This function
  // runs before the window's handler is installed, so setting controls does not mark the format as
  // chosen, and the enabled states have to be set directly.
  _PaperOutputContext* panel = c->panelContext;
  if (c->saveOptionGroup) SetControl32BitValue(c->saveOptionGroup, panel->SaveDisposition);
  if (c->jobNameComboBox) {
    // The setting for using the job's name goes to the combo box as a number, matching the value
    // in JobNameMap; a name goes in as a string.
    if (panel->UseJobName) {
      SInt32 useJobName = kSavedJobUseJobNameValue;
      CFNumberRef item = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &useJobName);
      VComboBoxSetValue(c->jobNameComboBox, item);
      if (item) CFRelease(item);
    } else {
      VComboBoxSetValue(c->jobNameComboBox, panel->SavedJobName ? panel->SavedJobName : CFSTR(""));
    }
    // OK waits for a name, as it does after the name is emptied.
    setEnabled(c->okButton, fieldLength(c->jobNameComboBox) > 0);
  }
  if (c->jobFormatPopup) SetControl32BitValue(c->jobFormatPopup, c->jobFormatPosition);
  c->securePrintOn = panel->securePrint ? 1 : 0;
  if (c->securePrintCheckBox) SetControl32BitValue(c->securePrintCheckBox, c->securePrintOn);
  // A stored passcode goes into both fields, so OK passes the comparison without retyping. With
  // secure printing off both are emptied, even if the context still holds one.
  CFStringRef passcode = panel->securePrint ? panel->SecurePrintPassword : nullptr;
  setFieldText(passcodeField(c), passcode);
  setFieldText(confirmField(c), passcode);
  // Comes after the fields are filled, because it reads the passcode's length.
  updateSecurePrintControls(c);
  std::fprintf(stderr, "Values restored.\n");
}

void SaveUIValuesToData(SavedJobContext* c) {
  _PaperOutputContext* panel = c->panelContext;
  if (c->saveOptionGroup) panel->SaveDisposition = GetControl32BitValue(c->saveOptionGroup);
  CFTypeRef value = nullptr;
  if (c->jobNameComboBox && VComboBoxCopyValue(c->jobNameComboBox, &value) == noErr && value) {
    if (CFGetTypeID(value) == CFStringGetTypeID()) {
      // replaceString keeps its own copy, so value can be released below.
      replaceString(&panel->SavedJobName, static_cast<CFStringRef>(value));
      panel->UseJobName = false;
    } else if (CFGetTypeID(value) == CFNumberGetTypeID()) {
      SInt32 number = 0;
      CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
      // The stored name is left alone here and returns if the flag is later turned off. Another
      // number changes neither setting.
      if (number == kSavedJobUseJobNameValue) panel->UseJobName = true;
    }
    CFRelease(value);
  }
  // Reads the old MediaType and then overwrites it, so a kept format is assigned to itself.
  panel->MediaType = SavedJobEffectiveFormat(c);
  panel->securePrint = c->securePrintOn != 0;
  if (panel->securePrint) {
    CFStringRef passcode = CopyFieldText(passcodeField(c));
    replaceString(&panel->SecurePrintPassword, passcode);
    if (passcode) CFRelease(passcode);
  } else {
    // Turning secure printing off also discards the stored passcode.
    replaceString(&panel->SecurePrintPassword, nullptr);
  }
}

OSStatus InitializeSavedJobDialogInterface(SavedJobContext* c) {
  WindowRef w = c->window;
  SetLocalizedWindowTitle(c->bundle, CFSTR("Saved Job"), w);

  c->saveOptionGroup = controlByID(w, kSavedJobSaveOptionID);
  UInt16 buttons = 0;
  if (c->saveOptionGroup) CountSubControls(c->saveOptionGroup, &buttons);
  // Sub-controls count from 1 and map rows from 0, so button 1 takes the title of row 0. The loop
  // ends at whichever runs out first: with three buttons and two titled rows, the third keeps its
  // nib title.
  for (UInt16 i = 1; i <= buttons && SavedJobSaveOptionRadioMap[i - 1].key; ++i) {
    ControlRef button = nullptr;
    if (GetIndexedSubControl(c->saveOptionGroup, i, &button) == noErr)
      SetLocalizedControlTitle(c->bundle, SavedJobSaveOptionRadioMap[i - 1].key, button);
  }

  c->icons[0] = controlByID(w, kSavedJobSaveIconID);
  InitializeIcon(c->icons[0]);

  long noOffset = 0;
  c->jobNameLabel = controlByID(w, kSavedJobNameLabelID);
  SetLocalizedStaticText(c->bundle, CFSTR("Job Name:"), c->jobNameLabel);
  SetControlBestRect(c->jobNameLabel, kBestRectKeepLeft | kBestRectKeepTop | kBestRectKeepBottom, &noOffset, nullptr);

  c->jobNameComboBox = controlByID(w, kSavedJobNameComboID);
  CFMutableCharacterSetRef allowed = CFCharacterSetCreateMutable(kCFAllocatorDefault);
  if (allowed) {
    // Ranges are a start and a length: 0x7F - 0x20 covers 0x20 to 0x7E, and the next line covers
    // 0xA0 to 0xFF. The control characters below, between and at 0x7F stay out.
    CFCharacterSetAddCharactersInRange(allowed, CFRangeMake(0x20, 0x7F - 0x20));
    CFCharacterSetAddCharactersInRange(allowed, CFRangeMake(0xA0, 0x100 - 0xA0));
    // Follows the additions, which would otherwise put the forbidden characters back.
    CFCharacterSetRemoveCharactersInString(allowed, kSavedJobNameForbiddenCharacters);
  }
  const _VComboBoxOptions options = {kVComboBoxKindText,
                                     c->bundle,
                                     JobNameMap,
                                     kSavedJobNamesHistoryKey,
                                     kSavedJobNameHistoryCount,
                                     0,
                                     kSavedJobNameMaxLength,
                                     allowed,
                                     0,
                                     0};
  if (c->jobNameComboBox) VComboBoxInitializeWithMapAndHistory(c->jobNameComboBox, &options);
  if (allowed) CFRelease(allowed);

  c->nameIcon = controlByID(w, kSavedJobNameIconID);
  InitializeIcon(c->nameIcon);

  // Reset because the earlier call received its address and could have changed it.
  noOffset = 0;
  c->jobFormatLabel = controlByID(w, kSavedJobFormatLabelID);
  SetLocalizedStaticText(c->bundle, CFSTR("JobFormat:"), c->jobFormatLabel);
  SetControlBestRect(c->jobFormatLabel, kBestRectKeepLeft | kBestRectKeepTop | kBestRectKeepBottom, &noOffset,
                     nullptr);

  c->jobFormatPopup = controlByID(w, kSavedJobFormatPopupID);
  if (c->jobFormatPopup) PopulatePopupButtonFromMap(c->bundle, c->jobFormatPopup, JobFormatMap, 0, kSavedJobFormatCommand);

  c->jobFormatIcon = controlByID(w, kSavedJobFormatIconID);
  static const EventTypeSpec kDrawEvent[] = {{kEventClassControl, kEventControlDraw}};
  // This handler sits on the icon itself, while the others are installed on the window; both use
  // the same routine and context.
  if (c->jobFormatIcon)
    InstallControlEventHandler(c->jobFormatIcon, c->eventHandlerUPP, GetEventTypeCount(kDrawEvent), kDrawEvent, c,
                               nullptr);

  // Secure printing: the check box, its six companions and its picture.
  c->securePrintCheckBox = controlByID(w, kSavedJobSecurePrintID);
  SetLocalizedControlTitle(c->bundle, CFSTR("SecurePrint"), c->securePrintCheckBox);
  // Relies on the six nib IDs being consecutive and in array order: index 4, the confirmation
  // field, is the passcode label's ID plus 4.
  for (int i = 0; i < 6; ++i) c->securePrintControls[i] = controlByID(w, kSavedJobPasscodeLabelID + i);
  SetLocalizedStaticText(c->bundle, CFSTR("Passcode:"), c->securePrintControls[0]);
  SetLocalizedStaticText(c->bundle, CFSTR("PasscodeLength"), c->securePrintControls[2],
                         int(kSecurePrintPasscodeMinLength), int(kSecurePrintPasscodeMaxLength));
  SetLocalizedStaticText(c->bundle, CFSTR("PasscodeConfirm:"), c->securePrintControls[3]);
  SetLocalizedStaticText(c->bundle, CFSTR("PasscodeConfirmHint"), c->securePrintControls[5]);
  CFCharacterSetRef digits = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, CFSTR("0123456789"));
  for (ControlRef field : {passcodeField(c), confirmField(c)})
    if (field)
      LimitInputLengthAndCharacters(field, kSecurePrintPasscodeMinLength, kSecurePrintPasscodeMaxLength, digits);
  if (digits) CFRelease(digits);

  c->icons[1] = controlByID(w, kSavedJobSecureIconID);
  InitializeIcon(c->icons[1]);

  c->okButton = controlByID(w, kSavedJobOKButtonID);
  c->cancelButton = controlByID(w, kSavedJobCancelButtonID);
  SetLocalizedControlTitle(c->bundle, CFSTR("OK"), c->okButton);
  SetLocalizedControlTitle(c->bundle, CFSTR("Cancel"), c->cancelButton);
  SetOKCancelBestRects(c->okButton, c->cancelButton);

  // Needs all the controls, OK included, to have been looked up and the popup to have its items.
  RestoreUIValuesFromData(c);

  static const EventTypeSpec kEvents[] = {{kEventClassControl, kEventControlHit},
                                          {kEventClassCommand, kEventCommandProcess},
                                          {kEventClassMenu, kEventMenuEnableItems},
                                          {kEventClassInputLimit, kEventInputLongEnough},
                                          {kEventClassInputLimit, kEventInputTooShort},
                                          {kEventClassInputLimit, kEventInputEmpty}};
  // This status is the function's only failure result; controls missing from the nib are skipped
  // without an error.
  OSStatus status = InstallWindowEventHandler(w, c->eventHandlerUPP, GetEventTypeCount(kEvents), kEvents, c, nullptr);
  if (c->jobNameComboBox) SetKeyboardFocus(w, c->jobNameComboBox, kControlFocusNextPart);
  return status;
}

OSStatus FinalizeSavedJobDialogInterface(SavedJobContext* c) {
  OSStatus status = noErr;
  if (c->jobNameComboBox) status = VComboBoxFinalize(c->jobNameComboBox, !c->cancelled);
  if (c->eventHandlerUPP) DisposeEventHandlerUPP(c->eventHandlerUPP);
  // Cleared so that a second call would not dispose of it twice.
  c->eventHandlerUPP = nullptr;
  return status;
}

OSStatus RunModalSavedJobDialog(void* panelContext) {
  auto* panel = static_cast<_PaperOutputContext*>(panelContext);
  if (!panel) return paramErr;
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(panel->bundle, kSavedJobNib, &nib);
  if (status != noErr) return status;
  // Zeroed, so control references start as NULL and jobFormatChosen as false.
  SavedJobContext c{};
  status = CreateWindowFromNib(nib, kSavedJobWindow, &c.window);
  // The window no longer needs the nib reference, which is released here whether or not the window
  // was created.
  DisposeNibReference(nib);
  if (status != noErr) return status;

  c.panelContext = panel;
  c.eventHandlerUPP = NewEventHandlerUPP(savedJobEventHandler);
  c.bundle = panel->bundle;
  c.jobType = panel->JobType;
  c.jobFormatPosition = TicketToUI(JobFormatMap, panel->MediaType);
  c.cancelled = true;

  status = InitializeSavedJobDialogInterface(&c);
  if (status == noErr) {
    ShowWindow(c.window);
    RunAppModalLoopForWindow(c.window);
    // Must run while the window exists, since the values are read from its controls.
    if (!c.cancelled) SaveUIValuesToData(&c);
  } else {
    std::fprintf(stderr, "RunModalSavedJobDialog()::InstallWindowEventHandler() failed (%d).\n", int(status));
  }
  const OSStatus result = status;
  // The history is written after the context took the values, so a file
  // that cannot be written loses nothing the user chose.
  OSStatus finalized = FinalizeSavedJobDialogInterface(&c);
  if (finalized != noErr)
    std::fprintf(stderr, "RunModalSavedJobDialog(): the job name history was not saved (%d).\n", int(finalized));
  // Comes after finalizing, which still uses the combo box in this window. This point is also
  // reached when initialization failed, so the window is disposed of either way.
  DisposeWindow(c.window);
  return result;
}
