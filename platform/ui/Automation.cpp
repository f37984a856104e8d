// Person-like input and the hooks around modal loops (ui/Automation.h).
//
// Process-wide state (main thread): theObserver, theGracePeriod,
// thePendingWorkLimit, theFailureHandler and theClipboard.
#include "platform/ui/Automation.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/MenuImpl.h"
#include "platform/ui/ViewImpl.h"
#include "platform/ui/WindowImpl.h"

namespace ui {
bool dragSlider(OpaqueControlRef* view, SInt32 target);  // ControlKinds.cpp
}

namespace ui::automation {
namespace {

ModalObserver* theObserver = nullptr;
double theGracePeriod = 2.0;
double thePendingWorkLimit = 30.0;

// Built on first use, so the handler exists even when another file's static initialiser asks for
// it. The reference lets setFailureHandler assign through it.
std::function<void(const std::string&)>& theFailureHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

cf::Ref<const __CFString>& theClipboard() {
  static cf::Ref<const __CFString> text;
  return text;
}

// A control a person could act on now: it exists, shows, is enabled and
// active, and no app-modal window other than its own blocks it.
OSStatus reachable(OpaqueControlRef* v, const char* what) {
  // Has to come first, as the tests below read through v.
  if (!v) return controlHandleInvalidErr;
  OpaqueWindowPtr* modal = topModalWindow();
  // Without a modal loop this test passes. During one, a view that has no window is refused too,
  // since null differs from the modal window.
  if (modal && v->window != modal) {
    std::fprintf(stderr, "ui: cannot %s %s: window \"%s\" is running modally\n", what, v->describeTarget().c_str(),
                 modal->displayName().c_str());
    return windowWrongStateErr;
  }
  if (!v->effectivelyVisible() || !v->effectivelyEnabled() || !v->effectivelyActive()) {
    std::fprintf(stderr, "ui: cannot %s %s: it is hidden, disabled or inactive\n", what, v->describeTarget().c_str());
    return errControlHiddenOrDisabled;
  }
  return noErr;
}

// Shared by popups (view set) and menus shown by themselves (view null). The order is prepare,
// check, set the control's value, send the menu command, then report the hit, so a command handler
// that reads the control finds the new choice.
OSStatus chooseFrom(OpaqueControlRef* view, OpaqueMenuRef* menu, MenuItemIndex item) {
  // Handlers run by the steps below may dispose of the view or release the menu. The guard tells
  // whether the view survived, and the extra reference keeps the menu usable until return.
  ViewGuard guard(view);
  cf::Ref<const void> keep = cf::Ref<const void>::retain(menu);
  prepareMenu(menu);
  if (view && !guard.alive()) return controlHandleInvalidErr;
  // Checked after prepareMenu, because preparing can enable or disable the item.
  if (!itemIsChoosable(menu, item)) {
    std::fprintf(stderr, "ui: menu item %u of menu %d cannot be chosen (missing, disabled, a separator or a header)\n",
                 static_cast<unsigned>(item), static_cast<int>(menu->id));
    return paramErr;
  }
  if (view) view->menuItemChosen(item);
  OSStatus st = sendMenuCommand(menu, item);
  // The guard is asked again because setting the value or running the command may have destroyed
  // the view.
  if (view && guard.alive()) {
    OSStatus hit = sendControlHit(view, kControlMenuPart, 0);
    // A real error from the hit wins over the command's status. With hit paramErr and command
    // noErr the answer is paramErr; with hit noErr the command's status decides below.
    if (hit != eventNotHandledErr && hit != noErr) return hit;
  }
  // An unhandled command still counts as a successful choice.
  return (st == eventNotHandledErr) ? noErr : st;
}

struct Key {
  UInt32 charCode;
  UInt32 keyCode;
};

constexpr Key kKeys[] = {
    {kReturnCharCode, kVK_Return},     {kEnterCharCode, kVK_ANSI_KeypadEnter}, {kEscapeCharCode, kVK_Escape},
    {kTabCharCode, kVK_Tab},           {kBackspaceCharCode, kVK_Delete},      {kDeleteCharCode, kVK_ForwardDelete},
    {kLeftArrowCharCode, kVK_LeftArrow}, {kRightArrowCharCode, kVK_RightArrow}, {kUpArrowCharCode, kVK_UpArrow},
    {kDownArrowCharCode, kVK_DownArrow}, {kSpaceCharCode, kVK_Space},
};

// A character code, else a virtual key code of the table, else a printable
// character.
Key keyFor(UInt32 key) {
  // Character codes are tried before key codes: 13 matches here as return, 0x24 matches in the
  // second loop as return too, and 97 ('a') matches neither and gets key code 0. A letter can
  // equal a key code, as 'u' (117) is 0x75, forward delete, so plain characters belong in
  // pressCharacter.
  for (const Key& k : kKeys)
    if (k.charCode == key) return k;
  for (const Key& k : kKeys)
    if (k.keyCode == key) return k;
  return Key{key, 0};
}

}  // namespace

void setModalObserver(ModalObserver* observer) { theObserver = observer; }
ModalObserver* modalObserver() { return theObserver; }

// Negative values, and NaN, which fails the comparison, become 0.
void setIdleGracePeriod(double seconds) { theGracePeriod = seconds >= 0 ? seconds : 0; }
double idleGracePeriod() { return theGracePeriod; }
void setPendingWorkLimit(double seconds) { thePendingWorkLimit = seconds >= 0 ? seconds : 0; }
double pendingWorkLimit() { return thePendingWorkLimit; }

// Returns to the caller when an installed handler returns; just the default ends the process. Code
// after a call must cope with both.
void fail(const std::string& message) {
  if (theFailureHandler()) {
    theFailureHandler()(message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

void setFailureHandler(std::function<void(const std::string&)> handler) { theFailureHandler() = std::move(handler); }

std::function<void(const std::string&)> failureHandler() { return theFailureHandler(); }

OSStatus click(ControlRef control, ControlPartCode part) {
  OpaqueControlRef* v = asView(control);
  OSStatus st = reachable(v, "click");
  if (st != noErr) return st;
  return simulateClick(v, part, 0, nullptr);
}

OSStatus dragSlider(ControlRef slider, SInt32 value) {
  OpaqueControlRef* v = asView(slider);
  OSStatus st = reachable(v, "drag");
  if (st != noErr) return st;
  if (v->kind != kControlKindSlider) return paramErr;
  ViewGuard guard(v);
  // The ui:: is needed, since the plain name would find this function first. If the helper answers
  // false or the slider dies during the drag, no hit is sent and the result is still noErr.
  if (!ui::dragSlider(v, value) || !guard.alive()) return noErr;
  st = sendControlHit(v, kControlIndicatorPart, 0);
  return st == eventNotHandledErr ? noErr : st;
}

OSStatus choosePopupItem(ControlRef popup, MenuItemIndex item) {
  OpaqueControlRef* v = asView(popup);
  OSStatus st = reachable(v, "choose from");
  if (st != noErr) return st;
  OpaqueMenuRef* menu = asMenu(v->menu());
  if (!menu) {
    std::fprintf(stderr, "ui: %s shows no menu\n", v->describeTarget().c_str());
    return paramErr;
  }
  return chooseFrom(v, menu, item);
}

OSStatus chooseMenuItem(MenuRef menu, MenuItemIndex item) {
  OpaqueMenuRef* m = asMenu(menu);
  if (!m) return paramErr;
  // Searches from the last entry of shownBy back to the first live view. That view's result is
  // final: if it is hidden or blocked, the error is returned and the menu is not tried by itself.
  for (auto it = m->shownBy.rbegin(); it != m->shownBy.rend(); ++it)
    if (viewIsLive(*it)) return choosePopupItem(*it, item);
  return chooseFrom(nullptr, m, item);
}

// Focuses a field a person could type into; *window is its window.
OSStatus focusField(ControlRef field, CFStringRef text, const char* what, OpaqueWindowPtr** window) {
  OpaqueControlRef* v = asView(field);
  OSStatus st = reachable(v, what);
  if (st != noErr) return st;
  // Tested before the focus moves, so a refused call leaves focus and *window as they were.
  if (!v->textField() || !v->window || !cf::asString(text)) return paramErr;
  *window = v->window;
  return setFocus(v->window, v, kControlEditTextPart);
}

OSStatus typeText(ControlRef field, CFStringRef text) {
  OpaqueWindowPtr* w = nullptr;
  OSStatus st = focusField(field, text, "type into", &w);
  if (st != noErr) return st;
  std::u16string s = chars(text);
  for (size_t i = 0; i < s.size(); ++i) {
    std::u16string one(1, s[i]);
    // Joins a high and a low surrogate: D83D DE00 goes out as one event of two units. An unpaired
    // half is sent alone.
    if (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      one.push_back(s[++i]);
    // Repeated for each character because handling the previous one may close the window or drop
    // the focus. Characters already sent stay, and the rest go to whichever view holds the focus
    // by then.
    if (!asWindow(w) || !w->focus) return errCouldntSetFocus;
    sendTextInput(w->focus, one);
  }
  return noErr;
}

OSStatus pasteText(ControlRef field, CFStringRef text) {
  OpaqueWindowPtr* w = nullptr;
  OSStatus st = focusField(field, text, "paste into", &w);
  if (st != noErr) return st;
  // Set once the field has the focus, and before the command that reads it. The clipboard keeps
  // this text even if the paste then fails.
  setClipboardText(text);
  if (!asWindow(w) || !w->focus) return errCouldntSetFocus;
  HICommandExtended cmd{};
  cmd.commandID = kHICommandPaste;
  OwnedEvent e(kEventClassCommand, kEventCommandProcess);
  e.set(kEventParamDirectObject, typeHICommand, cmd);
  // The status is passed on as it is, so an unhandled paste gives eventNotHandledErr, unlike the
  // choose functions.
  return e.send(w->focus);
}

namespace {
OSStatus pressResolvedKey(WindowRef window, Key k);
}  // namespace

OSStatus pressKey(WindowRef window, UInt32 key) { return pressResolvedKey(window, keyFor(key)); }

OSStatus pressCharacter(WindowRef window, UniChar character) {
  Key k{character, 0};
  // Compares character codes alone: 9 picks up tab's key code 0x30, while ':' keeps key code 0.
  for (const Key& known : kKeys)
    if (known.charCode == character) k = known;
  return pressResolvedKey(window, k);
}

namespace {
OSStatus pressResolvedKey(WindowRef window, Key k) {
  OpaqueWindowPtr* w = asWindow(window);
  if (!w) return errInvalidWindowRef;
  OpaqueWindowPtr* modal = topModalWindow();
  // The same modal rule as for controls, applied to the window itself.
  if (modal && modal != w) {
    std::fprintf(stderr, "ui: cannot press a key in window \"%s\": window \"%s\" is running modally\n",
                 w->displayName().c_str(), modal->displayName().c_str());
    return windowWrongStateErr;
  }
  OwnedEvent e(kEventClassKeyboard, kEventRawKeyDown);
  // This parameter holds one byte, so U+20AC becomes '?' here while the Unicode parameter below
  // carries 0x20AC.
  char c = static_cast<char>(k.charCode < 0x100 ? k.charCode : '?');
  UInt32 modifiers = 0;
  UniChar u = static_cast<UniChar>(k.charCode);
  e.set(kEventParamKeyMacCharCodes, typeChar, c);
  e.set(kEventParamKeyCode, typeUInt32, k.keyCode);
  e.set(kEventParamKeyModifiers, typeUInt32, modifiers);
  e.set(kEventParamKeyUnicodes, typeUnicodeText, u);
  // Sent to the focused control, or to the window when nothing has the focus. The casts give both
  // branches one pointer type.
  OpaqueEventTargetRef* receiver =
      w->focus ? static_cast<OpaqueEventTargetRef*>(w->focus) : static_cast<OpaqueEventTargetRef*>(w);
  return e.send(receiver);
}
}  // namespace

std::vector<WindowRef> liveWindows() {
  std::vector<WindowRef> out;
  for (OpaqueWindowPtr* w : windowsFrontToBack()) out.push_back(w);
  return out;
}

CFStringRef copyWindowName(WindowRef window) {
  OpaqueWindowPtr* w = asWindow(window);
  // NULL stands both for an invalid window and for one without a nib name.
  if (!w || !w->nibName) return nullptr;
  return CFStringCreateCopy(nullptr, w->nibName.get());
}

void setWindowNibName(WindowRef window, CFStringRef name) {
  if (OpaqueWindowPtr* w = asWindow(window)) w->nibName = keepString(name);
}

CFStringRef copyClipboardText() {
  const auto& clip = theClipboard();
  // An unset clipboard gives a new empty string instead of NULL, so the caller releases the result
  // in both cases.
  return clip ? CFStringCreateCopy(nullptr, clip.get()) : CFStringCreateWithCharacters(nullptr, nullptr, 0);
}

void setClipboardText(CFStringRef text) { theClipboard() = keepString(text); }

}  // namespace ui::automation
