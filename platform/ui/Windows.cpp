// Windows: creation, disposal, bounds, visibility, order, activation,
// properties, default and cancel buttons, ports, positioning.
//
// Process-wide state (main thread): windowList, every window front to back
// (it owns them); modalStack, the windows in app-modal state, innermost
// last. The headless main screen is kMainScreen with a menu bar of
// kMenuBarHeight pixels. The window ports are this area's: the first window
// installs the provider that tells the graphics area each live port's size
// (the window's content).
#include <algorithm>
#include <cstdio>

#include "platform/graphics/GraphicsImpl.h"
#include "platform/ui/ViewImpl.h"
#include "platform/ui/WindowImpl.h"

namespace ui {
namespace {

// Rect members run top, left, bottom, right, so this is a screen 1440 wide and 900 high with its
// origin at the top left.
constexpr Rect kMainScreen = {0, 0, 900, 1440};
constexpr SInt16 kMenuBarHeight = 22;

// The list holds unique_ptrs so that a window's address, which is what a WindowRef is, stays the
// same when the vector grows or is reordered. Erasing an entry destroys its window unless the
// pointer was moved out first.
std::vector<std::unique_ptr<OpaqueWindowPtr>>& windowList() {
  static std::vector<std::unique_ptr<OpaqueWindowPtr>> list;
  return list;
}

// Accepts just the classes a window can be created with. kAllWindowClasses is a search wildcard
// for classMatches and is refused here.
bool knownClass(WindowClass c) {
  switch (c) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kFloatingWindowClass:
    case kDocumentWindowClass:
    case kUtilityWindowClass:
    case kHelpWindowClass:
    case kSheetWindowClass:
    case kToolbarWindowClass:
    case kPlainWindowClass:
    case kOverlayWindowClass:
    case kSheetAlertWindowClass:
    case kAltPlainWindowClass:
    case kSimpleWindowClass:
    case kDrawerWindowClass:
      return true;
    default:
      return false;
  }
}

bool isFloating(WindowClass c) {
  return c == kFloatingWindowClass || c == kUtilityWindowClass || c == kHelpWindowClass || c == kToolbarWindowClass;
}

HIRect toHI(const Rect& r) {
  return CGRectMake(r.left, r.top, static_cast<double>(r.right) - r.left, static_cast<double>(r.bottom) - r.top);
}

// Sends a window event that carries w as its direct object. With kEventTargetDontPropagate it
// stays with w instead of going on to the application target. Handlers run during the call and may
// dispose of w, so a caller that needs w afterwards has to check it again, as the WindowGuard
// users do.
void sendWindowEvent(OpaqueWindowPtr* w, UInt32 kind) {
  OwnedEvent e(kEventClassWindow, kind);
  WindowRef ref = w;
  e.set(kEventParamDirectObject, typeWindowRef, ref);
  e.send(w, kEventTargetDontPropagate);
}

// Remembers a window's address and serial across calls into handlers.
class WindowGuard {
 public:
  // The address alone is not enough: a new window can be allocated where a disposed one stood. The
  // serial tells the two apart. A guard made from null is never alive.
  explicit WindowGuard(OpaqueWindowPtr* w) : w_(w), serial_(w ? w->serial : 0) {}
  bool alive() const { return w_ && targetIsLive(w_, serial_); }

 private:
  OpaqueWindowPtr* w_;
  uint64_t serial_;
};

// These pointers do not own their windows. A window can be entered more than once, since a begun
// modal state and a running loop each count.
std::vector<OpaqueWindowPtr*>& modalStack() {
  static std::vector<OpaqueWindowPtr*> stack;
  return stack;
}

// Changes the order and nothing else: no event is sent and activation stays as it was. With [A, B,
// C], moving C gives [C, A, B].
void moveToFront(OpaqueWindowPtr* w) {
  auto& list = windowList();
  auto it = std::find_if(list.begin(), list.end(), [w](const auto& p) { return p.get() == w; });
  if (it == list.end() || it == list.begin()) return;
  // Ownership has to leave the vector before the erase, which would otherwise destroy the window
  // being moved.
  std::unique_ptr<OpaqueWindowPtr> owned = std::move(*it);
  list.erase(it);
  list.insert(list.begin(), std::move(owned));
}

// Finds the frontmost visible window that is not being disposed of. except is compared by address
// and not dereferenced; null excludes nothing.
OpaqueWindowPtr* frontVisible(const OpaqueWindowPtr* except) {
  for (auto& p : windowList())
    if (p.get() != except && p->visible && !p->disposing) return p.get();
  return nullptr;
}

OpaqueWindowPtr* activeWindow() {
  for (auto& p : windowList())
    if (p->active) return p.get();
  return nullptr;
}

// The one place where a window's content rectangle changes after creation. It stores the new
// rectangle, refits the two views to it and then reports the change. An unchanged rectangle
// returns early, so no event is sent for it.
void setBounds(OpaqueWindowPtr* w, const Rect& newContent) {
  Rect old = w->content;
  if (old.top == newContent.top && old.left == newContent.left && old.bottom == newContent.bottom &&
      old.right == newContent.right)
    return;
  // The content must be stored first, because structureBounds derives the frame from it.
  w->content = newContent;
  Rect structure = w->structureBounds();
  w->rootView->frame = CGRectMake(0, 0, static_cast<double>(structure.right) - structure.left,
                                  static_cast<double>(structure.bottom) - structure.top);
  // The content view's frame is relative to the structure's corner, not to the screen. For a
  // document window with its content at top 100 the structure starts at 78, so the view sits at
  // (0, 22).
  w->contentView->frame = CGRectMake(newContent.left - structure.left, newContent.top - structure.top,
                                     static_cast<double>(newContent.right) - newContent.left,
                                     static_cast<double>(newContent.bottom) - newContent.top);
  // Size and origin are judged separately, and both bits can be set. Moving a window by 10 sets
  // the origin bit alone; moving just its left edge sets both.
  UInt32 attrs = 0;
  if (old.right - old.left != newContent.right - newContent.left ||
      old.bottom - old.top != newContent.bottom - newContent.top)
    attrs |= kWindowBoundsChangeSizeChanged;
  if (old.left != newContent.left || old.top != newContent.top) attrs |= kWindowBoundsChangeOriginChanged;
  OwnedEvent e(kEventClassWindow, kEventWindowBoundsChanged);
  WindowRef ref = w;
  e.set(kEventParamDirectObject, typeWindowRef, ref);
  e.set(kEventParamAttributes, typeUInt32, attrs);
  // The change happens in a single step, so the original and the previous bounds are the same
  // rectangle.
  e.set(kEventParamOriginalBounds, typeQDRectangle, old);
  e.set(kEventParamPreviousBounds, typeQDRectangle, old);
  e.set(kEventParamCurrentBounds, typeQDRectangle, newContent);
  e.send(w, kEventTargetDontPropagate);
}

// The size of a window port's pixels: the window's content. False for a
// port no live window has.
bool windowPortExtent(CGrafPtr port, int* width, int* height) {
  // The port is looked up by comparing addresses in the window list, so one whose window is gone
  // is not dereferenced and gives false.
  WindowRef window = GetWindowFromPort(port);
  Rect content{};
  if (!window || GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return false;
  *width = content.right - content.left;
  *height = content.bottom - content.top;
  return true;
}

}  // namespace

// Turns a caller's reference into a window by searching the list, so a stale or null reference is
// not dereferenced. A window under disposal still resolves until its target is retired; this lets
// handlers that run during disposal go on using the reference.
OpaqueWindowPtr* asWindow(WindowRef ref) {
  if (!ref) return nullptr;
  for (auto& p : windowList())
    if (p.get() == ref) return p->disposing && p->retired() ? nullptr : p.get();
  return nullptr;
}

// Returns a copy of the order, so a caller can go on iterating while handlers reorder the list.
// The pointers do not own the windows and can go stale if a handler disposes of one.
std::vector<OpaqueWindowPtr*> windowsFrontToBack() {
  std::vector<OpaqueWindowPtr*> out;
  for (auto& p : windowList())
    if (!p->disposing) out.push_back(p.get());
  return out;
}

// Walks from the innermost entry outwards and skips entries that no longer resolve to a window.
OpaqueWindowPtr* topModalWindow() {
  auto& stack = modalStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (asWindow(*it)) return *it;
  return nullptr;
}

void pushModal(OpaqueWindowPtr* w) { modalStack().push_back(w); }

// Removes one entry, the innermost for w, wherever it stands in the stack. With [A, B, A], popping
// A leaves [A, B]. A window that is not on the stack is ignored.
void popModal(OpaqueWindowPtr* w) {
  auto& stack = modalStack();
  auto it = std::find(stack.rbegin(), stack.rend(), w);
  // A reverse iterator's base() is the element after the one it names, so stepping once more
  // before taking base() gives the forward iterator to that same element.
  if (it != stack.rend()) stack.erase(std::next(it).base());
}

// Clears the window's pointers to the control and does no more: no focus event is sent and no
// button data is changed. One control may fill several of these roles, so each is tested.
void forgetControl(OpaqueWindowPtr* window, OpaqueControlRef* control) {
  if (!window) return;
  if (window->defaultButton == control) window->defaultButton = nullptr;
  if (window->cancelButton == control) window->cancelButton = nullptr;
  if (window->focus == control) {
    window->focus = nullptr;
    window->focusPart = kControlFocusNoPart;
  }
}

// Keeps at most one window active by turning the current one off before turning w on. The flag
// changes before the matching event goes out, so handlers already see the new state. Asking for
// the state w already has does nothing.
void setActive(OpaqueWindowPtr* w, bool on) {
  if (!w || w->active == on) return;
  if (on) {
    if (OpaqueWindowPtr* current = activeWindow()) {
      current->active = false;
      sendWindowEvent(current, kEventWindowDeactivated);
    }
    // A handler for the deactivation may have disposed of w, so it is looked up again before being
    // touched.
    if (!asWindow(w)) return;
    w->active = true;
    sendWindowEvent(w, kEventWindowActivated);
  } else {
    // No other window takes over here; a caller such as HideWindow picks the next one itself.
    w->active = false;
    sendWindowEvent(w, kEventWindowDeactivated);
  }
}

}  // namespace ui

// ---------------------------------------------------------------------------
// OpaqueWindowPtr

OpaqueWindowPtr::OpaqueWindowPtr(WindowClass cls, WindowAttributes attrs, const Rect& contentBounds)
    : windowClass(cls), attributes(attrs), content(contentBounds) {
  // structureBounds reads windowClass and content, so both must be set in the initializer list
  // before this runs.
  rootView = ui::makeRootView(this, ui::toHI(structureBounds()), ui::toHI(content));
}

// The view tree is released here by hand. Left to member destruction, it would go after the fields
// declared below it, such as focus and port, because members are destroyed in reverse order.
OpaqueWindowPtr::~OpaqueWindowPtr() {
  retireTarget();
  contentView = nullptr;
  rootView.reset();
}

// Classes not named here have no title bar, so their structure and content rectangles are equal.
SInt16 OpaqueWindowPtr::titleBarHeight() const {
  switch (windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
      return 22;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
      return 16;
    default:
      return 0;
  }
}

// The frame adds space above the content and none at the sides or bottom. A document window with
// its content at top 100 has its structure at top 78.
Rect OpaqueWindowPtr::structureBounds() const {
  Rect r = content;
  r.top = static_cast<SInt16>(r.top - titleBarHeight());
  return r;
}

// A nib name wins whenever one is set, while an empty title is passed over for the placeholder.
std::string OpaqueWindowPtr::displayName() const {
  if (nibName) return cf::stringToUTF8(nibName.get());
  if (title && !title.get()->chars.empty()) return cf::stringToUTF8(title.get());
  return "(untitled)";
}

std::string OpaqueWindowPtr::describeTarget() const { return "window \"" + displayName() + "\""; }

OpaqueEventTargetRef* OpaqueWindowPtr::nextTarget(EventRef) { return ui::applicationTarget(); }

// Handles two things: raw key presses, which go to windowKeyDown, and a typed tab, which moves the
// keyboard focus. Everything else is reported as not handled so that it can travel on.
OSStatus OpaqueWindowPtr::standardHandler(EventRef event) {
  const UInt32 cls = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (cls == kEventClassKeyboard && kind == kEventRawKeyDown) return ui::windowKeyDown(this, event);
  if (cls == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
    std::u16string text;
    // The text must be exactly one tab. A longer run that merely contains a tab is left unhandled.
    if (ui::readSendText(event, &text) && text == u"\t") {
      // The modifiers come from the key event inside the text event. If there is none, or it is no
      // longer valid, they stay 0 and the focus moves forward.
      UInt32 modifiers = 0;
      EventRef keyEvent = nullptr;
      if (ui::readParam(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, &keyEvent) &&
          ui::eventIsValid(keyEvent))
        ui::readParam(keyEvent, kEventParamKeyModifiers, typeUInt32, &modifiers);
      return (modifiers & shiftKey) ? ReverseKeyboardFocus(this) : AdvanceKeyboardFocus(this);
    }
  }
  return eventNotHandledErr;
}

using ui::asWindow;

// ---------------------------------------------------------------------------
// C interface

extern "C" {

// The new window goes to the front of the list but starts invisible and inactive; ShowWindow
// changes that. An empty content rectangle is allowed, an inverted one is refused. On failure the
// caller's reference is null.
OSStatus CreateNewWindow(WindowClass inWindowClass, WindowAttributes inAttributes, const Rect* inContentBounds,
                         WindowRef* outWindow) {
  if (outWindow) *outWindow = nullptr;
  if (!outWindow || !inContentBounds) return paramErr;
  if (!ui::knownClass(inWindowClass)) return errUnrecognizedWindowClass;
  if (inContentBounds->right < inContentBounds->left || inContentBounds->bottom < inContentBounds->top)
    return paramErr;
  graphics::setPortExtentProvider(ui::windowPortExtent);
  // The caller's raw reference is taken from w before the insertion moves ownership into the list
  // and leaves w empty.
  auto w = std::make_unique<OpaqueWindowPtr>(inWindowClass, inAttributes, *inContentBounds);
  *outWindow = w.get();
  ui::windowList().insert(ui::windowList().begin(), std::move(w));
  return noErr;
}

// Disposes in stages, since handlers run along the way and may call back in: drop the focus,
// dispose of the controls, send the closed event, retire the targets, leave the list, destroy the
// window, and then activate a successor. The guard is checked after each stage that can run
// handlers.
void DisposeWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w || w->disposing) return;
  ui::WindowGuard guard(w);
  if (w->focus) ui::setFocus(w, nullptr, kControlFocusNoPart);
  if (!guard.alive() || w->disposing) return;
  // Set before the controls go, so a nested DisposeWindow returns at once and frontVisible,
  // windowsFrontToBack and the class searches pass over this window.
  w->disposing = true;
  // Ends a modal loop running for this window, which would otherwise go on waiting for it.
  w->quitRequested = true;
  // Remembered now because the flag is cleared, and the window destroyed, before the successor is
  // chosen.
  bool wasActive = w->active;
  // Every control gets its dispose event while the window still stands.
  std::vector<ui::ViewGuard> tops;
  // The controls are gathered first, because disposing of one changes the child lists being
  // walked. The content view itself is not gathered; its children are taken in its place.
  for (auto& c : w->rootView->children) {
    if (c.get() == w->contentView) {
      for (auto& cc : c->children) tops.emplace_back(cc.get());
    } else {
      tops.emplace_back(c.get());
    }
  }
  for (const ui::ViewGuard& g : tops) {
    if (!guard.alive()) return;
    // A handler for an earlier control may already have removed this one, in which case the guard
    // gives null.
    if (OpaqueControlRef* v = g.get()) ui::disposeView(v);
  }
  if (!guard.alive()) return;
  // Sent while the window is still in the list and its active and visible flags still hold their
  // old values, so handlers can read them.
  ui::sendWindowEvent(w, kEventWindowClosed);
  if (!guard.alive()) return;
  w->active = false;
  w->visible = false;
  ui::forEachView(w->rootView.get(), [](OpaqueControlRef* v) { v->retireTarget(); });
  w->retireTarget();
  ui::popModal(w);
  // The port's pixels go with the window, so a later window at the same
  // address starts blank.
  graphics::forgetPort(GetWindowPort(inWindow));
  auto& list = ui::windowList();
  auto it = std::find_if(list.begin(), list.end(), [w](const auto& p) { return p.get() == w; });
  // Ownership moves out of the list so that the erase is complete before the destructor runs. Code
  // reached from the destructor then finds a consistent list without this window.
  std::unique_ptr<OpaqueWindowPtr> owned;
  if (it != list.end()) {
    owned = std::move(*it);
    list.erase(it);
  }
  owned.reset();
  // The window has left the list by now, so no exception has to be passed to frontVisible.
  if (wasActive) {
    if (OpaqueWindowPtr* next = ui::frontVisible(nullptr)) ui::setActive(next, true);
  }
}

Boolean IsValidWindowPtr(WindowRef inWindow) { return asWindow(inWindow) != nullptr; }

OSStatus GetWindowClass(WindowRef inWindow, WindowClass* outClass) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outClass) return paramErr;
  *outClass = w->windowClass;
  return noErr;
}

OSStatus GetWindowAttributes(WindowRef inWindow, WindowAttributes* outAttributes) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outAttributes) return paramErr;
  *outAttributes = w->attributes;
  return noErr;
}

// A bit named in both masks has no clear meaning, so the call is refused and nothing changes.
// Setting 0x3 and clearing 0x1, for example, conflicts.
OSStatus ChangeWindowAttributes(WindowRef inWindow, WindowAttributes inSetThese, WindowAttributes inClearThese) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (inSetThese & inClearThese) return windowAttributesConflictErr;
  w->attributes = (w->attributes | inSetThese) & ~inClearThese;
  return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!cf::asString(inString)) return paramErr;
  w->title = ui::keepString(inString);
  return noErr;
}

// The caller owns the returned string and must release it. A window without a title gives a new
// empty string instead of null.
OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString) {
  if (outString) *outString = nullptr;
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outString) return paramErr;
  *outString = w->title ? CFStringCreateCopy(nullptr, w->title.get()) : CFStringCreateWithCharacters(nullptr, nullptr, 0);
  return noErr;
}

OSStatus GetWindowBounds(WindowRef inWindow, WindowRegionCode inRegionCode, Rect* outGlobalBounds) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outGlobalBounds) return paramErr;
  switch (inRegionCode) {
    case kWindowContentRgn:
    case kWindowGlobalPortRgn:
    case kWindowUpdateRgn:
      *outGlobalBounds = w->content;
      return noErr;
    case kWindowStructureRgn:
    case kWindowOpaqueRgn:
      *outGlobalBounds = w->structureBounds();
      return noErr;
    case kWindowTitleBarRgn:
    case kWindowDragRgn: {
      // The title bar is the part of the structure above the content. For a document window with
      // content {100, 50, 400, 450} it is {78, 50, 100, 450}; for a class without a title bar it
      // has no height.
      Rect s = w->structureBounds();
      s.bottom = w->content.top;
      *outGlobalBounds = s;
      return noErr;
    }
    default:
      return errWindowRegionCodeInvalid;
  }
}

// Takes fewer regions than GetWindowBounds: just content and structure can be set. Either way
// setBounds receives a content rectangle.
OSStatus SetWindowBounds(WindowRef inWindow, WindowRegionCode inRegionCode, const Rect* inGlobalBounds) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!inGlobalBounds) return paramErr;
  if (inGlobalBounds->right < inGlobalBounds->left || inGlobalBounds->bottom < inGlobalBounds->top) return paramErr;
  Rect c = *inGlobalBounds;
  switch (inRegionCode) {
    case kWindowContentRgn:
      break;
    case kWindowStructureRgn:
      c.top = static_cast<SInt16>(c.top + w->titleBarHeight());
      // A structure shorter than its title bar would turn the content inside out. With top 100,
      // bottom 110 and a bar of 22, the content top would be 122, so it is pulled back to 110 and
      // the content has no height.
      if (c.top > c.bottom) c.top = c.bottom;
      break;
    default:
      return errWindowRegionCodeInvalid;
  }
  ui::setBounds(w, c);
  return noErr;
}

// The point is the corner of the content, not of the title bar, and the size is kept.
void MoveWindow(WindowRef inWindow, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return;
  Rect c = w->content;
  SInt16 width = static_cast<SInt16>(c.right - c.left), height = static_cast<SInt16>(c.bottom - c.top);
  c.left = hGlobal;
  c.top = vGlobal;
  c.right = static_cast<SInt16>(hGlobal + width);
  c.bottom = static_cast<SInt16>(vGlobal + height);
  ui::setBounds(w, c);
  // setBounds may have run handlers that disposed of the window, so the reference is passed on and
  // SelectWindow looks it up afresh.
  if (front) SelectWindow(inWindow);
}

// The top left corner of the content stays put. A negative size is ignored, and the last argument
// has no effect.
void SizeWindow(WindowRef inWindow, SInt16 width, SInt16 height, Boolean) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w || width < 0 || height < 0) return;
  Rect c = w->content;
  c.right = static_cast<SInt16>(c.left + width);
  c.bottom = static_cast<SInt16>(c.top + height);
  ui::setBounds(w, c);
}

// Gives the main screen without the menu bar, {22, 0, 900, 1440}, which is 1440 by 878. The first
// argument is not used.
OSStatus GetAvailableWindowPositioningBounds(void*, Rect* outAvailableRect) {
  if (!outAvailableRect) return paramErr;
  *outAvailableRect = ui::kMainScreen;
  outAvailableRect->top = ui::kMenuBarHeight;
  return noErr;
}

// Chooses an area, places the window's structure in it and applies the result through
// SetWindowBounds. The methods that name the parent's screen use the main screen and ignore
// inParentWindow; those that name the parent itself need a valid one.
OSStatus RepositionWindow(WindowRef inWindow, WindowRef inParentWindow, WindowPositionMethod inMethod) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  Rect area;
  GetAvailableWindowPositioningBounds(nullptr, &area);
  bool alert = false;
  switch (inMethod) {
    case kWindowCenterOnMainScreen:
    case kWindowCascadeOnMainScreen:
    case kWindowCenterOnParentWindowScreen:
    case kWindowCascadeOnParentWindowScreen:
      break;
    case kWindowAlertPositionOnMainScreen:
    case kWindowAlertPositionOnParentWindowScreen:
      alert = true;
      break;
    case kWindowCenterOnParentWindow:
    case kWindowCascadeOnParentWindow:
    case kWindowAlertPositionOnParentWindow: {
      OpaqueWindowPtr* parent = asWindow(inParentWindow);
      if (!parent) return errInvalidWindowRef;
      area = parent->structureBounds();
      alert = inMethod == kWindowAlertPositionOnParentWindow;
      break;
    }
    default:
      return paramErr;
  }
  Rect s = w->structureBounds();
  int width = s.right - s.left, height = s.bottom - s.top;
  int areaW = area.right - area.left, areaH = area.bottom - area.top;
  int left = area.left + (areaW - width) / 2;
  // An alert leaves a third of the spare height above it, other methods half. A structure 400 by
  // 222 on the main screen gets left 520, and top 22 + 656 / 3 = 240 as an alert or 22 + 656 / 2 =
  // 350 centred.
  int top = alert ? area.top + (areaH - height) / 3 : area.top + (areaH - height) / 2;
  // On the screen, a window taller than the area must not slide under the menu bar: at height 1000
  // the centred top would be -39, so it becomes 22. Relative to a parent, the window may start
  // above it.
  if (inMethod != kWindowCenterOnParentWindow && inMethod != kWindowCascadeOnParentWindow &&
      inMethod != kWindowAlertPositionOnParentWindow && top < area.top)
    top = area.top;
  Rect ns = {static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(top + height),
             static_cast<SInt16>(left + width)};
  return SetWindowBounds(inWindow, kWindowStructureRgn, &ns);
}

// The visible flag changes between the two events, so handlers for the first still see a hidden
// window. Either handler may dispose of it, hence the two checks.
void ShowWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w || w->visible) return;
  ui::WindowGuard guard(w);
  ui::sendWindowEvent(w, kEventWindowShowing);
  if (!guard.alive()) return;
  w->visible = true;
  ui::sendWindowEvent(w, kEventWindowShown);
  if (!guard.alive()) return;
  // Showing does not reorder the list, so a window that appears behind another visible one is not
  // activated.
  if (ui::frontVisible(nullptr) == w && !(w->attributes & kWindowNoActivatesAttribute)) ui::setActive(w, true);
}

void HideWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w || !w->visible) return;
  ui::WindowGuard guard(w);
  ui::sendWindowEvent(w, kEventWindowHiding);
  if (!guard.alive()) return;
  w->visible = false;
  ui::sendWindowEvent(w, kEventWindowHidden);
  if (!guard.alive()) return;
  if (w->active) {
    ui::setActive(w, false);
    // The deactivation may have disposed of w; here it serves as an address to compare against and
    // is not dereferenced.
    if (OpaqueWindowPtr* next = ui::frontVisible(w)) ui::setActive(next, true);
  }
}

Boolean IsWindowVisible(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  return w && w->visible;
}

void BringToFront(WindowRef inWindow) {
  if (OpaqueWindowPtr* w = asWindow(inWindow)) ui::moveToFront(w);
}

// A hidden window moves to the front too, but it is not activated.
void SelectWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return;
  ui::moveToFront(w);
  if (w->visible) ui::setActive(w, true);
}

WindowRef FrontWindow(void) { return ui::frontVisible(nullptr); }

WindowRef FrontNonFloatingWindow(void) {
  for (auto& p : ui::windowList())
    if (p->visible && !p->disposing && !ui::isFloating(p->windowClass)) return p.get();
  return nullptr;
}

// Does not search further back: if the active window is a floating one, the answer is null.
WindowRef ActiveNonFloatingWindow(void) {
  OpaqueWindowPtr* w = ui::activeWindow();
  return (w && !ui::isFloating(w->windowClass)) ? w : nullptr;
}

static bool classMatches(const OpaqueWindowPtr* w, WindowClass c, Boolean mustBeVisible) {
  if (w->disposing) return false;
  if (c != kAllWindowClasses && w->windowClass != c) return false;
  return !mustBeVisible || w->visible;
}

WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible) {
  for (auto& p : ui::windowList())
    if (classMatches(p.get(), inWindowClass, mustBeVisible)) return p.get();
  return nullptr;
}

// Continues from the entry after inWindow. The start is matched by address, so an unknown or null
// reference gives null, as does the last window.
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible) {
  auto& list = ui::windowList();
  auto it = std::find_if(list.begin(), list.end(), [inWindow](const auto& p) { return p.get() == inWindow; });
  if (it == list.end()) return nullptr;
  for (++it; it != list.end(); ++it)
    if (classMatches(it->get(), inWindowClass, mustBeVisible)) return it->get();
  return nullptr;
}

// Hidden windows are included in this walk.
WindowRef GetNextWindow(WindowRef inWindow) { return GetNextWindowOfClass(inWindow, kAllWindowClasses, false); }

// Neither reorders the list nor asks whether the window is visible.
OSStatus ActivateWindow(WindowRef inWindow, Boolean inActivate) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  ui::setActive(w, inActivate != 0);
  return noErr;
}

Boolean IsWindowActive(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  return w && w->active;
}

void SetWRefCon(WindowRef inWindow, SRefCon inData) {
  if (OpaqueWindowPtr* w = asWindow(inWindow)) w->refCon = inData;
}

// An invalid reference also gives 0, so the result cannot be told from a stored 0.
SRefCon GetWRefCon(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  return w ? w->refCon : 0;
}

}  // extern "C"

// Shared lookup for the property calls: f runs on the window's store, and its status is returned
// as it is. This stands between the extern "C" blocks because a template cannot have C linkage.
template <typename F>
static OSStatus withProperties(WindowRef window, F&& f) {
  OpaqueWindowPtr* w = asWindow(window);
  return w ? f(w->properties) : static_cast<OSStatus>(errInvalidWindowRef);
}

extern "C" {

OSStatus SetWindowProperty(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag, ByteCount inSize,
                           const void* inBuffer) {
  return withProperties(inWindow, [&](ui::PropertyStore& p) { return p.set(inCreator, inTag, inSize, inBuffer); });
}

OSStatus GetWindowProperty(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outBuffer) {
  return withProperties(inWindow, [&](ui::PropertyStore& p) {
    return p.get(inCreator, inTag, inBufferSize, outActualSize, outBuffer);
  });
}

OSStatus GetWindowPropertySize(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag,
                               ByteCount* outSize) {
  return withProperties(inWindow, [&](ui::PropertyStore& p) { return p.size(inCreator, inTag, outSize); });
}

OSStatus RemoveWindowProperty(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag) {
  return withProperties(inWindow, [&](ui::PropertyStore& p) { return p.remove(inCreator, inTag); });
}

OSStatus GetWindowPropertyAttributes(WindowRef inWindow, OSType inCreator, OSType inTag, UInt32* outAttributes) {
  return withProperties(inWindow, [&](ui::PropertyStore& p) { return p.attributes(inCreator, inTag, outAttributes); });
}

OSStatus ChangeWindowPropertyAttributes(WindowRef inWindow, OSType inCreator, OSType inTag,
                                        UInt32 inAttributesToSet, UInt32 inAttributesToClear) {
  return withProperties(inWindow, [&](ui::PropertyStore& p) {
    return p.changeAttributes(inCreator, inTag, inAttributesToSet, inAttributesToClear);
  });
}

// Shared by the default and cancel buttons. A null control clears the role, and a reference that
// is no view is refused before anything changes.
static OSStatus setSpecialButton(WindowRef inWindow, ControlRef inControl, bool isDefault) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  OpaqueControlRef* c = nullptr;
  if (inControl) {
    c = ui::asView(inControl);
    if (!c) return controlHandleInvalidErr;
  }
  // A reference to the window's own field, so the assignment below updates the window.
  OpaqueControlRef*& slot = isDefault ? w->defaultButton : w->cancelButton;
  const ResType tag = isDefault ? kControlPushButtonDefaultTag : kControlPushButtonCancelTag;
  // The former button loses its mark first, so that two buttons are not both drawn in the role.
  // Setting the same control again skips this and marks it once more.
  if (slot && slot != c) {
    Boolean off = false;
    slot->setData(kControlEntireControl, tag, sizeof off, &off);
  }
  slot = c;
  if (c) {
    Boolean on = true;
    c->setData(kControlEntireControl, tag, sizeof on, &on);
  }
  return noErr;
}

OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl) {
  return setSpecialButton(inWindow, inControl, true);
}

OSStatus SetWindowCancelButton(WindowRef inWindow, ControlRef inControl) {
  return setSpecialButton(inWindow, inControl, false);
}

// A null control together with noErr means that no default button is set.
OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  *outControl = w->defaultButton;
  return noErr;
}

OSStatus GetWindowCancelButton(WindowRef inWindow, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  *outControl = w->cancelButton;
  return noErr;
}

// The port is a member of the window, so its address is the same for the window's whole life and
// ends with it.
CGrafPtr GetWindowPort(WindowRef window) {
  OpaqueWindowPtr* w = asWindow(window);
  return w ? &w->port : nullptr;
}

// Compares addresses without reading the port. A window under disposal is still found while it is
// in the list.
WindowRef GetWindowFromPort(CGrafPtr port) {
  if (!port) return nullptr;
  for (auto& p : ui::windowList())
    if (&p->port == port) return p.get();
  return nullptr;
}

void SetPortWindowPort(WindowRef window) { SetPort(GetWindowPort(window)); }

// A window can hold this state once, and a second call is refused. Different windows may nest, and
// the last one begun becomes the top of the modal stack.
OSStatus BeginAppModalStateForWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (w->modalDepth > 0) return windowAppModalStateAlreadyExistsErr;
  ++w->modalDepth;
  ui::pushModal(w);
  return noErr;
}

// The ends need not come in reverse order of the begins. After beginning A and then B, ending A
// leaves B on top.
OSStatus EndAppModalStateForWindow(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (w->modalDepth <= 0) return windowNoAppModalStateErr;
  --w->modalDepth;
  ui::popModal(w);
  return noErr;
}

// A kind recorded by SetWindowModality takes precedence. Otherwise the answer is worked out from
// the app-modal state and the running loops. Both output pointers are optional.
OSStatus GetWindowModality(WindowRef inWindow, WindowModality* outModalKind, WindowRef* outUnavailableWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (w->modalitySet) {
    if (outModalKind) *outModalKind = w->modality;
    // The recorded window may have been disposed of since, so it is looked up again and reported
    // as null if it is gone.
    if (outUnavailableWindow)
      *outUnavailableWindow = asWindow(w->unavailableWindow) ? w->unavailableWindow : nullptr;
    return noErr;
  }
  if (outModalKind)
    *outModalKind = (w->modalDepth > 0 || w->runningLoops > 0) ? kWindowModalityAppModal : kWindowModalityNone;
  if (outUnavailableWindow) *outUnavailableWindow = nullptr;
  return noErr;
}

// Records the kind for GetWindowModality and leaves the modal stack alone, so topModalWindow does
// not change. The window-modal kind needs another valid window to make unavailable; for the other
// kinds that argument is ignored and null is stored.
OSStatus SetWindowModality(WindowRef inWindow, WindowModality inModalKind, WindowRef inUnavailableWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (inModalKind > kWindowModalityWindowModal) return paramErr;
  const bool windowModal = inModalKind == kWindowModalityWindowModal;
  if (windowModal && (!asWindow(inUnavailableWindow) || inUnavailableWindow == inWindow)) return paramErr;
  w->modalitySet = true;
  w->modality = inModalKind;
  w->unavailableWindow = windowModal ? inUnavailableWindow : nullptr;
  return noErr;
}

// There is nothing to push out here; the call just checks the reference.
OSStatus HIWindowFlush(WindowRef inWindow) { return asWindow(inWindow) ? OSStatus(noErr) : OSStatus(errInvalidWindowRef); }

// inAttr is a bit number counted from 1, not a mask. With attributes 0x5, numbers 1 and 3 give
// true and 2 gives false. The range check keeps the shift between 0 and 31.
Boolean HIWindowTestAttribute(WindowRef inWindow, int inAttr) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w || inAttr < 1 || inAttr > 32) return false;
  return (w->attributes >> (inAttr - 1)) & 1u;
}

}  // extern "C"
