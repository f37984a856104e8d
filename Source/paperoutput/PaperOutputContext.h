// The Paper/Output sub-panel's context, its entry points (all but Open,
// which lives with the panel's controls in PaperOutputPanel.cpp) and its
// ticket synchronisation: the layout of the Paper/Output keys of the
// print-settings ticket, of the job-type dictionary "com.orvel.print.JobType",
// of the finishing, booklet, duplex and pad keys.
//
// Process-wide state (PaperOutputContext.cpp):
//   _paperOutputContext   the context of the newest live pane (Prologue ..
//                         Terminate); the named-paper dialog reads the job
//                         stock through it. When that pane terminates while
//                         another still lives, it points at the other.
//   livePaperOutputContexts  every context made by Prologue and not yet
//                         terminated; the named-paper lists (_stockLibraryList,
//                         _stockLibraryOrderList) are deleted only when the
//                         last of them terminates, since every pane of the
//                         process shares them.
//
// Main thread only.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "platform/system.h"
#include "services/PaneServices.h"
#include "services/SettingMap.h"
#include "stock/Stock.h"
#include "stock/StockMenu.h"

class BackgroundFormsOptions;

// ---- Ticket keys ----------------------------------------------------------

// Client identifiers of the panel's writes: the booklet keys
// "BookletForceNewSize", "Gutter" and "Creep" are the shell's ("V"), every
// other key is the printing manager's. Nothing is written locked.
#define kPaperOutputClient CFSTR("com.orvel.printingmanager")
#define kPaperOutputBookletClient CFSTR("V")

#define kJobLevelStockKey CFSTR("com.orvel.print.JobLevelStock")
#define kFinishingOutputDestinationKey CFSTR("com.orvel.print.FinishingOutputDestination")
#define kFinishingOutputColorKey CFSTR("com.orvel.print.FinishingOutputColor")
#define kJobTypeKey CFSTR("com.orvel.print.JobType")
#define kBackgroundFormsOptionsKey CFSTR("com.orvel.print.BackgroundFormsOptions")
#define kBookletLayoutKey CFSTR("com.orvel.print.BookletLayout")
#define kBookletDrawOutlinesKey CFSTR("com.orvel.print.BookletDrawOutlines")
#define kBookletForceNewSizeKey CFSTR("com.orvel.print.BookletForceNewSize")
#define kGutterKey CFSTR("com.orvel.print.Gutter")
#define kCreepKey CFSTR("com.orvel.print.Creep")
#define kFinishingDuplexKey CFSTR("com.orvel.print.FinishingDuplex")
#define kFinishingOptionsKey CFSTR("com.orvel.print.FinishingOptions")
#define kFinishingOffsetKey CFSTR("com.orvel.print.FinishingOffset")
#define kFinishingOffsetEnableSubsetKey CFSTR("com.orvel.print.FinishingOffsetEnableSubset")
#define kFinishingOffsetPagesPerSubsetKey CFSTR("com.orvel.print.FinishingOffsetPagesPerSubset")
#define kPadLevelStockKey CFSTR("com.orvel.print.PadLevelStock")
#define kNoOfPadsKey CFSTR("com.orvel.print.NoOfPads")
#define kPagesPerPadsKey CFSTR("com.orvel.print.PagesPerPads")
#define kPadBackCoverKey CFSTR("com.orvel.print.PadBackCover")
#define kFinishingSlipSheetKey CFSTR("com.orvel.print.FinishingSlipSheet")
#define kFinishingFoldValueKey CFSTR("com.orvel.print.FinishingFoldValue")
#define kFinishingZFoldValueKey CFSTR("com.orvel.print.FinishingZFoldValue")
#define kFinishingSquareFoldValueKey CFSTR("com.orvel.print.FinishingSquareFoldValue")
#define kFinishingTrimLengthValueKey CFSTR("com.orvel.print.FinishingTrimLengthValue")
#define kFinishingCoilPunchValueKey CFSTR("com.orvel.print.FinishingCoilPunchValue")
#define kFinishingHolePunchValueKey CFSTR("com.orvel.print.FinishingHolePunchValue")
#define kFinishingHolePunchOptionsKey CFSTR("com.orvel.print.FinishingHolePunchOptions")
#define kFinishingStaple1ValueKey CFSTR("com.orvel.print.FinishingStaple1Value")
#define kFinishingStaple2ValueKey CFSTR("com.orvel.print.FinishingStaple2Value")
#define kFinishingStapleCenterValueKey CFSTR("com.orvel.print.FinishingStapleCenterValue")
#define kFinishingBindValueKey CFSTR("com.orvel.print.FinishingBindValue")
#define kFinishingCustomKey CFSTR("com.orvel.print.FinishingCustom")
// The job's own paper size while booklet layout is on. The booklet write
// puts the booklet's sheet size into the job stock's "Size" (or removes it),
// which is what the driver reads; this key keeps the job's own "Size" (with
// "Width" and "Length" for a custom size) beside it, so the read gives the
// job its own size back. Removed whenever booklet layout is off; a ticket
// without it reads as before.
#define kJobLevelStockOwnSizeKey CFSTR("com.orvel.print.JobLevelStockOwnSize")

// The PPD main keyword of two-sided printing.
#define kDuplexMainKeyword CFSTR("Duplex")

// Keys of the job-type dictionary "com.orvel.print.JobType".
#define kJobTypeMediaTypeKey CFSTR("MediaType")
#define kJobTypeUseJobNameKey CFSTR("UseJobName")
#define kJobTypeJobTypeKey CFSTR("JobType")
#define kJobTypeSavedJobNameKey CFSTR("SavedJobName")
#define kJobTypeSavedJobLocationKey CFSTR("SavedJobLocation")
#define kJobTypeSecurePrintPasswordKey CFSTR("SecurePrintPassword")
#define kJobTypeDelayedPrintTimeKey CFSTR("DelayedPrintTime")
#define kJobTypeSaveDispositionKey CFSTR("SaveDisposition")
#define kJobTypePadEnableKey CFSTR("PadEnable")

// The special-pages keys isSpecialPageConfigured looks at (written by the
// Special Pages panel).
#define kSpecialPagesExceptionListKey CFSTR("com.orvel.print.SpecialPages.ExceptionList")
#define kSpecialPagesInsertListKey CFSTR("com.orvel.print.SpecialPages.InsertList")
#define kSpecialPagesFrontCoverKey CFSTR("com.orvel.print.SpecialPages.FrontCover")
#define kSpecialPagesBackCoverKey CFSTR("com.orvel.print.SpecialPages.BackCover")

#define kDefaultJobLocation CFSTR("file:///job-repository/")
#define kPaperOutputTitleKey CFSTR("PaperOutput")
#define kPaperOutputKind CFSTR("com.orvel.print.pde.orvelfeatureskind")

// ---- Value codes ----------------------------------------------------------

enum {
  kPaperOutputCreator = 'Vshl',

  // JobType (JobTypeMap values).
  kJobTypeNormalPrint = 1,
  kJobTypeSavedJob = 3,
  kJobTypeBackgroundForms = 9,

  // FinishingOutputColor (OutputColorMap values; 0x80000000 printer default).
  kOutputColorGrayscale = 1,
  kOutputColorColor = 2,

  // FinishingOutputDestination of a ticket without the key. It is written
  // back as it is, although the destination popup lists no such tray: a
  // driver may rely on the key being there.
  kOutputDestinationWhenMissing = 19,

  // MediaType of a saved job (JobFormatMap values).
  kSavedJobFormatPDF = 3,

  // SaveDisposition.
  kSaveDispositionSave = 1,
  kSaveDispositionSavePrint = 2,

  // FinishingDuplex (DuplexMap values); only these three are ever written.
  kDuplexSimplex = 1,
  kDuplexLongEdge = 2,
  kDuplexShortEdge = 3,
  // What booklet layout prints with, shown and written alike: every place
  // that forces two-sided printing for a booklet uses this value.
  kBookletDuplex = kDuplexShortEdge,

  // BookletLayout.
  kBookletLayoutOn = 1,
  kBookletLayoutOff = 2,
  // BookletDrawOutlines.
  kBookletDrawOutlinesNo = 1,
  kBookletDrawOutlinesYes = 2,
  kDefaultGutter = 24,
  kMaximumGutter = 216,
  kDefaultCreep = 0,
  kMaximumCreep = 10,

  // FinishingSlipSheet.
  kSlipSheetOff = 0,
  kSlipSheetOn = 2,

  // trimUnits.
  kTrimUnitsInches = 67,
  kTrimUnitsMillimetres = 68,

  // padPopupState.
  kPadPopupEnabled = 1,
  kPadPopupDisabled = 2,
  // padBackCoverIndex.
  kPadBackCoverPrinterDefault = 1,
  kPadBackCoverNone = 2,
  kPadBackCoverBlank = 3,

  // The square-fold and trim keys hold this while the feature is off.
  kFinishingFeatureOff = -1,
};

// The pad back-cover texts (PadBackCover, "com.orvel.print.PadBackCover"),
// in padBackCoverIndex order.
#define kPadBackCoverPrinterDefaultText CFSTR("Printer Default")
#define kPadBackCoverNoneText CFSTR("No Back Cover")
#define kPadBackCoverBlankText CFSTR("Blank Back Cover")

// FinishingOption codes: the value of FinishingOptions and of
// "com.orvel.print.FinishingOptions".
enum FinishingOption : SInt32 {
  kFinishingPrinterDefault = 0,
  kFinishingNone = 1,
  kFinishingBookletMaker = 3,   // finisher "WBL"
  kFinishingOneStaple = 4,
  kFinishingTwoStaples = 9,
  kFinishingBind = 14,
  kFinishingTriFold = 18,       // fold 19 or 20
  kFinishingCustom = 22,
  kFinishingBookletFold = 24,   // fold 43 or 53
  kFinishingCenterStaple = 25,
  kFinishingHolePunch = 30,
  kFinishingZFoldHalfSheet = 36,
  kFinishingFold = 40,
  kFinishingStapleAndPunch = 49,
  kFinishingStaplePunchAndZFold = 50,
  kFinishingStapleAndZFold = 51,
  kFinishingPunchAndZFold = 52,
  kFinishingCoilPunch = 58,
  kFinishingBindWithoutPosition = static_cast<SInt32>(0x80000000),
};

// Value codes of the per-kind finishing fields (the ticket holds the same
// numbers).
enum : SInt32 {
  // FinishingStaple1Value.
  kStaple1TopLeft = 5,      // portrait top left / landscape top right
  kStaple1BottomLeft = 6,   // portrait bottom left / landscape top left
  kStaple1TopRight = 7,     // portrait top right / landscape bottom right
  kStaple1BottomRight = 8,  // portrait bottom right / landscape bottom left
  // FinishingStaple2Value (portrait edges).
  kStaple2Left = 10,
  kStaple2Top = 11,
  kStaple2Bottom = 12,
  kStaple2Right = 13,
  // Either staple field, and officeFourStapleValue: none.
  kStapleNone = 1,
  // officeFourStapleValue: four staples.
  kOfficeFourStaples = 54,
  // FinishingStapleCenterValue.
  kCenterStapleLeft = 26,
  kCenterStapleTop = 27,
  kCenterStapleBottom = 28,
  kCenterStapleRight = 29,
  // FinishingHolePunchValue.
  kHolePunchLeft = 32,
  kHolePunchTop = 33,
  kHolePunchBottom = 34,
  kHolePunchRight = 35,
  kHolePunchNone = 31,
  // FinishingHolePunchOptions.
  kHolePunchTwoHoles = 3,
  kHolePunchThreeHoles = 4,
  kHolePunchFourHoles = 5,
  // FinishingZFoldValue.
  kZFoldLeftBind = 38,
  kZFoldRightBind = 39,
  kZFoldNone = 37,
  // FinishingFoldValue.
  kFoldCTriFold = 19,        // with option 18
  kFoldZTriFold = 20,        // with option 18
  kFoldNoneCode = 21,
  kFoldBiFoldSingleInside = 41,
  kFoldBiFoldSingleOutside = 42,
  kFoldBiFoldMultipleInside = 43,  // booklet fold
  kFoldBiFoldMultipleOutside = 44,
  kFoldCTriFoldInside = 45,
  kFoldCTriFoldOutside = 46,
  kFoldZTriFoldInside = 47,
  kFoldZTriFoldOutside = 48,
  kFoldBookletFoldAndStaple = 53,
  // FinishingBindValue.
  kBindLeftOrTop = 15,
  kBindRightOrBottom = 16,
  kBindNone = 17,
  // FinishingCoilPunchValue.
  kCoilPunchLeftOrTop = 255,
  kCoilPunchRightOrBottom = 257,
  kCoilPunchNone = 0,
  // FinishingSquareFoldValue.
  kSquareFoldMoreSquare = 62,
  kSquareFoldMore = 63,
  kSquareFoldNormal = 64,
  kSquareFoldLess = 65,
  kSquareFoldLessSquare = 66,
  // FinishingOffset.
  kOffsetPrinterDefault = 1,
  kOffsetNone = 2,
  kOffsetEachSet = 3,
  kOffsetEachSubset = 4,
  kOffsetEachSetAndSubset = 5,
};

// The finishing kinds whose value field has more than one way of saying
// "none". Stored tickets and the job-ticket export read every one of these
// codes, so all of them stay valid; IsFinishingValueNone treats them alike.
enum FinishingNoneKind { kNoneHolePunch, kNoneStaple, kNoneBind, kNoneZFold, kNoneFold };
struct _FinishingNoneEncoding {
  FinishingNoneKind kind;
  SInt32 codes[3];
  UInt8 count;
};
// One row per kind: punch 0, 1, 31; staples 0, 1; bind 0, 17; Z-fold 0, 1,
// 37; fold 0, 1, 21.
extern const _FinishingNoneEncoding FinishingNoneEncodings[];
// True when value is one of kind's "none" codes.
bool IsFinishingValueNone(FinishingNoneKind kind, SInt32 value);

// ---- The context ----------------------------------------------------------

// One per pane, made by PaperOutputPrologue, freed by PaperOutputTerminate.
// Finishing dialogs receive it as an untyped pointer and edit the finishing
// fields. The defaults are those Prologue sets (zero, false or NULL where
// none is given); the values a read Sync puts in place of missing ticket
// keys are documented with PaperOutputSyncTicket.
struct _PaperOutputContext {
  Boolean controlsBuilt;         // the first Open built the controls
  CFBundleRef bundle;            // "com.orvel.print.pde.orvelfeatures.lm280.hlc"
  CFStringRef title;             // owned; localized "PaperOutput"
  WindowRef window;              // the print dialog's window (first Open)
  PMPrintSession printSession;   // given to Initialize
  Boolean opened;                // shown once: booklet and duplex keys are written
  SInt32 JobType;                // 1 normal print, 3 saved job, 9 background forms
  SInt32 FinishingOutputColor;   // 0x80000000 printer default, 1 grayscale, 2 colour
  SInt32 separatorKind;          // 0; nothing sets it
  Stock* separatorStock;         // NULL; nothing sets it
  ControlRef pane;               // the host's user pane for the panel (Initialize)
  // The panel's controls (set by Open; the two office popups stay NULL).
  ControlRef jobTypePopup, jobTypeSetupButton, paperSummaryView, stockMenuButton, duplexPopup, duplexLabel,
      outputColorPopup, outputColorLabel, officeStaplePopup, officeStapleIcon, officePunchPopup, officePunchIcon,
      outputDestinationPopup, finishingSummaryView, finishingMenuButton, finishingLabel;
  Rect paperSummaryBounds, finishingSummaryBounds;  // kept by Close for the next Open
  // Picture panes (set by Open).
  ControlRef jobTypeIcon, stockIcon, duplexIcon, finishingIcon, outputColorIcon;
  EventHandlerRef eventHandler;  // the panel's hit and command handler (Open)
  // The stock menu button's record: bundle, jobLevelStock, DialogMode 1,
  // JobContext 0, paperSummaryView, stockIcon (set by Open).
  _StockMenuCommandEventHandlerData stockMenuData;
  Stock* jobLevelStock;          // owned; DefaultStock(stock, 0)
  Stock* padBackCoverStock;      // owned; DefaultStock(stock, 0)
  Boolean stockMenuInitialized;  // stockMenuData went to InitializeStockMenuButton
  SInt32 MediaType;              // saved-job format: 0x80000000, 3 PDF (import: 1, 2, 4, 5)
  CFStringRef SavedJobName;      // owned; ""
  CFStringRef defaultJobLocation;  // owned; "file:///job-repository/"
  CFStringRef SavedJobLocation;  // owned; NULL
  Boolean UseJobName;            // true: save under the document's name
  Boolean useDefaultLocation;    // true: no location of its own
  Boolean securePrint;           // false; a passcode is set
  SInt32 SaveDisposition;        // 1 save, 2 save and print
  CFStringRef SecurePrintPassword;  // owned; NULL
  SInt64 DelayedPrintTime;       // seconds since 1904, local; local midnight starting tomorrow
  SInt32 FinishingOptions;       // FinishingOption; 0
  SInt32 FinishingStaple1Value;  // 0
  SInt32 FinishingStaple2Value;  // 0
  SInt32 officeFourStapleValue;  // 0; 54 four staples, 1 none; no ticket key
  SInt32 FinishingStapleCenterValue;  // 0
  SInt32 FinishingFoldValue;     // 0
  SInt32 FinishingBindValue;     // 0
  SInt32 FinishingHolePunchValue;  // 1
  SInt32 FinishingHolePunchOptions;  // 0
  SInt32 FinishingZFoldValue;    // 0
  SInt32 FinishingOffset;        // 0
  SInt32 FinishingOffsetEnableSubset;  // 0
  SInt32 FinishingOffsetPagesPerSubset;  // 1
  SInt32 FinishingSlipSheet;     // 0 off, 2 on
  CFStringRef FinishingCustom;   // owned; ""
  SInt32 FinishingDuplex;        // 0; written and drawn: 1, 2, 3 (kBookletDuplex with booklet on)
  SInt32 duplexChoice;           // 1; the two-sided popup's last choice
  SInt32 FinishingOutputDestination;  // 1; an "OutputBin" ticket value, 0x80000000 printer default
  SInt32 BookletLayout;          // 2; 1 on, 2 off
  SInt32 BookletDrawOutlines;    // 0; 2 draw, 1 do not
  SInt32 Gutter;                 // 24; 0 to 216
  SInt32 Creep;                  // 0; tenths, 0 to 10
  SInt32 bookletNewSize;         // 0x80000000 keep the job's size, else a paper-size code
  SInt32 FinishingCoilPunchValue;  // 0
  CFMutableDictionaryRef jobTypeDictionary;  // owned; working copy of "com.orvel.print.JobType"; empty
  Boolean squareFoldEnabled;     // false
  SInt32 FinishingSquareFoldValue;  // 64
  Boolean squareFoldTrimAllowed;  // true
  Boolean trimEnabled;           // false
  SInt32 FinishingTrimLengthValue;  // 0; hundredths of a millimetre
  SInt32 trimUnits;              // 68; 67 inches, 68 millimetres
  double trimMinimum, trimMaximum;  // 0.0; millimetres (trim dialog)
  double trimLength;             // 0.0; in trimUnits
  Boolean staplesNotOff;         // false; staples chosen, recomputed after every finishing command
  SInt32 NoOfPads;               // 0
  SInt32 PagesPerPads;           // 0
  CFStringRef PadBackCover;      // owned; NULL; one of the back-cover texts
  Boolean padsEnabled;           // false
  Boolean padsCountDefault;      // false
  Boolean pagesPerPadDefault;    // false
  SInt32 padPopupState;          // 0; 1 enabled, 2 disabled
  SInt32 padBackCoverIndex;      // 1
  BackgroundFormsOptions* backgroundForms;  // owned; a default object; every record it is replaced by
                                            // shares its form-name histories (read once, saved at
                                            // Terminate when changed)
};

extern _PaperOutputContext* _paperOutputContext;

// ---- Entry points ---------------------------------------------------------

// The panel's interface (slots 3 to 9: Prologue, Initialize, Sync,
// GetSummaryText, Open, Close, Terminate; slots 0 to 2 NULL): one object for
// the life of the process, which the caller does not free. Answers 0.
extern "C" OSStatus GetPaperOutputPanelInterface(PDEPanelInterface** out);

// Makes the context; kind and title are borrowed (the title stays the
// context's until Terminate; the host keeps copies).
OSStatus PaperOutputPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                             UInt32* maxH, UInt32* maxV);
OSStatus PaperOutputInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef pane,
                               PMPrintSession session);
OSStatus PaperOutputSync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus PaperOutputGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* summaries);
// Builds (first time) or rebuilds the panel's controls; in PaperOutputPanel.cpp.
OSStatus PaperOutputOpen(PMPDEContext context);
OSStatus PaperOutputClose(PMPDEContext context);
OSStatus PaperOutputTerminate(PMPDEContext context, OSStatus status);

// The synchronisation itself on a print-settings ticket: direction 1 reads
// the ticket into the context (and the controls that exist), 0 writes the
// context into the ticket and answers the first write that failed.
OSStatus PaperOutputSyncTicket(_PaperOutputContext* context, PMTicketRef ticket, Boolean direction);

// Whether staples are chosen: one of the two staple fields or the office
// four-staple value holds a code other than the staples' "none" codes (0
// or 1). What staplesNotOff is set to after every finishing command.
Boolean StaplesChosen(const _PaperOutputContext* context);

// Whether the Special Pages panel has configured a cover, an insert or an
// exception in the ticket.
Boolean isSpecialPageConfigured(PMTicketRef ticket);

// The same local wall-clock time on the next calendar day (seconds since
// 1 January 1904, local time): the date moves on by one day, carrying into
// the month and the year, and the time of day stays, whatever daylight
// saving does in between. Every "tomorrow" of the panel and its dialogs is
// this one.
LongDateTime SameTimeNextLocalDay(LongDateTime time);

// Local midnight at the start of the day after the one of now (both in
// seconds since 1 January 1904, local time): a whole number of days after
// the epoch. DelayedPrintTime's default is this of the present local time.
LongDateTime StartOfNextLocalDay(LongDateTime now);

// Only 1 (one-sided), 2 (long edge) and 3 (short edge) are two-sided values
// the ticket may be given; anything else (0, or -1 for a PPD choice no map
// lists) leaves the duplex keys as they are.
bool IsDuplexTicketValue(SInt32 value);

// The job stock's size, shared by every panel that changes it: booklet
// layout (the Paper/Output and Booklet/Watermark panels) and the forced new
// paper size (the Advanced panel). The ticket's job stock carries what the
// driver prints on; kJobLevelStockOwnSizeKey keeps the job's own size
// ("Size", with "Width" and "Length" for a custom size) beside it, and the
// forced size under its "ForcedSize" while that is on, so that the panels
// read the job's own size back and turning either off gives it back.
//
// What the job stock's "Size" holds, in this order of precedence:
//   1. booklet layout on with a sheet size chosen: that sheet size (the
//      booklet is laid out on it; a forced size waits until booklet layout
//      is off);
//   2. a forced size on: the forced size (with "Width" and "Length" for a
//      custom size);
//   3. booklet layout on without a sheet size: no "Size" (the printer's
//      choice);
//   4. otherwise the job's own size; the own-size key is then removed.
// Every write settles all of it from the ticket's state, so the order in
// which the panels are synchronised does not matter. The ticket's
// dictionaries are copied, changed and set back, never changed in place.

// The smallest forced size code; below it the forced size is off.
constexpr SInt32 kFirstForcedSize = 2;

// Booklet layout's part: bookletOn with bookletNewSize (unset: no sheet
// size chosen); ownStock the job's own stock (NULL: the size the ticket
// keeps aside, else the job stock's). The forced size is taken from the
// ticket. *forcedNewSize says whether the job stock now carries the
// booklet's sheet size. Answers the first status that failed (a missing job
// stock with booklet layout on included).
OSStatus WriteBookletJobStockSize(PMTicketRef ticket, Boolean bookletOn, SInt32 bookletNewSize,
                                  const Stock* ownStock, Boolean* forcedNewSize);
// The forced size's part: forceSize a paper-size code (75 custom, with
// forceWidth and forceLength in hundredths of a millimetre), below
// kFirstForcedSize off. Booklet layout and its sheet size are taken from
// the ticket. Answers the first status that failed (a missing job stock
// with a forced size or booklet layout on included).
OSStatus WriteForcedJobStockSize(PMTicketRef ticket, SInt32 forceSize, SInt32 forceWidth, SInt32 forceLength);
// The forced size the ticket keeps; false (outputs untouched) when it is
// off. width and length are given only for a custom size.
Boolean ReadForcedJobStockSize(PMTicketRef ticket, SInt32* size, SInt32* width, SInt32* length);
// When the ticket's booklet layout or forced size is on and it holds the
// job's own size, gives stock that size back (custom width and length
// included). Answers whether it did.
Boolean ApplyJobStockOwnSize(PMTicketRef ticket, Stock* stock);
// The same whatever the ticket says of booklet layout: for a panel that
// turns booklet off after its popup already wrote so.
Boolean RestoreJobStockOwnSize(PMTicketRef ticket, Stock* stock);
