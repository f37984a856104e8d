// Installed options read from the "InstallableOptions" group of real PPD
// fixtures: which features each finisher configuration offers, the output
// tray values and labels, loading once per pane, and answers that stay put
// while the PPD's marks change.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/temp_dir.h"
#include "services/PPDAccess.h"
#include "shell/ppd_test_support.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using ppdtest::OpenedPPD;
using ppdtest::String;
using ppdtest::take;
using testsupport::utf8;

// Every feature key of the product's table, and two that no row carries.
const std::vector<std::string> kFeatureKeys = {
    "SlipSheets", "Offset",    "SimpleCatchTrayKey", "StackerTray1Key", "1StapleTL", "1StapleTR",
    "1StapleBL",  "2StaplesL", "2StaplesT",          "2StaplesR",       "2StaplesB", "BindLeft",
    "BindRight",  "Custom",    "WBL",                "1StapleBR",       "ZFoldHalfLeft"};

const std::set<std::string> kStandardFinisher = {
    "SlipSheets", "Offset",    "SimpleCatchTrayKey", "StackerTray1Key", "1StapleTL", "1StapleTR", "1StapleBL",
    "2StaplesL",  "2StaplesT", "2StaplesR",          "2StaplesB",       "BindLeft",  "BindRight"};

std::set<std::string> with(std::set<std::string> base, std::initializer_list<const char*> more) {
  for (const char* key : more) base.insert(key);
  return base;
}

struct FeatureCase {
  const char* fixture;
  bool loads;                        // what LoadInstallableOptions answers
  std::set<std::string> installed;   // the feature keys installed
};

void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.fixture; }

class InstalledFeaturesOf : public ::testing::TestWithParam<FeatureCase> {
 protected:
  void TearDown() override { UnloadInstallableOptions(); }
};

TEST_P(InstalledFeaturesOf, EachFeatureFollowsTheMarkedInstallableOptions) {
  OpenedPPD ppd(GetParam().fixture);
  ASSERT_NE(ppd.get(), nullptr);
  EXPECT_EQ(LoadInstallableOptions(ppd.get(), InstalledFeatures), GetParam().loads);
  for (const std::string& key : kFeatureKeys) {
    String feature(key);
    EXPECT_EQ(getInstalledFeature(feature.get()), GetParam().installed.count(key) == 1) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, InstalledFeaturesOf,
    ::testing::Values(FeatureCase{"Orvel-StdFinisher.ppd", true, kStandardFinisher},  // Option2 False: no "WBL"
                      FeatureCase{"Orvel-KNQ.ppd", true, with(kStandardFinisher, {"Custom", "WBL"})},
                      FeatureCase{"Orvel-NoFinisherOption.ppd", true, {"WBL"}},
                      FeatureCase{"Orvel-ISOLatin1.ppd", false, {}},  // no "InstallableOptions" group
                      // "Option1" unmarked (no default), "Option2" True outside the group
                      FeatureCase{"Orvel-NoDefaults.ppd", false, {}}),
    [](const ::testing::TestParamInfo<FeatureCase>& info) {
      std::string name = info.param.fixture;
      name = name.substr(0, name.find('.'));
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The output trays' ticket values and whether they are installed.
struct TrayCase {
  const char* fixture;
  const char* feature;
  bool installed;
  SInt32 value;  // 99 when the query leaves it untouched
};

void PrintTo(const TrayCase& c, std::ostream* os) { *os << c.fixture << " " << c.feature; }

class TrayTicketValue : public ::testing::TestWithParam<TrayCase> {
 protected:
  void TearDown() override { UnloadInstallableOptions(); }
};

TEST_P(TrayTicketValue, IsTheFirstHoldingRowsValue) {
  OpenedPPD ppd(GetParam().fixture);
  ASSERT_NE(ppd.get(), nullptr);
  LoadInstallableOptions(ppd.get(), InstalledFeatures);
  String feature(GetParam().feature);
  SInt32 value = 99;
  EXPECT_EQ(getInstallableOptionTicketValue(feature.get(), &value), GetParam().installed);
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TrayTicketValue,
                         ::testing::Values(TrayCase{"Orvel-StdFinisher.ppd", "SimpleCatchTrayKey", true, 3},
                                           TrayCase{"Orvel-StdFinisher.ppd", "StackerTray1Key", true, 4},
                                           TrayCase{"Orvel-KNQ.ppd", "SimpleCatchTrayKey", true, 3},
                                           TrayCase{"Orvel-KNQ.ppd", "StackerTray1Key", true, 4},
                                           TrayCase{"Orvel-KNQ.ppd", "Custom", true, 0},
                                           TrayCase{"Orvel-StdFinisher.ppd", "Custom", false, 99},
                                           TrayCase{"Orvel-NoFinisherOption.ppd", "SimpleCatchTrayKey", false, 99},
                                           TrayCase{"Orvel-NoFinisherOption.ppd", "StackerTray1Key", false, 99},
                                           TrayCase{"Orvel-KNQ.ppd", "1StapleBR", false, 99}));

class InstalledOptions : public hosttest::TempDirTest {
 protected:
  void TearDown() override {
    UnloadInstallableOptions();
    if (bundle_) CFRelease(bundle_);
    hosttest::TempDirTest::TearDown();
  }

  // A bundle whose English "Localizable" table names the "Top Tray" label
  // only, so "Main Tray" falls back to the default text.
  CFBundleRef labelBundle() {
    std::filesystem::create_directories(path("Labels.bundle/Contents/Resources/English.lproj"));
    std::ofstream(path("Labels.bundle/Contents/Info.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.orvel.test.labels</string></dict></plist>\n";
    std::ofstream(path("Labels.bundle/Contents/Resources/English.lproj/Localizable.strings"))
        << "\"Top Tray\" = \"Upper Output Tray\";\n";
    bundle_ = ppdtest::createBundle(path("Labels.bundle").string());
    return bundle_;
  }

  std::string label(const char* feature, CFBundleRef bundle) {
    String key(feature);
    return take(CopyLocalizedStringForInstalledFeatureFromPlugin(key.get(), bundle));
  }

  CFBundleRef bundle_ = nullptr;
};

TEST_F(InstalledOptions, EveryQueryBeforeLoadingAnswersNothing) {
  CFBundleRef bundle = labelBundle();
  ASSERT_NE(bundle, nullptr);
  SInt32 value = 99;
  CFStringRef choice = CFSTR("untouched");
  EXPECT_FALSE(getInstalledFeature(CFSTR("SlipSheets")));
  EXPECT_FALSE(getInstallableOptionTicketValue(CFSTR("SimpleCatchTrayKey"), &value));
  EXPECT_EQ(value, 99);
  EXPECT_FALSE(getInstallableOptionValue(CFSTR("Option1"), &choice));
  EXPECT_EQ(utf8(choice), "untouched");
  EXPECT_EQ(label("SimpleCatchTrayKey", bundle), "(null)");
}

TEST_F(InstalledOptions, OptionValuesAreTheMarkedChoices) {
  OpenedPPD ppd("Orvel-NoFinisherOption.ppd");
  ASSERT_TRUE(LoadInstallableOptions(ppd.get(), InstalledFeatures));
  CFStringRef choice = nullptr;
  EXPECT_TRUE(getInstallableOptionValue(CFSTR("Option2"), &choice));
  EXPECT_EQ(utf8(choice), "True");
  EXPECT_TRUE(getInstallableOptionValue(CFSTR("Option3"), &choice));
  EXPECT_EQ(utf8(choice), "True");
  EXPECT_FALSE(getInstallableOptionValue(CFSTR("Option1"), &choice));
  EXPECT_FALSE(getInstallableOptionValue(CFSTR("Duplex"), &choice));  // outside the group
  EXPECT_FALSE(getInstallableOptionValue(nullptr, &choice));
  EXPECT_FALSE(getInstalledFeature(nullptr));
  EXPECT_FALSE(getInstallableOptionTicketValue(nullptr, nullptr));
}

// Only the "InstallableOptions" group counts, and only its options with a
// marked choice.
TEST_F(InstalledOptions, UnmarkedOptionsAndOptionsOutsideTheGroupAreLeftOut) {
  OpenedPPD ppd("Orvel-NoDefaults.ppd");
  ASSERT_NE(ppd.get(), nullptr);
  EXPECT_FALSE(LoadInstallableOptions(ppd.get(), InstalledFeatures));
  EXPECT_EQ(ppd.marked("Option2"), "True");  // marked, but in another group
  CFStringRef choice = CFSTR("untouched");
  EXPECT_FALSE(getInstallableOptionValue(CFSTR("Option1"), &choice));
  EXPECT_FALSE(getInstallableOptionValue(CFSTR("Option2"), &choice));
  EXPECT_EQ(utf8(choice), "untouched");
  SInt32 value = 99;
  EXPECT_FALSE(getInstallableOptionTicketValue(CFSTR("StackerTray1Key"), &value));
  EXPECT_EQ(value, 99);
}

TEST_F(InstalledOptions, TrayLabelsComeFromTheBundlesTable) {
  OpenedPPD ppd("Orvel-KNQ.ppd");
  ASSERT_TRUE(LoadInstallableOptions(ppd.get(), InstalledFeatures));
  CFBundleRef bundle = labelBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(label("SimpleCatchTrayKey", bundle), "Upper Output Tray");
  EXPECT_EQ(label("StackerTray1Key", bundle), "STRING NOT FOUND");
  EXPECT_EQ(label("SlipSheets", bundle), "(null)");  // installed, but without a label
  EXPECT_EQ(label("1StapleBR", bundle), "(null)");
  EXPECT_EQ(label("SimpleCatchTrayKey", nullptr), "(null)");
  EXPECT_EQ(CopyLocalizedStringForInstalledFeatureFromPlugin(nullptr, bundle), nullptr);
}

TEST_F(InstalledOptions, NoTrayLabelWithoutTheFinisher) {
  OpenedPPD ppd("Orvel-NoFinisherOption.ppd");
  ASSERT_TRUE(LoadInstallableOptions(ppd.get(), InstalledFeatures));
  EXPECT_EQ(label("SimpleCatchTrayKey", labelBundle()), "(null)");
}

// Rows without an option always hold; a holding row without a label is
// passed over for the next holding row of the same feature.
TEST_F(InstalledOptions, RowsWithoutOptionAlwaysHold) {
  const _InstalledFeatureMap map[] = {
      {CFSTR("Always"), nullptr, nullptr, CFSTR("Top Tray"), 9},
      {CFSTR("AlwaysUnlabelled"), nullptr, nullptr, nullptr, 0},
      {CFSTR("AlwaysUnlabelled"), CFSTR("Option1"), CFSTR("KNQ"), CFSTR("Top Tray"), 0},
      {CFSTR("Tray"), CFSTR("Option1"), CFSTR("KNQ"), nullptr, 5},
      {CFSTR("Tray"), CFSTR("Option1"), CFSTR("KNQ"), CFSTR("Top Tray"), 6},
      {CFSTR("Tray"), CFSTR("Option2"), CFSTR("True"), CFSTR("Main Tray"), 7},
      {nullptr, nullptr, nullptr, nullptr, 0}};
  OpenedPPD ppd("Orvel-KNQ.ppd");
  ASSERT_TRUE(LoadInstallableOptions(ppd.get(), map));
  CFBundleRef bundle = labelBundle();

  EXPECT_TRUE(getInstalledFeature(CFSTR("Always")));
  SInt32 value = 0;
  EXPECT_TRUE(getInstallableOptionTicketValue(CFSTR("Always"), &value));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(label("Always", bundle), "Upper Output Tray");
  EXPECT_EQ(label("AlwaysUnlabelled", bundle), "(null)");  // the row without option answers at once

  EXPECT_TRUE(getInstallableOptionTicketValue(CFSTR("Tray"), &value));
  EXPECT_EQ(value, 5);  // the first holding row
  EXPECT_EQ(label("Tray", bundle), "Upper Output Tray");  // the first holding row with a label
  EXPECT_FALSE(getInstalledFeature(CFSTR("SlipSheets")));  // only the given table counts
}

TEST_F(InstalledOptions, LoadingTwiceKeepsTheFirstResult) {
  OpenedPPD standard("Orvel-StdFinisher.ppd");
  OpenedPPD knq("Orvel-KNQ.ppd");
  ASSERT_TRUE(LoadInstallableOptions(standard.get(), InstalledFeatures));
  EXPECT_FALSE(LoadInstallableOptions(knq.get(), InstalledFeatures));
  EXPECT_FALSE(getInstalledFeature(CFSTR("Custom")));
  EXPECT_FALSE(getInstalledFeature(CFSTR("WBL")));
  EXPECT_EQ(knq.marked("Option1"), "");  // the refused call left the second PPD's marks alone

  UnloadInstallableOptions();
  EXPECT_FALSE(getInstalledFeature(CFSTR("SlipSheets")));
  UnloadInstallableOptions();  // a second unload does nothing
  ASSERT_TRUE(LoadInstallableOptions(knq.get(), InstalledFeatures));
  EXPECT_TRUE(getInstalledFeature(CFSTR("Custom")));
}

// A load that finds no installed option keeps nothing loaded: the next
// load, of a PPD that has them, is not refused.
TEST_F(InstalledOptions, ALoadThatFindsNothingLeavesNothingLoaded) {
  for (const char* empty : {"Orvel-ISOLatin1.ppd", "Orvel-NoDefaults.ppd"}) {
    SCOPED_TRACE(empty);
    OpenedPPD none(empty);
    ASSERT_NE(none.get(), nullptr);
    EXPECT_FALSE(LoadInstallableOptions(none.get(), InstalledFeatures));
    OpenedPPD knq("Orvel-KNQ.ppd");
    ASSERT_NE(knq.get(), nullptr);
    EXPECT_TRUE(LoadInstallableOptions(knq.get(), InstalledFeatures));
    EXPECT_TRUE(getInstalledFeature(CFSTR("Custom")));
    // Loaded now: a second load keeps the first result.
    EXPECT_FALSE(LoadInstallableOptions(none.get(), InstalledFeatures));
    EXPECT_TRUE(getInstalledFeature(CFSTR("Custom")));
    UnloadInstallableOptions();
    EXPECT_FALSE(getInstalledFeature(CFSTR("Custom")));
  }
}

TEST_F(InstalledOptions, NoPPDLoadsNothing) {
  EXPECT_FALSE(LoadInstallableOptions(nullptr, InstalledFeatures));
  OpenedPPD knq("Orvel-KNQ.ppd");
  EXPECT_TRUE(LoadInstallableOptions(knq.get(), InstalledFeatures));
}

TEST_F(InstalledOptions, AnswersStayWhileThePPDsMarksChange) {
  OpenedPPD ppd("Orvel-StdFinisher.ppd");
  ASSERT_TRUE(LoadInstallableOptions(ppd.get(), InstalledFeatures));
  EXPECT_EQ(ppd.marked("Option1"), "StdFinisher");  // loading marked the defaults
  ppdMarkOption(ppd.get(), "Option1", "None");
  ppdMarkOption(ppd.get(), "Option2", "True");
  EXPECT_TRUE(getInstalledFeature(CFSTR("SlipSheets")));
  EXPECT_FALSE(getInstalledFeature(CFSTR("WBL")));
  ppdMarkDefaults(ppd.get());
  EXPECT_TRUE(getInstalledFeature(CFSTR("BindLeft")));
}

}  // namespace
