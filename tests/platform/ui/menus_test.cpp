// Menus: items and their reference constants (item 0 is the menu itself;
// 32-bit ticket values stay sign-extended), insertion positions,
// attributes, marks, enabling, command lookups, submenus, reference counts
// and where the events of choosing an item go.
#include "UiTestSupport.h"

using namespace uitest;

namespace {

class MenuTest : public ::testing::Test {
 protected:
  // The menu is created but not inserted in the menu list, so looking it up by its ID 128 finds
  // nothing until a test inserts it.
  void SetUp() override { ASSERT_EQ(noErr, CreateNewMenu(128, 0, &menu)); }
  void TearDown() override {
    // A test may have got rid of the menu itself, so it is disposed of only while it is still
    // valid.
    if (IsValidMenu(menu)) DisposeMenu(menu);
  }
  // The assertion ends only this helper when it fails, not the test that called it. The failure is
  // still recorded.
  void append(const char* text, MenuCommand cmd = 0, MenuItemAttributes attrs = 0) {
    Str t(text);
    ASSERT_EQ(noErr, AppendMenuItemTextWithCFString(menu, t, attrs, cmd, nullptr));
  }
  // Index 0 gives the title of the menu. The copied string belongs to the caller, and adoptText
  // takes it over.
  std::string text(MenuItemIndex i) {
    CFStringRef s = nullptr;
    if (CopyMenuItemTextAsCFString(menu, i, &s) != noErr) return "(error)";
    return adoptText(s);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    // Items are counted from 1, because 0 stands for the menu itself.
    for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) out.push_back(text(i));
    return out;
  }
  MenuRef menu = nullptr;
};

struct RefConCase {
  const char* name;
  SInt32 ticketValue;
};

class RefConTest : public MenuTest, public ::testing::WithParamInterface<RefConCase> {};

TEST_P(RefConTest, TicketValuesSurviveTheRoundTripSignExtended) {
  append("item");
  const SInt32 v = GetParam().ticketValue;
  // The cast widens a signed value, so the sign fills the upper half: with 64-bit pointers -6 is
  // stored as 0xFFFFFFFFFFFFFFFA and compares equal to the same number held in a long.
  ASSERT_EQ(noErr, SetMenuItemRefCon(menu, 1, static_cast<URefCon>(v)));
  URefCon got = 0;
  ASSERT_EQ(noErr, GetMenuItemRefCon(menu, 1, &got));
  EXPECT_EQ(static_cast<long>(v), static_cast<long>(got));
  // The comparison the product makes against a long value.
  long asLong = v;
  EXPECT_TRUE(got == static_cast<URefCon>(asLong));
  EXPECT_EQ(sizeof(void*), sizeof got);
}

// 0x80000000 is the telling value: as a signed number it widens to 0xFFFFFFFF80000000, while a
// path that treated it as unsigned would give 0x0000000080000000 and fail the comparison. The
// largest positive value and zero come out the same either way.
INSTANTIATE_TEST_SUITE_P(Values, RefConTest,
                         ::testing::Values(RefConCase{"printer_default", static_cast<SInt32>(0x80000000u)},
                                           RefConCase{"minus_six", -6}, RefConCase{"zero", 0},
                                           RefConCase{"largest", INT32_MAX}),
                         [](const ::testing::TestParamInfo<RefConCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ItemZeroIsTheMenuItself) {
  append("a");
  // A reference constant is wide enough to hold a pointer. The table is static, so the address
  // stays good for as long as the menu might hold it.
  static const int table[] = {1, 2, 3};
  ASSERT_EQ(noErr, SetMenuItemRefCon(menu, 0, reinterpret_cast<URefCon>(table)));
  URefCon got = 0;
  ASSERT_EQ(noErr, GetMenuItemRefCon(menu, 0, &got));
  EXPECT_EQ(reinterpret_cast<const int*>(got), table);
  ASSERT_EQ(noErr, GetMenuItemRefCon(menu, 1, &got));
  // The constant of the menu and that of its first item are kept apart, and an item that was never
  // given one answers 0.
  EXPECT_EQ(0u, got);
  DisableMenuItem(menu, 0);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 0));
  EXPECT_FALSE(IsMenuItemEnabled(menu, 1));  // an item of a disabled menu
  EnableMenuItem(menu, 0);
  // Enabling the menu is enough to bring the item back, so disabling the menu had not changed the
  // item's own state.
  EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
  // The menu has a single item, so 2 is the first index past the end.
  EXPECT_EQ(menuItemNotFoundErr, GetMenuItemRefCon(menu, 2, &got));
}

TEST_F(MenuTest, ItemsGoWhereTheyAreInserted) {
  append("one");
  append("two");
  Str x("x"), y("y"), z("z");
  // The number is the item to insert after. After 0 means first, giving x, one, two; y after 2
  // then gives x, one, y, two; and 200 lies past the end, so z goes last.
  ASSERT_EQ(noErr, InsertMenuItemTextWithCFString(menu, x, 0, 0, 0));
  ASSERT_EQ(noErr, InsertMenuItemTextWithCFString(menu, y, 2, 0, 0));
  ASSERT_EQ(noErr, InsertMenuItemTextWithCFString(menu, z, 200, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"x", "one", "y", "two", "z"}), texts());
  MenuItemIndex index = 0;
  Str w("w");
  ASSERT_EQ(noErr, AppendMenuItemTextWithCFString(menu, w, 0, 0, &index));
  // The new position comes back through the last argument: five items were there, so the sixth is
  // reported.
  EXPECT_EQ(6, index);
  DeleteMenuItem(menu, 1);
  EXPECT_EQ((std::vector<std::string>{"one", "y", "two", "z", "w"}), texts());
  // Two items are removed starting at the second, which takes out y and two.
  ASSERT_EQ(noErr, DeleteMenuItems(menu, 2, 2));
  EXPECT_EQ((std::vector<std::string>{"one", "z", "w"}), texts());
  ASSERT_EQ(noErr, DeleteMenuItems(menu, 2, 99));  // as many as there are
  EXPECT_EQ((std::vector<std::string>{"one"}), texts());
  // A start beyond the last item is an error, whereas too large a count from a valid start, as
  // above, is simply cut short.
  EXPECT_EQ(menuItemNotFoundErr, DeleteMenuItems(menu, 5, 1));
  DeleteMenuItem(menu, 0);  // nothing to delete: the menu stays
  EXPECT_EQ(1, CountMenuItems(menu));
}

TEST_F(MenuTest, TextsAreTakenLiterallyAndCanBeReplaced) {
  // Older Menu Manager calls read a lone dash as a separator line. The calls used here must keep
  // it as ordinary text.
  append("-");
  append("Custom...");
  EXPECT_EQ("-", text(1));
  // The variable starts at a value that is not expected, so the 0 checked below must have come
  // from the call.
  MenuItemAttributes attrs = 99;
  ASSERT_EQ(noErr, GetMenuItemAttributes(menu, 1, &attrs));
  EXPECT_EQ(0u, attrs);  // not a separator unless it says so
  Str t("Other...");
  ASSERT_EQ(noErr, SetMenuItemTextWithCFString(menu, 2, t));
  EXPECT_EQ("Other...", text(2));
  Str title("Finishing");
  ASSERT_EQ(noErr, SetMenuTitleWithCFString(menu, title));
  CFStringRef s = nullptr;
  ASSERT_EQ(noErr, CopyMenuTitleAsCFString(menu, &s));
  EXPECT_EQ("Finishing", adoptText(s));
  EXPECT_EQ("Finishing", text(0));
}

TEST_F(MenuTest, AttributesMarksAndCommands) {
  append("sep", 0, kMenuItemAttrSeparator);
  append("off", 'OFF ', kMenuItemAttrDisabled);
  append("on", 'ON  ');
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
  // The third argument holds the attributes to set and the fourth those to clear, so this call
  // enables the item again.
  ASSERT_EQ(noErr, ChangeMenuItemAttributes(menu, 2, 0, kMenuItemAttrDisabled));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
  // Disabling an item shows up in its attributes too, so the two ways of asking must agree.
  DisableMenuItem(menu, 3);
  MenuItemAttributes attrs = 0;
  GetMenuItemAttributes(menu, 3, &attrs);
  EXPECT_TRUE(attrs & kMenuItemAttrDisabled);
  DisableMenuCommand(menu, 'OFF ');
  EXPECT_FALSE(IsMenuCommandEnabled(menu, 'OFF '));
  // The third item was disabled by its index further up and is enabled here through its command.
  EnableMenuCommand(menu, 'ON  ');
  EXPECT_TRUE(IsMenuItemEnabled(menu, 3));

  CheckMenuItem(menu, 3, true);
  CharParameter mark = 0;
  GetItemMark(menu, 3, &mark);
  EXPECT_EQ(checkMark, mark);
  SetItemMark(menu, 3, diamondMark);
  GetItemMark(menu, 3, &mark);
  EXPECT_EQ(diamondMark, mark);
  // Clearing the check removes whatever mark is there, the diamond included.
  CheckMenuItem(menu, 3, false);
  GetItemMark(menu, 3, &mark);
  EXPECT_EQ(noMark, mark);

  MenuCommand cmd = 0;
  ASSERT_EQ(noErr, GetMenuItemCommandID(menu, 3, &cmd));
  EXPECT_EQ(static_cast<MenuCommand>('ON  '), cmd);
  ASSERT_EQ(noErr, SetMenuItemCommandID(menu, 3, 'NEW '));
  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  // The 1 asks for the first item with the command. Changing the command must also change what a
  // search finds, so the old one is no longer found below.
  ASSERT_EQ(noErr, GetIndMenuItemWithCommandID(menu, 'NEW ', 1, &found, &index));
  EXPECT_EQ(menu, found);
  EXPECT_EQ(3, index);
  EXPECT_EQ(menuItemNotFoundErr, GetIndMenuItemWithCommandID(menu, 'ON  ', 1, &found, &index));

  ASSERT_EQ(noErr, ChangeMenuAttributes(menu, kMenuAttrExcludesMarkColumn | kMenuAttrCondenseSeparators, 0));
  MenuAttributes ma = 0;
  GetMenuAttributes(menu, &ma);
  EXPECT_EQ(static_cast<MenuAttributes>(kMenuAttrExcludesMarkColumn | kMenuAttrCondenseSeparators), ma);
}

TEST_F(MenuTest, SubmenusAreHeldAndSearched) {
  append("Size", 'Ssiz');
  MenuRef sub = nullptr;
  ASSERT_EQ(noErr, CreateNewMenu(0, kMenuAttrExcludesMarkColumn, &sub));
  Str a("Letter"), b("A4");
  AppendMenuItemTextWithCFString(sub, a, 0, 'Ssiz', nullptr);
  AppendMenuItemTextWithCFString(sub, b, 0, 'Ssiz', nullptr);
  ASSERT_EQ(noErr, SetMenuItemHierarchicalMenu(menu, 1, sub));
  // One reference belongs to the test that created the submenu and one to the item that now holds
  // it.
  EXPECT_EQ(2u, GetMenuRetainCount(sub));
  MenuRef back = nullptr;
  ASSERT_EQ(noErr, GetMenuItemHierarchicalMenu(menu, 1, &back));
  EXPECT_EQ(sub, back);
  // The third item with the command: the parent item, then the submenu's.
  MenuRef found = nullptr;
  MenuItemIndex index = 0;
  // The search takes the parent item first and then goes down into its submenu: Size is the first
  // match, Letter the second and A4 the third, which is item 2 of the submenu.
  ASSERT_EQ(noErr, GetIndMenuItemWithCommandID(menu, 'Ssiz', 3, &found, &index));
  EXPECT_EQ(sub, found);
  EXPECT_EQ(2, index);
  // A menu cannot hold one of its holders.
  EXPECT_EQ(paramErr, SetMenuItemHierarchicalMenu(sub, 1, menu));
  ReleaseMenu(sub);
  EXPECT_TRUE(IsValidMenu(sub));  // the item still holds it
  // Deleting the item gives up the last reference, so the submenu goes away with it.
  DeleteMenuItem(menu, 1);
  EXPECT_FALSE(IsValidMenu(sub));
}

TEST_F(MenuTest, MenusAreFoundByIDOnceInserted) {
  EXPECT_EQ(nullptr, GetMenuRef(128));
  InsertMenu(menu, kInsertHierarchicalMenu);
  EXPECT_EQ(menu, GetMenuRef(128));
  EXPECT_EQ(128, GetMenuID(menu));
  // This takes the menu out of the list by its ID but does not destroy it, so the ID can still be
  // changed afterwards.
  DeleteMenu(128);
  EXPECT_EQ(nullptr, GetMenuRef(128));
  SetMenuID(menu, 5);
  EXPECT_EQ(5, GetMenuID(menu));
}

// ---- Menu events --------------------------------------------------------

class MenuEventTest : public WindowTest {
 protected:
  struct Log {
    std::vector<std::string> lines;
    // One handler serves both kinds of event. A menu event is answered as handled, but a command
    // is only noted and passed on, so that listeners further along the chain see it as well.
    static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
      auto* log = static_cast<Log*>(ud);
      if (GetEventClass(e) == kEventClassMenu) {
        log->lines.push_back("enable items");
        return noErr;
      }
      HICommandExtended cmd{};
      GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
      // The command's four characters are unpacked from the highest byte down, so 'Ssiz' is logged
      // as "Ssiz" with the item index after it.
      char c[5] = {static_cast<char>(cmd.commandID >> 24), static_cast<char>(cmd.commandID >> 16),
                   static_cast<char>(cmd.commandID >> 8), static_cast<char>(cmd.commandID), 0};
      log->lines.push_back(std::string(GetEventKind(e) == kEventCommandProcess ? "process " : "update ") + c + " " +
                           std::to_string(cmd.source.menu.menuItemIndex));
      return eventNotHandledErr;
    }
  };
  // Records what reaches target, prefixed with who.
  struct Tagged {
    Log* log;
    std::string who;
    static OSStatus handle(EventHandlerCallRef call, EventRef e, void* ud) {
      auto* t = static_cast<Tagged*>(ud);
      // The shared handler adds the line first and the name is put in front afterwards. Comparing
      // the length makes sure that only a line added by this very event is changed.
      size_t before = t->log->lines.size();
      OSStatus st = Log::handle(call, e, t->log);
      if (t->log->lines.size() > before) t->log->lines.back() = t->who + ": " + t->log->lines.back();
      return st;
    }
  };
  void listen(EventTargetRef target, Log& log, const std::string& who) {
    // The installed handler keeps a bare pointer to the entry. Each entry is allocated on its own,
    // so the pointer stays good when the vector grows.
    tagged.push_back(std::make_unique<Tagged>(Tagged{&log, who}));
    EventTypeSpec specs[] = {spec(kEventClassCommand, kEventCommandProcess),
                             spec(kEventClassCommand, kEventCommandUpdateStatus)};
    ASSERT_EQ(noErr, InstallEventHandler(target, Tagged::handle, 2, specs, tagged.back().get(), nullptr));
  }
  std::vector<std::unique_ptr<Tagged>> tagged;
};

TEST_F(MenuEventTest, ACommandFromASubmenuOfAButtonsMenuReachesTheButtonThenItsWindow) {
  MenuRef top = nullptr, sub = nullptr;
  ASSERT_EQ(noErr, CreateNewMenu(0, 0, &top));
  ASSERT_EQ(noErr, CreateNewMenu(0, 0, &sub));
  Str other("OtherSize"), a4("A4");
  AppendMenuItemTextWithCFString(top, other, 0, 'Ssiz', nullptr);
  AppendMenuItemTextWithCFString(sub, a4, 0, 'Ssiz', nullptr);
  SetMenuItemHierarchicalMenu(top, 1, sub);
  // The parent item holds the submenu by now, so the test can let go of its own reference.
  ReleaseMenu(sub);
  ControlRef bevel = nullptr;
  Rect r = rect(10, 10, 30, 100);
  ASSERT_EQ(noErr, CreateBevelButtonControl(window, &r, nullptr, 0, 0, nullptr, 0, 0, 0, &bevel));
  // The button takes over the menu through this tag, so the test does not release it. The tie also
  // lets a command chosen in the menu find its way to the button.
  ASSERT_EQ(noErr, SetControlData(bevel, 0, kControlBevelButtonOwnedMenuRefTag, sizeof top, &top));

  Log log;
  listen(GetControlEventTarget(bevel), log, "button");
  listen(GetWindowEventTarget(window), log, "window");
  Log enabling;
  EventTypeSpec enable = spec(kEventClassMenu, kEventMenuEnableItems);
  // This handler is installed on the submenu itself, with a separate log, so the enabling step is
  // not mixed up with the route of the command.
  ASSERT_EQ(noErr, InstallMenuEventHandler(sub, Log::handle, 1, &enable, &enabling, nullptr));

  ASSERT_EQ(noErr, ui::automation::chooseMenuItem(sub, 1));
  EXPECT_EQ((std::vector<std::string>{"enable items"}), enabling.lines);
  // Neither listener claims the command, so it passes from the button to the window. The index is
  // the item's place in the submenu, not in the menu above it.
  EXPECT_EQ((std::vector<std::string>{"button: process Ssiz 1", "window: process Ssiz 1"}), log.lines);
}

TEST_F(MenuEventTest, AutoDisablingItemsStayEnabledOnlyWhenAHandlerSaysSo) {
  MenuRef m = nullptr;
  ASSERT_EQ(noErr, CreateNewMenu(0, kMenuAttrAutoDisable, &m));
  Str a("Known"), b("Unknown");
  AppendMenuItemTextWithCFString(m, a, 0, 'knwn', nullptr);
  AppendMenuItemTextWithCFString(m, b, 0, 'unkn', nullptr);
  struct Enabler {
    static OSStatus handle(EventHandlerCallRef, EventRef e, void*) {
      HICommandExtended cmd{};
      GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof cmd, nullptr, &cmd);
      // An unknown command is left unanswered, and with the auto-disable attribute an unanswered
      // item ends up disabled.
      if (cmd.commandID != 'knwn') return eventNotHandledErr;
      EnableMenuItem(cmd.source.menu.menuRef, cmd.source.menu.menuItemIndex);
      return noErr;
    }
  };
  EventTypeSpec s = spec(kEventClassCommand, kEventCommandUpdateStatus);
  ASSERT_EQ(noErr, InstallMenuEventHandler(m, Enabler::handle, 1, &s, nullptr, nullptr));
  // Choosing brings the items up to date first, so the refusal of the second item already depends
  // on the handler's answers.
  EXPECT_EQ(paramErr, ui::automation::chooseMenuItem(m, 2));
  EXPECT_TRUE(IsMenuItemEnabled(m, 1));
  EXPECT_FALSE(IsMenuItemEnabled(m, 2));
  EXPECT_EQ(noErr, ui::automation::chooseMenuItem(m, 1));
  ReleaseMenu(m);
}

TEST_F(MenuEventTest, AMenuShownByNoControlSendsItsCommandsToTheUserFocus) {
  MenuRef m = nullptr;
  ASSERT_EQ(noErr, CreateNewMenu(0, 0, &m));
  Str a("Do");
  AppendMenuItemTextWithCFString(m, a, 0, 'doit', nullptr);
  // The window has to be active to be the user focus, which is where the command goes when no
  // control owns the menu.
  ShowWindow(window);
  ASSERT_TRUE(IsWindowActive(window));
  Log log;
  listen(GetWindowEventTarget(window), log, "window");
  ASSERT_EQ(noErr, ui::automation::chooseMenuItem(m, 1));
  EXPECT_EQ((std::vector<std::string>{"window: process doit 1"}), log.lines);
  ReleaseMenu(m);
}

}  // namespace
