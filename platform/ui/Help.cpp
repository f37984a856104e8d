// Help books, headless: registration reads the bundle's information
// dictionary; pages and anchors are checked against the book's folder and
// recorded.
//
// Process-wide state: the registered books (name -> folder) and the
// requests made, both under one mutex.
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/cf/CFBundle.h"
#include "platform/cf/CFURL.h"
#include "platform/cf/Object.h"
#include "platform/system.h"
#include "platform/ui/AppleHelp.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacHelp.h"

namespace fs = std::filesystem;

namespace {

std::mutex helpMutex;
std::map<std::string, std::string> books;  // name -> folder
std::vector<ui::help::Request> requestLog;

// NULL and an empty string come out the same, which lets a request without a page mean the start
// page.
std::string utf8(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string(); }

std::string infoString(CFBundleRef bundle, const char* key) {
  cf::Ref<const __CFString> k = cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(key));
  // The value is borrowed from the bundle, so it is not released here. An entry of another type
  // counts as missing, since the cast below is valid for strings only.
  CFTypeRef v = CFBundleGetValueForInfoDictionaryKey(bundle, k.get());
  if (!v || CFGetTypeID(v) != CFStringGetTypeID()) return {};
  return utf8(static_cast<CFStringRef>(v));
}

// The folder of the book: the resource of that name (Resources, else a
// localization folder).
std::string findFolder(CFBundleRef bundle, const std::string& folder) {
  cf::Ref<const __CFString> name = cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(folder));
  CFURLRef url = CFBundleCopyResourceURL(bundle, name.get(), nullptr, nullptr);
  if (!url) return {};
  UInt8 buffer[4096];
  // The path is copied into the buffer, so the URL can be released before the result is checked.
  bool ok = CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer);
  CFRelease(url);
  std::error_code ec;
  // The conversion result is tested first because the buffer holds no usable path when it failed.
  if (!ok || !fs::is_directory(reinterpret_cast<const char*>(buffer), ec)) return {};
  return reinterpret_cast<const char*>(buffer);
}

// The file of a page inside the folder, empty when the path is absolute,
// leaves the folder or names no regular file.
std::string pageFile(const std::string& folder, const std::string& page) {
  fs::path rel(page);
  if (page.empty() || rel.is_absolute()) return {};
  // A ".." component is refused wherever it stands, so "a/../b.html" is rejected even though it
  // would end up inside the folder.
  for (const fs::path& part : rel)
    if (part == "..") return {};
  fs::path file = fs::path(folder) / rel;
  std::error_code ec;
  return fs::is_regular_file(file, ec) ? file.string() : std::string();
}

bool holdsAnchor(const fs::path& file, const std::string& anchor) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* attr : {"name=\"", "id=\"", "name='", "id='"}) {
    // The closing quote is the same character that ends the attribute prefix. Including it makes
    // the match exact: the anchor "top" is found in id="top" but not in id="topic".
    std::string quote(1, attr[std::char_traits<char>::length(attr) - 1]);
    if (text.find(attr + anchor + quote) != std::string::npos) return true;
  }
  return false;
}

// The first page (in path order) of the book that holds the anchor.
std::string findAnchor(const std::string& folder, const std::string& anchor) {
  std::error_code ec;
  std::vector<fs::path> pages;
  // The error_code overloads report failures without throwing. A folder that cannot be opened
  // gives no pages, and a failed step ends the walk with the pages gathered so far.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string ext = it->path().extension().string();
    if ((ext == ".html" || ext == ".htm") && it->is_regular_file(ec)) pages.push_back(it->path());
  }
  // Directory iteration has no specified order; sorting makes the answer repeatable when several
  // pages hold the anchor.
  std::sort(pages.begin(), pages.end());
  for (const fs::path& p : pages)
    if (holdsAnchor(p, anchor)) return p.string();
  return {};
}

// Resolves the request to a file, prints the outcome and appends it to the log. A request whose
// file is missing is logged as well, with found false, and answers fnfErr. The file system work is
// done before the mutex is taken.
OSStatus record(ui::help::Request r, const std::string& folder) {
  if (r.kind == ui::help::Request::Kind::Anchor) {
    r.file = findAnchor(folder, r.anchor);
  } else if (r.page.empty()) {
    // index.html is preferred; index.htm is tried only while no file has been found.
    for (const char* start : {"index.html", "index.htm"})
      if (r.file.empty()) r.file = pageFile(folder, start);
  } else {
    r.file = pageFile(folder, r.page);
  }
  r.found = !r.file.empty();
  const char* what = r.kind == ui::help::Request::Kind::Anchor ? "anchor" : "page";
  std::string shown = r.kind == ui::help::Request::Kind::Anchor ? r.anchor : (r.page.empty() ? "(start page)" : r.page);
  if (r.found)
    std::fprintf(stderr, "help: book \"%s\" %s \"%s\"%s%s\n", r.book.c_str(), what, shown.c_str(),
                 r.anchor.empty() || r.kind == ui::help::Request::Kind::Anchor ? "" : " anchor ",
                 r.kind == ui::help::Request::Kind::Anchor ? "" : r.anchor.c_str());
  else
    std::fprintf(stderr, "help: book \"%s\": no %s \"%s\" in %s\n", r.book.c_str(), what, shown.c_str(), folder.c_str());
  // Read before the move below, after which r should no longer be relied on.
  bool found = r.found;
  std::lock_guard<std::mutex> lock(helpMutex);
  requestLog.push_back(std::move(r));
  return found ? noErr : fnfErr;
}

// A request to a registered book: checked and recorded.
OSStatus request(ui::help::Request::Kind kind, CFStringRef book, CFStringRef page, CFStringRef anchor) {
  ui::help::Request r;
  r.kind = kind;
  r.book = utf8(book);
  r.page = utf8(page);
  r.anchor = utf8(anchor);
  std::string folder;
  {
    // The folder is copied out and the lock released at the end of this block. record() locks the
    // same non-recursive mutex, so holding it across that call would deadlock.
    std::lock_guard<std::mutex> lock(helpMutex);
    auto it = books.find(r.book);
    if (it != books.end()) folder = it->second;
  }
  // Empty can stand for "not registered" because registration never stores an empty folder. Such a
  // request returns here and does not reach the log.
  if (folder.empty()) {
    std::fprintf(stderr, "help: no help book \"%s\" is registered\n", r.book.c_str());
    return kAHInternalErr;
  }
  return record(std::move(r), folder);
}

}  // namespace

namespace ui::help {

std::vector<Request> requests() {
  std::lock_guard<std::mutex> lock(helpMutex);
  // Returns a copy made under the lock, so the caller can walk it while further requests are
  // recorded.
  return requestLog;
}

void clearRequests() {
  std::lock_guard<std::mutex> lock(helpMutex);
  requestLog.clear();
}

std::string bookFolder(const std::string& book) {
  std::lock_guard<std::mutex> lock(helpMutex);
  auto it = books.find(book);
  return it == books.end() ? std::string() : it->second;
}

}  // namespace ui::help

extern "C" {

OSStatus AHRegisterHelpBook(const FSRef* appBundleRef) {
  if (!appBundleRef) return paramErr;
  CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, appBundleRef);
  if (!url) return fnfErr;
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  CFRelease(url);
  if (!bundle) return fnfErr;
  std::string name = infoString(bundle, "CFBundleHelpBookName");
  std::string folderName = infoString(bundle, "CFBundleHelpBookFolder");
  OSStatus status = noErr;
  std::string folder;
  // Missing, empty and non-string entries all arrive here as empty strings and give
  // kAHInternalErr; a named folder that cannot be found gives fnfErr.
  if (name.empty() || folderName.empty()) {
    status = kAHInternalErr;
  } else {
    folder = findFolder(bundle, folderName);
    if (folder.empty()) status = fnfErr;
  }
  // Reached on success and failure alike; the name and folder are already copies that do not
  // depend on the bundle.
  CFRelease(bundle);
  if (status != noErr) {
    std::fprintf(stderr, "help: the bundle names no help book that is there (status %d)\n", static_cast<int>(status));
    return status;
  }
  std::lock_guard<std::mutex> lock(helpMutex);
  // Registering a name again replaces its folder.
  books[name] = folder;
  return noErr;
}

OSStatus AHGotoPage(CFStringRef bookname, CFStringRef path, CFStringRef anchor) {
  if (!bookname) return paramErr;
  // Only the book name is required. A NULL path becomes an empty page, which record() resolves to
  // the start page.
  return request(ui::help::Request::Kind::Page, bookname, path, anchor);
}

OSStatus AHLookupAnchor(CFStringRef bookname, CFStringRef anchor) {
  if (!bookname || !anchor) return paramErr;
  // No page is passed, as the whole book is searched for the anchor.
  return request(ui::help::Request::Kind::Anchor, bookname, nullptr, anchor);
}

}  // extern "C"

// ---- Help tags ----------------------------------------------------------------
// Kept as control properties of the creator 'HMtg' (tags 0 and 1), holding
// the UTF-8 text, so that they go with the control.

namespace {

constexpr OSType kHelpTagCreator = 'HMtg';

// The text of one content, nullopt for none; false for a bad content.
bool contentText(const HMHelpContent& c, std::optional<std::string>* text) {
  switch (c.contentType) {
    case kHMNoContent: *text = std::nullopt; return true;
    case kHMCFStringContent:
    case kHMCFStringLocalizedContent:
      // A string content without a string is a bad content, not an empty tag.
      if (!c.u.tagCFString) return false;
      *text = utf8(c.u.tagCFString);
      return true;
    // The first byte is the length and the text follows it: the bytes 3, 'a', 'b', 'c' give "abc".
    // The bytes are taken as they stand, without conversion.
    case kHMPascalStrContent:
      *text = std::string(reinterpret_cast<const char*>(c.u.tagString + 1), c.u.tagString[0]);
      return true;
    default: return false;
  }
}

}  // namespace

namespace ui::help {

std::optional<std::string> controlHelpTag(ControlRef control, int index) {
  if (!IsValidControlHandle(control) || index < kHMMinimumContentIndex || index > kHMMaximumContentIndex) return {};
  ByteCount size = 0;
  // A missing property ends here as nullopt, whereas a stored empty text has size 0 and is
  // returned as an empty string.
  if (GetControlPropertySize(control, kHelpTagCreator, static_cast<OSType>(index), &size) != noErr) return {};
  std::string text(size, '\0');
  // With size 0 there is nothing to read, so the call is skipped.
  if (size && GetControlProperty(control, kHelpTagCreator, static_cast<OSType>(index), size, nullptr, text.data()) != noErr)
    return {};
  return text;
}

}  // namespace ui::help

extern "C" OSStatus HMSetControlHelpContent(ControlRef inControl, const HMHelpContentRec* inContent) {
  if (!IsValidControlHandle(inControl)) return paramErr;
  std::optional<std::string> texts[2];
  if (inContent) {
    if (inContent->version != kMacHelpVersion) return paramErr;
    // Both contents are checked and copied before any property is touched, so a bad second content
    // leaves the control's existing tags as they were.
    for (int i = 0; i < 2; ++i)
      if (!contentText(inContent->content[i], &texts[i])) return paramErr;
  }
  for (int i = 0; i < 2; ++i) {
    OSType tag = static_cast<OSType>(i);
    // The old tag is removed first, so a NULL inContent or a kHMNoContent entry, both leaving
    // texts[i] empty, clears it. The status is ignored because there may have been no tag to
    // remove.
    RemoveControlProperty(inControl, kHelpTagCreator, tag);
    if (texts[i]) {
      // The size stored is the text's length without a terminator, which controlHelpTag() reads
      // back to size its string.
      OSStatus status = SetControlProperty(inControl, kHelpTagCreator, tag, texts[i]->size(), texts[i]->data());
      if (status != noErr) return status;
    }
  }
  return noErr;
}
