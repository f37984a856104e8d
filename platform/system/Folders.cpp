// Standard folders and file references: FSFindFolder, the FSRef calls and
// the folder walk.
#include "platform/system.h"

#include "platform/cf.h"
#include "platform/cf/Object.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Copies path into a record of kFSRefPathCapacity bytes; false when it does
// not fit (nothing written then).
template <typename Record>
bool fill(Record* record, const std::string& path) {
  // The longest path that fits is 1023 bytes, as one byte is kept for the terminator. An embedded
  // NUL is refused because readers of the record would take it for the end of the path.
  if (path.empty() || path.size() >= kFSRefPathCapacity || path.find('\0') != std::string::npos) return false;
  // Clearing the whole record supplies the terminator and leaves no bytes of a longer, earlier
  // path behind it.
  std::memset(record->path, 0, sizeof record->path);
  std::memcpy(record->path, path.data(), path.size());
  return true;
}

// The path of a reference, checked to be terminated inside the record.
std::optional<std::string> pathOf(const FSRef* ref) {
  if (!ref) return std::nullopt;
  // The search is bounded by the record, so a caller's record without a terminator is refused
  // instead of being read past its end.
  const void* end = std::memchr(ref->path, '\0', sizeof ref->path);
  if (!end || ref->path[0] == '\0') return std::nullopt;
  return std::string(ref->path, static_cast<const char*>(end));
}

// A variable that is set but empty counts as unset, so callers fall through to their defaults.
const char* envValue(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Only an absolute XDG_CONFIG_HOME is used; a relative one is ignored and HOME decides. With
// HOME=/home/u the result is /home/u/.config/Preferences. With neither there is no path, which
// FSFindFolder reports as fnfErr.
std::optional<std::string> preferencesPath() {
  const char* config = envValue("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/Preferences";
  const char* home = envValue("HOME");
  if (!home) return std::nullopt;
  return std::string(home) + "/.config/Preferences";
}

std::string applicationSupportPath() {
  const char* root = envValue("PLATFORM_LOCAL_ROOT");
  return std::string(root ? root : "/var/lib") + "/Application Support";
}

// stat follows links, so a symbolic link to a folder counts as a folder here.
bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p: the folders that are missing are made with mode (less the umask).
bool makeFolders(const std::string& path, mode_t mode) {
  if (isFolder(path)) return true;
  // Each prefix that ends before a slash or at the end of the path is made in turn: "/a/b" gives
  // "/a" at pos 2 and "/a/b" at pos 4. Starting at 1 skips the leading slash, which would give an
  // empty prefix.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    // EEXIST is accepted because upper folders usually exist and another process may make one at
    // the same moment. It also comes back for a plain file, hence the isFolder check after the
    // loop.
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  if (isFolder(path)) return true;
  // FSFindFolder prints errno, which at this point need not describe the failure.
  errno = ENOTDIR;
  return false;
}

// UTF-16 name to UTF-8; nullopt for an empty name or one with '/' or NUL.
std::optional<std::string> nameToUTF8(UniCharCount length, const UniChar* name) {
  if (!name || length == 0 || length > 255) return std::nullopt;
  cf::Ref<> s = cf::Ref<>::adopt(CFStringCreateWithCharacters(nullptr, name, static_cast<CFIndex>(length)));
  if (!s) return std::nullopt;
  std::string utf8 = cf::stringToUTF8(static_cast<CFStringRef>(s.get()));
  // With separators, "." and ".." refused, the name can only stand for a direct child of the
  // folder it is appended to.
  if (utf8.find('/') != std::string::npos || utf8.find('\0') != std::string::npos || utf8 == "." || utf8 == "..")
    return std::nullopt;
  return utf8;
}

// UTF-8 name to an HFSUniStr255; false when it is longer than 255 units.
bool utf8ToName(const std::string& utf8, HFSUniStr255* out) {
  cf::Ref<> s = cf::Ref<>::adopt(cf::createStringFromUTF8(utf8));
  CFIndex length = CFStringGetLength(static_cast<CFStringRef>(s.get()));
  // The limit counts UTF-16 units, not UTF-8 bytes, and is checked before the copy because
  // out->unicode is a fixed array.
  if (length > 255) return false;
  out->length = static_cast<UInt16>(length);
  CFStringGetCharacters(static_cast<CFStringRef>(s.get()), CFRangeMake(0, length), out->unicode);
  return true;
}

std::string lastComponent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Fields that whichInfo does not ask for read as zero.
void fillCatalogInfo(const struct stat& st, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info) {
  std::memset(info, 0, sizeof *info);
  if (whichInfo & kFSCatInfoNodeFlags) info->nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
  if (whichInfo & kFSCatInfoDataSizes) info->dataLogicalSize = static_cast<UInt64>(st.st_size);
}

// State of one FSIterateContainer call, passed by reference through all levels of the recursion so
// that containerChanged carries over between folders.
struct Walk {
  ItemCount maxLevels;
  FSCatalogInfoBitmap whichInfo;
  bool wantSpec;
  bool wantName;
  IterateContainerFilterProcPtr filter;
  void* data;
  bool containerChanged = true;
};

// Walks one folder; true when the filter asked to stop.
bool walkFolder(Walk& walk, const std::string& folder, ItemCount level) {
  // The names are gathered and the folder closed before any filter call or descent, so a deep walk
  // holds no chain of open descriptors. A folder that cannot be opened is treated as empty.
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  // readdir gives no particular order; sorting by bytes makes the walk repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = folder == "/" ? "/" + name : folder + "/" + name;
    struct stat st;
    // An entry that vanished after the listing is skipped. lstat describes a link itself, which
    // the descent test below relies on.
    if (::lstat(path.c_str(), &st) != 0) continue;
    FSRef ref;
    FSSpec spec;
    HFSUniStr255 uniName;
    FSCatalogInfo info;
    // An entry whose path or name does not fit the records is left out, and a folder left out this
    // way is not entered either.
    if (!fill(&ref, path) || !fill(&spec, path) || !utf8ToName(name, &uniName)) continue;
    struct stat target = st;
    // For a link the filter gets the facts of its target; if the target is missing, the link's own
    // facts stay in place.
    if (S_ISLNK(st.st_mode)) ::stat(path.c_str(), &target);
    fillCatalogInfo(S_ISLNK(st.st_mode) ? target : st, walk.whichInfo, &info);
    bool stop = walk.filter(walk.containerChanged, level, walk.whichInfo ? &info : nullptr, &ref,
                            walk.wantSpec ? &spec : nullptr, walk.wantName ? &uniName : nullptr, walk.data);
    walk.containerChanged = false;
    if (stop) return true;
    // st is the link's own record, so a link to a folder is reported but not entered, which keeps
    // link cycles from recursing endlessly. Levels start at 1: maxLevels 1 visits direct contents
    // only, 0 sets no limit.
    if (S_ISDIR(st.st_mode) && (walk.maxLevels == 0 || level < walk.maxLevels)) {
      walk.containerChanged = true;
      if (walkFolder(walk, path, level + 1)) return true;
      // Set again on the way back up, as the next entry belongs to a different folder than the
      // last one reported. For folder a holding x, followed by files b and c, the filter sees true
      // for a, x and b, then false for c.
      walk.containerChanged = true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

OSErr FSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
  if (!foundRef) return paramErr;
  std::optional<std::string> path;
  if (folderType == kPreferencesFolderType && (vRefNum == kUserDomain || vRefNum == kOnAppropriateDisk))
    path = preferencesPath();
  else if (folderType == kApplicationSupportFolderType && vRefNum == kLocalDomain)
    path = applicationSupportPath();
  if (!path) return fnfErr;
  // Checked before anything is created, so no folder is made whose path could not be returned.
  if (path->size() >= kFSRefPathCapacity) return bdNamErr;
  // The two folders the product uses always exist on the system it was made
  // for, so they are made on first use whatever createFolder says: the
  // user's Preferences folder private to the user, the machine-wide one
  // readable by everybody. Who may write below the machine-wide folder is
  // settled by the product's install step (README.md).
  if (!isFolder(*path) && !makeFolders(*path, folderType == kPreferencesFolderType ? 0700 : 0755)) {
    std::fprintf(stderr, "FSFindFolder: cannot create %s: %s\n", path->c_str(), std::strerror(errno));
    // Here createFolder only selects the error code.
    return createFolder ? OSErr(ioErr) : OSErr(fnfErr);
  }
  fill(foundRef, *path);
  return noErr;
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (!path || !ref) return paramErr;
  // The scan stops at the capacity, so a result of 1024 means the path is too long, not that its
  // length is known.
  size_t length = strnlen(reinterpret_cast<const char*>(path), kFSRefPathCapacity);
  if (length == 0) return fnfErr;
  if (length >= kFSRefPathCapacity) return bdNamErr;
  std::string p(reinterpret_cast<const char*>(path), length);
  struct stat st;
  // Only existing items get a reference. The path is stored as given, so a relative one keeps
  // depending on the working directory.
  if (::stat(p.c_str(), &st) != 0) return fnfErr;
  fill(ref, p);
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  std::optional<std::string> p = pathOf(ref);
  if (!p || !path) return paramErr;
  // The size includes the terminator: a path of 10 bytes needs a maxPathSize of 11. Nothing is
  // written when it is too small.
  if (p->size() + 1 > maxPathSize) return paramErr;
  std::memcpy(path, p->c_str(), p->size() + 1);
  return noErr;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef) {
  std::optional<std::string> p = pathOf(fsRef);
  if (!p) return nullptr;
  struct stat st;
  // The item must exist, because the URL has to be told whether it names a directory.
  if (::stat(p->c_str(), &st) != 0) return nullptr;
  return CFURLCreateFromFileSystemRepresentation(allocator, reinterpret_cast<const UInt8*>(p->data()),
                                                 static_cast<CFIndex>(p->size()), S_ISDIR(st.st_mode));
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  if (!url || !fsRef) return false;
  UInt8 buffer[kFSRefPathCapacity];
  if (!CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) return false;
  return FSPathMakeRef(buffer, fsRef, nullptr) == noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
  std::optional<std::string> p = pathOf(ref);
  if (!p) return paramErr;
  struct stat st;
  if (::stat(p->c_str(), &st) != 0) return fnfErr;
  HFSUniStr255 name;
  // The name is converted into a local first, so a failure returns before any of the caller's
  // outputs has been touched.
  if (outName && !utf8ToName(lastComponent(*p), &name)) return bdNamErr;
  if (catalogInfo) fillCatalogInfo(st, whichInfo, catalogInfo);
  if (outName) *outName = name;
  if (fsSpec) fill(fsSpec, *p);
  if (parentRef) {
    size_t slash = p->find_last_of('/');
    // "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives "." for the working directory. The
    // root is its own parent.
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : p->substr(0, slash));
    fill(parentRef, parent);
  }
  return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* newRef) {
  std::optional<std::string> parent = pathOf(parentRef);
  std::optional<std::string> leaf = nameToUTF8(nameLength, name);
  if (!parent || !leaf || !newRef) return paramErr;
  // A root parent contributes nothing, so the result is "/name" and not "//name".
  std::string path = (*parent == "/" ? "" : *parent) + "/" + *leaf;
  if (path.size() >= kFSRefPathCapacity) return bdNamErr;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return fnfErr;
  fill(newRef, path);
  return noErr;
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap, const FSCatalogInfo*, FSRef* newRef, FSSpec* newSpec,
                               UInt32* newDirID) {
  std::optional<std::string> parent = pathOf(parentRef);
  std::optional<std::string> leaf = nameToUTF8(nameLength, name);
  if (!parent || !leaf) return paramErr;
  std::string path = (*parent == "/" ? "" : *parent) + "/" + *leaf;
  if (path.size() >= kFSRefPathCapacity) return bdNamErr;
  // Tested ahead of mkdir so that a missing parent yields fnfErr and not the general ioErr below.
  if (!isFolder(*parent)) return fnfErr;
  if (::mkdir(path.c_str(), 0755) != 0) {
    // Any existing item of that name gives this result, whether it is a folder or not.
    if (errno == EEXIST) return dupFNErr;
    std::fprintf(stderr, "FSCreateDirectoryUnicode: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return errno == EACCES || errno == EPERM ? OSErr(afpAccessDenied) : OSErr(ioErr);
  }
  if (newRef) fill(newRef, path);
  if (newSpec) fill(newSpec, path);
  // References here are paths, so there is no directory ID to hand out.
  if (newDirID) *newDirID = 0;
  return noErr;
}

OSErr FSIterateContainer(const FSRef* container, ItemCount maxLevels, FSCatalogInfoBitmap whichInfo,
                         Boolean wantFSSpec, Boolean wantName, IterateContainerFilterProcPtr iterateFilter,
                         void* yourDataPtr) {
  std::optional<std::string> folder = pathOf(container);
  if (!folder || !iterateFilter) return paramErr;
  if (!isFolder(*folder)) return errFSNotAFolder;
  Walk walk{maxLevels, whichInfo, wantFSSpec != 0, wantName != 0, iterateFilter, yourDataPtr};
  // The result is dropped: the caller gets noErr whether the filter stopped the walk or it ran to
  // its end.
  walkFolder(walk, *folder, 1);
  return noErr;
}

}  // extern "C"
