// The multiple finishing dialog, run from the bundle's nib and driven by the
// robot as a person uses it: scenarios of a start state, the person's
// choices and OK, giving the panel context's finishing fields and the
// pictures the mimic shows; what each state offers; Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "paperoutput/FinishingMenu.h"
#include "paperoutput/PaperOutputContext.h"
#include "paperoutput/finishing/MultipleFinishingDialog.h"
#include "paperoutput/finishing/FeatureTable.h"
#include "paperoutput/finishing/FinishingFixture.h"

namespace {

using namespace fintest;
using testsupport::utf8;

// The control of a window, by 'VPDE' id.
ControlRef controlOf(WindowRef window, SInt32 id) {
  const ControlID controlID{'VPDE', id};
  // Starts as null, so an id the window does not have gives null and not a stray pointer; the
  // status of the lookup is dropped.
  ControlRef control = nullptr;
  GetControlByID(window, &controlID, &control);
  return control;
}

std::vector<std::string> strings(CFArrayRef array) {
  std::vector<std::string> out;
  // A null array gives an empty list: the test for it comes first because CFArrayGetCount cannot
  // take null.
  for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i)
    out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  return out;
}

// The staple popup. These targets and mimicNames below use the same ids, so a changed id in the
// nib has to be changed in both places.
const robot::Target kStaple{'VPDE', 1001};
const robot::Target kPunch{'VPDE', 1003};
const robot::Target kLocation{'VPDE', 1004};
// The primary group, 1005 to 1008. Its radios are filled from the front with the positions on
// offer, so what kPri2 means depends on the installed features: top with kAll, right when just
// left and right are installed.
const robot::Target kPri1{'VPDE', 1005};
const robot::Target kPri2{'VPDE', 1006};
const robot::Target kPri3{'VPDE', 1007};
const robot::Target kPri4{'VPDE', 1008};
const robot::Target kSecondaryLabel{'VPDE', 1010};
// The secondary group appears when one staple and a punch are both chosen. It then holds the
// positions of whichever of the two was chosen second: the punch beside a staple corner, or the
// staple beside a punched edge.
const robot::Target kSec1{'VPDE', 1011};
const robot::Target kSec2{'VPDE', 1012};
const robot::Target kZFoldLabel{'VPDE', 1013};
const robot::Target kZFold{'VPDE', 1014};
const robot::Target kOK{'VPDE', 1};
const robot::Target kCancel{'VPDE', 2};

const char* const kWindow = "Multiple";
// A std::string, so that M + "Paper.gif" joins the two. It must stay above kScenarios, because
// objects in one source file are initialised from top to bottom.
const std::string M = "ProductionFinishing_MultiFin_Mimic_";

// Every staple, punch and Z-fold feature.
const std::vector<std::string> kAll = {
    "1StapleTL",   "1StapleBL",   "1StapleTR",   "1StapleBR",   "2StaplesL",   "2StaplesT",   "2StaplesR",
    "2StaplesB",   "1StapleL",    "1StapleT",    "1StapleR",    "1StapleB",    "2HolePunchL", "2HolePunchT",
    "2HolePunchR", "2HolePunchB", "3HolePunchL", "3HolePunchT", "3HolePunchR", "3HolePunchB", "4HolePunchL",
    "4HolePunchT", "4HolePunchR", "4HolePunchB", "ZFoldHalfLeft", "ZFoldHalfRight"};

// Takes the list by value and returns the shortened copy, so kAll itself stays whole. A name in
// `gone` that is not in the list is simply without effect.
std::vector<std::string> without(std::vector<std::string> names, const std::vector<std::string>& gone) {
  std::erase_if(names, [&](const std::string& n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); });
  return names;
}
// Built from kAll while the program starts, so it has to stand below it: 26 features less 2 leaves
// 24.
const std::vector<std::string> kNoZFold = without(kAll, {"ZFoldHalfLeft", "ZFoldHalfRight"});
// No one-staple unit: "2 Staples" is the second item of the staple popup.
const std::vector<std::string> kNoOneStaple = without(kAll, {"1StapleTL", "1StapleBL", "1StapleTR", "1StapleBR"});

// The finishing fields a scenario starts from and ends with.
struct Fields {
  // The members start at 0, so {} in a scenario means that nothing is chosen. Scenarios fill them
  // by position: {30, 0, 0, 0, 35, 4, 0} is option 30, punch 35, holes 4.
  SInt32 option = 0;
  SInt32 staple1 = 0, staple2 = 0, center = 0;
  SInt32 punch = 0, holes = 0, zFold = 0;
};
// Lists the members by hand, as do PrintTo, fieldsOf and apply; a new member has to be added to
// each of them or it goes unchecked.
bool operator==(const Fields& a, const Fields& b) {
  return a.option == b.option && a.staple1 == b.staple1 && a.staple2 == b.staple2 && a.center == b.center &&
         a.punch == b.punch && a.holes == b.holes && a.zFold == b.zFold;
}
void PrintTo(const Fields& f, std::ostream* os) {
  *os << "{option " << f.option << ", staple1 " << f.staple1 << ", staple2 " << f.staple2 << ", center " << f.center
      << ", punch " << f.punch << ", holes " << f.holes << ", zFold " << f.zFold << "}";
}

// Fold, bind and the two flags are not among these fields, so the tests that care about them check
// them on their own.
Fields fieldsOf(const _PaperOutputContext& p) {
  return {p.FinishingOptions,        p.FinishingStaple1Value,   p.FinishingStaple2Value, p.FinishingStapleCenterValue,
          p.FinishingHolePunchValue, p.FinishingHolePunchOptions, p.FinishingZFoldValue};
}
// Writes all seven, including the punch value that SetUp has put in; a test that does not call
// this starts with that value.
void apply(const Fields& f, _PaperOutputContext* p) {
  p->FinishingOptions = f.option;
  p->FinishingStaple1Value = f.staple1;
  p->FinishingStaple2Value = f.staple2;
  p->FinishingStapleCenterValue = f.center;
  p->FinishingHolePunchValue = f.punch;
  p->FinishingHolePunchOptions = f.holes;
  p->FinishingZFoldValue = f.zFold;
}

// The pictures the mimic shows for the window's controls now, from the same
// reading of the controls the dialog's draw handler makes.
std::vector<std::string> mimicNames(WindowRef window) {
  // Value-initialised, so whatever is not set below is null or zero and not garbage.
  _FinishingContext c{};
  c.window = window;
  c.staplePopup = controlOf(window, 1001);
  c.holePunchPopup = controlOf(window, 1003);
  c.mimicPane = controlOf(window, 1009);
  c.secondaryRadios[0] = controlOf(window, 1011);
  c.secondaryRadios[1] = controlOf(window, 1012);
  c.zFoldPopup = controlOf(window, 1014);
  // Filled in the order of the ids, 1005 to 1008, so that the index of a radio is its place in the
  // group.
  const void* radios[4];
  for (int i = 0; i < 4; ++i) radios[i] = controlOf(window, 1005 + i);
  // No callbacks, so the array neither retains nor releases the controls. That is enough here, as
  // it is gone before the function returns while the window is still open.
  c.primaryRadios = CFArrayCreate(nullptr, radios, 4, nullptr);
  CFArrayRef names = CopyMultipleFinishingMimicNames(&c);
  std::vector<std::string> result = strings(names);
  // The copy belongs to the caller, and the names are already turned into std::string by now. It
  // may be null, which strings reads as an empty list.
  if (names) CFRelease(names);
  CFRelease(c.primaryRadios);
  return result;
}

class MultipleFinishingTest : public FinishingTest {
 protected:
  void SetUp() override {
    // First, because the lines below write to the context_ that the base class provides.
    FinishingTest::SetUp();
    // Values that differ from what the tests expect afterwards, or that have to survive: the punch
    // must turn from 1 into 0 when nothing is chosen, the flags must go off with OK and stay on
    // with Cancel, and 44 and 15 must not be touched at all.
    context_->FinishingHolePunchValue = 1;
    context_->squareFoldEnabled = true;
    context_->trimEnabled = true;
    context_->FinishingFoldValue = 44;
    context_->FinishingBindValue = 15;
  }

  // Runs the dialog on the installed features with the steps; the mimic's
  // pictures are read just before the steps end (OK or Cancel).
  OSStatus run(const std::vector<std::string>& features, robot::Steps steps, bool ok = true) {
    // The new table is installed before it replaces the one in features_, so when a test calls run
    // twice the rows of the old table are given up before they are freed.
    auto table = std::make_unique<FeatureTable>(features);
    useFeatures(table->rows());
    features_ = std::move(table);
    // Added after the caller's steps and before the closing click: it sees the final choices,
    // while the window and its controls still exist.
    steps.call("read the mimic", [this](WindowRef w) { mimic_ = mimicNames(w); });
    steps.click(ok ? kOK : kCancel);
    // The features are in place by now, which matters because the dialog offers choices according
    // to them.
    return play(kWindow, std::move(steps), [this] { return RunModalMultipleFinishingDialog(context_); });
  }

  // Keeps the installed rows alive after run returns.
  std::unique_ptr<FeatureTable> features_;
  std::vector<std::string> mimic_;
};

// ---- Scenarios: start state, a person's choices, OK -------------------------------

struct Scenario {
  // Also the name of the test, so it must be unique and without spaces.
  const char* name;
  std::vector<std::string> features;
  Fields start;
  // Just the person's part; run adds the reading of the mimic and the OK.
  robot::Steps steps;
  Fields result;
  // Compared in order: the paper or the folded sheet first, then the staple, then the punch.
  std::vector<std::string> mimic;
};
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class MultipleFinishingScenarios : public MultipleFinishingTest, public ::testing::WithParamInterface<Scenario> {};

// In OneStapleTopRightWithPunchOnTheRight the context starts empty. One staple at the third corner
// gives 7, and two holes at the second secondary radio give punch 35 and holes 3; staple and punch
// together make option 49. The mimic shows the paper, the staple and the punch on top of each
// other.
TEST_P(MultipleFinishingScenarios, OKWritesTheChoices) {
  const Scenario& s = GetParam();
  // Has to come before run, since the dialog takes its opening state from the context.
  apply(s.start, context_);
  // The steps are copied into the parameter, which run extends; the scenario itself is const and
  // stays as written.
  EXPECT_EQ(run(s.features, s.steps), noErr);
  EXPECT_EQ(fieldsOf(*context_), s.result);
  EXPECT_EQ(mimic_, s.mimic);
  // Square fold and trim go off; the fold and bind fields stay.
  EXPECT_FALSE(context_->squareFoldEnabled);
  EXPECT_FALSE(context_->trimEnabled);
  EXPECT_EQ(context_->FinishingFoldValue, 44);
  EXPECT_EQ(context_->FinishingBindValue, 15);
}

using S = robot::Steps;

// The options in the rows follow what is combined: 4 one staple, 9 two staples, 30 punch, 49
// staple and punch, 51 staple and Z-fold, 52 punch and Z-fold, 50 all three. Holes is the hole
// count plus one. With every edge on offer the radios run left, top, right, bottom, but the stored
// values do not: for a punch the third radio gives 35 and the fourth 34.
const Scenario kScenarios[] = {
    {"NothingChosenClearsAStaleZFold", kAll, {0, 0, 0, 0, 1, 0, 38}, S(), {0, 0, 0, 0, 0, 0, 0}, {M + "Paper.gif"}},
    {"OneStapleWithPunchFromTheContext",
     kAll,
     {49, 5, 0, 0, 32, 3, 0},
     S(),
     {49, 5, 0, 0, 32, 3, 0},
     {M + "Paper.gif", M + "1St_TLTR.gif", M + "2Hp_LT.gif"}},
    {"OneStapleTopRightWithPunchOnTheRight",
     kAll,
     {},
     S().choose(kStaple, "1 Staple").click(kPri3).choose(kPunch, "2 Hole Punch").click(kSec2),
     {49, 7, 0, 0, 35, 3, 0},
     {M + "Paper.gif", M + "1St_TRBR.gif", M + "2Hp_RB.gif"}},
    {"TwoStaplesPutThePunchOnTheirEdge",
     kAll,
     {},
     S().choose(kStaple, "2 Staples").click(kPri3).choose(kPunch, "2 Hole Punch"),
     {49, 0, 13, 0, 35, 3, 0},
     {M + "Paper.gif", M + "2St_RB.gif", M + "2Hp_RB.gif"}},
    {"CenterStapleOnThePunchsEdge",
     kAll,
     {},
     S().choose(kPunch, "4 Hole Punch").click(kPri4).choose(kStaple, "Center Staple"),
     {49, 0, 0, 28, 34, 5, 0},
     {M + "Paper.gif", M + "CtSt_BL.gif", M + "4Hp_BL.gif"}},
    {"TwoStaplesResetThreeHolePunch",
     kAll,
     {},
     S().choose(kPunch, "3 Hole Punch").choose(kStaple, "2 Staples").expectSelected(kPunch, "None"),
     {9, 0, 10, 0, 0, 0, 0},
     {M + "Paper.gif", M + "2St_LT.gif"}},
    {"ThreeHolePunchResetsTwoStaplesAndKeepsTheEdge",
     kAll,
     {},
     S().choose(kStaple, "2 Staples").click(kPri2).choose(kPunch, "3 Hole Punch").expectSelected(kStaple, "None"),
     {30, 0, 0, 0, 33, 4, 0},
     {M + "Paper.gif", M + "3Hp_TR.gif"}},
    {"OneStapleWithZFold",
     kAll,
     {},
     S().choose(kStaple, "1 Staple").choose(kZFold, "Enabled"),
     {51, 5, 0, 0, 0, 0, 38},
     {M + "ZFoldHalfSheet-LeftBind.gif", M + "1St_TLTR.gif"}},
    {"PunchOnTheRightWithZFold",
     kAll,
     {},
     S().choose(kPunch, "4 Hole Punch").click(kPri3).choose(kZFold, "Enabled"),
     {52, 0, 0, 0, 35, 5, 39},
     {M + "ZFoldHalfSheet-RightBind.gif", M + "4Hp_RB.gif"}},
    {"StaplePunchAndZFold",
     kAll,
     {50, 5, 0, 0, 32, 3, 38},
     S(),
     {50, 5, 0, 0, 32, 3, 38},
     {M + "ZFoldHalfSheet-LeftBind.gif", M + "1St_TLTR.gif", M + "2Hp_LT.gif"}},
    {"ATopEdgeTurnsTheZFoldOff",
     kAll,
     {},
     S().choose(kPunch, "2 Hole Punch")
         .choose(kZFold, "Enabled")
         .click(kPri2)
         .expectEnabled(kZFold, false)
         .expectSelected(kZFold, "None"),
     {30, 0, 0, 0, 33, 3, 0},
     {M + "Paper.gif", M + "2Hp_TR.gif"}},
    {"APunchOnTopBesideAStapleKeepsTheZFoldOff",
     kAll,
     {},
     S().choose(kStaple, "1 Staple")
         .choose(kZFold, "Enabled")
         .choose(kPunch, "2 Hole Punch")
         .click(kSec2)  // top
         .expectEnabled(kZFold, false)
         .click(kSec1)  // a left punch beside the corner turns it back on
         .expectEnabled(kZFold, true),
     {49, 5, 0, 0, 32, 3, 0},
     {M + "Paper.gif", M + "1St_TLTR.gif", M + "2Hp_LT.gif"}},
    // Without a Z-fold unit the row is hidden and a stored Z-fold gives no
    // Z-fold code.
    {"HiddenZFoldRowYieldsNoZFold",
     kNoZFold,
     {51, 5, 0, 0, 1, 0, 38},
     S().expectVisible(kZFold, false).expectVisible(kZFoldLabel, false),
     {4, 5, 0, 0, 0, 0, 0},
     {M + "Paper.gif", M + "1St_TLTR.gif"}},
    {"HiddenZFoldRowWithAPunch",
     kNoZFold,
     {52, 0, 0, 0, 35, 4, 39},
     S(),
     {30, 0, 0, 0, 35, 4, 0},
     {M + "Paper.gif", M + "3Hp_RB.gif"}},
    // "2 Staples" as the second staple item is two staples, never one.
    {"SecondStapleItemIsTwoStaples",
     kNoOneStaple,
     {49, 0, 13, 0, 35, 3, 0},
     S().expectSelected(kStaple, "2 Staples").expectVisible(kSec1, false),
     {49, 0, 13, 0, 35, 3, 0},
     {M + "Paper.gif", M + "2St_RB.gif", M + "2Hp_RB.gif"}},
    {"SecondStapleItemChosenWithAPunch",
     kNoOneStaple,
     {},
     S().choose(kStaple, 2).click(kPri1).choose(kPunch, "2 Hole Punch").expectVisible(kSec1, false),
     {49, 0, 10, 0, 32, 3, 0},
     {M + "Paper.gif", M + "2St_LT.gif", M + "2Hp_LT.gif"}},
    // What is no longer chosen is cleared.
    {"NoStapleClearsTheOldStaple", kAll, {4, 5, 0, 0, 1, 0, 0}, S().choose(kStaple, "None"), {0, 0, 0, 0, 0, 0, 0},
     {M + "Paper.gif"}},
    {"NoStapleKeepsThePunchOnItsEdge",
     kAll,
     {49, 0, 11, 0, 33, 3, 0},
     S().choose(kStaple, "None"),
     {30, 0, 0, 0, 33, 3, 0},
     {M + "Paper.gif", M + "2Hp_TR.gif"}},
    {"NoPunchKeepsTheStapleCorner",
     kAll,
     {},
     S().choose(kStaple, "1 Staple").click(kPri3).choose(kPunch, "2 Hole Punch").choose(kPunch, "None"),
     {4, 7, 0, 0, 0, 0, 0},
     {M + "Paper.gif", M + "1St_TRBR.gif"}},
    {"NoStapleKeepsTheSecondaryPunch",
     kAll,
     {},
     S().choose(kStaple, "1 Staple").choose(kPunch, "2 Hole Punch").click(kSec2).choose(kStaple, "None"),
     {30, 0, 0, 0, 33, 3, 0},
     {M + "Paper.gif", M + "2Hp_TR.gif"}},
    {"StapleInTheSecondaryGroup",
     kAll,
     {},
     S().choose(kPunch, "2 Hole Punch").click(kPri3).choose(kStaple, "1 Staple").click(kSec2),
     {49, 8, 0, 0, 35, 3, 0},
     {M + "Paper.gif", M + "1St_BRBL.gif", M + "2Hp_RB.gif"}},
    {"ChangingTheCountKeepsTheStapleBesideThePunch",
     kAll,
     {},
     S().choose(kPunch, "2 Hole Punch")
         .click(kPri3)
         .choose(kStaple, "1 Staple")
         .click(kSec2)
         .choose(kPunch, "4 Hole Punch")
         .expectValue(kSec2, 1),
     {49, 8, 0, 0, 35, 5, 0},
     {M + "Paper.gif", M + "1St_BRBL.gif", M + "4Hp_RB.gif"}},
};

// Each row runs as a test of its own, with a fresh fixture, so no scenario sees the context
// another one has left behind.
INSTANTIATE_TEST_SUITE_P(Scenarios, MultipleFinishingScenarios, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What each state offers ---------------------------------------------------------

TEST_F(MultipleFinishingTest, PopupsOfferWhatIsInstalled) {
  // The popups are checked as complete lists, so an item too many fails just as a missing one
  // does.
  EXPECT_EQ(run(kAll, S().expectItems(kStaple, {"None", "1 Staple", "2 Staples", "Center Staple"})
                          .expectItems(kPunch, {"None", "2 Hole Punch", "3 Hole Punch", "4 Hole Punch"})
                          .expectItems(kZFold, {"None", "Enabled"})),
            noErr);
  // One feature is enough to bring in an item, and items that are not installed are left out and
  // not greyed. "2 Staples" moves up to second place here, so an item's place alone does not tell
  // what it means.
  EXPECT_EQ(run({"2StaplesL", "3HolePunchT"},
                S().expectItems(kStaple, {"None", "2 Staples"}).expectItems(kPunch, {"None", "3 Hole Punch"})),
            noErr);
}

TEST_F(MultipleFinishingTest, NothingChosenHidesBothGroups) {
  // A stored Z-fold with nothing to go with it: the popup has to open on "None", disabled, and OK
  // has to write 0 over the 39.
  context_->FinishingZFoldValue = 39;
  EXPECT_EQ(run(kAll, S().expectVisible(kLocation, false)
                          .expectVisible(kPri1, false)
                          .expectVisible(kSecondaryLabel, false)
                          .expectVisible(kSec1, false)
                          .expectEnabled(kZFold, false)
                          .expectSelected(kZFold, "None")),
            noErr);
  // The punch value is 0 here although SetUp stored 1, so OK writes it even when nothing was
  // chosen.
  EXPECT_EQ(fieldsOf(*context_), (Fields{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MultipleFinishingTest, OneStapleBesideAPunchOffersTheCornersEdges) {
  // One staple at the top-left corner (5) with two holes on the left edge (32).
  apply({49, 5, 0, 0, 32, 3, 0}, context_);
  // The top-left corner touches the left and the top edge, so those are the two the punch may
  // take, and the stored left one is on. Moving the staple to another corner has to retitle the
  // same two radios.
  EXPECT_EQ(run(kAll, S().expectText(kLocation, "Staple Location:")
                          .expectValue(kPri1, 1)
                          .expectText(kSecondaryLabel, "Hole Punch Location:")
                          .expectText(kSec1, "Portrait - Left or Landscape - Top")
                          .expectText(kSec2, "Portrait - Top or Landscape - Right")
                          .expectValue(kSec1, 1)
                          // The top-right corner offers top and right.
                          .click(kPri3)
                          .expectText(kSec1, "Portrait - Top or Landscape - Right")
                          .expectText(kSec2, "Portrait - Right or Landscape - Bottom")),
            noErr);
}

TEST_F(MultipleFinishingTest, PunchPositionsAreThoseOfTheChosenCount) {
  // The two counts have no edge in common, so changing the count cannot keep the edge that was
  // chosen.
  const std::vector<std::string> features = {"2HolePunchL", "2HolePunchR", "3HolePunchT"};
  // Two holes are installed at left and right, which makes the second radio mean right. For three
  // holes just the top is left: it moves into the first radio, which has to be on, and the second
  // disappears.
  EXPECT_EQ(run(features, S().choose(kPunch, "2 Hole Punch")
                              .expectText(kPri1, "Portrait - Left or Landscape - Top")
                              .expectText(kPri2, "Portrait - Right or Landscape - Bottom")
                              .expectVisible(kPri3, false)
                              .click(kPri2)
                              .choose(kPunch, "3 Hole Punch")
                              .expectText(kPri1, "Portrait - Top or Landscape - Right")
                              .expectValue(kPri1, 1)
                              .expectVisible(kPri2, false)),
            noErr);
  // 33 is the top edge and 4 stands for three holes; nothing of the right edge clicked earlier
  // remains.
  EXPECT_EQ(fieldsOf(*context_), (Fields{30, 0, 0, 0, 33, 4, 0}));
}

// Two staples beside a punch share an edge: only edges where both are
// installed are offered.
TEST_F(MultipleFinishingTest, SharedEdgesNeedBothUnits) {
  // Staples are installed at left and top, punches at top and right; the top is the one edge in
  // both lists.
  const std::vector<std::string> features = {"2StaplesL", "2StaplesT", "2HolePunchT", "2HolePunchR"};
  EXPECT_EQ(run(features, S().choose(kStaple, "2 Staples")
                              .expectVisible(kPri2, true)
                              .choose(kPunch, "2 Hole Punch")
                              .expectText(kPri1, "Portrait - Top or Landscape - Right")
                              .expectVisible(kPri2, false)),
            noErr);
  // Both units end on the top edge, staples 11 and punch 33, although the staples alone had
  // started with the left edge as their first choice.
  EXPECT_EQ(fieldsOf(*context_), (Fields{49, 0, 11, 0, 33, 3, 0}));
}

// A stored position the printer does not offer selects the first offered.
TEST_F(MultipleFinishingTest, UnofferedStoredPositionSelectsTheFirst) {
  // 8 is the bottom-right corner, which the two features below do not include.
  apply({4, 8, 0, 0, 1, 0, 0}, context_);
  EXPECT_EQ(run({"1StapleTL", "1StapleBL"}, S().expectValue(kPri1, 1).expectVisible(kPri3, false)), noErr);
  // OK stores the replacement 5, the first corner, and not the 8 the context came with.
  EXPECT_EQ(fieldsOf(*context_), (Fields{4, 5, 0, 0, 0, 0, 0}));
}

TEST_F(MultipleFinishingTest, CancelLeavesTheContext) {
  // Kept in a variable because the same values are written before the run and compared after it.
  const Fields start{49, 5, 0, 0, 32, 3, 38};
  apply(start, context_);
  // Each of the three popups is changed first, so a dialog that wrote its choices at once and not
  // on OK would be noticed. The false makes run end with Cancel.
  EXPECT_EQ(run(kAll, S().choose(kStaple, "Center Staple").choose(kPunch, "None").choose(kZFold, "None"), false),
            noErr);
  EXPECT_EQ(fieldsOf(*context_), start);
  // OK switches both flags off, so finding them on shows that nothing of its work was done.
  EXPECT_TRUE(context_->squareFoldEnabled);
  EXPECT_TRUE(context_->trimEnabled);
}

TEST_F(MultipleFinishingTest, HelpOpensItsPage) {
  // Help must not close the dialog: the steps added by run still read the mimic and click OK after
  // it.
  EXPECT_EQ(run(kAll, S().click(robot::Target('VPDE', 3))), noErr);
  // An ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(ui::help::requests().empty());
  EXPECT_EQ(ui::help::requests().back().page, "paper_output/finishing/db_multiple_finishing_db_d.htm");
}

// The panel's "Multiple Finishing..." command opens the dialog.
TEST_F(MultipleFinishingTest, OpenedByThePanelsMultipleCommand) {
  // The same preparation as in run, which cannot be used here because the panel's command has to
  // open the dialog.
  auto table = std::make_unique<FeatureTable>(kAll);
  useFeatures(table->rows());
  features_ = std::move(table);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Queued before the command is sent: the dialog is modal, so sendCommand comes back just after
  // the steps have closed it.
  bot.queue(kWindow, S().choose(kStaple, "Center Staple").click(kPri3).click(kOK));
  sendCommand(kFinishingMultipleCommand);
  // Read straight from the context, which shows that the command passes the panel's own context to
  // the dialog.
  EXPECT_EQ(context_->FinishingOptions, kFinishingCenterStaple);
  EXPECT_EQ(context_->FinishingStapleCenterValue, kCenterStapleRight);
}

TEST_F(MultipleFinishingTest, WindowPicture) {
  // A state with a staple, a punch and a Z-fold together, all on the right side, so that the
  // picture has every row of the window in use.
  apply({50, 7, 0, 0, 35, 4, 39}, context_);
  EXPECT_EQ(run(kAll, S().snapshot(picturePath("multiple-finishing"))), noErr);
  EXPECT_TRUE(fs::exists(picturePath("multiple-finishing")));
}

}  // namespace
