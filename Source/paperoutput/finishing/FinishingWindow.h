// Making a finishing dialog's window from the bundle's nib "Finishing" and
// small control helpers the nib-window dialogs (multiple finishing, square
// fold, trim, advanced fold) share.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

// The window `name` of nib "Finishing" (not yet shown) in *outWindow; the
// nib is disposed of in every case. The status of opening the nib or making
// the window (*outWindow NULL then).
OSStatus CreateFinishingNibWindow(CFBundleRef bundle, CFStringRef name, WindowRef* outWindow);

// Enables or disables the control; nothing for NULL.
void SetFinishingControlEnabled(ControlRef control, bool enabled);
