// WriteJOTIC: which top-level elements each option set writes, in which
// order; the commands of single keys; the stream it writes to.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jotic/JoticExport.h"
#include "jotic/JoticTestSupport.h"
#include "shell/TempFolders.h"

namespace {

using jotictest::Held;
using jotictest::kCapture;
using jotictest::plist;
using jotictest::take;
using Names = std::vector<std::string>;

std::string num(const char* key, long value) {
  return std::string("<key>com.orvel.print.") + key + "</key><integer>" + std::to_string(value) + "</integer>";
}
// Sets exactly one flag in the options dictionary, so a case shows what that flag alone selects.
std::string options(const std::string& which) {
  return "<key>com.orvel.print.JOTICOptions</key><dict><key>" + which + "</key><true/></dict>";
}
// This and the constants below are pieces of a property list body, each a run of complete key and
// value pairs, so a case can join them with + in any order before plist() reads the whole.
const std::string kCovers =
    "<key>com.orvel.print.SpecialPages.FrontCover</key><dict><key>SidesImaged</key><integer>4</integer></dict>"
    "<key>com.orvel.print.SpecialPages.BackCover</key><dict><key>SidesImaged</key><integer>1</integer></dict>";
const std::string kInserts =
    "<key>com.orvel.print.SpecialPages.InsertList</key><array><dict><key>StartPage</key><integer>2</integer></dict></array>";
const std::string kExceptions =
    "<key>com.orvel.print.SpecialPages.ExceptionList</key><array><dict><key>StartPage</key><integer>2</integer>"
    "<key>EndPage</key><integer>3</integer></dict></array>";
const std::string kPads = num("NoOfPads", 2) + "<key>com.orvel.print.PadBackCover</key><string>No Back Cover</string>";

// The written document (validated) and its top-level element names.
Names written(const std::string& settingsBody, int coverFlag = 0, OSStatus expected = noErr) {
  // The cases call this repeatedly on one shared sink, so each take() has to hand back only the
  // latest document. An expected failure also has to leave the sink empty: not even an opening tag
  // may go out before the writer knows that there is nothing to export. The list of names is then
  // empty, and the caller has nothing to compare.
  Held<CFDictionaryRef> settings(plist(settingsBody));
  EXPECT_EQ(WriteJOTICToSink(&kCapture, settings, coverFlag, nullptr), expected);
  std::string text = take();
  if (expected != noErr) {
    EXPECT_EQ(text, "");
    return {};
  }
  EXPECT_EQ(jotictest::validate(text), "") << text;
  // The closing tag is eight characters long and has to be the very end: not even a newline may
  // follow it.
  EXPECT_EQ(text.substr(text.size() - 8), "</jotic>");
  return jotictest::topLevel(text);
}

// With the all option and no feature stored, three elements still appear, filled with defaults.
// This option alone is thus enough for a successful write, which later tests rely on when they add
// a single key.
TEST(WriteJOTIC, OnlyTheShellsOptions) {
  EXPECT_EQ(written(options("JOTICOptionAll")),
            (Names{"media-col", "job-save-disposition", "sides"}));
  Held<CFDictionaryRef> settings(plist(options("JOTICOptionAll")));
  WriteJOTICToSink(&kCapture, settings, 0, nullptr);
  std::string text = take();
  EXPECT_NE(text.find("<x-dimension syntax=\"integer\">21600</x-dimension>"), std::string::npos);
  EXPECT_NE(text.find(">none</save-disposition>"), std::string::npos);
  EXPECT_NE(text.find(">one-sided</sides>"), std::string::npos);
  EXPECT_EQ(text.find("booklet-making"), std::string::npos);  // no square fold or trim stored
}

// A single option writes its own group and leaves the others out, even where the settings hold
// them: the covers case skips the stored insert, the inserts case the stored covers. Pads go with
// the covers. A cover flag of 1 drops cover-back and keeps cover-front. The names are compared as
// whole lists, so an extra or misplaced element fails too.
TEST(WriteJOTIC, SelectionByOptions) {
  struct Case {
    const char* what;
    std::string settings;
    int coverFlag;
    Names names;
  };
  const std::vector<Case> cases = {
      {"covers only", options("JOTICOptionCovers") + kCovers + kInserts + kPads, 0,
       {"cover-front", "cover-back", "pad-printing"}},
      {"covers, flag set", options("JOTICOptionCovers") + kCovers, 1, {"cover-front"}},
      {"inserts only", options("JOTICOptionInserts") + kCovers + kInserts, 0, {"insert-sheet"}},
      {"exceptions only", options("JOTICOptionExceptions") + kExceptions + kInserts, 0, {"page-overrides"}},
      {"all", options("JOTICOptionAll") + kCovers + kInserts + kExceptions + kPads, 0,
       {"media-col", "cover-front", "cover-back", "pad-printing", "insert-sheet", "page-overrides",
        "job-save-disposition", "sides"}},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.settings, c.coverFlag), c.names) << c.what;
}

// Options that select nothing the settings have, and settings without
// options, write nothing at all and say so.
TEST(WriteJOTIC, NothingSelected) {
  // Pads alone don't count as something to export; in the table above they are written because
  // covers are stored with them.
  written(options("JOTICOptionCovers") + kInserts + kPads, 0, kJoticNothingToExportErr);
  written(options("JOTICOptionNothing") + kCovers, 0, kJoticNothingToExportErr);
  written(kCovers, 0, kJoticNothingToExportErr);
}

// A dictionary has no order, so the order of the elements is the writer's own and doesn't come
// from the order of the keys below. One key can give several elements: an image shift with only X1
// stored still writes all four shifts, and the single halftone key writes graphics, images and
// text.
TEST(WriteJOTIC, EveryFeatureInOrder) {
  const std::string all =
      options("JOTICOptionAll") +
      "<key>com.orvel.print.JobNotesJobName</key><string>Job</string>"
      "<key>com.orvel.print.JobNotesSenderName</key><string>ann</string>"
      "<key>com.orvel.print.JobNotesMessage</key><string>Hi</string>" +
      kCovers + kPads + kInserts + kExceptions + num("FinishingSlipSheet", 2) + num("FinishingOptions", 4) +
      num("FinishingStaple1Value", 5) + num("FinishingOffset", 2) + num("FinishingDuplex", 2) +
      num("FinishingOutputDestination", 5) + num("Resolution", 2) +
      "<key>com.orvel.print.ImageShiftOptionsJob</key><dict><key>X1</key><integer>3</integer></dict>"
      "<key>com.orvel.print.HighlightColorOptionsJob</key><dict><key>HiglightPrintingColor</key><integer>1</integer></dict>"
      "<key>com.orvel.print.FullColorOptions</key><dict><key>FCContrast</key><integer>4</integer></dict>" +
      num("OPISubsitution", 2) + num("OPIPrescan", 3) + num("Antialiasing", 1) + num("HalftoneScreen", 7) +
      num("LightenDarken", 3) + "<key>com.orvel.print.TonerSaver</key><true/>" + num("OutputOrder", 2) +
      num("LumoraEmulation", 2) + num("AdvancedRotateImage180", 2) + num("FinishingOutputColor", 1) +
      "<key>com.orvel.print.BackgroundFormsOptions</key><dict><key>MergeWithString</key><string>Logo</string></dict>"
      "<key>com.orvel.Act.jotic.On</key><integer>3</integer>" +
      num("PagesToPrintSelected", 1) + num("PagesToPrintFrom", 1) + num("PagesToPrintTo", 2);
  EXPECT_EQ(written(all),
            (Names{"jotic-operation-attributes", "media-col", "cover-front", "cover-back", "pad-printing", "insert-sheet",
                   "page-overrides", "separator-sheets", "finishings", "job-offset", "job-message-to-operator",
                   "job-save-disposition", "sides", "output-bin", "printer-resolution", "x-side1-image-shift",
                   "x-side2-image-shift", "y-side1-image-shift", "y-side2-image-shift", "highlight-colorant",
                   "adjust-contrast", "opi-image-insertion", "opi-image-pre-scan", "anti-aliasing",
                   "halftone-graphics", "halftone-images", "halftone-text", "adjust-bw-darkness-value", "toner-saver",
                   "page-delivery", "adjust-bw-darkness-mode", "page-rotation", "color-effects-type", "forms-col",
                   "job-accounting-user-id", "job-account-id", "page-ranges"}));
}

// The paper the job prints on is the job stock's; the job's own size kept
// aside while booklet layout is on is not written.
TEST(WriteJOTIC, JobStockSizeNotTheOwnSizeKeptAside) {
  // The two records hold different size numbers so that a mix-up shows: the job stock's 3 has to
  // come out as 27900 by 43200.
  Held<CFDictionaryRef> settings(plist(options("JOTICOptionAll") +
                                       "<key>com.orvel.print.JobLevelStock</key><dict>" + "<key>Size</key><integer>3</integer></dict>"
                                       "<key>com.orvel.print.JobLevelStockOwnSize</key><dict><key>Size</key><integer>4</integer></dict>"));
  ASSERT_EQ(WriteJOTICToSink(&kCapture, settings, 0, nullptr), noErr);
  std::string text = take();
  EXPECT_NE(text.find("<x-dimension syntax=\"integer\">27900</x-dimension>\n\t\t\t\t<y-dimension syntax=\"integer\">43200</y-dimension>"),
            std::string::npos);
  // Searches the whole document for the bare number and key name, so the size kept aside may not
  // turn up under another element either.
  EXPECT_EQ(text.find("21000"), std::string::npos);
  EXPECT_EQ(text.find("OwnSize"), std::string::npos);
}

// The single-key commands: value - 2 for the OPI keys (nothing for the
// unset value), the rotation's two values.
TEST(WriteJOTIC, Commands) {
  struct Case {
    std::string key;
    std::string text;  // expected within the document; empty: the element is absent
    const char* element;
  };
  // For the OPI keys 2 gives 2 - 2 = 0, which is insert, and 4 gives 2, which is
  // pre-scan-and-gather; the two lowest 32-bit integers both write no element. A stored false
  // still writes toner-saver, as none, whereas a rotation of 0 writes nothing. A negative darkness
  // goes through as it is.
  const std::vector<Case> cases = {
      {num("OPISubsitution", 2), "<opi-image-insertion syntax=\"keyword\">insert</opi-image-insertion>", "opi-image-insertion"},
      {num("OPISubsitution", -2147483648L), "", "opi-image-insertion"},
      {num("OPIPrescan", -2147483647L), "", "opi-image-pre-scan"},
      {num("OPIPrescan", 4), "<opi-image-pre-scan syntax=\"keyword\">pre-scan-and-gather</opi-image-pre-scan>", "opi-image-pre-scan"},
      {num("AdvancedRotateImage180", 1), "<page-rotation syntax=\"keyword\">rotate-0</page-rotation>", "page-rotation"},
      {num("AdvancedRotateImage180", 2), "<page-rotation syntax=\"keyword\">rotate-180</page-rotation>", "page-rotation"},
      {num("AdvancedRotateImage180", 0), "", "page-rotation"},
      {"<key>com.orvel.print.TonerSaver</key><false/>", "<toner-saver syntax=\"keyword\">none</toner-saver>", "toner-saver"},
      {num("LightenDarken", -3), "<adjust-bw-darkness-value syntax=\"integer\">-3</adjust-bw-darkness-value>", "adjust-bw"},
  };
  for (const Case& c : cases) {
    // The all option makes the write succeed even when the key itself gives no element. Without an
    // options dictionary each case would end in kJoticNothingToExportErr.
    Held<CFDictionaryRef> settings(plist(options("JOTICOptionAll") + c.key));
    ASSERT_EQ(WriteJOTICToSink(&kCapture, settings, 0, nullptr), noErr);
    std::string text = take();
    if (c.text.empty())
      EXPECT_EQ(text.find(c.element), std::string::npos) << c.key;
    else
      EXPECT_NE(text.find("\t\t" + c.text + "\n"), std::string::npos) << c.key;
  }
}

// Through a real stream: the bytes are those of the sink, and the writer's
// stream is reset afterwards.
TEST(WriteJOTIC, WritesTheFileAndResetsTheStream) {
  shelltest::TempDir dir;
  std::string path = (dir / "out.jotic").string();
  Held<CFDictionaryRef> settings(plist(options("JOTICOptionAll") + kCovers));
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  // The writer leaves the file open. Closing it is the caller's part and has to come before the
  // file is read back, or bytes still in the buffer would be missing.
  EXPECT_EQ(WriteJOTIC(file, settings, 0, nullptr), noErr);
  // A global pointer left set here would dangle as soon as the file is closed on the next line.
  EXPECT_EQ(jotic_ofp, nullptr);
  std::fclose(file);
  // The same settings go to the sink to give the text that the file has to equal byte for byte. A
  // file that can't be read counts as empty and so fails the comparison.
  WriteJOTICToSink(&kCapture, settings, 0, nullptr);
  std::string fromFile = shelltest::readFile(path).value_or("");
  EXPECT_EQ(fromFile, take());
  EXPECT_EQ(jotictest::validate(fromFile), "");
  // Nothing goes anywhere while there is no stream.
  EXPECT_EQ(DevWriteJotic(0, "text", 4), -1);
  // A stream that fails is reported.
  FILE* full = std::fopen("/dev/full", "w");
  // /dev/full refuses writes for lack of space, but not every system has it, so the check is
  // skipped where it can't be opened.
  if (full) {
    // Without a buffer the failure comes at the write itself, while WriteJOTIC can still see it;
    // with one, a short document might fail only in fclose.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(WriteJOTIC(full, settings, 0, nullptr), ioErr);
    std::fclose(full);
  }
}

}  // namespace
