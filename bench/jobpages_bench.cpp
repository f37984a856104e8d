// The special pages' costs a user feels: adding 1,000 exception ranges in
// random order (each new range trims, splits or removes the older ones), and
// the Special Pages panel rebuilding its list of 200 rows with the texts of
// every cell, next to filling the same list view with 200 plain rows, so
// that the panel's own share reads as a ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/print.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "stock/JobPagesPanel.h"

namespace {

// Times changes to the special pages' data and to their list view. Ranges drawn from a fixed seed,
// so that runs compare, start at pages 1 to 5000 and cover 1 to 20 pages; they feed the first
// benchmark. The two list benchmarks each build a Panel, which sets up the window, the columns,
// the data and the global context, and then time only refilling and reading the rows. The plain
// variant swaps the cell callback and leaves the rest of the setup alike.
std::vector<ExceptionPage*> randomRanges(int count) {
  std::mt19937 random(1000);
  std::vector<ExceptionPage*> pages;
  for (int i = 0; i < count; ++i) {
    auto* p = new ExceptionPage;
    const SInt32 start = 1 + SInt32(random() % 5000);
    p->setStartPage(start);
    p->setEndPage(start + SInt32(random() % 20));
    pages.push_back(p);
  }
  return pages;
}

// Each iteration starts from an empty list and adds the same ranges one at a time, so the cost of
// a growing list is included. The pages belong to this function and outlive all the iterations.
void BM_AddExceptionRangesInRandomOrder(benchmark::State& state) {
  std::vector<ExceptionPage*> pages = randomRanges(int(state.range(0)));
  for (auto _ : state) {
    ExceptionPageList list;
    for (ExceptionPage* p : pages) {
      const void* one[] = {p};
      // The NULL callbacks keep the array from retaining its values; these are C++ objects, and
      // CFRetain on them would be invalid.
      CFArrayRef array = CFArrayCreate(nullptr, one, 1, nullptr);
      list.add(array);
      CFRelease(array);
    }
    benchmark::DoNotOptimize(list.count());
  }
  for (ExceptionPage* p : pages) delete p;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddExceptionRangesInRandomOrder)->Arg(1000)->Unit(benchmark::kMillisecond);

// The panel's context with a list view in a window, 100 inserts and 100
// exception pages.
struct Panel {
  Panel() {
    // mkdtemp rewrites this static buffer in place. A later Panel finds no X's left in it, so
    // mkdtemp fails and the environment keeps the first folder.
    static char home[] = "/tmp/jobpages-bench-XXXXXX";
    if (mkdtemp(home))
      for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PLATFORM_LOCAL_ROOT"}) setenv(name, home, 1);
    Rect content{60, 60, 560, 600};
    CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &content, &window);
    Rect bounds{10, 10, 400, 500};
    CreateDataBrowserControl(window, &bounds, kDataBrowserListView, &list);
    for (DataBrowserPropertyID column : {'PAGE', 'TYPE', 'ATTR'}) {
      DataBrowserListViewColumnDesc desc{};
      desc.propertyDesc.propertyID = column;
      desc.propertyDesc.propertyType = kDataBrowserTextType;
      desc.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
      desc.headerBtnDesc.minimumWidth = 50;
      desc.headerBtnDesc.maximumWidth = 450;
      AddDataBrowserListViewColumn(list, &desc, kDataBrowserListViewAppendColumn);
    }
    DataBrowserCallbacks callbacks{};
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = SpecialPagesListItemDataCallback;
    SetDataBrowserCallbacks(list, &callbacks);
    context.listView = list;
    context.inserts = new InsertList;
    context.exceptions = new ExceptionPageList;
    // The global points into this object, so a Panel must not be moved, and only one may exist at
    // a time: a second would take over the pointer, and either destructor would clear it.
    _specialPagesContext = &context;
    CFMutableArrayRef inserts = CFArrayCreateMutable(nullptr, 0, nullptr);
    CFMutableArrayRef exceptions = CFArrayCreateMutable(nullptr, 0, nullptr);
    for (SInt32 i = 0; i < 100; ++i) {
      auto* insert = new Insert;
      // For i = 3 the insert starts at page 30 and the exception covers 31 to 35. The exceptions
      // never overlap, so none trims another and the list gets its 200 rows.
      insert->setStartPage(i * 10);
      insert->setQuantity(2);
      insert->stock().setSize(27);
      CFArrayAppendValue(inserts, insert);
      auto* exception = new ExceptionPage;
      exception->setStartPage(i * 10 + 1);
      exception->setEndPage(i * 10 + 5);
      exception->setPlex(2);
      exception->stock().setWeight(120);
      CFArrayAppendValue(exceptions, exception);
    }
    context.inserts->add(inserts);
    context.exceptions->add(exceptions);
    // The originals go away here while the panel lives on, so the two lists must not depend on
    // them after add.
    for (CFIndex i = 0; i < 100; ++i) {
      delete static_cast<const Insert*>(CFArrayGetValueAtIndex(inserts, i));
      delete static_cast<const ExceptionPage*>(CFArrayGetValueAtIndex(exceptions, i));
    }
    CFRelease(inserts);
    CFRelease(exceptions);
  }
  ~Panel() {
    // Cleared before the lists are deleted, so that the global never leads to a dead list.
    _specialPagesContext = nullptr;
    delete context.inserts;
    delete context.exceptions;
    DisposeWindow(window);
  }
  WindowRef window = nullptr;
  ControlRef list = nullptr;
  _SpecialPagesContext context{};
};

// The list rebuilt, then every cell read as the list view draws it.
void BM_RebuildSpecialPagesList(benchmark::State& state) {
  Panel panel;
  for (auto _ : state) {
    UpdateSpecialPagesSummary(panel.list, nullptr, panel.context.inserts, panel.context.exceptions, nullptr);
    auto rows = robot::tableRows(panel.list);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RebuildSpecialPagesList)->Unit(benchmark::kMillisecond);

// Ignores the item and the column and answers with a constant, which keeps any lookup of page data
// out of the floor's time.
OSStatus plainCell(ControlRef, DataBrowserItemID, DataBrowserPropertyID, DataBrowserItemDataRef data, Boolean) {
  return SetDataBrowserItemDataText(data, CFSTR("text"));
}

// The same list view with 200 rows of fixed texts: the toolkit's own share.
void BM_FillListWithPlainRows(benchmark::State& state) {
  Panel panel;
  DataBrowserCallbacks callbacks{};
  InitDataBrowserCallbacks(&callbacks);
  callbacks.u.v1.itemDataCallback = plainCell;
  SetDataBrowserCallbacks(panel.list, &callbacks);
  std::vector<DataBrowserItemID> items;
  // Identifiers start at 1 because 0 is kDataBrowserNoItem.
  for (DataBrowserItemID i = 1; i <= 200; ++i) items.push_back(i);
  for (auto _ : state) {
    // A count of 0 with no item array removes all the rows; without this step the next iteration
    // would add identifiers that are already present.
    RemoveDataBrowserItems(panel.list, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty);
    AddDataBrowserItems(panel.list, kDataBrowserNoItem, 200, items.data(), kDataBrowserItemNoProperty);
    auto rows = robot::tableRows(panel.list);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FillListWithPlainRows)->Unit(benchmark::kMillisecond);

}  // namespace
