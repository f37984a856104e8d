// Making a finishing dialog's window from the bundle's nib "Finishing", the
// alert of a refused paper and small control helpers the nib-window
// dialogs share.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

// The window `name` of nib "Finishing" (not yet shown) in *outWindow; the
// nib is disposed of in every case. The status of opening the nib or making
// the window (*outWindow NULL then).
OSStatus CreateFinishingNibWindow(CFBundleRef bundle, CFStringRef name, WindowRef* outWindow);

// The caution alert of a paper a finisher refuses: the localized
// messageKey, and as its explanation the localized detailKey followed
// directly by the sizes the finisher takes. Waits for it to be dismissed.
void ShowFinishingPaperSizeAlert(CFBundleRef bundle, CFStringRef messageKey, CFStringRef detailKey, CFStringRef sizes);

// Enables or disables the control; nothing for NULL.
void SetFinishingControlEnabled(ControlRef control, bool enabled);
