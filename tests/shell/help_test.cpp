// Help: pages and anchors of a fixture bundle's help book, and bundles that
// name no book.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "TempFolders.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "services/Help.h"

namespace {

using shelltest::Owned;
using shelltest::str;

// A bundle whose information dictionary names the book "Orvel Test Help" in
// English.lproj/OrvelHelp: a start page and a dialog page with anchors.
class HelpBookTest : public ::testing::Test {
 protected:
  // The order matters. The pages and the bundle are on disk before FSPathMakeRef, which fails for
  // a path that does not exist, and the book is registered before the test body asks for help.
  void SetUp() override {
    const auto folder = dir_ / "Help.bundle";
    shelltest::writeFile(folder / "English.lproj/OrvelHelp/index.html",
                         "<html><body><h1>Orvel Features</h1><a name=\"start\"></a></body></html>\n");
    // Both anchors here are id attributes, while the start page uses a name attribute. The row
    // that gives only "covers" must be led to this page by that id.
    shelltest::writeFile(folder / "English.lproj/OrvelHelp/pages/covers.html",
                         "<html><body><h2 id=\"covers\">Covers</h2><p id=\"trim\">Trim</p></body></html>\n");
    bundle_ = shelltest::makeBundle(folder,
                                    "<key>CFBundleHelpBookName</key><string>Orvel Test Help</string>"
                                    "<key>CFBundleHelpBookFolder</key><string>OrvelHelp</string>",
                                    "");
    ASSERT_NE(nullptr, bundle_);
    FSRef ref;
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr));
    ASSERT_EQ(noErr, AHRegisterHelpBook(&ref));
    // The request list lives outside the fixture, so it is emptied last; the test can then demand
    // exactly one entry.
    ui::help::clearRequests();
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and then bundle_ may still be NULL,
    // which CFRelease does not accept.
    if (bundle_) CFRelease(bundle_);
  }
  shelltest::TempDir dir_;
  CFBundleRef bundle_ = nullptr;
};

// One call of DisplayHelp and the single request it must leave behind. The status and the found
// page go together: rows with fnfErr have an empty file.
struct HelpCase {
  const char* name;
  const char* page;    // NULL: none
  const char* anchor;  // NULL: none
  OSStatus status;
  ui::help::Request::Kind kind;
  const char* file;  // the page found, relative to the book; "" for none
};

// Streaming a NULL char pointer is undefined, so a missing page or anchor is printed as a word.
void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.name << ": page " << (c.page ? c.page : "NULL") << ", anchor " << (c.anchor ? c.anchor : "NULL");
}

// HelpBookTest already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class DisplayHelpTest : public HelpBookTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(DisplayHelpTest, OpensThePageOrLooksUpTheAnchor) {
  const HelpCase& c = GetParam();
  Owned<CFStringRef> page(c.page ? str(c.page) : nullptr);
  Owned<CFStringRef> anchor(c.anchor ? str(c.anchor) : nullptr);
  EXPECT_EQ(c.status, DisplayHelp(bundle_, page, anchor));

  auto requests = ui::help::requests();
  // A failed lookup is recorded too, so the count is one for the fnfErr rows as well. The
  // assertion stops the test before requests[0] could read an empty list.
  ASSERT_EQ(1u, requests.size());
  const ui::help::Request& r = requests[0];
  EXPECT_EQ("Orvel Test Help", r.book);
  EXPECT_EQ(c.kind, r.kind);
  // The request holds the page and anchor as they were passed, with an empty string standing for
  // NULL.
  EXPECT_EQ(c.page ? c.page : "", r.page);
  EXPECT_EQ(c.anchor ? c.anchor : "", r.anchor);
  if (*c.file) {
    ASSERT_TRUE(r.found);
    EXPECT_EQ((dir_ / "Help.bundle/English.lproj/OrvelHelp" / c.file).string(), r.file);
  } else {
    EXPECT_FALSE(r.found);
  }
}

using Kind = ui::help::Request::Kind;
// A page decides the kind: with "pages/covers.html" and "trim" the request is still a Page
// request. Only an anchor without a page gives Kind::Anchor, and neither of the two gives the
// start page. "../Localizable.strings" climbs from OrvelHelp to English.lproj, outside the book,
// and must count as not found.
INSTANTIATE_TEST_SUITE_P(
    Requests, DisplayHelpTest,
    ::testing::Values(HelpCase{"startPage", nullptr, nullptr, noErr, Kind::Page, "index.html"},
                      HelpCase{"page", "pages/covers.html", nullptr, noErr, Kind::Page, "pages/covers.html"},
                      HelpCase{"pageAndAnchor", "pages/covers.html", "trim", noErr, Kind::Page, "pages/covers.html"},
                      HelpCase{"anchorOnly", nullptr, "covers", noErr, Kind::Anchor, "pages/covers.html"},
                      HelpCase{"missingPage", "pages/none.html", nullptr, fnfErr, Kind::Page, ""},
                      HelpCase{"missingAnchor", nullptr, "nowhere", fnfErr, Kind::Anchor, ""},
                      HelpCase{"pageOutsideTheBook", "../Localizable.strings", nullptr, fnfErr, Kind::Page, ""}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

struct NoBookCase {
  const char* name;
  const char* infoEntries;
};

// Without this, googletest would print the struct as raw bytes.
void PrintTo(const NoBookCase& c, std::ostream* os) { *os << c.name; }

class NoHelpBookTest : public ::testing::TestWithParam<NoBookCase> {};

// The missing book must be noticed before any request is made, whichever arguments are given:
// none, page with anchor, or anchor alone.
TEST_P(NoHelpBookTest, AnswersParamErrAndOpensNothing) {
  shelltest::TempDir dir;
  Owned<CFBundleRef> bundle(shelltest::makeBundle(dir / "NoHelp.bundle", GetParam().infoEntries, ""));
  ASSERT_TRUE(bundle);
  ui::help::clearRequests();
  EXPECT_EQ(-50, DisplayHelp(bundle, nullptr, nullptr));
  EXPECT_EQ(-50, DisplayHelp(bundle, CFSTR("index.html"), CFSTR("start")));
  EXPECT_EQ(-50, DisplayHelp(bundle, nullptr, CFSTR("start")));
  EXPECT_TRUE(ui::help::requests().empty());
}

// A name of the wrong type, here the integer 7, must be treated like an absent key.
INSTANTIATE_TEST_SUITE_P(
    Bundles, NoHelpBookTest,
    ::testing::Values(NoBookCase{"noBookName", ""},
                      NoBookCase{"bookNameNotAString", "<key>CFBundleHelpBookName</key><integer>7</integer>"}),
    [](const ::testing::TestParamInfo<NoBookCase>& info) { return std::string(info.param.name); });

// The bundle's own resources, read where the build copies them from: the
// information dictionary names a help book that is there, with a start page.
TEST(ProductHelpBookTest, StartPageOfTheShippedBookOpens) {
  const std::string resources = std::string(ORVEL_SHARED_FIXTURES) + "/../../Resources";
  // The last argument marks the path as a directory, which a bundle URL has to be.
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(resources.data()), static_cast<CFIndex>(resources.size()), true));
  Owned<CFBundleRef> bundle(CFBundleCreate(nullptr, url));
  ASSERT_TRUE(bundle);
  FSRef ref;
  ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(resources.c_str()), &ref, nullptr));
  ASSERT_EQ(noErr, AHRegisterHelpBook(&ref));
  ui::help::clearRequests();

  EXPECT_EQ(noErr, DisplayHelp(bundle, nullptr, nullptr));
  auto requests = ui::help::requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_TRUE(requests[0].found);
  // Only the file name is compared, so the test does not depend on the folder the book lies in.
  EXPECT_EQ("index.html", std::filesystem::path(requests[0].file).filename().string());
}

TEST(NoHelpBundleTest, NullBundleAnswersParamErr) { EXPECT_EQ(-50, DisplayHelp(nullptr, nullptr, nullptr)); }

}  // namespace
