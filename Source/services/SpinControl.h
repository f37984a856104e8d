// Spin controls: little arrows bound to a text field (and optionally to a
// slider and a mirror control) editing a whole number that may carry a
// fixed number of decimals and a degree or percent suffix.
//
// Control properties of creator 'SPIN'. IDs are ControlID numbers whose
// signature is the signature of the control holding the property; the
// controls are found in the same window.
//   on the arrows: 'edit' (SInt32) the field showing the value; 'decs'
//   (SInt32) decimals, the value being the shown number times 10^decs
//   (absent = 0); 'angl' (any) the text ends with U+02DA; 'perc' (any, when
//   'angl' is absent) the text ends with "%"; 'othr' (SInt32) a control (a
//   slider) mirroring the value; 'xdrw' (ControlRef) a control redrawn after
//   every change; 'vald' (CFBooleanRef) whether the last value taken from
//   the text was a number within the arrows' minimum and maximum.
//   on the field or slider: 'arro' (SInt32) the arrows it belongs to.
// The arrows' minimum and maximum bound the value; their step is their
// 'incr' data (1 when it cannot be read).
//
// Process-wide state (SpinControl.cpp): the number formatter and the set of
// characters a field accepts, both for the current locale and made again
// only when the locale changes.
#pragma once

#include "platform/ui.h"

enum {
  kSpinPropertyCreator = 'SPIN',
  kSpinEditFieldTag = 'edit',
  kSpinDecimalsTag = 'decs',
  kSpinAngleTag = 'angl',
  kSpinPercentTag = 'perc',
  kSpinOtherControlTag = 'othr',
  kSpinRedrawControlTag = 'xdrw',
  kSpinValidTag = 'vald',
  kSpinArrowsTag = 'arro'
};

// The character a degree value ends with (U+02DA, ring above).
enum { kSpinDegreeCharacter = 0x02DA };

// Binds the arrows to their 'edit' field: installs the spin handler on the
// field ({'text', 2} and {'cntl', 7}) and sets the arrows' action procedure.
// paramErr for NULL; otherwise the status of finding the field (0 when the
// arrows name one that is there; the action procedure is set in any case).
OSStatus CreateSpinControl(ControlRef arrows);
// Nothing to do: the handlers go with the controls.
void DisposeSpinControl(ControlRef arrows);

// Sets the arrows' value, the field's text (in the current locale's
// decimal style, with the suffix), 'vald' (true) and the mirror control.
// A value outside the arrows' range is clamped, shown clamped everywhere,
// beeps and answers paramErr (-50); otherwise noErr. flag is not used.
OSStatus SetSpinControlValue(ControlRef arrows, long value, unsigned char flag);

// The arrows' action procedure: steps up (part 20) or down (part 21) by the
// increment within the range, beeping at the limits.
void SpinControlArrowsActionProc(ControlRef arrows, ControlPartCode part);
// Live action procedure of a slider bound to arrows by its 'arro'.
void SpinSliderActionProc(ControlRef slider, ControlPartCode part);

// The handler CreateSpinControl installs on the field (user data = field).
OSStatus SpinControlEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
// A text-input handler a dialog may install on a spin field itself: as the
// spin handler's text rule, without the Return and Enter case.
OSStatus SpinControlTextInputEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);

// The arrows' 'vald'; false when absent.
Boolean SpinControlIsInputValid(ControlRef control);
// Whether typed text (byteCount / 2 UTF-16 characters) may go into a spin
// field: edit keys, or only digits, the locale's decimal separator and "-".
Boolean SpinControlValidateInput(const UniChar* chars, long byteCount);
// Takes the value from the field's text after an edit: sets the arrows
// (which clamp), 'vald', the redraw control and the mirror control. The
// text itself stays as typed.
void SpinControlValidate(ControlRef textField);

// The value a spin text stands for: the suffix and the locale's grouping
// separators removed, the rest one number in the locale's decimal style,
// times 10^decimals rounded to the nearest whole number. An empty text is
// 0. False for text that is not one number, or a value outside 32 bits.
bool SpinControlParseText(CFStringRef text, SInt32 decimals, UniChar suffix, SInt32* value);
