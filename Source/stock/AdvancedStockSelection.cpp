// The advanced stock selection dialog.
#include "stock/AdvancedStockSelection.h"

#include <cstdio>

#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/SettingMap.h"
#include "services/VComboBox.h"
#include "services/ViewLayout.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockIcon.h"
#include "stock/StockLibrary.h"
#include "stock/StockMaps.h"

namespace {

using Context = _AdvancedStockSelectionContext;

// Runs a modal dialog in which the user edits a working copy of a Stock. Both public entry points
// lead to runDialog, which makes the window, copies the stock, then initializes, runs, finalizes
// and disposes, in that order. While the dialog runs, window event handlers share one context
// record: popup commands change the working copy, and showAttributes reads it back into the
// controls. The name and comment are different: their text stays in the fields until
// FinalizeAdvancedStockSelection moves it into the copy, so that call has to come before the
// window is disposed of. The caller's stock is assigned last, and only after OK.
constexpr SInt32 kUnset = kSettingMapUnsetValue;
constexpr SInt32 kUncoated = 1;
// Menu positions, not stock values: showAttributes picks one of the two by whether the description
// text is empty.
constexpr MenuItemIndex kNoDescriptionItem = 1;
constexpr MenuItemIndex kDescriptionItem = 2;

// The popups' commands, after which the popups show the working stock.
constexpr UInt32 kPopupCommands[] = {kStockSizeCommand,        kStockColorCommand,      kStockTypeCommand,
                                     kStockPunchedCommand,     kStockDescriptionCommand, kStockSidesCoatedCommand,
                                     kStockCoatingTypeCommand, kStockGrainCommand,       kStockFinishCommand,
                                     kStockWeightCommand};

// Decides which commands make ResyncAfterStockCommandHandler show the stock again. A new popup
// needs its command in the array above, or the popup keeps the user's choice even when the stock
// did not take it.
bool isPopupCommand(UInt32 command) {
  for (UInt32 c : kPopupCommands)
    if (c == command) return true;
  return false;
}

// The labels and their texts.
struct LabelText {
  // A pointer to member, so that one constant table serves every run: the control is looked up in
  // the context of the run at hand.
  ControlRef Context::*label;
  CFStringRef key;
};
const LabelText kLabels[] = {
    {&Context::sizeLabel, CFSTR("Paper Size Label")},
    {&Context::colorLabel, CFSTR("Paper Color Label")},
    {&Context::descriptionLabel, CFSTR("Description Label")},
    {&Context::punchedLabel, CFSTR("Punched Paper Label")},
    {&Context::sidesCoatedLabel, CFSTR("Sides Coated:")},
    {&Context::coatingTypeLabel, CFSTR("Coating Type:")},
    {&Context::grainLabel, CFSTR("Grain:")},
    {&Context::finishLabel, CFSTR("Uncoated Finish:")},
    {&Context::nameLabel, CFSTR("Stock Library Paper Name")},
    {&Context::commentLabel, CFSTR("Stock Library Comment")},
};

// The popups filled from a map, with their commands.
struct MapPopup {
  ControlRef Context::*popup;
  // showAttributes turns the stock's value into a menu position with the same map that fills the
  // menu here. The two uses must name the same map, or the popup shows the wrong item.
  const _SettingMap* map;
  UInt32 command;
};
const MapPopup kMapPopups[] = {
    {&Context::punchedPopup, StockPunchedMap, kStockPunchedCommand},
    {&Context::descriptionPopup, StockDescriptionMap, kStockDescriptionCommand},
    {&Context::sidesCoatedPopup, SidesCoatedMap, kStockSidesCoatedCommand},
    {&Context::coatingTypePopup, CoatingTypeMap, kStockCoatingTypeCommand},
    {&Context::grainPopup, GrainMap, kStockGrainCommand},
    {&Context::finishPopup, FinishMap, kStockFinishCommand},
    {&Context::weightPopup, WeightMap, kStockWeightCommand},
};

ControlRef control(WindowRef window, SInt32 id) { return StockDialogControl(window, id); }

// Fills a popup's menu with fill and makes the popup's range its items.
void fillPopup(ControlRef popup, OSStatus (*fill)(MenuRef, CFBundleRef, JobContext), CFBundleRef bundle,
               JobContext jobContext) {
  MenuRef menu = PopupMenuOf(popup);
  if (!menu) return;
  fill(menu, bundle, jobContext);
  // The Control Manager limits a control's value to its maximum. With a maximum below the item
  // count, the last items could not be shown as selected.
  SetControl32BitMaximum(popup, CountMenuItems(menu));
}

// The popup shows the item whose reference constant is value, else nothing.
void showTicketValue(ControlRef popup, SInt32 value) {
  if (popup && !SetPopupButtonToTicketValue(popup, value)) ShowNoPopupItem(popup);
}

// The popup shows the 1-based position, or nothing for a value the map
// lacks.
void showPosition(ControlRef popup, SInt32 position) {
  if (!popup) return;
  // For example, position 3 selects the third item, while 0 or a negative position clears the
  // popup.
  if (position < 1)
    ShowNoPopupItem(popup);
  else
    SetControl32BitValue(popup, position);
}

// The coating type only applies when some side is coated, so this popup depends on the
// sides-coated value. With sidesCoated 1 or unset it goes blank and disabled; with another value
// it is enabled and shows the stock's type. The stock itself is not changed here: a coating type
// it holds stays in it while the popup is blank.
void showCoatingType(Context* context) {
  const SInt32 sides = context->stock->sidesCoated();
  if (sides == kUnset || sides == kUncoated) {
    ShowNoPopupItem(context->coatingTypePopup);
    SetControlEnabled(context->coatingTypePopup, false);
  } else {
    showPosition(context->coatingTypePopup, TicketToUI(CoatingTypeMap, context->stock->coatingType()));
    SetControlEnabled(context->coatingTypePopup, true);
  }
}

void showNameOnly(Context* context) {
  const bool nameOnly = context->stock->customNameOnly();
  if (context->nameOnlyCheck) SetControl32BitValue(context->nameOnlyCheck, nameOnly ? 1 : 0);
  // The flag and the attributes control are opposites: name only switches the control off,
  // together with what is embedded in it. The name-only command in handleCommand keeps the same
  // rule.
  SetControlEnabled(context->attributes, !nameOnly);
}

void setFieldText(ControlRef field, CFStringRef text) {
  // The CFString tag takes the address of the reference, so the size is that of the pointer and
  // not the length of the text. An empty string clears the field; a null one leaves it as it is.
  if (field && text) SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
}

// OK in the named-paper editor: whether the dialog closes; sets
// replaceExisting.
bool namedPaperMayClose(Context* context) {
  // Cleared on each OK, so that every way out which finds no paper of the same name reports false.
  context->replaceExisting = false;
  // With duplicates allowed nothing is compared or asked, and replaceExisting stays false.
  if (context->allowDuplicates) return true;
  CFTypeRef value = nullptr;
  // Without a value to compare there is no conflict to ask about, so the dialog may close.
  if (VComboBoxCopyValue(context->nameCombo, &value) != noErr || !value) return true;
  bool close = true;
  // The type is checked before the cast because the combo box hands back a generic CFTypeRef. An
  // empty name skips the library check and closes.
  if (CFGetTypeID(value) == CFStringGetTypeID() && CFStringGetLength(static_cast<CFStringRef>(value)) > 0) {
    CFStringRef name = static_cast<CFStringRef>(value);
    // The paper's own name is tested before the library, since the paper being edited can be in
    // that list and would then count as its own duplicate. Case is ignored: opened as "Bond" and
    // confirmed as "BOND", it replaces without a question.
    if (context->dialogMode == kDialogModeEdit && context->openingName &&
        CFStringCompare(name, context->openingName, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
      context->replaceExisting = true;
    } else if (currentStockLibraryList && currentStockLibraryList->isDuplicate(name)) {
      // One answer sets both results. Replace closes the dialog and reports the replacement;
      // declining keeps the dialog open with the typed name still in the field.
      close = ConfirmReplacingNamedPaper(context->bundle, name, "AdvancedPaperSelectionEventHandler");
      context->replaceExisting = close;
    }
  }
  // The name is the same object as value, under another type, so the release has to follow its
  // last use.
  CFRelease(value);
  return close;
}

OSStatus handleCommand(Context* context, UInt32 command) {
  switch (command) {
    case kStockDialogOKCommand:
      // A declined replacement still returns noErr: the command counts as handled, and the dialog
      // stays open because EndStockDialog is not reached.
      if (context->namedPaperContext == 0 && !namedPaperMayClose(context)) return noErr;
      EndStockDialog(context->window, &context->result, kStockDialogOK);
      return noErr;
    case kStockDialogDefaultsCommand:
      // The defaults go into the working copy only, so Cancel after Defaults still leaves the
      // caller's stock as it was.
      DefaultStock(context->stock, context->jobContext);
      SyncToUI(context);
      return noErr;
    case kStockSidesCoatedCommand:
      showCoatingType(context);
      return noErr;
    case kStockTypeCommand:
      showTicketValue(context->colorPopup, context->stock->color());
      return noErr;
    case kAdvancedNameOnlyCommand:
      // Takes the state from the check box instead of flipping the flag, so the stock and the box
      // cannot drift apart.
      context->stock->setCustomNameOnly(GetControl32BitValue(context->nameOnlyCheck) == 1);
      SetControlEnabled(context->attributes, !context->stock->customNameOnly());
      return noErr;
    default:
      // Commands not dealt with here, such as the size popup's, end up in this branch. Answering
      // eventNotHandledErr for them lets the event travel on to other handlers.
      return HandleCancelOrHelp(command, context->window, &context->result, context->bundle,
                                CFSTR("paper_output/paper/db_adv_paper_select_d.htm"))
                 ? static_cast<OSStatus>(noErr)
                 : eventNotHandledErr;
  }
}

void showAttributes(Context* context);

// Newest handler of the window: lets the stock command handler and the
// window handler act, then the popups show the working stock after a
// popup's command, also when its dialog was cancelled. (The fields keep
// what the user typed.)
OSStatus ResyncAfterStockCommandHandler(EventHandlerCallRef next, EventRef event, void* userData) {
  // The other handlers have to run first, because they change the stock that is shown afterwards.
  // Their status is returned unchanged, so this handler does not claim a command nobody handled.
  const OSStatus status = CallNextEventHandler(next, event);
  UInt32 command = 0;
  if (ReadCommandID(event, &command) && isPopupCommand(command)) showAttributes(static_cast<Context*>(userData));
  return status;
}

// One list serves both the window handler and the stock menu handler, so an event kind added here
// reaches both of them.
const EventTypeSpec kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                       {kEventClassMenu, kEventMenuEnableItems},
                                       {kEventClassInputLimit, kEventInputLongEnough},
                                       {kEventClassInputLimit, kEventInputEmpty}};

// The Carbon Event Manager calls the newest handler on a target first, so the order of
// installation matters: a command meets the resync handler, then the stock menu handler, then the
// window handler. A failed installation does not stop the later ones; the first error is the one
// returned. If the first fails and the second succeeds, the caller still gets the first one's
// error.
OSStatus installHandlers(Context* context) {
  WindowRef window = context->window;
  context->windowHandler = NewEventHandlerUPP(AdvancedPaperSelectionEventHandler);
  OSStatus status = InstallWindowEventHandler(window, context->windowHandler, GetEventTypeCount(kWindowEvents),
                                              kWindowEvents, context, nullptr);
  // The record carries the pointer to the working copy, so popup commands edit the same Stock that
  // showAttributes reads. It also takes the icon control, which findControls must have looked up
  // by now. The handlers keep the pointer to this record, so it has to live until the dialog has
  // finished running.
  context->stockMenuData = new _StockMenuCommandEventHandlerData{context->bundle,    context->stock,
                                                                  context->dialogMode, context->jobContext,
                                                                  nullptr,           context->iconControl,
                                                                  nullptr,           nullptr};
  context->stockMenuHandler = NewEventHandlerUPP(StockMenuCommandEventHandler);
  OSStatus installed = InstallWindowEventHandler(window, context->stockMenuHandler, GetEventTypeCount(kWindowEvents),
                                                 kWindowEvents, context->stockMenuData, nullptr);
  if (status == noErr) status = installed;
  static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
  context->resyncHandler = NewEventHandlerUPP(ResyncAfterStockCommandHandler);
  installed = InstallWindowEventHandler(window, context->resyncHandler, GetEventTypeCount(kCommand), kCommand, context,
                                        nullptr);
  if (status == noErr) status = installed;
  if (context->iconControl) {
    static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
    // Installed on the control and not on the window, so it gets the draw events of the icon
    // alone. It shares the stock menu handler's record and thus draws from the working copy.
    context->stockIconHandler = NewEventHandlerUPP(StockIconEventHandler);
    installed = InstallControlEventHandler(context->iconControl, context->stockIconHandler, GetEventTypeCount(kDraw),
                                           kDraw, context->stockMenuData, nullptr);
    if (status == noErr) status = installed;
  }
  return status;
}

// Fills the control fields that the rest of the dialog relies on. It must run before labels,
// menus, handlers or SyncToUI, as they read these fields and do not look the controls up again.
void findControls(Context* context) {
  WindowRef w = context->window;
  context->sizePopup = control(w, kAdvancedSizePopupID);
  context->colorPopup = control(w, kAdvancedColorPopupID);
  context->typePopup = control(w, kAdvancedTypePopupID);
  context->punchedPopup = control(w, kAdvancedPunchedPopupID);
  context->weightPopup = control(w, kAdvancedWeightPopupID);
  context->descriptionPopup = control(w, kAdvancedDescriptionPopupID);
  context->sizeLabel = control(w, kAdvancedSizeLabelID);
  context->colorLabel = control(w, kAdvancedColorLabelID);
  context->descriptionLabel = control(w, kAdvancedDescriptionLabelID);
  context->punchedLabel = control(w, kAdvancedPunchedLabelID);
  context->iconControl = control(w, kAdvancedStockIconID);
  context->sidesCoatedLabel = control(w, kAdvancedSidesCoatedLabelID);
  context->sidesCoatedPopup = control(w, kAdvancedSidesCoatedPopupID);
  context->coatingTypeLabel = control(w, kAdvancedCoatingTypeLabelID);
  context->coatingTypePopup = control(w, kAdvancedCoatingTypePopupID);
  context->grainLabel = control(w, kAdvancedGrainLabelID);
  context->grainPopup = control(w, kAdvancedGrainPopupID);
  context->finishLabel = control(w, kAdvancedFinishLabelID);
  context->finishPopup = control(w, kAdvancedFinishPopupID);
  context->nameCombo = control(w, kAdvancedNameComboID);
  context->nameOnlyCheck = control(w, kAdvancedNameOnlyCheckID);
  context->commentField = control(w, kAdvancedCommentFieldID);
  context->defaultButton = control(w, kAdvancedOKButtonID);
  context->nameLabel = control(w, kAdvancedNameLabelID);
  context->commentLabel = control(w, kAdvancedCommentLabelID);
  context->attributes = control(w, kAdvancedAttributesID);
}

// The dialog in either role; writes *result and, on OK, the stock and
// *replaceExisting (when given).
OSStatus runDialog(CFBundleRef bundle, DialogMode mode, JobContext jobContext, NamedPaperContext namedPaperContext,
                   Stock* stock, Boolean allowDuplicates, short* result, Boolean* replaceExisting) {
  if (!stock || !result) return paramErr;
  // Zeroing every field lets FinalizeAdvancedStockSelection tell by null tests which UPPs, records
  // and strings were really made.
  Context context{};
  context.bundle = bundle;
  context.dialogMode = mode;
  context.jobContext = jobContext;
  context.namedPaperContext = namedPaperContext;
  context.allowDuplicates = allowDuplicates;
  // Cancel is the starting value, so a dialog that ends without OK being recorded leaves the
  // caller's stock alone.
  context.result = kStockDialogCancel;
  OSStatus status = CreateStockDialogWindow(
      bundle, kAdvancedStockSelectionNib,
      namedPaperContext != 0 ? kAdvancedStockSelectionWindow : kStockLibraryStockSelectionWindow,
      "RunModalAdvancedStockSelection", &context.window);
  // Nothing is owned yet at this point, so there is nothing to free and *result keeps its value.
  if (status != noErr) return status;
  context.stock = new Stock(*stock);
  status = InitializeAdvancedStockSelection(&context);
  RunStockDialog(context.window, status, "RunModalAdvancedStockSelection");
  // Runs after a failed initialization too, since some handlers and records may exist by then. It
  // needs context.result from the finished run and text from controls that are still alive, so it
  // belongs between running the dialog and disposing of the window.
  FinalizeAdvancedStockSelection(&context);
  DisposeStockDialog(context.window, {}, nullptr);
  if (status == noErr) {
    *result = context.result;
    // By now the working copy also holds the name and comment, which were read from the fields
    // while finalizing. On Cancel they were read as well, but they go away with the copy.
    if (context.result == kStockDialogOK) {
      *stock = *context.stock;
      if (replaceExisting) *replaceExisting = context.replaceExisting;
    }
  }
  delete context.stock;
  return status;
}

}  // namespace

// Prepares the window in dependent steps: controls are found first, menus are filled before
// anything is selected in them, and SyncToUI comes last. The status returned is that of the
// handler installation alone.
OSStatus InitializeAdvancedStockSelection(_AdvancedStockSelectionContext* context) {
  CFBundleRef bundle = context->bundle;
  Stock* stock = context->stock;
  findControls(context);

  for (const LabelText& row : kLabels) {
    SetLocalizedStaticText(bundle, row.key, context->*row.label);
    // Sizing follows the text, because the best rectangle depends on the localized string. The
    // label's left and top edges stay in place.
    SetControlBestRect(context->*row.label, kBestRectKeepLeft | kBestRectKeepTop, nullptr, nullptr);
  }
  // The type and weight labels have no field of their own in the record.
  for (auto [id, key] : {std::pair<SInt32, CFStringRef>{kAdvancedTypeLabelID, CFSTR("Paper Type Label")},
                         std::pair<SInt32, CFStringRef>{kAdvancedWeightLabelID, CFSTR("Paper Weight Label")}}) {
    ControlRef label = control(context->window, id);
    SetLocalizedStaticText(bundle, key, label);
    SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepTop, nullptr, nullptr);
  }
  SetLocalizedControlTitle(bundle, CFSTR("Stock Library Paper Name Only"), context->nameOnlyCheck);
  ControlRef cancelButton = control(context->window, kAdvancedCancelButtonID);
  SetLocalizedControlTitle(bundle, CFSTR("OK Command"), context->defaultButton);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel Command"), cancelButton);
  // Follows both titles, so the pair is arranged with its localized text already set.
  ArrangeOKCancelPair(context->defaultButton, cancelButton);
  SetLocalizedControlTitle(bundle, CFSTR("Defaults"), control(context->window, kAdvancedDefaultsButtonID));

  // Without a job context the size menu is not filled. showAttributes skips the size under the
  // same condition, so the popup stays blank and disabled throughout the run.
  if (context->jobContext == 0) {
    ShowNoPopupItem(context->sizePopup);
    SetControlEnabled(context->sizePopup, false);
    SetControlEnabled(context->sizeLabel, false);
  } else {
    fillPopup(context->sizePopup, PopulateStockSizeMenu, bundle, context->jobContext);
  }
  fillPopup(context->colorPopup, PopulateStockColorMenu, bundle, context->jobContext);
  fillPopup(context->typePopup, PopulateStockTypeMenu, bundle, context->jobContext);
  for (const MapPopup& row : kMapPopups)
    if (ControlRef popup = context->*row.popup)
      PopulatePopupButtonFromMap(bundle, popup, row.map, context->jobContext, row.command);
  for (ControlRef coating : {context->sidesCoatedLabel, context->sidesCoatedPopup, context->coatingTypeLabel,
                             context->coatingTypePopup})
    if (coating) ShowControl(coating);

  if (context->nameCombo) {
    const _VComboBoxOptions options = {kVComboBoxKindText, bundle, nullptr, CFSTR("savedStockNames"), 10, 0, 255,
                                       nullptr, 0, 0};
    VComboBoxInitializeWithMapAndHistory(context->nameCombo, &options);
    // With an empty custom name the combo box is left as its initialization set it up.
    if (CFStringGetLength(stock->customName()) > 0) VComboBoxSetValue(context->nameCombo, stock->customName());
    SetKeyboardFocus(context->window, context->nameCombo, kControlFocusNextPart);
  }
  if (context->dialogMode == kDialogModeEdit)
    context->openingName = CFStringCreateCopy(nullptr, stock->customName());

  // The handlers only react to events that come later, so the starting state of the OK button is
  // set directly below.
  const OSStatus status = installHandlers(context);

  if (context->namedPaperContext != 0) {
    SetLocalizedWindowTitle(bundle, CFSTR("Advanced Paper Selection Title"), context->window);
  } else if (context->dialogMode == kDialogModeAdd) {
    SetLocalizedWindowTitle(bundle, CFSTR("Add Named Paper"), context->window);
    // A new paper starts with OK disabled; kEventInputLongEnough enables it in
    // AdvancedPaperSelectionEventHandler.
    SetControlEnabled(context->defaultButton, false);
  } else {
    SetLocalizedWindowTitle(bundle, CFSTR("Edit Named Paper"), context->window);
    SetControlEnabled(context->defaultButton, true);
  }
  // Selecting items needs filled menus and their ranges, so this has to stay behind the populate
  // calls above.
  SyncToUI(context);
  return status;
}

namespace {

// The popups show the working stock.
void showAttributes(Context* context) {
  // Size, colour, type and weight are found by the reference constant of their menu items, so
  // their order in the menu does not matter. The remaining popups go by position and depend on
  // their menu matching its map row for row.
  const Stock* stock = context->stock;
  if (context->jobContext != 0) showTicketValue(context->sizePopup, stock->size());
  showTicketValue(context->colorPopup, stock->color());
  showTicketValue(context->typePopup, stock->type());
  // A weight the menu does not list is a custom weight.
  if (context->weightPopup && !SetPopupButtonToTicketValue(context->weightPopup, stock->weight()))
    showTicketValue(context->weightPopup, kStockWeightCustomCommandValue);
  showPosition(context->punchedPopup, TicketToUI(StockPunchedMap, stock->punched()));
  showPosition(context->sidesCoatedPopup, TicketToUI(SidesCoatedMap, stock->sidesCoated()));
  showPosition(context->grainPopup, TicketToUI(GrainMap, stock->grain()));
  showPosition(context->finishPopup, TicketToUI(FinishMap, stock->finish()));
  // Only the length counts, not the text: a description of ten characters selects item 2, an empty
  // one item 1.
  showPosition(context->descriptionPopup,
               CFStringGetLength(stock->description()) > 0 ? kDescriptionItem : kNoDescriptionItem);
  showCoatingType(context);
}

}  // namespace

// The name combo box is left out, so typed text survives Defaults and goes into the stock when the
// dialog closes.
void SyncToUI(_AdvancedStockSelectionContext* context) {
  showAttributes(context);
  setFieldText(context->commentField, context->stock->comment());
  showNameOnly(context);
  // Draw1Control draws at once, which sends the draw event to the icon's handler; the stock must
  // already hold its new values.
  if (context->iconControl) Draw1Control(context->iconControl);
}

// Moves the typed text into the working copy and frees what the initialization made. The working
// copy itself is left to runDialog, which still reads it afterwards.
void FinalizeAdvancedStockSelection(_AdvancedStockSelectionContext* context) {
  if (context->nameCombo) {
    // A null result keeps the name the stock already has, whereas an empty string replaces it. The
    // text is fetched before VComboBoxFinalize, while the combo box is still set up.
    if (CFStringRef name = CopyFieldText(context->nameCombo)) {
      context->stock->setCustomName(name);
      CFRelease(name);
    }
    VComboBoxFinalize(context->nameCombo, context->result == kStockDialogOK);
  }
  if (context->commentField) {
    if (CFStringRef comment = CopyFieldText(context->commentField)) {
      context->stock->setComment(comment);
      CFRelease(comment);
    }
  }
  // The handlers go with the window; their UPPs go now.
  for (EventHandlerUPP* upp :
       {&context->windowHandler, &context->stockMenuHandler, &context->stockIconHandler, &context->resyncHandler}) {
    // The icon's UPP is null when the window has no icon control, as its handler is then not
    // installed.
    if (*upp) DisposeEventHandlerUPP(*upp);
    *upp = nullptr;
  }
  delete context->stockMenuData;
  context->stockMenuData = nullptr;
  // CFRelease does not accept null, and the opening name exists in edit mode only.
  if (context->openingName) CFRelease(context->openingName);
  context->openingName = nullptr;
}

OSStatus AdvancedPaperSelectionEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<Context*>(userData);
  const UInt32 eventClass = GetEventClass(event);
  const UInt32 eventKind = GetEventKind(event);
  // Returning noErr marks the menu event as handled, which ends its way through the handlers.
  if (eventClass == kEventClassMenu && eventKind == kEventMenuEnableItems) return noErr;
  if (eventClass == kEventClassInputLimit) {
    // Only the named-paper editor needs a name; from a stock menu OK stays.
    if (context->namedPaperContext == 0) {
      if (eventKind == kEventInputLongEnough) SetControlEnabled(context->defaultButton, true);
      if (eventKind == kEventInputEmpty) SetControlEnabled(context->defaultButton, false);
    }
    return noErr;
  }
  UInt32 command = 0;
  // Of the registered events only commands get this far; one whose ID cannot be read is passed on
  // as not handled.
  if (!ReadCommandID(event, &command)) return eventNotHandledErr;
  return handleCommand(context, command);
}

OSStatus RunModalAdvancedStockSelection(CFBundleRef bundle, DialogMode mode, JobContext context,
                                        NamedPaperContext namedPaperContext, Stock* stock, short* result) {
  // Duplicates are not allowed here either, but the name check depends on namedPaperContext: a
  // nonzero value skips it, while 0 would run it without reporting a replacement to the caller.
  return runDialog(bundle, mode, context, namedPaperContext, stock, false, result, nullptr);
}

OSStatus RunModalNamedPaperStockSelection(CFBundleRef bundle, DialogMode mode, JobContext context,
                                          NamedPaperContext namedPaperContext, Stock* stock, Boolean allowDuplicates,
                                          short* result, Boolean* replaceExisting) {
  return runDialog(bundle, mode, context, namedPaperContext, stock, allowDuplicates, result, replaceExisting);
}
