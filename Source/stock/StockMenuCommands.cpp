// The stock command handler and the table of the dialogs it opens.
//
// Process-wide state: gStockMenuDialogs (below), the dialogs' run functions.
#include "stock/StockMenuCommands.h"

#include <cstdio>

#include "stock/AdvancedStockSelection.h"
#include "stock/CustomStockSizeDialog.h"
#include "stock/CustomStockWeightDialog.h"
#include "stock/NamedPaperDialog.h"
#include "stock/StockAttributeDialogs.h"
#include "stock/StockMaps.h"
#include "stock/StockSummary.h"

// Carries out stock menu commands: an event is read into a command and a value, one function per
// kind of choice changes the stock, and the summary and icon are then refreshed. Choices that need
// more input go through this shared table of dialog functions, whose entries are matched by
// position, so their order must follow the struct. Each dialog run is reduced to one of three
// outcomes, and a choice goes on to change the stock only after OK. The outcome also decides
// whether the event counts as handled or travels on to other handlers.
StockMenuDialogs gStockMenuDialogs = {
    RunModalStockLibraryDialog,
    RunModalCustomStockSizeDialog,
    RunModalCustomStockColorSetup,
    RunModalPreCutTabStockSetup,
    RunModalOrderedStockSetup,
    RunModalCustomStockTypeSetup,
    RunModalCustomStockWeightDialog,
    RunModalAdvancedStockSelection,
    RunModalStockDescriptionSetup,
};

namespace {

constexpr short kDialogOK = 1;
// Starting value of result for the size and weight dialogs, so a run that succeeds without writing
// a result counts as cancelled. The other dialogs start from OK.
constexpr short kDialogCancel = 2;
constexpr SInt32 kUnset = kSettingMapUnsetValue;
constexpr SInt32 kCustomColor = 10;
// The description popup is judged by item position, counted from 1, and not by the item's
// reference constant. Reordering that popup would change which item opens the dialog.
constexpr MenuItemIndex kDescriptionCustomItem = 2;

// How a command that may open a dialog ended.
enum class Outcome {
  changed,      // the stock was changed (without a dialog, or after OK)
  cancelled,    // the user cancelled the dialog: nothing changed
  unavailable,  // the dialog is not there or did not open: nothing changed
};

// An empty name is what chooseLibraryPaper takes as "not a named paper", so after this call the
// library dialog starts from a default stock again.
void clearName(Stock* stock) {
  stock->setCustomName(CFSTR(""));
  stock->setCustomNameOnly(false);
}

// The outcome of a dialog run; a run that failed is reported.
Outcome outcomeOf(OSStatus status, short result, const char* dialog) {
  // The status is tested before the result, because a dialog that failed to open may leave result
  // at its starting value, and a start of OK would then pass for a confirmed change.
  if (status != noErr) {
    std::fprintf(stderr, "StockMenuCommandEventHandler: %s failed (%d)\n", dialog, static_cast<int>(status));
    return Outcome::unavailable;
  }
  // Any result other than 1 counts as a cancel, not just 2.
  return result == kDialogOK ? Outcome::changed : Outcome::cancelled;
}

// Runs one of the Stock dialogs on the stock itself (they edit a copy and
// change the stock only on OK).
Outcome runAttributeDialog(StockAttributeDialogProc dialog, const char* name,
                           const _StockMenuCommandEventHandlerData* data) {
  if (!dialog) return Outcome::unavailable;
  short result = kDialogOK;
  const OSStatus status = dialog(data->bundle, data->dialogMode, data->jobContext, data->stock, &result);
  return outcomeOf(status, result, name);
}

// The dialog a type needs before it is set, or NULL for a type that needs
// none (*needsDialog false).
StockAttributeDialogProc dialogForType(SInt32 type, StockTypeDialogCodes codes, bool* needsDialog,
                                       const char** name) {
  *needsDialog = true;
  // With base codes only, 52 and 54 are set at once like plain types. With every code they fall
  // through to the dialogs of 4 and 6.
  if (codes == kStockTypeDialogsForBaseCodes && (type == 52 || type == 54)) {
    *needsDialog = false;
    return nullptr;
  }
  switch (type) {
    case 4:
    case 52:
      *name = "RunModalPreCutTabStockSetup";
      return gStockMenuDialogs.preCutTabStock;
    case 6:
    case 54:
      *name = "RunModalOrderedStockSetup";
      return gStockMenuDialogs.orderedStock;
    case 7:
      *name = "RunModalCustomStockTypeSetup";
      return gStockMenuDialogs.customStockType;
    default:
      *needsDialog = false;
      // Null with needsDialog false means "set the type directly". A null table entry returned
      // above leaves needsDialog true, so chooseType gives up instead of setting a type whose
      // details were never entered.
      return nullptr;
  }
}

Outcome chooseLibraryPaper(const _StockMenuCommandEventHandlerData* data) {
  if (!gStockMenuDialogs.stockLibrary) return Outcome::unavailable;
  Stock* stock = data->stock;
  Stock copy;
  // A stock with a name is handed to the dialog as it is. An unnamed one leaves the copy as a
  // freshly constructed Stock, so its attributes do not show up there.
  if (CFStringCompare(stock->customName(), CFSTR(""), kCFCompareCaseInsensitive) != kCFCompareEqualTo) copy = *stock;
  short result = kDialogOK;
  const OSStatus status = gStockMenuDialogs.stockLibrary(data->bundle, data->jobContext, &copy, &result);
  const Outcome outcome = outcomeOf(status, result, "RunModalStockLibraryDialog");
  // The whole stock is replaced, not just its name. Until this point the dialog has worked on the
  // copy alone.
  if (outcome == Outcome::changed) *stock = copy;
  return outcome;
}

Outcome chooseSize(const _StockMenuCommandEventHandlerData* data, SInt32 value) {
  Stock* stock = data->stock;
  if (value == kStockSizeCustom) {
    if (!gStockMenuDialogs.customStockSize) return Outcome::unavailable;
    // The dialog starts from the current measurements and writes to these locals, so a cancel
    // leaves the stock's size, source and name alone.
    SInt32 width = stock->width(), length = stock->length();
    short result = kDialogCancel;
    const OSStatus status = gStockMenuDialogs.customStockSize(data->bundle, &result, &width, &length);
    const Outcome outcome = outcomeOf(status, result, "RunModalCustomStockSizeDialog");
    if (outcome != Outcome::changed) return outcome;
    stock->setSize(kStockSizeCustom);
    stock->setWidth(width);
    stock->setLength(length);
  } else {
    stock->setSize(value);
  }
  stock->setSource(kUnset);
  clearName(stock);
  return Outcome::changed;
}

Outcome chooseColor(const _StockMenuCommandEventHandlerData* data, SInt32 value) {
  Stock* stock = data->stock;
  if (value == kCustomColor) {
    // The dialog receives the stock itself and fills in the custom colour on OK. The colour code,
    // source and name are still set below, after the cancel check.
    const Outcome outcome = runAttributeDialog(gStockMenuDialogs.customStockColor, "RunModalCustomStockColorSetup", data);
    if (outcome != Outcome::changed) return outcome;
  } else {
    // Drops a custom colour left from an earlier choice, so it does not linger beside a standard
    // one.
    stock->setCustomColor(CFSTR(""));
  }
  stock->setColor(value);
  stock->setSource(kUnset);
  clearName(stock);
  return Outcome::changed;
}

Outcome chooseType(const _StockMenuCommandEventHandlerData* data, SInt32 value, StockTypeDialogCodes codes) {
  bool needsDialog = false;
  const char* name = nullptr;
  StockAttributeDialogProc dialog = dialogForType(value, codes, &needsDialog, &name);
  if (needsDialog) {
    const Outcome outcome = runAttributeDialog(dialog, name, data);
    // Leaves before any setter runs. Choosing type 4 and cancelling keeps the old type, source and
    // name, while type 10 needs no dialog and goes straight on.
    if (outcome != Outcome::changed) return outcome;
  }
  Stock* stock = data->stock;
  stock->setType(value);
  stock->setSource(kUnset);
  clearName(stock);
  return Outcome::changed;
}

Outcome chooseWeight(const _StockMenuCommandEventHandlerData* data, SInt32 value) {
  Stock* stock = data->stock;
  SInt32 weight = value;
  if (value == kStockWeightCustomCommandValue) {
    if (!gStockMenuDialogs.customStockWeight) return Outcome::unavailable;
    // The custom row's value 1 is replaced by the current weight, which the dialog starts from and
    // overwrites. A plain row such as 120 skips this block and is stored as 120.
    weight = stock->weight();
    short result = kDialogCancel;
    const OSStatus status = gStockMenuDialogs.customStockWeight(data->bundle, &result, &weight);
    const Outcome outcome = outcomeOf(status, result, "RunModalCustomStockWeightDialog");
    if (outcome != Outcome::changed) return outcome;
  }
  // Unlike size, colour and type, a new weight leaves the source and the paper name as they are.
  stock->setWeight(weight);
  return Outcome::changed;
}

Outcome chooseAdvanced(const _StockMenuCommandEventHandlerData* data) {
  if (!gStockMenuDialogs.advancedStockSelection) return Outcome::unavailable;
  short result = kDialogOK;
  // The argument 1 tells the selection that it was opened from a stock menu and not from the
  // named-paper library.
  const OSStatus status = gStockMenuDialogs.advancedStockSelection(data->bundle, data->dialogMode, data->jobContext, 1,
                                                                    data->stock, &result);
  // On OK the dialog has assigned what the user confirmed, the typed name
  // and the name-only flag included; both are kept.
  return outcomeOf(status, result, "RunModalAdvancedStockSelection");
}

Outcome chooseDescription(const _StockMenuCommandEventHandlerData* data, MenuItemIndex item) {
  Stock* stock = data->stock;
  if (item == kDescriptionCustomItem) {
    const Outcome outcome = runAttributeDialog(gStockMenuDialogs.stockDescription, "RunModalStockDescriptionSetup", data);
    if (outcome != Outcome::changed) return outcome;
  } else {
    stock->setDescription(CFSTR(""));
  }
  clearName(stock);
  return Outcome::changed;
}

}  // namespace

OSStatus PerformStockMenuCommand(const _StockMenuCommandEventHandlerData* data, const HICommand& command,
                                 SInt32 value, StockTypeDialogCodes typeDialogs) {
  // Checked once here, so the choose functions can use data and its stock without testing them
  // again.
  if (!data || !data->stock) return eventNotHandledErr;
  Stock* stock = data->stock;
  Outcome outcome = Outcome::changed;
  // Whether a cancelled dialog of the command answers noErr.
  bool cancelHandled = true;
  switch (command.commandID) {
    case kStockLibraryCommand:
      outcome = chooseLibraryPaper(data);
      // A cancelled library dialog still answers eventNotHandledErr, whereas a cancelled size
      // dialog answers noErr.
      cancelHandled = false;
      break;
    case kStockSizeCommand:
      outcome = chooseSize(data, value);
      break;
    case kStockColorCommand:
      outcome = chooseColor(data, value);
      break;
    case kStockTypeCommand:
      outcome = chooseType(data, value, typeDialogs);
      break;
    case kStockWeightCommand:
      outcome = chooseWeight(data, value);
      break;
    case kStockAdvancedCommand:
      outcome = chooseAdvanced(data);
      cancelHandled = false;
      break;
    case kStockDescriptionCommand:
      // The menu part of the command is meaningful only when the attribute flag says it came from
      // a menu. Otherwise 0 is passed, which is not the custom item and so clears the description.
      outcome = chooseDescription(data, (command.attributes & kHICommandFromMenu) ? command.menu.menuItemIndex : 0);
      break;
    case kStockPunchedCommand:
      // This and the other plain attributes need no dialog, so the outcome stays changed and the
      // command travels on.
      stock->setPunched(value);
      clearName(stock);
      break;
    case kStockSidesCoatedCommand:
      stock->setSidesCoated(value);
      clearName(stock);
      break;
    case kStockCoatingTypeCommand:
      stock->setCoatingType(value);
      clearName(stock);
      break;
    case kStockFinishCommand:
      stock->setFinish(value);
      clearName(stock);
      break;
    case kStockGrainCommand:
      stock->setGrain(value);
      clearName(stock);
      break;
    case kStockDefaultsCommand:
      DefaultStock(stock, data->jobContext);
      break;
    case kStockSourceCommand:
      stock->setSource(value);
      break;
    default:
      break;
  }
  // Success also answers eventNotHandledErr, which lets the owner's handlers react to the new
  // stock. Only a cancel with cancelHandled set stops the event: cancelling custom size gives
  // noErr, a missing size dialog does not.
  return (outcome == Outcome::cancelled && cancelHandled) ? static_cast<OSStatus>(noErr) : eventNotHandledErr;
}

OSStatus ReadStockMenuCommand(EventRef event, HICommand* command, SInt32* value) {
  *command = HICommand{};
  *value = 0;
  OSStatus status =
      GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof *command, nullptr, command);
  if (status != noErr) return status;
  URefCon refCon = 0;
  // Without a menu behind the command, refCon stays 0 and so does the value. The constant is read
  // as pointer-sized and then narrowed to the 32 bits the setting maps use.
  if ((command->attributes & kHICommandFromMenu) && command->menu.menuRef)
    GetMenuItemRefCon(command->menu.menuRef, command->menu.menuItemIndex, &refCon);
  *value = static_cast<SInt32>(refCon);
  return noErr;
}

OSStatus StockMenuCommandEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  // Answering noErr ends the handling of the enable-items event here, before default processing
  // could change the items' state.
  if (GetEventClass(event) == kEventClassMenu && GetEventKind(event) == kEventMenuEnableItems) return noErr;
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  auto* data = static_cast<_StockMenuCommandEventHandlerData*>(userData);
  if (!data) return eventNotHandledErr;
  HICommand command{};
  SInt32 value = 0;
  OSStatus status = ReadStockMenuCommand(event, &command, &value);
  // An unreadable command returns before the summary and icon are touched.
  if (status != noErr) return status;

  // Asks for dialogs on every type code, so 52 and 54 open theirs here as well.
  status = PerformStockMenuCommand(data, command, value, kStockTypeDialogsForEveryCode);

  ShowStockSummary(data->bundle, data->summaryView, data->stock, data->jobContext);
  // Drawing the control sends it a draw event, which reaches the StockIconEventHandler installed
  // during set-up. It follows the command, so the icon is drawn from the updated stock.
  if (data->iconControl) Draw1Control(data->iconControl);
  return status;
}
