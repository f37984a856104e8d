// PPD access on the sample printer's PPD: opening it with libcups alone, then
// what the pane does with it at Initialize (reading the installed options)
// and for every PPD popup (filling a menu with the non-conflicting choices).
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <cups/ppd.h>

#include <benchmark/benchmark.h>

#include "services/PPDAccess.h"

namespace {

void BM_ppdOpenFile(benchmark::State& state) {
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(ORVEL_SAMPLE_PPD);
    if (!ppd) {
      state.SkipWithError("the sample PPD does not open");
      break;
    }
    ppdClose(ppd);
  }
}
BENCHMARK(BM_ppdOpenFile);

void BM_LoadInstallableOptions(benchmark::State& state) {
  ppd_file_t* ppd = ppdOpenFile(ORVEL_SAMPLE_PPD);
  if (!ppd) {
    state.SkipWithError("the sample PPD does not open");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadInstallableOptions(ppd, InstalledFeatures));
    benchmark::DoNotOptimize(getInstalledFeature(CFSTR("WBL")));
    UnloadInstallableOptions();
  }
  ppdClose(ppd);
}
BENCHMARK(BM_LoadInstallableOptions);

// The menu of one PPD option, filtered by the constraints against the
// defaults; the argument picks the option.
void BM_PPDPopulateMenuWithChoices(benchmark::State& state) {
  static const char* const kKeywords[] = {"OutputBin", "MediaType", "PageSize"};
  const char* name = kKeywords[state.range(0)];
  CFStringRef keyword = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  ppd_file_t* ppd = ppdOpenFile(ORVEL_SAMPLE_PPD);
  MenuRef menu = nullptr;
  if (!ppd || CreateNewMenu(300, 0, &menu) != noErr) {
    state.SkipWithError("no PPD or no menu");
    if (ppd) ppdClose(ppd);
    CFRelease(keyword);
    return;
  }
  UInt16 count = 0;
  for (auto _ : state) count = PPDPopulateMenuWithChoices(menu, ppd, keyword, 'Pmnu', true);
  state.counters["items"] = count;
  state.SetLabel(name);
  DisposeMenu(menu);
  ppdClose(ppd);
  CFRelease(keyword);
}
BENCHMARK(BM_PPDPopulateMenuWithChoices)->DenseRange(0, 2);

}  // namespace
