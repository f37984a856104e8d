// The system area of the platform stand-in: the system version (Gestalt),
// standard folders and file references, the dynamic store (console user,
// computer name, network addresses), worker tasks, delays, random numbers
// and the beep.
//
// Process-wide state (each listed in the file that owns it): the configured
// system version (system/Gestalt.cpp), the system-facts provider
// (system/DynamicStore.cpp), the task registry and task IDs
// (system/Tasks.cpp), the beep count and its baseline (system/Beep.cpp),
// the installed clock (system/DateTime.cpp).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFArray.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/MacTypes.h"
#include "platform/system/Files.h"
#include "platform/system/DateTimeUtils.h"

#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif


// ---- System version -------------------------------------------------------

enum {
  gestaltSystemVersion = 0x73797376,       // 'sysv': 0x10MN, minor and bug-fix digits capped at 9
  gestaltSystemVersionMajor = 0x73797331,  // 'sys1'
  gestaltSystemVersionMinor = 0x73797332,  // 'sys2'
  gestaltSystemVersionBugFix = 0x73797333  // 'sys3'
};
enum { gestaltUndefSelectorErr = -5551 };

// Answers the configured system version (10.6.8 unless set below);
// gestaltUndefSelectorErr for any other selector, paramErr for a NULL
// response.
OSErr Gestalt(OSType selector, SInt32* response);
// The stand-in's setting of the version Gestalt answers, so that tests reach
// older branches (each part 0..99).
void PlatformSetSystemVersion(SInt32 major, SInt32 minor, SInt32 bugFix);

// ---- File references -------------------------------------------------------

// A file reference names a file by its POSIX path (UTF-8, NUL-terminated,
// at most kFSRefPathCapacity - 1 bytes). A path that does not fit is refused
// with bdNamErr, never truncated. The record is in system/Files.h, which
// the graphics area shares.

typedef SInt16 FSVolumeRefNum;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 TextEncoding;

enum { bdNamErr = -37, afpAccessDenied = -5000, errFSNotAFolder = -1407 };

typedef struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
} HFSUniStr255;

enum {
  kFSCatInfoNone = 0x00000000,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoDataSizes = 0x00004000,
  kFSCatInfoFinderInfo = 0x00000800
};
enum { kFSNodeIsDirectoryMask = 0x0010 };

// The catalog facts this system keeps: node flags, the data size, and Finder
// information (always zeros here).
typedef struct FSCatalogInfo {
  UInt16 nodeFlags;
  UInt64 dataLogicalSize;
  UInt8 finderInfo[16];
} FSCatalogInfo;

// Domains and folder types of FSFindFolder.
enum {
  kOnAppropriateDisk = -32767,
  kSystemDomain = -32766,
  kLocalDomain = -32765,
  kUserDomain = -32763
};
enum {
  kPreferencesFolderType = 0x70726566,        // 'pref'
  kApplicationSupportFolderType = 0x61737570  // 'asup'
};

// The user's Preferences folder (kUserDomain or kOnAppropriateDisk, 'pref'):
// ${XDG_CONFIG_HOME:-$HOME/.config}/Preferences (XDG_CONFIG_HOME counts only
// when it is an absolute path). The machine-wide Application Support folder
// (kLocalDomain, 'asup'): /var/lib/Application Support, or
// $PLATFORM_LOCAL_ROOT/Application Support when that variable is set. As on
// the system the product was made for, both are there whatever createFolder
// says: a missing one is made with its missing parents (the Preferences
// folder mode 0700, the Application Support folder 0755, less the umask).
// When that fails (no permission, a file in the way) a line on standard
// error says why and the answer is fnfErr, or ioErr when createFolder was
// true. Other domains and types answer fnfErr.
OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

// The reference of an existing file or folder (fnfErr when there is none).
// isDirectory may be NULL.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The reference's path into a buffer of maxPathSize bytes; paramErr when it
// does not fit with its terminator.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// A file URL for the reference (caller releases), NULL when the file is gone.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
// The reference of a file URL naming an existing file.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);

// Facts of an existing file. Any output may be NULL.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// The reference of the item name (UTF-16, no '/') in the folder parentRef:
// fnfErr when it does not exist.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
// Makes the folder name in parentRef: dupFNErr when it exists. whichInfo
// and catalogInfo are ignored; newRef and newSpec may be NULL, newDirID
// (NULL or not) is given 0.
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);

// A walk of a folder and its sub-folders: the filter is called for every
// item, in name order within each folder, a folder before its contents;
// returning true stops the walk. maxLevels 0 walks every level, 1 only the
// folder itself. Symbolic links are reported but never followed into.
// currentLevel is 1 for the folder's own items. catalogInfo, spec and name
// are given when asked for (whichInfo non-zero, wantFSSpec, wantName) and
// are NULL otherwise. Items whose path or name does not fit the records are
// left out. errFSNotAFolder when container is not a folder.
typedef Boolean (*IterateContainerFilterProcPtr)(Boolean containerChanged, ItemCount currentLevel,
                                                 const FSCatalogInfo* catalogInfo, const FSRef* ref,
                                                 const FSSpec* spec, const HFSUniStr255* name, void* yourDataPtr);
OSErr FSIterateContainer(const FSRef* container, ItemCount maxLevels, FSCatalogInfoBitmap whichInfo,
                         Boolean wantFSSpec, Boolean wantName, IterateContainerFilterProcPtr iterateFilter,
                         void* yourDataPtr);

// ---- Dynamic store ---------------------------------------------------------
//
// The answers come from a replaceable provider of system facts (see
// platform/system/Provider.h): by default the real Linux facts (the user of
// the process, the host name, the interface of the default route in
// /proc/net/route and its IPv4 addresses).

typedef const struct __SCDynamicStore* SCDynamicStoreRef;
typedef struct {
  CFIndex version;
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
} SCDynamicStoreContext;
typedef void (*SCDynamicStoreCallBack)(SCDynamicStoreRef store, CFArrayRef changedKeys, void* info);

#define kSCDynamicStoreDomainState CFSTR("State:")
#define kSCEntNetIPv4 CFSTR("IPv4")
#define kSCPropNetIPv4Addresses CFSTR("Addresses")
#define kSCDynamicStorePropNetPrimaryInterface CFSTR("PrimaryInterface")

// A session (caller releases). This store sends no change notifications:
// a non-NULL callout or context is refused (NULL).
SCDynamicStoreRef SCDynamicStoreCreate(CFAllocatorRef allocator, CFStringRef name, SCDynamicStoreCallBack callout,
                                       SCDynamicStoreContext* context);
// The console user's name (caller releases), or NULL; uid and gid may be NULL.
// store may be NULL.
CFStringRef SCDynamicStoreCopyConsoleUser(SCDynamicStoreRef store, uid_t* uid, gid_t* gid);
// The computer name (caller releases), or NULL; *nameEncoding (may be NULL)
// is kCFStringEncodingUTF8. store may be NULL.
CFStringRef SCDynamicStoreCopyComputerName(SCDynamicStoreRef store, CFStringEncoding* nameEncoding);
// "State:/Network/Global/IPv4": a dictionary with "PrimaryInterface";
// "State:/Network/Interface/NAME/IPv4": a dictionary with "Addresses" (an
// array of dotted strings, possibly empty). NULL for every other key, with
// no default route, or for an interface that does not exist. Caller releases.
CFPropertyListRef SCDynamicStoreCopyValue(SCDynamicStoreRef store, CFStringRef key);
// "DOMAIN/Network/Global/ENTITY" and "DOMAIN/Network/Interface/IFNAME/ENTITY".
CFStringRef SCDynamicStoreKeyCreateNetworkGlobalEntity(CFAllocatorRef allocator, CFStringRef domain,
                                                       CFStringRef entity);
CFStringRef SCDynamicStoreKeyCreateNetworkInterfaceEntity(CFAllocatorRef allocator, CFStringRef domain,
                                                          CFStringRef ifname, CFStringRef entity);

// ---- Worker tasks ----------------------------------------------------------
//
// A task is a thread with the default stack (the stack size asked for is
// ignored: the callers' 32 KiB is too small for this system). Tasks are
// detached: nothing joins them, and the product's own protocol ends them.
// PlatformWaitForTasks lets a host or test wait for every task to end
// before the process exits; a task still running at exit is abandoned.

typedef struct OpaqueMPTaskID* MPTaskID;
typedef struct OpaqueMPQueueID* MPQueueID;
typedef OptionBits MPTaskOptions;
typedef OSStatus (*TaskProc)(void* parameter);
// Nanoseconds on the steady clock (not the original's two-word record).
typedef UInt64 AbsoluteTime;

enum {
  kMPTimeoutErr = -29296,
  kMPInsufficientResourcesErr = -29298,
  kMPInvalidIDErr = -29299
};

Boolean MPIsFullyInitialized(void);
// Starts entryPoint(parameter) on a new thread. notifyQueue must be NULL
// (termination messages are not kept: paramErr otherwise); the termination
// parameters and options are ignored. kMPInsufficientResourcesErr when no
// thread can be started.
OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
                      void* terminationParameter1, void* terminationParameter2, MPTaskOptions options,
                      MPTaskID* task);
// Ends the calling task: its stack unwinds (destructors run) up to the
// task's entry. Called on a thread that is not a task, it writes a line to
// standard error and returns.
void MPExit(OSStatus status);
// The calling thread's task ID; every thread, the main one included, has
// its own, never reused.
MPTaskID MPCurrentTaskID(void);

// Time on the steady clock, and Duration (seconds, see MacTypes.h) added to it.
AbsoluteTime UpTime(void);
AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime time);
// Sleeps until the time given (returns at once for a time past).
OSStatus MPDelayUntil(AbsoluteTime* expirationTime);

// Ticks are 60ths of a second on the steady clock.
UInt32 TickCount(void);
// Sleeps numTicks ticks; *finalTicks (may be NULL) is TickCount at the end.
void Delay(UInt32 numTicks, UInt32* finalTicks);

// True when every task has ended within the given seconds.
Boolean PlatformWaitForTasks(double seconds);
// Tasks started and not yet ended.
CFIndex PlatformRunningTaskCount(void);
// True when the task has ended (or never was) within the given seconds:
// it has returned from its entry and its run loop is torn down, so nothing
// of it runs any more.
Boolean PlatformWaitForTask(MPTaskID task, double seconds);
// True while the task has not ended.
Boolean PlatformTaskIsRunning(MPTaskID task);
// Tasks that are at work: running and not asleep in their run loop waiting
// for a message (a task waiting for a reply, sleeping in Delay or blocked
// on the network is at work). App-modal loops do not count themselves idle
// while a task is at work (ui/Automation.h).
CFIndex PlatformBusyTaskCount(void);

// ---- Random numbers ----------------------------------------------------------
//
// From the kernel's random source (getrandom, else /dev/urandom), never a
// pseudo-random generator: fit for secrets such as passcodes.

// Fills count bytes; ioErr when the source fails (the buffer's contents are
// then unspecified), paramErr for a NULL buffer.
OSStatus PlatformCopyRandomBytes(void* bytes, size_t count);
// A number from lowest to highest (both included), each equally likely;
// paramErr for a NULL out or lowest > highest, ioErr when the source fails.
OSStatus PlatformRandomInRange(UInt32 lowest, UInt32 highest, UInt32* out);

// ---- Beep ------------------------------------------------------------------

// Headless: every beep is counted and written to standard error. The
// toolkit declares it too (platform/ui/Controls.h), for the product's code
// that beeps from its controls.
void SysBeep(short duration);
// Beeps since the last PlatformResetBeepCount (or since the process started).
UInt32 PlatformBeepCount(void);
void PlatformResetBeepCount(void);

#ifdef __cplusplus
}
#endif
