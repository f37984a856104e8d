// Views: the same objects as controls (an HIViewRef is a ControlRef), seen
// through frames in CGFloat coordinates. A view's frame is relative to its
// superview's top left; its bounds are its own rectangle at the origin. The
// root view of a window is at the window's structure origin and holds the
// content view (kHIViewWindowContentID) at the content's place; controls
// created in a window go into the content view, whose coordinates are the
// window-relative QuickDraw coordinates of Controls.h.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/ui/Controls.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// The content view of every window: signature 'wind', ID 1.
extern const HIViewID kHIViewWindowContentID;

HIViewRef HIViewGetRoot(WindowRef inWindow);
WindowRef HIViewGetWindow(HIViewRef inView);
// Searches inStartView and everything inside it, in tree order.
OSStatus HIViewFindByID(HIViewRef inStartView, HIViewID inID, HIViewRef* outControl);
OSStatus HIViewGetID(HIViewRef inView, HIViewID* outID);
OSStatus HIViewSetID(HIViewRef inView, HIViewID inID);
OSStatus HIViewGetCommandID(HIViewRef inView, UInt32* outCommandID);
OSStatus HIViewSetCommandID(HIViewRef inView, UInt32 inCommandID);
OSStatus HIViewGetKind(HIViewRef inView, HIViewKind* outViewKind);

// The tree. Adding moves the view (with its subviews) from wherever it was,
// as EmbedControl does: it keeps its bounds relative to the window's content
// (in a compositing window, its frame relative to the new superview); the
// new superview must support embedding.
OSStatus HIViewAddSubview(HIViewRef inParent, HIViewRef inNewChild);
OSStatus HIViewRemoveFromSuperview(HIViewRef inView);
HIViewRef HIViewGetSuperview(HIViewRef inView);
HIViewRef HIViewGetFirstSubview(HIViewRef inView);
HIViewRef HIViewGetLastSubview(HIViewRef inView);
HIViewRef HIViewGetNextView(HIViewRef inView);
HIViewRef HIViewGetPreviousView(HIViewRef inView);
CFIndex HIViewCountSubviews(HIViewRef inView);

// Geometry.
OSStatus HIViewGetFrame(HIViewRef inView, HIRect* outRect);
OSStatus HIViewSetFrame(HIViewRef inView, const HIRect* inRect);
OSStatus HIViewMoveBy(HIViewRef inView, CGFloat inDX, CGFloat inDY);
OSStatus HIViewPlaceInSuperviewAt(HIViewRef inView, CGFloat inX, CGFloat inY);
OSStatus HIViewGetBounds(HIViewRef inView, HIRect* outRect);
// Converts between two views of the same window (or of the same
// windowless tree); a NULL view stands for the root view of the other
// view's window.
OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef inSourceView, HIViewRef inDestView);
OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef inSourceView, HIViewRef inDestView);
// The optimal size, at the view's current origin (see GetBestControlRect).
OSStatus HIViewGetOptimalBounds(HIViewRef inView, HIRect* outBounds, CGFloat* outBaseLineOffset);

// State.
OSStatus HIViewSetVisible(HIViewRef inView, Boolean inVisible);
Boolean HIViewIsVisible(HIViewRef inView);
Boolean HIViewIsLatentlyVisible(HIViewRef inView);
OSStatus HIViewSetEnabled(HIViewRef inView, Boolean inSetEnabled);
// outIsLatentEnabled (may be NULL): the view's own flag.
Boolean HIViewIsEnabled(HIViewRef inView, Boolean* outIsLatentEnabled);
OSStatus HIViewSetActivated(HIViewRef inView, Boolean inSetActivated);
Boolean HIViewIsActive(HIViewRef inView, Boolean* outIsLatentActive);
// Headless drawing: a request is recorded and counted; HIViewGetNeedsDisplay
// answers whether one is pending (HIViewRender clears it).
OSStatus HIViewSetNeedsDisplay(HIViewRef inView, Boolean inNeedsDisplay);
Boolean HIViewGetNeedsDisplay(HIViewRef inView);
OSStatus HIViewRender(HIViewRef inView);

// Values and text of any view (the control's value, its text or title).
SInt32 HIViewGetValue(HIViewRef inView);
OSStatus HIViewSetValue(HIViewRef inView, SInt32 inValue);
SInt32 HIViewGetMinimum(HIViewRef inView);
OSStatus HIViewSetMinimum(HIViewRef inView, SInt32 inMinimum);
SInt32 HIViewGetMaximum(HIViewRef inView);
OSStatus HIViewSetMaximum(HIViewRef inView, SInt32 inMaximum);
// Edit text, static text and search fields: their text; other kinds:
// their title. HIViewCopyText's result belongs to the caller.
OSStatus HIViewSetText(HIViewRef inView, CFStringRef inText);
CFStringRef HIViewCopyText(HIViewRef inView);

// Focus of the view's window, as SetKeyboardFocus.
OSStatus HIViewSetFocus(HIViewRef inView, HIViewPartCode inPart, OptionBits inOptions);
OSStatus HIViewGetFocusPart(HIViewRef inView, HIViewPartCode* outFocusPart);
Boolean HIViewSubtreeContainsFocus(HIViewRef inSubtreeStart);

// A click, as a person makes one: tracking by kind (the value changes as the
// kind does on a click), the action procedure, kEventControlHit with the
// part, then the command event when the control has a command ID. Hidden,
// disabled or inactive views answer errControlHiddenOrDisabled. inPartToClick
// 0 means the kind's main part. outPartClicked (may be NULL): the part that
// was hit.
OSStatus HIViewSimulateClick(HIViewRef inView, HIViewPartCode inPartToClick, UInt32 inModifiers,
                             ControlPartCode* outPartClicked);

// Views made without a window (image views, search fields) belong to the
// toolkit until they are added to a window's view, or disposed.

// Image views: show a CGImage, held with a reference (HIImageViewGetImage
// answers it borrowed).
OSStatus HIImageViewCreate(CGImageRef inImage, HIViewRef* outControl);
OSStatus HIImageViewSetImage(HIViewRef inView, CGImageRef inImage);
CGImageRef HIImageViewGetImage(HIViewRef inView);

// Search fields: edit text with a cancel button (part
// kControlSearchFieldCancelPart); clicking it sends
// kEventSearchFieldCancelClicked to the field, whose standard handler
// empties the text.
enum {
  kHISearchFieldNoAttributes = 0,
  kHISearchFieldAttributesCancel = 1 << 0,
  kHISearchFieldAttributesSearchIcon = 1 << 1
};
OSStatus HISearchFieldCreate(const HIRect* inBounds, OptionBits inAttributes, MenuRef inSearchMenu,
                             CFStringRef inDescriptiveText, HIViewRef* outRef);
OSStatus HISearchFieldSetDescriptiveText(HIViewRef inSearchField, CFStringRef inDescription);
OSStatus HISearchFieldCopyDescriptiveText(HIViewRef inSearchField, CFStringRef* outDescription);

#ifdef __cplusplus
}
#endif
