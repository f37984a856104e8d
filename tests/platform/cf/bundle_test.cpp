// Bundles: creation and the registry, the information dictionary, resource
// lookup, strings tables and loading the executable, against the fixture
// bundle built into the build tree and scratch bundles in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/cf/fixture_bundle/bundle_test_support.h"

namespace {

using namespace bundletest;

using BundleRef = cf::Ref<struct __CFBundle>;

// The temporary URL lives until the end of the full expression, so it outlasts the CFBundleCreate
// call. When no bundle can be made the ref is empty, which callers test as false; otherwise it
// holds one reference and drops it when reassigned or destroyed.
BundleRef openBundle(const std::string& path) { return own(CFBundleCreate(nullptr, fileURL(path).get())); }

// Holds one reference to the fixture bundle for the length of a test. Because opening a live
// bundle's folder again gives the same object, a reference leaked by one test would show up in the
// retain counts and registry checks of later tests in the same process.
class FixtureBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle_ = openBundle(fixturePath());
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
    // bundle() without checking it for null.
    ASSERT_TRUE(bundle_);
  }
  CFBundleRef bundle() const { return bundle_.get(); }

  // Calls the lookup with C++ strings and returns a copy of the answer. A missing value or table
  // is passed as a null pointer, whereas an empty value is passed as a real string, so the two
  // cases stay apart. The refs are kept in locals because the call receives bare pointers from
  // them.
  std::string localized(const char* key, std::optional<std::string> value, const char* table) {
    auto k = str(key);
    auto v = value ? str(*value) : cf::Ref<const __CFString>();
    auto t = table ? str(table) : cf::Ref<const __CFString>();
    auto result = own(CFBundleCopyLocalizedString(bundle(), k.get(), v.get(), t.get()));
    return text(result.get());
  }

  BundleRef bundle_;
};

// --- Creation and the registry ----------------------------------------------

TEST_F(FixtureBundleTest, SameFolderGivesTheSameBundleRetained) {
  EXPECT_EQ(CFGetTypeID(bundle()), CFBundleGetTypeID());
  // bundle_ is the sole holder here. A leftover reference from an earlier test would make this 2
  // or more.
  EXPECT_EQ(CFGetRetainCount(bundle()), 1);
  // Both paths are spelled differently from the fixture's own but name the same folder, so
  // matching the raw text of the path would not be enough to find the live bundle.
  BundleRef again = openBundle(fixturePath() + "/");
  BundleRef throughDots = openBundle(fixturePath() + "/Contents/..");
  EXPECT_EQ(again.get(), bundle());
  EXPECT_EQ(throughDots.get(), bundle());
  // One reference each for bundle_, again and throughDots: every successful create adds one that
  // its caller must release.
  EXPECT_EQ(CFGetRetainCount(bundle()), 3);
}

TEST(BundleRegistry, FindsABundleByIdentifierUntilItsLastRelease) {
  auto id = str("com.orvel.test.fixture");
  // Needs a process in which nobody still holds the fixture bundle. The identifier is known to the
  // registry while the bundle lives, so a leak elsewhere fails here first.
  ASSERT_EQ(CFBundleGetBundleWithIdentifier(id.get()), nullptr);
  BundleRef first = openBundle(fixturePath());
  BundleRef second = openBundle(fixturePath());
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id.get()), first.get());
  // Assigning an empty ref releases the first reference. The bundle stays registered because
  // second still holds it; the same step on second below takes the count to zero and the entry
  // goes away.
  first = BundleRef();
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id.get()), second.get());
  second = BundleRef();
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(id.get()), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(str("com.orvel.nothing").get()), nullptr);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(nullptr), nullptr);
}

TEST(BundleRegistry, AFreedBundleIsMadeAfreshFromTheFolder) {
  BundleRef first = openBundle(fixturePath());
  ASSERT_TRUE(first);
  first = BundleRef();
  BundleRef second = openBundle(fixturePath());
  ASSERT_TRUE(second);
  // A count of 1 and a readable identifier show a newly made object rather than a stale registry
  // entry. The addresses are not compared, since the allocator may hand out the freed memory
  // again.
  EXPECT_EQ(CFGetRetainCount(second.get()), 1);
  EXPECT_TRUE(CFEqual(CFBundleGetIdentifier(second.get()), CFSTR("com.orvel.test.fixture")));
}

class ScratchBundleTest : public ScratchFolderTest {};

TEST_F(ScratchBundleTest, NoBundleForAMissingFolderOrAFile) {
  EXPECT_FALSE(openBundle((root_ / "Missing.bundle").string()));
  // The path exists this time, but as a plain file, so an existence check alone would wrongly
  // accept it.
  writeFile(root_ / "plain.txt", "not a folder");
  EXPECT_FALSE(openBundle((root_ / "plain.txt").string()));
  EXPECT_EQ(CFBundleCreate(nullptr, nullptr), nullptr);
}

// A bad Info.plist costs the bundle its information, not its existence: creation succeeds, the
// dictionary is there but empty, and the identifier is null.
TEST_F(ScratchBundleTest, MalformedOrMissingInfoGivesAnEmptyDictionary) {
  struct Case {
    const char* name;
    const char* info;  // empty: no Info.plist
    const char* diagnostic;
  };
  // The first entry stops in the middle of its dictionary. The second is well-formed XML whose
  // root is an array, which is reported with the same word because the root has to be a
  // dictionary.
  const Case cases[] = {
      {"Broken", "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier</key>", "malformed"},
      {"NotADictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", "malformed"},
      {"Binary", "\x01\x02garbage\xff", "malformed"},
      {"NoInfo", "", "no information dictionary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = makeBundle(c.name, c.info);
    // The diagnostic is written while the bundle is being created, so the capture wraps just that
    // call. It ends before the first assertion, because a fatal failure would otherwise leave the
    // test with stderr still captured.
    testing::internal::CaptureStderr();
    BundleRef bundle = openBundle(folder);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bundle);
    ASSERT_NE(CFBundleGetInfoDictionary(bundle.get()), nullptr);
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle.get())), 0);
    EXPECT_EQ(CFBundleGetIdentifier(bundle.get()), nullptr);
    EXPECT_NE(err.find(c.diagnostic), std::string::npos) << err;
    // One newline means one line of diagnostic for each bundle opened, so a problem is not
    // reported a second time on the way.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// --- The information dictionary ---------------------------------------------

TEST_F(FixtureBundleTest, InformationDictionaryAndIdentifier) {
  // The dictionary and the values taken from it are borrowed from the bundle, so nothing here is
  // released; they are valid while the fixture holds its reference.
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(text(CFBundleGetIdentifier(bundle())), "com.orvel.test.fixture");
  EXPECT_EQ(text(static_cast<CFStringRef>(CFDictionaryGetValue(info, kCFBundleExecutableKey))), "FixturePlugIn");
  EXPECT_EQ(text(static_cast<CFStringRef>(CFDictionaryGetValue(info, kCFBundleInfoDictionaryVersionKey))), "6.0");
  EXPECT_EQ(text(static_cast<CFStringRef>(CFDictionaryGetValue(info, kCFBundleDevelopmentRegionKey))), "English");
  // Read by bytes: 01 is the major version, 23 holds minor 2 and fix 3 in one digit each, 60 marks
  // the beta stage and 04 is the number after the b.
  EXPECT_EQ(CFBundleGetVersionNumber(bundle()), 0x01236004u);  // "1.2.3b4"
}

TEST_F(FixtureBundleTest, LocalizedInformationTakesPrecedence) {
  CFDictionaryRef local = CFBundleGetLocalInfoDictionary(bundle());
  ASSERT_NE(local, nullptr);
  // The same key is read in two ways. The value lookup prefers the localized text, while the plain
  // dictionary below still gives its own, so the localized entries must not be merged into it.
  EXPECT_EQ(text(static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle(), kCFBundleNameKey))),
            "Fixture (localized)");
  EXPECT_EQ(text(static_cast<CFStringRef>(CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle()), kCFBundleNameKey))),
            "Fixture");
  EXPECT_EQ(text(static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle(), kCFBundleVersionKey))),
            "1.2.3b4");
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle(), CFSTR("NoSuchKey")), nullptr);
}

// The first half of the pair is a whole plist element, not just its text, so that a case can also
// choose the value's type. The second half is the packed number expected.
class VersionNumberTest : public ScratchFolderTest,
                          public ::testing::WithParamInterface<std::pair<const char*, UInt32>> {};

TEST_P(VersionNumberTest, PacksTheVersionString) {
  std::string info = std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>") +
                     GetParam().first + "</dict></plist>";
  BundleRef bundle = openBundle(makeBundle("Versioned", info));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(CFBundleGetVersionNumber(bundle.get()), GetParam().second) << GetParam().first;
}

// The major version takes two decimal digits, minor and fix one each, then come a stage byte (d
// 20, a 40, b 60, f or none 80, in hex) and a binary release byte. So 10.6.8 gives 10 68 80 00,
// and 1.2a255 gives 01 20 40 FF. An integer is taken as already packed: 305419896 is 0x12345678.
// The zero cases do not fit the fields: 256 overflows the release byte, 1.10 needs two minor
// digits and 123 three major ones.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionNumberTest,
    ::testing::Values(std::make_pair("<string>1.0</string>", 0x01008000u),
                      std::make_pair("<string>10.6.8</string>", 0x10688000u),
                      std::make_pair("<string>2</string>", 0x02008000u),
                      std::make_pair("<string>1.2d7</string>", 0x01202007u),
                      std::make_pair("<string>1.2a255</string>", 0x012040FFu),
                      std::make_pair("<string>1.2.3f1</string>", 0x01238001u),
                      std::make_pair("<integer>305419896</integer>", 0x12345678u),
                      // Not of the form: 0.
                      std::make_pair("<string>1.2b256</string>", 0u), std::make_pair("<string>1.10</string>", 0u),
                      std::make_pair("<string>123</string>", 0u), std::make_pair("<string>1.2x</string>", 0u),
                      std::make_pair("<string></string>", 0u), std::make_pair("<string>6.0.1234</string>", 0u),
                      std::make_pair("<true/>", 0u)));

// --- Resources ----------------------------------------------------------------

TEST_F(FixtureBundleTest, FolderURLs) {
  auto bundleURL = own(CFBundleCopyBundleURL(bundle()));
  auto resources = own(CFBundleCopyResourcesDirectoryURL(bundle()));
  // The file name is the CFBundleExecutable value, FixturePlugIn, placed below the platform folder
  // Contents/Linux.
  auto executable = own(CFBundleCopyExecutableURL(bundle()));
  EXPECT_EQ(pathOf(bundleURL.get()), fixturePath());
  EXPECT_EQ(pathOf(resources.get()), fixturePath() + "/Contents/Resources");
  EXPECT_EQ(pathOf(executable.get()), fixturePath() + "/Contents/Linux/FixturePlugIn");
}

// A null name, type or subDir is passed on as a null pointer, while an empty one becomes a real
// string, so both forms of "not given" can be tested.
struct ResourceCase {
  const char* name;
  const char* type;
  const char* subDir;
  const char* found;  // below Contents/Resources; NULL: nothing found
};

class ResourceLookupTest : public FixtureBundleTest, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(ResourceLookupTest, FindsTheResourceInSearchOrder) {
  const ResourceCase& c = GetParam();
  auto name = c.name ? str(c.name) : cf::Ref<const __CFString>();
  auto type = c.type ? str(c.type) : cf::Ref<const __CFString>();
  auto subDir = c.subDir ? str(c.subDir) : cf::Ref<const __CFString>();
  auto url = own(CFBundleCopyResourceURL(bundle(), name.get(), type.get(), subDir.get()));
  if (!c.found) {
    // The streamed path is evaluated on failure, when there is an unexpected URL to show.
    EXPECT_FALSE(url) << pathOf(url.get());
  } else {
    EXPECT_EQ(pathOf(url.get()), fixturePath() + "/Contents/Resources/" + c.found);
  }
}

// The type may be null, empty or start with a dot, or the extension may be part of the name; all
// lead to the same file. English is the development region, and its folder answers for Everywhere,
// while en.lproj and Base.lproj are searched as well. A file in a subfolder needs that folder in
// subDir or in the name, so a bare arrow finds nothing. From Contents/Resources, both ../Info and
// Images/../../Info lead to Contents/Info.plist, so a path that climbs out must give nothing even
// where the file exists.
INSTANTIATE_TEST_SUITE_P(
    Lookup, ResourceLookupTest,
    ::testing::Values(ResourceCase{"Device Profile", "plist", nullptr, "Device Profile.plist"},
                      ResourceCase{"Device Profile.plist", nullptr, nullptr, "Device Profile.plist"},
                      ResourceCase{"Device Profile.plist", "", nullptr, "Device Profile.plist"},
                      ResourceCase{"Device Profile", ".plist", nullptr, "Device Profile.plist"},
                      ResourceCase{"PDE_Shell", "nib", nullptr, "English.lproj/PDE_Shell.nib"},
                      ResourceCase{"OnlyInEn", "txt", nullptr, "en.lproj/OnlyInEn.txt"},
                      ResourceCase{"OnlyInBase", "txt", nullptr, "Base.lproj/OnlyInBase.txt"},
                      ResourceCase{"Everywhere", "txt", nullptr, "English.lproj/Everywhere.txt"},
                      ResourceCase{"Global", "txt", nullptr, "Global.txt"},
                      ResourceCase{"arrow", "png", "Images", "Images/arrow.png"},
                      ResourceCase{"Images/arrow", "png", nullptr, "Images/arrow.png"},
                      ResourceCase{"Images", nullptr, nullptr, "Images"},
                      // Case-sensitive, missing, and nothing outside the resources.
                      ResourceCase{"device profile", "plist", nullptr, nullptr},
                      ResourceCase{"Missing", "txt", nullptr, nullptr},
                      ResourceCase{"arrow", "png", nullptr, nullptr},
                      ResourceCase{"../Info", "plist", nullptr, nullptr},
                      ResourceCase{"Info", "plist", "..", nullptr},
                      ResourceCase{"Images/../../Info", "plist", nullptr, nullptr},
                      ResourceCase{"Info", "plist", "Images/../..", nullptr},
                      ResourceCase{"/etc/passwd", nullptr, nullptr, nullptr},
                      ResourceCase{"Info", "plist", "/work", nullptr},
                      ResourceCase{"", "txt", nullptr, nullptr},
                      ResourceCase{nullptr, "txt", nullptr, nullptr}));

// Reduces each URL to its file name and keeps the array's order, so comparing with a list checks
// the order too. A null array gives an empty list instead of a crash.
std::vector<std::string> resourceNames(CFArrayRef urls) {
  std::vector<std::string> names;
  for (CFIndex i = 0; urls && i < CFArrayGetCount(urls); ++i)
    names.push_back(fs::path(pathOf(static_cast<CFURLRef>(CFArrayGetValueAtIndex(urls, i)))).filename().string());
  return names;
}

TEST_F(FixtureBundleTest, ResourcesOfATypeAcrossLocalizations) {
  // With no subfolder given, the search covers the top of the resources and the localization
  // folders together, and the answer is one list sorted by name.
  auto texts = own(CFBundleCopyResourceURLsOfType(bundle(), CFSTR("txt"), nullptr));
  EXPECT_EQ(resourceNames(texts.get()),
            (std::vector<std::string>{"Everywhere.txt", "Global.txt", "OnlyInBase.txt", "OnlyInEn.txt"}));
  // A name found in several places is answered once, from the first place.
  for (CFIndex i = 0; i < CFArrayGetCount(texts.get()); ++i) {
    // The file name alone cannot tell which copy was chosen, so the folder is checked: Everywhere
    // must come from English.lproj, and Global from outside any localization.
    std::string path = pathOf(static_cast<CFURLRef>(CFArrayGetValueAtIndex(texts.get(), i)));
    if (path.find("Everywhere") != std::string::npos) {
      EXPECT_NE(path.find("English.lproj"), std::string::npos) << path;
    }
    if (path.find("Global") != std::string::npos) {
      EXPECT_EQ(path.find(".lproj"), std::string::npos) << path;
    }
  }
  auto strings = own(CFBundleCopyResourceURLsOfType(bundle(), CFSTR("strings"), nullptr));
  EXPECT_EQ(resourceNames(strings.get()), (std::vector<std::string>{"Broken.strings", "InfoPlist.strings",
                                                                     "Localizable.strings", "Panels.strings"}));
  // A null type means no filter on the extension, so everything in the subfolder is listed.
  auto images = own(CFBundleCopyResourceURLsOfType(bundle(), nullptr, CFSTR("Images")));
  EXPECT_EQ(resourceNames(images.get()), std::vector<std::string>{"arrow.png"});
  auto outside = own(CFBundleCopyResourceURLsOfType(bundle(), CFSTR("plist"), CFSTR("..")));
  // Finding nothing, or asking for a folder outside the resources, gives an empty array and not
  // null, so callers can count the result without a check.
  ASSERT_TRUE(outside);
  EXPECT_EQ(CFArrayGetCount(outside.get()), 0);
  auto none = own(CFBundleCopyResourceURLsOfType(bundle(), CFSTR("xyz"), nullptr));
  ASSERT_TRUE(none);
  EXPECT_EQ(CFArrayGetCount(none.get()), 0);
}

// --- Strings tables -------------------------------------------------------------

struct LocalizedCase {
  const char* key;
  // No value and an empty value are separate inputs, though both make a missing key answer with
  // the key itself.
  std::optional<std::string> value;
  const char* table;
  std::string expected;
};

class LocalizedStringTest : public FixtureBundleTest, public ::testing::WithParamInterface<LocalizedCase> {};

TEST_P(LocalizedStringTest, AnswersTheTableValueOrTheFallback) {
  const LocalizedCase& c = GetParam();
  EXPECT_EQ(localized(c.key, c.value, c.table), c.expected);
}

// A key that is found wins over the value, even when the value equals the key, as in the first
// case. A named table is searched alone: PDE Shell is in the default table, yet asking Panels for
// it gives the fallback. The expected text with byte escapes is split into two literals because
// the letter e is a hex digit and would otherwise be read as part of the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Tables, LocalizedStringTest,
    ::testing::Values(
        // The default table, UTF-16 with a byte-order mark.
        LocalizedCase{"PDE Shell", "PDE Shell", nullptr, "Orvel Features"},
        LocalizedCase{"PDE Shell", std::nullopt, "Localizable", "Orvel Features"},
        LocalizedCase{"Paper Size", std::nullopt, nullptr, "Gr\xc3\xb6\xc3\x9f" "e: %@"},
        LocalizedCase{"Escaped", std::nullopt, nullptr, "Line\nTwo \"quoted\""},
        // Missing keys: the value when it is not empty, else the key.
        LocalizedCase{"Nope", "STRING NOT FOUND", nullptr, "STRING NOT FOUND"},
        LocalizedCase{"Nope", std::nullopt, nullptr, "Nope"},
        LocalizedCase{"Nope", "", nullptr, "Nope"},
        // Another table, UTF-8.
        LocalizedCase{"Job Notes", std::nullopt, "Panels", "Notizen"},
        LocalizedCase{"PDE Shell", "fallback", "Panels", "fallback"},
        // A table that does not exist, or is out of the bundle.
        LocalizedCase{"PDE Shell", "fallback", "NoSuchTable", "fallback"},
        LocalizedCase{"PDE Shell", "fallback", "../Info", "fallback"}));

TEST_F(FixtureBundleTest, MalformedTableIsReportedOnceAndHoldsNoKeys) {
  testing::internal::CaptureStderr();
  // Both lookups run inside one capture, and the single newline checked below shows that the
  // second does not report the table again. Each then behaves as for a missing key: the first
  // gives its value, the second, having none, its key.
  EXPECT_EQ(localized("Second", "fallback", "Broken"), "fallback");
  EXPECT_EQ(localized("Unterminated", std::nullopt, "Broken"), "Unterminated");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Broken.strings"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(FixtureBundleTest, NullKeyOrBundleAnswersTheFallback) {
  // With no key to fall back on, the value is the answer, and without a value the text is empty.
  auto forNullKey = own(CFBundleCopyLocalizedString(bundle(), nullptr, CFSTR("value"), nullptr));
  EXPECT_EQ(text(forNullKey.get()), "value");
  auto forNothing = own(CFBundleCopyLocalizedString(bundle(), nullptr, nullptr, nullptr));
  EXPECT_EQ(text(forNothing.get()), "");
  // A null bundle also gives a string the caller owns, so code that shows the result needs no
  // special case.
  auto noBundle = own(CFBundleCopyLocalizedString(nullptr, CFSTR("PDE Shell"), CFSTR("PDE Shell"), nullptr));
  EXPECT_EQ(text(noBundle.get()), "PDE Shell");
}

TEST_F(FixtureBundleTest, LocalizationMacrosUseTheGivenBundle) {
  // The last macro argument is a note for translators and plays no part in the lookup. In the
  // second macro the fallback value comes just before it, so swapping the two would go unnoticed
  // until a key is missing.
  auto fromTable = own(CFCopyLocalizedStringFromTableInBundle(CFSTR("Image Options"), CFSTR("Panels"), bundle(), "title"));
  EXPECT_EQ(text(fromTable.get()), "Bildoptionen");
  auto withDefault = own(CFCopyLocalizedStringWithDefaultValue(CFSTR("Nope"), nullptr, bundle(), CFSTR("dflt"), ""));
  EXPECT_EQ(text(withDefault.get()), "dflt");
}

class ScratchStringsTest : public ScratchFolderTest {};

TEST_F(ScratchStringsTest, TableIsReadOnceAndKept) {
  std::string folder = makeBundle("Cached", infoPlist("com.orvel.test.cached", "None"));
  fs::path table = fs::path(folder) / "Contents/Resources/en.lproj/Localizable.strings";
  writeFile(table, "\"Key\" = \"first\";\n");
  BundleRef bundle = openBundle(folder);
  ASSERT_TRUE(bundle);
  auto first = own(CFBundleCopyLocalizedString(bundle.get(), CFSTR("Key"), nullptr, nullptr));
  // Changes the file between two lookups on the same open bundle. The second must still answer
  // "first", so an edited table is not seen by a bundle that has already read it.
  writeFile(table, "\"Key\" = \"second\";\n");
  auto second = own(CFBundleCopyLocalizedString(bundle.get(), CFSTR("Key"), nullptr, nullptr));
  EXPECT_EQ(text(first.get()), "first");
  EXPECT_EQ(text(second.get()), "first");
}

// --- Loading ------------------------------------------------------------------

TEST_F(FixtureBundleTest, FunctionAndDataPointersLoadOnDemand) {
  // Starts from a known unloaded state, so that the function lookup below is what causes the load.
  CFBundleUnloadExecutable(bundle());
  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle()));
  using Add = int (*)(int, int);
  auto add = reinterpret_cast<Add>(CFBundleGetFunctionPointerForName(bundle(), CFSTR("FixtureAdd")));
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle()));
  EXPECT_EQ(add(2, 3), 5);
  // This is the address of the variable inside the loaded library, not a copy. Like add, it must
  // not be used after the unload further down.
  auto counter = static_cast<int*>(CFBundleGetDataPointerForName(bundle(), CFSTR("FixtureCounter")));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(*counter, 42);
  // An unknown or null name gives null and leaves the library loaded, so the unload that follows
  // still has something to do.
  EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle(), CFSTR("NotExported")), nullptr);
  EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle(), nullptr), nullptr);
  CFBundleUnloadExecutable(bundle());
  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle()));
  // Loading must work again after an unload, this time by the explicit call and not through a
  // lookup.
  EXPECT_TRUE(CFBundleLoadExecutable(bundle()));
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle()));
}

class MissingLibraryTest : public ScratchFolderTest {};

TEST_F(MissingLibraryTest, LoadingFailsWithAReason) {
  struct Case {
    const char* name;
    const char* executable;
    const char* fileContents;  // NULL: no file
    const char* diagnostic;
  };
  // The diagnostic depends on how far loading gets. Without an executable file there is no URL and
  // nothing to open; with a file that is not a shared object the URL is given and the failure
  // comes from the load itself.
  const Case cases[] = {
      {"NoFile", "Gone", nullptr, "has no executable"},
      {"NotALibrary", "Garbage", "this is not a shared object", "cannot load"},
      {"EscapingName", "../../Info.plist", nullptr, "has no executable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = makeBundle(c.name, infoPlist(std::string("com.orvel.test.") + c.name, c.executable));
    if (c.fileContents) writeFile(fs::path(folder) / "Contents/Linux" / c.executable, c.fileContents);
    BundleRef bundle = openBundle(folder);
    ASSERT_TRUE(bundle);
    if (c.fileContents) {
      EXPECT_FALSE(pathOf(own(CFBundleCopyExecutableURL(bundle.get())).get()).empty());
    } else {
      EXPECT_EQ(own(CFBundleCopyExecutableURL(bundle.get())).get(), nullptr);
    }
    // The capture covers the explicit load and a lookup that needs the library too. The test looks
    // for the reason somewhere in the text and does not count lines, so either call may report it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CFBundleLoadExecutable(bundle.get()));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle.get(), CFSTR("FixtureAdd")), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle.get()));
    EXPECT_NE(err.find(c.diagnostic), std::string::npos) << err;
  }
}

// --- The main bundle ------------------------------------------------------------

TEST(MainBundle, IsTheProgramsFolderAndAnswersNothingSensibly) {
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(CFBundleGetMainBundle(), main);
  // The getter hands out a borrowed pointer, so this release has no matching retain. It must have
  // no effect, or the later calls would use a freed bundle.
  CFRelease(main);  // the main bundle is never freed
  EXPECT_EQ(CFBundleGetMainBundle(), main);

  // The link /proc/self/exe names the running program, which gives the expected paths without
  // relying on the working directory or on how the test was started.
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(pathOf(own(CFBundleCopyBundleURL(main)).get()), fs::path(exe).parent_path().string());
  EXPECT_EQ(pathOf(own(CFBundleCopyExecutableURL(main)).get()), exe);
  // There is no identifier to give, but the dictionary is still not null, as with a bundle that
  // lacks its Info.plist.
  EXPECT_EQ(CFBundleGetIdentifier(main), nullptr);
  ASSERT_NE(CFBundleGetInfoDictionary(main), nullptr);
  EXPECT_EQ(own(CFBundleCopyResourceURL(main, CFSTR("no such resource"), CFSTR("xyz"), nullptr)).get(), nullptr);
  // This macro looks in the main bundle. The same key that the fixture translates comes back
  // unchanged, so strings of another open bundle do not leak into the answer.
  auto title = own(CFCopyLocalizedString(CFSTR("PDE Shell"), "title"));
  EXPECT_EQ(text(title.get()), "PDE Shell");

  EXPECT_TRUE(CFBundleIsExecutableLoaded(main));
  // The program counts as its own executable and is loaded from the start. A lookup by name must
  // give the same address as the function linked into the code.
  EXPECT_EQ(CFBundleGetFunctionPointerForName(main, CFSTR("CFBundleGetMainBundle")),
            reinterpret_cast<void*>(&CFBundleGetMainBundle));
  // Unloading the main bundle has to do nothing, since the code making the call lives in it.
  CFBundleUnloadExecutable(main);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(main));
}

}  // namespace
