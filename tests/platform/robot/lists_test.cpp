// The robot on list views, combo boxes and summary text views: reading the
// table as a person sees it, choosing rows by position or text, sorting by
// a header, double-clicking, picking and typing into a combo box.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "TestDialogs.h"
#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"

namespace {

using ::testing::ElementsAre;
using Rows = std::vector<std::vector<std::string>>;

// These four-character codes are the only thing cell() has to tell the columns apart. fillList
// adds Name and Size for both fixtures; kUsed is answered by cell() too, but becomes a column just
// in the one test that adds a checkbox column.
constexpr DataBrowserPropertyID kName = 'NaMe';
constexpr DataBrowserPropertyID kSize = 'SiZe';
constexpr DataBrowserPropertyID kUsed = 'UsEd';

// Indexed by item ID, which starts at 1, so slot 0 is padding: item 2 is "Bond" on "Letter". The
// two tables sort differently on purpose of the tests: by name the items come out 2, 3, 1 and by
// size 3, 1, 2, so a row order shows which column was sorted.
const char* const kNames[] = {"", "Plain", "Bond", "Coated"};
const char* const kSizes[] = {"", "A4", "Letter", "A3"};

// Notifications in order of arrival, as item and message. It is a global because the notification
// callback receives no user data, and it outlives a single test, so both fixtures clear it in
// SetUp.
std::vector<std::pair<DataBrowserItemID, DataBrowserItemNotification>> notes;

// Supplies the value of one cell whenever the list asks. Refusing setValue keeps the cells
// read-only, and an unknown property gets the same error, since the list may also ask about
// properties that are not columns.
OSStatus cell(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
              Boolean setValue) {
  // The range check must come before the tables are indexed: they have slots 0 to 3, and slot 0
  // stands for no row.
  if (setValue || item < 1 || item > 3) return errDataBrowserPropertyNotSupported;
  // Just item 2 is checked, so the mark has to travel with "Bond" when the rows are sorted.
  if (property == kUsed) return SetDataBrowserItemDataBooleanValue(data, item == 2);
  const char* text = property == kName ? kNames[item] : property == kSize ? kSizes[item] : nullptr;
  if (!text) return errDataBrowserPropertyNotSupported;
  // The string made here is released here whether or not the list accepts it; the status is kept
  // in st so that the release can come before the return.
  CFStringRef s = cf::createStringFromUTF8(text);
  OSStatus st = SetDataBrowserItemDataText(data, s);
  CFRelease(s);
  return st;
}

// The Name and Size columns (sortable, increasing at first) and rows 1 to 3.
void fillList(ControlRef list) {
  for (DataBrowserPropertyID p : {kName, kSize}) {
    // The column description borrows this string through get(), so title has to stay alive until
    // the column has been added.
    cf::Ref<const __CFString> title = robottest::str(p == kName ? "Name" : "Size");
    DataBrowserListViewColumnDesc d{};
    d.propertyDesc = {p, kDataBrowserTextType, kDataBrowserListViewDefaultColumnFlags};
    d.headerBtnDesc.titleString = title.get();
    d.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
    // Appending in loop order puts Name at position 0 and Size at position 1, the numbers the
    // robot calls use. ASSERT_EQ returns from the function it stands in, which is why fillList
    // returns void.
    ASSERT_EQ(noErr, AddDataBrowserListViewColumn(list, &d, kDataBrowserListViewAppendColumn));
  }
  // The IDs double as indexes into kNames and kSizes, so a new row needs an entry in both tables
  // and a wider range check in cell().
  DataBrowserItemID ids[] = {1, 2, 3};
  AddDataBrowserItems(list, kDataBrowserNoItem, 3, ids, 0);
}

// Records every message unfiltered, so a test that compares the whole list also notices a
// notification too many. Item 0 appears with messages about the selection as a whole.
void note(ControlRef, DataBrowserItemID item, DataBrowserItemNotification message) { notes.emplace_back(item, message); }

// Calls the robot's functions straight on the controls, with no dialog running; ListDialog covers
// much of the same ground through queued steps. Rows, columns and combo items are counted from 0
// here.
class RobotLists : public ::testing::Test {
 protected:
  void SetUp() override {
    notes.clear();
    Rect bounds{100, 100, 400, 500};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window));
    // A Rect is top, left, bottom, right, so the list covers 10 to 110 downwards and 10 to 310
    // across.
    Rect r{10, 10, 110, 310};
    ASSERT_EQ(noErr, CreateDataBrowserControl(window, &r, kDataBrowserListView, &list));
    DataBrowserCallbacks cb;
    InitDataBrowserCallbacks(&cb);
    cb.u.v1.itemDataCallback = cell;
    cb.u.v1.itemNotificationCallback = note;
    // The callbacks go in before fillList, so the list has a source for its cells by the time it
    // has rows.
    SetDataBrowserCallbacks(list, &cb);
    fillList(list);
    // Adding rows can itself send notifications. Dropping them here lets a test compare notes with
    // exactly what its own clicks caused.
    notes.clear();

    // An HIRect is x, y, width, height, unlike the Rect above: the combo box runs from 130 to 152
    // downwards and so stays clear of the list, which ends at 110.
    HIRect frame = CGRectMake(10, 130, 200, 22);
    ASSERT_EQ(noErr, HIComboBoxCreate(&frame, nullptr, nullptr, nullptr, kHIComboBoxStandardAttributes, &combo));
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    // HIComboBoxCreate takes no window, so the new view belongs to none until it is added under
    // the window's root control.
    HIViewAddSubview(root, combo);
    for (const char* t : {"Job A", "Job B"}) {
      CFStringRef s = cf::createStringFromUTF8(t);
      HIComboBoxAppendTextItem(combo, s, nullptr);
      CFRelease(s);
    }
  }
  // Disposing of the window also disposes of the controls embedded in it, so list and combo get no
  // call of their own.
  void TearDown() override { DisposeWindow(window); }

  WindowRef window = nullptr;
  ControlRef list = nullptr;
  ControlRef combo = nullptr;
};

TEST_F(RobotLists, ReadsTheTableAndSortsByAHeader) {
  // No header has been clicked yet, so the rows stand in the order they were added.
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Plain", "A4"}, {"Bond", "Letter"}, {"Coated", "A3"}}));
  ASSERT_TRUE(robot::clickColumnHeader(list, 0));
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Bond", "Letter"}, {"Coated", "A3"}, {"Plain", "A4"}}));
  ASSERT_TRUE(robot::clickColumnHeader(list, 1));
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Coated", "A3"}, {"Plain", "A4"}, {"Bond", "Letter"}}));
  // A control that is not a list gives no value at all, which differs from a list that has no
  // rows.
  EXPECT_EQ(robot::tableRows(combo), std::nullopt);
}

TEST_F(RobotLists, HeaderClicksSortUpThenDownAndCellsReadAsShown) {
  DataBrowserListViewColumnDesc d{};
  // This column gets no title, which is why its header reads as an empty string below.
  d.propertyDesc = {kUsed, kDataBrowserCheckboxType, kDataBrowserListViewDefaultColumnFlags};
  ASSERT_EQ(noErr, AddDataBrowserListViewColumn(list, &d, kDataBrowserListViewAppendColumn));
  // A long name in a narrow column that cuts texts at their end: the robot
  // reads the whole text, as the cell holds it.
  ASSERT_EQ(noErr, SetDataBrowserTableViewNamedColumnWidth(list, kName, 10));
  ASSERT_EQ(noErr, SetDataBrowserPropertyFlags(list, kName, kDataBrowserTruncateTextAtEnd));
  EXPECT_EQ(robot::tableHeaders(list), (std::vector<std::string>{"Name", "Size", ""}));
  ASSERT_TRUE(robot::clickColumnHeader(list, 1));
  // A checked box reads as a check mark and an unchecked one as an empty string. By rising size
  // the items are 3, 1, 2, so the mark of item 2 is in the last row.
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Coated", "A3", ""}, {"Plain", "A4", ""}, {"Bond", "Letter", "\u2713"}}));
  // A second click on the same header reverses the order, giving Letter, A4, A3.
  ASSERT_TRUE(robot::clickColumnHeader(list, 1));
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Bond", "Letter", "\u2713"}, {"Plain", "A4", ""}, {"Coated", "A3", ""}}));
  ASSERT_TRUE(robot::clickColumnHeader(list, 0));  // another column: its own initial order
  // Had the falling order of the Size column carried over, Plain would come first; Bond first
  // shows that Name started increasing.
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Bond", "Letter", "\u2713"}, {"Coated", "A3", ""}, {"Plain", "A4", ""}}));
  EXPECT_EQ(robot::tableHeaders(combo), std::nullopt);
}

// A person's clicks send what the toolkit sends: the rows leaving the
// selection, the rows joining it, then the change of the set; a double
// click comes after the selection its first click made.
TEST_F(RobotLists, ClicksNotifyInTheToolkitsOrder) {
  ASSERT_TRUE(robot::clickRow(list, 0));
  // Nothing was selected before, so no row leaves the selection. The list is unsorted, so row 0 is
  // item 1.
  EXPECT_EQ(notes, (decltype(notes){{1, kDataBrowserItemSelected}, {0, kDataBrowserSelectionSetChanged}}));
  notes.clear();
  // The last argument extends the selection instead of replacing it: item 1 stays selected and
  // therefore gets no message.
  ASSERT_TRUE(robot::clickRow(list, 2, true));
  EXPECT_EQ(notes, (decltype(notes){{3, kDataBrowserItemSelected}, {0, kDataBrowserSelectionSetChanged}}));
  notes.clear();
  ASSERT_TRUE(robot::doubleClickRow(list, 1));
  // Items 1 and 3 were selected, and a plain click on row 1 replaces them with item 2. The change
  // of the set is reported once for the three rows together, and the double click follows it.
  EXPECT_EQ(notes, (decltype(notes){{1, kDataBrowserItemDeselected},
                                    {3, kDataBrowserItemDeselected},
                                    {2, kDataBrowserItemSelected},
                                    {0, kDataBrowserSelectionSetChanged},
                                    {2, kDataBrowserItemDoubleClicked}}));
  notes.clear();
  // Clicking the one selected row again changes nothing.
  ASSERT_TRUE(robot::clickRow(list, 1));
  EXPECT_TRUE(notes.empty());
}

// Help tags of cells come from the list's content provider, which is
// asked to supply the tag and then to dispose of what it supplied.
struct TagProvider {
  // Static, as the callback has no user data to carry a provider object. The test clears it before
  // the tag it checks.
  static inline std::vector<HMContentRequest> requests;
  static inline int live = 0;  // tag strings supplied and not yet released
  static void provide(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, HMContentRequest request,
                      HMContentProvidedType* provided, HMHelpContentPtr content) {
    requests.push_back(request);
    if (request == kHMSupplyContent) {
      // Only Size cells have a tag; for another column the answer is given before a string is
      // made, so nothing is owed at disposal.
      if (property != kSize) {
        *provided = kHMContentNotProvided;
        return;
      }
      std::string text = std::string("Paper size ") + kSizes[item];
      CFStringRef s = cf::createStringFromUTF8(text.c_str());
      // Counted up here and down at disposal, so a value other than 0 after a query means a string
      // was left behind or released twice.
      ++live;
      // Fills each content slot, the short and the long form of the tag, with the same string.
      // Both slots share one reference.
      for (HMHelpContent& c : content->content) {
        c.contentType = kHMCFStringContent;
        c.u.tagCFString = s;
      }
      *provided = kHMContentProvided;
    } else if (request == kHMDisposeContent && *provided == kHMContentProvided) {
      // Releases through one slot because the slots share a single reference; a release for each
      // slot would be one too many.
      CFRelease(content->content[kHMMinimumContentIndex].u.tagCFString);
      --live;
    }
  }
};

TEST_F(RobotLists, CellHelpTagsComeFromTheContentProvider) {
  // The outer optional says whether the cell exists, the inner one whether it has a tag.
  // std::in_place builds the outer value around an empty inner one; assigning std::nullopt would
  // instead mean that there is no such cell.
  const std::optional<std::optional<std::string>> noTag{std::in_place};  // a cell without a tag
  EXPECT_EQ(robot::cellHelpTag(list, 0, 1), noTag);  // no provider
  DataBrowserCallbacks cb;
  // The installed callbacks are read back and one is added, so cell() and note() stay in place
  // when the set is written again.
  GetDataBrowserCallbacks(list, &cb);
  cb.u.v1.itemHelpContentCallback = NewDataBrowserItemHelpContentUPP(TagProvider::provide);
  SetDataBrowserCallbacks(list, &cb);
  TagProvider::requests.clear();
  ASSERT_TRUE(robot::clickColumnHeader(list, 1));  // A3, A4, Letter
  // The row is a position on screen, not an item ID. Sorted by size, row 2 is item 2 with
  // "Letter"; in the unsorted list it would have been item 3 with "A3".
  EXPECT_EQ(robot::cellHelpTag(list, 2, 1), std::optional<std::optional<std::string>>("Paper size Letter"));
  // One query makes exactly two calls, in this order: the tag's text has to be taken before the
  // provider releases it.
  EXPECT_EQ(TagProvider::requests, (std::vector<HMContentRequest>{kHMSupplyContent, kHMDisposeContent}));
  EXPECT_EQ(TagProvider::live, 0);
  EXPECT_EQ(robot::cellHelpTag(list, 0, 0), noTag);  // the provider gives none for names
  EXPECT_EQ(robot::cellHelpTag(list, 3, 0), std::nullopt);  // no such row
  EXPECT_EQ(robot::cellHelpTag(list, 0, 2), std::nullopt);  // no such column
}

TEST_F(RobotLists, ChoosesRowsByTextAndPositionAndDoubleClicks) {
  // The text stands in the second column, so this also shows that the search goes beyond the first
  // one.
  ASSERT_TRUE(robot::clickRowWithText(list, "Letter"));
  EXPECT_TRUE(IsDataBrowserItemSelected(list, 2));
  // Extends the selection, so item 2 remains selected beside item 1 and the count below is 2.
  ASSERT_TRUE(robot::clickRow(list, 0, true));
  UInt32 n = 0;
  // Counts from the root of the list, without descending into containers, and takes in selected
  // items only.
  GetDataBrowserItemCount(list, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &n);
  EXPECT_EQ(n, 2u);
  notes.clear();
  ASSERT_TRUE(robot::doubleClickRow(list, 2));
  ASSERT_FALSE(notes.empty());
  // The selection messages come first, so the double click has to be the last entry. Unsorted, row
  // 2 is item 3.
  EXPECT_EQ(notes.back(), std::make_pair(DataBrowserItemID(3), DataBrowserItemNotification(kDataBrowserItemDoubleClicked)));
  ::testing::internal::CaptureStderr();
  // A row that cannot be found gives false and a message on stderr, which is captured to keep the
  // test output quiet and to check that it names the text sought.
  EXPECT_FALSE(robot::clickRowWithText(list, "Tabloid"));
  // Rows 0 to 2 exist, so 3 is the first position past the end.
  EXPECT_FALSE(robot::clickRow(list, 3));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::HasSubstr("Tabloid"));
}

TEST_F(RobotLists, PicksAndTypesIntoAComboBox) {
  EXPECT_THAT(*robot::comboItemsOf(combo), ElementsAre("Job A", "Job B"));
  // Counted from 0, so 1 is the second item, "Job B".
  ASSERT_TRUE(robot::chooseComboItem(combo, 1));
  EXPECT_EQ(robot::textOf(combo), "Job B");
  CFStringRef more = cf::createStringFromUTF8(" 2");
  // The typed text is added after what the field already shows: "Job B" and " 2" make "Job B 2".
  EXPECT_EQ(noErr, ui::automation::typeText(combo, more));
  CFRelease(more);
  EXPECT_EQ(robot::textOf(combo), "Job B 2");
  ::testing::internal::CaptureStderr();
  // With two items the last position is 1, so 2 is refused.
  EXPECT_FALSE(robot::chooseComboItem(combo, 2));
  ::testing::internal::GetCapturedStderr();
}

TEST_F(RobotLists, ReadsASummaryTextView) {
  Rect r{200, 10, 260, 310};
  ControlRef pane = nullptr;
  ASSERT_EQ(noErr, CreateUserPaneControl(window, &r, 0, &pane));
  // The plain user pane becomes a text view here. This has to come before the text is set, because
  // the tag used for that belongs to the text view.
  ASSERT_EQ(noErr, YASTControlAttachToExistingControl(pane));
  CFStringRef s = cf::createStringFromUTF8("Front cover; Insert");
  // The control data is the string reference itself, so its address and the size of a reference
  // are passed, not characters and their length.
  ASSERT_EQ(noErr, SetControlData(pane, 0, kYASTControlTextAsCFStringTag, sizeof s, &s));
  CFRelease(s);
  EXPECT_EQ(robot::textOf(pane), "Front cover; Insert");
}

// A modal dialog with a list and a combo box, driven by steps as a person
// would: read rows, sort by a header, choose rows, pick a combo item and
// type into it; a double-click on a row ends the dialog with OK, as a
// list of papers does.
class ListDialog : public robottest::RobotTest {
 protected:
  // Scripts write these IDs as VPDE:10 and VPDE:11, so the numbers here and in the script texts
  // have to agree.
  static constexpr ControlID kListID{'VPDE', 10};
  static constexpr ControlID kComboID{'VPDE', 11};

  void SetUp() override {
    RobotTest::SetUp();
    notes.clear();
    // The first argument is the name by which queue() and a script's window line find this dialog.
    dialog = std::make_unique<robottest::Dialog>("Papers", "Papers");
    Rect r{100, 210, 190, 350};
    ASSERT_EQ(noErr, CreateDataBrowserControl(dialog->window, &r, kDataBrowserListView, &list));
    SetControlID(list, &kListID);
    DataBrowserCallbacks cb;
    InitDataBrowserCallbacks(&cb);
    cb.u.v1.itemDataCallback = cell;
    // Passed as a plain function pointer, so it cannot capture the fixture; it reaches the window
    // through the browser it is handed.
    cb.u.v1.itemNotificationCallback = [](ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification m) {
      notes.emplace_back(item, m);
      // The note is taken before this return, so the selection messages are recorded as well,
      // while a double click goes on to end the dialog.
      if (m != kDataBrowserItemDoubleClicked) return;
      EventRef e = nullptr;
      CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent, &e);
      HICommand command{};
      command.commandID = kHICommandOK;
      SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof command, &command);
      // Sends the OK command to the window that owns the list, so the double click ends the dialog
      // by the same command as its OK button would send.
      SendEventToEventTarget(e, GetWindowEventTarget(GetControlOwner(browser)));
      ReleaseEvent(e);
    };
    SetDataBrowserCallbacks(list, &cb);
    fillList(list);

    HIRect frame = CGRectMake(10, 100, 180, 22);
    ASSERT_EQ(noErr, HIComboBoxCreate(&frame, nullptr, nullptr, nullptr, kHIComboBoxStandardAttributes, &combo));
    ControlRef root = nullptr;
    GetRootControl(dialog->window, &root);
    HIViewAddSubview(root, combo);
    SetControlID(combo, &kComboID);
    // The temporary string lives to the end of the full expression, so the borrowed reference
    // stays valid during the call.
    for (const char* t : {"Job A", "Job B"}) HIComboBoxAppendTextItem(combo, robottest::str(t).get(), nullptr);
    // The combo box's list-item-selected event, with the edit text it then shows.
    EventTypeSpec spec{kEventClassHIComboBox, kEventComboBoxListItemSelected};
    InstallControlEventHandler(
        combo,
        [](EventHandlerCallRef, EventRef event, void* self) -> OSStatus {
          // Stays -1 if the event carries no index, which would show up in picked as a wrong entry
          // instead of a random number.
          CFIndex index = -1;
          GetEventParameter(event, kEventParamComboBoxListSelectedItemIndex, typeCFIndex, nullptr, sizeof index, nullptr,
                            &index);
          auto* t = static_cast<ListDialog*>(self);
          t->picked.push_back(std::to_string(index) + " " + robottest::fieldText(t->combo));
          // Reporting the event as not handled lets it go on to other handlers; this one just
          // watches.
          return eventNotHandledErr;
        },
        1, &spec, this, nullptr);
    // Drops what filling the list may have sent, so notes starts with the steps' first click.
    notes.clear();
  }

  std::unique_ptr<robottest::Dialog> dialog;
  ControlRef list = nullptr;
  ControlRef combo = nullptr;
  // One entry for each pick, the index from 0 and then the field's text: the second item gives "1
  // Job B".
  std::vector<std::string> picked;
};

TEST_F(ListDialog, StepsDriveTheListAndTheComboBox) {
  // Record mode gathers failures for the check after the run, so the test itself decides what they
  // mean.
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // Queued before run(), which is when the steps are carried out. Steps count rows and columns
  // from 1, unlike the robot's direct calls, so header 2 is Size. The first header click sorts by
  // rising size and puts "Letter" in row 3; the second reverses that and puts it in row 1. The
  // closing double click ends the dialog, so it must be the last step.
  bot.queue("Papers", robot::Steps()
                          .expectRow(kListID, 1, {"Plain", "A4"})
                          .clickHeader(kListID, "Size")
                          .expectRow(kListID, 3, {"Bond", "Letter"})
                          .clickHeader(kListID, 2)
                          .expectRow(kListID, 1, {"Bond", "Letter"})
                          .clickRow(kListID, "A3")
                          .clickRow(kListID, 1, true)
                          .expectItems(kComboID, {"Job A", "Job B"})
                          .type(kComboID, "Typed name")
                          .expectText(kComboID, "Typed name")
                          .choose(kComboID, "Job B")
                          .append(kComboID, " 2")
                          .expectText(kComboID, "Job B 2")
                          .doubleClickRow(kListID, 2));
  EXPECT_EQ(noErr, dialog->run());
  EXPECT_EQ(dialog->endedWith, kHICommandOK);
  EXPECT_FALSE(bot.failed());
  // Typing and appending change the field without selecting an item, so a single pick is recorded.
  EXPECT_EQ(picked, (std::vector<std::string>{"1 Job B"}));
  EXPECT_EQ(robottest::fieldText(combo), "Job B 2");
  // Sorted by size, decreasing: Letter (2), A4 (1), A3 (3).
  EXPECT_EQ(notes, (decltype(notes){{3, kDataBrowserItemSelected},
                                    {0, kDataBrowserSelectionSetChanged},
                                    {2, kDataBrowserItemSelected},
                                    {0, kDataBrowserSelectionSetChanged},
                                    {2, kDataBrowserItemDeselected},
                                    {3, kDataBrowserItemDeselected},
                                    {1, kDataBrowserItemSelected},
                                    {0, kDataBrowserSelectionSetChanged},
                                    {1, kDataBrowserItemDoubleClicked}}));
}

// A read-only summary view: a person's typing changes nothing; the
// program changes the text after clearing read-only.
TEST_F(ListDialog, TypingIntoAReadOnlySummaryChangesNothing) {
  constexpr ControlID kSummaryID{'VPDE', 12};
  Rect r{100, 10, 160, 200};
  ControlRef pane = nullptr;
  ASSERT_EQ(noErr, CreateUserPaneControl(dialog->window, &r, 0, &pane));
  SetControlID(pane, &kSummaryID);
  ASSERT_EQ(noErr, YASTControlAttachToExistingControl(pane));
  // The flag is passed by address with its own size, as the control data calls expect.
  auto setFlag = [&](Boolean on) { SetControlData(pane, 0, kYASTControlReadOnlyTag, sizeof on, &on); };
  // Returns the status instead of asserting on it, because one caller expects success and another
  // a refusal.
  auto setText = [&](const char* t) {
    cf::Ref<const __CFString> s = robottest::str(t);
    CFStringRef ref = s.get();
    return SetControlData(pane, 0, kYASTControlTextAsCFStringTag, sizeof ref, &ref);
  };
  // The first text has to be set before the flag, since a read-only view refuses the program's
  // text as well.
  ASSERT_EQ(noErr, setText("Front cover"));
  setFlag(true);
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  // The two typing steps count as done although the text stays the same; it takes expectText to
  // show that nothing changed. The call step runs program code between steps, while the dialog is
  // up: its first setText is refused, and the one after read-only is cleared takes effect.
  bot.queue("Papers", robot::Steps()
                          .type(kSummaryID, "typed")
                          .append(kSummaryID, " more")
                          .expectText(kSummaryID, "Front cover")
                          .call("the program's update",
                                [&](WindowRef) {
                                  EXPECT_NE(noErr, setText("refused while read-only"));
                                  setFlag(false);
                                  EXPECT_EQ(noErr, setText("Front cover; Insert after 3"));
                                  // Turned on again so the view ends up read-only, as it was
                                  // before the update.
                                  setFlag(true);
                                })
                          .expectText(kSummaryID, "Front cover; Insert after 3")
                          .click(robottest::kOkID));
  EXPECT_EQ(noErr, dialog->run());
  EXPECT_FALSE(bot.failed());
}

// The same from a script, and what a step that cannot be done reports.
TEST_F(ListDialog, ScriptLinesAndTheirFailures) {
  // After the sort by name the rows are Bond, Coated, Plain, so row 3 is Plain. Script positions
  // count from 1: "choose 2" picks the item that picked records under index 1. The last number of
  // wait-rows is its time limit.
  const char* text =
      "window \"Papers\"\n"
      "click-header VPDE:10 \"Name\"\n"
      "wait-rows VPDE:10 3 2\n"
      "expect-row VPDE:10 1 \"Bond\" \"Letter\"\n"
      "click-row VPDE:10 3\n"
      "click-row VPDE:10 \"Bond\" extend\n"
      "choose VPDE:11 2\n"
      "double-click-row VPDE:10 \"Coated\"\n";
  std::string error;
  std::optional<robot::Script> script = robot::parseScript(text, "papers.script", &error);
  ASSERT_TRUE(script) << error;
  const std::vector<robot::Step>& steps = script->windows.at(0).steps.list();
  std::vector<std::string> described;
  for (const robot::Step& st : steps) described.push_back(st.describe());
  // Descriptions repeat the script's wording, except that the wait is shown as a wait-until step
  // without its time limit.
  EXPECT_EQ(described, (std::vector<std::string>{"click-header VPDE:10 \"Name\"",
                                                 "wait-until \"wait-rows VPDE:10 3\"",
                                                 "expect-row VPDE:10 1 \"Bond\" \"Letter\"", "click-row VPDE:10 3",
                                                 "click-row VPDE:10 \"Bond\" extend", "choose VPDE:11 2",
                                                 "double-click-row VPDE:10 \"Coated\""}));
  {
    // The block ends this robot's life before the next ones are made for the same dialog.
    robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
    bot.load(*script);
    EXPECT_EQ(noErr, dialog->run());
    EXPECT_FALSE(bot.failed());
  }
  EXPECT_EQ(dialog->endedWith, kHICommandOK);
  EXPECT_EQ(picked, (std::vector<std::string>{"1 Job B"}));
  EXPECT_EQ(notes.back(), std::make_pair(DataBrowserItemID(3), DataBrowserItemNotification(kDataBrowserItemDoubleClicked)));

  // A step that cannot be done, with a part of the message it has to give.
  struct Refused {
    robot::Steps steps;
    const char* reason;
  };
  std::vector<Refused> refused;
  refused.push_back({robot::Steps().clickRow(kListID, "Tabloid"), "there is no row \"Tabloid\""});
  // Steps count rows from 1, so with three rows 4 is the first that does not exist.
  refused.push_back({robot::Steps().clickRow(kListID, 4), "there is no row 4 in the list (3 rows)"});
  refused.push_back({robot::Steps().clickHeader(kListID, "Colour"), "columns: \"Name\", \"Size\""});
  // The dialog is reused and still sorted by name, so row 1 is Bond. One expected cell does not
  // match a row of two: the whole row is compared.
  refused.push_back({robot::Steps().expectRow(kListID, 1, {"Bond"}), "the row shows \"Bond\", \"Letter\""});
  refused.push_back({robot::Steps().clickRow(kComboID, 1), "not a list view"});
  refused.push_back({robot::Steps().choose(kComboID, "Job C"), "items: \"Job A\", \"Job B\""});
  // Not const, because the steps are moved out of the entry into the robot.
  for (Refused& r : refused) {
    SCOPED_TRACE(r.reason);
    std::vector<std::string> messages;
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { messages.push_back(m); });
    bot.queue("Papers", std::move(r.steps));
    ::testing::internal::CaptureStderr();
    // No step in these queues closes the dialog, so run() can return here just because the failure
    // ends it.
    dialog->run();
    ::testing::internal::GetCapturedStderr();
    // Exactly one message: a failed step is reported once, with nothing added by the end of the
    // run.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], ::testing::HasSubstr(r.reason));
  }

  // A wait for rows that never come fails after its time.
  std::optional<robot::Script> waiting =
      robot::parseScript("window \"Papers\"\nwait-rows VPDE:10 4 0.2\n", "wait.script", &error);
  ASSERT_TRUE(waiting) << error;
  std::vector<std::string> messages;
  {
    robot::Robot bot(robot::FailureMode::Record, [&](const std::string& m) { messages.push_back(m); });
    bot.load(*waiting);
    ::testing::internal::CaptureStderr();
    dialog->run();
    ::testing::internal::GetCapturedStderr();
  }
  // The list keeps its three rows, so a wait for four runs out its limit. At least one message is
  // required before the first is read.
  ASSERT_FALSE(messages.empty());
  EXPECT_THAT(messages[0], ::testing::HasSubstr("wait-rows VPDE:10 4"));
  // A row count that is not a number is refused while parsing, before a dialog is involved.
  EXPECT_FALSE(robot::parseScript("window \"Papers\"\nwait-rows VPDE:10 x\n", "bad.script", &error));
}

}  // namespace
