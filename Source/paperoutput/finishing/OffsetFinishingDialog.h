// The offset and subset stacking dialog: how sets (and subsets of a number
// of pages) are offset in the output tray. Nib "OffsetSelection", window
// "Offset", controls 'Vshl'.
//
// No process-wide state.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"

#define kOffsetNib CFSTR("OffsetSelection")

enum {
  kOffsetImagePaneID = 1500,
  kOffsetPopupID = 1501,
  kOffsetSubsetCheckBoxID = 1502,
  kOffsetPagesPerSubsetFieldID = 1503,
  kOffsetPagesPerSubsetArrowsID = 1504,
  kOffsetOKButtonID = 1,
  kOffsetCancelButtonID = 2,
  kOffsetMaximumPagesPerSubset = 99999,
};

// Runs the dialog on the panel's context. OK stores the popup's position as
// FinishingOffset, the check box as FinishingOffsetEnableSubset and, while
// subsets are on, the pages per subset; Cancel changes nothing. Answers the
// status of the nib or its window, else that of installing the picture's
// handler.
//
// Turning subsets on (the check box, or offsetting subsets in the popup)
// gives the field and its arrows back the pages per subset the dialog
// opened with, or 1 when that was none, so that what the field shows is
// what OK stores.
OSStatus RunModalOffsetFinishingDialog(_PaperOutputContext* context);

OSStatus finishingOffsetEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus OffsetHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
