// Help books: a bundle registers the help book its information dictionary
// names (CFBundleHelpBookName, CFBundleHelpBookFolder); pages and anchors
// of the book are then opened by the book's name.
//
// There is no help viewer: each request is recorded and written to
// standard error ("help: ..."), and a request is checked against the book's
// folder, so that a page that is not there (or an anchor that no page
// holds) is reported, both on standard error and as a failed status.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"
#include "platform/system/Files.h"

#ifdef __cplusplus
#include <string>
#include <vector>
extern "C" {
#endif

enum {
  kAHInternalErr = -10790,  // the bundle names no help book
  kAHInternetConfigPrefErr = -10791
};

// Registers the help book of the bundle at appBundleRef. paramErr for NULL,
// fnfErr when the bundle or its help folder is not there, kAHInternalErr
// when its information dictionary names no book.
OSStatus AHRegisterHelpBook(const FSRef* appBundleRef);
// Opens the page (a path relative to the book's folder; NULL: the book's
// start page, index.html) at the anchor (may be NULL). paramErr for a NULL
// book name, kAHInternalErr for a book that is not registered, fnfErr for a
// page that is not in the book (a path leaving the book's folder is not).
OSStatus AHGotoPage(CFStringRef bookname, CFStringRef path, CFStringRef anchor);
// Looks the anchor up in the book's pages (an element whose name or id is
// the anchor). Errors as AHGotoPage; fnfErr when no page holds the anchor.
OSStatus AHLookupAnchor(CFStringRef bookname, CFStringRef anchor);

#ifdef __cplusplus
}

namespace ui::help {

// What the help viewer would have shown.
struct Request {
  enum class Kind { Page, Anchor };
  Kind kind = Kind::Page;
  std::string book;
  std::string page;    // as given; empty for the start page or an anchor lookup
  std::string anchor;  // empty when none
  std::string file;    // the file found, empty when none was
  bool found = false;
};

// The requests since the process started (or the last clear), oldest first.
std::vector<Request> requests();
void clearRequests();
// The folder of a registered book, empty when it is not registered.
std::string bookFolder(const std::string& book);

}  // namespace ui::help
#endif
