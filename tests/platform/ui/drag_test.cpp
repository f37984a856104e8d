// Drag and drop: the drag records, the control drag events a drop sends
// through the dispatch, and the robot dropping a colour or dragging one
// view's colour onto another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColorWellView.h"
#include "UiTestSupport.h"
#include "platform/graphics.h"
#include "platform/robot.h"

namespace {

using uitest::ColorWellView;

// Compares field by field, since RGBColor is a plain C struct without an equality operator.
bool same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// An owned drag.
struct Drag {
  Drag() { NewDrag(&ref); }
  // The drag goes at the end of the scope, also when an assertion leaves the test early. A test
  // must not dispose the same drag by hand, as a second disposal is refused.
  ~Drag() { DisposeDrag(ref); }
  DragRef ref = nullptr;
};

TEST(DragRecordTest, ItemsAndFlavoursKeepTheirOrderAndBytes) {
  Drag d;
  const char abc[] = "abc";
  // Items are not created separately: the first flavour added under a new reference number makes
  // the item. These calls give item 7 two flavours and item 3 one.
  ASSERT_EQ(noErr, AddDragItemFlavor(d.ref, 7, 'TEXT', abc, 3, flavorSenderOnly));
  ASSERT_EQ(noErr, AddDragItemFlavor(d.ref, 7, 'utxt', nullptr, 0, 0));
  ASSERT_EQ(noErr, AddDragItemFlavor(d.ref, 3, 'TEXT', "z", 1, 0));
  // A type may occur once per item, so 'TEXT' is refused for item 7 but was accepted for item 3.
  // Different flags do not make it a new flavour.
  EXPECT_EQ(duplicateFlavorErr, AddDragItemFlavor(d.ref, 7, 'TEXT', abc, 3, 0));

  UInt16 items = 0, flavors = 0;
  ASSERT_EQ(noErr, CountDragItems(d.ref, &items));
  EXPECT_EQ(2, items);
  DragItemRef first = 0, second = 0;
  // Positions count from 1 and follow the order of adding, not the reference numbers, so 7 comes
  // before 3. Position 3 is past the end and an error.
  ASSERT_EQ(noErr, GetDragItemReferenceNumber(d.ref, 1, &first));
  ASSERT_EQ(noErr, GetDragItemReferenceNumber(d.ref, 2, &second));
  EXPECT_EQ(7u, first);
  EXPECT_EQ(3u, second);
  EXPECT_EQ(badDragItemErr, GetDragItemReferenceNumber(d.ref, 3, &first));
  ASSERT_EQ(noErr, CountDragItemFlavors(d.ref, 7, &flavors));
  EXPECT_EQ(2, flavors);
  FlavorType type = 0;
  ASSERT_EQ(noErr, GetFlavorType(d.ref, 7, 2, &type));
  EXPECT_EQ(static_cast<FlavorType>('utxt'), type);
  FlavorFlags flags = 0;
  ASSERT_EQ(noErr, GetFlavorFlags(d.ref, 7, 'TEXT', &flags));
  EXPECT_EQ(static_cast<FlavorFlags>(flavorSenderOnly), flags);

  // Setting data past the end grows the flavour with zeros; reading copies
  // what fits from the offset.
  ASSERT_EQ(noErr, SetDragItemFlavorData(d.ref, 7, 'utxt', "xy", 2, 3));
  // The flavour was added empty, so writing two bytes at offset 3 makes it five long: three zeros,
  // then x and y.
  Size size = 0;
  ASSERT_EQ(noErr, GetFlavorDataSize(d.ref, 7, 'utxt', &size));
  EXPECT_EQ(5, size);
  char buffer[8] = {'?', '?', '?', '?', '?', '?', '?', '?'};
  // The size works both ways: it goes in as the room in the buffer and comes back as the bytes
  // copied. From offset 2 of five bytes, three remain: a zero, x and y.
  size = sizeof buffer;
  ASSERT_EQ(noErr, GetFlavorData(d.ref, 7, 'utxt', buffer, &size, 2));
  EXPECT_EQ(3, size);
  EXPECT_EQ(std::string("\0xy", 3), std::string(buffer, 3));
  // Here the buffer is the limit. Two of the three bytes of "abc" are copied, and the call still
  // succeeds.
  size = 2;
  ASSERT_EQ(noErr, GetFlavorData(d.ref, 7, 'TEXT', buffer, &size, 0));
  EXPECT_EQ("ab", std::string(buffer, 2));
  // The two errors tell the cases apart: item 3 exists but has no 'utxt', while there is no item 9
  // at all.
  EXPECT_EQ(badDragFlavorErr, GetFlavorDataSize(d.ref, 3, 'utxt', &size));
  EXPECT_EQ(badDragItemErr, GetFlavorDataSize(d.ref, 9, 'TEXT', &size));
}

TEST(DragRecordTest, ADisposedDragIsRefusedAndTrackingWithNobodyDropsNowhere) {
  DragRef drag = nullptr;
  ASSERT_EQ(noErr, NewDrag(&drag));
  PlatformDragResponder responder = nullptr;
  void* refcon = nullptr;
  PlatformGetDragResponder(&responder, &refcon);
  // Tracking asks a responder when one is set. The test needs there to be none, so one left over
  // from elsewhere must stop it here.
  ASSERT_EQ(nullptr, responder);
  // With nobody to answer, the drag ends as cancelled instead of waiting for a mouse. The drag
  // itself stays valid, as the successful disposal that follows shows.
  EXPECT_EQ(userCanceledErr, TrackDrag(drag, nullptr, nullptr));
  ASSERT_EQ(noErr, DisposeDrag(drag));
  UInt16 items = 0;
  // From here on the reference is stale. Counting, adding, tracking and a second disposal must all
  // recognise that and refuse.
  EXPECT_EQ(badDragRefErr, CountDragItems(drag, &items));
  EXPECT_EQ(badDragRefErr, AddDragItemFlavor(drag, 1, 'colr', nullptr, 0, 0));
  EXPECT_EQ(badDragRefErr, TrackDrag(drag, nullptr, nullptr));
  EXPECT_EQ(badDragRefErr, DisposeDrag(drag));
}

TEST(DragRecordTest, TheDragImageIsKeptWithItsOffsetUntilTheDragGoes) {
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  // Ten pixels of four bytes each make the 40 bytes per row.
  CGContextRef context =
      CGBitmapContextCreate(nullptr, 10, 10, 8, 40, rgb, kCGBitmapByteOrder32Host | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(rgb);
  ASSERT_NE(nullptr, context);
  CGImageRef image = CGBitmapContextCreateImage(context);
  CGContextRelease(context);
  ASSERT_NE(nullptr, image);
  {
    Drag d;
    HIPoint offset{-5, -5};
    EXPECT_EQ(paramErr, SetDragImageWithCGImage(d.ref, nullptr, &offset, 0));
    ASSERT_EQ(noErr, SetDragImageWithCGImage(d.ref, image, &offset, kDragOpaqueTranslucency));
    CGImageRelease(image);  // the drag holds its own reference
    HIPoint back{0, 0};
    DragImageFlags flags = 0;
    CGImageRef kept = PlatformGetDragImage(d.ref, &back, &flags);
    // It is the very same image object, not a copy. Reading its width after the test gave up its
    // own reference relies on the one the drag holds.
    ASSERT_EQ(image, kept);
    EXPECT_EQ(10u, CGImageGetWidth(kept));
    EXPECT_EQ(-5, back.x);
    EXPECT_EQ(-5, back.y);
    EXPECT_EQ(static_cast<DragImageFlags>(kDragOpaqueTranslucency), flags);
  }
}

TEST(DragRecordTest, MouseAndKeyEventsConvertToTheClassicRecord) {
  EventRef down = nullptr;
  // The time of 2.0 seconds comes back in the classic record as 2.0 times 60, or 120 ticks.
  CreateEvent(nullptr, kEventClassMouse, 1, 2.0, 0, &down);
  HIPoint where{30, 40};
  UInt32 modifiers = shiftKey;
  SetEventParameter(down, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
  SetEventParameter(down, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  EventRecord record{};
  ASSERT_TRUE(ConvertEventRefToEventRecord(down, &record));
  EXPECT_EQ(mouseDown, record.what);
  EXPECT_EQ(30, record.where.h);
  EXPECT_EQ(40, record.where.v);
  EXPECT_EQ(shiftKey, record.modifiers);
  EXPECT_EQ(120u, record.when) << "ticks, sixty a second";
  ReleaseEvent(down);
  EventRef other = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &other);
  // A control event has no classic counterpart. The call says so with false and also resets what,
  // which still held mouseDown from the conversion above.
  EXPECT_FALSE(ConvertEventRefToEventRecord(other, &record));
  EXPECT_EQ(nullEvent, record.what);
  ReleaseEvent(other);
}

class DropTest : public uitest::WellWindowTest {
 protected:
  void SetUp() override {
    WellWindowTest::SetUp();
    // Whatever the base fixture's set-up wrote is dropped, so the tests can compare the log with
    // the complete list of drag events.
    log.clear();
  }
};

TEST_F(DropTest, AColourDropRunsEnterWithinLeaveReceiveAndSendsTheCommand) {
  RGBColor green{0, 65535, 0};
  EXPECT_EQ(noErr, robot::dropColor(well, green));
  EXPECT_TRUE(same(green, wellColor(well)));
  // The leave comes before the receive even for a drop that is accepted, so a view must not throw
  // away on leaving what it needs in order to receive.
  EXPECT_EQ((std::vector<std::string>{"enter accepting", "within", "leave", "receive"}), log);
  EXPECT_EQ((std::vector<std::string>{"command"}), commandLog);
}

// Drags the view must refuse, leaving its colour as it was.
struct RefusedDrop {
  // Used twice: as the last part of the generated test name, which must therefore be letters,
  // digits and underscores, and as the text printed on failure.
  const char* name;
  FlavorType type;
  size_t size;
};

// GoogleTest finds this overload through the argument's type. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const RefusedDrop& d, std::ostream* os) { *os << d.name; }

class RefusedDropTest : public DropTest, public ::testing::WithParamInterface<RefusedDrop> {};

TEST_P(RefusedDropTest, IsRefusedAndTheColourStays) {
  const RefusedDrop& p = GetParam();
  Drag d;
  // The filler differs from the colour 1, 2, 3 the well starts with, so a view that took the bytes
  // in spite of refusing would show it.
  std::vector<UInt8> bytes(p.size, 0x77);
  ASSERT_EQ(noErr, AddDragItemFlavor(d.ref, 1, p.type, bytes.data(), static_cast<Size>(bytes.size()), 0));
  EXPECT_EQ(dragNotAcceptedErr, robot::dropDrag(well, d.ref));
  EXPECT_TRUE(same(RGBColor{1, 2, 3}, wellColor(well)));
  // Refusing on enter does not cut the sequence short: within and leave still arrive, but no
  // receive, and so no command either.
  EXPECT_EQ((std::vector<std::string>{"enter refusing", "within", "leave"}), log);
  EXPECT_TRUE(commandLog.empty());
}

// A colour flavour is six bytes, three 16-bit components. The text case has the right size but the
// wrong type, and the other two have the right type but are two bytes short or long.
INSTANTIATE_TEST_SUITE_P(Drags, RefusedDropTest,
                         ::testing::Values(RefusedDrop{"text", 'TEXT', 6}, RefusedDrop{"short_colour", 'colr', 4},
                                           RefusedDrop{"long_colour", 'colr', 8}),
                         [](const ::testing::TestParamInfo<RefusedDrop>& info) { return std::string(info.param.name); });

TEST_F(DropTest, ViewsOrWindowsThatDoNotTrackDragsGetNoEvents) {
  SetControlDragTrackingEnabled(well, false);
  EXPECT_EQ(dragNotAcceptedErr, robot::dropColor(well, RGBColor{9, 9, 9}));
  // Tracking on the view is switched back on, so that the second refusal can come from the
  // window's setting alone.
  SetControlDragTrackingEnabled(well, true);
  SetAutomaticControlDragTrackingEnabledForWindow(window, false);
  EXPECT_EQ(dragNotAcceptedErr, robot::dropColor(well, RGBColor{9, 9, 9}));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(same(RGBColor{1, 2, 3}, wellColor(well)));
}

TEST_F(DropTest, ADropOnAPaneInsideGoesToTheTrackingViewAroundIt) {
  // A plain button embedded in nothing that tracks: refused. The same drop
  // aimed at a view inside the well reaches the well.
  ControlRef button = pushButton("OK");
  EXPECT_EQ(dragNotAcceptedErr, robot::dropColor(button, RGBColor{5, 5, 5}));
  // The well has to accept embedded controls before the pane can be placed inside it.
  HIViewChangeFeatures(well, kControlSupportsEmbedding, 0);
  ControlRef inner = pane(uitest::rect(35, 25, 45, 45), well);
  // The pane does not track drags itself, so the search moves outwards to the well, which takes
  // the colour. The button above had no tracking view around it, and its drop was refused.
  ASSERT_EQ(noErr, robot::dropColor(inner, RGBColor{5, 5, 5}));
  EXPECT_TRUE(same(RGBColor{5, 5, 5}, wellColor(well)));
}

TEST_F(DropTest, ADragGestureCarriesTheSourcesColourToTheDestination) {
  HIViewRef other = nullptr;
  std::vector<std::string> otherLog;
  // The second well writes to its own log, so what the source hears and what the destination hears
  // can be checked separately.
  ASSERT_EQ(noErr, ColorWellView::create(window, RGBColor{7, 7, 7}, &otherLog, &other));
  robot::DragGesture g = robot::dragFrom(well, other);
  EXPECT_EQ(noErr, g.click);
  ASSERT_TRUE(g.started);
  EXPECT_EQ(noErr, g.drop);
  // Six bytes are the three 16-bit components of the source's colour, the form in which the
  // destination receives it.
  ASSERT_EQ(6u, g.colorFlavor.size());
  EXPECT_TRUE(same(RGBColor{1, 2, 3}, wellColor(other)));
  // The source learns the outcome once the drop is over, and 0 is noErr.
  EXPECT_EQ("drag ended 0", log.back());
  EXPECT_EQ("receive", otherLog.back());
  // Without movement the press is a plain click on the source.
  Point p{0, 0};
  EXPECT_FALSE(WaitMouseMoved(p));
  // Dropped nowhere, TrackDrag says so.
  g = robot::dragFrom(well, nullptr);
  EXPECT_TRUE(g.started);
  // The gesture still starts, because that is up to the source. With no destination it ends in the
  // same answer TrackDrag gives when nobody responds.
  EXPECT_EQ(userCanceledErr, g.drop);
  // This view writes to otherLog, a local of the test, so it has to go before the log does.
  DisposeControl(other);
}

TEST_F(DropTest, ScriptStepsDropAColourAndDragBetweenViews) {
  // The script names controls by signature and number, so Test:1 finds the well and Test:2 the
  // other view.
  ControlID wellID{'Test', 1};
  SetControlID(well, &wellID);
  HIViewRef other = nullptr;
  std::vector<std::string> otherLog;
  ASSERT_EQ(noErr, ColorWellView::create(window, RGBColor{7, 7, 7}, &otherLog, &other));
  ControlID otherID{'Test', 2};
  SetControlID(other, &otherID);
  std::string error;
  std::optional<robot::Script> script = robot::parseScript(
      "window \"W\"\n  drop-color Test:1 100 200 300\n  drag Test:1 Test:2\n", "drops", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ("drop-color Test:1 100 200 300, drag Test:1 Test:2", script->windows[0].steps.describe());
  robot::Robot bot(robot::FailureMode::Record, ROBOT_GTEST_REPORTER);
  EXPECT_TRUE(bot.perform(window, script->windows[0].steps));
  // One check covers both steps: the first gives the well 100, 200, 300 and the second carries
  // that on to the other view, which started with 7, 7, 7.
  EXPECT_TRUE(same(RGBColor{100, 200, 300}, wellColor(other)));

  // A refused drop fails the step, naming it.
  std::vector<std::string> failures;
  {
    // This robot reports into a vector instead of to GoogleTest, so the expected failure can be
    // examined without failing the test.
    robot::Robot strict(robot::FailureMode::Record, [&](const std::string& m) { failures.push_back(m); });
    SetControlDragTrackingEnabled(other, false);
    EXPECT_FALSE(strict.perform(window, robot::Steps().dropColor(robot::Target('Test', 2), RGBColor{1, 1, 1})));
  }
  ASSERT_EQ(1u, failures.size());
  // The message repeats the step as a script would write it, followed by the reason, so a reader
  // can find the line that failed.
  EXPECT_NE(std::string::npos, failures[0].find("drop-color Test:2 1 1 1: the control refused the drop")) << failures[0];
  DisposeControl(other);
}

// Script lines of the drag and colour steps that are refused, and the
// reason given.
struct BadLine {
  const char* test;
  const char* line;
  const char* message;
};

void PrintTo(const BadLine& b, std::ostream* os) { *os << b.line; }

class DropScriptTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(DropScriptTest, IsAnErrorNamingTheLine) {
  std::string error;
  EXPECT_FALSE(robot::parseScript(std::string("window \"W\"\n") + GetParam().line + "\n", "s", &error));
  EXPECT_NE(std::string::npos, error.find(std::string("s:2: ") + GetParam().message)) << error;
}

// A component ends at 65535, so 70000 is not read as one and gives the same message as leaving
// blue out. After cancel nothing more may follow, so the 3 is reported as unexpected.
INSTANTIATE_TEST_SUITE_P(
    Lines, DropScriptTest,
    ::testing::Values(BadLine{"missing_blue", "drop-color Test:1 1 2", "missing the blue component"},
                      BadLine{"component_too_big", "drop-color Test:1 1 2 70000", "missing the blue component"},
                      BadLine{"no_destination", "drag Test:1", "missing the control"},
                      BadLine{"answer_missing_blue", "answer-color 1 2", "missing the blue component"},
                      BadLine{"cancel_with_more", "answer-color cancel 3", "unexpected 3"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.test); });

}  // namespace
