// The named-paper library: entries, lists, the recently used list and the
// library file.
//
// Process-wide state (owned here, main thread only): _stockLibraryList,
// _stockLibraryOrderList, gPrinterStockLibraryList, currentStockLibraryList.
#include "stock/StockLibrary.h"

#include <vector>

#include "services/Preferences.h"
#include "services/TicketAccess.h"
#include "stock/StockMaps.h"
#include "stock/StockMenu.h"

// Keeps named papers as dictionaries keyed by UUID and carries changes between memory and the
// preference file. A StockLibrary is built from a dictionary for one operation, marks itself
// unsupported when its stock fails the field checks, and goes back through asTicket. A list
// changes its own view first, notes the change as a whole entry, a removal or a lone status, and
// write then merges the notes into the file's current list. Notes that could not be written wait
// for the next attempt. The recently used list instead replaces its whole array and tracks one
// dirty flag.
StockLibraryList* _stockLibraryList = NULL;
StockLibraryOrderList* _stockLibraryOrderList = NULL;
StockLibraryList* gPrinterStockLibraryList = NULL;
StockLibraryList* currentStockLibraryList = NULL;

namespace {

constexpr SInt32 kUnset = kSettingMapUnsetValue;

// The weights the editor shows: any weight from 60 to 200 gsm, WeightMap's
// own weights among them. WeightMap's "Custom..." value (1) is the command
// that opens the custom weight dialog, never a weight.
constexpr SInt32 kLowestWeight = 60;
constexpr SInt32 kHighestWeight = 200;

// Both bounds are included: 60 and 200 pass, 59 and the command value 1 fail. Unset is let through
// explicitly because it need not lie in the range.
bool passesWeight(SInt32 weight) {
  return weight == kUnset || (weight >= kLowestWeight && weight <= kHighestWeight);
}

// The checked fields, in the order they are repaired: the field, how it is
// made unset, and the menu table its value must have a row in (none for
// the weight, which is checked as a weight).
struct FieldCheck {
  // Member pointers let one loop read and reset every checked field, so a new check needs only a
  // new row in kFieldChecks.
  SInt32 (Stock::*get)() const;
  void (Stock::*set)(SInt32);
  const _SettingMap* map;
};

// Both the marking (StockPassesLibraryChecks) and the repair (validateAndFixStockEntry) walk this
// table. A changed row therefore also changes which stored papers read as unsupported.
const FieldCheck kFieldChecks[] = {
    {&Stock::color, &Stock::setColor, StockColorMap},
    {&Stock::type, &Stock::setType, StockTypeMap},
    {&Stock::punched, &Stock::setPunched, StockPunchedMap},
    {&Stock::weight, &Stock::setWeight, nullptr},
    {&Stock::sidesCoated, &Stock::setSidesCoated, SidesCoatedMap},
    {&Stock::finish, &Stock::setFinish, FinishMap},
    {&Stock::grain, &Stock::setGrain, GrainMap},
};

// TicketToUI must answer a positive row for the value to pass. Unlike the weight, a field with a
// map gets no exemption for the unset value here: it passes only if its map has a row for it.
bool passes(const FieldCheck& check, const Stock& stock) {
  SInt32 value = (stock.*check.get)();
  return check.map ? TicketToUI(check.map, value) > 0 : passesWeight(value);
}

// Both kinds of unsupported paper: values the editor cannot show (2) and
// attributes it cannot show (3).
bool isUnsupported(SInt32 status) {
  return status == kStockLibraryStatusUnsupportedValues || status == kStockLibraryStatusUnsupportedAttributes;
}

// CFGetTypeID must not be called on NULL, so the pointer is tested first. A property list can hold
// any type under a key, hence the checks before each cast.
bool isDictionary(CFTypeRef value) { return value && CFGetTypeID(value) == CFDictionaryGetTypeID(); }
bool isString(CFTypeRef value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }
bool isArray(CFTypeRef value) { return value && CFGetTypeID(value) == CFArrayGetTypeID(); }

// The string held in *field replaced by value under the string-setter rule.
void replaceString(CFStringRef* field, CFStringRef value) {
  // The field holds a string from construction on, so the old one can be released without a NULL
  // test; ignoring a NULL value keeps that true.
  if (!value || value == *field) return;
  CFRetain(value);
  CFRelease(*field);
  *field = value;
}

CFMutableDictionaryRef createEntryDictionary() {
  // With the CFType callbacks, keys are compared by content, so a UUID read from the file finds
  // the entry stored under another string object with the same text.
  return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// A mutable copy of the dictionary value, or a new empty one when value is
// not a dictionary.
CFMutableDictionaryRef mutableDictionaryFrom(CFTypeRef value) {
  // The copy is shallow: the entry dictionaries inside are shared with the source. Code that
  // changes an entry must copy that entry first, as setFileEntryStatus does.
  if (isDictionary(value)) return CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, (CFDictionaryRef)value);
  return createEntryDictionary();
}

CFMutableArrayRef mutableArrayFrom(CFTypeRef value) {
  if (isArray(value)) return CFArrayCreateMutableCopy(kCFAllocatorDefault, 0, (CFArrayRef)value);
  return CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
}

// A new UUID as 36 upper-case hexadecimal characters (caller releases).
CFStringRef createUUIDString() {
  CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
  if (!uuid) return NULL;
  CFStringRef string = CFUUIDCreateString(kCFAllocatorDefault, uuid);
  CFRelease(uuid);
  return string;
}

// The list's keys and values in enumeration order. The keys and values are
// the dictionary's own; they stay valid while their entries are stored.
struct Entries {
  // keys is declared before values and so is built first, which the size taken from it for values
  // relies on. Nothing is retained: storing over an entry may free the value noted here, so the
  // loops read values[i] before they store under keys[i].
  explicit Entries(CFDictionaryRef dict)
      : keys(static_cast<size_t>(CFDictionaryGetCount(dict))), values(keys.size()) {
    if (!keys.empty()) CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  }
  std::vector<const void*> keys;
  std::vector<const void*> values;
};

bool namesEqual(CFStringRef a, CFStringRef b) {
  return a && b && CFStringCompare(a, b, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

}  // namespace

// ---------------------------------------------------------------------------
// StockLibrary

StockLibrary::StockLibrary()
    : status_(kStockLibraryStatusNormal), referenceCount_(0), uuid_(CFSTR("")), name_(CFSTR("")) {}

// Delegating first gives every field its default, so a key that is absent or of the wrong type
// simply leaves that default standing.
StockLibrary::StockLibrary(__CFDictionary const* entry) : StockLibrary() {
  if (isDictionary(entry)) {
    CFTypeRef stock = CFDictionaryGetValue(entry, kStockLibraryEntryStockKey);
    if (isDictionary(stock)) stock_.fromTicket((CFDictionaryRef)stock);
    SInt32 status = 0;
    if (GetCFIndexFromCFDictionary(entry, kStockLibraryEntryStatusKey, &status)) status_ = status;
    CFTypeRef uuid = CFDictionaryGetValue(entry, kStockLibraryEntryUUIDKey);
    if (isString(uuid)) setUUID((CFStringRef)uuid);
    CFTypeRef name = CFDictionaryGetValue(entry, kStockLibraryEntryNameKey);
    if (isString(name)) setName((CFStringRef)name);
  }
  // Must follow the reading of the status, which would otherwise overwrite the mark. A paper
  // stored with status 0 and a weight of 250 leaves here with status 2.
  validateStockEntry();
}

StockLibrary::StockLibrary(StockLibrary const& other)
    : status_(other.status_),
      stock_(other.stock_),
      referenceCount_(0),
      uuid_((CFStringRef)CFRetain(other.uuid_)),
      name_((CFStringRef)CFRetain(other.name_)) {}

StockLibrary& StockLibrary::operator=(StockLibrary const& other) {
  if (this == &other) return *this;
  status_ = other.status_;
  stock_ = other.stock_;
  referenceCount_ = 0;
  setUUID(other.uuid_);
  setName(other.name_);
  return *this;
}

StockLibrary::~StockLibrary() {
  CFRelease(uuid_);
  CFRelease(name_);
}

void StockLibrary::setStock(Stock stock) { stock_ = stock; }
void StockLibrary::setUUID(CFStringRef uuid) { replaceString(&uuid_, uuid); }
void StockLibrary::setName(CFStringRef name) { replaceString(&name_, name); }

// The stock's dictionary is made first, so a failure there answers NULL before an entry exists.
// The entry retains it, which is why it is released on both outcomes below.
CFMutableDictionaryRef StockLibrary::asTicket() const {
  CFMutableDictionaryRef stock = stock_.asTicket();
  if (!stock) return NULL;
  CFMutableDictionaryRef entry = createEntryDictionary();
  if (entry) {
    WriteTicketValue(entry, kStockLibraryEntryStatusKey, status_);
    CFDictionarySetValue(entry, kStockLibraryEntryStockKey, stock);
    if (CFStringGetLength(uuid_) > 0) CFDictionarySetValue(entry, kStockLibraryEntryUUIDKey, uuid_);
    if (CFStringGetLength(name_) > 0) CFDictionarySetValue(entry, kStockLibraryEntryNameKey, name_);
  }
  CFRelease(stock);
  return entry;
}

void StockLibrary::validateStockEntry() {
  // A failing stock also turns a stored 3 into 2; isUnsupported treats both alike, so the paper
  // stays protected from clearing.
  if (!StockPassesLibraryChecks(stock_)) status_ = kStockLibraryStatusUnsupportedValues;
}

Boolean StockPassesLibraryChecks(Stock const& stock) {
  for (const FieldCheck& check : kFieldChecks)
    if (!passes(check, stock)) return false;
  return true;
}

void validateAndFixStockEntry(Stock& stock) {
  bool reset = false;
  // Goes on after a failure, unlike StockPassesLibraryChecks, so that one pass resets every
  // failing field. With weight 250 and an unknown grain, both become unset and the other fields
  // keep their values.
  for (const FieldCheck& check : kFieldChecks) {
    if (passes(check, stock)) continue;
    (stock.*check.set)(kUnset);
    reset = true;
  }
  if (!reset) return;
  stock.setCustomName(CFSTR(""));
  stock.setCustomNameOnly(false);
}

// ---------------------------------------------------------------------------
// The library file

CFTypeRef CopyStockLibraryFileValue(CFStringRef key, Boolean siteDefaults) {
  CFMutableDictionaryRef file;
  {
    // The lock covers only the reading. The dictionary is this function's own copy, so the lookup
    // can follow after the lock is released.
    UserPreferencesLock lock(kStockLibraryFileName);
    file = CopyUserPreferences(kStockLibraryFileName);
  }
  CFTypeRef value = NULL;
  if (file) {
    value = CFDictionaryGetValue(file, key);
    // The value is borrowed from the dictionary and would go with it, so it is retained before the
    // release.
    if (value) CFRetain(value);
    CFRelease(file);
    // A user file that merely lacks the key answers NULL here and does not fall back to the site
    // defaults.
    return value;
  }
  if (!siteDefaults) return NULL;
  CFPropertyListRef site = CopyXMLData(kStockLibrarySiteDefaultsFileName);
  if (isDictionary(site)) {
    value = CFDictionaryGetValue((CFDictionaryRef)site, key);
    if (value) CFRetain(value);
  }
  if (site) CFRelease(site);
  return value;
}

Boolean WriteStockLibraryFileValue(CFStringRef key, CFTypeRef value) {
  return UpdateUserPreferences(kStockLibraryFileName, [&](CFMutableDictionaryRef file) -> Boolean {
    if (value)
      CFDictionarySetValue(file, key, value);
    else
      CFDictionaryRemoveValue(file, key);
    return true;
  });
}

Boolean GetStockLibraryPreferences(Boolean flags[kStockLibraryPreferenceCount]) {
  // Set before anything is read, so the flags are usable even when the answer is false. An array
  // of 12 booleans leaves flags 12 to 14 true.
  for (CFIndex i = 0; i < kStockLibraryPreferenceCount; ++i) flags[i] = true;
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibraryPreferencesKey, true);
  if (!stored) return false;
  Boolean found = isArray(stored);
  if (found) {
    CFArrayRef array = (CFArrayRef)stored;
    CFIndex count = CFArrayGetCount(array);
    for (CFIndex i = 0; i < kStockLibraryPreferenceCount && i < count; ++i) {
      CFTypeRef flag = CFArrayGetValueAtIndex(array, i);
      if (flag && CFGetTypeID(flag) == CFBooleanGetTypeID()) flags[i] = CFBooleanGetValue((CFBooleanRef)flag);
    }
  }
  CFRelease(stored);
  return found;
}

Boolean WriteStockLibraryPreferences(const Boolean flags[kStockLibraryPreferenceCount]) {
  const void* values[kStockLibraryPreferenceCount];
  for (CFIndex i = 0; i < kStockLibraryPreferenceCount; ++i) values[i] = flags[i] ? kCFBooleanTrue : kCFBooleanFalse;
  CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values, kStockLibraryPreferenceCount, &kCFTypeArrayCallBacks);
  if (!array) return false;
  Boolean written = WriteStockLibraryFileValue(kStockLibraryPreferencesKey, array);
  CFRelease(array);
  return written;
}

// ---------------------------------------------------------------------------
// StockLibraryList

StockLibraryList::StockLibraryList() : StockLibraryList(false) { read(); }

// The two dictionaries of pending changes exist for an in-memory list as well, but stay empty:
// each method that notes a change tests inMemoryOnly_ first.
StockLibraryList::StockLibraryList(Boolean inMemoryOnly)
    : stockList_(createEntryDictionary()),
      inMemoryOnly_(inMemoryOnly),
      pending_(createEntryDictionary()),
      pendingStatus_(createEntryDictionary()) {}

StockLibraryList::~StockLibraryList() {
  // Must come before the releases, as it reads the pending changes. It is the last attempt for
  // changes whose earlier write failed.
  if (!inMemoryOnly_) write();
  if (stockList_) CFRelease(stockList_);
  if (pending_) CFRelease(pending_);
  if (pendingStatus_) CFRelease(pendingStatus_);
}

// Replacing the dictionary ends the life of what was borrowed from it, such as stockList() or a
// UUID from findMatch. To keep pending changes, write has to succeed before this is called.
void StockLibraryList::read() {
  if (stockList_) CFRelease(stockList_);
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibraryStockListKey, true);
  stockList_ = mutableDictionaryFrom(stored);
  if (stored) CFRelease(stored);
  CFDictionaryRemoveAllValues(pending_);
  CFDictionaryRemoveAllValues(pendingStatus_);
}

Boolean StockLibraryList::write() {
  if (inMemoryOnly_ || (CFDictionaryGetCount(pending_) == 0 && CFDictionaryGetCount(pendingStatus_) == 0))
    return true;
  // Tells a callback that found nothing to change from a write that failed. Pending changes are
  // dropped in the first case and kept for another attempt in the second.
  bool unchanged = false;
  Boolean written = UpdateUserPreferences(kStockLibraryFileName, [&](CFMutableDictionaryRef file) -> Boolean {
    // Starts from the file's list as it is now, not from stockList_. If another dialog added paper
    // B while this one added A, the result holds both.
    CFMutableDictionaryRef merged = mutableDictionaryFrom(CFDictionaryGetValue(file, kStockLibraryStockListKey));
    if (!merged) return false;
    bool changed = false;
    Entries changes(pending_);
    for (size_t i = 0; i < changes.keys.size(); ++i) {
      // kCFNull is a single shared object, so comparing the pointer is enough to recognise a
      // removal.
      if (changes.values[i] == kCFNull)
        CFDictionaryRemoveValue(merged, changes.keys[i]);
      else
        CFDictionarySetValue(merged, changes.keys[i], changes.values[i]);
      changed = true;
    }
    // No UUID is in both pending dictionaries: storeEntry and remove drop its status note, and
    // storeStatus makes none while a whole change is pending. A status therefore never lands on an
    // entry just merged above.
    Entries statuses(pendingStatus_);
    for (size_t i = 0; i < statuses.keys.size(); ++i)
      if (setFileEntryStatus(merged, (CFStringRef)statuses.keys[i], (CFNumberRef)statuses.values[i])) changed = true;
    if (changed) CFDictionarySetValue(file, kStockLibraryStockListKey, merged);
    CFRelease(merged);
    unchanged = !changed;
    return changed;
  });
  if (written || unchanged) {
    CFDictionaryRemoveAllValues(pending_);
    CFDictionaryRemoveAllValues(pendingStatus_);
    return true;
  }
  return false;
}

Boolean StockLibraryList::setFileEntryStatus(CFMutableDictionaryRef fileList, CFStringRef uuid, CFNumberRef status) {
  CFTypeRef stored = CFDictionaryGetValue(fileList, uuid);
  // An entry another dialog removed is not brought back by a marking.
  if (!isDictionary(stored)) return false;
  SInt32 wanted = kStockLibraryStatusNormal;
  CFNumberGetValue(status, kCFNumberSInt32Type, &wanted);
  // Building the object applies the field checks, so the comparison below uses the status as it
  // reads, not just as stored. A paper stored as 0 whose values fail reads as 2, and a clearing
  // leaves it alone.
  StockLibrary asStored((CFDictionaryRef)stored);
  if (asStored.status() == wanted) return false;
  // Clearing leaves a paper the editor cannot show marked, as it stands in
  // the file now (see clearStatus).
  if (wanted == kStockLibraryStatusNormal && isUnsupported(asStored.status())) return false;
  // The merged list shares its entries with the file's dictionary, so the change goes into a copy.
  // Setting just the status key keeps the other keys as stored, where asTicket would rebuild the
  // stock from its fields.
  CFMutableDictionaryRef entry = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, (CFDictionaryRef)stored);
  if (!entry) return false;
  WriteTicketValue(entry, kStockLibraryEntryStatusKey, wanted);
  CFDictionarySetValue(fileList, uuid, entry);
  CFRelease(entry);
  return true;
}

// The view and the pending note share one dictionary. A later store under the same UUID replaces
// the earlier note, including a noted removal, so only the last state reaches the file.
Boolean StockLibraryList::storeEntry(CFStringRef uuid, StockLibrary const& entry) {
  CFMutableDictionaryRef dict = entry.asTicket();
  if (!dict) return false;
  CFDictionarySetValue(stockList_, uuid, dict);
  if (!inMemoryOnly_) {
    CFDictionarySetValue(pending_, uuid, dict);
    // The whole entry carries its status.
    CFDictionaryRemoveValue(pendingStatus_, uuid);
  }
  CFRelease(dict);
  return true;
}

// What is noted depends on what the file already has. For a paper read from the file, a marking
// notes only the number; for one added here whose write failed, the file has no entry to mark, so
// the whole entry is noted again.
Boolean StockLibraryList::storeStatus(CFStringRef uuid, StockLibrary const& entry) {
  CFTypeRef pendingEntry = inMemoryOnly_ ? NULL : CFDictionaryGetValue(pending_, uuid);
  // This list's own change of the entry is not yet in the file: it goes
  // there whole, with its new status.
  if (pendingEntry && pendingEntry != kCFNull) return storeEntry(uuid, entry);
  CFMutableDictionaryRef dict = entry.asTicket();
  if (!dict) return false;
  CFDictionarySetValue(stockList_, uuid, dict);
  CFRelease(dict);
  if (!inMemoryOnly_ && !pendingEntry) {
    SInt32 status = entry.status();
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &status);
    if (!number) return false;
    CFDictionarySetValue(pendingStatus_, uuid, number);
    CFRelease(number);
  }
  return true;
}

void StockLibraryList::writeUnlessInMemory() {
  // The result can be ignored because a failed write leaves the pending notes in place, and the
  // next change or the destructor tries again.
  if (!inMemoryOnly_) write();
}

CFStringRef StockLibraryList::add(StockLibrary* entry) {
  if (!entry) return NULL;
  CFStringRef uuid = createUUIDString();
  if (!uuid) return NULL;
  // Set before storing, so that the dictionary carries the same UUID as its key. The entry retains
  // the string and the local reference can go; from here on entry->uuid() is used.
  entry->setUUID(uuid);
  CFRelease(uuid);
  if (!storeEntry(entry->uuid(), *entry)) return NULL;
  writeUnlessInMemory();
  return entry->uuid();
}

void StockLibraryList::update(CFStringRef uuid, StockLibrary* entry) {
  // The dictionary gets the entry's own UUID, not the argument, so the caller must pass an entry
  // whose uuid() equals the key.
  if (uuid && entry && storeEntry(uuid, *entry)) writeUnlessInMemory();
}

void StockLibraryList::remove(CFStringRef uuid) {
  if (!uuid) return;
  CFDictionaryRemoveValue(stockList_, uuid);
  if (!inMemoryOnly_) {
    // Merely missing from stockList_ would tell write nothing, since the merge starts from the
    // file's list. The null note makes it delete the entry there, and replaces any pending store
    // of the same paper.
    CFDictionarySetValue(pending_, uuid, kCFNull);
    CFDictionaryRemoveValue(pendingStatus_, uuid);
  }
  writeUnlessInMemory();
}

// Builds a StockLibrary from each entry and compares its stock. When several are equal, the
// dictionary's enumeration order decides, which follows no order of adding.
CFStringRef StockLibraryList::findMatch(Stock& stock) const {
  Entries entries(stockList_);
  for (size_t i = 0; i < entries.keys.size(); ++i) {
    if (!isDictionary(entries.values[i])) continue;
    StockLibrary entry((CFDictionaryRef)entries.values[i]);
    if (stock == entry.stock()) return (CFStringRef)entries.keys[i];
  }
  return NULL;
}

Boolean StockLibraryList::isDuplicate(CFStringRef name) const {
  if (!name) return false;
  Entries entries(stockList_);
  for (const void* value : entries.values) {
    if (!isDictionary(value)) continue;
    StockLibrary entry((CFDictionaryRef)value);
    // Compares the custom name inside the stock, not the entry's own name().
    if (namesEqual(entry.stock().customName(), name)) return true;
  }
  return false;
}

void StockLibraryList::replace(StockLibrary* given) {
  if (!given) return;
  Stock copy(given->stock());
  Entries entries(stockList_);
  for (size_t i = 0; i < entries.keys.size(); ++i) {
    if (!isDictionary(entries.values[i])) continue;
    StockLibrary entry((CFDictionaryRef)entries.values[i]);
    if (!namesEqual(entry.stock().customName(), copy.customName())) continue;
    // Only the stock is exchanged; the entry keeps its UUID and its own name().
    entry.setStock(copy);
    storeEntry((CFStringRef)entries.keys[i], entry);
    // Stops at the first match, so other papers of the same name keep their stock.
    break;
  }
  // With no match nothing new was noted, so this only retries changes still pending from before.
  writeUnlessInMemory();
}

void StockLibraryList::setStoredStatus(CFStringRef uuid, SInt32 status) {
  if (!uuid) return;
  CFTypeRef stored = CFDictionaryGetValue(stockList_, uuid);
  if (!stored) return;
  StockLibrary entry(isDictionary(stored) ? (CFDictionaryRef)stored : NULL);
  // Replaces even a 2 set by the check during construction. For a paper whose values fail, the
  // next object built from the dictionary runs the check again and is back at 2.
  entry.setStatus(status);
  if (storeStatus(uuid, entry)) writeUnlessInMemory();
}

void StockLibraryList::setInUse(CFStringRef uuid) { setStoredStatus(uuid, kStockLibraryStatusInUse); }
void StockLibraryList::setNotInUse(CFStringRef uuid) { setStoredStatus(uuid, kStockLibraryStatusNormal); }

void StockLibraryList::clearStatus() {
  bool changed = false;
  Entries entries(stockList_);
  for (size_t i = 0; i < entries.keys.size(); ++i) {
    if (!isDictionary(entries.values[i])) continue;
    StockLibrary entry((CFDictionaryRef)entries.values[i]);
    // Entries already at 0 are not stored again, so another dialog's change
    // to them is not overwritten by this one's unchanged copy. Both kinds
    // of unsupported entry keep their mark: cleared, a paper with
    // attributes the editor cannot show (3) would become editable, and an
    // edit would drop those attributes.
    if (isUnsupported(entry.status()) || entry.status() == kStockLibraryStatusNormal) continue;
    entry.setStatus(kStockLibraryStatusNormal);
    if (storeStatus((CFStringRef)entries.keys[i], entry)) changed = true;
  }
  // One write for the whole pass, so the file is locked and merged once however many papers were
  // cleared. Of papers with status 0, 1, 2 and 3, only the one with 1 is stored again.
  if (changed) writeUnlessInMemory();
}

// ---------------------------------------------------------------------------
// StockLibraryOrderList

StockLibraryOrderList::StockLibraryOrderList() : orderList_(NULL), dirty_(false) { read(); }

StockLibraryOrderList::~StockLibraryOrderList() {
  // updateOrderList and remove write at once, so the flag is still set here only after a failed
  // write or after clearOrderList.
  if (dirty_) write();
  if (orderList_) CFRelease(orderList_);
}

void StockLibraryOrderList::read() {
  if (orderList_) CFRelease(orderList_);
  CFTypeRef stored = CopyStockLibraryFileValue(kStockLibraryStockMenuListKey, true);
  orderList_ = mutableArrayFrom(stored);
  if (stored) CFRelease(stored);
  dirty_ = false;
}

Boolean StockLibraryOrderList::write() {
  Boolean written = WriteStockLibraryFileValue(kStockLibraryStockMenuListKey, orderList_);
  // A failed write leaves the list dirty, so the destructor tries once more.
  dirty_ = !written;
  return written;
}

void StockLibraryOrderList::removeAll(CFStringRef uuid) {
  // Runs from the end so that a removal does not shift elements still to be tested. In A, B, A
  // both A's are found, and an empty list ends the loop at once.
  for (CFIndex i = CFArrayGetCount(orderList_); i-- > 0;)
    if (CFEqual(CFArrayGetValueAtIndex(orderList_, i), uuid)) CFArrayRemoveValueAtIndex(orderList_, i);
}

void StockLibraryOrderList::updateOrderList(CFStringRef uuid) {
  if (!uuid) return;
  removeAll(uuid);
  CFArrayInsertValueAtIndex(orderList_, 0, uuid);
  // A loop rather than a single removal, since the array read from the file may already hold more
  // than 25. With 25 others and a new UUID the count is 26, and the oldest goes.
  while (CFArrayGetCount(orderList_) > kStockLibraryOrderListMax)
    CFArrayRemoveValueAtIndex(orderList_, CFArrayGetCount(orderList_) - 1);
  dirty_ = true;
  write();
}

void StockLibraryOrderList::remove(CFStringRef uuid) {
  // A NULL uuid removes nothing, yet the list is still marked and written.
  if (uuid) removeAll(uuid);
  dirty_ = true;
  write();
}

void StockLibraryOrderList::clearOrderList() {
  CFArrayRemoveAllValues(orderList_);
  dirty_ = true;
}

// ---------------------------------------------------------------------------
// The printer's paper list

StockLibraryList* CreatePrinterStockLibraryList(CFArrayRef stocks) {
  // True keeps the list in memory, so the add calls below and the later deletion never touch the
  // preference file.
  auto* list = new StockLibraryList(true);
  CFIndex count = stocks ? CFArrayGetCount(stocks) : 0;
  for (CFIndex i = 0; i < count; ++i) {
    // The array holds plain Stock pointers, not CF objects. They need to live only for this call,
    // as each stock is copied into an entry and stored as a dictionary.
    const Stock* stock = static_cast<const Stock*>(CFArrayGetValueAtIndex(stocks, i));
    if (!stock) continue;
    StockLibrary entry;
    entry.setStock(*stock);
    entry.setName(stock->customName());
    // add keeps a dictionary made from the entry, not the object, so a local variable is enough.
    list->add(&entry);
  }
  return list;
}
