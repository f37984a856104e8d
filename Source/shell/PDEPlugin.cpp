// The plug-in factory, the COM-style instance and interface objects, and
// the seven entry points the print dialog drives.
//
// Process-wide state (owned here): gContext, gBundle, gCurrentPrintSession.
#include <cups/http.h>
#include <cups/ipp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <new>
#include <string>

#include "jotic/DeviceProfile.h"
#include "services/ImageImportManager.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"
#include "services/TicketAccess.h"
#include "services/Help.h"
#include "services/SystemFacts.h"
#include "services/ViewLayout.h"
#include "stock/PrinterStockBiDi.h"
#include "platform/system.h"
#include "platform/ui/AppleHelp.h"

PDEShellContext* gContext = nullptr;
CFBundleRef gBundle = nullptr;
PMPrintSession gCurrentPrintSession = nullptr;

namespace {

constexpr OSStatus kShellError = -9530;

bool uuidIs(CFUUIDRef uuid, const char* text) {
  if (!uuid) return false;
  CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
  CFUUIDRef wanted = CFUUIDCreateFromString(kCFAllocatorDefault, string);
  bool same = wanted && CFEqual(uuid, wanted);
  if (wanted) CFRelease(wanted);
  CFRelease(string);
  return same;
}

bool iidIs(REFIID iid, const char* text) {
  CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, iid);
  bool same = uuidIs(asked, text);
  if (asked) CFRelease(asked);
  return same;
}

PDEShellContext* asShell(PMPDEContext context) { return reinterpret_cast<PDEShellContext*>(context); }

WindowRef windowOf(ControlRef control) { return control ? GetControlOwner(control) : nullptr; }

ControlRef shellControl(WindowRef window, SInt32 id) {
  ControlID controlID{kShellSignature, id};
  ControlRef control = nullptr;
  if (!window || GetControlByID(window, &controlID, &control) != noErr) return nullptr;
  return control;
}

// The nib "PDE_Shell" and its window "Window", disposed together.
class ShellNib {
 public:
  ShellNib(const ShellNib&) = delete;
  ShellNib& operator=(const ShellNib&) = delete;
  explicit ShellNib(CFBundleRef bundle) {
    nibStatus_ = CreateNibReferenceWithCFBundle(bundle, CFSTR("PDE_Shell"), &nib_);
    if (nibStatus_ == noErr) windowStatus_ = CreateWindowFromNib(nib_, CFSTR("Window"), &window_);
  }
  ~ShellNib() {
    if (window_) DisposeWindow(window_);
    if (nib_) DisposeNibReference(nib_);
  }
  bool nibOpened() const { return nibStatus_ == noErr; }
  WindowRef window() const { return windowStatus_ == noErr ? window_ : nullptr; }

 private:
  IBNibRef nib_ = nullptr;
  WindowRef window_ = nullptr;
  OSStatus nibStatus_ = -1;
  OSStatus windowStatus_ = -1;
};

template <typename Call>
void forEachPanel(PDEShellContext* context, Call call) {
  for (SInt16 i = 0; i < context->panelCount; ++i) call(context->panels[i]);
}

void registerHelpBook(CFBundleRef bundle) {
  if (!bundle) return;
  CFURLRef url = CFBundleCopyBundleURL(bundle);
  FSRef ref;
  if (url && CFURLGetFSRef(url, &ref)) AHRegisterHelpBook(&ref);
  if (url) CFRelease(url);
}

// The device URI's authority (the text after "//" up to the next "/")
// names a port after its host.
bool authorityHasPort(const std::string& authority) {
  std::string hostPort = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
  if (!hostPort.empty() && hostPort.front() == '[') {
    size_t close = hostPort.find(']');
    return close != std::string::npos && close + 1 < hostPort.size() && hostPort[close + 1] == ':';
  }
  return hostPort.find(':') != std::string::npos;
}

// The device URI schemes over which the printer answers IPP requests.
bool speaksIPP(const char* scheme) {
  for (const char* ipp : {"ipp", "ipps", "http", "https"})
    if (!strcasecmp(scheme, ipp)) return true;
  return false;
}

// The bundle's Resources folder as a file reference.
bool resourcesFolder(CFBundleRef bundle, FSRef* ref) {
  CFURLRef url = bundle ? CFBundleCopyResourcesDirectoryURL(bundle) : nullptr;
  bool found = url && CFURLGetFSRef(url, ref);
  if (url) CFRelease(url);
  return found;
}

void setButtonImage(ControlRef button, CFStringRef fileName) {
  if (!button) return;
  CGImageRef image = ImageImportManager::imageForFilename(fileName);
  ControlButtonContentInfo content{};
  content.contentType = kControlContentCGImageRef;
  content.u.imageRef = image;
  if (!image || SetBevelButtonContentInfo(button, &content) != noErr) SetControlVisibility(button, false, false);
}

// Moves the shell view of the nib into the embedder pane, centred.
void unpackShellView(PDEShellContext* context) {
  ShellNib nib(context->bundle);
  ControlRef view = shellControl(nib.window(), kShellViewID);
  if (!view) return;
  Rect pane, bounds;
  GetControlBounds(context->embedderPane, &pane);
  GetControlBounds(view, &bounds);
  int paneWidth = pane.right - pane.left, paneHeight = pane.bottom - pane.top;
  int viewWidth = bounds.right - bounds.left, viewHeight = bounds.bottom - bounds.top;
  int h = pane.left + std::max(0, paneWidth / 2 - viewWidth / 2);
  int v = pane.top + (paneHeight / 2 - viewHeight / 2);
  MoveControl(view, static_cast<SInt16>(h), static_cast<SInt16>(v));
  EmbedAndShowControl(view, context->embedderPane);
}

// Fills the panel popup with the panels' titles, in tab order.
void buildPanelPopup(PDEShellContext* context) {
  context->panelPopup = shellControl(windowOf(context->embedderPane), kShellPanelPopupID);
  if (!context->panelPopup) return;
  MenuRef menu = nullptr;
  if (GetControlData(context->panelPopup, 0, kControlPopupButtonMenuHandleTag, sizeof menu, &menu, nullptr) !=
          noErr ||
      !menu)
    return;
  for (UInt16 item = CountMenuItems(menu); item > 0; --item) DeleteMenuItem(menu, item);
  forEachPanel(context, [&](PDEPanelRecord& record) {
    InsertMenuItemTextWithCFString(menu, record.title, static_cast<MenuItemIndex>(record.tabIndex - 1), 0, 0);
  });
  SetControl32BitMaximum(context->panelPopup, CountMenuItems(menu));
}

// Centres every panel's pane in the panel area, embeds it there and opens it.
void placeAndOpenPanels(PDEShellContext* context) {
  Rect area{};
  if (context->panelArea) GetControlBounds(context->panelArea, &area);
  forEachPanel(context, [&](PDEPanelRecord& record) {
    if (record.pane && context->panelArea) {
      Rect pane;
      GetControlBounds(record.pane, &pane);
      int h = area.left + ((area.right - area.left) / 2 - (pane.right - pane.left) / 2);
      int v = area.top + ((area.bottom - area.top) / 2 - (pane.bottom - pane.top) / 2);
      MoveControl(record.pane, static_cast<SInt16>(h), static_cast<SInt16>(v));
      EmbedControl(record.pane, context->panelArea);
    }
    if (record.interfaceTable.Open) record.interfaceTable.Open(record.panelContext);
  });
}

// Whether Initialize's handler already receives the window's commands.
bool windowHandlerTakesCommands(const PDEShellContext* context) {
  return context->windowHandler && RunningOn105OrLater();
}

// Removes Open's window handler and disposes its UPP, when installed.
void removeOpenHandler(PDEShellContext* context) {
  if (context->openHandler) RemoveEventHandler(context->openHandler);
  context->openHandler = nullptr;
  if (context->openHandlerUPP) DisposeEventHandlerUPP(context->openHandlerUPP);
  context->openHandlerUPP = nullptr;
}

void removeHandler(EventHandlerRef* handler, OSStatus* lastRemoval, bool* removed) {
  if (!*handler) return;
  *lastRemoval = RemoveEventHandler(*handler);
  *removed = true;
  *handler = nullptr;
}

// The printer's paper list is fetched by the worker task, from the host and
// port of the printer's device URI; no URI that names a host, no worker.
void startPaperListWorker(PDEShellContext* context, WindowRef window) {
  PMPrinter printer = nullptr;
  CFURLRef deviceURI = nullptr;
  PaperListFetchTarget target{};
  if (PMSessionGetCurrentPrinter(GetCurrentPrintSession(), &printer) == noErr &&
      PMPrinterGetDeviceURI(printer, &deviceURI) == noErr && deviceURI &&
      GetPaperListFetchTarget(CFURLGetString(deviceURI), MPIsFullyInitialized(), &target)) {
    if (MySpawnThread(context->bundle, target.host, target.port, window) == noErr)
      context->paperListWorker = PrinterStockWorkerTask();
    CFRelease(target.host);
  }
}

void endPaperListWorker(PDEShellContext* context) {
  if (!context->paperListWorker) return;
  MyRemoveThread(context->paperListWorker);
  context->paperListWorker = nullptr;
}

// ---- The interface object -------------------------------------------------------

OSStatus getAPIVersionSlot(PMPlugInHeaderInterface* obj, PMPlugInAPIVersion* version) {
  return GetAPIVersion(obj, version);
}

}  // namespace

// ---- Services -----------------------------------------------------------------------

PMPrintSession GetCurrentPrintSession() { return gCurrentPrintSession; }

CFBundleRef GetPDEBundle() { return gBundle; }

void MakePaneRunning(PDEShellContext* context) {
  if (!context || !context->printSession) return;
  if (gContext != context) {
    if (gContext) gContext->tabIndexOnScreen = lastTabIndex;
    lastTabIndex = context->tabIndexOnScreen;
    gContext = context;
  }
  gCurrentPrintSession = context->printSession;
}

OSStatus PDESync(PMPrintSession, Boolean direction) {
  return Sync(reinterpret_cast<PMPDEContext>(gContext), gCurrentPrintSession, direction);
}

Boolean GetPaperListFetchTarget(CFStringRef deviceURI, Boolean multiprocessingReady, PaperListFetchTarget* target) {
  if (!target) return false;
  target->host = nullptr;
  target->port = 0;
  if (!multiprocessingReady || !deviceURI) return false;
  CFArrayRef components = CFStringCreateArrayBySeparatingStrings(kCFAllocatorDefault, deviceURI, CFSTR("/"));
  bool usable = components && CFArrayGetCount(components) >= 3 &&
                CFStringCompare(static_cast<CFStringRef>(CFArrayGetValueAtIndex(components, 0)), CFSTR("pap:"),
                                kCFCompareCaseInsensitive) != kCFCompareEqualTo;
  std::string authority;
  if (usable) {
    CFStringRef component = static_cast<CFStringRef>(CFArrayGetValueAtIndex(components, 2));
    char buffer[HTTP_MAX_URI];
    usable = CFStringGetCString(component, buffer, sizeof buffer, kCFStringEncodingUTF8);
    if (usable) authority = buffer;
  }
  if (components) CFRelease(components);
  if (!usable) return false;

  char uri[HTTP_MAX_URI];
  if (!CFStringGetCString(deviceURI, uri, sizeof uri, kCFStringEncodingUTF8)) return false;
  char scheme[HTTP_MAX_URI], credentials[HTTP_MAX_URI], host[HTTP_MAX_HOST], resource[HTTP_MAX_URI];
  int port = 0;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, credentials, sizeof credentials, host,
                      sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
      host[0] == '\0')
    return false;
  // The credentials stay in the URI: the worker is given the host alone.
  std::memset(credentials, 0, sizeof credentials);
  target->host = CFStringCreateWithCString(kCFAllocatorDefault, host, kCFStringEncodingUTF8);
  if (!target->host) return false;
  // Only a port of a scheme that speaks IPP is one to send the request to;
  // any other (socket://host:9100 is the raw printing port, which would
  // print the request) names no port, and the fetch takes libcups' IPP port
  // on the same host.
  target->port = authorityHasPort(authority) && speaksIPP(scheme) ? port : 0;
  return true;
}

// ---- Factory and instance ---------------------------------------------------------

struct PDEPlugInInstance {
  IUnknownVTbl* vtablePtr;  // points at vtable, as an interface pointer must
  IUnknownVTbl vtable;
  CFUUIDRef factoryID;      // owned
  UInt32 refCount;
};

extern "C" void* OrvelPDEPluginFactory(CFAllocatorRef, CFUUIDRef typeID) {
  if (!uuidIs(typeID, kAppPrintDialogTypeIDStr)) return nullptr;
  auto* instance = static_cast<PDEPlugInInstance*>(std::calloc(1, sizeof(PDEPlugInInstance)));
  if (!instance) return nullptr;
  instance->vtable = IUnknownVTbl{nullptr, QueryInterface, IUnknownAddRef, IUnknownRelease};
  instance->vtablePtr = &instance->vtable;
  CFStringRef factoryString = CFStringCreateWithCString(kCFAllocatorDefault, kOrvelPDEFactoryIDStr,
                                                        kCFStringEncodingASCII);
  instance->factoryID = CFUUIDCreateFromString(kCFAllocatorDefault, factoryString);
  CFRelease(factoryString);
  CFPlugInAddInstanceForFactory(instance->factoryID);
  instance->refCount = 1;
  return instance;
}

HRESULT QueryInterface(void* self, REFIID iid, LPVOID* out) {
  if (!out) return E_UNEXPECTED;
  CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, iid);
  bool unknown = asked && CFEqual(asked, kIUnknownUUID);
  if (asked) CFRelease(asked);
  if (unknown) {
    IUnknownAddRef(self);
    *out = self;
    return S_OK;
  }
  if (iidIs(iid, kDialogExtensionIntfIDStr)) {
    auto* object = static_cast<PDEInterfaceObject*>(std::calloc(1, sizeof(PDEInterfaceObject)));
    auto* table = static_cast<PlugInIntfVTable*>(std::calloc(1, sizeof(PlugInIntfVTable)));
    if (!object || !table) {
      std::free(object);
      std::free(table);
      *out = nullptr;
      return S_OK;
    }
    *table = PlugInIntfVTable{{Retain, Release, getAPIVersionSlot}, Prologue, Initialize, Sync, GetSummaryText,
                              Open, Close, Terminate};
    object->vtable = table;
    object->refCount = 1;
    *out = object;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG IUnknownAddRef(void* self) {
  if (!self) return 0;
  return ++static_cast<PDEPlugInInstance*>(self)->refCount;
}

ULONG IUnknownRelease(void* self) {
  auto* instance = static_cast<PDEPlugInInstance*>(self);
  if (!instance || instance->refCount == 0) return 0;
  if (--instance->refCount > 0) return instance->refCount;
  CFPlugInRemoveInstanceForFactory(instance->factoryID);
  CFRelease(instance->factoryID);
  std::free(instance);
  return 0;
}

OSStatus Retain(PMPlugInHeaderInterface* obj) {
  if (obj) ++reinterpret_cast<PDEInterfaceObject*>(obj)->refCount;
  return noErr;
}

OSStatus Release(PMPlugInHeaderInterface** obj) {
  if (!obj || !*obj) return noErr;
  auto* object = reinterpret_cast<PDEInterfaceObject*>(*obj);
  *obj = nullptr;
  if (object->refCount > 0 && --object->refCount == 0) {
    std::free(object->vtable);
    std::free(object);
  }
  return noErr;
}

OSStatus GetAPIVersion(PMPlugInHeaderInterface*, PMPlugInAPIVersion* version) {
  if (version) *version = PMPlugInAPIVersion{1, 0, 1, 0};
  return noErr;
}

// ---- Maker hooks ------------------------------------------------------------------

OSStatus OrvelPDEProlog(PMPDEContext*, OSType*, CFStringRef*, CFStringRef*, UInt32*, UInt32*) { return noErr; }

OSStatus OrvelPDEInitialize(PMPDEContext, PMPDEFlags*, PMPDERef, ControlRef, PMPrintSession session) {
  gCurrentPrintSession = session;
  return noErr;
}

OSStatus OrvelPDESync(PMPDEContext, PMPrintSession, Boolean) { return noErr; }

OSStatus OrvelPDEGetSummaryText(PMPDEContext, CFArrayRef*, CFArrayRef*) { return noErr; }

OSStatus OrvelPDEOpen(PMPDEContext) { return noErr; }

OSStatus OrvelPDEClose(PMPDEContext) { return noErr; }

OSStatus OrvelPDETerminate(PMPDEContext context, OSStatus) {
  // Another pane of the process that is still running keeps its session.
  if (!context || gCurrentPrintSession == asShell(context)->printSession) gCurrentPrintSession = nullptr;
  return noErr;
}


// ---- Entry points -------------------------------------------------------------------

OSStatus Prologue(PMPDEContext* context, OSType* creator, CFStringRef* userOptionKind, CFStringRef* title,
                  UInt32* maxH, UInt32* maxV) {
  OrvelPDEProlog(context, creator, userOptionKind, title, maxH, maxV);
  auto* shell = static_cast<PDEShellContext*>(std::calloc(1, sizeof(PDEShellContext)));
  if (!shell) return kShellError;
  shell->bundle = CFBundleGetBundleWithIdentifier(CFSTR(kOrvelPDEBundleIdentifier));
  gCurrentPanel = 0;
  // A new pane shows no panel until its first Open: a panel of an earlier
  // pane is not written for it. That pane's panel is kept with it.
  if (gContext) gContext->tabIndexOnScreen = lastTabIndex;
  lastTabIndex = 0;
  if (context) *context = reinterpret_cast<PMPDEContext>(shell);
  gContext = shell;
  gBundle = shell->bundle;
  if (maxH) *maxH = kOrvelPDEMaxH;
  if (maxV) *maxV = kOrvelPDEMaxV;
  if (shell->bundle)
    shell->title = CFBundleCopyLocalizedString(shell->bundle, CFSTR("PDE Shell"), CFSTR("PDE Shell"),
                                               CFSTR("Localizable"));
  if (shell->title && title) *title = shell->title;
  if (userOptionKind) *userOptionKind = CFSTR(kOrvelPDEKind);
  if (creator) *creator = kOrvelPDECreator;
  LoadBuiltInPanels(shell);
  return noErr;
}

OSStatus Initialize(PMPDEContext pdeContext, PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                    PMPrintSession session) {
  const PMPrintSession running = gCurrentPrintSession;
  OrvelPDEInitialize(pdeContext, flags, ref, parentUserPane, session);
  PDEShellContext* context = asShell(pdeContext);
  if (!context || !session) {
    gCurrentPrintSession = running;
    return kShellError;
  }

  // Other makers' printers get no pane; a PPD that names no maker is one of
  // them. A refused pane holds nothing: its PPD is closed again, and a pane
  // already running in the process stays the current one.
  ppd_file_t* ppd = PPDGetCurrent();
  if (!ppd || !ppd->manufacturer || std::strcmp(ppd->manufacturer, "Orvel") != 0) {
    if (session != running) PPDReleasePrintSession(session);
    gCurrentPrintSession = running;
    return kShellError;
  }

  NimboInitialize();
  LoadInstallableOptions(ppd, InstalledFeatures);

  context->embedderPane = parentUserPane;
  context->printSession = session;
  WindowRef window = windowOf(parentUserPane);
  if (window) {
    GetWindowDefaultButton(window, &context->defaultButton);
    GetWindowCancelButton(window, &context->cancelButton);
  }
  registerHelpBook(context->bundle);

  static const EventTypeSpec kShellEvents[] = {{kEventClassControl, kEventControlHit},
                                               {kEventClassCommand, kEventCommandProcess}};
  context->shellHandlerUPP = NewEventHandlerUPP(pdeShellEventHandler);
  if (RunningOn105OrLater()) {
    if (window)
      InstallWindowEventHandler(window, context->shellHandlerUPP, GetEventTypeCount(kShellEvents), kShellEvents,
                                context, &context->windowHandler);
  } else {
    if (context->defaultButton)
      InstallControlEventHandler(context->defaultButton, context->shellHandlerUPP, GetEventTypeCount(kShellEvents),
                                 kShellEvents, context, &context->windowHandler);
    if (context->cancelButton)
      InstallControlEventHandler(context->cancelButton, context->shellHandlerUPP, GetEventTypeCount(kShellEvents),
                                 kShellEvents, context, &context->cancelHandler);
  }

  ShellNib nib(context->bundle);
  if (!nib.nibOpened()) {
    std::fputs("Initialize()::CreateNibReferenceWithCFBundle() failed.\n", stderr);
    return kShellError;
  }
  if (!nib.window()) {
    std::fputs("Initialize()::CreateWindowFromNib() failed.\n", stderr);
    return kShellError;
  }
  Rect paneBounds{};
  if (ControlRef area = shellControl(nib.window(), kShellPanelAreaID)) GetControlBounds(area, &paneBounds);

  forEachPanel(context, [&](PDEPanelRecord& record) {
    if (!window || CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &record.pane) != noErr) {
      record.pane = nullptr;
      return;
    }
    ControlID paneID{kPanelPaneSignature, record.tabIndex};
    SetControlID(record.pane, &paneID);
    // Not on screen until selectPanel shows it: hidden and inactive.
    SetControlVisibility(record.pane, false, false);
    DeactivateControl(record.pane);
    if (record.interfaceTable.Initialize)
      record.interfaceTable.Initialize(record.panelContext, flags, ref, record.pane, session);
  });
  return Sync(pdeContext, session, true);
}

OSStatus Sync(PMPDEContext pdeContext, PMPrintSession session, Boolean direction) {
  OSStatus status = OrvelPDESync(pdeContext, session, direction);
  PDEShellContext* context = asShell(pdeContext);
  if (!context || !session) return kPMInvalidPrintSession;
  MakePaneRunning(context);
  SyncPanels(context, session, direction);
  if (direction) return status;
  PMTicketRef ticket = nullptr;
  // Without the ticket nothing the pane shows reaches the print job: that
  // is the answer, not the hook's success.
  OSStatus ticketStatus = GetTicketFromSession(session, kPDE_PMPrintSettingsRef, &ticket);
  if (ticketStatus != noErr) return ticketStatus;
  if (!ticket) return kPMInvalidTicket;
  StampShellTicket(ticket);
  return status;
}

OSStatus GetSummaryText(PMPDEContext pdeContext, CFArrayRef* titleArray, CFArrayRef* summaryArray) {
  OSStatus status = OrvelPDEGetSummaryText(pdeContext, titleArray, summaryArray);
  if (titleArray) *titleArray = nullptr;
  if (summaryArray) *summaryArray = nullptr;
  PDEShellContext* context = asShell(pdeContext);
  if (!context) return kShellError;
  MakePaneRunning(context);
  forEachPanel(context, [&](PDEPanelRecord& record) {
    if (record.interfaceTable.GetSummaryText)
      record.interfaceTable.GetSummaryText(record.panelContext, titleArray, summaryArray);
  });
  return status;
}

OSStatus Open(PMPDEContext pdeContext) {
  OSStatus status = OrvelPDEOpen(pdeContext);
  PDEShellContext* context = asShell(pdeContext);
  if (!context) return kShellError;
  MakePaneRunning(context);

  // Commands reach this handler here only where Initialize's does not take
  // them already, so one command is acted on once.
  WindowRef window = windowOf(context->embedderPane);
  static const EventTypeSpec kOpenEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                              {kEventClassVPDE, kEventVPDEPaperListFetched}};
  // An Open without a Close in between replaces the earlier handler, so
  // that one command moves one panel and no handler outlives the pane.
  removeOpenHandler(context);
  context->openHandlerUPP = NewEventHandlerUPP(pdeShellEventHandler);
  if (window) {
    const EventTypeSpec* events = windowHandlerTakesCommands(context) ? kOpenEvents + 1 : kOpenEvents;
    ItemCount count = windowHandlerTakesCommands(context) ? 1 : 2;
    InstallWindowEventHandler(window, context->openHandlerUPP, count, events, context, &context->openHandler);
  }

  if (context->opened) {
    // Close ended the worker; without a new one the Named Paper dialog would
    // wait for the printer's list for ever, so a later Open fetches again.
    if (!context->paperListWorker) startPaperListWorker(context, window);
    forEachPanel(context, [](PDEPanelRecord& record) {
      if (record.interfaceTable.Open) record.interfaceTable.Open(record.panelContext);
    });
  } else {
    context->opened = true;
    startPaperListWorker(context, window);

    FSRef resources;
    if (!context->artworkCache && resourcesFolder(context->bundle, &resources))
      context->artworkCache = new (std::nothrow) ImageImportManager(resources);

    if (!context->viewUnpacked) {
      unpackShellView(context);
      context->viewUnpacked = true;
    }

    context->shellView = shellControl(window, kShellViewID);
    if (context->shellView) {
      buildPanelPopup(context);
      static const EventTypeSpec kViewEvents[] = {{kEventClassControl, kEventControlHit},
                                                  {kEventClassMenu, kEventMenuEnableItems}};
      InstallControlEventHandler(context->shellView, context->shellHandlerUPP, GetEventTypeCount(kViewEvents),
                                 kViewEvents, context, &context->shellViewHandler);
      setButtonImage(shellControl(window, kShellPreviousButtonID), CFSTR("ButtonGraphic_MacUp.png"));
      setButtonImage(shellControl(window, kShellNextButtonID), CFSTR("ButtonGraphic_MacDown.png"));
      context->panelFrame = shellControl(window, kShellPanelFrameID);
      context->panelArea = shellControl(window, kShellPanelAreaID);
      placeAndOpenPanels(context);
      if (gCurrentPanel == 0) gCurrentPanel = 1;
    }
  }
  selectPanel(gCurrentPanel, context);
  if (context->panelPopup) SetControl32BitValue(context->panelPopup, gCurrentPanel);
  return status;
}

OSStatus Close(PMPDEContext pdeContext) {
  OSStatus status = OrvelPDEClose(pdeContext);
  PDEShellContext* context = asShell(pdeContext);
  if (!context) return kShellError;
  MakePaneRunning(context);
  forEachPanel(context, [](PDEPanelRecord& record) {
    if (record.interfaceTable.Close) record.interfaceTable.Close(record.panelContext);
  });
  // The pane's worker ends here whatever it is doing, also before it has
  // reported, and Close waits for it: nothing of it runs after the pane.
  endPaperListWorker(context);
  removeOpenHandler(context);
  return status;
}

OSStatus Terminate(PMPDEContext pdeContext, OSStatus status) {
  OSStatus hookStatus = OrvelPDETerminate(pdeContext, status);
  PDEShellContext* context = asShell(pdeContext);
  if (!context) return kShellError;
  // A pane terminated without a Close still ends its worker.
  endPaperListWorker(context);
  if (context->title) CFRelease(context->title);
  forEachPanel(context, [&](PDEPanelRecord& record) {
    if (record.interfaceTable.Terminate) record.interfaceTable.Terminate(record.panelContext, status);
    if (record.title) CFRelease(record.title);
    if (record.kind) CFRelease(record.kind);
  });
  delete context->artworkCache;

  OSStatus lastRemoval = noErr;
  bool removed = false;
  // The shell view's handler holds the context as well: it goes with it.
  removeHandler(&context->shellViewHandler, &lastRemoval, &removed);
  removeHandler(&context->openHandler, &lastRemoval, &removed);
  if (context->openHandlerUPP) DisposeEventHandlerUPP(context->openHandlerUPP);
  context->openHandlerUPP = nullptr;
  if (context->shellHandlerUPP) DisposeEventHandlerUPP(context->shellHandlerUPP);
  removeHandler(&context->windowHandler, &lastRemoval, &removed);
  removeHandler(&context->cancelHandler, &lastRemoval, &removed);

  if (gContext == context) gContext = nullptr;
  // The pane's own printer: another pane's PPD and options stay open.
  const PMPrintSession session = context->printSession;
  std::free(context->panels);
  std::free(context);
  PPDReleasePrintSession(session);
  // Only a pane set up for the maker's printer counted itself a user.
  if (session) NimboFinalize();
  return removed ? lastRemoval : hookStatus;
}
