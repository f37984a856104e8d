// Help pages of the bundle's help book.
#include "services/Help.h"

// A page takes precedence: with page and anchor both given, or both NULL, AHGotoPage is called,
// and only a lone anchor goes to AHLookupAnchor.
OSStatus DisplayHelp(CFBundleRef bundle, CFStringRef page, CFStringRef anchor) {
  if (!bundle) return paramErr;
  CFTypeRef book = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleHelpBookName"));
  // An information dictionary value can have any property-list type, so it is checked before the
  // cast. It is borrowed from the bundle and not released.
  if (!book || CFGetTypeID(book) != CFStringGetTypeID()) return paramErr;
  CFStringRef bookName = static_cast<CFStringRef>(book);
  if (!anchor || page) return AHGotoPage(bookName, page, anchor);
  return AHLookupAnchor(bookName, anchor);
}
