// The Paper/Output panel's finishing menu: the menu of its finishing bevel
// button, built once per pane from the printer's installed finishing
// features, its check marks after every change of the finishing fields,
// and the passes that enable or disable single items by command.
//
// The items, in menu order, are FinishingMenuRows (FinishingMenu.cpp), one
// row per item: its command, the localization key of its text and the
// installed features (PPDAccess.h) that must be there for it to be offered.
// Separators are items with the separator attribute and no command.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

struct _PaperOutputContext;

// Commands of the finishing menu and the commands the panel's handler acts
// on when a menu holds them.
enum {
  kFinishingPrinterDefaultCommand = 'Pdef',
  kFinishingNoneCommand = 'None',
  kFinishingOneStapleCommand = 'Stp1',
  kFinishingTwoStaplesCommand = 'Stp2',
  kFinishingFourStaplesCommand = 'Stp4',
  kFinishingCenterStapleCommand = 'CStp',
  kFinishingBindCommand = 'Bind',
  kFinishingTwoHolePunchCommand = 'Hpn2',
  kFinishingThreeHolePunchCommand = 'Hpn3',
  kFinishingFourHolePunchCommand = 'Hpn4',
  kFinishingFoldCommand = 'Fold',
  kFinishingZFoldCommand = 'Zfol',
  kFinishingMultipleCommand = 'FMul',
  kFinishingBookletMakerCommand = 'FWBL',
  kFinishingCustomCommand = 'Cust',
  kFinishingSlipSheetsCommand = 'Spsh',
  kFinishingOffsetCommand = 'Ofsb',
  kFinishingPadsCommand = 'PADS',
  kFinishingBookletCreationCommand = 'Bkcr',
  kFinishingCoilPunchCommand = 'Coil',
  kFinishingBiFoldCommand = 'Bfld',
  kFinishingCFoldCommand = 'Cfld',
  kFinishingZTriFoldCommand = 'Zfld',
  kFinishingNoFoldCommand = 'Fld0',
  kFinishingNoStapleCommand = 'Stp0'
};

// When a row of the finishing menu is offered.
enum class FinishingMenuGate {
  always,      // every printer
  anyOf,       // any of the features is installed
  bothOf,      // both features are installed
  exactlyOne,  // exactly one of the two features is installed
  twoKinds,    // at least two of: a staple item, a hole-punch item, the Z-fold item were offered
  separator    // a separator, always
};

// One item of the finishing menu.
struct FinishingMenuRow {
  UInt32 command;               // 0 for a separator
  CFStringRef textKey;          // localization key of the item's text ("-" for a separator)
  FinishingMenuGate gate;
  const CFStringRef* features;  // NULL-ended; NULL for always, twoKinds and separator
};

// The finishing menu's rows in menu order, ended by a row whose textKey is
// NULL.
extern const FinishingMenuRow FinishingMenuRows[];

// Fills the button's menu with PopulateFinishingMenu. Does nothing for a
// NULL argument or a button without a menu; answers 0.
OSStatus InitializeFinishingMenuButton(ControlRef button, CFBundleRef bundle);
// Nothing to undo: the menu belongs to the button.
OSStatus FinalizeFinishingMenuButton(ControlRef button);

// Empties the menu; when that succeeds, makes it condense its separators
// and appends the offered rows, texts localized from the bundle's
// "Localizable" table. Answers the status of emptying the menu, else 0.
OSStatus PopulateFinishingMenu(MenuRef menu, CFBundleRef bundle);

// Checks every item of the finishing menu whose command stands for the
// finishing now chosen and unchecks all the others. Nothing without a
// context, a finishing button or its menu.
void MarkFinishingMenu(_PaperOutputContext* context);

// The finishing button's menu, or NULL.
MenuRef GetFinishingMenu(const _PaperOutputContext* context);

// Enables or disables every item of the menu that carries the command;
// nothing for a NULL menu. Answers whether the menu holds such an item.
Boolean SetFinishingItemsEnabled(MenuRef menu, UInt32 command, Boolean enabled);
