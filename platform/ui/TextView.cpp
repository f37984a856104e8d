// The summary text view attached to a user pane.
#include "platform/ui/TextView.h"

#include "platform/ui/ViewImpl.h"

namespace ui {
namespace {

// Answers the data tags and key events of a user pane from a TextField of its own. The text,
// selection and read-only tags and the typed keys all end in field_, so its locked flag governs
// both replacing the text and typing.
class TextViewAttachment final : public Attachment {
 public:
  explicit TextViewAttachment(OpaqueControlRef* pane) : pane_(pane) {}

  OSStatus setData(ControlPartCode, ResType tag, Size size, const void* data) override {
    switch (tag) {
      case kYASTControlDrawFocusRingTag: return readDatum(size, data, &drawFocusRing_);
      case kYASTControlDrawCaretTag: return readDatum(size, data, &drawCaret_);
      case kYASTControlReadOnlyTag: return readDatum(size, data, &field_.locked);
      case kYASTControlFontSizeTag: return readDatum(size, data, &fontSize_);
      case kControlEditTextSelectionTag: return setSelection(&field_, size, data);
      case kYASTControlTextAsCFStringTag: {
        // Refused while read-only, as typing is: the program clears the
        // read-only flag around its own changes.
        if (field_.locked) return paramErr;
        // The string is decoded into a local first, so a datum that cannot be read leaves the
        // field's text and selection as they were.
        std::u16string text;
        OSStatus st = readStringDatum(size, data, &text);
        if (st != noErr) return st;
        field_.setText(std::move(text));
        pane_->requestDisplay();
        return noErr;
      }
      default: return errDataNotSupported;
    }
  }
  OSStatus getData(ControlPartCode, ResType tag, Size bufferSize, void* buffer, Size* actualSize) override {
    switch (tag) {
      case kYASTControlDrawFocusRingTag: return writeDatum(drawFocusRing_, bufferSize, buffer, actualSize);
      case kYASTControlDrawCaretTag: return writeDatum(drawCaret_, bufferSize, buffer, actualSize);
      case kYASTControlReadOnlyTag: return writeDatum(field_.locked, bufferSize, buffer, actualSize);
      case kYASTControlFontSizeTag: return writeDatum(fontSize_, bufferSize, buffer, actualSize);
      case kControlEditTextSelectionTag: return getSelection(field_, bufferSize, buffer, actualSize);
      case kYASTControlTextAsCFStringTag: return writeStringDatum(field_.text, bufferSize, buffer, actualSize);
      default: return errDataNotSupported;
    }
  }
  OSStatus kindHandler(EventRef event) override {
    if (GetEventClass(event) == kEventClassTextInput && GetEventKind(event) == kEventTextInputUnicodeForKeyEvent) {
      // A read-only view swallows the keys: nothing changes.
      if (field_.locked) return noErr;
      return typeIntoField(pane_, &field_, event);
    }
    return eventNotHandledErr;
  }
  TextField* textField() override { return &field_; }

 private:
  // Not owned: the pane holds this attachment in a unique_ptr, and the pointer serves for redraw
  // requests and typing.
  OpaqueControlRef* pane_;
  TextField field_;
  Boolean drawFocusRing_ = true;
  Boolean drawCaret_ = true;
  // Twelve points in 16.16 fixed point: 12 << 16 is 786432.
  Fixed fontSize_ = 12 << 16;
};

}  // namespace
}  // namespace ui

extern "C" OSStatus YASTControlAttachToExistingControl(ControlRef theControl) {
  OpaqueControlRef* v = ui::asView(theControl);
  if (!v || v->kind != kControlKindUserPane) return paramErr;
  // Making a second attachment would destroy the first one together with its text and selection.
  if (v->attachment) return noErr;
  v->attachment = std::make_unique<ui::TextViewAttachment>(v);
  // The focus bit is what takesFocus() tests; without it the pane's standard handler leaves
  // kEventControlSetFocusPart unhandled and the text view gets no keyboard focus that way.
  v->features |= kControlSupportsFocus | kControlGetsFocusOnClick | kControlSupportsDataAccess;
  return noErr;
}
