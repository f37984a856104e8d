// The Booklet/Watermark sub-panel (the fifth of the pane): its context, its
// setting maps, its entry points and its ticket synchronisation. The panel
// offers the booklet layout (on or off, page borders and the booklet
// options dialog), the watermark of the library (WatermarkLibrary.h) with
// its layer and pages, and the background form the job is merged with
// (BackgroundFormsOptions.h).
//
// Files: this one (context, maps, entry points, Sync),
// BookletWatermarkPanel.h (the controls, the watermark menu and the
// panel's commands), BookletWatermarkPictures.h (the booklet picture and
// the watermark preview), BookletWatermarkDialogs.h (the background-form
// dialogs the commands open).
//
// Decisions of ours:
// - The watermark a ticket names is found before the popup exists (the
//   first read runs in Initialize): its item is where the watermark menu
//   puts it (BookletWatermarkItemForListIndex), so a preset watermark
//   survives the first Open and is written back as it was.
// - The duplex choice booklet layout overrides is taken only when booklet
//   turns on (the duplex was not forced already), and restored only when
//   it turns off, so that any number of writes in between leave the
//   person's own choice to come back, and a write with booklet off that
//   stays off leaves a duplex chosen since on the Paper/Output panel.
// - The job stock's "Size" goes through WriteBookletJobStockSize (the
//   Paper/Output panel's rule), the job's own size read back with
//   ApplyJobStockOwnSize; when booklet turns off here, the job stock gets
//   its own size back before the own-size key goes.
// - The special pages that rule out a booklet: every key is looked at, so
//   an empty list hides nothing behind it (the Paper/Output panel's pads
//   keep their own rule, the first key present decides).
// - The background-forms record keeps the pane's histories: reading a
//   ticket without the dictionary makes a fresh record over the same
//   histories, and Terminate always deletes the record (saving a changed
//   history).
// - The watermark's font is embedded (convertFont, which writes the
//   library) only when the watermark written differs from the one last
//   tried by this pane, or the library changed through this pane, so that
//   a Sync writes no file (and repeats no failure) when nothing changed.
// - The preview page's size comes from the paper and orientation through
//   WatermarkPageSize, the rule every preview uses.
//
// Process-wide state (BookletWatermarkContext.cpp):
//   listOfWatermarks     the watermark names in library order, shared by
//                        every pane (CFMutableArray of CFStrings); each
//                        watermark item of a popup carries its index here.
//   previousSelection    the duplex ticket value in force when booklet
//                        layout last forced short edge; 0 at load.
// Main thread only.
#pragma once

#include "panels/BackgroundFormsOptions.h"
#include "panels/watermark/WatermarkDrawing.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "services/PaneServices.h"
#include "services/SettingMap.h"

// Ticket keys of the watermark (SInt32 numbers, client the printing
// manager's). The booklet, duplex, special-page, job-type and
// background-forms keys are the Paper/Output panel's (PaperOutputContext.h).
#define kWatermarkNameKey CFSTR("com.orvel.print.watermark.Watermark")
#define kWatermarkSubsetFontNameKey CFSTR("com.orvel.print.watermark.SubsetFontName")
#define kWatermarkOptionKey CFSTR("com.orvel.print.watermark.Option")
#define kWatermarkFirstPageOnlyKey CFSTR("com.orvel.print.watermark.FirstPageOnly")

#define kBookletWatermarkNibName CFSTR("BookletWatermarkPanel")
#define kBookletWatermarkWindowName CFSTR("Panel")
#define kBookletWatermarkTitleKey CFSTR("BookletWatermarkPanelTitle")

// Control IDs (signature 'VPDE').
enum {
  kBookletWatermarkSignature = 'VPDE',
  kBWPanelID = 6000,
  kBWBookletTitleID = 6001,
  kBWBookletPopupID = 6002,
  kBWBordersPopupID = 6003,
  kBWBookletPictureID = 6004,
  kBWBookletOptionsButtonID = 6005,
  kBWWatermarkTitleID = 6006,
  kBWWatermarkPopupID = 6007,
  kBWWatermarkPreviewID = 6008,
  kBWFormsTitleID = 6009,
  kBWFormsPopupID = 6010
};

// Commands of the menus.
enum {
  kWatermarkCommandNone = 'VWmX',
  kWatermarkCommandOptions = 'VWmO',
  kWatermarkCommandNew = 'VWmN',
  kWatermarkCommandEdit = 'VWmE',
  kWatermarkCommandDelete = 'VWmD',
  kWatermarkCommandChoose = 'VWmW',
  kWatermarkCommandBackground = 'VWmB',
  kWatermarkCommandBlend = 'VWmL',
  kWatermarkCommandForeground = 'VWmF',
  kWatermarkCommandAllPages = 'VWmA',
  kWatermarkCommandFirstPage = 'VWm1',
  kFormsCommandNone = 'BfCn',
  kFormsCommandSetup = 'BfCs',
  kFormsCommandExisting = 'BfCe'
};

// Values of the context's fields and the reference constants of the
// watermark menu's own rows.
enum {
  kBWBookletOn = 1,
  kBWBookletOff = 2,
  kBWNoPageBorders = 1,
  kBWDrawPageBorders = 2,
  kBWDefaultGutter = 24,
  kBWNoWatermarkItem = 1,
  kBWLayerBackground = 1,
  kBWLayerBlend = 2,
  kBWLayerForeground = 3,
  kBWAllPages = 4,
  kBWFirstPageOnly = 5,
  kWatermarkSeparatorRef = -5,
  kWatermarkOptionsRef = -6,
  kWatermarkNewRef = -7,
  kWatermarkEditRef = -8,
  kWatermarkDeleteRef = -9
};

// The maps, in the order the menus show them.
extern const _SettingMap EnabledDisabledMap[];
extern const _SettingMap PageBordersMap[];
extern const _SettingMap WatermarkMap[];
extern const _SettingMap WatermarkOptionsMap[];
extern const _SettingMap BookletWatermarkBackgroundFormsMap[];

extern CFMutableArrayRef listOfWatermarks;

// One per pane; made by Prologue and freed by Terminate.
struct _BookletWatermarkContext {
  SInt32 opened;  // set by the first Open
  CFBundleRef bundle;
  CFStringRef title;  // owned
  WindowRef window;
  PMPrintSession session;
  ControlRef pane;
  ControlRef panel;
  ControlRef bookletTitle, bookletPopup, bordersPopup, bookletPicture, bookletOptionsButton;
  ControlRef watermarkTitle, watermarkPopup, watermarkPreview;
  ControlRef formsTitle, formsPopup;
  SInt32 bookletLayout;   // kBWBookletOn / kBWBookletOff
  SInt32 drawOutlines;    // kBWNoPageBorders / kBWDrawPageBorders
  SInt32 newPaperSize;    // stock size of the booklet sheet, kSettingMapUnsetValue: the job's size
  SInt32 gutter;
  SInt32 creep;
  // Whether the ticket's duplex is the booklet's short edge (booklet on
  // was read or written): previousSelection is taken only when it is not,
  // and restored only when it is.
  Boolean duplexForced;
  SInt32 bookletFold;     // 1 none, 43 booklet fold, 53 booklet fold and staple
  SInt32 watermarkItem;   // the watermark popup's item; kBWNoWatermarkItem: none
  SInt32 watermarkLayer;  // kBWLayerBackground .. kBWLayerForeground
  SInt32 watermarkPages;  // kBWAllPages / kBWFirstPageOnly
  double pageWidth, pageHeight;  // points, of the preview page
  CFStringRef subsetFontName;    // owned; the last subset convertFont made
  CFStringRef embeddedWatermark; // owned; the watermark whose font was embedded (or tried) last
  BackgroundFormsOptions* backgroundForms;  // owned, never NULL after Prologue
  _WatermarkPreview preview;     // made by the first Open
  EventHandlerUPP commandHandler, drawHandler;
  EventHandlerRef handlerRefs[8];  // removed by Terminate (the pane outlives the context)
};

extern "C" OSStatus GetBookletWatermarkPanelInterface(PDEPanelInterface** out);

OSStatus BookletWatermarkPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                                  UInt32* maxH, UInt32* maxV);
OSStatus BookletWatermarkInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef pane,
                                    PMPrintSession session);
OSStatus BookletWatermarkSync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus BookletWatermarkGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
OSStatus BookletWatermarkOpen(PMPDEContext context);
OSStatus BookletWatermarkClose(PMPDEContext context);
OSStatus BookletWatermarkTerminate(PMPDEContext context, OSStatus status);

// The ticket synchronisation on a ticket: 1 reads, 0 writes, any other
// direction does nothing. -30879 for a NULL context or ticket.
OSStatus BookletWatermarkSyncTicket(_BookletWatermarkContext* context, PMTicketRef ticket, Boolean direction);

// The names of the library into listOfWatermarks: the three defaults
// written when the library has no list; the first name dropped (from the
// list in memory only) when its record has neither text nor file name.
void LoadBookletWatermarkList(CFBundleRef bundle);
// The watermark menu's item for an index of listOfWatermarks (the names
// follow "NoWatermark"), and back (-1 for an item that names none).
SInt32 BookletWatermarkItemForListIndex(CFIndex index);
// The list index of the chosen watermark: the reference constant of the
// popup's item watermarkItem (the popup may show a command item a person
// just chose), or, before the popup exists, the item's place; -1 for none.
CFIndex BookletWatermarkSelectedListIndex(const _BookletWatermarkContext* context);
// The chosen watermark's record from the library, its page the panel's;
// false (record reset) when none is chosen or the library lacks it.
Boolean LoadSelectedWatermark(const _BookletWatermarkContext* context, _WatermarkData* record);
