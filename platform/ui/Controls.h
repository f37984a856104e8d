// Controls: the views of a window, in a tree under the window's root
// control. Every control has a kind (ControlDefinitions.h), an ID, a command
// ID, bounds, a value with a minimum and a maximum, a title, visibility,
// activation and enabled state, a reference constant, an action procedure,
// data tags (by kind) and properties (by creator and tag).
//
// Ownership: a control belongs to its window and is disposed with it; the
// ControlRef stays valid until then or until DisposeControl. A disposed
// control is gone from every list, so calls with a stale ControlRef answer
// controlHandleInvalidErr (or 0 / NULL / false) instead of touching freed
// memory.
//
// Coordinates: Get/SetControlBounds, MoveControl and SizeControl use
// QuickDraw rectangles relative to the window's content; the HIView calls
// (HIView.h) use CGFloat frames relative to the superview.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Part codes.
enum {
  kControlNoPart = 0,
  kControlEntireControl = 0,
  kControlLabelPart = 1,
  kControlMenuPart = 2,
  kControlTrianglePart = 4,
  kControlEditTextPart = 5,
  kControlPicturePart = 6,
  kControlIconPart = 7,
  kControlClockPart = 8,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlRadioButtonPart = 12,
  kControlUpButtonPart = 20,
  kControlDownButtonPart = 21,
  kControlPageUpPart = 22,
  kControlPageDownPart = 23,
  kControlListBoxPart = 24,
  kControlListBoxDoubleClickPart = 25,
  kControlImageWellPart = 26,
  kControlRadioGroupPart = 27,
  kControlSearchFieldCancelPart = 30,
  kControlSearchFieldMenuPart = 31,
  kControlIndicatorPart = 129,
  kControlDisabledPart = 254,
  kControlInactivePart = 255
};

// Meta parts of regions and the focus parts.
enum {
  kControlStructureMetaPart = -1,
  kControlContentMetaPart = -2,
  kControlOpaqueMetaPart = -3
};
enum {
  kControlFocusNoPart = 0,
  kControlFocusNextPart = -1,
  kControlFocusPrevPart = -2
};

// Features a control supports (GetControlFeatures); user panes are given
// theirs at creation.
enum {
  kControlSupportsGhosting = 1 << 0,
  kControlSupportsEmbedding = 1 << 1,
  kControlSupportsFocus = 1 << 2,
  kControlWantsIdle = 1 << 3,
  kControlWantsActivate = 1 << 4,
  kControlHandlesTracking = 1 << 5,
  kControlSupportsDataAccess = 1 << 6,
  kControlHasSpecialBackground = 1 << 7,
  kControlGetsFocusOnClick = 1 << 8,
  kControlSupportsCalcBestRect = 1 << 9,
  kControlSupportsLiveFeedback = 1 << 10,
  kControlHasRadioBehavior = 1 << 11,
  kControlSupportsDragAndDrop = 1 << 12,
  kControlAutoToggles = 1 << 14,
  kControlSupportsGetRegion = 1 << 17,
  kControlSupportsFlattening = 1 << 19,
  kControlSupportsSetCursor = 1 << 20,
  kControlSupportsContextualMenus = 1 << 21,
  kControlSupportsClickActivation = 1 << 22,
  kControlIdlesWithTimer = 1 << 23,
  kControlInvertsUpDownValueMeaning = 1 << 24
};

// Control properties.
enum {
  kControlPropertyPersistent = 1
};

// Font style records (kControlFontStyleTag, SetControlFontStyle).
enum {
  kControlUseFontMask = 0x0001,
  kControlUseFaceMask = 0x0002,
  kControlUseSizeMask = 0x0004,
  kControlUseForeColorMask = 0x0008,
  kControlUseBackColorMask = 0x0010,
  kControlUseModeMask = 0x0020,
  kControlUseJustMask = 0x0040,
  kControlUseAllMask = 0x00FF,
  kControlAddFontSizeMask = 0x0100,
  kControlUseThemeFontIDMask = 0x0080,
  kControlAddToMetaFontMask = 0x0200
};
enum {
  kControlFontBigSystemFont = -1,
  kControlFontSmallSystemFont = -2,
  kControlFontSmallBoldSystemFont = -3,
  kControlFontViewSystemFont = -4,
  kControlFontMiniSystemFont = -5
};
// Text faces (the style field).
enum {
  normal = 0,
  bold = 1,
  italic = 2,
  underline = 4,
  outline = 8,
  shadow = 0x10,
  condense = 0x20,
  extend = 0x40
};
// Justification.
enum {
  teFlushDefault = 0,
  teCenter = 1,
  teFlushRight = -1,
  teFlushLeft = -2
};

// Control sizes (kControlSizeTag, carried by every kind).
typedef UInt16 ControlSize;
enum {
  kControlSizeNormal = 0,
  kControlSizeSmall = 1,
  kControlSizeLarge = 2,
  kControlSizeMini = 3,
  kControlSizeAuto = 0xFFFF
};
enum {
  kControlSizeTag = 'size'  // ControlSize
};

typedef struct ControlFontStyleRec {
  SInt16 flags;
  SInt16 font;
  SInt16 size;
  SInt16 style;
  SInt16 mode;
  SInt16 just;
  RGBColor foreColor;
  RGBColor backColor;
} ControlFontStyleRec;
typedef ControlFontStyleRec* ControlFontStylePtr;

// Action procedures: called while a control is tracked (little arrows at
// every step, sliders with live tracking at every value change) with the
// part being pressed.
typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;
ControlActionUPP NewControlActionUPP(ControlActionProcPtr userRoutine);
void DisposeControlActionUPP(ControlActionUPP userUPP);
void InvokeControlActionUPP(ControlRef theControl, ControlPartCode partCode, ControlActionUPP userUPP);

// Key filters of edit text controls (kControlEditTextKeyFilterTag): called
// for each typed key; kControlKeyFilterBlockKey drops it.
typedef SInt16 ControlKeyFilterResult;
enum {
  kControlKeyFilterBlockKey = 0,
  kControlKeyFilterPassKey = 1
};
typedef ControlKeyFilterResult (*ControlKeyFilterProcPtr)(ControlRef theControl, SInt16* keyCode, SInt16* charCode,
                                                         EventModifiers* modifiers);
typedef ControlKeyFilterProcPtr ControlKeyFilterUPP;
ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr userRoutine);
void DisposeControlKeyFilterUPP(ControlKeyFilterUPP userUPP);

// Disposing. Sends kEventControlDispose to the control and to every control
// inside it (innermost first), then removes them.
void DisposeControl(ControlRef theControl);
void KillControls(WindowRef theWindow);
Boolean IsValidControlHandle(ControlRef theControl);

// Identity. GetControlByID searches the whole window, in tree order, and
// answers errUnknownControl when nothing matches.
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl);
OSStatus GetControlID(ControlRef inControl, ControlID* outID);
OSStatus SetControlID(ControlRef inControl, const ControlID* inID);
OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID);
OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID);
OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind);
OSStatus GetControlFeatures(ControlRef inControl, UInt32* outFeatures);
WindowRef GetControlOwner(ControlRef inControl);

// The tree. Embedding moves a control (with everything inside it) into a
// container of the same or another window, keeping its bounds relative to
// the window's content (in a compositing window: its frame relative to the
// new superview); the container must support embedding. Sub-control
// indexes are 1-based.
OSStatus GetRootControl(WindowRef inWindow, ControlRef* outControl);
OSStatus CreateRootControl(WindowRef inWindow, ControlRef* outControl);
OSStatus EmbedControl(ControlRef inControl, ControlRef inContainer);
OSStatus GetSuperControl(ControlRef inControl, ControlRef* outParent);
OSStatus CountSubControls(ControlRef inControl, UInt16* outNumChildren);
OSStatus GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl);

// Geometry (window-relative QuickDraw rectangles).
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v);
void SizeControl(ControlRef theControl, SInt16 w, SInt16 h);
// The rectangle the control needs for its content, placed at its current
// top left, and the distance from its bottom to the text baseline (0 or
// negative). Texts are measured with the control's font: the system font
// (13 pt) or the small system font (11 pt), from a fixed font file.
OSStatus GetBestControlRect(ControlRef inControl, Rect* outRect, SInt16* outBaseLineOffset);

// Visibility: a control is visible when it and all its enclosing controls
// are. doDraw asks for a redraw (see HIViewSetNeedsDisplay).
OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw);
void ShowControl(ControlRef theControl);
void HideControl(ControlRef theControl);
Boolean IsControlVisible(ControlRef inControl);

// Activation and enabling: a control is active (enabled) when it and all
// its enclosing controls are.
OSStatus ActivateControl(ControlRef inControl);
OSStatus DeactivateControl(ControlRef inControl);
Boolean IsControlActive(ControlRef inControl);
OSStatus EnableControl(ControlRef inControl);
OSStatus DisableControl(ControlRef inControl);
Boolean IsControlEnabled(ControlRef inControl);
void HiliteControl(ControlRef theControl, ControlPartCode hiliteState);
ControlPartCode GetControlHilite(ControlRef theControl);

// Drawing is recorded, headless: each call counts one redraw request.
void Draw1Control(ControlRef theControl);
void DrawOneControl(ControlRef theControl);
void DrawControls(WindowRef theWindow);

// Reference constant and action procedure.
void SetControlReference(ControlRef theControl, SRefCon data);
SRefCon GetControlReference(ControlRef theControl);
void SetControlAction(ControlRef theControl, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlRef theControl);

// Values. Setting a value clamps it to the minimum and maximum; setting the
// minimum or maximum pulls the value inside the new range. A change sends
// kEventControlValueFieldChanged to the control. The 16-bit forms clip
// 32-bit values to SInt16.
void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
SInt32 GetControl32BitValue(ControlRef theControl);
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
SInt32 GetControl32BitMinimum(ControlRef theControl);
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);
SInt32 GetControl32BitMaximum(ControlRef theControl);
void SetControlValue(ControlRef theControl, SInt16 newValue);
SInt16 GetControlValue(ControlRef theControl);
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum);
SInt16 GetControlMinimum(ControlRef theControl);
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum);
SInt16 GetControlMaximum(ControlRef theControl);
void SetControlViewSize(ControlRef theControl, SInt32 newViewSize);
SInt32 GetControlViewSize(ControlRef theControl);

// Titles. Copy results belong to the caller.
OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString);
OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString);

// Data tags (ControlDefinitions.h lists them by kind). A tag the kind does
// not carry answers errDataNotSupported; a buffer of the wrong size answers
// errDataSizeMismatch. CFString data is handed out retained: the caller
// releases what GetControlData gives for a CFStringRef tag, as with the
// original.
OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize, const void* inData);
OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize, void* inBuffer,
                     Size* outActualSize);
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size* outMaxSize);
OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle);

// Properties: bytes kept by creator and tag (copied). A missing property
// answers controlPropertyNotFoundErr.
OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount propertySize,
                            const void* propertyData);
OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount bufferSize,
                            ByteCount* actualSize, void* propertyBuffer);
OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount* size);
OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag);
OSStatus GetControlPropertyAttributes(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                      OptionBits* attributes);
OSStatus ChangeControlPropertyAttributes(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                         OptionBits attributesToSet, OptionBits attributesToClear);

// Keyboard focus, per window. A change sends kEventControlSetFocusPart to
// the control losing the focus (part kControlFocusNoPart, while it is still
// the focus) and then to the control gaining it. Only controls that take the
// keyboard (edit text, search fields, user panes with kControlSupportsFocus,
// and kinds that say so) can be focused; hidden, disabled or inactive ones
// answer errControlHiddenOrDisabled, others errControlDoesntSupportFocus.
// Advance and Reverse walk the window's focusable controls in tree order,
// wrapping around.
OSStatus SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart);
OSStatus GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl);
OSStatus ClearKeyboardFocus(WindowRef inWindow);
OSStatus AdvanceKeyboardFocus(WindowRef inWindow);
OSStatus ReverseKeyboardFocus(WindowRef inWindow);

// The beep, the system area's (platform/system.h, system/Beep.cpp):
// headless, counted and written to standard error.
void SysBeep(short duration);

#ifdef __cplusplus
}
#endif

#include "platform/ui/ControlDefinitions.h"
