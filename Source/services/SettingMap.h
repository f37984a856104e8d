// Setting maps: static tables that tie the text a user sees (a localization
// key of the "Localizable" table) to the signed 32-bit value stored in the
// ticket, optionally to a menu command and to an installed feature of the
// printer without which the row is not offered; and the helpers that fill
// menus and popup buttons from them and convert between menu positions,
// ticket values and texts.
//
// Conventions the callers rely on:
// - An item made from a row keeps the row's value as its reference constant
//   (sign-extended); the menu's own reference constant (item 0) is the table
//   it was last filled from.
// - Positions are 1-based and count every row of the table, offered or not;
//   the position helpers pair with a filled menu only when no row of its
//   table carries a feature condition. The reference-constant helpers are
//   exact in every case.
// - Value 0 ends every value lookup; kSettingMapUnsetValue (0x80000000) is
//   the printer default, shown as "PrinterDefault" for the job and as
//   "UseJobSetting" for a page-level context.
//
// Main thread only; no process-wide state.
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"

// Where a stock or option is being chosen: 0 the job, 2 covers, 3 inserts,
// 4 exception pages.
typedef SInt32 JobContext;

// The ticket's unset value: the printer default.
constexpr SInt32 kSettingMapUnsetValue = static_cast<SInt32>(0x80000000);

// One row of a setting map; a table ends with a row whose key is NULL and
// whose value is 0.
struct _SettingMap {
  CFStringRef key;        // localization key of the item text; NULL ends the table
  SInt32 value;           // the ticket value
  UInt32 command;         // the item's menu command, or 0
  CFStringRef featureKey; // installed feature the row needs, or NULL (always offered)
  Boolean requiredState;  // offered when getInstalledFeature(featureKey) equals this
};

// One row of a paper-size table; a table ends with a row whose key is NULL.
struct _PaperSizeSettingMap {
  CFStringRef key;  // localization key of the size name
  SInt32 value;     // size code
  UInt32 command;   // menu command, or 0
  SInt32 widthMM;   // hundredths of a millimetre
  SInt32 lengthMM;
  SInt32 widthPt;   // points
  SInt32 lengthPt;
};

// The text a row's key stands for in the bundle's "Localizable" table, used
// as it is (no format); "STRING NOT FOUND" for a key the table lacks or a
// NULL argument. Never NULL; the caller releases it.
CFStringRef CopySettingMapText(CFBundleRef bundle, CFStringRef key);

// Appends an item per offered row (text localized; the printer-default row
// reads "PrinterDefault" for context 0 and "UseJobSetting" otherwise;
// command = commandID, or the row's own command when commandID is 0;
// reference constant = the row's value) and makes the table the menu's own
// reference constant. Answers the number of rows before the terminator,
// offered or not; 0 for a NULL menu or table.
UInt16 PopulateMenuFromMap(CFBundleRef bundle, MenuRef menu, const _SettingMap* map, JobContext context,
                           UInt32 commandID);

// Empties the popup's menu, fills it with PopulateMenuFromMap and sets the
// popup's maximum to the answered count, which it answers (0 for a popup
// without a menu).
UInt16 PopulatePopupButtonFromMap(CFBundleRef bundle, ControlRef popup, const _SettingMap* map, JobContext context,
                                  UInt32 commandID);

// As PopulatePopupButtonFromMap with mapCommand, then, when historyKey is
// given, the strings stored under it in the input history file (newest
// first) are inserted in their order after item insertAfter, each with
// command historyCommand and no reference constant; entries that are not
// strings are skipped. The maximum and the answer count them too.
UInt16 PopulatePopupButtonFromMapAndHistory(CFBundleRef bundle, ControlRef popup, const _SettingMap* map,
                                            JobContext context, CFStringRef historyKey, UInt16 insertAfter,
                                            UInt32 historyCommand, UInt32 mapCommand);

// Selects the first item whose reference constant is value and answers
// true; false, leaving the popup as it was, when no item carries it or the
// popup is NULL or has no menu.
Boolean SetPopupButtonToTicketValue(ControlRef popup, SInt32 value);

// The reference constant of the selected item; kSettingMapUnsetValue when
// the popup is NULL, has no menu or no selection.
SInt32 GetPopupButtonTicketValue(ControlRef popup);

// The value of the row at the 1-based position; kSettingMapUnsetValue for a
// position outside the table (before the first row or at or after the
// terminator) or a NULL table.
SInt32 UIToTicket(const _SettingMap* map, SInt32 position);

// The 1-based position of the first row that carries value and whose
// feature condition holds; when the walk meets a row of value 0 first, that
// row's position (a real row of value 0), or -1 at the terminator.
SInt32 TicketToUI(const _SettingMap* map, SInt32 value);

// The key of the row TicketToUI finds (the table's constant, not owned);
// NULL at the terminator or for a NULL table.
CFStringRef LocalizedKeyForTicketValue(const _SettingMap* map, SInt32 value);

// The key of the first row whose value is value or 0 (not owned); NULL at
// the terminator or for a NULL table.
CFStringRef LocalizedKeyForPaperSizeTicketValue(const _PaperSizeSettingMap* map, SInt32 value);
