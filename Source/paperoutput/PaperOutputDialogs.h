// The dialogs the Paper/Output panel's commands open, reached through one
// table so that each command has a single call site: the saved-job and
// background-form setups of the job type, every finishing dialog, the pad
// printing and the booklet creation dialogs, and the records the last two
// exchange with the panel.
//
// Every slot is filled in PaperOutputDialogs.cpp (tests put their own
// stand-ins there). A slot left NULL makes the command that would open it
// answer eventNotHandledErr and change nothing.
//
// Process-wide state (PaperOutputDialogs.cpp):
//   gPaperOutputDialogs   the run functions of the dialogs; main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct _PaperOutputContext;
class BackgroundFormsOptions;
class Stock;

// What the booklet creation dialog edits: a copy of the panel's booklet
// fields, copied back whatever the outcome (the dialog changes them only on
// OK).
struct _BookletCreationParams {
  CFBundleRef bundle;
  SInt32 bookletFold;    // 1 none, 43 booklet fold, 53 booklet fold and staple
  SInt32 bookletLayout;  // 1 booklet layout on, 2 off
  SInt32 drawOutlines;   // 2 draw page outlines, 1 do not
  SInt32 newPaperSize;   // paper-size code of the booklet, 0x80000000 = the job's size
  SInt32 gutter;         // 0 to 216
  SInt32 creep;          // tenths, 0 to 10
};

// What the pad printing dialog edits: zero-filled by the panel and filled
// from its context; the panel takes the values over when padsEnabled is 1
// after the dialog. The dialog's own working fields follow these.
struct _PadPrintCreationParam {
  SInt32 padPopupState;       // 1 after "Enabled" was chosen, 2 after "Disabled"
  Stock* padBackCoverStock;   // the panel's back-cover stock, edited in place
  CFBundleRef bundle;
  SInt32 pagesPerPad;
  SInt32 numberOfPads;
  Boolean padsEnabled;
  CFStringRef backCoverText;  // owned by the record: "Printer Default", "No Back Cover" or "Blank Back Cover"
  SInt32 padBackCoverIndex;   // 1 printer default, 2 no back cover, 3 blank back cover
  Boolean padsCountDefault;
  Boolean pagesPerPadDefault;
};

// The run function of each dialog the panel opens, or NULL while it is not
// built.
struct PaperOutputDialogs {
  // Job type setups.
  OSStatus (*savedJob)(void* panelContext);                                     // RunModalSavedJobDialog
  OSStatus (*backgroundFormSetup)(CFBundleRef, BackgroundFormsOptions*, SInt16* result);
                                                                                // RunModalCreateBackgroundFormSetup
  // Finishing dialogs; each edits the panel context's finishing fields on OK.
  OSStatus (*oneStaple)(_PaperOutputContext*);                                 // RunModal1StapleFinishingDialog
  OSStatus (*twoStaples)(_PaperOutputContext*);                                // RunModal2StaplesFinishingDialog
  OSStatus (*centerStaple)(_PaperOutputContext*);                              // RunModalCenterStapleFinishingDialog
  OSStatus (*bind)(_PaperOutputContext*);                                      // RunModalBindFinishingDialog
  OSStatus (*holePunch)(SInt32 holes, _PaperOutputContext*);                   // RunModalHolePunchFinishingDialog
  OSStatus (*zFold)(_PaperOutputContext*);                                     // RunModalZFoldFinishingDialog
  OSStatus (*custom)(_PaperOutputContext*);                                    // RunModalCustomFinishingDialog
  OSStatus (*multiple)(_PaperOutputContext*);                                  // RunModalMultipleFinishingDialog
  OSStatus (*advancedFold)(_PaperOutputContext*);                              // RunModalAdvancedFoldFinishingDialog
  OSStatus (*offset)(_PaperOutputContext*);                                    // RunModalOffsetFinishingDialog
  OSStatus (*coilPunch)(_PaperOutputContext*);                                 // RunModalCoilPunchFinishingDialog
  // Pads and booklets.
  OSStatus (*padPrint)(_PadPrintCreationParam*);                               // RunModalPadPrintDialog
  OSStatus (*bookletCreation)(_BookletCreationParams*, void* panelContext);    // RunModalBookletCreationDialog
};

extern PaperOutputDialogs gPaperOutputDialogs;
