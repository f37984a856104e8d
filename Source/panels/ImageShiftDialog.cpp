// The image-shift setup dialogs.
#include "panels/ImageShiftDialog.h"

#include "panels/ImageShiftPaperSize.h"
#include "services/Help.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/SpinControl.h"
#include "services/ViewLayout.h"
#include "stock/JobPageMaps.h"

namespace {

enum { kImageShiftDefaultsCommand = 'rvrt', kImageShiftHelpCommand = 'Vhlp' };
#define kImageShiftHelpPage CFSTR("image_options/db_image_shift_d.htm")
#define kImageShiftPicture CFSTR("ImageOptions_ImageShift.gif")
#define kImageShiftXPicture CFSTR("ImageOptions_ImageShift_Value_X.gif")
#define kImageShiftYPicture CFSTR("ImageOptions_ImageShift_Value_Y.gif")

// One offset: its field, arrows and picture in the context, its axis and
// the record's field.
struct Offset {
  ControlRef _ImageShiftContext::*field;
  ControlRef _ImageShiftContext::*arrows;
  bool isX;
  SInt32 _IS_Options::*value;
};
// The order X1, Y1, X2, Y2 is relied on: ApplyImageShiftOption takes 0 and 1 as side 1 and 2 and 3
// as side 2, and UpdateUIDependencies pairs its enabled array with these rows by index.
const Offset kOffsets[] = {
    {&_ImageShiftContext::x1Field, &_ImageShiftContext::x1Arrows, true, &_IS_Options::X1},
    {&_ImageShiftContext::y1Field, &_ImageShiftContext::y1Arrows, false, &_IS_Options::Y1},
    {&_ImageShiftContext::x2Field, &_ImageShiftContext::x2Arrows, true, &_IS_Options::X2},
    {&_ImageShiftContext::y2Field, &_ImageShiftContext::y2Arrows, false, &_IS_Options::Y2},
};

struct ControlSlot {
  SInt32 id;
  // A pointer to member instead of a control, so runDialog can fill the context from the table for
  // whichever window was opened.
  ControlRef _ImageShiftContext::*slot;
};
// The dialog's controls, found by ID.
const ControlSlot kControls[] = {
    {kISOptionsLabelID, &_ImageShiftContext::optionsLabel},
    {kISOptionPopupID, &_ImageShiftContext::optionPopup},
    {kISPaperSizeLabelID, &_ImageShiftContext::paperSizeLabel},
    {kISPaperSizeTextID, &_ImageShiftContext::paperSizeText},
    {kISPlexLabelID, &_ImageShiftContext::plexLabel},
    {kISPlexTextID, &_ImageShiftContext::plexText},
    {kISJobSettingsLabelID, &_ImageShiftContext::jobSettingsLabel},
    {kISSide1LabelID, &_ImageShiftContext::side1Label},
    {kISSide2LabelID, &_ImageShiftContext::side2Label},
    {kISX1FieldID, &_ImageShiftContext::x1Field},
    {kISX1ArrowsID, &_ImageShiftContext::x1Arrows},
    {kISX1IconID, &_ImageShiftContext::x1Icon},
    {kISY1FieldID, &_ImageShiftContext::y1Field},
    {kISY1ArrowsID, &_ImageShiftContext::y1Arrows},
    {kISY1IconID, &_ImageShiftContext::y1Icon},
    {kISX2FieldID, &_ImageShiftContext::x2Field},
    {kISX2ArrowsID, &_ImageShiftContext::x2Arrows},
    {kISX2IconID, &_ImageShiftContext::x2Icon},
    {kISY2FieldID, &_ImageShiftContext::y2Field},
    {kISY2ArrowsID, &_ImageShiftContext::y2Arrows},
    {kISY2IconID, &_ImageShiftContext::y2Icon},
    {kISUnitsLabelID, &_ImageShiftContext::unitsLabel},
    {kISInchRadioID, &_ImageShiftContext::inchRadio},
    {kISMillimetreRadioID, &_ImageShiftContext::millimetreRadio},
    {kISOKButtonID, &_ImageShiftContext::okButton},
    {kISCancelButtonID, &_ImageShiftContext::cancelButton},
    {kISDefaultsButtonID, &_ImageShiftContext::defaultsButton},
    {kISDialogIconID, &_ImageShiftContext::dialogIcon},
};

// Texts and fitting flags of the static texts.
struct LabelText {
  ControlRef _ImageShiftContext::*slot;
  CFStringRef key;
  UInt32 flags;  // 0: not fitted
};
const LabelText kLabels[] = {
    {&_ImageShiftContext::optionsLabel, CFSTR("Image Shift Options Label"), 3},
    {&_ImageShiftContext::side1Label, CFSTR("Side 1:"), 11},
    {&_ImageShiftContext::side2Label, CFSTR("Side 2:"), 11},
    {&_ImageShiftContext::jobSettingsLabel, CFSTR("Job Settings Label"), 7},
    {&_ImageShiftContext::paperSizeLabel, CFSTR("Paper Size Label"), 0},
    {&_ImageShiftContext::plexLabel, CFSTR("Two Sided Printing:"), 0},
    {&_ImageShiftContext::unitsLabel, CFSTR("Units Label"), 7},
};

void enableControl(ControlRef control, bool enabled) {
  if (!control) return;
  if (enabled)
    EnableControl(control);
  else
    DisableControl(control);
}

// The arrows control holds the offset as a whole number in the current unit; the text field is not
// parsed here. A window without these arrows reads as 0.
SInt32 offsetValue(const _ImageShiftContext* context, const Offset& offset) {
  ControlRef arrows = context->*offset.arrows;
  return arrows ? GetControl32BitValue(arrows) : 0;
}

void setOffset(_ImageShiftContext* context, const Offset& offset, SInt32 value) {
  if (ControlRef arrows = context->*offset.arrows) SetSpinControlValue(arrows, value, 0);
}

void setText(ControlRef control, CFStringRef text) {
  if (control && text) ApplyStaticText(control, text);
}

// The text is a copy owned here, and setText does not take it over, so it is released after use.
void setLocalizedKeyText(CFBundleRef bundle, ControlRef control, CFStringRef key) {
  if (!control) return;
  CFStringRef text = CopySettingMapText(bundle, key);
  setText(control, text);
  CFRelease(text);
}

// The offsets editable for the option (UpdateUIDependencies): first the
// limits for the units, then the states.
void UpdateUIDependencies(_ImageShiftContext* context, Boolean inches) {
  // The limits depend on the unit alone, so they are set before the early returns below and also
  // reach the reduced dialog.
  for (const Offset& offset : kOffsets)
    if (ControlRef arrows = context->*offset.arrows) SetISSpinControlRange(arrows, offset.isX, inches);
  if (!context->optionPopup) return;  // the reduced dialog: always editable
  const ImageShiftFieldStates states = ImageShiftFieldStatesFor(context->options->option, context->options->duplex);
  // For an option that ImageShiftFieldStatesFor does not know, the controls keep the state they
  // had.
  if (!states.changed) return;
  // Side 1 has one state for both axes, side 2 one for each. With kImageShiftMirrorX this gives
  // true, true, false, true: X2 is computed from X1 and locked, while Y2 stays free.
  const bool enabled[] = {states.side1, states.side1, states.x2, states.y2};
  for (size_t i = 0; i < 4; ++i) {
    enableControl(context->*kOffsets[i].field, enabled[i]);
    enableControl(context->*kOffsets[i].arrows, enabled[i]);
  }
}

// Side 2 from side 1 (ApplyImageShiftOption).
void ApplyImageShiftOption(_ImageShiftContext* context) {
  if (!context->optionPopup) return;
  // Starting from the shown side 2 values means that an axis the option does not drive comes back
  // unchanged and is not written. With kImageShiftTandemX only X2 can differ afterwards.
  SInt32 x2 = offsetValue(context, kOffsets[2]), y2 = offsetValue(context, kOffsets[3]);
  const SInt32 oldX2 = x2, oldY2 = y2;
  ImageShiftApplyOption(context->options->option, offsetValue(context, kOffsets[0]),
                        offsetValue(context, kOffsets[1]), &x2, &y2);
  if (x2 != oldX2) setOffset(context, kOffsets[2], x2);
  if (y2 != oldY2) setOffset(context, kOffsets[3], y2);
}

// Fills the dialog from the record (InitializeUI).
void InitializeUI(_ImageShiftContext* context, JobContext jobContext) {
  CFBundleRef bundle = context->bundle;
  _IS_Options* options = context->options;
  SetLocalizedWindowTitle(bundle, CFSTR("ImageShift"), context->window);
  for (const LabelText& label : kLabels) {
    ControlRef control = context->*label.slot;
    SetLocalizedStaticText(bundle, label.key, control);
    if (control && label.flags) SetControlBestRect(control, label.flags, NULL, NULL);
  }
  SetLocalizedControlTitle(bundle, CFSTR("OK Command"), context->okButton);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel Command"), context->cancelButton);
  SetLocalizedControlTitle(bundle, CFSTR("Defaults"), context->defaultsButton);
  if (context->cancelButton) SetControlBestRect(context->cancelButton, 14, NULL, NULL);
  if (context->defaultsButton) SetControlBestRect(context->defaultsButton, 13, NULL, NULL);
  SetLocalizedControlTitle(bundle, CFSTR("Inch Units"), context->inchRadio);
  SetLocalizedControlTitle(bundle, CFSTR("Millimeter Units"), context->millimetreRadio);

  if (context->paperSizeText) {
    CFStringRef text = CopyImageShiftPaperSizeText(bundle, options->paperSize);
    setText(context->paperSizeText, text);
    CFRelease(text);
  }
  if (context->plexText) {
    // A duplex value with no key in PlexMap, such as an unset one, is shown as the printer
    // default.
    CFStringRef key = LocalizedKeyForTicketValue(PlexMap, options->duplex);
    setLocalizedKeyText(bundle, context->plexText, key ? key : CFSTR("PrinterDefault"));
  }

  // An invalid record holds no meaningful option, so the popup must not start from it.
  if (!options->valid) options->option = kSettingMapUnsetValue;
  if (context->optionPopup) {
    // An unknown duplex setting is treated as one-sided, which limits the popup to the printer
    // default and Independent.
    const bool simplex = options->duplex == 1 || options->duplex == kSettingMapUnsetValue;
    PopulatePopupButtonFromMap(bundle, context->optionPopup,
                               simplex ? ImageShiftOptions1SidedMap : ImageShiftOptions2SidedMap, jobContext, 0);
    // A two-sided option such as kImageShiftMirrorX is not in the one-sided list, so a record that
    // moved from a duplex to a simplex job falls back to the first item.
    if (!SetPopupButtonToTicketValue(context->optionPopup, options->option))
      SetControl32BitValue(context->optionPopup, 1);
    // The record takes over what the popup really shows after a possible fallback. Otherwise
    // UpdateUIDependencies below would enable fields for an option the user cannot see.
    options->option = GetPopupButtonTicketValue(context->optionPopup);
  }
  if (context->inchRadio) SetControl32BitValue(context->inchRadio, options->inches ? 1 : 0);
  if (context->millimetreRadio) SetControl32BitValue(context->millimetreRadio, options->inches ? 0 : 1);
  for (const Offset& offset : kOffsets) {
    ControlRef arrows = context->*offset.arrows;
    if (!arrows) continue;
    // Decimals and range go first, so that the value is shown with the right number of places and
    // is measured against the limits of its own unit. An offset of 4000 tenths of a millimetre
    // would not fit the inch limit of 1700.
    SetISSpinControlDisplayDecimals(arrows, options->inches);
    SetISSpinControlRange(arrows, offset.isX, options->inches);
    SetSpinControlValue(arrows, options->*offset.value, 0);
  }
  UpdateUIDependencies(context, options->inches);
}

// Converts the four shown offsets into the other unit.
void switchUnits(_ImageShiftContext* context, bool toInches) {
  SInt32 values[4];
  // The four values are saved before the limits change, since a smaller maximum can cut the
  // current value. From millimetres to inches, 4000 would meet the limit of 1700 before it could
  // be converted to 1575.
  for (size_t i = 0; i < 4; ++i) values[i] = offsetValue(context, kOffsets[i]);
  ControlRef other = toInches ? context->millimetreRadio : context->inchRadio;
  // The radio that was hit is already on; turning the other off here is what later tells handleHit
  // which unit is current.
  if (other) SetControl32BitValue(other, 0);
  for (const Offset& offset : kOffsets)
    if (ControlRef arrows = context->*offset.arrows) SetISSpinControlDisplayDecimals(arrows, toInches);
  UpdateUIDependencies(context, toInches);
  // Written last, when the new decimals and limits are in place: 100 hundredths of an inch become
  // 254 tenths of a millimetre, and 1433, the largest Y in inches, becomes 3640, the largest in
  // the other unit.
  for (size_t i = 0; i < 4; ++i)
    setOffset(context, kOffsets[i],
              toInches ? ImageShiftMillimetresToInches(values[i]) : ImageShiftInchesToMillimetres(values[i]));
}

bool radioOn(ControlRef radio) { return radio && GetControl32BitValue(radio) != 0; }

// Reacts to a hit but reports it as not handled, so the event goes on to the handlers that follow.
OSStatus handleHit(_ImageShiftContext* context, ControlRef control) {
  ControlID id{};
  if (!control || GetControlID(control, &id) != noErr || id.signature != kImageShiftSignature)
    return eventNotHandledErr;
  switch (id.id) {
    case kISOptionPopupID:
      // The two-sided table also decodes the one-sided popup, because both begin with
      // PrinterDefault and Independent. The option is stored first, since the two calls below read
      // it from the record.
      context->options->option = UIToTicket(ImageShiftOptions2SidedMap, GetControl32BitValue(control));
      UpdateUIDependencies(context, radioOn(context->inchRadio));
      ApplyImageShiftOption(context);
      break;
    case kISX1FieldID:
    case kISX1ArrowsID:
    case kISY1FieldID:
    case kISY1ArrowsID:
    case kISX2FieldID:
    case kISX2ArrowsID:
    case kISY2FieldID:
    case kISY2ArrowsID:
      ApplyImageShiftOption(context);
      break;
    case kISInchRadioID:
      // The other radio still being on shows that the unit really changes. A second click on the
      // current unit is ignored; without the test an offset of 100 would be converted again to a
      // wrong number.
      if (radioOn(context->millimetreRadio)) switchUnits(context, true);
      break;
    case kISMillimetreRadioID:
      if (radioOn(context->inchRadio)) switchUnits(context, false);
      break;
    default:
      break;
  }
  return eventNotHandledErr;
}

OSStatus handleCommand(_ImageShiftContext* context, UInt32 command) {
  switch (command) {
    case kHICommandCancel:
      context->result = 2;
      QuitAppModalLoopForWindow(context->window);
      return noErr;
    case kHICommandOK:
      // Brings side 2 in line with side 1 a last time before the loop ends, because runDialog
      // reads the offsets from the controls afterwards.
      ApplyImageShiftOption(context);
      context->result = 1;
      QuitAppModalLoopForWindow(context->window);
      return noErr;
    case kImageShiftDefaultsCommand:
      // context->options is runDialog's working copy here, so Cancel still discards the defaults.
      DefaultImageShift(context, context->options);
      return noErr;
    case kImageShiftHelpCommand:
      DisplayHelp(context->bundle, kImageShiftHelpPage, NULL);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// Copies the controls into the record after OK.
void copyControlsToRecord(const _ImageShiftContext* context, _IS_Options* options) {
  if (context->optionPopup) options->option = GetPopupButtonTicketValue(context->optionPopup);
  if (context->inchRadio) options->inches = GetControl32BitValue(context->inchRadio) != 0;
  for (const Offset& offset : kOffsets)
    if (ControlRef arrows = context->*offset.arrows) options->*offset.value = GetControl32BitValue(arrows);
}

// Runs one of the dialog's windows on a working copy of *options.
OSStatus runDialog(CFStringRef windowName, JobContext jobContext, _ImageShiftContext* context, _IS_Options* options,
                   short* result) {
  IBNibRef nib = NULL;
  OSStatus status = CreateNibReferenceWithCFBundle(context->bundle, kImageShiftNib, &nib);
  if (status != noErr) return status;
  WindowRef window = NULL;
  status = CreateWindowFromNib(nib, windowName, &window);
  if (status != noErr) {
    DisposeNibReference(nib);
    return status;
  }

  // The dialog's own view of the context: its controls, its result and the
  // working record.
  _ImageShiftContext saved = *context;
  _IS_Options working = *options;
  context->window = window;
  // Cancel is the starting outcome, so a modal loop that ends without the OK command leaves the
  // caller's record alone.
  context->result = 2;
  context->jobContext = jobContext;
  context->options = &working;
  for (const ControlSlot& c : kControls) {
    const ControlID id = {kImageShiftSignature, c.id};
    // A control that the window lacks stays NULL. This is how the shared code recognises the
    // reduced dialog, by its missing optionPopup.
    ControlRef control = NULL;
    GetControlByID(window, &id, &control);
    context->*c.slot = control;
  }
  // The spin controls are created before InitializeUI, which gives them their decimals, limits and
  // values.
  for (const Offset& offset : kOffsets)
    if (ControlRef arrows = context->*offset.arrows) CreateSpinControl(arrows);

  EventHandlerUPP handler = NewEventHandlerUPP(ImageShiftEventHandler);
  EventHandlerUPP drawHandler = NewEventHandlerUPP(IconDrawEventHandler);
  static const EventTypeSpec kWindowEvents[] = {{kEventClassControl, kEventControlHit},
                                                {kEventClassCommand, kEventCommandProcess}};
  static const EventTypeSpec kFocusEvents[] = {{kEventClassControl, kEventControlSetFocusPart}};
  static const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
  InstallWindowEventHandler(window, handler, GetEventTypeCount(kWindowEvents), kWindowEvents, context, NULL);
  // Hits and commands are received at the window, but focus changes are taken from each text field
  // itself, so the same handler is installed there too.
  for (const Offset& offset : kOffsets)
    if (ControlRef field = context->*offset.field)
      InstallControlEventHandler(field, handler, GetEventTypeCount(kFocusEvents), kFocusEvents, context, NULL);
  for (ControlRef picture : {context->x1Icon, context->y1Icon, context->x2Icon, context->y2Icon, context->dialogIcon})
    if (picture)
      InstallControlEventHandler(picture, drawHandler, GetEventTypeCount(kDrawEvents), kDrawEvents, context, NULL);

  InitializeUI(context, jobContext);
  ShowWindow(window);
  status = RunAppModalLoopForWindow(window);

  const SInt16 outcome = context->result;
  if (outcome == 1) {
    // Gathered into the working copy first and then assigned as a whole, which also carries over
    // fields that have no control.
    copyControlsToRecord(context, &working);
    *options = working;
  }
  if (result) *result = outcome;
  // The window goes before the UPPs, because its controls and handlers can still be called until
  // it is disposed.
  DisposeWindow(window);
  DisposeNibReference(nib);
  DisposeEventHandlerUPP(handler);
  DisposeEventHandlerUPP(drawHandler);
  *context = saved;
  // Restoring the saved context also brought back the old result, so the outcome is set again
  // afterwards.
  context->result = outcome;
  return status;
}

}  // namespace

// The states are given in the order side 1, X2, Y2, changed. A side 2 axis is locked when
// ImageShiftApplyOption computes it from side 1, so the two switches must be kept in step.
ImageShiftFieldStates ImageShiftFieldStatesFor(SInt32 option, SInt32 duplex) {
  switch (option) {
    case kSettingMapUnsetValue:
      // Under the printer default there is no shift to enter, so the fields are disabled. The last
      // value is still true, because the controls have to be updated to show that.
      return {false, false, false, true};
    case kImageShiftIndependent:
      // Duplex value 1 is simplex: there is no second side, so only side 1 can be edited. An unset
      // value counts as having one.
      return {true, duplex != 1, duplex != 1, true};
    // No row of the option maps carries 2, but a record holding it gets the same treatment as
    // kImageShiftMirrorBoth, here and in ImageShiftApplyOption.
    case 2:
    case kImageShiftMirrorBoth:
    case kImageShiftMirrorXTandemY:
    case kImageShiftMirrorYTandemX:
    case kImageShiftTandemBoth:
      return {true, false, false, true};
    case kImageShiftMirrorX:
    case kImageShiftTandemX:
      return {true, false, true, true};
    case kImageShiftMirrorY:
    case kImageShiftTandemY:
      return {true, true, false, true};
    default:
      return {false, false, false, false};
  }
}

// Writes just the axes the option ties to side 1; the others keep what the caller passed in. With
// X1 = 50 and Y1 = -30, kImageShiftMirrorXTandemY gives X2 = -50 and Y2 = -30, while
// kImageShiftMirrorX gives X2 = -50 and leaves Y2. Independent and unset change neither.
void ImageShiftApplyOption(SInt32 option, SInt32 x1, SInt32 y1, SInt32* x2, SInt32* y2) {
  // Negation of the most negative value is held at the largest one.
  auto negate = [](SInt32 v) { return v == INT32_MIN ? INT32_MAX : -v; };
  switch (option) {
    case 2:
    case kImageShiftMirrorBoth:
      *x2 = negate(x1);
      *y2 = negate(y1);
      break;
    case kImageShiftMirrorX:
      *x2 = negate(x1);
      break;
    case kImageShiftMirrorY:
      *y2 = negate(y1);
      break;
    case kImageShiftMirrorXTandemY:
      *x2 = negate(x1);
      *y2 = y1;
      break;
    case kImageShiftMirrorYTandemX:
      *x2 = x1;
      *y2 = negate(y1);
      break;
    case kImageShiftTandemX:
      *x2 = x1;
      break;
    case kImageShiftTandemY:
      *y2 = y1;
      break;
    case kImageShiftTandemBoth:
      *x2 = x1;
      *y2 = y1;
      break;
    default:
      break;
  }
}

void SetISSpinControlRange(ControlRef arrows, Boolean isX, Boolean inches) {
  if (!arrows) return;
  const SInt32 limit = isX ? (inches ? kImageShiftMaxXInches : kImageShiftMaxXMillimetres)
                           : (inches ? kImageShiftMaxYInches : kImageShiftMaxYMillimetres);
  // The limits are symmetric, so a mirrored offset fits whenever its source does: X in inches runs
  // from -1700 to 1700.
  SetControl32BitMinimum(arrows, -limit);
  SetControl32BitMaximum(arrows, limit);
  // One step is the smallest unit the record can hold, 0.01 in or 0.1 mm.
  SInt32 step = 1;
  SetControlData(arrows, kControlEntireControl, kControlLittleArrowsIncrementValueTag, sizeof step, &step);
  Draw1Control(arrows);
}

void SetISSpinControlDisplayDecimals(ControlRef arrows, Boolean inches) {
  if (!arrows) return;
  // Stored as a property on the control itself. It changes how the number is shown, not its value,
  // so a unit change must also convert the value.
  SInt32 decimals = inches ? 2 : 1;
  SetControlProperty(arrows, kSpinPropertyCreator, kSpinDecimalsTag, sizeof decimals, &decimals);
}

void DefaultImageShift(_ImageShiftContext* context, _IS_Options* options) {
  if (!options) return;
  options->valid = true;
  options->paperSize = kSettingMapUnsetValue;
  options->option = kSettingMapUnsetValue;
  options->inches = true;
  options->X1 = options->X2 = options->Y1 = options->Y2 = 0;
  // The record is reset in any case, but the controls are refilled only while a dialog is open on
  // this very record; for another record they would show the wrong settings.
  if (!context || !context->window || context->options != options) return;
  InitializeUI(context, context->jobContext);
  UpdateUIDependencies(context, options->inches);
  for (ControlRef control : {context->inchRadio, context->summary, context->label, context->optionPopup})
    if (control) Draw1Control(control);
}

OSStatus RunModalImageShiftDialog(SInt16, JobContext jobContext, _ImageShiftContext* context, _IS_Options* options,
                                  long paperSize, long plex, short* result) {
  if (!context || !options) return paramErr;
  // Both values go into the caller's record before runDialog copies it, so they remain there after
  // Cancel.
  options->paperSize = static_cast<SInt32>(paperSize);
  options->duplex = static_cast<SInt32>(plex);
  // When the panel knows no duplex setting, the ticket's own entry decides. A missing ticket, a
  // failed read or the value 4 gives 1, simplex; other values are taken as they are.
  if (options->duplex == kSettingMapUnsetValue) {
    SInt32 duplexing = 1;
    if (!context->ticket ||
        PMTicketGetSInt32(context->ticket, kPMTopLevel, kPMTopLevel, kPMDuplexingKey, &duplexing) != noErr ||
        duplexing == 4)
      duplexing = 1;
    options->duplex = duplexing;
  }
  return runDialog(kImageShiftWindow, jobContext, context, options, result);
}

OSStatus RunModalMiniImageShiftDialog(JobContext jobContext, _ImageShiftContext* context, _IS_Options* options,
                                      long paperSize, short* result) {
  if (!context || !options) return paramErr;
  options->paperSize = static_cast<SInt32>(paperSize);
  // The reduced dialog is for a single side, so duplex is fixed at simplex whatever the record
  // held.
  options->duplex = 1;
  return runDialog(kImageShiftMiniWindow, jobContext, context, options, result);
}

OSStatus ImageShiftEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<_ImageShiftContext*>(userData);
  if (!context) return eventNotHandledErr;
  const UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
  if (cls == kEventClassControl && kind == kEventControlHit) {
    ControlRef control = NULL;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
    return handleHit(context, control);
  }
  if (cls == kEventClassControl && kind == kEventControlSetFocusPart) {
    ControlPartCode part = kControlFocusNoPart;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, NULL, sizeof part, NULL, &part);
    // A field that gains the focus refreshes side 2 from side 1; one that loses it reports
    // kControlFocusNoPart and is passed over. The event is left unhandled so that the control can
    // still take the focus.
    if (part != kControlFocusNoPart) ApplyImageShiftOption(context);
    return eventNotHandledErr;
  }
  if (cls == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof command, NULL, &command) !=
        noErr)
      return eventNotHandledErr;
    return handleCommand(context, command.commandID);
  }
  return eventNotHandledErr;
}

// One handler serves the five pictures. The control's ID picks the image, and both sides share the
// X and the Y picture.
OSStatus IconDrawEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<_ImageShiftContext*>(userData);
  ControlRef control = NULL;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
  if (!context || !control) return eventNotHandledErr;
  ControlID id{};
  GetControlID(control, &id);
  switch (id.id) {
    case kISX1IconID:
    case kISX2IconID:
      DrawImage(kImageShiftXPicture, control, false);
      break;
    case kISY1IconID:
    case kISY2IconID:
      DrawImage(kImageShiftYPicture, control, false);
      break;
    case kISDialogIconID:
      DrawImage(kImageShiftPicture, control, false);
      break;
    default:
      break;
  }
  return eventNotHandledErr;
}
