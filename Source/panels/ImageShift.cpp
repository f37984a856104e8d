// The image-shift record, its dictionary form and summary, and the panel
// group of the Image Options panel.
#include "panels/ImageShift.h"

#include <cstdint>
#include <limits>

#include "panels/ImageShiftDialog.h"
#include "services/ImageImportManager.h"
#include "services/LocalizedText.h"
#include "services/TicketAccess.h"
#include "services/ViewLayout.h"

// Rows: key, value, command, installed feature, required state.
const _SettingMap ImageShiftOptions1SidedMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("Independent"), kImageShiftIndependent, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

// The dialog decodes a choice in either popup through this table, so a row inserted before or
// between the first two must go into ImageShiftOptions1SidedMap at the same place. The row with
// the NULL key ends the table and must stay last.
const _SettingMap ImageShiftOptions2SidedMap[] = {
    {CFSTR("PrinterDefault"), kSettingMapUnsetValue, 0, NULL, false},
    {CFSTR("Independent"), kImageShiftIndependent, 0, NULL, false},
    {CFSTR("MirrorX"), kImageShiftMirrorX, 0, NULL, false},
    {CFSTR("MirrorY"), kImageShiftMirrorY, 0, NULL, false},
    {CFSTR("MirrorBoth"), kImageShiftMirrorBoth, 0, NULL, false},
    {CFSTR("MirrorXTandemY"), kImageShiftMirrorXTandemY, 0, NULL, false},
    {CFSTR("MirrorYTandemX"), kImageShiftMirrorYTandemX, 0, NULL, false},
    {CFSTR("TandemX"), kImageShiftTandemX, 0, NULL, false},
    {CFSTR("TandemY"), kImageShiftTandemY, 0, NULL, false},
    {CFSTR("TandemBoth"), kImageShiftTandemBoth, 0, NULL, false},
    {NULL, 0, 0, NULL, false},
};

namespace {

#define kImageShiftClient CFSTR("V")
#define kJobLevelStockKey CFSTR("com.orvel.print.JobLevelStock")
#define kFinishingDuplexKey CFSTR("com.orvel.print.FinishingDuplex")
#define kImageShiftPicture CFSTR("ImageOptions_ImageShift.gif")

// The conversions below work in 64 bits and narrow only here. Without the limits 300000000 tenths
// of a millimetre, times 10, would not fit; it is held at 2147483647.
SInt32 clamp32(int64_t value) {
  if (value > std::numeric_limits<SInt32>::max()) return std::numeric_limits<SInt32>::max();
  if (value < std::numeric_limits<SInt32>::min()) return std::numeric_limits<SInt32>::min();
  return static_cast<SInt32>(value);
}

// numerator / denominator (denominator > 0) to the nearest whole number,
// halves away from zero, in exact integer arithmetic.
SInt32 roundedQuotient(int64_t numerator, int64_t denominator) {
  // The callers multiply a 32-bit value by at most 254, so doubling it stays far inside 64 bits.
  int64_t twice = numerator * 2;
  // Doubling both parts lets half a denominator be added as a whole number; the division then cuts
  // towards zero. 1778 / 10 becomes (3556 + 10) / 20 = 178, and -1778 / 10 becomes (-3556 - 10) /
  // 20 = -178. The sign test is what keeps both signs symmetric.
  int64_t q = (twice + (numerator >= 0 ? denominator : -denominator)) / (2 * denominator);
  return clamp32(q);
}

struct OffsetKey {
  CFStringRef key;
  // A pointer to member lets writing, reading and converting share one loop over kOffsetKeys, so a
  // key cannot be paired with different fields in the two directions.
  SInt32 _IS_Options::*field;
};
// The offsets in the order the dictionary is written.
const OffsetKey kOffsetKeys[] = {
    {CFSTR("X1"), &_IS_Options::X1},
    {CFSTR("Y1"), &_IS_Options::Y1},
    {CFSTR("X2"), &_IS_Options::X2},
    {CFSTR("Y2"), &_IS_Options::Y2},
};

SInt32 readNumber(CFDictionaryRef dict, CFStringRef key, SInt32 missing) {
  SInt32 value = 0;
  return GetCFIndexFromCFDictionary(dict, key, &value) ? value : missing;
}

CFStringRef copyText(CFBundleRef bundle, CFStringRef key) { return CopySettingMapText(bundle, key); }

// The size of the job stock stored in the ticket; unset when it has none.
SInt32 jobStockSize(CFDictionaryRef stock) {
  SInt32 size = kSettingMapUnsetValue;
  GetCFIndexFromCFDictionary(stock, CFSTR("Size"), &size);
  return size;
}

// One list serves the button and the picture. Each handler therefore receives both kinds of event
// and must turn away the one it does not want.
const EventTypeSpec kGroupEvents[] = {{kEventClassControl, kEventControlHit}, {kEventClassControl, kEventControlDraw}};

}  // namespace

// One hundredth of an inch is 25.4 dictionary units, written as 254 / 10 to stay in integers: 150
// (1.50 in) becomes 3810. The rounding error of at most half a unit is small against 25.4, so an
// offset within the dialog's limits comes back unchanged: 1 is stored as 25 and read as 1.
SInt32 ImageShiftInchesToDictionary(SInt32 v) { return roundedQuotient(int64_t(v) * 254, 10); }
SInt32 ImageShiftDictionaryToInches(SInt32 v) { return roundedQuotient(int64_t(v) * 10, 254); }
SInt32 ImageShiftMillimetresToDictionary(SInt32 v) { return clamp32(int64_t(v) * 10); }
// Plain integer division: 1239 gives 123 and -1239 gives -123. Values stored from tenths are
// multiples of ten and lose nothing.
SInt32 ImageShiftDictionaryToMillimetres(SInt32 v) { return v / 10; }
// A hundredth of an inch is coarser than a tenth of a millimetre, so changing units and back can
// move an offset: 11 tenths become 4 hundredths, and 4 hundredths become 10 tenths.
SInt32 ImageShiftMillimetresToInches(SInt32 v) { return roundedQuotient(int64_t(v) * 100, 254); }
SInt32 ImageShiftInchesToMillimetres(SInt32 v) { return roundedQuotient(int64_t(v) * 254, 100); }

// Call this before the group's controls are put into the context, since three of them are cleared.
// The icon, ticket and handler fields are not touched; ImageShiftOpen makes a UPP only where the
// field is NULL, so a new context has to start zeroed.
void ImageShiftInitialize(CFBundleRef bundle, _ImageShiftContext* context, _IS_Options* options) {
  if (options) {
    options->valid = true;
    options->paperSize = 204;
    options->duplex = kSettingMapUnsetValue;
    options->option = kSettingMapUnsetValue;
    options->inches = true;
  }
  if (context) {
    // Only the pointer is kept. SetupButtonEventHandler edits the record through it, so the record
    // must live as long as the button can be pressed.
    context->options = options;
    context->bundle = bundle;
    context->label = NULL;
    context->summary = NULL;
    context->setupButton = NULL;
  }
}

// NULL doubles as the signal to ImageShiftSync that there is no shift to store and the ticket's
// key has to go.
CFMutableDictionaryRef ImageShiftCreateTicketFromOptions(const _IS_Options* options, JobContext) {
  if (!options || !options->valid || options->option == kSettingMapUnsetValue) return NULL;
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
  if (!dict) return NULL;
  WriteTicketValue(dict, CFSTR("Option"), options->option);
  WriteTicketValue(dict, CFSTR("Inches"), options->inches ? 1 : 0);
  // This marker tells ImageShiftSetOptionsFromTicket to convert the offsets back. Without it a
  // stored 3810 would be taken as 38.10 in instead of 1.50 in.
  CFDictionarySetValue(dict, CFSTR("FullPrecision"), kCFBooleanTrue);
  for (const OffsetKey& k : kOffsetKeys) {
    SInt32 value = options->*k.field;
    WriteTicketValue(dict, k.key,
                     options->inches ? ImageShiftInchesToDictionary(value) : ImageShiftMillimetresToDictionary(value));
  }
  return dict;
}

void ImageShiftSetOptionsFromTicket(_IS_Options* options, CFDictionaryRef dict) {
  if (!options) return;
  options->option = readNumber(dict, CFSTR("Option"), kSettingMapUnsetValue);
  // The unit has to be known before the offsets are converted, because it selects the conversion.
  // A dictionary without the key counts as inches.
  options->inches = readNumber(dict, CFSTR("Inches"), 1) != 0;
  for (const OffsetKey& k : kOffsetKeys) options->*k.field = readNumber(dict, k.key, 0);
  CFTypeRef precision = dict ? CFDictionaryGetValue(dict, CFSTR("FullPrecision")) : NULL;
  // Core Foundation has a single true object, so comparing pointers is enough; a number 1 does not
  // match. Without the marker the offsets stay as read, that is, already in the record's own unit.
  if (precision == kCFBooleanTrue) {
    for (const OffsetKey& k : kOffsetKeys) {
      SInt32& value = options->*k.field;
      value = options->inches ? ImageShiftDictionaryToInches(value) : ImageShiftDictionaryToMillimetres(value);
    }
  }
  options->valid = true;
}

CFStringRef CopyImageShiftSummary(CFBundleRef bundle, const _IS_Options* options, JobContext jobContext) {
  if (!options || !options->valid || options->option == kSettingMapUnsetValue)
    return copyText(bundle, jobContext != 0 ? CFSTR("UseJobSetting") : CFSTR("PrinterDefault"));
  const unsigned long decimals = options->inches ? 2 : 1;
  CFStringRef side1 = copyText(bundle, CFSTR("Side 1:"));
  CFStringRef side2 = copyText(bundle, CFSTR("Side 2:"));
  CFStringRef colon = copyText(bundle, CFSTR(":"));
  CFStringRef unit = copyText(bundle, options->inches ? CFSTR("Inch abbreviation") : CFSTR("Millimeter abbreviation"));
  CFStringRef x1 = CreateLocalizedCFStringFromNumberWithDecimals(options->X1, decimals);
  CFStringRef y1 = CreateLocalizedCFStringFromNumberWithDecimals(options->Y1, decimals);
  CFStringRef x2 = CreateLocalizedCFStringFromNumberWithDecimals(options->X2, decimals);
  CFStringRef y2 = CreateLocalizedCFStringFromNumberWithDecimals(options->Y2, decimals);
  // The arguments fill the placeholders by position, seven for each line, so a change to the
  // format needs the same change in the list. One colon and one unit string are used repeatedly
  // and released once below.
  CFStringRef text = CFStringCreateWithFormat(
      kCFAllocatorDefault, NULL, CFSTR("%@ X%@%@ %@, Y%@%@ %@\n%@ X%@%@ %@, Y%@%@ %@"), side1, colon, x1, unit,
      colon, y1, unit, side2, colon, x2, unit, colon, y2, unit);
  // CFRelease does not accept NULL, hence the test on each string.
  for (CFStringRef s : {side1, side2, colon, unit, x1, y1, x2, y2})
    if (s) CFRelease(s);
  // The constant is retained so that the caller's CFRelease balances in this case too.
  return text ? text : static_cast<CFStringRef>(CFRetain(kLocalizedStringNotFound));
}

OSStatus UpdateImageShiftSummary(CFBundleRef bundle, ControlRef textView, _IS_Options* options,
                                 JobContext jobContext) {
  if (!bundle || !textView || !options) return paramErr;
  CFStringRef text = CopyImageShiftSummary(bundle, options, jobContext);
  UpdateSummaryTextView(textView, text);
  CFRelease(text);
  return noErr;
}

// The context is handed to both handlers as user data, so it must stay at the same address while
// the controls exist. Controls that are NULL get no handler.
OSStatus ImageShiftOpen(WindowRef, ControlRef, _ImageShiftContext* context, _IS_Options* options) {
  if (!context) return paramErr;
  SetLocalizedStaticText(context->bundle, CFSTR("Image Shift Label"), context->label);
  SetLocalizedControlTitle(context->bundle, CFSTR("Setup..."), context->setupButton);
  if (context->summary) {
    SetupTextViewControl(context->summary, 9);
    UpdateImageShiftSummary(context->bundle, context->summary, options, 0);
  }
  // The UPPs are kept in the context and reused if the group is opened again; ImageShiftTerminate
  // frees them.
  if (!context->setupHandler) context->setupHandler = NewEventHandlerUPP(SetupButtonEventHandler);
  if (!context->iconHandler) context->iconHandler = NewEventHandlerUPP(IconEventHandler);
  if (context->setupButton)
    InstallControlEventHandler(context->setupButton, context->setupHandler, GetEventTypeCount(kGroupEvents),
                               kGroupEvents, context, NULL);
  if (context->icon)
    InstallControlEventHandler(context->icon, context->iconHandler, GetEventTypeCount(kGroupEvents), kGroupEvents,
                               context, NULL);
  return noErr;
}

OSStatus SetupButtonEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<_ImageShiftContext*>(userData);
  if (!context || GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlHit)
    return eventNotHandledErr;
  _IS_Options* options = context->options;
  if (!options) return eventNotHandledErr;
  SInt16 result = 0;
  // The dialog edits a copy and writes the record only on OK, so result 1 is the one outcome after
  // which the summary needs new text.
  OSStatus status = RunModalImageShiftDialog(1, 0, context, options, options->paperSize, options->duplex, &result);
  if (status == noErr && result == 1) UpdateImageShiftSummary(context->bundle, context->summary, options, 0);
  return status;
}

OSStatus IconEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<_ImageShiftContext*>(userData);
  if (!context || GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlDraw)
    return eventNotHandledErr;
  ControlRef control = NULL;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof control, NULL, &control);
  if (control && control == context->icon) DrawImage(kImageShiftPicture, control, false);
  return noErr;
}

// Storing goes from the record through its dictionary to the ticket. Reading goes the other way
// and also refreshes the summary. A direction other than 0 or 1 does nothing and returns noErr.
OSStatus ImageShiftSync(_ImageShiftContext* context, _IS_Options* options, Boolean direction, PMTicketRef ticket) {
  if (!context || !options || !ticket) return paramErr;
  if (direction == 0) {
    CFMutableDictionaryRef dict = ImageShiftCreateTicketFromOptions(options, 0);
    if (!dict) {
      // Back to the printer default: an earlier shift must not stay behind
      // (a missing key reads as the printer default).
      PMTicketReleaseItem(ticket, kImageShiftJobKey);
      return noErr;
    }
    OSStatus status = PMTicketSetCFDictionary(ticket, kImageShiftClient, kImageShiftJobKey, dict, false);
    CFRelease(dict);
    return status;
  }
  if (direction != 1) return noErr;
  CFDictionaryRef dict = NULL;
  // After a failed read the pointer is set back to NULL, so the record gets the values of an empty
  // dictionary: option unset, inches, zero offsets.
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kImageShiftJobKey, &dict) != noErr) dict = NULL;
  ImageShiftSetOptionsFromTicket(options, dict);
  UpdateImageShiftSummary(context->bundle, context->summary, options, 0);
  // Paper size and duplex come from other ticket entries. When an entry is absent the record keeps
  // its earlier value, but a stock that is present without a size makes paperSize unset.
  CFDictionaryRef stock = NULL;
  if (PMTicketGetCFDictionary(ticket, kPMTopLevel, kPMTopLevel, kJobLevelStockKey, &stock) == noErr && stock)
    options->paperSize = jobStockSize(stock);
  SInt32 duplex = 0;
  if (PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, kFinishingDuplexKey, &duplex) == noErr)
    options->duplex = duplex;
  // Kept without a retain, for RunModalImageShiftDialog to look up the duplex setting when the
  // record has none. The ticket must therefore outlive the use of the setup button.
  context->ticket = ticket;
  return noErr;
}

void ImageShiftTerminate(_ImageShiftContext* context, _IS_Options*) {
  if (!context) return;
  // Looping over the addresses of the fields lets each be cleared after its control is disposed,
  // so a second call finds nothing left to dispose.
  for (ControlRef* control : {&context->label, &context->summary, &context->setupButton}) {
    if (*control) DisposeControl(*control);
    *control = NULL;
  }
  if (context->setupHandler) DisposeEventHandlerUPP(context->setupHandler);
  if (context->iconHandler) DisposeEventHandlerUPP(context->iconHandler);
  context->setupHandler = NULL;
  context->iconHandler = NULL;
}
