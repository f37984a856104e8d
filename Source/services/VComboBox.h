// Combo boxes with input history: a standard combo box (HIComboBox) whose
// list offers a few fixed choices from a setting map and the user's recent
// entries for the field, whose typed text is limited (InputLimits.h), which
// converts between shown texts and stored values, and which puts a new entry
// at the front of the field's history when the dialog is confirmed.
//
// The histories of every field live in one user preference file,
// "com.orvel.print.inputhistory.plist": a dictionary from history keys
// ("savedJobNames", "savedStockNames", ...) to arrays of strings, newest
// first. Other keys of the file are kept as they are; entries that break a
// field's current limits stay in the file but are not offered.
//
// Calling order: VComboBoxInitializeWithMapAndHistory when the dialog opens,
// VComboBoxSetValue from the record, VComboBoxCopyValue when the user
// confirms, VComboBoxFinalize on every close (save true only on OK). The
// history file is read at initialisation and written back whole at a saving
// finalisation.
//
// Main thread only; no process-wide state (each combo box keeps its context
// in its control property ('VCMB', 'ctxt')).
#pragma once

#include "platform/cf.h"
#include "platform/ui.h"
#include "services/SettingMap.h"

#define kInputHistoryFileName CFSTR("com.orvel.print.inputhistory.plist")

enum {
  kVComboBoxPropertyCreator = 'VCMB',
  kVComboBoxContextTag = 'ctxt',  // _VComboBoxContext*
};

enum {
  kVComboBoxKindNumber = 1,
  kVComboBoxKindText = 2,
};

// VComboBoxCopyValue's answer when the field holds no value (empty text, or
// for a number combo box a text that is not a number).
enum { kVComboBoxNoValueErr = 1000 };

// Filled by the caller; copied into the context.
struct _VComboBoxOptions {
  SInt32 kind;                  // kVComboBoxKindNumber or kVComboBoxKindText
  CFBundleRef bundle;           // bundle of the map's texts (retained by the context)
  const _SettingMap* map;       // fixed choices, or NULL
  CFStringRef historyKey;       // the field's key in the history file, or NULL (retained)
  SInt32 maxHistoryCount;       // entries kept at most; 0 = no limit
  SInt32 minLength;             // input limits of the text
  SInt32 maxLength;
  CFTypeRef allowedCharacters;  // CFStringRef or CFCharacterSetRef, or NULL (retained)
  SInt32 minValue;              // range of a number combo box
  SInt32 maxValue;
};

// One per combo box, from initialisation to finalisation.
struct _VComboBoxContext {
  _VComboBoxOptions options;           // the caller's options, its objects retained
  CFMutableArrayRef history;           // the field's history, newest first (owned)
  CFLocaleRef locale;                  // the current locale (owned)
  CFNumberFormatterRef formatter;      // decimal style for that locale (owned)
  CFCharacterSetRef characterSet;      // from allowedCharacters, or NULL (owned)
  CFMutableDictionaryRef textToValue;  // localized map text -> CFNumber value
  CFMutableDictionaryRef valueToText;  // CFNumber value -> localized map text
};

// Makes the context, stores it on the combo box (a context already there is
// released first), appends the map's texts (rows up to the first of value
// 0) and the offered history entries to the list and limits the typed text.
// 0 and nothing done for a NULL argument; otherwise the status of the last
// list append (0 when nothing was appended).
OSStatus VComboBoxInitializeWithMapAndHistory(ControlRef comboBox, const _VComboBoxOptions* options);

// Shows value in the edit part: a string as it is, a number as its map text
// or else formatted in the current locale; anything else as the empty
// text. -50 for a NULL argument; the property's error without a context.
OSStatus VComboBoxSetValue(ControlRef comboBox, CFTypeRef value);

// *out (caller releases): the map value (a CFNumber) when the text is a map
// text, else the typed text (a CFString), or for a number combo box the
// parsed number clamped to its range. kVComboBoxNoValueErr with *out left
// alone when there is no value; the property's error without a context;
// the edit part's error when its text cannot be read.
OSStatus VComboBoxCopyValue(ControlRef comboBox, CFTypeRef* out);

// With save and a history key: a text that is not empty and not one of the
// list's items goes to the front of the field's history, which is cut to
// maxHistoryCount and written to the history file (other keys kept). In
// every case the context is released and detached. 0 for a NULL combo box;
// the property's error without a context; the list's error when it cannot
// be read; ioErr when the history file could not be written, also when
// there is no Preferences folder and none could be made.
OSStatus VComboBoxFinalize(ControlRef comboBox, Boolean save);

// The history stored under historyKey in the history file, as a new mutable
// array the caller releases: empty when the file, the Preferences folder or
// the key is missing, or the key holds something other than an array. Its
// entries are as stored (callers skip those that are not strings). NULL
// only for a NULL key.
CFMutableArrayRef CopyInputHistory(CFStringRef historyKey);

// Internal steps, exposed for the tests.
_VComboBoxContext* _VComboBoxContextCreateWithOptions(const _VComboBoxOptions* options);
void _VComboBoxContextDelete(_VComboBoxContext* context);
// A number combo box's content check: a typed number outside minValue ..
// maxValue is replaced by the nearer bound.
void _VComboBoxValidateContents(ControlRef comboBox, _VComboBoxContext* context);
// Whether a history entry is offered: a string within the length limits
// whose characters are all allowed (text), or a string holding a number
// within the range (number); never anything but a string.
Boolean _VComboBoxValidHistoryItem(const _VComboBoxContext* context, CFTypeRef item);
