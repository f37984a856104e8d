// The summary lines of settings dictionaries, section by section, with the
// product's own texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jotic/JoticSummary.h"
#include "jotic/JoticTestSupport.h"
#include "panels/ImageShift.h"
#include "support/ProductFixture.h"

namespace {

using Lines = std::vector<std::string>;

// The four headings with their ends, and the four lines of the sections
// without lines of their own, around what a case adds to a section.
struct SummaryCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits only.
  const char* name;
  const char* plist;  // the body of the settings <dict>
  // Only the lines that the case adds under each heading; expected puts the fixed lines around
  // them. An empty list still leaves the heading in place.
  Lines jobNotes, jobSetup, output, imageAdjustment;
};

// Several cases fix what happens to a value without a text. An unknown staple value leaves its
// "Stapling/Finishing: " heading standing alone, while an unknown output location leaves nothing.
// The lowest 32-bit number counts as an unset weight, yet the paper heading still appears because
// the stock dictionary is there. With options 50 both staple values are set, but a single staples
// line is expected, after the fold and the hole punch.
const SummaryCase kSummaryCases[] = {
    {"Empty", "", {}, {}, {}, {}},
    {"JobNotes",
     "<key>com.orvel.print.JobNotesJobName</key><string>Quarterly</string>"
     "<key>com.orvel.print.JobNotesRecipient</key><string>Ann</string>"
     "<key>com.orvel.print.JobNotesMessage</key><string>Room 4</string>",
     {"\t\tJob Name: Quarterly", "\t\tRecipient Name: Ann", "\t\tSpecial Instructions: Room 4"}, {}, {}, {}},
    {"StapleSix",
     "<key>com.orvel.print.FinishingOptions</key><integer>4</integer>"
     "<key>com.orvel.print.FinishingStaple1Value</key><integer>6</integer>",
     {}, {}, {"\t\tStapling/Finishing: ", "\t\t\t1 Staple, Portrait - Bottom Left, Landscape - Top Left"}, {}},
    {"BindSixteen",
     "<key>com.orvel.print.FinishingOptions</key><integer>14</integer>"
     "<key>com.orvel.print.FinishingBindValue</key><integer>16</integer>",
     {}, {}, {"\t\tStapling/Finishing: ", "\t\t\tBind, Portrait - Right, Landscape - Bottom"}, {}},
    {"FoldFortyFive",
     "<key>com.orvel.print.FinishingOptions</key><integer>40</integer>"
     "<key>com.orvel.print.FinishingFoldValue</key><integer>45</integer>",
     {}, {}, {"\t\tStapling/Finishing: ", "\t\t\tC Tri-Fold Inside"}, {}},
    {"HolePunchStapleAndZFold",
     "<key>com.orvel.print.FinishingOptions</key><integer>50</integer>"
     "<key>com.orvel.print.FinishingZFoldValue</key><integer>39</integer>"
     "<key>com.orvel.print.FinishingHolePunchValue</key><integer>33</integer>"
     "<key>com.orvel.print.FinishingStaple1Value</key><integer>1</integer>"
     "<key>com.orvel.print.FinishingStaple2Value</key><integer>13</integer>",
     {}, {},
     {"\t\tStapling/Finishing: ", "\t\t\tZ Fold Half Sheet, Right Bind",
      "\t\t\tHole Punch, Portrait - Top, Landscape - Right", "\t\t\t2 Staples, Portrait - Right, Landscape - Bottom"},
     {}},
    {"AFinishingValueNoTableNamesGivesNoLine",
     "<key>com.orvel.print.FinishingOptions</key><integer>4</integer>"
     "<key>com.orvel.print.FinishingStaple1Value</key><integer>9</integer>",
     {}, {}, {"\t\tStapling/Finishing: "}, {}},
    {"OutputLocationEightAndSlipSheets",
     "<key>com.orvel.print.FinishingOutputDestination</key><integer>8</integer>"
     "<key>com.orvel.print.FinishingSlipSheet</key><integer>2</integer>",
     {}, {}, {"\t\tSlip Sheets: On", "\t\tOutput Location: Top Tray 1"}, {}},
    {"AnUnknownOutputLocationGivesNoLine", "<key>com.orvel.print.FinishingOutputDestination</key><integer>7</integer>",
     {}, {}, {}, {}},
    {"WeightAndTheJobsPaper",
     "<key>com.orvel.print.FinishingDuplex</key><integer>2</integer>"
     "<key>com.orvel.print.JobLevelStock</key><dict><key>Size</key><integer>4</integer>"
     "<key>Weight</key><integer>90</integer><key>Description</key><string>Letterhead</string></dict>",
     {},
     {"\t\t2-Sided: 2-Sided, Long Edge", "\t\tPaper: ", "\t\t\tPaper Size = A4 (210 x 297 mm)",
      "\t\t\tPaper Weight = 90 gsm", "\t\t\tDescription = Letterhead"},
     {}, {}},
    {"AnUnsetWeightGivesNoLine",
     "<key>com.orvel.print.JobLevelStock</key><dict><key>Weight</key><integer>-2147483648</integer></dict>", {},
     {"\t\tPaper: "}, {}, {}},
    {"RotationOn", "<key>com.orvel.print.AdvancedRotateImage180</key><integer>2</integer>", {}, {}, {},
     {"\t\tRotation: On"}},
};

// The parameter interface is added to the product fixture so that TEST_P and TEST_F can share the
// helpers. GetParam may be called only in the TEST_P test.
class SummaryTextTest : public producttest::ProductTest, public ::testing::WithParamInterface<SummaryCase> {
 protected:
  // Each string is copied into a std::string before the holder releases the array on return, so
  // the result does not depend on it.
  static Lines linesOf(CFDictionaryRef settings) {
    jotictest::Held<CFMutableArrayRef> lines(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    buildSummaryText(settings, lines);
    Lines texts;
    for (CFIndex i = 0; i < CFArrayGetCount(lines); ++i)
      texts.push_back(producttest::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(lines, i))));
    return texts;
  }
  // The whole summary: each section's heading, its lines and " ", then
  // four lines " ".
  static Lines expected(const SummaryCase& c) {
    // For the case Empty this gives 12 lines: four headings, each followed by " ", and four more "
    // " at the end.
    Lines all;
    // The order here is the order the summary must have. The lists are held by pointer, so they
    // are not copied.
    const std::pair<const char*, const Lines*> sections[] = {
        {"Job Notes", &c.jobNotes}, {"Job Setup", &c.jobSetup}, {"Output", &c.output},
        {"Image Adjustment", &c.imageAdjustment}};
    for (const auto& [heading, lines] : sections) {
      all.push_back(heading);
      all.insert(all.end(), lines->begin(), lines->end());
      all.push_back(" ");
    }
    all.insert(all.end(), 4, " ");
    return all;
  }
};

TEST_P(SummaryTextTest, TheSettingsAsLines) {
  const SummaryCase& c = GetParam();
  jotictest::Held<CFDictionaryRef> settings(jotictest::plist(c.plist));
  // Whole lists are compared, so an extra, missing or misplaced line in another section fails the
  // case too.
  EXPECT_EQ(linesOf(settings), expected(c));
}

INSTANTIATE_TEST_SUITE_P(Settings, SummaryTextTest, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SummaryTextTest, TheImageShiftOptionIsReadAsItsDictionaryForm) {
  _IS_Options options{};
  options.valid = true;
  options.option = kImageShiftMirrorBoth;
  options.X1 = 10;
  // The dictionary comes from the image shift code itself and is not written by hand, so the
  // summary is tested against the form that code produces.
  jotictest::Held<CFMutableDictionaryRef> shift(ImageShiftCreateTicketFromOptions(&options, 0));
  // Stops the test here, because a null value must not be put into the dictionary below.
  ASSERT_NE(shift.ref, nullptr);
  jotictest::Held<CFMutableDictionaryRef> settings(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(settings, CFSTR("com.orvel.print.ImageShiftOptionsJob"), shift);
  // Only the four lists matter to expected, so name and plist can stay empty. The X1 of 10 does
  // not appear in the line, which names just the option.
  SummaryCase c{"", "", {}, {}, {}, {"\t\tImage Shift: Mirror Both"}};
  EXPECT_EQ(linesOf(settings), expected(c));
}

TEST_F(SummaryTextTest, ASectionAloneAndTheLinesWithoutOwnLines) {
  jotictest::Held<CFDictionaryRef> settings(jotictest::plist(""));
  jotictest::Held<CFMutableArrayRef> lines(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  // These two take a bare value and append to the array directly, so no settings or section
  // heading are involved.
  addStaple(28, lines);
  addHolePunch(31, lines);  // "none": no line
  addHolePunch(35, lines);
  for (auto add : {addSpecialPages, addHLColor, addColor, addImageQuality}) add(settings, lines);
  // One line from the staple, none from hole punch 31, one from hole punch 35 and four from the
  // loop make 6. A wrong count ends the test, because the lines below are fetched by index.
  ASSERT_EQ(CFArrayGetCount(lines), 6);
  EXPECT_EQ(producttest::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(lines, 0))),
            "\t\t\tCenter Staple, Portrait - Bottom, Landscape - Left");
  EXPECT_EQ(producttest::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(lines, 1))),
            "\t\t\tHole Punch, Portrait - Right, Landscape - Bottom");
  for (CFIndex i = 2; i < 6; ++i)
    EXPECT_EQ(producttest::utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(lines, i))), " ");
  // There is no result to check: the test passes if the call returns.
  buildSummaryText(settings, nullptr);  // nowhere to put lines: nothing happens
}

}  // namespace
