// Views: the tree, geometry, state, values, titles, properties and clicks,
// common to every control kind.
//
// Process-wide state (main thread): liveViews, the set of existing views;
// windowlessViews, the owners of views that have no window and no
// superview.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "platform/ui/ViewDrawing.h"
#include "platform/ui/MenuImpl.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewImpl.h"
#include "platform/ui/WindowImpl.h"

namespace ui {
namespace {

// At exit the statics go in an order of their own; views that outlive the
// set (in windows nobody disposed) must not touch it.
bool liveViewsGone = false;
// Wraps the set so that its destructor can raise liveViewsGone. asView, viewIsLive and the view
// destructor test that flag before they reach for the set.
struct LiveViews {
  std::unordered_set<const OpaqueControlRef*> set;
  ~LiveViews() { liveViewsGone = true; }
};

// Built on first use, so a view or a lookup from another file's static initialisers finds a
// constructed set.
std::unordered_set<const OpaqueControlRef*>& liveViews() {
  static LiveViews views;
  return views.set;
}

// installView and HIViewRemoveFromSuperview put views in, detach takes them out. Erasing an entry
// without keeping its pointer would destroy the view.
std::vector<std::unique_ptr<OpaqueControlRef>>& windowlessViews() {
  static std::vector<std::unique_ptr<OpaqueControlRef>> views;
  return views;
}

constexpr OSType kKindRoot = fourCharCode("root");
constexpr OSType kKindContent = fourCharCode("wcnt");

// The root view of a window: the structure, holding the content view.
struct RootView final : OpaqueControlRef {
  RootView() : OpaqueControlRef(kKindRoot, kControlSupportsEmbedding) {}
  // Without a default part, simulateClick with no part given ends here with noErr and sends
  // nothing.
  ControlPartCode defaultPart() const override { return kControlNoPart; }
};

// The superview that installView gives to a window's controls. Its origin is the zero point of
// content-relative coordinates, and like the root view it has no default part to click.
struct ContentView final : OpaqueControlRef {
  ContentView() : OpaqueControlRef(kKindContent, kControlSupportsEmbedding) {}
  ControlPartCode defaultPart() const override { return kControlNoPart; }
};

// Rounds to the nearest whole number, halves upwards (2.5 gives 3, -2.5 gives -2), and pins values
// outside the 16-bit range to its ends, because a plain cast of such a value would be undefined.
SInt16 toQD(double v) {
  double r = std::floor(v + 0.5);
  if (r < INT16_MIN) return INT16_MIN;
  if (r > INT16_MAX) return INT16_MAX;
  return static_cast<SInt16>(r);
}

// Rounds the four edges, not the width and height, so views that share an edge still share it
// afterwards. With x 0.4 and width 10.3 the edges become 0 and 11, a width of 11, where rounding
// the width alone would give 10.
Rect toRect(const HIRect& r) {
  Rect q;
  q.left = toQD(r.origin.x);
  q.top = toQD(r.origin.y);
  q.right = toQD(r.origin.x + r.size.width);
  q.bottom = toQD(r.origin.y + r.size.height);
  return q;
}

HIRect toHIRect(const Rect& r) {
  return CGRectMake(r.left, r.top, static_cast<double>(r.right) - r.left, static_cast<double>(r.bottom) - r.top);
}

// The point that content-relative coordinates of views in this window are
// measured from.
HIPoint contentOrigin(OpaqueWindowPtr* w) {
  // A tree without a window is measured in its own coordinates, so nothing is subtracted.
  if (!w || !w->contentView) return CGPointZero;
  return w->contentView->absoluteOrigin();
}

// These two views belong to the window's structure: embed and HIViewRemoveFromSuperview refuse
// them, and disposeView accepts them only while the window itself is being disposed.
bool isWindowFrameView(const OpaqueControlRef* v) {
  return v->window && (v->window->rootView.get() == v || v->window->contentView == v);
}

// Each view stores its window instead of asking its root for it, so a move between windows has to
// rewrite the whole subtree.
void setWindowOfTree(OpaqueControlRef* v, OpaqueWindowPtr* w) {
  forEachView(v, [w](OpaqueControlRef* x) { x->window = w; });
}

// Takes the view out of its owner (superview or windowless list).
std::unique_ptr<OpaqueControlRef> detach(OpaqueControlRef* v) {
  // Ownership passes to the caller: dropping the result destroys the view, and an empty result
  // means that no owner listed it. The view's frame and window pointer are left for the caller to
  // set.
  std::unique_ptr<OpaqueControlRef> owned;
  if (OpaqueControlRef* p = v->parent) {
    auto& kids = p->children;
    auto it = std::find_if(kids.begin(), kids.end(), [v](const auto& c) { return c.get() == v; });
    if (it != kids.end()) {
      owned = std::move(*it);
      kids.erase(it);
    }
    // The link is cut before subviewsChanged runs, so the old superview's hook sees a tree that
    // the view has already left.
    v->parent = nullptr;
    p->subviewsChanged();
  } else {
    auto& list = windowlessViews();
    auto it = std::find_if(list.begin(), list.end(), [v](const auto& c) { return c.get() == v; });
    if (it != list.end()) {
      owned = std::move(*it);
      list.erase(it);
    }
  }
  return owned;
}

// The window forgets the controls of a subtree that leaves it.
void forgetTree(OpaqueWindowPtr* w, OpaqueControlRef* v) {
  // Has to run while the subtree still hangs in w. Callers test a ViewGuard afterwards, since the
  // view may be gone once the focus has been taken away.
  if (!w) return;
  if (w->focus && v->isAncestorOf(w->focus)) setFocus(w, nullptr, kControlFocusNoPart);
  forEachView(v, [w](OpaqueControlRef* x) { forgetControl(w, x); });
}

// The view is the direct object and the sole target, and the handlers' status is dropped. A
// handler may dispose the view, so a caller that goes on using it needs a ViewGuard.
void sendSimpleControlEvent(OpaqueControlRef* v, UInt32 kind) {
  OwnedEvent e(kEventClassControl, kind);
  ControlRef ref = v;
  e.set(kEventParamDirectObject, typeControlRef, ref);
  e.send(v, kEventTargetDontPropagate);
}

void clearFocusIfInside(OpaqueControlRef* v) {
  OpaqueWindowPtr* w = v->window;
  // isAncestorOf counts the view itself, so this also covers the case where v holds the focus
  // rather than one of its subviews.
  if (w && w->focus && v->isAncestorOf(w->focus)) setFocus(w, nullptr, kControlFocusNoPart);
}

}  // namespace

// ---------------------------------------------------------------------------
// PropertyStore

OSStatus PropertyStore::set(OSType creator, OSType tag, ByteCount size, const void* data) {
  if (creator == 0) return controlPropertyInvalid;
  // An empty property is allowed, so NULL data passes when the size is 0.
  if (size && !data) return paramErr;
  // Creates the entry when it is missing. For an existing one only the bytes are replaced, so its
  // attributes survive a new value.
  Entry& e = entries_[{creator, tag}];
  e.bytes.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
  return noErr;
}

OSStatus PropertyStore::get(OSType creator, OSType tag, ByteCount bufferSize, ByteCount* actualSize,
                            void* buffer) const {
  auto it = entries_.find({creator, tag});
  if (it == entries_.end()) return notFound_;
  const auto& bytes = it->second.bytes;
  // The full size is reported before the buffer is looked at. A caller can therefore pass a NULL
  // buffer to learn the size, or read the size it needed after errDataSizeMismatch; a short buffer
  // receives no bytes at all.
  if (actualSize) *actualSize = bytes.size();
  if (!buffer) return noErr;
  if (bufferSize < bytes.size()) return errDataSizeMismatch;
  // An empty vector may answer a null data pointer, which memcpy must not be given even for 0
  // bytes.
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return noErr;
}

OSStatus PropertyStore::size(OSType creator, OSType tag, ByteCount* size) const {
  auto it = entries_.find({creator, tag});
  if (it == entries_.end()) return notFound_;
  if (size) *size = it->second.bytes.size();
  return noErr;
}

OSStatus PropertyStore::remove(OSType creator, OSType tag) {
  // erase answers how many entries went, here 0 or 1, and that picks the status.
  return entries_.erase({creator, tag}) ? noErr : notFound_;
}

OSStatus PropertyStore::attributes(OSType creator, OSType tag, OptionBits* attributes) const {
  auto it = entries_.find({creator, tag});
  if (it == entries_.end()) return notFound_;
  if (attributes) *attributes = it->second.attributes;
  return noErr;
}

OSStatus PropertyStore::changeAttributes(OSType creator, OSType tag, OptionBits set, OptionBits clear) {
  auto it = entries_.find({creator, tag});
  if (it == entries_.end()) return notFound_;
  // Setting comes before clearing, so a bit named in both ends up clear. Attributes 1 with set 6
  // and clear 2 become 7 and then 5.
  it->second.attributes = (it->second.attributes | set) & ~clear;
  return noErr;
}

// ---------------------------------------------------------------------------
// DataTags

const DataTags::Entry* DataTags::find(ResType tag) const {
  // Searches in the order of binding, so if a tag is entered twice the first entry answers for it.
  for (const Entry& e : entries_)
    if (e.tag == tag) return &e;
  return nullptr;
}

OSStatus DataTags::set(ResType tag, Size size, const void* data, bool* redraw) {
  // find is const because get and carries use it too. The entry belongs to this object, which is
  // not const here, so writing through the cast is allowed.
  auto* e = const_cast<Entry*>(find(tag));
  if (!e) return errDataNotSupported;
  // The size has to match exactly, in contrast to get, where a larger buffer will do.
  if (size != e->size || !data) return errDataSizeMismatch;
  // A bound tag is written straight into the view's member, a kept one into the entry's own bytes,
  // which keep() made as long as e->size.
  std::memcpy(e->member ? e->member : e->bytes.data(), data, static_cast<size_t>(size));
  // Written only on success, so the caller has to start its flag at false, as
  // OpaqueControlRef::setData does.
  if (redraw) *redraw = e->redraws;
  return noErr;
}

OSStatus DataTags::get(ResType tag, Size bufferSize, void* buffer, Size* actualSize) const {
  const Entry* e = find(tag);
  if (!e) return errDataNotSupported;
  // Reports the size even when the buffer is NULL or too short, which is how GetControlDataSize
  // gets its answer.
  if (actualSize) *actualSize = e->size;
  if (!buffer) return noErr;
  if (bufferSize < e->size) return errDataSizeMismatch;
  std::memcpy(buffer, e->member ? e->member : e->bytes.data(), static_cast<size_t>(e->size));
  return noErr;
}

// ---------------------------------------------------------------------------
// TextField

void TextField::setText(std::u16string t) {
  text = std::move(t);
  selStart = selEnd = text.size();
}

void TextField::select(long start, long end) {
  // The arithmetic is signed so that a negative end clamps to 0 instead of wrapping to a huge
  // index. In a text of 5 units select(9, 2) clamps to 5 and 2 and is stored as 2 to 5.
  long len = static_cast<long>(text.size());
  start = std::clamp(start, 0L, len);
  end = std::clamp(end, 0L, len);
  if (start > end) std::swap(start, end);
  selStart = static_cast<size_t>(start);
  selEnd = static_cast<size_t>(end);
}

void TextField::insert(const std::u16string& s) {
  // Clamps the stored ends once more before they are used: text and selection are public members,
  // and replace throws when its start lies past the end of the text.
  select(static_cast<long>(selStart), static_cast<long>(selEnd));
  text.replace(selStart, selEnd - selStart, s);
  // Replacing units 1 to 3 of "abcd" with "xyz" gives "axyzd" and puts the insertion point at 1 +
  // 3 = 4.
  selStart = selEnd = selStart + s.size();
}

void TextField::deleteBackward() {
  if (selStart != selEnd) {
    // Inserting nothing removes the selected range and leaves the insertion point where the range
    // began.
    insert(std::u16string());
  } else if (selStart > 0) {
    size_t n = 1;
    // A character beyond U+FFFF takes two units, a high surrogate (D800 to DBFF) followed by a low
    // one (DC00 to DFFF). Both are removed together, because half a pair is not valid UTF-16. With
    // a pair in units 3 and 4 and the insertion point at 5, n is 2 and the point moves to 3.
    if (selStart >= 2 && text[selStart - 1] >= 0xDC00 && text[selStart - 1] < 0xE000 && text[selStart - 2] >= 0xD800 &&
        text[selStart - 2] < 0xDC00)
      n = 2;
    text.erase(selStart - n, n);
    selStart = selEnd = selStart - n;
  }
}

void TextField::deleteForward() {
  if (selStart != selEnd) {
    insert(std::u16string());
  } else if (selEnd < text.size()) {
    size_t n = 1;
    // The mirror of deleteBackward: the high surrogate comes first here, and the length test keeps
    // the look at the second unit inside the text. The insertion point stays, as the text behind
    // it closes up.
    if (selEnd + 1 < text.size() && text[selEnd] >= 0xD800 && text[selEnd] < 0xDC00 && text[selEnd + 1] >= 0xDC00 &&
        text[selEnd + 1] < 0xE000)
      n = 2;
    text.erase(selEnd, n);
  }
}

void TextField::moveLeft() {
  if (selStart != selEnd) {
    // With a range selected the key only collapses it to its left end; the step to the left is for
    // a bare insertion point.
    selEnd = selStart;
  } else if (selStart > 0) {
    selStart = selEnd = selStart - 1;
  }
}

void TextField::moveRight() {
  if (selStart != selEnd) {
    // Collapses to the right end: a selection of 2 to 5 leaves the insertion point at 5.
    selStart = selEnd;
  } else if (selEnd < text.size()) {
    selStart = selEnd = selEnd + 1;
  }
}

// ---------------------------------------------------------------------------
// Views

OpaqueControlRef* asView(ControlRef ref) {
  // At exit the set may already be destroyed; from then on each reference is refused.
  if (!ref || liveViewsGone) return nullptr;
  auto& live = liveViews();
  // The address is looked up before anything behind it is read, so a stale pointer is refused
  // without touching freed memory.
  if (live.find(ref) == live.end()) return nullptr;
  // A view under disposal stays reachable until it is retired, so its dispose handlers can still
  // pass the ControlRef to the calls below.
  return ref->disposing && ref->retired() ? nullptr : ref;
}

// Asks only whether the object exists: unlike asView it still accepts a view that is retired but
// not yet destroyed.
bool viewIsLive(const OpaqueControlRef* v) { return v && !liveViewsGone && liveViews().count(v) != 0; }

cf::Ref<const __CFString> keepString(CFStringRef s) {
  // Something that is not a string, NULL included, gives an empty reference rather than an empty
  // string.
  if (!cf::asString(s)) return cf::Ref<const __CFString>();
  return cf::Ref<const __CFString>::adopt(CFStringCreateCopy(nullptr, s));
}

FontChoice fontFor(const OpaqueControlRef* view) {
  // Starts from FontChoice's own defaults. The font, size and face fields of the style record
  // count only when their mask bit is set in flags.
  FontChoice f;
  const ControlFontStyleRec& s = view->fontStyle;
  if (s.flags & kControlUseFontMask) {
    switch (s.font) {
      case kControlFontSmallSystemFont: f.size = 11; break;
      case kControlFontSmallBoldSystemFont: f.size = 11; f.bold = true; break;
      case kControlFontMiniSystemFont: f.size = 9; break;
      case kControlFontViewSystemFont: f.size = 12; break;
      default: f.size = 13; break;
    }
  }
  // Runs after the font choice, because kControlAddFontSizeMask makes the size relative to it. The
  // small system font (11) with size 2 gives 13 with that mask and plain 2 without it; a size of 0
  // or less is ignored.
  if ((s.flags & kControlUseSizeMask) && s.size > 0) {
    f.size = (s.flags & kControlAddFontSizeMask) ? f.size + s.size : s.size;
  }
  // Can only add boldness: a face without the bold bit leaves a bold system font bold.
  if ((s.flags & kControlUseFaceMask) && (s.style & bold)) f.bold = true;
  return f;
}

// The window gets just a raw pointer to the content view, while the returned root owns it. The
// caller therefore has to keep the root for as long as window->contentView is in use.
std::unique_ptr<OpaqueControlRef> makeRootView(OpaqueWindowPtr* window, const HIRect& structure,
                                               const HIRect& content) {
  auto root = std::make_unique<RootView>();
  root->window = window;
  root->frame = CGRectMake(0, 0, structure.size.width, structure.size.height);
  auto contentView = std::make_unique<ContentView>();
  contentView->window = window;
  contentView->parent = root.get();
  contentView->id = kHIViewWindowContentID;
  // Both rectangles are given in one shared space, but a frame is relative to the superview, so
  // the structure's origin is subtracted. A structure at (100, 100) with its content at (100, 122)
  // puts the content view at (0, 22).
  contentView->frame = CGRectMake(content.origin.x - structure.origin.x, content.origin.y - structure.origin.y,
                                  content.size.width, content.size.height);
  window->contentView = contentView.get();
  root->children.push_back(std::move(contentView));
  return root;
}

OSStatus installView(std::unique_ptr<OpaqueControlRef> view, WindowRef window, const Rect* bounds,
                     ControlRef* outControl) {
  // Cleared ahead of the other checks, so a call that fails leaves NULL behind. The view is then
  // destroyed with its unique_ptr.
  if (outControl) *outControl = nullptr;
  if (!outControl) return paramErr;
  OpaqueWindowPtr* w = nullptr;
  if (window) {
    w = asWindow(window);
    if (!w) return errInvalidWindowRef;
  }
  // Taken before the unique_ptr is moved into its new owner, after which view is empty.
  OpaqueControlRef* v = view.get();
  HIRect r = bounds ? toHIRect(*bounds) : CGRectZero;
  if (w) {
    HIPoint base = contentOrigin(w);
    HIPoint parentOrigin = w->contentView->absoluteOrigin();
    v->frame = CGRectMake(r.origin.x + base.x - parentOrigin.x, r.origin.y + base.y - parentOrigin.y, r.size.width,
                          r.size.height);
    v->window = w;
    v->parent = w->contentView;
    w->contentView->children.push_back(std::move(view));
    w->contentView->subviewsChanged();
  } else {
    v->frame = r;
    windowlessViews().push_back(std::move(view));
  }
  *outControl = v;
  // Sent last, when the view has its frame, window and owner and the caller's variable is filled,
  // so handlers meet a fully installed view.
  sendSimpleControlEvent(v, kEventControlInitialize);
  return noErr;
}

OSStatus embed(OpaqueControlRef* view, OpaqueControlRef* container) {
  if (!view || !container) return controlHandleInvalidErr;
  if (isWindowFrameView(view)) return errCantEmbedRoot;
  // A view put inside its own subtree would be owned by its own descendant, a cycle that no window
  // or list holds.
  if (view == container || view->isAncestorOf(container)) return errCantEmbedIntoSelf;
  if (!container->supportsEmbedding()) return errControlIsNotEmbedder;
  // Embedding a view where it already is changes neither its frame nor its place among the
  // siblings.
  if (view->parent == container) return noErr;

  OpaqueWindowPtr* from = view->window;
  OpaqueWindowPtr* to = container->window;
  // Leaving a window takes the focus out of the subtree, and handlers that run meanwhile may
  // dispose the view.
  ViewGuard guard(view);
  if (from != to) forgetTree(from, view);
  if (!guard.alive()) return controlHandleInvalidErr;

  HIRect newFrame = view->frame;
  // Worked out before detach, since contentBounds needs the old chain of superviews. A view at
  // (30, 40) in the content, moved into a container that lies at (10, 15) there, gets the frame
  // origin (20, 25) and so stays where it was on screen. In a compositing window the frame's
  // numbers are kept instead.
  if (!(to && to->compositing())) {
    HIRect bounds = view->contentBounds();
    HIPoint base = contentOrigin(to);
    HIPoint parentOrigin = container->absoluteOrigin();
    newFrame.origin = CGPointMake(bounds.origin.x + base.x - parentOrigin.x, bounds.origin.y + base.y - parentOrigin.y);
  }
  std::unique_ptr<OpaqueControlRef> owned = detach(view);
  // Nothing can be handed over when no owner listed the view, and the container is left alone.
  if (!owned) return controlHandleInvalidErr;
  view->frame = newFrame;
  view->parent = container;
  setWindowOfTree(view, to);
  container->children.push_back(std::move(owned));
  container->subviewsChanged();
  // Goes to the moved view only; its subviews have a new window as well but get no event of their
  // own.
  if (from != to) sendSimpleControlEvent(view, kEventControlOwningWindowChanged);
  return noErr;
}

void disposeView(OpaqueControlRef* view) {
  // The disposing flag stops a second disposal started by a handler while the first is still under
  // way.
  if (!viewIsLive(view) || view->disposing) return;
  // Root and content view go only together with their window; otherwise the window would be left
  // pointing at destroyed views.
  if (isWindowFrameView(view) && !view->window->disposing) return;
  clearFocusIfInside(view);
  // Tested again because taking the focus away may have run handlers that disposed the view.
  if (!viewIsLive(view) || view->disposing) return;

  std::vector<ViewGuard> order;  // innermost first
  std::vector<OpaqueControlRef*> all;
  forEachView(view, [&all](OpaqueControlRef* x) { all.push_back(x); });
  // forEachView lists parents before children, so the reversed list has the innermost first. The
  // flags are set on the whole subtree before the first event goes out, so a handler that disposes
  // one of these views finds it already marked and disposeView returns.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    (*it)->disposing = true;
    order.emplace_back(*it);
  }
  ViewGuard top(view);
  for (const ViewGuard& g : order) {
    // Each event may run a handler that ends the whole subtree, so the top view is tested before
    // each step and the single view through its own guard.
    if (!top.alive()) return;
    if (OpaqueControlRef* v = g.get()) sendSimpleControlEvent(v, kEventControlDispose);
  }
  if (!top.alive()) return;
  OpaqueWindowPtr* w = view->window;
  // Walks the tree afresh rather than reusing the list from above, whose plain pointers may be out
  // of date after the handlers ran.
  forEachView(view, [w](OpaqueControlRef* x) {
    if (w) forgetControl(w, x);
    x->retireTarget();
  });
  if (isWindowFrameView(view)) return;  // the window destroys its own tree
  // The view and its subviews are destroyed when owned goes out of scope at the end of the
  // function.
  std::unique_ptr<OpaqueControlRef> owned = detach(view);
}

OSStatus sendControlCommand(OpaqueControlRef* view, UInt32 commandID) {
  HICommandExtended cmd{};
  // Tells handlers that source holds a control, which they need to know before they read that
  // member.
  cmd.attributes = kHICommandFromControl;
  cmd.commandID = commandID;
  cmd.source.control = view;
  OwnedEvent e(kEventClassCommand, kEventCommandProcess);
  e.set(kEventParamDirectObject, typeHICommand, cmd);
  // The command reports no modifier keys, whatever the hit that led to it carried.
  UInt32 modifiers = 0;
  e.set(kEventParamKeyModifiers, typeUInt32, modifiers);
  return e.send(view);
}

// Returns the handlers' status unchanged, eventNotHandledErr included. The command event is not
// sent from here: standardHandler sends it when the hit reaches it and the control has a command
// ID.
OSStatus sendControlHit(OpaqueControlRef* view, ControlPartCode part, UInt32 modifiers) {
  OwnedEvent e(kEventClassControl, kEventControlHit);
  ControlRef ref = view;
  e.set(kEventParamDirectObject, typeControlRef, ref);
  e.set(kEventParamControlPart, typeControlPartCode, part);
  e.set(kEventParamKeyModifiers, typeUInt32, modifiers);
  return e.send(view);
}

OSStatus simulateClick(OpaqueControlRef* view, ControlPartCode part, UInt32 modifiers, ControlPartCode* outPart) {
  // From here to the hit outPart stays at kControlNoPart, so a caller can tell a click that did
  // nothing from one that landed even though both answer noErr.
  if (outPart) *outPart = kControlNoPart;
  if (!viewIsLive(view) || view->disposing) return controlHandleInvalidErr;
  // Each of the three states has to hold for the enclosing views too, so a button in a disabled
  // group cannot be clicked although its own flag is on.
  if (!view->effectivelyVisible() || !view->effectivelyEnabled() || !view->effectivelyActive())
    return errControlHiddenOrDisabled;
  // The view chooses its part when none is given; a kind that has none, such as the content view,
  // ends the click without an event.
  if (part == kControlNoPart) part = view->defaultPart();
  if (part == kControlNoPart) return noErr;
  ViewGuard guard(view);

  // Tracking: handlers may track the control themselves (kEventControlTrack,
  // answering the part hit); the kind's own tracking is the standard
  // handler.
  ControlPartCode hitPart = kControlNoPart;
  {
    OwnedEvent e(kEventClassControl, kEventControlTrack);
    ControlRef ref = view;
    e.set(kEventParamDirectObject, typeControlRef, ref);
    e.set(kEventParamControlPart, typeControlPartCode, part);
    e.set(kEventParamKeyModifiers, typeUInt32, modifiers);
    OSStatus st = e.send(view, kEventTargetDontPropagate);
    // Tested before the status, because nothing further may touch a view that a handler disposed.
    // The click still counts as done.
    if (!guard.alive()) return noErr;
    if (st != noErr) return st == eventNotHandledErr ? noErr : st;
    // The parameter that carried the requested part also brings back the answer: standardHandler
    // overwrites it with the result of track(). A handler that tracks the control itself and
    // leaves it alone thus reports the part that was asked for.
    readParam(e.get(), kEventParamControlPart, typeControlPartCode, &hitPart);
  }
  if (hitPart == kControlNoPart) return noErr;
  ControlPartCode reportedPart = hitPart;
  // The hit may go out in another view's name: a radio button in a group reports through the
  // group, with the part rewritten in reportedPart. outPart still tells the part hit on the
  // clicked view itself.
  OpaqueControlRef* reporter = view->hitReporter(&reportedPart);
  if (outPart) *outPart = hitPart;
  OSStatus st = sendControlHit(reporter, reportedPart, modifiers);
  // A hit without a handler is still a completed click, so it is not passed on as an error.
  return st == eventNotHandledErr ? noErr : st;
}

}  // namespace ui

using ui::asView;
using ui::ViewGuard;

// ---------------------------------------------------------------------------
// OpaqueControlRef

OpaqueControlRef::OpaqueControlRef(OSType kindCode, UInt32 featureBits) : kind(kindCode), features(featureBits) {
  // From here on asView accepts the view's address.
  ui::liveViews().insert(this);
  // The tags keep the addresses of these members, so the object has to stay where it was built;
  // the tree moves only the unique_ptr. The last argument makes setData ask for a redraw after a
  // change.
  tags.bind(kControlFontStyleTag, &fontStyle, true);
  tags.bind(kControlSizeTag, &controlSize, true);
}

OpaqueControlRef::~OpaqueControlRef() {
  retireTarget();
  // Taken out before the subviews are destroyed, so a lookup made from their destructors no longer
  // finds this view. At exit the set may be gone before the view.
  if (!ui::liveViewsGone) ui::liveViews().erase(this);
  // Subviews go first, while this view still exists for them.
  while (!children.empty()) children.pop_back();
}

// A kind without tracking of its own counts as hit in the part that was asked for, with no change
// to its value.
ControlPartCode OpaqueControlRef::track(ControlPartCode part) { return part; }

OSStatus OpaqueControlRef::setData(ControlPartCode, ResType tag, Size size, const void* data) {
  bool redraw = false;
  OSStatus st = tags.set(tag, size, data, &redraw);
  // A refused datum or a tag bound without redraws leaves the drawing state alone.
  if (st == noErr && redraw) requestDisplay();
  return st;
}

OSStatus OpaqueControlRef::getData(ControlPartCode, ResType tag, Size bufferSize, void* buffer, Size* actualSize) {
  return tags.get(tag, bufferSize, buffer, actualSize);
}

OSStatus OpaqueControlRef::bestSize(ui::BestSize* out) {
  out->width = frame.size.width;
  out->height = frame.size.height;
  out->baselineOffset = 0;
  return noErr;
}

CFStringRef OpaqueControlRef::copyText() {
  // The caller owns the returned string and has to release it. A missing title gives an empty
  // string, not NULL.
  if (title) return CFStringCreateCopy(nullptr, title.get());
  return CFStringCreateWithCharacters(nullptr, nullptr, 0);
}

OSStatus OpaqueControlRef::setText(CFStringRef text) {
  if (!cf::asString(text)) return paramErr;
  // Stored as a copy, so later changes to a mutable string that the caller passed do not reach the
  // title.
  title = ui::keepString(text);
  requestDisplay();
  ui::sendSimpleControlEvent(this, kEventControlTitleChanged);
  return noErr;
}

OSStatus OpaqueControlRef::standardHandler(EventRef event) {
  // The kind is asked first and its answer stands; only eventNotHandledErr lets the common
  // handling below go on.
  OSStatus st = kindHandler(event);
  if (st != eventNotHandledErr) return st;
  const UInt32 cls = GetEventClass(event);
  const UInt32 kindOfEvent = GetEventKind(event);
  if (cls == kEventClassControl) {
    ControlRef target = nullptr;
    // An event on its way up from a subview names that subview as its direct object. Without this
    // test a superview would take the subview's hit for its own and send its own command.
    bool aboutMe = ui::readParam(event, kEventParamDirectObject, typeControlRef, &target) && target == this;
    if (!aboutMe) return eventNotHandledErr;
    switch (kindOfEvent) {
      case kEventControlTrack: {
        ControlPartCode part = kControlNoPart;
        ui::readParam(event, kEventParamControlPart, typeControlPartCode, &part);
        ControlPartCode hit = track(part);
        // Writes the tracked part over the requested one, which is where simulateClick reads it
        // after the send.
        event->setParam(kEventParamControlPart, typeControlPartCode, &hit, sizeof hit);
        return noErr;
      }
      case kEventControlHit:
        // A hit on a control with a command ID becomes that command.
        if (commandID != 0) return ui::sendControlCommand(this, commandID);
        return eventNotHandledErr;
      case kEventControlSetFocusPart: {
        if (!takesFocus()) return eventNotHandledErr;
        ControlPartCode part = kControlFocusNoPart;
        ui::readParam(event, kEventParamControlPart, typeControlPartCode, &part);
        ControlPartCode result = kControlFocusNoPart;
        // A view with a text field takes the focus in its text part, whatever part was asked for.
        // Otherwise a positive part is taken as it is, and the remaining focus requests fall back
        // to the kind's default part.
        if (part != kControlFocusNoPart) result = textField() ? static_cast<ControlPartCode>(kControlEditTextPart) : (part > 0 ? part : defaultPart());
        // A view that accepts the focus but has no default part must not answer "no part", which
        // would read as a refusal, so it answers the first number after the entire control.
        if (part != kControlFocusNoPart && result == kControlFocusNoPart) result = kControlEntireControl + 1;
        event->setParam(kEventParamControlPart, typeControlPartCode, &result, sizeof result);
        requestDisplay();
        return noErr;
      }
      case kEventControlGetFocusPart: {
        // The focus is kept in the window and not in the view, so a view without a window or
        // without the focus answers no part.
        ControlPartCode part = (window && window->focus == this) ? window->focusPart : static_cast<ControlPartCode>(kControlFocusNoPart);
        event->setParam(kEventParamControlPart, typeControlPartCode, &part, sizeof part);
        return noErr;
      }
      default:
        return eventNotHandledErr;
    }
  }
  return eventNotHandledErr;
}

OpaqueEventTargetRef* OpaqueControlRef::nextTarget(EventRef) {
  // The way of an event that a view does not handle: outwards through the superviews, then to the
  // window and at last to the application.
  if (parent) return parent;
  if (window) return window;
  return ui::applicationTarget();
}

std::string OpaqueControlRef::describeTarget() const {
  std::string s = "control '" + ui::fourCC(kind) + "'";
  // Leaves out what says nothing: an ID whose two halves are both zero, and a missing or empty
  // title.
  if (id.signature != 0 || id.id != 0) s += " with ID '" + ui::fourCC(id.signature) + "' " + std::to_string(id.id);
  if (title && !title.get()->chars.empty()) s += " \"" + cf::stringToUTF8(title.get()) + "\"";
  return s;
}

bool OpaqueControlRef::isAncestorOf(const OpaqueControlRef* v) const {
  // Starts at v itself, so a view counts as its own ancestor, which the focus checks rely on. NULL
  // answers false.
  for (; v; v = v->parent)
    if (v == this) return true;
  return false;
}

long OpaqueControlRef::indexInParent() const {
  if (!parent) return -1;
  for (size_t i = 0; i < parent->children.size(); ++i)
    if (parent->children[i].get() == this) return static_cast<long>(i);
  return -1;
}

OpaqueControlRef* OpaqueControlRef::root() {
  OpaqueControlRef* v = this;
  while (v->parent) v = v->parent;
  return v;
}

HIPoint OpaqueControlRef::absoluteOrigin() const {
  HIPoint p = CGPointZero;
  // Adds the frame origins up to and including the root's. Frames at (10, 5), (0, 22) and (0, 0),
  // from the view outwards, give (10, 27).
  for (const OpaqueControlRef* v = this; v; v = v->parent) {
    p.x += v->frame.origin.x;
    p.y += v->frame.origin.y;
  }
  return p;
}

HIRect OpaqueControlRef::contentBounds() const {
  HIPoint o = absoluteOrigin();
  // Taking off the content view's own origin turns absolute into content-relative: (10, 27) less
  // (0, 22) gives (10, 5).
  HIPoint base = ui::contentOrigin(window);
  return CGRectMake(o.x - base.x, o.y - base.y, frame.size.width, frame.size.height);
}

void OpaqueControlRef::setFrame(const HIRect& r) {
  // Setting the same frame again asks for no redraw and sends no event, so a handler of the bounds
  // event that repeats the frame does not start an endless round.
  if (r.origin.x == frame.origin.x && r.origin.y == frame.origin.y && r.size.width == frame.size.width &&
      r.size.height == frame.size.height)
    return;
  HIRect previous = frame;
  // Stored before the event goes out, so handlers that ask the view see the new frame; the old one
  // travels in kEventParamPreviousBounds.
  frame = r;
  requestDisplay();
  ui::OwnedEvent e(kEventClassControl, kEventControlBoundsChanged);
  ControlRef ref = this;
  e.set(kEventParamDirectObject, typeControlRef, ref);
  UInt32 attrs = 0;
  // Bit 2 marks a new size and bit 3 a new position, so a view that was both moved and resized
  // sends 4 + 8 = 12.
  if (previous.size.width != r.size.width || previous.size.height != r.size.height) attrs |= 1u << 2;
  if (previous.origin.x != r.origin.x || previous.origin.y != r.origin.y) attrs |= 1u << 3;
  e.set(kEventParamAttributes, typeUInt32, attrs);
  // These are the frames in the superview's coordinates, rounded for the event; the view itself
  // keeps the unrounded numbers.
  Rect prevQD = ui::toRect(previous), curQD = ui::toRect(r);
  e.set(kEventParamPreviousBounds, typeQDRectangle, prevQD);
  e.set(kEventParamCurrentBounds, typeQDRectangle, curQD);
  e.send(this, kEventTargetDontPropagate);
}

void OpaqueControlRef::setContentBounds(const HIRect& r) {
  HIPoint base = ui::contentOrigin(window);
  // The reverse of contentBounds. With the content view at (0, 22) and the superview at the
  // absolute origin (10, 32), content-relative (15, 20) becomes the frame origin (15 + 0 - 10, 20
  // + 22 - 32), which is (5, 10).
  HIPoint parentOrigin = parent ? parent->absoluteOrigin() : CGPointZero;
  setFrame(CGRectMake(r.origin.x + base.x - parentOrigin.x, r.origin.y + base.y - parentOrigin.y, r.size.width,
                      r.size.height));
}

bool OpaqueControlRef::holdsUpwards(bool OpaqueControlRef::*flag) const {
  // The answer is worked out on each call, so hiding or disabling a container has to change only
  // its own flag; the subviews keep theirs and return to them when the container does.
  for (const OpaqueControlRef* v = this; v; v = v->parent)
    if (!(v->*flag)) return false;
  return true;
}

void OpaqueControlRef::setValue(SInt32 v) {
  if (v < minimum) v = minimum;
  // The maximum is applied last and so wins in an inverted range: with minimum 5 and maximum 3, a
  // value of 4 becomes 5 and then 3.
  if (v > maximum) v = maximum;
  // Compared after clamping, so pushing past the end of the range asks for no redraw and sends no
  // event once the value is there.
  if (v == value) return;
  SInt32 old = value;
  value = v;
  requestDisplay();
  // valueChanged belongs to the kind and may lead to the view's disposal, so the event is sent
  // only if the view is still there.
  ViewGuard guard(this);
  valueChanged(old);
  if (guard.alive()) ui::sendSimpleControlEvent(this, kEventControlValueFieldChanged);
}

void OpaqueControlRef::setMinimum(SInt32 v) {
  minimum = v;
  // Clamps the present value to the new range through setValue, with its redraw and event if the
  // value moves. In a new control, where all three are 0, a minimum of 5 changes nothing while the
  // maximum is 0; raising the maximum to 10 then lifts the value to 5.
  setValue(value);
}

void OpaqueControlRef::setMaximum(SInt32 v) {
  maximum = v;
  setValue(value);
}

// ---------------------------------------------------------------------------
// C interface

extern "C" {

// The ID that makeRootView gives to a window's content view, so HIViewFindByID can find that view
// from the root.
const HIViewID kHIViewWindowContentID = {ui::fourCharCode("wind"), 1};

void DisposeControl(ControlRef theControl) {
  if (OpaqueControlRef* v = asView(theControl)) ui::disposeView(v);
}

void KillControls(WindowRef theWindow) {
  OpaqueWindowPtr* w = ui::asWindow(theWindow);
  if (!w || !w->contentView) return;
  // The subviews are noted before the first one goes, because disposeView erases from the list
  // that would be walked, and a dispose handler may take further siblings along. The content view
  // itself stays.
  std::vector<ViewGuard> kids;
  for (auto& c : w->contentView->children) kids.emplace_back(c.get());
  for (const ViewGuard& g : kids)
    if (OpaqueControlRef* v = g.get()) ui::disposeView(v);
}

Boolean IsValidControlHandle(ControlRef theControl) { return asView(theControl) != nullptr; }

OSStatus HIViewFindByID(HIViewRef inStartView, HIViewID inID, HIViewRef* outControl) {
  if (outControl) *outControl = nullptr;
  OpaqueControlRef* start = asView(inStartView);
  if (!start || !outControl) return paramErr;
  OpaqueControlRef* found = nullptr;
  ui::forEachView(start, [&](OpaqueControlRef* v) {
    // forEachView cannot be stopped, so the first match is kept and later ones are passed over:
    // with duplicate IDs the one met first, parents before children, wins. The start view itself
    // can match, and views under disposal cannot.
    if (!found && !v->disposing && v->id.signature == inID.signature && v->id.id == inID.id) found = v;
  });
  if (!found) return errUnknownControl;
  *outControl = found;
  return noErr;
}

OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  OpaqueWindowPtr* w = ui::asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!inID || !outControl) return paramErr;
  // Starts at the root view, so the search covers the window's structure as well as its content.
  return HIViewFindByID(w->rootView.get(), *inID, outControl);
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outID) return paramErr;
  *outID = v->id;
  return noErr;
}

OSStatus SetControlID(ControlRef inControl, const ControlID* inID) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!inID) return paramErr;
  v->id = *inID;
  return noErr;
}

OSStatus HIViewGetID(HIViewRef inView, HIViewID* outID) { return GetControlID(inView, outID); }
OSStatus HIViewSetID(HIViewRef inView, HIViewID inID) { return SetControlID(inView, &inID); }

OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outCommandID) return paramErr;
  *outCommandID = v->commandID;
  return noErr;
}

OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  v->commandID = inCommandID;
  return noErr;
}

OSStatus HIViewGetCommandID(HIViewRef inView, UInt32* outCommandID) { return GetControlCommandID(inView, outCommandID); }
OSStatus HIViewSetCommandID(HIViewRef inView, UInt32 inCommandID) { return SetControlCommandID(inView, inCommandID); }

OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outControlKind) return paramErr;
  // The signature is the same for the views of this toolkit; only the kind code tells them apart.
  outControlKind->signature = kControlKindSignatureApple;
  outControlKind->kind = v->kind;
  return noErr;
}

OSStatus HIViewGetKind(HIViewRef inView, HIViewKind* outViewKind) { return GetControlKind(inView, outViewKind); }

OSStatus GetControlFeatures(ControlRef inControl, UInt32* outFeatures) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outFeatures) return paramErr;
  *outFeatures = v->features;
  return noErr;
}

WindowRef GetControlOwner(ControlRef inControl) {
  OpaqueControlRef* v = asView(inControl);
  // NULL stands for two cases, a stale reference and a live view that is in no window.
  return v ? v->window : nullptr;
}

WindowRef HIViewGetWindow(HIViewRef inView) { return GetControlOwner(inView); }

HIViewRef HIViewGetRoot(WindowRef inWindow) {
  OpaqueWindowPtr* w = ui::asWindow(inWindow);
  return w ? w->rootView.get() : nullptr;
}

// The root in the sense of this call is the content view, into which installView puts controls,
// and not the rootView that HIViewGetRoot answers.
OSStatus GetRootControl(WindowRef inWindow, ControlRef* outControl) {
  if (outControl) *outControl = nullptr;
  OpaqueWindowPtr* w = ui::asWindow(inWindow);
  if (!w) return errInvalidWindowRef;
  if (!outControl) return paramErr;
  *outControl = w->contentView;
  return noErr;
}

OSStatus CreateRootControl(WindowRef inWindow, ControlRef* outControl) {
  OSStatus st = GetRootControl(inWindow, outControl);
  // The root comes with the window through makeRootView, so a live window answers the error.
  // outControl nevertheless receives the existing root.
  return st == noErr ? errRootAlreadyExists : st;
}

OSStatus EmbedControl(ControlRef inControl, ControlRef inContainer) {
  OpaqueControlRef* v = asView(inControl);
  OpaqueControlRef* c = asView(inContainer);
  if (!v || !c) return controlHandleInvalidErr;
  return ui::embed(v, c);
}

// The parent comes first in this call and second in EmbedControl, hence the swapped arguments.
OSStatus HIViewAddSubview(HIViewRef inParent, HIViewRef inNewChild) { return EmbedControl(inNewChild, inParent); }

OSStatus HIViewRemoveFromSuperview(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  // A view without a superview is already in the windowless list, so there is nothing to undo.
  if (!v->parent) return noErr;
  if (ui::isWindowFrameView(v)) return errCantEmbedRoot;
  ViewGuard guard(v);
  // Measured while the view still hangs in the tree, since detach cuts the chain of superviews
  // that contentBounds adds up.
  HIRect bounds = v->contentBounds();
  ui::forgetTree(v->window, v);
  if (!guard.alive()) return controlHandleInvalidErr;
  std::unique_ptr<OpaqueControlRef> owned = ui::detach(v);
  // The content-relative position becomes the frame, because a windowless tree is measured from
  // zero. Embedding the view in the content of a non-compositing window later puts it back at the
  // same place.
  v->frame = CGRectMake(bounds.origin.x, bounds.origin.y, v->frame.size.width, v->frame.size.height);
  ui::setWindowOfTree(v, nullptr);
  // The list becomes the new owner; otherwise the view would be destroyed together with owned.
  ui::windowlessViews().push_back(std::move(owned));
  return noErr;
}

OSStatus GetSuperControl(ControlRef inControl, ControlRef* outParent) {
  if (outParent) *outParent = nullptr;
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outParent) return paramErr;
  // The top of a tree is an error here, whereas HIViewGetSuperview answers NULL for it.
  if (!v->parent) return errNoRootControl;
  *outParent = v->parent;
  return noErr;
}

HIViewRef HIViewGetSuperview(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  return v ? v->parent : nullptr;
}

// The result has 16 bits, so more than 65535 subviews are reported as 65535; HIViewCountSubviews
// is not limited in this way.
OSStatus CountSubControls(ControlRef inControl, UInt16* outNumChildren) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outNumChildren) return paramErr;
  *outNumChildren = static_cast<UInt16>(std::min<size_t>(v->children.size(), UINT16_MAX));
  return noErr;
}

CFIndex HIViewCountSubviews(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  return v ? static_cast<CFIndex>(v->children.size()) : 0;
}

OSStatus GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl) {
  if (outSubControl) *outSubControl = nullptr;
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outSubControl) return paramErr;
  // Indexes count from 1: index 1 is children[0], and 0 or a number above the count is refused.
  if (inIndex < 1 || inIndex > v->children.size()) return paramErr;
  *outSubControl = v->children[inIndex - 1].get();
  return noErr;
}

HIViewRef HIViewGetFirstSubview(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  // The front of the list is the earliest of the present subviews to be added, since installView
  // and embed both append.
  return (v && !v->children.empty()) ? v->children.front().get() : nullptr;
}

HIViewRef HIViewGetLastSubview(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  return (v && !v->children.empty()) ? v->children.back().get() : nullptr;
}

HIViewRef HIViewGetNextView(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  if (!v || !v->parent) return nullptr;
  long i = v->indexInParent();
  // The next view is the one a place later in the superview's list. Of three siblings the one at
  // index 2 has none, because 2 + 1 reaches the count.
  if (i < 0 || static_cast<size_t>(i + 1) >= v->parent->children.size()) return nullptr;
  return v->parent->children[i + 1].get();
}

HIViewRef HIViewGetPreviousView(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  if (!v || !v->parent) return nullptr;
  long i = v->indexInParent();
  // Covers the first sibling, at 0, as well as the -1 of a view its superview does not list.
  if (i <= 0) return nullptr;
  return v->parent->children[i - 1].get();
}

// ---- Geometry --------------------------------------------------------------

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  if (!bounds) return nullptr;
  OpaqueControlRef* v = asView(control);
  // A stale control gives an empty rectangle, so the caller does not go on with whatever its
  // variable held before.
  if (!v) {
    *bounds = Rect{0, 0, 0, 0};
    return bounds;
  }
  *bounds = ui::toRect(v->contentBounds());
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
  OpaqueControlRef* v = asView(control);
  if (!v || !bounds) return;
  v->setContentBounds(ui::toHIRect(*bounds));
}

void MoveControl(ControlRef theControl, SInt16 h, SInt16 v) {
  OpaqueControlRef* view = asView(theControl);
  if (!view) return;
  // Starts from the unrounded bounds rather than from GetControlBounds, so a fractional size
  // survives the move. The new position is relative to the window's content.
  HIRect r = view->contentBounds();
  r.origin = CGPointMake(h, v);
  view->setContentBounds(r);
}

void SizeControl(ControlRef theControl, SInt16 w, SInt16 h) {
  OpaqueControlRef* view = asView(theControl);
  if (!view) return;
  HIRect r = view->contentBounds();
  r.size = CGSizeMake(w, h);
  view->setContentBounds(r);
}

OSStatus HIViewGetFrame(HIViewRef inView, HIRect* outRect) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  if (!outRect) return paramErr;
  *outRect = v->frame;
  return noErr;
}

OSStatus HIViewSetFrame(HIViewRef inView, const HIRect* inRect) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  // An infinite or NaN number would pass from this frame into the absolute origin of the view and
  // of its subviews, so such a rectangle is refused whole.
  if (!inRect || !std::isfinite(inRect->origin.x) || !std::isfinite(inRect->origin.y) ||
      !std::isfinite(inRect->size.width) || !std::isfinite(inRect->size.height))
    return paramErr;
  v->setFrame(*inRect);
  return noErr;
}

OSStatus HIViewMoveBy(HIViewRef inView, CGFloat inDX, CGFloat inDY) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  HIRect r = CGRectOffset(v->frame, inDX, inDY);
  // Goes through HIViewSetFrame so that the sum is tested for finite numbers too; an offset of
  // infinity is refused there.
  return HIViewSetFrame(inView, &r);
}

OSStatus HIViewPlaceInSuperviewAt(HIViewRef inView, CGFloat inX, CGFloat inY) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  HIRect r = v->frame;
  r.origin = CGPointMake(inX, inY);
  return HIViewSetFrame(inView, &r);
}

// These are the view's own coordinates, so the origin is (0, 0) wherever the view lies;
// GetControlBounds answers the place in the window's content instead.
OSStatus HIViewGetBounds(HIViewRef inView, HIRect* outRect) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  if (!outRect) return paramErr;
  *outRect = CGRectMake(0, 0, v->frame.size.width, v->frame.size.height);
  return noErr;
}

static OSStatus conversionOrigins(HIViewRef src, HIViewRef dst, HIPoint* from, HIPoint* to) {
  OpaqueControlRef* s = src ? asView(src) : nullptr;
  OpaqueControlRef* d = dst ? asView(dst) : nullptr;
  // NULL and a stale reference are kept apart: NULL stands for the root of the other view's tree,
  // while a stale reference is an error.
  if ((src && !s) || (dst && !d)) return controlHandleInvalidErr;
  // With two NULLs there is no view left from which to find a root.
  if (!s && !d) return paramErr;
  if (!s) s = d->root();
  if (!d) d = s->root();
  // Views of different trees have no common origin to measure from.
  if (s->root() != d->root()) return paramErr;
  *from = s->absoluteOrigin();
  *to = d->absoluteOrigin();
  return noErr;
}

OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef inSourceView, HIViewRef inDestView) {
  if (!ioPoint) return paramErr;
  HIPoint from, to;
  OSStatus st = conversionOrigins(inSourceView, inDestView, &from, &to);
  if (st != noErr) return st;
  // Adding the source's origin makes the point absolute, taking off the target's makes it relative
  // to the target. Point (1, 1) in a view at (10, 20) becomes (7, 16) in a view at (4, 5).
  ioPoint->x += from.x - to.x;
  ioPoint->y += from.y - to.y;
  return noErr;
}

OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef inSourceView, HIViewRef inDestView) {
  if (!ioRect) return paramErr;
  // Views are shifted against each other but not scaled, so converting the origin is enough and
  // the size stays.
  return HIViewConvertPoint(&ioRect->origin, inSourceView, inDestView);
}

// The best size: custom views answer kEventControlGetOptimalBounds; the
// kind's own measure is the fallback.
static OSStatus bestRect(OpaqueControlRef* v, HIRect* out, double* baseline) {
  // The answer keeps the view's present content-relative origin; only the size is measured, and
  // the view's frame is not changed.
  HIRect bounds = v->contentBounds();
  {
    ui::OwnedEvent e(kEventClassControl, kEventControlGetOptimalBounds);
    ControlRef ref = v;
    e.set(kEventParamDirectObject, typeControlRef, ref);
    ViewGuard guard(v);
    OSStatus st = e.send(v, kEventTargetDontPropagate);
    if (!guard.alive()) return controlHandleInvalidErr;
    Rect r;
    // A handler has to answer noErr and also supply the rectangle. If either is missing, the
    // kind's own measure below decides.
    if (st == noErr && ui::readParam(e.get(), kEventParamControlOptimalBounds, typeQDRectangle, &r)) {
      SInt16 b = 0;
      ui::readParam(e.get(), kEventParamControlOptimalBaselineOffset, typeSInt16, &b);
      *out = CGRectMake(bounds.origin.x, bounds.origin.y, static_cast<double>(r.right) - r.left,
                        static_cast<double>(r.bottom) - r.top);
      *baseline = b;
      return noErr;
    }
  }
  // The measure is rounded up to whole points: a width of 61.2 becomes 62, where rounding to the
  // nearest would give 61 and leave too little room for the content.
  ui::BestSize size;
  OSStatus st = v->bestSize(&size);
  if (st != noErr) return st;
  *out = CGRectMake(bounds.origin.x, bounds.origin.y, std::ceil(size.width), std::ceil(size.height));
  *baseline = size.baselineOffset;
  return noErr;
}

OSStatus GetBestControlRect(ControlRef inControl, Rect* outRect, SInt16* outBaseLineOffset) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!outRect) return paramErr;
  HIRect r;
  double baseline = 0;
  OSStatus st = bestRect(v, &r, &baseline);
  if (st != noErr) return st;
  *outRect = ui::toRect(r);
  // The baseline goes to the nearest whole number, so -3.6 becomes -4. The caller may pass NULL
  // when it needs only the rectangle.
  if (outBaseLineOffset) *outBaseLineOffset = ui::toQD(baseline);
  return noErr;
}

// Takes the same measure as GetBestControlRect but puts it at the frame's origin, because HIView
// rectangles are relative to the superview and not to the window's content.
OSStatus HIViewGetOptimalBounds(HIViewRef inView, HIRect* outBounds, CGFloat* outBaseLineOffset) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  if (!outBounds) return paramErr;
  HIRect r;
  double baseline = 0;
  OSStatus st = bestRect(v, &r, &baseline);
  if (st != noErr) return st;
  *outBounds = CGRectMake(v->frame.origin.x, v->frame.origin.y, r.size.width, r.size.height);
  if (outBaseLineOffset) *outBaseLineOffset = baseline;
  return noErr;
}

// ---- State -----------------------------------------------------------------

// Sets one of the view's state flags; turning visibility or enabling off
// takes the keyboard focus from inside the view first.
static OSStatus changeState(ControlRef c, bool OpaqueControlRef::*flag, bool on, bool doDraw, UInt32 eventOn,
                            UInt32 eventOff) {
  OpaqueControlRef* v = asView(c);
  if (!v) return controlHandleInvalidErr;
  // Compares the view's own flag and not the effective state. Showing a view that is already shown
  // inside a hidden container sends no event; at most it asks for a redraw.
  if (v->*flag == on) {
    if (doDraw) v->requestDisplay();
    return noErr;
  }
  ViewGuard guard(v);
  // The focus is taken away while the flag is still on, so it does not rest in a view already
  // hidden or disabled. Deactivating leaves the focus where it is.
  if (!on && flag != &OpaqueControlRef::active) ui::clearFocusIfInside(v);
  if (!guard.alive()) return controlHandleInvalidErr;
  v->*flag = on;
  if (doDraw) v->requestDisplay();
  // Visibility and enabling pass one event kind for both directions, so their handlers have to ask
  // the view for its state; activation has a kind for each.
  ui::sendSimpleControlEvent(v, on ? eventOn : eventOff);
  return noErr;
}

// A state flag of the view: whether it holds for the view and all that
// encloses it, and (latent) the view's own.
static Boolean stateOf(ControlRef c, bool OpaqueControlRef::*flag, Boolean* latent) {
  OpaqueControlRef* v = asView(c);
  // Written before the check, so a stale reference gives a defined false here as well.
  if (latent) *latent = v && v->*flag;
  if (!v) return false;
  return v->holdsUpwards(flag);
}

OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw) {
  return changeState(inControl, &OpaqueControlRef::visible, inIsVisible != 0, inDoDraw != 0,
                     kEventControlVisibilityChanged, kEventControlVisibilityChanged);
}

void ShowControl(ControlRef theControl) { SetControlVisibility(theControl, true, true); }
void HideControl(ControlRef theControl) { SetControlVisibility(theControl, false, true); }
Boolean IsControlVisible(ControlRef inControl) { return stateOf(inControl, &OpaqueControlRef::visible, nullptr); }
OSStatus HIViewSetVisible(HIViewRef inView, Boolean inVisible) { return SetControlVisibility(inView, inVisible, true); }
Boolean HIViewIsVisible(HIViewRef inView) { return IsControlVisible(inView); }

// Tells the view's own flag: a shown view inside a hidden container answers true here and false
// from HIViewIsVisible.
Boolean HIViewIsLatentlyVisible(HIViewRef inView) {
  Boolean latent = false;
  stateOf(inView, &OpaqueControlRef::visible, &latent);
  return latent;
}

OSStatus HIViewSetActivated(HIViewRef inView, Boolean inSetActivated) {
  return changeState(inView, &OpaqueControlRef::active, inSetActivated != 0, true, kEventControlActivate,
                     kEventControlDeactivate);
}

OSStatus ActivateControl(ControlRef inControl) { return HIViewSetActivated(inControl, true); }
OSStatus DeactivateControl(ControlRef inControl) { return HIViewSetActivated(inControl, false); }
Boolean IsControlActive(ControlRef inControl) { return stateOf(inControl, &OpaqueControlRef::active, nullptr); }

Boolean HIViewIsActive(HIViewRef inView, Boolean* outIsLatentActive) {
  return stateOf(inView, &OpaqueControlRef::active, outIsLatentActive);
}

OSStatus HIViewSetEnabled(HIViewRef inView, Boolean inSetEnabled) {
  return changeState(inView, &OpaqueControlRef::enabled, inSetEnabled != 0, true, kEventControlEnabledStateChanged,
                     kEventControlEnabledStateChanged);
}

OSStatus EnableControl(ControlRef inControl) { return HIViewSetEnabled(inControl, true); }
OSStatus DisableControl(ControlRef inControl) { return HIViewSetEnabled(inControl, false); }
Boolean IsControlEnabled(ControlRef inControl) { return stateOf(inControl, &OpaqueControlRef::enabled, nullptr); }

Boolean HIViewIsEnabled(HIViewRef inView, Boolean* outIsLatentEnabled) {
  return stateOf(inView, &OpaqueControlRef::enabled, outIsLatentEnabled);
}

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState) {
  OpaqueControlRef* v = asView(theControl);
  // Highlighting the same part again neither redraws nor sends the event.
  if (!v || v->hilite == hiliteState) return;
  v->hilite = hiliteState;
  v->requestDisplay();
  ui::sendSimpleControlEvent(v, kEventControlHiliteChanged);
}

ControlPartCode GetControlHilite(ControlRef theControl) {
  OpaqueControlRef* v = asView(theControl);
  return v ? v->hilite : static_cast<ControlPartCode>(kControlNoPart);
}

void Draw1Control(ControlRef theControl) {
  if (OpaqueControlRef* v = asView(theControl)) {
    // Counted by hand instead of through requestDisplay, which would mark the view as waiting for
    // a redraw just as it is being drawn.
    ++v->drawRequests;
    v->needsDisplay = false;
    ui::drawView(v);
  }
}

void DrawOneControl(ControlRef theControl) { Draw1Control(theControl); }

void DrawControls(WindowRef theWindow) {
  OpaqueWindowPtr* w = ui::asWindow(theWindow);
  if (!w) return;
  // Counts and settles the whole tree from the root view, including hidden views, which drawWindow
  // then leaves out.
  ui::forEachView(w->rootView.get(), [](OpaqueControlRef* v) {
    ++v->drawRequests;
    v->needsDisplay = false;
  });
  ui::drawWindow(w);
}

OSStatus HIViewSetNeedsDisplay(HIViewRef inView, Boolean inNeedsDisplay) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  // Passing false drops the pending request without drawing; the count in drawRequests stays.
  if (inNeedsDisplay)
    v->requestDisplay();
  else
    v->needsDisplay = false;
  return noErr;
}

Boolean HIViewGetNeedsDisplay(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  return v && v->needsDisplay;
}

OSStatus HIViewRender(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  // The subviews are drawn along with the view, so their pending requests are settled too. Unlike
  // Draw1Control this does not raise drawRequests itself.
  ui::forEachView(v, [](OpaqueControlRef* x) { x->needsDisplay = false; });
  ui::drawView(v);
  return noErr;
}

void SetControlReference(ControlRef theControl, SRefCon data) {
  if (OpaqueControlRef* v = asView(theControl)) v->refCon = data;
}

SRefCon GetControlReference(ControlRef theControl) {
  OpaqueControlRef* v = asView(theControl);
  return v ? v->refCon : 0;
}

// A UPP is the plain function pointer here: nothing is allocated, and so DisposeControlActionUPP
// has nothing to release.
ControlActionUPP NewControlActionUPP(ControlActionProcPtr userRoutine) { return userRoutine; }
void DisposeControlActionUPP(ControlActionUPP) {}

void InvokeControlActionUPP(ControlRef theControl, ControlPartCode partCode, ControlActionUPP userUPP) {
  if (userUPP) userUPP(theControl, partCode);
}

ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr userRoutine) { return userRoutine; }
void DisposeControlKeyFilterUPP(ControlKeyFilterUPP) {}

void SetControlAction(ControlRef theControl, ControlActionUPP actionProc) {
  if (OpaqueControlRef* v = asView(theControl)) v->action = actionProc;
}

ControlActionUPP GetControlAction(ControlRef theControl) {
  OpaqueControlRef* v = asView(theControl);
  return v ? v->action : nullptr;
}

// ---- Values ----------------------------------------------------------------

}  // extern "C"

// The value, minimum, maximum and view size through one setter and field
// each.
static OSStatus setNumber(ControlRef c, void (OpaqueControlRef::*setter)(SInt32), SInt32 v) {
  // The one liveness check for the number setters. The void SetControl calls drop the error for a
  // stale control, while the HIViewSet calls return it.
  OpaqueControlRef* view = asView(c);
  if (!view) return controlHandleInvalidErr;
  (view->*setter)(v);
  return noErr;
}

static SInt32 getNumber(ControlRef c, SInt32 OpaqueControlRef::*field) {
  OpaqueControlRef* view = asView(c);
  // A stale control answers 0, which a caller cannot tell from a real 0.
  return view ? view->*field : 0;
}

// Pins to the ends of the 16-bit range instead of cutting off bits: 40000 becomes 32767, where a
// plain cast would give -25536.
static SInt16 clip16(SInt32 v) { return static_cast<SInt16>(std::clamp<SInt32>(v, INT16_MIN, INT16_MAX)); }

extern "C" {

void SetControl32BitValue(ControlRef theControl, SInt32 newValue) {
  setNumber(theControl, &OpaqueControlRef::setValue, newValue);
}
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum) {
  setNumber(theControl, &OpaqueControlRef::setMinimum, newMinimum);
}
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum) {
  setNumber(theControl, &OpaqueControlRef::setMaximum, newMaximum);
}
SInt32 GetControl32BitValue(ControlRef theControl) { return getNumber(theControl, &OpaqueControlRef::value); }
SInt32 GetControl32BitMinimum(ControlRef theControl) { return getNumber(theControl, &OpaqueControlRef::minimum); }
SInt32 GetControl32BitMaximum(ControlRef theControl) { return getNumber(theControl, &OpaqueControlRef::maximum); }

// The 16-bit calls go through the 32-bit ones. Widening the argument loses nothing; the getters
// clip, so a large value set by the 32-bit call reads as 32767 here.
void SetControlValue(ControlRef theControl, SInt16 newValue) { SetControl32BitValue(theControl, newValue); }
SInt16 GetControlValue(ControlRef theControl) { return clip16(GetControl32BitValue(theControl)); }
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum) { SetControl32BitMinimum(theControl, newMinimum); }
SInt16 GetControlMinimum(ControlRef theControl) { return clip16(GetControl32BitMinimum(theControl)); }
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum) { SetControl32BitMaximum(theControl, newMaximum); }
SInt16 GetControlMaximum(ControlRef theControl) { return clip16(GetControl32BitMaximum(theControl)); }

void SetControlViewSize(ControlRef theControl, SInt32 newViewSize) {
  // Stored as given, with no clamping, redraw or event.
  if (OpaqueControlRef* v = asView(theControl)) v->viewSize = newViewSize;
}
SInt32 GetControlViewSize(ControlRef theControl) { return getNumber(theControl, &OpaqueControlRef::viewSize); }

SInt32 HIViewGetValue(HIViewRef inView) { return GetControl32BitValue(inView); }
SInt32 HIViewGetMinimum(HIViewRef inView) { return GetControl32BitMinimum(inView); }
SInt32 HIViewGetMaximum(HIViewRef inView) { return GetControl32BitMaximum(inView); }
OSStatus HIViewSetValue(HIViewRef inView, SInt32 inValue) {
  return setNumber(inView, &OpaqueControlRef::setValue, inValue);
}
OSStatus HIViewSetMinimum(HIViewRef inView, SInt32 inMinimum) {
  return setNumber(inView, &OpaqueControlRef::setMinimum, inMinimum);
}
OSStatus HIViewSetMaximum(HIViewRef inView, SInt32 inMaximum) {
  return setNumber(inView, &OpaqueControlRef::setMaximum, inMaximum);
}

// ---- Titles and text -------------------------------------------------------

OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  if (!cf::asString(inString)) return paramErr;
  // Writes the title itself instead of calling the virtual setText, so on a FieldView it changes
  // the title and leaves the field's text alone; HIViewSetText does the opposite.
  v->title = ui::keepString(inString);
  v->requestDisplay();
  ui::sendSimpleControlEvent(v, kEventControlTitleChanged);
  return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString) {
  if (outString) *outString = nullptr;
  OpaqueControlRef* v = asView(inControl);
  if (!v) return controlHandleInvalidErr;
  // On success the caller owns the string and releases it; a control without a title gives an
  // empty one.
  if (!outString) return paramErr;
  *outString = v->title ? CFStringCreateCopy(nullptr, v->title.get()) : CFStringCreateWithCharacters(nullptr, nullptr, 0);
  return noErr;
}

OSStatus HIViewSetText(HIViewRef inView, CFStringRef inText) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  // Each kind decides what its text is: the title by default, the edited text for a FieldView.
  return v->setText(inText);
}

CFStringRef HIViewCopyText(HIViewRef inView) {
  OpaqueControlRef* v = asView(inView);
  return v ? v->copyText() : nullptr;
}

// ---- Data ------------------------------------------------------------------

OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                     const void* inData) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return static_cast<OSErr>(controlHandleInvalidErr);
  // Refused before the kinds see it: NULL data passes only with size 0, and the kinds make their
  // own check of the exact size.
  if (inSize < 0 || (inSize > 0 && !inData)) return paramErr;
  return static_cast<OSErr>(v->setData(inPart, inTagName, inSize, inData));
}

OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize,
                     void* inBuffer, Size* outActualSize) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return static_cast<OSErr>(controlHandleInvalidErr);
  if (inBufferSize < 0) return paramErr;
  return static_cast<OSErr>(v->getData(inPart, inTagName, inBufferSize, inBuffer, outActualSize));
}

OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size* outMaxSize) {
  OpaqueControlRef* v = asView(inControl);
  if (!v) return static_cast<OSErr>(controlHandleInvalidErr);
  if (!outMaxSize) return paramErr;
  // A NULL buffer asks for the size alone, the convention that DataTags::get and writeDatum
  // follow.
  return static_cast<OSErr>(v->getData(inPart, inTagName, 0, nullptr, outMaxSize));
}

OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle) {
  if (!inStyle) return paramErr;
  // Goes through the data tag, so the checks of SetControlData apply and the redraw bound to the
  // tag in the view's constructor follows.
  return SetControlData(inControl, kControlEntireControl, kControlFontStyleTag, sizeof *inStyle, inStyle);
}

// ---- Properties ------------------------------------------------------------

}  // extern "C"

// Makes the one liveness check for the property calls and then hands the view's store to f. The
// cast gives both branches of the conditional the same type.
template <typename F>
static OSStatus withProperties(ControlRef control, F&& f) {
  OpaqueControlRef* v = asView(control);
  return v ? f(v->properties) : static_cast<OSStatus>(controlHandleInvalidErr);
}

extern "C" {

OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount propertySize,
                            const void* propertyData) {
  // The bytes are kept in the view and go with it; setting them asks for no redraw and sends no
  // event.
  return withProperties(control, [&](ui::PropertyStore& p) {
    return p.set(propertyCreator, propertyTag, propertySize, propertyData);
  });
}

OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount bufferSize,
                            ByteCount* actualSize, void* propertyBuffer) {
  return withProperties(control, [&](ui::PropertyStore& p) {
    return p.get(propertyCreator, propertyTag, bufferSize, actualSize, propertyBuffer);
  });
}

OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount* size) {
  return withProperties(control, [&](ui::PropertyStore& p) { return p.size(propertyCreator, propertyTag, size); });
}

OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag) {
  return withProperties(control, [&](ui::PropertyStore& p) { return p.remove(propertyCreator, propertyTag); });
}

OSStatus GetControlPropertyAttributes(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                      OptionBits* attributes) {
  return withProperties(control,
                        [&](ui::PropertyStore& p) { return p.attributes(propertyCreator, propertyTag, attributes); });
}

OSStatus ChangeControlPropertyAttributes(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                         OptionBits attributesToSet, OptionBits attributesToClear) {
  return withProperties(control, [&](ui::PropertyStore& p) {
    return p.changeAttributes(propertyCreator, propertyTag, attributesToSet, attributesToClear);
  });
}

// ---- Clicks ----------------------------------------------------------------

OSStatus HIViewSimulateClick(HIViewRef inView, HIViewPartCode inPartToClick, UInt32 inModifiers,
                             ControlPartCode* outPartClicked) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  // A part of kControlNoPart lets the view choose its default part, and hidden, disabled or
  // inactive views are refused there.
  return ui::simulateClick(v, inPartToClick, inModifiers, outPartClicked);
}

}  // extern "C"
