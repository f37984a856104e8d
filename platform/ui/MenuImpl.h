// Internal to the platform library: the menu object. Not for the product's
// code.
//
// A menu is a CF object (retain counted). The views that show it and the
// items that hold it as a submenu keep references; they are told when its
// items change (popups follow the item count) and the menu knows them
// weakly, to find where its command events go next.
//
// Process-wide state kept in Menus.cpp: liveMenus (every existing menu) and
// the hierarchical menu list (InsertMenu), which holds references.
#pragma once

#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/ui/EventImpl.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ViewImpl.h"

struct OpaqueMenuRef;

namespace ui {

struct MenuTarget final : OpaqueEventTargetRef {
  explicit MenuTarget(OpaqueMenuRef* m) : menu(m) {}
  OpaqueEventTargetRef* nextTarget(EventRef event) override;
  std::string describeTarget() const override;
  OpaqueMenuRef* menu;
};

struct MenuItem {
  cf::Ref<const __CFString> text;
  MenuItemAttributes attributes = 0;
  MenuCommand command = 0;
  URefCon refCon = 0;
  CharParameter mark = noMark;
  bool enabled = true;
  cf::Ref<const void> submenu;  // a MenuRef
};

CFTypeID menuTypeID();

}  // namespace ui

struct OpaqueMenuRef final : cf::Object {
  OpaqueMenuRef(MenuID menuID, MenuAttributes attrs);
  ~OpaqueMenuRef() override;
  std::string describe() const override;

  // A 1-based item, or nullptr.
  ui::MenuItem* item(MenuItemIndex index);
  // Tells the views showing the menu that its items changed.
  void itemsChanged();

  MenuID id;
  MenuAttributes attributes;
  cf::Ref<const __CFString> title;
  URefCon refCon = 0;  // item 0
  bool enabled = true;  // item 0
  std::vector<ui::MenuItem> items;
  ui::MenuTarget target{this};
  // Weak links, kept up to date by the holders: the views showing this
  // menu (newest last) and the menu whose item holds it as a submenu.
  std::vector<OpaqueControlRef*> shownBy;
  OpaqueMenuRef* supermenu = nullptr;
};

namespace ui {

OpaqueMenuRef* asMenu(MenuRef ref);
// Menu references held by views (popups, bevel buttons).
void attachMenu(OpaqueControlRef* view, OpaqueMenuRef* menu);
void detachMenu(OpaqueControlRef* view, OpaqueMenuRef* menu);
// Whether the item can be chosen (enabled with its menu, not a separator or
// a section header).
bool itemIsChoosable(OpaqueMenuRef* menu, MenuItemIndex index);
// Prepares the menu as when it opens: kEventMenuEnableItems, then
// kEventCommandUpdateStatus for auto-disabling items.
void prepareMenu(OpaqueMenuRef* menu);
// Sends kEventCommandProcess for the item (when it has a command) with the
// menu fields filled in.
OSStatus sendMenuCommand(OpaqueMenuRef* menu, MenuItemIndex index);

}  // namespace ui
