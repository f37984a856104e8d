// The device profile: loading from the bundle and counting its users, the
// queries and their defaults, values of the wrong type, and the shipped
// profile's own rules (each feature the importer knows is there, at most one
// default keyword, texts unique within a feature).
#include <set>

#include "JoticFixtures.h"

namespace {

using namespace jotictest;

// Each test loads a profile through useProfile or useProductProfile and then puts the Nimbo
// queries to it. Loading adds a user to state that outlives the call, so a test that itself starts
// or ends a use also adjusts the fixture's users_, which keeps the two counts in step.
class DeviceProfile : public JoticTest {};

TEST_F(DeviceProfile, DefaultsFollowTheirRulesInOrder) {
  // The entries are arranged to tell the preferences apart: Number is written before Name in
  // NameAndNumber, yet Name must win, and of two default keywords the one written first must win.
  useProfile(profile({
      {"TwoDefaults", featureBody("TwoDefaults", "<key>Keyword</key><dict>" + keyword("First", true, "a") +
                                                     keyword("Second", true, "b") + "</dict>")},
      {"NameAndNumber", featureBody("NameAndNumber", "<key>Number</key><dict><key>Default</key><integer>7</integer>"
                                                      "</dict><key>Name</key><dict><key>Default</key><string>n</string>"
                                                      "</dict>")},
      {"NumberOnly", featureBody("NumberOnly", "<key>Number</key><dict><key>Default</key><integer>7</integer></dict>")},
      {"NoDefault", featureBody("NoDefault", "<key>Keyword</key><dict>" + keyword("K", false, "k") + "</dict>")},
  }));
  ASSERT_TRUE(NimboProfileLoaded());
  struct Case {
    const char* feature;
    bool found;
    const char* syntax;
    const char* text;  // keyword ID or name; NULL: the number 7
  } cases[] = {{"TwoDefaults", true, "Keyword", "First"},
               {"NameAndNumber", true, "Name", "n"},
               {"NumberOnly", true, "Number", nullptr},
               {"NoDefault", false, nullptr, nullptr}};
  for (const Case& c : cases) {
    CFStringRef id = cfstr(c.feature);
    // Both outputs start with a marker, so a call that finds no default can be shown to leave the
    // caller's variables alone.
    CFStringRef syntax = CFSTR("untouched");
    CFTypeRef value = CFSTR("untouched");
    EXPECT_EQ(NimboGetFeatureDefaultValue(NimboGetFeature(id), &syntax, &value), c.found) << c.feature;
    if (!c.found) {
      EXPECT_TRUE(CFEqual(syntax, CFSTR("untouched")) && CFEqual(value, CFSTR("untouched"))) << c.feature;
    } else {
      EXPECT_EQ(producttest::utf8(syntax), c.syntax) << c.feature;
      if (c.text) {
        EXPECT_EQ(producttest::utf8(static_cast<CFStringRef>(value)), c.text) << c.feature;
      } else {
        // Starting from 0 means that a failed conversion cannot pass the check for 7.
        SInt32 n = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &n);
        EXPECT_EQ(n, 7);
      }
    }
    // Only the ID is released; syntax and value are treated as borrowed from the profile.
    CFRelease(id);
  }
}

TEST_F(DeviceProfile, FeaturesWithAPropertyValueSkipOthersAndWrongTypes) {
  useProfile(profile({
      {"On", featureBody("On", "")},
      {"Off", featureBody("Off", "", "<key>JOTIC</key><false/>")},
      {"NoProperties", "<key>ID</key><string>NoProperties</string>"},
      {"PropertiesNotADictionary", "<key>ID</key><string>X</string><key>Properties</key><string>JOTIC</string>"},
      {"AlsoOn", featureBody("AlsoOn", "")},
  }));
  CFArrayRef on = NimboGetFeaturesWithPropertyAndValue(CFSTR("JOTIC"), kCFBooleanTrue);
  // Asserted, because the next lines read items 0 and 1. Off carries the property with false, and
  // the two entries after it have no property to read, so two of the five match.
  ASSERT_EQ(CFArrayGetCount(on), 2);
  EXPECT_EQ(*str(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(on, 0)), "ID"), "On");
  EXPECT_EQ(*str(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(on, 1)), "ID"), "AlsoOn");
  CFRelease(on);
  CFArrayRef any = NimboGetFeaturesWithProperty(CFSTR("JOTIC"));
  // Any value counts here, so Off with its false joins On and AlsoOn.
  EXPECT_EQ(CFArrayGetCount(any), 3);
  CFRelease(any);
  // A syntax or property of the wrong type counts as absent.
  EXPECT_EQ(NimboGetFeatureSyntax(NimboGetFeature(CFSTR("On")), CFSTR("Keyword")), nullptr);
  EXPECT_EQ(NimboGetFeatureProperty(NimboGetFeature(CFSTR("PropertiesNotADictionary")), CFSTR("JOTIC")), nullptr);
}

TEST_F(DeviceProfile, WrongTypesEverywhereAreAbsentAndNothingCrashes) {
  // Each entry breaks one expected type: an integer ID, a string in place of a keyword, a string
  // as a keyword's Default and as its Properties, an integer Name default and a string Number
  // default.
  useProfile(profile({
      {"Bad", "<key>ID</key><integer>3</integer><key>Properties</key><dict><key>JOTIC</key><true/></dict>"
              "<key>Syntax</key><dict><key>Keyword</key><dict><key>K</key><string>not a keyword</string>"
              "<key>L</key><dict><key>Default</key><string>yes</string><key>Properties</key><string>x</string></dict>"
              "</dict><key>Name</key><dict><key>Default</key><integer>1</integer></dict><key>Number</key>"
              "<dict><key>Default</key><string>1</string></dict></dict>"},
  }));
  // The lookup goes by the entry's key, so the feature is found although its own ID is an integer.
  NimboFeature bad = NimboGetFeature(CFSTR("Bad"));
  ASSERT_NE(bad, nullptr);
  // Null is passed for both outputs, so the query must also work for a caller who only wants the
  // yes or no.
  EXPECT_FALSE(NimboGetFeatureDefaultValue(bad, nullptr, nullptr));
  CFArrayRef keywords = NimboGetKeywordsWithPropertyAndValue(bad, CFSTR("JOTICValue"), CFSTR("x"));
  // No match gives an empty array, not null, and the caller still releases it.
  EXPECT_EQ(CFArrayGetCount(keywords), 0);
  CFRelease(keywords);
  // The importer runs over it: the ID is no string, so no rule applies.
  ASSERT_EQ(import(jotic(el("sides", "keyword", "one-sided"))), noErr);
  EXPECT_EQ(CFDictionaryGetCount(settings_), 0);
}

TEST_F(DeviceProfile, AMissingOrForeignResourceLeavesNoProfile) {
  for (const std::string& text : {std::string(), std::string("not a property list"),
                                  std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")}) {
    useProfile(text);
    EXPECT_FALSE(NimboProfileLoaded());
    CFArrayRef features = NimboGetFeaturesWithPropertyAndValue(CFSTR("JOTIC"), kCFBooleanTrue);
    // Without a profile the query still returns an array, so callers can count and release it as
    // usual.
    EXPECT_EQ(CFArrayGetCount(features), 0);
    CFRelease(features);
    // Ends this round's use, so that the next text is loaded by a first user.
    NimboFinalize();
    --users_;
  }
}

TEST_F(DeviceProfile, TheProfileStaysUntilItsLastUserIsGone) {
  useProductProfile();
  useProductProfile();  // a second pane
  // The count goes from two to one here, and the profile must survive it.
  NimboFinalize();      // the first pane's Terminate
  --users_;
  EXPECT_TRUE(NimboProfileLoaded());
  EXPECT_NE(NimboGetFeature(CFSTR("Duplex")), nullptr);
  NimboFinalize();
  --users_;
  EXPECT_FALSE(NimboProfileLoaded());
  NimboFinalize();  // no user left: nothing happens
  EXPECT_FALSE(NimboProfileLoaded());
  // Loading again after the surplus call shows that it did not push the count below zero: one new
  // user is enough to bring the profile back.
  useProductProfile();
  EXPECT_TRUE(NimboProfileLoaded());
}

TEST_F(DeviceProfile, IsReadOncePerBundleAndTakenAgainByALaterFirstUser) {
  useProfile(profile({{"First", featureBody("First", "")}}));
  ASSERT_TRUE(NimboProfileLoaded());
  // Kept to show below that a profile taken again gets a new generation, even when its content is
  // the same.
  const UInt32 generation = NimboProfileGeneration();
  // What the bundle holds does not change while it is loaded: the file is
  // not read again for the next pane.
  writeText(lastProfilePath(), profile({{"Changed", featureBody("Changed", "")}}));
  NimboFinalize();
  --users_;
  EXPECT_FALSE(NimboProfileLoaded());
  NimboInitialize();
  ++users_;
  ASSERT_TRUE(NimboProfileLoaded());
  EXPECT_NE(NimboProfileGeneration(), generation);
  // The file on disk now says Changed, so finding First proves that the text read the first time
  // is used again.
  EXPECT_NE(NimboGetFeature(CFSTR("First")), nullptr);
  EXPECT_EQ(NimboGetFeature(CFSTR("Changed")), nullptr);
  // Another bundle's profile is read from that bundle.
  NimboFinalize();
  --users_;
  useProfile(profile({{"Second", featureBody("Second", "")}}));
  EXPECT_NE(NimboGetFeature(CFSTR("Second")), nullptr);
  EXPECT_EQ(NimboGetFeature(CFSTR("First")), nullptr);
}

TEST_F(DeviceProfile, TheShippedProfileDescribesEveryFeatureOnce) {
  useProductProfile();
  CFArrayRef features = NimboGetFeaturesWithPropertyAndValue(CFSTR("JOTIC"), kCFBooleanTrue);
  // An unknown name ranks just past the last rule, so its rank doubles as the number of rules.
  const CFIndex rules = JOTICImportFeatureRank(CFSTR("no such feature"));
  // A set, so its size counts the distinct rules that have been met.
  std::set<CFIndex> ranks;
  for (CFIndex i = 0; i < CFArrayGetCount(features); ++i) {
    NimboFeature feature = static_cast<NimboFeature>(CFArrayGetValueAtIndex(features, i));
    CFStringRef id = NimboStringValue(feature, CFSTR("ID"));
    ASSERT_NE(id, nullptr);
    const std::string name = producttest::utf8(id);
    CFIndex rank = JOTICImportFeatureRank(id);
    EXPECT_LT(rank, rules) << name << " has no rule";
    ranks.insert(rank);
    // At most one default keyword; the texts of a feature differ.
    if (CFDictionaryRef keywords = NimboGetFeatureSyntax(feature, CFSTR("Keyword"))) {
      // Sized before the call, because CFDictionaryGetKeysAndValues fills a plain C array and does
      // not check its length. The keys are not wanted, hence the null.
      std::vector<const void*> values(static_cast<size_t>(CFDictionaryGetCount(keywords)));
      CFDictionaryGetKeysAndValues(keywords, nullptr, values.data());
      int defaults = 0;
      std::set<std::string> texts;
      for (const void* k : values) {
        auto kw = static_cast<CFDictionaryRef>(k);
        // Comparing pointers is enough since kCFBooleanTrue is a single shared object; the result
        // adds 0 or 1.
        defaults += CFDictionaryGetValue(kw, CFSTR("Default")) == kCFBooleanTrue;
        if (auto text = str(kw, "Properties/JOTICValue")) {
          // The second member is false when the text was already in the set, which reports a
          // duplicate by name.
          EXPECT_TRUE(texts.insert(*text).second) << name << " " << *text;
        }
      }
      EXPECT_LE(defaults, 1) << name;
    }
  }
  // Every rule has its feature (StockCoatingType is read by StockCoating).
  EXPECT_EQ(static_cast<CFIndex>(ranks.size()), rules) << "features missing from the profile";
  EXPECT_NE(NimboGetFeature(CFSTR("StockCoatingType")), nullptr);
  CFRelease(features);
}

}  // namespace
