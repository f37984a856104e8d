// The custom value dialog: one text field, limited in length, whose text
// the user confirms or cancels. Nib "Utilities", window "CustomValue".
#pragma once

#include "platform/ui.h"

enum {
  // The dialog's text field.
  kCustomValueFieldSignature = 'VPDE',
  kCustomValueFieldID = 123456,
  kCustomValueHelpCommand = 'Vhlp'
};

// Shows the dialog app-modally with the keyboard focus in the field, the
// field limited to (minLength, maxLength) characters and preset with *value
// when value and *value are given. OK is enabled while the text is at least
// the minimum length. *result is 1 on OK and 2 on Cancel; on OK *value
// receives the field's text (the caller releases it), otherwise *value is
// NULL. value and result may be NULL. Answers the error of making the nib
// or its window, else the status of installing the dialog's handler.
OSStatus RunModalCustomValueDialog(CFBundleRef bundle, long minLength, long maxLength, CFStringRef* value,
                                   short* result);

// The dialog's window handler: its commands and the field's length events.
OSStatus CustomValueEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
