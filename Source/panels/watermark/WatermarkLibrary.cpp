// The watermark library file and its records.
//
// Process-wide state (owned here): gKeptLibrary, the library as a reader
// last found it.
#include "panels/watermark/WatermarkLibrary.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "services/LocalizedText.h"
#include "services/Preferences.h"
#include "services/UTF8Text.h"

namespace {

// The library file's permission bits: every user reads it, the folder's
// group (the printer administrators) shares it.
constexpr SInt32 kLibraryFileMode = 0664;

// ---- Strings -------------------------------------------------------------

std::optional<std::string> utf8(CFStringRef s) { return UTF8Text(s); }
CFStringRef createString(const std::string& s) { return CreateStringWithUTF8Text(s); }

// s cut to at most limit bytes, at the end of the last whole UTF-8
// character that fits.
std::string cutUTF8(std::string s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

bool isString(CFTypeRef v) { return v && CFGetTypeID(v) == CFStringGetTypeID(); }
bool isDictionary(CFTypeRef v) { return v && CFGetTypeID(v) == CFDictionaryGetTypeID(); }
bool isData(CFTypeRef v) { return v && CFGetTypeID(v) == CFDataGetTypeID(); }
bool isArray(CFTypeRef v) { return v && CFGetTypeID(v) == CFArrayGetTypeID(); }
bool isNumber(CFTypeRef v) { return v && CFGetTypeID(v) == CFNumberGetTypeID(); }

// "VK-<name>-VK": the form of a font subset's name.
bool isSubsetName(const std::string& name) {
  return name.size() >= 6 && name.compare(0, 3, "VK-") == 0 && name.compare(name.size() - 3, 3, "-VK") == 0;
}

// ---- The file --------------------------------------------------------------

enum class State {
  Unavailable,  // no folder, or no URL for the name
  Missing,      // no file yet
  Readable,     // a dictionary was read
  Unusable,     // there, but no property-list dictionary
  Untrusted     // anybody may change it, or it is no regular file
};

// The library as read for one call: its dictionary (owned; an empty new one
// unless Readable), its URL and path.
struct Library {
  State state = State::Unavailable;
  CFMutableDictionaryRef root = NULL;
  CFURLRef url = NULL;
  std::string path;

  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (root) CFRelease(root);
    if (url) CFRelease(url);
  }
};

std::optional<std::string> pathOf(CFURLRef url) {
  UInt8 buffer[8192];
  if (!CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(buffer));
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

CFMutableDictionaryRef newDictionary() {
  return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// Why a library anybody may change is not used; NULL when it may be.
const char* distrust(const std::string& path, const struct stat& file) {
  if (!S_ISREG(file.st_mode)) return "is no regular file";
  if (file.st_mode & S_IWOTH) return "may be changed by every user";
  struct stat folder;
  if (::stat(folderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_IWOTH))
    return "is in a folder every user may change";
  return NULL;
}

// What a call does with the library it reads: only looks (a reader, which
// may be handed the dictionary the last reader read) or changes it and
// writes it back (which needs a dictionary of its own).
enum class Use { Look, Change };

// The library as a reader last found it: the file's path and status when it
// was read, and its dictionary, which no one changes. A reader whose file
// still has the same device, inode, size, modification and change times
// takes it instead of reading and parsing the file again. The file is kept
// only when both its times had settled before the read began, that is lay
// further back than the file system's clock steps: any later change of the
// file (in place or by a new file put in its place) then gives it another
// time or inode, so a kept library is never older than the file. A time
// with a fraction of a second comes from a clock that steps a few
// milliseconds at the most (the kernel's tick), one without from a file
// system that keeps whole seconds (or two, as FAT's modification time).
// A write of this process drops it.
struct KeptLibrary {
  std::string path;
  struct stat file = {};
  CFDictionaryRef root = NULL;
};
KeptLibrary gKeptLibrary;
constexpr long kSettledNanosecondsFine = 100 * 1000 * 1000;         // 0.1 s
constexpr long kSettledNanosecondsWhole = 2L * 1000 * 1000 * 1000;  // 2 s

// True when the file time lay far enough before the moment.
bool settled(const struct timespec& time, const struct timespec& moment) {
  const long margin = time.tv_nsec != 0 ? kSettledNanosecondsFine : kSettledNanosecondsWhole;
  const long long before = (static_cast<long long>(moment.tv_sec) - time.tv_sec) * 1000000000LL +
                           (static_cast<long long>(moment.tv_nsec) - time.tv_nsec);
  return before >= margin;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void dropKeptLibrary() {
  if (gKeptLibrary.root) CFRelease(gKeptLibrary.root);
  gKeptLibrary = KeptLibrary{};
}

// Keeps what a reader read from the file of this status, when the file had
// settled before the read began.
void keepLibrary(const std::string& path, const struct stat& file, const struct timespec& readStart,
                 CFDictionaryRef root) {
  dropKeptLibrary();
  if (!settled(file.st_ctim, readStart) || !settled(file.st_mtim, readStart)) return;
  gKeptLibrary.path = path;
  gKeptLibrary.file = file;
  gKeptLibrary.root = static_cast<CFDictionaryRef>(CFRetain(root));
}

void readLibrary(CFStringRef fileName, Library* lib, Use use) {
  struct timespec readStart = {};
  clock_gettime(CLOCK_REALTIME, &readStart);
  lib->url = fileName ? CopyPreferenceFileURL(fileName) : NULL;
  std::optional<std::string> path = lib->url ? pathOf(lib->url) : std::nullopt;
  if (!path) return;
  lib->path = *path;
  struct stat st;
  if (::lstat(path->c_str(), &st) != 0) {
    lib->state = State::Missing;
    struct stat folder;
    // A new file would land in a folder anybody may change.
    if (::stat(folderOf(*path).c_str(), &folder) == 0 && (folder.st_mode & S_IWOTH)) {
      std::fprintf(stderr, "watermark library: %s is in a folder every user may change; not used\n", path->c_str());
      lib->state = State::Untrusted;
    }
    lib->root = newDictionary();
    return;
  }
  if (const char* why = distrust(*path, st)) {
    std::fprintf(stderr, "watermark library: %s %s; not used\n", path->c_str(), why);
    lib->state = State::Untrusted;
    lib->root = newDictionary();
    return;
  }
  if (use == Use::Look && gKeptLibrary.root && gKeptLibrary.path == *path && sameFile(gKeptLibrary.file, st)) {
    lib->state = State::Readable;
    lib->root = (CFMutableDictionaryRef)CFRetain(gKeptLibrary.root);  // only looked at
    return;
  }
  CFPropertyListRef plist = CopyXMLData(fileName);
  if (isDictionary(plist)) {
    lib->state = State::Readable;
    lib->root = (CFMutableDictionaryRef)plist;
    if (use == Use::Look) keepLibrary(*path, st, readStart, lib->root);
    return;
  }
  if (plist) CFRelease(plist);
  lib->state = State::Unusable;
  lib->root = newDictionary();
}

// Writes the library's dictionary back. An unusable file is first kept
// aside, so that what it held can still be recovered; an untrusted one is
// never replaced.
bool writeLibrary(Library* lib, const char* caller) {
  if (lib->state == State::Unavailable || lib->state == State::Untrusted) return false;
  dropKeptLibrary();
  if (lib->state == State::Unusable && !KeepPreferenceFileAside(lib->path, "does not hold a watermark library"))
    return false;
  CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, lib->root);
  if (!xml) return false;
  SInt32 mode = kLibraryFileMode;
  CFNumberRef modeNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &mode);
  CFMutableDictionaryRef properties = newDictionary();
  CFDictionarySetValue(properties, kCFURLFilePOSIXMode, modeNumber);
  CFRelease(modeNumber);
  SInt32 error = 0;
  const bool written = CFURLWriteDataAndPropertiesToResource(lib->url, xml, properties, &error);
  CFRelease(properties);
  CFRelease(xml);
  if (!written && caller) std::fprintf(stderr, "%s: Error %ld writing data to file\n", caller, static_cast<long>(error));
  if (written) lib->state = State::Readable;
  return written;
}

// ---- Records ---------------------------------------------------------------

// The record's number fields and their keys, in the order written.
struct FloatField {
  const char* key;
  float _WatermarkData::*field;
};
struct DoubleField {
  const char* key;
  double _WatermarkData::*field;
};
struct IntField {
  const char* key;
  SInt32 _WatermarkData::*field;
};
struct ColorField {
  const char* key;
  float (_WatermarkData::*color)[4];
  int component;
};
struct StringField {
  const char* key;
  std::string _WatermarkData::*field;
  size_t limit;
};

const StringField kStringFields[] = {
    {"textString", &_WatermarkData::text, kWatermarkStringBytes},
    {"filename", &_WatermarkData::fileName, kWatermarkStringBytes},
    {"filePath", &_WatermarkData::filePath, kWatermarkPathBytes},
    {"fontName", &_WatermarkData::fontName, kWatermarkStringBytes},
};
const FloatField kOffsetFields[] = {{"xOffset", &_WatermarkData::xOffset}, {"yOffset", &_WatermarkData::yOffset}};
const DoubleField kPositionFields[] = {{"xPos", &_WatermarkData::xPos}, {"yPos", &_WatermarkData::yPos}};
const IntField kIntFields[] = {
    {"angle", &_WatermarkData::angle}, {"density", &_WatermarkData::density}, {"scale", &_WatermarkData::scale},
    {"units", &_WatermarkData::units}, {"fontSize", &_WatermarkData::fontSize},
};
const ColorField kColorFields[] = {
    {"wellColorRed", &_WatermarkData::wellColor, 0},   {"wellColorGreen", &_WatermarkData::wellColor, 1},
    {"wellColorBlue", &_WatermarkData::wellColor, 2},  {"wellColorAlpha", &_WatermarkData::wellColor, 3},
    {"fontColorRed", &_WatermarkData::fontColor, 0},   {"fontColorGreen", &_WatermarkData::fontColor, 1},
    {"fontColorBlue", &_WatermarkData::fontColor, 2},  {"fontColorAlpha", &_WatermarkData::fontColor, 3},
};
const char kGlyphCountKey[] = "glyphCount";
const char kGlyphsKey[] = "glyphs";

class Key {
 public:
  explicit Key(const char* name) : s_(CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8)) {}
  ~Key() { CFRelease(s_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  operator CFStringRef() const { return s_; }

 private:
  CFStringRef s_;
};

void setNumber(CFMutableDictionaryRef dict, const char* key, CFNumberType type, const void* value) {
  CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, value);
  CFDictionarySetValue(dict, Key(key), number);
  CFRelease(number);
}

CFTypeRef valueOf(CFDictionaryRef dict, const char* key) { return CFDictionaryGetValue(dict, Key(key)); }

template <typename T>
void readNumber(CFDictionaryRef dict, const char* key, CFNumberType type, T* out) {
  CFTypeRef v = valueOf(dict, key);
  T value{};
  // An inexact conversion still gives the nearest value, which is kept.
  if (isNumber(v)) {
    CFNumberGetValue(static_cast<CFNumberRef>(v), type, &value);
    *out = value;
  }
}

CFMutableDictionaryRef createRecordDictionary(const _WatermarkData& r) {
  CFMutableDictionaryRef dict = newDictionary();
  for (const StringField& f : kStringFields) {
    CFStringRef s = createString(cutUTF8(r.*f.field, f.limit));
    if (!s) s = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, Key(f.key), s);
    CFRelease(s);
  }
  for (const FloatField& f : kOffsetFields) setNumber(dict, f.key, kCFNumberFloat32Type, &(r.*f.field));
  for (const DoubleField& f : kPositionFields) setNumber(dict, f.key, kCFNumberFloat64Type, &(r.*f.field));
  for (const IntField& f : kIntFields) setNumber(dict, f.key, kCFNumberSInt32Type, &(r.*f.field));
  for (const ColorField& f : kColorFields) setNumber(dict, f.key, kCFNumberFloat32Type, &(r.*f.color)[f.component]);
  if (!r.glyphs.empty()) {
    const SInt32 count = r.glyphCount();
    setNumber(dict, kGlyphCountKey, kCFNumberSInt32Type, &count);
    std::vector<UInt8> bytes;
    bytes.reserve(r.glyphs.size() * 2);
    for (UInt16 g : r.glyphs) {
      bytes.push_back(static_cast<UInt8>(g >> 8));
      bytes.push_back(static_cast<UInt8>(g & 0xFF));
    }
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFDictionarySetValue(dict, Key(kGlyphsKey), data);
    CFRelease(data);
  }
  return dict;
}

void readRecordDictionary(CFDictionaryRef dict, _WatermarkData* r) {
  for (const StringField& f : kStringFields) {
    CFTypeRef v = valueOf(dict, f.key);
    std::optional<std::string> s = isString(v) ? utf8(static_cast<CFStringRef>(v)) : std::nullopt;
    if (s) r->*f.field = cutUTF8(*s, f.limit);
  }
  for (const FloatField& f : kOffsetFields) readNumber(dict, f.key, kCFNumberFloat32Type, &(r->*f.field));
  for (const DoubleField& f : kPositionFields) readNumber(dict, f.key, kCFNumberFloat64Type, &(r->*f.field));
  for (const IntField& f : kIntFields) readNumber(dict, f.key, kCFNumberSInt32Type, &(r->*f.field));
  for (const ColorField& f : kColorFields) readNumber(dict, f.key, kCFNumberFloat32Type, &(r->*f.color)[f.component]);

  CFTypeRef glyphs = valueOf(dict, kGlyphsKey);
  if (!glyphs) return;  // none stored: the record's glyphs stay
  // A pair that does not agree (a count that is no exact 32-bit number, or
  // is not half the data's size) reads as no glyphs.
  r->glyphs.clear();
  CFTypeRef countValue = valueOf(dict, kGlyphCountKey);
  SInt32 count = -1;
  if (!isData(glyphs) || !isNumber(countValue) ||
      !CFNumberGetValue(static_cast<CFNumberRef>(countValue), kCFNumberSInt32Type, &count) || count < 0 ||
      static_cast<CFIndex>(count) * 2 != CFDataGetLength(static_cast<CFDataRef>(glyphs)))
    return;
  const UInt8* bytes = CFDataGetBytePtr(static_cast<CFDataRef>(glyphs));
  r->glyphs.reserve(static_cast<size_t>(count));
  for (SInt32 i = 0; i < count; ++i)
    r->glyphs.push_back(static_cast<UInt16>((bytes[2 * i] << 8) | bytes[2 * i + 1]));
}

// The string elements of an array, as a new mutable array.
CFMutableArrayRef copyStrings(CFArrayRef list) {
  CFMutableArrayRef out = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  const CFIndex n = CFArrayGetCount(list);
  for (CFIndex i = 0; i < n; ++i) {
    CFTypeRef v = CFArrayGetValueAtIndex(list, i);
    if (isString(v)) CFArrayAppendValue(out, v);
  }
  return out;
}

bool reservedName(CFDictionaryRef root, CFStringRef name) {
  std::optional<std::string> s = utf8(name);
  if (!s || s->empty() || isSubsetName(*s)) return true;
  if (CFStringCompare(name, kWatermarkListEntriesKey, 0) == kCFCompareEqualTo) return true;
  return root && isData(CFDictionaryGetValue(root, name));
}

}  // namespace

Boolean loadWatermarkList(CFStringRef fileName, ControlRef dataBrowser, CFMutableArrayRef* out) {
  if (!fileName || !out) return false;
  *out = NULL;
  Library lib;
  readLibrary(fileName, &lib, Use::Look);
  if (lib.state != State::Readable) return false;
  CFTypeRef list = CFDictionaryGetValue(lib.root, kWatermarkListEntriesKey);
  if (!isArray(list)) return false;
  *out = copyStrings(static_cast<CFArrayRef>(list));
  if (dataBrowser) {
    const CFIndex n = CFArrayGetCount(*out);
    std::vector<DataBrowserItemID> items;
    for (CFIndex i = 0; i < n; ++i)
      items.push_back(reinterpret_cast<DataBrowserItemID>(CFArrayGetValueAtIndex(*out, i)));
    AddDataBrowserItems(dataBrowser, kDataBrowserNoItem, static_cast<ItemCount>(items.size()), items.data(),
                        kDataBrowserItemNoProperty);
    UpdateDataBrowserItems(dataBrowser, kDataBrowserNoItem, static_cast<ItemCount>(items.size()), items.data(),
                           kDataBrowserItemNoProperty, kDataBrowserNoItem);
  }
  return true;
}

Boolean saveWatermarkList(CFStringRef fileName, CFArrayRef list) {
  if (!fileName || !list) return false;
  Library lib;
  readLibrary(fileName, &lib, Use::Change);
  CFMutableArrayRef strings = copyStrings(list);
  CFDictionarySetValue(lib.root, kWatermarkListEntriesKey, strings);
  CFRelease(strings);
  return writeLibrary(&lib, "saveWatermarkList");
}

Boolean loadWatermarkData(CFStringRef fileName, CFStringRef name, _WatermarkData* record) {
  if (!record) return false;
  Library lib;
  if (fileName && name) readLibrary(fileName, &lib, Use::Look);
  CFTypeRef dict = lib.state == State::Readable ? CFDictionaryGetValue(lib.root, name) : NULL;
  if (!isDictionary(dict) || CFStringCompare(name, kWatermarkListEntriesKey, 0) == kCFCompareEqualTo) {
    *record = _WatermarkData{};
    return false;
  }
  readRecordDictionary(static_cast<CFDictionaryRef>(dict), record);
  return true;
}

Boolean saveWatermarkData(CFStringRef fileName, const _WatermarkData* record) {
  if (!fileName || !record) return false;
  CFStringRef name = createString(record->name());
  if (!name) return false;
  Library lib;
  readLibrary(fileName, &lib, Use::Change);
  Boolean written = false;
  if (reservedName(lib.state == State::Readable ? lib.root : NULL, name)) {
    std::fprintf(stderr, "saveWatermarkData: \"%s\" cannot name a watermark; not saved\n", record->name().c_str());
  } else {
    CFMutableDictionaryRef dict = createRecordDictionary(*record);
    CFDictionarySetValue(lib.root, name, dict);
    CFRelease(dict);
    written = writeLibrary(&lib, "saveWatermarkData");
  }
  CFRelease(name);
  return written;
}

Boolean removeWatermarkData(CFStringRef fileName, CFStringRef name) {
  if (!fileName || !name) return false;
  Library lib;
  readLibrary(fileName, &lib, Use::Change);
  if (lib.state != State::Readable) return false;
  // Only a record goes: font data and the list stay under their keys.
  if (isDictionary(CFDictionaryGetValue(lib.root, name)) &&
      CFStringCompare(name, kWatermarkListEntriesKey, 0) != kCFCompareEqualTo)
    CFDictionaryRemoveValue(lib.root, name);
  CFTypeRef list = CFDictionaryGetValue(lib.root, kWatermarkListEntriesKey);
  if (isArray(list)) {
    CFMutableArrayRef strings = copyStrings(static_cast<CFArrayRef>(list));
    const CFIndex n = CFArrayGetCount(strings);
    for (CFIndex i = 0; i < n; ++i)
      if (CFStringCompare(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i)), name, 0) ==
          kCFCompareEqualTo) {
        CFArrayRemoveValueAtIndex(strings, i);
        break;
      }
    CFDictionarySetValue(lib.root, kWatermarkListEntriesKey, strings);
    CFRelease(strings);
  }
  return writeLibrary(&lib, "removeWatermarkData");
}

Boolean storeFontData(CFStringRef fileName, CFStringRef name, CFDataRef data) {
  if (!fileName || !name || !isData(data)) return false;
  Library lib;
  readLibrary(fileName, &lib, Use::Change);
  if (lib.state != State::Readable) return false;
  CFTypeRef old = CFDictionaryGetValue(lib.root, name);
  if (CFStringCompare(name, kWatermarkListEntriesKey, 0) == kCFCompareEqualTo || (old && !isData(old))) {
    std::optional<std::string> s = utf8(name);
    std::fprintf(stderr, "storeFontData: \"%s\" names no font program of the library; not stored\n",
                 s.value_or("").c_str());
    return false;
  }
  CFDictionarySetValue(lib.root, name, data);
  return writeLibrary(&lib, "storeFontData");
}

Boolean loadFontData(CFStringRef fileName, CFStringRef name, CFMutableDataRef out) {
  if (!fileName || !name || !out) return false;
  Library lib;
  readLibrary(fileName, &lib, Use::Look);
  if (lib.state != State::Readable) return false;
  CFTypeRef data = CFDictionaryGetValue(lib.root, name);
  if (!isData(data)) return false;
  CFDataAppendBytes(out, CFDataGetBytePtr(static_cast<CFDataRef>(data)), CFDataGetLength(static_cast<CFDataRef>(data)));
  return true;
}

Boolean IsReservedWatermarkName(CFStringRef fileName, CFStringRef name) {
  if (!name) return true;
  Library lib;
  if (fileName) readLibrary(fileName, &lib, Use::Look);
  return reservedName(lib.state == State::Readable ? lib.root : NULL, name);
}

void CreateDefaultWatermarks(CFBundleRef bundle) {
  struct Default {
    CFStringRef key;
    double xPos, yPos;
  };
  static const Default kDefaults[] = {
      {CFSTR("DraftWatermark"), 280.627441, 311.049927},
      {CFSTR("ConfidentialWatermark"), 201.350601, 231.773102},
      {CFSTR("CopyWatermark"), 276.36319, 306.785675},
  };
  _WatermarkData record;
  record.kind = kWatermarkKindText;
  record.angle = 45;
  record.density = 25;
  record.scale = 100;
  record.fontName = "ArialMT";
  record.fontSize = 72;
  const float fontColor[4] = {0.75f, 0.75f, 1.0f, 1.0f}, wellColor[4] = {0, 0, 1.0f, 1.0f};
  std::memcpy(record.fontColor, fontColor, sizeof fontColor);
  std::memcpy(record.wellColor, wellColor, sizeof wellColor);
  record.units = kWatermarkUnitsInches;

  CFMutableArrayRef names = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  for (const Default& d : kDefaults) {
    CFStringRef text = bundle ? CFBundleCopyLocalizedString(bundle, d.key, kLocalizedStringNotFound, NULL) : NULL;
    if (!text) text = CFStringCreateCopy(kCFAllocatorDefault, kLocalizedStringNotFound);
    record.text = cutUTF8(utf8(text).value_or(""), kWatermarkStringBytes);
    CFRelease(text);
    CFStringRef name = createString(record.text);
    if (!name) continue;
    CFArrayAppendValue(names, name);
    CFRelease(name);
    record.xPos = d.xPos;
    record.yPos = d.yPos;
    saveWatermarkData(kWatermarkLibraryFileName, &record);
  }
  saveWatermarkList(kWatermarkLibraryFileName, names);
  CFRelease(names);
}
