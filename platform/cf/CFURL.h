// URLs: RFC 3986 URL strings, relative to an optional base URL, with the
// file-system conversions and the resource calls that read and write files.
//
// A URL holds its string as given (only ASCII characters that a URL may
// carry, percent escapes well formed) and its base URL. File URLs are
// "file:///..." with every byte outside the plain path characters escaped as
// %XX (spaces, non-ASCII UTF-8 bytes, '%', '?', '#', ':', ';' ...); the path
// calls answer the path unescaped. Device URIs ("lpd://192.0.2.1/queue",
// "ipp://host:631/printers/x", "socket://host:9100") parse into scheme, host,
// port and path.
//
// Writes through CFURLWriteDataAndPropertiesToResource are atomic: the data
// goes to a new file in the same folder, is flushed to the disk and is then
// renamed over the target, so a reader sees the old file or the new one,
// never a half-written one.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct __CFURL* CFURLRef;

// Only POSIX paths are understood; the creators answer NULL for any other
// style.
typedef CFIndex CFURLPathStyle;
enum { kCFURLPOSIXPathStyle = 0 };

// Error codes of the resource calls (0 on success).
typedef CFIndex CFURLError;
enum {
  kCFURLUnknownError = -10,
  kCFURLUnknownSchemeError = -11,
  kCFURLResourceNotFoundError = -12,
  kCFURLResourceAccessViolationError = -13,
  kCFURLRemoteHostUnavailableError = -14,
  kCFURLImproperArgumentsError = -15,
  kCFURLUnknownPropertyKeyError = -16,
  kCFURLPropertyKeyUnavailableError = -17,
  kCFURLTimeoutError = -18
};

CFTypeID CFURLGetTypeID(void);

// A file URL for a POSIX path. An absolute path gives "file:///..."; a
// relative path gives a relative URL whose base is the current working
// folder. isDirectory adds the trailing '/'. NULL for an empty path.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
// As CFURLCreateWithFileSystemPath, from the path's bytes (any bytes but NUL).
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
// Writes the unescaped path and a terminating NUL into buffer. False, and
// nothing usable in buffer, when the path with its NUL does not fit in
// maxBufLen bytes, when the URL is not a file URL, or when the path would
// hold a NUL byte (%00).
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);
// The unescaped path of the absolute URL, without a trailing '/' (except for
// "/"). NULL for a URL that is not a file URL or whose path is not UTF-8.
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);

// NULL for a string that is not a valid URL (a character a URL cannot carry,
// a bad percent escape, a bad scheme or port). An absolute string ignores
// baseURL.
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
// The string the URL was made from (relative to the base, if any).
CFStringRef CFURLGetString(CFURLRef anURL);
CFURLRef CFURLGetBaseURL(CFURLRef anURL);
// The URL resolved against its base (RFC 3986 section 5.2).
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);

// Path editing; the base is kept and the query and fragment stay in place.
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url, CFStringRef extension);

// Parts. The path parts come from the absolute URL, unescaped (the path
// itself from CFURLCopyPath is the relative part as written, still escaped).
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
// NULL when the last path component has no extension.
CFStringRef CFURLCopyPathExtension(CFURLRef url);
CFStringRef CFURLCopyScheme(CFURLRef anURL);
// NULL when the URL has no host.
CFStringRef CFURLCopyHostName(CFURLRef anURL);
// -1 when the URL gives no port.
SInt32 CFURLGetPortNumber(CFURLRef anURL);
// NULL for a URL that is not hierarchical ("mailto:a@b").
CFStringRef CFURLCopyPath(CFURLRef anURL);
// What follows the path ("?query", "#fragment", with their delimiters),
// or for a URL that is not hierarchical everything after "scheme:". NULL
// when there is nothing.
CFStringRef CFURLCopyResourceSpecifier(CFURLRef anURL);
Boolean CFURLHasDirectoryPath(CFURLRef anURL);

// Escapes every character that a URL cannot carry (and '%'), except those in
// charactersToLeaveUnescaped, plus the legal ones in
// legalURLCharactersToBeEscaped, as %XX of the bytes in encoding. NULL when a
// character has no form in the encoding.
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped,
                                                    CFStringEncoding encoding);
// Replaces the UTF-8 percent escapes, except those of the characters in
// charactersToLeaveEscaped. NULL for charactersToLeaveEscaped replaces none
// (a copy); "" replaces all. NULL for an escape that is not %XX or bytes
// that are not UTF-8.
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped);

// Reads the whole file of a file URL into *resourceData. Properties are not
// read: *properties, when asked for, is set to NULL. errorCode is 0 on
// success, a CFURLError otherwise.
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url, CFDataRef* resourceData,
                                                 CFDictionaryRef* properties, CFArrayRef desiredProperties,
                                                 SInt32* errorCode);
// Replaces the file of a file URL with data, atomically (see above). A URL
// with a directory path makes that folder instead. Of propertiesToWrite
// only kCFURLFilePOSIXMode is understood (for a file): the new file has
// that mode (permission bits 0777 only) before it takes the old one's
// place. Without it a new file keeps the mode of the file it replaces, or
// 0666 less the umask.
extern const CFStringRef kCFURLFilePOSIXMode;  // CFNumber
Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite, CFDictionaryRef propertiesToWrite,
                                              SInt32* errorCode);

#ifdef __cplusplus
}
#endif
