// The robot in the Font Panel.
#include "platform/robot.h"
#include "platform/graphics/FontRegistry.h"

namespace robot {

// Works the Font Panel for the robot. The steps that change it check first that it is shown, and
// return an empty text when done or the reason they could not be.
bool fontPanelVisible() { return FPIsFontPanelVisible(); }

ATSUFontID fontNamed(const std::string& name) {
  namespace fonts = graphics::fonts;
  if (const fonts::Font* f = fonts::fontByPostScriptName(name)) return f->id;
  if (const fonts::Font* f = fonts::fontByFullName(name)) return f->id;
  // A family name stands for the family's first font; 0 means no font, which chooseFont reports.
  if (const fonts::Family* family = fonts::familyNamed(name)) return family->fonts.empty() ? 0 : family->fonts.front();
  return 0;
}

std::string chooseFont(const std::string& name, double size, const RGBColor* color) {
  if (!FPIsFontPanelVisible()) return "the Font Panel is not shown";
  ATSUFontID font = fontNamed(name);
  if (!font) return "there is no font named \"" + name + "\"";
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(size >= 1 && size <= 32767)) return "a font size is from 1 to 32767 points";
  // What the handlers answer is the program's business, not the person's.
  PlatformFontPanelChoose(font, size, color);
  return {};
}

std::string closeFontPanel() {
  if (!FPIsFontPanelVisible()) return "the Font Panel is not shown";
  PlatformFontPanelClose();
  return {};
}

std::optional<FontPanelSelection> fontPanelSelection() {
  FMFontFamilyInstance instance{0, 0};
  FontPanelSelection out;
  Boolean hasColor = false;
  RGBColor color{0, 0, 0};
  if (!PlatformFontPanelGetSelection(&instance, &out.size, &hasColor, &color)) return std::nullopt;
  // The selection is still returned when no font matches the family and style; fullName is then
  // just left unset.
  if (const graphics::fonts::Font* f = graphics::fonts::fontInFamily(instance.fontFamily, instance.fontStyle)) out.fullName = f->fullName;
  if (hasColor) out.color = color;
  return out;
}

}  // namespace robot
