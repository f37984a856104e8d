// What every sub-panel needs of the pane it lives in: the panel interface
// it hands to the panel host, the product's fixed identifiers, the running
// pane's print session and bundle, a way to make every panel re-read the
// ticket, and the two helpers of a panel's Prologue.
//
// GetCurrentPrintSession, GetPDEBundle and PDESync belong to the running
// pane: they are declared here, for the layers below the plug-in, and
// defined by the plug-in itself (shell/PDEPlugin.cpp), which owns the pane
// state they answer from. Everything else here is defined in
// PaneServices.cpp.
//
// Everything here runs on the print dialog's main thread.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/system.h"
#include "platform/ui.h"

// The product's bundle identifier and pane kind, the pane's size, and the
// signature of the shell's and the panels' controls.
#define kOrvelPDEBundleIdentifier "com.orvel.print.pde.orvelfeatures.lm280.hlc"
#define kOrvelPDEKind "com.orvel.print.pde.orvelfeatureskind"
enum {
  kOrvelPDEMaxH = 540,
  kOrvelPDEMaxV = 491,
  kShellSignature = 'Vshl',
};

// The sub-panels' interface: a pointer to a table laid out like the print
// dialog's extension interface (Retain, Release, GetAPIVersion, Prologue,
// Initialize, Sync, GetSummaryText, Open, Close, Terminate). Sub-panels
// leave the first three slots NULL.
typedef PlugInIntfVTable PDEPanelInterfaceTable;
struct PDEPanelInterface {
  const PDEPanelInterfaceTable* vtable;
};
// A panel's getter, exported by name from the bundle. Answers 0 and the
// panel's interface (NULL when it could not be made).
typedef OSStatus (*PDEPanelInterfaceGetter)(PDEPanelInterface** out);

// The running pane's print session; NULL outside Initialize .. Terminate.
PMPrintSession GetCurrentPrintSession();
// The plug-in bundle (not retained for the caller).
CFBundleRef GetPDEBundle();
// Runs the running pane's Sync with its print session and the direction;
// the session argument is not used.
OSStatus PDESync(PMPrintSession session, Boolean direction);

// For a sub-panel's Prologue: its localized title (the caller's; the key
// itself when the table lacks it), NULL without a bundle.
CFStringRef CopyPanelTitle(CFBundleRef bundle, CFStringRef titleKey);
// What a sub-panel's Prologue answers: its context, its creator, the
// product's pane kind, its title (borrowed; left alone when NULL) and no
// size of its own. Each output may be NULL.
void ReportPanelPrologue(PMPDEContext panel, OSType panelCreator, CFStringRef panelTitle, PMPDEContext* context,
                         OSType* creator, CFStringRef* kind, CFStringRef* title, UInt32* maxH, UInt32* maxV);
