// The view tree: embedding and moving between windows, navigation, IDs,
// both coordinate systems and conversions, nested visibility, enabling and
// activation, disposal and windowless views.
#include "UiTestSupport.h"
#include "platform/ui/ViewImpl.h"

using namespace uitest;

namespace {

// Builds small trees of panes and buttons in a window, changes them through the control and view
// calls, and reads the result back through both. Control bounds are integer rectangles relative to
// the window, in top, left, bottom, right order, while view frames are relative to the superview
// and start with x. Many expected numbers come from converting between the two. Tests that move
// views to a second window create that window themselves and dispose it at the end, and the
// disposal tests collect the controls in the order their dispose events arrive.
class ViewTreeTest : public WindowTest {};

TEST_F(ViewTreeTest, NewControlsGoIntoTheContentViewUnderTheRoot) {
  ControlRef button = pushButton("B");
  ControlRef content = nullptr;
  ASSERT_EQ(noErr, GetRootControl(window, &content));
  HIViewRef found = nullptr;
  ASSERT_EQ(noErr, HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &found));
  EXPECT_EQ(content, found);
  // The tree has three levels here: the root, the content view inside it, and new controls inside
  // the content. GetRootControl returns the content view and not the root itself.
  EXPECT_EQ(HIViewGetRoot(window), HIViewGetSuperview(content));
  EXPECT_EQ(content, HIViewGetSuperview(button));
  EXPECT_EQ(window, GetControlOwner(button));
  // The window already has its root control, so a second one is refused.
  EXPECT_EQ(errRootAlreadyExists, CreateRootControl(window, &found));
}

TEST_F(ViewTreeTest, SubControlsAreCountedFromOneInEmbeddingOrder) {
  ControlRef box = pane(rect(0, 0, 100, 100));
  ControlRef a = pushButton("a", rect(0, 0, 10, 10), box);
  ControlRef b = pushButton("b", rect(0, 0, 10, 10), box);
  ControlRef c = pushButton("c", rect(0, 0, 10, 10), box);
  UInt16 n = 0;
  ASSERT_EQ(noErr, CountSubControls(box, &n));
  EXPECT_EQ(3, n);
  // Indexes start at 1, so for three children 1 and 3 are the ends and 0 and 4 are errors. The
  // sibling calls follow the same order and give null past either end.
  ControlRef got = nullptr;
  ASSERT_EQ(noErr, GetIndexedSubControl(box, 1, &got));
  EXPECT_EQ(a, got);
  ASSERT_EQ(noErr, GetIndexedSubControl(box, 3, &got));
  EXPECT_EQ(c, got);
  EXPECT_NE(noErr, GetIndexedSubControl(box, 0, &got));
  EXPECT_NE(noErr, GetIndexedSubControl(box, 4, &got));
  EXPECT_EQ(a, HIViewGetFirstSubview(box));
  EXPECT_EQ(c, HIViewGetLastSubview(box));
  EXPECT_EQ(b, HIViewGetNextView(a));
  EXPECT_EQ(nullptr, HIViewGetNextView(c));
  EXPECT_EQ(b, HIViewGetPreviousView(c));
  EXPECT_EQ(nullptr, HIViewGetPreviousView(a));
  ControlRef parent = nullptr;
  ASSERT_EQ(noErr, GetSuperControl(b, &parent));
  EXPECT_EQ(box, parent);
}

struct EmbedRefusal {
  // Both labels the case and selects the branch in the test body, so the two spellings must match.
  // A text that matches no branch leaves the status at noErr, which fails against the expected
  // error.
  const char* what;
  OSStatus expected;
};

class EmbedRefusalTest : public WindowTest, public ::testing::WithParamInterface<EmbedRefusal> {};

TEST_P(EmbedRefusalTest, ImpossibleEmbeddingsAreRefusedAndChangeNothing) {
  ControlRef outer = pane(rect(0, 0, 100, 100));
  ControlRef inner = pane(rect(10, 10, 50, 50), outer);
  // Created with no features, so it cannot hold other controls.
  ControlRef flat = pane(rect(60, 60, 90, 90), nullptr, 0);
  ControlRef button = pushButton("b");
  ControlRef root = HIViewGetRoot(window);
  std::string what = GetParam().what;
  OSStatus st = noErr;
  ControlRef moved = nullptr;
  // The assignment inside the argument remembers which control was to be moved, for the parent
  // check at the end.
  if (what == "into a pane without embedding") st = EmbedControl(moved = button, flat);
  if (what == "into itself") st = EmbedControl(moved = outer, outer);
  if (what == "into its own descendant") st = EmbedControl(moved = outer, inner);
  if (what == "the root") st = EmbedControl(moved = root, outer);
  if (what == "into a button") st = EmbedControl(moved = inner, button);
  EXPECT_EQ(GetParam().expected, st);
  ControlRef content = nullptr;
  GetRootControl(window, &content);
  // A refused move must leave the control where it was: inner in outer, the root without a parent,
  // and the others in the content view.
  ControlRef parentBefore = moved == inner ? outer : moved == root ? nullptr : content;
  EXPECT_EQ(parentBefore, HIViewGetSuperview(moved));
}

INSTANTIATE_TEST_SUITE_P(Embedding, EmbedRefusalTest,
                         ::testing::Values(EmbedRefusal{"into a pane without embedding", errControlIsNotEmbedder},
                                           EmbedRefusal{"into itself", errCantEmbedIntoSelf},
                                           EmbedRefusal{"into its own descendant", errCantEmbedIntoSelf},
                                           EmbedRefusal{"the root", errCantEmbedRoot},
                                           EmbedRefusal{"into a button", errControlIsNotEmbedder}));

TEST_F(ViewTreeTest, LookupsByIDSearchTheWholeWindowInTreeOrder) {
  ControlRef box = pane(rect(0, 0, 100, 100));
  ControlRef deep = pushButton("deep", rect(0, 0, 10, 10), box);
  ControlRef later = pushButton("later");
  // Two controls share this ID on purpose. The search enters box, which was added first, and finds
  // the button inside it before it gets to the later sibling.
  ControlID id{'VPDE', 7};
  SetControlID(deep, &id);
  SetControlID(later, &id);
  ControlRef found = nullptr;
  ASSERT_EQ(noErr, GetControlByID(window, &id, &found));
  EXPECT_EQ(deep, found);
  ControlID back{};
  ASSERT_EQ(noErr, GetControlID(later, &back));
  EXPECT_EQ('VPDE', static_cast<int>(back.signature));
  EXPECT_EQ(7, back.id);
  ControlID missing{'VPDE', 8};
  EXPECT_EQ(errUnknownControl, GetControlByID(window, &missing, &found));
  // A failed lookup also clears the result, which still held the control found before.
  EXPECT_EQ(nullptr, found);
  // A search from a subtree stays in it.
  EXPECT_EQ(errUnknownControl, HIViewFindByID(later, ControlID{'VPDE', 99}, &found));
}

// ---- Geometry -----------------------------------------------------------

class GeometryTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The box starts at top 50, left 60 and the child at top 70, left 80, so the child sits 20
    // right of and 20 below the box's corner and measures 100 by 20. The numbers in the tests
    // below follow from this.
    box = pane(rect(50, 60, 250, 360));
    child = pushButton("c", rect(70, 80, 90, 180), box);
  }
  static Rect bounds(ControlRef c) {
    Rect r;
    GetControlBounds(c, &r);
    return r;
  }
  // Compares the edges one by one so that a failure names the edge that is off.
  static void expectRect(const Rect& r, SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(bottom, r.bottom);
    EXPECT_EQ(right, r.right);
  }
  ControlRef box = nullptr;
  ControlRef child = nullptr;
};

TEST_F(GeometryTest, BoundsAreWindowRelativeAndFramesSuperviewRelative) {
  expectRect(bounds(child), 70, 80, 90, 180);
  HIRect frame;
  ASSERT_EQ(noErr, HIViewGetFrame(child, &frame));
  // The frame's origin is 80 - 60 = 20 and 70 - 50 = 20 from the box. The view's own bounds keep
  // the size but start at 0, 0.
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(20, 20, 100, 20), frame));
  HIRect own;
  ASSERT_EQ(noErr, HIViewGetBounds(child, &own));
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(0, 0, 100, 20), own));
}

TEST_F(GeometryTest, MovingAContainerMovesWhatIsInsideIt) {
  // Takes x before y: the left edge goes from 60 to 65 and the top from 50 to 40. The child's
  // frame is untouched, so its window position shifts by the same amounts.
  ASSERT_EQ(noErr, HIViewMoveBy(box, 5, -10));
  expectRect(bounds(box), 40, 65, 240, 365);
  expectRect(bounds(child), 60, 85, 80, 185);
  MoveControl(box, 0, 0);
  expectRect(bounds(child), 20, 20, 40, 120);
  // Placed relative to the box, which now sits at 0, 0, so x 1 and y 2 turn into left 1 and top 2
  // in the window.
  ASSERT_EQ(noErr, HIViewPlaceInSuperviewAt(child, 1, 2));
  expectRect(bounds(child), 2, 1, 22, 101);
}

TEST_F(GeometryTest, SettingBoundsAndSizesWorksInWindowCoordinates) {
  Rect r = rect(100, 100, 130, 160);
  SetControlBounds(child, &r);
  expectRect(bounds(child), 100, 100, 130, 160);
  HIRect frame;
  HIViewGetFrame(child, &frame);
  // The window position 100, 100 less the box's left 60 and top 50 gives the frame origin 40, 50.
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(40, 50, 60, 30), frame));
  // Width comes before height: right becomes 100 + 10 and bottom 100 + 5, with the top left corner
  // fixed.
  SizeControl(child, 10, 5);
  expectRect(bounds(child), 100, 100, 105, 110);
  // Frames keep fractions, which the integer bounds cannot express, so the value is read back as a
  // frame.
  HIRect f = CGRectMake(0.5, 0.5, 10, 10);
  ASSERT_EQ(noErr, HIViewSetFrame(child, &f));
  HIViewGetFrame(child, &frame);
  EXPECT_DOUBLE_EQ(0.5, frame.origin.x);
  // A coordinate that is not a number is refused before it can get into the layout.
  HIRect bad = CGRectMake(NAN, 0, 1, 1);
  EXPECT_EQ(paramErr, HIViewSetFrame(child, &bad));
}

TEST_F(GeometryTest, ConversionsGoThroughTheCommonAncestors) {
  // The child's origin is 20, 20 in the box, so the point 1, 2 becomes 21, 22.
  HIPoint p = CGPointMake(1, 2);
  ASSERT_EQ(noErr, HIViewConvertPoint(&p, child, box));
  EXPECT_DOUBLE_EQ(21, p.x);
  EXPECT_DOUBLE_EQ(22, p.y);
  // The root is the window's structure: the content sits below the
  // document window's 22-pixel title bar.
  p = CGPointMake(0, 0);
  ASSERT_EQ(noErr, HIViewConvertPoint(&p, child, nullptr));
  EXPECT_DOUBLE_EQ(80, p.x);
  EXPECT_DOUBLE_EQ(70 + 22, p.y);
  // The reverse of the conversion above: 80, 92 in the root is the child's own origin. Null stands
  // for the root on either side of the call.
  HIRect r = CGRectMake(80, 92, 5, 5);
  ASSERT_EQ(noErr, HIViewConvertRect(&r, nullptr, child));
  EXPECT_TRUE(CGRectEqualToRect(CGRectMake(0, 0, 5, 5), r));

  WindowRef other = nullptr;
  Rect ob = rect(0, 0, 100, 100);
  ASSERT_EQ(noErr, CreateNewWindow(kPlainWindowClass, 0, &ob, &other));
  // Views in different windows share no ancestor, so there is no path to convert along.
  EXPECT_EQ(paramErr, HIViewConvertPoint(&p, child, HIViewGetRoot(other)));
  DisposeWindow(other);
}

// ---- Moving between windows ---------------------------------------------

TEST_F(GeometryTest, EmbeddingInAnotherPaneKeepsTheWindowRelativeBounds) {
  // This pane lies far from the child. The child stays at the same place in the window, so its
  // frame has to change to suit the new superview.
  ControlRef other = pane(rect(300, 10, 380, 200));
  ASSERT_EQ(noErr, EmbedControl(child, other));
  expectRect(bounds(child), 70, 80, 90, 180);
  EXPECT_EQ(other, HIViewGetSuperview(child));
}

TEST_F(GeometryTest, AViewMovedToAnotherWindowTakesItsSubviewsAndWindowRelativeBounds) {
  WindowRef target = nullptr;
  Rect tb = rect(200, 200, 700, 900);
  ASSERT_EQ(noErr, CreateNewWindow(kMovableModalWindowClass, 0, &tb, &target));
  ControlRef host = nullptr;
  Rect hb = rect(40, 40, 400, 600);
  ASSERT_EQ(noErr, CreateUserPaneControl(target, &hb, kControlSupportsEmbedding, &host));
  ControlID id{'VPDE', 42};
  // The ID serves to show that lookups follow the move: the new window finds the child and the old
  // one no longer does.
  SetControlID(child, &id);

  // As a panel does with a row designed in a nib window: place the row at
  // the host's top left, then embed it.
  MoveControl(box, 40, 40);
  ASSERT_EQ(noErr, EmbedControl(box, host));
  EXPECT_EQ(target, GetControlOwner(box));
  EXPECT_EQ(target, GetControlOwner(child));
  // The box keeps its 200 by 300 size at 40, 40, and the child is still 20 in and 20 down from it,
  // at 60, 60.
  expectRect(bounds(box), 40, 40, 240, 340);
  expectRect(bounds(child), 60, 60, 80, 160);
  ControlRef found = nullptr;
  EXPECT_EQ(noErr, GetControlByID(target, &id, &found));
  EXPECT_EQ(child, found);
  EXPECT_EQ(errUnknownControl, GetControlByID(window, &id, &found));
  DisposeWindow(target);
  // The moved views now belong to the target, so they go away with it and not with the window they
  // were created in.
  EXPECT_FALSE(IsValidControlHandle(child));
}

TEST_F(GeometryTest, InACompositingWindowAnEmbeddedViewKeepsItsFrame) {
  WindowRef target = nullptr;
  Rect tb = rect(0, 0, 500, 500);
  // The compositing attribute changes what embedding preserves: the frame stays and the window
  // position gives way. The child's frame origin 20, 20 inside a host at 100, 100 puts it at 120,
  // 120.
  ASSERT_EQ(noErr, CreateNewWindow(kPlainWindowClass, kWindowCompositingAttribute, &tb, &target));
  ControlRef host = nullptr;
  Rect hb = rect(100, 100, 400, 400);
  ASSERT_EQ(noErr, CreateUserPaneControl(target, &hb, kControlSupportsEmbedding, &host));
  HIRect before;
  HIViewGetFrame(child, &before);
  ASSERT_EQ(noErr, HIViewAddSubview(host, child));
  HIRect after;
  HIViewGetFrame(child, &after);
  EXPECT_TRUE(CGRectEqualToRect(before, after));
  expectRect(bounds(child), 120, 120, 140, 220);
  DisposeWindow(target);
}

TEST_F(ViewTreeTest, LeavingAWindowTakesTheFocusAndTheDefaultButtonAlong) {
  ControlRef box = pane(rect(0, 0, 200, 200));
  ControlRef field = editField();
  // The field and the button both sit inside the box, so moving the box alone must release both of
  // the window's references to them.
  EmbedControl(field, box);
  ControlRef button = pushButton("OK", rect(100, 10, 120, 90), box);
  ASSERT_EQ(noErr, SetKeyboardFocus(window, field, kControlFocusNextPart));
  ASSERT_EQ(noErr, SetWindowDefaultButton(window, button));
  WindowRef other = nullptr;
  Rect ob = rect(0, 0, 300, 300);
  ASSERT_EQ(noErr, CreateNewWindow(kPlainWindowClass, 0, &ob, &other));
  ControlRef content = nullptr;
  GetRootControl(other, &content);
  ASSERT_EQ(noErr, EmbedControl(box, content));
  // Start as the old controls, so a null afterwards shows that the calls really reported nothing.
  ControlRef focus = field, def = button;
  GetKeyboardFocus(window, &focus);
  GetWindowDefaultButton(window, &def);
  EXPECT_EQ(nullptr, focus);
  EXPECT_EQ(nullptr, def);
  DisposeWindow(other);
}

// ---- State --------------------------------------------------------------

struct NestedState {
  bool outer;
  bool inner;
  bool expected;
};

class NestedStateTest : public WindowTest, public ::testing::WithParamInterface<NestedState> {};

TEST_P(NestedStateTest, AViewIsVisibleEnabledAndActiveOnlyWhenAllItsAncestorsAre) {
  const NestedState& s = GetParam();
  ControlRef outer = pane(rect(0, 0, 100, 100));
  ControlRef inner = pushButton("b", rect(10, 10, 30, 60), outer);
  SetControlVisibility(outer, s.outer, false);
  SetControlVisibility(inner, s.inner, false);
  EXPECT_EQ(s.expected, IsControlVisible(inner) != 0);
  EXPECT_EQ(s.expected, HIViewIsVisible(inner) != 0);
  // The latent value is the view's own setting regardless of its container, so it follows inner
  // even when outer is off.
  EXPECT_EQ(s.inner, HIViewIsLatentlyVisible(inner) != 0);

  s.outer ? EnableControl(outer) : DisableControl(outer);
  s.inner ? EnableControl(inner) : DisableControl(inner);
  Boolean latent = false;
  EXPECT_EQ(s.expected, IsControlEnabled(inner) != 0);
  EXPECT_EQ(s.expected, HIViewIsEnabled(inner, &latent) != 0);
  // As with visibility, the call returns the effective state and reports the view's own setting
  // through the second argument.
  EXPECT_EQ(s.inner, latent != 0);

  s.outer ? ActivateControl(outer) : DeactivateControl(outer);
  s.inner ? ActivateControl(inner) : DeactivateControl(inner);
  EXPECT_EQ(s.expected, IsControlActive(inner) != 0);
}

// All four combinations; only the one with both set may give true.
INSTANTIATE_TEST_SUITE_P(States, NestedStateTest,
                         ::testing::Values(NestedState{true, true, true}, NestedState{false, true, false},
                                           NestedState{true, false, false}, NestedState{false, false, false}));

TEST_F(ViewTreeTest, HiddenAndDisabledControlsCannotBeClicked) {
  ControlRef box = pane(rect(0, 0, 100, 100));
  ControlRef button = pushButton("b", rect(10, 10, 30, 60), box);
  // Hiding the container alone is enough to make the button refuse the click.
  HideControl(box);
  EXPECT_EQ(errControlHiddenOrDisabled, HIViewSimulateClick(button, 0, 0, nullptr));
  ShowControl(box);
  DisableControl(button);
  EXPECT_EQ(errControlHiddenOrDisabled, HIViewSimulateClick(button, 0, 0, nullptr));
  EnableControl(button);
  // The same call succeeds once both are restored, so the refusals above came from the state and
  // not from the way the click was made.
  EXPECT_EQ(noErr, HIViewSimulateClick(button, 0, 0, nullptr));
}

TEST_F(ViewTreeTest, DrawingRequestsAreRecorded) {
  ControlRef button = pushButton("b");
  auto* view = ui::asView(button);
  // The counter is read first because creating the button may already have asked for drawing.
  unsigned before = view->drawRequests;
  HIViewRender(button);
  EXPECT_FALSE(HIViewGetNeedsDisplay(button));
  HIViewSetNeedsDisplay(button, true);
  EXPECT_TRUE(HIViewGetNeedsDisplay(button));
  Draw1Control(button);
  EXPECT_FALSE(HIViewGetNeedsDisplay(button));
  // Rendering, marking and Draw1Control together add two requests, and the mark is gone after each
  // of the two drawing calls.
  EXPECT_EQ(before + 2, view->drawRequests);
  // The last argument decides whether the change draws: hiding without it adds nothing, while
  // showing with it adds the third request.
  SetControlVisibility(button, false, false);
  EXPECT_EQ(before + 2, view->drawRequests);
  SetControlVisibility(button, true, true);
  EXPECT_EQ(before + 3, view->drawRequests);
}

// ---- Disposal -----------------------------------------------------------

struct DisposeLog {
  // The references are kept only to be compared. By the time the test reads them the controls are
  // gone, so they must not be used to reach one.
  std::vector<ControlRef> order;
  static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
    ControlRef c = nullptr;
    GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c);
    static_cast<DisposeLog*>(ud)->order.push_back(c);
    // Lets the disposal go on to other handlers; the log must not take over the event.
    return eventNotHandledErr;
  }
};

TEST_F(ViewTreeTest, DisposingAControlDisposesWhatIsInsideItInnermostFirst) {
  ControlRef box = pane(rect(0, 0, 100, 100));
  ControlRef inner = pane(rect(0, 0, 50, 50), box);
  ControlRef button = pushButton("b", rect(0, 0, 10, 10), inner);
  DisposeLog log;
  EventTypeSpec s = spec(kEventClassControl, kEventControlDispose);
  for (ControlRef c : {box, inner, button})
    ASSERT_EQ(noErr, InstallControlEventHandler(c, DisposeLog::handle, 1, &s, &log, nullptr));
  // Only the outermost control is disposed by the test. The button, two levels down, has to report
  // first and the box last.
  DisposeControl(box);
  EXPECT_EQ((std::vector<ControlRef>{button, inner, box}), log.order);
  for (ControlRef c : {box, inner, button}) EXPECT_FALSE(IsValidControlHandle(c));
  // Stale references are refused.
  Rect r = rect(1, 2, 3, 4);
  // Even for a stale reference the call returns the caller's own rectangle pointer, so code that
  // uses the result directly does not get null.
  EXPECT_EQ(&r, GetControlBounds(button, &r));
  EXPECT_EQ(controlHandleInvalidErr, SetControlCommandID(button, 1));
  EXPECT_EQ(nullptr, GetControlOwner(button));
  // Disposing a control that is already gone must simply return.
  DisposeControl(button);
}

TEST_F(ViewTreeTest, DisposingTheWindowDisposesEveryControl) {
  ControlRef box = pane(rect(0, 0, 100, 100));
  ControlRef button = pushButton("b", rect(0, 0, 10, 10), box);
  DisposeLog log;
  EventTypeSpec s = spec(kEventClassControl, kEventControlDispose);
  InstallControlEventHandler(button, DisposeLog::handle, 1, &s, &log, nullptr);
  InstallControlEventHandler(box, DisposeLog::handle, 1, &s, &log, nullptr);
  // The test disposes the fixture's own window, and the controls inside it follow in the same
  // order as when a container is disposed.
  DisposeWindow(window);
  EXPECT_EQ((std::vector<ControlRef>{button, box}), log.order);
  EXPECT_FALSE(IsValidWindowPtr(window));
  EXPECT_FALSE(IsValidControlHandle(button));
}

// A view can exist without a window. Adding it to a pane gives it the pane's window as owner, and
// removing it takes the owner away without disposing the view.
TEST_F(ViewTreeTest, WindowlessViewsLiveUntilAddedOrDisposed) {
  HIViewRef image = nullptr;
  ASSERT_EQ(noErr, HIImageViewCreate(nullptr, &image));
  EXPECT_EQ(nullptr, GetControlOwner(image));
  ControlKind kind{};
  GetControlKind(image, &kind);
  EXPECT_EQ(static_cast<OSType>(kControlKindHIImageView), kind.kind);
  ControlRef box = pane(rect(10, 10, 100, 100));
  ASSERT_EQ(noErr, HIViewAddSubview(box, image));
  EXPECT_EQ(window, GetControlOwner(image));
  ASSERT_EQ(noErr, HIViewRemoveFromSuperview(image));
  EXPECT_TRUE(IsValidControlHandle(image));
  EXPECT_EQ(nullptr, GetControlOwner(image));
  // After its removal the view is in no window whose disposal would take it along, so it has to be
  // disposed by itself.
  DisposeControl(image);
  EXPECT_FALSE(IsValidControlHandle(image));
}

}  // namespace
