// Fetching the printer's paper list from a real IPP printer (ippeveprinter
// on loopback with a media database of 200 entries): RetrievePrinterStockLibrary
// next to the bare libcups exchange (the same request on a fresh connection,
// the answer parsed and freed, nothing converted) against the same printer
// in the same run, so the cost of the conversion and the list shows as a
// ratio. The fetch's time limit is held by a watcher beside the exchange,
// not by libcups' own time-out (with which it polls the socket before each
// of the answer's many small reads), so what the ratio shows is the
// conversion, the list and the watcher.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "stock/PrinterStockFetch.h"
#include "support/IppPrinter.h"

namespace {

constexpr int kEntries = 200;

std::string mediaDatabase() {
  static const char* const kTypes[] = {"stationery", "cardstock", "labels", "pre-cut-tabs", "bond"};
  static const char* const kColors[] = {"white", "blue", "yellow", "ivory", "mauve"};
  std::string text = "ATTR collection media-col-database ";
  for (int i = 0; i < kEntries; ++i) {
    if (i) text += ",";
    text += "{\n MEMBER keyword media-key \"paper-" + std::to_string(i) + "\"\n";
    text += " MEMBER text media-description \"Paper number " + std::to_string(i) + "\"\n";
    text += " MEMBER collection media-size { MEMBER integer x-dimension " + std::to_string(10000 + 50 * i) +
            " MEMBER integer y-dimension " + std::to_string(15000 + 75 * i) + " }\n";
    text += std::string(" MEMBER keyword media-type \"") + kTypes[i % 5] + "\"\n";
    text += std::string(" MEMBER keyword media-color \"") + kColors[i % 5] + "\"\n";
    text += " MEMBER integer media-weight-metric " + std::to_string(60 + i % 200) + "\n";
    text += " MEMBER integer media-order-count " + std::to_string(1 + i % 5) + "\n";
    text += " MEMBER integer media-hole-count " + std::to_string(i % 4) + "\n";
    text += " MEMBER keyword media-front-coating \"glossy\"\n MEMBER keyword media-back-coating \"none\"\n}";
  }
  return text + "\n";
}

ipptest::IppPrinter& printer() {
  static ipptest::IppPrinter thePrinter(mediaDatabase());
  if (!thePrinter.error().empty()) {
    std::fprintf(stderr, "%s\n", thePrinter.error().c_str());
    std::abort();
  }
  return thePrinter;
}

void BM_RetrievePrinterStockLibrary(benchmark::State& state) {
  const int port = printer().port();
  for (auto _ : state) {
    if (RetrievePrinterStockLibrary(CFSTR("localhost"), port) != noErr) state.SkipWithError("fetch failed");
    state.PauseTiming();
    DiscardFetchedPrinterStockList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_RetrievePrinterStockLibrary)->Unit(benchmark::kMillisecond);

void BM_BareLibcupsExchange(benchmark::State& state) {
  const int port = printer().port();
  const std::string uri = "http://localhost:" + std::to_string(port) + "/";
  for (auto _ : state) {
    http_t* http = httpConnect2("localhost", port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/octet-stream");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "media-col-database");
    ipp_t* response = http ? cupsDoFileRequest(http, request, "/", nullptr) : nullptr;
    if (!response) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(response);
    ippDelete(response);
    httpClose(http);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_BareLibcupsExchange)->Unit(benchmark::kMillisecond);

}  // namespace
