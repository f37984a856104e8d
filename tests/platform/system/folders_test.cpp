// Standard folders under temporary roots, file references and their limits,
// catalog information, folder creation and the folder walk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cf.h"
#include "platform/system.h"
#include "platform/system/system_test_support.h"
#include "support/cf_test_support.h"

namespace {

using systemtest::ScopedEnv;
using systemtest::TempDir;

// Runs the FSRef calls against real files and folders under a temporary directory. The fixture
// points the environment at that directory, so folder lookups land inside it, and the tests
// compare the paths that come back, read through pathOf, with paths built from the same directory.
// Standard folders are checked from a table of domain, type, place and mode. The walk tests hand
// FSIterateContainer a callback that records its visits, and check the record afterwards.
std::string pathOf(const FSRef& ref) {
  UInt8 buffer[kFSRefPathCapacity];
  if (FSRefMakePath(&ref, buffer, sizeof buffer) != noErr) return "(error)";
  return reinterpret_cast<char*>(buffer);
}

// Widens one byte at a time, so it is right for ASCII only. No terminating zero is added: callers
// pass size() as the name's length.
std::vector<UniChar> utf16(const char* ascii) {
  std::vector<UniChar> out;
  for (const char* p = ascii; *p; ++p) out.push_back(static_cast<UniChar>(*p));
  return out;
}

// Every test runs with HOME, XDG_CONFIG_HOME and PLATFORM_LOCAL_ROOT inside
// its own temporary directory.
class Folders : public testing::Test {
 protected:
  // Must stay the first member: the three below call dir.file() while they are initialised.
  // Destruction runs the other way, so the environment is restored before the directory is
  // removed. Only path strings are built here; home, config and root do not exist yet.
  TempDir dir;
  ScopedEnv home{"HOME", dir.file("home")};
  ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config")};
  ScopedEnv root{"PLATFORM_LOCAL_ROOT", dir.file("root")};
};

struct FolderCase {
  const char* name;
  FSVolumeRefNum domain;
  OSType type;
  const char* expected;  // below the temporary directory
  std::filesystem::perms mode;
};

constexpr std::filesystem::perms kPrivate = std::filesystem::perms::owner_all;
// Mode 0755, against 0700 for kPrivate.
constexpr std::filesystem::perms kEverybodyReads =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

// Folders already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FindFolder : public Folders, public testing::WithParamInterface<FolderCase> {};

// Both folders always exist on the system the product was made for: a
// missing one is made on first use whatever createFolder says.
TEST_P(FindFolder, IsMadeOnFirstUseWithItsMode) {
  const FolderCase& c = GetParam();
  // Without this check a folder that was already there would let the rest pass with nothing
  // created.
  ASSERT_FALSE(std::filesystem::exists(dir.file(c.expected)));
  FSRef ref;
  // The mask is process-wide and would hide what mode was asked for: under 022 both 0777 and 0755
  // end as 0755. It is put back before the first assertion on the result, because a failing ASSERT
  // returns from the test at once.
  const mode_t mask = ::umask(0);
  OSErr err = FSFindFolder(c.domain, c.type, false, &ref);
  ::umask(mask);
  ASSERT_EQ(noErr, err);
  EXPECT_EQ(dir.file(c.expected), pathOf(ref));
  ASSERT_TRUE(std::filesystem::is_directory(dir.file(c.expected)));
  EXPECT_EQ(c.mode, std::filesystem::status(dir.file(c.expected)).permissions());
  FSRef again;
  // Asking to create a folder that now exists must succeed with the same path, not report a
  // duplicate.
  ASSERT_EQ(noErr, FSFindFolder(c.domain, c.type, true, &again));
  EXPECT_EQ(pathOf(ref), pathOf(again));
}

// The first two cases expect the same path, yet both start without the folder, since each test has
// its own temporary directory. The names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, FindFolder,
    testing::Values(FolderCase{"user_preferences", kUserDomain, kPreferencesFolderType, "config/Preferences",
                               kPrivate},
                    FolderCase{"appropriate_preferences", kOnAppropriateDisk, kPreferencesFolderType,
                               "config/Preferences", kPrivate},
                    FolderCase{"local_application_support", kLocalDomain, kApplicationSupportFolderType,
                               "root/Application Support", kEverybodyReads}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(Folders, PreferencesFallBackToHomeWithoutAnAbsoluteConfigHome) {
  FSRef ref;
  {
    // A relative value counts as no value, so the lookup goes to .config below HOME.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    ASSERT_EQ(noErr, FSFindFolder(kUserDomain, kPreferencesFolderType, true, &ref));
    EXPECT_EQ(dir.file("home/.config/Preferences"), pathOf(ref));
  }
  ::unsetenv("XDG_CONFIG_HOME");
  // Leaving the block brought back the fixture's absolute value, which is why the variable is
  // removed before this call. The folder exists from the first lookup, so this one checks the
  // choice of path, not creation.
  ASSERT_EQ(noErr, FSFindFolder(kUserDomain, kPreferencesFolderType, false, &ref));
  EXPECT_EQ(dir.file("home/.config/Preferences"), pathOf(ref));
}

TEST_F(Folders, OtherDomainsAndTypesAreNotFound) {
  FSRef ref;
  // createFolder is true in these calls, so fnfErr means that the pair of domain and type is not
  // served, not that a folder is missing.
  EXPECT_EQ(fnfErr, FSFindFolder(kSystemDomain, kPreferencesFolderType, true, &ref));
  EXPECT_EQ(fnfErr, FSFindFolder(kUserDomain, kApplicationSupportFolderType, true, &ref));
  EXPECT_EQ(fnfErr, FSFindFolder(kUserDomain, 0x6465736B /* 'desk' */, true, &ref));
  EXPECT_EQ(paramErr, FSFindFolder(kUserDomain, kPreferencesFolderType, true, nullptr));
}

TEST_F(Folders, ARootThatCannotHoldTheFolderFailsToCreateItAndSaysSo) {
  // Plain files take the places of the two parent directories, so nothing can be created below
  // them.
  dir.write("root", "a file, not a folder");
  dir.write("config", "a file, not a folder");
  FSRef ref;
  testing::internal::CaptureStderr();
  // createFolder picks the error here: ioErr when creation was asked for, fnfErr when it was not.
  EXPECT_EQ(ioErr, FSFindFolder(kLocalDomain, kApplicationSupportFolderType, true, &ref));
  EXPECT_EQ(fnfErr, FSFindFolder(kLocalDomain, kApplicationSupportFolderType, false, &ref));
  // Creation is tried even with createFolder false: the message about Preferences expected below
  // can only come from this call.
  EXPECT_EQ(fnfErr, FSFindFolder(kUserDomain, kPreferencesFolderType, false, &ref));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("FSFindFolder: cannot create " + dir.file("root/Application Support")))
      << err;
  EXPECT_NE(std::string::npos, err.find("FSFindFolder: cannot create " + dir.file("config/Preferences"))) << err;
}

TEST_F(Folders, PathsThatDoNotFitAreRefusedNotTruncated) {
  // The last name alone has kFSRefPathCapacity characters, so the path is too long however short
  // the temporary directory's path is.
  std::string longPath = dir.path() + "/" + std::string(kFSRefPathCapacity, 'x');
  FSRef ref;
  EXPECT_EQ(bdNamErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(longPath.c_str()), &ref, nullptr));
  ScopedEnv longRoot("PLATFORM_LOCAL_ROOT", longPath);
  EXPECT_EQ(bdNamErr, FSFindFolder(kLocalDomain, kApplicationSupportFolderType, false, &ref));

  const std::string file = dir.write("f.txt", "abc");
  ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr));
  // A path of N characters needs N + 1 bytes with its terminating zero: exact has just that,
  // tooSmall has N and must be refused.
  std::vector<UInt8> exact(file.size() + 1), tooSmall(file.size());
  EXPECT_EQ(noErr, FSRefMakePath(&ref, exact.data(), static_cast<UInt32>(exact.size())));
  EXPECT_EQ(file, reinterpret_cast<char*>(exact.data()));
  EXPECT_EQ(paramErr, FSRefMakePath(&ref, tooSmall.data(), static_cast<UInt32>(tooSmall.size())));

  // A record that is not terminated inside its bounds is no reference.
  FSRef garbage;
  // Leaves no zero byte in the array, so code that looks for the end of the string without a bound
  // would read past the record.
  std::memset(garbage.path, 'g', sizeof garbage.path);
  EXPECT_EQ(paramErr, FSRefMakePath(&garbage, exact.data(), static_cast<UInt32>(exact.size())));
  EXPECT_EQ(nullptr, CFURLCreateFromFSRef(nullptr, &garbage));
}

TEST_F(Folders, ReferencesAndURLsConvertBothWays) {
  // The space has to be escaped in the URL and unescaped on the way back, so the round trip covers
  // both.
  const std::string file = dir.write("sub dir/file.plist", "x");
  FSRef ref;
  // Starts as true, so the false expected below must have been written by the call.
  Boolean isDirectory = true;
  ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, &isDirectory));
  EXPECT_FALSE(isDirectory);
  cf::Ref<> url = cf::Ref<>::adopt(CFURLCreateFromFSRef(nullptr, &ref));
  ASSERT_TRUE(url);
  FSRef back;
  ASSERT_TRUE(CFURLGetFSRef(static_cast<CFURLRef>(url.get()), &back));
  EXPECT_EQ(file, pathOf(back));

  // A folder's URL ends with a slash, so that names can be appended to its
  // string.
  FSRef folder;
  ASSERT_EQ(noErr, FSFindFolder(kLocalDomain, kApplicationSupportFolderType, true, &folder));
  cf::Ref<> folderURL = cf::Ref<>::adopt(CFURLCreateFromFSRef(nullptr, &folder));
  ASSERT_TRUE(folderURL);
  const std::string text = testsupport::utf8(CFURLGetString(static_cast<CFURLRef>(folderURL.get())));
  EXPECT_EQ('/', text.back()) << text;
  EXPECT_NE(std::string::npos, text.find("Application%20Support/")) << text;

  const std::string missing = dir.file("missing");
  EXPECT_EQ(fnfErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(missing.c_str()), &ref, nullptr));
  // A URL can be made for a path that does not exist; it is turning it into a reference that must
  // fail.
  cf::Ref<> missingURL = cf::Ref<>::adopt(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(missing.c_str()), static_cast<CFIndex>(missing.size()), false));
  EXPECT_FALSE(CFURLGetFSRef(static_cast<CFURLRef>(missingURL.get()), &back));
}

TEST_F(Folders, CatalogInfoNamesAndParents) {
  const std::string file = dir.write("folder/data.bin", "12345");
  FSRef ref, parent;
  ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr));
  FSCatalogInfo info;
  HFSUniStr255 name;
  FSSpec spec;
  ASSERT_EQ(noErr, FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoDataSizes | kFSCatInfoFinderInfo, &info,
                                    &name, &spec, &parent));
  EXPECT_EQ(0, info.nodeFlags & kFSNodeIsDirectoryMask);
  EXPECT_EQ(5u, info.dataLogicalSize);
  cf::Ref<> s = cf::Ref<>::adopt(CFStringCreateWithCharacters(nullptr, name.unicode, name.length));
  EXPECT_EQ("data.bin", testsupport::utf8(static_cast<CFStringRef>(s.get())));
  EXPECT_EQ(dir.file("folder"), pathOf(parent));
  // info is reused from the file, where the directory bit was clear, so the bit expected next
  // comes from this call. Outputs that are not wanted may be null.
  ASSERT_EQ(noErr, FSGetCatalogInfo(&parent, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr));
  EXPECT_NE(0, info.nodeFlags & kFSNodeIsDirectoryMask);
}

TEST_F(Folders, FolderCreationAndLookUpByName) {
  FSRef parent, made, found;
  ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(dir.path().c_str()), &parent, nullptr));
  const auto orvel = utf16("Orvel");
  // Looking up a name does not create it: the reference is refused until the folder is made below.
  EXPECT_EQ(fnfErr, FSMakeFSRefUnicode(&parent, orvel.size(), orvel.data(), 0, &found));
  UInt32 dirID = 99;
  ASSERT_EQ(noErr, FSCreateDirectoryUnicode(&parent, orvel.size(), orvel.data(), kFSCatInfoNone, nullptr, &made,
                                            nullptr, &dirID));
  EXPECT_EQ(dir.file("Orvel"), pathOf(made));
  EXPECT_EQ(dupFNErr, FSCreateDirectoryUnicode(&parent, orvel.size(), orvel.data(), kFSCatInfoNone, nullptr,
                                               nullptr, nullptr, nullptr));
  ASSERT_EQ(noErr, FSMakeFSRefUnicode(&parent, orvel.size(), orvel.data(), 0, &found));
  EXPECT_EQ(pathOf(made), pathOf(found));

  // Names that would leave the folder are refused.
  for (const char* bad : {"..", "a/b", "."}) {
    const auto name = utf16(bad);
    // "." and ".." exist in every folder and "a/b" holds a separator, so simply joining them to
    // the parent would lead to another place. The expected error is paramErr, not one about a
    // missing or duplicate file.
    EXPECT_EQ(paramErr, FSMakeFSRefUnicode(&parent, name.size(), name.data(), 0, &found)) << bad;
    EXPECT_EQ(paramErr, FSCreateDirectoryUnicode(&parent, name.size(), name.data(), 0, nullptr, nullptr, nullptr,
                                                 nullptr))
        << bad;
  }
  // The characters are valid but the length is zero; an empty name would otherwise stand for the
  // parent itself.
  EXPECT_EQ(paramErr, FSMakeFSRefUnicode(&parent, 0, orvel.data(), 0, &found));
}

// One call of the callback, with the name and path copied into strings so that the record can be
// read after the walk.
struct Visit {
  bool containerChanged;
  ItemCount level;
  bool isFolder;
  std::string name;
  std::string path;
};

struct Walker {
  std::vector<Visit> visits;
  // A count that is never reached, so by default the walk runs to its end.
  size_t stopAfter = SIZE_MAX;
  static Boolean filter(Boolean containerChanged, ItemCount level, const FSCatalogInfo* info, const FSRef* ref,
                        const FSSpec* spec, const HFSUniStr255* name, void* data) {
    // data is the Walker given as the last argument of FSIterateContainer; a static function has
    // no other way to its object.
    auto* w = static_cast<Walker*>(data);
    std::string text;
    for (UInt16 i = 0; i < name->length; ++i) text += static_cast<char>(name->unicode[i]);
    // The reference and the spec must name the same item. EXPECT is used because ASSERT cannot
    // return from a function with a result.
    EXPECT_STREQ(ref->path, spec->path);
    w->visits.push_back({containerChanged != 0, level, (info->nodeFlags & kFSNodeIsDirectoryMask) != 0, text,
                         ref->path});
    // True ends the walk. The visit is recorded before the count is compared, so with stopAfter 2
    // the second item is still in the list.
    return w->visits.size() >= w->stopAfter;
  }
};

class FolderWalk : public Folders {
 protected:
  // Makes six items below res: two folders and four files. b.png is written before a.png, so the
  // order of creation differs from the order the walk must give.
  void SetUp() override {
    dir.write("res/b.png", "b");
    dir.write("res/a.png", "a");
    dir.write("res/English.lproj/a.png", "en");
    dir.write("res/English.lproj/deep/z.gif", "z");
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(dir.file("res").c_str()), &res, nullptr));
  }
  FSRef res;
};

TEST_F(FolderWalk, VisitsEveryLevelInNameOrderFoldersBeforeTheirContents) {
  Walker w;
  // A level limit of 0 means no limit.
  ASSERT_EQ(noErr, FSIterateContainer(&res, 0, kFSCatInfoNodeFlags, true, true, Walker::filter, &w));
  std::vector<std::string> names;
  for (const Visit& v : w.visits) names.push_back(std::to_string(v.level) + ":" + v.name + (v.isFolder ? "/" : ""));
  // Capital letters sort before small ones, so English.lproj precedes a.png; an order that ignored
  // case would put it last on level 1. Its contents follow it at once, before its siblings.
  EXPECT_EQ((std::vector<std::string>{"1:English.lproj/", "2:a.png", "2:deep/", "3:z.gif", "1:a.png", "1:b.png"}),
            names);
  EXPECT_EQ(dir.file("res/English.lproj/deep/z.gif"), w.visits[3].path);
  // The flag is set when an item's folder differs from that of the visit before: visit 0 opens
  // res, visit 1 opens English.lproj, and visit 2 is still in it.
  EXPECT_TRUE(w.visits[0].containerChanged);
  EXPECT_TRUE(w.visits[1].containerChanged);
  EXPECT_FALSE(w.visits[2].containerChanged);
}

TEST_F(FolderWalk, StopsWhenAskedAndKeepsToTheLevelLimit) {
  Walker first;
  first.stopAfter = 2;
  // Being stopped by the callback is not an error.
  ASSERT_EQ(noErr, FSIterateContainer(&res, 0, kFSCatInfoNodeFlags, true, true, Walker::filter, &first));
  EXPECT_EQ(2u, first.visits.size());

  Walker shallow;
  ASSERT_EQ(noErr, FSIterateContainer(&res, 1, kFSCatInfoNodeFlags, true, true, Walker::filter, &shallow));
  // With limit 1, English.lproj is visited itself but not entered, which leaves it, a.png and
  // b.png.
  ASSERT_EQ(3u, shallow.visits.size());
  for (const Visit& v : shallow.visits) EXPECT_EQ(1u, v.level);
}

TEST_F(FolderWalk, RefusesAFileAsContainerAndDoesNotFollowLinkedFolders) {
  FSRef file;
  ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(dir.file("res/a.png").c_str()), &file, nullptr));
  Walker w;
  EXPECT_EQ(errFSNotAFolder, FSIterateContainer(&file, 0, kFSCatInfoNodeFlags, true, true, Walker::filter, &w));
  EXPECT_TRUE(w.visits.empty());

  // The link leads back to the folder that holds it, so a walk that followed it would go round in
  // circles.
  std::filesystem::create_directory_symlink(dir.file("res"), dir.file("res/loop"));
  ASSERT_EQ(noErr, FSIterateContainer(&res, 0, kFSCatInfoNodeFlags, true, true, Walker::filter, &w));
  EXPECT_EQ(7u, w.visits.size());  // the six items and the link itself
}

}  // namespace
