// The Job Notes panel's controls: building the panel from its nib at the
// first Open, moving values between the context and the controls, the
// preferences button, Return in the message fields and the pictures (see
// JobNotesPanel.h).
//
// The controls are looked up inside the panel's own view 2000, so that a
// control of another panel with the same ID is never taken for one of ours.
//
// Process-wide state: none beyond the constant tables.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "panels/JobNotesPanel.h"
#include "services/ImageImportManager.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/VComboBox.h"
#include "services/ViewLayout.h"

namespace {

// The labels and their texts.
struct Label {
  SInt32 id;
  CFStringRef key;
};
const Label kLabels[] = {
    {kJobNotesJobNameLabelID, CFSTR("Job Name:")},          {kJobNotesSenderLabelID, CFSTR("Sender Name:")},
    {kJobNotesRecipientLabelID, CFSTR("Recipient Name:")},  {kJobNotesBannerLabelID, CFSTR("Banner Message:")},
    {kJobNotesStartMessageLabelID, CFSTR("Job Start Message:")}, {kJobNotesAdditionalInfoLabelID, CFSTR("AdditionalInfo:")},
};

// The combo boxes: control, map and its special value, history key, the
// context's flag and name.
struct Combo {
  SInt32 id;
  ControlRef JobNotesContext::*control;
  const _SettingMap* map;
  // Handed to the combo box as a number, in place of the name, while the flag is true.
  SInt32 specialValue;
  CFStringRef historyKey;
  // True while the special item is chosen; UpdateJobNotesContext then leaves the name as it was.
  CFBooleanRef JobNotesContext::*flag;
  CFMutableStringRef JobNotesContext::*name;
};
// Sender and recipient share a map and a special value, but each has its own history, flag and
// name.
const Combo kCombos[] = {
    {kJobNotesJobNameComboID, &JobNotesContext::jobNameCombo, JobNameMap, kJobNotesUseJobNameValue,
     kJobNotesJobNameHistoryKey, &JobNotesContext::useJobName, &JobNotesContext::jobName},
    {kJobNotesSenderComboID, &JobNotesContext::senderCombo, LoginNameMap, kJobNotesUseLoginNameValue,
     kJobNotesSenderHistoryKey, &JobNotesContext::senderUseLoginName, &JobNotesContext::senderName},
    {kJobNotesRecipientComboID, &JobNotesContext::recipientCombo, LoginNameMap, kJobNotesUseLoginNameValue,
     kJobNotesRecipientHistoryKey, &JobNotesContext::recipientUseLoginName, &JobNotesContext::recipientName},
};

// The text fields: control, length limit, the context's text, and the
// index of its Return-key handler.
struct Field {
  SInt32 id;
  ControlRef JobNotesContext::*control;
  SInt32 maxLength;
  CFMutableStringRef JobNotesContext::*text;
};
// A row's position is also its slot in keyHandlers, used when the handler is installed and again
// when it is removed, so an added row needs a slot there too.
const Field kFields[] = {
    {kJobNotesSheetMessageFieldID, &JobNotesContext::sheetMessageField, kJobNotesMessageMaxLength,
     &JobNotesContext::sheetMessage},
    {kJobNotesMessageFieldID, &JobNotesContext::messageField, kJobNotesMessageMaxLength, &JobNotesContext::message},
    {kJobNotesAdditionalInfoFieldID, &JobNotesContext::additionalInfoField, kJobNotesAdditionalInfoMaxLength,
     &JobNotesContext::additionalInfo},
};

// The pictures and what each draws.
struct PanelPicture {
  SInt32 id;
  ControlRef JobNotesContext::*control;
  CFStringRef fileName;
};
const PanelPicture kPictures[] = {
    {kJobNotesBannerIconID, &JobNotesContext::bannerIcon, kJobNotesBannerPicture},
    {kJobNotesInstructionsIconID, &JobNotesContext::instructionsIcon, kJobNotesInstructionsPicture},
    {kJobNotesAdditionalIconID, &JobNotesContext::additionalIcon, kJobNotesInstructionsPicture},
};

// A null view gives nullptr just as an absent ID does, so lookups can be chained: when the panel's
// view is not found, each search inside it finds nothing either.
ControlRef findIn(HIViewRef view, SInt32 id) {
  HIViewRef found = nullptr;
  if (!view || HIViewFindByID(view, HIViewID{kJobNotesSignature, id}, &found) != noErr) return nullptr;
  return found;
}

// The tag takes the address of a CFStringRef, so the size passed is that of the reference, not of
// the text. Setting control data does not redraw by itself, hence the explicit request.
void setFieldText(ControlRef field, CFStringRef text) {
  if (!field) return;
  SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
  HIViewSetNeedsDisplay(field, true);
}

// Reads the limit stored on the field as a control property. A missing property or one of another
// size gives 0, which InsertLineBreakAtCaret takes as no limit.
SInt32 maxLengthOf(ControlRef field) {
  SInt32 maxLength = 0;
  ByteCount actual = 0;
  if (GetControlProperty(field, kInputLimitPropertyCreator, kInputLimitMaxLengthTag, sizeof maxLength, &actual,
                         &maxLength) != noErr ||
      actual != sizeof maxLength)
    return 0;
  return maxLength;
}

// The context travels as the handler's user data and must outlive it. FinalizeJobNotesControls
// needs the reference in out to remove the handler.
OSStatus installKeyHandler(JobNotesContext* c, ControlRef field, EventHandlerRef* out) {
  static const EventTypeSpec kKeyEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
  return InstallControlEventHandler(field, c->panelHandlerUPP, GetEventTypeCount(kKeyEvents), kKeyEvents, c, out);
}

OSStatus runPreferences(JobNotesContext* c) {
  // Has to come before the dialog: the refresh after OK overwrites each control from the context,
  // and text not collected here would be lost.
  UpdateJobNotesContext(c);
  short result = 0;
  OSStatus status = RunModalJobNotesPreferencesDialog(c->bundle, 0, 0, &c->preferences, &result);
  // The panel shows its context again, which holds what the user typed
  // before opening the dialog; the ticket is not read over it.
  if (status == noErr && result == 1) UpdateJobNotesEditFields(c);
  return status;
}

}  // namespace

void LocalizePanel(WindowRef window, CFBundleRef bundle) {
  if (!window) return;
  ControlRef view = findIn(HIViewGetRoot(window), kJobNotesPanelViewID);
  for (const Label& l : kLabels) {
    ControlRef label = findIn(view, l.id);
    SetLocalizedStaticText(bundle, l.key, label);
    // Follows the text, because the best size is measured from what the label now holds.
    SetControlBestRect(label, kBestRectKeepRight, nullptr, nullptr);
  }
}

// Works once per context: opened is set before the nib is loaded, so a failed build is not tried
// again. The order matters: the view is embedded, then the controls are found, then filled, and
// then their handlers are installed.
void BuildJobNotesPanel(JobNotesContext* c) {
  if (!c || c->opened) return;
  c->opened = true;
  c->window = c->pane ? GetControlOwner(c->pane) : nullptr;
  IBNibRef nib = nullptr;
  WindowRef nibWindow = nullptr;
  if (CreateNibReferenceWithCFBundle(c->bundle, kJobNotesNibName, &nib) != noErr) {
    std::fprintf(stderr, "Open()::CreateNibReferenceWithCFBundle() failed.\n");
    return;
  }
  if (CreateWindowFromNib(nib, kJobNotesPanelWindowName, &nibWindow) != noErr) {
    std::fprintf(stderr, "Open()::CreateWindowFromNib() failed.\n");
    DisposeNibReference(nib);
    return;
  }
  ControlRef view = findIn(HIViewGetRoot(nibWindow), kJobNotesPanelViewID);
  if (view && c->pane) {
    // The view must move into the pane before the nib window is disposed of below, since a window
    // takes the controls still inside it along.
    EmbedViewCentredInPane(view, c->pane);
    c->panelView = view;
  }
  DisposeWindow(nibWindow);
  DisposeNibReference(nib);
  if (!c->panelView) {
    std::fprintf(stderr, "Open()::the panel's view 2000 is missing.\n");
    return;
  }

  // Searches the pane's window, not the nib window, because the view has moved there by now.
  LocalizePanel(c->window, c->bundle);
  for (const Combo& k : kCombos) {
    ControlRef combo = findIn(c->panelView, k.id);
    c->*k.control = combo;
    const _VComboBoxOptions options = {kVComboBoxKindText,    c->bundle, k.map, k.historyKey, kJobNotesHistoryCount, 0,
                                       kJobNotesNameMaxLength, nullptr,   0,     0};
    if (combo) VComboBoxInitializeWithMapAndHistory(combo, &options);
  }
  for (const Field& f : kFields) c->*f.control = findIn(c->panelView, f.id);
  c->preferencesButton = findIn(c->panelView, kJobNotesPreferencesButtonID);
  SetLocalizedControlTitle(c->bundle, CFSTR("JobNotesPreferences..."), c->preferencesButton);
  for (const PanelPicture& p : kPictures) c->*p.control = findIn(c->panelView, p.id);

  // The slots must be filled by this point; a control looked up later would miss its first value.
  UpdateJobNotesEditFields(c);

  // One panel handler serves both the Return key in the fields and the hits in the view, telling
  // them apart by event class and kind.
  if (!c->panelHandlerUPP) c->panelHandlerUPP = NewEventHandlerUPP(pdeShellJobNotesEventHandler);
  if (!c->drawHandlerUPP) c->drawHandlerUPP = NewEventHandlerUPP(pdeShellJobNotesDrawIconEventHandler);
  for (size_t i = 0; i < std::size(kFields); ++i) {
    ControlRef field = c->*kFields[i].control;
    if (!field) continue;
    LimitInputLengthAndCharacters(field, 0, kFields[i].maxLength, nullptr);
    installKeyHandler(c, field, &c->keyHandlers[i]);
  }
  static const EventTypeSpec kHitEvents[] = {{kEventClassControl, kEventControlHit}};
  // Installed on the view rather than on the button: a hit that a control leaves unhandled travels
  // up to its parents, so it arrives here.
  InstallControlEventHandler(c->panelView, c->panelHandlerUPP, GetEventTypeCount(kHitEvents), kHitEvents, c, nullptr);
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  for (const PanelPicture& p : kPictures)
    if (ControlRef picture = c->*p.control)
      InstallControlEventHandler(picture, c->drawHandlerUPP, GetEventTypeCount(kDrawEvents), kDrawEvents, c, nullptr);
}

// Carries values from the controls to the context. A missing control or a field whose text cannot
// be copied leaves the old value in place, and the context's mutable strings are changed in place
// rather than replaced.
void UpdateJobNotesContext(JobNotesContext* c) {
  if (!c || !c->opened) return;
  for (const Field& f : kFields) {
    ControlRef field = c->*f.control;
    if (!field) continue;
    if (CFStringRef text = CopyFieldText(field)) {
      CFStringReplaceAll(c->*f.text, text);
      CFRelease(text);
    }
  }
  for (const Combo& k : kCombos) {
    ControlRef combo = c->*k.control;
    if (!combo) continue;
    CFTypeRef value = nullptr;
    // Only a string counts as a typed name; anything else, including a failed call, selects the
    // special item. Typing "Draft" gives a false flag and the name "Draft"; choosing the special
    // item afterwards gives a true flag with "Draft" still stored.
    if (VComboBoxCopyValue(combo, &value) == noErr && value && CFGetTypeID(value) == CFStringGetTypeID()) {
      CFStringReplaceAll(c->*k.name, static_cast<CFStringRef>(value));
      c->*k.flag = kCFBooleanFalse;
    } else {
      c->*k.flag = kCFBooleanTrue;
    }
    // Needed after both branches, since a value that is not a string still has to be released.
    if (value) CFRelease(value);
  }
}

// Carries values from the context to the controls and overwrites what they show, so typing that
// should survive must first be collected with UpdateJobNotesContext.
void UpdateJobNotesEditFields(JobNotesContext* c) {
  if (!c || !c->opened) return;
  if (c->window) ClearKeyboardFocus(c->window);
  for (const Combo& k : kCombos) {
    ControlRef combo = c->*k.control;
    if (!combo) continue;
    // CFBooleanGetValue needs a real boolean, so each flag must be set before the first refresh.
    if (CFBooleanGetValue(c->*k.flag)) {
      CFNumberRef item = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &k.specialValue);
      VComboBoxSetValue(combo, item);
      if (item) CFRelease(item);
    } else {
      VComboBoxSetValue(combo, c->*k.name);
    }
  }
  for (const Field& f : kFields) setFieldText(c->*f.control, c->*f.text);
  // Focus ends on the job name whichever control had it before; a caret in a message field is not
  // restored.
  if (c->window && c->jobNameCombo) SetKeyboardFocus(c->window, c->jobNameCombo, kControlFocusNextPart);
}

// Ends the controls' use and empties their slots, so a second call finds nothing to do and the
// update functions skip them. Controls that are no longer valid are not touched, only forgotten.
void FinalizeJobNotesControls(JobNotesContext* c, Boolean save) {
  if (!c) return;
  for (const Combo& k : kCombos) {
    ControlRef& combo = c->*k.control;
    if (combo && IsValidControlHandle(combo)) {
      OSStatus status = VComboBoxFinalize(combo, save);
      // A failed save is only reported, so the remaining combo boxes are still finalized.
      if (status != noErr) std::fprintf(stderr, "Terminate(): a job notes name history was not saved (%d).\n", int(status));
    }
    combo = nullptr;
  }
  for (size_t i = 0; i < std::size(kFields); ++i) {
    ControlRef& field = c->*kFields[i].control;
    // A handler goes away with its control, so the reference is used only while the field is still
    // valid.
    if (c->keyHandlers[i] && field && IsValidControlHandle(field)) RemoveEventHandler(c->keyHandlers[i]);
    c->keyHandlers[i] = nullptr;
    field = nullptr;
  }
}

// Replaces the selection, or inserts at the caret, by rebuilding the whole text. False means that
// the field was left unchanged.
Boolean InsertLineBreakAtCaret(ControlRef field) {
  if (!field) return false;
  CFStringRef text = CopyFieldText(field);
  if (!text) return false;
  const CFIndex length = CFStringGetLength(text);
  // Starts as a caret at the end of the text, which is also the fallback when the selection cannot
  // be read.
  ControlEditTextSelectionRec selection{static_cast<SInt16>(length), static_cast<SInt16>(length)};
  Size actual = 0;
  if (GetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection, &selection,
                     &actual) != noErr)
    selection = {static_cast<SInt16>(length), static_cast<SInt16>(length)};
  // Clamping start to the text and end to what follows start keeps the replaced length from going
  // negative. In a text of 5 characters, a selection from 7 to 3 becomes 5 to 5.
  const CFIndex start = std::clamp<CFIndex>(selection.selStart, 0, length);
  const CFIndex end = std::clamp<CFIndex>(selection.selEnd, start, length);
  const SInt32 maxLength = maxLengthOf(field);
  // The selection goes and one character comes in. With a limit of 5 and 5 characters present, a
  // bare caret is refused (5 - 0 + 1 = 6), while two selected characters leave room (5 - 2 + 1 =
  // 4).
  if (maxLength > 0 && length - (end - start) + 1 > maxLength) {
    CFRelease(text);
    SysBeep(10);
    return false;
  }
  CFMutableStringRef edited = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text);
  CFRelease(text);
  if (!edited) return false;
  CFStringReplace(edited, CFRangeMake(start, end - start), CFSTR("\n"));
  setFieldText(field, edited);
  CFRelease(edited);
  // Set after the new text, in which this position exists: a break inserted at 2 puts the caret at
  // 3.
  const SInt16 caret = static_cast<SInt16>(start + 1);
  const ControlEditTextSelectionRec after{caret, caret};
  SetControlData(field, kControlEditTextPart, kControlEditTextSelectionTag, sizeof after, &after);
  return true;
}

// Takes two events, a hit on the preferences button and Return in a message field;
// eventNotHandledErr passes everything else on to the next handler.
OSStatus pdeShellJobNotesEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<JobNotesContext*>(userData);
  if (!c) return eventNotHandledErr;
  const UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
  if (cls == kEventClassControl && kind == kEventControlHit) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    if (!control || control != c->preferencesButton) return eventNotHandledErr;
    return runPreferences(c);
  }
  if (cls == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
    std::u16string typed;
    // The typed text must be exactly one Return character; longer input and other keys keep their
    // normal handling.
    if (!ReadTypedText(event, &typed) || typed != std::u16string(1, char16_t(kReturnCharCode)))
      return eventNotHandledErr;
    ControlRef focus = nullptr;
    if (!c->window || GetKeyboardFocus(c->window, &focus) != noErr || !focus) return eventNotHandledErr;
    for (const Field& f : kFields)
      if (focus == c->*f.control) {
        // The result is ignored on purpose of the return below: even a refused break counts as
        // handled, so Return does not go on to a later handler.
        InsertLineBreakAtCaret(focus);
        return noErr;
      }
    return eventNotHandledErr;
  }
  return eventNotHandledErr;
}

// Finds the picture by the control's ID, so one handler serves all rows of kPictures without
// needing the context.
OSStatus pdeShellJobNotesDrawIconEventHandler(EventHandlerCallRef, EventRef event, void*) {
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  ControlID id{};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kJobNotesSignature) return eventNotHandledErr;
  for (const PanelPicture& p : kPictures)
    if (p.id == id.id) DrawImage(p.fileName, control, false);
  // Returned even after drawing, so the event still continues to the control's next handler.
  return eventNotHandledErr;
}
