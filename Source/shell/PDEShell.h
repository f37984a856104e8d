// The plug-in shell: the factory and COM-style objects the print dialog
// talks to, the seven entry points of the extension interface, the shell
// context of a pane, and the panel host that loads the six sub-panels,
// switches between them and orders their ticket synchronisation.
//
// Process-wide state (PDEPlugin.cpp and PanelHost.cpp):
//   gContext               the running pane's context: set by Prologue and by
//                          MakePaneRunning, cleared by that pane's Terminate
//   gBundle                the plug-in bundle (set by Prologue)
//   gCurrentPrintSession   the session of the running pane: set by Initialize
//                          (put back when it refuses the printer) and by
//                          MakePaneRunning, cleared by that pane's Terminate
//   gCurrentPanel          the tab index shown when the pane opens
//   lastTabIndex           the running pane's tab index on screen; 0 (none)
//                          from Prologue until the pane's first Open shows
//                          a panel
//
// Everything here runs on the print dialog's main thread.
#pragma once

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "services/PaneServices.h"

class ImageImportManager;

// The getter names of the six panels in tab order, NULL-ended.
extern const CFStringRef PanelInterfaces[];

// The host's record of one loaded panel.
struct PDEPanelRecord {
  PDEPanelInterfaceTable interfaceTable;  // the host's own copy of the panel's table
  PMPDEContext panelContext;              // what the panel's Prologue returned
  CFStringRef title;                      // copy of the reported title (owned)
  CFStringRef kind;                       // copy of the reported kind (owned)
  ControlRef pane;                        // user pane ('VSgb', tabIndex), made at Initialize
  SInt32 tabIndex;                        // 1-based load order
};

// One per pane; allocated zero-filled by Prologue, freed by Terminate.
struct PDEShellContext {
  Boolean opened;
  CFBundleRef bundle;             // not owned
  CFStringRef title;              // owned
  PMPrintSession printSession;
  PDEPanelRecord* panels;         // owned, panelCount records
  ControlRef embedderPane;
  ControlRef shellView;           // 'Vshl' 10
  ControlRef panelPopup;          // 'Vshl' 16
  ControlRef panelFrame;          // 'Vshl' 15
  ControlRef panelArea;           // 'Vshl' 17
  ControlRef defaultButton;
  ControlRef cancelButton;
  SInt16 panelCount;
  ImageImportManager* artworkCache;  // owned
  EventHandlerRef shellViewHandler;
  EventHandlerUPP shellHandlerUPP;
  EventHandlerUPP openHandlerUPP;
  EventHandlerRef openHandler;
  EventHandlerRef windowHandler;
  EventHandlerRef cancelHandler;
  Boolean viewUnpacked;
  // The pane's lastTabIndex, kept here while another pane of the process
  // runs (see MakePaneRunning).
  SInt32 tabIndexOnScreen;
  // The printer paper-list worker this pane started (NULL: none running).
  MPTaskID paperListWorker;
};

// The shell's fixed identifiers.
#define kOrvelPDEFactoryIDStr "3E1D5B72-6C08-4F9A-B2D4-71A0C9E5F318"
enum {
  kOrvelPDECreator = 'pde ',
  kShellViewID = 10,
  kShellPanelFrameID = 15,
  kShellPanelPopupID = 16,
  kShellPanelAreaID = 17,
  kShellPreviousButtonID = 1966,
  kShellNextButtonID = 1967,
  kPanelPaneSignature = 'VSgb',
  // Posted to the print dialog's window when a printer paper-list fetch ends.
  kEventClassVPDE = 'VPDE',
  kEventVPDEPaperListFetched = 'VbdC',
  // Commands that show the next and the previous panel.
  kShellCommandNextPanel = 'VFup',
  kShellCommandPreviousPanel = 'VFdn',
  kShellCommandHelp = 'help',
};

extern PDEShellContext* gContext;
extern CFBundleRef gBundle;
extern PMPrintSession gCurrentPrintSession;
extern SInt32 gCurrentPanel;
extern SInt32 lastTabIndex;

// The factory, registered in the bundle's Info.plist and exported by name.
extern "C" void* OrvelPDEPluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID);

// The COM-style instance the factory returns.
struct PDEPlugInInstance;
HRESULT QueryInterface(void* self, REFIID iid, LPVOID* out);
ULONG IUnknownAddRef(void* self);
ULONG IUnknownRelease(void* self);

// The extension interface object QueryInterface makes.
struct PDEInterfaceObject {
  PlugInIntfVTable* vtable;  // allocated and freed with the object
  UInt32 refCount;
};
OSStatus Retain(PMPlugInHeaderInterface* obj);
OSStatus Release(PMPlugInHeaderInterface** obj);
OSStatus GetAPIVersion(PMPlugInHeaderInterface* obj, PMPlugInAPIVersion* version);

// The seven entry points (the PDE context is the PDEShellContext*).
OSStatus Prologue(PMPDEContext* context, OSType* creator, CFStringRef* userOptionKind, CFStringRef* title,
                  UInt32* maxH, UInt32* maxV);
OSStatus Initialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                    PMPrintSession session);
OSStatus Sync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus GetSummaryText(PMPDEContext context, CFArrayRef* titleArray, CFArrayRef* summaryArray);
OSStatus Open(PMPDEContext context);
OSStatus Close(PMPDEContext context);
OSStatus Terminate(PMPDEContext context, OSStatus status);

// Maker hooks, called first by each entry point with its arguments.
OSStatus OrvelPDEProlog(PMPDEContext* context, OSType* creator, CFStringRef* userOptionKind, CFStringRef* title,
                        UInt32* maxH, UInt32* maxV);
OSStatus OrvelPDEInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                            PMPrintSession session);
OSStatus OrvelPDESync(PMPDEContext context, PMPrintSession session, Boolean direction);
OSStatus OrvelPDEGetSummaryText(PMPDEContext context, CFArrayRef* titleArray, CFArrayRef* summaryArray);
OSStatus OrvelPDEOpen(PMPDEContext context);
OSStatus OrvelPDEClose(PMPDEContext context);
OSStatus OrvelPDETerminate(PMPDEContext context, OSStatus status);

// GetCurrentPrintSession, GetPDEBundle and PDESync (services/PaneServices.h)
// are defined in PDEPlugin.cpp.
// Makes the pane the running one when it was set up for a printer: gContext,
// gCurrentPrintSession and lastTabIndex become the pane's (the running
// pane's lastTabIndex is kept in its context meanwhile). The entry points
// and the shell's event handler call it, so that with two panes in one
// process each works on its own printer and its own panel on screen.
void MakePaneRunning(PDEShellContext* context);

// Where the printer's paper list is fetched from: the host of the device
// URI (owned by the caller) and the port. The URI's port is taken only for
// the schemes that speak IPP (ipp, ipps, http, https); a URI of any other
// scheme, or one that names no port, gives port 0: the fetch then takes
// libcups' IPP port (ippPort: 631 unless the IPP_PORT environment variable
// or the client configuration name another). The URI's credentials are
// never part of it.
struct PaperListFetchTarget {
  CFStringRef host;
  SInt32 port;
};
// False (target cleared) when no fetch is made: no URI, Multiprocessing
// Services not ready, fewer than three "/"-separated components, a "pap:"
// scheme in any letter case, or a URI libcups cannot take apart.
Boolean GetPaperListFetchTarget(CFStringRef deviceURI, Boolean multiprocessingReady, PaperListFetchTarget* target);

// The panel host.
void LoadBuiltInPanels(PDEShellContext* context);
void selectPanel(SInt32 index, PDEShellContext* context);
OSStatus pdeShellEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
// Every panel's Sync except the current one in tab order, then the current one.
void SyncPanels(PDEShellContext* context, PMPrintSession session, Boolean direction);
// Writes the shell's own keys into the print-settings ticket.
void StampShellTicket(PMTicketRef ticket);
