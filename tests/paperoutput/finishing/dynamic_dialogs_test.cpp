// The dynamic radio-button dialogs as a person uses them: the dialog, the
// value it opens with, the installed features, the choice clicked and OK
// or Cancel give the panel context's finishing fields; choices are
// exclusive; help pages; a window that cannot be built; one picture per
// dialog for review.
#include <algorithm>
#include <functional>

#include "paperoutput/finishing/DynamicFinishingDialogs.h"
#include "paperoutput/finishing/FinishingFixture.h"
#include "shell/TempFolders.h"

namespace {

using fintest::FinishingTest;
using fintest::Snapshot;

// The literal is unsigned and one past the largest SInt32, hence the cast; the result is
// -2147483648, which no row of kCases uses as an option.
constexpr SInt32 kUnset = static_cast<SInt32>(0x80000000);

// The three hole-punch values stand for one function run with different arguments, and they share
// one context field.
enum class D { one, two, center, holes2, holes3, holes4, bind, fold };

struct DialogRun {
  const char* window;  // its title
  // A std::function, not a plain pointer type, so that it can hold both the functions that take
  // just the context and the lambdas that bind the hole-punch argument.
  std::function<OSStatus(_PaperOutputContext*)> fn;
};
DialogRun runOf(D d) {
  switch (d) {
    case D::one: return {"1 Staple", RunModal1StapleFinishingDialog};
    case D::two: return {"2 Staples", RunModal2StaplesFinishingDialog};
    case D::center: return {"Center Staple", RunModalCenterStapleFinishingDialog};
    // The first argument is one more than the number of holes in the title: 3 for two holes, 4 for
    // three, 5 for four. The same number ends up in FinishingHolePunchOptions, as in
    // TwoHolePunchTop, which starts with 4 there and expects 3.
    case D::holes2: return {"2 Hole Punch", [](_PaperOutputContext* c) { return RunModalHolePunchFinishingDialog(3, c); }};
    case D::holes3: return {"3 Hole Punch", [](_PaperOutputContext* c) { return RunModalHolePunchFinishingDialog(4, c); }};
    case D::holes4: return {"4 Hole Punch", [](_PaperOutputContext* c) { return RunModalHolePunchFinishingDialog(5, c); }};
    case D::bind: return {"Bind", RunModalBindFinishingDialog};
    case D::fold: return {"Fold", RunModalFoldFinishingDialog};
  }
  // Reached just for a value outside the enum: the title is then null and fn empty, and calling an
  // empty std::function throws.
  return {};
}

// Every finishing field, to compare at once.
struct Fields {
  // kStart, the rows of kCases and fieldsOf fill these by position. The nine share one type, so
  // two swapped entries still compile and show up just as wrong numbers.
  SInt32 option, staple1, staple2, center, punch, punchOptions, zFold, fold, bind;
  bool squareFold, trim;
  // A member added to the struct joins the comparison by itself, but fieldsOf, setFields and
  // PrintTo list the members by hand and have to be extended with it.
  bool operator==(const Fields&) const = default;
};
Fields fieldsOf(const _PaperOutputContext* c) {
  // The casts turn the two flags into true or false, so the comparison is about on and off and not
  // about the stored number.
  return {c->FinishingOptions,     c->FinishingStaple1Value,      c->FinishingStaple2Value,
          c->FinishingStapleCenterValue, c->FinishingHolePunchValue, c->FinishingHolePunchOptions,
          c->FinishingZFoldValue,  c->FinishingFoldValue,         c->FinishingBindValue,
          static_cast<bool>(c->squareFoldEnabled), static_cast<bool>(c->trimEnabled)};
}
// GoogleTest finds this overload by argument-dependent lookup and uses it when a comparison fails;
// without it the struct would be shown as raw bytes.
void PrintTo(const Fields& f, std::ostream* os) {
  *os << "option " << f.option << " staple1 " << f.staple1 << " staple2 " << f.staple2 << " center " << f.center
      << " punch " << f.punch << "/" << f.punchOptions << " zfold " << f.zFold << " fold " << f.fold << " bind "
      << f.bind << " squarefold " << f.squareFold << " trim " << f.trim;
}
// What every case starts from: something of each kind.
constexpr Fields kStart{9, 6, 10, 27, 33, 4, 38, 41, 16, true, true};

// One row is one run of a dialog. OneStapleClickAndOK puts 5 in the one-staple field, expects
// radio 1001 on, clicks 1003 and then OK; the option becomes 4 and the staple position 6.
struct DialogCase {
  const char* name;
  D dialog;
  SInt32 current;          // the dialog's own field before it opens
  bool bottomRightStaple;  // "1StapleBR" installed
  // With 0 the check is left out: the test does not assert that every choice is off.
  SInt32 expectOn;         // the choice found on when it opens (0: none)
  SInt32 click;            // the choice clicked (0: none)
  bool ok;
  // In a row confirmed with OK the positions of the other dialogs and zFold are 0, while
  // punchOptions keeps its 4 unless a hole-punch dialog writes it. The flags go off for one
  // staple, centre staple and hole punch and stay on for two staples, bind and fold. A cancelled
  // row is kStart with `current` put in.
  Fields expected;
};
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// The one-staple field of kStart is 6, the two-staples field 10, and so on;
// each case sets its dialog's own field to `current` first.
const DialogCase kCases[] = {
    {"OneStapleOKWithTheCurrentChoice", D::one, 7, false, 1005, 0, true, {4, 7, 0, 0, 0, 4, 0, 0, 0, false, false}},
    {"OneStapleClickAndOK", D::one, 5, false, 1001, 1003, true, {4, 6, 0, 0, 0, 4, 0, 0, 0, false, false}},
    {"OneStapleCancelChangesNothing", D::one, 5, false, 1001, 1005, false, {9, 5, 10, 27, 33, 4, 38, 41, 16, true, true}},
    {"OneStapleBottomRightNotInstalledSelectsTheFirst", D::one, 8, false, 1001, 0, true,
     {4, 5, 0, 0, 0, 4, 0, 0, 0, false, false}},
    {"OneStapleBottomRightInstalled", D::one, 8, true, 1008, 0, true, {4, 8, 0, 0, 0, 4, 0, 0, 0, false, false}},
    {"TwoStaplesRightKeepsSquareFoldAndTrim", D::two, 10, false, 1101, 1107, true,
     {9, 0, 13, 0, 0, 4, 0, 0, 0, true, true}},
    {"TwoStaplesTopFromATicketIsKept", D::two, 11, false, 0, 0, true, {9, 0, 11, 0, 0, 4, 0, 0, 0, true, true}},
    {"TwoStaplesBottomFromATicketGivesWayToAClick", D::two, 12, false, 0, 1101, true,
     {9, 0, 10, 0, 0, 4, 0, 0, 0, true, true}},
    {"CenterStapleBottom", D::center, 26, false, 1801, 1805, true, {25, 0, 0, 28, 0, 4, 0, 0, 0, false, false}},
    {"TwoHolePunchTop", D::holes2, 0, false, 1902, 1904, true, {30, 0, 0, 0, 33, 3, 0, 0, 0, false, false}},
    {"ThreeHolePunchCurrentRight", D::holes3, 35, false, 1908, 0, true, {30, 0, 0, 0, 35, 4, 0, 0, 0, false, false}},
    {"FourHolePunchCancel", D::holes4, 32, false, 1902, 1906, false, {9, 6, 10, 27, 32, 4, 38, 41, 16, true, true}},
    {"BindRightKeepsSquareFoldAndTrim", D::bind, 0, false, 1201, 1203, true, {14, 0, 0, 0, 0, 4, 0, 0, 16, true, true}},
    {"FoldZ", D::fold, 19, false, 1301, 1303, true, {18, 0, 0, 0, 0, 4, 0, 20, 0, true, true}},
};

class Dialogs : public FinishingTest, public ::testing::WithParamInterface<DialogCase> {};

// The row of nulls closes the table, since no count is passed with it.
const _InstalledFeatureMap kBottomRight[] = {{CFSTR("1StapleBR"), nullptr, nullptr, nullptr, 0},
                                             {nullptr, nullptr, nullptr, nullptr, 0}};

// Returns a reference so that the caller can assign through it. The default serves the three
// hole-punch dialogs.
SInt32& fieldOf(_PaperOutputContext* c, D d) {
  switch (d) {
    case D::one: return c->FinishingStaple1Value;
    case D::two: return c->FinishingStaple2Value;
    case D::center: return c->FinishingStapleCenterValue;
    case D::bind: return c->FinishingBindValue;
    case D::fold: return c->FinishingFoldValue;
    default: return c->FinishingHolePunchValue;
  }
}

// Writes each member of Fields, so a loop can call it again to wipe out what the dialog before has
// stored.
void setFields(_PaperOutputContext* c, const Fields& f) {
  c->FinishingOptions = f.option;
  c->FinishingStaple1Value = f.staple1;
  c->FinishingStaple2Value = f.staple2;
  c->FinishingStapleCenterValue = f.center;
  c->FinishingHolePunchValue = f.punch;
  c->FinishingHolePunchOptions = f.punchOptions;
  c->FinishingZFoldValue = f.zFold;
  c->FinishingFoldValue = f.fold;
  c->FinishingBindValue = f.bind;
  c->squareFoldEnabled = f.squareFold;
  c->trimEnabled = f.trim;
}

TEST_P(Dialogs, TheChoiceLeftOnIsWhatOKWrites) {
  const DialogCase& c = GetParam();
  if (c.bottomRightStaple) useFeatures(kBottomRight);
  setFields(context_, kStart);
  // Has to follow setFields, which would overwrite it with the value of kStart.
  fieldOf(context_, c.dialog) = c.current;
  const DialogRun run = runOf(c.dialog);
  // The steps are put together before the dialog opens, because the modal call does not return
  // until OK or Cancel has closed it.
  robot::Steps steps;
  // Comes before the click, so it tells what the dialog selected from the stored value: 8 gives
  // 1008 with "1StapleBR" installed and 1001 without.
  if (c.expectOn) steps.expectValue(robot::Target('Vshl', c.expectOn), 1);
  if (c.click) steps.click(robot::Target('Vshl', c.click)).expectValue(robot::Target('Vshl', c.click), 1);
  steps.click(robot::Target('Vshl', c.ok ? 1 : 2));
  // Cancel is expected to return noErr too; just the fields tell it from OK.
  ASSERT_EQ(play(run.window, std::move(steps), [&] { return run.fn(context_); }), noErr);
  EXPECT_EQ(fieldsOf(context_), c.expected);
}

// The row's name becomes part of the test's name, so it must be unique and made of characters
// GoogleTest accepts there, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Cases, Dialogs, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishingTest, BindAndFoldConfirmedWithoutAPositionLeaveTheOptionUnset) {
  for (D d : {D::bind, D::fold}) {
    // Set again for each dialog, since the OK of the first round has changed the fields.
    setFields(context_, kStart);
    const DialogRun run = runOf(d);
    // Clicking the chosen radio again leaves it on (automatic toggling), so
    // no choice is off only when the dialog's own state says so: switch the
    // first off through the toolkit.
    auto steps = robot::Steps()
                     .call("no choice on",
                           [](WindowRef w) {
                             // The ids of both dialogs are tried in either window; the lookup
                             // fails for those of the other dialog and they are skipped.
                             for (SInt32 id : {1201, 1203, 1301, 1303}) {
                               const ControlID cid{'Vshl', id};
                               ControlRef r = nullptr;
                               if (GetControlByID(w, &cid, &r) == noErr) SetControl32BitValue(r, 0);
                             }
                           })
                     .click(robot::Target('Vshl', 1));
    ASSERT_EQ(play(run.window, std::move(steps), [&] { return run.fn(context_); }), noErr);
    EXPECT_EQ(context_->FinishingOptions, kUnset) << run.window;
    // Each is one above what the dialog's second radio stores: 16 for bind and 20 for fold in
    // kCases.
    EXPECT_EQ(d == D::bind ? context_->FinishingBindValue : context_->FinishingFoldValue, d == D::bind ? 17 : 21);
    EXPECT_EQ(context_->FinishingStaple1Value, 6) << "nothing else changes";
  }
}

TEST_F(FinishingTest, ChoicesAreExclusive) {
  auto steps = robot::Steps();
  // Each click moves to another radio and is followed by a look at all four, which makes sixteen
  // checks.
  for (SInt32 clicked : {1803, 1807, 1801, 1805}) {
    steps.click(robot::Target('Vshl', clicked));
    // The comparison gives 1 for the radio clicked and 0 for the rest, so a radio that stays on is
    // noticed as well as one that does not go on.
    for (SInt32 id : {1801, 1803, 1805, 1807}) steps.expectValue(robot::Target('Vshl', id), id == clicked);
  }
  steps.click(robot::Target('Vshl', 2));
  ASSERT_EQ(play("Center Staple", std::move(steps), [&] { return RunModalCenterStapleFinishingDialog(context_); }),
            noErr);
}

TEST_F(FinishingTest, HelpOpensEachDialogsPageAndTheCentreStapleNone) {
  const std::pair<D, const char*> pages[] = {
      {D::one, "paper_output/finishing/db_1_staple_d.htm"},
      {D::two, "paper_output/finishing/db_2_staples_d.htm"},
      {D::holes3, "paper_output/finishing/db_2_3_or_4_hole_punch_d.htm"},
      {D::bind, "paper_output/finishing/db_bind_d.htm"},
      {D::fold, "paper_output/finishing/db_folding_d.htm"},
      {D::center, nullptr},
  };
  for (auto [d, page] : pages) {
    const DialogRun run = runOf(d);
    // Requests add up over the rounds of the loop, so each dialog is judged by the growth of the
    // list.
    const size_t before = robot::helpRequests().size();
    // Help must leave the dialog open, or the Cancel step after it would have nothing to click.
    ASSERT_EQ(play(run.window, robot::Steps().click(robot::Target('Vshl', 3)).click(robot::Target('Vshl', 2)),
                   [&] { return run.fn(context_); }),
              noErr);
    const auto requests = robot::helpRequests();
    if (!page) {
      EXPECT_EQ(requests.size(), before) << run.window;
      continue;
    }
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_EQ(requests.size(), before + 1) << run.window;
    EXPECT_EQ(requests.back().page, page);
  }
}

TEST_F(FinishingTest, AWindowThatCannotBeBuiltIsReportedAndChangesNothing) {
  CFBundleRef empty = shelltest::makeBundle(dir_ / "Empty.bundle", "", "");
  CFBundleRef own = context_->bundle;
  context_->bundle = empty;
  // Taken after the bundle is swapped, so that the swap cannot count as a change.
  const Snapshot before(context_);
  // holes3 and holes4 are left out, as they run the same function as holes2.
  for (D d : {D::one, D::two, D::center, D::holes2, D::bind, D::fold}) {
    // Called directly and without the robot, since no window is to come up.
    EXPECT_NE(runOf(d).fn(context_), noErr) << runOf(d).window;
    EXPECT_TRUE(before.same(context_)) << runOf(d).window;
  }
  // 6 is outside the 3 to 5 that runOf passes, and is answered with paramErr even while the bundle
  // has no window to give.
  EXPECT_EQ(RunModalHolePunchFinishingDialog(6, context_), paramErr);
  // The context gets its own bundle back before the other is released, so it never points at a
  // released one.
  context_->bundle = own;
  CFRelease(empty);
}

TEST_F(FinishingTest, PicturesOfEveryDynamicDialog) {
  // Installed so that the one-staple picture includes the bottom-right choice.
  useFeatures(kBottomRight);
  for (D d : {D::one, D::two, D::center, D::holes2, D::holes3, D::holes4, D::bind, D::fold}) {
    const DialogRun run = runOf(d);
    std::string name = run.window;
    // "2 Hole Punch" becomes "2-Hole-Punch", a file name without spaces.
    std::replace(name.begin(), name.end(), ' ', '-');
    ASSERT_EQ(play(run.window, robot::Steps().snapshot(fintest::picturePath(name)).click(robot::Target('Vshl', 2)),
                   [&] { return run.fn(context_); }),
              noErr);
  }
}

}  // namespace
