// List views: columns, items, selection and its notifications, sorting
// (also with a compare procedure that is not a strict ordering), cells
// filled by the item-data procedure, and a person's clicks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <cstring>
#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "platform/graphics/MacMemory.h"
#include "platform/ui/ListAutomation.h"

namespace {

using uitest::rect;
using uitest::Str;

// These four-character codes name a column when it is added and come back to itemData to choose
// the cell's content. The fixture adds only kName and kSize; a test that wants the checkbox column
// adds kUsed itself.
constexpr DataBrowserPropertyID kName = 'NaMe';
constexpr DataBrowserPropertyID kSize = 'SiZe';
constexpr DataBrowserPropertyID kUsed = 'UsEd';

struct Row {
  // Lowercase initials matter here: "bond" comes before "Coated" only when case is ignored.
  std::string name;
  // Kept as text, so compare orders it character by character: "A3", then "A4", then "Letter".
  std::string size;
  bool used;
};

// What the callbacks see, shared through the browser's reference constant.
struct Model {
  // Looked up with at(), which throws for an unknown ID, so a row has to be stored here before its
  // item is given to the browser.
  std::map<DataBrowserItemID, Row> rows;
  // Holds notifications in order of arrival. A change of the selection as a whole is logged with
  // item 0, since it belongs to no single row.
  std::vector<std::pair<DataBrowserItemID, DataBrowserItemNotification>> notes;
  // Shows that the compare procedure was used at all, and also feeds the chaotic answer, which
  // therefore changes from call to call.
  int compareCalls = 0;
  bool chaoticCompare = false;
  bool alwaysBefore = false;           // a compare that answers true whatever it is asked
  // The starting 99 is more than the rows in any removal case, so a notification that never came
  // can be told from one that saw zero selected rows.
  UInt32 selectedAtSetChanged = 99;    // the selected rows the last set-changed notification saw
};

// Works only once SetUp has stored the model's address as the control's reference constant. Each
// callback that needs the model goes through here, as plain function pointers carry no state of
// their own.
Model* modelOf(ControlRef browser) { return reinterpret_cast<Model*>(GetControlReference(browser)); }

// Supplies one cell at a time: the item picks the row, the property picks the field, and the
// result goes back through the data reference. Requests to store a value are refused before the
// row is looked up, so the model is never changed from here.
OSStatus itemData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                  DataBrowserItemDataRef data, Boolean setValue) {
  if (setValue) return errDataBrowserPropertyNotSupported;
  const Row& r = modelOf(browser)->rows.at(item);
  switch (property) {
    case kName: {
      // The braces give each case its own Str, which lives until the set call has returned.
      Str s(r.name.c_str());
      return SetDataBrowserItemDataText(data, s);
    }
    case kSize: {
      Str s(r.size.c_str());
      return SetDataBrowserItemDataText(data, s);
    }
    case kUsed: return SetDataBrowserItemDataBooleanValue(data, r.used);
    default: return errDataBrowserPropertyNotSupported;
  }
}

// Compares by size text; the chaotic form answers true for both orders.
Boolean compare(ControlRef browser, DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID) {
  Model* m = modelOf(browser);
  ++m->compareCalls;
  // Tested before the chaotic form, so this answer wins if both switches are on.
  if (m->alwaysBefore) return true;
  // The running call count makes the answer depend on when it is asked. For items 1 and 2, the
  // first call gives (1+2+1)%3 = 1, true; the swapped question on the second call gives 5%3 = 2,
  // true again; a third call gives 6%3 = 0, false.
  if (m->chaoticCompare) return (a + b + m->compareCalls) % 3 != 0;
  return m->rows.at(a).size < m->rows.at(b).size;
}

// Only records, so the log shows exactly what the browser sent and in what order. Tests clear the
// log after their preparation, so that it holds just the effects of the step being checked.
void notification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message) {
  modelOf(browser)->notes.emplace_back(item, message);
}

// Gives each test a fresh two-column list and its own model. The helpers that return a value use
// EXPECT, because the fatal ASSERT macros can only stand in functions returning void; addColumn
// and fill return void and may use them.
class DataBrowserTest : public uitest::WindowTest {
 protected:
  // The base class runs first because the browser is created in its window. The reference constant
  // is set before the callbacks are installed, so none of them can run without a model to find. No
  // compare procedure is installed here; tests that need one read the callbacks, change that field
  // and set them again.
  void SetUp() override {
    WindowTest::SetUp();
    // The arguments run top, left, bottom, right. The 300 width is what the auto-size test
    // divides, and the 100 height is what the reveal test scrolls against.
    Rect r = rect(10, 10, 110, 310);  // 300 wide, 100 high
    ASSERT_EQ(noErr, CreateDataBrowserControl(window, &r, kDataBrowserListView, &browser));
    SetControlReference(browser, reinterpret_cast<SRefCon>(&model));
    DataBrowserCallbacks cb;
    ASSERT_EQ(noErr, InitDataBrowserCallbacks(&cb));
    EXPECT_EQ(cb.u.v1.itemDataCallback, nullptr);
    cb.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(itemData);
    cb.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(notification);
    ASSERT_EQ(noErr, SetDataBrowserCallbacks(browser, &cb));
    addColumn(kName, "Name", kDataBrowserTextType);
    addColumn(kSize, "Size", kDataBrowserTextType);
  }
  // The position defaults to the end; an index such as 0 inserts the column there and moves the
  // later ones along. A failed ASSERT in here leaves only this helper, not the test that called
  // it.
  void addColumn(DataBrowserPropertyID id, const char* title, DataBrowserPropertyType type,
                 DataBrowserTableViewColumnIndex at = kDataBrowserListViewAppendColumn) {
    Str t(title);
    // The braces zero every field that is not set below, such as the title offset and the font
    // style.
    DataBrowserListViewColumnDesc d{};
    d.propertyDesc = {id, type, kDataBrowserListViewDefaultColumnFlags};
    d.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    d.headerBtnDesc.minimumWidth = 40;
    d.headerBtnDesc.maximumWidth = 400;
    d.headerBtnDesc.titleString = t;
    d.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
    ASSERT_EQ(noErr, AddDataBrowserListViewColumn(browser, &d, at));
  }
  // The rows are chosen so that each ordering looks different: 1, 2, 3 as added; 2, 3, 1 by name
  // with case ignored; 3, 1, 2 by size. The model is filled before the items are added, and the
  // log is emptied so that adding leaves no trace in it.
  void fill() {
    model.rows = {{1, {"Plain", "A4", false}}, {2, {"bond", "Letter", true}}, {3, {"Coated", "A3", false}}};
    DataBrowserItemID ids[] = {1, 2, 3};
    ASSERT_EQ(noErr, AddDataBrowserItems(browser, kDataBrowserNoItem, 3, ids, kDataBrowserItemNoProperty));
    model.notes.clear();
  }
  // Reads one column as displayed, top row first. The index is the column's current position, not
  // its property, so an inserted column shifts what an index means; one past the last cell throws
  // from at().
  std::vector<std::string> column(size_t index) {
    std::vector<std::vector<std::u16string>> rows;
    EXPECT_TRUE(ui::listRows(browser, &rows));
    std::vector<std::string> out;
    for (const auto& r : rows) {
      Str s(ui::makeString(r.at(index)).release());
      out.push_back(s.utf8());
    }
    return out;
  }
  // The handle receives the IDs as a packed array, so its size divided by the size of one ID is
  // the count: 24 bytes of 8-byte IDs are three items. The IDs are copied out before the handle is
  // disposed, and an empty result skips the copy. They come in display order, which many
  // expectations rely on.
  std::vector<DataBrowserItemID> items(DataBrowserItemState state) {
    Handle h = NewHandle(0);
    EXPECT_EQ(noErr, GetDataBrowserItems(browser, kDataBrowserNoItem, false, state, h));
    std::vector<DataBrowserItemID> out(static_cast<size_t>(GetHandleSize(h)) / sizeof(DataBrowserItemID));
    if (!out.empty()) std::memcpy(out.data(), *h, out.size() * sizeof(DataBrowserItemID));
    DisposeHandle(h);
    return out;
  }
  UInt32 count(DataBrowserItemState state) {
    // Starts at a value no test expects, so a call that leaves it untouched cannot pass for a
    // count of zero.
    UInt32 n = 99;
    EXPECT_EQ(noErr, GetDataBrowserItemCount(browser, kDataBrowserNoItem, false, state, &n));
    return n;
  }

  ControlRef browser = nullptr;
  Model model;
};

using Notes = std::vector<std::pair<DataBrowserItemID, DataBrowserItemNotification>>;

TEST_F(DataBrowserTest, ColumnsByIndexAndPropertyWithHeadersAndWidths) {
  // Inserted at index 0, so Name moves to 1 and Size to 2.
  addColumn(kUsed, "Used", kDataBrowserCheckboxType, 0);
  UInt32 n = 0;
  ASSERT_EQ(noErr, GetDataBrowserTableViewColumnCount(browser, &n));
  EXPECT_EQ(n, 3u);
  DataBrowserTableViewColumnID ids[3];
  for (UInt32 i = 0; i < 3; ++i) ASSERT_EQ(noErr, GetDataBrowserTableViewColumnProperty(browser, i, &ids[i]));
  EXPECT_EQ(ids[0], kUsed);
  EXPECT_EQ(ids[1], kName);
  DataBrowserTableViewColumnID none = 0;
  // Indexes are zero-based, so 3 is the first one past three columns.
  EXPECT_EQ(errDataBrowserPropertyNotFound, GetDataBrowserTableViewColumnProperty(browser, 3, &none));

  DataBrowserListViewHeaderDesc h{};
  ASSERT_EQ(noErr, GetDataBrowserListViewHeaderDesc(browser, kSize, &h));
  EXPECT_EQ(uitest::adoptText(h.titleString), "Size");
  Str renamed("Paper size");
  // The descriptor just read is sent back with only its title changed, which leaves the other
  // header settings as they were.
  h.titleString = renamed;
  ASSERT_EQ(noErr, SetDataBrowserListViewHeaderDesc(browser, kSize, &h));
  ASSERT_EQ(noErr, GetDataBrowserListViewHeaderDesc(browser, kSize, &h));
  EXPECT_EQ(uitest::adoptText(h.titleString), "Paper size");

  // 450 is above the maximum of 400 that addColumn gave the column, and the test still expects it
  // back unchanged: setting a width directly is not clamped to the header's limits.
  ASSERT_EQ(noErr, SetDataBrowserTableViewNamedColumnWidth(browser, kName, 450));
  UInt16 w = 0;
  ASSERT_EQ(noErr, GetDataBrowserTableViewNamedColumnWidth(browser, kName, &w));
  EXPECT_EQ(w, 450);
  ASSERT_EQ(noErr, SetDataBrowserPropertyFlags(browser, kName, kDataBrowserTruncateTextAtEnd));
  DataBrowserPropertyFlags f = 0;
  ASSERT_EQ(noErr, GetDataBrowserPropertyFlags(browser, kName, &f));
  // Exactly the flags just set are expected, with nothing from the column's earlier flags mixed
  // in.
  EXPECT_EQ(f, static_cast<DataBrowserPropertyFlags>(kDataBrowserTruncateTextAtEnd));

  ASSERT_EQ(noErr, RemoveDataBrowserTableViewColumn(browser, kUsed));
  // Removing the same column twice reports that it is not found, and the count afterwards shows
  // that the second attempt took nothing else away.
  EXPECT_EQ(errDataBrowserPropertyNotFound, RemoveDataBrowserTableViewColumn(browser, kUsed));
  ASSERT_EQ(noErr, GetDataBrowserTableViewColumnCount(browser, &n));
  EXPECT_EQ(n, 2u);
}

// A column added at run time as a dialog does it: a selection column the
// user may move (flags 0x300), 100 to 300 wide, title centred, then 150
// wide. A click on its header sorts by it through the compare procedure.
TEST_F(DataBrowserTest, AColumnAddedWithTheDialogsDescription) {
  fill();
  Str title("Colour");
  DataBrowserListViewColumnDesc d{};
  d.propertyDesc = {'CoLr', kDataBrowserTextType, 0x300};
  d.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
  d.headerBtnDesc.minimumWidth = 100;
  d.headerBtnDesc.maximumWidth = 300;
  d.headerBtnDesc.titleOffset = 0;
  d.headerBtnDesc.titleString = title;
  d.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
  d.headerBtnDesc.btnFontStyle.flags = kControlUseJustMask;
  d.headerBtnDesc.btnFontStyle.just = teCenter;
  // Index 1 puts the new column between Name and Size, which is why the header click further down
  // uses 1.
  ASSERT_EQ(noErr, AddDataBrowserListViewColumn(browser, &d, 1));
  ASSERT_EQ(noErr, SetDataBrowserTableViewNamedColumnWidth(browser, 'CoLr', 150));

  DataBrowserTableViewColumnIndex at = 99;
  ASSERT_EQ(noErr, GetDataBrowserTableViewColumnPosition(browser, 'CoLr', &at));
  EXPECT_EQ(at, 1u);
  DataBrowserPropertyFlags flags = 0;
  ASSERT_EQ(noErr, GetDataBrowserPropertyFlags(browser, 'CoLr', &flags));
  EXPECT_EQ(flags, static_cast<DataBrowserPropertyFlags>(kDataBrowserListViewSelectionColumn |
                                                         kDataBrowserListViewMovableColumn));
  EXPECT_EQ(flags & kDataBrowserTruncateTextMask, 0u);
  UInt16 width = 0;
  GetDataBrowserTableViewNamedColumnWidth(browser, 'CoLr', &width);
  EXPECT_EQ(width, 150);
  DataBrowserListViewHeaderDesc h{};
  ASSERT_EQ(noErr, GetDataBrowserListViewHeaderDesc(browser, 'CoLr', &h));
  EXPECT_EQ(uitest::adoptText(h.titleString), "Colour");
  EXPECT_EQ(h.minimumWidth, 100);
  EXPECT_EQ(h.maximumWidth, 300);
  EXPECT_EQ(h.btnFontStyle.just, teCenter);

  DataBrowserCallbacks cb;
  GetDataBrowserCallbacks(browser, &cb);
  // itemData does not support this property, so the column has no cell text to sort by and the
  // order can only come from compare. By size that is A3, A4, Letter, which gives Coated, Plain,
  // bond; the first click uses the increasing initial order.
  cb.u.v1.itemCompareCallback = compare;  // by size text, whatever the column
  SetDataBrowserCallbacks(browser, &cb);
  ASSERT_TRUE(ui::clickListHeader(browser, 1));
  DataBrowserPropertyID sortedBy = 1;
  GetDataBrowserSortProperty(browser, &sortedBy);
  EXPECT_EQ(sortedBy, static_cast<DataBrowserPropertyID>('CoLr'));
  EXPECT_EQ(column(0), (std::vector<std::string>{"Coated", "Plain", "bond"}));
  EXPECT_GT(model.compareCalls, 0);
}

// Item IDs are pointer-sized: a program's record pointers come back whole,
// to the item-data procedure and from the item lists.
TEST(DataBrowserItemIDs, AreTheProgramsOwnPointers) {
  // Without this, the casts between pointer and item ID below could lose part of an address.
  static_assert(sizeof(DataBrowserItemID) == sizeof(void*));
  struct Page {
    std::string text;
  };
  // Each page is allocated on its own, so its address stays the same while the vector grows. The
  // pages must outlive the list, which holds nothing but those addresses; the window is disposed
  // at the end of the test, before the vector goes.
  std::vector<std::unique_ptr<Page>> pages;
  for (const char* t : {"Front cover", "Insert after 3", "Back cover"}) pages.push_back(std::make_unique<Page>(Page{t}));
  WindowRef window = nullptr;
  Rect bounds = rect(100, 100, 400, 500);
  ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window));
  ControlRef list = nullptr;
  Rect r = rect(10, 10, 110, 310);
  ASSERT_EQ(noErr, CreateDataBrowserControl(window, &r, kDataBrowserListView, &list));
  DataBrowserCallbacks cb;
  InitDataBrowserCallbacks(&cb);
  // A lambda without captures converts to the plain function pointer the field needs. It has no
  // need of a model, because the item ID itself leads to the page.
  cb.u.v1.itemDataCallback = [](ControlRef, DataBrowserItemID item, DataBrowserPropertyID, DataBrowserItemDataRef data,
                                Boolean) -> OSStatus {
    Str s(reinterpret_cast<const Page*>(item)->text.c_str());
    return SetDataBrowserItemDataText(data, s);
  };
  SetDataBrowserCallbacks(list, &cb);
  DataBrowserListViewColumnDesc d{};
  // The header part stays zero, with no title and no widths, and the column is still expected to
  // be accepted.
  d.propertyDesc = {'PAGE', kDataBrowserTextType, 0};
  ASSERT_EQ(noErr, AddDataBrowserListViewColumn(list, &d, kDataBrowserListViewAppendColumn));
  std::vector<DataBrowserItemID> ids;
  for (const auto& p : pages) ids.push_back(reinterpret_cast<DataBrowserItemID>(p.get()));
  ASSERT_EQ(noErr, AddDataBrowserItems(list, kDataBrowserNoItem, 3, ids.data(), 0));
  ASSERT_EQ(noErr, SetDataBrowserSelectedItems(list, 1, &ids[1], kDataBrowserItemsAssign));

  Handle h = NewHandle(0);
  ASSERT_EQ(noErr, GetDataBrowserItems(list, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, h));
  // Confirms that the handle holds exactly one ID before one ID is copied out of it.
  ASSERT_EQ(GetHandleSize(h), static_cast<Size>(sizeof(DataBrowserItemID)));
  DataBrowserItemID selected = 0;
  std::memcpy(&selected, *h, sizeof selected);
  DisposeHandle(h);
  EXPECT_EQ(reinterpret_cast<const Page*>(selected), pages[1].get());
  std::vector<std::vector<std::u16string>> rows;
  ASSERT_TRUE(ui::listRows(list, &rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][0], u"Back cover");
  DisposeWindow(window);
}

TEST_F(DataBrowserTest, DuplicateOrMalformedColumnsAreRefused) {
  Str t("Again");
  DataBrowserListViewColumnDesc d{};
  d.propertyDesc = {kName, kDataBrowserTextType, 0};
  d.headerBtnDesc.titleString = t;
  EXPECT_EQ(paramErr, AddDataBrowserListViewColumn(browser, &d, kDataBrowserListViewAppendColumn));
  // Moves to a property that is not yet taken, so that the unknown version is the only reason left
  // for refusal.
  d.propertyDesc.propertyID = kUsed;
  d.headerBtnDesc.version = 7;
  EXPECT_EQ(paramErr, AddDataBrowserListViewColumn(browser, &d, kDataBrowserListViewAppendColumn));
  EXPECT_EQ(paramErr, AddDataBrowserListViewColumn(browser, nullptr, 0));
  UInt32 n = 0;
  GetDataBrowserTableViewColumnCount(browser, &n);
  // Still the two columns from SetUp: a refused call must not leave a half-added column behind.
  EXPECT_EQ(n, 2u);
}

// Both columns allow 40 to 400, so neither limit applies and each gets 300 / 2 = 150.
TEST_F(DataBrowserTest, AutoSizeSharesTheWidthWithinLimits) {
  ASSERT_EQ(noErr, AutoSizeDataBrowserListViewColumns(browser));
  UInt16 a = 0, b = 0;
  GetDataBrowserTableViewNamedColumnWidth(browser, kName, &a);
  GetDataBrowserTableViewNamedColumnWidth(browser, kSize, &b);
  EXPECT_EQ(a + b, 300);
  EXPECT_EQ(a, 150);
}

TEST_F(DataBrowserTest, ItemsAreAddedOnceRemovedAndCountedByState) {
  fill();
  // Item 2 is already in the list and 0 is the value that means no item. Both are passed over
  // while the call still succeeds, so the count stays at 3.
  DataBrowserItemID again[] = {2, 0};
  ASSERT_EQ(noErr, AddDataBrowserItems(browser, kDataBrowserNoItem, 2, again, 0));
  EXPECT_EQ(count(kDataBrowserItemAnyState), 3u);
  EXPECT_EQ(count(kDataBrowserItemIsSelected), 0u);
  // A count of 1 with no array is an error, unlike the zero count with a null array used below,
  // which stands for every item.
  EXPECT_EQ(paramErr, AddDataBrowserItems(browser, kDataBrowserNoItem, 1, nullptr, 0));

  DataBrowserItemID two[] = {2};
  ASSERT_EQ(noErr, SetDataBrowserSelectedItems(browser, 1, two, kDataBrowserItemsAssign));
  EXPECT_EQ(count(kDataBrowserItemIsSelected), 1u);
  EXPECT_EQ(items(kDataBrowserItemIsSelected), (std::vector<DataBrowserItemID>{2}));
  ASSERT_EQ(noErr, RemoveDataBrowserItems(browser, kDataBrowserNoItem, 0, nullptr, 0));
  EXPECT_EQ(count(kDataBrowserItemAnyState), 0u);
  EXPECT_TRUE(items(kDataBrowserItemAnyState).empty());
}

// Removing rows: a selected row is deselected before the rows report their
// removal, and the selection change comes last, once, only when a selected
// row went.
struct RemovalCase {
  // Also becomes the suffix of the generated test's name, so it must be unique and made of letters
  // and digits.
  const char* name;
  std::vector<DataBrowserItemID> selected;
  std::vector<DataBrowserItemID> remove;  // empty: every row
  // Listed in display order, which is by name in this test.
  std::vector<DataBrowserItemID> left;
  Notes notes;
};

// Found by argument-dependent lookup, so it has to stay in the same namespace as the struct.
// Without it, GoogleTest would print a failing case as raw bytes.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class DataBrowserRemoval : public DataBrowserTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(DataBrowserRemoval, SelectedRowsAreDeselectedThenRemoved) {
  const RemovalCase& c = GetParam();
  fill();
  // Display order is now 2, 3, 1 and no longer the order of adding, so the expected lists can tell
  // the two apart.
  SetDataBrowserSortProperty(browser, kName);  // bond (2), Coated (3), Plain (1)
  ASSERT_EQ(noErr, SetDataBrowserSelectedItems(browser, static_cast<UInt32>(c.selected.size()), c.selected.data(),
                                               kDataBrowserItemsAssign));
  model.notes.clear();
  // What the selection looks like while the procedure hears of it.
  DataBrowserCallbacks cb;
  GetDataBrowserCallbacks(browser, &cb);
  // Installed after the selection has been prepared, so selectedAtSetChanged keeps its 99 until
  // the removal itself reports a change. It logs as notification does, and also asks the browser
  // for its selected count from inside the call, where a row that is already gone must no longer
  // be counted.
  cb.u.v1.itemNotificationCallback = [](ControlRef b, DataBrowserItemID item, DataBrowserItemNotification message) {
    modelOf(b)->notes.emplace_back(item, message);
    if (message == kDataBrowserSelectionSetChanged) {
      UInt32 n = 99;
      GetDataBrowserItemCount(b, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &n);
      modelOf(b)->selectedAtSetChanged = n;
    }
  };
  SetDataBrowserCallbacks(browser, &cb);
  // An empty list becomes a zero count with a null pointer, the form that removes every row.
  ASSERT_EQ(noErr, RemoveDataBrowserItems(browser, kDataBrowserNoItem, static_cast<UInt32>(c.remove.size()),
                                          c.remove.empty() ? nullptr : c.remove.data(), kDataBrowserItemNoProperty));
  EXPECT_EQ(items(kDataBrowserItemAnyState), c.left);
  EXPECT_EQ(model.notes, c.notes);
  EXPECT_EQ(count(kDataBrowserItemIsSelected), 0u);
  // With nothing selected no set-changed notification is due, so there is no recorded count to
  // check.
  if (!c.selected.empty()) {
    EXPECT_EQ(model.selectedAtSetChanged, 0u);
  }
}

constexpr DataBrowserItemNotification kGone = kDataBrowserItemRemoved;

// In the last case rows 1 and 2 are selected and the display order is 2, 3, 1. The deselections
// therefore come as 2, 1, the removals as 2, 3, 1, and a single change of the selection closes the
// list with item 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataBrowserRemoval,
    ::testing::Values(
        RemovalCase{"TheSelectedRow", {2}, {2}, {3, 1},
                    {{2, kDataBrowserItemDeselected}, {2, kGone}, {0, kDataBrowserSelectionSetChanged}}},
        RemovalCase{"AnUnselectedRowIsSilentAboutTheSelection", {}, {3}, {2, 1}, {{3, kGone}}},
        // Every row, in display order, as the delete command of a list does.
        RemovalCase{"EveryRowWithTwoSelected", {1, 2}, {}, {},
                    {{2, kDataBrowserItemDeselected},
                     {1, kDataBrowserItemDeselected},
                     {2, kGone},
                     {3, kGone},
                     {1, kGone},
                     {0, kDataBrowserSelectionSetChanged}}}),
    [](const ::testing::TestParamInfo<RemovalCase>& i) { return std::string(i.param.name); });

// Each case starts from one selection, applies one operation to the requested items, and states
// both the resulting selection and the exact log.
struct SelectionCase {
  const char* name;
  std::vector<DataBrowserItemID> before;
  DataBrowserSetOption operation;
  std::vector<DataBrowserItemID> request;
  std::vector<DataBrowserItemID> after;
  Notes notes;
};

class DataBrowserSelection : public DataBrowserTest, public ::testing::WithParamInterface<SelectionCase> {};

// The same call first prepares the selection and then performs the operation under test; clearing
// the log in between leaves only the second call's notifications.
TEST_P(DataBrowserSelection, OperationsAndTheirNotifications) {
  const SelectionCase& c = GetParam();
  fill();
  ASSERT_EQ(noErr, SetDataBrowserSelectedItems(browser, static_cast<UInt32>(c.before.size()), c.before.data(),
                                               kDataBrowserItemsAssign));
  model.notes.clear();
  ASSERT_EQ(noErr, SetDataBrowserSelectedItems(browser, static_cast<UInt32>(c.request.size()), c.request.data(),
                                               c.operation));
  EXPECT_EQ(items(kDataBrowserItemIsSelected), c.after);
  EXPECT_EQ(model.notes, c.notes);
}

constexpr DataBrowserItemNotification kSel = kDataBrowserItemSelected;
constexpr DataBrowserItemNotification kDesel = kDataBrowserItemDeselected;
constexpr DataBrowserItemNotification kSet = kDataBrowserSelectionSetChanged;

// Only rows whose state really changes are reported, followed by one set-changed entry, and a call
// that changes nothing is silent. In ToggleFlips, row 1 is selected and 1 and 2 are toggled: 1
// goes off, 2 goes on, and {2} remains. Assigning 3 over 1 reports the row that leaves before the
// one that enters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataBrowserSelection,
    ::testing::Values(
        SelectionCase{"AssignReplaces", {1}, kDataBrowserItemsAssign, {3}, {3}, {{1, kDesel}, {3, kSel}, {0, kSet}}},
        SelectionCase{"AddKeeps", {1}, kDataBrowserItemsAdd, {3}, {1, 3}, {{3, kSel}, {0, kSet}}},
        SelectionCase{"RemoveDrops", {1, 2}, kDataBrowserItemsRemove, {1}, {2}, {{1, kDesel}, {0, kSet}}},
        SelectionCase{"ToggleFlips", {1}, kDataBrowserItemsToggle, {1, 2}, {2}, {{1, kDesel}, {2, kSel}, {0, kSet}}},
        SelectionCase{"SameSelectionIsSilent", {2}, kDataBrowserItemsAssign, {2}, {2}, {}},
        SelectionCase{"UnknownItemsAreIgnored", {}, kDataBrowserItemsAdd, {42}, {}, {}},
        SelectionCase{"AssignNothingClears", {1, 3}, kDataBrowserItemsAssign, {}, {},
                      {{1, kDesel}, {3, kDesel}, {0, kSet}}}),
    [](const ::testing::TestParamInfo<SelectionCase>& i) { return std::string(i.param.name); });

TEST_F(DataBrowserTest, SortsByCellTextOrByTheCompareProcedure) {
  fill();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Plain", "bond", "Coated"}));  // as added
  ASSERT_EQ(noErr, SetDataBrowserSortProperty(browser, kName));
  ASSERT_EQ(noErr, SetDataBrowserSortOrder(browser, kDataBrowserOrderIncreasing));
  EXPECT_EQ(column(0), (std::vector<std::string>{"bond", "Coated", "Plain"}));  // case ignored
  ASSERT_EQ(noErr, SetDataBrowserSortOrder(browser, kDataBrowserOrderDecreasing));
  EXPECT_EQ(column(0), (std::vector<std::string>{"Plain", "Coated", "bond"}));
  // The item list follows the sorted display, so Plain, Coated, bond read as 1, 3, 2.
  EXPECT_EQ(items(kDataBrowserItemAnyState), (std::vector<DataBrowserItemID>{1, 3, 2}));

  DataBrowserCallbacks cb;
  GetDataBrowserCallbacks(browser, &cb);
  // The sort property is still kName, but compare ignores the property it is given, so from here
  // on the rows follow the size text.
  cb.u.v1.itemCompareCallback = NewDataBrowserItemCompareUPP(compare);
  SetDataBrowserCallbacks(browser, &cb);
  SetDataBrowserSortOrder(browser, kDataBrowserOrderIncreasing);
  EXPECT_EQ(column(1), (std::vector<std::string>{"A3", "A4", "Letter"}));
  EXPECT_GT(model.compareCalls, 0);
  // No column has this property, so it cannot become the sort key.
  EXPECT_EQ(errDataBrowserPropertyNotFound, SetDataBrowserSortProperty(browser, 'NoNe'));
}

// Compare procedures that are no strict ordering: one that answers true
// whatever it is asked (as a list's procedure does for rows it does not
// know), and one that answers at random.
enum class NonStrict { AlwaysBefore, Chaotic };

class DataBrowserNonStrictCompare : public DataBrowserTest, public ::testing::WithParamInterface<NonStrict> {};

// std::sort requires a strict weak ordering and has undefined behaviour without one, so a browser
// that handed it such a procedure directly could lose rows, repeat them or read out of bounds.
// Sorting the displayed IDs and comparing them with the full list catches any missing or doubled
// row.
TEST_P(DataBrowserNonStrictCompare, EveryRowShowsOnceInOneSteadyOrder) {
  DataBrowserCallbacks cb;
  GetDataBrowserCallbacks(browser, &cb);
  cb.u.v1.itemCompareCallback = compare;
  SetDataBrowserCallbacks(browser, &cb);
  // Exactly one of the two switches is on in each case, and either makes compare answer before it
  // looks at the sizes.
  model.alwaysBefore = GetParam() == NonStrict::AlwaysBefore;
  model.chaoticCompare = GetParam() == NonStrict::Chaotic;
  std::vector<DataBrowserItemID> ids;
  // Two hundred rows make the sort work through far more comparisons than the three-row lists used
  // elsewhere.
  for (DataBrowserItemID i = 1; i <= 200; ++i) {
    model.rows[i] = {"row " + std::to_string(i), std::to_string(i % 7), false};
    ids.push_back(i);
  }
  ASSERT_EQ(noErr, AddDataBrowserItems(browser, kDataBrowserNoItem, 200, ids.data(), 0));
  SetDataBrowserSortProperty(browser, kSize);
  for (DataBrowserSortOrder order : {kDataBrowserOrderIncreasing, kDataBrowserOrderDecreasing}) {
    SCOPED_TRACE(order);
    SetDataBrowserSortOrder(browser, order);
    std::vector<DataBrowserItemID> shown = items(kDataBrowserItemAnyState);
    std::vector<DataBrowserItemID> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ids);
    // The chaotic answer depends on the call count, so sorting again may give another order. For
    // that form only completeness is checked, not the position of a row.
    if (GetParam() == NonStrict::AlwaysBefore) {
      // Read again, the rows stand where they stood, and a click on a
      // displayed row selects the item shown there.
      EXPECT_EQ(items(kDataBrowserItemAnyState), shown);
      // The click goes by zero-based display position, so the selected item must be whichever ID
      // stands at that position in the list read earlier. The cell text names the same ID, which
      // ties drawing, clicking and listing to one order.
      ASSERT_TRUE(ui::clickListRow(browser, 57, false, false));
      EXPECT_EQ(items(kDataBrowserItemIsSelected), (std::vector<DataBrowserItemID>{shown[57]}));
      EXPECT_EQ(column(0).at(57), "row " + std::to_string(shown[57]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Compares, DataBrowserNonStrictCompare,
                         ::testing::Values(NonStrict::AlwaysBefore, NonStrict::Chaotic),
                         [](const ::testing::TestParamInfo<NonStrict>& i) {
                           return std::string(i.param == NonStrict::AlwaysBefore ? "AlwaysTrue" : "Chaotic");
                         });

TEST_F(DataBrowserTest, CellsComeFromTheItemDataProcedure) {
  // Appended before the rows are read, so the checkbox is the third cell of each row.
  addColumn(kUsed, "Used", kDataBrowserCheckboxType);
  fill();
  std::vector<std::vector<std::u16string>> rows;
  ASSERT_TRUE(ui::listRows(browser, &rows));
  ASSERT_EQ(rows.size(), 3u);
  // A checked box reads as a check mark, an unchecked one as nothing.
  EXPECT_EQ(rows[0], (std::vector<std::u16string>{u"Plain", u"A4", u""}));
  EXPECT_EQ(rows[1], (std::vector<std::u16string>{u"bond", u"Letter", u"\u2713"}));
  // A cell record is only good inside the procedure.
  OpaqueDataBrowserItemData* forged = reinterpret_cast<OpaqueDataBrowserItemData*>(&model);
  Str s("x");
  // The forged reference is the address of a live object that is no cell record. It must be
  // refused with an error, and so must null.
  EXPECT_EQ(paramErr, SetDataBrowserItemDataText(forged, s));
  EXPECT_EQ(paramErr, SetDataBrowserItemDataBooleanValue(nullptr, true));
}

TEST_F(DataBrowserTest, RevealScrollsTheRowIntoView) {
  std::vector<DataBrowserItemID> ids;
  for (DataBrowserItemID i = 1; i <= 20; ++i) {
    model.rows[i] = {"r", "s", false};
    ids.push_back(i);
  }
  AddDataBrowserItems(browser, kDataBrowserNoItem, 20, ids.data(), 0);
  UInt16 rowHeight = 0;
  GetDataBrowserTableViewRowHeight(browser, &rowHeight);
  UInt32 top = 1, left = 1;
  ASSERT_EQ(noErr, RevealDataBrowserItem(browser, 10, kName, kDataBrowserRevealOnly));
  GetDataBrowserScrollPosition(browser, &top, &left);
  // The bottom of row 10 lies at ten row heights, and the view shows 100. With a row height of 20,
  // for example, the top would be 200 - 100 = 100.
  EXPECT_EQ(top, 10u * rowHeight - 100u);  // row 10 (0-based 9) at the bottom edge
  ASSERT_EQ(noErr, RevealDataBrowserItem(browser, 1, kName, kDataBrowserRevealAndCenterInView));
  GetDataBrowserScrollPosition(browser, &top, &left);
  // Centring the first row would need a position above the start of the list.
  EXPECT_EQ(top, 0u);  // clamped at the top
  EXPECT_EQ(errDataBrowserItemNotFound, RevealDataBrowserItem(browser, 99, kName, 0));
  // Revealing a row only scrolls; it must not select the row as well.
  EXPECT_EQ(count(kDataBrowserItemIsSelected), 0u);
}

TEST_F(DataBrowserTest, APersonsClicksSelectAndDoubleClick) {
  fill();
  SetDataBrowserSortProperty(browser, kName);  // bond, Coated, Plain
  ASSERT_TRUE(ui::clickListRow(browser, 0, false, false));
  // The first flag extends the selection by this row alone: rows 0 and 2 end up selected, without
  // the row between them.
  ASSERT_TRUE(ui::clickListRow(browser, 2, true, false));
  EXPECT_EQ(items(kDataBrowserItemIsSelected), (std::vector<DataBrowserItemID>{2, 1}));  // display order
  model.notes.clear();
  ASSERT_TRUE(ui::clickListRow(browser, 1, false, true));
  // A plain double click first acts as a single one. The old rows are deselected in display order,
  // Coated is selected, the set change follows, and the double click is reported last.
  EXPECT_EQ(model.notes, (Notes{{2, kDesel}, {1, kDesel}, {3, kSel}, {0, kSet}, {3, kDataBrowserItemDoubleClicked}}));
  // With three rows, position 3 is one past the end and the click is reported as not made.
  EXPECT_FALSE(ui::clickListRow(browser, 3, false, false));
  DisableControl(browser);
  // Row 0 exists, so only the disabled state can make this click fail.
  EXPECT_FALSE(ui::clickListRow(browser, 0, false, false));
}

TEST_F(DataBrowserTest, ClickingAHeaderSortsThenReverses) {
  fill();
  // The first click sorts in the column's initial order, increasing, and a second on the same
  // header reverses it. No compare procedure is installed, so the cell text decides.
  ASSERT_TRUE(ui::clickListHeader(browser, 1));
  EXPECT_EQ(column(1), (std::vector<std::string>{"A3", "A4", "Letter"}));
  ASSERT_TRUE(ui::clickListHeader(browser, 1));
  EXPECT_EQ(column(1), (std::vector<std::string>{"Letter", "A4", "A3"}));
  EXPECT_FALSE(ui::clickListHeader(browser, 5));
}

TEST_F(DataBrowserTest, ANotificationProcedureMayDisposeTheBrowser) {
  fill();
  DataBrowserCallbacks cb;
  GetDataBrowserCallbacks(browser, &cb);
  // Selecting three rows would normally send several notifications, but the control is gone after
  // the first. The browser must notice this when the procedure returns, send nothing more, and
  // still finish the call with noErr.
  cb.u.v1.itemNotificationCallback = [](ControlRef b, DataBrowserItemID, DataBrowserItemNotification) {
    DisposeControl(b);
  };
  SetDataBrowserCallbacks(browser, &cb);
  DataBrowserItemID all[] = {1, 2, 3};
  EXPECT_EQ(noErr, SetDataBrowserSelectedItems(browser, 3, all, kDataBrowserItemsAssign));
  // Confirms that the disposal really took place inside the call, so that the noErr above was not
  // returned for a browser that was still alive.
  EXPECT_FALSE(IsValidControlHandle(browser));
}

// Uses a real control of another kind as well as null, since a valid handle alone does not make a
// control a data browser.
TEST(DataBrowserRefs, StaleOrOtherControlsAreRefused) {
  ControlRef pane = nullptr;
  Rect r = rect(0, 0, 10, 10);
  ASSERT_EQ(noErr, CreateUserPaneControl(nullptr, &r, 0, &pane));
  UInt32 n = 0;
  EXPECT_EQ(paramErr, GetDataBrowserTableViewColumnCount(pane, &n));
  EXPECT_EQ(paramErr, AddDataBrowserItems(nullptr, 0, 0, nullptr, 0));
  EXPECT_EQ(paramErr, InitDataBrowserCallbacks(nullptr));
  DisposeControl(pane);
}

}  // namespace
