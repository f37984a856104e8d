// The custom finishing dialog: a free label of at most 30 characters that
// the printer's operator acts on. Nib "Finishing", window "Custom",
// controls 'VPDE'.
//
// No process-wide state.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"

enum {
  kCustomImagePaneID = 1400,
  kCustomTextFieldID = 1401,
  kCustomLabelID = 1402,
  kCustomOKButtonID = 1,
  kCustomCancelButtonID = 2,
  kCustomFinishingMaxLength = 30,
};

// Runs the dialog on the panel's context. OK (enabled while the field is
// not empty) stores option 22 and the field's text as FinishingCustom;
// Cancel changes nothing. Answers the status of the nib or its window, else
// that of installing the picture's handler.
OSStatus RunModalCustomFinishingDialog(_PaperOutputContext* context);

OSStatus finishingCustomEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus CustomHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
// The field's text input ('text' kind 2): the text goes in first, then OK
// follows whether the field is empty.
OSStatus CustomFinishingTextInputEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
