// File dialogs (Navigation Services): choose-file, get-file and put-file
// dialogs, run app-modally, with their event callback, user action and
// reply record; and the descriptor calls (Apple Event data model) the
// reply's selection is read with.
//
// There is no screen: a responder answers each dialog that runs (the robot
// replaces it to play the user). Without a responder the dialog writes its
// title and message to standard error and is cancelled. An answer is held
// to what a person could choose in the dialog: existing files (only files
// the type filter shows, only one unless the dialog allows several), and
// for a put-file dialog an existing folder and a plain file name (no "/",
// not "." or ".."). Any other answer is refused with a line on standard
// error and the dialog is cancelled.
//
// Process-wide state (Navigation.cpp): the responder, the live dialogs and
// the live descriptor storages (a stale reference is refused, never
// followed).
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/system/Files.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HIToolboxTypes.h"
#include "platform/ui/MacWindows.h"

#ifdef __cplusplus
#include <string>
#include <vector>
extern "C" {
#endif

// ---- Descriptors ------------------------------------------------------------

typedef ResType DescType;
typedef FourCharCode AEKeyword;
typedef struct OpaqueAEDataStorageType* AEDataStorage;
typedef struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
} AEDesc;
typedef AEDesc AEDescList;
typedef AEDesc AERecord;

enum {
  typeNull = 'null',
  typeAEList = 'list',
  typeFSRef = 'fsrf',
  typeFileURL = 'furl',
  keyDirectObject = '----'
};
enum {
  errAECoercionFail = -1700,
  errAEDescNotFound = -1701,
  errAEWrongDataType = -1703,
  errAENotAEDesc = -1704,
  errAEBadListItem = -1705,
  errAEIllegalIndex = -1719
};

// typeNull with no data.
void AEInitializeDesc(AEDesc* desc);
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// isRecord (keyed records) is not supported: paramErr.
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
OSErr AECountItems(const AEDescList* list, long* count);
// index is 1-based; 0 or count + 1 appends.
OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc);
// The item's data as desiredType (its own type or typeWildCard; no other
// coercion is offered); at most maximumSize bytes are copied, *actualSize
// is the item's whole size. The keyword of a list item is keyDirectObject.
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result);
// To its own type: a copy; a list of exactly one item: that item, as the
// type; otherwise errAECoercionFail.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maximumSize bytes; a list has no flat data
// (errAEWrongDataType).
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// Frees the data and leaves typeNull; a typeNull descriptor is fine.
OSErr AEDisposeDesc(AEDesc* desc);

// ---- Dialogs ----------------------------------------------------------------

typedef struct __NavDialog* NavDialogRef;
typedef UInt32 NavDialogOptionFlags;
enum {
  kNavNoTypePopup = 0x00000001,
  kNavDontAutoTranslate = 0x00000002,
  kNavDontAddTranslateItems = 0x00000004,
  kNavAllFilesInPopup = 0x00000010,
  kNavAllowStationery = 0x00000020,
  kNavAllowPreviews = 0x00000040,
  kNavAllowMultipleFiles = 0x00000080,
  kNavAllowInvisibleFiles = 0x00000100,
  kNavDontResolveAliases = 0x00000200,
  kNavSelectDefaultLocation = 0x00000400,
  kNavSelectAllReadableItem = 0x00000800,
  kNavSupportPackages = 0x00001000,
  kNavAllowOpenPackages = 0x00002000,
  kNavDontAddRecents = 0x00004000,
  kNavDontUseCustomFrame = 0x00008000,
  kNavDontConfirmReplacement = 0x00010000,
  kNavPreserveSaveFileExtension = 0x00020000,
  kNavDefaultNavDlogOptions = kNavDontAddTranslateItems | kNavAllowStationery | kNavAllowPreviews |
                              kNavAllowMultipleFiles
};
enum { kNavDialogCreationOptionsVersion = 0 };

// The texts are the caller's (NULL: the dialog's own).
typedef struct NavDialogCreationOptions {
  UInt16 version;
  NavDialogOptionFlags optionFlags;
  Point location;  // (-1, -1): the default place
  CFStringRef clientName;
  CFStringRef windowTitle;
  CFStringRef actionButtonLabel;
  CFStringRef cancelButtonLabel;
  CFStringRef saveFileName;  // put-file: the proposed name
  CFStringRef message;
  UInt32 preferenceKey;
  CFArrayRef popupExtension;
  WindowModality modality;
  WindowRef parentWindow;
  char reserved[16];
} NavDialogCreationOptions;

// kNavDefaultNavDlogOptions, app-modal, no texts, the default place.
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);

typedef UInt32 NavUserAction;
enum {
  kNavUserActionNone = 0,
  kNavUserActionCancel = 1,
  kNavUserActionOpen = 2,
  kNavUserActionSaveAs = 3,
  kNavUserActionChoose = 4,
  kNavUserActionNewFolder = 5,
  kNavUserActionSaveChanges = 6,
  kNavUserActionDontSaveChanges = 7,
  kNavUserActionDiscardChanges = 8,
  kNavUserActionReviewDocuments = 9,
  kNavUserActionDiscardDocuments = 10
};

typedef SInt32 NavEventCallbackMessage;
enum {
  kNavCBEvent = 0,
  kNavCBCustomize = 1,
  kNavCBStart = 2,
  kNavCBTerminate = 3,
  kNavCBAdjustRect = 4,
  kNavCBNewLocation = 5,
  kNavCBShowDesktop = 6,
  kNavCBSelectEntry = 7,
  kNavCBPopupMenuSelect = 8,
  kNavCBAccept = 9,
  kNavCBCancel = 10,
  kNavCBAdjustPreview = 11,
  kNavCBUserAction = 12
};

typedef struct NavEventData {
  union {
    void* event;
    void* param;
  } eventDataParms;
  SInt16 itemHit;
} NavEventData;

typedef struct NavCBRec {
  UInt16 version;
  NavDialogRef context;
  WindowRef window;  // NULL: headless, the dialog has no window
  Rect customRect;
  Rect previewRect;
  NavEventData eventData;
  NavUserAction userAction;
  char reserved[218];
} NavCBRec;
typedef NavCBRec* NavCBRecPtr;

typedef void (*NavEventProcPtr)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms,
                                void* callBackUD);
typedef NavEventProcPtr NavEventUPP;
NavEventUPP NewNavEventUPP(NavEventProcPtr userRoutine);
void DisposeNavEventUPP(NavEventUPP userUPP);
void InvokeNavEventUPP(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms, void* callBackUD,
                       NavEventUPP userUPP);
// Preview and filter callbacks are accepted and kept; headless there is
// nothing to preview or list.
typedef Boolean (*NavPreviewProcPtr)(NavCBRecPtr callBackParms, void* callBackUD);
typedef NavPreviewProcPtr NavPreviewUPP;
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* theItem, void* info, void* callBackUD, SInt16 filterMode);
typedef NavObjectFilterProcPtr NavObjectFilterUPP;
// Type lists (file types); kept, not used to filter: the type filter of
// this system is NavDialogSetFilterTypeIdentifiers.
typedef struct NavTypeList {
  OSType componentSignature;
  short reserved;
  short osTypeCount;
  OSType osType[1];
} NavTypeList;
typedef NavTypeList* NavTypeListPtr;
typedef NavTypeListPtr* NavTypeListHandle;

// Choose one file (kNavUserActionChoose).
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                   NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                   NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
// Open files, several when kNavAllowMultipleFiles is set (kNavUserActionOpen).
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
                                NavEventUPP inEventProc, NavPreviewUPP inPreviewProc,
                                NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
// Save as a new file in a folder (kNavUserActionSaveAs).
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
                                NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
// Shows only files of these uniform type identifiers (the image types,
// "public.image", "public.png", ...); others cannot be chosen. A list
// naming a type this system does not know filters nothing.
OSStatus NavDialogSetFilterTypeIdentifiers(NavDialogRef inGetFileDialog, CFArrayRef inTypeIdentifiers);

// Runs the dialog until the user acts: the event callback hears kNavCBStart,
// kNavCBUserAction (with the action) and kNavCBTerminate, in that order; it
// may dispose of the dialog on kNavCBTerminate. kNavWrongDialogStateErr for
// a dialog that is running or has run.
OSStatus NavDialogRun(NavDialogRef inDialog);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
WindowRef NavDialogGetWindow(NavDialogRef inDialog);

enum { kNavReplyRecordVersion = 2 };
// selection: get-file and choose-file, one typeFSRef item per chosen file;
// put-file, one typeFSRef item, the folder. saveFileName (put-file): the
// name, which the reply holds a reference to. replacing: the file exists.
typedef struct NavReplyRecord {
  UInt16 version;
  Boolean validRecord;
  Boolean replacing;
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;
  SInt16 keyScript;  // a script code
  void* fileTranslation;
  UInt32 reserved1;
  CFStringRef saveFileName;
  Boolean saveFileExtensionHidden;
  UInt8 reserved2;
  char reserved[225];
} NavReplyRecord;

enum {
  kNavWrongDialogStateErr = -5694,
  kNavWrongDialogClassErr = -5695
};
// The reply after Open, Choose or Save As; after a cancel (or before the
// dialog ran) kNavWrongDialogStateErr with an empty, invalid record.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
// Frees the selection and the name; the record is left empty.
OSStatus NavDisposeReply(NavReplyRecord* inReplyRecord);
// Inside one of the dialog's callbacks the dialog goes when NavDialogRun
// returns.
void NavDialogDispose(NavDialogRef inDialog);

// ---- This platform's own extension: the responder that answers ----

enum {
  kPlatformNavChooseFile = 'chsf',
  kPlatformNavGetFile = 'getf',
  kPlatformNavPutFile = 'putf'
};
typedef struct PlatformNavRequest {
  OSType kind;               // kPlatformNavChooseFile, ...
  CFStringRef windowTitle;   // may be NULL
  CFStringRef message;       // may be NULL
  CFStringRef saveFileName;  // put-file: the proposed name, may be NULL
  Boolean allowsMultiple;    // get-file with kNavAllowMultipleFiles
  CFArrayRef typeIdentifiers;  // the type filter, NULL: none
} PlatformNavRequest;
// Answers true with *outPaths a new array (the dialog releases it) of
// CFString POSIX paths: the chosen files, or for put-file one path, the
// folder and the file name; false cancels.
typedef Boolean (*PlatformNavResponder)(const PlatformNavRequest* request, CFArrayRef* outPaths, void* refcon);
// Replaces the responder (NULL: none); main thread.
void PlatformSetNavResponder(PlatformNavResponder responder, void* refcon);
void PlatformGetNavResponder(PlatformNavResponder* responder, void** refcon);

#ifdef __cplusplus
}

namespace ui::nav {
// Why a person could not give this answer to the dialog ("" when they
// could): the checks of the header's comment. For the responder's callers,
// which check an answer before they give it.
std::string refusal(const PlatformNavRequest& request, const std::vector<std::string>& paths);
// "choose-file", "get-file", "put-file", and the title in quotes when there
// is one, for messages.
std::string describe(const PlatformNavRequest& request);
}  // namespace ui::nav
#endif
