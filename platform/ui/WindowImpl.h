// Internal to the platform library: the window object and the window list.
// Not for the product's code.
//
// Process-wide state kept in Windows.cpp: the window list (front to back),
// which owns every window, and the menu-bar height and main-screen size of
// the headless screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MacWindows.h"
#include "platform/ui/ViewImpl.h"

// The opaque drawing port of a window: its identity is all the toolkit
// knows about it.
struct OpaqueGrafPtr {
  OpaqueWindowPtr* window;
};

struct OpaqueWindowPtr : OpaqueEventTargetRef {
  OpaqueWindowPtr(WindowClass cls, WindowAttributes attrs, const Rect& contentBounds);
  ~OpaqueWindowPtr() override;

  OSStatus standardHandler(EventRef event) override;
  OpaqueEventTargetRef* nextTarget(EventRef event) override;
  std::string describeTarget() const override;

  // The height of the frame above the content, by class.
  SInt16 titleBarHeight() const;
  Rect structureBounds() const;
  bool compositing() const { return (attributes & kWindowCompositingAttribute) != 0; }
  // The name a diagnostic gives the window: its nib name, else its title.
  std::string displayName() const;

  WindowClass windowClass;
  WindowAttributes attributes;
  Rect content;  // global coordinates
  cf::Ref<const __CFString> title;
  cf::Ref<const __CFString> nibName;
  bool visible = false;
  bool active = false;
  SRefCon refCon = 0;
  ui::PropertyStore properties{errWindowPropertyNotFound};
  std::unique_ptr<OpaqueControlRef> rootView;
  OpaqueControlRef* contentView = nullptr;
  // Default and cancel buttons and the keyboard focus; cleared when the
  // control goes.
  OpaqueControlRef* defaultButton = nullptr;
  OpaqueControlRef* cancelButton = nullptr;
  OpaqueControlRef* focus = nullptr;
  ControlPartCode focusPart = kControlFocusNoPart;
  OpaqueGrafPtr port{this};
  // App-modal state: modalDepth counts BeginAppModalStateForWindow (0 or
  // 1), runningLoops the modal loops running for this window;
  // quitRequested ends the innermost of them.
  int modalDepth = 0;
  int runningLoops = 0;
  // SetWindowModality's kind and unavailable window, once it was called.
  bool modalitySet = false;
  WindowModality modality = kWindowModalityNone;
  WindowRef unavailableWindow = nullptr;
  bool quitRequested = false;
  bool disposing = false;
};

namespace ui {

OpaqueWindowPtr* asWindow(WindowRef ref);
// Front to back.
std::vector<OpaqueWindowPtr*> windowsFrontToBack();
// The window that blocks clicks in others: the innermost app-modal one.
OpaqueWindowPtr* topModalWindow();
// The app-modal stack (BeginAppModalStateForWindow and running loops).
void pushModal(OpaqueWindowPtr* window);
void popModal(OpaqueWindowPtr* window);
// Forgets a control that is going away (default, cancel, focus).
void forgetControl(OpaqueWindowPtr* window, OpaqueControlRef* control);
// Activates window (deactivating the active one), or deactivates it.
void setActive(OpaqueWindowPtr* window, bool active);

// Keyboard (Focus.cpp).
OSStatus setFocus(OpaqueWindowPtr* window, OpaqueControlRef* control, ControlFocusPart part);
// The window's handling of a raw key press that no one else handled.
OSStatus windowKeyDown(OpaqueWindowPtr* window, EventRef event);

}  // namespace ui
