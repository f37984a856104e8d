// The custom paper size dialog.
//
// Process-wide state:
// - gCurrentUnits: the units last used in the dialog (0 until the first
//   run), kept for the process.
#include "stock/CustomStockSizeDialog.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/SettingMap.h"
#include "services/SpinControl.h"
#include "services/SystemFacts.h"
#include "services/ViewLayout.h"
#include "stock/StockDialogSupport.h"

// The numbers in the arrows are expressed in these units, so the two must change together;
// SetUnits does both. Cancel does not restore the earlier units.
SInt32 gCurrentUnits = kUnitsNotChosen;

namespace {

using Context = _CustomStockSizeDialogContext;

// The arrows hold whole numbers: hundredths of an inch or tenths of a millimetre. Thus 210.0 mm is
// 2100, and 2100 * 0.393700787 = 826.77, which rounds to 827, or 8.27 inches.
constexpr double kInchesPerMillimetre = 0.393700787;  // hundredths of an inch per tenth of a millimetre
constexpr double kMillimetresPerInch = 2.54;          // tenths of a millimetre per hundredth of an inch

// The nearest whole number, held within 32 bits.
SInt32 roundedSInt32(double value) {
  // Infinity and NaN have no nearest whole number and become 0.
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);
  // The limits are compared as doubles before the cast, because casting a double outside the
  // 32-bit range is undefined behaviour.
  if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  // The lower bound is one above INT32_MIN, so the result can be negated without overflow.
  if (rounded <= static_cast<double>(INT32_MIN + 1)) return INT32_MIN + 1;
  return static_cast<SInt32>(rounded);
}

bool isUnits(SInt32 units) { return units == kUnitsInches || units == kUnitsMillimeters; }

// The arrows' range, whatever it was before.
void setRange(ControlRef arrows, SInt32 minimum, SInt32 maximum) {
  // The maximum is raised out of the way first, so the new minimum cannot collide with an old,
  // smaller maximum. Narrowing the range can pull the control's value along, so a caller that
  // needs the old value reads it beforehand.
  SetControl32BitMaximum(arrows, INT32_MAX);
  SetControl32BitMinimum(arrows, minimum);
  // If the limits arrive reversed, the maximum is lifted to the minimum and the range shrinks to a
  // single value.
  SetControl32BitMaximum(arrows, std::max(minimum, maximum));
}

// The value itself stays a whole number; with two decimals 850 stands for 8.50.
void setDecimals(ControlRef arrows, SInt32 decimals) {
  SetControlProperty(arrows, kSpinPropertyCreator, kSpinDecimalsTag, sizeof decimals, &decimals);
}

void showValue(ControlRef arrows, SInt32 value) { SetSpinControlValue(arrows, value, 0); }

void showInvalidSizeNotice(CFBundleRef bundle) {
  CFStringRef header = CopyLocalizedFormattedString(bundle, CFSTR("Invalid Paper Size Header"));
  CFStringRef message = CopyLocalizedFormattedString(bundle, CFSTR("Invalid Paper Size Message"));
  // The notice does not wait for an answer, so the caller goes on to rewrite the fields while it
  // is on the screen.
  CFUserNotificationDisplayNotice(0, kCFUserNotificationCautionAlertLevel, nullptr, nullptr, nullptr, header, message,
                                  nullptr);
  // CFRelease must not be given NULL, which a failed copy would leave here.
  if (header) CFRelease(header);
  if (message) CFRelease(message);
}

// A side the user may confirm: a number within the arrows' range, and a
// sheet, not nothing (a printer without custom sizes has the range 0 to 0).
bool isAcceptable(ControlRef arrows) { return SpinControlIsInputValid(arrows) && GetControl32BitValue(arrows) > 0; }

// Results travel through the context: OK fills in the width and length, and
// RunModalCustomStockSizeDialog copies them out once the dialog has ended.
OSStatus handleCommand(Context* context, UInt32 command) {
  switch (command) {
    case kStockDialogOKCommand:
      // Both sides have to pass. Otherwise the dialog stays open, the context keeps its old size,
      // and both fields are rewritten.
      if (isAcceptable(context->widthArrows) && isAcceptable(context->lengthArrows)) {
        SyncFromUI(context);
        EndStockDialog(context->window, &context->result, kStockDialogOK);
      } else {
        showInvalidSizeNotice(context->bundle);
        RewriteSpinField(context->widthArrows);
        RewriteSpinField(context->lengthArrows);
      }
      return noErr;
    case kStockDialogDefaultsCommand:
      context->width = context->defaultWidth;
      context->length = context->defaultLength;
      // SetUnits comes before SyncToUI because SyncToUI converts with gCurrentUnits. Whatever
      // SetUnits left in the arrows is then overwritten with the default size.
      SetUnits(context, context->defaultUnits, true);
      SyncToUI(context);
      return noErr;
    case kCustomSizeUnitsCommand:
      // The group's value is used directly as the units constant, so the group's items must be
      // numbered like the constants. Without force, choosing the current units again changes
      // nothing.
      SetUnits(context, GetControl32BitValue(context->unitsGroup), false);
      return noErr;
    default:
      return HandleCancelOrHelp(command, context->window, &context->result, context->bundle,
                                CFSTR("paper_output/paper/db_new_custom_size_dm.htm"))
                 ? static_cast<OSStatus>(noErr)
                 : eventNotHandledErr;
  }
}

ControlRef control(WindowRef window, SInt32 id) { return StockDialogControl(window, id); }

}  // namespace

// ---- Units and conversions ---------------------------------------------------------

void CustomSizeLocaleDefaults(SInt32* units, SInt32* width, SInt32* length) {
  // Sizes are in hundredths of a millimetre: 8.5 by 11 inches is 21590 by 27940, and A4 is 21000
  // by 29700. A missing locale or another measurement system gives millimetres and A4.
  bool usSystem = false;
  if (CFLocaleRef locale = CFLocaleCopyCurrent()) {
    CFTypeRef system = CFLocaleGetValue(locale, kCFLocaleMeasurementSystem);
    // The type is checked before the comparison, since the locale value is an untyped CF object.
    // It follows the Get rule, so just the locale is released.
    usSystem = system && CFGetTypeID(system) == CFStringGetTypeID() &&
               CFStringCompare(static_cast<CFStringRef>(system), CFSTR("U.S."), 0) == kCFCompareEqualTo;
    CFRelease(locale);
  }
  *units = usSystem ? kUnitsInches : kUnitsMillimeters;
  *width = usSystem ? 21590 : 21000;
  *length = usSystem ? 27940 : 29700;
}

SInt32 CustomSizeArrowsValue(SInt32 hundredthsOfMM, SInt32 units) {
  // The product is in thousandths of an inch and is rounded before the division. 21590 gives
  // 8499.99999, rounded to 8500 and then 850; without the rounding it would be cut to 849. The
  // division itself drops the last digit: 21000 gives 8268 and then 826.
  if (units == kUnitsInches) return roundedSInt32(hundredthsOfMM * kInchesPerMillimetre) / 10;
  return hundredthsOfMM / 10;
}

SInt32 CustomSizeHundredthsOfMM(SInt32 arrowsValue, SInt32 units) {
  // A hundredth of an inch is 25.4 hundredths of a millimetre, so 850 becomes 21590 again. The
  // product is a double, so large values are held at the 32-bit limit instead of overflowing.
  if (units == kUnitsInches) return roundedSInt32(arrowsValue * 25.4);
  return roundedSInt32(arrowsValue * 10.0);
}

SInt32 CustomSizeConvertShown(SInt32 arrowsValue, SInt32 fromUnits, SInt32 toUnits) {
  // Unknown units leave the number as it is.
  if (fromUnits == toUnits || !isUnits(fromUnits) || !isUnits(toUnits)) return arrowsValue;
  // Rounding makes repeated switching inexact: 2100 tenths of a millimetre become 827, and 827 *
  // 2.54 = 2100.58 comes back as 2101.
  return roundedSInt32(arrowsValue * (toUnits == kUnitsInches ? kInchesPerMillimetre : kMillimetresPerInch));
}

SInt32 CustomSizeLimit(float points, SInt32 units) {
  // There are 72 points to the inch, and the result is in the arrows' steps: 612 points give 850
  // in inches and 2159 in millimetres.
  return roundedSInt32(points * (units == kUnitsInches ? 100.0 : 254.0) / 72.0);
}

bool CustomSizePreviewSheet(const Rect& bounds, SInt32 width, SInt32 length, SInt32 lengthMaximum, CGRect* sheet) {
  const double boundsWidth = bounds.right - bounds.left;
  const double boundsHeight = bounds.bottom - bounds.top;
  // The length arrows' maximum fills the preview; a sheet larger than that
  // (or a printer without limits, whose maximum is 0) is fitted instead.
  const double largest = std::max({static_cast<double>(lengthMaximum), static_cast<double>(width),
                                   static_cast<double>(length)});
  // Rejects empty sheets and bounds, which also keeps the division below away from zero. On false
  // the caller's rectangle is not written.
  if (largest <= 0 || width <= 0 || length <= 0 || boundsWidth <= 0 || boundsHeight <= 0) return false;
  // The shorter side of the preview is matched to the largest measure, so the sheet fits in both
  // directions. In bounds of 100 by 100 with a maximum of 2000, a sheet of 1000 by 1500 gets scale
  // 0.05, size 50 by 75 and origin 25, 13.
  const double scale = std::min(boundsWidth, boundsHeight) / largest;
  const double w = std::round(width * scale);
  const double h = std::round(length * scale);
  *sheet = CGRectMake(std::round((boundsWidth - w) / 2), std::round((boundsHeight - h) / 2), w, h);
  return true;
}

// ---- Set-up, units and values ---------------------------------------------------------

void SetUnits(_CustomStockSizeDialogContext* context, SInt32 units, bool force) {
  // Falls back on defaultUnits, which must therefore be set before the first call.
  if (!isUnits(units)) units = context->defaultUnits;
  // Opening the dialog needs force: gCurrentUnits already has the wanted value then, but the
  // labels, decimals and ranges are not set up yet.
  if (!force && units == gCurrentUnits) return;
  const SInt32 from = gCurrentUnits;
  const bool inches = units == kUnitsInches;
  for (ControlRef label : {context->widthUnit, context->lengthUnit})
    SetLocalizedStaticText(context->bundle, inches ? CFSTR("Inches") : CFSTR("Millimeters"), label);
  // Both values are read before the ranges change, because a narrower range could cut them before
  // they are converted.
  const SInt32 width = GetControl32BitValue(context->widthArrows);
  const SInt32 length = GetControl32BitValue(context->lengthArrows);
  for (ControlRef arrows : {context->widthArrows, context->lengthArrows}) setDecimals(arrows, inches ? 2 : 1);
  setRange(context->widthArrows, CustomSizeLimit(context->minWidth, units), CustomSizeLimit(context->maxWidth, units));
  setRange(context->lengthArrows, CustomSizeLimit(context->minLength, units),
           CustomSizeLimit(context->maxLength, units));
  // A forced call with unchanged units has nothing to convert; SyncToUI fills in the values after
  // it.
  if (isUnits(from) && from != units) {
    showValue(context->widthArrows, CustomSizeConvertShown(width, from, units));
    showValue(context->lengthArrows, CustomSizeConvertShown(length, from, units));
  }
  gCurrentUnits = units;
  SetControl32BitValue(context->unitsGroup, units);
}

// Expects SetUnits to have run, so that the ranges and decimals match gCurrentUnits when the
// values arrive.
void SyncToUI(_CustomStockSizeDialogContext* context) {
  showValue(context->widthArrows, CustomSizeArrowsValue(context->width, gCurrentUnits));
  showValue(context->lengthArrows, CustomSizeArrowsValue(context->length, gCurrentUnits));
  SetControl32BitValue(context->unitsGroup, gCurrentUnits);
}

// Reads the arrows in gCurrentUnits, so 850 in inches is stored as 21590. The context stays in
// hundredths of a millimetre whatever units are shown.
void SyncFromUI(_CustomStockSizeDialogContext* context) {
  context->width = CustomSizeHundredthsOfMM(GetControl32BitValue(context->widthArrows), gCurrentUnits);
  context->length = CustomSizeHundredthsOfMM(GetControl32BitValue(context->lengthArrows), gCurrentUnits);
}

OSStatus InitializeCustomStockSizeDialog(_CustomStockSizeDialogContext* context) {
  WindowRef window = context->window;
  CFBundleRef bundle = context->bundle;
  context->preview = control(window, kCustomSizePreviewID);
  context->lengthLabel = control(window, kCustomSizeLengthLabelID);
  context->lengthField = control(window, kCustomSizeLengthFieldID);
  context->lengthArrows = control(window, kCustomSizeLengthArrowsID);
  context->lengthUnit = control(window, kCustomSizeLengthUnitID);
  context->widthLabel = control(window, kCustomSizeWidthLabelID);
  context->widthField = control(window, kCustomSizeWidthFieldID);
  context->widthArrows = control(window, kCustomSizeWidthArrowsID);
  context->widthUnit = control(window, kCustomSizeWidthUnitID);
  context->unitsLabel = control(window, kCustomSizeUnitsLabelID);
  context->unitsGroup = control(window, kCustomSizeUnitsGroupID);
  context->okButton = control(window, kCustomSizeOKButtonID);
  context->cancelButton = control(window, kCustomSizeCancelButtonID);
  context->defaultsButton = control(window, kCustomSizeDefaultsButtonID);
  // The dialog cannot work without these five controls. The others may be missing; the preview is
  // tested for NULL before its use below.
  if (!context->widthField || !context->widthArrows || !context->lengthField || !context->lengthArrows ||
      !context->unitsGroup)
    return errUnknownControl;

  SetLocalizedWindowTitle(bundle, CFSTR("Custom Size Setup"), window);
  SetLocalizedStaticText(bundle, CFSTR("Length:"), context->lengthLabel);
  SetLocalizedStaticText(bundle, CFSTR("Width:"), context->widthLabel);
  SetLocalizedStaticText(bundle, CFSTR("Units Label"), context->unitsLabel);
  SetLocalizedControlTitle(bundle, CFSTR("OK Command"), context->okButton);
  SetLocalizedControlTitle(bundle, CFSTR("Cancel Command"), context->cancelButton);
  SetLocalizedControlTitle(bundle, CFSTR("Defaults"), context->defaultsButton);
  SetControlBestRect(context->defaultsButton, kBestRectKeepLeft | kBestRectKeepTop, nullptr, nullptr);
  ArrangeOKCancelPair(context->okButton, context->cancelButton);

  CustomSizeLocaleDefaults(&context->defaultUnits, &context->defaultWidth, &context->defaultLength);
  // The limits are in points; SetUnits converts them through CustomSizeLimit whenever the units
  // change.
  GetMediaLimits(&context->minWidth, &context->minLength, &context->maxWidth, &context->maxLength);
  // The locale decides the units on the first run alone, and later runs open with the units used
  // last.
  if (gCurrentUnits == kUnitsNotChosen) gCurrentUnits = context->defaultUnits;
  // An unset side takes its default independently of the other side.
  if (context->width == kSettingMapUnsetValue) context->width = context->defaultWidth;
  if (context->length == kSettingMapUnsetValue) context->length = context->defaultLength;

  context->textInputHandler = NewEventHandlerUPP(SpinControlTextInputEventHandler);
  context->arrowsAction = NewControlActionUPP(SpinControlArrowsActionProc);
  static const EventTypeSpec kTextInput[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
  OSStatus status = noErr;
  // Each field is its own handler's user data. A failed installation does not stop the set-up:
  // status keeps the first error and the remaining handlers are still installed.
  for (ControlRef field : {context->widthField, context->lengthField}) {
    const OSStatus installed =
        InstallControlEventHandler(field, context->textInputHandler, GetEventTypeCount(kTextInput), kTextInput, field,
                                   nullptr);
    if (status == noErr) status = installed;
  }
  for (ControlRef arrows : {context->widthArrows, context->lengthArrows}) {
    SetControlAction(arrows, context->arrowsAction);
    // Gives the arrows the preview control to redraw, since the preview is drawn from their
    // values.
    if (context->preview)
      SetControlProperty(arrows, kSpinPropertyCreator, kSpinRedrawControlTag, sizeof context->preview,
                         &context->preview);
  }
  if (context->preview) {
    context->previewHandler = NewEventHandlerUPP(CustomStockSizePreviewEventHandler);
    static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
    const OSStatus installed = InstallControlEventHandler(context->preview, context->previewHandler,
                                                          GetEventTypeCount(kDraw), kDraw, context, nullptr);
    if (status == noErr) status = installed;
  }
  static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
  // The window handler's UPP must already be in the context; RunModalCustomStockSizeDialog creates
  // it before calling this function.
  const OSStatus installed = InstallWindowEventHandler(window, context->windowHandler, GetEventTypeCount(kCommands),
                                                       kCommands, context, nullptr);
  if (status == noErr) status = installed;

  // SetUnits first sets the ranges and decimals, then SyncToUI puts in the context's size. In the
  // other order the values would meet the old range.
  SetUnits(context, gCurrentUnits, true);
  SyncToUI(context);
  SetKeyboardFocus(window, context->widthField, kControlFocusNextPart);
  return status;
}

// ---- Handlers -----------------------------------------------------------------------

OSStatus CustomStockSizeDialogEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  UInt32 command = 0;
  if (!ReadCommandID(event, &command)) return eventNotHandledErr;
  return handleCommand(static_cast<Context*>(userData), command);
}

OSStatus CustomStockSizePreviewEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlDraw)
    return eventNotHandledErr;
  auto* context = static_cast<Context*>(userData);
  // Drawn before the sheet, so that the sheet lies on top. If there is no drawing context or no
  // valid size, the preview ends with this step.
  DrawImage(nullptr, context->preview, false);
  CGContextRef cg = nullptr;
  if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof cg, nullptr, &cg) != noErr ||
      !cg)
    return noErr;
  Rect bounds{};
  GetControlBounds(context->preview, &bounds);
  CGRect sheet{};
  // Width, length and maximum come from the arrows in the same units, so the proportions hold in
  // inches and in millimetres alike.
  if (!CustomSizePreviewSheet(bounds, GetControl32BitValue(context->widthArrows),
                              GetControl32BitValue(context->lengthArrows),
                              GetControl32BitMaximum(context->lengthArrows), &sheet))
    return noErr;
  // The context comes with the event, so the colours and line width set here are undone
  // afterwards.
  CGContextSaveGState(cg);
  CGContextSetRGBFillColor(cg, 1, 1, 1, 1);
  CGContextFillRect(cg, sheet);
  CGContextSetRGBStrokeColor(cg, 0, 0, 0, 1);
  CGContextSetLineWidth(cg, 1);
  // A line one unit wide is centred on its path. The inset of one half keeps it wholly inside the
  // sheet and on whole units.
  CGContextStrokeRect(cg, CGRectInset(sheet, 0.5, 0.5));
  CGContextRestoreGState(cg);
  return noErr;
}

// ---- Run -------------------------------------------------------------------------------

OSStatus RunModalCustomStockSizeDialog(CFBundleRef bundle, short* result, SInt32* width, SInt32* length) {
  if (!result || !width || !length) return paramErr;
  Context context{};
  context.bundle = bundle;
  // Cancel is the starting value, so a dialog that ends without a command setting the result
  // counts as cancelled.
  context.result = kStockDialogCancel;
  context.width = *width;
  context.length = *length;
  OSStatus status =
      CreateStockDialogWindow(bundle, kCustomStockSizeNib, kCustomStockSizeWindow, "RunModalCustomStockSizeDialog",
                              &context.window);
  if (status != noErr) return status;
  context.windowHandler = NewEventHandlerUPP(CustomStockSizeDialogEventHandler);
  status = InitializeCustomStockSizeDialog(&context);
  RunStockDialog(context.window, status, "RunModalCustomStockSizeDialog");
  // Runs after a failed set-up too, as the window exists by then. The context started zeroed, so
  // handlers that were not created are passed as NULL.
  DisposeStockDialog(context.window, {context.windowHandler, context.textInputHandler, context.previewHandler},
                     context.arrowsAction);
  // On an error the caller's result, width and length are left as they were; after Cancel just the
  // result is written.
  if (status != noErr) return status;
  *result = context.result;
  if (context.result == kStockDialogOK) {
    *width = context.width;
    *length = context.length;
  }
  return noErr;
}
