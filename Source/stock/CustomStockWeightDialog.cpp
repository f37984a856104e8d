// The custom paper weight dialog.
#include "stock/CustomStockWeightDialog.h"

#include "services/LocalizedText.h"
#include "services/SettingMap.h"
#include "services/SpinControl.h"
#include "services/ViewLayout.h"
#include "stock/StockDialogSupport.h"

// Asks for a paper weight in a modal dialog and hands it back only when the user confirms. The
// runner keeps a working record on its stack; the initializer fills it with the window's controls,
// binds the field and the arrows together and installs the command handler with the record as its
// user data. The handler writes the weight and the result into that record, and the runner copies
// them out after the dialog is torn down. The record must therefore outlive the window.
OSStatus InitializeCustomStockWeightDialog(_CustomStockWeightDialogContext* context) {
  WindowRef window = context->window;
  CFBundleRef bundle = context->bundle;
  context->label = StockDialogControl(window, kCustomWeightLabelID);
  context->field = StockDialogControl(window, kCustomWeightFieldID);
  context->arrows = StockDialogControl(window, kCustomWeightArrowsID);
  context->unitLabel = StockDialogControl(window, kCustomWeightUnitID);
  context->okButton = StockDialogControl(window, kCustomWeightOKButtonID);
  context->cancelButton = StockDialogControl(window, kCustomWeightCancelButtonID);
  // Only the field and the arrows are required, because BindSpinField works on both. On this early
  // return the two spin procedure pointers are still NULL from the zeroed record.
  if (!context->field || !context->arrows) return errUnknownControl;

  SetLocalizedWindowTitle(bundle, CFSTR("Custom Weight"), window);
  SetLocalizedStaticText(bundle, CFSTR("Paper Weight Label"), context->label);
  SetLocalizedStaticText(bundle, CFSTR("gsm"), context->unitLabel);
  // The label keeps its right edge next to the field, the unit its left.
  SetControlBestRect(context->label, kBestRectKeepRight | kBestRectKeepTop, nullptr, nullptr);
  FitLabelsKeepingLeft({context->unitLabel});
  SetLocalizedControlTitle(bundle, CFSTR("OK Command"), context->okButton);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel Command"), context->cancelButton);
  ArrangeOKCancelPair(context->okButton, context->cancelButton);

  context->textInputHandler = NewEventHandlerUPP(SpinControlTextInputEventHandler);
  context->arrowsAction = NewControlActionUPP(SpinControlArrowsActionProc);
  // Only the unset value is replaced: 120 opens at 120, unset at the default.
  const SInt32 weight = context->weight == kSettingMapUnsetValue ? context->defaultWeight : context->weight;
  OSStatus status = BindSpinField(context->field, context->arrows, context->textInputHandler, context->arrowsAction,
                                  kCustomWeightMinimum, kCustomWeightMaximum, weight);
  static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
  const OSStatus installed = InstallWindowEventHandler(window, context->windowHandler, GetEventTypeCount(kCommands),
                                                       kCommands, context, nullptr);
  // The first failure wins: a failed binding is not overwritten by the handler's status.
  if (status == noErr) status = installed;
  SetKeyboardFocus(window, context->field, kControlFocusNextPart);
  return status;
}

OSStatus CustomStockWeightDialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<_CustomStockWeightDialogContext*>(userData);
  UInt32 command = 0;
  if (!ReadCommandID(event, &command)) return eventNotHandledErr;
  switch (command) {
    case kStockDialogOKCommand:
      // The number comes from the arrows, not from the field's text.
      context->weight = GetControl32BitValue(context->arrows);
      EndStockDialog(context->window, &context->result, kStockDialogOK);
      return noErr;
    default:
      // A command that is neither Cancel nor Help is reported as not handled, so other handlers
      // can still get it.
      return HandleCancelOrHelp(command, context->window, &context->result, context->bundle,
                                CFSTR("paper_output/paper/db_custom_weight_d.htm"))
                 ? static_cast<OSStatus>(noErr)
                 : eventNotHandledErr;
  }
}

OSStatus RunModalCustomStockWeightDialog(CFBundleRef bundle, short* result, SInt32* weight) {
  if (!result || !weight) return paramErr;
  _CustomStockWeightDialogContext context{};
  context.bundle = bundle;
  // Starts as Cancel, so a dialog that ends without OK leaves *weight alone.
  context.result = kStockDialogCancel;
  context.weight = *weight;
  context.defaultWeight = kCustomWeightDefault;
  OSStatus status = CreateStockDialogWindow(bundle, kCustomStockWeightNib, kCustomStockWeightWindow,
                                            "RunModalCustomStockWeightDialog", &context.window);
  if (status != noErr) return status;
  context.windowHandler = NewEventHandlerUPP(CustomStockWeightDialogEventHandler);
  // A failure here does not return at once: the window and the handler already exist, and
  // DisposeStockDialog below has to run first.
  status = InitializeCustomStockWeightDialog(&context);
  RunStockDialog(context.window, status, "RunModalCustomStockWeightDialog");
  DisposeStockDialog(context.window, {context.windowHandler, context.textInputHandler}, context.arrowsAction);
  if (status != noErr) return status;
  *result = context.result;
  if (context.result == kStockDialogOK) *weight = context.weight;
  return noErr;
}
