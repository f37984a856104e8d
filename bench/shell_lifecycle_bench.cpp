// The pane as a print dialog runs it, on the product's own bundle ("Orvel
// Features.plugin") and the sample printer: a whole lifecycle (factory,
// QueryInterface, Prologue, Initialize, Open, Sync towards the ticket, Close,
// Terminate, Release), the same lifecycle showing each of the six panels in
// turn before Sync, two steps of the shell's next-panel command, and a
// switch through all six panels back to the first, each next to opening the
// sample PPD with libcups alone in the same run, so the figures read as
// ratios on a loaded machine (the all-panel figures carry that ratio as
// their counter "ratio"). Wall time beside CPU time shows any blocking file
// write.
//
// The bundle is loaded through the plug-in calls, as pde-host loads it: the
// product's code runs from the bundle's executable, not from this program.
#include "PaneBench.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace {

// The bundle's plug-in and factory, the session and the print dialog's
// window, made once.
struct Stage : panebench::Dialog {
  Stage() : Dialog(home) {
    CFURLRef url = panebench::createFolderURL(ORVEL_BUNDLE_DIR);
    plugIn = CFPlugInCreate(nullptr, url);
    CFRelease(url);
    if (CFArrayRef factories = plugIn ? CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, plugIn) : nullptr) {
      if (CFArrayGetCount(factories) > 0)
        factory = static_cast<CFUUIDRef>(CFRetain(CFArrayGetValueAtIndex(factories, 0)));
      CFRelease(factories);
    }
  }
  static inline char home[] = "/tmp/shell-lifecycle-bench-XXXXXX";
  CFPlugInRef plugIn = nullptr;
  CFUUIDRef factory = nullptr;
};

Stage& stage() {
  static Stage s;
  return s;
}

// One pane of the extension: the instance, its interface and its context.
struct Pane {
  explicit Pane(Stage& s) {
    if (!s.factory) return;
    instance = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, s.factory, s.type));
    void* answer = nullptr;
    if (instance) (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(s.extension), &answer);
    intf = static_cast<PlugInIntf*>(answer);
  }
  ~Pane() {
    if (intf) {
      auto* header = reinterpret_cast<PMPlugInHeaderInterface*>(intf);
      intf->vtable->plugInHeader.Release(&header);
    }
    if (instance) (*instance)->Release(instance);
  }
  bool open(Stage& s) {
    if (!intf) return false;
    const PlugInIntfVTable* pde = intf->vtable;
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 0, maxV = 0;
    PMPDEFlags flags = 0;
    return pde->Prologue(&context, &creator, &kind, &title, &maxH, &maxV) == noErr &&
           pde->Initialize(context, &flags, nullptr, s.pane, s.session) == noErr && pde->Open(context) == noErr;
  }
  bool close(Stage& s) {
    const PlugInIntfVTable* pde = intf->vtable;
    bool ok = pde->Sync(context, s.session, false) == noErr && pde->Close(context) == noErr;
    return pde->Terminate(context, noErr) == noErr && ok;
  }
  IUnknownVTbl** instance = nullptr;
  PlugInIntf* intf = nullptr;
  PMPDEContext context = nullptr;
};

// A session for the sample printer on a device URI without a host: Open
// starts no paper-list worker. Made once.
PMPrintSession sessionWithoutWorker() {
  static PMPrintSession session = nullptr;
  if (!session) PlatformSessionCreateForPrinter(CFSTR("Bench"), ORVEL_SAMPLE_PPD, "usb:orvel", &session);
  return session;
}

// paperlist 1: the sample printer's device URI, so Open starts the worker
// that asks the printer's host for its paper list and Close ends it;
// paperlist 0: a device URI without a host, no worker, which shows the
// worker's share of the wall time.
void BM_ShellLifecycle(benchmark::State& state) {
  Stage& s = stage();
  PMPrintSession session = s.session;
  if (state.range(0) == 0) s.session = sessionWithoutWorker();
  for (auto _ : state) {
    s.newWindow();
    Pane pane(s);
    if (!pane.open(s) || !pane.close(s)) {
      state.SkipWithError("an entry point failed");
      break;
    }
  }
  s.session = session;
}
BENCHMARK(BM_ShellLifecycle)->ArgName("paperlist")->Arg(1)->Arg(0);

// The shell's next-panel command, as the print dialog's window receives it.
void nextPanel(WindowRef window) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event) != noErr) return;
  HICommand command{};
  command.commandID = 'VFup';
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
}

// Runs body(stage) in a pane opened in a fresh print dialog window, then
// takes the settings and closes the pane.
template <typename Body>
void inOpenPane(benchmark::State& state, Body&& body) {
  Stage& s = stage();
  s.newWindow();
  Pane pane(s);
  if (!pane.open(s)) {
    state.SkipWithError("the pane did not open");
    return;
  }
  body(s);
  pane.close(s);
}

// Two steps of the next-panel command from Paper/Output: Special Pages,
// then the panel after it.
void BM_PanelSwitchAndBack(benchmark::State& state) {
  inOpenPane(state, [&](Stage& s) {
    for (auto _ : state) {
      nextPanel(s.window);
      nextPanel(s.window);
    }
  });
}
BENCHMARK(BM_PanelSwitchAndBack);

constexpr int kPanelCount = 6;

// The shell's panel popup in the print dialog's window, or NULL.
ControlRef panelPopup(WindowRef window) {
  const ControlID id{'Vshl', 16};
  ControlRef popup = nullptr;
  return GetControlByID(window, &id, &popup) == noErr ? popup : nullptr;
}

// Shows each of the six panels in turn, back to the first one; answers
// whether the popup is back where it started.
bool switchThroughAllPanels(WindowRef window) {
  ControlRef popup = panelPopup(window);
  const SInt32 first = popup ? GetControl32BitValue(popup) : -1;
  for (int i = 0; i < kPanelCount; ++i) nextPanel(window);
  return popup && GetControl32BitValue(popup) == first;
}

// Factory to release with every panel shown once between Open and Sync,
// on the sample printer without the paper-list worker.
void BM_ShellLifecycleAllPanels(benchmark::State& state) {
  Stage& s = stage();
  PMPrintSession session = s.session;
  s.session = sessionWithoutWorker();
  panebench::FloorClock clock;
  for (auto _ : state) {
    bool ok = true;
    clock.step(state, [&] {
      s.newWindow();
      Pane pane(s);
      ok = pane.open(s) && switchThroughAllPanels(s.window) && pane.close(s);
    });
    if (!ok) {
      state.SkipWithError("an entry point or a panel switch failed");
      break;
    }
  }
  clock.report(state);
  s.session = session;
}
BENCHMARK(BM_ShellLifecycleAllPanels);

// One switch through all six panels, back to the first, in an open pane.
void BM_PanelSwitchThroughAll(benchmark::State& state) {
  inOpenPane(state, [&](Stage& s) {
    panebench::FloorClock clock;
    for (auto _ : state) {
      bool ok = true;
      clock.step(state, [&] { ok = switchThroughAllPanels(s.window); });
      if (!ok) {
        state.SkipWithError("the panel popup did not come back to the first panel");
        break;
      }
    }
    clock.report(state);
  });
}
BENCHMARK(BM_PanelSwitchThroughAll);

}  // namespace
