// Views drawn onto their window's port: the draw event and its handler
// chain, the flipped context a handler gets, the order of parents and
// subviews, each kind's look where its bounds say, and the picture of a
// whole window written as PNG.
#include <algorithm>
#include <map>

#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/robot.h"
#include "platform/ui.h"
#include "platform/ui/HIFramework.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewDrawing.h"
#include "platform/ui/WindowImpl.h"

namespace {

using namespace gtest_graphics;

// The grid of the snapshot test needs this room: three columns of 138 pixels end at 412 and are
// probed up to 416, and nine rows of 44 pixels are probed down to 398. Both are short because they
// go into Rect fields.
constexpr short kWinW = 420, kWinH = 400;

// The plain average of red, green and blue, cut to a whole number, with alpha ignored: 0 for
// black, 255 for white, 85 for pure blue. The thresholds in the tests below are on this scale, so
// a change of weighting would shift all of them.
int lum(uint32_t argb) { return (int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF)) / 3; }
// An exact comparison of all 32 bits, so even the faintest antialiased pixel counts as ink.
bool isWhite(uint32_t argb) { return argb == kWhite; }

// The smallest rectangle holding every pixel that is not white in r, or an
// empty one.
struct Box {
  // right and bottom are exclusive, as in a Rect, so the two can be compared edge by edge. A
  // single pixel at (30, 20) gives 30, 20, 31, 21.
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// A window with a kWinW x kWinH content and helpers to look at its pixels.
class DrawTest : public TempDirTest {
 protected:
  // The assertions here are fatal, and googletest then skips the test's body, so the tests can use
  // window_ and port_ unchecked. Rect's fields run top, left, bottom, right, which is why the
  // height comes before the width.
  void SetUp() override {
    TempDirTest::SetUp();
    Rect bounds{60, 60, short(60 + kWinH), short(60 + kWinW)};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window_), noErr);
    port_ = ui::portForWindow(window_);
    ASSERT_NE(port_, nullptr);
  }
  // The window goes first and the base fixture's own cleanup last, the reverse of SetUp.
  void TearDown() override {
    DisposeWindow(window_);
    TempDirTest::TearDown();
  }

  // Takes h before v and the port's own coordinates, where (0, 0) is the top left of the window's
  // content. Rect initialisers have the order the other way round: Rect{20, 30, ...} starts at
  // px(30, 20).
  uint32_t px(int h, int v) { return graphics::portPixel(port_, h, v); }

  Box ink(const Rect& r) {
    // The box starts inside out, with left at r's right edge and right at r's left edge, so the
    // first ink pixel sets all four sides through min and max. Without ink it stays so: for
    // Rect{20, 30, 40, 130} it is left 130, right 30, which empty() reports as empty.
    Box b{r.right, r.bottom, r.left, r.top};
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h)
        if (!isWhite(px(h, v))) {
          b.left = std::min(b.left, h);
          b.top = std::min(b.top, v);
          b.right = std::max(b.right, h + 1);
          b.bottom = std::max(b.bottom, v + 1);
        }
    return b;
  }
  // An empty or all-white rectangle answers 255. A lower bound on the result therefore also passes
  // when nothing was drawn, while an upper bound proves that something was.
  int darkest(const Rect& r) {
    int d = 255;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) d = std::min(d, lum(px(h, v)));
    return d;
  }
  // White adds nothing and black adds 255, so the sum grows with both the number of marked pixels
  // and their darkness. Two areas can be compared by it only when they are the same size, or when
  // the rest of the larger one is white.
  long inkSum(const Rect& r) {
    long sum = 0;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) sum += 255 - lum(px(h, v));
    return sum;
  }

  WindowRef window_ = nullptr;
  CGrafPtr port_ = nullptr;
};

// ---- The draw event ----------------------------------------------------------

// A draw handler that notes its name, runs an optional drawing and answers
// its result.
struct Tracer {
  // The log is shared by the tracers of a test and belongs to the test. The order of its entries
  // is the order in which the handlers ran.
  std::vector<std::string>* log;
  std::string name;
  // eventNotHandledErr passes the event on to the next handler and at last to the standard look;
  // noErr ends the chain here.
  OSStatus result = eventNotHandledErr;
  std::function<void(EventRef)> draw;

  // The name is logged before the drawing runs, so a draw that asks for another draw from inside
  // would show up as a second entry.
  static OSStatus handle(EventHandlerCallRef, EventRef event, void* data) {
    auto* t = static_cast<Tracer*>(data);
    t->log->push_back(t->name);
    if (t->draw) t->draw(event);
    return t->result;
  }
  // The tracer's own address is registered as the handler's data. It must therefore stay where it
  // is, neither moved nor destroyed, for as long as the control may be drawn.
  void install(ControlRef control) {
    static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
    ASSERT_EQ(InstallControlEventHandler(control, NewEventHandlerUPP(&Tracer::handle), 1, kDraw, this, nullptr), noErr);
  }
};

// The result stays null when the event delivers no context, which callers have to check before
// drawing.
CGContextRef contextOf(EventRef event) {
  CGContextRef c = nullptr;
  GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof c, nullptr, &c);
  return c;
}

TEST_F(DrawTest, HandlersRunNewestFirstAndOnlyAnUnhandledDrawGetsTheKindsLook) {
  ControlRef button = nullptr;
  // Top 20, left 30, bottom 40, right 130, so the button's first pixel is (30, 20) and its last is
  // (129, 39). Those are the two corners probed after the first draw.
  Rect r{20, 30, 40, 130};
  ASSERT_EQ(CreatePushButtonControl(window_, &r, CFSTR("OK"), &button), noErr);
  std::vector<std::string> log;
  Tracer older{&log, "older", eventNotHandledErr, {}}, newer{&log, "newer", eventNotHandledErr, {}};
  older.install(button);
  newer.install(button);

  Draw1Control(button);
  EXPECT_EQ(log, (std::vector<std::string>{"newer", "older"}));
  // Both passed the event on: the button's frame is at its bounds.
  EXPECT_LT(lum(px(30, 20)), 160);
  EXPECT_LT(lum(px(129, 39)), 160);

  // A handler that draws stops the standard look; the older one is not asked.
  log.clear();
  // This tracer has no drawing of its own, so claiming the event leaves the button blank. The
  // empty ink afterwards also shows that each draw erases first: the frame from the draw before
  // was still on the port.
  newer.result = noErr;
  Draw1Control(button);
  EXPECT_EQ(log, (std::vector<std::string>{"newer"}));
  EXPECT_TRUE(ink(r).empty());
}

TEST_F(DrawTest, HandlerContextIsFlippedToTheViewsTopLeftAndClippedToIt) {
  ControlRef pane = nullptr;
  Rect r{50, 40, 70, 80};  // top 50, left 40, 40 x 20
  ASSERT_EQ(CreateUserPaneControl(window_, &r, 0, &pane), noErr);
  std::vector<std::string> log;
  CGrafPtr givenPort = nullptr;
  GrafPtr currentPort = nullptr;
  // The probes run inside the handler because the current port is only of interest while the event
  // is being handled. They are stored in locals and checked after the draw.
  Tracer t{&log, "pane", noErr, [&](EventRef e) {
             GetEventParameter(e, kEventParamGrafPort, typeGrafPtr, nullptr, sizeof givenPort, nullptr, &givenPort);
             GetPort(&currentPort);
             CGContextRef c = contextOf(e);
             ASSERT_NE(c, nullptr);
             // The red fill is 5 by 3 at the view's origin, so it lands on h 40 to 44 and v 50 to
             // 52 of the port. An unflipped context would put it at the bottom of the view, and an
             // untranslated one at the window's corner.
             CGContextSetRGBFillColor(c, 1, 0, 0, 1);
             // y grows downwards from the view's top left.
             CGContextFillRect(c, CGRectMake(0, 0, 5, 3));
             // Clipped: nothing lands outside the view.
             CGContextSetRGBFillColor(c, 0, 0, 1, 1);
             // Starts at (70, 65) in the port and would reach (170, 165) without a clip. The view
             // ends at (80, 70), so (79, 69) is the last blue pixel and its neighbours right and
             // below stay white.
             CGContextFillRect(c, CGRectMake(30, 15, 100, 100));
           }};
  t.install(pane);
  HIViewRender(pane);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(givenPort, GetWindowPort(window_));
  EXPECT_EQ(currentPort, GetWindowPort(window_));
  EXPECT_EQ(px(40, 50), kRed);
  EXPECT_EQ(px(44, 52), kRed);
  EXPECT_EQ(px(45, 50), kWhite);
  EXPECT_EQ(px(40, 53), kWhite);
  EXPECT_EQ(px(39, 50), kWhite);
  EXPECT_EQ(px(79, 69), kBlue);
  EXPECT_EQ(px(80, 69), kWhite);
  EXPECT_EQ(px(79, 70), kWhite);
}

TEST_F(DrawTest, QuickDrawInAHandlerUsesThePortsCoordinates) {
  ControlRef pane = nullptr;
  Rect r{10, 10, 60, 60};
  ASSERT_EQ(CreateUserPaneControl(window_, &r, 0, &pane), noErr);
  std::vector<std::string> log;
  Tracer t{&log, "pane", noErr, [&](EventRef) {
             Rect bounds;
             // The bounds are in the window's coordinates and are painted without subtracting the
             // pane's origin, unlike drawing through the event's context. Inset by 10 they become
             // 20 to 50 both ways, so pixels 20 to 49 turn green.
             GetControlBounds(pane, &bounds);
             InsetRect(&bounds, 10, 10);
             ForeColor(greenColor);
             PaintRect(&bounds);
           }};
  t.install(pane);
  Draw1Control(pane);
  EXPECT_EQ(px(20, 20), kGreen);
  EXPECT_EQ(px(49, 49), kGreen);
  EXPECT_EQ(px(19, 20), kWhite);
  EXPECT_EQ(px(50, 49), kWhite);
}

TEST_F(DrawTest, ParentsDrawBeforeChildrenInSubviewOrderAndHiddenTreesDoNotDraw) {
  std::vector<std::string> log;
  std::map<std::string, ControlRef> panes;
  // Held through pointers because the handlers keep each tracer's address, and a vector of plain
  // tracers would move them whenever it grew.
  std::vector<std::unique_ptr<Tracer>> tracers;
  // Creates a traced pane and, given a parent, embeds it there; a null parent leaves it at the top
  // level. Embedding support is switched on for all of them, since any may become a parent. The
  // rectangles are in the window's coordinates, for nested panes too.
  auto pane = [&](const std::string& name, Rect r, ControlRef parent) {
    ControlRef c = nullptr;
    EXPECT_EQ(CreateUserPaneControl(window_, &r, kControlSupportsEmbedding, &c), noErr);
    if (parent) {
      EXPECT_EQ(EmbedControl(c, parent), noErr);
    }
    tracers.push_back(std::make_unique<Tracer>(Tracer{&log, name, eventNotHandledErr, {}}));
    tracers.back()->install(c);
    panes[name] = c;
  };
  pane("outer", {10, 10, 200, 200}, nullptr);
  // Looking a parent up by a name that is not in the map yet would insert a null, and the pane
  // would quietly end up at the top level. Parents must be made before their children.
  pane("first", {20, 20, 60, 60}, panes["outer"]);
  pane("hidden", {70, 20, 110, 60}, panes["outer"]);
  pane("inside-hidden", {80, 30, 90, 40}, panes["hidden"]);
  pane("last", {120, 20, 160, 60}, panes["outer"]);
  pane("inside-first", {30, 30, 40, 40}, panes["first"]);
  pane("sibling", {10, 220, 50, 260}, nullptr);
  // Hidden after its child was embedded, so the child has to be left out because of its parent's
  // state and not through any call made on it.
  HideControl(panes["hidden"]);

  // "inside-first" was made after "last" and still comes before it: a view's whole subtree is
  // drawn before its next sibling, whatever the order of creation.
  DrawControls(window_);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "first", "inside-first", "last", "sibling"}));

  log.clear();
  // Drawing one control takes in its subviews but neither its parent nor its siblings.
  Draw1Control(panes["first"]);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "inside-first"}));

  log.clear();
  // Even a direct request draws nothing while an ancestor is hidden.
  Draw1Control(panes["inside-hidden"]);
  EXPECT_TRUE(log.empty());
}

TEST_F(DrawTest, AViewAskingToBeDrawnWhileItDrawsIsDrawnOnce) {
  ControlRef pane = nullptr;
  Rect r{10, 10, 30, 30};
  ASSERT_EQ(CreateUserPaneControl(window_, &r, 0, &pane), noErr);
  std::vector<std::string> log;
  // The handler asks for the very draw it is part of. The inner call has to return without sending
  // the event again, or this would recurse without end.
  Tracer t{&log, "pane", noErr, [&](EventRef) { Draw1Control(pane); }};
  t.install(pane);
  Draw1Control(pane);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(DrawTest, UserPaneDrawsOnlyWhatItsHandlersDraw) {
  ControlRef pane = nullptr;
  Rect r{10, 10, 80, 120};
  ASSERT_EQ(CreateUserPaneControl(window_, &r, 0, &pane), noErr);
  // Something was on the port before: the draw erases it.
  SetPortWindowPort(window_);
  // Fills the pane's area with black so that the check can tell an erased pane from one that was
  // merely left alone. With no handler installed, nothing may be put back.
  ForeColor(blackColor);
  PaintRect(&r);
  Draw1Control(pane);
  EXPECT_TRUE(ink(Rect{0, 0, kWinH, kWinW}).empty());
}

// Puts a view made without a window into the window's content at r.
ControlRef addHIView(WindowRef w, HIViewRef view, const Rect& r) {
  HIViewAddSubview(ui::asWindow(w)->contentView, view);
  HIRect frame = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
  HIViewSetFrame(view, &frame);
  return view;
}

// A view of the view framework that paints its top-left corner red.
class Swatch final : public TView {
 public:
  explicit Swatch(HIViewRef view) : TView(view) {}
  static CFStringRef classID() { return CFSTR("com.orvel.test.swatch"); }
  // The factory given to RegisterSubclass. TObject::Create reaches it by the class ID, and the new
  // object is handed back through out.
  static OSStatus construct(HIObjectRef object, TObject** out) {
    *out = new Swatch(reinterpret_cast<HIViewRef>(object));
    return noErr;
  }
  ControlKind GetKind() override { return ControlKind{'Swat', 'Swat'}; }
  // The context already has its origin at the view's top left, so the same numbers hold wherever
  // the view is placed. In the test at (50, 30) the red covers h 50 to 55 and v 30 to 33.
  void Draw(CGContextRef context) override {
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 6, 4));
  }
};

TEST_F(DrawTest, FrameworkViewsDrawThroughTheirDrawOperation) {
  // The class stays registered for the life of the process, so repeating the test must not
  // register it again. The flag is set only after success, so a failed attempt is tried afresh.
  static bool registered = false;
  if (!registered) {
    ASSERT_EQ(TObject::RegisterSubclass(Swatch::classID(), kHIViewClassID, &Swatch::construct), noErr);
    registered = true;
  }
  TCarbonEvent init(kEventClassHIObject, kEventHIObjectInitialize);
  HIObjectRef object = nullptr;
  ASSERT_EQ(TObject::Create(Swatch::classID(), init.GetEventRef(), &object), noErr);
  auto view = reinterpret_cast<HIViewRef>(object);
  addHIView(window_, view, Rect{30, 50, 60, 90});
  DrawControls(window_);
  EXPECT_EQ(px(50, 30), kRed);
  EXPECT_EQ(px(55, 33), kRed);
  EXPECT_EQ(px(56, 30), kWhite);
  EXPECT_EQ(px(50, 34), kWhite);
  // Nothing of a standard look: the rest of the view stays white.
  EXPECT_EQ(px(89, 59), kWhite);
}

// ---- Each kind where its bounds say --------------------------------------------

struct KindCase {
  const char* name;
  // Answers the new control, already in the window at the given rectangle, or null when it could
  // not be made. The makers ignore status codes and leave the null check to the tests.
  std::function<ControlRef(WindowRef, const Rect&)> make;
  bool framed;  // a frame on the bounds' edge pixels
};

// googletest finds this by argument lookup and prints the name in failure messages; otherwise it
// would dump the struct's bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// The image comes with a reference that the caller must release. The makers do so right after
// handing it to a control, so later draws depend on the reference the control holds.
CGImageRef solidImage(int w, int h, uint32_t argb) {
  graphics::Pixels p;
  p.width = uint32_t(w);
  p.height = uint32_t(h);
  p.argb.assign(size_t(w * h), argb);
  return graphics::createImage(p);
}

// Items count from 1 in the order given. The callers pass the menu to a popup button as an owned
// menu and do not dispose of it themselves.
MenuRef menuWith(std::initializer_list<CFStringRef> items) {
  MenuRef m = nullptr;
  CreateNewMenu(0, 0, &m);
  for (CFStringRef s : items) AppendMenuItemTextWithCFString(m, s, 0, 0, nullptr);
  return m;
}


// One entry per kind, used by both KindTest and the snapshot test, with content chosen so that
// each control has something to show. The snapshot grid holds 27 entries; beyond that a tenth row
// would start at 404, below the 400-pixel content.
const KindCase kKinds[] = {
    {"PushButton", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreatePushButtonControl(w, &r, CFSTR("Push"), &c); return c; }, true},
    {"CheckBox", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateCheckBoxControl(w, &r, CFSTR("Check"), 1, true, &c); return c; }, false},
    {"RadioButton", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateRadioButtonControl(w, &r, CFSTR("Radio"), 1, true, &c); return c; }, false},
    {"PopupButton", [](WindowRef w, const Rect& r) {
       ControlRef c = nullptr;
       CreatePopupButtonControl(w, &r, nullptr, 0, false, 0, 0, 0, &c);
       MenuRef m = menuWith({CFSTR("Letter"), CFSTR("A4")});
       SetControlData(c, kControlEntireControl, kControlPopupButtonOwnedMenuRefTag, sizeof m, &m);
       // Comes after the menu is set, as 2 means the menu's second item, "A4".
       SetControl32BitValue(c, 2);
       return c; }, true},
    {"BevelButton", [](WindowRef w, const Rect& r) {
       ControlRef c = nullptr;
       ControlButtonContentInfo info{};
       info.contentType = kControlContentCGImageRef;
       info.u.imageRef = solidImage(8, 8, kBlue);
       CreateBevelButtonControl(w, &r, CFSTR("Bevel"), 0, 0, &info, 0, 0, 0, &c);
       CGImageRelease(info.u.imageRef);
       return c; }, true},
    {"StaticText", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateStaticTextControl(w, &r, CFSTR("Static text"), nullptr, &c); return c; }, false},
    {"EditText", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateEditUnicodeTextControl(w, &r, CFSTR("Edit"), false, nullptr, &c); return c; }, true},
    {"LittleArrows", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateLittleArrowsControl(w, &r, 1, 0, 9, 1, &c); return c; }, true},
    {"Slider", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateSliderControl(w, &r, 5, 0, 10, 0, 0, false, nullptr, &c); return c; }, false},
    {"Tabs", [](WindowRef w, const Rect& r) {
       ControlRef c = nullptr;
       ControlTabEntry tabs[2] = {{nullptr, CFSTR("One"), true}, {nullptr, CFSTR("Two"), true}};
       CreateTabsControl(w, &r, kControlTabSizeLarge, kControlTabDirectionNorth, 2, tabs, &c);
       return c; }, false},
    {"GroupBox", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateGroupBoxControl(w, &r, CFSTR("Group"), true, &c); return c; }, false},
    {"CheckGroupBox", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateCheckGroupBoxControl(w, &r, CFSTR("Group"), 1, true, true, &c); return c; }, false},
    {"Separator", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateSeparatorControl(w, &r, &c); return c; }, false},
    {"ImageWell", [](WindowRef w, const Rect& r) {
       ControlRef c = nullptr;
       ControlButtonContentInfo info{};
       info.contentType = kControlContentCGImageRef;
       info.u.imageRef = solidImage(6, 6, kRed);
       CreateImageWellControl(w, &r, &info, &c);
       CGImageRelease(info.u.imageRef);
       return c; }, true},
    {"ProgressBar", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateProgressBarControl(w, &r, 50, 0, 100, false, &c); return c; }, true},
    {"ChasingArrows", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateChasingArrowsControl(w, &r, &c); return c; }, false},
    {"DisclosureTriangle", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateDisclosureTriangleControl(w, &r, 0, CFSTR("More"), 0, true, true, &c); return c; }, false},
    {"DataBrowser", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateDataBrowserControl(w, &r, kDataBrowserListView, &c); return c; }, true},
    {"ComboBox", [](WindowRef w, const Rect& r) {
       HIViewRef c = nullptr;
       // Only a placeholder: addHIView gives the view its real frame.
       HIRect b = CGRectMake(0, 0, 10, 10);
       HIComboBoxCreate(&b, CFSTR("Combo"), nullptr, nullptr, 0, &c);
       return addHIView(w, c, r); }, true},
    {"SearchField", [](WindowRef w, const Rect& r) {
       HIViewRef c = nullptr;
       HISearchFieldCreate(nullptr, 0, nullptr, nullptr, &c);
       // Set before the view is placed, so the field has text to show as well as its frame.
       HIViewSetText(c, CFSTR("find"));
       return addHIView(w, c, r); }, true},
    {"Clock", [](WindowRef w, const Rect& r) { ControlRef c = nullptr; CreateClockControl(w, &r, kControlClockTypeHourMinute, 0, &c); return c; }, true},
    {"TextView", [](WindowRef w, const Rect& r) {
       ControlRef c = nullptr;
       CreateUserPaneControl(w, &r, 0, &c);
       // Has to precede SetControlData, because the text tag belongs to the control that this call
       // attaches to the plain user pane. The carriage return in the text separates its two lines.
       YASTControlAttachToExistingControl(c);
       CFStringRef text = CFSTR("Summary\rline two");
       SetControlData(c, kControlEntireControl, kYASTControlTextAsCFStringTag, sizeof text, &text);
       return c; }, false},
    {"ImageView", [](WindowRef w, const Rect& r) {
       CGImageRef image = solidImage(10, 10, kGreen);
       HIViewRef c = nullptr;
       HIImageViewCreate(image, &c);
       CGImageRelease(image);
       return addHIView(w, c, r); }, false},
};

class KindTest : public DrawTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, DrawsInsideItsBoundsAndNowhereElse) {
  const Rect r{100, 120, 150, 260};  // 140 x 50
  ControlRef c = GetParam().make(window_, r);
  ASSERT_NE(c, nullptr);
  Rect bounds;
  GetControlBounds(c, &bounds);
  // Fatal, since a control that moved or resized itself would make all the edge checks below
  // meaningless.
  ASSERT_TRUE(EqualRect(&bounds, &r));
  DrawControls(window_);
  // Looks at the whole content and not just at r, so stray pixels anywhere in the window widen the
  // box and fail one of the four comparisons.
  Box b = ink(Rect{0, 0, kWinH, kWinW});
  ASSERT_FALSE(b.empty()) << "nothing drawn";
  EXPECT_GE(b.left, r.left);
  EXPECT_GE(b.top, r.top);
  EXPECT_LE(b.right, r.right);
  EXPECT_LE(b.bottom, r.bottom);
  if (GetParam().framed) {
    // The probes keep 6 pixels away from the corners, which may be rounded, and take the sides at
    // half height, 25 of 50. The last row and column are at bottom - 1 and right - 1.
    EXPECT_LT(lum(px(r.left + 6, r.top)), 200) << "top edge";
    EXPECT_LT(lum(px(r.left, r.top + 25)), 200) << "left edge";
    EXPECT_LT(lum(px(r.right - 6, r.bottom - 1)), 200) << "bottom edge";
    EXPECT_LT(lum(px(r.right - 1, r.top + 25)), 200) << "right edge";
  }
}

// The last argument names each instance after its case. googletest accepts only letters, digits
// and underscores there and wants the names unique, which binds the name field of a new entry.
INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Every kind side by side in one window, its picture saved and read back:
// each control's pixels lie where its bounds say.
TEST_F(DrawTest, SnapshotOfEveryKindShowsEachAtItsBounds) {
  std::vector<std::pair<const KindCase*, Rect>> placed;
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const short col = short(i % 3), row = short(i / 3);
    // Cells are 128 by 36 at a pitch of 138 by 44, leaving gaps of 10 pixels across and 8 down.
    // Entry 22 falls in column 1, row 7: left 146, top 316, right 274, bottom 352.
    Rect r{short(8 + row * 44), short(8 + col * 138), short(8 + row * 44 + 36), short(8 + col * 138 + 128)};
    ASSERT_NE(kKinds[i].make(window_, r), nullptr) << kKinds[i].name;
    placed.emplace_back(&kKinds[i], r);
  }
  std::string error;
  const std::string file = path("every-kind.png");
  // No DrawControls comes before this, so the controls appear in the file only if saving the
  // window draws them.
  ASSERT_TRUE(robot::saveWindowPNG(window_, file, &error)) << error;
  Bytes bytes;
  ASSERT_TRUE(graphics::readFile(file, bytes));
  graphics::Pixels picture;
  ASSERT_EQ(graphics::decodePNG(bytes, picture), graphics::DecodeStatus::ok);
  // Reads the decoded picture row by row with kWinW as the row length, which holds as long as the
  // picture is exactly as wide as the content.
  auto at = [&](int h, int v) { return picture.argb[size_t(v * kWinW + h)]; };
  for (const auto& [kind, r] : placed) {
    int inkCount = 0;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) inkCount += at(h, v) != kWhite;
    // More than a stray dot: the kinds without a frame are checked by this count alone.
    EXPECT_GT(inkCount, 20) << kind->name;
    // The gaps between the controls stay white.
    for (int h = r.left; h < r.right; ++h) EXPECT_EQ(at(h, r.bottom + 2), kWhite) << kind->name << " " << h;
    // Four pixels into the 10-pixel gap; the loop before it probes two pixels into the 8-pixel gap
    // below. Drawing that spills over an edge by more than that is caught here.
    for (int v = r.top; v < r.bottom; ++v) EXPECT_EQ(at(r.right + 4, v), kWhite) << kind->name << " " << v;
    if (kind->framed) {
      EXPECT_LT(lum(at(r.left + 6, r.top)), 200) << kind->name;
      EXPECT_LT(lum(at(r.right - 1, r.top + 18)), 200) << kind->name;
    }
  }
}

// ---- Looks --------------------------------------------------------------------

TEST_F(DrawTest, CheckedMarksAreDarkerThanUncheckedOnes) {
  ControlRef on = nullptr, off = nullptr, radioOn = nullptr, radioOff = nullptr;
  Rect r1{10, 10, 28, 110}, r2{40, 10, 58, 110}, r3{70, 10, 88, 110}, r4{100, 10, 118, 110};
  CreateCheckBoxControl(window_, &r1, CFSTR("A"), kControlCheckBoxCheckedValue, true, &on);
  CreateCheckBoxControl(window_, &r2, CFSTR("A"), kControlCheckBoxUncheckedValue, true, &off);
  CreateRadioButtonControl(window_, &r3, CFSTR("A"), 1, true, &radioOn);
  CreateRadioButtonControl(window_, &r4, CFSTR("A"), 0, true, &radioOff);
  DrawControls(window_);
  // An 8 by 8 square inside the box or circle, well clear of the title: for r1 it runs from 14 to
  // 22 across and 15 to 23 down. The margin of 500 is about 8 levels for each of its 64 pixels.
  auto mark = [](const Rect& r) { return Rect{short(r.top + 5), short(r.left + 4), short(r.top + 13), short(r.left + 12)}; };
  EXPECT_GT(inkSum(mark(r1)), inkSum(mark(r2)) + 500);
  EXPECT_GT(inkSum(mark(r3)), inkSum(mark(r4)) + 500);
  // Clicking the unchecked one checks it, and the next draw shows it.
  HIViewSimulateClick(off, kControlCheckBoxPart, 0, nullptr);
  DrawControls(window_);
  EXPECT_EQ(inkSum(mark(r1)), inkSum(mark(r2)));
}

TEST_F(DrawTest, DisabledTitlesAreLighterThanEnabledOnes) {
  ControlRef enabled = nullptr, disabled = nullptr, inGroup = nullptr, group = nullptr;
  Rect r1{10, 10, 30, 150}, r2{40, 10, 60, 150}, rg{80, 10, 150, 200}, r3{100, 20, 120, 160};
  CreateStaticTextControl(window_, &r1, CFSTR("Paper size"), nullptr, &enabled);
  CreateStaticTextControl(window_, &r2, CFSTR("Paper size"), nullptr, &disabled);
  CreateGroupBoxControl(window_, &rg, nullptr, true, &group);
  CreatePushButtonControl(window_, &r3, CFSTR("Paper size"), &inGroup);
  // The button itself is not disabled anywhere; its grey title has to come from the group it is
  // embedded in.
  EmbedControl(inGroup, group);
  DisableControl(disabled);
  DisableControl(group);  // its contents are disabled with it
  DrawControls(window_);
  EXPECT_LT(darkest(r1), 60);
  EXPECT_GT(darkest(r2), 120);
  Rect titleArea = r3;
  // Cuts the button's frame out of the area, leaving 104 to 116 down and 26 to 154 across, because
  // a dark frame pixel would decide the result in place of the title.
  InsetRect(&titleArea, 6, 4);
  EXPECT_GT(darkest(titleArea), 120);
}

// A static text whose font style sets a fore colour is drawn in it, while
// enabled; disabled it shows the theme's lighter grey like any other.
TEST_F(DrawTest, StaticTextIsDrawnInItsForeColour) {
  ControlRef red = nullptr, plain = nullptr, disabled = nullptr;
  Rect r1{10, 10, 40, 200}, r2{50, 10, 80, 200}, r3{90, 10, 120, 200};
  ControlFontStyleRec style{};
  // Only the fields named in the flags are taken from the record. The size of 20 gives strokes
  // thick enough to hold pixels of the full colour.
  style.flags = kControlUseSizeMask | kControlUseForeColorMask;
  style.size = 20;
  style.foreColor = RGBColor{0xFFFF, 0, 0};
  CreateStaticTextControl(window_, &r1, CFSTR("Production"), &style, &red);
  CreateStaticTextControl(window_, &r2, CFSTR("Production"), nullptr, &plain);
  CreateStaticTextControl(window_, &r3, CFSTR("Production"), &style, &disabled);
  DisableControl(disabled);
  DrawControls(window_);
  // Finds the largest excess of red over blue. Greys and black have none whatever their lightness,
  // and pure red has 255, so this measures colour and not darkness.
  auto reddest = [this](const Rect& r) {
    int best = 0;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) {
        const uint32_t p = px(h, v);
        best = std::max(best, int((p >> 16) & 0xFF) - int(p & 0xFF));
      }
    return best;
  };
  EXPECT_GT(reddest(r1), 200);
  EXPECT_LT(reddest(r2), 10);
  EXPECT_LT(reddest(r3), 10);
  // Without this, a disabled text that was not drawn at all would pass the check before it.
  EXPECT_GT(inkSum(r3), 0);
}

TEST_F(DrawTest, DrawnTextIsAsWideAsItsMeasuredBestSize) {
  ControlRef text = nullptr;
  // 390 pixels wide, ample for the text on a single line, so that the ink's width can be set
  // against the measured width.
  Rect r{10, 10, 40, 400};
  ASSERT_EQ(CreateStaticTextControl(window_, &r, CFSTR("Measured and drawn alike"), nullptr, &text), noErr);
  Rect best;
  SInt16 baseline = 0;
  ASSERT_EQ(GetBestControlRect(text, &best, &baseline), noErr);
  const int bestWidth = best.right - best.left;
  DrawControls(window_);
  Box b = ink(r);
  ASSERT_FALSE(b.empty());
  // The ink starts at the left and ends within a pixel or two of the
  // advance width (the last glyph's side bearing).
  EXPECT_LE(b.left - r.left, 2);
  EXPECT_LE(b.right - r.left, bestWidth + 1);
  EXPECT_GE(b.right - r.left, bestWidth - 3);
}

// A tab moves the text on to the next tab stop, in the measurement and in
// the drawing alike, and draws no glyph of its own.
TEST_F(DrawTest, TabsMoveTheTextToTheNextTabStop) {
  ControlRef plain = nullptr, tabbed = nullptr;
  Rect r1{10, 10, 40, 400}, r2{50, 10, 80, 400};
  ASSERT_EQ(CreateStaticTextControl(window_, &r1, CFSTR("Indented"), nullptr, &plain), noErr);
  ASSERT_EQ(CreateStaticTextControl(window_, &r2, CFSTR("\tIndented"), nullptr, &tabbed), noErr);
  Rect best1, best2;
  SInt16 baseline = 0;
  ASSERT_EQ(GetBestControlRect(plain, &best1, &baseline), noErr);
  ASSERT_EQ(GetBestControlRect(tabbed, &best2, &baseline), noErr);
  // Both texts share the same letters, so the difference between the measured widths is what the
  // tab adds. The same subtraction on the ink's left edges cancels the first letter's side
  // bearing.
  const int indent = (best2.right - best2.left) - (best1.right - best1.left);
  EXPECT_GE(indent, 16);  // one tab stop: twice the text size
  DrawControls(window_);
  Box a = ink(r1), b = ink(r2);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NEAR((b.left - r2.left) - (a.left - r1.left), indent, 1);
  EXPECT_NEAR(b.right - b.left, a.right - a.left, 1);  // nothing drawn for the tab
}

TEST_F(DrawTest, StaticTextWrapsAtItsWidth) {
  ControlRef text = nullptr;
  // Only 80 pixels wide, too narrow for the six words on one line, and 90 high, so there is room
  // for several lines.
  Rect r{10, 10, 100, 90};
  ASSERT_EQ(CreateStaticTextControl(window_, &r, CFSTR("one two three four five six"), nullptr, &text), noErr);
  DrawControls(window_);
  Box b = ink(r);
  ASSERT_FALSE(b.empty());
  EXPECT_LE(b.right, r.right);
  EXPECT_GT(b.bottom - b.top, 30);  // more than one line
}

TEST_F(DrawTest, PopupShowsItsCurrentItem) {
  ControlRef popup = nullptr;
  Rect r{10, 10, 30, 200};
  ASSERT_EQ(CreatePopupButtonControl(window_, &r, nullptr, 0, false, 0, 0, 0, &popup), noErr);
  MenuRef m = menuWith({CFSTR("I"), CFSTR("WWWWWWWW")});
  SetControlData(popup, kControlEntireControl, kControlPopupButtonOwnedMenuRefTag, sizeof m, &m);
  // Leaves out the frame and the rightmost 30 pixels, since anything drawn there would give both
  // titles the same ink width. What remains compares one narrow letter with eight wide ones.
  const Rect textArea{12, 15, 28, 170};
  SetControl32BitValue(popup, 1);
  DrawControls(window_);
  Box narrow = ink(textArea);
  SetControl32BitValue(popup, 2);
  DrawControls(window_);
  Box wide = ink(textArea);
  ASSERT_FALSE(narrow.empty());
  EXPECT_GT(wide.right - wide.left, narrow.right - narrow.left + 40);
}

TEST_F(DrawTest, ImageIsCentredInItsWellAndView) {
  CGImageRef image = solidImage(10, 6, kRed);
  ControlButtonContentInfo info{};
  info.contentType = kControlContentCGImageRef;
  info.u.imageRef = image;
  ControlRef well = nullptr;
  // Half of what is left over goes on each side: (60 - 10) / 2 = 25 and (40 - 6) / 2 = 17, added
  // to the origin 20, 20.
  Rect r{20, 20, 60, 80};  // 60 x 40: the picture at (45, 37)-(55, 43)
  ASSERT_EQ(CreateImageWellControl(window_, &r, &info, &well), noErr);
  HIViewRef view = nullptr;
  ASSERT_EQ(HIImageViewCreate(image, &view), noErr);
  addHIView(window_, view, Rect{100, 100, 120, 200});  // 100 x 20: at (145, 107)
  CGImageRelease(image);
  DrawControls(window_);
  for (int v = 37; v < 43; ++v)
    for (int h = 45; h < 55; ++h) ASSERT_EQ(px(h, v), kRed) << h << "," << v;
  // These ask only for "not red", because the well has a look of its own around the picture. The
  // image view leaves its surroundings white and is held to that.
  EXPECT_NE(px(44, 40), kRed);
  EXPECT_NE(px(55, 40), kRed);
  EXPECT_NE(px(50, 36), kRed);
  EXPECT_NE(px(50, 43), kRed);
  EXPECT_EQ(px(145, 107), kRed);
  EXPECT_EQ(px(154, 112), kRed);
  EXPECT_EQ(px(144, 107), kWhite);
  EXPECT_EQ(px(155, 112), kWhite);
}

// The shell's arrow buttons: a 16-pixel picture in a 20-pixel bevel button
// keeps its own size, so its edges stay sharp.
TEST_F(DrawTest, PictureThatFitsABevelButtonIsDrawnAtItsOwnSize) {
  graphics::Pixels p;
  p.width = p.height = 16;
  // The sharp change of colour in the middle is what reveals scaling: a stretched picture would
  // shift the boundary or blend the columns beside it. At its own size the boundary falls at 42 +
  // 8 = 50.
  for (uint32_t v = 0; v < 16; ++v)
    for (uint32_t h = 0; h < 16; ++h) p.argb.push_back(h < 8 ? kRed : kBlue);
  ControlButtonContentInfo info{};
  info.contentType = kControlContentCGImageRef;
  info.u.imageRef = graphics::createImage(p);
  ControlRef button = nullptr;
  Rect r{30, 40, 50, 60};  // 20 x 20: the picture at (42, 32)-(58, 48)
  ASSERT_EQ(CreateBevelButtonControl(window_, &r, CFSTR(""), 0, 0, &info, 0, 0, 0, &button), noErr);
  CGImageRelease(info.u.imageRef);
  DrawControls(window_);
  for (int v = 32; v < 48; ++v) {
    for (int h = 42; h < 50; ++h) ASSERT_EQ(px(h, v), kRed) << h << "," << v;
    for (int h = 50; h < 58; ++h) ASSERT_EQ(px(h, v), kBlue) << h << "," << v;
  }
  EXPECT_NE(px(41, 40), kRed);
  EXPECT_NE(px(58, 40), kBlue);
}

// Pictures in controls that are disabled are drawn faded, as their frames
// and titles are: each kind, enabled and then disabled, at its centre.
// The icon is blue, 16 pixels.
struct PictureCase {
  const char* name;
  // The icon is lent by the fixture; the makers that need no icon ignore it.
  std::function<ControlRef(WindowRef, const Rect&, IconRef)> make;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// The caller owns the image reference in the result and releases it through info.u.imageRef after
// passing it on.
ControlButtonContentInfo imageContent(uint32_t argb) {
  ControlButtonContentInfo info{};
  info.contentType = kControlContentCGImageRef;
  info.u.imageRef = solidImage(16, 16, argb);
  return info;
}

// The lifetime test below picks the icon case by its index, 1, so adding or moving entries ahead
// of it would make that test use a different control.
const PictureCase kPictureCases[] = {
    {"BevelButtonImage", [](WindowRef w, const Rect& r, IconRef) {
       ControlButtonContentInfo info = imageContent(kBlue);
       ControlRef c = nullptr;
       CreateBevelButtonControl(w, &r, CFSTR(""), 0, 0, &info, 0, 0, 0, &c);
       CGImageRelease(info.u.imageRef);
       return c; }},
    {"BevelButtonIcon", [](WindowRef w, const Rect& r, IconRef icon) {
       ControlButtonContentInfo info{};
       info.contentType = kControlContentIconRef;
       info.u.iconRef = icon;
       ControlRef c = nullptr;
       CreateBevelButtonControl(w, &r, CFSTR(""), 0, 0, &info, 0, 0, 0, &c);
       return c; }},
    {"ImageWell", [](WindowRef w, const Rect& r, IconRef) {
       ControlButtonContentInfo info = imageContent(kBlue);
       ControlRef c = nullptr;
       CreateImageWellControl(w, &r, &info, &c);
       CGImageRelease(info.u.imageRef);
       return c; }},
    {"ImageView", [](WindowRef w, const Rect& r, IconRef) {
       CGImageRef image = solidImage(16, 16, kBlue);
       HIViewRef c = nullptr;
       HIImageViewCreate(image, &c);
       CGImageRelease(image);
       return addHIView(w, c, r); }},
};

class DisabledPictureTest : public DrawTest, public ::testing::WithParamInterface<PictureCase> {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    Bytes family = makeICNS({{'icp4', solidPNG(16, 16, kBlue)}});
    ASSERT_EQ(GetIconRefFromIconFamilyPtr(reinterpret_cast<const IconFamilyResource*>(family.data()),
                                          Size(family.size()), &icon_),
              noErr);
  }
  void TearDown() override {
    // The window and its controls go first, and then the fixture's own reference to the icon. The
    // null check serves the test that has already given that reference up.
    DrawTest::TearDown();
    if (icon_) ReleaseIconRef(icon_);
  }
  IconRef icon_ = nullptr;
};

TEST_P(DisabledPictureTest, IsFadedLikeTheRestOfTheControl) {
  const Rect r{20, 20, 60, 60};  // the picture's centre at (40, 40)
  ControlRef c = GetParam().make(window_, r, icon_);
  ASSERT_NE(c, nullptr);
  // The enabled draw is asserted first, so that the disabled one is compared with a picture known
  // to be at this pixel.
  DrawControls(window_);
  ASSERT_EQ(px(40, 40), kBlue) << "enabled";
  DisableControl(c);
  DrawControls(window_);
  const uint32_t faded = px(40, 40);
  EXPECT_NE(faded, kBlue);
  // Half blue and half white, about (128, 128, 255), would pass: 127 more blue than red, and a
  // brightness of 170 against the required 145. A plain grey fails the first check and the full
  // blue fails the second.
  EXPECT_GT(int(faded & 0xFF), int((faded >> 16) & 0xFF) + 60) << "still the picture's blue";
  EXPECT_GT(lum(faded), lum(kBlue) + 60) << "lighter than the picture";
  EXPECT_LT(lum(faded), lum(kWhite)) << "but not gone";
}

// A control holds its icon content with a reference of its own: the caller
// may release the icon as soon as it is set, and the control still draws it
// (with only the caller's reference it would draw freed memory).
TEST_F(DisabledPictureTest, AnIconContentOutlivesTheCallersReference) {
  const Rect r{20, 20, 60, 60};
  // This is a TEST_F and so has no parameter; GetParam works only in the TEST_P tests of the
  // fixture, hence the direct access to the table.
  ControlRef c = kPictureCases[1].make(window_, r, icon_);
  ASSERT_NE(c, nullptr);
  ReleaseIconRef(icon_);
  // Keeps TearDown from releasing the icon a second time.
  icon_ = nullptr;
  DrawControls(window_);
  EXPECT_EQ(px(40, 40), kBlue);
  ControlButtonContentInfo replaced = imageContent(kRed);
  ASSERT_EQ(SetBevelButtonContentInfo(c, &replaced), noErr);  // lets the icon go
  CGImageRelease(replaced.u.imageRef);
  DrawControls(window_);
  EXPECT_EQ(px(40, 40), kRed);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DisabledPictureTest, ::testing::ValuesIn(kPictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(DrawTest, LargeImageIsScaledDownToFit) {
  CGImageRef image = solidImage(200, 100, kBlue);
  HIViewRef view = nullptr;
  ASSERT_EQ(HIImageViewCreate(image, &view), noErr);
  CGImageRelease(image);
  addHIView(window_, view, Rect{10, 10, 60, 110});  // 100 x 50: exactly the half size
  DrawControls(window_);
  // The whole content is searched, so a picture drawn at its full 200 by 100 would give a larger
  // box. Both sides shrink by the same half, and the ink must fill the frame exactly.
  Box b = ink(Rect{0, 0, kWinH, kWinW});
  EXPECT_EQ(b.left, 10);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.right, 110);
  EXPECT_EQ(b.bottom, 60);
}

TEST_F(DrawTest, FocusedFieldHasARingJustOutsideIt) {
  ControlRef field = nullptr, other = nullptr;
  Rect r{40, 40, 62, 200}, r2{100, 40, 122, 200};
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &r, CFSTR("x"), false, nullptr, &field), noErr);
  ASSERT_EQ(CreateEditUnicodeTextControl(window_, &r2, CFSTR("x"), false, nullptr, &other), noErr);
  ASSERT_EQ(SetKeyboardFocus(window_, field, kControlFocusNextPart), noErr);
  DrawControls(window_);
  // White and grey have equal channels, so the excess of blue over red picks out the ring and not
  // the field's frame or text.
  auto bluish = [](uint32_t p) { return (p & 0xFF) > ((p >> 16) & 0xFF) + 60; };
  // Two pixels above the top edge at 40; the next probe, at 62, is the first row below the field.
  // The other field is probed at the same distances, 98 and 122, and has no ring.
  EXPECT_TRUE(bluish(px(100, 38)));
  EXPECT_TRUE(bluish(px(100, 62)));
  EXPECT_FALSE(bluish(px(100, 98)));
  EXPECT_FALSE(bluish(px(100, 122)));
}

TEST_F(DrawTest, PasswordFieldShowsNoClearText) {
  ControlRef clear = nullptr, secret = nullptr;
  Rect r1{10, 10, 32, 200}, r2{50, 10, 72, 200};
  CreateEditUnicodeTextControl(window_, &r1, CFSTR("iiii"), false, nullptr, &clear);
  CreateEditUnicodeTextControl(window_, &r2, CFSTR("iiii"), true, nullptr, &secret);
  DrawControls(window_);
  Rect t1 = r1, t2 = r2;
  // Takes the frames out of both areas, so the sums compare just the characters. The two fields
  // are the same size and hold the same string, so a difference comes from what is shown in its
  // place.
  InsetRect(&t1, 2, 2);
  InsetRect(&t2, 2, 2);
  EXPECT_NE(inkSum(t1), inkSum(t2));
  EXPECT_FALSE(ink(t2).empty());
}

// ---- List views ----------------------------------------------------------------

OSStatus cellText(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
                  Boolean setValue) {
  if (setValue) return errDataBrowserPropertyNotSupported;
  if (property == 'name') {
    CFStringRef s = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Row %u"), unsigned(item));
    SetDataBrowserItemDataText(data, s);
    CFRelease(s);
    return noErr;
  }
  return errDataBrowserPropertyNotSupported;
}

TEST_F(DrawTest, ListViewDrawsItsRowsAndTheSelection) {
  ControlRef list = nullptr;
  Rect r{20, 20, 140, 220};
  ASSERT_EQ(CreateDataBrowserControl(window_, &r, kDataBrowserListView, &list), noErr);
  DataBrowserCallbacks callbacks{};
  InitDataBrowserCallbacks(&callbacks);
  callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(&cellText);
  SetDataBrowserCallbacks(list, &callbacks);
  DataBrowserListViewColumnDesc column{};
  // The same property ID that cellText answers to; with another one, the cells would have no text.
  column.propertyDesc.propertyID = 'name';
  column.propertyDesc.propertyType = kDataBrowserTextType;
  column.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
  column.headerBtnDesc.minimumWidth = 100;
  column.headerBtnDesc.maximumWidth = 200;
  AddDataBrowserListViewColumn(list, &column, 0);
  SetDataBrowserTableViewRowHeight(list, 20);
  DataBrowserItemID items[3] = {1, 2, 3};
  ASSERT_EQ(AddDataBrowserItems(list, kDataBrowserNoItem, 3, items, kDataBrowserItemNoProperty), noErr);
  // items[1] is the middle row, so there is an unselected row on either side to compare with.
  SetDataBrowserSelectedItems(list, 1, &items[1], kDataBrowserItemsAssign);
  DrawControls(window_);
  // Each row's text lies in its band of 20 pixels below the frame.
  for (int row = 0; row < 3; ++row) {
    // Below the one-pixel frame the rows cover v 21 to 40, 41 to 60 and 61 to 80. The area checked
    // afterwards starts at 82, just past the last row.
    Rect band{short(r.top + 1 + row * 20), short(r.left + 2), short(r.top + 1 + row * 20 + 20), short(r.left + 90)};
    EXPECT_LT(darkest(band), 80) << row;
  }
  EXPECT_TRUE(ink(Rect{short(r.top + 62), short(r.left + 2), short(r.bottom - 2), short(r.right - 2)}).empty());
  // The selected row's band is tinted away from the text.
  EXPECT_NE(px(r.right - 10, r.top + 31), kWhite);
  EXPECT_EQ(px(r.right - 10, r.top + 11), kWhite);
}

// ---- The picture of a window ------------------------------------------------------

TEST_F(DrawTest, WindowPictureIsTheWholeContentAndItsPNGReadsBack) {
  ControlRef button = nullptr;
  Rect r{200, 300, 220, 400};
  ASSERT_EQ(CreatePushButtonControl(window_, &r, CFSTR("Print"), &button), noErr);
  // Nothing was drawn beforehand, so the button's corner is in the picture only if renderWindow
  // draws the controls itself. The comparison with px shows that the port holds the same result.
  graphics::SurfacePtr picture = ui::renderWindow(window_);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(picture.get()), kWinW);
  EXPECT_EQ(cairo_image_surface_get_height(picture.get()), kWinH);
  EXPECT_EQ(graphics::pixelAt(picture.get(), 300, 200), px(300, 200));
  EXPECT_NE(graphics::pixelAt(picture.get(), 300, 200), kWhite);

  std::string error;
  const std::string file = path("window.png");
  ASSERT_TRUE(graphics::writePNG(picture.get(), file, &error)) << error;
  Bytes bytes;
  ASSERT_TRUE(graphics::readFile(file, bytes));
  graphics::Pixels back;
  ASSERT_EQ(graphics::decodePNG(bytes, back), graphics::DecodeStatus::ok);
  EXPECT_EQ(back.width, uint32_t(kWinW));
  EXPECT_EQ(back.height, uint32_t(kWinH));
  // The grid mixes empty background with the button's corners: (300, 200) is its first pixel and
  // (399, 219) its last. A picture with its rows or its channels swapped would not match there.
  for (int v : {0, 150, 200, 219})
    for (int h : {0, 300, 350, 399}) EXPECT_EQ(back.argb[size_t(v * kWinW + h)], px(h, v)) << h << "," << v;
  // No half-written file may be left beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(file + ".partial"));
}

TEST_F(DrawTest, PNGThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  graphics::SurfacePtr picture = ui::renderWindow(window_);
  std::string error;
  // Neither folder exists, and writing must not create them. The message has to contain the full
  // path, so that a user can tell which file failed.
  const std::string file = path("missing/folder/window.png");
  EXPECT_FALSE(graphics::writePNG(picture.get(), file, &error));
  EXPECT_NE(error.find(file), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
  // A null window yields a null picture, which callers can test for.
  EXPECT_EQ(ui::renderWindow(nullptr), nullptr);
}

}  // namespace
