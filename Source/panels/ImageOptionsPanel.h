// The Image Options panel's controls: Open builds them from the nib
// "ImageOptionsPanel" (window "ImageOptionsPanel", five groups stacked in
// the pane) the first time and makes the highlight summary view again on
// later opens; the halftone menu rule; the transfer between the controls
// and the context; the panel's commands.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct ImageOptionsContext;

#define kImageOptionsNibName CFSTR("ImageOptionsPanel")
#define kImageOptionsWindowName CFSTR("ImageOptionsPanel")

// Hides the halftone screens the resolution cannot print: "42lpi" is shown
// only at 300 x 300, "106lpi", "85+lpi", "106+lpi", "120lpi" and "141lpi"
// only at a resolution that is neither 300 x 300 nor the printer default.
// A chosen screen that becomes hidden turns into the printer default.
void UpdateHalftoneScreenMenu(ImageOptionsContext* context);
// The controls into the context: the resolution and the halftone screen
// (each only when the person chose another item than the one shown last),
// the mirror flag from its check box. A control that does not exist (the
// panel has not been opened) leaves its value as it is.
void SaveUIValuesToData(ImageOptionsContext* context);
// The context into the controls (only once opened): the highlight summary,
// the resolution, the halftone menu rule and screen, the mirror check box,
// and their pictures redrawn.
void RestoreUIValuesFromData(ImageOptionsContext* context);

// The panel's handler on its pane (user data: the context): the highlight
// colour's setup button runs its dialog; the two popups and the mirror
// check box take the new value and apply the halftone rule at once.
OSStatus ImageOptionsPanelEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
