// The Paper/Output panel's controls: Open builds them from the nib
// "Paper_Output" (window "Panel") the first time and re-creates the two
// summary views on later opens; the helpers the panel's handlers share to
// refresh what the controls show.
//
// No process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct _PaperOutputContext;
class Stock;

// Control IDs of the panel: signature 'VPDE' and the numbers below.
enum {
  kPaperOutputSignature = 'VPDE',
  kJobTypeLabelID = 101,
  kJobTypePopupID = 102,
  kJobTypeSetupButtonID = 103,
  kJobTypeIconID = 104,
  kPaperSummaryLabelID = 105,
  kPaperSummaryViewID = 106,
  kStockMenuButtonID = 107,
  kStockIconID = 108,
  kDuplexLabelID = 109,
  kDuplexPopupID = 110,
  kDuplexIconID = 111,
  kOfficeStaplePopupID = 113,
  kOfficeStapleIconID = 114,
  kOfficePunchPopupID = 116,
  kOfficePunchIconID = 117,
  kOutputColorLabelID = 118,
  kOutputColorPopupID = 119,
  kOutputColorIconID = 120,
  kFinishingLabelID = 121,
  kFinishingSummaryViewID = 122,
  kFinishingMenuButtonID = 123,
  kFinishingIconID = 124,
  kOutputDestinationLabelID = 125,
  kOutputDestinationPopupID = 126,
  // The rows of the nib window, moved into the pane in this order.
  kJobTypeRowID = 1000,
  kPaperRowID = 1001,
  kDuplexRowID = 1002,
  kOutputColorRowID = 1005,
  kFinishingRowID = 1006,
  kOutputDestinationRowID = 1007,
  // Font size of the two summary views.
  kPaperOutputSummaryFontSize = 9
};

// Whether the job type has a setup to open (3, 4, 5, 6, 7 and 9).
Boolean JobTypeHasSetup(SInt32 jobType);

// Puts the finishing summary into the finishing summary view, when both
// can be had.
void ShowFinishingSummary(_PaperOutputContext* context);

// Shows the job stock's summary in the paper summary view, with the
// separator line for a transparency (type 2) stock.
void ShowPaperSummary(_PaperOutputContext* context);

// The control an event names (its direct object) when its ID has the
// panel's signature and a number from first to last; false otherwise.
Boolean GetPaperOutputEventControl(EventRef event, SInt32 first, SInt32 last, ControlRef* control, SInt32* number);

// Asks for the control to be drawn again; nothing for NULL.
void RedrawPaperOutputControl(ControlRef control);

// Adds the separator line to a stock summary: for kind 2 or 3, sets the
// view's text to its old text, a newline and "- " with the localized
// "Separators", ":" and the PPD's text of the stock colour's "MediaColor"
// choice. -50 for a NULL view or bundle; 0 doing nothing for another kind;
// otherwise the status of reading the old text.
OSStatus AppendSeparatorSummary(ControlRef textView, CFBundleRef bundle, SInt32 kind, Stock* stock);
