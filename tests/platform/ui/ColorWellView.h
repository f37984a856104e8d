// A small custom view on the view framework, for the tests of HIObject
// subclassing and of drag and drop: a well holding one colour, which takes
// a dropped 6-byte 'colr' flavour, drags its colour away when the mouse
// moves during a press, opens the colour picker on a hit or on the space
// bar, and writes what it is asked to do into a log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "platform/ui/HIFramework.h"
#include "UiTestSupport.h"

namespace uitest {

// Answers the framework's callbacks for one colour value and notes many of them as text, so a test
// can check both the colour and the order of calls. create() registers the class and packs the
// start colour and the log pointer into an initialisation event, which Initialize() unpacks on the
// constructed object. Later a new colour comes from SetData(), from the picker in ControlHit() or
// from DragReceive(); the last two also send the view's command through sendChanged(). The drag
// callbacks share dragHilite. The fixture at the end owns the logs and puts one well into a
// window.
class ColorWellView final : public TView {
 public:
  static constexpr OSType kColorTag = 'colr';
  static constexpr ControlPartCode kWellPart = 10;

  // The class ID; registered once per process.
  static CFStringRef classID() { return CFSTR("com.orvel.test.colorwell"); }

  // A well with the colour; in the window (its root view) when given.
  static OSStatus create(WindowRef window, RGBColor color, std::vector<std::string>* log, HIViewRef* out) {
    // Set only after a successful registration, so a failed one is tried again by the next call.
    static bool registered = false;
    if (!registered) {
      OSStatus st = RegisterSubclass(classID(), kHIViewClassID, &ColorWellView::construct);
      if (st != noErr) return st;
      registered = true;
    }
    TCarbonEvent init(kEventClassHIObject, kEventHIObjectInitialize);
    init.SetParameter('sClr', typeRGBColor, color);
    // The log travels as a bare pointer and stays the caller's. It has to outlive the view, whose
    // destructor still writes to it.
    init.SetParameter('tlog', typeVoidPtr, static_cast<void*>(log));
    HIObjectRef object = nullptr;
    OSStatus st = Create(classID(), init.GetEventRef(), &object);
    if (st != noErr) return st;
    *out = reinterpret_cast<HIViewRef>(object);
    if (window) st = HIViewAddSubview(HIViewGetRoot(window), *out);
    return st;
  }

  static ColorWellView* of(HIViewRef view) {
    return static_cast<ColorWellView*>(HIObjectDynamicCast(reinterpret_cast<HIObjectRef>(view), classID()));
  }

  RGBColor color{0, 0, 0};
  bool dragHilite = false;
  ControlPartCode focusPart = 0;
  // A failing initialisation, for the tests of a failed creation.
  static inline OSStatus initializeResult = noErr;
  // Counts over all wells of the process and is not reset by the fixture, so compare it with a
  // value taken beforehand.
  static inline int destroyed = 0;

 private:
  explicit ColorWellView(HIViewRef view) : TView(view) {
    SetControlDragTrackingEnabled(view, true);
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
  }
  ~ColorWellView() override {
    ++destroyed;
    note("destruct");
  }

  static OSStatus construct(HIObjectRef object, TObject** out) {
    *out = new ColorWellView(reinterpret_cast<HIViewRef>(object));
    return noErr;
  }

  void note(const std::string& what) {
    if (log_) log_->push_back(what);
  }

  // The log is fetched before the first note, which would otherwise be dropped. The forced
  // initializeResult is returned last, so a creation made to fail has already logged "initialize"
  // and activated both interfaces.
  OSStatus Initialize(TCarbonEvent& event) override {
    OSStatus st = TView::Initialize(event);
    if (st != noErr) return st;
    void* log = nullptr;
    event.GetParameter('tlog', typeVoidPtr, &log);
    log_ = static_cast<std::vector<std::string>*>(log);
    event.GetParameter('sClr', typeRGBColor, &color);
    note("initialize");
    ActivateInterface(kDragAndDrop);
    ActivateInterface(kKeyboardFocus);
    return initializeResult;
  }

  ControlKind GetKind() override { return ControlKind{'cWel', 'cWel'}; }
  UInt32 GetBehaviors() override { return TView::GetBehaviors() | kControlSupportsFocus | kControlSupportsDragAndDrop; }

  void Draw(CGContextRef context) override { note(context ? "draw with context" : "draw"); }

  ControlPartCode HitTest(const HIPoint& where) override {
    HIRect b = Bounds();
    return CGRectContainsPoint(b, where) ? kWellPart : ControlPartCode{kControlNoPart};
  }

  // Callers may ask in two steps: a null buffer yields only the size, 6 bytes for three 16-bit
  // components, and a second call with exactly that size yields the colour.
  OSStatus GetData(OSType tag, ControlPartCode, Size size, Size* outSize, void* buffer) override {
    if (tag != kColorTag) return eventNotHandledErr;
    *outSize = sizeof color;
    if (!buffer) return noErr;
    if (size != sizeof color) return errDataSizeMismatch;
    std::memcpy(buffer, &color, sizeof color);
    return noErr;
  }

  OSStatus SetData(OSType tag, ControlPartCode, Size size, const void* data) override {
    if (tag != kColorTag) return eventNotHandledErr;
    if (!data) return noErr;
    if (size != sizeof color) return errDataSizeMismatch;
    std::memcpy(&color, data, sizeof color);
    // A redraw must be asked for here, since the automatic flags set in the constructor cover
    // activation, hilite and enabling but not the colour. Unlike a pick or a drop, this path sends
    // no command.
    Invalidate();
    return noErr;
  }

  // The well has a single part, so a request for any part but none, the "next" and "previous"
  // codes included, lands on kWellPart and logs "focus 10"; losing the focus logs "focus 0".
  ControlPartCode SetFocusPart(ControlPartCode part, Boolean) override {
    focusPart = part == kControlFocusNoPart ? ControlPartCode{0} : kWellPart;
    note("focus " + std::to_string(focusPart));
    return focusPart;
  }

  OSStatus TextInput(TCarbonEvent& event) override {
    UniChar c = 0;
    ByteCount size = 0;
    GetEventParameter(event.GetEventRef(), kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof c, &size, &c);
    // Exactly one UTF-16 unit is accepted: two typed characters report 4 bytes and are left to
    // others, as is any character but the space.
    if (size != sizeof c || c != ' ') return eventNotHandledErr;
    return HIViewSimulateClick(GetViewRef(), kWellPart, 0, nullptr);
  }

  OSStatus Track(TCarbonEvent&, ControlPartCode* outPart) override {
    Point mouse{0, 0};
    GetGlobalMouse(&mouse);
    // False means the button came up before the mouse moved. Declining then leaves the press to
    // the normal tracking, from which a hit can follow.
    if (!WaitMouseMoved(mouse)) return eventNotHandledErr;
    note("drag away");
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr) return eventNotHandledErr;
    AddDragItemFlavor(drag, 1, kColorTag, &color, sizeof color, 0);
    // Blocks until the drag is over, so its result can be noted and the drag disposed of straight
    // afterwards.
    OSErr result = TrackDrag(drag, nullptr, nullptr);
    note("drag ended " + std::to_string(result));
    DisposeDrag(drag);
    *outPart = kControlNoPart;
    return noErr;
  }

  OSStatus ControlHit(ControlPartCode part, UInt32) override {
    note("hit " + std::to_string(part));
    NColorPickerInfo info{};
    info.theColor.color.rgb = CMRGBColor{color.red, color.green, color.blue};
    info.placeWhere = kCenterOnMainScreen;
    // A Pascal string: the length byte 4 and then four letters, so 5 bytes without the terminator.
    std::memcpy(info.prompt, "\x04Well", 5);
    // Cancelling the picker keeps the old colour and sends no command, but the hit still counts as
    // handled.
    if (NPickColor(&info) != noErr || !info.newColorChosen) return noErr;
    const CMRGBColor& c = info.theColor.color.rgb;
    color = RGBColor{c.red, c.green, c.blue};
    sendChanged();
    return noErr;
  }

  // A 6-byte 'colr' flavour on any item.
  bool colorOf(DragRef drag, RGBColor* out) {
    UInt16 items = 0;
    CountDragItems(drag, &items);
    // Drag items are numbered from 1, not 0.
    for (UInt16 i = 1; i <= items; ++i) {
      DragItemRef item = 0;
      Size size = 0;
      if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
      // The size is checked before the data is fetched, so a flavour of another length is skipped
      // and cannot overrun the 6 bytes of out.
      if (GetFlavorDataSize(drag, item, kColorTag, &size) != noErr || size != sizeof(RGBColor)) continue;
      if (GetFlavorData(drag, item, kColorTag, out, &size, 0) == noErr) return true;
    }
    return false;
  }

  Boolean DragEnter(DragRef drag) override {
    RGBColor c;
    // The verdict is kept for DragWithin(), which repeats it without reading the flavours again.
    dragHilite = colorOf(drag, &c);
    note(dragHilite ? "enter accepting" : "enter refusing");
    return dragHilite;
  }
  Boolean DragWithin(DragRef) override {
    note("within");
    return dragHilite;
  }
  Boolean DragLeave(DragRef) override {
    note("leave");
    dragHilite = false;
    return true;
  }
  OSStatus DragReceive(DragRef drag) override {
    RGBColor c;
    // The drop reads the drag anew for the colour itself, since DragEnter() kept only its yes or
    // no.
    if (!colorOf(drag, &c)) return dragNotAcceptedErr;
    note("receive");
    color = c;
    sendChanged();
    return noErr;
  }

  void sendChanged() {
    UInt32 command = 0;
    HIViewGetCommandID(GetViewRef(), &command);
    TCarbonEvent e(kEventClassCommand, kEventCommandProcess);
    HICommandExtended cmd{};
    // Tells the receiver that source.control is the valid member of the command's source union.
    cmd.attributes = kHICommandFromControl;
    cmd.commandID = command;
    cmd.source.control = GetViewRef();
    e.SetParameter(kEventParamDirectObject, typeHICommand, cmd);
    e.SendTo(GetEventTarget());
  }

  std::vector<std::string>* log_ = nullptr;
};

// A window with a well at (20, 30), 50 by 40, command 'Vwel'; the window's
// command events are logged.
class WellWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The value is static, so a failure forced by an earlier test would otherwise make this
    // create() fail.
    ColorWellView::initializeResult = noErr;
    ASSERT_EQ(noErr, ColorWellView::create(window, RGBColor{1, 2, 3}, &log, &well));
    HIRect frame = CGRectMake(20, 30, 50, 40);
    HIViewSetFrame(well, &frame);
    SetControlCommandID(well, 'Vwel');
    EventTypeSpec cmd = spec(kEventClassCommand, kEventCommandProcess);
    InstallWindowEventHandler(window, &Recorder::handle, 1, &cmd, &commands, nullptr);
  }
  // The well goes with its window, while the log still lives.
  RGBColor wellColor(HIViewRef v) const { return ColorWellView::of(v)->color; }

  std::vector<std::string> log;
  std::vector<std::string> commandLog;
  Recorder commands{"command", &commandLog, noErr};
  HIViewRef well = nullptr;
};

}  // namespace uitest
