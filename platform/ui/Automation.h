// Internal to the platform library (for the robot area and the tests):
// person-like input through the same event paths a person's input takes,
// and the hooks a player of scripts needs around modal loops.
//
// Process-wide state kept here (Automation.cpp): the modal observer, the
// idle grace period, the failure handler and the clipboard text used by
// pasteText. Beeps are counted by the system area (PlatformBeepCount).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"

namespace ui::automation {

// Told about every app-modal loop. modalLoopIdle is called whenever the
// loop is idle (nothing queued and nothing served during an idle step); it
// answers false when it has nothing more to do. A loop whose observer
// answers false (or that has no observer) and that has no timer pending
// and no worker task at work (PlatformBusyTaskCount) waits a grace period
// of 2 seconds for a late message (a worker thread's answer, say), then
// ends through fail(). While a timer is pending or a task is at work the
// loop keeps waiting, up to the pending-work limit (30 seconds) without
// anything served, then ends through fail() as well.
struct ModalObserver {
  virtual void modalLoopStarted(WindowRef window) = 0;
  virtual bool modalLoopIdle(WindowRef window) = 0;
  virtual void modalLoopEnded(WindowRef window) = 0;
  virtual ~ModalObserver() = default;
};
// nullptr removes the observer. The observer is not owned.
void setModalObserver(ModalObserver* observer);
ModalObserver* modalObserver();
// The grace period of idle modal loops, in seconds (default 2).
void setIdleGracePeriod(double seconds);
double idleGracePeriod();
// How long a loop waits for pending timers and working tasks, in seconds
// (default 30).
void setPendingWorkLimit(double seconds);
double pendingWorkLimit();

// Reports a failure of the scripted session: calls the failure handler
// (default: the message on standard error, then std::abort()).
void fail(const std::string& message);
// An empty function restores the default.
void setFailureHandler(std::function<void(const std::string&)> handler);
// The handler in force (empty for the default), so that whoever replaces it
// for a while can put it back.
std::function<void(const std::string&)> failureHandler();

// Clicks a control: as HIViewSimulateClick. Controls of a window that is
// blocked by another window's app-modal loop cannot be clicked
// (windowWrongStateErr, with a line on standard error).
OSStatus click(ControlRef control, ControlPartCode part = 0);
// Drags a slider's thumb to value (within its range): the value passes
// through the values between, with the live action procedure at each, then
// the hit (kControlIndicatorPart) is reported.
OSStatus dragSlider(ControlRef slider, SInt32 value);
// Opens the popup's (or bevel button's) menu and chooses the item: the
// menu is prepared (kEventMenuEnableItems, kEventCommandUpdateStatus for
// auto-disabling items), the value is set, the item's command is sent
// (HICommand from the menu), then kEventControlHit and the control's own
// command. A disabled, separator or header item cannot be chosen (paramErr
// with a line on standard error).
OSStatus choosePopupItem(ControlRef popup, MenuItemIndex item);
// The same for a menu shown by itself (a contextual menu or a submenu).
OSStatus chooseMenuItem(MenuRef menu, MenuItemIndex item);
// Focuses the field (SetKeyboardFocus), then sends one text-input event per
// character (a surrogate pair is one character).
OSStatus typeText(ControlRef field, CFStringRef text);
// Focuses the field, puts the text on the clipboard and sends the paste
// command to the field; the field's standard handler inserts the clipboard
// as one text-input event.
OSStatus pasteText(ControlRef field, CFStringRef text);
// A key press on the window: kEventRawKeyDown to the window's keyboard
// focus (else the window). key is a character code (kReturnCharCode,
// kEnterCharCode, kEscapeCharCode, kTabCharCode, kBackspaceCharCode, ...)
// or, for return, enter, escape, tab and delete, the virtual key code.
OSStatus pressKey(WindowRef window, UInt32 key);
// The key of one character (a digit, a letter, ':'), never read as a
// virtual key code: '0' is the zero key, not tab.
OSStatus pressCharacter(WindowRef window, UniChar character);

// Every window that exists, front to back.
std::vector<WindowRef> liveWindows();
// The name of the nib window the window was made from, or NULL; the caller
// releases the result.
CFStringRef copyWindowName(WindowRef window);
// Set by the nib reader on each window it creates.
void setWindowNibName(WindowRef window, CFStringRef name);

// The clipboard text (empty when nothing was copied); the caller releases
// the result.
CFStringRef copyClipboardText();
void setClipboardText(CFStringRef text);

}  // namespace ui::automation
