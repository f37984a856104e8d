// Input limiting: a text field (edit text or combo box) limited in length
// and in the characters that may be typed, which reports after each edit
// whether its text is empty, too short or long enough, so that a dialog can
// enable its OK button.
//
// The limits are control properties of creator 'VPDE' on the field:
// - 'Vlen' (SInt32): the maximum length in UTF-16 characters; absent = none;
// - 'Vmln' (SInt32): the minimum length; absent = 1;
// - 'Vchr' (CFCharacterSetRef, retained by the field): the characters that
//   may be typed; absent = any.
// The events go to the field's own target (and so on to its window), class
// 'VPDE', with the field as the direct object ('----', typeControlRef).
//
// Process-wide state (InputLimits.cpp): the limiting handler's UPP, made on
// first use.
#pragma once

#include <string>

#include "platform/ui.h"

enum {
  kInputLimitPropertyCreator = 'VPDE',
  kInputLimitMaxLengthTag = 'Vlen',
  kInputLimitMinLengthTag = 'Vmln',
  kInputLimitCharactersTag = 'Vchr',
  // The handler the field carries (EventHandlerRef), so that limiting a
  // field again only changes its limits.
  kInputLimitHandlerTag = 'Vhnd'
};

enum {
  kEventClassInputLimit = 'VPDE',
  // The text is not empty and at least the minimum length (also: an item
  // was picked from a combo box's list).
  kEventInputLongEnough = 'ICso',
  // The text is not empty but shorter than the minimum length.
  kEventInputTooShort = 'ICfw',
  // The text is empty.
  kEventInputEmpty = 'ICno'
};

// Sets or removes the limits (minLength < 1 removes 'Vmln', maxLength < 1
// removes 'Vlen', a NULL set removes 'Vchr') and makes sure the field
// carries the limiting handler, once. paramErr for a NULL field; otherwise
// the status of installing the handler (noErr when it is there already).
OSStatus LimitInputLengthAndCharacters(ControlRef textControl, long minLength, long maxLength,
                                       CFCharacterSetRef allowed);

// The limiting handler: text input ({'text', 2}), dispose ({'cntl', 1001})
// and combo-box list choice ({'hicb', 1}); user data = the field.
OSStatus LimitInputEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);

// Helpers shared with the spin control.

// The UTF-16 text a text-input event carries ('tstx', 'utxt'); false when it
// has none.
bool ReadTypedText(EventRef event, std::u16string* text);
// True when every character is a control character (backspace, delete, the
// arrow keys, return and the like): an edit key, not text.
bool IsOnlyControlCharacters(const UniChar* chars, size_t count);
// The field's text (caller releases), or NULL when it cannot be read.
CFStringRef CopyFieldText(ControlRef field);
