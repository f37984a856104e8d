// URLs: parsing and resolution (RFC 3986), file-system paths, percent
// escapes, and reading and atomically writing file resources.
#include "platform/cf/CFURL.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/CFData.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/Object.h"
#include "platform/cf/StringImpl.h"

namespace {

// ---- Character classes (RFC 3986, section 2) ----

bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHex(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The OR with 0x20 folds 'A'-'F' onto 'a'-'f', so 'F' (0x46) becomes 'f' (0x66) and yields 15. The
// result has a meaning only for hex digits, so callers test isHex first.
int hexValue(unsigned char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
bool isUnreserved(unsigned char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// strchr also finds the terminating NUL of its list, so without the test on c a zero byte would
// count as a member. The other strchr classes guard against it in the same way.
bool isSubDelim(unsigned char c) { return c && std::strchr("!$&'()*+,;=", c); }
bool isGenDelim(unsigned char c) { return c && std::strchr(":/?#[]@", c); }
// Characters a URL string may hold.
bool isURLChar(unsigned char c) { return isUnreserved(c) || isSubDelim(c) || isGenDelim(c) || c == '%'; }
// Characters left as they are by CFURLCreateStringByAddingPercentEscapes.
bool isLegalUnescaped(unsigned char c) { return isUnreserved(c) || (c && std::strchr("!$&'()*+,;=:@/?#", c)); }
// Bytes a file path keeps unescaped in a file URL; ':' and ';' are escaped so
// that a relative path never reads as a scheme or parameters.
bool isPathChar(unsigned char c) { return isUnreserved(c) || (c && std::strchr("!$&'()*+,=@/", c)); }
// As isPathChar, for one path component: '/' is escaped too.
bool isComponentChar(unsigned char c) { return c != '/' && isPathChar(c); }

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: C3 A9 gives
// "%C3%A9". The predicates passed in this code do not keep '%', so text that is already escaped is
// escaped again: "a%20" gives "a%2520".
std::string percentEncode(std::string_view bytes, bool (*keep)(unsigned char)) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (keep(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

// Replaces every %XX by its byte; false for a malformed escape.
bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    // Both digits must lie inside the text: for "%4", i + 2 equals the size and decoding fails. On
    // failure out still holds the bytes decoded so far, so callers must ignore it.
    if (i + 2 >= in.size() || !isHex(in[i + 1]) || !isHex(in[i + 2])) return false;
    out.push_back(static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2])));
    // With the loop's own increment this steps over the whole escape, so decoded bytes are not
    // scanned again: "%2541" gives "%41", not "A".
    i += 2;
  }
  return true;
}

// Folds ASCII letters only. The isAlpha test matters, because 0x20 would otherwise make '@' (0x40)
// equal to '`' (0x60).
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (isAlpha(x)) x |= 0x20;
    if (isAlpha(y)) y |= 0x20;
    if (x != y) return false;
  }
  return true;
}

// UTF-8 text (valid or not) as a CFString: NULL when it is not UTF-8.
CFStringRef createStringFromBytes(std::string_view utf8) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                 static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8, false);
}

// The unescaped form of an escaped part, or the part as written when its
// escapes do not decode to UTF-8.
CFStringRef createUnescapedString(std::string_view escaped) {
  // The parts passed in come from text that parse has checked, and they are cut at delimiters, not
  // inside an escape. What leads to the fallback is therefore decoded bytes that are not UTF-8.
  std::string decoded;
  if (percentDecode(escaped, decoded))
    if (CFStringRef s = createStringFromBytes(decoded)) return s;
  return cf::createStringFromUTF8(std::string(escaped));
}

// ---- Parsing and composing (RFC 3986, sections 3 and 5.3) ----

struct Components {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Reverses parse by putting each delimiter back where its part is present. Nothing is escaped
// here, so the parts must already be in URL form.
std::string compose(const Components& c) {
  std::string s;
  if (c.scheme) s += *c.scheme + ":";
  if (c.authority) s += "//" + *c.authority;
  s += c.path;
  if (c.query) s += "?" + *c.query;
  if (c.fragment) s += "#" + *c.fragment;
  return s;
}

// A hierarchical URL has an authority, an absolute path or no scheme;
// "mailto:a@b" is not hierarchical.
bool isHierarchical(const Components& c) { return !c.scheme || c.authority || c.path.empty() || c.path[0] == '/'; }

struct Authority {
  std::string host;  // as written, without the brackets of an IP literal
  // -1 means that no port is given, which includes an authority ending in a bare colon, such as
  // "h:".
  SInt32 port = -1;
};

// "[userinfo@]host[:port]"; nullopt when a part is malformed.
std::optional<Authority> parseAuthority(std::string_view a) {
  Authority out;
  // The first '@' ends the userinfo. A second one then falls into the host, where no accepted
  // class contains it, so the authority is refused. The userinfo is checked but not kept.
  size_t at = a.find('@');
  if (at != std::string_view::npos) {
    for (unsigned char c : a.substr(0, at))
      if (!(isUnreserved(c) || isSubDelim(c) || c == ':' || c == '%')) return std::nullopt;
    a.remove_prefix(at + 1);
  }
  // Either stays empty or starts with the ':' before the port; the digit parsing below drops that
  // first character without looking at it.
  std::string_view rest;
  // An IP literal is handled first because its own colons would be mistaken for the port
  // separator: "[::1]:80" gives host "::1" and port 80.
  if (!a.empty() && a[0] == '[') {
    size_t close = a.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    for (unsigned char c : a.substr(1, close - 1))
      if (!(isUnreserved(c) || isSubDelim(c) || c == ':')) return std::nullopt;
    out.host = std::string(a.substr(1, close - 1));
    rest = a.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return std::nullopt;
  } else {
    size_t colon = a.find(':');
    std::string_view host = a.substr(0, colon);
    for (unsigned char c : host)
      if (!(isUnreserved(c) || isSubDelim(c) || c == '%')) return std::nullopt;
    out.host = std::string(host);
    if (colon != std::string_view::npos) rest = a.substr(colon);
  }
  if (!rest.empty()) {
    std::string_view digits = rest.substr(1);
    // Five digits reach at most 99999, so the sum cannot overflow before the range test. Leading
    // zeros count towards the five: "00080" is port 80, while "000080" is refused.
    if (digits.size() > 5) return std::nullopt;
    SInt32 port = 0;
    for (unsigned char c : digits) {
      if (!isDigit(c)) return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    if (!digits.empty()) out.port = port;
  }
  return out;
}

std::optional<Components> parse(std::string_view s) {
  // Checking characters and escapes over the whole text first lets the later steps only split it.
  // It also means that percentDecode cannot fail on a part taken from a parsed URL.
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    if (!isURLChar(c)) return std::nullopt;
    if (c == '%' && (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2]))) return std::nullopt;
  }
  Components c;
  // A colon ends a scheme only if it comes before any '/', '?' or '#'. So "a/b:c" is a relative
  // path, while "1a:b" is refused because a scheme must start with a letter.
  size_t end = s.find_first_of(":/?#");
  if (end != std::string_view::npos && s[end] == ':') {
    // A first segment holding ':' must be a scheme.
    if (end == 0 || !isAlpha(s[0])) return std::nullopt;
    for (unsigned char ch : s.substr(0, end))
      if (!(isAlpha(ch) || isDigit(ch) || ch == '+' || ch == '-' || ch == '.')) return std::nullopt;
    c.scheme = std::string(s.substr(0, end));
    s.remove_prefix(end + 1);
  }
  if (s.substr(0, 2) == "//") {
    s.remove_prefix(2);
    size_t stop = s.find_first_of("/?#");
    std::string_view authority = s.substr(0, stop);
    // The result is only a validity check. The authority is stored as written, so compose can
    // reproduce it, and the host and port getters parse it again when asked.
    if (!parseAuthority(authority)) return std::nullopt;
    c.authority = std::string(authority);
    s.remove_prefix(authority.size());
  }
  // Whichever of '?' and '#' comes first ends the path. In "a#b?c" that is '#', so there is no
  // query and the fragment is "b?c".
  size_t stop = s.find_first_of("?#");
  c.path = std::string(s.substr(0, stop));
  s.remove_prefix(c.path.size());
  if (!s.empty() && s[0] == '?') {
    size_t hash = s.find('#');
    // hash is counted from the '?', so the query is hash - 1 characters long. For "?x=1#f" hash is
    // 4, the query is "x=1", and removing 4 characters leaves "#f".
    c.query = std::string(s.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1));
    s.remove_prefix(c.query->size() + 1);
  }
  if (!s.empty()) {  // s[0] == '#'
    c.fragment = std::string(s.substr(1));
    if (c.fragment->find('#') != std::string::npos) return std::nullopt;
  }
  // Brackets belong only to an IP literal in the authority.
  auto hasBracket = [](const std::string& part) { return part.find_first_of("[]") != std::string::npos; };
  // The character check at the top lets brackets through because the authority may need them, so
  // the other parts have to be tested here.
  if (hasBracket(c.path) || (c.query && hasBracket(*c.query)) || (c.fragment && hasBracket(*c.fragment)))
    return std::nullopt;
  return c;
}

// ---- Resolution (RFC 3986, section 5.2) ----

std::string removeDotSegments(std::string_view in) {
  // Moves the path segment by segment from in to out, and ".." takes the last segment back off
  // out. For "/a/b/../c", out grows to "/a/b", the "/../" step cuts it to "/a" and leaves "/c" in
  // in, and the result is "/a/c".
  std::string out;
  while (!in.empty()) {
    if (in.substr(0, 3) == "../") {
      in.remove_prefix(3);
    } else if (in.substr(0, 2) == "./") {
      in.remove_prefix(2);
    } else if (in.substr(0, 3) == "/./") {
      // Drops two of the three characters, so the second slash stays as the start of the next
      // segment.
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.substr(0, 4) == "/../" || in == "/..") {
      in = in.size() == 3 ? std::string_view("/") : in.substr(3);
      // The segment goes together with its leading slash. When out is already empty nothing is
      // erased, so a surplus ".." disappears at the root: "/../a" becomes "/a".
      size_t last = out.rfind('/');
      out.erase(last == std::string::npos ? 0 : last);
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // Searching from 1 keeps a leading slash with its segment and makes each segment at least
      // one character long, so the loop ends. Empty segments survive: "//a" is copied as "/" and
      // then "/a".
      size_t next = in.find('/', 1);
      std::string_view segment = in.substr(0, next);
      out += segment;
      in.remove_prefix(segment.size());
    }
  }
  return out;
}

Components resolve(const Components& base, const Components& rel) {
  Components t;
  if (rel.scheme) {
    t = rel;
    t.path = removeDotSegments(rel.path);
    return t;
  }
  if (rel.authority) {
    t.authority = rel.authority;
    t.path = removeDotSegments(rel.path);
    t.query = rel.query;
  } else {
    if (rel.path.empty()) {
      t.path = base.path;
      // Tests presence, not content: a bare "?" replaces the base's query with an empty one.
      t.query = rel.query ? rel.query : base.query;
    } else {
      if (rel.path[0] == '/') {
        t.path = removeDotSegments(rel.path);
      } else {
        std::string merged;
        if (base.authority && base.path.empty()) {
          merged = "/" + rel.path;
        } else {
          size_t slash = base.path.rfind('/');
          // Whatever follows the base's last slash is dropped: "/a/b" with "c" gives "/a/c", but
          // "/a/b/" gives "/a/b/c". This is why URLs of folders need their trailing slash.
          merged = (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + rel.path;
        }
        t.path = removeDotSegments(merged);
      }
      t.query = rel.query;
    }
    t.authority = base.authority;
  }
  t.scheme = base.scheme;
  t.fragment = rel.fragment;
  return t;
}

}  // namespace

// ---- The URL object ----

struct __CFURL final : cf::Object {
  // Members are initialized in the order they are declared, so string must stay declared after
  // text. It is built from the member because the parameter s has been moved from by then.
  __CFURL(std::string s, Components c, cf::Ref<const __CFURL> b)
      : cf::Object(cf::kTypeIDURL),
        text(std::move(s)),
        parts(std::move(c)),
        base(std::move(b)),
        string(cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(text))) {}

  bool equals(const cf::Object& other) const override {
    const auto& o = static_cast<const __CFURL&>(other);
    return text == o.text && CFEqual(base.get(), o.base.get());
  }
  // Leaves the base out. Equal URLs have equal texts and so equal hashes; the same text on
  // different bases merely collides.
  CFHashCode hash() const override { return std::hash<std::string>()(text); }
  std::string describe() const override { return base ? text + " -- " + base.get()->describe() : text; }

  // The parts resolved against the base.
  Components absolute() const { return base ? resolve(base.get()->absolute(), parts) : parts; }

  // The fields are const, so a URL does not change once built. parts must be the result of parsing
  // text, as createURL ensures, since some getters read one and some the other.
  const std::string text;
  const Components parts;
  const cf::Ref<const __CFURL> base;
  const cf::Ref<const __CFString> string;  // what CFURLGetString lends
};

namespace {

const __CFURL* asURL(CFURLRef url) { return cf::isType(url, cf::kTypeIDURL) ? url : nullptr; }

// A new URL for text, or NULL when text is not a valid URL. An absolute text
// drops the base.
CFURLRef createURL(const std::string& text, CFURLRef base) {
  std::optional<Components> parts = parse(text);
  if (!parts) return nullptr;
  if (parts->scheme) base = nullptr;
  // The new object takes its own reference to the base, and the reference from new belongs to the
  // caller.
  return new __CFURL(text, std::move(*parts), cf::Ref<const __CFURL>::retain(base));
}

// The same URL with another path, keeping the base, query and fragment.
CFURLRef createWithPath(const __CFURL* url, std::string path) {
  // The changed parts are composed and parsed again, so path must already be escaped; a path that
  // makes the text invalid gives NULL.
  Components c = url->parts;
  c.path = std::move(path);
  return createURL(compose(c), url->base.get());
}

// A file URL for the bytes of a POSIX path; relative paths are relative to
// the current working folder.
CFURLRef createFileURL(std::string_view path, bool isDirectory) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return nullptr;
  std::string escaped = percentEncode(path, isPathChar);
  if (isDirectory && escaped.back() != '/') escaped.push_back('/');
  if (path[0] == '/') return createURL("file://" + escaped, nullptr);
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  cf::Ref<const __CFURL> base;
  // The recursion is one level deep, because a folder starting with '/' takes the absolute branch
  // above. Passing true adds the trailing slash that resolve needs: with "/home/u/" the path "x"
  // becomes "/home/u/x", without it "/home/x". If the working folder cannot be found, the URL is
  // made without a base.
  if (!ec && !cwd.empty() && cwd[0] == '/') base = cf::Ref<const __CFURL>::adopt(createFileURL(cwd, true));
  return createURL(escaped, base.get());
}

// The unescaped file-system path of the parts: nullopt for a URL of another
// scheme or host, a path that is empty or that would hold a NUL byte.
std::optional<std::string> fileSystemPath(const Components& c) {
  // A missing scheme or authority is accepted, so unresolved relative parts give a relative path.
  if (c.scheme && !equalsIgnoringCase(*c.scheme, "file")) return std::nullopt;
  if (c.authority && !c.authority->empty() && !equalsIgnoringCase(*c.authority, "localhost")) return std::nullopt;
  std::string path;
  if (!percentDecode(c.path, path) || path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The last component of an escaped path, as written; "/" for the root.
std::string_view lastComponent(std::string_view path) {
  // The result is a view into path, so the caller must keep the string alive. "/a/b/" gives "b",
  // "b" gives "b" and "//" gives "/".
  if (path.empty()) return path;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return path;
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

extern "C" {

CFTypeID CFURLGetTypeID(void) { return cf::kTypeIDURL; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
  if (!cf::asString(filePath)) return nullptr;
  if (pathStyle != kCFURLPOSIXPathStyle) {
    std::fprintf(stderr, "CFURLCreateWithFileSystemPath(): only POSIX paths are supported\n");
    return nullptr;
  }
  return createFileURL(cf::stringToUTF8(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
  if (!buffer || bufLen <= 0) return nullptr;
  return createFileURL(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen)),
                       isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen) {
  const __CFURL* u = asURL(url);
  if (!u || !buffer || maxBufLen <= 0) return false;
  // Without resolution a relative URL gives just its own path, such as "x" instead of "/home/u/x".
  std::optional<std::string> path = fileSystemPath(resolveAgainstBase ? u->absolute() : u->parts);
  // The path needs one byte more than its length for the NUL, so a path of 4 bytes needs a buffer
  // of 5. On failure the buffer is not touched.
  if (!path || path->size() >= static_cast<size_t>(maxBufLen)) return false;
  std::memcpy(buffer, path->c_str(), path->size() + 1);
  return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  const __CFURL* u = asURL(anURL);
  if (!u || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  std::optional<std::string> path = fileSystemPath(u->absolute());
  // A path whose bytes are not UTF-8 gives NULL here, while CFURLGetFileSystemRepresentation can
  // still return it.
  return path ? createStringFromBytes(*path) : nullptr;
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
  const __CFString* s = cf::asString(URLString);
  if (!s) return nullptr;
  // URL text is ASCII; other characters must be percent-escaped beforehand.
  for (char16_t ch : s->chars)
    if (ch >= 0x80) return nullptr;
  // A base that is not a URL becomes null in asURL and so counts as no base.
  return createURL(cf::stringToUTF8(URLString), asURL(baseURL));
}

// Returns the text as written, not resolved. The string belongs to the URL, so the caller must not
// release it and must retain it to use it beyond the URL's life.
CFStringRef CFURLGetString(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  return u ? u->string.get() : nullptr;
}

CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  return u ? u->base.get() : nullptr;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
  const __CFURL* u = asURL(relativeURL);
  if (!u) return nullptr;
  if (!u->base) return static_cast<CFURLRef>(CFRetain(u));
  return createURL(compose(u->absolute()), nullptr);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory) {
  const __CFURL* u = asURL(url);
  if (!u || !cf::asString(pathComponent) || !isHierarchical(u->parts)) return nullptr;
  std::string path = u->parts.path;
  if (path.empty() ? u->parts.authority.has_value() : path.back() != '/') path.push_back('/');
  // Slashes are kept, so "b/c" adds two levels. A '%' is escaped, so the component must be passed
  // in unescaped form.
  path += percentEncode(cf::stringToUTF8(pathComponent), isPathChar);
  if (isDirectory && path.back() != '/') path.push_back('/');
  return createWithPath(u, std::move(path));
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  const __CFURL* u = asURL(url);
  if (!u || !isHierarchical(u->parts)) return nullptr;
  std::string path = u->parts.path;
  // With an authority the empty path means the root, which stays the root. Without one the parent
  // can only be expressed relative to the base: "../" against "/a/b/" resolves to "/a/".
  if (path.empty()) return createWithPath(u, u->parts.authority ? "/" : "../");
  if (path == "/") return createWithPath(u, path);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  // Keeps the slash, so the result is a folder: "/a/b/" gives "/a/". A single relative name gives
  // "./" because an empty path would resolve to the base's full path, including its last segment.
  return createWithPath(u, slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1));
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension) {
  const __CFURL* u = asURL(url);
  if (!u || !cf::asString(extension) || CFStringGetLength(extension) == 0 || !isHierarchical(u->parts)) return nullptr;
  std::string path = u->parts.path;
  // Remembers the folder slash so that the extension goes before it: "/a/b/" with "app" gives
  // "/a/b.app/".
  bool directory = !path.empty() && path.back() == '/';
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return nullptr;  // the root has no name to extend
  // isComponentChar escapes '/', so an extension cannot add another path component.
  path += "." + percentEncode(cf::stringToUTF8(extension), isComponentChar);
  if (directory) path.push_back('/');
  return createWithPath(u, std::move(path));
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  const __CFURL* u = asURL(url);
  if (!u) return nullptr;
  // Resolved first, because a URL such as "?q" has an empty path of its own and takes its name
  // from the base. abs must outlive the view that lastComponent returns.
  Components abs = u->absolute();
  if (!isHierarchical(abs)) return nullptr;
  return createUnescapedString(lastComponent(abs.path));
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
  const __CFURL* u = asURL(url);
  if (!u) return nullptr;
  Components abs = u->absolute();
  if (!isHierarchical(abs)) return nullptr;
  std::string_view name = lastComponent(abs.path);
  size_t dot = name.rfind('.');
  // A leading dot marks a name, not an extension, and a final dot has nothing after it, so
  // ".profile" and "a." give NULL; "a.tar.gz" gives "gz". The search runs on the escaped name, so
  // a dot written as "%2E" does not count.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return nullptr;
  return createUnescapedString(name.substr(dot + 1));
}

CFStringRef CFURLCopyScheme(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  if (!u) return nullptr;
  Components abs = u->absolute();
  return abs.scheme ? cf::createStringFromUTF8(*abs.scheme) : nullptr;
}

CFStringRef CFURLCopyHostName(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  if (!u) return nullptr;
  Components abs = u->absolute();
  if (!abs.authority) return nullptr;
  std::optional<Authority> a = parseAuthority(*abs.authority);
  if (!a || a->host.empty()) return nullptr;
  return createUnescapedString(a->host);
}

SInt32 CFURLGetPortNumber(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  if (!u) return -1;
  Components abs = u->absolute();
  if (!abs.authority) return -1;
  std::optional<Authority> a = parseAuthority(*abs.authority);
  return a ? a->port : -1;
}

CFStringRef CFURLCopyPath(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  if (!u || !isHierarchical(u->parts)) return nullptr;
  // Returns the URL's own path, still escaped and not resolved against the base, unlike
  // CFURLCopyLastPathComponent.
  return cf::createStringFromUTF8(u->parts.path);
}

CFStringRef CFURLCopyResourceSpecifier(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  if (!u) return nullptr;
  const Components& c = u->parts;
  std::string spec;
  if (!isHierarchical(c)) {
    // A URL that is not hierarchical has a scheme, by the definition of isHierarchical, so the
    // dereference holds. The 1 skips the colon: "mailto:a@b" gives "a@b".
    spec = u->text.substr(c.scheme->size() + 1);
  } else {
    if (c.query) spec += "?" + *c.query;
    if (c.fragment) spec += "#" + *c.fragment;
  }
  return spec.empty() ? nullptr : cf::createStringFromUTF8(spec);
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
  const __CFURL* u = asURL(anURL);
  if (!u) return false;
  if (u->parts.path.empty() && u->base && !u->parts.authority) return CFURLHasDirectoryPath(u->base.get());
  return !u->parts.path.empty() && u->parts.path.back() == '/';
}

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef originalString,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped,
                                                    CFStringEncoding encoding) {
  const __CFString* s = cf::asString(originalString);
  if (!s) return nullptr;
  std::u16string leave = cf::asString(charactersToLeaveUnescaped) ? charactersToLeaveUnescaped->chars : u"";
  std::u16string escape = cf::asString(legalURLCharactersToBeEscaped) ? legalURLCharactersToBeEscaped->chars : u"";
  static const char16_t digits[] = u"0123456789ABCDEF";
  const std::u16string& in = s->chars;
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    char16_t ch = in[i];
    // A surrogate pair is taken as one character, because neither half can be converted to the
    // target encoding alone.
    size_t len =
        (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) ? 2 : 1;
    bool legal = ch < 0x80 && isLegalUnescaped(static_cast<unsigned char>(ch));
    // Each list affects one class only: escape applies to legal characters and leave to the
    // others. A surrogate pair is escaped whatever leave holds, since the list is searched by
    // single units. '%' is not legal, so "%20" becomes "%2520" unless leave contains '%'.
    bool escapeIt =
        legal ? escape.find(ch) != std::u16string::npos : len == 2 || leave.find(ch) == std::u16string::npos;
    if (!escapeIt) {
      out.append(in, i, len);
    } else {
      UInt8 bytes[16];
      CFIndex used = 0;
      // The loss byte 0 forbids substitutes, so a character the encoding lacks converts fewer than
      // len units and the whole call gives NULL. The encoding decides the escapes: U+00E9 is
      // "%C3%A9" in UTF-8 and "%E9" in Latin-1.
      if (CFStringGetBytes(originalString, CFRangeMake(static_cast<CFIndex>(i), static_cast<CFIndex>(len)), encoding, 0,
                           false, bytes, sizeof bytes, &used) != static_cast<CFIndex>(len))
        return nullptr;
      for (CFIndex k = 0; k < used; ++k) {
        out.push_back(u'%');
        out.push_back(digits[bytes[k] >> 4]);
        out.push_back(digits[bytes[k] & 15]);
      }
    }
    i += len;
  }
  return cf::newString(std::move(out));
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped) {
  const __CFString* s = cf::asString(originalString);
  if (!s) return nullptr;
  // Without this list nothing is decoded and the result is a plain copy. To decode every escape
  // the caller passes a string with no characters.
  if (!cf::asString(charactersToLeaveEscaped)) return CFStringCreateCopy(allocator, originalString);
  const std::u16string& leave = charactersToLeaveEscaped->chars;
  const std::u16string& in = s->chars;
  // The byte of the escape at k, or -1.
  auto escapedByte = [&in](size_t k) -> int {
    // The tests against 0x80 must precede the casts: U+0141 cut to a byte is 0x41, which would
    // pass as the hex digit 'A'.
    if (k + 2 >= in.size() || in[k] != u'%' || in[k + 1] >= 0x80 || in[k + 2] >= 0x80 ||
        !isHex(static_cast<unsigned char>(in[k + 1])) || !isHex(static_cast<unsigned char>(in[k + 2])))
      return -1;
    return hexValue(static_cast<unsigned char>(in[k + 1])) * 16 + hexValue(static_cast<unsigned char>(in[k + 2]));
  };
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    if (in[i] != u'%') {
      out.push_back(in[i++]);
      continue;
    }
    // One UTF-8 sequence, written as up to four escapes.
    unsigned char bytes[4];
    size_t count = 0;
    // Gathers adjacent escapes without yet knowing how many belong together, so it may pick up
    // some of the next character. An ASCII first byte stands alone and stops the gathering.
    while (count < 4 && escapedByte(i + 3 * count) >= 0) {
      bytes[count] = static_cast<unsigned char>(escapedByte(i + 3 * count));
      ++count;
      if (count == 1 && bytes[0] < 0x80) break;
    }
    // The first byte gives the sequence length. For "%C3%A9%20" three bytes are gathered, C3 means
    // 2, and only 6 units are consumed, leaving "%20" for the next round.
    size_t len = count == 0 ? 0 : bytes[0] < 0x80 ? 1 : bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : 2;
    std::u16string decoded;
    // One malformed escape or incomplete sequence makes the whole call return NULL; no partial
    // text is returned.
    if (len == 0 || len > count || !cf::decodeUTF8(reinterpret_cast<const char*>(bytes), len, decoded, true) ||
        decoded.empty())
      return nullptr;
    // Copies the original escapes instead of encoding again, so "%2f" keeps its lower-case digit.
    // Characters that need a surrogate pair are decoded even if leave lists them.
    if (decoded.size() == 1 && leave.find(decoded[0]) != std::u16string::npos)
      out.append(in, i, 3 * len);
    else
      out += decoded;
    i += 3 * len;
  }
  return cf::newString(std::move(out));
}

}  // extern "C"

// ---- File resources ----

namespace {

// Owns the descriptor and closes it when the scope ends. Copying is disabled because two owners
// would close the same number twice, and by the second time it might belong to another file.
struct FileDescriptor {
  int fd = -1;
  FileDescriptor() = default;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { closeNow(); }
  // Closes now; false when the close reports an error (a lost write).
  bool closeNow() {
    if (fd < 0) return true;
    int r = ::close(fd);
    // Cleared even when close fails, so the destructor does not close the number again.
    fd = -1;
    return r == 0;
  }
};

// Reading or replacing a folder (EISDIR) counts as an improper argument. Codes not listed, such as
// the EFBIG of readFile or the EEXIST of mkdir, become the unknown error.
SInt32 errorFromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return kCFURLResourceNotFoundError;
    case EACCES:
    case EPERM:
    case EROFS: return kCFURLResourceAccessViolationError;
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL: return kCFURLImproperArgumentsError;
    default: return kCFURLUnknownError;
  }
}

// The file-system path of a resource URL, or the error code why there is
// none.
std::optional<std::string> resourcePath(CFURLRef url, SInt32& error, bool* isDirectory) {
  const __CFURL* u = asURL(url);
  if (!u) {
    error = kCFURLImproperArgumentsError;
    return std::nullopt;
  }
  Components abs = u->absolute();
  // Tested before fileSystemPath, which returns nullopt for any reason, so that a foreign scheme
  // gets its own error code. error is written only on failure, so callers start it at 0.
  if (abs.scheme && !equalsIgnoringCase(*abs.scheme, "file")) {
    error = kCFURLUnknownSchemeError;
    return std::nullopt;
  }
  std::optional<std::string> path = fileSystemPath(abs);
  if (!path) error = kCFURLImproperArgumentsError;
  // Has to look at the URL path, because fileSystemPath has already removed the trailing slash
  // from its result.
  if (isDirectory) *isDirectory = !abs.path.empty() && abs.path.back() == '/';
  return path;
}

// Reads the whole file; errno is set on failure.
bool readFile(const std::string& path, std::vector<UInt8>& bytes) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return false;
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return false;
  // A folder can be opened read-only, so it must be recognized here to be reported as EISDIR.
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  bytes.clear();
  UInt8 chunk[65536];
  // Reads until read returns 0 and does not rely on the size from fstat, since the file may grow
  // or shrink meanwhile. A read interrupted by a signal is repeated.
  for (;;) {
    ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    // Checked before the insert, so the total stays within a signed 32-bit length.
    if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(INT32_MAX)) {
      errno = EFBIG;
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return true;
}

bool writeAll(int fd, const UInt8* bytes, size_t size) {
  // write may accept only part of the data, so the rest is offered again. A result of 0 counts as
  // failure, which prevents an endless loop; a size of 0 succeeds without a call.
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file at path with bytes: a new file in the same folder is
// written and flushed, then renamed over path; mode (when >= 0) is the new
// file's permission bits. On failure errno tells why and the old file, if
// any, is untouched.
bool writeFileAtomically(const std::string& path, const UInt8* bytes, size_t size, int mode) {
  // The temporary file goes into the target's own folder because rename cannot cross file systems.
  // "a.txt" uses ".", "/a.txt" uses "/" and "/d/a.txt" uses "/d".
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat old;
  bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // Process-wide: distinguishes the temporary files of concurrent writes.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  FileDescriptor file;
  // The process id separates processes and the counter separates writes within one. O_EXCL refuses
  // a name already in use, so no existing file is overwritten; only that case is tried again, up
  // to 100 names. Cutting the name to 200 bytes leaves room for the suffix within the usual
  // 255-byte limit.
  for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    temp = folder + "/." + name.substr(0, 200) + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
    file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd < 0 && errno != EEXIST) return false;
  }
  if (file.fd < 0) return false;
  // A given mode is set with fchmod because the umask would reduce one passed to open, and failure
  // to set it ends the write. Otherwise an existing file's bits are copied as far as possible, and
  // a new file keeps 0666 less the umask.
  if (mode >= 0) {
    if (::fchmod(file.fd, static_cast<mode_t>(mode)) != 0) {
      // Closing and unlinking may change errno, so the reason for the failure is kept across them.
      int savedErrno = errno;
      file.closeNow();
      ::unlink(temp.c_str());
      errno = savedErrno;
      return false;
    }
  } else if (exists) {
    (void)::fchmod(file.fd, old.st_mode & 07777);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  bool ok = writeAll(file.fd, bytes, size) && ::fsync(file.fd) == 0;
  int savedErrno = errno;
  // closeNow stands first so that it runs even when the write has failed.
  ok = file.closeNow() && ok;
  // rename swaps the file in one step: anyone opening path gets either the complete old file or
  // the complete new one.
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) {
    // Flushing the folder makes the rename itself last through a crash. Its result is ignored
    // because the new file is already in place.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) (void)::fsync(dir.fd);
    return true;
  }
  // If ok is still true, the rename was what failed, so its errno replaces the one saved earlier.
  if (ok) savedErrno = errno;
  ::unlink(temp.c_str());
  errno = savedErrno;
  return false;
}

}  // namespace

extern "C" {

Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url, CFDataRef* resourceData,
                                                 CFDictionaryRef* properties, CFArrayRef, SInt32* errorCode) {
  SInt32 error = 0;
  // The outputs are cleared before anything can fail, so the caller does not see stale pointers
  // after an error.
  if (resourceData) *resourceData = nullptr;
  if (properties) *properties = nullptr;
  std::optional<std::string> path = resourcePath(url, error, nullptr);
  // With resourceData the file is read, and the caller owns the data. Without it the call only
  // checks that the file exists.
  if (path && resourceData) {
    std::vector<UInt8> bytes;
    if (readFile(*path, bytes))
      *resourceData = CFDataCreate(alloc, bytes.data(), static_cast<CFIndex>(bytes.size()));
    else
      error = errorFromErrno(errno);
  } else if (path && ::access(path->c_str(), F_OK) != 0) {
    error = errorFromErrno(errno);
  }
  if (errorCode) *errorCode = error;
  return error == 0;
}

const CFStringRef kCFURLFilePOSIXMode = CFSTR("kCFURLFilePOSIXMode");

Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite, CFDictionaryRef properties,
                                              SInt32* errorCode) {
  SInt32 error = 0;
  int mode = -1;
  if (properties) {
    CFTypeRef value = CFDictionaryGetValue(properties, kCFURLFilePOSIXMode);
    SInt32 bits = 0;
    // The mode is checked before the file system is touched, so a bad value changes nothing. Only
    // the nine permission bits are accepted: 0644 passes, 01000 does not. Without the key, mode
    // stays -1 and writeFileAtomically chooses the bits.
    if (value && (CFGetTypeID(value) != CFNumberGetTypeID() ||
                  !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &bits) || bits < 0 ||
                  bits > 0777)) {
      if (errorCode) *errorCode = kCFURLImproperArgumentsError;
      return false;
    }
    if (value) mode = bits;
  }
  bool directory = false;
  std::optional<std::string> path = resourcePath(url, error, &directory);
  if (path && directory) {
    // A URL ending in '/' asks for a folder, and dataToWrite is not looked at. Only the last
    // component is created, so a missing parent gives the not-found error, and a folder that
    // already exists gives the unknown error.
    if (::mkdir(path->c_str(), 0777) != 0) error = errorFromErrno(errno);
  } else if (path && !cf::isType(dataToWrite, CFDataGetTypeID())) {
    error = kCFURLImproperArgumentsError;
  } else if (path) {
    if (!writeFileAtomically(*path, CFDataGetBytePtr(dataToWrite), static_cast<size_t>(CFDataGetLength(dataToWrite)),
                             mode))
      error = errorFromErrno(errno);
  }
  if (errorCode) *errorCode = error;
  return error == 0;
}

}  // extern "C"
