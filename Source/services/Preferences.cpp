// The preference store over the standard folders.
#include "services/Preferences.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "services/UTF8Text.h"

namespace {

// Keeps property lists in two places: per-user files in the Preferences folder and machine-wide
// files in the folder "Orvel". A user file is read into a mutable dictionary, edited by a callback
// and written back whole; an unusable one is first renamed aside. The lock must surround that
// whole sequence, because a change read before another process's write would undo it. Plain reads
// and writes take no lock. Paths travel as UTF-8 strings, and an empty optional or NULL passes a
// failure up to the caller.
std::optional<std::string> utf8(CFStringRef s) { return UTF8Text(s); }

// The path of a standard folder that is already there.
std::optional<std::string> findFolder(FSVolumeRefNum domain, OSType type) {
  FSRef ref;
  if (FSFindFolder(domain, type, false, &ref) != noErr) return std::nullopt;
  UInt8 path[kFSRefPathCapacity];
  if (FSRefMakePath(&ref, path, sizeof path) != noErr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(path));
}

CFURLRef createFileURL(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()),
                                                 static_cast<CFIndex>(path.size()), false);
}

// The file's bytes; NULL when it cannot be read.
CFDataRef copyFileData(CFURLRef url) {
  CFDataRef data = NULL;
  // A NULL url counts as an unreadable file, so callers can pass createFileURL's result unchecked.
  // Data handed back along with a failure is released here, so it neither leaks nor passes for the
  // complete file.
  if (!url || !CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, NULL, NULL, NULL)) {
    if (data) CFRelease(data);
    return NULL;
  }
  return data;
}

// Uses lstat, not stat, so a dangling symbolic link also counts as a taken name; rename would
// replace it.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Renames an unusable preference file out of the way of the next write, to
// the first free name of "<path>.corrupt", "<path>.corrupt-2", ...; false
// when it is still in the way.
bool keepAside(const std::string& path, const char* why, const char* caller = "CopyUserPreferences()") {
  std::string kept;
  // Stops at the first free name: with ".corrupt" and ".corrupt-2" present, n = 3 yields
  // ".corrupt-3". After 1000 taken names kept stays empty, and the rename is not tried.
  for (int n = 1; n <= 1000 && kept.empty(); ++n) {
    std::string candidate = path + ".corrupt" + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (!exists(candidate)) kept = candidate;
  }
  if (!kept.empty() && ::rename(path.c_str(), kept.c_str()) == 0) {
    std::fprintf(stderr, "%s: %s %s; kept it as %s\n", caller, path.c_str(), why, kept.c_str());
    return true;
  }
  std::fprintf(stderr, "%s: %s %s and could not be kept aside (%s); the next save replaces it\n", caller,
               path.c_str(), why, kept.empty() ? "no free name" : std::strerror(errno));
  return false;
}

CFMutableDictionaryRef createEmptyDictionary() {
  return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// The folder "Orvel" of the machine-wide Application Support folder, made
// when missing (with the process's default permissions).
std::optional<std::string> makerFolder() {
  std::optional<std::string> support = findFolder(kLocalDomain, kApplicationSupportFolderType);
  if (!support) return std::nullopt;
  FSRef parent;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(support->c_str()), &parent, NULL) != noErr) return std::nullopt;
  static const UniChar kName[] = {'O', 'r', 'v', 'e', 'l'};
  const UniCharCount length = sizeof kName / sizeof kName[0];
  FSRef folder;
  OSErr err = FSMakeFSRefUnicode(&parent, length, kName, 0, &folder);
  // Creation is tried only when the look-up says the folder is missing; other errors fall through
  // to the check below.
  if (err == fnfErr) err = FSCreateDirectoryUnicode(&parent, length, kName, kFSCatInfoNone, NULL, &folder, NULL, NULL);
  // Another process may have made it between the look-up and the creation.
  if (err == dupFNErr) err = FSMakeFSRefUnicode(&parent, length, kName, 0, &folder);
  if (err != noErr) return std::nullopt;
  UInt8 path[kFSRefPathCapacity];
  Boolean isFolder = false;
  // The look-up also succeeds for a plain file named "Orvel", so the path is resolved again to
  // learn whether it is a folder.
  if (FSRefMakePath(&folder, path, sizeof path) != noErr ||
      FSPathMakeRef(path, &folder, &isFolder) != noErr || !isFolder)
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(path));
}

// The path of the file fileName of the user's Preferences folder.
std::optional<std::string> userPreferencePath(CFStringRef fileName) {
  std::optional<std::string> folder = findFolder(kUserDomain, kPreferencesFolderType);
  std::optional<std::string> name = utf8(fileName);
  if (!folder || !name) return std::nullopt;
  return *folder + "/" + *name;
}

// CopyUserPreferences; *replaceable becomes false when the file is there,
// unusable and still in place.
CFMutableDictionaryRef copyUserPreferences(CFStringRef fileName, bool* replaceable) {
  *replaceable = true;
  std::optional<std::string> file = userPreferencePath(fileName);
  // NULL is kept for a missing folder or an unconvertible name; the failures further down answer
  // an empty dictionary instead.
  if (!file) return NULL;
  const std::string& path = *file;

  CFURLRef url = createFileURL(path);
  CFDataRef data = copyFileData(url);
  if (url) CFRelease(url);
  if (!data) {
    struct stat st;
    // Tells a missing file from an unreadable one: when stat fails there is nothing to lose and
    // the file stays replaceable. Something other than a regular file, such as a folder, is not
    // renamed.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) *replaceable = keepAside(path, "cannot be read");
    return createEmptyDictionary();
  }
  // Noted before data is released. A file of zero bytes does not parse either, but holds nothing
  // worth keeping, so it is not moved aside and reads as an empty dictionary.
  const bool empty = CFDataGetLength(data) == 0;
  CFStringRef error = NULL;
  CFPropertyListRef plist =
      CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListMutableContainersAndLeaves, &error);
  CFRelease(data);
  // The parser was asked for mutable containers, which is what makes this cast to a mutable
  // dictionary valid. Ownership passes to the caller.
  if (plist && CFGetTypeID(plist) == CFDictionaryGetTypeID()) return (CFMutableDictionaryRef)plist;

  if (plist) {
    *replaceable = keepAside(path, "does not hold a dictionary");
    CFRelease(plist);
  } else if (!empty) {
    std::optional<std::string> reason = utf8(error);
    *replaceable = keepAside(path, ("is no property list (" + reason.value_or("unreadable XML") + ")").c_str());
  }
  if (error) CFRelease(error);
  return createEmptyDictionary();
}

}  // namespace

CFMutableDictionaryRef CopyUserPreferences(CFStringRef fileName) {
  bool replaceable = true;
  return copyUserPreferences(fileName, &replaceable);
}

// fd_ stays -1 on each early return, so held() is true only once the lock has been obtained.
UserPreferencesLock::UserPreferencesLock(CFStringRef fileName) : fd_(-1) {
  std::optional<std::string> file = userPreferencePath(fileName);
  if (!file) return;
  const std::string path = *file + ".lock";
  // The lock sits on a separate file because saving replaces the preference file itself, and a
  // lock on the old file would not stop a process that opens the new one. O_CLOEXEC keeps a
  // program started meanwhile from inheriting the descriptor and holding the lock on.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "UserPreferencesLock(): cannot open %s (%s)\n", path.c_str(), std::strerror(errno));
    return;
  }
  int result;
  // Waits without a time limit until the other holder is done; a signal that interrupts the wait
  // only restarts it.
  do result = ::flock(fd, LOCK_EX);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    std::fprintf(stderr, "UserPreferencesLock(): cannot lock %s (%s)\n", path.c_str(), std::strerror(errno));
    ::close(fd);
    return;
  }
  fd_ = fd;
}

UserPreferencesLock::~UserPreferencesLock() {
  // The lock file is left in place. Removing it could let one process lock the old file while
  // another creates and locks a new one.
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

// The change callback runs while the lock is held, so it must not call this function or take the
// lock for the same fileName: flock treats the second descriptor as a rival, even within one
// process, and would wait forever.
Boolean UpdateUserPreferences(CFStringRef fileName, const std::function<Boolean(CFMutableDictionaryRef)>& change) {
  UserPreferencesLock lock(fileName);
  if (!lock.held()) return false;
  bool replaceable = true;
  CFMutableDictionaryRef prefs = copyUserPreferences(fileName, &replaceable);
  if (!prefs) return false;
  Boolean written = false;
  if (!replaceable) {
    std::optional<std::string> name = utf8(fileName);
    std::fprintf(stderr, "UpdateUserPreferences(): %s left as it is; the change is not saved\n",
                 name.value_or("(null)").c_str());
  } else if (change(prefs)) {
    written = WriteUserPreferences(fileName, prefs);
  }
  CFRelease(prefs);
  return written;
}

Boolean WriteUserPreferences(CFStringRef fileName, CFPropertyListRef plist) {
  std::optional<std::string> folder = findFolder(kUserDomain, kPreferencesFolderType);
  std::optional<std::string> name = utf8(fileName);
  // A NULL plist or an unconvertible name fails without a message; the messages below cover a
  // missing folder and a failed write.
  if (!name || !plist) return false;
  if (!folder) {
    // What the user saved is lost: say so, never fail silently.
    std::fprintf(stderr, "WriteUserPreferences() failed (%d)\n", static_cast<int>(fnfErr));
    return false;
  }
  CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, plist);
  if (!xml) return false;
  CFURLRef url = createFileURL(*folder + "/" + *name);
  // Preset so that the message has an error number even when no URL could be made and the write
  // was never tried.
  SInt32 error = kCFURLUnknownError;
  Boolean written = url && CFURLWriteDataAndPropertiesToResource(url, xml, NULL, &error);
  if (url) CFRelease(url);
  CFRelease(xml);
  if (!written) {
    std::fprintf(stderr, "WriteUserPreferences() failed (%d)\n", static_cast<int>(error));
    return false;
  }
  return true;
}

Boolean KeepPreferenceFileAside(const std::string& path, const char* why) {
  return keepAside(path, why, "KeepPreferenceFileAside()");
}

CFURLRef CopyPreferenceFileURL(CFStringRef fileName) {
  std::optional<std::string> name = utf8(fileName);
  // The name must be a single path component, so that the result stays inside the folder: "a/b" is
  // refused, "a.b" is accepted.
  if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos) {
    std::fprintf(stderr, "CopyPreferenceFileURL(): refused the file name \"%s\"\n", name.value_or("(null)").c_str());
    return NULL;
  }
  std::optional<std::string> folder = makerFolder();
  if (!folder) {
    std::fprintf(stderr,
                 "CopyPreferenceFileURL(): no folder \"Orvel\" in the machine-wide Application Support folder; "
                 "\"%s\" cannot be read or written\n",
                 name->c_str());
    return NULL;
  }
  CFURLRef folderURL = CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(folder->data()), static_cast<CFIndex>(folder->size()), true);
  if (!folderURL) return NULL;
  CFURLRef url = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folderURL, fileName, false);
  CFRelease(folderURL);
  return url;
}

// Unlike the user's files, the top level may be any property list type, so the caller must check
// it before use. An unusable file is neither renamed nor replaced by an empty dictionary.
CFPropertyListRef CopyXMLData(CFStringRef fileName) {
  CFURLRef url = CopyPreferenceFileURL(fileName);
  if (!url) return NULL;
  CFDataRef data = copyFileData(url);
  CFRelease(url);
  if (!data) return NULL;
  CFStringRef error = NULL;
  CFPropertyListRef plist =
      CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListMutableContainersAndLeaves, &error);
  CFRelease(data);
  if (error) {
    std::fputs("CopyXMLData()::CFPropertyListCreateFromXMLData() error: ", stderr);
    CFShow(error);
    CFRelease(error);
  }
  return plist;
}
