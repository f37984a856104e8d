// The round trip: a rich set of ticket values T is exported (E1), E1 is
// imported (I1), I1 is exported again (E2). E2 equals E1 apart from the
// elements the import does not read (kOneWay below); importing E2 gives I1
// again. The shell stamps the job-ticket options into every ticket, so I1
// gets them before its export as the ticket would.
#include <cstdio>
#include <sstream>

#include "JoticFixtures.h"
#include "jotic/JoticExport.h"

namespace {

using namespace jotictest;

// The elements the export writes and the import does not read: the
// accounting identifiers, the pages to print and the pad printing.
const char* const kOneWay[] = {"job-accounting-user-id", "job-account-id", "page-ranges", "pad-printing"};

// The caller owns the new number; dict releases it after storing it.
CFNumberRef n(SInt32 v) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v); }

// A dictionary from alternating keys and values (numbers as SInt32, strings
// as C strings, CF objects as they are).
struct V {
  // Tells which one of the three fields below holds the value. The constructors convert implicitly
  // so that an entry can be written as {"Size", 4}. A literal such as "Sky" picks the text
  // constructor, and a literal 0 becomes the number 0 and not a null object.
  enum Kind { Number, Text, Object } kind;
  SInt32 number = 0;
  const char* text = nullptr;
  CFTypeRef object = nullptr;
  V(SInt32 v) : kind(Number), number(v) {}
  V(const char* t) : kind(Text), text(t) {}
  V(CFTypeRef o) : kind(Object), object(o) {}
};
// The caller owns the result. Objects passed in are retained, so the caller also keeps its own
// reference to them and has to release it. A key given twice would keep the later value.
CFMutableDictionaryRef dict(std::initializer_list<std::pair<const char*, V>> entries) {
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  for (const auto& [key, v] : entries) {
    CFStringRef k = cfstr(key);
    // Each branch ends with one reference that belongs to this loop: numbers and strings are new,
    // and an object is retained. That is why the single release below fits all three.
    CFTypeRef value = v.kind == V::Number ? n(v.number) : v.kind == V::Text ? cfstr(v.text) : CFRetain(v.object);
    CFDictionarySetValue(d, k, value);
    CFRelease(value);
    CFRelease(k);
  }
  return d;
}
// Unlike dict, this takes over the items: each is released once the array has retained it. Pass
// only newly created objects that nobody else releases. A shared one such as insertStock would
// lose a reference it still needs.
CFArrayRef array(std::initializer_list<CFTypeRef> items) {
  CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (CFTypeRef item : items) {
    CFArrayAppendValue(a, item);
    CFRelease(item);
  }
  return a;
}

// A macro and not a constant, because the prefix is joined to the key as adjacent literals, and
// CFSTR accepts nothing but a literal.
#define P "com.orvel.print."

// The number of tabs before the start tag of the block that withoutOneWay is skipping. It has a
// meaning only while that function is waiting for an end tag, and is set anew for each block.
size_t blockIndent_ = 0;

// Builds T, which the caller releases. Both tests use it: TheGoldenFilesRead compares the import
// of rich.jotic with the import of this ticket's export, so a change to a value that the import
// reads has to be made in that file too.
CFMutableDictionaryRef richTicket() {
  CFTypeRef options = dict({{"JOTICOptionAll", kCFBooleanTrue}});
  // The description holds an ampersand and angle brackets, so the text survives the trip only if
  // the export escapes it and the import undoes that. The job notes message does the same at the
  // top level.
  CFTypeRef stock = dict({{"Size", 4}, {"Type", 9}, {"Color", 2}, {"Weight", 90},
                          {"Description", "Labels & <tabs>"}, {"kGrain", 1}, {"Finish", 2}, {"SidesCoated", 2},
                          {"kCoatingType", 1}, {"Punched", 2}});
  CFTypeRef frontStock = dict({{"Size", 4}, {"Color", 3}});
  CFTypeRef backStock = dict({{"Size", 204}, {"Color", 10}, {"CustomColor", "Sky"}});
  CFTypeRef front = dict({{"SidesImaged", 2}, {"Stock", frontStock}});
  CFTypeRef back = dict({{"SidesImaged", 4}, {"Stock", backStock}});
  // Shared by both inserts and by the exception page. Each dictionary retains it, so it is
  // released just once at the end.
  CFTypeRef insertStock = dict({{"Size", 4}, {"Color", 5}});
  CFTypeRef inserts = array({dict({{"StartPage", 0}, {"Quantity", 2}, {"Stock", insertStock}}),
                             dict({{"StartPage", 7}, {"Quantity", 1}, {"Stock", insertStock}})});
  // Positive, negative and zero shifts stand together, so a lost sign or a zero taken for a
  // missing value would show.
  CFTypeRef pageShift = dict({{"FullPrecision", kCFBooleanTrue}, {"Option", 1}, {"X1", 100}, {"Y1", -50}, {"X2", 0},
                              {"Y2", 25}});
  CFTypeRef pageColor = dict({{"FCLightness", 10}, {"ImageRendering", 4}});
  CFTypeRef exceptions =
      array({dict({{"StartPage", 5}, {"EndPage", 8}, {"SidesImaged", 3}, {"LightenDarken", 2},
                   {"Stock", insertStock}, {P "ImageShiftOptionsPage", pageShift}, {"HalftoneScreen", 16},
                   {"Antialiasing", 2}, {"OutputColor", 1}, {"FullColorOptionsPage", pageColor}})});
  CFTypeRef jobType = dict({{"JobType", 3}, {"MediaType", 3}, {"SavedJobName", "Quarterly"},
                            {"SavedJobLocation", "file:///job-repository/reports/"},
                            {"UseJobName", kCFBooleanFalse}});
  CFTypeRef jobShift = dict({{"FullPrecision", kCFBooleanTrue}, {"Option", 1}, {"X1", 200}, {"Y1", 100},
                             {"X2", -200}, {"Y2", -100}});
  CFTypeRef highlight = dict({{"HiglightPrintingColor", 2}, {"HighlightMappingColor", 9},
                              {"HighlightMappingAlgorithm", 2}, {"HighlightMismatchAction", 3}});
  CFTypeRef cast = dict({{"FCCyanRed", 1}, {"FCMagentaGreen", -2}, {"FCYellowBlue", 3}});
  CFTypeRef color = dict({{"FCLightness", 10}, {"FCContrast", -5}, {"FCSaturation", 3}, {"FCColorCast", cast},
                          {"FCTrapping", 1}, {"FCTrappingFastDirection", 4}, {"FCTrappingSlowDirection", 5},
                          {"FCBlackOverprint", 2}, {"FCTRC", "Curve A"}, {"RGBImagesProfile", 4},
                          {"RGBTextAndGraphicsProfile", 6}, {"CMYKImagesProfile", 14},
                          {"CMYKTextAndGraphicsProfile", 1}, {"GrayImagesProfile", "Gray A"},
                          {"GrayTextAndGraphicsProfile", "Gray B"}, {"DestinationProfile", "Press Profile"},
                          {"ImageRendering", 4}, {"TextRendering", 5}, {"GraphicRendering", 6}});
  CFTypeRef forms = dict({{"UseExistingForm", 2}, {"MergeWithString", "Letterhead"}, {"CyclePages", 3},
                          {"Inches", 0}, {"X1", 50}, {"Y1", -20}});
  // The accounting entries, the page range and the pads at the end supply the elements of kOneWay.
  // Without them the check that each of those elements is in E1 would fail.
  CFMutableDictionaryRef t = dict({
      {P "JOTICOptions", options},
      {P "JobLevelStock", stock},
      {P "SpecialPages.FrontCover", front},
      {P "SpecialPages.BackCover", back},
      {P "SpecialPages.InsertList", inserts},
      {P "SpecialPages.ExceptionList", exceptions},
      {P "FinishingSlipSheet", 2},
      {P "FinishingOptions", 4},
      {P "FinishingStaple1Value", 6},
      {P "FinishingOffset", 5},
      {P "FinishingOffsetEnableSubset", 1},
      {P "FinishingOffsetPagesPerSubset", 10},
      {P "JobNotesMessage", "Hello & <world>"},
      {P "JobNotesRecipient", "Ann O'Neil"},
      {P "JobNotesSheetMessage", "Banner"},
      {P "JobNotesAdditionalInfo", "Dept 7"},
      {P "JobNotesJobName", "Quarterly report"},
      {P "JobNotesSenderName", "Bob"},
      {P "JobType", jobType},
      {P "FinishingDuplex", 2},
      {P "FinishingOutputDestination", 4},
      {P "Resolution", 2},
      {P "ImageShiftOptionsJob", jobShift},
      {P "HighlightColorOptionsJob", highlight},
      {P "FullColorOptions", color},
      {P "OPISubsitution", 3},
      {P "OPIPrescan", 4},
      {P "Antialiasing", 2},
      {P "HalftoneScreen", 16},
      {P "LightenDarken", 3},
      {P "TonerSaver", kCFBooleanTrue},
      {P "OutputOrder", 5},
      {P "LumoraEmulation", 3},
      {P "AdvancedRotateImage180", 2},
      {P "FinishingOutputColor", 1},
      {P "BackgroundFormsOptions", forms},
      {"com.orvel.Act.jotic.On", 3},
      {"com.orvel.Act.jotic.UID", "u1"},
      {"com.orvel.Act.jotic.AID", "a1"},
      {P "PagesToPrintSelected", 1},
      {P "PagesToPrintFrom", 2},
      {P "PagesToPrintTo", 9},
      {P "NoOfPads", 2},
      {P "PadBackCover", "No Back Cover"},
      {P "PagesPerPads", 50},
  });
  // The dictionaries have retained these, so after this loop the ticket alone keeps them alive.
  // The dictionaries made inside the array calls are not listed because array has already released
  // them.
  for (CFTypeRef o : {options, stock, frontStock, backStock, front, back, insertStock, inserts, pageShift, pageColor,
                      exceptions, jobType, jobShift, highlight, cast, color, forms})
    CFRelease(o);
  return t;
}

// Writes the settings to the path and returns the file's text. The file stays there because the
// tests import it afterwards. If it can't be opened, the result is an empty string; an export
// error is recorded but the text written so far is still returned.
std::string exportText(CFDictionaryRef settings, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "w");
  EXPECT_NE(out, nullptr);
  if (!out) return {};
  EXPECT_EQ(WriteJOTIC(out, settings, 0, nullptr), noErr);
  // The file must be closed before it is read back, or text still in the output buffer would be
  // missing.
  std::fclose(out);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text without the elements of kOneWay: a line, or a block from its
// start tag to the end tag at the same indentation.
std::string withoutOneWay(const std::string& text) {
  std::istringstream in(text);
  std::string kept, line, closing;
  while (std::getline(in, line)) {
    // Counts the leading tabs. It is npos for a line that is empty or holds nothing but tabs, and
    // each use below has to allow for that.
    const size_t indent = line.find_first_not_of('\t');
    if (!closing.empty()) {
      // The rest of the line after its tabs must be exactly the end tag, and the depth must be
      // that of the start tag, so an equal tag nested deeper does not end the block early. A blank
      // line is compared from its end, because a start position of npos would throw.
      if (line.compare(indent == std::string::npos ? line.size() : indent, std::string::npos, closing) == 0 &&
          indent == blockIndent_)
        closing.clear();
      continue;
    }
    bool skip = false;
    for (const char* name : kOneWay) {
      // The space after the name keeps a longer name with the same beginning from matching. It
      // also means that only start tags with attributes are recognised.
      const std::string open = std::string("<") + name + " ";
      if (indent != std::string::npos && line.compare(indent, open.size(), open) == 0) {
        skip = true;
        // With the end tag on the same line the element is complete and only this line goes.
        // Otherwise, for "<page-ranges " after two tabs, the lines that follow are dropped up to
        // and including "</page-ranges>" after two tabs.
        if (line.find(std::string("</") + name + ">") == std::string::npos) {
          closing = std::string("</") + name + ">";
          blockIndent_ = indent;
        }
      }
    }
    if (!skip) kept += line + "\n";
  }
  // The trailer ends without a line feed.
  if (!text.empty() && text.back() != '\n' && !kept.empty()) kept.pop_back();
  return kept;
}

class RoundTrip : public JoticTest {};

TEST_F(RoundTrip, ExportImportExportKeepsEverythingTheImportReads) {
  useProductProfile();
  CFMutableDictionaryRef t = richTicket();
  const std::string e1 = exportText(t, (dir_.path() / "e1.jotic").string());
  ASSERT_FALSE(e1.empty());
  // Every one-way element is in E1, so the list says what it claims.
  for (const char* name : kOneWay) EXPECT_NE(e1.find(std::string("<") + name + " "), std::string::npos) << name;

  ASSERT_EQ(JOTICImportFileAtPath((dir_.path() / "e1.jotic").c_str(), settings_), noErr);
  // The job-ticket options go into a copy, so settings_ stays as the import left it and can be
  // compared with the second import below.
  CFMutableDictionaryRef i1 = CFDictionaryCreateMutableCopy(nullptr, 0, settings_);
  CFDictionaryRef options = static_cast<CFDictionaryRef>(at(t, P "JOTICOptions"));
  CFDictionarySetValue(i1, CFSTR(P "JOTICOptions"), options);
  const std::string e2 = exportText(i1, (dir_.path() / "e2.jotic").string());
  // The texts are compared byte for byte, so a change in the order or the indentation of the
  // elements fails as well as a changed value.
  EXPECT_EQ(e2, withoutOneWay(e1));

  // Starts empty, so that a value the second import fails to read can't be covered by one left
  // from the first.
  CFMutableDictionaryRef i2 =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  ASSERT_EQ(JOTICImportFileAtPath((dir_.path() / "e2.jotic").c_str(), i2), noErr);
  // Compared with settings_ and not with i1, which also holds the options added by hand.
  EXPECT_TRUE(CFEqual(i2, settings_));

  // The values themselves came back.
  for (const char* key : {P "JobLevelStock", P "SpecialPages.FrontCover", P "SpecialPages.BackCover",
                          P "ImageShiftOptionsJob", P "HighlightColorOptionsJob", P "FinishingStaple1Value",
                          P "FinishingOptions", P "FinishingOffset", P "FinishingOffsetPagesPerSubset",
                          P "JobNotesMessage", P "JobNotesJobName", P "Resolution", P "TonerSaver", P "OutputOrder",
                          P "AdvancedRotateImage180", P "OPISubsitution", P "OPIPrescan", P "LumoraEmulation"})
    EXPECT_TRUE(CFEqual(at(t, key), at(settings_, key))) << key;
  CFRelease(i2);
  CFRelease(i1);
  CFRelease(t);
}

// The golden files (also the fuzz target's seeds): the rich ticket as the
// export writes it, and an older file with the hold in the save disposition
// and the pages per subset as a plain number.
TEST_F(RoundTrip, TheGoldenFilesRead) {
  useProductProfile();
  const std::string golden = ORVEL_SHARED_FIXTURES "/jotic/import/";
  ASSERT_EQ(JOTICImportFileAtPath((golden + "rich.jotic").c_str(), settings_), noErr);
  CFMutableDictionaryRef t = richTicket();
  // Only the file is needed here, so the returned text is dropped.
  exportText(t, (dir_.path() / "e1.jotic").string());
  CFMutableDictionaryRef fresh =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  ASSERT_EQ(JOTICImportFileAtPath((dir_.path() / "e1.jotic").c_str(), fresh), noErr);
  // The imported values are compared, not the texts, so the golden file may differ from today's
  // export in anything the import does not read.
  EXPECT_TRUE(CFEqual(fresh, settings_));
  CFRelease(fresh);
  CFRelease(t);

  // The older file must be read on its own. FinishingOffsetEnableSubset, for instance, is 1 in the
  // rich ticket too, so a leftover could pass for a value read from this file.
  CFDictionaryRemoveAllValues(settings_);
  ASSERT_EQ(JOTICImportFileAtPath((golden + "older.jotic").c_str(), settings_), noErr);
  // A slash in the key steps into a nested dictionary: this is the JobType entry of the JobType
  // dictionary.
  EXPECT_EQ(num(settings_, P "JobType/JobType"), 2);
  EXPECT_EQ(num(settings_, P "FinishingOffsetPagesPerSubset"), 4);
  EXPECT_EQ(num(settings_, P "FinishingOffsetEnableSubset"), 1);
  EXPECT_EQ(num(settings_, P "FinishingOffset"), 4);
  EXPECT_EQ(num(settings_, P "FinishingStaple2Value"), 10);
  EXPECT_EQ(num(settings_, P "FinishingHolePunchValue"), 33);
  EXPECT_EQ(num(settings_, P "FinishingHolePunchOptions"), 5);
  EXPECT_EQ(num(settings_, P "FinishingOptions"), 49);
  EXPECT_EQ(num(settings_, P "JobLevelStock/Type"), 6);
  EXPECT_EQ(num(settings_, P "JobLevelStock/Modulus"), 5);
  EXPECT_EQ(str(settings_, P "JobLevelStock/CustomType"), "Tab stock");
  // Size 75 is a custom size, so the stock has to carry its own measurements, as the Width below
  // shows.
  EXPECT_EQ(num(settings_, P "JobLevelStock/Size"), 75);
  EXPECT_EQ(num(settings_, P "JobLevelStock/Width"), 20000);
}

}  // namespace
