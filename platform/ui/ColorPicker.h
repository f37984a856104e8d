// The colour picker: asks the user for a colour, starting from a given one.
//
// There is no screen: the picker is answered by a responder, which the
// robot replaces to play the user. Without a responder the picker writes
// its prompt to standard error and is cancelled.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Shows the picker with the prompt (a Pascal string, may be NULL) and
// inColor; answers true with the chosen colour in *outColor, false when the
// user cancelled (outColor untouched). false for a NULL inColor or
// outColor.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

// ---- This platform's own extension: the responder that answers ----
// Answers true and sets *chosen for a chosen colour, false for a cancel.
// prompt is UTF-8 (empty when none); initial is the colour shown.
typedef Boolean (*PlatformColorPickerResponder)(const char* prompt, const RGBColor* initial, RGBColor* chosen,
                                                 void* refcon);
// Replaces the responder (NULL: none); main thread.
void PlatformSetColorPickerResponder(PlatformColorPickerResponder responder, void* refcon);
void PlatformGetColorPickerResponder(PlatformColorPickerResponder* responder, void** refcon);

#ifdef __cplusplus
}
#endif
