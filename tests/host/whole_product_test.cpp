// The whole product end to end on the sample printer: pde-host plays a
// person through all six panels (host/samples/whole-product.script), the
// Advanced panel's Export... button writing the job ticket through the
// put-file dialog; a second pde-host, a fresh print dialog, imports that
// file with the Import... button (host/samples/whole-product-import.script).
// The first ticket holds what each panel wrote, the file is valid against
// the export's grammar, the second ticket holds what the file carries, and
// a picture of every panel and dialog opened is kept for review in
// pictures/whole-product/ beside the test program.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/run_host.h"
#include "host/temp_dir.h"
#include "jotic/JoticTestSupport.h"
#include "platform/cf.h"
#include "support/cf_test_support.h"

namespace {

namespace fs = std::filesystem;

// A number of the ticket: a top-level item, or a member of a dictionary
// item (member set).
struct NumberKey {
  const char* key;
  const char* member;
  SInt32 expected;
};

// What the first run's panels write.
const NumberKey kWritten[] = {
    // Paper/Output: plain stock, two-sided on the long edge, one staple.
    {"com.orvel.print.JobLevelStock", "Type", 1},
    {"com.orvel.print.FinishingDuplex", nullptr, 2},
    {"com.apple.print.PrintSettings.PMDuplexing", nullptr, 2},
    {"com.orvel.print.FinishingOptions", nullptr, 4},
    {"com.orvel.print.FinishingStaple1Value", nullptr, 7},
    {"com.orvel.print.JobType", "JobType", 1},
    // Booklet/Watermark: the watermark on every page; booklet off again.
    {"com.orvel.print.watermark.FirstPageOnly", nullptr, 0},
    {"com.orvel.print.watermark.Option", nullptr, 2},
    // Special Pages: the same front and back cover, printed one-sided.
    {"com.orvel.print.SpecialPages.FrontCover", "SidesImaged", 1},
    {"com.orvel.print.SpecialPages.BackCover", "SidesImaged", 1},
    // Image Options: 300 x 300 dpi, its 42 lpi screen, mirror image.
    {"com.orvel.print.Resolution", nullptr, 1},
    {"com.orvel.print.HalftoneScreen", nullptr, 29},
    {"com.orvel.print.InvertImageOptions", "MirrorImage", 1},
    {"com.orvel.print.InvertImageOptions", "NegativeImage", 0},
    // Advanced: rotated, the job ticket sent, no page range.
    {"com.orvel.print.AdvancedRotateImage180", nullptr, 2},
    {"com.orvel.print.EmitJOTIC", nullptr, 1},
    {"com.orvel.print.PagesToPrintSelected", nullptr, 0},
};

// What the import brings back into a fresh dialog's ticket: every setting
// the file carries.
const NumberKey kImported[] = {
    {"com.orvel.print.JobLevelStock", "Type", 1},
    {"com.orvel.print.FinishingDuplex", nullptr, 2},
    {"com.apple.print.PrintSettings.PMDuplexing", nullptr, 2},
    {"com.orvel.print.FinishingOptions", nullptr, 4},
    {"com.orvel.print.FinishingStaple1Value", nullptr, 7},
    {"com.orvel.print.Resolution", nullptr, 1},
    {"com.orvel.print.HalftoneScreen", nullptr, 29},
    {"com.orvel.print.AdvancedRotateImage180", nullptr, 2},
    {"com.orvel.print.SpecialPages.FrontCover", "SidesImaged", 1},
    {"com.orvel.print.SpecialPages.BackCover", "SidesImaged", 1},
};

// The texts both tickets hold.
struct TextKey {
  const char* key;
  const char* expected;
};
const TextKey kWrittenTexts[] = {
    {"com.orvel.print.watermark.Watermark", "CONFIDENTIAL"},
    {"com.orvel.print.JobNotesSenderName", "Pat Martin"},
    {"com.orvel.print.JobNotesRecipient", "Print Room"},
    {"com.orvel.print.JobNotesSheetMessage", "URGENT"},
};
const TextKey kImportedTexts[] = {
    {"com.orvel.print.JobNotesSenderName", "Pat Martin"},
    {"com.orvel.print.JobNotesSheetMessage", "URGENT"},
    {"com.orvel.print.JobNotesRecipient", "Print Room"},
};

// The pictures the two runs save: one per panel (the script's snapshot
// steps), and each dialog when it shows and when it closes.
const char* const kPictures[] = {
    "PaperOutput.png", "BookletWatermark.png", "SpecialPages.png", "ImageOptions.png", "JobNotes.png",
    "Advanced.png", "AdvancedImported.png", "01-Template-shown.png", "02-Template-closing.png",
    "03-Covers-shown.png", "04-Covers-closing.png", "05-Inserts-shown.png", "06-Inserts-closing.png",
    "07-Production_Exceptions-shown.png", "08-Production_Exceptions-closing.png"};

class WholeProduct : public hosttest::TempDirTest {
 protected:
  // Plays the sample script in the temporary folder, which holds the
  // pictures folder and the exported file; answers the ticket (released by
  // the caller), or NULL after a failure. With a wrapper (a program and its
  // arguments) pde-host runs under it, given the time limit.
  CFDictionaryRef play(const char* script, const char* ticketName, std::vector<std::string> wrapper = {},
                       std::chrono::seconds limit = std::chrono::seconds(60)) {
    fs::create_directories(path("pictures"));
    std::vector<std::string> args = {"--script", script, "--snapshot-dir", path("pictures").string(), "--out",
                                     path(ticketName).string()};
    std::string binary = PDE_HOST_BINARY;
    if (!wrapper.empty()) {
      args.insert(args.begin(), binary);
      args.insert(args.begin(), wrapper.begin() + 1, wrapper.end());
      binary = wrapper.front();
    }
    hosttest::Result r = hosttest::runHost(binary.c_str(), dir_, args, {}, limit);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    return r.status == 0 ? hosttest::parseTicket(hosttest::readFile(path(ticketName))) : nullptr;
  }
  static CFTypeRef member(CFTypeRef dict, const char* name) {
    if (!dict || CFGetTypeID(dict) != CFDictionaryGetTypeID()) return nullptr;
    CFStringRef key = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    CFTypeRef found = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), key);
    CFRelease(key);
    return found;
  }
  static void expectNumbers(CFDictionaryRef ticket, const NumberKey* begin, const NumberKey* end) {
    for (const NumberKey* k = begin; k != end; ++k) {
      CFTypeRef v = hosttest::ticketValue(ticket, k->key);
      if (k->member) v = member(v, k->member);
      EXPECT_EQ(testsupport::int32Of(v, -12345), k->expected) << k->key << " " << (k->member ? k->member : "");
    }
  }
  static void expectTexts(CFDictionaryRef ticket, const TextKey* begin, const TextKey* end) {
    for (const TextKey* k = begin; k != end; ++k) {
      CFTypeRef v = hosttest::ticketValue(ticket, k->key);
      EXPECT_TRUE(v && CFGetTypeID(v) == CFStringGetTypeID()) << k->key;
      if (v && CFGetTypeID(v) == CFStringGetTypeID()) {
        EXPECT_EQ(testsupport::utf8(static_cast<CFStringRef>(v)), k->expected) << k->key;
      }
    }
  }
  // The insert after page 3 and the two-sided exception of pages 5 to 8.
  static void expectSpecialPageLists(CFDictionaryRef ticket) {
    auto inserts = static_cast<CFArrayRef>(hosttest::ticketValue(ticket, "com.orvel.print.SpecialPages.InsertList"));
    ASSERT_TRUE(inserts && CFGetTypeID(inserts) == CFArrayGetTypeID());
    ASSERT_EQ(CFArrayGetCount(inserts), 1);
    CFTypeRef insert = CFArrayGetValueAtIndex(inserts, 0);
    EXPECT_EQ(testsupport::int32Of(member(insert, "StartPage")), 3);
    EXPECT_EQ(testsupport::int32Of(member(insert, "Quantity")), 1);
    auto exceptions =
        static_cast<CFArrayRef>(hosttest::ticketValue(ticket, "com.orvel.print.SpecialPages.ExceptionList"));
    ASSERT_TRUE(exceptions && CFGetTypeID(exceptions) == CFArrayGetTypeID());
    ASSERT_EQ(CFArrayGetCount(exceptions), 1);
    CFTypeRef range = CFArrayGetValueAtIndex(exceptions, 0);
    EXPECT_EQ(testsupport::int32Of(member(range, "StartPage")), 5);
    EXPECT_EQ(testsupport::int32Of(member(range, "EndPage")), 8);
    EXPECT_EQ(testsupport::int32Of(member(range, "SidesImaged")), 2);
  }
};

TEST_F(WholeProduct, EveryPanelThenExportAndImportIntoAFreshDialog) {
  CFDictionaryRef written = play(ORVEL_WHOLE_PRODUCT_SCRIPT, "written.plist");
  ASSERT_NE(written, nullptr);
  expectNumbers(written, std::begin(kWritten), std::end(kWritten));
  expectTexts(written, std::begin(kWrittenTexts), std::end(kWrittenTexts));
  expectSpecialPageLists(written);
  // Booklet went off again: no booklet, and the two-sided choice is back.
  EXPECT_EQ(hosttest::ticketValue(written, "com.orvel.print.BookletLayout"), kCFBooleanFalse);
  auto ppd = static_cast<CFDictionaryRef>(CFDictionaryGetValue(written, CFSTR("PPD")));
  ASSERT_NE(ppd, nullptr);
  EXPECT_TRUE(CFEqual(CFDictionaryGetValue(ppd, CFSTR("Duplex")), CFSTR("DuplexNoTumble")));
  CFRelease(written);

  // The exported file: valid, and carrying each panel's settings.
  const std::string file = hosttest::readFile(path("job.jotic"));
  EXPECT_EQ(jotictest::validate(file), "") << file;
  for (const char* element :
       {"<media-type syntax=\"keyword\">stationery</media-type>", "<cover-front syntax=\"collection\">",
        "<cover-back syntax=\"collection\">", "<insert-after-page-number syntax=\"integer\">3</insert-after-page-number>",
        "<lower-bound syntax=\"integer\">5</lower-bound>", "<upper-bound syntax=\"integer\">8</upper-bound>",
        "<value syntax=\"enum\">22</value>", "<sides syntax=\"keyword\">two-sided-long-edge</sides>",
        "<cross-feed syntax=\"integer\">300</cross-feed>", "<halftone-images syntax=\"keyword\">42-lpi</halftone-images>",
        "<job-sheet-message syntax=\"text\" xml:space=\"preserve\">URGENT</job-sheet-message>",
        "<page-rotation syntax=\"keyword\">rotate-180</page-rotation>",
        "<requesting-user-name syntax=\"name\" xml:space=\"preserve\">Pat Martin</requesting-user-name>"})
    EXPECT_NE(file.find(element), std::string::npos) << element << "\n" << file;

  CFDictionaryRef imported = play(ORVEL_WHOLE_PRODUCT_IMPORT_SCRIPT, "imported.plist");
  ASSERT_NE(imported, nullptr);
  expectNumbers(imported, std::begin(kImported), std::end(kImported));
  expectTexts(imported, std::begin(kImportedTexts), std::end(kImportedTexts));
  expectSpecialPageLists(imported);
  CFRelease(imported);

  // The pictures, kept for review.
  const fs::path kept = fs::path(ORVEL_TEST_BINARY_DIR) / "pictures" / "whole-product";
  fs::create_directories(kept);
  for (const char* name : kPictures) {
    const fs::path picture = path("pictures") / name;
    EXPECT_TRUE(fs::is_regular_file(picture) && fs::file_size(picture) > 0) << name;
    if (fs::is_regular_file(picture)) fs::copy_file(picture, kept / name, fs::copy_options::overwrite_existing);
  }
}

#ifdef ORVEL_VALGRIND
// Both runs under valgrind: no memory error and no block lost (definitely,
// indirectly or possibly) at exit; valgrind's report is kept beside the
// test program. No suppressions are needed.
TEST_F(WholeProduct, BothRunsLoseNoMemoryUnderValgrind) {
  const fs::path reports = fs::path(ORVEL_TEST_BINARY_DIR) / "valgrind";
  fs::create_directories(reports);
  const struct {
    const char* script;
    const char* ticket;
    const char* report;
  } kRuns[] = {{ORVEL_WHOLE_PRODUCT_SCRIPT, "written.plist", "whole-product.log"},
               {ORVEL_WHOLE_PRODUCT_IMPORT_SCRIPT, "imported.plist", "whole-product-import.log"}};
  for (const auto& run : kRuns) {
    const std::string log = (reports / run.report).string();
    CFDictionaryRef ticket = play(run.script, run.ticket,
                                  {ORVEL_VALGRIND, "--leak-check=full", "--errors-for-leak-kinds=definite,indirect,possible",
                                   "--error-exitcode=99", "--num-callers=30", "--log-file=" + log},
                                  std::chrono::seconds(240));
    EXPECT_NE(ticket, nullptr) << run.script << "\n" << hosttest::readFile(log);
    if (ticket) CFRelease(ticket);
  }
  // The import found the file the first run exported.
  CFDictionaryRef imported = hosttest::parseTicket(hosttest::readFile(path("imported.plist")));
  ASSERT_NE(imported, nullptr);
  expectNumbers(imported, std::begin(kImported), std::end(kImported));
  CFRelease(imported);
}
#endif

}  // namespace
