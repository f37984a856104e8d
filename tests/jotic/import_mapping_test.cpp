// The feature mapping with the shipped device profile: one table per group
// of rules (sizes, types, coatings, punch, finishing sets, offsets,
// resolutions, special pages and their nesting, cover types, the derived
// finishing option), the job type and forms rules, and the order the
// features are applied in.
#include "JoticFixtures.h"

namespace {

using namespace jotictest;

// The macro is a bare literal so that the compiler joins it to the literal behind it, as in P
// "Resolution". It works only in front of another literal; a key held in a variable has to be
// appended through std::string, as stock() does.
#define P "com.orvel.print."

// One fixture serves whole tables of cases: each call of read() starts from empty settings, so a
// row sees only what its own attributes produced, with the product profile deciding which values
// are known.
class Mapping : public JoticTest {
 protected:
  void SetUp() override {
    JoticTest::SetUp();
    useProductProfile();
  }
  // Imports the job-template attributes into fresh settings.
  void read(const std::string& attributes, const std::string& operation = "") {
    // A row that expects an absent key would fail, or pass for the wrong reason, if the key of the
    // row before were still there.
    CFDictionaryRemoveAllValues(settings_);
    // A failed ASSERT leaves only read(), not the test that called it. The checks after the call
    // still run, against whatever the import stored, so the first message reported is the one to
    // look at.
    ASSERT_EQ(import(jotic(attributes, operation)), noErr);
  }
  // An empty result means that the key is absent, while kUnset is a value that was stored. The
  // tables below depend on that difference: a feature the ticket never mentions leaves no key, one
  // it gives in an unusable form can store kUnset.
  std::optional<SInt32> stock(const char* key) { return num(settings_, std::string(P "JobLevelStock/") + key); }
};

std::string media(const std::string& members) { return col("media-col", members); }
// An empty string leaves the dimension out altogether, which lets a case try a size with one side
// missing. "0" is still written as an element, so missing and zero are separate cases.
std::string size(const std::string& x, const std::string& y) {
  return col("media-size", (x.empty() ? "" : el("x-dimension", "integer", x)) +
                               (y.empty() ? "" : el("y-dimension", "integer", y)));
}
// The values stay in the order given, because the import lets a later value replace an earlier one
// of the same kind. Each call makes one set, so joining two calls gives a ticket with two sets of
// the same name.
std::string finishings(std::initializer_list<const char*> values) {
  std::string members;
  for (const char* v : values) members += el("value", "enum", v);
  return set("finishings", members);
}

// Dimensions are hundredths of a millimetre. A size found in the table stores its code alone,
// without Width and Length. 20000 by 25000 is about 567 by 709 points, inside 432 to 864, so it
// stores code 75 with both measures unchanged. 100000 is about 2835 points and 10000 about 283,
// both outside, and so the size becomes kUnset, as it does when a side is missing or zero.
TEST_F(Mapping, SizesMatchTheTableOrTheCustomLimits) {
  struct Case {
    std::string x, y;
    std::optional<SInt32> size, width, length;
  } cases[] = {{"21600", "27900", 204, {}, {}},  {"21000", "29700", 4, {}, {}},
               {"20000", "25000", 75, 20000, 25000},  // inside the limits (no PPD: 432 to 864 points)
               {"100000", "25000", kUnset, {}, {}}, {"10000", "25000", kUnset, {}, {}},
               {"21000", "", kUnset, {}, {}},       {"0", "29700", kUnset, {}, {}}};
  for (const Case& c : cases) {
    // The checks inside the loop are the same for each row, so the trace is what tells in a
    // failure message which row it came from.
    SCOPED_TRACE(c.x + " x " + c.y);
    read(media(size(c.x, c.y)));
    EXPECT_EQ(stock("Size"), c.size);
    EXPECT_EQ(stock("Width"), c.width);
    EXPECT_EQ(stock("Length"), c.length);
  }
}

// A keyword is looked up by its row, and a name becomes a custom type: 7 with the name kept. An
// order count turns the custom type into 6 and is stored as Modulus, but only when it has the
// integer syntax; the same "5" marked as a keyword is ignored and leaves 7. Without a media-type,
// the recycled and pre-printed marks can still give a type; a colour alone gives none.
TEST_F(Mapping, TypesComeFromTheTypeOrTheMarks) {
  struct Case {
    std::string members;
    std::optional<SInt32> type, modulus;
    std::optional<std::string> custom;
  } cases[] = {
      {el("media-type", "keyword", "stationery"), 1, {}, {}},
      {el("media-type", "keyword", "transparency"), 2, {}, {}},
      {el("media-type", "keyword", "labels") + el("media-order-count", "integer", "5"), 9, 5, {}},
      {el("media-type", "keyword", "full-cut-tabs"), 5, {}, {}},
      {el("media-type", "keyword", "tab-stock"), {}, {}, {}},  // no row: no type
      {el("media-type", "name", "Heavy"), 7, {}, "Heavy"},
      {el("media-type", "name", "Tabbed") + el("media-order-count", "integer", "5"), 6, 5, "Tabbed"},
      {el("media-type", "name", "Tabbed") + el("media-order-count", "keyword", "5"), 7, {}, "Tabbed"},
      {el("media-type", "name", std::string(31, 'n')), {}, {}, {}},  // longer than a custom type may be
      {el("media-recycled", "keyword", "standard"), 10, {}, {}},
      {el("media-pre-printed", "keyword", "letter-head"), 3, {}, {}},
      {el("media-color", "keyword", "red"), {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    read(media(c.members));
    EXPECT_EQ(stock("Type"), c.type);
    EXPECT_EQ(stock("Modulus"), c.modulus);
    EXPECT_EQ(str(settings_, P "JobLevelStock/CustomType"), c.custom);
  }
}

// SidesCoated needs to know both sides: none and none is 1, front only 2, both 3, back only 4. A
// front of "none" with no word about the back stays kUnset. The coating type comes from the front
// if that is coated, otherwise from the back: glossy over matte gives 1, matte on the back alone
// gives 5. Hole counts 0 and 3 have codes of their own, while 2 gives kUnset.
TEST_F(Mapping, CoatingsPunchAndColours) {
  struct Case {
    std::string members;
    std::optional<SInt32> sides, coating, punched, color;
    std::optional<std::string> customColor;
  } cases[] = {
      {el("media-front-coating", "keyword", "glossy") + el("media-back-coating", "keyword", "none"), 2, 1, {}, {}, {}},
      {el("media-front-coating", "keyword", "glossy") + el("media-back-coating", "keyword", "matte"), 3, 1, {}, {}, {}},
      {el("media-back-coating", "keyword", "matte"), 4, 5, {}, {}, {}},
      {el("media-front-coating", "keyword", "none") + el("media-back-coating", "keyword", "none"), 1, kUnset, {}, {},
       {}},
      {el("media-front-coating", "keyword", "none"), kUnset, kUnset, {}, {}, {}},
      {el("media-hole-count", "integer", "0"), {}, {}, 1, {}, {}},
      {el("media-hole-count", "integer", "3"), {}, {}, 2, {}, {}},
      {el("media-hole-count", "integer", "2"), {}, {}, kUnset, {}, {}},
      {el("media-color", "keyword", "ivory"), {}, {}, {}, 11, {}},
      {el("media-color", "keyword", "no-color"), {}, {}, {}, 6, {}},
      // A custom colour is colour 10 with its name.
      {el("media-color", "name", "Sky"), {}, {}, {}, 10, "Sky"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    read(media(c.members));
    EXPECT_EQ(stock("SidesCoated"), c.sides);
    EXPECT_EQ(stock("kCoatingType"), c.coating);
    EXPECT_EQ(stock("Punched"), c.punched);
    EXPECT_EQ(stock("Color"), c.color);
    EXPECT_EQ(str(settings_, P "JobLevelStock/CustomColor"), c.customColor);
  }
}

// Each finishing value fills a slot, and the option is then worked out from the slots together.
// Values 20 and 29 fill two staple slots and give option 9; 20 and 21 share a slot, so 21 leaves
// its 6 there and the option stays 4. Staple with punch gives 49, staple with Z fold 51. Value 13
// sets an option without filling a slot, and 3 sets nothing.
TEST_F(Mapping, FinishingSetsGiveTheKindsAndTheOption) {
  struct Case {
    std::string attributes;
    std::vector<std::pair<const char*, SInt32>> keys;  // the finishing keys stored, all others absent
    std::optional<SInt32> option;
  } cases[] = {
      {finishings({"20"}), {{P "FinishingStaple1Value", 5}}, 4},
      {finishings({"20", "29"}), {{P "FinishingStaple1Value", 5}, {P "FinishingStaple2Value", 11}}, 9},
      {finishings({"20", "21"}), {{P "FinishingStaple1Value", 6}}, 4},  // later values win
      {finishings({"93", "91"}), {{P "FinishingHolePunchValue", 32}, {P "FinishingHolePunchOptions", 4}}, 30},
      {finishings({"23", "96"}), {{P "FinishingStaple1Value", 8}, {P "FinishingHolePunchValue", 34}}, 49},
      {finishings({"1011"}), {{P "FinishingZFoldValue", 38}}, 36},
      {finishings({"22", "1008"}), {{P "FinishingStaple1Value", 7}, {P "FinishingZFoldValue", 39}}, 51},
      {finishings({"50"}), {{P "FinishingBindValue", 15}}, 14},
      {finishings({"110"}), {{P "FinishingFoldValue", 53}}, 24},
      {finishings({"1003"}), {{P "FinishingFoldValue", 41}}, 40},
      {finishings({"13"}), {}, 3},
      {finishings({"3"}), {}, {}},
      // The coil punch's set comes first; the other finishings follow in a
      // set of their own.
      {finishings({"254"}) + finishings({"33"}), {{P "FinishingStapleCenterValue", 27}}, 25},
      {col("finishings-col", el("finishing-template", "name", "Glue &amp; bind")), {}, 22},
      {el("sides", "keyword", "one-sided"), {}, {}},
  };
  // The complete list is checked for each row, so a value landing in a slot the row does not name
  // is a failure too. A finishing key the import learns to store has to be added here, or a stray
  // value under it goes unnoticed.
  const char* const all[] = {P "FinishingStaple1Value",   P "FinishingStaple2Value", P "FinishingStapleCenterValue",
                             P "FinishingHolePunchValue", P "FinishingHolePunchOptions", P "FinishingZFoldValue",
                             P "FinishingBindValue",      P "FinishingFoldValue"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    read(c.attributes);
    for (const char* key : all) {
      std::optional<SInt32> expected;
      // The keys are compared by their text: equal literals in two places need not have the same
      // address. A key without a pair in the row leaves the expected value empty, which demands
      // that it is absent.
      for (const auto& [k, v] : c.keys)
        if (!std::strcmp(k, key)) expected = v;
      EXPECT_EQ(num(settings_, key), expected) << key;
    }
    EXPECT_EQ(num(settings_, P "FinishingOptions"), c.option);
  }
  // The last row of the table cleared the settings, so the template is imported again to look at
  // its text. The XML parser has already turned the entity into a plain ampersand when the name is
  // stored.
  read(col("finishings-col", el("finishing-template", "name", "Glue &amp; bind")));
  EXPECT_EQ(str(settings_, P "FinishingCustom"), "Glue & bind");
}

// The rule is called directly on hand-made dictionaries, which allows combinations without a
// ticket for each. A fold outranks staples and binding: staple 5 with fold 43 gives 40, not a
// staple option. Staple, punch and Z fold together give 50, where two of them give 49 or 52. A
// slot holding kUnset counts as empty, a staple in the second slot counts like one in the first,
// and an option already present stays when no slot is filled.
TEST_F(Mapping, TheDerivedFinishingOptionFollowsItsOrder) {
  struct Case {
    std::vector<std::pair<const char*, SInt32>> keys;
    std::optional<SInt32> option;
  } cases[] = {
      {{}, {}},  // nothing set: the printer's default stays
      {{{P "FinishingOptions", 22}}, 22},
      {{{P "FinishingStaple1Value", kUnset}}, {}},
      {{{P "FinishingStaple2Value", 10}, {P "FinishingHolePunchValue", 33}}, 49},
      {{{P "FinishingHolePunchValue", 33}, {P "FinishingZFoldValue", 38}}, 52},
      {{{P "FinishingStaple1Value", 5}, {P "FinishingHolePunchValue", 33}, {P "FinishingZFoldValue", 38}}, 50},
      {{{P "FinishingStaple1Value", 5}, {P "FinishingFoldValue", 43}}, 40},
      {{{P "FinishingBindValue", 16}, {P "FinishingFoldValue", 53}}, 24},
  };
  for (const Case& c : cases) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    for (const auto& [key, v] : c.keys) {
      // cfstr() hands over a reference of its own, so the key is released here; the dictionary was
      // made with callbacks that retain its keys and values.
      CFStringRef k = cfstr(key);
      WriteTicketValue(d, k, v);
      CFRelease(k);
    }
    ComputeFinishingOptionKey(d);
    EXPECT_EQ(num(d, P "FinishingOptions"), c.option) << c.keys.size();
    CFRelease(d);
  }
}

// "offset-set" and "offset-subset" combine to 5 in either order, unlike the finishings, where the
// later value wins. An offset without a rule stores nothing. For resolutions the direction
// matters: 1200 across by 600 along the feed is 3, while the reverse pair has no code and gives
// kUnset. No resolution at all leaves no key.
TEST_F(Mapping, OffsetsAndResolutions) {
  auto offset = [](std::initializer_list<const char*> values) {
    std::string members;
    for (const char* v : values) members += el("value", "keyword", v);
    return set("job-offset", members);
  };
  auto resolution = [](const char* cross, const char* feed) {
    return col("printer-resolution", el("cross-feed", "integer", cross) + el("feed-direction", "integer", feed) +
                                         el("units", "integer", "3"),
               "resolution");
  };
  struct Case {
    std::string attributes;
    const char* key;
    std::optional<SInt32> value;
  } cases[] = {
      {offset({"none"}), P "FinishingOffset", 2},
      {offset({"offset-set"}), P "FinishingOffset", 3},
      {offset({"offset-subset"}), P "FinishingOffset", 4},
      {offset({"offset-set", "offset-subset"}), P "FinishingOffset", 5},
      {offset({"offset-subset", "offset-set"}), P "FinishingOffset", 5},
      {offset({"offset-job"}), P "FinishingOffset", {}},
      {"", P "FinishingOffset", {}},  // the panel's printer default stays
      {resolution("300", "300"), P "Resolution", 1},
      {resolution("600", "600"), P "Resolution", 2},
      {resolution("1200", "600"), P "Resolution", 3},
      {resolution("1200", "1200"), P "Resolution", 4},
      {resolution("600", "1200"), P "Resolution", kUnset},
      {"", P "Resolution", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    read(c.attributes);
    EXPECT_EQ(num(settings_, c.key), c.value);
  }
}

// The same attribute goes to different keys by level: sides is stored as FinishingDuplex for the
// job and as SidesImaged for a page range. Both are given here, with different values, so a mix-up
// of the two levels shows.
TEST_F(Mapping, PagesReadTheirOwnFeaturesAndKeepTheJobsKeysOut) {
  read(el("sides", "keyword", "two-sided-long-edge") + el("output-bin", "keyword", "top") +
       set("page-overrides",
           value(set("pages", col("value", el("lower-bound", "integer", "5") + el("upper-bound", "integer", "8"),
                                  "rangeOfInteger")) +
                 el("sides", "keyword", "two-sided-short-edge") + el("adjust-bw-darkness-value", "integer", "-2") +
                 el("x-side1-image-shift", "integer", "150") + media(el("media-color", "keyword", "green")))) +
       set("insert-sheet", value(el("insert-after-page-number", "integer", "0") + el("insert-count", "integer", "2"))));
  EXPECT_EQ(num(settings_, P "FinishingDuplex"), 2);
  EXPECT_EQ(num(settings_, P "FinishingOutputDestination"), 3);
  auto exceptions = static_cast<CFArrayRef>(at(settings_, P "SpecialPages.ExceptionList"));
  // The count is asserted together with the pointer, because asking a missing or empty array for
  // its first element would crash the test program instead of failing the test.
  ASSERT_TRUE(exceptions && CFArrayGetCount(exceptions) == 1);
  // The six entries counted below are the start and end page, SidesImaged, LightenDarken, and the
  // Stock and ImageShiftOptionsPage dictionaries, which count as one each whatever they hold.
  auto page = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(exceptions, 0));
  EXPECT_EQ(num(page, "SidesImaged"), 3);
  EXPECT_EQ(num(page, "LightenDarken"), -2);
  EXPECT_EQ(num(page, "Stock/Color"), 4);
  EXPECT_EQ(num(page, P "ImageShiftOptionsPage/X1"), 150);
  // The pointers can be compared because Core Foundation has a single true object. The shift
  // itself keeps the ticket's number, 150, whereas the offsets of forms are divided by ten.
  EXPECT_EQ(at(page, P "ImageShiftOptionsPage/FullPrecision"), kCFBooleanTrue);
  // Only those: no job-level key, no default of a feature the page lacks.
  EXPECT_EQ(CFDictionaryGetCount(page), 6);
  auto inserts = static_cast<CFArrayRef>(at(settings_, P "SpecialPages.InsertList"));
  ASSERT_TRUE(inserts && CFArrayGetCount(inserts) == 1);
  auto insert = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(inserts, 0));
  EXPECT_EQ(num(insert, "StartPage"), 0);  // before the first page
  EXPECT_EQ(num(insert, "Quantity"), 2);
  EXPECT_EQ(CFDictionaryGetCount(insert), 2);
}

// "print-none" and "no-cover" both end up as 1. A cover described only by its media gets a stock
// but no SidesImaged, so an unknown side count is not mistaken for an unprinted cover.
TEST_F(Mapping, CoverTypes) {
  struct Case {
    std::string members;
    std::optional<SInt32> sides;
  } cases[] = {{el("cover-type", "keyword", "print-none"), 1},  {el("cover-type", "keyword", "print-front"), 2},
               {el("cover-type", "keyword", "print-back"), 3},  {el("cover-type", "keyword", "print-both"), 4},
               {el("cover-type", "keyword", "no-cover"), 1},    {media(el("media-color", "keyword", "pink")), {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    read(col("cover-back", c.members));
    EXPECT_EQ(num(settings_, P "SpecialPages.BackCover/SidesImaged"), c.sides);
    // Nothing about a back cover may create the dictionary of the front one.
    EXPECT_EQ(at(settings_, P "SpecialPages.FrontCover"), nullptr);
  }
  // This looks at what the last row of the table left in the settings, so the pink cover has to
  // stay the last row.
  EXPECT_EQ(num(settings_, P "SpecialPages.BackCover/Stock/Color"), 5);
}

// A location is either kept exactly as written or replaced by the root of the repository. In
// a/../../etc the first step up cancels a and the second leaves the repository; "%2e%2e" is the
// same step in encoded form and is refused as well. A control character or another scheme also
// leads to the default.
TEST_F(Mapping, SaveLocationsMustStayInTheRepository) {
  struct Case {
    const char* location;
    bool kept;
  } cases[] = {{"file:///job-repository/", true},          {"file:///job-repository/a/b", true},
               {"file:///job-repository/a/../../etc", false}, {"file:///job-repository/..", false},
               {"file:///job-repository/%2e%2e/x", false},  {"file:///etc/passwd", false},
               {"http://job-repository/", false},           {"file:///job-repository/a\tb", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    read(col("job-save-disposition", el("save-disposition", "keyword", "save-only") +
                                         set("save-info", value(el("save-location", "uri", c.location)))));
    EXPECT_EQ(str(settings_, P "JobType/SavedJobLocation"), c.kept ? c.location : "file:///job-repository/");
    // Only the location falls back. The job is still one to be saved, with type 3, whether its
    // location was kept or not.
    EXPECT_EQ(num(settings_, P "JobType/JobType"), 3);
  }
}

TEST_F(Mapping, JobTypesHoldsAndForms) {
  // The hold as the export writes it, and in the save disposition.
  read(el("job-hold-until", "keyword", "indefinite"));
  EXPECT_EQ(num(settings_, P "JobType/JobType"), 2);
  read(col("job-save-disposition", el("job-hold-until", "keyword", "indefinite")));
  EXPECT_EQ(num(settings_, P "JobType/JobType"), 2);
  // A normal job: the save disposition "none" sets no job type.
  read(col("job-save-disposition", el("save-disposition", "keyword", "none")));
  // The key has to be absent, not zero or kUnset, for the job to stay a normal one.
  EXPECT_EQ(at(settings_, P "JobType/JobType"), nullptr);

  read(col("job-save-disposition", el("save-disposition", "keyword", "print-save") +
                                       set("save-info", value(el("save-name", "name", "Run 4")))));
  EXPECT_EQ(num(settings_, P "JobType/JobType"), 4);
  // With a name of its own in the ticket, the saved job must not take the job's name as well,
  // which is why the flag checked next is false.
  EXPECT_EQ(str(settings_, P "JobType/SavedJobName"), "Run 4");
  EXPECT_EQ(at(settings_, P "JobType/UseJobName"), kCFBooleanFalse);

  // A new form: job type 9, whatever the save disposition says.
  read(col("job-save-disposition", el("save-disposition", "keyword", "save-only")) +
       col("form-save", set("form-save-info", value(el("form-save-name", "name", "Memo")))));
  // "save-only" by itself gives type 3, as the save locations above show, so a 9 here proves that
  // the form wins.
  EXPECT_EQ(num(settings_, P "JobType/JobType"), 9);
  EXPECT_EQ(str(settings_, P "BackgroundFormsOptions/NewFormString"), "Memo");
  EXPECT_EQ(at(settings_, P "BackgroundFormsOptions/UseExistingForm"), nullptr);

  // A form to merge with; the offsets kept in tenths of a millimetre.
  read(set("forms-col", value(el("form-name", "name", "Logo") + el("form-cycle-start", "integer", "2") +
                              el("forms-x-image-shift", "integer", "1270") +
                              el("forms-y-image-shift", "integer", "-55"))));
  EXPECT_EQ(num(settings_, P "BackgroundFormsOptions/UseExistingForm"), 2);
  EXPECT_EQ(str(settings_, P "BackgroundFormsOptions/MergeWithString"), "Logo");
  EXPECT_EQ(num(settings_, P "BackgroundFormsOptions/CyclePages"), 2);
  EXPECT_EQ(num(settings_, P "BackgroundFormsOptions/Inches"), 0);
  // Ticket offsets are hundredths of a millimetre: 1270 becomes 127. The next one shows the
  // rounding: -55 is -5.5 tenths and goes to -6, away from zero, where plain integer division
  // would give -5.
  EXPECT_EQ(num(settings_, P "BackgroundFormsOptions/X1"), 127);
  EXPECT_EQ(num(settings_, P "BackgroundFormsOptions/Y1"), -6);

  // The pages per subset as the export writes them: a set of one value.
  read(set("pages-per-subset", el("value", "integer", "12")));
  EXPECT_EQ(num(settings_, P "FinishingOffsetPagesPerSubset"), 12);
  // The count takes effect through a second key, so a valid count also has to switch the subsets
  // on.
  EXPECT_EQ(num(settings_, P "FinishingOffsetEnableSubset"), 1);
}

TEST_F(Mapping, TheOrderOfTheProfileDoesNotMatter) {
  // Each group of attributes competes for one key: the hold (2), the save (4) and the new form (9)
  // for JobType, the front and back profiles for DestinationProfile, staple and fold for the
  // finishing option. If the result depended on the order in which features are visited, these are
  // the keys that would change.
  const std::string attributes =
      el("job-hold-until", "keyword", "indefinite") +
      col("job-save-disposition", el("save-disposition", "keyword", "print-save")) +
      col("form-save", set("form-save-info", value(el("form-save-name", "name", "Memo")))) +
      el("color-destination-profile-front", "name", "Front") + el("color-destination-profile-back", "name", "Back") +
      finishings({"20", "1003"});
  read(attributes);
  // The copy is shallow but retains the nested dictionaries, so they outlive the clearing of the
  // settings by the next read().
  CFDictionaryRef forward = CFDictionaryCreateCopy(nullptr, settings_);
  EXPECT_EQ(num(forward, P "JobType/JobType"), 9);
  EXPECT_EQ(str(forward, P "FullColorOptions/DestinationProfile"), "Front");
  EXPECT_EQ(num(forward, P "FinishingOptions"), 40);

  // The same profile with its features in the opposite order.
  std::ifstream in(std::string(ORVEL_BUNDLE_DIR) + "/Contents/Resources/Device Profile.plist", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()));
  auto shipped = static_cast<CFDictionaryRef>(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr));
  CFRelease(data);
  ASSERT_NE(shipped, nullptr);
  // The features and the key and value pointers taken from them are borrowed from the shipped
  // dictionary, which therefore must not be released before the new one is filled.
  auto features = static_cast<CFDictionaryRef>(CFDictionaryGetValue(shipped, CFSTR("Features")));
  // The second vector takes its size from the first, which works because the declarations in one
  // statement are initialised from left to right.
  std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(features))), values(keys.size());
  CFDictionaryGetKeysAndValues(features, keys.data(), values.data());
  CFMutableDictionaryRef reversed = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                              &kCFTypeDictionaryValueCallBacks);
  // The index is unsigned, so the test comes before the decrement: with three keys the body sees
  // 2, 1, 0 and the loop ends without wrapping round.
  for (size_t i = keys.size(); i-- > 0;) CFDictionarySetValue(reversed, keys[i], values[i]);
  CFMutableDictionaryRef root = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(root, CFSTR("Features"), reversed);
  CFDataRef xml = CFPropertyListCreateXMLData(nullptr, root);
  ASSERT_NE(xml, nullptr);
  // The text is copied out of the data object, so it stays valid after the release below.
  std::string reversedText(reinterpret_cast<const char*>(CFDataGetBytePtr(xml)), static_cast<size_t>(CFDataGetLength(xml)));
  for (CFTypeRef o : {static_cast<CFTypeRef>(xml), static_cast<CFTypeRef>(root), static_cast<CFTypeRef>(reversed),
                      static_cast<CFTypeRef>(shipped)})
    CFRelease(o);
  // The shipped profile stays loaded (its users are counted); the reversed
  // one only serves once it is the only profile.
  while (users_ > 0) {
    // The counter goes down with each call, so it keeps matching the users that still have to be
    // finalized.
    NimboFinalize();
    --users_;
  }
  useProfile(reversedText);
  ASSERT_TRUE(NimboProfileLoaded());
  read(attributes);
  // CFEqual compares contents, nested dictionaries included, and ignores the order of keys, so any
  // key that differs between the two imports fails the test.
  EXPECT_TRUE(CFEqual(forward, settings_));
  CFRelease(forward);
}

TEST_F(Mapping, NamesAndMessagesKeepTheirLimits) {
  // The two lengths sit next to each other on purpose: 256 characters are refused for the
  // recipient, 255 are kept for the accounting data. A refused value does not fail the import, as
  // read() still expects noErr. The job name and the user come from the operation attributes, the
  // second argument.
  read(el("job-recipient-name", "name", std::string(256, 'r')) + el("job-message-to-operator", "text", "line 1\nline 2") +
           el("job-accounting-data", "text", std::string(255, 'a')),
       el("job-name", "name", "Report") + el("requesting-user-name", "name", "Zoë"));
  EXPECT_EQ(str(settings_, P "JobNotesRecipient"), "");  // too long: the default
  EXPECT_EQ(str(settings_, P "JobNotesMessage"), "line 1\nline 2");
  EXPECT_EQ(str(settings_, P "JobNotesAdditionalInfo"), std::string(255, 'a'));
  EXPECT_EQ(str(settings_, P "JobNotesJobName"), "Report");
  EXPECT_EQ(str(settings_, P "JobNotesSenderName"), "");  // outside the names' character set
}

}  // namespace
