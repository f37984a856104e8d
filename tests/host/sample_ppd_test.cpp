// The sample printer's PPD, read with libcups: it names the maker, carries
// the installable options and every option the pane reads, and its
// defaults do not conflict.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace {

// Opens the PPD through libcups anew for each test and closes it after, so choices marked or a
// custom size set in one test do not carry over to the next. The tests read the parsed structure
// directly or ask for an option's choice keywords as a list. A failed open ends the test before
// its body runs.
class SamplePPD : public ::testing::Test {
 protected:
  void SetUp() override {
    ppd_ = ppdOpenFile(ORVEL_SAMPLE_PPD);
    ASSERT_NE(ppd_, nullptr) << ppdErrorString(ppdLastError(nullptr));
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, and ppd_ is then still null.
    if (ppd_) ppdClose(ppd_);
  }
  std::vector<std::string> choices(const char* keyword) const {
    std::vector<std::string> out;
    // An unknown keyword gives an empty list, which the check for missing options relies on.
    if (ppd_option_t* option = ppdFindOption(ppd_, keyword))
      for (int i = 0; i < option->num_choices; ++i) out.push_back(option->choices[i].choice);
    return out;
  }
  ppd_file_t* ppd_ = nullptr;
};

TEST_F(SamplePPD, NamesTheMakersProductionPrinter) {
  EXPECT_STREQ(ppd_->manufacturer, "Orvel");
  EXPECT_STREQ(ppd_->modelname, "Orvel Production 280");
  EXPECT_STREQ(ppd_->nickname, "Orvel Production 280 PS");
}

TEST_F(SamplePPD, InstallableOptionsOfferTheFinishersAndTheBookletMakerWithAllInstalled) {
  ppd_group_t* group = nullptr;
  for (int i = 0; i < ppd_->num_groups; ++i)
    if (std::string(ppd_->groups[i].name) == "InstallableOptions") group = &ppd_->groups[i];
  ASSERT_NE(group, nullptr);
  std::vector<std::string> keywords;
  for (int i = 0; i < group->num_options; ++i) keywords.push_back(group->options[i].keyword);
  // Comparing whole vectors fixes the order as well as the names.
  EXPECT_EQ(keywords, (std::vector<std::string>{"Option1", "Option2"}));
  EXPECT_EQ(choices("Option1"), (std::vector<std::string>{"None", "StdFinisher", "KNQ"}));
  EXPECT_EQ(choices("Option2"), (std::vector<std::string>{"True", "False"}));
  // Marking comes first because ppdFindMarkedChoice and ppdConflicts look only at marked choices.
  ppdMarkDefaults(ppd_);
  EXPECT_STREQ(ppdFindMarkedChoice(ppd_, "Option1")->choice, "KNQ");
  EXPECT_STREQ(ppdFindMarkedChoice(ppd_, "Option2")->choice, "True");
  EXPECT_EQ(ppdConflicts(ppd_), 0);
}

TEST_F(SamplePPD, CarriesTheOptionsThePaneReads) {
  for (const char* keyword : {"Duplex", "OutputBin", "MediaColor", "MediaType", "PageSize", "InputSlot",
                              "Resolution", "VKFrontCoverSheet", "VKBackCoverSheet", "VKSlipSheetPrint",
                              "VKSlipSheetSource", "VKSlipSheetType"})
    EXPECT_FALSE(choices(keyword).empty()) << keyword;
  EXPECT_EQ(choices("Duplex"), (std::vector<std::string>{"None", "DuplexNoTumble", "DuplexTumble"}));
  // The cover and slip-sheet sources offer the trays InputSlot offers.
  for (const char* keyword : {"VKFrontCoverSheet", "VKBackCoverSheet", "VKSlipSheetSource"})
    EXPECT_EQ(choices(keyword), choices("InputSlot")) << keyword;
}

TEST_F(SamplePPD, AllowsCustomPageSizesUpToThirteenByNineteenInches) {
  EXPECT_TRUE(ppd_->variable_sizes);
  // Sizes are in points, 72 to the inch: 13 x 72 = 936 and 19 x 72 = 1368; the minimum, 252 by
  // 360, is 3.5 by 5 inches.
  EXPECT_FLOAT_EQ(ppd_->custom_max[0], 936);
  EXPECT_FLOAT_EQ(ppd_->custom_max[1], 1368);
  EXPECT_FLOAT_EQ(ppd_->custom_min[0], 252);
  EXPECT_FLOAT_EQ(ppd_->custom_min[1], 360);
  ppd_size_t* letter = ppdPageSize(ppd_, "Letter");
  ASSERT_NE(letter, nullptr);
  EXPECT_FLOAT_EQ(letter->width, 612);
  EXPECT_FLOAT_EQ(letter->length, 792);
  // ppdPageSize reads both numbers from the name, as points since no unit follows, and stores them
  // in the PPD's Custom size entry.
  ppd_size_t* custom = ppdPageSize(ppd_, "Custom.300x500");
  ASSERT_NE(custom, nullptr);
  EXPECT_FLOAT_EQ(custom->width, 300);
}

}  // namespace

#pragma GCC diagnostic pop
