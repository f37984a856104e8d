// The Named Paper dialog's preferences dialog.
#include "stock/StockLibraryPreferencesDialog.h"

#include "services/Help.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"
#include "stock/NamedPaperDialog.h"
#include "stock/StockDialogSupport.h"

namespace {

// Runs the preferences window as one modal pass over a single record on the stack of
// RunModalStockLibraryPrefsNameDialog. Setup finds the controls, installs the command handler and
// loads the stored array into the controls. While the window is up the controls themselves hold
// the user's choices; the handler keeps the radio pairs exclusive, shows help and ends the dialog.
// After OK the controls are read back and written, which has to happen before the window is
// disposed of. The handler holds the record's address, so it is removed before the record goes out
// of scope.
constexpr const char* kCaller = "RunModalStockLibraryPrefsNameDialog";

// The texts of the controls, with their best-rect flags, in the order the
// dialog sets them up.
struct PrefsText {
  SInt32 id;
  CFStringRef key;
  UInt32 flags;
};
// The literals 27104 to 27114 are kStockLibraryPrefsFirstColumnCheckID plus 0 to 10, the same ids
// that fill columnChecks, so renumbering the column check boxes means changing both.
const PrefsText kPrefsTexts[] = {
    {kStockLibraryPrefsDefaultListLabelID, CFSTR("Default List:"), 3},
    {kStockLibraryPrefsMyPaperListRadioID, CFSTR("My Paper List"), 3},
    {kStockLibraryPrefsPrinterPaperListRadioID, CFSTR("Printer Paper List"), 7},
    {kStockLibraryPrefsPaperNamesLabelID, CFSTR("Paper Names:"), 3},
    {kStockLibraryPrefsAllowDuplicatesRadioID, CFSTR("Allow Duplicate Names"), 3},
    {kStockLibraryPrefsForceUniqueRadioID, CFSTR("Force Unique Names"), 7},
    {kStockLibraryPrefsColumnsLabelID, CFSTR("Table Columns:"), 3},
    {27104, CFSTR("StockSize"), 3},
    {27105, CFSTR("StockColor"), 3},
    {27106, CFSTR("StockType"), 3},
    {27107, CFSTR("StockPunched"), 3},
    {27108, CFSTR("StockWeight"), 3},
    {27109, CFSTR("SidesCoated"), 3},
    {27110, CFSTR("CoatingType"), 3},
    {27111, CFSTR("UncoatedFinish"), 3},
    {27112, CFSTR("Grain"), 3},
    {27113, CFSTR("StockDescription"), 3},
    {27114, CFSTR("Comment"), 3},
    {kStockLibraryPrefsOptionsLabelID, CFSTR("My Paper List Options:"), 3},
};

// Labels are static text while radios and check boxes carry titles, so the control's kind picks
// the setter. If the kind can't be read it stays zero and the title is set.
void setText(ControlRef control, CFBundleRef bundle, CFStringRef key) {
  if (!control) return;
  ControlKind kind{};
  GetControlKind(control, &kind);
  if (kind.kind == kControlKindStaticText)
    SetLocalizedStaticText(bundle, key, control);
  else
    SetLocalizedControlTitle(bundle, key, control);
}

void setOn(ControlRef control, bool on) {
  if (control) SetControl32BitValue(control, on ? 1 : 0);
}

// A missing control reads as off, and so does a check box in the mixed state, whose value is 2.
bool isOn(ControlRef control) { return control && GetControl32BitValue(control) == 1; }

// The stored array; NULL without one.
CFArrayRef copyStoredPreferences() {
  // The caller owns the returned array and must release it. A value of any other type is released
  // here and treated as if nothing were stored.
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibraryPreferencesKey, true);
  if (stored && CFGetTypeID(stored) != CFArrayGetTypeID()) {
    CFRelease(stored);
    stored = nullptr;
  }
  return static_cast<CFArrayRef>(stored);
}

// Entry index of the array: a missing entry is true.
CFTypeRef entryOf(CFArrayRef array, CFIndex index) {
  // The result is borrowed from the array or is a constant, so it is never released and must be
  // used before the array goes. With an 11-entry array, indexes 0 to 10 come from the array and 11
  // to 14 are true.
  return index < CFArrayGetCount(array) ? CFArrayGetValueAtIndex(array, index) : kCFBooleanTrue;
}

// Maps a preference index to the one control whose on state means true; the other radio of a pair
// is implied. Any index without its own case ends at the unsupported-attributes check box, so a
// new preference needs a case here.
ControlRef controlOf(const _StockLibraryPrefsEventHandlerData* data, CFIndex index) {
  if (index < kStockLibraryPrefsColumnCount) return data->columnChecks[index];
  switch (index) {
    case kStockLibraryDefaultsToMyPaperList: return data->myPaperListRadio;
    case kStockLibraryAllowDuplicateNames: return data->allowDuplicatesRadio;
    case kStockLibraryShowUnsupportedValues: return data->unsupportedValuesCheck;
    default: return data->unsupportedAttributesCheck;
  }
}

void storePreferences(const _StockLibraryPrefsEventHandlerData* data) {
  Boolean flags[kStockLibraryPreferenceCount];
  // All flags are rebuilt from the window rather than merged with the stored array, so a check box
  // the window lacks is written as false.
  for (CFIndex i = 0; i < kStockLibraryPreferenceCount; ++i) flags[i] = isOn(controlOf(data, i));
  WriteStockLibraryPreferences(flags);
}

}  // namespace

OSStatus InitializeStockLibraryPrefs(_StockLibraryPrefsEventHandlerData* data) {
  WindowRef window = data->window;
  CFBundleRef bundle = data->bundle;
  for (int i = 0; i < kStockLibraryPrefsColumnCount; ++i)
    data->columnChecks[i] = StockDialogControl(window, kStockLibraryPrefsFirstColumnCheckID + i);
  data->myPaperListRadio = StockDialogControl(window, kStockLibraryPrefsMyPaperListRadioID);
  data->printerPaperListRadio = StockDialogControl(window, kStockLibraryPrefsPrinterPaperListRadioID);
  data->allowDuplicatesRadio = StockDialogControl(window, kStockLibraryPrefsAllowDuplicatesRadioID);
  data->forceUniqueRadio = StockDialogControl(window, kStockLibraryPrefsForceUniqueRadioID);
  data->unsupportedValuesCheck = StockDialogControl(window, kStockLibraryPrefsUnsupportedValuesCheckID);
  data->unsupportedAttributesCheck = StockDialogControl(window, kStockLibraryPrefsUnsupportedAttributesCheckID);
  // Only the radios are required; a missing check box does not fail the setup. Leaving here keeps
  // handlerRef null, which FinalizeStockLibraryPrefs skips.
  if (!data->myPaperListRadio || !data->printerPaperListRadio || !data->allowDuplicatesRadio ||
      !data->forceUniqueRadio)
    return errUnknownControl;

  for (const PrefsText& text : kPrefsTexts) {
    ControlRef control = StockDialogControl(window, text.id);
    setText(control, bundle, text.key);
    SetControlBestRect(control, text.flags, nullptr, nullptr);
  }
  // Both calls below share this offset, so whatever the first leaves in it reaches the second;
  // their order matters.
  long vOffset = 0;
  SetLocalizedControlTitle(bundle, CFSTR("Show Unsupported Values"), data->unsupportedValuesCheck);
  SetControlBestRect(data->unsupportedValuesCheck, 3, nullptr, &vOffset);
  SetLocalizedControlTitle(bundle, CFSTR("Show Unsupported Attributes"), data->unsupportedAttributesCheck);
  SetControlBestRect(data->unsupportedAttributesCheck, 3, nullptr, &vOffset);
  long hOffset = 0;
  ControlRef ok = StockDialogControl(window, kStockLibraryPrefsOKButtonID);
  ControlRef cancel = StockDialogControl(window, kStockLibraryPrefsCancelButtonID);
  SetLocalizedControlTitle(bundle, CFSTR("OK Command"), ok);
  SetControlBestRect(ok, 14, &hOffset, nullptr);
  // Cancel is given the opposite of what the OK call left: an offset of 12 would be passed on as
  // -12.
  hOffset = -hOffset;
  SetLocalizedControlTitle(bundle, CFSTR("Cancel Command"), cancel);
  SetControlBestRect(cancel, 14, &hOffset, nullptr);

  SetLocalizedWindowTitle(bundle, CFSTR("Preferences"), window);
  static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
  // A failed install does not stop the loading below, but its status is returned at the end and
  // keeps the caller from storing.
  const OSStatus status = InstallWindowEventHandler(window, data->handlerUPP, GetEventTypeCount(kCommands), kCommands,
                                                    data, &data->handlerRef);

  // Without a stored array the window's own states stay.
  CFArrayRef stored = copyStoredPreferences();
  if (!stored) return status;
  for (CFIndex i = 0; i < kStockLibraryPreferenceCount; ++i) {
    if (i == kStockLibraryDefaultsToMyPaperList || i == kStockLibraryAllowDuplicateNames) continue;
    // CFBooleans are two shared constants, so comparing pointers is enough. An entry that is not a
    // boolean turns a check box off.
    setOn(controlOf(data, i), entryOf(stored, i) == kCFBooleanTrue);
  }
  // Compared with false rather than true, so a missing or non-boolean entry selects My Paper List;
  // duplicate names below default to allowed in the same way.
  const bool myPaperList = entryOf(stored, kStockLibraryDefaultsToMyPaperList) != kCFBooleanFalse;
  setOn(data->myPaperListRadio, myPaperList);
  setOn(data->printerPaperListRadio, !myPaperList);
  const bool allowDuplicates = entryOf(stored, kStockLibraryAllowDuplicateNames) != kCFBooleanFalse;
  setOn(data->allowDuplicatesRadio, allowDuplicates);
  setOn(data->forceUniqueRadio, !allowDuplicates);
  CFRelease(stored);
  return status;
}

OSStatus StockLibraryPrefsEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* data = static_cast<_StockLibraryPrefsEventHandlerData*>(userData);
  UInt32 command = 0;
  if (!data || !ReadCommandID(event, &command)) return eventNotHandledErr;
  switch (command) {
    case kStockLibraryPrefsMyPaperListCommand:
    case kStockLibraryPrefsPrinterPaperListCommand:
      // Both radios are set from the one command, so exactly one of the pair is on whichever was
      // clicked.
      setOn(data->myPaperListRadio, command == kStockLibraryPrefsMyPaperListCommand);
      setOn(data->printerPaperListRadio, command == kStockLibraryPrefsPrinterPaperListCommand);
      return noErr;
    case kStockLibraryPrefsAllowDuplicatesCommand:
    case kStockLibraryPrefsForceUniqueCommand:
      setOn(data->allowDuplicatesRadio, command == kStockLibraryPrefsAllowDuplicatesCommand);
      setOn(data->forceUniqueRadio, command == kStockLibraryPrefsForceUniqueCommand);
      return noErr;
    case kStockDialogOKCommand:
      // Only the result is recorded here; the preferences are stored after the modal run has
      // ended.
      EndStockDialog(data->window, &data->result, kStockDialogOK);
      return noErr;
    case kStockDialogCancelCommand:
      EndStockDialog(data->window, &data->result, kStockDialogCancel);
      return noErr;
    case kStockDialogHelpCommand:
      DisplayHelp(data->bundle, CFSTR("paper_output/paper/db_preferences_d.htm"), nullptr);
      return noErr;
    default:
      return noErr;  // the check boxes' own clicks
  }
}

void FinalizeStockLibraryPrefs(_StockLibraryPrefsEventHandlerData* data) {
  if (!data) return;
  // The handler goes before its UPP, because an installed handler is still called through it.
  // Clearing both fields makes a second call harmless.
  if (data->handlerRef) RemoveEventHandler(data->handlerRef);
  data->handlerRef = nullptr;
  if (data->handlerUPP) DisposeEventHandlerUPP(data->handlerUPP);
  data->handlerUPP = nullptr;
}

OSStatus RunModalStockLibraryPrefsNameDialog(CFBundleRef bundle, short* result) {
  if (!bundle || !result) return paramErr;
  _StockLibraryPrefsEventHandlerData data{};
  data.bundle = bundle;
  // Cancel is the starting value, so a run that ends without an OK command stores nothing.
  data.result = kStockDialogCancel;
  OSStatus status = CreateStockDialogWindow(bundle, kStockLibraryNib, kStockLibraryPrefsWindow, kCaller, &data.window);
  if (status != noErr) return status;
  data.handlerUPP = NewEventHandlerUPP(StockLibraryPrefsEventHandler);
  status = InitializeStockLibraryPrefs(&data);
  RunStockDialog(data.window, status, kCaller);
  if (status == noErr && data.result == kStockDialogOK) storePreferences(&data);
  FinalizeStockLibraryPrefs(&data);
  DisposeWindow(data.window);
  *result = data.result;
  return status;
}
