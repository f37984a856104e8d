// The five stock attribute dialogs from the product's own nibs, driven by
// the robot as a person drives them: typing, clicking the arrows, OK and
// Cancel; each saves its picture for review.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/VComboBox.h"
#include "stock/DialogFixtures.h"
#include "stock/StockAttributeDialogs.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockFixtures.h"

namespace {

using namespace stocktest;
using testsupport::utf8;

// A target names a control by its signature and ID, so the same three constants find the buttons
// in each of the dialogs driven here.
const robot::Target kOK{'VPDE', kStockDialogOKButtonID};
const robot::Target kCancel{'VPDE', kStockDialogCancelButtonID};
const robot::Target kHelp{'VPDE', kStockDialogHelpButtonID};

using RunProc = OSStatus (*)(CFBundleRef, DialogMode, JobContext, Stock*, short*);

// The modal call does not return until a step has closed the window, so a test queues its whole
// script first and checks the stock and result_ afterwards. A script that lacks a closing click on
// OK or Cancel would leave the dialog open.
class AttributeDialogTest : public DialogTest {
 protected:
  // Runs the dialog on stock with the steps; answers the status.
  OSStatus run(RunProc dialog, const char* window, Stock* stock, robot::Steps steps,
               DialogMode mode = kDialogModeEdit) {
    // The robot must be in place before the dialog starts, and this local keeps it alive until the
    // modal call has returned.
    auto bot = robotFor(window, std::move(steps));
    // Cleared for each run, so that a test which opens a dialog twice cannot pass on the result of
    // its first run.
    result_ = 0;
    return dialog(bundle_, mode, 2, stock, &result_);
  }
  // Holds the answer of the latest run only; a test that needs the result of an earlier run must
  // check it before calling run() again.
  short result_ = 0;
};

// ---- Custom colour and custom type ------------------------------------------

struct NameDialogCase {
  // Becomes the suffix of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  RunProc dialog;
  const char* window;
  SInt32 field;
  // The two member pointers let one test body preset and read back either attribute, here the
  // custom colour or the custom type.
  CFStringRef (Stock::*read)() const;
  void (Stock::*preset)(CFStringRef);
};

// A new row gets all the NameDialogTest tests. Its dialog, window name, field ID and accessors
// must belong together, since the robot looks for the window by that name and the checks read the
// stock through those accessors.
const NameDialogCase kNameDialogs[] = {
    {"colour", RunModalCustomStockColorSetup, "CustomStockColorSetup", kCustomColorFieldID, &Stock::customColor,
     &Stock::setCustomColor},
    {"type", RunModalCustomStockTypeSetup, "CustomStockTypeSetup", kCustomTypeFieldID, &Stock::customType,
     &Stock::setCustomType},
};

class NameDialogTest : public AttributeDialogTest, public ::testing::WithParamInterface<NameDialogCase> {};

// The preset "Sand" alone leaves OK disabled, although the field is not empty. Appending gives
// "Sandstone" and enables it, emptying the field disables it again, and "Teal" enables it for the
// final click. The stock must then hold "Teal", the last text, and none of the earlier ones.
TEST_P(NameDialogTest, OKStartsDisabledFollowsTheTextAndStoresIt) {
  const NameDialogCase& c = GetParam();
  Stock stock;
  (stock.*c.preset)(CFSTR("Sand"));
  const robot::Target field{'VPDE', c.field};
  auto steps = robot::Steps()
                   .expectText(field, "Sand")
                   .expectEnabled(kOK, false)
                   .append(field, "stone")
                   .expectEnabled(kOK)
                   .type(field, "")
                   .expectEnabled(kOK, false)
                   .type(field, "Teal")
                   .expectEnabled(kOK)
                   .snapshot(pictureFile(c.window))
                   .click(kOK);
  ASSERT_EQ(run(c.dialog, c.window, &stock, std::move(steps)), noErr);
  EXPECT_EQ(result_, kStockDialogOK);
  EXPECT_EQ(utf8((stock.*c.read)()), "Teal");
}

// The text is really changed before Cancel, so the test shows that typing alone does not reach the
// stock.
TEST_P(NameDialogTest, CancelKeepsTheName) {
  const NameDialogCase& c = GetParam();
  Stock stock;
  (stock.*c.preset)(CFSTR("Sand"));
  ASSERT_EQ(run(c.dialog, c.window, &stock, robot::Steps().type({'VPDE', c.field}, "Teal").click(kCancel)), noErr);
  EXPECT_EQ(result_, kStockDialogCancel);
  EXPECT_EQ(utf8((stock.*c.read)()), "Sand");
}

// The field is first filled to its limit with 30 x's, then a "y" is added as the 31st character.
// The stored name must equal the 30 x's exactly, so the extra character is dropped and neither
// replaces an earlier one nor blocks OK.
TEST_P(NameDialogTest, ThirtyCharactersAtMost) {
  const NameDialogCase& c = GetParam();
  Stock stock;
  const std::string thirty(30, 'x');
  auto steps = robot::Steps().type({'VPDE', c.field}, thirty).append({'VPDE', c.field}, "y").click(kOK);
  ASSERT_EQ(run(c.dialog, c.window, &stock, std::move(steps)), noErr);
  EXPECT_EQ(utf8((stock.*c.read)()), thirty);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, NameDialogTest, ::testing::ValuesIn(kNameDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

// Help leaves the dialog open, which is why each script still needs Cancel to end the modal call.
TEST_F(AttributeDialogTest, HelpOpensEachDialogsPage) {
  struct Row {
    RunProc dialog;
    const char* window;
    const char* page;
  };
  const Row rows[] = {
      {RunModalCustomStockColorSetup, "CustomStockColorSetup", "paper_output/paper/db_custom_color_d.htm"},
      {RunModalCustomStockTypeSetup, "CustomStockTypeSetup", "paper_output/paper/db_custom_type_d.htm"},
      {RunModalOrderedStockSetup, "OrderedStockSetup", "paper_output/paper/db_ordered_stock_d.htm"},
      {RunModalStockDescriptionSetup, "StockDescriptionSetup", "paper_output/paper/db_new_edit_named_paper_d.htm"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.window);
    // The list of help requests keeps growing over the rows, so its length is noted first and only
    // the pages added after that point are compared. A second request for the same page would fail
    // the check too.
    const size_t before = robot::helpRequests().size();
    Stock stock;
    ASSERT_EQ(run(row.dialog, row.window, &stock, robot::Steps().click(kHelp).click(kCancel)), noErr);
    EXPECT_EQ(helpPagesSince(before), std::vector<std::string>{row.page});
  }
}

// ---- Ordered stock and pre-cut tab --------------------------------------------

const robot::Target kOrderedType{'VPDE', kOrderedTypeComboID};
// The modulus is shown by two controls, a text field and a pair of arrows with a value of its own.
// The tests check both where they have to agree.
const robot::Target kOrderedField{'VPDE', kOrderedModulusFieldID};
const robot::Target kOrderedArrows{'VPDE', kOrderedModulusArrowsID};
const robot::Target kTabField{'VPDE', kPreCutTabFieldID};
const robot::Target kTabArrows{'VPDE', kPreCutTabArrowsID};

// A new stock has no modulus, so the 5 comes from the dialog. OK waits for a type, not for a
// change of the number: typing "Dividers" enables it. One click on the up arrow then takes 5 to 6,
// and OK stores both the type and the 6.
TEST_F(AttributeDialogTest, OrderedStockOpensAtFiveAndNeedsAType) {
  Stock stock;
  auto steps = robot::Steps()
                   .expectText(kOrderedField, "5")
                   .expectValue(kOrderedArrows, 5)
                   .expectEnabled(kOK, false)
                   .type(kOrderedType, "Dividers")
                   .expectEnabled(kOK)
                   .click(kOrderedArrows, kControlUpButtonPart)
                   .expectText(kOrderedField, "6")
                   .snapshot(pictureFile("OrderedStockSetup"))
                   .click(kOK);
  ASSERT_EQ(run(RunModalOrderedStockSetup, "OrderedStockSetup", &stock, std::move(steps)), noErr);
  EXPECT_EQ(result_, kStockDialogOK);
  EXPECT_EQ(utf8(stock.customType()), "Dividers");
  EXPECT_EQ(stock.modulus(), 6);
}

// Three runs share one stock. The first is cancelled and must leave no trace, the second confirms
// a type, and the third picks that type from the combo box's list instead of typing it.
TEST_F(AttributeDialogTest, OrderedStockKeepsTheTypeInItsHistoryOnlyOnOK) {
  Stock stock;
  stock.setCustomType(CFSTR("Sets"));
  stock.setModulus(9);
  ASSERT_EQ(run(RunModalOrderedStockSetup, "OrderedStockSetup", &stock,
                robot::Steps().expectText(kOrderedType, "Sets").expectText(kOrderedField, "9").type(kOrderedType,
                                                                                                      "Ignored").click(
                    kCancel)),
            noErr);
  EXPECT_EQ(utf8(stock.customType()), "Sets");
  // The copied array belongs to the caller, and Owned releases it. A count of 0 needs a history
  // that starts empty, without entries confirmed in other tests, such as "Dividers" above.
  shelltest::Owned<CFMutableArrayRef> none(CopyInputHistory(CFSTR("orderStockCustomType")));
  EXPECT_EQ(CFArrayGetCount(none), 0);

  ASSERT_EQ(run(RunModalOrderedStockSetup, "OrderedStockSetup", &stock,
                robot::Steps().type(kOrderedType, "Tabs by five").click(kOK)),
            noErr);
  // A fresh copy is needed here, because the array taken before this run does not show what OK has
  // added since.
  shelltest::Owned<CFMutableArrayRef> history(CopyInputHistory(CFSTR("orderStockCustomType")));
  ASSERT_EQ(CFArrayGetCount(history), 1);
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(history, 0))), "Tabs by five");
  // The next run offers it in the list.
  ASSERT_EQ(run(RunModalOrderedStockSetup, "OrderedStockSetup", &stock,
                robot::Steps().choose(kOrderedType, "Tabs by five").click(kOK)),
            noErr);
  EXPECT_EQ(utf8(stock.customType()), "Tabs by five");
}

// The modulus from typing and the arrows, in both dialogs: 1 to 254 and
// nothing outside.
struct ModulusCase {
  const char* name;
  SInt32 start;                       // the stock's modulus
  // Adds its steps to the script it is given. The field and the arrows come in as arguments, so
  // one case serves both dialogs although their control IDs differ.
  std::function<void(robot::Steps&, robot::Target field, robot::Target arrows)> act;
  SInt32 expected;
};

// Typed numbers outside the range move to the nearer end, so 300 is stored as 254 and 0 as 1. The
// arrows stop at the ends and do not wrap round. The typed cases start from an unset modulus,
// while the arrow cases need a known start, such as 12 for a step down to 11.
const ModulusCase kModulusCases[] = {
    {"typed_254", kUnset, [](robot::Steps& s, robot::Target f, robot::Target) { s.type(f, "254"); }, 254},
    {"typed_1", kUnset, [](robot::Steps& s, robot::Target f, robot::Target) { s.type(f, "1"); }, 1},
    {"typed_300_is_254", kUnset, [](robot::Steps& s, robot::Target f, robot::Target) { s.type(f, "300"); }, 254},
    {"typed_0_is_1", kUnset, [](robot::Steps& s, robot::Target f, robot::Target) { s.type(f, "0"); }, 1},
    {"up_at_254_stays", 254,
     [](robot::Steps& s, robot::Target, robot::Target a) { s.click(a, kControlUpButtonPart).expectValue(a, 254); }, 254},
    {"down_at_1_stays", 1,
     [](robot::Steps& s, robot::Target, robot::Target a) { s.click(a, kControlDownButtonPart).expectValue(a, 1); }, 1},
    {"down_from_12", 12, [](robot::Steps& s, robot::Target, robot::Target a) { s.click(a, kControlDownButtonPart); },
     11},
};

class ModulusTest : public AttributeDialogTest, public ::testing::WithParamInterface<ModulusCase> {};

TEST_P(ModulusTest, OrderedStock) {
  Stock stock;
  // The ordered stock dialog keeps OK disabled while the type is empty, so without this preset the
  // closing click could not store the modulus.
  stock.setCustomType(CFSTR("Sets"));
  stock.setModulus(GetParam().start);
  robot::Steps steps;
  // The case's steps must come before the click on OK, which closes the dialog and ends the
  // script.
  GetParam().act(steps, kOrderedField, kOrderedArrows);
  steps.click(kOK);
  ASSERT_EQ(run(RunModalOrderedStockSetup, "OrderedStockSetup", &stock, std::move(steps)), noErr);
  EXPECT_EQ(stock.modulus(), GetParam().expected);
}

// This dialog has no type to fill in, so the modulus is the one value the test sets up.
TEST_P(ModulusTest, PreCutTab) {
  Stock stock;
  stock.setModulus(GetParam().start);
  robot::Steps steps;
  GetParam().act(steps, kTabField, kTabArrows);
  steps.click(kOK);
  ASSERT_EQ(run(RunModalPreCutTabStockSetup, "PreCutTabStockSetup", &stock, std::move(steps)), noErr);
  EXPECT_EQ(stock.modulus(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Range, ModulusTest, ::testing::ValuesIn(kModulusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Focus can be asked for only while the window is open, so a step in the script notes it and the
// check follows after the run. Cancel also shows that the opening 3 is just a display: the stock's
// modulus stays unset.
TEST_F(AttributeDialogTest, PreCutTabOpensAtThreeWithTheFocusInItsField) {
  Stock stock;
  bool focused = false;
  auto steps = robot::Steps()
                   .expectText(kTabField, "3")
                   .call("the field has the focus",
                         [&focused](WindowRef w) {
                           ControlRef focus = nullptr;
                           GetKeyboardFocus(w, &focus);
                           // The test for null matters, since a missing focus and a control that
                           // was not found would otherwise compare as equal.
                           focused = focus && focus == robot::findControl(w, kTabField);
                         })
                   .snapshot(pictureFile("PreCutTabStockSetup"))
                   .click(kCancel);
  ASSERT_EQ(run(RunModalPreCutTabStockSetup, "PreCutTabStockSetup", &stock, std::move(steps)), noErr);
  EXPECT_TRUE(focused);
  EXPECT_EQ(result_, kStockDialogCancel);
  EXPECT_EQ(stock.modulus(), kUnset);
}

// ---- Description ------------------------------------------------------------------

const robot::Target kDescription{'VPDE', kDescriptionFieldID};

// In add mode the field starts empty although the stock already has "Heavy". That run is
// cancelled, so "Heavy" is still there for the edit run, which shows it, extends it and stores
// "Heavy and glossy".
TEST_F(AttributeDialogTest, DescriptionIsPresetOnlyWhenEditing) {
  Stock stock;
  stock.setDescription(CFSTR("Heavy"));
  ASSERT_EQ(run(RunModalStockDescriptionSetup, "StockDescriptionSetup", &stock,
                robot::Steps().expectText(kDescription, "").click(kCancel), kDialogModeAdd),
            noErr);
  ASSERT_EQ(run(RunModalStockDescriptionSetup, "StockDescriptionSetup", &stock,
                robot::Steps()
                    .expectText(kDescription, "Heavy")
                    .append(kDescription, " and glossy")
                    .snapshot(pictureFile("StockDescriptionSetup"))
                    .click(kOK),
                kDialogModeEdit),
            noErr);
  EXPECT_EQ(result_, kStockDialogOK);
  EXPECT_EQ(utf8(stock.description()), "Heavy and glossy");
}

// The "e" would be the 256th character. The stored text must be the 255 d's without it.
TEST_F(AttributeDialogTest, DescriptionTakes255CharactersAtMost) {
  Stock stock;
  const std::string full(255, 'd');
  ASSERT_EQ(run(RunModalStockDescriptionSetup, "StockDescriptionSetup", &stock,
                robot::Steps().type(kDescription, full).append(kDescription, "e").click(kOK)),
            noErr);
  EXPECT_EQ(utf8(stock.description()), full);
}

// A description dialog whose field cannot give its text (a nib whose
// 20200 is no text field): the failure is reported, nothing changes.
TEST_F(AttributeDialogTest, ADescriptionThatCannotBeReadIsAFailure) {
  const auto nib = shelltest::readFile(std::string(ORVEL_BUNDLE_DIR) +
                                       "/Contents/Resources/English.lproj/StockDescriptionSetup.nib");
  ASSERT_TRUE(nib);
  std::string broken = *nib;
  const std::string field = "kind=\"edittext\" signature=\"VPDE\" id=\"20200\"";
  // Guards the replacement below: if the nib's wording changes, the test stops here, where
  // replace() would throw on a position of npos.
  ASSERT_NE(broken.find(field), std::string::npos);
  // Only the kind changes. Signature and ID stay, so a control with the field's ID is still
  // described in the nib, but as a pane without editable text.
  broken.replace(broken.find(field), field.size(), "kind=\"userpane\" signature=\"VPDE\" id=\"20200\"");
  const auto folder = dir_.path() / "Broken";
  shelltest::writeFile(folder / "English.lproj" / "StockDescriptionSetup.nib", broken);
  shelltest::Owned<CFBundleRef> bundle(shelltest::makeBundle(folder, "", ""));
  ASSERT_TRUE(bundle);

  Stock stock;
  stock.setDescription(CFSTR("Heavy"));
  // The robot is set up by hand because run() opens the dialog from bundle_, and this test needs
  // the altered bundle.
  auto bot = robotFor("StockDescriptionSetup", robot::Steps().click(kOK));
  short result = 0;
  testing::internal::CaptureStderr();
  const OSStatus status = RunModalStockDescriptionSetup(bundle, kDialogModeEdit, 2, &stock, &result);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(status, noErr);
  // OK was clicked, yet the answer is Cancel, so a caller that looks at the result alone does not
  // take the failed read for a confirmed change.
  EXPECT_EQ(result, kStockDialogCancel);
  EXPECT_EQ(utf8(stock.description()), "Heavy");
  EXPECT_NE(err.find("RunModalStockDescriptionSetup"), std::string::npos) << err;
}

// No robot is needed, as no window can open from a bundle without nibs. Each dialog must return an
// error before it writes to its outputs.
TEST_F(AttributeDialogTest, AMissingNibLeavesResultAndStock) {
  shelltest::Owned<CFBundleRef> empty(shelltest::makeBundle(dir_.path() / "Empty", "", ""));
  const RunProc dialogs[] = {RunModalCustomStockColorSetup, RunModalCustomStockTypeSetup, RunModalOrderedStockSetup,
                             RunModalPreCutTabStockSetup, RunModalStockDescriptionSetup};
  for (RunProc dialog : dialogs) {
    Stock stock = fullStock();
    // A marker value: finding 7 afterwards shows that the dialog left the result alone, where a
    // start value of 0 could hide a write of 0.
    short result = 7;
    // Capturing keeps the expected error messages out of the test's output; their text is not
    // checked here.
    testing::internal::CaptureStderr();
    EXPECT_NE(dialog(empty, kDialogModeEdit, 2, &stock, &result), noErr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 7);
    EXPECT_EQ(describe(stock), describe(fullStock()));
  }
}

}  // namespace
