// The multiple finishing dialog: stapling (one staple, two staples or
// centre staple), hole punching (2, 3 or 4 holes) and the Z-fold half sheet
// in one job. The user picks a staple kind and a hole-punch kind in two
// popups; the dialog offers the positions in a primary group of up to four
// radio buttons and, when one staple is combined with hole punching, a
// secondary group of two whose choices follow the primary one. A mimic
// picture shows the result. On OK the dialog writes the staple, punch and
// Z-fold fields of the panel's context and the combined FinishingOptions
// code (49 to 52 for combinations); Cancel leaves the context as it was.
//
// Every decision goes by the command of the popup item chosen, never by its
// position, and only what the printer has installed is offered: a punch
// position only when the chosen hole count has that edge, a staple or
// punch put on the other's edge only where both are installed, the Z-fold
// row only with a Z-fold unit (a hidden row never yields a Z-fold code).
// A position that is no longer offered is never the one selected. What is
// no longer chosen is cleared on OK: no staple sets the three staple
// fields to 0, no Z-fold the Z-fold field.
//
// Process-wide state (MultipleFinishingDialog.cpp), kept across runs, main
// thread only:
//   selectedStapleValue       1 no staple; 2 the primary group shows staple
//                             positions; 3 a staple is chosen but the
//                             primary group shows punch positions
//   selectedHolePunchValue    1 no punch; 2 the primary group shows punch
//                             positions; 3 a punch is chosen but the primary
//                             group shows staple positions
//   primaryRadioButtonValue   1-based position of the selected primary radio
//   secondaryRadioButtonValue selected secondary radio, 1 or 2
//   primaryGroupVisible, secondaryGroupVisible   whether the group is shown
// The two kind states are set to 1 at the start of every run.
#pragma once

#include "paperoutput/finishing/FinishingContext.h"
#include "platform/cf.h"
#include "platform/ui.h"

extern SInt32 selectedStapleValue;
extern SInt32 selectedHolePunchValue;
extern SInt32 primaryRadioButtonValue;
extern SInt32 secondaryRadioButtonValue;
extern Boolean primaryGroupVisible;
extern Boolean secondaryGroupVisible;

#define kMultipleFinishingWindow CFSTR("Multiple")

// Controls of window "Multiple" (signature 'VPDE').
enum {
  kMultipleStaplingLabelID = 1000,
  kMultipleStaplePopupID = 1001,
  kMultipleHolePunchLabelID = 1002,
  kMultipleHolePunchPopupID = 1003,
  kMultipleLocationLabelID = 1004,
  kMultipleFirstPrimaryRadioID = 1005,  // 1005 .. 1008
  kMultipleMimicPaneID = 1009,
  kMultipleSecondaryLabelID = 1010,
  kMultipleFirstSecondaryRadioID = 1011,  // 1011, 1012
  kMultipleZFoldLabelID = 1013,
  kMultipleZFoldPopupID = 1014,
  kMultipleOKButtonID = 1,
  kMultipleCancelButtonID = 2,
  kMultipleHelpButtonID = 3,
};

// Item commands of the popups ('Stp1', 'Stp2', 'CStp', 'Hpn2' .. 'Hpn4' and
// 'Zfol' are the finishing menu's, FinishingMenu.h) and the radios'
// commands.
enum : UInt32 {
  kMultipleNoPunchCommand = 'Hpn0',
  kMultipleNoZFoldCommand = 'Zfl0',
  kMultiplePrimary1Command = 'Pri1',  // 'Pri1' .. 'Pri4'
  kMultiplePrimary2Command = 'Pri2',
  kMultiplePrimary3Command = 'Pri3',
  kMultiplePrimary4Command = 'Pri4',
  kMultipleSecondary1Command = 'Sec1',
  kMultipleSecondary2Command = 'Sec2',
};

// The kinds of positions the primary group shows.
enum {
  kPrimaryKindHolePunch = 2,
  kPrimaryKindOneStaple = 4,
  kPrimaryKindTwoStaples = 9,
  kPrimaryKindCenterStaple = 25,
};

// Runs the dialog on the panel's context. Answers the nib or window error
// (nothing changed), else the status of installing the mimic draw handler.
OSStatus RunModalMultipleFinishingDialog(_PaperOutputContext* context);

// Gives the installed positions of kind, in order, to the first radios
// (title and finishing value property 'FINC' 'fTaG') and hides the radios
// left over; it neither shows radios nor changes their values. holes (3, 4
// or 5) is the hole count in play: the punch positions offered are those of
// that count (0: of any count). With a partnerKind the other kind goes on
// the same edge, so only edges where that kind is installed too are
// offered (kinds 9, 25 and 2 share the edge order left, top, right,
// bottom). paramErr (-50), nothing changed, for another kind.
OSStatus SetupPrimaryRadioGroup(CFArrayRef radios, SInt32 kind, CFBundleRef bundle, SInt32 holes = 0,
                                SInt32 partnerKind = 0);

// Reacts to the command of the item just chosen in the staple or the
// hole-punch popup. 0 when handled, eventNotHandledErr for other commands.
OSStatus HandleMultipleFinishingSelections(UInt32 command, _FinishingContext* context);

// Shows the location label and the four primary radios, selects the radio
// at primaryRadioButtonValue and sets primaryGroupVisible.
// SetupPrimaryRadioGroup always follows it and hides the radios left over.
void ShowPrimaryGroup(_FinishingContext* context);
// Selects the visible primary radio that stands for value (the selected
// secondary radio's value when the secondary group held the kind that
// stays), the first visible one when none does, and updates the Z-fold row.
void SetPrimaryGroupToSecondaryValue(_FinishingContext* context, SInt32 value);
// Selects the primary radio whose command is command ('Pri1' .. 'Pri4') and
// updates the Z-fold row.
void TogglePrimaryRadioButtons(UInt32 command, CFArrayRef radios, _FinishingContext* context);
// Retitle the two secondary radios and give them their values for the
// selected primary value, show the label and the radios that are installed
// (the others hidden), select the first visible one and set
// secondaryGroupVisible.
void SetSecondaryGroupTo1StapleSelection(_FinishingContext* context);
void SetSecondaryGroupToHolePunchSelection(_FinishingContext* context);
// The Z-fold row for the radio's position value: top and bottom edges (11,
// 12, 27, 28, 33, 34) disable the label and the popup and set the popup to
// its first item; every other value enables both.
void SetZFoldState(ControlRef radio, _FinishingContext* context);

// What the dialog's controls say now (the same for OK and for the mimic).
struct MultipleFinishingResult {
  UInt32 stapleCommand;  // command of the staple popup's item
  UInt32 punchCommand;   // command of the hole-punch popup's item
  SInt32 staple;         // 5..8, 10..13, 26..29, else 0
  SInt32 holePunch;      // 32..35, else 0
  SInt32 holes;          // 3, 4, 5 for the punch command, else 0
  Boolean zFold;         // the Z-fold row is installed and on "Z Fold Half Sheet Enabled"
};
MultipleFinishingResult GetMultipleFinishingResult(const _FinishingContext* context);

// The pictures the mimic draws for the current controls, in drawing order:
// the base (erasing) and the marks over it (caller releases).
CFArrayRef CopyMultipleFinishingMimicNames(const _FinishingContext* context);

// Window handler (control hits, commands) and the mimic's draw handler
// (class 'cntl', kind 4); user data the dialog's _FinishingContext.
OSStatus finishingMultipleFinishingEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
OSStatus MultipleFinishingHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData);
