// The finishing dialogs' nib windows and control helpers.
//
// No process-wide state.
#include "paperoutput/finishing/FinishingWindow.h"

#include "paperoutput/finishing/FinishingContext.h"
#include "services/LocalizedText.h"

// Makes a window from the finishing nib, shows the alert of a refused paper and switches controls
// on or off. The nib reference is needed only while the window is being made, so it is given back
// before the status of that step is looked at.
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

void ShowFinishingPaperSizeAlert(CFBundleRef bundle, CFStringRef messageKey, CFStringRef detailKey, CFStringRef sizes) {
  CFStringRef message = CopyLocalizedFormattedString(bundle, messageKey);
  CFStringRef detail = CopyLocalizedFormattedString(bundle, detailKey);
  // A missing detail or size list is replaced, because %@ needs an object. The button hit in the
  // alert is not passed on: the alert only informs, and the strings are released once it has run.
  CFStringRef explanation = CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@%@"),
                                                     detail ? detail : CFSTR(""), sizes ? sizes : CFSTR(""));
  DialogRef alert = nullptr;
  if (CreateStandardAlert(kAlertCautionAlert, message ? message : kLocalizedStringNotFound, explanation, nullptr,
                          &alert) == noErr) {
    DialogItemIndex hit = 0;
    RunStandardAlert(alert, nullptr, &hit);
  }
  if (explanation) CFRelease(explanation);
  if (detail) CFRelease(detail);
  if (message) CFRelease(message);
}

void SetFinishingControlEnabled(ControlRef control, bool enabled) {
  if (!control) return;
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
}
