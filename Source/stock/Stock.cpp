// The paper-stock record: setters with their side effects, copying,
// equality, the Stock dictionary's writer and reader, and the reset.
#include "stock/Stock.h"

#include <algorithm>
#include <iterator>

#include "services/TicketAccess.h"
#include "stock/StockMaps.h"

namespace {

// Keeps a paper stock as numbers, where one marker value means unset, and as strings that are
// never NULL, and turns it into a dictionary and back. Some setters change a second field, so
// assignment, which goes through them, depends on the order of its calls; copy construction and
// reading a dictionary write the numbers directly. After construction every string change passes
// through replaceString, which keeps the retains balanced for the destructor.
constexpr SInt32 kUnset = kSettingMapUnsetValue;
constexpr SInt32 kStockTypeTransparency = 2;
constexpr SInt32 kStockColorClear = 6;

// The stock types that carry a modulus.
constexpr SInt32 kStockTypesWithModulus[] = {4, 6, 52, 54, 24, 33};

bool isSet(SInt32 value) { return value != kUnset; }

bool isEmpty(CFStringRef string) { return !string || CFStringGetLength(string) == 0; }

// The extra retain gives each field a reference of its own, so the destructor can release a
// constant string like any other.
CFStringRef retainedEmptyString() { return static_cast<CFStringRef>(CFRetain(CFSTR(""))); }

// An unset number leaves no key, so a reader that starts from a default stock finds the field
// unset again.
void writeNumberWhenSet(CFMutableDictionaryRef dict, CFStringRef key, SInt32 value) {
  if (isSet(value)) WriteTicketValue(dict, key, value);
}

// The dictionary retains the string, so the ticket stays usable after the stock is destroyed.
void writeStringWhenNotEmpty(CFMutableDictionaryRef dict, CFStringRef key, CFStringRef value) {
  if (!isEmpty(value)) CFDictionarySetValue(dict, key, value);
}

// The CFString under key, or NULL when the key is absent or holds another
// type.
CFStringRef stringValue(CFDictionaryRef dict, CFStringRef key) {
  CFTypeRef value = CFDictionaryGetValue(dict, key);
  // The type is tested before the cast because a ticket may hold a number under the key, and
  // string calls on it would fail.
  if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return nullptr;
  return static_cast<CFStringRef>(value);
}

bool sameIgnoringCase(CFStringRef a, CFStringRef b) {
  if (!a || !b) return false;
  return CFStringCompare(a, b, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

}  // namespace

// An unset type is not in the list and so has no modulus.
bool StockTypeHasModulus(SInt32 type) {
  return std::find(std::begin(kStockTypesWithModulus), std::end(kStockTypesWithModulus), type) !=
         std::end(kStockTypesWithModulus);
}

// coatingType starts at 1, so a ticket with "SidesCoated" but no "kCoatingType" gives 1 when read
// into a new stock.
Stock::Stock()
    : size_(kUnset),
      width_(kUnset),
      length_(kUnset),
      type_(kUnset),
      customType_(retainedEmptyString()),
      color_(kUnset),
      customColor_(retainedEmptyString()),
      modulus_(kUnset),
      punched_(kUnset),
      weight_(kUnset),
      description_(retainedEmptyString()),
      sidesCoated_(kUnset),
      coatingType_(1),
      finish_(kUnset),
      grain_(kUnset),
      customName_(retainedEmptyString()),
      customNameOnly_(false),
      comment_(retainedEmptyString()),
      source_(kUnset) {}

// Bypasses the setters: a stock of type 2 with colour 3 keeps colour 3 here, while operator= would
// give the target colour 6.
Stock::Stock(Stock const& other)
    : size_(other.size_),
      width_(other.width_),
      length_(other.length_),
      type_(other.type_),
      customType_(static_cast<CFStringRef>(CFRetain(other.customType_))),
      color_(other.color_),
      customColor_(static_cast<CFStringRef>(CFRetain(other.customColor_))),
      modulus_(other.modulus_),
      punched_(other.punched_),
      weight_(other.weight_),
      description_(static_cast<CFStringRef>(CFRetain(other.description_))),
      sidesCoated_(other.sidesCoated_),
      coatingType_(other.coatingType_),
      finish_(other.finish_),
      grain_(other.grain_),
      customName_(static_cast<CFStringRef>(CFRetain(other.customName_))),
      customNameOnly_(other.customNameOnly_),
      comment_(static_cast<CFStringRef>(CFRetain(other.comment_))),
      source_(other.source_) {}

// The default constructor runs first because replaceString releases the string a field already
// holds, so each field needs a valid one.
Stock::Stock(__CFDictionary const* dict) : Stock() { fromTicket(dict); }

Stock::~Stock() {
  CFRelease(customType_);
  CFRelease(customColor_);
  CFRelease(description_);
  CFRelease(customName_);
  CFRelease(comment_);
}

Stock& Stock::operator=(Stock const& other) {
  // Without this test, assigning a type 2 stock to itself would turn another colour into 6 through
  // setType.
  if (this == &other) return *this;
  setSize(other.size_);
  setWidth(other.width_);
  setLength(other.length_);
  setColor(other.color_);
  setCustomColor(other.customColor_);
  // The colour is stored before the type, so type 2 has the last word and makes it 6; in the other
  // order the source's colour would win.
  setType(other.type_);
  setCustomType(other.customType_);
  setModulus(other.modulus_);
  setWeight(other.weight_);
  setPunched(other.punched_);
  setDescription(other.description_);
  setSidesCoated(other.sidesCoated_);
  setCoatingType(other.coatingType_);
  setFinish(other.finish_);
  setGrain(other.grain_);
  setCustomName(other.customName_);
  setCustomNameOnly(other.customNameOnly_);
  setComment(other.comment_);
  setSource(other.source_);
  return *this;
}

// coatingType counts even while sidesCoated is unset. A stock with coatingType 2 and sidesCoated
// unset therefore differs from its own round trip: asTicket leaves both out, and a new stock reads
// back with 1.
bool Stock::operator==(Stock const& other) const {
  return size_ == other.size_ && width_ == other.width_ && length_ == other.length_ && color_ == other.color_ &&
         type_ == other.type_ && modulus_ == other.modulus_ && weight_ == other.weight_ &&
         punched_ == other.punched_ && sidesCoated_ == other.sidesCoated_ && coatingType_ == other.coatingType_ &&
         finish_ == other.finish_ && grain_ == other.grain_ && customNameOnly_ == other.customNameOnly_ &&
         sameIgnoringCase(customColor_, other.customColor_) && sameIgnoringCase(customType_, other.customType_) &&
         sameIgnoringCase(description_, other.description_) && sameIgnoringCase(customName_, other.customName_) &&
         sameIgnoringCase(comment_, other.comment_) && source_ == other.source_;
}

void Stock::setSize(SInt32 value) {
  size_ = value;
  if (value != kStockSizeCustom) {
    width_ = kUnset;
    length_ = kUnset;
  }
}

void Stock::setWidth(SInt32 value) {
  width_ = value;
  // Clearing a dimension leaves the size alone, so a custom size may have an unset width or
  // length.
  if (isSet(value)) size_ = kStockSizeCustom;
}

void Stock::setLength(SInt32 value) {
  length_ = value;
  if (isSet(value)) size_ = kStockSizeCustom;
}

void Stock::setType(SInt32 value) {
  type_ = value;
  // The link works one way: a later setColor can replace the 6, and a later change to another type
  // leaves it in place.
  if (value == kStockTypeTransparency) color_ = kStockColorClear;
}

void Stock::replaceString(CFStringRef* field, CFStringRef value) {
  // This compares pointers, not text, so an equal string in another object still replaces the held
  // one.
  if (!value || *field == value) return;
  CFRetain(value);
  CFRelease(*field);
  *field = value;
}

CFMutableDictionaryRef Stock::asTicket() const {
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (!dict) return nullptr;
  if (isSet(size_)) {
    WriteTicketValue(dict, CFSTR("Size"), size_);
    if (size_ == kStockSizeCustom) {
      WriteTicketValue(dict, CFSTR("Width"), width_);
      WriteTicketValue(dict, CFSTR("Length"), length_);
    }
  }
  WriteTicketValue(dict, CFSTR("Type"), type_);
  writeStringWhenNotEmpty(dict, CFSTR("CustomType"), customType_);
  // Written for whatever type the stock has, but read back only for types that carry a modulus:
  // type 2 with modulus 5 writes 5, and fromTicket then skips it.
  writeNumberWhenSet(dict, CFSTR("Modulus"), modulus_);
  writeNumberWhenSet(dict, CFSTR("Color"), color_);
  writeStringWhenNotEmpty(dict, CFSTR("CustomColor"), customColor_);
  writeNumberWhenSet(dict, CFSTR("Weight"), weight_);
  writeNumberWhenSet(dict, CFSTR("Punched"), punched_);
  writeStringWhenNotEmpty(dict, CFSTR("Description"), description_);
  if (isSet(sidesCoated_)) {
    WriteTicketValue(dict, CFSTR("SidesCoated"), sidesCoated_);
    WriteTicketValue(dict, CFSTR("kCoatingType"), coatingType_);
  }
  writeNumberWhenSet(dict, CFSTR("Finish"), finish_);
  writeNumberWhenSet(dict, CFSTR("kGrain"), grain_);
  writeStringWhenNotEmpty(dict, CFSTR("CustomName"), customName_);
  // The flag is written only when true. A default stock reads its absence as false, but a stock
  // whose flag is already set keeps it.
  if (customNameOnly_) CFDictionarySetValue(dict, CFSTR("CustomNameOnly"), kCFBooleanTrue);
  writeStringWhenNotEmpty(dict, CFSTR("CustomComment"), comment_);
  writeNumberWhenSet(dict, CFSTR("Source"), source_);
  return dict;
}

void Stock::fromTicket(__CFDictionary const* dict) {
  if (!dict) return;
  // Strings are replaced through the setter rule; numbers are stored as read.
  auto readString = [dict](CFStringRef key, CFStringRef* field) {
    if (CFStringRef value = stringValue(dict, key)) replaceString(field, value);
  };

  // The first test both reads the size and tells whether the key was usable. Without "Size" the
  // dimensions are skipped even if the stock already has size 75, so a ticket cannot change the
  // width alone.
  if (GetCFIndexFromCFDictionary(dict, CFSTR("Size"), &size_) && size_ == kStockSizeCustom) {
    GetCFIndexFromCFDictionary(dict, CFSTR("Width"), &width_);
    GetCFIndexFromCFDictionary(dict, CFSTR("Length"), &length_);
  }
  GetCFIndexFromCFDictionary(dict, CFSTR("Type"), &type_);
  readString(CFSTR("CustomType"), &customType_);
  // "Type" has to be read before this test. When the ticket has none, the type the stock already
  // holds decides whether the modulus is read.
  if (StockTypeHasModulus(type_)) GetCFIndexFromCFDictionary(dict, CFSTR("Modulus"), &modulus_);
  GetCFIndexFromCFDictionary(dict, CFSTR("Color"), &color_);
  readString(CFSTR("CustomColor"), &customColor_);
  GetCFIndexFromCFDictionary(dict, CFSTR("Weight"), &weight_);
  GetCFIndexFromCFDictionary(dict, CFSTR("Punched"), &punched_);
  readString(CFSTR("Description"), &description_);
  if (GetCFIndexFromCFDictionary(dict, CFSTR("SidesCoated"), &sidesCoated_)) {
    GetCFIndexFromCFDictionary(dict, CFSTR("kCoatingType"), &coatingType_);
  }
  GetCFIndexFromCFDictionary(dict, CFSTR("Finish"), &finish_);
  GetCFIndexFromCFDictionary(dict, CFSTR("kGrain"), &grain_);
  readString(CFSTR("CustomName"), &customName_);
  CFTypeRef nameOnly = CFDictionaryGetValue(dict, CFSTR("CustomNameOnly"));
  if (nameOnly && CFGetTypeID(nameOnly) == CFBooleanGetTypeID()) {
    customNameOnly_ = CFBooleanGetValue(static_cast<CFBooleanRef>(nameOnly));
  }
  readString(CFSTR("CustomComment"), &comment_);
  GetCFIndexFromCFDictionary(dict, CFSTR("Source"), &source_);
}

void DefaultStock(Stock* stock, JobContext context) {
  if (!stock) return;
  stock->setSize(kSettingMapUnsetValue);
  stock->setColor(kSettingMapUnsetValue);
  stock->setType(kSettingMapUnsetValue);
  stock->setWeight(kSettingMapUnsetValue);
  stock->setModulus(kSettingMapUnsetValue);
  stock->setSidesCoated(kSettingMapUnsetValue);
  // The strings are cleared with an empty constant because the setters refuse NULL and would keep
  // the old text.
  stock->setCustomType(CFSTR(""));
  stock->setCustomColor(CFSTR(""));
  stock->setDescription(CFSTR(""));
  stock->setCustomName(CFSTR(""));
  stock->setCustomNameOnly(false);
  stock->setPunched(context == 0 ? 1 : kSettingMapUnsetValue);
}
