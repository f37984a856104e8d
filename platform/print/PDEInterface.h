// The print dialog's extension interface: what a print-dialog extension
// (a CFPlugIn bundle whose factory makes the print-dialog type) offers the
// print dialog that loads it, and the order in which the dialog drives it.
//
// The dialog finds the bundle's factories for kAppPrintDialogTypeIDStr,
// calls one (CFPlugInInstanceCreate) and asks the IUnknown instance it gets
// for kDialogExtensionIntfIDStr (QueryInterface). The answer is a
// PlugInIntf*: a pointer to a table of ten functions, the three of the
// plug-in header first. The dialog then calls, in this order:
//   Prologue -> Initialize -> any number of Open / Sync / Close /
//   GetSummaryText -> Terminate -> Release (of the interface) and the
//   instance's IUnknown Release.
//
// Prologue hands back the extension's own context (a PMPDEContext the
// dialog only passes on), its creator, kind, title and the largest pane
// size it needs. Initialize receives the user pane of the dialog's window
// the extension embeds its controls in, and the print session. Sync with
// syncDirection true reads the session's tickets into the pane; false
// writes the pane into the tickets. Every entry point answers an OSStatus
// (noErr on success).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFArray* CFArrayRef;
typedef struct OpaqueControlRef* ControlRef;
typedef struct OpaquePMPrintSession* PMPrintSession;

// The plug-in type a print dialog asks the factory for.
#define kAppPrintDialogTypeIDStr "BDB091F4-E57F-11D3-B5CC-0050E4603277"
// The interface the print dialog asks the instance for.
#define kDialogExtensionIntfIDStr "A996FD7E-B738-11D3-8519-0050E4603277"

// The extension's own context, opaque to the dialog.
typedef struct OpaquePMPDEContext* PMPDEContext;
// The dialog's reference, opaque to the extension.
typedef struct OpaquePMPDERef* PMPDERef;
typedef UInt32 PMPDEFlags;
enum { kPMPDENoFlags = 0 };

// The version of the plug-in interface an object implements.
typedef struct PMPlugInAPIVersion {
  UInt32 buildVersionMajor;
  UInt32 buildVersionMinor;
  UInt32 baseVersionMajor;
  UInt32 baseVersionMinor;
} PMPlugInAPIVersion;

typedef struct PMPlugInHeaderInterface PMPlugInHeaderInterface;

// The first three slots of every printing plug-in interface table.
typedef struct PMPlugInHeader {
  OSStatus (*Retain)(PMPlugInHeaderInterface* obj);
  // Takes *objPtr and sets it to NULL; the last release frees the object.
  OSStatus (*Release)(PMPlugInHeaderInterface** objPtr);
  OSStatus (*GetAPIVersion)(PMPlugInHeaderInterface* obj, PMPlugInAPIVersion* versionPtr);
} PMPlugInHeader;

struct PMPlugInHeaderInterface {
  const PMPlugInHeader* vtable;
};

// The extension interface's table, slot order fixed: Retain, Release,
// GetAPIVersion, Prologue, Initialize, Sync, GetSummaryText, Open, Close,
// Terminate.
typedef struct PlugInIntfVTable {
  PMPlugInHeader plugInHeader;
  OSStatus (*Prologue)(PMPDEContext* context, OSType* creator, CFStringRef* userOptionKind, CFStringRef* title,
                       UInt32* maxH, UInt32* maxV);
  OSStatus (*Initialize)(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                         PMPrintSession printSession);
  OSStatus (*Sync)(PMPDEContext context, PMPrintSession printSession, Boolean syncDirection);
  OSStatus (*GetSummaryText)(PMPDEContext context, CFArrayRef* titleArray, CFArrayRef* summaryArray);
  OSStatus (*Open)(PMPDEContext context);
  OSStatus (*Close)(PMPDEContext context);
  OSStatus (*Terminate)(PMPDEContext context, OSStatus status);
} PlugInIntfVTable;

// What QueryInterface answers for kDialogExtensionIntfIDStr. Its first word
// is the table pointer, so it can be passed as a PMPlugInHeaderInterface*.
typedef struct PlugInIntf {
  const PlugInIntfVTable* vtable;
} PlugInIntf;

#ifdef __cplusplus
}
#endif
