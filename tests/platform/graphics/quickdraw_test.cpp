// The port-based calls over a window's port: rectangles painted, erased
// and framed, the flip between QuickDraw and CG coordinates, graphics
// importers drawing centred pictures, and icons plotted at the best size.
#include "GraphicsTestSupport.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/ViewDrawing.h"

namespace {

using namespace gtest_graphics;

// Width and height differ, so a mix-up of the two axes shows in the bounds. They are short because
// the fields of Rect are.
constexpr short kPortW = 60, kPortH = 40;

// A window whose content is kPortW x kPortH, its port current.
class PortTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Rect lists top, left, bottom, right, so the height goes into the third value and the width
    // into the fourth: {100, 100, 140, 160}.
    Rect bounds{100, 100, short(100 + kPortH), short(100 + kPortW)};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window_), noErr);
    port_ = ui::portForWindow(window_);
    ASSERT_NE(port_, nullptr);
    // Calls such as PaintRect and RGBForeColor name no port and act on the current one, so the
    // tests depend on this line.
    SetPortWindowPort(window_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the port while its window still exists, then the window, then the
    // base class.
    graphics::forgetPort(port_);
    DisposeWindow(window_);
    TempDirTest::TearDown();
  }
  // Takes the horizontal coordinate first, unlike Point, which stores v before h. Rows count down
  // from the top of the port.
  uint32_t px(int h, int v) { return graphics::portPixel(port_, h, v); }
  // The pixels of rect r (QuickDraw) all have the colour, and the ring of
  // pixels just outside it does not.
  void expectExactly(const Rect& r, uint32_t color) {
    // The right and bottom edges are not part of a rectangle, hence the strict comparisons. A
    // mismatch ends this helper at the first wrong pixel, not the calling test.
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) ASSERT_EQ(px(h, v), color) << h << "," << v;
    // Looks one pixel beyond each side, leaving out the corners. For a rectangle at the port's
    // edge this asks for pixels outside the port, and those must not come back as the tested
    // colour.
    for (int h = r.left; h < r.right; ++h) {
      EXPECT_NE(px(h, r.top - 1), color) << h;
      EXPECT_NE(px(h, r.bottom), color) << h;
    }
    for (int v = r.top; v < r.bottom; ++v) {
      EXPECT_NE(px(r.left - 1, v), color) << v;
      EXPECT_NE(px(r.right, v), color) << v;
    }
  }

  WindowRef window_ = nullptr;
  // Belongs to window_ and is not disposed of separately.
  CGrafPtr port_ = nullptr;
};

TEST_F(PortTest, PortCoversTheWindowContent) {
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, GetWindowPort(window_));
  Rect bounds;
  // The call fills the caller's Rect and also returns its address, so it can be used inside an
  // expression.
  EXPECT_EQ(GetPortBounds(port_, &bounds), &bounds);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, kPortW);
  EXPECT_EQ(bounds.bottom, kPortH);
  EXPECT_EQ(px(0, 0), kWhite);  // a new port starts white
  EXPECT_TRUE(IsValidPort(port_));
}

TEST_F(PortTest, PaintEraseAndFrameUseThePortColours) {
  // The channels have 16 bits, so full intensity is 0xFFFF and shows as 0xFF in an 8-bit pixel.
  RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  RGBForeColor(&red);
  RGBBackColor(&blue);
  RGBColor got;
  GetForeColor(&got);
  EXPECT_EQ(got.red, 0xFFFF);
  Rect r;
  // SetRect takes left, top, right, bottom, which is not the field order of Rect. This one covers
  // columns 5 to 14 and rows 6 to 11.
  SetRect(&r, 5, 6, 15, 12);
  PaintRect(&r);
  expectExactly(r, kRed);
  // Erasing fills with the background colour, which is blue here and not white.
  EraseRect(&r);
  expectExactly(r, kBlue);

  // A frame: the edge pixels inside the rectangle, pen-size thick.
  Rect f;
  SetRect(&f, 20, 10, 30, 20);
  ForeColor(greenColor);
  // The pen is 2 wide and 1 high, so the upright edges are two pixels thick and the level ones a
  // single pixel. For this rectangle the frame fills columns 20, 21, 28 and 29 and rows 10 and 19.
  PenSize(2, 1);
  FrameRect(&f);
  EXPECT_EQ(px(20, 10), kGreen);
  EXPECT_EQ(px(29, 19), kGreen);
  EXPECT_EQ(px(21, 15), kGreen);   // left edge, two wide
  EXPECT_EQ(px(22, 15), kWhite);   // inside
  EXPECT_EQ(px(28, 15), kGreen);   // right edge
  EXPECT_EQ(px(25, 11), kWhite);   // one high at the top
  EXPECT_EQ(px(30, 15), kWhite);   // outside
  EXPECT_EQ(px(25, 20), kWhite);
  PenNormal();
  Rect empty;
  // Left equals right, so the rectangle is empty although it is 5 high, and framing it must not
  // leave even a line.
  SetRect(&empty, 40, 30, 40, 35);
  FrameRect(&empty);
  EXPECT_EQ(px(40, 30), kWhite);
}

TEST_F(PortTest, PortAndCGContextPaintTheSamePixels) {
  // QuickDraw rect (10,10)-(20,30): left 10, top 10, right 20, bottom 30.
  Rect r;
  SetRect(&r, 10, 10, 20, 30);
  ForeColor(redColor);
  PaintRect(&r);
  expectExactly(r, kRed);
  EraseRect(&r);

  CGContextRef c = nullptr;
  ASSERT_EQ(QDBeginCGContext(port_, &c), noErr);
  ASSERT_NE(c, nullptr);
  // Unflipped: origin at the bottom left of the port, y up.
  CGContextSetRGBFillColor(c, 0, 0, 1, 1);
  // CG measures y from the bottom, so the rectangle starts at its lower edge: kPortH - bottom = 40
  // - 30 = 10. Its height stays 20.
  CGContextFillRect(c, CGRectMake(r.left, kPortH - r.bottom, r.right - r.left, r.bottom - r.top));
  expectExactly(r, kBlue);
  // Flipped to QuickDraw's orientation, as the callers do.
  CGContextTranslateCTM(c, 0, kPortH);
  // Together with the translation this maps y to 40 - y. The order matters: scaling first would
  // map y to -(y + 40), which lies outside the port.
  CGContextScaleCTM(c, 1, -1);
  CGContextSetRGBFillColor(c, 0, 1, 0, 1);
  CGContextFillRect(c, CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
  expectExactly(r, kGreen);
  // Ending takes the address of the context and sets it to null, so a second end has nothing to
  // work on and answers paramErr.
  ASSERT_EQ(QDEndCGContext(port_, &c), noErr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(QDEndCGContext(port_, &c), paramErr);

  CGContextRef owned = nullptr;
  ASSERT_EQ(CreateCGContextForPort(port_, &owned), noErr);
  CGContextSetRGBFillColor(owned, 1, 0, 0, 1);
  CGContextFillRect(owned, CGRectMake(0, 0, 1, 1));
  // A context from CreateCGContextForPort belongs to the caller and is released like any other,
  // not handed to QDEndCGContext.
  CGContextRelease(owned);
  // The unit square at the CG origin is the bottom left pixel, which is the last row in port
  // coordinates.
  EXPECT_EQ(px(0, kPortH - 1), kRed);
}

TEST_F(PortTest, ForgottenPortDrawsNothingAndGivesNoContext) {
  WindowRef other = nullptr;
  Rect bounds{0, 0, 10, 10};
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &other), noErr);
  CGrafPtr otherPort = GetWindowPort(other);
  // Makes the port current before its window goes, so that PaintRect below is aimed at a port
  // whose window no longer exists.
  SetPort(otherPort);
  DisposeWindow(other);
  // The window is gone: its port is no drawing target any more.
  CGContextRef c = reinterpret_cast<CGContextRef>(1);
  // The context variable starts as a non-null marker, so finding null afterwards proves that the
  // failing call cleared it.
  EXPECT_EQ(QDBeginCGContext(otherPort, &c), paramErr);
  EXPECT_EQ(c, nullptr);
  EXPECT_FALSE(IsValidPort(otherPort));
  Rect r{0, 0, 5, 5};
  PaintRect(&r);  // nothing to draw into, no crash
  // Checks the fixture's own window: the painting must not have gone to another port instead.
  EXPECT_EQ(px(0, 0), kWhite);
}

struct RectCase {
  const char* name;
  Rect start;
  // Changes the rectangle in place. The calls take the horizontal amount first while Rect stores
  // top first: offsetting {10, 20, 30, 40} by (5, -5) gives top 5, left 25, bottom 25, right 45.
  std::function<void(Rect&)> op;
  Rect expected;
};

// An inset of 10 on a width of 20 leaves nothing, and the result is all zeros, not a rectangle of
// zero width. In the clamping row, 32760 + 100 would overflow a short, so right stops at 32767
// while left still moves to 32100. The section and union rows pass r as both source and
// destination, so the result must not be stored before both inputs are read.
const RectCase kRectCases[] = {
    {"offset", {10, 20, 30, 40}, [](Rect& r) { OffsetRect(&r, 5, -5); }, {5, 25, 25, 45}},
    {"inset", {10, 20, 30, 40}, [](Rect& r) { InsetRect(&r, 2, 3); }, {13, 22, 27, 38}},
    {"outset", {10, 20, 30, 40}, [](Rect& r) { InsetRect(&r, -2, -1); }, {9, 18, 31, 42}},
    {"inset to nothing", {10, 20, 30, 40}, [](Rect& r) { InsetRect(&r, 10, 1); }, {0, 0, 0, 0}},
    {"offset clamps", {0, 32000, 10, 32760}, [](Rect& r) { OffsetRect(&r, 100, 0); }, {0, 32100, 10, 32767}},
    {"section", {0, 0, 10, 10}, [](Rect& r) { Rect b{5, 5, 20, 20}; SectRect(&r, &b, &r); }, {5, 5, 10, 10}},
    {"disjoint section", {0, 0, 10, 10}, [](Rect& r) { Rect b{20, 20, 30, 30}; SectRect(&r, &b, &r); }, {0, 0, 0, 0}},
    {"union", {0, 0, 10, 10}, [](Rect& r) { Rect b{5, -5, 20, 8}; UnionRect(&r, &b, &r); }, {0, -5, 20, 10}},
};

class RectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectTest, Arithmetic) {
  // Works on a copy, because the parameter is const and the operation changes its argument.
  Rect r = GetParam().start;
  GetParam().op(r);
  EXPECT_TRUE(EqualRect(&r, &GetParam().expected))
      << r.top << " " << r.left << " " << r.bottom << " " << r.right;
}

INSTANTIATE_TEST_SUITE_P(Rects, RectTest, ::testing::ValuesIn(kRectCases), rowName<RectCase>);

TEST(RectPoints, HalfOpenContainment) {
  Rect r{10, 10, 20, 20};
  // Point holds v before h. The top and left edges belong to the rectangle, while v = 20 on the
  // bottom edge and h = 20 on the right edge do not.
  EXPECT_TRUE(PtInRect(Point{10, 10}, &r));
  EXPECT_FALSE(PtInRect(Point{20, 15}, &r));
  EXPECT_FALSE(PtInRect(Point{15, 20}, &r));
  // Top equals bottom, so this is empty although it is 5 wide.
  Rect empty{5, 5, 5, 10};
  EXPECT_TRUE(EmptyRect(&empty));
  EXPECT_FALSE(EmptyRect(&r));
}

TEST_F(PortTest, ImporterDrawsThePictureCentredInAControlRect) {
  // A 4 x 2 picture: left half red, right half blue.
  FSSpec spec = specFor(write("pic.png", makePNG(4, 2, [](int x, int) { return x < 2 ? kRed : kBlue; })));
  GraphicsImportComponent gi = nullptr;
  ASSERT_EQ(GetGraphicsImporterForFileWithFlags(&spec, &gi, kDontUseValidateToFindGraphicsImporter), noErr);
  Rect natural;
  // The natural bounds start at (0, 0), so right and bottom can be read as the picture's width and
  // height.
  ASSERT_EQ(GraphicsImportGetNaturalBounds(gi, &natural), noErr);
  EXPECT_EQ(natural.right, 4);
  EXPECT_EQ(natural.bottom, 2);
  // Centred in the control (10,10)-(21,17): offsets (11-4)/2 = 3, (7-2)/2 = 2.
  Rect control{10, 10, 17, 21};
  // Moving by 10 + 3 and 10 + 2 gives left 13, top 12, right 17, bottom 14. The vertical spare of
  // 5 is halved in whole numbers, which gives 2.
  Rect dest = natural;
  OffsetRect(&dest, short(control.left + (control.right - control.left - natural.right) / 2),
             short(control.top + (control.bottom - control.top - natural.bottom) / 2));
  ASSERT_EQ(GraphicsImportSetGWorld(gi, port_, nullptr), noErr);
  ASSERT_EQ(GraphicsImportSetBoundsRect(gi, &dest), noErr);
  ASSERT_EQ(GraphicsImportDraw(gi), noErr);
  // The ring check also works between the two halves, as a blue neighbour counts as not red.
  expectExactly(Rect{12, 13, 14, 15}, kRed);
  expectExactly(Rect{12, 15, 14, 17}, kBlue);

  CGImageRef image = nullptr;
  ASSERT_EQ(GraphicsImportCreateCGImage(gi, &image, 0), noErr);
  EXPECT_EQ(CGImageGetWidth(image), 4u);
  CGImageRelease(image);
  EXPECT_EQ(CloseComponent(gi), noErr);
  // A closed importer must be recognised as invalid by later calls, including a second close.
  EXPECT_EQ(CloseComponent(gi), invalidComponentID);
  EXPECT_EQ(GraphicsImportDraw(gi), invalidComponentID);
}

TEST_F(PortTest, ImporterScalesIntoItsBoundsAndDrawsIntoTheCurrentPortByDefault) {
  FSSpec spec = specFor(write("pic.gif", makeGIF(2, 2, {0x00FF00}, {0, 0, 0, 0})));
  GraphicsImportComponent gi = nullptr;
  ASSERT_EQ(GetGraphicsImporterForFile(&spec, &gi), noErr);
  CGrafPtr target = nullptr;
  GraphicsImportGetGWorld(gi, &target, nullptr);
  // No target was set, so the importer reports the port that SetUp made current.
  EXPECT_EQ(target, port_);
  Rect dest{0, 0, 8, 8};
  GraphicsImportSetBoundsRect(gi, &dest);
  ASSERT_EQ(GraphicsImportDraw(gi), noErr);
  // The 2 x 2 picture is enlarged four times. Every pixel must be pure green, so the scaling must
  // not fade the edges.
  expectExactly(Rect{0, 0, 8, 8}, kGreen);
  CloseComponent(gi);
}

// Icons with members of 16 (red), 32 (green) and 128 (blue) pixels.
class IconPlotTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Each size has its own colour, so a single pixel tells which member was chosen.
    Bytes bytes = makeICNS({{'icp4', solidPNG(16, 16, kRed)},
                            {'icp5', solidPNG(32, 32, kGreen)},
                            {'ic07', solidPNG(128, 128, kBlue)}});
    ASSERT_EQ(GetIconRefFromIconFamilyPtr(reinterpret_cast<const IconFamilyResource*>(bytes.data()),
                                          Size(bytes.size()), &icon_),
              noErr);
  }
  void TearDown() override {
    ReleaseIconRef(icon_);
    TempDirTest::TearDown();
  }
  IconRef icon_ = nullptr;
};

struct PlotCase {
  CGFloat side;
  uint32_t color;
};

// Takes the parameter through WithParamInterface, because IconPlotTest already brings the test
// base class and TestWithParam would add a second one.
class IconSizeTest : public IconPlotTest, public ::testing::WithParamInterface<PlotCase> {};

TEST_P(IconSizeTest, PlotsTheSmallestMemberThatIsLargeEnough) {
  CGContextRef c = graphics::createImageContext(200, 200);
  CGRect r = CGRectMake(0, 0, GetParam().side, GetParam().side);
  ASSERT_EQ(PlotIconRefInContext(c, &r, kAlignNone, kTransformNone, nullptr, kPlotIconRefNormalFlags, icon_), noErr);
  // Samples the middle of the icon. For a side of 17 this is 8, and row 199 - 8 = 191, since
  // contextPixel counts rows from the top.
  const int mid = int(GetParam().side / 2);
  EXPECT_EQ(graphics::contextPixel(c, mid, 199 - mid), GetParam().color);
  CGContextRelease(c);
}

// An exact match is enough: 16 takes the 16-pixel member and 17 moves up to 32. No member reaches
// 180, so the largest is enlarged.
INSTANTIATE_TEST_SUITE_P(Sizes, IconSizeTest,
                         ::testing::Values(PlotCase{12, kRed}, PlotCase{16, kRed}, PlotCase{17, kGreen},
                                           PlotCase{32, kGreen}, PlotCase{64, kBlue}, PlotCase{180, kBlue}),
                         [](const ::testing::TestParamInfo<PlotCase>& info) {
                           // Test names may hold letters, digits and underscores. Without the
                           // conversion to int the text would be "12.000000", with a dot in it.
                           return "side" + std::to_string(int(info.param.side));
                         });

TEST_F(IconPlotTest, ScaledContextNeedsTheLargerMember) {
  CGContextRef c = graphics::createImageContext(100, 100);
  CGContextScaleCTM(c, 2, 2);  // 16 units are 32 pixels
  CGRect r = CGRectMake(0, 0, 16, 16);
  ASSERT_EQ(PlotIconRefInContext(c, &r, kAlignNone, kTransformNone, nullptr, 0, icon_), noErr);
  // The member is chosen by size in pixels, not in the context's units; a choice by units would
  // give red here.
  EXPECT_EQ(graphics::contextPixel(c, 16, 99 - 16), kGreen);
  CGContextRelease(c);
}

TEST_F(IconPlotTest, NonSquareRectGetsACentredOrAlignedSquare) {
  CGContextRef c = graphics::createImageContext(100, 100);
  CGRect r = CGRectMake(0, 0, 48, 16);
  ASSERT_EQ(PlotIconRefInContext(c, &r, kAlignNone, kTransformNone, nullptr, 0, icon_), noErr);
  // Centred: the square runs from x = 16 to 32.
  EXPECT_EQ(graphics::contextPixel(c, 15, 92), 0u);
  // The square's side is the shorter one, 16, and (48 - 16) / 2 = 16 is its left edge. Row 92 is 7
  // pixels up from the bottom, near the middle of the square.
  EXPECT_EQ(graphics::contextPixel(c, 16, 92), kRed);
  EXPECT_EQ(graphics::contextPixel(c, 31, 92), kRed);
  EXPECT_EQ(graphics::contextPixel(c, 32, 92), 0u);
  CGRect right = CGRectMake(0, 50, 48, 16);
  ASSERT_EQ(PlotIconRefInContext(c, &right, kAlignRight, kTransformNone, nullptr, 0, icon_), noErr);
  // Aligned right, the square runs from x = 32 to 48. Row 42 is y = 57, inside 50..66.
  EXPECT_EQ(graphics::contextPixel(c, 31, 42), 0u);
  EXPECT_EQ(graphics::contextPixel(c, 47, 42), kRed);
  EXPECT_EQ(PlotIconRefInContext(c, &r, kAlignNone, kTransformNone, nullptr, 0, nullptr), invalidIconRefErr);
  CGContextRelease(c);
}

TEST(Handles, SizeAndResizeKeepTheBytes) {
  Handle h = NewHandle(4);
  ASSERT_NE(h, nullptr);
  (*h)[0] = 7;
  // Growing may move the block. The handle stays the same but the pointer in it can change, so the
  // bytes are read through (*h) again afterwards.
  SetHandleSize(h, 100000);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 100000);
  EXPECT_EQ((*h)[0], 7);
  // The added part of the block has to read as zero.
  EXPECT_EQ((*h)[99999], 0);
  DisposeHandle(h);
  EXPECT_EQ(NewHandle(-1), nullptr);
  // MemError reports on the most recent call, so it must be read before another memory call is
  // made.
  EXPECT_EQ(MemError(), paramErr);
  char notAHandle = 0;
  Ptr fake = &notAHandle;
  // This address did not come from NewHandle, and the call must answer 0 for it instead of
  // treating it as a real block.
  EXPECT_EQ(GetHandleSize(&fake), 0);
}

}  // namespace
