// Bundles: the folder layout, the information dictionary, resource and
// strings-table lookup, and loading the shared object.
//
// Process-wide state (this file): the bundle registry, every live bundle by
// its canonical path (bundleRegistry, guarded by registryMutex), and the
// main bundle (made on first use, never freed).
//
// A bundle's code stays mapped when the bundle is freed: function pointers
// and plug-in instances handed out may still be in use, and the last release
// may well come from inside that code. Only CFBundleUnloadExecutable unmaps
// it, and it refuses while the bundle's factories have live instances.
#include "platform/cf/CFBundle.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/CFArray.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"
#include "platform/cf/StringsTable.h"

namespace cf {
// Provided by the plug-in registry (CFPlugIn.cpp).
void plugInBundleWillBeFreed(CFBundleRef bundle);
bool plugInHasLiveInstances(CFBundleRef bundle);
}  // namespace cf

namespace {

namespace fs = std::filesystem;
using DictionaryRef = cf::Ref<const __CFDictionary>;
using StringRef = cf::Ref<const __CFString>;

// Localization folders, in the order they are searched.
const char* const kLocalizations[] = {"English.lproj", "en.lproj", "Base.lproj"};

// Information and strings files larger than this are refused.
constexpr std::uintmax_t kMaxFileSize = 16 * 1024 * 1024;

DictionaryRef emptyDictionary() {
  return DictionaryRef::adopt(
      CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// The whole of a regular file, or nothing.
std::optional<std::string> readFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec || size > kMaxFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

cf::Ref<const __CFData> makeData(const std::string& bytes) {
  return cf::Ref<const __CFData>::adopt(
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size())));
}

CFURLRef makeURL(const std::string& path, bool isDirectory) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                 static_cast<CFIndex>(path.size()), isDirectory);
}

CFURLRef makeURLForExisting(const std::string& path) {
  std::error_code ec;
  return makeURL(path, fs::is_directory(path, ec));
}

// The text of a CFString, or nothing when it is not a string or holds a NUL
// (which no file name can).
std::optional<std::string> fileNameText(CFStringRef str) {
  if (!cf::asString(str)) return std::nullopt;
  std::string text = cf::stringToUTF8(str);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

// True when the relative path stays below the folder it is taken from: not
// absolute, and no ".." reaches above its start.
bool staysInside(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return false;
  int depth = 0;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// The canonical path of the running executable; empty when unknown.
std::string executablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// "M.m.b[dabf]n" packed as CFBundleGetVersionNumber describes; 0 when the
// text is not of that form.
UInt32 parseVersion(const std::string& v) {
  size_t i = 0;
  auto digits = [&](size_t maxCount, unsigned* value) {
    size_t begin = i;
    *value = 0;
    while (i < v.size() && i - begin < maxCount && v[i] >= '0' && v[i] <= '9') *value = *value * 10 + (v[i++] - '0');
    return i > begin;
  };
  unsigned major = 0, minor = 0, bug = 0, revision = 0;
  if (!digits(2, &major)) return 0;
  if (i < v.size() && v[i] == '.') {
    ++i;
    if (!digits(1, &minor)) return 0;
    if (i < v.size() && v[i] == '.') {
      ++i;
      if (!digits(1, &bug)) return 0;
    }
  }
  unsigned stage = 0x80;
  if (i < v.size()) {
    switch (v[i]) {
      case 'd': stage = 0x20; break;
      case 'a': stage = 0x40; break;
      case 'b': stage = 0x60; break;
      case 'f': stage = 0x80; break;
      default: return 0;
    }
    ++i;
    if (!digits(3, &revision) || revision > 255) return 0;
  }
  if (i != v.size()) return 0;
  return ((major / 10) << 28) | ((major % 10) << 24) | (minor << 20) | (bug << 16) | (stage << 8) | revision;
}

}  // namespace

struct __CFBundle final : cf::Object {
  // path: canonical folder; flat: resources and executable sit in the folder.
  __CFBundle(std::string folder, bool flat, bool main);
  ~__CFBundle() override;

  std::string describe() const override { return "<CFBundle " + path + ">"; }

  // The table's dictionary, read on first use; NULL when the table is
  // missing or malformed.
  CFDictionaryRef stringsTable(const std::string& table);
  // stringsTable("Localizable"), found without building its name: every
  // localized text of a product is looked up in it.
  CFDictionaryRef localizableTable();
  // The file of a resource below Resources (then the localization folders);
  // relative has been checked with staysInside().
  std::optional<std::string> findResource(const std::string& relative) const;
  // Contents/Linux/<CFBundleExecutable>, or nothing when the bundle names no
  // usable executable.
  std::optional<std::string> executableFile() const;
  bool load();
  void* symbol(CFStringRef name);

  const std::string path;
  const std::string resourcesPath;
  const std::string executableFolder;
  const bool isMain;
  DictionaryRef info;  // never NULL; set once by the creator

  std::mutex lock;  // guards what follows
  std::map<std::string, DictionaryRef> tables;
  // The resources found so far, by their path below Resources: a loaded
  // bundle's resources stay where they are, so each is searched for once
  // (a resource not found is searched for again on the next request).
  std::map<std::string, cf::Ref<const __CFURL>> resourceURLs;
  bool localizableRead = false;
  CFDictionaryRef localizable = nullptr;  // tables' "Localizable", once read
  void* handle = nullptr;
};

namespace {

// Process-wide: every live bundle by canonical path.
std::mutex registryMutex;
std::map<std::string, __CFBundle*>& bundleRegistry() {
  static auto* registry = new std::map<std::string, __CFBundle*>();
  return *registry;
}

__CFBundle* asBundle(CFBundleRef bundle) { return cf::isType(bundle, cf::kTypeIDBundle) ? bundle : nullptr; }

// The information dictionary in a file, or an empty one (with a line on
// standard error unless the file is simply missing and quiet is set).
DictionaryRef readInfoDictionary(const std::string& file, bool quietWhenMissing) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (!quietWhenMissing) std::fprintf(stderr, "CFBundle: no information dictionary at %s\n", file.c_str());
    return emptyDictionary();
  }
  std::optional<std::string> bytes = readFile(file);
  if (!bytes) {
    std::fprintf(stderr, "CFBundle: cannot read the information dictionary %s\n", file.c_str());
    return emptyDictionary();
  }
  auto data = makeData(*bytes);
  CFStringRef error = nullptr;
  cf::Ref<const void> plist = cf::Ref<const void>::adopt(
      data ? CFPropertyListCreateFromXMLData(nullptr, data.get(), kCFPropertyListImmutable, &error) : nullptr);
  StringRef errorText = StringRef::adopt(error);
  if (!plist || CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) {
    std::fprintf(stderr, "CFBundle: malformed information dictionary %s%s%s\n", file.c_str(),
                 errorText ? ": " : "", errorText ? cf::stringToUTF8(errorText.get()).c_str() : "");
    return emptyDictionary();
  }
  return DictionaryRef::adopt(static_cast<CFDictionaryRef>(plist.release()));
}

// Finds a live bundle for a canonical path, or makes and registers one.
CFBundleRef findOrCreate(const std::string& folder, bool main) {
  std::error_code ec;
  const bool flat = !fs::is_directory(folder + "/Contents", ec);
  {
    std::lock_guard<std::mutex> guard(registryMutex);
    auto it = bundleRegistry().find(folder);
    // A bundle whose last reference is going is not handed out again.
    if (it != bundleRegistry().end() && it->second->retainCount() > 0) {
      it->second->retain();
      return it->second;
    }
  }
  auto bundle = std::make_unique<__CFBundle>(folder, flat, main);
  const std::string infoFile = (flat ? folder : folder + "/Contents") + "/Info.plist";
  bundle->info = readInfoDictionary(infoFile, main);
  std::lock_guard<std::mutex> guard(registryMutex);
  auto& slot = bundleRegistry()[folder];
  // Another thread may have made the same bundle meanwhile: answer that one.
  if (slot && slot->retainCount() > 0) {
    slot->retain();
    return slot;
  }
  slot = bundle.get();
  return bundle.release();
}

}  // namespace

__CFBundle::__CFBundle(std::string folder, bool flat, bool main)
    : cf::Object(cf::kTypeIDBundle),
      path(std::move(folder)),
      resourcesPath(flat ? path : path + "/Contents/Resources"),
      executableFolder(flat ? path : path + "/Contents/Linux"),
      isMain(main) {}

__CFBundle::~__CFBundle() {
  cf::plugInBundleWillBeFreed(this);
  std::lock_guard<std::mutex> guard(registryMutex);
  auto it = bundleRegistry().find(path);
  if (it != bundleRegistry().end() && it->second == this) bundleRegistry().erase(it);
}

CFDictionaryRef __CFBundle::stringsTable(const std::string& table) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = tables.find(table);
  if (it != tables.end()) return it->second.get();
  DictionaryRef result;
  std::optional<std::string> file = staysInside(table + ".strings") ? findResource(table + ".strings") : std::nullopt;
  if (file) {
    std::optional<std::string> bytes = readFile(*file);
    auto data = bytes ? makeData(*bytes) : cf::Ref<const __CFData>();
    std::string error = bytes ? std::string() : std::string("cannot be read");
    if (data) result = DictionaryRef::adopt(cf::CreateStringsTableFromData(data.get(), &error));
    if (!result) std::fprintf(stderr, "CFBundle: strings table %s is malformed: %s\n", file->c_str(), error.c_str());
  }
  return tables.emplace(table, std::move(result)).first->second.get();
}

CFDictionaryRef __CFBundle::localizableTable() {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (localizableRead) return localizable;
  }
  CFDictionaryRef table = stringsTable("Localizable");
  std::lock_guard<std::mutex> guard(lock);
  localizable = table;
  localizableRead = true;
  return table;
}

std::optional<std::string> __CFBundle::findResource(const std::string& relative) const {
  std::error_code ec;
  std::string candidate = resourcesPath + "/" + relative;
  if (fs::exists(candidate, ec)) return candidate;
  for (const char* localization : kLocalizations) {
    candidate = resourcesPath + "/" + localization + "/" + relative;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> __CFBundle::executableFile() const {
  if (isMain) {
    std::string exe = executablePath();
    return exe.empty() ? std::nullopt : std::optional<std::string>(exe);
  }
  auto name = fileNameText(static_cast<CFStringRef>(CFDictionaryGetValue(info.get(), kCFBundleExecutableKey)));
  if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
    return std::nullopt;
  std::error_code ec;
  std::string file = executableFolder + "/" + *name;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

bool __CFBundle::load() {
  std::lock_guard<std::mutex> guard(lock);
  if (handle) return true;
  if (isMain) {
    // The program itself: always loaded.
    handle = dlopen(nullptr, RTLD_NOW);
    return handle != nullptr;
  }
  std::optional<std::string> file = executableFile();
  if (!file) {
    std::fprintf(stderr, "CFBundle: %s has no executable to load\n", path.c_str());
    return false;
  }
  dlerror();
  handle = dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    std::fprintf(stderr, "CFBundle: cannot load %s: %s\n", file->c_str(), why ? why : "unknown error");
    return false;
  }
  return true;
}

void* __CFBundle::symbol(CFStringRef name) {
  std::optional<std::string> text = fileNameText(name);
  if (!text || text->empty() || !load()) return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  return handle ? dlsym(handle, text->c_str()) : nullptr;
}

extern "C" {

const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleDevelopmentRegionKey = CFSTR("CFBundleDevelopmentRegion");

CFTypeID CFBundleGetTypeID(void) { return cf::kTypeIDBundle; }

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (!bundleURL) return nullptr;
  char buffer[PATH_MAX];
  if (!CFURLGetFileSystemRepresentation(bundleURL, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
    return nullptr;
  std::error_code ec;
  fs::path folder = fs::canonical(buffer, ec);
  if (ec || !fs::is_directory(folder, ec)) return nullptr;
  return findOrCreate(folder.string(), false);
}

CFBundleRef CFBundleGetMainBundle(void) {
  // Process-wide: the main bundle, made on first use and never freed.
  static CFBundleRef mainBundle = [] () -> CFBundleRef {
    std::string exe = executablePath();
    if (exe.empty()) return nullptr;
    fs::path folder = fs::path(exe).parent_path();
    if (folder.filename() == "Linux" && folder.parent_path().filename() == "Contents")
      folder = folder.parent_path().parent_path();
    CFBundleRef bundle = findOrCreate(folder.string(), true);
    if (bundle) asBundle(bundle)->makeImmortal();
    return bundle;
  }();
  return mainBundle;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (!cf::asString(bundleID)) return nullptr;
  CFBundleGetMainBundle();
  std::lock_guard<std::mutex> guard(registryMutex);
  for (const auto& [path, bundle] : bundleRegistry()) {
    if (bundle->retainCount() > 0 && CFEqual(CFBundleGetIdentifier(bundle), bundleID)) return bundle;
  }
  return nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  return b ? b->info.get() : nullptr;
}

CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  return b ? b->stringsTable("InfoPlist") : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  __CFBundle* b = asBundle(bundle);
  if (!b || !key) return nullptr;
  if (CFDictionaryRef local = b->stringsTable("InfoPlist")) {
    if (CFTypeRef value = CFDictionaryGetValue(local, key)) return value;
  }
  return CFDictionaryGetValue(b->info.get(), key);
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  if (!b) return nullptr;
  CFTypeRef id = CFDictionaryGetValue(b->info.get(), kCFBundleIdentifierKey);
  return cf::asString(static_cast<CFStringRef>(id));
}

UInt32 CFBundleGetVersionNumber(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  if (!b) return 0;
  CFTypeRef version = CFDictionaryGetValue(b->info.get(), kCFBundleVersionKey);
  if (CFGetTypeID(version) == CFNumberGetTypeID()) {
    UInt32 number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(version), kCFNumberSInt32Type, &number);
    return number;
  }
  if (!cf::asString(static_cast<CFStringRef>(version))) return 0;
  return parseVersion(cf::stringToUTF8(static_cast<CFStringRef>(version)));
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  return b ? makeURL(b->path, true) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  return b ? makeURL(b->resourcesPath, true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  std::optional<std::string> file = b ? b->executableFile() : std::nullopt;
  return file ? makeURL(*file, false) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
  __CFBundle* b = asBundle(bundle);
  std::optional<std::string> name = fileNameText(resourceName);
  if (!b || !name || name->empty()) return nullptr;
  std::string relative = *name;
  if (resourceType) {
    std::optional<std::string> type = fileNameText(resourceType);
    if (!type) return nullptr;
    if (!type->empty() && type->front() == '.') type->erase(0, 1);
    if (!type->empty()) relative += "." + *type;
  }
  if (subDirName) {
    std::optional<std::string> subDir = fileNameText(subDirName);
    if (!subDir || (!subDir->empty() && !staysInside(*subDir))) return nullptr;
    if (!subDir->empty()) relative = *subDir + "/" + relative;
  }
  if (!staysInside(relative)) return nullptr;
  {
    std::lock_guard<std::mutex> guard(b->lock);
    auto it = b->resourceURLs.find(relative);
    if (it != b->resourceURLs.end()) return static_cast<CFURLRef>(CFRetain(it->second.get()));
  }
  std::optional<std::string> file = b->findResource(relative);
  CFURLRef url = file ? makeURLForExisting(*file) : nullptr;
  if (url) {
    std::lock_guard<std::mutex> guard(b->lock);
    b->resourceURLs.emplace(relative, cf::Ref<const __CFURL>::retain(url));
  }
  return url;
}

CFArrayRef CFBundleCopyResourceURLsOfType(CFBundleRef bundle, CFStringRef resourceType, CFStringRef subDirName) {
  __CFBundle* b = asBundle(bundle);
  if (!b) return nullptr;
  cf::Ref<struct __CFArray> result = cf::Ref<struct __CFArray>::adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
  std::optional<std::string> type = resourceType ? fileNameText(resourceType) : std::string();
  std::optional<std::string> subDir = subDirName ? fileNameText(subDirName) : std::string();
  if (!result || !type || !subDir || (!subDir->empty() && !staysInside(*subDir))) return result.release();
  if (!type->empty() && type->front() == '.') type->erase(0, 1);
  const std::string suffix = type->empty() ? std::string() : "." + *type;

  std::vector<std::string> folders{b->resourcesPath};
  for (const char* localization : kLocalizations) folders.push_back(b->resourcesPath + "/" + localization);
  std::map<std::string, std::string> found;  // file name -> path; the first folder wins
  for (const std::string& folder : folders) {
    std::error_code ec;
    fs::path dir = subDir->empty() ? fs::path(folder) : fs::path(folder) / *subDir;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string fileName = it->path().filename().string();
      if (fileName.size() <= suffix.size() || fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix))
        continue;
      found.emplace(fileName, it->path().string());
    }
  }
  for (const auto& [fileName, file] : found) {
    cf::Ref<const __CFURL> url = cf::Ref<const __CFURL>::adopt(makeURLForExisting(file));
    if (url) CFArrayAppendValue(result.get(), url.get());
  }
  return result.release();
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
  if (!cf::asString(key)) return static_cast<CFStringRef>(CFRetain(cf::asString(value) ? value : CFSTR("")));
  __CFBundle* b = asBundle(bundle);
  CFDictionaryRef strings = nullptr;
  if (b && (!tableName || tableName == CFSTR("Localizable"))) {
    strings = b->localizableTable();
  } else if (b) {
    std::optional<std::string> table = fileNameText(tableName);
    if (table && table->empty()) table = "Localizable";
    if (table) strings = b->stringsTable(*table);
  }
  CFTypeRef found = strings ? CFDictionaryGetValue(strings, key) : nullptr;
  if (cf::asString(static_cast<CFStringRef>(found))) return static_cast<CFStringRef>(CFRetain(found));
  if (cf::asString(value) && CFStringGetLength(value) > 0) return static_cast<CFStringRef>(CFRetain(value));
  return static_cast<CFStringRef>(CFRetain(key));
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  return b && b->load();
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  if (!b) return false;
  std::lock_guard<std::mutex> guard(b->lock);
  return b->handle != nullptr || b->isMain;
}

void CFBundleUnloadExecutable(CFBundleRef bundle) {
  __CFBundle* b = asBundle(bundle);
  if (!b || b->isMain) return;
  if (cf::plugInHasLiveInstances(bundle)) {
    std::fprintf(stderr, "CFBundle: %s is not unloaded: its plug-in instances are still alive\n", b->path.c_str());
    return;
  }
  std::lock_guard<std::mutex> guard(b->lock);
  if (b->handle) dlclose(b->handle);
  b->handle = nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  __CFBundle* b = asBundle(bundle);
  return b ? b->symbol(functionName) : nullptr;
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
  __CFBundle* b = asBundle(bundle);
  return b ? b->symbol(symbolName) : nullptr;
}

}  // extern "C"
