// Drawing contexts: pixels land where the CG coordinates (origin bottom
// left, y up) say, the graphics state saves and restores, and bitmap
// contexts accept exactly the layouts they can keep.
#include <cmath>

#include "GraphicsTestSupport.h"

namespace {

using namespace gtest_graphics;

constexpr int kW = 40, kH = 30;

// A transparent kW x kH context over our own memory, as the callers make
// them (premultiplied first, host order).
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    space_ = CGColorSpaceCreateDeviceRGB();
    pixels_.assign(size_t(kW * kH), 0);
    c_ = CGBitmapContextCreate(pixels_.data(), kW, kH, 8, kW * 4, space_,
                               kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    CGContextRelease(c_);
    CGColorSpaceRelease(space_);
  }
  // The pixel at (x, y) counted from the top row of the memory.
  uint32_t top(int x, int y) { return graphics::contextPixel(c_, x, y); }
  // The pixel at CG device coordinates (x, y), y from the bottom.
  uint32_t at(int x, int y) { return top(x, kH - 1 - y); }

  CGColorSpaceRef space_ = nullptr;
  std::vector<uint32_t> pixels_;
  CGContextRef c_ = nullptr;
};

TEST_F(ContextTest, FillRectUsesBottomLeftOriginInCallerMemory) {
  CGContextSetRGBFillColor(c_, 1, 0, 0, 1);
  CGContextFillRect(c_, CGRectMake(2, 3, 4, 5));
  EXPECT_EQ(at(2, 3), kRed);
  EXPECT_EQ(at(5, 7), kRed);
  EXPECT_EQ(at(6, 7), 0u);
  EXPECT_EQ(at(5, 8), 0u);
  EXPECT_EQ(at(1, 3), 0u);
  // The caller's memory holds the same pixels: row 0 is the top.
  CGContextFlush(c_);
  EXPECT_EQ(pixels_[size_t((kH - 1 - 3) * kW + 2)], 0xFFFF0000u);
  EXPECT_EQ(CGBitmapContextGetData(c_), pixels_.data());
}

TEST_F(ContextTest, ColoursClampAndGrayFills) {
  CGContextSetRGBFillColor(c_, 255, -3, 255, 1);  // clamps to magenta
  CGContextFillRect(c_, CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(at(0, 0), 0xFFFF00FFu);
  CGContextSetGrayFillColor(c_, 1, 1);
  CGContextFillRect(c_, CGRectMake(1, 0, 1, 1));
  EXPECT_EQ(at(1, 0), kWhite);
}

TEST_F(ContextTest, TransformsMoveAndScaleAndSaveRestoreBringThemBack) {
  CGContextSaveGState(c_);
  CGContextTranslateCTM(c_, 10, 5);
  CGContextScaleCTM(c_, 2, 3);
  CGContextSetRGBFillColor(c_, 0, 0, 1, 1);
  CGContextFillRect(c_, CGRectMake(0, 0, 2, 2));  // device (10,5)-(14,11)
  CGAffineTransform ctm = CGContextGetCTM(c_);
  EXPECT_TRUE(CGAffineTransformEqualToTransform(ctm, CGAffineTransformMake(2, 0, 0, 3, 10, 5)));
  CGContextRestoreGState(c_);
  EXPECT_EQ(at(10, 5), kBlue);
  EXPECT_EQ(at(13, 10), kBlue);
  EXPECT_EQ(at(14, 10), 0u);
  EXPECT_EQ(at(13, 11), 0u);
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(c_)));
  // The fill colour came back too: black.
  CGContextFillRect(c_, CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(at(0, 0), kBlack);
  // A restore without a save changes nothing.
  CGContextTranslateCTM(c_, 1, 1);
  CGContextRestoreGState(c_);
  EXPECT_EQ(CGContextGetCTM(c_).tx, 1);
}

TEST_F(ContextTest, RotationAndConcatFollowTheY_UpSpace) {
  // A quarter turn counter-clockwise about (20, 10) takes the point one
  // unit right of the centre to one unit above it.
  CGContextTranslateCTM(c_, 20, 10);
  CGContextRotateCTM(c_, M_PI / 2);
  CGContextSetRGBFillColor(c_, 0, 1, 0, 1);
  CGContextFillRect(c_, CGRectMake(4, -1, 2, 2));  // around (5, 0) -> (20, 15)
  EXPECT_EQ(at(20, 15), kGreen);
  EXPECT_EQ(at(25, 10), 0u);
  CGContextConcatCTM(c_, CGAffineTransformInvert(CGContextGetCTM(c_)));
  CGAffineTransform back = CGContextGetCTM(c_);
  EXPECT_NEAR(back.a, 1, 1e-9);
  EXPECT_NEAR(back.b, 0, 1e-9);
  EXPECT_NEAR(back.tx, 0, 1e-9);
  EXPECT_NEAR(back.ty, 0, 1e-9);
}

TEST_F(ContextTest, StrokeRectPutsTheLineOnTheEdges) {
  CGContextSetRGBStrokeColor(c_, 1, 0, 0, 1);
  CGContextStrokeRectWithWidth(c_, CGRectMake(5, 5, 10, 10), 2);  // covers 4..6 and 14..16
  EXPECT_EQ(at(4, 10), kRed);
  EXPECT_EQ(at(5, 10), kRed);
  EXPECT_EQ(at(15, 10), kRed);
  EXPECT_EQ(at(10, 4), kRed);
  EXPECT_EQ(at(10, 15), kRed);
  EXPECT_EQ(at(10, 10), 0u);
  EXPECT_EQ(at(3, 10), 0u);
  EXPECT_EQ(at(16, 10), 0u);
}

TEST_F(ContextTest, PathsFillStrokeAndClear) {
  // A triangle, filled and stroked in one call.
  CGContextBeginPath(c_);
  CGContextMoveToPoint(c_, 0, 0);
  CGContextAddLineToPoint(c_, 20, 0);
  CGContextAddLineToPoint(c_, 0, 20);
  CGContextClosePath(c_);
  EXPECT_FALSE(CGContextIsPathEmpty(c_));
  CGContextSetRGBFillColor(c_, 0, 0, 1, 1);
  CGContextDrawPath(c_, kCGPathFill);
  EXPECT_TRUE(CGContextIsPathEmpty(c_));
  EXPECT_EQ(at(3, 3), kBlue);
  EXPECT_EQ(at(15, 15), 0u);
  // An ellipse: its centre is painted, the rectangle's corner is not.
  CGContextSetRGBFillColor(c_, 0, 1, 0, 1);
  CGContextFillEllipseInRect(c_, CGRectMake(20, 0, 20, 20));
  EXPECT_EQ(at(30, 10), kGreen);
  EXPECT_EQ(at(20, 0), 0u);
  EXPECT_EQ(at(39, 19), 0u);
  // A circle through AddArc.
  CGContextBeginPath(c_);
  CGContextAddArc(c_, 10, 25, 4, 0, 2 * M_PI, 0);
  CGContextFillPath(c_);
  EXPECT_EQ(at(10, 25), kGreen);
  // Clear makes pixels transparent whatever the colour.
  CGContextClearRect(c_, CGRectMake(28, 8, 4, 4));
  EXPECT_EQ(at(30, 10), 0u);
  EXPECT_EQ(at(30, 13), kGreen);
}

TEST_F(ContextTest, ClipLimitsDrawingUntilRestore) {
  CGContextSaveGState(c_);
  CGContextClipToRect(c_, CGRectMake(10, 10, 5, 5));
  CGRect box = CGContextGetClipBoundingBox(c_);
  EXPECT_TRUE(CGRectEqualToRect(box, CGRectMake(10, 10, 5, 5)));
  CGContextSetRGBFillColor(c_, 1, 0, 0, 1);
  CGContextFillRect(c_, CGRectMake(0, 0, kW, kH));
  EXPECT_EQ(at(10, 10), kRed);
  EXPECT_EQ(at(14, 14), kRed);
  EXPECT_EQ(at(9, 10), 0u);
  EXPECT_EQ(at(15, 14), 0u);
  CGContextRestoreGState(c_);
  // The clip is gone, and so is the colour set inside the saved state.
  CGContextFillRect(c_, CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(at(0, 0), kBlack);
}

TEST_F(ContextTest, ClipToRectKeepsTheCurrentPath) {
  CGContextBeginPath(c_);
  CGContextAddRect(c_, CGRectMake(0, 0, 4, 4));
  CGContextClipToRect(c_, CGRectMake(0, 0, 2, 2));
  CGContextFillPath(c_);
  EXPECT_EQ(at(1, 1), kBlack);
  EXPECT_EQ(at(3, 3), 0u);
}

TEST_F(ContextTest, AlphaMultipliesFillsAndImages) {
  CGContextSetAlpha(c_, 0.5);
  CGContextSetRGBFillColor(c_, 1, 1, 1, 1);
  CGContextFillRect(c_, CGRectMake(0, 0, 2, 2));
  EXPECT_NEAR(int(at(0, 0) >> 24), 128, 1);
  Bytes png = solidPNG(2, 2, kRed);
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, png.data(), png.size(), nullptr);
  CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  CGContextDrawImage(c_, CGRectMake(10, 10, 2, 2), image);
  const uint32_t p = at(10, 10);
  EXPECT_NEAR(int(p >> 24), 128, 1);
  EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u);
  CGImageRelease(image);
}

TEST_F(ContextTest, ImageIsDrawnUprightAndScaledIntoTheRectangle) {
  // 2 x 2: top row red and green, bottom row blue and white.
  Bytes png = makePNG(2, 2, [](int x, int y) { return y == 0 ? (x == 0 ? kRed : kGreen) : (x == 0 ? kBlue : kWhite); });
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, png.data(), png.size(), nullptr);
  CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  // Centred in a 20 x 10 area at (10, 10), drawn at 4 x 4 pixels per pixel.
  const CGRect area = CGRectMake(10, 10, 20, 10);
  CGContextDrawImage(c_, CGRectMake(CGRectGetMidX(area) - 4, CGRectGetMidY(area) - 4, 8, 8), image);
  EXPECT_EQ(at(16, 21), 0u);  // above: untouched
  EXPECT_EQ(at(16, 18), kRed);  // top left quarter
  EXPECT_EQ(at(23, 18), kGreen);
  EXPECT_EQ(at(16, 12), kBlue);
  EXPECT_EQ(at(23, 12), kWhite);
  EXPECT_EQ(at(15, 12), 0u);
  EXPECT_EQ(at(24, 12), 0u);
  CGImageRelease(image);
}

TEST_F(ContextTest, BitmapImageCopiesThePixels) {
  CGContextSetRGBFillColor(c_, 0, 1, 0, 1);
  CGContextFillRect(c_, CGRectMake(0, 0, 1, 1));
  CGImageRef image = CGBitmapContextCreateImage(c_);
  ASSERT_NE(image, nullptr);
  CGContextClearRect(c_, CGRectMake(0, 0, kW, kH));
  EXPECT_EQ(CGImageGetWidth(image), size_t(kW));
  EXPECT_EQ(imagePixel(image, 0, kH - 1), kGreen);
  CGImageRelease(image);
}

struct BitmapLayout {
  const char* name;
  size_t bitsPerComponent;
  size_t bytesPerRow;
  CGBitmapInfo info;
  bool callerMemory;
  bool accepted;
};

const BitmapLayout kLayouts[] = {
    {"premultiplied first, host order", 8, 16, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, true, true},
    {"skip first, host order", 8, 16, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Host, true, true},
    {"padded rows", 8, 32, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, true, true},
    {"own memory, any row length", 8, 0, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, false, true},
    {"rows too short", 8, 12, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, true, false},
    {"rows not a multiple of 4", 8, 18, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, true, false},
    {"16 bits per component", 16, 32, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, true, false},
    {"premultiplied last", 8, 16, kCGImageAlphaPremultipliedLast, true, false},
    {"no alpha", 8, 16, kCGImageAlphaNone, true, false},
};

class BitmapLayoutTest : public ::testing::TestWithParam<BitmapLayout> {};

TEST_P(BitmapLayoutTest, AcceptsOnlyKeptLayouts) {
  const BitmapLayout& l = GetParam();
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  std::vector<uint32_t> memory(64, 0);
  CGContextRef c = CGBitmapContextCreate(l.callerMemory ? memory.data() : nullptr, 4, 4, l.bitsPerComponent,
                                         l.bytesPerRow, space, l.info);
  EXPECT_EQ(c != nullptr, l.accepted);
  if (c) {
    EXPECT_EQ(CGBitmapContextGetWidth(c), 4u);
    EXPECT_EQ(CGBitmapContextGetHeight(c), 4u);
    if (l.callerMemory) {
      EXPECT_EQ(CGBitmapContextGetBytesPerRow(c), l.bytesPerRow);
    }
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    EXPECT_EQ(graphics::contextPixel(c, 3, 3), kBlack);
  }
  CGContextRelease(c);
  CGColorSpaceRelease(space);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BitmapLayoutTest, ::testing::ValuesIn(kLayouts), rowName<BitmapLayout>);

TEST(ContextRefs, NullAndForeignReferencesAreIgnored) {
  CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
  CGContextSaveGState(nullptr);
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(nullptr)));
  EXPECT_EQ(CGBitmapContextCreate(nullptr, 0, 4, 8, 0, nullptr, 0), nullptr);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // Not a context: the calls refuse it rather than treat it as one.
  CGContextFillRect(reinterpret_cast<CGContextRef>(space), CGRectMake(0, 0, 1, 1));
  EXPECT_EQ(CGBitmapContextGetData(reinterpret_cast<CGContextRef>(space)), nullptr);
  CGColorSpaceRelease(space);
  CGContextRef c = graphics::createImageContext(3, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CGContextRetain(c), c);
  CGContextRelease(c);
  CGContextRelease(c);
}

TEST(AffineTransforms, HelpersComposeInOrder) {
  CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 1, 1);
  CGPoint p = CGPointApplyAffineTransform(CGPointMake(0, 0), t);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 3);
  CGAffineTransform inv = CGAffineTransformInvert(t);
  CGPoint q = CGPointApplyAffineTransform(p, inv);
  EXPECT_NEAR(q.x, 0, 1e-12);
  EXPECT_NEAR(q.y, 0, 1e-12);
  CGRect r = CGRectApplyAffineTransform(CGRectMake(0, 0, 1, 1), CGAffineTransformMakeRotation(M_PI));
  EXPECT_NEAR(r.origin.x, -1, 1e-12);
  EXPECT_NEAR(r.size.width, 1, 1e-12);
  // A singular transform comes back unchanged.
  CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
  EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(singular), singular));
}

}  // namespace
