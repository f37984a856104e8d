// The toolkit's control kinds, one class each: what a click does, which
// data tags the kind carries, how it measures its best size, and its
// creation function.
//
// Best sizes: the text is measured (ui/TextMetrics.h) and each kind adds
// the padding of kPadding below around it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/Icons.h"
#include "platform/system/DateTimeUtils.h"
#include "platform/ui/Automation.h"
#include "platform/ui/MenuImpl.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewImpl.h"
#include "platform/ui/WindowImpl.h"

namespace ui {
namespace {

// ---------------------------------------------------------------------------
// Best sizes

// Room a kind adds around its text: extraWidth beside it (check and radio
// boxes, popup arrows, button caps), vPad above and below it, and the
// smallest height of the kind.
struct Padding {
  // paddingFor looks a row up by this key, so a kind should have one row; with two, the first
  // would win.
  OSType kind;
  // This is the total for both sides together, unlike vPad, which measureWithPadding counts twice.
  double extraWidth;
  // Applied once above and once below the text: 2 makes the control 4 taller than its text.
  double vPad;
  double minHeight;
};

// A new kind that is sized by its text needs a row here. Without one it is measured with no
// padding at all, as paddingFor falls back to zeros. The widths are sums of fixed parts: the
// clock's 22 is 4 + 4 + 14.
constexpr Padding kPadding[] = {
    {kControlKindPushButton, 28, 2, 20},          // caps of 14 on each side
    {kControlKindBevelButton, 12, 2, 20},         // 6 on each side
    {kControlKindCheckBox, 22, 0, 18},            // box 18 and a gap of 4
    {kControlKindRadioButton, 22, 0, 18},         // button 18 and a gap of 4
    {kControlKindPopupButton, 38, 2, 20},         // 12 before the text, arrow 26
    {kControlKindDisclosureTriangle, 19, 0, 18},  // triangle 13 and a gap of 6
    {kControlKindCheckGroupBox, 22, 0, 18},       // its check box
    {kControlKindStaticText, 0, 0, 0},
    {kControlKindClock, 22, 3, 22},               // fields inset 4 each side, arrows 14
};

// Finds the row of a kind by a linear search. It does not fail: a kind without a row, such as a
// plain group box, gets zero padding and no smallest height.
const Padding& paddingFor(OSType kind) {
  for (const Padding& p : kPadding)
    if (p.kind == kind) return p;
  // Static, because the function returns a reference that has to outlive the call.
  static const Padding none{0, 0, 0, 0};
  return none;
}

// Breaks text at CR, LF or CR LF, each counting as one break. The result has at least one line,
// and a trailing break adds an empty last one: "a\r\nb\n" gives "a", "b" and "". Empty text gives
// a single empty line, so an untitled control is still measured one line high.
std::vector<std::u16string> splitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(current);
      current.clear();
      // Steps over the LF of a CR LF pair; without this the pair would count as two breaks and add
      // an empty line.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current.push_back(c);
    }
  }
  // The last line has no break after it, so it is added here, even when it is empty.
  lines.push_back(current);
  return lines;
}

// Measures text (one or more lines) and lays it out with the kind's
// padding; extraWidth adds to the kind's own.
OSStatus measureWithPadding(const OpaqueControlRef* view, const std::u16string& text, double extraWidth,
                            BestSize* out) {
  // The view's own font decides the size. The result is written at the very end, so when a
  // measurement fails with fnfErr, out keeps what it held.
  FontChoice font = fontFor(view);
  text::LineMetrics lm;
  if (!text::lineMetrics(font.size, font.bold, &lm)) return fnfErr;
  double widest = 0;
  std::vector<std::u16string> lines = splitLines(text);
  // Lines are measured one by one and the widest sets the width. There is no wrapping to the
  // control's frame; just the breaks in the text make new lines.
  for (const auto& line : lines) {
    double w = 0;
    if (!text::measureLine(line, font.size, font.bold, &w)) return fnfErr;
    widest = std::max(widest, w);
  }
  const Padding& pad = paddingFor(view->kind);
  // The line height is rounded up before it is multiplied, so each line starts on a whole unit and
  // the sum cannot fall short of the text.
  double textHeight = std::ceil(lm.lineHeight) * static_cast<double>(lines.size());
  double height = std::max(pad.minHeight, textHeight + 2 * pad.vPad);
  // Centres the text block. With an odd remainder, floor puts the spare unit below the text:
  // height 21 and text 16 give a top of 2, leaving 3 under it.
  double top = std::floor((height - textHeight) / 2);
  // The baseline of the last line, counted from the top. For a push button with one line of height
  // 15.2 and ascent 11.6: text height 16, height 20, top 2, baseline 2 + 0 + 12 = 14.
  double baselineFromTop = top + (static_cast<double>(lines.size()) - 1) * std::ceil(lm.lineHeight) + std::ceil(lm.ascent);
  out->width = std::ceil(widest) + pad.extraWidth + extraWidth;
  out->height = height;
  // The offset is given from the bottom edge upwards, hence negative: a height of 20 with the
  // baseline at 14 gives -6.
  out->baselineOffset = -(height - baselineFromTop);
  return noErr;
}

// ---------------------------------------------------------------------------
// Data helpers

// A CFString datum: set keeps a copy, get hands out a retained reference.
OSStatus setStringDatum(Size size, const void* data, std::u16string* out) {
  // The datum is a CFStringRef, not characters. Both the size and the type of the object are
  // checked before out is written, so a refused datum leaves the caller's text alone.
  CFStringRef s = nullptr;
  OSStatus st = readDatum(size, data, &s);
  if (st != noErr) return st;
  if (!cf::asString(s)) return paramErr;
  *out = chars(s);
  return noErr;
}

// Answers the two-step protocol of the data calls: with a null buffer it reports just the size,
// otherwise it also stores the string. The size is reported even when the buffer turns out too
// small.
OSStatus getStringDatum(const std::u16string& text, Size bufferSize, void* buffer, Size* actualSize) {
  if (actualSize) *actualSize = sizeof(CFStringRef);
  if (!buffer) return noErr;
  // Checked before the string is made, so a refusal leaves no reference behind that nobody would
  // release.
  if (bufferSize < static_cast<Size>(sizeof(CFStringRef))) return errDataSizeMismatch;
  // release() gives up the local ownership; the reference now belongs to the caller, who has to
  // release it.
  CFStringRef s = makeString(text).release();
  // The buffer is untyped and may not be aligned for a pointer, so the bytes are copied rather
  // than assigned.
  std::memcpy(buffer, &s, sizeof s);
  return noErr;
}

// MacRoman bytes, for the 'text' tags.
OSStatus setBytesDatum(Size size, const void* data, std::u16string* out) {
  // The length comes from size alone; the bytes need no terminator. The characters are copied into
  // out and the temporary string is released again below.
  CFStringRef s = CFStringCreateWithBytes(nullptr, static_cast<const UInt8*>(data), static_cast<CFIndex>(size),
                                          kCFStringEncodingMacRoman, false);
  if (!s) return paramErr;
  *out = chars(s);
  CFRelease(s);
  return noErr;
}

// Works in two passes, since the number of MacRoman bytes is known only after the conversion: the
// first pass runs without a buffer and just counts, the second writes.
OSStatus getBytesDatum(const std::u16string& text, Size bufferSize, void* buffer, Size* actualSize) {
  cf::Ref<const __CFString> s = makeString(text);
  CFIndex used = 0;
  CFIndex len = static_cast<CFIndex>(text.size());
  // Characters that MacRoman lacks become '?', so the conversion runs to the end of the text
  // instead of stopping at the first of them.
  CFStringGetBytes(s.get(), CFRangeMake(0, len), kCFStringEncodingMacRoman, '?', false, nullptr, 0, &used);
  if (actualSize) *actualSize = used;
  if (!buffer) return noErr;
  // A buffer that is too small gets nothing at all, not a cut-off text. actualSize has been set by
  // now, so the caller can come back with enough room.
  if (bufferSize < used) return errDataSizeMismatch;
  // Writes the bare bytes without a terminator; the caller needs actualSize to know where the text
  // ends.
  CFStringGetBytes(s.get(), CFRangeMake(0, len), kCFStringEncodingMacRoman, '?', false, static_cast<UInt8*>(buffer),
                   static_cast<CFIndex>(bufferSize), &used);
  return noErr;
}

// Content records (bevel buttons, image wells, icons, tabs): a CGImage and
// an IconRef are held with a reference of the control's own, so the caller
// may release its own at once; other handles are kept as given.
class HeldContent {
 public:
  // An empty record owns nothing, so destroying or replacing it releases nothing.
  HeldContent() = default;
  explicit HeldContent(const ControlButtonContentInfo* info) {
    if (info) set(*info);
  }
  // Copying is ruled out because two holders of one record would each release the single reference
  // that was taken.
  HeldContent(const HeldContent&) = delete;
  HeldContent& operator=(const HeldContent&) = delete;
  // A move passes the reference on without touching its count. The source must be emptied, or its
  // destructor would release what the new holder now owns. Tabs depends on this when its vector of
  // Tab grows.
  HeldContent(HeldContent&& o) noexcept : info_(o.info_) { o.info_ = ControlButtonContentInfo{}; }
  // Storing an empty record releases whatever is held, so the release rules stand in one place, in
  // set.
  ~HeldContent() { set(ControlButtonContentInfo{}); }
  const ControlButtonContentInfo& get() const { return info_; }
  // Takes references to the new content first and drops those to the old one afterwards. In the
  // other order, setting the same image again could free it between the two steps. A content type
  // added to the holding rules needs a line in both halves.
  void set(const ControlButtonContentInfo& c) {
    if (c.contentType == kControlContentCGImageRef && c.u.imageRef) CFRetain(c.u.imageRef);
    if (c.contentType == kControlContentIconRef && c.u.iconRef) AcquireIconRef(c.u.iconRef);
    if (info_.contentType == kControlContentCGImageRef && info_.u.imageRef) CFRelease(info_.u.imageRef);
    if (info_.contentType == kControlContentIconRef && info_.u.iconRef) ReleaseIconRef(info_.u.iconRef);
    info_ = c;
  }
  // The record is read into a local first, so a datum of the wrong size leaves the present content
  // in place.
  OSStatus setDatum(Size size, const void* data) {
    ControlButtonContentInfo c;
    OSStatus st = readDatum(size, data, &c);
    if (st == noErr) set(c);
    return st;
  }
  // Hands out the record as it stands, without adding a reference: an image or icon in it stays
  // the control's, and a caller that wants to keep it must retain it.
  OSStatus getDatum(Size bufferSize, void* buffer, Size* actualSize) const {
    return writeDatum(info_, bufferSize, buffer, actualSize);
  }

 private:
  ControlButtonContentInfo info_{};
};

// ---------------------------------------------------------------------------
// A view that shows a menu (popup buttons, bevel buttons).

class MenuHolder {
 public:
  // The owner is a plain pointer. The holder is a member of that very control, so it cannot
  // outlive it, and taking a reference would make the control keep itself alive.
  explicit MenuHolder(OpaqueControlRef* owner) : owner_(owner) {}
  // Going through set detaches the menu from the owner before the reference is dropped, so the
  // menu is not left attached to a control that is gone.
  ~MenuHolder() { set(nullptr, false); }
  // The pointer is borrowed: valid while this holder keeps the menu, and null when there is none.
  MenuRef get() const { return menu_ ? static_cast<OpaqueMenuRef*>(cf::asMutableObject(menu_.get())) : nullptr; }
  // adopt: take over the caller's reference instead of adding one.
  void set(OpaqueMenuRef* m, bool adopt) {
    // The old menu is detached while menu_ still holds it; once menu_ is overwritten it may
    // already have been freed.
    if (OpaqueMenuRef* old = get()) detachMenu(owner_, old);
    menu_ = adopt ? cf::Ref<const void>::adopt(m) : cf::Ref<const void>::retain(m);
    if (m) attachMenu(owner_, m);
  }
  // Reads a MenuRef for either of two tags that differ only in ownership. A null menu is accepted
  // and clears the holder; a non-null value that is not a menu gives paramErr and keeps the
  // present one. Adoption is asked for only when the tag is adoptTag and there is a menu to adopt.
  OSStatus setDatum(ResType tag, ResType adoptTag, Size size, const void* data) {
    MenuRef m = nullptr;
    OSStatus st = readDatum(size, data, &m);
    if (st != noErr) return st;
    OpaqueMenuRef* menu = m ? asMenu(m) : nullptr;
    if (m && !menu) return paramErr;
    set(menu, tag == adoptTag && menu);
    return noErr;
  }

 private:
  OpaqueControlRef* owner_;
  // The control's own reference to the menu, either added or taken over from the caller in set.
  cf::Ref<const void> menu_;
};

// The width of the widest item text in the font of the view, rounded up. No menu or an empty one
// gives 0, and an item that cannot be measured is passed over instead of failing the whole
// measurement.
double widestItem(MenuRef menu, const OpaqueControlRef* view) {
  OpaqueMenuRef* m = asMenu(menu);
  if (!m) return 0;
  FontChoice font = fontFor(view);
  double widest = 0;
  for (const auto& item : m->items) {
    double w = 0;
    if (text::measureLine(chars(item.text.get()), font.size, font.bold, &w)) widest = std::max(widest, w);
  }
  return std::ceil(widest);
}

// ---------------------------------------------------------------------------
// Kinds

struct UserPane final : OpaqueControlRef {
  // The feature bits come straight from the caller of CreateUserPaneControl, so it is the caller
  // who decides whether the pane can embed or take the focus.
  explicit UserPane(UInt32 f) : OpaqueControlRef(kControlKindUserPane, f) {}
  ControlPartCode defaultPart() const override { return kControlNoPart; }
  // A pane with an attachment answers its tags, events and text first.
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    if (attachment) {
      // Only errDataNotSupported passes the tag on to the pane itself. Success and other errors of
      // the attachment are final, so a bad size for a tag it knows is reported as such.
      OSStatus st = attachment->setData(part, tag, size, data);
      if (st != errDataNotSupported) return st;
    }
    return OpaqueControlRef::setData(part, tag, size, data);
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    if (attachment) {
      OSStatus st = attachment->getData(part, tag, bufferSize, buffer, actualSize);
      if (st != errDataNotSupported) return st;
    }
    return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
  }
  // Without an attachment the pane handles no events of its own, and they go on as unhandled.
  OSStatus kindHandler(EventRef event) override { return attachment ? attachment->kindHandler(event) : eventNotHandledErr; }
  TextField* textField() override { return attachment ? attachment->textField() : nullptr; }
  CFStringRef copyText() override {
    // Prefers the text of the attachment's field; a pane without one falls back on the common
    // text. The caller owns the string returned.
    TextField* f = textField();
    return f ? makeString(f->text).release() : OpaqueControlRef::copyText();
  }
};

struct PushButton final : OpaqueControlRef {
  PushButton() : OpaqueControlRef(kControlKindPushButton, 0) {
    // The tag table receives the address of the member, so the flag must live as long as the
    // table. Both are parts of this object.
    tags.bind(kControlPushButtonDefaultTag, &isDefault, true);
    tags.bind(kControlPushButtonCancelTag, &isCancel, true);
  }
  OSStatus bestSize(BestSize* out) override { return measureWithPadding(this, chars(title.get()), 0, out); }
  Boolean isDefault = false;
  Boolean isCancel = false;
};

// Check boxes and radio buttons: values 0, 1, 2 (mixed).
struct Toggle : OpaqueControlRef {
  // The kind is passed in because check boxes and radio buttons share this range and measuring and
  // differ in how a click changes the value.
  Toggle(OSType k, bool autoToggles) : OpaqueControlRef(k, 0), autoToggle(autoToggles) {
    minimum = 0;
    maximum = 2;
  }
  OSStatus bestSize(BestSize* out) override { return measureWithPadding(this, chars(title.get()), 0, out); }
  // When false, a click still reports its part but leaves the value alone, and the program has to
  // set it.
  bool autoToggle;
};

struct CheckBox final : Toggle {
  explicit CheckBox(bool autoToggles) : Toggle(kControlKindCheckBox, autoToggles) {}
  ControlPartCode defaultPart() const override { return kControlCheckBoxPart; }
  ControlPartCode track(ControlPartCode part) override {
    // Only the checked value turns into unchecked, so a mixed box becomes checked: 0 goes to 1, 1
    // to 0 and 2 to 1.
    if (autoToggle) setValue(value == kControlCheckBoxCheckedValue ? kControlCheckBoxUncheckedValue
                                                                   : kControlCheckBoxCheckedValue);
    return part;
  }
};

struct RadioGroup;

struct RadioButton final : Toggle {
  explicit RadioButton(bool autoToggles) : Toggle(kControlKindRadioButton, autoToggles) {}
  ControlPartCode defaultPart() const override { return kControlRadioButtonPart; }
  ControlPartCode track(ControlPartCode part) override {
    // A click turns the button on and never off. What happens to its neighbours follows from
    // valueChanged, which tells the enclosing group.
    if (autoToggle) setValue(kControlRadioButtonCheckedValue);
    return part;
  }
  // Declared here and defined after RadioGroup, as the body uses the members of that class.
  void valueChanged(SInt32 old) override;
  OpaqueControlRef* hitReporter(ControlPartCode* part) override;
};

// The value is the 1-based position of the chosen sub-control; the
// sub-controls that are radio buttons or check boxes follow it.
struct RadioGroup final : OpaqueControlRef {
  RadioGroup() : OpaqueControlRef(kControlKindRadioGroup, kControlSupportsEmbedding | kControlHasRadioBehavior) {}
  ControlPartCode defaultPart() const override { return kControlNoPart; }
  // The range follows the number of sub-controls of whatever kind, since the value is a position
  // among all of them.
  void subviewsChanged() override { setMaximum(static_cast<SInt32>(children.size())); }
  // Brings the members into line with the value: with three radio buttons and value 2 they become
  // 0, 1, 0. Setting a member to 1 calls back into RadioButton::valueChanged, and syncing keeps
  // that from starting the round again.
  void valueChanged(SInt32) override {
    if (syncing) return;
    syncing = true;
    for (size_t i = 0; i < children.size(); ++i) {
      // Positions count every child. If a static text stands first and two radio buttons follow,
      // the buttons have the values 2 and 3, and the text is left as it is.
      OpaqueControlRef* c = children[i].get();
      if (c->kind == kControlKindRadioButton || c->kind == kControlKindCheckBox)
        c->setValue(static_cast<SInt32>(i + 1) == value ? 1 : 0);
    }
    syncing = false;
  }
  // Called by a radio button that has just been turned on, by a click or by the program. It turns
  // the button's index into the group's value, so the button at index 2 gives 3.
  void memberTurnedOn(OpaqueControlRef* member) {
    long i = member->indexInParent();
    // A view that is not found among the parent's children has no position and changes nothing.
    if (i < 0) return;
    // The value already names this member, so setting it again would be no change. The hook is
    // called directly, as another button may have been switched on in between.
    if (value == i + 1) {
      valueChanged(value);  // turn the others off all the same
    } else {
      setValue(static_cast<SInt32>(i + 1));
    }
  }
  // True while the group writes its members' values; RadioButton reads it to tell the group's own
  // writes from those that come from outside.
  bool syncing = false;
};

// Only turning on is reported to the group. Turning a button off leaves the group's value as it
// was.
void RadioButton::valueChanged(SInt32) {
  if (value == kControlRadioButtonCheckedValue && parent && parent->kind == kControlKindRadioGroup) {
    // The kind checked just above is what makes this cast valid; RadioGroup is the class created
    // with that kind.
    auto* group = static_cast<RadioGroup*>(parent);
    if (!group->syncing) group->memberTurnedOn(this);
  }
}

// Decides which control a click is reported for. A button inside a radio group answers with the
// group and the group's part, so the program watches one control for the whole set; a button
// standing alone reports itself and keeps the part.
OpaqueControlRef* RadioButton::hitReporter(ControlPartCode* part) {
  if (parent && parent->kind == kControlKindRadioGroup) {
    *part = kControlRadioGroupPart;
    return parent;
  }
  return this;
}

struct PopupButton final : OpaqueControlRef {
  // Starts with the empty range 1 to 0 and value 0, which means no item. The creation function or
  // menuChanged sets the range once there is a menu.
  PopupButton() : OpaqueControlRef(kControlKindPopupButton, 0), menuHolder(this) {
    tags.keep(kControlPopupButtonExtraHeightTag, sizeof(SInt16));
    tags.keep(kControlPopupButtonCheckCurrentTag, sizeof(Boolean));
    minimum = 1;
    maximum = 0;
    value = 0;
  }
  ControlPartCode defaultPart() const override { return kControlMenuPart; }
  // A click that chooses nothing: the menu opens and closes.
  ControlPartCode track(ControlPartCode) override { return kControlNoPart; }
  MenuRef menu() const override { return menuHolder.get(); }
  // The value is a 1-based item number, so the highest one is the item count. This must run after
  // the menu has been replaced, or the range would still describe the old one.
  void menuChanged() override { setMaximum(CountMenuItems(menuHolder.get())); }
  void menuItemChosen(MenuItemIndex item) override { setValue(item); }
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    if (tag == kControlPopupButtonMenuRefTag || tag == kControlPopupButtonOwnedMenuRefTag) {
      // The two tags differ in who owns the reference afterwards: with the owned tag the button
      // takes over the caller's, with the other it adds its own.
      OSStatus st = menuHolder.setDatum(tag, kControlPopupButtonOwnedMenuRefTag, size, data);
      if (st == noErr) menuChanged();
      return st;
    }
    if (tag == kControlPopupButtonMenuIDTag) {
      SInt16 id;
      OSStatus st = readDatum(size, data, &id);
      if (st != noErr) return st;
      // Looks the menu up by its ID. An unknown ID gives menuNotFoundErr and the button keeps the
      // menu it has.
      OpaqueMenuRef* m = asMenu(GetMenuRef(id));
      if (!m) return menuNotFoundErr;
      // GetMenuRef lends the menu without giving away a reference, so the holder adds one instead
      // of adopting.
      menuHolder.set(m, false);
      menuChanged();
      return noErr;
    }
    return OpaqueControlRef::setData(part, tag, size, data);
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    if (tag == kControlPopupButtonMenuRefTag || tag == kControlPopupButtonOwnedMenuRefTag)
      return writeDatum(menuHolder.get(), bufferSize, buffer, actualSize);
    if (tag == kControlPopupButtonMenuIDTag) return writeDatum(GetMenuID(menuHolder.get()), bufferSize, buffer, actualSize);
    return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
  }
  // The width is label, gap and widest item plus the kind's 38. With a label 30 wide, titleWidth
  // 50 and items 60 wide: 30 + 38 = 68, corrected to 88 for the fixed title width, then 60 + 4
  // more gives 152. Without a label it is 38 + 60 = 98.
  OSStatus bestSize(BestSize* out) override {
    std::u16string label = chars(title.get());
    OSStatus st = measureWithPadding(this, label, 0, out);
    if (st != noErr) return st;
    double items = widestItem(menuHolder.get(), this);
    if (titleWidth > 0 && !label.empty()) {
      // measureWithPadding has already included the padding, so it is taken off again to get the
      // bare label width that titleWidth replaces.
      double measured = out->width - paddingFor(kind).extraWidth;
      out->width += titleWidth - measured;
    }
    // The 4 is the gap between label and item, needed only when there is a label.
    out->width += items + (label.empty() ? 0 : 4);
    return noErr;
  }
  MenuHolder menuHolder;
  // A fixed width for the title when greater than 0; zero or a negative number means the measured
  // width.
  SInt16 titleWidth = 0;
};

struct BevelButton final : OpaqueControlRef {
  BevelButton() : OpaqueControlRef(kControlKindBevelButton, 0), menuHolder(this) {
    tags.bind(kControlBevelButtonMenuValueTag, &menuValue);
    tags.keep(kControlBevelButtonTransformTag, sizeof(SInt16));
    tags.keep(kControlBevelButtonTextAlignTag, sizeof(SInt16));
    tags.keep(kControlBevelButtonTextOffsetTag, sizeof(SInt16));
    tags.keep(kControlBevelButtonGraphicAlignTag, sizeof(SInt16));
    tags.keep(kControlBevelButtonGraphicOffsetTag, sizeof(Point));
    tags.keep(kControlBevelButtonTextPlaceTag, sizeof(SInt16));
    tags.keep(kControlBevelButtonCenterPopupGlyphTag, sizeof(Boolean));
    tags.keep(kControlBevelButtonScaleIconTag, sizeof(Boolean));
  }
  ControlPartCode defaultPart() const override { return kControlButtonPart; }
  ControlPartCode track(ControlPartCode part) override {
    // Leaves the value untouched, so a press on the menu part does not toggle a sticky button.
    if (part == kControlMenuPart) return kControlNoPart;  // opened and closed without a choice
    // Only toggling and sticky buttons keep a state. Any value other than 0 counts as on and goes
    // back to 0; a plain push leaves the value alone.
    if (behavior & (kControlBehaviorToggles | kControlBehaviorSticky)) setValue(value ? 0 : 1);
    return part;
  }
  MenuRef menu() const override { return menuHolder.get(); }
  // The chosen item is kept apart from the control's value, which holds the pressed state of
  // toggling and sticky buttons.
  void menuItemChosen(MenuItemIndex item) override { menuValue = static_cast<SInt16>(item); }
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    // Unlike the popup button, a new menu does not change the range here: the maximum belongs to
    // the pressed state, not to the items.
    if (tag == kControlBevelButtonMenuRefTag || tag == kControlBevelButtonOwnedMenuRefTag)
      return menuHolder.setDatum(tag, kControlBevelButtonOwnedMenuRefTag, size, data);
    if (tag == kControlBevelButtonContentTag) {
      OSStatus st = content.setDatum(size, data);
      if (st == noErr) requestDisplay();
      return st;
    }
    return OpaqueControlRef::setData(part, tag, size, data);
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    if (tag == kControlBevelButtonMenuRefTag || tag == kControlBevelButtonOwnedMenuRefTag)
      return writeDatum(menuHolder.get(), bufferSize, buffer, actualSize);
    if (tag == kControlBevelButtonContentTag) return content.getDatum(bufferSize, buffer, actualSize);
    return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
  }
  OSStatus bestSize(BestSize* out) override {
    std::u16string label = chars(title.get());
    // A button without text has nothing to measure and takes the common best size.
    if (label.empty()) return OpaqueControlRef::bestSize(out);
    return measureWithPadding(this, label, 0, out);
  }
  MenuHolder menuHolder;
  HeldContent content;
  // The last item chosen, as a 16-bit number, because that is the form the menu value tag carries.
  SInt16 menuValue = 0;
  // The behaviour bits given at creation; track reads them to see whether a click flips the value.
  ControlBevelButtonBehavior behavior = 0;
};

// Static text: the title is the text.
struct StaticText final : OpaqueControlRef {
  StaticText() : OpaqueControlRef(kControlKindStaticText, 0) {
    tags.keep(kControlStaticTextTruncTag, sizeof(TruncCode));
    tags.keep(kControlStaticTextIsMultilineTag, sizeof(Boolean));
  }
  ControlPartCode defaultPart() const override { return kControlNoPart; }
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    // The new text is gathered in a local and becomes the title only when the datum was accepted,
    // so a bad one changes and redraws nothing.
    std::u16string text;
    OSStatus st;
    switch (tag) {
      case kControlStaticTextCFStringTag:
        st = setStringDatum(size, data, &text);
        break;
      case kControlStaticTextTextTag:
        st = setBytesDatum(size, data, &text);
        break;
      default:
        return OpaqueControlRef::setData(part, tag, size, data);
    }
    if (st == noErr) {
      title = makeString(text);
      requestDisplay();
    }
    return st;
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    switch (tag) {
      case kControlStaticTextCFStringTag:
        return getStringDatum(chars(title.get()), bufferSize, buffer, actualSize);
      case kControlStaticTextTextTag:
        return getBytesDatum(chars(title.get()), bufferSize, buffer, actualSize);
      // Gives the height of all lines together. Only breaks in the text count: three lines of 16
      // give 48 however narrow the frame is. The static text row of kPadding adds nothing.
      case kControlStaticTextTextHeightTag: {
        BestSize size;
        OSStatus st = measureWithPadding(this, chars(title.get()), 0, &size);
        if (st != noErr) return st;
        return writeDatum(static_cast<SInt16>(size.height), bufferSize, buffer, actualSize);
      }
      default:
        return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
    }
  }
  OSStatus bestSize(BestSize* out) override { return measureWithPadding(this, chars(title.get()), 0, out); }
};

struct EditText : FieldView {
  EditText(OSType k, bool isPassword)
      : FieldView(k, kControlSupportsFocus | kControlGetsFocusOnClick | kControlSupportsDataAccess) {
    // Set before any data call can arrive, as the password tags look at it to decide whether they
    // are supported.
    field.password = isPassword;
    tags.bind(kControlEditTextLockedTag, &field.locked);
    tags.bind(kControlEditTextKeyFilterTag, &field.keyFilter);
    tags.keep(kControlEditTextSingleLineTag, sizeof(Boolean));
  }
  ControlPartCode defaultPart() const override { return kControlEditTextPart; }
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    std::u16string text;
    switch (tag) {
      case kControlEditTextCFStringTag:
      case kControlEditTextPasswordCFStringTag: {
        // A field that is not a password field answers the password tags as unknown ones, so a
        // caller can tell the two apart.
        if (tag == kControlEditTextPasswordCFStringTag && !field.password) return errDataNotSupported;
        OSStatus st = setStringDatum(size, data, &text);
        if (st != noErr) return st;
        field.setText(std::move(text));
        requestDisplay();
        return noErr;
      }
      case kControlEditTextTextTag:
      case kControlEditTextPasswordTag: {
        if (tag == kControlEditTextPasswordTag && !field.password) return errDataNotSupported;
        OSStatus st = setBytesDatum(size, data, &text);
        if (st != noErr) return st;
        field.setText(std::move(text));
        requestDisplay();
        return noErr;
      }
      // Goes in through insert, the call that typing ends in, and not through setText, which the
      // tags above use for a whole new text.
      case kControlEditTextInsertCFStringRefTag: {
        OSStatus st = setStringDatum(size, data, &text);
        if (st != noErr) return st;
        field.insert(text);
        requestDisplay();
        return noErr;
      }
      case kControlEditTextSelectionTag: {
        ControlEditTextSelectionRec sel;
        OSStatus st = readDatum(size, data, &sel);
        if (st != noErr) return st;
        field.select(sel.selStart, sel.selEnd);
        return noErr;
      }
      default:
        return OpaqueControlRef::setData(part, tag, size, data);
    }
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    switch (tag) {
      case kControlEditTextCFStringTag:
        return getStringDatum(field.text, bufferSize, buffer, actualSize);
      case kControlEditTextPasswordCFStringTag:
        if (!field.password) return errDataNotSupported;
        return getStringDatum(field.text, bufferSize, buffer, actualSize);
      case kControlEditTextTextTag:
        return getBytesDatum(field.text, bufferSize, buffer, actualSize);
      case kControlEditTextPasswordTag:
        if (!field.password) return errDataNotSupported;
        return getBytesDatum(field.text, bufferSize, buffer, actualSize);
      case kControlEditTextSelectionTag: {
        ControlEditTextSelectionRec sel;
        // The record holds 16-bit positions, so larger ones are capped: a selection starting at
        // 40000 reads as 32767 and does not turn negative.
        sel.selStart = static_cast<SInt16>(std::min<size_t>(field.selStart, INT16_MAX));
        sel.selEnd = static_cast<SInt16>(std::min<size_t>(field.selEnd, INT16_MAX));
        return writeDatum(sel, bufferSize, buffer, actualSize);
      }
      default:
        return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
    }
  }
  // A field has no natural width, so the present one is kept, and the height is one line plus 3
  // above and 3 below. With a line height of 16 and a descent of 4 that is 22, and the baseline
  // lies 3 + 4 = 7 above the bottom edge.
  OSStatus bestSize(BestSize* out) override {
    FontChoice font = fontFor(this);
    text::LineMetrics lm;
    if (!text::lineMetrics(font.size, font.bold, &lm)) return fnfErr;
    out->width = frame.size.width;
    out->height = std::ceil(lm.lineHeight) + 6;
    out->baselineOffset = -(3 + std::ceil(lm.descent));
    return noErr;
  }
  OSStatus kindHandler(EventRef event) override;
};

// A character beyond 0xFFFF arrives as two UTF-16 units, a high one and then a low one.
// typeIntoField has to count such a pair as one key.
bool isSurrogatePair(const std::u16string& s) {
  return s.size() == 2 && s[0] >= 0xD800 && s[0] < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000;
}

}  // namespace

// Applies one text input event to a field. eventNotHandledErr means that the event should travel
// on, which is how return, tab and escape reach the window; noErr means it ends here, even if
// nothing was inserted.
OSStatus typeIntoField(OpaqueControlRef* view, TextField* field, EventRef event) {
  std::u16string text;
  if (!readSendText(event, &text) || text.empty()) return eventNotHandledErr;
  // A locked field takes no keys at all, not even the arrows, and lets the event go on.
  if (field->locked) return eventNotHandledErr;
  // Tells a key press from longer text such as a paste. Only a single key is looked at as an
  // editing command or shown to the key filter; longer text goes to insert whole.
  bool oneKey = text.size() == 1 || isSurrogatePair(text);
  if (oneKey && text[0] < 0x20) {
    switch (text[0]) {
      case kBackspaceCharCode: field->deleteBackward(); break;
      case kLeftArrowCharCode: field->moveLeft(); break;
      case kRightArrowCharCode: field->moveRight(); break;
      case kUpArrowCharCode:
      // Swallowed on purpose: the field does not move on them, but they count as handled and go no
      // further.
      case kDownArrowCharCode: break;
      default: return eventNotHandledErr;  // return, enter, escape, tab: for the window
    }
    view->requestDisplay();
    return noErr;
  }
  // Forward delete is 0x7F and so not among the codes below 0x20 above. It must be caught here, or
  // it would be inserted as a character.
  if (oneKey && text[0] == kDeleteCharCode) {
    field->deleteForward();
    view->requestDisplay();
    return noErr;
  }
  // The filter is asked after the editing keys were dealt with, so it sees neither arrows nor
  // backspace.
  if (field->keyFilter && oneKey) {
    // The filter's character is a small code, so one above 0xFF is shown to it as '?'. What is
    // inserted later is still the original text.
    SInt16 keyCode = 0, charCode = static_cast<SInt16>(text[0] < 0x100 ? text[0] : '?');
    EventModifiers modifiers = 0;
    // The filter is the program's own code and may dispose of the control. The field lives inside
    // the view, so after the call neither may be touched until the guard has been asked.
    ViewGuard guard(view);
    ControlKeyFilterResult r = field->keyFilter(view, &keyCode, &charCode, &modifiers);
    // The control is gone, but its key has been used up, so the event ends here.
    if (!guard.alive()) return noErr;
    if (r == kControlKeyFilterBlockKey) return noErr;
  }
  field->insert(text);
  view->requestDisplay();
  return noErr;
}

// Makes the file-local string helpers callable from other files, under names of their own; the
// ownership rules are the same.
OSStatus readStringDatum(Size size, const void* data, std::u16string* out) { return setStringDatum(size, data, out); }
OSStatus writeStringDatum(const std::u16string& text, Size bufferSize, void* buffer, Size* actualSize) {
  return getStringDatum(text, bufferSize, buffer, actualSize);
}

namespace {

// The standard handling of typing, pasting and the search field's cancel
// button: at the end of the field's chain, after the product's handlers.
OSStatus EditText::kindHandler(EventRef event) {
  // Handles text input and the paste command; any other event or command is returned as unhandled,
  // so it can go on.
  const UInt32 cls = GetEventClass(event);
  const UInt32 kindOfEvent = GetEventKind(event);
  if (cls == kEventClassTextInput && kindOfEvent == kEventTextInputUnicodeForKeyEvent)
    return typeIntoField(this, &field, event);
  if (cls == kEventClassCommand && kindOfEvent == kEventCommandProcess) {
    HICommandExtended cmd{};
    if (!readParam(event, kEventParamDirectObject, typeHICommand, &cmd)) return eventNotHandledErr;
    if (cmd.commandID != kHICommandPaste) return eventNotHandledErr;
    // The copied clipboard string comes with a reference, which is adopted here so that it is
    // released on leaving.
    cf::Ref<const __CFString> clip = cf::Ref<const __CFString>::adopt(automation::copyClipboardText());
    std::u16string text = chars(clip.get());
    // The text is sent as text input to this control rather than put into the field here, so
    // handlers that watch typing get to see a paste too. An empty clipboard sends nothing, yet the
    // command counts as handled.
    if (!text.empty()) sendTextInput(this, text);
    return noErr;
  }
  return eventNotHandledErr;
}

struct SearchField final : EditText {
  explicit SearchField(OptionBits attrs) : EditText(kControlKindHISearchField, false), attributes(attrs) {}
  // A click on the cancel part does not clear the field itself. It sends the cancel event to this
  // control, and kindHandler clears the text when the event gets that far, so a handler of the
  // program can act first.
  ControlPartCode track(ControlPartCode part) override {
    if (part == kControlSearchFieldCancelPart) {
      // Without the cancel attribute there is no such button, and a click there hits nothing.
      if (!(attributes & kHISearchFieldAttributesCancel)) return kControlNoPart;
      OwnedEvent e(kEventClassSearchField, kEventSearchFieldCancelClicked);
      ControlRef ref = this;
      e.set(kEventParamDirectObject, typeControlRef, ref);
      e.send(this);
      return part;
    }
    return EditText::track(part);
  }
  // The default answer to the cancel event: empty the field and redraw. Other events get the
  // ordinary handling of EditText.
  OSStatus kindHandler(EventRef event) override {
    if (GetEventClass(event) == kEventClassSearchField && GetEventKind(event) == kEventSearchFieldCancelClicked) {
      field.setText(std::u16string());
      requestDisplay();
      return noErr;
    }
    return EditText::kindHandler(event);
  }
  OptionBits attributes;
  cf::Ref<const __CFString> descriptiveText;
};

struct LittleArrows final : OpaqueControlRef {
  LittleArrows() : OpaqueControlRef(kControlKindLittleArrows, 0) {
    tags.bind(kControlLittleArrowsIncrementValueTag, &increment);
  }
  ControlPartCode defaultPart() const override { return kControlUpButtonPart; }
  ControlPartCode track(ControlPartCode part) override {
    // Anything beside the two arrows is a miss and must not reach the action procedure.
    if (part != kControlUpButtonPart && part != kControlDownButtonPart) return kControlNoPart;
    // The pressed arrow stays highlighted while the action runs, and the highlight is removed at
    // the end.
    hilite = part;
    // An action procedure takes the place of the built-in step: when there is one, changing the
    // value is its task.
    if (action) {
      // The action may dispose of the control. In that case even resetting hilite would write to
      // freed memory, so the method leaves at once.
      ViewGuard guard(this);
      action(this, part);
      if (!guard.alive()) return kControlNoPart;
    } else {
      // Computed in long and clamped before the cast, so with a 64-bit long a step near the ends
      // of the 32-bit range does not wrap. Value 5 with increment 2 goes to 7 on the up arrow and
      // to 3 on the down arrow.
      long next = static_cast<long>(value) + (part == kControlUpButtonPart ? increment : -static_cast<long>(increment));
      setValue(static_cast<SInt32>(std::clamp<long>(next, INT32_MIN, INT32_MAX)));
    }
    hilite = kControlNoPart;
    return part;
  }
  SInt32 increment = 1;
};

}  // namespace

struct Slider final : OpaqueControlRef {
  Slider() : OpaqueControlRef(kControlKindSlider, 0) {}
  ControlPartCode defaultPart() const override { return kControlIndicatorPart; }
  // A click on the thumb reports its part without moving it; a drag to a given value comes in
  // through dragSlider. A click beside the thumb moves it by one page.
  ControlPartCode track(ControlPartCode part) override {
    switch (part) {
      case kControlIndicatorPart:
        return part;
      case kControlPageUpPart:
      case kControlPageDownPart: {
        // The page is viewSize if that is set, otherwise a tenth of the range but at least 1. A
        // range of 0 to 100 gives 10; 0 to 5 would give 0 by integer division, and the click would
        // do nothing.
        long step = viewSize > 0 ? viewSize : std::max<long>(1, (static_cast<long>(maximum) - minimum) / 10);
        long next = static_cast<long>(value) + (part == kControlPageDownPart ? step : -step);
        // The page down part raises the value. If the slider is disposed of on the way, no part is
        // reported, since there is no control left that was hit.
        return moveTo(static_cast<SInt32>(std::clamp<long>(next, INT32_MIN, INT32_MAX)), part) ? part : static_cast<ControlPartCode>(kControlNoPart);
      }
      default:
        return kControlNoPart;
    }
  }
  // Moves the thumb to target through the values between, as a drag does;
  // with live tracking the action procedure runs at each value. False when
  // the slider went away meanwhile.
  bool moveTo(SInt32 target, ControlPartCode part) {
    // Keeps the target inside the range, so the loop below heads for a value the slider can take.
    target = std::clamp(target, minimum, maximum);
    ViewGuard guard(this);
    long span = std::labs(static_cast<long>(target) - value);
    // Limits the number of steps on long ways. Up to a span of 1999 the stride is 1 and each value
    // is visited; a span of 5000 gives a stride of 5 and 1000 steps.
    long stride = std::max<long>(1, span / 1000);
    // The guard is asked before value is read, as the action at the end of the previous round may
    // have disposed of the slider.
    while (guard.alive() && value != target) {
      // The last stride is shortened to land exactly on the target; overshooting it would make the
      // loop swing back and forth.
      long next = value < target ? std::min<long>(value + stride, target) : std::max<long>(value - stride, target);
      setValue(static_cast<SInt32>(next));
      // Setting the value can run other code too, so the view is checked once more before live and
      // action are read.
      if (!guard.alive()) return false;
      if (live && action) action(this, part);
    }
    return guard.alive();
  }
  // Whether the action procedure runs during the movement; the creation function stores the
  // procedure only when this is true.
  bool live = false;
};

namespace {

struct Tab {
  // May be empty, when the tab was created without a name.
  cf::Ref<const __CFString> name;
  bool enabled = true;
  // HeldContent can be moved but not copied, and that holds for Tab as well; it has to be moved
  // into the vector.
  HeldContent content;
};

struct Tabs final : OpaqueControlRef {
  Tabs(ControlTabSize s, ControlTabDirection d)
      : OpaqueControlRef(kControlKindTabs, kControlSupportsEmbedding), size(s), direction(d) {}
  // Tab parts are 1-based and the value is the number of the selected tab, so the value serves as
  // the part directly.
  ControlPartCode defaultPart() const override { return static_cast<ControlPartCode>(value); }
  ControlPartCode track(ControlPartCode part) override {
    // The parts run from 1 to the number of tabs and the vector from 0, hence part - 1. A disabled
    // tab is treated as a miss and the selection stays.
    if (part < 1 || static_cast<size_t>(part) > tabs.size() || !tabs[part - 1].enabled) return kControlNoPart;
    setValue(part);
    return part;
  }
  // Returns null for a part outside 1 to the number of tabs. The pointer leads into the vector, so
  // it must not be kept across a change to the vector.
  Tab* tab(ControlPartCode part) {
    if (part < 1 || static_cast<size_t>(part) > tabs.size()) return nullptr;
    return &tabs[part - 1];
  }
  OSStatus setData(ControlPartCode part, ResType tag, Size sz, const void* data) override {
    switch (tag) {
      case kControlTabInfoTag: {
        Tab* t = tab(part);
        if (!t) return errInvalidPartCode;
        // The two record layouts both begin with a 16-bit version. It is peeked at first, because
        // the size and the kind of name to expect depend on it.
        if (!data || sz < static_cast<Size>(sizeof(SInt16))) return errDataSizeMismatch;
        SInt16 version;
        std::memcpy(&version, data, sizeof version);
        if (version == kControlTabInfoVersionOne) {
          ControlTabInfoRecV1 rec;
          OSStatus st = readDatum(sz, data, &rec);
          if (st != noErr) return st;
          if (!cf::asString(rec.name)) return paramErr;
          t->name = keepString(rec.name);
        } else if (version == kControlTabInfoVersionZero) {
          // The older record carries the name as a MacRoman Pascal string inside itself, the newer
          // one a CFString reference. Both end up as a CFString in the tab.
          ControlTabInfoRec rec;
          OSStatus st = readDatum(sz, data, &rec);
          if (st != noErr) return st;
          CFStringRef s = CFStringCreateWithPascalString(nullptr, rec.name, kCFStringEncodingMacRoman);
          if (!s) return paramErr;
          // The string was created here, so its reference is adopted rather than added to.
          t->name = cf::Ref<const __CFString>::adopt(s);
        } else {
          return controlInvalidDataVersionErr;
        }
        requestDisplay();
        return noErr;
      }
      case kControlTabEnabledFlagTag: {
        Tab* t = tab(part);
        if (!t) return errInvalidPartCode;
        Boolean b;
        OSStatus st = readDatum(sz, data, &b);
        // Affects later clicks only: disabling the tab that is selected does not move the
        // selection.
        if (st == noErr) t->enabled = b != 0;
        return st;
      }
      case kControlTabImageContentTag: {
        Tab* t = tab(part);
        if (!t) return errInvalidPartCode;
        return t->content.setDatum(sz, data);
      }
      default:
        return OpaqueControlRef::setData(part, tag, sz, data);
    }
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    switch (tag) {
      case kControlTabInfoTag: {
        Tab* t = tab(part);
        if (!t) return errInvalidPartCode;
        // The caller puts the version it wants into the buffer before the call. With no buffer, or
        // one too small for a version, the older layout is assumed, so a size query without a
        // buffer gives the size of that record.
        SInt16 version = kControlTabInfoVersionZero;
        if (buffer && bufferSize >= static_cast<Size>(sizeof(SInt16))) std::memcpy(&version, buffer, sizeof version);
        if (version == kControlTabInfoVersionOne) {
          ControlTabInfoRecV1 rec{};
          if (actualSize) *actualSize = sizeof rec;
          if (!buffer) return noErr;
          if (bufferSize < static_cast<Size>(sizeof rec)) return errDataSizeMismatch;
          rec.version = kControlTabInfoVersionOne;
          // The caller receives a reference of its own and must release it. A tab without a name
          // gives an empty string instead of null. The string is made after the size check, so a
          // refusal leaks nothing.
          rec.name = t->name ? CFStringCreateCopy(nullptr, t->name.get()) : makeString(u"").release();
          std::memcpy(buffer, &rec, sizeof rec);
          return noErr;
        }
        if (version != kControlTabInfoVersionZero) return controlInvalidDataVersionErr;
        // Zeroed first, so a tab without a name leaves an empty Pascal string in the record.
        ControlTabInfoRec rec{};
        if (actualSize) *actualSize = sizeof rec;
        if (!buffer) return noErr;
        if (bufferSize < static_cast<Size>(sizeof rec)) return errDataSizeMismatch;
        rec.version = kControlTabInfoVersionZero;
        if (t->name) CFStringGetPascalString(t->name.get(), rec.name, sizeof rec.name, kCFStringEncodingMacRoman);
        std::memcpy(buffer, &rec, sizeof rec);
        return noErr;
      }
      case kControlTabEnabledFlagTag: {
        Tab* t = tab(part);
        if (!t) return errInvalidPartCode;
        return writeDatum(static_cast<Boolean>(t->enabled), bufferSize, buffer, actualSize);
      }
      case kControlTabImageContentTag: {
        Tab* t = tab(part);
        if (!t) return errInvalidPartCode;
        return t->content.getDatum(bufferSize, buffer, actualSize);
      }
      case kControlTabContentRectTag: {
        // Below the row of tabs, inset by the frame.
        HIRect b = contentBounds();
        // The height of the row of tabs by size: 24 for small, 20 for mini and 30 otherwise.
        double row = size == kControlTabSizeSmall ? 24 : size == kControlTabSizeMini ? 20 : 30;
        Rect r;
        // With bounds of 200 by 150 at the origin and a row of 30, the content rectangle has top
        // 30, left 4, bottom 146 and right 196. Fractions are cut off, as Rect holds 16-bit
        // integers.
        r.top = static_cast<SInt16>(b.origin.y + row);
        r.left = static_cast<SInt16>(b.origin.x + 4);
        r.bottom = static_cast<SInt16>(b.origin.y + b.size.height - 4);
        r.right = static_cast<SInt16>(b.origin.x + b.size.width - 4);
        return writeDatum(r, bufferSize, buffer, actualSize);
      }
      default:
        return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
    }
  }
  std::vector<Tab> tabs;
  ControlTabSize size;
  ControlTabDirection direction;
};

struct GroupBox final : OpaqueControlRef {
  // One class serves both kinds of group box; the kind decides whether there is a check box to
  // click and a range up to 2 for the mixed state.
  GroupBox(OSType k, bool isPrimary, bool autoToggles)
      : OpaqueControlRef(k, kControlSupportsEmbedding), primary(isPrimary), autoToggle(autoToggles) {
    if (k == kControlKindCheckGroupBox) maximum = 2;
  }
  ControlPartCode defaultPart() const override {
    return kind == kControlKindCheckGroupBox ? kControlCheckBoxPart : kControlNoPart;
  }
  ControlPartCode track(ControlPartCode part) override {
    if (kind != kControlKindCheckGroupBox) return kControlNoPart;
    // Like a check box: 1 goes to 0, and both 0 and mixed go to 1.
    if (autoToggle) setValue(value == 1 ? 0 : 1);
    return part;
  }
  // Computes two rectangles that are not stored anywhere, both starting from the bounds of the
  // whole box. If the title cannot be measured, the title rectangle stays the whole box.
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    if (tag == kControlGroupBoxTitleRectTag || tag == kControlGroupBoxFrameRectTag) {
      HIRect b = contentBounds();
      Rect r = {static_cast<SInt16>(b.origin.y), static_cast<SInt16>(b.origin.x),
                static_cast<SInt16>(b.origin.y + b.size.height), static_cast<SInt16>(b.origin.x + b.size.width)};
      if (tag == kControlGroupBoxTitleRectTag) {
        BestSize s;
        if (measureWithPadding(this, chars(title.get()), 0, &s) == noErr) {
          // left has to be moved first, since right is computed from it. With bounds starting at 0
          // and a title measuring 40 by 16, the result runs from 8 to 48 across and from 0 to 16
          // down.
          r.left = static_cast<SInt16>(r.left + 8);
          r.right = static_cast<SInt16>(r.left + s.width);
          r.bottom = static_cast<SInt16>(r.top + s.height);
        }
      } else {
        // The frame starts 8 below the top of the box; the other three sides coincide with the
        // bounds.
        r.top = static_cast<SInt16>(r.top + 8);
      }
      return writeDatum(r, bufferSize, buffer, actualSize);
    }
    return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
  }
  bool primary;
  bool autoToggle;
};

struct Separator final : OpaqueControlRef {
  Separator() : OpaqueControlRef(kControlKindSeparator, 0) {}
  ControlPartCode defaultPart() const override { return kControlNoPart; }
};

// Image wells, pictures and icons: a content record.
struct ContentHolder final : OpaqueControlRef {
  // The part is chosen by the creation function: passing kControlNoPart makes a picture or icon
  // that does not respond to clicks.
  ContentHolder(OSType k, ControlPartCode part, const ControlButtonContentInfo* info)
      : OpaqueControlRef(k, 0), content(info), clickPart(part) {
    if (k == kControlKindImageWell) {
      tags.keep(kControlImageWellTransformTag, sizeof(SInt16));
      tags.keep(kControlImageWellIsDragDestinationTag, sizeof(Boolean));
    } else if (k == kControlKindIcon) {
      tags.keep(kControlIconTransformTag, sizeof(SInt16));
      tags.keep(kControlIconAlignmentTag, sizeof(SInt16));
    }
  }
  ControlPartCode defaultPart() const override { return clickPart; }
  // Image wells and icons carry 'cont'; pictures their picture handle.
  bool isContentTag(ResType tag) const {
    return kind == kControlKindPicture ? tag == kControlPictureHandleTag : tag == kControlImageWellContentTag;
  }
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    if (!isContentTag(tag)) return OpaqueControlRef::setData(part, tag, size, data);
    OSStatus st;
    // The picture tag carries a bare handle instead of a content record, so it is wrapped into one
    // here. This lets the three kinds store their content the same way.
    if (kind == kControlKindPicture) {
      ControlButtonContentInfo c{};
      c.contentType = kControlContentPictHandle;
      st = readDatum(size, data, &c.u.picture);
      if (st == noErr) content.set(c);
    } else {
      st = content.setDatum(size, data);
    }
    if (st == noErr) requestDisplay();
    return st;
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    if (!isContentTag(tag)) return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
    if (kind != kControlKindPicture) return content.getDatum(bufferSize, buffer, actualSize);
    const ControlButtonContentInfo& c = content.get();
    // A picture control can be created with another type of content. Its handle is then given as
    // null, because reading u.picture would misread another member of the union.
    PicHandle pic = c.contentType == kControlContentPictHandle ? c.u.picture : nullptr;
    return writeDatum(pic, bufferSize, buffer, actualSize);
  }
  HeldContent content;
  ControlPartCode clickPart;
};

struct Indicator final : OpaqueControlRef {
  Indicator(OSType k, bool isIndeterminate, bool isAnimating)
      : OpaqueControlRef(k, 0), indeterminate(isIndeterminate), animating(isAnimating) {
    // Only progress bars can switch between the two looks, so only they have this tag; chasing
    // arrows are created indeterminate and stay so.
    if (k == kControlKindProgressBar) tags.bind(kControlProgressBarIndeterminateTag, &indeterminate, true);
    tags.bind(kControlProgressBarAnimatingTag, &animating, true);
  }
  ControlPartCode defaultPart() const override { return kControlNoPart; }
  Boolean indeterminate;
  Boolean animating;
};

struct DisclosureTriangle final : OpaqueControlRef {
  DisclosureTriangle(bool draw, bool autoToggles)
      : OpaqueControlRef(kControlKindDisclosureTriangle, 0), drawTitle(draw), autoToggle(autoToggles) {
    // A triangle is closed or open, 0 or 1, with no mixed value.
    maximum = 1;
    tags.bind(kControlTriangleLastValueTag, &lastValue);
  }
  ControlPartCode defaultPart() const override { return kControlTrianglePart; }
  ControlPartCode track(ControlPartCode part) override {
    if (autoToggle) setValue(value ? 0 : 1);
    return part;
  }
  OSStatus bestSize(BestSize* out) override {
    // When the title is not drawn it must not take up room either, so the common size is used.
    if (!drawTitle) return OpaqueControlRef::bestSize(out);
    return measureWithPadding(this, chars(title.get()), 0, out);
  }
  bool drawTitle;
  bool autoToggle;
  SInt16 lastValue = 0;
};

struct ImageView final : OpaqueControlRef {
  // Takes a reference of its own, so the caller may release the image right after creating the
  // view.
  explicit ImageView(CGImageRef i) : OpaqueControlRef(kControlKindHIImageView, 0), image(cf::Ref<const void>::retain(i)) {}
  ControlPartCode defaultPart() const override { return kControlNoPart; }
  // Lends the image without adding a reference; it may be null and holds good only until another
  // image is set.
  CGImageRef get() const { return static_cast<CGImageRef>(const_cast<void*>(image.get())); }
  cf::Ref<const void> image;  // held, as the image's holder
};

// ---------------------------------------------------------------------------
// Clocks
//
// The date is kept as a normalised LongDateRec; the fields of the clock's
// type are shown and typed, one at a time. Typing digits fills the focused
// field; it moves on by itself when the field is full (two digits, four
// for the year) or when no further digit could fit (a 3 in the hour), and
// on a separator (: / . - or a space), tab or the right arrow. A digit
// that would put the field beyond its range is refused with a beep. The
// up and down arrows step the field, wrapping (the year stops at its
// ends). Backspace takes back the last digit typed. Tab on the last field
// (shift-tab on the first) passes to the window, which moves the focus on.

enum class ClockUnit { Hour, Minute, Second, Month, Day, Year };

// The number of days in a Gregorian month: 28 for February 1900, 29 for 2000 and 2004. A month
// outside 1 to 12 gives 31, so a half-filled date does not read past the table.
short daysInMonth(short year, short month) {
  static const short days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return static_cast<short>(days[month - 1] + (month == 2 && leap ? 1 : 0));
}

struct Clock final : OpaqueControlRef {
  // Display-only and live clocks are created without the focus features. takesFocus() is what
  // track and kindHandler ask before they act, so such clocks react to neither clicks nor keys.
  Clock(ControlClockType t, ControlClockFlags f)
      : OpaqueControlRef(kControlKindClock, (f & (kControlClockIsDisplayOnly | kControlClockIsLive))
                                                ? 0u
                                                : static_cast<UInt32>(kControlSupportsFocus | kControlGetsFocusOnClick)),
        type(t),
        flags(f) {
    tags.bind(kControlClockAnimatingTag, &animating);
    // An editable clock starts at the present time, with all fields of the record filled in, even
    // those its type does not show.
    LongDateTime now = PlatformGetLongDateTime();
    LongSecondsToDate(&now, &date);
  }

  // The fields in the order they are shown. focused is an index into this list, so the order here
  // also sets the way of tab and the arrows.
  std::vector<ClockUnit> units() const {
    switch (type) {
      case kControlClockTypeHourMinuteSecond: return {ClockUnit::Hour, ClockUnit::Minute, ClockUnit::Second};
      case kControlClockTypeMonthDayYear: return {ClockUnit::Month, ClockUnit::Day, ClockUnit::Year};
      case kControlClockTypeMonthYear: return {ClockUnit::Month, ClockUnit::Year};
      default: return {ClockUnit::Hour, ClockUnit::Minute};
    }
  }
  // A part stands for two units, such as hour or day. This stays unambiguous because no clock type
  // shows both units of a pair.
  static ControlPartCode partOf(ClockUnit u) {
    switch (u) {
      case ClockUnit::Hour:
      case ClockUnit::Day: return kControlClockHourDayPart;
      case ClockUnit::Minute:
      case ClockUnit::Month: return kControlClockMinuteMonthPart;
      default: return kControlClockSecondYearPart;
    }
  }
  // Returns a reference, so the same mapping serves for reading and for writing a field of the
  // record.
  static short& field(LongDateRec& d, ClockUnit u) {
    switch (u) {
      case ClockUnit::Hour: return d.ld.hour;
      case ClockUnit::Minute: return d.ld.minute;
      case ClockUnit::Second: return d.ld.second;
      case ClockUnit::Month: return d.ld.month;
      case ClockUnit::Day: return d.ld.day;
      default: return d.ld.year;
    }
  }
  // The number of digits after which a field counts as full.
  static int width(ClockUnit u) { return u == ClockUnit::Year ? 4 : 2; }
  static int lowest(ClockUnit u) { return (u == ClockUnit::Month || u == ClockUnit::Day || u == ClockUnit::Year) ? 1 : 0; }
  // The limit for the day depends on the month and year now in date: 28 in February 2023, 31 in
  // March.
  int highest(ClockUnit u) const {
    switch (u) {
      case ClockUnit::Hour: return 23;
      case ClockUnit::Minute:
      case ClockUnit::Second: return 59;
      case ClockUnit::Month: return 12;
      case ClockUnit::Day: return daysInMonth(date.ld.year, date.ld.month);
      default: return 9999;
    }
  }
  bool live() const { return (flags & kControlClockIsLive) != 0; }
  // The date to show or hand out. A live clock takes the present time at each call and leaves the
  // stored date aside; the others use the stored one.
  LongDateRec shown() const {
    if (!live()) return date;
    LongDateRec now{};
    LongDateTime secs = PlatformGetLongDateTime();
    LongSecondsToDate(&secs, &now);
    return now;
  }
  std::u16string text() const {
    LongDateRec d = shown();
    // Three 16-bit numbers of at most 6 characters, two separators and the terminator need 21
    // bytes, so no text is cut off.
    char buf[48];
    switch (type) {
      case kControlClockTypeHourMinuteSecond:
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.ld.hour, d.ld.minute, d.ld.second);
        break;
      case kControlClockTypeMonthDayYear:
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.ld.month, d.ld.day, d.ld.year);
        break;
      case kControlClockTypeMonthYear:
        std::snprintf(buf, sizeof buf, "%02d/%04d", d.ld.month, d.ld.year);
        break;
      default:
        std::snprintf(buf, sizeof buf, "%02d:%02d", d.ld.hour, d.ld.minute);
        break;
    }
    // The text is plain ASCII, so widening it byte by byte gives correct UTF-16.
    return std::u16string(buf, buf + std::strlen(buf));
  }
  // Carries fields out of range over, as the conversion does, and fills in
  // the derived fields (day of week, of year, ...).
  void normalise() {
    // Goes through seconds and back. Anything that writes a field of date has to call this
    // afterwards, or the day of week and the other derived fields would still belong to the old
    // date.
    LongDateTime secs = 0;
    LongDateToSeconds(&date, &secs);
    LongSecondsToDate(&secs, &date);
  }
  void setField(ClockUnit u, int v) {
    field(date, u) = static_cast<short>(v);
    // The day is cut to the length of the new month before normalising. From 31 January 2023,
    // setting the month to 2 gives 28 February; without this, 31 February would be carried over to
    // 3 March.
    if (u == ClockUnit::Month || u == ClockUnit::Year)
      date.ld.day = std::min(date.ld.day, daysInMonth(date.ld.year, date.ld.month));
    normalise();
    requestDisplay();
  }

  ControlPartCode defaultPart() const override { return partOf(units().front()); }
  ControlPartCode track(ControlPartCode part) override {
    if (!takesFocus() || !window) return kControlNoPart;
    std::vector<ClockUnit> us = units();
    // A part that matches none of the fields leaves 0, so a click elsewhere on the clock goes to
    // the first field.
    size_t index = 0;
    for (size_t i = 0; i < us.size(); ++i)
      if (partOf(us[i]) == part) index = i;
    // With the focus already here, only the field changes. Otherwise the focus is requested from
    // the window, and the field is picked when the focus event arrives in kindHandler with this
    // part.
    if (window->focus == this) {
      moveTo(static_cast<int>(index));
    } else {
      SetKeyboardFocus(window, this, partOf(us[index]));
    }
    return part;
  }
  // Makes another field the focused one, or none with -1. Half-typed digits are dropped, so the
  // next digit starts a new number, and the window's record of the focused part is kept in step.
  void moveTo(int index) {
    pending.clear();
    // A caller that wants advanced to be true has to set it after this call, as typeKey does.
    advanced = false;
    focused = index;
    if (window && window->focus == this)
      window->focusPart = index >= 0 ? partOf(units()[static_cast<size_t>(index)]) : static_cast<ControlPartCode>(kControlFocusNoPart);
    requestDisplay();
  }
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    if (tag == kControlClockLongDateTag) {
      LongDateRec d;
      OSStatus st = readDatum(size, data, &d);
      if (st != noErr) return st;
      // The record from the caller may have fields out of range or derived fields that do not fit;
      // normalise puts both right. Digits typed so far belonged to the old date and are dropped.
      date = d;
      normalise();
      pending.clear();
      requestDisplay();
      return noErr;
    }
    return OpaqueControlRef::setData(part, tag, size, data);
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    if (tag == kControlClockLongDateTag) return writeDatum(shown(), bufferSize, buffer, actualSize);
    return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
  }
  CFStringRef copyText() override { return makeString(text()).release(); }
  // Measures the text as it is shown now, so the width follows the digits of the present time.
  OSStatus bestSize(BestSize* out) override { return measureWithPadding(this, text(), 0, out); }

  OSStatus kindHandler(EventRef event) override {
    const UInt32 cls = GetEventClass(event);
    const UInt32 kindOfEvent = GetEventKind(event);
    if (cls == kEventClassControl && kindOfEvent == kEventControlSetFocusPart && takesFocus()) {
      ControlPartCode part = kControlFocusNoPart;
      // If the event carries no part, the part stays kControlFocusNoPart and the clock gives up
      // the focus.
      readParam(event, kEventParamControlPart, typeControlPartCode, &part);
      ControlPartCode result = focusPart(part);
      // Writes back the part that really got the focus, which is how the sender learns that next
      // or previous ran off the end.
      event->setParam(kEventParamControlPart, typeControlPartCode, &result, sizeof result);
      return noErr;
    }
    if (cls == kEventClassTextInput && kindOfEvent == kEventTextInputUnicodeForKeyEvent && takesFocus())
      return typeKey(event);
    return eventNotHandledErr;
  }
  // Turns a focus request into a field. With three fields, next goes from none to 0, then 1, 2 and
  // none; previous goes from none to 2, then 1, 0 and none. Another part picks its field, or the
  // first one if it is not shown.
  ControlPartCode focusPart(ControlPartCode part) {
    const int n = static_cast<int>(units().size());
    int next = 0;
    if (part == kControlFocusNoPart) {
      next = -1;
    } else if (part == kControlFocusNextPart) {
      next = focused < 0 ? 0 : (focused + 1 < n ? focused + 1 : -1);
    } else if (part == kControlFocusPrevPart) {
      next = focused < 0 ? n - 1 : focused - 1;
    } else {
      std::vector<ClockUnit> us = units();
      for (int i = 0; i < n; ++i)
        if (partOf(us[static_cast<size_t>(i)]) == part) next = i;
    }
    moveTo(next);
    return next >= 0 ? partOf(units()[static_cast<size_t>(next)]) : static_cast<ControlPartCode>(kControlFocusNoPart);
  }
  OSStatus typeKey(EventRef event) {
    std::u16string text;
    // Takes a single character and only with a field focused; longer text such as a paste is not
    // handled.
    if (!readSendText(event, &text) || text.size() != 1 || focused < 0) return eventNotHandledErr;
    const char16_t c = text[0];
    const std::vector<ClockUnit> us = units();
    const int n = static_cast<int>(us.size());
    const ClockUnit u = us[static_cast<size_t>(focused)];
    // Remembered and cleared at once, so the mark that the field filled itself holds for exactly
    // the next key.
    const bool wasAdvanced = advanced;
    advanced = false;
    if (c >= u'0' && c <= u'9') {
      // The new digit is tried together with those already typed before anything is stored, so a
      // refusal leaves both the field and pending as they were: 2 then 5 in the hour makes 25,
      // above 23.
      std::string digits = pending + static_cast<char>(c);
      int v = std::stoi(digits);
      if (v > highest(u)) {
        SysBeep(1);
        return noErr;
      }
      // Saved at the first digit only, while the field still has its old value, so that backspace
      // can bring it back.
      if (pending.empty()) before = field(date, u);
      pending = digits;
      // A leading 0 in a month, day or year would be out of range, so the field takes 1 for the
      // moment while pending keeps the "0". A 5 after it makes "05" and the field becomes 5.
      setField(u, std::max(v, lowest(u)));
      // Full by length, or because another digit would have to overshoot: 3 in the hour gives 30 >
      // 23 and is complete, 2 gives 20 and waits. In a February of 28 days a 3 in the day is
      // refused a second digit in the same way.
      if (static_cast<int>(pending.size()) >= width(u) || v * 10 > highest(u)) {
        // On the last field there is nowhere to go; clearing pending makes the next digit start
        // the number afresh.
        if (focused + 1 < n) moveTo(focused + 1);
        else pending.clear();
        // Set after moveTo, which resets it. It lets "12:30" be typed as it stands: the 2
        // completes the hour and moves on, and the colon that follows is ignored.
        advanced = true;
      }
      return noErr;
    }
    switch (c) {
      case u':': case u'/': case u'.': case u'-': case u' ':
        // Right after the field filled itself, the separator a person types
        // anyway is not a second move.
        if (!wasAdvanced && focused + 1 < n) moveTo(focused + 1);
        return noErr;
      case kTabCharCode: {
        UInt32 modifiers = 0;
        EventRef keyEvent = nullptr;
        // The modifiers are not in the text event itself but in the keyboard event it carries. If
        // there is none, the tab counts as one without shift.
        if (readParam(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, &keyEvent) && eventIsValid(keyEvent))
          readParam(keyEvent, kEventParamKeyModifiers, typeUInt32, &modifiers);
        int next = (modifiers & shiftKey) ? focused - 1 : focused + 1;
        // Leaving the clock at either end: the digits typed so far are forgotten, their value
        // stays in the field, and the unhandled event lets the window act.
        if (next < 0 || next >= n) {
          pending.clear();
          return eventNotHandledErr;  // the window moves the focus on
        }
        moveTo(next);
        return noErr;
      }
      case kLeftArrowCharCode:
        // At the first field the key is swallowed, so an arrow does not leave the clock as tab
        // does.
        if (focused > 0) moveTo(focused - 1);
        return noErr;
      case kRightArrowCharCode:
        if (focused + 1 < n) moveTo(focused + 1);
        return noErr;
      case kUpArrowCharCode:
      case kDownArrowCharCode: {
        pending.clear();
        int lo = lowest(u), hi = highest(u);
        // One step up or down. Wrapping stays inside the field: minute 59 goes to 0 and the hour
        // does not change.
        int v = field(date, u) + (c == kUpArrowCharCode ? 1 : -1);
        // The year stops at 1 and 9999. The other fields jump to the opposite end, so hour 0 goes
        // down to 23, and day 31 of March up to 1.
        if (u == ClockUnit::Year) v = std::clamp(v, lo, hi);
        else if (v > hi) v = lo;
        else if (v < lo) v = hi;
        setField(u, v);
        return noErr;
      }
      case kBackspaceCharCode:
        // Works only on digits of the number being typed. Once the field is full and pending is
        // cleared, there is nothing left to take back.
        if (!pending.empty()) {
          pending.pop_back();
          // After "12" one backspace gives the value 1, and another one restores the value from
          // before the first digit.
          setField(u, pending.empty() ? before : std::max(std::stoi(pending), lowest(u)));
        }
        return noErr;
      case kReturnCharCode:
      case kEnterCharCode:
      case kEscapeCharCode:
        pending.clear();
        return eventNotHandledErr;  // the window's default and cancel buttons
      default:
        SysBeep(1);
        return noErr;
    }
  }

  ControlClockType type;
  ControlClockFlags flags;
  LongDateRec date{};
  Boolean animating = false;
  // An index into units(), not a part code.
  int focused = -1;      // the focused field, -1 without the focus
  std::string pending;   // the digits typed into it so far
  // Meaningful only while pending is not empty.
  short before = 0;      // the field's value before they were typed
  bool advanced = false; // the last digit filled the field and moved on
};

// Creation: the value, range and title, then into the window.
template <typename View>
OSStatus create(std::unique_ptr<View> view, WindowRef window, const Rect* bounds, CFStringRef title,
                ControlRef* outControl) {
  // The result is cleared before anything can fail, so the caller does not find a stale reference
  // there after an error.
  if (outControl) *outControl = nullptr;
  if (!outControl || !bounds) return paramErr;
  if (title) {
    // Checked before the title is stored. On each early return the unique_ptr destroys the view
    // along with whatever it holds.
    if (!cf::asString(title)) return paramErr;
    view->title = keepString(title);
  }
  // Ownership passes to installView here. The window may be null, as with the HIView creation
  // functions below, which pass none.
  return installView(std::move(view), window, bounds, outControl);
}

// Writes the fields directly and not through setValue, so no change hook runs on a control that is
// still being built.
void setRange(OpaqueControlRef* v, SInt32 value, SInt32 minimum, SInt32 maximum) {
  v->minimum = minimum;
  v->maximum = maximum;
  // std::clamp needs a lower bound not above the upper one, so the upper bound is raised to the
  // minimum where the range is empty.
  v->value = std::clamp(value, minimum, std::max(minimum, maximum));
  // For an empty range such as 1 to 0 the value follows the maximum: 5 is first clamped to 1 and
  // then set to 0.
  if (v->value > maximum) v->value = maximum;
}

}  // namespace
}  // namespace ui

using ui::asView;

// Used by the automation for slider drags.
namespace ui {
// Drags the thumb to target as a user would, running the action procedure on the way if tracking
// is live. False means that the view is no slider or that it was disposed of during the drag.
bool dragSlider(OpaqueControlRef* view, SInt32 target) {
  if (!view || view->kind != kControlKindSlider) return false;
  return static_cast<Slider*>(view)->moveTo(target, kControlIndicatorPart);
}
}  // namespace ui

extern "C" {

// User panes have no title, so null is passed; the other functions here that pass null for it do
// so for the same reason.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* boundsRect, UInt32 features, ControlRef* outControl) {
  return ui::create(std::make_unique<ui::UserPane>(features), window, boundsRect, nullptr, outControl);
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, ControlRef* outControl) {
  return ui::create(std::make_unique<ui::PushButton>(), window, boundsRect, title, outControl);
}

OSStatus CreateBevelButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                  ControlBevelThickness, ControlBevelButtonBehavior behavior,
                                  ControlButtonContentInfoPtr info, SInt16 menuID, ControlBevelButtonMenuBehavior,
                                  ControlBevelButtonMenuPlacement, ControlRef* outControl) {
  auto view = std::make_unique<ui::BevelButton>();
  view->behavior = behavior;
  // A toggling or sticky button needs the range 0 to 1 for its pressed state; a plain one stays at
  // 0.
  view->maximum = (behavior & (kControlBehaviorToggles | kControlBehaviorSticky)) ? 1 : 0;
  if (info) view->content.set(*info);
  // An ID of 0 asks for no menu. An unknown ID is not an error either; the button is then created
  // without one.
  if (menuID != 0) {
    if (OpaqueMenuRef* m = ui::asMenu(GetMenuRef(menuID))) view->menuHolder.set(m, false);
  }
  return ui::create(std::move(view), window, boundsRect, title, outControl);
}

// Goes through SetControlData like any other tag, so setData checks the kind and the size of the
// record and asks for the redraw.
OSErr SetBevelButtonContentInfo(ControlRef inButton, ControlButtonContentInfoPtr inContent) {
  if (!inContent) return paramErr;
  return SetControlData(inButton, kControlEntireControl, kControlBevelButtonContentTag, sizeof *inContent, inContent);
}

OSErr GetBevelButtonContentInfo(ControlRef inButton, ControlButtonContentInfoPtr outContent) {
  if (!outContent) return paramErr;
  return GetControlData(inButton, kControlEntireControl, kControlBevelButtonContentTag, sizeof *outContent, outContent,
                        nullptr);
}

OSErr SetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex inValue) {
  // The tag carries 16 bits, so the item number is narrowed here and widened again when it is
  // read.
  SInt16 v = static_cast<SInt16>(inValue);
  return SetControlData(inButton, kControlEntireControl, kControlBevelButtonMenuValueTag, sizeof v, &v);
}

OSErr GetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex* outValue) {
  if (!outValue) return paramErr;
  SInt16 v = 0;
  OSErr st = GetControlData(inButton, kControlEntireControl, kControlBevelButtonMenuValueTag, sizeof v, &v, nullptr);
  // Stored only on success; after an error the caller's variable is unchanged.
  if (st == noErr) *outValue = static_cast<MenuItemIndex>(v);
  return st;
}

OSErr GetBevelButtonMenuRef(ControlRef inButton, MenuRef* outMenu) {
  // Cleared first, so a failed call leaves null. The menu handed out is borrowed and still belongs
  // to the button.
  if (!outMenu) return paramErr;
  *outMenu = nullptr;
  return GetControlData(inButton, kControlEntireControl, kControlBevelButtonMenuRefTag, sizeof *outMenu, outMenu,
                        nullptr);
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl) {
  auto view = std::make_unique<ui::CheckBox>(autoToggle != 0);
  // Brings the initial value into 0 to 2, so 5 would become 2, the mixed state.
  ui::setRange(view.get(), initialValue, 0, 2);
  return ui::create(std::move(view), window, boundsRect, title, outControl);
}

OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl) {
  auto view = std::make_unique<ui::RadioButton>(autoToggle != 0);
  ui::setRange(view.get(), initialValue, 0, 2);
  return ui::create(std::move(view), window, boundsRect, title, outControl);
}

OSStatus CreateRadioGroupControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl) {
  return ui::create(std::make_unique<ui::RadioGroup>(), window, boundsRect, nullptr, outControl);
}

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean, SInt16 titleWidth, SInt16, Style, ControlRef* outControl) {
  auto view = std::make_unique<ui::PopupButton>();
  view->titleWidth = titleWidth;
  // An ID of 0 and an ID without a menu are treated alike: the button gets an empty menu of its
  // own, so the program can fill it afterwards.
  OpaqueMenuRef* m = menuID != 0 ? ui::asMenu(GetMenuRef(menuID)) : nullptr;
  if (m) {
    view->menuHolder.set(m, false);
  } else {
    MenuRef own = nullptr;
    CreateNewMenu(0, 0, &own);
    // The reference from CreateNewMenu is taken over; adding another one would leave the menu
    // alive after the button is gone.
    view->menuHolder.set(own, true);
  }
  // Set by hand, as menuChanged and setValue are meant for a finished control. The first item is
  // chosen, or 0 if the menu is empty.
  view->maximum = CountMenuItems(view->menuHolder.get());
  view->value = view->maximum > 0 ? 1 : 0;
  return ui::create(std::move(view), window, boundsRect, title, outControl);
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl) {
  auto view = std::make_unique<ui::StaticText>();
  if (style) view->fontStyle = *style;
  // The text is passed as the title, which is where StaticText keeps it.
  return ui::create(std::move(view), window, boundsRect, text, outControl);
}

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl) {
  if (text && !cf::asString(text)) return paramErr;
  auto view = std::make_unique<ui::EditText>(kControlKindEditUnicodeText, isPassword != 0);
  if (style) view->fontStyle = *style;
  // The text goes into the field, not into the title, so create gets a null title and the check of
  // the string is made above instead.
  if (text) view->field.setText(ui::chars(text));
  return ui::create(std::move(view), window, boundsRect, nullptr, outControl);
}

OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                   SInt32 maximum, SInt32 increment, ControlRef* outControl) {
  auto view = std::make_unique<ui::LittleArrows>();
  ui::setRange(view.get(), value, minimum, maximum);
  view->increment = increment;
  return ui::create(std::move(view), window, boundsRect, nullptr, outControl);
}

OSStatus CreateSliderControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation, UInt16, Boolean liveTracking, ControlActionUPP liveTrackingProc,
                             ControlRef* outControl) {
  auto view = std::make_unique<ui::Slider>();
  ui::setRange(view.get(), value, minimum, maximum);
  view->live = liveTracking != 0;
  // Without live tracking the procedure is not stored, so it does not run during a movement.
  if (liveTracking) view->action = liveTrackingProc;
  return ui::create(std::move(view), window, boundsRect, nullptr, outControl);
}

OSStatus CreateTabsControl(WindowRef window, const Rect* boundsRect, ControlTabSize size,
                           ControlTabDirection direction, UInt16 numTabs, const ControlTabEntry* tabArray,
                           ControlRef* outControl) {
  // A null array is accepted only together with a count of zero.
  if (numTabs && !tabArray) return paramErr;
  auto view = std::make_unique<ui::Tabs>(size, direction);
  for (UInt16 i = 0; i < numTabs; ++i) {
    ui::Tab t;
    if (tabArray[i].name) {
      // Giving up in the middle is enough: the tabs built so far are destroyed with the view and
      // release their icons and images.
      if (!cf::asString(tabArray[i].name)) return paramErr;
      t.name = ui::keepString(tabArray[i].name);
    }
    t.enabled = tabArray[i].enabled != 0;
    if (tabArray[i].icon) t.content.set(*tabArray[i].icon);
    // Moved, since a Tab cannot be copied; the references to its content move along with it.
    view->tabs.push_back(std::move(t));
  }
  // The value runs from 1 to the number of tabs and starts at the first one, whether or not it is
  // enabled. With no tabs, the range and the value are all 0.
  ui::setRange(view.get(), numTabs > 0 ? 1 : 0, numTabs > 0 ? 1 : 0, numTabs);
  return ui::create(std::move(view), window, boundsRect, nullptr, outControl);
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean primary,
                               ControlRef* outControl) {
  // A plain group box has no check box, so automatic toggling is passed as false.
  return ui::create(std::make_unique<ui::GroupBox>(kControlKindGroupBox, primary != 0, false), window, boundsRect,
                    title, outControl);
}

OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                    SInt32 initialValue, Boolean primary, Boolean autoToggle,
                                    ControlRef* outControl) {
  auto view = std::make_unique<ui::GroupBox>(kControlKindCheckGroupBox, primary != 0, autoToggle != 0);
  ui::setRange(view.get(), initialValue, 0, 2);
  return ui::create(std::move(view), window, boundsRect, title, outControl);
}

OSStatus CreateSeparatorControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl) {
  return ui::create(std::make_unique<ui::Separator>(), window, boundsRect, nullptr, outControl);
}

OSStatus CreateImageWellControl(WindowRef window, const Rect* boundsRect, const ControlButtonContentInfo* info,
                                ControlRef* outControl) {
  return ui::create(std::make_unique<ui::ContentHolder>(kControlKindImageWell, kControlImageWellPart, info), window,
                    boundsRect, nullptr, outControl);
}

OSErr SetImageWellContentInfo(ControlRef inButton, ControlButtonContentInfoPtr inContent) {
  // Caught here because sizeof *inContent and the data call both presume a record.
  if (!inContent) return paramErr;
  return SetControlData(inButton, kControlEntireControl, kControlImageWellContentTag, sizeof *inContent, inContent);
}

OSErr GetImageWellContentInfo(ControlRef inButton, ControlButtonContentInfoPtr outContent) {
  if (!outContent) return paramErr;
  return GetControlData(inButton, kControlEntireControl, kControlImageWellContentTag, sizeof *outContent, outContent,
                        nullptr);
}

OSStatus CreatePictureControl(WindowRef window, const Rect* boundsRect, const ControlButtonContentInfo* content,
                              Boolean dontTrack, ControlRef* outControl) {
  // A picture that should not track gets no part, so clicks on it are not reported as hits.
  return ui::create(std::make_unique<ui::ContentHolder>(kControlKindPicture,
                                                      dontTrack ? kControlNoPart : kControlPicturePart, content),
                    window, boundsRect, nullptr, outControl);
}

OSStatus CreateIconControl(WindowRef inWindow, const Rect* inBoundsRect, const ControlButtonContentInfo* inIconContent,
                           Boolean inDontTrack, ControlRef* outControl) {
  return ui::create(std::make_unique<ui::ContentHolder>(kControlKindIcon,
                                                      inDontTrack ? kControlNoPart : kControlIconPart, inIconContent),
                    inWindow, inBoundsRect, nullptr, outControl);
}

OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl) {
  // A progress bar starts out animating; the animating tag can change that later.
  auto view = std::make_unique<ui::Indicator>(kControlKindProgressBar, indeterminate != 0, true);
  ui::setRange(view.get(), value, minimum, maximum);
  return ui::create(std::move(view), window, boundsRect, nullptr, outControl);
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl) {
  return ui::create(std::make_unique<ui::Indicator>(kControlKindChasingArrows, true, true), window, boundsRect,
                    nullptr, outControl);
}

OSStatus CreateDisclosureTriangleControl(WindowRef inWindow, const Rect* inBoundsRect,
                                         ControlDisclosureTriangleOrientation, CFStringRef inTitle,
                                         SInt32 inInitialValue, Boolean inDrawTitle, Boolean inAutoToggles,
                                         ControlRef* outControl) {
  auto view = std::make_unique<ui::DisclosureTriangle>(inDrawTitle != 0, inAutoToggles != 0);
  // A triangle has just two states, so an initial value above 1 becomes 1.
  ui::setRange(view.get(), inInitialValue, 0, 1);
  return ui::create(std::move(view), inWindow, inBoundsRect, inTitle, outControl);
}

OSStatus CreateClockControl(WindowRef inWindow, const Rect* inBoundsRect, ControlClockType inClockType,
                            ControlClockFlags inClockFlags, ControlRef* outControl) {
  // Checked before the clock is built, because units() treats unknown types as hour and minute. As
  // create is not reached, the result has to be cleared here.
  if (inClockType > kControlClockTypeMonthYear) {
    if (outControl) *outControl = nullptr;
    return paramErr;
  }
  return ui::create(std::make_unique<ui::Clock>(inClockType, inClockFlags), inWindow, inBoundsRect, nullptr,
                    outControl);
}

OSStatus HIImageViewCreate(CGImageRef inImage, HIViewRef* outControl) {
  // create refuses missing bounds, so a view made without a window or a place gets an empty
  // rectangle.
  Rect zero = {0, 0, 0, 0};
  return ui::create(std::make_unique<ui::ImageView>(inImage), nullptr, &zero, nullptr, outControl);
}

OSStatus HIImageViewSetImage(HIViewRef inView, CGImageRef inImage) {
  OpaqueControlRef* v = asView(inView);
  if (!v) return controlHandleInvalidErr;
  if (v->kind != kControlKindHIImageView) return errDataNotSupported;
  // The new image is retained before the assignment lets go of the old one, so setting the same
  // image again is harmless. A null image empties the view.
  static_cast<ui::ImageView*>(v)->image = cf::Ref<const void>::retain(inImage);
  v->requestDisplay();
  return noErr;
}

CGImageRef HIImageViewGetImage(HIViewRef inView) {
  ui::ImageView* v = ui::asViewOfKind<ui::ImageView>(inView, kControlKindHIImageView);
  // The image is borrowed, not retained for the caller. Null stands both for a view of another
  // kind and for an image view without an image.
  return v ? v->get() : nullptr;
}

OSStatus HISearchFieldCreate(const HIRect* inBounds, OptionBits inAttributes, MenuRef, CFStringRef inDescriptiveText,
                             HIViewRef* outRef) {
  if (inDescriptiveText && !cf::asString(inDescriptiveText)) return paramErr;
  auto view = std::make_unique<ui::SearchField>(inAttributes);
  if (inDescriptiveText) view->descriptiveText = ui::keepString(inDescriptiveText);
  // Without bounds the field is created with an empty rectangle at 0, 0.
  Rect r = {0, 0, 0, 0};
  // HIRect has an origin and a size, Rect has edges in the order top, left, bottom, right. Each
  // edge is cut to an integer after the sum: an x of 10.7 and a width of 20.6 give left 10 and
  // right 31.
  if (inBounds)
    r = {static_cast<SInt16>(inBounds->origin.y), static_cast<SInt16>(inBounds->origin.x),
         static_cast<SInt16>(inBounds->origin.y + inBounds->size.height),
         static_cast<SInt16>(inBounds->origin.x + inBounds->size.width)};
  return ui::create(std::move(view), nullptr, &r, nullptr, outRef);
}

OSStatus HISearchFieldSetDescriptiveText(HIViewRef inSearchField, CFStringRef inDescription) {
  OpaqueControlRef* v = asView(inSearchField);
  if (!v) return controlHandleInvalidErr;
  if (v->kind != kControlKindHISearchField) return errDataNotSupported;
  // Null is allowed and removes the text; anything else must be a string.
  if (inDescription && !cf::asString(inDescription)) return paramErr;
  static_cast<ui::SearchField*>(v)->descriptiveText =
      inDescription ? ui::keepString(inDescription) : cf::Ref<const __CFString>();
  return noErr;
}

OSStatus HISearchFieldCopyDescriptiveText(HIViewRef inSearchField, CFStringRef* outDescription) {
  if (outDescription) *outDescription = nullptr;
  OpaqueControlRef* v = asView(inSearchField);
  if (!v) return controlHandleInvalidErr;
  if (v->kind != kControlKindHISearchField) return errDataNotSupported;
  if (!outDescription) return paramErr;
  // The caller owns the result and must release it. A field without descriptive text gives an
  // empty string, so null after noErr would mean that no string could be made.
  auto& d = static_cast<ui::SearchField*>(v)->descriptiveText;
  *outDescription = d ? CFStringCreateCopy(nullptr, d.get()) : CFStringCreateWithCharacters(nullptr, nullptr, 0);
  return noErr;
}

}  // extern "C"
