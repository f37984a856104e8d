// The covers dialog (nib "SpecialPages", window "Covers"): whether the job
// has covers (none, front only, back only, the same on both, different),
// which sides of each are printed, each cover's stock and paper source. It
// works on copies of the panel's covers; on OK they go back to the panel
// and into the ticket at once.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/ui.h"
#include "stock/JobPageStockMenu.h"
#include "stock/JobPages.h"

#define kCoversNib CFSTR("SpecialPages")
#define kCoversWindow CFSTR("Covers")

struct _PaperOutputContext;

// Controls of the dialog (signature 'VPDE').
enum {
  kCoversOKButtonID = 1,
  kCoversCancelButtonID = 2,
  kCoversDefaultsButtonID = 3,
  kCoversHelpButtonID = 4,
  kCoverOptionPopupID = 3001,
  kCoverOptionPictureID = 3002,
  kCoverOptionLabelID = 3003,
  kFrontSummaryID = 3100,
  kFrontStockButtonID = 3101,
  kFrontSidesPopupID = 3102,
  kFrontSidesPictureID = 3103,
  kFrontStockIconID = 3104,
  kFrontPaperLabelID = 3105,
  kFrontSourceLabelID = 3106,
  kFrontSourcePopupID = 3107,
  kBackSummaryID = 3110,
  kBackStockButtonID = 3111,
  kBackSidesPopupID = 3112,
  kBackSidesPictureID = 3113,
  kBackStockIconID = 3114,
  kBackPaperLabelID = 3115,
  kBackSourceLabelID = 3116,
  kBackSourcePopupID = 3117,
  kCoversJobSummaryID = 3120,
  kCoversJobStockIconID = 3121,
  kCoversJobLabelID = 3122
};

// One cover's controls and stock menu record.
struct _CoverControls {
  ControlRef summary, stockButton, sidesPopup, sidesPicture, stockIcon, paperLabel, sourceLabel, sourcePopup;
  SpecialPageStockMenu stockMenu;
};

struct _CoversEventHandlerData {
  CFBundleRef bundle;
  WindowRef window;
  SInt16 dialogMode;
  Cover* front;  // the working covers (owned by the dialog while it runs)
  Cover* back;
  Stock* jobStock;
  PMTicketRef ticket;  // the panel's ticket (booklet layout)
  ControlRef optionPopup, optionPicture, optionLabel;
  _CoverControls frontControls, backControls;
  ControlRef jobSummary, jobStockIcon, jobLabel;
  ControlRef okButton, cancelButton, defaultsButton;
  SInt16 result;  // 1 OK, 2 Cancel
  EventHandlerUPP windowHandler, coverOptionIconHandler, printingOptionIconHandler;
  SpecialPageStockMenu jobStockMenu;
};

// Runs the dialog on copies of *front and *back (either may be NULL: no
// such cover). -50 for a NULL bundle or cover pointer, and in DialogMode 1
// when there is no cover to edit. On OK the covers are handed back and
// stored in the print-settings ticket (the current print session's, else
// the panel's); the status of the last ticket call or of the modal loop.
// *result (when given) is 1 or 2. The Paper/Output context is not used.
OSStatus RunModalCoversDialog(CFBundleRef bundle, SInt16 dialogMode, Stock* jobStock, Cover** front, Cover** back,
                              short* result, _PaperOutputContext* paperOutput);

void InitializeCovers(_CoversEventHandlerData* data);
void FinalizeCovers(_CoversEventHandlerData* data);
void NewFrontCover(_CoversEventHandlerData* data);
void NewBackCover(_CoversEventHandlerData* data);
void RemoveFrontCover(_CoversEventHandlerData* data);
void RemoveBackCover(_CoversEventHandlerData* data);
void DefaultCovers(_CoversEventHandlerData* data);

OSStatus CoversEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus CoverOptionIconEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus PrintingOptionIconEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);

// The pictures: of a cover option, and of a cover's printed sides (NULL
// cover: blank).
CFStringRef CoverOptionPictureName(SInt32 option);
CFStringRef CoverSidesPictureName(const Cover* cover);
