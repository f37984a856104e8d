// The square fold and trim dialogs: the paper refusal, the square fold's
// check box and scale, the trim's units, range, field and arrows.
//
// Process-wide state: whichButton (below), the last arrow part pressed.
#include "paperoutput/finishing/SquareFoldTrimDialogs.h"

#include <algorithm>
#include <cmath>

#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/finishing/FinishingWindow.h"
#include "paperoutput/finishing/PaperSizeSupport.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"

namespace {

// Runs two modal sub-dialogs, square fold and trim, on a _FinishingContext, and copies their
// values from and to the panel's context. Each runner refuses an unsuitable paper first, then
// builds the window, installs handlers, fills the controls, runs the loop and stores the result on
// OK. An arrow click in the trim dialog takes two steps: the action procedure records the
// direction in whichButton and changes the arrows' value, and the value-changed handler then moves
// the field. The trim range is kept in millimetres, while trimLength is in the unit named by
// trimUnits.
SInt32 whichButton = 0;

constexpr double kMillimetresPerInch = 25.4;
// Page formats measure in points of 1/72 inch: 792 points are 279.4 millimetres.
constexpr double kMillimetresPerPoint = 0.352777778;
constexpr double kTolerance = 0.01;  // what a typed length may lie outside the range
// The five stored values map to radio positions 1 to 5 by subtracting 61, so 62 is position 1 and
// 66 is position 5.
constexpr SInt32 kSquareFoldFirstValue = 62, kSquareFoldLastValue = 66;
constexpr SInt32 kUnitsInches = 1, kUnitsMillimetres = 2;  // positions of the units group
// These stored codes differ from the radio positions above and have to be translated both ways in
// the trim dialog.
constexpr SInt32 kTrimInches = 67, kTrimMillimetres = 68;  // trimUnits

// The unit the length field shows, kept on the units group so that only a
// real change of unit converts the field.
constexpr OSType kShownUnitsTag = 'Vunt';

#define kSquareFoldImage CFSTR("SquareFoldFinisher.gif")
#define kTrimImage CFSTR("TrimOuterEdgeFinisher.gif")
#define kSquareFoldHelpPage CFSTR("paper_output/finishing/db_square_fold_d.htm")
#define kTrimHelpPage CFSTR("paper_output/finishing/db_trim_outside_edge_d.htm")

const EventTypeSpec kCommandEvents[] = {{kEventClassCommand, kEventCommandProcess}};
// The trim window also listens for hits, because a click on its units group is handled at the
// window.
const EventTypeSpec kCommandAndHitEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                              {kEventClassControl, kEventControlHit}};
const EventTypeSpec kHitEvents[] = {{kEventClassControl, kEventControlHit}};
const EventTypeSpec kDrawEvents[] = {{kEventClassControl, kEventControlDraw}};
// Sent when the arrows' value changes, which LittleArrowsControlAction brings about from code.
const EventTypeSpec kValueChangedEvents[] = {{kEventClassControl, kEventControlValueFieldChanged}};

// The caution alert of a refused paper; waits for it to be dismissed.
void refusePaper(CFBundleRef bundle, CFStringRef messageKey, CFStringRef detailKey) {
  // The text is owned here and has to outlast the alert that shows it.
  CFStringRef sizes = SupportedFinisherPaperSizesText();
  ShowFinishingPaperSizeAlert(bundle, messageKey, detailKey, sizes);
  if (sizes) CFRelease(sizes);
}

ControlRef control(WindowRef window, SInt32 id) { return FinishingControl(window, kFinishingSignature, id); }

// Ends the sub-dialog's loop; cancelled tells how.
void endSubDialog(_FinishingContext* c, bool cancelled) {
  // The flag is set before the loop is told to quit, since the runner reads it as soon as the loop
  // returns.
  c->subDialogCancelled = cancelled;
  QuitAppModalLoopForWindow(c->subDialogWindow);
}

OSStatus drawIcon(EventRef event, CFStringRef image) {
  ControlRef pane = FinishingEventControl(event);
  if (!pane) return eventNotHandledErr;
  DrawImage(image, pane, false);
  return noErr;
}

// The format must take exactly one floating-point argument; the caller releases the result.
CFStringRef format(CFStringRef fmt, double a) { return CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, fmt, a); }

// ---- Trim helpers ---------------------------------------------------------------

double toShown(double millimetres, SInt32 units) {
  // A unit other than inches, including 0 for no selection, leaves the millimetres as they are.
  // 127 millimetres become 5 inches.
  return units == kUnitsInches ? millimetres / kMillimetresPerInch : millimetres;
}

SInt32 unitsPosition(const _FinishingContext* c) {
  // 0 is neither unit, so callers that test for inches or millimetres skip their work when the
  // group is missing.
  return c->trimUnitsRadioGroup ? GetControl32BitValue(c->trimUnitsRadioGroup) : 0;
}

SInt32 shownUnits(const _FinishingContext* c) {
  // Until a unit has been recorded, the selected position stands in for it, which makes
  // unitsClicked see no change.
  SInt32 units = 0;
  if (!c->trimUnitsRadioGroup || GetControlProperty(c->trimUnitsRadioGroup, kFinishingSignature, kShownUnitsTag,
                                                    sizeof units, nullptr, &units) != noErr)
    return unitsPosition(c);
  return units;
}

void setShownUnits(const _FinishingContext* c, SInt32 units) {
  if (c->trimUnitsRadioGroup)
    SetControlProperty(c->trimUnitsRadioGroup, kFinishingSignature, kShownUnitsTag, sizeof units, &units);
}

// The field's number; false when it has no text.
bool fieldNumber(const _FinishingContext* c, double* value) {
  *value = 0;
  CFStringRef text = nullptr;
  if (!c->trimLengthField ||
      GetControlData(c->trimLengthField, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text,
                     nullptr) != noErr ||
      !text)
    return false;
  const bool has = CFStringGetLength(text) > 0;
  // Text that does not start with a number reads as 0 but still counts as present; an empty field
  // alone gives false here.
  if (has) *value = CFStringGetDoubleValue(text);
  // Reading the text tag hands over a string that the reader must release.
  CFRelease(text);
  return has;
}

void setText(ControlRef control, CFStringRef text) {
  // A string that could not be created leaves the old text standing.
  if (!control || !text) return;
  SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text);
  Draw1Control(control);
}

void setField(const _FinishingContext* c, CFStringRef fmt, double value) {
  CFStringRef text = format(fmt, value);
  setText(c->trimLengthField, text);
  if (text) CFRelease(text);
}

void showRange(const _FinishingContext* c, SInt32 units) {
  CFStringRef text = CopyTrimRangeText(c, units);
  setText(c->trimRangeText, text);
  if (text) CFRelease(text);
}

// A length in millimetres as a whole number of hundredths, truncated; the
// nudge keeps a typed 130.05 from becoming 13004 through the binary
// fraction.
SInt32 hundredthsOfMillimetre(double millimetres) { return static_cast<SInt32>(std::floor(millimetres * 100 + 1e-6)); }

// The range in the unit shown.
void rangeIn(const _FinishingContext* c, SInt32 units, double* low, double* high) {
  *low = toShown(c->trimMinimum, units);
  *high = toShown(c->trimMaximum, units);
}

// The range as the dialog shows it, to the hundredth: what the arrows step
// within and OK keeps the length in.
void shownRange(const _FinishingContext* c, SInt32 units, double* low, double* high) {
  // Rounding makes the limits equal to what the user reads. A range of 119.7 to 137.7 millimetres
  // is 4.7126 to 5.4213 inches unrounded and becomes 4.71 to 5.42.
  rangeIn(c, units, low, high);
  *low = std::round(*low * 100) / 100;
  *high = std::round(*high * 100) / 100;
}

// Whether a typed length lies within the range shown, give or take 0.01
// (what the two decimals shown may hide).
bool withinTolerance(const _FinishingContext* c, SInt32 units, double v) {
  double low, high;
  // With 4.71 to 5.42 shown, 4.70 and 5.43 still pass and 4.69 does not. The epsilon keeps binary
  // fractions from rejecting 4.70 itself.
  shownRange(c, units, &low, &high);
  constexpr double kEpsilon = 1e-9;
  return v >= low - kTolerance - kEpsilon && v <= high + kTolerance + kEpsilon;
}

void setTrimControlsEnabled(const _FinishingContext* c, bool enabled) {
  // The check box is not in this list, so trimming can be turned on again after it was turned off.
  for (ControlRef dependent : {c->trimLengthLabel, c->trimUnitsLabel, c->trimLengthField, c->trimLengthArrows,
                               c->trimRangeText, c->trimUnitsRadioGroup})
    SetFinishingControlEnabled(dependent, enabled);
}

// A click on the units group: the field in the new unit, only when the unit
// really changed.
void unitsClicked(_FinishingContext* c) {
  const SInt32 units = unitsPosition(c);
  // Converting again without a change of unit would corrupt the number, and even a true round trip
  // is not exact: 120.00 millimetres show as 4.72 inches, which go back to 119.89.
  if (units == shownUnits(c) || (units != kUnitsInches && units != kUnitsMillimetres)) return;
  double v = 0;
  if (fieldNumber(c, &v)) {
    // A change to inches divides and one to millimetres multiplies, so 127.00 becomes 5.00 and the
    // reverse.
    v = units == kUnitsInches ? v / kMillimetresPerInch : v * kMillimetresPerInch;
    // A length outside the range becomes the minimum, not the nearer end. With 4.71 to 5.42 inches
    // allowed, 200 millimetres convert to 7.87 and the field shows 4.71.
    if (!withinTolerance(c, units, v)) {
      double low, high;
      rangeIn(c, units, &low, &high);
      v = low;
    }
    setField(c, CFSTR("%2.2f"), v);
  }
  showRange(c, units);
  // Recorded after the field is converted, so that the tag names the unit of the number actually
  // standing there.
  setShownUnits(c, units);
}

// The little arrows' action procedure: steps their value by the increment
// and records the part.
void LittleArrowsControlAction(ControlRef arrows, ControlPartCode part) {
  SInt32 step = 1;
  // An increment that cannot be read leaves the step at 1. Its size does not reach the field,
  // which moves by 0.01 for each change.
  if (GetControlData(arrows, kControlEntireControl, kControlLittleArrowsIncrementValueTag, sizeof step, &step,
                     nullptr) != noErr)
    step = 1;
  const SInt32 value = GetControl32BitValue(arrows);
  if (part == kControlUpButtonPart) {
    // Must come before the value is set, because that change triggers
    // Handle_PostLittleArrowsClick, which reads the direction from here.
    whichButton = kControlUpButtonPart;
    SetControl32BitValue(arrows, value + step);
  } else if (part == kControlDownButtonPart) {
    whichButton = kControlDownButtonPart;
    SetControl32BitValue(arrows, value - step);
  }
}

// After each change of the arrows' value: the field steps by 0.01 within
// the range of the unit shown, with a beep at its ends.
OSStatus Handle_PostLittleArrowsClick(EventHandlerCallRef, EventRef, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c) return eventNotHandledErr;
  double v = 0;
  // An empty field counts as 0. With a minimum of 119.70, the up arrow then gives 0.01, which is
  // below the range and becomes 119.70 without a beep.
  fieldNumber(c, &v);
  double low, high;
  // The recorded unit is used because it describes the number in the field.
  shownRange(c, shownUnits(c), &low, &high);
  constexpr double kEpsilon = 1e-9;
  if (whichButton == kControlUpButtonPart) {
    v += 0.01;
    // At a maximum of 5.42 another step gives 5.43, so it beeps and stays. The epsilon lets a step
    // from 5.41 reach 5.42 even if the sum lands a binary fraction above it.
    if (v > high + kEpsilon) {
      SysBeep(10);
      v = high;
    } else if (v < low) {
      v = low;
    }
  } else if (whichButton == kControlDownButtonPart) {
    v -= 0.01;
    // The mirror case: stepping below the minimum beeps, while a typed number still above the
    // range after the step drops to the maximum silently.
    if (v < low - kEpsilon) {
      SysBeep(10);
      v = low;
    } else if (v > high) {
      v = high;
    }
  }
  // The rounded text is the start of the next step, so errors from adding 0.01 do not pile up.
  setField(c, CFSTR("%2.2f"), v);
  return noErr;
}

}  // namespace

// ---- Passing the values ------------------------------------------------------------

void CopySquareFoldTrimToFinishingContext(const _PaperOutputContext* p, _FinishingContext* c) {
  if (!p || !c) return;
  // Copied in this direction only; the dialogs do not send this permission back to the panel.
  c->squareFoldTrimAllowed = p->squareFoldTrimAllowed;
  c->squareFoldEnabled = p->squareFoldEnabled;
  c->squareFoldValue = p->FinishingSquareFoldValue;
  c->trimEnabled = p->trimEnabled;
  c->trimLengthValue = p->FinishingTrimLengthValue;
  c->trimUnits = p->trimUnits;
  c->trimMinimum = p->trimMinimum;
  c->trimMaximum = p->trimMaximum;
  c->trimLength = p->trimLength;
}

void CopySquareFoldTrimToPanelContext(const _FinishingContext* c, _PaperOutputContext* p) {
  if (!p || !c) return;
  // A field added to the copy above needs its counterpart here if a dialog may change it.
  p->squareFoldEnabled = c->squareFoldEnabled;
  p->FinishingSquareFoldValue = c->squareFoldValue;
  p->trimLength = c->trimLength;
  p->trimUnits = c->trimUnits;
  p->trimMinimum = c->trimMinimum;
  p->trimMaximum = c->trimMaximum;
  p->FinishingTrimLengthValue = c->trimLengthValue;
  p->trimEnabled = c->trimEnabled;
}

// ---- Square fold --------------------------------------------------------------------

OSStatus SquareFoldIconDrawHandler(EventHandlerCallRef, EventRef event, void*) {
  return drawIcon(event, kSquareFoldImage);
}

OSStatus squareFoldCheckBoxHitTestHandler(EventHandlerCallRef, EventRef event, void* userData) {
  ControlRef box = FinishingEventControl(event);
  // The user data is the radio group itself, not the context as in the other handlers, and must
  // match what the runner installs.
  if (box) SetFinishingControlEnabled(static_cast<ControlRef>(userData), GetControl32BitValue(box) != 0);
  // Reporting the hit as not handled lets it travel on to other handlers.
  return eventNotHandledErr;
}

OSStatus squareFoldDialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c) return eventNotHandledErr;
  switch (FinishingEventCommand(event)) {
    case kFinishingCancelCommand: endSubDialog(c, true); return noErr;
    case kFinishingOKCommand: endSubDialog(c, false); return noErr;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kSquareFoldHelpPage); return noErr;
    default: return eventNotHandledErr;
  }
}

OSStatus RunModalSquareFoldDialog(_FinishingContext* c) {
  if (!c) return paramErr;
  // Tested before a window exists, so a refusal leaves the context unchanged.
  if (!checkForSupportedPaperSize()) {
    refusePaper(c->bundle, CFSTR("SquareFoldPaperSizeError"), CFSTR("SquareFoldPaperSizeErrorDetailedError"));
    return kFinishingPaperRefused;
  }
  WindowRef window = nullptr;
  OSStatus status = CreateFinishingNibWindow(c->bundle, kSquareFoldWindow, &window);
  if (status != noErr) return status;
  // endSubDialog quits the loop of this window, so it has to be set before a command can arrive.
  c->subDialogWindow = window;
  SetLocalizedWindowTitle(c->bundle, CFSTR("SquareFold"), window);

  EventHandlerUPP drawUPP = NewEventHandlerUPP(SquareFoldIconDrawHandler);
  EventHandlerUPP windowUPP = NewEventHandlerUPP(squareFoldDialogEventHandler);
  EventHandlerUPP boxUPP = NewEventHandlerUPP(squareFoldCheckBoxHitTestHandler);
  if (ControlRef pane = control(window, kSquareFoldImagePaneID))
    InstallControlEventHandler(pane, drawUPP, GetEventTypeCount(kDrawEvents), kDrawEvents, c, nullptr);
  c->squareFoldCheckBox = control(window, kSquareFoldCheckBoxID);
  c->squareFoldRadioGroup = control(window, kSquareFoldRadioGroupID);
  SetLocalizedControlTitle(c->bundle, CFSTR("SquareFold"), c->squareFoldCheckBox);
  // Only the two ends and the middle of the scale get localized titles; positions 2 and 4 keep
  // those of the nib.
  const std::pair<UInt16, CFStringRef> scale[] = {
      {1, CFSTR("MoreSquare")}, {3, CFSTR("Normal")}, {5, CFSTR("LessSquare")}};
  for (const auto& [index, key] : scale) {
    ControlRef radio = nullptr;
    if (c->squareFoldRadioGroup && GetIndexedSubControl(c->squareFoldRadioGroup, index, &radio) == noErr)
      SetLocalizedControlTitle(c->bundle, key, radio);
  }
  SetLocalizedControlTitle(c->bundle, CFSTR("Cancel"), control(window, kSquareFoldCancelButtonID));
  SetLocalizedControlTitle(c->bundle, CFSTR("OK"), control(window, kSquareFoldOKButtonID));

  // The loop below is entered only if this succeeds, since OK and Cancel end it through this
  // handler.
  status = InstallWindowEventHandler(window, windowUPP, GetEventTypeCount(kCommandEvents), kCommandEvents, c, nullptr);
  if (status == noErr && c->squareFoldCheckBox)
    status = InstallControlEventHandler(c->squareFoldCheckBox, boxUPP, GetEventTypeCount(kHitEvents), kHitEvents,
                                        c->squareFoldRadioGroup, nullptr);
  if (status == noErr) {
    SetControl32BitValue(c->squareFoldCheckBox, c->squareFoldEnabled ? 1 : 0);
    // A stored value outside 62 to 66 leaves the nib's selection standing. 64 gives position 3,
    // the one titled Normal.
    if (c->squareFoldValue >= kSquareFoldFirstValue && c->squareFoldValue <= kSquareFoldLastValue)
      SetControl32BitValue(c->squareFoldRadioGroup, c->squareFoldValue - (kSquareFoldFirstValue - 1));
    // Setting the check box from code sends no hit, so the group's first state is set directly.
    SetFinishingControlEnabled(c->squareFoldRadioGroup, c->squareFoldEnabled);

    ShowWindow(window);
    // Cancelled unless the OK command says otherwise.
    c->subDialogCancelled = true;
    RunAppModalLoopForWindow(window);
    if (!c->subDialogCancelled) {
      c->squareFoldEnabled = GetControl32BitValue(c->squareFoldCheckBox) != 0;
      const SInt32 position = GetControl32BitValue(c->squareFoldRadioGroup);
      // With no radio selected the position is 0 and the earlier value stays. The position is
      // stored even when the check box is off, so the scale is remembered.
      if (position >= 1 && position <= kSquareFoldLastValue - kSquareFoldFirstValue + 1)
        c->squareFoldValue = kSquareFoldFirstValue - 1 + position;
    }
  }
  DisposeWindow(window);
  c->subDialogWindow = nullptr;
  // The controls went with the window while the context lives on, so the pointers are cleared.
  c->squareFoldCheckBox = c->squareFoldRadioGroup = nullptr;
  DisposeEventHandlerUPP(drawUPP);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(boxUPP);
  return status;
}

// ---- Trim -----------------------------------------------------------------------------

CFStringRef CopyTrimRangeText(const _FinishingContext* c, SInt32 unitsPosition) {
  if (!c) return nullptr;
  double low, high;
  // The unrounded limits are formatted to two decimals, which gives the same figures shownRange
  // works with, such as 119.70 - 137.70.
  rangeIn(c, unitsPosition, &low, &high);
  return CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%3.2f - %3.2f"), low, high);
}

Boolean ValidateInputValues(_FinishingContext* c) {
  if (!c) return false;
  double v = 0;
  // An empty field passes; the runner then falls back on the stored length.
  if (!fieldNumber(c, &v)) return true;
  const SInt32 units = unitsPosition(c);
  // Without a selected unit there is no range to compare with.
  if (units != kUnitsInches && units != kUnitsMillimetres) return true;
  if (withinTolerance(c, units, v)) return true;
  // The allowed range is the explanation in the alert, in the unit the user is typing in.
  CFStringRef range = CopyTrimRangeText(c, units);
  DialogRef alert = nullptr;
  if (CreateStandardAlert(kAlertCautionAlert, CFSTR("Invalid trimmed length"), range, nullptr, &alert) == noErr) {
    DialogItemIndex hit = 0;
    RunStandardAlert(alert, nullptr, &hit);
  }
  if (range) CFRelease(range);
  // The OK command takes this as a reason to keep the dialog open.
  return false;
}

OSStatus TrimOuterEdgeIconDrawHandler(EventHandlerCallRef, EventRef event, void*) { return drawIcon(event, kTrimImage); }

OSStatus trimCheckBoxHitTestHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  ControlRef box = FinishingEventControl(event);
  if (c && box) setTrimControlsEnabled(c, GetControl32BitValue(box) != 0);
  return eventNotHandledErr;
}

OSStatus trimOuterEdgeDialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* c = static_cast<_FinishingContext*>(userData);
  if (!c) return eventNotHandledErr;
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
    // The second test matters when the group is missing: an event without a control would
    // otherwise compare equal to it.
    if (FinishingEventControl(event) == c->trimUnitsRadioGroup && c->trimUnitsRadioGroup) unitsClicked(c);
    return eventNotHandledErr;
  }
  switch (FinishingEventCommand(event)) {
    case kFinishingCancelCommand: endSubDialog(c, true); return noErr;
    case kFinishingOKCommand:
      c->subDialogCancelled = false;
      // The length is checked only while trimming is on. With the check box off a length outside
      // the range is accepted here and brought into it by the runner.
      if (GetControl32BitValue(c->trimCheckBox) && !ValidateInputValues(c)) return noErr;
      endSubDialog(c, false);
      return noErr;
    case kFinishingHelpCommand: FinishingDialogHelp(c, kTrimHelpPage); return noErr;
    default: return eventNotHandledErr;
  }
}

OSStatus RunModalTrimOutsideEdgeDialog(_FinishingContext* c) {
  if (!c) return paramErr;
  // The paper's range: half its length less 20 and less 2 millimetres.
  PMRect paper{};
  // An upside-down or empty rectangle counts as no paper, since half its length would give no
  // usable range.
  const bool hasPaper = GetCurrentPaperRect(&paper) && paper.bottom > paper.top;
  // Both limits at 0 mean that no range has been stored.
  const bool hasRange = c->trimMinimum != 0 || c->trimMaximum != 0;
  // A supported paper whose rectangle cannot be read is still accepted if a stored range can take
  // its place.
  if (!checkForSupportedPaperSize() || (!hasPaper && !hasRange)) {
    refusePaper(c->bundle, CFSTR("TrimPaperSizeError"), CFSTR("TrimPaperSizeErrorDetailedError"));
    return kFinishingPaperRefused;
  }
  // For a paper 792 points long, half is 139.7 millimetres and the range 119.7 to 137.7. Without a
  // paper this is 0 and unused.
  const double half = (paper.bottom - paper.top) * kMillimetresPerPoint * 0.5;
  const double low = hasPaper ? half - 20 : c->trimMinimum;
  const double high = hasPaper ? half - 2 : c->trimMaximum;

  WindowRef window = nullptr;
  OSStatus status = CreateFinishingNibWindow(c->bundle, kTrimOutsideEdgeWindow, &window);
  if (status != noErr) return status;
  // Filling an empty range below changes the context before the user has agreed, so the old limits
  // are kept for Cancel.
  const double savedMinimum = c->trimMinimum, savedMaximum = c->trimMaximum;
  c->subDialogWindow = window;
  SetLocalizedWindowTitle(c->bundle, CFSTR("TrimOutsideEdge"), window);
  c->trimCheckBox = control(window, kTrimCheckBoxID);
  c->trimLengthLabel = control(window, kTrimLengthLabelID);
  c->trimUnitsLabel = control(window, kTrimUnitsLabelID);
  c->trimUnitsRadioGroup = control(window, kTrimUnitsRadioGroupID);
  c->trimRangeText = control(window, kTrimRangeTextID);
  c->trimLengthField = control(window, kTrimLengthFieldID);
  HIViewRef arrows = nullptr;
  HIViewFindByID(HIViewGetRoot(window), HIViewID{kFinishingSignature, kTrimLengthArrowsID}, &arrows);
  c->trimLengthArrows = arrows;
  SetLocalizedControlTitle(c->bundle, CFSTR("TrimOutsideEdge"), c->trimCheckBox);
  SetLocalizedStaticText(c->bundle, CFSTR("TrimmedLength"), c->trimLengthLabel);
  SetLocalizedStaticText(c->bundle, CFSTR("Units"), c->trimUnitsLabel);
  // The indexes have to agree with kUnitsInches and kUnitsMillimetres.
  const std::pair<UInt16, CFStringRef> units[] = {{1, CFSTR("Inches")}, {2, CFSTR("Milimeter")}};
  for (const auto& [index, key] : units) {
    ControlRef radio = nullptr;
    if (c->trimUnitsRadioGroup && GetIndexedSubControl(c->trimUnitsRadioGroup, index, &radio) == noErr)
      SetLocalizedControlTitle(c->bundle, key, radio);
  }
  SetLocalizedControlTitle(c->bundle, CFSTR("Cancel"), control(window, kTrimCancelButtonID));
  SetLocalizedControlTitle(c->bundle, CFSTR("OK"), control(window, kTrimOKButtonID));

  EventHandlerUPP drawUPP = NewEventHandlerUPP(TrimOuterEdgeIconDrawHandler);
  EventHandlerUPP windowUPP = NewEventHandlerUPP(trimOuterEdgeDialogEventHandler);
  EventHandlerUPP boxUPP = NewEventHandlerUPP(trimCheckBoxHitTestHandler);
  EventHandlerUPP arrowsUPP = NewEventHandlerUPP(Handle_PostLittleArrowsClick);
  ControlActionUPP actionUPP = NewControlActionUPP(LittleArrowsControlAction);
  if (ControlRef pane = control(window, kTrimImagePaneID))
    InstallControlEventHandler(pane, drawUPP, GetEventTypeCount(kDrawEvents), kDrawEvents, c, nullptr);
  if (c->trimLengthArrows) {
    // The action procedure handles the press and the handler installed next handles the resulting
    // change of value; the field needs both to move.
    SetControlAction(c->trimLengthArrows, actionUPP);
    InstallControlEventHandler(c->trimLengthArrows, arrowsUPP, GetEventTypeCount(kValueChangedEvents),
                               kValueChangedEvents, c, nullptr);
  }
  status = InstallWindowEventHandler(window, windowUPP, GetEventTypeCount(kCommandAndHitEvents), kCommandAndHitEvents,
                                     c, nullptr);
  if (status == noErr && c->trimCheckBox)
    status =
        InstallControlEventHandler(c->trimCheckBox, boxUPP, GetEventTypeCount(kHitEvents), kHitEvents, c, nullptr);

  if (status == noErr) {
    SetControl32BitValue(c->trimCheckBox, c->trimEnabled ? 1 : 0);
    // Only an empty range is filled in. A stored one is kept and compared with the paper's below.
    if (c->trimMinimum == 0 && c->trimMaximum == 0) {
      c->trimMinimum = low;
      c->trimMaximum = high;
    }
    // Other codes in trimUnits leave the nib's selection as it is.
    if (c->trimUnits == kTrimInches) SetControl32BitValue(c->trimUnitsRadioGroup, kUnitsInches);
    if (c->trimUnits == kTrimMillimetres) SetControl32BitValue(c->trimUnitsRadioGroup, kUnitsMillimetres);
    const SInt32 shown = unitsPosition(c);
    // Recorded before the first click, so that unitsClicked can tell a real change from a click on
    // the unit already shown.
    setShownUnits(c, shown);
    // The stored length (in trimUnits) while the range is this paper's,
    // else the minimum (in millimetres), shown in the unit shown.
    const bool samePaper = c->trimMinimum == low && c->trimMaximum == high;
    // Worked out in millimetres first, whatever unit it was stored in: 5 inches become 127, which
    // toShown turns into the unit of the field.
    double length = c->trimMinimum;
    if (samePaper && c->trimLength != 0)
      length = c->trimUnits == kTrimInches ? c->trimLength * kMillimetresPerInch : c->trimLength;
    setField(c, CFSTR("%3.2f"), toShown(length, shown));
    if (shown == kUnitsInches || shown == kUnitsMillimetres) showRange(c, shown);
    // The dependent controls follow the stored setting here, because no hit was sent for the check
    // box.
    setTrimControlsEnabled(c, c->trimEnabled);

    ShowWindow(window);
    c->subDialogCancelled = true;
    RunAppModalLoopForWindow(window);

    if (!c->subDialogCancelled) {
      const SInt32 position = unitsPosition(c);
      double v = 0;
      // An emptied field takes the stored length, converted to the unit now selected: a stored 5
      // inches reads as 127 under millimetres.
      if (!fieldNumber(c, &v))
        v = toShown(c->trimUnits == kTrimInches ? c->trimLength * kMillimetresPerInch : c->trimLength, position);
      // Within the range as shown (to the hundredth) before it becomes a
      // whole number of hundredths of a millimetre.
      double lowShown, highShown;
      shownRange(c, position, &lowShown, &highShown);
      // Validation lets a length lie slightly outside, so 4.70 is raised to a minimum of 4.71. A
      // value that is not finite becomes the minimum, as clamping cannot order a NaN.
      v = std::isfinite(v) ? std::clamp(v, lowShown, highShown) : lowShown;
      // Length, unit and hundredths change together or not at all. 5.00 inches store 5.00 as the
      // length and 12700 as hundredths of a millimetre.
      if (position == kUnitsInches || position == kUnitsMillimetres) {
        c->trimUnits = position == kUnitsInches ? kTrimInches : kTrimMillimetres;
        c->trimLength = v;
        c->trimLengthValue = hundredthsOfMillimetre(position == kUnitsInches ? v * kMillimetresPerInch : v);
      }
      c->trimEnabled = GetControl32BitValue(c->trimCheckBox) != 0;
    } else {
      // Takes back the range that was filled in for display, so Cancel leaves the context as it
      // was.
      c->trimMinimum = savedMinimum;
      c->trimMaximum = savedMaximum;
    }
  }
  // The window is disposed before the UPPs its handlers and arrows refer to.
  DisposeWindow(window);
  c->subDialogWindow = nullptr;
  // The context outlives these controls, so no pointer to them may remain.
  c->trimCheckBox = c->trimLengthLabel = c->trimUnitsLabel = c->trimUnitsRadioGroup = nullptr;
  c->trimLengthField = c->trimLengthArrows = c->trimRangeText = nullptr;
  DisposeEventHandlerUPP(drawUPP);
  DisposeEventHandlerUPP(windowUPP);
  DisposeEventHandlerUPP(boxUPP);
  DisposeEventHandlerUPP(arrowsUPP);
  DisposeControlActionUPP(actionUPP);
  return status;
}
