// The watermark editor dialog.
#include "panels/watermark/WatermarkEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "panels/watermark/ColorSwatch.h"
#include "panels/watermark/FontEmbedding.h"
#include "panels/watermark/FontPanelDialog.h"
#include "panels/watermark/WatermarkLibrary.h"
#include "services/Help.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"
#include "services/SpinControl.h"
#include "services/UTF8Text.h"
#include "services/ViewLayout.h"

namespace {

using Context = _WatermarkEditorContext;

// Ties a nib control ID to the context member that holds the control.
// InitializeWatermarkEditorDialog walks the table once, and a control the window lacks leaves its
// member NULL, which is why the code below tests controls before using them.
struct ControlSlot {
  SInt32 id;
  ControlRef Context::*slot;
};
const ControlSlot kControls[] = {
    {kWETextRadioID, &Context::textRadio},
    {kWETextFieldID, &Context::textField},
    {kWEFontButtonID, &Context::fontButton},
    {kWEPictureRadioID, &Context::pictureRadio},
    {kWEFileFieldID, &Context::fileField},
    {kWEChooseButtonID, &Context::chooseButton},
    {kWEAngleLabelID, &Context::angleLabel},
    {kWEAngleFieldID, &Context::angleField},
    {kWEAngleArrowsID, &Context::angleArrows},
    {kWEAngleSliderID, &Context::angleSlider},
    {kWEAngleUnitID, &Context::angleUnit},
    {kWEScaleLabelID, &Context::scaleLabel},
    {kWEScaleFieldID, &Context::scaleField},
    {kWEScaleArrowsID, &Context::scaleArrows},
    {kWEScaleSliderID, &Context::scaleSlider},
    {kWEScaleUnitID, &Context::scaleUnit},
    {kWEDensityLabelID, &Context::densityLabel},
    {kWEDensityFieldID, &Context::densityField},
    {kWEDensityArrowsID, &Context::densityArrows},
    {kWEDensitySliderID, &Context::densitySlider},
    {kWEPositionLabelID, &Context::positionLabel},
    {kWEHorizontalLabelID, &Context::horizontalLabel},
    {kWEHorizontalFieldID, &Context::horizontalField},
    {kWEHorizontalArrowsID, &Context::horizontalArrows},
    {kWECenterButtonID, &Context::centerButton},
    {kWEVerticalLabelID, &Context::verticalLabel},
    {kWEVerticalFieldID, &Context::verticalField},
    {kWEVerticalArrowsID, &Context::verticalArrows},
    {kWEUnitsRadioID, &Context::unitsRadio},
    {kWEPreviewLabelID, &Context::previewLabel},
    {kWEPreviewID, &Context::preview},
    {kWEOKButtonID, &Context::okButton},
    {kWECancelButtonID, &Context::cancelButton},
};

// The texts of the dialog, in the order of its control table.
enum class TextKind { StaticText, Title };
// The kind picks the setter in LocalizeDialog: StaticText replaces the text a label shows, Title
// replaces the title of a button or radio.
struct LocalizedSlot {
  ControlRef Context::*slot;
  CFStringRef key;
  TextKind kind;
};
const LocalizedSlot kTexts[] = {
    {&Context::textRadio, CFSTR("Text"), TextKind::Title},
    {&Context::fontButton, CFSTR("ShowFonts"), TextKind::Title},
    {&Context::pictureRadio, CFSTR("Picture"), TextKind::Title},
    {&Context::chooseButton, CFSTR("ChoosePicture"), TextKind::Title},
    {&Context::angleLabel, CFSTR("Angle"), TextKind::StaticText},
    {&Context::scaleLabel, CFSTR("Scale"), TextKind::StaticText},
    {&Context::densityLabel, CFSTR("Density"), TextKind::StaticText},
    {&Context::positionLabel, CFSTR("Position"), TextKind::StaticText},
    {&Context::horizontalLabel, CFSTR("Horizontal"), TextKind::StaticText},
    {&Context::centerButton, CFSTR("Center"), TextKind::Title},
    {&Context::verticalLabel, CFSTR("Vertical"), TextKind::StaticText},
    {&Context::previewLabel, CFSTR("Preview"), TextKind::StaticText},
    {&Context::okButton, CFSTR("OK Command"), TextKind::Title},
    {&Context::cancelButton, CFSTR("Cancel Command"), TextKind::Title},
};
// In the order of the units radio group's subcontrols. The group's value is the units constant
// plus one, so reordering the titles would label a radio with the wrong unit.
const CFStringRef kUnitTitles[] = {CFSTR("Inches"), CFSTR("Millimeters")};

// The groups the text and picture modes show or hide.
const ControlRef Context::*const kAngleGroup[] = {&Context::angleLabel, &Context::angleField, &Context::angleArrows,
                                                  &Context::angleSlider, &Context::angleUnit};
const ControlRef Context::*const kScaleGroup[] = {&Context::scaleLabel, &Context::scaleField, &Context::scaleArrows,
                                                  &Context::scaleSlider, &Context::scaleUnit};
// What both modes enable.
const ControlRef Context::*const kCommonControls[] = {
    &Context::densityLabel,    &Context::densityField,     &Context::densityArrows,   &Context::densitySlider,
    &Context::positionLabel,   &Context::horizontalLabel,  &Context::horizontalField, &Context::horizontalArrows,
    &Context::verticalLabel,   &Context::verticalField,    &Context::verticalArrows,  &Context::centerButton,
    &Context::unitsRadio};
// Drives both CreateSpinControl at setup and DisposeSpinControl at the end, so arrows added here
// get both calls.
const ControlRef Context::*const kSpinArrows[] = {&Context::angleArrows, &Context::scaleArrows,
                                                  &Context::densityArrows, &Context::horizontalArrows,
                                                  &Context::verticalArrows};

// The image types the picture may have.
const CFStringRef kPictureTypes[] = {CFSTR("public.image"),       CFSTR("public.jpeg"),
                                     CFSTR("public.jpeg-2000"),  CFSTR("public.tiff"),
                                     CFSTR("com.apple.pict"),    CFSTR("com.compuserve.gif"),
                                     CFSTR("public.png"),        CFSTR("com.microsoft.bmp"),
                                     CFSTR("com.apple.quicktime-image")};

constexpr double kMillimetresPerInch = 25.4;

void enable(ControlRef control, bool on) {
  if (!control) return;
  if (on)
    EnableControl(control);
  else
    DisableControl(control);
}

void show(ControlRef control, bool on) {
  if (control) SetControlVisibility(control, on, true);
}

SInt32 valueOf(ControlRef control) { return control ? GetControl32BitValue(control) : 0; }

void setSpin(ControlRef arrows, SInt32 value) {
  if (arrows) SetSpinControlValue(arrows, value, 0);
}

// The UTF-8 text of a field, cut to the record's bound.
std::string fieldText(ControlRef field) {
  CFStringRef text = field ? CopyFieldText(field) : NULL;
  std::string s = UTF8Text(text).value_or("");
  if (text) CFRelease(text);
  if (s.size() > kWatermarkStringBytes) {
    // A byte of the form 10xxxxxx continues a character, so a cut in front of one would split it.
    // The loop backs up to the character's first byte and drops the character whole: if a
    // three-byte character starts one byte before the bound, end moves back by one. Reading s[end]
    // is in range because the string is longer than the bound.
    size_t end = kWatermarkStringBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
  }
  return s;
}

// If no string can be made from the text, the field keeps what it shows. The control is given the
// address of the string reference, hence sizeof s rather than a text length.
void setFieldText(ControlRef field, const std::string& text) {
  if (!field) return;
  CFStringRef s = CreateStringWithUTF8Text(text);
  if (!s) return;
  SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof s, &s);
  CFRelease(s);
  Draw1Control(field);
}

void redrawPreview(Context* c) {
  if (c->preview) Draw1Control(c->preview);
}

// ---- Units -----------------------------------------------------------------

// The position arrows' ranges and decimals for the units: half the page
// each way, in tenths of an inch or whole millimetres.
void setPositionRanges(Context* c, SInt32 units) {
  const double dimension[] = {c->record->pageWidth, c->record->pageHeight};
  ControlRef arrows[] = {c->horizontalArrows, c->verticalArrows};
  for (int i = 0; i < 2; ++i) {
    if (!arrows[i]) continue;
    // Page sizes are in points, 72 to the inch. A page 612 wide gives 42.5 tenths of an inch or
    // 107.95 mm; the cast below drops the fraction, so the bounds are 42 and 107 and never pass
    // half the page.
    const double limit = units == kWatermarkUnitsInches ? dimension[i] / 72 * 0.5 * 10
                                                        : dimension[i] / 72 * kMillimetresPerInch * 0.5;
    const SInt32 bound = static_cast<SInt32>(limit);
    SetControl32BitMinimum(arrows[i], -bound);
    SetControl32BitMaximum(arrows[i], bound);
    // The arrows hold whole numbers. One decimal makes 42 stand for 4.2 inches, while millimetres
    // are shown as they are.
    SInt32 decimals = units == kWatermarkUnitsInches ? 1 : 0;
    SetControlProperty(arrows[i], kSpinPropertyCreator, kSpinDecimalsTag, sizeof decimals, &decimals);
  }
}

// The offsets (inches) the position arrows show.
float offsetOf(const Context* c, ControlRef arrows) {
  // Reads the arrows in c->units, so the two must agree: 15 gives 1.5 inches when the units are
  // inches, and 38 gives about 1.496 inches when they are millimetres.
  const double v = valueOf(arrows);
  return static_cast<float>(c->units == kWatermarkUnitsInches ? v / 10 : v / kMillimetresPerInch);
}

// Loads the arrows from the record's offsets, which are always inches: 1.5 becomes 15 tenths or,
// from 38.1, 38 mm. The ranges go first so that the values are set against the right bounds. A
// later change of units goes through handleUnitsRadio, which converts what the arrows hold
// instead.
void handleUnitsRadioUponInitialize(Context* c) {
  setPositionRanges(c, c->units);
  const float offsets[] = {c->record->xOffset, c->record->yOffset};
  ControlRef arrows[] = {c->horizontalArrows, c->verticalArrows};
  for (int i = 0; i < 2; ++i)
    setSpin(arrows[i], static_cast<SInt32>(std::lround(c->units == kWatermarkUnitsInches
                                                           ? offsets[i] * 10.0
                                                           : offsets[i] * kMillimetresPerInch)));
}

void handleUnitsRadio(Context* c, SInt32 units) {
  if (units == c->units) return;
  ControlRef arrows[] = {c->horizontalArrows, c->verticalArrows};
  // Read before the ranges change, because a control pins its value when its new maximum is lower,
  // as happens on going from millimetres to tenths of an inch.
  SInt32 values[] = {valueOf(arrows[0]), valueOf(arrows[1])};
  setPositionRanges(c, units);
  // A tenth of an inch is 2.54 mm, and 0.3937... is the inverse. 15 tenths become 38 mm and return
  // as 15, but rounding is not always reversible: 2 mm becomes 1 tenth, which returns as 3 mm.
  for (int i = 0; i < 2; ++i)
    setSpin(arrows[i], static_cast<SInt32>(std::lround(units == kWatermarkUnitsInches ? values[i] * 0.39370078740157477
                                                                                       : values[i] * 2.54)));
  // Changed only after the arrows hold converted values, since offsetOf interprets them by
  // c->units.
  c->units = units;
  c->record->units = units;
}

// ---- Modes and values ------------------------------------------------------------

void handleTextPictureRadios(Context* c, SInt32 kind) {
  const bool text = kind == kWatermarkKindText;
  if (c->textRadio) SetControl32BitValue(c->textRadio, text ? 1 : 0);
  if (c->pictureRadio) SetControl32BitValue(c->pictureRadio, text ? 0 : 1);
  enable(c->fileField, !text);
  enable(c->chooseButton, !text);
  enable(c->textField, text);
  enable(c->fontButton, text);
  enable(c->swatch, text);
  for (auto slot : kScaleGroup) show(c->*slot, !text);
  for (auto slot : kAngleGroup) show(c->*slot, text);
  for (auto slot : kCommonControls) enable(c->*slot, true);
  c->record->kind = kind;
  if (text) {
    c->record->fileName.clear();
    c->record->filePath.clear();
    // An empty field does not overwrite the record's text.
    if (std::string t = fieldText(c->textField); !t.empty()) c->record->text = t;
  } else {
    c->record->text.clear();
    if (std::string f = fieldText(c->fileField); !f.empty()) c->record->fileName = f;
  }
  // Forced, because a change of kind is not among the values an unforced render compares. When
  // SyncToUI calls this during setup, c->ready is still false and the call does nothing.
  renderWatermarkIfNecessary(c, true);
  redrawPreview(c);
}

void setSwatch(Context* c, const float color[4]) {
  if (!c->swatch) return;
  // Clamps to 0..1 before scaling, so an out-of-range component cannot wrap in 16 bits: 1.2 gives
  // 65535, -0.1 gives 0 and 0.5 gives 32768. The fourth element, alpha, has no place in an
  // RGBColor and is ignored.
  auto component = [](float v) { return static_cast<UInt16>(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 65535)); };
  HIColorSwatchSetColor(c->swatch, RGBColor{component(color[0]), component(color[1]), component(color[2])});
}

// Fills a record that has neither a text nor a file name. It needs the swatch to exist and
// c->metric to be set, so setup calls it after both; SyncToUI then loads the controls from the
// record.
void setDefaultValues(Context* c) {
  _WatermarkData* r = c->record;
  r->text.clear();
  r->fileName.clear();
  r->filePath.clear();
  r->fontName = "ArialMT";
  r->fontSize = 72;
  const float blue[4] = {0, 0, 1, 1};
  std::memcpy(r->fontColor, blue, sizeof blue);
  std::memcpy(r->wellColor, blue, sizeof blue);
  setSwatch(c, blue);
  r->xPos = r->yPos = 0;
  r->xOffset = r->yOffset = 0;
  r->angle = 45;
  r->scale = 100;
  r->density = 25;
  setSpin(c->angleArrows, 45);
  setSpin(c->scaleArrows, 100);
  setSpin(c->densityArrows, 25);
  setSpin(c->horizontalArrows, 0);
  setSpin(c->verticalArrows, 0);
  // The locale's answer is used directly as the units value: 0 for U.S. measurement, 1 otherwise.
  r->units = c->metric;
}

void SyncToUI(Context* c) {
  _WatermarkData* r = c->record;
  // The kind is derived from the names and not read from r->kind, which handleTextPictureRadios
  // overwrites below. A text wins when both names are filled, and a record with neither opens as a
  // text.
  const SInt32 kind = (!r->text.empty() || r->fileName.empty()) ? kWatermarkKindText : kWatermarkKindPicture;
  if (kind == kWatermarkKindText)
    setFieldText(c->textField, r->text);
  else
    setFieldText(c->fileField, r->fileName);
  setSwatch(c, r->wellColor);
  // Any value other than millimetres counts as inches. This must precede
  // handleUnitsRadioUponInitialize, which takes ranges and values from c->units.
  c->units = r->units == kWatermarkUnitsMillimeters ? kWatermarkUnitsMillimeters : kWatermarkUnitsInches;
  setSpin(c->angleArrows, r->angle);
  setSpin(c->scaleArrows, r->scale);
  setSpin(c->densityArrows, r->density);
  if (c->unitsRadio) SetControl32BitValue(c->unitsRadio, c->units + 1);
  handleUnitsRadioUponInitialize(c);
  // Comes last because it reads the text or file name back from the field filled above.
  handleTextPictureRadios(c, kind);
}

// The text or picture named by the current name can be stored: one the
// library does not hold under another watermark, and a name a watermark may
// have. Otherwise an alert says why and false is returned.
bool nameAcceptable(Context* c) {
  const std::string& name = c->record->name();
  CFStringRef s = CreateStringWithUTF8Text(name);
  CFStringRef key = NULL;
  // A name that cannot be turned into a string is refused in the same way as a reserved one.
  if (!s || IsReservedWatermarkName(kWatermarkLibraryFileName, s)) {
    key = CFSTR("WatermarkNameReserved");
  } else if (name != c->originalName) {
    // Reached only when the name differs from the one the dialog opened with; otherwise a
    // watermark already in the library would collide with its own entry. If the list cannot be
    // loaded, the name counts as free.
    CFMutableArrayRef list = NULL;
    if (loadWatermarkList(kWatermarkLibraryFileName, NULL, &list) && list) {
      if (CFArrayContainsValue(list, CFRangeMake(0, CFArrayGetCount(list)), s)) key = CFSTR("WatermarkNameTaken");
      CFRelease(list);
    }
  }
  if (key) {
    CFStringRef shown = s ? CFStringCreateCopy(kCFAllocatorDefault, s) : CFSTR("");
    CFStringRef message = CopyLocalizedFormattedString(c->bundle, key, shown);
    CFOptionFlags response = 0;
    // A timeout of 0 keeps the alert up until the user answers. The response is not used, and the
    // bare key stands in when no message could be formatted.
    CFUserNotificationDisplayAlert(0, kCFUserNotificationCautionAlertLevel, NULL, NULL, NULL,
                                   message ? message : key, NULL, NULL, NULL, NULL, &response);
    if (message) CFRelease(message);
    CFRelease(shown);
  }
  if (s) CFRelease(s);
  return key == NULL;
}

// ---- Commands -------------------------------------------------------------------

void chooseFile(Context* c) {
  NavDialogCreationOptions options;
  NavGetDefaultDialogCreationOptions(&options);
  NavDialogRef dialog = NULL;
  if (NavCreateChooseFileDialog(&options, NULL, NULL, NULL, NULL, NULL, &dialog) != noErr) return;
  CFArrayRef types = CFArrayCreate(kCFAllocatorDefault, reinterpret_cast<const void**>(const_cast<CFStringRef*>(kPictureTypes)),
                                   sizeof kPictureTypes / sizeof kPictureTypes[0], &kCFTypeArrayCallBacks);
  NavDialogSetFilterTypeIdentifiers(dialog, types);
  CFRelease(types);
  if (NavDialogRun(dialog) == noErr && NavDialogGetUserAction(dialog) == kNavUserActionChoose) {
    NavReplyRecord reply;
    if (NavDialogGetReply(dialog, &reply) == noErr) {
      long count = 0;
      AECountItems(&reply.selection, &count);
      // Each item that passes replaces the one before it, so the last acceptable one is kept. An
      // item that fails leaves the record's present picture in place.
      for (long i = 1; i <= count; ++i) {
        FSRef ref{};
        AEKeyword keyword = 0;
        DescType type = 0;
        Size size = 0;
        if (AEGetNthPtr(&reply.selection, i, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) != noErr) continue;
        // strnlen stops at the end of the buffer, so a path that fills it without a terminating
        // zero is still read within bounds.
        const std::string path(ref.path, strnlen(ref.path, sizeof ref.path));
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // Path and name are rejected rather than cut, since a shortened path would lead to another
        // file or to none.
        if (path.size() > kWatermarkPathBytes || name.size() > kWatermarkStringBytes || name.empty()) {
          std::fprintf(stderr, "WatermarkEditor: the picture path %s is too long to keep; not chosen\n", path.c_str());
          continue;
        }
        c->record->fileName = name;
        c->record->filePath = path;
      }
      NavDisposeReply(&reply);
    }
  }
  NavDialogDispose(dialog);
  // Also runs after a cancelled dialog, when the record is unchanged. Loading the field from the
  // record keeps the two equal, so the next unforced render finds no difference in the name.
  setFieldText(c->fileField, c->record->fileName);
  renderWatermarkIfNecessary(c, true);
  redrawPreview(c);
}

// Sets both colours, because SyncToUI fills the swatch from wellColor. The render is forced since
// an unforced one does not compare colours.
void takeSwatchColor(Context* c) {
  RGBColor color{0, 0, 0};
  if (!c->swatch || HIColorSwatchGetColor(c->swatch, &color) != noErr) return;
  const float rgba[4] = {color.red / 65535.0f, color.green / 65535.0f, color.blue / 65535.0f, 1.0f};
  std::memcpy(c->record->wellColor, rgba, sizeof rgba);
  std::memcpy(c->record->fontColor, rgba, sizeof rgba);
  renderWatermarkIfNecessary(c, true);
  redrawPreview(c);
}

void showFontPanel(Context* c) {
  // Before the panel opens, the window is made the target of its events, so that choices arrive in
  // WatermarkEditorEventHandler. No styles are passed. A visible panel skips this and is simply
  // hidden by the toggle below.
  if (!FPIsFontPanelVisible())
    SetFontInfoForSelection(kFontSelectionQDType, 0, NULL,
                            reinterpret_cast<HIObjectRef>(GetWindowEventTarget(c->window)));
  FPShowHideFontPanel();
}

// A choice in the system Font Panel: the face's PostScript name, the size
// and, when the panel has one, the colour.
void takeFontPanelSelection(Context* c, EventRef event) {
  ATSUFontID font = 0;
  if (GetEventParameter(event, kEventParamATSUFontID, typeATSUFontID, NULL, sizeof font, NULL, &font) == noErr) {
    CFStringRef name = NULL;
    if (ATSFontGetPostScriptName(font, kATSOptionFlagsDefault, &name) == noErr && name) {
      // A name over the bound is ignored instead of cut, as a shortened PostScript name would no
      // longer identify the face.
      if (std::optional<std::string> s = UTF8Text(name); s && s->size() <= kWatermarkStringBytes) c->record->fontName = *s;
      CFRelease(name);
    }
  }
  FMFontSize size = 0;
  if (GetEventParameter(event, kEventParamFMFontSize, typeFMFontSize, NULL, sizeof size, NULL, &size) == noErr &&
      size > 0)
    c->record->fontSize = size;
  RGBColor color{0, 0, 0};
  if (GetEventParameter(event, kEventParamFontColor, typeFontColor, NULL, sizeof color, NULL, &color) == noErr) {
    const float rgba[4] = {color.red / 65535.0f, color.green / 65535.0f, color.blue / 65535.0f, 1.0f};
    std::memcpy(c->record->wellColor, rgba, sizeof rgba);
    std::memcpy(c->record->fontColor, rgba, sizeof rgba);
    // Unlike a click in the swatch, a colour from the panel has not reached the swatch yet.
    setSwatch(c, rgba);
  }
  renderWatermarkIfNecessary(c, true);
  redrawPreview(c);
}

// Hides the Font Panel, which is not part of this window and would otherwise stay open. The result
// must be set before the loop quits, because RunModalWatermarkEditorDialog reads it as soon as the
// loop returns.
void endDialog(Context* c, SInt16 result) {
  if (FPIsFontPanelVisible()) FPShowHideFontPanel();
  c->result = result;
  QuitAppModalLoopForWindow(c->window);
}

// Many cases return eventNotHandledErr after doing their work, which lets the command travel on to
// other handlers. noErr ends its journey here; OK and Cancel need that so that this code alone
// decides whether the dialog closes.
OSStatus handleCommand(Context* c, UInt32 command) {
  switch (command) {
    case kWECommandText:
      handleTextPictureRadios(c, kWatermarkKindText);
      return eventNotHandledErr;
    case kWECommandPicture:
      handleTextPictureRadios(c, kWatermarkKindPicture);
      return eventNotHandledErr;
    case kWECommandFont:
      RunModalFontPanelDialog(c);
      // Forced because an unforced render compares only the arrows and the text or file field, and
      // would miss a new font.
      renderWatermarkIfNecessary(c, true);
      redrawPreview(c);
      return noErr;
    case kWECommandShowFonts:
      showFontPanel(c);
      return noErr;
    case kWECommandSwatch:
      takeSwatchColor(c);
      return eventNotHandledErr;
    case kWECommandChooseFile:
      chooseFile(c);
      return eventNotHandledErr;
    case kWECommandCenter:
      setSpin(c->horizontalArrows, 0);
      setSpin(c->verticalArrows, 0);
      // Must not be forced: only an unforced render reads the arrows, and so carries the new zero
      // offsets into the record.
      renderWatermarkIfNecessary(c, false);
      redrawPreview(c);
      return eventNotHandledErr;
    case kWECommandUnits:
      // The radio group counts from 1 and the units from 0.
      handleUnitsRadio(c, valueOf(c->unitsRadio) - 1);
      // Rounding may move the offset slightly: 1.5 inches shown as 38 mm is read back as about
      // 1.496, which counts as a change and renders again.
      renderWatermarkIfNecessary(c, false);
      redrawPreview(c);
      return eventNotHandledErr;
    case kWECommandHelp:
      DisplayHelp(c->bundle, kWatermarkEditorHelpPage, NULL);
      return eventNotHandledErr;
    case kHICommandOK:
      // The fields are validated before the render below, which takes the arrows' values into the
      // record.
      for (ControlRef field : {c->angleField, c->scaleField, c->densityField, c->horizontalField, c->verticalField})
        if (field) SpinControlValidate(field);
      // The glyphs and origin come from a rendering of what is shown.
      renderWatermarkIfNecessary(c, !c->previewRendered);
      c->previewRendered = true;
      // The name is checked after the render, which may just have taken a new text from the field.
      // On refusal the modal loop keeps running and the user can correct the name.
      if (nameAcceptable(c)) endDialog(c, 1);
      return noErr;
    case kHICommandCancel:
      endDialog(c, 2);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// Serves both the window and the preview control, with the context as user data. Edits mostly
// travel through drawing: a redraw of the preview sends the draw event, whose unforced render
// takes the controls' values into the record before the page is shown.
OSStatus WatermarkEditorEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<Context*>(userData);
  const UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
  if (cls == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof command, NULL, &command) != noErr)
      return eventNotHandledErr;
    return handleCommand(c, command.commandID);
  }
  if (cls == kEventClassInputLimit) {  // the text field after an edit
    redrawPreview(c);
    return eventNotHandledErr;
  }
  if (cls == kEventClassFont && kind == kEventFontSelection) {
    takeFontPanelSelection(c, event);
    return noErr;
  }
  if (cls == kEventClassFont && kind == kEventFontPanelClosed) return noErr;  // the dialog stays app-modal
  if (cls == kEventClassControl && kind == kEventControlDraw) {
    // While the controls are being loaded from the record they do not
    // show it yet: nothing is read from them or drawn.
    if (!c->ready) return eventNotHandledErr;
    // The controls were just loaded from the record, so an unforced first render could find
    // nothing changed and leave the preview buffer without a page.
    if (!c->previewRendered) {
      renderWatermarkIfNecessary(c, true);
      c->previewRendered = true;
    } else {
      renderWatermarkIfNecessary(c, false);
    }
    if (!DrawWatermarkPreviewInView(&c->previewBuffer, event, c->preview)) return eventNotHandledErr;
    return noErr;
  }
  return eventNotHandledErr;
}

// The button keeps its left edge and grows to its best width when that is
// wider.
void widenToBestWidth(ControlRef button) {
  if (!button) return;
  Rect now{}, best{};
  GetControlBounds(button, &now);
  SInt16 baseline = 0;
  if (GetBestControlRect(button, &best, &baseline) != noErr) return;
  if (best.right - best.left > now.right - now.left) {
    now.right = static_cast<SInt16>(now.left + (best.right - best.left));
    SetControlBounds(button, &now);
  }
}

void LocalizeDialog(Context* c) {
  SetLocalizedWindowTitle(c->bundle, CFSTR("Watermark Editor"), c->window);
  for (const LocalizedSlot& t : kTexts) {
    ControlRef control = c->*t.slot;
    if (!control) continue;
    if (t.kind == TextKind::StaticText)
      SetLocalizedStaticText(c->bundle, t.key, control);
    else
      SetLocalizedControlTitle(c->bundle, t.key, control);
  }
  // Subcontrols are numbered from 1, and the limit of 2 matches the entries of kUnitTitles.
  UInt16 radios = 0;
  if (c->unitsRadio && CountSubControls(c->unitsRadio, &radios) == noErr)
    for (UInt16 i = 1; i <= radios && i <= 2; ++i) {
      ControlRef radio = NULL;
      if (GetIndexedSubControl(c->unitsRadio, i, &radio) == noErr)
        SetLocalizedControlTitle(c->bundle, kUnitTitles[i - 1], radio);
    }
}

SInt32 localeIsMetric() {
  CFLocaleRef locale = CFLocaleCopyCurrent();
  if (!locale) return 0;
  // The value belongs to the locale, so it is not released itself and is used only before the
  // locale is. Every system but "U.S." counts as metric, including a missing value; only a missing
  // locale gives 0.
  CFTypeRef system = CFLocaleGetValue(locale, kCFLocaleMeasurementSystem);
  const bool us = system && CFGetTypeID(system) == CFStringGetTypeID() &&
                  CFStringCompare(static_cast<CFStringRef>(system), CFSTR("U.S."), 0) == kCFCompareEqualTo;
  CFRelease(locale);
  return us ? 0 : 1;
}

// The order matters: the control slots are filled first because all later steps use them, the
// swatch and c->metric exist before defaults are set, and c->ready comes last so that drawing
// cannot read half-loaded controls. On an error ready stays false and the caller still finalizes.
OSStatus InitializeWatermarkEditorDialog(Context* c) {
  for (const ControlSlot& s : kControls) {
    const ControlID id = {kWatermarkEditorSignature, s.id};
    ControlRef control = NULL;
    GetControlByID(c->window, &id, &control);
    c->*s.slot = control;
  }
  LocalizeDialog(c);
  SetOKCancelBestRects(c->okButton, c->cancelButton);
  for (ControlRef button : {c->fontButton, c->chooseButton, c->centerButton}) widenToBestWidth(button);
  c->metric = localeIsMetric();

  c->handler = NewEventHandlerUPP(WatermarkEditorEventHandler);
  static const EventTypeSpec kWindowEvents[] = {
      {kEventClassCommand, kEventCommandProcess},   {kEventClassInputLimit, kEventInputLongEnough},
      {kEventClassInputLimit, kEventInputTooShort}, {kEventClassInputLimit, kEventInputEmpty},
      {kEventClassFont, kEventFontPanelClosed},     {kEventClassFont, kEventFontSelection}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  InstallWindowEventHandler(c->window, c->handler, GetEventTypeCount(kWindowEvents), kWindowEvents, c, NULL);
  if (c->preview)
    InstallControlEventHandler(c->preview, c->handler, GetEventTypeCount(kDrawEvents), kDrawEvents, c, NULL);

  // Kept in the context, like the handler, because it must stay valid as long as a slider can call
  // it.
  c->sliderAction = NewControlActionUPP(SpinSliderActionProc);
  for (auto slot : kSpinArrows) {
    ControlRef arrows = c->*slot;
    if (!arrows) continue;
    CreateSpinControl(arrows);
    // Hands the preview to the spin control as the one to redraw. Drawing it runs the unforced
    // render, which picks up the new value.
    ControlRef redraw = c->preview;
    SetControlProperty(arrows, kSpinPropertyCreator, kSpinRedrawControlTag, sizeof redraw, &redraw);
  }
  for (ControlRef slider : {c->angleSlider, c->scaleSlider, c->densitySlider})
    if (slider) SetControlAction(slider, c->sliderAction);
  // This limit counts characters while fieldText's bound counts bytes: 100 characters of three
  // bytes each take 300 bytes in UTF-8.
  if (c->textField) LimitInputLengthAndCharacters(c->textField, 0, kWatermarkTextMaxLength, NULL);

  const CGRect frame = CGRectMake(kWatermarkSwatchX, kWatermarkSwatchY, kWatermarkSwatchWidth, kWatermarkSwatchHeight);
  if (HIColorSwatchCreate(c->window, &frame, RGBColor{0, 0, 0}, &c->swatch) == noErr && c->swatch) {
    SetControlCommandID(c->swatch, kWECommandSwatch);
    ShowControl(c->swatch);
  }
  if (c->record->text.empty() && c->record->fileName.empty()) setDefaultValues(c);
  const OSErr err = CreateWatermarkPreview(&c->previewBuffer);
  if (err != noErr) return err;
  SyncToUI(c);
  c->ready = true;
  return noErr;
}

void FinalizeWatermarkEditorDialog(Context* c) {
  for (auto slot : kSpinArrows)
    if (ControlRef arrows = c->*slot) DisposeSpinControl(arrows);
  DisposeWatermarkPreview(&c->previewBuffer);
  // The caller disposes of the window first, so no event can still call through these. The tests
  // cover a setup that stopped early.
  if (c->handler) DisposeEventHandlerUPP(c->handler);
  if (c->sliderAction) DisposeControlActionUPP(c->sliderAction);
  c->handler = NULL;
  c->sliderAction = NULL;
}

}  // namespace

// With force the record is taken as right and the controls are not read, so a caller that changed
// a control must not force, while one that changed the record directly must. Until c->ready is
// set, both do nothing.
void renderWatermarkIfNecessary(_WatermarkEditorContext* c, Boolean force) {
  if (!c || !c->record || !c->ready) return;
  _WatermarkData* r = c->record;
  bool changed = false;
  // Copies a control's value into the record and notes whether it differed, so that one render
  // covers several changes.
  auto take = [&](auto& field, auto value) {
    if (field != value) {
      field = value;
      changed = true;
    }
  };
  if (!force) {
    if (c->angleArrows) take(r->angle, valueOf(c->angleArrows));
    if (c->scaleArrows) take(r->scale, valueOf(c->scaleArrows));
    if (c->densityArrows) take(r->density, valueOf(c->densityArrows));
    // Offsets take the arrows' precision: a stored 1.23 inches loads as 12 tenths, reads back as
    // 1.2 and replaces the stored value.
    if (c->horizontalArrows) take(r->xOffset, offsetOf(c, c->horizontalArrows));
    if (c->verticalArrows) take(r->yOffset, offsetOf(c, c->verticalArrows));
    if (r->kind == kWatermarkKindText) {
      if (c->textField) take(r->text, fieldText(c->textField));
    } else if (c->fileField && fieldText(c->fileField) != r->fileName) {
      // The name is not taken from the field here; chooseFile sets it together with the path.
      changed = true;
    }
  }
  if (changed || force) renderWatermark(&c->previewBuffer, r);
}

// The context and the working copy live on this stack frame and the event handler points at them,
// so the window is disposed of before returning on every path that created it. On an early error
// *result is not written.
OSStatus RunModalWatermarkEditorDialog(CFBundleRef bundle, _WatermarkData* record, WindowRef parent, CFStringRef title,
                                       SInt16* result) {
  if (!result || !record) return paramErr;
  IBNibRef nib = NULL;
  OSStatus status = CreateNibReferenceWithCFBundle(bundle, kWatermarkEditorNib, &nib);
  if (status != noErr) return status;
  _WatermarkEditorContext c;
  c.bundle = bundle;
  status = CreateWindowFromNib(nib, kWatermarkEditorWindow, &c.window);
  if (status != noErr) {
    DisposeNibReference(nib);
    return status;
  }
  _WatermarkData working = *record;
  working.glyphs.clear();  // laid out again by the preview
  c.record = &working;
  // The name it is stored under: its text, else its picture's file name.
  c.originalName = !record->text.empty() ? record->text : record->fileName;
  status = InitializeWatermarkEditorDialog(&c);
  // After setup, because LocalizeDialog has already given the window its default title, which this
  // replaces.
  if (title) ApplyWindowTitle(c.window, title);
  if (status == noErr) {
    if (parent) RepositionWindow(c.window, parent, kWindowCenterOnParentWindow);
    ShowWindow(c.window);
    status = RunAppModalLoopForWindow(c.window);
    *result = c.result;
    if (c.result == 1) {
      *record = working;
      // Stored with the glyphs its preview laid out, then its font program
      // is made to cover them.
      if (saveWatermarkData(kWatermarkLibraryFileName, record) && record->kind == kWatermarkKindText) {
        if (CFStringRef name = CreateStringWithUTF8Text(record->text)) {
          convertFont(kWatermarkLibraryFileName, name, NULL);
          CFRelease(name);
        }
      }
    }
  }
  // Reached after OK, Cancel and a failed setup alike; in the last case the window was never
  // shown.
  DisposeWindow(c.window);
  FinalizeWatermarkEditorDialog(&c);
  DisposeNibReference(nib);
  return status;
}
