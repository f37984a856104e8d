// The background-forms record, its dictionary form and its shared histories.
#include "panels/BackgroundFormsOptions.h"

#include "services/Preferences.h"
#include "services/TicketAccess.h"

namespace {

#define kUseExistingFormKey CFSTR("UseExistingForm")
#define kMergeWithStringKey CFSTR("MergeWithString")
#define kCyclePagesKey CFSTR("CyclePages")
#define kInchesKey CFSTR("Inches")
#define kXOffsetKey CFSTR("X1")
#define kYOffsetKey CFSTR("Y1")
#define kUseDocumentNameKey CFSTR("UseDocumentName")
#define kApplyPagesFromKey CFSTR("ApplyPagesFrom")
#define kNewFormStringKey CFSTR("NewFormString")
#define kExistingFormsArrayKey CFSTR("ExistingFormsArray")
#define kNewFormsArrayKey CFSTR("NewFormsArray")
#define kSiteDefaultsFileName CFSTR("OrvelFeatures.plist")

// The "no merge" value of useExistingForm_; asTicket writes the merge name only for the other
// documented value, 2.
constexpr SInt32 kNoMerge = 1;
constexpr SInt32 kFirstRepeatedPage = 2;
constexpr SInt32 kLastRepeatedPage = 999999;

template <typename T>
OSStatus give(T value, T* out) {
  if (!out) return paramErr;
  *out = value;
  return noErr;
}

// Makes *field own value. The new object is retained before the old one is released, so an object
// kept alive only through the old one survives the exchange.
template <typename T>
void replaceObject(T* field, T value) {
  // The same object again needs no count change. This also means that handing back an array that
  // was edited in place is no exchange at all; changed() finds such edits by comparing contents.
  if (value == *field) return;
  if (value) CFRetain(value);
  if (*field) CFRelease(*field);
  *field = value;
}

// A new array of the strings of value (an empty one when value is no array).
CFMutableArrayRef copyStrings(CFTypeRef value) {
  CFMutableArrayRef strings = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  // The empty array is returned for a missing key or a value of another type, so callers see NULL
  // only when the array could not be created.
  if (!strings || !value || CFGetTypeID(value) != CFArrayGetTypeID()) return strings;
  CFArrayRef array = (CFArrayRef)value;
  for (CFIndex i = 0, n = CFArrayGetCount(array); i < n; ++i) {
    CFTypeRef item = CFArrayGetValueAtIndex(array, i);
    // Anything but a string is dropped: a stored ["A", 7, "B"] is read as ["A", "B"]. Since reload
    // takes its snapshots from the filtered arrays, the dropping alone does not count as a change
    // to save.
    if (item && CFGetTypeID(item) == CFStringGetTypeID()) CFArrayAppendValue(strings, item);
  }
  return strings;
}

// A copy of the string under key, or NULL when there is none.
CFStringRef copyStringValue(CFDictionaryRef dict, CFStringRef key) {
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return NULL;
  return CFStringCreateCopy(kCFAllocatorDefault, (CFStringRef)value);
}

// The histories' dictionary: the user's file, or the site defaults when
// there is no user Preferences folder (caller releases; may be NULL).
CFDictionaryRef copyHistoryDictionary() {
  CFMutableDictionaryRef user = CopyUserPreferences(kBackgroundFormsFileName);
  if (user) return user;
  CFPropertyListRef site = CopyXMLData(kSiteDefaultsFileName);
  if (site && CFGetTypeID(site) == CFDictionaryGetTypeID()) return (CFDictionaryRef)site;
  // A property list whose top level is no dictionary is still owned here and has to be released
  // before it is given up.
  if (site) CFRelease(site);
  return NULL;
}

// A copy that later changes of value leave alone (NULL for NULL).
CFArrayRef snapshot(CFArrayRef value) { return value ? CFArrayCreateCopy(kCFAllocatorDefault, value) : NULL; }

// The pointer test also covers two NULLs. NULL and an empty array count as different, and so does
// the same set of names in another order, because CFEqual compares arrays item by item.
bool sameHistory(CFArrayRef a, CFArrayRef b) { return a == b || (a && b && CFEqual(a, b)); }

}  // namespace

// ---- BackgroundFormsHistory ---------------------------------------------------

BackgroundFormsHistory::BackgroundFormsHistory() {}

// save() has to come first: it compares and writes the very arrays that are released after it.
BackgroundFormsHistory::~BackgroundFormsHistory() {
  save();
  for (CFArrayRef* field : {&existing_, &new_, &savedExisting_, &savedNew_})
    replaceObject(field, static_cast<CFArrayRef>(NULL));
}

void BackgroundFormsHistory::load() {
  if (!loaded_) reload();
}

// The histories and their snapshots are replaced together, so changed() is false right after a
// reload.
void BackgroundFormsHistory::reload() {
  // Set before the file is looked at, so a missing or empty file is not read again by each later
  // load().
  loaded_ = true;
  CFDictionaryRef stored = copyHistoryDictionary();
  CFMutableArrayRef existing = copyStrings(stored ? CFDictionaryGetValue(stored, kExistingFormsArrayKey) : NULL);
  CFMutableArrayRef added = copyStrings(stored ? CFDictionaryGetValue(stored, kNewFormsArrayKey) : NULL);
  if (stored) CFRelease(stored);
  replaceObject(&existing_, static_cast<CFArrayRef>(existing));
  replaceObject(&new_, static_cast<CFArrayRef>(added));
  // replaceObject took its own reference, so the one from creation is given back here.
  if (existing) CFRelease(existing);
  if (added) CFRelease(added);
  // The snapshots must be separate copies. existing_ and new_ are mutable arrays underneath, and a
  // snapshot sharing the same object would follow an edit made in place and hide it from
  // changed().
  CFArrayRef savedExisting = snapshot(existing_), savedNew = snapshot(new_);
  replaceObject(&savedExisting_, savedExisting);
  replaceObject(&savedNew_, savedNew);
  if (savedExisting) CFRelease(savedExisting);
  if (savedNew) CFRelease(savedNew);
}

CFArrayRef BackgroundFormsHistory::existingForms() {
  load();
  return existing_;
}

CFArrayRef BackgroundFormsHistory::newForms() {
  load();
  return new_;
}

// The file is read first even though its value is replaced at once. Otherwise the next getter
// would do the first read and overwrite the new value, and changed() would have no stored state to
// compare with.
void BackgroundFormsHistory::setExistingForms(CFArrayRef value) {
  load();
  replaceObject(&existing_, value);
}

void BackgroundFormsHistory::setNewForms(CFArrayRef value) {
  load();
  replaceObject(&new_, value);
}

// A history nobody looked at is never changed, which is why records that only carry ticket values
// cause no write when they go.
Boolean BackgroundFormsHistory::changed() const {
  return loaded_ && !(sameHistory(existing_, savedExisting_) && sameHistory(new_, savedNew_));
}

Boolean BackgroundFormsHistory::save() {
  if (!changed()) return true;
  // Only the two history keys are set in the dictionary that is passed in; whatever else it holds
  // is left alone.
  Boolean written = UpdateUserPreferences(kBackgroundFormsFileName, [this](CFMutableDictionaryRef file) -> Boolean {
    if (existing_) CFDictionarySetValue(file, kExistingFormsArrayKey, existing_);
    if (new_) CFDictionarySetValue(file, kNewFormsArrayKey, new_);
    return true;
  });
  // The snapshots stay as they were, so changed() remains true and the next save() tries again.
  if (!written) return false;
  CFArrayRef savedExisting = snapshot(existing_), savedNew = snapshot(new_);
  replaceObject(&savedExisting_, savedExisting);
  replaceObject(&savedNew_, savedNew);
  if (savedExisting) CFRelease(savedExisting);
  if (savedNew) CFRelease(savedNew);
  return true;
}

// ---- BackgroundFormsOptions ---------------------------------------------------

BackgroundFormsOptions::BackgroundFormsOptions(BackgroundFormsHistoryRef history)
    : history_(history ? std::move(history) : std::make_shared<BackgroundFormsHistory>()),
      mergeWithString_(NULL),
      newFormString_(NULL) {
  setDefaults();
}

// The delegated constructor has already set every field, so a NULL dict, which fromTicket ignores,
// leaves a complete record of defaults.
BackgroundFormsOptions::BackgroundFormsOptions(CFDictionaryRef dict, BackgroundFormsHistoryRef history)
    : BackgroundFormsOptions(std::move(history)) {
  fromTicket(dict);
}

// The two names start as NULL and go through the setters, because replaceObject releases whatever
// the field holds and must not find an uninitialised pointer there.
BackgroundFormsOptions::BackgroundFormsOptions(BackgroundFormsOptions const& other)
    : useExistingForm_(other.useExistingForm_),
      cyclePages_(other.cyclePages_),
      inches_(other.inches_),
      xOffset_(other.xOffset_),
      yOffset_(other.yOffset_),
      useDocumentName_(other.useDocumentName_),
      applyPagesFrom_(other.applyPagesFrom_),
      history_(other.history_),
      mergeWithString_(NULL),
      newFormString_(NULL) {
  setMergeWithString(other.mergeWithString_);
  setNewFormString(other.newFormString_);
}

BackgroundFormsOptions::~BackgroundFormsOptions() {
  setMergeWithString(NULL);
  setNewFormString(NULL);
}

// Resets the numbers only; the names and the history are left to the caller.
void BackgroundFormsOptions::setDefaults() {
  useExistingForm_ = kNoMerge;
  cyclePages_ = kFirstRepeatedPage;
  inches_ = 1;
  xOffset_ = 0;
  yOffset_ = 0;
  useDocumentName_ = 1;
  applyPagesFrom_ = 1;
}

OSStatus BackgroundFormsOptions::useExistingForm(SInt32* out) const { return give(useExistingForm_, out); }
OSStatus BackgroundFormsOptions::cyclePages(SInt32* out) const { return give(cyclePages_, out); }
OSStatus BackgroundFormsOptions::inches(SInt32* out) const { return give(inches_, out); }
OSStatus BackgroundFormsOptions::xOffset(SInt32* out) const { return give(xOffset_, out); }
OSStatus BackgroundFormsOptions::yOffset(SInt32* out) const { return give(yOffset_, out); }
OSStatus BackgroundFormsOptions::useDocumentName(SInt32* out) const { return give(useDocumentName_, out); }
OSStatus BackgroundFormsOptions::applyPagesFrom(SInt32* out) const { return give(applyPagesFrom_, out); }
OSStatus BackgroundFormsOptions::mergeWithString(CFStringRef* out) const { return give(mergeWithString_, out); }
OSStatus BackgroundFormsOptions::newFormString(CFStringRef* out) const { return give(newFormString_, out); }
// out is tested before the history is asked for, since give's arguments are evaluated first and a
// call with NULL would otherwise read the file for nothing.
OSStatus BackgroundFormsOptions::existingFormsArray(CFArrayRef* out) const {
  return out ? give(history_->existingForms(), out) : paramErr;
}
OSStatus BackgroundFormsOptions::newFormsArray(CFArrayRef* out) const {
  return out ? give(history_->newForms(), out) : paramErr;
}

// force lets through the values outside the repeat range that have a meaning of their own: 1
// (throughout) and 0 (once) are refused without it and stored with it, while 2 and 999999 pass
// either way.
OSStatus BackgroundFormsOptions::setCyclePages(SInt32 value, Boolean force) {
  if (!force && (value < kFirstRepeatedPage || value > kLastRepeatedPage)) return paramErr;
  cyclePages_ = value;
  return noErr;
}

void BackgroundFormsOptions::setMergeWithString(CFStringRef value) { replaceObject(&mergeWithString_, value); }
void BackgroundFormsOptions::setNewFormString(CFStringRef value) { replaceObject(&newFormString_, value); }
void BackgroundFormsOptions::setExistingFormsArray(CFArrayRef value) { history_->setExistingForms(value); }
void BackgroundFormsOptions::setNewFormsArray(CFArrayRef value) { history_->setNewForms(value); }

CFMutableDictionaryRef BackgroundFormsOptions::asTicket() const {
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                          &kCFTypeDictionaryValueCallBacks);
  if (!dict) return NULL;
  WriteTicketValue(dict, kUseExistingFormKey, useExistingForm_);
  // A name held while the value is 1 stays in this record but not in the dictionary, so a record
  // read back from that dictionary has no merge name.
  if (useExistingForm_ == 2 && mergeWithString_) CFDictionarySetValue(dict, kMergeWithStringKey, mergeWithString_);
  WriteTicketValue(dict, kCyclePagesKey, cyclePages_);
  WriteTicketValue(dict, kInchesKey, inches_);
  WriteTicketValue(dict, kXOffsetKey, xOffset_);
  WriteTicketValue(dict, kYOffsetKey, yOffset_);
  WriteTicketValue(dict, kUseDocumentNameKey, useDocumentName_);
  WriteTicketValue(dict, kApplyPagesFromKey, applyPagesFrom_);
  if (newFormString_) CFDictionarySetValue(dict, kNewFormStringKey, newFormString_);
  return dict;
}

void BackgroundFormsOptions::fromTicket(CFDictionaryRef dict) {
  if (!dict) return;
  // Resetting first keeps values of an earlier ticket from showing through where this one lacks a
  // key.
  setDefaults();
  struct {
    CFStringRef key;
    SInt32* field;
  } const numbers[] = {
      {kUseExistingFormKey, &useExistingForm_}, {kCyclePagesKey, &cyclePages_},
      {kInchesKey, &inches_},                   {kXOffsetKey, &xOffset_},
      {kYOffsetKey, &yOffset_},                 {kUseDocumentNameKey, &useDocumentName_},
      {kApplyPagesFromKey, &applyPagesFrom_},
  };
  for (const auto& number : numbers) {
    SInt32 value;
    // A dictionary with only X1 = 25 gives xOffset_ 25 and leaves cyclePages_ at 2 and inches_ at
    // 1. Values are taken without a range check, so 0 and 1 for CyclePages arrive as they are.
    if (GetCFIndexFromCFDictionary(dict, number.key, &value)) *number.field = value;
  }
  CFStringRef merge = copyStringValue(dict, kMergeWithStringKey);
  CFStringRef newForm = copyStringValue(dict, kNewFormStringKey);
  // A missing name arrives as NULL and clears the one held before. The setters retain, so the
  // copies are released below.
  setMergeWithString(merge);
  setNewFormString(newForm);
  if (merge) CFRelease(merge);
  if (newForm) CFRelease(newForm);
}

void BackgroundFormsOptions::loadHistory() { history_->reload(); }

Boolean BackgroundFormsOptions::saveHistory() const { return history_->save(); }
