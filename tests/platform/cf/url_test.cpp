// URLs: file paths and their escapes, device URIs, invalid strings,
// resolution against a base, path editing, percent escapes, and reading and
// atomically writing file resources.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace {

namespace fs = std::filesystem;
using cf::Ref;

// Gives absent strings a text of their own, so that one comparison covers both a missing part and
// a present one. An empty string stays "" and is told apart from a missing one.
std::string utf8(CFStringRef s) { return s ? cf::stringToUTF8(s) : std::string("(null)"); }
// Takes over a Create or Copy result.
std::string take(CFStringRef s) {
  // The text is copied out before the release, which may free the string. CFRelease must not be
  // given NULL, hence the check.
  std::string out = utf8(s);
  if (s) CFRelease(s);
  return out;
}
Ref<const __CFString> str(const std::string& text) {
  return Ref<const __CFString>::adopt(cf::createStringFromUTF8(text));
}
// Gives an empty Ref when the string is refused, so tests can check the result directly. The text
// must already be escaped; fileURL does the escaping for plain paths.
Ref<const __CFURL> url(const std::string& text, CFURLRef base = nullptr) {
  return Ref<const __CFURL>::adopt(CFURLCreateWithString(nullptr, str(text).get(), base));
}
Ref<const __CFURL> fileURL(const std::string& path, bool isDirectory) {
  return Ref<const __CFURL>::adopt(
      CFURLCreateWithFileSystemPath(nullptr, str(path).get(), kCFURLPOSIXPathStyle, isDirectory));
}

// ---- File paths ----

struct PathCase {
  // Plain UTF-8 without escapes. A trailing slash is allowed here, and the test drops it from the
  // path it expects back.
  const char* path;
  bool isDirectory;
  const char* urlString;
  const char* lastComponent;
  const char* extension;  // nullptr: none
};

class FileURL : public ::testing::TestWithParam<PathCase> {};

// Takes each path to a URL and back, then builds the same URL in two other ways and compares them.
TEST_P(FileURL, EscapesThePathAndGivesItBackUnescaped) {
  const PathCase& c = GetParam();
  auto u = fileURL(c.path, c.isDirectory);
  ASSERT_TRUE(u);
  EXPECT_EQ(utf8(CFURLGetString(u.get())), c.urlString);
  EXPECT_EQ(CFURLGetBaseURL(u.get()), nullptr);
  EXPECT_EQ(CFURLHasDirectoryPath(u.get()), c.isDirectory);
  EXPECT_EQ(take(CFURLCopyScheme(u.get())), "file");
  EXPECT_EQ(take(CFURLCopyLastPathComponent(u.get())), c.lastComponent);
  // The fallback text matches what take gives for a NULL string.
  EXPECT_EQ(take(CFURLCopyPathExtension(u.get())), c.extension ? c.extension : "(null)");

  std::string expected = c.path;
  // A folder's path comes back without its final slash, but "/" keeps it, since nothing would be
  // left: "/var/lib/Application Support/" loses one character and "/" none.
  if (expected.size() > 1 && expected.back() == '/') expected.pop_back();
  EXPECT_EQ(take(CFURLCopyFileSystemPath(u.get(), kCFURLPOSIXPathStyle)), expected);
  char buffer[1024];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(u.get(), true, reinterpret_cast<UInt8*>(buffer), sizeof buffer));
  EXPECT_EQ(std::string(buffer), expected);

  // The same URL comes from the path's bytes and from its string.
  auto fromBytes = Ref<const __CFURL>::adopt(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(c.path), static_cast<CFIndex>(std::strlen(c.path)), c.isDirectory));
  // The bytes are passed with their trailing slash, if the case has one, and must still give an
  // equal URL.
  EXPECT_TRUE(CFEqual(fromBytes.get(), u.get()));
  EXPECT_TRUE(CFEqual(url(c.urlString).get(), u.get()));
  // Equal objects must have equal hashes, or a URL used as a dictionary key could not be found
  // again.
  EXPECT_EQ(CFHash(url(c.urlString).get()), CFHash(u.get()));
}

// In the odd path, a bare % would start an escape, ? a query and # a fragment, so all three must
// be escaped for the path to come back whole. The extension is what follows the last dot, so the
// preference file's name ends in "stocklibrary", while a name without a dot has none. The root's
// last component is the slash itself.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileURL,
    ::testing::Values(PathCase{"/tmp/paper.plist", false, "file:///tmp/paper.plist", "paper.plist", "plist"},
                      PathCase{"/var/lib/Application Support/", true, "file:///var/lib/Application%20Support/",
                               "Application Support", nullptr},
                      PathCase{"/Users/x/Library/Preferences/com.orvel.print.stocklibrary", false,
                               "file:///Users/x/Library/Preferences/com.orvel.print.stocklibrary",
                               "com.orvel.print.stocklibrary", "stocklibrary"},
                      PathCase{"/tmp/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt", false,
                               "file:///tmp/caf%C3%A9/%E6%97%A5%E6%9C%AC%20%F0%9F%98%80.txt",
                               "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt", "txt"},
                      PathCase{"/odd/100%?#[x];y:z", false, "file:///odd/100%25%3F%23%5Bx%5D%3By%3Az", "100%?#[x];y:z",
                               nullptr},
                      PathCase{"/", true, "file:///", "/", nullptr}));

TEST(FileURL, RepresentationThatDoesNotFitFailsWithoutATruncatedPath) {
  auto u = fileURL("/tmp/abc", false);  // 8 bytes and the NUL
  char buffer[16];
  // The filler makes any stray write visible: after the refused call all 8 bytes must still be X.
  std::memset(buffer, 'X', sizeof buffer);
  // The path's 8 bytes would fit, but not the NUL after them. With 9 bytes the next call succeeds.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(u.get(), true, reinterpret_cast<UInt8*>(buffer), 8));
  EXPECT_EQ(std::string(buffer, 8), "XXXXXXXX");
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(u.get(), true, reinterpret_cast<UInt8*>(buffer), 9));
  EXPECT_STREQ(buffer, "/tmp/abc");
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(u.get(), true, nullptr, 9));
}

TEST(FileURL, PathsThatCannotBeFileSystemPathsAreRefused) {
  // A NUL byte would cut the path short.
  auto nul = url("file:///tmp/a%00b");
  // The URL itself is valid, since %00 is a well-formed escape. Only turning it into a path fails.
  ASSERT_TRUE(nul);
  char buffer[64];
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(nul.get(), true, reinterpret_cast<UInt8*>(buffer), sizeof buffer));
  EXPECT_EQ(CFURLCopyFileSystemPath(nul.get(), kCFURLPOSIXPathStyle), nullptr);
  // Other schemes and hosts have no file-system path.
  for (const char* s : {"http://host/tmp/x", "file://otherhost/tmp/x"}) {
    auto u = url(s);
    ASSERT_TRUE(u) << s;
    EXPECT_EQ(CFURLCopyFileSystemPath(u.get(), kCFURLPOSIXPathStyle), nullptr) << s;
  }
  // An empty host and localhost both mean this machine, so the path is given, unlike for the other
  // host above.
  EXPECT_EQ(take(CFURLCopyFileSystemPath(url("file://localhost/tmp/x").get(), kCFURLPOSIXPathStyle)), "/tmp/x");
  // An empty path, or a path with a NUL byte inside its length, makes no URL.
  EXPECT_FALSE(fileURL("", false));
  // The length is passed as 4, so the NUL at index 2 counts as part of the path rather than its
  // end.
  const UInt8 withNul[] = {'/', 'a', 0, 'b'};
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, withNul, 4, false), nullptr);
}

// A relative path keeps its own text as the URL string and gets the working folder as its base.
TEST(FileURL, RelativePathIsRelativeToTheWorkingFolder) {
  auto u = fileURL("sub dir/file.txt", false);
  ASSERT_TRUE(u);
  EXPECT_EQ(utf8(CFURLGetString(u.get())), "sub%20dir/file.txt");
  ASSERT_NE(CFURLGetBaseURL(u.get()), nullptr);
  EXPECT_TRUE(CFURLHasDirectoryPath(CFURLGetBaseURL(u.get())));
  std::string cwd = fs::current_path().string();
  // The copied path is resolved against the base, so it begins with the working folder.
  EXPECT_EQ(take(CFURLCopyFileSystemPath(u.get(), kCFURLPOSIXPathStyle)), cwd + "/sub dir/file.txt");
  char buffer[4096];
  // Passing false asks for the path without resolving it, so the base stays out of the buffer.
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(u.get(), false, reinterpret_cast<UInt8*>(buffer), sizeof buffer));
  EXPECT_STREQ(buffer, "sub dir/file.txt");
}

// ---- Device URIs and other URL strings ----

struct URICase {
  const char* string;
  const char* scheme;
  const char* host;
  // -1 when the string names no port; no default for the scheme is filled in.
  SInt32 port;
  // Still escaped, as written. An empty path is "" and differs from "(null)", which means that the
  // URL has no path at all.
  const char* path;
  // What follows the path, with its leading ? or #. For a URL without slashes after the scheme it
  // is everything after the colon.
  const char* resourceSpecifier;
};

class DeviceURI : public ::testing::TestWithParam<URICase> {};

TEST_P(DeviceURI, SplitsIntoItsParts) {
  const URICase& c = GetParam();
  auto u = url(c.string);
  ASSERT_TRUE(u) << c.string;
  EXPECT_EQ(utf8(CFURLGetString(u.get())), c.string);
  EXPECT_EQ(take(CFURLCopyScheme(u.get())), c.scheme);
  EXPECT_EQ(take(CFURLCopyHostName(u.get())), c.host);
  EXPECT_EQ(CFURLGetPortNumber(u.get()), c.port);
  EXPECT_EQ(take(CFURLCopyPath(u.get())), c.path);
  EXPECT_EQ(take(CFURLCopyResourceSpecifier(u.get())), c.resourceSpecifier);
  EXPECT_EQ(take(CFCopyDescription(u.get())), c.string);
}

// The host comes back unescaped ("Orvel%20C9" gives "Orvel C9") while the path keeps its escapes.
// The brackets around an IPv6 address are not part of the host, nor are a user name and password.
// A URL ending right after the port has an empty path, and one more slash makes it "/".
INSTANTIATE_TEST_SUITE_P(
    URIs, DeviceURI,
    ::testing::Values(URICase{"lpd://192.0.2.1/queue", "lpd", "192.0.2.1", -1, "/queue", "(null)"},
                      URICase{"ipp://host:631/printers/x", "ipp", "host", 631, "/printers/x", "(null)"},
                      URICase{"socket://host:9100", "socket", "host", 9100, "", "(null)"},
                      URICase{"socket://host:9100/", "socket", "host", 9100, "/", "(null)"},
                      URICase{"pap://*/Orvel%20Press/LaserWriter", "pap", "*", -1, "/Orvel%20Press/LaserWriter",
                              "(null)"},
                      URICase{"ipp://[2001:db8::1]:631/ipp/print", "ipp", "2001:db8::1", 631, "/ipp/print", "(null)"},
                      URICase{"dnssd://Orvel%20C9._ipp._tcp.local./?uuid=1234#frag", "dnssd",
                              "Orvel C9._ipp._tcp.local.", -1, "/", "?uuid=1234#frag"},
                      URICase{"usb://Orvel/C9?serial=42", "usb", "Orvel", -1, "/C9", "?serial=42"},
                      URICase{"http://user:pw@host:8080/a", "http", "host", 8080, "/a", "(null)"},
                      URICase{"mailto:help@orvel.example", "mailto", "(null)", -1, "(null)", "help@orvel.example"}));

TEST(URLString, InvalidStringsGiveNull) {
  // Each string breaks one rule: a bare space, escapes without two hex digits, a port that is not
  // a number or is above 65535, a scheme that starts with a digit or is empty, an unclosed
  // bracket, brackets in a path, a second #, quotes and angle brackets, and bytes beyond ASCII
  // that were not escaped.
  for (const char* s :
       {"a b", "http://host/%zz", "http://host/%4", "ipp://host:abc/", "ipp://host:99999/", "1abc:foo", ":foo",
        "http://[::1/x", "http://host/a[b]", "a#b#c", "http://h\"/", "http://h/<x>", "file:///caf\xC3\xA9"}) {
    EXPECT_EQ(CFURLCreateWithString(nullptr, str(s).get(), nullptr), nullptr) << s;
  }
  // A NULL string is refused in the same way as an invalid one.
  EXPECT_EQ(CFURLCreateWithString(nullptr, nullptr, nullptr), nullptr);
}

// RFC 3986, section 5.4: the normal and abnormal examples.
struct ResolveCase {
  const char* relative;
  const char* absolute;
};

class Resolution : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolution, FollowsTheStandardAlgorithm) {
  // The base has parameters and a query so that the cases can show which parts survive. A relative
  // path replaces what follows the last slash: "../g" first gives /b/c/../g and then /b/g.
  auto base = url("http://a/b/c/d;p?q");
  auto u = url(GetParam().relative, base.get());
  ASSERT_TRUE(u) << GetParam().relative;
  auto abs = Ref<const __CFURL>::adopt(CFURLCopyAbsoluteURL(u.get()));
  ASSERT_TRUE(abs);
  EXPECT_EQ(utf8(CFURLGetString(abs.get())), GetParam().absolute) << GetParam().relative;
  // The absolute URL stands alone and no longer refers to the base it was resolved against.
  EXPECT_EQ(CFURLGetBaseURL(abs.get()), nullptr);
}

// Surplus ".." steps stop at the root, so "../../../g" gives /g. Dots are taken out of the path
// only, so "g?y/./x" keeps them in its query. "?y" keeps the base's path and replaces its query,
// and an empty string keeps both.
INSTANTIATE_TEST_SUITE_P(
    Examples, Resolution,
    ::testing::Values(
        ResolveCase{"g:h", "g:h"}, ResolveCase{"g", "http://a/b/c/g"}, ResolveCase{"./g", "http://a/b/c/g"},
        ResolveCase{"g/", "http://a/b/c/g/"}, ResolveCase{"/g", "http://a/g"}, ResolveCase{"//g", "http://g"},
        ResolveCase{"?y", "http://a/b/c/d;p?y"}, ResolveCase{"g?y", "http://a/b/c/g?y"},
        ResolveCase{"#s", "http://a/b/c/d;p?q#s"}, ResolveCase{"g?y#s", "http://a/b/c/g?y#s"},
        ResolveCase{";x", "http://a/b/c/;x"}, ResolveCase{"", "http://a/b/c/d;p?q"}, ResolveCase{".", "http://a/b/c/"},
        ResolveCase{"..", "http://a/b/"}, ResolveCase{"../g", "http://a/b/g"}, ResolveCase{"../..", "http://a/"},
        ResolveCase{"../../g", "http://a/g"}, ResolveCase{"../../../g", "http://a/g"},
        ResolveCase{"/./g", "http://a/g"}, ResolveCase{"/../g", "http://a/g"}, ResolveCase{"g.", "http://a/b/c/g."},
        ResolveCase{"..g", "http://a/b/c/..g"}, ResolveCase{"./../g", "http://a/b/g"},
        ResolveCase{"./g/.", "http://a/b/c/g/"}, ResolveCase{"g/../h", "http://a/b/c/h"},
        ResolveCase{"g;x=1/../y", "http://a/b/c/y"}, ResolveCase{"g?y/./x", "http://a/b/c/g?y/./x"},
        ResolveCase{"g#s/../x", "http://a/b/c/g#s/../x"}));

// A relative URL takes host and port from its base, but its string and path stay as written until
// it is resolved.
TEST(URLString, RelativeURLAsksItsBaseForWhatItLacks) {
  auto base = url("ipp://host:631/printers/");
  auto u = url("x%20y", base.get());
  ASSERT_TRUE(u);
  // Compares pointers: the URL must hand back the very base object it was given.
  EXPECT_EQ(CFURLGetBaseURL(u.get()), base.get());
  EXPECT_EQ(take(CFURLCopyHostName(u.get())), "host");
  EXPECT_EQ(CFURLGetPortNumber(u.get()), 631);
  EXPECT_EQ(take(CFURLCopyPath(u.get())), "x%20y");  // the relative part, as written
  EXPECT_EQ(take(CFURLCopyLastPathComponent(u.get())), "x y");
  // With a base, the description shows both strings; the device URIs above have none and show
  // their string alone.
  EXPECT_EQ(take(CFCopyDescription(u.get())), "x%20y -- ipp://host:631/printers/");
  // An absolute string ignores the base.
  EXPECT_EQ(CFURLGetBaseURL(url("lpd://h/q", base.get()).get()), nullptr);
}

TEST(URLString, EqualityTakesTheBaseIntoAccount) {
  auto b1 = url("file:///a/");
  auto b2 = url("file:///b/");
  // The two bases are separate objects with the same string, so bases must be compared by content
  // and not by address.
  EXPECT_TRUE(CFEqual(url("x", b1.get()).get(), url("x", url("file:///a/").get()).get()));
  EXPECT_FALSE(CFEqual(url("x", b1.get()).get(), url("x", b2.get()).get()));
  // The same relative string with and without a base must differ, as the two do not name the same
  // resource.
  EXPECT_FALSE(CFEqual(url("x", b1.get()).get(), url("x").get()));
  EXPECT_FALSE(CFEqual(url("file:///a/x").get(), url("file:///a/y").get()));
  EXPECT_EQ(CFGetTypeID(b1.get()), CFURLGetTypeID());
}

// ---- Path editing ----

TEST(URLPath, AppendingAndDeletingComponentsAndExtensions) {
  auto folder = fileURL("/var/lib/Application Support", true);
  // The slash inside the appended text stays a separator, while the space and the é are escaped.
  // The folder's string already ends in a slash, so no second one is added.
  auto file = Ref<const __CFURL>::adopt(
      CFURLCreateCopyAppendingPathComponent(nullptr, folder.get(), str("Orvel/watermarks é").get(), false));
  ASSERT_TRUE(file);
  EXPECT_EQ(utf8(CFURLGetString(file.get())), "file:///var/lib/Application%20Support/Orvel/watermarks%20%C3%A9");
  EXPECT_FALSE(CFURLHasDirectoryPath(file.get()));

  // The extension goes onto the last component together with its dot, which the caller does not
  // pass.
  auto plist =
      Ref<const __CFURL>::adopt(CFURLCreateCopyAppendingPathExtension(nullptr, file.get(), str("plist").get()));
  EXPECT_EQ(take(CFURLCopyFileSystemPath(plist.get(), kCFURLPOSIXPathStyle)),
            "/var/lib/Application Support/Orvel/watermarks \xC3\xA9.plist");

  // What remains ends in a slash, so it is itself a folder URL and can be appended to directly.
  auto parent = Ref<const __CFURL>::adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, plist.get()));
  EXPECT_EQ(utf8(CFURLGetString(parent.get())), "file:///var/lib/Application%20Support/Orvel/");
  auto dir =
      Ref<const __CFURL>::adopt(CFURLCreateCopyAppendingPathComponent(nullptr, parent.get(), str("Sub").get(), true));
  EXPECT_EQ(utf8(CFURLGetString(dir.get())), "file:///var/lib/Application%20Support/Orvel/Sub/");
  auto dirParent = Ref<const __CFURL>::adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, dir.get()));
  // Appending a component and deleting it again leads back to an equal URL, even though the
  // component was a folder with a trailing slash.
  EXPECT_TRUE(CFEqual(dirParent.get(), parent.get()));
  auto root = url("file:///");
  // The root has no parent and gives itself back, so a loop that climbs upwards must watch for a
  // URL that no longer changes.
  auto rootParent = Ref<const __CFURL>::adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, root.get()));
  EXPECT_EQ(utf8(CFURLGetString(rootParent.get())), "file:///");
  // The root has no name that could take an extension.
  EXPECT_EQ(CFURLCreateCopyAppendingPathExtension(nullptr, root.get(), str("x").get()), nullptr);
}

TEST(URLPath, EditingKeepsTheQueryAndTheBase) {
  auto host = url("socket://host:9100");
  // The path is empty here, so a slash has to be put in first; otherwise the q would run into the
  // port number.
  auto q = Ref<const __CFURL>::adopt(CFURLCreateCopyAppendingPathComponent(nullptr, host.get(), str("q").get(), false));
  EXPECT_EQ(utf8(CFURLGetString(q.get())), "socket://host:9100/q");
  auto withQuery = url("usb://Orvel/C9?serial=42");
  auto appended =
      Ref<const __CFURL>::adopt(CFURLCreateCopyAppendingPathComponent(nullptr, withQuery.get(), str("x").get(), false));
  // The new component goes at the end of the path, ahead of the query, and not at the end of the
  // string.
  EXPECT_EQ(utf8(CFURLGetString(appended.get())), "usb://Orvel/C9/x?serial=42");
  auto base = url("file:///base/");
  auto rel = url("a/b", base.get());
  auto relParent = Ref<const __CFURL>::adopt(CFURLCreateCopyDeletingLastPathComponent(nullptr, rel.get()));
  EXPECT_EQ(utf8(CFURLGetString(relParent.get())), "a/");
  // Only the relative part is edited, from "a/b" to "a/", and the base stays the same object.
  EXPECT_EQ(CFURLGetBaseURL(relParent.get()), base.get());
}

TEST(URLPath, ApplicationSupportFileURLFromTheFolderString) {
  // How the preference store names a machine-wide file: the folder's URL
  // string followed by the folder and file names.
  auto folder = fileURL("/var/lib/Application Support", true);
  // Plain joining works because a folder's URL string ends in a slash and the names added here
  // hold no character that needs an escape.
  std::string s = utf8(CFURLGetString(folder.get())) + "Orvel/com.orvel.printing.watermarks.plist";
  auto u = url(s);
  ASSERT_TRUE(u);
  EXPECT_EQ(take(CFURLCopyFileSystemPath(u.get(), kCFURLPOSIXPathStyle)),
            "/var/lib/Application Support/Orvel/com.orvel.printing.watermarks.plist");
}

// ---- Percent escapes ----

struct AddCase {
  const char* original;
  // Characters that would normally be escaped but must stay as they are.
  const char* leaveUnescaped;  // nullptr: NULL
  // Characters that would normally be kept but must be escaped too.
  const char* toEscape;        // nullptr: NULL
  const char* expected;
};

class AddingEscapes : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddingEscapes, EscapesWhatAURLCannotCarry) {
  const AddCase& c = GetParam();
  // An empty Ref passes NULL to the call, which is not the same argument as an empty string.
  auto leave = c.leaveUnescaped ? str(c.leaveUnescaped) : Ref<const __CFString>();
  auto escape = c.toEscape ? str(c.toEscape) : Ref<const __CFString>();
  EXPECT_EQ(take(CFURLCreateStringByAddingPercentEscapes(nullptr, str(c.original).get(), leave.get(), escape.get(),
                                                         kCFStringEncodingUTF8)),
            c.expected);
}

// By default & and / stay, since a URL may carry them, and the second row escapes them on request.
// The percent sign is escaped as well, so text that already holds escapes would be escaped twice.
// Escapes stand for UTF-8 bytes: é gives two and the emoji four.
INSTANTIATE_TEST_SUITE_P(Cases, AddingEscapes,
                         ::testing::Values(AddCase{"a b&c/\xC3\xA9", nullptr, nullptr, "a%20b&c/%C3%A9"},
                                           AddCase{"a b&c/\xC3\xA9", nullptr, "&/", "a%20b%26c%2F%C3%A9"},
                                           AddCase{"a b&c/\xC3\xA9", " ", nullptr, "a b&c/%C3%A9"},
                                           AddCase{"100% \"x\" <y> {z}|\\^`", nullptr, nullptr,
                                                   "100%25%20%22x%22%20%3Cy%3E%20%7Bz%7D%7C%5C%5E%60"},
                                           AddCase{"\xF0\x9F\x98\x80", nullptr, nullptr, "%F0%9F%98%80"},
                                           AddCase{"", nullptr, nullptr, ""}));

struct ReplaceCase {
  const char* original;
  // NULL and "" differ: with NULL no escape is replaced, with "" every one is.
  const char* leaveEscaped;  // nullptr: NULL
  const char* expected;      // "(null)": refused
};

class ReplacingEscapes : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplacingEscapes, DecodesUTF8Escapes) {
  const ReplaceCase& c = GetParam();
  auto leave = c.leaveEscaped ? str(c.leaveEscaped) : Ref<const __CFString>();
  EXPECT_EQ(take(CFURLCreateStringByReplacingPercentEscapes(nullptr, str(c.original).get(), leave.get())), c.expected)
      << c.original;
}

// With "/" left escaped, %2F stays while %20 is still decoded. Hex digits may be in lower case. An
// escape that is cut short or not hex refuses the whole string, and so do bytes that are not
// UTF-8: a lead byte C3 with nothing valid after it, the overlong form C0 AF, and ED A0 80, which
// would be the surrogate D800.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacingEscapes,
    ::testing::Values(ReplaceCase{"a%20b%2Fc", "", "a b/c"}, ReplaceCase{"a%20b%2Fc", "/", "a b%2Fc"},
                      ReplaceCase{"a%20b", nullptr, "a%20b"}, ReplaceCase{"caf%C3%A9", "", "caf\xC3\xA9"},
                      ReplaceCase{"%f0%9f%98%80!", "", "\xF0\x9F\x98\x80!"}, ReplaceCase{"%zz", "", "(null)"},
                      ReplaceCase{"50%", "", "(null)"}, ReplaceCase{"%C3", "", "(null)"},
                      ReplaceCase{"%C3x", "", "(null)"}, ReplaceCase{"%C0%AF", "", "(null)"},
                      ReplaceCase{"%ED%A0%80", "", "(null)"}));

// ---- File resources ----

class Resource : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "url_test.XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer,
    // and the string is the folder's path afterwards. Each test thus has a folder to itself.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // A test may stop early and leave the folder read-only, and then its files could not be
    // removed. The overloads with an error code do not throw during clean-up.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  static Ref<const __CFData> bytes(const std::string& s) {
    return Ref<const __CFData>::adopt(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(s.data()), static_cast<CFIndex>(s.size())));
  }
  // Reads in binary and keeps zero bytes. A file that is missing gives "", the same as an empty
  // one.
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Cuts an existing file to nothing first. The stream is a temporary, so the file is closed and
  // written out before the next statement.
  static void put(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  // Lists hidden files too, so a leftover temporary file would show whatever its name. The order
  // is not fixed, which does no harm as the tests expect one entry at most.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  Ref<const __CFURL> at(const std::string& name, bool isDirectory = false) const {
    return fileURL((dir_ / name).string(), isDirectory);
  }

  fs::path dir_;
};

TEST_F(Resource, WriteThenReadGivesTheSameBytes) {
  // The length of 17 takes in the NUL in the middle and the literal's own NUL at the end, so a
  // writer that stopped at a zero byte would be caught.
  std::string payload("<plist>\0\xFF binary", 17);
  auto u = at("com.orvel.print.jobnotes plist é");
  // A value that is not 0, so the check shows that success really writes the error code.
  SInt32 error = 99;
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(u.get(), bytes(payload).get(), nullptr, &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(contents(dir_ / "com.orvel.print.jobnotes plist \xC3\xA9"), payload);

  CFDataRef data = nullptr;
  // A dummy pointer that must never be followed. The call has to overwrite it with NULL, as no
  // properties were asked for.
  CFDictionaryRef properties = reinterpret_cast<CFDictionaryRef>(1);
  error = 99;
  ASSERT_TRUE(CFURLCreateDataAndPropertiesFromResource(nullptr, u.get(), &data, &properties, nullptr, &error));
  // Takes ownership before the checks, so the data is released even if one of them ends the test.
  auto owned = Ref<const __CFData>::adopt(data);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(properties, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), CFDataGetLength(data)), payload);
  // Nothing but the file is left in the folder.
  EXPECT_EQ(entries(), std::vector<std::string>{"com.orvel.print.jobnotes plist \xC3\xA9"});
}

TEST_F(Resource, RewriteReplacesTheWholeFileAndKeepsItsPermissions) {
  // Much longer than the new text, so that a rewrite without truncation would leave a visible
  // tail.
  put(dir_ / "prefs", std::string(1000, 'o'));
  // Set with chmod, which ignores the umask. The mode is unlike what a new file usually gets, so
  // keeping it cannot happen by chance.
  ASSERT_EQ(chmod((dir_ / "prefs").c_str(), 0640), 0);
  SInt32 error = 99;
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(at("prefs").get(), bytes("new").get(), nullptr, &error));
  EXPECT_EQ(contents(dir_ / "prefs"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir_ / "prefs").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(Resource, ModePropertyGivesTheNewFileItsPermissionsWhateverItReplaces) {
  // Builds a property dictionary holding only the mode. The dictionary retains the number, so the
  // local Ref may go at the end.
  auto properties = [](SInt32 mode) {
    auto number = Ref<const __CFNumber>::adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &mode));
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(dict, kCFURLFilePOSIXMode, number.get());
    return Ref<const __CFDictionary>::adopt(dict);
  };
  struct Case {
    const char* name;
    int oldMode;  // -1: no file before
    SInt32 mode;
  };
  // The cases cover no earlier file, a mode that gets narrower (0666 to 0644) and one that gets
  // wider (0600 to 0664). The result must be exact: under a umask of 022, merely creating a file
  // with 0664 would give 0644.
  for (const Case& c : {Case{"new", -1, 0664}, Case{"shared", 0666, 0644}, Case{"private", 0600, 0664}}) {
    SCOPED_TRACE(c.name);
    if (c.oldMode >= 0) {
      put(dir_ / c.name, "old");
      ASSERT_EQ(chmod((dir_ / c.name).c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    SInt32 error = 99;
    ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(at(c.name).get(), bytes("new").get(), properties(c.mode).get(),
                                                      &error));
    EXPECT_EQ(contents(dir_ / c.name), "new");
    struct stat st;
    ASSERT_EQ(stat((dir_ / c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.mode));
  }
  // A mode beyond the permission bits is refused and writes nothing.
  SInt32 error = 0;
  // 04755 has the setuid bit, which lies above 0777.
  EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(at("setuid").get(), bytes("x").get(), properties(04755).get(),
                                                     &error));
  EXPECT_EQ(error, kCFURLImproperArgumentsError);
  EXPECT_FALSE(fs::exists(dir_ / "setuid"));
}

TEST_F(Resource, MissingFileOrFolderReportsAnError) {
  // Starts as a dummy pointer to show that a failed read sets it to NULL, so a caller cannot use a
  // stale value.
  CFDataRef data = reinterpret_cast<CFDataRef>(1);
  SInt32 error = 0;
  EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, at("absent").get(), &data, nullptr, nullptr, &error));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(error, kCFURLResourceNotFoundError);

  // Cleared so that the code from the read cannot pass for that of the write, which must not
  // create the missing folders.
  error = 0;
  EXPECT_FALSE(
      CFURLWriteDataAndPropertiesToResource(at("no/such/folder/file").get(), bytes("x").get(), nullptr, &error));
  EXPECT_EQ(error, kCFURLResourceNotFoundError);
  EXPECT_TRUE(entries().empty());
}

TEST_F(Resource, WriteThatCannotFinishLeavesTheOldFileIntact) {
  // The file-size limit makes the write fail halfway, as a full disk would.
  const std::string old = "old contents that must survive";
  put(dir_ / "library", old);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore = {}, previous;
  // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit fails with
  // an error instead, which is the path under test.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered, because a process without privileges could not raise the hard
  // one again. The 100000 bytes written below pass 4096 early on.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  SInt32 error = 0;
  Boolean ok = CFURLWriteDataAndPropertiesToResource(at("library").get(), bytes(std::string(100000, 'n')).get(),
                                                     nullptr, &error);
  // Limit and signal are restored before any check, so that a failing check does not leave them in
  // force for later tests or for the test's own output.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(ok);
  // Only some error is required here, not a particular code.
  EXPECT_NE(error, 0);
  EXPECT_EQ(contents(dir_ / "library"), old);
  EXPECT_EQ(entries(), std::vector<std::string>{"library"});  // no temporary file left behind
}

TEST_F(Resource, ReadOnlyFolderRefusesTheWrite) {
  put(dir_ / "prefs", "old");
  // Without write permission nothing can be created or renamed in the folder, though the owner
  // could still write the file itself. Read and search stay open to everyone, so the child under
  // another user can reach the file; mkdtemp had let in the owner only.
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  // Gives 0 for a write that wrongly succeeds, which then fails the comparison with the expected
  // code.
  auto attempt = [this] {
    SInt32 error = 0;
    Boolean ok = CFURLWriteDataAndPropertiesToResource(at("prefs").get(), bytes("new").get(), nullptr, &error);
    return ok ? 0 : error;
  };
  SInt32 error = 0;
  if (geteuid() != 0) {
    error = attempt();
  } else {
    // Root writes anywhere: a child that has given up root tries instead.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group goes first, since a process that has given up root may no longer change it.
      // Status 100 is set aside for a failure here. _exit leaves without running the exit handlers
      // or flushing the output buffers copied from the parent.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      // An exit status holds only 0 to 255, so the negative code is sent with its sign turned, and
      // the parent turns it back: -13 would leave as 13.
      _exit(-attempt());
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not give up root";
    error = -WEXITSTATUS(status);
  }
  EXPECT_EQ(error, kCFURLResourceAccessViolationError);
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(contents(dir_ / "prefs"), "old");
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(Resource, TargetThatIsAFolderIsNotReplaced) {
  fs::create_directory(dir_ / "folder");
  put(dir_ / "folder" / "inside", "kept");
  SInt32 error = 0;
  // The folder must survive with its contents, since replacing it by a file would lose what is
  // inside.
  EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(at("folder").get(), bytes("x").get(), nullptr, &error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(contents(dir_ / "folder" / "inside"), "kept");
  CFDataRef data = nullptr;
  EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, at("folder").get(), &data, nullptr, nullptr, &error));
  EXPECT_EQ(data, nullptr);
}

TEST_F(Resource, DirectoryURLMakesAFolder) {
  SInt32 error = 99;
  // For a URL with a directory path no data is needed. The same call with a plain file URL is
  // refused in OnlyFileURLsAreResources.
  EXPECT_TRUE(CFURLWriteDataAndPropertiesToResource(at("Orvel", true).get(), nullptr, nullptr, &error));
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(fs::is_directory(dir_ / "Orvel"));
}

// Checks which code each kind of bad argument gives: a foreign scheme on reading and on writing,
// then a NULL URL and a file URL without data. The error is cleared each time, so that no check
// passes on the code of the call before it.
TEST_F(Resource, OnlyFileURLsAreResources) {
  SInt32 error = 0;
  CFDataRef data = nullptr;
  EXPECT_FALSE(
      CFURLCreateDataAndPropertiesFromResource(nullptr, url("ipp://host/x").get(), &data, nullptr, nullptr, &error));
  EXPECT_EQ(error, kCFURLUnknownSchemeError);
  error = 0;
  EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(url("ipp://host/x").get(), bytes("x").get(), nullptr, &error));
  EXPECT_EQ(error, kCFURLUnknownSchemeError);
  error = 0;
  EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(nullptr, bytes("x").get(), nullptr, &error));
  EXPECT_EQ(error, kCFURLImproperArgumentsError);
  error = 0;
  EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(at("f").get(), nullptr, nullptr, &error));
  EXPECT_EQ(error, kCFURLImproperArgumentsError);
  // None of the refused calls may have left anything in the folder.
  EXPECT_TRUE(entries().empty());
}

}  // namespace
