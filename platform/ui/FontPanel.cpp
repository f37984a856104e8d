// The Font Panel, headless.
//
// Process-wide state (main thread): panelState, whether the panel is shown,
// what the selection holds (the first style given) and the target of the
// panel's events (with its serial, so that a target that went away is
// noticed and the user focus takes its place).
#include "platform/ui/FontPanel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"
#include "platform/ui/EventImpl.h"
#include "platform/graphics/FontRegistry.h"

namespace ui {
namespace {

// Keeps the Font Panel's state in one process-wide record and answers font queries from the font
// registry. SetFontInfoForSelection replaces the selection, colour and target together;
// PlatformFontPanelChoose then updates the selection and reports it as an event, but only while
// the panel is visible. Hiding the panel sends a closed event through the same target lookup, made
// at the moment of sending. The iterator and name calls do not touch the panel state.
struct PanelState {
  bool visible = false;
  std::optional<FontSelectionQDStyle> selection;
  std::optional<RGBColor> color;
  OpaqueEventTargetRef* target = nullptr;
  uint64_t targetSerial = 0;
};

PanelState& panelState() {
  static PanelState s;
  return s;
}

// Looked up for each event, so a target that died since it was set is replaced by whatever has the
// user focus now.
OpaqueEventTargetRef* eventTarget() {
  PanelState& s = panelState();
  if (s.target && targetIsLive(s.target, s.targetSerial) && targetIsLive(s.target)) return s.target;
  return GetUserFocusEventTarget();
}

OSStatus sendPanelClosed() {
  OwnedEvent e(kEventClassFont, kEventFontPanelClosed);
  return e.send(eventTarget());
}

}  // namespace
}  // namespace ui

extern "C" {

OSStatus FPShowHideFontPanel(void) {
  ui::PanelState& s = ui::panelState();
  s.visible = !s.visible;
  // The flag is already false here, so a handler that asks sees the panel as hidden. Showing the
  // panel sends nothing, and the status of the closed event is dropped.
  if (!s.visible) ui::sendPanelClosed();
  return noErr;
}

Boolean FPIsFontPanelVisible(void) { return ui::panelState().visible; }

}  // extern "C"

// Holds only a position, so several iterators can walk the list independently. The caller owns it
// until ATSFontIteratorRelease.
struct OpaqueATSFontIterator {
  size_t next = 0;  // index into graphics::fonts::fonts()
};

namespace ui {
namespace {

// The member pointer selects which name to copy, so both name calls share the same checks and
// leave a null string on failure.
OSStatus fontString(ATSFontRef font, CFStringRef* out, std::string graphics::fonts::Font::*field) {
  if (!out) return paramErr;
  *out = nullptr;
  const graphics::fonts::Font* f = graphics::fonts::fontByID(font);
  if (!f) return kATSInvalidFontAccess;
  *out = cf::createStringFromUTF8(f->*field);
  return *out ? static_cast<OSStatus>(noErr) : static_cast<OSStatus>(memFullErr);
}

}  // namespace
}  // namespace ui

extern "C" {

OSStatus ATSFontIteratorCreate(ATSFontContext, const ATSFontFilter* iFilter, void*, ATSOptionFlags,
                               ATSFontIterator* ioIterator) {
  if (!ioIterator) return paramErr;
  *ioIterator = nullptr;
  // Tested after the output is cleared, so a refused filter leaves the caller with a null
  // iterator.
  if (iFilter) return paramErr;
  *ioIterator = new OpaqueATSFontIterator;
  return noErr;
}

OSStatus ATSFontIteratorNext(ATSFontIterator iIterator, ATSFontRef* oFont) {
  if (!iIterator || !oFont) return paramErr;
  const auto& all = graphics::fonts::fonts();
  // The position stays at the end, so further calls keep answering completed until a reset.
  if (iIterator->next >= all.size()) return kATSIterationCompleted;
  *oFont = all[iIterator->next++].id;
  return noErr;
}

OSStatus ATSFontIteratorReset(ATSFontContext, const ATSFontFilter* iFilter, void*, ATSOptionFlags,
                              ATSFontIterator* ioIterator) {
  // Rewinds the iterator in place and allocates nothing, so one must already exist.
  if (!ioIterator || !*ioIterator || iFilter) return paramErr;
  (*ioIterator)->next = 0;
  return noErr;
}

OSStatus ATSFontIteratorRelease(ATSFontIterator* ioIterator) {
  if (!ioIterator) return paramErr;
  // Deleting null does nothing, so releasing twice through the same variable has no further
  // effect.
  delete *ioIterator;
  *ioIterator = nullptr;
  return noErr;
}

OSStatus ATSFontGetName(ATSFontRef iFont, ATSOptionFlags, CFStringRef* oName) {
  return ui::fontString(iFont, oName, &graphics::fonts::Font::fullName);
}

OSStatus ATSFontGetPostScriptName(ATSFontRef iFont, ATSOptionFlags, CFStringRef* oName) {
  return ui::fontString(iFont, oName, &graphics::fonts::Font::postScriptName);
}

ATSFontRef ATSFontFindFromPostScriptName(CFStringRef iName, ATSOptionFlags) {
  if (!cf::asString(iName)) return kInvalidFont;
  const graphics::fonts::Font* f = graphics::fonts::fontByPostScriptName(cf::stringToUTF8(iName));
  return f ? f->id : static_cast<ATSFontRef>(kInvalidFont);
}

OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName) {
  if (!oName) return paramErr;
  // An unknown family leaves an empty Pascal string behind the error.
  oName[0] = 0;
  const graphics::fonts::Family* family = graphics::fonts::familyByID(iFontFamily);
  if (!family) return kFMInvalidFontFamilyErr;
  // The length has to fit in one byte. For a 256-byte name whose last two-byte character starts at
  // index 254, n starts at 255, finds a continuation byte there and backs off to 254, dropping the
  // whole character.
  size_t n = std::min<size_t>(family->name.size(), 255);
  // Never end inside a character: back off over continuation bytes.
  if (n < family->name.size())
    while (n > 0 && (static_cast<unsigned char>(family->name[n]) & 0xC0) == 0x80) --n;
  oName[0] = static_cast<unsigned char>(n);
  std::memcpy(oName + 1, family->name.data(), n);
  return noErr;
}

// Every check runs before the panel state is written, so a refused call leaves the earlier
// selection, colour and target in force.
OSStatus SetFontInfoForSelection(OSType iStyleType, UInt32 iNumStyles, void* iStyles, HIObjectRef iFPEventTarget) {
  OpaqueEventTargetRef* target = nullptr;
  if (iFPEventTarget) {
    target = reinterpret_cast<OpaqueEventTargetRef*>(iFPEventTarget);
    if (!ui::targetIsLive(target)) return paramErr;
  }
  if (iNumStyles > 0 && !iStyles) return paramErr;
  std::optional<FontSelectionQDStyle> selection;
  if (iStyleType == kFontSelectionQDType) {
    if (iNumStyles > 0) {
      const auto* styles = static_cast<const FontSelectionQDStyle*>(iStyles);
      if (styles[0].version != kFontSelectionQDStyleVersionZero) return fontPanelFontSelectionQDStyleVersionErr;
      selection = styles[0];
    }
  } else if (iStyleType != kFontSelectionATSUIType || iNumStyles > 0) {
    // The ATSUI type with no styles does not come here; it goes on with an empty selection and so
    // clears what the panel shows.
    return fontPanelSelectionStyleErr;
  }
  ui::PanelState& s = ui::panelState();
  s.selection = selection;
  // A colour left from the earlier selection must not carry over to one that has none.
  s.color.reset();
  if (selection && selection->hasColor) s.color = selection->color;
  s.target = target;
  s.targetSerial = target ? target->serial : 0;
  return noErr;
}

OSStatus PlatformFontPanelChoose(ATSUFontID font, double size, const RGBColor* color) {
  ui::PanelState& s = ui::panelState();
  if (!s.visible) return fontPanelShowErr;
  const graphics::fonts::Font* f = graphics::fonts::fontByID(font);
  // The finite test keeps NaN and infinities out of lround. The upper bound fits both forms of the
  // size: 32767 is the largest SInt16, and 32767 * 65536 still fits a 32-bit Fixed.
  if (!f || !std::isfinite(size) || size < 1 || size > 32767) return paramErr;
  // The colour stays with the panel, so later choices made without one reuse it until the
  // selection is set again.
  if (color) s.color = *color;
  FontSelectionQDStyle chosen{};
  chosen.version = kFontSelectionQDStyleVersionZero;
  chosen.instance = FMFontFamilyInstance{f->family, f->style};
  // The whole-point size is rounded while the Fixed size keeps the fraction: 12.5 gives 13 here
  // and 819200 in fixedSize.
  chosen.size = static_cast<FMFontSize>(std::lround(size));
  chosen.hasColor = s.color.has_value();
  if (s.color) chosen.color = *s.color;
  // Recorded before the event goes out, so a handler that reads the selection back gets the new
  // choice. A failed dispatch does not undo it.
  s.selection = chosen;

  ui::OwnedEvent e(kEventClassFont, kEventFontSelection);
  ATSUFontID id = f->id;
  Fixed fixedSize = static_cast<Fixed>(std::lround(size * 65536.0));
  e.set(kEventParamATSUFontID, typeATSUFontID, id);
  e.set(kEventParamATSUFontSize, typeATSUSize, fixedSize);
  e.set(kEventParamFMFontFamily, typeFMFontFamily, chosen.instance.fontFamily);
  e.set(kEventParamFMFontStyle, typeFMFontStyle, chosen.instance.fontStyle);
  e.set(kEventParamFMFontSize, typeFMFontSize, chosen.size);
  if (s.color) e.set(kEventParamFontColor, typeFontColor, *s.color);
  return e.send(ui::eventTarget());
}

OSStatus PlatformFontPanelClose(void) {
  ui::PanelState& s = ui::panelState();
  if (!s.visible) return fontPanelShowErr;
  s.visible = false;
  ui::sendPanelClosed();
  return noErr;
}

// Each output is optional, and color is left untouched when the panel has none, so callers should
// look at hasColor first.
Boolean PlatformFontPanelGetSelection(FMFontFamilyInstance* instance, FMFontSize* size, Boolean* hasColor,
                                      RGBColor* color) {
  const ui::PanelState& s = ui::panelState();
  if (!s.selection) return false;
  if (instance) *instance = s.selection->instance;
  if (size) *size = s.selection->size;
  if (hasColor) *hasColor = s.color.has_value();
  if (color && s.color) *color = *s.color;
  return true;
}

}  // extern "C"
