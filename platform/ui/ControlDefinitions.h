// The toolkit's control kinds: their kind codes, creation functions, data
// tags and values. Each kind's behaviour (what a click does to its value,
// which data tags it carries) lives in one class per kind in
// ui/ControlKinds.cpp.
//
// Values by kind:
// - check box and radio button: 0 off, 1 on, 2 mixed; a click toggles a
//   check box (mixed becomes on) and turns a radio button on.
// - radio group: the 1-based index of the chosen radio button embedded in
//   it, 0 for none; setting the group's value sets the buttons, clicking a
//   member sets the group (and turns the other members off).
// - popup button: the 1-based selected item of its menu; the maximum is the
//   menu's item count and follows the menu as items come and go.
// - tabs: the 1-based chosen tab; the maximum is the tab count.
// - little arrows: a click on the up or down part calls the action
//   procedure with the part, which does the stepping; without an action
//   procedure the arrows step their value by the increment ('incr',
//   default 1) within the range themselves.
// - slider: the value; with live tracking the action procedure runs at each
//   value change while tracking.
// - disclosure triangle: 0 closed, 1 open; a click toggles it.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Kind codes (ControlKind.kind); the signature of every toolkit kind is
// kControlKindSignatureApple.
enum {
  kControlKindSignatureApple = 'appl',
  kControlKindUserPane = 'upan',
  kControlKindPushButton = 'push',
  kControlKindBevelButton = 'bevl',
  kControlKindCheckBox = 'cbox',
  kControlKindRadioButton = 'rdio',
  kControlKindRadioGroup = 'rgrp',
  kControlKindPopupButton = 'popb',
  kControlKindStaticText = 'stxt',
  kControlKindEditText = 'etxt',
  kControlKindEditUnicodeText = 'eutx',
  kControlKindLittleArrows = 'larr',
  kControlKindSlider = 'sldr',
  kControlKindTabs = 'tabs',
  kControlKindGroupBox = 'grpb',
  kControlKindCheckGroupBox = 'cgrp',
  kControlKindSeparator = 'sepa',
  kControlKindImageWell = 'well',
  kControlKindPicture = 'pict',
  kControlKindIcon = 'icon',
  kControlKindProgressBar = 'prgb',
  kControlKindChasingArrows = 'carr',
  kControlKindDisclosureTriangle = 'dist',
  kControlKindHISearchField = 'srfd',
  kControlKindHIImageView = 'imag'
};

// Check boxes and radio buttons.
enum {
  kControlCheckBoxUncheckedValue = 0,
  kControlCheckBoxCheckedValue = 1,
  kControlCheckBoxMixedValue = 2,
  kControlRadioButtonUncheckedValue = 0,
  kControlRadioButtonCheckedValue = 1,
  kControlRadioButtonMixedValue = 2
};

// Content of bevel buttons, image wells, icons, tabs and pictures. A
// CGImageRef is held with a reference by the control (released when the
// content changes or the control goes); other handles and references are
// kept as given and must outlive the control's use of them.
typedef SInt16 ControlContentType;
enum {
  kControlContentTextOnly = 0,
  kControlNoContent = 0,
  kControlContentIconSuiteRes = 1,
  kControlContentCIconRes = 2,
  kControlContentPictRes = 3,
  kControlContentICONRes = 4,
  kControlContentIconSuiteHandle = 129,
  kControlContentCIconHandle = 130,
  kControlContentPictHandle = 131,
  kControlContentIconRef = 132,
  kControlContentICON = 133,
  kControlContentCGImageRef = 134
};

typedef struct ControlButtonContentInfo {
  ControlContentType contentType;
  union {
    SInt16 resID;
    Handle cIconHandle;
    Handle iconSuite;
    IconRef iconRef;
    PicHandle picture;
    Handle ICONHandle;
    CGImageRef imageRef;
  } u;
} ControlButtonContentInfo;
typedef ControlButtonContentInfo* ControlButtonContentInfoPtr;
typedef ControlButtonContentInfo ControlImageContentInfo;
typedef ControlButtonContentInfo* ControlImageContentInfoPtr;
typedef ControlButtonContentInfo HIViewContentInfo;

// Tags carried by every kind: kControlFontStyleTag, kControlSizeTag
// (Controls.h).
enum {
  kControlFontStyleTag = 'font',
  kControlKeyFilterTag = 'fltr'
};

// User panes.
enum {
  kControlUserPaneDrawProcTag = 'draw',
  kControlUserPaneHitTestProcTag = 'hitt'
};
OSStatus CreateUserPaneControl(WindowRef window, const Rect* boundsRect, UInt32 features, ControlRef* outControl);

// Push buttons.
enum {
  kControlPushButtonDefaultTag = 'dflt',  // Boolean
  kControlPushButtonCancelTag = 'cncl'    // Boolean
};
OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, ControlRef* outControl);

// Bevel buttons. menuID: a menu inserted with InsertMenu, or 0 for none;
// SetControlData 'mhnd' gives the button a menu later.
typedef UInt16 ControlBevelThickness;
enum {
  kControlBevelButtonSmallBevel = 0,
  kControlBevelButtonNormalBevel = 1,
  kControlBevelButtonLargeBevel = 2
};
typedef UInt16 ControlBevelButtonBehavior;
enum {
  kControlBehaviorPushbutton = 0,
  kControlBehaviorToggles = 0x0100,
  kControlBehaviorSticky = 0x0200,
  kControlBehaviorSingleValueMenu = 0,
  kControlBehaviorMultiValueMenu = 0x4000,
  kControlBehaviorOffsetContents = 0x8000
};
typedef UInt16 ControlBevelButtonMenuBehavior;
typedef UInt16 ControlBevelButtonMenuPlacement;
enum {
  kControlBevelButtonMenuOnBottom = 0,
  kControlBevelButtonMenuOnRight = 1 << 2
};
enum {
  kControlBevelButtonContentTag = 'cont',      // ControlButtonContentInfo
  kControlBevelButtonTransformTag = 'tran',    // IconTransformType (SInt16)
  kControlBevelButtonTextAlignTag = 'tali',    // SInt16
  kControlBevelButtonTextOffsetTag = 'toff',   // SInt16
  kControlBevelButtonGraphicAlignTag = 'gali', // SInt16
  kControlBevelButtonGraphicOffsetTag = 'goff',// Point
  kControlBevelButtonTextPlaceTag = 'tplc',    // SInt16
  kControlBevelButtonMenuValueTag = 'mval',    // SInt16: the chosen menu item
  kControlBevelButtonMenuHandleTag = 'mhnd',   // MenuRef
  kControlBevelButtonMenuRefTag = 'mhnd',      // MenuRef
  kControlBevelButtonOwnedMenuRefTag = 'omrf', // MenuRef, adopted by the button
  kControlBevelButtonCenterPopupGlyphTag = 'pglc', // Boolean
  kControlBevelButtonScaleIconTag = 'scal'     // Boolean
};
OSStatus CreateBevelButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                  ControlBevelThickness thickness, ControlBevelButtonBehavior behavior,
                                  ControlButtonContentInfoPtr info, SInt16 menuID,
                                  ControlBevelButtonMenuBehavior menuBehavior,
                                  ControlBevelButtonMenuPlacement menuPlacement, ControlRef* outControl);
OSErr SetBevelButtonContentInfo(ControlRef inButton, ControlButtonContentInfoPtr inContent);
OSErr GetBevelButtonContentInfo(ControlRef inButton, ControlButtonContentInfoPtr outContent);
OSErr SetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex inValue);
OSErr GetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex* outValue);
OSErr GetBevelButtonMenuRef(ControlRef inButton, MenuRef* outMenu);
#define GetBevelButtonMenuHandle GetBevelButtonMenuRef

// Check boxes, radio buttons, radio groups. autoToggle: a click changes the
// value (off: only the hit is reported).
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl);
OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl);
OSStatus CreateRadioGroupControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl);

// Popup buttons. menuID: a menu inserted with InsertMenu; otherwise the
// popup starts with an empty menu of its own. Setting 'mhan' shares the
// given menu (retained); 'omrf' hands the popup the caller's reference.
enum {
  kControlPopupButtonMenuHandleTag = 'mhan',   // MenuRef
  kControlPopupButtonMenuRefTag = 'mhan',      // MenuRef
  kControlPopupButtonOwnedMenuRefTag = 'omrf', // MenuRef
  kControlPopupButtonMenuIDTag = 'mnid',       // SInt16
  kControlPopupButtonExtraHeightTag = 'exht',  // SInt16
  kControlPopupButtonCheckCurrentTag = 'chck'  // Boolean
};
enum {
  kControlPopupFixedWidthVariant = 1 << 0,
  kControlPopupVariableWidthVariant = 1 << 1,
  kControlPopupUseAddResMenuVariant = 1 << 2,
  kControlPopupUseWFontVariant = 1 << 3
};
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  Style titleStyle, ControlRef* outControl);

// Static text.
typedef SInt16 TruncCode;
enum {
  truncEnd = 0,
  truncMiddle = 0x4000,
  smTruncEnd = 0,
  smTruncMiddle = 0x4000
};
enum {
  kControlStaticTextStyleTag = 'font',        // ControlFontStyleRec
  kControlStaticTextTextTag = 'text',         // bytes (MacRoman)
  kControlStaticTextTextHeightTag = 'thei',   // SInt16, get only
  kControlStaticTextTruncTag = 'trun',        // TruncCode, -1 for none
  kControlStaticTextCFStringTag = 'cfst',     // CFStringRef
  kControlStaticTextIsMultilineTag = 'stim'   // Boolean
};
OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);

// Edit text. The selection is in UTF-16 units; setting it clamps both ends
// to the text and orders them. Setting the text puts the insertion point at
// its end. A password field keeps the clear text; 'cfst' and 'pwcf' both
// give it.
typedef struct ControlEditTextSelectionRec {
  SInt16 selStart;
  SInt16 selEnd;
} ControlEditTextSelectionRec;
typedef ControlEditTextSelectionRec* ControlEditTextSelectionPtr;
enum {
  kControlEditTextStyleTag = 'font',             // ControlFontStyleRec
  kControlEditTextTextTag = 'text',              // bytes (MacRoman)
  kControlEditTextKeyFilterTag = 'fltr',         // ControlKeyFilterUPP
  kControlEditTextSelectionTag = 'sele',         // ControlEditTextSelectionRec
  kControlEditTextPasswordTag = 'pass',          // bytes (MacRoman), the clear text
  kControlEditTextLockedTag = 'lock',            // Boolean: typing is refused
  kControlEditTextCFStringTag = 'cfst',          // CFStringRef
  kControlEditTextPasswordCFStringTag = 'pwcf',  // CFStringRef, the clear text
  kControlEditTextSingleLineTag = 'sglc',        // Boolean
  kControlEditTextInsertCFStringRefTag = 'incf'  // CFStringRef inserted at the selection (set only)
};
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl);

// Little arrows.
enum {
  kControlLittleArrowsIncrementValueTag = 'incr'  // SInt32
};
OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                   SInt32 maximum, SInt32 increment, ControlRef* outControl);

// Sliders.
typedef UInt16 ControlSliderOrientation;
enum {
  kControlSliderPointsDownOrRight = 0,
  kControlSliderPointsUpOrLeft = 1,
  kControlSliderDoesNotPoint = 2
};
OSStatus CreateSliderControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation orientation, UInt16 numTickMarks, Boolean liveTracking,
                             ControlActionUPP liveTrackingProc, ControlRef* outControl);

// Tabs. Tab-indexed tags take the tab's number as the part.
typedef UInt16 ControlTabSize;
enum {
  kControlTabSizeLarge = 0,
  kControlTabSizeSmall = 1,
  kControlTabSizeMini = 3
};
typedef UInt16 ControlTabDirection;
enum {
  kControlTabDirectionNorth = 0,
  kControlTabDirectionSouth = 1,
  kControlTabDirectionEast = 2,
  kControlTabDirectionWest = 3
};
typedef struct ControlTabEntry {
  ControlButtonContentInfo* icon;
  CFStringRef name;
  Boolean enabled;
} ControlTabEntry;
enum {
  kControlTabInfoVersionZero = 0,
  kControlTabInfoVersionOne = 1
};
typedef struct ControlTabInfoRec {
  SInt16 version;
  SInt16 iconSuiteID;
  Str255 name;  // Pascal string, MacRoman
} ControlTabInfoRec;
typedef struct ControlTabInfoRecV1 {
  SInt16 version;
  SInt16 iconSuiteID;
  CFStringRef name;  // retained by the tab on set; retained for the caller on get
} ControlTabInfoRecV1;
enum {
  kControlTabContentRectTag = 'rect',   // Rect, get only
  kControlTabEnabledFlagTag = 'enab',   // Boolean, part = tab number
  kControlTabFontStyleTag = 'font',     // ControlFontStyleRec
  kControlTabInfoTag = 'tabi',          // ControlTabInfoRec or ControlTabInfoRecV1, part = tab number
  kControlTabImageContentTag = 'cont'   // ControlButtonContentInfo, part = tab number
};
OSStatus CreateTabsControl(WindowRef window, const Rect* boundsRect, ControlTabSize size,
                           ControlTabDirection direction, UInt16 numTabs, const ControlTabEntry* tabArray,
                           ControlRef* outControl);

// Group boxes, separators.
enum {
  kControlGroupBoxTitleRectTag = 'trec',  // Rect, get only
  kControlGroupBoxFrameRectTag = 'frec'   // Rect, get only
};
OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean primary,
                               ControlRef* outControl);
OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                    SInt32 initialValue, Boolean primary, Boolean autoToggle,
                                    ControlRef* outControl);
OSStatus CreateSeparatorControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl);

// Image wells, pictures and icons.
enum {
  kControlImageWellContentTag = 'cont',        // ControlButtonContentInfo
  kControlImageWellTransformTag = 'tran',      // SInt16
  kControlImageWellIsDragDestinationTag = 'drag', // Boolean
  kControlPictureHandleTag = 'pich',           // PicHandle
  kControlIconContentTag = 'cont',             // ControlButtonContentInfo
  kControlIconTransformTag = 'trfm',           // SInt16
  kControlIconAlignmentTag = 'algn'            // SInt16
};
OSStatus CreateImageWellControl(WindowRef window, const Rect* boundsRect, const ControlButtonContentInfo* info,
                                ControlRef* outControl);
OSErr SetImageWellContentInfo(ControlRef inButton, ControlButtonContentInfoPtr inContent);
OSErr GetImageWellContentInfo(ControlRef inButton, ControlButtonContentInfoPtr outContent);
OSStatus CreatePictureControl(WindowRef window, const Rect* boundsRect, const ControlButtonContentInfo* content,
                              Boolean dontTrack, ControlRef* outControl);
OSStatus CreateIconControl(WindowRef inWindow, const Rect* inBoundsRect, const ControlButtonContentInfo* inIconContent,
                           Boolean inDontTrack, ControlRef* outControl);

// Progress bars and chasing arrows.
enum {
  kControlProgressBarIndeterminateTag = 'inde',  // Boolean
  kControlProgressBarAnimatingTag = 'anim',      // Boolean
  kControlChasingArrowsAnimatingTag = 'anim'     // Boolean
};
OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl);
OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl);

// Disclosure triangles.
typedef UInt16 ControlDisclosureTriangleOrientation;
enum {
  kControlDisclosureTrianglePointDefault = 0,
  kControlDisclosureTrianglePointRight = 1,
  kControlDisclosureTrianglePointLeft = 2
};
enum {
  kControlTriangleLastValueTag = 'last'  // SInt16
};
OSStatus CreateDisclosureTriangleControl(WindowRef inWindow, const Rect* inBoundsRect,
                                         ControlDisclosureTriangleOrientation inOrientation, CFStringRef inTitle,
                                         SInt32 inInitialValue, Boolean inDrawTitle, Boolean inAutoToggles,
                                         ControlRef* outControl);

// Clocks: a time or a date in fields a person types into (hour, minute,
// second; month, day, year). The shown text is 24-hour "14:05", "14:05:09",
// or "12/27/2026", "12/2026". A display-only clock takes no focus; a live
// clock shows the present time and takes no typing.
enum {
  kControlKindClock = 'clck'
};
typedef UInt16 ControlClockType;
enum {
  kControlClockTypeHourMinute = 0,
  kControlClockTypeHourMinuteSecond = 1,
  kControlClockTypeMonthDayYear = 2,
  kControlClockTypeMonthYear = 3
};
typedef UInt32 ControlClockFlags;
enum {
  kControlClockFlagStandard = 0,
  kControlClockNoFlags = 0,
  kControlClockFlagDisplayOnly = 1,
  kControlClockIsDisplayOnly = 1,
  kControlClockFlagLive = 2,
  kControlClockIsLive = 2
};
// The parts, one per field: the hour or the day, the minute or the month,
// the second or the year.
enum {
  kControlClockHourDayPart = 9,
  kControlClockMinuteMonthPart = 10,
  kControlClockSecondYearPart = 11,
  kControlClockAMPMPart = 12
};
enum {
  kControlClockLongDateTag = 'date',  // LongDateRec (platform/system/DateTimeUtils.h)
  kControlClockAnimatingTag = 'anim'  // Boolean
};
OSStatus CreateClockControl(WindowRef inWindow, const Rect* inBoundsRect, ControlClockType inClockType,
                            ControlClockFlags inClockFlags, ControlRef* outControl);

#ifdef __cplusplus
}
#endif
