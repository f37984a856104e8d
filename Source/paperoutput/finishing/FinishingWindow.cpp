// The finishing dialogs' nib windows and control helpers.
//
// No process-wide state.
#include "paperoutput/finishing/FinishingWindow.h"

#include "paperoutput/finishing/FinishingContext.h"

OSStatus CreateFinishingNibWindow(CFBundleRef bundle, CFStringRef name, WindowRef* outWindow) {
  if (!outWindow) return paramErr;
  *outWindow = nullptr;
  IBNibRef nib = nullptr;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, kFinishingNib, &nib);
  if (status != noErr) return status;
  status = CreateWindowFromNib(nib, name, outWindow);
  DisposeNibReference(nib);
  if (status != noErr) *outWindow = nullptr;
  return status;
}

void SetFinishingControlEnabled(ControlRef control, bool enabled) {
  if (!control) return;
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
}
