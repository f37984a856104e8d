// Menus: reference-counted lists of items. CreateNewMenu's result belongs to
// the caller (DisposeMenu or ReleaseMenu); a popup button, bevel button or
// parent item that uses a menu holds its own reference.
//
// Item indexes are 1-based; item 0 stands for the menu itself (its
// reference constant, its enabled state). Reference constants are
// pointer-sized (URefCon) and keep a 32-bit signed value sign-extended.
//
// Choosing an item (ui/Automation.h, or a popup or bevel button click)
// sends kEventCommandProcess with an HICommandExtended whose menu fields
// name the menu and the item, to the menu's event target; unhandled it
// travels to the parent menu (for a submenu), the control that shows the
// menu (then its window) or else the user focus, then the application.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kMenuAttrExcludesMarkColumn = 1 << 0,
  kMenuAttrAutoDisable = 1 << 2,
  kMenuAttrUsePencilGlyph = 1 << 3,
  kMenuAttrHidden = 1 << 4,
  kMenuAttrCondenseSeparators = 1 << 5,
  kMenuAttrDoNotCacheImage = 1 << 6,
  kMenuAttrDoNotUseUserCommandKeys = 1 << 7
};

enum {
  kMenuItemAttrDisabled = 1 << 0,
  kMenuItemAttrIconDisabled = 1 << 1,
  kMenuItemAttrSubmenuParentChoosable = 1 << 2,
  kMenuItemAttrDynamic = 1 << 3,
  kMenuItemAttrNotPreviousAlternate = 1 << 4,
  kMenuItemAttrHidden = 1 << 5,
  kMenuItemAttrSeparator = 1 << 6,
  kMenuItemAttrSectionHeader = 1 << 7,
  kMenuItemAttrIgnoreMeta = 1 << 8,
  kMenuItemAttrAutoRepeat = 1 << 9,
  kMenuItemAttrUseVirtualKey = 1 << 10,
  kMenuItemAttrCustomDraw = 1 << 11,
  kMenuItemAttrIncludeInCmdKeyMatching = 1 << 12,
  kMenuItemAttrAutoDisable = 1 << 13,
  kMenuItemAttrUpdateSingleItem = 1 << 14
};

// Marks.
enum {
  noMark = 0,
  kMenuNoMark = 0,
  checkMark = 0x12,
  kMenuCheckmarkGlyph = 0x12,
  diamondMark = 0x13,
  kMenuDiamondGlyph = 0x13,
  kMenuDashGlyph = '-'
};

// InsertMenu before this ID puts a menu in the hierarchical list, where
// popups and bevel buttons find it by ID.
enum {
  kInsertHierarchicalMenu = -1
};

OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef* outMenuRef);
void DisposeMenu(MenuRef theMenu);
OSStatus RetainMenu(MenuRef inMenu);
OSStatus ReleaseMenu(MenuRef inMenu);
ItemCount GetMenuRetainCount(MenuRef inMenu);
Boolean IsValidMenu(MenuRef inMenu);

// The menu list by ID (borrowed references).
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
#define GetMenuHandle GetMenuRef

MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
OSStatus SetMenuTitleWithCFString(MenuRef inMenu, CFStringRef inString);
OSStatus CopyMenuTitleAsCFString(MenuRef inMenu, CFStringRef* outString);
OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setTheseAttributes, MenuAttributes clearTheseAttributes);
OSStatus GetMenuAttributes(MenuRef menu, MenuAttributes* outAttributes);

// Items. The texts are taken literally (no metacharacters). An index past
// the end of the menu appends; afterItem 0 inserts at the top.
OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemAttributes inAttributes,
                                        MenuCommand inCommandID, MenuItemIndex* outNewItem);
OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem, ItemCount inNumItems);
UInt16 CountMenuItems(MenuRef theMenu);

OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString);
OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef* outString);
OSStatus SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon inRefCon);
OSStatus GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon* outRefCon);
OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID);
OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID);
// The inItemIndex-th item (1-based) carrying the command, searching the menu
// and then its submenus, depth first; menuItemNotFoundErr when none.
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex,
                                     MenuRef* outMenu, MenuItemIndex* outIndex);
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);

// Marks: CheckMenuItem sets checkMark or noMark.
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar);

// Enabling. Item 0 enables or disables the whole menu; an item is usable
// only when it and its menu are enabled.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void EnableAllMenuItems(MenuRef theMenu);
void DisableAllMenuItems(MenuRef theMenu);
// Every item with the command, in this menu and its submenus.
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID);

// Submenus: the item holds a reference to the submenu.
OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu);

#ifdef __cplusplus
}
#endif
