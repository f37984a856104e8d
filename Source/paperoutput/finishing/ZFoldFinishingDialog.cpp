// The Z-fold half sheet dialog.
//
// No process-wide state.
#include "paperoutput/finishing/ZFoldFinishingDialog.h"
#include "paperoutput/finishing/FinishingWindow.h"

#include "paperoutput/PaperOutputContext.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/ViewLayout.h"

// Row order is tied to the nib: row n supplies the title of the radio group's sub-control n + 1,
// and the null key ends the loop that reads it. The dialog translates positions 1 and 2 to binds
// on its own, without this table, so reordering rows here would move the titles but not the values
// stored.
const _SettingMap ZFoldMap[] = {{CFSTR("Left Bind"), kZFoldLeftBind, 0, nullptr, false},
                                {CFSTR("Right Bind"), kZFoldRightBind, 0, nullptr, false},
                                {nullptr, 0, 0, nullptr, false}};

namespace {

#define kZFoldWindow CFSTR("ZFoldHalfSheet")
#define kZFoldHelpPage CFSTR("paper_output/finishing/db_z_fold_half_sheet_d.htm")

}  // namespace

// Nothing is written to the panel's context here. OK and Cancel only end the dialog with a
// different flag, and RunModalZFoldFinishingDialog reads the radio group once its modal loop has
// returned. Help leaves the dialog running, and other commands are passed on as not handled.
OSStatus finishingZFoldEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c || GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  switch (FinishingEventCommand(event)) {
    case kFinishingOKCommand: FinishingDialogEnd(c, true); return noErr;
    case kFinishingCancelCommand: FinishingDialogEnd(c, false); return noErr;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kZFoldHelpPage); return noErr;
    default: return eventNotHandledErr;
  }
}

// Serves both picture panes and tells them apart by comparing control references. The null check
// on pane has to come first: a pane the nib lacks is stored as null, and a null pane would match
// it.
OSStatus ZFoldHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  ControlRef pane = FinishingEventControl(event);
  if (!c || !pane) return eventNotHandledErr;
  CFStringRef image = pane == c->zFoldImagePanes[0]   ? CFSTR("ProductionFinishing_ZFold_Half_Left.gif")
                      : pane == c->zFoldImagePanes[1] ? CFSTR("ProductionFinishing_ZFold_Half_Right.gif")
                                                      : nullptr;
  if (!image) return eventNotHandledErr;
  DrawImage(image, pane, false);
  return noErr;
}

OSStatus RunModalZFoldFinishingDialog(_PaperOutputContext* p) {
  if (!p) return paramErr;
  // The handlers get a pointer to this local, so they must be removed before the function returns.
  _FinishingContext c{};
  c.bundle = p->bundle;
  OSStatus status = CreateFinishingNibWindow(c.bundle, kZFoldWindow, &c.window);
  if (status != noErr) return status;

  SetLocalizedWindowTitle(c.bundle, CFSTR("Z Fold Half Sheet"), c.window);
  ControlRef label = FinishingControl(c.window, kFinishingShellSignature, kZFoldLabelID);
  SetLocalizedStaticText(c.bundle, CFSTR("Z Fold Half Sheet:"), label);
  SetControlBestRect(label, kBestRectKeepLeft | kBestRectKeepRight, nullptr, nullptr);
  ControlRef ok = FinishingControl(c.window, kFinishingShellSignature, kZFoldOKButtonID);
  ControlRef cancel = FinishingControl(c.window, kFinishingShellSignature, kZFoldCancelButtonID);
  SetLocalizedControlTitle(c.bundle, CFSTR("OK Command"), ok);
  SetLocalizedControlTitle(c.bundle, CFSTR("Cancel Command"), cancel);
  FitFinishingButtons(ok, cancel);
  c.zFoldRadioGroup = FinishingControl(c.window, kFinishingShellSignature, kZFoldRadioGroupID);
  c.zFoldImagePanes[0] = FinishingControl(c.window, kFinishingShellSignature, kZFoldLeftPaneID);
  c.zFoldImagePanes[1] = FinishingControl(c.window, kFinishingShellSignature, kZFoldRightPaneID);
  // Sub-controls count from 1 and rows from 0, so row 1, "Right Bind", titles sub-control 2. The
  // loop also ends at the first radio button that can't be fetched.
  for (UInt16 row = 0; c.zFoldRadioGroup && ZFoldMap[row].key; ++row) {
    ControlRef radio = nullptr;
    if (GetIndexedSubControl(c.zFoldRadioGroup, static_cast<UInt16>(row + 1), &radio) != noErr || !radio) break;
    SetLocalizedControlTitle(c.bundle, ZFoldMap[row].key, radio);
    SetControlBestRect(radio, kBestRectKeepLeft | kBestRectKeepRight, nullptr, nullptr);
  }
  // Any other stored value, such as kZFoldNone, leaves the group as the nib set it.
  if (c.zFoldRadioGroup) {
    if (p->FinishingZFoldValue == kZFoldLeftBind) SetControl32BitValue(c.zFoldRadioGroup, 1);
    if (p->FinishingZFoldValue == kZFoldRightBind) SetControl32BitValue(c.zFoldRadioGroup, 2);
  }

  EventHandlerUPP windowUPP = NewEventHandlerUPP(finishingZFoldEventHandler);
  EventHandlerUPP paneUPP = NewEventHandlerUPP(ZFoldHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  // Slot 0 is the window's handler, slots 1 and 2 the panes'. Slots never filled stay null, which
  // the cleanup relies on.
  EventHandlerRef handlers[3] = {};
  status = InstallWindowEventHandler(c.window, windowUPP, 1, kWindowEvents, &c, &handlers[0]);
  // A missing pane is skipped without an error, while a failed install stops the loop and keeps
  // the window from being shown.
  for (size_t i = 0; i < 2 && status == noErr; ++i)
    if (c.zFoldImagePanes[i])
      status = InstallControlEventHandler(c.zFoldImagePanes[i], paneUPP, 1, kDrawEvents, &c, &handlers[i + 1]);

  if (status == noErr) {
    ShowWindow(c.window);
    // Set before the loop runs, so the panel's context changes only if the flag has been cleared
    // by the time the loop ends.
    c.cancelled = true;
    RunAppModalLoopForWindow(c.window);
    if (!c.cancelled) {
      const SInt32 position = c.zFoldRadioGroup ? GetControl32BitValue(c.zFoldRadioGroup) : 0;
      // With no group, position is 0, which gives kZFoldNone and skips the block below, leaving
      // the other finishing settings as they were.
      p->FinishingZFoldValue = position == 1 ? kZFoldLeftBind : position == 2 ? kZFoldRightBind : kZFoldNone;
      if (p->FinishingZFoldValue != kZFoldNone) {
        p->FinishingOptions = kFinishingZFoldHalfSheet;
        p->FinishingStaple1Value = 0;
        p->FinishingStaple2Value = 0;
        p->FinishingStapleCenterValue = 0;
        p->FinishingFoldValue = 0;
        p->FinishingBindValue = 0;
        p->FinishingHolePunchValue = 0;
        p->squareFoldEnabled = false;
        p->trimEnabled = false;
      }
    }
  }
  // Handlers go first, while the window, their UPPs and the context they point to still exist.
  for (EventHandlerRef handler : handlers)
    if (handler) RemoveEventHandler(handler);
  DisposeWindow(c.window);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(paneUPP);
  return status;
}
