/*
 * Keeps a little-arrows control, its text field and an optional mirror control on one value, with
 * the arrows' 32-bit value as the reference. Typed text is checked character by character, put
 * into the field by the next handler and then parsed into the arrows, leaving the text as typed.
 * Arrow clicks, slider moves and loss of focus go the other way, through SetSpinControlValue,
 * which writes the text again from the arrows. Partners are looked up at each use from properties
 * on the controls, so 'edit' must be set before CreateSpinControl runs.
 */
#include "services/SpinControl.h"

#include <cmath>
#include <string>

#include "platform/system.h"
#include "services/InputLimits.h"
#include "services/LocalizedText.h"

// Process-wide state of this file: sNumbers, the current locale's
// decimal-style formatter, its separators and the set of characters a spin
// field accepts, kept until the current locale changes; the handler and
// action UPPs, made on first use.

namespace {

// Owns both CF references, which currentNumbers releases before it fills the struct again.
// groupingSeparator stays empty when there is no formatter or it names no separator.
struct LocaleNumbers {
  std::u16string localeID;
  CFNumberFormatterRef formatter = nullptr;
  CFCharacterSetRef accepted = nullptr;
  std::u16string groupingSeparator;
};
LocaleNumbers sNumbers;
EventHandlerUPP sSpinHandler = nullptr;
ControlActionUPP sArrowsAction = nullptr;

// NULL and an empty string both come out empty, which is why SpinControlParseText reads a NULL
// text as 0.
std::u16string charsOf(CFStringRef s) {
  std::u16string out;
  if (!s) return out;
  out.resize(static_cast<size_t>(CFStringGetLength(s)));
  if (!out.empty()) CFStringGetCharacters(s, CFRangeMake(0, CFIndex(out.size())), reinterpret_cast<UniChar*>(out.data()));
  return out;
}

CFStringRef stringOf(const std::u16string& s) {
  return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(s.data()), CFIndex(s.size()));
}

// The formatter and accepted set of the current locale, made again when
// the locale has changed since they were made. NULL fields when the locale
// or its formatter cannot be made.
const LocaleNumbers& currentNumbers() {
  CFLocaleRef locale = CFLocaleCopyCurrent();
  // With no locale to compare, the cache is answered as it stands: empty before the first success,
  // otherwise that of the last locale.
  if (!locale) return sNumbers;
  std::u16string id = charsOf(CFLocaleGetIdentifier(locale));
  // A missing formatter also leads here, so a failed creation is tried again on the next call. The
  // old references must be released before the struct is reset, which drops the pointers.
  if (!sNumbers.formatter || id != sNumbers.localeID) {
    if (sNumbers.formatter) CFRelease(sNumbers.formatter);
    if (sNumbers.accepted) CFRelease(sNumbers.accepted);
    sNumbers = LocaleNumbers{};
    sNumbers.localeID = id;
    sNumbers.formatter = CFNumberFormatterCreate(nullptr, locale, kCFNumberFormatterDecimalStyle);
    CFMutableCharacterSetRef accepted =
        CFCharacterSetCreateMutableCopy(nullptr, CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit));
    CFCharacterSetAddCharactersInString(accepted, CFSTR("-"));
    if (sNumbers.formatter) {
      auto decimal = static_cast<CFStringRef>(
          CFNumberFormatterCopyProperty(sNumbers.formatter, kCFNumberFormatterDecimalSeparator));
      if (decimal) {
        CFCharacterSetAddCharactersInString(accepted, decimal);
        CFRelease(decimal);
      }
      auto grouping = static_cast<CFStringRef>(
          CFNumberFormatterCopyProperty(sNumbers.formatter, kCFNumberFormatterGroupingSeparator));
      // The grouping separator is only remembered for the parser to strip; it is not added to the
      // accepted set.
      if (grouping) {
        sNumbers.groupingSeparator = charsOf(grouping);
        CFRelease(grouping);
      }
    }
    sNumbers.accepted = accepted;
  }
  CFRelease(locale);
  return sNumbers;
}

// A property of any size other than four bytes counts as absent.
bool readSInt32(ControlRef control, OSType tag, SInt32* value) {
  ByteCount actual = 0;
  return GetControlProperty(control, kSpinPropertyCreator, tag, sizeof *value, &actual, value) == noErr &&
         actual == sizeof *value;
}

// Asks only for the size, so the property's presence counts and its content does not.
bool hasProperty(ControlRef control, OSType tag) {
  ByteCount size = 0;
  return GetControlPropertySize(control, kSpinPropertyCreator, tag, &size) == noErr;
}

// The control whose ID number the holder's property names, with the
// holder's own signature, in the holder's window.
ControlRef partnerOf(ControlRef holder, OSType tag) {
  // Found afresh on each call, so a partner that has left the window gives NULL rather than a
  // stale reference.
  SInt32 number = 0;
  if (!holder || !readSInt32(holder, tag, &number)) return nullptr;
  ControlID id{0, 0};
  if (GetControlID(holder, &id) != noErr) return nullptr;
  id.id = number;
  ControlRef found = nullptr;
  if (GetControlByID(GetControlOwner(holder), &id, &found) != noErr) return nullptr;
  return found;
}

// Unlike the other links, this property holds the ControlRef itself and not an ID number, so the
// handle is checked before use.
ControlRef redrawControlOf(ControlRef arrows) {
  ControlRef control = nullptr;
  ByteCount actual = 0;
  if (GetControlProperty(arrows, kSpinPropertyCreator, kSpinRedrawControlTag, sizeof control, &actual, &control) !=
          noErr ||
      actual != sizeof control || !IsValidControlHandle(control))
    return nullptr;
  return control;
}

// 'decs', within what a 32-bit value can carry (0 when absent).
SInt32 decimalsOf(ControlRef arrows) {
  SInt32 decimals = 0;
  if (!readSInt32(arrows, kSpinDecimalsTag, &decimals)) return 0;
  // Nine is the limit because 10^9 still fits a signed 32-bit value and 10^10 does not; -2 reads
  // as 0 and 12 as 9.
  return decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
}

// The suffix the arrows' text carries, or 0.
UniChar suffixOf(ControlRef arrows) {
  if (hasProperty(arrows, kSpinAngleTag)) return kSpinDegreeCharacter;
  if (hasProperty(arrows, kSpinPercentTag)) return '%';
  return 0;
}

// Stores the reference itself. The two CFBoolean constants live as long as the process, so nothing
// is retained and SpinControlIsInputValid can compare pointers.
void setValid(ControlRef arrows, bool valid) {
  CFBooleanRef flag = valid ? kCFBooleanTrue : kCFBooleanFalse;
  SetControlProperty(arrows, kSpinPropertyCreator, kSpinValidTag, sizeof flag, &flag);
}

// Redraws 'xdrw' and gives 'othr' the arrows' value.
void updateCompanions(ControlRef arrows) {
  if (ControlRef redraw = redrawControlOf(arrows)) Draw1Control(redraw);
  if (ControlRef other = partnerOf(arrows, kSpinOtherControlTag)) {
    SetControl32BitValue(other, GetControl32BitValue(arrows));
    Draw1Control(other);
  }
}

OSStatus spinTextInput(EventHandlerCallRef nextHandler, EventRef event, ControlRef field, bool returnBeeps) {
  std::u16string typed;
  if (!ReadTypedText(event, &typed)) return CallNextEventHandler(nextHandler, event);
  // The validator takes bytes, not characters: three typed characters are passed as 6.
  if (!SpinControlValidateInput(reinterpret_cast<const UniChar*>(typed.data()), long(typed.size() * sizeof(char16_t)))) {
    SysBeep(10);
    // noErr ends the event here, so the refused text never reaches the field.
    return noErr;
  }
  if (returnBeeps && !typed.empty() && (typed[0] == kReturnCharCode || typed[0] == kEnterCharCode)) {
    SysBeep(10);
    // Return and Enter are not passed to the next handler, and this status lets the event travel
    // on to other handlers.
    return eventNotHandledErr;
  }
  // The next handler puts the text into the field, so parsing has to wait for it. The field is
  // checked again because handling the event may have disposed of it.
  OSStatus status = CallNextEventHandler(nextHandler, event);
  if (status == noErr && IsValidControlHandle(field)) SpinControlValidate(field);
  return status;
}

}  // namespace

// With "." as decimal separator and "," as grouping separator, "1,234.5%" with one decimal and
// suffix "%" becomes 1234.5 and gives 12345. On false, *value is left alone.
bool SpinControlParseText(CFStringRef text, SInt32 decimals, UniChar suffix, SInt32* value) {
  std::u16string chars = charsOf(text);
  // Removes one suffix at the very end; a text of the suffix alone becomes empty and so counts as
  // 0.
  if (suffix && !chars.empty() && chars.back() == suffix) chars.pop_back();
  if (chars.empty()) {
    *value = 0;
    return true;
  }
  const LocaleNumbers& numbers = currentNumbers();
  if (!numbers.formatter) return false;
  if (!numbers.groupingSeparator.empty()) {
    std::u16string kept;
    for (char16_t c : chars)
      if (numbers.groupingSeparator.find(c) == std::u16string::npos) kept += c;
    chars = std::move(kept);
    // A text made up of separators alone is refused, whereas an empty one is 0.
    if (chars.empty()) return false;
  }
  CFStringRef cleaned = stringOf(chars);
  CFNumberRef number = CFNumberFormatterCreateNumberFromString(nullptr, numbers.formatter, cleaned, nullptr, 0);
  CFRelease(cleaned);
  if (!number) return false;
  double parsed = 0;
  CFNumberGetValue(number, kCFNumberFloat64Type, &parsed);
  CFRelease(number);
  // Rounding absorbs binary error: 0.29 times 100 comes out just under 29 and would be cut to 28.
  // Halves go away from zero.
  const double scaled = std::round(parsed * std::pow(10.0, decimals));
  // The range is tested while still in floating point, since converting a double that does not fit
  // to SInt32 is undefined.
  if (!std::isfinite(scaled) || scaled < double(INT32_MIN) || scaled > double(INT32_MAX)) return false;
  *value = static_cast<SInt32>(scaled);
  return true;
}

Boolean SpinControlValidateInput(const UniChar* chars, long byteCount) {
  const size_t count = byteCount > 0 && chars ? size_t(byteCount) / sizeof(UniChar) : 0;
  // Comes before the set test, which would refuse editing keys such as Backspace.
  if (IsOnlyControlCharacters(chars, count)) return true;
  CFCharacterSetRef accepted = currentNumbers().accepted;
  if (!accepted) return false;
  // Tests membership only, not order: "1-2" passes here and is left to the parser.
  for (size_t i = 0; i < count; ++i)
    if (!CFCharacterSetIsCharacterMember(accepted, chars[i])) return false;
  return true;
}

void SpinControlValidate(ControlRef textField) {
  if (!textField) return;
  CFStringRef text = CopyFieldText(textField);
  if (!text) return;
  ControlRef arrows = partnerOf(textField, kSpinArrowsTag);
  if (!arrows) {
    CFRelease(text);
    return;
  }
  SInt32 value = 0;
  const bool parsed = SpinControlParseText(text, decimalsOf(arrows), suffixOf(arrows), &value);
  CFRelease(text);
  if (!parsed) {
    // Not a number: the arrows keep their value, and the dialog knows the
    // text cannot be taken.
    setValid(arrows, false);
    return;
  }
  SetControl32BitValue(arrows, value);
  // Reading the value back reveals clamping: with a maximum of 100, typing 250 leaves the arrows
  // at 100 and 'vald' false.
  setValid(arrows, GetControl32BitValue(arrows) == value);
  updateCompanions(arrows);
}

Boolean SpinControlIsInputValid(ControlRef control) {
  CFBooleanRef flag = nullptr;
  ByteCount actual = 0;
  if (!control ||
      GetControlProperty(control, kSpinPropertyCreator, kSpinValidTag, sizeof flag, &actual, &flag) != noErr ||
      actual != sizeof flag)
    return false;
  return flag == kCFBooleanTrue;
}

OSStatus SetSpinControlValue(ControlRef arrows, long value, unsigned char) {
  if (!arrows) return paramErr;
  // A long may be wider than 32 bits, so it is pinned before narrowing; otherwise a large value
  // could wrap into the range.
  const SInt32 wanted = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<SInt32>(value);
  SetControl32BitValue(arrows, wanted);
  const SInt32 shown = GetControl32BitValue(arrows);
  // Compares with the caller's value, not the pinned one, so a cut at either step is reported.
  const bool clamped = shown != value;
  if (ControlRef redraw = redrawControlOf(arrows)) Draw1Control(redraw);
  if (ControlRef field = partnerOf(arrows, kSpinEditFieldTag)) {
    if (CFStringRef number = CreateLocalizedCFStringFromNumberWithDecimals(shown, decimalsOf(arrows))) {
      CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, number);
      CFRelease(number);
      if (UniChar suffix = suffixOf(arrows)) CFStringAppendCharacters(text, &suffix, 1);
      SetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof(CFStringRef), &text);
      CFRelease(text);
      Draw1Control(field);
    }
    // The field now stands for a value within the range, so an earlier false from typing is
    // cleared. Arrows without a field keep their flag.
    setValid(arrows, true);
  }
  if (ControlRef other = partnerOf(arrows, kSpinOtherControlTag)) {
    SetControl32BitValue(other, shown);
    Draw1Control(other);
  }
  if (clamped) {
    SysBeep(10);
    return paramErr;
  }
  return noErr;
}

void SpinControlArrowsActionProc(ControlRef arrows, ControlPartCode part) {
  if (!arrows || part == kControlNoPart) return;
  if (part != kControlUpButtonPart && part != kControlDownButtonPart) return;
  SInt32 step = 1;
  Size actual = 0;
  if (GetControlData(arrows, kControlEntireControl, kControlLittleArrowsIncrementValueTag, sizeof step, &step,
                     &actual) != noErr)
    step = 1;
  // 64-bit arithmetic keeps value plus step from overflowing near the 32-bit limits before it is
  // cut to the range.
  const long long value = GetControl32BitValue(arrows);
  const long long minimum = GetControl32BitMinimum(arrows);
  const long long maximum = GetControl32BitMaximum(arrows);
  long long next = value;
  // A step that would overshoot stops at the limit: 95 plus 10 with a maximum of 100 gives 100,
  // and only the next click beeps.
  if (part == kControlUpButtonPart) {
    if (value < maximum)
      next = std::min(value + step, maximum);
    else
      SysBeep(10);
  } else {
    if (value > minimum)
      next = std::max(value - step, minimum);
    else
      SysBeep(10);
  }
  SetSpinControlValue(arrows, static_cast<long>(next), 0);
  // Paces the auto-repeat of a held arrow.
  Delay(1, nullptr);
}

void SpinSliderActionProc(ControlRef slider, ControlPartCode part) {
  if (!slider || part == kControlNoPart) return;
  // If the arrows name this slider in 'othr', the value comes back to it after clamping.
  if (ControlRef arrows = partnerOf(slider, kSpinArrowsTag)) SetSpinControlValue(arrows, GetControl32BitValue(slider), 0);
}

OSStatus SpinControlEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData) {
  auto field = static_cast<ControlRef>(userData);
  const UInt32 cls = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (cls == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent)
    return spinTextInput(nextHandler, event, field, true);
  if (cls == kEventClassControl && kind == kEventControlSetFocusPart) {
    // The field is still the focus while it hears that it loses it: show
    // the arrows' value in its normal form.
    ControlRef focus = nullptr;
    if (GetKeyboardFocus(GetControlOwner(field), &focus) == noErr && focus == field) {
      // Replaces whatever was typed: a 250 that the arrows clamped to 100 now reads 100, and
      // 'vald' becomes true again.
      if (ControlRef arrows = partnerOf(field, kSpinArrowsTag)) SetSpinControlValue(arrows, GetControl32BitValue(arrows), 0);
    }
    return eventNotHandledErr;
  }
  return eventNotHandledErr;
}

OSStatus SpinControlTextInputEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData) {
  return spinTextInput(nextHandler, event, static_cast<ControlRef>(userData), false);
}

OSStatus CreateSpinControl(ControlRef arrows) {
  if (!arrows) return paramErr;
  if (!sArrowsAction) sArrowsAction = NewControlActionUPP(SpinControlArrowsActionProc);
  // Set before the field is looked up, so the arrows still step when this function answers an
  // error.
  SetControlAction(arrows, sArrowsAction);
  SInt32 fieldNumber = 0;
  ByteCount actual = 0;
  // Read here only for its status, which tells a missing property from a number that matches no
  // control (errUnknownControl); partnerOf reads it again.
  OSStatus status = GetControlProperty(arrows, kSpinPropertyCreator, kSpinEditFieldTag, sizeof fieldNumber, &actual,
                                       &fieldNumber);
  if (status != noErr) return status;
  ControlRef field = partnerOf(arrows, kSpinEditFieldTag);
  if (!field) return errUnknownControl;
  if (!sSpinHandler) sSpinHandler = NewEventHandlerUPP(SpinControlEventHandler);
  static const EventTypeSpec kEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                          {kEventClassControl, kEventControlSetFocusPart}};
  return InstallControlEventHandler(field, sSpinHandler, GetEventTypeCount(kEvents), kEvents, field, nullptr);
}

void DisposeSpinControl(ControlRef) {}
