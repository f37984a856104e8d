/*
 * Limits what can be typed into a text field and reports afterwards whether its text is empty, too
 * short or long enough. LimitInputLengthAndCharacters keeps the limits as control properties and
 * installs the handler once per field; the handler reads those properties at each text input, so
 * changed limits apply from the next key. Typed text is checked before the next handler inserts
 * it, and the field is measured after. The field holds its own reference to the character set,
 * given up when the limits change or the control is disposed of.
 */
#include "services/InputLimits.h"

#include <vector>

// Process-wide state of this file: sLimitHandler, the limiting handler's
// UPP, made on first use.

namespace {

EventHandlerUPP sLimitHandler = nullptr;

// False also for a property of another size. For the maximum length, false means that no length
// check is made.
bool readSInt32Property(ControlRef control, OSType tag, SInt32* value) {
  ByteCount actual = 0;
  return GetControlProperty(control, kInputLimitPropertyCreator, tag, sizeof *value, &actual, value) == noErr &&
         actual == sizeof *value;
}

// The property holds only the pointer, so the set is borrowed from the field: callers here must
// not release it unless they also remove the property.
CFCharacterSetRef allowedCharacters(ControlRef control) {
  CFCharacterSetRef set = nullptr;
  ByteCount actual = 0;
  if (GetControlProperty(control, kInputLimitPropertyCreator, kInputLimitCharactersTag, sizeof set, &actual, &set) !=
          noErr ||
      actual != sizeof set)
    return nullptr;
  return set;
}

// The pointer has to be read before the property goes. Removing it afterwards keeps a second call
// from releasing the same set again.
void releaseAllowedCharacters(ControlRef control) {
  if (CFCharacterSetRef old = allowedCharacters(control)) CFRelease(old);
  RemoveControlProperty(control, kInputLimitPropertyCreator, kInputLimitCharactersTag);
}

void sendInputEvent(ControlRef control, UInt32 kind) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassInputLimit, kind, 0, kEventAttributeNone, &event) != noErr) return;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
  SendEventToEventTarget(event, GetControlEventTarget(control));
  ReleaseEvent(event);
}

// The length of the selection the typed text replaces (0 when the field
// has no selection to read).
CFIndex selectionLength(ControlRef control) {
  ControlEditTextSelectionRec selection{0, 0};
  Size actual = 0;
  if (GetControlData(control, kControlEditTextPart, kControlEditTextSelectionTag, sizeof selection, &selection,
                     &actual) != noErr)
    return 0;
  // A selection from 2 to 5 counts 3; a bare caret, with both ends equal, counts 0.
  return selection.selEnd > selection.selStart ? selection.selEnd - selection.selStart : 0;
}

OSStatus limitTypedText(EventHandlerCallRef nextHandler, EventRef event, ControlRef control) {
  std::u16string typed;
  // Edit keys skip both checks, so backspace still works in a field that is already full.
  if (ReadTypedText(event, &typed) &&
      !IsOnlyControlCharacters(reinterpret_cast<const UniChar*>(typed.data()), typed.size())) {
    SInt32 maxLength = 0;
    if (readSInt32Property(control, kInputLimitMaxLengthTag, &maxLength)) {
      CFIndex current = 0;
      if (CFStringRef text = CopyFieldText(control)) {
        current = CFStringGetLength(text);
        CFRelease(text);
      }
      // With a maximum of 5 and a full field, typing 1 character over 2 selected ones gives 5 + 1
      // - 2 = 4 and passes; without a selection it gives 6 and is refused.
      const long long after = static_cast<long long>(current) + static_cast<long long>(typed.size()) -
                              static_cast<long long>(selectionLength(control));
      if (after > maxLength) {
        SysBeep(10);
        // Answering noErr without calling the next handler drops the typed text.
        return noErr;
      }
    }
    if (CFCharacterSetRef allowed = allowedCharacters(control)) {
      for (char16_t c : typed) {
        if (!CFCharacterSetIsCharacterMember(allowed, static_cast<UniChar>(c))) {
          SysBeep(10);
          return noErr;
        }
      }
    }
  }
  // The next handler performs the edit, so the text can be measured only after it returns.
  OSStatus status = CallNextEventHandler(nextHandler, event);
  // Handling the key may have disposed of the control, for example by closing its window, so it is
  // checked before it is read again.
  if (!IsValidControlHandle(control)) return status;
  if (CFStringRef text = CopyFieldText(control)) {
    const CFIndex length = CFStringGetLength(text);
    CFRelease(text);
    SInt32 minLength = 1;
    // The result is ignored because an absent property leaves 1, which makes one character long
    // enough.
    readSInt32Property(control, kInputLimitMinLengthTag, &minLength);
    sendInputEvent(control, length == 0 ? kEventInputEmpty
                            : length < minLength ? kEventInputTooShort
                                                 : kEventInputLongEnough);
  }
  return status;
}

}  // namespace

bool ReadTypedText(EventRef event, std::u16string* text) {
  ByteCount size = 0;
  if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr)
    return false;
  text->assign(size / sizeof(char16_t), u'\0');
  // Empty text counts as read; IsOnlyControlCharacters then answers true for it, so it passes the
  // limits.
  if (text->empty()) return true;
  return GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr,
                           text->size() * sizeof(char16_t), nullptr, text->data()) == noErr;
}

bool IsOnlyControlCharacters(const UniChar* chars, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (chars[i] >= 0x20 && chars[i] != 0x7F) return false;
  return true;
}

CFStringRef CopyFieldText(ControlRef field) {
  CFStringRef text = nullptr;
  Size actual = 0;
  if (GetControlData(field, kControlEditTextPart, kControlEditTextCFStringTag, sizeof text, &text, &actual) != noErr)
    return nullptr;
  return text;
}

OSStatus LimitInputEventHandler(EventHandlerCallRef nextHandler, EventRef event, void* userData) {
  auto control = static_cast<ControlRef>(userData);
  const UInt32 cls = GetEventClass(event);
  const UInt32 kind = GetEventKind(event);
  if (cls == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent)
    return limitTypedText(nextHandler, event, control);
  if (cls == kEventClassControl && kind == kEventControlDispose) {
    releaseAllowedCharacters(control);
    // Not handled, so that the control's normal disposal goes on.
    return eventNotHandledErr;
  }
  if (cls == kEventClassHIComboBox && kind == kEventComboBoxListItemSelected) {
    sendInputEvent(control, kEventInputLongEnough);
    return eventNotHandledErr;
  }
  return eventNotHandledErr;
}

OSStatus LimitInputLengthAndCharacters(ControlRef textControl, long minLength, long maxLength,
                                       CFCharacterSetRef allowed) {
  if (!textControl) return paramErr;
  auto setOrRemove = [textControl](OSType tag, long value) {
    if (value < 1) {
      RemoveControlProperty(textControl, kInputLimitPropertyCreator, tag);
      return;
    }
    SInt32 stored = value > INT32_MAX ? INT32_MAX : static_cast<SInt32>(value);
    SetControlProperty(textControl, kInputLimitPropertyCreator, tag, sizeof stored, &stored);
  };
  setOrRemove(kInputLimitMinLengthTag, minLength);
  setOrRemove(kInputLimitMaxLengthTag, maxLength);
  // Retained before the old set is released: the caller may pass the very set the field holds, and
  // releasing first could free it.
  if (allowed) CFRetain(allowed);
  releaseAllowedCharacters(textControl);
  if (allowed) SetControlProperty(textControl, kInputLimitPropertyCreator, kInputLimitCharactersTag, sizeof allowed, &allowed);

  EventHandlerRef installed = nullptr;
  ByteCount actual = 0;
  if (GetControlProperty(textControl, kInputLimitPropertyCreator, kInputLimitHandlerTag, sizeof installed, &actual,
                         &installed) == noErr)
    return noErr;
  if (!sLimitHandler) sLimitHandler = NewEventHandlerUPP(LimitInputEventHandler);
  static const EventTypeSpec kEvents[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                          {kEventClassControl, kEventControlDispose},
                                          {kEventClassHIComboBox, kEventComboBoxListItemSelected}};
  OSStatus status = InstallControlEventHandler(textControl, sLimitHandler, GetEventTypeCount(kEvents), kEvents,
                                               textControl, &installed);
  // Recorded only on success, so that a later call tries the installation again after a failure.
  if (status == noErr)
    SetControlProperty(textControl, kInputLimitPropertyCreator, kInputLimitHandlerTag, sizeof installed, &installed);
  return status;
}
