// The panel host: loads the six sub-panels from the bundle, orders their
// ticket synchronisation (the panel on screen last), switches the visible
// panel, handles the shell's events and stamps the shell's own keys into
// the print-settings ticket.
//
// Process-wide state (owned here): gCurrentPanel, lastTabIndex.
#include <cstdlib>

#include "shell/PDEShell.h"
#include "services/TicketAccess.h"
#include "services/Help.h"
#include "platform/system.h"
#include "stock/PrinterPaperList.h"
#include "stock/StockLibrary.h"

// Panels are kept as records numbered from 1, and lastTabIndex is the key by which the host finds
// the one on screen. Loading fills the records; after that, the popup, the two buttons and the two
// panel commands all end in selectPanel, which syncs the panel being left, then the others, and
// moves lastTabIndex. Because that index is shared by the process, the event handler makes its own
// pane the running one before it acts. Stamping the ticket and rebuilding the printer's stock list
// don't touch the records.
SInt32 gCurrentPanel = 0;
SInt32 lastTabIndex = 0;

const CFStringRef PanelInterfaces[] = {
    CFSTR("GetPaperOutputPanelInterface"),      CFSTR("GetSpecialPagesPanelInterface"),
    CFSTR("GetImageOptionsPanelInterface"),     CFSTR("GetJobNotesPanelInterface"),
    CFSTR("GetBookletWatermarkPanelInterface"), CFSTR("GetAdvancedPanelInterface"),
    nullptr,
};

namespace {

constexpr SInt16 kFirstRecordCapacity = 10;
#define kShellClient CFSTR("V")

// NULL when no record carries lastTabIndex, as with 0 before the first panel is shown. The result
// points into the panels array, which addRecord may move, so don't hold it across a load.
PDEPanelRecord* currentPanel(PDEShellContext* context) {
  for (SInt16 i = 0; i < context->panelCount; ++i)
    if (context->panels[i].tabIndex == lastTabIndex) return &context->panels[i];
  return nullptr;
}

// A panel may leave Sync out of its table. The status of a Sync that runs is dropped, so one
// failing panel doesn't stop the others.
void syncPanel(PDEPanelRecord& record, PMPrintSession session, Boolean direction) {
  if (record.interfaceTable.Sync) record.interfaceTable.Sync(record.panelContext, session, direction);
}

CFStringRef copyOrNull(CFStringRef string) {
  return string ? CFStringCreateCopy(kCFAllocatorDefault, string) : nullptr;
}

// Adds the panel to the context's records; false when memory runs out.
bool addRecord(PDEShellContext* context, const PDEPanelInterfaceTable& table, PMPDEContext panelContext,
               CFStringRef title, CFStringRef kind) {
  SInt16 count = static_cast<SInt16>(context->panelCount + 1);
  PDEPanelRecord* records = context->panels;
  // The first panel gets a zeroed block for ten records; each later one resizes the block to
  // exactly count records, so the second add asks for two. On failure the old block still belongs
  // to the context and panelCount is unchanged.
  if (!records)
    records = static_cast<PDEPanelRecord*>(std::calloc(kFirstRecordCapacity, sizeof(PDEPanelRecord)));
  else
    records = static_cast<PDEPanelRecord*>(std::realloc(records, count * sizeof(PDEPanelRecord)));
  if (!records) return false;
  context->panels = records;
  PDEPanelRecord& record = records[count - 1];
  // realloc leaves added bytes undefined, so the record is cleared before it is filled. Its pane
  // stays NULL until Initialize, and selectPanel tests for that.
  record = PDEPanelRecord{};
  record.interfaceTable = table;
  record.panelContext = panelContext;
  record.title = copyOrNull(title);
  record.kind = copyOrNull(kind);
  record.tabIndex = count;
  context->panelCount = count;
  return true;
}

// The next or the previous panel, wrapping around at either end.
SInt32 neighbourPanel(const PDEShellContext* context, bool next) {
  // With six panels, next from 6 gives 7 > 6 and so 1; previous from 1 gives 0 < 1 and so 6. From
  // 0, next gives 1 and previous gives 6.
  if (next) return lastTabIndex + 1 > context->panelCount ? 1 : lastTabIndex + 1;
  return lastTabIndex - 1 < 1 ? context->panelCount : lastTabIndex - 1;
}

void switchToNeighbour(PDEShellContext* context, bool next) {
  SInt32 index = neighbourPanel(context, next);
  selectPanel(index, context);
  // selectPanel has already moved lastTabIndex, so the popup is brought to the same number;
  // handleControlHit ignores a popup hit that carries it.
  if (context->panelPopup) SetControl32BitValue(context->panelPopup, index);
}

OSStatus handleControlHit(PDEShellContext* context, EventRef event) {
  ControlRef control = nullptr;
  if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                        &control) != noErr ||
      !control)
    return eventNotHandledErr;
  ControlID id{};
  // Control IDs are unique only within a signature, so hits on controls that aren't the shell's
  // are passed on before the number is looked at.
  if (GetControlID(control, &id) != noErr || id.signature != kShellSignature) return eventNotHandledErr;
  switch (id.id) {
    case kShellPanelPopupID: {
      SInt32 value = GetControl32BitValue(control);
      // The popup's value is used directly as the 1-based tab index. Choosing the panel already
      // shown causes no sync or redraw.
      if (value == lastTabIndex) return eventNotHandledErr;
      selectPanel(value, context);
      return noErr;
    }
    case kShellNextButtonID:
      switchToNeighbour(context, true);
      return noErr;
    case kShellPreviousButtonID:
      switchToNeighbour(context, false);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

OSStatus handleCommand(PDEShellContext* context, EventRef event) {
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                        &command) != noErr)
    return eventNotHandledErr;
  switch (command.commandID) {
    case kShellCommandHelp:
      return DisplayHelp(context->bundle, nullptr, nullptr);
    case kShellCommandNextPanel:
      switchToNeighbour(context, true);
      return eventNotHandledErr;  // the print dialog sees the command too
    case kShellCommandPreviousPanel:
      switchToNeighbour(context, false);
      return eventNotHandledErr;
    default:
      return eventNotHandledErr;
  }
}

// Sets the value under key, or removes the key when there is no value.
void setOrRemove(PMTicketRef ticket, CFStringRef key, CFStringRef value) {
  if (value)
    PMTicketSetCFString(ticket, kShellClient, key, value, false);
  else
    PMTicketReleaseItem(ticket, key);
}

// Every character of the name lies in U+0020 .. U+00FE.
bool isLatinPrintable(CFStringRef name) {
  CFIndex length = CFStringGetLength(name);
  // The test runs on UTF-16 units, so both halves of a surrogate pair fail it. An é (U+00E9)
  // passes, while ÿ (U+00FF) and a curly apostrophe (U+2019) fail. An empty name passes.
  for (CFIndex i = 0; i < length; ++i) {
    UniChar c = CFStringGetCharacterAtIndex(name, i);
    if (c < 0x20 || c > 0xFE) return false;
  }
  return true;
}

CFTypeRef typedOrNull(CFTypeRef value, CFTypeID type) {
  // NULL is tested first because CFGetTypeID needs a real object. Nothing is retained: the result
  // lives only as long as the container it came from.
  return value && CFGetTypeID(value) == type ? value : nullptr;
}

// The first IPv4 address of the primary interface (caller releases), or NULL.
CFStringRef copyPrimaryAddress(SCDynamicStoreRef store) {
  CFStringRef address = nullptr;
  CFStringRef globalKey =
      SCDynamicStoreKeyCreateNetworkGlobalEntity(kCFAllocatorDefault, kSCDynamicStoreDomainState, kSCEntNetIPv4);
  // Two lookups are chained: the global IPv4 state names the primary interface, say en0, and that
  // interface's own IPv4 state holds the address array. A missing or wrongly typed value at either
  // step gives NULL.
  CFPropertyListRef global = globalKey ? SCDynamicStoreCopyValue(store, globalKey) : nullptr;
  auto globalDict = static_cast<CFDictionaryRef>(typedOrNull(global, CFDictionaryGetTypeID()));
  auto interfaceName = globalDict ? static_cast<CFStringRef>(typedOrNull(
                                        CFDictionaryGetValue(globalDict, kSCDynamicStorePropNetPrimaryInterface),
                                        CFStringGetTypeID()))
                                  : nullptr;
  if (interfaceName) {
    CFStringRef interfaceKey = SCDynamicStoreKeyCreateNetworkInterfaceEntity(
        kCFAllocatorDefault, kSCDynamicStoreDomainState, interfaceName, kSCEntNetIPv4);
    CFPropertyListRef state = interfaceKey ? SCDynamicStoreCopyValue(store, interfaceKey) : nullptr;
    auto stateDict = static_cast<CFDictionaryRef>(typedOrNull(state, CFDictionaryGetTypeID()));
    auto addresses = stateDict ? static_cast<CFArrayRef>(typedOrNull(
                                     CFDictionaryGetValue(stateDict, kSCPropNetIPv4Addresses), CFArrayGetTypeID()))
                               : nullptr;
    if (addresses && CFArrayGetCount(addresses) > 0) {
      auto first = static_cast<CFStringRef>(typedOrNull(CFArrayGetValueAtIndex(addresses, 0), CFStringGetTypeID()));
      // The string belongs to state, which is released just below, so it needs its own reference
      // to outlive it.
      if (first) address = static_cast<CFStringRef>(CFRetain(first));
    }
    if (state) CFRelease(state);
    if (interfaceKey) CFRelease(interfaceKey);
  }
  if (global) CFRelease(global);
  if (globalKey) CFRelease(globalKey);
  return address;
}

// A finished fetch: the printer's list made anew from the fetched stocks.
// A named-paper dialog showing the old list is moved to the new one, so it
// never reads a deleted list.
void rebuildPrinterStockLibraryList() {
  // Unless the fetch is done and has delivered stocks, the existing list stays in use.
  if (gPrinterStockBiDiStatus != kPrinterStockFetchDone || !gPrinterStockListParams.stockList) return;
  StockLibraryList* old = gPrinterStockLibraryList;
  gPrinterStockLibraryList = CreatePrinterStockLibraryList(gPrinterStockListParams.stockList);
  // Without the test of old, a first fetch would match an unset currentStockLibraryList, NULL
  // against NULL, and select the printer's list there. The old list is deleted only after both
  // pointers have moved.
  if (old && currentStockLibraryList == old) currentStockLibraryList = gPrinterStockLibraryList;
  delete old;
}

}  // namespace

void LoadBuiltInPanels(PDEShellContext* context) {
  if (!context || !context->bundle) return;
  // A panel whose getter, interface or Prologue fails is skipped and takes no number, so the later
  // ones move up: without the second name, the third panel becomes tab 2.
  for (const CFStringRef* name = PanelInterfaces; *name; ++name) {
    auto getter =
        reinterpret_cast<PDEPanelInterfaceGetter>(CFBundleGetFunctionPointerForName(context->bundle, *name));
    if (!getter) continue;
    PDEPanelInterface* panel = nullptr;
    getter(&panel);
    if (!panel || !panel->vtable || !panel->vtable->Prologue) continue;
    PMPDEContext panelContext = nullptr;
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 0, maxV = 0;
    if (panel->vtable->Prologue(&panelContext, &creator, &kind, &title, &maxH, &maxV) != noErr) continue;
    // Prologue reports kind before title, while addRecord takes title before kind. The table is
    // copied into the record, and loading stops once memory runs out.
    if (!addRecord(context, *panel->vtable, panelContext, title, kind)) return;
  }
}

void SyncPanels(PDEShellContext* context, PMPrintSession session, Boolean direction) {
  PDEPanelRecord* current = currentPanel(context);
  for (SInt16 i = 0; i < context->panelCount; ++i)
    if (&context->panels[i] != current) syncPanel(context->panels[i], session, direction);
  // Coming last, the panel on screen has the final say when two panels write the same ticket key.
  // With no current panel, the loop has already synced them all.
  if (current) syncPanel(*current, session, direction);
}

void selectPanel(SInt32 index, PDEShellContext* context) {
  if (!context) return;
  PDEPanelRecord* current = currentPanel(context);
  // By the print-dialog extension convention, false has a panel write its settings to the ticket
  // and true has it read them. The panel being left therefore writes first, so that the others
  // read its changes.
  if (current) syncPanel(*current, context->printSession, false);
  if (context->panelFrame) HideControl(context->panelFrame);
  for (SInt16 i = 0; i < context->panelCount; ++i) {
    PDEPanelRecord& record = context->panels[i];
    // Each panel is synced before its pane is shown, so its controls are up to date when they
    // appear. The panel being left is not read back, even when index names it again.
    if (&record != current) syncPanel(record, context->printSession, true);
    if (record.tabIndex == index) {
      if (record.pane) {
        ActivateControl(record.pane);
        SetControlVisibility(record.pane, true, true);
        EnableControl(record.pane);
      }
      // Set only when a record has this index, whereas lastTabIndex below takes any index. One
      // that matches no panel hides every pane and leaves gCurrentPanel as it was.
      gCurrentPanel = index;
    } else if (record.pane) {
      DisableControl(record.pane);
      SetControlVisibility(record.pane, false, false);
      DeactivateControl(record.pane);
    }
  }
  lastTabIndex = index;
  if (context->panelFrame) ShowControl(context->panelFrame);
}

OSStatus pdeShellEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* context = static_cast<PDEShellContext*>(userData);
  if (!context) return eventNotHandledErr;
  // This must come before any dispatch: the handlers below compare with and change lastTabIndex,
  // which may still hold another pane's panel.
  MakePaneRunning(context);
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassControl && kind == kEventControlHit) return handleControlHit(context, event);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) return handleCommand(context, event);
  if (eventClass == kEventClassMenu && kind == kEventMenuEnableItems) return noErr;
  if (eventClass == kEventClassVPDE && kind == kEventVPDEPaperListFetched) {
    rebuildPrinterStockLibraryList();
    return noErr;
  }
  return eventNotHandledErr;
}

void StampShellTicket(PMTicketRef ticket) {
  CFMutableDictionaryRef options = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
  if (options) {
    CFDictionarySetValue(options, CFSTR("JOTICOptionAll"), kCFBooleanTrue);
    PMTicketSetCFDictionary(ticket, kShellClient, CFSTR("com.orvel.print.JOTICOptions"), options, false);
    CFRelease(options);
  }
  // The key is removed at every stamp, so a value already in the ticket doesn't survive.
  PMTicketReleaseItem(ticket, CFSTR("com.orvel.print.RotateBooklet180Degrees"));
  PMTicketSetCFString(ticket, kShellClient, CFSTR("com.orvel.print.ControllerInformation.ControllerFamily"),
                      CFSTR("Cadrel"), false);
  PMTicketSetCFString(ticket, kShellClient, CFSTR("com.orvel.print.ControllerInformation.ControllerVersion"),
                      CFSTR("6.0"), false);

  CFStringRef user = SCDynamicStoreCopyConsoleUser(nullptr, nullptr, nullptr);
  setOrRemove(ticket, CFSTR("com.orvel.print.ClientInformation.UserName"), user);
  if (user) CFRelease(user);

  CFStringRef computer = SCDynamicStoreCopyComputerName(nullptr, nullptr);
  // A name that fails the character test is treated like a missing one: the key is removed, not
  // written in altered form.
  setOrRemove(ticket, CFSTR("com.orvel.print.ClientInformation.ComputerName"),
              computer && isLatinPrintable(computer) ? computer : nullptr);
  if (computer) CFRelease(computer);

  CFStringRef address = nullptr;
  if (SCDynamicStoreRef store = SCDynamicStoreCreate(kCFAllocatorDefault, CFSTR("VPDE"), nullptr, nullptr)) {
    address = copyPrimaryAddress(store);
    CFRelease(store);
  }
  // If the store can't be opened or no address is found, address is still NULL and the key is
  // removed.
  setOrRemove(ticket, CFSTR("com.orvel.print.ClientInformation.IPAddress"), address);
  if (address) CFRelease(address);
}
