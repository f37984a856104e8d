// The background-form dialogs from the product's bundle, played by the
// robot on a BackgroundFormsOptions record: the saved form's name, the
// merge setup's form, pages, offsets and units, OK following the name
// fields, the confirmed nested setup kept by a cancelled outer dialog, the
// histories (the input history file after OK only, the record's own
// histories written by the pane and not by the dialogs), help, the
// pictures of both windows saved for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panels/BackgroundFormDialogs.h"
#include "panels/BookletWatermarkDialogs.h"
#include "platform/robot.h"
#include "platform/system.h"
#include "services/Preferences.h"
#include "shell/TempFolders.h"
#include "services/VComboBox.h"
#include "support/ProductFixture.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using producttest::utf8;

// Targets carry either a control signature with an ID or a title alone. The two radio groups are
// used both ways: kApplyPages and kUnits read a group's value by ID, while the steps click its
// buttons by title, such as "Once" or "Millimeters".
const robot::Target kJobName{'VPDE', kBFJobNameComboID};
const robot::Target kSetupButton{"Background Form Setup..."};
const robot::Target kFormName{'VPDE', kBFFormNameComboID};
const robot::Target kApplyPages{'VPDE', kBFApplyPagesRadioID};
const robot::Target kFromPageLabel{'VPDE', kBFFromPageLabelID};
const robot::Target kFromPage{'VPDE', kBFFromPageFieldID};
const robot::Target kFromPageArrows{'VPDE', kBFFromPageArrowsID};
const robot::Target kFromPageRange{'VPDE', kBFFromPageRangeID};
const robot::Target kX{'VPDE', kBFXFieldID};
const robot::Target kY{'VPDE', kBFYFieldID};
const robot::Target kXArrows{'VPDE', kBFXArrowsID};
const robot::Target kUnits{'VPDE', kBFUnitsRadioID};
const robot::Target kOK{'VPDE', kBFOKButtonID};
const robot::Target kCancel{'VPDE', kBFCancelButtonID};
const robot::Target kHelp{"?"};

// A null array gives an empty list, because the loop tests the pointer before asking for the
// count. The elements are cast without a type check, so the array must hold only strings. The
// array stays the caller's.
Strings strings(CFArrayRef array) {
  Strings out;
  for (CFIndex i = 0; array && i < CFArrayGetCount(array); ++i)
    out.push_back(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i))));
  return out;
}

// The stored array is a copy owned here and is released once its texts have been copied out. A
// history that was never stored and an empty one both come back as an empty list, so the tests
// need not tell them apart.
Strings inputHistory(CFStringRef key) {
  CFMutableArrayRef stored = CopyInputHistory(key);
  Strings out = strings(stored);
  if (stored) CFRelease(stored);
  return out;
}

// The record's fields, for comparing before and after.
struct Fields {
  // The order of these members is part of the tables below, which fill them by position: {2, 0, 1,
  // 0, 0, 1, 2, "Logo", "(none)"} means existing form 2, cycle 0, inches 1, offsets 0 and 0,
  // document name 1, apply 2. A member added in the middle would shift those rows.
  SInt32 useExistingForm, cyclePages, inches, x, y, useDocumentName, applyPagesFrom;
  std::string merge, newForm;
  // Compares member by member, so a new member joins the checks that nothing changed as soon as
  // fieldsOf fills it.
  bool operator==(const Fields&) const = default;
};
// gtest finds this by argument lookup and uses it in failure messages; without it a mismatch would
// be printed as raw bytes.
void PrintTo(const Fields& f, std::ostream* os) {
  *os << "{existing " << f.useExistingForm << ", cycle " << f.cyclePages << ", inches " << f.inches << ", x " << f.x
      << ", y " << f.y << ", docname " << f.useDocumentName << ", apply " << f.applyPagesFrom << ", merge \""
      << f.merge << "\", new \"" << f.newForm << "\"}";
}

// Takes a snapshot through the public getters. The numbers start at zero and the statuses are
// ignored, so this is for records known to be good. A null string becomes "(none)", which keeps it
// apart from an empty one: confirming the job name leaves "" in newForm, while a setup that never
// touches it leaves "(none)".
Fields fieldsOf(const BackgroundFormsOptions& o) {
  Fields f{};
  o.useExistingForm(&f.useExistingForm);
  o.cyclePages(&f.cyclePages);
  o.inches(&f.inches);
  o.xOffset(&f.x);
  o.yOffset(&f.y);
  o.useDocumentName(&f.useDocumentName);
  o.applyPagesFrom(&f.applyPagesFrom);
  CFStringRef s = nullptr;
  o.mergeWithString(&s);
  f.merge = s ? utf8(s) : "(none)";
  // Cleared so that the merge name cannot show up as the new form's name if the next getter writes
  // nothing.
  s = nullptr;
  o.newFormString(&s);
  f.newForm = s ? utf8(s) : "(none)";
  return f;
}

class BackgroundFormDialogTest : public producttest::ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    options_ = std::make_unique<BackgroundFormsOptions>();
  }
  // The record must go before the base's tear-down. The last record writes a changed history as it
  // is destroyed, and that file belongs under the fixture's own directory.
  void TearDown() override {
    options_.reset();
    ProductTest::TearDown();
  }

  // Runs the Saved Background Form dialog with the steps, and the setup
  // dialog it opens with nested (when given).
  OSStatus runSaved(robot::Steps steps, std::optional<robot::Steps> nested = std::nullopt) {
    // The robot gets its steps before the dialog runs, because the call below is modal and returns
    // only when the dialog has closed. Both queues are filled up front, since the setup dialog
    // opens from within the outer one's steps.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("SaveAs", std::move(steps));
    if (nested) bot.queue("Advanced", std::move(*nested));
    // Cleared so that a result from an earlier run in the same test cannot pass for this one. The
    // dialogs then leave 1 for OK and 2 for Cancel or Escape.
    result_ = 0;
    return RunModalCreateBackgroundFormSetup(bundle_, options_.get(), &result_);
  }
  // Plays the setup dialog on its own. It uses the same "Advanced" queue as the nested run above,
  // so steps written for one serve the other.
  OSStatus runSetup(robot::Steps steps) {
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.queue("Advanced", std::move(steps));
    result_ = 0;
    return RunModalBackgroundFormSetup(bundle_, 0, options_.get(), &result_);
  }

  // The string is released straight after the call, so the record has to hold its own reference or
  // copy for the name to be there when a dialog shows it.
  void setMerge(const char* name) {
    CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    options_->setMergeWithString(s);
    CFRelease(s);
  }
  void setNewForm(const char* name) {
    CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    options_->setNewFormString(s);
    CFRelease(s);
  }

  fs::path preferences() const { return dir_.path() / "config" / "Preferences"; }

  std::unique_ptr<BackgroundFormsOptions> options_;
  SInt16 result_ = 0;
};

// ---- Saved Background Form ------------------------------------------------------------

struct SavedCase {
  // One row gives the state of the record, the steps to play and the outcome. Its histories start
  // out empty, as gtest builds a new fixture for each row.
  const char* name;
  SInt32 useDocumentName;  // the record before
  const char* newForm;     // nullptr: none
  // A function, so that the steps are built while the test runs and not while the table is being
  // initialised. runSaved then takes the fresh steps by value.
  std::function<robot::Steps()> steps;  // OK included
  SInt32 expectUseDocumentName;
  const char* expectNewForm;
  Strings expectHistory;  // "savedForms" and the record's newFormsArray
};
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

class SavedFormTable : public BackgroundFormDialogTest, public ::testing::WithParamInterface<SavedCase> {};

// Puts the record in its starting state, plays the dialog to OK, then compares the name and both
// histories. The input history and the record's own array are stored separately, so one expected
// list is checked against each.
TEST_P(SavedFormTable, ConfirmsTheNameIntoTheRecordAndTheHistories) {
  const SavedCase& c = GetParam();
  options_->setUseDocumentName(c.useDocumentName);
  if (c.newForm) setNewForm(c.newForm);
  ASSERT_EQ(runSaved(c.steps()), noErr);
  EXPECT_EQ(result_, 1);
  const Fields after = fieldsOf(*options_);
  EXPECT_EQ(after.useDocumentName, c.expectUseDocumentName);
  EXPECT_EQ(after.newForm, c.expectNewForm);
  EXPECT_EQ(inputHistory(kSavedFormsHistoryKey), c.expectHistory);
  // This array is borrowed from the record and is not released, unlike the copy that inputHistory
  // takes.
  CFArrayRef record = nullptr;
  ASSERT_EQ(options_->newFormsArray(&record), noErr);
  EXPECT_EQ(strings(record), c.expectHistory);
  EXPECT_EQ(after.useExistingForm, 1) << "naming the saved form merges with nothing";
}

// Choosing the job name and typing a name exclude each other. "Letterhead 2027" typed over the job
// name turns the flag from 1 to 0 and enters the history; "Use Document Name" chosen over
// "Invoice" turns it from 0 to 1, empties the stored name and adds nothing to the history. An
// earlier name merely confirmed still enters the history.
const SavedCase kSavedCases[] = {
    {"the_job_name_item_is_shown_and_kept", 1, nullptr,
     [] { return robot::Steps().expectText(kJobName, "Use Document Name").expectEnabled(kOK).click(kOK); }, 1, "",
     {}},
    {"a_typed_name", 1, nullptr, [] { return robot::Steps().type(kJobName, "Letterhead 2027").click(kOK); }, 0,
     "Letterhead 2027", {"Letterhead 2027"}},
    {"the_job_name_chosen_over_an_earlier_name", 0, "Invoice",
     [] { return robot::Steps().expectText(kJobName, "Invoice").choose(kJobName, "Use Document Name").click(kOK); },
     1, "", {}},
    {"an_earlier_name_is_shown_and_kept", 0, "Invoice",
     [] { return robot::Steps().expectText(kJobName, "Invoice").click(kOK); }, 0, "Invoice", {"Invoice"}},
    {"no_name_waits_for_one", 0, nullptr,
     [] {
       // OK has to follow the text at each edit and not just when the dialog opens: empty, then
       // "F", then empty again, then "Form" takes it through off, on, off and on. Both appending
       // and replacing text must update it.
       return robot::Steps()
           .expectText(kJobName, "")
           .expectEnabled(kOK, false)
           .append(kJobName, "F")
           .expectEnabled(kOK)
           .type(kJobName, "")
           .expectEnabled(kOK, false)
           .type(kJobName, "Form")
           .click(kOK);
     },
     0, "Form", {"Form"}},
};

// The row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must differ from the other rows' names.
INSTANTIATE_TEST_SUITE_P(Cases, SavedFormTable, ::testing::ValuesIn(kSavedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dialog runs eleven times on one record, so the histories build up. With room for ten, "form
// 1" drops out and the list runs from "form 11" down to "form 2".
TEST_F(BackgroundFormDialogTest, TypedNamesComeBackNewestFirstAtMostTen) {
  for (int i = 1; i <= 11; ++i)
    ASSERT_EQ(runSaved(robot::Steps().type(kJobName, "form " + std::to_string(i)).click(kOK)), noErr);
  Strings expected;
  for (int i = 11; i >= 2; --i) expected.push_back("form " + std::to_string(i));
  EXPECT_EQ(inputHistory(kSavedFormsHistoryKey), expected);
  CFArrayRef record = nullptr;
  options_->newFormsArray(&record);
  EXPECT_EQ(strings(record), expected);
  // The list offers them after the job name item; one chosen again moves up.
  robot::Steps steps;
  // The step gets the open window and reads the items while the dialog is up. Eleven items are the
  // job name item and the ten names kept. A failed ASSERT leaves only this lambda, and the
  // dialog's remaining steps still follow.
  steps.call("the list", [](WindowRef w) {
    auto items = robot::comboItemsOf(robot::findControl(w, kJobName));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 11u);
    EXPECT_EQ(items->front(), "Use Document Name");
    EXPECT_EQ((*items)[1], "form 11");
  });
  steps.choose(kJobName, "form 5").click(kOK);
  ASSERT_EQ(runSaved(std::move(steps)), noErr);
  EXPECT_EQ(fieldsOf(*options_).newForm, "form 5");
  // Asked for again after the dialog, because the pointer fetched earlier need not be the array
  // the record holds now.
  options_->newFormsArray(&record);
  EXPECT_EQ(strings(record).front(), "form 5");
}

// Leaves the dialog in two ways, by the Cancel button after typing and by Escape after choosing
// from the list, as both edits must be dropped. The missing history file also shows that opening
// the dialog does not create it.
TEST_F(BackgroundFormDialogTest, CancelChangesNeitherTheRecordNorAnyFile) {
  options_->setUseDocumentName(0);
  setNewForm("Kept");
  const Fields before = fieldsOf(*options_);
  ASSERT_EQ(runSaved(robot::Steps().type(kJobName, "Discarded").click(kCancel)), noErr);
  EXPECT_EQ(result_, 2);
  EXPECT_EQ(fieldsOf(*options_), before);
  EXPECT_FALSE(fs::exists(preferences() / "com.orvel.print.inputhistory.plist"));
  ASSERT_EQ(runSaved(robot::Steps().choose(kJobName, "Use Document Name").pressEscape()), noErr);
  EXPECT_EQ(result_, 2);
  EXPECT_EQ(fieldsOf(*options_), before);
}

TEST_F(BackgroundFormDialogTest, ANestedSetupConfirmedStaysInTheRecordWhenTheOuterDialogIsCancelled) {
  // The saved form's name is the job's; the user types another, opens the
  // merge setup, confirms a form there, and then cancels the outer dialog.
  const Fields before = fieldsOf(*options_);
  // The unit is chosen before the offset is typed, because a change of unit converts the number
  // already in the field. Typed first, 12.5 would count as inches and become 317.5 mm.
  auto nested = robot::Steps()
                    .type(kFormName, "Logo")
                    .click("Once, Then Repeat")
                    .type(kFromPage, "5")
                    .click("Millimeters")
                    .type(kX, "12.5")
                    .click(kOK);
  // The name typed here is lost when the nested dialog is confirmed, as the outer fields are then
  // filled from the record again. That is why the text expected after the button is the job name
  // item.
  auto outer = robot::Steps()
                   .type(kJobName, "Typed but not confirmed")
                   .click(kSetupButton)
                   // Reloaded from the record, which still names the job.
                   .expectText(kJobName, "Use Document Name")
                   .expectEnabled(kOK)
                   .click(kCancel);
  ASSERT_EQ(runSaved(std::move(outer), std::move(nested)), noErr);
  EXPECT_EQ(result_, 2);
  // Starts from the untouched record and changes just what the nested OK stores: 3 stands for
  // "Once, Then Repeat", inches 0 for millimetres, and 12.5 mm is held as 125 tenths. The document
  // name flag and the new form's name stay, since they belong to the cancelled outer dialog.
  Fields expected = before;
  expected.useExistingForm = 2;
  expected.merge = "Logo";
  expected.applyPagesFrom = 3;
  expected.cyclePages = 5;
  expected.inches = 0;
  expected.x = 125;
  EXPECT_EQ(fieldsOf(*options_), expected);
  EXPECT_EQ(inputHistory(kExistingFormsHistoryKey), Strings{"Logo"});
  EXPECT_EQ(inputHistory(kSavedFormsHistoryKey), Strings{});

  // A nested setup cancelled changes nothing and the outer dialog keeps
  // what was typed in it.
  const Fields kept = fieldsOf(*options_);
  // The counterpart of the first run: here the nested dialog is cancelled and the outer one
  // confirmed. The outer fields are not reloaded this time, so "Brochure" survives the visit and
  // is what OK stores.
  auto cancelled = robot::Steps().type(kFormName, "Other").click(kCancel);
  auto confirmed = robot::Steps()
                       .type(kJobName, "Brochure")
                       .click(kSetupButton)
                       .expectText(kJobName, "Brochure")
                       .click(kOK);
  ASSERT_EQ(runSaved(std::move(confirmed), std::move(cancelled)), noErr);
  EXPECT_EQ(result_, 1);
  // Based on the record after the first run, so the merge settings for "Logo" must come through
  // the second run unchanged.
  expected = kept;
  expected.useDocumentName = 0;
  expected.newForm = "Brochure";
  EXPECT_EQ(fieldsOf(*options_), expected);
}

// ---- Setup ---------------------------------------------------------------------------

struct SetupCase {
  // A row may leave "before" null to start from a default record. The expected value is the whole
  // record, so a side effect on a field the row is not about fails as well.
  const char* name;
  std::function<void(BackgroundFormsOptions*)> before;
  std::function<robot::Steps()> steps;  // OK included
  Fields expect;
};
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

class SetupTable : public BackgroundFormDialogTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupTable, ConfirmsIntoTheRecord) {
  const SetupCase& c = GetParam();
  // An empty std::function throws when called, so a row without a preparation has to be skipped
  // here.
  if (c.before) c.before(options_.get());
  ASSERT_EQ(runSetup(c.steps()), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(fieldsOf(*options_), c.expect);
}

// Gives the record a form name, since OK stays disabled without one and the row could not be
// confirmed. It leaves useExistingForm at its default of 1, so the 2 in the expected records comes
// from the dialog's OK.
void named(BackgroundFormsOptions* o) {
  o->setMergeWithString(CFSTR("Logo"));
}

// The page choice is stored in two fields that must agree: "Throughout Job" gives apply 1 with
// cycle 1, "Once" gives apply 2 with cycle 0, and "Once, Then Repeat" gives apply 3 with the page
// from the field. The values 0 and 1 lie outside the range that setCyclePages accepts unless
// forced.
const SetupCase kSetupCases[] = {
    {"defaults_with_a_typed_form", nullptr,
     [] {
       // A new record holds cycle page 2, which the field shows although it is disabled along with
       // its label, arrows and range. Confirming "Throughout Job" then replaces that 2 with 1.
       return robot::Steps()
           .expectValue(kApplyPages, 1)
           .expectText(kFromPage, "2")
           .expectEnabled(kFromPage, false)
           .expectEnabled(kFromPageArrows, false)
           .expectEnabled(kFromPageLabel, false)
           .expectEnabled(kFromPageRange, false)
           .expectText(kFromPageRange, "(2-999999)")
           .expectValue(kUnits, 1)
           .expectText(kX, "0.00")
           .type(kFormName, "Letterhead")
           .click(kOK);
     },
     {2, 1, 1, 0, 0, 1, 1, "Letterhead", "(none)"}},
    {"once", named, [] { return robot::Steps().click("Once").click(kOK); }, {2, 0, 1, 0, 0, 1, 2, "Logo", "(none)"}},
    {"throughout_after_once_then_repeat",
     [](BackgroundFormsOptions* o) {
       // Starts with page 9 stored, to show that going back to "Throughout Job" disables the field
       // and stores 1, not the 9 still standing in it.
       named(o);
       o->setApplyPagesFrom(3);
       o->setCyclePages(9, false);
     },
     [] {
       return robot::Steps()
           .expectValue(kApplyPages, 3)
           .expectText(kFromPage, "9")
           .expectEnabled(kFromPage)
           .expectEnabled(kFromPageRange)
           .click("Throughout Job")
           .expectEnabled(kFromPage, false)
           .click(kOK);
     },
     {2, 1, 1, 0, 0, 1, 1, "Logo", "(none)"}},
    {"once_then_repeat_from_the_arrows", named,
     [] {
       // Part 21 of the arrows steps down and part 20 steps up. From 2 the step down has no
       // effect, and the two steps up give 3 and then 4, the stored page.
       return robot::Steps()
           .click("Once, Then Repeat")
           .expectEnabled(kFromPage)
           .click(kFromPageArrows, 21)  // at the minimum: stays 2
           .expectText(kFromPage, "2")
           .click(kFromPageArrows, 20)
           .click(kFromPageArrows, 20)
           .click(kOK);
     },
     {2, 4, 1, 0, 0, 1, 3, "Logo", "(none)"}},
    {"once_then_repeat_at_the_largest_page", named,
     [] { return robot::Steps().click("Once, Then Repeat").type(kFromPage, "999999").click(kOK); },
     {2, 999999, 1, 0, 0, 1, 3, "Logo", "(none)"}},
    {"millimetres_turn_100_into_254",
     [](BackgroundFormsOptions* o) {
       // Offsets are whole numbers in hundredths of an inch or tenths of a millimetre, depending
       // on the unit. So 100 is 1.00 in, or 25.4 mm, stored as 254; -25 is -0.25 in, or -6.35 mm,
       // which rounds to -64.
       named(o);
       o->setXOffset(100);
       o->setYOffset(-25);
     },
     [] {
       return robot::Steps()
           .expectText(kX, "1.00")
           .click("Millimeters")
           .expectText(kX, "25.4")
           .expectText(kY, "-6.4")  // -63.5 tenths, halves away from zero
           .click("Millimeters")    // chosen again: no second conversion
           .expectText(kX, "25.4")
           .click(kOK);
     },
     {2, 1, 0, 254, -64, 1, 1, "Logo", "(none)"}},
    {"back_to_inches_and_clamped",
     [](BackgroundFormsOptions* o) {
       // 432.0 mm is shown unchanged in millimetres but equals about 17.008 in, which rounds to
       // 1701 hundredths. Without the clamp after the conversion, OK would refuse a number the
       // user never typed. The other offset, 254 tenths, comes back as exactly 100.
       named(o);
       o->setInches(0);
       o->setXOffset(4320);  // 432.0 mm
       o->setYOffset(254);
     },
     [] {
       return robot::Steps()
           .expectValue(kUnits, 2)
           .expectText(kX, "432.0")
           .click("Inches")
           .expectText(kX, "17.00")  // 1701 held at the 17.00 in limit
           .expectText(kY, "1.00")
           .click(kOK);
     },
     {2, 1, 1, 1700, 100, 1, 1, "Logo", "(none)"}},
    {"a_record_out_of_range_is_shown_clamped_and_can_be_confirmed",
     [](BackgroundFormsOptions* o) {
       // Force is needed to get 2000000 past the setter's bounds. The dialog brings 5000 down to
       // 1700 and the page down to 999999 as it fills its fields, so OK has values it accepts. The
       // page is shown with a separator, as "999,999", and that text must read back as 999999.
       named(o);
       o->setXOffset(5000);
       o->setApplyPagesFrom(3);
       o->setCyclePages(2000000, true);
     },
     [] { return robot::Steps().expectText(kX, "17.00").expectText(kFromPage, "999,999").click(kOK); },
     {2, 999999, 1, 1700, 0, 1, 3, "Logo", "(none)"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetupTable, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackgroundFormDialogTest, OnceThenRepeatRefusesPagesOutsideTwoTo999999) {
  named(options_.get());
  const Fields before = fieldsOf(*options_);
  // One value just below the range, zero, and one just above it. Each gets its own run on the
  // unchanged record.
  for (const char* page : {"1", "0", "1000000"}) {
    // Reset for each page, so that the beeps of an earlier refusal are not counted again.
    PlatformResetBeepCount();
    UInt32 beeps = 0;
    // The beeps are read inside the dialog, between the refused OK and Cancel, so a later sound
    // cannot stand in for the refusal's. Cancel is needed to end the modal loop; had OK been
    // accepted, the dialog would have closed with result 1 and not 2.
    auto steps = robot::Steps()
                     .click("Once, Then Repeat")
                     .type(kFromPage, page)
                     .click(kOK)  // refused: the dialog stays
                     .call("count the beeps", [&beeps](WindowRef) { beeps = PlatformBeepCount(); })
                     .expectEnabled(kOK)
                     .click(kCancel);
    ASSERT_EQ(runSetup(std::move(steps)), noErr);
    EXPECT_EQ(result_, 2) << page;
    EXPECT_GE(beeps, 1u) << page;
    EXPECT_EQ(fieldsOf(*options_), before) << page;
  }
  // Corrected in the field, the page is stored.
  auto steps = robot::Steps()
                   .click("Once, Then Repeat")
                   .type(kFromPage, "1000000")
                   .click(kOK)
                   .type(kFromPage, "12")
                   .click(kOK);
  ASSERT_EQ(runSetup(std::move(steps)), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(fieldsOf(*options_).cyclePages, 12);
  // The record refuses such pages too, unless forced.
  EXPECT_EQ(options_->setCyclePages(1, false), paramErr);
  EXPECT_EQ(options_->setCyclePages(1000000, false), paramErr);
}

TEST_F(BackgroundFormDialogTest, AnOffsetTypedPastItsLimitIsRefused) {
  named(options_.get());
  const Fields before = fieldsOf(*options_);
  // Each OK meets a single bad offset. 17.01 is one hundredth past the limit; X is then set to
  // -17.00, the limit itself, so the second refusal can only come from 99 in Y. Result 2 shows
  // that neither OK closed the dialog.
  auto steps = robot::Steps().type(kX, "17.01").click(kOK).type(kX, "-17.00").type(kY, "99").click(kOK).click(kCancel);
  ASSERT_EQ(runSetup(std::move(steps)), noErr);
  EXPECT_EQ(result_, 2);
  EXPECT_EQ(fieldsOf(*options_), before);
}

TEST_F(BackgroundFormDialogTest, OKFollowsTheFormName) {
  // Without a form name OK waits; 'ICno' disables it again.
  auto steps = robot::Steps()
                   .expectText(kFormName, "")
                   .expectEnabled(kOK, false)
                   .type(kFormName, "Logo")
                   .expectEnabled(kOK)
                   .type(kFormName, "")
                   .expectEnabled(kOK, false)
                   .append(kFormName, "Seal")
                   .expectEnabled(kOK)
                   .click(kOK);
  ASSERT_EQ(runSetup(std::move(steps)), noErr);
  EXPECT_EQ(fieldsOf(*options_).merge, "Seal");

  // A form chosen from the history enables it as well.
  auto fromList = robot::Steps().type(kFormName, "").expectEnabled(kOK, false).choose(kFormName, "Seal")
                      .expectEnabled(kOK).click(kOK);
  ASSERT_EQ(runSetup(std::move(fromList)), noErr);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(fieldsOf(*options_).merge, "Seal");
}

// Confirms Logo, Seal and Logo again, which separates the two histories. The input history ignores
// a name it already lists and stays at Seal, Logo; the record's array moves the repeated name to
// the front and ends as Logo, Seal.
TEST_F(BackgroundFormDialogTest, TheDialogsWriteOnlyTheInputHistoryAndThePaneWritesTheRecordsHistory) {
  const fs::path formsFile = preferences() / "com.orvel.print.backgroundforms";
  ASSERT_EQ(runSetup(robot::Steps().type(kFormName, "Logo").click(kOK)), noErr);
  ASSERT_EQ(runSetup(robot::Steps().type(kFormName, "Seal").click(kOK)), noErr);
  ASSERT_EQ(runSetup(robot::Steps().type(kFormName, "Logo").click(kOK)), noErr);
  EXPECT_EQ(inputHistory(kExistingFormsHistoryKey), (Strings{"Seal", "Logo"})) << "a listed name is not stored again";
  CFArrayRef record = nullptr;
  options_->existingFormsArray(&record);
  EXPECT_EQ(strings(record), (Strings{"Logo", "Seal"})) << "the record's history puts the last one used first";
  EXPECT_FALSE(fs::exists(formsFile)) << "the record's history waits for the pane's end";
  // Destroying the last record is what writes its history. The reset in TearDown then finds an
  // empty pointer and does nothing.
  options_.reset();  // the pane's last record goes
  const auto text = shelltest::readFile(formsFile);
  ASSERT_TRUE(text);
  EXPECT_LT(text->find("<string>Logo</string>"), text->find("<string>Seal</string>")) << *text;
}

TEST_F(BackgroundFormDialogTest, HelpOpensEachDialogsPage) {
  // The robot's list of requests may already hold entries from earlier tests, so the checks count
  // from here.
  const size_t first = robot::helpRequests().size();
  named(options_.get());
  // The outer dialog asks for help before it opens the nested one, which fixes the order of the
  // two requests: the saved form's page first, the setup's page second.
  ASSERT_EQ(runSaved(robot::Steps().click(kHelp).click(kSetupButton).click(kCancel),
                     robot::Steps().click(kHelp).click(kCancel)),
            noErr);
  const auto requests = robot::helpRequests();
  ASSERT_EQ(requests.size(), first + 2);
  EXPECT_EQ(requests[first].page, "paper_output/job_types/db_saved_background_form_d.htm");
  EXPECT_EQ(requests[first + 1].page, "layout_watermark/db_background_form_d.htm");
  for (size_t i = first; i < requests.size(); ++i) EXPECT_TRUE(requests[i].found) << requests[i].page;
}

TEST_F(BackgroundFormDialogTest, PicturesOfBothWindows) {
  // The flag must be 0 for the typed name to be shown in place of the job name item. The offsets
  // make both signs visible in the picture: 25 is 0.25 in and -50 is -0.50 in.
  options_->setUseDocumentName(0);
  setNewForm("Quarterly Letterhead");
  setMerge("Company Logo");
  options_->setApplyPagesFrom(3);
  options_->setCyclePages(3, false);
  options_->setXOffset(25);
  options_->setYOffset(-50);
  auto nested = robot::Steps()
                    .expectText(kFormName, "Company Logo")
                    .expectText(kFromPage, "3")
                    .expectText(kY, "-0.50")
                    .snapshot(producttest::picturePath("BackgroundFormSetup.png"))
                    .click(kCancel);
  auto outer = robot::Steps()
                   .call("the location label is gone",
                         [](WindowRef w) {
                           // The lookup by ID must fail. A control that was merely hidden would
                           // still be found, so this shows that it was taken out of the window.
                           const ControlID removed = {kBackgroundFormSignature, kBFRemovedControlID};
                           ControlRef control = nullptr;
                           EXPECT_NE(GetControlByID(w, &removed, &control), noErr);
                         })
                   .snapshot(producttest::picturePath("SavedBackgroundForm.png"))
                   .click(kSetupButton)
                   .click(kCancel);
  ASSERT_EQ(runSaved(std::move(outer), std::move(nested)), noErr);
}

TEST_F(BackgroundFormDialogTest, TheBookletWatermarkPanelsTableOpensTheSetup) {
  // The entry is a function pointer called just below, so a null one has to end the test here and
  // not crash it.
  ASSERT_NE(gBookletWatermarkDialogs.backgroundFormSetup, nullptr);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot.queue("Advanced", robot::Steps().type(kFormName, "Seal").click("Once").click(kOK));
  ASSERT_EQ(gBookletWatermarkDialogs.backgroundFormSetup(bundle_, kBackgroundFormSetupFromPanel, options_.get(),
                                                         &result_),
            noErr);
  EXPECT_EQ(result_, 1);
  // "Once" gives cycle 0 with apply 2, the same record as the setup dialog stores when run
  // directly.
  EXPECT_EQ(fieldsOf(*options_), (Fields{2, 0, 1, 0, 0, 1, 2, "Seal", "(none)"}));
}

TEST_F(BackgroundFormDialogTest, WithoutItsNibNeitherDialogOpensAndTheRecordStays) {
  shelltest::TempDir empty;
  shelltest::Owned<CFBundleRef> bare(shelltest::makeBundle(empty / "Bare", "", ""));
  named(options_.get());
  const Fields before = fieldsOf(*options_);
  // A value the dialogs do not return, so finding it afterwards shows that a failed opening leaves
  // the caller's result alone.
  result_ = 7;
  EXPECT_NE(RunModalCreateBackgroundFormSetup(bare.get(), options_.get(), &result_), noErr);
  EXPECT_NE(RunModalBackgroundFormSetup(bare.get(), 0, options_.get(), &result_), noErr);
  EXPECT_EQ(result_, 7);
  EXPECT_EQ(fieldsOf(*options_), before);
  // Null arguments are a separate failure from the missing nib and give paramErr, for the record
  // in one dialog and for the bundle and the result in the other.
  EXPECT_EQ(RunModalBackgroundFormSetup(bundle_, 0, nullptr, &result_), paramErr);
  EXPECT_EQ(RunModalCreateBackgroundFormSetup(nullptr, options_.get(), nullptr), paramErr);
}

}  // namespace
