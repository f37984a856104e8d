// The custom paper weight dialog from the product's nib, driven by the
// robot: the preset, typing, the arrows and their range, OK and Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "stock/CustomStockWeightDialog.h"
#include "stock/DialogFixtures.h"
#include "stock/StockDialogSupport.h"
#include "stock/StockFixtures.h"

namespace {

using namespace stocktest;

// These IDs belong to the weight dialog. The names repeat those of the size test, which is
// possible because each file keeps its own in an unnamed namespace.
const robot::Target kField{'VPDE', kCustomWeightFieldID};
const robot::Target kArrows{'VPDE', kCustomWeightArrowsID};
const robot::Target kOK{'VPDE', kCustomWeightOKButtonID};
const robot::Target kCancel{'VPDE', kCustomWeightCancelButtonID};
const robot::Target kHelp{'VPDE', kCustomWeightHelpButtonID};

struct WeightCase {
  const char* name;
  SInt32 weight;      // given
  const char* shown;  // at opening
  // Adds the steps that follow the check of the opening text, including the one that closes the
  // dialog.
  std::function<void(robot::Steps&)> act;
  short result;
  // The weight after the run. After Cancel or Escape it equals the weight given, even if that was
  // kUnset.
  SInt32 expected;
};

// The weights run from 60 to 200. Typing 500 gives 200 on OK, without a notice among the steps.
// The table must stand above the INSTANTIATE line, which copies it while the file's static objects
// are being set up in order.
const WeightCase kCases[] = {
    {"unset_opens_at_75", kUnset, "75", [](robot::Steps& s) { s.click(kOK); }, kStockDialogOK, 75},
    {"typed", 90, "90", [](robot::Steps& s) { s.type(kField, "120").click(kOK); }, kStockDialogOK, 120},
    {"typed_above_range", 90, "90", [](robot::Steps& s) { s.type(kField, "500").click(kOK); }, kStockDialogOK, 200},
    {"up", 199, "199",
     [](robot::Steps& s) {
       // The second click finds the arrows at their maximum: 199 goes to 200 and stays there.
       s.click(kArrows, kControlUpButtonPart).click(kArrows, kControlUpButtonPart).expectText(kField, "200").click(kOK);
     },
     kStockDialogOK, 200},
    {"down_at_60", 60, "60", [](robot::Steps& s) { s.click(kArrows, kControlDownButtonPart).click(kOK); },
     kStockDialogOK, 60},
    {"cancel", 90, "90", [](robot::Steps& s) { s.type(kField, "150").click(kCancel); }, kStockDialogCancel, 90},
    {"escape", kUnset, "75", [](robot::Steps& s) { s.pressEscape(); }, kStockDialogCancel, kUnset},
};

class CustomWeightTest : public DialogTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(CustomWeightTest, Run) {
  const WeightCase& c = GetParam();
  robot::Steps steps;
  // Comes before the steps of the case, which may change the text.
  steps.expectText(kField, c.shown);
  c.act(steps);
  auto bot = robotFor("Custom", std::move(steps));
  short result = 0;
  // A copy, because the dialog writes its result back into the variable and the case is const.
  SInt32 weight = c.weight;
  ASSERT_EQ(RunModalCustomStockWeightDialog(bundle_, &result, &weight), noErr);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(weight, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Weights, CustomWeightTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses DialogTest directly, since CustomWeightTest takes a parameter that this test does not have.
TEST_F(DialogTest, CustomWeightHelpAndPicture) {
  const size_t before = robot::helpRequests().size();
  auto bot = robotFor("Custom", robot::Steps().click(kHelp).snapshot(pictureFile("CustomStockWeight")).click(kCancel));
  short result = 0;
  SInt32 weight = 80;
  ASSERT_EQ(RunModalCustomStockWeightDialog(bundle_, &result, &weight), noErr);
  EXPECT_EQ(helpPagesSince(before), std::vector<std::string>{"paper_output/paper/db_custom_weight_d.htm"});
  // Either output pointer being null is refused with paramErr.
  EXPECT_EQ(RunModalCustomStockWeightDialog(bundle_, nullptr, &weight), paramErr);
  EXPECT_EQ(RunModalCustomStockWeightDialog(bundle_, &result, nullptr), paramErr);
}

}  // namespace
