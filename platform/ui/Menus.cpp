// Menus: items, reference constants, marks, enabling, submenus, the menu
// list by ID, and the events of opening a menu and choosing an item.
//
// Process-wide state (main thread): liveMenus, every existing menu;
// menuList, the menus put in the hierarchical list with InsertMenu (held
// with a reference each).
#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/ui/MenuImpl.h"
#include "platform/ui/WindowImpl.h"

namespace ui {
namespace {

// Menus held by views that outlive this set at exit must not touch it.
bool liveMenusGone = false;
// The destructor raises liveMenusGone while the set is being torn down at exit. The flag is a
// plain bool outside this struct, so it can still be read once the set no longer exists.
struct LiveMenus {
  std::unordered_set<const OpaqueMenuRef*> set;
  ~LiveMenus() { liveMenusGone = true; }
};

// Holds bare pointers without a reference: the menu's constructor adds itself and its destructor
// takes itself out. Built on the first call, so callers that may run during exit have to test
// liveMenusGone first.
std::unordered_set<const OpaqueMenuRef*>& liveMenus() {
  static LiveMenus menus;
  return menus.set;
}

std::vector<cf::Ref<const void>>& menuList() {
  static std::vector<cf::Ref<const void>> list;
  return list;
}

// Casts without consulting liveMenus. That is enough for a filled reference, because the reference
// itself keeps the menu alive.
OpaqueMenuRef* menuOf(const cf::Ref<const void>& ref) {
  return static_cast<OpaqueMenuRef*>(cf::asMutableObject(ref.get()));
}

// Drops the item's hold on its submenu.
void releaseSubmenu(OpaqueMenuRef* owner, MenuItem& item) {
  // An item without a submenu is left alone, so callers need not test for one.
  if (!item.submenu) return;
  OpaqueMenuRef* sub = menuOf(item.submenu);
  // The reference moves to a local, so the submenu survives until this function returns even if
  // this was its last holder; sub is still read and written below.
  cf::Ref<const void> gone = std::move(item.submenu);
  item.submenu = cf::Ref<const void>();
  if (sub->supermenu == owner) {
    // Two items of one owner may hold the same submenu. The item given up is already empty here,
    // so the scan counts the others, and the back link is cleared when none of them is left.
    bool stillHeld = std::any_of(owner->items.begin(), owner->items.end(),
                                 [sub](const MenuItem& i) { return i.submenu && menuOf(i.submenu) == sub; });
    if (!stillHeld) sub->supermenu = nullptr;
  }
}

// Depth-first search that counts the starting menu itself as a match, so a menu tested against
// itself answers true.
bool holdsInTree(OpaqueMenuRef* menu, OpaqueMenuRef* wanted, int depth = 0) {
  if (menu == wanted) return true;
  if (depth > 64) return true;  // treat absurd depth as a cycle
  for (auto& item : menu->items)
    if (item.submenu && holdsInTree(menuOf(item.submenu), wanted, depth + 1)) return true;
  return false;
}

// Visits each item before the items of its submenu and passes the 1-based index within the menu
// that holds it. The callback cannot stop the walk. A submenu held by two items is visited twice.
// Levels deeper than 64 are skipped.
template <typename F>
void forEachItemInTree(OpaqueMenuRef* menu, F&& f, int depth = 0) {
  if (depth > 64) return;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    f(menu, static_cast<MenuItemIndex>(i + 1), menu->items[i]);
    if (menu->items[i].submenu) forEachItemInTree(menuOf(menu->items[i].submenu), f, depth + 1);
  }
}

// Fields not set here stay zero. The menu pointer is borrowed, so whoever sends the command has to
// keep the menu alive meanwhile.
HICommandExtended menuCommand(OpaqueMenuRef* menu, MenuItemIndex index, MenuCommand command) {
  HICommandExtended cmd{};
  cmd.attributes = kHICommandFromMenu;
  cmd.commandID = command;
  cmd.source.menu.menuRef = menu;
  cmd.source.menu.menuItemIndex = index;
  return cmd;
}

}  // namespace

// Registration happens once, on the first call, and every menu is then constructed with the same
// type ID.
CFTypeID menuTypeID() {
  static CFTypeID id = cf::registerType("MenuRef");
  return id;
}

// The pointer is looked up, not dereferenced, so a pointer that is not in the set can be tested
// and gives nullptr. liveMenusGone has to be tested before liveMenus() is called, since the set is
// gone by then.
OpaqueMenuRef* asMenu(MenuRef ref) {
  if (!ref || liveMenusGone || !liveMenus().count(ref)) return nullptr;
  return ref;
}

// A submenu passes events to the menu holding it, so they climb to the top menu first. From there
// they go to the most recently attached view that is still live, found by walking shownBy
// backwards.
OpaqueEventTargetRef* MenuTarget::nextTarget(EventRef) {
  if (menu->supermenu && asMenu(menu->supermenu)) return &menu->supermenu->target;
  for (auto it = menu->shownBy.rbegin(); it != menu->shownBy.rend(); ++it)
    if (viewIsLive(*it)) return *it;
  OpaqueEventTargetRef* focus = GetUserFocusEventTarget();
  // If this menu is itself the focus target, returning it would send the event round in a circle,
  // so the application target ends the search.
  return focus == this ? applicationTarget() : focus;
}

std::string MenuTarget::describeTarget() const { return "menu " + std::to_string(menu->id); }

// Removing the view before adding it keeps it in the list once and makes it the newest. With views
// A, B attached, attaching A again gives B, A, and events then go to A first. No reference to the
// view is taken.
void attachMenu(OpaqueControlRef* view, OpaqueMenuRef* menu) {
  if (!menu) return;
  auto& v = menu->shownBy;
  v.erase(std::remove(v.begin(), v.end(), view), v.end());
  v.push_back(view);
}

// A view that is not in the list leaves it unchanged, so detaching twice does no harm.
void detachMenu(OpaqueControlRef* view, OpaqueMenuRef* menu) {
  if (!menu) return;
  auto& v = menu->shownBy;
  v.erase(std::remove(v.begin(), v.end(), view), v.end());
}

// Index 0 and indexes past the end are not choosable. Hidden items are refused along with
// separators and section headers, and a disabled menu makes all its items unchoosable whatever
// their own state.
bool itemIsChoosable(OpaqueMenuRef* menu, MenuItemIndex index) {
  MenuItem* item = menu ? menu->item(index) : nullptr;
  if (!item || !menu->enabled || !item->enabled) return false;
  return !(item->attributes & (kMenuItemAttrSeparator | kMenuItemAttrSectionHeader | kMenuItemAttrHidden));
}

void prepareMenu(OpaqueMenuRef* menu) {
  // Handlers run inside the sends below and may release the menu; this reference keeps it alive
  // until the function returns.
  cf::Ref<const void> keep = cf::Ref<const void>::retain(menu);
  {
    // The enable event goes out before the update pass, so items a handler adds or changes in
    // response are seen by the loop that follows.
    OwnedEvent e(kEventClassMenu, kEventMenuEnableItems);
    MenuRef ref = menu;
    Boolean forKey = false;
    UInt32 context = 0;
    e.set(kEventParamDirectObject, typeMenuRef, ref);
    e.set(kEventParamEnableMenuForKeyEvent, typeBoolean, forKey);
    e.set(kEventParamMenuContext, typeUInt32, context);
    e.send(&menu->target);
  }
  // The size is read again on each pass and the item is looked up afresh, because a handler may
  // insert or delete items and so move them in memory.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    MenuItem& item = menu->items[i];
    bool autoDisable = (menu->attributes & kMenuAttrAutoDisable) || (item.attributes & kMenuItemAttrAutoDisable);
    // An item with command 0 is skipped and keeps its state, as there is no command to ask a
    // handler about.
    if (!autoDisable || item.command == 0) continue;
    // Auto-disabling items are enabled only by a handler of the update.
    item.enabled = false;
    // The flag and the attribute bit change together, as in setItemEnabled, so both say disabled
    // when the handler is asked.
    item.attributes |= kMenuItemAttrDisabled;
    OwnedEvent e(kEventClassCommand, kEventCommandUpdateStatus);
    // The event carries 1-based positions: i = 0 is sent as item 1.
    HICommandExtended cmd = menuCommand(menu, static_cast<MenuItemIndex>(i + 1), item.command);
    UInt32 context = 0;
    e.set(kEventParamDirectObject, typeHICommand, cmd);
    e.set(kEventParamMenuContext, typeUInt32, context);
    e.send(&menu->target);
    if (i >= menu->items.size()) break;
  }
}

// Whether the item can be chosen is not tested here; callers that care ask itemIsChoosable first.
// The menu must not be null. The result is that of the send, or an error when the item or its
// command is absent.
OSStatus sendMenuCommand(OpaqueMenuRef* menu, MenuItemIndex index) {
  MenuItem* item = menu->item(index);
  if (!item) return menuItemNotFoundErr;
  if (item->command == 0) return eventNotHandledErr;
  // A handler may release the menu during the send. The item pointer is not used after it, since
  // the handler may also change the items.
  cf::Ref<const void> keep = cf::Ref<const void>::retain(menu);
  OwnedEvent e(kEventClassCommand, kEventCommandProcess);
  HICommandExtended cmd = menuCommand(menu, index, item->command);
  UInt32 zero = 0;
  e.set(kEventParamDirectObject, typeHICommand, cmd);
  e.set(kEventParamMenuContext, typeUInt32, zero);
  e.set(kEventParamKeyModifiers, typeUInt32, zero);
  return e.send(&menu->target);
}

}  // namespace ui

// ---------------------------------------------------------------------------
// OpaqueMenuRef

OpaqueMenuRef::OpaqueMenuRef(MenuID menuID, MenuAttributes attrs)
    : cf::Object(ui::menuTypeID()), id(menuID), attributes(attrs) {
  // From here on asMenu accepts this pointer, until the destructor erases it.
  ui::liveMenus().insert(this);
}

OpaqueMenuRef::~OpaqueMenuRef() {
  target.retireTarget();
  // A menu destroyed at exit after the set must not touch it.
  if (!ui::liveMenusGone) ui::liveMenus().erase(this);
  for (auto& item : items) {
    if (item.submenu) {
      // The items still hold their references while this body runs, so the submenu is alive here.
      // Its back link is cleared only if it points to this menu, because another menu may have
      // taken the submenu since.
      OpaqueMenuRef* sub = ui::menuOf(item.submenu);
      if (sub->supermenu == this) sub->supermenu = nullptr;
    }
  }
}

std::string OpaqueMenuRef::describe() const { return "<MenuRef " + std::to_string(id) + ">"; }

ui::MenuItem* OpaqueMenuRef::item(MenuItemIndex index) {
  // With three items, indexes 1 to 3 map to slots 0 to 2, while 0 and 4 give nullptr. The pointer
  // goes stale once items are inserted or removed, so callers must not keep it across such a
  // change.
  if (index < 1 || index > items.size()) return nullptr;
  return &items[index - 1];
}

void OpaqueMenuRef::itemsChanged() {
  // Works on a copy, because a view's menuChanged may attach or detach views and alter shownBy.
  // Each view is checked when its turn comes, as an earlier one may have ended its life.
  std::vector<OpaqueControlRef*> views = shownBy;
  for (OpaqueControlRef* v : views)
    if (ui::viewIsLive(v)) v->menuChanged();
}

using ui::asMenu;

// ---------------------------------------------------------------------------
// C interface

extern "C" {

// The target is part of the menu object: it is borrowed and lasts as long as the menu.
EventTargetRef GetMenuEventTarget(MenuRef inMenu) {
  OpaqueMenuRef* m = asMenu(inMenu);
  return m ? &m->target : nullptr;
}

OSStatus CreateNewMenu(MenuID inMenuID, MenuAttributes inMenuAttributes, MenuRef* outMenuRef) {
  if (!outMenuRef) return paramErr;
  *outMenuRef = new OpaqueMenuRef(inMenuID, inMenuAttributes);
  return noErr;
}

// Gives up one reference only. The menu lives on while the menu list, an item holding it as a
// submenu or another holder keeps it.
void DisposeMenu(MenuRef theMenu) { ReleaseMenu(theMenu); }

OSStatus RetainMenu(MenuRef inMenu) {
  if (!asMenu(inMenu)) return paramErr;
  CFRetain(inMenu);
  return noErr;
}

OSStatus ReleaseMenu(MenuRef inMenu) {
  if (!asMenu(inMenu)) return paramErr;
  CFRelease(inMenu);
  return noErr;
}

// Answers 0 for a reference that is not a live menu.
ItemCount GetMenuRetainCount(MenuRef inMenu) {
  return asMenu(inMenu) ? static_cast<ItemCount>(CFGetRetainCount(inMenu)) : 0;
}

Boolean IsValidMenu(MenuRef inMenu) { return asMenu(inMenu) != nullptr; }

// The second argument is ignored and the menu goes to the end of the list. Inserting it again
// takes no second reference, so one DeleteMenu undoes it.
void InsertMenu(MenuRef theMenu, MenuID) {
  OpaqueMenuRef* m = asMenu(theMenu);
  if (!m) return;
  auto& list = ui::menuList();
  for (auto& r : list)
    if (r.get() == m) return;
  list.push_back(cf::Ref<const void>::retain(m));
}

// Removes the first listed menu with this ID and drops the list's reference, which destroys the
// menu if nobody else holds it. Other menus with the same ID stay listed.
void DeleteMenu(MenuID menuID) {
  auto& list = ui::menuList();
  auto it = std::find_if(list.begin(), list.end(), [menuID](const auto& r) { return ui::menuOf(r)->id == menuID; });
  if (it != list.end()) list.erase(it);
}

// Searches the listed menus only, in the order they were inserted; with a duplicate ID the
// earliest wins. The result is borrowed.
MenuRef GetMenuRef(MenuID menuID) {
  for (auto& r : ui::menuList())
    if (ui::menuOf(r)->id == menuID) return ui::menuOf(r);
  return nullptr;
}

MenuID GetMenuID(MenuRef menu) {
  OpaqueMenuRef* m = asMenu(menu);
  return m ? m->id : 0;
}

void SetMenuID(MenuRef menu, MenuID menuID) {
  if (OpaqueMenuRef* m = asMenu(menu)) m->id = menuID;
}

OSStatus SetMenuTitleWithCFString(MenuRef inMenu, CFStringRef inString) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  if (!cf::asString(inString)) return paramErr;
  m->title = ui::keepString(inString);
  return noErr;
}

OSStatus CopyMenuTitleAsCFString(MenuRef inMenu, CFStringRef* outString) {
  // Cleared before any check, so a failed call leaves null and not an old value. A menu that was
  // never given a title yields an empty string.
  if (outString) *outString = nullptr;
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m || !outString) return paramErr;
  *outString = m->title ? CFStringCreateCopy(nullptr, m->title.get()) : CFStringCreateWithCharacters(nullptr, nullptr, 0);
  return noErr;
}

OSStatus ChangeMenuAttributes(MenuRef menu, MenuAttributes setTheseAttributes, MenuAttributes clearTheseAttributes) {
  OpaqueMenuRef* m = asMenu(menu);
  if (!m) return paramErr;
  // Clearing is applied last and wins over setting: bits 100 with 011 set and 001 cleared become
  // 110.
  m->attributes = (m->attributes | setTheseAttributes) & ~clearTheseAttributes;
  return noErr;
}

OSStatus GetMenuAttributes(MenuRef menu, MenuAttributes* outAttributes) {
  OpaqueMenuRef* m = asMenu(menu);
  if (!m || !outAttributes) return paramErr;
  *outAttributes = m->attributes;
  return noErr;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  // A null string is accepted and gives the item an empty text; anything else must be a string.
  if (inString && !cf::asString(inString)) return paramErr;
  // Capped at 65535 items, so that the UInt16 count in CountMenuItems cannot wrap.
  if (m->items.size() >= 0xFFFF) return paramErr;
  ui::MenuItem item;
  item.text = inString ? ui::keepString(inString) : ui::makeString(u"");
  item.attributes = inAttributes;
  item.command = inCommandID;
  item.enabled = !(inAttributes & kMenuItemAttrDisabled);
  // The new item lands after inAfterItem, clamped to the end. With three items, 0 makes it item 1,
  // 1 makes it item 2, and 9 makes it item 4.
  size_t at = std::min<size_t>(inAfterItem, m->items.size());
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  m->itemsChanged();
  return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef inMenu, CFStringRef inString, MenuItemAttributes inAttributes,
                                        MenuCommand inCommandID, MenuItemIndex* outNewItem) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  // Before a successful insert there are at most 0xFFFE items, so 0xFFFF is past the end and is
  // clamped to an append. The new item's index is then the new count.
  OSStatus st = InsertMenuItemTextWithCFString(inMenu, inString, 0xFFFF, inAttributes, inCommandID);
  if (st == noErr && outNewItem) *outNewItem = static_cast<MenuItemIndex>(m->items.size());
  return st;
}

OSStatus DeleteMenuItems(MenuRef inMenu, MenuItemIndex inFirstItem, ItemCount inNumItems) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  // Deleting nothing succeeds even with a bad first index, because this test comes first.
  if (inNumItems == 0) return noErr;
  if (inFirstItem < 1 || inFirstItem > m->items.size()) return menuItemNotFoundErr;
  size_t first = inFirstItem - 1;
  // Clamped to the items that exist: of five items, deleting 10 from item 4 gives first = 3 and
  // count = 2, removing items 4 and 5.
  size_t count = std::min<size_t>(inNumItems, m->items.size() - first);
  std::vector<ui::MenuItem> gone;
  // The items leave the menu before their submenus are released, so the scan in releaseSubmenu
  // sees only those that stay. A submenu also held by a remaining item keeps its link to this
  // menu.
  for (size_t i = 0; i < count; ++i) gone.push_back(std::move(m->items[first + i]));
  m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(first),
                 m->items.begin() + static_cast<std::ptrdiff_t>(first + count));
  for (auto& item : gone) ui::releaseSubmenu(m, item);
  m->itemsChanged();
  return noErr;
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) { DeleteMenuItems(theMenu, item, 1); }

UInt16 CountMenuItems(MenuRef theMenu) {
  OpaqueMenuRef* m = asMenu(theMenu);
  return m ? static_cast<UInt16>(m->items.size()) : 0;
}

OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m || !cf::asString(inString)) return paramErr;
  // Item 0 stands for the menu itself, so its text is the title. The views are told of a change to
  // an item's text but not of one to the title.
  if (inItem == 0) return SetMenuTitleWithCFString(inMenu, inString);
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  item->text = ui::keepString(inString);
  m->itemsChanged();
  return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef* outString) {
  if (outString) *outString = nullptr;
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m || !outString) return paramErr;
  if (inItem == 0) return CopyMenuTitleAsCFString(inMenu, outString);
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  *outString = CFStringCreateCopy(nullptr, item->text.get());
  return noErr;
}

// Item 0 addresses the menu's own reference constant, kept apart from those of its items.
OSStatus SetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon inRefCon) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  if (inItem == 0) {
    m->refCon = inRefCon;
    return noErr;
  }
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  item->refCon = inRefCon;
  return noErr;
}

OSStatus GetMenuItemRefCon(MenuRef inMenu, MenuItemIndex inItem, URefCon* outRefCon) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m || !outRefCon) return paramErr;
  if (inItem == 0) {
    *outRefCon = m->refCon;
    return noErr;
  }
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  *outRefCon = item->refCon;
  return noErr;
}

// Item 0 has no command, so it answers menuItemNotFoundErr here and in GetMenuItemCommandID.
OSStatus SetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand inCommandID) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  item->command = inCommandID;
  return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef inMenu, MenuItemIndex inItem, MenuCommand* outCommandID) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m || !outCommandID) return paramErr;
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  *outCommandID = item->command;
  return noErr;
}

// Finds the n-th item with the command, counting from 1 in walk order; 0 means the first. If items
// 1 and 3 have the command and so does an item in item 2's submenu, asking for 2 finds the
// submenu's. The index returned belongs to outMenu, which need not be inMenu.
OSStatus GetIndMenuItemWithCommandID(MenuRef inMenu, MenuCommand inCommandID, UInt32 inItemIndex,
                                     MenuRef* outMenu, MenuItemIndex* outIndex) {
  if (outMenu) *outMenu = nullptr;
  if (outIndex) *outIndex = 0;
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  UInt32 wanted = inItemIndex == 0 ? 1 : inItemIndex;
  UInt32 seen = 0;
  OpaqueMenuRef* foundMenu = nullptr;
  MenuItemIndex foundIndex = 0;
  ui::forEachItemInTree(m, [&](OpaqueMenuRef* menu, MenuItemIndex index, ui::MenuItem& item) {
    // The walk cannot be cut short, so once a match is recorded the remaining items are passed
    // over.
    if (foundMenu || item.command != inCommandID) return;
    if (++seen == wanted) {
      foundMenu = menu;
      foundIndex = index;
    }
  });
  if (!foundMenu) return menuItemNotFoundErr;
  if (outMenu) *outMenu = foundMenu;
  if (outIndex) *outIndex = foundIndex;
  return noErr;
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes) {
  OpaqueMenuRef* m = asMenu(menu);
  if (!m) return paramErr;
  ui::MenuItem* it = m->item(item);
  if (!it) return menuItemNotFoundErr;
  it->attributes = (it->attributes | setTheseAttributes) & ~clearTheseAttributes;
  // When the disabled bit is in both masks, clearing comes last and the item ends enabled, in line
  // with the attributes computed above.
  if (setTheseAttributes & kMenuItemAttrDisabled) it->enabled = false;
  if (clearTheseAttributes & kMenuItemAttrDisabled) it->enabled = true;
  return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes) {
  OpaqueMenuRef* m = asMenu(menu);
  if (!m || !outAttributes) return paramErr;
  ui::MenuItem* it = m->item(item);
  // The disabled bit reported is taken from the enabled flag, whatever the stored attributes say.
  if (!it) return menuItemNotFoundErr;
  *outAttributes = it->enabled ? (it->attributes & ~kMenuItemAttrDisabled) : (it->attributes | kMenuItemAttrDisabled);
  return noErr;
}

void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar) {
  OpaqueMenuRef* m = asMenu(theMenu);
  if (!m) return;
  if (ui::MenuItem* it = m->item(item)) it->mark = markChar;
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar) {
  if (!markChar) return;
  *markChar = noMark;
  OpaqueMenuRef* m = asMenu(theMenu);
  if (!m) return;
  if (ui::MenuItem* it = m->item(item)) *markChar = it->mark;
}

void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked) {
  SetItemMark(theMenu, item, checked ? checkMark : noMark);
}

static void setItemEnabled(MenuRef theMenu, MenuItemIndex item, bool on) {
  OpaqueMenuRef* m = asMenu(theMenu);
  if (!m) return;
  if (item == 0) {
    m->enabled = on;
    return;
  }
  ui::MenuItem* it = m->item(item);
  if (!it) return;
  it->enabled = on;
  if (on)
    it->attributes &= ~kMenuItemAttrDisabled;
  else
    it->attributes |= kMenuItemAttrDisabled;
}

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) { setItemEnabled(theMenu, item, true); }
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) { setItemEnabled(theMenu, item, false); }

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  OpaqueMenuRef* m = asMenu(menu);
  if (!m) return false;
  if (item == 0) return m->enabled;
  ui::MenuItem* it = m->item(item);
  return it && it->enabled && m->enabled;
}

void EnableAllMenuItems(MenuRef theMenu) {
  OpaqueMenuRef* m = asMenu(theMenu);
  if (!m) return;
  m->enabled = true;
  for (size_t i = 1; i <= m->items.size(); ++i) setItemEnabled(theMenu, static_cast<MenuItemIndex>(i), true);
}

void DisableAllMenuItems(MenuRef theMenu) {
  OpaqueMenuRef* m = asMenu(theMenu);
  if (!m) return;
  for (size_t i = 1; i <= m->items.size(); ++i) setItemEnabled(theMenu, static_cast<MenuItemIndex>(i), false);
}

static void setCommandEnabled(MenuRef inMenu, MenuCommand inCommandID, bool on) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return;
  ui::forEachItemInTree(m, [&](OpaqueMenuRef* menu, MenuItemIndex index, ui::MenuItem& item) {
    if (item.command == inCommandID) setItemEnabled(menu, index, on);
  });
}

void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) { setCommandEnabled(inMenu, inCommandID, true); }
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) { setCommandEnabled(inMenu, inCommandID, false); }

Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID) {
  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &found, &index) != noErr) return false;
  return IsMenuItemEnabled(found, index);
}

OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu) {
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m) return paramErr;
  OpaqueMenuRef* sub = nullptr;
  if (inHierMenu) {
    sub = asMenu(inHierMenu);
    if (!sub) return paramErr;
    if (ui::holdsInTree(sub, m)) return paramErr;  // would make a cycle
  }
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  if (item->submenu && ui::menuOf(item->submenu) == sub) return noErr;
  ui::releaseSubmenu(m, *item);
  if (sub) {
    item->submenu = cf::Ref<const void>::retain(sub);
    sub->supermenu = m;
  }
  return noErr;
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu) {
  if (outHierMenu) *outHierMenu = nullptr;
  OpaqueMenuRef* m = asMenu(inMenu);
  if (!m || !outHierMenu) return paramErr;
  ui::MenuItem* item = m->item(inItem);
  if (!item) return menuItemNotFoundErr;
  *outHierMenu = item->submenu ? ui::menuOf(item->submenu) : nullptr;
  return noErr;
}

}  // extern "C"
