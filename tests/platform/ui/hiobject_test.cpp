// HIObject subclasses of the view class and the view framework on them:
// class registration, construction with an initialisation event, the
// view's own event handling (data, focus, typing, tracking, hits, drawing)
// and its destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ColorWellView.h"
#include "UiTestSupport.h"
#include "platform/graphics.h"
#include "platform/robot.h"
#include "platform/ui/ViewImpl.h"

namespace {

using uitest::ColorWellView;
using uitest::Str;

// RGBColor is a plain C struct without an equality operator, so the components are compared one by
// one.
bool same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// ---- Registration and construction with the bare HIObject calls ----------------

struct Bare {
  // The events the class handler sees are written here in order. The object belongs to the test
  // fixture, so the log can still be read after the view is destroyed.
  std::vector<std::string> log;
  int instanceData = 0;
  OSStatus initResult = noErr;

  // One Bare plays two parts: it is the user data given at registration and, once construction is
  // done, the instance data of the object. That is possible because each test makes at most one
  // object of its class.
  static OSStatus handler(EventHandlerCallRef call, EventRef event, void* userData) {
    if (GetEventClass(event) == kEventClassHIObject && GetEventKind(event) == kEventHIObjectConstruct) {
      auto* self = static_cast<Bare*>(userData);
      self->log.push_back("construct");
      HIObjectRef object = nullptr;
      // The construct event arrives with the new object in the instance parameter. The same
      // parameter is then overwritten with a plain pointer to the data, and that pointer is what
      // later events bring back as user data.
      GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr, sizeof object, nullptr, &object);
      if (!object) return paramErr;
      void* data = self;
      return SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof data, &data);
    }
    auto* self = static_cast<Bare*>(userData);  // the instance data from now on
    if (GetEventClass(event) == kEventClassHIObject && GetEventKind(event) == kEventHIObjectInitialize) {
      // The base class is initialised first, and its status goes into the log. In the expected
      // "initialize 42 base 0" the 42 is the caller's number and the 0 is noErr from the base.
      OSStatus base = CallNextEventHandler(call, event);
      SInt32 n = 0;
      // If the event carries no such parameter, n keeps its starting value of 0.
      GetEventParameter(event, 'numb', typeSInt32, nullptr, sizeof n, nullptr, &n);
      self->log.push_back("initialize " + std::to_string(n) + " base " + std::to_string(base));
      // A test sets this to an error to make the creation fail after the base has already been
      // initialised.
      return self->initResult;
    }
    if (GetEventClass(event) == kEventClassHIObject && GetEventKind(event) == kEventHIObjectDestruct) {
      self->log.push_back("destruct");
      return noErr;
    }
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
      self->log.push_back("class hit");
      // The hit is logged but reported as not handled, so it travels on and can still be turned
      // into the view's command.
      return eventNotHandledErr;
    }
    return eventNotHandledErr;
  }
};

// Only the hit has to be listed. The construct, initialize and destruct events reach the handler
// without being asked for, as the logs in the tests show.
const EventTypeSpec kBareEvents[] = {{kEventClassControl, kEventControlHit}};

class HIObjectTest : public uitest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A class can stay registered after its test, and a second registration under the same name is
    // refused, so each test gets a name of its own.
    ++counter;
    classID = "com.orvel.test.bare." + std::to_string(counter);
  }
  // The fixture's Bare is registered as the user data, so the class must not be instantiated once
  // the test is over.
  OSStatus registerBare(HIObjectClassRef* out = nullptr) {
    Str id(classID.c_str());
    return HIObjectRegisterSubclass(id, kHIViewClassID, 0, &Bare::handler, 1, kBareEvents, &bare, out);
  }
  // The caller's number travels in the initialisation event. This function made the event, so it
  // releases it whether or not the creation succeeded.
  OSStatus create(HIObjectRef* out, SInt32 number) {
    EventRef init = nullptr;
    CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, 0, 0, &init);
    SetEventParameter(init, 'numb', typeSInt32, sizeof number, &number);
    Str id(classID.c_str());
    OSStatus st = HIObjectCreate(id, init, out);
    ReleaseEvent(init);
    return st;
  }

  static inline int counter = 0;
  std::string classID;
  Bare bare;
};

TEST_F(HIObjectTest, RegistrationRefusesDuplicatesOtherBasesAndUnknownClasses) {
  HIObjectClassRef cls = nullptr;
  ASSERT_EQ(noErr, registerBare(&cls));
  EXPECT_NE(nullptr, cls);
  // The second attempt uses the same class name, so it must fail with the error for an existing
  // class.
  EXPECT_EQ(hiObjectClassExistsErr, registerBare());
  // A fresh name is used here so that the refusal comes from the base class and not from a
  // duplicate name.
  Str other("com.orvel.test.other");
  EXPECT_EQ(paramErr, HIObjectRegisterSubclass(other, CFSTR("com.apple.hiwindow"), 0, &Bare::handler, 0, nullptr,
                                               nullptr, nullptr));
  HIObjectRef object = nullptr;
  EXPECT_EQ(paramErr, HIObjectCreate(CFSTR("com.orvel.test.never"), nullptr, &object));
  EXPECT_EQ(nullptr, object);
  // An initialisation event of another kind is refused.
  EventRef wrong = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, 0, &wrong);
  Str id(classID.c_str());
  EXPECT_EQ(paramErr, HIObjectCreate(id, wrong, &object));
  ReleaseEvent(wrong);
  // None of the refused calls may have reached the handler, not even with a construct event.
  EXPECT_TRUE(bare.log.empty());
}

TEST_F(HIObjectTest, ConstructionRunsConstructThenInitializeWithTheCallersEventAndDestructOnDispose) {
  HIObjectClassRef cls = nullptr;
  ASSERT_EQ(noErr, registerBare(&cls));
  HIObjectRef object = nullptr;
  ASSERT_EQ(noErr, create(&object, 42));
  HIViewRef view = reinterpret_cast<HIViewRef>(object);
  EXPECT_TRUE(IsValidControlHandle(view));
  // The view and the object are one and the same thing under two types, so both must give the same
  // event target.
  EXPECT_EQ(GetControlEventTarget(view), HIObjectGetEventTarget(object));
  Str id(classID.c_str());
  EXPECT_TRUE(HIObjectIsOfClass(object, id));
  EXPECT_TRUE(HIObjectIsOfClass(object, kHIViewClassID));
  // The cast returns the instance data that the construct event handed back, not the object
  // reference itself.
  EXPECT_EQ(&bare, HIObjectDynamicCast(object, id));
  EXPECT_EQ(nullptr, HIObjectDynamicCast(object, CFSTR("com.orvel.test.never")));
  EXPECT_EQ(classID, uitest::adoptText(HIObjectCopyClassID(object)));
  // A class cannot be removed while an object of it lives. The same call succeeds at the end of
  // the test, once the window has taken the view with it.
  EXPECT_EQ(hiObjectClassHasInstancesErr, HIObjectUnregisterClass(cls));

  ASSERT_EQ(noErr, HIViewAddSubview(HIViewGetRoot(window), view));
  EXPECT_EQ(window, GetControlOwner(view));
  // Disposing of the window destroys the views embedded in it, which is what sends the destruct
  // event.
  DisposeWindow(window);
  EXPECT_FALSE(IsValidControlHandle(view));
  EXPECT_EQ((std::vector<std::string>{"construct", "initialize 42 base 0", "destruct"}), bare.log);
  EXPECT_EQ(noErr, HIObjectUnregisterClass(cls));
}

TEST_F(HIObjectTest, AFailedInitialisationDestroysTheObjectAndIsTheResult) {
  ASSERT_EQ(noErr, registerBare());
  bare.initResult = -4242;
  // The result starts as a non-null pointer, so the null found later must have been written by the
  // failing creation.
  HIObjectRef object = reinterpret_cast<HIObjectRef>(&bare);
  EXPECT_EQ(-4242, create(&object, 1));
  EXPECT_EQ(nullptr, object);
  // The object was already constructed when its initialisation failed, so it still receives a
  // destruct event.
  EXPECT_EQ((std::vector<std::string>{"construct", "initialize 1 base 0", "destruct"}), bare.log);
}

TEST_F(HIObjectTest, HandlersInstalledOnTheViewRunBeforeTheClassAndAHitStillBecomesTheCommand) {
  ASSERT_EQ(noErr, registerBare());
  HIObjectRef object = nullptr;
  ASSERT_EQ(noErr, create(&object, 0));
  HIViewRef view = reinterpret_cast<HIViewRef>(object);
  ASSERT_EQ(noErr, HIViewAddSubview(HIViewGetRoot(window), view));
  SetControlCommandID(view, 'Tcmd');
  std::vector<std::string> log;
  uitest::Recorder instance{"instance hit", &log};
  // The command handler answers noErr, which ends the event there.
  uitest::Recorder command{"command", &log, noErr};
  EventTypeSpec hit = uitest::spec(kEventClassControl, kEventControlHit);
  EventTypeSpec cmd = uitest::spec(kEventClassCommand, kEventCommandProcess);
  InstallControlEventHandler(view, &uitest::Recorder::handle, 1, &hit, &instance, nullptr);
  InstallWindowEventHandler(window, &uitest::Recorder::handle, 1, &cmd, &command, nullptr);
  ASSERT_EQ(noErr, HIViewSimulateClick(view, kControlButtonPart, 0, nullptr));
  EXPECT_EQ((std::vector<std::string>{"instance hit", "command"}), log);
  // The class handler writes to its own log, apart from the other two. Its last line shows that
  // the hit went on past the handler installed on the view.
  EXPECT_EQ("class hit", bare.log.back());
}

// ---- The framework's view --------------------------------------------------------

class ColorWellTest : public uitest::WellWindowTest {
 protected:
  // The colour as the view's control data gives it.
  RGBColor colorData() {
    // The helper returns a value, so it cannot use a fatal assertion. If the call fails, the test
    // is marked as failed and black is returned.
    RGBColor c{0, 0, 0};
    EXPECT_EQ(noErr, GetControlData(well, 0, 'colr', sizeof c, &c, nullptr));
    return c;
  }
};

TEST_F(ColorWellTest, InitialisationReadsTheEventAndSetsTheFeaturesFromTheBehaviours) {
  EXPECT_EQ((std::vector<std::string>{"initialize"}), log);
  EXPECT_TRUE(same(RGBColor{1, 2, 3}, colorData()));
  OptionBits features = 0;
  ASSERT_EQ(noErr, HIViewGetFeatures(well, &features));
  // The whole mask is compared, so a feature that was set without being asked for would fail the
  // test too.
  EXPECT_EQ(static_cast<OptionBits>(kControlSupportsFocus | kControlSupportsDragAndDrop), features);
  Boolean tracks = false;
  IsAutomaticControlDragTrackingEnabledForWindow(window, &tracks);
  EXPECT_TRUE(tracks) << "a view taking drops makes its window track control drags";
}

TEST_F(ColorWellTest, ControlDataGoesThroughTheViewsOperations) {
  RGBColor red{65535, 0, 0};
  ASSERT_EQ(noErr, SetControlData(well, 0, 'colr', sizeof red, &red));
  EXPECT_TRUE(same(red, colorData()));
  EXPECT_TRUE(HIViewGetNeedsDisplay(well));

  char small[4] = {};
  Size actual = 0;
  // Four bytes are too few for a colour of three 16-bit components. The call fails but still
  // reports the 6 bytes needed, so a caller can try again with a buffer large enough.
  EXPECT_EQ(errDataSizeMismatch, GetControlData(well, 0, 'colr', sizeof small, small, &actual));
  EXPECT_EQ(6, actual);
  EXPECT_EQ(noErr, GetControlDataSize(well, 0, 'colr', &actual));
  EXPECT_EQ(6, actual);
  EXPECT_EQ(errDataSizeMismatch, SetControlData(well, 0, 'colr', sizeof small, small));
  // The refused short write must not have changed any part of the colour.
  EXPECT_TRUE(same(red, colorData()));
  // A tag the view does not answer falls to the standard ones.
  ControlSize size = kControlSizeSmall;
  EXPECT_EQ(noErr, SetControlData(well, 0, kControlSizeTag, sizeof size, &size));
  ControlSize back = 0;
  EXPECT_EQ(noErr, GetControlData(well, 0, kControlSizeTag, sizeof back, &back, nullptr));
  EXPECT_EQ(kControlSizeSmall, back);
}

TEST_F(ColorWellTest, FocusAndTheSpaceBarOpenThePickerAndAChoiceSendsTheCommand) {
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  robot::ColorPickerAnswers picker;
  // The answers are used up in the order given: the space bar gets the blue choice and the later
  // click gets the cancel.
  picker.choose(RGBColor{0, 0, 65535});
  picker.cancel();
  ASSERT_EQ(noErr, SetKeyboardFocus(window, well, kControlFocusNextPart));
  ControlPartCode part = 0;
  HIViewGetFocusPart(well, &part);
  EXPECT_EQ(10, part);

  ASSERT_EQ(noErr, ui::automation::pressKey(window, kSpaceCharCode));
  EXPECT_TRUE(same(RGBColor{0, 0, 65535}, colorData()));
  EXPECT_EQ((std::vector<std::string>{"command"}), commandLog);
  ASSERT_EQ(1u, picker.seen().size());
  EXPECT_EQ("Well", picker.seen()[0].prompt);
  // The picker opens with the colour the view had before the choice, not with the new one.
  EXPECT_TRUE(same(RGBColor{1, 2, 3}, picker.seen()[0].initial));

  // A cancel changes nothing and sends nothing; other keys are not the
  // view's.
  ASSERT_EQ(noErr, ui::automation::click(well, 0));
  EXPECT_TRUE(same(RGBColor{0, 0, 65535}, colorData()));
  EXPECT_EQ(1u, commandLog.size());
  EXPECT_EQ(eventNotHandledErr, ui::sendTextInput(ui::asView(well), u"x"));
  // The click opened the second picker and the letter x opened none, so the count stands at 2.
  EXPECT_EQ(2u, picker.seen().size());

  ASSERT_EQ(noErr, ClearKeyboardFocus(window));
  EXPECT_EQ("focus 0", log.back());
  EXPECT_FALSE(bot.failed());
}

TEST_F(ColorWellTest, DrawIsSentWithTheContextAndStateChangesRedraw) {
  // Rendering first clears the redraw mark, so the marks checked later can only come from the
  // state changes.
  HIViewRender(well);
  ASSERT_EQ(noErr, ui::sendControlDraw(ui::asView(well), nullptr));
  EXPECT_EQ("draw", log.back());
  // Each pixel takes 4 bytes, so 8 by 8 pixels need 256 bytes in rows of 32.
  std::vector<UInt8> pixels(4 * 8 * 8);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(pixels.data(), 8, 8, 8, 32, rgb,
                                               kCGBitmapByteOrder32Host | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(rgb);
  ASSERT_NE(nullptr, context);
  ASSERT_EQ(noErr, ui::sendControlDraw(ui::asView(well), context));
  EXPECT_EQ("draw with context", log.back());
  CGContextRelease(context);
  EXPECT_FALSE(HIViewGetNeedsDisplay(well));
  HiliteControl(well, 10);
  EXPECT_TRUE(HIViewGetNeedsDisplay(well)) << "hilite changes redraw";
  // The view is rendered again because the hilite change has left it marked. Without this the
  // check after DisableControl would pass whatever that call did.
  HIViewRender(well);
  DisableControl(well);
  EXPECT_TRUE(HIViewGetNeedsDisplay(well)) << "enable changes redraw";
}

TEST_F(ColorWellTest, AFailedInitialisationLeavesNoView) {
  // This is set after the fixture has made its own view, so the creation below is the one that
  // fails.
  ColorWellView::initializeResult = -4243;
  int before = ColorWellView::destroyed;
  HIViewRef other = nullptr;
  EXPECT_EQ(-4243, ColorWellView::create(nullptr, RGBColor{0, 0, 0}, &log, &other));
  // The counter is shared by all views of the class, so the test compares it with the value from
  // before and not with a fixed number.
  EXPECT_EQ(before + 1, ColorWellView::destroyed);
  EXPECT_EQ("destruct", log.back());
}

// ---- Theme drawing the views use --------------------------------------------------

// A 40 x 40 bitmap, cleared, to draw a button over (10, 10, 20, 20) in.
class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // The context draws straight into the vector, 40 pixels of 4 bytes or 160 bytes to a row, so
    // the vector must not be resized while the context exists. Host byte order with alpha first
    // lets each pixel be read as one ARGB number on any processor.
    context = CGBitmapContextCreate(pixels.data(), 40, 40, 8, 160, rgb,
                                    kCGBitmapByteOrder32Host | kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    ASSERT_NE(nullptr, context);
  }
  void TearDown() override { CGContextRelease(context); }
  // The pixel (ARGB) at device x, y (y up).
  UInt32 at(int x, int y) const { return pixels[static_cast<size_t>((39 - y) * 40 + x)]; }
  static int red(UInt32 argb) { return static_cast<int>((argb >> 16) & 0xFF); }
  // All other fields start at zero, the version included, and the drawing call accepts version 0.
  HIThemeButtonDrawInfo button(ThemeDrawState state, ThemeButtonAdornment adornment = kThemeAdornmentNone) {
    HIThemeButtonDrawInfo info{};
    info.state = state;
    info.kind = kThemeSmallBevelButton;
    info.adornment = adornment;
    return info;
  }

  std::vector<UInt32> pixels = std::vector<UInt32>(40 * 40, 0);
  CGContextRef context = nullptr;
  const HIRect bounds = CGRectMake(10, 10, 20, 20);
};

TEST_F(ThemeTest, ABevelButtonFillsItsBoundsInsideAFrameDarkerWhenPressedLighterWhenInactive) {
  int face[3] = {0, 0, 0};
  // The states run from the lightest expected face to the darkest, so the two comparisons after
  // the loop check neighbours in this order.
  const ThemeDrawState states[3] = {kThemeStateInactive, kThemeStateActive, kThemeStatePressed};
  for (int i = 0; i < 3; ++i) {
    HIThemeButtonDrawInfo info = button(states[i]);
    HIRect label = CGRectZero;
    ASSERT_EQ(noErr, HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, &label));
    EXPECT_TRUE(CGRectContainsRect(bounds, label));
    EXPECT_FALSE(CGRectEqualToRect(bounds, label)) << "the label area lies inside the frame";
    face[i] = red(at(20, 20));
    EXPECT_EQ(0xFFu, at(20, 20) >> 24) << "opaque";
    // The bounds run from 10 to 30, so x = 10 is the leftmost column, where the frame is, while
    // (20, 20) lies in the middle of the face.
    EXPECT_LT(red(at(10, 20)), face[i]) << "the frame is darker than the face";
    EXPECT_EQ(0u, at(8, 20)) << "nothing outside the bounds without the focus adornment";
  }
  EXPECT_GT(face[0], face[1]);
  EXPECT_GT(face[1], face[2]);
}

TEST_F(ThemeTest, TheFocusRingLiesOutsideTheRectangleAndOnlyWhenFocused) {
  // The unfocused call must succeed and still leave every pixel clear.
  ASSERT_EQ(noErr, HIThemeDrawFocusRect(&bounds, false, context, kHIThemeOrientationNormal));
  EXPECT_EQ(std::vector<UInt32>(40 * 40, 0), pixels) << "no focus, nothing drawn";
  ASSERT_EQ(noErr, HIThemeDrawFocusRect(&bounds, true, context, kHIThemeOrientationNormal));
  // The ring shows two pixels left of the rectangle and just above its top edge at 30, but it is
  // narrow: at x = 4, six pixels out, nothing is drawn.
  EXPECT_NE(0u, at(8, 20));
  EXPECT_NE(0u, at(20, 31));
  EXPECT_EQ(0u, at(20, 20)) << "the inside is left as it was";
  EXPECT_EQ(0u, at(4, 20));

  HIThemeButtonDrawInfo focused = button(kThemeStateActive, kThemeAdornmentFocus);
  // The ring drawn above has already coloured the pixel checked below, so the bitmap is cleared
  // before the button is drawn.
  std::fill(pixels.begin(), pixels.end(), 0u);
  ASSERT_EQ(noErr, HIThemeDrawButton(&bounds, &focused, context, kHIThemeOrientationNormal, nullptr));
  EXPECT_NE(0u, at(8, 20)) << "the focus adornment draws the ring";
}

TEST_F(ThemeTest, KindsNotOfferedAndBadArgumentsDrawNothing) {
  HIThemeButtonDrawInfo info = button(kThemeStateActive);
  info.kind = 1;  // a check box
  EXPECT_EQ(paramErr, HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, nullptr));
  info = button(kThemeStateActive);
  info.version = 1;
  EXPECT_EQ(paramErr, HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, nullptr));
  // The version is put back to a good value, so the null argument is the only thing wrong in each
  // of the calls that follow.
  info.version = 0;
  EXPECT_EQ(paramErr, HIThemeDrawButton(nullptr, &info, context, kHIThemeOrientationNormal, nullptr));
  EXPECT_EQ(paramErr, HIThemeDrawButton(&bounds, &info, nullptr, kHIThemeOrientationNormal, nullptr));
  EXPECT_EQ(paramErr, HIThemeDrawFocusRect(&bounds, true, nullptr, kHIThemeOrientationNormal));
  // One look at the bitmap covers all five calls, since anything drawn by any of them would still
  // be there.
  EXPECT_EQ(std::vector<UInt32>(40 * 40, 0), pixels);
}

}  // namespace
