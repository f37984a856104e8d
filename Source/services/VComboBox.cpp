// Combo boxes with input history: the context, the list from the map and the
// history, the value in and out of the edit part, and the history's update.
#include "services/VComboBox.h"

#include "platform/ui/HIComboBox.h"
#include "services/InputLimits.h"
#include "services/Preferences.h"
#include "services/SystemFacts.h"

namespace {

// The NULL test comes first because CFGetTypeID must not be called on NULL, so a missing value
// simply counts as no string.
bool isString(CFTypeRef value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }
bool isNumber(CFTypeRef value) { return value && CFGetTypeID(value) == CFNumberGetTypeID(); }

void retainIfSet(CFTypeRef value) {
  if (value) CFRetain(value);
}
void releaseIfSet(CFTypeRef value) {
  if (value) CFRelease(value);
}

// The property owns the context and the caller only borrows the pointer. On failure *context stays
// NULL, so a combo box never initialised or already finalised is told apart by the status.
OSStatus getContext(ControlRef comboBox, _VComboBoxContext** context) {
  *context = nullptr;
  // What is stored is the pointer itself, hence the pointer's size. Removing the property
  // therefore does not free the context; _VComboBoxContextDelete has to do that separately.
  return GetControlProperty(comboBox, kVComboBoxPropertyCreator, kVComboBoxContextTag, sizeof *context, nullptr,
                            context);
}

// The edit part's text (caller releases).
OSStatus copyEditText(ControlRef comboBox, CFStringRef* text) {
  *text = nullptr;
  OSStatus status =
      GetControlData(comboBox, kHIComboBoxEditTextPart, kControlEditTextCFStringTag, sizeof *text, text, nullptr);
  // Success without a string is turned into an error, so callers may measure, look up and release
  // the text without a NULL test once the status is noErr.
  if (status == noErr && !*text) status = errDataNotSupported;
  return status;
}

OSStatus setEditText(ControlRef comboBox, CFStringRef text) {
  return SetControlData(comboBox, kHIComboBoxEditTextPart, kControlEditTextCFStringTag, sizeof text, &text);
}

// The number the text holds in the context's locale, as a double; false
// when the whole text is not one number.
bool parseNumber(const _VComboBoxContext* context, CFStringRef text, double* value) {
  if (!context->formatter || !text) return false;
  // With no range given the whole text must parse. Options of 0 do not restrict parsing to
  // integers, so a fraction is accepted here and is left to the range checks.
  CFNumberRef number = CFNumberFormatterCreateNumberFromString(nullptr, context->formatter, text, nullptr, 0);
  if (!number) return false;
  bool ok = CFNumberGetValue(number, kCFNumberDoubleType, value);
  CFRelease(number);
  return ok;
}

// Keys are compared with CFEqual, so a typed "auto" does not match a map text "Auto". text must
// not be NULL.
bool isMapText(const _VComboBoxContext* context, CFStringRef text) {
  return context->textToValue && CFDictionaryContainsKey(context->textToValue, text);
}

}  // namespace

CFMutableArrayRef CopyInputHistory(CFStringRef historyKey) {
  if (!historyKey) return nullptr;
  CFMutableArrayRef history = nullptr;
  if (CFMutableDictionaryRef file = CopyUserPreferences(kInputHistoryFileName)) {
    // The stored value belongs to file, so the mutable copy has to be made before file is
    // released.
    CFTypeRef stored = CFDictionaryGetValue(file, historyKey);
    if (stored && CFGetTypeID(stored) == CFArrayGetTypeID())
      history = CFArrayCreateMutableCopy(nullptr, 0, static_cast<CFArrayRef>(stored));
    CFRelease(file);
  }
  return history ? history : CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

_VComboBoxContext* _VComboBoxContextCreateWithOptions(const _VComboBoxOptions* options) {
  if (!options) return nullptr;
  // Value initialisation sets each field to NULL or 0, so _VComboBoxContextDelete can run on a
  // context whose formatter or character set was not made.
  auto* context = new _VComboBoxContext{};
  // This copies pointers only, which is why the three CF objects are retained next. The map
  // pointer gets no such protection: initialisation reads the map through the caller's options,
  // and nothing here reads it from the context later.
  context->options = *options;
  retainIfSet(options->bundle);
  retainIfSet(options->historyKey);
  retainIfSet(options->allowedCharacters);
  context->locale = CFLocaleCopyCurrent();
  context->formatter = CFNumberFormatterCreate(nullptr, context->locale, kCFNumberFormatterDecimalStyle);
  CFTypeRef allowed = options->allowedCharacters;
  if (isString(allowed)) {
    context->characterSet = CFCharacterSetCreateWithCharactersInString(nullptr, static_cast<CFStringRef>(allowed));
  } else if (allowed && CFGetTypeID(allowed) == CFCharacterSetGetTypeID()) {
    // This is a second reference, besides the one held through options.allowedCharacters; deletion
    // releases both.
    context->characterSet = static_cast<CFCharacterSetRef>(CFRetain(allowed));
  }
  context->textToValue =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  context->valueToText =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  return context;
}

// Frees the context but leaves the control property alone. A caller whose context is attached must
// remove the property as well, or the combo box keeps a dangling pointer.
void _VComboBoxContextDelete(_VComboBoxContext* context) {
  if (!context) return;
  releaseIfSet(context->options.bundle);
  releaseIfSet(context->options.historyKey);
  releaseIfSet(context->options.allowedCharacters);
  releaseIfSet(context->history);
  releaseIfSet(context->locale);
  releaseIfSet(context->formatter);
  releaseIfSet(context->characterSet);
  releaseIfSet(context->textToValue);
  releaseIfSet(context->valueToText);
  delete context;
}

Boolean _VComboBoxValidHistoryItem(const _VComboBoxContext* context, CFTypeRef item) {
  if (!context || !isString(item)) return false;
  auto text = static_cast<CFStringRef>(item);
  const _VComboBoxOptions& options = context->options;
  if (options.kind == kVComboBoxKindNumber) {
    double value = 0;
    // Both bounds are included and the comparison is made in double: for a range of 1 to 99, "99"
    // passes while "99.5" and "100" do not.
    return parseNumber(context, text, &value) && value >= options.minValue && value <= options.maxValue;
  }
  // A kind other than number or text sets no limits, so any string is offered.
  if (options.kind != kVComboBoxKindText) return true;
  // The length counts UTF-16 units, so a character outside the basic plane counts as two, and each
  // half is tested against the character set on its own.
  const CFIndex length = CFStringGetLength(text);
  if (length < options.minLength || length > options.maxLength) return false;
  if (context->characterSet)
    for (CFIndex i = 0; i < length; ++i)
      if (!CFCharacterSetIsCharacterMember(context->characterSet, CFStringGetCharacterAtIndex(text, i))) return false;
  return true;
}

OSStatus VComboBoxInitializeWithMapAndHistory(ControlRef comboBox, const _VComboBoxOptions* options) {
  if (!comboBox || !options) return noErr;
  _VComboBoxContext* context = nullptr;
  if (getContext(comboBox, &context) == noErr) {
    // Detached before it is deleted, so the property does not point at freed memory if storing the
    // new context fails.
    RemoveControlProperty(comboBox, kVComboBoxPropertyCreator, kVComboBoxContextTag);
    _VComboBoxContextDelete(context);
  }
  context = _VComboBoxContextCreateWithOptions(options);
  OSStatus status =
      SetControlProperty(comboBox, kVComboBoxPropertyCreator, kVComboBoxContextTag, sizeof context, &context);
  if (status != noErr) {
    _VComboBoxContextDelete(context);
    return status;
  }

  const _SettingMap* map = options->map;
  if (map && options->bundle && map[0].value != 0) {
    // The row with value 0 ends the map, so 0 cannot be a choice. A failed append also ends the
    // loop, and items appended before it stay in the list.
    for (const _SettingMap* row = map; row->value != 0 && status == noErr; ++row) {
      CFStringRef text = CopySettingMapText(options->bundle, row->key);
      CFNumberRef value = CFNumberCreate(nullptr, kCFNumberCFIndexType, &row->value);
      // Both directions are filled before the append. If two rows share a value, both texts
      // convert to it, but the value is shown as the later row's text.
      CFDictionarySetValue(context->textToValue, text, value);
      CFDictionarySetValue(context->valueToText, value, text);
      status = HIComboBoxAppendTextItem(comboBox, text, nullptr);
      CFRelease(value);
      CFRelease(text);
    }
  }

  if (options->kind == kVComboBoxKindNumber) {
    // A maxValue below 1 offers no digit count to go by, so nine characters are allowed instead.
    const long maxLength = options->maxValue >= 1 ? CountDigits(options->maxValue) : 9;
    LimitInputLengthAndCharacters(comboBox, options->minLength, maxLength,
                                  CFCharacterSetGetPredefined(kCFCharacterSetDecimalDigit));
  } else if (options->kind == kVComboBoxKindText) {
    LimitInputLengthAndCharacters(comboBox, options->minLength, options->maxLength, context->characterSet);
  }

  if (!options->historyKey) return status;
  // Loaded even after a failed append, because a saving finalisation writes this array back and
  // would otherwise replace the stored history with the new entry alone.
  context->history = CopyInputHistory(options->historyKey);
  for (CFIndex i = 0, n = CFArrayGetCount(context->history); i < n && status == noErr; ++i) {
    CFTypeRef entry = CFArrayGetValueAtIndex(context->history, i);
    // An entry that fails the check is only left out of the list. It stays in context->history and
    // so goes back to the file.
    if (_VComboBoxValidHistoryItem(context, entry))
      status = HIComboBoxAppendTextItem(comboBox, static_cast<CFStringRef>(entry), nullptr);
  }
  return status;
}

OSStatus VComboBoxSetValue(ControlRef comboBox, CFTypeRef value) {
  if (!comboBox || !value) return paramErr;
  _VComboBoxContext* context = nullptr;
  OSStatus status = getContext(comboBox, &context);
  if (status != noErr) return status;
  CFStringRef text = nullptr;
  if (isString(value)) {
    // Retained so that the one release at the end fits this branch as well as the created string.
    text = static_cast<CFStringRef>(CFRetain(value));
  } else if (isNumber(value)) {
    // The map goes first, so a value with a map text is shown as that text and not as digits.
    // CFNumbers match by numeric value.
    if (CFTypeRef mapText = CFDictionaryGetValue(context->valueToText, value))
      text = static_cast<CFStringRef>(CFRetain(mapText));
    else if (context->formatter)
      text = CFNumberFormatterCreateStringWithNumber(nullptr, context->formatter, static_cast<CFNumberRef>(value));
  }
  setEditText(comboBox, text ? text : CFSTR(""));
  releaseIfSet(text);
  return noErr;
}

void _VComboBoxValidateContents(ControlRef comboBox, _VComboBoxContext* context) {
  if (!comboBox || !context) return;
  CFStringRef text = nullptr;
  if (copyEditText(comboBox, &text) != noErr) return;
  double value = 0;
  // A map text is exempt from the range, since its value may lie outside it on purpose. Text that
  // is no number is left as typed.
  if (!isMapText(context, text) && parseNumber(context, text, &value)) {
    const SInt32 minValue = context->options.minValue, maxValue = context->options.maxValue;
    if (value < minValue || value > maxValue) {
      const SInt32 bound = value < minValue ? minValue : maxValue;
      CFNumberRef number = CFNumberCreate(nullptr, kCFNumberCFIndexType, &bound);
      VComboBoxSetValue(comboBox, number);
      CFRelease(number);
    }
  }
  CFRelease(text);
}

OSStatus VComboBoxCopyValue(ControlRef comboBox, CFTypeRef* out) {
  if (!comboBox || !out) return paramErr;
  _VComboBoxContext* context = nullptr;
  OSStatus status = getContext(comboBox, &context);
  if (status != noErr) return status;
  const bool number = context->options.kind == kVComboBoxKindNumber;
  // Must run before the text is read, because it may replace what the edit part shows; text copied
  // earlier would still hold the number out of range.
  if (number) _VComboBoxValidateContents(comboBox, context);
  CFStringRef text = nullptr;
  status = copyEditText(comboBox, &text);
  if (status != noErr) return status;
  status = noErr;
  // The lookup applies to both kinds, so a text combo box can also answer with a CFNumber; callers
  // have to check the type.
  if (CFTypeRef mapValue = CFDictionaryGetValue(context->textToValue, text)) {
    *out = CFRetain(mapValue);
  } else if (CFStringGetLength(text) == 0) {
    status = kVComboBoxNoValueErr;
  } else if (number) {
    CFNumberRef parsed =
        context->formatter ? CFNumberFormatterCreateNumberFromString(nullptr, context->formatter, text, nullptr, 0)
                           : nullptr;
    if (parsed)
      *out = parsed;
    else
      status = kVComboBoxNoValueErr;
  } else {
    *out = CFRetain(text);
  }
  CFRelease(text);
  return status;
}

namespace {

// Whether text is one of the combo box's list items (exact comparison).
OSStatus listHoldsText(ControlRef comboBox, CFStringRef text, bool* holds) {
  *holds = false;
  CFArrayRef list = nullptr;
  OSStatus status = GetControlData(comboBox, kControlEntireControl, kHIComboBoxListTag, sizeof list, &list, nullptr);
  if (status != noErr) return status;
  if (list) {
    for (CFIndex i = 0, n = CFArrayGetCount(list); i < n && !*holds; ++i)
      *holds = CFEqual(CFArrayGetValueAtIndex(list, i), text);
    CFRelease(list);
  }
  return noErr;
}

// Puts text at the front of the context's history, cuts it to the limit and
// writes it to the history file. False when the file could not be written.
bool saveToHistory(_VComboBoxContext* context, CFStringRef text) {
  if (!context->history) context->history = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayInsertValueAtIndex(context->history, 0, text);
  const SInt32 limit = context->options.maxHistoryCount;
  // With a limit of 10 and 10 stored entries, the insertion makes 11 and the oldest is dropped. A
  // longer stored history, kept under a higher limit, is cut down in the same pass.
  while (limit > 0 && CFArrayGetCount(context->history) > limit)
    CFArrayRemoveValueAtIndex(context->history, CFArrayGetCount(context->history) - 1);
  // The file is read again here, so what other fields saved since initialisation survives the
  // rewrite. Under this field's key, the array loaded at initialisation plus the new entry
  // replaces what is there.
  CFMutableDictionaryRef file = CopyUserPreferences(kInputHistoryFileName);
  if (!file) return false;  // no Preferences folder, and none could be made
  CFDictionarySetValue(file, context->options.historyKey, context->history);
  const bool written = WriteUserPreferences(kInputHistoryFileName, file);
  CFRelease(file);
  return written;
}

}  // namespace

OSStatus VComboBoxFinalize(ControlRef comboBox, Boolean save) {
  if (!comboBox) return noErr;
  _VComboBoxContext* context = nullptr;
  OSStatus status = getContext(comboBox, &context);
  if (status != noErr) return status;
  if (save && context->options.historyKey) {
    CFStringRef text = nullptr;
    bool inList = false;
    status = copyEditText(comboBox, &text);
    // The list holds map texts and offered history alike, so neither is saved again. Reusing an
    // old entry therefore does not move it to the front.
    if (status == noErr) status = listHoldsText(comboBox, text, &inList);
    if (status == noErr && CFStringGetLength(text) > 0 && !inList && !saveToHistory(context, text)) status = ioErr;
    // The text is still NULL when the edit part could not be read.
    releaseIfSet(text);
  }
  // Reached after a failed save too, so the context is freed in each case where one was found. The
  // returned status tells of the save, not of this removal.
  RemoveControlProperty(comboBox, kVComboBoxPropertyCreator, kVComboBoxContextTag);
  _VComboBoxContextDelete(context);
  return status;
}
