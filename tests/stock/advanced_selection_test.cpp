// The advanced stock selection dialog from the product's nib, in both
// roles, driven by the robot: the popups per JobContext, the coating rules,
// the name-only switch, Defaults, the named-paper editor's duplicate-name
// check, and the dialog opened from a stock button's menu.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Automation.h"
#include "services/VComboBox.h"
#include "stock/AdvancedStockSelection.h"
#include "stock/DialogFixtures.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockFixtures.h"
#include "stock/StockLibrary.h"

namespace {

using namespace stocktest;
using testsupport::utf8;

// Controls are found by signature and ID rather than by title, so a title changed in the nib does
// not break these targets.
const robot::Target kOK{'VPDE', kAdvancedOKButtonID};
const robot::Target kCancel{'VPDE', kAdvancedCancelButtonID};
const robot::Target kDefaults{'VPDE', kAdvancedDefaultsButtonID};
const robot::Target kHelp{'VPDE', kAdvancedHelpButtonID};
const robot::Target kSize{'VPDE', kAdvancedSizePopupID};
const robot::Target kSizeLabel{'VPDE', kAdvancedSizeLabelID};
const robot::Target kColor{'VPDE', kAdvancedColorPopupID};
const robot::Target kType{'VPDE', kAdvancedTypePopupID};
const robot::Target kPunched{'VPDE', kAdvancedPunchedPopupID};
const robot::Target kWeight{'VPDE', kAdvancedWeightPopupID};
const robot::Target kDescription{'VPDE', kAdvancedDescriptionPopupID};
const robot::Target kSidesCoated{'VPDE', kAdvancedSidesCoatedPopupID};
const robot::Target kCoatingType{'VPDE', kAdvancedCoatingTypePopupID};
const robot::Target kName{'VPDE', kAdvancedNameComboID};
const robot::Target kNameOnly{'VPDE', kAdvancedNameOnlyCheckID};
const robot::Target kComment{'VPDE', kAdvancedCommentFieldID};
const robot::Target kAttributes{'VPDE', kAdvancedAttributesID};

// The steps for a dialog are queued under its window's name: runFromMenu uses the first, runEditor
// the second.
constexpr const char* kMenuWindow = "AdvancedStockSelection";
constexpr const char* kEditorWindow = "StockLibraryStockSelection";

// A step that checks that the popup shows no item.
robot::Steps& expectNoItem(robot::Steps& steps, const robot::Target& popup) {
  // The popup is captured by value because the check is stored in the steps and runs later, when
  // the dialog is up and this function has long returned. It reports through robot::fail, so an
  // unexpected item appears like any other failed step.
  return steps.call("the popup shows no item", [popup](WindowRef w) {
    const auto shown = robot::selectedItemOf(robot::findControl(w, popup));
    if (shown) robot::fail("the popup shows \"" + *shown + "\"");
  });
}

// Holds what the last run left behind: its result, the replace flag and the alerts that appeared.
// Each run makes its own robot, so the alerts are copied out before that robot goes away.
class AdvancedSelectionTest : public DialogTest {
 protected:
  // The global list pointer may point at library_, which is destroyed with the fixture right after
  // this. Clearing it keeps a later test from using a dead list.
  void TearDown() override { currentStockLibraryList = nullptr; }

  // The stock-menu role.
  OSStatus runFromMenu(Stock* stock, JobContext context, robot::Steps steps, DialogMode mode = kDialogModeEdit) {
    // The dialog runs inside the modal call below, so its steps have to be queued first and the
    // robot has to stay alive until the call returns.
    auto bot = robotFor(kMenuWindow, std::move(steps));
    // A fixture is used for several runs in one test, so an earlier answer must not pass for this
    // one's.
    result_ = 0;
    const OSStatus status = RunModalAdvancedStockSelection(bundle_, mode, context, 1, stock, &result_);
    notifications_ = bot->notifications();
    return status;
  }
  // The named-paper editor role.
  OSStatus runEditor(Stock* stock, DialogMode mode, robot::Steps steps, bool allowDuplicates = false) {
    auto bot = robotFor(kEditorWindow, std::move(steps));
    result_ = 0;
    replace_ = false;
    // The JobContext is fixed at 2 here. Besides the result, the editor answers through replace_
    // whether the name entered is to take the place of an existing paper.
    const OSStatus status =
        RunModalNamedPaperStockSelection(bundle_, mode, 2, 0, stock, allowDuplicates, &result_, &replace_);
    notifications_ = bot->notifications();
    return status;
  }
  // The library the editor checks names against.
  void useLibrary(const std::vector<const char*>& names) {
    library_ = std::make_unique<StockLibraryList>(true);
    for (const char* name : names) {
      Stock stock;
      stock.setCustomName(shelltest::Owned<CFStringRef>(shelltest::str(name)));
      StockLibrary entry;
      entry.setStock(stock);
      // A failed assertion leaves only this helper, not the calling test. The global pointer is
      // set after the loop, so in that case it is not set to a half-filled list.
      ASSERT_NE(library_->add(&entry), nullptr);
    }
    currentStockLibraryList = library_.get();
  }

  std::unique_ptr<StockLibraryList> library_;
  std::vector<robot::Notification> notifications_;
  short result_ = 0;
  Boolean replace_ = false;
};

// ---- Popups per JobContext ----------------------------------------------------------

TEST_F(AdvancedSelectionTest, TheJobsStockHasNoSizeACoverShowsItsOwn) {
  Stock job;
  robot::Steps steps;
  // The steps are only recorded here and run inside runFromMenu, so DefaultStock, called further
  // down, still fills the stock before the dialog shows it.
  steps.expectEnabled(kSize, false).expectEnabled(kSizeLabel, false);
  expectNoItem(steps, kSize);
  steps.expectSelected(kColor, "Printer Default").expectSelected(kPunched, "Not Punched").click(kCancel);
  DefaultStock(&job, 0);
  ASSERT_EQ(runFromMenu(&job, 0, std::move(steps)), noErr);
  EXPECT_EQ(result_, kStockDialogCancel);

  Stock cover;
  // Size 4 is shown as A4 and choosing A3 stores 5, while color 2 shows as Blue and comes back
  // untouched. Type, weight and description are left unset, which in context 2 reads "Use Job
  // Setting".
  cover.setSize(4);
  cover.setColor(2);
  auto coverSteps = robot::Steps()
                        .expectEnabled(kSize)
                        .expectSelected(kSize, "A4 (210 x 297 mm)")
                        .expectSelected(kColor, "Blue")
                        .expectSelected(kType, "Use Job Setting")
                        .expectSelected(kWeight, "Use Job Setting")
                        .expectSelected(kDescription, "Use Job Setting")
                        .choose(kSize, "A3 (297 x 420 mm)")
                        .snapshot(pictureFile("AdvancedStockSelection"))
                        .click(kOK);
  ASSERT_EQ(runFromMenu(&cover, 2, std::move(coverSteps)), noErr);
  EXPECT_EQ(result_, kStockDialogOK);
  EXPECT_EQ(cover.size(), 5);
  EXPECT_EQ(cover.color(), 2);
}

TEST_F(AdvancedSelectionTest, CoatingTypeFollowsTheSidesCoated) {
  Stock stock;  // coating type gloss
  robot::Steps steps;
  steps.expectEnabled(kCoatingType, false);
  expectNoItem(steps, kCoatingType);
  steps.choose(kSidesCoated, "Two Sided").expectEnabled(kCoatingType).expectSelected(kCoatingType, "Gloss");
  // Satin is chosen while the popup is enabled, then hidden by Uncoated. It has to come back with
  // One Sided, so turning the popup off may empty what it shows but must not forget the stock's
  // value. The final 4 is that Satin, not the Gloss it began with.
  steps.choose(kCoatingType, "Satin").choose(kSidesCoated, "Uncoated").expectEnabled(kCoatingType, false);
  expectNoItem(steps, kCoatingType);
  steps.choose(kSidesCoated, "One Sided").expectSelected(kCoatingType, "Satin").click(kOK);
  ASSERT_EQ(runFromMenu(&stock, 2, std::move(steps)), noErr);
  EXPECT_EQ(stock.sidesCoated(), 2);
  EXPECT_EQ(stock.coatingType(), 4);
}

// The stock starts Blue (2). Choosing the type alone must move both the popup and the stored color
// to Clear (6), with no step touching the color.
TEST_F(AdvancedSelectionTest, TransparencyMakesTheColourClear) {
  Stock stock;
  stock.setColor(2);
  auto steps = robot::Steps().choose(kType, "Transparency").expectSelected(kColor, "Clear").click(kOK);
  ASSERT_EQ(runFromMenu(&stock, 2, std::move(steps)), noErr);
  EXPECT_EQ(stock.type(), 2);
  EXPECT_EQ(stock.color(), 6);
}

TEST_F(AdvancedSelectionTest, NameOnlyTurnsTheAttributesOffAndOn) {
  Stock stock;
  // Three clicks on a switch that starts off leave it on, so OK must store true. The color popup
  // is checked along with the attributes control to show that the change reaches a single popup
  // too.
  auto steps = robot::Steps()
                   .expectEnabled(kAttributes)
                   .click(kNameOnly)
                   .expectEnabled(kAttributes, false)
                   .expectEnabled(kColor, false)
                   .click(kNameOnly)
                   .expectEnabled(kAttributes)
                   .click(kNameOnly)
                   .click(kOK);
  ASSERT_EQ(runFromMenu(&stock, 2, std::move(steps)), noErr);
  EXPECT_TRUE(stock.customNameOnly());
}

// Defaults resets the working stock for its JobContext; Cancel then keeps
// the caller's, OK takes it.
TEST_F(AdvancedSelectionTest, DefaultsPerJobContext) {
  // One context per row, with the punched value Defaults must store and the title the popup must
  // show for it: 1 and "Not Punched" for context 0, unset and "Use Job Setting" for context 2.
  struct Row {
    JobContext context;
    SInt32 punched;
    const char* shown;
  };
  for (const Row& row : {Row{0, 1, "Not Punched"}, Row{2, kUnset, "Use Job Setting"}}) {
    SCOPED_TRACE(row.context);
    Stock stock = fullStock();
    // fullStock() has the name-only switch on, which turns the attributes off. It is cleared so
    // that the popups can be used.
    stock.setCustomNameOnly(false);
    ASSERT_EQ(runFromMenu(&stock, row.context, robot::Steps().click(kDefaults).expectSelected(kPunched, row.shown).click(
                                                   kCancel)),
              noErr);
    // The expected stock is built afresh and compared as text over all its fields, so a Defaults
    // that leaked into the caller's stock before OK would show up even in a field the steps do not
    // look at.
    EXPECT_EQ(describe(stock), describe([] {
                Stock s = fullStock();
                s.setCustomNameOnly(false);
                return s;
              }()));
    // This run starts from the same stock, which the cancelled run left as it was. An unset color
    // has a different title in each context but is stored as kUnset in both.
    ASSERT_EQ(runFromMenu(&stock, row.context, robot::Steps().click(kDefaults).expectSelected(kColor, row.context ? "Use Job Setting" : "Printer Default").click(kOK)), noErr);
    EXPECT_EQ(stock.punched(), row.punched);
    EXPECT_EQ(stock.color(), kUnset);
    EXPECT_EQ(stock.type(), kUnset);
    // The comment is kept, the name stays as the field shows it.
    EXPECT_EQ(utf8(stock.comment()), "Shelf 3");
    EXPECT_EQ(utf8(stock.customName()), "Bond");
  }
}

// ---- Name and comment fields --------------------------------------------------------

TEST_F(AdvancedSelectionTest, TheFieldsHoldTheNameAndCommentEmptiedIncluded) {
  Stock stock = fullStock();
  stock.setCustomNameOnly(false);
  auto steps = robot::Steps()
                   .expectText(kName, "Bond")
                   .expectText(kComment, "Shelf 3")
                   .type(kName, "")
                   .expectEnabled(kOK)  // from a stock menu a name is not needed
                   .type(kComment, "")
                   .click(kOK);
  ASSERT_EQ(runFromMenu(&stock, 2, std::move(steps)), noErr);
  EXPECT_EQ(utf8(stock.customName()), "");
  EXPECT_EQ(utf8(stock.comment()), "");

  Stock typed;
  ASSERT_EQ(runFromMenu(&typed, 2, robot::Steps().type(kName, "Heavy Gloss").type(kComment, "Bin 4").click(kOK)),
            noErr);
  EXPECT_EQ(utf8(typed.customName()), "Heavy Gloss");
  EXPECT_EQ(utf8(typed.comment()), "Bin 4");
  shelltest::Owned<CFMutableArrayRef> history(CopyInputHistory(CFSTR("savedStockNames")));
  // One entry after two accepted runs: neither the emptied name of the first run nor the "Bond" it
  // opened with is recorded, only the name typed in the second.
  ASSERT_EQ(CFArrayGetCount(history), 1);
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(history, 0))), "Heavy Gloss");
}

// A cancelled attribute dialog leaves the popup on what the stock holds.
TEST_F(AdvancedSelectionTest, ACancelledAttributeDialogLeavesThePopupOnTheStock) {
  Stock stock;
  stock.setWeight(90);
  // The robot is made here rather than by runFromMenu because the attribute dialogs need steps of
  // their own, queued under their window names.
  auto bot = std::make_unique<robot::Robot>(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot->queue(kMenuWindow, robot::Steps()
                              .choose(kWeight, "Custom...")
                              .expectSelected(kWeight, "90")
                              .choose(kDescription, "Custom...")
                              .expectSelected(kDescription, "Use Job Setting")
                              .choose(kWeight, "Custom...")
                              .expectSelected(kWeight, "Custom...")
                              .click(kOK));
  // "Custom" is queued twice and the two sets are used in order. The first types 80 and presses
  // button 2, so the weight stays 90; the second presses button 1, so it becomes 80 and the popup
  // rests on "Custom...".
  bot->queue("Custom", robot::Steps().type({'VPDE', 1001}, "80").click({'VPDE', 2}));
  bot->queue("StockDescriptionSetup", robot::Steps().type({'VPDE', 20200}, "unused").click({'VPDE', 2}));
  bot->queue("Custom", robot::Steps().type({'VPDE', 1001}, "80").click({'VPDE', 1}));
  short result = 0;
  ASSERT_EQ(RunModalAdvancedStockSelection(bundle_, kDialogModeEdit, 2, 1, &stock, &result), noErr);
  EXPECT_EQ(result, kStockDialogOK);
  EXPECT_EQ(stock.weight(), 80);
  EXPECT_EQ(utf8(stock.description()), "");
}

// ---- The named-paper editor -----------------------------------------------------------

TEST_F(AdvancedSelectionTest, TheEditorInAddModeNeedsAName) {
  // The stock has no name, so OK starts disabled and must follow the field both ways as the text
  // is typed and emptied. From a stock menu the same empty name is accepted.
  Stock stock;
  auto steps = robot::Steps()
                   .expectEnabled(kOK, false)
                   .type(kName, "Bond")
                   .expectEnabled(kOK)
                   .type(kName, "")
                   .expectEnabled(kOK, false)
                   .type(kName, "Bond 2")
                   .snapshot(pictureFile("StockLibraryStockSelection"))
                   .click(kOK);
  ASSERT_EQ(runEditor(&stock, kDialogModeAdd, std::move(steps)), noErr);
  EXPECT_EQ(result_, kStockDialogOK);
  EXPECT_EQ(utf8(stock.customName()), "Bond 2");
}

// One press of OK in the editor: the name the paper opened with, the name typed, the library it is
// checked against, and the answer expected back.
struct DuplicateCase {
  const char* name;
  DialogMode mode;
  const char* opening;                 // the stock's name
  const char* typed;
  std::vector<const char*> library;    // empty: no library list at all
  bool allowDuplicates;
  std::optional<robot::Button> alert;  // the answer, when the alert must appear
  short result;
  bool replace;
};

// Names are compared without regard to case. Editing "Bond" to "BOND" meets only the paper's own
// entry, so it replaces it without an alert, while a copy of "Bond" under the same name must ask.
// When duplicates are allowed or there is no list, nothing is asked and replace stays false.
const DuplicateCase kDuplicates[] = {
    {"new_name", kDialogModeAdd, "", "Fresh", {"Bond"}, false, std::nullopt, kStockDialogOK, false},
    {"taken_replace", kDialogModeAdd, "", "Bond", {"Bond"}, false, robot::Button::Default, kStockDialogOK, true},
    {"taken_other_case_cancel", kDialogModeAdd, "", "bOND", {"Bond"}, false, robot::Button::Cancel,
     kStockDialogCancel, false},
    {"edit_keeps_own_name", kDialogModeEdit, "Bond", "BOND", {"Bond"}, false, std::nullopt, kStockDialogOK, true},
    {"edit_takes_anothers", kDialogModeEdit, "Bond", "Gloss", {"Bond", "Gloss"}, false, robot::Button::Default,
     kStockDialogOK, true},
    {"copy_of_own_name", kDialogModeCopy, "Bond", "Bond", {"Bond"}, false, robot::Button::Default, kStockDialogOK,
     true},
    {"duplicates_allowed", kDialogModeAdd, "", "Bond", {"Bond"}, true, std::nullopt, kStockDialogOK, false},
    {"no_library", kDialogModeAdd, "", "Bond", {}, false, std::nullopt, kStockDialogOK, false},
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DuplicateNameTest : public AdvancedSelectionTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateNameTest, OK) {
  const DuplicateCase& c = GetParam();
  // With no names the global pointer stays null, which is a different case from a list that is
  // present but empty.
  if (!c.library.empty()) useLibrary(c.library);
  Stock stock;
  stock.setCustomName(shelltest::Owned<CFStringRef>(shelltest::str(c.opening)));
  robot::Steps steps;
  steps.type(kName, c.typed);
  // The answer is recorded ahead of the click because that click is what raises the alert.
  if (c.alert) steps.answer(*c.alert);
  steps.click(kOK);
  // Cancel in the alert returns to the dialog.
  if (c.alert == robot::Button::Cancel) steps.expectText(kName, c.typed).click(kCancel);
  ASSERT_EQ(runEditor(&stock, c.mode, std::move(steps), c.allowDuplicates), noErr);
  EXPECT_EQ(result_, c.result);
  // Boolean is a character-sized integer; as bool, a failure prints true or false.
  EXPECT_EQ(bool(replace_), c.replace);
  // This has to be an ASSERT, since the checks below index the first notification.
  ASSERT_EQ(notifications_.size(), c.alert ? 1u : 0u);
  if (c.alert) {
    // The header must quote the name as typed: "bOND" for that row, not the library's "Bond".
    EXPECT_NE(notifications_[0].header.find(c.typed), std::string::npos) << notifications_[0].header;
    EXPECT_EQ(notifications_[0].defaultButton, "Replace");
    EXPECT_EQ(notifications_[0].alternateButton, "Cancel");
  }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Names, DuplicateNameTest, ::testing::ValuesIn(kDuplicates),
                         [](const auto& info) { return std::string(info.param.name); });

// The paper's own name, compared at OK, outlives the popups' commands that
// clear the working stock's name meanwhile.
TEST_F(AdvancedSelectionTest, TheOpeningNameOutlivesTheClearedName) {
  useLibrary({"Bond"});
  Stock stock;
  stock.setCustomName(shelltest::Owned<CFStringRef>(shelltest::str("Bond")));
  // The two popup choices come before the typing so that the working stock's name is cleared
  // first. "bond" must still be recognised as the paper's own "Bond", giving replace without an
  // alert.
  auto steps = robot::Steps().choose(kColor, "Blue").choose(kPunched, "Punched").type(kName, "bond").click(kOK);
  ASSERT_EQ(runEditor(&stock, kDialogModeEdit, std::move(steps)), noErr);
  EXPECT_TRUE(replace_);
  EXPECT_TRUE(notifications_.empty());
  EXPECT_EQ(utf8(stock.customName()), "bond");
  EXPECT_EQ(stock.color(), 2);
}

TEST_F(AdvancedSelectionTest, HelpAndAMissingNib) {
  // Counted before the run, so that help pages requested earlier in the same process are left out.
  const size_t before = robot::helpRequests().size();
  Stock stock;
  ASSERT_EQ(runFromMenu(&stock, 2, robot::Steps().click(kHelp).click(kCancel)), noErr);
  EXPECT_EQ(helpPagesSince(before), std::vector<std::string>{"paper_output/paper/db_adv_paper_select_d.htm"});

  shelltest::Owned<CFBundleRef> empty(shelltest::makeBundle(dir_.path() / "Empty", "", ""));
  // The 7 is a marker: when the dialog cannot be opened the call must fail and leave the caller's
  // result alone. Standard error is captured only to keep its messages out of the test's output.
  short result = 7;
  testing::internal::CaptureStderr();
  EXPECT_NE(RunModalAdvancedStockSelection(empty, kDialogModeEdit, 2, 1, &stock, &result), noErr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 7);
}

// ---- Opened from a stock button ------------------------------------------------------------

TEST_F(AdvancedSelectionTest, TheStockMenuOpensTheDialogs) {
  // Declared before the window, whose data points at it and is still used by the window's
  // destructor.
  Stock stock;
  StockButtonWindow w(&stock, 2);
  ASSERT_EQ(InitializeStockMenuButton(w.button, &w.data), noErr);
  // The steps for the three dialogs are queued before perform, which drives the button's menu in
  // the main window; each dialog a menu item opens then finds its own steps waiting.
  auto bot = std::make_unique<robot::Robot>(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  bot->queue(kMenuWindow, robot::Steps().choose(kColor, "Green").type(kComment, "From the menu").click(kOK));
  bot->queue("Custom", robot::Steps().type({'VPDE', 1001}, "110").click({'VPDE', 1}));
  bot->queue("CustomStockColorSetup", robot::Steps().type({'VPDE', 20150}, "Sand").click({'VPDE', 1}));
  ASSERT_TRUE(bot->perform(w.window, robot::Steps()
                                         .choose(robot::Target("Paper"), robot::Item("Advanced..."))
                                         .choose(robot::Target("Paper"), std::vector<robot::Item>{"Weight", "Custom..."})
                                         .choose(robot::Target("Paper"), std::vector<robot::Item>{"Color", "Custom..."})));
  // Green from the first dialog is overwritten by the custom color, stored as 10 with its name.
  // The comment from that first dialog has to survive both later commands.
  EXPECT_EQ(stock.color(), 10);
  EXPECT_EQ(utf8(stock.customColor()), "Sand");
  EXPECT_EQ(utf8(stock.comment()), "From the menu");
  EXPECT_EQ(stock.weight(), 110);
}

}  // namespace
