// Reading a window as a person sees it: window names, controls by ID and
// title, texts, values, states and menus.
#include <gmock/gmock.h>

#include "tests/platform/robot/TestDialogs.h"

namespace {

using namespace robottest;
using ::testing::ElementsAre;

// Builds a dialog for each test and checks what the robot's reading functions report about its
// window, controls and menus. The tests change the dialog through Carbon calls and read it back
// through the robot, so the two views are compared. Something that cannot be found comes back as
// nullptr, and a property that cannot be read as nullopt, so neither is mistaken for an empty text
// or a zero.
class ReadingTest : public RobotTest {
 protected:
  // The arguments are the nib name, the window title and the field's first text. GoogleTest builds
  // a new fixture per test, so a disposed or disabled control does not carry over.
  Dialog d{"Settings", "Print Settings", "12 mm"};
};

TEST_F(ReadingTest, WindowNamesPreferTheNibName) {
  EXPECT_EQ(robot::windowName(d.window), "Settings");
  Dialog titled("", "Custom Name");
  EXPECT_EQ(robot::windowName(titled.window), "Custom Name");
  Dialog untitled("", "");
  EXPECT_EQ(robot::windowName(untitled.window), "(untitled window)");

  EXPECT_EQ(robot::findWindow("Settings"), d.window);
  // A window can be found by its title even when windowName reports its nib name.
  EXPECT_EQ(robot::findWindow("Print Settings"), d.window);
  EXPECT_EQ(robot::findWindow("Custom Name"), titled.window);
  EXPECT_EQ(robot::findWindow("Nowhere"), nullptr);
}

TEST_F(ReadingTest, FindsControlsByIDAndTitle) {
  EXPECT_EQ(robot::findControl(d.window, kFieldID), d.field);
  EXPECT_EQ(robot::findControl(d.window, "Delete"), d.del);
  EXPECT_EQ(robot::findControl(d.window, "Size:"), d.popup);
  EXPECT_EQ(robot::findControl(d.window, robot::Target(kSig, 99)), nullptr);
  EXPECT_EQ(robot::findControl(d.window, "Apply"), nullptr);
  EXPECT_EQ(robot::findControl(nullptr, kFieldID), nullptr);
}

TEST_F(ReadingTest, TextIsTheFieldsTextElseTheTitle) {
  EXPECT_EQ(robot::textOf(d.field), "12 mm");
  EXPECT_EQ(robot::textOf(d.label), "Ready");
  EXPECT_EQ(robot::textOf(d.ok), "OK");
  EXPECT_EQ(robot::titleOf(d.popup), "Size:");

  ControlRef password = nullptr;
  Rect r{200, 10, 220, 100};
  // The fourth argument makes this a password field, and its real characters are still expected
  // back.
  CreateEditUnicodeTextControl(d.window, &r, CFSTR("secret"), true, nullptr, &password);
  EXPECT_EQ(robot::textOf(password), "secret");
}

TEST_F(ReadingTest, ValuesAndStates) {
  SetControl32BitValue(d.popup, 3);
  EXPECT_EQ(robot::valueOf(d.popup), 3);
  EXPECT_EQ(robot::minimumOf(d.popup), 1);
  EXPECT_EQ(robot::maximumOf(d.popup), 3);

  EXPECT_EQ(robot::isEnabled(d.ok), true);
  DisableControl(d.ok);
  EXPECT_EQ(robot::isEnabled(d.ok), false);
  EXPECT_EQ(robot::isActive(d.cancel), true);
  DeactivateControl(d.cancel);
  EXPECT_EQ(robot::isActive(d.cancel), false);
  ShowWindow(d.window);
  EXPECT_EQ(robot::isVisible(d.label), true);
  HideControl(d.label);
  EXPECT_EQ(robot::isVisible(d.label), false);
}

TEST_F(ReadingTest, ControlThatIsGoneAnswersNothing) {
  // The variable keeps the old reference after disposal, which is what the reading functions must
  // recognize.
  ControlRef gone = d.del;
  DisposeControl(gone);
  EXPECT_EQ(robot::textOf(gone), std::nullopt);
  EXPECT_EQ(robot::titleOf(gone), std::nullopt);
  EXPECT_EQ(robot::valueOf(gone), std::nullopt);
  EXPECT_EQ(robot::isEnabled(gone), std::nullopt);
  EXPECT_EQ(robot::isVisible(gone), std::nullopt);
  EXPECT_EQ(robot::menuOf(gone), nullptr);
  EXPECT_EQ(robot::selectedItemOf(gone), std::nullopt);
}

TEST_F(ReadingTest, MenuItemsWithMarksSeparatorsAndTheChosenItem) {
  MenuRef menu = popupMenu(d.popup);
  ASSERT_EQ(robot::menuOf(d.popup), menu);
  EXPECT_EQ(robot::menuOf(d.ok), nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("-"), kMenuItemAttrSeparator, 0, nullptr);
  AppendMenuItemTextWithCFString(menu, CFSTR("Custom..."), 0, 'cust', nullptr);
  // Menu Manager items count from 1 and the vector from 0, so item 2, "Letter", is items[1] below.
  CheckMenuItem(menu, 2, true);
  DisableMenuItem(menu, 3);

  std::vector<robot::MenuItemInfo> items = robot::menuItems(menu);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_THAT(robot::menuItemTexts(menu), ElementsAre("A4", "Letter", "Legal", "-", "Custom..."));
  EXPECT_FALSE(items[0].checked);
  EXPECT_TRUE(items[1].checked);
  EXPECT_EQ(items[1].mark, checkMark);
  EXPECT_FALSE(items[2].enabled);
  EXPECT_TRUE(items[3].separator);
  EXPECT_FALSE(items[4].separator);
  EXPECT_EQ(items[4].command, static_cast<MenuCommand>('cust'));
  EXPECT_FALSE(items[4].hasSubmenu);

  EXPECT_EQ(robot::selectedItemOf(d.popup), "A4");
  // The popup's value is an item index that counts the separator: "-" is 4 and "Custom..." is 5.
  SetControl32BitValue(d.popup, 5);
  EXPECT_EQ(robot::selectedItemOf(d.popup), "Custom...");

  ControlRef empty = nullptr;
  Rect r{200, 10, 220, 100};
  // Menu ID 0 gives this popup no menu, so no item can be the chosen one.
  CreatePopupButtonControl(d.window, &r, CFSTR("None:"), 0, false, 0, teFlushDefault, normal, &empty);
  EXPECT_EQ(robot::selectedItemOf(empty), std::nullopt);
}

}  // namespace
