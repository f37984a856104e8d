// Windows: creation, titles, both bounds regions, bounds-changed events,
// order, visibility and activation, properties, default and cancel
// buttons, ports and positioning.
#include "UiTestSupport.h"

using namespace uitest;

namespace {

// Exercises the window calls of the platform layer, from creation to modality, by making real
// windows and reading their state back. The fixture's make() creates a window, checks the result
// and records it in the shared list, from which teardown disposes whatever is still valid.
// bounds() reads one region of a window, and the frame tests run the same body over a table of
// window classes. Out-parameters often start with a wrong value, so that a passing check shows the
// call really wrote them.
class WindowsTest : public ::testing::Test {
 protected:
  // A test may dispose a window itself, as the port test does, so each entry is checked for
  // validity first and a window is not disposed twice.
  void TearDown() override {
    for (WindowRef w : made)
      if (IsValidWindowPtr(w)) DisposeWindow(w);
  }
  // The rectangle is in top, left, bottom, right order, so the default content is 200 high and 300
  // wide. The attributes are 0; a test that needs some calls CreateNewWindow itself and adds the
  // window to made.
  WindowRef make(WindowClass cls = kDocumentWindowClass, Rect r = rect(100, 100, 300, 400)) {
    WindowRef w = nullptr;
    // A fatal assertion needs a function returning void, so a failure here is recorded and the
    // test runs on with a null window.
    EXPECT_EQ(noErr, CreateNewWindow(cls, 0, &r, &w));
    made.push_back(w);
    return w;
  }
  static Rect bounds(WindowRef w, WindowRegionCode code) {
    Rect r{};
    EXPECT_EQ(noErr, GetWindowBounds(w, code, &r));
    return r;
  }
  std::vector<WindowRef> made;
};

TEST_F(WindowsTest, CreationChecksItsArguments) {
  // The non-null start value shows that a refused creation clears the caller's pointer instead of
  // leaving it untouched.
  WindowRef w = reinterpret_cast<WindowRef>(1);
  Rect r = rect(0, 0, 10, 10);
  EXPECT_EQ(errUnrecognizedWindowClass, CreateNewWindow(7, 0, &r, &w));
  EXPECT_EQ(nullptr, w);
  // Top and left are 10 while bottom and right are 0, so height and width are both negative.
  Rect inverted = rect(10, 10, 0, 0);
  EXPECT_EQ(paramErr, CreateNewWindow(kDocumentWindowClass, 0, &inverted, &w));
  EXPECT_EQ(paramErr, CreateNewWindow(kDocumentWindowClass, 0, nullptr, &w));
  WindowRef ok = make();
  WindowClass cls = 0;
  ASSERT_EQ(noErr, GetWindowClass(ok, &cls));
  EXPECT_EQ(static_cast<WindowClass>(kDocumentWindowClass), cls);
  // A new window starts hidden; the activation test below relies on this.
  EXPECT_FALSE(IsWindowVisible(ok));
}

TEST_F(WindowsTest, TitlesAreCopiedBothWays) {
  WindowRef w = make();
  CFStringRef empty = nullptr;
  ASSERT_EQ(noErr, CopyWindowTitleAsCFString(w, &empty));
  EXPECT_EQ("", adoptText(empty));
  // A mutable string is used so that it can be altered after the title is set. Had the window kept
  // a mere reference, the title read back would include the later text.
  CFMutableStringRef title = CFStringCreateMutable(nullptr, 0);
  CFStringAppendCString(title, "Saved Job", kCFStringEncodingUTF8);
  ASSERT_EQ(noErr, SetWindowTitleWithCFString(w, title));
  CFStringAppendCString(title, " (changed later)", kCFStringEncodingUTF8);
  CFRelease(title);
  CFStringRef copy = nullptr;
  ASSERT_EQ(noErr, CopyWindowTitleAsCFString(w, &copy));
  EXPECT_EQ("Saved Job", adoptText(copy));
  EXPECT_EQ(paramErr, SetWindowTitleWithCFString(w, nullptr));
}

struct FrameCase {
  WindowClass cls;
  // Height of the title bar: the distance from the structure's top edge down to the content's, 0
  // for classes without one.
  SInt16 titleBar;
};

class FrameTest : public WindowsTest, public ::testing::WithParamInterface<FrameCase> {};

// Checks the frame in both directions: content given and structure derived, then structure given
// and content derived. For a document window, content top 100 gives structure top 78, and
// structure top 50 gives content top 72. The other edges coincide, so the right edge stays at 460.
TEST_P(FrameTest, TheStructureIsTheContentWithItsTitleBar) {
  WindowRef w = make(GetParam().cls);
  Rect content = bounds(w, kWindowContentRgn);
  Rect structure = bounds(w, kWindowStructureRgn);
  EXPECT_EQ(100, content.top);
  EXPECT_EQ(100 - GetParam().titleBar, structure.top);
  EXPECT_EQ(content.left, structure.left);
  EXPECT_EQ(content.bottom, structure.bottom);
  Rect moved = rect(50, 60, 250, 460);
  ASSERT_EQ(noErr, SetWindowBounds(w, kWindowStructureRgn, &moved));
  content = bounds(w, kWindowContentRgn);
  EXPECT_EQ(50 + GetParam().titleBar, content.top);
  EXPECT_EQ(460, content.right);
  Rect r{};
  // 99 names no region, and the call must say so rather than answer some rectangle.
  EXPECT_EQ(errWindowRegionCodeInvalid, GetWindowBounds(w, 99, &r));
}

INSTANTIATE_TEST_SUITE_P(Classes, FrameTest,
                         ::testing::Values(FrameCase{kDocumentWindowClass, 22}, FrameCase{kMovableModalWindowClass, 22},
                                           FrameCase{kUtilityWindowClass, 16}, FrameCase{kPlainWindowClass, 0},
                                           FrameCase{kModalWindowClass, 0}, FrameCase{kSheetWindowClass, 0}));

// Records each bounds event as one entry in each vector, so the same index in both describes the
// same event. The log is passed as the handler's user data and must outlive the window's use of
// it.
struct BoundsLog {
  std::vector<UInt32> attributes;
  std::vector<Rect> current;
  static OSStatus handle(EventHandlerCallRef, EventRef e, void* ud) {
    auto* log = static_cast<BoundsLog*>(ud);
    UInt32 attrs = 0;
    Rect r{};
    GetEventParameter(e, kEventParamAttributes, typeUInt32, nullptr, sizeof attrs, nullptr, &attrs);
    GetEventParameter(e, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof r, nullptr, &r);
    log->attributes.push_back(attrs);
    log->current.push_back(r);
    // Answering "not handled" lets the event go on to other handlers, so that the log only
    // observes.
    return eventNotHandledErr;
  }
};

// The window starts 200 high and 300 wide at (100, 100). The first call keeps that origin and
// makes it 240 by 340, so only the size changes. The move changes only the origin, and the third
// call brings the origin back. The fourth repeats the same bounds and leaves the count at three.
TEST_F(WindowsTest, BoundsChangesAreAnnouncedWithWhatChanged) {
  WindowRef w = make();
  BoundsLog log;
  EventTypeSpec s = spec(kEventClassWindow, kEventWindowBoundsChanged);
  ASSERT_EQ(noErr, InstallWindowEventHandler(w, BoundsLog::handle, 1, &s, &log, nullptr));
  Rect grown = rect(100, 100, 340, 440);
  SetWindowBounds(w, kWindowContentRgn, &grown);
  MoveWindow(w, 10, 20, false);
  SetWindowBounds(w, kWindowContentRgn, &grown);
  SetWindowBounds(w, kWindowContentRgn, &grown);  // no change, no event
  ASSERT_EQ(3u, log.attributes.size());
  EXPECT_EQ(static_cast<UInt32>(kWindowBoundsChangeSizeChanged), log.attributes[0]);
  EXPECT_EQ(static_cast<UInt32>(kWindowBoundsChangeOriginChanged), log.attributes[1]);
  // MoveWindow takes the horizontal position first, so 10 becomes the left edge and 20 the top.
  EXPECT_EQ(20, log.current[1].top);
  EXPECT_EQ(10, log.current[1].left);
  // Masked with the origin bit, so this check accepts other bits beside it, unlike the two exact
  // comparisons above.
  EXPECT_EQ(static_cast<UInt32>(kWindowBoundsChangeOriginChanged), log.attributes[2] & kWindowBoundsChangeOriginChanged);
  // The content view follows the content.
  HIRect frame;
  HIViewGetFrame(HIViewGetRoot(w), &frame);
  EXPECT_DOUBLE_EQ(340, frame.size.width);
  // The root view is as high as the structure: 240 of content plus the 22 of a document window's
  // title bar.
  EXPECT_DOUBLE_EQ(240 + 22, frame.size.height);
}

// Follows two windows through showing, hiding and selecting. Activation goes to the frontmost
// visible window, while the order of the windows also counts hidden ones, which is why the two can
// differ.
TEST_F(WindowsTest, ShowingTheFrontWindowActivatesItAndHidingPassesActivationOn) {
  WindowRef back = make();
  WindowRef front = make();
  EXPECT_EQ(nullptr, FrontWindow());
  ShowWindow(back);
  EXPECT_EQ(back, FrontWindow());
  EXPECT_TRUE(IsWindowActive(back));
  ShowWindow(front);
  EXPECT_EQ(front, FrontWindow());
  EXPECT_TRUE(IsWindowActive(front));
  EXPECT_FALSE(IsWindowActive(back));
  HideWindow(front);
  EXPECT_TRUE(IsWindowActive(back));
  EXPECT_EQ(back, FrontWindow());
  SelectWindow(front);  // to the front, but hidden windows stay inactive
  // The last argument asks for visible windows only. With false the hidden window is found at the
  // front; with true the search passes over it to the visible one.
  EXPECT_EQ(front, GetFrontWindowOfClass(kDocumentWindowClass, false));
  EXPECT_EQ(back, GetFrontWindowOfClass(kDocumentWindowClass, true));
  EXPECT_TRUE(IsWindowActive(back));
  ShowWindow(front);
  EXPECT_TRUE(IsWindowActive(front));
  EXPECT_EQ(nullptr, GetFrontWindowOfClass(kUtilityWindowClass, false));
  // Deactivating does not change the order: the window is still first in the list of live windows
  // below.
  ActivateWindow(front, false);
  EXPECT_FALSE(IsWindowActive(front));
  std::vector<WindowRef> live = ui::automation::liveWindows();
  EXPECT_EQ(front, live.front());
}

TEST_F(WindowsTest, PropertiesAndTheReferenceConstantAreKept) {
  WindowRef w = make();
  SetWRefCon(w, -1);
  EXPECT_EQ(-1, GetWRefCon(w));
  void* context = &made;
  // The property holds the bytes of the pointer variable, not what it points to, so the value is
  // passed by the variable's address and its size is that of a pointer.
  ASSERT_EQ(noErr, SetWindowProperty(w, 'VPDE', 'ctxt', sizeof context, &context));
  void* back = nullptr;
  ByteCount size = 0;
  ASSERT_EQ(noErr, GetWindowProperty(w, 'VPDE', 'ctxt', sizeof back, &size, &back));
  EXPECT_EQ(context, back);
  ASSERT_EQ(noErr, GetWindowPropertySize(w, 'VPDE', 'ctxt', &size));
  EXPECT_EQ(sizeof back, size);
  ASSERT_EQ(noErr, RemoveWindowProperty(w, 'VPDE', 'ctxt'));
  EXPECT_EQ(errWindowPropertyNotFound, GetWindowProperty(w, 'VPDE', 'ctxt', sizeof back, &size, &back));
  EXPECT_EQ(errInvalidWindowProperty, SetWindowProperty(w, 0, 'ctxt', sizeof context, &context));
}

TEST_F(WindowsTest, DefaultAndCancelButtonsAreMarkedAndForgottenWithTheirControl) {
  WindowRef w = make();
  ControlRef ok = nullptr, other = nullptr;
  Rect r = rect(0, 0, 20, 80);
  CreatePushButtonControl(w, &r, Str("OK"), &ok);
  CreatePushButtonControl(w, &r, Str("Other"), &other);
  ASSERT_EQ(noErr, SetWindowDefaultButton(w, ok));
  // A window has one default button, so marking the second must also unmark the first.
  ASSERT_EQ(noErr, SetWindowDefaultButton(w, other));
  // Starts as true, so the first check fails if the call writes nothing.
  Boolean flag = true;
  GetControlData(ok, 0, kControlPushButtonDefaultTag, sizeof flag, &flag, nullptr);
  EXPECT_FALSE(flag);
  GetControlData(other, 0, kControlPushButtonDefaultTag, sizeof flag, &flag, nullptr);
  EXPECT_TRUE(flag);
  ASSERT_EQ(noErr, SetWindowCancelButton(w, ok));
  // The disposed control was the cancel button; the window must drop it rather than hand out a
  // stale reference. The old reference is also refused as a new default button below.
  DisposeControl(ok);
  ControlRef cancel = reinterpret_cast<ControlRef>(1);
  ASSERT_EQ(noErr, GetWindowCancelButton(w, &cancel));
  EXPECT_EQ(nullptr, cancel);
  EXPECT_EQ(controlHandleInvalidErr, SetWindowDefaultButton(w, ok));
}

TEST_F(WindowsTest, EachWindowHasItsOwnPort) {
  WindowRef a = make(), b = make();
  CGrafPtr pa = GetWindowPort(a);
  ASSERT_NE(nullptr, pa);
  EXPECT_NE(pa, GetWindowPort(b));
  EXPECT_EQ(pa, GetWindowPort(a));
  EXPECT_EQ(a, GetWindowFromPort(pa));
  // The pointer is kept only to ask about a window that is gone; teardown finds it invalid and
  // skips it.
  DisposeWindow(a);
  EXPECT_EQ(nullptr, GetWindowPort(a));
}

// Centring goes by the structure, title bar included, so midpoints of structure regions are
// compared. The parent's structure runs from 78 to 600, midpoint 339; a child 222 high, 200 of
// content plus 22 of title bar, therefore lies from 228 to 450.
TEST_F(WindowsTest, RepositioningCentresOnTheScreenOrTheParent) {
  Rect screen{};
  ASSERT_EQ(noErr, GetAvailableWindowPositioningBounds(nullptr, &screen));
  WindowRef w = make(kMovableModalWindowClass, rect(0, 0, 200, 300));
  ASSERT_EQ(noErr, RepositionWindow(w, nullptr, kWindowCenterOnMainScreen));
  Rect s = bounds(w, kWindowStructureRgn);
  EXPECT_EQ((screen.left + screen.right) / 2, (s.left + s.right) / 2);
  EXPECT_EQ((screen.top + screen.bottom) / 2, (s.top + s.bottom) / 2);
  WindowRef parent = make(kDocumentWindowClass, rect(100, 100, 600, 800));
  ASSERT_EQ(noErr, RepositionWindow(w, parent, kWindowCenterOnParentWindow));
  Rect p = bounds(parent, kWindowStructureRgn);
  s = bounds(w, kWindowStructureRgn);
  EXPECT_EQ((p.left + p.right) / 2, (s.left + s.right) / 2);
  EXPECT_EQ((p.top + p.bottom) / 2, (s.top + s.bottom) / 2);
  // Centring on a parent needs one, so a null parent is an error and not a fallback to the screen.
  EXPECT_EQ(errInvalidWindowRef, RepositionWindow(w, nullptr, kWindowCenterOnParentWindow));
}

TEST_F(WindowsTest, TheNibNameIsTheWindowsName) {
  WindowRef w = make();
  EXPECT_EQ(nullptr, ui::automation::copyWindowName(w));
  ui::automation::setWindowNibName(w, Str("PadPrint"));
  EXPECT_EQ("PadPrint", adoptText(ui::automation::copyWindowName(w)));
}

}  // namespace

namespace {

TEST_F(WindowsTest, ModalityIsWhatWasSetAndAttributesTestByBitNumber) {
  WindowRef a = make(), b = make();
  // Both out-parameters start with values that would be wrong answers, so the defaults read back
  // must have been written by the call.
  WindowModality kind = 99;
  WindowRef unavailable = a;
  ASSERT_EQ(noErr, GetWindowModality(a, &kind, &unavailable));
  EXPECT_EQ(kWindowModalityNone, kind);
  EXPECT_EQ(nullptr, unavailable);
  ASSERT_EQ(noErr, SetWindowModality(a, kWindowModalityWindowModal, b));
  ASSERT_EQ(noErr, GetWindowModality(a, &kind, &unavailable));
  EXPECT_EQ(kWindowModalityWindowModal, kind);
  EXPECT_EQ(b, unavailable);
  // In app-modal state, a window set to no modality answers none.
  ASSERT_EQ(noErr, BeginAppModalStateForWindow(a));
  ASSERT_EQ(noErr, SetWindowModality(a, kWindowModalityNone, nullptr));
  ASSERT_EQ(noErr, GetWindowModality(a, &kind, &unavailable));
  EXPECT_EQ(kWindowModalityNone, kind);
  EXPECT_EQ(nullptr, unavailable);
  EXPECT_EQ(noErr, EndAppModalStateForWindow(a));
  EXPECT_EQ(paramErr, SetWindowModality(a, 4, nullptr));
  // Window modality needs a window to block, and it must be another one: null and the window
  // itself are both refused.
  EXPECT_EQ(paramErr, SetWindowModality(a, kWindowModalityWindowModal, nullptr));
  EXPECT_EQ(paramErr, SetWindowModality(a, kWindowModalityWindowModal, a));
  EXPECT_EQ(errInvalidWindowRef, SetWindowModality(nullptr, kWindowModalityNone, nullptr));

  WindowRef composited = nullptr;
  Rect r = rect(0, 0, 50, 50);
  ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute | kWindowCloseBoxAttribute, &r,
                                   &composited));
  made.push_back(composited);
  EXPECT_TRUE(HIWindowTestAttribute(composited, kHIWindowBitCompositing));
  EXPECT_TRUE(HIWindowTestAttribute(composited, kHIWindowBitCloseBox));
  EXPECT_FALSE(HIWindowTestAttribute(composited, kHIWindowBitResizable));
  EXPECT_FALSE(HIWindowTestAttribute(a, kHIWindowBitCompositing));
  // Bits are numbered from 1, so bit n stands for the mask 1 << (n - 1). Numbers 0 and 33 lie
  // outside a 32-bit attribute word and answer false.
  EXPECT_FALSE(HIWindowTestAttribute(composited, 0));
  EXPECT_FALSE(HIWindowTestAttribute(composited, 33));
  EXPECT_FALSE(HIWindowTestAttribute(nullptr, kHIWindowBitCompositing));
  EXPECT_EQ(noErr, HIWindowFlush(composited));
  EXPECT_EQ(errInvalidWindowRef, HIWindowFlush(nullptr));
}

}  // namespace
