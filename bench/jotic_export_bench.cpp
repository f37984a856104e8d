// The job-ticket export of a rich job (every feature set, 50 special pages:
// 25 inserts and 25 page exceptions with colour settings) from the ticket
// to a file: the settings copied from the ticket, the document written to a
// temporary file and renamed into place. Beside it the floor: the same
// bytes written with one fwrite to a new file. The export's counter
// "ratio" is its time over the floor's, measured in the same run
// (goal: at most 2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "jotic/JoticExport.h"
#include "platform/cf.h"
#include "platform/print.h"

namespace {

// Times the export of one job ticket against a plain write of the same bytes. Small string helpers
// compose the job as property-list XML, which is parsed into a dictionary and copied item by item
// into a ticket. A fixture made on first use holds that ticket, a temporary folder and the bytes
// of one trial export. Both benchmarks share it: one exports the ticket and writes the floor's
// file in the same iteration, the other does the floor's write alone. The trial export has to come
// first, since its bytes are what the floor writes.
std::string n(const char* key, long v) {
  return std::string("<key>") + key + "</key><integer>" + std::to_string(v) + "</integer>";
}
// The value goes into the XML unchanged, so characters special to XML must arrive already escaped
// as entities.
std::string s(const char* key, const char* v) { return std::string("<key>") + key + "</key><string>" + v + "</string>"; }
// The body must be complete key and value pairs; nested dictionaries are made by passing the
// result of one call into another.
std::string d(const char* key, const std::string& body) { return std::string("<key>") + key + "</key><dict>" + body + "</dict>"; }

// Varies the stock with i so that the entries differ: i = 24 gives type 25, colour 4 and weight
// 104. The result includes the "Stock" key itself, ready to be placed inside a dictionary.
std::string stock(int i) {
  return d("Stock", n("Size", 4) + n("Type", 1 + i % 40) + n("Color", 1 + i % 21) + n("Weight", 80 + i) +
                        s("Description", "Bright &amp; smooth") + n("SidesCoated", 2) + n("kCoatingType", 3) +
                        n("Finish", 2) + n("kGrain", 1) + s("CustomType", "Ordered") + n("Modulus", 5));
}

// The ticket's items as a property-list dictionary body.
std::string richItems() {
  // Built once and used twice, for the options of each page exception and for those of the whole
  // job.
  std::string fullColor = n("FCLightness", 10) + n("FCContrast", -5) + n("FCSaturation", 3) +
                          d("FCColorCast", n("FCCyanRed", 1) + n("FCMagentaGreen", 2) + n("FCYellowBlue", 3)) +
                          n("FCTrapping", 1) + n("FCTrappingFastDirection", 2) + n("FCTrappingSlowDirection", 3) +
                          n("FCBlackOverprint", 1) + s("FCTRC", "Press") + n("RGBImagesProfile", 4) +
                          s("RGBTextAndGraphicsProfile", "Studio RGB") + n("CMYKImagesProfile", 7) +
                          n("CMYKTextAndGraphicsProfile", 2) + s("GrayImagesProfile", "Dot 20") +
                          s("GrayTextAndGraphicsProfile", "Dot 15") + n("DestinationProfile", 1) +
                          n("ImageRendering", 4) + n("TextRendering", 5) + n("GraphicRendering", 2);
  std::string items;
  auto item = [&items](const char* key, const std::string& valueXML) { items += std::string("<key>") + key + "</key>" + valueXML; };
  auto num = [](long v) { return "<integer>" + std::to_string(v) + "</integer>"; };
  item("com.orvel.print.JOTICOptions", "<dict><key>JOTICOptionAll</key><true/></dict>");
  // This item is the stock dictionary itself, not a dictionary with a "Stock" key. The cut drops
  // the key and the opening tag, the literal in front opens the dictionary again, and the closing
  // tag comes from the helper. A change to the helper's output has to be matched in the length cut
  // here.
  item("com.orvel.print.JobLevelStock", "<dict>" + stock(0).substr(std::string("<key>Stock</key><dict>").size()));
  item("com.orvel.print.SpecialPages.FrontCover", "<dict>" + n("SidesImaged", 4) + stock(1) + "</dict>");
  item("com.orvel.print.SpecialPages.BackCover", "<dict>" + n("SidesImaged", 2) + stock(2) + "</dict>");
  std::string inserts = "<array>", exceptions = "<array>";
  // Inserts fall on pages 1, 3 and so on up to 49. Exceptions cover three pages and skip one, 1 to
  // 3, then 5 to 7, up to 97 to 99, so no two of them overlap.
  for (int i = 0; i < 25; ++i) {
    inserts += "<dict>" + n("StartPage", 2 * i + 1) + n("Quantity", 1 + i % 3) + stock(i) + "</dict>";
    exceptions += "<dict>" + n("StartPage", 4 * i + 1) + n("EndPage", 4 * i + 3) + n("SidesImaged", 1 + i % 3) +
                  n("LightenDarken", i % 5) + n("HalftoneScreen", 1 + i % 47) + n("Antialiasing", 2) +
                  n("OutputColor", 2) + stock(i) +
                  d("com.orvel.print.ImageShiftOptionsPage", n("Inches", 1) + n("X1", i) + n("Y1", -i)) +
                  d("FullColorOptionsPage", fullColor) + "</dict>";
  }
  item("com.orvel.print.SpecialPages.InsertList", inserts + "</array>");
  item("com.orvel.print.SpecialPages.ExceptionList", exceptions + "</array>");
  item("com.orvel.print.NoOfPads", num(3));
  item("com.orvel.print.PadBackCover", "<string>Blank Back Cover</string>");
  item("com.orvel.print.PagesPerPads", num(50));
  item("com.orvel.print.PadLevelStock", "<dict>" + n("Size", 4) + "</dict>");
  // Only the first element spells out std::pair. It fixes the type as a pair of a character
  // pointer and an int, which lets keys of different lengths share one list; the bare braces after
  // it convert to that type.
  for (auto [key, value] : {std::pair{"com.orvel.print.FinishingSlipSheet", 2}, {"com.orvel.print.FinishingOptions", 50},
                            {"com.orvel.print.FinishingZFoldValue", 38}, {"com.orvel.print.FinishingHolePunchValue", 33},
                            {"com.orvel.print.FinishingStaple1Value", 6}, {"com.orvel.print.FinishingSquareFoldValue", 64},
                            {"com.orvel.print.FinishingTrimLengthValue", 1200}, {"com.orvel.print.FinishingOffset", 5},
                            {"com.orvel.print.FinishingOffsetEnableSubset", 1},
                            {"com.orvel.print.FinishingOffsetPagesPerSubset", 10}, {"com.orvel.print.FinishingDuplex", 2},
                            {"com.orvel.print.FinishingOutputDestination", 5}, {"com.orvel.print.Resolution", 4},
                            {"com.orvel.print.OPISubsitution", 2}, {"com.orvel.print.OPIPrescan", 3},
                            {"com.orvel.print.Antialiasing", 2}, {"com.orvel.print.HalftoneScreen", 12},
                            {"com.orvel.print.LightenDarken", 2}, {"com.orvel.print.OutputOrder", 3},
                            {"com.orvel.print.LumoraEmulation", 3}, {"com.orvel.print.AdvancedRotateImage180", 2},
                            {"com.orvel.print.FinishingOutputColor", 2}, {"com.orvel.Act.jotic.On", 3},
                            {"com.orvel.print.PagesToPrintSelected", 1}, {"com.orvel.print.PagesToPrintFrom", 3},
                            {"com.orvel.print.PagesToPrintTo", 90}})
    item(key, num(value));
  item("com.orvel.print.TonerSaver", "<true/>");
  item("com.orvel.Act.jotic.UID", "<string>ann</string>");
  item("com.orvel.Act.jotic.AID", "<string>4711</string>");
  // The parser turns the entities into an ampersand and angle brackets, so these texts reach the
  // ticket with characters that are special in XML.
  for (const char* key : {"com.orvel.print.JobNotesMessage", "com.orvel.print.JobNotesRecipient",
                          "com.orvel.print.JobNotesSheetMessage", "com.orvel.print.JobNotesAdditionalInfo",
                          "com.orvel.print.JobNotesJobName", "com.orvel.print.JobNotesSenderName"})
    item(key, "<string>Deliver to room 4 &amp; call &lt;Ann&gt;</string>");
  item("com.orvel.print.JobType", "<dict>" + n("JobType", 3) + n("SaveDisposition", 2) + n("MediaType", 3) +
                                       s("SavedJobName", "Quarterly") + "</dict>");
  item("com.orvel.print.ImageShiftOptionsJob", "<dict>" + n("Inches", 0) + n("X1", 15) + n("Y2", -7) + "</dict>");
  item("com.orvel.print.HighlightColorOptionsJob",
       "<dict>" + n("HiglightPrintingColor", 13) + n("HighlightColorPrintingRGB", 1) + n("HighlightColorPrintingR", 200) +
           n("HighlightMappingColor", 15) + n("HighlightOrvelMappingColor", 40) + n("HighlightMappingAlgorithm", 2) +
           n("HighlightMismatchAction", 3) + "</dict>");
  item("com.orvel.print.FullColorOptions", "<dict>" + fullColor + "</dict>");
  item("com.orvel.print.BackgroundFormsOptions",
       "<dict>" + s("MergeWithString", "Letterhead") + s("NewFormString", "Saved form") + n("CyclePages", 2) +
           n("Inches", 1) + n("X1", 50) + n("Y1", -25) + "</dict>");
  return items;
}

// A print-settings ticket holding the rich job.
PMTicketRef richTicket() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + richItems() + "</dict></plist>";
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), static_cast<CFIndex>(xml.size()));
  // NULL when the XML does not parse; the count below is then 0 and the ticket comes back without
  // items. A typing slip in the strings above would show up this way.
  auto items = static_cast<CFDictionaryRef>(CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr));
  CFRelease(data);
  PMTicketRef ticket = nullptr;
  PMTicketCreate(nullptr, kPMPrintSettingsTicket, CFSTR("bench"), &ticket);
  CFIndex count = items ? CFDictionaryGetCount(items) : 0;
  // Both arrays are filled in the same order, so keys[i] belongs to values[i]. The entries are
  // borrowed from the dictionary, which is why it is released only after the loop.
  std::vector<const void*> keys(count), values(count);
  if (items) CFDictionaryGetKeysAndValues(items, keys.data(), values.data());
  for (CFIndex i = 0; i < count; ++i)
    PMTicketSetItem(ticket, CFSTR("V"), static_cast<CFStringRef>(keys[i]), values[i], kPMUnlocked);
  if (items) CFRelease(items);
  return ticket;
}

// The state shared by the benchmarks: it owns the folder and the ticket, and does not change after
// construction.
struct Fixture {
  std::filesystem::path dir;
  PMTicketRef ticket = nullptr;
  std::string bytes;  // the exported document
  Fixture() {
    // An array rather than a pointer to a literal, because mkdtemp writes the folder's name into
    // it.
    char pattern[] = "/tmp/jotic-bench-XXXXXX";
    dir = mkdtemp(pattern);
    ticket = richTicket();
    // Runs once outside any timing. The ticket must be filled before this, and the file is read
    // back below to give the floor exactly the document's bytes.
    exportOnce((dir / "first.jotic").string());
    FILE* f = std::fopen((dir / "first.jotic").c_str(), "rb");
    if (f) {
      char buffer[65536];
      // Reads up to 65536 bytes at a time and appends only what arrived, until a read returns 0.
      for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, got);
      std::fclose(f);
    }
  }
  ~Fixture() {
    PMTicketRelease(ticket);
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Copies the settings from the ticket anew on each call, so that the measured time covers the
  // copying as well as the writing.
  OSStatus exportOnce(const std::string& path) const {
    CFMutableDictionaryRef settings = JoticCopyExportSettings(ticket);
    OSStatus status = JoticExportSettingsToFile(settings, path.c_str());
    CFRelease(settings);
    return status;
  }
  // Succeeds only if all the bytes were taken and the close worked, since buffered data may fail
  // to reach the file until then. The close stands first in the condition so that it also runs
  // after a short write.
  bool fwriteOnce(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  }
};

// Built on the first call and destroyed at program exit, so repeated runs of a benchmark do not
// pay for the setup again.
const Fixture& fixture() {
  static Fixture f;
  return f;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_JoticExportRichJob(benchmark::State& state) {
  const Fixture& f = fixture();
  // Separate names keep the floor's write from touching the exported file.
  const std::string target = (f.dir / "job.jotic").string(), floor = (f.dir / "floor.jotic").string();
  double exportTime = 0, floorTime = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (f.exportOnce(target) != noErr) state.SkipWithError("the export failed");
    auto t1 = std::chrono::steady_clock::now();
    // Pausing keeps the floor's write out of the reported time. Both are still timed by hand in
    // the same iteration, so that a slow moment of the disk tends to affect both sides of the
    // ratio.
    state.PauseTiming();
    auto t2 = std::chrono::steady_clock::now();
    if (!f.fwriteOnce(floor)) state.SkipWithError("the floor's write failed");
    auto t3 = std::chrono::steady_clock::now();
    state.ResumeTiming();
    exportTime += seconds(t1 - t0);
    floorTime += seconds(t3 - t2);
  }
  state.counters["bytes"] = static_cast<double>(f.bytes.size());
  // A ratio of sums over all iterations, not a mean of ratios: 300 microseconds of export over 200
  // of floor gives 1.5. The test avoids a division by zero.
  state.counters["ratio"] = floorTime > 0 ? exportTime / floorTime : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_JoticExportRichJob)->Unit(benchmark::kMicrosecond);

// The floor alone: the same bytes with one fwrite to a new file.
void BM_FwriteSameBytes(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::string floor = (f.dir / "floor.jotic").string();
  for (auto _ : state)
    if (!f.fwriteOnce(floor)) state.SkipWithError("the write failed");
  // The same byte count per iteration as in the export benchmark, so the two throughputs compare
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
