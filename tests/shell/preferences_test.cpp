// The preference store on real files in a temporary home and machine root:
// missing, corrupt, foreign and valid per-user files, read-modify-write, and
// the machine-wide folder made when missing or refused when it may not be.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "TempFolders.h"
#include "services/Preferences.h"

namespace {

namespace fs = std::filesystem;
using shelltest::Owned;
using shelltest::readFile;
using shelltest::str;
using shelltest::utf8;
using shelltest::writeFile;

// Drives the preference functions against real files below a temporary folder: a test puts a file
// or folder into some state, calls the store, then checks both the returned property list and the
// disk. The first half works in the per-user folder through CopyUserPreferences,
// WriteUserPreferences and UpdateUserPreferences, the second in the machine-wide folder through
// CopyPreferenceFileURL and CopyXMLData. Where a failure must be reported, standard error is
// captured around the call and searched for part of the message. Checks that need an unprivileged
// user run in a child process, because a process that gives up root cannot take it back.
const char kHistory[] = "com.orvel.print.inputhistory.plist";

// The body goes in unescaped, so callers write "&amp;" themselves and can pass broken markup on
// purpose: plist("<dict><key>a</key>") closes the plist element while the dict is still open.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">" +
         body + "</plist>\n";
}

// A missing key and a value of another type both give "(none)", so a comparison fails with
// readable text instead of casting the wrong type. The value is borrowed from the dictionary and
// is not released here.
std::string stringValue(CFDictionaryRef dict, const char* key) {
  Owned<CFStringRef> k(str(key));
  CFTypeRef v = CFDictionaryGetValue(dict, k);
  if (!v || CFGetTypeID(v) != CFStringGetTypeID()) return "(none)";
  return utf8(static_cast<CFStringRef>(v));
}

// An existing value under the key is replaced. The dictionary retains key and value, so the local
// references may go when the function returns.
void setString(CFMutableDictionaryRef dict, const char* key, const std::string& value) {
  Owned<CFStringRef> k(str(key)), v(str(value));
  CFDictionarySetValue(dict, k, v);
}

// The user's files in a temporary home (TempHomeTest).
class PreferenceStoreTest : public shelltest::TempHomeTest {
 protected:
  // Lists whatever is in the folder, including lock, temporary and kept-aside files, so comparing
  // with a single name also shows that none of those was left. The iterator's order is
  // unspecified, hence the sort.
  std::vector<std::string> prefsFolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(prefs())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// ---- Per-user files ---------------------------------------------------------

TEST_F(PreferenceStoreTest, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
  Owned<CFStringRef> name(str(kHistory));
  Owned<CFMutableDictionaryRef> prefsDict(CopyUserPreferences(name));
  ASSERT_TRUE(prefsDict);
  EXPECT_EQ(0, CFDictionaryGetCount(prefsDict));
  // Reading alone must not create the file; only the write below may.
  EXPECT_FALSE(fs::exists(prefs() / kHistory));

  setString(prefsDict.get(), "Job Name", "Brochure");
  ASSERT_TRUE(WriteUserPreferences(name, prefsDict.get()));
  Owned<CFMutableDictionaryRef> back(CopyUserPreferences(name));
  ASSERT_TRUE(back);
  EXPECT_EQ("Brochure", stringValue(back, "Job Name"));
  // Written whole through a temporary file: nothing else is left behind.
  EXPECT_EQ(std::vector<std::string>{kHistory}, prefsFolderNames());
}

TEST_F(PreferenceStoreTest, NameIsUsedAsGivenWithoutExtension) {
  Owned<CFStringRef> name(str("com.orvel.print.stocklibrary"));
  Owned<CFMutableDictionaryRef> d(CopyUserPreferences(name));
  setString(d.get(), "k", "v");
  ASSERT_TRUE(WriteUserPreferences(name, d.get()));
  EXPECT_TRUE(fs::is_regular_file(prefs() / "com.orvel.print.stocklibrary"));
  // The exact listing would also show a second file made by adding ".plist" to the name.
  EXPECT_EQ(std::vector<std::string>{"com.orvel.print.stocklibrary"}, prefsFolderNames());
}

TEST_F(PreferenceStoreTest, ReadModifyWriteKeepsTheOtherKeysAndResultsAreMutable) {
  writeFile(prefs() / kHistory,
            plist("<dict><key>Other</key><string>kept</string>"
                  "<key>List</key><array><string>one</string></array></dict>"));
  Owned<CFStringRef> name(str(kHistory));
  Owned<CFMutableDictionaryRef> d(CopyUserPreferences(name));
  ASSERT_TRUE(d);
  // The array belongs to the dictionary and is not released here. The cast to a mutable array
  // holds only because the store reads with mutable containers; with an immutable array the append
  // below would fail.
  auto list = (CFMutableArrayRef)CFDictionaryGetValue(d, CFSTR("List"));
  ASSERT_NE(nullptr, list);
  CFArrayAppendValue(list, CFSTR("two"));
  setString(d.get(), "Mine", "new");
  ASSERT_TRUE(WriteUserPreferences(name, d.get()));

  Owned<CFMutableDictionaryRef> back(CopyUserPreferences(name));
  EXPECT_EQ("kept", stringValue(back, "Other"));
  EXPECT_EQ("new", stringValue(back, "Mine"));
  auto backList = (CFArrayRef)CFDictionaryGetValue(back, CFSTR("List"));
  ASSERT_NE(nullptr, backList);
  // "one" from the file plus the appended "two": changes inside a nested container are written
  // too, not just those at the top level.
  EXPECT_EQ(2, CFArrayGetCount(backList));
}

TEST_F(PreferenceStoreTest, MarkupCharactersAndNonAsciiTextsSurviveTheRoundTrip) {
  // The literal is split after \x9F because a hex escape swallows all hex digits that follow, and
  // the "e" would count as one. The text holds UTF-8 sequences of two, three and four bytes.
  const std::string text = "Tom & Jerry <b>bold</b> > \"q\" Gr\xC3\xBC\xC3\x9F" "e \xE7\xB4\x99 \xF0\x9F\x93\x84";
  Owned<CFStringRef> name(str(kHistory));
  Owned<CFMutableDictionaryRef> d(CopyUserPreferences(name));
  setString(d.get(), "Note <&>", text);
  ASSERT_TRUE(WriteUserPreferences(name, d.get()));

  std::string raw = readFile(prefs() / kHistory).value_or("");
  // Only the raw bytes show that the file itself is escaped. The searched part ends before the
  // lone ">" and the quotes, so the test does not fix how those are written.
  EXPECT_NE(std::string::npos, raw.find("Tom &amp; Jerry &lt;b&gt;bold&lt;/b&gt;"));
  EXPECT_NE(std::string::npos, raw.find("<key>Note &lt;&amp;&gt;</key>"));
  Owned<CFMutableDictionaryRef> back(CopyUserPreferences(name));
  EXPECT_EQ(text, stringValue(back, "Note <&>"));
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The contents are the whole file, byte for byte.
struct CorruptCase {
  const char* name;
  std::string contents;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in failures instead
// of the object's contents.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds GetParam() without bringing in a second ::testing::Test base, which
// PreferenceStoreTest already has.
class UnusablePreferenceFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

// The read, not the write, puts the broken file aside: the kept copy is checked before anything is
// written, and again after the write to show that saving did not touch it.
TEST_P(UnusablePreferenceFileTest, ReadsEmptyAndIsKeptAsideBeforeTheNextWrite) {
  const std::string& original = GetParam().contents;
  writeFile(prefs() / kHistory, original);
  Owned<CFStringRef> name(str(kHistory));

  ::testing::internal::CaptureStderr();
  Owned<CFMutableDictionaryRef> d(CopyUserPreferences(name));
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(d);
  EXPECT_EQ(0, CFDictionaryGetCount(d));
  // The suffix follows the full name, so the copy is "com.orvel.print.inputhistory.plist.corrupt".
  const fs::path kept = prefs() / (std::string(kHistory) + ".corrupt");
  EXPECT_EQ(original, readFile(kept).value_or("(missing)"));
  // The message must name the kept copy's path, so that a user can find the old contents.
  EXPECT_NE(std::string::npos, err.find(kept.string())) << err;

  // Saving a new entry writes valid XML holding only that entry; what the
  // user had stays in the kept copy.
  setString(d.get(), "Entry", "only");
  ASSERT_TRUE(WriteUserPreferences(name, d.get()));
  Owned<CFMutableDictionaryRef> back(CopyUserPreferences(name));
  EXPECT_EQ(1, CFDictionaryGetCount(back));
  EXPECT_EQ("only", stringValue(back, "Entry"));
  EXPECT_EQ(original, readFile(kept).value_or("(missing)"));
}

// Broken syntax is only one way to be unusable. The array and the string are valid property lists
// but not dictionaries, and the last case is XML whose value depends on an entity declared in the
// file; all of them must be handled alike.
INSTANTIATE_TEST_SUITE_P(
    Contents, UnusablePreferenceFileTest,
    ::testing::Values(CorruptCase{"truncatedXml", plist("<dict><key>Job Name</key><string>Broch")},
                      CorruptCase{"notXml", "Job Name = Brochure\n"},
                      CorruptCase{"topLevelArray", plist("<array><string>Brochure</string></array>")},
                      CorruptCase{"topLevelString", plist("<string>Brochure</string>")},
                      CorruptCase{"entityDeclaration",
                                  "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x \"y\">]>"
                                  "<plist version=\"1.0\"><dict><key>a</key><string>&x;</string></dict></plist>"}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// Each read puts aside the file it finds. The first takes the name ".corrupt"; the second finds
// that name in use and goes on to ".corrupt-2", so both broken files survive. The returned
// dictionaries matter only for causing the reads.
TEST_F(PreferenceStoreTest, AnEarlierKeptCopyIsNeverReplaced) {
  Owned<CFStringRef> name(str(kHistory));
  writeFile(prefs() / kHistory, "first broken");
  Owned<CFMutableDictionaryRef> a(CopyUserPreferences(name));
  writeFile(prefs() / kHistory, "second broken");
  Owned<CFMutableDictionaryRef> b(CopyUserPreferences(name));
  EXPECT_EQ("first broken", readFile(prefs() / (std::string(kHistory) + ".corrupt")).value_or(""));
  EXPECT_EQ("second broken", readFile(prefs() / (std::string(kHistory) + ".corrupt-2")).value_or(""));
}

TEST_F(PreferenceStoreTest, EmptyFileReadsEmptyAndIsSimplyReplaced) {
  writeFile(prefs() / kHistory, "");
  Owned<CFStringRef> name(str(kHistory));
  Owned<CFMutableDictionaryRef> d(CopyUserPreferences(name));
  ASSERT_TRUE(d);
  EXPECT_EQ(0, CFDictionaryGetCount(d));
  // A file of zero bytes holds nothing worth keeping, so no ".corrupt" copy may appear beside it.
  EXPECT_EQ(std::vector<std::string>{kHistory}, prefsFolderNames());
}

TEST_F(PreferenceStoreTest, FailedWriteSaysSoAndLeavesWhatWasThere) {
  // A folder where the file belongs cannot be replaced by a file.
  fs::create_directories(prefs() / kHistory / "inside");
  Owned<CFStringRef> name(str(kHistory));
  // Made directly instead of read from the store, so the write is the only store call in this
  // test.
  Owned<CFMutableDictionaryRef> d(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  setString(d.get(), "k", "v");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteUserPreferences(name, d.get()));
  std::string err = ::testing::internal::GetCapturedStderr();
  // The searched text stops at the parenthesis, so any error code after it is accepted.
  EXPECT_NE(std::string::npos, err.find("WriteUserPreferences() failed (")) << err;
  EXPECT_TRUE(fs::is_directory(prefs() / kHistory / "inside"));
}

TEST_F(PreferenceStoreTest, PlistThatXmlCannotCarryIsNotWritten) {
  writeFile(prefs() / kHistory, plist("<dict><key>Old</key><string>kept</string></dict>"));
  Owned<CFStringRef> name(str(kHistory));
  Owned<CFMutableDictionaryRef> d(CopyUserPreferences(name));
  // The control character 0x07 is outside the characters XML 1.0 allows, even as a numeric
  // reference, so no well-formed file could hold this string.
  setString(d.get(), "Bad", std::string("bell \x07 here"));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteUserPreferences(name, d.get()));
  ::testing::internal::GetCapturedStderr();
  // The old value is still readable, so the refused write neither emptied nor cut short the
  // existing file.
  Owned<CFMutableDictionaryRef> back(CopyUserPreferences(name));
  EXPECT_EQ("kept", stringValue(back, "Old"));
  // A null dictionary is answered with false as well.
  EXPECT_FALSE(WriteUserPreferences(name, nullptr));
}

// A new user has no Preferences folder yet, nor the folder it lives in: it
// is made on first use, private to the user, and the first write creates
// the file.
struct NewUserCase {
  const char* name;
  bool configHome;  // XDG_CONFIG_HOME set, else the folder below HOME
  // Relative to the temporary folder; the place where Preferences is expected to appear.
  const char* folder;
};
void PrintTo(const NewUserCase& c, std::ostream* os) { *os << c.name; }

// Each case starts with neither the Preferences folder nor its parent, and differs only in which
// environment variable leads to it.
class NewUserTest : public PreferenceStoreTest, public ::testing::WithParamInterface<NewUserCase> {};

TEST_P(NewUserTest, FolderIsMadeOnFirstUseAndTheFirstWriteCreatesTheFile) {
  const NewUserCase& c = GetParam();
  fs::remove_all(dir_ / "config");
  fs::create_directories(dir_ / "home");
  // The optional keeps the changed environment in force until the test ends, and only in the case
  // without XDG_CONFIG_HOME. Constructed inside the if as a plain local, it would be undone before
  // the store is called.
  std::optional<shelltest::ScopedEnv> noConfig;
  if (!c.configHome) noConfig.emplace("XDG_CONFIG_HOME", nullptr);
  const fs::path folder = dir_ / c.folder;
  Owned<CFStringRef> name(str(kHistory));
  // With no mask, only the mode the folder is made with keeps it private.
  const mode_t mask = ::umask(0);
  Owned<CFMutableDictionaryRef> d(CopyUserPreferences(name));
  ::umask(mask);
  ASSERT_TRUE(d);
  EXPECT_EQ(0, CFDictionaryGetCount(d));
  ASSERT_TRUE(fs::is_directory(folder));
  // Exactly 0700. As the umask was 0 during the call, these bits come from the store's own request
  // and not from the environment.
  EXPECT_EQ(fs::perms::owner_all, fs::status(folder).permissions());
  // The read makes the folder but not the file in it.
  EXPECT_FALSE(fs::exists(folder / kHistory));

  setString(d.get(), "Job Name", "Brochure");
  ASSERT_TRUE(WriteUserPreferences(name, d.get()));
  Owned<CFMutableDictionaryRef> back(CopyUserPreferences(name));
  EXPECT_EQ("Brochure", stringValue(back, "Job Name"));
  EXPECT_TRUE(fs::is_regular_file(folder / kHistory));
}

INSTANTIATE_TEST_SUITE_P(Homes, NewUserTest,
                         ::testing::Values(NewUserCase{"ConfigHome", true, "config/Preferences"},
                                           NewUserCase{"Home", false, "home/.config/Preferences"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, WithoutAPreferencesFolderThatCanBeMadeNothingIsReadOrWrittenAndStderrSaysSo) {
  fs::remove_all(dir_ / "config");
  // A plain file at the parent's place stops the folder from being made even for root, which
  // permission bits would not do.
  writeFile(dir_ / "config", "a file where the folder belongs");
  Owned<CFStringRef> name(str(kHistory));
  Owned<CFMutableDictionaryRef> d(
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  setString(d.get(), "k", "v");
  ::testing::internal::CaptureStderr();
  // Here the answer is null, not an empty dictionary as for a missing file: the caller can tell
  // "nothing saved yet" from "nowhere to save".
  EXPECT_EQ(nullptr, CopyUserPreferences(name));
  EXPECT_FALSE(WriteUserPreferences(name, d.get()));
  std::string err = ::testing::internal::GetCapturedStderr();
  // One capture spans both calls, so the folder's message and the write's message are searched in
  // the same text.
  EXPECT_NE(std::string::npos, err.find("FSFindFolder: cannot create " + prefs().string())) << err;
  EXPECT_NE(std::string::npos, err.find("WriteUserPreferences() failed (-43)")) << err;
  EXPECT_EQ("a file where the folder belongs", readFile(dir_ / "config").value_or(""));
}

// True when another holder could take the lock on the file's lock file now.
bool lockIsFree(const fs::path& lockFile) {
  // flock() locks belong to the open file description, so this separate open conflicts with a lock
  // the store holds even though both are in the same process.
  int fd = ::open(lockFile.c_str(), O_RDWR);
  // A lock file that cannot be opened counts as free: before the first update there may be none.
  if (fd < 0) return true;
  // LOCK_NB makes a held lock fail at once; a blocking call inside the change callback would wait
  // forever for its own caller. A lock gained here is dropped by the close.
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST_F(PreferenceStoreTest, UpdateChangesTheFileWhileHoldingItsLock) {
  writeFile(prefs() / kHistory, plist("<dict><key>Other</key><string>kept</string></dict>"));
  Owned<CFStringRef> name(str(kHistory));
  const fs::path lockFile = prefs() / (std::string(kHistory) + ".lock");
  bool lockedDuringChange = false;
  // The callback gets the file's current contents and runs between the read and the write, all
  // under one lock, so another process cannot save in between and have its change lost.
  ASSERT_TRUE(UpdateUserPreferences(name, [&](CFMutableDictionaryRef file) -> Boolean {
    lockedDuringChange = !lockIsFree(lockFile);
    EXPECT_EQ("kept", stringValue(file, "Other"));
    setString(file, "Mine", "new");
    return true;
  }));
  EXPECT_TRUE(lockedDuringChange);
  // The lock must be gone once the update returns, or the next writer would be held up.
  EXPECT_TRUE(lockIsFree(lockFile));
  Owned<CFMutableDictionaryRef> back(CopyUserPreferences(name));
  EXPECT_EQ("kept", stringValue(back, "Other"));
  EXPECT_EQ("new", stringValue(back, "Mine"));

  // A change that answers false writes nothing.
  std::string before = readFile(prefs() / kHistory).value_or("");
  // The callback does change its dictionary, so only the false answer keeps "dropped" out of the
  // file. The caller gets false too.
  EXPECT_FALSE(UpdateUserPreferences(name, [&](CFMutableDictionaryRef file) -> Boolean {
    setString(file, "Mine", "dropped");
    return false;
  }));
  EXPECT_EQ(before, readFile(prefs() / kHistory).value_or(""));
}

// An update must give up when the broken file can be neither used nor moved away, since writing
// would destroy the only copy of what the user had.
TEST_F(PreferenceStoreTest, UpdateNeverReplacesAnUnusableFileStillInTheWay) {
  const std::string garbage = "<plist><dict><key>Lost";
  writeFile(prefs() / kHistory, garbage);
  // Takes every name from ".corrupt" (n = 1, without a number) and ".corrupt-2" up to
  // ".corrupt-1000", so that the store finds no free one.
  for (int n = 1; n <= 1000; ++n)
    writeFile(prefs() / (std::string(kHistory) + ".corrupt" + (n == 1 ? "" : "-" + std::to_string(n))), "");
  Owned<CFStringRef> name(str(kHistory));
  bool called = false;
  ::testing::internal::CaptureStderr();
  // The assignment also makes the callback answer true, so if it ran by mistake the update would
  // go on to write and the checks below would notice.
  EXPECT_FALSE(UpdateUserPreferences(name, [&](CFMutableDictionaryRef) -> Boolean { return called = true; }));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(called);
  EXPECT_NE(std::string::npos, err.find("could not be kept aside")) << err;
  EXPECT_EQ(garbage, readFile(prefs() / kHistory).value_or(""));

  // No Preferences folder can be made: nothing to lock, nothing changed.
  fs::remove_all(dir_ / "config");
  writeFile(dir_ / "config", "a file where the folder belongs");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(UpdateUserPreferences(name, [&](CFMutableDictionaryRef) -> Boolean { return called = true; }));
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(called);
}

// ---- Machine-wide files -----------------------------------------------------

const char kWatermarks[] = "com.orvel.printing.watermarks.plist";

TEST_F(PreferenceStoreTest, MakerFolderIsMadeWhenMissingAndTheURLNamesTheFile) {
  // Makes sure the folder found later was made by the call and not by the fixture.
  ASSERT_FALSE(fs::exists(support() / "Orvel"));
  Owned<CFStringRef> name(str(kWatermarks));
  // With no mask, only the mode the folder is made with keeps it from being
  // writable for every user.
  const mode_t mask = ::umask(0);
  Owned<CFURLRef> url(CopyPreferenceFileURL(name));
  ::umask(mask);
  ASSERT_TRUE(url);
  ASSERT_TRUE(fs::is_directory(support() / "Orvel"));
  // Never writable for every user.
  EXPECT_EQ(fs::perms::none, fs::status(support() / "Orvel").permissions() & fs::perms::others_write);

  std::string s = support().string();
  // The expected URL is built by Core Foundation as well, so the temporary path is escaped alike
  // on both sides. Passing true for a directory ends it with a slash, which lets "Orvel/" follow
  // directly.
  Owned<CFURLRef> supportURL(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(s.data()), static_cast<CFIndex>(s.size()), true));
  EXPECT_EQ(utf8(CFURLGetString(supportURL)) + "Orvel/" + kWatermarks, utf8(CFURLGetString(url)));
  Owned<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
  EXPECT_EQ((support() / "Orvel" / kWatermarks).string(), utf8(path));

  // The file itself is not there yet.
  EXPECT_EQ(nullptr, CopyXMLData(name));
  // A second call finds the folder.
  Owned<CFURLRef> again(CopyPreferenceFileURL(name));
  EXPECT_TRUE(again);
}

// The name is one path component of the URL: characters a URL gives a
// meaning to stay part of the file's name.
class MachineWideNameTest : public PreferenceStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MachineWideNameTest, NameIsTheFilesLastPathComponent) {
  const std::string file = GetParam();
  writeFile(support() / "Orvel" / file, plist("<dict><key>Site</key><string>kept</string></dict>"));
  Owned<CFStringRef> name(str(file));
  Owned<CFURLRef> url(CopyPreferenceFileURL(name));
  ASSERT_TRUE(url);
  Owned<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
  // The path is compared after the URL's escapes are undone, so it must give back the very name
  // passed in.
  EXPECT_EQ((support() / "Orvel" / file).string(), utf8(path));
  Owned<CFPropertyListRef> data(CopyXMLData(name));
  ASSERT_TRUE(data);
  EXPECT_EQ("kept", stringValue((CFDictionaryRef)data.get(), "Site"));
}

// "50%25 #1?.plist" would break if the name were taken as URL text: "%25" would decode to "%", and
// everything from "#" on would be cut off as a fragment.
INSTANTIATE_TEST_SUITE_P(Names, MachineWideNameTest,
                         ::testing::Values("Site Defaults.plist", "50%25 #1?.plist", "Gr\xC3\xBC\xC3\x9F" "e.plist"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // File names hold characters that test names may not, so the cases are
                           // called name0, name1 and so on.
                           return "name" + std::to_string(info.index);
                         });

TEST_F(PreferenceStoreTest, MachineWideFileReadsWithMutableContainers) {
  writeFile(support() / "Orvel/OrvelFeatures.plist",
            plist("<dict><key>Papers</key><array><string>A4 &amp; Letter</string></array></dict>"));
  Owned<CFStringRef> name(str("OrvelFeatures.plist"));
  Owned<CFPropertyListRef> data(CopyXMLData(name));
  ASSERT_TRUE(data);
  // Stops the test before the casts below if the top level is not a dictionary.
  ASSERT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(data));
  auto papers = (CFMutableArrayRef)CFDictionaryGetValue((CFDictionaryRef)data.get(), CFSTR("Papers"));
  ASSERT_NE(nullptr, papers);
  EXPECT_EQ("A4 & Letter", utf8((CFStringRef)CFArrayGetValueAtIndex(papers, 0)));
  // Works only when the nested array was read as mutable, as for the per-user files.
  CFArrayAppendValue(papers, CFSTR("A3"));
  EXPECT_EQ(2, CFArrayGetCount(papers));
}

TEST_F(PreferenceStoreTest, MachineWideFileThatDoesNotParseAnswersNullWithTheParserError) {
  writeFile(support() / "Orvel" / kWatermarks, plist("<dict><key>a</key>"));
  Owned<CFStringRef> name(str(kWatermarks));
  ::testing::internal::CaptureStderr();
  Owned<CFPropertyListRef> data(CopyXMLData(name));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(data);
  // The searched text ends after "error: ", leaving the parser's own wording open.
  EXPECT_NE(std::string::npos, err.find("CopyXMLData()::CFPropertyListCreateFromXMLData() error: ")) << err;
  // Nothing is moved or changed in the machine-wide folder.
  EXPECT_EQ(plist("<dict><key>a</key>"), readFile(support() / "Orvel" / kWatermarks).value_or(""));
}

// A stock machine has no Application Support folder: the first look-up
// makes it, readable by every user and writable by its owner only.
TEST_F(PreferenceStoreTest, MissingApplicationSupportFolderIsMadeWhenTheProcessMay) {
  // Takes away the whole machine root, so the call has to make several levels and not just the
  // last folder.
  fs::remove_all(dir_ / "root");
  Owned<CFStringRef> name(str(kWatermarks));
  const mode_t mask = ::umask(0);
  Owned<CFURLRef> url(CopyPreferenceFileURL(name));
  ::umask(mask);
  ASSERT_TRUE(url);
  ASSERT_TRUE(fs::is_directory(support() / "Orvel"));
  const fs::perms everybodyReads = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
  // Exactly 0755 in spite of the umask of 0. Unlike the user's Preferences folder, this one must
  // be readable by everybody.
  EXPECT_EQ(everybodyReads, fs::status(support()).permissions());
  EXPECT_EQ(nullptr, CopyXMLData(name));  // the folder is there, the file not yet
}

TEST_F(PreferenceStoreTest, WhereNoApplicationSupportFolderCanBeMadeNothingIsAndStderrSaysSo) {
  fs::remove_all(dir_ / "root");
  writeFile(dir_ / "root", "a file where the folder belongs");
  Owned<CFStringRef> name(str(kWatermarks));
  ::testing::internal::CaptureStderr();
  // Wrapping the result releases it should the call succeed against expectation.
  EXPECT_FALSE(Owned<CFURLRef>(CopyPreferenceFileURL(name)));
  EXPECT_FALSE(Owned<CFPropertyListRef>(CopyXMLData(name)));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("FSFindFolder: cannot create " + support().string())) << err;
  EXPECT_NE(std::string::npos, err.find("CopyPreferenceFileURL(): no folder \"Orvel\"")) << err;
  EXPECT_NE(std::string::npos, err.find(kWatermarks)) << err;
}

class RefusedNameTest : public PreferenceStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedNameTest, NameThatLeavesTheFolderIsRefused) {
  Owned<CFStringRef> name(str(GetParam()));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Owned<CFURLRef>(CopyPreferenceFileURL(name)));
  EXPECT_FALSE(Owned<CFPropertyListRef>(CopyXMLData(name)));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("refused")) << err;
  // The name is turned down before the folder is made, so a bad name leaves no trace on the disk.
  EXPECT_FALSE(fs::exists(support() / "Orvel"));
}

// Empty, "." and ".." name no file in the folder; the others hold a slash, which could lead above
// it, below it or to an absolute path. Even the harmless-looking "a/" is refused.
INSTANTIATE_TEST_SUITE_P(Names, RefusedNameTest,
                         ::testing::Values("", ".", "..", "../etc/passwd", "sub/file.plist", "/etc/passwd", "a/"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return "name" + std::to_string(info.index);
                         });

TEST(RefusedNullNameTest, NullNameIsRefused) { EXPECT_EQ(nullptr, CopyPreferenceFileURL(nullptr)); }

// Permissions do not hold for root: the check runs in a child process that
// has become the unprivileged user "nobody".
TEST_F(PreferenceStoreTest, UserWhoMayNotMakeTheMakerFolderGetsNull) {
  // The temporary folder must be open to others, or the child would fail on the way to support()
  // and not at the step under test.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // Mode 0555 on both levels denies writing to the owner too, so the test also holds when it is
  // not started as root.
  for (const fs::path& p : {dir_ / "root", support()})
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // This style starts the test program afresh for the child, which runs the set-up above again
  // before it reaches the statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells what went wrong: 3, the user could not be changed; 4, the folder is still
  // writable, so the test would prove nothing; 1, the store did not refuse. The group is changed
  // before the user, as setgid() needs the privilege that setuid() gives up.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        if (::access(support().c_str(), W_OK) == 0) ::_exit(4);
        Owned<CFStringRef> name(str(kWatermarks));
        bool refused = !Owned<CFURLRef>(CopyPreferenceFileURL(name)) && !Owned<CFPropertyListRef>(CopyXMLData(name));
        ::_exit(refused && !fs::exists(support() / "Orvel") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "FSCreateDirectoryUnicode: cannot create .*Permission denied.*\n"
      "CopyPreferenceFileURL\\(\\): no folder \"Orvel\" in the machine-wide Application Support folder");
}

// The product's install step: the folder every user reads and only the
// printer administrators write. Owners can be set by root alone.
TEST_F(PreferenceStoreTest, TheInstallStepMakesAFolderEveryUserReadsAndAdministratorsWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "the install step sets owners and runs as root";
  fs::remove_all(dir_ / "root");
  fs::create_directories(dir_ / "root");
  const std::string script = std::string(ORVEL_SHARED_FIXTURES) + "/../../scripts/install-machine-folder";
  // The quotes keep a path with spaces as one argument to the shell.
  const std::string command = "'" + script + "' '" + (dir_ / "root").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  struct stat supportInfo{}, maker{};
  ASSERT_EQ(::stat(support().c_str(), &supportInfo), 0);
  ASSERT_EQ(::stat((support() / "Orvel").c_str(), &maker), 0);
  // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so an
  // unexpected special bit fails the comparison.
  EXPECT_EQ(supportInfo.st_mode & 07777, 0755u);
  EXPECT_EQ(supportInfo.st_uid, 0u);
  const group* admins = ::getgrnam("lpadmin");
  // With the group present the mode is 02775: its members may write, and the setgid bit gives new
  // files the folder's group. On a machine without "lpadmin" the folder stays 0755 with group 0,
  // writable by root alone.
  EXPECT_EQ(maker.st_mode & 07777, admins ? 02775u : 0755u);
  EXPECT_EQ(maker.st_gid, admins ? admins->gr_gid : 0u);
  writeFile(support() / "Orvel/OrvelFeatures.plist", plist("<dict><key>Site</key><string>kept</string></dict>"));
  ::chmod((support() / "Orvel/OrvelFeatures.plist").c_str(), 0644);

  // A user who is no administrator reads the site defaults and may not
  // write the folder.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir_ / "root", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Supplementary groups go first, while the process is still root; a leftover membership in the
  // administrators' group would make the folder writable and spoil the check. Code 3 means the
  // user change failed, 1 that the site value could not be read, and 2 that the folder was
  // writable.
  EXPECT_EXIT(
      {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        Owned<CFStringRef> name(str("OrvelFeatures.plist"));
        Owned<CFPropertyListRef> data(CopyXMLData(name));
        if (!data || stringValue((CFDictionaryRef)data.get(), "Site") != "kept") ::_exit(1);
        ::_exit(::access((support() / "Orvel").c_str(), W_OK) != 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
