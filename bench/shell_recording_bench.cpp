// The shell alone: a whole pane's lifecycle on the sample printer (factory
// to Release) with the six recording panels of the shell tests' bundle, and
// one panel switch among them, next to opening the sample PPD with libcups
// alone. The product's own bundle is measured by shell_lifecycle_bench.
#include "PaneBench.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "shell/PDEShell.h"

namespace {

// The bundle, the session and the print dialog's window, made once.
struct Stage : panebench::Dialog {
  Stage() : Dialog(home) {
    CFURLRef url = panebench::createFolderURL(ORVEL_SHELL_TEST_BUNDLE);
    bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFPlugInRegisterFactoryFunction(CFUUIDCreateFromString(nullptr, CFSTR(kOrvelPDEFactoryIDStr)),
                                    OrvelPDEPluginFactory);
  }
  static inline char home[] = "/tmp/shell-bench-XXXXXX";
  CFBundleRef bundle = nullptr;
};

Stage& stage() {
  static Stage s;
  return s;
}

// Factory, QueryInterface, Prologue, Initialize, Open, Sync towards the
// ticket, Close, Terminate, Release of the interface and the instance.
bool runLifecycle(Stage& s) {
  void* instance = OrvelPDEPluginFactory(nullptr, s.type);
  void* answer = nullptr;
  QueryInterface(instance, CFUUIDGetUUIDBytes(s.extension), &answer);
  const PlugInIntfVTable* pde = static_cast<PlugInIntf*>(answer)->vtable;
  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  UInt32 maxH = 0, maxV = 0;
  PMPDEFlags flags = 0;
  bool ok = pde->Prologue(&context, &creator, &kind, &title, &maxH, &maxV) == noErr &&
            pde->Initialize(context, &flags, nullptr, s.pane, s.session) == noErr && pde->Open(context) == noErr &&
            pde->Sync(context, s.session, false) == noErr && pde->Close(context) == noErr;
  ok = pde->Terminate(context, noErr) == noErr && ok;
  auto* header = static_cast<PMPlugInHeaderInterface*>(answer);
  pde->plugInHeader.Release(&header);
  IUnknownRelease(instance);
  return ok;
}

void BM_ShellLifecycle(benchmark::State& state) {
  Stage& s = stage();
  for (auto _ : state) {
    s.newWindow();
    if (!runLifecycle(s)) {
      state.SkipWithError("an entry point failed");
      break;
    }
  }
}
BENCHMARK(BM_ShellLifecycle);

void BM_PanelSwitch(benchmark::State& state) {
  Stage& s = stage();
  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  UInt32 maxH = 0, maxV = 0;
  PMPDEFlags flags = 0;
  if (Prologue(&context, &creator, &kind, &title, &maxH, &maxV) != noErr ||
      Initialize(context, &flags, nullptr, s.pane, s.session) != noErr || Open(context) != noErr) {
    state.SkipWithError("the pane did not open");
    return;
  }
  auto* shell = reinterpret_cast<PDEShellContext*>(context);
  SInt32 next = 2;
  for (auto _ : state) {
    selectPanel(next, shell);
    next = next == shell->panelCount ? 1 : next + 1;
  }
  Close(context);
  Terminate(context, noErr);
}
BENCHMARK(BM_PanelSwitch);

}  // namespace
