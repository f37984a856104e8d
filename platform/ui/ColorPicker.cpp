// The colour picker, answered by the responder in force.
//
// Process-wide state: the responder and its refcon (main thread).
#include <cstdio>
#include <string>

#include "platform/ui/ColorPicker.h"

namespace {

PlatformColorPickerResponder colorResponder = nullptr;
void* colorRefcon = nullptr;

std::string promptText(const unsigned char* prompt) {
  return prompt ? std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]) : std::string();
}

// Shows the picker; true with *chosen set when the user chose a colour.
bool ask(const std::string& prompt, const RGBColor& initial, RGBColor* chosen) {
  if (!colorResponder) {
    std::fprintf(stderr, "colour picker \"%s\": nothing answers it, cancelled\n", prompt.c_str());
    return false;
  }
  RGBColor answer = initial;
  if (!colorResponder(prompt.c_str(), &initial, &answer, colorRefcon)) return false;
  *chosen = answer;
  return true;
}

// Both record forms.
OSErr pick(ColorPickerInfo* info) {
  if (!info) return paramErr;
  const CMRGBColor& in = info->theColor.color.rgb;
  RGBColor chosen{};
  info->newColorChosen = ask(promptText(info->prompt), RGBColor{in.red, in.green, in.blue}, &chosen);
  if (info->newColorChosen) info->theColor.color.rgb = CMRGBColor{chosen.red, chosen.green, chosen.blue};
  return noErr;
}

}  // namespace

extern "C" {

Boolean GetColor(Point /*where*/, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor) {
  if (!inColor || !outColor) return false;
  return ask(promptText(prompt), *inColor, outColor);
}

OSErr PickColor(ColorPickerInfo* theColorInfo) { return pick(theColorInfo); }

OSErr NPickColor(NColorPickerInfo* theColorInfo) { return pick(theColorInfo); }

void PlatformSetColorPickerResponder(PlatformColorPickerResponder responder, void* refcon) {
  colorResponder = responder;
  colorRefcon = responder ? refcon : nullptr;
}

void PlatformGetColorPickerResponder(PlatformColorPickerResponder* responder, void** refcon) {
  if (responder) *responder = colorResponder;
  if (refcon) *refcon = colorRefcon;
}

}  // extern "C"
