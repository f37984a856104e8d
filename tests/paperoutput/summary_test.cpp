// The finishing summary: one table of contexts and the lines they give,
// with a strings table of the test's own (every text bracketed, so a line
// shows which key it came from and that it was localized), and the same
// contexts with the bundle's shipped strings, which must hold every key.
#include <functional>
#include <sstream>

#include "paperoutput/FinishingSummary.h"
#include "paperoutput/PaperOutputFixtures.h"

namespace {

using namespace potest;

// The keys the summary looks up.
const char* const kSummaryKeys[] = {
    "None", "WobraBind", "BindLT", "BindRB", "CustomFinishing", "FoldCFold", "FoldZFold", "Z Fold Half Sheet",
    "BiFoldSingleInside", "BiFoldSingleOutside", "BiFoldMultipleInside", "BiFoldMultipleOutside", "CTriFoldInside",
    "CTriFoldOutside", "ZTriFoldInside", "ZTriFoldOutside", "Booklet Fold", "Booklet FoldStaple", "CoilPunchLT",
    "CoilPunchRB", "1 Staple", "2 Staples", "Center Staple", "2 Hole Punch", "3 Hole Punch", "4 Hole Punch",
    "Portrait - Top Left or Landscape - Top Right", "Portrait - Bottom Left or Landscape - Top Left",
    "Portrait - Top Right or Landscape - Bottom Right", "Portrait - Bottom Right or Landscape - Bottom Left",
    "Portrait - Left or Landscape - Top", "Portrait - Top or Landscape - Right",
    "Portrait - Bottom or Landscape - Left", "Portrait - Right or Landscape - Bottom", "ZFoldLeftBind",
    "ZFoldRightBind", "PrinterDefault", "Booklet Layout", "SlipSheet", "Offset", "OffsetEachSet",
    "OffsetEachSubset", "OffsetEachSetSubset", "SquareFold", "MoreSquare", "Normal", "LessSquare", "TrimmedLength",
};

// Writes one strings-table entry per key, such as "None" = "[None]" and a semicolon. The keys go
// in unescaped, so a new one must not hold a quotation mark or a backslash.
std::string bracketedStrings() {
  std::ostringstream out;
  for (const char* key : kSummaryKeys) out << "\"" << key << "\" = \"[" << key << "]\";\n";
  return out.str();
}

// Each row changes a context fresh from makeContext and lists the exact lines, in order, that
// CreateFinishingString has to give for it.
struct SummaryCase {
  const char* name;
  std::function<void(_PaperOutputContext&)> set;
  std::vector<std::string> lines;
};

// Rows that leave the offset alone still expect this line. It stands above kCases because the
// table copies it while it is being initialised, and objects in one file are initialised from top
// to bottom.
const std::string kOffsetDefault = "[Offset][PrinterDefault]";

// FinishingOptions decides which value fields are used: under the punch option 30, staple value 5
// adds no line. Bind value 17 or fold value 21 falls back to "[PrinterDefault]". The finishing
// lines come first, then booklet layout, slip sheets and offset, and last pads, square fold or
// trim. For the square fold, 62 gives a name, 63 and 65 give 1 and -1, and 70 gives no line. Trim
// length 11 with units 67 is turned into millimetres: 11 x 25.4 = 279.40.
const SummaryCase kCases[] = {
    {"a fresh context", [](_PaperOutputContext&) {}, {"[PrinterDefault]", kOffsetDefault}},
    {"none", [](_PaperOutputContext& c) { c.FinishingOptions = 1; }, {"[None]", kOffsetDefault}},
    {"booklet maker", [](_PaperOutputContext& c) { c.FinishingOptions = 3; }, {"[WobraBind]", kOffsetDefault}},
    {"bind right", [](_PaperOutputContext& c) { c.FinishingOptions = 14, c.FinishingBindValue = 16; },
     {"[BindRB]", kOffsetDefault}},
    {"bind without a position", [](_PaperOutputContext& c) { c.FinishingOptions = 14, c.FinishingBindValue = 17; },
     {"[PrinterDefault]", kOffsetDefault}},
    {"custom finishing",
     [](_PaperOutputContext& c) {
       // Option 22 puts the custom text straight after its label, with no separator of its own, so
       // ": glue" brings its colon and space along.
       c.FinishingOptions = 22;
       // The context owns this string, so the one it was made with is released and a copy takes
       // its place.
       CFRelease(c.FinishingCustom);
       c.FinishingCustom = CFStringCreateCopy(nullptr, CFSTR(": glue"));
     },
     {"[CustomFinishing]: glue", kOffsetDefault}},
    {"tri-fold", [](_PaperOutputContext& c) { c.FinishingOptions = 18, c.FinishingFoldValue = 20; },
     {"[FoldZFold]", kOffsetDefault}},
    {"fold 36", [](_PaperOutputContext& c) { c.FinishingOptions = 40, c.FinishingFoldValue = 36; },
     {"[Z Fold Half Sheet]", kOffsetDefault}},
    {"fold 48", [](_PaperOutputContext& c) { c.FinishingOptions = 40, c.FinishingFoldValue = 48; },
     {"[ZTriFoldOutside]", kOffsetDefault}},
    {"fold none", [](_PaperOutputContext& c) { c.FinishingOptions = 40, c.FinishingFoldValue = 21; },
     {"[PrinterDefault]", kOffsetDefault}},
    {"booklet fold and staple", [](_PaperOutputContext& c) { c.FinishingOptions = 24, c.FinishingFoldValue = 53; },
     {"[Booklet FoldStaple]", kOffsetDefault}},
    {"booklet fold without a booklet fold", [](_PaperOutputContext& c) { c.FinishingOptions = 24, c.FinishingFoldValue = 1; },
     {"[PrinterDefault]", kOffsetDefault}},
    {"coil punch", [](_PaperOutputContext& c) { c.FinishingOptions = 58, c.FinishingCoilPunchValue = 255; },
     {"[CoilPunchLT]", kOffsetDefault}},
    {"one staple", [](_PaperOutputContext& c) { c.FinishingOptions = 4, c.FinishingStaple1Value = 8; },
     {"[1 Staple]", "[Portrait - Bottom Right or Landscape - Bottom Left]", kOffsetDefault}},
    {"centre staple", [](_PaperOutputContext& c) { c.FinishingOptions = 25, c.FinishingStapleCenterValue = 29; },
     {"[Center Staple]", "[Portrait - Right or Landscape - Bottom]", kOffsetDefault}},
    {"staple and punch at different places",
     [](_PaperOutputContext& c) {
       // Values 5 and 33 name different places, so staple and punch each get a label line and a
       // place line. Punch option 3 is the two-hole punch, 4 the three-hole and 5 the four-hole
       // one.
       c.FinishingOptions = 49, c.FinishingStaple1Value = 5;
       c.FinishingHolePunchOptions = 3, c.FinishingHolePunchValue = 33;
     },
     {"[1 Staple]", "[Portrait - Top Left or Landscape - Top Right]", "[2 Hole Punch]",
      "[Portrait - Top or Landscape - Right]", kOffsetDefault}},
    {"staple and punch at one place",
     [](_PaperOutputContext& c) {
       // Staple value 10 and punch value 32 both read "Portrait - Left or Landscape - Top". The
       // two labels are therefore joined with a comma on one line and the place follows once.
       c.FinishingOptions = 49, c.FinishingStaple2Value = 10;
       c.FinishingHolePunchOptions = 4, c.FinishingHolePunchValue = 32;
     },
     {"[2 Staples], [3 Hole Punch]", "[Portrait - Left or Landscape - Top]", kOffsetDefault}},
    // Every encoding of a punch without position gives the same lines.
    {"punch with no position (31)",
     [](_PaperOutputContext& c) { c.FinishingOptions = 30, c.FinishingHolePunchOptions = 3, c.FinishingHolePunchValue = 31; },
     {"[2 Hole Punch]", kOffsetDefault}},
    {"punch with no position (1)",
     [](_PaperOutputContext& c) { c.FinishingOptions = 30, c.FinishingHolePunchOptions = 3, c.FinishingHolePunchValue = 1; },
     {"[2 Hole Punch]", kOffsetDefault}},
    {"punch with no position (0)",
     [](_PaperOutputContext& c) { c.FinishingOptions = 30, c.FinishingHolePunchOptions = 3, c.FinishingHolePunchValue = 0; },
     {"[2 Hole Punch]", kOffsetDefault}},
    {"staple, punch and Z-fold",
     [](_PaperOutputContext& c) {
       // The Z-fold adds one line after the staple and punch lines: 39 is the right bind, 38 in a
       // later row the left.
       c.FinishingOptions = 50, c.FinishingStaple1Value = 6;
       c.FinishingHolePunchOptions = 5, c.FinishingHolePunchValue = 35, c.FinishingZFoldValue = 39;
     },
     {"[1 Staple]", "[Portrait - Bottom Left or Landscape - Top Left]", "[4 Hole Punch]",
      "[Portrait - Right or Landscape - Bottom]", "[ZFoldRightBind]", kOffsetDefault}},
    {"punch and a Z-fold of none",
     [](_PaperOutputContext& c) {
       // Z-fold value 37 adds no line and no "[PrinterDefault]" either; the punch lines stand
       // alone before the offset.
       c.FinishingOptions = 52, c.FinishingHolePunchOptions = 4, c.FinishingHolePunchValue = 34;
       c.FinishingZFoldValue = 37;
     },
     {"[3 Hole Punch]", "[Portrait - Bottom or Landscape - Left]", kOffsetDefault}},
    {"Z-fold half sheet", [](_PaperOutputContext& c) { c.FinishingOptions = 36, c.FinishingZFoldValue = 38; },
     {"[ZFoldLeftBind]", kOffsetDefault}},
    {"staple values under a punch-only option are not shown",
     [](_PaperOutputContext& c) { c.FinishingOptions = 30, c.FinishingStaple1Value = 5; },
     {"[PrinterDefault]", kOffsetDefault}},
    {"booklet layout, slip sheets and an offset",
     [](_PaperOutputContext& c) {
       // Offset value 4 is named by its own key, while 9 in a later row is unknown and reads as
       // the default.
       c.BookletLayout = 1, c.FinishingSlipSheet = 2, c.FinishingOffset = 4;
     },
     {"[PrinterDefault]", "[Booklet Layout]", "[SlipSheet]", "[Offset][OffsetEachSubset]"}},
    {"offset none", [](_PaperOutputContext& c) { c.FinishingOffset = 2; }, {"[PrinterDefault]", "[Offset][None]"}},
    {"an unknown offset", [](_PaperOutputContext& c) { c.FinishingOffset = 9; }, {"[PrinterDefault]", kOffsetDefault}},
    {"pads, neither left to the printer",
     [](_PaperOutputContext& c) { c.padsEnabled = true, c.NoOfPads = 3, c.PagesPerPads = 50; },
     {"[PrinterDefault]", kOffsetDefault, "3 Pads, 50 Pages Per Pad"}},
    {"pads, count left to the printer",
     [](_PaperOutputContext& c) { c.padsEnabled = true, c.padsCountDefault = true, c.PagesPerPads = 50; },
     {"[PrinterDefault]", kOffsetDefault, "50 Pages Per Pad"}},
    {"pads, pages left to the printer",
     [](_PaperOutputContext& c) { c.padsEnabled = true, c.pagesPerPadDefault = true, c.NoOfPads = 3; },
     {"[PrinterDefault]", kOffsetDefault, "3 Pads"}},
    {"pads, both left to the printer",
     [](_PaperOutputContext& c) { c.padsEnabled = true, c.padsCountDefault = c.pagesPerPadDefault = true; },
     {"[PrinterDefault]", kOffsetDefault, "Pads Enabled"}},
    {"square fold more square", [](_PaperOutputContext& c) { c.squareFoldEnabled = true, c.FinishingSquareFoldValue = 62; },
     {"[PrinterDefault]", kOffsetDefault, "[SquareFold]: [MoreSquare]"}},
    {"square fold one step", [](_PaperOutputContext& c) { c.squareFoldEnabled = true, c.FinishingSquareFoldValue = 63; },
     {"[PrinterDefault]", kOffsetDefault, "[SquareFold]: 1"}},
    {"square fold one step less",
     [](_PaperOutputContext& c) { c.squareFoldEnabled = true, c.FinishingSquareFoldValue = 65; },
     {"[PrinterDefault]", kOffsetDefault, "[SquareFold]: -1"}},
    {"square fold of another value", [](_PaperOutputContext& c) { c.squareFoldEnabled = true, c.FinishingSquareFoldValue = 70; },
     {"[PrinterDefault]", kOffsetDefault}},
    {"square fold off", [](_PaperOutputContext& c) { c.FinishingSquareFoldValue = 62; },
     {"[PrinterDefault]", kOffsetDefault}},
    {"trim in inches", [](_PaperOutputContext& c) { c.trimEnabled = true, c.trimUnits = 67, c.trimLength = 11; },
     {"[PrinterDefault]", kOffsetDefault, "[TrimmedLength] 279.40 mm"}},
    {"trim in millimetres", [](_PaperOutputContext& c) { c.trimEnabled = true, c.trimLength = 150.5; },
     {"[PrinterDefault]", kOffsetDefault, "[TrimmedLength] 150.50 mm"}},
};

// std::getline treats a newline at the very end as the end of the last line, so this list cannot
// show one. SummaryEndsWithoutANewline compares the raw text and covers that.
std::vector<std::string> linesOf(_PaperOutputContext* c) {
  CFStringRef text = nullptr;
  // EXPECT and not ASSERT, which needs a function that returns void. A null text then gives an
  // empty list, so the row's comparison fails too.
  EXPECT_EQ(CreateFinishingString(c, &text), noErr);
  std::vector<std::string> lines;
  if (!text) return lines;
  std::istringstream in(utf8(text));
  CFRelease(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(PaperOutputTest, SummaryLinesFollowTheContext) {
  Owned<CFBundleRef> bundle(shelltest::makeBundle(folders_.dir() / "Summary.bundle", "", bracketedStrings()));
  ASSERT_TRUE(bundle);
  for (const SummaryCase& row : kCases) {
    SCOPED_TRACE(row.name);
    // A context of its own for each row keeps a value set by one row from reaching the next.
    _PaperOutputContext* c = makeContext();
    c->bundle = bundle;
    row.set(*c);
    // Not fatal, so terminate() still runs and the later rows are still compared.
    EXPECT_EQ(linesOf(c), row.lines);
    terminate(c);
  }
}

TEST_F(PaperOutputTest, SummaryEndsWithoutANewline) {
  Owned<CFBundleRef> bundle(shelltest::makeBundle(folders_.dir() / "Summary.bundle", "", bracketedStrings()));
  context_->bundle = bundle;
  CFStringRef text = nullptr;
  ASSERT_EQ(CreateFinishingString(context_, &text), noErr);
  EXPECT_EQ(utf8(text), "[PrinterDefault]\n[Offset][PrinterDefault]");
  CFRelease(text);
  // text still holds the pointer released above; the call has to set it to null even when it
  // refuses, or a caller could release it twice.
  EXPECT_EQ(CreateFinishingString(nullptr, &text), paramErr);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(CreateFinishingString(context_, nullptr), paramErr);
}

TEST_F(PaperOutputTest, TheShippedStringsHoldEverySummaryText) {
  // The path climbs two folders from the shared fixtures to reach the Resources folder, which is
  // then opened as a bundle itself.
  std::string resources = std::string(ORVEL_SHARED_FIXTURES) + "/../../Resources";
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(resources.data()), static_cast<CFIndex>(resources.size()), true));
  Owned<CFBundleRef> bundle(CFBundleCreate(nullptr, url));
  ASSERT_TRUE(bundle);
  // Only the keys in kSummaryKeys are looked up, so a key added to the summary has to be added
  // there to be covered.
  for (const char* key : kSummaryKeys) {
    SCOPED_TRACE(key);
    Owned<CFStringRef> k(shelltest::str(key));
    // The third argument is what comes back for a missing key. With null or an empty string there,
    // the key itself would come back and look like a found text.
    Owned<CFStringRef> text(CFBundleCopyLocalizedString(bundle, k, CFSTR("STRING NOT FOUND"), nullptr));
    EXPECT_NE(utf8(text), "STRING NOT FOUND");
  }
}

}  // namespace
