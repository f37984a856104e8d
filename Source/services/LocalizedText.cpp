// Localized texts and locale-aware numbers.
#include "services/LocalizedText.h"

#include <climits>
#include <cmath>

void ApplyStaticText(ControlRef staticText, CFStringRef text) {
  if (!staticText || !text) return;
  SetControlData(staticText, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text);
  Draw1Control(staticText);
}

void ApplyControlTitle(ControlRef control, CFStringRef text) {
  if (!control || !text) return;
  SetControlTitleWithCFString(control, text);
  Draw1Control(control);
}

void ApplyWindowTitle(WindowRef window, CFStringRef text) {
  if (!window || !text) return;
  SetWindowTitleWithCFString(window, text);
}

CFStringRef CreateLocalizedCFStringFromNumberWithDecimals(long value, unsigned long decimals) {
  CFLocaleRef locale = CFLocaleCopyCurrent();
  if (!locale) return NULL;
  CFNumberFormatterRef formatter = CFNumberFormatterCreate(kCFAllocatorDefault, locale, kCFNumberFormatterDecimalStyle);
  // Released before the formatter is checked, so that the failing path drops the locale too.
  CFRelease(locale);
  if (!formatter) return NULL;

  // A digit count beyond the 32-bit range is no count the formatter can take.
  SInt32 minFraction = decimals > static_cast<unsigned long>(INT32_MAX) ? INT32_MAX : static_cast<SInt32>(decimals);
  CFNumberRef digits = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &minFraction);
  // The minimum keeps trailing zeros: 1200 with 2 decimals is 12 after the division and reads
  // "12.00" in an English locale, not "12".
  CFNumberFormatterSetProperty(formatter, kCFNumberFormatterMinFractionDigits, digits);
  CFRelease(digits);

  CFStringRef text;
  // Without decimals the value stays an integer and does not pass through Float32, which cannot
  // hold every whole number above 16777216.
  if (decimals == 0) {
    SInt32 whole = static_cast<SInt32>(value);
    text = CFNumberFormatterCreateStringWithValue(kCFAllocatorDefault, formatter, kCFNumberSInt32Type, &whole);
  } else {
    Float32 quotient = static_cast<Float32>(value) / static_cast<Float32>(std::pow(10.0, static_cast<double>(decimals)));
    // The number is handed over by address, so the type constant has to match the variable:
    // kCFNumberFloat32Type for the Float32 here, kCFNumberSInt32Type for the SInt32 above.
    text = CFNumberFormatterCreateStringWithValue(kCFAllocatorDefault, formatter, kCFNumberFloat32Type, &quotient);
  }
  CFRelease(formatter);
  return text;
}
