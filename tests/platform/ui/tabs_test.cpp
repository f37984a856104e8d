// Tab controls as the product's dialogs use them: tab titles set through
// tab info records, the value as the chosen tab, a click on a tab becoming
// the control's command, and the content rectangle the panes go in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/robot.h"
#include "tests/platform/ui/UiTestSupport.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uitest::adoptText;
using uitest::rect;

namespace {

// Every control in the dialog shares this signature and differs only in its number. The robot
// steps find controls by these IDs, so each must stay unique within the window.
constexpr OSType kSig = 'VPDE';
constexpr ControlID kTabsID{kSig, 5000};
constexpr ControlID kPane1ID{kSig, 5001};
constexpr ControlID kPane2ID{kSig, 5002};

// A dialog like the exceptions dialog: a tab control with command 'Etab'
// and one pane per tab, shown for the chosen tab.
class TabsDialog : public uitest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // "1" and "2" are placeholders that the tab info records replace further down. A title test
    // that still reads "1" therefore means the record was not applied.
    const ControlTabEntry entries[] = {{nullptr, CFSTR("1"), true}, {nullptr, CFSTR("2"), true}};
    Rect r = rect(10, 10, 210, 410);
    ASSERT_EQ(CreateTabsControl(window, &r, kControlTabSizeLarge, kControlTabDirectionNorth, 2, entries, &tabs), noErr);
    SetControlID(tabs, &kTabsID);
    // Without a command ID, a click would change the value but send nothing for the window's
    // handler to act on.
    SetControlCommandID(tabs, 'Etab');
    for (int i = 0; i < 2; ++i) {
      Rect p = rect(40, 20, 200, 400);
      ASSERT_EQ(CreateUserPaneControl(window, &p, kControlSupportsEmbedding, &panes[i]), noErr);
      ASSERT_EQ(EmbedControl(panes[i], tabs), noErr);
      SetControlID(panes[i], i == 0 ? &kPane1ID : &kPane2ID);
    }
    // The titles come from the product's localized texts, as tab info.
    const char* titles[] = {"Paper/Output", "Image Options"};
    // Tabs are numbered from 1 as control parts, while the array starts at 0, so tab 2 takes
    // titles[1].
    for (SInt16 tab = 1; tab <= 2; ++tab) {
      uitest::Str title(titles[tab - 1]);
      ControlTabInfoRecV1 info{kControlTabInfoVersionOne, 0, title};
      ASSERT_EQ(SetControlData(tabs, tab, kControlTabInfoTag, sizeof info, &info), noErr);
    }
    // The handler sits on the window because a control's command travels up to it. Passing this as
    // user data lets the static function reach the fixture.
    EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(window, &TabsDialog::handle, 1, &spec, this, nullptr);
    // Creating the control sends no command, so the panes are matched to the starting value by
    // hand.
    showChosenPane();
  }

  void showChosenPane() {
    SInt32 chosen = GetControl32BitValue(tabs);
    // The value counts from 1 and the panes from 0. With value 2, panes[0] is hidden and panes[1]
    // is shown, and only the shown pane is asked to draw.
    for (int i = 0; i < 2; ++i) SetControlVisibility(panes[i], i + 1 == chosen, i + 1 == chosen);
  }

  static OSStatus handle(EventHandlerCallRef, EventRef event, void* data) {
    auto* self = static_cast<TabsDialog*>(data);
    HICommand cmd{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
    // Recorded before the filter below, so a stray command also lands in the list and fails an
    // exact comparison.
    self->commands.push_back(cmd.commandID);
    // Returning this code lets other handlers have commands that are not the tab control's.
    if (cmd.commandID != 'Etab') return eventNotHandledErr;
    // The control has already taken its new value when the command arrives, so reading it back
    // gives the tab just clicked.
    self->showChosenPane();
    return noErr;
  }

  std::string tabTitle(SInt16 tab) {
    ControlTabInfoRecV1 info{kControlTabInfoVersionOne, 0, nullptr};
    if (GetControlData(tabs, tab, kControlTabInfoTag, sizeof info, &info, nullptr) != noErr) return "(none)";
    return adoptText(info.name);
  }

  ControlRef tabs = nullptr;
  ControlRef panes[2] = {nullptr, nullptr};
  std::vector<UInt32> commands;
};

TEST_F(TabsDialog, TitlesComeFromTabInfoRecords) {
  EXPECT_EQ(tabTitle(1), "Paper/Output");
  EXPECT_EQ(tabTitle(2), "Image Options");
  // The tab kept its own copy of the name.
  CFMutableStringRef name = CFStringCreateMutable(nullptr, 0);
  CFStringAppend(name, CFSTR("Changing"));
  ControlTabInfoRecV1 info{kControlTabInfoVersionOne, 0, name};
  ASSERT_EQ(SetControlData(tabs, 1, kControlTabInfoTag, sizeof info, &info), noErr);
  // Altering the string after it was handed over separates a copy from a mere retain: a shared
  // string would read "Changing later".
  CFStringAppend(name, CFSTR(" later"));
  CFRelease(name);
  EXPECT_EQ(tabTitle(1), "Changing");

  ControlTabInfoRecV1 unknown{7, 0, CFSTR("x")};
  EXPECT_EQ(SetControlData(tabs, 1, kControlTabInfoTag, sizeof unknown, &unknown), controlInvalidDataVersionErr);
  // Part 0 means the control as a whole, so it has no tab title to set.
  EXPECT_EQ(SetControlData(tabs, 0, kControlTabInfoTag, sizeof info, &info), errInvalidPartCode);
}

TEST_F(TabsDialog, ThePersonsClickOnATabChoosesItAndSendsTheCommand) {
  EXPECT_EQ(GetControl32BitValue(tabs), 1);
  EXPECT_EQ(GetControl32BitMaximum(tabs), 2);
  // In Record mode failures are collected, to be read back through failures() below.
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  ASSERT_TRUE(bot.perform(window, robot::Steps()
                                      .expectVisible(kPane1ID, true)
                                      .expectVisible(kPane2ID, false)
                                      .click(kTabsID, 2)
                                      .expectValue(kTabsID, 2)
                                      .expectVisible(kPane1ID, false)
                                      .expectVisible(kPane2ID, true)));
  EXPECT_THAT(bot.failures(), IsEmpty());
  // Exactly one entry: the click sends the command once, and setting up the dialog sends none.
  EXPECT_THAT(commands, ElementsAre('Etab'));
  // The program may choose too; the value stays within the tabs.
  SetControl32BitValue(tabs, 5);
  EXPECT_EQ(GetControl32BitValue(tabs), 2);
}

class TabContentRect : public uitest::WindowTest, public ::testing::WithParamInterface<ControlTabSize> {};

TEST_P(TabContentRect, LiesInsideTheControlBelowTheTabs) {
  const ControlTabEntry entries[] = {{nullptr, CFSTR("A"), true}};
  Rect r = rect(30, 40, 230, 440);
  ControlRef tabs = nullptr;
  ASSERT_EQ(CreateTabsControl(window, &r, GetParam(), kControlTabDirectionNorth, 1, entries, &tabs), noErr);
  Rect content{};
  // The content rectangle belongs to the whole control, hence part 0 rather than a tab number.
  ASSERT_EQ(GetControlData(tabs, 0, kControlTabContentRectTag, sizeof content, &content, nullptr), noErr);
  EXPECT_GT(content.top, r.top + 12);  // below the row of tabs
  EXPECT_GE(content.left, r.left);
  EXPECT_LE(content.right, r.right);
  EXPECT_LE(content.bottom, r.bottom);
  // Strict comparisons, because an empty rectangle could satisfy all the bounds above.
  EXPECT_LT(content.top, content.bottom);
  EXPECT_LT(content.left, content.right);
  // It follows the control when it moves.
  MoveControl(tabs, 100, 100);
  Rect moved{};
  ASSERT_EQ(GetControlData(tabs, 0, kControlTabContentRectTag, sizeof moved, &moved, nullptr), noErr);
  // r still holds the bounds from before the move, so 100 minus its edge is the distance the
  // control travelled, and the content must shift by the same amount.
  EXPECT_EQ(moved.left - content.left, 100 - r.left);
  EXPECT_EQ(moved.top - content.top, 100 - r.top);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TabContentRect,
                         ::testing::Values(kControlTabSizeLarge, kControlTabSizeSmall, kControlTabSizeMini));

}  // namespace
