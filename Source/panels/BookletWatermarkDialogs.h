// The dialogs the Booklet/Watermark panel's background-form commands open,
// reached through one table so that each command has a single call site.
//
// Every slot is filled in BookletWatermarkDialogs.cpp (tests put their own
// stand-ins there). A slot left NULL makes the command that would open it
// answer eventNotHandledErr (-9874) and change nothing.
//
// Process-wide state (BookletWatermarkDialogs.cpp):
//   gBookletWatermarkDialogs   the run functions of the dialogs; main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

class BackgroundFormsOptions;

// The background-form setup dialog's mode: who opens it. The mode does not
// change the dialog.
enum : SInt32 {
  kBackgroundFormSetupFromPanel = 0,      // the Booklet/Watermark panel's "Setup..."
  kBackgroundFormSetupFromSavedForm = 1,  // the "Saved Background Form" dialog
};

// The run function of each dialog the panel opens, or NULL while it is not
// built. Both work directly on the caller's record; *result (when given) is
// 1 for OK, 2 for Cancel.
struct BookletWatermarkDialogs {
  OSStatus (*backgroundFormSetup)(CFBundleRef, SInt32 mode, BackgroundFormsOptions*, SInt16* result);
                                                                      // RunModalBackgroundFormSetup
};

extern BookletWatermarkDialogs gBookletWatermarkDialogs;
