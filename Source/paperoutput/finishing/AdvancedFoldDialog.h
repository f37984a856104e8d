// The advanced fold dialog: one of seven fold types (bi-fold single sheet
// inside or outside, bi-fold multiple sheets, C tri-fold inside or outside,
// Z tri-fold inside or outside), each offered only when its finisher
// feature is installed; the rows of the folds not installed are taken out
// and the rows below move up. The dialog also carries the square-fold and
// trim settings through its context (its own square-fold and trim rows stay
// hidden).
//
// The fold selected at the start is the context's when its row is shown,
// else the first row shown; OK is disabled while no fold is offered. Only
// 'ok  ' confirms: a loop ended any other way writes nothing.
//
// No process-wide state.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"
#include "platform/ui.h"

#define kAdvancedFoldWindow CFSTR("Fold")

// Controls of window "Fold" (signature 'VPDE'): each fold row an image pane
// (1100, 1102, .. 1112) and its radio (1101, .. 1113); the square-fold row
// 1114 and 1115 ('SFOL'), the trim row 1116 and 1117 ('TRIM'); buttons 1
// OK, 2 Cancel, 3 Help. Rows are 54 pixels apart.
enum {
  kAdvancedFoldFirstControlID = 1100,
  kAdvancedFoldSquareFoldPaneID = 1114,
  kAdvancedFoldSquareFoldButtonID = 1115,
  kAdvancedFoldTrimPaneID = 1116,
  kAdvancedFoldTrimButtonID = 1117,
  kAdvancedFoldOKButtonID = 1,
  kAdvancedFoldCancelButtonID = 2,
  kAdvancedFoldHelpButtonID = 3,
  kAdvancedFoldRowPitch = 54,
};

enum : UInt32 {
  kAdvancedFoldSquareFoldCommand = 'SFOL',
  kAdvancedFoldTrimCommand = 'TRIM',
};

// Runs the dialog on the panel's context. On OK: FinishingOptions 40, the
// chosen fold value, and the square-fold and trim values back; the staple,
// punch, Z-fold, bind and custom fields are left as they are. Answers the
// nib or window error (nothing changed), else the status of installing the
// window handler.
OSStatus RunModalAdvancedFoldFinishingDialog(_PaperOutputContext* context);

// Window handler (control hits, commands) and the panes' draw handler
// (class 'cntl', kind 4); user data the dialog's _FinishingContext.
OSStatus finishingAdvFoldEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus AdvancedFoldHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
