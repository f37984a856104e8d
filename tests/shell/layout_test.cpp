// View layout: best rectangles over flags and shared offsets, rows of
// controls moved from a nib window into a pane, tab panes and the read-only
// summary text views.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TempFolders.h"
#include "platform/ui.h"
#include "platform/ui/ViewImpl.h"
#include "services/ViewLayout.h"

// Rect is the toolkit's global record: its comparison and printing live
// beside it for the assertions to find.
static bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
static std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{t " << r.top << ", l " << r.left << ", b " << r.bottom << ", r " << r.right << "}";
}

namespace {

using shelltest::Owned;
using shelltest::str;
using shelltest::utf8;

// Starts from an empty rectangle, so a failed call shows up as zeros and not as leftover memory.
Rect boundsOf(ControlRef c) {
  Rect r = {0, 0, 0, 0};
  GetControlBounds(c, &r);
  return r;
}

// Owns the windows of a test. Tests make windows through newWindow, which lists them for TearDown,
// and the controls go away with their window.
class WindowFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    // The check skips entries that are not windows, such as the NULL listed when creation failed,
    // and windows disposed earlier.
    for (WindowRef w : windows_)
      if (IsValidWindowPtr(w)) DisposeWindow(w);
  }
  WindowRef newWindow(WindowAttributes extra = 0) {
    Rect bounds = {100, 100, 600, 700};
    WindowRef w = nullptr;
    EXPECT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute | extra, &bounds, &w));
    windows_.push_back(w);
    return w;
  }
  // The embedding feature lets the pane hold other controls; the row, tab and parent panes of
  // these tests depend on it. Without a parent the control stays where the creating call put it.
  ControlRef pane(WindowRef w, Rect r, ControlRef parent = nullptr) {
    ControlRef c = nullptr;
    EXPECT_EQ(noErr, CreateUserPaneControl(w, &r, kControlSupportsEmbedding, &c));
    if (parent) {
      EXPECT_EQ(noErr, EmbedControl(c, parent));
    }
    return c;
  }
  ControlRef button(WindowRef w, Rect r, const char* title, ControlRef parent = nullptr) {
    ControlRef c = nullptr;
    Owned<CFStringRef> t(str(title));
    EXPECT_EQ(noErr, CreatePushButtonControl(w, &r, t, &c));
    if (parent) {
      EXPECT_EQ(noErr, EmbedControl(c, parent));
    }
    return c;
  }
  std::vector<WindowRef> windows_;
};

// ---- SetControlBestRect ----------------------------------------------------

// A control whose best size is fixed, so that every rule shows in numbers.
OSStatus fixedOptimalBounds(EventHandlerCallRef, EventRef event, void* userData) {
  // The rectangle belongs to the test body and is read at each call, so it must live as long as
  // the control is asked. Only its size carries meaning, since it starts at 0, 0.
  const Rect* best = static_cast<const Rect*>(userData);
  SetEventParameter(event, kEventParamControlOptimalBounds, typeQDRectangle, sizeof *best, best);
  // noErr ends the handling here, so the pane's own answer cannot replace the fixed one.
  return noErr;
}

// One call of SetControlBestRect, with the rectangle before and after it and the running offsets
// before and after it.
struct BestRectCase {
  const char* name;
  // Going by the rows, 1 keeps the left edge, 2 the right, 4 the top and 8 the bottom. With
  // neither edge of a direction set, the new size is centred on the old one: 100 wide to 150 gives
  // 100 + (100 - 150) / 2 = 75 as the left edge. With top and bottom both set the height stays as
  // it was.
  UInt32 flags;
  Rect old;
  SInt16 bestWidth, bestHeight;
  // When false, NULL is passed for that offset, and its before and after values are not used.
  bool withHOffset, withVOffset;
  long hOffset, vOffset;  // before the call
  Rect expected;
  // The offset first moves the control, then takes up its growth. At offset 20, a control from 100
  // to 180 with a best width of 90 lands at 120 to 210, and the offset becomes 20 + 10 = 30. A
  // best width of 60 gives 20 - 20 = 0 instead.
  long hOffsetAfter, vOffsetAfter;
};

void PrintTo(const BestRectCase& c, std::ostream* os) {
  *os << c.name << ": flags " << c.flags << ", old " << c.old << ", best " << c.bestWidth << "x" << c.bestHeight
      << " -> " << c.expected;
}

class BestRectTest : public WindowFixture, public ::testing::WithParamInterface<BestRectCase> {};

TEST_P(BestRectTest, PlacesTheBestRectangleByTheFlags) {
  const BestRectCase& c = GetParam();
  WindowRef w = newWindow();
  ControlRef control = pane(w, c.old);
  // Rect lists top, left, bottom, right, so the height comes before the width.
  Rect best = {0, 0, c.bestHeight, c.bestWidth};
  const EventTypeSpec optimal = {kEventClassControl, kEventControlGetOptimalBounds};
  // The handler must be installed before the call below, which asks the control for its best size.
  ASSERT_EQ(noErr, InstallControlEventHandler(control, fixedOptimalBounds, 1, &optimal, &best, nullptr));

  long h = c.hOffset, v = c.vOffset;
  EXPECT_EQ(noErr, SetControlBestRect(control, c.flags, c.withHOffset ? &h : nullptr, c.withVOffset ? &v : nullptr));
  EXPECT_EQ(c.expected, boundsOf(control));
  if (c.withHOffset) {
    EXPECT_EQ(c.hOffsetAfter, h);
  }
  if (c.withVOffset) {
    EXPECT_EQ(c.vOffsetAfter, v);
  }
}

const Rect kOld = {10, 100, 26, 200};  // 100 wide, 16 high

// With left and right both kept, the width cannot grow, so a wider best size turns into height: 16
// * 150 / 100 + 16 = 40, hence 10 to 50, and for 200 it is 32 + 16 = 48. A best width within the
// old one keeps a single line of 16, and an old width of zero must not be divided by. In
// "bothOffsets" the right edge moves by -10 to 190, the left edge follows at 190 - 150 = 40, and
// the offset ends at -10 + 50 = 40.
INSTANTIATE_TEST_SUITE_P(
    Flags, BestRectTest,
    ::testing::Values(
        BestRectCase{"labelGrowsLeft", 2, kOld, 150, 16, false, false, 0, 0, {10, 50, 26, 200}, 0, 0},
        BestRectCase{"buttonGrowsRight", 1, kOld, 150, 16, false, false, 0, 0, {10, 100, 26, 250}, 0, 0},
        BestRectCase{"shrinksRight", 1, kOld, 60, 16, false, false, 0, 0, {10, 100, 26, 160}, 0, 0},
        BestRectCase{"centredBothWays", 0, kOld, 150, 20, false, false, 0, 0, {8, 75, 28, 225}, 0, 0},
        // (100 - 151) / 2 truncates towards zero.
        BestRectCase{"centredOddDifference", 0, kOld, 151, 16, false, false, 0, 0, {10, 75, 26, 226}, 0, 0},
        BestRectCase{"twiceAsWideTripleHeight", 1 | 2 | 4, kOld, 200, 16, false, false, 0, 0, {10, 100, 58, 200}, 0,
                     0},
        BestRectCase{"wrapDividesIntegers", 1 | 2 | 4, kOld, 150, 16, false, false, 0, 0, {10, 100, 50, 200}, 0, 0},
        BestRectCase{"narrowerKeepsWidthAndLine", 1 | 2 | 4, kOld, 80, 16, false, false, 0, 0, {10, 100, 26, 200}, 0,
                     0},
        // 3: the label keeps its width; the grown height is centred, or
        // with 8 ends at the old bottom.
        BestRectCase{"wrapCentredVertically", 1 | 2, {40, 100, 56, 200}, 200, 16, false, false, 0, 0,
                     {24, 100, 72, 200}, 0, 0},
        BestRectCase{"wrapKeepsBottom", 1 | 2 | 8, {40, 100, 56, 200}, 200, 16, false, false, 0, 0,
                     {8, 100, 56, 200}, 0, 0},
        BestRectCase{"zeroWidthKeepsHeight", 1 | 2 | 4, {10, 100, 26, 100}, 50, 16, false, false, 0, 0,
                     {10, 100, 26, 100}, 0, 0},
        BestRectCase{"noteGrowsRightAndDown", 5, kOld, 180, 32, false, false, 0, 0, {10, 100, 42, 280}, 0, 0},
        BestRectCase{"keepsBottom", 8, {10, 100, 40, 200}, 150, 16, false, false, 0, 0, {24, 75, 40, 225}, 0, 0},
        BestRectCase{"keepsHeight", 1 | 4 | 8, {10, 100, 40, 200}, 150, 16, false, false, 0, 0, {10, 100, 40, 250},
                     0, 0},
        BestRectCase{"sharedOffsetMovesAlong", 13, {10, 100, 30, 180}, 90, 20, true, false, 20, 0,
                     {10, 120, 30, 210}, 30, 0},
        BestRectCase{"shrinkingGivesBackOffset", 13, {10, 100, 30, 180}, 60, 20, true, false, 20, 0,
                     {10, 120, 30, 180}, 0, 0},
        BestRectCase{"verticalOffset", 5, kOld, 120, 32, false, true, 0, 5, {15, 100, 47, 220}, 0, 21},
        BestRectCase{"bothOffsets", 2 | 4, kOld, 150, 32, true, true, -10, 3, {13, 40, 45, 190}, 40, 19}),
    [](const ::testing::TestParamInfo<BestRectCase>& info) { return std::string(info.param.name); });

// The calls must run from left to right with the same variable. The first button grows from 80 to
// 100 and leaves 20 in the offset; the second is moved by that 20, grows from 80 to 90 and leaves
// 30.
TEST_F(WindowFixture, ButtonsSideBySideShareOneOffset) {
  WindowRef w = newWindow();
  ControlRef first = pane(w, {10, 10, 30, 90});    // grows by 20
  ControlRef second = pane(w, {10, 100, 30, 180});  // grows by 10
  Rect bestFirst = {0, 0, 20, 100}, bestSecond = {0, 0, 20, 90};
  const EventTypeSpec optimal = {kEventClassControl, kEventControlGetOptimalBounds};
  InstallControlEventHandler(first, fixedOptimalBounds, 1, &optimal, &bestFirst, nullptr);
  InstallControlEventHandler(second, fixedOptimalBounds, 1, &optimal, &bestSecond, nullptr);

  long offset = 0;
  SetControlBestRect(first, 13, &offset, nullptr);
  SetControlBestRect(second, 13, &offset, nullptr);
  EXPECT_EQ((Rect{10, 10, 30, 110}), boundsOf(first));
  EXPECT_EQ((Rect{10, 120, 30, 210}), boundsOf(second));
  EXPECT_EQ(30, offset);
}

// Uses a real static text, so the best size depends on the font. The test therefore compares with
// what GetBestControlRect reports and not with fixed numbers.
TEST_F(WindowFixture, LabelMeasuredByItsTextKeepsItsRightEdge) {
  WindowRef w = newWindow();
  Rect r = {10, 200, 26, 260};
  ControlRef label = nullptr;
  Owned<CFStringRef> text(str("A label much longer than sixty pixels"));
  ASSERT_EQ(noErr, CreateStaticTextControl(w, &r, text, nullptr, &label));
  Rect best;
  ASSERT_EQ(noErr, GetBestControlRect(label, &best, nullptr));
  // The old width is 60. If the text were not wider, the left edge would not move and the checks
  // below would prove nothing.
  ASSERT_GT(best.right - best.left, 60);

  EXPECT_EQ(noErr, SetControlBestRect(label, 2, nullptr, nullptr));
  Rect now = boundsOf(label);
  EXPECT_EQ(260, now.right);
  EXPECT_EQ(best.right - best.left, now.right - now.left);
  EXPECT_LT(now.left, 200);
}

// One variable serves as both offsets; it must come back unchanged, and the NULL control is no
// error.
TEST(BestRectNullTest, NullControlDoesNothing) {
  long offset = 7;
  EXPECT_EQ(noErr, SetControlBestRect(nullptr, 13, &offset, &offset));
  EXPECT_EQ(7, offset);
}

// ---- AppendViewFromWindowAndUnpack -----------------------------------------

// A nib window with two rows, 'VPDE' 1 (two buttons, 40 high) and 'VPDE' 2
// (one button, 30 high), away from the window's top left, and an empty
// container 'VPDE' 3; a panel window (compositing or not) with its pane.
class UnpackTest : public WindowFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // The children are created in window coordinates and then embedded. The OK button at {25, 30}
  // inside the row at {20, 20} thus lies 5 down and 10 across, which is what must survive the
  // move.
  void SetUp() override {
    nib_ = newWindow();
    ControlRef row1 = pane(nib_, {20, 20, 60, 220});
    // The ID is what AppendViewFromWindowAndUnpack searches for, so each container needs its own.
    SetControlID(row1, &kRow1);
    ok_ = button(nib_, {25, 30, 45, 90}, "OK", row1);
    cancel_ = button(nib_, {25, 100, 45, 170}, "Cancel", row1);
    ControlRef row2 = pane(nib_, {100, 10, 130, 210});
    SetControlID(row2, &kRow2);
    help_ = button(nib_, {105, 15, 125, 60}, "Help", row2);
    ControlRef empty = pane(nib_, {200, 10, 210, 50});
    SetControlID(empty, &kEmpty);

    panel_ = newWindow(GetParam() ? WindowAttributes(kWindowCompositingAttribute) : WindowAttributes(0));
    // The target pane is nested in another pane, away from the window's corner, so a mistake in
    // converting coordinates between the views changes the results.
    ControlRef outer = pane(panel_, {40, 20, 400, 500});
    pane_ = pane(panel_, {50, 30, 300, 450}, outer);
  }

  // SetControlID takes the address of these constants, so they need storage; a static constexpr
  // member has it without a separate definition since C++17.
  static constexpr ControlID kRow1 = {'VPDE', 1};
  static constexpr ControlID kRow2 = {'VPDE', 2};
  static constexpr ControlID kEmpty = {'VPDE', 3};
  WindowRef nib_ = nullptr;
  WindowRef panel_ = nullptr;
  ControlRef pane_ = nullptr;
  ControlRef ok_ = nullptr, cancel_ = nullptr, help_ = nullptr;
};

TEST_P(UnpackTest, StacksRowsUnderOneAnotherInCallOrder) {
  // y is both input and output: the distance from the pane's top at which the next row starts. The
  // first row adds its height of 40, the second its 30.
  float y = 0;
  ASSERT_EQ(noErr, AppendViewFromWindowAndUnpack(pane_, nib_, kRow1, &y));
  EXPECT_FLOAT_EQ(40, y);
  ASSERT_EQ(noErr, AppendViewFromWindowAndUnpack(pane_, nib_, kRow2, &y));
  EXPECT_FLOAT_EQ(70, y);

  // Each control keeps its place inside its row; the rows start at the
  // pane's top left and 40 below it.
  Rect p = boundsOf(pane_);
  // Turns a place inside the pane into the coordinates GetControlBounds reports for the pane
  // itself. The casts are needed because the sums are int and braces refuse to narrow them. Help,
  // 5 below the top of the second row, is expected at 40 + 5 = 45.
  auto at = [&](SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
    return Rect{SInt16(p.top + top), SInt16(p.left + left), SInt16(p.top + bottom), SInt16(p.left + right)};
  };
  EXPECT_EQ(at(5, 10, 25, 70), boundsOf(ok_));
  EXPECT_EQ(at(5, 80, 25, 150), boundsOf(cancel_));
  EXPECT_EQ(at(45, 5, 65, 50), boundsOf(help_));
  // The buttons become direct children of the pane in the other window; their row containers do
  // not come along.
  for (ControlRef c : {ok_, cancel_, help_}) {
    EXPECT_EQ(panel_, GetControlOwner(c));
    EXPECT_EQ(pane_, HIViewGetSuperview(c));
  }
  // The containers stay behind, empty, in the nib window.
  HIViewRef row1 = nullptr;
  ASSERT_EQ(noErr, HIViewFindByID(HIViewGetRoot(nib_), kRow1, &row1));
  EXPECT_EQ(0, HIViewCountSubviews(row1));
  EXPECT_EQ(nib_, GetControlOwner(row1));
}

// A failed search must leave y alone, so that a caller who goes on with the next row gets no gap.
TEST_P(UnpackTest, MissingContainerAnswersTheErrorAndLeavesY) {
  float y = 12;
  EXPECT_EQ(errUnknownControl, AppendViewFromWindowAndUnpack(pane_, nib_, ControlID{'VPDE', 99}, &y));
  EXPECT_FLOAT_EQ(12, y);
  EXPECT_EQ(0, HIViewCountSubviews(pane_));
}

// The container is 10 high, so y goes from 5 to 15 although there is nothing to move.
TEST_P(UnpackTest, EmptyContainerOnlyAddsItsHeight) {
  float y = 5;
  EXPECT_EQ(noErr, AppendViewFromWindowAndUnpack(pane_, nib_, kEmpty, &y));
  EXPECT_FLOAT_EQ(15, y);
  EXPECT_EQ(0, HIViewCountSubviews(pane_));
}

// Runs each test for a plain and for a compositing panel window, since the results must be the
// same in both.
INSTANTIATE_TEST_SUITE_P(PanelWindows, UnpackTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "compositing" : "plain");
                         });

// ---- Moving, embedding, tabs ------------------------------------------------

TEST_F(WindowFixture, TranslateViewOffsetsTheFrame) {
  WindowRef w = newWindow();
  ControlRef c = button(w, {10, 20, 30, 80}, "Move");
  // The first number moves across and the second down, so -5 moves up: top 10 becomes 5 and left
  // 20 becomes 35.
  TranslateView(c, 15, -5);
  EXPECT_EQ((Rect{5, 35, 25, 95}), boundsOf(c));
  // A NULL view must be accepted without a crash; there is nothing else to check.
  TranslateView(nullptr, 1, 1);
}

TEST_F(WindowFixture, EmbedAndShowMakesTheControlVisibleWithoutDrawing) {
  WindowRef w = newWindow();
  ControlRef parent = pane(w, {0, 0, 200, 200});
  ControlRef c = button(w, {10, 10, 30, 80}, "Shown");
  HideControl(c);
  // Hiding and rendering come before the count is read, so that only requests made by
  // EmbedAndShowControl could change it.
  HIViewRender(c);
  const unsigned drawn = ui::asView(c)->drawRequests;
  EXPECT_EQ(noErr, EmbedAndShowControl(c, parent));
  EXPECT_TRUE(IsControlVisible(c));
  EXPECT_EQ(drawn, ui::asView(c)->drawRequests);
  ControlRef super = nullptr;
  GetSuperControl(c, &super);
  EXPECT_EQ(parent, super);
}

// A push button cannot hold other controls, so the embedding fails. The control must then stay
// hidden, because showing it would leave it visible under its old parent.
TEST_F(WindowFixture, EmbedAndShowStopsAtTheEmbeddingError) {
  WindowRef w = newWindow();
  ControlRef notContainer = button(w, {0, 0, 20, 60}, "Button");
  ControlRef c = button(w, {30, 10, 50, 80}, "Hidden");
  HideControl(c);
  EXPECT_NE(noErr, EmbedAndShowControl(c, notContainer));
  EXPECT_FALSE(IsControlVisible(c));
}

class TabPanesTest : public WindowFixture {
 protected:
  void SetUp() override {
    w_ = newWindow();
    Rect r = {10, 10, 300, 400};
    ControlTabEntry entries[3] = {{nullptr, CFSTR("Paper"), true}, {nullptr, CFSTR("Image"), true},
                                  {nullptr, CFSTR("Notes"), true}};
    ASSERT_EQ(noErr, CreateTabsControl(w_, &r, kControlTabSizeLarge, kControlTabDirectionNorth, 3, entries, &tabs_));
    // All three panes share one rectangle inside the tabs control and start out visible, so
    // exactly one may be left showing after an update.
    for (ControlRef& p : panes_) p = pane(w_, {40, 20, 290, 390}, tabs_);
  }
  // The tabs control counts its tabs from 1 while the array counts from 0, hence i + 1. Visible,
  // enabled and active must agree, so that a hidden pane does not take input either.
  void expectShown(int selected) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("pane " + std::to_string(i + 1));
      bool on = i + 1 == selected;
      EXPECT_EQ(on, IsControlVisible(panes_[i]));
      EXPECT_EQ(on, IsControlEnabled(panes_[i]));
      EXPECT_EQ(on, IsControlActive(panes_[i]));
    }
  }
  WindowRef w_ = nullptr;
  ControlRef tabs_ = nullptr;
  ControlRef panes_[3] = {};
};

// Setting the control's value alone does not switch panes; UpdateTabControl reads the value and
// does it. Going 2, 3, 1 makes each pane appear and shows that the one before is hidden again.
TEST_F(TabPanesTest, ShowsOnlyTheSelectedPane) {
  SetControl32BitValue(tabs_, 2);
  UpdateTabControl(tabs_, 3, panes_);
  expectShown(2);
  SetControl32BitValue(tabs_, 3);
  UpdateTabControl(tabs_, 3, panes_);
  expectShown(3);
  SetControl32BitValue(tabs_, 1);
  UpdateTabControl(tabs_, 3, panes_);
  expectShown(1);
}

TEST_F(TabPanesTest, NoPanesOnlyRedrawsTheTabs) {
  SetControl32BitValue(tabs_, 2);
  // Read after the value is set, because that may ask for a redraw of its own.
  const unsigned before = ui::asView(tabs_)->drawRequests;
  UpdateTabControl(tabs_, 0, panes_);
  EXPECT_EQ(before + 1, ui::asView(tabs_)->drawRequests);
  // With a count of 0 the array must not be touched, so even the panes of unselected tabs stay
  // visible.
  for (ControlRef p : panes_) EXPECT_TRUE(IsControlVisible(p));
}

// ---- Summary text views -----------------------------------------------------

class SummaryTextViewTest : public WindowFixture {
 protected:
  void SetUp() override {
    w_ = newWindow();
    // Only a plain user pane at first; each test calls SetupTextViewControl itself, or leaves it
    // out to see the error.
    view_ = pane(w_, {10, 10, 200, 300});
  }
  // The type must have the size the tag expects, as its size is passed as the buffer size. The
  // value starts zeroed, so a failed read does not return garbage.
  template <typename T>
  T datum(ResType tag) {
    T value{};
    EXPECT_EQ(noErr, GetControlData(view_, kControlEntireControl, tag, sizeof value, &value, nullptr));
    return value;
  }
  std::string text() {
    CFStringRef s = datum<CFStringRef>(kYASTControlTextAsCFStringTag);
    std::string out = utf8(s);
    // The string read through this tag belongs to the caller, so it is released once its text has
    // been copied out.
    if (s) CFRelease(s);
    return out;
  }
  WindowRef w_ = nullptr;
  ControlRef view_ = nullptr;
};

TEST_F(SummaryTextViewTest, SetupMakesAnEmptyReadOnlyViewWithoutCaretOrFocusRing) {
  EXPECT_EQ(noErr, SetupTextViewControl(view_, 10));
  EXPECT_TRUE(datum<Boolean>(kYASTControlReadOnlyTag));
  EXPECT_FALSE(datum<Boolean>(kYASTControlDrawCaretTag));
  EXPECT_FALSE(datum<Boolean>(kYASTControlDrawFocusRingTag));
  // Fixed keeps the whole part in the upper 16 bits, so size 10 is 10 << 16 = 655360.
  EXPECT_EQ(Fixed(10 << 16), datum<Fixed>(kYASTControlFontSizeTag));
  EXPECT_EQ("", text());
}

// The update has to succeed on a view that refuses outside changes, and has to leave it locked
// again. The text holds a line break and an en dash in UTF-8, to show that both arrive unchanged.
TEST_F(SummaryTextViewTest, UpdateReplacesTheTextAndStaysReadOnly) {
  ASSERT_EQ(noErr, SetupTextViewControl(view_, 11));
  Owned<CFStringRef> summary(str("Staple: top left\nPunch: 2 holes \xE2\x80\x93 left"));
  EXPECT_EQ(noErr, UpdateSummaryTextView(view_, summary));
  EXPECT_EQ("Staple: top left\nPunch: 2 holes \xE2\x80\x93 left", text());
  EXPECT_TRUE(datum<Boolean>(kYASTControlReadOnlyTag));

  // The user cannot change it: the view stays locked against edits.
  Owned<CFStringRef> other(str("typed"));
  // SetControlData wants the address of a plain CFStringRef, so the reference is first copied out
  // of its owner.
  CFStringRef raw = other;
  EXPECT_NE(noErr, SetControlData(view_, kControlEntireControl, kYASTControlTextAsCFStringTag, sizeof raw, &raw));
  EXPECT_EQ("Staple: top left\nPunch: 2 holes \xE2\x80\x93 left", text());
}

// The earlier text and the read-only state must both outlast the refused call, so NULL cannot be
// used to clear the view.
TEST_F(SummaryTextViewTest, NullTextIsAParameterError) {
  ASSERT_EQ(noErr, SetupTextViewControl(view_, 11));
  Owned<CFStringRef> summary(str("kept"));
  UpdateSummaryTextView(view_, summary);
  EXPECT_EQ(paramErr, UpdateSummaryTextView(view_, nullptr));
  EXPECT_EQ("kept", text());
  EXPECT_TRUE(datum<Boolean>(kYASTControlReadOnlyTag));
}

// The two functions fail differently: setting up a button is a wrong argument, while updating a
// pane that was never set up passes on the error for data the control does not have.
TEST_F(SummaryTextViewTest, ControlsThatAreNoTextViewAnswerTheirError) {
  ControlRef b = button(w_, {220, 10, 240, 80}, "Button");
  EXPECT_EQ(paramErr, SetupTextViewControl(b, 10));
  // A pane never set up carries no read-only flag.
  Owned<CFStringRef> summary(str("x"));
  EXPECT_EQ(errDataNotSupported, UpdateSummaryTextView(view_, summary));
}

}  // namespace
