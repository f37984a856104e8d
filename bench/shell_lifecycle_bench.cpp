// The shell's cost: a whole pane's lifecycle on the sample printer (factory
// to Release, with the six recording panels of the shell tests' bundle) and
// one panel switch, next to opening the sample PPD with libcups alone, so
// that the shell's share beyond the PPD reads as a ratio.
// libcups marks its PPD interface deprecated; the product reads PPDs through it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <stdlib.h>

#include <string>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "shell/PDEShell.h"

namespace {

// The bundle, the session and the print dialog's window, made once.
struct Stage {
  Stage() {
    static char home[] = "/tmp/shell-bench-XXXXXX";
    if (mkdtemp(home))
      for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, home, 1);
    std::string path = ORVEL_SHELL_TEST_BUNDLE;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFPlugInRegisterFactoryFunction(CFUUIDCreateFromString(nullptr, CFSTR(kOrvelPDEFactoryIDStr)),
                                    OrvelPDEPluginFactory);
    type = CFUUIDCreateFromString(nullptr, CFSTR(kAppPrintDialogTypeIDStr));
    extension = CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr));
    PlatformSessionCreateForPrinter(CFSTR("Bench"), ORVEL_SAMPLE_PPD, "lpd://127.0.0.1/orvel", &session);
    Rect content{60, 60, 631, 640};
    CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &window);
    Rect paneBounds{20, 20, 511, 560};
    CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &pane);
  }
  CFBundleRef bundle = nullptr;
  CFUUIDRef type = nullptr, extension = nullptr;
  PMPrintSession session = nullptr;
  WindowRef window = nullptr;
  ControlRef pane = nullptr;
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
    // Each pane gets a fresh print dialog window, as it would.
    DisposeWindow(s.window);
    Rect content{60, 60, 631, 640};
    CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, &s.window);
    Rect paneBounds{20, 20, 511, 560};
    CreateUserPaneControl(s.window, &paneBounds, kControlSupportsEmbedding, &s.pane);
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

void BM_PPDOpenOnly(benchmark::State& state) {
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(ORVEL_SAMPLE_PPD);
    benchmark::DoNotOptimize(ppd);
    if (ppd) ppdClose(ppd);
  }
}
BENCHMARK(BM_PPDOpenOnly);

}  // namespace
