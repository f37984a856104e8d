// The Paper/Output panel's cost: one Sync in each direction of a panel with
// every choice set (saved job, a described stock, booklet with fold and
// staple, pads, offset with subsets, square fold, trim, custom text), and
// the shell's switch away from the panel and back to it, next to opening
// the sample PPD with libcups alone.
// libcups marks its PPD interface deprecated; the product reads PPDs through it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <stdlib.h>

#include <memory>

#include "paperoutput/PaperOutputContext.h"
#include "platform/cf.h"
#include "platform/print.h"
#include "platform/ui.h"
#include "services/ImageImportManager.h"
#include "shell/PDEShell.h"
#include "services/PPDAccess.h"

namespace {

// The product's bundle, the sample printer's session, the print dialog's
// window, the artwork and an opened panel with every choice set, made once.
struct Stage {
  Stage() {
    static char home[] = "/tmp/paperoutput-bench-XXXXXX";
    if (mkdtemp(home))
      for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, home, 1);
    std::string path = ORVEL_BUNDLE_DIR;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    PlatformSessionCreateForPrinter(CFSTR("Bench"), ORVEL_SAMPLE_PPD, "lpd://127.0.0.1/orvel", &session);
    gCurrentPrintSession = session;
    LoadInstallableOptions(PPDGetCurrent(), InstalledFeatures);
    Rect content{60, 60, 531, 592};
    CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute | kWindowCompositingAttribute, &content,
                    &window);
    Rect paneBounds{10, 10, 441, 522};
    CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &pane);
    FSRef resources{};
    CFURLRef resourcesURL = CFBundleCopyResourcesDirectoryURL(bundle);
    CFURLGetFSRef(resourcesURL, &resources);
    CFRelease(resourcesURL);
    artwork = std::make_unique<ImageImportManager>(resources);

    GetPaperOutputPanelInterface(&panel);
    const PDEPanelInterfaceTable* table = panel->vtable;
    OSType creator = 0;
    CFStringRef kind = nullptr, title = nullptr;
    UInt32 maxH = 0, maxV = 0;
    PMPDEFlags flags = 0;
    table->Prologue(&context, &creator, &kind, &title, &maxH, &maxV);
    table->Initialize(context, &flags, nullptr, pane, session);
    table->Open(context);
    setEveryChoice(reinterpret_cast<_PaperOutputContext*>(context));
    table->Sync(context, session, false);
  }

  static void setEveryChoice(_PaperOutputContext* c) {
    c->JobType = kJobTypeSavedJob;
    c->UseJobName = false;
    c->useDefaultLocation = false;
    c->jobLevelStock->setSize(75);
    c->jobLevelStock->setWidth(21000);
    c->jobLevelStock->setLength(29700);
    c->jobLevelStock->setType(1);
    c->jobLevelStock->setColor(3);
    c->jobLevelStock->setWeight(120);
    c->jobLevelStock->setDescription(CFSTR("Bench paper"));
    c->FinishingOutputColor = kOutputColorGrayscale;
    c->FinishingOutputDestination = 2;
    c->FinishingDuplex = kDuplexLongEdge;
    c->BookletLayout = kBookletLayoutOn;
    c->BookletDrawOutlines = kBookletDrawOutlinesYes;
    c->bookletNewSize = 2;
    c->FinishingOptions = kFinishingBookletFold;
    c->FinishingFoldValue = kFoldBookletFoldAndStaple;
    c->FinishingOffset = kOffsetEachSetAndSubset;
    c->FinishingOffsetEnableSubset = 1;
    c->FinishingOffsetPagesPerSubset = 3;
    c->padsEnabled = true;
    c->NoOfPads = 4;
    c->PagesPerPads = 25;
    c->squareFoldEnabled = true;
    c->trimEnabled = true;
    c->FinishingTrimLengthValue = 20000;
    if (c->FinishingCustom) CFRelease(c->FinishingCustom);
    c->FinishingCustom = CFStringCreateCopy(nullptr, CFSTR("Wrap in sets of ten"));
  }

  CFBundleRef bundle = nullptr;
  PMPrintSession session = nullptr;
  WindowRef window = nullptr;
  ControlRef pane = nullptr;
  std::unique_ptr<ImageImportManager> artwork;
  PDEPanelInterface* panel = nullptr;
  PMPDEContext context = nullptr;
};

Stage& stage() {
  static Stage s;
  return s;
}

void BM_PaperOutputSyncToTicket(benchmark::State& state) {
  Stage& s = stage();
  for (auto _ : state) benchmark::DoNotOptimize(s.panel->vtable->Sync(s.context, s.session, false));
}
BENCHMARK(BM_PaperOutputSyncToTicket);

void BM_PaperOutputSyncFromTicket(benchmark::State& state) {
  Stage& s = stage();
  for (auto _ : state) benchmark::DoNotOptimize(s.panel->vtable->Sync(s.context, s.session, true));
}
BENCHMARK(BM_PaperOutputSyncFromTicket);

// The shell's switch from the Paper/Output panel to a second panel (that
// synchronises nothing of its own) and back: the leaving panel writes the
// ticket, the others read it, the panes are hidden and shown.
void BM_PanelSwitchToAndFromPaperOutput(benchmark::State& state) {
  Stage& s = stage();
  PDEPanelRecord records[2]{};
  records[0].interfaceTable = *s.panel->vtable;
  records[0].panelContext = s.context;
  records[0].pane = s.pane;
  records[0].tabIndex = 1;
  records[1].tabIndex = 2;
  PDEShellContext shell{};
  shell.printSession = s.session;
  shell.panels = records;
  shell.panelCount = 2;
  lastTabIndex = 1;
  for (auto _ : state) {
    selectPanel(2, &shell);
    selectPanel(1, &shell);
  }
}
BENCHMARK(BM_PanelSwitchToAndFromPaperOutput);

// The yardstick: libcups opening and closing the sample PPD.
void BM_PpdOpenFileSample(benchmark::State& state) {
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(ORVEL_SAMPLE_PPD);
    benchmark::DoNotOptimize(ppd);
    ppdClose(ppd);
  }
}
BENCHMARK(BM_PpdOpenFileSample);

}  // namespace
