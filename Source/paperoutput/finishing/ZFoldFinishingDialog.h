// The Z-fold half sheet dialog: the half-folded sheet bound on the left or
// on the right. Nib "Finishing", window "ZFoldHalfSheet", controls 'Vshl'.
//
// No process-wide state.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"
#include "services/SettingMap.h"

enum {
  kZFoldRadioGroupID = 2000,
  kZFoldLeftPaneID = 2001,
  kZFoldRightPaneID = 2002,
  kZFoldLabelID = 2003,
  kZFoldOKButtonID = 1,
  kZFoldCancelButtonID = 2,
};

// The radio group's choices, in group order.
extern const _SettingMap ZFoldMap[];

// Runs the dialog on the panel's context. OK stores the bind (38 left, 39
// right) and, for either, option 36 with the staples, punch, fold and bind
// cleared and square fold and trim off; Cancel changes nothing. Answers the
// status of the nib or its window, else that of installing the pictures'
// handler.
OSStatus RunModalZFoldFinishingDialog(_PaperOutputContext* context);

OSStatus finishingZFoldEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus ZFoldHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
