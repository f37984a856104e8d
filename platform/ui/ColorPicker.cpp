// The colour picker, answered by the responder in force, and the RGB and
// HSV colour-model conversions.
//
// Process-wide state: the responder and its refcon (main thread).
#include <algorithm>
#include <cmath>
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

// A SmallFract or RGB component as a fraction, 65535 being a whole 1.
double fraction(UInt16 v) { return v / 65535.0; }
UInt16 component(double f) { return static_cast<UInt16>(std::lround(std::clamp(f, 0.0, 1.0) * 65535.0)); }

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

void HSV2RGB(const HSVColor* hColor, RGBColor* rColor) {
  if (!hColor || !rColor) return;
  const double s = fraction(hColor->saturation), v = fraction(hColor->value);
  // Six sectors of the colour circle; a whole turn is red again.
  double h = fraction(hColor->hue) * 6.0;
  if (h >= 6.0) h -= 6.0;
  const int sector = static_cast<int>(h);
  const double f = h - sector;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  *rColor = RGBColor{component(r), component(g), component(b)};
}

void RGB2HSV(const RGBColor* rColor, HSVColor* hColor) {
  if (!rColor || !hColor) return;
  const double r = fraction(rColor->red), g = fraction(rColor->green), b = fraction(rColor->blue);
  const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
  double h = 0;
  if (delta > 0) {
    if (max == r)
      h = (g - b) / delta;
    else if (max == g)
      h = 2 + (b - r) / delta;
    else
      h = 4 + (r - g) / delta;
    if (h < 0) h += 6;
  }
  *hColor = HSVColor{component(h / 6.0), component(max > 0 ? delta / max : 0), component(max)};
}

}  // extern "C"
