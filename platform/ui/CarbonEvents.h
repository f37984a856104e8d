// Events and event handlers.
//
// An event has a class, a kind, a time and typed parameters (each parameter
// is a name, a type and a copy of its bytes; CF objects given as
// parameters of a CF type are retained by the event). Events are sent to
// event targets: the application, windows, controls and menus.
//
// Dispatch: the handlers installed on a target run newest first; a handler
// that answers eventNotHandledErr (-9874) passes the event on to the next
// handler, then to the toolkit's standard handler of that target, then to
// the next target: a control's enclosing controls, its window, the
// application; a menu's parent menu, the control that shows the menu (or
// the user focus), then the application. Any other answer stops the event
// and is the result of SendEventToEventTarget. CallNextEventHandler runs the
// rest of that chain from inside a handler and answers its result; the
// chain is then not run a second time.
//
// Posted events wait in the main event queue, which the main run loop
// serves (the queue is a run-loop source in the common modes); each is sent
// to its kEventParamPostTarget, or to the user focus when it has none.
#pragma once
// Four-character codes are multi-character constants, which GCC reports by
// default; they are this interface's vocabulary.
#pragma GCC system_header

#include "platform/ui/HIToolboxTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;

typedef OSType EventParamName;
typedef OSType EventParamType;
typedef UInt32 EventAttributes;
typedef SInt16 EventPriority;
// Seconds since the process started.
typedef double EventTime;
typedef EventTime EventTimeout;
typedef EventTime EventTimerInterval;

#define kEventDurationSecond ((EventTime)1.0)
#define kEventDurationMillisecond ((EventTime)(kEventDurationSecond / 1000))
#define kEventDurationNoWait ((EventTime)0.0)
#define kEventDurationForever ((EventTime)(-1.0))

typedef struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
} EventTypeSpec;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;

enum {
  kEventAttributeNone = 0,
  kEventAttributeUserEvent = 1 << 0,
  kEventAttributeMonitored = 1 << 3
};

enum {
  kEventPriorityLow = 0,
  kEventPriorityStandard = 1,
  kEventPriorityHigh = 2
};

// Options of SendEventToEventTargetWithOptions.
enum {
  kEventTargetDontPropagate = 1 << 0,
  kEventTargetSendToAllHandlers = 1 << 1
};

// Event classes.
enum {
  kEventClassMouse = 'mous',
  kEventClassKeyboard = 'keyb',
  kEventClassTextInput = 'text',
  kEventClassApplication = 'appl',
  kEventClassAppleEvent = 'eppc',
  kEventClassMenu = 'menu',
  kEventClassWindow = 'wind',
  kEventClassControl = 'cntl',
  kEventClassCommand = 'cmds',
  kEventClassTablet = 'tblt',
  kEventClassVolume = 'vol ',
  kEventClassAppearance = 'appm',
  kEventClassService = 'serv',
  kEventClassToolbar = 'tbar',
  kEventClassToolbarItem = 'tbit',
  kEventClassAccessibility = 'acce',
  kEventClassHIObject = 'hiob',
  kEventClassScrollable = 'scrl',
  kEventClassTextField = 'txfd',
  kEventClassSearchField = 'srfd'
};

// Keyboard.
enum {
  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventRawKeyModifiersChanged = 4
};

// Text input.
enum {
  kEventTextInputUpdateActiveInputArea = 1,
  kEventTextInputUnicodeForKeyEvent = 2,
  kEventTextInputOffsetToPos = 3,
  kEventTextInputPosToOffset = 4,
  kEventTextInputShowHideBottomWindow = 5,
  kEventTextInputGetSelectedText = 6,
  kEventTextInputUnicodeText = 7
};

// Application.
enum {
  kEventAppActivated = 1,
  kEventAppDeactivated = 2,
  kEventAppQuit = 3,
  kEventAppLaunchNotification = 4,
  kEventAppFocusMenuBar = 8,
  kEventAppFocusNextDocumentWindow = 9,
  kEventAppFocusNextFloatingWindow = 10
};

// Menus.
enum {
  kEventMenuBeginTracking = 1,
  kEventMenuEndTracking = 2,
  kEventMenuChangeTrackingMode = 3,
  kEventMenuOpening = 4,
  kEventMenuClosed = 5,
  kEventMenuTargetItem = 6,
  kEventMenuMatchKey = 7,
  kEventMenuEnableItems = 8,
  kEventMenuPopulate = 9,
  kEventMenuDispose = 1001
};

// Windows.
enum {
  kEventWindowUpdate = 1,
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowShowing = 22,
  kEventWindowHiding = 23,
  kEventWindowShown = 24,
  kEventWindowHidden = 25,
  kEventWindowBoundsChanging = 26,
  kEventWindowBoundsChanged = 27,
  kEventWindowClose = 72,
  kEventWindowClosed = 73,
  kEventWindowFocusAcquired = 200,
  kEventWindowFocusRelinquish = 201
};

// Attributes of kEventWindowBoundsChanged (kEventParamAttributes).
enum {
  kWindowBoundsChangeUserDrag = 1 << 0,
  kWindowBoundsChangeUserResize = 1 << 1,
  kWindowBoundsChangeSizeChanged = 1 << 2,
  kWindowBoundsChangeOriginChanged = 1 << 3,
  kWindowBoundsChangeZoom = 1 << 4
};

// Controls.
enum {
  kEventControlHit = 1,
  kEventControlSimulateHit = 2,
  kEventControlHitTest = 3,
  kEventControlDraw = 4,
  kEventControlApplyBackground = 5,
  kEventControlApplyTextColor = 6,
  kEventControlSetFocusPart = 7,
  kEventControlGetFocusPart = 8,
  kEventControlActivate = 9,
  kEventControlDeactivate = 10,
  kEventControlSetCursor = 11,
  kEventControlContextualMenuClick = 12,
  kEventControlClick = 13,
  kEventControlGetNextFocusCandidate = 14,
  kEventControlGetAutoToggleValue = 15,
  kEventControlInterceptSubviewClick = 16,
  kEventControlDragEnter = 18,
  kEventControlDragWithin = 19,
  kEventControlDragLeave = 20,
  kEventControlDragReceive = 21,
  kEventControlTrack = 51,
  kEventControlGetPartRegion = 101,
  kEventControlGetPartBounds = 102,
  kEventControlSetData = 103,
  kEventControlGetData = 104,
  kEventControlGetSizeConstraints = 105,
  kEventControlValueFieldChanged = 151,
  kEventControlAddedSubControl = 152,
  kEventControlRemovingSubControl = 153,
  kEventControlBoundsChanged = 154,
  kEventControlVisibilityChanged = 157,
  kEventControlTitleChanged = 158,
  kEventControlOwningWindowChanged = 159,
  kEventControlHiliteChanged = 160,
  kEventControlEnabledStateChanged = 161,
  kEventControlInitialize = 1000,
  kEventControlDispose = 1001,
  kEventControlGetOptimalBounds = 1003
};

// Commands.
enum {
  kEventCommandProcess = 1,
  kEventCommandUpdateStatus = 2
};

// Search fields.
enum {
  kEventSearchFieldCancelClicked = 1,
  kEventSearchFieldSearchClicked = 2
};

// Parameter names.
enum {
  kEventParamDirectObject = '----',
  kEventParamPostTarget = 'ptrg',
  kEventParamEventRef = 'evnt',
  kEventParamWindowRef = 'wind',
  kEventParamControlRef = 'ctrl',
  kEventParamMenuRef = 'menu',
  kEventParamMenuItemIndex = 'item',
  kEventParamMenuCommand = 'mcmd',
  kEventParamEnableMenuForKeyEvent = 'fork',
  kEventParamMenuContext = 'mctx',
  kEventParamAttributes = 'attr',
  kEventParamKeyCode = 'kcod',
  kEventParamKeyMacCharCodes = 'kchr',
  kEventParamKeyModifiers = 'kmod',
  kEventParamKeyUnicodes = 'kuni',
  kEventParamKeyboardType = 'kbdt',
  kEventParamTextInputSendText = 'tstx',
  kEventParamTextInputSendKeyboardEvent = 'tske',
  kEventParamTextInputSendRefCon = 'tsrc',
  kEventParamMouseLocation = 'mloc',
  kEventParamControlPart = 'cprt',
  kEventParamControlPreviousPart = 'copc',
  kEventParamControlCurrentPart = 'cocp',
  kEventParamControlFocusEverything = 'fevr',
  kEventParamControlSubControl = 'csub',
  kEventParamControlOriginalBounds = 'ocrb',
  kEventParamControlPreviousBounds = 'pcrb',
  kEventParamControlCurrentBounds = 'ccrb',
  kEventParamControlDataTag = 'cdtg',
  kEventParamControlDataBuffer = 'cdbf',
  kEventParamControlDataBufferSize = 'cdbs',
  kEventParamControlOptimalBounds = 'cobn',
  kEventParamControlOptimalBaselineOffset = 'cobo',
  kEventParamCGContextRef = 'cntx',
  kEventParamOriginalBounds = 'obnd',
  kEventParamPreviousBounds = 'prbn',
  kEventParamCurrentBounds = 'crct'
};

// Parameter types.
enum {
  typeWildCard = '****',
  typeBoolean = 'bool',
  typeChar = 'TEXT',
  typeSInt16 = 'shor',
  typeUInt16 = 'ushr',
  typeSInt32 = 'long',
  typeUInt32 = 'magn',
  typeSInt64 = 'comp',
  typeUInt64 = 'ucom',
  typeIEEE32BitFloatingPoint = 'sing',
  typeIEEE64BitFloatingPoint = 'doub',
  typeCGFloat = 'cgfl',
  typeFixed = 'fixd',
  typeType = 'type',
  typeEnumeration = 'enum',
  typeVoidPtr = 'void',
  typeUnicodeText = 'utxt',
  typeCFTypeRef = 'cfty',
  typeCFStringRef = 'cfst',
  typeCFMutableStringRef = 'cfms',
  typeCFArrayRef = 'cfar',
  typeCFMutableArrayRef = 'cfma',
  typeCFDictionaryRef = 'cfdc',
  typeCFMutableDictionaryRef = 'cfmd',
  typeCFNumberRef = 'cfnb',
  typeCFBooleanRef = 'cftf',
  typeCFIndex = 'cfix',
  typeEventRef = 'evrf',
  typeEventTargetRef = 'etrg',
  typeWindowRef = 'wind',
  typeControlRef = 'ctrl',
  typeMenuRef = 'menu',
  typeMenuItemIndex = 'midx',
  typeMenuCommand = 'mcmd',
  typeHICommand = 'hcmd',
  typeControlPartCode = 'cprt',
  typeQDPoint = 'QDpt',
  typeQDRectangle = 'qdrt',
  typeHIPoint = 'hipt',
  typeHISize = 'hisz',
  typeHIRect = 'hirc',
  typeCGContextRef = 'cntx',
  typeRGBColor = 'cRGB',
  typePtr = 'ptr ',
  // A Size (the data-size parameters of the control data events).
  typeLongInteger = 'long'
};

// Commands. The attributes of an HICommand say where it came from; a
// command from a menu carries the menu and item, one from a control the
// control.
enum {
  kHICommandFromMenu = 1 << 0,
  kHICommandFromControl = 1 << 1,
  kHICommandFromWindow = 1 << 2
};

enum {
  kHICommandOK = 'ok  ',
  kHICommandCancel = 'not!',
  kHICommandQuit = 'quit',
  kHICommandUndo = 'undo',
  kHICommandRedo = 'redo',
  kHICommandCut = 'cut ',
  kHICommandCopy = 'copy',
  kHICommandPaste = 'past',
  kHICommandClear = 'clea',
  kHICommandSelectAll = 'sall',
  kHICommandHide = 'hide',
  kHICommandAbout = 'abou',
  kHICommandNew = 'new ',
  kHICommandOpen = 'open',
  kHICommandClose = 'clos',
  kHICommandSave = 'save',
  kHICommandPrint = 'prnt',
  kHICommandPageSetup = 'page',
  kHICommandAppHelp = 'ahlp',
  kHICommandOther = 'othr'
};

typedef struct HICommand {
  UInt32 attributes;
  UInt32 commandID;
  struct {
    MenuRef menuRef;
    MenuItemIndex menuItemIndex;
  } menu;
} HICommand;

typedef struct HICommandExtended {
  UInt32 attributes;
  UInt32 commandID;
  union {
    ControlRef control;
    WindowRef window;
    struct {
      MenuRef menuRef;
      MenuItemIndex menuItemIndex;
    } menu;
  } source;
} HICommandExtended;

// Character codes of the keys the toolkit itself acts on.
enum {
  kEnterCharCode = 3,
  kBackspaceCharCode = 8,
  kTabCharCode = 9,
  kReturnCharCode = 13,
  kEscapeCharCode = 27,
  kLeftArrowCharCode = 28,
  kRightArrowCharCode = 29,
  kUpArrowCharCode = 30,
  kDownArrowCharCode = 31,
  kSpaceCharCode = 32,
  kDeleteCharCode = 127
};

// Virtual key codes of the same keys.
enum {
  kVK_Return = 0x24,
  kVK_Tab = 0x30,
  kVK_Space = 0x31,
  kVK_Delete = 0x33,
  kVK_Escape = 0x35,
  kVK_ANSI_KeypadEnter = 0x4C,
  kVK_ForwardDelete = 0x75,
  kVK_LeftArrow = 0x7B,
  kVK_RightArrow = 0x7C,
  kVK_DownArrow = 0x7D,
  kVK_UpArrow = 0x7E
};

// Modifier bits.
enum {
  cmdKey = 1 << 8,
  shiftKey = 1 << 9,
  alphaLock = 1 << 10,
  optionKey = 1 << 11,
  controlKey = 1 << 12
};

// Handler procedures need no wrapping: a UPP is the procedure itself.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine);
void DisposeEventHandlerUPP(EventHandlerUPP userUPP);
OSStatus InvokeEventHandlerUPP(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData,
                               EventHandlerUPP userUPP);

// Events. CreateEvent and CopyEvent results belong to the caller
// (ReleaseEvent). A when of 0 stamps the current event time.
OSStatus CreateEvent(CFAllocatorRef inAllocator, UInt32 inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef* outEvent);
EventRef CopyEvent(EventRef inOther);
EventRef RetainEvent(EventRef inEvent);
void ReleaseEvent(EventRef inEvent);
ItemCount GetEventRetainCount(EventRef inEvent);
UInt32 GetEventClass(EventRef inEvent);
UInt32 GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);
OSStatus SetEventTime(EventRef inEvent, EventTime inTime);
EventAttributes GetEventAttributes(EventRef inEvent);
EventTime GetCurrentEventTime(void);

// Parameters. The bytes are copied. GetEventParameter answers the stored
// size in *outActualSize and copies at most inBufferSize bytes (outData may
// be NULL for a size query); a parameter stored under another type answers
// eventParameterNotFoundErr, except for typeWildCard and the numeric
// coercions between typeSInt16, typeUInt16, typeSInt32, typeUInt32,
// typeSInt64 and typeBoolean (exact values only) and from typeCFStringRef to
// typeUnicodeText.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
                           const void* inDataPtr);
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize,
                           void* outData);
OSStatus RemoveEventParameter(EventRef inEvent, EventParamName inName);

// Targets.
EventTargetRef GetApplicationEventTarget(void);
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
EventTargetRef GetControlEventTarget(ControlRef inControl);
EventTargetRef GetMenuEventTarget(MenuRef inMenu);
// The keyboard focus of the active window (its focused control, else the
// window), else the application.
EventTargetRef GetUserFocusEventTarget(void);
EventTargetRef GetUserFocusWindowTarget(void);

// Handlers. The record belongs to its target: it is removed with
// RemoveEventHandler or when the target goes away. Removing a handler while
// events are being dispatched is safe; a removed handler is never called
// again.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec* inList);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                     const EventTypeSpec* inList);
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);

#define GetEventTypeCount(t) ((ItemCount)(sizeof(t) / sizeof(EventTypeSpec)))
#define InstallApplicationEventHandler(h, n, l, u, r) \
  InstallEventHandler(GetApplicationEventTarget(), (h), (n), (l), (u), (r))
#define InstallWindowEventHandler(t, h, n, l, u, r) \
  InstallEventHandler(GetWindowEventTarget(t), (h), (n), (l), (u), (r))
#define InstallControlEventHandler(t, h, n, l, u, r) \
  InstallEventHandler(GetControlEventTarget(t), (h), (n), (l), (u), (r))
#define InstallMenuEventHandler(t, h, n, l, u, r) \
  InstallEventHandler(GetMenuEventTarget(t), (h), (n), (l), (u), (r))
#define InstallHIObjectEventHandler(t, h, n, l, u, r) \
  InstallEventHandler(HIObjectGetEventTarget(t), (h), (n), (l), (u), (r))

// Sending: runs the handler chain now and answers its result.
OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);
OSStatus SendEventToEventTargetWithOptions(EventRef inEvent, EventTargetRef inTarget, OptionBits inOptions);

// Queues. There is one queue, the main queue; it may be posted to from any
// thread and is served on the main thread by its run loop. A posted event
// is retained by the queue until it has been sent.
EventQueueRef GetMainEventQueue(void);
EventQueueRef GetCurrentEventQueue(void);
OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority);
OSStatus RemoveEventFromQueue(EventQueueRef inQueue, EventRef inEvent);
Boolean IsEventInQueue(EventQueueRef inQueue, EventRef inEvent);
ItemCount GetNumEventsInQueue(EventQueueRef inQueue);
OSStatus FlushEventQueue(EventQueueRef inQueue);

#ifdef __cplusplus
}
#endif
