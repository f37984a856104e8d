// The colour swatch in a real window: its data and their sizes, hit tests
// and regions, focus parts, the colour picker on a click and on the space
// bar, drops (with and without a colour, and one drag after another), and
// dragging its colour onto another swatch.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "panels/watermark/ColorSwatch.h"
#include "platform/robot.h"
#include "platform/ui/Automation.h"

// Colours compare component by component (found by argument lookup).
inline bool operator==(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

namespace {

class Swatch : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect bounds{100, 100, 300, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute | kWindowCompositingAttribute,
                              &bounds, &window_),
              noErr);
    const CGRect frame = CGRectMake(281, 43, 53, 30);
    ASSERT_EQ(HIColorSwatchCreate(window_, &frame, RGBColor{0, 0, 65535}, &swatch_), noErr);
    SetControlCommandID(swatch_, 'Vswh');
    static const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(window_, &Swatch::onCommand, 1, &kCommand, this, NULL);
    ShowWindow(window_);
  }
  void TearDown() override { DisposeWindow(window_); }

  static OSStatus onCommand(EventHandlerCallRef, EventRef event, void* self) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof command, NULL, &command);
    static_cast<Swatch*>(self)->commands_.push_back(command.commandID);
    return noErr;
  }
  RGBColor color() const {
    RGBColor c{1, 1, 1};
    EXPECT_EQ(HIColorSwatchGetColor(swatch_, &c), noErr);
    return c;
  }

  WindowRef window_ = NULL;
  ControlRef swatch_ = NULL;
  std::vector<UInt32> commands_;
};

TEST_F(Swatch, DataHaveTheirSizesAndTheKindIsTheSwatchs) {
  EXPECT_EQ(color(), (RGBColor{0, 0, 65535}));
  EXPECT_EQ(HIColorSwatchSetColor(swatch_, RGBColor{1, 2, 3}), noErr);
  EXPECT_EQ(color(), (RGBColor{1, 2, 3}));
  struct Case {
    OSType tag;
    Size bufferSize;
    OSStatus status;
    Size reported;
  };
  for (const Case& c : {Case{'colr', 4, errDataSizeMismatch, 6}, Case{'colr', 8, errDataSizeMismatch, 6},
                        Case{'colr', 6, noErr, 6}, Case{'kind', 8, noErr, 8}, Case{'kind', 6, errDataSizeMismatch, 8}}) {
    SCOPED_TRACE(testing::Message() << c.bufferSize);
    UInt8 buffer[16] = {};
    Size reported = 0;
    EXPECT_EQ(GetControlData(swatch_, 0, c.tag, c.bufferSize, buffer, &reported), c.status);
    EXPECT_EQ(reported, c.reported);
  }
  ControlKind kind{};
  Size size = 0;
  ASSERT_EQ(GetControlData(swatch_, 0, 'kind', sizeof kind, &kind, &size), noErr);
  EXPECT_EQ(kind.signature, OSType('cSwh'));
  EXPECT_EQ(kind.kind, OSType('cSwh'));
  // Setting with the wrong size is refused and changes nothing.
  UInt8 four[4] = {9, 9, 9, 9};
  EXPECT_EQ(SetControlData(swatch_, 0, 'colr', 4, four), errDataSizeMismatch);
  EXPECT_EQ(color(), (RGBColor{1, 2, 3}));
  EXPECT_TRUE(commands_.empty());  // the program's own changes send nothing
}

// Sends the view one control event of the kind, set up by fill; the event
// is given to read for the answer.
template <typename Fill, typename Read>
OSStatus sendToView(ControlRef view, UInt32 kind, Fill fill, Read read) {
  TCarbonEvent e(kEventClassControl, kind);
  e.SetParameter(kEventParamDirectObject, typeControlRef, view);
  fill(e);
  OSStatus st = e.SendTo(GetControlEventTarget(view));
  read(e);
  return st;
}

TEST_F(Swatch, HitTestsRegionsAndSize) {
  ASSERT_NE(ColorSwatch::Of(swatch_), nullptr);
  struct Hit {
    CGFloat x, y;
    ControlPartCode part;
  };
  for (const Hit& h : {Hit{0, 0, 10}, Hit{52, 29, 10}, Hit{26, 15, 10}, Hit{53, 15, 0}, Hit{-1, 3, 0}}) {
    ControlPartCode part = -99;
    sendToView(
        swatch_, kEventControlHitTest,
        [&](TCarbonEvent& e) { e.SetParameter(kEventParamMouseLocation, typeHIPoint, CGPointMake(h.x, h.y)); },
        [&](TCarbonEvent& e) { e.GetParameter(kEventParamControlPart, typeControlPartCode, &part); });
    EXPECT_EQ(part, h.part) << h.x << "," << h.y;
  }
  struct Region {
    ControlPartCode part;
    OSStatus status;
    CGRect rect;
  };
  for (const Region& r : {Region{-1, noErr, CGRectMake(0, 0, 53, 30)}, Region{-2, noErr, CGRectMake(0, 0, 53, 30)},
                          Region{10, noErr, CGRectMake(0, 0, 53, 30)}, Region{26, noErr, CGRectMake(5, 5, 43, 20)},
                          Region{7, errInvalidPartCode, CGRectZero}}) {
    HIRect got = CGRectZero;
    const OSStatus st = sendToView(
        swatch_, kEventControlGetPartBounds,
        [&](TCarbonEvent& e) { e.SetParameter(kEventParamControlPart, typeControlPartCode, r.part); },
        [&](TCarbonEvent& e) { e.GetParameter(kEventParamControlPartBounds, typeHIRect, &got); });
    EXPECT_EQ(st, r.status) << r.part;
    if (r.status == noErr) {
      EXPECT_TRUE(CGRectEqualToRect(got, r.rect)) << r.part;
    }
  }
  HISize minimum{0, 0};
  sendToView(
      swatch_, kEventControlGetSizeConstraints, [](TCarbonEvent&) {},
      [&](TCarbonEvent& e) { e.GetParameter(kEventParamMinimumSize, typeHISize, &minimum); });
  EXPECT_EQ(minimum.width, 20);
  EXPECT_EQ(minimum.height, 20);
}

TEST_F(Swatch, FocusPartsFollowTheRequestAndFocusEverything) {
  ColorSwatch* view = ColorSwatch::Of(swatch_);
  struct Step {
    ControlPartCode asked;
    bool everything;
    ControlPartCode result;
  };
  const Step steps[] = {
      {10, false, 10},  // focused
      {-1, true, 0},    // next, already focused: loses it
      {-1, true, 10},   // next, not focused, everything: takes it
      {0, false, 0},    // none
      {-2, false, 0},   // previous without focusing everything: stays off
      {10, false, 10},
      {26, false, 0},   // any other part unfocuses
  };
  for (const Step& s : steps) {
    ControlPartCode result = -99;
    const OSStatus st = sendToView(
        swatch_, kEventControlSetFocusPart,
        [&](TCarbonEvent& e) {
          e.SetParameter(kEventParamControlPart, typeControlPartCode, s.asked);
          e.SetParameter(kEventParamControlFocusEverything, typeBoolean, Boolean(s.everything));
        },
        [&](TCarbonEvent& e) { e.GetParameter(kEventParamControlPart, typeControlPartCode, &result); });
    ASSERT_EQ(st, noErr);
    EXPECT_EQ(result, s.result) << s.asked << (s.everything ? " everything" : "");
    EXPECT_EQ(view->focusPart(), s.result);
  }
}

TEST_F(Swatch, ClickAndSpaceBarOpenThePickerAndACancelSendsNothing) {
  robot::ColorPickerAnswers picker;
  picker.choose(RGBColor{65535, 0, 0});
  ASSERT_EQ(ui::automation::click(swatch_, 10), noErr);
  EXPECT_EQ(color(), (RGBColor{65535, 0, 0}));
  EXPECT_EQ(commands_, std::vector<UInt32>{'Vswh'});

  ASSERT_EQ(SetKeyboardFocus(window_, swatch_, 10), noErr);
  picker.choose(RGBColor{0, 65535, 0});
  ASSERT_EQ(ui::automation::pressKey(window_, kSpaceCharCode), noErr);
  EXPECT_EQ(color(), (RGBColor{0, 65535, 0}));
  EXPECT_EQ(commands_.size(), 2u);

  picker.cancel();
  ui::automation::click(swatch_, 10);
  EXPECT_EQ(color(), (RGBColor{0, 65535, 0}));
  EXPECT_EQ(commands_.size(), 2u);
  ASSERT_EQ(picker.seen().size(), 3u);
  // Each picker starts from the colour shown.
  EXPECT_EQ(picker.seen()[0].initial, (RGBColor{0, 0, 65535}));
  EXPECT_EQ(picker.seen()[1].initial, (RGBColor{65535, 0, 0}));
}

TEST_F(Swatch, DropsTakeA6ByteColourAndEachDragIsJudgedOnItsOwn) {
  EXPECT_EQ(robot::dropColor(swatch_, RGBColor{100, 200, 300}), noErr);
  EXPECT_EQ(color(), (RGBColor{100, 200, 300}));
  EXPECT_EQ(commands_.size(), 1u);
  EXPECT_FALSE(ColorSwatch::Of(swatch_)->dragHilite());

  // Without a 6-byte 'colr' flavour: refused, unchanged.
  struct Bad {
    const char* name;
    FlavorType type;
    Size size;
  };
  for (const Bad& b : {Bad{"text", 'utxt', 6}, Bad{"short colour", 'colr', 4}, Bad{"long colour", 'colr', 8}}) {
    SCOPED_TRACE(b.name);
    DragRef drag = NULL;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const UInt8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    AddDragItemFlavor(drag, 1, b.type, bytes, b.size, 0);
    EXPECT_EQ(robot::dropDrag(swatch_, drag), dragNotAcceptedErr);
    DisposeDrag(drag);
    EXPECT_EQ(color(), (RGBColor{100, 200, 300}));
  }
  // One drag after another, each disposed before the next is made (so the
  // next may well get the same reference): each brings its own colour.
  for (UInt16 i = 1; i <= 3; ++i) {
    DragRef drag = NULL;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const RGBColor c{UInt16(i * 1000), 0, 0};
    AddDragItemFlavor(drag, 7, 'utxt', "ab", 2, 0);
    AddDragItemFlavor(drag, 7, 'colr', &c, 6, 0);  // on the item's second flavour
    EXPECT_EQ(robot::dropDrag(swatch_, drag), noErr);
    DisposeDrag(drag);
    EXPECT_EQ(color(), c);
  }
  // One reference standing for two drags (a reference may be reused): the
  // second drop brings the second colour, not what the first one carried.
  DragRef drag = NULL;
  ASSERT_EQ(NewDrag(&drag), noErr);
  const RGBColor first{1, 2, 3}, second{4, 5, 6};
  AddDragItemFlavor(drag, 1, 'colr', &first, 6, 0);
  EXPECT_EQ(robot::dropDrag(swatch_, drag), noErr);
  EXPECT_EQ(color(), first);
  ASSERT_EQ(SetDragItemFlavorData(drag, 1, 'colr', &second, 6, 0), noErr);
  EXPECT_EQ(robot::dropDrag(swatch_, drag), noErr);
  EXPECT_EQ(color(), second);
  DisposeDrag(drag);
  EXPECT_EQ(commands_.size(), 6u);
}

TEST_F(Swatch, PressAndMoveDragsTheColourOntoAnotherSwatch) {
  const CGRect frame = CGRectMake(20, 43, 53, 30);
  ControlRef other = NULL;
  ASSERT_EQ(HIColorSwatchCreate(window_, &frame, RGBColor{0, 0, 0}, &other), noErr);
  HIColorSwatchSetColor(swatch_, RGBColor{4000, 5000, 6000});
  robot::DragGesture g = robot::dragFrom(swatch_, other);
  EXPECT_TRUE(g.started);
  EXPECT_EQ(g.drop, noErr);
  EXPECT_EQ(g.colorFlavor.size(), 6u);
  RGBColor got{0, 0, 0};
  ASSERT_EQ(HIColorSwatchGetColor(other, &got), noErr);
  EXPECT_EQ(got, (RGBColor{4000, 5000, 6000}));
  // Dragging away is no click: no picker, the source unchanged.
  EXPECT_EQ(color(), (RGBColor{4000, 5000, 6000}));
}

}  // namespace

namespace {

// The pixel (0xAARRGGBB) of a PNG file at (x, y), y from the top.
uint32_t pngPixel(const std::string& path, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  uint32_t p = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
      y < cairo_image_surface_get_height(s)) {
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    p = reinterpret_cast<const uint32_t*>(row)[x];
  }
  cairo_surface_destroy(s);
  return p;
}

TEST_F(Swatch, DrawsItsColourInsideTheBevel) {
  SizeWindow(window_, 400, 200, false);
  const std::string file = (std::filesystem::temp_directory_path() / ("swatch-" + std::to_string(::getpid()) + ".png"))
                               .string();
  std::string error;
  ASSERT_TRUE(robot::saveWindowPNG(window_, file, &error)) << error;
  EXPECT_EQ(pngPixel(file, 281 + 26, 43 + 15), 0xFF0000FFu);  // the colour area
  EXPECT_NE(pngPixel(file, 281 + 2, 43 + 2), 0xFF0000FFu);    // the bevel around it
  EXPECT_EQ(pngPixel(file, 281 - 3, 43 + 15), 0xFFFFFFFFu);   // the window beside it
  HIColorSwatchSetColor(swatch_, RGBColor{65535, 0, 0});
  ASSERT_TRUE(robot::saveWindowPNG(window_, file, &error)) << error;
  EXPECT_EQ(pngPixel(file, 281 + 26, 43 + 15), 0xFFFF0000u);
  // Disabled, the colour is shown faded.
  DisableControl(swatch_);
  ASSERT_TRUE(robot::saveWindowPNG(window_, file, &error)) << error;
  const uint32_t faded = pngPixel(file, 281 + 26, 43 + 15);
  EXPECT_EQ((faded >> 16) & 0xFF, 0xFFu);
  EXPECT_GT(faded & 0xFF, 0x90u);
  std::filesystem::remove(file);
}

}  // namespace
