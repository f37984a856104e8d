// Helpers every finishing dialog shares: help, the end of the modal loop,
// fitting OK and Cancel, finding controls and reading events.
//
// No process-wide state.
#include "paperoutput/finishing/FinishingContext.h"

#include "services/Help.h"
#include "services/ViewLayout.h"

// Wraps the toolbox calls shared by the finishing dialogs, turning a control or event parameter
// that cannot be read into null or 0. Window handlers read an event through these helpers and then
// end the loop or open help with them.
void FinishingDialogHelp(const _FinishingContext* context, CFStringRef page) {
  if (context) DisplayHelp(context->bundle, page, nullptr);
}

void FinishingDialogEnd(_FinishingContext* context, bool confirmed) {
  if (!context) return;
  // The flag is only ever cleared here, so the caller must set it to true before starting the
  // loop.
  if (confirmed) context->cancelled = false;
  QuitAppModalLoopForWindow(context->window);
}

void FitFinishingButtons(ControlRef okButton, ControlRef cancelButton) {
  SetOKCancelBestRects(okButton, cancelButton);
}

ControlRef FinishingControl(WindowRef window, OSType signature, SInt32 id) {
  const ControlID controlID{signature, id};
  ControlRef control = nullptr;
  if (!window || GetControlByID(window, &controlID, &control) != noErr) return nullptr;
  return control;
}

// The answer 0 matches none of the finishing commands, so a handler's switch falls to its default
// case.
UInt32 FinishingEventCommand(EventRef event) {
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
      noErr)
    return 0;
  return command.commandID;
}

ControlRef FinishingEventControl(EventRef event) {
  ControlRef control = nullptr;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                        &control) != noErr)
    return nullptr;
  return control;
}
