// Windows, headless: a window lives in memory with its title, bounds,
// visibility, activation, properties and its tree of views. Nothing is shown
// on a screen; the main screen is a fixed 1440 x 900 pixel area with a
// 22-pixel menu bar, so that positioning calls give repeatable results.
//
// Windows are kept in one front-to-back list (the process's window list in
// Windows.cpp). A new window goes to the front, hidden and inactive.
// Showing the frontmost visible window, SelectWindow and the modal loops
// activate a window; only one window is active at a time.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 WindowClass;
enum {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kHelpWindowClass = 10,
  kSheetWindowClass = 11,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
  kSheetAlertWindowClass = 15,
  kAltPlainWindowClass = 16,
  kSimpleWindowClass = 18,
  kDrawerWindowClass = 20,
  kAllWindowClasses = 0xFFFFFFFFu
};

typedef UInt32 WindowAttributes;
enum {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowHorizontalZoomAttribute = 1u << 1,
  kWindowVerticalZoomAttribute = 1u << 2,
  kWindowFullZoomAttribute = (1u << 1) | (1u << 2),
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowSideTitlebarAttribute = 1u << 5,
  kWindowToolbarButtonAttribute = 1u << 6,
  kWindowMetalAttribute = 1u << 8,
  kWindowNoUpdatesAttribute = 1u << 16,
  kWindowNoActivatesAttribute = 1u << 17,
  kWindowOpaqueForEventsAttribute = 1u << 18,
  kWindowCompositingAttribute = 1u << 19,
  kWindowNoShadowAttribute = 1u << 21,
  kWindowAsyncDragAttribute = 1u << 23,
  kWindowHideOnSuspendAttribute = 1u << 24,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowHideOnFullScreenAttribute = 1u << 26,
  kWindowInWindowMenuAttribute = 1u << 27,
  kWindowLiveResizeAttribute = 1u << 28,
  kWindowIgnoreClicksAttribute = 1u << 29,
  kWindowNoConstrainAttribute = 1u << 31,
  kWindowStandardDocumentAttributes = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
  kWindowStandardFloatingAttributes = (1u << 0) | (1u << 3)
};

typedef UInt16 WindowRegionCode;
enum {
  kWindowTitleBarRgn = 0,
  kWindowTitleTextRgn = 1,
  kWindowCloseBoxRgn = 2,
  kWindowZoomBoxRgn = 3,
  kWindowDragRgn = 5,
  kWindowGrowRgn = 6,
  kWindowCollapseBoxRgn = 7,
  kWindowTitleProxyIconRgn = 8,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33,
  kWindowUpdateRgn = 34,
  kWindowOpaqueRgn = 35,
  kWindowGlobalPortRgn = 40
};

typedef UInt32 WindowPositionMethod;
enum {
  kWindowCenterOnMainScreen = 1,
  kWindowCenterOnParentWindow = 2,
  kWindowCenterOnParentWindowScreen = 3,
  kWindowCascadeOnMainScreen = 4,
  kWindowCascadeOnParentWindow = 5,
  kWindowCascadeOnParentWindowScreen = 6,
  kWindowAlertPositionOnMainScreen = 7,
  kWindowAlertPositionOnParentWindow = 8,
  kWindowAlertPositionOnParentWindowScreen = 9
};

// Window properties (the same for every window).
enum {
  kWindowPropertyPersistent = 1
};

// Creating and disposing. The content bounds are in global coordinates.
// DisposeWindow sends kEventControlDispose to every control (innermost
// first), releases what they own and removes the window from every list;
// it ends the window's modal loop when one runs.
OSStatus CreateNewWindow(WindowClass inWindowClass, WindowAttributes inAttributes, const Rect* inContentBounds,
                         WindowRef* outWindow);
void DisposeWindow(WindowRef inWindow);
Boolean IsValidWindowPtr(WindowRef inWindow);
OSStatus GetWindowClass(WindowRef inWindow, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef inWindow, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef inWindow, WindowAttributes inSetThese, WindowAttributes inClearThese);

// Title. Copy results belong to the caller.
OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString);
OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString);

// Bounds in global coordinates. The structure region is the content plus
// the frame: a 22-pixel title bar for document, modal-with-title and alert
// windows, 16 pixels for floating and utility windows, none otherwise.
// Setting either region moves and sizes the content accordingly and sends
// kEventWindowBoundsChanged to the window when something changed.
OSStatus GetWindowBounds(WindowRef inWindow, WindowRegionCode inRegionCode, Rect* outGlobalBounds);
OSStatus SetWindowBounds(WindowRef inWindow, WindowRegionCode inRegionCode, const Rect* inGlobalBounds);
void MoveWindow(WindowRef inWindow, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
void SizeWindow(WindowRef inWindow, SInt16 w, SInt16 h, Boolean fUpdate);
// inParentWindow may be NULL for the main-screen methods. Cascading is
// treated as centring.
OSStatus RepositionWindow(WindowRef inWindow, WindowRef inParentWindow, WindowPositionMethod inMethod);
// The main screen's usable area (below the menu bar), in global coordinates.
OSStatus GetAvailableWindowPositioningBounds(void* inDevice, Rect* outAvailableRect);

// Visibility and order.
void ShowWindow(WindowRef inWindow);
void HideWindow(WindowRef inWindow);
Boolean IsWindowVisible(WindowRef inWindow);
void SelectWindow(WindowRef inWindow);
void BringToFront(WindowRef inWindow);
// The frontmost visible window, or NULL.
WindowRef FrontWindow(void);
WindowRef FrontNonFloatingWindow(void);
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible);
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible);
WindowRef GetNextWindow(WindowRef inWindow);

// Activation. Changes send kEventWindowActivated / kEventWindowDeactivated.
OSStatus ActivateWindow(WindowRef inWindow, Boolean inActivate);
Boolean IsWindowActive(WindowRef inWindow);
WindowRef ActiveNonFloatingWindow(void);

// Reference constant and properties. Property bytes are copied; a missing
// property answers errWindowPropertyNotFound.
void SetWRefCon(WindowRef inWindow, SRefCon inData);
SRefCon GetWRefCon(WindowRef inWindow);
OSStatus SetWindowProperty(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag, ByteCount inSize,
                           const void* inBuffer);
OSStatus GetWindowProperty(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outBuffer);
OSStatus GetWindowPropertySize(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag,
                               ByteCount* outSize);
OSStatus RemoveWindowProperty(WindowRef inWindow, PropertyCreator inCreator, PropertyTag inTag);
OSStatus GetWindowPropertyAttributes(WindowRef inWindow, OSType inCreator, OSType inTag, UInt32* outAttributes);
OSStatus ChangeWindowPropertyAttributes(WindowRef inWindow, OSType inCreator, OSType inTag,
                                        UInt32 inAttributesToSet, UInt32 inAttributesToClear);

// Default and cancel buttons: return and enter press the default button,
// escape the cancel button (see Controls.h for the keyboard).
OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl);
OSStatus SetWindowCancelButton(WindowRef inWindow, ControlRef inControl);
OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl);
OSStatus GetWindowCancelButton(WindowRef inWindow, ControlRef* outControl);

// The window's drawing port: an opaque handle, the same for the life of the
// window, which the drawing layer gives its meaning to.
CGrafPtr GetWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
// Makes the window's port the current port (SetPort, graphics/QuickDraw.h).
void SetPortWindowPort(WindowRef window);

// App-modal state. RunAppModalLoopForWindow makes the window app-modal,
// activates it and runs the main run loop (in the default mode, in short
// steps) until QuitAppModalLoopForWindow is called for that window. Loops
// nest: a loop ends only when its own window is quit, after every loop
// started inside it has ended. Events posted to any window, run-loop
// sources and timers are served meanwhile. A loop that nothing can end
// (nothing queued, no timer pending, no automation observer answering) ends
// with a failure naming the window (see ui/Automation.h) instead of hanging.
OSStatus RunAppModalLoopForWindow(WindowRef inWindow);
OSStatus QuitAppModalLoopForWindow(WindowRef inWindow);
OSStatus BeginAppModalStateForWindow(WindowRef inWindow);
OSStatus EndAppModalStateForWindow(WindowRef inWindow);

typedef UInt32 WindowModality;
enum {
  kWindowModalityNone = 0,
  kWindowModalitySystemModal = 1,
  kWindowModalityAppModal = 2,
  kWindowModalityWindowModal = 3
};
// The modality a window was given with SetWindowModality, else app-modal
// while it is in app-modal state or runs a modal loop, else none.
OSStatus GetWindowModality(WindowRef inWindow, WindowModality* outModalKind, WindowRef* outUnavailableWindow);
// Records the window's modality (and, for window-modal, the window it makes
// unavailable), which GetWindowModality answers from then on. It does not
// start or end a modal loop: a loop running for the window runs on.
// paramErr for a kind that is none of the four, or window-modal without a
// live window to make unavailable.
OSStatus SetWindowModality(WindowRef inWindow, WindowModality inModalKind, WindowRef inUnavailableWindow);

// Drawing is never buffered in this headless toolkit: flushing a window
// checks it and does nothing else.
OSStatus HIWindowFlush(WindowRef inWindow);
// Attribute bit numbers for HIWindowTestAttribute: bit n is the window
// attribute 1 << (n - 1).
enum {
  kHIWindowBitCloseBox = 1,
  kHIWindowBitZoomBox = 2,
  kHIWindowBitCollapseBox = 4,
  kHIWindowBitResizable = 5,
  kHIWindowBitSideTitlebar = 6,
  kHIWindowBitToolbarButton = 7,
  kHIWindowBitNoUpdates = 17,
  kHIWindowBitNoActivates = 18,
  kHIWindowBitOpaqueForEvents = 19,
  kHIWindowBitCompositing = 20,
  kHIWindowBitNoShadow = 22,
  kHIWindowBitAsyncDrag = 24,
  kHIWindowBitStandardHandler = 26,
  kHIWindowBitLiveResize = 29,
  kHIWindowBitIgnoreClicks = 30,
  kHIWindowBitNoConstrain = 32
};
// Whether the window has the attribute; false for a window that is not
// live or a bit number outside 1..32.
Boolean HIWindowTestAttribute(WindowRef inWindow, int inAttr);

#ifdef __cplusplus
}
#endif
