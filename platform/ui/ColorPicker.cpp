// The colour picker, answered by the responder in force.
//
// Process-wide state: the responder and its refcon (main thread).
#include <cstdio>
#include <string>

#include "platform/ui/ColorPicker.h"

namespace {

PlatformColorPickerResponder colorResponder = nullptr;
void* colorRefcon = nullptr;

}  // namespace

extern "C" {

Boolean GetColor(Point /*where*/, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
  if (!inColor || !outColor) return false;
  std::string text = prompt ? std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]) : std::string();
  if (!colorResponder) {
    std::fprintf(stderr, "colour picker \"%s\": nothing answers it, cancelled\n", text.c_str());
    return false;
  }
  RGBColor chosen = *inColor;
  if (!colorResponder(text.c_str(), inColor, &chosen, colorRefcon)) return false;
  *outColor = chosen;
  return true;
}

void PlatformSetColorPickerResponder(PlatformColorPickerResponder responder, void* refcon) {
  colorResponder = responder;
  colorRefcon = responder ? refcon : nullptr;
}

void PlatformGetColorPickerResponder(PlatformColorPickerResponder* responder, void** refcon) {
  if (responder) *responder = colorResponder;
  if (refcon) *refcon = colorRefcon;
}

}  // extern "C"
