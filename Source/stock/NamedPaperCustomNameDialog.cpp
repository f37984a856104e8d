// The named-paper library's custom-name dialog.
#include "stock/NamedPaperCustomNameDialog.h"

#include "services/Help.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "stock/NamedPaperDialog.h"
#include "stock/StockDialogSupport.h"

namespace {
// Runs a modal dialog that asks for a paper name and hands the text back only when the user
// confirms with OK. The run function creates the window, the set-up function prepares the controls
// and installs the event handler, and the handler records the outcome while the modal loop runs.
// All three share one data struct on the run function's stack, so the handler must be removed
// before that function returns.
constexpr const char* kCaller = "RunModalStockLibraryCustomNameDialog";
}  // namespace

OSStatus InitializeStockLibraryCustomName(_StockLibraryCustomNameData* data) {
  WindowRef window = data->window;
  CFBundleRef bundle = data->bundle;
  data->field = StockDialogControl(window, kCustomNameFieldID);
  data->okButton = StockDialogControl(window, kCustomNameOKButtonID);
  // The dialog cannot work without the field and the OK button, so their absence stops the set-up;
  // the remaining controls are not checked.
  if (!data->field || !data->okButton) return errUnknownControl;
  LimitInputLengthAndCharacters(data->field, 0, kCustomNameMaxLength, nullptr);
  SetKeyboardFocus(window, data->field, kControlFocusNextPart);
  SetLocalizedControlTitle(bundle, CFSTR("OK"), data->okButton);
  // OK starts disabled and is switched by the handler as the field gains text or becomes empty.
  SetControlEnabled(data->okButton, false);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel"), StockDialogControl(window, kCustomNameCancelButtonID));
  SetLocalizedStaticText(bundle, CFSTR("Custom Name:"), StockDialogControl(window, kCustomNameLabelID));
  SetLocalizedStaticText(bundle, CFSTR("Request this paper using only the name."),
                         StockDialogControl(window, kCustomNameHintID));
  SetLocalizedStaticText(bundle, CFSTR("Hint: This is an expert setting."),
                         StockDialogControl(window, kCustomNameExpertID));
  SetLocalizedStaticText(bundle, CFSTR("This name is not saved in the Named Paper table."),
                         StockDialogControl(window, kCustomNameNotSavedID));
  SetLocalizedWindowTitle(bundle, CFSTR("Custom Name"), window);
  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                          {kEventClassInputLimit, kEventInputLongEnough},
                                          {kEventClassInputLimit, kEventInputEmpty}};
  // The handler's UPP must exist before this call. The reference is kept so that
  // FinalizeCustomName can remove the handler.
  return InstallWindowEventHandler(window, data->handlerUPP, GetEventTypeCount(kEvents), kEvents, data,
                                   &data->handlerRef);
}

OSStatus StockLibraryCustomEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* data = static_cast<_StockLibraryCustomNameData*>(userData);
  if (!data) return eventNotHandledErr;
  // Input-limit events carry no command ID, so they are dealt with before the command is read.
  if (GetEventClass(event) == kEventClassInputLimit) {
    if (GetEventKind(event) == kEventInputEmpty) SetControlEnabled(data->okButton, false);
    if (GetEventKind(event) == kEventInputLongEnough) SetControlEnabled(data->okButton, true);
    return noErr;
  }
  UInt32 command = 0;
  if (!ReadCommandID(event, &command)) return eventNotHandledErr;
  if (command == kStockDialogOKCommand) {
    EndStockDialog(data->window, &data->result, kStockDialogOK);
    return noErr;
  }
  // Commands that are neither OK nor handled by the helper are reported as not handled, so that
  // other handlers can see them.
  return HandleCancelOrHelp(command, data->window, &data->result, data->bundle,
                            CFSTR("paper_output/paper/db_new_custom_size_dm.htm"))
             ? static_cast<OSStatus>(noErr)
             : eventNotHandledErr;
}

void FinalizeCustomName(_StockLibraryCustomNameData* data) {
  if (!data) return;
  // The handler is removed before its UPP is disposed of, so no event can arrive through a dead
  // pointer. Clearing both fields makes a second call harmless.
  if (data->handlerRef) RemoveEventHandler(data->handlerRef);
  data->handlerRef = nullptr;
  if (data->handlerUPP) DisposeEventHandlerUPP(data->handlerUPP);
  data->handlerUPP = nullptr;
}

OSStatus RunModalStockLibraryCustomNameDialog(CFBundleRef bundle, CFStringRef* name, short* result) {
  if (!bundle || !name || !result) return paramErr;
  _StockLibraryCustomNameData data{};
  data.bundle = bundle;
  // Cancel is the starting result, so an ending that records nothing counts as cancelled.
  data.result = kStockDialogCancel;
  OSStatus status =
      CreateStockDialogWindow(bundle, kStockLibraryNib, kStockLibraryCustomNameWindow, kCaller, &data.window);
  // On this path neither name nor result is written.
  if (status != noErr) return status;
  data.handlerUPP = NewEventHandlerUPP(StockLibraryCustomEventHandler);
  status = InitializeStockLibraryCustomName(&data);
  RunStockDialog(data.window, status, kCaller);
  // The text is read while the window and its field still exist. After a cancel or a failed
  // set-up, the caller's name is unchanged.
  if (status == noErr && data.result == kStockDialogOK) *name = CopyFieldText(data.field);
  // This comes before DisposeWindow because the handler reference belongs to the window and would
  // be stale afterwards.
  FinalizeCustomName(&data);
  DisposeWindow(data.window);
  *result = data.result;
  return status;
}
