// Help books headless: registration from a bundle's information
// dictionary, pages and anchors checked against the book's folder and
// recorded, so that every page the product opens can be checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf/Object.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "../ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The returned Ref owns the new string, so a test keeps it in a local variable for as long as the
// pointer from get() is in use.
cf::Ref<const __CFString> str(const char* s) { return cf::Ref<const __CFString>::adopt(cf::createStringFromUTF8(s)); }

// Missing parent folders are created first, so a caller can name a file deep in a tree that does
// not exist yet.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk when the function returns.
  std::ofstream(file, std::ios::binary) << text;
}

// The extra keys are pasted unescaped into the top dictionary, so they must be complete key and
// value pairs. An empty string gives a valid dictionary holding the identifier alone.
std::string infoPlist(const std::string& extraKeys) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
         "<key>CFBundleIdentifier</key><string>com.orvel.test.help</string>\n" +
         extraKeys + "</dict>\n</plist>\n";
}

// The folder value must match the directory that SetUp creates under English.lproj, and the name
// is the one the tests pass to the help calls. Change either one together with its counterpart.
const char* kBookKeys =
    "<key>CFBundleHelpBookName</key><string>Orvel Printer Help</string>\n"
    "<key>CFBundleHelpBookFolder</key><string>OrvelHelp</string>\n";

// A bundle in a temporary folder with a help book of three pages.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the six X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/help_test_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root_ = tmpl;
    // The environment belongs to the whole process, so HOME is pointed at the new folder before
    // any help call of the test is made.
    setenv("HOME", root_.c_str(), 1);
    bundle_ = root_ / "Orvel.plugin";
    fs::path book = bundle_ / "Contents/Resources/English.lproj/OrvelHelp";
    write(bundle_ / "Contents/Info.plist", infoPlist(kBookKeys));
    write(book / "index.html", "<html><body>Start</body></html>");
    // This page marks its anchor with a name attribute in double quotes, the next one with an id
    // in single quotes, so the anchor test covers both spellings.
    write(book / "pages/stapling.html", "<html><a name=\"staple\"></a>Staple</html>");
    write(book / "pages/punch.html", "<html><h2 id='punch_holes'>Punch</h2></html>");
    // This file lies five levels above the book folder: OrvelHelp, English.lproj, Resources,
    // Contents and Orvel.plugin each take one step up. The path with five ".." parts in the
    // missing page cases therefore names a file that really exists.
    write(root_ / "outside.html", "<html>outside</html>");
    // The request log outlives a single test, and the tests compare its exact length, so it has to
    // start empty.
    ui::help::clearRequests();
  }
  void TearDown() override {
    // With an error code argument remove_all reports a failure there instead of throwing out of
    // the teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The first failing status is returned, so an error may come from making the reference as well
  // as from the registration. The path must exist, because an FSRef can only name something
  // already on disk.
  OSStatus registerBundle(const fs::path& path) {
    FSRef ref;
    std::string p = path.string();
    OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>(p.c_str()), &ref, nullptr);
    if (status != noErr) return status;
    return AHRegisterHelpBook(&ref);
  }

  fs::path root_;
  fs::path bundle_;
};

TEST_F(HelpTest, RegisteredBookOpensItsPagesAndRecordsThem) {
  ASSERT_EQ(noErr, registerBundle(bundle_));
  cf::Ref<const __CFString> book = str("Orvel Printer Help");
  cf::Ref<const __CFString> page = str("pages/stapling.html");
  cf::Ref<const __CFString> anchor = str("staple");
  // With no page given the book opens at its start page. The request is recorded with an empty
  // page name, while its file is the index.html that was found.
  EXPECT_EQ(noErr, AHGotoPage(book.get(), nullptr, nullptr));
  EXPECT_EQ(noErr, AHGotoPage(book.get(), page.get(), anchor.get()));

  std::vector<ui::help::Request> seen = ui::help::requests();
  // The length is asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(2u, seen.size());
  EXPECT_TRUE(seen[0].found);
  EXPECT_EQ("", seen[0].page);
  EXPECT_EQ("index.html", fs::path(seen[0].file).filename());
  EXPECT_EQ(ui::help::Request::Kind::Page, seen[1].kind);
  EXPECT_EQ("Orvel Printer Help", seen[1].book);
  EXPECT_EQ("pages/stapling.html", seen[1].page);
  EXPECT_EQ("staple", seen[1].anchor);
  EXPECT_TRUE(seen[1].found);
}

// The name becomes the last part of the generated test's name, so it must be unique in the list
// and use only letters, digits or underscores.
struct PageCase {
  const char* name;
  const char* page;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages instead of the raw struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class HelpMissingPageTest : public HelpTest, public ::testing::WithParamInterface<PageCase> {};

// A page that is not in the book, or a path that would leave the book's
// folder, is reported and recorded as not found.
TEST_P(HelpMissingPageTest, IsReported) {
  ASSERT_EQ(noErr, registerBundle(bundle_));
  cf::Ref<const __CFString> book = str("Orvel Printer Help");
  cf::Ref<const __CFString> page = str(GetParam().page);
  EXPECT_EQ(fnfErr, AHGotoPage(book.get(), page.get(), nullptr));
  std::vector<ui::help::Request> seen = ui::help::requests();
  // A failed request is recorded as well, with the page as it was asked for and an empty file, so
  // a broken link can be seen in the log afterwards.
  ASSERT_EQ(1u, seen.size());
  EXPECT_FALSE(seen[0].found);
  EXPECT_EQ(GetParam().page, seen[0].page);
  EXPECT_EQ("", seen[0].file);
}

// Several cases name something that does exist: "pages" is a folder and outside.html is a real
// file, so a plain existence check would wrongly accept them. The last case differs from
// stapling.html only in its capital S and must fail even on a volume that ignores case.
INSTANTIATE_TEST_SUITE_P(Pages, HelpMissingPageTest,
                         ::testing::Values(PageCase{"NotThere", "pages/binding.html"},
                                           PageCase{"AFolder", "pages"},
                                           PageCase{"LeavesTheBook", "../../../../../outside.html"},
                                           PageCase{"Absolute", "/etc/hostname"},
                                           PageCase{"WrongCase", "pages/Stapling.html"}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(HelpTest, AnchorsAreFoundByNameOrIdInTheBooksPages) {
  ASSERT_EQ(noErr, registerBundle(bundle_));
  cf::Ref<const __CFString> book = str("Orvel Printer Help");
  cf::Ref<const __CFString> byName = str("staple");
  cf::Ref<const __CFString> byId = str("punch_holes");
  cf::Ref<const __CFString> missing = str("fold");
  cf::Ref<const __CFString> prefix = str("punch");  // only part of an anchor
  EXPECT_EQ(noErr, AHLookupAnchor(book.get(), byName.get()));
  EXPECT_EQ(noErr, AHLookupAnchor(book.get(), byId.get()));
  EXPECT_EQ(fnfErr, AHLookupAnchor(book.get(), missing.get()));
  EXPECT_EQ(fnfErr, AHLookupAnchor(book.get(), prefix.get()));
  std::vector<ui::help::Request> seen = ui::help::requests();
  // Every lookup adds one request in call order, the two misses included, so entries 0 and 1 hold
  // the files found and entries 2 and 3 hold the failures.
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ(ui::help::Request::Kind::Anchor, seen[0].kind);
  EXPECT_EQ("stapling.html", fs::path(seen[0].file).filename());
  EXPECT_EQ("punch.html", fs::path(seen[1].file).filename());
  EXPECT_FALSE(seen[2].found);
  EXPECT_FALSE(seen[3].found);
}

TEST_F(HelpTest, UnregisteredBookAndNullArgumentsFail) {
  // This name is one that no test registers. The printer book would not do here, since a
  // registration can last beyond the test that made it.
  cf::Ref<const __CFString> book = str("Some Other Help");
  cf::Ref<const __CFString> anchor = str("staple");
  // An unknown book gives a different error from a missing page or anchor in a known book, which
  // gives fnfErr.
  EXPECT_EQ(kAHInternalErr, AHGotoPage(book.get(), nullptr, nullptr));
  EXPECT_EQ(kAHInternalErr, AHLookupAnchor(book.get(), anchor.get()));
  EXPECT_EQ(paramErr, AHGotoPage(nullptr, nullptr, nullptr));
  EXPECT_EQ(paramErr, AHLookupAnchor(book.get(), nullptr));
  EXPECT_EQ(paramErr, AHRegisterHelpBook(nullptr));
  // Calls refused for an unknown book or a null argument leave no request behind, unlike a missing
  // page in a registered book.
  EXPECT_TRUE(ui::help::requests().empty());
}

TEST_F(HelpTest, BundleWithoutABookIsRefused) {
  fs::path plain = root_ / "Plain.plugin";
  write(plain / "Contents/Info.plist", infoPlist(""));
  // Without the two book keys the bundle has no help book at all, which is told apart from the
  // next case, where the keys are there but the folder they name is not.
  EXPECT_EQ(kAHInternalErr, registerBundle(plain));

  fs::path noFolder = root_ / "NoFolder.plugin";
  write(noFolder / "Contents/Info.plist", infoPlist(kBookKeys));
  EXPECT_EQ(fnfErr, registerBundle(noFolder));
  // A failed registration registers nothing (an earlier test's book may be).
  EXPECT_EQ(std::string::npos, ui::help::bookFolder("Orvel Printer Help").find("NoFolder"));

  fs::path badPlist = root_ / "Bad.plugin";
  write(badPlist / "Contents/Info.plist", "<plist><dict><key>CFBundleHelpBookName");
  // The dictionary breaks off in the middle of a key. Only failure is required here, not a
  // particular error code.
  EXPECT_NE(noErr, registerBundle(badPlist));
}

// ---- Help tags ----------------------------------------------------------------

class HelpTagTest : public uitest::WindowTest {
 protected:
  // The record stores the bare pointer and does not retain it, so the caller keeps the string
  // alive until the record has been handed over. The second content is marked as empty, which is
  // why asking for the maximum tag gives nothing.
  static HMHelpContentRec record(CFStringRef first) {
    HMHelpContentRec rec{};
    rec.version = kMacHelpVersion;
    rec.tagSide = kHMDefaultSide;
    rec.content[kHMMinimumContentIndex].contentType = kHMCFStringContent;
    rec.content[kHMMinimumContentIndex].u.tagCFString = first;
    rec.content[kHMMaximumContentIndex].contentType = kHMNoContent;
    return rec;
  }
};

TEST_F(HelpTagTest, TagTextIsCopiedAndCanBeReplacedOrRemoved) {
  ControlRef edit = pushButton("Edit");
  CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
  CFStringAppendCString(text, "Edit Command", kCFStringEncodingUTF8);
  HMHelpContentRec rec = record(text);
  ASSERT_EQ(noErr, HMSetControlHelpContent(edit, &rec));
  // The string is changed and then released after the call. A control that had only kept the
  // reference would now answer "Edit Command changed later".
  CFStringAppendCString(text, " changed later", kCFStringEncodingUTF8);
  CFRelease(text);
  EXPECT_EQ(std::optional<std::string>("Edit Command"), ui::help::controlHelpTag(edit));
  EXPECT_EQ(std::nullopt, ui::help::controlHelpTag(edit, kHMMaximumContentIndex));

  HMHelpContentRec pascal{};
  pascal.version = kMacHelpVersion;
  pascal.content[0].contentType = kHMPascalStrContent;
  // A Pascal string starts with its length, here 4. The escape ends before the U because U is no
  // hexadecimal digit, so the array holds the length byte, four letters and the closing zero, six
  // bytes in all.
  const char word[] = "\x04Undo";
  std::memcpy(pascal.content[0].u.tagString, word, sizeof word);
  // The two contents of one record may be of different types, so each is read back by its own
  // index.
  pascal.content[1].contentType = kHMCFStringContent;
  cf::Ref<const __CFString> more = str("Undoes the last change");
  pascal.content[1].u.tagCFString = more.get();
  ASSERT_EQ(noErr, HMSetControlHelpContent(edit, &pascal));
  EXPECT_EQ(std::optional<std::string>("Undo"), ui::help::controlHelpTag(edit));
  EXPECT_EQ(std::optional<std::string>("Undoes the last change"), ui::help::controlHelpTag(edit, 1));

  // A null record removes the tag, and both contents go with it.
  ASSERT_EQ(noErr, HMSetControlHelpContent(edit, nullptr));
  EXPECT_EQ(std::nullopt, ui::help::controlHelpTag(edit));
  EXPECT_EQ(std::nullopt, ui::help::controlHelpTag(edit, 1));
}

TEST_F(HelpTagTest, BadRecordsAreRefusedAndKeepTheOldTag) {
  ControlRef button = pushButton("Delete");
  cf::Ref<const __CFString> tag = str("Delete Command");
  HMHelpContentRec good = record(tag.get());
  ASSERT_EQ(noErr, HMSetControlHelpContent(button, &good));

  // Each bad record departs from a valid one in a single field, so the refusal can only be due to
  // that field.
  HMHelpContentRec wrongVersion = good;
  wrongVersion.version = 2;
  HMHelpContentRec nullString = record(nullptr);
  HMHelpContentRec unknownType = good;
  unknownType.content[1].contentType = 'zzzz';
  for (const HMHelpContentRec* bad : {&wrongVersion, &nullString, &unknownType})
    EXPECT_EQ(paramErr, HMSetControlHelpContent(button, bad));
  // The old tag survives all three attempts, so a record has to be checked in full before any of
  // it is stored.
  EXPECT_EQ(std::optional<std::string>("Delete Command"), ui::help::controlHelpTag(button));

  EXPECT_EQ(paramErr, HMSetControlHelpContent(nullptr, &good));
  EXPECT_EQ(std::nullopt, ui::help::controlHelpTag(nullptr));
  // A record has two contents, at 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(std::nullopt, ui::help::controlHelpTag(button, 2));
}

}  // namespace
