// The booklet creation and booklet options dialogs: one nib, two app-modal
// windows that set up a booklet (the booklet fold, the booklet layout with
// page outlines, a new paper size, the gutter and the creep). The
// Paper/Output panel opens the creation dialog from its finishing menu;
// the Booklet/Watermark panel opens the options dialog. Both edit a copy of
// the caller's _BookletCreationParams and copy it back only on OK.
//
// The creation dialog also looks at the Paper/Output panel's context: the
// booklet choices are offered only while no staples are chosen there and
// while the special pages in the ticket allow a booklet, and the panel's
// staple items are enabled only while no booklet choice is on. Cancel puts
// those items back as they were.
//
// An untouched dialog changes nothing: a fold or an outline value that
// the radios and the check box cannot show comes back as it went in unless
// the user changes that choice.
//
// Process-wide state (BookletCreationDialog.cpp):
//   bookletPaperOutputContext  the panel context the newest creation dialog
//                              was given; cleared when that panel context
//                              is freed (ForgetBookletPaperOutputContext).
//
// Main thread only.
#pragma once

#include "paperoutput/PaperOutputDialogs.h"
#include "platform/cf.h"
#include "platform/ui.h"
#include "stock/StockMenu.h"

struct _PaperOutputContext;

extern _PaperOutputContext* bookletPaperOutputContext;

// Control IDs (signature 'VPDE') of the nib "BookletCreation".
enum {
  kBookletSignature = 'VPDE',
  kBookletFinishingLabelID = 1609,
  kBookletFoldNoneID = 1600,
  kBookletFoldID = 1601,
  kBookletFoldStapleID = 1602,
  kBookletLayoutLabelID = 1610,
  kBookletLayoutNoneID = 1603,
  kBookletLayoutOnID = 1604,
  kBookletDrawOutlinesID = 1605,
  kBookletSizeLabelID = 1606,
  kBookletSizePopupID = 1607,
  kBookletGutterLabelID = 1611,
  kBookletGutterFieldID = 1612,
  kBookletGutterArrowsID = 1613,
  kBookletGutterRangeID = 1614,
  kBookletGutterIconID = 1619,
  kBookletCreepLabelID = 1615,
  kBookletCreepFieldID = 1616,
  kBookletCreepArrowsID = 1617,
  kBookletCreepRangeID = 1618,
  kBookletCreepIconID = 1620,
  kBookletSquareFoldPictureID = 1621,
  kBookletSquareFoldButtonID = 1622,
  kBookletTrimPictureID = 1623,
  kBookletTrimButtonID = 1624,
  kBookletPreviewID = 1608,
  kBookletOKButtonID = 1,
  kBookletCancelButtonID = 2,
};

// The commands of the dialog's buttons.
enum {
  kBookletOKCommand = 'ok  ',
  kBookletCancelCommand = 'not!',
  kBookletHelpCommand = 'Vhlp',
  kBookletSquareFoldCommand = 'SFOL',
  kBookletTrimCommand = 'TRIM',
};

// The mode InitializeUI is given.
enum { kBookletCreationMode = 1, kBookletOptionsMode = 2 };

// What Cancel answers.
enum { kBookletCancelled = -1 };

// The working record of one run, zero-filled by the run function.
struct _BookletCreationContext {
  _BookletCreationParams* params;                  // the working copy
  _StockMenuCommandEventHandlerData stockMenuData;  // the size popup's
  Stock* stock;                                    // what the size popup edits; owned for the run
  Boolean stockMenuInitialized;
  WindowRef window;
  Boolean cancelled;                               // true until OK
  ControlRef finishingLabel, foldNone, fold, foldStaple, layoutLabel, layoutNone, layoutOn, drawOutlines,
      sizeLabel, sizePopup;
  ControlRef gutterLabel, gutterField, gutterArrows, gutterRange, gutterIcon;
  ControlRef creepLabel, creepField, creepArrows, creepRange, creepIcon;
  ControlRef squareFoldPicture, squareFoldButton, trimPicture, trimButton;
  ControlRef preview, okButton, cancelButton;
  Boolean creationMode;
  EventHandlerUPP eventHandlerUPP;
  EventHandlerUPP finisherHandlerUPP;
  // Whether the special pages of the ticket allow a booklet (set-up).
  Boolean specialPagesAllowBooklet;
};

// The creation dialog (nib "BookletCreation", window "BookletCreation"):
// answers 0 after OK (the record then holds the dialog's values),
// kBookletCancelled after Cancel (record unchanged), or the error of making
// the window (record unchanged). paramErr for a NULL record.
OSStatus RunModalBookletCreationDialog(_BookletCreationParams* params, void* panelContext);
// The options dialog: window "BookletFinishingOptions" when a booklet
// folder is installed ("BookletFoldKey", "BiFoldMultiple" or
// "BiFoldStapleMultiple"), else "BookletOptions"; no panel context.
OSStatus RunModalBookletOptionsDialog(_BookletCreationParams* params);

// Clears bookletPaperOutputContext when it is context (the panel's
// Terminate calls it before freeing the context).
void ForgetBookletPaperOutputContext(const _PaperOutputContext* context);

// The steps of a run, for the run functions.
OSStatus InitializeUI(_BookletCreationContext* context, SInt32 mode);
void WriteValuesToUI(_BookletCreationContext* context);
void ReadValuesFromUI(_BookletCreationContext* context);
// Frees what the set-up made for the run (the size popup's stock menu
// data, the stock, the handler UPPs); the window's handlers go with it.
void FinalizeUI(_BookletCreationContext* context);
// The window's handler (control hits and commands) and the preview's draw.
OSStatus BookletCreationEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
// Draws the square-fold (1621) and trim (1623) pictures.
OSStatus SquareFoldAndTrimFinisherHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

// The preview picture for a fold, layout and outline value.
CFStringRef BookletPreviewPicture(SInt32 fold, SInt32 layout, SInt32 drawOutlines);
