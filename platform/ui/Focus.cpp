// Keyboard focus, the user focus target, key presses and text input.
//
// A key press reaches the window's focused control (else the window) as
// kEventRawKeyDown; unhandled, the window's standard handler turns it into
// a text-input event for the focused control, and when that is not handled
// either, return and enter press the default button and escape the cancel
// button.
#include <cstdio>

#include "platform/ui/ViewImpl.h"
#include "platform/ui/WindowImpl.h"

namespace ui {
namespace {

// Moves a window's keyboard focus between its controls and delivers key text to whichever one
// holds it. The exported calls check their references and lead into setFocus, which sends a
// set-focus-part event first to the old holder and then to the new one. The result is kept in the
// window's focus and focusPart, changed only after the control concerned has answered. Handlers
// can close windows or destroy controls while an event is out, so pointers are checked again after
// each send before they are used. Key text goes to the focused control or the window, and the
// target getters choose their receiver from the same state.
OSStatus sendFocusPart(OpaqueControlRef* v, ControlPartCode part, ControlPartCode* result) {
  OwnedEvent e(kEventClassControl, kEventControlSetFocusPart);
  ControlRef ref = v;
  Boolean everything = false;
  e.set(kEventParamDirectObject, typeControlRef, ref);
  e.set(kEventParamControlPart, typeControlPartCode, part);
  e.set(kEventParamControlFocusEverything, typeBoolean, everything);
  OSStatus st = e.send(v, kEventTargetDontPropagate);
  ControlPartCode out = kControlFocusNoPart;
  // The answer comes back in the parameter that carried the request, so a handler that succeeds
  // without touching it accepts the part as asked.
  readParam(e.get(), kEventParamControlPart, typeControlPartCode, &out);
  if (result) *result = out;
  return st;
}

// setFocus applies this test twice, before and after the old holder is told, because that event
// can hide, disable or dispose the control.
bool focusable(const OpaqueControlRef* v) {
  return v->takesFocus() && !v->disposing && v->effectivelyVisible() && v->effectivelyEnabled() &&
         v->effectivelyActive();
}

std::vector<OpaqueControlRef*> focusCandidates(OpaqueWindowPtr* w) {
  std::vector<OpaqueControlRef*> out;
  forEachView(w->rootView.get(), [&out](OpaqueControlRef* v) {
    if (focusable(v)) out.push_back(v);
  });
  return out;
}

// Steps by whole controls in the order forEachView visits them, wrapping at both ends. A sole
// candidate that already has the focus keeps it, since setFocus returns early for the same
// control.
OSStatus moveFocus(WindowRef inWindow, bool forward) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  std::vector<OpaqueControlRef*> candidates = focusCandidates(w);
  // With nothing to move to, the call succeeds and leaves the present focus as it is.
  if (candidates.empty()) return noErr;
  size_t n = candidates.size();
  // Used when the focus is empty or its holder is no longer a candidate: forward enters at the
  // first control, backward at the last.
  size_t next = forward ? 0 : n - 1;
  for (size_t i = 0; i < n; ++i) {
    if (candidates[i] == w->focus) {
      // Adding n before subtracting keeps the unsigned index from wrapping below zero: with 3
      // candidates, backward from 0 gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 0.
      next = forward ? (i + 1) % n : (i + n - 1) % n;
      break;
    }
  }
  return setFocus(w, candidates[next], forward ? kControlFocusNextPart : kControlFocusPrevPart);
}

// A modal window wins even when it is not the active one; otherwise the frontmost active window is
// taken. Null makes the callers fall back to the application target.
OpaqueWindowPtr* userFocusWindow() {
  if (OpaqueWindowPtr* modal = topModalWindow()) return modal;
  for (OpaqueWindowPtr* w : windowsFrontToBack())
    if (w->active) return w;
  return nullptr;
}

// Takes the text of a raw key event: its Unicode text, else its character.
std::u16string keyText(EventRef event) {
  std::u16string text;
  ByteCount size = 0;
  // This first call passes no buffer and only learns the size; less than one whole UniChar falls
  // through to the character code.
  if (GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, 0, &size, nullptr) == noErr &&
      size >= sizeof(UniChar)) {
    text.resize(size / sizeof(UniChar));
    GetEventParameter(event, kEventParamKeyUnicodes, typeUnicodeText, nullptr, text.size() * sizeof(UniChar), nullptr,
                      text.data());
    return text;
  }
  char c = 0;
  // The cast stops sign extension where char is signed: 0xE9 becomes 0x00E9 rather than 0xFFE9.
  if (readParam(event, kEventParamKeyMacCharCodes, typeChar, &c)) text.push_back(static_cast<unsigned char>(c));
  return text;
}

// Life is tested first because the remaining tests read through the pointer.
bool pressable(const OpaqueControlRef* v) {
  return viewIsLive(v) && !v->disposing && v->effectivelyVisible() && v->effectivelyEnabled() &&
         v->effectivelyActive();
}

}  // namespace

OSStatus setFocus(OpaqueWindowPtr* w, OpaqueControlRef* c, ControlFocusPart part) {
  // Asking a control for no part is the same as clearing the window's focus, whichever control was
  // named.
  if (c && part == kControlFocusNoPart) c = nullptr;
  if (c) {
    if (c->window != w) return errCouldntSetFocus;
    if (!c->takesFocus()) return errControlDoesntSupportFocus;
    if (!focusable(c)) return errControlHiddenOrDisabled;
  }
  // The same control gets no event and keeps its focusPart, even when a different part was
  // requested.
  if (w->focus == c) return noErr;
  ViewGuard target(c);
  if (OpaqueControlRef* old = w->focus) {
    // The control losing the focus hears of it while it still has it.
    ViewGuard oldGuard(old);
    // The answer is ignored, so a control cannot refuse to lose the focus.
    sendFocusPart(old, kControlFocusNoPart, nullptr);
    if (!asWindow(w)) return errInvalidWindowRef;
    // The handler may have moved the focus itself; only the old holder's own entry is cleared.
    if (w->focus == old) {
      w->focus = nullptr;
      w->focusPart = kControlFocusNoPart;
    }
  }
  if (!c) return noErr;
  // The old holder's handler may have destroyed, moved or hidden the new control. A failure from
  // here on does not give the focus back to the old one.
  if (!target.alive() || c->window != w || !focusable(c)) return errCouldntSetFocus;
  ControlPartCode result = kControlFocusNoPart;
  OSStatus st = sendFocusPart(c, part, &result);
  if (!target.alive() || !asWindow(w)) return errCouldntSetFocus;
  // An unhandled event counts as a refusal too, since its status is not noErr.
  if (st != noErr || result == kControlFocusNoPart) return errCouldntSetFocus;
  w->focus = c;
  // Stores the part the control answered, which can differ from a request such as
  // kControlFocusNextPart.
  w->focusPart = result;
  return noErr;
}

OSStatus sendTextInput(OpaqueControlRef* view, const std::u16string& text, EventRef keyEvent) {
  OwnedEvent e(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
  e.setBytes(kEventParamTextInputSendText, typeUnicodeText, text.data(), text.size() * sizeof(char16_t));
  if (keyEvent) e.set(kEventParamTextInputSendKeyboardEvent, typeEventRef, keyEvent);
  return e.send(view);
}

OSStatus windowKeyDown(OpaqueWindowPtr* w, EventRef event) {
  std::u16string text = keyText(event);
  if (text.empty()) return eventNotHandledErr;
  // Read while the window is known to be live, so that after the send it can be told whether this
  // same window still exists.
  const uint64_t serial = w->serial;
  OpaqueEventTargetRef* receiver = (w->focus && viewIsLive(w->focus)) ? static_cast<OpaqueEventTargetRef*>(w->focus)
                                                                      : static_cast<OpaqueEventTargetRef*>(w);
  {
    OwnedEvent e(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
    e.setBytes(kEventParamTextInputSendText, typeUnicodeText, text.data(), text.size() * sizeof(char16_t));
    e.set(kEventParamTextInputSendKeyboardEvent, typeEventRef, event);
    OSStatus st = e.send(receiver);
    // Any other status ends the key press here, errors included; the buttons get only what nobody
    // handled.
    if (st != eventNotHandledErr) return st;
  }
  if (!targetIsLive(w, serial)) return eventNotHandledErr;
  OpaqueControlRef* button = nullptr;
  // The text must be exactly one character, so a longer text that merely contains a return presses
  // nothing.
  if (text.size() == 1 && (text[0] == kReturnCharCode || text[0] == kEnterCharCode)) button = w->defaultButton;
  if (text.size() == 1 && text[0] == kEscapeCharCode) button = w->cancelButton;
  if (!button || !pressable(button)) return eventNotHandledErr;
  OSStatus st = simulateClick(button, kControlButtonPart, 0, nullptr);
  // Once a button was pressed the key counts as used, so an unhandled click is not reported as an
  // unhandled key.
  return st == eventNotHandledErr ? noErr : st;
}

}  // namespace ui

using ui::asView;
using ui::asWindow;

extern "C" {

OSStatus SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  OpaqueControlRef* c = nullptr;
  if (inControl) {
    c = asView(inControl);
    if (!c) return controlHandleInvalidErr;
  }
  return ui::setFocus(w, c, inPart);
}

OSStatus GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl) {
  // Cleared before any check, so the caller never reads a stale control after an error.
  if (outControl) *outControl = nullptr;
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  *outControl = w->focus;
  return noErr;
}

OSStatus ClearKeyboardFocus(WindowRef inWindow) {
  OpaqueWindowPtr* w = asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  return ui::setFocus(w, nullptr, kControlFocusNoPart);
}

OSStatus AdvanceKeyboardFocus(WindowRef inWindow) { return ui::moveFocus(inWindow, true); }

OSStatus ReverseKeyboardFocus(WindowRef inWindow) { return ui::moveFocus(inWindow, false); }

OSStatus HIViewSetFocus(HIViewRef inView, HIViewPartCode inPart, OptionBits) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  // Focus is recorded in the window, so a view outside one has nowhere to hold it.
  if (!v->window) return errCouldntSetFocus;
  return ui::setFocus(v->window, v, inPart);
}

OSStatus HIViewGetFocusPart(HIViewRef inView, HIViewPartCode* outFocusPart) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  if (!outFocusPart) return paramErr;
  *outFocusPart = (v->window && v->window->focus == v) ? v->window->focusPart : static_cast<ControlPartCode>(kControlFocusNoPart);
  return noErr;
}

Boolean HIViewSubtreeContainsFocus(HIViewRef inSubtreeStart) {
  OpaqueControlRef* v = asView(inSubtreeStart);
  return v && v->window && v->window->focus && v->isAncestorOf(v->window->focus);
}

EventTargetRef GetWindowEventTarget(WindowRef inWindow) { return asWindow(inWindow); }

EventTargetRef GetControlEventTarget(ControlRef inControl) { return asView(inControl); }

EventTargetRef GetUserFocusWindowTarget(void) {
  if (OpaqueWindowPtr* w = ui::userFocusWindow()) return w;
  return ui::applicationTarget();
}

// Narrows from the application to the user's window to its focused control, and answers the last
// of these that exists.
EventTargetRef GetUserFocusEventTarget(void) {
  if (OpaqueWindowPtr* w = ui::userFocusWindow()) {
    if (w->focus && ui::viewIsLive(w->focus)) return w->focus;
    return w;
  }
  return ui::applicationTarget();
}

}  // extern "C"
