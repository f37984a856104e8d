// Print sessions and printers: session data by name, the tickets a session
// holds as 32-bit handles, the current printer with its PPD and device URI.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/cf.h"
#include "platform/print.h"
#include "support/cf_test_support.h"

namespace {

using testsupport::int32Of;
using testsupport::utf8;

// The ticket a session holds under a name, read the way the product reads
// it: a signed 32-bit CFNumber.
PMTicketRef sessionTicket(PMPrintSession session, CFStringRef name) {
  // Starts as null so that a name without data is told apart from a handle. The result is null for
  // missing data or a value that is no CFNumber, which is why tests that depend on a ticket assert
  // on it first.
  CFTypeRef data = nullptr;
  EXPECT_EQ(kPMNoError, PMSessionGetDataFromSession(session, name, &data));
  if (!data || CFGetTypeID(data) != CFNumberGetTypeID()) return nullptr;
  SInt32 handle = 0;
  EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt32Type, &handle));
  // The number is turned back into a reference without taking ownership. The ticket belongs to the
  // session and goes with it, so callers do not release it.
  return PlatformTicketFromHandle(handle);
}

// Every test in this fixture also checks for leaks: the number of live tickets is taken before the
// session exists and must be the same once it has been released.
class PrinterSession : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before the session is created, as creation adds tickets to the count.
    baseline = PlatformLiveTicketCount();
    // The fixture writes no PPD at this path; the tests use it for its name. The space in the
    // folder name makes the path differ from its escaped form in a URL.
    ASSERT_EQ(kPMNoError, PlatformSessionCreateForPrinter(CFSTR("Orvel Cadrel"), "/tmp/some dir/printer.ppd",
                                                          "ipp://printer.local:631/ipp/print", &session));
  }
  void TearDown() override {
    // The session stays null if SetUp stopped at its assertion, and then there is nothing to
    // release.
    if (session) PMRelease(session);
    EXPECT_EQ(baseline, PlatformLiveTicketCount());
  }
  PMPrintSession session = nullptr;
  CFIndex baseline = 0;
};

TEST_F(PrinterSession, HoldsTheThreeTicketsOfTheirTypesAsHandles) {
  const struct {
    CFStringRef name;
    CFStringRef type;
  } tickets[] = {{kPDE_PMPrintSettingsRef, kPMPrintSettingsTicket},
                 {kPDE_PMPageFormatRef, kPMPageFormatTicket},
                 {kPDE_PMPrinterInfoRef, kPMPrinterInfoTicket}};
  for (const auto& t : tickets) {
    SCOPED_TRACE(utf8(t.name));
    PMTicketRef ticket = sessionTicket(session, t.name);
    ASSERT_NE(nullptr, ticket);
    CFStringRef type = nullptr;
    ASSERT_EQ(kPMNoError, PMTicketGetType(ticket, &type));
    // Compared by content with CFEqual, since equal CFStrings need not be the same object.
    EXPECT_TRUE(CFEqual(t.type, type)) << utf8(type);
  }
  CFMutableDictionaryRef ppd = nullptr;
  // The print settings ticket has to give out a PPD dictionary even though the fixture wrote no
  // PPD file.
  EXPECT_EQ(kPMNoError, PMTicketGetPPDDict(sessionTicket(session, kPDE_PMPrintSettingsRef), 0, 0, &ppd));
  EXPECT_NE(nullptr, ppd);
}

TEST_F(PrinterSession, PageFormatStartsAsPortraitLetter) {
  PMTicketRef format = sessionTicket(session, kPDE_PMPageFormatRef);
  SInt32 orientation = 0;
  ASSERT_EQ(kPMNoError, PMTicketGetSInt32(format, 0, 0, kPMOrientationKey, &orientation));
  EXPECT_EQ(kPMPortrait, orientation);
  PMTicketRef paper = nullptr;
  // The paper is a ticket nested in the page format, so its name and rectangles are read from that
  // inner ticket.
  ASSERT_EQ(kPMNoError, PMTicketGetTicket(format, kPMPaperInfoTicket, 0, &paper));
  CFStringRef name = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetCFString(paper, 0, 0, kPMPaperNameKey, &name));
  EXPECT_EQ("na-letter", utf8(name));
  PMRect r{};
  ASSERT_EQ(kPMNoError, PMTicketGetPMRect(paper, 0, 0, kPMUnadjustedPaperRectKey, &r));
  // Points at 72 to the inch: 11 * 72 = 792 high and 8.5 * 72 = 612 wide. Only differences are
  // checked, as the rectangle's origin need not be the paper's corner.
  EXPECT_EQ(792, r.bottom - r.top);
  EXPECT_EQ(612, r.right - r.left);
}

TEST_F(PrinterSession, TheCurrentPrinterHasItsNamePPDAndDeviceURI) {
  PMPrinter printer = nullptr;
  ASSERT_EQ(kPMNoError, PMSessionGetCurrentPrinter(session, &printer));
  EXPECT_EQ("Orvel Cadrel", utf8(PMPrinterGetName(printer)));

  CFURLRef ppd = nullptr;
  // The type is spelled out here, while the second request further down uses the constant. Both
  // have to lead to the same URL, so the constant's text is checked along the way.
  ASSERT_EQ(kPMNoError, PMPrinterGetDescriptionURL(printer, CFSTR("PMPPDDescriptionType"), &ppd));
  UInt8 path[1024];
  // Turns the URL back into a file path, so an escaped space has to come out as a plain one.
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(ppd, true, path, sizeof path));
  EXPECT_STREQ("/tmp/some dir/printer.ppd", reinterpret_cast<char*>(path));
  // Borrowed: the printer keeps it.
  EXPECT_EQ(ppd, [&] {
    CFURLRef again = nullptr;
    PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &again);
    return again;
  }());
  CFURLRef other = nullptr;
  // A type the printer does not know is a bad parameter, as opposed to the key-not-found status of
  // a known type without a value. The output stays null.
  EXPECT_EQ(kPMInvalidParameter, PMPrinterGetDescriptionURL(printer, CFSTR("PMOtherType"), &other));
  EXPECT_EQ(nullptr, other);

  CFURLRef device = nullptr;
  ASSERT_EQ(kPMNoError, PMPrinterGetDeviceURI(printer, &device));
  EXPECT_EQ("ipp://printer.local:631/ipp/print", utf8(CFURLGetString(device)));
}

TEST_F(PrinterSession, DataByNameIsKeptReplacedAndRemoved) {
  // Starts as something other than null, so the check below proves that the call clears the
  // output. A missing name is no error: the status is still kPMNoError.
  CFTypeRef data = CFSTR("untouched");
  ASSERT_EQ(kPMNoError, PMSessionGetDataFromSession(session, CFSTR("nothing here"), &data));
  EXPECT_EQ(nullptr, data);

  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  ASSERT_EQ(kPMNoError, PMSessionSetDataInSession(session, CFSTR("mine"), dict));
  CFRelease(dict);  // the session keeps its own reference
  ASSERT_EQ(kPMNoError, PMSessionGetDataFromSession(session, CFSTR("mine"), &data));
  EXPECT_EQ(dict, data);
  // With the caller's reference released, the session's is the only one left. A count of 1
  // therefore also shows that reading does not retain, so the caller must not release what it
  // gets.
  EXPECT_EQ(1, CFGetRetainCount(data));

  cf::Ref<> seven = cf::Ref<>::adopt(testsupport::number(7));
  ASSERT_EQ(kPMNoError, PMSessionSetDataInSession(session, CFSTR("mine"), seven.get()));
  // Storing under a name that is in use replaces the value and drops the session's reference to
  // the old one, so the dictionary pointer must not be used from here on.
  ASSERT_EQ(kPMNoError, PMSessionGetDataFromSession(session, CFSTR("mine"), &data));
  EXPECT_EQ(7, int32Of(data));
  // Storing null removes the entry; reading it afterwards looks the same as a name that was never
  // set.
  ASSERT_EQ(kPMNoError, PMSessionSetDataInSession(session, CFSTR("mine"), nullptr));
  ASSERT_EQ(kPMNoError, PMSessionGetDataFromSession(session, CFSTR("mine"), &data));
  EXPECT_EQ(nullptr, data);
}

TEST(PrintSession, WithoutPrinterOrPPDTheCallsSaySo) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(kPMNoError, PMCreateSession(&session));
  PMPrinter printer = nullptr;
  // PMCreateSession attaches no printer, which has a status of its own. The tickets do not depend
  // on one: the print settings are there all the same.
  EXPECT_EQ(kPMNoDefaultPrinter, PMSessionGetCurrentPrinter(session, &printer));
  EXPECT_EQ(nullptr, printer);
  EXPECT_NE(nullptr, sessionTicket(session, kPDE_PMPrintSettingsRef));
  PMRelease(session);

  ASSERT_EQ(kPMNoError, PlatformSessionCreateForPrinter(CFSTR("Bare"), nullptr, nullptr, &session));
  ASSERT_EQ(kPMNoError, PMSessionGetCurrentPrinter(session, &printer));
  CFURLRef url = nullptr;
  // Here the printer exists but was made without a PPD path and device URI, so both calls say the
  // key is missing and leave the URL null.
  EXPECT_EQ(kPMKeyNotFound, PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url));
  EXPECT_EQ(kPMKeyNotFound, PMPrinterGetDeviceURI(printer, &url));
  EXPECT_EQ(nullptr, url);
  PMRelease(session);
}

TEST(PrintSession, RefusesWhatIsNoSessionOrPrinter) {
  CFTypeRef data = nullptr;
  PMPrinter printer = nullptr;
  EXPECT_EQ(kPMInvalidPrintSession, PMSessionGetDataFromSession(nullptr, CFSTR("x"), &data));
  // A real CF object of the wrong type, cast to a session: a null check alone would let it
  // through, so the call has to look at what the object is.
  EXPECT_EQ(kPMInvalidPrintSession,
            PMSessionGetDataFromSession(reinterpret_cast<PMPrintSession>(const_cast<__CFString*>(CFSTR("x"))),
                                        CFSTR("x"), &data));
  EXPECT_EQ(kPMInvalidPrintSession, PMSessionGetCurrentPrinter(nullptr, &printer));
  EXPECT_EQ(nullptr, PMPrinterGetName(nullptr));
  EXPECT_EQ(kPMInvalidParameter, PMRelease(CFSTR("not a print object")));
  // A ticket handle is no object: refused, never read through.
  PMTicketRef ticket = nullptr;
  // A ticket reference stands for a 32-bit handle and does not point to an object, so code that
  // followed it as a pointer would read an arbitrary address.
  ASSERT_EQ(kPMNoError, PMTicketCreate(nullptr, kPMPrintSettingsTicket, nullptr, &ticket));
  EXPECT_EQ(kPMInvalidParameter, PMRelease(ticket));
  EXPECT_EQ(kPMInvalidPrintSession,
            PMSessionGetDataFromSession(reinterpret_cast<PMPrintSession>(ticket), CFSTR("x"), &data));
  EXPECT_EQ(nullptr, PMPrinterGetName(reinterpret_cast<PMPrinter>(ticket)));
  // The refusals above left the ticket alone: it is still live, and PMTicketRelease is the call
  // that ends it.
  EXPECT_EQ(kPMNoError, PMTicketRelease(ticket));
  // Nor is a session that was released.
  PMPrintSession gone = nullptr;
  ASSERT_EQ(kPMNoError, PMCreateSession(&gone));
  PMRelease(gone);
  // The pointer value is stale, so the session has to be recognised as gone without reading the
  // memory it pointed to.
  EXPECT_EQ(kPMInvalidPrintSession, PMSessionGetCurrentPrinter(gone, &printer));
  EXPECT_EQ(kPMInvalidParameter, PlatformSessionCreateForPrinter(nullptr, nullptr, nullptr, nullptr));
}

TEST(PrintSession, ReleasingTheSessionReleasesItsTickets) {
  const CFIndex before = PlatformLiveTicketCount();
  PMPrintSession session = nullptr;
  ASSERT_EQ(kPMNoError, PlatformSessionCreateForPrinter(CFSTR("P"), nullptr, nullptr, &session));
  // Kept past the session's release on purpose, to try the stale handle at the end.
  PMTicketRef settings = sessionTicket(session, kPDE_PMPrintSettingsRef);
  EXPECT_GT(PlatformLiveTicketCount(), before);
  PMRelease(session);
  EXPECT_EQ(before, PlatformLiveTicketCount());
  SInt32 v = 0;
  // The old handle must be reported as invalid and must not reach any ticket still alive.
  EXPECT_EQ(kPMInvalidTicket, PMTicketGetSInt32(settings, 0, 0, kPMDuplexingKey, &v));
}

}  // namespace

// ---- The page format from the printer's PPD ----------------------------------------------

// A PPD of ours with A4 as its default and two more sizes, written to a
// temporary folder.
class PaperFromPPD : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters in place, so this has to be a
    // writable array, and it is copied into dir only after the call.
    char pattern[] = "/tmp/page-format-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir = pattern;
    ppd = dir + "/printer.ppd";
    FILE* f = std::fopen(ppd.c_str(), "w");
    ASSERT_NE(nullptr, f);
    // The numbers are points from the paper's lower left corner: an imageable area of "12 12 583
    // 830" on paper of "595 842" leaves 12 points on each side. The 12x18 size has margins of 18
    // points instead.
    std::fputs("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"T.PPD\"\n*Manufacturer: \"Orvel\"\n"
               "*Product: \"(T)\"\n*ModelName: \"T\"\n*ShortNickName: \"T\"\n*NickName: \"T\"\n"
               "*PSVersion: \"(3010.000) 0\"\n"
               "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
               "*PageSize A4/A4: \"\"\n*PageSize B4/JIS B4: \"\"\n*PageSize 12x18/12 x 18: \"\"\n"
               "*CloseUI: *PageSize\n"
               "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"12 12 583 830\"\n"
               "*ImageableArea B4/JIS B4: \"12 12 717 1020\"\n*ImageableArea 12x18/12 x 18: \"18 18 846 1278\"\n"
               "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
               "*PaperDimension B4/JIS B4: \"729 1032\"\n*PaperDimension 12x18/12 x 18: \"864 1296\"\n",
               f);
    // Closing flushes the buffered text, so the whole PPD is on disk before the session reads it.
    std::fclose(f);
    ASSERT_EQ(kPMNoError, PlatformSessionCreateForPrinter(CFSTR("T"), ppd.c_str(), nullptr, &session));
  }
  void TearDown() override {
    if (session) PMRelease(session);
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(ppd.c_str());
    rmdir(dir.c_str());
  }
  // Looked up anew on each call, so name() and rect() see the paper in force after
  // PlatformSessionSetPaper, not one fetched earlier.
  PMTicketRef paper() {
    PMTicketRef p = nullptr;
    EXPECT_EQ(kPMNoError, PMTicketGetTicket(sessionTicket(session, kPDE_PMPageFormatRef), kPMPaperInfoTicket, 0, &p));
    return p;
  }
  std::string name() {
    CFStringRef n = nullptr;
    PMTicketGetCFString(paper(), 0, 0, kPMPaperNameKey, &n);
    return utf8(n);
  }
  PMRect rect(CFStringRef key) {
    PMRect r{};
    EXPECT_EQ(kPMNoError, PMTicketGetPMRect(paper(), 0, 0, key, &r));
    return r;
  }
  std::string dir, ppd;
  PMPrintSession session = nullptr;
};

TEST_F(PaperFromPPD, TheSessionStartsOnThePPDsDefaultPaper) {
  EXPECT_EQ("iso-a4", name());
  const PMRect p = rect(kPMUnadjustedPaperRectKey), page = rect(kPMUnadjustedPageRectKey);
  // The imageable area's top left is the origin: 12 points of margin on the
  // left and bottom, 842 - 830 at the top, 595 - 583 on the right.
  EXPECT_DOUBLE_EQ(-12, p.top);
  EXPECT_DOUBLE_EQ(-12, p.left);
  // With y growing down from the imageable area's top, the paper runs from -12 to 842 - 12 = 830,
  // a height of 842 in all.
  EXPECT_DOUBLE_EQ(830, p.bottom);
  EXPECT_DOUBLE_EQ(583, p.right);
  // The page is the imageable area alone: 830 - 12 = 818 high and 583 - 12 = 571 wide.
  EXPECT_DOUBLE_EQ(818, page.bottom - page.top);
  EXPECT_DOUBLE_EQ(571, page.right - page.left);
}

TEST_F(PaperFromPPD, APageSizeKeywordChoosesThePaperAndAnUnknownOneChangesNothing) {
  // The rows run in order on one session, so each depends on the one before. "Letter" is not in
  // this PPD and "b4" differs from "B4" in case; both are refused and must still show the 12x18
  // paper chosen earlier. Reordering the rows changes the expected names.
  const struct {
    const char* keyword;
    OSStatus status;
    const char* name;
    double length;
  } cases[] = {
      {"B4", kPMNoError, "jis-b4", 1032},
      {"12x18", kPMNoError, "oe_12x18in_12x18in", 1296},
      {"Letter", kPMKeyNotFound, "oe_12x18in_12x18in", 1296},
      {"b4", kPMKeyNotFound, "oe_12x18in_12x18in", 1296},
      {"A4", kPMNoError, "iso-a4", 842},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(c.status, PlatformSessionSetPaper(session, c.keyword));
    EXPECT_EQ(c.name, name());
    const PMRect p = rect(kPMUnadjustedPaperRectKey);
    // Both margins are inside the paper rectangle, so its height is the PPD's paper dimension: for
    // 12x18 it runs from -18 to 1278, which is 1296, or 18 inches.
    EXPECT_DOUBLE_EQ(c.length, p.bottom - p.top);
  }
}

TEST(PaperWithoutPPD, ASessionWithoutAPPDKeepsLetterAndRefusesAPaper) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(kPMNoError, PlatformSessionCreateForPrinter(CFSTR("T"), nullptr, nullptr, &session));
  // Sizes are looked up by the PPD's keywords, so without a PPD even a common name such as A4 is
  // not found, and the paper stays as it was.
  EXPECT_EQ(kPMKeyNotFound, PlatformSessionSetPaper(session, "A4"));
  PMTicketRef p = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetTicket(sessionTicket(session, kPDE_PMPageFormatRef), kPMPaperInfoTicket, 0, &p));
  CFStringRef n = nullptr;
  ASSERT_EQ(kPMNoError, PMTicketGetCFString(p, 0, 0, kPMPaperNameKey, &n));
  EXPECT_EQ("na-letter", utf8(n));
  PMRelease(session);
}

namespace {

// The printer-info ticket's make and model, as a print dialog shows the
// printer: the PPD's *NickName, else its *ModelName; nothing when the PPD
// names neither or cannot be read.
struct MakeAndModelCase {
  const char* name;
  const char* modelLines;  // the PPD's naming lines
  bool readable;           // the PPD file is there
  // Null asks for the key to be missing from the ticket, which is not the same as an empty name.
  const char* expected;    // nullptr: no item
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const MakeAndModelCase& c, std::ostream* os) { *os << c.name; }

class MakeAndModelFromPPD : public testing::TestWithParam<MakeAndModelCase> {};

TEST_P(MakeAndModelFromPPD, ThePrinterInfoTicketNamesThePrinter) {
  const MakeAndModelCase& c = GetParam();
  char pattern[] = "/tmp/make-and-model-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string dir = pattern, ppd = dir + "/printer.ppd";
  // When the file is not to be readable the folder is still made and the path still passed on, so
  // the session gets a path that leads to nothing, not a null one.
  if (c.readable) {
    FILE* f = std::fopen(ppd.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"T.PPD\"\n*Manufacturer: \"Orvel\"\n*Product: \"(T)\"\n",
               f);
    // The naming lines are written between two fixed blocks, so the cases with a file differ in
    // these lines alone.
    std::fputs(c.modelLines, f);
    std::fputs("*PSVersion: \"(3010.000) 0\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
               "*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n",
               f);
    std::fclose(f);
  }
  PMPrintSession session = nullptr;
  // Succeeds in every case: a PPD that is missing or names no model does not stop the session from
  // being created, it only leaves the item out.
  ASSERT_EQ(kPMNoError, PlatformSessionCreateForPrinter(CFSTR("T"), ppd.c_str(), nullptr, &session));
  CFStringRef name = nullptr;
  OSStatus status =
      PMTicketGetCFString(sessionTicket(session, kPDE_PMPrinterInfoRef), 0, 0, kPMMakeAndModelNameKey, &name);
  if (c.expected) {
    EXPECT_EQ(kPMNoError, status);
    EXPECT_EQ(c.expected, utf8(name));
  } else {
    EXPECT_EQ(kPMKeyNotFound, status) << utf8(name);
  }
  PMRelease(session);
  // The result is not checked, since in the case without a file there is nothing to remove.
  std::remove(ppd.c_str());
  rmdir(dir.c_str());
}

// The first case lists *ModelName before *NickName, so the nickname has to win by rank and not by
// position. An empty nickname counts as absent and falls back to the model name. The lambda turns
// each case's name into the test's suffix, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeAndModelFromPPD,
    testing::Values(
        MakeAndModelCase{"NickName", "*ModelName: \"Orvel 280\"\n*NickName: \"Orvel Production 280 PS\"\n", true,
                         "Orvel Production 280 PS"},
        MakeAndModelCase{"ModelNameOnly", "*ModelName: \"Orvel Production 280\"\n", true, "Orvel Production 280"},
        MakeAndModelCase{"EmptyNickName", "*ModelName: \"Orvel 280\"\n*NickName: \"\"\n", true, "Orvel 280"},
        MakeAndModelCase{"Neither", "", true, nullptr},
        MakeAndModelCase{"NoFile", "", false, nullptr}),
    [](const testing::TestParamInfo<MakeAndModelCase>& info) { return std::string(info.param.name); });

}  // namespace
