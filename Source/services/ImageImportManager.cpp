#include "services/ImageImportManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Process-wide state of this file:
// - sFolderCaches: per indexed folder (by its path), the index and the
//   importers, icons and images made from it, kept for the life of the
//   process: a bundle's resources never change while it is loaded, so every
//   pane after the first finds its artwork without a file-system walk or a
//   decode;
// - sLiveManager: the instance whose caches the lookups answer from (the
//   newest; NULL once it is deleted);
// - sIconDrawHandler: the draw handler InitializeIcon installs, made on first
//   use.

namespace {

using Name = std::u16string;

Name nameOf(CFStringRef s) {
  Name out;
  if (!s) return out;
  CFIndex length = CFStringGetLength(s);
  out.resize(static_cast<size_t>(length));
  if (length > 0) CFStringGetCharacters(s, CFRangeMake(0, length), reinterpret_cast<UniChar*>(out.data()));
  return out;
}

struct ImporterCloser {
  void operator()(GraphicsImportComponent ci) const { CloseComponent(ci); }
};
struct IconReleaser {
  void operator()(IconRef icon) const { ReleaseIconRef(icon); }
};
struct ImageReleaser {
  void operator()(CGImageRef image) const { CGImageRelease(image); }
};

}  // namespace

struct ImageImportManager::Caches {
  std::map<Name, FSSpec> fsSpecs;
  std::map<Name, std::unique_ptr<ComponentInstanceRecord, ImporterCloser>> components;
  std::map<Name, std::unique_ptr<OpaqueIconRef, IconReleaser>> icons;
  std::map<Name, std::unique_ptr<CGImage, ImageReleaser>> images;
};

namespace {

ImageImportManager* sLiveManager = nullptr;
EventHandlerUPP sIconDrawHandler = nullptr;

std::map<std::string, std::unique_ptr<ImageImportManager::Caches>>& folderCaches() {
  static auto* caches = new std::map<std::string, std::unique_ptr<ImageImportManager::Caches>>();
  return *caches;
}

// One file met by the walk: its name and its path below the folder.
struct WalkedFile {
  Name name;
  FSSpec spec;
  bool localized;  // below a "*.lproj" folder of the top level
};

struct Walk {
  size_t rootLength;  // bytes of the folder's path, with its trailing '/'
  std::vector<WalkedFile> files;
};

bool isLocalizedFolder(std::string_view relative) {
  size_t slash = relative.find('/');
  if (slash == std::string_view::npos) return false;  // a file of the top level
  std::string_view first = relative.substr(0, slash);
  constexpr std::string_view suffix = ".lproj";
  return first.size() > suffix.size() && first.substr(first.size() - suffix.size()) == suffix;
}

Boolean collectFile(Boolean, ItemCount, const FSCatalogInfo* info, const FSRef*, const FSSpec* spec,
                    const HFSUniStr255* name, void* data) {
  auto* walk = static_cast<Walk*>(data);
  if (!info || !spec || !name) return false;
  if (info->nodeFlags & kFSNodeIsDirectoryMask) return false;
  std::string_view path(spec->path);
  std::string_view relative = path.size() > walk->rootLength ? path.substr(walk->rootLength) : std::string_view();
  walk->files.push_back(
      WalkedFile{Name(reinterpret_cast<const char16_t*>(name->unicode), name->length), *spec, isLocalizedFolder(relative)});
  return false;
}

}  // namespace

ImageImportManager::ImageImportManager(const FSRef& folder) : caches_(nullptr) {
  std::unique_ptr<Caches>& shared = folderCaches()[folder.path];
  if (!shared) shared = index(folder);
  caches_ = shared.get();
  sLiveManager = this;
}

std::unique_ptr<ImageImportManager::Caches> ImageImportManager::index(const FSRef& folder) {
  auto caches = std::make_unique<Caches>();
  Walk walk{std::strlen(folder.path), {}};
  if (walk.rootLength > 0 && folder.path[walk.rootLength - 1] != '/') ++walk.rootLength;
  OSErr err = FSIterateContainer(&folder, 0, kFSCatInfoNodeFlags, true, true, collectFile, &walk);
  if (err != noErr) std::fprintf(stderr, "ImageImportManager: cannot index %s (%d)\n", folder.path, err);
  // The walk is in name order within each folder; the language folders go
  // after the unlocalized ones so that a localized file replaces a shared
  // one of the same name on every machine alike.
  std::stable_partition(walk.files.begin(), walk.files.end(), [](const WalkedFile& f) { return !f.localized; });
  for (WalkedFile& file : walk.files) caches->fsSpecs[std::move(file.name)] = file.spec;
  return caches;
}

ImageImportManager::~ImageImportManager() {
  if (sLiveManager == this) sLiveManager = nullptr;
}

size_t ImageImportManager::indexedCount() { return sLiveManager ? sLiveManager->caches_->fsSpecs.size() : 0; }

namespace {

// The cached object for the name, else the one open makes from the indexed
// file (then cached); NULL when the name is not indexed or open fails.
template <typename Cache, typename Open>
typename Cache::mapped_type::pointer cachedLookup(const std::map<Name, FSSpec>& index, Cache& cache,
                                                  CFStringRef fileName, Open open) {
  if (!fileName) return nullptr;
  Name name = nameOf(fileName);
  if (auto cached = cache.find(name); cached != cache.end()) return cached->second.get();
  auto file = index.find(name);
  if (file == index.end()) return nullptr;
  typename Cache::mapped_type::pointer made = open(file->second);
  if (made) cache[name].reset(made);
  return made;
}

GraphicsImportComponent openImporter(const FSSpec& file) {
  GraphicsImportComponent importer = nullptr;
  if (GetGraphicsImporterForFileWithFlags(&file, &importer, kDontUseValidateToFindGraphicsImporter) != noErr)
    return nullptr;
  return importer;
}

IconRef readIcon(const FSSpec& file) {
  IconFamilyHandle family = nullptr;
  if (ReadIconFile(&file, &family) != noErr || !family) return nullptr;
  IconRef icon = nullptr;
  OSStatus st = GetIconRefFromIconFamilyPtr(*family, GetHandleSize(reinterpret_cast<Handle>(family)), &icon);
  DisposeHandle(reinterpret_cast<Handle>(family));
  return st == noErr ? icon : nullptr;
}

CGImageRef decodeImage(const FSSpec& file) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(file.path),
                                                         static_cast<CFIndex>(std::strlen(file.path)), false);
  if (!url) return nullptr;
  CGImageSourceRef source = CGImageSourceCreateWithURL(url, nullptr);
  CFRelease(url);
  if (!source) return nullptr;
  CGImageRef image = nullptr;
  if (CGImageSourceGetStatus(source) == kCGImageStatusComplete) image = CGImageSourceCreateImageAtIndex(source, 0, nullptr);
  CFRelease(source);
  return image;
}

}  // namespace

GraphicsImportComponent ImageImportManager::componentForFilename(CFStringRef fileName) {
  if (!sLiveManager) return nullptr;
  Caches& caches = *sLiveManager->caches_;
  return cachedLookup(caches.fsSpecs, caches.components, fileName, openImporter);
}

IconRef ImageImportManager::iconForFilename(CFStringRef fileName) {
  if (!sLiveManager) return nullptr;
  Caches& caches = *sLiveManager->caches_;
  return cachedLookup(caches.fsSpecs, caches.icons, fileName, readIcon);
}

CGImageRef ImageImportManager::imageForFilename(CFStringRef fileName) {
  if (!sLiveManager) return nullptr;
  Caches& caches = *sLiveManager->caches_;
  return cachedLookup(caches.fsSpecs, caches.images, fileName, decodeImage);
}

OSStatus DrawImage(CFStringRef fileName, ControlRef control, Boolean noErase) {
  if (!control) return noErr;
  WindowRef window = GetControlOwner(control);
  CGrafPtr port = window ? GetWindowPort(window) : nullptr;
  if (!port) return noErr;
  Rect bounds;
  GetControlBounds(control, &bounds);
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  SetPort(port);
  if (!noErase) EraseRect(&bounds);
  if (GraphicsImportComponent importer = ImageImportManager::componentForFilename(fileName)) {
    Rect natural;
    if (GraphicsImportGetNaturalBounds(importer, &natural) == noErr) {
      // Centred; a picture larger than the control overhangs it equally on
      // both sides (halves rounded toward zero).
      const int width = natural.right - natural.left;
      const int height = natural.bottom - natural.top;
      const int left = bounds.left + (bounds.right - bounds.left - width) / 2;
      const int top = bounds.top + (bounds.bottom - bounds.top - height) / 2;
      Rect destination;
      SetRect(&destination, static_cast<short>(left), static_cast<short>(top), static_cast<short>(left + width),
              static_cast<short>(top + height));
      if (GraphicsImportSetGWorld(importer, port, nullptr) == noErr &&
          GraphicsImportSetBoundsRect(importer, &destination) == noErr)
        GraphicsImportDraw(importer);
    }
  }
  SetPort(savedPort);
  return noErr;
}

namespace {

OSStatus IconDrawEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  if (GetEventClass(event) != kEventClassControl || GetEventKind(event) != kEventControlDraw) return eventNotHandledErr;
  auto control = static_cast<ControlRef>(userData);
  ByteCount size = 0;
  if (GetControlPropertySize(control, kImageImportPropertyCreator, kImageImportFileNameTag, &size) != noErr) return noErr;
  std::vector<UniChar> chars(size / sizeof(UniChar));
  ByteCount actual = 0;
  if (!chars.empty() && GetControlProperty(control, kImageImportPropertyCreator, kImageImportFileNameTag,
                                           chars.size() * sizeof(UniChar), &actual, chars.data()) != noErr)
    return noErr;
  CFStringRef name = CFStringCreateWithCharacters(nullptr, chars.data(), static_cast<CFIndex>(chars.size()));
  if (!name) return noErr;
  DrawImage(name, control, false);
  CFRelease(name);
  return noErr;
}

}  // namespace

OSStatus InitializeIcon(ControlRef control) {
  if (!control) return paramErr;
  if (!sIconDrawHandler) sIconDrawHandler = NewEventHandlerUPP(IconDrawEventHandler);
  static const EventTypeSpec kDrawEvent[] = {{kEventClassControl, kEventControlDraw}};
  return InstallControlEventHandler(control, sIconDrawHandler, GetEventTypeCount(kDrawEvent), kDrawEvent, control,
                                    nullptr);
}
