// The robot on list views, combo boxes and summary text views: reading the
// table as a person sees it, choosing rows by position or text, sorting by
// a header, double-clicking, picking and typing into a combo box.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "platform/ui/Automation.h"

namespace {

using ::testing::ElementsAre;
using Rows = std::vector<std::vector<std::string>>;

constexpr DataBrowserPropertyID kName = 'NaMe';
constexpr DataBrowserPropertyID kSize = 'SiZe';

const char* const kNames[] = {"", "Plain", "Bond", "Coated"};
const char* const kSizes[] = {"", "A4", "Letter", "A3"};

std::vector<std::pair<DataBrowserItemID, DataBrowserItemNotification>> notes;

OSStatus cell(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
              Boolean setValue) {
  if (setValue || item < 1 || item > 3) return errDataBrowserPropertyNotSupported;
  const char* text = property == kName ? kNames[item] : property == kSize ? kSizes[item] : nullptr;
  if (!text) return errDataBrowserPropertyNotSupported;
  CFStringRef s = cf::createStringFromUTF8(text);
  OSStatus st = SetDataBrowserItemDataText(data, s);
  CFRelease(s);
  return st;
}

void note(ControlRef, DataBrowserItemID item, DataBrowserItemNotification message) { notes.emplace_back(item, message); }

class RobotLists : public ::testing::Test {
 protected:
  void SetUp() override {
    notes.clear();
    Rect bounds{100, 100, 400, 500};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window));
    Rect r{10, 10, 110, 310};
    ASSERT_EQ(noErr, CreateDataBrowserControl(window, &r, kDataBrowserListView, &list));
    DataBrowserCallbacks cb;
    InitDataBrowserCallbacks(&cb);
    cb.u.v1.itemDataCallback = cell;
    cb.u.v1.itemNotificationCallback = note;
    SetDataBrowserCallbacks(list, &cb);
    for (DataBrowserPropertyID p : {kName, kSize}) {
      DataBrowserListViewColumnDesc d{};
      d.propertyDesc = {p, kDataBrowserTextType, kDataBrowserListViewDefaultColumnFlags};
      d.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
      ASSERT_EQ(noErr, AddDataBrowserListViewColumn(list, &d, kDataBrowserListViewAppendColumn));
    }
    DataBrowserItemID ids[] = {1, 2, 3};
    AddDataBrowserItems(list, kDataBrowserNoItem, 3, ids, 0);
    notes.clear();

    HIRect frame = CGRectMake(10, 130, 200, 22);
    ASSERT_EQ(noErr, HIComboBoxCreate(&frame, nullptr, nullptr, nullptr, kHIComboBoxStandardAttributes, &combo));
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    HIViewAddSubview(root, combo);
    for (const char* t : {"Job A", "Job B"}) {
      CFStringRef s = cf::createStringFromUTF8(t);
      HIComboBoxAppendTextItem(combo, s, nullptr);
      CFRelease(s);
    }
  }
  void TearDown() override { DisposeWindow(window); }

  WindowRef window = nullptr;
  ControlRef list = nullptr;
  ControlRef combo = nullptr;
};

TEST_F(RobotLists, ReadsTheTableAndSortsByAHeader) {
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Plain", "A4"}, {"Bond", "Letter"}, {"Coated", "A3"}}));
  ASSERT_TRUE(robot::clickColumnHeader(list, 0));
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Bond", "Letter"}, {"Coated", "A3"}, {"Plain", "A4"}}));
  ASSERT_TRUE(robot::clickColumnHeader(list, 1));
  EXPECT_EQ(robot::tableRows(list), (Rows{{"Coated", "A3"}, {"Plain", "A4"}, {"Bond", "Letter"}}));
  EXPECT_EQ(robot::tableRows(combo), std::nullopt);
}

TEST_F(RobotLists, ChoosesRowsByTextAndPositionAndDoubleClicks) {
  ASSERT_TRUE(robot::clickRowWithText(list, "Letter"));
  EXPECT_TRUE(IsDataBrowserItemSelected(list, 2));
  ASSERT_TRUE(robot::clickRow(list, 0, true));
  UInt32 n = 0;
  GetDataBrowserItemCount(list, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &n);
  EXPECT_EQ(n, 2u);
  notes.clear();
  ASSERT_TRUE(robot::doubleClickRow(list, 2));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), std::make_pair(DataBrowserItemID(3), DataBrowserItemNotification(kDataBrowserItemDoubleClicked)));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(robot::clickRowWithText(list, "Tabloid"));
  EXPECT_FALSE(robot::clickRow(list, 3));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::HasSubstr("Tabloid"));
}

TEST_F(RobotLists, PicksAndTypesIntoAComboBox) {
  EXPECT_THAT(*robot::comboItemsOf(combo), ElementsAre("Job A", "Job B"));
  ASSERT_TRUE(robot::chooseComboItem(combo, 1));
  EXPECT_EQ(robot::textOf(combo), "Job B");
  CFStringRef more = cf::createStringFromUTF8(" 2");
  EXPECT_EQ(noErr, ui::automation::typeText(combo, more));
  CFRelease(more);
  EXPECT_EQ(robot::textOf(combo), "Job B 2");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(robot::chooseComboItem(combo, 2));
  ::testing::internal::GetCapturedStderr();
}

TEST_F(RobotLists, ReadsASummaryTextView) {
  Rect r{200, 10, 260, 310};
  ControlRef pane = nullptr;
  ASSERT_EQ(noErr, CreateUserPaneControl(window, &r, 0, &pane));
  ASSERT_EQ(noErr, YASTControlAttachToExistingControl(pane));
  CFStringRef s = cf::createStringFromUTF8("Front cover; Insert");
  ASSERT_EQ(noErr, SetControlData(pane, 0, kYASTControlTextAsCFStringTag, sizeof s, &s));
  CFRelease(s);
  EXPECT_EQ(robot::textOf(pane), "Front cover; Insert");
}

}  // namespace
