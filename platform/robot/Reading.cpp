// Reading a window as a person sees it: names, controls, texts, values,
// states and menus, all through the toolkit's public calls.
#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/ui/Automation.h"

namespace robot {

namespace {

// Takes over a Copy result and answers it in UTF-8 (nullopt for NULL).
std::optional<std::string> adoptText(CFStringRef s) {
  // Nothing is released for NULL, as CFRelease must not be given it.
  if (!s) return std::nullopt;
  std::string out = cf::stringToUTF8(s);
  CFRelease(s);
  return out;
}

// A failed call and a missing title both come out as empty text, so callers need only test for
// empty.
std::string titleOfWindow(WindowRef window) {
  CFStringRef title = nullptr;
  if (CopyWindowTitleAsCFString(window, &title) != noErr) return {};
  return adoptText(title).value_or(std::string());
}

// The signature is compared as well as the kind, because a kind code has meaning only within its
// signature.
bool hasKind(ControlRef control, OSType kind) {
  ControlKind k{0, 0};
  return GetControlKind(control, &k) == noErr && k.signature == kControlKindSignatureApple && k.kind == kind;
}

// The reading of a control that exists, else nothing.
template <typename Read>
auto ifLive(ControlRef control, Read read) -> std::optional<decltype(read(control))> {
  if (!IsValidControlHandle(control)) return std::nullopt;
  return read(control);
}

// Depth first, parents before children.
ControlRef findByTitle(HIViewRef view, const std::string& title) {
  for (HIViewRef child = HIViewGetFirstSubview(view); child; child = HIViewGetNextView(child)) {
    // The child is tested before its own subviews, so a container wins over a control inside it
    // with the same title. The view the search starts from is not tested itself.
    if (titleOf(child) == title) return child;
    if (ControlRef inner = findByTitle(child, title)) return inner;
  }
  return nullptr;
}

}  // namespace

// Prefers the name from ui::automation, then the title, then a placeholder. The placeholder is for
// display: findWindow compares real names and titles, so it does not lead back to an untitled
// window.
std::string windowName(WindowRef window) {
  if (std::optional<std::string> nib = adoptText(ui::automation::copyWindowName(window)); nib && !nib->empty())
    return *nib;
  std::string title = titleOfWindow(window);
  return title.empty() ? "(untitled window)" : title;
}

WindowRef findWindow(const std::string& name) {
  for (WindowRef w : ui::automation::liveWindows()) {
    std::optional<std::string> nib = adoptText(ui::automation::copyWindowName(w));
    // Either name will do, and the first live window that matches is taken, so a window's title
    // can win over a later window's nib name.
    if ((nib && *nib == name) || titleOfWindow(w) == name) return w;
  }
  return nullptr;
}

// Answers nullptr for an invalid window, an unknown ID or an unmatched title alike.
ControlRef findControl(WindowRef window, const Target& target) {
  if (!IsValidWindowPtr(window)) return nullptr;
  if (target.byID()) {
    ControlRef control = nullptr;
    return GetControlByID(window, &target.id(), &control) == noErr ? control : nullptr;
  }
  return findByTitle(HIViewGetRoot(window), target.title());
}

std::optional<std::string> titleOf(ControlRef control) {
  CFStringRef title = nullptr;
  if (CopyControlTitleAsCFString(control, &title) != noErr) return std::nullopt;
  // A call that succeeds without giving a title yields empty text; nullopt is kept for a call that
  // failed.
  return adoptText(title).value_or(std::string());
}

// Tries the sources in order: a clock's displayed text, then the edit text, then the title. A
// control that offers no edit text, such as a plain button, is therefore read by its title.
std::optional<std::string> textOf(ControlRef control) {
  if (!IsValidControlHandle(control)) return std::nullopt;
  ControlKind kind{};
  // A clock: the time or date as it shows it.
  if (GetControlKind(control, &kind) == noErr && kind.kind == kControlKindClock) return adoptText(HIViewCopyText(control));
  CFStringRef text = nullptr;
  if (GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, nullptr) ==
          noErr &&
      text)
    return adoptText(text);
  return titleOf(control);
}

std::optional<SInt32> valueOf(ControlRef control) { return ifLive(control, GetControl32BitValue); }
std::optional<SInt32> minimumOf(ControlRef control) { return ifLive(control, GetControl32BitMinimum); }
std::optional<SInt32> maximumOf(ControlRef control) { return ifLive(control, GetControl32BitMaximum); }

std::optional<bool> isEnabled(ControlRef control) {
  return ifLive(control, [](ControlRef c) { return IsControlEnabled(c) != 0; });
}

std::optional<bool> isActive(ControlRef control) {
  return ifLive(control, [](ControlRef c) { return IsControlActive(c) != 0; });
}

std::optional<bool> isVisible(ControlRef control) {
  return ifLive(control, [](ControlRef c) { return IsControlVisible(c) != 0; });
}

// Pop-up buttons and bevel buttons give up their menus through different calls. For other kinds
// menu stays null, and the validity test at the end turns that into nullptr.
MenuRef menuOf(ControlRef control) {
  if (!IsValidControlHandle(control)) return nullptr;
  MenuRef menu = nullptr;
  if (hasKind(control, kControlKindPopupButton)) {
    if (GetControlData(control, kControlEntireControl, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr) !=
        noErr)
      return nullptr;
  } else if (hasKind(control, kControlKindBevelButton)) {
    if (GetBevelButtonMenuRef(control, &menu) != noErr) return nullptr;
  }
  return IsValidMenu(menu) ? menu : nullptr;
}

std::vector<MenuItemInfo> menuItems(MenuRef menu) {
  std::vector<MenuItemInfo> items;
  if (!IsValidMenu(menu)) return items;
  UInt16 count = CountMenuItems(menu);
  // Menu items are numbered from 1, so item i lands at position i - 1. An item is added even when
  // its text cannot be read, which keeps the positions in step with the menu.
  for (MenuItemIndex i = 1; i <= count; ++i) {
    MenuItemInfo info;
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, i, &text) == noErr) info.text = adoptText(text).value_or(std::string());
    GetMenuItemCommandID(menu, i, &info.command);
    info.enabled = IsMenuItemEnabled(menu, i) != 0;
    GetItemMark(menu, i, &info.mark);
    // Any mark counts as checked, not just a tick; mark itself tells which one it is.
    info.checked = info.mark != noMark;
    MenuItemAttributes attributes = 0;
    GetMenuItemAttributes(menu, i, &attributes);
    info.separator = (attributes & kMenuItemAttrSeparator) != 0;
    MenuRef submenu = nullptr;
    // Both tests are needed, since the call can succeed and still give no submenu.
    info.hasSubmenu = GetMenuItemHierarchicalMenu(menu, i, &submenu) == noErr && submenu != nullptr;
    items.push_back(std::move(info));
  }
  return items;
}

std::vector<std::string> menuItemTexts(MenuRef menu) {
  std::vector<std::string> texts;
  for (MenuItemInfo& item : menuItems(menu)) texts.push_back(std::move(item.text));
  return texts;
}

// Answers the text of the item the control's value points at, or nullopt when it has no menu or no
// valid choice.
std::optional<std::string> selectedItemOf(ControlRef control) {
  MenuRef menu = menuOf(control);
  if (!menu) return std::nullopt;
  SInt32 chosen = 0;
  if (hasKind(control, kControlKindBevelButton)) {
    MenuItemIndex value = 0;
    if (GetBevelButtonMenuValue(control, &value) != noErr) return std::nullopt;
    // A bevel button's choice is read from its menu value, whereas a pop-up button's is its
    // control value.
    chosen = value;
  } else {
    chosen = GetControl32BitValue(control);
  }
  // In a menu of 5 items, values 1 to 5 name an item; 0 or 6 means that nothing is selected. The
  // check also makes the cast to MenuItemIndex below lossless.
  if (chosen < 1 || chosen > CountMenuItems(menu)) return std::nullopt;
  CFStringRef text = nullptr;
  if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(chosen), &text) != noErr) return std::nullopt;
  return adoptText(text).value_or(std::string());
}

}  // namespace robot
