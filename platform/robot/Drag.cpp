// The robot's drags: a colour dropped on a view, and a drag gesture from a
// view that drags something away.
#include "platform/robot.h"
#include "platform/ui/Automation.h"

namespace robot {

namespace {

// Plays drags without a person. dropColor builds a one-item drag and delivers it straight to a
// control, while dragFrom clicks a source control with playDrag installed as the drag responder,
// so a drag begun by that click is recorded in a Gesture and passed on to the destination.
constexpr FlavorType kColorFlavor = 'colr';

// The flavour's bytes from the drag's first item that has it.
std::vector<UInt8> flavorBytes(DragRef drag, FlavorType type) {
  UInt16 items = 0;
  CountDragItems(drag, &items);
  for (UInt16 i = 1; i <= items; ++i) {
    DragItemRef item = 0;
    Size size = 0;
    if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
    if (GetFlavorDataSize(drag, item, type, &size) != noErr) continue;
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    if (GetFlavorData(drag, item, type, bytes.data(), &size, 0) != noErr) continue;
    // GetFlavorData sets size to what it actually gave, which can be less than was asked for.
    bytes.resize(static_cast<size_t>(size));
    return bytes;
  }
  return {};
}

struct Gesture {
  ControlRef destination = nullptr;
  DragGesture result;
};

// With no destination the drag is still recorded, then ends as if the user had cancelled it.
OSErr playDrag(DragRef drag, void* refcon) {
  auto* g = static_cast<Gesture*>(refcon);
  g->result.started = true;
  g->result.colorFlavor = flavorBytes(drag, kColorFlavor);
  g->result.drop = g->destination ? PlatformDeliverDrag(drag, g->destination) : static_cast<OSErr>(userCanceledErr);
  return g->result.drop;
}

}  // namespace

OSErr dropDrag(ControlRef target, DragRef drag) {
  if (!IsValidControlHandle(target)) return controlHandleInvalidErr;
  return PlatformDeliverDrag(drag, target);
}

OSErr dropColor(ControlRef target, RGBColor color) {
  DragRef drag = nullptr;
  OSErr err = NewDrag(&drag);
  if (err != noErr) return err;
  err = AddDragItemFlavor(drag, 1, kColorFlavor, &color, sizeof color, 0);
  if (err == noErr) err = dropDrag(target, drag);
  // The drag is owned here, so it is disposed of even when adding the flavour or the drop failed.
  DisposeDrag(drag);
  return err;
}

DragGesture dragFrom(ControlRef source, ControlRef destination) {
  Gesture g;
  g.destination = destination;
  if (!IsValidControlHandle(source)) {
    g.result.click = controlHandleInvalidErr;
    return g.result;
  }
  // The press is at the middle of the control, in global coordinates.
  Rect bounds{0, 0, 0, 0}, content{0, 0, 0, 0};
  GetControlBounds(source, &bounds);
  if (WindowRef w = GetControlOwner(source)) GetWindowBounds(w, kWindowContentRgn, &content);
  // The control's bounds are relative to the window's content: content top 100 with bounds 20 to
  // 40 gives 100 + 30 = 130.
  Point where{static_cast<SInt16>(content.top + (bounds.top + bounds.bottom) / 2),
              static_cast<SInt16>(content.left + (bounds.left + bounds.right) / 2)};

  PlatformDragResponder previous = nullptr;
  void* previousRefcon = nullptr;
  PlatformGetDragResponder(&previous, &previousRefcon);
  // The responder holds the address of the local g, so the previous one must be back in place
  // before this function returns.
  PlatformSetDragResponder(&playDrag, &g);
  PlatformSetPointer(where, true);
  g.result.click = ui::automation::click(source, 0);
  PlatformSetPointer(where, false);
  PlatformSetDragResponder(previous, previousRefcon);
  return g.result;
}

}  // namespace robot
