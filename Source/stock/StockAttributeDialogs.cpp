// The stock attribute dialogs: custom colour, custom type, ordered stock,
// pre-cut tab and description.
#include "stock/StockAttributeDialogs.h"

#include <cstdio>

#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/SpinControl.h"
#include "services/VComboBox.h"
#include "stock/StockDialogSupport.h"

namespace {

using Context = _StockAttributeDialogContext;

// What a dialog's OK stores into the stock; noErr, or the status of what
// could not be read (the stock then stays as it was).
using StoreProc = OSStatus (*)(Context* context);

// How one dialog differs from the others.
struct DialogKind {
  CFStringRef nib;
  CFStringRef window;
  const char* name;       // for diagnostics
  CFStringRef helpPage;   // NULL: no help command
  // Also selects the events that installWindowHandler registers, so the flag and the test in
  // handleEvent must agree.
  bool followsText;       // OK follows 'ICso' / 'ICno'
  // Each dialog needs its own handler because the handler's user data is the Context, which does
  // not say which kind of dialog it belongs to.
  EventHandlerProcPtr handler;
  StoreProc store;
};

// ---- Reading the controls ---------------------------------------------------

// The field's text (caller releases); NULL, with *status set, when it
// cannot be read.
CFStringRef copyText(ControlRef field, OSStatus* status) {
  // A missing control and a failed read give the same status, so callers need only test the
  // returned string for NULL.
  CFStringRef text = field ? CopyFieldText(field) : nullptr;
  *status = text ? noErr : static_cast<OSStatus>(errDataNotSupported);
  return text;
}

// At most maxLength UTF-16 characters of text, never cutting a surrogate
// pair in two (caller releases).
CFStringRef copyCutText(CFStringRef text, CFIndex maxLength) {
  CFIndex length = CFStringGetLength(text);
  // A short text is retained rather than copied, so the caller releases the result the same way on
  // both paths.
  if (length <= maxLength) return static_cast<CFStringRef>(CFRetain(text));
  length = maxLength;
  // maxLength must be at least 1, because a longer text is examined at maxLength - 1. With a limit
  // of 10 and a surrogate pair at indexes 9 and 10, the unit at 9 is the pair's first half, so the
  // cut drops to 9 units and leaves the whole pair out.
  const UniChar last = CFStringGetCharacterAtIndex(text, length - 1);
  if (last >= 0xD800 && last <= 0xDBFF) --length;
  return CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, length));
}

OSStatus storeCustomColor(Context* context) {
  OSStatus status = noErr;
  CFStringRef text = copyText(context->field, &status);
  if (!text) return status;
  context->stock->setCustomColor(text);
  // The stock retained the string for itself, so the reference from copyText is given back here.
  CFRelease(text);
  return noErr;
}

OSStatus storeCustomType(Context* context) {
  OSStatus status = noErr;
  CFStringRef text = copyText(context->field, &status);
  if (!text) return status;
  context->stock->setCustomType(text);
  CFRelease(text);
  return noErr;
}

OSStatus storeOrderedStock(Context* context) {
  // The text is stored first because it is the part that can fail; on an error the modulus is not
  // touched either.
  OSStatus status = storeCustomType(context);
  if (status != noErr) return status;
  context->stock->setModulus(GetControl32BitValue(context->arrows));
  return noErr;
}

OSStatus storeModulus(Context* context) {
  // The number comes from the arrows control's value, not from the digits in the field, so this
  // store step has no text to read and reports no error.
  context->stock->setModulus(GetControl32BitValue(context->arrows));
  return noErr;
}

OSStatus storeDescription(Context* context) {
  OSStatus status = noErr;
  CFStringRef text = copyText(context->field, &status);
  if (!text) return status;
  // The limit is applied again when storing, whatever the field holds. The result has its own
  // reference, so the full text can be released before the cut is checked.
  CFStringRef cut = copyCutText(text, kDescriptionMaxLength);
  CFRelease(text);
  // Returning before the setter keeps the old description when the shortened string cannot be
  // made.
  if (!cut) return memFullErr;
  context->stock->setDescription(cut);
  CFRelease(cut);
  return noErr;
}

// ---- The shared handler ------------------------------------------------------

OSStatus handleEvent(const DialogKind& kind, Context* context, EventRef event) {
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 eventKind = GetEventKind(event);
  // Dialogs that do not follow the text fall through to the command test below. For the others
  // each event of this class ends here, and kinds other than these two change nothing.
  if (eventClass == kEventClassInputLimit && kind.followsText) {
    if (eventKind == kEventInputLongEnough) SetControlEnabled(context->okButton, true);
    if (eventKind == kEventInputEmpty) SetControlEnabled(context->okButton, false);
    return noErr;
  }
  UInt32 command = 0;
  // eventNotHandledErr lets the event go on to the next handler, so commands this dialog does not
  // know still reach their owners.
  if (!ReadCommandID(event, &command)) return eventNotHandledErr;
  switch (command) {
    case kStockDialogOKCommand: {
      // The store step runs while the window still exists, because it reads the controls.
      const OSStatus status = kind.store(context);
      if (status != noErr) {
        std::fprintf(stderr, "%s: the dialog's text could not be read (%d); nothing was changed\n", kind.name,
                     static_cast<int>(status));
        // The status is kept in the context because the handler's own result only says that the
        // event was handled. The dialog ends as cancelled, and runDialog returns this status to
        // its caller.
        context->failure = status;
        EndStockDialog(context->window, &context->result, kStockDialogCancel);
        return noErr;
      }
      EndStockDialog(context->window, &context->result, kStockDialogOK);
      return noErr;
    }
    default:
      // The default case covers Cancel and Help; a kind with a NULL help page has no help command.
      // A false answer means the command was neither, so it is passed on.
      return HandleCancelOrHelp(command, context->window, &context->result, context->bundle, kind.helpPage)
                 ? static_cast<OSStatus>(noErr)
                 : eventNotHandledErr;
  }
}

OSStatus installWindowHandler(Context* context, bool followsText) {
  static const EventTypeSpec kCommandEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kCommandAndTextEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                                        {kEventClassInputLimit, kEventInputLongEnough},
                                                        {kEventClassInputLimit, kEventInputEmpty}};
  // The context becomes the handler's user data, so it must live as long as the handler is
  // installed. runDialog holds it on its stack until the window is disposed of.
  if (followsText)
    return InstallWindowEventHandler(context->window, context->windowHandler, GetEventTypeCount(kCommandAndTextEvents),
                                     kCommandAndTextEvents, context, nullptr);
  return InstallWindowEventHandler(context->window, context->windowHandler, GetEventTypeCount(kCommandEvents),
                                   kCommandEvents, context, nullptr);
}

// The controls every dialog has, the window handler, and the field
// focused.
OSStatus setUpCommon(Context* context, SInt32 fieldID, bool followsText) {
  context->okButton = StockDialogControl(context->window, kStockDialogOKButtonID);
  context->field = StockDialogControl(context->window, fieldID);
  // The buttons' titles should be final by now, which is why the ordered-stock dialog sets its own
  // before it calls setUpCommon.
  ArrangeOKCancelPair(context->okButton, StockDialogControl(context->window, kStockDialogCancelButtonID));
  // context->windowHandler must already exist; runDialog creates it before it calls the set-up.
  return installWindowHandler(context, followsText);
}

// A text field limited to maxLength characters, showing text.
void setUpTextField(ControlRef field, long maxLength, CFStringRef text) {
  if (!field) return;
  LimitInputLengthAndCharacters(field, 1, maxLength, nullptr);
  // The text tag takes the string reference itself, so the data passed is the address of the
  // variable and the size is that of a pointer. An empty or NULL text leaves the field as the nib
  // made it.
  if (text && CFStringGetLength(text) > 0)
    SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
}

// The colour and type dialogs: a preset name field, OK disabled until the
// first edit leaves text.
OSStatus setUpNameDialog(Context* context, SInt32 fieldID, CFStringRef preset) {
  // A failed handler installation does not stop the set-up; the status is returned once the
  // controls are filled in.
  const OSStatus status = setUpCommon(context, fieldID, true);
  setUpTextField(context->field, kCustomNameMaxLength, preset);
  // This comes after the preset text is put in, so OK starts disabled even when the stock already
  // has a name.
  SetControlEnabled(context->okButton, false);
  // The field's ID is the only thing that tells this shared set-up which of the two dialogs it is
  // working on.
  ShowPictureInControl(StockDialogControl(context->window, kCustomNameIconID),
                       fieldID == kCustomColorFieldID ? CFSTR("Paper_Plain-Blue.gif") : CFSTR("Paper_Plain-White.gif"));
  if (context->field) SetKeyboardFocus(context->window, context->field, kControlFocusNextPart);
  return status;
}

// The spin field and its arrows of the ordered-stock and pre-cut tab
// dialogs, showing the stock's modulus or the default.
OSStatus setUpModulus(Context* context, SInt32 fieldID, SInt32 arrowsID, SInt32 defaultModulus) {
  ControlRef field = StockDialogControl(context->window, fieldID);
  context->arrows = StockDialogControl(context->window, arrowsID);
  // Both procs are stored in the context so that runDialog can dispose of them with the window;
  // dialogs without a spin field leave them NULL.
  context->textHandler = NewEventHandlerUPP(SpinControlTextInputEventHandler);
  context->arrowsAction = NewControlActionUPP(SpinControlArrowsActionProc);
  // An unset modulus shows the dialog's default, while a stock with modulus 5 shows 5. The default
  // reaches the stock only when OK stores the arrows' value.
  const SInt32 modulus = context->stock->modulus() == kSettingMapUnsetValue ? defaultModulus : context->stock->modulus();
  return BindSpinField(field, context->arrows, context->textHandler, context->arrowsAction, kStockModulusMinimum,
                       kStockModulusMaximum, modulus);
}

OSStatus finalizeOrderedStock(Context* context) {
  // The second argument is true only after OK, so the combo box can tell a confirmed run from a
  // cancelled one.
  return VComboBoxFinalize(context->field, context->result == kStockDialogOK);
}

// The run sequence every dialog shares: window, set-up, modal loop,
// tear-down, result.
OSStatus runDialog(const DialogKind& kind, CFBundleRef bundle, Stock* stock, short* result,
                   OSStatus (*setUp)(Context*, DialogMode), DialogMode mode,
                   OSStatus (*finalize)(Context*) = nullptr) {
  if (!stock || !result) return paramErr;
  // Zeroing matters: failure starts as noErr, and the procs a dialog does not create stay NULL
  // when they are handed to the disposal below.
  Context context{};
  context.bundle = bundle;
  context.stock = stock;
  // Cancel is the starting result, so a dialog that ends without OK is reported as cancelled.
  context.result = kStockDialogCancel;
  OSStatus status = CreateStockDialogWindow(bundle, kind.nib, kind.window, kind.name, &context.window);
  // Nothing has been created at this point, so there is nothing to dispose of, and *result keeps
  // the caller's value.
  if (status != noErr) return status;
  context.windowHandler = NewEventHandlerUPP(kind.handler);
  status = setUp(&context, mode);
  // The set-up status is handed on instead of being tested here, so finalizing and disposal follow
  // a failed set-up as well.
  RunStockDialog(context.window, status, kind.name);
  // Finalizing comes before disposal because the combo box it works on belongs to the window.
  if (finalize) finalize(&context);
  DisposeStockDialog(context.window, {context.windowHandler, context.textHandler}, context.arrowsAction);
  // After a failed set-up *result is left alone. A failed store is different: *result becomes
  // cancel and the return value carries the error, so callers should check both.
  if (status != noErr) return status;
  *result = context.result;
  return context.failure;
}

// Row and handler refer to each other: the row names the handler to install, and that handler
// passes the same row back to handleEvent. A new dialog needs both, and they must match.
const DialogKind kColorDialog = {kCustomStockColorSetupNib,
                                 kCustomStockColorSetupWindow,
                                 "RunModalCustomStockColorSetup",
                                 CFSTR("paper_output/paper/db_custom_color_d.htm"),
                                 true,
                                 CustomStockColorSetupEventHandler,
                                 storeCustomColor};
const DialogKind kTypeDialog = {kCustomStockTypeSetupNib,
                                kCustomStockTypeSetupWindow,
                                "RunModalCustomStockTypeSetup",
                                CFSTR("paper_output/paper/db_custom_type_d.htm"),
                                true,
                                CustomStockTypeSetupEventHandler,
                                storeCustomType};
const DialogKind kOrderedDialog = {kOrderedStockSetupNib,
                                   kOrderedStockSetupWindow,
                                   "RunModalOrderedStockSetup",
                                   CFSTR("paper_output/paper/db_ordered_stock_d.htm"),
                                   true,
                                   OrderedStockSetupEventHandler,
                                   storeOrderedStock};
// Its only input is a number, so OK does not depend on the text and no limit events are
// registered.
const DialogKind kPreCutTabDialog = {kPreCutTabStockSetupNib,
                                     kPreCutTabStockSetupWindow,
                                     "RunModalPreCutTabStockSetup",
                                     nullptr,
                                     false,
                                     PreCutTabStockSetupEventHandler,
                                     storeModulus};
// OK does not follow the text here, unlike in the other dialogs with a text entry.
const DialogKind kDescriptionDialog = {kStockDescriptionSetupNib,
                                       kStockDescriptionSetupWindow,
                                       "RunModalStockDescriptionSetup",
                                       CFSTR("paper_output/paper/db_new_edit_named_paper_d.htm"),
                                       false,
                                       StockDescriptionSetupEventHandler,
                                       storeDescription};

}  // namespace

// ---- Set-up -------------------------------------------------------------------

OSStatus InitializeCustomStockColorSetup(_StockAttributeDialogContext* context) {
  // The stock is used without a test; runDialog has already refused a NULL one.
  return setUpNameDialog(context, kCustomColorFieldID, context->stock->customColor());
}

OSStatus InitializeCustomStockTypeSetup(_StockAttributeDialogContext* context) {
  return setUpNameDialog(context, kCustomTypeFieldID, context->stock->customType());
}

OSStatus InitializeOrderedStockSetup(_StockAttributeDialogContext* context) {
  WindowRef window = context->window;
  SetLocalizedWindowTitle(context->bundle, CFSTR("StockTypeOrdered"), window);
  ControlRef typeLabel = StockDialogControl(window, kOrderedTypeLabelID);
  ControlRef modulusLabel = StockDialogControl(window, kOrderedModulusLabelID);
  SetLocalizedStaticText(context->bundle, CFSTR("Paper Type Label"), typeLabel);
  SetLocalizedStaticText(context->bundle, CFSTR("Number in Sequence:"), modulusLabel);
  // The labels are fitted after their localized texts are set, since the width they need depends
  // on the language.
  FitLabelsKeepingLeft({typeLabel, modulusLabel});
  SetLocalizedControlTitle(context->bundle, CFSTR("OK Command"), StockDialogControl(window, kStockDialogOKButtonID));
  SetLocalizedControlTitle(context->bundle, CFSTR("Cancel Command"),
                           StockDialogControl(window, kStockDialogCancelButtonID));

  OSStatus status = setUpCommon(context, kOrderedTypeComboID, true);
  if (context->field) {
    const _VComboBoxOptions options = {kVComboBoxKindText, context->bundle, nullptr, CFSTR("orderStockCustomType"),
                                       10, 0, kCustomNameMaxLength, nullptr, 0, 0};
    VComboBoxInitializeWithMapAndHistory(context->field, &options);
    // An empty type leaves the combo box at whatever its initialization showed.
    if (CFStringGetLength(context->stock->customType()) > 0)
      VComboBoxSetValue(context->field, context->stock->customType());
    SetKeyboardFocus(window, context->field, kControlFocusNextPart);
  }
  // Unlike the colour and type dialogs, OK starts enabled when the stock already has a custom
  // type, so a change to the number alone can be confirmed.
  SetControlEnabled(context->okButton, CFStringGetLength(context->stock->customType()) > 0);
  const OSStatus spin =
      setUpModulus(context, kOrderedModulusFieldID, kOrderedModulusArrowsID, kOrderedStockDefaultModulus);
  // The first error is the one returned: a failed handler installation hides a later spin field
  // error, while a spin field error after a good start is reported.
  if (status == noErr) status = spin;
  ShowPictureInControl(StockDialogControl(window, kOrderedPictureID), CFSTR("Paper_Setup_OrderedStock.gif"));
  return status;
}

OSStatus InitializePreCutTabStockSetup(_StockAttributeDialogContext* context) {
  OSStatus status = setUpCommon(context, kPreCutTabFieldID, false);
  // The spin field is also context->field, because both calls use the same ID.
  const OSStatus spin = setUpModulus(context, kPreCutTabFieldID, kPreCutTabArrowsID, kPreCutTabDefaultModulus);
  if (status == noErr) status = spin;
  ShowPictureInControl(StockDialogControl(context->window, kPreCutTabPictureID), CFSTR("Paper_Pre-CutTab_White.gif"));
  AdvanceKeyboardFocus(context->window);
  return status;
}

OSStatus InitializeStockDescriptionSetup(_StockAttributeDialogContext* context, DialogMode mode) {
  const OSStatus status = setUpCommon(context, kDescriptionFieldID, false);
  // Only edit mode shows the old description. In other modes the field gets no text, yet OK still
  // replaces whatever description the stock has.
  setUpTextField(context->field, kDescriptionMaxLength,
                 mode == kDialogModeEdit ? context->stock->description() : nullptr);
  if (context->field) SetKeyboardFocus(context->window, context->field, kControlFocusNextPart);
  return status;
}

// ---- Handlers -----------------------------------------------------------------

OSStatus CustomStockColorSetupEventHandler(EventHandlerCallRef, EventRef event, void* context) {
  // The void pointer is the Context that installWindowHandler registered. The five handlers differ
  // only in the row they pass on.
  return handleEvent(kColorDialog, static_cast<Context*>(context), event);
}
OSStatus CustomStockTypeSetupEventHandler(EventHandlerCallRef, EventRef event, void* context) {
  return handleEvent(kTypeDialog, static_cast<Context*>(context), event);
}
OSStatus OrderedStockSetupEventHandler(EventHandlerCallRef, EventRef event, void* context) {
  return handleEvent(kOrderedDialog, static_cast<Context*>(context), event);
}
OSStatus PreCutTabStockSetupEventHandler(EventHandlerCallRef, EventRef event, void* context) {
  return handleEvent(kPreCutTabDialog, static_cast<Context*>(context), event);
}
OSStatus StockDescriptionSetupEventHandler(EventHandlerCallRef, EventRef event, void* context) {
  return handleEvent(kDescriptionDialog, static_cast<Context*>(context), event);
}

// ---- Run functions --------------------------------------------------------------

OSStatus RunModalCustomStockColorSetup(CFBundleRef bundle, DialogMode mode, JobContext, Stock* stock, short* result) {
  // The lambda drops the mode, which this set-up does not need, and captures nothing, so it
  // converts to the plain function pointer runDialog takes.
  return runDialog(kColorDialog, bundle, stock, result,
                   [](Context* c, DialogMode) { return InitializeCustomStockColorSetup(c); }, mode);
}

OSStatus RunModalCustomStockTypeSetup(CFBundleRef bundle, DialogMode mode, JobContext, Stock* stock, short* result) {
  return runDialog(kTypeDialog, bundle, stock, result,
                   [](Context* c, DialogMode) { return InitializeCustomStockTypeSetup(c); }, mode);
}

OSStatus RunModalOrderedStockSetup(CFBundleRef bundle, DialogMode mode, JobContext, Stock* stock, short* result) {
  // This is the only dialog with a finalize step, because its field is a combo box with a history.
  return runDialog(kOrderedDialog, bundle, stock, result,
                   [](Context* c, DialogMode) { return InitializeOrderedStockSetup(c); }, mode,
                   finalizeOrderedStock);
}

OSStatus RunModalPreCutTabStockSetup(CFBundleRef bundle, DialogMode mode, JobContext, Stock* stock, short* result) {
  return runDialog(kPreCutTabDialog, bundle, stock, result,
                   [](Context* c, DialogMode) { return InitializePreCutTabStockSetup(c); }, mode);
}

OSStatus RunModalStockDescriptionSetup(CFBundleRef bundle, DialogMode mode, JobContext, Stock* stock, short* result) {
  // The set-up is passed directly, since it takes the mode itself and its signature already fits.
  return runDialog(kDescriptionDialog, bundle, stock, result, InitializeStockDescriptionSetup, mode);
}
