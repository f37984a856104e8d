// The Image Options sub-panel (the third of the pane): its context, its
// setting maps and ticket keys, its entry points and its ticket
// synchronisation. It gathers the highlight colour (HighlightColor.h), the
// printer resolution, the halftone screen, invert image (InvertImage.h) and
// the image shift (ImageShift.h).
//
// Files: this one (context, entry points, Sync), ImageOptionsPanel.h (the
// controls, the halftone menu rule and the panel's commands),
// ImageOptionsPictures.h (the picture panes).
//
// Decisions of ours:
// - A write before the first Open (the print dialog may ask for the
//   settings without ever showing the pane) keeps what the ticket held:
//   without controls the resolution, the halftone screen and the mirror
//   flag stay as they were read.
// - A resolution or halftone screen no popup item carries (a job-ticket
//   import may store one) is kept until the person chooses another item.
// - Choosing the printer's default halftone screen removes
//   "com.orvel.print.HalftoneScreen", so that the printer default is what
//   the ticket says (a missing key reads as the printer default).
//
// No process-wide state: each pane has its own context.
#pragma once

#include "panels/HighlightColor.h"
#include "panels/ImageShift.h"
#include "panels/InvertImage.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "services/PaneServices.h"
#include "services/SettingMap.h"

// Ticket keys (client "V", CFIndex numbers).
#define kImageOptionsClient CFSTR("V")
#define kResolutionKey CFSTR("com.orvel.print.Resolution")
#define kHalftoneScreenKey CFSTR("com.orvel.print.HalftoneScreen")

// Control IDs of the panel (signature 'VPDE').
enum {
  kImageOptionsSignature = 'VPDE',
  kHighlightGroupID = 1000,
  kHighlightLabelID = 1001,
  kHighlightSummaryID = 1002,
  kHighlightIconID = 1003,
  kHighlightSetupButtonID = 1004,
  kResolutionGroupID = 1500,
  kResolutionLabelID = 1501,
  kResolutionPopupID = 1502,
  kResolutionIconID = 1503,
  kHalftoneGroupID = 1600,
  kHalftoneLabelID = 1601,
  kHalftonePopupID = 1602,
  kHalftoneIconID = 1603,
  kInvertGroupID = 2100,
  kInvertLabelID = 2101,
  kInvertPlaceholderID = 2102,
  kMirrorCheckboxID = 2103,
  kInvertIconID = 2104,
  kImageShiftGroupID = 2200,
  kImageShiftLabelID = 2201,
  kImageShiftSummaryID = 2202,
  kImageShiftIconID = 2203,
  kImageShiftSetupButtonID = 2204,
  // The highlight summary view Open makes again after a Close.
  kHighlightSummaryRebuiltSignature = 'Vshl',
  kImageOptionsSummaryFontSize = 9
};

// The resolution and halftone screen values the panel knows by name.
enum {
  kResolution300 = 1,
  kResolution600 = 2,
  kHalftone53lpi = 15,
  kHalftone85lpi = 16,
  kHalftone106lpi = 17,
  kHalftone71lpi = 18,
  kHalftone85PlusLpi = 19,
  kHalftone106PlusLpi = 20,
  kHalftone120lpi = 21,
  kHalftone141lpi = 22,
  kHalftone42lpi = 29
};

extern const _SettingMap ResolutionMap[];
extern const _SettingMap HalftoneScreenMap[];

// One per pane; made zero-filled by Prologue and freed by Terminate.
struct ImageOptionsContext {
  Boolean opened;  // set by the first Open
  CFBundleRef bundle;
  CFStringRef title;  // owned
  ControlRef pane;    // the shell's pane for the panel
  ControlRef highlightLabel, highlightSummary, highlightIcon, highlightSetupButton;
  Rect highlightSummaryBounds;  // where Open puts the summary again after a Close
  HLC_Options highlightColor;
  SInt32 resolution;
  ControlRef resolutionLabel, resolutionPopup, resolutionIcon;
  SInt32 halftoneScreen;
  ControlRef halftoneLabel, halftonePopup, halftoneIcon;
  InvertImageContext invertImage;
  II_Options invertOptions;
  ControlRef invertIcon, invertLabel, mirrorCheckbox, invertPlaceholder;
  _ImageShiftContext imageShift;
  _IS_Options imageShiftOptions;
  ControlRef imageShiftLabel, imageShiftSummary, imageShiftIcon, imageShiftSetupButton;
  EventHandlerUPP drawHandler, panelHandler;
  // The handlers Open installed, removed by Terminate (the pane's controls
  // outlive the context).
  EventHandlerRef drawHandlerRefs[4], panelHandlerRef;
  // The ticket values the two popups were last set to show: a popup still
  // showing it leaves the context's value as it is (see the file's notes).
  SInt32 resolutionShown, halftoneShown;
};

extern "C" OSStatus GetImageOptionsPanelInterface(PDEPanelInterface** out);

// The entry points (the context is the ImageOptionsContext*).
OSStatus ImageOptionsPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                              UInt32* maxH, UInt32* maxV);
OSStatus ImageOptionsInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef pane,
                                PMPrintSession session);
OSStatus ImageOptionsSync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus ImageOptionsGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values);
OSStatus ImageOptionsOpen(PMPDEContext context);
OSStatus ImageOptionsClose(PMPDEContext context);
OSStatus ImageOptionsTerminate(PMPDEContext context, OSStatus status);

// Direction 0 writes the panel into the ticket, 1 reads it back; then the
// invert-image and image-shift parts, in this order, for every direction.
// The first failure is answered.
OSStatus ImageOptionsSyncTicket(ImageOptionsContext* context, PMTicketRef ticket, Boolean direction);
