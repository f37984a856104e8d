// The background-form dialogs (see BackgroundFormDialogs.h).
//
// Process-wide state: none beyond the constant tables.
#include "panels/BackgroundFormDialogs.h"

#include <algorithm>
#include <cstdio>

#include "panels/ImageShift.h"
#include "panels/ImageShiftDialog.h"
#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/SpinControl.h"
#include "services/VComboBox.h"
#include "services/ViewLayout.h"

const _SettingMap BackgroundFormsMap[] = {{CFSTR("UseJobName"), kBFUseJobNameValue, 0, nullptr, false},
                                          {nullptr, 0, 0, nullptr, false}};

namespace {

// Label fitting of both dialogs: keep the left and the right edge.
constexpr UInt32 kLabelFit = kBestRectKeepLeft | kBestRectKeepRight;
// Button fitting: keep the right edge, the top and the bottom.
constexpr UInt32 kButtonFit = kBestRectKeepRight | kBestRectKeepTop | kBestRectKeepBottom;

ControlRef controlByID(WindowRef window, SInt32 id) {
  const ControlID controlID = {kBackgroundFormSignature, id};
  ControlRef control = nullptr;
  GetControlByID(window, &controlID, &control);
  return control;
}

void enable(ControlRef control, bool enabled) {
  if (control) HIViewSetEnabled(control, enabled);
}

bool hasText(CFStringRef text) { return text && CFStringGetLength(text) > 0; }

// The record's history with name first: an equal entry further down moves
// up, the list keeps at most kBFHistoryCount names. Nothing for no name.
void putFirst(BackgroundFormsOptions* options, bool existing, CFStringRef name) {
  if (!hasText(name)) return;
  CFArrayRef history = nullptr;
  if (existing)
    options->existingFormsArray(&history);
  else
    options->newFormsArray(&history);
  CFMutableArrayRef updated = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!updated) return;
  CFArrayAppendValue(updated, name);
  for (CFIndex i = 0; history && i < CFArrayGetCount(history) && CFArrayGetCount(updated) < kBFHistoryCount; ++i) {
    CFTypeRef entry = CFArrayGetValueAtIndex(history, i);
    if (!CFEqual(entry, name)) CFArrayAppendValue(updated, entry);
  }
  if (existing)
    options->setExistingFormsArray(updated);
  else
    options->setNewFormsArray(updated);
  CFRelease(updated);
}

// The command of a command-process event; false when it has none.
bool commandOf(EventRef event, UInt32* command) {
  HICommand hiCommand{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof hiCommand, nullptr,
                        &hiCommand) != noErr)
    return false;
  *command = hiCommand.commandID;
  return true;
}

ControlRef controlOf(EventRef event) {
  ControlRef control = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  return control;
}

// A combo box of a text of 0 to 255 characters and a history of ten.
void initializeNameCombo(CFBundleRef bundle, ControlRef combo, const _SettingMap* map, CFStringRef historyKey) {
  if (!combo) return;
  const _VComboBoxOptions options = {kVComboBoxKindText, bundle, map, historyKey, kBFHistoryCount, 0,
                                     kBFNameMaxLength,   nullptr, 0, 0};
  VComboBoxInitializeWithMapAndHistory(combo, &options);
}

// The combo box's text, or NULL when it holds none or a map value.
CFStringRef copyTypedName(ControlRef combo) {
  CFTypeRef value = nullptr;
  if (!combo || VComboBoxCopyValue(combo, &value) != noErr || !value) return nullptr;
  if (CFGetTypeID(value) != CFStringGetTypeID()) {
    CFRelease(value);
    return nullptr;
  }
  return static_cast<CFStringRef>(value);
}

// Shows value in the spin control. A value the arrows have to clamp (a
// record from a ticket, a units switch past the limits) beeps and is then
// shown as clamped, so that the field and the arrows agree and the field
// counts as valid.
void showSpinValue(ControlRef arrows, SInt32 value) {
  if (!arrows) return;
  if (SetSpinControlValue(arrows, value, 0) != noErr) SetSpinControlValue(arrows, GetControl32BitValue(arrows), 0);
}

// Gives the radio buttons of the group their titles, from the last button
// to the first, so that button n carries the n-th title.
void setRadioTitles(CFBundleRef bundle, ControlRef group, const CFStringRef* keys, UInt16 count) {
  UInt16 buttons = 0;
  if (!group || CountSubControls(group, &buttons) != noErr) return;
  for (UInt16 i = std::min(buttons, count); i >= 1; --i) {
    ControlRef button = nullptr;
    if (GetIndexedSubControl(group, i, &button) == noErr) SetLocalizedControlTitle(bundle, keys[i - 1], button);
  }
}

// Opens the window of the nib; the nib reference is released at once.
OSStatus createWindow(CFBundleRef bundle, CFStringRef name, WindowRef* window) {
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, kBackgroundFormsNib, &nib);
  if (status != noErr) return status;
  status = CreateWindowFromNib(nib, name, window);
  DisposeNibReference(nib);
  return status;
}

// ---- Saved Background Form ---------------------------------------------------------

struct SavedFormContext {
  WindowRef window = nullptr;
  CFBundleRef bundle = nullptr;
  BackgroundFormsOptions* options = nullptr;
  ControlRef jobNameCombo = nullptr;  // 1901
  ControlRef picture = nullptr;       // 1903
  ControlRef okButton = nullptr;
  SInt16 result = 2;
};

// Record to dialog: the job's name item, or the name the form is saved
// under; OK waits for a name.
void showSavedForm(SavedFormContext* c) {
  SInt32 useDocumentName = 1;
  c->options->useDocumentName(&useDocumentName);
  if (!c->jobNameCombo) return;
  if (useDocumentName == 1) {
    SInt32 item = kBFUseJobNameValue;
    CFNumberRef value = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &item);
    VComboBoxSetValue(c->jobNameCombo, value);
    if (value) CFRelease(value);
    enable(c->okButton, true);
  } else {
    CFStringRef name = nullptr;
    c->options->newFormString(&name);
    VComboBoxSetValue(c->jobNameCombo, name ? name : CFSTR(""));
    enable(c->okButton, hasText(name));
  }
  SetKeyboardFocus(c->window, c->jobNameCombo, kControlFocusNextPart);
}

// Dialog to record after OK: a typed name, or the job's own name.
void storeSavedForm(SavedFormContext* c) {
  CFTypeRef value = nullptr;
  if (!c->jobNameCombo || VComboBoxCopyValue(c->jobNameCombo, &value) != noErr || !value) return;
  if (CFGetTypeID(value) == CFStringGetTypeID()) {
    c->options->setUseDocumentName(0);
    c->options->setNewFormString(static_cast<CFStringRef>(value));
    putFirst(c->options, false, static_cast<CFStringRef>(value));
  } else if (CFGetTypeID(value) == CFNumberGetTypeID()) {
    SInt32 item = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &item);
    if (item == kBFUseJobNameValue) {
      c->options->setUseDocumentName(1);
      c->options->setNewFormString(CFSTR(""));
    }
  }
  CFRelease(value);
}

OSStatus savedFormCommand(SavedFormContext* c, UInt32 command) {
  switch (command) {
    case kBFSetupCommand: {
      SInt16 result = 2;
      RunModalBackgroundFormSetup(c->bundle, 1, c->options, &result);
      if (result == 1) showSavedForm(c);
      break;
    }
    case kBFHelpCommand:
      DisplayHelp(c->bundle, kSavedBackgroundFormHelpPage, nullptr);
      break;
    case kHICommandOK:
      c->result = 1;
      storeSavedForm(c);
      QuitAppModalLoopForWindow(c->window);
      break;
    case kHICommandCancel:
      c->result = 2;
      QuitAppModalLoopForWindow(c->window);
      break;
    default:
      break;
  }
  return noErr;  // every command is the dialog's
}

// Draws the Saved Background Form dialog's picture; false for another control.
bool drawSavedForm(SavedFormContext* c, ControlRef control) {
  if (!control || control != c->picture) return false;
  DrawImage(kSavedBackgroundFormPicture, control, false);
  return true;
}

OSStatus initializeSavedForm(SavedFormContext* c, EventHandlerUPP handler) {
  WindowRef w = c->window;
  SetLocalizedWindowTitle(c->bundle, CFSTR("Saved Background Form"), w);
  ControlRef label = controlByID(w, kBFJobNameLabelID);
  SetLocalizedStaticText(c->bundle, CFSTR("Job Name:"), label);
  SetControlBestRect(label, kLabelFit, nullptr, nullptr);
  c->jobNameCombo = controlByID(w, kBFJobNameComboID);
  initializeNameCombo(c->bundle, c->jobNameCombo, BackgroundFormsMap, kSavedFormsHistoryKey);
  if (ControlRef removed = controlByID(w, kBFRemovedControlID)) DisposeControl(removed);
  c->okButton = controlByID(w, kBFOKButtonID);
  ControlRef cancel = controlByID(w, kBFCancelButtonID);
  SetLocalizedControlTitle(c->bundle, CFSTR("OK Command"), c->okButton);
  SetLocalizedControlTitle(c->bundle, CFSTR("Cancel Command"), cancel);
  SetOKCancelBestRects(c->okButton, cancel);

  showSavedForm(c);

  static const EventTypeSpec kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                                {kEventClassInputLimit, kEventInputLongEnough},
                                                {kEventClassInputLimit, kEventInputEmpty},
                                                {kEventClassInputLimit, kEventInputTooShort}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  OSStatus status = InstallWindowEventHandler(w, handler, GetEventTypeCount(kWindowEvents), kWindowEvents, c, nullptr);
  c->picture = controlByID(w, kBFSavedFormPictureID);
  if (status == noErr && c->picture)
    status = InstallControlEventHandler(c->picture, handler, GetEventTypeCount(kDrawEvents), kDrawEvents, c, nullptr);
  return status;
}

// ---- Setup -------------------------------------------------------------------------

struct SetupContext {
  WindowRef window = nullptr;
  CFBundleRef bundle = nullptr;
  BackgroundFormsOptions* options = nullptr;
  ControlRef formNameCombo = nullptr;  // 2003
  ControlRef applyPagesRadio = nullptr;  // 2005
  ControlRef fromPage[4] = {};  // 2006 label, 2007 field, 2008 arrows, 2009 range
  ControlRef xArrows = nullptr, yArrows = nullptr;
  ControlRef unitsRadio = nullptr;
  ControlRef okButton = nullptr;
  ControlRef pictures[3] = {};  // 2015, 2011, 2016
  bool inches = true;           // the unit the offsets are shown in
  SInt16 result = 2;
};

ControlRef pageArrows(const SetupContext* c) { return c->fromPage[2]; }

// The static texts of the setup dialog.
struct SetupLabel {
  SInt32 id;
  CFStringRef key;
};
const SetupLabel kSetupLabels[] = {
    {kBFFormNameLabelID, CFSTR("Form Name:")},  {kBFApplyPagesLabelID, CFSTR("ApplyFormPages:")},
    {kBFFromPageLabelID, CFSTR("FromFormPage:")}, {kBFImageShiftLabelID, CFSTR("ImageShift:")},
    {kBFXLabelID, CFSTR("ImageShiftXShift")},   {kBFYLabelID, CFSTR("ImageShiftYShift")},
    {kBFUnitsLabelID, CFSTR("Units Label")},
};
const CFStringRef kApplyPagesTitles[] = {CFSTR("Throughout Job"), CFSTR("Once"), CFSTR("Once, Then Repeat")};
const CFStringRef kUnitsTitles[] = {CFSTR("Inch Units"), CFSTR("Millimeter Units")};

// The pictures and what each draws.
struct SetupPicture {
  SInt32 id;
  CFStringRef picture;
};
const SetupPicture kSetupPictures[] = {{kBFImageShiftPictureID, CFSTR("ImageOptions_ImageShift.gif")},
                                       {kBFXPictureID, CFSTR("ImageOptions_ImageShift_Value_X.gif")},
                                       {kBFYPictureID, CFSTR("ImageOptions_ImageShift_Value_Y.gif")}};

// The from-page controls are usable only for "Once, Then Repeat".
void updateFromPage(SetupContext* c) {
  const bool repeat = c->applyPagesRadio && GetControl32BitValue(c->applyPagesRadio) == 3;
  for (ControlRef control : c->fromPage) enable(control, repeat);
}

// The offsets' ranges and decimals for the unit.
void setOffsetUnits(SetupContext* c, bool inches) {
  c->inches = inches;
  for (ControlRef arrows : {c->xArrows, c->yArrows}) {
    if (!arrows) continue;
    SetISSpinControlDisplayDecimals(arrows, inches);
    SetISSpinControlRange(arrows, arrows == c->xArrows, inches);
  }
}

void showSetup(SetupContext* c) {
  BackgroundFormsOptions* o = c->options;
  SInt32 cyclePages = kBFFirstRepeatPage, applyPagesFrom = 1, inches = 1, x = 0, y = 0;
  o->cyclePages(&cyclePages);
  o->applyPagesFrom(&applyPagesFrom);
  o->inches(&inches);
  o->xOffset(&x);
  o->yOffset(&y);
  showSpinValue(pageArrows(c), std::max<SInt32>(cyclePages, kBFFirstRepeatPage));
  CFStringRef merge = nullptr;
  o->mergeWithString(&merge);
  if (c->formNameCombo) VComboBoxSetValue(c->formNameCombo, merge ? merge : CFSTR(""));
  enable(c->okButton, hasText(merge));
  if (c->applyPagesRadio) SetControl32BitValue(c->applyPagesRadio, applyPagesFrom);
  updateFromPage(c);
  if (c->unitsRadio) SetControl32BitValue(c->unitsRadio, inches == 1 ? 1 : 2);
  setOffsetUnits(c, inches == 1);
  showSpinValue(c->xArrows, x);
  showSpinValue(c->yArrows, y);
  if (c->formNameCombo) SetKeyboardFocus(c->window, c->formNameCombo, kControlFocusNextPart);
}

// A units switch converts both offsets into the new unit.
void unitsChosen(SetupContext* c) {
  const bool inches = !c->unitsRadio || GetControl32BitValue(c->unitsRadio) == 1;
  if (inches == c->inches) return;  // the unit shown was chosen again
  const SInt32 x = c->xArrows ? GetControl32BitValue(c->xArrows) : 0;
  const SInt32 y = c->yArrows ? GetControl32BitValue(c->yArrows) : 0;
  setOffsetUnits(c, inches);
  auto convert = inches ? ImageShiftMillimetresToInches : ImageShiftInchesToMillimetres;
  showSpinValue(c->xArrows, convert(x));
  showSpinValue(c->yArrows, convert(y));
}

// The first spin field whose typed value is outside its range, among the
// fields in use; NULL when all hold a value they can store.
ControlRef invalidField(const SetupContext* c) {
  const bool repeat = c->applyPagesRadio && GetControl32BitValue(c->applyPagesRadio) == 3;
  const SInt32 fields[] = {repeat ? kBFFromPageFieldID : 0, kBFXFieldID, kBFYFieldID};
  const ControlRef arrows[] = {pageArrows(c), c->xArrows, c->yArrows};
  for (size_t i = 0; i < 3; ++i)
    if (fields[i] && arrows[i] && !SpinControlIsInputValid(arrows[i])) return controlByID(c->window, fields[i]);
  return nullptr;
}

// Dialog to record after OK.
void storeSetup(SetupContext* c) {
  BackgroundFormsOptions* o = c->options;
  if (CFStringRef name = copyTypedName(c->formNameCombo)) {
    o->setMergeWithString(name);
    putFirst(o, true, name);
    CFRelease(name);
  }
  o->setUseExistingForm(2);
  const SInt32 item = c->applyPagesRadio ? GetControl32BitValue(c->applyPagesRadio) : 1;
  if (item == 2)
    o->setCyclePages(0, true);
  else if (item == 1)
    o->setCyclePages(1, true);
  else if (pageArrows(c))
    o->setCyclePages(GetControl32BitValue(pageArrows(c)), false);
  o->setApplyPagesFrom(item);
  o->setInches(c->unitsRadio && GetControl32BitValue(c->unitsRadio) == 1 ? 1 : 0);
  if (c->xArrows) o->setXOffset(GetControl32BitValue(c->xArrows));
  if (c->yArrows) o->setYOffset(GetControl32BitValue(c->yArrows));
}

OSStatus setupCommand(SetupContext* c, UInt32 command) {
  switch (command) {
    case kBFApplyPagesCommand:
      updateFromPage(c);
      return noErr;
    case kBFUnitsCommand:
      unitsChosen(c);
      return noErr;
    case kBFHelpCommand:
      DisplayHelp(c->bundle, kBackgroundFormSetupHelpPage, nullptr);
      return noErr;
    case kHICommandOK:
      if (ControlRef field = invalidField(c)) {
        SysBeep(10);
        SetKeyboardFocus(c->window, field, kControlFocusNextPart);
        return noErr;
      }
      c->result = 1;
      storeSetup(c);
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    case kHICommandCancel:
      c->result = 2;
      QuitAppModalLoopForWindow(c->window);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// Draws one of the setup dialog's pictures; false for another control.
bool drawSetup(SetupContext* c, ControlRef control) {
  for (size_t i = 0; i < 3; ++i)
    if (control && control == c->pictures[i]) {
      DrawImage(kSetupPictures[i].picture, control, false);
      return true;
    }
  return false;
}

// The window handler of both dialogs: pictures drawn by draw, commands
// answered by command, and OK enabled while the name field is not empty
// ('ICso') and disabled when it is emptied ('ICno').
template <typename Context, ControlRef Context::*nameCombo, bool (*draw)(Context*, ControlRef),
          OSStatus (*command)(Context*, UInt32)>
OSStatus dialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<Context*>(userData);
  if (!c) return eventNotHandledErr;
  const UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
  if (cls == kEventClassControl && kind == kEventControlDraw)
    return draw(c, controlOf(event)) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
  if (cls == kEventClassCommand && kind == kEventCommandProcess) {
    UInt32 id = 0;
    return commandOf(event, &id) ? command(c, id) : eventNotHandledErr;
  }
  ControlRef combo = c->*nameCombo;
  if (cls == kEventClassInputLimit && combo && controlOf(event) == combo) {
    if (kind == kEventInputEmpty) enable(c->okButton, false);
    if (kind == kEventInputLongEnough) enable(c->okButton, true);
    return noErr;
  }
  return eventNotHandledErr;
}

OSStatus initializeSetup(SetupContext* c, EventHandlerUPP handler) {
  WindowRef w = c->window;
  SetLocalizedWindowTitle(c->bundle, CFSTR("Advanced"), w);
  for (const SetupLabel& label : kSetupLabels) {
    ControlRef control = controlByID(w, label.id);
    SetLocalizedStaticText(c->bundle, label.key, control);
    SetControlBestRect(control, kLabelFit, nullptr, nullptr);
  }
  ControlRef range = controlByID(w, kBFFromPageRangeID);
  SetLocalizedStaticText(c->bundle, CFSTR("(%d-%d)"), range, int(kBFFirstRepeatPage), int(kBFLastRepeatPage));
  SetControlBestRect(range, kLabelFit, nullptr, nullptr);

  c->applyPagesRadio = controlByID(w, kBFApplyPagesRadioID);
  setRadioTitles(c->bundle, c->applyPagesRadio, kApplyPagesTitles, 3);
  c->unitsRadio = controlByID(w, kBFUnitsRadioID);
  setRadioTitles(c->bundle, c->unitsRadio, kUnitsTitles, 2);

  c->okButton = controlByID(w, kBFOKButtonID);
  ControlRef cancel = controlByID(w, kBFCancelButtonID);
  SetLocalizedControlTitle(c->bundle, CFSTR("OK Command"), c->okButton);
  SetLocalizedControlTitle(c->bundle, CFSTR("Cancel Command"), cancel);
  SetControlBestRect(cancel, kButtonFit, nullptr, nullptr);

  c->formNameCombo = controlByID(w, kBFFormNameComboID);
  initializeNameCombo(c->bundle, c->formNameCombo, nullptr, kExistingFormsHistoryKey);

  for (int i = 0; i < 4; ++i) c->fromPage[i] = controlByID(w, kBFFromPageLabelID + i);
  if (ControlRef arrows = pageArrows(c)) {
    SetControl32BitMinimum(arrows, kBFFirstRepeatPage);
    SetControl32BitMaximum(arrows, kBFLastRepeatPage);
    SInt32 decimals = 0;
    SetControlProperty(arrows, kSpinPropertyCreator, kSpinDecimalsTag, sizeof decimals, &decimals);
  }
  c->xArrows = controlByID(w, kBFXArrowsID);
  c->yArrows = controlByID(w, kBFYArrowsID);
  for (ControlRef arrows : {pageArrows(c), c->xArrows, c->yArrows})
    if (arrows) CreateSpinControl(arrows);

  showSetup(c);

  static const EventTypeSpec kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                                {kEventClassInputLimit, kEventInputLongEnough},
                                                {kEventClassInputLimit, kEventInputEmpty}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  OSStatus status = InstallWindowEventHandler(w, handler, GetEventTypeCount(kWindowEvents), kWindowEvents, c, nullptr);
  for (size_t i = 0; i < 3 && status == noErr; ++i) {
    c->pictures[i] = controlByID(w, kSetupPictures[i].id);
    if (c->pictures[i])
      status =
          InstallControlEventHandler(c->pictures[i], handler, GetEventTypeCount(kDrawEvents), kDrawEvents, c, nullptr);
  }
  return status;
}

// Runs a dialog whose context has its window, bundle and record: set-up,
// the modal loop, then the combo box finalised (its history saved only
// after OK) and the window disposed.
template <typename Context>
OSStatus runDialog(Context* c, ControlRef Context::*combo, OSStatus (*initialize)(Context*, EventHandlerUPP),
                   EventHandlerProcPtr handlerProc, const char* name) {
  EventHandlerUPP handler = NewEventHandlerUPP(handlerProc);
  OSStatus status = initialize(c, handler);
  if (status == noErr) {
    ShowWindow(c->window);
    status = RunAppModalLoopForWindow(c->window);
  } else {
    std::fprintf(stderr, "%s: the dialog's handlers could not be installed (%d).\n", name, int(status));
  }
  if (c->*combo && VComboBoxFinalize(c->*combo, c->result == 1) != noErr)
    std::fprintf(stderr, "%s: the form name history was not saved.\n", name);
  DisposeWindow(c->window);
  DisposeEventHandlerUPP(handler);
  return status;
}

}  // namespace

OSStatus RunModalCreateBackgroundFormSetup(CFBundleRef bundle, BackgroundFormsOptions* options, SInt16* result) {
  if (!bundle || !options) return paramErr;
  SavedFormContext c;
  OSStatus status = createWindow(bundle, kSavedBackgroundFormWindow, &c.window);
  if (status != noErr) return status;
  c.bundle = bundle;
  c.options = options;
  status = runDialog(&c, &SavedFormContext::jobNameCombo, initializeSavedForm,
                     dialogEventHandler<SavedFormContext, &SavedFormContext::jobNameCombo, drawSavedForm,
                                        savedFormCommand>,
                     "RunModalCreateBackgroundFormSetup");
  if (result) *result = c.result;
  return status;
}

OSStatus RunModalBackgroundFormSetup(CFBundleRef bundle, SInt32, BackgroundFormsOptions* options, SInt16* result) {
  if (!bundle || !options) return paramErr;
  SetupContext c;
  OSStatus status = createWindow(bundle, kBackgroundFormSetupWindow, &c.window);
  if (status != noErr) return status;
  c.bundle = bundle;
  c.options = options;
  status = runDialog(&c, &SetupContext::formNameCombo, initializeSetup,
                     dialogEventHandler<SetupContext, &SetupContext::formNameCombo, drawSetup, setupCommand>,
                     "RunModalBackgroundFormSetup");
  if (result) *result = c.result;
  return status;
}
