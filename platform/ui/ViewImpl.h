// Internal to the platform library: the view (control) object, its tree and
// the hooks each control kind fills in. Not for the product's code.
//
// A view is an OpaqueControlRef. Its kind is a subclass (ui/ControlKinds.cpp
// for the toolkit's kinds; other areas may add their own by deriving from
// OpaqueControlRef and handing the object to ui::installView). A view
// belongs to its superview (children own their subviews through
// unique_ptr); a window owns its root view; a view without a window and
// without a superview belongs to the toolkit's list of windowless views.
//
// Process-wide state kept in Views.cpp: liveViews (every existing view, so
// that a stale ControlRef is refused) and windowlessViews (the owners of
// views made without a window).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventImpl.h"
#include "platform/ui/HIView.h"

struct OpaqueWindowPtr;

namespace ui {

// Bytes kept by (creator, tag), for control and window properties.
class PropertyStore {
 public:
  // notFound: the status a missing property answers.
  explicit PropertyStore(OSStatus notFound) : notFound_(notFound) {}
  OSStatus set(OSType creator, OSType tag, ByteCount size, const void* data);
  OSStatus get(OSType creator, OSType tag, ByteCount bufferSize, ByteCount* actualSize, void* buffer) const;
  OSStatus size(OSType creator, OSType tag, ByteCount* size) const;
  OSStatus remove(OSType creator, OSType tag);
  OSStatus attributes(OSType creator, OSType tag, OptionBits* attributes) const;
  OSStatus changeAttributes(OSType creator, OSType tag, OptionBits set, OptionBits clear);

 private:
  struct Entry {
    std::vector<UInt8> bytes;
    OptionBits attributes = 0;
  };
  std::map<std::pair<OSType, OSType>, Entry> entries_;
  OSStatus notFound_;
};

// The simple data tags of a view: fixed-size values, each bound to a member
// of the view or kept as bytes. A wrong size answers errDataSizeMismatch.
class DataTags {
 public:
  // redraws: setting the tag asks for a redraw.
  template <typename T>
  void bind(ResType tag, T* member, bool redraws = false) {
    entries_.push_back(Entry{tag, static_cast<Size>(sizeof(T)), member, redraws, {}});
  }
  // A tag that is only kept (appearance settings with no behaviour here).
  void keep(ResType tag, Size size) {
    entries_.push_back(Entry{tag, size, nullptr, false, std::vector<UInt8>(static_cast<size_t>(size))});
  }
  bool carries(ResType tag) const { return find(tag) != nullptr; }
  OSStatus set(ResType tag, Size size, const void* data, bool* redraw);
  OSStatus get(ResType tag, Size bufferSize, void* buffer, Size* actualSize) const;

 private:
  struct Entry {
    ResType tag;
    Size size;
    void* member;
    bool redraws;
    std::vector<UInt8> bytes;
  };
  const Entry* find(ResType tag) const;
  std::vector<Entry> entries_;
};

// The editable text of edit fields and search fields, in UTF-16 units.
struct TextField {
  std::u16string text;
  size_t selStart = 0;
  size_t selEnd = 0;
  bool password = false;
  Boolean locked = false;
  ControlKeyFilterUPP keyFilter = nullptr;

  // Puts the insertion point at the end.
  void setText(std::u16string t);
  // Clamps both ends to the text and orders them.
  void select(long start, long end);
  // Replaces the selection; the insertion point follows the new text.
  void insert(const std::u16string& s);
  void deleteBackward();
  void deleteForward();
  void moveLeft();
  void moveRight();
};

// The best size of a view for its content.
struct BestSize {
  double width = 0;
  double height = 0;
  // From the bottom of the rectangle to the text baseline: 0 or negative.
  double baselineOffset = 0;
};

// Behaviour attached to an existing user pane (the summary text view): the
// pane asks it first for data tags, events and its text.
struct Attachment {
  virtual ~Attachment() = default;
  virtual OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) = 0;
  virtual OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) = 0;
  virtual OSStatus kindHandler(EventRef event) = 0;
  virtual TextField* textField() = 0;
};

}  // namespace ui

struct OpaqueControlRef : OpaqueEventTargetRef {
  OpaqueControlRef(OSType kindCode, UInt32 features);
  ~OpaqueControlRef() override;

  // ---- What each kind fills in ----------------------------------------
  // The part a click hits when no part is given.
  virtual ControlPartCode defaultPart() const { return kControlButtonPart; }
  // A click's own effect on the view (value changes, action procedure).
  // Answers the part that was hit, or kControlNoPart when the click did
  // nothing (the hit is then not reported).
  virtual ControlPartCode track(ControlPartCode part);
  // Data tags: the tags bound in `tags` (every kind binds
  // kControlFontStyleTag and kControlSizeTag), then what a kind adds.
  virtual OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data);
  virtual OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize);
  // The content's best size. The default is the view's own size (kinds
  // without text); text kinds measure their text and add their padding.
  virtual OSStatus bestSize(ui::BestSize* out);
  // The view that reports a click on this one, and the part it reports:
  // this view by default; a radio button in a radio group reports through
  // the group.
  virtual OpaqueControlRef* hitReporter(ControlPartCode* part) {
    (void)part;
    return this;
  }
  // Called after the value changed.
  virtual void valueChanged(SInt32 oldValue) { (void)oldValue; }
  // Called after a subview was added to or removed from this view.
  virtual void subviewsChanged() {}
  // The kind's standard event handling (before the generic one).
  virtual OSStatus kindHandler(EventRef event) {
    (void)event;
    return eventNotHandledErr;
  }
  // The editable text, for kinds that have one.
  virtual ui::TextField* textField() { return nullptr; }
  // The text HIViewCopyText gives: the title unless the kind has a text.
  virtual CFStringRef copyText();
  virtual OSStatus setText(CFStringRef text);
  // The menu the view shows (popups, bevel buttons), and the choice of one
  // of its items: sets the view's value as the kind does.
  virtual MenuRef menu() const { return nullptr; }
  virtual void menuItemChosen(MenuItemIndex item) { (void)item; }
  // The menu's items changed.
  virtual void menuChanged() {}

  // ---- Event target ---------------------------------------------------
  OSStatus standardHandler(EventRef event) override;
  OpaqueEventTargetRef* nextTarget(EventRef event) override;
  std::string describeTarget() const override;

  // ---- Tree -----------------------------------------------------------
  bool supportsEmbedding() const { return (features & kControlSupportsEmbedding) != 0; }
  bool takesFocus() const { return (features & kControlSupportsFocus) != 0; }
  bool isAncestorOf(const OpaqueControlRef* v) const;
  // 0-based position among the superview's subviews, -1 without one.
  long indexInParent() const;
  OpaqueControlRef* root();

  // ---- Geometry -------------------------------------------------------
  // Top left in the coordinates of the tree's root's superview space.
  HIPoint absoluteOrigin() const;
  // The view's rectangle relative to its window's content (or, without a
  // window, to its tree's coordinate space).
  HIRect contentBounds() const;
  void setContentBounds(const HIRect& r);
  void setFrame(const HIRect& r);

  // ---- State ----------------------------------------------------------
  // Whether the flag holds for this view and every view enclosing it.
  bool holdsUpwards(bool OpaqueControlRef::*flag) const;
  bool effectivelyVisible() const { return holdsUpwards(&OpaqueControlRef::visible); }
  bool effectivelyEnabled() const { return holdsUpwards(&OpaqueControlRef::enabled); }
  bool effectivelyActive() const { return holdsUpwards(&OpaqueControlRef::active); }
  // Clamps and stores; a change calls valueChanged and sends
  // kEventControlValueFieldChanged.
  void setValue(SInt32 v);
  void setMinimum(SInt32 v);
  void setMaximum(SInt32 v);
  void requestDisplay() {
    ++drawRequests;
    needsDisplay = true;
  }

  const OSType kind;
  UInt32 features;
  OpaqueWindowPtr* window = nullptr;
  OpaqueControlRef* parent = nullptr;
  std::vector<std::unique_ptr<OpaqueControlRef>> children;

  ControlID id{0, 0};
  UInt32 commandID = 0;
  HIRect frame{{0, 0}, {0, 0}};
  SInt32 value = 0;
  SInt32 minimum = 0;
  SInt32 maximum = 0;
  SInt32 viewSize = 0;
  cf::Ref<const __CFString> title;
  bool visible = true;
  bool enabled = true;
  bool active = true;
  ControlPartCode hilite = kControlNoPart;
  SRefCon refCon = 0;
  ControlActionUPP action = nullptr;
  ControlFontStyleRec fontStyle{};
  ControlSize controlSize = kControlSizeNormal;
  ui::DataTags tags;
  ui::PropertyStore properties{controlPropertyNotFoundErr};
  // Headless drawing: how often the view was asked to draw, and whether a
  // request is pending.
  unsigned drawRequests = 0;
  bool needsDisplay = false;
  bool disposing = false;
  // Set on user panes that were turned into another kind of view.
  std::unique_ptr<ui::Attachment> attachment;
};

namespace ui {

constexpr OSType fourCharCode(const char (&s)[5]) {
  return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) | static_cast<OSType>(static_cast<unsigned char>(s[3]));
}

// The live view behind a ControlRef, or nullptr.
OpaqueControlRef* asView(ControlRef ref);
// The view behind ref as its kind's own class T, when it is a live view of
// that kind; else NULL.
template <typename T>
T* asViewOfKind(ControlRef ref, OSType kind) {
  OpaqueControlRef* v = asView(ref);
  return v && v->kind == kind ? static_cast<T*>(v) : nullptr;
}
bool viewIsLive(const OpaqueControlRef* v);

// Puts a new view into the window's content view at the given
// content-relative bounds (window NULL: a windowless view) and hands it to
// the caller as a ControlRef. Sends kEventControlInitialize.
OSStatus installView(std::unique_ptr<OpaqueControlRef> view, WindowRef window, const Rect* bounds,
                     ControlRef* outControl);
// Makes a root and a content view for a new window.
std::unique_ptr<OpaqueControlRef> makeRootView(OpaqueWindowPtr* window, const HIRect& structure,
                                               const HIRect& content);
// Moves view (with its subviews) into container, keeping its
// content-relative bounds (its frame when the container's window is
// compositing).
OSStatus embed(OpaqueControlRef* view, OpaqueControlRef* container);
// Disposes the view and its subviews: dispose events first (innermost
// first), then removal.
void disposeView(OpaqueControlRef* view);

// Walks a tree depth first, parents before children.
template <typename F>
void forEachView(OpaqueControlRef* v, F&& f) {
  if (!v) return;
  f(v);
  for (size_t i = 0; i < v->children.size(); ++i) forEachView(v->children[i].get(), f);
}

// Remembers a view's address and serial; alive() tells whether it still
// exists (handlers may dispose it while an event is being sent).
class ViewGuard {
 public:
  explicit ViewGuard(OpaqueControlRef* v) : view_(v), serial_(v ? v->serial : 0) {}
  bool alive() const { return view_ && targetIsLive(view_, serial_); }
  OpaqueControlRef* get() const { return alive() ? view_ : nullptr; }

 private:
  OpaqueControlRef* view_;
  uint64_t serial_;
};

// Sends the events of a hit on part: kEventControlHit, then the command
// event for the control's command ID when it has one.
OSStatus sendControlHit(OpaqueControlRef* view, ControlPartCode part, UInt32 modifiers);
// Sends a command-process event carrying the command from the control.
OSStatus sendControlCommand(OpaqueControlRef* view, UInt32 commandID);
// The whole click: checks, tracking, hit and command.
OSStatus simulateClick(OpaqueControlRef* view, ControlPartCode part, UInt32 modifiers, ControlPartCode* outPart);

// Text input to a view: one kEventTextInputUnicodeForKeyEvent with the
// text, sent to the view.
OSStatus sendTextInput(OpaqueControlRef* view, const std::u16string& text, EventRef keyEvent = nullptr);

// The standard handling of typing into a field (text input events): keys,
// the key filter and the locked state. eventNotHandledErr for keys that
// belong to the window (return, tab, escape).
OSStatus typeIntoField(OpaqueControlRef* view, TextField* field, EventRef event);
// CFString data tags: set keeps a copy, get hands out a retained reference.
OSStatus readStringDatum(Size size, const void* data, std::u16string* out);
OSStatus writeStringDatum(const std::u16string& text, Size bufferSize, void* buffer, Size* actualSize);

// Asks the view to draw itself: kEventControlDraw with the part (0: all),
// the context (kEventParamCGContextRef) and the port (kEventParamGrafPort),
// each left out when NULL, sent to the view alone, newest handler first; its
// pending redraw is taken as done (ui/HIObject.cpp). The draw pass of the
// graphics area sends its draw events through here.
OSStatus sendControlDraw(OpaqueControlRef* view, CGContextRef context, ControlPartCode part = 0,
                         CGrafPtr port = nullptr);

// The font size and boldness of the view's text.
struct FontChoice {
  double size = 13;
  bool bold = false;
};
FontChoice fontFor(const OpaqueControlRef* view);

inline std::u16string chars(CFStringRef s) {
  const __CFString* str = cf::asString(s);
  return str ? str->chars : std::u16string();
}
inline cf::Ref<const __CFString> makeString(const std::u16string& s) {
  return cf::Ref<const __CFString>::adopt(
      CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(s.data()), static_cast<CFIndex>(s.size())));
}
// A copy of a possibly mutable string, for keeping.
cf::Ref<const __CFString> keepString(CFStringRef s);

// A view whose text is one editable field (edit texts, search fields, combo
// boxes): a click gives the field the keyboard focus, and the view's text is
// the field's.
struct FieldView : OpaqueControlRef {
  using OpaqueControlRef::OpaqueControlRef;
  ControlPartCode track(ControlPartCode part) override {
    if (window) SetKeyboardFocus(window, this, kControlEditTextPart);
    return part;
  }
  TextField* textField() override { return &field; }
  CFStringRef copyText() override { return makeString(field.text).release(); }
  OSStatus setText(CFStringRef text) override {
    if (!cf::asString(text)) return paramErr;
    field.setText(chars(text));
    requestDisplay();
    return noErr;
  }

  TextField field;
};

// Copies a fixed-size datum for Set/GetControlData, checking the size.
template <typename T>
OSStatus readDatum(Size size, const void* data, T* out) {
  if (size != static_cast<Size>(sizeof(T)) || !data) return errDataSizeMismatch;
  std::memcpy(out, data, sizeof(T));
  return noErr;
}
template <typename T>
OSStatus writeDatum(const T& value, Size bufferSize, void* buffer, Size* actualSize) {
  if (actualSize) *actualSize = sizeof(T);
  if (!buffer) return noErr;
  if (bufferSize < static_cast<Size>(sizeof(T))) return errDataSizeMismatch;
  std::memcpy(buffer, &value, sizeof(T));
  return noErr;
}

// The field's selection as kControlEditTextSelectionTag data.
inline OSStatus setSelection(TextField* field, Size size, const void* data) {
  ControlEditTextSelectionRec sel;
  OSStatus st = readDatum(size, data, &sel);
  if (st == noErr) field->select(sel.selStart, sel.selEnd);
  return st;
}
inline OSStatus getSelection(const TextField& field, Size bufferSize, void* buffer, Size* actualSize) {
  ControlEditTextSelectionRec sel;
  sel.selStart = static_cast<SInt16>(std::min<size_t>(field.selStart, INT16_MAX));
  sel.selEnd = static_cast<SInt16>(std::min<size_t>(field.selEnd, INT16_MAX));
  return writeDatum(sel, bufferSize, buffer, actualSize);
}

}  // namespace ui
