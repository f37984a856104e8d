// Combo boxes: the list, the edit part and the choice of a list item.
#include <algorithm>

#include "platform/cf.h"
#include "platform/ui/HIComboBox.h"
#include "platform/ui/ListAutomation.h"

namespace ui {
namespace {

// The edit part (field) and the list (items) are independent: choosing an item copies its text
// into the field, and later changes to the list leave that text alone. No member records which
// item was chosen.
struct ComboBox final : FieldView {
  explicit ComboBox(OptionBits attrs)
      : FieldView(kControlKindHIComboBox,
                  kControlSupportsFocus | kControlGetsFocusOnClick | kControlSupportsDataAccess),
        attributes(attrs) {
    // These four tags work through the addresses of the members; setData and getData below have no
    // branch for them and pass them on to OpaqueControlRef.
    tags.bind(kControlEditTextKeyFilterTag, &field.keyFilter);
    tags.bind(kHIComboBoxListPixelWidthTag, &listWidth);
    tags.bind(kHIComboBoxListPixelHeightTag, &listHeight);
    tags.bind(kHIComboBoxNumVisibleItemsTag, &visibleItems);
  }
  ControlPartCode defaultPart() const override { return kHIComboBoxEditTextPart; }
  OSStatus setData(ControlPartCode part, ResType tag, Size size, const void* data) override {
    if (tag == kControlEditTextCFStringTag) {
      // Read into a local first, so a datum that cannot be read leaves the field's text and the
      // display as they were.
      std::u16string text;
      OSStatus st = readStringDatum(size, data, &text);
      if (st != noErr) return st;
      field.setText(std::move(text));
      requestDisplay();
      return noErr;
    }
    if (tag == kControlEditTextSelectionTag) return setSelection(&field, size, data);
    if (tag == kHIComboBoxListTag) {
      CFArrayRef list = nullptr;
      OSStatus st = readDatum(size, data, &list);
      if (st != noErr) return st;
      // The new list is built aside and replaces items only when complete. An array of two strings
      // and a number answers paramErr and the old list stays; a null list gives an empty one and
      // so clears the items.
      std::vector<cf::Ref<const __CFString>> next;
      st = readList(list, &next);
      if (st != noErr) return st;
      items = std::move(next);
      sortIfAsked();
      return noErr;
    }
    return OpaqueControlRef::setData(part, tag, size, data);
  }
  OSStatus getData(ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    if (tag == kControlEditTextCFStringTag) return writeStringDatum(field.text, bufferSize, buffer, actualSize);
    if (tag == kControlEditTextSelectionTag) return getSelection(field, bufferSize, buffer, actualSize);
    if (tag == kHIComboBoxListTag) {
      // The size is reported before the buffer is looked at, so a caller may pass a null buffer
      // just to learn it.
      if (actualSize) *actualSize = sizeof(CFArrayRef);
      if (!buffer) return noErr;
      if (bufferSize < static_cast<Size>(sizeof(CFArrayRef))) return errDataSizeMismatch;
      std::vector<const void*> values;
      for (const auto& s : items) values.push_back(s.get());
      // Each call makes a new array, whose one reference passes to the caller to release. It is a
      // snapshot: later inserts or removals do not show in it.
      CFArrayRef a = CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
      std::memcpy(buffer, &a, sizeof a);
      return noErr;
    }
    return OpaqueControlRef::getData(part, tag, bufferSize, buffer, actualSize);
  }
  OSStatus kindHandler(EventRef event) override {
    if (GetEventClass(event) == kEventClassTextInput && GetEventKind(event) == kEventTextInputUnicodeForKeyEvent)
      return typeIntoField(this, &field, event);
    return eventNotHandledErr;
  }

  // The strings of a list, or paramErr when it holds anything else.
  static OSStatus readList(CFArrayRef list, std::vector<cf::Ref<const __CFString>>* out) {
    // A null list counts as an empty one, not as an error.
    if (!list) return noErr;
    if (CFGetTypeID(list) != CFArrayGetTypeID()) return paramErr;
    for (CFIndex i = 0, n = CFArrayGetCount(list); i < n; ++i) {
      auto s = static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, i));
      // Strings before the bad element are already in out when this fails, so callers must discard
      // out on an error, as setData and HIComboBoxCreate do.
      if (!cf::asString(s)) return paramErr;
      out->push_back(keepString(s));
    }
    return noErr;
  }
  void sortIfAsked() {
    if (!(attributes & kHIComboBoxAutoSortAttribute)) return;
    // The sort is stable, so strings that compare equal keep the order they had before it.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
      return CFStringCompare(a.get(), b.get(), 0) == kCFCompareLessThan;
    });
  }

  // Indexes are 0-based positions in this vector. With auto-sort on, an insert or append may move
  // other items, so an index kept from earlier can then mean another string.
  std::vector<cf::Ref<const __CFString>> items;
  OptionBits attributes;
  UInt32 listWidth = 0;
  UInt32 listHeight = 0;
  UInt32 visibleItems = 0;
};

// Callers must test the result for null; that test turns a wrong view into paramErr, false or a
// count of 0.
ComboBox* asCombo(HIViewRef ref) { return asViewOfKind<ComboBox>(ref, kControlKindHIComboBox); }

}  // namespace

// Makes the choice of a list item from code: the field takes the item's text first and the event
// goes out after, so a handler that reads the text finds the new one. The answer is true whatever
// the handlers return.
bool chooseComboItem(OpaqueControlRef* view, CFIndex index) {
  ComboBox* c = asCombo(view);
  if (!c || index < 0 || static_cast<size_t>(index) >= c->items.size()) return false;
  c->field.setText(chars(c->items[static_cast<size_t>(index)].get()));
  c->requestDisplay();
  OwnedEvent e(kEventClassHIComboBox, kEventComboBoxListItemSelected);
  ControlRef ref = c;
  e.set(kEventParamDirectObject, typeControlRef, ref);
  e.set(kEventParamComboBoxListSelectedItemIndex, typeCFIndex, index);
  e.send(c);
  return true;
}

bool comboItems(OpaqueControlRef* view, std::vector<std::u16string>* out) {
  ComboBox* c = asCombo(view);
  if (!c) return false;
  // Cleared only once the view is known to be a combo box; on false, out keeps its contents.
  out->clear();
  for (const auto& s : c->items) out->push_back(chars(s.get()));
  return true;
}

}  // namespace ui

extern "C" {

OSStatus HIComboBoxCreate(const HIRect* boundsRect, CFStringRef text, const ControlFontStyleRec* style, CFArrayRef list,
                          OptionBits inAttributes, HIViewRef* outComboBox) {
  // Cleared before the checks, so each failure up to installView leaves the caller a null
  // reference.
  if (outComboBox) *outComboBox = nullptr;
  if (!boundsRect || !outComboBox) return paramErr;
  if (text && !cf::asString(text)) return paramErr;
  auto view = std::make_unique<ui::ComboBox>(inAttributes);
  // Filling the view directly is fine here: on an error the unique_ptr destroys it together with
  // any strings already read.
  OSStatus st = ui::ComboBox::readList(list, &view->items);
  if (st != noErr) return st;
  view->sortIfAsked();
  if (text) view->field.setText(ui::chars(text));
  if (style) view->fontStyle = *style;
  // Ownership moves away here and view is empty afterwards, so the frame is set through
  // *outComboBox.
  st = ui::installView(std::move(view), nullptr, nullptr, outComboBox);
  if (st != noErr) return st;
  HIViewSetFrame(*outComboBox, boundsRect);
  return noErr;
}

ItemCount HIComboBoxGetItemCount(HIViewRef inComboBox) {
  ui::ComboBox* c = ui::asCombo(inComboBox);
  return c ? c->items.size() : 0;
}

OSStatus HIComboBoxInsertTextItemAtIndex(HIViewRef inComboBox, CFIndex inIndex, CFStringRef inText) {
  ui::ComboBox* c = ui::asCombo(inComboBox);
  // An index equal to the count is allowed and adds at the end: with three items, 3 is accepted
  // and 4 is paramErr.
  if (!c || !cf::asString(inText) || inIndex < 0 || static_cast<size_t>(inIndex) > c->items.size()) return paramErr;
  c->items.insert(c->items.begin() + inIndex, ui::keepString(inText));
  // With auto-sort on, the index asked for holds only among equal strings: "b" inserted at 0 into
  // "a", "c" ends up at 1.
  c->sortIfAsked();
  return noErr;
}

OSStatus HIComboBoxAppendTextItem(HIViewRef inComboBox, CFStringRef inText, CFIndex* outIndex) {
  ui::ComboBox* c = ui::asCombo(inComboBox);
  if (!c || !cf::asString(inText)) return paramErr;
  cf::Ref<const __CFString> s = ui::keepString(inText);
  // Noted before the move empties s; the pointer stays good because the vector now holds the
  // reference.
  const __CFString* added = s.get();
  c->items.push_back(std::move(s));
  c->sortIfAsked();
  if (outIndex) {
    // The sort may have moved the new item, so it is looked up by identity, not by text: an equal
    // string held as another object is not mistaken for it.
    auto it = std::find_if(c->items.begin(), c->items.end(), [&](const auto& r) { return r.get() == added; });
    *outIndex = static_cast<CFIndex>(it - c->items.begin());
  }
  return noErr;
}

OSStatus HIComboBoxCopyTextItemAtIndex(HIViewRef inComboBox, CFIndex inIndex, CFStringRef* outString) {
  if (outString) *outString = nullptr;
  ui::ComboBox* c = ui::asCombo(inComboBox);
  // The string is retained for the caller, who must release it, and it outlives the item's removal
  // from the list.
  if (!c || !outString || inIndex < 0 || static_cast<size_t>(inIndex) >= c->items.size()) return paramErr;
  *outString = static_cast<CFStringRef>(CFRetain(c->items[static_cast<size_t>(inIndex)].get()));
  return noErr;
}

OSStatus HIComboBoxRemoveItemAtIndex(HIViewRef inComboBox, CFIndex inIndex) {
  ui::ComboBox* c = ui::asCombo(inComboBox);
  if (!c || inIndex < 0 || static_cast<size_t>(inIndex) >= c->items.size()) return paramErr;
  // Later items move down by one. Removal cannot break a sorted order, so no new sort is needed.
  c->items.erase(c->items.begin() + inIndex);
  return noErr;
}

OSStatus HIComboBoxChangeAttributes(HIViewRef inComboBox, OptionBits inAttributesToSet, OptionBits inAttributesToClear) {
  ui::ComboBox* c = ui::asCombo(inComboBox);
  if (!c) return paramErr;
  // Clearing comes last, so a bit given in both masks ends up off.
  c->attributes = (c->attributes | inAttributesToSet) & ~inAttributesToClear;
  // Turning auto-sort on sorts the present items at once; turning it off leaves them as they
  // stand, since the earlier order is not kept.
  c->sortIfAsked();
  return noErr;
}

OSStatus HIComboBoxGetAttributes(HIViewRef inComboBox, OptionBits* outAttributes) {
  ui::ComboBox* c = ui::asCombo(inComboBox);
  if (!c || !outAttributes) return paramErr;
  *outAttributes = c->attributes;
  return noErr;
}

}  // extern "C"
