// Setting maps: menus and popups filled from the tables, and the lookups
// between positions, ticket values and keys.
#include "services/SettingMap.h"

#include <stdint.h>

#include "services/LocalizedText.h"
#include "services/PPDAccess.h"
#include "services/VComboBox.h"

namespace {

// Reference constants hold ticket values sign-extended.
URefCon refConForValue(SInt32 value) { return static_cast<URefCon>(static_cast<intptr_t>(value)); }
// Undoes refConForValue: -1 is widened to all one bits and narrows back to -1.
SInt32 valueForRefCon(URefCon refCon) { return static_cast<SInt32>(static_cast<intptr_t>(refCon)); }

// A row without a featureKey is offered at all times. Otherwise the installed state must equal
// requiredState, so a row can also ask for a feature to be absent.
bool rowIsOffered(const _SettingMap& row) {
  return !row.featureKey || getInstalledFeature(row.featureKey) == row.requiredState;
}

// The row the value lookups answer: the first offered row carrying value,
// else the first row of value 0 (which may be the terminator); NULL for a
// NULL table. *position is its 1-based position.
const _SettingMap* findRowForValue(const _SettingMap* map, SInt32 value, SInt32* position) {
  if (!map) return nullptr;
  for (SInt32 i = 0;; ++i) {
    const _SettingMap& row = map[i];
    // A row of value 0 ends the walk whether or not it is offered, so rows behind it are not
    // reached. With values 3, 0, 5, looking up 3 gives position 1 and looking up 5 gives position
    // 2. The terminator ends the walk too, so callers must check the key.
    if ((row.value == value && row.key && rowIsOffered(row)) || row.value == 0 || !row.key) {
      *position = i + 1;
      return &row;
    }
  }
}

MenuRef popupMenu(ControlRef popup) {
  MenuRef menu = nullptr;
  if (!popup) return nullptr;
  if (GetControlData(popup, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu, nullptr) != noErr)
    return nullptr;
  return menu;
}

// Empties the popup's menu and fills it from the table; NULL (count 0) for
// a popup without a menu.
MenuRef refillPopup(CFBundleRef bundle, ControlRef popup, const _SettingMap* map, JobContext context,
                    UInt32 commandID, UInt16* count) {
  *count = 0;
  MenuRef menu = popupMenu(popup);
  if (!menu) return nullptr;
  // Needed because PopulateMenuFromMap appends; without it a second fill would repeat the items.
  DeleteMenuItems(menu, 1, CountMenuItems(menu));
  *count = PopulateMenuFromMap(bundle, menu, map, context, commandID);
  return menu;
}

}  // namespace

CFStringRef CopySettingMapText(CFBundleRef bundle, CFStringRef key) {
  CFStringRef text = bundle && key ? CFBundleCopyLocalizedString(bundle, key, kLocalizedStringNotFound, NULL) : NULL;
  // The fallback is retained so that callers can release the result in either case.
  return text ? text : static_cast<CFStringRef>(CFRetain(kLocalizedStringNotFound));
}

UInt16 PopulateMenuFromMap(CFBundleRef bundle, MenuRef menu, const _SettingMap* map, JobContext context,
                           UInt32 commandID) {
  if (!menu || !map) return 0;
  UInt16 walked = 0;
  for (const _SettingMap* row = map; row->key; ++row, ++walked) {
    if (!rowIsOffered(*row)) continue;
    CFStringRef key = row->key;
    // The row for the unset value takes its text from the context, not from its own key: nonzero
    // gives "UseJobSetting", zero gives "PrinterDefault".
    if (row->value == kSettingMapUnsetValue) key = context != 0 ? CFSTR("UseJobSetting") : CFSTR("PrinterDefault");
    CFStringRef text = CopySettingMapText(bundle, key);
    MenuItemIndex item = 0;
    OSStatus status = AppendMenuItemTextWithCFString(menu, text, 0,
                                                     commandID ? commandID : row->command, &item);
    CFRelease(text);
    // item is only meaningful after a successful append. The ticket value stored here is what the
    // popup functions below search for and read back.
    if (status == noErr) SetMenuItemRefCon(menu, item, refConForValue(row->value));
  }
  // Stores the table's address, not a copy, so the table must outlive the menu.
  SetMenuItemRefCon(menu, 0, reinterpret_cast<URefCon>(map));
  return walked;
}

UInt16 PopulatePopupButtonFromMap(CFBundleRef bundle, ControlRef popup, const _SettingMap* map, JobContext context,
                                  UInt32 commandID) {
  UInt16 count = 0;
  if (refillPopup(bundle, popup, map, context, commandID, &count)) SetControl32BitMaximum(popup, count);
  return count;
}

UInt16 PopulatePopupButtonFromMapAndHistory(CFBundleRef bundle, ControlRef popup, const _SettingMap* map,
                                            JobContext context, CFStringRef historyKey, UInt16 insertAfter,
                                            UInt32 historyCommand, UInt32 mapCommand) {
  UInt16 count = 0;
  MenuRef menu = refillPopup(bundle, popup, map, context, mapCommand, &count);
  if (!menu) return 0;
  if (CFMutableArrayRef history = CopyInputHistory(historyKey)) {
    UInt16 inserted = 0;
    for (CFIndex i = 0, n = CFArrayGetCount(history); i < n; ++i) {
      CFTypeRef entry = CFArrayGetValueAtIndex(history, i);
      if (!entry || CFGetTypeID(entry) != CFStringGetTypeID()) continue;
      // Adding inserted keeps the history in its own order: with insertAfter 2, the first two
      // entries become items 3 and 4. A failed insertion does not advance the slot, so the next
      // entry takes it.
      if (InsertMenuItemTextWithCFString(menu, static_cast<CFStringRef>(entry), insertAfter + inserted,
                                         0, historyCommand) != noErr)
        continue;
      ++inserted;
      ++count;
    }
    CFRelease(history);
  }
  // Set only after the insertions, so that the history items are within the control's range: 5
  // from the map and 2 entries give 7.
  SetControl32BitMaximum(popup, count);
  return count;
}

Boolean SetPopupButtonToTicketValue(ControlRef popup, SInt32 value) {
  MenuRef menu = popupMenu(popup);
  if (!menu) return false;
  for (MenuItemIndex i = 1, n = CountMenuItems(menu); i <= n; ++i) {
    URefCon refCon = 0;
    // Compares in the widened form, so negative ticket values match as well. The first match wins;
    // without one the popup keeps its selection.
    if (GetMenuItemRefCon(menu, i, &refCon) == noErr && refCon == refConForValue(value)) {
      SetControl32BitValue(popup, i);
      return true;
    }
  }
  return false;
}

SInt32 GetPopupButtonTicketValue(ControlRef popup) {
  MenuRef menu = popupMenu(popup);
  if (!menu) return kSettingMapUnsetValue;
  SInt32 selected = GetControl32BitValue(popup);
  URefCon refCon = 0;
  // Item 0 is the menu itself, whose reference constant is its table.
  if (selected < 1 || selected > CountMenuItems(menu) ||
      GetMenuItemRefCon(menu, static_cast<MenuItemIndex>(selected), &refCon) != noErr)
    return kSettingMapUnsetValue;
  return valueForRefCon(refCon);
}

SInt32 UIToTicket(const _SettingMap* map, SInt32 position) {
  // Positions are 1-based: 3 answers the value of map[2]. Walking from the start, rather than
  // indexing, makes a position past the end stop at the terminator.
  if (!map || position < 1) return kSettingMapUnsetValue;
  for (SInt32 i = 0; map[i].key; ++i)
    if (i == position - 1) return map[i].value;
  return kSettingMapUnsetValue;
}

SInt32 TicketToUI(const _SettingMap* map, SInt32 value) {
  SInt32 position = -1;
  const _SettingMap* row = findRowForValue(map, value, &position);
  // When the walk ended at the terminator, position is set but names no real row, so -1 is
  // answered instead.
  return row && row->key ? position : -1;
}

CFStringRef LocalizedKeyForTicketValue(const _SettingMap* map, SInt32 value) {
  SInt32 position = -1;
  const _SettingMap* row = findRowForValue(map, value, &position);
  // The key belongs to the table and is not retained. It is NULL when the walk ended at the
  // terminator.
  return row ? row->key : nullptr;
}

CFStringRef LocalizedKeyForPaperSizeTicketValue(const _PaperSizeSettingMap* map, SInt32 value) {
  if (!map) return nullptr;
  for (const _PaperSizeSettingMap* row = map; row->key; ++row)
    if (row->value == value || row->value == 0) return row->key;
  return nullptr;
}
