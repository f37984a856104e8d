// Drags, their delivery to views, and the headless pointer.
//
// Process-wide state (main thread): liveDrags (the drags that exist, so that
// a stale DragRef is refused), the drag responder and its refcon, the views
// and windows with drag tracking on (by target serial, never reused), and
// the pointer (location and whether a gesture moves it).
#include "platform/ui/Drag.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/graphics/CGImage.h"
#include "platform/ui/ViewImpl.h"
#include "platform/ui/WindowImpl.h"

// Holds drags as items with typed flavors of bytes, and plays them to views without a real mouse.
// A caller makes a drag, adds flavors and starts it with TrackDrag, which hands it to the
// installed responder; the drop's outcome is whatever the responder returns. PlatformDeliverDrag
// is the delivery end: it either puts the drag's text straight into a text field or runs enter,
// within, leave and receive events on the nearest tracking view. Handlers read the drag back
// through the same flavor calls. Entry points that take a drag look it up in liveDrags before
// touching its memory.
struct OpaqueDragRef {
  struct Flavor {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    std::vector<UInt8> bytes;
  };
  struct Item {
    DragItemRef ref = 0;
    std::vector<Flavor> flavors;
  };
  std::vector<Item> items;
  CGImageRef image = nullptr;
  HIPoint imageOffset{0, 0};
  DragImageFlags imageFlags = 0;

  ~OpaqueDragRef() {
    if (image) CGImageRelease(image);
  }
  Item* item(DragItemRef ref) {
    for (Item& i : items)
      if (i.ref == ref) return &i;
    return nullptr;
  }
};

namespace ui {
namespace {

// The set holds addresses only and owns nothing; NewDrag adds an entry and DisposeDrag removes it.
std::set<const OpaqueDragRef*>& liveDrags() {
  static std::set<const OpaqueDragRef*> drags;
  return drags;
}

// The two serial sets work together on the event path of PlatformDeliverDrag: the window's serial
// and that of the target or one of its ancestors must both be present.
struct DragState {
  PlatformDragResponder responder = nullptr;
  void* refcon = nullptr;
  std::set<uint64_t> trackingViews;
  std::set<uint64_t> trackingWindows;
  Point pointer{0, 0};
  bool moving = false;
};

DragState& state() {
  static DragState s;
  return s;
}

// Compares the pointer value without dereferencing it, so NULL or a disposed drag yields nullptr
// instead of a read of freed memory.
OpaqueDragRef* asDrag(DragRef d) { return liveDrags().count(d) ? d : nullptr; }

// Searches drag, item, then flavor, and *err names the first level that failed. err must not be
// NULL. The result points into the drag's vectors, so adding items or flavors can invalidate it.
OpaqueDragRef::Flavor* findFlavor(DragRef d, DragItemRef item, FlavorType type, OSErr* err) {
  OpaqueDragRef* drag = asDrag(d);
  if (!drag) {
    *err = badDragRefErr;
    return nullptr;
  }
  OpaqueDragRef::Item* i = drag->item(item);
  if (!i) {
    *err = badDragItemErr;
    return nullptr;
  }
  for (OpaqueDragRef::Flavor& f : i->flavors)
    if (f.type == type) {
      *err = noErr;
      return &f;
    }
  *err = badDragFlavorErr;
  return nullptr;
}

void setMember(std::set<uint64_t>* set, uint64_t serial, bool member) {
  if (member)
    set->insert(serial);
  else
    set->erase(serial);
}

bool tracks(const OpaqueControlRef* v) { return state().trackingViews.count(v->serial) != 0; }

// Edit and search fields take dropped text themselves, without drag
// tracking: the text reaches the field as one text-input event, the path
// typing and pasting take, so the handlers that limit a field see it too.
bool takesTextDrops(const OpaqueControlRef* v) {
  return v->kind == kControlKindEditUnicodeText || v->kind == kControlKindHISearchField;
}

// The text of the first item of the drag that carries Unicode text.
bool dragText(const OpaqueDragRef* drag, std::u16string* out) {
  // The first 'utxt' flavor ends the search even if it is empty; later items are then not looked
  // at.
  for (const OpaqueDragRef::Item& i : drag->items)
    for (const OpaqueDragRef::Flavor& f : i.flavors)
      if (f.type == 'utxt') {
        // The division drops a trailing odd byte: 5 bytes give 2 UTF-16 units, and 4 bytes are
        // copied. Copying into a sized string also avoids reading the byte buffer through a
        // char16_t pointer, which its alignment need not allow.
        out->assign(f.bytes.size() / sizeof(char16_t), u'\0');
        if (!out->empty()) std::memcpy(out->data(), f.bytes.data(), out->size() * sizeof(char16_t));
        return true;
      }
  return false;
}

// Refuses a drag without text and a field that is hidden, disabled or inactive, before any input
// event is sent.
OSErr dropTextIntoField(OpaqueDragRef* drag, OpaqueControlRef* field) {
  std::u16string text;
  if (!dragText(drag, &text) || text.empty()) return dragNotAcceptedErr;
  if (!field->effectivelyVisible() || !field->effectivelyEnabled() || !field->effectivelyActive())
    return dragNotAcceptedErr;
  OSStatus st = sendTextInput(field, text);
  // Every failure becomes one drag error, since an OSStatus is wider than an OSErr and a plain
  // cast could change its value.
  return st == noErr ? static_cast<OSErr>(noErr) : static_cast<OSErr>(dragNotAcceptedErr);
}

// Sends one control drag event; answers the status and, for the enter,
// whether the view would accept the drop.
OSStatus sendDragEvent(OpaqueControlRef* view, UInt32 kind, DragRef drag, Boolean* wouldAccept) {
  OwnedEvent e(kEventClassControl, kind);
  ControlRef ref = view;
  e.set(kEventParamDirectObject, typeControlRef, ref);
  e.set(kEventParamDragRef, typeDragRef, drag);
  if (wouldAccept) {
    // The answer is seeded with false, so a view whose handler leaves the parameter alone refuses
    // the drop.
    Boolean no = false;
    e.set(kEventParamControlWouldAcceptDrop, typeBoolean, no);
  }
  OSStatus st = e.send(view);
  if (wouldAccept) {
    *wouldAccept = false;
    // Handlers answer by changing the parameter on the event itself, so it has to be read after
    // the send and before the event goes out of scope.
    readParam(e.get(), kEventParamControlWouldAcceptDrop, typeBoolean, wouldAccept);
  }
  return st;
}

}  // namespace
}  // namespace ui

using ui::asDrag;

extern "C" {

OSErr NewDrag(DragRef* theDrag) {
  if (!theDrag) return paramErr;
  auto drag = std::make_unique<OpaqueDragRef>();
  // Registered while the unique_ptr still owns the drag, so a throwing insert does not leak it.
  ui::liveDrags().insert(drag.get());
  *theDrag = drag.release();  // owned by the caller until DisposeDrag
  return noErr;
}

OSErr DisposeDrag(DragRef theDrag) {
  OpaqueDragRef* drag = asDrag(theDrag);
  if (!drag) return badDragRefErr;
  // Unregistered before the memory goes, so the set never holds a destroyed drag. The destructor
  // then releases the image.
  ui::liveDrags().erase(drag);
  std::unique_ptr<OpaqueDragRef> gone(drag);
  return noErr;
}

OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags) {
  OpaqueDragRef* drag = asDrag(theDrag);
  if (!drag) return badDragRefErr;
  // Checked before the item lookup, because an unknown item reference creates an item and a
  // refused call must not leave an empty one behind.
  if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
  OpaqueDragRef::Item* item = drag->item(theItemRef);
  if (!item) {
    drag->items.push_back({theItemRef, {}});
    // Taken again after push_back, which may move the items; earlier Item pointers into this drag
    // are no longer valid.
    item = &drag->items.back();
  }
  for (const auto& f : item->flavors)
    if (f.type == theType) return duplicateFlavorErr;
  OpaqueDragRef::Flavor f;
  f.type = theType;
  f.flags = theFlags;
  // A NULL pointer with size 0 is allowed and makes a flavor without bytes, which
  // SetDragItemFlavorData can fill later.
  if (dataPtr) f.bytes.assign(static_cast<const UInt8*>(dataPtr), static_cast<const UInt8*>(dataPtr) + dataSize);
  item->flavors.push_back(std::move(f));
  return noErr;
}

// Writes into an existing flavor and never creates one; the flavor's type and flags stay as they
// were added.
OSErr SetDragItemFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                            Size dataSize, UInt32 dataOffset) {
  OSErr err = noErr;
  OpaqueDragRef::Flavor* f = ui::findFlavor(theDrag, theItemRef, theType, &err);
  if (!f) return err;
  if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
  size_t end = static_cast<size_t>(dataOffset) + static_cast<size_t>(dataSize);
  // Grows but never shrinks, and fills gaps with zeros. With 4 bytes stored, writing 3 at offset 6
  // gives 9 bytes, where bytes 4 and 5 are zero. A write of size 0 past the end still extends the
  // data up to the offset.
  if (f->bytes.size() < end) f->bytes.resize(end, 0);
  if (dataSize > 0) std::memcpy(f->bytes.data() + dataOffset, dataPtr, static_cast<size_t>(dataSize));
  return noErr;
}

OSErr CountDragItems(DragRef theDrag, UInt16* numItems) {
  OpaqueDragRef* drag = asDrag(theDrag);
  if (!drag) return badDragRefErr;
  if (!numItems) return paramErr;
  *numItems = static_cast<UInt16>(drag->items.size());
  return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef) {
  OpaqueDragRef* drag = asDrag(theDrag);
  if (!drag) return badDragRefErr;
  if (!theItemRef) return paramErr;
  // Indexes count from 1 in the order items were added; 0 is refused here, which keeps the
  // subtraction below from wrapping.
  if (index < 1 || index > drag->items.size()) return badDragItemErr;
  *theItemRef = drag->items[index - 1u].ref;
  return noErr;
}

OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors) {
  OpaqueDragRef* drag = asDrag(theDrag);
  if (!drag) return badDragRefErr;
  OpaqueDragRef::Item* item = drag->item(theItemRef);
  if (!item) return badDragItemErr;
  if (!numFlavors) return paramErr;
  *numFlavors = static_cast<UInt16>(item->flavors.size());
  return noErr;
}

OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType) {
  OpaqueDragRef* drag = asDrag(theDrag);
  if (!drag) return badDragRefErr;
  OpaqueDragRef::Item* item = drag->item(theItemRef);
  if (!item) return badDragItemErr;
  if (!theType) return paramErr;
  // Flavor indexes also count from 1, in the order the flavors were added to this item.
  if (index < 1 || index > item->flavors.size()) return badDragFlavorErr;
  *theType = item->flavors[index - 1u].type;
  return noErr;
}

OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, FlavorFlags* theFlags) {
  OSErr err = noErr;
  OpaqueDragRef::Flavor* f = ui::findFlavor(theDrag, theItemRef, theType, &err);
  if (!f) return err;
  if (!theFlags) return paramErr;
  *theFlags = f->flags;
  return noErr;
}

OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize) {
  OSErr err = noErr;
  OpaqueDragRef::Flavor* f = ui::findFlavor(theDrag, theItemRef, theType, &err);
  if (!f) return err;
  if (!dataSize) return paramErr;
  *dataSize = static_cast<Size>(f->bytes.size());
  return noErr;
}

// *dataSize is the buffer's capacity on entry and the number of bytes copied on return.
OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize,
                    UInt32 dataOffset) {
  OSErr err = noErr;
  OpaqueDragRef::Flavor* f = ui::findFlavor(theDrag, theItemRef, theType, &err);
  if (!f) return err;
  if (!dataSize || *dataSize < 0 || (*dataSize > 0 && !dataPtr)) return paramErr;
  // An offset at or past the end gives 0 bytes and noErr, and the test keeps the unsigned
  // subtraction from wrapping. For 10 stored bytes, offset 8 and capacity 5, 2 bytes are available
  // and *dataSize becomes 2.
  size_t available = dataOffset < f->bytes.size() ? f->bytes.size() - dataOffset : 0;
  size_t n = std::min(available, static_cast<size_t>(*dataSize));
  if (n) std::memcpy(dataPtr, f->bytes.data() + dataOffset, n);
  *dataSize = static_cast<Size>(n);
  return noErr;
}

OSStatus SetDragImageWithCGImage(DragRef inDrag, CGImageRef inCGImage, const HIPoint* inImageOffset,
                                 DragImageFlags inImageFlags) {
  OpaqueDragRef* drag = asDrag(inDrag);
  if (!drag) return badDragRefErr;
  if (!inCGImage || !inImageOffset) return paramErr;
  // Retained before the old image is released, so setting the same image again cannot free it in
  // between.
  CGImageRetain(inCGImage);
  if (drag->image) CGImageRelease(drag->image);
  drag->image = inCGImage;
  drag->imageOffset = *inImageOffset;
  drag->imageFlags = inImageFlags;
  return noErr;
}

// The event and region are ignored. The responder runs synchronously inside this call, and its
// result is returned unchanged.
OSErr TrackDrag(DragRef theDrag, const EventRecord*, RgnHandle) {
  if (!asDrag(theDrag)) return badDragRefErr;
  ui::DragState& s = ui::state();
  if (!s.responder) {
    std::fprintf(stderr, "ui: a drag started and nothing plays it; dropped nowhere\n");
    return userCanceledErr;
  }
  return s.responder(theDrag, s.refcon);
}

OSStatus SetControlDragTrackingEnabled(ControlRef inControl, Boolean inTracks) {
  OpaqueControlRef* v = ui::asView(inControl);
  if (!v) return controlHandleInvalidErr;
  ui::setMember(&ui::state().trackingViews, v->serial, inTracks);
  return noErr;
}

OSStatus IsControlDragTrackingEnabled(ControlRef inControl, Boolean* outTracks) {
  OpaqueControlRef* v = ui::asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outTracks) return paramErr;
  *outTracks = ui::tracks(v);
  return noErr;
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef inWindow, Boolean inTracks) {
  OpaqueWindowPtr* w = ui::asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  ui::setMember(&ui::state().trackingWindows, w->serial, inTracks);
  return noErr;
}

OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef inWindow, Boolean* outTracks) {
  OpaqueWindowPtr* w = ui::asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outTracks) return paramErr;
  *outTracks = ui::state().trackingWindows.count(w->serial) != 0;
  return noErr;
}

void GetGlobalMouse(Point* globalMouse) {
  if (globalMouse) *globalMouse = ui::state().pointer;
}

// Does not wait and ignores the point; it reports the flag last given to PlatformSetPointer.
Boolean WaitMouseMoved(Point) { return ui::state().moving; }

// Converts mouse down, mouse up and raw key down; anything else returns false. The record is
// cleared first, so after a false return a non-NULL outEvent holds zeros.
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent) {
  if (!outEvent) return false;
  *outEvent = EventRecord{};
  if (!ui::eventIsValid(inEvent)) return false;
  UInt32 cls = GetEventClass(inEvent), kind = GetEventKind(inEvent);
  if (cls == kEventClassMouse && (kind == 1 || kind == 2)) {
    outEvent->what = kind == 1 ? mouseDown : mouseUp;
    HIPoint where{0, 0};
    if (ui::readParam(inEvent, kEventParamMouseLocation, typeHIPoint, &where)) {
      // The cast drops the fraction toward zero: 10.9 becomes 10 and -0.5 becomes 0.
      outEvent->where.h = static_cast<SInt16>(where.x);
      outEvent->where.v = static_cast<SInt16>(where.y);
    } else {
      outEvent->where = ui::state().pointer;
    }
  } else if (cls == kEventClassKeyboard && kind == kEventRawKeyDown) {
    outEvent->what = keyDown;
    char c = 0;
    ui::readParam(inEvent, kEventParamKeyMacCharCodes, typeChar, &c);
    // Going through unsigned char stops sign extension: where char is signed, the byte 0xE9 would
    // otherwise become 0xFFFFFFE9.
    outEvent->message = static_cast<unsigned char>(c);
    outEvent->where = ui::state().pointer;
  } else {
    return false;
  }
  UInt32 modifiers = 0;
  ui::readParam(inEvent, kEventParamKeyModifiers, typeUInt32, &modifiers);
  outEvent->modifiers = static_cast<EventModifiers>(modifiers);
  // Event times are in seconds and the record counts ticks of 1/60 second, so 2.5 seconds becomes
  // 150.
  outEvent->when = static_cast<UInt32>(GetEventTime(inEvent) * 60);
  return true;
}

// Passing NULL removes the responder and clears the refcon with it; TrackDrag then returns
// userCanceledErr.
void PlatformSetDragResponder(PlatformDragResponder responder, void* refcon) {
  ui::state().responder = responder;
  ui::state().refcon = responder ? refcon : nullptr;
}

void PlatformGetDragResponder(PlatformDragResponder* responder, void** refcon) {
  if (responder) *responder = ui::state().responder;
  if (refcon) *refcon = ui::state().refcon;
}

OSErr PlatformDeliverDrag(DragRef drag, ControlRef target) {
  if (!asDrag(drag)) return badDragRefErr;
  OpaqueControlRef* v = ui::asView(target);
  if (!v) return controlHandleInvalidErr;
  // This path comes before the window test, so a text field takes text even in a window without
  // drag tracking. A field with tracking of its own gets the events instead.
  if (ui::takesTextDrops(v) && !ui::tracks(v)) return ui::dropTextIntoField(drag, v);
  if (!v->window || !ui::state().trackingWindows.count(v->window->serial)) return dragNotAcceptedErr;
  while (v && !ui::tracks(v)) v = v->parent;
  if (!v || !v->effectivelyVisible()) return dragNotAcceptedErr;

  // Handlers may dispose of the view or the drag, so both are checked again after each event and
  // before the next one uses them.
  ui::ViewGuard guard(v);
  Boolean accepts = false;
  // Only the enter event asks for acceptance; its status is ignored, as are those of within and
  // leave.
  ui::sendDragEvent(v, kEventControlDragEnter, drag, &accepts);
  if (!guard.alive() || !asDrag(drag)) return dragNotAcceptedErr;
  ui::sendDragEvent(v, kEventControlDragWithin, drag, nullptr);
  if (!guard.alive() || !asDrag(drag)) return dragNotAcceptedErr;
  ui::sendDragEvent(v, kEventControlDragLeave, drag, nullptr);
  // Receive is sent only after leave, and only when enter was accepted; a refusing view still sees
  // enter, within and leave.
  if (!accepts || !guard.alive() || !asDrag(drag)) return dragNotAcceptedErr;
  OSStatus st = ui::sendDragEvent(v, kEventControlDragReceive, drag, nullptr);
  return st == noErr ? static_cast<OSErr>(noErr) : static_cast<OSErr>(dragNotAcceptedErr);
}

void PlatformSetPointer(Point globalLocation, Boolean moving) {
  ui::state().pointer = globalLocation;
  ui::state().moving = moving != 0;
}

// The image is returned without an extra retain: it belongs to the drag, and a caller that keeps
// it past DisposeDrag or a replacement must retain it. For an unknown drag, offset and flags are
// left untouched.
CGImageRef PlatformGetDragImage(DragRef drag, HIPoint* offset, DragImageFlags* flags) {
  OpaqueDragRef* d = asDrag(drag);
  if (!d) return nullptr;
  if (offset) *offset = d->imageOffset;
  if (flags) *flags = d->imageFlags;
  return d->image;
}

}  // extern "C"
