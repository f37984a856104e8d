// The colour swatch view.
#include "panels/watermark/ColorSwatch.h"

#include <cstring>

namespace {

// Process-wide: the class is registered once.
bool gColorSwatchRegistered = false;

constexpr EventParamName kColorParameter = 'sClr';
// An RGBColor is three 16-bit components, 3 x 2 = 6 bytes. The same size is checked for control
// data, the creation parameter and the drag flavor.
constexpr Size kColorSize = 6;
constexpr CGFloat kColorInset = 5;

// The left and top edges belong to the rectangle, the right and bottom edges do not. With origin 0
// and width 20, x = 19.9 is inside and x = 20 is outside.
bool inside(const HIRect& r, CGFloat x, CGFloat y) {
  return x >= r.origin.x && y >= r.origin.y && x < r.origin.x + r.size.width && y < r.origin.y + r.size.height;
}

}  // namespace

OSStatus ColorSwatch::Construct(HIObjectRef object, TObject** out) {
  *out = new ColorSwatch(reinterpret_cast<HIViewRef>(object));
  return noErr;
}

ColorSwatch::ColorSwatch(HIViewRef view) : TView(view) {
  // A control gets drag events only when tracking is turned on for it; without this call DragEnter
  // and DragReceive would not run.
  SetControlDragTrackingEnabled(view, true);
  // Draw depends on the active, hilite and enabled states, so a change in any of them redraws the
  // view. Focus and drag highlighting are not covered by these flags and call Invalidate
  // themselves.
  ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
}

OSStatus ColorSwatch::Create(WindowRef window, const CGRect* frame, RGBColor color, ControlRef* out) {
  if (!out) return paramErr;
  *out = NULL;
  // Construct receives only the object, so the starting colour travels in this event and is picked
  // up by Initialize.
  TCarbonEvent init(kEventClassHIObject, kEventHIObjectInitialize);
  if (!init.GetEventRef()) return eventInternalErr;
  if (!gColorSwatchRegistered) {
    OSStatus st = RegisterSubclass(kColorSwatchClassID, kHIViewClassID, &ColorSwatch::Construct);
    if (st != noErr) return st;
    // Set only after a successful registration, so a failed attempt is tried again at the next
    // Create.
    gColorSwatchRegistered = true;
  }
  OSStatus st = init.SetParameter(kColorParameter, typeRGBColor, kColorSize, &color);
  if (st != noErr) return st;
  HIObjectRef object = NULL;
  st = TObject::Create(kColorSwatchClassID, init.GetEventRef(), &object);
  if (st != noErr) return st;
  ControlRef view = reinterpret_cast<ControlRef>(object);
  if (window) {
    ControlRef root = NULL;
    st = GetRootControl(window, &root);
    if (st == noErr) st = HIViewAddSubview(root, view);
    // HIViewAddSubview refuses a window that is not composited. Such a window takes the view
    // through EmbedControl instead, and that call's status replaces the refusal.
    if (st == errNeedsCompositedWindow) st = EmbedControl(view, root);
  }
  if (st == noErr && frame) st = HIViewSetFrame(view, frame);
  *out = view;
  // Once the object exists it is handed out even if embedding or placing it failed, so the caller
  // can receive both an error and a view.
  return st;
}

ColorSwatch* ColorSwatch::Of(ControlRef control) {
  if (!control) return NULL;
  // The cast checks the class, so a control of another kind gives NULL rather than a wrong
  // pointer.
  return static_cast<ColorSwatch*>(HIObjectDynamicCast(reinterpret_cast<HIObjectRef>(control), kColorSwatchClassID));
}

OSStatus ColorSwatch::Initialize(TCarbonEvent& initEvent) {
  OSStatus st = TView::Initialize(initEvent);
  if (st != noErr) return st;
  // The result is not checked: an event without the colour parameter does not make creation fail.
  initEvent.GetParameter(kColorParameter, typeRGBColor, kColorSize, &color_);
  ActivateInterface(kDragAndDrop);
  ActivateInterface(kKeyboardFocus);
  return noErr;
}

ControlKind ColorSwatch::GetKind() { return ControlKind{kColorSwatchSignature, kColorSwatchKind}; }

UInt32 ColorSwatch::GetBehaviors() {
  return TView::GetBehaviors() | kControlSupportsFocus | kControlSupportsDragAndDrop;
}

ControlPartCode ColorSwatch::HitTest(const HIPoint& where) {
  // The whole view, frame included, is one button part. The inner colour area is told apart only
  // in Track.
  return inside(Bounds(), where.x, where.y) ? ControlPartCode{kColorSwatchButtonPart} : ControlPartCode{kControlNoPart};
}

OSStatus ColorSwatch::GetRegion(ControlPartCode part, HIRect* outBounds) {
  const HIRect b = Bounds();
  switch (part) {
    case kControlStructureMetaPart:
    case kControlContentMetaPart:
    case kColorSwatchButtonPart:
      *outBounds = CGRectMake(std::floor(b.origin.x), std::floor(b.origin.y), std::floor(b.size.width),
                              std::floor(b.size.height));
      return noErr;
    // The colour area lies 5 units inside each edge, so a 20 x 20 swatch has a 10 x 10 area. Track
    // uses it to decide where a colour drag can start.
    case kColorSwatchColorPart:
      *outBounds = CGRectInset(b, kColorInset, kColorInset);
      return noErr;
    default:
      return errInvalidPartCode;
  }
}

OSStatus ColorSwatch::GetData(OSType tag, ControlPartCode, Size bufferSize, Size* outSize, void* buffer) {
  if (tag == kColorSwatchColorTag) {
    *outSize = kColorSize;
    // A NULL buffer is a question about the size, which has already been set. A real buffer must
    // match that size exactly.
    if (!buffer) return noErr;
    if (bufferSize != kColorSize) return errDataSizeMismatch;
    std::memcpy(buffer, &color_, kColorSize);
    return noErr;
  }
  if (tag == kColorSwatchControlKindTag) {
    const ControlKind kind = GetKind();
    *outSize = sizeof kind;
    if (!buffer) return noErr;
    if (bufferSize != static_cast<Size>(sizeof kind)) return errDataSizeMismatch;
    std::memcpy(buffer, &kind, sizeof kind);
    return noErr;
  }
  return eventNotHandledErr;
}

OSStatus ColorSwatch::SetData(OSType tag, ControlPartCode, Size size, const void* data) {
  if (tag != kColorSwatchColorTag) return eventNotHandledErr;
  if (!data) return noErr;
  if (size != kColorSize) return errDataSizeMismatch;
  std::memcpy(&color_, data, kColorSize);
  // Setting the colour from code redraws the swatch but sends no command; only the user's changes
  // go through sendColorChanged.
  Invalidate();
  return noErr;
}

OSStatus ColorSwatch::GetSizeConstraints(HISize* outMin, HISize*) {
  *outMin = CGSizeMake(20, 20);
  return noErr;
}

ControlPartCode ColorSwatch::SetFocusPart(ControlPartCode desiredFocus, Boolean focusEverything) {
  const ControlPartCode before = focusPart_;
  if (desiredFocus == kColorSwatchButtonPart)
    focusPart_ = kColorSwatchButtonPart;
  else if ((desiredFocus == kControlFocusNextPart || desiredFocus == kControlFocusPrevPart) && focusEverything &&
           focusPart_ == kControlFocusNoPart)
    focusPart_ = kColorSwatchButtonPart;
  else
    focusPart_ = kControlFocusNoPart;
  if (focusPart_ != before) Invalidate();
  return focusPart_;
}

OSStatus ColorSwatch::TextInput(TCarbonEvent& event) {
  UniChar text[2] = {0, 0};
  ByteCount size = 0;
  // Accepts exactly one UniChar, a space. The buffer holds two, and the size check turns away
  // longer input.
  if (GetEventParameter(event.GetEventRef(), kEventParamTextInputSendText, typeUnicodeText, NULL, sizeof text, &size,
                        text) != noErr ||
      size != sizeof(UniChar) || text[0] != ' ')
    return eventNotHandledErr;
  // The keyboard takes the same route as the mouse, so a space opens the colour picker like a
  // click.
  HIViewSimulateClick(GetViewRef(), kColorSwatchButtonPart, 0, NULL);
  return noErr;
}

OSStatus ColorSwatch::Track(TCarbonEvent&, ControlPartCode* outPartHit) {
  Point mouse{0, 0};
  GetGlobalMouse(&mouse);
  // The press in the view's own coordinates.
  Rect content{0, 0, 0, 0}, bounds{0, 0, 0, 0};
  if (WindowRef window = GetOwner()) GetWindowBounds(window, kWindowContentRgn, &content);
  GetControlBounds(GetViewRef(), &bounds);
  HIRect colorArea = CGRectZero;
  GetRegion(kColorSwatchColorPart, &colorArea);
  // The global mouse position is turned into view coordinates by taking off the window's content
  // origin and then the control's. With mouse 130, content 100 and control 20, x is 10.
  const CGFloat x = mouse.h - content.left - bounds.left, y = mouse.v - content.top - bounds.top;
  // A drag needs both a press on the colour area and a mouse that moves before the button is
  // released. A press on the frame, or one without movement, is treated as a click.
  if (inside(colorArea, x, y) && WaitMouseMoved(mouse)) {
    Hilite(kControlNoPart);
    // The drag runs its own loop, so the unpressed look is flushed to the screen before it starts.
    if (WindowRef window = GetOwner()) HIWindowFlush(window);
    dragColor();
    *outPartHit = kControlNoPart;
    return noErr;
  }
  Hilite(kColorSwatchButtonPart);
  // Not handled on purpose: the standard tracking goes on from here and follows the button until
  // release.
  return eventNotHandledErr;
}

OSStatus ColorSwatch::ControlHit(ControlPartCode, UInt32) {
  NColorPickerInfo info{};
  info.theColor.color.rgb = CMRGBColor{color_.red, color_.green, color_.blue};
  info.placeWhere = kCenterOnMainScreen;
  info.flags = kColorPickerDialogIsMoveable | kColorPickerDialogIsModal;
  // Cancelling, or closing the picker without a new colour, leaves the swatch as it was and sends
  // no command.
  if (NPickColor(&info) != noErr || !info.newColorChosen) return noErr;
  const CMRGBColor& c = info.theColor.color.rgb;
  color_ = RGBColor{c.red, c.green, c.blue};
  Invalidate();
  // Sent after color_ is updated, so a handler that asks the control for its colour gets the new
  // one.
  sendColorChanged();
  return noErr;
}

void ColorSwatch::sendColorChanged() {
  UInt32 command = 0;
  HIViewGetCommandID(GetViewRef(), &command);
  TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
  event.SetTime(GetCurrentEventTime());
  HICommandExtended cmd{};
  cmd.attributes = kHICommandFromControl;
  // The command ID is the one assigned to this control. The control goes along as the source, so
  // one handler can tell several swatches apart.
  cmd.commandID = command;
  cmd.source.control = GetViewRef();
  event.SetParameter(kEventParamDirectObject, typeHICommand, cmd);
  event.SendTo(GetEventTarget());
}

void ColorSwatch::dragColor() {
  DragRef drag = NULL;
  if (NewDrag(&drag) != noErr) return;
  AddDragItemFlavor(drag, 1, kColorSwatchColorTag, &color_, kColorSize, 0);
  // A 10 x 10 picture of the colour framed in black, its top left corner
  // 5 pixels up and left of the mouse.
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // Each row is 10 pixels of 4 bytes, which gives the 40. A failed bitmap or image only costs the
  // picture; the drag still runs.
  CGContextRef bitmap = CGBitmapContextCreate(NULL, 10, 10, 8, 40, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
  CGColorSpaceRelease(space);
  if (bitmap) {
    CGContextSetRGBFillColor(bitmap, color_.red / 65535.0, color_.green / 65535.0, color_.blue / 65535.0, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 10, 10));
    CGContextSetRGBStrokeColor(bitmap, 0, 0, 0, 1);
    CGContextSetLineWidth(bitmap, 1);
    CGContextStrokeRect(bitmap, CGRectMake(0.5, 0.5, 9, 9));
    CGImageRef image = CGBitmapContextCreateImage(bitmap);
    CGContextRelease(bitmap);
    if (image) {
      const HIPoint offset = CGPointMake(-5, -5);
      SetDragImageWithCGImage(drag, image, &offset, kDragOpaqueTranslucency);
      CGImageRelease(image);
    }
  }
  EventRecord record{};
  // TrackDrag wants the event that began the drag, so a mouse-down at the current position is made
  // up for it.
  record.what = mouseDown;
  GetGlobalMouse(&record.where);
  TrackDrag(drag, &record, NULL);
  DisposeDrag(drag);
}

bool ColorSwatch::colorOfDrag(DragRef drag, RGBColor* out) {
  // The drag is searched once and the answer kept, including a negative one, until endDrag clears
  // it.
  if (!dragKnown_) {
    dragKnown_ = true;
    dragHasColor_ = false;
    UInt16 items = 0;
    CountDragItems(drag, &items);
    // Drag items and flavors are counted from 1. The search ends at the first flavor with the
    // swatch's tag and exactly 6 bytes; items or flavors that cannot be read are skipped.
    for (UInt16 i = 1; i <= items && !dragHasColor_; ++i) {
      DragItemRef item = 0;
      UInt16 flavors = 0;
      if (GetDragItemReferenceNumber(drag, i, &item) != noErr || CountDragItemFlavors(drag, item, &flavors) != noErr)
        continue;
      for (UInt16 f = 1; f <= flavors && !dragHasColor_; ++f) {
        FlavorType type = 0;
        Size size = 0;
        if (GetFlavorType(drag, item, f, &type) != noErr || type != kColorSwatchColorTag ||
            GetFlavorDataSize(drag, item, type, &size) != noErr || size != kColorSize)
          continue;
        dragHasColor_ = GetFlavorData(drag, item, type, &dragColor_, &size, 0) == noErr && size == kColorSize;
      }
    }
  }
  if (dragHasColor_ && out) *out = dragColor_;
  return dragHasColor_;
}

void ColorSwatch::endDrag() { dragKnown_ = dragHasColor_ = false; }

Boolean ColorSwatch::DragEnter(DragRef drag) {
  endDrag();  // a new drag: nothing known of it yet
  dragHilite_ = colorOfDrag(drag, NULL);
  if (dragHilite_) Invalidate();
  return dragHilite_;
}

Boolean ColorSwatch::DragLeave(DragRef) {
  // Redraws only if the ring was showing. The stored answer stays, and the next DragEnter clears
  // it.
  if (dragHilite_) Invalidate();
  dragHilite_ = false;
  return true;
}

OSStatus ColorSwatch::DragReceive(DragRef drag) {
  RGBColor dropped;
  const bool hasColor = colorOfDrag(drag, &dropped);
  // The colour has already been copied to dropped, so the drag state can be cleared before the
  // outcome is known.
  endDrag();
  dragHilite_ = false;
  // Must come before dropped is used, because colorOfDrag fills it only when it finds a colour.
  if (!hasColor) return dragNotAcceptedErr;
  color_ = dropped;
  Invalidate();
  sendColorChanged();
  return noErr;
}

void ColorSwatch::Draw(CGContextRef context) {
  if (!context) return;
  const HIRect b = Bounds();
  HIThemeButtonDrawInfo info{};
  info.kind = kThemeSmallBevelButton;
  info.state = !IsActive() || !IsEnabled()          ? kThemeStateInactive
               : GetHilite() == kColorSwatchButtonPart ? kThemeStatePressed
                                                       : kThemeStateActive;
  info.adornment = focusPart_ == kColorSwatchButtonPart ? kThemeAdornmentFocus : kThemeAdornmentNone;
  HIThemeDrawButton(&b, &info, context, kHIThemeOrientationNormal, NULL);
  // A disabled or inactive swatch shows its colour faded, as the theme
  // fades the rest of such a control.
  const CGFloat alpha = info.state == kThemeStateInactive ? 0.35 : 1.0;
  const CGRect area = CGRectInset(b, kColorInset, kColorInset);
  // White goes underneath because the colour may be translucent. Black at alpha 0.35 over white
  // gives a grey of 0.65, whatever the button drew below.
  CGContextSetRGBFillColor(context, 1, 1, 1, 1);
  CGContextFillRect(context, area);
  CGContextSetRGBFillColor(context, color_.red / 65535.0, color_.green / 65535.0, color_.blue / 65535.0, alpha);
  CGContextFillRect(context, area);
  if (dragHilite_) {
    const HIRect ring = CGRectInset(b, 2, 2);
    HIThemeDrawFocusRect(&ring, true, context, kHIThemeOrientationNormal);
  }
}

OSStatus HIColorSwatchCreate(WindowRef window, const CGRect* frame, RGBColor color, ControlRef* out) {
  return ColorSwatch::Create(window, frame, color, out);
}

OSStatus HIColorSwatchGetColor(ControlRef control, RGBColor* out) {
  if (!out) return paramErr;
  Size size = 0;
  // Goes through the control's data interface rather than Of, so GetData does the size check and
  // the call's error comes back to the caller.
  return GetControlData(control, kControlEntireControl, kColorSwatchColorTag, kColorSize, out, &size);
}

OSStatus HIColorSwatchSetColor(ControlRef control, RGBColor color) {
  return SetControlData(control, kControlEntireControl, kColorSwatchColorTag, kColorSize, &color);
}
