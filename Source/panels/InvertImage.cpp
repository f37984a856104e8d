// The invert-image record, its dictionary form and its optional controls.
#include "panels/InvertImage.h"

#include "services/TicketAccess.h"
#include "services/ViewLayout.h"

namespace {

// Keeps two yes-or-no flags in step between an options record, a dictionary in the print ticket
// and controls that may or may not exist. InvertImageInitialize clears the record and the control
// slots, InvertImageOpen fills the slots from a nib window, InvertImageSync copies in the
// direction asked for, and InvertImageTerminate disposes of what was found. A flag without a
// control goes out to the ticket with the value the record already holds.
#define kNegativeImageKey CFSTR("NegativeImage")
#define kMirrorImageKey CFSTR("MirrorImage")

struct FlagControl {
  ControlRef InvertImageContext::*control;
  Boolean II_Options::*flag;
  CFStringRef key;
};
// The two flags, in the order the dictionary is written.
const FlagControl kFlags[] = {
    {&InvertImageContext::negative, &II_Options::negativeImage, kNegativeImageKey},
    {&InvertImageContext::mirror, &II_Options::mirrorImage, kMirrorImageKey},
};

// Runs parallel to kControlIDs: entry i of both stands for the same control, so the order and
// length must match, as must the loop bound 3 in InvertImageOpen.
ControlRef InvertImageContext::*const kControls[] = {&InvertImageContext::frame, &InvertImageContext::negative,
                                                     &InvertImageContext::mirror};
const SInt32 kControlIDs[] = {kInvertImageFrameID, kInvertImageNegativeID, kInvertImageMirrorID};

}  // namespace

void InvertImageInitialize(InvertImageContext* context, II_Options* options) {
  if (options) *options = II_Options{true, false, false};
  if (context) *context = InvertImageContext{};
}

OSStatus InvertImageOpen(CFBundleRef, WindowRef nibWindow, ControlRef pane, InvertImageContext* context,
                         II_Options*) {
  if (!context || !nibWindow) return paramErr;
  for (size_t i = 0; i < 3; ++i) {
    ControlRef control = NULL;
    const ControlID id{kInvertImageSignature, kControlIDs[i]};
    // A control the nib lacks is no error: its slot becomes NULL, and the later loops skip it.
    if (GetControlByID(nibWindow, &id, &control) != noErr) control = NULL;
    context->*kControls[i] = control;
    if (control && pane) EmbedAndShowControl(control, pane);
  }
  return noErr;
}

OSStatus InvertImageSync(InvertImageContext* context, II_Options* options, Boolean direction, PMTicketRef ticket) {
  if (!context || !options || !ticket) return paramErr;
  if (direction == 0) {
    for (const FlagControl& f : kFlags)
      if (ControlRef control = context->*f.control) options->*f.flag = GetControl32BitValue(control) != 0;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    if (!dict) return memFullErr;
    for (const FlagControl& f : kFlags) WriteTicketValue(dict, f.key, options->*f.flag ? 1 : 0);
    OSStatus status = PMTicketSetCFDictionary(ticket, kInvertImageClient, kInvertImageKey, dict, false);
    CFRelease(dict);
    return status;
  }
  if (direction != 1) return noErr;
  CFDictionaryRef dict = NULL;
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kInvertImageKey, &dict) != noErr) dict = NULL;
  for (const FlagControl& f : kFlags) {
    SInt32 value = 0;
    // The lookup must succeed and the number must not be 0, so a stored 2 reads as set and a
    // failed lookup clears a flag the record had set.
    options->*f.flag = GetCFIndexFromCFDictionary(dict, f.key, &value) && value != 0;
    if (ControlRef control = context->*f.control) SetControl32BitValue(control, options->*f.flag ? 1 : 0);
  }
  options->valid = true;
  return noErr;
}

void InvertImageTerminate(InvertImageContext* context, II_Options*) {
  if (!context) return;
  for (ControlRef InvertImageContext::*slot : kControls) {
    if (context->*slot) DisposeControl(context->*slot);
    // An emptied slot keeps a second call from disposing of the same control again.
    context->*slot = NULL;
  }
}
