// What the pane benchmarks share: a temporary home for the preference
// files, the print dialog's window with the pane's parent user pane, and the
// floor every pane figure is read against, opening the sample PPD with
// libcups alone (BM_PPDOpenOnly, registered by including this header; a
// benchmark that reports its "ratio" counter times one such opening beside
// each of its own steps with FloorClock).
// No process-wide state beyond the benchmark registration.
#pragma once
// libcups marks its PPD interface deprecated; the product reads PPDs through it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <chrono>
#include <stdlib.h>
#include <string.h>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"

namespace panebench {

// HOME, XDG_CONFIG_HOME and PLATFORM_LOCAL_ROOT in a new folder below /tmp
// (template: "/tmp/NAME-XXXXXX", changed in place).
inline void useTemporaryHome(char* folderTemplate) {
  if (mkdtemp(folderTemplate))
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, folderTemplate, 1);
}

// The URL of a bundle folder (caller releases).
inline CFURLRef createFolderURL(const char* path) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                 static_cast<CFIndex>(strlen(path)), true);
}

// A fresh print dialog window (the old one disposed of) with the user pane
// the dialog hands the extension.
inline void newDialogWindow(WindowRef* window, ControlRef* pane) {
  if (*window) DisposeWindow(*window);
  Rect content{60, 60, 631, 640};
  CreateNewWindow(kMovableModalWindowClass, kWindowStandardHandlerAttribute, &content, window);
  Rect paneBounds{20, 20, 511, 560};
  CreateUserPaneControl(*window, &paneBounds, kControlSupportsEmbedding, pane);
}

// The print dialog around a pane: a temporary home, the type and interface
// identifiers it asks a bundle for, a session for the sample printer, and
// its window.
struct Dialog {
  explicit Dialog(char* homeTemplate) {
    useTemporaryHome(homeTemplate);
    type = CFUUIDCreateFromString(nullptr, CFSTR(kAppPrintDialogTypeIDStr));
    extension = CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr));
    PlatformSessionCreateForPrinter(CFSTR("Bench"), ORVEL_SAMPLE_PPD, "lpd://127.0.0.1/orvel", &session);
    newWindow();
  }
  // Each pane gets a fresh print dialog window, as it would.
  void newWindow() { newDialogWindow(&window, &pane); }
  CFUUIDRef type = nullptr, extension = nullptr;
  PMPrintSession session = nullptr;
  WindowRef window = nullptr;
  ControlRef pane = nullptr;
};

// Opens and closes the sample PPD with libcups alone.
inline void openSamplePPD() {
  ppd_file_t* ppd = ppdOpenFile(ORVEL_SAMPLE_PPD);
  benchmark::DoNotOptimize(ppd);
  if (ppd) ppdClose(ppd);
}

inline void BM_PPDOpenOnly(benchmark::State& state) {
  for (auto _ : state) openSamplePPD();
}

// A benchmark's own time beside the floor's in the same run: step() times
// one iteration of the benchmark's work (the state's timing goes on), then
// opens the sample PPD once with the timing paused; report() sets the
// counter "ratio", the work's time over the floor's.
class FloorClock {
 public:
  template <typename Work>
  void step(benchmark::State& state, Work&& work) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    auto t1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    auto t2 = std::chrono::steady_clock::now();
    openSamplePPD();
    auto t3 = std::chrono::steady_clock::now();
    state.ResumeTiming();
    work_ += t1 - t0;
    floor_ += t3 - t2;
  }
  void report(benchmark::State& state) const {
    state.counters["ratio"] = floor_.count() > 0 ? std::chrono::duration<double>(work_) / floor_ : 0;
  }

 private:
  std::chrono::steady_clock::duration work_{}, floor_{};
};
BENCHMARK(BM_PPDOpenOnly);

}  // namespace panebench
